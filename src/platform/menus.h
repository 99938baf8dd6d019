// Menus: a form's menu bar (TMainMenu) and popup menus (TPopupMenu), both
// trees of TMenuItem.
//
// The model. A TMenuItem holds its sub-items in order; Items(i) counts hidden
// items too. A menu's Items() is its root item (the bar itself, or the popup).
// Items are components: their owner (usually the menu or the form) frees
// them, and freeing an item takes it out of its parent and frees its
// sub-items. Delete and Remove take an item out without freeing it; it may be
// added again, here or elsewhere. New items are unchecked, enabled, visible
// and have no caption.
//
// Captions read back exactly as set. They are shown with "&" marking the
// mnemonic ("&&" shows one "&"), a caption "-" as a separator line, and a
// character 8 moving the rest of the caption into the right-aligned column.
// Every menu shows its visible items with mnemonics that are unique within
// it (CaptionsWithMnemonics): a caption's own "&" is kept where no item
// before it took that character, and the others get one of their own; the
// captions themselves stay as set.
//
// Handles. Every item has a Handle from its construction: an integer, never 0
// and never reused, that names the submenu the item opens (menus compare it
// with the WParam of WM_INITMENUPOPUP).
//
// Opening and choosing. Before a submenu of a form's menu bar opens, the form
// gets WM_INITMENUPOPUP (279), sent at once, with WParam = the Handle of the
// item whose submenu opens; then that item's OnClick runs; then the submenu
// shows what the model holds at that moment. Submenus of popup menus skip the
// message and run OnClick alike. Choosing an item posts its click: its
// OnClick runs from the message queue after the menu has closed (for a popup,
// after Popup has returned). Nothing changes Checked on its own.
//
// The Qt side (menus_qt.h) builds QMenuBar, QMenu and QAction objects from
// the model when they are needed and brings them up to date lazily; the
// model itself makes no Qt object.
#pragma once

#include "platform/classes.h"
#include "platform/keys.h"
#include "platform/sysutils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kardeno {

class TForm;
class TMenu;

KARDENO_EXCEPTION(EMenuError, Exception)

// A submenu's handle.
using HMENU = uintptr_t;

// A key with modifiers, as the framework stores it: the virtual-key code in
// the low byte, plus scShift, scCtrl, scAlt.
using TShortCut = uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

TShortCut ShortCut(int key, TShiftState shift);
// "Ctrl+S", "Shift+F3", "Del"; empty for scNone.
std::string ShortCutToText(TShortCut shortCut);

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    const char* ClassName() const override { return "TMenuItem"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // A check mark drawn as a radio mark; siblings are not unchecked.
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    uint8_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(uint8_t value);
    // Shown in bold.
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    // Shown in the right-aligned column; TMenu::IsShortCut clicks it.
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    // True for a separator (caption "-").
    bool IsLine() const { return FCaption == "-"; }

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError outside 0..Count()-1.
    TMenuItem* Items(int index) const;
    // Appends item; EMenuError when it already has a parent (or would contain
    // this item).
    void Add(TMenuItem* item);
    // Inserts item before position index (0..Count()); EListError outside,
    // EMenuError as Add.
    void Insert(int index, TMenuItem* item);
    // Takes the item at index out, not freed; EListError outside.
    void Delete(int index);
    // Takes item out, not freed; EMenuError when it is not a sub-item.
    void Remove(TMenuItem* item);
    // Frees every sub-item.
    void Clear();
    // -1 when item is not a sub-item.
    int IndexOf(const TMenuItem* item) const;
    // The place in the parent, -1 without one.
    int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

    TMenuItem* Parent() const { return FParent; }
    // The menu whose tree holds this item (nullptr when none).
    TMenu* GetParentMenu() const;
    HMENU Handle() const { return FHandle; }

    // Calls OnClick(this) while the item is enabled; exceptions reach the
    // caller.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    friend class TMenu;
    void Changed();

    std::string FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FRadioItem = false;
    bool FDefault = false;
    uint8_t FGroupIndex = 0;
    TShortCut FShortCut = scNone;
    std::string FHint;
    int FHelpContext = 0;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on a menu's root item only
    HMENU FHandle = 0;
};

