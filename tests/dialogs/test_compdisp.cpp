// The composite display: the layout as a plain function (all masks, XY,
// real time, counts), construction, colours, the size limit, the event
// forwarding, "WM_TRIGGERRESIZE", and memo editing with synthetic mouse input
// and the memo popup commands.
#include "dialogs/compdisp.h"

#include "components/support_components.h"
#include "components/support_graphhost.h"

#include "platform/support_controls.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <map>
#include <memory>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ------------------------------------------------------------ layout

constexpr int W = 541, AW = 45, SW = 12, LW = 52;
// Columns in pixels: 0 and 59 on the left, 437 and 496 on the right. The inner ones, XL2 and XR2,
// leave room for an axis and a trigger symbol with one pixel on either side of the symbol: 45 + 1
// + 12 + 1 = 59.
constexpr int XL = 0, XL2 = AW + 1 + SW + 1, XR = W - AW, XR2 = W - AW - 1 - SW - 1 - AW;
// Returned in place of a column for an axis that gets none. In the tables below it appears for
// hidden axes only, though some masks give hidden axes a real column too.
constexpr int Keep = TDisplayLayout::NoPlace;

// Bit k - 1 of the mask shows axis k, so 3 means axes 1 and 2, and 12 means axes 3 and 4. The
// sizes are fixed here, which keeps the expected numbers independent of the fonts of the machine.
TDisplayLayoutInput Input(unsigned mask) {
    TDisplayLayoutInput in;
    in.Width = W;
    in.Height = 250;
    in.AxisWidth = AW;
    in.SymbolWidth = SW;
    in.SymbolWidths = {SW, SW, SW, SW};
    in.Axis2Width = AW;
    in.LabelHeight = {13, 13, 13, 13};
    in.HorLabelWidth = LW;
    in.Mask = mask;
    in.NumberOfChannels = 4;
    return in;
}

// The height is (250 - 14 - 13) / 8 = 27 whole steps, so 27 * 8 + 2 + 13 = 231. Without the
// 13-pixel label the graph gets 218 and starts at 13 / 2 = 6. The horizontal axis is 474 wide, 52
// of it labels, which leaves 422 for the graph; centred in 541 that starts at (541 - 422) / 2 =
// 59.
TEST(DisplayLayout, ThePartsNumbers) {
    TDisplayLayout l = LayOutDisplay(Input(3));
    for (int h : l.AxisHeight)
        EXPECT_EQ(h, 231);
    EXPECT_EQ(l.Graph.Top, 6);
    EXPECT_EQ(l.Graph.Height(), 218);
    EXPECT_EQ(l.HorWidth, 474);
    EXPECT_EQ(l.Graph.Width(), 422);
    EXPECT_EQ(l.HorLeft, 33);
    EXPECT_EQ(l.Graph.Left, 59);
    EXPECT_EQ(l.AxisLeft[0], 0);
    EXPECT_EQ(l.AxisLeft[1], 496);

    // Hiding axis 2 moves nothing, the symbols neither.
    TDisplayLayout alone = LayOutDisplay(Input(1));
    EXPECT_EQ(alone.AxisLeft, l.AxisLeft);
    EXPECT_EQ(alone.Graph, l.Graph);
    EXPECT_EQ(alone.HorLeft, l.HorLeft);
    // Masks 1 and 3 must give the same symbol places as well, so switching axis 2 on or off causes
    // no jump beside the graph.
    EXPECT_EQ(PlaceTrigSymbols(Input(1), alone.Graph), PlaceTrigSymbols(Input(3), l.Graph));
}

TEST(DisplayLayout, AxisColumnsForEveryMask) {
    // The placement table, mask by mask (axis 1 .. 4).
    const std::map<unsigned, std::array<int, 4>> expected{
        {0, {Keep, Keep, Keep, Keep}}, {1, {XL, XR, XR, XR}},     {3, {XL, XR, XR, XR}},
        {4, {XR, XR, XL, XR}},         {5, {XL, Keep, XR, Keep}}, {6, {Keep, XL, XR, Keep}},
        {7, {XL, XL2, XR, Keep}},      {8, {XR, XR, XR, XL}},     {9, {XL, Keep, Keep, XR}},
        {10, {Keep, XL, Keep, XR}},    {11, {XL, XL2, Keep, XR}}, {12, {Keep, Keep, XL, XR}},
        {13, {XL, Keep, XL2, XR}},     {14, {Keep, XL, XL2, XR}}, {15, {XL, XL2, XR2, XR}}};
    // With two visible axes the lower number goes left and the other right; a third takes the
    // inner left column, and four use both inner columns. Mask 13, for instance, shows axes 1, 3
    // and 4, which land at 0, 59 and 496.
    for (const auto& [mask, lefts] : expected)
        EXPECT_EQ(LayOutDisplay(Input(mask)).AxisLeft, lefts) << "mask " << mask;

    // Axis 2 alone: by the channel count, and always right in XY graphs.
    TDisplayLayoutInput in = Input(2);
    // With two channels, axis 2 keeps the right column it has beside axis 1. With four it moves to
    // the left, and axis 1 is given the right column instead.
    in.NumberOfChannels = 2;
    EXPECT_EQ(LayOutDisplay(in).AxisLeft, (std::array<int, 4>{XL, XR, XR, XR}));
    in.NumberOfChannels = 4;
    EXPECT_EQ(LayOutDisplay(in).AxisLeft, (std::array<int, 4>{XR, XL, XR, XR}));
    // The channel count is still 4 here, so the flag alone brings axis 2 back to the right.
    in.GraphXY = true;
    EXPECT_EQ(LayOutDisplay(in).AxisLeft, (std::array<int, 4>{XL, XR, XR, XR}));

    // The horizontal axis in XY: axis 1 left, the others right, any mask.
    for (unsigned mask = 0; mask < 16; ++mask) {
        // DisplayMode overrides the mask altogether: even mask 0, which otherwise places no axis,
        // gets these four columns.
        TDisplayLayoutInput xy = Input(mask);
        xy.DisplayMode = dmXY;
        EXPECT_EQ(LayOutDisplay(xy).AxisLeft, (std::array<int, 4>{XL, XR, XR, XR}))
            << "mask " << mask;
    }
}

