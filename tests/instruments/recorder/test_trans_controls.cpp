// The recorder window's settings push, controls refresh, layout, events,
// cursors, values window, caption and simple mode, headless on the real
// components.
#include "trans_fixture.h"

#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/scrolbar.h"
#include "components/speedbtn.h"
#include "components/vertaxis.h"
#include "components/vscursor.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/grids.h"
#include "platform/scopeexit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Counts its layouts.
class TCountingTrans : public TSinkTrans {
public:
    using TSinkTrans::TSinkTrans;
    // Layouts asked for from outside (not those a layout causes itself).
    int Resizes = 0;
    // Nesting level of FormResize. A layout that moves components can bring on another resize, and
    // only a call that finds Depth at 0 is counted.
    int Depth = 0;
    void FormResize(TObject* Sender) override {
        if (Depth == 0) ++Resizes;
        ++Depth;
        // Lowers Depth on every way out of the function, an exception included, so that later
        // layouts are still counted as outer ones.
        TAtExit done{[this] { --Depth; }};
        TSinkTrans::FormResize(Sender);
    }
};

// Each test calls MakeWithMenus first, since SetUp creates no window. Bar and the checks work on
// W, and TearDown frees whatever was made.
class TransControls : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        // The # in these texts is replaced by the channel number: "full #" becomes "full 2" in the
        // hint of channel 2's button. Known texts here let the tests compare hints, read-outs and
        // captions exactly.
        for (auto [slot, text] :
             std::initializer_list<std::pair<int, const char*>>{{7044, " /S"},
                                                                {7013, " samples"},
                                                                {7540, "Ch#"},
                                                                {15052, "Trans"},
                                                                {21157, "full #"},
                                                                {21268, "top #"},
                                                                {21379, "bottom #"},
                                                                {21490, "user #"},
                                                                {7478, "x1"},
                                                                {7509, "x10"}})
            PutText(*Services.Texts, true, slot, text);
        // The labels of the math modes, which UpdateControls writes into the third field of the
        // read-out bar.
        for (auto [slot, text] : std::initializer_list<std::pair<int, const char*>>{
                 {5228, "none"}, {5264, "1+2"}, {5300, "1-2"}, {5336, "2-1"}})
            PutText(*Services.Texts, false, slot, text);
    }
    // The recorder goes before the oscilloscope, because its menus share the oscilloscope's
    // popups. bStandardDpi is global and one layout test switches it off, so it is put back here
    // for the tests that follow.
    void TearDown() override {
        if (W) W->Free();
        W = nullptr;
        if (Scope1) {
            MenuContext.Scope = nullptr;
            Scope1->Free();
        }
        MenuContext.Trans = nullptr;
        bStandardDpi = true;
        RecorderFixture::TearDown();
    }
    // The window with its menus built from an oscilloscope's.
    TCountingTrans* MakeWithMenus(int channels) {
        // The channel count and the menu context are set before either window is created.
        // BuildMenus comes last, once the context names both the oscilloscope and the recorder.
        Kx->nChannels = static_cast<uint16_t>(channels);
        MenuContext.Main = &Services;
        MenuContext.Hardware = Kx.get();
        Scope1 = Create<TScope>(nullptr);
        MenuContext.Scope = Scope1;
        C = Create<TCountingTrans>(nullptr);
        // C and W are the same object: C gives access to the layout count, and only W is freed.
        W = C;
        W->Sink.W = 502;
        W->Sink.H = 258;
        MenuContext.Trans = W;
        W->BuildMenus();
        return C;
    }
    TMenuItem* Bar(int i) { return W->MainMenu->Items()->Items(i); }
    TSettings& S() { return *Services.Setting; }
    TScope* Scope1 = nullptr;
    TCountingTrans* C = nullptr;
};

} // namespace

// ------------------------------------------------------------ views and hints

TEST_F(TransControls, FullViewButtonShowsTheChannelsView) {
    MakeWithMenus(2);
    S().SetSensitivity(2, 2.0);
    // The offset decides the view exactly, with no tolerance. At gain 0.5 an offset of 1.0 is the
    // top view (tag 2) and -1.0 the bottom view (tag 3), but the next representable number above
    // 1.0 already counts as a user view (tag 4).
    struct Case {
        Extended offset, gain;
        int tag;
        const char* hint;
    } cases[] = {
        {0, 1, 1, "full 2"},
        {1.0, 0.5, 2, "top 2"},
        {-1.0, 0.5, 3, "bottom 2"},
        {std::nextafter(1.0L, 2.0L), 0.5, 4, "user 2"},
    };
    for (const Case& c : cases) {
        S().SetGain(2, c.gain);
        S().SetOffset(2, c.offset);
        W->UpdateControls();
        EXPECT_EQ(W->FullViewBtns[2]->Tag(), c.tag);
        EXPECT_EQ(W->FullViewBtns[2]->Hint(), c.hint);
    }
    // The same view again leaves glyph and hint alone.
    W->FullViewBtns[2]->SetHint("kept");
    W->UpdateControls();
    EXPECT_EQ(W->FullViewBtns[2]->Hint(), "kept");
}

