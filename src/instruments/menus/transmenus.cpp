/*
 * Creates the transient recorder's menu bar and horizontal popup and fills them with copies of the
 * oscilloscope's items and with new ones. The empty top items come first, the building routines
 * then append to them by position, and the caption routines find the items by the same positions.
 * Adding, dropping or moving an item therefore means changing captions, check marks and click
 * tests too. Commands are bound either to the recorder or to the oscilloscope, so many clicks in
 * the recorder's bar run in the oscilloscope's window object. Both windows are reached through
 * MenuContext, and the oscilloscope's popups must be filled before they are copied.
 */
#include "instruments/menus/transmenus.h"

#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"

#include <string>

namespace kardeno {

namespace {

using TScopeHandler = void (TScope::*)(TObject*);
using TTransHandler = void (TTrans::*)(TObject*);

// The handler keeps a plain pointer to the window, so the window has to outlive the menu items
// that carry it. The overload below does the same for the recorder.
TNotifyEvent Bind(TScope* scope, TScopeHandler handler) {
    return [scope, handler](TObject* sender) { (scope->*handler)(sender); };
}

TNotifyEvent Bind(TTrans* trans, TTransHandler handler) {
    return [trans, handler](TObject* sender) { (trans->*handler)(sender); };
}

// Time base and the horizontal popup alike: every top item of the
// oscilloscope's horizontal popup, sub-items for all but the sample
// frequency (0) and the pre-trigger (2), the record lengths calling the
// recorder; the pre-trigger item hidden.
void CopyHorizontal(TComponent* owner, TScope* scope, TTrans* trans, TMenuItem* target) {
    const TMenuItem* source = scope->HorizontalMenu->Items();
    for (int i = 0; i < source->Count(); ++i) {
        const TMenuItem* from = source->Items(i);
        TMenuItem* copy = CopyMenuItem(owner, from);
        target->Add(copy);
        if (i == 0 || i == 2) continue;
        for (int j = 0; j < from->Count(); ++j) {
            TMenuItem* sub = CopyMenuItem(owner, from->Items(j));
            // Item 1 holds the record lengths. Assigned after the copy, so that it replaces
            // whatever command the copy came with.
            if (i == 1) sub->OnClick = Bind(trans, &TTrans::RecordLengthMenuItemClick);
            copy->Add(sub);
        }
    }
    // Hidden rather than left out, so that the items behind it keep the oscilloscope's positions,
    // on which the captions rely.
    SetVisibleAt(MenuItemAt(target, {2}), false);
}

// The recorder window owns the item while the parent shows it. The item is returned so that the
// caller can caption it.
TMenuItem* Designed(TTrans* trans, TMenuItem* parent, const char* name) {
    auto* item = new TMenuItem(trans);
    item->SetName(name);
    parent->Add(item);
    return item;
}

} // namespace

void CreateTransMenus(TTrans* t) {
    t->MainMenu = new TMainMenu(t);
    t->MainMenu->SetName("MainMenu");
    // The bar's top items with their design captions; the language routine
    // captions them again.
    const std::pair<const char*, const char*> top[] = {{"File1", "&File"},
                                                       {"M1", "&Measure"},
                                                       {"C11", "Ch&1"},
                                                       {"C21", "Ch&2"},
                                                       {"Ch31", "Ch3"},
                                                       {"Ch41", "Ch4"},
                                                       {"T1", "&Timebase"},
                                                       {"Trigger1", "Trigger"},
                                                       {"Cursors1", "&Cursors"},
                                                       {"Math1", "Math"},
                                                       {"References1", "&References"},
                                                       {"Settings1", "&Settings"},
                                                       {"Help1", "&Help"}};
    // The order of the table fixes the position of each top item: File1 is 0, C11 is 2, T1 is 6
    // and Help1 is 12. BuildTransMainMenu and the recorder's language routine count on it.
    for (auto [name, caption] : top)
        Designed(t, t->MainMenu->Items(), name)->SetCaption(caption);
    t->HorizontalMenu = new TPopupMenu(t);
    t->HorizontalMenu->SetName("HorizontalMenu");
    t->HorizontalMenu->OnPopup = [t](TObject* sender) { t->HorizontalMenuPopup(sender); };
}

// CreateTransMenus must have run, as the bar is used without a test. Items are appended, so a
// second run would double them.
void BuildTransMainMenu() {
    TTrans* t = MenuContext.Trans;
    TScope* s = MenuContext.Scope;
    if (!t || !s) return;
    TMainMenu* owner = t->MainMenu;
    TMenuItem* bar = owner->Items();

    // 1. File, with the export item under File[7].
    CopyMenuItems(owner, s->FileMenu->Items(), bar->Items(0));
    if (TMenuItem* exportItem = MenuItemAt(bar, {0, 7}))
        exportItem->Add(NewMenuItem(owner, Bind(s, &TScope::FileExportClick)));
    // 2. Measure: separators until the recorder captions them.
    TMenuItem* measure = bar->Items(1);
    AddNewMenuItems(owner, measure, 16, Bind(s, &TScope::MeasureMenuItemClick));
    // Runs before sub-items are added. The language routine gives no text to items 5, 8, 11 and
    // 13, which therefore stay separators.
    for (int i = 0; i < measure->Count(); ++i)
        measure->Items(i)->SetCaption(MenuTextN(0));
    TNotifyEvent scroll = Bind(t, &TTrans::ScrollMenuItemClick);
    AddNewMenuItems(owner, measure->Items(12), 2, scroll);
    // Two runs of six: the recorder captions the first.
    AddNewMenuItems(owner, measure->Items(6), 12, scroll);
    // 3. Channels.
    for (int ch = 1; ch <= 4; ++ch)
        CopyMenuItems(owner, s->ChannelAdjustMenu->Items(), bar->Items(ch + 1), ch);
    // 4. Time base.
    CopyHorizontal(owner, s, t, bar->Items(6));
    // 5. Trigger, its time-out hidden.
    CopyMenuItems(owner, s->TriggerMenu->Items(), bar->Items(7));
    // Hidden, not removed, because item 7 behind it is captioned by position.
    SetVisibleAt(MenuItemAt(bar, {7, 6}), false);
    // 6. Cursors and Math, top items only.
    for (int i = 0; i < s->CursorsMenu->Items()->Count(); ++i)
        bar->Items(8)->Add(CopyMenuItem(owner, s->CursorsMenu->Items()->Items(i)));
    for (int i = 0; i < s->MathMenu->Items()->Count(); ++i)
        bar->Items(9)->Add(CopyMenuItem(owner, s->MathMenu->Items()->Items(i)));
    // 7. Reference, and one more item with the last one's command.
    TMenuItem* references = s->ReferenceMenu->Items();
    for (int i = 0; i < references->Count(); ++i)
        bar->Items(10)->Add(CopyMenuItem(owner, references->Items(i)));
    // An empty list has no last item to take the command from. The added item's position equals
    // the number of copied ones: after eight copies, 0 to 7, it is item 8.
    if (references->Count() > 0)
        bar->Items(10)->Add(
            NewMenuItem(owner, references->Items(references->Count() - 1)->OnClick));
    // 8. Settings.
    TMenuItem* settings = bar->Items(11);
    TNotifyEvent settingsClick = Bind(s, &TScope::SettingsMenuItemClick);
    AddNewMenuItems(owner, settings, 6, settingsClick);
    // Sub-items of Settings: two axis types under item 3, handled by the recorder, and three
    // interpolation kinds under item 4, handled by the oscilloscope.
    AddNewMenuItems(owner, settings->Items(3), 2, Bind(t, &TTrans::HorAxisTypeMenuClick));
    AddNewMenuItems(owner, settings->Items(4), 3, settingsClick);
    // 9. Help.
    AddNewMenuItems(owner, bar->Items(12), 3, Bind(s, &TScope::HelpMenuItemClick));
    // 10. The horizontal popup.
    t->BuildHorizontalMenu();
}

void BuildTransHorizontalMenu() {
    TTrans* t = MenuContext.Trans;
    TScope* s = MenuContext.Scope;
    if (!t || !s || !t->HorizontalMenu) return;
    // These copies are owned by the popup and are separate from those in the bar, so captions,
    // trimming and hidden items have to be set on both.
    CopyHorizontal(t->HorizontalMenu, s, t, t->HorizontalMenu->Items());
}

void CaptionTransRecordLengths(TMenuItem* lengths) {
    const auto& table = MenuContext.Tables().TransRecLenMenuValues;
    TrimValueMenu(lengths, table, UserItem(table, table.LowIndex), UserDefinedItemCaption());
}

void SetTransHorizontalMenuCaptions() {
    TTrans* t = MenuContext.Trans;
    if (!t) return;
    if (t->HorizontalMenu) {
        TMenuItem* popup = t->HorizontalMenu->Items();
        SetCaptionAt(MenuItemAt(popup, {0}), DialogCaption(5762, 39));
        SetCaptionAt(MenuItemAt(popup, {1}), MenuTextN(3722));
        SetVisibleAt(MenuItemAt(popup, {2}), false);
        SetCaptionAt(MenuItemAt(popup, {3}), DialogCaption(3794, 54));
        SetCaptionAt(MenuItemAt(popup, {4}), DialogCaption(3845, 54));
        SetVisibleAt(MenuItemAt(popup, {5}), false);
        SetVisibleAt(MenuItemAt(popup, {9}), false);

        CaptionTransRecordLengths(MenuItemAt(popup, {1}));
    }
    // The rest does not depend on the popup: the window caption is refreshed even without one, and
    // the values window is titled only if it exists.
    t->UpdateCaption(false, "");
    if (t->ValuesWindow)
        t->ValuesWindow->SetCaption(JoinCut(AppTextN(15052), AppTextN(34810), 220));
}

void SetTransDisplayMenuCaptions() {
    if (TTrans* t = MenuContext.Trans) SetDisplayMenuCaptions(t->Display);
}

} // namespace kardeno
