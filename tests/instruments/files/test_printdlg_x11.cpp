// The hard-copy dialog on a real screen, shown modally as the print command
// shows it: its client size, the frame and buttons where they belong, the
// printer's name and resolution in the labels; the picture is kept as
// printdlg.png.
#include "printdlg_fixture.h"

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/support_controls.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class PrintDlgOnScreen : public PrintDlgFixture {};

TEST_F(PrintDlgOnScreen, TheDialogAsTheUserSeesIt) {
    Spooler->Queues = {{"HP", "parallel:/dev/lp1", true, true}};
    Spooler->Dpi = 600;
    Printer()->Refresh();
    Printer()->SetPrinterIndex(0);
    Services.asApplicationSetting->SetbColorHardcopy(true);
    Dlg->nWindowCode = 1;
    bool checked = false;
    Later([&] {
        QWidget* w = Dlg->Widget();
        ASSERT_TRUE(Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
        Application.ProcessMessages();
        EXPECT_EQ(w->width(), 457);
        EXPECT_EQ(w->height(), 214);
        EXPECT_EQ(Dlg->PrinterLabel->Caption(), "HP on LPT2:");
        EXPECT_EQ(Dlg->ResolutionLabel->Caption(), "600dpi x 600dpi");
        EXPECT_TRUE(Dlg->ColorCheckBox->Checked());
        EXPECT_TRUE(Dlg->MarkersCheckBox->Visible());
        // What the window shows, from the screen, once the labels are
        // painted: text where the printer's name and its resolution are.
        const QPoint o = w->mapToGlobal(QPoint(0, 0));
        QImage shot;
        auto darkIn = [&](const QRect& r) {
            int dark = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    dark += qGray(shot.pixel(x, y)) < 100;
            return dark;
        };
        const QRect name(32, 36, 100, 15), resolution(32, 60, 100, 15), cancel(339, 180, 107, 30);
        ASSERT_TRUE(Until([&] {
            shot =
                QGuiApplication::primaryScreen()->grabWindow(0, o.x(), o.y(), 457, 214).toImage();
            return !shot.isNull() && darkIn(name) > 20 && darkIn(resolution) > 20 &&
                   darkIn(cancel) > 20;
        }));
        EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath("printdlg.png"))));
        // The bevel's edge differs from the face inside it; below the bevel
        // and between the buttons the form's face shows.
        EXPECT_NE(shot.pixel(8, 60) & 0xFFFFFF, shot.pixel(20, 60) & 0xFFFFFF);
        const int gap = (Dlg->SetupPrnBtn->Left() + Dlg->SetupPrnBtn->Width() +
                         Dlg->PreviewBtn->Left()) / 2;
        EXPECT_EQ(shot.pixel(gap, 195) & 0xFFFFFF, shot.pixel(20, 60) & 0xFFFFFF);
        checked = true;
        Dlg->CancelBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(checked);
}

} // namespace
