// The display settings dialog on a real screen with the English texts, as
// the voltmeter's language routine captions and fills it: painted into a
// picture (volt_displays.bmp beside the test, or in KARDENO_SHOT_DIR), its
// size and the tabs along the bottom, Ctrl+Tab and a unit typed on it.
#include "core/marker_texts.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/voltmeter/displset.h"
#include "platform/bitmap.h"
#include "platform/support_controls.h"
#include "voltwindow_fixture.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// The window's fixture with the English table in the launcher's texts in
// place of its test text source.
class DisplayDialogOnScreen : public VoltWindowFixture<TVoltMeter> {
protected:
    DisplayDialogOnScreen() : VoltWindowFixture(Unused) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        InstallTestTextSource(nullptr);
        PutEnglishTexts(*Services->Texts);
    }
    std::string App(int32_t offset) const { return Services->Texts->AppTextAt(offset); }
    std::string Menu(int32_t offset) const { return Services->Texts->MenuTextAt(offset); }

    TMarkerTexts Unused;
};

TEST_F(DisplayDialogOnScreen, TwoChannelsWithTheTabsAtTheBottom) {
    for (int k = 0; k < 12; ++k)
        Services->MenuTables.UnitsMenuTexts[k] = {"u", "Unit " + std::to_string(k + 1)};
    Make(2);
    Window->ApplyLanguage();
    Window->DisplaySettings()[1][1].bRelativeMeasuring = true;
    Window->DisplaySettings()[1][1].rRelativeValue = 0.5L;
    Displays->FormCreate(Displays);
    Displays->Show();
    Application.ProcessMessages();
    TBitmap shot;
    PaintTo(Displays, &shot);
    shot.SaveToFile(ShotPath("volt_displays.bmp"));

    EXPECT_EQ(shot.Width(), 579);
    EXPECT_EQ(shot.Height(), 383);
    EXPECT_EQ(Displays->ClientWidth(), 579);
    EXPECT_EQ(Displays->ClientHeight(), 383);
    TTabSet* tabs = Displays->DisplayTabSet;
    EXPECT_EQ(tabs->Top() + tabs->Height(), Displays->ClientHeight());
    ASSERT_EQ(tabs->Tabs()->Count(), 6);
    EXPECT_EQ(tabs->Tabs()->Strings(3), App(30037) + " 1,2");
    EXPECT_TRUE(Displays->chkRelativeMeasuring->Checked());
    EXPECT_EQ(Displays->cbMeasurement->Text(), Menu(8353));

    // Ctrl+Tab typed on the shown dialog reaches its key handler, round the
    // six tabs.
    Displays->SetActiveControl(Displays->OKBtn);
    for (int t = 1; t <= 6; ++t) {
        PressKey(Displays->Widget(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->TabIndex(), t % 6);
    }
    EXPECT_EQ(Displays->ActiveControl(), Displays->OKBtn) << "the focus stays";

    // A chosen unit shows whole; a typed one takes five characters.
    TComboBox* unit = Displays->cbUnitsOfMeasure;
    EXPECT_EQ(unit->Text(), "Unit 1");
    unit->SetText("");
    unit->SetFocus();
    ASSERT_TRUE(unit->Focused());
    for (char c : std::string("abcdefg"))
        PressKey(Displays->Widget(), Qt::Key_A + (c - 'a'), {}, QString(QChar(c)));
    EXPECT_EQ(unit->Text(), "abcde");
    EXPECT_EQ(unit->ItemIndex(), -1);
    Displays->Hide();
}

} // namespace
} // namespace kardeno::test
