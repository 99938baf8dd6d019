/*
 * Exercises the tab set and the tabbed notebook, from bare layout arithmetic to controls on a
 * shown form. Each fixture builds a form that owns the control under test, and freeing the form
 * takes the control along. Tests change the tab by index, mouse press or key, then compare the
 * index, the recorded events, the visible pages or the focus. A change first asks OnChange, which
 * may refuse it, and OnClick follows only when the change went through. Drawing is checked by
 * reading pixels from the control's stored image after a repaint.
 */
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/stdctrls.h"
#include "platform/tabs.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

TEST(TabSetLayout, TabsFromTheMarginAndTheScrollerWhenTheyDoNotFit) {
    // Tabs of 20 + 16 = 36 pixels from x = 5.
    auto fit = LayOutTabSet({20, 20, 20}, 0, 200, 21, 5, 15);
    EXPECT_FALSE(fit.Scroller);
    EXPECT_EQ(fit.Tabs[0], Rect(5, 0, 41, 21));
    // The tabs touch each other: the third starts at 5 + 2 * 36 = 77.
    EXPECT_EQ(fit.Tabs[2], Rect(77, 0, 113, 21));
    EXPECT_EQ(fit.LastShown, 2);

    // Five tabs would end at 5 + 5 * 36 = 185, beyond the width of 150. The third ends at 113, and
    // the fourth would end at 149, already past the right edge of the arrows.
    auto crowded = LayOutTabSet({20, 20, 20, 20, 20}, 0, 150, 21, 5, 15);
    EXPECT_TRUE(crowded.Scroller);
    EXPECT_EQ(crowded.ScrollRight.Right, 148); // the arrows at the right end
    EXPECT_EQ(crowded.LastShown, 2);           // the rest end before the arrows
    EXPECT_TRUE(crowded.Tabs[3].IsEmpty());

    // Starting at tab 2 the remaining three end at 113 and would fit, but the arrows are the way
    // back to the two tabs scrolled off. Those two get empty rectangles, so they can be neither
    // drawn nor hit.
    auto scrolled = LayOutTabSet({20, 20, 20, 20, 20}, 2, 150, 21, 5, 15);
    EXPECT_TRUE(scrolled.Scroller); // also when all from here fit
    EXPECT_TRUE(scrolled.Tabs[1].IsEmpty());
    EXPECT_EQ(scrolled.Tabs[2].Left, 5);
    EXPECT_EQ(scrolled.LastShown, 4);
}

class Tabs : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        form = Create<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
        tabs = new TTabSet(form);
        tabs->SetParent(form);
        tabs->SetBounds(0, 200, 400, 21);
        // The tabs go in before the handlers are attached, so the log starts out empty.
        for (const char* t : {"Ch1", "Ch2", "Ref1", "Ref2", "Math"})
            tabs->Tabs()->Add(t);
        // The index is read during the call to show that the old tab is still selected while the
        // question is being asked.
        tabs->OnChange = [this](TObject*, int tab, bool& allow) {
            log.push_back("change " + std::to_string(tab) + " at " +
                          std::to_string(tabs->TabIndex()));
            allow = tab != vetoed;
        };
        tabs->OnClick = [this](TObject*) {
            log.push_back("click at " + std::to_string(tabs->TabIndex()));
        };
        form->Show();
    }
    // The form goes before the base fixture is torn down, while what it was created on still
    // stands.
    void TearDown() override {
        form->Free();
        CoreFixture::TearDown();
    }
    TForm* form = nullptr;
    TTabSet* tabs = nullptr;
    std::vector<std::string> log;
    // No tab has this index, and -1 already means no selection, so nothing is refused until a test
    // sets it.
    int vetoed = -2;
};

