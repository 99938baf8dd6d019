// The recorder window's keys and buttons, headless: what a key or click does
// to the live settings, the launcher's services, the buttons, the popup's
// record-length marks, the zoom history and the redraw timer.
#include "trans_fixture.h"

#include "components/cmemcomp.h"
#include "components/commemo.h"
#include "components/graph.h"
#include "components/vertaxis.h"
#include "components/zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The zoom box's result comes from the test; drawings are counted.
class TKeyTrans : public TSinkTrans {
public:
    using TSinkTrans::TSinkTrans;
    // What the next zoom will return. It starts zeroed, and a test fills in the fields it needs
    // before it calls DisplayStopZoom.
    TZoomResult Zoom{};
    // The counters go up before the inherited drawing runs, so the sink still receives the traces
    // and a test can look at both.
    int Draws = 0;
    int ReferenceDraws = 0;
    TZoomResult ZoomBoxResult() override { return Zoom; }
    void DrawSignals() override {
        ++Draws;
        TSinkTrans::DrawSignals();
    }
    void DrawReferences() override {
        ++ReferenceDraws;
        TSinkTrans::DrawReferences();
    }
};

// The factor by which the arrow keys tested here change the gain: from 2 it goes to 2 / 1.4142 =
// 1.4142.
const Extended Sqrt2 = std::sqrt(Extended{2});

class TransKeys : public RecorderFixture {
protected:
    TKeyTrans* MakeKeys(int channels) {
        // Set before the window is created, so that its constructor already sees the channel
        // count. K and W then point to the same window: K gives access to the counters and the
        // zoom result, W is the pointer the fixture works with.
        Kx->nChannels = static_cast<uint16_t>(channels);
        K = Create<TKeyTrans>(nullptr);
        W = K;
        W->Sink.W = 502;
        W->Sink.H = 258;
        return K;
    }
    void Press(uint16_t key, TShiftState shift = {}) {
        // The handler is called directly, so neither focus nor the message queue plays a part. It
        // gets a local variable, because a key handler may change the key it is passed.
        uint16_t k = key;
        W->FormKeyDown(W, k, shift);
    }
    bool Called(const std::string& call) const {
        // The whole text is compared, arguments included: "PrintHardcopy(3)" is not found by a
        // call with another number.
        return std::find(Services.Calls.begin(), Services.Calls.end(), call) !=
               Services.Calls.end();
    }
    // The horizontal popup's record lengths: one item per table entry and
    // the last for other lengths.
    TMenuItem* RecordLengthList(const std::vector<Extended>& table) {
        TMenuItem* popup = W->HorizontalMenu->Items();
        popup->Clear();
        // An empty item takes the first place, because the list of record lengths has to be the
        // popup's second item.
        popup->Add(new TMenuItem(W));
        TMenuItem* list = new TMenuItem(W);
        popup->Add(list);
        auto& values = Services.MenuTables.TransRecLenMenuValues;
        for (int i = 0; i <= values.HighIndex; ++i)
            values[i].Value = i < static_cast<int>(table.size()) ? table[i] : 0;
        // One item more than the table has entries: ten lengths give items 0 to 9, and item 10
        // stands for the other lengths.
        for (size_t i = 0; i <= table.size(); ++i)
            list->Add(new TMenuItem(W));
        return list;
    }
    // Returns the positions of the marked items in rising order, so a missing mark and a second
    // one both show when the lists are compared.
    static std::vector<int> Checked(TMenuItem* list) {
        std::vector<int> marked;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Checked()) marked.push_back(i);
        return marked;
    }
    TSettings& S() { return *Services.Setting; }
    TKeyTrans* K = nullptr;
};

} // namespace

// ------------------------------------------------------------ keys