TEST(DisplayLayout, HorizontalAxisAndGraphByCount) {
    // The base is the width available before rounding to whole divisions. The two shifts move the
    // horizontal axis and the graph off centre, which happens when three axes stand two on the
    // left and one on the right.
    struct Case {
        unsigned mask;
        int base;
        int horShift;
        int graphShift;
    };
    // base by count 0..4; three axes shift right.
    for (const Case& c : {Case{0, W - 67, 0, 0}, Case{1, W - 67, 0, 0}, Case{3, W - 67, 0, 0},
                          Case{7, W - 112, (AW + SW) / 2, AW / 2}, Case{15, W - 157, 0, 0}}) {
        // The 67 is (3 * 45) / 2 rounded down; 112 and 157 add one and two further axis widths for
        // the third and fourth axis.
        TDisplayLayout l = LayOutDisplay(Input(c.mask));
        // Rounds the span without labels down to ten equal divisions, plus 2. For mask 7: 541 -
        // 112 = 429, less 52 is 377, so 37 * 10 + 2 + 52 = 424. That axis starts at 270 - 212 + 28
        // = 86.
        const int hw = ((c.base - LW) / 10) * 10 + 2 + LW;
        EXPECT_EQ(l.HorWidth, hw) << c.mask;
        EXPECT_EQ(l.HorLeft, W / 2 - hw / 2 + c.horShift) << c.mask;
        EXPECT_EQ(l.Graph.Width(), hw - LW) << c.mask;
        // With no axis shown the graph starts where the horizontal axis starts instead of being
        // centred by itself. For mask 7 the centred value is (541 - 372) / 2 = 84, and the shift
        // of 22 makes it 106.
        const int gx = c.mask == 0 ? l.HorLeft : (W - (hw - LW)) / 2 + c.graphShift;
        EXPECT_EQ(l.Graph.Left, gx) << c.mask;
    }
    // Real time takes nearly the whole width; a sample-time XY axis the
    // two-axis width.
    TDisplayLayoutInput in = Input(15);
    // Four axes are visible, yet the width is no longer taken from their count: (541 - 4 - 52) /
    // 10 = 48 divisions, so 480 + 2 + 52 = 534 instead of 384.
    in.LabelFormat = afRealTime;
    EXPECT_EQ(LayOutDisplay(in).HorWidth, ((W - 4 - LW) / 10) * 10 + 2 + LW);
    in.LabelFormat = afSampleTime;
    // The mask is still 15, but XY mode gives the 474 of two axes, not the 384 of four.
    in.DisplayMode = dmXY;
    EXPECT_EQ(LayOutDisplay(in).HorWidth, 474);
    // Another division count: the display width a multiple of it plus 2.
    in = Input(3);
    in.HorDivisions = 8;
    // The 2 extra pixels are not part of the divisions, so they come off before the remainder is
    // taken.
    EXPECT_EQ((LayOutDisplay(in).Graph.Width() - 2) % 8, 0);
    // The graph follows the first visible axis's label height.
    in = Input(12);
    // Mask 12 hides axes 1 and 2, so axis 3 is the first visible one and its 17 counts. The height
    // becomes 27 * 8 + 2 + 17 = 235, the graph starts at 8 and is again 218 high.
    in.LabelHeight = {13, 13, 17, 13};
    TDisplayLayout l = LayOutDisplay(in);
    EXPECT_EQ(l.AxisHeight[2], static_cast<int>((250 - 14 - 17) / 8) * 8 + 2 + 17);
    EXPECT_EQ(l.Graph.Top, 17 / 2);
    EXPECT_EQ(l.Graph.Height(), l.AxisHeight[2] - 17);
}

TEST(DisplayLayout, TriggerSymbols) {
    // The same graph rectangle that the layout gives for two axes, passed in directly so that only
    // the symbol placement is under test.
    const TRect g = Bounds(59, 6, 422, 218);
    // L is 46 and R is 482: a symbol stands one free pixel away from the graph on either side.
    const int L = 59 - SW - 1, R = 59 + 422 + 1;
    // The entries written with AW + 1 or XR - SW - 1 stand next to an outer axis column, not next
    // to the graph. For mask 15 symbol 4 gets 496 - 12 - 1 = 483, one pixel further right than R.
    const std::map<unsigned, std::array<int, 4>> expected{
        {0, {L, R, L, R}},       {1, {L, R, L, R}},
        {2, {L, L, L, R}},       {3, {L, R, L, R}},
        {4, {L, R, L, R}},       {5, {L, R, R, R}},
        {6, {L, L, R, R}},       {7, {AW + 1, L, R, R}},
        {8, {L, R, L, L}},       {9, {L, R, L, R}},
        {10, {L, L, L, R}},      {11, {AW + 1, L, L, R}},
        {12, {L, R, L, R}},      {13, {AW + 1, R, L, R}},
        {14, {L, AW + 1, L, R}}, {15, {AW + 1, L, R, XR - SW - 1}}};
    for (const auto& [mask, lefts] : expected)
        EXPECT_EQ(PlaceTrigSymbols(Input(mask), g), lefts) << "mask " << mask;
    // L(k) uses symbol k's own width.
    TDisplayLayoutInput in = Input(2);
    // Only symbol 2 is widened, and mask 2 puts it on the left, where the width matters: its left
    // edge moves from 46 to 59 - 20 - 1 = 38, so that it still ends one pixel before the graph.
    in.SymbolWidths = {SW, 20, SW, SW};
    EXPECT_EQ(PlaceTrigSymbols(in, g)[1], 59 - 20 - 1);
}

// ------------------------------------------------------------ the display

// Records the popups instead of running their menu loops.
class TWatchedDisplay : public TCompleteDisplay {
public:
    using TCompleteDisplay::MouseMove;
    using TCompleteDisplay::TCompleteDisplay;
    // Tag and component are copied when the popup is requested, because the same menu object is
    // used again and may carry other values by the time a test looks.
    struct TPopped {
        TPopupMenu* Menu;
        intptr_t Tag;
        TComponent* Component;
        TPoint Screen;
    };
    std::vector<TPopped> Pops;

protected:
    // The base method is not called, so no menu loop holds up the test. The display has to set the
    // menu's tag and popup component before it gets here, or the record would show stale ones.
    void PopupAt(TPopupMenu* menu, TPoint screenPos) override {
        Pops.push_back({menu, menu->Tag(), menu->PopupComponent(), screenPos});
    }
};

// Records the registered messages it gets.
class TMessageProbe : public TGraphicControl {
public:
    // Hidden and one pixel large, so the probe does not get in the way of painting or of the mouse
    // while it still receives messages as a child of its parent.
    explicit TMessageProbe(TWinControl* parent) : TGraphicControl(parent) {
        SetParent(parent);
        SetBounds(0, 0, 1, 1);
        SetVisible(false);
    }
    std::vector<TMessage> Got;
    void WndProc(TMessage& Message) override {
        // Compared with an if because a registered message gets its number at run time. Everything
        // is passed on to the base class, including the recorded message, so the probe still
        // behaves as an ordinary control.
        if (Message.Msg == TCompleteDisplay::TriggerResizeMessage()) Got.push_back(Message);
        TGraphicControl::WndProc(Message);
    }
};

class Display : public ComponentFixture {
protected:
    void SetUp() override {
        // The base class comes first, since Host is passed to the constructor on the next line.
        // The display is created with Host as its owner and the fixture does not delete it.
        ComponentFixture::SetUp();
        D = new TWatchedDisplay(Host);
        D->SetParent(Host);
    }

