// The recorder's popups as a user reaches them: a right click on each opener
// (read-out, vertical axes, graph with cursors, comment, zoom and full-view
// buttons, time axis, scroll bar) opens its menu for the recorder, and the
// menu's command acts on the recorder. The oscilloscope's popups are shared
// objects; the horizontal one is the recorder's own.
#include "recorder_window.h"
#include "trans_fixture.h"

#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/numedit.h"
#include "components/scrolbar.h"
#include "components/vertaxis.h"
#include "components/vscursor.h"
#include "dialogs/confirm.h"
#include "dialogs/dialog_fixture.h"
#include "instruments/recorder/transfr.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// A recorder whose zoom box answers from a script.
class TZoomTrans : public TTrans {
public:
    using TTrans::TTrans;
    TZoomResult Next;
    TZoomResult ZoomBoxResult() override { return Next; }
};

class RecorderPopups : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        UseRecorderColours(*Services.asApplicationSetting);
        R = OpenRecorderBesideScope<TZoomTrans>(Services, *Kx, Scope1);
        TSettings& s = S();
        s.SetmMeasureMode(mCh12);
        s.SetlRecordLength(1000);
        s.SetlPostSamples(1000);
        s.SetrTransSampleTime(0.01L);
        ShowRecorderAt835x626(*R);
        Application.ProcessMessages();
        // Every popup that opens is logged with its opener, then closed.
        Popups.emplace();
    }
    void TearDown() override {
        Popups.reset();
        R->Free();
        Scope1->Free();
        MenuContext = TMenuContext{};
        RecorderFixture::TearDown();
    }
    TSettings& S() { return *Services.Setting; }
    // A right click in the middle of control, as the mouse makes it; the
    // menu that opened (it must show) and its opener.
    TPopupMenu* RightClick(TControl* control) {
        Popups->Clear();
        const TPoint at =
            control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2));
        ClickAt(R, R->ScreenToClient(at), Qt::RightButton);
        Application.ProcessMessages();
        EXPECT_EQ(Popups->Opened.size(), 1u) << control->Name();
        EXPECT_EQ(Popups->Shown, 1) << control->Name();
        if (Popups->Opened.size() != 1) return nullptr;
        EXPECT_EQ(Popups->Opened[0].second, control) << control->Name();
        return Popups->Opened[0].first;
    }
    // The item's command, as the menu posts it when chosen.
    static void Choose(TMenuItem* item) {
        ASSERT_NE(item, nullptr);
        item->Click();
        Application.ProcessMessages();
    }

    TScope* Scope1 = nullptr;
    TZoomTrans* R = nullptr;
    std::optional<TPopupLog> Popups;
};

TEST_F(RecorderPopups, SharedPopupsOpenForTheRecorderAndActOnIt) {
    // Read-out, math box: the oscilloscope's math menu; math off.
    S().SetmmMathMode(mmCh1plusCh2);
    R->UpdateControls();
    EXPECT_EQ(RightClick(R->ReadoutBar->SlotLabel(2)), Scope1->MathMenu);
    Choose(MenuItemAt(Scope1->MathMenu, {0}));
    EXPECT_EQ(S().mmMathMode(), mmNone);

    // Where the math box shows no text ("No math" is short; its right end
    // is empty), it opens the same menu.
    S().SetmmMathMode(mmNone);
    R->UpdateControls();
    {
        const TBevel* box = R->ReadoutBar->TrigBevel;
        const TLabel* math = R->ReadoutBar->SlotLabel(2);
        const TPoint empty = R->ReadoutBar->ClientToScreen(
            TPoint(box->Left() + box->Width() - 4, math->Top() + math->Height() / 2));
        ASSERT_LT(math->Left() + math->Width(), box->Left() + box->Width() - 4);
        Popups->Opened.clear();
        ClickAt(R, R->ScreenToClient(empty), Qt::RightButton);
        Application.ProcessMessages();
        ASSERT_EQ(Popups->Opened.size(), 1u);
        EXPECT_EQ(Popups->Opened[0].first, Scope1->MathMenu);
    }

    // Each vertical axis: the channel-adjust menu for that channel; its
    // coupling command sets the recorder's channel. The oscilloscope's "show
    // trace" item, which would not act on the recorder, is not offered.
    for (int ch : {2, 1}) {
        S().SetCoupling(ch, 1);
        EXPECT_EQ(RightClick(R->Display->VerticalAxis(ch)), Scope1->ChannelAdjustMenu);
        EXPECT_EQ(Scope1->MenuChannel, ch);
        EXPECT_FALSE(MenuItemAt(Scope1->ChannelAdjustMenu, {12})->Visible());
        Choose(MenuItemAt(Scope1->ChannelAdjustMenu, {1, 0}));
        EXPECT_EQ(S().GetCoupling(ch), 0) << ch;
    }

    // The graph with the cursors on: the cursors menu for the recorder;
    // "no cursors" switches the recorder's cursors off.
    S().SetctTransCursorType(ctLargeCursors);
    R->ApplySettings();
    Application.ProcessMessages();
    TControl* graphOpener = R->Display->Cursors->Visible()
                                ? static_cast<TControl*>(R->Display->Cursors)
                                : static_cast<TControl*>(R->Display->GraphDisplay);
    EXPECT_EQ(RightClick(graphOpener), Scope1->CursorsMenu);
    EXPECT_EQ(Scope1->CursorsMenu->Tag(), dtTrans);
    Choose(MenuItemAt(Scope1->CursorsMenu, {0}));
    EXPECT_EQ(S().ctTransCursorType(), ctNoCursors);

    // The comment button: remove the recorder's memos.
    R->CommentButtonClick(R);
    ASSERT_EQ(R->Display->MemoComponent->MemoCount(), 1u);
    EXPECT_EQ(RightClick(R->CommentButton), Scope1->RemoveMemosMenu);
    EXPECT_TRUE(Scope1->RemoveAllMemos->Enabled());
    // The program's own question, laid out with both buttons; yes.
    bool asked = false;
    WhenShown<TConfirmDlg>([&](TConfirmDlg* dlg) {
        asked = true;
        EXPECT_TRUE(dlg->OKBtn->Visible());
        EXPECT_GT(dlg->OKBtn->Left(), 0);
        EXPECT_GT(dlg->CancelBtn->Left(), dlg->OKBtn->Left());
        dlg->OKBtn->Click();
    });
    Choose(Scope1->RemoveAllMemos);
    EXPECT_TRUE(asked);
    EXPECT_EQ(R->Display->MemoComponent->MemoCount(), 0u);

    // A full-view button: the vertical-view menu; "full" gives the channel
    // its whole range back.
    S().SetOffset(2, 0.5L);
    S().SetGain(2, 4);
    EXPECT_EQ(RightClick(R->FullViewBtns[2]), Scope1->VertViewMenu);
    Choose(MenuItemAt(Scope1->VertViewMenu, {0}));
    EXPECT_EQ(S().GetOffset(2), 0);
    EXPECT_EQ(S().GetGain(2), 1);
}

