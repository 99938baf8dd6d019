/*
 * Widens controls until their captions fit, and reports the captions that are still cut.
 * TextFitWidth is the shared measure: it gives the width a control needs, or 0 when there is
 * nothing to fit. Fit works from the innermost containers outwards, pushes neighbours to the right
 * and hands each container's growth to the one around it. CutTexts walks the same visible controls
 * with the same measure but changes nothing, so it can run before or after fitting.
 */
#include "platform/textfit.h"

#include "platform/bitmap.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/qtstring.h"
#include "platform/stdctrls.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <map>

namespace kardeno {

namespace {

// The caption as shown: "&x" underlines x, "&&" is one "&".
std::string ShownCaption(const std::string& caption) {
    std::string s;
    for (size_t i = 0; i < caption.size(); ++i) {
        // Skips the mark and takes what follows as it is, so "&&x" gives "&x". An "&" at the very
        // end has nothing to mark and stays.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        s += caption[i];
    }
    return s;
}

// The widest line of text in font.
int LineWidth(const TFont& font, const std::string& text) {
    const QFontMetrics metrics(ToQFont(font));
    int widest = 0;
    size_t at = 0;
    // The <= lets an empty last line through and still ends: for "ab\ncde", at runs 0, 3, 7, and 7
    // is past the size of 6.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        widest = std::max(widest, metrics.horizontalAdvance(ToQString(text.substr(at, end - at))));
        at = end + 1;
    }
    return widest;
}

// Graphic controls that only draw a frame or a picture: nothing runs into
// them.
bool Obstacle(TControl* c) {
    return !dynamic_cast<TBevel*>(c) && !dynamic_cast<TShape*>(c);
}

bool SameRow(const TRect& a, const TRect& b) {
    // Any shared pixel row counts, but touching does not: 0-20 and 20-40 are different rows, 10-30
    // and 20-40 the same.
    return a.Top < b.Bottom && b.Top < a.Bottom;
}

std::vector<TControl*> VisibleChildren(TWinControl* container) {
    std::vector<TControl*> kids;
    for (int i = 0; i < container->ControlCount(); ++i)
        if (TControl* c = container->Controls(i); c && c->Visible()) kids.push_back(c);
    return kids;
}

} // namespace

int TextFitWidth(TControl* control) {
    if (!control) return 0;
    // Tested before the caption, because the width comes from the items; a list with no text gives
    // 0.
    if (auto* box = dynamic_cast<TComboBox*>(control)) {
        // The widest item beside the drop-down arrow.
        int widest = 0;
        for (int i = 0; i < box->Items()->Count(); ++i)
            widest = std::max(widest, LineWidth(*box->Font(), box->Items()->Strings(i)));
        return widest > 0 ? widest + 30 : 0;
    }
    const std::string text = ShownCaption(control->Caption());
    if (text.empty()) return 0;
    if (auto* label = dynamic_cast<TCustomLabel*>(control)) {
        // Wrapped text takes more lines instead of more width, so no width is asked for.
        if (label->WordWrap()) return 0;
        // A label that sizes itself is as wide as its text already.
        if (label->AutoSize()) return label->Width();
        return LineWidth(*label->Font(), text) + 1;
    }
    if (dynamic_cast<TCheckBox*>(control) || dynamic_cast<TRadioButton*>(control)) {
        int box = 22;
        if (auto* win = dynamic_cast<TWinControl*>(control); win && win->WidgetIfMade()) {
            QWidget* w = win->WidgetIfMade();
            // Once the widget exists, its size hint less its text tells the room it needs beside
            // the text; a hint of 120 with 90 of text gives 30. The 22 stands in until then and is
            // the least used. Measuring does not create the widget.
            box = std::max(
                w->sizeHint().width() - w->fontMetrics().horizontalAdvance(ToQString(text)), box);
        }
        return LineWidth(*control->Font(), text) + box;
    }
    if (dynamic_cast<TButton*>(control)) {
        int extra = 10;
        if (auto* bit = dynamic_cast<TBitBtn*>(control);
            bit && bit->Glyph() && !bit->Glyph()->Empty())
            extra += bit->Glyph()->Width() / std::max<int>(bit->NumGlyphs(), 1) + 4;
        return LineWidth(*control->Font(), text) + extra;
    }
    if (dynamic_cast<TCustomGroupBox*>(control)) return LineWidth(*control->Font(), text) + 20;
    return 0;
}

