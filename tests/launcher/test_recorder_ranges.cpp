// The transient recorder in the program as its main block makes it, on the
// simulated instrument (channel 1 a 1 kHz sine of 1 Vpp, sampled slowly):
// the menus stay locked for the whole record, whatever runs after the lock,
// printing and the comment memos wait for its end, and a finished record
// keeps the range it was measured with when another one is chosen for the
// next record: its drawing, its values and what is saved of it stay as they
// were. Erase asks first when the record has comment memos, and Cancel
// erases nothing; an erased record leaves no file named and nothing to save
// or print.
#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/led.h"
#include "components/readout.h"
#include "components/scrolbar.h"
#include "components/vertaxis.h"
#include "core/appset.h"
#include "core/global.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/extctrls.h"
#include "platform/inifiles.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/recordingcanvas.h"
#include "platform/support_later.h"
#include "platform/sysutils.h"
#include "platform/usbdevice.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

class RecorderRanges : public SimProgramFixture {
protected:
    // Start as the user presses it; returns when the record has ended.
    void Record() { RecordFromStart(); }
    TMenuItem* Bar(int i) { return Trans->MainMenu->Items()->Items(i); }
    // Channel 1 > Sensitivity > the item of the range given.
    TMenuItem* RangeItem(const std::string& caption) {
        TMenuItem* ranges = MenuItemAt(Trans->MainMenu->Items(), {2, 0});
        for (int i = 0; ranges && i < ranges->Count(); ++i)
            if (ranges->Items(i)->Caption().rfind(caption, 0) == 0) return ranges->Items(i);
        return nullptr;
    }
    std::string Shown(int item) {
        TVoltmeterValuesWindow* w = Trans->ValuesWindow;
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return "(no row)";
        return w->StringGrid->Cells(1, row) + " " + w->StringGrid->Cells(2, row);
    }
};

TEST_F(RecorderRanges, RangeWaitsForTheNextRecordAndMenusStayLocked) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    live.SetmMeasureMode(mCh1);
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 0.8);
    live.SetrTransSampleTime(0.01);
    live.SetlRecordLength(200);
    live.SetctTransCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Trans->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    values->ItemOf(3)->Click(); // Max
    ASSERT_GT(values->Rows.Row[3], 0);
    TMenuItem* twoVolt = RangeItem("2.00");
    ASSERT_NE(twoVolt, nullptr);

    // While the record runs: every top-level menu but Measure stays
    // disabled, Channel 1's too, however the settings change meanwhile.
    int turns = 0, unlocked = 0, cursorsShown = 0;
    EachRecordTurn = [&] {
        if (!Main->bTransientRecording) return;
        ++turns;
        for (int i = 0; i < Trans->MainMenu->Items()->Count(); ++i)
            if (i != 1 && Bar(i)->Enabled()) ++unlocked;
        if (Trans->Display->Cursors->Visible()) ++cursorsShown;
        // F6, the next range of channel 1 by the keyboard.
        uint16_t key = VK_F6;
        Trans->FormKeyDown(Trans, key, TShiftState{});
    };
    Record();
    EachRecordTurn = nullptr;
    ASSERT_GT(turns, 10);
    EXPECT_EQ(unlocked, 0);
    EXPECT_EQ(cursorsShown, 0) << "no cursors while recording";
    EXPECT_EQ(live.GetSensitivity(1), Extended(0.8)) << "no range chosen during the record";
    EXPECT_TRUE(Bar(2)->Enabled()) << "unlocked after the record";

    // A range chosen after the record applies to the next one.
    const std::string max = Shown(3);
    const Extended axis = Trans->Display->VerticalAxis(1)->rSensitivity();
    const TTraceBuffer trace = Trans->Display->GraphDisplay->TraceData[1];
    ASSERT_EQ(axis, Extended(0.8));
    twoVolt->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.GetSensitivity(1), 2.0L);
    Trans->DrawSignals();
    Trans->UpdateCursorValues();
    EXPECT_EQ(Shown(3), max);
    EXPECT_EQ(Trans->Display->VerticalAxis(1)->rSensitivity(), axis);
    EXPECT_EQ(Main->MeasurementSetting->GetSensitivity(1), Extended(0.8)) << "what is saved";
    const TTraceBuffer& after = Trans->Display->GraphDisplay->TraceData[1];
    for (int c = 1; c <= Trans->Display->GraphDisplay->Width() - 1; ++c)
        ASSERT_EQ(after[2 * c], trace[2 * c]) << c;
}

