// The spectrum analyzer's horizontal axis-type and THD presentation
// commands.
#include "instruments/menus/hndlmnu2.h"

#include "support_menus.h"

#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class SpectrumCommands : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        StartUp();
    }
    TSettings& S() { return *Services->Setting; }
    int Recomputed() const {
        return static_cast<int>(
            std::count(MenuLog.begin(), MenuLog.end(), "Spectrum.ProcessNewMeasurement"));
    }
};

TEST_F(SpectrumCommands, AxisTypes) {
    struct Case {
        int Item;
        int32_t Length;
        TSpectrumAxisType Want;
        int32_t WantLength;
        Extended WantFrequency;
    };
    const std::vector<Case> cases = {
        {2, 1024, atOctaves, 2048, 45254},       {2, 16384, atOctaves, 16384, 45254},
        {3, 16384, atThirdOctaves, 8192, 45254}, {3, 1024, atThirdOctaves, 8192, 45254},
        {1, 1024, atLogarithmic, 1024, 1e6},     {0, 1024, atLinear, 1024, 1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Item);
        S().SetatSpectrumHorAxisType(c.Item == 0 ? atLogarithmic : atLinear);
        S().SetlRecordLength(c.Length);
        S().SetrSampleFrequency(1e6);
        SpectrumHorAxisTypeClickHandler(SpectrumBar({6, 5, c.Item}));
        EXPECT_EQ(S().atSpectrumHorAxisType(), c.Want);
        EXPECT_EQ(S().lRecordLength(), c.WantLength);
        EXPECT_EQ(S().rSampleFrequency(), c.WantFrequency);
    }
    EXPECT_EQ(Recomputed(), 0);
}

TEST_F(SpectrumCommands, LeavingTheOctaveAxesGivesBackTheUsersTimeBase) {
    // From either band axis, over the other, back to a linear or logarithmic
    // axis: the sample frequency and length the user had, and the whole
    // record transformed, so the length keys step from it.
    const struct {
        std::vector<int> Items;
        TSpectrumAxisType Want;
    } paths[] = {{{3, 0}, atLinear}, {{2, 3, 1}, atLogarithmic}, {{3, 2, 0}, atLinear}};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.Items.size());
        S().SetatSpectrumHorAxisType(atLinear);
        S().SetrSampleFrequency(100e3);
        S().SetlRecordLength(2048);
        S().SetlPostSamples(2048);
        for (int item : p.Items) {
            // Each axis is chosen from the Frequency menu, which opens
            // enabled for the axis shown.
            EnableSpectrumHorizontalItems(SpectrumBar({6}));
            SpectrumHorAxisTypeClickHandler(SpectrumBar({6, 5, item}));
            EXPECT_EQ(S().lPostSamples(), S().lRecordLength()) << item;
        }
        EXPECT_EQ(S().atSpectrumHorAxisType(), p.Want);
        EXPECT_EQ(S().rSampleFrequency(), 100e3);
        EXPECT_EQ(S().lRecordLength(), 2048);
        // Every length and sample frequency can be chosen again at once,
        // without the menu opened in between: the length keys click these
        // items.
        const TMenuItem* lengths = SpectrumBar({6, 1});
        ASSERT_GE(lengths->Count(), 3);
        for (int i = 0; i < lengths->Count(); ++i)
            EXPECT_TRUE(lengths->Items(i)->Enabled()) << i;
        EXPECT_TRUE(SpectrumBar({6, 0})->Enabled());
    }
    // On the third octaves the shorter lengths cannot be chosen, from the
    // moment the axis is.
    SpectrumHorAxisTypeClickHandler(SpectrumBar({6, 5, 3}));
    EXPECT_FALSE(SpectrumBar({6, 0})->Enabled());
    EXPECT_FALSE(SpectrumBar({6, 1})->Items(SpectrumBar({6, 1})->Count() - 1)->Enabled());
    SpectrumHorAxisTypeClickHandler(SpectrumBar({6, 5, 0}));
    // A linear axis chosen again keeps what the user set since.
    S().SetrSampleFrequency(20e3);
    SpectrumHorAxisTypeClickHandler(SpectrumBar({6, 5, 0}));
    EXPECT_EQ(S().rSampleFrequency(), 20e3);
}

TEST_F(SpectrumCommands, HoldRecomputesOnceWhateverTheSender) {
    S().SetamAcquisitionMode(amHold);
    SpectrumHorAxisTypeClickHandler(SpectrumBar({6, 5, 1}));
    EXPECT_EQ(Recomputed(), 1);
    SpectrumHorAxisTypeClickHandler(Bar({6, 5}));
    EXPECT_EQ(Recomputed(), 2);
}

TEST_F(SpectrumCommands, ThdPresentation) {
    S().SetTHDPresentation(tpPercentage);
    ThdPresentMenuItemClickHandler(SpectrumBar({1, 15, 0}));
    EXPECT_EQ(S().THDPresentation(), tpdB);
    ThdPresentMenuItemClickHandler(SpectrumBar({1, 15, 1}));
    EXPECT_EQ(S().THDPresentation(), tpPercentage);
    ThdPresentMenuItemClickHandler(SpectrumBar({1, 14, 0}));
    ThdPresentMenuItemClickHandler(Bar({1, 15}));
    EXPECT_EQ(S().THDPresentation(), tpPercentage);
}

} // namespace
