/*
 * Checks the dialog layer in three stages: the pure rules for filters, masks, extensions and file
 * checks, then the dialog components against a recording service, then the real Qt dialogs. In the
 * recording stage a test queues its answers in Dialogs, runs the dialog, and reads back what was
 * sent from Dialogs.Calls. In the Qt stage the service is reset to null and WhenShown queues the
 * user's part. That has to be queued before the call that opens the dialog, because the call
 * blocks until the dialog closes.
 */
#include "support_core.h"
#include "temp_dir.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/filefilter.h"
#include "platform/printers.h"
#include "platform/sysutils.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

// ------------------------------------------------------------ pure rules

TEST(FileFilter, ParsesWindowsFilters) {
    using E = TFileFilterEntry;
    // A filter is read as description and mask list in turn, split at "|". In "Settings|*.set;
    // *.SET2 |All files|*.*" the first mask list is split again at ";", the blanks around its
    // masks are dropped and their case is kept. A description that no "|" follows yields no entry,
    // whereas an empty mask list between two bars does.
    struct Case {
        const char* Filter;
        std::vector<E> Entries;
    } cases[] = {
        {"", {}},
        {"Data file (*.dat)|*.dat", {E{"Data file (*.dat)", {"*.dat"}}}},
        {"Settings|*.set; *.SET2 |All files|*.*",
         {E{"Settings", {"*.set", "*.SET2"}}, E{"All files", {"*.*"}}}},
        {"A|*.a|B", {E{"A", {"*.a"}}}},              // description without masks
        {"A|*.a;;|", {E{"A", {"*.a"}}}},             // empty masks, trailing "|"
        {"A||B|*.b", {E{"A", {}}, E{"B", {"*.b"}}}}, // empty entry keeps its place
        {"No bar at all", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFileFilter(c.Filter), c.Entries) << c.Filter;
}

// Indexes count from 1, as in the Windows dialogs. With 3 entries 2 and 3 stay, while 0, 4 and -1
// become 1. With no entries there is no first one to fall back to, so the result is 0.
TEST(FileFilter, FilterIndexFallsBackToTheFirstEntry) {
    EXPECT_EQ(ValidFilterIndex(2, 3), 2);
    EXPECT_EQ(ValidFilterIndex(3, 3), 3);
    EXPECT_EQ(ValidFilterIndex(0, 3), 1);
    EXPECT_EQ(ValidFilterIndex(4, 3), 1);
    EXPECT_EQ(ValidFilterIndex(-1, 3), 1);
    EXPECT_EQ(ValidFilterIndex(1, 0), 0);
}

TEST(FileFilter, MasksMatchWithoutCase) {
    // A mask has to cover the whole name, so "*.set" refuses "a.set.bak". "a.*" takes the bare "a"
    // as well, but not "ab". In "abcabd" against "*ab?" the first "ab" would let "?" take "c" and
    // leave "abd" over, so the star has to grow to "abc" before the rest fits.
    struct Case {
        const char* Name;
        const char* Mask;
        bool Match;
    } cases[] = {
        {"a.set", "*.SET", true},
        {"A.SET", "*.set", true},
        {"MODEL_000123.CAL", "model_*.cal", true},
        {"a.settings", "*.set", false},
        {"b.txt", "*.set", false},
        {"a.set.bak", "*.set", false},
        {"README", "*.*", true}, // "*.*" lists every file
        {"a.b", "*.*", true},
        {"a", "a.*", true},
        {"ab", "a.*", false},
        {"Makefile", "*.", true}, // "*." lists names without a dot
        {"a.b", "*.", false},
        {"x1.dat", "x?.dat", true},
        {"x12.dat", "x?.dat", false},
        {"\xc3\xa4.dat", "?.dat", true}, // one character, two bytes
        {"\xc3\xa4\xc3\xb6.dat", "?.dat", false},
        {"abcabd", "*ab?", true}, // the star has to give back
        {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},
        {"anything", "*", true},
        {"a.dat", " *.dat ", true},
        {"\xc3\x84.DAT", "\xc3\x84.dat", true}, // non-ASCII compared as is
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFileMask(c.Name, c.Mask), c.Match) << c.Name << " ~ " << c.Mask;

    // An empty mask list filters nothing out; otherwise one matching mask is enough, here "*.b"
    // for "x.B".
    EXPECT_TRUE(MatchesFileMasks("x", {}));
    EXPECT_TRUE(MatchesFileMasks("x.B", {"*.a", "*.b"}));
    EXPECT_FALSE(MatchesFileMasks("x.c", {"*.a", "*.b"}));
}

TEST(FileFilter, DefaultExtGoesOnNamesWithoutExtension) {
    // Only the last path component is searched for a dot, so the one in "/d.d/a" does not count. A
    // leading dot is part of the name, which turns ".profile" into ".profile.set", while a
    // trailing dot counts as an extension already given. An empty name or one ending in "/" has no
    // file part and stays as it is.
    struct Case {
        const char* Name;
        const char* Ext;
        const char* Result;
    } cases[] = {
        {"/d/a", "set", "/d/a.set"},
        {"/d/a", ".set", "/d/a.set"},
        {"/d/a.txt", "set", "/d/a.txt"},
        {"/d/a.", "set", "/d/a."},
        {"/d/.profile", "set", "/d/.profile.set"},
        {"/d.d/a", "set", "/d.d/a.set"},
        {"", "set", ""},
        {"/d/a", "", "/d/a"},
        {"/d/", "set", "/d/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyDefaultExt(c.Name, c.Ext), c.Result) << c.Name << " + " << c.Ext;
}

// These rules look at the disk, so the tests put real files below a temporary directory.
class FileRules : public TempDirTest {};

TEST_F(FileRules, OpenKeepsAnExistingNameSaveAlwaysAddsTheExtension) {
    Put(Path("README"), "r");
    Put(Path("both"), "b");
    Put(Path("both.set"), "b");
    // The last argument is false for opening and true for saving. When opening, README is kept
    // because README.set does not exist, but "both" becomes both.set because the extended name
    // exists too and wins. "new" exists in neither form and gets the extension.
    EXPECT_EQ(ChosenFileName(Path("README"), "set", false), Path("README"));
    EXPECT_EQ(ChosenFileName(Path("new"), "set", false), Path("new.set"));
    EXPECT_EQ(ChosenFileName(Path("both"), "set", false), Path("both.set"));
    EXPECT_EQ(ChosenFileName(Path("README"), "set", true), Path("README.set"));
    EXPECT_EQ(ChosenFileName(Path("a.txt"), "set", true), Path("a.txt"));
}

TEST_F(FileRules, StartDirectory) {
    std::filesystem::create_directory(Path("init"));
    // This directory is not created by the test, yet it is expected back as the start directory:
    // the fallback is used without a check that it exists, unlike InitialDir, where "missing" is
    // passed over.
    std::string cwd = Path("cwd");
    struct Case {
        std::string FileName, InitialDir, Dir, Name;
    } cases[] = {
        {"", Path("init"), Path("init"), ""},
        {"MODEL_000001.CAL", Path("init"), Path("init"), "MODEL_000001.CAL"},
        {"x.set", Path("missing"), cwd, "x.set"},
        {"x.set", "", cwd, "x.set"},
        {"/abs/dir/x.set", Path("init"), "/abs/dir/", "x.set"},
        {"sub/x.set", Path("init"), cwd + "/sub/", "x.set"},
    };
    for (const Case& c : cases) {
        // A directory in the file name wins over InitialDir. An absolute one is taken as it
        // stands, and "sub/x.set" is joined to cwd, not to InitialDir. Directories cut from a name
        // keep their trailing slash, those taken from InitialDir or cwd are returned unchanged.
        TFileDialogStart start = FileDialogStart(c.FileName, c.InitialDir, cwd);
        EXPECT_EQ(start.Dir, c.Dir) << c.FileName;
        EXPECT_EQ(start.Name, c.Name) << c.FileName;
    }
}

TEST_F(FileRules, ChosenNamesAreCheckedAgainstTheOptions) {
    Put(Path("a.set"), "a");
    Put(Path("ro.set"), "r");
    // permissions replaces the whole mode by default, so no write bit is left on the file.
    std::filesystem::permissions(Path("ro.set"), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::group_read);
    using A = TFileCheck::TAction;
    // OverwritePrompt is set here although ForSave is not, so that the first case can show that it
    // has no effect when opening.
    TFileCheckOptions open{.PathMustExist = true, .FileMustExist = true, .OverwritePrompt = true};
    TFileCheckOptions save{.ForSave = true, .PathMustExist = true, .OverwritePrompt = true};
    TFileCheckOptions create{.ForSave = true, .CreatePrompt = true, .NoReadOnlyReturn = true};
    // Without PathMustExist even a name in a missing directory is accepted.
    TFileCheckOptions none{.ForSave = true};
    struct Case {
        std::string Path;
        TFileCheckOptions Options;
        A Action;
        // Only the start of the message is compared. An empty string fits every message, so a
        // Refuse or Ask case with "" checks the action alone. The texts that are given show that a
        // missing file is reported by its bare name, a missing directory by the full path.
        std::string MessageStart;
    } cases[] = {
        {Path("a.set"), open, A::Accept, ""}, // no overwrite prompt when opening
        {Path("b.set"), open, A::Refuse, "b.set\nFile not found."},
        {Path("no/b.set"), open, A::Refuse, Path("no/b.set") + "\nPath does not exist."},
        {Path("a.set"), save, A::Ask, "a.set already exists.\nDo you want to replace it?"},
        {Path("b.set"), save, A::Accept, ""},
        {Path("no/b.set"), save, A::Refuse, ""},
        {Path("no/b.set"), none, A::Accept, ""},
        {Path("b.set"), create, A::Ask, "b.set\nThis file does not exist."},
        {Path("a.set"), create, A::Accept, ""},
        {Path("ro.set"), create, A::Refuse, "ro.set\nThis file is read-only."},
        {Path("ro.set"), save, A::Ask, ""},
    };
    for (const Case& c : cases) {
        // Which option is set decides the outcome for the same file: ro.set is refused under
        // create, which has NoReadOnlyReturn, but under save it only leads to a question, like any
        // existing file.
        TFileCheck check = CheckChosenFile(c.Path, c.Options);
        EXPECT_EQ(check.Action, c.Action) << c.Path;
        // rfind with position 0 can match at index 0 only, which makes this a prefix test.
        EXPECT_EQ(check.Message.rfind(c.MessageStart, 0), 0u) << check.Message;
    }
}

// ------------------------------------------------- service and components

void PutFile(const std::string& path, const std::string& bytes) {
    // Binary mode writes the bytes unchanged, and the temporary stream is closed at the end of the
    // statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

class DialogCalls : public test::CoreFixture {};

TEST_F(DialogCalls, MessageDlgMapsTypeAndButtons) {
    // Each type sets the icon and the caption, each button set the MB_ value. mbHelp has no
    // counterpart in the flags: OK with Help is sent as plain MB_OK. mtCustom adds no icon and
    // takes the application's title as its caption, which is why the title is set before the loop.
    struct Case {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        unsigned Flags;
        const char* Caption;
    } cases[] = {
        {mtError, {mbOK}, MB_OK | MB_ICONERROR, "Error"},
        {mtWarning, mbOKCancel, MB_OKCANCEL | MB_ICONWARNING, "Warning"},
        {mtInformation, TMsgDlgButtons{mbOK, mbHelp}, MB_OK | MB_ICONINFORMATION, "Information"},
        {mtConfirmation, mbYesNo, MB_YESNO | MB_ICONQUESTION, "Confirm"},
        {mtConfirmation, mbYesNoCancel, MB_YESNOCANCEL | MB_ICONQUESTION, "Confirm"},
        {mtCustom, mbAbortRetryIgnore, MB_ABORTRETRYIGNORE, "Velmor"},
        {mtError, mbRetryCancel, MB_RETRYCANCEL | MB_ICONERROR, "Error"},
    };
    Application.SetTitle("Velmor");
    for (const Case& c : cases) {
        // Empties the recording between cases, so that exactly one box is there and Boxes[0]
        // belongs to the current case.
        Dialogs.Clear();
        // 7 comes back even from a box that has only an OK button: MessageDlg passes the service's
        // result on without comparing it with the buttons.
        Dialogs.Answers.push_back(7);
        EXPECT_EQ(MessageDlg("text", c.Type, c.Buttons, 0), 7);
        ASSERT_EQ(Dialogs.Boxes.size(), 1u);
        EXPECT_EQ(Dialogs.Boxes[0].Flags, c.Flags) << c.Caption;
        EXPECT_EQ(Dialogs.Boxes[0].Caption, c.Caption);
        EXPECT_EQ(Dialogs.Boxes[0].Text, "text");
    }
    Dialogs.Clear();
    // Yes with OK matches none of the button sets a message box can show, and neither does an
    // empty set. Both have to throw before the service is reached, so Calls stays empty.
    EXPECT_THROW(MessageDlg("x", mtError, TMsgDlgButtons{mbYes, mbOK}), EInvalidOperation);
    EXPECT_THROW(MessageDlg("x", mtError, TMsgDlgButtons{}), EInvalidOperation);
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(DialogCalls, BoxesAndBeepsAreRecordedInOrder) {
    Application.SetTitle("Velmor software");
    // One answer for three boxes: the first box uses up IDNO, so ShowMessage and the last box run
    // without a script.
    Dialogs.Answers = {IDNO};
    EXPECT_EQ(Application.MessageBox("Go on?", "", MB_YESNO | MB_ICONERROR), IDNO);
    Beep();
    ShowMessage("file not found");
    MessageBeep(MB_ICONEXCLAMATION);
    // Unscripted boxes answer with their first button.
    EXPECT_EQ(Application.MessageBox("Again?", "c", MB_YESNOCANCEL), IDYES);

    using R = TRecordingDialogService;
    // Calls keeps boxes and beeps in one sequence, here box, beep, box, beep, box. Boxes and Beeps
    // hold the same events by kind, 3 and 2 of them.
    ASSERT_EQ(Dialogs.Calls.size(), 5u);
    EXPECT_EQ(Dialogs.Calls[0].Kind, R::kMessageBox);
    // An empty caption is recorded as passed; the title is not put in its place. ShowMessage, in
    // contrast, sends the title itself, as the third call shows.
    EXPECT_EQ(Dialogs.Calls[0].Caption, "");
    EXPECT_EQ(Dialogs.Calls[0].Flags, MB_YESNO | MB_ICONERROR);
    EXPECT_EQ(Dialogs.Calls[1].Kind, R::kBeep);
    EXPECT_EQ(Dialogs.Calls[1].Flags, 0u);
    EXPECT_EQ(Dialogs.Calls[2].Text, "file not found");
    EXPECT_EQ(Dialogs.Calls[2].Caption, "Velmor software");
    EXPECT_EQ(Dialogs.Calls[2].Flags, MB_OK);
    EXPECT_EQ(Dialogs.Calls[3].Kind, R::kBeep);
    EXPECT_EQ(Dialogs.Calls[3].Flags, unsigned{MB_ICONEXCLAMATION});
    EXPECT_EQ(Dialogs.Beeps, (std::vector<unsigned>{0, MB_ICONEXCLAMATION}));
    EXPECT_EQ(Dialogs.Boxes.size(), 3u);
    EXPECT_EQ(Dialogs.CallsOf(R::kBeep).size(), 2u);
}

class FileDialogs : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Dir = TempDir + "/data/";
        std::filesystem::create_directory(Dir);
    }
    // Ends in a slash, so a test can append a bare file name to it.
    std::string Dir;
};

TEST_F(FileDialogs, OpenDialogSendsItsPropertiesAndTakesTheAnswer) {
    TComponent owner;
    auto* dialog = new TOpenDialog(&owner);
    dialog->Title = "Read settings";
    dialog->Filter = "Settings (*.set)|*.set|All files|*.*";
    dialog->FilterIndex = 1;
    dialog->InitialDir = Dir;
    dialog->DefaultExt = "set";
    dialog->Options = {ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist};
    // Neither x nor x.set exists, and ofFileMustExist is set, yet Execute succeeds: a scripted
    // answer is not checked against the disk. The extension is still added, as DefaultExt applies
    // to whatever name the service returns without one.
    Dialogs.AnswerFile(Dir + "x", 2);
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, Dir + "x.set");
    EXPECT_EQ(dialog->FilterIndex, 2);
    ASSERT_EQ(dialog->Files()->Count(), 1);
    EXPECT_EQ(dialog->Files()->Strings(0), Dir + "x.set");
    EXPECT_FALSE(dialog->Options.Contains(ofExtensionDifferent));

    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    const auto& call = Dialogs.Calls[0];
    EXPECT_EQ(call.Kind, TRecordingDialogService::kOpenFile);
    EXPECT_EQ(call.Caption, "Read settings");
    EXPECT_EQ(call.File.Filter, "Settings (*.set)|*.set|All files|*.*");
    // The recording holds what was sent, not what came back: index 1 and an empty name, although
    // the dialog itself now has index 2 and x.set.
    EXPECT_EQ(call.File.FilterIndex, 1);
    EXPECT_EQ(call.File.InitialDir, Dir);
    EXPECT_EQ(call.File.FileName, "");
    EXPECT_EQ(call.File.DefaultExt, "set");
    EXPECT_TRUE(call.File.Options.Contains(ofFileMustExist));
    // Has to be compared before the next answer, since that one adds ofExtensionDifferent to the
    // dialog's options and the bits would no longer agree with the first call.
    EXPECT_EQ(call.Flags, dialog->Options.Bits());

    // Another extension is marked; Cancel and an unscripted dialog change nothing.
    Dialogs.AnswerFile(Dir + "notes.TXT", 2);
    ASSERT_TRUE(dialog->Execute());
    // "TXT" differs from the default extension "set", so the name is kept as chosen and only the
    // option marks the difference.
    EXPECT_EQ(dialog->FileName, Dir + "notes.TXT");
    EXPECT_TRUE(dialog->Options.Contains(ofExtensionDifferent));
    Dialogs.CancelFile();
    // Set back to 1 so that an index taken from a cancelled run would show. The first of the two
    // runs below uses the scripted cancel, the second finds no answer left.
    dialog->FilterIndex = 1;
    EXPECT_FALSE(dialog->Execute());
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, Dir + "notes.TXT");
    EXPECT_EQ(dialog->FilterIndex, 1);
    EXPECT_EQ(Dialogs.Calls.size(), 4u);
    // The name from the last accepted run is sent as the start name of the next one, and the
    // cancel in between did not lose it.
    EXPECT_EQ(Dialogs.Calls[3].File.FileName, Dir + "notes.TXT");
}

TEST_F(FileDialogs, SaveDialogAddsTheExtensionEvenToAnExistingName) {
    TSaveDialog dialog;
    dialog.DefaultExt = "dat";
    // The bare name exists on disk. An open dialog would keep it in that case, but saving has to
    // go to run1.dat regardless.
    PutFile(Dir + "run1", "x");
    Dialogs.AnswerFile(Dir + "run1");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, Dir + "run1.dat");
    EXPECT_EQ(Dialogs.Calls[0].Kind, TRecordingDialogService::kSaveFile);
    EXPECT_STREQ(dialog.ClassName(), "TSaveDialog");
}

