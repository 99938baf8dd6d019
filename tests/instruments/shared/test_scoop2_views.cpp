// The oscilloscope's zoom history and its undo (also serving the recorder's
// and the spectrum analyzer's zoom buttons), the time-base views, the
// display clicks and the automatic set-up start and stop.
#include "scoop2_fixture.h"

#include "instruments/recorder/trans.h"
#include "instruments/spectrum/spectrum.h"
#include "platform/buttons.h"

#include <map>
#include <sstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {} // namespace

// ------------------------------------------------------------ zoom history

class ScopeZoomHistory : public Scoop2Fixture {
protected:
    // Each test starts with gain 1 and offset 0 on four channels, so a restored gain tells which
    // recorded view it came from.
    void SetUp() override {
        Scoop2Fixture::SetUp();
        for (int ch = 1; ch <= 4; ++ch) {
            S().SetGain(ch, 1);
            S().SetOffset(ch, 0);
        }
        // UndoZoom picks the history by the component in PopupFrom. With any component other than
        // a known zoom button it does nothing, so the oscilloscope's own button must be named
        // here.
        Window->PopupFrom = Window->ZoomButton();
    }
    // A zoom to channel gains g and horizontal gain g, from the trigger.
    void ZoomTo(Extended g) {
        // Clearing the whole record first drops the start and offsets that an earlier zoom left;
        // only the gains are then filled in.
        Window->Zoom = {};
        Window->Zoom.rZoomGain = {{g, g, g, g}};
        Window->Zoom.rZoomHorGain = g;
        ZoomBoxFinished(C, nullptr);
    }
};

