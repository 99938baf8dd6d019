// The save-image dialog: the name check and the file name it builds, the
// layout, the first show by window, descriptions and masks following the
// choices, the file list writing the name, and OK with the overwrite
// question.
#include "instruments/shared/saveimagedlg.h"

#include "instruments/scope/scope_dialog_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Two separate things are checked for each row: whether the bare name is accepted, and which path
// comes out when directory, name and type are put together. The path is built for refused names
// too, so building it does not validate anything; a caller has to ask ValidImageFileName first.
TEST(SaveImageNames, OkStateAndFileNameByNameTypeAndDirectory) {
    struct Case {
        std::string Name;
        int FileType;
        const char* Directory;
        bool Valid;
        const char* File; // what OK writes: strFileName with the type's extension
    };
    // The type's extension replaces whatever follows the last dot. "x.bmp" with type 2 becomes
    // "/d/x.jpg", and "my pic.v2" loses ".v2" and becomes "/d/my pic.bmp". With ".." the second
    // dot counts as the start of an extension, so "/d/.." turns into "/d/." plus ".gif", a plain
    // file name.
    const Case cases[] = {
        {"*.gif", 0, "/d", false, "/d/*.gif"},
        {"a:b", 0, "/d", false, "/d/a:b.gif"},
        {"ab", 0, "/d", true, "/d/ab.gif"},
        {"", 0, "/d", false, "/d/.gif"}, // empty: a hidden ".gif"
        {"x.bmp", 2, "/d", true, "/d/x.jpg"},
        {"x", 0, "/d", true, "/d/x.gif"},
        {"x", 1, "/d", true, "/d/x.bmp"},
        {"x", 7, "/d", true, "/d/x.gif"}, // any other type: GIF
        {"my pic.v2", 1, "/d", true, "/d/my pic.bmp"},
        {"pic.gif", 0, "/", true, "/pic.gif"},
        {"pic", 0, "/d/", true, "/d/pic.gif"},
        {"..", 0, "/d", true, "/d/..gif"}, // stays in the directory
        {"a/b", 0, "/d", false, "/d/a/b.gif"},
        {"a\\b", 0, "/d", false, "/d/a\\b.gif"},
        {"a?b", 0, "/d", false, "/d/a?b.gif"},
        {"a\"b", 0, "/d", false, "/d/a\"b.gif"},
        {"a<b", 0, "/d", false, "/d/a<b.gif"},
        {"a>b", 0, "/d", false, "/d/a>b.gif"},
        {"a|b", 0, "/d", false, "/d/a|b.gif"},
        {std::string("a\0b", 3), 0, "/d", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidImageFileName(c.Name), c.Valid) << c.Name;
        // The name with an embedded null character has no expected path; only its refusal is
        // checked.
        if (!c.File) continue;
        EXPECT_EQ(ChangeFileExt(ImageFilePath(c.Directory, c.Name), ImageFileExtension(c.FileType)),
                  c.File)
            << c.Name;
    }
    // The root already ends with a slash, so none is added; "/d" gets one.
    EXPECT_EQ(ImageFilePath("/", "pic"), "/pic");
    EXPECT_EQ(ImageFilePath("/d", "pic"), "/d/pic");
}

