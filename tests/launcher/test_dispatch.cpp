// Records and settings changes between the driver and the instrument windows.
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Drives the program's dispatch in both directions with one found instrument: records raised
// through the driver's event go out to the instrument windows, and changes made through the
// settings go down to the driver and refresh the windows. Both leave their trace in CallLog, where
// a window's call is written with a dot ("Scope.DrawMeasurement") and a driver's without
// ("BeginUpdate"). Setting changes log calls too, so a test that compares the log after preparing
// settings clears it just before the step it checks.
class Dispatch : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        TInstrumentConfig c;
        c.Found = true;
        c.Serial = 1;
        Start(c);
        S = Main->Setting;
        // Drops what start-up logged; PushOrderPerChannel relies on this, as it compares the
        // driver's calls without clearing the log itself.
        CallLog.clear();
    }
    // Calls the handler directly, so the record is dealt with before this returns and an exception
    // from a window reaches the test.
    void Record() { Hw->OnMeasurementReady(Hw); }
    // The calls of the log that start with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        // With position 0, rfind matches at the start only: "Scope.Draw" finds
        // "Scope.DrawMeasurement" but nothing that merely contains it.
        for (const std::string& c : CallLog)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    TSettings* S = nullptr;
};

} // namespace

TEST_F(Dispatch, RecordGoesToTheShowingWindowsInOrder) {
    Scope->Show();
    VoltMeter->Show();
    Spectrum->Show();
    // The recorder is not shown here; its recording flag is what brings it the record.
    Trans->bRecording = true;
    AutoDiskDlg->bAutoSaveActive = true;
    S->SetctScopeCursorType(ctLargeCursors);
    S->SetrTrigTimeOut(0.25);
    CallLog.clear();
    Record();
    std::vector<std::string> windows;
    for (const std::string& c : CallLog)
        if (c.find('.') != std::string::npos) windows.push_back(c);
    EXPECT_EQ(windows, (std::vector<std::string>{
                           "Scope.StoreCursorState", "Scope.DrawMeasurement",
                           "AutoDisk.SaveScopeRecord", "VoltMeter.MeasurementReady",
                           "Trans.MeasurementReady", "Spectrum.ProcessNewMeasurement"}));
    EXPECT_EQ(Main->MeasurementSetting->rTrigTimeOut(), 0.25);
    EXPECT_TRUE(Main->bMeasurementAvailable);
    EXPECT_FALSE(Main->bMeasurementBusy);
}

TEST_F(Dispatch, HiddenWindowsAreSkipped) {
    VoltMeter->Show();
    // Automatic saving is on but the scope is hidden, so no AutoDisk call may appear: the whole
    // log is compared, not just the windows' part.
    AutoDiskDlg->bAutoSaveActive = true;
    S->SetlRecordLength(2000);
    CallLog.clear();
    Record();
    EXPECT_EQ(CallLog, (std::vector<std::string>{"VoltMeter.MeasurementReady"}));
    EXPECT_EQ(Main->MeasurementSetting->lRecordLength(), 2000);
}

TEST_F(Dispatch, RecordDuringARecordIsDropped) {
    Scope->Show();
    // Asks for a second record while the first is still being drawn. If it were let through, each
    // draw would start another without end.
    static_cast<TTestScope*>(Scope)->OnDraw = [this] { Record(); };
    Record();
    EXPECT_EQ(Calls("Scope.Draw").size(), 1u);
    static_cast<TTestScope*>(Scope)->OnDraw = [] { throw Exception("draw failed"); };
    EXPECT_THROW(Record(), Exception);
    // A failed record does not block the next one.
    static_cast<TTestScope*>(Scope)->OnDraw = nullptr;
    // The log still holds the draws of the two earlier records, which would spoil the count of
    // one.
    CallLog.clear();
    Record();
    EXPECT_EQ(Calls("Scope.Draw").size(), 1u);
}

TEST_F(Dispatch, RecordingKeepsTheRecordersStartMoment) {
    S->SetMeasureMoment(1.5);
    Trans->bRecording = true;
    Record();
    EXPECT_EQ(S->MeasureMoment(), 1.5);
    // With recording off, the next record writes a moment of its own over the 1.5.
    Trans->bRecording = false;
    Record();
    EXPECT_NE(S->MeasureMoment(), 1.5);
}

TEST_F(Dispatch, PushOrderPerChannel) {
    S->SettkTriggerKind(tkFalling);
    std::vector<std::string> driver;
    for (const std::string& c : CallLog)
        if (c.find('.') == std::string::npos) driver.push_back(c);
    // One changed setting pushes them all: BeginUpdate, seven calls for channel 1, the same seven
    // for channel 2, then the trigger kind for 0 and EndUpdate, 17 calls in all.
    std::vector<std::string> expected{"BeginUpdate"};
    for (int ch = 1; ch <= 2; ++ch)
        for (const char* op : {"SetChannelRange", "SetCoupling", "SetDcLevel", "SetAutoRanging",
                               "SetTriggerLevel", "SetTriggerHysteresis", "SetTriggerKind"})
            expected.push_back(op + ("(" + std::to_string(ch) + ")"));
    expected.push_back("SetTriggerKind(0)");
    expected.push_back("EndUpdate");
    EXPECT_EQ(driver, expected);
    EXPECT_EQ(Hw->GetTriggerKind(), tkFalling);
    // The setting holds an index into AveragingNumbers, while the driver gets the number found
    // there.
    EXPECT_EQ(Hw->nAverageNumber(), AveragingNumbers[S->nAveragingNumber()]);
    EXPECT_EQ(Hw->lRecordLength(), S->lRecordLength());
    EXPECT_EQ(Hw->rTrigTimeOut(), S->rTrigTimeOut());
}