// The history has entry 0 for the view of creation and entries 1 to 9 for views before a zoom.
// Zoom 1 fills entry 1 and zoom 9 fills entry 9; the tenth finds no room and records nothing.
TEST_F(ScopeZoomHistory, TenZoomsRecordNineViews) {
    // Lifts the vertical limit above 11, the largest gain used. At the limit of 4 met in the next
    // test the later zooms would all end at the same gain and could not be told apart.
    MaxVertical = 100;
    for (int k = 1; k <= 10; ++k) {
        ZoomTo(k + 1); // the view before zoom k has gain k
        EXPECT_EQ(View.nZoomHistoryIndex, std::min(k, 9));
        EXPECT_TRUE(Window->UndoEnabled);
    }
    EXPECT_EQ(S().GetGain(1), 11);
    std::vector<Extended> restored;
    // The views before the zooms had gains 1 to 10, but the one with gain 10 was not recorded. So
    // the first undo goes from 11 straight to 9, and the ninth reaches 1.
    for (int u = 1; u <= 9; ++u) {
        UndoZoom(C);
        restored.push_back(S().GetGain(1));
        EXPECT_EQ(S().rHorGain(), S().GetGain(1));
        EXPECT_EQ(S().GetGain(2), S().GetGain(1));
        // Undo stays enabled while the index is above 0, so it is switched off by the ninth undo,
        // which brings the index from 1 to 0.
        EXPECT_EQ(Window->UndoEnabled, u < 9) << u;
    }
    EXPECT_EQ(restored, (std::vector<Extended>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(View.nZoomHistoryIndex, 0);
    // Further undos restore entry 0, the view of creation.
    S().SetGain(1, 3);
    // With the index at 0 an undo still restores a view, here gain 1 over the 3 set by hand, and
    // the index must not drop below 0.
    UndoZoom(C);
    EXPECT_EQ(S().GetGain(1), 1);
    EXPECT_EQ(View.nZoomHistoryIndex, 0);
}

// A gain above the limit is cut, and its offset is scaled by the same factor. Channels outside the
// measure mode keep their settings, and the horizontal offset is worked out from the zoom's start
// time.
TEST_F(ScopeZoomHistory, GainCappedAndOffsetFromTheZoomStart) {
    S().SetlRecordLength(10000);
    S().SetptPreTrigKind(ptPercentage);
    // Half of 10000 samples lie after the trigger, which puts the trigger at sample 10000 - 5000 =
    // 5000.
    S().SetrPreTrigValue(50);
    ASSERT_EQ(S().lPostSamples(), 5000);
    S().SetrSampleFrequency(1e6);
    S().SetmMeasureMode(mCh1);
    // A gain that is neither 1 nor the zoom's 2 shows that channel 2 was left alone, not reset or
    // zoomed.
    S().SetGain(2, 1.5);
    // Time counts from the trigger: -0.0001 s at 1 MHz is -100 samples, so the view starts at
    // sample 5000 - 100 = 4900.
    Window->Zoom.rZoomStart = -0.0001L;
    Window->Zoom.rZoomHorGain = 5;
    // Gain 8 is cut to the limit of 4, so channel 1's offset of 0.5 becomes 0.5 x 4 / 8 = 0.25.
    Window->Zoom.rZoomGain = {{8, 2, 2, 2}};
    Window->Zoom.rZoomOffset = {{0.5, -1, -1, -1}};
    Calls.clear();
    ZoomBoxFinished(C, nullptr);
    EXPECT_EQ(S().GetGain(1), 4);
    EXPECT_EQ(S().GetOffset(1), 0.25);
    EXPECT_EQ(S().GetGain(2), 1.5) << "channel 2 is not measured";
    EXPECT_EQ(S().GetOffset(2), 0);
    EXPECT_EQ(S().rHorGain(), 5);
    EXPECT_EQ(S().lHorOffset(), 4900);
    // The order of the calls is part of the check. StartMeasuring is not among them, unlike after
    // a zoom in XY mode.
    EXPECT_EQ(Calls,
              (std::vector<std::string>{"HideZoomBox", "MemoPaintBox to front", "ZoomButton up"}));
    // The view before the zoom was recorded for channels up to the count.
    const TScopeView& e = View.ZoomHistory[1];
    // The first zoom writes entry 1 and leaves entry 0 as it was. The entry holds the settings
    // from before the zoom, including channel 2, which was not measured.
    EXPECT_EQ(e.rGain[1], 1);
    EXPECT_EQ(e.rGain[2], 1.5);
    EXPECT_EQ(e.rHorGain, 1);
    EXPECT_EQ(e.lHorOffset, 0);
}

TEST_F(ScopeZoomHistory, AGainWithinTheLimitIsTakenAsItIs) {
    // Gain 4 equals the limit and counts as within it, so the offsets 0.5 and -2 are stored
    // without scaling.
    Window->Zoom.rZoomGain = {{4, 3, 1, 1}};
    Window->Zoom.rZoomOffset = {{0.5, -2, 0, 0}};
    Window->Zoom.rZoomHorGain = 2;
    ZoomBoxFinished(C, nullptr);
    EXPECT_EQ(S().GetGain(1), 4);
    EXPECT_EQ(S().GetOffset(1), 0.5);
    EXPECT_EQ(S().GetGain(2), 3);
    EXPECT_EQ(S().GetOffset(2), -2);
}

TEST_F(ScopeZoomHistory, TheZoomBoxsRectangleLandsOnTheSamplesUnderIt) {
    // The zoom box's own computation over a 500 x 400 graph, L = 1000,
    // trigger in the middle: the new view starts at the rectangle's left edge.
    S().SetptPreTrigKind(ptPercentage);
    S().SetrPreTrigValue(50);
    // The new gain is the old one x 500 / rectangle width, and the offset grows by the left edge's
    // share of the samples in view. Row 3 shows 1000 / 2 = 500 samples from 500 on, so x = 250 of
    // 500 lands on 750. Row 4 is 300 wide with its left edge at 100: gain 500 / 300 = 5 / 3,
    // offset 100 / 500 x 1000 = 200.
    const struct {
        Extended gain;
        int32_t offset;
        int x1, x2;
        Extended newGain;
        int32_t newOffset;
    } cases[] = {
        {1, 0, 125, 375, 2, 250},
        {2, 500, 0, 250, 4, 500},
        {2, 500, 250, 500, 4, 750},
        {1, 0, 400, 100, 5.0L / 3, 200}, // drawn from right to left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1);
        S().SetrHorGain(c.gain);
        S().SetlHorOffset(c.offset);
        // The model takes its horizontal values from the settings just made, as the rectangle is
        // measured in the view on screen. No vertical setting is copied, so the channel gain comes
        // out as 2 in each case and does not double from one case to the next.
        TZoomModel model;
        model.SampleFrequency = S().rSampleFrequency();
        model.RecordLength = S().lRecordLength();
        model.PostSamples = S().lPostSamples();
        model.HorGain = S().rHorGain();
        model.HorOffset = S().lHorOffset();
        TZoomCorner c1, c2;
        c1.X = c.x1;
        // Y from 100 to 300 is the middle half of a 400 high graph: twice the gain, with the
        // centre and so the offset unmoved.
        c1.Y = 100;
        c2.X = c.x2;
        c2.Y = 300;
        ComputeZoom(model, 500, 400, c1, c2, Window->Zoom);
        ZoomBoxFinished(C, nullptr);
        // The gains come from divisions such as 5 / 3 and are compared with a tolerance; the
        // sample offset is a whole number and must match exactly.
        EXPECT_NEAR(S().rHorGain(), c.newGain, 1e-9);
        EXPECT_EQ(S().lHorOffset(), c.newOffset);
        EXPECT_NEAR(S().GetGain(1), 2, 1e-9);
        EXPECT_NEAR(S().GetOffset(1), 0, 1e-9);
    }
}

// In XY mode a zoom applies gains and offsets to the channels but leaves the time base alone.
TEST_F(ScopeZoomHistory, XYChangesOnlyTheVerticalSettings) {
    S().SetmMeasureMode(mXY);
    S().SetrHorGain(2);
    S().SetlHorOffset(100);
    Window->Zoom.rZoomGain = {{2, 3, 1, 1}};
    Window->Zoom.rZoomOffset = {{0.1, 0.2, 0, 0}};
    // A gain of 7 and a start away from the trigger would both move the time base if they were
    // applied; the 2 and 100 set above must survive.
    Window->Zoom.rZoomHorGain = 7;
    Window->Zoom.rZoomStart = 0.001L;
    Calls.clear();
    ZoomBoxFinished(C, nullptr);
    EXPECT_EQ(S().GetGain(1), 2);
    EXPECT_EQ(S().GetGain(2), 3);
    EXPECT_EQ(S().GetOffset(2), 0.2);
    EXPECT_EQ(S().rHorGain(), 2);
    EXPECT_EQ(S().lHorOffset(), 100);
    // After a zoom in XY mode the measurement is started as well, as the last of the four calls.
    EXPECT_EQ(Calls, (std::vector<std::string>{"HideZoomBox", "MemoPaintBox to front",
                                               "ZoomButton up", "StartMeasuring"}));
}

// Three histories share one undo. The test gives each window its own values and checks after each
// undo that only the history and settings belonging to the button in PopupFrom have changed.
TEST_F(ScopeZoomHistory, UndoServesTheCallerOnly) {
    // The stand-in windows with their histories and zoom buttons.
    auto* trans = new TTrans(nullptr);
    auto* spectrum = new TSpectrum(nullptr);
    trans->ZoomButton = new TSpeedButton(trans);
    spectrum->ZoomButton = new TSpeedButton(spectrum);
    C.Recorder = trans;
    C.SpectrumWindow = spectrum;
    // The index names the entry to restore and is lowered afterwards, so with ZoomLevel 1 the
    // values must stand in entry 1.
    TSpectrumZoomRecord& sv = spectrum->ZoomHistory[1];
    // Channels 3 and 4 get gains 4 and 5, which must not turn up in the settings: the undo writes
    // channels up to the count, here 2.
    sv.Gain = {{2, 3, 4, 5}};
    sv.Offset = {{0.5, 0.25, 0, 0}};
    sv.HorGain = 4;
    sv.HorOffset = 7;
    spectrum->ZoomLevel = 1;
    TScopeView& tv = trans->ZoomHistory[2];
    tv.rGain = {{6, 7, 1, 1}};
    tv.rHorGain = 3;
    tv.lHorOffset = 50;
    // Starting at 2 leaves one more step after the undo, so undo must stay enabled, unlike in the
    // spectrum case, which goes from 1 to 0.
    trans->nZoomHistoryIndex = 2;

    // Puts the gains and offsets of four channels and the horizontal settings into one text, so a
    // single comparison catches a stray write to any of them.
    auto scope = [&] {
        std::ostringstream o;
        for (int ch = 1; ch <= 4; ++ch)
            o << Text(S().GetGain(ch)) << "/" << Text(S().GetOffset(ch)) << " ";
        o << Text(S().rHorGain()) << " " << S().lHorOffset();
        return o.str();
    };
    auto spectrumSettings = [&] {
        std::ostringstream o;
        for (int ch = 1; ch <= 4; ++ch)
            o << Text(S().GetSpectrumGain(ch)) << "/" << Text(S().GetSpectrumOffset(ch)) << " ";
        o << Text(S().rSpectrumHorGain()) << " " << S().lSpectrumHorOffset();
        return o.str();
    };

    // From the spectrum analyzer's button: its settings and index only.
    const std::string scopeBefore = scope();
    Window->PopupFrom = spectrum->ZoomButton;
    // Set to true first, so that the false expected below can only come from the undo itself.
    Window->UndoEnabled = true;
    UndoZoom(C);
    EXPECT_EQ(spectrumSettings(), "2/0.5 3/0.25 1/0 1/0 4 7") << "channels up to the count";
    EXPECT_EQ(scope(), scopeBefore);
    EXPECT_EQ(spectrum->ZoomLevel, 0);
    EXPECT_FALSE(Window->UndoEnabled);

    // From the recorder's button: the oscilloscope's settings from its history.
    const std::string spectrumBefore = spectrumSettings();
    Window->PopupFrom = trans->ZoomButton;
    UndoZoom(C);
    EXPECT_EQ(scope(), "6/0 7/0 1/0 1/0 3 50");
    EXPECT_EQ(trans->nZoomHistoryIndex, 1);
    EXPECT_TRUE(Window->UndoEnabled);
    // The recorder's undo writes the oscilloscope's settings but counts down the recorder's index;
    // the oscilloscope's own index stays at 0.
    EXPECT_EQ(View.nZoomHistoryIndex, 0);
    EXPECT_EQ(spectrumSettings(), spectrumBefore);

    // From any other component, or none: nothing.
    TComponent other(nullptr);
    // Neither a foreign component nor a null pointer may be taken for a zoom button. The
    // notification count shows that no setting was written, not even with its old value.
    for (TComponent* from : {&other, static_cast<TComponent*>(nullptr)}) {
        Window->PopupFrom = from;
        Notifications = 0;
        UndoZoom(C);
        EXPECT_EQ(Notifications, 0);
        EXPECT_EQ(trans->nZoomHistoryIndex, 1);
    }
    // Without the windows their buttons are not recognised.
    C.Recorder = nullptr;
    // The button still exists, but the undo finds it through C.Recorder, which is now null, so the
    // click must change nothing and must not follow the null pointer.
    Window->PopupFrom = trans->ZoomButton;
    UndoZoom(C);
    EXPECT_EQ(trans->nZoomHistoryIndex, 1);
    // Both windows were created without an owner, so the test has to free them itself.
    trans->Free();
    spectrum->Free();
}

// ------------------------------------------------------------ time-base views

namespace {

// What the time base shows, and the button's Tag.
struct Shown {
    int32_t offset;
    Extended gain;
    Extended pre;
    int32_t tag;
    // Exact comparison of the four values: the presets and the restored user view must come back
    // without rounding.
    bool operator==(const Shown&) const = default;
};
// GoogleTest finds this function by its name and uses it to print a Shown when a comparison fails.
void PrintTo(const Shown& s, std::ostream* o) {
    *o << "offset " << s.offset << " gain " << static_cast<double>(s.gain) << " pre "
       << static_cast<double>(s.pre) << " tag " << s.tag;
}

} // namespace

class ScopeTimebaseViews : public Scoop2Fixture {
protected:
    void SetUp() override {
        Scoop2Fixture::SetUp();
        S().SetptPreTrigKind(ptPercentage);
        S().SetrPreTrigValue(50);
        // With this set the Tag follows the settings when they change; the tests below read the
        // view number from it without assigning it.
        FollowTag = true;
    }
    Shown Now() { return {S().lHorOffset(), S().rHorGain(), S().rPreTrigValue(), Window->Tag}; }
    // The button's click.
    void Click() { SelectTimebaseView(C); }
};

// The Tag holds the number of the view shown and a click goes on to the next one, with 1 after 5.
// The sixth row checks that wrap, and that view 1 sets the pre-trigger back to 50 after the user
// view's 25.
TEST_F(ScopeTimebaseViews, AClickCyclesThroughTheFiveViews) {
    View.rUserHorGain = 3.7L;
    View.lUserHorOffset = 100;
    View.rUserPreTrigValue = 25;
    Window->Tag = 5; // as a caller that wants view 1
    // View 1 is the second half of the record at gain 2, views 2 to 4 show the whole record with
    // the trigger at 50, 0 and 100 percent, and view 5 is the user's. Row 5 would fail if the
    // first click had stored the settings over the user view merely because the Tag said 5.
    const std::vector<Shown> expected{
        {500, 2, 50, 1}, {0, 1, 50, 2},      {0, 1, 0, 3},
        {0, 1, 100, 4},  {100, 3.7L, 25, 5}, {500, 2, 50, 1},
    };
    for (const Shown& e : expected) {
        Calls.clear();
        Click();
        EXPECT_EQ(S().ptPreTrigKind(), ptPercentage);
        EXPECT_EQ(Now(), e);
        // Each click draws once, although it may change gain, offset and pre-trigger together.
        EXPECT_EQ(Calls, std::vector<std::string>{"DrawMeasurement"});
    }
    // The user view was shown, not a preset: it was kept as it was.
    EXPECT_EQ(View.rUserHorGain, 3.7L);
    EXPECT_EQ(View.lUserHorOffset, 100);
    EXPECT_EQ(View.rUserPreTrigValue, 25);
}

// Leaving a view that fits no preset stores its gain, offset and pre-trigger value, so that view 5
// can bring all three back later.
TEST_F(ScopeTimebaseViews, AClickStoresTheUsersViewAndTheUserViewRestoresIt) {
    S().SetlRecordLength(10000);
    S().SetrPreTrigValue(30);
    S().SetrHorGain(3.7L);
    S().SetlHorOffset(1000);
    // Nothing in this test assigned the Tag. It followed the settings, and gain 3.7 fits no
    // preset, which makes the view number 5.
    ASSERT_EQ(Window->Tag, 5);
    Click();
    EXPECT_EQ(View.rUserHorGain, 3.7L);
    EXPECT_EQ(View.lUserHorOffset, 1000);
    EXPECT_EQ(View.rUserPreTrigValue, 30);
    // View 1 depends on the record length: half of 10000 gives the offset 5000, and the
    // pre-trigger goes from 30 back to 50.
    EXPECT_EQ(Now(), (Shown{5000, 2, 50, 1}));
    // The horizontal-view popup's item 4 sets the Tag to 4: the user view.
    Window->Tag = 4;
    Click();
    EXPECT_EQ(Now(), (Shown{1000, 3.7L, 30, 5}));
}

// View 1 asks for an offset of exactly half the record. Half of 1001 is 500.5 and the offset is
// whole, so the 500 that view 1 sets is not recognised as view 1 afterwards.
TEST_F(ScopeTimebaseViews, WithAnOddRecordLengthView1CountsAsView5) {
    S().SetlRecordLength(1001);
    Window->Tag = 5;
    Click();
    EXPECT_EQ(S().lHorOffset(), 500);
    EXPECT_EQ(S().rHorGain(), 2);
    EXPECT_EQ(Window->Tag, 5);
    EXPECT_EQ(ShownTimebaseView(S()), 5);
    // So the next click stores it as the user view and applies view 1 again
    // (the offset passes through 0, so the settings report a change).
    Click();
    // View 1's own values, 500 and 2, have now been stored as the user view in place of the
    // earlier one.
    EXPECT_EQ(View.lUserHorOffset, 500);
    EXPECT_EQ(View.rUserHorGain, 2);
    EXPECT_EQ(S().lHorOffset(), 500);
    EXPECT_EQ(Window->Tag, 5);
}

// Choosing the view already shown changes no setting, so no notification arrives that would put
// the view's number in the Tag, and it stays 0. The next click counts on from 0 and shows view 1.
TEST_F(ScopeTimebaseViews, ChoosingTheViewShownLeavesTagZero) {
    S().SetrHorGain(1);
    S().SetlHorOffset(0);
    Window->Tag = ShownTimebaseView(S());
    ASSERT_EQ(Window->Tag, 2);
    Window->Tag = 1; // popup item 1: view 2, the one shown
    Notifications = 0;
    Click();
    EXPECT_EQ(Notifications, 0);
    EXPECT_EQ(Window->Tag, 0);
    Click();
    EXPECT_EQ(Now(), (Shown{500, 2, 50, 1}));
}

// The gain may be slightly off and the offset may not: 2.009 still counts as 2 but 2.02 does not,
// and offset 499 in place of 500 gives view 5. The samples after the trigger are judged as a share
// of the record: 5005 of 10000 passes as half, 5011 does not.
TEST(ScopeTimebaseViewRule, PresetsWithTheirTolerances) {
    const struct {
        int32_t L, post;
        Extended gain;
        int32_t offset;
        int view;
    } cases[] = {
        {1000, 500, 2, 500, 1}, {1000, 500, 2.009L, 500, 1}, {1000, 500, 2.02L, 500, 5},
        {1000, 500, 2, 499, 5}, {1000, 500, 1, 0, 2},        {1000, 1000, 1, 0, 3},
        {1000, 0, 1, 0, 4},     {1000, 500, 1, 1, 5},        {10000, 5005, 1, 0, 2},
        {10000, 5011, 1, 0, 5}, {1001, 500, 2, 500, 5},      {1000, 300, 1, 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownTimebaseView(c.L, c.post, c.gain, c.offset), c.view)
            << c.L << " " << c.post << " " << static_cast<double>(c.gain) << " " << c.offset;
}

// ------------------------------------------------------------ clicks

class ScopeClicks : public Scoop2Fixture {};

// The rows fit a left limit of 60 less the left symbol's width and a right limit of 560 plus the
// right one's: width 12 gives 48 and 572. A click on the limit itself still belongs to the graph,
// area 0.
TEST_F(ScopeClicks, AreasBesideTheTriggerSymbols) {
    const struct {
        int x, left, right, area;
    } cases[] = {
        {47, 12, 12, 1},  {48, 12, 12, 0}, {300, 12, 12, 0}, {572, 12, 12, 0},
        {573, 12, 12, 2}, {39, 20, 5, 1},  {40, 20, 5, 0},   {566, 20, 5, 2},
    };
    for (const auto& c : cases) {
        Window->SymbolWidth[1] = c.left;
        Window->SymbolWidth[2] = c.right;
        // 7 is no area, so an expected 0 proves that the call wrote it.
        Window->Area = 7;
        NoteDisplayClickArea(C, c.x, 99);
        EXPECT_EQ(Window->Area, c.area) << c.x;
    }
}

// A double click switches the channel of the clicked axis or, on the display, of the area noted by
// the press before it. The last measured channel cannot be switched off, and XY mode and the
// four-channel mode keep their mode.
TEST_F(ScopeClicks, DoubleClicksSwitchChannel1Or2) {
    enum Target { Display, Axis1, Axis2 };
    struct Row {
        int channels;
        TMeasureMode mode;
        Target target;
        int area;
        TMeasureMode after;
        std::vector<std::string> calls;
    };
    // Channel 1 is measured and its show flag is set, so its trace is visible; channel 2's flag is
    // off, so its trace stays hidden whether it is measured or not.
    const std::vector<std::string> both{"TraceVisible[1] := true", "TraceVisible[2] := false",
                                        "RefreshDisplay"};
    // The columns are channel count, mode, clicked target, noted area, mode afterwards and the
    // calls made. Row 1 drops channel 1 from mCh12, which leaves mCh2; row 2 asks to drop the only
    // channel and the mode stays mCh1, though the display is refreshed.
    const Row rows[] = {
        {2,
         mCh12,
         Display,
         1,
         mCh2,
         {"TraceVisible[1] := false", "TraceVisible[2] := false", "RefreshDisplay"}},
        {2, mCh1, Display, 1, mCh1, both},
        {2,
         mCh2,
         Axis1,
         0,
         mCh12,
         {"TraceVisible[1] := true", "TraceVisible[2] := false", "RefreshDisplay"}},
        {2,
         mCh1,
         Axis2,
         0,
         mCh12,
         {"TraceVisible[1] := true", "TraceVisible[2] := false", "RefreshDisplay"}},
        {2, mCh12, Axis2, 1, mCh1, both}, // the axis before the area
        {2, mCh12, Display, 2, mCh1, both},
        {2,
         mCh2,
         Display,
         2,
         mCh2,
         {"TraceVisible[1] := false", "TraceVisible[2] := false", "RefreshDisplay"}},
        {2, mCh12, Display, 0, mCh12, {}},
        {2, mXY, Axis1, 0, mXY, {"TraceVisible[1] := false", "RefreshDisplay"}},
        {4, mCh13, Display, 1, mCh13, {"RefreshDisplay"}},
        {1, mCh1, Axis1, 1, mCh1, {}},
    };
    S().SetShowChannel(1, true);
    S().SetShowChannel(2, false); // so the flags tell the channels apart
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << int(r.mode) << " target " << r.target << " area " << r.area);
        Driver->nChannels = static_cast<uint16_t>(r.channels);
        S().SetmMeasureMode(r.mode);
        Window->Area = r.area;
        Calls.clear();
        TObject display;
        // The sender decides: either vertical axis stands for its channel whatever the area says,
        // and any other object counts as the display.
        TObject* sender = r.target == Axis1   ? Window->VertAxis(1)
                          : r.target == Axis2 ? Window->VertAxis(2)
                                              : &display;
        ToggleChannelByDoubleClick(C, sender);
        EXPECT_EQ(S().mMeasureMode(), r.after);
        EXPECT_EQ(Calls, r.calls);
        // A double click uses up the noted area, so a later one cannot act on it again. With a
        // single channel nothing is done and the area keeps its value.
        EXPECT_EQ(Window->Area, r.channels > 1 ? 0 : r.area);
    }
}

// The second press must write area 0 over what the first one noted; if it did not, the double
// click in the graph could act on channel 1.
TEST_F(ScopeClicks, APressInTheGraphThenADoubleClickThereChangesNothing) {
    S().SetmMeasureMode(mCh12);
    NoteDisplayClickArea(C, 20, 0);
    NoteDisplayClickArea(C, 300, 0);
    Notifications = 0;
    TObject display;
    ToggleChannelByDoubleClick(C, &display);
    EXPECT_EQ(S().mMeasureMode(), mCh12);
    EXPECT_EQ(Notifications, 0);
    EXPECT_TRUE(Calls.empty());
}

// ------------------------------------------------------------ automatic set-up

class ScopeAutoSetup : public Scoop2Fixture {
protected:
    // The start values differ from what the automatic set-up writes, such as time-out 2.5 against
    // 0, because the handler below can only name a setting whose value really changes.
    void SetUp() override {
        Scoop2Fixture::SetUp();
        S().SetamAcquisitionMode(amHold);
        for (int ch = 1; ch <= 2; ++ch) {
            S().SetSensitivity(ch, 8);
            S().SetTrigLevel(ch, 0.5);
            S().SetAutoRanging(ch, false);
        }
        for (int ch = 1; ch <= 4; ++ch)
            S().SetTrigLevelKind(ch, 0);
        S().SetrTrigTimeOut(2.5);
        S().SetrSampleFrequency(1e6);
        Previous = Snapshot();
        // Installed after the settings above, so they are not recorded. Each notification adds one
        // entry naming what differs from the last snapshot; a notification without a visible
        // change adds an empty text, so superfluous writes show up too.
        S().OnSettingChanged = [this](TObject*) {
            auto now = Snapshot();
            std::string change;
            for (const auto& [name, value] : now)
                if (Previous.at(name) != value)
                    change += (change.empty() ? "" : " ") + name + "=" + value;
            Setters.push_back(change);
            Previous = now;
        };
    }
    // The handler looks up each name with at(), which throws for an unknown one, so two snapshots
    // must always hold the same names. A setting left out here changes unseen.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> m;
        m["Acquisition"] = std::to_string(S().amAcquisitionMode());
        m["SampleFrequency"] = Text(S().rSampleFrequency());
        m["TimeOut"] = Text(S().rTrigTimeOut());
        m["Source"] = std::to_string(S().tsTriggerSource());
        for (int ch = 1; ch <= 4; ++ch) {
            const std::string n = std::to_string(ch);
            m["LevelKind" + n] = std::to_string(S().GetTrigLevelKind(ch));
            if (ch <= 2) {
                m["TrigLevel" + n] = Text(S().GetTrigLevel(ch));
                m["AutoRanging" + n] = std::to_string(S().GetAutoRanging(ch));
            }
        }
        return m;
    }
    std::map<std::string, std::string> Previous;
    std::vector<std::string> Setters;
};

