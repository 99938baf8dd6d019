// The transient recorder takes the instrument from the voltmeter (which
// hides while it is open) and gives it back when it closes, by its close
// box or by the launcher's button, after a record: the voltmeter comes back
// with its own acquisition, its automatic frequency range and running
// read-outs of the simulator's sine (1 kHz, 1 Vpp) at its next records;
// the oscilloscope comes back with its horizontal zoom. So too after the
// recorder opened a stored measurement, which holds the live settings and
// puts the recorder's acquisition into the oscilloscope's record. And the
// program's end, or the recorder's window closed, while a record runs asks
// before it ends the record.
#include "components/horaxis.h"
#include "components/voltdisp.h"
#include "core/settings.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/grids.h"
#include "platform/messages.h"
#include "platform/sysutils.h"
#include "program_fixture.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class RecorderClose : public SimProgramFixture {
protected:
    // A short record started as the user starts it; returns when it ended.
    void Record() {
        Main->Setting->SetlRecordLength(100);
        RecordFromStart();
        ASSERT_FALSE(Main->bTransientRecording);
    }
    // What a read-out of channel 1 shows, in the unit of its measurement
    // (-1 for no number).
    double Shown(int d) {
        TVoltDisplay* display = VoltMeter->DisplayGroups[1][d].Display;
        const std::string text = ReadOutText(*display);
        if (text.empty() || text.find_first_of("0123456789") == std::string::npos) return -1;
        const double v = std::stod(text);
        const std::string unit = display->UnitsCaption();
        if (unit.rfind("k", 0) == 0) return v * 1000;
        if (unit.rfind("m", 0) == 0) return v / 1000;
        return v;
    }
    bool AutoRangeChecked() {
        TMenuItem* range = VoltMeter->FrequencyRangeMenu();
        return range->Count() > 0 && range->Items(range->Count() - 1)->Checked();
    }
    // The voltmeter alone, reading the sine; its third read-out the
    // frequency.
    void OpenVoltmeter() {
        Press(Main->VoltButton, true);
        ASSERT_TRUE(VoltMeter->Visible());
        VoltMeter->PopupChannel = 1;
        VoltMeter->PopupDisplay = 3;
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkFrequency)->Click();
        Measure(4000);
        ASSERT_TRUE(VoltMeter->bAutoFrequencyRange());
        ASSERT_NEAR(Shown(1), 0.354, 0.005);
        ASSERT_NEAR(Shown(3), 1000, 2);
    }
    // The recorder from the launcher, and one record.
    void OpenRecorderAndRecord() {
        Press(Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        ASSERT_FALSE(VoltMeter->Visible());
        ASSERT_NO_FATAL_FAILURE(Record());
    }
    // File > Save measurement of the record, then File > Open measurement
    // of it, as the user picks them in the recorder.
    void SaveAndOpenMeasurement() {
        const std::string file = TempDir + "/rec1.dat";
        Dialogs.AnswerFile(file);
        MenuItemAt(Trans->MainMenu->Items(), {0, 5})->Click();
        Application.ProcessMessages();
        ASSERT_TRUE(FileExists(file));
        Dialogs.AnswerFile(file);
        MenuItemAt(Trans->MainMenu->Items(), {0, 6})->Click();
        Application.ProcessMessages();
        ASSERT_TRUE(Main->bRecordFromFile);
        ASSERT_EQ(Main->Setting->amAcquisitionMode(), amHold);
    }
    void CloseRecorder(bool closeBox) {
        if (closeBox) {
            Trans->Close();
            Application.ProcessMessages();
        } else {
            Press(Main->TransButton, false);
        }
    }
    // The voltmeter back, as it was before the recorder took over.
    void ExpectVoltmeterBack() {
        TSettings& live = *Main->Setting;
        ASSERT_FALSE(Trans->Visible());
        ASSERT_TRUE(VoltMeter->Visible());
        EXPECT_TRUE(Main->VoltButton->Down());
        EXPECT_TRUE(VoltMeter->bAutoFrequencyRange());
        EXPECT_FALSE(VoltMeter->bScopeFrequencyRange());
        EXPECT_TRUE(AutoRangeChecked());
        EXPECT_EQ(live.lRecordLength(), 1000);
        EXPECT_EQ(live.lPostSamples(), 1000);
        EXPECT_EQ(live.rPreTrigValue(), 0);
        EXPECT_EQ(live.amAcquisitionMode(), amContinuous);
        Measure(3000);
        EXPECT_NEAR(Shown(1), 0.354, 0.005);
        EXPECT_NEAR(Shown(3), 1000, 2);
    }
};

