// The hysteresis dialog: the grid geometry, the rebuild for an instrument
// with more channels, show (edits of the channel not measured disabled) and
// hide (the help button back); and the sound dialog's lists and window kind.
#include "components/numedit.h"
#include "core/fake_services.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/soundset.h"
#include "platform/support_core.h"
#include "voltwindow_fixture.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// The pure layout function is checked without a form. Columns step by 128 pixels, a 120-wide edit
// plus a gap of 8, and rows by 42. With two channels, display 3 of channel 2 has its label at 8 +
// 8 + 128 = 144, 28 + 8 + 84 = 120. Its edit ends at 264, the frame at 272, and OK starts at 280.
TEST(HysteresisGrid, Geometry) {
    const TPoint origin(8, 28);
    for (int channels : {1, 2, 4}) {
        SCOPED_TRACE(channels);
        const THysteresisLayout l = LayHysteresisGrid(origin, channels, 13, 21, 80, 25, 6);
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d) {
                // Channels the instrument lacks keep empty rectangles.
                if (c > channels) {
                    EXPECT_TRUE(l.Edits[c][d].IsEmpty());
                    continue;
                }
                const TRect& label = l.Labels[c][d];
                const TRect& edit = l.Edits[c][d];
                EXPECT_EQ(label.Left, 8 + 8 + 128 * (c - 1));
                EXPECT_EQ(label.Top, 28 + 8 + 42 * (d - 1));
                EXPECT_EQ(edit.Left, label.Left);
                EXPECT_EQ(edit.Top, label.Bottom + 2);
                EXPECT_EQ(edit.Width(), 120);
            }
        const TRect& last = l.Edits[channels][3];
        EXPECT_EQ(l.Frame.Left, 8);
        EXPECT_EQ(l.Frame.Top, 28);
        EXPECT_EQ(l.Frame.Right, last.Right + 8);
        EXPECT_EQ(l.Frame.Bottom, last.Bottom + 8);
        EXPECT_EQ(l.OK.Left, l.Frame.Right + 8);
        EXPECT_EQ(l.Cancel.Left, l.OK.Left);
        EXPECT_EQ(l.Help.Left, l.OK.Left);
        EXPECT_EQ(l.ClientWidth, l.OK.Right + 8);
        // The taller of the button column and the frame sets the height, so neither is cut off.
        EXPECT_EQ(l.ClientHeight, std::max(l.Help.Bottom, l.Frame.Bottom) + 8);
    }
    // Four channels: the frame three columns wider than one.
    EXPECT_EQ(LayHysteresisGrid(origin, 4, 13, 21, 80, 25, 6).Frame.Width() -
                  LayHysteresisGrid(origin, 1, 13, 21, 80, 25, 6).Frame.Width(),
              3 * 128);
}

class HysteresisDialogTest : public VoltDialogFixture<THysteresisDialog> {
protected:
    // The dialog gets no owner. AfterConstruction is called by hand because plain new does not run
    // it, and the tests expect the grid to exist as soon as this returns.
    THysteresisDialog& Make() {
        Dlg = new THysteresisDialog(nullptr);
        Dlg->AfterConstruction();
        return *Dlg;
    }
    // Counts non-null slots over the full 4 by 3 grid, so a rebuild for fewer channels has to null
    // the slots it drops as well as remove their controls.
    int EditCount() const {
        int n = 0;
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                n += Dlg->HysteresisEdits[c][d] != nullptr;
        return n;
    }
};

TEST_F(HysteresisDialogTest, GridFollowsTheForm) {
    Make();
    EXPECT_EQ(Dlg->BuiltChannels(), 2);
    EXPECT_EQ(EditCount(), 6);
    // Positions are measured from the bevel as it stands on the form, so moving it does not break
    // the test. Its left offset is also the expected margin to the right of OK.
    const int L = Dlg->BorderBevel->Left();
    const int T = Dlg->BorderBevel->Top();
    EXPECT_EQ(Dlg->HysteresisLabels[2][3]->Left(), L + 8 + 128);
    EXPECT_EQ(Dlg->HysteresisLabels[2][3]->Top(), T + 8 + 84);
    TNumberEdit* last = Dlg->HysteresisEdits[2][3];
    EXPECT_EQ(last->Top(),
              Dlg->HysteresisLabels[2][3]->Top() + Dlg->HysteresisLabels[2][3]->Height() + 2);
    EXPECT_EQ(Dlg->BorderBevel->Left() + Dlg->BorderBevel->Width(),
              last->Left() + last->Width() + 8);
    EXPECT_EQ(Dlg->OKButton->Left(), L + Dlg->BorderBevel->Width() + 8);
    EXPECT_EQ(Dlg->ClientWidth(), Dlg->OKButton->Left() + Dlg->OKButton->Width() + L);
}