// The order matters as much as the values: the source is settled before the level kind, since the
// channel whose level becomes automatic depends on it. With only channel 1 measured the source
// moves from channel 2 to channel 1, so LevelKind1 is the one written.
TEST_F(ScopeAutoSetup, StartWritesOneSetterAfterTheOther) {
    S().SetmMeasureMode(mCh1);
    S().SettsTriggerSource(tsCh2);
    Setters.clear();
    Previous = Snapshot();
    ToggleAutoSetup(C);
    EXPECT_EQ(Setters,
              (std::vector<std::string>{"Acquisition=0", "TrigLevel1=0", "TrigLevel2=0",
                                        "AutoRanging1=1", "AutoRanging2=1", "SampleFrequency=5e+07",
                                        "TimeOut=0", "Source=0", "LevelKind1=1"}));
    EXPECT_EQ(Calls, std::vector<std::string>{"AutoSetupButton down"});
    EXPECT_TRUE(Auto.bAutoSetupActive);
    EXPECT_TRUE(Auto.bAutoSetupStepping);
    // The user's time-out must be saved before 0 is written over it, or the stop would have
    // nothing to give back.
    EXPECT_EQ(Auto.rSavedTrigTimeOut, 2.5);
}

// A single measured channel becomes the source, even in place of the external one; with more
// channels the chosen source stays. The level turns automatic for the channels that feed the
// trigger: both for tsAnd and tsXor, none for tsExternal. Double rate raises the frequency from 50
// to 100 MHz.
TEST_F(ScopeAutoSetup, SourceAndFrequencyByModeAndInstrument) {
    const struct {
        TMeasureMode mode;
        TTrigSource source;
        bool doubleRate;
        TTrigSource sourceAfter;
        Extended frequency;
        std::vector<int> automaticKinds;
    } cases[] = {
        {mCh1, tsCh1, false, tsCh1, 50e6, {1}},
        {mCh2, tsCh1, false, tsCh2, 50e6, {2}},
        {mCh12, tsCh2, true, tsCh2, 100e6, {2}},
        {mCh1234, tsCh4, false, tsCh4, 50e6, {4}},
        {mCh12, tsAnd, false, tsAnd, 50e6, {1, 2}},
        {mCh12, tsXor, false, tsXor, 50e6, {1, 2}},
        {mCh12, tsExternal, false, tsExternal, 50e6, {}},
        {mCh1, tsExternal, false, tsCh1, 50e6, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " source " << int(c.source));
        // Clears the active flag left by the previous case, so that each toggle below is a start
        // and not a stop.
        Auto = {};
        Driver->bDoubleRate = c.doubleRate;
        S().SetmMeasureMode(c.mode);
        S().SettsTriggerSource(c.source);
        for (int ch = 1; ch <= 4; ++ch)
            S().SetTrigLevelKind(ch, 0);
        ToggleAutoSetup(C);
        EXPECT_EQ(S().tsTriggerSource(), c.sourceAfter);
        EXPECT_EQ(S().rSampleFrequency(), c.frequency);
        std::vector<int> kinds;
        for (int ch = 1; ch <= 4; ++ch)
            if (S().GetTrigLevelKind(ch) == 1) kinds.push_back(ch);
        EXPECT_EQ(kinds, c.automaticKinds);
    }
}

