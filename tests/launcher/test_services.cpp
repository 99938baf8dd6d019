// The launcher's services to the instrument windows: reference traces, the
// shared acquisition settings, simple mode, file dialogs, hints, the probe
// factor and re-showing the launcher.
#include "svc_fixture.h"

#include "platform/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Services : public SvcFixture {
protected:
    void SetUp() override {
        SvcFixture::SetUp();
        StartSvc();
        // The settings as the launcher leaves them, not as the instrument
        // then reports what it can do.
        Hw->OnSettingsChanged = nullptr;
    }
    // Buttons down as given, without running their handlers.
    void Buttons(bool scope, bool volt, bool spectrum, bool trans = false) {
        Main->ScopeButton->SetDown(scope);
        Main->VoltButton->SetDown(volt);
        Main->SpectrumButton->SetDown(spectrum);
        Main->TransButton->SetDown(trans);
    }
    void Acquisition(int32_t length, Extended frequency, Extended pre, Extended timeOut) {
        S->SetlRecordLength(length);
        S->SetrSampleFrequency(frequency);
        S->SetrPreTrigValue(pre);
        S->SetrTrigTimeOut(timeOut);
    }
    bool HasCall(const std::string& call) const {
        return std::find(CallLog.begin(), CallLog.end(), call) != CallLog.end();
    }
};

// ------------------------------------------------------------ references

TEST_F(Services, CopyToReferenceTakesTheMeasuredChannels) {
    S->SetmMeasureMode(mCh12);
    S->SetrmReferenceMode(static_cast<TReferenceMode>(4)); // reference 3 shown before
    S->SetlRecordLength(3000);
    const int highest = Hw->lMaxRecordLength;
    for (int i = 0; i <= highest; ++i) {
        Hw->ChannelData[1][i] = static_cast<uint16_t>(i);
        Hw->ChannelData[2][i] = static_cast<uint16_t>(60000 - i);
    }
    Main->Ref1[highest + 1] = 77; // past the highest index: untouched
    Main->bReferencesFromFile = true;

    Main->CopyToReference(dtScope);

    EXPECT_TRUE(
        std::equal(Main->Ref1.begin(), Main->Ref1.begin() + highest + 1, Hw->ChannelData[1]));
    EXPECT_TRUE(
        std::equal(Main->Ref2.begin(), Main->Ref2.begin() + highest + 1, Hw->ChannelData[2]));
    EXPECT_EQ(Main->Ref1[highest + 1], 77);
    EXPECT_EQ(static_cast<int>(S->rmReferenceMode()), 1 | 2 | 4);
    EXPECT_EQ(Main->ReferenceSetting->lRecordLength(), 3000);
    EXPECT_TRUE(Hw->bPolling);
    EXPECT_FALSE(Main->bReferencesFromFile);
    for (TBoundedArray<bool, 1, 4>* shown :
         {&Scope->bReferenceShown, &Trans->bReferenceShown, &Spectrum->bReferenceShown})
        EXPECT_EQ(*shown, (TBoundedArray<bool, 1, 4>{{true, true, true, false}}));
    for (int ref : {1, 2}) {
        EXPECT_TRUE(Scope->RefButtons[ref]->Down());
        EXPECT_TRUE(Trans->RefButtons[ref]->Down());
        EXPECT_TRUE(Spectrum->RefButtons[ref]->Down());
    }
}

TEST_F(Services, CopyToReferenceKeepsTheTimeBaseOfAHeldRecord) {
    // Measured at 25.6 kHz over 1024 samples; then, on hold, 10 kHz and 512
    // chosen for the next record: the references keep the measured ones.
    S->SetmMeasureMode(mCh1);
    S->SetlRecordLength(1024);
    S->SetlPostSamples(1024);
    S->SetrSampleFrequency(25600);
    S->CopyTo(*Main->MeasurementSetting);
    for (const TAcquisitionMode mode : {amHold, amContinuous}) {
        SCOPED_TRACE(static_cast<int>(mode));
        S->SetamAcquisitionMode(mode);
        S->SetlRecordLength(512);
        S->SetlPostSamples(512);
        S->SetrSampleFrequency(10000);
        Main->CopyToReference(dtSpectrum);
        const bool held = mode == amHold;
        EXPECT_EQ(Main->ReferenceSetting->rSampleFrequency(), held ? 25600 : 10000);
        EXPECT_EQ(Main->ReferenceSetting->lRecordLength(), held ? 1024 : 512);
        EXPECT_EQ(Main->ReferenceSetting->lPostSamples(), held ? 1024 : 512);
    }
}

