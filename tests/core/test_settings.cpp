/*
 * Checks how the settings object reacts when a value is written: what it stores, which change
 * areas it marks, which redraw flags it sets and when it calls its change handler. A setter that
 * finds a real change stores it and, depending on the setter, marks an area and leaves a change
 * pending, which is reported at once or held back until notification is enabled. Most tests start
 * from an armed object whose construction change is already reported and cleared, so counts and
 * marks belong to the calls under test. A table of setters covers the common protocol, and
 * separate tests cover the setters that adjust other values, clamp their input or refuse it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/settings.h"
#include "settings_marks.h"

using namespace kardeno;
using kardeno::test::MarkBits;

namespace {

// Arithmetic on a NaN cannot give a sample count and it compares unequal even to itself, so range
// checks need to handle it on purpose.
constexpr Extended kNotANumber = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInfinite = std::numeric_limits<Extended>::infinity();

// Seven areas, bits 0 to 6. In the tests below area 0 goes with the modes, 1 to 4 with the
// channels, 5 with the time base and 6 with the trigger.
constexpr int kAllMarks = 0x7F;
// Turns an area number into its bit, for comparison with MarkBits: M(3) | M(0) is 9.
constexpr int M(int area) {
    return 1 << area;
}

// A report does not clear the marks; they pile up until somebody clears them. Tests call this
// before a step whose own marks they want to see.
void ClearMarks(TSettings& s) {
    s.bAreaChanged().Fill(false);
}

// What a handler sees at each report.
struct TReport {
    // Values are copied during the call, because the settings may have moved on by the time the
    // test looks at them.
    int marks;
    bool redraw;
    TMeasureMode mode;
    TMathMode math;
};

// Installs itself as the change handler and keeps a snapshot per report. The handler holds a
// pointer to this object, so the recorder must not be copied and must outlive every settings call
// that can report.
class TRecorder {
public:
    explicit TRecorder(TSettings& s) : settings_(s) {
        s.OnSettingChanged = [this](TObject* sender) {
            // The flag stays set once a foreign sender was seen, so a test can check it after the
            // last report.
            if (sender != &settings_) wrongSender = true;
            reports.push_back({MarkBits(settings_), settings_.bRedrawNeeded(),
                               settings_.mMeasureMode(), settings_.mmMathMode()});
        };
    }
    TRecorder(const TRecorder&) = delete;
    size_t Count() const { return reports.size(); }

    std::vector<TReport> reports;
    bool wrongSender = false;

private:
    TSettings& settings_;
};

// A settings object with a recording handler, notification on, the
// construction change reported, the marks cleared and 8-bit raw values.
struct TArmed {
    // The members are built before this body runs, so the handler is in place when notification is
    // enabled and catches the construction change. That one report and its marks are then thrown
    // away, and counting starts from zero.
    TArmed() {
        // With the default maximum of 0 a raw trigger value of 100 would be stored as 0 and count
        // as a new change each time it was set. Setting it before notification is enabled also
        // keeps it out of the counts.
        s.SetMaxRawValue(8);
        s.EnableNotification();
        EXPECT_EQ(rec.Count(), 1u);
        rec.reports.clear();
        ClearMarks(s);
    }
    TSettings s;
    // Declared after the settings because it is initialised from them.
    TRecorder rec{s};
};

// Entries 1 to 4 are the input channels and 5 to 8 the references, so "10000000" means channel 1
// alone.
std::string SourceFlags(const TSettings& s) {
    std::string flags;
    for (int n = 1; n <= 8; ++n)
        flags += s.bSourceActive()[n] ? '1' : '0';
    return flags;
}

} // namespace

// ------------------------------------------------------------ construction

TEST(Settings, NewObjectDefaults) {
    TSettings s;
    EXPECT_FALSE(s.bNotifyEnabled());
    // Construction itself counts as a change: all areas are marked and a report is waiting for the
    // first enable.
    EXPECT_TRUE(s.bChangePending());
    EXPECT_EQ(MarkBits(s), kAllMarks);
    EXPECT_EQ(SourceFlags(s), "10000000");
    EXPECT_FALSE(s.bRedrawNeeded() || s.bScopeRedrawNeeded() || s.bTransRedrawNeeded() ||
                 s.bSpectrumRedrawNeeded());

    EXPECT_EQ(s.mMeasureMode(), mCh1);
    EXPECT_EQ(s.rmReferenceMode(), rmNone);
    EXPECT_EQ(s.mmMathMode(), mmNone);
    EXPECT_EQ(s.amAcquisitionMode(), amContinuous);
    EXPECT_EQ(s.lRecordLength(), 1000);
    // Half of the 1000 samples lie before the trigger, in line with the 50 percent pre-trigger
    // value below.
    EXPECT_EQ(s.lPreSamples(), 500);
    EXPECT_EQ(s.lPostSamples(), 500);
    EXPECT_EQ(s.rSampleFrequency(), 50000000);
    EXPECT_EQ(s.rTransSampleTime(), 0.01L);
    EXPECT_EQ(s.rHorGain(), 1);
    EXPECT_EQ(s.lHorOffset(), 0);
    EXPECT_EQ(s.rSpectrumHorGain(), 1);
    EXPECT_EQ(s.ptPreTrigKind(), ptPercentage);
    EXPECT_EQ(s.rPreTrigValue(), 50);
    EXPECT_EQ(s.tsTriggerSource(), tsCh1);
    EXPECT_EQ(s.tkTriggerKind(), tkRising);
    EXPECT_EQ(s.rTrigTimeOut(), 0.1L);
    EXPECT_EQ(s.rTrigDipTime(), 0.25L);
    EXPECT_EQ(s.nEnvelopeNumber(), -1);
    EXPECT_EQ(s.nAveragingNumber(), 0);
    EXPECT_EQ(s.nNrHarmonics(), 100);
    EXPECT_EQ(s.THDPresentation(), tpdB);
    EXPECT_TRUE(s.bTransShowReferences());
    EXPECT_EQ(s.tmTransScrollMode(), tmRoll);
    EXPECT_EQ(s.afTransTimebase(), afSampleTime);
    EXPECT_EQ(s.AVOMeasureMode(), ScopeMeasure);
    EXPECT_EQ(s.AmpMeterSens(), AmpRange20m);
    EXPECT_EQ(s.OhmMeterSens(), OhmRange200R);
    EXPECT_EQ(s.Ch2VoltScaling(), (TCh2VoltScaling{0, 1, 0, 1}));
    EXPECT_EQ(s.wMaxRawValue(), 0);
    EXPECT_EQ(s.byDFTMode(), 0);
    EXPECT_EQ(s.ctScopeCursorType(), ctNoCursors);
    EXPECT_TRUE(s.sTransAutoDiskName().empty() && s.sScopeAutoDiskDir().empty());
    EXPECT_EQ(s.Cursor(), "nvt");
    EXPECT_EQ(s.Hint(), "nvt");
    EXPECT_EQ(s.Tag(), "nvt");

    const TCursorPositions cursor{600, 900, 2, -2};
    for (int ch = 1; ch <= 4; ++ch) {
        SCOPED_TRACE(ch);
        // These trigger defaults agree over a span from -80 to 80: level 0 is 50 percent of it,
        // and a hysteresis of 16 is 10 percent of its 160.
        EXPECT_EQ(s.GetSensitivity(ch), 80);
        EXPECT_EQ(s.GetTrigHysteresis(ch), 16);
        EXPECT_EQ(s.GetTrigLevel(ch), 0);
        EXPECT_EQ(s.GetTrigLevelRaw(ch), 0); // wMaxRawValue is still 0
        EXPECT_EQ(s.GetTrigHystRaw(ch), 0);
        EXPECT_EQ(s.GetTrigLevelPercentage(ch), 50);
        EXPECT_EQ(s.GetTrigHystPercentage(ch), 10);
        EXPECT_EQ(s.GetCoupling(ch), 1);
        EXPECT_TRUE(s.GetAutoRanging(ch));
        EXPECT_TRUE(s.GetShowChannel(ch));
        EXPECT_FALSE(s.GetProbeX10(ch));
        EXPECT_FALSE(s.GetInvert(ch));
        EXPECT_EQ(s.GetGain(ch), 1);
        EXPECT_EQ(s.GetOffset(ch), 0);
        EXPECT_EQ(s.GetUnits(ch), "V");
        EXPECT_EQ(s.GetUnitsGain(ch), 1);
        EXPECT_EQ(s.GetSpectrumUnitsGain(ch), 1);
        EXPECT_EQ(s.GetSpectrumGain(ch), 1);
        EXPECT_EQ(s.GetAxisType(ch), 0);
        EXPECT_EQ(s.ScopeCursors()[ch], cursor);
        EXPECT_EQ(s.TransCursors()[ch], cursor);
        EXPECT_EQ(s.SpectrumCursors()[ch], cursor);
    }
}

TEST(Settings, FirstEnableReportsConstructionOnce) {
    TSettings s;
    TRecorder rec(s);
    s.EnableNotification();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.reports[0].marks, kAllMarks);
    EXPECT_FALSE(rec.wrongSender);
    EXPECT_FALSE(s.bChangePending());
    // The first enable used up the pending change, so a second one has nothing to report.
    s.EnableNotification();
    EXPECT_EQ(rec.Count(), 1u);
}

TEST(Settings, OwnerFreesIt) {
    auto* owner = new TComponent(nullptr);
    // The owner takes charge of the object, so it has to live on the heap and the test must not
    // delete it; freeing the owner destroys it.
    auto* s = new TSettings(owner);
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(owner->Components(0), s);
    owner->Free();
}

// ------------------------------------------------------------ protocol

TEST(SettingsProtocol, NotificationBracket) {
    TArmed a;
    a.s.DisableNotification();
    // Disabling does not nest. A second call adds nothing that would need a second enable.
    a.s.DisableNotification();
    a.s.SetlRecordLength(2000);
    a.s.SettsTriggerSource(tsCh2);
    a.s.SetGain(1, 4);
    a.s.SetmMeasureMode(mCh12);
    EXPECT_EQ(a.rec.Count(), 0u);
    EXPECT_TRUE(a.s.bChangePending());
    // Area 5 comes from the record length, 6 from the trigger source, 1 from the gain of channel 1
    // and 0 from the measure mode.
    EXPECT_EQ(MarkBits(a.s), M(0) | M(1) | M(5) | M(6)); // changes are still marked

    a.s.EnableNotification(); // one call ends both disables
    // Four held-back changes are merged into one report, which carries their marks together.
    ASSERT_EQ(a.rec.Count(), 1u);
    EXPECT_EQ(a.rec.reports[0].marks, M(0) | M(1) | M(5) | M(6));
    EXPECT_TRUE(a.s.bNotifyEnabled());

    a.s.DisableNotification();
    a.s.EnableNotification(); // nothing pending
    EXPECT_EQ(a.rec.Count(), 1u);

    a.s.SetGain(1, 5); // reports directly again
    EXPECT_EQ(a.rec.Count(), 2u);
}

TEST(SettingsProtocol, NoHandlerKeepsTheChangePending) {
    TSettings s;
    // Enabling without a handler does not use up the change. It waits until a handler exists and
    // something triggers a report.
    s.EnableNotification();
    s.SetlHorOffset(3);
    EXPECT_TRUE(s.bChangePending());
    TRecorder rec(s);
    // Delivers the waiting change by hand. One report covers both the construction and the offset
    // change.
    s.NotifySettingChanged(nullptr);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_FALSE(s.bChangePending());
}

TEST(SettingsProtocol, EqualValueAndZeroFrequencyChangeNothing) {
    TArmed a;
    a.s.SetlRecordLength(1000);
    a.s.SetmMeasureMode(mCh1);
    a.s.SetUnits(2, "V");
    a.s.SetUnits(2, "VVVVVV"); // cut to "VVVVV": a change
    // Units are compared after the cut, so this longer text equals the stored "VVVVV" and is no
    // change. Raw trigger values work the other way round, as their test shows.
    a.s.SetUnits(2, "VVVVVVVV");
    // A frequency of zero is dropped without an exception, and negative zero compares equal to
    // zero. The old 50 MHz stay in force.
    a.s.SetrSampleFrequency(0);
    a.s.SetrSampleFrequency(-0.0L);
    EXPECT_EQ(a.s.rSampleFrequency(), 50000000);
    EXPECT_EQ(a.rec.Count(), 1u);
    EXPECT_EQ(MarkBits(a.s), M(2));
    EXPECT_EQ(a.s.GetUnits(2), "VVVVV");
}

TEST(SettingsProtocol, HandlerThatWritesSettingsReentersTheProtocol) {
    TSettings s;
    std::vector<int32_t> seen;
    // The write inside the handler starts a nested report before the outer setter returns. The
    // condition on the value 1 ends the recursion, since the nested call sees 2.
    s.OnSettingChanged = [&](TObject*) {
        seen.push_back(s.lHorOffset());
        if (s.lHorOffset() == 1) s.SetlHorOffset(2);
    };
    s.EnableNotification();
    // Drops the construction report, in which the offset was still 0.
    seen.clear();
    s.SetlHorOffset(1);
    // The nested report also uses up the pending change, so the outer call adds no third entry.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
}

TEST(SettingsProtocol, RedrawFlags) {
    TSettings s;
    // Setting the flag of one view passes the value on to the common flag, but not to the other
    // views.
    s.SetScopeRedrawNeeded(true);
    EXPECT_TRUE(s.bScopeRedrawNeeded() && s.bRedrawNeeded());
    EXPECT_FALSE(s.bTransRedrawNeeded() || s.bSpectrumRedrawNeeded());
    // Equal to bRedrawNeeded: nothing, though the others differ.
    s.SetRedrawNeeded(true);
    EXPECT_FALSE(s.bTransRedrawNeeded() || s.bSpectrumRedrawNeeded());
    // Now the new value differs from the common flag, so it is written to the views as well.
    s.SetRedrawNeeded(false);
    EXPECT_FALSE(s.bRedrawNeeded() || s.bScopeRedrawNeeded());
    s.SetRedrawNeeded(true);
    EXPECT_TRUE(s.bTransRedrawNeeded() && s.bSpectrumRedrawNeeded() && s.bScopeRedrawNeeded());
    s.SetTransRedrawNeeded(false);
    // The common flag takes the last value written through any of the setters. It is not a sum of
    // the views: here it is false while two views still need a redraw.
    EXPECT_FALSE(s.bTransRedrawNeeded() || s.bRedrawNeeded());
    EXPECT_TRUE(s.bScopeRedrawNeeded() && s.bSpectrumRedrawNeeded());
    // A view's setter compares with its own flag and returns early, which leaves the common flag
    // false.
    s.SetSpectrumRedrawNeeded(true); // equal to its own flag: nothing
    EXPECT_FALSE(s.bRedrawNeeded());
    s.SetTransRedrawNeeded(true); // differs: sets bRedrawNeeded too
    EXPECT_TRUE(s.bTransRedrawNeeded() && s.bRedrawNeeded());
    s.SetSpectrumRedrawNeeded(false);
    EXPECT_FALSE(s.bSpectrumRedrawNeeded() || s.bRedrawNeeded());
    EXPECT_TRUE(s.bScopeRedrawNeeded() && s.bTransRedrawNeeded());
}

// ------------------------------------------------------------ setter table

namespace {

// Reporting setters raise a pending change and report it. Unmarked ones store the value and run
// the notification step without raising a change, so they deliver just what was already waiting.
// StoreOnly ones do not run that step at all.
enum TRowKind { Reporting, Unmarked, StoreOnly };

// One setter with a fixed argument and what it should cause. The change function is run twice on
// the same object, so it must set a value and not toggle or add.
struct TSetterRow {
    const char* name;
    std::function<void(TSettings&)> change;
    TRowKind kind;
    int marks;  // marks set at the report
    int redraw; // -1 not called, 0 new acquisition, 1 redraw only
    // Stays 1 unless the setter goes through another reporting setter on its way, as the
    // pre-trigger value does.
    size_t reports = 1;
};

// For a new row, pick a value that differs from the one a new object holds, or the first call
// changes nothing and the expected report is missing. Channel rows use channel 3, which shows up
// as area 3.
const std::vector<TSetterRow>& SetterRows() {
    static const std::vector<TSetterRow> rows = {
        {"mMeasureMode", [](TSettings& s) { s.SetmMeasureMode(mCh2); }, Reporting, M(0), 1},
        {"rmReferenceMode", [](TSettings& s) { s.SetrmReferenceMode(rmRef2); }, Reporting, M(0), 1},
        {"mmMathMode", [](TSettings& s) { s.SetmmMathMode(mmCh1MulCh2); }, Reporting, M(0), 1},
        {"amAcquisitionMode", [](TSettings& s) { s.SetamAcquisitionMode(amHold); }, Reporting, 0,
         0},
        {"bScaleReferences", [](TSettings& s) { s.SetbScaleReferences(true); }, Reporting, 0, 1},
        {"bTransShowReferences", [](TSettings& s) { s.SetbTransShowReferences(false); }, Unmarked,
         0, -1},
        {"afTransTimebase", [](TSettings& s) { s.SetafTransTimebase(afRealTime); }, Reporting, M(5),
         0},
        {"tmTransScrollMode", [](TSettings& s) { s.SettmTransScrollMode(tmScan); }, Unmarked, 0,
         -1},
        {"bTransAutoStart", [](TSettings& s) { s.SetbTransAutoStart(true); }, Unmarked, 0, -1},
        {"sTransAutoDiskName", [](TSettings& s) { s.SetsTransAutoDiskName("rec"); }, Unmarked, 0,
         -1},
        {"sTransAutoDiskDir", [](TSettings& s) { s.SetsTransAutoDiskDir("/d"); }, Unmarked, 0, -1},
        {"bScopeAutoStart", [](TSettings& s) { s.SetbScopeAutoStart(true); }, Unmarked, 0, -1},
        {"sScopeAutoDiskName", [](TSettings& s) { s.SetsScopeAutoDiskName("sc"); }, Unmarked, 0,
         -1},
        {"sScopeAutoDiskDir", [](TSettings& s) { s.SetsScopeAutoDiskDir("/e"); }, Unmarked, 0, -1},
        {"bEnvelopeMode", [](TSettings& s) { s.SetbEnvelopeMode(true); }, Reporting, 0, -1},
        {"nEnvelopeNumber", [](TSettings& s) { s.SetnEnvelopeNumber(8); }, Reporting, 0, -1},
        {"wtWindowtype", [](TSettings& s) { s.SetwtWindowtype(wtHanning); }, Reporting, 0, 1},
        {"nAveragingNumber", [](TSettings& s) { s.SetnAveragingNumber(3); }, Reporting, 0, 0},
        {"nFFTAveragingNumber", [](TSettings& s) { s.SetnFFTAveragingNumber(3); }, Reporting, 0, 0},
        {"bFFTMaxValues", [](TSettings& s) { s.SetbFFTMaxValues(true); }, Reporting, 0, 0},
        {"THDPresentation", [](TSettings& s) { s.SetTHDPresentation(tpPercentage); }, Reporting, 0,
         0},
        {"bIsolateHarmonics", [](TSettings& s) { s.SetbIsolateHarmonics(true); }, Reporting, M(5),
         1},
        {"rHorGain", [](TSettings& s) { s.SetrHorGain(2); }, Reporting, M(5), 1},
        {"lHorOffset", [](TSettings& s) { s.SetlHorOffset(10); }, Reporting, M(5), 1},
        {"lRecordLength", [](TSettings& s) { s.SetlRecordLength(2000); }, Reporting, M(5), 1},
        {"lPostSamples", [](TSettings& s) { s.SetlPostSamples(300); }, Reporting, M(5), 0},
        {"rSampleFrequency", [](TSettings& s) { s.SetrSampleFrequency(1e6); }, Reporting, M(5), 0},
        {"rTransSampleTime", [](TSettings& s) { s.SetrTransSampleTime(0.5); }, Reporting, 0, -1},
        {"rSpectrumHorGain", [](TSettings& s) { s.SetrSpectrumHorGain(2); }, Reporting, M(5), 1},
        {"lSpectrumHorOffset", [](TSettings& s) { s.SetlSpectrumHorOffset(7); }, Reporting, M(5),
         1},
        {"atSpectrumHorAxisType", [](TSettings& s) { s.SetatSpectrumHorAxisType(atOctaves); },
         Reporting, M(5), 1},
        {"ptPreTrigKind", [](TSettings& s) { s.SetptPreTrigKind(ptSamples); }, Reporting, M(5), 0},
        // The post-sample change reports first, then the value itself.
        {"rPreTrigValue", [](TSettings& s) { s.SetrPreTrigValue(30); }, Reporting, M(5), 0, 2},
        {"tsTriggerSource", [](TSettings& s) { s.SettsTriggerSource(tsCh2); }, Reporting, M(6), 0},
        {"tkTriggerKind", [](TSettings& s) { s.SettkTriggerKind(tkFalling); }, Reporting, M(6), 0},
        {"rTrigTimeOut", [](TSettings& s) { s.SetrTrigTimeOut(1); }, Reporting, M(6), 0},
        {"rTrigDipTime", [](TSettings& s) { s.SetrTrigDipTime(1); }, Reporting, M(6), 0},
        {"byPxiExtTrigSwitches", [](TSettings& s) { s.SetbyPxiExtTrigSwitches(3); }, Reporting,
         M(6), 0},
        {"byPXIExtTrigSlopes", [](TSettings& s) { s.SetbyPXIExtTrigSlopes(3); }, Reporting, M(6),
         0},
        {"ctScopeCursorType", [](TSettings& s) { s.SetctScopeCursorType(ctLargeCursors); },
         Reporting, 0, 0},
        {"ctTransCursorType", [](TSettings& s) { s.SetctTransCursorType(ctSmallCursors); },
         Reporting, 0, 0},
        {"ctSpectrumCursorType", [](TSettings& s) { s.SetctSpectrumCursorType(ctLargeCursors); },
         Reporting, 0, 0},
        {"AVOMeasureMode", [](TSettings& s) { s.SetAVOMeasureMode(OhmMeasure); }, Reporting, 0, 1},
        {"AmpMeterSens", [](TSettings& s) { s.SetAmpMeterSens(AmpRange200m); }, Reporting, 0, 1},
        {"OhmMeterSens", [](TSettings& s) { s.SetOhmMeterSens(OhmRange1K); }, Reporting, 0, 1},
        {"SetDFTMode", [](TSettings& s) { s.SetDFTMode(1); }, Reporting, M(5), 0},
        {"bScopeShowRiseTime", [](TSettings& s) { s.SetbScopeShowRiseTime(true); }, StoreOnly, 0,
         -1},
        {"nNrHarmonics", [](TSettings& s) { s.SetnNrHarmonics(50); }, StoreOnly, 0, -1},
        // Per-channel accessors, on channel 3.
        {"ShowChannel", [](TSettings& s) { s.SetShowChannel(3, false); }, Reporting, M(3) | M(0),
         1},
        {"Sensitivity", [](TSettings& s) { s.SetSensitivity(3, 8); }, Reporting, M(3), 0},
        {"AutoRanging", [](TSettings& s) { s.SetAutoRanging(3, false); }, Reporting, M(3), 1},
        {"Coupling", [](TSettings& s) { s.SetCoupling(3, 0); }, Reporting, M(3), 1},
        {"ProbeX10", [](TSettings& s) { s.SetProbeX10(3, true); }, Reporting, M(3), 1},
        {"DCLevel", [](TSettings& s) { s.SetDCLevel(3, 0.5); }, Reporting, M(3), 1},
        {"Offset", [](TSettings& s) { s.SetOffset(3, 0.5); }, Reporting, M(3), 1},
        {"Gain", [](TSettings& s) { s.SetGain(3, 2); }, Reporting, M(3), 1},
        {"Invert", [](TSettings& s) { s.SetInvert(3, true); }, Reporting, M(3), 1},
        {"Units", [](TSettings& s) { s.SetUnits(3, "mV"); }, Reporting, M(3), 1},
        {"UnitsOffset", [](TSettings& s) { s.SetUnitsOffset(3, 1); }, Reporting, M(3), 1},
        {"UnitsGain", [](TSettings& s) { s.SetUnitsGain(3, 2); }, Reporting, M(3), 1},
        {"SpectrumGain", [](TSettings& s) { s.SetSpectrumGain(3, 2); }, Reporting, M(3), 1},
        {"SpectrumOffset", [](TSettings& s) { s.SetSpectrumOffset(3, 1); }, Reporting, M(3), 1},
        {"SpectrumUnitsOffset", [](TSettings& s) { s.SetSpectrumUnitsOffset(3, 1); }, Reporting,
         M(3), 1},
        {"SpectrumUnitsGain", [](TSettings& s) { s.SetSpectrumUnitsGain(3, 2); }, Reporting, M(3),
         1},
        {"AxisType", [](TSettings& s) { s.SetAxisType(3, 1); }, Reporting, M(3), 1},
        {"TrigLevelKind", [](TSettings& s) { s.SetTrigLevelKind(3, 2); }, Reporting, M(6), -1},
        {"TrigHystKind", [](TSettings& s) { s.SetTrigHystKind(3, 7); }, Reporting, M(6), -1},
        {"TrigLevelRaw", [](TSettings& s) { s.SetTrigLevelRaw(3, 100); }, Reporting, M(6), 0},
        {"TrigHystRaw", [](TSettings& s) { s.SetTrigHystRaw(3, 100); }, Reporting, M(6), 0},
        {"TrigLevel", [](TSettings& s) { s.SetTrigLevel(3, 0.5); }, Reporting, M(6), 0},
        {"TrigHysteresis", [](TSettings& s) { s.SetTrigHysteresis(3, 1); }, Reporting, M(6), 0},
        {"TrigLevelPercentage", [](TSettings& s) { s.SetTrigLevelPercentage(3, 60); }, Reporting,
         M(6), 1},
        {"TrigHystPercentage", [](TSettings& s) { s.SetTrigHystPercentage(3, 20); }, Reporting,
         M(6), 1},
    };
    return rows;
}

} // namespace

TEST(SettingsSetterTable, MarksRedrawAndReports) {
    for (const TSetterRow& row : SetterRows()) {
        // Running from both starting states tells a setter that leaves the redraw flags alone from
        // one that happens to write the value they already had.
        for (bool redrawBefore : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (redrawBefore ? " from redraw" : " from acquire"));
            TArmed a;
            a.s.SetRedrawNeeded(redrawBefore);
            row.change(a.s);

            // Rows of the other two kinds must stay silent here, as the armed object has no change
            // waiting.
            const size_t expected = row.kind == Reporting ? row.reports : 0;
            ASSERT_EQ(a.rec.Count(), expected);
            // Where there are two reports, the marks must be complete in the first one already.
            for (const TReport& r : a.rec.reports)
                EXPECT_EQ(r.marks, row.marks);
            EXPECT_EQ(MarkBits(a.s), row.marks);
            EXPECT_FALSE(a.s.bChangePending());
            // With -1 the flags must keep the value set before the change; otherwise 1 means true
            // and 0 means false, whatever they were.
            const bool redraw = row.redraw < 0 ? redrawBefore : row.redraw == 1;
            EXPECT_EQ(a.s.bRedrawNeeded(), redraw);
            EXPECT_EQ(a.s.bScopeRedrawNeeded(), redraw);
            EXPECT_EQ(a.s.bTransRedrawNeeded(), redraw);
            EXPECT_EQ(a.s.bSpectrumRedrawNeeded(), redraw);

            // The same value again: no mark, no report.
            ClearMarks(a.s);
            row.change(a.s);
            // The count is the running total, so an unchanged number means the repeated call did
            // not report.
            EXPECT_EQ(a.rec.Count(), expected);
            EXPECT_EQ(MarkBits(a.s), 0);
        }
    }
}

TEST(SettingsSetterTable, SettersWithoutPendingReportOnlyAPendingChange) {
    for (const TSetterRow& row : SetterRows()) {
        if (row.kind == Reporting) continue;
        SCOPED_TRACE(row.name);
        TSettings s;
        s.EnableNotification(); // no handler yet: the construction change stays pending
        TRecorder rec(s);
        row.change(s);
        // An Unmarked setter passes on the waiting construction change. A StoreOnly setter leaves
        // it waiting, and the check below confirms that.
        EXPECT_EQ(rec.Count(), row.kind == Unmarked ? 1u : 0u);
        EXPECT_EQ(s.bChangePending(), row.kind == StoreOnly);
    }
}

// ------------------------------------------------------------ measure mode

TEST(SettingsModes, MeasureModeResetsTheMathModeFirst) {
    TArmed a;
    a.s.SetmMeasureMode(mCh12);
    a.s.SetmmMathMode(mmCh1MinCh2);
    a.rec.reports.clear();
    // Leaving the two-channel mode resets the math mode, which reports on its own. The mode is
    // stored before that, so both reports show mCh1, and the first shows the math mode already
    // cleared.
    a.s.SetmMeasureMode(mCh1);
    ASSERT_EQ(a.rec.Count(), 2u);
    for (const TReport& r : a.rec.reports) {
        EXPECT_EQ(r.mode, mCh1);
        EXPECT_EQ(r.marks, M(0));
    }
    EXPECT_EQ(a.rec.reports[0].math, mmNone);
    EXPECT_EQ(a.s.mmMathMode(), mmNone);

    // mCh12 keeps the math mode.
    a.s.SetmmMathMode(mmCh2DivCh1);
    a.s.SetmMeasureMode(mCh12);
    EXPECT_EQ(a.s.mmMathMode(), mmCh2DivCh1);
    // The XY mode drops the math mode although it uses the same two channels as mCh12.
    a.s.SetmMeasureMode(mXY);
    EXPECT_EQ(a.s.mmMathMode(), mmNone);
}

TEST(SettingsModes, SourceActiveFollowsTheMeasureMode) {
    const struct {
        TMeasureMode mode;
        const char* channels;
    } cases[] = {
        {mNone, "0000"},   {mCh1, "1000"},   {mCh2, "0100"},   {mCh12, "1100"},  {mCh3, "0010"},
        {mCh13, "1010"},   {mCh23, "0110"},  {mCh123, "1110"}, {mCh4, "0001"},   {mCh14, "1001"},
        {mCh24, "0101"},   {mCh124, "1101"}, {mCh34, "0011"},  {mCh134, "1011"}, {mCh234, "0111"},
        {mCh1234, "1111"}, {mXY, "1100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TSettings s;
        // Switching on all references first shows that the measure mode rewrites entries 1 to 4
        // and leaves 5 to 8 alone.
        s.SetrmReferenceMode(rmRef1234);
        // The object must come from another mode, because setting the current one changes nothing
        // and would leave the flags unproven. For mCh1234 the detour goes over mNone.
        s.SetmMeasureMode(c.mode == mCh1234 ? mNone : mCh1234);
        s.SetmMeasureMode(c.mode);
        EXPECT_EQ(SourceFlags(s), std::string(c.channels) + "1111");
    }
}

TEST(SettingsModes, SourceActiveFollowsTheReferenceMode) {
    const struct {
        TReferenceMode mode;
        const char* refs;
    } cases[] = {
        {rmNone, "0000"},  {rmRef1, "1000"},   {rmRef2, "0100"},   {rmRef12, "1100"},
        {rmRef3, "0010"},  {rmRef13, "1010"},  {rmRef23, "0110"},  {rmRef123, "1110"},
        {rmRef4, "0001"},  {rmRef14, "1001"},  {rmRef24, "0101"},  {rmRef124, "1101"},
        {rmRef34, "0011"}, {rmRef134, "1011"}, {rmRef234, "0111"}, {rmRef1234, "1111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TSettings s;
        s.SetmMeasureMode(mCh1234);
        // As with the measure mode, the start has to differ from the target. The four channel
        // entries must survive both changes.
        s.SetrmReferenceMode(c.mode == rmRef1234 ? rmNone : rmRef1234);
        s.SetrmReferenceMode(c.mode);
        EXPECT_EQ(SourceFlags(s), std::string("1111") + c.refs);
    }
}

TEST(SettingsModes, DirectlyClearedSourceEntryStaysUntilTheModeChanges) {
    TSettings s;
    s.SetmMeasureMode(mCh12);
    // This writes to the array itself and bypasses the setter, so nothing recomputes it until the
    // mode really changes.
    s.bSourceActive()[2] = false;
    s.SetmMeasureMode(mCh12); // equal: nothing recomputed
    EXPECT_FALSE(s.bSourceActive()[2]);
    s.SetmMeasureMode(mCh123);
    // The new mode rebuilds the entries from scratch, so channel 2 is on again.
    EXPECT_EQ(SourceFlags(s), "11100000");
}

TEST(SettingsModes, AveragingIndicesAreClamped) {
    // The stored number is an index from 0 to 19; anything outside is moved to the nearer end and
    // not refused.
    const struct {
        int32_t value, stored;
    } cases[] = {{25, 19}, {-1, 0}, {7, 7}, {19, 19}, {20, 19}, {INT32_MIN, 0}, {INT32_MAX, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TSettings s;
        s.SetnAveragingNumber(c.value);
        s.SetnFFTAveragingNumber(c.value);
        EXPECT_EQ(s.nAveragingNumber(), c.stored);
        EXPECT_EQ(s.nFFTAveragingNumber(), c.stored);
    }
    // A clamped value equal to the stored index is no change.
    TArmed a;
    a.s.SetnAveragingNumber(19);
    a.s.SetnAveragingNumber(40);
    // The comparison comes after the clamp: 40 becomes 19, which is already stored, so the one
    // report is from the first call.
    EXPECT_EQ(a.rec.Count(), 1u);
}

// ------------------------------------------------------------ time base rules

TEST(SettingsTimeBase, RecordLengthRescales) {
    // Pre-samples and offset are multiplied by new length over old length, and the post samples
    // are the rest. From 1000 to 500, 333 becomes 166.5, rounded to 166, which leaves 334.
    const struct {
        int32_t length, pre, offset, newLength;
        int32_t expPre, expPost, expOffset;
    } cases[] = {
        {1000, 500, 200, 2000, 1000, 1000, 400},
        {1000, 500, 200, 500, 250, 250, 100},
        {1000, 333, 10, 500, 166, 334, 5}, // 166.5 rounds to even
        {1024, 512, 0, 3, 2, 1, 0},        // 1.5 rounds to even
        {0, 0, 7, 800, 0, 800, 7},         // from length 0 the factor is 1
        {1000, 500, 300, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " -> " + std::to_string(c.newLength));
        TSettings s;
        // The length has to come first, since setting it later would rescale the pre-samples and
        // the offset given by the case.
        s.SetlRecordLength(c.length);
        // Counting in samples lets the case state the pre-trigger count directly.
        s.SetptPreTrigKind(ptSamples);
        s.SetrPreTrigValue(c.pre);
        s.SetlHorOffset(c.offset);
        ASSERT_EQ(s.lPreSamples(), c.pre);
        s.SetlRecordLength(c.newLength);
        EXPECT_EQ(s.lRecordLength(), c.newLength);
        EXPECT_EQ(s.lPreSamples(), c.expPre);
        EXPECT_EQ(s.lPostSamples(), c.expPost);
        EXPECT_EQ(s.lHorOffset(), c.expOffset);
    }
}

TEST(SettingsTimeBase, HorizontalGainClampsTheOffset) {
    // The largest offset is the length minus length over gain. Gain 4 shows 250 of 1000 samples,
    // so it is 750; gain 3 gives 666.67, rounded to 667; gain 0.5 gives 1000 - 2000 = -1000.
    const struct {
        Extended gain;
        int32_t offset, expOffset;
    } cases[] = {
        {4, 900, 750}, {4, 750, 750},     {4, 700, 700}, {3, 700, 667},
        {3, 500, 500}, {0.5, 900, -1000}, // a window wider than the record starts before it
        {1, 1000, 0},  {1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.gain)) + " " + std::to_string(c.offset));
        TSettings s;
        // Starts from a different gain so that the call under test is a change; an equal gain
        // would not clamp anything.
        s.SetrHorGain(c.gain == 1 ? 2 : 1);
        // The offset setter itself does not clamp, so the case can place the offset beyond the
        // limit here.
        s.SetlHorOffset(c.offset);
        s.SetrHorGain(c.gain);
        EXPECT_EQ(s.rHorGain(), c.gain);
        EXPECT_EQ(s.lHorOffset(), c.expOffset);
    }
}

TEST(SettingsTimeBase, UnusableHorizontalGainIsIgnored) {
    for (Extended gain :
         {Extended{0}, Extended{-1}, Extended{-0.0L}, kNotANumber, kInfinite, -kInfinite}) {
        SCOPED_TRACE(static_cast<double>(gain));
        TArmed a;
        // At gain 1 the limit is 0, so an offset of 900 would be pulled back if a refused gain
        // still reached the clamping.
        a.s.SetlHorOffset(900);
        ClearMarks(a.s);
        a.rec.reports.clear();
        // Gains that are zero, negative, infinite or not a number are dropped silently. A tiny
        // positive gain is different: it is accepted as a gain and raises if the resulting offset
        // does not fit.
        a.s.SetrHorGain(gain);
        EXPECT_EQ(a.s.rHorGain(), 1);
        EXPECT_EQ(a.s.lHorOffset(), 900);
        EXPECT_EQ(a.rec.Count(), 0u);
        EXPECT_EQ(MarkBits(a.s), 0);
    }
}

TEST(SettingsTimeBase, PreTriggerValueByKind) {
    // The kind decides how the value becomes a sample count: 37.5 percent of 1000 is 375, and 2 µs
    // at 50 MHz is 100 samples. A negative count is kept, so -10 leaves 1010 post samples.
    const struct {
        TPreTrigKind kind;
        Extended value;
        int32_t expPre;
    } cases[] = {
        {ptPercentage, 25, 250}, {ptPercentage, 37.5L, 375}, {ptPercentage, 100, 1000},
        {ptTime, 2e-6L, 100},    {ptTime, 1e-5L, 500},       {ptSamples, 333, 333},
        {ptSamples, 2.5L, 2},    {ptSamples, 3.5L, 4}, // halves to the even neighbour
        {ptSamples, -10, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(static_cast<double>(c.value)));
        TSettings s; // 1000 samples at 50 MHz
        // The kind must be set before the value, because the value is converted once, with the
        // kind in force at that moment.
        s.SetptPreTrigKind(c.kind);
        s.SetrPreTrigValue(c.value);
        EXPECT_EQ(s.rPreTrigValue(), c.value);
        EXPECT_EQ(s.lPreSamples(), c.expPre);
        EXPECT_EQ(s.lPostSamples(), 1000 - c.expPre);
    }
}

TEST(SettingsTimeBase, KindAndFrequencyAloneKeepTheSampleCounts) {
    TArmed a;
    a.s.SetrPreTrigValue(25);
    EXPECT_EQ(a.s.lPreSamples(), 250);
    EXPECT_EQ(a.s.lPostSamples(), 750);
    // From here on 25 would mean another count in each kind, yet 250 and 750 stay. The sample
    // counts are computed when the value is set and not when its kind or the frequency changes.
    a.s.SetptPreTrigKind(ptSamples);
    a.s.SetrSampleFrequency(1e3);
    a.s.SetptPreTrigKind(ptTime);
    EXPECT_EQ(a.s.lPreSamples(), 250);
    EXPECT_EQ(a.s.lPostSamples(), 750);
    // The next value change recomputes: 0.1 s at 1 kHz.
    a.s.SetrPreTrigValue(0.1L);
    // 0.1 s at 1000 samples per second is 100 samples. The old frequency of 50 MHz would have
    // given 5 million.
    EXPECT_EQ(a.s.lPreSamples(), 100);
}

TEST(SettingsTimeBase, PostSamplesSetThePreSamples) {
    TSettings s;
    s.SetlPostSamples(300);
    // The record length is the fixed sum, 1000 - 300 = 700. More post samples than the record
    // holds are accepted and make the pre-samples negative, as 1200 does.
    EXPECT_EQ(s.lPreSamples(), 700);
    s.SetlPostSamples(1200);
    EXPECT_EQ(s.lPreSamples(), -200);
}

TEST(SettingsTimeBase, ResultsBeyond32BitsRaiseAndStoreNothing) {
    // Each case prepares a state that still fits and then makes one change whose result leaves the
    // 32-bit range. For instance, an offset of 2000000000 doubles with the record length, and 1000
    // s at 50 MHz would be 5e10 samples.
    const struct {
        const char* name;
        std::function<void(TSettings&)> setup, change;
    } cases[] = {
        {"pre-trigger samples", [](TSettings& s) { s.SetptPreTrigKind(ptSamples); },
         [](TSettings& s) { s.SetrPreTrigValue(3e9); }},
        {"pre-trigger NaN", [](TSettings&) {},
         [](TSettings& s) { s.SetrPreTrigValue(kNotANumber); }},
        {"pre-trigger time", [](TSettings& s) { s.SetptPreTrigKind(ptTime); },
         [](TSettings& s) { s.SetrPreTrigValue(1e3); }},
        {"post-trigger samples",
         [](TSettings& s) {
             // A negative length is needed here: the pre-sample count INT32_MAX fits by itself,
             // but -1000 minus that falls below the smallest 32-bit number.
             s.SetlRecordLength(-1000);
             s.SetptPreTrigKind(ptSamples);
         },
         [](TSettings& s) { s.SetrPreTrigValue(INT32_MAX); }},
        {"record length offset", [](TSettings& s) { s.SetlHorOffset(2000000000); },
         [](TSettings& s) { s.SetlRecordLength(2000); }},
        {"record length pre samples",
         [](TSettings& s) {
             // 2e9 pre-samples and the matching negative post count still fit; doubling the record
             // length makes them 4e9.
             s.SetptPreTrigKind(ptSamples);
             s.SetrPreTrigValue(2e9);
         },
         [](TSettings& s) { s.SetlRecordLength(2000); }},
        {"post samples", [](TSettings&) {}, [](TSettings& s) { s.SetlPostSamples(INT32_MIN); }},
        {"horizontal gain", [](TSettings& s) { s.SetlHorOffset(900); },
         [](TSettings& s) { s.SetrHorGain(1e-30L); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TArmed a;
        c.setup(a.s);
        ClearMarks(a.s);
        a.rec.reports.clear();
        // The state is taken after the setup, because the setup changes some of these values
        // itself.
        const Extended gain = a.s.rHorGain(), preValue = a.s.rPreTrigValue();
        const int32_t length = a.s.lRecordLength(), pre = a.s.lPreSamples(),
                      post = a.s.lPostSamples(), offset = a.s.lHorOffset();
        // The setters must work out and check their results before storing the first one. A value
        // stored too early would show in the comparisons below, and a mark or report set too early
        // in the last two.
        EXPECT_THROW(c.change(a.s), ERangeError);
        EXPECT_EQ(a.s.rHorGain(), gain);
        EXPECT_EQ(a.s.rPreTrigValue(), preValue);
        EXPECT_EQ(a.s.lRecordLength(), length);
        EXPECT_EQ(a.s.lPreSamples(), pre);
        EXPECT_EQ(a.s.lPostSamples(), post);
        EXPECT_EQ(a.s.lHorOffset(), offset);
        EXPECT_EQ(a.rec.Count(), 0u);
        EXPECT_EQ(MarkBits(a.s), 0);
    }
}

TEST(SettingsTimeBase, HarmonicsAreLimitedWithoutReport) {
    TArmed a;
    // The stored number stays within 2 to 100. The cases run on one object, so each one also
    // replaces the result of the one before.
    const struct {
        int32_t value, stored;
    } cases[] = {{1, 2}, {500, 100}, {50, 50}, {2, 2}, {100, 100}, {INT32_MIN, 2}};
    for (const auto& c : cases) {
        a.s.SetnNrHarmonics(c.value);
        EXPECT_EQ(a.s.nNrHarmonics(), c.stored) << c.value;
    }
    // This setter just stores: no report, no mark and nothing left pending, even though
    // notification is on.
    EXPECT_EQ(a.rec.Count(), 0u);
    EXPECT_EQ(MarkBits(a.s), 0);
    EXPECT_FALSE(a.s.bChangePending());
}

// ------------------------------------------------------------ channels

TEST(SettingsChannels, RangeChangeRescalesTheOffsets) {
    // Both offsets are multiplied by new range over old range: from 2 to 4, 0.5 becomes 1 and -1
    // becomes -2. If either range is 0 there is no usable factor and the offsets stay. A change of
    // sign carries over, so 8 to -8 negates them.
    const struct {
        Extended from, to, offset, spectrumOffset;
        Extended expOffset, expSpectrumOffset;
    } cases[] = {
        {2, 4, 0.5, -1, 1, -2}, {0, 4, 0.5, -1, 0.5, -1}, {2, 0, 0.5, -1, 0.5, -1},
        {4, 2, 1, 3, 0.5, 1.5}, {8, -8, 1, 3, -1, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.from)) + " -> " +
                     std::to_string(static_cast<double>(c.to)));
        TArmed a;
        // The starting range goes in before the offsets, or setting it would rescale them.
        a.s.SetSensitivity(1, c.from);
        a.s.SetOffset(1, c.offset);
        a.s.SetSpectrumOffset(1, c.spectrumOffset);
        a.rec.reports.clear();
        ClearMarks(a.s);
        a.s.SetSensitivity(1, c.to);
        EXPECT_EQ(a.s.GetSensitivity(1), c.to);
        EXPECT_EQ(a.s.GetOffset(1), c.expOffset);
        EXPECT_EQ(a.s.GetSpectrumOffset(1), c.expSpectrumOffset);
        // Three values change, but they belong to one change and give one report.
        EXPECT_EQ(a.rec.Count(), 1u);
        EXPECT_EQ(MarkBits(a.s), M(1));
        EXPECT_EQ(a.s.GetOffset(2), 0); // other channels untouched
    }
}

TEST(SettingsChannels, SecondInputKeepsTheVoltageScaling) {
    TArmed a;
    TSettings& s = a.s;
    ASSERT_EQ(s.AVOMeasureMode(), ScopeMeasure);
    s.SetGain(2, 3);
    // The kept copy holds offset, gain, units offset and units gain, in this order. Outside the
    // meter modes the setters of channel 2 keep it up to date.
    EXPECT_EQ(s.Ch2VoltScaling(), (TCh2VoltScaling{0, 3, 0, 1}));
    s.SetUnitsOffset(2, 0.5);
    s.SetUnitsGain(2, 2);
    EXPECT_EQ(s.Ch2VoltScaling(), (TCh2VoltScaling{0, 3, 0.5, 2}));
    // SetOffset copies all four current values.
    s.SetOffset(2, 0.25);
    EXPECT_EQ(s.Ch2VoltScaling(), (TCh2VoltScaling{0.25, 3, 0.5, 2}));
    // Other channels never touch it.
    s.SetGain(1, 9);
    s.SetOffset(3, 9);
    EXPECT_EQ(s.Ch2VoltScaling(), (TCh2VoltScaling{0.25, 3, 0.5, 2}));

    a.rec.reports.clear();
    ClearMarks(s);
    s.SetAVOMeasureMode(OhmMeasure); // saves the four values
    EXPECT_EQ(a.rec.Count(), 1u);
    EXPECT_EQ(MarkBits(s), 0);
    s.SetGain(2, 7); // meter-mode scaling: not kept
    s.SetOffset(2, 5);
    s.SetUnitsGain(2, 6);
    // The copy is untouched by the three writes above, which is what makes the way back to the
    // voltage scaling possible.
    EXPECT_EQ(s.Ch2VoltScaling(), (TCh2VoltScaling{0.25, 3, 0.5, 2}));

    s.SetAVOMeasureMode(ScopeMeasure); // restores them
    // The 7, 5 and 6 set in the meter mode are gone, and the values from before it are back.
    EXPECT_EQ(s.GetGain(2), 3);
    EXPECT_EQ(s.GetOffset(2), 0.25);
    EXPECT_EQ(s.GetUnitsOffset(2), 0.5);
    EXPECT_EQ(s.GetUnitsGain(2), 2);

    s.SetAVOMeasureMode(OhmMeasure);
    s.SetGain(2, 7);
    // The gain of 7 belongs to the mode being left. Each change away from a meter mode puts the
    // kept values back, even when the next mode is a meter mode too.
    s.SetAVOMeasureMode(AmpMeasure); // between the meter modes: restores
    EXPECT_EQ(s.GetGain(2), 3);
    s.SetGain(2, 8);
    s.SetAVOMeasureMode(VoltMeasure); // leaving a meter mode: restores
    EXPECT_EQ(s.GetGain(2), 3);
    s.SetGain(2, 4);                 // voltage mode again: kept
    s.SetAVOMeasureMode(AmpMeasure); // entering from a voltage mode: saves
    s.SetGain(2, 1);
    s.SetAVOMeasureMode(ScopeMeasure);
    // The 4 set in the voltage mode comes back and not the older 3, so the copy followed that last
    // change.
    EXPECT_EQ(s.GetGain(2), 4);
}

TEST(SettingsChannels, RawTriggerValuesAreClamped) {
    TArmed a;
    TSettings& s = a.s;
    EXPECT_EQ(s.wMaxRawValue(), 255);
    // The new value is compared with the stored one before it is clamped. 300 differs from the
    // stored 255 and is reported again, while 255 is equal and is not.
    const struct {
        int32_t value, stored;
        size_t reports; // total so far
    } steps[] = {
        {300, 255, 1}, {-5, 0, 2},
        {300, 255, 3}, {300, 255, 4}, // stored 255, not 300: a change, clamped to the same value
        {255, 255, 4},                // equal: nothing
        {100, 100, 5}, {0, 0, 6},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.value);
        s.SetTrigLevelRaw(1, st.value);
        EXPECT_EQ(s.GetTrigLevelRaw(1), st.stored);
        EXPECT_EQ(a.rec.Count(), st.reports);
    }
    // 70000 does not fit in 16 bits either. It must end at the maximum and not wrap around to a
    // small number.
    s.SetTrigHystRaw(4, 70000);
    EXPECT_EQ(s.GetTrigHystRaw(4), 255);
    EXPECT_EQ(MarkBits(s), M(6));
}

TEST(SettingsChannels, MaxRawValueFromBits) {
    // The maximum is 2 to the power of bits, minus 1: 12 bits give 4095. From 16 bits on it stays
    // at 65535, the largest value the 16-bit field can hold.
    const struct {
        uint16_t bits, max;
    } cases[] = {{0, 0}, {1, 1}, {8, 255}, {12, 4095}, {15, 32767}, {16, 65535}, {20, 65535}};
    for (const auto& c : cases) {
        TSettings s;
        s.SetMaxRawValue(c.bits);
        EXPECT_EQ(s.wMaxRawValue(), c.max) << c.bits;
    }
}

TEST(SettingsChannels, UnitsAreCutToFiveCharacters) {
    TSettings s;
    // The limit counts characters, not bytes. The micro sign takes two bytes in UTF-8, so six of
    // them are cut to five, which is ten bytes, and no character is split.
    const struct {
        const char* in;
        const char* stored;
    } cases[] = {{"Voltage", "Volta"},
                 {"Volts", "Volts"},
                 {"", ""},
                 {"\xC2\xB5V", "\xC2\xB5V"},
                 {"\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5",
                  "\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5"}};
    for (const auto& c : cases) {
        s.SetUnits(1, c.in);
        EXPECT_EQ(s.GetUnits(1), c.stored);
    }
}

TEST(SettingsChannels, ChannelOutsideOneToFourRaisesAndChangesNothing) {
    // Getters are in the list as well, since they have to refuse a bad channel just like the
    // setters. A new per-channel accessor belongs here; the trace names it by its index in this
    // list.
    const std::vector<std::function<void(TSettings&, int)>> accessors = {
        [](TSettings& s, int ch) { s.GetShowChannel(ch); },
        [](TSettings& s, int ch) { s.SetShowChannel(ch, false); },
        [](TSettings& s, int ch) { s.GetSensitivity(ch); },
        [](TSettings& s, int ch) { s.SetSensitivity(ch, 2); },
        [](TSettings& s, int ch) { s.GetAutoRanging(ch); },
        [](TSettings& s, int ch) { s.SetAutoRanging(ch, false); },
        [](TSettings& s, int ch) { s.GetCoupling(ch); },
        [](TSettings& s, int ch) { s.SetCoupling(ch, 0); },
        [](TSettings& s, int ch) { s.GetProbeX10(ch); },
        [](TSettings& s, int ch) { s.SetProbeX10(ch, true); },
        [](TSettings& s, int ch) { s.GetDCLevel(ch); },
        [](TSettings& s, int ch) { s.SetDCLevel(ch, 1); },
        [](TSettings& s, int ch) { s.GetOffset(ch); },
        [](TSettings& s, int ch) { s.SetOffset(ch, 1); },
        [](TSettings& s, int ch) { s.GetGain(ch); },
        [](TSettings& s, int ch) { s.SetGain(ch, 2); },
        [](TSettings& s, int ch) { s.GetInvert(ch); },
        [](TSettings& s, int ch) { s.SetInvert(ch, true); },
        [](TSettings& s, int ch) { s.GetUnits(ch); },
        [](TSettings& s, int ch) { s.SetUnits(ch, "A"); },
        [](TSettings& s, int ch) { s.GetUnitsOffset(ch); },
        [](TSettings& s, int ch) { s.SetUnitsOffset(ch, 1); },
        [](TSettings& s, int ch) { s.GetUnitsGain(ch); },
        [](TSettings& s, int ch) { s.SetUnitsGain(ch, 2); },
        [](TSettings& s, int ch) { s.GetSpectrumGain(ch); },
        [](TSettings& s, int ch) { s.SetSpectrumGain(ch, 2); },
        [](TSettings& s, int ch) { s.GetSpectrumOffset(ch); },
        [](TSettings& s, int ch) { s.SetSpectrumOffset(ch, 1); },
        [](TSettings& s, int ch) { s.GetSpectrumUnitsOffset(ch); },
        [](TSettings& s, int ch) { s.SetSpectrumUnitsOffset(ch, 1); },
        [](TSettings& s, int ch) { s.GetSpectrumUnitsGain(ch); },
        [](TSettings& s, int ch) { s.SetSpectrumUnitsGain(ch, 2); },
        [](TSettings& s, int ch) { s.GetAxisType(ch); },
        [](TSettings& s, int ch) { s.SetAxisType(ch, 1); },
        [](TSettings& s, int ch) { s.GetTrigLevelKind(ch); },
        [](TSettings& s, int ch) { s.SetTrigLevelKind(ch, 1); },
        [](TSettings& s, int ch) { s.GetTrigHystKind(ch); },
        [](TSettings& s, int ch) { s.SetTrigHystKind(ch, 1); },
        [](TSettings& s, int ch) { s.GetTrigLevelRaw(ch); },
        [](TSettings& s, int ch) { s.SetTrigLevelRaw(ch, 9); },
        [](TSettings& s, int ch) { s.GetTrigHystRaw(ch); },
        [](TSettings& s, int ch) { s.SetTrigHystRaw(ch, 9); },
        [](TSettings& s, int ch) { s.GetTrigLevel(ch); },
        [](TSettings& s, int ch) { s.SetTrigLevel(ch, 1); },
        [](TSettings& s, int ch) { s.GetTrigHysteresis(ch); },
        [](TSettings& s, int ch) { s.SetTrigHysteresis(ch, 1); },
        [](TSettings& s, int ch) { s.GetTrigLevelPercentage(ch); },
        [](TSettings& s, int ch) { s.SetTrigLevelPercentage(ch, 1); },
        [](TSettings& s, int ch) { s.GetTrigHystPercentage(ch); },
        [](TSettings& s, int ch) { s.SetTrigHystPercentage(ch, 1); },
    };
    // 0 and 5 are the direct neighbours of the valid range, where a check that is off by one would
    // show. The other two lie further out, one of them negative.
    for (int ch : {0, 5, -1, 100}) {
        for (size_t i = 0; i < accessors.size(); ++i) {
            SCOPED_TRACE("channel " + std::to_string(ch) + ", accessor " + std::to_string(i));
            // A fresh object for each call keeps one accessor's side effects out of the next one's
            // checks.
            TArmed a;
            // Several setters, such as the one for the sensitivity, clear this flag when they
            // accept a value. Starting from true shows whether a refused call got that far.
            a.s.SetRedrawNeeded(true);
            EXPECT_THROW(accessors[i](a.s, ch), ERangeError);
            EXPECT_EQ(a.rec.Count(), 0u);
            EXPECT_EQ(MarkBits(a.s), 0);
            EXPECT_FALSE(a.s.bChangePending());
            EXPECT_TRUE(a.s.bRedrawNeeded());
            // Some of the setters also update the kept voltage scaling of channel 2, so it must
            // still hold its defaults after a refused call.
            EXPECT_EQ(a.s.Ch2VoltScaling(), (TCh2VoltScaling{0, 1, 0, 1}));
        }
    }
}
