// The program as its main block makes it, on the simulated instrument: what
// a window shows of a finished, held or opened record stays as it was when
// the display mode or a setting for the next record changes (the
// oscilloscope's cursors over XY mode and back, the recorder's time axis
// after a new measuring time, an opened record's moment), and a settings
// file's spectrum cursors come back as stored when the spectrum opens after
// the file was loaded; an opened record's refused generator output is told
// after the opening.
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/readout.h"
#include "components/scrolbar.h"
#include "components/vertaxis.h"
#include "components/vscursor.h"
#include "core/global.h"
#include "core/settings.h"
#include "dialogs/textdlg.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/inifiles.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/recordingcanvas.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class KeptRecord : public SimProgramFixture {
protected:
    // The recorder's start as the user presses it; returns at its end.
    void Record() { RecordFromStart(); }
    // The program's date and time format, which the read-outs use.
    uint16_t Style() const { return MainWindow->asApplicationSetting->wDateTimeFormatIndex(); }
    static std::string Shown(TVoltmeterValuesWindow* w, int item) {
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return "(no row)";
        return w->StringGrid->Cells(1, row) + " " + w->StringGrid->Cells(2, row);
    }
    struct TPlaces {
        int32_t Left, Right;
        Extended LeftValue, RightValue;
        friend bool operator==(const TPlaces&, const TPlaces&) = default;
    };
    static TPlaces Places(const TVoltSampleCursors* c) {
        return {c->LeftCursorSampleNr(), c->RightCursorSampleNr(), c->LeftCursorVoltValue(),
                c->RightCursorVoltValue()};
    }
    static TPlaces Places(const TCursorPositions& p) {
        return {p.LeftCursorSampleNr, p.RightCursorSampleNr, p.LeftCursorVoltValue,
                p.RightCursorVoltValue};
    }
    static std::string Text(const TPlaces& p) {
        return IntToStr(p.Left) + "/" + IntToStr(p.Right) + " " + FloatToStr(p.LeftValue) + "/" +
               FloatToStr(p.RightValue);
    }
    // The recorder's File > Save measurement as file; returns the
    // measurement settings file saved beside it.
    std::string SaveRecord(const std::string& file) {
        Dialogs.AnswerFile(file);
        MenuItemAt(Trans->MainMenu->Items(), {0, 5})->Click();
        Application.ProcessMessages();
        return ChangeFileExt(file, "." + Main->Texts->AppTextAt(5424));
    }
    std::string SaveRecordSettingsName(const std::string& file) const {
        return ChangeFileExt(file, "." + Main->Texts->AppTextAt(5424));
    }
    // The recorder's File > Open measurement of file.
    void OpenRecord(const std::string& file) {
        Dialogs.AnswerFile(file);
        MenuItemAt(Trans->MainMenu->Items(), {0, 6})->Click();
        Application.ProcessMessages();
    }
};

TEST_F(KeptRecord, ScopeCursorsStayOverXYAndBack) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->ScopeButton, true);
    ASSERT_TRUE(Scope->Visible());
    live.SetmMeasureMode(mCh12);
    live.SetrSampleFrequency(50000);
    live.SetlRecordLength(1000);
    live.SetctScopeCursorType(ctLargeCursors);
    // Fixed ranges: a range that left the volt cursors beyond the graph
    // would bring them onto it.
    live.SetAutoRanging(1, false);
    live.SetAutoRanging(2, false);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Scope->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    Measure(600);
    const TPlaces before = Places(Scope->Display->Cursors);
    const TPlaces stored = Places(live.ScopeCursors()[values->ActiveChannel]);
    const std::string left = Shown(values, viSampleTimeLeft);
    const std::string right = Shown(values, viSampleTimeRight);
    ASSERT_GT(before.Right, before.Left);

    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        live.SetmMeasureMode(mXY);
        Measure(300);
        ASSERT_TRUE(Scope->Display->GraphDisplay->bXYMode);
        live.SetmMeasureMode(mCh12);
        Measure(300);
        ASSERT_FALSE(Scope->Display->GraphDisplay->bXYMode);
        EXPECT_EQ(Places(Scope->Display->Cursors), before)
            << Text(Places(Scope->Display->Cursors)) << " / " << Text(before);
        EXPECT_EQ(Places(live.ScopeCursors()[values->ActiveChannel]), stored);
    }
    EXPECT_EQ(Shown(values, viSampleTimeLeft), left);
    EXPECT_EQ(Shown(values, viSampleTimeRight), right);
}

