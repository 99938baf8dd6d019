#include "platform/menus_qt.h"

#include "platform/application.h"
#include "platform/controls_qt.h"
#include "platform/forms.h"
#include "platform/messages.h"
#include "platform/qtstring.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <vector>

namespace kardeno {

namespace {

// The message that carries a chosen item's handle to the menus' window.
constexpr UINT MenuCommandMessage = 0x0111; // WM_COMMAND

HWND CommandWindow() {
    static HWND window = AllocateHWnd([](TMessage& m) {
        if (m.Msg != MenuCommandMessage) return;
        TMenuItem* item = FindMenuItem(static_cast<HMENU>(m.WParam));
        // An item taken out of its menu meanwhile is no command any more.
        if (!item || !item->GetParentMenu()) return;
        Guarded(item, "OnClick", [&] { item->Click(); });
    });
    return window;
}

bool HasWidgetsApp() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// ------------------------------------------------------------ mnemonics

namespace {

// One caption as the mnemonics see it: its text with only its own mark
// left out, and where a mark may go.
struct TMnemonicText {
    QString Plain;          // the caption without its own mark or stray "&"
    int Own = -1;           // the character its own mark stands before
    std::vector<int> Picks; // positions a mark may go, best first, one per character
    size_t Starts = 0;      // the first Starts picks start words
    size_t Letters = 0;     // the first Letters picks are letters or digits, the rest signs
    bool Skip = false;      // a line or an empty caption
};

QString FoldedChar(QChar c) {
    return QString(c).toCaseFolded();
}

// A character a mark may stand before: one that is typed, not a space.
bool MarkableChar(QChar c) {
    return c.isPrint() && !c.isSpace() && c != QChar('&');
}

TMnemonicText ReadMnemonicText(const std::string& caption) {
    TMnemonicText t;
    if (caption.empty() || caption == "-") {
        t.Skip = true;
        return t;
    }
    const QString q = ToQString(caption);
    qsizetype head = q.indexOf(QChar(8));
    if (head < 0) head = q.size();
    // Marks read as Qt reads them: "&&" a plain "&", "&" before a typed
    // character a mnemonic (the first only), any other "&" taken out.
    for (qsizetype i = 0; i < q.size(); ++i) {
        const QChar c = q[i];
        if (c != QChar('&') || i >= head) {
            t.Plain += c;
            continue;
        }
        if (i + 1 < head && q[i + 1] == QChar('&')) {
            t.Plain += QStringLiteral("&&");
            ++i;
            continue;
        }
        if (i + 1 < head && MarkableChar(q[i + 1]) && t.Own < 0)
            t.Own = static_cast<int>(t.Plain.size());
    }
    const qsizetype plainHead =
        t.Plain.indexOf(QChar(8)) < 0 ? t.Plain.size() : t.Plain.indexOf(QChar(8));
    // Where a mark may go: the starts of words (the first word's first), then
    // every other letter or digit, then the signs ("*", "/"); a character
    // only once.
    std::vector<int> starts, others, signs;
    for (qsizetype i = 0; i < plainHead; ++i) {
        const QChar c = t.Plain[i];
        if (c == QChar('&')) {
            ++i; // "&&"
            continue;
        }
        if (!c.isLetterOrNumber()) {
            if (MarkableChar(c)) signs.push_back(static_cast<int>(i));
            continue;
        }
        const bool start = i == 0 || !t.Plain[i - 1].isLetterOrNumber();
        (start ? starts : others).push_back(static_cast<int>(i));
    }
    std::vector<QString> seen;
    for (const std::vector<int>* list : {&starts, &others, &signs}) {
        for (int i : *list) {
            const QString key = FoldedChar(t.Plain[i]);
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            t.Picks.push_back(i);
        }
        if (list == &starts) t.Starts = t.Picks.size();
        if (list == &others) t.Letters = t.Picks.size();
    }
    return t;
}

} // namespace

std::vector<std::string> CaptionsWithMnemonics(const std::vector<std::string>& captions) {
    const size_t n = captions.size();
    std::vector<TMnemonicText> texts;
    texts.reserve(n);
    for (const std::string& c : captions)
        texts.push_back(ReadMnemonicText(c));
    std::vector<int> choice(n, -1);
    std::vector<bool> fixed(n, false);
    QHash<QString, size_t> taken; // character -> caption holding it
    // Own marks first, in order.
    for (size_t i = 0; i < n; ++i) {
        TMnemonicText& t = texts[i];
        if (t.Skip || t.Own < 0) continue;
        const QString key = FoldedChar(t.Plain[t.Own]);
        if (taken.contains(key)) continue;
        taken.insert(key, i);
        choice[i] = t.Own;
        fixed[i] = true;
    }
    // Then each other caption its best free character: the start of a word
    // where one is free (before any caption takes a character inside a
    // word), else any letter or digit; where none is free, a caption holding
    // one of its characters moves to another of its own. Signs come last,
    // the same way, for the captions that letters and digits leave without.
    QSet<QString> visited;
    bool signs = false;
    std::function<bool(size_t)> moveOver = [&](size_t i) {
        const size_t count = signs ? texts[i].Picks.size() : texts[i].Letters;
        for (size_t k = 0; k < count; ++k) {
            const int pos = texts[i].Picks[k];
            const QString key = FoldedChar(texts[i].Plain[pos]);
            if (visited.contains(key)) continue;
            visited.insert(key);
            const auto holder = taken.constFind(key);
            if (holder == taken.constEnd() || (!fixed[*holder] && moveOver(*holder))) {
                taken.insert(key, i);
                choice[i] = pos;
                return true;
            }
        }
        return false;
    };
    // Passes: word starts, letters and digits, letters and digits moved
    // over, signs, everything moved over.
    for (int pass = 0; pass < 5; ++pass) {
        signs = pass >= 3;
        for (size_t i = 0; i < n; ++i) {
            if (texts[i].Skip || choice[i] >= 0) continue;
            if (pass == 2 || pass == 4) {
                visited.clear();
                moveOver(i);
                continue;
            }
            const size_t from = pass == 3 ? texts[i].Letters : 0;
            const size_t count = pass == 0   ? texts[i].Starts
                                 : pass == 1 ? texts[i].Letters
                                             : texts[i].Picks.size();
            for (size_t k = from; k < count; ++k) {
                const int pos = texts[i].Picks[k];
                const QString key = FoldedChar(texts[i].Plain[pos]);
                if (taken.contains(key)) continue;
                taken.insert(key, i);
                choice[i] = pos;
                break;
            }
        }
    }
    std::vector<std::string> shown(n);
    for (size_t i = 0; i < n; ++i) {
        if (texts[i].Skip) {
            shown[i] = captions[i];
            continue;
        }
        QString q = texts[i].Plain;
        if (choice[i] >= 0) q.insert(choice[i], QChar('&'));
        shown[i] = FromQString(q);
    }
    return shown;
}

std::string MnemonicOf(const std::string& caption) {
    const QString q = ToQString(caption);
    for (qsizetype i = 0; i + 1 < q.size(); ++i) {
        if (q[i] == QChar(8)) break;
        if (q[i] != QChar('&')) continue;
        if (q[i + 1] == QChar('&')) {
            ++i;
            continue;
        }
        return MarkableChar(q[i + 1]) ? FromQString(FoldedChar(q[i + 1])) : std::string();
    }
    return std::string();
}

// ------------------------------------------------------------ item texts

QString MenuItemQtText(const TMenuItem& item) {
    return MenuItemQtText(item, item.Caption());
}

QString MenuItemQtText(const TMenuItem& item, const std::string& caption) {
    std::string text = caption;
    bool column = false;
    for (char& c : text) {
        if (c == '\b') {
            c = '\t';
            column = true;
        }
    }
    if (!column && item.ShortCut() != scNone) text += "\t" + ShortCutToText(item.ShortCut());
    return QtText(text);
}

namespace detail {

void PostMenuCommand(HMENU item) {
    PostMessage(CommandWindow(), MenuCommandMessage, static_cast<WPARAM>(item), 0);
}

} // namespace detail

// ------------------------------------------------------------------ TMenuView

TMenuView::TMenuView(TMenu* menu, TKind kind) : FMenu(menu), FKind(kind) {
    CommandWindow(); // made on the GUI thread, before the first choice
    if (kind == vkBar) {
        FBar = new QMenuBar; // the form takes it in (TForm::SetMenuBarWidget)
        FBar->setNativeMenuBar(false);
    } else {
        FPopup = new QMenu;
        FPopup->setSeparatorsCollapsible(false);
    }
}

TMenuView::~TMenuView() {
    // The widgets may be emitting a signal right now (a handler in
    // aboutToShow freed the menu): they go later, hidden at once.
    for (auto& action : FActions)
        delete action.data();
    FActions.clear();
    for (auto& menu : FSubmenus) {
        if (!menu) continue;
        menu->hide();
        menu->deleteLater();
    }
    FSubmenus.clear();
    // A form deletes the bar it was given (TForm::SetMenuBarWidget), or its
    // window does; one that never got a place goes here.
    if (FBar && !FBar->parentWidget()) FBar->deleteLater();
    if (FPopup) {
        FPopup->hide();
        FPopup->deleteLater();
    }
}

QMenuBar* TMenuView::Bar() const {
    return FBar;
}

QMenu* TMenuView::PopupMenu() const {
    return FPopup;
}

QAction* TMenuView::ActionOf(const TMenuItem* item) const {
    return item ? FActions.value(item->Handle()).data() : nullptr;
}

QMenu* TMenuView::SubmenuOf(const TMenuItem* item) const {
    return item ? FSubmenus.value(item->Handle()).data() : nullptr;
}

HMENU TMenuView::TakeChosen() {
    HMENU chosen = FChosen;
    FChosen = 0;
    return chosen;
}

void TMenuView::ModelChanged() {
    if (FSyncQueued) return;
    FSyncQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FSyncQueued = false;
            Sync();
        },
        Qt::QueuedConnection);
}