TEST_F(Services, CopyToReferenceInDoubleRateShowsReferenceOneOnly) {
    S->SetmMeasureMode(mCh12);
    Hw->bDoubleRateActive = true;
    Main->CopyToReference(dtSpectrum);
    EXPECT_EQ(S->rmReferenceMode(), rmRef1);
    EXPECT_EQ(Main->bReferenceShown, (TBoundedArray<bool, 1, 4>{{true, false, false, false}}));
    for (TSpeedButton* b : {Scope->RefButtons[2], Trans->RefButtons[2], Spectrum->RefButtons[2]})
        EXPECT_FALSE(b->Down());
    EXPECT_TRUE(Spectrum->RefButtons[1]->Down());
}

TEST_F(Services, CopyToReferenceFromTheRecorderLeavesPollingStopped) {
    S->SetmMeasureMode(mCh1);
    Hw->bPolling = true;
    Main->CopyToReference(dtTrans);
    EXPECT_FALSE(Hw->bPolling);
    EXPECT_EQ(S->rmReferenceMode(), rmRef1);
}

// ------------------------------------------------------------ shared acquisition settings

struct TSwitchCase {
    const char* Name;
    bool Scope, Volt, Spectrum;
    int Entered;
    // Expected settings; nullopt: as before.
    std::optional<int32_t> Length;
    std::optional<Extended> Frequency;
    std::optional<Extended> Pre;
    std::optional<Extended> TimeOut;
    std::optional<bool> Follows; // nullopt: unchanged
};

TEST_F(Services, EnteringAWindowFollowsTheTable) {
    // The scope record (2048, 1 MHz, 25 %, 0.2 s), the voltmeter's 20 kHz
    // and the live values before (5000, 2 MHz, 10 %, 0.5 s).
    const TSwitchCase cases[] = {
        {"scope alone", true, false, false, dtScope, 2048, 1e6, 25, 0.2, true},
        {"scope with voltmeter", true, true, false, dtScope, 2048, 1e6, 25, 0.2, true},
        {"voltmeter alone", false, true, false, dtVolt, 1000, 20000, 0, 0, false},
        {"voltmeter with scope", true, true, false, dtVolt, 2048, 1e6, 25, 0.2, false},
        {"voltmeter with spectrum", false, true, true, dtVolt, 2048, 1e6, 25, 0.2, false},
        {"spectrum alone", false, false, true, dtSpectrum, 2048, 1e6, 0, 0, true},
        {"spectrum with voltmeter", false, true, true, dtSpectrum, 2048, 1e6, 0, 0, true},
        {"spectrum with scope", true, false, true, dtSpectrum, 2048, 1e6, 25, 0.2, true},
        {"scope button up", false, true, false, dtScope, {}, {}, {}, {}, {}},
        {"spectrum button up", true, false, false, dtSpectrum, {}, {}, {}, {}, {}},
        {"voltmeter button up", true, false, true, dtVolt, {}, {}, {}, {}, {}},
    };
    for (const TSwitchCase& c : cases) {
        for (bool followsBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (followsBefore ? ", following" : ""));
            Buttons(c.Scope, c.Volt, c.Spectrum);
            Main->ScopeAcquisition = {true, 0.2, 25, 1e6, 2048};
            Main->VoltAcquisition = {true, 0, 0, 20000, 0};
            Acquisition(5000, 2e6, 10, 0.5);
            VoltMeter->SetScopeFrequencyRange(followsBefore);
            Main->SwitchInstrumentSettings(c.Entered, false);
            EXPECT_EQ(S->lRecordLength(), c.Length.value_or(5000));
            EXPECT_EQ(S->rSampleFrequency(), c.Frequency.value_or(2e6));
            EXPECT_EQ(S->rPreTrigValue(), c.Pre.value_or(10));
            EXPECT_EQ(S->rTrigTimeOut(), c.TimeOut.value_or(0.5));
            EXPECT_EQ(VoltMeter->bScopeFrequencyRange(), c.Follows.value_or(followsBefore));
        }
    }
}

TEST_F(Services, InvalidRecordsLeaveTheirValues) {
    Main->ScopeAcquisition.bValid = false;
    Main->VoltAcquisition.bValid = false;
    Buttons(false, false, true);
    Acquisition(5000, 2e6, 10, 0.5);
    Main->SwitchInstrumentSettings(dtSpectrum, false);
    EXPECT_EQ(S->lRecordLength(), 5000);
    EXPECT_EQ(S->rSampleFrequency(), 2e6);
    EXPECT_EQ(S->rPreTrigValue(), 0);
    Buttons(false, true, false);
    Main->SwitchInstrumentSettings(dtVolt, false);
    EXPECT_EQ(S->lRecordLength(), 1000);
    EXPECT_EQ(S->rSampleFrequency(), 2e6);
    Buttons(true, false, false);
    Acquisition(5000, 2e6, 10, 0.5);
    Main->SwitchInstrumentSettings(dtScope, false);
    EXPECT_EQ(S->lRecordLength(), 5000);
}