TEST(SaveImageLayout, BoundsInTheDesignedClientArea) {
    // The measured title size is an argument, so the layout is tested without a dialog. The title
    // is centred in the client width: (694 - 100) / 2 = 297.
    const TSize title{100, 22};
    TSaveImageLayout l = LaySaveImageDialog(694, 384, title);
    EXPECT_EQ(l.Bevel1, Bounds(8, 8, 678, 333));
    EXPECT_EQ(l.Title, Bounds(297, 16, 100, 22));
    EXPECT_EQ(l.ImageType, Bounds(16, 40, 250, 117));
    EXPECT_EQ(l.ColorBW, Bounds(16, 165, 250, 67));
    EXPECT_EQ(l.ImageFileType, Bounds(16, 240, 250, 92));
    EXPECT_EQ(l.Bevel2, Bounds(274, 46, 251, 286));
    EXPECT_EQ(l.Description1, Bounds(278, 52, 243, 94));
    EXPECT_EQ(l.Description2, Bounds(278, 177, 243, 50));
    EXPECT_EQ(l.Description3, Bounds(278, 252, 243, 76));
    // The right-hand column ends at 533 + 145 = 678, which is 8 inside the frame's right edge at
    // 686. The name box ends at 307 + 25 = 332, level with the file type group and the description
    // frame.
    EXPECT_EQ(l.Drive, Bounds(533, 46, 145, 20));
    EXPECT_EQ(l.Directory, Bounds(533, 74, 145, 100));
    EXPECT_EQ(l.Files, Bounds(533, 182, 145, 117));
    EXPECT_EQ(l.Edit, Bounds(533, 307, 145, 25));
    // The buttons are placed from the right: Cancel ends at 576 + 110 = 686, 8 short of the client
    // width, and OK ends at 568, 8 before Cancel. Both end 8 above the bottom, 349 + 27 = 376 of
    // 384.
    EXPECT_EQ(l.Cancel, Bounds(576, 349, 110, 27));
    EXPECT_EQ(l.OK, Bounds(458, 349, 110, 27));
}

// Holds one dialog at a time. Tests that only look at its state show it modeless through Open;
// those that need a modal result queue their clicks with Later and then call ShowModal.
class SaveImageDialog : public ScopeDialogFixture {
protected:
    // The dialog is freed before the base fixture takes down what it set up.
    void TearDown() override {
        FreeAndNil(Dlg);
        ScopeDialogFixture::TearDown();
    }
    // Made and shown as the window image routine does, in the test's
    // directory.
    TSaveImageDlg* Open(TDeviceType device) {
        // A test may call Open several times; each call replaces the dialog before. On the first
        // call the pointer is still null.
        FreeAndNil(Dlg);
        Dlg = Create<TSaveImageDlg>(&Application);
        Dlg->DirectoryListBox1->SetDirectory(TempDir);
        // Set before Show, because the first show fills the image types according to the window.
        Dlg->dtDevice = device;
        Dlg->Show();
        return Dlg;
    }
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before a list reads the directory.
    void Touch(const std::string& name) { std::ofstream(TempDir + "/" + name) << "x"; }

    TSaveImageDlg* Dlg = nullptr;
};

// The folder column is as wide as its lines need: a short path keeps the
// designed size, a deep one with long names widens the dialog (up to a
// limit), every line whole and the column inside the frame; opening a
// deeper folder widens it at once.
TEST_F(SaveImageDialog, TheFolderColumnShowsEveryFolderNameWhole) {
    // The folder "/" gives the short lines that leave the column at its designed 145 and the
    // client area at 694.
    Open(dtScope);
    Dlg->DirectoryListBox1->SetDirectory("/");
    EXPECT_EQ(Dlg->ClientWidth(), 694);
    EXPECT_EQ(Dlg->DirectoryListBox1->Width(), 145);
    const std::string deep =
        TempDir + "/Measurements of the pump station/Spectra of the second motor";
    std::filesystem::create_directories(deep);
    Dlg->DirectoryListBox1->SetDirectory(deep);
    const int needed = Dlg->DirectoryListBox1->LinesWidth();
    // Without a line wider than the designed column, the checks below would show nothing about
    // widening.
    ASSERT_GT(needed, 145);
    EXPECT_EQ(Dlg->ClientWidth(), SaveImageClientWidth(needed));
    // The column grows with its lines only up to 420, so a still longer path is compared with that
    // limit.
    EXPECT_GE(Dlg->DirectoryListBox1->Width(), std::min(needed, 420));
    for (TControl* c : std::initializer_list<TControl*>{Dlg->DriveComboBox1, Dlg->DirectoryListBox1,
                                                        Dlg->FileListBox1, Dlg->Edit1}) {
        EXPECT_EQ(c->Width(), Dlg->DirectoryListBox1->Width()) << c->Name();
        EXPECT_LE(c->Left() + c->Width(), Dlg->Bevel1->Left() + Dlg->Bevel1->Width() - 8)
            << c->Name();
    }
    EXPECT_EQ(Dlg->CancelBtn->Left() + Dlg->CancelBtn->Width(), Dlg->ClientWidth() - 8);
    // The limit by numbers: 5000 is cut to 420, which replaces the designed 145 in the width of
    // 694 and gives 969.
    EXPECT_EQ(SaveImageClientWidth(5000), 694 - 145 + 420);
}

