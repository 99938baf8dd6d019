// The Help and Settings commands of the oscilloscope, recorder and spectrum
// analyzer bars: help topics, the about box, title comments (and their
// companion file), comment memos, rise-time marks, the window function and
// the interpolation buttons.
#include "instruments/menus/hndlmnu2.h"

#include "support_menus.h"

#include "components/graph.h"
#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Clicks Help and Settings items through their handlers and checks what follows in the settings,
// windows, dialogs and files. Dialogs do not wait for a user: a test queues its replies with
// Answer before the click, and the requests made are kept in DialogRequests. Calls to the driver
// and the instrument windows are collected as text in MenuLog, which tests clear before the step
// they measure. Both the order and the number of entries count in the comparisons.
class HelpSettingsCommands : public MenuFixture {
protected:
    TSettings& S() { return *Services->Setting; }
    TApplicationSettings& App() { return *Services->asApplicationSetting; }
    // The fill function runs while the dialog counts as open, so it can enter values in the
    // request or observe the program's state at that moment. A dialog that finds no queued answer
    // ends as cancelled, which the Cancel checks below use.
    void Answer(bool ok, std::function<void(TMenuDialogRequest&)> fill = {}) {
        DialogAnswers.push_back({ok, std::move(fill)});
    }
    // Searching backwards from position 0 can only match at the start, so this keeps the entries
    // that begin with the driver's prefix, in their logged order.
    std::vector<std::string> Polling() const {
        std::vector<std::string> calls;
        for (const std::string& entry : MenuLog)
            if (entry.rfind("Driver.", 0) == 0) calls.push_back(entry);
        return calls;
    }
    // A file that cannot be opened gives an empty string, so a search for text in it finds
    // nothing.
    static std::string Read(const std::string& name) {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void TearDown() override {
        // The help test installs an opener that refers to a local variable of that test, so it
        // must not stay installed once the test has ended.
        SetShellOpener(nullptr);
        Application.SetHelpFile("");
        // Services may still be null if StartUp never ran. The form and button were created
        // without an owner and are freed here, and the pointers are cleared before the base class
        // tears down the rest.
        if (Services) {
            if (Services->TransButton) Services->TransButton->Free();
            if (Services->Form) Services->Form->Free();
            Services->TransButton = nullptr;
            Services->Form = nullptr;
        }
        MenuFixture::TearDown();
    }
};

TEST_F(HelpSettingsCommands, HelpTopicOfEachWindow) {
    StartUp();
    const std::string file = TempDir + "/kardeno.html";
    std::ofstream(file) << "<html></html>";
    Application.SetHelpFile(file);
    std::vector<std::string> opened;
    SetShellOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    HelpMenuItemClickHandler(Bar({12, 0}));
    HelpMenuItemClickHandler(TransBar({12, 0}));
    HelpMenuItemClickHandler(SpectrumBar({10, 0}));
    // A Settings item given to the Help handler must open nothing, so three topics are expected
    // from four clicks.
    HelpMenuItemClickHandler(Bar({11, 0})); // not a Help item
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "file://" + file + "#OscilloscopeTag");
    EXPECT_EQ(opened[1], "file://" + file + "#TransientRecorderTag");
    EXPECT_EQ(opened[2], "file://" + file + "#SpectrumAnalyzerTag");
    EXPECT_TRUE(DialogRequests.empty());
}