TEST_F(Services, LeavingTheSpectrumHandsItsValuesToTheScope) {
    Buttons(true, false, true);
    Acquisition(1024, 1e6, 0, 0);
    Main->SwitchInstrumentSettings(dtSpectrum, true);
    Acquisition(4000, 5e6, 50, 0.1);
    Main->SwitchInstrumentSettings(dtScope, false);
    EXPECT_EQ(S->lRecordLength(), 1024);
    EXPECT_EQ(S->rSampleFrequency(), 1e6);
}

TEST_F(Services, LeavingSavesByCodeAndStopsPollingWithNothingOpen) {
    Buttons(false, true, false);
    Hw->bPolling = true;
    Acquisition(1000, 25000, 0, 0);
    Main->SwitchInstrumentSettings(dtVolt, true);
    EXPECT_TRUE(Main->VoltAcquisition.bValid);
    EXPECT_EQ(Main->VoltAcquisition.rSampleFrequency, 25000);
    EXPECT_TRUE(Hw->bPolling); // the voltmeter button is still down

    TAcquisitionRecord scopeBefore = Main->ScopeAcquisition;
    Buttons(false, false, false);
    Acquisition(3000, 3e6, 30, 0.3);
    Main->SwitchInstrumentSettings(0, true);
    EXPECT_EQ(Main->ScopeAcquisition.lRecordLength, scopeBefore.lRecordLength);
    EXPECT_EQ(Main->VoltAcquisition.lRecordLength, 1000);
    EXPECT_FALSE(Hw->bPolling);
}

TEST_F(Services, TheDoubleRateServesChannelOneAlone) {
    Hw->bDoubleRate = true;
    Hw->rMaxSampleFreq = 50e6;
    Buttons(true, false, false);
    Main->ScopeAcquisition = {true, 0.1, 50, 100e6, 1000};
    S->SetmMeasureMode(mCh12);
    Main->SwitchInstrumentSettings(dtScope, false);
    EXPECT_EQ(S->rSampleFrequency(), 50e6);
    S->SetmMeasureMode(mCh1);
    Main->SwitchInstrumentSettings(dtScope, false);
    EXPECT_EQ(S->rSampleFrequency(), 100e6);
    Hw->bDoubleRate = false;
    S->SetmMeasureMode(mCh12);
    Main->SwitchInstrumentSettings(dtScope, false);
    EXPECT_EQ(S->rSampleFrequency(), 100e6);
}

// ------------------------------------------------------------ simple mode

struct TSimpleCase {
    const char* Name;
    bool Scope, Volt, Spectrum, Trans;
    bool ScopePresets, VoltPresets, SpectrumPresets, SpectrumView;
};

TEST_F(Services, SimpleModePresetsByTheOpenWindows) {
    const TSimpleCase cases[] = {
        {"nothing", false, false, false, false, false, false, false, false},
        {"scope", true, false, false, false, true, false, false, false},
        {"scope and voltmeter", true, true, false, false, true, false, false, false},
        {"voltmeter", false, true, false, false, false, true, false, false},
        {"spectrum", false, false, true, false, false, false, true, true},
        {"spectrum and voltmeter", false, true, true, false, false, false, true, true},
        {"scope and spectrum", true, false, true, false, true, false, false, true},
        {"all three", true, true, true, false, true, false, false, true},
        {"recorder", false, false, false, true, false, false, false, false},
        {"recorder and scope", true, false, false, true, false, false, false, false},
    };
    for (const TSimpleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Buttons(c.Scope, c.Volt, c.Spectrum, c.Trans);
        S->SetmMeasureMode(mCh12);
        Acquisition(5000, 2e6, 10, 0.5);
        S->SetlHorOffset(100);
        S->SetrHorGain(2);
        S->SetlSpectrumHorOffset(50);
        S->SetrSpectrumHorGain(4);
        Main->ApplySimpleMode(true);
        EXPECT_TRUE(Main->asApplicationSetting->bSimpleMode());
        int32_t length = c.ScopePresets || c.VoltPresets ? 1000 : c.SpectrumPresets ? 1024 : 5000;
        bool anyPreset = c.ScopePresets || c.VoltPresets || c.SpectrumPresets;
        EXPECT_EQ(S->lRecordLength(), length);
        EXPECT_EQ(S->rPreTrigValue(), anyPreset ? 0 : 10);
        // A new record length scales the offset.
        EXPECT_EQ(S->lHorOffset(), c.ScopePresets ? 0 : 100 * length / 5000);
        EXPECT_EQ(S->rHorGain(), c.ScopePresets ? 1 : 2);
        EXPECT_EQ(S->lSpectrumHorOffset(), c.SpectrumView ? 0 : 50);
        EXPECT_EQ(S->rSpectrumHorGain(), c.SpectrumView ? 1 : 4);
        EXPECT_EQ(S->mMeasureMode(), c.VoltPresets ? mCh2 : mCh12);
        EXPECT_EQ(S->rSampleFrequency(), c.VoltPresets ? 6666.66 : 2e6);
    }
}

