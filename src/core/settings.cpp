/*
 * Holds the measurement settings and tells one handler when they change. A typical setter returns
 * at once on an equal value; otherwise it stores the value, marks the area it belongs to, adjusts
 * the redraw flags and calls OnSettingChanged. While notification is off, changes stay pending
 * until EnableNotification reports them together. Some setters keep dependent values in step:
 * sample counts with the record length, offsets with the input range, channel 2's scaling with the
 * meter mode. The copy methods therefore depend on the order of their calls, and two of them write
 * the target's fields directly, without marks or notification.
 */
#include "core/settings.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

namespace {

// The channel setters call this before they index an array, so a bad number raises before anything
// is stored.
void CheckChannel(int ch) {
    if (ch < 1 || ch > 4) throw ERangeError("Range check error");
}

// Channel n (1..4) is measured in the mode: bit n-1 of the ordinal for the
// channel sets, channels 1 and 2 for XY.
bool ChannelInMode(TMeasureMode mode, int n) {
    if (mode == mXY) return n == 1 || n == 2;
    // Ordinals past the channel sets have to stop here, as their low bits would name channels by
    // chance: 17 is 10001 in binary and would give channel 1.
    if (mode > mCh1234) return false;
    // Ordinal 5 is 0101 in binary, so n = 1 and n = 3 yield true, n = 2 and n = 4 false.
    return (static_cast<unsigned>(mode) >> (n - 1) & 1u) != 0;
}

// The same bit rule as for the channels, with n the reference number 1 to 4; SetrmReferenceMode
// stores the answers as sources 5 to 8.
bool ReferenceInMode(TReferenceMode mode, int n) {
    if (mode > rmRef1234) return false;
    return (static_cast<unsigned>(mode) >> (n - 1) & 1u) != 0;
}

constexpr int kUnitsLength = 5;
constexpr int kMinHarmonics = 2;
constexpr int kMaxHarmonics = 100;
// The highest index into AveragingNumbers, not a number of averages: both averaging setters clamp
// to it, so what they store can index the table.
constexpr int32_t kLastAveragingIndex = AveragingNumbers.HighIndex;

} // namespace

// ---------------------------------------------------------------- construction

TSettings::TSettings(TComponent* AOwner) : TComponent(AOwner) {
    // With notification off, the setters below only store and mark. The pending flag then makes
    // the first EnableNotification that finds a handler report the defaults.
    FbNotifyEnabled = false;
    FbChangePending = true;
    // Channels 3 and 4 get their marks in the loop below, where the range goes from 1 to 80 and
    // SetSensitivity marks area ch.
    for (int area : {AreaMode, 1, 2, AreaTimeBase, AreaTrigger})
        FbAreaChanged[area] = true;

    SetmMeasureMode(mCh1);
    SetamAcquisitionMode(amContinuous);
    for (int ch = 1; ch <= 4; ++ch) {
        // The first range change then divides by 1.
        FSensitivity[ch] = 1;
        SetSensitivity(ch, 80);
        SetCoupling(ch, 1);
        SetDCLevel(ch, 0);
        SetAutoRanging(ch, true);
        SetShowChannel(ch, true);
        SetOffset(ch, 0);
        SetGain(ch, 1);
        SetUnitsOffset(ch, 0);
        SetUnitsGain(ch, 1);
        SetUnits(ch, "V");
        SetSpectrumGain(ch, 1);
        SetSpectrumOffset(ch, 0);
        SetSpectrumUnitsOffset(ch, 0);
        SetSpectrumUnitsGain(ch, 1);
        SetAxisType(ch, 0);
        SetTrigLevel(ch, 0);
        SetTrigHysteresis(ch, 16);
        SetTrigLevelRaw(ch, 127); // stored as 0 while wMaxRawValue is 0
        SetTrigHystRaw(ch, 5);
        SetTrigLevelPercentage(ch, 50);
        SetTrigHystPercentage(ch, 10);
    }
    SetrHorGain(1);
    SetlHorOffset(0);
    SetlRecordLength(1000);
    SetrSpectrumHorGain(1);
    SetlSpectrumHorOffset(0);
    SetptPreTrigKind(ptPercentage);
    // Needs the kind and the record length set above: 50 percent of 1000 samples gives 500 before
    // and 500 after the trigger. The sample frequency may follow later, since only ptTime uses it.
    SetrPreTrigValue(50);
    SetlPostSamples(FlRecordLength / 2);
    // Written directly because SetlPostSamples returns without deriving it when the count after
    // the trigger is already 500.
    FlPreSamples = FlRecordLength - FlPostSamples;
    SetrSampleFrequency(5e7);
    FrTransSampleTime = 0.01L;
    SettkTriggerKind(tkRising);
    SettsTriggerSource(tsCh1);
    SetrTrigTimeOut(0.1L);
    SetrTrigDipTime(0.25L);
    SetnEnvelopeNumber(-1);
    SetbFFTMaxValues(false);
    FbyDFTMode = 0;
    SetbTransShowReferences(true);
    SettmTransScrollMode(tmRoll);
    FbTransAutoStart = false;
    FbScopeAutoStart = false;
    // Set together with a matching saved scaling, not through SetAVOMeasureMode, which can
    // overwrite channel 2's offset, gain and units from the saved set.
    FAVOMeasureMode = ScopeMeasure;
    FCh2VoltScaling = TCh2VoltScaling{0, 1, 0, 1};
    FsTransAutoDiskName.clear();
    FsTransAutoDiskDir.clear();
    FafTransTimebase = afSampleTime;
    FnNrHarmonics = kMaxHarmonics;
    const TCursorPositions cursors{600, 900, 2.0L, -2.0L};
    FScopeCursors.Fill(cursors);
    FTransCursors.Fill(cursors);
    FSpectrumCursors.Fill(cursors);
    SetTHDPresentation(tpdB);
    FAmpMeterSens = AmpRange20m;
    FOhmMeterSens = OhmRange200R;
}

