// The launcher's buttons: the instrument windows, polling, the transient
// recorder's take-over, right presses and the program settings dialog.
#include "svc_fixture.h"

#include "launcher/progset.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Buttons : public SvcFixture {
protected:
    void SetUp() override {
        SvcFixture::SetUp();
        StartSvc();
    }
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(CallLog.begin(), CallLog.end(), call));
    }
};

TEST_F(Buttons, PollingFollowsTheOpenWindows) {
    Press(Main->ScopeButton, true);
    Press(Main->SpectrumButton, true);
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(Hw->bPolling);
    // The spectrum keeps polling going.
    Press(Main->ScopeButton, false);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_TRUE(Hw->bPolling);
    Press(Main->SpectrumButton, false);
    EXPECT_FALSE(Spectrum->Visible());
    EXPECT_FALSE(Hw->bPolling);
}

// The first showing also runs the window's first activation, which
// refreshes the controls itself; a second showing refreshes nothing.
TEST_F(Buttons, FirstShowsRunTheFullViewOnce) {
    Press(Main->ScopeButton, true);
    Press(Main->ScopeButton, false);
    EXPECT_EQ(Count("Scope.FullView5"), 1u);
    EXPECT_GE(Count("Scope.UpdateControls"), 1u);
    CallLog.clear();
    Press(Main->ScopeButton, true);
    EXPECT_EQ(Count("Scope.FullView5"), 0u);
    EXPECT_EQ(Count("Scope.UpdateControls"), 0u);
    Press(Main->SpectrumButton, true);
    Press(Main->SpectrumButton, false);
    EXPECT_GE(Count("Spectrum.UpdateSpectrumControls"), 1u);
    CallLog.clear();
    Press(Main->SpectrumButton, true);
    EXPECT_EQ(Count("Spectrum.UpdateSpectrumControls"), 0u);
}

TEST_F(Buttons, ANestedScopeClickIsDropped) {
    // Polling as the nested click leaves it (the window's first activation,
    // which follows its showing, starts polling itself).
    bool pollingAfterNested = true;
    Scope->OnShow = [this, &pollingAfterNested](TObject*) {
        Hw->bPolling = false;
        Main->ScopeButtonClick(Main->ScopeButton);
        pollingAfterNested = Hw->bPolling;
    };
    Press(Main->ScopeButton, true);
    EXPECT_FALSE(pollingAfterNested);
    EXPECT_EQ(Count("Scope.FullView5"), 1u);
}

TEST_F(Buttons, ClosingTheScopeHandsTheVoltmeterItsDefaults) {
    Press(Main->VoltButton, true);
    Press(Main->ScopeButton, true);
    VoltMeter->SetAutoFrequencyRange(false);
    CallLog.clear();
    Press(Main->ScopeButton, false);
    EXPECT_EQ(Count("VoltMeter.SetAcquisitionDefaults"), 1u);
    EXPECT_TRUE(VoltMeter->bAutoFrequencyRange());

    // With the spectrum open the voltmeter keeps what it has.
    Press(Main->SpectrumButton, true);
    Press(Main->ScopeButton, true);
    CallLog.clear();
    Press(Main->ScopeButton, false);
    EXPECT_EQ(Count("VoltMeter.SetAcquisitionDefaults"), 0u);
}

TEST_F(Buttons, TheRecorderTakesOverAndGivesBack) {
    Press(Main->ScopeButton, true);
    Press(Main->VoltButton, true);
    S->SetlRecordLength(65520);
    S->SetrPreTrigValue(50);
    Press(Main->TransButton, true);
    EXPECT_EQ(Main->asApplicationSetting->byActiveInstruments(), 3);
    EXPECT_FALSE(Scope->Visible());
    EXPECT_FALSE(VoltMeter->Visible());
    EXPECT_TRUE(Trans->Visible());
    for (TSpeedButton* b : {Main->ScopeButton, Main->VoltButton, Main->SpectrumButton})
        EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(S->lRecordLength(), 32768);
    EXPECT_EQ(S->ptPreTrigKind(), ptPercentage);
    EXPECT_EQ(S->rPreTrigValue(), 0);
    EXPECT_EQ(S->lPostSamples(), 32768);
    EXPECT_FALSE(Hw->bPolling);

    // Closed while it records: the record is asked to end, and the windows
    // come back once it has (the driver posts the record's end).
    Main->bTransientRecording = true;
    Press(Main->TransButton, false);
    EXPECT_TRUE(Hw->bStopTransientRecord);
    EXPECT_FALSE(Trans->Visible());
    EXPECT_FALSE(Scope->Visible());
    EXPECT_FALSE(Main->ScopeButton->Enabled());
    Main->bTransientRecording = false; // as the recorder at the record's end
    PostMessage(Main->Handle(), WM_TRANSIENTFINISHED, 0, 0);
    Application.ProcessMessages();
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(VoltMeter->Visible());
    EXPECT_FALSE(Spectrum->Visible());
    EXPECT_TRUE(Main->ScopeButton->Down());
    EXPECT_TRUE(Main->VoltButton->Down());
    EXPECT_FALSE(Main->SpectrumButton->Down());
    for (TSpeedButton* b : {Main->ScopeButton, Main->VoltButton, Main->SpectrumButton})
        EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(Hw->bPolling);
}

TEST_F(Buttons, TheRecorderAloneLeavesPollingOffWhenClosed) {
    S->SetlRecordLength(5000);
    Press(Main->TransButton, true);
    EXPECT_EQ(Main->asApplicationSetting->byActiveInstruments(), 0);
    EXPECT_EQ(S->lRecordLength(), 5000);
    Press(Main->TransButton, false);
    EXPECT_FALSE(Hw->bPolling);
    EXPECT_FALSE(Main->ScopeButton->Down());
}

