/*
 * Lays out, draws and runs two tab controls: a row of tabs, and a notebook that owns a page per
 * caption. Presses, arrow keys and dialog keys end in SetTabIndex or SetPageIndex, which ask
 * CanChange, store the index, bring the tab or page into view, repaint and call Click. Tab
 * positions are not stored; painting and hit tests measure the captions again and so agree. Edits
 * of the caption lists arrive in TabsChanged and PagesChanged, which correct the indexes without
 * asking OnChange. FPageControls must stay parallel to the lines of FPages, and FSyncing keeps
 * upkeep of one from setting off the other.
 */
#include "platform/tabs.h"

#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <string>

namespace kardeno {

namespace {

constexpr int TabSlant = 4; // the tab set's tabs narrow by this much on each side

// The light edges stop one pixel short, so the dark ones own the top right and bottom left
// corners. With r 15 wide, light covers columns 0 to 13 of the top row and dark takes column 14.
void Raised(TCanvas* c, const TRect& r, TColor light, TColor dark) {
    c->Brush->Style = bsSolid;
    c->Brush->Color = light;
    c->FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
    c->FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
    c->Brush->Color = dark;
    c->FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    c->FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
}

void Arrow(TCanvas* c, const TRect& r, bool left, TColor colour) {
    // Builds the arrow from one-pixel columns, 1, 3, 5 and 7 high from the tip on. A box 15 high
    // gives (15 - 4) / 2 = 5, held to 4 columns; a very low box still gets one.
    int rows = std::clamp((r.Height() - 4) / 2, 1, 4);
    int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    c->Brush->Color = colour;
    for (int i = 0; i < rows; ++i) {
        int x = left ? cx - rows / 2 + i : cx + rows / 2 - i;
        c->FillRect(Rect(x, cy - i, x + 1, cy + i + 1));
    }
}

// The keyboard focus round r: a dotted frame, one dot on, one off, the dots
// on every other pixel of a checkerboard from the top left corner.
void DottedFrame(TCanvas* c, const TRect& r, TColor colour) {
    c->Brush->Style = bsSolid;
    c->Brush->Color = colour;
    auto dot = [&](int x, int y) {
        // Parity is counted from the corner of r, not of the canvas, so the pattern looks the same
        // wherever the frame lies and runs on round the corners.
        if ((x - r.Left + y - r.Top) % 2 == 0) c->FillRect(Rect(x, y, x + 1, y + 1));
    };
    for (int x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        dot(x, r.Bottom - 1);
    }
    // The corners belong to the rows drawn above, so the sides leave them out.
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        dot(r.Right - 1, y);
    }
}

// A tab's caption as shown: its first line, the mnemonic mark taken out.
TTextLine ShownCaption(const std::string& caption) {
    std::vector<TTextLine> lines = SplitCaption(caption, true);
    // front() on an empty vector is undefined, so a caption that splits into no lines becomes a
    // blank line.
    return lines.empty() ? TTextLine() : lines.front();
}

// The tab an arrow, Home or End chooses from current among count tabs;
// -1 for other keys.
int TabOfArrow(uint16_t key, int current, int count) {
    // Stops at the ends instead of wrapping. A current of -1 (none chosen) is fine: Left gives
    // max(-2, 0) and Right gives min(0, count - 1), both tab 0. Callers rule out a count of 0
    // first.
    if (key == VK_LEFT || key == VK_UP) return std::max(current - 1, 0);
    if (key == VK_RIGHT || key == VK_DOWN) return std::min(current + 1, count - 1);
    if (key == VK_HOME) return 0;
    if (key == VK_END) return count - 1;
    return -1;
}

// The page a key chooses from current among count pages; -1 for none.
int PageOfKey(uint16_t key, TShiftState shift, int current, int count) {
    // Must come before the remainders below, which would divide by zero.
    if (count <= 0) return -1;
    const bool ctrl = shift.Contains(ssCtrl), back = shift.Contains(ssShift);
    if (shift.Contains(ssAlt)) return -1;
    // Going back adds count - 1 rather than taking 1 away, since a remainder of a negative number
    // is not positive in C++: from page 0 of 4, (0 + 3) % 4 = 3.
    if (ctrl && key == VK_TAB) return (current + (back ? count - 1 : 1)) % count;
    if (ctrl && !back && key == VK_NEXT) return (current + 1) % count;
    if (ctrl && !back && key == VK_PRIOR) return (current + count - 1) % count;
    return -1;
}

} // namespace

