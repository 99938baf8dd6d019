/*
 * Checks menus in two stages: the item tree by itself, then its display through Qt menu bars and
 * popups. Items hang under a menu's root, and a view copies them into QActions when Sync is
 * called, when a submenu opens or in the next round of events. Choices travel the other way: a
 * triggered action queues the item's click for a later round of events. An item has both an owner
 * and a parent, and freeing the parent frees the item whoever owns it. Tests that give a form its
 * menus therefore clean up by freeing the form.
 */
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/menus_qt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

// The bytes C2 B5 are the micro sign in UTF-8. The \xB5 escape ends by itself here because 's' is
// not a hex digit.
const std::string Column = "50.00MHz\bmax 20.00\xC2\xB5s"; // a character 8 between the parts

// An item that says when it is freed.
struct Watched : TMenuItem {
    // The flag is borrowed, not owned: it must outlive the item, whose destructor writes to it.
    Watched(TComponent* owner, bool* freed) : TMenuItem(owner), Freed(freed) {}
    ~Watched() override { *Freed = true; }
    bool* Freed;
};

// The owner and the place in the tree are set separately. With a null parent the item stays loose;
// otherwise it goes in after the items already there.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const std::string& caption) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    if (parent) parent->Add(item);
    return item;
}

// ------------------------------------------------------------ model (no Qt)

TEST(MenuModel, NewItemsAreEmptyEnabledVisibleAndUnchecked) {
    // Without an owner these items live on the stack and are destroyed at the end of the test.
    TMenuItem a(nullptr), b(nullptr);
    EXPECT_EQ(a.Caption(), "");
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(a.Enabled());
    EXPECT_TRUE(a.Visible());
    EXPECT_FALSE(a.RadioItem());
    EXPECT_FALSE(a.Default());
    EXPECT_EQ(a.ShortCut(), scNone);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Parent(), nullptr);
    // An item without a parent has no position, so its index is -1 rather than 0, which would be a
    // first place.
    EXPECT_EQ(a.MenuIndex(), -1);
    EXPECT_NE(a.Handle(), 0u);
    EXPECT_NE(a.Handle(), b.Handle());
    // The lookup by handle works for a loose item too, so it does not depend on a menu.
    EXPECT_EQ(FindMenuItem(a.Handle()), &a);
}

TEST(MenuModel, CaptionsReadBackExactly) {
    TMenuItem item(nullptr);
    // What is stored is the raw text, with its marks, its doubled ampersands and the character 8.
    // Changes for display must not leak back into it.
    for (const std::string& caption : {Column, std::string("&&A&b"), std::string("-"),
                                       std::string("&Open..."), std::string("")}) {
        item.SetCaption(caption);
        EXPECT_EQ(item.Caption(), caption);
    }
    // Being a line follows from the caption alone, so a new caption turns a line back into a
    // normal item.
    item.SetCaption("-");
    EXPECT_TRUE(item.IsLine());
    item.SetCaption("Ch1");
    EXPECT_FALSE(item.IsLine());
}

TEST(MenuModel, ItemsCountHiddenItemsAndCheckTheIndex) {
    TMainMenu menu(nullptr);
    TMenuItem* root = menu.Items();
    TMenuItem* a = NewItem(&menu, root, "a");
    TMenuItem* b = NewItem(&menu, root, "b");
    TMenuItem* c = NewItem(&menu, root, "c");
    // Hiding does not renumber: c keeps index 2, so code that works with positions is not thrown
    // off by visibility.
    b->SetVisible(false);
    EXPECT_EQ(root->Count(), 3);
    EXPECT_EQ(root->Items(0), a);
    EXPECT_EQ(root->Items(1), b);
    EXPECT_EQ(root->Items(2), c);
    EXPECT_EQ(c->MenuIndex(), 2);
    EXPECT_EQ(c->Parent(), root);
    EXPECT_EQ(c->GetParentMenu(), &menu);
    // With three items the valid indexes are 0 to 2, so 3 is the first one too high.
    for (int bad : {-1, 3, 100})
        EXPECT_THROW(root->Items(bad), EListError) << bad;
    EXPECT_THROW(root->Delete(3), EListError);
    // Inserting may go one further than reading, as index 3 would append; 4 would leave a gap. The
    // refused item still has the menu as its owner, so it does not leak.
    EXPECT_THROW(root->Insert(4, new TMenuItem(&menu)), EListError);
}