TEST_F(TransKeys, ChannelKeysReachTheChannelOfTheModifiers) {
    MakeKeys(4);
    for (int n = 1; n <= 4; ++n) {
        S().SetCoupling(n, 1);
        S().SetInvert(n, false);
    }
    // The modifiers pick the channel: Shift reaches channel 2, Ctrl channel 3 and both together
    // channel 4, while Alt does not count and leaves channel 1. A sets the coupling to 0, hence
    // the 1 given to each channel above.
    Press('A', {ssShift});
    Press('A', {ssAlt});
    Press('I', {ssShift, ssCtrl});
    Press(VK_F5, {ssCtrl});
    EXPECT_EQ(S().GetCoupling(1), 0);
    EXPECT_EQ(S().GetCoupling(2), 0);
    EXPECT_EQ(S().GetCoupling(3), 1);
    EXPECT_TRUE(S().GetInvert(4));
    EXPECT_TRUE(Called("PreviousRange(3)"));
    // D sets the coupling to 1, which channel 3 already has, so it is put to 0 first to make the
    // key's effect visible.
    S().SetCoupling(3, 0);
    Press('D', {ssCtrl});
    EXPECT_EQ(S().GetCoupling(3), 1);
    // Every key while no record runs refreshes, mapped or not.
    Services.Calls.clear();
    Press('Q');
    EXPECT_EQ(Services.Calls, std::vector<std::string>{"FillMenuContents"});
}

TEST_F(TransKeys, TwoChannelsStepRangesOfChannelOneWithF5AndTwoWithF7) {
    MakeKeys(2);
    // With four channels Shift and Ctrl would lead F5 to channel 4; with two the key itself names
    // the channel, so it still steps channel 1.
    Press(VK_F5, {ssShift, ssCtrl});
    Press(VK_F8);
    Press(VK_F8, {ssShift});
    // The log also holds the refreshes that follow the keys, so the range calls are picked out.
    // The two F8 presses may leave just one of them.
    std::vector<std::string> ranges;
    for (const std::string& c : Services.Calls)
        if (c.find("Range") != std::string::npos) ranges.push_back(c);
    // No channel menu built: the range item count is 0.
    EXPECT_EQ(ranges, (std::vector<std::string>{"PreviousRange(1)", "NextRange(2,0)"}));
}

TEST_F(TransKeys, DuringARecordOnlySWorksAndItStops) {
    MakeKeys(2);
    Services.bTransientRecording = true;
    // With a printer present, an empty log can only mean that the record blocked Ctrl+P. The
    // coupling of 1 and the gain of 2 serve the same end: A and T would change them.
    Services.bPrinterAvailable = true;
    S().SetCoupling(1, 1);
    S().SetrHorGain(2);
    for (uint16_t key : {uint16_t('A'), uint16_t(VK_UP), uint16_t('T'), uint16_t(VK_SPACE)})
        Press(key);
    Press('P', {ssCtrl});
    EXPECT_EQ(S().GetCoupling(1), 1);
    EXPECT_EQ(S().rHorGain(), 2);
    EXPECT_EQ(Path->Records, 0);
    EXPECT_TRUE(Services.Calls.empty()); // no print, no refresh
    // Put down first, so that the flag found set afterwards is the work of the S key.
    Kx->bStopTransientRecord = false;
    Press('S');
    EXPECT_TRUE(Kx->bStopTransientRecord);
}

TEST_F(TransKeys, CtrlPPrintsOnlyWithAPrinter) {
    MakeKeys(2);
    Press('P', {ssCtrl});
    EXPECT_FALSE(Called("PrintHardcopy(3)"));
    Services.bPrinterAvailable = true;
    Press('P');
    // Ctrl has to be the sole modifier: P alone and P with Ctrl and Shift print nothing although a
    // printer is there.
    Press('P', {ssCtrl, ssShift});
    EXPECT_FALSE(Called("PrintHardcopy(3)"));
    Press('P', {ssCtrl});
    EXPECT_TRUE(Called("PrintHardcopy(3)"));
}