// The second toggle finds the set-up active and stops it. Only the time-out and the level kinds go
// back; the sample frequency, acquisition mode and auto ranging keep what the start wrote.
TEST_F(ScopeAutoSetup, StartAndStop) {
    S().SetmMeasureMode(mCh12);
    S().SettsTriggerSource(tsAnd);
    ToggleAutoSetup(C);
    EXPECT_EQ(S().rTrigTimeOut(), 0);
    Calls.clear();
    Setters.clear();
    ToggleAutoSetup(C);
    EXPECT_EQ(S().rTrigTimeOut(), 2.5) << "the time-out before the start, not 0";
    EXPECT_EQ(Setters, (std::vector<std::string>{"TimeOut=2.5", "LevelKind1=0", "LevelKind2=0"}));
    EXPECT_FALSE(Auto.bAutoSetupActive);
    EXPECT_FALSE(Auto.bAutoSetupStepping);
    EXPECT_TRUE(Calls.empty()) << "the button toggles by itself";
}

// More than half the record before the trigger: the set-up measures with the
// trigger at the record's start and its stop gives the position back; up to
// half it measures where the user put it.
TEST_F(ScopeAutoSetup, PreTriggerPastHalfIsGivenBack) {
    S().SetmMeasureMode(mCh1);
    // Exactly 50 percent is not past half and stays during the run. The last row gives the
    // position in samples, the whole record, so the kind has to be restored along with the value.
    const struct {
        TPreTrigKind kind;
        Extended value, during;
    } cases[] = {{ptPercentage, 100, 0},
                 {ptPercentage, 75, 0},
                 {ptPercentage, 50, 50},
                 {ptSamples, Extended(S().lRecordLength()), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " value " << c.value);
        Auto = {};
        S().SetptPreTrigKind(c.kind);
        S().SetrPreTrigValue(c.value);
        const int32_t pre = S().lPreSamples();
        ToggleAutoSetup(C);
        EXPECT_EQ(S().rPreTrigValue(), c.during);
        // Whatever the kind during the run, at most half of the record may lie before the trigger.
        EXPECT_LE(S().lPreSamples() * 2, S().lRecordLength());
        ToggleAutoSetup(C);
        EXPECT_EQ(S().ptPreTrigKind(), c.kind);
        EXPECT_EQ(S().rPreTrigValue(), c.value);
        EXPECT_EQ(S().lPreSamples(), pre);
    }
    // A position picked while it runs stays.
    ToggleAutoSetup(C);
    // The loop ended with a position in samples past half, so this start has one to give back. As
    // the value is changed during the run, the stop must leave the new one.
    S().SetrPreTrigValue(50);
    ToggleAutoSetup(C);
    // The percentage kind was set by the start, as the last case had left samples. Restoring only
    // the kind would turn the user's 50 percent into 50 samples.
    EXPECT_EQ(S().ptPreTrigKind(), ptPercentage);
    EXPECT_EQ(S().rPreTrigValue(), 50);
}