TEST(MenuModel, RemoveAndDeleteTakeItemsOutAliveClearFreesThem) {
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.Items();
    TMenuItem* a = NewItem(&menu, root, "a");
    TMenuItem* b = NewItem(&menu, root, "b");
    TMenuItem* sub = NewItem(&menu, b, "b0");
    TMenuItem* c = NewItem(&menu, root, "c");
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };

    // The handle is kept in a variable because it is looked up again after the item has been
    // freed.
    HMENU handle = b->Handle();
    root->Remove(b);
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(root->IndexOf(b), -1);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->GetParentMenu(), nullptr);
    // FindItem searches this menu's tree, while FindMenuItem finds a living item wherever it is. A
    // removed item is lost to the first and still known to the second.
    EXPECT_EQ(menu.FindItem(handle), nullptr);
    // Still whole: its sub-items, its handle, its handler.
    EXPECT_EQ(FindMenuItem(handle), b);
    EXPECT_EQ(b->Items(0), sub);
    b->Click();
    EXPECT_EQ(clicks, 1);
    // The item is no longer a child of root, so a second Remove is an error and not a silent
    // no-op.
    EXPECT_THROW(root->Remove(b), EMenuError);

    // The order is now b, a, c, which is why Delete(1) further down takes out a.
    root->Insert(0, b);
    EXPECT_EQ(root->Items(0), b);
    EXPECT_EQ(menu.FindItem(sub->Handle()), sub);
    EXPECT_THROW(root->Add(b), EMenuError);   // already in a menu
    EXPECT_THROW(sub->Add(root), EMenuError); // a menu's root
    // This item sits in no menu, so the refusal below can come only from the loop that would
    // arise, not from the item having a parent already.
    TMenuItem* loose = new TMenuItem(&menu);
    TMenuItem* inner = NewItem(&menu, loose, "inner");
    EXPECT_THROW(inner->Add(loose), EMenuError); // itself inside itself
    loose->Free();

    // Delete detaches by index and leaves the item alive, just as Remove does by pointer. The
    // caller still has to free it.
    root->Delete(1); // a
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(root->Count(), 2);
    a->Free();

    // The watched item goes inside c, not directly under root, so the flag shows that Clear frees
    // the deeper levels as well.
    bool cFreed = false;
    auto* watched = new Watched(&menu, &cFreed);
    c->Add(watched);
    root->Clear();
    EXPECT_EQ(root->Count(), 0);
    EXPECT_TRUE(cFreed);
    EXPECT_EQ(FindMenuItem(handle), nullptr);
    // The items made with this menu as owner are gone: a and loose were freed by hand, the others
    // by Clear. The root still exists but is not counted among the components.
    EXPECT_EQ(menu.ComponentCount(), 0);
}

TEST(MenuModel, FreeingAnItemTakesItOutWithItsSubItems) {
    auto* form = new TComponent(nullptr);
    TMainMenu* menu = new TMainMenu(form);
    TMenuItem* file = NewItem(menu, menu->Items(), "File");
    bool savedFreed = false;
    // Owner and parent differ here on purpose: the form owns the item, yet freeing its parent has
    // to free it.
    auto* saved = new Watched(form, &savedFreed); // owned elsewhere
    file->Add(saved);
    TMenuItem* quit = NewItem(menu, menu->Items(), "Quit");
    file->Free();
    EXPECT_TRUE(savedFreed);
    ASSERT_EQ(menu->Items()->Count(), 1);
    EXPECT_EQ(menu->Items()->Items(0), quit);
    // The freed item also left its owner's list. Had it stayed there, the form would free it a
    // second time.
    EXPECT_EQ(form->ComponentCount(), 1); // the menu
    // The menu frees its whole tree.
    bool lateFreed = false;
    // Again owned by the form but placed in the menu, this time two levels down, to show that the
    // tree decides and not the owner.
    quit->Add(new Watched(form, &lateFreed));
    menu->Free();
    EXPECT_TRUE(lateFreed);
    EXPECT_EQ(form->ComponentCount(), 0);
    form->Free();
}