TEST_F(TransKeys, OneChannelInstrumentTogglesNoSecondReference) {
    MakeKeys(1);
    // Pressed without applying it, so button and settings disagree on purpose. If the key 2
    // applied the buttons, the mode would turn from rmNone to rmRef1.
    W->RefButtons[1]->SetDown(true);
    Press('2');
    EXPECT_FALSE(W->RefButtons[2]->Down());
    EXPECT_EQ(S().rmReferenceMode(), rmNone); // no re-apply either
    // Shift+R toggles nothing but applies the buttons.
    Press('R', {ssShift});
    EXPECT_TRUE(W->RefButtons[1]->Down());
    EXPECT_FALSE(W->RefButtons[2]->Down());
    EXPECT_EQ(S().rmReferenceMode(), rmRef1);
    // R alone toggles reference 1.
    Press('R');
    EXPECT_FALSE(W->RefButtons[1]->Down());
    EXPECT_EQ(S().rmReferenceMode(), rmNone);
}

TEST_F(TransKeys, ArrowKeysChangeTheViewInOneNotification) {
    MakeKeys(2);
    S().SetlRecordLength(10000);
    S().SetrHorGain(2);
    S().SetlHorOffset(3000);
    // The first notification already sees both new values (the refresh
    // after the key may round the gain to whole samples of the scroll bar).
    std::vector<std::pair<int32_t, Extended>> notified;
    // Each notification records both values together. Setting the offset and the gain one after
    // the other would show a first entry with one new and one old value.
    S().OnSettingChanged = [&](TObject*) {
        notified.emplace_back(S().lHorOffset(), S().rHorGain());
    };
    Press(VK_LEFT, {ssCtrl});
    ASSERT_FALSE(notified.empty());
    // At gain 2 the view spans 10000 / 2 = 5000 samples, from 3000 to 8000. At gain 1.4142 it
    // spans 7071, and with the right edge kept at 8000 it starts at 8000 - 7071 = 929.
    EXPECT_EQ(notified[0].first, 929);
    EXPECT_NEAR(notified[0].second, Sqrt2, 1e-12);
    // The handler refers to the local list, so it is taken off before further keys add entries and
    // before the list goes out of scope.
    S().OnSettingChanged = nullptr;
    // Down at the record's end: bound 1, not a division by zero.
    S().SetrHorGain(2);
    S().SetlHorOffset(10000);
    Press(VK_DOWN);
    EXPECT_NEAR(S().rHorGain(), Sqrt2, 1e-4);
    // T: the whole record.
    K->Draws = 0;
    Press('T');
    EXPECT_EQ(S().lHorOffset(), 0);
    EXPECT_EQ(S().rHorGain(), 1);
    EXPECT_GE(K->Draws, 1);
}

TEST_F(TransKeys, RecordLengthKeysMoveTheMarkInTheHorizontalPopup) {
    MakeKeys(2);
    TMenuItem* list = RecordLengthList({32768, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50});
    // F11 goes to the next shorter table length and F12 to the next longer one: 1500 becomes 1000
    // or 2000. A length outside the table comes to its nearest end whichever key is pressed, so 30
    // becomes 50 with both. At the end of the table the length stays and no item is marked.
    struct Case {
        uint16_t key;
        int32_t length, expected;
        std::vector<int> marked;
    } cases[] = {
        {VK_F11, 1000, 500, {6}},    {VK_F11, 50, 50, {}},      {VK_F11, 1500, 1000, {5}},
        {VK_F11, 40000, 32768, {0}}, {VK_F11, 30, 50, {9}},     {VK_F12, 1000, 2000, {4}},
        {VK_F12, 32768, 32768, {}},  {VK_F12, 1500, 2000, {4}}, {VK_F12, 30, 50, {9}},
    };
    for (const Case& c : cases) {
        S().SetlRecordLength(c.length);
        list->Items(10)->SetChecked(true); // a stale mark goes
        Press(c.key);
        EXPECT_EQ(S().lRecordLength(), c.expected) << c.key << " at " << c.length;
        EXPECT_EQ(Checked(list), c.marked) << c.key << " at " << c.length;
    }
    // Only without modifiers.
    S().SetlRecordLength(1000);
    Press(VK_F11, {ssShift});
    EXPECT_EQ(S().lRecordLength(), 1000);
}