TSettings::~TSettings() = default;

// ---------------------------------------------------------------- protocol

void TSettings::NotifySettingChanged(TObject* /*Sender*/) {
    // All three conditions must hold. A change that meets no handler or a switched-off
    // notification keeps its pending flag and is reported by a later call.
    if (!OnSettingChanged || !FbNotifyEnabled || !FbChangePending) return;
    // Cleared before the call, so that a setting changed inside the handler raises the flag anew
    // and is reported by a nested call. Clearing it afterwards would wipe out such a change if it
    // was still pending.
    FbChangePending = false;
    OnSettingChanged(this);
}

// There is no nesting count: one EnableNotification ends any number of calls to this.
void TSettings::DisableNotification() {
    FbNotifyEnabled = false;
}

void TSettings::EnableNotification() {
    FbNotifyEnabled = true;
    // Reports whatever was collected while notification was off as a single call; without a
    // pending change the handler does not run.
    NotifySettingChanged(this);
}

void TSettings::Changed(int area, TRedraw redraw) {
    FbChangePending = true;
    // Marks and redraw flags are set before the notification, so the handler already finds them up
    // to date.
    if (area != NoArea) FbAreaChanged[area] = true;
    // TRedraw has three effects: Redraw raises the redraw flags, Acquire lowers them, and None
    // leaves them as they are.
    if (redraw != TRedraw::None) SetRedrawNeeded(redraw == TRedraw::Redraw);
    NotifySettingChanged(this);
}

template <typename T> void TSettings::Assign(T& field, const T& value, int area, TRedraw redraw) {
    // An equal value leaves marks and flags alone. This also ends the recursion when a handler
    // sets a value that is already in place.
    if (field == value) return;
    field = value;
    Changed(area, redraw);
}

// Stores without raising the pending flag, marking an area or touching the redraw flags. The
// handler therefore runs only if an earlier change is still waiting to be reported.
template <typename T> void TSettings::AssignUnmarked(T& field, const T& value) {
    if (field == value) return;
    field = value;
    NotifySettingChanged(this);
}

// For a value kept per channel, NoArea means the channel's own area, numbered like the channel. A
// caller that names an area, such as AreaTrigger, marks that one instead.
template <typename T>
void TSettings::AssignChannel(TChannelValues<T>& field, int ch, const T& value, int area,
                              TRedraw redraw) {
    CheckChannel(ch);
    Assign(field[ch], value, area == NoArea ? ch : area, redraw);
}

void TSettings::SetRedrawNeeded(bool Value) {
    // Only the common flag is compared. When it already has the value, the three window flags stay
    // as they are, even if one of them differs.
    if (Value == FbRedrawNeeded) return;
    FbRedrawNeeded = Value;
    FbScopeRedrawNeeded = Value;
    FbTransRedrawNeeded = Value;
    FbSpectrumRedrawNeeded = Value;
}

// A window's flag takes the common flag with it. If all are raised and the oscilloscope clears its
// own, the common flag drops while the other two stay up; the next SetRedrawNeeded(true) then gets
// past its comparison and raises the oscilloscope's flag again. The two setters below work the
// same way.
void TSettings::SetScopeRedrawNeeded(bool Value) {
    if (Value == FbScopeRedrawNeeded) return;
    FbScopeRedrawNeeded = Value;
    FbRedrawNeeded = Value;
}

void TSettings::SetTransRedrawNeeded(bool Value) {
    if (Value == FbTransRedrawNeeded) return;
    FbTransRedrawNeeded = Value;
    FbRedrawNeeded = Value;
}

void TSettings::SetSpectrumRedrawNeeded(bool Value) {
    if (Value == FbSpectrumRedrawNeeded) return;
    FbSpectrumRedrawNeeded = Value;
    FbRedrawNeeded = Value;
}

// ---------------------------------------------------------------- modes

void TSettings::SetmMeasureMode(TMeasureMode value) {
    if (value == FmMeasureMode) return;
    FmMeasureMode = value;
    // Sources 1 to 4 are the measured channels and 5 to 8 the references. They are derived before
    // any notification, so a handler sees them agree with the mode.
    for (int n = 1; n <= 4; ++n)
        FbSourceActive[n] = ChannelInMode(value, n);
    // A math mode survives only with mCh12. Code that sets both must set the measure mode first,
    // or the math mode is lost again.
    if (value != mCh12) SetmmMathMode(mmNone);
    Changed(AreaMode, TRedraw::Redraw);
}

void TSettings::SetrmReferenceMode(TReferenceMode value) {
    if (value == FrmReferenceMode) return;
    FrmReferenceMode = value;
    for (int n = 1; n <= 4; ++n)
        FbSourceActive[4 + n] = ReferenceInMode(value, n);
    Changed(AreaMode, TRedraw::Redraw);
}

void TSettings::SetmmMathMode(TMathMode value) {
    Assign(FmmMathMode, value, AreaMode, TRedraw::Redraw);
}

void TSettings::SetamAcquisitionMode(TAcquisitionMode value) {
    Assign(FamAcquisitionMode, value, NoArea, TRedraw::Acquire);
}

void TSettings::SetbEnvelopeMode(bool value) {
    Assign(FbEnvelopeMode, value, NoArea, TRedraw::None);
}

void TSettings::SetnEnvelopeNumber(int32_t value) {
    Assign(FnEnvelopeNumber, value, NoArea, TRedraw::None);
}

void TSettings::SetwtWindowtype(TWindowType value) {
    Assign(FwtWindowtype, value, NoArea, TRedraw::Redraw);
}

void TSettings::SetnAveragingNumber(int32_t value) {
    // The value is an index into AveragingNumbers. It is clamped before the comparison, so a value
    // beyond the end is no change when the last index is already stored.
    const int32_t index = std::clamp<int32_t>(value, 0, kLastAveragingIndex);
    Assign(FnAveragingNumber, index, NoArea, TRedraw::Acquire);
}