    // A display with axes 1 and 2, 541 x 250 unless said otherwise.
    void TwoAxes(int width = 541, int height = 250) {
        // The axes are hidden before the bounds are set, so the layout for the new size already
        // counts two axes.
        D->VerticalAxis(3)->SetVisible(false);
        D->VerticalAxis(4)->SetVisible(false);
        D->SetBounds(0, 0, width, height);
    }
    // Two axes and a 422 x 218 graph with this platform's 96-PPI labels.
    void MemoGraph() {
        // The two checks guard the fixed coordinates in the memo tests: a press at (300, 200)
        // means the empty graph only while the graph is 422 x 218. If other fonts change the size,
        // the failure shows up here first.
        TwoAxes(550, 245);
        EXPECT_EQ(D->GraphDisplay->Width(), 422);
        EXPECT_EQ(D->GraphDisplay->Height(), 218);
    }

    // The owning window's comment command.
    TCommentMemo* AddMemo(int left, int top) {
        // CopyFrom comes before the setters, or the template's values would replace the ones set
        // here. The count already includes the new memo, so the first is called "Memo 1".
        // RefreshDisplay then lets the layer follow the memo list. A press that brings the memo to
        // the front replaces the object, so callers must not use the returned pointer after that.
        TCommentMemo* m = D->MemoComponent->AddMemo(D->MemoPaintBox);
        m->CopyFrom(D->TemplateMemo);
        TStringList text;
        text.Add("Memo " + std::to_string(D->MemoComponent->MemoCount()));
        m->SetCaption(text);
        m->SetVisible(true);
        m->SetShapeLeft(left);
        m->SetShapeTop(top);
        D->RefreshDisplay();
        return m;
    }
    std::string CaptionOf(size_t i) const {
        // Memo indexes start at 1, while the caption's lines start at 0. The names let a test
        // follow a memo after its object has been replaced.
        return D->MemoComponent->GetMemo(i)->Caption()->Get(0);
    }
    // Takes positions relative to the memo layer, the same coordinates in which the memos store
    // their shapes.
    TLayerMouse Mouse() const { return TLayerMouse{Host, D->MemoPaintBox}; }

    TWatchedDisplay* D = nullptr;
};

TEST_F(Display, NewAndResized) {
    EXPECT_EQ(D->Width(), 315);
    EXPECT_EQ(D->Height(), 250);
    EXPECT_EQ(D->BottomPanel->Height(), 14);
    EXPECT_EQ(D->BottomPanel->Align(), alBottom);
    // Numbers 1 to 4 are the channels and 5 to 8 the references; both read through the same
    // getter.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(D->GetChannelColor(n), clNavy);
    EXPECT_EQ(D->MemoPopupMenu->Items()->Count(), 7);
    EXPECT_EQ(D->MemoPopupMenu->Items()->Items(1)->Count(), 3);
    EXPECT_EQ(D->MemoPopupMenu->Items()->Items(3)->Count(), 6);
    EXPECT_EQ(D->MemoPopupMenu->Items()->Items(6)->Caption(), "text");
    EXPECT_FALSE(D->MemoPaintBox->Visible());
    EXPECT_FALSE(D->MemoPaintBox->Enabled());
    EXPECT_NE(D->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, 0); // arrow keys reach the window
    for (int ch = 1; ch <= 4; ++ch) {
        // An axis or symbol still marked as being created would show that the constructor left a
        // part unfinished.
        EXPECT_FALSE(D->VerticalAxis(ch)->Creating());
        EXPECT_FALSE(D->TrigSymbol(ch)->Creating());
        EXPECT_EQ(D->TrigSymbol(ch)->Tag(), ch);
    }

    // Both values lie below the size limit, so the display raises them to 311 x 134 and lays
    // itself out for that size, not for the one asked for.
    D->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(D->Width(), 311);
    EXPECT_EQ(D->Height(), 134);
    // Laid out for that size: the layout's heights, columns and graph.
    TDisplayLayoutInput in;
    // The layout function is fed with sizes measured on the real parts, because label heights and
    // widths depend on the fonts. The label part of an axis is its full height less its display
    // height. The checks below then hold on any platform, and they tie the display to the plain
    // function tested above.
    in.Width = 311;
    in.Height = 134;
    in.AxisWidth = D->VerticalAxis(1)->Width();
    in.SymbolWidth = D->TrigSymbol(1)->Width();
    for (int k = 1; k <= 4; ++k) {
        in.LabelHeight[static_cast<size_t>(k - 1)] =
            D->VerticalAxis(k)->Height() - D->VerticalAxis(k)->nDisplayHeight();
        in.SymbolWidths[static_cast<size_t>(k - 1)] = D->TrigSymbol(k)->Width();
    }
    in.Mask = 15;
    in.HorLabelWidth = D->HorAxis->Width() - D->HorAxis->nLabelSpan;
    TDisplayLayout l = LayOutDisplay(in);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(D->VerticalAxis(k)->Height(), l.AxisHeight[static_cast<size_t>(k - 1)]);
        EXPECT_EQ(D->VerticalAxis(k)->Left(), l.AxisLeft[static_cast<size_t>(k - 1)]);
    }
    EXPECT_EQ(D->HorAxis->Left(), l.HorLeft);
    EXPECT_EQ(D->GraphDisplay->Left(), l.Graph.Left);
    EXPECT_EQ(D->GraphDisplay->Top(), l.Graph.Top);
    // The memo layer and the memo component must have the graph's width, or memo positions would
    // no longer match the pixels below them.
    EXPECT_EQ(D->MemoPaintBox->Width(), D->GraphDisplay->Width());
    EXPECT_EQ(D->MemoComponent->ScreenWidth(), D->GraphDisplay->Width());
    EXPECT_EQ(D->TrigSymbol(1)->Top(), D->GraphDisplay->Top());
    EXPECT_EQ(D->TrigSymbol(1)->Height(), D->GraphDisplay->Height());
}

TEST_F(Display, EndToEndWithTheRealParts) {
    TwoAxes();
    // The first layout test's formulas again, but with measured label and axis sizes in place of
    // the fixed 45, 13 and 52. The 14 taken from the height equals the height of the bottom panel.
    const int aw = D->VerticalAxis(1)->Width();
    const int h = D->VerticalAxis(1)->Height() - D->VerticalAxis(1)->nDisplayHeight();
    const int lw = D->HorAxis->Width() - D->HorAxis->nLabelSpan;
    EXPECT_EQ(D->VerticalAxis(1)->Height(), ((250 - 14 - h) / 8) * 8 + 2 + h);
    EXPECT_EQ(D->VerticalAxis(1)->Left(), 0);
    EXPECT_EQ(D->VerticalAxis(2)->Left(), 541 - aw);
    // Each integer division drops its remainder, so the order of operations matters: with 45 and
    // 52 this is (541 - 67 - 52) / 10 = 42, then 420 + 2 + 52 = 474.
    const int hw = ((541 - (3 * aw) / 2 - lw) / 10) * 10 + 2 + lw;
    EXPECT_EQ(D->HorAxis->Width(), hw);
    EXPECT_EQ(D->GraphDisplay->Width(), hw - lw);
    EXPECT_EQ(D->GraphDisplay->Left(), (541 - (hw - lw)) / 2);
    EXPECT_EQ(D->GraphDisplay->Top(), h / 2);
    EXPECT_EQ(D->TrigSymbol(2)->Left(), D->GraphDisplay->Left() + D->GraphDisplay->Width() + 1);
}