TEST_F(SaveImageDialog, FirstShowMatchesTheSelectedItems) {
    // Two kinds of file, so that a count of one further down proves the mask is applied.
    Touch("a.gif");
    Touch("b.bmp");
    Open(dtScope);
    EXPECT_EQ(Dlg->Caption(), "Save image");
    EXPECT_EQ(Dlg->TitleLabel->Caption(), "Save image");
    // The designed width, or wider for the folder lines of the test's folder.
    const int width = Dlg->ClientWidth();
    // The test directory's path may need a wider column, so the expected width is worked out from
    // the lines instead of being fixed at 694.
    EXPECT_EQ(width, SaveImageClientWidth(Dlg->DirectoryListBox1->LinesWidth()));
    EXPECT_EQ(Dlg->TitleLabel->Left(), (width - Dlg->TitleLabel->Width()) / 2);
    EXPECT_EQ(Dlg->lLanguage, lEnglish);
    EXPECT_EQ(Dlg->Edit1->Text(), "*.gif");
    // The name box starts with the mask, and its "*" is not allowed in a name, so OK is off until
    // a real name is given.
    EXPECT_FALSE(Dlg->OKBtn->Enabled());
    ASSERT_EQ(Dlg->ImageType->Items()->Count(), 4);
    EXPECT_EQ(Dlg->ImageType->Items()->Get(1), "Large");
    EXPECT_EQ(Dlg->ImageType->ItemIndex(), 0);
    EXPECT_EQ(Dlg->ColorBW->ItemIndex(), 0);
    EXPECT_EQ(Dlg->ImageFileType->ItemIndex(), 0);
    EXPECT_EQ(Dlg->Description1->Caption(), "Copy of the window as shown");
    EXPECT_EQ(Dlg->Description2->Caption(), "Colour image");
    EXPECT_EQ(Dlg->Description3->Caption(), "GIF: small files, 256 colours");
    EXPECT_EQ(Dlg->FileListBox1->Mask(), "*.gif");
    EXPECT_EQ(Dlg->FileListBox1->Items()->Count(), 1);
    EXPECT_EQ(Dlg->ImageType->Caption(), "Image");
    EXPECT_EQ(Dlg->ImageFileType->Items()->Get(2), "JPEG");
    EXPECT_EQ(Dlg->OKBtn->Caption(), "OK");
    EXPECT_EQ(Dlg->Font()->Size(), ScaledFontSizes[8]);
    EXPECT_EQ(Dlg->TitleLabel->Font()->Size(), ScaledFontSizes[14]);
    EXPECT_GE(width, 694);
    EXPECT_EQ(Dlg->ClientHeight(), 384);
    // 118 is the button's 110 plus the margin of 8; at a width of 694 this is the 576 of the
    // layout test.
    EXPECT_EQ(Dlg->CancelBtn->BoundsRect(), Bounds(width - 118, 349, 110, 27));
    // Extra width goes to the column itself: its left edge stays at 533.
    EXPECT_EQ(Dlg->DriveComboBox1->Left(), 533);

    // Every window but the voltmeter gets the four image types.
    for (TDeviceType device : {dtTrans, dtSpectrum})
        EXPECT_EQ(Open(device)->ImageType->Items()->Count(), 4) << int(device);
    Open(dtVolt);
    ASSERT_EQ(Dlg->ImageType->Items()->Count(), 1);
    EXPECT_EQ(Dlg->ImageType->Items()->Get(0), "Screen copy");
    EXPECT_EQ(Dlg->ImageType->ItemIndex(), 0);
}

