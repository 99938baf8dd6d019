// The measuring-time dialog shown for real by the recorder's Timebase
// command (offscreen): its size and place over the recorder, the radio
// buttons' modes, typing with red entries and the result line, the
// corrections when an edit is left, and what the caller takes back after OK
// by Enter (the caret still in an edit) and by a click.
#include "support_menus.h"

#include "components/support_numkeys.h"
#include "dialogs/dialog_fixture.h"
#include "instruments/menus/hormenu.h"
#include "instruments/recorder/transfr.h"
#include "platform/graphics.h"
#include "platform/scopeexit.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class TransFreqDialogRun : public MenuFixture {
protected:
    TSettings& S() { return *Services->Setting; }
    // Opens the dialog through Timebase item 0; act runs once it shows.
    void RunDialog(const std::function<void(TTransFreqDlg*)>& act) {
        MenuContext.ShowDialog = nullptr;
        Later([act] {
            TTransFreqDlg* dlg = FindForm<TTransFreqDlg>();
            ASSERT_NE(dlg, nullptr);
            dlg->SetFocus(); // activates it, as the desktop does on showing
            act(dlg);
            if (dlg->ModalResult() == mrNone) dlg->CancelBtn->Click();
        });
        HorizontalMenuClickHandler(TransBar({6, 0}));
    }
    static void Retype(TNumberEdit* edit, const char* text) {
        edit->SelectAll();
        TypeKeys(edit, text);
    }
};

TEST_F(TransFreqDialogRun, CentredOverTheRecorderWithItsModesAndCorrections) {
    StartUp();
    // The screen as the launcher records it at start-up.
    const TRect savedClip = std::exchange(ScreenClipRect, Rect(0, 0, 1280, 1024));
    TAtExit restore{[savedClip] { ScreenClipRect = savedClip; }};
    TransWindow->SetBounds(40, 30, 720, 520);
    S().SetrTransSampleTime(0.1L);
    S().SetlRecordLength(1000);
    RunDialog([](TTransFreqDlg* dlg) {
        // Size, place and title.
        EXPECT_EQ(dlg->ClientWidth(), 532);
        EXPECT_EQ(dlg->ClientHeight(), 305);
        // Centred with the frame its style gets: the centre of the frame lies
        // on the recorder's (within half a frame where no window of its
        // style had one yet).
        EXPECT_NEAR(dlg->Left() + dlg->Width() / 2, 40 + 720 / 2, 2);
        EXPECT_NEAR(dlg->Top() + dlg->Height() / 2, 30 + 520 / 2, 2);
        EXPECT_EQ(dlg->TitleLabel->Left(), 532 / 2 - dlg->TitleLabel->Width() / 2);
        EXPECT_EQ(dlg->Caption(), "a15163");

        // Radio button 1 at the start: points and interval.
        EXPECT_TRUE(dlg->RadioButton1->Checked());
        EXPECT_EQ(dlg->byMode, tfPointsAndInterval);
        EXPECT_EQ(dlg->Label8->Caption(), "a15607 100.00 a7044");
        EXPECT_EQ(dlg->LimitLabel2->Caption(), "1 .. 65520");
        dlg->RadioButton3->SetChecked(true);
        EXPECT_EQ(dlg->byMode, tfTotalAndInterval);
        EXPECT_EQ(dlg->EditLabel2->Caption(), "a15607");
        EXPECT_EQ(dlg->LimitLabel2->Caption(), "a15940");
        EXPECT_EQ(dlg->Edit2->Value(), 100);
        EXPECT_EQ(dlg->Label8->Caption(), "a15718 1000 a7075");
        dlg->RadioButton2->SetChecked(true);
        EXPECT_EQ(dlg->byMode, tfPointsAndTotal);
        EXPECT_EQ(dlg->EditLabel1->Caption(), "a15607");
        EXPECT_EQ(dlg->Edit1->Value(), 100);
        EXPECT_EQ(dlg->Edit2->Value(), 1000);

        // Mode 0: 1 s over 1000 points is too short an interval.
        dlg->Edit1->SetFocus();
        Retype(dlg->Edit1, "1");
        EXPECT_EQ(dlg->Edit1->Font()->Color(), clRed);
        EXPECT_EQ(dlg->Label8->Caption(), "a15829 0.00 a7044");
        // 0 points typed: the result line stays.
        dlg->Edit2->SetFocus(); // leaving the total: 0.01 s, 100 points
        EXPECT_EQ(dlg->Edit2->Value(), 100);
        EXPECT_EQ(dlg->rSampleInterval, 0.01L);
        EXPECT_EQ(dlg->lPoints, 100);
        EXPECT_EQ(dlg->Label8->Caption(), "a15829 0.01 a7044");
        Retype(dlg->Edit2, "0");
        EXPECT_EQ(dlg->Label8->Caption(), "a15829 0.01 a7044");

        // Mode 2: 10 s at 0.04 s.
        dlg->RadioButton3->SetChecked(true);
        dlg->Edit1->SetFocus();
        Retype(dlg->Edit1, "0.04");
        dlg->Edit2->SetFocus();
        Retype(dlg->Edit2, "10");
        EXPECT_EQ(dlg->Label8->Caption(), "a15718 250 a7075");
        // A million seconds: leaving the total gives the longest record.
        Retype(dlg->Edit2, "1000000");
        dlg->Edit1->SetFocus();
        EXPECT_EQ(dlg->lPoints, 65520);
        EXPECT_NEAR(double(dlg->Edit1->Value()), 1e6 / 65520, 1e-9);
        Retype(dlg->Edit1, "0.01");
        dlg->Edit2->SetFocus(); // leaving the interval: the total follows
        EXPECT_EQ(dlg->lPoints, 65520);
        EXPECT_NEAR(double(dlg->Edit2->Value()), 655.2, 1e-9);
        dlg->CancelBtn->Click();
    });
    // Cancel: the settings keep their values.
    EXPECT_EQ(S().rTransSampleTime(), 0.1L);
    EXPECT_EQ(S().lRecordLength(), 1000);
}