TEST(MenuModel, ClickCallsOnClickWithTheItemWhileEnabledAndKeepsTheMark) {
    TMenuItem item(nullptr);
    std::vector<TObject*> senders;
    item.OnClick = [&](TObject* sender) { senders.push_back(sender); };
    // A click does not toggle the mark: changing it is left to the handler.
    item.SetChecked(true);
    item.Click();
    EXPECT_EQ(senders, std::vector<TObject*>{&item});
    EXPECT_TRUE(item.Checked());
    item.SetEnabled(false);
    item.Click();
    EXPECT_EQ(senders.size(), 1u);
}

// Generation is a counter that rises when something in the tree really changes, here an item two
// levels below the root. Setting a value that is already there leaves it alone.
TEST(MenuModel, ChangesAnywhereInTheTreeCountAndShortCutsClick) {
    TMainMenu menu(nullptr);
    TMenuItem* file = NewItem(&menu, menu.Items(), "File");
    TMenuItem* save = NewItem(&menu, file, "Save");
    uint64_t before = menu.Generation();
    save->SetChecked(true);
    EXPECT_GT(menu.Generation(), before);
    before = menu.Generation();
    save->SetChecked(true); // no change
    EXPECT_EQ(menu.Generation(), before);

    int saves = 0;
    save->OnClick = [&](TObject*) { ++saves; };
    // A shortcut is one number, the key code with flag bits for the modifiers, so 'S' with Ctrl
    // equals 'S' | scCtrl.
    save->SetShortCut(ShortCut('S', ssCtrl));
    EXPECT_EQ(save->ShortCut(), 'S' | scCtrl);
    EXPECT_EQ(ShortCutToText(save->ShortCut()), "Ctrl+S");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F3, ssShift)), "Shift+F3");
    // IsShortCut is more than a question: on a match it clicks the item, hence the count of 1
    // right after it.
    EXPECT_TRUE(menu.IsShortCut('S' | scCtrl));
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(menu.IsShortCut('S'));
    file->SetEnabled(false); // a disabled parent hides its shortcuts
    EXPECT_FALSE(menu.IsShortCut('S' | scCtrl));
    EXPECT_EQ(saves, 1);
}

// One menu's captions and what it shows.
struct TMnemonicCase {
    // Printed when the case fails.
    const char* Name;
    // Both lists have the same length and order: entry i of Shown is what caption i turns into.
    std::vector<std::string> Captions;
    std::vector<std::string> Shown;
};

TEST(MenuModel, EveryMenuShowsMnemonicsOfItsOwnNoTwoAlike) {
    // Own marks are settled first and in order, so in the first case &Horizontal keeps H and Help
    // moves on to e. The rest share what is left so that as many as possible get a mark: with "ab"
    // and "a", the first gives up a for b because the second has nothing else. The five Ch
    // captions end up with c, h, 1, 2 and the slash. A caption whose characters are all taken
    // shows no mark.
    const std::vector<TMnemonicCase> cases{
        {"own marks kept, a later clash gives way",
         {"&File", "&Measure", "&Horizontal", "&Help"},
         {"&File", "&Measure", "&Horizontal", "H&elp"}},
        {"word starts before letters inside words",
         {"Ch1", "Ch2", "Help"},
         {"&Ch1", "Ch&2", "&Help"}},
        {"the first word, then the others",
         {"Save settings", "Save image", "Open settings"},
         {"&Save settings", "Save &image", "&Open settings"}},
        {"case-blind", {"&a", "&A", "Area"}, {"&a", "A", "A&rea"}},
        {"as many as can be: an earlier caption moves to another letter",
         {"ab", "a"},
         {"a&b", "&a"}},
        {"an own mark never moves", {"&a", "a"}, {"&a", "a"}},
        {"digits are characters too", {"10 kHz", "1 kHz"}, {"&10 kHz", "1 &kHz"}},
        {"signs where letters and digits run out",
         {"Ch1", "Ch2", "Ch1 * Ch2", "Ch1 / Ch2", "Ch2 / Ch1"},
         {"&Ch1", "C&h2", "Ch&1 * Ch2", "Ch1 / Ch&2", "Ch2 &/ Ch1"}},
        {"an own mark on a sign", {"Ch1 &+ Ch2", "+"}, {"Ch1 &+ Ch2", "+"}},
        {"a stray mark goes, a doubled one stays plain", {"A& B", "R&&D"}, {"&A B", "&R&&D"}},
        {"nothing from the right-hand column", {"Run\bF5", "F"}, {"&Run\bF5", "&F"}},
        {"lines and empty captions take nothing", {"-", "", "-"}, {"-", "", "-"}},
        {"letters beyond ASCII, folded",
         {"\xC3\x9C"
          "bersicht",
          "\xC3\xBC"
          "ber"},
         {"&\xC3\x9C"
          "bersicht",
          "\xC3\xBC"
          "&ber"}},
    };
    for (const TMnemonicCase& c : cases) {
        // A menu is handed over as a whole, since the mark of one caption can depend on a later
        // one.
        const std::vector<std::string> shown = CaptionsWithMnemonics(c.Captions);
        EXPECT_EQ(shown, c.Shown) << c.Name;
    }
    // The result is the marked character in folded form, or an empty string when there is no mark.
    // A doubled ampersand is plain text and does not count.
    EXPECT_EQ(MnemonicOf("H&elp"), "e");
    EXPECT_EQ(MnemonicOf("R&&D"), "");
    EXPECT_EQ(MnemonicOf("Ch1 &/ Ch2"), "/");
    // The literal is split because 'b' and 'e' are hex digits and would be read as part of the
    // \x9C escape. The capital letter comes back folded to its small form, C3 BC.
    EXPECT_EQ(MnemonicOf("&\xC3\x9C"
                         "ber"),
              "\xC3\xBC");
    // A mark behind the character 8 belongs to the right-hand column and is ignored.
    EXPECT_EQ(MnemonicOf("Run\b&F5"), "");
}