TEST_F(TransControls, LanguageChangeKeepsTheHintOfTheViewShown) {
    MakeWithMenus(2);
    S().SetSensitivity(1, 2.0);
    S().SetGain(1, 0.5);
    S().SetOffset(1, -1.0);
    W->UpdateControls();
    ASSERT_EQ(W->FullViewBtns[1]->Tag(), 3);
    // Only the bottom view's text changes. The hint must be rebuilt from the view the button's tag
    // stands for, here tag 3, and not fall back to the full view's text.
    PutText(*Services.Texts, true, 21379, "lower half #");
    W->ApplyLanguageHints();
    EXPECT_EQ(W->FullViewBtns[1]->Hint(), "lower half 1");
}

// ------------------------------------------------------------ controls refresh

TEST_F(TransControls, HorizontalViewEnablesMenuItemAndButton) {
    MakeWithMenus(2);
    // Item and button follow different rules. A gain of 1.005 enables the button but not the item,
    // 1.01 enables both, and an offset of 5 at gain 1 enables the button alone.
    struct Case {
        Extended gain;
        int32_t offset;
        bool item, button;
    } cases[] = {
        {1.005, 0, false, true},
        {1.01, 0, true, true},
        {1, 0, false, false},
        {1, 5, false, true},
    };
    TMenuItem* item4 = Bar(6)->Items(4);
    for (const Case& c : cases) {
        S().SetrHorGain(c.gain);
        S().SetlHorOffset(c.offset);
        W->UpdateControls();
        EXPECT_EQ(item4->Enabled(), c.item) << double(c.gain);
        EXPECT_EQ(W->TimebaseFullViewButton->Enabled(), c.button) << double(c.gain);
    }
}

TEST_F(TransControls, SettingsReachAxesScrollBarMemosAndValuesWindow) {
    MakeWithMenus(2);
    S().SetlRecordLength(2000);
    // The axis takes a frequency, the settings hold a time: 0.5 per sample reaches the axis as 1 /
    // 0.5 = 2.
    S().SetrTransSampleTime(0.5);
    S().SetrHorGain(4);
    S().SetlHorOffset(300);
    S().SetSensitivity(2, 8);
    S().SetGain(2, 2);
    S().SetOffset(2, 1.5);
    S().SetInvert(2, 1);
    // With this time base the values window gets -1.0 as its start moment, whatever the measure
    // moment is. Only real time, set further down, passes the stored moment on.
    S().SetafTransTimebase(afSampleTime);
    W->ApplySettings();
    TVerticalAxis* axis = W->Display->VerticalAxis(2);
    EXPECT_EQ(axis->rGain(), 2);
    EXPECT_EQ(axis->rOffset(), 1.5);
    EXPECT_EQ(axis->rSensitivity(), 8);
    EXPECT_EQ(axis->Invert(), itInvertOn);
    EXPECT_EQ(W->Display->HorAxis->RecordLength(), 2000);
    EXPECT_DOUBLE_EQ(W->Display->HorAxis->SampleFrequency(), 2);
    EXPECT_EQ(W->Display->HorAxis->HorGain(), 4);
    EXPECT_EQ(W->Display->HorAxis->HorOffset(), 300);
    EXPECT_EQ(W->ScrollBar->nMax(), 2000);
    EXPECT_EQ(W->ScrollBar->rGain(), 4);
    EXPECT_EQ(W->ScrollBar->nPosition(), 300);
    const TCommentMemoComponent* memos = W->Display->MemoComponent;
    EXPECT_EQ(memos->Sensitivity(), 80.0);
    EXPECT_EQ(memos->TotalSamples(), 2000);
    EXPECT_EQ(memos->HorizontalOffset(), 300);
    EXPECT_EQ(memos->HorizontalGain(), 4);
    EXPECT_EQ(W->ValuesWindow->StartMoment, -1.0);
    EXPECT_TRUE(W->bRedrawPending);
    S().SetMeasureMoment(40000.5);
    S().SetafTransTimebase(afRealTime);
    W->ApplySettings();
    EXPECT_EQ(W->ValuesWindow->StartMoment, 40000.5);
}

TEST_F(TransControls, ChangedChannelBringsTheCursorTableEntryBack) {
    MakeWithMenus(2);
    S().SetlRecordLength(1000);
    // The order in an entry is left sample, right sample, left voltage, right voltage.
    S().TransCursors()[1] = {100, 700, 1.0, -2.0};
    // With every flag down, ApplySettings leaves the cursors where they are, so the table entry's
    // 1.0 must not show up yet. A single raised flag is enough to bring the whole entry back.
    S().bAreaChanged().Fill(false);
    W->ApplySettings();
    EXPECT_NE(W->Display->Cursors->LeftCursorVoltValue(), 1.0);
    S().bAreaChanged()[5] = true; // the time base
    W->ApplySettings();
    EXPECT_EQ(W->Display->Cursors->LeftCursorVoltValue(), 1.0);
    EXPECT_EQ(W->Display->Cursors->RightCursorVoltValue(), -2.0);
}

