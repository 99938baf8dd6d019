// The program as its main block makes it, on the simulated instrument: what
// a window shows of a finished, held or opened record stays as it was when
// the display mode or a setting for the next record changes (the
// oscilloscope's cursors over XY mode and back, the recorder's time axis
// after a new measuring time, an opened record's moment), and a settings
// file's spectrum cursors come back as stored when the spectrum opens after
// the file was loaded; an opened record's refused generator output is told
// after the opening.
#include "components/horaxis.h"
#include "components/readout.h"
#include "components/vscursor.h"
#include "core/global.h"
#include "core/settings.h"
#include "dialogs/textdlg.h"
#include "instruments/files/fileio.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/inifiles.h"
#include "platform/messages.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class KeptRecord : public SimProgramFixture {
protected:
    // The recorder's start as the user presses it; returns at its end.
    void Record() { RecordFromStart(); }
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
    EXPECT_EQ(liveTime, FormatDateTime(FormatSettings().LongTimeFormat, Trans->StartMoment));
    EXPECT_EQ(Trans->ReadoutBar->GetText(4),
              FormatDateTime(FormatSettings().ShortDateFormat, Trans->StartMoment));
    OpenRecord(file);
    ASSERT_EQ(DateTimeToFixedStr(live.MeasureMoment()), DateTimeToFixedStr(weekAgo))
        << "the file was read";
    const TDateTime opened = live.MeasureMoment();
    EXPECT_EQ(Trans->StartMoment, opened);
    EXPECT_EQ(Trans->Display->HorAxis->StartTime(), opened);
    EXPECT_EQ(Trans->ValuesWindow->StartMoment, opened);
    EXPECT_EQ(Trans->ReadoutBar->GetText(4),
              FormatDateTime(FormatSettings().ShortDateFormat, opened));
    // The time read-out: when the opened record started, as its date and
    // its page say; not its end 3 s later, and not the later record's.
    EXPECT_EQ(Trans->ReadoutBar->GetText(5),
              FormatDateTime(FormatSettings().LongTimeFormat, opened))
        << "the later record read " << liveTime;
    EXPECT_NE(Trans->ReadoutBar->GetText(5),
              FormatDateTime(FormatSettings().LongTimeFormat, opened + 3.0 / 86400));
    EXPECT_NEAR(static_cast<double>(Trans->Display->HorAxis->SampleFrequency()), 1000, 1e-6)
        << "the opened record's";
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

} // namespace
} // namespace kardeno::test
