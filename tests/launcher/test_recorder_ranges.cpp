// The transient recorder in the program as its main block makes it, on the
// simulated instrument (channel 1 a 1 kHz sine of 1 Vpp, sampled slowly):
// the menus stay locked for the whole record, whatever runs after the lock,
// printing and the comment memos wait for its end, and a finished record
// keeps the range it was measured with when another one is chosen for the
// next record: its drawing, its values and what is saved of it stay as they
// were. Erase leaves no record: the memos go once the user agrees, the
// caption names no file and there is nothing to save.
#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/led.h"
#include "components/readout.h"
#include "components/vertaxis.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "instruments/files/printdlg.h"
#include "instruments/recorder/trans.h"
#include "instruments/shared/valueswin.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/extctrls.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/support_later.h"
#include "platform/sysutils.h"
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

// Erase with a comment memo on the record: the memos go only once the user
// agrees; either way the record is gone, the caption names no file and
// there is nothing to save: File > Save measurement and the save button say
// so and write no file.
TEST_F(RecorderRanges, EraseAsksForTheMemosAndLeavesNothingToSave) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "agreed" : "refused");
        TearDown();
        SetUp();
        StartProgram();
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
        std::vector<std::string> asked;
        MenuContext.ShowDialog = [&](TMenuDialogRequest& r) {
            asked.push_back(r.Prompt);
            return agree;
        };
        Trans->EraseButton->Click();
        Application.ProcessMessages();
        EXPECT_EQ(asked, std::vector<std::string>{Main->Texts->AppTextAt(41557)});
        EXPECT_EQ(Trans->Display->MemoComponent->MemoCount(), agree ? 0u : 1u);
        EXPECT_EQ(Trans->Display->MemoPaintBox->Visible(), !agree);
        EXPECT_EQ(Trans->Caption().find('('), std::string::npos) << Trans->Caption();
        // Nothing to save, whichever way.
        const std::function<void()> ways[] = {save, [] {
                                                  Trans->SaveWavButton->Click();
                                                  Application.ProcessMessages();
                                              }};
        for (const auto& way : ways) {
            Dialogs.Boxes.clear();
            Dialogs.Calls.clear();
            Dialogs.AnswerFile(TempDir + "/erased.dat");
            way();
            Dialogs.FileAnswers.clear();
            EXPECT_FALSE(FileExists(TempDir + "/erased.dat"));
            ASSERT_EQ(Dialogs.Boxes.size(), 1u);
            EXPECT_EQ(Dialogs.Boxes[0].Text, Main->Texts->AppTextAt(39975));
            for (const auto& call : Dialogs.Calls)
                EXPECT_NE(call.Kind, TRecordingDialogService::kSaveFile) << "a save dialog";
            EXPECT_EQ(Trans->Caption().find('('), std::string::npos) << Trans->Caption();
        }
        MenuContext.ShowDialog = nullptr;
    }
}

} // namespace
} // namespace kardeno::test
