/*
 * Holds the model behind menu bars and popup menus: a tree of items under a hidden root that each
 * TMenu creates and frees itself. A change to an item climbs the parent links to the root, whose
 * FMenu leads to the menu, which raises its generation count and tells its view. Items are also
 * registered by handle, so a handle can be turned back into its item. A TMainMenu is tied to one
 * form at a time by its FForm and the FormMenus map, which must change together. Forms and
 * controls reach the menus through hooks that the menu constructors install where none is set.
 */
#include "platform/menus.h"

#include "platform/forms.h"

#include <algorithm>
#include <unordered_map>

namespace kardeno {

namespace {

// Every live item by handle (GUI thread only).
std::unordered_map<HMENU, TMenuItem*>& ItemRegistry() {
    // Never deleted, so an item destroyed while the process shuts down still has a map to remove
    // itself from.
    static auto* items = new std::unordered_map<HMENU, TMenuItem*>; // lives for the process
    return *items;
}

HMENU NextMenuHandle() {
    static HMENU next = 0x4000000; // apart from the window handles, for readable logs
    // Handles count upwards and are not handed back, so looking up the handle of a freed item
    // finds nothing instead of a newer item.
    return ++next;
}

std::string IndexError(int index) {
    return "List index out of bounds (" + std::to_string(index) + ")";
}

} // namespace

// ----------------------------------------------------------------- shortcuts

TShortCut ShortCut(int key, TShiftState shift) {
    // The key code fills the low byte, which ShortCutToText masks out again, so a larger code
    // would run into the modifier bits.
    if (key <= 0 || key > 0xFF) return scNone;
    TShortCut result = static_cast<TShortCut>(key);
    if (shift.Contains(ssShift)) result |= scShift;
    if (shift.Contains(ssCtrl)) result |= scCtrl;
    if (shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

std::string ShortCutToText(TShortCut shortCut) {
    // Modifiers without a key give an empty text. Ctrl with key 116 gives "Ctrl+F5", as 116 - 112
    // + 1 = 5.
    int key = shortCut & 0xFF;
    if (key == 0) return std::string();
    std::string name;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        name = std::string(1, static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F24)
        name = "F" + std::to_string(key - VK_F1 + 1);
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        name = "Num " + std::to_string(key - VK_NUMPAD0);
    else {
        switch (key) {
        case VK_BACK:
            name = "BkSp";
            break;
        case VK_TAB:
            name = "Tab";
            break;
        case VK_RETURN:
            name = "Enter";
            break;
        case VK_ESCAPE:
            name = "Esc";
            break;
        case VK_SPACE:
            name = "Space";
            break;
        case VK_PRIOR:
            name = "PgUp";
            break;
        case VK_NEXT:
            name = "PgDn";
            break;
        case VK_END:
            name = "End";
            break;
        case VK_HOME:
            name = "Home";
            break;
        case VK_LEFT:
            name = "Left";
            break;
        case VK_UP:
            name = "Up";
            break;
        case VK_RIGHT:
            name = "Right";
            break;
        case VK_DOWN:
            name = "Down";
            break;
        case VK_INSERT:
            name = "Ins";
            break;
        case VK_DELETE:
            name = "Del";
            break;
        default:
            // Keys without a name here show their number, so VK_OEM_1 appears as "#186".
            name = "#" + std::to_string(key);
        }
    }
    std::string text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + name;
}

// ------------------------------------------------------------------ TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FHandle(NextMenuHandle()) {
    ItemRegistry()[FHandle] = this;
}

TMenuItem::~TMenuItem() {
    MarkDestroying();
    // Leaving the parent first lets its menu hear of the change and keeps the parent's list free
    // of a dead pointer.
    if (FParent) FParent->Remove(this);
    // Sub-items go with their parent, whoever owns them.
    while (!FItems.empty()) {
        TMenuItem* last = FItems.back();
        last->Free(); // its destructor takes it out of FItems
    }
    ItemRegistry().erase(FHandle);
}

TMenuItem* FindMenuItem(HMENU handle) {
    auto& items = ItemRegistry();
    auto it = items.find(handle);
    return it == items.end() ? nullptr : it->second;
}

// Items outside any menu change silently, as the walk to the root then ends at a null FMenu.
void TMenuItem::Changed() {
    if (TMenu* menu = GetParentMenu()) menu->TreeChanged();
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

void TMenuItem::SetCaption(const std::string& value) {
    // Setting the value already held returns early here and in the other setters, so the view is
    // not told to update for nothing.
    if (value == FCaption) return;
    FCaption = value;
    Changed();
}

void TMenuItem::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    Changed();
}

void TMenuItem::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Changed();
}

void TMenuItem::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    Changed();
}