TEST_F(TransControls, MathNeedsBothChannels) {
    MakeWithMenus(2);
    // The math items belong to the oscilloscope's popup, which the recorder shares, so the effect
    // of the recorder's ApplySettings is read there.
    TMenuItem* math = Scope1->MathMenu->Items();
    S().SetmMeasureMode(mCh12);
    S().SetmmMathMode(mmCh1MinCh2);
    W->ApplySettings();
    EXPECT_TRUE(math->Items(2)->Enabled());
    EXPECT_EQ(S().mmMathMode(), mmCh1MinCh2);
    // Dropping channel 2 does more than disable items 2 to 4: the chosen mode in the settings is
    // also reset to mmNone, so no math curve stays selected that needs the channel.
    S().SetmMeasureMode(mCh1);
    W->ApplySettings();
    EXPECT_EQ(S().mmMathMode(), mmNone);
    for (int i = 2; i <= 4; ++i)
        EXPECT_FALSE(math->Items(i)->Enabled()) << i;
}

TEST_F(TransControls, ReadOutsAndMathLabels) {
    MakeWithMenus(2);
    // 0.1 is shown with a milli prefix and two decimals: 0.1 x 1000 gives "100.00m", followed by
    // the text " /S".
    S().SetrTransSampleTime(0.1);
    S().SetlRecordLength(1000);
    W->UpdateControls();
    EXPECT_EQ(W->ReadoutBar->GetText(0), "100.00m /S");
    EXPECT_EQ(W->ReadoutBar->GetText(1), "1000 samples");
    struct Case {
        TMathMode mode;
        const char* label;
    } cases[] = {
        {mmNone, "none"}, {mmCh1plusCh2, "1+2"}, {mmCh1MinCh2, "1-2"}, {mmCh2MinCh1, "2-1"}};
    for (const Case& c : cases) {
        S().SetmmMathMode(c.mode);
        W->UpdateControls();
        EXPECT_EQ(W->ReadoutBar->GetText(2), c.label);
    }
    S().SetmmMathMode(mmCh1MulCh2);
    W->UpdateControls();
    EXPECT_EQ(W->ReadoutBar->GetText(2), "2-1");
    // Unit labels: the title with the channel's number, the units below.
    EXPECT_EQ(W->UnitLabels[2]->Caption(), " Ch2\n " + S().GetUnits(2) + " ");
}

TEST_F(TransControls, NoCursorsClearsMarkersAndHidesTheValuesWindow) {
    MakeWithMenus(2);
    // The values window's visibility is checked below, so the recorder itself has to be on screen
    // first.
    W->Show();
    S().SetctTransCursorType(ctLargeCursors);
    W->ApplySettings();
    W->UpdateControls();
    EXPECT_TRUE(W->ValuesWindow->Visible());
    EXPECT_TRUE(W->Display->Cursors->Visible());
    EXPECT_EQ(W->ScrollBar->GetCursorMarker(1), W->Display->Cursors->LeftCursorSampleNr());
    // Both steps are needed again after the change. Without cursors, the scroll bar's markers hold
    // -1 instead of a sample number.
    S().SetctTransCursorType(ctNoCursors);
    W->ApplySettings();
    W->UpdateControls();
    EXPECT_EQ(W->ScrollBar->GetCursorMarker(1), -1);
    EXPECT_EQ(W->ScrollBar->GetCursorMarker(2), -1);
    EXPECT_FALSE(W->ValuesWindow->Visible());
    EXPECT_FALSE(W->Display->Cursors->Visible());
}

TEST_F(TransControls, ValuesWindowShownByTheSettingsOffersOnlyRecordedChannels) {
    MakeWithMenus(4);
    S().SetmMeasureMode(mCh13);
    S().SetctTransCursorType(ctSmallCursors);
    W->Show();
    W->ApplySettings();
    ASSERT_TRUE(W->ValuesWindow->Visible());
    // Bit 0 stands for channel 1. With channels 1 and 3 recorded, bits 1 and 3 are set for
    // channels 2 and 4: 2 + 8 = 0b1010.
    EXPECT_EQ(W->ValuesWindow->DisabledChannelMask, 0b1010);
}

TEST_F(TransControls, ValuesWindowShownByActivationOffersOnlyRecordedChannels) {
    MakeWithMenus(4);
    S().SetmMeasureMode(mCh12);
    S().SetctTransCursorType(ctLargeCursors);
    W->Show();
    // Hidden again so that it is the activation that brings the window back, and with it the mask.
    // Channels 3 and 4 are not recorded, which sets bits 2 and 3: 0b1100.
    W->ValuesWindow->Hide();
    W->FormActivate(W);
    ASSERT_TRUE(W->ValuesWindow->Visible());
    EXPECT_EQ(W->ValuesWindow->DisabledChannelMask, 0b1100);
}