TEST_F(HysteresisDialogTest, RebuiltForMoreChannelsAndAllEditsFilled) {
    TDisplayGrid<TVoltDisplaySettings> records{};
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            records[c][d].rHysteresis = c * 10 + d;
    // A different value for each cell: channel 1 display 2 gets 12, channel 2 display 1 gets 21,
    // so swapped indexes would show.
    Make();
    FillHysteresisDialog(*Dlg, records, "Display");
    const int narrow = Dlg->ClientWidth();
    // Another instrument with four channels is found later.
    Driver->nChannels = 4;
    // The same dialog is filled again, so the fill itself must compare the driver's channel count
    // with the built grid and rebuild before it writes values.
    FillHysteresisDialog(*Dlg, records, "Display");
    ASSERT_EQ(Dlg->BuiltChannels(), 4);
    EXPECT_EQ(EditCount(), 12);
    EXPECT_EQ(Dlg->ClientWidth(), narrow + 2 * 128);
    // The caption gives the display first, then the channel.
    EXPECT_EQ(Dlg->HysteresisLabels[4][2]->Caption(), "Display 2,4");
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            EXPECT_EQ(Dlg->HysteresisEdits[c][d]->Value(), c * 10 + d);
            // The L suffix keeps the division in long double, so 4 + 3 / 10.0L can match the
            // literal 4.3L below.
            Dlg->HysteresisEdits[c][d]->SetValue(c + d / 10.0L);
        }
    StoreHysteresis(*Dlg, records);
    EXPECT_EQ(records[4][3].rHysteresis, 4.3L);
    EXPECT_EQ(records[1][1].rHysteresis, 1.1L);
    // Back to two: the show rebuilds, and channels 3 and 4 are not touched.
    Driver->nChannels = 2;
    Dlg->FormShow(Dlg);
    EXPECT_EQ(EditCount(), 6);
    // With two channels built, storing must pass over the null slots of channels 3 and 4; record
    // 4,3 keeps the 4.3 stored before.
    StoreHysteresis(*Dlg, records);
    EXPECT_EQ(records[4][3].rHysteresis, 4.3L);
}

TEST_F(HysteresisDialogTest, ShowDisablesTheChannelNotMeasured) {
    Make();
    struct Case {
        TMeasureMode Mode;
        bool Ch1, Ch2;
    };
    const Case cases[] = {{mCh1, true, false}, {mCh2, false, true}, {mCh12, true, true}};
    for (const Case& k : cases) {
        // The mode is set before FormShow, which reads it. One dialog serves all three cases, so
        // showing must also enable again what the previous case disabled.
        Services->Setting->SetmMeasureMode(k.Mode);
        Dlg->FormShow(Dlg);
        for (int d = 1; d <= 3; ++d) {
            // Unary plus makes the mode print as a number in a failure message.
            EXPECT_EQ(Dlg->HysteresisEdits[1][d]->Enabled(), k.Ch1) << +k.Mode;
            EXPECT_EQ(Dlg->HysteresisEdits[2][d]->Enabled(), k.Ch2) << +k.Mode;
        }
    }
    // A one-channel instrument in mCh1 has no channel-2 edits to disable.
    Driver->nChannels = 1;
    // mCh1 would disable channel 2, whose slots are null here, so FormShow must check for them.
    Services->Setting->SetmMeasureMode(mCh1);
    Dlg->FormShow(Dlg);
    EXPECT_TRUE(Dlg->HysteresisEdits[1][1]->Enabled());
}

TEST_F(HysteresisDialogTest, HidingShowsTheHelpButtonAgain) {
    Make();
    // Hidden beforehand, so a visible button at the end can come only from showing and hiding the
    // dialog.
    Dlg->HelpButton->SetVisible(false);
    Dlg->Show();
    Dlg->Hide();
    EXPECT_TRUE(Dlg->HelpButton->Visible());
    EXPECT_EQ(Dlg->Position(), poScreenCenter);
}

TEST_F(HysteresisDialogTest, SoundDialogListsAndWindowKind) {
    // Created without an owner, hence the Free at the end.
    auto* sound = new TSoundSettingsDialog(nullptr);
    sound->AfterConstruction();
    for (TComboBox* box : {sound->HighSoundComboBox, sound->LowSoundComboBox,
                           sound->PassSoundComboBox, sound->FailSoundComboBox}) {
        EXPECT_EQ(box->Items()->Count(), 8);
        EXPECT_EQ(box->Items()->Strings(7), "10 kHz");
    }
    // Construction fills the four sound lists but leaves the output list empty.
    EXPECT_EQ(sound->SoundOutputComboBox->Items()->Count(), 0);
    EXPECT_EQ(sound->BorderIcons(), 0u);
    EXPECT_EQ(sound->FormStyle(), fsStayOnTop);
    EXPECT_EQ(sound->Position(), poScreenCenter);
    EXPECT_FALSE(sound->HelpBtn->Visible());
    EXPECT_EQ(sound->OKBtn->ModalResult(), mrOk);
    sound->Free();
}

} // namespace
} // namespace kardeno::test