// Places the tabs against the full width first and makes room for the arrows only if that fails.
// With width 185, margins 5 and 15 and four tabs 50 wide, the limit is 170 and three fit, up to
// 155; the arrows then start at 153, the limit drops to 151, and the second pass shows just two.
TTabSetLayout LayOutTabSet(const std::vector<int>& textWidths, int first, int width, int height,
                           int startMargin, int endMargin) {
    TTabSetLayout layout;
    int n = static_cast<int>(textWidths.size());
    // The inner max keeps the upper bound from falling to -1 with no tabs; std::clamp needs its
    // low bound not above its high one.
    first = std::clamp(first, 0, std::max(n - 1, 0));
    // Starts from cleared boxes each time, so nothing of the first pass is left after the second.
    auto place = [&](int limit) {
        layout.Tabs.assign(static_cast<size_t>(n), TRect());
        layout.LastShown = -1;
        int x = startMargin;
        for (int i = first; i < n; ++i) {
            int w = textWidths[static_cast<size_t>(i)] + 2 * TabPadding;
            // Tabs are shown whole or not at all. If even the first is too wide, LastShown stays
            // -1.
            if (x + w > limit) break;
            layout.Tabs[static_cast<size_t>(i)] = Rect(x, 0, x + w, height);
            layout.LastShown = i;
            x += w;
        }
    };
    place(width - endMargin);
    // A first above 0 brings the arrows even when the rest fits, as there are tabs to the left to
    // scroll back to.
    if (first > 0 || layout.LastShown < n - 1) {
        layout.Scroller = true;
        int left = width - 2 * ScrollerButtonWidth - 2;
        int h = std::min(height - 4, ScrollerButtonWidth);
        layout.ScrollLeft = Rect(left, 2, left + ScrollerButtonWidth, 2 + h);
        layout.ScrollRight =
            Rect(left + ScrollerButtonWidth, 2, left + 2 * ScrollerButtonWidth, 2 + h);
        place(std::min(width - endMargin, left - 2));
    }
    return layout;
}

// -------------------------------------------------------------------- TTabSet

TTabSet::TTabSet(TComponent* AOwner)
    : TCustomControl(AOwner),
      FTabs(std::make_unique<TControlStrings>(
          [this](TItemsChange change, int index) { TabsChanged(change, index); })) {
    // In the VCL this style makes a mouse click fire OnClick. Here SetTabIndex calls Click itself,
    // so the event stands for a changed tab rather than for a press.
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetTabStop(true);
    SetBounds(0, 0, 185, 21);
}

LRESULT TTabSet::DefaultDialogCode() const {
    // Asks dialog key handling to hand the arrow keys to this control instead of moving the focus
    // with them; KeyDown depends on it.
    return DLGC_WANTARROWS;
}

void TTabSet::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The base has had the key by now, and a Key of 0 means it is used up. Keys with Shift, Ctrl
    // or Alt are left alone.
    if (Key == 0 || !Shift.Empty() || FTabs->Count() == 0) return;
    int index = TabOfArrow(Key, FTabIndex, FTabs->Count());
    if (index < 0) return;
    // Cleared before the change, so the key counts as used even if OnChange refuses the new tab.
    Key = 0;
    SetTabIndex(index);
}

void TTabSet::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        int index = PageOfKey(static_cast<uint16_t>(Message.WParam), KeyShiftState(),
                              std::max(FTabIndex, 0), FTabs->Count());
        // Leaving the switch hands the message to the base; Result is set to 1 only when the key
        // was used here.
        if (index < 0 || !CanFocus()) break;
        SetTabIndex(index);
        Message.Result = 1;
        return;
    }
    case CM_DIALOGCHAR:
        for (int i = 0; i < FTabs->Count(); ++i)
            if (IsAccel(static_cast<uint16_t>(Message.WParam), FTabs->Get(i))) {
                // This break leaves just the loop, and the one below it the switch, so the base
                // still sees the character.
                if (!CanFocus()) break;
                // Focus comes first because SetTabIndex returns early when the tab is already
                // chosen; the mnemonic must still bring the focus here.
                SetFocus();
                SetTabIndex(i);
                Message.Result = 1;
                return;
            }
        break;
    case CM_ENTER:
    case CM_EXIT:
        // Paint draws the dotted frame only while focused, so gaining or losing the focus needs a
        // repaint.
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::WndProc(Message);
}

