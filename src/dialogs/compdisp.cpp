/*
 * Assembles an oscilloscope display from axes, a graph, trigger symbols, cursors, a zoom box and a
 * layer of memos, and keeps them lined up. Two plain functions compute the places from sizes and
 * the visible axes; Resize feeds them and applies the results. Colours and popup menus set on the
 * panel are handed down to the parts, and the parts' events come back out through the panel's own.
 * While memos exist, their paint box takes the mouse and passes on to the cursors what hits no
 * memo. The memo commands find their memo through the popup menu's Tag.
 */
#include "dialogs/compdisp.h"

#include "platform/forms.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

// ------------------------------------------------------------ layout

namespace {

// Where each axis goes for a mask of visible axes: 'L' left column, 'l'
// second left column, 'R' right column, 'r' second right column, '-' stays.
// Mask 2 (axis 2 alone) is decided apart.
constexpr std::array<const char*, 16> AxisColumns{"----", "LRRR", "----", "LRRR", "RRLR", "L-R-",
                                                  "-LR-", "LlR-", "RRRL", "L--R", "-L-R", "Ll-R",
                                                  "--LR", "L-lR", "-LlR", "LlrR"};

} // namespace

// Works on numbers alone and touches no control, so Resize can call it twice: first for the axis
// heights, then for everything else once the parts' real widths are known.
TDisplayLayout LayOutDisplay(const TDisplayLayoutInput& in) {
    TDisplayLayout out;
    const int W = in.Width, aw = in.AxisWidth, sw = in.SymbolWidth;
    for (int k = 0; k < 4; ++k) {
        const int h = in.LabelHeight[static_cast<size_t>(k)];
        // The scale is cut down to a multiple of 8 pixels plus 2, and the label height is added on
        // top. With a height of 250, a bottom panel of 14 and labels of 16, 220 / 8 gives 27 whole
        // steps, so the axis is 216 + 2 + 16 = 234 high.
        out.AxisHeight[static_cast<size_t>(k)] =
            static_cast<int>(std::trunc((in.Height - in.BottomHeight - h) / 8.0)) * 8 + 2 + h;
        if (in.Mask & (1u << k)) ++out.Count;
    }

    // A second column leaves room for the outer axis and one trigger symbol, with a free pixel on
    // either side of the symbol. For W = 600, aw = 40 and sw = 10 the columns start at 0, 52, 560
    // and 508. PlaceTrigSymbols counts on these gaps.
    const int xL = 0, xL2 = aw + 1 + sw + 1, xR = W - aw, xR2 = W - aw - 1 - sw - 1 - aw;
    // A '-' leaves the axis's value as it was, and a later call overwrites the columns it names.
    // Resize does not move an axis whose value is NoPlace.
    auto place = [&](const char* columns) {
        for (size_t k = 0; k < 4; ++k)
            switch (columns[k]) {
            case 'L':
                out.AxisLeft[k] = xL;
                break;
            case 'l':
                out.AxisLeft[k] = xL2;
                break;
            case 'R':
                out.AxisLeft[k] = xR;
                break;
            case 'r':
                out.AxisLeft[k] = xR2;
                break;
            default:
                break;
            }
    };
    const unsigned mask = in.Mask & 15u;
    // Axis 2 alone goes to the left column when there are more than two channels and the graph is
    // not in XY mode; otherwise it keeps the right column.
    if (mask == 2)
        place(!in.GraphXY && in.NumberOfChannels > 2 ? "RLRR" : "LRRR");
    else
        place(AxisColumns[mask]);
    // XY mode overrides the table whatever axes are visible: axis 1 left, the others right.
    if (in.DisplayMode == dmXY) place("LRRR");

    int base;
    // The width left for the scale shrinks with the number of axes. For W = 600 and aw = 40 the
    // base is 540 for up to two axes, 500 for three and 460 for four; real-time labels take 596
    // whatever the count.
    if (in.LabelFormat == afRealTime)
        base = W - 4;
    else if (in.DisplayMode == dmXY || out.Count <= 2)
        base = W - (3 * aw) / 2;
    else if (out.Count == 3)
        base = W - (5 * aw) / 2;
    else
        base = W - (7 * aw) / 2;
    // At least one division, so that the rounding below never divides by zero.
    const int lw = in.HorLabelWidth, N = std::max(in.HorDivisions, 1);
    // The scale is rounded down to whole divisions, so each gets the same number of pixels. With
    // base 540, labels of 33 and 10 divisions, 507 becomes 500 and the axis is 500 + 2 + 33 = 535
    // wide; the graph below then gets 502.
    out.HorWidth = ((base - lw) / N) * N + 2 + lw;
    // Three visible axes always take two columns on the left and one on the right, so the
    // horizontal axis moves right by half an axis and a symbol.
    out.HorLeft = W / 2 - out.HorWidth / 2 + (out.Count == 3 ? (aw + sw) / 2 : 0);
    const int dw = out.HorWidth - lw;

    // The graph is centred by its own width, without the labels: for W = 600 and dw = 502 it
    // starts at 49. With no axis visible it starts where the horizontal axis does.
    int gx = (W - dw) / 2;
    if (out.Count == 3) gx += aw / 2;
    if (out.Count == 0) gx = out.HorLeft;
    // The first visible axis decides the graph's height and top; with none visible axis 1 stands
    // in, which also keeps the index within the arrays.
    size_t a = 0;
    while (a < 4 && !(mask & (1u << a)))
        ++a;
    if (a == 4) a = 0;
    const int h = in.LabelHeight[a];
    const int axisHeight = out.AxisHeight[a];
    // The top works out as half the label height, so the graph covers the axis's scale between the
    // label halves: labels of 16 and an axis of 234 give top 8 and height 218.
    out.Graph = Bounds(gx, (axisHeight - (axisHeight - h)) / 2, dw, axisHeight - h);
    return out;
}

