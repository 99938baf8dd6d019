// Tab controls: TTabSet, a row of tabs along the bottom edge of a page above
// it, and TTabbedNotebook, pages with their tabs along the top.
//
// TTabSet draws itself: a dark line along its top edge (where the page above
// ends), and below it the tabs as trapezoids hanging from that line, from
// StartMargin on; the selected tab (SelectedColor) joins the page, the others
// are UnselectedColor on BackgroundColor. Tabs that do not fit are scrolled
// through with two arrow buttons at the right end (FirstIndex is the first
// tab shown). A left press on a tab selects it.
//
// The keyboard: the tab set is a tab stop (a dotted frame round the chosen
// tab's text shows its focus) where Left and Right (Up and Down, Home and
// End) choose a tab; Ctrl+Tab and Ctrl+Page Down choose the next tab (after
// the last the first), Ctrl+Shift+Tab and Ctrl+Page Up the one before, from
// anywhere on the form; Alt and a tab's mnemonic ("&x") choose its tab and
// focus the tab set.
//
// TabIndex (-1: none) changes only through OnChange(NewTab, AllowChange): a
// handler that clears AllowChange keeps the old tab; after a change the tab
// scrolls into view and OnClick fires. This holds for the mouse and for code.
// An index outside -1..Tabs->Count()-1 raises EInvalidOperation. Changing
// Tabs fires nothing; TabIndex is lowered when its tab is gone.
//
// TTabbedNotebook holds one page (TTabPage, a container for child controls)
// per line of Pages: adding a line makes a page, deleting one frees its page
// and everything on it, Put renames it. Only the page at PageIndex shows.
// PageIndex changes through OnChange(NewTab, AllowChange) as in the tab set,
// then OnClick; a left press on a tab selects it. Tabs use TabFont; a
// caption's "&x" is its mnemonic, shown underlined.
//
// The keyboard reaches every page: the row of tabs is a tab stop (a dotted
// frame round the chosen tab's text shows its focus) where Left and Right
// (Up and Down, Home and End) choose a page; Ctrl+Tab and Ctrl+Page Down
// choose the next page (after the last the first), Ctrl+Shift+Tab and
// Ctrl+Page Up the one before, from anywhere on the form; Alt and a tab's
// mnemonic choose its page and focus the row. A page change by keys that
// hides the focused control takes the focus to the row.
#pragma once

#include "platform/controls.h"
#include "platform/stdctrls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kardeno {

using TTabChangeEvent = std::function<void(TObject* Sender, int NewTab, bool& AllowChange)>;

// Where the tabs of a tab set lie (pure geometry, for drawing and hits).
struct TTabSetLayout {
    std::vector<TRect> Tabs; // per tab; empty for those not shown
    bool Scroller = false;   // the arrows show
    TRect ScrollLeft;        // the arrow buttons
    TRect ScrollRight;
    int LastShown = -1; // the last tab shown whole
};

// Lays out tabs of the given text widths in a tab set of width x height,
// starting with tab first: each tab is its text plus 2 * TabPadding wide;
// the scroller (two buttons of ScrollerButtonWidth) shows when not every
// tab fits between startMargin and width - endMargin.
TTabSetLayout LayOutTabSet(const std::vector<int>& textWidths, int first, int width, int height,
                           int startMargin, int endMargin);
constexpr int TabPadding = 8;
constexpr int ScrollerButtonWidth = 15;

class TTabSet : public TCustomControl {
public:
    explicit TTabSet(TComponent* AOwner);
    const char* ClassName() const override { return "TTabSet"; }

    // The tab captions.
    TControlStrings* Tabs() const { return FTabs.get(); }
    int TabIndex() const { return FTabIndex; }
    void SetTabIndex(int value);
    // The first tab shown (scrolling).
    int FirstIndex() const { return FFirstIndex; }
    void SetFirstIndex(int value);
    // Scroll so that tab index shows.
    void MakeVisible(int index);

    int StartMargin() const { return FStartMargin; }
    void SetStartMargin(int value);
    int EndMargin() const { return FEndMargin; }
    void SetEndMargin(int value);
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor value);
    TColor UnselectedColor() const { return FUnselectedColor; }
    void SetUnselectedColor(TColor value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value);

    // The tab at a point; -1 for none.
    int ItemAtPos(TPoint p);
    // The tab's box; empty when it is not shown.
    TRect ItemRect(int index);
    // Whether the scroll arrows show.
    bool ScrollerShown();

    TTabChangeEvent OnChange;

    void WndProc(TMessage& Message) override;

protected:
    // OnChange; true when the change may go ahead.
    virtual bool CanChange(int NewIndex);
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    LRESULT DefaultDialogCode() const override;

private:
    TTabSetLayout Layout();
    void TabsChanged(TItemsChange change, int index);

    std::unique_ptr<TControlStrings> FTabs;
    int FTabIndex = -1;
    int FFirstIndex = 0;
    int FStartMargin = 5;
    int FEndMargin = 15;
    TColor FSelectedColor = clBtnFace;
    TColor FUnselectedColor = clWindow;
    TColor FBackgroundColor = clBtnFace;
};

class TTabbedNotebook;

// One page of a TTabbedNotebook; its Caption is the tab's text.
class TTabPage : public TCustomControl {
public:
    explicit TTabPage(TTabbedNotebook* notebook);
    const char* ClassName() const override { return "TTabPage"; }
};

class TTabbedNotebook : public TCustomControl {
public:
    explicit TTabbedNotebook(TComponent* AOwner);
    ~TTabbedNotebook() override;
    const char* ClassName() const override { return "TTabbedNotebook"; }

    // The page captions; adding and deleting lines makes and frees pages.
    TControlStrings* Pages() const { return FPages.get(); }
    int PageCount() const { return static_cast<int>(FPageControls.size()); }
    // EListError outside the pages.
    TTabPage* Page(int index) const;
    // -1 while there are no pages; EInvalidOperation outside the pages.
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int value);
    // The caption of the page shown; setting it shows the first page with
    // that caption (without regard to ASCII case), EInvalidOperation when none.
    std::string ActivePage() const;
    void SetActivePage(const std::string& caption);
    TFont* TabFont() const { return FTabFont.get(); }

    // The tab at a point; -1 for none.
    int TabAtPos(TPoint p);
    TRect TabRect(int index);
    // The area the pages fill.
    TRect PageRect();
    // The caption as its tab shows it (no mnemonic mark).
    std::string TabText(int index) const;

    TTabChangeEvent OnChange;

    void WndProc(TMessage& Message) override;

protected:
    virtual bool CanChange(int NewIndex);
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    LRESULT DefaultDialogCode() const override;
    void BoundsChanged(bool moved, bool sized) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Chooses a page by keys; the focus goes to the row where it was on a
    // page, or always with focusRow.
    void PageByKey(int index, bool focusRow);
    int TabHeight();
    void PagesChanged(TItemsChange change, int index);
    void PlacePages();
    void ShowPage(int index);

    std::unique_ptr<TControlStrings> FPages;
    std::vector<TTabPage*> FPageControls;
    std::unique_ptr<TFont> FTabFont;
    int FPageIndex = -1;
    bool FSyncing = false; // pages and lines are being brought in step
};

} // namespace kardeno