TEST_F(Display, ColoursReachTheirParts) {
    // One setter has to reach the display, its panel, the graph and each axis and symbol; a part
    // left out would show as a patch of the old colour.
    D->SetclBackColor(clNavy);
    EXPECT_EQ(D->Color(), clNavy);
    EXPECT_EQ(D->BottomPanel->Color(), clNavy);
    EXPECT_EQ(D->GraphDisplay->clBackColor(), clNavy);
    EXPECT_EQ(D->HorAxis->clBackColor(), clNavy);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(D->VerticalAxis(ch)->clBackColor(), clNavy);
        EXPECT_EQ(D->TrigSymbol(ch)->clBackColor(), clNavy);
    }
    D->SetclTrigColor(clLime);
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_EQ(D->TrigSymbol(ch)->clFrontColor(), clLime);
    D->SetChannelColor(3, clRed);
    EXPECT_EQ(D->VerticalAxis(3)->clAxisColor(), clRed);
    EXPECT_EQ(D->GraphDisplay->GetTraceColor(3), clRed);
    D->SetReferenceColor(6, clAqua);
    EXPECT_EQ(D->GetChannelColor(6), clAqua);
    EXPECT_EQ(D->GraphDisplay->GetTraceColor(6), clAqua);
    // The values just outside the limits: SetChannelColor takes 1 to 4, SetReferenceColor 5 to 8,
    // and the getter refuses 9.
    EXPECT_THROW(D->SetChannelColor(0, clRed), ERangeError);
    EXPECT_THROW(D->SetChannelColor(5, clRed), ERangeError);
    EXPECT_THROW(D->SetReferenceColor(4, clRed), ERangeError);
    EXPECT_THROW(D->SetReferenceColor(9, clRed), ERangeError);
    EXPECT_THROW(D->GetChannelColor(9), ERangeError);
}

TEST_F(Display, EventForwarding) {
    std::vector<std::pair<std::string, TObject*>> seen;
    // The name is captured by value because the returned handler outlives this call; the list is
    // captured by reference, so the handlers all write into the same one.
    auto record = [&](const char* name) {
        return [&seen, name](TObject* s) { seen.emplace_back(name, s); };
    };
    D->OnVertAxisChange = record("VertAxisChange");
    D->OnTrigChange = record("TrigChange");
    D->OnCursorsChange = record("CursorsChange");
    D->OnStartAdjust = record("StartAdjust");
    D->OnStopAdjust = record("StopAdjust");
    D->OnStartZoom = record("StartZoom");
    D->OnStopZoom = record("StopZoom");
    D->OnDblClick = record("DblClick");
    // The numbered events must stay silent throughout the table. Even a change of symbol 2 is
    // reported by OnTrigChange and not by OnTrig2Change.
    bool fired = false;
    D->OnVertAxis1Change = D->OnVertAxis2Change = D->OnTrig1Change =
        D->OnTrig2Change = [&](TObject*) { fired = true; };

    // One case: source fires a part's own event, as the part would, then event and sender say what
    // must come out of the display.
    struct Row {
        std::function<void()> source;
        std::string event;
        TObject* sender;
    };
    TVerticalAxis* a3 = D->VerticalAxis(3);
    TTrigSymbol* t2 = D->TrigSymbol(2);
    // Changes of axes and symbols, and double clicks, keep the part as sender, so a handler can
    // tell which one it was. Cursor, adjust and zoom events name the display instead. The
    // horizontal axis reports its change through the vertical axis event.
    const std::vector<Row> table{
        {[&] { a3->OnChange(a3); }, "VertAxisChange", a3},
        {[&] { D->HorAxis->OnChange(D->HorAxis); }, "VertAxisChange", D->HorAxis},
        {[&] { t2->OnChange(t2); }, "TrigChange", t2},
        {[&] { D->Cursors->OnChange(D->Cursors); }, "CursorsChange", D},
        {[&] { a3->OnStartAdjust(a3); }, "StartAdjust", D},
        {[&] { a3->OnStopAdjust(a3); }, "StopAdjust", D},
        {[&] { D->HorAxis->OnStartAdjust(D->HorAxis); }, "StartAdjust", D},
        {[&] { D->HorAxis->OnStopAdjust(D->HorAxis); }, "StopAdjust", D},
        {[&] { D->ZoomBox->OnStartAdjust(D->ZoomBox); }, "StartZoom", D},
        {[&] { D->ZoomBox->OnStopAdjust(D->ZoomBox); }, "StopZoom", D},
        {[&] { a3->OnDblClick(a3); }, "DblClick", a3},
    };
    for (const Row& row : table) {
        // Cleared for each row, so a size of 1 proves that one source fires one event, neither
        // none nor a second one besides.
        seen.clear();
        row.source();
        ASSERT_EQ(seen.size(), 1u) << row.event;
        EXPECT_EQ(seen[0].first, row.event);
        EXPECT_EQ(seen[0].second, row.sender) << row.event;
    }
    EXPECT_FALSE(fired);

    // The cursors' pointer shape goes to the memo layer.
    D->Cursors->OnMouseCursorShapeChange(D->Cursors, crHSplit);
    EXPECT_EQ(D->MemoPaintBox->Cursor(), crHSplit);

    // Without handlers nothing happens.
    D->OnDblClick = nullptr;
    EXPECT_NO_THROW(a3->OnDblClick(a3));
}

TEST_F(Display, DoubleClickOnAxisThree) {
    D->SetBounds(0, 0, 541, 250);
    Settle();
    TObject* sender = nullptr;
    D->OnDblClick = [&](TObject* s) { sender = s; };
    TVerticalAxis* a3 = D->VerticalAxis(3);
    // The events are sent to Host, so the point goes from axis to screen to Host coordinates. That
    // way the normal search for the control under the pointer is tested too.
    const TPoint p = Host->ScreenToClient(a3->ClientToScreen(TPoint(a3->Width() / 2, 3)));
    // Qt delivers a double click as press, release, double click, release, the second press being
    // replaced by the double click event.
    MouseAt(Host, QEvent::MouseButtonPress, p);
    MouseAt(Host, QEvent::MouseButtonRelease, p);
    MouseAt(Host, QEvent::MouseButtonDblClick, p);
    MouseAt(Host, QEvent::MouseButtonRelease, p);
    EXPECT_EQ(sender, a3);
}