// Starts from a default place for each symbol, then sets the symbols of the visible axes by mask,
// so a hidden axis's symbol keeps its default. The graph must already have its final bounds, as
// most places are measured from its edges.
std::array<int, 4> PlaceTrigSymbols(const TDisplayLayoutInput& in, const TRect& graph) {
    const auto& sw = in.SymbolWidths;
    // L puts symbol k left of the graph and R puts one right of it, each with one free pixel
    // between. A graph from 49 with width 502 and a symbol of width 10 give L = 38 and R = 552.
    auto L = [&](int k) { return graph.Left - sw[static_cast<size_t>(k - 1)] - 1; };
    const int R = graph.Left + graph.Width() + 1;
    // Symbols 1 and 3 left of the graph (by symbol 1's width), 2 and 4 right.
    std::array<int, 4> left{L(1), R, L(1), R};
    auto set = [&](int k, int value) { left[static_cast<size_t>(k - 1)] = value; };
    const int aw = in.AxisWidth;
    switch (in.Mask & 15u) {
    case 1:
        set(1, L(1));
        break;
    case 2:
        set(2, L(2));
        break;
    case 3:
        set(1, L(1)), set(2, R);
        break;
    case 4:
        set(3, L(3));
        break;
    case 5:
        set(1, L(1)), set(3, R);
        break;
    case 6:
        set(2, L(2)), set(3, R);
        break;
    // With two axes on the left, the outer one's symbol stands in the gap between them: for aw =
    // 40 it starts at 41, and the second axis follows at 52 if the symbol is 10 wide.
    case 7:
        set(1, aw + 1), set(2, L(2)), set(3, R);
        break;
    case 8:
        set(4, L(4));
        break;
    case 9:
        set(1, L(1)), set(4, R);
        break;
    case 10:
        set(2, L(2)), set(4, R);
        break;
    case 11:
        set(1, aw + 1), set(2, L(2)), set(4, R);
        break;
    case 12:
        set(3, L(3)), set(4, R);
        break;
    case 13:
        set(1, aw + 1), set(3, L(3)), set(4, R);
        break;
    // Here axis 2 has the outer left column, so its own width counts instead of axis 1's.
    case 14:
        set(2, in.Axis2Width + 1), set(3, L(3)), set(4, R);
        break;
    // Both sides have two axes. Symbol 4 goes into the right gap, just before the outer axis: with
    // a width of 600, axes of 40 and symbols of 10 it starts at 549 and the axis at 560.
    case 15:
        set(1, aw + 1), set(2, L(2)), set(3, R), set(4, in.Width - aw - sw[0] - 1);
        break;
    default:
        break;
    }
    return left;
}

// ------------------------------------------------------------ memo helpers

namespace {

// The midpoint of a side of the memo's box (spLeft .. spBottom).
TPoint SideMidpoint(const TCommentMemo* m, int side) {
    // Halves are cut to whole pixels: a box at (10, 20) of 50 by 21 has its left midpoint at (10,
    // 30) and its bottom one at (35, 41). The default branch serves spBottom.
    const int L = m->ShapeLeft(), T = m->ShapeTop(), W = m->ShapeWidth(), H = m->ShapeHeight();
    switch (side) {
    case spLeft:
        return TPoint(L, T + H / 2);
    case spTop:
        return TPoint(L + W / 2, T);
    case spRight:
        return TPoint(L + W, T + H / 2);
    default:
        return TPoint(L + W / 2, T + H);
    }
}

} // namespace

// Moves the start of the memo's line to the side nearest the line's end, while the end stays where
// it is. A box of 50 by 20 at (0, 0) with a line from the bottom to (85, 10) gets spRight, as (50,
// 10) is only 35 away; the line becomes 35 wide and 0 high. A memo without a line is left alone.
void ChooseLineStartSide(TCommentMemo* memo) {
    if (!memo) return;
    const int side = memo->LineStartPoint();
    if (side < spLeft || side > spBottom) return; // spNone and unknown values
    try {
        const TPoint start = SideMidpoint(memo, side);
        const TPoint end(start.X + memo->LineWidth(), start.Y + memo->LineHeight());
        int best = spLeft;
        long double bestDistance = std::numeric_limits<long double>::infinity();
        // The loop counts on the four side constants being consecutive numbers from spLeft to
        // spBottom.
        for (int s = spLeft; s <= spBottom; ++s) {
            const TPoint p = SideMidpoint(memo, s);
            const long double dx = end.X - p.X, dy = end.Y - p.Y;
            const long double d = std::sqrt(dx * dx + dy * dy);
            // Strictly less, so at equal distances the side with the lower number wins and the
            // choice does not flip between paints.
            if (d < bestDistance) {
                bestDistance = d;
                best = s;
            }
        }
        // Width and height are offsets from the start point, so both have to be worked out again
        // from the new side to leave the end in place.
        memo->SetLineStartPoint(best);
        const TPoint newStart = SideMidpoint(memo, best);
        memo->SetLineWidth(end.X - newStart.X);
        memo->SetLineHeight(end.Y - newStart.Y);
    } catch (...) {
        // The memo stays as it is at this point.
    }
}

// Called after a change that may have moved the line's start, with the start read before it. The
// end stays put: a start of 100 with width 30 ends at 130, and once the start is at 110 the width
// becomes 20.
void KeepLineEnd(TCommentMemo* memo, int oldLineTop, int oldLineLeft) {
    memo->SetLineWidth(oldLineLeft - memo->LineLeft() + memo->LineWidth());
    memo->SetLineHeight(oldLineTop - memo->LineTop() + memo->LineHeight());
}

// The reverse of JoinMemoText. A line is added at its closing "|", so "a\|b|c|" gives the two
// lines "a|b" and "c".
std::vector<std::string> SplitMemoText(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The length test comes first, so a backslash at the very end never reads past the text
        // and counts as a plain character.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '|' || text[i + 1] == '\\')) {
            line += text[++i];
        } else if (c == '|') {
            // After the move the string's content is unspecified; clearing it gives the next line
            // a known start.
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c; // a "\" before any other character is a plain one
        }
    }
    return lines;
}

// Every line ends with a "|", the last one too, so a single empty line ("|") differs from no lines
// at all. Bars and backslashes inside a line get a backslash, which lets SplitMemoText tell them
// from line ends.
std::string JoinMemoText(const TStrings& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) {
        for (char c : lines.Get(i)) {
            if (c == '|' || c == '\\') text += '\\';
            text += c;
        }
        text += '|';
    }
    return text;
}

// ------------------------------------------------------------ the display

UINT TCompleteDisplay::TriggerResizeMessage() {
    // Uses the trigger symbols' own message number, so the two classes cannot drift apart.
    return TTrigSymbol::TriggerResizeMessage();
}

namespace {

// The memo popup menu's layout: seven items, three under item 1, six under
// item 3, all captioned "text" until the window's language routine runs.
TMenuItem* NewMenuItem(TComponent* owner, TMenuItem* parent, TNotifyEvent onClick) {
    auto* item = new TMenuItem(owner);
    item->SetCaption("text");
    item->OnClick = std::move(onClick);
    // The handlers find items by position, so the order of the calls is the order of the menu.
    parent->Add(item);
    return item;
}

} // namespace

// Changes and double clicks go out with the axis as sender, so the window can tell which one it
// was; start and stop of an adjustment go out with the display as sender. The handlers are looked
// up when the event comes, so the window may set them after construction.
void TCompleteDisplay::WireAxis(TVerticalAxis* axis) {
    axis->SetShowHint(false);
    axis->SetclBackColor(FclBackColor);
    axis->OnChange = [this](TObject* s) {
        if (OnVertAxisChange) OnVertAxisChange(s);
    };
    axis->OnStartAdjust = [this](TObject*) {
        if (OnStartAdjust) OnStartAdjust(this);
    };
    axis->OnStopAdjust = [this](TObject*) {
        if (OnStopAdjust) OnStopAdjust(this);
    };
    axis->OnDblClick = [this](TObject* s) {
        if (OnDblClick) OnDblClick(s);
    };
}