TEST_F(RecorderClose, CloseBoxGivesTheVoltmeterItsOwnAcquisitionBack) {
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenVoltmeter());
    ASSERT_NO_FATAL_FAILURE(OpenRecorderAndRecord());
    Trans->Close();
    Application.ProcessMessages();
    EXPECT_FALSE(Main->TransButton->Down());
    ExpectVoltmeterBack();
}

TEST_F(RecorderClose, LauncherButtonGivesTheVoltmeterItsOwnAcquisitionBack) {
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenVoltmeter());
    ASSERT_NO_FATAL_FAILURE(OpenRecorderAndRecord());
    Press(Main->TransButton, false);
    ExpectVoltmeterBack();
    // Twice over: the recorder again, closed by its close box this time.
    ASSERT_NO_FATAL_FAILURE(OpenRecorderAndRecord());
    Trans->Close();
    Application.ProcessMessages();
    ExpectVoltmeterBack();
}

TEST_F(RecorderClose, TheVoltmeterComesBackMeasuringAfterTheRecorderOpenedAMeasurement) {
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenVoltmeter());
    for (bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "launcher button");
        ASSERT_NO_FATAL_FAILURE(OpenRecorderAndRecord());
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenMeasurement());
        CloseRecorder(closeBox);
        EXPECT_FALSE(Main->TransButton->Down());
        ExpectVoltmeterBack();
    }
}

// The oscilloscope comes back measuring at its own sample frequency and
// record length, not held on the opened record with the recorder's.
TEST_F(RecorderClose, TheOscilloscopeComesBackMeasuringAfterTheRecorderOpenedAMeasurement) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->ScopeButton, true);
    ASSERT_TRUE(Scope->Visible());
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(2000);
    Measure(500);
    ASSERT_EQ(Scope->RecordSettings().rSampleFrequency(), 100000);
    THorizontalAxis* axis = Scope->Display->HorAxis;
    const std::string last = axis->Labels(10)->Caption();
    for (bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "launcher button");
        Press(Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        ASSERT_NO_FATAL_FAILURE(Record());
        ASSERT_NO_FATAL_FAILURE(SaveAndOpenMeasurement());
        ASSERT_NE(live.rSampleFrequency(), 100000) << "the recorder's acquisition";
        CloseRecorder(closeBox);
        ASSERT_TRUE(Scope->Visible());
        EXPECT_TRUE(Main->ScopeButton->Down());
        EXPECT_EQ(live.amAcquisitionMode(), amContinuous);
        EXPECT_EQ(live.rSampleFrequency(), 100000);
        EXPECT_EQ(live.lRecordLength(), 2000);
        Measure(500);
        EXPECT_FALSE(Main->bRecordFromFile) << "a live record replaced the opened one";
        EXPECT_EQ(Scope->RecordSettings().rSampleFrequency(), 100000);
        EXPECT_EQ(axis->Labels(10)->Caption(), last);
    }
}