TEST_F(SaveImageDialog, ChoicesChangeDescriptionsMaskAndName) {
    Touch("a.gif");
    Touch("b.bmp");
    // The upper-case extension is deliberate: "*.bmp" has to list this file as well, hence the
    // count of two below.
    Touch("c.BMP");
    Touch("d.jpg");
    Open(dtScope);
    Dlg->ImageType->SetItemIndex(2);
    EXPECT_EQ(Dlg->Description1->Caption(), "Medium image");
    Dlg->ColorBW->SetItemIndex(1);
    EXPECT_EQ(Dlg->Description2->Caption(), "Black and white image");
    Dlg->ImageFileType->SetItemIndex(1);
    EXPECT_EQ(Dlg->Description3->Caption(), "BMP: uncompressed bitmap");
    EXPECT_EQ(Dlg->FileListBox1->Mask(), "*.bmp");
    EXPECT_EQ(Dlg->Edit1->Text(), "*.bmp") << "the name box shows the kind's mask";
    ASSERT_EQ(Dlg->FileListBox1->Items()->Count(), 2);
    EXPECT_EQ(Dlg->FileListBox1->Items()->Get(0), "b.bmp");
    Dlg->ImageFileType->SetItemIndex(2);
    EXPECT_EQ(Dlg->Edit1->Text(), "*.jpg");
    Dlg->ImageFileType->SetItemIndex(1);

    // A file chosen in the list becomes the name.
    Dlg->FileListBox1->SetFileName("c.BMP");
    // The name keeps the case it has in the list, and strFileName follows at once, before OK is
    // clicked.
    EXPECT_EQ(Dlg->Edit1->Text(), "c.BMP");
    EXPECT_TRUE(Dlg->OKBtn->Enabled());
    EXPECT_EQ(Dlg->strFileName, TempDir + "/c.BMP");

    // strFileName follows the name box even while OK is off, so it is only meaningful together
    // with the button's state.
    const std::pair<std::string, bool> names[] = {{"a:b", false}, {"ab", true}, {"", false}};
    for (const auto& [name, valid] : names) {
        Dlg->Edit1->SetText(name);
        EXPECT_EQ(Dlg->OKBtn->Enabled(), valid) << name;
        EXPECT_EQ(Dlg->strFileName, TempDir + "/" + name);
    }
    Dlg->DirectoryListBox1->SetDirectory("/");
    Dlg->Edit1->SetText("pic.gif");
    EXPECT_EQ(Dlg->strFileName, "/pic.gif");
}