void TSettings::SetnFFTAveragingNumber(int32_t value) {
    const int32_t index = std::clamp<int32_t>(value, 0, kLastAveragingIndex);
    Assign(FnFFTAveragingNumber, index, NoArea, TRedraw::Acquire);
}

void TSettings::SetbFFTMaxValues(bool value) {
    Assign(FbFFTMaxValues, value, NoArea, TRedraw::Acquire);
}

void TSettings::SetDFTMode(uint8_t value) {
    Assign(FbyDFTMode, value, AreaTimeBase, TRedraw::Acquire);
}

void TSettings::SetTHDPresentation(TTHDPresentationType value) {
    Assign(FTHDPresentation, value, NoArea, TRedraw::Acquire);
}

void TSettings::SetbScaleReferences(bool value) {
    Assign(FbScaleReferences, value, NoArea, TRedraw::Redraw);
}

void TSettings::SetbTransShowReferences(bool value) {
    AssignUnmarked(FbTransShowReferences, value);
}

void TSettings::SetafTransTimebase(THorAxisFormat value) {
    Assign(FafTransTimebase, value, AreaTimeBase, TRedraw::Acquire);
}

// ---------------------------------------------------------------- channels

bool TSettings::GetShowChannel(int ch) const {
    return FShowChannel[ch];
}

void TSettings::SetShowChannel(int ch, bool value) {
    CheckChannel(ch);
    if (FShowChannel[ch] == value) return;
    FShowChannel[ch] = value;
    // Showing a channel concerns two areas while Changed marks just one, so this mark is made by
    // hand, ahead of the notification Changed may send.
    FbAreaChanged[AreaMode] = true;
    Changed(ch, TRedraw::Redraw);
}

Extended TSettings::GetSensitivity(int ch) const {
    return FSensitivity[ch];
}

void TSettings::SetSensitivity(int ch, Extended value) {
    CheckChannel(ch);
    const Extended old = FSensitivity[ch];
    if (old == value) return;
    FSensitivity[ch] = value;
    // Both offsets keep their share of the input range: an offset of 8 at range 80 becomes 4 at
    // range 40. A zero on either side skips this, as it would divide by zero or wipe out the
    // offsets.
    if (old != 0 && value != 0) {
        FOffset[ch] = FOffset[ch] * value / old;
        FSpectrumOffset[ch] = FSpectrumOffset[ch] * value / old;
    }
    Changed(ch, TRedraw::Acquire);
}

bool TSettings::GetAutoRanging(int ch) const {
    return FAutoRanging[ch];
}

void TSettings::SetAutoRanging(int ch, bool value) {
    AssignChannel(FAutoRanging, ch, value, NoArea, TRedraw::Redraw);
}

uint8_t TSettings::GetCoupling(int ch) const {
    return FCoupling[ch];
}

void TSettings::SetCoupling(int ch, uint8_t value) {
    AssignChannel(FCoupling, ch, value, NoArea, TRedraw::Redraw);
}

bool TSettings::GetProbeX10(int ch) const {
    return FProbeX10[ch];
}

void TSettings::SetProbeX10(int ch, bool value) {
    AssignChannel(FProbeX10, ch, value, NoArea, TRedraw::Redraw);
}

Extended TSettings::GetDCLevel(int ch) const {
    return FDCLevel[ch];
}

void TSettings::SetDCLevel(int ch, Extended value) {
    AssignChannel(FDCLevel, ch, value, NoArea, TRedraw::Redraw);
}

// Keeps channel 2's scaling for volts, so that SetAVOMeasureMode can bring it back after the ohm
// or ampere meter has used the same fields.
void TSettings::SaveCh2VoltScaling() {
    FCh2VoltScaling = TCh2VoltScaling{FOffset[2], FGain[2], FUnitsOffset[2], FUnitsGain[2]};
}

namespace {
// The modes in which channel 2's offset, gain and units belong to a meter; changes made in them
// must not reach the saved volt scaling.
bool IsMeterMode(TCh2MeasureMode mode) {
    return mode == OhmMeasure || mode == AmpMeasure;
}
} // namespace

Extended TSettings::GetOffset(int ch) const {
    return FOffset[ch];
}

void TSettings::SetOffset(int ch, Extended value) {
    CheckChannel(ch);
    if (FOffset[ch] == value) return;
    FOffset[ch] = value;
    // Outside the meter modes the saved set follows channel 2 at once. In a meter mode it stays as
    // it was, which is what the later switch back relies on. The gain and units setters keep the
    // same rule for their own member.
    if (ch == 2 && !IsMeterMode(FAVOMeasureMode)) SaveCh2VoltScaling();
    Changed(ch, TRedraw::Redraw);
}

Extended TSettings::GetGain(int ch) const {
    return FGain[ch];
}

void TSettings::SetGain(int ch, Extended value) {
    CheckChannel(ch);
    if (FGain[ch] == value) return;
    FGain[ch] = value;
    if (ch == 2 && !IsMeterMode(FAVOMeasureMode)) FCh2VoltScaling.Gain = value;
    Changed(ch, TRedraw::Redraw);
}

bool TSettings::GetInvert(int ch) const {
    return FInvert[ch];
}

void TSettings::SetInvert(int ch, bool value) {
    AssignChannel(FInvert, ch, value, NoArea, TRedraw::Redraw);
}

const std::string& TSettings::GetUnits(int ch) const {
    return FUnits[ch];
}

void TSettings::SetUnits(int ch, const std::string& value) {
    // The text is cut to kUnitsLength before the comparison, so a longer text that cuts to the
    // stored one counts as no change.
    AssignChannel(FUnits, ch, CutChars(value, kUnitsLength), NoArea, TRedraw::Redraw);
}

