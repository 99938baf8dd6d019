// The oscilloscope's read-out bar as the program's main block makes it, on
// the simulated instrument: a right click on each of its boxes opens the
// menu of what that box shows.
#include "components/readout.h"
#include "instruments/scope/scope.h"
#include "launcher/main.h"
#include "launcher/programforms.h"
#include "platform/application.h"
#include "platform/extctrls.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "platform/support_controls.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class ScopeReadout : public SimProgramFixture {
protected:
    void TearDown() override {
        Popups.reset();
        SimProgramFixture::TearDown();
    }
    // The menu a right click at (x, y) of the read-out bar opens (null for
    // none); it must show.
    TPopupMenu* RightClickOnReadout(int x, int y) {
        Popups->Clear();
        const TPoint at = Scope->ReadoutBar->ClientToScreen(TPoint(x, y));
        ClickAt(Scope, Scope->ScreenToClient(at), Qt::RightButton);
        Application.ProcessMessages();
        if (Popups->Opened.empty()) return nullptr;
        EXPECT_EQ(Popups->Opened.size(), 1u);
        EXPECT_EQ(Popups->Shown, 1);
        return Popups->Opened.back().first;
    }
    std::optional<TPopupLog> Popups;
};

TEST_F(ScopeReadout, EachBoxOpensTheMenuOfWhatItShows) {
    StartProgram();
    Press(Main->ScopeButton, true);
    ASSERT_TRUE(Scope->Visible());
    Scope->SetBounds(0, 100, 1000, 650);
    Measure(200);
    Popups.emplace();
    TScopeReadoutBar* bar = Scope->ReadoutBar;
    // Points inside a box: near its four corners and its middle.
    const auto points = [](const TBevel* box, int top, int bottom) {
        const int l = box->Left() + 2, r = box->Left() + box->Width() - 3;
        return std::vector<TPoint>{
            {l, top}, {r, top}, {l, bottom}, {r, bottom}, {(l + r) / 2, (top + bottom) / 2}};
    };
    const auto textMiddle = [bar](int slot) {
        const TLabel* l = bar->SlotLabel(slot);
        return TPoint(l->Left() + l->Width() / 2, l->Top() + l->Height() / 2);
    };
    struct Box {
        const char* Name;
        std::vector<TPoint> At;
        TPopupMenu* Menu;
    };
    const int top = bar->HorBevel->Top() + 2, bottom = top + bar->HorBevel->Height() - 5;
    const int divider = bar->TrigDivider->Top();
    std::vector<Box> boxes = {
        // Sample frequency and record length.
        {"second box", points(bar->HorBevel, top, bottom), Scope->HorizontalMenu},
        // The trigger source above the divider, the math mode below it.
        {"third box, upper row", points(bar->TrigBevel, top, divider - 2), Scope->TriggerMenu},
        {"third box, lower row", points(bar->TrigBevel, divider + 2, bottom), Scope->MathMenu},
        // Averaging.
        {"fourth box", points(bar->AverageBevel, top, bottom), Scope->AverageMenu},
        // The trigger lamp carries none.
        {"first box", points(bar->LedBevel, top, bottom), nullptr},
    };
    boxes[0].At.push_back(textMiddle(0));
    boxes[0].At.push_back(textMiddle(1));
    boxes[1].At.push_back(textMiddle(3));
    boxes[2].At.push_back(textMiddle(2));
    boxes[3].At.push_back(textMiddle(4));
    for (int slot : {2, 3, 4})
        ASSERT_FALSE(bar->GetText(slot).empty()) << slot;
    for (const Box& box : boxes)
        for (const TPoint& p : box.At) {
            SCOPED_TRACE(std::string(box.Name) + " at " + std::to_string(p.X) + "," +
                         std::to_string(p.Y));
            EXPECT_EQ(RightClickOnReadout(p.X, p.Y), box.Menu);
        }
    // The averaging menu opened there checks the averaging in force.
    ASSERT_EQ(RightClickOnReadout(textMiddle(4).X, textMiddle(4).Y), Scope->AverageMenu);
    const int chosen = Main->Setting->nAveragingNumber();
    EXPECT_TRUE(Scope->AverageMenu->Items()->Items(chosen)->Checked());
}

} // namespace
} // namespace kardeno::test