TEST_F(Buttons, RightPressBringsAShowingWindowForward) {
    Press(Main->ScopeButton, true);
    Main->BringToFront();
    ASSERT_FALSE(Scope->Active());
    Main->ScopeButton->OnMouseDown(Main->ScopeButton, mbRight, TShiftState{}, 5, 5);
    EXPECT_TRUE(Scope->Active());
    EXPECT_TRUE(Main->ScopeButton->Down());

    // A closed window opens.
    Main->VoltButton->OnMouseDown(Main->VoltButton, mbRight, TShiftState{}, 5, 5);
    EXPECT_TRUE(Main->VoltButton->Down());
    EXPECT_TRUE(VoltMeter->Visible());

    // Any press restores a minimised window.
    Scope->SetWindowState(wsMinimized);
    Main->ScopeButton->OnMouseDown(Main->ScopeButton, mbLeft, TShiftState{}, 5, 5);
    EXPECT_EQ(Scope->WindowState(), wsNormal);
}

TEST_F(Buttons, GeneratorShowsInTheNormalState) {
    FunctionGenerator->SetWindowState(wsMinimized);
    Press(Main->GeneratorButton, true);
    EXPECT_TRUE(FunctionGenerator->Visible());
    EXPECT_EQ(FunctionGenerator->WindowState(), wsNormal);
    Press(Main->GeneratorButton, false);
    EXPECT_FALSE(FunctionGenerator->Visible());
}

// ------------------------------------------------------------ program settings

class SettingsButton : public Buttons {
protected:
    // Runs the Settings button; act sees the dialog while it shows modally.
    void Run(const std::function<void(TProgramSettingsDialog*)>& act) {
        Later([act] {
            auto* dialog = FindForm<TProgramSettingsDialog>();
            ASSERT_NE(dialog, nullptr);
            act(dialog);
        });
        Main->SettingsButton->Click();
    }
};

TEST_F(SettingsButton, BoxesFromTheStartupWindowsAndTaskbarOnOk) {
    Main->asApplicationSetting->SetbyStartupWindows(9);
    S->SetamAcquisitionMode(amHold);
    std::array<bool, 4> ticked{};
    Run([&ticked](TProgramSettingsDialog* d) {
        ticked = {d->OscilloscopeCheckBox->Checked(), d->VoltmeterCheckBox->Checked(),
                  d->TransientRecorderCheckBox->Checked(), d->SpectrumAnalyserCheckBox->Checked()};
        d->TaskbarOnTopCheckBox->SetChecked(true);
        d->VoltmeterCheckBox->SetChecked(true);
        // Something in the dialog changes the acquisition mode.
        MainWindow->Setting->SetamAcquisitionMode(amContinuous);
        d->OKBtn->Click();
    });
    EXPECT_EQ(ticked, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(Main->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(Main->asApplicationSetting->bTaskbarOnTop());
    EXPECT_EQ(Main->asApplicationSetting->byStartupWindows(), 1 + 2 + 8);
    EXPECT_TRUE(Main->asApplicationSetting->VoltmeterPlacement().bStartup);
    EXPECT_FALSE(Main->asApplicationSetting->TransPlacement().bStartup);
    EXPECT_EQ(S->amAcquisitionMode(), amHold);
    EXPECT_NE(IniText().find("StayOnTop=On"), std::string::npos) << IniText();
    EXPECT_FALSE(Main->SettingsButton->Down());
}

TEST_F(SettingsButton, AStayOnTopLauncherIsNormalWhileTheDialogShows) {
    Main->SetFormStyle(fsStayOnTop);
    Hw->wFeatures = 2;
    TFormStyle during = fsStayOnTop;
    bool taskbarBox = false, calibrate = true;
    Run([&](TProgramSettingsDialog* d) {
        during = MainWindow->FormStyle();
        taskbarBox = d->TaskbarOnTopCheckBox->Checked();
        calibrate = d->CalibrateInstrumentBtn->Visible();
        d->TaskbarOnTopCheckBox->SetChecked(false);
        d->OKBtn->Click();
    });
    EXPECT_EQ(during, fsNormal);
    EXPECT_TRUE(taskbarBox);
    EXPECT_FALSE(calibrate);
    EXPECT_EQ(Main->FormStyle(), fsNormal);
    EXPECT_FALSE(Main->asApplicationSetting->bTaskbarOnTop());
}

// The generator is set again from the stored values after the dialog; they
// are its values as the user left them, not those it started with.
TEST_F(SettingsButton, TheGeneratorGetsItsValuesAgain) {
    Hw->bGeneratorPresent = true;
    Main->asApplicationSetting->SetGeneratorState(bOff);
    Main->asApplicationSetting->SetGeneratorFreq(500);
    FunctionGenerator->Settings->SetOutput(true);
    FunctionGenerator->Settings->SetFrequency(1234);
    Run([](TProgramSettingsDialog* d) { d->OKBtn->Click(); });
    EXPECT_TRUE(FunctionGenerator->Settings->Output());
    EXPECT_EQ(FunctionGenerator->Settings->Frequency(), 1234);
    EXPECT_EQ(Main->asApplicationSetting->GeneratorState(), bOn);
    EXPECT_EQ(Main->asApplicationSetting->GeneratorFreq(), 1234);

    // The other generator kind: its settings-changed handler runs (the
    // window never clears the output's change mark).
    Hw->bGeneratorPresent = false;
    Hw->bGeneratorEnabled = true;
    CallLog.clear();
    Run([](TProgramSettingsDialog* d) { d->OKBtn->Click(); });
    EXPECT_EQ(Count("Generator.SettingsChanged1"), 1u);
}

} // namespace