// ------------------------------------------------------------ buttons

TEST_F(TransKeys, FullViewClicksStepFullTopBottomUserAndBack) {
    MakeKeys(2);
    W->bMenusBuilt = true;
    // The launcher's settings-changed handler refreshes the controls.
    S().OnSettingChanged = [&](TObject*) { W->UpdateControls(); };
    S().SetSensitivity(1, 2.0);
    S().SetOffset(1, 0);
    S().SetGain(1, 1);
    W->UpdateControls();
    // Offset 0 and gain 1 are the full view, so the button starts at Tag 1 and its first click
    // gives the next view of the cycle, offset 1 with gain 0.5.
    ASSERT_EQ(W->FullViewBtns[1]->Tag(), 1);
    auto click = [&] { W->FullViewBtns[1]->Click(); };
    auto view = [&] { return std::make_pair(S().GetOffset(1), S().GetGain(1)); };
    using V = std::pair<Extended, Extended>;
    click();
    EXPECT_EQ(view(), (V{1, 0.5}));
    EXPECT_EQ(W->FullViewBtns[1]->Tag(), 2);
    click();
    EXPECT_EQ(view(), (V{-1, 0.5}));
    click();
    EXPECT_EQ(view(), (V{0, 1})); // the user view of creation
    EXPECT_EQ(W->FullViewBtns[1]->Tag(), 1);
    // The popup asks for the user view, which is the full view shown: no
    // setting changes, no refresh, Tag 0; the next click is the full view.
    W->FullViewBtns[1]->SetTag(3);
    click();
    EXPECT_EQ(view(), (V{0, 1}));
    EXPECT_EQ(W->FullViewBtns[1]->Tag(), 0);
    click();
    EXPECT_EQ(view(), (V{0, 1}));
    // A dragged axis is the user view of the next cycle.
    S().SetOffset(1, 0.3);
    S().SetGain(1, 1.7);
    ASSERT_EQ(W->FullViewBtns[1]->Tag(), 4);
    // From Tag 4 the first click gives the full view and must remember 0.3 and 1.7, since two more
    // views pass before the fourth click brings them back. The fifth begins the cycle again.
    const V expected[] = {{0, 1}, {1, 0.5}, {-1, 0.5}, {0.3, 1.7}, {0, 1}};
    for (const V& v : expected) {
        click();
        EXPECT_EQ(view(), v);
    }
}

TEST_F(TransKeys, ZoomStoresNineViewsAndKeepsChannelsWithoutAGain) {
    MakeKeys(2);
    S().SetmMeasureMode(mCh12);
    S().SetlRecordLength(1000);
    S().SetlPostSamples(1000);
    S().SetrTransSampleTime(0.5);
    // Gains and offsets are listed from channel 1 on. For channel 1 the box's 8 and 0.2 arrive in
    // the settings as 4 and 0.1, and the start of 10 at 0.5 per sample becomes the offset 10 / 0.5
    // = 20.
    K->Zoom.rZoomHorGain = 4;
    K->Zoom.rZoomStart = 10; // 20 samples after the record's start
    K->Zoom.rZoomGain = {{8, 0, 1, 1}};
    K->Zoom.rZoomOffset = {{0.2, 0.3, 0, 0}};
    S().SetOffset(2, 0.7);
    S().SetGain(2, 2);
    W->ZoomButton->SetDown(true);
    // Index 0 is an empty history; the entries are counted from 1, so the first zoom fills entry
    // 1.
    W->nZoomHistoryIndex = 0;
    W->DisplayStopZoom(W->Display);
    EXPECT_EQ(W->nZoomHistoryIndex, 1);
    // The entry holds the view from before the zoom, which is what an undo needs.
    EXPECT_EQ(W->ZoomHistory[1].rGain[2], 2);
    EXPECT_EQ(W->ZoomHistory[1].rOffset[2], 0.7);
    EXPECT_EQ(S().GetGain(1), 4);
    EXPECT_NEAR(S().GetOffset(1), 0.1, 1e-12);
    // Gain 0 from the box: channel 2 keeps its view.
    EXPECT_EQ(S().GetGain(2), 2);
    EXPECT_EQ(S().GetOffset(2), 0.7);
    EXPECT_EQ(S().rHorGain(), 4);
    EXPECT_EQ(S().lHorOffset(), 20);
    EXPECT_FALSE(W->ZoomButton->Down());
    EXPECT_FALSE(W->Display->ZoomBox->Visible());
    // The tenth zoom stores nothing but still applies.
    for (int i = 2; i <= 9; ++i)
        W->DisplayStopZoom(W->Display);
    ASSERT_EQ(W->nZoomHistoryIndex, 9);
    // A copy, so that a tenth zoom that overwrote the last entry would be noticed. The gain of 8
    // set next differs from the earlier 4 and shows that this zoom was applied all the same.
    const TScopeView ninth = W->ZoomHistory[9];
    K->Zoom.rZoomHorGain = 8;
    W->DisplayStopZoom(W->Display);
    EXPECT_EQ(W->nZoomHistoryIndex, 9);
    EXPECT_EQ(W->ZoomHistory[9], ninth);
    EXPECT_EQ(S().rHorGain(), 8);
}