TCompleteDisplay::TCompleteDisplay(TComponent* AOwner) : TPanel(AOwner) {
    // 1. The panel.
    for (int n = 1; n <= 8; ++n)
        FChannelColors[n] = clNavy;
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetBounds(Left(), Top(), 315, 250);
    SetColor(FclBackColor);
    SetCaption("");

    // 2. The bottom panel, parent of the horizontal axis.
    BottomPanel = new TPanel(this);
    BottomPanel->SetParent(this);
    BottomPanel->SetHeight(14);
    BottomPanel->SetAlign(alBottom);
    BottomPanel->SetBevelOuter(bvNone);
    BottomPanel->SetBevelInner(bvNone);
    BottomPanel->SetColor(FclBackColor);
    BottomPanel->SetCaption("");

    // 3 - 6. The vertical axes; axis 2 keeps its own size until the layout.
    const std::array<TColor, 4> axisColours{FChannelColors[1], FChannelColors[2], clYellow,
                                            clFuchsia};
    for (int ch = 1; ch <= 4; ++ch) {
        auto* axis = new TVerticalAxis(this);
        axis->SetParent(this);
        axis->SetAlign(alNone);
        WireAxis(axis);
        axis->SetclAxisColor(axisColours[static_cast<size_t>(ch - 1)]);
        if (ch != 2) axis->SetBounds(0, 0, axis->Width(), Height() - BottomPanel->Height());
        FAxes[ch] = axis;
    }

    // 7. The horizontal axis.
    const int aw = FAxes[1]->Width();
    HorAxis = new THorizontalAxis(this);
    HorAxis->SetParent(BottomPanel);
    HorAxis->SetBounds((2 * aw) / 3, 0, Width() - (3 * aw) / 2, 14);
    HorAxis->SetclAxisColor(FclHorColor);
    HorAxis->SetclBackColor(FclBackColor);
    HorAxis->SetLabelFormat(afSampleTime);
    // The horizontal axis reports through the same event as the vertical ones; a handler has to
    // tell them apart by the sender.
    HorAxis->OnChange = [this](TObject* s) {
        if (OnVertAxisChange) OnVertAxisChange(s);
    };
    HorAxis->OnStartAdjust = [this](TObject*) {
        if (OnStartAdjust) OnStartAdjust(this);
    };
    HorAxis->OnStopAdjust = [this](TObject*) {
        if (OnStopAdjust) OnStopAdjust(this);
    };

    // 8. The graph, lined up with the scales.
    GraphDisplay = new TGraphDisplay(this);
    GraphDisplay->SetParent(this);
    GraphDisplay->SetBounds(0, 0, 150, 150);
    GraphDisplay->SetclBackColor(FclBackColor);
    GraphDisplay->SetclGridColor(FclGridColor);
    // The graph takes its size from the scales themselves, without their labels, and is centred on
    // axis 1's height. Resize replaces these starting bounds.
    const int dw = HorAxis->nLabelSpan;
    const int dh = FAxes[1]->nDisplayHeight();
    GraphDisplay->SetBounds((Width() - dw) / 2, (FAxes[1]->Height() - dh) / 2, dw, dh);

    // 9. The trigger symbols.
    for (int ch = 1; ch <= 4; ++ch) {
        auto* symbol = new TTrigSymbol(this);
        symbol->SetParent(this);
        const int left = ch == 1 ? GraphDisplay->Left() - symbol->Width() - 1
                                 : GraphDisplay->Left() + GraphDisplay->Width() + 1;
        symbol->SetLeft(left);
        symbol->SetclBackColor(FclBackColor);
        symbol->SetclFrontColor(FclTrigColor);
        symbol->SetrLevel(0);
        symbol->OnChange = [this](TObject* s) {
            if (OnTrigChange) OnTrigChange(s);
        };
        // The Tag carries the channel number, as all four symbols report through the one
        // OnTrigChange.
        symbol->SetTag(ch);
        FSymbols[ch] = symbol;
    }

    // 10 - 12. The graph's layers, bottom to top.
    // Owned by the window, which may free it first (it was made last).
    Cursors = new TVoltSampleCursors(Owner());
    // When the cursors are freed by their owner, Notification clears the pointer. Without that
    // FreeParts would free them a second time; it is also why later uses test Cursors first.
    Cursors->FreeNotification(this);
    Cursors->SetParent(GraphDisplay);
    Cursors->SetAlign(alClient);
    Cursors->SetCursorType(ctHorizontalVertical);
    Cursors->OnChange = [this](TObject*) {
        if (OnCursorsChange) OnCursorsChange(this);
    };
    // While the memo layer is visible it lies over the cursors and the pointer is on it, so the
    // shape the cursors ask for has to be set there. The test is needed because the paint box is
    // made later than the cursors.
    Cursors->OnMouseCursorShapeChange = [this](TObject*, TCursor shape) {
        if (MemoPaintBox) MemoPaintBox->SetCursor(shape);
    };

    ZoomBox = new TZoomBox(this);
    ZoomBox->SetParent(GraphDisplay);
    ZoomBox->SetAlign(alClient);
    ZoomBox->OnStartAdjust = [this](TObject*) {
        if (OnStartZoom) OnStartZoom(this);
    };
    ZoomBox->OnStopAdjust = [this](TObject*) {
        if (OnStopZoom) OnStopZoom(this);
    };

    MemoPaintBox = new TPaintBox(this);
    MemoPaintBox->SetParent(GraphDisplay);
    MemoPaintBox->SetBounds(0, 0, GraphDisplay->Width(), GraphDisplay->Height());
    // Hidden and disabled until there is a memo, so that the mouse reaches the layers below.
    MemoPaintBox->SetVisible(false);
    MemoPaintBox->SetEnabled(false);
    MemoPaintBox->OnPaint = [this](TObject* s) { MemoPaintBoxPaint(s); };
    MemoPaintBox->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        MemoPaintBoxMouseDown(s, b, sh, x, y);
    };
    MemoPaintBox->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        MemoPaintBoxMouseMove(s, sh, x, y);
    };
    MemoPaintBox->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        MemoPaintBoxMouseUp(s, b, sh, x, y);
    };

    // 13. The memos' mapping.
    MemoComponent = new TCommentMemoComponent(this);
    MemoComponent->SetHorizontalOffset(0);
    MemoComponent->SetHorizontalGain(1.0);
    MemoComponent->SetVerticalOffset(0.0);
    MemoComponent->SetVerticalGain(1.0);
    MemoComponent->SetTotalSamples(1000);
    MemoComponent->SetSensitivity(8.0);
    // The memos' mapping needs the size of the layer they are drawn on; Resize sets both values
    // again after each change.
    MemoComponent->SetScreenHeight(MemoPaintBox->Height());
    MemoComponent->SetScreenWidth(MemoPaintBox->Width());

    // 14. The hit bitmap and the template of new memos.
    FHitBitmap = std::make_unique<TBitmap>();
    TemplateMemo = new TCommentMemo(this);
    TemplateMemo->Caption()->Clear();
    TemplateMemo->SetDrawingCanvas(MemoPaintBox);
    TemplateMemo->SetEndPointShape(epsArrow);
    TFont font;
    font.SetColor(clRed);
    font.SetName("Arial");
    font.SetSize(8);
    font.SetStyle(TFontStyles());
    TemplateMemo->SetFont(font);
    TemplateMemo->LineBrush()->Color = clYellow;
    TemplateMemo->SetLineHeight(20);
    TemplateMemo->LinePen()->Color = clRed;
    TemplateMemo->SetLineStartPoint(spBottom);
    TemplateMemo->SetLineWidth(0);
    TemplateMemo->SetShape(stRoundRect);
    TemplateMemo->ShapeBrush()->Color = clYellow;
    TemplateMemo->SetShapeHeight(20);
    TemplateMemo->SetShapeWidth(50);
    // The box is centred across the layer with its lower edge at half height, and the line runs 20
    // pixels straight down from it. On a layer of 300 by 200 the box starts at (125, 80) and the
    // line goes from (150, 100) to (150, 120).
    TemplateMemo->SetShapeLeft((MemoPaintBox->Width() - 50) / 2);
    TemplateMemo->SetShapeTop(MemoPaintBox->Height() / 2 - 20);
    TemplateMemo->ShapePen()->Color = clRed;
    TemplateMemo->SetVisible(false);
    // The bitmap stays owned by this class and the template gets a plain pointer, so FreeParts
    // frees the template before it resets the bitmap.
    TemplateMemo->SetHitBitmap(FHitBitmap.get());

    // 15. The memo popup menu.
    MemoPopupMenu = new TPopupMenu(this);
    MemoPopupMenu->OnPopup = [this](TObject* s) { MemoPopupMenuPopup(s); };
    // The positions made here are used by number elsewhere: 0 edits the text, 1 holds the shapes,
    // 2 switches the line, 3 holds the line ends, 4 sets the colours and 6 deletes. Adding or
    // moving an item means changing those indexes too.
    TMenuItem* root = MemoPopupMenu->Items();
    NewMenuItem(this, root, [this](TObject* s) { EditTextClick(s); });
    TMenuItem* shapes = NewMenuItem(this, root, nullptr);
    for (int i = 0; i < 3; ++i)
        NewMenuItem(this, shapes, [this](TObject* s) { ShapeClick(s); });
    NewMenuItem(this, root, [this](TObject* s) { LineClick(s); });
    TMenuItem* ends = NewMenuItem(this, root, nullptr);
    for (int i = 0; i < 6; ++i)
        NewMenuItem(this, ends, [this](TObject* s) { EndPointClick(s); });
    NewMenuItem(this, root, [this](TObject* s) { ColorsClick(s); });
    NewMenuItem(this, root, nullptr);
    NewMenuItem(this, root, [this](TObject* s) { DeleteClick(s); });

    // Set up: from now on the axes and symbols follow their values.
    for (int ch = 1; ch <= 4; ++ch) {
        // The parts were marked as being created up to here; each axis then has to work out its
        // layout once for the values set meanwhile.
        FAxes[ch]->SetCreating(false);
        FAxes[ch]->UpdateLayout();
        FSymbols[ch]->SetCreating(false);
    }
}

