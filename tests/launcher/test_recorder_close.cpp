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
#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/sweep.h"
#include "components/voltdisp.h"
#include "core/settings.h"
#include "instruments/files/hardcopy.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/grids.h"
#include "platform/messages.h"
#include "platform/recordingcanvas.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"
#include "program_fixture.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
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

// The recorder opened again over the comments of its last record: its show
// empties the display, and the question whether the comments go comes over
// the shown window; Cancel keeps them, OK removes them, and without
// comments nothing is asked.
TEST_F(RecorderClose, TheCommentsQuestionComesOverTheShownRecorder) {
    StartProgram();
    std::vector<bool> shownAtQuestion;
    bool answer = false;
    MenuContext.ShowDialog = [&](TMenuDialogRequest& r) {
        EXPECT_NE(r.Prompt.find("comments"), std::string::npos) << r.Prompt;
        QWidget* w = Trans->WidgetIfMade();
        shownAtQuestion.push_back(Trans->Visible() && w && w->isVisible());
        return answer;
    };
    TAtExit reset{[] { MenuContext.ShowDialog = nullptr; }};
    Press(Main->TransButton, true);
    ASSERT_NO_FATAL_FAILURE(Record());
    TCommentMemoComponent* memos = Trans->Display->MemoComponent;
    memos->AddMemo(Trans->Display->MemoPaintBox);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        answer = ok;
        Press(Main->TransButton, false);
        Press(Main->TransButton, true);
        ASSERT_EQ(shownAtQuestion.size(), ok ? 2u : 1u);
        EXPECT_TRUE(shownAtQuestion.back()) << "asked over the shown recorder";
        EXPECT_EQ(memos->MemoCount(), ok ? 0u : 1u);
    }
    Press(Main->TransButton, false);
    Press(Main->TransButton, true);
    EXPECT_EQ(shownAtQuestion.size(), 2u) << "no comment, no question";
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

// The oscilloscope at 100 Hz with its values window and the voltmeter open:
// what their read-outs show of a record at 100 Hz (a record of 10 s), one
// text. The recorder takes the buffers meanwhile and leaves them without
// samples when it opens.
class RecorderCloseReadOuts : public RecorderClose {
protected:
    // With a first record at the start's 50 MHz or none.
    void OpenScopeAndVoltmeterAt100Hz(bool firstRecord) {
        TSettings& live = *Main->Setting;
        Press(Main->ScopeButton, true);
        if (firstRecord) Measure(500);
        Press(Main->VoltButton, true);
        ASSERT_TRUE(VoltMeter->Visible());
        live.SetrSampleFrequency(100);
        live.SetctScopeCursorType(ctLargeCursors);
        Application.ProcessMessages();
        TVoltmeterValuesWindow* values = Scope->ValuesWindow;
        values->ItemOf(0)->Click(); // true RMS
        values->ItemOf(2)->Click(); // mean
        Application.ProcessMessages();
    }
    // The voltmeter's three read-outs of channel 1, then the values window's.
    std::string Shown() { return VoltmeterShown() + ValuesShown(); }
    std::string VoltmeterShown() {
        std::string text;
        for (int d = 1; d <= 3; ++d)
            text += ReadOutText(*VoltMeter->DisplayGroups[1][d].Display) + "|";
        return text;
    }
    std::string ValuesShown() {
        TVoltmeterValuesWindow* values = Scope->ValuesWindow;
        std::string text;
        for (int item : {0, 2})
            text += values->StringGrid->Cells(1, values->Rows.Row[size_t(item)]) + "|";
        return text;
    }
    const std::string None = "---|---|---|---|---|";
};

// The recorder opened and closed: the windows show their own record again
// at once (the values window as before; the voltmeter that record's values
// without the mean over its last records), not the recorder's buffers,
// until their next record comes.
TEST_F(RecorderCloseReadOuts, TheWindowsShowTheirOwnRecordAgainAtOnce) {
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenScopeAndVoltmeterAt100Hz(true));
    Measure(12000);
    const std::string values = ValuesShown();
    ASSERT_EQ(Shown().find("---"), std::string::npos) << Shown();

    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    Measure(200);
    Press(Main->TransButton, false);
    ASSERT_TRUE(VoltMeter->Visible());
    ASSERT_EQ(Main->Setting->rSampleFrequency(), 100);
    EXPECT_EQ(ValuesShown(), values);
    EXPECT_EQ(Shown().find("---"), std::string::npos) << Shown();
    Measure(12000);
    EXPECT_EQ(Shown().find("---"), std::string::npos) << "the next record's values: " << Shown();
}