TEST_F(TransControls, WhileRecordingOnlyTheActiveControlIsCleared) {
    MakeWithMenus(2);
    S().SetrHorGain(1.5);
    W->UpdateControls();
    ASSERT_TRUE(W->TimebaseFullViewButton->Enabled());
    W->StopButton->SetEnabled(true); // a record runs
    // With no offset, gain 1 would disable the button when idle. The enabled StopButton marks a
    // running record, and during one UpdateControls leaves the button as it was.
    S().SetrHorGain(1);
    W->UpdateControls();
    EXPECT_TRUE(W->TimebaseFullViewButton->Enabled());
}

TEST_F(TransControls, SwitchingAChannelOffHidesItsAxisLabelAndButtons) {
    MakeWithMenus(2);
    S().SetmMeasureMode(mCh12);
    W->UpdateControls();
    // Taken after channel 2 has been shown, so that the rise checked at the end comes from
    // switching it off: the freed axis space calls for a new layout.
    int before = C->Resizes;
    S().SetmMeasureMode(mCh1);
    W->UpdateControls();
    EXPECT_FALSE(W->Display->VerticalAxis(2)->Visible());
    EXPECT_FALSE(W->UnitLabels[2]->Visible());
    EXPECT_FALSE(W->CouplingBtns[2]->Enabled());
    EXPECT_FALSE(W->FullViewBtns[2]->Enabled());
    EXPECT_FALSE(Bar(3)->Enabled());
    EXPECT_GT(C->Resizes, before);
}

// ------------------------------------------------------------ layout

TEST_F(TransControls, LayoutPlacesTheComponents) {
    MakeWithMenus(1);
    W->SetClientWidth(835);
    W->FormResize(W);
    EXPECT_EQ(W->Display->VerticalAxis(1)->Left() <= W->Display->GraphDisplay->Left(), true);
    // The left group steps by 20 pixels: 2, 22, 42, 62.
    EXPECT_EQ(W->InvertBtns[1]->Left(), 2);
    EXPECT_EQ(W->CouplingBtns[1]->Left(), 22);
    EXPECT_EQ(W->FullViewBtns[1]->Left(), 42);
    EXPECT_EQ(W->ProbeGainBtns[1]->Left(), 62);
    EXPECT_EQ(W->CommentButton->Left(), 72);
    EXPECT_EQ(W->StopButton->Left(), 95);
    EXPECT_EQ(W->StartButton->Left(), 115);
    EXPECT_EQ(W->EraseButton->Left(), 311);
    // Bars: the read-out over the graph, the hint bar at the bottom, the
    // scroll bar's end buttons beside the graph.
    const int cw = W->ClientWidth(), ch = W->ClientHeight();
    const TGraphDisplay* g = W->Display->GraphDisplay;
    EXPECT_EQ(W->ButtonBar->Width(), cw);
    EXPECT_EQ(W->HintBar->Top(), ch - W->HintBar->Height());
    EXPECT_EQ(W->HintBar->Width(), cw);
    // The bars stack up from the bottom edge: the hint bar lies on it and the scroll bar's panel
    // directly on the hint bar.
    EXPECT_EQ(W->ScrollbarPanel->Top(), ch - W->HintBar->Height() - W->ScrollbarPanel->Height());
    EXPECT_EQ(W->ReadoutBar->Left(), g->Left());
    EXPECT_EQ(W->ReadoutBar->Width(), g->Width());
    EXPECT_EQ(W->ReadoutBar->Top(), W->ButtonBar->Height());
    // The bar reaches past the graph on both sides. For a graph at 60 that is 500 wide and a bar
    // 16 high, it starts at 60 - 16 + 1 = 45 and is 500 + 32 - 3 = 529 wide, so it sticks out 15
    // pixels on the left and 14 on the right.
    EXPECT_EQ(W->ScrollBar->Left(), g->Left() - W->ScrollBar->Height() + 1);
    EXPECT_EQ(W->ScrollBar->Width(), g->Width() + 2 * W->ScrollBar->Height() - 3);
    EXPECT_EQ(W->UnitLabels[1]->Left(), W->Display->VerticalAxis(1)->Left());
    // The second layout has the display right below the read-out bar.
    W->FormResize(W);
    EXPECT_EQ(W->Display->Top(), W->ReadoutBar->Top() + W->ReadoutBar->Height());
    // The display gets the height the four bars leave over. Together with its top this makes it
    // end exactly where the scroll bar's panel begins.
    EXPECT_EQ(W->Display->Height(), ch - (W->HintBar->Height() + W->ScrollbarPanel->Height() +
                                          W->ReadoutBar->Height() + W->ButtonBar->Height()));
}