// Only the new count matters here. An index past the end drops to the last tab, or to -1 when none
// are left; one still in range keeps its number, whatever caption now stands there.
void TTabSet::TabsChanged(TItemsChange, int) {
    int count = FTabs->Count();
    if (FTabIndex >= count) FTabIndex = count - 1;
    if (FFirstIndex >= count) FFirstIndex = std::max(count - 1, 0);
    Invalidate();
}

bool TTabSet::CanChange(int NewIndex) {
    // Starts as true, so without a handler each change goes ahead. The handler runs before the
    // index is stored and still reads the old one from the control.
    bool allow = true;
    if (OnChange) OnChange(this, NewIndex, allow);
    return allow;
}

void TTabSet::SetTabIndex(int value) {
    // Tested before the range and before OnChange: setting the current value is silent, and -1
    // with no tabs passes.
    if (value == FTabIndex) return;
    if (value < -1 || value >= FTabs->Count())
        throw EInvalidOperation("Tab index out of range (" + std::to_string(value) + ")");
    if (!CanChange(value)) return;
    FTabIndex = value;
    // Scrolling comes before Click, so an OnClick handler finds the new tab stored and the row
    // already scrolled to it.
    if (value >= 0) MakeVisible(value);
    Invalidate();
    Click();
}

void TTabSet::SetFirstIndex(int value) {
    // Out of range values are pulled in rather than refused, which lets the left arrow pass
    // FFirstIndex - 1 without a test of its own.
    value = std::clamp(value, 0, std::max(FTabs->Count() - 1, 0));
    if (value == FFirstIndex) return;
    FFirstIndex = value;
    Invalidate();
}

void TTabSet::MakeVisible(int index) {
    if (index < 0 || index >= FTabs->Count()) return;
    if (index < FFirstIndex) {
        SetFirstIndex(index);
        return;
    }
    // Scrolls one tab at a time, with a new layout for each step. With the four tabs 50 wide in a
    // set 185 wide, reaching tab 3 from first 0 shows last tabs 1, 2 and 3 in turn and stops at
    // first 2. Should a tab be too wide to fit, the loop ends once it is first.
    while (FFirstIndex < index && Layout().LastShown < index)
        ++FFirstIndex;
    Invalidate();
}

void TTabSet::SetStartMargin(int value) {
    if (value == FStartMargin) return;
    // Layout reads the margins anew at each call, so a repaint is enough.
    FStartMargin = value;
    Invalidate();
}

void TTabSet::SetEndMargin(int value) {
    if (value == FEndMargin) return;
    FEndMargin = value;
    Invalidate();
}

void TTabSet::SetSelectedColor(TColor value) {
    if (value == FSelectedColor) return;
    FSelectedColor = value;
    Invalidate();
}

void TTabSet::SetUnselectedColor(TColor value) {
    if (value == FUnselectedColor) return;
    FUnselectedColor = value;
    Invalidate();
}

void TTabSet::SetBackgroundColor(TColor value) {
    if (value == FBackgroundColor) return;
    FBackgroundColor = value;
    Invalidate();
}

TTabSetLayout TTabSet::Layout() {
    TCanvas* c = Canvas();
    // The canvas must carry the control's font before anything is measured. Paint relies on this
    // too: it calls Layout first and then draws with the font left here.
    c->Font->Assign(*Font());
    std::vector<int> widths;
    for (int i = 0; i < FTabs->Count(); ++i)
        widths.push_back(TextLineWidth(c, ShownCaption(FTabs->Get(i))));
    return LayOutTabSet(widths, FFirstIndex, Width(), Height(), FStartMargin, FEndMargin);
}