TEST_F(Services, SimpleModeOffPresetsNothingAndSwitchesTheLayouts) {
    Buttons(true, false, false);
    Scope->Show();
    Acquisition(5000, 2e6, 10, 0.5);
    CallLog.clear();
    Main->ApplySimpleMode(false);
    EXPECT_FALSE(Main->asApplicationSetting->bSimpleMode());
    EXPECT_EQ(S->lRecordLength(), 5000);
    // The visible windows, and the recorder whether visible or not.
    EXPECT_TRUE(HasCall("Scope.Simple0"));
    EXPECT_TRUE(HasCall("Trans.Simple0"));
    EXPECT_FALSE(HasCall("VoltMeter.Simple0"));
    EXPECT_FALSE(HasCall("Spectrum.Simple0"));
}

TEST_F(Services, SimpleVoltmeterAloneUsesItsSecondFrequency) {
    Buttons(false, true, false);
    VoltMeter->Show();
    VoltMeter->SetScopeFrequencyRange(true);
    VoltMeter->SetAutoFrequencyRange(true);
    CallLog.clear();
    Main->ApplySimpleMode(true);
    EXPECT_FALSE(VoltMeter->bScopeFrequencyRange());
    EXPECT_FALSE(VoltMeter->bAutoFrequencyRange());
    EXPECT_TRUE(VoltMeter->FrequencyRangeMenu()->Items(1)->Checked());
    EXPECT_TRUE(HasCall("VoltMeter.Simple1"));
}

// ------------------------------------------------------------ file dialogs

TEST_F(Services, SaveDialogTitleExtensionAndDirectory) {
    // The program settings follow the live settings' file type.
    S->SetftDataFileType(ftBinary);
    Main->asApplicationSetting->SetstrSpectrumDataDir(TempDir + "/spectra");
    Main->asApplicationSetting->SetstrScopeDataDir(TempDir + "/scope");
    S->SetrHorGain(4);
    ASSERT_EQ(Main->asApplicationSetting->ftDataFileType(), ftBinary);
    Dialogs.CancelFile();
    Main->SaveDataFileDialog(dtSpectrum);
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    const TFileDialogRequest& r = Dialogs.Calls[0].File;
    EXPECT_EQ(r.Kind, TFileDialogKind::Save);
    EXPECT_EQ(r.Title, "Save: Binary file");
    EXPECT_EQ(r.DefaultExt, App(5420));
    EXPECT_EQ(r.Filter, App(5298));
    EXPECT_EQ(r.InitialDir, TempDir + "/spectra");
    EXPECT_TRUE(r.FileName.empty());
    // Cancelled: the measurement keeps its view.
    EXPECT_NE(Main->MeasurementSetting->rHorGain(), 4);

    Main->asApplicationSetting->SetftDataFileType(ftASCII);
    Dialogs.AnswerFile(TempDir + "/x.dat");
    Main->SaveDataFileDialog(dtScope);
    ASSERT_EQ(Dialogs.Calls.size(), 2u);
    EXPECT_EQ(Dialogs.Calls[1].File.Title, "Save: Text file");
    EXPECT_EQ(Dialogs.Calls[1].File.InitialDir, TempDir + "/scope");
    EXPECT_EQ(Main->MeasurementSetting->rHorGain(), 4);
}