TEST_F(TransControls, LayoutRightAxisGroupAndMinimumSize) {
    MakeWithMenus(2);
    // (Wide enough for the menu bar, which the window is never narrower than.)
    W->SetClientWidth(800);
    // The button positions below are absolute and count from the right edge, so they hold only if
    // the window really took this width.
    ASSERT_EQ(W->ClientWidth(), 800);
    W->SetClientHeight(400);
    W->FormResize(W);
    ASSERT_GT(W->Display->VerticalAxis(2)->Left(), W->Display->GraphDisplay->Left());
    // The right group mirrors the left one: it starts 24 pixels from the right edge (800 - 24 =
    // 776) and runs inwards in the same button order.
    EXPECT_EQ(W->InvertBtns[2]->Left(), 776);
    EXPECT_EQ(W->CouplingBtns[2]->Left(), 756);
    EXPECT_EQ(W->FullViewBtns[2]->Left(), 736);
    EXPECT_EQ(W->ProbeGainBtns[2]->Left(), 714);
    EXPECT_EQ(W->Layout.W, 314);
    // Comment, stop and start buttons keep the same gaps of 23 and 20 pixels as in the layout with
    // one channel; only the start of the group moves.
    EXPECT_EQ(W->CommentButton->Left(), 242);
    EXPECT_EQ(W->StopButton->Left(), 265);
    EXPECT_EQ(W->StartButton->Left(), 285);
    // The minimum is held for the client area, and the frame (outer size less client size) is
    // added because the constraints apply to the whole window.
    EXPECT_EQ(W->Constraints().MinWidth, W->Width() - W->ClientWidth() + 477);
    EXPECT_EQ(W->Constraints().MinHeight, W->Height() - W->ClientHeight() + 300);
    // The other DPI setting asks for 20 pixels more client width, 497 instead of 477. FormResize
    // reads the flag each time, so a new layout is enough to apply it.
    bStandardDpi = false;
    W->FormResize(W);
    EXPECT_EQ(W->Constraints().MinWidth, W->Width() - W->ClientWidth() + 497);
    EXPECT_EQ(W->nMinClientWidth, 497);
}

TEST_F(TransControls, LayoutRowsFollowTheMeasureMode) {
    MakeWithMenus(4);
    S().SetmMeasureMode(mCh1234);
    W->FormResize(W);
    EXPECT_EQ(W->InvertBtns[2]->Top(), 24);
    EXPECT_EQ(W->ProbeGainBtns[4]->Top(), 24);
    EXPECT_EQ(W->InvertBtns[3]->Top(), 2);
    // The row depends on a channel's place among the recorded ones, not on its number. With
    // channel 2 dropped, channel 3 becomes the second recorded channel and moves from the upper
    // row at 2 to the lower one at 24.
    S().SetmMeasureMode(mCh134);
    W->FormResize(W);
    EXPECT_EQ(W->InvertBtns[3]->Top(), 24);
    EXPECT_EQ(W->InvertBtns[2]->Top(), 2);
    // With four channels the buttons of a hidden axis go.
    EXPECT_FALSE(W->InvertBtns[2]->Visible());
}

TEST_F(TransControls, WhileClosingAResizeChangesAndDrawsNothing) {
    MakeWithMenus(2);
    // A position the layout would overwrite: it survives only if FormResize leaves before placing
    // anything. The emptied sink shows in the same way that nothing was drawn.
    W->CommentButton->SetLeft(7);
    W->Sink.Calls.clear();
    Services.bExiting = true;
    W->SetClientWidth(700);
    W->FormResize(W);
    EXPECT_EQ(W->CommentButton->Left(), 7);
    EXPECT_TRUE(W->Sink.Calls.empty());
    // Put back before TearDown, so that the window is not freed in the closing state.
    Services.bExiting = false;
}

// ------------------------------------------------------------ caption

TEST_F(TransControls, CaptionKeepsTheFilePartOverALanguageChange) {
    MakeWithMenus(2);
    Kx->sInterface = "USB";
    Kx->wSerialNumber = 12345;
    // True takes the given file name as the caption's file part. The later calls pass false with
    // an empty name, and the part stored here stays.
    W->UpdateCaption(true, "/d/RecText 1.DAT");
    EXPECT_EQ(W->Caption(), "Trans  [SN# 12345]  (/d/RecText 1.DAT)");
    PutText(*Services.Texts, true, 15052, "Rec");
    W->UpdateCaption(false, "");
    EXPECT_EQ(W->Caption(), "Rec  [SN# 12345]  (/d/RecText 1.DAT)");
    // The serial number is shown for the USB interface but not for LPT1. Its brackets then go,
    // along with the extra spaces around them.
    Kx->sInterface = "LPT1";
    W->UpdateCaption(false, "");
    EXPECT_EQ(W->Caption(), "Rec (/d/RecText 1.DAT)");
}

// ------------------------------------------------------------ cursors

