// The oscilloscope's window closed by its close box, as by the launcher's
// button: the voltmeter open beside it goes back to its own acquisition and
// its automatic frequency range, and reads the simulator's sine (1 kHz,
// 1 Vpp) right again, also when the window system activated and deactivated
// the windows on the way as the user's clicks do.
#include "components/voltdisp.h"
#include "core/settings.h"
#include "instruments/scope/scope.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "platform/application.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace kardeno::test {
namespace {

class ScopeClose : public SimProgramFixture {
protected:
    Extended Shown(int display) {
        return VoltMeter->DisplayGroups[1][display].Display->DigitValue();
    }
    bool AutoRangeChecked() {
        TMenuItem* range = VoltMeter->FrequencyRangeMenu();
        return range->Count() > 0 && range->Items(range->Count() - 1)->Checked();
    }
    // A click into a window: the window system deactivates the active one
    // and activates it.
    void Click(TForm* form) {
        for (TForm* f : std::initializer_list<TForm*>{Main, Scope, VoltMeter})
            if (f != form && f->Active()) f->SetActive(false);
        form->SetActive(true);
        Application.ProcessMessages();
    }
    // A launcher button pressed with the mouse: the launcher is activated first.
    void ClickButton(TSpeedButton* button, bool down) {
        Click(Main);
        Press(button, down);
        if (TForm* shown = button == Main->ScopeButton ? static_cast<TForm*>(Scope) : VoltMeter;
            down && shown->Visible())
            Click(shown);
    }
    // The voltmeter as the user sees it: its own record, the automatic
    // frequency range ticked, and the sine's readings.
    void ExpectVoltmeterOnItsOwn() {
        TSettings& live = *Main->Setting;
        EXPECT_TRUE(VoltMeter->bAutoFrequencyRange());
        EXPECT_FALSE(VoltMeter->bScopeFrequencyRange());
        EXPECT_TRUE(AutoRangeChecked());
        EXPECT_EQ(live.lRecordLength(), 1000);
        EXPECT_EQ(live.rPreTrigValue(), 0);
        Measure(1500);
        EXPECT_NEAR(Shown(1), 0.354, 0.005);
        EXPECT_NEAR(Shown(2), 1.0, 0.02);
    }
};

TEST_F(ScopeClose, CloseBoxGivesTheVoltmeterItsOwnAcquisitionBack) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->VoltButton, true);
    ASSERT_TRUE(VoltMeter->Visible());
    Measure(3000); // the automatic ranging comes down from 80 V
    ASSERT_TRUE(VoltMeter->bAutoFrequencyRange());
    // Display 1 of channel 1 reads true RMS, display 2 peak-peak.
    EXPECT_NEAR(Shown(1), 0.354, 0.005);
    EXPECT_NEAR(Shown(2), 1.0, 0.02);

    // The oscilloscope from the launcher takes the acquisition over.
    Press(Main->ScopeButton, true);
    ASSERT_TRUE(Scope->Visible());
    Measure(500);
    EXPECT_TRUE(VoltMeter->bScopeFrequencyRange());
    EXPECT_FALSE(VoltMeter->bAutoFrequencyRange());

    // Closed by its close box.
    Scope->Close();
    Application.ProcessMessages();
    ASSERT_FALSE(Scope->Visible());
    EXPECT_FALSE(Main->ScopeButton->Down());
    EXPECT_TRUE(VoltMeter->bAutoFrequencyRange());
    EXPECT_FALSE(VoltMeter->bScopeFrequencyRange());
    EXPECT_TRUE(AutoRangeChecked());
    EXPECT_EQ(live.lRecordLength(), 1000);
    EXPECT_EQ(live.rPreTrigValue(), 0);
    Measure(1500);
    EXPECT_NEAR(Shown(1), 0.354, 0.005);
    EXPECT_NEAR(Shown(2), 1.0, 0.02);
}

// The voltmeter clicked to read it while it follows the oscilloscope's
// record, the oscilloscope clicked again and closed by its close box or its
// launcher button: the voltmeter's own acquisition is not the record it
// followed, and the oscilloscope opened again gets its own. Both orders of
// opening the two windows.
struct ScopeCloseCase {
    bool VoltmeterFirst;
    bool CloseBox;
};

class ScopeCloseClicked : public ScopeClose,
                          public ::testing::WithParamInterface<ScopeCloseCase> {};

TEST_P(ScopeCloseClicked, VoltmeterReadBesideTheScopeGetsItsOwnAcquisitionBack) {
    const ScopeCloseCase c = GetParam();
    StartProgram();
    Click(Main);
    if (c.VoltmeterFirst) {
        ClickButton(Main->VoltButton, true);
        Measure(3000);
        EXPECT_NEAR(Shown(1), 0.354, 0.005);
        ClickButton(Main->ScopeButton, true);
    } else {
        ClickButton(Main->ScopeButton, true);
        Measure(500);
        ClickButton(Main->VoltButton, true);
    }
    ASSERT_TRUE(Scope->Visible());
    ASSERT_TRUE(VoltMeter->Visible());
    Measure(500);
    Click(VoltMeter);
    Measure(500);
    Click(Scope);
    Measure(500);
    const Extended scopeRate = Main->Setting->rSampleFrequency();
    const int32_t scopeLength = Main->Setting->lRecordLength();
    if (c.CloseBox) {
        Scope->Close();
        Application.ProcessMessages();
        Click(VoltMeter); // the window system activates the next window
    } else {
        ClickButton(Main->ScopeButton, false);
    }
    ASSERT_FALSE(Scope->Visible());
    ExpectVoltmeterOnItsOwn();
    // The oscilloscope opened again measures with its own record.
    ClickButton(Main->ScopeButton, true);
    EXPECT_EQ(Main->Setting->rSampleFrequency(), scopeRate);
    EXPECT_EQ(Main->Setting->lRecordLength(), scopeLength);
}

INSTANTIATE_TEST_SUITE_P(Orders, ScopeCloseClicked,
                         ::testing::Values(ScopeCloseCase{true, true}, ScopeCloseCase{true, false},
                                           ScopeCloseCase{false, true}),
                         [](const ::testing::TestParamInfo<ScopeCloseCase>& info) {
                             return std::string(info.param.VoltmeterFirst ? "VoltmeterFirst"
                                                                          : "ScopeFirst") +
                                    (info.param.CloseBox ? "CloseBox" : "LauncherButton");
                         });

} // namespace
} // namespace kardeno::test
