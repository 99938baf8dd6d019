// The reference, memo, averaging, time-axis, log-range and interpolation
// commands: the reference-mode toggles as a plain function, then the
// commands over the windows' popups and bars.
#include "instruments/menus/refmenu.h"

#include "support_menus.h"

#include "components/cmemcomp.h"
#include "menucore/menucore.h"
#include "platform/buttons.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Checked is the state wanted after the toggle. References 1 and 2 are added to or taken from the
// mode, so rmRef2 with 1 switched on gives rmRef12. Asking for a state that already holds changes
// nothing, nor does reference 3 or a mode that includes reference 3 or 4.
TEST(ReferenceRules, TogglesOfReferencesOneAndTwo) {
    struct Case {
        TReferenceMode Mode;
        int Reference;
        bool Checked;
        TReferenceMode Want;
    };
    const std::vector<Case> cases = {
        {rmNone, 1, true, rmRef1},    {rmRef2, 1, true, rmRef12},  {rmRef1, 1, false, rmNone},
        {rmRef12, 1, false, rmRef2},  {rmNone, 2, true, rmRef2},   {rmRef1, 2, true, rmRef12},
        {rmRef12, 2, false, rmRef1},  {rmRef2, 2, false, rmNone},  {rmRef1, 1, true, rmRef1},
        {rmRef13, 1, false, rmRef13}, {rmRef24, 2, true, rmRef24}, {rmRef12, 3, false, rmRef12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToggleReference(c.Mode, c.Reference, c.Checked), c.Want)
            << int(c.Mode) << " ref " << c.Reference << " " << c.Checked;
}

class ReferenceCommands : public MenuFixture {
protected:
    // The windows are started for every test, and the writer is saved before a test can replace
    // it.
    void SetUp() override {
        MenuFixture::SetUp();
        StartUp();
        SavedWriter = WriteReferenceSettings;
    }
    // The writer must be put back: one test installs a lambda that refers to its own local
    // counter, which is gone once the test ends.
    void TearDown() override {
        WriteReferenceSettings = SavedWriter;
        MenuFixture::TearDown();
    }
    TSettings& S() { return *Services->Setting; }
    TSettings& Refs() { return *Services->ReferenceSetting; }
    // Queues an accepted comment dialog. The text is captured by value because the answer is used
    // later, at the click, when the caller's string may no longer exist.
    void AnswerComments(const std::string& text) {
        DialogAnswers.push_back({true, [text](TMenuDialogRequest& r) { r.Text = text; }});
    }
    std::function<bool(TSettings&, const std::string&)> SavedWriter;
};

TEST_F(ReferenceCommands, ToggleReferenceOneFromEveryList) {
    for (TMenuItem* item : {MenuItemAt(ScopeWindow->ReferenceMenu, {2}), Bar({10, 2}),
                            TransBar({10, 2}), SpectrumBar({8, 2})}) {
        // Each pass starts with both references on, since the pass before switched reference 1
        // off.
        S().SetrmReferenceMode(rmRef12);
        // The command inverts the item's mark and takes the new state as the wish. A marked item
        // therefore means switching off, and rmRef12 becomes rmRef2.
        item->SetChecked(true);
        ReferenceMenuItemClickHandler(item);
        EXPECT_EQ(S().rmReferenceMode(), rmRef2);
        EXPECT_FALSE(item->Checked());
        EXPECT_FALSE(Services->bReferenceShown[1]);
        EXPECT_TRUE(Services->bReferenceShown[2]);
    }
    // With reference 3 shown only the mark inverts.
    S().SetrmReferenceMode(rmRef13);
    Bar({10, 2})->SetChecked(true);
    ReferenceMenuItemClickHandler(Bar({10, 2}));
    EXPECT_EQ(S().rmReferenceMode(), rmRef13);
    EXPECT_FALSE(Bar({10, 2})->Checked());
    // What is shown follows the mode and not the mark: reference 1 stays visible under rmRef13
    // although its item has lost the mark.
    EXPECT_TRUE(Services->bReferenceShown[1]);
    EXPECT_FALSE(Services->bReferenceShown[2]);
    // References 3 and 4 items do nothing.
    ReferenceMenuItemClickHandler(Bar({10, 4}));
    EXPECT_EQ(S().rmReferenceMode(), rmRef13);
}

TEST_F(ReferenceCommands, CopyScaleAndRecorderItems) {
    Services->bMeasurementAvailable = true;
    ReferenceMenuItemClickHandler(TransBar({10, 0}));
    ReferenceMenuItemClickHandler(SpectrumBar({8, 0}));
    ReferenceMenuItemClickHandler(MenuItemAt(ScopeWindow->ReferenceMenu, {0}));
    // Each window copies to its own reference: the recorder to 3, the spectrum to 4 and the scope
    // to 1.
    EXPECT_EQ(Services->Calls, (std::vector<std::string>{"CopyToReference(3)", "CopyToReference(4)",
                                                         "CopyToReference(1)"}));
    // The recorder redraws its references only for its own copy, while the scope and the spectrum
    // are refreshed after each of the three.
    EXPECT_EQ(std::count(MenuLog.begin(), MenuLog.end(), "Trans.DrawReferences"), 1);
    EXPECT_EQ(std::count(MenuLog.begin(), MenuLog.end(), "Scope.DrawMeasurement"), 3);
    EXPECT_EQ(std::count(MenuLog.begin(), MenuLog.end(), "Spectrum.ProcessNewMeasurement"), 3);

    S().SetbScaleReferences(false);
    // The click comes from the spectrum's bar and the mark is checked in the scope's popup, so the
    // setting must reach the other windows' menus as well.
    ReferenceMenuItemClickHandler(SpectrumBar({8, 7}));
    EXPECT_TRUE(S().bScaleReferences());
    EXPECT_TRUE(MenuItemAt(ScopeWindow->ReferenceMenu, {7})->Checked());

    TMenuItem* show = TransBar({10, 8});
    // The item has to exist before it is used below, so a missing one ends the test here.
    ASSERT_NE(show, nullptr);
    S().SetbTransShowReferences(false);
    ReferenceMenuItemClickHandler(show);
    EXPECT_TRUE(S().bTransShowReferences());
    EXPECT_TRUE(show->Checked());
}

TEST_F(ReferenceCommands, CommentsRewriteTheReferenceFile) {
    const std::string name = TempDir + "/ref.ini";
    Services->bReferencesFromFile = true;
    Services->ReferenceSettingsFileName = name;
    // The comments are numbered from 1 to 3, without an entry 0 in use here.
    Refs().sScopeComment()[1] = "old";
    AnswerComments("one\ntwo\nthree");
    ReferenceMenuItemClickHandler(Bar({10, 6}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::CommentInput);
    EXPECT_EQ(DialogRequests[0].Prompt, "a12721");
    // The three comments are joined with a line break between them, so one text and two empty ones
    // give two trailing breaks. The answer is split the same way.
    EXPECT_EQ(DialogRequests[0].Text, "old\n\n");
    EXPECT_EQ(Refs().sScopeComment()[1], "one");
    EXPECT_EQ(Refs().sScopeComment()[3], "three");
    // The references came from a file, so accepting the comments writes that file again at once.
    ASSERT_TRUE(std::filesystem::exists(name));
    std::ifstream in(name);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("two"), std::string::npos);
    EXPECT_TRUE(Dialogs.Boxes.empty());

    // The recorder's and the spectrum's own comments.
    AnswerComments("r1\nr2\nr3");
    // Scope, recorder and spectrum keep separate sets of comments, and the window that sends the
    // command decides which set is edited.
    ReferenceMenuItemClickHandler(TransBar({10, 6}));
    EXPECT_EQ(Refs().sTransComment()[2], "r2");
    EXPECT_EQ(DialogRequests.back().CenteredOver, TransWindow);
    AnswerComments("s1\ns2\ns3");
    ReferenceMenuItemClickHandler(SpectrumBar({8, 6}));
    EXPECT_EQ(Refs().sSpectrumComment()[3], "s3");
}

TEST_F(ReferenceCommands, RefusedWriteIsReportedAndKeepsTheFile) {
    const std::string dir = TempDir + "/refdir";
    // A directory under the file's name makes the write fail without any need for special access
    // rights.
    std::filesystem::create_directory(dir);
    Services->bReferencesFromFile = true;
    Services->ReferenceSettingsFileName = dir;
    AnswerComments("a\nb\nc");
    ReferenceMenuItemClickHandler(MenuItemAt(ScopeWindow->ReferenceMenu, {6}));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    // The language's text of a file that could not be written (the test
    // texts name only their slot).
    EXPECT_EQ(Dialogs.Boxes[0].Text, "a30626");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    // The comments are taken over before the write, so a failed write leaves the new text in the
    // settings.
    EXPECT_EQ(Refs().sScopeComment()[2], "b");

    // A writer that throws is a failure too.
    WriteReferenceSettings = [](TSettings&, const std::string&) -> bool {
        throw std::runtime_error("disk gone");
    };
    AnswerComments("x\ny\nz");
    // The exception must not leave the click handler; it ends in a message box like a refused
    // write, the second one in this test.
    EXPECT_NO_THROW(ReferenceMenuItemClickHandler(Bar({10, 6})));
    EXPECT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Refs().sScopeComment()[1], "x");

    // Not read from a file: nothing written, no message; Cancel keeps all.
    int writes = 0;
    // Counts its calls and reports success, so any write would show in the counter.
    WriteReferenceSettings = [&](TSettings&, const std::string&) { return ++writes > 0; };
    Services->bReferencesFromFile = false;
    AnswerComments("p\nq\nr");
    ReferenceMenuItemClickHandler(Bar({10, 6}));
    // No answer is left for this second click, so it is a Cancel and the comments of the first
    // click must stay.
    ReferenceMenuItemClickHandler(Bar({10, 6}));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(Refs().sScopeComment()[1], "p");
}