void TMenuView::Sync() {
    DropStale();
    if (QWidget* top = FKind == vkBar ? static_cast<QWidget*>(FBar) : FPopup)
        SyncWidget(top, FMenu->Items());
    if (FKind == vkBar && FBar) {
        // Items shown, hidden or re-captioned may change the bar's height.
        TForm* form = static_cast<TMainMenu*>(FMenu)->Form();
        if (form && form->MenuBarWidget() == FBar) form->MenuBarChanged();
    }
    // Open submenus follow at once; closed ones are filled when they open.
    const auto submenus = FSubmenus;
    for (auto it = submenus.begin(); it != submenus.end(); ++it) {
        QMenu* menu = it.value();
        TMenuItem* item = FMenu->FindItem(it.key());
        if (menu && item && menu->isVisible()) SyncWidget(menu, item);
    }
}

void TMenuView::DropStale() {
    for (auto it = FActions.begin(); it != FActions.end();) {
        if (it.value() && FMenu->FindItem(it.key())) {
            ++it;
            continue;
        }
        delete it.value().data();
        it = FActions.erase(it);
    }
    for (auto it = FSubmenus.begin(); it != FSubmenus.end();) {
        if (it.value() && FMenu->FindItem(it.key())) {
            ++it;
            continue;
        }
        if (QMenu* menu = it.value()) {
            menu->hide();
            menu->deleteLater();
        }
        it = FSubmenus.erase(it);
    }
}