TEST_F(Services, OpenDialogDirectoryByInstrument) {
    Main->asApplicationSetting->SetstrTransDataDir(TempDir + "/trans");
    Main->asApplicationSetting->SetstrScopeDataDir(TempDir + "/scope");
    for (auto [instrument, dir] : {std::pair{dtTrans, "/trans"}, {dtVolt, "/scope"}}) {
        Dialogs.CancelFile();
        Main->OpenDataFileDialog(instrument, mCh12, rmNone);
        const TFileDialogRequest& r = Dialogs.Calls.back().File;
        EXPECT_EQ(r.Kind, TFileDialogKind::Open);
        EXPECT_EQ(r.Title, App(11056));
        EXPECT_EQ(r.DefaultExt, App(5420));
        EXPECT_EQ(r.InitialDir, TempDir + dir);
    }
}

// ------------------------------------------------------------ hint, launcher, probe

TEST_F(Services, HintGoesToTheActiveWindowUnderThePointer) {
    Scope->Show();
    VoltMeter->Show();
    Scope->SetBounds(100, 100, 640, 380);
    Scope->BringToFront();
    ASSERT_TRUE(Scope->Active());
    VoltMeter->HintBar->SetCaption("old");
    SetCursorPos(300, 200);
    Application.SetHint("Time base");
    EXPECT_EQ(Scope->HintBar->Caption(), " Time base");
    EXPECT_EQ(VoltMeter->HintBar->Caption(), "");

    // On the window's edge the pointer is not inside.
    SetCursorPos(Scope->Left(), 200);
    Application.SetHint("Trigger");
    EXPECT_EQ(Scope->HintBar->Caption(), " Time base");

    // An inactive window shows nothing (its deactivation cleared the bar).
    VoltMeter->BringToFront();
    ASSERT_FALSE(Scope->Active());
    SetCursorPos(300, 200);
    VoltMeter->SetBounds(900, 600, 300, 200);
    Application.SetHint("Range");
    EXPECT_EQ(Scope->HintBar->Caption(), "");
}

TEST_F(Services, LauncherComesBackMinimisedWhenNoInstrumentIsOpen) {
    Main->Hide();
    Buttons(true, false, false);
    Main->ShowWhenNoInstrumentOpen();
    EXPECT_FALSE(Main->Visible());
    Buttons(false, false, false);
    Main->ShowWhenNoInstrumentOpen();
    EXPECT_TRUE(Main->Visible());
    EXPECT_EQ(Main->WindowState(), wsMinimized);
}

TEST_F(Services, ProbeSwitchScalesTheUnitFactor) {
    S->SetUnitsGain(1, 2);
    S->SetProbeX10(1, true);
    Main->ApplyProbeGain(1);
    EXPECT_EQ(S->GetUnitsGain(1), 20);
    for (int d = 1; d <= 3; ++d)
        EXPECT_EQ(VoltMeter->DisplaySettings()[1][d].rUnitsGain, 20);
    EXPECT_TRUE(HasCall("VoltMeter.UpdateIndicators"));
    S->SetProbeX10(1, false);
    Main->ApplyProbeGain(1);
    EXPECT_EQ(S->GetUnitsGain(1), 2);

    // Channel 2 reaches the voltmeter only while it measures as a scope.
    S->SetAVOMeasureMode(VoltMeasure);
    S->SetProbeX10(2, true);
    VoltMeter->DisplaySettings()[2][1].rUnitsGain = 1;
    Main->ApplyProbeGain(2);
    EXPECT_EQ(S->GetUnitsGain(2), 10);
    EXPECT_EQ(VoltMeter->DisplaySettings()[2][1].rUnitsGain, 1);
}

// ------------------------------------------------------------ help

TEST(HelpFile, OnlyABareHtmlNameIsJoined) {
    const std::pair<const char*, const char*> cases[] = {
        {"kardeno.html", "/p/kardeno.html"},
        {"KARDENO.HTM", "/p/KARDENO.HTM"},
        {"help.Html", "/p/help.Html"},
        {"", ""},
        {".html", ""},
        {".hidden.html", ""},
        {"../kardeno.html", ""},
        {"/etc/kardeno.html", ""},
        {"sub/kardeno.html", ""},
        {"kardeno.chm", ""},
        {"kardeno.html.exe", ""},
    };
    for (auto [name, expected] : cases)
        EXPECT_EQ(HelpFileFromText("/p/", name), expected) << name;
}

TEST_F(Services, InfoButtonOpensTheHelpAtItsContents) {
    std::vector<std::string> opened;
    SetShellOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::string file = Application.HelpFile();
    ASSERT_EQ(std::filesystem::path(file).filename(), "kardeno.html");
    std::ofstream(file) << "<html></html>";
    Main->InfoButton->Click();
    Application.SetHelpFile("");
    Main->InfoButton->Click();
    SetShellOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "file://" + std::filesystem::absolute(file).string() + "#ContentsTag");
}

} // namespace