TEST_F(RecorderPopups, UndoZoomAfterTwoZoomsRestoresTheFirstZoomsView) {
    S().SetSensitivity(1, 4);
    auto zoom = [this](Extended gain, Extended offset, Extended horGain, Extended start) {
        R->Next = TZoomResult{};
        R->Next.rZoomStart = start;
        R->Next.rZoomHorGain = horGain;
        for (int n = 1; n <= 2; ++n) {
            R->Next.rZoomGain[n] = gain;
            R->Next.rZoomOffset[n] = offset;
        }
        R->DisplayStopZoom(R);
    };
    zoom(2, 1, 4, 1.0L);
    const Extended gain1 = S().GetGain(1), offset1 = S().GetOffset(1);
    const Extended horGain1 = S().rHorGain();
    const int32_t horOffset1 = S().lHorOffset();
    zoom(8, -0.5L, 16, 3.0L);
    ASSERT_NE(S().rHorGain(), horGain1);

    EXPECT_EQ(RightClick(R->ZoomButton), Scope1->UndoZoomMenu);
    EXPECT_TRUE(Scope1->Undo1->Enabled());
    Choose(Scope1->Undo1);
    EXPECT_EQ(S().GetGain(1), gain1);
    EXPECT_EQ(S().GetOffset(1), offset1);
    EXPECT_EQ(S().rHorGain(), horGain1);
    EXPECT_EQ(S().lHorOffset(), horOffset1);
    EXPECT_EQ(R->nZoomHistoryIndex, 1);
}

TEST_F(RecorderPopups, TimeAxisReadOutAndScrollBarOpenTheRecordersHorizontalMenu) {
    ASSERT_NE(R->HorizontalMenu, nullptr);
    R->UpdateControls();
    EXPECT_EQ(RightClick(R->ReadoutBar->SlotLabel(0)), R->HorizontalMenu);
    EXPECT_EQ(RightClick(R->ScrollBar), R->HorizontalMenu);
    EXPECT_EQ(RightClick(R->Display->HorAxis), R->HorizontalMenu);
    // Its first command, the measuring time, sets the recorder's record.
    WhenShown<TTransFreqDlg>([](TTransFreqDlg* dlg) {
        dlg->SetFocus(); // activated, as the desktop does on showing
        dlg->Edit2->SetFocus();
        dlg->Edit2->SetValue(500);
        dlg->OKBtn->Click();
    });
    Choose(MenuItemAt(R->HorizontalMenu, {0}));
    EXPECT_EQ(S().lRecordLength(), 500);
    EXPECT_EQ(S().rTransSampleTime(), 0.01L);
}

} // namespace
} // namespace kardeno::test