TEST_F(DialogCalls, FontDialogChangesTheFontOnceOnOk) {
    TFontDialog dialog;
    dialog.Font()->SetName("Arial");
    dialog.Font()->SetSize(10);
    dialog.Options = {fdEffects, fdForceFontExist};
    int changes = 0;
    // Hooked up after the name and size are set above, so only changes made by the dialog are
    // counted.
    dialog.Font()->OnChange = [&](TObject*) { ++changes; };

    Dialogs.FontAnswers.push_back(std::nullopt);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(changes, 0);

    // Name, size, style and colour all differ from the old font, yet one notification is expected:
    // the choice has to be applied as a single change, not attribute by attribute.
    Dialogs.FontAnswers.push_back(TFontChoice{"Courier New", 12, {fsBold, fsUnderline}, clRed});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dialog.Font()->Name(), "Courier New");
    EXPECT_EQ(dialog.Font()->Size(), 12);
    EXPECT_EQ(dialog.Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(dialog.Font()->Color(), clRed);

    auto calls = Dialogs.CallsOf(TRecordingDialogService::kFont);
    ASSERT_EQ(calls.size(), 2u);
    // The colour was not set by the test, so the font's default, clWindowText, is what gets sent.
    // The second call starts from Arial again because the cancel left the font alone.
    EXPECT_EQ(calls[0].Font, (TFontChoice{"Arial", 10, {}, clWindowText}));
    EXPECT_EQ(calls[0].Flags, dialog.Options.Bits());
    EXPECT_EQ(calls[1].Font.Name, "Arial");
}