// The live item with that handle, nullptr when none.
TMenuItem* FindMenuItem(HMENU handle);

// The captions of one menu's items as the menu shows them, each with at most
// one mnemonic ("&" before a character typed) and no two with the same one
// (case-blind). A caption keeps its own mnemonic unless a caption before it
// has the same; the others get a character of their own text before any
// character 8: the start of a word where one is free (the first word's before
// the others', and every caption's before any caption takes a letter inside
// a word), else any letter or digit, else a sign ("/"), chosen so that as
// many captions as possible get one. A caption's "&" before a space or
// nothing is taken out ("&&" stays a plain "&"). Empty captions and lines
// ("-") are left as they are and take nothing.
std::vector<std::string> CaptionsWithMnemonics(const std::vector<std::string>& captions);
// The mnemonic of a caption as shown, folded to lower case (UTF-8); empty
// without one.
std::string MnemonicOf(const std::string& caption);

class TMainMenu;
class TPopupMenu;

namespace detail {
// What a menu's Qt side gets from the model (menus_qt.h implements it).
class TMenuViewBase {
public:
    virtual ~TMenuViewBase() = default;
    // Something in the menu's tree changed.
    virtual void ModelChanged() = 0;
};
// The Qt side (menus_qt.cpp): gives form menu's bar, takes it away; shows a
// popup at (x, y) until it closes, then posts the chosen click; posts an
// item's click.
void ShowFormMenuBar(TForm* form, TMainMenu* menu);
void HideFormMenuBar(TForm* form, TMainMenu* menu);
void ExecPopupMenu(TPopupMenu* menu, int x, int y);
void PostMenuCommand(HMENU item);
} // namespace detail

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    const char* ClassName() const override { return "TMenu"; }

    // The root item: its sub-items are the menu's items.
    TMenuItem* Items() const { return FItems; }
    // The item of this menu's tree with that handle (the root too), nullptr
    // when none.
    TMenuItem* FindItem(HMENU handle) const;
    // Clicks the enabled item with this shortcut whose parents are all
    // enabled and visible, and says whether there was one.
    bool IsShortCut(TShortCut shortCut);
    // Counts the changes of the tree.
    uint64_t Generation() const { return FGeneration; }

    // --- for the platform's own code: the Qt side of the menu.
    detail::TMenuViewBase* View() const { return FView.get(); }
    void SetView(std::unique_ptr<detail::TMenuViewBase> view);

private:
    friend class TMenuItem;
    void TreeChanged();

    TMenuItem* FItems = nullptr;
    uint64_t FGeneration = 0;
    std::unique_ptr<detail::TMenuViewBase> FView;
};

// A form's menu bar: TForm::SetMenu shows it above the form's client area (a
// Qt menu bar of the window's own, never the desktop's global one); one form
// at a time, the last one set. Its items' shortcuts work in that form.
class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    const char* ClassName() const override { return "TMainMenu"; }

    // The form showing this bar, nullptr when none.
    TForm* Form() const { return FForm; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // FormMenuHook (forms.h): form now shows menu (nullptr: none).
    static void FormMenuSet(TForm* form, TMainMenu* menu);
    void Detach();

    TForm* FForm = nullptr;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    const char* ClassName() const override { return "TPopupMenu"; }

    // Releases the mouse capture, runs OnPopup, shows the menu with its top
    // left corner at screen point (x, y) and returns when it has closed; the
    // chosen item's click is posted (it runs after Popup has returned). An
    // exception from OnPopup reaches the caller and nothing shows.
    void Popup(int x, int y);

    // The control the menu was last opened for (a right click sets it);
    // cleared when that component is freed.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* component);
    // Whether a right click on a control with this menu opens it.
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponent* FPopupComponent = nullptr;
    bool FAutoPopup = true;
};

} // namespace kardeno