// The recorder used before any window measured: the windows opened after it
// find no sample in the buffers, and until their first record of 10 s has
// come every read-out shows no value, neither the recorder's record nor the
// no-sample code as 0 V; then the record's values.
TEST_F(RecorderCloseReadOuts, NoReadOutTakesTheRecordersBuffersForValues) {
    StartProgram();
    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    ASSERT_NO_FATAL_FAILURE(Record());
    Press(Main->TransButton, false);
    ASSERT_NO_FATAL_FAILURE(OpenScopeAndVoltmeterAt100Hz(false));
    ASSERT_EQ(Main->Setting->rSampleFrequency(), 100);
    EXPECT_EQ(Shown(), None);
    int waited = 0;
    for (; waited < 15 && Shown() == None; ++waited)
        Measure(1000);
    EXPECT_GE(waited, 3) << "no value for several seconds";
    EXPECT_EQ(Shown().find("---"), std::string::npos) << "the first record's values: " << Shown();
}

// ------------------------------------------------------------ the hand-back

// The oscilloscope (100 kHz, 2000 samples), the voltmeter (its third read-out
// the frequency) and the spectrum analyzer open on the simulator's sine
// (1 kHz, 1 Vpp), measuring (the oscilloscope in Yt or in XY) or held by
// one of their Hold buttons, and a running generator sweep; then the
// recorder opened, a record made (or one opened from a file, or a record
// still running that the close ends) and the recorder closed by one of its
// ways: its close box, the window system's close (the window manager's
// close button or Alt+F4) or the launcher's button. Every window comes back
// in its mode with its own record on its own axis: a held one with the
// record it held, a measuring one with its next records; the sweep steps on
// while the spectrum measures, and the oscilloscope's page prints its trace.
enum class TRecorderWay { CloseBox, WindowSystem, LauncherButton };
enum class TRecorderUse { Record, File, RunningRecord };
enum class THolder { None, Scope, Voltmeter, Spectrum };

struct THandBackCase {
    THolder Holder;
    TRecorderUse Use;
    TRecorderWay Way;
    bool XY = false;          // the oscilloscope in XY mode
    bool TwoChannels = false; // the recorder records channels 1 and 2
};