TEST_F(Tabs, TabIndexAsksOnChangeThenClicksAndAVetoKeepsTheTab) {
    EXPECT_EQ(tabs->TabIndex(), -1);
    tabs->SetTabIndex(2);
    tabs->SetTabIndex(2); // no change, no events
    vetoed = 4;
    tabs->SetTabIndex(4);
    EXPECT_EQ(tabs->TabIndex(), 2);
    // The refused change leaves its question in the log but no click, and the repeated index
    // leaves nothing at all.
    EXPECT_EQ(log, (std::vector<std::string>{"change 2 at -1", "click at 2", "change 4 at 2"}));
    // Five tabs have the indexes 0 to 4. An index out of range throws instead of being clamped.
    EXPECT_THROW(tabs->SetTabIndex(5), EInvalidOperation);
    EXPECT_THROW(tabs->SetTabIndex(-2), EInvalidOperation);
}

TEST_F(Tabs, APressOnATabSelectsIt) {
    tabs->SetTabIndex(0);
    log.clear();
    TRect r = tabs->ItemRect(3);
    // An empty rectangle would mean that the tab is scrolled away and the press below would miss
    // it.
    ASSERT_FALSE(r.IsEmpty());
    ClickAt(tabs, TPoint((r.Left + r.Right) / 2, 8));
    EXPECT_EQ(tabs->TabIndex(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"change 3 at 0", "click at 3"})); // one click only
    log.clear();
    ClickAt(tabs, TPoint(2, 8)); // the margin
    // Tab 3 is already selected, so pressing it again must stay silent like the press beside the
    // tabs.
    ClickAt(tabs, TPoint((r.Left + r.Right) / 2, 8));
    EXPECT_TRUE(log.empty());
}

TEST_F(Tabs, DeletingTabsKeepsTheIndexInRangeWithoutEvents) {
    tabs->SetTabIndex(4);
    log.clear();
    // A tab before the selected one goes, so the same tab moves from index 4 to 3.
    tabs->Tabs()->Delete(0);
    EXPECT_EQ(tabs->TabIndex(), 3);
    // Now the selected tab itself goes. It was the last, so the selection falls back to the new
    // last one, index 2.
    tabs->Tabs()->Delete(3);
    EXPECT_EQ(tabs->TabIndex(), 2);
    tabs->Tabs()->Clear();
    EXPECT_EQ(tabs->TabIndex(), -1);
    EXPECT_TRUE(log.empty());
}

TEST_F(Tabs, ASelectedTabScrollsIntoView) {
    // Too narrow for five tabs, which brings up the scroller and leaves the last tab with an empty
    // rectangle.
    tabs->SetWidth(120);
    ASSERT_TRUE(tabs->ScrollerShown());
    EXPECT_TRUE(tabs->ItemRect(4).IsEmpty());
    tabs->SetTabIndex(4);
    EXPECT_FALSE(tabs->ItemRect(4).IsEmpty());
    EXPECT_GT(tabs->FirstIndex(), 0);
    // Scrolling works to the left as well: the first tab can be shown only by starting from it.
    tabs->SetTabIndex(0);
    EXPECT_EQ(tabs->FirstIndex(), 0);
}

TEST_F(Tabs, TheSelectedTabJoinsThePageAbove) {
    // Two plain colours tell from a single pixel which kind of tab was drawn there.
    tabs->SetSelectedColor(clRed);
    tabs->SetUnselectedColor(clLime);
    tabs->SetTabIndex(1);
    tabs->Repaint();
    const QImage* store = tabs->Store();
    TRect sel = tabs->ItemRect(1), other = tabs->ItemRect(2);
    int mid = (sel.Left + sel.Right) / 2;
    // Pixels read as alpha, red, green, blue, so this is opaque red. Row 0 touches the page above:
    // the selected tab's own colour there opens it to the page, while the other tabs have a black
    // line.
    EXPECT_EQ(store->pixel(mid, 0), 0xFFFF0000u); // no line above the selected tab
    EXPECT_EQ(store->pixel(sel.Left + 5, 16), 0xFFFF0000u);
    EXPECT_EQ(store->pixel(other.Left + 5, 0), 0xFF000000u); // the page's edge
    EXPECT_EQ(store->pixel(other.Left + 5, 16), 0xFF00FF00u);
}