Extended TSettings::GetUnitsOffset(int ch) const {
    return FUnitsOffset[ch];
}

void TSettings::SetUnitsOffset(int ch, Extended value) {
    CheckChannel(ch);
    if (FUnitsOffset[ch] == value) return;
    FUnitsOffset[ch] = value;
    if (ch == 2 && !IsMeterMode(FAVOMeasureMode)) FCh2VoltScaling.UnitsOffset = value;
    Changed(ch, TRedraw::Redraw);
}

Extended TSettings::GetUnitsGain(int ch) const {
    return FUnitsGain[ch];
}

void TSettings::SetUnitsGain(int ch, Extended value) {
    CheckChannel(ch);
    if (FUnitsGain[ch] == value) return;
    FUnitsGain[ch] = value;
    if (ch == 2 && !IsMeterMode(FAVOMeasureMode)) FCh2VoltScaling.UnitsGain = value;
    Changed(ch, TRedraw::Redraw);
}

Extended TSettings::GetSpectrumGain(int ch) const {
    return FSpectrumGain[ch];
}

void TSettings::SetSpectrumGain(int ch, Extended value) {
    AssignChannel(FSpectrumGain, ch, value, NoArea, TRedraw::Redraw);
}

Extended TSettings::GetSpectrumOffset(int ch) const {
    return FSpectrumOffset[ch];
}

void TSettings::SetSpectrumOffset(int ch, Extended value) {
    AssignChannel(FSpectrumOffset, ch, value, NoArea, TRedraw::Redraw);
}

Extended TSettings::GetSpectrumUnitsOffset(int ch) const {
    return FSpectrumUnitsOffset[ch];
}

void TSettings::SetSpectrumUnitsOffset(int ch, Extended value) {
    AssignChannel(FSpectrumUnitsOffset, ch, value, NoArea, TRedraw::Redraw);
}

Extended TSettings::GetSpectrumUnitsGain(int ch) const {
    return FSpectrumUnitsGain[ch];
}

void TSettings::SetSpectrumUnitsGain(int ch, Extended value) {
    AssignChannel(FSpectrumUnitsGain, ch, value, NoArea, TRedraw::Redraw);
}

uint8_t TSettings::GetAxisType(int ch) const {
    return FAxisType[ch];
}

void TSettings::SetAxisType(int ch, uint8_t value) {
    AssignChannel(FAxisType, ch, value, NoArea, TRedraw::Redraw);
}

// ---------------------------------------------------------------- trigger per channel

uint8_t TSettings::GetTrigLevelKind(int ch) const {
    return FTrigLevelKind[ch];
}

void TSettings::SetTrigLevelKind(int ch, uint8_t value) {
    // Marks the trigger area instead of the channel's, and leaves the redraw flags alone.
    AssignChannel(FTrigLevelKind, ch, value, AreaTrigger, TRedraw::None);
}

uint8_t TSettings::GetTrigHystKind(int ch) const {
    return FTrigHystKind[ch];
}

void TSettings::SetTrigHystKind(int ch, uint8_t value) {
    AssignChannel(FTrigHystKind, ch, value, AreaTrigger, TRedraw::None);
}

void TSettings::SetTrigRaw(TChannelValues<int32_t>& field, int ch, int32_t value) {
    CheckChannel(ch);
    if (field[ch] == value) return;
    // Bounded by the largest raw value: with FwMaxRawValue at 255, 300 is stored as 255 and -1 as
    // 0. While the maximum is 0 every value becomes 0, so SetMaxRawValue has to come before the
    // raw levels.
    field[ch] = std::clamp<int32_t>(value, 0, FwMaxRawValue);
    Changed(AreaTrigger, TRedraw::Acquire);
}

int32_t TSettings::GetTrigLevelRaw(int ch) const {
    return FTrigLevelRaw[ch];
}

void TSettings::SetTrigLevelRaw(int ch, int32_t value) {
    SetTrigRaw(FTrigLevelRaw, ch, value);
}

int32_t TSettings::GetTrigHystRaw(int ch) const {
    return FTrigHystRaw[ch];
}

void TSettings::SetTrigHystRaw(int ch, int32_t value) {
    SetTrigRaw(FTrigHystRaw, ch, value);
}

Extended TSettings::GetTrigLevel(int ch) const {
    return FTrigLevel[ch];
}

void TSettings::SetTrigLevel(int ch, Extended value) {
    AssignChannel(FTrigLevel, ch, value, AreaTrigger, TRedraw::Acquire);
}

Extended TSettings::GetTrigHysteresis(int ch) const {
    return FTrigHysteresis[ch];
}

void TSettings::SetTrigHysteresis(int ch, Extended value) {
    AssignChannel(FTrigHysteresis, ch, value, AreaTrigger, TRedraw::Acquire);
}

uint8_t TSettings::GetTrigLevelPercentage(int ch) const {
    return FTrigLevelPercentage[ch];
}

void TSettings::SetTrigLevelPercentage(int ch, uint8_t value) {
    AssignChannel(FTrigLevelPercentage, ch, value, AreaTrigger, TRedraw::Redraw);
}

uint8_t TSettings::GetTrigHystPercentage(int ch) const {
    return FTrigHystPercentage[ch];
}

void TSettings::SetTrigHystPercentage(int ch, uint8_t value) {
    AssignChannel(FTrigHystPercentage, ch, value, AreaTrigger, TRedraw::Redraw);
}

// Sets only the bound, for example 255 for 8 bits. Raw levels already stored are not clamped again
// until they are next set, and nothing is marked or notified.
void TSettings::SetMaxRawValue(uint16_t Bits) {
    // 2^Bits - 1 as a 16-bit value: all ones from 16 bits on.
    if (Bits >= 16)
        FwMaxRawValue = 0xFFFF;
    else
        FwMaxRawValue = static_cast<uint16_t>(Round(Power2(Bits)) - 1);
}