// Tests the full boxes, not the drawn trapezoids, so a press on a slanted-off corner still finds
// its tab.
int TTabSet::ItemAtPos(TPoint p) {
    TTabSetLayout layout = Layout();
    for (size_t i = 0; i < layout.Tabs.size(); ++i)
        if (layout.Tabs[i].Contains(p)) return static_cast<int>(i);
    return -1;
}

TRect TTabSet::ItemRect(int index) {
    TTabSetLayout layout = Layout();
    if (index < 0 || index >= static_cast<int>(layout.Tabs.size())) return TRect();
    return layout.Tabs[static_cast<size_t>(index)];
}

bool TTabSet::ScrollerShown() {
    return Layout().Scroller;
}

void TTabSet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        TTabSetLayout layout = Layout();
        TPoint p(X, Y);
        if (layout.Scroller && layout.ScrollLeft.Contains(p)) {
            SetFirstIndex(FFirstIndex - 1);
        } else if (layout.Scroller && layout.ScrollRight.Contains(p)) {
            // SetFirstIndex alone would let the row scroll until only the last tab is left; this
            // test stops it once that tab is in view.
            if (layout.LastShown < FTabs->Count() - 1) SetFirstIndex(FFirstIndex + 1);
        } else {
            for (size_t i = 0; i < layout.Tabs.size(); ++i)
                if (layout.Tabs[i].Contains(p)) {
                    SetTabIndex(static_cast<int>(i));
                    break;
                }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTabSet::Paint() {
    TCanvas* c = Canvas();
    TTabSetLayout layout = Layout();
    int h = Height();
    c->Brush->Style = bsSolid;
    c->Brush->Color = FBackgroundColor;
    c->FillRect(ClientRect());
    c->Brush->Color = clBlack;
    c->FillRect(Rect(0, 0, Width(), 1));
    c->Pen->Style = psSolid;
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Pen->Color = clBlack;
    auto drawTab = [&](int i) {
        const TRect& r = layout.Tabs[static_cast<size_t>(i)];
        // Tabs scrolled out of sight have an empty box. This also covers the chosen tab, which may
        // be one of them.
        if (r.IsEmpty()) return;
        bool selected = i == FTabIndex;
        // The wide side is on top. A box from 5 to 61 in a set 21 high gives (5,0), (9,19),
        // (57,19), (61,0).
        TPoint shape[] = {
            {r.Left, 0}, {r.Left + TabSlant, h - 2}, {r.Right - TabSlant, h - 2}, {r.Right, 0}};
        c->Brush->Style = bsSolid;
        c->Brush->Color = selected ? FSelectedColor : FUnselectedColor;
        c->Polygon(shape, 4);
        if (selected) { // open towards the page above
            c->Brush->Color = FSelectedColor;
            c->FillRect(Rect(r.Left + 1, 0, r.Right, 1));
        }
        TTextLine line = ShownCaption(FTabs->Get(i));
        TSize size{TextLineWidth(c, line), c->TextHeight("Ag")};
        int x = r.Left + (r.Width() - size.cx) / 2, y = (h - 1 - size.cy) / 2;
        // A clear brush keeps the text from painting a background box over the tab.
        c->Brush->Style = bsClear;
        c->Font->SetColor(Font()->Color());
        DrawTextLine(c, x, y, line);
        if (selected && Focused())
            DottedFrame(
                c,
                Rect(x - 2, std::max(y - 1, 1), x + size.cx + 2, std::min(y + size.cy + 1, h - 2)),
                Font()->Color());
    };
    // The chosen tab comes last, so its outline lies over the border it shares with its
    // neighbours.
    for (int i = 0; i < FTabs->Count(); ++i)
        if (i != FTabIndex) drawTab(i);
    if (FTabIndex >= 0) drawTab(FTabIndex);
    if (layout.Scroller) {
        for (int i = 0; i < 2; ++i) {
            const TRect& r = i == 0 ? layout.ScrollLeft : layout.ScrollRight;
            // The same conditions as in MouseDown: an arrow is grey just when pressing it would
            // move nothing.
            bool enabled = i == 0 ? FFirstIndex > 0 : layout.LastShown < FTabs->Count() - 1;
            c->Brush->Color = clBtnFace;
            c->FillRect(r);
            Raised(c, r, clBtnHighlight, cl3DDkShadow);
            Arrow(c, r, i == 0, enabled ? clBtnText : clGrayText);
        }
    }
    c->Brush->Style = bsSolid;
}

// ---------------------------------------------------------- TTabbedNotebook

TTabPage::TTabPage(TTabbedNotebook* notebook) : TCustomControl(notebook) {}

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner)
    : TCustomControl(AOwner),
      FPages(std::make_unique<TControlStrings>(
          [this](TItemsChange change, int index) { PagesChanged(change, index); })),
      FTabFont(std::make_unique<TFont>()) {
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetTabStop(true);
    // A new font changes TabHeight and with it the top of the page area, so the pages move before
    // the repaint.
    FTabFont->OnChange = [this](TObject*) {
        PlacePages();
        Invalidate();
    };
    SetBounds(0, 0, 300, 250);
}