TCompleteDisplay::~TCompleteDisplay() {
    // Does nothing when BeforeDestruction has already freed the parts.
    FreeParts();
}

void TCompleteDisplay::BeforeDestruction() {
    TPanel::BeforeDestruction();
    FreeParts();
}

// The parts go in a fixed order before the owned components are freed (the
// memos before the paint box that owns them, the cursors of the window too).
void TCompleteDisplay::FreeParts() {
    // BottomPanel is released last, so a null pointer here means the whole sequence has already
    // run.
    if (!BottomPanel) return;
    // Alignment goes off before anything is freed, so a parent that loses one child has no aligned
    // sibling left to place anew.
    ZoomBox->SetAlign(alNone);
    if (Cursors) Cursors->SetAlign(alNone);
    HorAxis->SetAlign(alNone);
    GraphDisplay->SetAlign(alNone);
    for (int ch = 4; ch >= 1; --ch)
        FAxes[ch]->SetAlign(alNone);
    BottomPanel->SetAlign(alNone);

    // Takes the pointer by reference and clears it after the free, so no member keeps pointing to
    // a freed part.
    auto release = [](auto*& part) {
        part->Free();
        part = nullptr;
    };
    release(MemoPopupMenu);
    release(TemplateMemo);
    FHitBitmap.reset();
    release(MemoComponent);
    // The zoom box and the cursors sit on the graph, so they go before it.
    release(ZoomBox);
    if (Cursors) release(Cursors);
    for (int ch = 4; ch >= 1; --ch)
        release(FSymbols[ch]);
    release(GraphDisplay); // the memo paint box on it goes too
    MemoPaintBox = nullptr;
    release(HorAxis);
    for (int ch = 4; ch >= 1; --ch)
        release(FAxes[ch]);
    release(BottomPanel);
}

void TCompleteDisplay::Notification(TComponent* component, TOperation operation) {
    TPanel::Notification(component, operation);
    if (operation == opRemove && component == Cursors) Cursors = nullptr;
}

// ------------------------------------------------------------ colours

void TCompleteDisplay::SetclBackColor(TColor value) {
    // An unchanged colour ends here without touching the parts; the other setters with this test
    // work the same way.
    if (value == FclBackColor) return;
    FclBackColor = value;
    SetColor(value);
    GraphDisplay->SetclBackColor(value);
    BottomPanel->SetColor(value);
    for (int ch = 1; ch <= 4; ++ch) {
        FAxes[ch]->SetclBackColor(value);
        FSymbols[ch]->SetclBackColor(value);
    }
    HorAxis->SetclBackColor(value);
}

void TCompleteDisplay::SetclGridColor(TColor value) {
    if (value == FclGridColor) return;
    FclGridColor = value;
    GraphDisplay->SetclGridColor(value);
}

