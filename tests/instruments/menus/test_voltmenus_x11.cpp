// The voltmeter's menu bar on a real screen with the English texts: the
// channel 1 menu opened from the bar, shot into a picture
// (voltmeter_channel1_menu.png beside the test, or in KARDENO_SHOT_DIR).
#include "instruments/menus/voltmenus.h"

#include "support_menus_x11.h"

#include "platform/application.h"
#include "platform/menus_qt.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using VoltMenusOnScreen = MenusOnScreen;

TEST_F(VoltMenusOnScreen, ChannelOneMenuShowsItsItemsWithoutTheConnector) {
    StartUp();
    VoltWindow->SetBounds(20, 20, 700, 560);
    VoltWindow->AfterConstruction(); // its OnCreate, as Create<T> runs it
    VoltWindow->SetMenu(VoltWindow->MainMenu);
    VoltWindow->Show();
    Application.ProcessMessages();

    QMenuBar* bar = FormMenuBar(VoltWindow);
    ASSERT_NE(bar, nullptr);
    TMenuView* view = MenuViewOf(VoltWindow->MainMenu);
    view->Sync();
    PressOn(bar, view->ActionOf(VoltBar({2})));
    Application.ProcessMessages();
    QMenu* channel = view->SubmenuOf(VoltBar({2}));
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(channel->isVisible());

    // What the user sees: the items in order, separators as lines, each
    // caption with a mnemonic.
    auto unmarked = [](std::string text) {
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '&') text.erase(i, 1);
        return text;
    };
    std::vector<std::string> shown;
    int separators = 0;
    for (QAction* action : channel->actions()) {
        if (!action->isVisible()) continue;
        if (action->isSeparator()) {
            ++separators;
            continue;
        }
        EXPECT_FALSE(QKeySequence::mnemonic(action->text()).isEmpty())
            << action->text().toStdString();
        shown.push_back(unmarked(action->text().toStdString()));
    }
    EXPECT_EQ(separators, 2);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], unmarked(VoltBar({2, 0})->Caption()));
    EXPECT_EQ(shown[1], unmarked(VoltBar({2, 1})->Caption()));
    EXPECT_EQ(shown[2], unmarked(VoltBar({2, 2})->Caption()));
    EXPECT_EQ(shown[3], unmarked(VoltBar({2, 5})->Caption()));
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(shown[4 + d], unmarked(VoltBar({2, 7 + d})->Caption()));
    for (const std::string& text : shown)
        EXPECT_EQ(text.find("Gebruik"), std::string::npos) << text;
    EXPECT_FALSE(view->ActionOf(VoltBar({2, 3}))->isVisible());
    // English texts, not markers or indices.
    for (int i : {0, 1, 5, 7})
        EXPECT_GT(VoltBar({2, i})->Caption().size(), 2u) << i;

    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath("voltmeter_channel1_menu.png"))));
    channel->hide();
    VoltWindow->Hide();
}

} // namespace