TEST_F(Display, TriggerResizeGoesToDirectChildrenOnly) {
    // Both probes exist before the resize that sends the message. One is a child of the display,
    // the other a child of the graph, one level deeper.
    auto* direct = new TMessageProbe(D);
    auto* onGraph = new TMessageProbe(D->GraphDisplay);
    D->SetBounds(0, 0, 541, 250);
    ASSERT_FALSE(direct->Got.empty());
    // The last message is compared, since a layout may send more than one. It carries the top of
    // the trigger symbols in WParam and their height in LParam.
    EXPECT_EQ(direct->Got.back().WParam, static_cast<WPARAM>(D->TrigSymbol(1)->Top()));
    EXPECT_EQ(direct->Got.back().LParam, D->TrigSymbol(1)->Height());
    EXPECT_TRUE(onGraph->Got.empty());
}

TEST_F(Display, HintOverTheAxisColumns) {
    TwoAxes();
    D->SethDblClickHint("double click");
    // Calls MouseMove directly and returns the hint it leaves. The calls run on the same display,
    // so the empty results also prove that an earlier hint is cleared.
    auto move = [&](int x, int y) {
        D->MouseMove(TShiftState(), x, y);
        return D->Hint();
    };
    EXPECT_EQ(move(5, 20), "double click");
    EXPECT_EQ(move(270, 20), "");
    EXPECT_EQ(move(530, 20), "double click");
    // The x lies in the left axis column, but one pixel row past the axis height, so the column
    // alone is not enough.
    EXPECT_EQ(move(5, D->VerticalAxis(1)->Height() + 1), "");
}

// ------------------------------------------------------------ memo helpers

TEST(MemoSide, NearestSideAndTies) {
    TCommentMemo memo(nullptr);
    memo.SetShapeLeft(100);
    memo.SetShapeTop(100);
    memo.SetShapeWidth(40);
    memo.SetShapeHeight(20);
    // (100, 85) lies 25 from the left (100, 110) and the top (120, 100)
    // midpoints: left wins, from either start.
    for (auto [side, dx, dy] : {std::tuple{spTop, -20, -15}, std::tuple{spLeft, 0, -25}}) {
        // Line width and height are offsets from the midpoint of the start side, so the same end
        // needs different values from each side: (120 - 20, 100 - 15) and (100 + 0, 110 - 25) are
        // both (100, 85).
        memo.SetLineStartPoint(side);
        memo.SetLineWidth(dx);
        memo.SetLineHeight(dy);
        ChooseLineStartSide(&memo);
        EXPECT_EQ(memo.LineStartPoint(), spLeft);
        EXPECT_EQ(memo.LineWidth(), 0);
        EXPECT_EQ(memo.LineHeight(), -25);
    }
    // Far right: the right side, the end kept.
    memo.SetLineStartPoint(spBottom);
    memo.SetLineWidth(200);
    memo.SetLineHeight(-10);
    ChooseLineStartSide(&memo);
    EXPECT_EQ(memo.LineStartPoint(), spRight);
    EXPECT_EQ(140 + memo.LineWidth(), 120 + 200);
    EXPECT_EQ(110 + memo.LineHeight(), 120 - 10);
    // No pointer: nothing.
    memo.SetLineStartPoint(spNone);
    memo.SetLineWidth(-300);
    ChooseLineStartSide(&memo);
    EXPECT_EQ(memo.LineStartPoint(), spNone);
    EXPECT_EQ(memo.LineWidth(), -300);
}