// ------------------------------------------------------------------ Qt view

class Menus : public test::CoreFixture {};

// A form that logs WM_INITMENUPOPUP and lets a test act on it.
struct MenuForm : TForm {
    explicit MenuForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::string> Log;
    // Optional. It runs after the message is logged and before TForm handles it, so a test can
    // change the menu at that moment.
    std::function<void(WPARAM)> OnInitMenuPopup;
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_INITMENUPOPUP) {
            // 279 is the number of WM_INITMENUPOPUP. WParam carries the handle of the item whose
            // submenu is opening.
            Log.push_back("279 " + std::to_string(m.WParam));
            if (OnInitMenuPopup) OnInitMenuPopup(m.WParam);
        }
        TForm::WndProc(m);
    }
};

struct ActionState {
    std::string Text;
    bool Enabled, Checked, Visible, Separator;
    // Compares the members one by one, so a single EXPECT_EQ covers everything an action shows.
    bool operator==(const ActionState&) const = default;
};

ActionState StateOf(const QAction* a) {
    return {a->text().toStdString(), a->isEnabled(), a->isChecked(), a->isVisible(),
            a->isSeparator()};
}

// Sends just the press, at the centre of the action, since a menu bar opens its submenu on the
// press. sendEvent delivers at once and takes no ownership, so the event may live on the stack and
// the effects are there on return.
void PressOn(QMenuBar* bar, QAction* action) {
    QPointF at = bar->actionGeometry(action).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
}

void SendKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(Menus, ActionsMirrorTheItems) {
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.Items();
    TMenuItem* freq = NewItem(&menu, root, Column);
    TMenuItem* line = NewItem(&menu, root, "-");
    TMenuItem* amp = NewItem(&menu, root, "A&&B");
    TMenuItem* off = NewItem(&menu, root, "&Off");
    TMenuItem* save = NewItem(&menu, root, "Save");
    off->SetEnabled(false);
    amp->SetChecked(true);
    save->SetVisible(false);
    save->SetShortCut(ShortCut('S', ssCtrl));
    // The view is built by hand so that its actions can be examined without popping the menu up.
    // The menu takes ownership, and MenuViewOf gives access to it again.
    menu.SetView(std::make_unique<TMenuView>(&menu, TMenuView::vkPopup));
    TMenuView* view = MenuViewOf(&menu);
    // Copies the model right away instead of waiting for a round of events.
    view->Sync();
    QMenu* qmenu = view->PopupMenu();
    ASSERT_EQ(qmenu->actions().size(), 5);
    // The character 8 turns into a tab, which Qt uses to set off the right-hand column. The
    // shortcut text goes into the same column. The hidden Save gets no mnemonic, while the
    // disabled &Off keeps its own.
    std::vector<ActionState> want = {
        {"&50.00MHz\tmax 20.00\xC2\xB5s", true, false, true, false},
        {"", true, false, true, true}, // a line shows no "-" beside it
        {"&A&&B", true, true, true, false},
        {"&Off", false, false, true, false},
        {"Save\tCtrl+S", false, false, false, false}, // Qt disables what it hides
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(StateOf(qmenu->actions()[i]), want[i]) << i;
    // The mark added for display stays in the view.
    EXPECT_EQ(freq->Caption(), Column);
    EXPECT_EQ(qmenu->actions()[2]->iconText().toStdString(), "A&B"); // "&&" is one "&"

    // Changes show after the next round of events, not before.
    line->SetCaption("Line");
    amp->SetChecked(false);
    // The caption has changed already, but the action lags behind until events are processed.
    EXPECT_TRUE(qmenu->actions()[1]->isSeparator());
    Application.ProcessMessages();
    EXPECT_EQ(StateOf(qmenu->actions()[1]), (ActionState{"&Line", true, false, true, false}));
    EXPECT_FALSE(qmenu->actions()[2]->isChecked());
    // Structure: a moved and a freed item.
    root->Remove(freq);
    // Adding puts the item at the end, so with off freed the order is line, amp, save, freq, and
    // freq moves from index 0 to 3.
    root->Add(freq);
    off->Free();
    Application.ProcessMessages();
    ASSERT_EQ(qmenu->actions().size(), 4);
    EXPECT_EQ(qmenu->actions()[3], view->ActionOf(freq));
    EXPECT_EQ(qmenu->actions()[0], view->ActionOf(line));
}

TEST_F(Menus, AChosenItemRunsItsClickLaterAndKeepsItsMark) {
    TPopupMenu menu(nullptr);
    TMenuItem* item = NewItem(&menu, menu.Items(), "Ch1");
    item->SetChecked(true);
    std::vector<TObject*> senders;
    item->OnClick = [&](TObject* sender) { senders.push_back(sender); };
    auto* form = Create<MenuForm>(nullptr);
    auto* bar = new TMainMenu(form);
    TMenuItem* top = NewItem(bar, bar->Items(), "Go");
    top->OnClick = [&](TObject* sender) { senders.push_back(sender); };
    form->SetMenu(bar);

    QAction* a = FormMenuBar(form)->actions()[0];
    a->trigger();
    // The trigger only queues the click, so a handler does not run inside Qt's own signal.
    EXPECT_TRUE(senders.empty());
    Application.ProcessMessages();
    EXPECT_EQ(senders, std::vector<TObject*>{top});

    menu.SetView(std::make_unique<TMenuView>(&menu, TMenuView::vkPopup));
    MenuViewOf(&menu)->Sync();
    QAction* checked = MenuViewOf(&menu)->ActionOf(item);
    ASSERT_TRUE(checked->isChecked());
    checked->trigger();
    // Qt toggles a checkable action when it is triggered. The view has to undo that, because the
    // mark belongs to the model.
    EXPECT_TRUE(checked->isChecked());
    EXPECT_TRUE(item->Checked());
    form->Free();
}

TEST_F(Menus, BarSubmenusAskTheFormFirstThenClickThenShowTheModel) {
    auto* form = Create<MenuForm>(nullptr);
    form->SetBounds(10, 10, 300, 200);
    auto* bar = new TMainMenu(form);
    std::vector<TMenuItem*> tops;
    for (const char* caption : {"&File", "&Measure", "Ch1", "Ch2", "Help"})
        tops.push_back(NewItem(bar, bar->Items(), caption));
    TMenuItem* ch2 = tops[3];
    TMenuItem* range = NewItem(bar, ch2, "Range");
    TMenuItem* coupling = NewItem(bar, ch2, "Coupling");
    TMenuItem* offset = NewItem(bar, ch2, "Offset");
    // An item needs a child of its own before it gets a submenu.
    NewItem(bar, range, "1 V"); // a submenu inside
    ch2->OnClick = [&](TObject*) { form->Log.push_back("click Ch2"); };
    // The form is asked before the submenu shows, so these changes must be visible as soon as it
    // opens. The handle check leaves the other submenus alone.
    form->OnInitMenuPopup = [&](WPARAM handle) {
        if (handle != ch2->Handle()) return;
        coupling->SetVisible(false);
        offset->SetChecked(true);
        offset->SetCaption("Offset 2");
    };
    form->SetMenu(bar);
    form->Show();

    QMenuBar* qbar = FormMenuBar(form);
    ASSERT_NE(qbar, nullptr);
    ASSERT_EQ(qbar->actions().size(), 5);
    EXPECT_EQ(qbar->actions()[0]->text().toStdString(), "&File");
    PressOn(qbar, qbar->actions()[3]);
    // No events are processed in between: both entries are there when the press returns, the
    // message first and the click second.
    EXPECT_EQ(form->Log,
              (std::vector<std::string>{"279 " + std::to_string(ch2->Handle()), "click Ch2"}));
    QMenu* sub = MenuViewOf(bar)->SubmenuOf(ch2);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isVisible());
    // The hidden Coupling still has its action, so positions in the QMenu match those in the
    // model.
    ASSERT_EQ(sub->actions().size(), 3);
    EXPECT_TRUE(sub->actions()[0]->menu() != nullptr);
    EXPECT_FALSE(sub->actions()[1]->isVisible());
    // The new caption and mark were set while the submenu was opening, so opening it has to copy
    // the model once more.
    EXPECT_EQ(StateOf(sub->actions()[2]), (ActionState{"&Offset 2", true, true, true, false}));
    // Nested submenus ask too.
    form->Log.clear();
    QMenu* nested = MenuViewOf(bar)->SubmenuOf(range);
    ASSERT_NE(nested, nullptr);
    nested->popup(QPoint(0, 0));
    // Range has no OnClick, so the message is all that gets logged.
    EXPECT_EQ(form->Log, std::vector<std::string>{"279 " + std::to_string(range->Handle())});
    nested->hide();
    sub->hide();
    form->Free();
}

