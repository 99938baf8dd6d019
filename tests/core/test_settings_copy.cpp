/*
 * Checks what TSettings::CopyTo and TSettings::CopyViewTo transfer between two settings objects.
 * Settings are read through lists of named accessors that turn values into text, so one loop can
 * compare fields of unrelated types. FillAll moves a source away from the defaults, a copy is
 * made, and the lists are then compared with the source for what must arrive and with an unchanged
 * twin for what must stay. The first test backs the others: it shows that the source differs from
 * a fresh object in every listed field, so a match after copying cannot come from shared defaults.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/settings.h"
#include "settings_marks.h"

using namespace kardeno;
using kardeno::test::MarkBits;

namespace {

// The quotes keep an empty string visible in a failure message. This overload and the ones for
// bool and the structs must stay above the array template, because its call to Text(item) finds
// only the overloads of this namespace declared before it.
std::string Text(const std::string& v) {
    return "'" + v + "'";
}
// As a non-template, this wins over the generic template for an exact bool, so flags read T or F
// instead of 1 or 0.
std::string Text(bool v) {
    return v ? "T" : "F";
}
// The unary plus promotes narrow integers, so a uint8_t of 65 prints as 65 and not as the letter
// A. With 21 significant digits, two different 80-bit long doubles never give the same text, so a
// small rounding in a copy still shows.
template <typename T> std::string Text(T v) {
    // Stops the build for a type that has no overload of its own, rather than printing something
    // meaningless.
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    std::ostringstream out;
    // The branch not taken is discarded at compile time, which matters for scoped enums: they have
    // no unary plus.
    if constexpr (std::is_enum_v<T>)
        out << static_cast<int>(v);
    else
        out << std::setprecision(21) << +v;
    return out.str();
}
// The slashes keep neighbouring numbers apart: 1 and 23 cannot read the same as 12 and 3.
std::string Text(const TCursorPositions& c) {
    return Text(c.LeftCursorSampleNr) + "/" + Text(c.RightCursorSampleNr) + "/" +
           Text(c.LeftCursorVoltValue) + "/" + Text(c.RightCursorVoltValue);
}
std::string Text(const TCh2VoltScaling& c) {
    return Text(c.Offset) + "/" + Text(c.Gain) + "/" + Text(c.UnitsOffset) + "/" +
           Text(c.UnitsGain);
}
// More specialised than the generic template, so overload resolution prefers it for arrays. Each
// element ends in a semicolon, and an array of two flags, true then false, reads T;F; in a failure
// message.
template <typename T, int L, int H> std::string Text(const TBoundedArray<T, L, H>& a) {
    std::string out;
    for (const T& item : a)
        out += Text(item) + ";";
    return out;
}

// A named view of one setting as text.
struct TField {
    const char* name;
    // Takes the settings as const, so reading a field for comparison goes through const accessors.
    std::function<std::string(const TSettings&)> text;
};

// The name is the expression as written, parentheses included, for example nNrHarmonics(). Code
// that looks a field up by name has to spell it that way.
#define FIELD(expr)                                                                                \
    TField {                                                                                       \
#expr, [](const TSettings& s) { return Text(s.expr); }                                     \
    }
// Joins channels 1 to 4 into one text, such as 200;200;200;200; for a raw trigger level of 200 on
// all four. Equality therefore requires all channels to match, while a single differing channel is
// enough for inequality. The name carries no parentheses here, unlike FIELD.
#define CHANNELS(getter)                                                                           \
    TField {                                                                                       \
#getter, [](const TSettings& s) {                                                       \
               std::string out;                                                                    \
               for (int ch = 1; ch <= 4; ++ch)                                                     \
                   out += Text(s.getter(ch)) + ";";                                                \
               return out;                                                                         \
           }          \
    }

// Fields that both copies take over.
const std::vector<TField> kViewFields = {
    FIELD(ftDataFileType()),
    FIELD(dtActiveDevice()),
    FIELD(wHardwareResolution()),
    FIELD(mMeasureMode()),
    FIELD(rmReferenceMode()),
    FIELD(bSourceActive()),
    FIELD(mmMathMode()),
    FIELD(bScaleReferences()),
    FIELD(wtWindowtype()),
    FIELD(bFFTMaxValues()),
    FIELD(afTransTimebase()),
    FIELD(MeasureMoment()),
    FIELD(ctScopeCursorType()),
    FIELD(ScopeCursors()),
    FIELD(ctTransCursorType()),
    FIELD(TransCursors()),
    FIELD(ctSpectrumCursorType()),
    FIELD(SpectrumCursors()),
    FIELD(AVOMeasureMode()),
    FIELD(AmpMeterSens()),
    FIELD(OhmMeterSens()),
    CHANNELS(GetShowChannel),
    CHANNELS(GetAutoRanging),
    CHANNELS(GetInvert),
    CHANNELS(GetGain),
    CHANNELS(GetOffset),
    CHANNELS(GetSpectrumGain),
    CHANNELS(GetSpectrumOffset),
    CHANNELS(GetUnitsOffset),
    CHANNELS(GetUnits),
    CHANNELS(GetUnitsGain),
    CHANNELS(GetAxisType),
    CHANNELS(GetTrigLevelPercentage),
    CHANNELS(GetTrigHystPercentage),
    FIELD(lHorOffset()),
    FIELD(rHorGain()),
    FIELD(lSpectrumHorOffset()),
    FIELD(rSpectrumHorGain()),
    FIELD(atSpectrumHorAxisType()),
    FIELD(sScopeComment()),
    FIELD(sTransComment()),
    FIELD(sSpectrumComment()),
    FIELD(bScopeShowRiseTime()),
    FIELD(nNrHarmonics()),
    FIELD(THDPresentation()),
    FIELD(bIsolateHarmonics()),
};

// Fields that CopyTo takes over and CopyViewTo leaves, the averaging among
// them (the raw trigger values are checked apart: they pass the target's
// clamp).
const std::vector<TField> kAcquisitionFields = {
    FIELD(amAcquisitionMode()),  FIELD(tmTransScrollMode()), FIELD(bTransShowReferences()),
    FIELD(bEnvelopeMode()),      FIELD(nEnvelopeNumber()),   FIELD(VoltLogStopMoment()),
    FIELD(VoltLogStartMoment()), CHANNELS(GetSensitivity),   CHANNELS(GetCoupling),
    CHANNELS(GetDCLevel),        CHANNELS(GetProbeX10),      FIELD(rSampleFrequency()),
    FIELD(rTransSampleTime()),   FIELD(lRecordLength()),     FIELD(lPostSamples()),
    FIELD(lPreSamples()),        FIELD(ptPreTrigKind()),     FIELD(rPreTrigValue()),
    FIELD(tsTriggerSource()),    FIELD(tkTriggerKind()),     CHANNELS(GetTrigLevelKind),
    CHANNELS(GetTrigHystKind),   CHANNELS(GetTrigLevel),     CHANNELS(GetTrigHysteresis),
    FIELD(rTrigTimeOut()),       FIELD(rTrigDipTime()),      FIELD(bTransAutoStart()),
    FIELD(sTransAutoDiskName()), FIELD(sTransAutoDiskDir()), FIELD(bScopeAutoStart()),
    FIELD(sScopeAutoDiskName()), FIELD(sScopeAutoDiskDir()), FIELD(byDFTMode()),
    FIELD(nAveragingNumber()),   FIELD(nCurrAvgNumber()),
};

// Fields that neither copy takes over.
const std::vector<TField> kNeverCopied = {
    FIELD(nFFTAveragingNumber()), FIELD(nCurrFFTAvgNumber()),       FIELD(byPxiExtTrigSwitches()),
    FIELD(byPXIExtTrigSlopes()),  CHANNELS(GetSpectrumUnitsOffset), CHANNELS(GetSpectrumUnitsGain),
    FIELD(wMaxRawValue()),        FIELD(Ch2VoltScaling()),
};

// Kept out of the lists above because the result of CopyTo depends on the target: a source level
// of 200 arrives as 0 or as 200 according to the target's wMaxRawValue.
const std::vector<TField> kRawTrigger = {CHANNELS(GetTrigLevelRaw), CHANNELS(GetTrigHystRaw)};

// Every setting away from its default.
void FillAll(TSettings& s) {
    // Has to precede the raw trigger values further down: they are clamped to the range this sets,
    // and with the default of 0 they would end up as 0.
    s.SetMaxRawValue(8);
    s.SetftDataFileType(ftBinary);
    s.SetdtActiveDevice(dtSpectrum);
    s.SetwHardwareResolution(12);
    s.SetamAcquisitionMode(amOneShot);
    s.SetmMeasureMode(mCh123);
    s.bSourceActive()[2] = false; // cleared directly, as for a missing channel
    s.SetrmReferenceMode(rmRef13);
    s.bSourceActive()[7] = false;
    s.SetmmMathMode(mmCh2DivCh1);
    s.SettmTransScrollMode(tmScan);
    s.SetbScaleReferences(true);
    s.SetbTransShowReferences(false);
    s.SetbEnvelopeMode(true);
    s.SetnEnvelopeNumber(12);
    s.SetwtWindowtype(wtWelch);
    s.SetnAveragingNumber(6);
    s.SetnCurrAvgNumber(5);
    s.SetnFFTAveragingNumber(4);
    s.SetnCurrFFTAvgNumber(3);
    s.SetbFFTMaxValues(true);
    s.SetafTransTimebase(afRealTime);
    s.SetctScopeCursorType(ctLargeCursors);
    s.SetctTransCursorType(ctSmallCursors);
    s.SetctSpectrumCursorType(ctLargeCursors);
    // The factors differ by channel and by cursor set, so a copy that mixes up either one shows.
    // Channel 2 gets 20, 40, 1 and -0.5 for the scope, but 60, 80, 3 and -2.5 for the transient
    // cursors.
    for (int ch = 1; ch <= 4; ++ch) {
        s.ScopeCursors()[ch] = {10 * ch, 20 * ch, 0.5L * ch, -0.25L * ch};
        s.TransCursors()[ch] = {30 * ch, 40 * ch, 1.5L * ch, -1.25L * ch};
        s.SpectrumCursors()[ch] = {50 * ch, 60 * ch, 2.5L * ch, -2.25L * ch};
    }
    s.SetMeasureMoment(38000.25);
    s.SetVoltLogStopMoment(38001.5);
    s.SetVoltLogStartMoment(37999.75);
    s.SetGain(2, 3); // kept as channel 2's voltage scaling
    s.SetAVOMeasureMode(OhmMeasure);
    s.SetAmpMeterSens(AmpRange400m);
    s.SetOhmMeterSens(OhmRange2M);
    // Values that depend on ch reveal swapped channels: channel 3 gets sensitivity 6, offset
    // 0.8125 and gain 4.5.
    for (int ch = 1; ch <= 4; ++ch) {
        s.SetShowChannel(ch, false);
        s.SetSensitivity(ch, 2.0L * ch);
        s.SetAutoRanging(ch, false);
        s.SetCoupling(ch, 0);
        s.SetProbeX10(ch, true);
        s.SetDCLevel(ch, 0.125L * ch);
        s.SetOffset(ch, 0.25L * ch + 0.0625L);
        s.SetGain(ch, 1.5L + ch);
        s.SetInvert(ch, true);
        s.SetUnits(ch, "A" + std::to_string(ch));
        s.SetUnitsOffset(ch, ch + 0.5L);
        s.SetUnitsGain(ch, ch + 2.0L);
        s.SetSpectrumGain(ch, ch + 3.0L);
        s.SetSpectrumOffset(ch, -ch);
        s.SetSpectrumUnitsOffset(ch, 7);
        s.SetSpectrumUnitsGain(ch, 8);
        s.SetAxisType(ch, 1);
        s.SetTrigLevelKind(ch, 2);
        s.SetTrigHystKind(ch, 1);
        // The copy tests expect exactly this 200 and the 20 below in a target with enough range,
        // so change them together.
        s.SetTrigLevelRaw(ch, 200);
        s.SetTrigHystRaw(ch, 20);
        s.SetTrigLevel(ch, 0.375L * ch);
        s.SetTrigHysteresis(ch, 0.0625L * ch);
        s.SetTrigLevelPercentage(ch, static_cast<uint8_t>(60 + ch));
        s.SetTrigHystPercentage(ch, static_cast<uint8_t>(15 + ch));
    }
    s.SetrSampleFrequency(1e6);
    s.SetrTransSampleTime(0.5);
    // lPreSamples and lPostSamples are not set directly anywhere here, yet the first test expects
    // them to leave their defaults, so that rests on the record length and pre-trigger settings.
    s.SetlRecordLength(2000);
    s.SetptPreTrigKind(ptSamples);
    s.SetrPreTrigValue(300);
    s.SetlHorOffset(100);
    s.SetrHorGain(2);
    s.SetlSpectrumHorOffset(7);
    s.SetrSpectrumHorGain(3);
    s.SetatSpectrumHorAxisType(atThirdOctaves);
    s.SettsTriggerSource(tsCh3);
    s.SettkTriggerKind(tkGlitch);
    s.SetrTrigTimeOut(2);
    s.SetrTrigDipTime(3);
    s.SetbyPxiExtTrigSwitches(3);
    s.SetbyPXIExtTrigSlopes(4);
    // The text names both the area and the index, so a comment landing in the wrong array or slot
    // is noticed.
    for (int i = 1; i <= 3; ++i) {
        s.sScopeComment()[i] = "scope " + std::to_string(i);
        s.sTransComment()[i] = "trans " + std::to_string(i);
        s.sSpectrumComment()[i] = "spectrum " + std::to_string(i);
    }
    s.SetbScopeShowRiseTime(true);
    s.SetnNrHarmonics(40);
    s.SetTHDPresentation(tpPercentage);
    s.SetbIsolateHarmonics(true);
    s.SetbTransAutoStart(true);
    s.SetsTransAutoDiskName("tr");
    s.SetsTransAutoDiskDir("/data/tr");
    s.SetbScopeAutoStart(true);
    s.SetsScopeAutoDiskName("sc");
    s.SetsScopeAutoDiskDir("/data/sc");
    s.SetDFTMode(1);
}

// A target whose acquisition settings differ from both the defaults and
// FillAll.
void SetUpTarget(TSettings& t) {
    // Settings not mentioned in this function stay at their defaults, which still differ from
    // FillAll. Those mentioned need a third value, such as 2e6 here against 1e6 in the source for
    // the sample frequency.
    t.SetamAcquisitionMode(amHold);
    t.SetrSampleFrequency(2e6);
    t.SetlRecordLength(4000);
    t.SetptPreTrigKind(ptTime);
    t.SetrPreTrigValue(1e-4L);
    t.SettsTriggerSource(tsCh2);
    t.SettkTriggerKind(tkFalling);
    t.SetrTrigTimeOut(5);
    t.SetrTrigDipTime(6);
    for (int ch = 1; ch <= 4; ++ch) {
        t.SetSensitivity(ch, 20);
        t.SetDCLevel(ch, -1);
        t.SetTrigLevel(ch, 4);
        t.SetTrigLevelKind(ch, 1);
    }
    t.SetVoltLogStartMoment(40000);
    t.SetsScopeAutoDiskName("target");
}

// Uses EXPECT rather than ASSERT, so one run reports all offending fields by name instead of
// stopping at the first.
void ExpectDiffer(const std::vector<TField>& fields, const TSettings& a, const TSettings& b,
                  const char* what) {
    for (const TField& f : fields)
        EXPECT_NE(f.text(a), f.text(b)) << f.name << ": " << what;
}

// The callers pass the object under test first and the one it must match second.
void ExpectSame(const std::vector<TField>& fields, const TSettings& a, const TSettings& b,
                const char* what) {
    for (const TField& f : fields)
        EXPECT_EQ(f.text(a), f.text(b)) << f.name << ": " << what;
}

} // namespace

// A field added to one of the lists but not to FillAll fails here, before it can make a copy test
// pass without any copying.
TEST(SettingsCopy, FillAllLeavesNoDefault) {
    TSettings source, fresh;
    FillAll(source);
    ExpectDiffer(kViewFields, source, fresh, "default");
    ExpectDiffer(kAcquisitionFields, source, fresh, "default");
    ExpectDiffer(kNeverCopied, source, fresh, "default");
    ExpectDiffer(kRawTrigger, source, fresh, "default");
}

TEST(SettingsCopy, CopyToTakesEveryMeasurementSetting) {
    TSettings source, target, untouched;
    FillAll(source);
    int reports = 0;
    target.OnSettingChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, &target);
        ++reports;
    };
    // Enabling may itself report or mark, so the counter and the area marks are cleared
    // afterwards; what is counted below then comes from CopyTo alone.
    target.EnableNotification();
    reports = 0;
    target.bAreaChanged().Fill(false);

    source.CopyTo(target);
    EXPECT_GT(reports, 0);
    // 0x7F means that the lowest seven mark bits are all set.
    EXPECT_EQ(MarkBits(target), 0x7F); // through the target's setters
    ExpectSame(kViewFields, target, source, "copied");
    ExpectSame(kAcquisitionFields, target, source, "copied");
    // The target was never filled, so a fresh object shows what these fields must still hold.
    ExpectSame(kNeverCopied, target, untouched, "not copied");
    // The target's clamp: its wMaxRawValue is 0.
    for (int ch = 1; ch <= 4; ++ch) {
        // The source holds 200 and 20; both are cut to the upper limit of 0.
        EXPECT_EQ(target.GetTrigLevelRaw(ch), 0);
        EXPECT_EQ(target.GetTrigHystRaw(ch), 0);
    }
    // The directly cleared source entries arrive as they are.
    EXPECT_FALSE(target.bSourceActive()[2]);
    EXPECT_FALSE(target.bSourceActive()[7]);
}

TEST(SettingsCopy, CopyToKeepsRawValuesWithinTheTargetsRange) {
    TSettings source, target;
    FillAll(source);
    // Must come before the copy, since the clamp applies while values are being set and CopyTo
    // does not bring the source's wMaxRawValue along.
    target.SetMaxRawValue(12);
    source.CopyTo(target);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(target.GetTrigLevelRaw(ch), 200);
        EXPECT_EQ(target.GetTrigHystRaw(ch), 20);
    }
}

TEST(SettingsCopy, CopyToWithoutHandlerOnlyMarks) {
    TSettings source, target;
    FillAll(source);
    // Clears marks left from construction, so the full set checked below is the work of the copy.
    target.bAreaChanged().Fill(false);
    source.CopyTo(target);
    EXPECT_TRUE(target.bChangePending());
    EXPECT_EQ(MarkBits(target), 0x7F);
}

TEST(SettingsCopy, CopyToItselfChangesNothing) {
    TSettings s, reference;
    FillAll(s);
    // A second object filled by the same calls serves as the snapshot, because comparing s with
    // itself would prove nothing.
    FillAll(reference);
    int reports = 0;
    s.OnSettingChanged = [&](TObject*) { ++reports; };
    s.EnableNotification();
    reports = 0;
    s.bAreaChanged().Fill(false);
    s.CopyTo(s);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(MarkBits(s), 0);
    ExpectSame(kViewFields, s, reference, "self copy");
    ExpectSame(kAcquisitionFields, s, reference, "self copy");
}

TEST(SettingsCopy, CopyViewToLeavesTheAcquisitionSettings) {
    TSettings source, target, before;
    FillAll(source);
    SetUpTarget(target);
    // Gets the same calls as the target and is never copied into, so it records the target's state
    // before the copy.
    SetUpTarget(before);
    // Without this difference, the checks for kept settings would pass even if CopyViewTo
    // overwrote them.
    ExpectDiffer(kAcquisitionFields, source, before, "target set-up");
    int reports = 0;
    target.OnSettingChanged = [&](TObject*) { ++reports; };
    target.EnableNotification();
    reports = 0;

    source.CopyViewTo(target);
    EXPECT_GT(reports, 0);
    ExpectSame(kViewFields, target, source, "copied");
    ExpectSame(kAcquisitionFields, target, before, "kept");
    ExpectSame(kRawTrigger, target, before, "kept");
    // Wrapping the name in std::string compares characters; comparing the bare pointers would not.
    for (const TField& f : kNeverCopied)
        if (std::string(f.name) != "Ch2VoltScaling()") {
            EXPECT_EQ(f.text(target), f.text(before)) << f.name;
        }
}