TTabbedNotebook::~TTabbedNotebook() {
    FSyncing = true; // the pages go with the components; the lines stay
}

TTabPage* TTabbedNotebook::Page(int index) const {
    if (index < 0 || index >= PageCount())
        throw EListError("Page index out of bounds (" + std::to_string(index) + ")");
    return FPageControls[static_cast<size_t>(index)];
}

void TTabbedNotebook::PagesChanged(TItemsChange change, int index) {
    // Set while lines or pages are being removed from the other side; the caller then does the
    // rest of the upkeep itself.
    if (FSyncing) return;
    switch (change) {
    case TItemsChange::Inserted: {
        auto* page = new TTabPage(this);
        page->SetCaption(FPages->Get(index));
        // Hidden until ShowPage at the end decides which page shows.
        page->SetVisible(false);
        page->SetParent(this);
        FPageControls.insert(FPageControls.begin() + index, page);
        // The first page is chosen at once. Later, a line put in at or before the chosen one moves
        // the index along: with page 1 chosen, an insert at 0 makes it 2 and the same page stays
        // in view.
        if (FPageIndex < 0)
            FPageIndex = 0;
        else if (index <= FPageIndex)
            ++FPageIndex;
        break;
    }
    case TItemsChange::Deleted: {
        TTabPage* page = FPageControls[static_cast<size_t>(index)];
        // Out of the list before it is freed, so no dangling pointer is left there; FSyncing makes
        // Notification ignore the page while it goes.
        FPageControls.erase(FPageControls.begin() + index);
        {
            bool saved = FSyncing;
            FSyncing = true;
            page->Free();
            FSyncing = saved;
        }
        // Of three pages with 2 chosen, deleting 0 gives 1, the same page, and deleting 2 gives 1,
        // the new last one. Deleting a chosen page in the middle leaves the number, so the page
        // after it shows.
        if (FPageControls.empty())
            FPageIndex = -1;
        else if (index < FPageIndex || FPageIndex >= PageCount())
            --FPageIndex;
        break;
    }
    case TItemsChange::Put:
        FPageControls[static_cast<size_t>(index)]->SetCaption(FPages->Get(index));
        break;
    case TItemsChange::Reset: {
        std::vector<TTabPage*> pages;
        // Emptying the list first means that nothing run by the Free calls can find a half-freed
        // page in it.
        pages.swap(FPageControls);
        bool saved = FSyncing;
        FSyncing = true;
        for (TTabPage* page : pages)
            page->Free();
        FSyncing = saved;
        FPageIndex = -1;
        break;
    }
    }
    PlacePages();
    ShowPage(FPageIndex);
    Invalidate();
}

void TTabbedNotebook::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove || FSyncing) return;
    // Compares pointers only, as the component is on its way out. Anything that is not a page ends
    // at the next line.
    auto it = std::find(FPageControls.begin(), FPageControls.end(), component);
    if (it == FPageControls.end()) return;
    int index = static_cast<int>(it - FPageControls.begin());
    FPageControls.erase(it);
    if (Destroying()) return;
    // A page freed by someone else: its line goes too.
    FSyncing = true;
    // Without FSyncing this would enter PagesChanged, which would take a second page out of the
    // list and free it.
    FPages->Delete(index);
    FSyncing = false;
    if (FPageControls.empty())
        FPageIndex = -1;
    else if (index < FPageIndex || FPageIndex >= PageCount())
        --FPageIndex;
    ShowPage(FPageIndex);
    Invalidate();
}