// While a record runs, printing waits for its end (the print button stays
// off when the window is activated, File > Print is off, Ctrl+P does
// nothing) and the comment memos are hidden; afterwards both are back. The
// polls of this record fall behind its samples at times (every 5 ms, the
// clock moving 2 ms a turn), but the record's end reads them back from the
// instrument: no gap warning, during the record or after it.
TEST_F(RecorderRanges, PrintAndMemosWaitForTheEndOfARecord) {
    StartProgram();
    Main->bPrinterAvailable = true;
    TSettings& live = *Main->Setting;
    Press(Main->TransButton, true);
    live.SetmMeasureMode(mCh1);
    live.SetrTransSampleTime(0.005);
    live.SetlRecordLength(100);
    Application.ProcessMessages();
    Trans->CommentButton->Click();
    ASSERT_TRUE(Trans->Display->MemoPaintBox->Visible());
    TMenuItem* file = Bar(0);
    int turns = 0, printable = 0, prints = 0, memos = 0, warnings = 0, behind = 0;
    const auto watchPrint = [&] {
        Later([&] {
            if (!HardcopyDlg->Visible()) return;
            ++prints;
            HardcopyDlg->SetModalResult(mrCancel);
        });
    };
    EachRecordTurn = [&] {
        if (!Main->bTransientRecording) return;
        ++turns;
        // The user clicks into the window and opens its File menu.
        Trans->FormActivate(Trans);
        SendMessage(Trans->Handle(), WM_INITMENUPOPUP, static_cast<WPARAM>(Bar(1)->Handle()), 0);
        if (Trans->PrintButton->Enabled()) {
            ++printable;
            watchPrint();
            Trans->PrintButton->Click();
        }
        if (file->Enabled() && file->Items(9)->Enabled()) {
            ++printable;
            watchPrint();
            file->Items(9)->Click();
        }
        watchPrint();
        uint16_t key = 'P';
        Trans->FormKeyDown(Trans, key, TShiftState{ssCtrl});
        if (Trans->Display->MemoPaintBox->Visible()) ++memos;
        if (Main->Hardware->bSamplesSkipped) ++behind;
        if (Trans->ReadoutBar->TriggerLed->bLedOn() || !Trans->HintBar->Caption().empty())
            ++warnings;
    };
    Record();
    EachRecordTurn = nullptr;
    ASSERT_GT(turns, 10);
    ASSERT_GT(behind, 0) << "the polls kept up: no skipped sample to read back";
    EXPECT_EQ(printable, 0) << "print offered while recording";
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(memos, 0) << "memos shown while recording";
    EXPECT_EQ(warnings, 0) << "a gap warning without a gap";
    EXPECT_FALSE(Trans->ReadoutBar->TriggerLed->bLedOn());
    EXPECT_EQ(Trans->HintBar->Caption(), "");
    EXPECT_TRUE(Trans->PrintButton->Enabled());
    EXPECT_TRUE(Trans->Display->MemoPaintBox->Visible());
    EXPECT_EQ(Trans->Display->MemoComponent->MemoCount(), 1u);
}