TEST_F(DialogCalls, ColorDialogReturnsTheChosenColour) {
    TColorDialog dialog;
    dialog.Color = clBlue;
    dialog.Options = {cdPreventFullOpen};
    EXPECT_FALSE(dialog.Execute()); // nothing scripted: cancelled
    EXPECT_EQ(dialog.Color, clBlue);
    Dialogs.ColorAnswers.push_back(clRed);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, clRed);
    auto calls = Dialogs.CallsOf(TRecordingDialogService::kColor);
    // Cancelled runs are recorded as well, so the first call still shows the blue the dialog
    // started with.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Color, clBlue);
    EXPECT_EQ(calls[0].Flags, TColorDialogOptions{cdPreventFullOpen}.Bits());
}

TEST_F(DialogCalls, PrinterSetupSetsThePrinterOnOk) {
    // Exchanges the global printer for one of the test's own and puts the old one back in the
    // destructor, so that it returns even when an ASSERT leaves the test early.
    struct Restore {
        std::unique_ptr<TPrinter> Old = SetPrinter(std::make_unique<TPrinter>(nullptr));
        ~Restore() { SetPrinter(std::move(Old)); }
    } restore;
    TPrinterSetupDialog dialog;
    EXPECT_FALSE(dialog.Execute()); // cancelled
    // The answer is a printer index and the landscape flag.
    Dialogs.PrinterAnswers.push_back(TRecordingDialogService::TPrinterAnswer{0, true});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    auto calls = Dialogs.CallsOf(TRecordingDialogService::kPrinterSetup);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Setup,
              (TPrinterSetupChoice{{PDF_PRINTER_ENTRY}, 0, false})); // PDF printer only
    EXPECT_FALSE(calls[1].Setup.Landscape);                          // the cancel changed nothing

    // An answer outside the list is refused loudly.
    Dialogs.PrinterAnswers.push_back(TRecordingDialogService::TPrinterAnswer{5, true});
    // Index 5 lies outside a list that holds just the PDF entry. The throw keeps a wrong script
    // from passing as a cancel or as a valid choice.
    EXPECT_THROW(dialog.Execute(), EPrinter);
}

