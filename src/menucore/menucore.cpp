/*
 * Finds, builds, copies, captions and checks menu items, and gives the menu routines their route
 * to the launcher and driver. Lookups walk index paths and answer nullptr for a missing position,
 * which the setters ending in At accept, so a lookup can be passed straight into a setter. Text
 * lookups go through MenuContext to the launcher's language texts: the N forms raise when services
 * or texts are absent, the OrEmpty forms return an empty string. The check-mark routines clear a
 * submenu before they tick an item in it.
 */
#include "menucore/menucore.h"

#include "core/services.h"
#include "dialogs/compdisp.h"

#include <algorithm>

namespace kardeno {

TMenuContext MenuContext;

TMenuItem* MenuItemAt(const TMenuItem* root, std::initializer_list<int> path) {
    return MenuItemAt(root, std::span<const int>(path.begin(), path.size()));
}

// The walk is read-only; the const is cast away at the end so that callers can change the item
// found. With a null root an empty path also gives nullptr.
TMenuItem* MenuItemAt(const TMenuItem* root, std::span<const int> path) {
    const TMenuItem* item = root;
    for (int index : path) {
        // Tested before Items is called, so a stale or too long path ends here instead of raising.
        // The null test also covers a null root.
        if (!item || index < 0 || index >= item->Count()) return nullptr;
        item = item->Items(index);
    }
    return const_cast<TMenuItem*>(item);
}

TMenuItem* MenuItemAt(const TMenu* menu, std::initializer_list<int> path) {
    return menu ? MenuItemAt(menu->Items(), path) : nullptr;
}

bool IsItemAt(const TObject* sender, const TMenuItem* root, std::initializer_list<int> path) {
    const TMenuItem* item = MenuItemAt(root, path);
    // Without the test of item, a null sender would equal a missing position and count as a match.
    return item && sender == item;
}

bool IsItemAt(const TObject* sender, const TMenu* menu, std::initializer_list<int> path) {
    return menu && IsItemAt(sender, menu->Items(), path);
}

TMenuItem* NewMenuItem(TComponent* owner, TNotifyEvent handler) {
    auto* item = new TMenuItem(owner);
    item->OnClick = std::move(handler);
    return item;
}

void AddNewMenuItems(TComponent* owner, TMenuItem* parent, int count, TNotifyEvent handler) {
    for (int i = 0; i < count; ++i)
        parent->Add(NewMenuItem(owner, handler));
}

// With tag 0 the copy keeps a new item's Tag; the source's own Tag is not carried over.
TMenuItem* CopyMenuItem(TComponent* owner, const TMenuItem* source, intptr_t tag) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(source->Caption());
    item->SetChecked(source->Checked());
    item->SetEnabled(source->Enabled());
    item->SetVisible(source->Visible());
    item->OnClick = source->OnClick;
    if (tag != 0) item->SetTag(tag);
    return item;
}

// Items below the second level are dropped. source and target must differ: Count is read again on
// each pass, so appending to source itself would keep the loop running.
void CopyMenuItems(TComponent* owner, const TMenuItem* source, TMenuItem* target, intptr_t tag) {
    for (int i = 0; i < source->Count(); ++i) {
        const TMenuItem* from = source->Items(i);
        TMenuItem* copy = CopyMenuItem(owner, from, tag);
        target->Add(copy);
        for (int j = 0; j < from->Count(); ++j)
            copy->Add(CopyMenuItem(owner, from->Items(j), tag));
    }
}

// Cuts only where a character starts, so a multi-byte one is never split. "Öl" and "..." with n =
// 3: Ö takes bytes 0 and 1, l byte 2, the first dot byte 3; the dot at byte 4 would be the fourth
// character, so bytes 0 to 3 return as "Öl.".
std::string JoinCut(std::string_view a, std::string_view b, size_t n) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    size_t characters = 0;
    for (size_t i = 0; i < joined.size(); ++i) {
        // A byte that does not continue a character starts one.
        if ((static_cast<unsigned char>(joined[i]) & 0xC0) != 0x80) {
            // Tested before counting, so a text of exactly n characters comes back whole.
            if (characters == n) return joined.substr(0, i);
            ++characters;
        }
    }
    return joined;
}

std::string MenuTextN(int32_t offset) {
    return MenuContext.Texts().MenuTextAt(offset);
}

std::string AppTextN(int32_t offset) {
    return MenuContext.Texts().AppTextAt(offset);
}

std::string MenuTextOrEmpty(int32_t offset) {
    const TLauncherServices* s = MenuContext.Services();
    return s && s->Texts ? s->Texts->MenuTextAt(offset) : std::string();
}

std::string AppTextOrEmpty(int32_t offset) {
    const TLauncherServices* s = MenuContext.Services();
    return s && s->Texts ? s->Texts->AppTextAt(offset) : std::string();
}

// The cut falls on the joined text, so a caption that already fills n characters loses the mark.
std::string DialogCaption(int32_t offset, size_t n) {
    return JoinCut(MenuTextN(offset), MenuTextN(5), n);
}

std::string DialogItemCaption(std::string_view text, size_t n) {
    return JoinCut(text, MenuTextN(5), n);
}

std::string UserDefinedItemCaption() {
    return DialogItemCaption(AppTextN(11389));
}

std::string MeasuringHint(bool cursorsShown) {
    const TLauncherServices* s = MenuContext.Services();
    if (!s || !s->Texts) return "";
    return cursorsShown ? s->Texts->AppText<23599>() : s->Texts->AppTextOrEnglish<7664>();
}

void SetCaptionAt(TMenuItem* item, const std::string& caption) {
    if (item) item->SetCaption(caption);
}