// The recorder shares the oscilloscope's horizontal view and starts its
// record at the full time base: the oscilloscope comes back as zoomed as it
// was, by either way of closing the recorder.
TEST_F(RecorderClose, TheOscilloscopeComesBackWithItsZoom) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->ScopeButton, true);
    ASSERT_TRUE(Scope->Visible());
    live.SetlRecordLength(10000);
    live.SetrHorGain(4);
    live.SetlHorOffset(2500);
    Measure(500);
    THorizontalAxis* axis = Scope->Display->HorAxis;
    auto labels = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i <= 10; ++i)
            texts.push_back(axis->Labels(i)->Caption());
        return texts;
    };
    const std::vector<std::string> zoomed = labels();
    for (bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "launcher button");
        Press(Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        ASSERT_NO_FATAL_FAILURE(Record());
        if (closeBox) {
            Trans->Close();
            Application.ProcessMessages();
        } else {
            Press(Main->TransButton, false);
        }
        ASSERT_TRUE(Scope->Visible());
        Measure(500);
        EXPECT_EQ(live.lRecordLength(), 10000);
        EXPECT_EQ(live.rHorGain(), 4);
        EXPECT_EQ(live.lHorOffset(), 2500);
        EXPECT_EQ(labels(), zoomed);
    }
}

// The recorder's channel buttons take input as their channel is on, from
// the first layout and after each record (whose end unlocks the controls):
// with channel 2 off its buttons stay grey, with it on they work.
TEST_F(RecorderClose, ChannelButtonsFollowTheChannelsAfterARecord) {
    StartProgram();
    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    Main->Setting->SetlRecordLength(100);
    for (TMeasureMode mode : {mCh1, mCh12, mCh1}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Main->Setting->SetmMeasureMode(mode);
        Application.ProcessMessages();
        const bool second = mode == mCh12;
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE(turn == 0 ? "before the record" : "after the record");
            for (TSpeedButton* b :
                 {Trans->CouplingBtns[1], Trans->InvertBtns[1], Trans->FullViewBtns[1]})
                EXPECT_TRUE(b->Enabled()) << b->Name();
            for (TSpeedButton* b :
                 {Trans->CouplingBtns[2], Trans->InvertBtns[2], Trans->FullViewBtns[2]})
                EXPECT_EQ(b->Enabled(), second) << b->Name();
            EXPECT_EQ(Trans->Display->VerticalAxis(2)->Visible(), second);
            if (turn == 0) {
                ASSERT_NO_FATAL_FAILURE(Record());
            }
        }
    }
}

// A recorder's record (90 samples of 100 ms) opened in the oscilloscope:
// its axis runs from 0 to the record's length, whatever pre-trigger part the
// oscilloscope measured with.
TEST_F(RecorderClose, ARecorderFileOpensInTheOscilloscopeOnItsOwnTimeAxis) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->ScopeButton, true);
    Measure(500);
    ASSERT_EQ(live.rPreTrigValue(), 50);
    Press(Main->TransButton, true);
    live.SetrTransSampleTime(0.1);
    live.SetlRecordLength(90);
    RecordFromStart();
    const std::string file = TempDir + "/rec1.dat";
    Dialogs.AnswerFile(file);
    MenuItemAt(Trans->MainMenu->Items(), {0, 5})->Click();
    Application.ProcessMessages();
    ASSERT_TRUE(FileExists(file));
    Press(Main->TransButton, false);
    ASSERT_TRUE(Scope->Visible());
    Measure(500);
    ASSERT_EQ(live.rPreTrigValue(), 50);
    Dialogs.AnswerFile(file);
    MenuItemAt(Scope->MainMenu->Items(), {smFile, 6})->Click();
    Application.ProcessMessages();
    EXPECT_EQ(live.lPostSamples(), 90);
    EXPECT_EQ(live.rPreTrigValue(), 0);
    THorizontalAxis* axis = Scope->Display->HorAxis;
    EXPECT_EQ(axis->Labels(0)->Caption(), "0s");
    EXPECT_EQ(axis->Labels(10)->Caption(), "9.00s");
}