// ---------------------------------------------------------------- time base

void TSettings::SetrHorGain(Extended value) {
    // Rejects NaN, infinities, zero and negative gains, since the gain divides the record length
    // below.
    if (!std::isfinite(value) || value <= 0 || value == FrHorGain) return;
    const Extended length = FlRecordLength;
    int32_t offset = FlHorOffset;
    // At gain g the view covers length / g samples, and it must not run past the record's end.
    // With 1000 samples and gain 4 it covers 250, so an offset of 900 is pulled back to 750, while
    // one of 600 stays.
    if (offset > length - length / value)
        offset = CheckedRange<int32_t>(FlRecordLength - Round(length / value));
    FrHorGain = value;
    FlHorOffset = offset;
    Changed(AreaTimeBase, TRedraw::Redraw);
}

void TSettings::SetlHorOffset(int32_t value) {
    Assign(FlHorOffset, value, AreaTimeBase, TRedraw::Redraw);
}

void TSettings::SetlRecordLength(int32_t value) {
    if (value == FlRecordLength) return;
    // Samples before the trigger and the view's offset scale with the record. Going from 1000 to
    // 2000 samples doubles 500 and 100 to 1000 and 200. An empty record has no ratio, so factor 1
    // keeps both.
    const Extended factor =
        FlRecordLength == 0 ? Extended{1} : static_cast<Extended>(value) / FlRecordLength;
    const int32_t pre = RoundTo<int32_t>(FlPreSamples * factor);
    // Taken as the remainder, not scaled, so that both parts still add up to the record length
    // after rounding. The 64-bit subtraction cannot overflow before the check.
    const int32_t post = CheckedRange<int32_t>(int64_t{value} - pre);
    const int32_t offset = RoundTo<int32_t>(FlHorOffset * factor);
    // The fields are written only after all three results are worked out, so a conversion that
    // raises leaves the old time base whole.
    FlRecordLength = value;
    FlPreSamples = pre;
    FlPostSamples = post;
    FlHorOffset = offset;
    Changed(AreaTimeBase, TRedraw::Redraw);
}

void TSettings::SetlPostSamples(int32_t value) {
    if (value == FlPostSamples) return;
    // The part before the trigger is whatever remains of the record. It turns negative when value
    // exceeds the length: 1200 of 1000 samples gives -200.
    const int32_t pre = CheckedRange<int32_t>(int64_t{FlRecordLength} - value);
    FlPostSamples = value;
    FlPreSamples = pre;
    Changed(AreaTimeBase, TRedraw::Acquire);
}

void TSettings::SetrSampleFrequency(Extended value) {
    // A zero frequency is ignored and the old one stays.
    if (value == 0) return;
    Assign(FrSampleFrequency, value, AreaTimeBase, TRedraw::Acquire);
}

void TSettings::SetrTransSampleTime(Extended value) {
    Assign(FrTransSampleTime, value, NoArea, TRedraw::None);
}

void TSettings::SetrSpectrumHorGain(Extended value) {
    Assign(FrSpectrumHorGain, value, AreaTimeBase, TRedraw::Redraw);
}

void TSettings::SetlSpectrumHorOffset(int32_t value) {
    Assign(FlSpectrumHorOffset, value, AreaTimeBase, TRedraw::Redraw);
}

void TSettings::SetatSpectrumHorAxisType(TSpectrumAxisType value) {
    Assign(FatSpectrumHorAxisType, value, AreaTimeBase, TRedraw::Redraw);
}

void TSettings::SetnNrHarmonics(int32_t value) {
    // Clamped to 2 to 100 and stored without comparison, marks or notification: 1 becomes 2, 500
    // becomes 100.
    FnNrHarmonics = std::clamp<int32_t>(value, kMinHarmonics, kMaxHarmonics);
}

void TSettings::SetbIsolateHarmonics(bool value) {
    Assign(FbIsolateHarmonics, value, AreaTimeBase, TRedraw::Redraw);
}

void TSettings::SetptPreTrigKind(TPreTrigKind value) {
    Assign(FptPreTrigKind, value, AreaTimeBase, TRedraw::Acquire);
}

void TSettings::SetrPreTrigValue(Extended value) {
    if (value == FrPreTrigValue) return;
    Extended samples;
    // The kind decides what the value means, so it must be set first, as must the frequency or
    // length it refers to. At 5e7 samples per second a time of 0.00001 gives 500 samples; 25
    // percent of 1000 samples gives 250.
    switch (FptPreTrigKind) {
    case ptTime:
        samples = value * FrSampleFrequency;
        break;
    case ptPercentage:
        samples = value / 100 * FlRecordLength;
        break;
    default: // ptSamples
        samples = value;
        break;
    }
    const int32_t pre = RoundTo<int32_t>(samples);
    const int32_t post = CheckedRange<int32_t>(int64_t{FlRecordLength} - pre);
    // Value and count are stored before SetlPostSamples, which may already call the handler. It
    // derives the same FlPreSamples again, or returns at once if its own count is unchanged.
    FrPreTrigValue = value;
    FlPreSamples = pre;
    SetlPostSamples(post);
    // Still needed after SetlPostSamples: the entered value changed even when it rounds to the
    // same sample counts, and then that setter marks nothing.
    Changed(AreaTimeBase, TRedraw::Acquire);
}

// ---------------------------------------------------------------- trigger

void TSettings::SettsTriggerSource(TTrigSource value) {
    Assign(FtsTriggerSource, value, AreaTrigger, TRedraw::Acquire);
}

void TSettings::SettkTriggerKind(TTrigKind value) {
    Assign(FtkTriggerKind, value, AreaTrigger, TRedraw::Acquire);
}

void TSettings::SetrTrigTimeOut(Extended value) {
    Assign(FrTrigTimeOut, value, AreaTrigger, TRedraw::Acquire);
}

