/*
 * Tests a speed button through real mouse clicks and through the pixels it draws on the fixture's
 * host form. Buttons are placed on the host at known spots, so a click in host coordinates can be
 * traced to a point in the button. Handlers write into a log, and the exact log shows both what
 * happened and what did not. The menu tests swap the global PopupMenuHook for a recorder and must
 * put the old one back before they end.
 */
#include "support_components.h"

#include "components/speedbtn.h"
#include "platform/menus.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using Log = std::vector<std::string>;

class SpeedButton : public ComponentFixture {
protected:
    template <class B> B* Place(int left, int group) {
        auto* b = new B(Host);
        b->SetParent(Host);
        b->SetBounds(left, 10, 25, 25);
        b->SetGroupIndex(group);
        return b;
    }
    // Writes the button's mouse events and clicks into log.
    static void Watch(TSpeedButton* b, const std::string& name, Log& log) {
        // The handlers keep a reference to log but a copy of name, so the log has to outlive any
        // click on the button.
        b->OnClick = [&log, name](TObject*) { log.push_back(name + " click"); };
        b->OnMouseDown = [&log, name](TObject*, TMouseButton button, TShiftState, int, int) {
            log.push_back(name + (button == mbRight ? " right down" : " down"));
        };
    }
    // The pixels of a button's rectangle on the host.
    std::vector<TColor> Face(TControl* b) {
        // Pending work is settled and the host repainted first, so the snapshot shows the current
        // state. The result is row by row, 25 x 25 = 625 colours for a placed button.
        Settle();
        Host->Repaint();
        TPixelSnapshot s = Snapshot(Host);
        std::vector<TColor> face;
        for (int y = b->Top(); y < b->Top() + b->Height(); ++y)
            for (int x = b->Left(); x < b->Left() + b->Width(); ++x)
                face.push_back(s.At(x, y));
        return face;
    }
};

TEST_F(SpeedButton, IsOpaqueAndNeverErasesItsBackground) {
    auto* b = Place<TOwnSpeedButton>(10, 0);
    EXPECT_NE(b->ControlStyle() & csOpaque, 0u);
    EXPECT_EQ(b->Perform(WM_ERASEBKGND), 1);
    EXPECT_STREQ(b->ClassName(), "TOwnSpeedButton");
}

TEST_F(SpeedButton, AGroupedButtonDownWhileDisabledComesBackDownAndDrawnDown) {
    for (bool allowAllUp : {false, true}) {
        SCOPED_TRACE(allowAllUp);
        auto* a = Place<TOwnSpeedButton>(10, 1);
        auto* b = Place<TOwnSpeedButton>(40, 1);
        a->SetAllowAllUp(allowAllUp);
        b->SetDown(true);
        const std::vector<TColor> down = Face(b);
        b->SetEnabled(false);
        // The disabled face must differ from the down face, or the equality check after enabling
        // would prove nothing.
        EXPECT_NE(Face(b), down);
        b->SetEnabled(true);
        EXPECT_TRUE(b->Down());
        EXPECT_FALSE(a->Down());
        EXPECT_EQ(b->State(), bsExclusive);
        EXPECT_EQ(Face(b), down);
        EXPECT_EQ(a->AllowAllUp(), allowAllUp);
        // Set on a alone, the flag is read back from b as well: buttons of one group share it.
        EXPECT_EQ(b->AllowAllUp(), allowAllUp);
        // Enabling an enabled button changes nothing; an up button stays up.
        b->SetEnabled(true);
        a->SetEnabled(false);
        a->SetEnabled(true);
        EXPECT_FALSE(a->Down());
        EXPECT_TRUE(b->Down());
        // The second pass puts new buttons in the same group and places, so the first pair has to
        // go.
        a->Free();
        b->Free();
    }
}

TEST_F(SpeedButton, ARightPressOpensItsMenuForItAtTheScreenPoint) {
    auto* button = Place<TOwnSpeedButton>(100, 1);
    button->SetName("Button");
    auto* menu = new TPopupMenu(Host);
    auto* formMenu = new TPopupMenu(Host);
    Host->SetPopupMenu(formMenu);
    button->SetPopupMenu(menu);
    Log log;
    Watch(button, "button", log);
    TComponent* shownFor = nullptr;
    menu->OnPopup = [&](TObject*) { shownFor = menu->PopupComponent(); };
    formMenu->OnPopup = [&](TObject*) { log.push_back("form menu"); };
    TPoint shownAt;
    TPopupMenuHook open = PopupMenuHook; // the menus' own
    ASSERT_TRUE(open);
    // The recorder passes the call on to the saved hook, so the menus' own handling still runs.
    PopupMenuHook = [&](TPopupMenu* m, TPoint screen, TControl* sender) {
        log.push_back(std::string(m == menu ? "menu" : "other menu") + " for " + sender->Name());
        shownAt = screen;
        open(m, screen, sender);
    };

    // The button starts at (100, 10), so host point (105, 17) is (5, 7) inside it. The log holds
    // neither a mouse-down nor the form's menu.
    ClickAt(Host, TPoint(105, 17), Qt::RightButton);
    EXPECT_EQ(log, Log{"menu for Button"});
    EXPECT_EQ(shownFor, button);
    EXPECT_EQ(shownAt, button->ClientToScreen(TPoint(5, 7)));
    EXPECT_FALSE(button->Down());
    // Down stays as it is.
    button->SetDown(true);
    log.clear();
    ClickAt(Host, TPoint(105, 17), Qt::RightButton);
    EXPECT_EQ(log, Log{"menu for Button"});
    EXPECT_TRUE(button->Down());
    // The recorder refers to locals of this test, so it must not stay installed after they are
    // gone.
    PopupMenuHook = open;
}

TEST_F(SpeedButton, WithoutAMenuARightPressIsTheBaseButtonsOne) {
    auto* own = Place<TOwnSpeedButton>(10, 1);
    // A different group from the first button, so pressing one does not release the other.
    auto* base = Place<TSpeedButton>(40, 2);
    auto* formMenu = new TPopupMenu(Host);
    Host->SetPopupMenu(formMenu);
    Host->SetName("Form");
    TPopupMenuHook open = PopupMenuHook;
    Log log;
    PopupMenuHook = [&](TPopupMenu*, TPoint, TControl* sender) {
        log.push_back("form menu for " + sender->Name());
    };
    for (TSpeedButton* b : {static_cast<TSpeedButton*>(own), base}) {
        Log seen;
        log.clear();
        Watch(b, "b", log);
        ClickAt(Host, TPoint(b->Left() + 5, 15), Qt::RightButton);
        EXPECT_FALSE(b->Down());
        seen = log;
        log.clear();
        ClickAt(Host, TPoint(b->Left() + 5, 15)); // the left button presses it
        EXPECT_TRUE(b->Down());
        seen.insert(seen.end(), log.begin(), log.end());
        EXPECT_EQ(seen, (Log{"b right down", "form menu for Form", "b down", "b click"}))
            << b->ClassName();
    }
    PopupMenuHook = open;
}

} // namespace