TEST_F(TransFreqDialogRun, OkByEnterCorrectsTheEditWithTheCaret) {
    StartUp();
    S().SetrTransSampleTime(0.01L);
    S().SetlRecordLength(1000);
    RunDialog([](TTransFreqDlg* dlg) {
        dlg->RadioButton3->SetChecked(true);
        dlg->Edit2->SetFocus();
        Retype(dlg->Edit2, "32760000");
        EXPECT_EQ(dlg->Edit2->Font()->Color(), clRed);
        // Enter presses OK while the caret stays in the total edit.
        dlg->Perform(CM_DIALOGKEY, VK_RETURN, 0);
        EXPECT_EQ(dlg->ModalResult(), mrOk);
    });
    EXPECT_EQ(S().rTransSampleTime(), 500);
    EXPECT_EQ(S().lRecordLength(), 65520);
}

TEST_F(TransFreqDialogRun, OkByClickHoldsTheTypedPointsToTheLongestRecord) {
    StartUp();
    S().SetrTransSampleTime(0.1L);
    S().SetlRecordLength(1000);
    RunDialog([](TTransFreqDlg* dlg) {
        dlg->Edit2->SetFocus();
        Retype(dlg->Edit2, "70000");
        EXPECT_EQ(dlg->Edit2->Font()->Color(), clRed);
        dlg->OKBtn->Click();
    });
    EXPECT_EQ(S().rTransSampleTime(), 0.1L);
    EXPECT_EQ(S().lRecordLength(), 65520);
}

TEST_F(TransFreqDialogRun, FewerThanOnePointTurnsThePointsEditRed) {
    StartUp();
    S().SetrTransSampleTime(0.1L);
    S().SetlRecordLength(1000);
    RunDialog([](TTransFreqDlg* dlg) {
        ASSERT_EQ(dlg->byMode, tfPointsAndInterval);
        dlg->Edit2->SetFocus();
        Retype(dlg->Edit2, "0");
        EXPECT_EQ(dlg->Edit2->Font()->Color(), clRed);
        EXPECT_EQ(dlg->Label8->Caption(), "a15607 0.00 a7044");
        Retype(dlg->Edit2, "20");
        EXPECT_EQ(dlg->Edit2->Font()->Color(), clWindowText);
        EXPECT_EQ(dlg->Label8->Caption(), "a15607 2.00 a7044");
    });
}

TEST_F(TransFreqDialogRun, UsbInstrumentsOfSomeTypesShowTheirOwnPointsLimit) {
    StartUp();
    Driver->sInterface = "USB";
    Driver->byInstrumentType = 9;
    RunDialog([](TTransFreqDlg* dlg) { EXPECT_EQ(dlg->LimitLabel2->Caption(), "a16051"); });
}

} // namespace
