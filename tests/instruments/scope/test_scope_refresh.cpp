// The oscilloscope window's refresh pair, tool-bar events and cursor
// coupling, on the real window (headless) with recording launcher services
// whose settings handler runs the refresh pair as the launcher does.
#include "components/horaxis.h"
#include "components/readout.h"
#include "components/scrolbar.h"
#include "components/speedbtn.h"
#include "components/trigpos.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "core/marker_texts.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "menucore/menucore.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include "counting_kx520.h"
#include "driver/adkx520.h"

#include <QImage>

#include <memory>

namespace kardeno::test {
namespace {

// Counts the redraws and the glyph loads the refresh makes.
class CountingScope : public TScope {
public:
    using TScope::TScope;
    // The base method isn't called, so nothing is painted and a redraw shows only as a step in
    // Draws. Tests compare it with a value read just before the action.
    void DrawMeasurement() override { ++Draws; }
    int Draws = 0;
};

// A test calls Make() itself, because the channel count must be chosen before the window is
// created. Until then Window is null and only the services and the driver exist.
class ScopeRefreshTest : public CoreFixture {
protected:
    // One driver object is reached through three raw pointers: Driver, Services->Hardware and
    // MenuContext.Hardware. TearDown() frees it once, through Driver.
    void SetUp() override {
        CoreFixture::SetUp();
        Services = std::make_unique<TFakeLauncherServices>();
        Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
        Services->bStartingUp = false;
        InstallTestTextSource(&Texts);
        Driver = new CountingKX520(nullptr);
        Services->Hardware = Driver;
        MenuContext = TMenuContext{};
        MenuContext.Main = Services.get();
        MenuContext.Hardware = Driver;
    }
    // The order matters. The settings handler uses Window, so it is detached before the window
    // goes, and Setting() reads through Services, so the services are reset after that. Window is
    // null if a test never made one or has freed it already.
    void TearDown() override {
        Setting().OnSettingChanged = nullptr;
        if (Window) Window->Free();
        Driver->Free();
        MenuContext = TMenuContext{};
        InstallTestTextSource(nullptr);
        Services.reset();
        CoreFixture::TearDown();
    }
    // The window as the program makes it, its menus built, and the settings
    // handler running the refresh pair and clearing the marks afterwards.
    void Make(int channels) {
        // The count goes to the driver and to the global alike, and both are set before the window
        // is created.
        Driver->nChannels = uint16_t(channels);
        wInstrumentChannels = uint16_t(channels);
        for (int n = 1; n <= 4; ++n)
            Driver->bySigFigures[n] = 3;
        Window = Create<CountingScope>(nullptr);
        MenuContext.Scope = Window;
        Window->BuildMenus();
        // A setter called from inside the refresh pair enters this handler again, so Depth reaches
        // 2 while the outer run is still under way. The inner run clears all the marks before the
        // outer one goes on, so the rest of the outer run finds none of the marks it started with.
        Setting().OnSettingChanged = [this](TObject*) {
            ++Depth;
            MaxDepth = std::max(MaxDepth, Depth);
            Window->ApplySettings();
            Window->UpdateControls();
            for (int a = 0; a <= TSettings::AreaTrigger; ++a)
                Setting().bAreaChanged()[a] = false;
            --Depth;
        };
        Setting().EnableNotification();
        // Notification reports changes only; this first full run brings the new window in line
        // with settings that were there before it.
        Refresh();
    }
    // Every area marked, then the pair (as an activation does).
    void Refresh() {
        // The pair is called directly and not through the handler, so Refresh() itself doesn't
        // count in Depth or MaxDepth.
        for (int a = 0; a <= TSettings::AreaTrigger; ++a)
            Setting().bAreaChanged()[a] = true;
        Window->ApplySettings();
        Window->UpdateControls();
        for (int a = 0; a <= TSettings::AreaTrigger; ++a)
            Setting().bAreaChanged()[a] = false;
    }
    TSettings& Setting() { return *Services->Setting; }
    TApplicationSettings& App() { return *Services->asApplicationSetting; }
    TMenuItem* Bar(std::initializer_list<int> path) const {
        return MenuItemAt(Window->MainMenu, path);
    }