void TCompleteDisplay::SetclMathColor(TColor value) {
    if (value == FclMathColor) return;
    FclMathColor = value;
    // The graph numbers its traces 1 to 4 for the channels, 5 to 8 for the references and 9 for
    // Math.
    GraphDisplay->SetTraceColor(9, value);
}

void TCompleteDisplay::SetclTrigColor(TColor value) {
    if (value == FclTrigColor) return;
    FclTrigColor = value;
    for (int ch = 1; ch <= 4; ++ch)
        FSymbols[ch]->SetclFrontColor(value);
}

void TCompleteDisplay::SetclHorColor(TColor value) {
    if (value == FclHorColor) return;
    FclHorColor = value;
    HorAxis->SetclAxisColor(value);
}

void TCompleteDisplay::SetclCursorColor(TColor value) {
    if (value == FclCursorColor) return;
    FclCursorColor = value;
    if (Cursors) Cursors->SetCursorColor(value);
}

void TCompleteDisplay::SetclZoomboxColor(TColor value) {
    if (value == FclZoomboxColor) return;
    FclZoomboxColor = value;
    ZoomBox->SetclFrontColor(value);
}

void TCompleteDisplay::SetChannelColor(int n, TColor colour) {
    // The colour array also holds the references at 5 to 8, but there are only four axes, so the
    // number is checked before anything is stored.
    if (n < 1 || n > 4) throw ERangeError("Range check error");
    if (colour == FChannelColors[n]) return;
    FChannelColors[n] = colour;
    FAxes[n]->SetclAxisColor(colour);
    GraphDisplay->SetTraceColor(n, colour);
}

void TCompleteDisplay::SetReferenceColor(int n, TColor colour) {
    if (n < 5 || n > 8) throw ERangeError("Range check error");
    // Unlike a channel's, a reference's colour is passed on to the graph even when it is
    // unchanged.
    FChannelColors[n] = colour;
    GraphDisplay->SetTraceColor(n, colour);
}

TColor TCompleteDisplay::GetChannelColor(int n) const {
    return FChannelColors[n];
}

// ------------------------------------------------------------ popup menus

void TCompleteDisplay::SetVertPopupMenu(int ch, TPopupMenu* menu) {
    FVertPopup[ch] = menu;
    FAxes[ch]->SetPopupMenu(menu);
}

void TCompleteDisplay::SetHorPopupMenu(TPopupMenu* menu) {
    FHorPopup = menu;
    HorAxis->SetPopupMenu(menu);
}

void TCompleteDisplay::SetTrigPopupMenu(int ch, TPopupMenu* menu) {
    FTrigPopup[ch] = menu;
    FSymbols[ch]->SetPopupMenu(menu);
}

void TCompleteDisplay::SetCursorPopupMenu(TPopupMenu* menu) {
    FCursorPopup = menu;
    if (Cursors) Cursors->SetPopupMenu(menu);
    // While memos are shown the graph has no menu of its own: the memo layer opens the cursor menu
    // itself for a right click beside the memos. The menu is remembered in FCursorPopup, and
    // UpdateMemoLayer gives it to the graph once the memos are gone.
    if (!MemoPaintBox->Visible()) GraphDisplay->SetPopupMenu(menu);
}

void TCompleteDisplay::PopupAt(TPopupMenu* menu, TPoint screenPos) {
    menu->Popup(screenPos.X, screenPos.Y);
}

// ------------------------------------------------------------ refresh

void TCompleteDisplay::RefreshDisplay() {
    // Repaints from the bottom layer up, so the memos end on top. This method only ever switches
    // the memo layer on; UpdateMemoLayer can also switch it off.
    GraphDisplay->Repaint();
    if (Cursors) Cursors->Repaint();
    if (MemoComponent->MemoCount() >= 1) {
        MemoPaintBox->SetVisible(true);
        MemoPaintBox->SetEnabled(true);
        MemoPaintBox->Repaint();
        GraphDisplay->SetPopupMenu(nullptr);
    }
}

// Brings the layer's visibility and the graph's popup menu in line with the number of memos;
// needed after the first memo is added or the last one removed.
void TCompleteDisplay::UpdateMemoLayer() {
    const bool memos = MemoComponent->MemoCount() > 0;
    MemoPaintBox->SetVisible(memos);
    MemoPaintBox->SetEnabled(memos);
    if (memos)
        GraphDisplay->SetPopupMenu(nullptr);
    else
        GraphDisplay->SetPopupMenu(FCursorPopup);
    MemoPaintBox->Repaint();
}

// ------------------------------------------------------------ size and input

void TCompleteDisplay::WndProc(TMessage& Message) {
    // The base class handles the message first, so Width and Height are already the new ones when
    // they are tested. A size raised to the minimum no longer meets the test, which ends the
    // repetition.
    TPanel::WndProc(Message);
    if (Message.Msg == WM_SIZE && (Width() < MinDisplayWidth || Height() < MinDisplayHeight))
        SetBounds(Left(), Top(), std::max(Width(), MinDisplayWidth),
                  std::max(Height(), MinDisplayHeight));
}

