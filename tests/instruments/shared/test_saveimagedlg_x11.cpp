// The save-image dialog's directory list on a real screen: a double click on
// a folder opens it, and a folder made while the dialog is open is listed.
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/saveimagedlg.h"
#include "platform/application.h"
// Qt last: its keywords would clash with the text slots' names.
#include "platform/support_controls.h"

#include <QListWidget>
#include <QWindow>

#include <sys/stat.h>

#include <string>

namespace kardeno::test {
namespace {

class SaveImageListOnScreen : public ScopeDialogFixture {
protected:
    void TearDown() override {
        FreeAndNil(Dlg);
        ScopeDialogFixture::TearDown();
    }
    TSaveImageDlg* Dlg = nullptr;
};

// The row of the line named name, -1 when the list shows none.
int RowOf(QListWidget* list, const std::string& name) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().toStdString() == name) return row;
    return -1;
}

// The mouse as a double click sends it, on the middle of a row.
void DoubleClickRow(QListWidget* list, int row) {
    QWidget* view = list->viewport();
    const QPoint p = list->visualItemRect(list->item(row)).center();
    SendMouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    SendMouse(view, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

TEST_F(SaveImageListOnScreen, ADoubleClickOpensAFolderAndANewFolderIsListed) {
    ASSERT_EQ(mkdir((TempDir + "/alpha").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((TempDir + "/beta").c_str(), 0755), 0);
    Dlg = Create<TSaveImageDlg>(&Application);
    Dlg->DirectoryListBox1->SetDirectory(TempDir);
    Dlg->dtDevice = dtScope;
    Dlg->Show();
    auto* list = static_cast<QListWidget*>(Dlg->DirectoryListBox1->Widget());
    ASSERT_TRUE(Until([&] { return list->window()->windowHandle()->isExposed(); }));

    const int beta = RowOf(list, "beta");
    ASSERT_GE(beta, 0);
    DoubleClickRow(list, beta);
    ASSERT_TRUE(Until([&] { return Dlg->DirectoryListBox1->Directory() == TempDir + "/beta"; }));
    EXPECT_EQ(Dlg->FileListBox1->Directory(), TempDir + "/beta");
    Dlg->Edit1->SetText("shot");
    EXPECT_EQ(Dlg->strFileName, TempDir + "/beta/shot") << "the name goes to the folder opened";

    // A folder made while the dialog is open appears without a step of the user.
    ASSERT_EQ(RowOf(list, "made later"), -1);
    ASSERT_EQ(mkdir((TempDir + "/beta/made later").c_str(), 0755), 0);
    ASSERT_TRUE(Until([&] { return RowOf(list, "made later") >= 0; }));
    EXPECT_EQ(Dlg->DirectoryListBox1->Directory(), TempDir + "/beta");
    EXPECT_EQ(list->currentRow(), RowOf(list, "beta")) << "the open folder stays chosen";

    // ... and opens with a double click as well.
    DoubleClickRow(list, RowOf(list, "made later"));
    EXPECT_TRUE(
        Until([&] { return Dlg->DirectoryListBox1->Directory() == TempDir + "/beta/made later"; }));
}

} // namespace
} // namespace kardeno::test