// The tab set by keys as the notebook's pages: Ctrl+Tab from another
// control keeps the focus there, the arrows on the focused tab set, Alt and
// a tab's letter focus it; a veto holds for keys too.
TEST_F(Tabs, TabsByKeysFromAnywhereOnTheForm) {
    tabs->Tabs()->Put(4, "&Math");
    auto* edit = new TTestEdit(form, "edit");
    edit->SetFocus();
    tabs->SetTabIndex(0);
    // The keys are sent to the form's widget and not to the tab set, so the form has to pass them
    // on.
    auto* w = form->Widget();
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    PressKey(w, Qt::Key_Tab, ctrl);
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_TRUE(edit->Focused());
    // Back from tab 1 to tab 0, so that Page Up then has to wrap round to tab 4.
    PressKey(w, Qt::Key_Backtab, ctrl | Qt::ShiftModifier);
    PressKey(w, Qt::Key_PageUp, ctrl);
    EXPECT_EQ(tabs->TabIndex(), 4) << "round from the first to the last";
    // A plain Tab carries its character and moves the focus, unlike Ctrl+Tab, which changes the
    // tab.
    PressKey(w, Qt::Key_Tab, {}, "\t");
    ASSERT_TRUE(tabs->Focused()) << "a tab stop";
    PressKey(w, Qt::Key_Left);
    EXPECT_EQ(tabs->TabIndex(), 3);
    vetoed = 2;
    PressKey(w, Qt::Key_Left);
    EXPECT_EQ(tabs->TabIndex(), 3);
    edit->SetFocus();
    // The mnemonic comes from the ampersand put before Math; it selects the tab and moves the
    // focus in one step.
    PressKey(w, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(tabs->TabIndex(), 4);
    EXPECT_TRUE(tabs->Focused());
}

// --------------------------------------------------------------- notebook

class Notebook : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        form = Create<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
        book = new TTabbedNotebook(form);
        book->SetParent(form);
        book->SetBounds(0, 0, 380, 280);
        // Each line added makes a page, and the first page becomes the one shown.
        for (const char* t : {"General", "Display", "Instrument"})
            book->Pages()->Add(t);
        form->Show();
    }
    void TearDown() override {
        form->Free();
        CoreFixture::TearDown();
    }
    // One flag for each page in order, so a single comparison shows both that the right page is
    // visible and that no other is.
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (int i = 0; i < book->PageCount(); ++i)
            shown.push_back(book->Page(i)->Visible());
        return shown;
    }
    TForm* form = nullptr;
    TTabbedNotebook* book = nullptr;
};

TEST_F(Notebook, PagesFollowTheirLinesAndOneShows) {
    ASSERT_EQ(book->PageCount(), 3);
    EXPECT_EQ(book->PageIndex(), 0);
    EXPECT_EQ(book->Page(2)->Caption(), "Instrument");
    EXPECT_EQ(book->Page(1)->Parent(), book);
    EXPECT_EQ(book->Page(1)->BoundsRect(), book->PageRect());
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_THROW(book->Page(3), EListError);

    // Changing a line changes the caption of its page.
    book->Pages()->Put(1, "Screen");
    EXPECT_EQ(book->Page(1)->Caption(), "Screen");
    // The name is matched without regard to case, and an unknown name throws instead of leaving
    // the page silently unchanged.
    book->SetActivePage("screen");
    EXPECT_EQ(book->PageIndex(), 1);
    EXPECT_THROW(book->SetActivePage("none"), EInvalidOperation);

    // Deleting the page shown frees it with its controls and shows the next.
    auto* onPage = new TTestPanel(book->Page(1), "onPage");
    bool freed = false;
    // FreeNotification asks for a call when the watched control is destroyed. That gives the test
    // its answer without touching the freed panel.
    struct Watch : TComponent {
        bool* Freed;
        Watch(bool* f) : Freed(f) {}
        void Notification(TComponent*, TOperation op) override {
            if (op == opRemove) *Freed = true;
        }
    } watch(&freed);
    watch.FreeNotification(onPage);
    // Instrument moves from index 2 to 1, so the index shown stays the same while the page behind
    // it is another.
    book->Pages()->Delete(1);
    EXPECT_TRUE(freed);
    EXPECT_EQ(book->PageCount(), 2);
    EXPECT_EQ(book->ActivePage(), "Instrument");
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true}));

    // A page freed by itself takes its line along.
    book->Page(0)->Free();
    // The link works both ways: deleting a line frees its page, and freeing a page deletes its
    // line. The page shown is then the only one left and moves to index 0.
    EXPECT_EQ(book->Pages()->Count(), 1);
    EXPECT_EQ(book->PageIndex(), 0);
    book->Pages()->Clear();
    EXPECT_EQ(book->PageIndex(), -1);
}