// The oscilloscope at 100 Hz with its values window and the voltmeter open,
// the recorder opened and closed: its buffers hold no sample, and until the
// first record of 10 s has come every read-out shows no value, not the
// no-sample code as 0 V; then the record's values.
TEST_F(RecorderClose, NoReadOutTakesTheRecordersEmptyBuffersForValues) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->ScopeButton, true);
    Measure(500);
    Press(Main->VoltButton, true);
    ASSERT_TRUE(VoltMeter->Visible());
    live.SetrSampleFrequency(100);
    live.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Scope->ValuesWindow;
    values->ItemOf(0)->Click(); // true RMS
    values->ItemOf(2)->Click(); // mean
    Application.ProcessMessages();
    // What the voltmeter's channel 1 and the values window show: one text.
    auto shown = [&] {
        std::string text;
        for (int d = 1; d <= 3; ++d)
            text += ReadOutText(*VoltMeter->DisplayGroups[1][d].Display) + "|";
        for (int item : {0, 2})
            text += values->StringGrid->Cells(1, values->Rows.Row[size_t(item)]) + "|";
        return text;
    };
    const std::string none = "---|---|---|---|---|";
    Measure(12000);
    ASSERT_EQ(shown().find("---"), std::string::npos) << shown();

    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    Measure(200);
    Press(Main->TransButton, false);
    ASSERT_TRUE(VoltMeter->Visible());
    ASSERT_EQ(live.rSampleFrequency(), 100);
    EXPECT_EQ(shown(), none);
    int waited = 0;
    for (; waited < 15 && shown() == none; ++waited)
        Measure(1000);
    EXPECT_GE(waited, 3) << "no value for several seconds";
    EXPECT_EQ(shown().find("---"), std::string::npos) << "the first record's values: " << shown();
}

// ------------------------------------------------------------ exit during a record