    std::unique_ptr<TFakeLauncherServices> Services;
    // Only these two numbers have words. The tests expect others as a letter and the number, such
    // as "a7633" or "m5228", which shows which text was asked for without fixing its wording. The
    // # gives way to the channel number, so "Top #" becomes "Top 1".
    TMarkerTexts Texts{{{7540, "Ch #"}, {21268, "Top #"}}};
    CountingKX520* Driver = nullptr;
    CountingScope* Window = nullptr;
    int Depth = 0;
    // The deepest nesting since it was last zeroed. Make() can raise it too, so a test that checks
    // it sets it to 0 first.
    int MaxDepth = 0;
};

// ------------------------------------------------------------ modes

TEST_F(ScopeRefreshTest, XYModeAndBack) {
    Make(2);
    TScope& w = *Window;
    // The two channels get different colours so that lime on a channel 2 element can only have
    // come from channel 1's setting.
    App().SetclChColor(1, clLime);
    App().SetclChColor(2, clRed);
    Setting().SetmMeasureMode(mCh12);
    EXPECT_EQ(w.Display->GraphDisplay->NumberHorDivs(), 10);
    // Stops only grows, and making the window and changing modes may already have raised it, so
    // the check below uses the difference.
    const int stops = Driver->Stops;
    Setting().SetmMeasureMode(mXY);
    EXPECT_EQ(w.Display->GraphDisplay->NumberHorDivs(), 8);
    EXPECT_TRUE(w.Display->GraphDisplay->bXYMode);
    EXPECT_EQ(w.Display->HorAxis->displayMode(), dmXY);
    EXPECT_EQ(w.Display->HorAxis->rSensitivity(), Setting().GetSensitivity(1));
    EXPECT_EQ(w.Display->clHorColor(), clLime);
    EXPECT_EQ(w.Display->GetChannelColor(2), clLime);
    EXPECT_EQ(w.UnitLabels[2]->Font()->Color(), clLime);
    // Channel 1 now gives the horizontal axis its sensitivity, so only channel 2 keeps a vertical
    // axis, and the horizontal popup becomes a channel menu instead of the timebase one.
    EXPECT_TRUE(w.Display->VerticalAxis(2)->Visible());
    EXPECT_FALSE(w.Display->VerticalAxis(1)->Visible());
    EXPECT_FALSE(w.ShowButtons[1]->Enabled());
    EXPECT_FALSE(w.ShowButtons[2]->Enabled());
    EXPECT_EQ(w.Display->HorPopupMenu(), w.ChannelAdjustMenu);
    // The window layout ran once (each run stops the polling once).
    EXPECT_EQ(Driver->Stops - stops, 1);
    Setting().SetmMeasureMode(mCh12);
    EXPECT_EQ(w.Display->GraphDisplay->NumberHorDivs(), 10);
    EXPECT_FALSE(w.Display->GraphDisplay->bXYMode);
    EXPECT_EQ(w.Display->HorPopupMenu(), w.HorizontalMenu);
}

// On an instrument whose top rate serves channel 1 alone, the first
// sample-frequency item is offered only in mCh1; XY lowers a frequency above
// the driver's maximum.
TEST_F(ScopeRefreshTest, TopRateOnlyForChannelOneAlone) {
    Make(2);
    Driver->bDoubleRate = true;
    // The same item is in two menus: first is the menu bar's, second the popup's. A change to one
    // without the other fails the pair comparison.
    auto topItems = [this] {
        return std::pair{Bar({smTimebase, 0, 0})->Enabled(),
                         MenuItemAt(Window->HorizontalMenu, {0, 0})->Enabled()};
    };
    // mCh1 stands in the middle so that the item is seen both coming on and going off again.
    for (auto [mode, offered] : {std::pair{mCh12, false}, {mCh1, true}, {mCh2, false}}) {
        Setting().SetmMeasureMode(mode);
        EXPECT_EQ(topItems(), std::pair(offered, offered)) << static_cast<int>(mode);
    }
    Setting().SetmMeasureMode(mCh1);
    // The frequency is set while channel 1 is alone, when the top rate is on offer. The switch to
    // XY then has to bring it within the driver's maximum.
    Setting().SetrSampleFrequency(100e6);
    Setting().SetmMeasureMode(mXY);
    EXPECT_EQ(topItems(), std::pair(false, false));
    EXPECT_LE(Setting().rSampleFrequency(), Driver->rMaxSampleFreq);
    // Without the limit the bar's item is always offered.
    Driver->bDoubleRate = false;
    // Changing bDoubleRate on the driver notifies nobody. The mode change is what runs the refresh
    // that reads it.
    Setting().SetmMeasureMode(mCh12);
    EXPECT_TRUE(topItems().first);
}

TEST_F(ScopeRefreshTest, MathNeedsBothChannelsAndMaskFollowsChannels) {
    Make(4);
    TScope& w = *Window;
    w.Show();
    Setting().SetctScopeCursorType(ctLargeCursors);
    Setting().SetmMeasureMode(mCh12);
    EXPECT_TRUE(w.ValuesWindow->Visible());
    // A set bit means a disabled channel, with channel 1 in the lowest bit. -4 is ...11100 in
    // binary, so channels 1 and 2 are free; -2, expected further down for mCh1, is ...11110, which
    // leaves only channel 1.
    EXPECT_EQ(w.ValuesWindow->DisabledChannelMask, -4);
    Setting().SetmmMathMode(mmCh1plusCh2);
    EXPECT_TRUE(w.MathButton->Enabled());
    EXPECT_TRUE(MenuItemAt(w.MathMenu, {2})->Enabled());
    // Channel 2 leaves: math off, its items and button disabled.
    Setting().SetmMeasureMode(mCh13);
    // The refresh changes the setting itself, not just the controls, so math stays off until it is
    // chosen again.
    EXPECT_EQ(Setting().mmMathMode(), mmNone);
    EXPECT_FALSE(w.MathButton->Enabled());
    for (int i = 2; i <= 4; ++i)
        EXPECT_FALSE(MenuItemAt(w.MathMenu, {i})->Enabled()) << i;
    EXPECT_FALSE(w.Display->GraphDisplay->TraceVisible[9]);
    Setting().SetmMeasureMode(mCh1);
    EXPECT_EQ(w.ValuesWindow->DisabledChannelMask, -2);
    // No cursor type: the values window closes.
    Setting().SetctScopeCursorType(ctNoCursors);
    EXPECT_FALSE(w.ValuesWindow->Visible());
    w.Hide();
}

TEST_F(ScopeRefreshTest, OnlyTheMarkedAreasArePushed) {
    Make(2);
    TScope& w = *Window;
    Setting().SetmMeasureMode(mCh12);
    TVerticalAxis& axis = *w.Display->VerticalAxis(2);
    // With notification on, SetGain() would run the pair at once, push the gain and clear the
    // marks, and there would be nothing left to tell apart.
    Setting().DisableNotification();
    Setting().SetGain(2, 2.5);
    // Writes every mark, so one left by SetGain() is wiped too and only the trigger area stays
    // set.
    for (int a = 0; a <= TSettings::AreaTrigger; ++a)
        Setting().bAreaChanged()[a] = a == TSettings::AreaTrigger;
    w.ApplySettings();
    EXPECT_NE(axis.rGain(), 2.5);
    // Channel areas are indexed by the channel number, so 2 marks channel 2. The same
    // ApplySettings() call now reaches both the axis and the trigger symbol.
    Setting().bAreaChanged()[2] = true;
    w.ApplySettings();
    EXPECT_EQ(axis.rGain(), 2.5);
    EXPECT_EQ(w.Display->TrigSymbol(2)->Gain(), 2.5);
    Setting().EnableNotification();
}

// ------------------------------------------------------------ trigger

TEST_F(ScopeRefreshTest, AndOrFollowTheFrequencyAndLevelItemsComeBack) {
    Make(2);
    TScope& w = *Window;
    Setting().SetrSampleFrequency(1e6);
    Setting().SettsTriggerSource(tsAnd);
    EXPECT_TRUE(MenuItemAt(w.TriggerMenu, {0, 7})->Enabled());
    // Make() and the settings above may already have nested the handler, so the count starts
    // afresh for the one change under test.
    MaxDepth = 0;
    // Twice the maximum rules out tsAnd, and the refresh replaces it with tsCh1. That setter
    // notifies in turn, which is where the second level comes from.
    Setting().SetrSampleFrequency(Driver->rMaxSampleFreq * 2);
    EXPECT_EQ(Setting().tsTriggerSource(), tsCh1);
    // The source change notified inside the refresh: the pair ran nested.
    EXPECT_EQ(MaxDepth, 2);
    for (TMenuItem* sources : {MenuItemAt(w.TriggerMenu, {0}), Bar({smTrigger, 0})}) {
        ASSERT_NE(sources, nullptr);
        EXPECT_FALSE(sources->Items(7)->Enabled());
        EXPECT_FALSE(sources->Items(8)->Enabled());
    }
    // The frequency is lowered first so that the And and Or items are no longer held off by it
    // when channel 1 comes back below.
    Setting().SetrSampleFrequency(1e6);
    Setting().SettsTriggerSource(tsExternal);
    // The popup's root and the bar's trigger entry have the same layout, so one set of indices
    // serves both.
    for (TMenuItem* t : {w.TriggerMenu->Items(), Bar({smTrigger})}) {
        for (int i = 2; i <= 6; ++i)
            EXPECT_FALSE(MenuItemAt(t, {1, i})->Enabled()) << i;
        EXPECT_FALSE(t->Items(2)->Enabled());
        EXPECT_FALSE(t->Items(3)->Enabled());
    }
    EXPECT_FALSE(w.Display->TrigSymbol(1)->Visible());
    EXPECT_FALSE(w.Display->TrigSymbol(2)->Visible());
    // Back to channel 1: everything reachable again.
    Setting().SettsTriggerSource(tsCh1);
    for (TMenuItem* t : {w.TriggerMenu->Items(), Bar({smTrigger})}) {
        for (int i = 2; i <= 6; ++i)
            EXPECT_TRUE(MenuItemAt(t, {1, i})->Enabled()) << i;
        EXPECT_TRUE(t->Items(2)->Enabled());
        EXPECT_TRUE(t->Items(3)->Enabled());
        EXPECT_TRUE(MenuItemAt(t, {0, 7})->Enabled());
    }
    EXPECT_TRUE(w.Display->TrigSymbol(1)->Visible());
    // A TV kind: external source item and level items off, back on after.
    Setting().SettkTriggerKind(tkTVLine);
    EXPECT_FALSE(MenuItemAt(w.TriggerMenu, {0, 5})->Enabled());
    EXPECT_FALSE(MenuItemAt(w.TriggerMenu, {2})->Enabled());
    Setting().SettkTriggerKind(tkRising);
    EXPECT_TRUE(MenuItemAt(w.TriggerMenu, {0, 5})->Enabled());
    EXPECT_TRUE(MenuItemAt(w.TriggerMenu, {2})->Enabled());
    Setting().SettsTriggerSource(tsOr);
    EXPECT_TRUE(w.Display->TrigSymbol(1)->Visible());
    EXPECT_TRUE(w.Display->TrigSymbol(2)->Visible());
    EXPECT_EQ(w.ReadoutBar->GetText(3), "a7633");
}

// ------------------------------------------------------------ views

TEST_F(ScopeRefreshTest, ChannelViewsAndTheirGlyphs) {
    Make(2);
    TScope& w = *Window;
    const Extended R = Setting().GetSensitivity(1);
    // Offset and gain belong to one view. Set quietly, they reach the window together when
    // notification comes back on, so the button never sees the new offset with the old gain. Tag
    // is read straight afterwards, without a Refresh().
    Setting().DisableNotification();
    Setting().SetOffset(1, R * 0.5);
    Setting().SetGain(1, 0.5);
    Setting().EnableNotification();
    TSpeedButton* b = w.FullViewBtns[1];
    EXPECT_EQ(b->Tag(), 2);
    EXPECT_EQ(b->Hint(), "Top 1");
    // No glyph load while the Tag stays: the same bitmap object keeps its
    // pixels when we mark one.
    b->Glyph()->Canvas->SetPixels(0, 0, clFuchsia);
    // Any setting that leaves offset and gain alone will do here: it runs the whole refresh, yet
    // the view and its Tag stay as they were.
    Setting().SetCoupling(1, 0);
    EXPECT_EQ(b->Glyph()->Canvas->Pixels(0, 0), clFuchsia);
    // Going from 0.5 to 0.51 is enough to leave the preset view. Tag moves from 2 to 4, and the
    // glyph load that follows overwrites the marked pixel.
    Setting().SetGain(1, 0.51);
    EXPECT_EQ(b->Tag(), 4);
    EXPECT_NE(b->Glyph()->Canvas->Pixels(0, 0), clFuchsia);

    // Four clicks from a user view return to it.
    Setting().DisableNotification();
    Setting().SetOffset(1, 1.3);
    Setting().SetGain(1, 1.7);
    Setting().EnableNotification();
    // Marks everything so that the button has taken in the new offset and gain before the first
    // click.
    Refresh();
    for (int i = 0; i < 4; ++i)
        w.FullViewButtonClick(b);
    EXPECT_EQ(Setting().GetOffset(1), 1.3);
    EXPECT_EQ(Setting().GetGain(1), 1.7);
    EXPECT_EQ(b->Tag(), 4);
}

TEST_F(ScopeRefreshTest, TimebaseViewAndOffsetItem) {
    Make(2);
    TScope& w = *Window;
    // The second step has gain 2 and so shows 1000 / 2 = 500 samples from 500 on, exactly the half
    // after the trigger: tag 1. The third shows the whole record: tag 2. With 1001 samples the 500
    // after the trigger are no longer half the record, and the otherwise equal view gets tag 5.
    struct {
        int32_t L, post;
        Extended g;
        int32_t offset;
        int32_t tag;
    } const steps[] = {
        {1000, 0, 1, 0, 4}, {1000, 500, 2, 500, 1}, {1000, 500, 1, 0, 2}, {1001, 500, 2, 500, 5}};
    for (const auto& st : steps) {
        Setting().DisableNotification();
        Setting().SetlRecordLength(st.L);
        Setting().SetlPostSamples(st.post);
        Setting().SetrHorGain(st.g);
        Setting().SetlHorOffset(st.offset);
        Setting().EnableNotification();
        EXPECT_EQ(w.TimebaseFullViewButton->Tag(), st.tag) << st.L << " " << st.post;
        // At gain 1 the whole record is in view and there is no offset to choose, so the item is
        // enabled only at other gains.
        EXPECT_EQ(MenuItemAt(w.HorizontalMenu, {3})->Enabled(), st.g != 1);
        EXPECT_EQ(Bar({smTimebase, 3})->Enabled(), st.g != 1);
    }
    EXPECT_EQ(w.TimebaseFullViewButton->Hint(), "a22489");
}

// A resize keeps the part of the record shown: 1,000 samples at 50 MHz with
// the trigger in the middle and the half after the trigger in view (0 to
// 10 us), through 1,100, 800 and 1,100 pixels wide.
TEST_F(ScopeRefreshTest, ResizeKeepsThePartOfTheRecordShown) {
    Make(2);
    TScope& w = *Window;
    // Shown (its first activation places it and brings back the scope's own
    // acquisition settings), then set up and sized.
    w.Show();
    Setting().DisableNotification();
    Setting().SetmMeasureMode(mCh12);
    Setting().SetrSampleFrequency(50e6);
    Setting().SetlRecordLength(1000);
    Setting().SetlPostSamples(500);
    Setting().SetrHorGain(2);
    Setting().SetlHorOffset(500);
    Setting().EnableNotification();
    w.SetBounds(0, 0, 1100, 700);
    THorizontalAxis* axis = w.Display->HorAxis;
    // First and last sample shown, the bar's view and the axis' end labels.
    auto shown = [&] {
        return std::vector<std::string>{
            std::to_string(Setting().lHorOffset()),
            std::to_string(Setting().lHorOffset() + RoundTo<int32_t>(1000 / Setting().rHorGain())),
            std::to_string(w.SizableScrollBar1->nPosition()),
            FloatToStr(w.SizableScrollBar1->rGain()),
            std::to_string(Setting().lPostSamples()),
            FloatToStr(w.TriggerPosBar1->rPreTrigValue()),
            axis->Labels(0)->Caption(),
            axis->Labels(10)->Caption()};
    };
    const std::vector<std::string> before = shown();
    // Comparing before with after would also pass if the start were wrong, so the start is tied to
    // fixed numbers.
    EXPECT_EQ(before[0], "500");
    EXPECT_EQ(before[1], "1000");
    EXPECT_EQ(before[4], "500"); // the trigger in the middle
    // Each width differs from the one before, starting from 1100, so every pass is a real resize.
    // Going there and back twice would bring out a rounding error that adds up.
    for (int width : {800, 1100, 800, 1100}) {
        w.SetBounds(0, 0, width, 700);
        // If the window refused the width, the comparison below would pass without any resize
        // having happened.
        EXPECT_EQ(w.Width(), width);
        EXPECT_EQ(shown(), before) << width;
    }
    w.Hide();
}

// ------------------------------------------------------------ texts

TEST_F(ScopeRefreshTest, ReadoutAndCaptionTexts) {
    Make(2);
    TScope& w = *Window;
    Setting().DisableNotification();
    Setting().SetrSampleFrequency(1e6);
    Setting().SetlRecordLength(1000);
    Setting().SetSensitivity(1, 0.2);
    Setting().SetSensitivity(2, 8);
    Setting().SetUnits(2, "V");
    // With auto ranging on, the button shows a fixed text instead of the range, as channel 1 does
    // further down, so it is off for the range captions.
    Setting().SetAutoRanging(1, false);
    Setting().SetAutoRanging(2, false);
    Setting().SetmMeasureMode(mCh12);
    Setting().EnableNotification();
    // The value is scaled with a prefix, 1e6 giving "1.00 M", and text number 6982 follows it
    // directly. In the same way a sensitivity of 0.2 becomes "200m" on the button.
    EXPECT_EQ(w.ReadoutBar->GetText(0), "1.00 Ma6982");
    EXPECT_EQ(w.ReadoutBar->GetText(1), "1000a7013");
    EXPECT_EQ(w.ReadoutBar->GetText(2), "m5228");
    EXPECT_EQ(w.AutoBtns[1]->Caption(), "200m");
    EXPECT_EQ(w.AutoBtns[2]->Caption(), "8.000" + Services->MenuTables.UnitsMenuTexts[0].Units);
    EXPECT_EQ(w.UnitLabels[2]->Caption(), " Ch 2\n V ");
    Setting().SetAutoRanging(1, true);
    EXPECT_EQ(w.AutoBtns[1]->Caption(), "a6703");
    EXPECT_TRUE(w.AutoBtns[1]->Down());
    Setting().SetmmMathMode(mmCh2MinCh1);
    EXPECT_EQ(w.ReadoutBar->GetText(2), "m5336");
    Setting().SettsTriggerSource(tsCh2);
    EXPECT_EQ(w.ReadoutBar->GetText(3), "Ch 2");
}

// ------------------------------------------------------------ buttons

TEST_F(ScopeRefreshTest, HoldRunAndOneShot) {
    Make(2);
    TScope& w = *Window;
    Setting().SetamAcquisitionMode(amContinuous);
    w.HoldRunButtonClick(w.HoldRunButton);
    EXPECT_EQ(Setting().amAcquisitionMode(), amHold);
    EXPECT_EQ(w.HoldRunButton->Hint(), "a24598");
    {
        // A fresh button loaded with the PLAY glyph serves as the reference: equal images show
        // that the hold state carries that glyph. It has no owner, so it is freed by hand.
        TSpeedButton* play = new TSpeedButton(nullptr);
        ASSERT_TRUE(LoadButtonGlyph(play, "PLAY", 2));
        EXPECT_EQ(w.HoldRunButton->Glyph()->Image(), play->Glyph()->Image());
        play->Free();
    }
    EXPECT_EQ(Bar({smMeasure, 8})->Caption(), "m2108");
    EXPECT_TRUE(Bar({smMeasure, 9})->Enabled());
    EXPECT_TRUE(w.OneShotButton->Enabled());
    w.HoldRunButtonClick(w.HoldRunButton);
    EXPECT_EQ(Setting().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(Bar({smMeasure, 8})->Caption(), "m2144");
    EXPECT_FALSE(Bar({smMeasure, 9})->Enabled());
    EXPECT_FALSE(w.OneShotButton->Enabled());

    // The spectrum window is entered in MenuContext, where the scope finds it, to check that its
    // one-shot button goes down along with the scope's.
    TSpectrum* spectrum = new TSpectrum(nullptr);
    MenuContext.Spectrum = spectrum;
    w.OneShotButtonClick(w.OneShotButton);
    EXPECT_EQ(Setting().amAcquisitionMode(), amOneShot);
    EXPECT_TRUE(w.OneShotButton->Down());
    ASSERT_NE(spectrum->OneShotButton, nullptr);
    EXPECT_TRUE(spectrum->OneShotButton->Down());
    // A second click must not act as a toggle: the mode stays one-shot and the button stays down.
    w.OneShotButtonClick(w.OneShotButton);
    EXPECT_EQ(Setting().amAcquisitionMode(), amOneShot);
    EXPECT_TRUE(w.OneShotButton->Down());
    w.HoldRunButtonClick(w.HoldRunButton);
    EXPECT_EQ(Setting().amAcquisitionMode(), amContinuous);
    // Cleared before the window is freed so that the context doesn't keep a pointer to a dead
    // object.
    MenuContext.Spectrum = nullptr;
    spectrum->Free();
}

TEST_F(ScopeRefreshTest, DragHoldsOnlyLongRecords) {
    Make(2);
    TScope& w = *Window;
    // Both sides of the limit: a record of 4096 samples stays in one-shot during the drag, and one
    // of 4097 is held.
    for (int32_t L : {4096, 4097}) {
        Setting().SetlRecordLength(L);
        Setting().SetamAcquisitionMode(amOneShot);
        w.StartAdjust(w.SizableScrollBar1);
        EXPECT_EQ(Setting().amAcquisitionMode(), L > 4096 ? amHold : amOneShot) << L;
        EXPECT_TRUE(w.Timer1->Enabled());
        // StartAdjust() remembers the mode and StopAdjust() puts it back, so the two calls go in
        // pairs. After either length the mode is one-shot again.
        w.StopAdjust(w.SizableScrollBar1);
        EXPECT_EQ(Setting().amAcquisitionMode(), amOneShot) << L;
        EXPECT_FALSE(w.Timer1->Enabled());
    }
    // A drag begun while running holds without the timer.
    Setting().SetamAcquisitionMode(amContinuous);
    w.StartAdjust(w.Display);
    EXPECT_EQ(Setting().amAcquisitionMode(), amHold);
    EXPECT_FALSE(w.Timer1->Enabled());
    w.StopAdjust(w.Display);
    EXPECT_EQ(Setting().amAcquisitionMode(), amContinuous);
}

TEST_F(ScopeRefreshTest, TimerRedrawsAHeldRecordOnce) {
    Make(2);
    CountingScope& w = *Window;
    Setting().SetamAcquisitionMode(amHold);
    // Read after the switch to hold, which may itself have caused a draw.
    const int draws = w.Draws;
    w.bRedrawPending = true;
    Setting().SetScopeRedrawNeeded(true);
    w.Timer1Timer(w.Timer1);
    EXPECT_EQ(w.Draws, draws + 1);
    EXPECT_FALSE(Setting().bScopeRedrawNeeded());
    EXPECT_FALSE(w.bRedrawPending);
    // The first tick cleared both flags, so a second one finds nothing to do.
    w.Timer1Timer(w.Timer1);
    EXPECT_EQ(w.Draws, draws + 1);
    // Running: nothing.
    Setting().SetamAcquisitionMode(amContinuous);
    w.bRedrawPending = true;
    Setting().SetScopeRedrawNeeded(true);
    w.Timer1Timer(w.Timer1);
    EXPECT_EQ(w.Draws, draws + 1);
    // While running, the tick leaves the request standing instead of using it up.
    EXPECT_TRUE(w.bRedrawPending);
}

TEST_F(ScopeRefreshTest, ReadButtonByChannelCountWithPollingAround) {
    for (int channels : {1, 2, 4}) {
        Make(channels);
        Services->Calls.clear();
        const int stops = Driver->Stops;
        const int starts = Driver->Starts;
        // One channel is measured whatever the instrument has, so the larger arguments expected
        // below can only come from the channel count. The mode change may log calls of its own,
        // hence the second clear.
        Setting().SetmMeasureMode(mCh1);
        Services->Calls.clear();
        Window->ReadWavButtonClick(Window->ReadWavButton);
        ASSERT_EQ(Services->Calls.size(), 1u);
        // Indexed by channel count, with one bit per channel in the arguments: 1 channel gives 1,
        // 2 give 3 and 4 give 15. Entries 0 and 3 aren't used by this loop; three channels are
        // tried after it and open no dialog.
        const char* want[] = {"", "OpenDataFileDialog(1,1,1)", "OpenDataFileDialog(1,3,3)", "",
                              "OpenDataFileDialog(1,15,15)"};
        EXPECT_EQ(Services->Calls[0], want[channels]);
        // The polling runs while the dialog is open (the launcher stops it
        // once a file is chosen) and starts again after it.
        EXPECT_EQ(Driver->Stops - stops, 0);
        EXPECT_EQ(Driver->Starts - starts, 1);
        // The same order as in TearDown(): the handler goes before the window it uses. The null
        // pointer keeps TearDown() from freeing the window twice if no other is made.
        Setting().OnSettingChanged = nullptr;
        Window->Free();
        Window = nullptr;
    }
    Make(3);
    Services->Calls.clear();
    Window->ReadWavButtonClick(Window->ReadWavButton);
    EXPECT_TRUE(Services->Calls.empty());
    // With the current signals: the present modes.
    App().SetbReadCurrentSignals(true);
    Window->ReadWavButtonClick(Window->ReadWavButton);
    ASSERT_EQ(Services->Calls.size(), 1u);
    EXPECT_EQ(Services->Calls[0], "OpenDataFileDialog(1," +
                                      std::to_string(int(Setting().mMeasureMode())) + "," +
                                      std::to_string(int(Setting().rmReferenceMode())) + ")");
}

TEST_F(ScopeRefreshTest, InterpolationMemoAndAverageButtons) {
    Make(2);
    TScope& w = *Window;
    App().SetitScopeInterpolation(itNone);
    // The button's Tag remembers the interpolation to switch to. From itStep a click goes to the
    // remembered itQuadratic, and the next goes back to itStep with Tag unchanged. From itNone a
    // click does nothing.
    w.InterpolationButton->SetTag(itQuadratic);
    w.InterpolationButtonClick(w.InterpolationButton);
    EXPECT_EQ(App().itScopeInterpolation(), itNone);
    App().SetitScopeInterpolation(itStep);
    w.InterpolationButtonClick(w.InterpolationButton);
    EXPECT_EQ(App().itScopeInterpolation(), itQuadratic);
    EXPECT_TRUE(w.InterpolationButton->Down());
    w.InterpolationButtonClick(w.InterpolationButton);
    EXPECT_EQ(App().itScopeInterpolation(), itStep);
    EXPECT_EQ(w.InterpolationButton->Tag(), itQuadratic);
    EXPECT_FALSE(w.InterpolationButton->Down());

    // The memo's caption depends on the language, so it is fixed before the memos are made.
    App().SetlAppLanguage(lEnglish);
    for (int i = 0; i < 3; ++i)
        w.CommentButtonClick(w.CommentButton);
    TCommentMemo* third = w.Display->MemoComponent->GetMemo(3);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(third->Caption()->Count(), 1);
    EXPECT_EQ(third->Caption()->Strings(0), "Memo 3");
    EXPECT_TRUE(w.Display->MemoPaintBox->Visible());

    Services->nScopeAveragingIndex = 4;
    // The handler is called directly, with no mouse click to move the button, so the test sets
    // Down first and the handler acts on it.
    w.AverageButton->SetDown(true);
    w.AverageButtonClick(w.AverageButton);
    EXPECT_EQ(Setting().nAveragingNumber(), 4);
    EXPECT_TRUE(w.AverageButton->Down());
    w.AverageButton->SetDown(false);
    w.AverageButtonClick(w.AverageButton);
    EXPECT_EQ(Setting().nAveragingNumber(), 0);
}

// ------------------------------------------------------------ cursors

// A cursor move is kept in the settings at once (a settings change before
// the next record puts the cursors where the settings keep them); the
// values follow at once only on hold or when the record is old.
TEST_F(ScopeRefreshTest, CursorMoveIsKeptAndRefreshesByAgeOfTheRecord) {
    TManualTimeSource clock;
    clock.Install();
    Make(2);
    TScope& w = *Window;
    w.Show();
    Setting().SetmMeasureMode(mCh12);
    Setting().SetctScopeCursorType(ctLargeCursors);
    ASSERT_TRUE(w.ValuesWindow->Visible());
    TCursorPositions& stored = Setting().ScopeCursors()[w.ValuesWindow->ActiveChannel];
    // Makes a record of the given age, moves the cursor and returns whether the values window was
    // refreshed. The -77 is a marker planted in both places: it must always be gone from the
    // settings, but disappears from the window only if the values were updated.
    auto moveAfter = [&](TAcquisitionMode mode, uint64_t ms) {
        Setting().SetamAcquisitionMode(mode);
        Setting().SetMeasureMoment(Now());
        clock.Advance(ms);
        stored.LeftCursorSampleNr = -77;
        w.ValuesWindow->LeftCursorIndex = -77;
        w.CursorsChange(w.Display);
        EXPECT_EQ(stored.LeftCursorSampleNr, w.Display->Cursors->LeftCursorSampleNr());
        return w.ValuesWindow->LeftCursorIndex != -77;
    };
    // While running, 100 ms is too young and 300 ms old enough, so the limit lies between them. On
    // hold an age of 0 is enough.
    EXPECT_FALSE(moveAfter(amContinuous, 100));
    EXPECT_TRUE(moveAfter(amContinuous, 300));
    EXPECT_TRUE(moveAfter(amHold, 0));
    // The markers follow the cursors in Yt mode.
    EXPECT_EQ(w.SizableScrollBar1->GetCursorMarker(1), w.Display->Cursors->LeftCursorSampleNr());
    w.Hide();
}

TEST_F(ScopeRefreshTest, ChannelSwitchesKeepEachChannelsCursors) {
    Make(2);
    TScope& w = *Window;
    w.Show();
    Setting().DisableNotification();
    Setting().SetlRecordLength(1000);
    Setting().SetlPostSamples(500);
    Setting().SetmMeasureMode(mCh12);
    Setting().SetctScopeCursorType(ctLargeCursors);
    Setting().EnableNotification();
    TVoltmeterValuesWindow& v = *w.ValuesWindow;
    TVoltSampleCursors& k = *w.Display->Cursors;
    ASSERT_EQ(v.ActiveChannel, 1);
    k.SetLeftCursorSampleNr(120);
    k.SetRightCursorSampleNr(480);
    // Read back from the cursors instead of repeating 120 and 480, so that the voltages are kept
    // too and the return to channel 1 can be compared with them.
    const TCursorPositions ch1{k.LeftCursorSampleNr(), k.RightCursorSampleNr(),
                               k.LeftCursorVoltValue(), k.RightCursorVoltValue()};
    // Channel 2 has a left voltage no range can give: default places.
    Setting().ScopeCursors()[2] = {10, 20, 200, -1};
    v.MeasureChButtonClick(v.ChannelButtons[2]);
    EXPECT_EQ(w.nValuesChannel, 2);
    // The stored 10 and 20 are dropped along with the impossible voltage. The default places are a
    // quarter and three quarters of the way from sample 500 to 1000: 500 + 125 and 500 + 375. The
    // left voltage becomes half the sensitivity.
    EXPECT_EQ(k.LeftCursorSampleNr(), 625);
    EXPECT_EQ(k.RightCursorSampleNr(), 875);
    EXPECT_DOUBLE_EQ(k.LeftCursorVoltValue(), Setting().GetSensitivity(2) / 2);
    v.MeasureChButtonClick(v.ChannelButtons[1]);
    EXPECT_EQ(k.LeftCursorSampleNr(), ch1.LeftCursorSampleNr);
    EXPECT_EQ(k.RightCursorSampleNr(), ch1.RightCursorSampleNr);
    EXPECT_EQ(k.LeftCursorVoltValue(), ch1.LeftCursorVoltValue);

    // Only channel 1 measured: the window goes back to it, and a later
    // cursor move still reaches the markers.
    Setting().SetmMeasureMode(mCh1);
    Setting().SetamAcquisitionMode(amHold);
    v.MeasureChButtonClick(v.ChannelButtons[2]);
    EXPECT_EQ(v.ActiveChannel, 1);
    EXPECT_EQ(w.nValuesChannel, 1);
    // With the change events left off, the cursor move below would never reach the scroll bar's
    // marker.
    EXPECT_TRUE(k.bOnChangeEnabled());
    k.SetLeftCursorSampleNr(300);
    EXPECT_EQ(w.SizableScrollBar1->GetCursorMarker(1), 300);
    // The window already shows the channel the cursors hold, which is no
    // longer measured: the events still come back on.
    Setting().DisableNotification();
    Setting().SetmMeasureMode(mCh2);
    // Unmarks the mode so that a refresh doesn't take it as changed. The window stays on channel 1
    // while only channel 2 is measured, and the handler is then called in just that state.
    Setting().bAreaChanged()[TSettings::AreaMode] = false;
    w.ValuesWindowChannelChange(&v);
    EXPECT_TRUE(k.bOnChangeEnabled());
    Setting().EnableNotification();

    // Closing the values window: state kept, cursors off.
    Setting().SetmMeasureMode(mCh1);
    TCloseAction action = caHide;
    w.ValuesWindowClose(&v, action);
    EXPECT_EQ(Setting().ctScopeCursorType(), ctNoCursors);
    EXPECT_FALSE(k.Visible());
    w.Hide();
}

TEST_F(ScopeRefreshTest, ApplyColorsPaintsTheShowButtonRing) {
    Make(2);
    TScope& w = *Window;
    TBitmap* glyph = w.ShowButtons[1]->Glyph();
    ASSERT_NE(glyph, nullptr);
    // The highest column read below is 87, so the glyph must be at least 88 pixels wide.
    ASSERT_GE(glyph->Width(), 88);
    const TColor before = glyph->Canvas->Pixels(59, 5);
    App().SetclChColor(1, clLime);
    w.ApplyColors();
    // These pixels lie on the ring in two places, columns 58 to 63 and the same shape 24 columns
    // further on. Pixel (59, 5) is within the first range but off the ring, so it must keep its
    // old colour.
    for (auto [x, y] : {std::pair{58, 2}, {63, 5}, {82, 2}, {87, 5}})
        EXPECT_EQ(glyph->Canvas->Pixels(x, y), clLime) << x << "," << y;
    EXPECT_EQ(glyph->Canvas->Pixels(59, 5), before);
}

} // namespace
} // namespace kardeno::test