void TSettings::SetrTrigDipTime(Extended value) {
    Assign(FrTrigDipTime, value, AreaTrigger, TRedraw::Acquire);
}

void TSettings::SetbyPxiExtTrigSwitches(uint8_t value) {
    Assign(FbyPxiExtTrigSwitches, value, AreaTrigger, TRedraw::Acquire);
}

void TSettings::SetbyPXIExtTrigSlopes(uint8_t value) {
    Assign(FbyPXIExtTrigSlopes, value, AreaTrigger, TRedraw::Acquire);
}

// ---------------------------------------------------------------- cursors

void TSettings::SetctScopeCursorType(TCursor2Type value) {
    Assign(FctScopeCursorType, value, NoArea, TRedraw::Acquire);
}

void TSettings::SetctTransCursorType(TCursor2Type value) {
    Assign(FctTransCursorType, value, NoArea, TRedraw::Acquire);
}

void TSettings::SetctSpectrumCursorType(TCursor2Type value) {
    Assign(FctSpectrumCursorType, value, NoArea, TRedraw::Acquire);
}

// ---------------------------------------------------------------- recorder, saving

void TSettings::SettmTransScrollMode(TTransMode value) {
    // An unmarked assignment, like the automatic start and disk settings below: it marks no area
    // and raises no redraw flag.
    AssignUnmarked(FtmTransScrollMode, value);
}

void TSettings::SetbTransAutoStart(bool value) {
    AssignUnmarked(FbTransAutoStart, value);
}

void TSettings::SetsTransAutoDiskName(const std::string& value) {
    AssignUnmarked(FsTransAutoDiskName, value);
}

void TSettings::SetsTransAutoDiskDir(const std::string& value) {
    AssignUnmarked(FsTransAutoDiskDir, value);
}

void TSettings::SetbScopeAutoStart(bool value) {
    AssignUnmarked(FbScopeAutoStart, value);
}

void TSettings::SetsScopeAutoDiskName(const std::string& value) {
    AssignUnmarked(FsScopeAutoDiskName, value);
}

void TSettings::SetsScopeAutoDiskDir(const std::string& value) {
    AssignUnmarked(FsScopeAutoDiskDir, value);
}

void TSettings::SetbScopeShowRiseTime(bool value) {
    FbScopeShowRiseTime = value;
}

// ---------------------------------------------------------------- second input

void TSettings::SetAVOMeasureMode(TCh2MeasureMode value) {
    if (value == FAVOMeasureMode) return;
    // True only when a meter mode is entered from a mode that is not the other meter. Going from
    // ohms to amperes or back gives false, so the meter's scaling is never saved as the volt
    // scaling.
    const bool entersMeter = (FAVOMeasureMode != AmpMeasure && value == OhmMeasure) ||
                             (FAVOMeasureMode != OhmMeasure && value == AmpMeasure);
    if (entersMeter) {
        SaveCh2VoltScaling();
    } else {
        // Leaving a meter, or changing from one to the other, brings the volt scaling back. If
        // gain 2 was saved on entering ohms, the change to amperes writes 2 into FGain[2] and the
        // later change to volts does so again. The fields are written directly, so no handler runs
        // with only half of them restored.
        FOffset[2] = FCh2VoltScaling.Offset;
        FGain[2] = FCh2VoltScaling.Gain;
        FUnitsOffset[2] = FCh2VoltScaling.UnitsOffset;
        FUnitsGain[2] = FCh2VoltScaling.UnitsGain;
    }
    FAVOMeasureMode = value;
    Changed(NoArea, TRedraw::Redraw);
}

void TSettings::SetAmpMeterSens(TAmpRanges value) {
    Assign(FAmpMeterSens, value, NoArea, TRedraw::Redraw);
}

void TSettings::SetOhmMeterSens(TOhmRanges value) {
    Assign(FOhmMeterSens, value, NoArea, TRedraw::Redraw);
}

// ---------------------------------------------------------------- copies