// The program ended by the launcher (Exit or its close box) while the
// recorder records a record of 1000 samples (10 s): the way out is taken
// once, 100 ms into the record.
class ExitDuringRecord : public SimProgramFixture {
protected:
    void RecordAndExit(const std::function<void()>& exit, int times = 1) {
        StartProgram();
        Press(Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        Main->Setting->SetlRecordLength(1000);
        Main->Setting->SetrTransSampleTime(0.01);
        int turn = 0;
        EachRecordTurn = [&] {
            if (++turn % 50 != 0 || turn > 50 * times) return;
            ASSERT_TRUE(Main->bTransientRecording);
            exit();
        };
        RecordFromStart();
        EachRecordTurn = nullptr;
    }
    // The question boxes shown.
    size_t Questions() const {
        size_t n = 0;
        for (const auto& box : Dialogs.Boxes)
            n += box.Text == Main->Texts->AppTextOrEnglish<1728>();
        return n;
    }
    // The recorder closed after one question, its record ended early, the
    // program still running.
    void ExpectRecorderClosedAfterOneQuestion() {
        EXPECT_EQ(CloseQuestions(), 1u);
        EXPECT_FALSE(Trans->Visible());
        EXPECT_FALSE(Main->TransButton->Down());
        EXPECT_TRUE(Main->ScopeButton->Enabled());
        EXPECT_FALSE(Main->bTransientRecording);
        EXPECT_LT(Main->Hardware->lTransientMeasured, 1000);
        EXPECT_FALSE(Application.Terminated());
    }
    // The questions before the recorder's window closes.
    size_t CloseQuestions() const {
        size_t n = 0;
        for (const auto& box : Dialogs.Boxes)
            n += box.Text == Main->Texts->AppTextOrEnglish<10293>();
        return n;
    }
};

// No keeps the record running to its end and the program with it: by the
// Exit button and by the launcher's close box alike.
TEST_F(ExitDuringRecord, NoKeepsRecording) {
    Dialogs.Answers = {IDNO, IDNO};
    bool closeBox = false;
    ASSERT_NO_FATAL_FAILURE(RecordAndExit(
        [&] {
            if (closeBox)
                Main->Close();
            else
                Main->ExitButton->Click();
            closeBox = true;
        },
        2));
    EXPECT_EQ(Questions(), 2u);
    ASSERT_FALSE(Dialogs.Boxes.empty());
    EXPECT_EQ(Dialogs.Boxes[0].Caption, Application.Title());
    EXPECT_EQ(Dialogs.Boxes[0].Flags & 0x0F, static_cast<unsigned>(MB_YESNO));
    EXPECT_FALSE(Application.Terminated());
    EXPECT_FALSE(Main->bExiting);
    EXPECT_FALSE(Main->bTransientRecording);
    EXPECT_GE(Main->Hardware->lTransientMeasured, 1000) << "the whole record";
    EXPECT_TRUE(Main->Visible());
}

// Yes ends the record and the program as Exit did before it asked: the
// record stops where it is and the program ini file is written.
TEST_F(ExitDuringRecord, YesEndsTheRecordAndTheProgram) {
    Dialogs.Answers = {IDYES};
    ASSERT_NO_FATAL_FAILURE(RecordAndExit([&] { Main->ExitButton->Click(); }));
    EXPECT_EQ(Questions(), 1u);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_TRUE(Main->bExiting);
    EXPECT_LT(Main->Hardware->lTransientMeasured, 1000);
    EXPECT_NE(IniText().find("BackgroundColor"), std::string::npos);
}

// The recorder's window closed while it records, by its close box or by the
// launcher's recorder button: the user is asked first. No keeps the window
// and the record running to its end, whichever way was taken.
TEST_F(ExitDuringRecord, ClosingTheRecorderAnsweredNoKeepsRecording) {
    Dialogs.Answers = {IDNO, IDNO};
    bool button = false;
    ASSERT_NO_FATAL_FAILURE(RecordAndExit(
        [&] {
            if (button)
                Press(Main->TransButton, false);
            else
                Trans->Close();
            button = true;
            EXPECT_TRUE(Trans->Visible());
            EXPECT_TRUE(Main->TransButton->Down());
        },
        2));
    EXPECT_EQ(CloseQuestions(), 2u);
    ASSERT_FALSE(Dialogs.Boxes.empty());
    EXPECT_EQ(Dialogs.Boxes[0].Caption, Application.Title());
    EXPECT_EQ(Dialogs.Boxes[0].Flags & 0x0F, static_cast<unsigned>(MB_YESNO));
    EXPECT_TRUE(Trans->Visible());
    EXPECT_TRUE(Main->TransButton->Down());
    EXPECT_FALSE(Main->bTransientRecording);
    EXPECT_GE(Main->Hardware->lTransientMeasured, 1000) << "the whole record";
}

// Yes ends the record and closes the window as before, after one question,
// whichever way was taken; the launcher's other instruments come back.
TEST_F(ExitDuringRecord, ClosingTheRecorderByItsCloseBoxAnsweredYesEndsTheRecord) {
    Dialogs.Answers = {IDYES};
    ASSERT_NO_FATAL_FAILURE(RecordAndExit([&] { Trans->Close(); }));
    ExpectRecorderClosedAfterOneQuestion();
}

TEST_F(ExitDuringRecord, ClosingTheRecorderByItsButtonAnsweredYesEndsTheRecord) {
    Dialogs.Answers = {IDYES};
    ASSERT_NO_FATAL_FAILURE(RecordAndExit([&] { Press(Main->TransButton, false); }));
    ExpectRecorderClosedAfterOneQuestion();
}

// A close request from the desktop (SIGTERM: the platform closes the
// launcher with the request noted) ends the record and the program without
// a question.
TEST_F(ExitDuringRecord, ACloseRequestEndsWithoutAQuestion) {
    Dialogs.Answers = {IDNO};
    ASSERT_NO_FATAL_FAILURE(RecordAndExit([&] {
        Application.RequestClose();
        Main->Close();
    }));
    EXPECT_EQ(Questions(), 0u);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_LT(Main->Hardware->lTransientMeasured, 1000);
    EXPECT_NE(IniText().find("BackgroundColor"), std::string::npos);
}

} // namespace
} // namespace kardeno::test