TEST_F(Menus, TheBarSitsAboveTheClientAreaAndItsShortCutsWork) {
    auto* form = Create<MenuForm>(nullptr);
    form->SetBounds(40, 30, 300, 200);
    // Measured before there is a menu, to compare with the height once the bar is there and after
    // it has gone.
    int clientHeight = form->ClientHeight();
    auto* bar = new TMainMenu(form);
    TMenuItem* file = NewItem(bar, bar->Items(), "&File");
    TMenuItem* save = NewItem(bar, file, "&Save");
    int saves = 0;
    save->OnClick = [&](TObject*) { ++saves; };
    save->SetShortCut(ShortCut('S', ssCtrl));
    form->SetMenu(bar);
    EXPECT_EQ(bar->Form(), form);
    form->Show();
    Application.ProcessMessages();

    QMenuBar* qbar = FormMenuBar(form);
    ASSERT_NE(qbar, nullptr);
    // A native bar would be drawn outside the form and take no room in it, and the geometry below
    // would not hold.
    EXPECT_FALSE(qbar->isNativeMenuBar());
    EXPECT_EQ(qbar->parentWidget(), form->Widget());
    EXPECT_TRUE(qbar->isVisible());
    EXPECT_GT(form->ClientOffsetY(), 0);
    // The bar fills the strip above the client area: its height is the client offset, and its
    // width is the client width.
    EXPECT_EQ(qbar->geometry(), QRect(0, 0, form->ClientWidth(), form->ClientOffsetY()));
    // The bar's height is added to the form, not taken from the client area.
    EXPECT_EQ(form->ClientHeight(), clientHeight);
    EXPECT_EQ(save->Caption(), "&Save");

    // The shortcut, from the form's keys.
    test::PressKey(form->Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    // The plain key must not match a shortcut that asks for Ctrl.
    test::PressKey(form->Widget(), Qt::Key_S);
    EXPECT_EQ(saves, 1);

    // A bar item shown or hidden lays the bar out again.
    file->SetVisible(false);
    Application.ProcessMessages();
    EXPECT_FALSE(qbar->actions()[0]->isVisible());

    // Without a menu the client area keeps its size and moves up.
    form->SetMenu(nullptr);
    // Taking the menu off clears the link on both sides but leaves the menu alive, so it can be
    // set again below.
    EXPECT_EQ(bar->Form(), nullptr);
    EXPECT_EQ(FormMenuBar(form), nullptr);
    EXPECT_EQ(form->MenuBarWidget(), nullptr);
    EXPECT_EQ(form->ClientOffsetY(), 0);
    EXPECT_EQ(form->ClientHeight(), clientHeight);
    // The count stays at 1, as a detached menu no longer gets the form's keys.
    test::PressKey(form->Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    form->SetMenu(bar);
    EXPECT_EQ(FormMenuBar(form)->parentWidget(), form->Widget());
    form->Free();
}

TEST_F(Menus, ARightPressPopsUpTheControlsMenuForIt) {
    auto* form = Create<MenuForm>(nullptr);
    form->SetBounds(0, 0, 200, 150);
    form->SetName("F");
    auto* panel = new test::TTestPanel(form, "P");
    panel->SetBounds(10, 10, 50, 50);
    auto* popup = new TPopupMenu(form);
    TMenuItem* item = NewItem(popup, popup->Items(), "Zoom");
    std::vector<std::string> log;
    // PopupComponent must be set before OnPopup runs, because handlers use it to learn which
    // control was clicked. A dash would mean that none was set.
    popup->OnPopup = [&](TObject*) {
        auto* c = dynamic_cast<TComponent*>(popup->PopupComponent());
        log.push_back("OnPopup " + (c ? c->Name() : std::string("-")));
    };
    item->OnClick = [&](TObject*) { log.push_back("Zoom"); };
    panel->SetPopupMenu(popup);
    form->Show();
    // The zero timer is set before the click because its keys have to arrive while the menu is
    // open. If no popup is open it does nothing, and the log check fails instead.
    QTimer::singleShot(0, [&] {
        if (QWidget* open = QApplication::activePopupWidget()) {
            SendKey(open, Qt::Key_Down);
            SendKey(open, Qt::Key_Return);
        }
    });
    // The point (20, 20) lies inside the panel, which covers 10 to 60 both ways.
    test::ClickAt(form, TPoint(20, 20), Qt::RightButton);
    Application.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"OnPopup P", "Zoom"}));
    // The component stays set after the menu has closed, so a click that runs later can still ask
    // for it.
    EXPECT_EQ(popup->PopupComponent(), panel);

    // The same menu serves another form's control.
    auto* other = Create<MenuForm>(nullptr);
    other->SetBounds(300, 0, 100, 100);
    auto* panel2 = new test::TTestPanel(other, "Q");
    panel2->SetBounds(0, 0, 50, 50);
    panel2->SetPopupMenu(popup);
    other->Show();
    log.clear();
    QTimer::singleShot(0, [&] {
        if (QWidget* open = QApplication::activePopupWidget()) SendKey(open, Qt::Key_Escape);
    });
    test::ClickAt(other, TPoint(5, 5), Qt::RightButton);
    Application.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"OnPopup Q"});
    EXPECT_EQ(popup->PopupComponent(), panel2);
    other->Free();
    // Freeing the form also freed its panel, and the menu must not keep a pointer to it.
    EXPECT_EQ(popup->PopupComponent(), nullptr);

    // With automatic popup off, a right press opens nothing, so no timer is needed to close a
    // menu.
    popup->SetAutoPopup(false);
    log.clear();
    test::ClickAt(form, TPoint(20, 20), Qt::RightButton);
    EXPECT_TRUE(log.empty());
    form->Free();
}