TEST_F(HelpSettingsCommands, AboutBoxHoldsPollingAndTheLaunchersStyle) {
    StartUp();
    Services->Form = Create<TForm>(nullptr);
    Services->Form->SetFormStyle(fsStayOnTop);
    // Starts at the value that would make the test fail, so fsNormal can only come from the
    // callback that runs while the about box is open. Afterwards the form must be back at
    // fsStayOnTop.
    TFormStyle during = fsStayOnTop;
    Answer(true, [&](TMenuDialogRequest&) { during = Services->Form->FormStyle(); });
    MenuLog.clear();
    HelpMenuItemClickHandler(TransBar({12, 2}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::AboutBox);
    EXPECT_EQ(DialogRequests[0].CenteredOver, TransWindow);
    EXPECT_EQ(during, fsNormal);
    EXPECT_EQ(Services->Form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(MenuLog, (std::vector<std::string>{"Driver.StopMeasuring", "Driver.StartMeasuring"}));

    // With the recorder open polling stays off.
    Services->TransButton = new TSpeedButton(nullptr);
    // As in the VCL, a speed button needs a nonzero group index to stay down, so the group is set
    // before SetDown. The assertion below confirms that the button really is down.
    Services->TransButton->SetGroupIndex(1);
    Services->TransButton->SetAllowAllUp(true);
    Services->TransButton->SetDown(true);
    ASSERT_TRUE(Services->TransButton->Down());
    MenuLog.clear();
    HelpMenuItemClickHandler(SpectrumBar({10, 2}));
    EXPECT_EQ(DialogRequests.back().CenteredOver, SpectrumWindow);
    // Only the driver entries are compared. With the button down, StopMeasuring is not followed by
    // StartMeasuring when the box closes.
    EXPECT_EQ(Polling(), std::vector<std::string>{"Driver.StopMeasuring"});
}

TEST_F(HelpSettingsCommands, TitleCommentGoesToTheLiveHeldAndFileSettings) {
    StartUp();
    S().sScopeComment()[1] = "old";
    // The oscilloscope shows a record read from X.DAT.
    Services->ShownDataFiles[dtScope] = TempDir + "/X.DAT";
    auto lines = [](TMenuDialogRequest& r) { r.Lines = {"one", "two", "three"}; };

    // Continuous: the live settings and the companion file.
    Answer(true, lines);
    SettingsMenuItemClickHandler(Bar({11, 0}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::CommentInput);
    EXPECT_EQ(DialogRequests[0].Prompt, "a13054");
    // Comments are numbered from 1 and dialog lines from 0, so sScopeComment()[1] appears as
    // Lines[0], and "three" ends up in comment 3.
    EXPECT_EQ(DialogRequests[0].Lines, (std::vector<std::string>{"old", "", ""}));
    EXPECT_EQ(DialogRequests[0].CenteredOver, ScopeWindow);
    EXPECT_EQ(S().sScopeComment()[1], "one");
    EXPECT_EQ(S().sScopeComment()[3], "three");
    // Outside hold mode the settings kept with the measurement stay untouched; the same click in
    // hold mode, further down, writes both copies.
    EXPECT_EQ(Services->MeasurementSetting->sScopeComment()[1], "");
    // The companion file stands beside the record and shares its base name: X.DAT leads to
    // X.a5424.
    const std::string text = Read(TempDir + "/X.a5424");
    EXPECT_NE(text.find("Comment1=one"), std::string::npos) << text;
    EXPECT_NE(text.find("Comment3=three"), std::string::npos) << text;
    EXPECT_TRUE(Dialogs.Boxes.empty());

    // Hold: the held measurement's copy too.
    S().SetamAcquisitionMode(amHold);
    Answer(true, lines);
    SettingsMenuItemClickHandler(SpectrumBar({9, 0}));
    EXPECT_EQ(S().sSpectrumComment()[2], "two");
    EXPECT_EQ(Services->MeasurementSetting->sSpectrumComment()[2], "two");
    // The spectrum shows no record of a file: the oscilloscope's file keeps
    // only its own lines.
    EXPECT_EQ(Read(TempDir + "/X.a5424").find("[Spectrum Analyzer]"), std::string::npos);

    // Cancel changes nothing.
    SettingsMenuItemClickHandler(TransBar({11, 0}));
    EXPECT_EQ(S().sTransComment()[1], "");
}

TEST_F(HelpSettingsCommands, AnUnwritableCommentFileIsReported) {
    StartUp();
    std::ofstream(TempDir + "/plain") << "a file, no directory";
    // The parent of this path is a plain file, so creating anything below it fails whatever rights
    // the test runs with.
    Services->ShownDataFiles[dtTrans] = TempDir + "/plain/X.DAT";
    Answer(true, [](TMenuDialogRequest& r) { r.Lines = {"new", "", ""}; });
    SettingsMenuItemClickHandler(TransBar({11, 0}));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    // The language's text of a file that could not be written (the test
    // texts name only their slot).
    EXPECT_EQ(Dialogs.Boxes[0].Text, "a30626");
    // The failed write does not undo the edit: the live setting keeps the new comment.
    EXPECT_EQ(S().sTransComment()[1], "new");

    // Without a shown file nothing is written.
    Services->ShownDataFiles[dtTrans].clear();
    Answer(true, [](TMenuDialogRequest& r) { r.Lines = {"newer", "", ""}; });
    SettingsMenuItemClickHandler(TransBar({11, 0}));
    // Still the one box from before: with no file name there is no write that could fail.
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

TEST_F(HelpSettingsCommands, RiseTimeFollowsTheSettingNotAStaleMark) {
    StartUp();
    S().SetbScopeShowRiseTime(true); // as a settings file would, marks stale
    SetCheckedAt(Bar({11, 2}), false);
    SetCheckedAt(TransBar({11, 2}), false);
    // The setting is on while both marks are off. A toggle based on the mark would switch it on
    // again; the expected result is off, so the setting decides. Either bar's item changes the
    // same setting, and both bars and both displays follow it.
    SettingsMenuItemClickHandler(TransBar({11, 2}));
    EXPECT_FALSE(S().bScopeShowRiseTime());
    EXPECT_FALSE(Bar({11, 2})->Checked());
    EXPECT_FALSE(ScopeWindow->Display->GraphDisplay->bShowRiseTime());
    SettingsMenuItemClickHandler(Bar({11, 2}));
    EXPECT_TRUE(S().bScopeShowRiseTime());
    EXPECT_TRUE(Bar({11, 2})->Checked());
    EXPECT_TRUE(TransBar({11, 2})->Checked());
    EXPECT_TRUE(ScopeWindow->Display->GraphDisplay->bShowRiseTime());
    EXPECT_TRUE(TransWindow->Display->GraphDisplay->bShowRiseTime());
}

TEST_F(HelpSettingsCommands, InterpolationButtonsAndRedraws) {
    StartUp();
    // The window is passed as the owner, so these buttons need no freeing in TearDown, unlike the
    // ownerless TransButton.
    ScopeWindow->InterpolationButton = new TSpeedButton(ScopeWindow);
    TransWindow->InterpolationButton = new TSpeedButton(TransWindow);
    for (TSpeedButton* b : {ScopeWindow->InterpolationButton, TransWindow->InterpolationButton}) {
        b->SetGroupIndex(1);
        b->SetAllowAllUp(true);
    }
    TSpeedButton* button = ScopeWindow->InterpolationButton;
    button->SetTag(itQuadratic);
    button->SetDown(true);
    MenuLog.clear();
    SettingsMenuItemClickHandler(Bar({11, 3, 0}));
    EXPECT_EQ(App().itScopeInterpolation(), itStep);
    EXPECT_FALSE(button->Down());
    // Step interpolation raises the button but leaves its Tag at itQuadratic, so the Tag keeps the
    // last choice other than step. Choosing linear then presses the button and sets the Tag to
    // itLinear.
    EXPECT_EQ(button->Tag(), itQuadratic);
    SettingsMenuItemClickHandler(Bar({11, 3, 1}));
    EXPECT_EQ(App().itScopeInterpolation(), itLinear);
    EXPECT_TRUE(button->Down());
    EXPECT_EQ(button->Tag(), itLinear);
    SettingsMenuItemClickHandler(TransBar({11, 4, 2}));
    EXPECT_EQ(App().itTransInterpolation(), itQuadratic);
    EXPECT_TRUE(TransWindow->InterpolationButton->Down());
    EXPECT_EQ(TransWindow->InterpolationButton->Tag(), itQuadratic);
    EXPECT_EQ(MenuLog, (std::vector<std::string>{"Scope.DrawMeasurement", "Scope.DrawMeasurement",
                                                 "Trans.DrawSignals"}));
}

TEST_F(HelpSettingsCommands, MemosWindowFunctionAndItemsWithoutEffect) {
    StartUp();
    MenuLog.clear();
    SettingsMenuItemClickHandler(Bar({11, 1}));
    SettingsMenuItemClickHandler(TransBar({11, 1}));
    SettingsMenuItemClickHandler(SpectrumBar({9, 1}));
    // Items without a settings action, including one from the Help menu, must add nothing to the
    // log and open no dialog.
    for (TMenuItem* none : {Bar({11, 4}), TransBar({11, 5}), SpectrumBar({9, 5}), Bar({12, 0})})
        SettingsMenuItemClickHandler(none);
    EXPECT_EQ(MenuLog,
              (std::vector<std::string>{"Scope.CommentButtonClick", "Trans.CommentButtonClick",
                                        "Spectrum.CommentButtonClick"}));
    EXPECT_TRUE(DialogRequests.empty());

    // The window function: Cancel changes nothing, OK recomputes.
    MenuLog.clear();
    SettingsMenuItemClickHandler(SpectrumBar({9, 2}));
    EXPECT_EQ(S().wtWindowtype(), wtRectangle);
    EXPECT_TRUE(MenuLog.empty());
    Answer(true, [](TMenuDialogRequest& r) { r.Value = wtHanning; });
    SettingsMenuItemClickHandler(SpectrumBar({9, 2}));
    // The cancelled dialog was recorded too, so the confirmed one is the second request, at index
    // 1.
    ASSERT_EQ(DialogRequests.size(), 2u);
    EXPECT_EQ(DialogRequests[1].Kind, TMenuDialogKind::FFTWindow);
    EXPECT_EQ(DialogRequests[1].CenteredOver, SpectrumWindow);
    EXPECT_EQ(S().wtWindowtype(), wtHanning);
    // The order matters in this comparison: the measurement is processed again first and the
    // controls are updated after it.
    EXPECT_EQ(MenuLog, (std::vector<std::string>{"Spectrum.ProcessNewMeasurement",
                                                 "Spectrum.UpdateSpectrumControls"}));
}

} // namespace
