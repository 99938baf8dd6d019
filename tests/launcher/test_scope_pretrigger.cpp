// The program as its main block makes it, on the simulated instrument at
// LPT1 and over USB (channel 1 a 1 kHz sine): a pre-trigger value chosen
// from the oscilloscope's menu is the one measured with and the one the menu
// ticks, whatever the mouse sensitivity of the bar; the automatic set-up
// finds a sample frequency that shows a few periods of the sine wherever the
// trigger point stands.
#include "components/graph.h"
#include "components/trigpos.h"
#include "core/appset.h"
#include "core/settings.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/menus.h"
#include "platform/sysutils.h"
#include "platform/usbdevice.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <string>

namespace kardeno::test {
namespace {

class ScopePreTrigger : public SimProgramFixture,
                        public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SimProgramFixture::SetUp();
        UsbAccess().ForgetSettings();
        if (Usb())
            WriteIni(
                "[Common]\nInterface=USB\n[Hardware]\nSimulator=On\nSimulatorConnection=USB\n");
    }
    void TearDown() override {
        SimProgramFixture::TearDown();
        UsbAccess().ForgetSettings();
    }
    bool Usb() const { return std::string(GetParam()) == "USB"; }
    void OpenScope() {
        StartProgram();
        ASSERT_EQ(Main->Hardware->sInterface, GetParam());
        Press(Main->ScopeButton, true);
        ASSERT_TRUE(Scope->Visible());
    }
    void Click(std::initializer_list<int> path) {
        TMenuItem* item = MenuItemAt(Scope->MainMenu->Items(), path);
        ASSERT_NE(item, nullptr);
        item->Click();
        Application.ProcessMessages();
    }
    // The items of a submenu of the menu bar's time base menu, and of the
    // window's horizontal popup, that carry a tick.
    std::string Ticked(int submenu) {
        std::string ticked;
        for (TMenuItem* menu : {MenuItemAt(Scope->MainMenu->Items(), {smTimebase, submenu}),
                                MenuItemAt(Scope->HorizontalMenu->Items(), {submenu})}) {
            ticked += "[";
            for (int i = 0; i < menu->Count(); ++i)
                if (menu->Items(i)->Checked()) ticked += std::to_string(i);
            ticked += "]";
        }
        return ticked;
    }
};

INSTANTIATE_TEST_SUITE_P(Interfaces, ScopePreTrigger, ::testing::Values("LPT1", "USB"));

// Horizontal > Mouse sensitivity (each of its four), then Pre-trigger 25 %
// or 75 %: exactly that value is measured with and ticked, and it stays
// through records and a later change of the sensitivity.
TEST_P(ScopePreTrigger, MenuValuesAreSetExactlyAtEverySensitivity) {
    OpenScope();
    TSettings& live = *Main->Setting;
    const int kPreTrigger = 2, kMouseSensitivity = 9;
    const struct {
        int Item;
        Extended Value;
    } values[] = {{1, 25}, {3, 75}};
    for (int sensitivity = 0; sensitivity < 4; ++sensitivity)
        for (const auto& v : values) {
            SCOPED_TRACE("sensitivity item " + std::to_string(sensitivity) + ", " +
                         std::to_string(int(v.Value)) + " %");
            Click({smTimebase, kMouseSensitivity, sensitivity});
            Click({smTimebase, kPreTrigger, 0}); // from 0 % each time
            Click({smTimebase, kPreTrigger, v.Item});
            Measure(300);
            EXPECT_EQ(live.ptPreTrigKind(), ptPercentage);
            EXPECT_EQ(live.rPreTrigValue(), v.Value);
            EXPECT_EQ(live.lPostSamples(),
                      RoundTo<int32_t>((100 - v.Value) / 100 * live.lRecordLength()));
            EXPECT_EQ(Scope->TriggerPosBar1->rPreTrigValue(), v.Value);
            const std::string item = std::to_string(v.Item);
            EXPECT_EQ(Ticked(kPreTrigger), "[" + item + "][" + item + "]");
            // Another sensitivity steps the bar differently; the value stays.
            Click({smTimebase, kMouseSensitivity, (sensitivity + 1) % 4});
            Measure(300);
            EXPECT_EQ(live.rPreTrigValue(), v.Value);
            EXPECT_EQ(Ticked(kPreTrigger), "[" + item + "][" + item + "]");
        }
}

// Pre-trigger 0 %, 50 % or 100 % from the menu, then Auto setup: it ends on
// a sample frequency whose view shows 2 to 10 periods of the 1 kHz sine,
// measured across the screen at the trigger point the user chose.
TEST_P(ScopePreTrigger, AutoSetupShowsAFewPeriodsWhereverTheTriggerStands) {
    OpenScope();
    TSettings& live = *Main->Setting;
    Click({smMeasure, 0});
    ASSERT_EQ(live.mMeasureMode(), mCh1);
    for (int item : {0, 2, 4}) {
        SCOPED_TRACE("pre-trigger item " + std::to_string(item));
        Click({smTimebase, 2, item});
        ASSERT_EQ(live.rPreTrigValue(), 25 * item);
        live.SetrSampleFrequency(item == 2 ? 1e6L : 25000); // far from the end
        Application.ProcessMessages();
        Measure(500);
        Scope->AutoSetupButton->Click();
        Application.ProcessMessages();
        ASSERT_TRUE(Scope->AutoSetup.bAutoSetupActive);
        // Hang guard: ten minutes of the program's clock.
        for (int ms = 0; ms < 600000 && Scope->AutoSetup.bAutoSetupActive; ms += 100)
            Measure(100);
        EXPECT_FALSE(Scope->AutoSetup.bAutoSetupActive);
        // The set-up gives the trigger point back where the user put it.
        EXPECT_EQ(live.ptPreTrigKind(), ptPercentage);
        EXPECT_EQ(live.rPreTrigValue(), 25 * item);
        EXPECT_EQ(live.lPreSamples(), live.lRecordLength() * item / 4);
        // On screen, as the records come at that trigger point: the part of
        // the record in view shows 2 to 10 periods, and samples across it
        // (the instrument fills the part before the trigger point too).
        Measure(500);
        const Extended periods =
            Extended(live.lRecordLength()) / live.rHorGain() * 1000 / live.rSampleFrequency();
        // The frequency table's steps are not exact in binary.
        EXPECT_GE(periods, 2 - 1e-6) << live.rSampleFrequency() << " Hz";
        EXPECT_LE(periods, 10 + 1e-6) << live.rSampleFrequency() << " Hz";
        const TGraphDisplay& graph = *Scope->Display->GraphDisplay;
        const int columns = graph.Width() - 2;
        int measured = 0;
        for (int c = 1; c <= columns; ++c)
            measured += graph.TraceData[1][2 * c - 1] != NoTraceColumn;
        EXPECT_GE(measured, columns * 95 / 100) << "columns with samples of " << columns;
    }
}

} // namespace
} // namespace kardeno::test