TEST_F(Menus, MenusAndFormsMayGoInEitherOrder) {
    auto* form = Create<MenuForm>(nullptr);
    auto* bar = new TMainMenu(nullptr);
    NewItem(bar, bar->Items(), "File");
    form->SetMenu(bar);
    form->Show();
    // The menu goes first and the form has to drop its pointer. The round of events that follows
    // gives queued work for the freed menu its chance to run.
    bar->Free();
    EXPECT_EQ(form->Menu(), nullptr);
    Application.ProcessMessages();

    bar = new TMainMenu(nullptr);
    NewItem(bar, bar->Items(), "File");
    form->SetMenu(bar);
    form->Free();
    // Here the form goes first and the menu forgets it. With no owner, the menu survives and is
    // freed by hand.
    EXPECT_EQ(bar->Form(), nullptr);
    Application.ProcessMessages();
    bar->Free();

    // One bar, two forms: the second takes it over.
    auto* a = Create<MenuForm>(nullptr);
    auto* b = Create<MenuForm>(nullptr);
    bar = new TMainMenu(a);
    a->SetMenu(bar);
    b->SetMenu(bar);
    // A menu serves one form at a time, so setting it on the second form takes it off the first.
    EXPECT_EQ(a->Menu(), nullptr);
    EXPECT_EQ(b->Menu(), bar);
    EXPECT_EQ(bar->Form(), b);
    a->Free(); // frees the bar it owns
    EXPECT_EQ(b->Menu(), nullptr);
    b->Free();
}

