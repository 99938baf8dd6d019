// The mnemonics the program's menus show, on its own forms with the English
// language module: in every menu bar and every menu (popups and submenus
// alike, each filled as it is when it opens) no two items shown share a
// mnemonic, and every item shown has one (in a list of values longer than
// its characters, every item that has a character left).
#include "program_fixture.h"

#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/menus_qt.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The mnemonic of a shown text, 0 without one.
int Mnemonic(const QString& text) {
    return QKeySequence::mnemonic(text)[0].key();
}

// Checks the visible actions of one menu (named where) and the submenus
// below them, each filled as it is when it opens.
void CheckActions(const QList<QAction*>& actions, const std::string& where, int& menus) {
    ++menus;
    std::map<int, QString> taken;
    std::vector<QAction*> shown;
    for (QAction* a : actions) {
        if (!a->isVisible() || a->isSeparator()) continue;
        shown.push_back(a);
        const int key = Mnemonic(a->text());
        if (key == 0) continue;
        EXPECT_FALSE(taken.count(key)) << where << ": \"" << a->text().toStdString() << "\" and \""
                                       << taken[key].toStdString() << "\" share a mnemonic";
        taken[key] = a->text();
    }
    for (QAction* a : shown) {
        if (Mnemonic(a->text()) != 0) continue;
        // A list of values (frequencies, counts) can hold more items than
        // its characters: an item there may go without, once every
        // character of its own is another item's.
        const QString head = a->text().section(QChar('\t'), 0, 0);
        const bool value = !head.trimmed().isEmpty() && head.trimmed()[0].isDigit();
        EXPECT_TRUE(value) << where << ": \"" << a->text().toStdString() << "\" has no mnemonic";
        if (!value) continue;
        for (QChar c : head) {
            if (c.isSpace()) continue;
            EXPECT_TRUE(taken.count(QKeySequence::mnemonic(QString("&") + c)[0].key()))
                << where << ": \"" << a->text().toStdString() << "\" could have \""
                << QString(c).toStdString() << "\"";
        }
    }
    for (QAction* a : shown) {
        QMenu* sub = a->menu();
        if (!sub) continue;
        emit sub->aboutToShow();
        CheckActions(sub->actions(), where + " > " + a->text().toStdString(), menus);
    }
}

// The popup menus in the component tree below owner.
void CollectPopups(TComponent* owner, std::vector<TPopupMenu*>& popups) {
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        if (auto* popup = dynamic_cast<TPopupMenu*>(c)) popups.push_back(popup);
        CollectPopups(c, popups);
    }
}

class MenuMnemonics : public ProgramFormsFixture {
protected:
    static void Open(TSpeedButton* button) {
        button->SetDown(true);
        button->OnClick(button);
        Application.ProcessMessages();
    }
    // The bar of a shown form, and its popup menus as they open.
    static void CheckForm(TForm* form, int& menus) {
        SCOPED_TRACE(form->Name());
        if (TMainMenu* bar = form->Menu(); bar && form->Visible()) {
            TMenuView* view = MenuViewOf(bar);
            ASSERT_NE(view, nullptr) << "the bar shows";
            view->Sync();
            CheckActions(view->Bar()->actions(), form->Name(), menus);
        }
        std::vector<TPopupMenu*> popups;
        CollectPopups(form, popups);
        for (TPopupMenu* popup : popups) {
            // The scope's File popup is only the pattern its bar's File menu
            // is copied from; it never opens.
            if (popup->Name() == "FileMenu" && dynamic_cast<TScope*>(form)) continue;
            if (!MenuViewOf(popup))
                popup->SetView(std::make_unique<TMenuView>(popup, TMenuView::vkPopup));
            try {
                if (popup->OnPopup) popup->OnPopup(popup);
            } catch (const std::exception&) {
                // opened without the control it belongs to: shown as it stands
            }
            MenuViewOf(popup)->Sync();
            CheckActions(MenuViewOf(popup)->PopupMenu()->actions(),
                         form->Name() + "." + popup->Name(), menus);
        }
    }
    // Every form of the program.
    static void CheckForms(int& menus) {
        for (int i = 0; i < Application.ComponentCount(); ++i)
            if (auto* form = dynamic_cast<TForm*>(Application.Components(i)))
                CheckForm(form, menus);
    }
};

TEST_F(MenuMnemonics, UniqueInEveryMenuBarAndMenuOfEveryWindow) {
    Open(MainWindow->ScopeButton);
    Open(MainWindow->SpectrumButton);
    Open(MainWindow->VoltButton);
    int menus = 0;
    CheckForms(menus);
    Open(MainWindow->TransButton);
    CheckForm(Trans, menus);
    EXPECT_GT(menus, 100); // every window's menus were reached
}

} // namespace