QAction* TMenuView::EnsureAction(TMenuItem* item) {
    HMENU handle = item->Handle();
    if (QAction* action = FActions.value(handle)) return action;
    auto* action = new QAction(this);
    action->setMenuRole(QAction::NoRole);
    action->setData(QVariant::fromValue<qulonglong>(handle));
    connect(action, &QAction::triggered, this, [this, handle] { Triggered(handle); });
    FActions.insert(handle, action);
    return action;
}

QMenu* TMenuView::EnsureSubmenu(TMenuItem* item) {
    HMENU handle = item->Handle();
    if (QMenu* menu = FSubmenus.value(handle)) return menu;
    // Bar submenus belong to the bar's window; popup submenus to the popup.
    QWidget* parent = FKind == vkBar ? static_cast<QWidget*>(FBar) : FPopup;
    auto* menu = new QMenu(parent);
    menu->setSeparatorsCollapsible(false);
    connect(menu, &QMenu::aboutToShow, this, [this, handle] { SubmenuShowing(handle); });
    // A bar's menu left by Escape leaves the bar holding the keyboard; once
    // no menu of it is open any more, the form takes the keyboard back.
    if (FKind == vkBar)
        connect(
            menu, &QMenu::aboutToHide, this,
            [this] {
                if (QApplication::activePopupWidget() || !FBar) return;
                TForm* form = static_cast<TMainMenu*>(FMenu)->Form();
                if (form && form->MenuBarWidget() == FBar) form->TakeKeyboardFromMenuBar();
            },
            Qt::QueuedConnection);
    FSubmenus.insert(handle, menu);
    return menu;
}

void TMenuView::Apply(QAction* action, TMenuItem* item, const std::string& caption) {
    bool line = item->IsLine();
    action->setSeparator(line);
    // A line shows no text: some styles would draw the "-" beside it.
    QString text = line ? QString() : MenuItemQtText(*item, caption);
    if (action->text() != text) action->setText(text);
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    // A radio mark needs an exclusive group; each radio item has its own,
    // so no item's mark depends on another's.
    if (item->RadioItem()) {
        if (!action->actionGroup()) {
            auto* group = new QActionGroup(action);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            action->setActionGroup(group);
        }
    } else if (action->actionGroup()) {
        QActionGroup* group = action->actionGroup();
        action->setActionGroup(nullptr);
        delete group;
    }
    // Unchecked items show no empty box, as the framework's menus never did.
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    QFont font = action->font();
    if (font.bold() != item->Default()) {
        font.setBold(item->Default());
        action->setFont(font);
    }
    action->setStatusTip(QtText(GetLongHint(item->Hint())));
    QMenu* submenu = item->Count() > 0 && !line ? EnsureSubmenu(item) : nullptr;
    if (action->menu<QMenu*>() != submenu) action->setMenu(submenu);
}