// A path typed into the name box is taken when its folder exists: from "/",
// or from the chosen directory; OK stays off for a folder that is not there
// or a last part that is no name.
TEST_F(SaveImageDialog, APathTypedIntoTheNameBoxSavesIntoItsFolder) {
    // The parent "sub" is made along with "deeper"; both are used below.
    ASSERT_TRUE(ForceDirectories(TempDir + "/sub/deeper"));
    Open(dtScope);
    struct Case {
        std::string Typed;
        bool Ok;
        std::string File; // strFileName when OK is on
    };
    const Case cases[] = {
        {TempDir + "/sub/pic", true, TempDir + "/sub/pic"},
        {TempDir + "/sub/deeper/pic.bmp", true, TempDir + "/sub/deeper/pic.bmp"},
        {"sub/pic", true, TempDir + "/sub/pic"},
        {"/pic", true, "/pic"},
        {TempDir + "/missing/pic", false, ""},
        {TempDir + "/sub/", false, ""},
        {TempDir + "/sub/a:b", false, ""},
        {TempDir + "/sub/*.gif", false, ""},
    };
    for (const Case& c : cases) {
        Dlg->Edit1->SetText(c.Typed);
        EXPECT_EQ(Dlg->OKBtn->Enabled(), c.Ok) << c.Typed;
        // The free function is checked beside the dialog, with the test directory as the base for
        // relative paths such as "sub/pic".
        EXPECT_EQ(ImageFileTarget(TempDir, c.Typed), c.File) << c.Typed;
        // For a refused path only the button's state matters; strFileName is not checked.
        if (c.Ok) {
            EXPECT_EQ(Dlg->strFileName, c.File) << c.Typed;
        }
    }
    // OK writes into the folder typed.
    Dlg->Hide();
    // ShowModal does not return until the dialog closes, so the clicks are queued first and run
    // inside its loop. The dialog is hidden beforehand because Open left it visible, and it has to
    // be shown again as modal.
    Later([this] {
        Dlg->Edit1->SetText(TempDir + "/sub/shot.bmp");
        Dlg->OKBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    // strFileName keeps the extension as typed. The caller swaps it for the chosen type's, here
    // GIF, so "shot.bmp" is written as "shot.gif".
    EXPECT_EQ(ChangeFileExt(Dlg->strFileName, ImageFileExtension(Dlg->ImageFileType->ItemIndex())),
              TempDir + "/sub/shot.gif");
}

TEST_F(SaveImageDialog, OkAsksBeforeOverwritingAndNoKeepsTheDialog) {
    Touch("x.jpg");
    Dlg = Create<TSaveImageDlg>(&Application);
    Dlg->DirectoryListBox1->SetDirectory(TempDir);
    Dlg->dtDevice = dtScope;
    // The answers are used in order: No for the first click on OK, Yes for the second.
    Dialogs.Answers = {IDNO, IDYES};
    Later([this] {
        Dlg->ImageFileType->SetItemIndex(2);
        Dlg->ColorBW->SetItemIndex(1);
        Dlg->Edit1->SetText("x.bmp"); // saved as x.jpg, which exists
        Dlg->OKBtn->Click();          // No
        // Queued from within the first callback, so it runs after that click has been dealt with.
        // The dialog must still be open then, with no modal result and every choice kept.
        Later([this] {
            EXPECT_TRUE(Dlg->Visible());
            EXPECT_EQ(Dlg->ModalResult(), mrNone);
            EXPECT_EQ(Dlg->ImageFileType->ItemIndex(), 2);
            EXPECT_EQ(Dlg->ColorBW->ItemIndex(), 1);
            EXPECT_EQ(Dlg->Edit1->Text(), "x.bmp");
            Dlg->OKBtn->Click(); // Yes
        });
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    // One question for each click. The count is asserted first because the next lines index into
    // the list.
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "File exists, overwrite?");
    EXPECT_EQ(Dialogs.Boxes[0].Flags, MB_YESNO | MB_ICONQUESTION);
    // What the caller reads back.
    EXPECT_EQ(Dlg->strFileName, TempDir + "/x.bmp");
    EXPECT_EQ(Dlg->ImageType->ItemIndex(), 0);
    EXPECT_EQ(Dlg->ColorBW->ItemIndex(), 1);
    EXPECT_EQ(Dlg->ImageFileType->ItemIndex(), 2);
}

TEST_F(SaveImageDialog, ANewNameClosesWithoutAQuestionAndCancelCloses) {
    Dlg = Create<TSaveImageDlg>(&Application);
    Dlg->DirectoryListBox1->SetDirectory(TempDir);
    // The test creates no file of this name, so there is nothing to overwrite and OK closes the
    // dialog straight away.
    Later([this] {
        Dlg->Edit1->SetText("new");
        Dlg->OKBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Dlg->strFileName, TempDir + "/new");

    FreeAndNil(Dlg);
    // Cancel needs neither a directory nor a name, so this dialog is shown with nothing set.
    Dlg = Create<TSaveImageDlg>(&Application);
    Later([this] { Dlg->CancelBtn->Click(); });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
}

} // namespace