// Erase with a comment memo on the record asks first. Cancel erases
// nothing: the record, its memo and its file's name stay, and it is saved as
// before. OK erases the record and the memo: the caption names no file and
// there is nothing to save or print; Save (menu and button) and Print (menu,
// button and Ctrl+P) say so and open no dialog.
TEST_F(RecorderRanges, EraseAsksFirstAndLeavesNothingToSaveOrPrint) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "agreed" : "cancelled");
        TearDown();
        SetUp();
        StartProgram();
        Main->bPrinterAvailable = true;
        TSettings& live = *Main->Setting;
        Press(Main->TransButton, true);
        live.SetmMeasureMode(mCh1);
        live.SetrTransSampleTime(0.001);
        live.SetlRecordLength(50);
        Application.ProcessMessages();
        Record();
        const auto save = [&] {
            MenuItemAt(Trans->MainMenu->Items(), {0, 5})->Click();
            Application.ProcessMessages();
        };
        Dialogs.AnswerFile(TempDir + "/record.dat");
        save();
        ASSERT_TRUE(FileExists(TempDir + "/record.dat"));
        ASSERT_NE(Trans->Caption().find("record.dat"), std::string::npos) << Trans->Caption();
        Trans->CommentButton->Click();
        ASSERT_EQ(Trans->Display->MemoComponent->MemoCount(), 1u);
        const TTraceBuffer trace = Trans->Display->GraphDisplay->TraceData[1];
        // The memo's box and pointer: a memo that moved would leave its
        // pointer drawn where it was as well.
        const auto memoPlace = [] {
            const TCommentMemo* m = Trans->Display->MemoComponent->GetMemo(1);
            return std::vector<int>{m->ShapeLeft(), m->ShapeTop(), m->LineWidth(), m->LineHeight()};
        };
        const std::vector<int> memoBefore = memoPlace();
        Dialogs.Boxes.clear();
        Dialogs.Answers.push_back(agree ? IDOK : IDCANCEL);
        // A question asked another way is refused (and fails below).
        MenuContext.ShowDialog = [](TMenuDialogRequest&) { return false; };
        Trans->EraseButton->Click();
        Application.ProcessMessages();
        MenuContext.ShowDialog = nullptr;
        ASSERT_EQ(Dialogs.Boxes.size(), 1u);
        EXPECT_EQ(Dialogs.Boxes[0].Text, Main->Texts->AppTextAt(46291));
        EXPECT_EQ(Trans->Display->MemoComponent->MemoCount(), agree ? 0u : 1u);
        EXPECT_EQ(Trans->Display->MemoPaintBox->Visible(), !agree);
        if (!agree) {
            EXPECT_TRUE(Trans->HoldsRecord());
            EXPECT_EQ(memoPlace(), memoBefore);
            EXPECT_NE(Trans->Caption().find("record.dat"), std::string::npos) << Trans->Caption();
            const TTraceBuffer& now = Trans->Display->GraphDisplay->TraceData[1];
            for (int c = 1; c <= Trans->Display->GraphDisplay->Width() - 1; ++c)
                ASSERT_EQ(now[2 * c], trace[2 * c]) << c;
            Dialogs.AnswerFile(TempDir + "/kept.dat");
            save();
            EXPECT_TRUE(FileExists(TempDir + "/kept.dat"));
            continue;
        }
        EXPECT_EQ(Trans->Caption().find('('), std::string::npos) << Trans->Caption();
        EXPECT_EQ(Trans->ReadoutBar->GetText(4), "") << "the erased record's date";
        EXPECT_EQ(Trans->ReadoutBar->GetText(5), "") << "the erased record's time";
        // Nothing to save or print, whichever way.
        int dialogs = 0;
        const auto print = [&](const std::function<void()>& way) {
            return [&dialogs, way] {
                Later([&dialogs] {
                    if (!HardcopyDlg->Visible()) return;
                    ++dialogs;
                    HardcopyDlg->SetModalResult(mrCancel);
                });
                way();
                Application.ProcessMessages();
            };
        };
        struct TWay {
            const char* What;
            std::function<void()> Do;
            int32_t Text;
        };
        const TWay ways[] = {
            {"File > Save measurement", save, 39975},
            {"the save button",
             [] {
                 Trans->SaveWavButton->Click();
                 Application.ProcessMessages();
             },
             39975},
            {"File > Print", print([] {
                 MenuItemAt(Trans->MainMenu->Items(), {0, 9})->Click();
             }),
             46200},
            {"the print button", print([] { Trans->PrintButton->Click(); }), 46200},
            {"Ctrl+P", print([] {
                 uint16_t key = 'P';
                 Trans->FormKeyDown(Trans, key, TShiftState{ssCtrl});
             }),
             46200},
        };
        for (const TWay& way : ways) {
            SCOPED_TRACE(way.What);
            Dialogs.Boxes.clear();
            Dialogs.Calls.clear();
            Dialogs.AnswerFile(TempDir + "/erased.dat");
            way.Do();
            Dialogs.FileAnswers.clear();
            EXPECT_FALSE(FileExists(TempDir + "/erased.dat"));
            ASSERT_EQ(Dialogs.Boxes.size(), 1u);
            EXPECT_EQ(Dialogs.Boxes[0].Text, Main->Texts->AppTextAt(way.Text));
            for (const auto& call : Dialogs.Calls)
                EXPECT_NE(call.Kind, TRecordingDialogService::kSaveFile) << "a save dialog";
            EXPECT_EQ(dialogs, 0) << "the print dialog";
            EXPECT_EQ(Trans->Caption().find('('), std::string::npos) << Trans->Caption();
        }
    }
}

// On the simulated instrument on LPT1 and over USB.
class StoppedRecord : public RecorderRanges, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        RecorderRanges::SetUp();
        UsbAccess().ForgetSettings();
        if (std::string(GetParam()) == "USB")
            WriteIni(
                "[Common]\nInterface=USB\n[Hardware]\nSimulator=On\nSimulatorConnection=USB\n");
    }
    void TearDown() override {
        RecorderRanges::TearDown();
        UsbAccess().ForgetSettings();
    }
};

