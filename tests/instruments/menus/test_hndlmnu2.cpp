// The spectrum analyzer's check marks when its menus open: the bar's
// submenus by their handle (the window's WM_INITMENUPOPUP) and its
// horizontal popup, with the axis-type enabling.
#include "instruments/menus/hndlmnu2.h"

#include "support_menus.h"

#include "instruments/menus/spectrummenus.h"
#include "instruments/shared/fft.h"
#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using Items = std::vector<int>;

// Checks that opening a spectrum analyzer submenu brings its check, enable and visible states in
// line with the settings. A test starts the fixture, writes settings, calls Open with the item's
// index path, then compares the marked or disabled item indexes with the expected ones. StartUp
// has to come first, because the settings and the menu bar are reached through objects it
// prepares. Marks persist between openings, so several tests put an item in the opposite state
// beforehand to show that the handler changed it.
class SpectrumMenuMarks : public MenuFixture {
protected:
    // FFTLength is a global that outlives the fixture. One test leaves it at 1000, so it is put
    // back to 512 here before the next test runs.
    void TearDown() override {
        FFTLength = 512;
        MenuFixture::TearDown();
    }
    TSettings& S() { return *Services->Setting; }
    TApplicationSettings& App() { return *Services->asApplicationSetting; }
    // The FFT lengths 32768 down to 64, no more.
    void StartWithFFTLengths(const TDriverSetup& setup = {}) {
        StartUp(setup, [](TMenuTables& t) {
            for (int i = 0; i <= t.FFTLengthMenuValues.HighIndex; ++i)
                t.FFTLengthMenuValues[i].Value = i < 10 ? Extended(32768 >> i) : 0;
        });
    }
    // The path holds menu indexes from the bar downwards, so {6, 1} is item 1 of submenu 6. The
    // submenu is passed on by its handle, as a window message would do. A failed assertion leaves
    // this helper but not the calling test.
    void Open(std::initializer_list<int> path) {
        TMenuItem* item = SpectrumBar(path);
        ASSERT_NE(item, nullptr);
        UpdateSpectrumMenuPopup(item->Handle());
    }
    // A null menu gives an empty list, so a wrong path shows up as a mismatch with the expected
    // indexes instead of a crash.
    static Items Checked(const TMenuItem* menu) {
        Items checked;
        for (int i = 0; menu && i < menu->Count(); ++i)
            if (menu->Items(i)->Checked()) checked.push_back(i);
        return checked;
    }
    static Items Disabled(const TMenuItem* menu) {
        Items disabled;
        for (int i = 0; menu && i < menu->Count(); ++i)
            if (!menu->Items(i)->Enabled()) disabled.push_back(i);
        return disabled;
    }
};