namespace {

// Fits container's children; how much wider the container became.
int Fit(TWinControl* container) {
    const std::vector<TControl*> kids = VisibleChildren(container);
    std::map<TControl*, TRect> was;
    std::map<TControl*, int> grow, shift;
    for (TControl* c : kids) {
        // What each container inside holds first: it grows before it is
        // placed, as if it had grown here.
        int grown = 0;
        if (auto* inner = dynamic_cast<TWinControl*>(c); inner && inner->ControlCount() > 0)
            grown = Fit(inner);
        TRect r = c->BoundsRect();
        // Fit has already widened the inner container, so its growth is taken off again. was then
        // holds the layout before any change, and the comparisons below use that alone.
        r.Right -= grown;
        was[c] = r;
        const int need = TextFitWidth(c);
        // The larger of the two, not the sum: room made for the children serves the caption as
        // well.
        grow[c] = std::max(grown, need > r.Width() ? need - r.Width() : 0);
        shift[c] = 0;
    }
    // Left to right: a control moves right as far as what stands left of it
    // in its row moved and grew, and never into the text before it.
    std::vector<TControl*> order;
    for (TControl* c : kids)
        if (c->Align() == alNone) order.push_back(c);
    // Sorting by the old left edge means that whatever can push a control has its own shift
    // settled first.
    std::stable_sort(order.begin(), order.end(),
                     [&](TControl* a, TControl* b) { return was[a].Left < was[b].Left; });
    for (size_t i = 0; i < order.size(); ++i) {
        TControl* y = order[i];
        const TRect& ry = was[y];
        for (size_t k = 0; k < i; ++k) {
            TControl* x = order[k];
            const TRect& rx = was[x];
            if (rx.Left >= ry.Left || !SameRow(rx, ry) || !Obstacle(y)) continue;
            // With a gap, y moves by as much as x moved and grew, which keeps the gap: x from 10
            // to 60 growing by 15 moves y from 70 to 85. Without one, y goes 4 past the new end of
            // x: an x reaching 80 moves that y by 14.
            const int gap = ry.Left - rx.Right;
            const int newRight = rx.Right + shift[x] + grow[x];
            int need = 0;
            if (gap >= 0)
                need = shift[x] + grow[x];
            else if (TextFitWidth(x) > 0) // a caption that already ran into y
                need = newRight + 4 - ry.Left;
            shift[y] = std::max(shift[y], need);
        }
        // A column keeps its line: what starts where y starts moves as far.
        for (size_t k = 0; k < i; ++k)
            if (was[order[k]].Left == ry.Left)
                shift[y] = shift[order[k]] = std::max(shift[y], shift[order[k]]);
    }
    int newRight = 0;
    // An aligned control that grew (a page of its texts) widens the
    // container, whose alignment then widens it.
    for (TControl* c : kids)
        if (c->Align() != alNone && grow[c] > 0)
            newRight = std::max(newRight, was[c].Right + grow[c]);
    for (TControl* c : order) {
        const TRect& r = was[c];
        // Inner containers may have their new width already, so bounds are set only where
        // something differs.
        if (shift[c] || r.Width() + grow[c] != c->Width())
            c->SetBounds(r.Left + shift[c], r.Top, r.Width() + grow[c], r.Height());
        newRight = std::max(newRight, c->Left() + c->Width());
    }
    const int client = container->ClientWidth();
    // Containers are only widened, never narrowed.
    if (newRight <= client) return 0;
    const int width = newRight + 8;
    if (auto* form = dynamic_cast<TForm*>(container))
        form->SetClientWidth(width);
    else
        container->SetWidth(container->Width() + width - client);
    return width - client;
}

} // namespace

void FitControlsToTexts(TWinControl* container) {
    if (container) Fit(container);
}

std::vector<std::string> CutTexts(TWinControl* container) {
    std::vector<std::string> cuts;
    if (!container) return cuts;
    const std::vector<TControl*> kids = VisibleChildren(container);
    const TRect client = container->ClientRect();
    for (TControl* c : kids) {
        if (auto* inner = dynamic_cast<TWinControl*>(c); inner && inner->ControlCount() > 0) {
            // Findings from inside a container come before those about the container itself.
            const std::vector<std::string> more = CutTexts(inner);
            cuts.insert(cuts.end(), more.begin(), more.end());
        }
        const int need = TextFitWidth(c);
        if (need == 0) continue;
        std::string text = c->Caption();
        // A combo box is named by its first item, since its needed width comes from the items.
        if (auto* box = dynamic_cast<TComboBox*>(c); box && box->Items()->Count() > 0)
            text = box->Items()->Strings(0) + " ...";
        const std::string name =
            (c->Name().empty() ? std::string(c->ClassName()) : c->Name()) + " \"" + text + "\"";
        const TRect r = c->BoundsRect();
        if (c->Width() < need)
            cuts.push_back(name + ": " + std::to_string(c->Width()) + " wide, needs " +
                           std::to_string(need));
        // Looks at the box as it stands, whereas the loop below looks at where the full text would
        // end.
        if (r.Left < 0 || r.Top < 0 || r.Right > client.Right || r.Bottom > client.Bottom)
            cuts.push_back(name + ": reaches past " +
                           (container->Name().empty() ? std::string(container->ClassName())
                                                      : container->Name()));
        for (TControl* other : kids) {
            if (other == c || !Obstacle(other) || c->Align() != alNone) continue;
            const TRect o = other->BoundsRect();
            // Uses the needed width, not the present one: a caption at 10 needing 80 runs into a
            // neighbour at 70 even if its own box ends at 60.
            if (o.Left > r.Left && o.Left < r.Left + need && SameRow(r, o))
                cuts.push_back(
                    name + ": runs into " +
                    (other->Name().empty() ? std::string(other->ClassName()) : other->Name()));
        }
    }
    return cuts;
}

} // namespace kardeno