TEST_F(TransKeys, InterpolationButtonSwitchesStepAndTheLastInterpolation) {
    MakeKeys(2);
    TApplicationSettings& a = *Services.asApplicationSetting;
    TSpeedButton* b = W->InterpolationButton;
    // The button's Tag keeps the interpolation to return to. Switching off quadratic puts the view
    // on step and stores quadratic in the Tag, replacing linear; the next case starts from there
    // and gets quadratic back. With itNone the click changes neither the setting nor the Tag.
    struct Case {
        TInterpolationType before;
        int32_t tag;
        TInterpolationType after;
        int32_t tagAfter;
        bool down;
    } cases[] = {
        {itStep, itLinear, itLinear, itLinear, true},
        {itQuadratic, itLinear, itStep, itQuadratic, false},
        {itStep, itQuadratic, itQuadratic, itQuadratic, true},
        {itNone, itLinear, itNone, itLinear, true},
    };
    for (const Case& c : cases) {
        a.SetitTransInterpolation(c.before);
        b->SetTag(c.tag);
        // The button starts in the opposite position to the expected one, so a handler that left
        // it alone would fail.
        b->SetDown(!c.down);
        b->Click();
        EXPECT_EQ(a.itTransInterpolation(), c.after) << int(c.before);
        EXPECT_EQ(b->Tag(), c.tagAfter) << int(c.before);
        EXPECT_EQ(b->Down(), c.down) << int(c.before);
    }
}

TEST_F(TransKeys, DoubleClickSwitchesTheChannelOnTheClickedSide) {
    MakeKeys(2);
    TGraphDisplay* graph = W->Display->GraphDisplay;
    // A double click toggles the channel of the clicked side, but the last channel shown stays on:
    // side 1 in mCh1 changes nothing. From mXY, side 2 leaves channel 1, just as it does from
    // mCh12.
    struct Case {
        TMeasureMode mode;
        int zone;
        TMeasureMode expected;
        bool trace1, trace2;
    } cases[] = {
        {mCh1, 1, mCh1, true, false},
        {mCh1, 2, mCh12, true, true},
        {mCh12, 1, mCh2, false, true},
        {mXY, 2, mCh1, true, false},
    };
    for (const Case& c : cases) {
        S().SetmMeasureMode(c.mode);
        W->Display->nClickArea = c.zone;
        W->DisplayDblClick(W->Display);
        EXPECT_EQ(S().mMeasureMode(), c.expected) << int(c.mode) << " zone " << c.zone;
        EXPECT_EQ(graph->TraceVisible[1], c.trace1) << int(c.mode);
        EXPECT_EQ(graph->TraceVisible[2], c.trace2) << int(c.mode);
        EXPECT_EQ(W->Display->nClickArea, 0);
    }
    // Channel 2's axis is side 2, whatever the zone.
    S().SetmMeasureMode(mCh12);
    W->Display->nClickArea = 1;
    // Zone 1 alone would switch channel 1 off and give mCh2. The result mCh1 shows that the axis
    // passed as sender takes precedence.
    W->DisplayDblClick(W->Display->VerticalAxis(2));
    EXPECT_EQ(S().mMeasureMode(), mCh1);
    // Not while recording.
    Services.bTransientRecording = true;
    // Without the record, side 2 would turn mCh1 into mCh12, so the unchanged mode proves the
    // guard.
    W->Display->nClickArea = 2;
    W->DisplayDblClick(W->Display);
    EXPECT_EQ(S().mMeasureMode(), mCh1);
}

