// The voltmeter's channel, sound and hysteresis dialogs on a real screen with
// the English texts, each painted into a picture (bitmap files beside the
// test, or in KARDENO_SHOT_DIR): the channel dialog of a 2-channel instrument
// with its two tabs at the bottom, the sound dialog's four tone lists and
// the hysteresis dialog's 2 x 3 grid.
#include "components/numedit.h"
#include "core/fake_services.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/soundset.h"
#include "platform/bitmap.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// Puts the voltmeter's dialogs on screen over fake services and a driver set up for two channels,
// paints each into a bitmap and checks its controls. SetUp builds the state the dialogs' expected
// values rest on, each test fills in captions and list items, and Shoot then shows and paints the
// dialog, so the filling has to come first. Driver is a raw pointer that Services also refers to
// through Hardware, and TearDown releases it by hand.
class VoltDialogsOnScreen : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        Services = std::make_unique<TFakeLauncherServices>();
        Driver = new TKX520(nullptr);
        Driver->nChannels = 2;
        // Channels count from 1. The limit of 4 and the one figure are what the channel dialog's
        // "(-4.0 .. 4.0)" is checked against, and range index 5 is what its selected range is
        // checked against.
        for (int c = 1; c <= 2; ++c) {
            Driver->rDcLimit[c] = 4;
            Driver->bySigFigures[c] = 1;
            Driver->bAutoRanging[c] = false;
            Services->Setting->SetAutoRanging(c, false);
            Services->Setting->SetSensitivity(c, Driver->GetRangeByIndex(5));
        }
        Services->Hardware = Driver;
        Services->Setting->SetmMeasureMode(mCh12);
    }
    void TearDown() override {
        Driver->Free();
        Services.reset();
        ScopeDialogFixture::TearDown();
    }
    std::string App(int32_t offset) const { return Texts.AppTextAt(offset); }
    std::string Menu(int32_t offset) const { return Texts.MenuTextAt(offset); }
    // The dialog's picture as the screen shows it.
    void Shoot(TForm* dlg, const std::string& name) {
        dlg->Show();
        // Lets the messages that showing the dialog has queued be handled before the picture is
        // taken.
        Application.ProcessMessages();
        TBitmap shot;
        PaintTo(dlg, &shot);
        shot.SaveToFile(ShotPath(name));
        // The picture covers the client area, without the window's frame.
        EXPECT_EQ(shot.Width(), dlg->ClientWidth());
    }

    std::unique_ptr<TFakeLauncherServices> Services;
    TKX520* Driver = nullptr;
};

TEST_F(VoltDialogsOnScreen, ChannelDialogWithTwoTabs) {
    auto* dlg = Create<TChannelSettingsDialog>(&Application);
    dlg->SetCaption(App(34033));
    dlg->InputRangeLabel->SetCaption(App(34144));
    dlg->CouplingLabel->SetCaption(App(34255));
    dlg->EnableChMeasure->SetCaption(App(34366));
    dlg->ResetMinMaxButton->SetCaption(App(34588));
    dlg->DCLevelLabel->SetCaption(App(37652));
    TStrings* tabs = dlg->TabSet->Tabs();
    // Put replaces the text of the tab already at index 0 and Add appends the second, which makes
    // the two tabs counted below.
    tabs->Put(0, App(33922) + " 1");
    tabs->Add(App(33922) + " 2");
    // Range k lands at item k - 1, so the ten ranges take items 0 to 9 and "Auto" item 10. Range 5
    // from SetUp is therefore expected as item 4.
    for (int k = 1; k <= 10; ++k)
        dlg->InputRangeComboBox->Items()->Add(FloatToFixed(1, Driver->GetRangeByIndex(k)) + " V");
    dlg->InputRangeComboBox->Items()->Add("Auto");
    dlg->CouplingComboBox->Items()->Add(StripAmpersands(Menu(2591)));
    dlg->CouplingComboBox->Items()->Add(StripAmpersands(Menu(2627)));
    Shoot(dlg, "volt_channels.bmp");
    EXPECT_EQ(dlg->TabSet->Tabs()->Count(), 2);
    // The tab row ends exactly at the lower edge of the client area.
    EXPECT_EQ(dlg->TabSet->Top() + dlg->TabSet->Height(), dlg->ClientHeight());
    EXPECT_EQ(dlg->InputRangeComboBox->ItemIndex(), 4);
    EXPECT_EQ(dlg->DCLevelRangeLabel->Caption(), "(-4.0 .. 4.0)");
    EXPECT_EQ(dlg->ClientHeight(), 229);
    // Ctrl+Tab typed on the shown dialog reaches its key handler: the next
    // tab, then round to the first.
    ASSERT_EQ(dlg->ActiveControl(), dlg->OKBtn);
    PressKey(dlg->Widget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dlg->TabSet->TabIndex(), 1);
    PressKey(dlg->Widget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dlg->TabSet->TabIndex(), 0);
    EXPECT_EQ(dlg->ActiveControl(), dlg->OKBtn) << "the focus stays";
    dlg->Free();
}

TEST_F(VoltDialogsOnScreen, SoundDialog) {
    auto* dlg = Create<TSoundSettingsDialog>(&Application);
    dlg->SoundOutputComboBox->Items()->Add("WAV Device");
    dlg->SoundOutputComboBox->SetItemIndex(0);
    dlg->PassSoundComboBox->SetItemIndex(4);
    Shoot(dlg, "volt_sound.bmp");
    EXPECT_EQ(dlg->BorderIcons(), 0u);
    for (TComboBox* box : {dlg->HighSoundComboBox, dlg->LowSoundComboBox, dlg->PassSoundComboBox,
                           dlg->FailSoundComboBox})
        EXPECT_EQ(box->Items()->Count(), 8);
    dlg->Free();
}

TEST_F(VoltDialogsOnScreen, HysteresisGridOfTwoChannels) {
    auto* dlg = Create<THysteresisDialog>(&Application);
    dlg->HelpButton->SetVisible(false);
    // The test enters no hysteresis in these records, so the 3 expected below is not a value of
    // its own.
    TDisplayGrid<TVoltDisplaySettings> records{};
    FillHysteresisDialog(*dlg, records, "Display");
    Shoot(dlg, "volt_hysteresis.bmp");
    EXPECT_EQ(dlg->BuiltChannels(), 2);
    // Both indexes count from 1: this is the last cell of the grid, channel 2 and display 3.
    EXPECT_EQ(dlg->HysteresisEdits[2][3]->Value(), 3);
    dlg->Hide();
    dlg->Free();
}

} // namespace
} // namespace kardeno::test