TEST_F(Menus, AHandlerMayFreeTheMenuWhileItsSubmenuOpens) {
    auto* form = Create<MenuForm>(nullptr);
    auto* bar = new TMainMenu(form);
    TMenuItem* file = NewItem(bar, bar->Items(), "File");
    NewItem(bar, file, "Open");
    form->SetMenu(bar);
    form->Show();
    // The menu owns the item whose handler is running, so item and handler die during the call.
    // Whatever runs after the handler returns must not touch the item, the menu or the view.
    file->OnClick = [&](TObject*) { bar->Free(); };
    PressOn(FormMenuBar(form), FormMenuBar(form)->actions()[0]);
    EXPECT_EQ(form->Menu(), nullptr);
    Application.ProcessMessages();
    form->Free();
}

TEST_F(Menus, PopupRunsOnPopupThenTheChosenClickAfterItReturns) {
    auto* form = Create<MenuForm>(nullptr);
    TPopupMenu popup(nullptr);
    TMenuItem* a = NewItem(&popup, popup.Items(), "A");
    TMenuItem* b = NewItem(&popup, popup.Items(), "B");
    std::vector<std::string> log;
    popup.OnPopup = [&](TObject* sender) {
        log.push_back(sender == &popup ? "OnPopup" : "OnPopup?");
        a->SetVisible(false); // changes made here show
    };
    a->OnClick = [&](TObject*) { log.push_back("A"); };
    b->OnClick = [&](TObject* sender) { log.push_back(sender == b ? "B" : "B?"); };
    popup.SetPopupComponent(form);
    // Starts as true so that the check below fails if the timer finds no open popup.
    bool aShown = true;
    QTimer::singleShot(0, [&] {
        QWidget* open = QApplication::activePopupWidget();
        if (!open) return;
        aShown = MenuViewOf(&popup)->ActionOf(a)->isVisible();
        SendKey(open, Qt::Key_Down); // B, the first one shown
        SendKey(open, Qt::Key_Return);
    });
    // The choice is only queued while the popup is open, so "returned" is logged before the click
    // on B.
    popup.Popup(100, 100);
    log.push_back("returned");
    Application.ProcessMessages();
    EXPECT_FALSE(aShown);
    EXPECT_EQ(log, (std::vector<std::string>{"OnPopup", "returned", "B"}));
    EXPECT_EQ(popup.PopupComponent(), form);
    form->Free();
    // The menu outlives the form and must let go of it.
    EXPECT_EQ(popup.PopupComponent(), nullptr);

    // A popup's submenu runs its parent's OnClick as it opens, and no form is
    // asked.
    TMenuItem* more = NewItem(&popup, popup.Items(), "More");
    NewItem(&popup, more, "Less");
    more->OnClick = [&](TObject* sender) { log.push_back(sender == more ? "More" : "More?"); };
    // The new item gets its submenu from this call; without it SubmenuOf would depend on a round
    // of events.
    MenuViewOf(&popup)->Sync();
    QMenu* sub = MenuViewOf(&popup)->SubmenuOf(more);
    ASSERT_NE(sub, nullptr);
    log.clear();
    sub->popup(QPoint(0, 0));
    // Opening the submenu runs the click directly, not through the queue: the entry is there
    // without events being processed.
    EXPECT_EQ(log, std::vector<std::string>{"More"});
    sub->hide();
    more->Free();

    // Closed without a choice: nothing runs; an empty menu does not show.
    log.clear();
    QTimer::singleShot(0, [&] {
        if (QWidget* open = QApplication::activePopupWidget()) SendKey(open, Qt::Key_Escape);
    });
    popup.Popup(0, 0);
    Application.ProcessMessages();
    EXPECT_EQ(log, std::vector<std::string>{"OnPopup"});
    // OnPopup hid the other item earlier, so now nothing is left to show. No timer is set to close
    // the menu, so the call has to return by itself.
    b->SetVisible(false);
    popup.OnPopup = nullptr;
    popup.Popup(0, 0); // returns at once
}

} // namespace