TEST_F(TransKeys, AdjustTimerRedrawsOnlyWhenWindowAndSettingsAsk) {
    MakeKeys(2);
    // A redraw needs both the window's flag and the settings' request. In the third case the
    // request comes without the flag, so it has to survive the tick for a later one.
    struct Case {
        bool pending, request;
        bool redraw;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        W->bRedrawPending = c.pending;
        S().SetTransRedrawNeeded(c.request);
        K->Draws = 0;
        K->ReferenceDraws = 0;
        // One tick made by hand; the timer need not be enabled and no time has to pass.
        W->AdjustTimer->OnTimer(W->AdjustTimer);
        EXPECT_EQ(K->Draws > 0, c.redraw) << c.pending << c.request;
        EXPECT_EQ(K->ReferenceDraws > 0, c.redraw) << c.pending << c.request;
        // The request is cleared only by a redraw; the flag every tick.
        EXPECT_EQ(S().bTransRedrawNeeded(), c.request && !c.redraw);
        EXPECT_FALSE(W->bRedrawPending);
    }
    W->Display->OnStartAdjust(W->Display);
    EXPECT_TRUE(W->AdjustTimer->Enabled());
    W->Display->OnStopAdjust(W->Display);
    EXPECT_FALSE(W->AdjustTimer->Enabled());
}

TEST_F(TransKeys, FileAndReferenceButtonsUseTheRecordersCode) {
    MakeKeys(2);
    for (TSpeedButton* b : {W->SaveWavButton, W->PrintButton, W->CopyToRefButton, W->ReadWavButton})
        b->Click();
    EXPECT_TRUE(Called("SaveDataFileDialog(3)"));
    EXPECT_TRUE(Called("PrintHardcopy(3)"));
    EXPECT_TRUE(Called("CopyToReference(3)"));
    EXPECT_TRUE(Called("OpenDataFileDialog(3," + std::to_string(int(mCh12)) + "," +
                       std::to_string(int(rmRef12)) + ")"));
    // Three channels: no read mode.
    Services.Calls.clear();
    // Changed after the window was built for two channels, so the button has to look at the
    // present count when it is clicked.
    Kx->nChannels = 3;
    W->ReadWavButton->Click();
    EXPECT_TRUE(Services.Calls.empty());
}

TEST_F(TransKeys, ChannelButtonsAndAxisDragWorkOnTheirChannel) {
    MakeKeys(2);
    S().SetInvert(2, false);
    S().SetCoupling(2, 0);
    S().SetProbeX10(2, false);
    W->InvertBtns[2]->Click();
    W->CouplingBtns[2]->Click();
    W->ProbeGainBtns[2]->Click();
    EXPECT_TRUE(S().GetInvert(2));
    EXPECT_EQ(S().GetCoupling(2), 1);
    EXPECT_TRUE(S().GetProbeX10(2));
    EXPECT_TRUE(Called("ApplyProbeGain(2)"));
    EXPECT_TRUE(W->ProbeGainBtns[2]->Down());
    EXPECT_FALSE(S().GetInvert(1));
    // A dragged axis sets its channel in one notification.
    TVerticalAxis* axis = W->Display->VerticalAxis(2);
    // The axis gets its values before the handler is installed, so the one notification counted
    // comes from DisplayVertAxisChange, which carries both values into channel 2's settings.
    axis->SetrGain(2);
    axis->SetrOffset(0.25);
    std::vector<std::pair<Extended, Extended>> notified;
    S().OnSettingChanged = [&](TObject*) {
        notified.emplace_back(S().GetOffset(2), S().GetGain(2));
    };
    W->DisplayVertAxisChange(axis);
    S().OnSettingChanged = nullptr;
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], (std::pair<Extended, Extended>{0.25, 2}));
}