TEST_F(KeptRecord, RecorderRecordKeepsItsTimeAxisAfterANewMeasuringTime) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    live.SetmMeasureMode(mCh1);
    // A 10 ms record: 100 samples 100 µs apart.
    live.SetrTransSampleTime(0.0001);
    live.SetlRecordLength(100);
    live.SetctTransCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Trans->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    Record();
    THorizontalAxis* axis = Trans->Display->HorAxis;
    const Extended rate = axis->SampleFrequency();
    ASSERT_NEAR(static_cast<double>(rate), 10000, 1e-6);
    const std::string difference = Shown(values, viSampleTimeDifference);
    ASSERT_NE(difference, "(no row)");

    // 500 s for the next record, as the measuring-time dialog sets it.
    live.SetrTransSampleTime(5);
    Application.ProcessMessages();
    Trans->UpdateCursorValues();
    EXPECT_EQ(axis->SampleFrequency(), rate) << "the finished record's time axis";
    EXPECT_EQ(Shown(values, viSampleTimeDifference), difference);
    EXPECT_EQ(Trans->ShownSampleTime(), Extended(0.0001));
}

TEST_F(KeptRecord, RecorderShowsTheMomentOfAnOpenedRecord) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->TransButton, true);
    live.SetmMeasureMode(mCh1);
    live.SetrTransSampleTime(0.001);
    live.SetlRecordLength(3000); // 3 s
    Application.ProcessMessages();
    Record();
    // File > Save measurement; the moment in the file put a week back.
    const std::string file = TempDir + "/week.dat";
    const std::string settingsFile = SaveRecord(file);
    ASSERT_TRUE(FileExists(settingsFile)) << settingsFile;
    const TDateTime weekAgo = live.MeasureMoment() - 7;
    {
        TIniFile ini(settingsFile);
        ini.WriteString("Common", "MeasureMoment", DateTimeToFixedStr(weekAgo));
    }
    // Another record, at another time base, then File > Open measurement.
    Clock.Advance(60000);
    live.SetrTransSampleTime(0.002);
    Record();
    ASSERT_NE(Trans->StartMoment, weekAgo);
    // A finished record's read-out names its start, date and time alike.
    const std::string liveTime = Trans->ReadoutBar->GetText(5);
    EXPECT_EQ(liveTime, FormatTimeStyled(Style(), Trans->StartMoment));
    EXPECT_EQ(Trans->ReadoutBar->GetText(4), FormatDateStyled(Style(), Trans->StartMoment));
    OpenRecord(file);
    ASSERT_EQ(DateTimeToFixedStr(live.MeasureMoment()), DateTimeToFixedStr(weekAgo))
        << "the file was read";
    const TDateTime opened = live.MeasureMoment();
    EXPECT_EQ(Trans->StartMoment, opened);
    EXPECT_EQ(Trans->Display->HorAxis->StartTime(), opened);
    // The values window counts from the record's start, as the time axis
    // does (clock times only on a clock-time axis).
    EXPECT_EQ(Trans->ValuesWindow->StartMoment, -1.0);
    EXPECT_EQ(Trans->ReadoutBar->GetText(4), FormatDateStyled(Style(), opened));
    // The time read-out: when the opened record started, as its date and
    // its page say; not its end 3 s later, and not the later record's.
    EXPECT_EQ(Trans->ReadoutBar->GetText(5), FormatTimeStyled(Style(), opened))
        << "the later record read " << liveTime;
    EXPECT_NE(Trans->ReadoutBar->GetText(5), FormatTimeStyled(Style(), opened + 3.0 / 86400));
    EXPECT_NEAR(static_cast<double>(Trans->Display->HorAxis->SampleFrequency()), 1000, 1e-6)
        << "the opened record's";
}

// What the recorder shows of its record, and the page it prints.
struct TRecorderView {
    std::vector<int32_t> Trace; // channel 1's columns
    std::vector<std::string> TimeAxis, VoltAxis;
    int32_t ScrollRange = 0;
    std::string Interval, Length; // the read-out
    std::vector<std::string> Page;
};