bool TTabbedNotebook::CanChange(int NewIndex) {
    bool allow = true;
    if (OnChange) OnChange(this, NewIndex, allow);
    return allow;
}

void TTabbedNotebook::SetPageIndex(int value) {
    // This comes before the range test, so -1 passes only while there are no pages; with pages one
    // of them is always chosen.
    if (value == FPageIndex) return;
    if (value < 0 || value >= PageCount())
        throw EInvalidOperation("Page index out of range (" + std::to_string(value) + ")");
    if (!CanChange(value)) return;
    FPageIndex = value;
    ShowPage(value);
    Invalidate();
    Click();
}

std::string TTabbedNotebook::ActivePage() const {
    return FPageIndex >= 0 ? FPages->Get(FPageIndex) : std::string();
}

void TTabbedNotebook::SetActivePage(const std::string& caption) {
    for (int i = 0; i < FPages->Count(); ++i)
        if (SameText(FPages->Get(i), caption)) {
            SetPageIndex(i);
            return;
        }
    throw EInvalidOperation("No page \"" + caption + "\"");
}

void TTabbedNotebook::ShowPage(int index) {
    // An index of -1 hides all pages.
    for (int i = 0; i < PageCount(); ++i)
        FPageControls[static_cast<size_t>(i)]->SetVisible(i == index);
}

int TTabbedNotebook::TabHeight() {
    TCanvas* c = Canvas();
    // TabRect depends on this font staying in the canvas for its own measuring.
    c->Font->Assign(*FTabFont);
    return c->TextHeight("Ag") + 8;
}

TRect TTabbedNotebook::TabRect(int index) {
    if (index < 0 || index >= PageCount()) return TRect();
    int th = TabHeight();
    TCanvas* c = Canvas(); // TabHeight set its font
    int x = 2;
    for (int i = 0; i < index; ++i)
        x += c->TextWidth(TabText(i)) + 2 * TabPadding;
    int w = c->TextWidth(TabText(index)) + 2 * TabPadding;
    // The chosen tab is 2 pixels wider on each side, starts at the top and reaches one row into
    // the frame. With TabHeight 21 and texts 40 wide, tab 0 is (2,2)-(58,21) and a chosen tab 1 is
    // (56,0)-(116,22).
    if (index == FPageIndex) return Rect(x - 2, 0, x + w + 2, th + 1);
    return Rect(x, 2, x + w, th);
}

int TTabbedNotebook::TabAtPos(TPoint p) {
    // The chosen tab is asked first because its box overlaps its neighbours: column 57 of that
    // example lies in both, and the chosen one is drawn on top.
    if (FPageIndex >= 0 && TabRect(FPageIndex).Contains(p)) return FPageIndex;
    for (int i = 0; i < PageCount(); ++i)
        if (TabRect(i).Contains(p)) return i;
    return -1;
}

TRect TTabbedNotebook::PageRect() {
    int th = TabHeight();
    // The max calls keep the box from turning inside out in a very small control; its width or
    // height becomes 0 instead.
    return Rect(4, th + 4, std::max(Width() - 4, 4), std::max(Height() - 4, th + 4));
}

void TTabbedNotebook::PlacePages() {
    TRect r = PageRect();
    for (TTabPage* page : FPageControls)
        page->SetBoundsRect(r);
}

void TTabbedNotebook::BoundsChanged(bool moved, bool sized) {
    // Page bounds are relative to the notebook, so a mere move leaves them right.
    if (sized) PlacePages();
    TCustomControl::BoundsChanged(moved, sized);
}

void TTabbedNotebook::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        int tab = TabAtPos(TPoint(X, Y));
        if (tab >= 0) SetPageIndex(tab);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

std::string TTabbedNotebook::TabText(int index) const {
    return LineText(ShownCaption(FPages->Get(index)));
}

LRESULT TTabbedNotebook::DefaultDialogCode() const {
    return DLGC_WANTARROWS;
}