TEST(MemoText, SplitAndJoin) {
    // The bar ends a line rather than separating two, so "c", which has no bar after it, is
    // dropped. For the same reason "a||" is two lines, the second empty, and an empty string is no
    // line at all.
    EXPECT_EQ(SplitMemoText("a|b|c"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitMemoText("a||"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(SplitMemoText("").empty());
    TStringList lines;
    lines.Add("a");
    lines.Add("");
    EXPECT_EQ(JoinMemoText(lines), "a||");

    // A "|" or "\" typed in a line travels escaped and comes back as typed;
    // a "\" before any other character is a plain one.
    const std::vector<std::vector<std::string>> typed = {
        {"a|b"}, {"|", ""}, {"C:\\x\\", "\\|"}, {"||", "a\\b|c"}};
    // Round trip of the awkward cases. A line holding just a bar, followed by an empty line, is
    // joined as an escaped bar and two closing bars; without the escape it would come back as
    // three empty lines.
    for (const auto& t : typed) {
        TStringList l;
        for (const std::string& line : t)
            l.Add(line);
        EXPECT_EQ(SplitMemoText(JoinMemoText(l)), t) << JoinMemoText(l);
    }
    TStringList escaped;
    // The bar and the backslash each get a backslash in front, and the closing bar stays bare,
    // which is how the split tells the two kinds of bar apart.
    escaped.Add("a|b\\");
    EXPECT_EQ(JoinMemoText(escaped), "a\\|b\\\\|");
    // The backslash before x is kept as it stands. The rest, b and a final backslash, has no
    // closing bar and is dropped like any unfinished line.
    EXPECT_EQ(SplitMemoText("a\\x|b\\"), (std::vector<std::string>{"a\\x"}));
}

// ------------------------------------------------------------ memo editing

// The pointer end measured from the side midpoints.
TPoint MidEnd(const TCommentMemo* m) {
    const int L = m->ShapeLeft(), T = m->ShapeTop(), W = m->ShapeWidth(), H = m->ShapeHeight();
    TPoint s;
    switch (m->LineStartPoint()) {
    case spLeft:
        s = TPoint(L, T + H / 2);
        break;
    case spTop:
        s = TPoint(L + W / 2, T);
        break;
    case spRight:
        s = TPoint(L + W, T + H / 2);
        break;
    default:
        s = TPoint(L + W / 2, T + H);
        break;
    }
    return TPoint(s.X + m->LineWidth(), s.Y + m->LineHeight());
}

// Works out the expected side independently of the display's code. The comparison is strict, so on
// a tie the earlier entry wins in the order left, top, right, bottom, the same preference for left
// that ChooseLineStartSide shows. The result is spLeft plus an index, so the side constants must
// be consecutive and in that order.
int NearestSide(const TCommentMemo* m, TPoint e) {
    const int L = m->ShapeLeft(), T = m->ShapeTop(), W = m->ShapeWidth(), H = m->ShapeHeight();
    const TPoint mids[4] = {{L, T + H / 2}, {L + W / 2, T}, {L + W, T + H / 2}, {L + W / 2, T + H}};
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i < 4; ++i) {
        const double d = std::hypot(e.X - mids[i].X, e.Y - mids[i].Y);
        if (d < bestD) bestD = d, best = i;
    }
    return spLeft + best;
}

TEST_F(Display, PressPicksTheLaterMemoAndBringsItToTheFront) {
    MemoGraph();
    TCommentMemo* first = AddMemo(100, 80);
    TCommentMemo* second = AddMemo(110, 85);
    Settle();
    ASSERT_TRUE(D->MemoPaintBox->Visible());
    // Where only the first lies: it becomes last (brought to the front as a
    // new memo, so the old one is gone after the press).
    const int fx = first->ShapeLeft() + 2, fy = first->ShapeTop() + 2;
    Mouse().Press(fx, fy);
    Mouse().Release(fx, fy);
    ASSERT_EQ(D->MemoComponent->MemoCount(), 2u);
    EXPECT_EQ(CaptionOf(1), "Memo 2");
    EXPECT_EQ(CaptionOf(2), "Memo 1");
    // In the overlap the one drawn last (now memo 1 again) wins.
    (void)second;
    // Fetched again by index, because the press has replaced the object behind first. Index 2 is
    // the memo drawn last.
    TCommentMemo* top = D->MemoComponent->GetMemo(2);
    TCommentMemo* under = D->MemoComponent->GetMemo(1);
    // Three pixels inside the larger left and top, here (113, 88), lies in both shapes. The hit
    // test on the lower memo confirms the overlap; without it the press would prove nothing about
    // which one wins.
    const int x = std::max(top->ShapeLeft(), under->ShapeLeft()) + 3;
    const int y = std::max(top->ShapeTop(), under->ShapeTop()) + 3;
    ASSERT_NE(under->HitTest(x, y), 0);
    Mouse().Press(x, y);
    EXPECT_EQ(D->nMemoIndex(), 2u);
    EXPECT_TRUE(D->bDragMemo());
    Mouse().Release(x, y);
    EXPECT_EQ(CaptionOf(2), "Memo 1");
    EXPECT_FALSE(D->bDragMemo());
}

TEST_F(Display, DraggedShapeStopsAtTheEdgesAndKeepsThePointerEnd) {
    MemoGraph();
    AddMemo(200, 100);
    Settle();
    const int gw = D->GraphDisplay->Width(), gh = D->GraphDisplay->Height();
    TCommentMemo* m = D->MemoComponent->GetMemo(1);
    // Taken before the press, since every drag below must leave this point where it is while the
    // shape moves.
    const TPoint end = MidEnd(m);
    const int px = m->ShapeLeft() + 3, py = m->ShapeTop() + 3;
    Mouse().Press(px, py);
    // The press brings the memo to the front as a new object, so the earlier pointer must not be
    // used from here on.
    m = D->MemoComponent->GetMemo(1);
    ASSERT_TRUE(D->bDragMemo());

    // Without the stop the left edge would go from 200 to -200. It halts at 1, which leaves one
    // free pixel column at the border of the graph.
    Mouse().Drag(px - 400, py);
    EXPECT_EQ(m->ShapeLeft(), 1);
    EXPECT_EQ(MidEnd(m), end);
    EXPECT_EQ(m->LineStartPoint(), NearestSide(m, end));
    Mouse().Drag(px, py - 400);
    EXPECT_EQ(m->ShapeTop(), 1);
    EXPECT_EQ(MidEnd(m), end);
    EXPECT_EQ(m->LineStartPoint(), NearestSide(m, end));
    // On the right the stop is the graph width less the shape width less 1. The end now lies to
    // the left of the shape, so the line has to start on the left side.
    Mouse().Drag(px + 600, py);
    EXPECT_EQ(m->ShapeLeft(), gw - m->ShapeWidth() - 1);
    EXPECT_EQ(MidEnd(m), end);
    EXPECT_EQ(m->LineStartPoint(), spLeft);
    Mouse().Drag(px, py + 600);
    // At the lower edge the end lies above the shape, hence the start on the top side.
    EXPECT_EQ(m->ShapeTop(), gh - m->ShapeHeight() - 1);
    EXPECT_EQ(m->LineStartPoint(), spTop);
    Mouse().Release(px, py + 600);
    // The release ends both the drag and the drag indicator; a leftover indicator would stay drawn
    // on the memo.
    EXPECT_FALSE(D->bDragMemo());
    EXPECT_FALSE(m->DrawIndicator());
}

TEST_F(Display, PressesBesideMemosAndRightPresses) {
    MemoGraph();
    auto* cursorMenu = new TPopupMenu(Host);
    D->SetCursorPopupMenu(cursorMenu);
    EXPECT_EQ(D->GraphDisplay->PopupMenu(), cursorMenu);
    AddMemo(100, 80);
    AddMemo(250, 80);
    Settle();
    // While memos exist the memo layer takes the mouse and opens the cursor menu itself, as the
    // last press of this test shows, so the graph gives its own menu up.
    EXPECT_EQ(D->GraphDisplay->PopupMenu(), nullptr);

    // A left press outside memos goes to the cursors, until the release: it
    // grabs the left time cursor there.
    D->Cursors->SetVisible(true);
    D->Cursors->SetLeftCursorPosHor(20);
    Mouse().Hover(20, 200); // passed on: the cursors see the line under the pointer
    // At x = 20 the press is well to the left of both memos and exactly on the cursor placed
    // there.
    Mouse().Press(20, 200);
    EXPECT_TRUE(D->bMouseToCursors());
    EXPECT_NE(D->Cursors->DragKind(), 0);
    Mouse().Drag(40, 200);
    // The cursor follows the pointer by the same 20 pixels, from 20 to 40.
    EXPECT_EQ(D->Cursors->LeftCursorPosHor(), 40);
    Mouse().Release(40, 200);
    EXPECT_FALSE(D->bMouseToCursors());
    EXPECT_EQ(D->Cursors->DragKind(), 0);

    // Hovering a memo shows the memos hint; elsewhere none.
    D->hMemosHint = "drag the memo";
    TCommentMemo* hovered = D->MemoComponent->GetMemo(2);
    Mouse().Hover(hovered->ShapeLeft() + 3, hovered->ShapeTop() + 3);
    EXPECT_EQ(D->MemoPaintBox->Hint(), "drag the memo");
    Mouse().Hover(300, 200);
    EXPECT_EQ(D->MemoPaintBox->Hint(), "");

    // A right press on memo 1: it comes to the front, the memo menu pops up
    // with its index, no drag is left.
    TCommentMemo* m = D->MemoComponent->GetMemo(1);
    // Worked out before the press, which replaces the memo behind m. The comparison further down
    // needs the same point again.
    const TPoint at(m->ShapeLeft() + 3, m->ShapeTop() + 3);
    Mouse().Press(at.X, at.Y, Qt::RightButton);
    Mouse().Release(at.X, at.Y, Qt::RightButton);
    ASSERT_EQ(D->Pops.size(), 1u);
    EXPECT_EQ(D->Pops[0].Menu, D->MemoPopupMenu);
    // Memo 1 is last after coming to the front, so the menu must carry 2. With the old index 1 its
    // commands would act on "Memo 2".
    EXPECT_EQ(D->Pops[0].Tag, 2);
    EXPECT_EQ(CaptionOf(2), "Memo 1");
    EXPECT_EQ(D->Pops[0].Screen, D->MemoPaintBox->ClientToScreen(at));
    EXPECT_FALSE(D->bDragMemo());

    // Elsewhere the cursor menu, for the graph.
    Mouse().Press(300, 200, Qt::RightButton);
    Mouse().Release(300, 200, Qt::RightButton);
    ASSERT_EQ(D->Pops.size(), 2u);
    EXPECT_EQ(D->Pops[1].Menu, cursorMenu);
    // The press arrived at the memo layer, but the menu is opened on behalf of the graph, as if no
    // layer lay above it.
    EXPECT_EQ(D->Pops[1].Component, D->GraphDisplay);
    EXPECT_EQ(D->Pops[1].Screen, D->MemoPaintBox->ClientToScreen(TPoint(300, 200)));
}

// ------------------------------------------------------------ memo popup

TEST_F(Display, PopupMarksFollowTheMemo) {
    TwoAxes();
    TCommentMemo* m = AddMemo(100, 80);
    // The tests address items by index: 0 is the text, 1 the shapes, 2 the line, 3 the end points,
    // 4 the colours and 6 deletes the memo. Reordering the menu breaks them.
    TMenuItem* root = D->MemoPopupMenu->Items();
    // The tag holds the index of the memo that the commands and the marks refer to, counted from
    // 1. A right press sets it; here the test does so itself.
    D->MemoPopupMenu->SetTag(1);
    // Calls the handler that runs before the menu opens, which refreshes the marks without
    // starting a menu loop.
    D->MemoPopupMenuPopup(D->MemoPopupMenu);
    EXPECT_TRUE(root->Items(1)->Items(1)->Checked()); // round rectangle
    EXPECT_TRUE(root->Items(2)->Checked());
    EXPECT_TRUE(root->Items(3)->Enabled());
    EXPECT_TRUE(root->Items(3)->Items(2)->Checked()); // arrow

    // Item 2 removes the line; the marks follow.
    root->Items(2)->Click();
    EXPECT_EQ(m->LineStartPoint(), spNone);
    m->SetShape(stEllipse);
    m->SetEndPointShape(epsSquare);
    // The shape and end point were changed on the memo and not through the menu, so the marks can
    // only be right if the handler reads them from the memo again.
    D->MemoPopupMenuPopup(D->MemoPopupMenu);
    EXPECT_FALSE(root->Items(2)->Checked());
    // Without a line there is no end point to choose, so that submenu is disabled, though its mark
    // still follows the memo.
    EXPECT_FALSE(root->Items(3)->Enabled());
    EXPECT_TRUE(root->Items(1)->Items(2)->Checked());
    EXPECT_FALSE(root->Items(1)->Items(1)->Checked());
    EXPECT_TRUE(root->Items(3)->Items(4)->Checked());
    EXPECT_FALSE(root->Items(3)->Items(2)->Checked());

    // Item 2 again: a line from the bottom, then the nearest side.
    m->SetLineWidth(0);
    m->SetLineHeight(20);
    root->Items(2)->Click();
    EXPECT_EQ(m->LineStartPoint(), spBottom);

    // Shape and end-point items.
    root->Items(1)->Items(0)->Click();
    EXPECT_EQ(m->Shape(), stRectangle);
    root->Items(3)->Items(5)->Click();
    EXPECT_EQ(m->EndPointShape(), epsTriangle);
    root->Items(3)->Items(1)->Click();
    EXPECT_EQ(m->EndPointShape(), epsNone);
}

TEST_F(Display, DeletingTheLastMemoHidesTheLayer) {
    TwoAxes();
    auto* cursorMenu = new TPopupMenu(Host);
    D->SetCursorPopupMenu(cursorMenu);
    AddMemo(100, 80);
    AddMemo(200, 80);
    EXPECT_TRUE(D->MemoPaintBox->Visible());
    EXPECT_EQ(D->GraphDisplay->PopupMenu(), nullptr);
    // The tag stays 1 for both deletions: once the first memo is gone, "Memo 2" moves up to index
    // 1 and the second click removes it.
    D->MemoPopupMenu->SetTag(1);
    D->MemoPopupMenu->Items()->Items(6)->Click();
    EXPECT_EQ(D->MemoComponent->MemoCount(), 1u);
    EXPECT_EQ(CaptionOf(1), "Memo 2");
    EXPECT_TRUE(D->MemoPaintBox->Visible());
    D->MemoPopupMenu->Items()->Items(6)->Click();
    EXPECT_EQ(D->MemoComponent->MemoCount(), 0u);
    // An empty layer must not stay enabled over the graph, or it would go on taking the mouse; the
    // cursor menu returns to the graph at the same moment.
    EXPECT_FALSE(D->MemoPaintBox->Visible());
    EXPECT_FALSE(D->MemoPaintBox->Enabled());
    EXPECT_EQ(D->GraphDisplay->PopupMenu(), cursorMenu);
    // The first memo again takes the graph's menu away.
    AddMemo(100, 80);
    EXPECT_EQ(D->GraphDisplay->PopupMenu(), nullptr);
    EXPECT_TRUE(D->MemoPaintBox->Enabled());
}

// The popups of a display with a memo, through the input router and the
// real menu loop: the cursors popup that a right click on the empty graph
// opens takes the release and is closed with Escape; the next right clicks
// still reach the axes under the pointer and open their own popups. A double
// click on the memo opens its text dialog under a title of its own.
TEST_F(Display, MemoLayerPopupLeavesTheMouseToTheAxes) {
    // The plain class and not TWatchedDisplay, because this test needs the real PopupAt with its
    // menu loop.
    auto* d = new TCompleteDisplay(Host);
    d->SetParent(Host);
    d->VerticalAxis(3)->SetVisible(false);
    d->VerticalAxis(4)->SetVisible(false);
    d->SetBounds(0, 0, 541, 250);
    auto menu = [this](const char* item) {
        auto* m = new TPopupMenu(Host);
        auto* i = new TMenuItem(m);
        i->SetCaption(item);
        m->Items()->Add(i);
        return m;
    };
    TPopupMenu* cursors = menu("Large");
    TPopupMenu* axis1 = menu("Ch1 range");
    TPopupMenu* axis2 = menu("Ch2 range");
    TPopupMenu* time = menu("Time base");
    d->SetCursorPopupMenu(cursors);
    d->SetVertPopupMenu(1, axis1);
    d->SetVertPopupMenu(2, axis2);
    d->SetHorPopupMenu(time);
    // Lent to the display through MemoTextDlg; the test frees it at the end.
    auto* textDlg = Create<TMemoTextDlg>(nullptr);
    d->MemoTextDlg = textDlg;
    TCommentMemo* memo = d->MemoComponent->AddMemo(d->MemoPaintBox);
    memo->CopyFrom(d->TemplateMemo);
    TStringList text;
    text.Add("Memo 1");
    memo->SetCaption(text);
    memo->SetVisible(true);
    memo->SetShapeLeft(200);
    memo->SetShapeTop(80);
    d->RefreshDisplay();
    Host->SetBounds(0, 0, 600, 300);
    Host->Show();
    Settle();

    std::vector<TPopupMenu*> opened;
    // Notes the menus that the axes open. The cursors popup does not pass through here; its loop
    // is counted by the closer below.
    PopupMenuHook = [&](TPopupMenu* m, TPoint, TControl*) { opened.push_back(m); };
    // Every menu loop that opens is closed with Escape and counted.
    auto loops = std::make_shared<int>(0);
    auto watching = std::make_shared<bool>(true);
    // Declared first and assigned afterwards, because the lambda has to name the function in order
    // to queue it again. It holds a reference to this local, so no run may be left in the queue
    // when the test ends.
    std::function<void()> closer;
    closer = [loops, watching, &closer] {
        if (!*watching) return;
        // The menu loop blocks its caller, so it can only be closed by a queued call that runs
        // inside it. When no popup is open the closer just queues itself again.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++*loops;
            PressKey(popup, Qt::Key_Escape);
        }
        Later(closer);
    };
    Later(closer);
    // The right press on the empty graph: the memo layer opens the cursors
    // popup from its mouse-down; the menu takes the release.
    TLayerMouse layer{Host, d->MemoPaintBox};
    // Press returns once the menu is closed, so the counter can be read at once. No release is
    // sent, as the menu has taken it.
    layer.Press(20, 20, Qt::RightButton);
    EXPECT_EQ(*loops, 1);

    auto rightClick = [this](const TControl* c) {
        const TPoint p =
            Host->ScreenToClient(c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)));
        MouseAt(Host, QEvent::MouseButtonPress, p, Qt::RightButton);
        MouseAt(Host, QEvent::MouseButtonRelease, p, Qt::RightButton);
    };
    rightClick(d->VerticalAxis(2));
    rightClick(d->HorAxis);
    rightClick(d->VerticalAxis(1));
    // The three right clicks reach their axes in the order clicked. If the layer still held the
    // mouse after its popup, the cursors popup would open again and the counter would rise to 2.
    EXPECT_EQ(opened, (std::vector<TPopupMenu*>{axis2, time, axis1}));
    EXPECT_EQ(*loops, 1); // no further cursors popup
    *watching = false;
    // Lets the last queued closer run and stop, now that the flag is off, before the locals it
    // refers to go away.
    Application.ProcessMessages();
    // The hook is global and refers to the local list, so it must be cleared before the test
    // returns.
    PopupMenuHook = nullptr;

    // A double click on the memo: its text dialog, titled by itself.
    std::string title, shown;
    // Queued ahead of the double click, which opens a modal dialog. The values are copied while it
    // is open and compared after it has closed.
    Later([&] {
        title = textDlg->Caption();
        shown = textDlg->MemoText;
        textDlg->CancelBtn->Click();
    });
    // Read before the press, which may replace the memo object; only the position is needed
    // afterwards.
    const int x = memo->ShapeLeft() + 5, y = memo->ShapeTop() + 5;
    layer.Press(x, y);
    layer.Release(x, y);
    MouseAt(Host, QEvent::MouseButtonDblClick, layer.At(x, y), Qt::LeftButton);
    layer.Release(x, y);
    EXPECT_EQ(shown, "Memo 1|");
    // The title must not be the joined text, whose closing bar would give it away.
    EXPECT_EQ(title.find('|'), std::string::npos);
    EXPECT_FALSE(textDlg->Visible());
    textDlg->Free();
}