TRecorderView RecorderView() {
    TRecorderView v;
    const TGraphDisplay* graph = Trans->Display->GraphDisplay;
    for (int c = 1; c < graph->Width(); ++c) {
        v.Trace.push_back(graph->TraceData[1][2 * c - 1]);
        v.Trace.push_back(graph->TraceData[1][2 * c]);
    }
    for (int i = 0; i <= 10; ++i)
        v.TimeAxis.push_back(Trans->Display->HorAxis->Labels(i)->Caption());
    for (int i = -4; i <= 4; ++i)
        v.VoltAxis.push_back(Trans->Display->VerticalAxis(1)->Labels(i)->Caption());
    v.ScrollRange = Trans->ScrollBar->nMax();
    v.Interval = Trans->ReadoutBar->GetText(0);
    v.Length = Trans->ReadoutBar->GetText(1);
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyTrans, 1400, 1000);
    HardCopyPage.LegendOffset = 0;
    TRecordingCanvas page(1400, 1000);
    DrawHardCopy(&page);
    v.Page = page.Lines();
    return v;
}

std::string FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a measurement settings file tells of the recorder's record.
std::vector<std::string> RecordKeys(const std::string& name) {
    TIniFile ini(name);
    std::vector<std::string> keys;
    for (const auto& [section, key] :
         {std::pair<const char*, const char*>{"Horizontal", "RecordLength"},
          {"Horizontal", "PostSamples"},
          {"Transient Recorder", "Sampling time"},
          {"Ch1", "Sensitivity"},
          {"Ch1", "Offset"},
          {"Ch1", "Invert"}})
        keys.push_back(std::string(key) + "=" + ini.ReadString(section, key, "(none)"));
    return keys;
}

