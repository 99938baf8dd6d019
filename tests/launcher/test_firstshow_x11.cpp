// The program's own forms on a real X server without a window manager, on
// the simulated two-channel instrument: no window is ever activated by the
// window system, so the first showing of an instrument window does the work
// of its first activation (placement, menus fitted to the channel count).
#include "platform/support_controls.h"
#include "program_fixture.h"

#include "instruments/scope/scooplayout.h"
#include "instruments/voltmeter/voltmeter.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class FirstShowWithoutWindowManager : public ProgramFixture {
protected:
    static void Open(TSpeedButton* button) {
        button->SetDown(true);
        button->OnClick(button);
    }
    static bool OnScreen(TForm* form) {
        QWindow* w = form->Widget()->windowHandle();
        return w && w->isExposed();
    }
};

TEST_F(FirstShowWithoutWindowManager, TheScopeFitsItsMenusAndTakesItsPlacement) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[MainWindow]\nStayOnTop=Off\n"
             "[ScopeWindow]\nLeft=120\nTop=80\nWidth=900\nHeight=600\n"
             "[SpectrumAnalyserWindow]\nLeft=200\nTop=150\nWidth=700\nHeight=500\n");
    StartProgram();
    ASSERT_EQ(MainWindow->Hardware->nChannels, 2);

    Open(MainWindow->ScopeButton);
    ASSERT_TRUE(Until([] { return OnScreen(Scope); }));
    // No window manager activated it: the program did, as it was shown.
    EXPECT_TRUE(Scope->Active());
    // The trigger levels and sources of channels 3 and 4 are not offered,
    // in the menu bar nor in the trigger symbols' popup.
    TMenuItem* trigger = Scope->MainMenu->Items()->Items(smTrigger);
    for (int i : {4, 5}) {
        EXPECT_FALSE(trigger->Items(i)->Visible()) << i;
        EXPECT_FALSE(Scope->TriggerMenu->Items()->Items(i)->Visible()) << i;
    }
    EXPECT_TRUE(trigger->Items(2)->Visible());
    EXPECT_TRUE(trigger->Items(3)->Visible());
    for (int i : {2, 3})
        EXPECT_FALSE(trigger->Items(0)->Items(i)->Visible()) << i;
    EXPECT_FALSE(Scope->MainMenu->Items()->Items(4)->Visible()); // channel 3
    EXPECT_FALSE(Scope->MainMenu->Items()->Items(5)->Visible()); // channel 4
    // Where the program ini file has it, on the screen as well.
    EXPECT_EQ(Scope->BoundsRect(), Bounds(120, 80, 900, 600));
    EXPECT_TRUE(Until([] { return Scope->Widget()->frameGeometry() == QRect(120, 80, 900, 600); }));

    Open(MainWindow->SpectrumButton);
    ASSERT_TRUE(Until([] { return OnScreen(Spectrum); }));
    EXPECT_FALSE(Spectrum->MainMenu->Items()->Items(4)->Visible()); // channel 3
    // As wide as the ini has it, or as its menu bar needs.
    EXPECT_EQ(Spectrum->BoundsRect(),
              Bounds(200, 150, std::max(700, Spectrum->MenuBarMinWidth()), 500));
}

// The voltmeter's tool bar takes the height of two channels on its first
// showing; the read-outs and the window's height follow it then: the
// placement keeps the window's width, its height is that of its read-outs.
TEST_F(FirstShowWithoutWindowManager, TheVoltmeterLaysOutForItsToolBar) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[MainWindow]\nStayOnTop=Off\n"
             "[VoltmeterWindow]\nLeft=300\nTop=200\nWidth=700\nHeight=620\n");
    StartProgram();
    Open(MainWindow->VoltButton);
    ASSERT_TRUE(Until([] { return OnScreen(VoltMeter); }));
    EXPECT_FALSE(VoltMeter->Active());
    EXPECT_EQ(VoltMeter->SpeedButtonPanel->Height(), 25);
    EXPECT_EQ(VoltMeter->Constraints().MaxHeight, VoltMeter->Constraints().MinHeight);
    EXPECT_EQ(VoltMeter->BoundsRect(), Bounds(300, 200, 700, VoltMeter->Constraints().MinHeight));
    // Laid out again, nothing moves: the first layout was for this bar.
    const int minHeight = VoltMeter->Constraints().MinHeight;
    std::vector<TRect> places;
    for (int i = 0; i < VoltMeter->ControlCount(); ++i)
        places.push_back(VoltMeter->Controls(i)->BoundsRect());
    VoltMeter->ArrangeDisplays();
    EXPECT_EQ(VoltMeter->Constraints().MinHeight, minHeight);
    for (int i = 0; i < VoltMeter->ControlCount(); ++i)
        EXPECT_EQ(VoltMeter->Controls(i)->BoundsRect(), places[i])
            << VoltMeter->Controls(i)->Name();
}

} // namespace
