/*
 * Builds and arranges a bar of four boxes with a trigger LED, a trigger glyph and six text slots,
 * centred under a display of a given width. The constructor creates the controls with provisional
 * positions and ends with Arrange, which takes the columns from ReadoutBarLayout. A changed text
 * or display width runs Arrange again, since the labels size themselves to their text. The trigger
 * glyph is drawn by a plain function on a canvas, called both from the paint box's OnPaint and
 * directly when the kind changes.
 */
#include "components/readout.h"

#include "platform/menus.h"
#include "platform/sysutils.h"

#include <algorithm>

namespace kardeno {

TReadoutBarLayout ReadoutBarLayout(int barWidth, int displayWidth) {
    constexpr int base = ReadoutLedBoxWidth + 2 + ReadoutHorBoxWidth + 1 + ReadoutTrigBoxWidth + 1 +
                         ReadoutAverageBoxWidth + 1;
    TReadoutBarLayout l;
    // The first box keeps its width; the other three share the difference. A display 10 wider than
    // base gives each 3 more and leaves one column over; one narrower than base makes Extra
    // negative or zero and can shrink them.
    l.Extra = (displayWidth - base) / 3;
    // Centres the display width in the bar: 315 and 301 give 14 / 2 + 2 = 9.
    l.Left[0] = (barWidth - displayWidth) / 2 + 2;
    l.Width = {ReadoutLedBoxWidth, ReadoutHorBoxWidth + l.Extra, ReadoutTrigBoxWidth + l.Extra,
               ReadoutAverageBoxWidth + l.Extra};
    for (size_t i = 1; i < l.Left.size(); ++i)
        l.Left[i] = l.Left[i - 1] + l.Width[i - 1] + 1;
    return l;
}

void DrawTrigKindGlyph(TCanvas* canvas, int width, int height, TTrigKind kind, TColor backColor) {
    // In the constructor's 8 x 11 box the stem is column 4, and the last row is 10.
    const int w = width, h = height, c = w / 2;
    if (w != 0 && h != 0) {
        canvas->Brush->Color = backColor;
        canvas->Brush->Style = bsSolid;
        canvas->FillRect(Rect(0, 0, w, h));
    }
    canvas->Pen->Color = clWindowText;
    auto line = [&](int x1, int y1, int x2, int y2) {
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    auto ink = [&](int x, int y) { canvas->SetPixels(x, y, clWindowText); };
    // The four pixels beside the stem on row y, two on each side.
    auto row = [&](int y, TColor color) {
        for (int x : {c - 1, c - 2, c + 1, c + 2})
            canvas->SetPixels(x, y, color);
    };
    // A vertical stem with heads one row in from each end and bars of four
    // pixels: on the end rows (heads inward) or two rows in (heads outward).
    auto window = [&](bool inward) {
        for (int y = 0; y < h; ++y)
            ink(c, y);
        for (int y : {1, h - 2}) {
            ink(c - 1, y);
            ink(c + 1, y);
        }
        const int outer[] = {0, h - 1}, inner[] = {2, h - 3};
        for (int end = 0; end < 2; ++end) {
            // For h = 11 the bars lie on rows 0 and 10 (inward) or 2 and 8 (outward); the other
            // pair of rows is set to the background.
            row(inward ? inner[end] : outer[end], backColor);
            row(inward ? outer[end] : inner[end], clWindowText);
        }
    };
    // An edge from one end row to the other through the stem, its arrow head
    // near the top (rising) or the bottom (falling).
    auto edge = [&](bool rising) {
        // LineTo leaves out the end point: with w = 8 the rising top line covers columns 4 to 6,
        // and the bottom one columns 4 down to 2.
        line(c, 0, rising ? w - 1 : 1, 0);
        line(c, h - 1, rising ? 1 : w - 1, h - 1);
        // Stops one row above the bottom; the stem's last pixel is already there as the start of
        // the bottom line.
        line(c, 0, c, h - 1);
        // With h = 11 the head takes rows 2 and 3 when rising, 8 and 7 when falling.
        const int head[] = {rising ? 2 : h - 3, rising ? 3 : h - 4};
        for (int x : {c - 1, c + 1})
            for (int y : head)
                ink(x, y);
    };
    switch (kind) {
    case tkRising:
        edge(true);
        break;
    case tkFalling:
        edge(false);
        break;
    case tkInWindow:
        window(true);
        break;
    case tkOutWindow:
        window(false);
        break;
    // Other kinds show just the background.
    default:
        break;
    }
}

// ------------------------------------------------------------ the bar

namespace {

TBevel* NewBevel(TScopeReadoutBar* bar, TBevelShape shape, TBevelStyle style, int width, int top) {
    // The bar is passed as owner, and nothing here deletes the bevel. Its left edge is provisional
    // until Arrange runs.
    auto* b = new TBevel(bar);
    b->SetParent(bar);
    b->SetShape(shape);
    b->SetStyle(style);
    b->SetBounds(b->Left(), top, width, 30);
    return b;
}

} // namespace

TScopeReadoutBar::TScopeReadoutBar(TComponent* AOwner) : TPanel(AOwner) {
    Font()->SetSize(ScaledFontSizes[8]);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetBounds(Left(), Top(), 315, 33);
    SetColor(FclBackColor);
    SetCaption("");

    LedBevel = NewBevel(this, bsBox, bsLowered, ReadoutLedBoxWidth, 1);
    HorBevel = NewBevel(this, bsBox, bsLowered, ReadoutHorBoxWidth, 1);
    TrigBevel = NewBevel(this, bsBox, bsLowered, ReadoutTrigBoxWidth, 1);
    TrigDivider = NewBevel(this, bsTopLine, bsRaised, ReadoutTrigBoxWidth, 15);
    AverageBevel = NewBevel(this, bsBox, bsLowered, ReadoutAverageBoxWidth, 1);
    // The tags hold the boxes' base widths, without the Extra that Arrange adds.
    LedBevel->SetTag(ReadoutLedBoxWidth);
    HorBevel->SetTag(ReadoutHorBoxWidth);
    TrigBevel->SetTag(ReadoutTrigBoxWidth);
    AverageBevel->SetTag(ReadoutAverageBoxWidth);

    // Slot 1 is the upper text of the second box and slot 0 the lower one; Arrange moves slot 1 up
    // to row 1.
    FLabels[1] = NewLabel(17);
    FLabels[0] = NewLabel(17);
    FLabels[2] = NewLabel(17);
    FLabels[3] = NewLabel(1);

    TrigKindBox = new TPaintBox(this);
    TrigKindBox->SetParent(this);
    TrigKindBox->SetColor(FclBackColor);
    // Only the left edge changes later; the 8 x 11 size stays and is what the glyph is drawn to.
    TrigKindBox->SetBounds(80, 3, 8, 11);
    TrigKindBox->OnPaint = [this](TObject* Sender) { PaintTrigKind(Sender); };

    TriggerLed = new TLed(this);
    TriggerLed->SetParent(this);
    TriggerLed->SetBounds(TriggerLed->Left(), 4, 24, 24);
    TriggerLed->SetRingWidth(-1);
    TriggerLed->SetDisabledColor(clGreen);
    TriggerLed->SetEnabledColor(clLime);
    TriggerLed->SetBorderColor(clGray);
    TriggerLed->SetBorderShadowColor(clSilver);
    TriggerLed->SetLedBlinkColor(clWhite);
    TriggerLed->SetShowHint(true);

    FLabels[4] = NewLabel(1);
    FLabels[5] = NewLabel(17);
    // Must come last, because it uses every bevel, label, paint box and the LED created above.
    Arrange();
}

TLabel* TScopeReadoutBar::NewLabel(int top) {
    auto* l = new TLabel(this);
    l->SetParent(this);
    l->Font()->SetSize(ScaledFontSizes[8]);
    l->Font()->SetStyle(TFontStyles());
    l->Font()->SetColor(clWindowText);
    l->SetTransparent(true);
    l->SetCaption("");
    // The label's width and height follow its text, which is why SetText arranges the bar again.
    l->SetAutoSize(true);
    l->SetAlignment(taLeftJustify);
    l->SetTop(top);
    return l;
}

TLabel* TScopeReadoutBar::SlotLabel(int slot) const {
    // Throws before the array is touched; SetText relies on this check for its own index into
    // FSlotTexts as well.
    if (slot < 0 || slot >= SlotCount) throw ERangeError("Range check error");
    return FLabels[static_cast<size_t>(slot)];
}

void TScopeReadoutBar::SetclBackColor(TColor value) {
    if (value == FclBackColor) return;
    FclBackColor = value;
    SetColor(value);
}

void TScopeReadoutBar::SettkTriggerKind(TTrigKind value) {
    if (value == FTriggerKind) return;
    FTriggerKind = value;
    // Draws at once instead of waiting for a paint; the glyph function fills the background first,
    // which removes the old glyph.
    PaintTrigKind(TrigKindBox);
}

void TScopeReadoutBar::SetnDisplayWidth(int value) {
    if (value == FDisplayWidth) return;
    FDisplayWidth = value;
    Arrange();
}

void TScopeReadoutBar::SetTriggered(bool value) {
    if (value == FTriggered) return;
    FTriggered = value;
    TriggerLed->SetbLedOn(value);
}

TPopupMenu* TScopeReadoutBar::HorPopupMenu() const {
    // The menu is not stored separately: the setter gives both labels and the bevel the same one,
    // so reading one label is enough.
    return FLabels[0]->PopupMenu();
}
// A box opens the popup of its texts also where no text stands (a short
// text, or none): the second box the horizontal one, the third box's upper
// row the trigger one and its lower row (below the divider) the math one,
// the fourth box the averaging one.
void TScopeReadoutBar::SetHorPopupMenu(TPopupMenu* value) {
    FLabels[0]->SetPopupMenu(value);
    FLabels[1]->SetPopupMenu(value);
    HorBevel->SetPopupMenu(value);
}
TPopupMenu* TScopeReadoutBar::TrigPopupMenu() const {
    return FLabels[3]->PopupMenu();
}
void TScopeReadoutBar::SetTrigPopupMenu(TPopupMenu* value) {
    FLabels[3]->SetPopupMenu(value);
    TrigKindBox->SetPopupMenu(value);
    TrigBevel->SetPopupMenu(value);
}
TPopupMenu* TScopeReadoutBar::MathPopupMenu() const {
    return FLabels[2]->PopupMenu();
}
void TScopeReadoutBar::SetMathPopupMenu(TPopupMenu* value) {
    FLabels[2]->SetPopupMenu(value);
    // The divider shows only a line but is 30 rows high from row 15, so it spans the lower part of
    // the third box and can take the clicks there.
    TrigDivider->SetPopupMenu(value);
}
TPopupMenu* TScopeReadoutBar::AveragingPopupMenu() const {
    return FLabels[4]->PopupMenu();
}
void TScopeReadoutBar::SetAveragingPopupMenu(TPopupMenu* value) {
    FLabels[4]->SetPopupMenu(value);
    AverageBevel->SetPopupMenu(value);
}

void TScopeReadoutBar::SetText(int slot, const std::string& text) {
    // Fetched first, so a bad slot throws before anything is stored.
    TLabel* label = SlotLabel(slot);
    std::string& shown = FSlotTexts[static_cast<size_t>(slot)];
    // An unchanged text costs neither a new caption nor a new arrangement.
    if (text == shown) return;
    shown = text;
    label->SetCaption(text);
    Arrange();
}

std::string TScopeReadoutBar::GetText(int slot) const {
    return SlotLabel(slot)->Caption();
}

void TScopeReadoutBar::Arrange() {
    const TReadoutBarLayout l = ReadoutBarLayout(Width(), FDisplayWidth);
    TBevel* boxes[] = {LedBevel, HorBevel, TrigBevel, AverageBevel};
    // Only left and width come from the layout; top and height stay as created.
    for (size_t i = 0; i < 4; ++i)
        boxes[i]->SetBounds(l.Left[i], boxes[i]->Top(), l.Width[i], boxes[i]->Height());
    TrigDivider->SetBounds(l.Left[2], TrigDivider->Top(), l.Width[2], TrigDivider->Height());
    TriggerLed->SetLeft(l.Left[0] + 3);
    FLabels[1]->SetBounds(l.Left[1] + 3, 1, FLabels[1]->Width(), FLabels[1]->Height());
    FLabels[0]->SetLeft(l.Left[1] + 3);
    // Depends on the line that places slot 1: with a label 13 high at row 1, slot 0 starts at row
    // 15.
    FLabels[0]->SetTop(FLabels[1]->Top() + FLabels[1]->Height() + 1);
    TrigKindBox->SetLeft(l.Left[2] + 3);
    FLabels[2]->SetLeft(l.Left[2] + 3);
    // With the third box at column 100 the glyph is at 103 and the text at 103 + 8 + 3 = 114, or
    // at 103 when the glyph is hidden. A change of its visibility moves the text at the next
    // Arrange.
    FLabels[3]->SetLeft(TrigKindBox->Visible() ? TrigKindBox->Left() + TrigKindBox->Width() + 3
                                               : TrigKindBox->Left());
    FLabels[4]->SetLeft(l.Left[3] + 3);
    FLabels[5]->SetLeft(l.Left[3] + 3);
}

void TScopeReadoutBar::PaintTrigKind(TObject*) {
    // The sender is ignored, so the direct call and the paint event draw the same glyph from the
    // current fields.
    DrawTrigKindGlyph(TrigKindBox->Canvas(), TrigKindBox->Width(), TrigKindBox->Height(),
                      FTriggerKind, FclBackColor);
}

std::string TScopeReadoutBar::HiddenProperty(std::string_view name) {
    static constexpr std::string_view names[] = {
        "Alignment",   "BevelInner", "BevelOuter", "BevelWidth",  "BorderStyle",
        "BorderWidth", "Caption",    "Color",      "Ctl3D",       "Cursor",
        "DragCursor",  "DragMode",   "Locked",     "ParentColor", "ParentCtl3D"};
    // The match is exact, including upper and lower case; a name not in the list gives an empty
    // string.
    return std::find(std::begin(names), std::end(names), name) != std::end(names) ? "nvt" : "";
}

} // namespace kardeno
