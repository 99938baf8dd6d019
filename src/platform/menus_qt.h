// The Qt side of menus (menus.h), for the platform's own sources and tests.
//
// A TMenuView shows one menu: a QMenuBar (a form's bar) or a QMenu (a popup)
// with one QAction per item, in the model's order, hidden items as invisible
// actions, the visible ones with mnemonics unique within their menu
// (CaptionsWithMnemonics); an item with sub-items gets a QMenu of its own, filled from the
// model each time it is about to show. A change of the model schedules one
// update of the bar (or popup) and of the submenus that are open; nothing is
// rebuilt that did not change. The actions' check marks only mirror the
// model: a click does not toggle them.
//
// A form's bar goes to the form (TForm::SetMenuBarWidget), which puts it
// above its client area and deletes it when it is replaced or the window
// goes; the view keeps a guarded pointer.
#pragma once

#include "platform/menus.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace kardeno {

// The text a caption shows as in Qt: character 8 becomes "\t" (the
// right-aligned column); an item with a shortcut and no column of its own
// gets "\t" and the shortcut's text.
QString MenuItemQtText(const TMenuItem& item);
// The same for the caption the item shows (its mnemonic given, Sync).
QString MenuItemQtText(const TMenuItem& item, const std::string& caption);

class TMenuView : public QObject, public detail::TMenuViewBase {
public:
    enum TKind { vkBar, vkPopup };

    // The bar is made without a parent, for a form's window to take in.
    TMenuView(TMenu* menu, TKind kind);
    ~TMenuView() override;

    void ModelChanged() override;
    // Brings the bar (or the popup's menu) and the open submenus up to the
    // model now.
    void Sync();

    TKind Kind() const { return FKind; }
    QMenuBar* Bar() const;
    QMenu* PopupMenu() const;
    // The action showing item, nullptr while none was made.
    QAction* ActionOf(const TMenuItem* item) const;
    // The submenu of item, nullptr while none was made.
    QMenu* SubmenuOf(const TMenuItem* item) const;

    // The item chosen during the popup's last run (0: none), then 0.
    HMENU TakeChosen();

private:
    QAction* EnsureAction(TMenuItem* item);
    QMenu* EnsureSubmenu(TMenuItem* item);
    void Apply(QAction* action, TMenuItem* item, const std::string& caption);
    void SyncWidget(QWidget* widget, TMenuItem* parent);
    void DropStale();
    void SubmenuShowing(HMENU handle);
    void Triggered(HMENU handle);

    TMenu* FMenu;
    TKind FKind;
    QPointer<QMenuBar> FBar;
    QPointer<QMenu> FPopup;
    QHash<HMENU, QPointer<QAction>> FActions;
    QHash<HMENU, QPointer<QMenu>> FSubmenus;
    HMENU FChosen = 0;
    bool FSyncQueued = false;
};

// The view of menu, nullptr while it has none.
TMenuView* MenuViewOf(const TMenu* menu);
// The bar a form shows, nullptr without one.
QMenuBar* FormMenuBar(TForm* form);

} // namespace kardeno