void TSettings::CopyTo(TSettings& Target) const {
    Target.FwHardwareResolution = FwHardwareResolution;
    Target.FftDataFileType = FftDataFileType;
    Target.FdtActiveDevice = FdtActiveDevice;

    // From here on mostly setters, so the target marks and reports only what differs. With its
    // notification on, its handler may run in the middle of the copy; switching it off around the
    // call gives one report at the end.
    Target.SetamAcquisitionMode(FamAcquisitionMode);
    Target.SetmMeasureMode(FmMeasureMode);
    Target.SetrmReferenceMode(FrmReferenceMode);
    // The mode's setter has just derived these flags, or left them alone if the mode was equal;
    // the source's own flags have the last word.
    for (int n = 5; n <= 8; ++n)
        Target.FbSourceActive[n] = FbSourceActive[n];

    // Has to follow SetmMeasureMode, which resets the math mode for every mode but mCh12.
    Target.SetmmMathMode(FmmMathMode);
    Target.SettmTransScrollMode(FtmTransScrollMode);
    Target.SetbScaleReferences(FbScaleReferences);
    Target.SetbTransShowReferences(FbTransShowReferences);
    Target.SetbEnvelopeMode(FbEnvelopeMode);
    Target.SetnEnvelopeNumber(FnEnvelopeNumber);
    Target.SetwtWindowtype(FwtWindowtype);
    Target.SetnAveragingNumber(FnAveragingNumber);
    Target.FnCurrAvgNumber = FnCurrAvgNumber;
    Target.SetbFFTMaxValues(FbFFTMaxValues);
    Target.SetafTransTimebase(FafTransTimebase);
    Target.SetctScopeCursorType(FctScopeCursorType);
    Target.FScopeCursors = FScopeCursors;
    Target.SetctTransCursorType(FctTransCursorType);
    Target.FTransCursors = FTransCursors;
    Target.SetctSpectrumCursorType(FctSpectrumCursorType);
    Target.FSpectrumCursors = FSpectrumCursors;
    Target.FMeasureMoment = FMeasureMoment;
    Target.FVoltLogStopMoment = FVoltLogStopMoment;
    Target.FVoltLogStartMoment = FVoltLogStartMoment;
    // Comes before the channel loop because it may overwrite channel 2's offset, gain and units,
    // which the loop then sets. The mode also decides whether the loop's values enter the target's
    // saved volt scaling.
    Target.SetAVOMeasureMode(FAVOMeasureMode);
    Target.SetAmpMeterSens(FAmpMeterSens);
    Target.SetOhmMeterSens(FOhmMeterSens);

    for (int ch = 1; ch <= 4; ++ch) {
        Target.FbSourceActive[ch] = FbSourceActive[ch];
        Target.SetShowChannel(ch, FShowChannel[ch]);
        // The range goes before the offsets, since its setter rescales them. The other way round,
        // an offset of 8 copied to a target at range 80 would shrink to 4 once the range became
        // 40.
        Target.SetSensitivity(ch, FSensitivity[ch]);
        Target.SetCoupling(ch, FCoupling[ch]);
        Target.SetDCLevel(ch, FDCLevel[ch]);
        Target.SetAutoRanging(ch, FAutoRanging[ch]);
        Target.SetInvert(ch, FInvert[ch]);
        Target.SetGain(ch, FGain[ch]);
        Target.SetOffset(ch, FOffset[ch]);
        Target.SetSpectrumGain(ch, FSpectrumGain[ch]);
        Target.SetSpectrumOffset(ch, FSpectrumOffset[ch]);
        Target.SetUnitsOffset(ch, FUnitsOffset[ch]);
        Target.SetUnits(ch, FUnits[ch]);
        Target.SetUnitsGain(ch, FUnitsGain[ch]);
        Target.SetProbeX10(ch, FProbeX10[ch]);
        Target.SetAxisType(ch, FAxisType[ch]);
    }

    Target.SetrSampleFrequency(FrSampleFrequency);
    Target.SetrTransSampleTime(FrTransSampleTime);
    Target.SetlRecordLength(FlRecordLength);
    Target.SetlPostSamples(FlPostSamples);
    // Follows the record length, whose setter scales the offset, and precedes the gain, whose
    // setter pulls back an offset that lies too far right.
    Target.SetlHorOffset(FlHorOffset);
    Target.SetrHorGain(FrHorGain);
    Target.SetlSpectrumHorOffset(FlSpectrumHorOffset);
    Target.SetrSpectrumHorGain(FrSpectrumHorGain);
    Target.SetatSpectrumHorAxisType(FatSpectrumHorAxisType);
    // Kind before value, and both after frequency and length, because SetrPreTrigValue converts
    // with all of them. If the target already has the same value, the counts from SetlPostSamples
    // above stand.
    Target.SetptPreTrigKind(FptPreTrigKind);
    Target.SetrPreTrigValue(FrPreTrigValue);
    Target.SettsTriggerSource(FtsTriggerSource);
    Target.SettkTriggerKind(FtkTriggerKind);

    for (int ch = 1; ch <= 4; ++ch) {
        Target.SetTrigLevelKind(ch, FTrigLevelKind[ch]);
        Target.SetTrigHystKind(ch, FTrigHystKind[ch]);
        // The target bounds both raw values by its own FwMaxRawValue, which is not copied here, so
        // that has to be set on the target beforehand.
        Target.SetTrigHystRaw(ch, FTrigHystRaw[ch]);
        Target.SetTrigLevelRaw(ch, FTrigLevelRaw[ch]);
        Target.SetTrigLevel(ch, FTrigLevel[ch]);
        Target.SetTrigHysteresis(ch, FTrigHysteresis[ch]);
        Target.SetTrigLevelPercentage(ch, FTrigLevelPercentage[ch]);
        Target.SetTrigHystPercentage(ch, FTrigHystPercentage[ch]);
    }

    Target.SetrTrigTimeOut(FrTrigTimeOut);
    Target.SetrTrigDipTime(FrTrigDipTime);
    Target.FsScopeComment = FsScopeComment;
    Target.FsTransComment = FsTransComment;
    Target.FsSpectrumComment = FsSpectrumComment;
    Target.SetbScopeShowRiseTime(FbScopeShowRiseTime);
    Target.SetnNrHarmonics(FnNrHarmonics);
    Target.SetTHDPresentation(FTHDPresentation);
    Target.SetbIsolateHarmonics(FbIsolateHarmonics);
    Target.SetbTransAutoStart(FbTransAutoStart);
    Target.SetsTransAutoDiskName(FsTransAutoDiskName);
    Target.SetsTransAutoDiskDir(FsTransAutoDiskDir);
    Target.SetbScopeAutoStart(FbScopeAutoStart);
    Target.SetsScopeAutoDiskName(FsScopeAutoDiskName);
    Target.SetsScopeAutoDiskDir(FsScopeAutoDiskDir);
    Target.SetDFTMode(FbyDFTMode);
}

// Writes the fields directly: the target gets no area marks, no redraw flags and no notification.
void TSettings::CopyTimeBaseTo(TSettings& Target) const {
    // Keeps the view at the same relative place, so it must run while the target still has its old
    // length: offset 100 of 1000 samples becomes 400 of 4000. With an old length of 0 the offset
    // stays.
    if (Target.FlRecordLength != FlRecordLength && Target.FlRecordLength != 0)
        Target.FlHorOffset = RoundTo<int32_t>(static_cast<Extended>(Target.FlHorOffset) *
                                              FlRecordLength / Target.FlRecordLength);
    Target.FlRecordLength = FlRecordLength;
    Target.FrSampleFrequency = FrSampleFrequency;
    Target.FlPreSamples = FlPreSamples;
    Target.FlPostSamples = FlPostSamples;
    Target.FrPreTrigValue = FrPreTrigValue;
    Target.FptPreTrigKind = FptPreTrigKind;
}