TEST_F(Display, TextAndColoursThroughTheDialogs) {
    TwoAxes();
    auto* textDlg = Create<TMemoTextDlg>(nullptr);
    auto* colorDlg = Create<TMemoColorDlg>(nullptr);
    D->MemoTextDlg = textDlg;
    D->MemoColorDlg = colorDlg;
    TCommentMemo* m = AddMemo(100, 80);
    D->MemoPopupMenu->SetTag(1);

    std::string shown;
    // Also shows the text format at work: the dialog receives "Memo 1|", and of "a|b|c" the memo
    // takes two lines, as the c has no closing bar.
    Later([&] {
        shown = textDlg->MemoText;
        textDlg->MemoText = "a|b|c";
        textDlg->SetModalResult(mrOk);
    });
    D->MemoPopupMenu->Items()->Items(0)->Click();
    EXPECT_EQ(shown, "Memo 1|");
    ASSERT_EQ(m->Caption()->Count(), 2);
    EXPECT_EQ(m->Caption()->Get(0), "a");
    EXPECT_EQ(m->Caption()->Get(1), "b");

    // Colours: the template's red on yellow is $9B; blue comes back.
    intptr_t tagShown = -1;
    Later([&] {
        tagShown = colorDlg->Tag();
        // The tag packs two palette entries, the pen in the upper four bits and the brush in the
        // lower four. Going from $9B to $CB changes the pen to blue and keeps the yellow. The one
        // pen colour goes to the shape, the line and the font, the brush colour to shape and line.
        colorDlg->SetTag(0xCB);
        colorDlg->SetModalResult(mrOk);
    });
    D->MemoPopupMenu->Items()->Items(4)->Click();
    EXPECT_EQ(tagShown, 0x9B);
    EXPECT_EQ(m->ShapePen()->Color, clBlue);
    EXPECT_EQ(m->LinePen()->Color, clBlue);
    EXPECT_EQ(m->Font()->Color(), clBlue);
    EXPECT_EQ(m->ShapeBrush()->Color, clYellow);
    EXPECT_EQ(m->LineBrush()->Color, clYellow);

    // Cancel applies nothing.
    Later([&] {
        colorDlg->SetTag(0x00);
        colorDlg->SetModalResult(mrCancel);
    });
    D->MemoPopupMenu->Items()->Items(4)->Click();
    // The tag was set to 0 before Cancel, so a pen that is still blue shows that the result is
    // checked before the tag is used.
    EXPECT_EQ(m->ShapePen()->Color, clBlue);

    // A pen colour outside the palette opens at the nearest entry.
    m->ShapePen()->Color = 0x0000FE;
    Later([&] {
        tagShown = colorDlg->Tag();
        colorDlg->SetModalResult(mrCancel);
    });
    D->MemoPopupMenu->Items()->Items(4)->Click();
    EXPECT_EQ(tagShown >> 4, 9);
    colorDlg->Free();
    textDlg->Free();
}

TEST_F(Display, ADeletedMemoLeavesNothingBehind) {
    TwoAxes();
    D->Cursors->SetVisible(true);
    D->Cursors->SetLeftCursorPosHor(100);
    D->Cursors->SetRightCursorPosHor(300);
    D->RefreshDisplay();
    Settle();
    // Taken with both cursors drawn, so the comparison at the end also covers them and not just an
    // empty graph.
    const TPixelSnapshot before = Snapshot(D->GraphDisplay);
    AddMemo(150, 60);
    Settle();
    // Makes sure the memo really was painted; otherwise the equality below would hold without
    // anything having been erased.
    EXPECT_NE(Snapshot(D->GraphDisplay), before);
    D->MemoPopupMenu->SetTag(1);
    D->MemoPopupMenu->Items()->Items(6)->Click();
    D->RefreshDisplay();
    Settle();
    const TPixelSnapshot after = Snapshot(D->GraphDisplay);
    // On a failure the differing pixels are printed, which shows where a trace of the memo was
    // left.
    EXPECT_EQ(after, before) << ::testing::PrintToString(Differences(after, before));
}

} // namespace