class TransCursors : public TransControls {
protected:
    void SetUp() override {
        TransControls::SetUp();
        Kx->rInputRanges[Kx->NumberOfRanges + 2] = 80;
        MakeWithMenus(4);
        S().SetmMeasureMode(mCh1234);
        S().SetlRecordLength(1000);
        S().SetSensitivity(2, 8);
        S().SetctTransCursorType(ctLargeCursors);
        // The cursor positions here follow the display's pixels as the
        // window was made: its first activation (placement and layout) is
        // taken as done.
        W->bFirstActivation = false;
        W->Show();
        W->ApplySettings();
        W->UpdateControls();
        // The tests below count on channel 1 as the starting point, for it is the previous channel
        // when they first switch.
        ASSERT_EQ(W->ValuesWindow->ActiveChannel, 1);
    }
    TVoltSampleCursors* Cur() { return W->Display->Cursors; }
    // The user presses channel button ch of the values window.
    void Choose(int ch) {
        TVoltmeterValuesWindow* vw = W->ValuesWindow;
        // The button is set down first and then passed as the sender, so the handler finds the
        // state that a press leaves behind.
        vw->ChannelButtons[ch]->SetDown(true);
        vw->MeasureChButtonClick(vw->ChannelButtons[ch]);
    }
};

TEST_F(TransCursors, VoltageAboveTheLargestRangeTakesQuarters) {
    // 130 lies above the 80 that SetUp put into the input ranges, so the whole entry is given up,
    // its usable values too. The cursors go to the quarters: samples 250 and 750 of 1000, and +4
    // and -4 in the span from -8 to 8.
    S().TransCursors()[2] = {100, 900, 130, -1};
    W->ValuesWindow->SetChannel(2);
    EXPECT_EQ(W->wValuesChannel, 2);
    EXPECT_EQ(Cur()->LeftCursorSampleNr(), 250);
    EXPECT_EQ(Cur()->RightCursorSampleNr(), 750);
    EXPECT_DOUBLE_EQ(Cur()->LeftCursorVoltValue(), 4);
    EXPECT_DOUBLE_EQ(Cur()->RightCursorVoltValue(), -4);
    EXPECT_TRUE(Cur()->bOnChangeEnabled());
    EXPECT_EQ(W->ScrollBar->GetCursorMarker(1), 250);
}

TEST_F(TransCursors, SamplesBeyondTheRecordKeepTheVoltages) {
    // Sample 1200 lies past the 1000 recorded ones. Both samples are replaced by the quarters,
    // even the usable 100, while the voltages are kept.
    S().TransCursors()[3] = {100, 1200, 2.5, -1.5};
    W->ValuesWindow->SetChannel(3);
    EXPECT_EQ(Cur()->LeftCursorSampleNr(), 250);
    EXPECT_EQ(Cur()->RightCursorSampleNr(), 750);
    EXPECT_DOUBLE_EQ(Cur()->LeftCursorVoltValue(), 2.5);
    EXPECT_DOUBLE_EQ(Cur()->RightCursorVoltValue(), -1.5);
}

TEST_F(TransCursors, ChannelChangeStoresThePreviousAndRestoresTheNew) {
    S().TransCursors()[2] = {300, 600, 1.5, -0.5};
    Cur()->SetLeftCursorSampleNr(120);
    Cur()->SetRightCursorSampleNr(880);
    // Read back from the cursors rather than written as 120 and 880, because a cursor stands on
    // the sample of its pixel and may differ slightly from the number asked for.
    const TCursorPositions before{Cur()->LeftCursorSampleNr(), Cur()->RightCursorSampleNr(),
                                  Cur()->LeftCursorVoltValue(), Cur()->RightCursorVoltValue()};
    W->ValuesWindow->SetChannel(2);
    // The switch stores the old channel's positions before it loads the new channel's. In the
    // reverse order channel 1's entry would receive channel 2's values.
    EXPECT_EQ(S().TransCursors()[1], before);
    EXPECT_EQ(Cur()->LeftCursorSampleNr(), 300);
    EXPECT_EQ(Cur()->RightCursorSampleNr(), 600);
    EXPECT_DOUBLE_EQ(Cur()->LeftCursorVoltValue(), 1.5);
    // A moved cursor is stored for the values window's channel.
    Cur()->SetLeftCursorSampleNr(310);
    W->DisplayCursorsChange(W->Display);
    EXPECT_EQ(S().TransCursors()[2].LeftCursorSampleNr, Cur()->LeftCursorSampleNr());
    // Guards the comparison above: the entry must really have changed from the 300 it held before
    // the move.
    EXPECT_NE(S().TransCursors()[2].LeftCursorSampleNr, 300);
}