// Compares exactly the six fields CopyTimeBaseTo copies, so it is true right after that copy
// unless a value is NaN. A field added to one belongs in the other; the view's offset is left out.
bool TSettings::SameTimeBase(const TSettings& other) const {
    return FrSampleFrequency == other.FrSampleFrequency && FlRecordLength == other.FlRecordLength &&
           FlPreSamples == other.FlPreSamples && FlPostSamples == other.FlPostSamples &&
           FrPreTrigValue == other.FrPreTrigValue && FptPreTrigKind == other.FptPreTrigKind;
}

// Sets ranges and DC levels without marks or notification. As in SetSensitivity, the target's own
// offsets are rescaled to the new range, not replaced by the source's.
void TSettings::CopyInputRangesTo(TSettings& Target) const {
    for (int ch = 1; ch <= 4; ++ch) {
        const Extended old = Target.FSensitivity[ch], value = FSensitivity[ch];
        if (old != 0 && value != 0 && old != value) {
            Target.FOffset[ch] = Target.FOffset[ch] * value / old;
            Target.FSpectrumOffset[ch] = Target.FSpectrumOffset[ch] * value / old;
        }
        Target.FSensitivity[ch] = value;
        Target.FDCLevel[ch] = FDCLevel[ch];
    }
}

// The counterpart of CopyInputRangesTo: exact comparison of range and DC level on all four
// channels. Offsets do not count.
bool TSettings::SameInputRanges(const TSettings& other) const {
    for (int ch = 1; ch <= 4; ++ch)
        if (FSensitivity[ch] != other.FSensitivity[ch] || FDCLevel[ch] != other.FDCLevel[ch])
            return false;
    return true;
}

// Copies how a record is shown and leaves the target's input ranges, coupling, sample frequency,
// record length and trigger source as they are. It goes through setters for most values, so the
// target may notify during the copy.
void TSettings::CopyViewTo(TSettings& Target) const {
    Target.FftDataFileType = FftDataFileType;
    Target.FdtActiveDevice = FdtActiveDevice;
    Target.FwHardwareResolution = FwHardwareResolution;
    Target.SetmMeasureMode(FmMeasureMode);
    Target.SetrmReferenceMode(FrmReferenceMode);
    for (int n = 5; n <= 8; ++n)
        Target.FbSourceActive[n] = FbSourceActive[n];
    // After the measure mode for the same reason as in CopyTo: that setter may reset the math
    // mode.
    Target.SetmmMathMode(FmmMathMode);
    Target.SetbScaleReferences(FbScaleReferences);
    Target.SetwtWindowtype(FwtWindowtype);
    Target.SetbFFTMaxValues(FbFFTMaxValues);
    Target.SetafTransTimebase(FafTransTimebase);
    Target.FMeasureMoment = FMeasureMoment;
    Target.SetctScopeCursorType(FctScopeCursorType);
    Target.FScopeCursors = FScopeCursors;
    Target.SetctTransCursorType(FctTransCursorType);
    Target.FTransCursors = FTransCursors;
    Target.SetctSpectrumCursorType(FctSpectrumCursorType);
    Target.FSpectrumCursors = FSpectrumCursors;
    Target.SetAVOMeasureMode(FAVOMeasureMode);
    Target.SetAmpMeterSens(FAmpMeterSens);
    Target.SetOhmMeterSens(FOhmMeterSens);
    for (int ch = 1; ch <= 4; ++ch) {
        Target.FbSourceActive[ch] = FbSourceActive[ch];
        Target.SetShowChannel(ch, FShowChannel[ch]);
        Target.SetAutoRanging(ch, FAutoRanging[ch]);
        Target.SetInvert(ch, FInvert[ch]);
        Target.SetGain(ch, FGain[ch]);
        // Stored unscaled, in terms of the source's range. If CopyInputRangesTo is used on the
        // same target it should run first: afterwards it would turn an offset of 4, copied from
        // range 40 to a target at 80, into 2.
        Target.SetOffset(ch, FOffset[ch]);
        Target.SetSpectrumGain(ch, FSpectrumGain[ch]);
        Target.SetSpectrumOffset(ch, FSpectrumOffset[ch]);
        Target.SetUnitsOffset(ch, FUnitsOffset[ch]);
        Target.SetUnits(ch, FUnits[ch]);
        Target.SetUnitsGain(ch, FUnitsGain[ch]);
        Target.SetAxisType(ch, FAxisType[ch]);
        Target.SetTrigLevelPercentage(ch, FTrigLevelPercentage[ch]);
        Target.SetTrigHystPercentage(ch, FTrigHystPercentage[ch]);
    }
    // Likewise unscaled, so CopyTimeBaseTo belongs before this method when both are used.
    // Otherwise SetrHorGain limits the offset by the target's old length: 2000 from a record of
    // 4000 would drop to 750 at length 1000 and gain 4.
    Target.SetlHorOffset(FlHorOffset);
    Target.SetrHorGain(FrHorGain);
    Target.SetlSpectrumHorOffset(FlSpectrumHorOffset);
    Target.SetrSpectrumHorGain(FrSpectrumHorGain);
    Target.SetatSpectrumHorAxisType(FatSpectrumHorAxisType);
    Target.FsScopeComment = FsScopeComment;
    Target.FsTransComment = FsTransComment;
    Target.FsSpectrumComment = FsSpectrumComment;
    Target.SetbScopeShowRiseTime(FbScopeShowRiseTime);
    Target.SetnNrHarmonics(FnNrHarmonics);
    Target.SetTHDPresentation(FTHDPresentation);
    Target.SetbIsolateHarmonics(FbIsolateHarmonics);
}

} // namespace kardeno