TEST_F(ReferenceCommands, RemoveAllMemosAfterConfirmation) {
    // Set by hand because the test calls the handler directly and no popup is opened over the
    // button.
    ScopeWindow->RemoveMemosMenu->SetPopupComponent(ScopeWindow->CommentButton);
    TCompleteDisplay* display = ScopeWindow->Display;
    // No memo: no dialog.
    RemoveAllMemosClickHandler(ScopeWindow->RemoveAllMemos);
    EXPECT_TRUE(DialogRequests.empty());
    display->MemoComponent->AddMemo(display->MemoPaintBox);
    display->MemoComponent->AddMemo(display->MemoPaintBox);
    RemoveAllMemosClickHandler(ScopeWindow->RemoveAllMemos); // cancelled
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::Confirm);
    EXPECT_EQ(DialogRequests[0].Prompt, "a41557");
    EXPECT_EQ(display->MemoComponent->MemoCount(), 2u);
    // An accepted answer without a function: a confirmation has no value to fill in.
    DialogAnswers.push_back({true, {}});
    RemoveAllMemosClickHandler(ScopeWindow->RemoveAllMemos);
    EXPECT_EQ(display->MemoComponent->MemoCount(), 0u);
}

TEST_F(ReferenceCommands, AveragingItems) {
    // The item's position is the averaging number, stored in the settings and in the launcher's
    // index alike.
    AverageMenuClickHandler(Bar({1, 13, 4}));
    EXPECT_EQ(S().nAveragingNumber(), 4);
    EXPECT_EQ(Services->nScopeAveragingIndex, 4);
    // A click in the bar leaves the popup's item unmarked, and after the popup click below the
    // bar's item is unmarked in turn.
    EXPECT_TRUE(ScopeWindow->AverageMenu->Items()->Items(4)->Checked() == false);
    AverageMenuClickHandler(ScopeWindow->AverageMenu->Items()->Items(7));
    EXPECT_EQ(S().nAveragingNumber(), 7);
    EXPECT_FALSE(Bar({1, 13, 4})->Checked());
    // Not an averaging item: count 0, the launcher's index kept.
    AverageMenuClickHandler(Bar({1, 0}));
    EXPECT_EQ(S().nAveragingNumber(), 0);
    EXPECT_EQ(Services->nScopeAveragingIndex, 7);

    // The spectrum has its own averaging number and index, apart from the scope's.
    SpectrumAverageMenuClickHandler(SpectrumBar({1, 9, 3}));
    EXPECT_EQ(S().nFFTAveragingNumber(), 3);
    EXPECT_EQ(Services->nSpectrumAveragingIndex, 3);
}