TEST_F(Notebook, ChangesAskOnChangeAndATabPressSelects) {
    std::vector<int> asked;
    int clicks = 0;
    book->OnChange = [&](TObject*, int tab, bool& allow) {
        asked.push_back(tab);
        // Only page 2 is refused.
        allow = tab != 2;
    };
    book->OnClick = [&](TObject*) { ++clicks; };
    book->SetPageIndex(2);
    EXPECT_EQ(book->PageIndex(), 0);
    TRect r = book->TabRect(1);
    ClickAt(book, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    EXPECT_EQ(book->PageIndex(), 1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    // The refused change was asked about too, but only the accepted press counted as a click.
    EXPECT_EQ(asked, (std::vector<int>{2, 1}));
    EXPECT_EQ(clicks, 1);
    EXPECT_THROW(book->SetPageIndex(3), EInvalidOperation);
}

// The pages by keys: Ctrl+Tab and Ctrl+Page Up/Down from anywhere on the
// form (round from the last to the first), the arrows on the row of tabs,
// Alt and a tab's or a label's mnemonic; a page change that hides the focus
// brings it to the row, and Tab goes on from the row into the page.
TEST_F(Notebook, EveryPageByKeysFromAnywhereOnTheForm) {
    // Leaves room at the right for a control on the form itself, outside the notebook.
    book->SetWidth(300);
    const char* captions[] = {"&General", "&Display", "&Instrument"};
    for (int i = 0; i < 3; ++i)
        book->Pages()->Put(i, captions[i]);
    auto* first = new TTestEdit(book->Page(0), "first");
    auto* second = new TTestEdit(book->Page(1), "second");
    second->SetTop(40);
    auto* label = new TLabel(form);
    label->SetParent(book->Page(1));
    label->SetCaption("&Name:");
    // A label cannot take the focus, so its mnemonic hands it to this edit.
    label->SetFocusControl(second);
    auto* ok = new TTestEdit(form, "ok");
    ok->SetLeft(310);
    auto* w = form->Widget();
    // Turns the form's active control into a word for the table; the notebook itself having the
    // focus counts as the row.
    auto focusName = [this] {
        TWinControl* a = form->ActiveControl();
        return a == book ? std::string("row") : a ? a->Name() : std::string("none");
    };

    struct Case {
        const char* What;
        TWinControl* FocusBefore; // nullptr: leave it where it is
        int Key;
        Qt::KeyboardModifiers Mods;
        int Page;
        const char* Focus;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    // The cases are steps of one session, each starting from the page and focus the step before
    // left, so their order matters. The Ctrl keys wrap round at both ends, while the arrows stop
    // there: Right on page 2 stays on 2. Alt+N does nothing while its label sits on a hidden page,
    // and reaches the edit once page 1 shows.
    const Case cases[] = {
        {"Ctrl+Tab in a page", first, Qt::Key_Tab, ctrl, 1, "row"},
        {"Ctrl+Tab on the row", nullptr, Qt::Key_Tab, ctrl, 2, "row"},
        {"Ctrl+Tab past the last", nullptr, Qt::Key_Tab, ctrl, 0, "row"},
        {"Ctrl+Shift+Tab before the first", nullptr, Qt::Key_Backtab, ctrl | Qt::ShiftModifier, 2,
         "row"},
        {"Ctrl+Page Down off the page", ok, Qt::Key_PageDown, ctrl, 0, "ok"},
        {"Ctrl+Page Up off the page", nullptr, Qt::Key_PageUp, ctrl, 2, "ok"},
        {"Right on the row", book, Qt::Key_Right, {}, 2, "row"},
        {"Left on the row", nullptr, Qt::Key_Left, {}, 1, "row"},
        {"Home on the row", nullptr, Qt::Key_Home, {}, 0, "row"},
        {"Left on the first", nullptr, Qt::Key_Left, {}, 0, "row"},
        {"Tab from the row into the page", nullptr, Qt::Key_Tab, {}, 0, "first"},
        {"Alt+I, a tab's mnemonic", nullptr, Qt::Key_I, alt, 2, "row"},
        {"Alt+N, a label's on a page not shown", nullptr, Qt::Key_N, alt, 2, "row"},
        {"Alt+D", ok, Qt::Key_D, alt, 1, "row"},
        {"Alt+N, the label's on the page shown", nullptr, Qt::Key_N, alt, 1, "second"},
        {"Alt+X, no one's", nullptr, Qt::Key_X, alt, 1, "second"},
    };
    for (const Case& c : cases) {
        if (c.FocusBefore) c.FocusBefore->SetFocus();
        // Only the plain Tab is sent with its character; the other keys have no text.
        PressKey(w, c.Key, c.Mods, c.Key == Qt::Key_Tab && c.Mods == Qt::NoModifier ? "\t" : "");
        EXPECT_EQ(book->PageIndex(), c.Page) << c.What;
        EXPECT_EQ(focusName(), c.Focus) << c.What;
    }
}

TEST_F(Notebook, TheRowShowsItsFocusByAFrameRoundTheChosenTab) {
    book->Pages()->Put(1, "&Display");
    book->SetPageIndex(1);
    auto* edit = new TTestEdit(book->Page(1), "edit");
    edit->SetFocus();
    book->Repaint();
    // A deep copy, so that later painting into the store cannot alter it.
    const QImage without = book->Store()->copy();
    book->SetFocus();
    book->Repaint();
    const QImage with = *book->Store();
    // The frame lies in the chosen tab only, and it is dotted: along its
    // top every other pixel changed.
    TRect tab = book->TabRect(1);
    // The limits start so that the first changed pixel sets them all. Rows are scanned downwards,
    // so top is the first row with a change.
    int top = -1, changed = 0, left = INT32_MAX, right = -1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(tab.Contains(TPoint(x, y))) << x << "," << y;
                if (top < 0) top = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Without a changed pixel left would stay greater than right, and the loop below would pass
    // without checking anything.
    ASSERT_GT(changed, 0) << "no focus shown";
    // Pixels at even distances from the left end must have changed and those at odd distances must
    // not.
    for (int x = left; x <= right; ++x)
        EXPECT_EQ(with.pixel(x, top) != without.pixel(x, top), (x - left) % 2 == 0) << x;
    // The caption shows without its mark.
    EXPECT_EQ(book->TabText(1), "Display");
    // The frame goes when a control of the page takes the focus: one mark of
    // the keyboard at a time.
    edit->SetFocus();
    // No Repaint is called here: the change of focus has to request the painting itself, and the
    // pending events carry it out.
    QApplication::processEvents();
    EXPECT_EQ(*book->Store(), without) << "the frame stays with the focus on the page";
    // And comes back with the focus from the page (Shift+Tab from its first
    // control), which does not enter the notebook anew.
    book->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(*book->Store(), with) << "no frame with the focus back on the row";
}

} // namespace