// The invert key does what the channel's invert button does, the drawing
// included: a record drawn above the centre is drawn below it at once (and
// back), not only its axis relabelled.
TEST_F(TransKeys, InvertKeyRedrawsAsTheInvertButtonDoes) {
    MakeKeys(2);
    S().SetmMeasureMode(mCh12);
    S().SetlRecordLength(100);
    for (int ch = 1; ch <= 2; ++ch) {
        S().SetInvert(ch, false);
        // 101 words cover the indices 0 to 100 of a record of 100. The level lies 20000 above the
        // centre of 32767, so an inverted trace has a clearly different place to go.
        std::fill_n(Kx->ChannelData[ch], 101, uint16_t(32767 + 20000));
    }
    // The record shown was measured on both channels.
    S().CopyTo(*Services.MeasurementSetting);
    // The cases build on each other: each starts from the inversion the one before left, so the
    // third and fourth turn their channels back. That is why the drawn height is compared with the
    // one just before, not with a fixed number.
    struct Case {
        const char* What;
        int Channel;
        std::function<void()> Do;
    } cases[] = {
        {"I", 1, [&] { Press('I'); }},
        {"Shift+I", 2, [&] { Press('I', {ssShift}); }},
        {"I again", 1, [&] { Press('I'); }},
        {"channel 2's invert button", 2, [&] { W->InvertBtns[2]->Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        W->DrawSignals();
        const int32_t before = W->Sink.Slots[c.Channel][2];
        // At height 0 the trace and its mirror image would coincide and the comparison below would
        // hold without any inversion.
        ASSERT_NE(before, 0);
        // Emptied after the preparing draw, so the DrawTrace entry looked for below comes from the
        // key or the button.
        W->Sink.Calls.clear();
        c.Do();
        EXPECT_EQ(W->Sink.Slots[c.Channel][2], -before) << "the trace as drawn";
        EXPECT_NE(std::find(W->Sink.Calls.begin(), W->Sink.Calls.end(),
                            "DrawTrace " + std::to_string(c.Channel)),
                  W->Sink.Calls.end());
    }
}

TEST_F(TransKeys, ZoomButtonShowsTheBoxAndCommentButtonAddsANumberedMemo) {
    MakeKeys(2);
    // The handler goes by the button's position and is called directly here, so the position has
    // to be set first.
    W->ZoomButton->SetDown(true);
    W->ZoomButtonClick(W->ZoomButton);
    EXPECT_TRUE(W->Display->ZoomBox->Visible());
    EXPECT_EQ(W->Display->ZoomBox->Cursor(), TCursor(2));
    W->ZoomButton->SetDown(false);
    W->ZoomButtonClick(W->ZoomButton);
    EXPECT_FALSE(W->Display->ZoomBox->Visible());
    EXPECT_EQ(W->Display->ZoomBox->Cursor(), crDefault);

    W->CommentButton->Click();
    W->CommentButton->Click();
    TCommentMemoComponent* memos = W->Display->MemoComponent;
    // Memos are counted from 1. The test stops here if the second is missing, because the caption
    // is read from it next.
    ASSERT_EQ(memos->MemoCount(), 2u);
    TMemoCaption* caption = memos->GetMemo(2)->Caption();
    ASSERT_EQ(caption->Count(), 1);
    EXPECT_EQ(caption->Strings(0), "Memo 2");
    EXPECT_TRUE(W->Display->MemoPaintBox->Visible());
}