TEST_F(ReferenceCommands, SettingsItems) {
    TransHorAxisTypeMenuClickHandler(TransBar({11, 3, 0}));
    EXPECT_EQ(S().afTransTimebase(), afRealTime);
    TransHorAxisTypeMenuClickHandler(TransBar({11, 3, 1}));
    EXPECT_EQ(S().afTransTimebase(), afSampleTime);
    // Both changes of the time axis lay the recorder window out again, one resize for each click.
    EXPECT_EQ(std::count(MenuLog.begin(), MenuLog.end(), "Trans.FormResize"), 2);

    TApplicationSettings& app = *Services->asApplicationSetting;
    SpectrumLogRangeMenuClickHandler(SpectrumBar({9, 3, 0}));
    EXPECT_TRUE(app.bRealisticLogRange());
    SpectrumLogRangeMenuClickHandler(SpectrumBar({9, 3, 1}));
    EXPECT_FALSE(app.bRealisticLogRange());
    // Neither change of range has processed the measurement again so far; that happens only once
    // acquisition is on hold, as set next.
    EXPECT_EQ(std::count(MenuLog.begin(), MenuLog.end(), "Spectrum.ProcessNewMeasurement"), 0);
    S().SetamAcquisitionMode(amHold);
    SpectrumLogRangeMenuClickHandler(SpectrumBar({9, 3, 0}));
    EXPECT_EQ(std::count(MenuLog.begin(), MenuLog.end(), "Spectrum.ProcessNewMeasurement"), 1);

    // The log is compared as a whole below, so the entries made up to here have to go.
    MenuLog.clear();
    SpectrumInterpolationMenuClickHandler(SpectrumBar({9, 4, 0}));
    EXPECT_EQ(app.itSpectrumInterpolation(), itStep);
    SpectrumInterpolationMenuClickHandler(SpectrumBar({9, 4, 1}));
    EXPECT_EQ(app.itSpectrumInterpolation(), itLinear);
    // The order counts too: the controls are updated before the measurement is processed, once for
    // each click.
    EXPECT_EQ(MenuLog, (std::vector<std::string>{
                           "Spectrum.UpdateSpectrumControls", "Spectrum.ProcessNewMeasurement",
                           "Spectrum.UpdateSpectrumControls", "Spectrum.ProcessNewMeasurement"}));
}

} // namespace