// An 18-hour record, a sample a second: the time axis and the values
// window's cursor times from an hour on read in hours, minutes and seconds;
// a time below an hour keeps its prefix.
TEST_F(TransCursors, LongTimesReadInHoursMinutesAndSeconds) {
    // 65520 samples of one second are 18.2 hours, or 18h 12m 00s at the last label. The first
    // label stands at a tenth of that, 6552 s = 1h 49m 12s.
    S().SetlRecordLength(65520);
    S().SetlPostSamples(65520);
    S().SetrTransSampleTime(1);
    S().SetrHorGain(1);
    S().SetlHorOffset(0);
    S().TransCursors()[1] = {600, 7800, 1, -1};
    W->ApplySettings();
    W->ValuesWindow->SetChannel(1);
    THorizontalAxis* axis = W->Display->HorAxis;
    EXPECT_EQ(axis->Labels(1)->Caption(), "1h 49m 12s");
    EXPECT_EQ(axis->Labels(10)->Caption(), "18h 12m 00s");
    // The cursors stand on the samples of their pixels.
    const int32_t left = Cur()->LeftCursorSampleNr(), right = Cur()->RightCursorSampleNr();
    // The cursors may land beside 600 and 7800. The left time has to stay below an hour and the
    // difference at or above one, or the row checks would test the wrong format.
    ASSERT_LT(left, 3600);
    ASSERT_GE(right - left, 3600);
    W->UpdateCursorValues();
    const TStringGrid* grid = W->ValuesWindow->StringGrid;
    std::vector<std::string> rows;
    // Each grid row becomes one string, with a bar after every cell and the first column left out,
    // so that a value and its unit can be looked up together.
    for (int r = 0; r < grid->RowCount(); ++r) {
        std::string row;
        for (int c = 1; c < grid->ColCount(); ++c)
            row += grid->Cells(c, r) + "|";
        rows.push_back(row);
    }
    auto has = [&](const std::string& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    // Whole seconds: the samples lie a second apart.
    auto hms = [](int32_t t) {
        // Minutes and seconds are padded to two digits, hours are not: 7812 gives 2h 10m 12s and
        // 7200 gives 2h 00m 00s.
        return std::to_string(t / 3600) + "h " + (t / 60 % 60 < 10 ? "0" : "") +
               std::to_string(t / 60 % 60) + "m " + (t % 60 < 10 ? "0" : "") +
               std::to_string(t % 60) + "s";
    };
    const std::string shown = ::testing::PrintToString(rows);
    // A time in hours, minutes and seconds carries its units in the text, so the cell after it is
    // empty; hence the two bars in a row.
    EXPECT_TRUE(has(hms(right) + "||")) << shown;        // the right cursor's time
    EXPECT_TRUE(has(hms(right - left) + "||")) << shown; // their difference
    // The left cursor's, below an hour, in seconds.
    EXPECT_TRUE(has(std::to_string(left) + ".0| /S|")) << shown;
}

TEST_F(TransCursors, UnrecordedChoiceFallsBackToARecordedChannel) {
    Choose(2);
    ASSERT_EQ(W->wValuesChannel, 2);
    // Channel 2, the previous one, is no longer recorded either.
    S().SetmMeasureMode(mCh1);
    Choose(3);
    EXPECT_EQ(W->ValuesWindow->ActiveChannel, 1);
    EXPECT_EQ(W->wValuesChannel, 1);
    // The fallback must leave the cursors' change event switched on; otherwise later cursor moves
    // would no longer be reported.
    EXPECT_TRUE(Cur()->bOnChangeEnabled());
    // The previous channel recorded: back to it.
    S().SetmMeasureMode(mCh14);
    Choose(4);
    ASSERT_EQ(W->wValuesChannel, 4);
    // Channel 1 is recorded too, but the previous channel 4 comes first. A search for another
    // recorded channel is needed only when the previous one is gone.
    Choose(2);
    EXPECT_EQ(W->ValuesWindow->ActiveChannel, 4);
    EXPECT_EQ(W->wValuesChannel, 4);
    EXPECT_TRUE(Cur()->bOnChangeEnabled());
}

TEST_F(TransCursors, NoRecordedChannelLeavesTheWindowWhereItWas) {
    S().SetmMeasureMode(mNone);
    // A copy, not a reference, so that a write to the table during the failed choice would show.
    // Channel 1 stays active although it is not recorded either.
    const TCursorPositions table1 = S().TransCursors()[1];
    Choose(3);
    EXPECT_EQ(W->ValuesWindow->ActiveChannel, 1);
    EXPECT_EQ(W->wValuesChannel, 1);
    EXPECT_EQ(S().TransCursors()[1], table1);
    EXPECT_TRUE(Cur()->bOnChangeEnabled());
}

TEST_F(TransCursors, ClosingTheValuesWindowSwitchesTheCursorsOff) {
    W->ValuesWindow->Close();
    // Closing changes the stored cursor type and not just what is visible, so the next settings
    // push does not bring the window back.
    EXPECT_EQ(S().ctTransCursorType(), ctNoCursors);
    EXPECT_FALSE(Cur()->Visible());
}

// ------------------------------------------------------------ simple mode

TEST_F(TransControls, SimpleModeTwiceLaysOutOnce) {
    MakeWithMenus(2);
    int before = C->Resizes;
    W->SetSimpleMode(true);
    W->SetSimpleMode(true);
    // The second call finds the mode already set and returns without a layout. Only outer layouts
    // are counted, so resizes that the layout itself causes do not disturb the exact number.
    EXPECT_EQ(C->Resizes, before + 1);
    EXPECT_TRUE(W->ProbeGainBtns[1]->Visible());
    EXPECT_TRUE(W->ProbeGainBtns[2]->Visible());
    EXPECT_FALSE(W->ProbeGainBtns[3]->Visible());
    for (TSpeedButton* b : {W->TimebaseFullViewButton, W->CopyToRefButton, W->ReadWavButton,
                            W->SaveWavButton, W->PrintButton, W->ZoomButton, W->InterpolationButton,
                            W->RefButtons[1], W->RefButtons[2]})
        EXPECT_FALSE(b->Visible()) << b->Name();
    EXPECT_FALSE(Bar(10)->Visible());
    EXPECT_FALSE(Bar(11)->Items(2)->Visible());
    EXPECT_FALSE(Bar(11)->Items(3)->Visible());
    W->SetSimpleMode(false);
    EXPECT_EQ(C->Resizes, before + 2);
    // Leaving simple mode does not show everything: with two channels the third reference button
    // stays hidden, and the probe buttons belong to simple mode only.
    EXPECT_TRUE(W->RefButtons[2]->Visible());
    EXPECT_FALSE(W->RefButtons[3]->Visible());
    EXPECT_FALSE(W->ProbeGainBtns[1]->Visible());
}

// ------------------------------------------------------------ showing and closing

TEST_F(TransControls, ShowSavesAndCloseRestoresTheSampleFrequency) {
    MakeWithMenus(2);
    auto* button = Create<TSpeedButton>(nullptr);
    Services.TransButton = button;
    button->SetGroupIndex(9);
    // A grouped button that is down can be released in code only if its group allows all buttons
    // to be up.
    button->SetAllowAllUp(true);
    button->SetDown(true);
    S().SetrSampleFrequency(1000);
    W->Show();
    EXPECT_TRUE(W->bRecording);
    EXPECT_FALSE(Bar(1)->Items(5)->Visible());
    // Changed while the window is open: closing has to bring back the 1000 that was current when
    // the window was shown.
    S().SetrSampleFrequency(5);
    // Emptied so that index 0 below is the first call that closing makes, not one from showing.
    Services.Calls.clear();
    W->Close();
    EXPECT_DOUBLE_EQ(S().rSampleFrequency(), 1000);
    EXPECT_FALSE(W->bRecording);
    ASSERT_GE(Services.Calls.size(), 2u);
    // The launcher releases the button and gives the instruments back.
    EXPECT_EQ(Services.Calls[0], "InstrumentWindowClosed(3)");
    EXPECT_EQ(Services.Calls.back(), "ShowWhenNoInstrumentOpen");
    // The services let go of the button before it is freed, so TearDown cannot reach it through
    // them.
    Services.TransButton = nullptr;
    button->Free();
}

TEST_F(TransControls, HidingOrMinimizingTakesTheValuesWindowAlong) {
    MakeWithMenus(2);
    S().SetctTransCursorType(ctLargeCursors);
    W->Show();
    W->ApplySettings();
    ASSERT_TRUE(W->ValuesWindow->Visible());
    W->Hide();
    EXPECT_FALSE(W->ValuesWindow->Visible());
    EXPECT_FALSE(W->bRecording);
    // Shown by itself while the recorder is hidden, to try FormDeactivate alone: losing the focus
    // leaves the values window up, and only the minimized state takes it down.
    W->ValuesWindow->Show();
    W->FormDeactivate(W); // not minimized: stays
    EXPECT_TRUE(W->ValuesWindow->Visible());
    W->SetWindowState(wsMinimized);
    W->FormDeactivate(W);
    EXPECT_FALSE(W->ValuesWindow->Visible());
}

TEST_F(TransControls, ScrollBarMovesTheViewInOneNotification) {
    MakeWithMenus(2);
    S().SetlRecordLength(1000);
    W->ApplySettings();
    int notifications = 0;
    S().OnSettingChanged = [&](TObject*) { ++notifications; };
    // During a transient recording the scroll bar's changes do not reach the settings: the gain
    // stays 1 and nobody is notified.
    Services.bTransientRecording = true;
    W->ScrollBar->DisableOnChange();
    W->ScrollBar->SetrGain(2);
    W->ScrollBar->SetnPosition(100);
    W->ScrollBar->EnableOnChange();
    EXPECT_EQ(S().rHorGain(), 1);
    EXPECT_EQ(notifications, 0);
    Services.bTransientRecording = false;
    W->Sink.Calls.clear();
    // The bracket holds back the bar's change event, so gain and position arrive in the settings
    // together and cause one notification instead of two.
    W->ScrollBar->DisableOnChange();
    W->ScrollBar->SetrGain(4);
    W->ScrollBar->SetnPosition(200);
    W->ScrollBar->EnableOnChange();
    // Compared with the bar's own values rather than with 4 and 200, which leaves the bar free to
    // adjust what it was given.
    EXPECT_EQ(S().rHorGain(), W->ScrollBar->rGain());
    EXPECT_EQ(S().lHorOffset(), W->ScrollBar->nPosition());
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(W->Sink.Calls.empty());
}