// A finished and an opened record, then a setting for the next record in
// each way the user has (the record-length list of the bar and of the
// horizontal popup, F11, the measuring-time dialog's points and interval,
// the input range's menu and F6): the screen, the read-out, the page and the
// saved file stay those of the record as it was measured.
TEST_F(KeptRecord, RecorderRecordStaysAsMeasuredWhateverIsSetForTheNextRecord) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    // 200 samples 1.1 ms apart: the 1 kHz sine drawn as a slow wave.
    const auto forNextRecord = [&] {
        live.DisableNotification();
        live.SetmMeasureMode(mCh1);
        live.SetAutoRanging(1, false);
        live.SetSensitivity(1, 2.0);
        live.SetrTransSampleTime(0.0011);
        live.SetlRecordLength(200);
        live.SetlPostSamples(200);
        live.EnableNotification();
        Application.ProcessMessages();
    };
    forNextRecord();
    Record();
    const std::string opened = TempDir + "/opened.dat";
    SaveRecord(opened);
    // The measuring-time dialog answers as the row says.
    Extended interval = 0;
    int32_t points = 0;
    MenuContext.ShowDialog = [&](TMenuDialogRequest& r) {
        if (r.Kind != TMenuDialogKind::MeasuringTime) return false;
        r.Values = {interval, interval * points, static_cast<Extended>(points)};
        return true;
    };
    TMenuItem* bar = Trans->MainMenu->Items();
    TMenuItem* popup = Trans->HorizontalMenu->Items();
    const auto lengthItem = [&](TMenuItem* list, int32_t length) -> TMenuItem* {
        const auto& table = Main->MenuTables.TransRecLenMenuValues;
        for (int i = 0; i <= table.HighIndex && i < list->Count(); ++i)
            if (table[i].Value == length) return list->Items(i);
        return nullptr;
    };
    const auto choose = [](TMenuItem* item) {
        ASSERT_NE(item, nullptr);
        item->Click();
        Application.ProcessMessages();
    };
    const auto key = [](uint16_t k) {
        Trans->FormKeyDown(Trans, k, TShiftState{});
        Application.ProcessMessages();
    };
    const auto rangeItem = [&](const std::string& caption) -> TMenuItem* {
        TMenuItem* ranges = MenuItemAt(bar, {2, 0});
        for (int i = 0; ranges && i < ranges->Count(); ++i)
            if (ranges->Items(i)->Caption().rfind(caption, 0) == 0) return ranges->Items(i);
        return nullptr;
    };
    struct TWay {
        const char* What;
        std::function<void()> Do;
    };
    const TWay ways[] = {
        {"Timebase > Record length 100",
         [&] {
             choose(lengthItem(MenuItemAt(bar, {6, 1}), 100));
         }},
        {"the time axis's Record length 100, then 500",
         [&] {
             choose(lengthItem(MenuItemAt(popup, {1}), 100));
             choose(lengthItem(MenuItemAt(popup, {1}), 500));
         }},
        {"F11", [&] { key(VK_F11); }},
        {"300 points in the measuring-time dialog",
         [&] {
             interval = live.rTransSampleTime();
             points = 300;
             choose(MenuItemAt(bar, {6, 0}));
         }},
        {"a 5 ms interval in the measuring-time dialog of the time axis",
         [&] {
             interval = 0.005;
             points = live.lRecordLength();
             choose(MenuItemAt(popup, {0}));
         }},
        {"Ch1 > 8 V range", [&] { choose(rangeItem("8.00")); }},
        {"F6", [&] { key(VK_F6); }},
    };
    for (const bool open : {false, true}) {
        for (const TWay& way : ways) {
            SCOPED_TRACE(std::string(open ? "opened record, " : "finished record, ") + way.What);
            if (open) {
                OpenRecord(opened);
            } else {
                forNextRecord();
                Record();
            }
            ASSERT_EQ(Trans->ShownRecordLength(), 200);
            // Saved first: the page then names the file the record was
            // saved to, before and after.
            const std::string saved = TempDir + "/before.dat";
            SaveRecord(saved);
            const TRecorderView before = RecorderView();
            const Extended range = live.GetSensitivity(1);
            const int32_t length = live.lRecordLength();
            const Extended sampleTime = live.rTransSampleTime();
            way.Do();
            ASSERT_TRUE(live.GetSensitivity(1) != range || live.lRecordLength() != length ||
                        live.rTransSampleTime() != sampleTime)
                << "the way set nothing for the next record";
            Trans->DrawSignals();
            const TRecorderView after = RecorderView();
            EXPECT_EQ(after.Trace, before.Trace) << "the screen's trace";
            EXPECT_EQ(after.TimeAxis, before.TimeAxis);
            EXPECT_EQ(after.VoltAxis, before.VoltAxis);
            EXPECT_EQ(after.ScrollRange, 200);
            EXPECT_EQ(after.Interval, before.Interval);
            EXPECT_EQ(after.Length, before.Length);
            EXPECT_EQ(after.Page, before.Page) << "the page";
            // The record saved again: the same files.
            const std::string again = TempDir + "/after.dat";
            const std::string settingsFile = SaveRecord(again);
            EXPECT_TRUE(FileBytes(again) == FileBytes(saved)) << "the data file";
            EXPECT_EQ(RecordKeys(settingsFile), RecordKeys(SaveRecordSettingsName(saved)));
        }
    }
    // The next record runs on the settings made for it, and the read-out
    // tells them from its start.
    live.SetlRecordLength(100);
    live.SetrTransSampleTime(0.002);
    std::string whileRecording;
    EachRecordTurn = [&] {
        if (Main->bTransientRecording && whileRecording.empty())
            whileRecording = Trans->ReadoutBar->GetText(1) + " " + Trans->ReadoutBar->GetText(0);
    };
    Record();
    EachRecordTurn = nullptr;
    EXPECT_EQ(whileRecording, Trans->ReadoutBar->GetText(1) + " " + Trans->ReadoutBar->GetText(0));
    EXPECT_EQ(Trans->ShownRecordLength(), 100);
    EXPECT_NE(whileRecording.find("100"), std::string::npos) << whileRecording;
}