void TTabbedNotebook::PageByKey(int index, bool focusRow) {
    if (index < 0 || index >= PageCount()) return;
    TForm* form = GetParentForm(this);
    TWinControl* active = form ? form->ActiveControl() : nullptr;
    // Done before the page changes, since SetPageIndex hides the page that holds the focused
    // control. The focus therefore moves even if OnChange then refuses.
    if (focusRow || (active && active != this && ContainsControl(active))) SetFocus();
    SetPageIndex(index);
}

void TTabbedNotebook::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0 || !Shift.Empty() || PageCount() == 0) return;
    int index = TabOfArrow(Key, FPageIndex, PageCount());
    if (index < 0) return;
    Key = 0;
    PageByKey(index, false);
}

void TTabbedNotebook::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        // FPageIndex needs no guard here: it is -1 only with no pages, and PageOfKey returns -1
        // for those before using it.
        int index = PageOfKey(static_cast<uint16_t>(Message.WParam), KeyShiftState(), FPageIndex,
                              PageCount());
        if (index < 0 || !CanFocus()) break;
        PageByKey(index, false);
        Message.Result = 1;
        return;
    }
    case CM_DIALOGCHAR:
        for (int i = 0; i < PageCount(); ++i)
            if (IsAccel(static_cast<uint16_t>(Message.WParam), FPages->Get(i))) {
                if (!CanFocus()) break;
                PageByKey(i, true);
                Message.Result = 1;
                return;
            }
        break;
    case CM_ENTER:
    case CM_EXIT:
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::WndProc(Message);
}

void TTabbedNotebook::Paint() {
    TCanvas* c = Canvas();
    int th = TabHeight();
    TRect frame = Rect(0, th, Width(), Height());
    Raised(c, frame, clBtnHighlight, cl3DDkShadow);
    // A second frame inside the first gives the raised edge its two tones.
    Raised(c, Rect(frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1), cl3DLight,
           clBtnShadow);
    auto drawTab = [&](int i) {
        TRect r = TabRect(i);
        bool selected = i == FPageIndex;
        c->Brush->Style = bsSolid;
        c->Brush->Color = Color();
        c->FillRect(r);
        c->Brush->Color = clBtnHighlight;
        c->FillRect(Rect(r.Left, r.Top + 2, r.Left + 1, r.Bottom));
        c->FillRect(Rect(r.Left + 2, r.Top, r.Right - 2, r.Top + 1));
        c->FillRect(Rect(r.Left + 1, r.Top + 1, r.Left + 2, r.Top + 2));
        c->Brush->Color = cl3DDkShadow;
        c->FillRect(Rect(r.Right - 1, r.Top + 2, r.Right, r.Bottom));
        c->FillRect(Rect(r.Right - 2, r.Top + 1, r.Right - 1, r.Top + 2));
        c->Brush->Color = clBtnShadow;
        c->FillRect(Rect(r.Right - 2, r.Top + 2, r.Right - 1, r.Bottom));
        if (selected) { // open towards its page
            c->Brush->Color = Color();
            // Clears both frame lines, rows th and th + 1, below the chosen tab, so that tab and
            // page run together.
            c->FillRect(Rect(r.Left + 1, th, r.Right - 2, th + 2));
        }
        TTextLine line = ShownCaption(FPages->Get(i));
        c->Font->Assign(*FTabFont);
        TSize size{TextLineWidth(c, line), c->TextHeight("Ag")};
        int x = r.Left + (r.Width() - size.cx) / 2, y = r.Top + (r.Height() - size.cy) / 2;
        c->Brush->Style = bsClear;
        DrawTextLine(c, x, y, line);
        c->Brush->Style = bsSolid;
        if (selected && Focused())
            DottedFrame(c, Rect(x - 2, y - 1, x + size.cx + 2, y + size.cy + 1), clBtnText);
    };
    // The chosen tab is drawn last because its wider box must cover the edges of its neighbours.
    for (int i = 0; i < PageCount(); ++i)
        if (i != FPageIndex) drawTab(i);
    if (FPageIndex >= 0) drawTab(FPageIndex);
}

} // namespace kardeno