void TMenuItem::SetRadioItem(bool value) {
    if (value == FRadioItem) return;
    FRadioItem = value;
    Changed();
}

void TMenuItem::SetGroupIndex(uint8_t value) {
    if (value == FGroupIndex) return;
    FGroupIndex = value;
    Changed();
}

void TMenuItem::SetDefault(bool value) {
    if (value == FDefault) return;
    FDefault = value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut value) {
    if (value == FShortCut) return;
    FShortCut = value;
    Changed();
}

void TMenuItem::SetHint(const std::string& value) {
    if (value == FHint) return;
    FHint = value;
    Changed();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(IndexError(index));
    return FItems[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) throw EMenuError("No menu item to insert");
    // An item has one place at most; FMenu is tested as well because the root of a menu has no
    // parent and would otherwise slip through.
    if (item->FParent || item->FMenu) throw EMenuError("Menu inserted twice");
    // Climbs from this item to the root. If A holds B, inserting A into B meets A on the second
    // step and throws; without this, the parent links would form a ring and GetParentMenu would
    // never end.
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == item) throw EMenuError("A menu item cannot contain itself");
    // An index equal to Count() is valid and appends. The checks all come before the first change,
    // so a refused insert leaves both items as they were.
    if (index < 0 || index > Count()) throw EListError(IndexError(index));
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    Changed();
}

// Only unlinks the item; it stays alive and can be inserted elsewhere. Clear, by contrast,
// destroys the sub-items.
void TMenuItem::Delete(int index) {
    TMenuItem* item = Items(index);
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    // Reported from the parent, since the unlinked item no longer leads to the menu.
    Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
    int index = IndexOf(item);
    if (index < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(index);
}

void TMenuItem::Clear() {
    while (!FItems.empty())
        FItems.back()->Free();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Click() {
    if (FEnabled && OnClick) OnClick(this);
}

// ---------------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    // The view goes first, while the tree it shows still exists. Cutting FMenu before the root is
    // freed keeps the removal of each sub-item from calling TreeChanged on a menu already being
    // destroyed.
    FView.reset();
    TMenuItem* root = FItems;
    FItems = nullptr;
    root->FMenu = nullptr;
    root->Free();
}

TMenuItem* TMenu::FindItem(HMENU handle) const {
    TMenuItem* item = FindMenuItem(handle);
    // The registry spans all menus, so an item that belongs to another one is rejected here.
    return item && item->GetParentMenu() == this ? item : nullptr;
}

void TMenu::TreeChanged() {
    ++FGeneration;
    if (FView) FView->ModelChanged();
}

void TMenu::SetView(std::unique_ptr<detail::TMenuViewBase> view) {
    // The old view is destroyed only after the new one is in place, so code run by its destructor
    // finds FView already replaced.
    auto old = std::move(FView);
    FView = std::move(view);
    old.reset();
}

namespace {
// Searches depth first, so the first match in menu order wins.
TMenuItem* FindShortCut(TMenuItem* parent, TShortCut shortCut) {
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        // A disabled or hidden item also shuts off the shortcuts of everything below it.
        if (!item->Enabled() || !item->Visible()) continue;
        // An item with sub-items does not match itself, but its sub-items are still searched.
        if (item->ShortCut() == shortCut && item->Count() == 0) return item;
        if (TMenuItem* found = FindShortCut(item, shortCut)) return found;
    }
    return nullptr;
}
} // namespace