// Places all parts for the current size. Heights are set in a first pass and the widths are read
// only afterwards; then come the axes, the graph, the memo layer, the symbols and last the message
// to the children, each step using the bounds set before it.
void TCompleteDisplay::Resize() {
    TPanel::Resize();
    if (Width() < MinDisplayWidth || Height() < MinDisplayHeight)
        SetBounds(Left(), Top(), std::max(Width(), MinDisplayWidth),
                  std::max(Height(), MinDisplayHeight));
    // Moving the parts can lead back into this method; the flag makes such a nested call return.
    // TAtExit clears it on each way out, including the early return below and an exception.
    if (bResizing) return;
    bResizing = true;
    TAtExit done{[this] { bResizing = false; }};

    TDisplayLayoutInput in;
    in.Width = Width();
    in.Height = Height();
    // Parts may still be null here, for example while the constructor is making them, so each is
    // tested and a missing one simply adds nothing.
    if (BottomPanel) in.BottomHeight = BottomPanel->Height();
    for (int k = 1; k <= 4; ++k) {
        TVerticalAxis* axis = FAxes[k];
        if (!axis) continue;
        // The label height is what the axis has beyond its scale; it must be read before the new
        // height is set.
        in.LabelHeight[static_cast<size_t>(k - 1)] = axis->Height() - axis->nDisplayHeight();
        if (axis->Visible()) in.Mask |= 1u << (k - 1);
    }
    // Only the axis heights of this first result are used. They depend on nothing but the heights
    // and label heights already filled in, so the missing widths do no harm.
    TDisplayLayout layout = LayOutDisplay(in);
    for (int k = 1; k <= 4; ++k)
        if (FAxes[k]) FAxes[k]->SetHeight(layout.AxisHeight[static_cast<size_t>(k - 1)]);
    if (!FAxes[1] || !FAxes[2] || !HorAxis || !GraphDisplay || !FSymbols[1] || !FSymbols[2]) return;

    in.AxisWidth = FAxes[1]->Width();
    in.Axis2Width = FAxes[2]->Width();
    in.SymbolWidth = FSymbols[1]->Width();
    for (int k = 1; k <= 4; ++k)
        in.SymbolWidths[static_cast<size_t>(k - 1)] = FSymbols[k] ? FSymbols[k]->Width() : 0;
    // The part of the horizontal axis beyond its scale is the room its labels need, which the
    // layout keeps while it resizes the scale.
    in.HorLabelWidth = HorAxis->Width() - HorAxis->nLabelSpan;
    in.HorDivisions = GraphDisplay->NumberHorDivs();
    in.DisplayMode = HorAxis->displayMode();
    in.LabelFormat = HorAxis->LabelFormat();
    in.NumberOfChannels = NumberOfChannels;
    in.GraphXY = GraphDisplay->bXYMode;
    layout = LayOutDisplay(in);

    for (int k = 1; k <= 4; ++k) {
        const int left = layout.AxisLeft[static_cast<size_t>(k - 1)];
        if (FAxes[k] && left != TDisplayLayout::NoPlace) FAxes[k]->SetLeft(left);
    }
    HorAxis->SetWidth(layout.HorWidth);
    // The width is read back from the axis, so if the axis settles on another width than the one
    // asked for, that one is kept.
    HorAxis->SetBounds(layout.HorLeft, 0, HorAxis->Width(), HorAxis->Height());
    GraphDisplay->SetBounds(layout.Graph.Left, layout.Graph.Top, layout.Graph.Width(),
                            layout.Graph.Height());
    // The axis labels a logarithmic scale where the graph puts it.
    HorAxis->SetGraphPlace(GraphDisplay->Left() - BottomPanel->Left() - HorAxis->Left(),
                           GraphDisplay->Width());

    MemoPaintBox->SetBounds(0, 0, GraphDisplay->Width(), GraphDisplay->Height());
    MemoComponent->SetScreenHeight(MemoPaintBox->Height());
    MemoComponent->SetScreenWidth(MemoPaintBox->Width());

    // Uses the graph's actual bounds rather than the computed ones, so this has to follow the
    // graph's SetBounds.
    const std::array<int, 4> lefts = PlaceTrigSymbols(in, GraphDisplay->BoundsRect());
    for (int k = 1; k <= 4; ++k)
        if (FSymbols[k])
            FSymbols[k]->SetBounds(lefts[static_cast<size_t>(k - 1)], GraphDisplay->Top(),
                                   FSymbols[k]->Width(), GraphDisplay->Height());

    // Goes to every child once the symbols have their places, with symbol 1's top and height; sent
    // earlier, it would carry the old ones.
    const UINT message = TriggerResizeMessage();
    const WPARAM top = static_cast<WPARAM>(FSymbols[1]->Top());
    const LPARAM height = FSymbols[1]->Height();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->Perform(message, top, height);
}

void TCompleteDisplay::MouseMove(TShiftState Shift, int X, int Y) {
    std::string hint;
    // The double click hint belongs to the strips left of axis 1's right edge and right of axis
    // 2's left edge, and is dropped again below axis 1, where the horizontal axis is. Anywhere
    // else the hint is empty.
    if (X < FAxes[1]->Left() + FAxes[1]->Width() || X > FAxes[2]->Left()) hint = FhDblClickHint;
    if (Y > FAxes[1]->Top() + FAxes[1]->Height()) hint.clear();
    SetHint(hint);
    TPanel::MouseMove(Shift, X, Y);
}

LRESULT TCompleteDisplay::DefaultDialogCode() const {
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus to another
    // control.
    return TPanel::DefaultDialogCode() | DLGC_WANTARROWS;
}

// ------------------------------------------------------------ memo layer

size_t TCompleteDisplay::MemoAt(int x, int y, int& hit) const {
    hit = 0;
    // Searches from the last memo back, because the last is drawn on top and so must be hit first.
    // The answer is the memo's number from 1, or 0 for none; hit tells the part, 1 for the box and
    // 2 for the line's end.
    for (size_t i = MemoComponent->MemoCount(); i >= 1; --i) {
        hit = MemoComponent->GetMemo(i)->HitTest(x, y);
        if (hit != 0) return i;
    }
    return 0;
}

void TCompleteDisplay::MemoPaintBoxPaint(TObject*) {
    // Paints in list order, so later memos cover earlier ones. Choosing the side first means that
    // painting may change where a memo's line starts, but not where it ends.
    for (size_t i = 1; i <= MemoComponent->MemoCount(); ++i) {
        TCommentMemo* memo = MemoComponent->GetMemo(i);
        ChooseLineStartSide(memo);
        memo->Paint();
    }
}

// Decides who gets the mouse until the release: a left press beside the memos goes to the cursors,
// a press on a memo starts a drag of its box or line end, and a double click or right press
// cancels that drag and opens a dialog or menu instead.
void TCompleteDisplay::MemoPaintBoxMouseDown(TObject*, TMouseButton Button, TShiftState Shift,
                                             int X, int Y) {
    int hit = 0;
    FMemoIndex = MemoAt(X, Y, hit);
    if (hit == 1) {
        TCommentMemo* memo = MemoComponent->GetMemo(FMemoIndex);
        FDragMemo = true;
        // Keeps the distance from the pointer to the box's corner, so the box does not jump when
        // the drag begins: a box at 100 pressed at 110 gives -10, and a move to 130 puts it at
        // 120.
        FDragDX = memo->ShapeLeft() - X;
        FDragDY = memo->ShapeTop() - Y;
    } else if (hit == 2) {
        FDragLineEnd = true;
    }
    if (Button == mbLeft && hit == 0) {
        if (Cursors) Cursors->MouseDown(Button, Shift, X, Y);
        // From now on moves go to the cursors until a button is released, even when the pointer
        // passes over a memo.
        FMouseToCursors = true;
        return;
    }
    if (FDragMemo || FDragLineEnd) {
        // The memo pressed goes to the end of the list: drawn last, on top.
        TCommentMemo* copy = MemoComponent->AddMemo(MemoPaintBox);
        copy->CopyFrom(MemoComponent->GetMemo(FMemoIndex));
        MemoComponent->DeleteMemo(FMemoIndex);
        FMemoIndex = MemoComponent->MemoCount();
        MemoPaintBox->Repaint();
    }
    if (Button == mbLeft && Shift.Contains(ssDouble) && hit != 0) {
        // A double click on a memo edits its text, as the popup's first
        // command does; the dialog takes the release.
        FDragMemo = false;
        FDragLineEnd = false;
        // The commands find their memo by this Tag, so it must hold the new number, set after the
        // memo has moved to the end of the list.
        MemoPopupMenu->SetTag(static_cast<intptr_t>(FMemoIndex));
        EditTextClick(MemoPopupMenu->Items()->Items(0));
        return;
    }
    if (Button == mbRight) {
        // The menu takes over the mouse; a drag flag left on would make the memo follow the
        // pointer afterwards.
        FDragMemo = false;
        FDragLineEnd = false;
        const TPoint screen = MemoPaintBox->ClientToScreen(TPoint(X, Y));
        if (hit != 0) {
            MemoPopupMenu->SetTag(static_cast<intptr_t>(FMemoIndex));
            PopupAt(MemoPopupMenu, screen);
        } else if (FCursorPopup) {
            // The menu is opened by hand here, so the component it belongs to has to be named: to
            // its handlers it looks as if the graph had been clicked.
            FCursorPopup->SetPopupComponent(GraphDisplay);
            PopupAt(FCursorPopup, screen);
        }
    }
}