// The oscilloscope measuring, then a recorder record of 1000 samples (Ch1)
// stopped at 40 %: the record keeps its length, its unrecorded rest shows no
// sample. The screen, the page and the saved file agree on 1000 samples with
// the trace ending where the record stopped, and the oscilloscope comes back
// with its own length and sample frequency. Channel 2, switched on after the
// record, holds no sample of it: neither the screen nor the page draws it.
TEST_P(StoppedRecord, KeepsItsLengthEverywhere) {
    StartProgram();
    ASSERT_EQ(Main->Hardware->sInterface, GetParam());
    TSettings& live = *Main->Setting;
    Press(Main->ScopeButton, true);
    live.SetmMeasureMode(mCh12);
    live.SetrSampleFrequency(50000);
    live.SetlRecordLength(2000);
    Measure(300);
    Press(Main->TransButton, true);
    live.SetmMeasureMode(mCh1);
    live.SetrTransSampleTime(0.01);
    live.SetlRecordLength(1000);
    Application.ProcessMessages();
    EachRecordTurn = [this] {
        if (Main->bTransientRecording && Main->Hardware->lTransientIndex >= 400)
            Trans->StopButtonClick(Trans->StopButton);
    };
    Record();
    EachRecordTurn = nullptr;
    // The samples the record holds: those the driver counts, but for the last
    // ones its read-back may bring without a sample.
    const int32_t counted = Main->Hardware->lRecordedSamples;
    int32_t n = 0;
    for (int32_t i = 0; i < counted; ++i)
        if (Main->Hardware->ChannelData[1][i] != kNoSample) n = i + 1;
    ASSERT_GE(n, 390);
    ASSERT_LE(n, 410);
    // The screen.
    EXPECT_EQ(Trans->ShownRecordLength(), 1000);
    EXPECT_EQ(Trans->ReadoutBar->GetText(1), "1000" + Main->Texts->AppTextAt(7013));
    EXPECT_EQ(Trans->Display->HorAxis->RecordLength(), 1000);
    EXPECT_EQ(Trans->ScrollBar->nMax(), 1000);
    const TGraphDisplay* graph = Trans->Display->GraphDisplay;
    const auto lastColumn = [](const auto& columns, int32_t count) {
        int32_t last = 0;
        for (int32_t c = 1; c <= count; ++c)
            if (columns[2 * static_cast<size_t>(c) - 1] != NoTraceColumn) last = c;
        return last;
    };
    const int32_t screenColumns = graph->Width() - 1;
    EXPECT_NEAR(lastColumn(graph->TraceData[1], screenColumns), screenColumns * n / 1000.0, 2);
    // The page.
    const auto page = [] {
        SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyTrans, 1400, 1000);
        HardCopyPage.LegendOffset = 0;
        TRecordingCanvas canvas(1400, 1000);
        DrawHardCopy(&canvas);
        std::vector<std::string> texts;
        for (const std::string& line : canvas.Lines())
            if (line.rfind("TextOut(", 0) == 0) texts.push_back(line.substr(line.find('"')));
        return texts;
    };
    std::vector<std::string> printed = page();
    const std::string lengthText =
        Main->Texts->AppTextAt(4810) + "1000" + Main->Texts->AppTextAt(7013);
    bool lengthPrinted = false;
    for (const std::string& t : printed)
        if (t.rfind("\"" + lengthText + "\"", 0) == 0) lengthPrinted = true;
    EXPECT_TRUE(lengthPrinted) << lengthText;
    int32_t gw = HardCopyLayout.GraticuleWidth;
    ComputeTraceColumns(1);
    EXPECT_NEAR(lastColumn(HardCopyColumns(), gw - 1), (gw - 2) * n / 1000.0, 3);
    // The file, binary and text: 1000 positions, the measured ones and no
    // sample after them; opened again, it shows the same.
    for (const TFileType layout : {ftBinary, ftASCII}) {
        SCOPED_TRACE(layout == ftBinary ? "binary" : "text");
        Main->asApplicationSetting->SetftDataFileType(layout);
        const std::string file = TempDir + (layout == ftBinary ? "/stopped.dat" : "/stopped-text.dat");
        Dialogs.AnswerFile(file);
        MenuItemAt(Trans->MainMenu->Items(), {0, 5})->Click();
        Application.ProcessMessages();
        const std::string settingsFile = ChangeFileExt(file, "." + Main->Texts->AppTextAt(5424));
        EXPECT_EQ(TIniFile(settingsFile).ReadInteger("Horizontal", "RecordLength", 0), 1000);
        Dialogs.AnswerFile(file);
        MenuItemAt(Trans->MainMenu->Items(), {0, 6})->Click();
        Application.ProcessMessages();
        ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Boxes[0].Text;
        const uint16_t* ch1 = Main->Hardware->ChannelData[1];
        int32_t held = 0;
        for (int32_t i = 0; i < 1000; ++i)
            if (ch1[i] != kNoSample) held = i + 1;
        EXPECT_EQ(held, n) << "the last sample held";
        EXPECT_EQ(Trans->ShownRecordLength(), 1000);
        EXPECT_EQ(Trans->ReadoutBar->GetText(1), "1000" + Main->Texts->AppTextAt(7013));
        EXPECT_NEAR(lastColumn(graph->TraceData[1], screenColumns), screenColumns * n / 1000.0, 2);
    }
    // Channel 2 after the record: its axis, no trace, on screen and page.
    MenuItemAt(Trans->MainMenu->Items(), {1, 4})->Click(); // Measure > Ch1 and Ch2
    Application.ProcessMessages();
    ASSERT_EQ(live.mMeasureMode(), mCh12);
    Trans->DrawSignals();
    EXPECT_TRUE(Trans->Display->VerticalAxis(2)->Visible());
    EXPECT_EQ(lastColumn(graph->TraceData[2], screenColumns), 0) << "channel 2 drawn";
    EXPECT_NEAR(lastColumn(graph->TraceData[1], screenColumns), screenColumns * n / 1000.0, 2);
    printed = page();
    gw = HardCopyLayout.GraticuleWidth;
    ComputeTraceColumns(2);
    EXPECT_EQ(lastColumn(HardCopyColumns(), gw - 1), 0) << "channel 2 printed";
    int labels = 0;
    for (const std::string& t : printed)
        if (t.rfind("\"C2\"", 0) == 0) ++labels;
    EXPECT_EQ(labels, 0) << "channel 2's label";
    // The oscilloscope comes back on its own record.
    Press(Main->TransButton, false);
    ASSERT_TRUE(Scope->Visible());
    EXPECT_EQ(live.lRecordLength(), 2000);
    EXPECT_EQ(live.rSampleFrequency(), 50000);
}