bool TMenu::IsShortCut(TShortCut shortCut) {
    // Without the first test, scNone would match the first item that has no shortcut. FItems is
    // null once the destructor has let go of the root.
    if (shortCut == scNone || !FItems) return false;
    TMenuItem* item = FindShortCut(FItems, shortCut);
    if (!item) return false;
    item->Click();
    return true;
}

// ------------------------------------------------------------------ TMainMenu

namespace {
// The bar each form shows.
std::unordered_map<TForm*, TMainMenu*>& FormMenus() {
    static auto* menus = new std::unordered_map<TForm*, TMainMenu*>; // lives for the process
    return *menus;
}
} // namespace

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {
    // Tests may reset the hooks or put their own in; a new menu brings ours
    // back where none is.
    if (!FormMenuHook) FormMenuHook = &TMainMenu::FormMenuSet;
    if (!FormShortCutHook) {
        FormShortCutHook = [](TForm* form, uint16_t key, TShiftState shift) {
            // A form without a menu, or a key no item takes, yields false.
            TMainMenu* menu = form->Menu();
            return menu && menu->IsShortCut(kardeno::ShortCut(key, shift));
        };
    }
}

TMainMenu::~TMainMenu() {
    if (TForm* form = FForm) {
        // Detach clears FForm, hence the local copy. The form may still name this menu as its own,
        // so that link is cut as well.
        Detach();
        if (form->Menu() == this) form->SetMenu(nullptr);
    }
}

void TMainMenu::FormMenuSet(TForm* form, TMainMenu* menu) {
    auto& menus = FormMenus();
    auto it = menus.find(form);
    TMainMenu* old = it == menus.end() ? nullptr : it->second;
    // Also ends the nested call when SetMenu(nullptr) below comes back through the hook: the map
    // entry is already gone, so both sides are null.
    if (old == menu) return;
    if (old) old->Detach();
    if (!menu) return;
    // A menu that moves from another form must leave it first, or two forms would show the same
    // bar.
    if (TForm* other = menu->FForm) {
        menu->Detach();
        if (other->Menu() == menu) other->SetMenu(nullptr);
    }
    // Written by key because Detach may have erased the entry that the iterator pointed to.
    menus[form] = menu;
    menu->FForm = form;
    // Asks for the opRemove notice that lets Notification drop FForm before it dangles.
    menu->FreeNotification(form);
    if (!form->Destroying()) detail::ShowFormMenuBar(form, menu);
}

void TMainMenu::Detach() {
    TForm* form = FForm;
    if (!form) return;
    // Both links are cut before the bar is hidden, so code reached from there already sees the
    // menu as unattached.
    FForm = nullptr;
    FormMenus().erase(form);
    RemoveFreeNotification(form);
    detail::HideFormMenuBar(form, this);
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component && component == FForm) {
        // The form is going, its window and bar with it.
        FormMenus().erase(FForm);
        FForm = nullptr;
        SetView(nullptr);
    }
    TMenu::Notification(component, operation);
}

// ----------------------------------------------------------------- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
    if (!PopupMenuHook) {
        PopupMenuHook = [](TPopupMenu* menu, TPoint screenPos, TControl* sender) {
            // With AutoPopup off the request ends here, and neither OnPopup nor the sender is
            // touched.
            if (!menu->AutoPopup()) return;
            menu->SetPopupComponent(sender);
            menu->Popup(screenPos.X, screenPos.Y);
        };
    }
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::SetPopupComponent(TComponent* component) {
    if (component == FPopupComponent) return;
    // Exactly one component is watched at a time; Notification clears the pointer when that
    // component is destroyed.
    if (FPopupComponent) RemoveFreeNotification(FPopupComponent);
    FPopupComponent = component;
    if (component) FreeNotification(component);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == FPopupComponent) FPopupComponent = nullptr;
    TMenu::Notification(component, operation);
}

void TPopupMenu::Popup(int x, int y) {
    // Runs before the menu opens, so the handler can still add, hide or disable items for this
    // showing.
    if (OnPopup) OnPopup(this);
    detail::ExecPopupMenu(this, x, y);
}

} // namespace kardeno