// A record whose settings ask for the generator's output on, opened in the
// recorder with the output off: the refusal is told once, after the opening
// has ended and its progress window has gone, not behind that window while
// the opening waits for it.
TEST_F(KeptRecord, AnOpenedRecordTellsTheRefusedOutputAfterTheOpening) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->TransButton, true);
    live.SetmMeasureMode(mCh1);
    live.SetrTransSampleTime(0.001);
    live.SetlRecordLength(50);
    Application.ProcessMessages();
    Record();
    const std::string file = TempDir + "/output.dat";
    const std::string settingsFile = SaveRecord(file);
    {
        TIniFile ini(settingsFile);
        ASSERT_EQ(ini.ReadString("Function generator", "Output", ""), "0");
        ini.WriteString("Function generator", "Output", "1");
    }
    ASSERT_FALSE(FunctionGenerator->Settings->Output());
    // Each box notes whether the opening was under way when it came.
    struct TWatchedBoxes : TRecordingDialogService {
        std::vector<bool> DuringOpening;
        int MessageBox(const std::string& text, const std::string& caption,
                       unsigned flags) override {
            DuringOpening.push_back(TFileOperation::Running() || TextInfoDlg->Visible());
            return TRecordingDialogService::MessageBox(text, caption, flags);
        }
    } boxes;
    SetDialogService(&boxes);
    TAtExit restore{[this] { SetDialogService(&Dialogs); }};
    boxes.AnswerFile(file);
    MenuItemAt(Trans->MainMenu->Items(), {0, 6})->Click();
    Application.ProcessMessages();
    EXPECT_NE(Trans->Caption().find("output.dat"), std::string::npos) << Trans->Caption();
    EXPECT_FALSE(FunctionGenerator->Settings->Output());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, Main->Texts->AppTextAt(42619));
    EXPECT_FALSE(boxes.DuringOpening[0]) << "the box came while the opening was under way";
    EXPECT_FALSE(TextInfoDlg->Visible());
}

// A start-up settings file with spectrum cursors, the spectrum closed at the
// start and opened later: the cursors as the file has them, in the linear
// and the dB view.
TEST_F(KeptRecord, SpectrumCursorsOfAStartupFileComeBackAsStored) {
    struct Case {
        const char* What;
        uint8_t AxisType;
        Extended Left, Right;
    };
    for (const Case& c : {Case{"linear", 0, 1.2L, 0.4L}, Case{"dB", 1, -20, -40}}) {
        SCOPED_TRACE(c.What);
        TearDown();
        SetUp();
        const std::string file = TempDir + "/cursors.set";
        {
            TSettings s;
            s.SetlRecordLength(2048);
            s.SetctSpectrumCursorType(ctLargeCursors);
            s.SetAxisType(1, c.AxisType);
            s.SpectrumCursors()[1] = {256, 768, c.Left, c.Right};
            ASSERT_TRUE(s.WriteSettingsFile(file));
        }
        WriteIni("[Common]\nInterface=LPT1\nStartup settings file=" + file +
                 "\n[Hardware]\nSimulator=On\n");
        StartProgram();
        ASSERT_FALSE(Spectrum->Visible());
        ASSERT_EQ(Main->Setting->ctSpectrumCursorType(), ctLargeCursors);
        Press(Main->ScopeButton, true);
        Measure(300);
        Press(Main->ScopeButton, false);
        Press(Main->SpectrumButton, true);
        ASSERT_TRUE(Spectrum->Visible());
        Measure(600);
        // A cursor stands on a column of the display and takes the bin of
        // the column it lands on: one bin off at most.
        const TVoltSampleCursors* k = Spectrum->Display->Cursors;
        ASSERT_EQ(k->SamplesTotalHor(), 1024);
        auto landed = [k](int32_t bin) {
            const int w = k->Width();
            const int32_t total = k->SamplesTotalHor(), offset = k->SamplesOffsetHor();
            const Extended gain = k->GainFactorHor();
            return PixelToSample(SampleToPixel(bin, w, total, gain, offset), w, total, gain,
                                 offset);
        };
        const TPlaces want{landed(256), landed(768), c.Left, c.Right};
        ASSERT_NEAR(want.Left, 256, 2);
        ASSERT_NEAR(want.Right, 768, 2);
        const TPlaces shown = Places(k);
        EXPECT_NEAR(shown.Left, want.Left, 1) << Text(shown);
        EXPECT_NEAR(shown.Right, want.Right, 1) << Text(shown);
        EXPECT_EQ(shown.LeftValue, c.Left);
        EXPECT_EQ(shown.RightValue, c.Right);
        // What a save of the settings would write.
        EXPECT_EQ(Places(Main->Setting->SpectrumCursors()[1]), shown);
    }
}

