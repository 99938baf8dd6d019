// The Qt side of menus (menus.h), for the platform's own sources and tests.
//
// A TMenuView shows one menu: a QMenuBar (a form's bar) or a QMenu (a popup)
// with one QAction per item, in the model's order, hidden items as invisible
// actions; an item with sub-items gets a QMenu of its own, filled from the
// model each time it is about to show. A change of the model schedules one
// update of the bar (or popup) and of the submenus that are open; nothing is
// rebuilt that did not change. The actions' check marks only mirror the
// model: a click does not toggle them.
//
// A form with a menu bar gets a window of its own making (TMenuFrame): the
// bar on top and the form's widget, its client area, below. The window
// follows the form's bounds, shows and hides with it, carries its caption and
// hands the close box to it; the form reads its place and frame from the
// window (TForm::WidgetEvent). Code that acts on the form's window (flags,
// state, activation, modality, masks) uses Widget()->window().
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
    void Apply(QAction* action, TMenuItem* item);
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

// The window of a form with a menu bar: the bar on top, the form's widget
// below (see above).
class TMenuFrame : public QWidget {
public:
    // Takes client (a top-level widget) and bar in, keeping the client's
    // caption and visibility and its form's bounds; the frame goes when client
    // is destroyed.
    TMenuFrame(QWidget* client, QMenuBar* bar);

    // Puts bar on top (nullptr: none); the client area keeps its size.
    void SetBar(QMenuBar* bar);
    QMenuBar* Bar() const { return FBar; }
    QWidget* Client() const { return FClient; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int BarHeight(int width) const;
    void Arrange();
    void FollowForm();

    QPointer<QWidget> FClient;
    QPointer<QMenuBar> FBar;
    bool FArranging = false;
    bool FForwarding = false;
};

// The view of menu, nullptr while it has none.
TMenuView* MenuViewOf(const TMenu* menu);
// The bar a form shows, nullptr without one.
QMenuBar* FormMenuBar(TForm* form);

} // namespace kardeno