void TCompleteDisplay::MemoPaintBoxMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    if (FMouseToCursors) {
        if (Cursors) Cursors->MouseMove(Shift, X, Y);
        return;
    }
    const bool dragging = FDragMemo || FDragLineEnd;
    if (!dragging) {
        int hit = 0;
        // Beside the memos the cursors still see the moves, which lets them set the pointer's
        // shape through OnMouseCursorShapeChange.
        if (MemoAt(X, Y, hit) == 0) {
            MemoPaintBox->SetHint("");
            if (Cursors) Cursors->MouseMove(Shift, X, Y);
            return;
        }
    }
    MemoPaintBox->SetHint(hMemosHint);
    MemoPaintBox->SetCursor(crArrow);
    if (!dragging) return;
    TCommentMemo* memo = MemoComponent->GetMemo(FMemoIndex);
    if (!memo) return;
    if (FDragLineEnd) {
        memo->SetLineWidth(X - memo->LineLeft());
        memo->SetLineHeight(Y - memo->LineTop());
    } else {
        // Keeps the box at least one pixel inside the graph. With a size of 50 and an extent of
        // 300, 260 becomes 249 and -5 becomes 1.
        auto limit = [](int value, int size, int extent) {
            if (value < 1) return 1;
            if (value + size >= extent) return extent - size - 1;
            return value;
        };
        const int x = limit(X + FDragDX, memo->ShapeWidth(), GraphDisplay->Width());
        const int y = limit(Y + FDragDY, memo->ShapeHeight(), GraphDisplay->Height());
        // The line takes up the opposite of the box's move, so its end stays put: a box going from
        // 100 to 120 turns a width of 30 into 10. Both lines need the old position, so they come
        // before the box is moved.
        memo->SetLineWidth(memo->LineWidth() + memo->ShapeLeft() - x);
        memo->SetLineHeight(memo->LineHeight() + memo->ShapeTop() - y);
        memo->SetShapeLeft(x);
        memo->SetShapeTop(y);
    }
    ChooseLineStartSide(memo);
    MemoPaintBox->Repaint();
}

void TCompleteDisplay::MemoPaintBoxMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X,
                                           int Y) {
    FMouseToCursors = false;
    if (FDragLineEnd || FDragMemo) {
        if (FDragLineEnd)
            FDragLineEnd = false;
        else
            FDragMemo = false;
        // The number is looked up again, and a memo that no longer exists is skipped.
        if (TCommentMemo* memo = MemoComponent->GetMemo(FMemoIndex)) memo->SetDrawIndicator(false);
        MemoPaintBox->Repaint();
        return;
    }
    if (Cursors) Cursors->MouseUp(Button, Shift, X, Y);
}

// ------------------------------------------------------------ memo popup

TCommentMemo* TCompleteDisplay::TaggedMemo() const {
    // The Tag is the memo's number, set just before the menu or a command runs; below 1 there is
    // none. Commands look it up anew after a dialog instead of keeping the pointer.
    const intptr_t tag = MemoPopupMenu->Tag();
    if (tag < 1) return nullptr;
    return MemoComponent->GetMemo(static_cast<size_t>(tag));
}

TControl* TCompleteDisplay::OwnerControl() const {
    return dynamic_cast<TControl*>(Owner());
}

// Sets the check marks from the memo just before the menu appears. All are cleared first, as they
// may still show another memo's state.
void TCompleteDisplay::MemoPopupMenuPopup(TObject*) {
    TMenuItem* root = MemoPopupMenu->Items();
    TMenuItem* shapes = root->Items(1);
    TMenuItem* ends = root->Items(3);
    for (int i = 0; i < shapes->Count(); ++i)
        shapes->Items(i)->SetChecked(false);
    for (int i = 0; i < ends->Count(); ++i)
        ends->Items(i)->SetChecked(false);
    TCommentMemo* memo = TaggedMemo();
    if (!memo) return;
    switch (memo->Shape()) {
    case stRectangle:
        shapes->Items(0)->SetChecked(true);
        break;
    case stRoundRect:
        shapes->Items(1)->SetChecked(true);
        break;
    case stEllipse:
        shapes->Items(2)->SetChecked(true);
        break;
    default:
        break;
    }
    const bool line = memo->LineStartPoint() != spNone;
    root->Items(2)->SetChecked(line);
    // The end shapes can be chosen only while the memo has a line.
    ends->SetEnabled(line);
    switch (memo->EndPointShape()) {
    case epsNone:
        // EndPointClick takes both items 0 and 1 as epsNone; the mark goes on item 0.
        ends->Items(0)->SetChecked(true);
        break;
    case epsArrow:
        ends->Items(2)->SetChecked(true);
        break;
    case epsCircle:
        ends->Items(3)->SetChecked(true);
        break;
    case epsSquare:
        ends->Items(4)->SetChecked(true);
        break;
    case epsTriangle:
        ends->Items(5)->SetChecked(true);
        break;
    default:
        break;
    }
}

void TCompleteDisplay::ShowMemoDialog(TForm* dialog) {
    // Only places the dialog; the callers show it and read the answer.
    CenterFormOverControl(OwnerControl(), dialog);
}

void TCompleteDisplay::EditTextClick(TObject*) {
    TCommentMemo* memo = TaggedMemo();
    if (!memo || !MemoTextDlg) return;
    // The start is read before the caption changes, since a new text can change the box's size and
    // with it the side midpoints.
    const int oldTop = memo->LineTop(), oldLeft = memo->LineLeft();
    MemoTextDlg->MemoText = JoinMemoText(*memo->Caption());
    ShowMemoDialog(MemoTextDlg);
    if (MemoTextDlg->ShowModal() != mrOk) return;
    memo = TaggedMemo(); // still there: the dialog was modal
    if (!memo) return;
    TStringList lines;
    for (const std::string& line : SplitMemoText(MemoTextDlg->MemoText))
        lines.Add(line);
    memo->SetCaption(lines);
    // The end has to be restored first: ChooseLineStartSide takes the line's current end as fixed
    // and only picks the side for it.
    KeepLineEnd(memo, oldTop, oldLeft);
    ChooseLineStartSide(memo);
    MemoPaintBox->Repaint();
}