void SetVisibleAt(TMenuItem* item, bool visible) {
    if (item) item->SetVisible(visible);
}

// Items of target beyond source's count keep their captions. The visibility of the first-level
// items is never copied, and subVisibility has no effect without subItems.
void CopyCaptions(const TMenuItem* source, TMenuItem* target, bool subItems, bool subVisibility) {
    if (!source || !target) return;
    int count = std::min(source->Count(), target->Count());
    for (int i = 0; i < count; ++i) {
        const TMenuItem* from = source->Items(i);
        TMenuItem* to = target->Items(i);
        to->SetCaption(from->Caption());
        if (!subItems) continue;
        int subCount = std::min(from->Count(), to->Count());
        for (int j = 0; j < subCount; ++j) {
            to->Items(j)->SetCaption(from->Items(j)->Caption());
            if (subVisibility) to->Items(j)->SetVisible(from->Items(j)->Visible());
        }
    }
}

// Works by fixed position, so a change in the popup's item order must be matched here. A position
// the popup lacks is skipped.
void SetDisplayMenuCaptions(TCompleteDisplay* display) {
    TPopupMenu* memo = display ? display->MemoPopupMenu : nullptr;
    if (!memo) return;
    SetCaptionAt(MenuItemAt(memo, {0}), DialogCaption(7817, 34));
    SetCaptionAt(MenuItemAt(memo, {1}), MenuTextN(7848));
    for (int i = 0; i < 3; ++i)
        SetCaptionAt(MenuItemAt(memo, {1, i}), MenuTextN(7879 + 31 * i));
    SetCaptionAt(MenuItemAt(memo, {2}), MenuTextN(7972));
    SetCaptionAt(MenuItemAt(memo, {3}), MenuTextN(8003));
    // Listed by item position; the offsets do not simply rise, so the order matters.
    const int32_t ends[] = {8034, 0, 8065, 8127, 8096, 8158};
    for (int i = 0; i < 6; ++i)
        SetCaptionAt(MenuItemAt(memo, {3, i}), MenuTextN(ends[i]));
    SetCaptionAt(MenuItemAt(memo, {4}), DialogCaption(8189, 34));
    SetCaptionAt(MenuItemAt(memo, {5}), MenuTextN(0));
    SetCaptionAt(MenuItemAt(memo, {6}), MenuTextN(8220));
}

TLauncherServices* TMenuContext::Services() const {
    return Main ? Main : LauncherServices();
}

TLauncherServices& TMenuContext::Launcher() const {
    TLauncherServices* services = Services();
    if (!services) throw EInvalidOperation("The menus have no launcher to work with");
    return *services;
}

// A driver set in the context is used before any launcher is looked up, so it works without
// launcher services.
TKX520* TMenuContext::Driver() const {
    if (Hardware) return Hardware;
    TLauncherServices* services = Services();
    return services ? services->Hardware : nullptr;
}

const TLanguageTexts& TMenuContext::Texts() const {
    const TLanguageTexts* texts = Launcher().Texts.get();
    if (!texts) throw EInvalidOperation("The menus have no language texts");
    return *texts;
}

// Numbers outside 1..4 raise ERangeError, but a missing launcher raises EInvalidOperation first.
TSampleBuffer& TMenuContext::ReferenceBuffers(int n) const {
    TLauncherServices& main = Launcher();
    switch (n) {
    case 1:
        return main.Ref1;
    case 2:
        return main.Ref2;
    case 3:
        return main.Ref3;
    case 4:
        return main.Ref4;
    default:
        throw ERangeError("No reference " + std::to_string(n));
    }
}

void UncheckAll(TMenuItem* menu) {
    if (!menu) return;
    for (int i = 0; i < menu->Count(); ++i)
        menu->Items(i)->SetChecked(false);
}

// Items from fallback onward are never asked. With 5 items and fallback -1, matches sees at most 0
// to 3 and item 4 is ticked when none fits; with fallback 2 it sees only 0 and 1.
void CheckFirstMatch(TMenuItem* menu, const std::function<bool(int)>& matches, int fallback) {
    if (!menu) return;
    UncheckAll(menu);
    if (menu->Count() == 0) return;
    if (fallback < 0 || fallback >= menu->Count()) fallback = menu->Count() - 1;
    int i = 0;
    while (i < fallback && !matches(i))
        ++i;
    menu->Items(i)->SetChecked(true);
}

void CheckExactlyOne(TMenuItem* menu, int index) {
    if (!menu) return;
    UncheckAll(menu);
    if (index >= 0 && index < menu->Count()) menu->Items(index)->SetChecked(true);
}

void SetCheckedAt(TMenuItem* item, bool checked) {
    if (item) item->SetChecked(checked);
}

void SetEnabledAt(TMenuItem* item, bool enabled) {
    if (item) item->SetEnabled(enabled);
}

namespace {
// path serves as the stack of the search: an index is pushed before its item is tested and popped
// when neither the item nor its subtree has the handle. On success nothing is popped, so path is
// left holding the full position.
bool FindHandle(const TMenuItem* item, HMENU handle, std::vector<int>& path) {
    for (int i = 0; i < item->Count(); ++i) {
        const TMenuItem* sub = item->Items(i);
        path.push_back(i);
        if (sub->Handle() == handle || FindHandle(sub, handle, path)) return true;
        path.pop_back();
    }
    return false;
}
} // namespace

std::vector<int> HandlePath(const TMenuItem* root, HMENU handle) {
    std::vector<int> path;
    if (root) FindHandle(root, handle, path);
    return path;
}

} // namespace kardeno