// ---------------------------------------------- the real Qt dialogs, offscreen

// Runs act on the modal dialog once it is up, from a zero timer, so that the
// dialog's own loop ends without a user.
template <class W> void WhenShown(std::function<void(W*)> act) {
    // act is captured by copy because the parameter is gone by the time the timer fires. The timer
    // runs from the event loop that the modal dialog starts. For a dialog opened by another one,
    // WhenShown is called again inside the first action.
    QTimer::singleShot(0, [act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        // The cast gives null when a different kind of dialog is on top. ASSERT_NE then returns
        // from this lambda only, not from the test, and act is skipped.
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

// The texts are compared with their mnemonic mark, so a caller asks for "&No", not "No". Null
// means that no button has the text.
QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

class RealDialogs : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // With no service set, the calls reach the Qt dialogs. It comes after the base SetUp so
        // that nothing done there can put the recorder back.
        SetDialogService(nullptr);
    }
};

TEST_F(RealDialogs, MessageBoxHasEnglishButtonsAndReturnsTheOneClicked) {
    // The action copies what it sees into these locals, and the checks run after the call, when
    // the box can no longer be asked.
    QStringList texts;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        icon = box->icon();
        caption = box->windowTitle();
        ButtonWithText(box, "&No")->click();
    });
    EXPECT_EQ(Application.MessageBox("Overwrite?", "Kardeno", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The order of the buttons depends on the platform's style, so it is taken out of the
    // comparison.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"&No", "&Yes"}));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(caption, "Kardeno");

    // Escape is Cancel where there is one, else the only button.
    WhenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
    EXPECT_EQ(Application.MessageBox("x", "", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        icon = box->icon();
        box->reject();
    });
    // Rejecting a box without a Cancel button still has to give a button the box has, hence IDOK.
    EXPECT_EQ(Application.MessageBox("x", "", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// Over the main form (a launcher that stays on top) a dialog would be
// covered: it opens below it, wholly on the screen.
TEST_F(RealDialogs, DialogsOpenClearOfTheMainForm) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    main->SetBounds(0, 0, 500, 90);
    main->Show();
    // Both rectangles have to be read while the dialogs are open, just before each is rejected.
    QRect box, colours;
    WhenShown<QMessageBox>([&](QMessageBox* b) {
        box = b->geometry();
        b->reject();
    });
    Application.MessageBox("A message of a few words", "Kardeno", MB_OK);
    WhenShown<QColorDialog>([&](QColorDialog* d) {
        colours = d->geometry();
        d->reject();
    });
    TColor colour = clRed;
    DialogService().ColorDialog(colour, {});
    const TRect screen = Screen.WorkAreaRect();
    for (const QRect& r : {box, colours}) {
        // A top edge equal to the form's bottom is allowed, as the two then touch without
        // overlapping. QRect's right and bottom are the last pixels inside the rectangle.
        EXPECT_GE(r.top(), main->BoundsRect().Bottom) << r.x() << "," << r.y();
        EXPECT_GE(r.left(), screen.Left);
        EXPECT_LE(r.right(), screen.Right);
        EXPECT_LE(r.bottom(), screen.Bottom);
    }
    // Freed only here, because the loop above still reads its bounds.
    main->Free();
}

TEST_F(RealDialogs, SaveDialogAsksBeforeReplacingTheFinalName) {
    std::string dir = TempDir + "/";
    PutFile(dir + "a.SET", "old");
    TSaveDialog dialog;
    dialog.Title = "Save settings";
    dialog.Filter = "Text|*.txt|Settings|*.set";
    // FilterIndex counts from 1 and the combo box from 0: 2 has to preselect index 1, "Settings".
    // The later pick of index 0 comes back as FilterIndex 1.
    dialog.FilterIndex = 2;
    dialog.InitialDir = dir;
    dialog.DefaultExt = "SET";
    dialog.Options = {ofOverwritePrompt, ofPathMustExist};

    QString title, question;
    int comboIndex = -1;
    WhenShown<QFileDialog>([&](QFileDialog* fd) {
        title = fd->windowTitle();
        auto* combo = fd->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        comboIndex = combo->currentIndex();
        combo->setCurrentIndex(0); // the user picks "Text"
        fd->selectFile("a");       // becomes a.SET, which exists
        // Queued before accept, because accept opens the question and returns only once it has
        // been answered. The question names a.SET, not the "a" that was typed, so the extension is
        // added before the check for an existing file.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            ButtonWithText(box, "&Yes")->click();
        });
        static_cast<QDialog*>(fd)->accept(); // our override, through the public slot
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(title, "Save settings");
    EXPECT_EQ(comboIndex, 1);
    EXPECT_EQ(question, "a.SET already exists.\nDo you want to replace it?");
    // canonical resolves links, so a temporary directory reached by way of one still compares
    // equal. It needs both paths to exist, which a.SET does.
    EXPECT_EQ(std::filesystem::canonical(dialog.FileName),
              std::filesystem::canonical(dir + "a.SET"));
    EXPECT_EQ(dialog.FilterIndex, 1);
}

// The names the dialog lists in dir, sorted (the model sorts later, on its own).
QStringList Listed(QFileDialog* fd, const QString& dir) {
    // The dialog shows its files through a proxy over the file system model. An index from files
    // belongs to the source model and has to be mapped before the proxy accepts it as a parent.
    // The proxy's row count covers only what its filter lets through.
    auto* proxy = fd->proxyModel();
    auto* files = qobject_cast<QFileSystemModel*>(proxy->sourceModel());
    QModelIndex parent = proxy->mapFromSource(files->index(dir));
    QStringList names;
    for (int row = 0; row < proxy->rowCount(parent); ++row)
        names << proxy->index(row, 0, parent).data().toString();
    names.sort();
    return names;
}

TEST_F(RealDialogs, OpenDialogListsByTheSelectedMasksWithoutCase) {
    std::string dir = TempDir + "/list";
    std::filesystem::create_directory(dir);
    std::filesystem::create_directory(dir + "/sub");
    PutFile(dir + "/a.SET", "");
    PutFile(dir + "/b.txt", "");
    TOpenDialog dialog;
    dialog.Filter = "Settings (*.set)|*.set|Text|*.TXT";
    dialog.InitialDir = dir;
    QStringList first, second, shown;
    WhenShown<QFileDialog>([&](QFileDialog* fd) {
        auto* files = qobject_cast<QFileSystemModel*>(fd->proxyModel()->sourceModel());
        ASSERT_NE(files, nullptr);
        QModelIndex index = files->index(QString::fromStdString(dir));
        // Starts the read of the directory. The loop below waits for 3 rows: sub, a.SET and b.txt.
        // It counts the source model, so a file that the current masks hide is counted too.
        if (files->canFetchMore(index)) files->fetchMore(index);
        // The model reads the directory on a thread; wait for its events.
        while (files->rowCount(index) < 3)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        first = Listed(fd, QString::fromStdString(dir));
        auto* combo = fd->findChild<QComboBox*>("fileTypeCombo");
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // Setting the index from code emits currentIndexChanged but not activated, so the dialog
        // has to react to the former. The list is read right afterwards with no events in between,
        // which means that the new masks must take effect at once.
        combo->setCurrentIndex(1);
        second = Listed(fd, QString::fromStdString(dir));
        fd->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    // The directory passes under either filter, so the user can still enter it. The combo box
    // shows the descriptions as written: "Text" gets no masks added.
    EXPECT_EQ(first, (QStringList{"a.SET", "sub"}));
    EXPECT_EQ(second, (QStringList{"b.txt", "sub"}));
    EXPECT_EQ(shown, (QStringList{"Settings (*.set)", "Text"}));
}

// The size, type and date of a file are shown whole, however narrow the
// dialog: those columns are as wide as their texts, the name takes the rest.
TEST_F(RealDialogs, OpenDialogShowsItsColumnsWhole) {
    std::string dir = TempDir + "/columns";
    std::filesystem::create_directory(dir);
    // A size of six digits gives the size column a text of some width to show.
    PutFile(dir + "/a.set", std::string(123456, 'x'));
    TOpenDialog dialog;
    dialog.Filter = "Settings (*.set)|*.set";
    dialog.InitialDir = dir;
    std::vector<std::pair<int, int>> widths; // section, text
    WhenShown<QFileDialog>([&](QFileDialog* fd) {
        auto* files = qobject_cast<QFileSystemModel*>(fd->proxyModel()->sourceModel());
        QModelIndex index = files->index(QString::fromStdString(dir));
        if (files->canFetchMore(index)) files->fetchMore(index);
        while (files->rowCount(index) < 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Makes the dialog narrow, then lets the pending layout events run, so that the widths are
        // measured after the columns have been fitted.
        fd->resize(420, fd->height());
        QCoreApplication::processEvents();
        auto* view = fd->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        // Section 0 is the name, which may be cut, so the check starts at 1 and collects three
        // pairs. sizeHintForColumn is protected in QTreeView but public in QAbstractItemView,
        // hence the cast.
        for (int i = 1; i < view->header()->count(); ++i)
            widths.emplace_back(view->header()->sectionSize(i),
                                static_cast<QAbstractItemView*>(view)->sizeHintForColumn(i));
        fd->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_EQ(widths.size(), 3u);
    for (const auto& [section, text] : widths) {
        // Without this a column that has no text to measure would satisfy the next check at any
        // width.
        EXPECT_GT(text, 0);
        EXPECT_GE(section, text);
    }
}

TEST_F(RealDialogs, OpenDialogRefusesAMissingFileAndStaysOpen) {
    std::string dir = TempDir + "/";
    TOpenDialog dialog;
    dialog.InitialDir = dir;
    dialog.Options = {ofFileMustExist};
    QString warning;
    bool stillOpen = false;
    WhenShown<QFileDialog>([&](QFileDialog* fd) {
        fd->selectFile("missing.set");
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            warning = box->text();
            box->buttons().front()->click();
        });
        static_cast<QDialog*>(fd)->accept(); // our override, through the public slot
        // accept has returned by now, which means the warning was shown and closed. A dialog that
        // is still visible proves that the name was refused and not taken.
        stillOpen = fd->isVisible();
        // Nothing else would end the dialog's loop; this also makes Execute return false.
        fd->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(warning.startsWith("missing.set\nFile not found.")) << warning.toStdString();
}

TEST_F(RealDialogs, FontDialogOffersTheColourAndKeepsAMappedName) {
    TFontDialog dialog;
    dialog.Font()->SetName("Arial");
    dialog.Font()->SetSize(10);
    dialog.Font()->SetColor(clBlack);
    bool hasColors = false;
    WhenShown<QFontDialog>([&](QFontDialog* fd) {
        auto* colors = fd->findChild<QComboBox*>("kardenoFontColor");
        hasColors = colors != nullptr;
        // The combo box may be missing, so it is tested first: the test then fails at the
        // hasColors check and does not crash here.
        if (colors) colors->setCurrentIndex(colors->findText("Red"));
        static_cast<QDialog*>(fd)->accept(); // our override, through the public slot
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(hasColors);
    EXPECT_EQ(dialog.Font()->Color(), clRed);
    // Only the colour was picked, so name and size must come back as they were sent, even where Qt
    // shows the font in a substitute family.
    EXPECT_EQ(dialog.Font()->Name(), "Arial");
    EXPECT_EQ(dialog.Font()->Size(), 10);
}

TEST_F(RealDialogs, PrinterSetupReturnsTheEntryAndOrientation) {
    TPrinterSetupChoice choice{{"laser on CUPS:", "PDF file"}, 0, false};
    WhenShown<QDialog>([](QDialog* d) {
        // The controls are found by their object names, so those names must be kept when the
        // dialog changes. Index 1 is "PDF file".
        d->findChild<QComboBox*>("printers")->setCurrentIndex(1);
        d->findChild<QRadioButton*>("landscape")->setChecked(true);
        d->accept();
    });
    // choice is both input and result: it goes in with index 0 and portrait and comes back with
    // the user's picks.
    ASSERT_TRUE(DialogService().PrinterSetupDialog(choice));
    EXPECT_EQ(choice.PrinterIndex, 1);
    EXPECT_TRUE(choice.Landscape);

    WhenShown<QDialog>([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(DialogService().PrinterSetupDialog(choice));
}

} // namespace