TEST_F(Dispatch, FailingRefreshStillClosesTheBracket) {
    Scope->Show();
    // The exception leaves the setter, yet the update must be closed and notifying switched on
    // again, or the driver would stay in its update state.
    static_cast<TTestScope*>(Scope)->bThrowOnApply = true;
    EXPECT_THROW(S->SetrTrigTimeOut(0.5), Exception);
    EXPECT_FALSE(Hw->bInUpdate);
    EXPECT_TRUE(Hw->bNotify);
    EXPECT_EQ(CallLog.back(), "EndUpdate");
}

TEST_F(Dispatch, MarksOfChannelsThreeAndFourStay) {
    S->bAreaChanged().Fill(true);
    S->SetrTrigTimeOut(0.5);
    for (int area : {0, 1, 2, 5, 6})
        EXPECT_FALSE(S->bAreaChanged()[area]) << area;
    EXPECT_TRUE(S->bAreaChanged()[3]);
    EXPECT_TRUE(S->bAreaChanged()[4]);
    // Shows that a change does not set these marks either: 3 stays cleared while 4 stays set.
    S->bAreaChanged()[3] = false;
    S->SetrTrigTimeOut(0.6);
    EXPECT_FALSE(S->bAreaChanged()[3]);
    EXPECT_TRUE(S->bAreaChanged()[4]);
}

TEST_F(Dispatch, WindowsRefreshedWhileShowingOrStartingUp) {
    S->SetrTrigTimeOut(0.5);
    EXPECT_TRUE(Calls("Scope.").empty());
    EXPECT_TRUE(Calls("Spectrum.").empty());
    // While starting up, hidden windows are refreshed as well, with two calls each; the voltmeter
    // is left out even then.
    Main->bStartingUp = true;
    CallLog.clear();
    S->SetrTrigTimeOut(0.6);
    EXPECT_EQ(Calls("Scope."),
              (std::vector<std::string>{"Scope.ApplySettings", "Scope.UpdateControls"}));
    EXPECT_EQ(Calls("Spectrum.").size(), 2u);
    EXPECT_EQ(Calls("Trans.").size(), 2u);
    EXPECT_TRUE(Calls("VoltMeter.").empty());
}

TEST_F(Dispatch, ReferencesFollowTheChannelScale) {
    // Reference display and scaling are both switched on first, so that the later gain and offset
    // reach the same channel of the reference settings.
    S->SetrmReferenceMode(rmRef1);
    S->SetbScaleReferences(true);
    S->SetGain(1, 3);
    S->SetOffset(2, 0.5);
    EXPECT_EQ(Main->ReferenceSetting->GetGain(1), 3);
    EXPECT_EQ(Main->ReferenceSetting->GetOffset(2), 0.5);
}

TEST_F(Dispatch, SpectrumOneShotStopsAfterTheAverage) {
    Spectrum->Show();
    Main->nSpectrumAveragingIndex = 3; // 16 spectra
    Main->bStopAfterSpectrumAverage = true;
    // Counting starts from zero, so 15 records leave the average of 16 incomplete and the next one
    // completes it, which switches to hold and clears the one-shot flag.
    AveragingCount = 0;
    for (int i = 1; i < 16; ++i)
        Record();
    EXPECT_EQ(S->amAcquisitionMode(), amContinuous);
    Record();
    EXPECT_EQ(S->amAcquisitionMode(), amHold);
    EXPECT_FALSE(Main->bStopAfterSpectrumAverage);
}

TEST_F(Dispatch, DriverChangesComeBackIntoTheSettings) {
    // These values are set on the driver alone; the settings take them over in
    // HardwareSettingsChanged.
    Hw->SetChannelRange(1, 4);
    Hw->SetDcLevel(2, 0.1);
    Main->HardwareSettingsChanged(Hw);
    EXPECT_EQ(S->GetSensitivity(1), 4);
    EXPECT_EQ(S->GetDCLevel(2), 0.1);
    EXPECT_EQ(S->rSampleFrequency(), Hw->rSampleFreq());
}

TEST_F(Dispatch, TriggerLedFollowsTheDriver) {
    Hw->bTriggered = true;
    Hw->OnTriggered(Hw);
    EXPECT_TRUE(Scope->ReadoutBar->Triggered());
    EXPECT_TRUE(Scope->ReadoutBar->TriggerLed->bLedOn());
    // The event is raised for both states, and the lamp takes its state from bTriggered at that
    // moment.
    Hw->bTriggered = false;
    Hw->OnTriggered(Hw);
    EXPECT_FALSE(Scope->ReadoutBar->TriggerLed->bLedOn());
}

TEST_F(Dispatch, TransientUpdateIsNotReentered) {
    struct TNested : TTestTrans {
        using TTestTrans::TTestTrans;
        void TransientUpdate() override {
            TTestTrans::TransientUpdate();
            // Calls the handler again from inside its own update; the guard must turn this away,
            // leaving one logged call, and be released afterwards.
            MainWindow->HardwareTransientUpdate(nullptr);
        }
    };
    TNested* nested = nullptr;
    Application.CreateForm(nested);
    Hw->OnTransientUpdate(Hw);
    EXPECT_EQ(Calls("Trans.TransientUpdate").size(), 1u);
    EXPECT_FALSE(TransientUpdateGuard);
}