INSTANTIATE_TEST_SUITE_P(Paths, StoppedRecord, ::testing::Values("LPT1", "USB"));

// The recorder opens on its whole time axis each time: on a fresh home, after
// the oscilloscope zoomed into its record, and after T and a zoom in the
// recorder before it was closed; its axis spans the record it is set for.
TEST_F(RecorderRanges, TheRecorderOpensOnItsWholeTimeAxis) {
    StartProgram();
    TSettings& live = *Main->Setting;
    const auto wholeAxis = [&] {
        const THorizontalAxis* axis = Trans->Display->HorAxis;
        EXPECT_EQ(live.rHorGain(), 1.0L);
        EXPECT_EQ(live.lHorOffset(), 0);
        EXPECT_EQ(Trans->ScrollBar->nPosition(), 0);
        EXPECT_EQ(axis->Labels(0)->Caption(), "0s");
        EXPECT_EQ(axis->Labels(10)->Caption(), "10.00s"); // 1000 samples 10 ms apart
    };
    struct TWay {
        const char* What;
        std::function<void()> Before;
    };
    const TWay ways[] = {{"opened", [] {}},
                         {"reopened", [] {}},
                         {"reopened after the oscilloscope zoomed in",
                          [&] {
                              Press(Main->ScopeButton, true);
                              live.SetrHorGain(2);
                              live.SetlHorOffset(500);
                              Measure(100);
                              Press(Main->ScopeButton, false);
                          }},
                         {"reopened after T and a zoom", [&] {
                              Press(Main->TransButton, true);
                              uint16_t t = 'T';
                              Trans->FormKeyDown(Trans, t, TShiftState{});
                              uint16_t up = VK_UP;
                              Trans->FormKeyDown(Trans, up, TShiftState{});
                              Application.ProcessMessages();
                              ASSERT_GT(live.rHorGain(), 1.0L);
                              Press(Main->TransButton, false);
                          }}};
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.What);
        way.Before();
        Press(Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        ASSERT_EQ(live.lRecordLength(), 1000);
        ASSERT_EQ(live.rTransSampleTime(), Extended(0.01));
        wholeAxis();
        Press(Main->TransButton, false);
    }
}

} // namespace
} // namespace kardeno::test
