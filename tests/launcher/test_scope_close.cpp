// The oscilloscope's window closed by its close box, as by the launcher's
// button: the voltmeter open beside it goes back to its own acquisition and
// its automatic frequency range, and reads the simulator's sine (1 kHz,
// 1 Vpp) right again.
#include "components/voltdisp.h"
#include "core/settings.h"
#include "instruments/scope/scope.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "platform/application.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kardeno::test