// A measurement opened in the recorder after a record of another length and
// interval, or none: a recorder file of 1000 samples 10 ms apart, one of
// 65,520 samples 1 s apart, and an oscilloscope's file of 1000 samples at
// 100 kHz (half of them before its trigger) are each shown on their own
// time base: the time axis, the scroll range, the cursors' range and places
// (as the file keeps them), the read-out and the page are the file's.
TEST_F(KeptRecord, AnOpenedRecordIsShownOnItsOwnTimeBase) {
    StartProgram();
    TSettings& live = *Main->Setting;
    // The oscilloscope's file, its whole record in view.
    Press(Main->ScopeButton, true);
    live.SetmMeasureMode(mCh1);
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(1000);
    live.SetrHorGain(1);
    live.SetlHorOffset(0);
    Measure(500);
    const std::string scopeFile = TempDir + "/scope.dat";
    Dialogs.AnswerFile(scopeFile);
    MenuItemAt(Scope->MainMenu->Items(), {0, 5})->Click();
    Application.ProcessMessages();
    ASSERT_TRUE(FileExists(scopeFile));
    Press(Main->ScopeButton, false);
    // The recorder's files: a saved record's trio, with a record of the
    // length and interval each needs (a slow sine) put in.
    Press(Main->TransButton, true);
    live.SetmMeasureMode(mCh1);
    live.SetrTransSampleTime(0.001);
    live.SetlRecordLength(50);
    live.SetctTransCursorType(ctLargeCursors);
    Application.ProcessMessages();
    Record();
    const std::string base = TempDir + "/base.dat";
    const std::string baseSettings = SaveRecord(base);
    const std::string ref = "." + Main->Texts->AppTextAt(5428);
    const auto recorderFile = [&](const std::string& name, int32_t length, Extended interval) {
        std::vector<uint16_t> ch1(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i)
            ch1[size_t(i)] = uint16_t(32767 + 16000 * std::sin(2 * M_PI * i / 100.0));
        TDataFileContent c;
        c.Kind = dtTrans;
        c.RecordLength = length;
        c.Sources[1] = ch1.data();
        WriteFileAtomic(name, FormatBinaryDataFile(c));
        WriteFileAtomic(SaveRecordSettingsName(name), FileBytes(baseSettings));
        WriteFileAtomic(ChangeFileExt(name, ref), FileBytes(ChangeFileExt(base, ref)));
        TIniFile ini(SaveRecordSettingsName(name));
        ini.WriteString("Common", "DataFileType", "Binary");
        ini.WriteInteger("Horizontal", "RecordLength", length);
        ini.WriteInteger("Horizontal", "PostSamples", length);
        ini.WriteFloat("Horizontal", "SampleFrequency", 1 / interval);
        ini.WriteFloat("Transient Recorder", "Sampling time", interval);
    };
    recorderFile(TempDir + "/r1000.dat", 1000, 0.01);
    recorderFile(TempDir + "/r65520.dat", 65520, 1);
    // Each file keeps the recorder's cursors at a tenth and nine tenths.
    const auto cursorsAt = [&](const std::string& name, int32_t length) {
        TIniFile ini(SaveRecordSettingsName(name));
        ini.WriteString("Transient Recorder", "CursorType", "Large");
        ini.WriteInteger("Transient Recorder", "LeftCursorSampleNrCh1", length / 10);
        ini.WriteInteger("Transient Recorder", "RightCursorSampleNrCh1", length - length / 10);
    };
    cursorsAt(TempDir + "/r1000.dat", 1000);
    cursorsAt(TempDir + "/r65520.dat", 65520);
    cursorsAt(scopeFile, 1000);

    struct TBefore {
        const char* What;
        int32_t Length;
        Extended Interval; // 0: no record
    };
    const TBefore befores[] = {{"no record", 0, 0},
                               {"a 300 x 20 ms record", 300, 0.02},
                               {"a 1000 x 1 ms record", 1000, 0.001}};
    struct TOpened {
        const char* What;
        std::string File;
        int32_t Length, PostSamples;
        Extended Frequency;
        const char *Interval, *FirstLabel, *LastLabel, *LeftTime, *TimeDifference;
    };
    const TOpened files[] = {
        {"recorder 1000 x 10 ms", TempDir + "/r1000.dat", 1000, 1000, 100, "10.00ms", "0s",
         "10.00s", "1.000 s", "8.000 s"},
        {"recorder 65,520 x 1 s", TempDir + "/r65520.dat", 65520, 65520, 1, "1.00s", "0s",
         "18h 12m 00s", "1h 49m 12s ", "14h 33m 36s "},
        {"oscilloscope 1000 at 100 kHz", scopeFile, 1000, 500, 100000, "10.00µs", "-5.00ms",
         "5.00ms", "-4.000 ms", "8.000 ms"},
    };
    for (const TBefore& before : befores) {
        for (const TOpened& file : files) {
            SCOPED_TRACE(std::string(before.What) + ", then " + file.What);
            // The recorder opened afresh (its record erased), then the record
            // before.
            Press(Main->TransButton, false);
            Press(Main->TransButton, true);
            ASSERT_FALSE(Trans->HoldsRecord());
            if (before.Interval > 0) {
                live.SetmMeasureMode(mCh1);
                live.SetrTransSampleTime(before.Interval);
                live.SetlRecordLength(before.Length);
                Application.ProcessMessages();
                Record();
                ASSERT_EQ(Trans->ShownRecordLength(), before.Length);
            }
            OpenRecord(file.File);
            ASSERT_EQ(Dialogs.Boxes.size(), 0u) << Dialogs.Boxes[0].Text;
            const THorizontalAxis* axis = Trans->Display->HorAxis;
            EXPECT_NEAR(static_cast<double>(axis->SampleFrequency()), file.Frequency,
                        file.Frequency * 1e-9);
            EXPECT_EQ(axis->RecordLength(), file.Length);
            EXPECT_EQ(axis->PostSamples(), file.PostSamples);
            EXPECT_EQ(axis->Labels(0)->Caption(), file.FirstLabel);
            EXPECT_EQ(axis->Labels(10)->Caption(), file.LastLabel);
            EXPECT_EQ(Trans->ScrollBar->nMax(), file.Length);
            const TVoltSampleCursors* cursors = Trans->Display->Cursors;
            EXPECT_EQ(cursors->SamplesTotalHor(), file.Length);
            EXPECT_EQ(cursors->LeftCursorSampleNr(), file.Length / 10);
            EXPECT_EQ(cursors->RightCursorSampleNr(), file.Length - file.Length / 10);
            // The volt cursors on the graph, where the mouse takes them.
            const int lastRow = cursors->Height() - 2;
            EXPECT_GT(lastRow, 0);
            for (int row : {cursors->LeftCursorPosVert(), cursors->RightCursorPosVert()}) {
                EXPECT_GE(row, 0);
                EXPECT_LE(row, lastRow);
            }
            // The values window reads the record's times at once.
            TVoltmeterValuesWindow* values = Trans->ValuesWindow;
            EXPECT_TRUE(values->Visible());
            EXPECT_EQ(Shown(values, viSampleTimeLeft), file.LeftTime);
            EXPECT_EQ(Shown(values, viSampleTimeDifference), file.TimeDifference);
            // A row, with its name, for every item the window shows.
            EXPECT_EQ(values->StringGrid->RowCount(), values->Rows.RowCount);
            for (int row = 1; row < values->StringGrid->RowCount(); ++row)
                EXPECT_NE(values->StringGrid->Cells(0, row), "") << "row " << row;
            const std::string interval = Trans->ReadoutBar->GetText(0);
            const std::string length = Trans->ReadoutBar->GetText(1);
            EXPECT_EQ(interval, file.Interval);
            EXPECT_EQ(length, IntToStr(file.Length) + Main->Texts->AppTextAt(7013));
            // The page: the read-out and the axis of the file.
            const std::vector<std::string> page = HardCopyPageTexts(HardCopyTrans);
            const auto printed = [&page](const std::string& text) {
                for (const std::string& line : page)
                    if (line.find("\"" + text + "\"") != std::string::npos) return true;
                return false;
            };
            EXPECT_TRUE(printed(Main->Texts->MenuTextAt(5762) + " " + interval)) << interval;
            EXPECT_TRUE(printed(Main->Texts->AppTextAt(4810) + length)) << length;
            EXPECT_TRUE(printed(file.FirstLabel));
            EXPECT_TRUE(printed(file.LastLabel));
            // Saved from here (over nothing, so that no question comes),
            // the record opens as it was.
            for (const char* ext : {".dat", ".geg", ".ref"})
                std::filesystem::remove(TempDir + "/again" + ext);
            SaveRecord(TempDir + "/again.dat");
            OpenRecord(TempDir + "/again.dat");
            EXPECT_EQ(Trans->ReadoutBar->GetText(0), file.Interval);
            EXPECT_EQ(Trans->Display->HorAxis->Labels(10)->Caption(), file.LastLabel);
        }
    }
}

} // namespace
} // namespace kardeno::test