TEST_F(SpectrumMenuMarks, MeasureMarksByTheChannelCount) {
    struct Case {
        uint16_t Channels;
        TMeasureMode Mode;
        Items Want; // checked among items 0..4
        bool Item4Visible;
    };
    // Item 4 stands for both channels on a two-channel instrument: mCh12 and mXY mark it alone.
    // With four channels it is hidden and each measured channel has its own mark, so mCh12 gives
    // {0, 1} and mCh13 gives {0, 2}.
    const std::vector<Case> cases = {
        {2, mCh2, {1}, true},  {2, mCh1, {0}, true},      {2, mCh12, {4}, true},
        {2, mXY, {4}, true},   {4, mCh13, {0, 2}, false}, {4, mCh12, {0, 1}, false},
        {4, mCh4, {3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channels << " channels, mode " << int(c.Mode));
        // The channel count is fixed at StartUp, so each case rebuilds the whole fixture by hand.
        // The framework's own SetUp and TearDown still bracket the loop, which keeps the calls
        // paired.
        TearDown();
        SetUp();
        TDriverSetup setup;
        setup.Channels = c.Channels;
        StartUp(setup);
        // Starts item 4 with the wrong visibility, so the expectation below holds only if opening
        // the menu corrects it.
        SpectrumBar({1, 4})->SetVisible(!c.Item4Visible);
        S().SetmMeasureMode(c.Mode);
        Open({1});
        Items marks;
        for (int i : Checked(SpectrumBar({1})))
            if (i <= 4) marks.push_back(i);
        EXPECT_EQ(marks, c.Want);
        EXPECT_EQ(SpectrumBar({1, 4})->Visible(), c.Item4Visible);
    }
}

TEST_F(SpectrumMenuMarks, OtherModesLeaveTheTwoChannelMarksAlone) {
    StartUp();
    S().SetmMeasureMode(mCh2);
    Open({1});
    S().SetmMeasureMode(mNone);
    Open({1});
    // The list is in ascending order, so a first entry of 1 also proves that item 0 is unmarked
    // after mNone.
    EXPECT_EQ(Checked(SpectrumBar({1})).front(), 1);
}

TEST_F(SpectrumMenuMarks, MeasureFlagsThdAveragingAndHarmonics) {
    StartUp();
    S().SetbFFTMaxValues(true);
    S().SetbIsolateHarmonics(false);
    S().SetTHDPresentation(tpPercentage);
    S().SetnFFTAveragingNumber(7);
    Open({1});
    Open({1, 15});
    Open({1, 9});
    EXPECT_TRUE(SpectrumBar({1, 11})->Checked());
    EXPECT_FALSE(SpectrumBar({1, 17})->Checked());
    EXPECT_EQ(Checked(SpectrumBar({1, 15})), Items{1});
    EXPECT_EQ(Checked(SpectrumBar({1, 9})), Items{7});
    // An index past a shortened list checks nothing and raises nothing.
    TMenuItem* averaging = SpectrumBar({1, 9});
    while (averaging->Count() > 10)
        averaging->Delete(averaging->Count() - 1);
    // At most items 0 to 9 are left, so index 19 has no item. The earlier mark on item 7 must also
    // go, which the empty list shows.
    S().SetnFFTAveragingNumber(19);
    EXPECT_NO_THROW(Open({1, 9}));
    EXPECT_EQ(Checked(averaging), Items{});

    ASSERT_EQ(SpectrumBar({1, 14})->Count(), 9);
    // The marked position is not the count itself: 10 harmonics mark item 4 and 7 harmonics mark
    // item 8. Reading the count back first makes sure the setting took the value unchanged.
    for (auto [count, item] : std::vector<std::pair<int32_t, int>>{{10, 4}, {7, 8}}) {
        SCOPED_TRACE(count);
        S().SetnNrHarmonics(count);
        ASSERT_EQ(S().nNrHarmonics(), count);
        Open({1, 14});
        EXPECT_EQ(Checked(SpectrumBar({1, 14})), Items{item});
    }
}

TEST_F(SpectrumMenuMarks, AxisTypeEnablingOfSampleFrequencyAndFFTLengths) {
    StartWithFFTLengths();
    TMenuItem* lengths = SpectrumBar({6, 1});
    ASSERT_EQ(lengths->Count(), 10);
    TPopupMenu popup(nullptr);
    // The popup gets its own copy of the items, so a refresh of the bar does not reach it. That is
    // why the bar is refreshed through Open and the popup through its handler.
    CopyMenuItems(&popup, SpectrumBar({6}), popup.Items());
    struct Case {
        TSpectrumAxisType Type;
        bool FrequencyEnabled;
        Items DisabledLengths;
    };
    // Item i holds length 32768 >> i. Octaves disable items 5 and up, leaving 2048 (item 4) as the
    // shortest length; third octaves disable items 3 and up, leaving 8192 (item 2). The linear
    // case follows them, so it also proves that disabled items are enabled again.
    const std::vector<Case> cases = {
        {atOctaves, false, {5, 6, 7, 8, 9}},
        {atThirdOctaves, false, {3, 4, 5, 6, 7, 8, 9}},
        {atLinear, true, {}},
        {atLogarithmic, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        S().SetatSpectrumHorAxisType(c.Type);
        Open({6});
        Open({6, 5});
        SpectrumHorizontalMenuPopupHandler(&popup);
        EXPECT_EQ(SpectrumBar({6, 0})->Enabled(), c.FrequencyEnabled);
        EXPECT_EQ(Disabled(lengths), c.DisabledLengths);
        EXPECT_EQ(Checked(SpectrumBar({6, 5})), Items{int(c.Type)});
        EXPECT_EQ(MenuItemAt(&popup, {0})->Enabled(), c.FrequencyEnabled);
        EXPECT_EQ(Disabled(MenuItemAt(&popup, {1})), c.DisabledLengths);
        EXPECT_EQ(Checked(MenuItemAt(&popup, {5})), Items{int(c.Type)});
    }
}

TEST_F(SpectrumMenuMarks, FFTLengthAndSampleFrequencyMarks) {
    StartWithFFTLengths();
    TPopupMenu popup(nullptr);
    CopyMenuItems(&popup, SpectrumBar({6}), popup.Items());
    // 512 is 32768 >> 6, hence item 6. The table has no 1000, and the mark then falls on item 9,
    // the last one.
    for (auto [length, item] :
         std::vector<std::pair<int32_t, int>>{{512, 6}, {32768, 0}, {1000, 9}}) {
        SCOPED_TRACE(length);
        FFTLength = length;
        Open({6, 1});
        SpectrumHorizontalMenuPopupHandler(&popup);
        EXPECT_EQ(Checked(SpectrumBar({6, 1})), Items{item});
        EXPECT_EQ(Checked(MenuItemAt(&popup, {1})), Items{item});
    }
    const auto& table = Services->MenuTables.SampleFreqMenuValues;
    int user = UserItem(table, 0);
    ASSERT_GT(user, 0);
    // A frequency from the table marks its own index. 1234.5 is expected on the item found by
    // UserItem instead.
    for (auto [fs, item] :
         std::vector<std::pair<Extended, int>>{{table[1].Value, 1}, {1234.5L, user}}) {
        SCOPED_TRACE(double(fs));
        S().SetrSampleFrequency(fs);
        Open({6, 0});
        SpectrumHorizontalMenuPopupHandler(&popup);
        EXPECT_EQ(Checked(SpectrumBar({6, 0})), Items{item});
        EXPECT_EQ(Checked(MenuItemAt(&popup, {0})), Items{item});
    }
}

TEST_F(SpectrumMenuMarks, ChannelMenusSetMenuChannelOnlyForTheInstrumentsChannels) {
    StartUp(); // two channels
    S().SetAutoRanging(2, false);
    S().SetSensitivity(2, 2);
    S().SetCoupling(2, 1);
    S().SetAxisType(2, 1);
    // The first element spells out its type so that the compiler can deduce the list's element
    // type; a bare {3, 0} gives it nothing to deduce from. MenuChannel is cleared on each pass, so
    // every one of these submenus must set it by itself.
    for (auto path : {std::initializer_list<int>{3}, {3, 0}, {3, 1}, {3, 5}}) {
        ScopeWindow->MenuChannel = 0;
        Open(path);
        EXPECT_EQ(ScopeWindow->MenuChannel, 2);
    }
    // Sensitivity 2 lands on item 4, so that value is not an item index, while coupling 1 and axis
    // type 1 mark item 1. With auto ranging on, the last sensitivity item is marked instead.
    EXPECT_EQ(Checked(SpectrumBar({3, 0})), Items{4});
    EXPECT_EQ(Checked(SpectrumBar({3, 1})), Items{1});
    EXPECT_EQ(Checked(SpectrumBar({3, 5})), Items{1});
    S().SetAutoRanging(2, true);
    Open({3, 0});
    EXPECT_EQ(Checked(SpectrumBar({3, 0})), Items{SpectrumBar({3, 0})->Count() - 1});
    // Channel 3 on a two-channel instrument: nothing.
    ScopeWindow->MenuChannel = 0;
    // Clears both coupling marks beforehand, so a mark found afterwards could only come from the
    // handler.
    SpectrumBar({4, 1, 0})->SetChecked(false);
    SpectrumBar({4, 1, 1})->SetChecked(false);
    Open({4});
    Open({4, 1});
    EXPECT_EQ(ScopeWindow->MenuChannel, 0);
    EXPECT_EQ(Checked(SpectrumBar({4, 1})), Items{});
}

TEST_F(SpectrumMenuMarks, CursorsReferencesSettingsAndThePrintItem) {
    StartUp();
    S().SetctSpectrumCursorType(ctSmallCursors);
    S().SetctScopeCursorType(ctLargeCursors);
    S().SetrmReferenceMode(rmRef1);
    S().SetbScaleReferences(false);
    Services->bReferencesFromFile = true;
    App().SetbRealisticLogRange(false);
    App().SetitSpectrumInterpolation(itLinear);
    Services->bPrinterAvailable = false;
    Open({7});
    Open({8});
    Open({9, 3});
    Open({9, 4});
    EXPECT_EQ(Checked(SpectrumBar({7})), Items{3});
    EXPECT_EQ(Checked(SpectrumBar({8})), Items{2});
    EXPECT_TRUE(SpectrumBar({8, 6})->Enabled());
    EXPECT_EQ(Checked(SpectrumBar({9, 3})), Items{1});
    EXPECT_EQ(Checked(SpectrumBar({9, 4})), Items{1});
    // The print item sits in submenu 0, which this test never opens: opening the other submenus is
    // enough to refresh it.
    EXPECT_FALSE(SpectrumBar({0, 9})->Enabled());
    App().SetitSpectrumInterpolation(itQuadratic);
    Services->bPrinterAvailable = true;
    Open({10});
    Open({9, 4});
    // Linear and quadratic interpolation share item 1, so the mark stays where it was.
    EXPECT_EQ(Checked(SpectrumBar({9, 4})), Items{1});
    EXPECT_TRUE(SpectrumBar({0, 9})->Enabled());
}

TEST_F(SpectrumMenuMarks, TheWindowRefreshesOnItsInitMenuPopup) {
    StartUp();
    S().SetTHDPresentation(tpdB);
    // Sends the real message to the window, where the other tests call the update function
    // directly. The submenu's handle travels in WPARAM.
    SpectrumWindow->Perform(WM_INITMENUPOPUP, static_cast<WPARAM>(SpectrumBar({1, 15})->Handle()));
    EXPECT_EQ(Checked(SpectrumBar({1, 15})), Items{0});
}

} // namespace