void TMenuView::SyncWidget(QWidget* widget, TMenuItem* parent) {
    // The mnemonics are those of the items shown.
    std::vector<std::string> captions;
    captions.reserve(parent->Count());
    for (int i = 0; i < parent->Count(); ++i) {
        const TMenuItem* item = parent->Items(i);
        captions.push_back(item->Visible() ? item->Caption() : std::string());
    }
    const std::vector<std::string> shown = CaptionsWithMnemonics(captions);
    QList<QAction*> wanted;
    wanted.reserve(parent->Count());
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        QAction* action = EnsureAction(item);
        Apply(action, item, item->Visible() ? shown[static_cast<size_t>(i)] : item->Caption());
        wanted.append(action);
    }
    if (widget->actions() == wanted) return;
    const QList<QAction*> current = widget->actions();
    for (QAction* action : current)
        widget->removeAction(action);
    widget->addActions(wanted);
}

void TMenuView::SubmenuShowing(HMENU handle) {
    QPointer<TMenuView> alive(this);
    TMenuItem* item = FMenu->FindItem(handle);
    if (!item) return;
    if (FKind == vkBar) {
        if (TForm* form = static_cast<TMainMenu*>(FMenu)->Form()) {
            auto index = static_cast<uint16_t>(std::max(item->MenuIndex(), 0));
            SendMessage(form->Handle(), WM_INITMENUPOPUP, static_cast<WPARAM>(handle),
                        MAKELPARAM(index, 0));
            if (!alive) return;
        }
    }
    // The handlers may free the item or the whole menu.
    if (!(item = FMenu->FindItem(handle))) return;
    Guarded(item, "OnClick", [&] { item->Click(); });
    if (!alive || !(item = FMenu->FindItem(handle))) return;
    if (QMenu* menu = FSubmenus.value(handle)) SyncWidget(menu, item);
}

void TMenuView::Triggered(HMENU handle) {
    TMenuItem* item = FMenu->FindItem(handle);
    if (!item) return;
    // Qt toggled the mark; the model decides it.
    if (QAction* action = FActions.value(handle)) {
        action->setCheckable(item->Checked());
        action->setChecked(item->Checked());
    }
    if (FKind == vkPopup)
        FChosen = handle; // posted when Popup's menu has closed
    else
        detail::PostMenuCommand(handle);
}

TMenuView* MenuViewOf(const TMenu* menu) {
    return menu ? dynamic_cast<TMenuView*>(menu->View()) : nullptr;
}

QMenuBar* FormMenuBar(TForm* form) {
    TMenuView* view = form ? MenuViewOf(form->Menu()) : nullptr;
    return view ? view->Bar() : nullptr;
}

// ---------------------------------------------------------------- form glue

namespace detail {

void ShowFormMenuBar(TForm* form, TMainMenu* menu) {
    if (!HasWidgetsApp()) return;
    auto view = std::make_unique<TMenuView>(menu, TMenuView::vkBar);
    view->Sync();
    form->SetMenuBarWidget(view->Bar()); // the form owns the bar from now on
    menu->SetView(std::move(view));
}

void HideFormMenuBar(TForm* form, TMainMenu* menu) {
    TMenuView* view = MenuViewOf(menu);
    if (view && view->Bar() && form->MenuBarWidget() == view->Bar())
        form->SetMenuBarWidget(nullptr);
    menu->SetView(nullptr);
}

void ExecPopupMenu(TPopupMenu* menu, int x, int y) {
    // Opened from a mouse-down, the menu takes the release: the control
    // pressed gives up the mouse, so the next press goes to the control under
    // the pointer.
    SetCaptureControl(nullptr);
    if (!HasWidgetsApp()) return;
    TMenuView* view = MenuViewOf(menu);
    if (!view) {
        menu->SetView(std::make_unique<TMenuView>(menu, TMenuView::vkPopup));
        view = MenuViewOf(menu);
    }
    QPointer<TMenuView> alive(view);
    view->Sync();
    QMenu* popup = view->PopupMenu();
    if (!popup || popup->isVisible()) return; // already open
    bool any = false;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        any = any || menu->Items()->Items(i)->Visible();
    if (!any) return; // an empty menu shows nothing
    view->TakeChosen();
    popup->exec(QPoint(x, y));
    if (!alive) return;
    if (HMENU chosen = view->TakeChosen()) PostMenuCommand(chosen);
}

} // namespace detail

} // namespace kardeno
