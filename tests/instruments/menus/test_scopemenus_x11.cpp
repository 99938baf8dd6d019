// The oscilloscope's menu bar on a real screen with the English texts: the
// sample-frequency submenu opened from the bar, shot into a picture
// (scope_sample_frequency_menu.png beside the test, or in KARDENO_SHOT_DIR).
#include "menucore/menucore.h"

#include "support_menus_x11.h"

#include "platform/application.h"
#include "platform/menus_qt.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using ScopeMenusOnScreen = MenusOnScreen;

TEST_F(ScopeMenusOnScreen, SampleFrequencySubmenuFromTheBar) {
    StartUp();
    ScopeWindow->SetBounds(20, 20, 800, 600);
    ScopeWindow->AfterConstruction(); // its OnCreate, as Create<T> runs it
    ScopeWindow->SetMenu(ScopeWindow->MainMenu);
    ScopeWindow->Show();
    Application.ProcessMessages();

    QMenuBar* bar = FormMenuBar(ScopeWindow);
    ASSERT_NE(bar, nullptr);
    TMenuView* view = MenuViewOf(ScopeWindow->MainMenu);
    view->Sync();
    PressOn(bar, view->ActionOf(Bar({6})));
    Application.ProcessMessages();
    QMenu* horizontal = view->SubmenuOf(Bar({6}));
    ASSERT_NE(horizontal, nullptr);
    ASSERT_TRUE(horizontal->isVisible());
    QAction* frequencyAction = view->ActionOf(Bar({6, 0}));
    horizontal->setActiveAction(frequencyAction);
    QMenu* frequencies = view->SubmenuOf(Bar({6, 0}));
    ASSERT_NE(frequencies, nullptr);
    if (!frequencies->isVisible()) {
        QRect row = horizontal->actionGeometry(frequencyAction);
        frequencies->popup(horizontal->mapToGlobal(row.topRight()));
    }
    Application.ProcessMessages();
    ASSERT_TRUE(frequencies->isVisible());

    // The first line: the frequency, and the record's time right-aligned.
    TMenuItem* first = Bar({6, 0, 0});
    EXPECT_EQ(first->Caption(), "50.00 MHz\bmax 20.00 \xC2\xB5s");
    // Shown with a mnemonic of its own.
    EXPECT_EQ(frequencies->actions()[0]->text().toStdString(), "&50.00 MHz\tmax 20.00 \xC2\xB5s");
    // The user-defined item is the last one shown.
    QAction* lastShown = nullptr;
    for (QAction* action : frequencies->actions())
        if (action->isVisible()) lastShown = action;
    ASSERT_NE(lastShown, nullptr);
    EXPECT_EQ(lastShown->text().toStdString(), "&User defined\xE2\x80\xA6");

    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath("scope_sample_frequency_menu.png"))));
    frequencies->hide();
    horizontal->hide();
    ScopeWindow->Hide();
}

} // namespace