class RecorderHandBack : public RecorderClose, public ::testing::WithParamInterface<THandBackCase> {
protected:
    void OpenTheWindows() {
        TSettings& live = *Main->Setting;
        Press(Main->ScopeButton, true);
        Press(Main->VoltButton, true);
        VoltMeter->PopupChannel = 1;
        VoltMeter->PopupDisplay = 3;
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkFrequency)->Click();
        Press(Main->SpectrumButton, true);
        ASSERT_TRUE(Scope->Visible() && VoltMeter->Visible() && Spectrum->Visible());
        live.SetrSampleFrequency(100000);
        live.SetlRecordLength(2000);
        if (GetParam().XY) {
            MenuItemAt(Scope->MainMenu->Items(), {smMeasure, 5})->Click();
            ASSERT_EQ(live.mMeasureMode(), mXY);
            // With its cursors and their values window.
            MenuItemAt(Scope->MainMenu->Items(), {smCursors, 2})->Click();
            ASSERT_EQ(live.ctScopeCursorType(), ctLargeCursors);
        }
        // A sweep from 100 Hz in steps of 50 Hz, one step per spectrum; the
        // generator's output stays off, so that channel 1 keeps the sine.
        TSweepSettings& sweep = *FunctionGenerator->SweepSetting;
        sweep.smStepSize = smManual;
        sweep.rStartFrequency = 100;
        sweep.rFrequencyStep = 50;
        sweep.rStopFrequency = 1e6;
        FunctionGenerator->SweepStartBtnClick(FunctionGenerator->SweepStartButton);
        ASSERT_TRUE(sweep.bActive);
        Measure(2000);
    }
    void Hold(THolder holder) {
        switch (holder) {
        case THolder::None:
            return;
        case THolder::Scope:
            Scope->HoldRunButton->Click();
            break;
        case THolder::Voltmeter:
            VoltMeter->HoldRunBtn->Click();
            break;
        case THolder::Spectrum:
            Spectrum->HoldRunButton->Click();
            break;
        }
        Measure(500);
        ASSERT_EQ(Main->Setting->amAcquisitionMode(), amHold);
    }
    // The frequency of the highest line of channel 1's spectrum, with the
    // spacing of the lines.
    std::pair<double, double> SpectrumLine() {
        const double spacing =
            static_cast<double>(Main->MeasurementSetting->rSampleFrequency()) / FFTLength;
        int peak = 2;
        for (int k = 2; k < SpectrumBins; ++k)
            if (SpectrumValues[1][k] > SpectrumValues[1][peak]) peak = k;
        return {peak * spacing, spacing};
    }
    // What channel 1's trace shows: its pixel pairs over the graph.
    std::vector<int32_t> ScopeTrace() {
        const TTraceBuffer& t = Scope->Display->GraphDisplay->TraceData[1];
        const int columns = Scope->Display->GraphDisplay->Width() - 1;
        return {t.Items.begin(), t.Items.begin() + 2 * columns};
    }
    // The rows channel 1's trace spans on screen.
    int32_t TraceSpan() {
        int32_t low = INT32_MAX, high = INT32_MIN;
        for (int32_t v : ScopeTrace())
            if (v != NoTraceColumn) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        return high - low;
    }
    // The columns of the graticule where the oscilloscope's page draws
    // channel 1's trace, and whether it prints a text, as the print draws.
    int PageTraceColumns() { return ScopePageTraceColumns(*Main); }
    bool PagePrints(const std::string& text) {
        for (const std::string& line : HardCopyPageTexts(HardCopyScope))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The traces the oscilloscope's graph draws: the XY figure, or the
    // channels' traces.
    std::string ShownTraces() {
        const TGraphDisplay& g = *Scope->Display->GraphDisplay;
        if (g.bXYMode) return g.TraceVisible[1] ? "XY" : "";
        std::string shown;
        for (int n = 1; n <= 4; ++n)
            if (g.TraceVisible[n]) shown += "Ch" + std::to_string(n);
        return shown;
    }
    // Whether the oscilloscope's graph shows what a fresh paint of it shows:
    // no trace drawn while it was hidden stays on it.
    bool ScopeGraphAsPainted() {
        TGraphDisplay* g = Scope->Display->GraphDisplay;
        Application.ProcessMessages();
        const QImage* image = g->Store();
        if (!image) return true;
        const QImage shown = image->copy();
        g->Repaint();
        Application.ProcessMessages();
        return *g->Store() == shown;
    }
    // The names of the values window's rows, empty while it is hidden.
    std::vector<std::string> ValueNames() {
        std::vector<std::string> names;
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        if (!w->Visible()) return names;
        for (int row = 1; row < w->StringGrid->RowCount(); ++row)
            names.push_back(w->StringGrid->Cells(0, row));
        return names;
    }
    void UseRecorder(TRecorderUse use, TRecorderWay way) {
        Press(Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        ASSERT_FALSE(Scope->Visible() || VoltMeter->Visible() || Spectrum->Visible());
        if (GetParam().XY) {
            ASSERT_EQ(Main->Setting->mMeasureMode(), mCh12) << "the recorder has no XY mode";
        }
        if (GetParam().TwoChannels) {
            MenuItemAt(Trans->MainMenu->Items(), {1, 4})->Click(); // Measure > Ch1 and Ch2
            Application.ProcessMessages();
            ASSERT_EQ(Main->Setting->mMeasureMode(), mCh12);
        }
        if (use == TRecorderUse::RunningRecord) {
            // 1000 samples of 10 ms, closed 100 ms into the record; the
            // question is answered Yes.
            Main->Setting->SetlRecordLength(1000);
            Main->Setting->SetrTransSampleTime(0.01);
            Dialogs.Answers = {IDYES};
            int turn = 0;
            EachRecordTurn = [&] {
                if (++turn == 50) CloseRecorder(way);
            };
            RecordFromStart();
            EachRecordTurn = nullptr;
            ASSERT_LT(Main->Hardware->lTransientMeasured, 1000) << "the record ended early";
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Record());
        if (use == TRecorderUse::File) {
            ASSERT_NO_FATAL_FAILURE(SaveAndOpenMeasurement());
        }
        CloseRecorder(way);
    }
    void CloseRecorder(TRecorderWay way) {
        switch (way) {
        case TRecorderWay::CloseBox:
            Trans->Close();
            break;
        case TRecorderWay::WindowSystem: {
            // Alt+F4 or the window manager's close: the window system asks
            // the window's native window, as the window manager's request
            // arrives.
            QCloseEvent close;
            QWidget* widget = Trans->WidgetIfMade();
            ASSERT_NE(widget->windowHandle(), nullptr);
            QCoreApplication::sendEvent(widget->windowHandle(), &close);
            break;
        }
        case TRecorderWay::LauncherButton:
            Main->TransButton->SetDown(false);
            Main->TransButton->OnClick(Main->TransButton);
            break;
        }
        Application.ProcessMessages();
    }
};

void PrintTo(const THandBackCase& c, std::ostream* os) {
    *os << static_cast<int>(c.Holder) << "/" << static_cast<int>(c.Use) << "/"
        << static_cast<int>(c.Way) << (c.XY ? "/XY" : "") << (c.TwoChannels ? "/Ch12" : "");
}

std::string HandBackName(const ::testing::TestParamInfo<THandBackCase>& info) {
    static const char* const holders[] = {"Measuring", "HeldByScope", "HeldByVoltmeter",
                                          "HeldBySpectrum"};
    static const char* const uses[] = {"Record", "File", "RunningRecord"};
    static const char* const ways[] = {"CloseBox", "WindowSystem", "LauncherButton"};
    return std::string(holders[static_cast<int>(info.param.Holder)]) + (info.param.XY ? "XY" : "") +
           uses[static_cast<int>(info.param.Use)] + ways[static_cast<int>(info.param.Way)] +
           (info.param.TwoChannels ? "TwoChannelRecord" : "");
}

TEST_P(RecorderHandBack, EveryWindowComesBackWithItsOwnRecordAndMode) {
    const THandBackCase c = GetParam();
    const bool held = c.Holder != THolder::None;
    const TMeasureMode channels = c.XY ? mXY : mCh1;
    StartProgram();
    TSettings& live = *Main->Setting;
    ASSERT_NO_FATAL_FAILURE(OpenTheWindows());
    ASSERT_NO_FATAL_FAILURE(Hold(c.Holder));
    THorizontalAxis* axis = Scope->Display->HorAxis;
    const std::string lastLabel = axis->Labels(10)->Caption();
    const std::vector<std::string> readouts = {Scope->ReadoutBar->GetText(0),
                                               Scope->ReadoutBar->GetText(1)};
    ASSERT_EQ(readouts, (std::vector<std::string>{"100.00 kHz", "2000 samples"}));
    const std::vector<int32_t> trace = ScopeTrace();
    const Extended moment = Main->MeasurementSetting->MeasureMoment();
    ASSERT_GT(TraceSpan(), 10) << "the sine";
    ASSERT_EQ(Scope->Display->GraphDisplay->bXYMode, c.XY);
    const std::string traces = ShownTraces();
    ASSERT_EQ(traces, c.XY ? "XY" : "Ch1");
    // The values window's rows (in XY mode, with the cursors).
    const std::vector<std::string> valueNames = ValueNames();
    ASSERT_EQ(valueNames.empty(), !c.XY);
    ASSERT_NEAR(SpectrumLine().first, 1000, SpectrumLine().second);
    const int32_t steps = FunctionGenerator->SweepStepIndex();
    ASSERT_GT(steps, 0) << "the sweep steps with the spectra";

    ASSERT_NO_FATAL_FAILURE(UseRecorder(c.Use, c.Way));
    ASSERT_FALSE(Trans->Visible());
    EXPECT_FALSE(Main->TransButton->Down());
    for (TForm* w : std::initializer_list<TForm*>{Scope, VoltMeter, Spectrum})
        EXPECT_TRUE(w->Visible()) << w->Name();
    for (TSpeedButton* b : {Main->ScopeButton, Main->VoltButton, Main->SpectrumButton}) {
        EXPECT_TRUE(b->Down()) << b->Name();
        EXPECT_TRUE(b->Enabled()) << b->Name();
    }
    EXPECT_EQ(live.amAcquisitionMode(), held ? amHold : amContinuous);
    EXPECT_EQ(live.mMeasureMode(), channels);
    EXPECT_EQ(live.rSampleFrequency(), 100000);
    EXPECT_EQ(live.lRecordLength(), 2000);
    EXPECT_FALSE(Main->bRecordFromFile) << "the recorder's file stays in the recorder";
    // At once: the record the windows showed, on its axis.
    EXPECT_EQ(Main->MeasurementSetting->MeasureMoment(), moment);
    EXPECT_EQ(Scope->RecordSettings().rSampleFrequency(), 100000);
    EXPECT_EQ(Scope->RecordSettings().lRecordLength(), 2000);
    EXPECT_EQ(axis->Labels(10)->Caption(), lastLabel);
    EXPECT_EQ(ShownTraces(), traces) << "the channels it showed";
    EXPECT_TRUE(ScopeGraphAsPainted()) << "nothing left over on the graph";
    EXPECT_NEAR(Shown(1), 0.354, 0.005);
    EXPECT_NEAR(Shown(3), 1000, 2);

    Measure(1000);
    EXPECT_EQ(ShownTraces(), traces) << "the channels it showed";
    EXPECT_EQ(live.amAcquisitionMode(), held ? amHold : amContinuous);
    EXPECT_EQ(live.mMeasureMode(), channels);
    EXPECT_EQ(Scope->Display->GraphDisplay->bXYMode, c.XY);
    if (held) {
        EXPECT_EQ(Main->MeasurementSetting->MeasureMoment(), moment) << "no new record";
        EXPECT_EQ(ScopeTrace(), trace) << "the held record as it was";
        EXPECT_EQ(FunctionGenerator->SweepStepIndex(), steps);
    } else {
        EXPECT_GT(Main->MeasurementSetting->MeasureMoment(), moment) << "a new record";
        EXPECT_GT(TraceSpan(), 10) << "the sine";
        EXPECT_NE(FunctionGenerator->SweepStepIndex(), steps) << "the sweep steps on";
    }
    EXPECT_EQ(Scope->ReadoutBar->GetText(0), readouts[0]);
    EXPECT_EQ(Scope->ReadoutBar->GetText(1), readouts[1]);
    EXPECT_EQ(axis->Labels(10)->Caption(), lastLabel);
    EXPECT_EQ(ValueNames(), valueNames) << "the values window as it was";
    EXPECT_NEAR(Shown(1), 0.354, 0.005);
    EXPECT_NEAR(Shown(3), 1000, 2);
    const auto [line, spacing] = SpectrumLine();
    EXPECT_NEAR(line, 1000, spacing);
    EXPECT_GT(PageTraceColumns(), 100) << "the page prints the trace";
    EXPECT_TRUE(PagePrints(readouts[0]));
    EXPECT_TRUE(PagePrints(readouts[1]));
    if (c.XY) {
        // Back from XY mode to channel 1 alone: its trace alone.
        MenuItemAt(Scope->MainMenu->Items(), {smMeasure, 0})->Click();
        Application.ProcessMessages();
        Measure(300);
        EXPECT_EQ(live.mMeasureMode(), mCh1);
        EXPECT_EQ(ShownTraces(), "Ch1");
    }
}

INSTANTIATE_TEST_SUITE_P(
    WaysAndModes, RecorderHandBack,
    ::testing::Values(
        THandBackCase{THolder::None, TRecorderUse::Record, TRecorderWay::CloseBox},
        THandBackCase{THolder::None, TRecorderUse::Record, TRecorderWay::WindowSystem},
        THandBackCase{THolder::None, TRecorderUse::File, TRecorderWay::WindowSystem},
        THandBackCase{THolder::None, TRecorderUse::Record, TRecorderWay::LauncherButton},
        THandBackCase{THolder::None, TRecorderUse::RunningRecord, TRecorderWay::LauncherButton},
        THandBackCase{THolder::Scope, TRecorderUse::Record, TRecorderWay::CloseBox},
        THandBackCase{THolder::Voltmeter, TRecorderUse::File, TRecorderWay::LauncherButton},
        THandBackCase{THolder::Spectrum, TRecorderUse::Record, TRecorderWay::WindowSystem},
        THandBackCase{THolder::Spectrum, TRecorderUse::Record, TRecorderWay::LauncherButton},
        THandBackCase{THolder::Scope, TRecorderUse::RunningRecord, TRecorderWay::WindowSystem},
        THandBackCase{THolder::None, TRecorderUse::Record, TRecorderWay::CloseBox, true},
        THandBackCase{THolder::None, TRecorderUse::File, TRecorderWay::WindowSystem, true},
        THandBackCase{THolder::None, TRecorderUse::Record, TRecorderWay::LauncherButton, true},
        THandBackCase{THolder::Scope, TRecorderUse::Record, TRecorderWay::WindowSystem, true},
        THandBackCase{THolder::None, TRecorderUse::File, TRecorderWay::CloseBox, false, true},
        THandBackCase{THolder::Scope, TRecorderUse::Record, TRecorderWay::LauncherButton, false,
                      true},
        THandBackCase{THolder::None, TRecorderUse::Record, TRecorderWay::WindowSystem, true, true}),
    HandBackName);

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