void TCompleteDisplay::ShapeClick(TObject* Sender) {
    // The check marks carry the choice: all are cleared, the sender's is set, and its position
    // then picks the shape. The list of kinds must therefore keep the order of the menu and of
    // MemoPopupMenuPopup. Without a checked item the shape becomes a rectangle.
    TMenuItem* shapes = MemoPopupMenu->Items()->Items(1);
    for (int i = 0; i < shapes->Count(); ++i)
        shapes->Items(i)->SetChecked(false);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    TCommentMemo* memo = TaggedMemo();
    if (!memo) return;
    static constexpr std::array<int, 3> kinds{stRectangle, stRoundRect, stEllipse};
    int shape = stRectangle;
    for (int i = 0; i < 3; ++i)
        if (shapes->Items(i)->Checked()) {
            shape = kinds[static_cast<size_t>(i)];
            break;
        }
    const int oldTop = memo->LineTop(), oldLeft = memo->LineLeft();
    memo->SetShape(shape);
    KeepLineEnd(memo, oldTop, oldLeft);
    ChooseLineStartSide(memo);
    MemoPaintBox->Repaint();
}

void TCompleteDisplay::LineClick(TObject*) {
    TCommentMemo* memo = TaggedMemo();
    if (!memo) return;
    if (memo->LineStartPoint() == spNone) {
        // Any real side will do as a start, but one must be set, as ChooseLineStartSide leaves a
        // memo with spNone alone. The end is then counted from the bottom midpoint.
        memo->SetLineStartPoint(spBottom);
        ChooseLineStartSide(memo);
    } else {
        memo->SetLineStartPoint(spNone);
    }
    MemoPaintBox->Repaint();
}

void TCompleteDisplay::EndPointClick(TObject* Sender) {
    TMenuItem* ends = MemoPopupMenu->Items()->Items(3);
    for (int i = 0; i < ends->Count(); ++i)
        ends->Items(i)->SetChecked(false);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    TCommentMemo* memo = TaggedMemo();
    if (!memo) return;
    static constexpr std::array<int, 6> kinds{epsNone,   epsNone,   epsArrow,
                                              epsCircle, epsSquare, epsTriangle};
    for (int i = 0; i < 6; ++i)
        if (ends->Items(i)->Checked()) {
            memo->SetEndPointShape(kinds[static_cast<size_t>(i)]);
            break;
        }
    MemoPaintBox->Repaint();
}

void TCompleteDisplay::ColorsClick(TObject*) {
    TCommentMemo* memo = TaggedMemo();
    if (!memo || !MemoColorDlg) return;
    const int pen = MemoColorIndex(memo->ShapePen()->Color);
    const int fill = MemoColorIndex(memo->ShapeBrush()->Color);
    // Both colour indexes travel to the dialog in one number, the pen in the upper part and the
    // fill in the lower four bits: pen 3 and fill 11 make 59. The dialog's answer is unpacked
    // below in the same way, 59 >> 4 being 3 and 59 & 15 being 11.
    MemoColorDlg->SetTag(pen * 16 + fill);
    ShowMemoDialog(MemoColorDlg);
    if (MemoColorDlg->ShowModal() != mrOk) return;
    memo = TaggedMemo();
    if (!memo) return;
    const TColor front = MemoColors[static_cast<size_t>((MemoColorDlg->Tag() >> 4) & 15)];
    const TColor back = MemoColors[static_cast<size_t>(MemoColorDlg->Tag() & 15)];
    // The memo has one pair of colours: border, line and text share the front one, box and line
    // end the fill.
    memo->ShapePen()->Color = front;
    memo->LinePen()->Color = front;
    memo->Font()->SetColor(front);
    memo->ShapeBrush()->Color = back;
    memo->LineBrush()->Color = back;
    MemoPaintBox->Repaint();
}

void TCompleteDisplay::DeleteClick(TObject*) {
    const intptr_t tag = MemoPopupMenu->Tag();
    if (tag >= 1) MemoComponent->DeleteMemo(static_cast<size_t>(tag));
    MemoPaintBox->Repaint();
    // With the last memo gone the layer is hidden, so the mouse reaches the graph again, which
    // gets the cursor menu back.
    if (MemoComponent->MemoCount() == 0) UpdateMemoLayer();
}

// ------------------------------------------------------------ window parts

TSpeedButton* CreateToolButton(TWinControl* form, int left) {
    auto* b = new TSpeedButton(form);
    b->SetParent(form);
    b->SetBounds(left, 4, 25, 25);
    return b;
}

void CreateReferenceButtons(TWinControl* form, int left,
                            TBoundedArray<TSpeedButton*, 1, 4>& buttons) {
    for (int i = 1; i <= 4; ++i) {
        // Buttons are 25 wide and stand 26 apart, and left is the place of the button before them:
        // left = 100 puts them at 126, 152, 178 and 204.
        buttons[i] = CreateToolButton(form, left + 26 * i);
        // Each button has a group of its own, 11 to 14, and may be up, so each switches on and off
        // without affecting the others.
        buttons[i]->SetGroupIndex(10 + i);
        buttons[i]->SetAllowAllUp(true);
    }
}

TPanel* CreateHintBar(TWinControl* form) {
    auto* bar = new TPanel(form);
    bar->SetParent(form);
    bar->SetBounds(0, 0, 640, 18);
    // Aligned to the bottom, the bar takes its width and place from the form; of the bounds above
    // only the height of 18 stays.
    bar->SetAlign(alBottom);
    return bar;
}

namespace {
// The hint bar's Tag while it shows a note.
constexpr int32_t kHintBarNote = 0x4E4F5445;
} // namespace

// A blank text does not wipe out a note, so a hint that merely ends leaves the note standing. Any
// other text replaces it and clears the Tag, after which blank texts work as usual.
void WriteHintBar(TPanel* bar, const std::string& text) {
    if (!bar) return;
    const bool blank = text.find_first_not_of(' ') == std::string::npos;
    if (blank && bar->Tag() == kHintBarNote) return;
    bar->SetTag(0);
    bar->SetCaption(text);
}

void WriteHintBarNote(TPanel* bar, const std::string& text) {
    if (!bar) return;
    bar->SetCaption(text);
    // The mark protects the caption from blank texts until WriteHintBar gets a real one.
    bar->SetTag(kHintBarNote);
}

} // namespace kardeno
