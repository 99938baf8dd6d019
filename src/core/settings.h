// The measurement settings of all instruments and their change protocol.
//
// TSettings holds the modes, the time base, the trigger, the per-channel input
// and display values of channels 1 to 4, the display options of the
// oscilloscope, transient recorder and spectrum analyzer, cursor positions,
// comments and automatic-saving names. The launcher window owns the live
// object, whose OnSettingChanged pushes the settings into the driver and
// refreshes the windows; spare copies without a handler hold the settings of
// the last measurement and of the reference traces.
//
// How the members are reached (every later user relies on this):
//   - Every property reads through a const accessor named like the property:
//     s.rHorGain(), s.mMeasureMode(), s.lPreSamples(). The fields behind them
//     are private, in their declared order, named F + the property.
//   - Every property that can be written has a setter named Set + the property:
//     s.SetrHorGain(2), s.SettsTriggerSource(tsCh2), s.SetTHDPresentation(..).
//     Most follow the change protocol below; the plain ones (ftDataFileType,
//     dtActiveDevice, nCurrAvgNumber, nCurrFFTAvgNumber, the three moments,
//     wHardwareResolution) only store, without mark or report.
//   - Per-channel values have indexed pairs: GetSensitivity(ch) /
//     SetSensitivity(ch, value), ... Channels are 1 to 4; any other number
//     raises ERangeError before anything is stored.
//   - The tables that other units read and write directly come as references:
//     bSourceActive(), bAreaChanged(), the three comment tables and the three
//     cursor tables. Writing them marks and reports nothing.
//   - OnSettingChanged is a public event member, as events are throughout.
//
// Change protocol of a reporting setter:
//   1. a value equal to the stored one (exact comparison; texts
//      case-sensitive) does nothing;
//   2. the value is stored, with the setter's own rules;
//   3. bChangePending := true (a few setters leave this out: they report only
//      a change that is already pending);
//   4. the setter's change-area mark is set;
//   5. SetRedrawNeeded(true) when the change only alters the display of a held
//      record, SetRedrawNeeded(false) when it needs a new acquisition, or no
//      call;
//   6. NotifySettingChanged: fires OnSettingChanged(this) when a handler is
//      assigned, notification is on and a change is pending, clearing the
//      pending mark first.
// DisableNotification / EnableNotification switch a flag (no nesting count);
// EnableNotification reports what is pending, so a bracketed bulk change is
// reported once. A new object has notification off and a change pending.
//
// A rounded value that does not fit its 32-bit field raises ERangeError and
// the setter stores nothing.
#pragma once

#include "core/failtext.h"
#include "core/global.h"
#include "platform/classes.h"
#include "platform/object.h"
#include "platform/sysutils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kardeno {

class TCustomIniFile;

// Cursor positions of one channel of an instrument display.
struct TCursorPositions {
    int32_t LeftCursorSampleNr = 0;
    int32_t RightCursorSampleNr = 0;
    Extended LeftCursorVoltValue = 0;
    Extended RightCursorVoltValue = 0;
    friend bool operator==(const TCursorPositions&, const TCursorPositions&) = default;
};

// Channel 2's display scaling in the voltage modes, kept while the second
// input measures resistance or current.
struct TCh2VoltScaling {
    Extended Offset = 0;
    Extended Gain = 1;
    Extended UnitsOffset = 0;
    Extended UnitsGain = 1;
    friend bool operator==(const TCh2VoltScaling&, const TCh2VoltScaling&) = default;
};

template <typename T> using TChannelValues = TBoundedArray<T, 1, 4>;
using TCursorTable = TChannelValues<TCursorPositions>;
using TCommentLines = TBoundedArray<std::string, 1, 3>;

class TSettings : public TComponent {
public:
    // The change-area marks: 0 mode, 1 to 4 channel 1 to 4, 5 time base,
    // 6 trigger.
    static constexpr int AreaMode = 0;
    static constexpr int AreaTimeBase = 5;
    static constexpr int AreaTrigger = 6;
    using TAreaMarks = TBoundedArray<bool, 0, 6>;
    // 1 to 4: channel n is measured; 5 to 8: reference n - 4 is shown.
    using TSourceFlags = TBoundedArray<bool, 1, 8>;

    // Builds the defaults through the setters: afterwards notification is off,
    // a change is pending, all seven marks are set and the redraw flags clear.
    explicit TSettings(TComponent* AOwner = nullptr);
    ~TSettings() override;
    const char* ClassName() const override { return "TSettings"; }

    // ------------------------------------------------------------ protocol

    // Reports a pending change (see above); Sender is not used.
    void NotifySettingChanged(TObject* Sender);
    void DisableNotification();
    void EnableNotification();
    bool bNotifyEnabled() const { return FbNotifyEnabled; }
    bool bChangePending() const { return FbChangePending; }

    TNotifyEvent OnSettingChanged;

    // A value different from bRedrawNeeded sets all four flags; an equal one
    // changes nothing, even when an instrument flag differs.
    void SetRedrawNeeded(bool Value);
    // A value different from the instrument's flag sets it and bRedrawNeeded.
    void SetScopeRedrawNeeded(bool Value);
    void SetTransRedrawNeeded(bool Value);
    void SetSpectrumRedrawNeeded(bool Value);
    bool bRedrawNeeded() const { return FbRedrawNeeded; }
    bool bScopeRedrawNeeded() const { return FbScopeRedrawNeeded; }
    bool bTransRedrawNeeded() const { return FbTransRedrawNeeded; }
    bool bSpectrumRedrawNeeded() const { return FbSpectrumRedrawNeeded; }

    TAreaMarks& bAreaChanged() { return FbAreaChanged; }
    const TAreaMarks& bAreaChanged() const { return FbAreaChanged; }
    // Entries 1..4 follow mMeasureMode, 5..8 rmReferenceMode, when those
    // change; other units clear single entries directly.
    TSourceFlags& bSourceActive() { return FbSourceActive; }
    const TSourceFlags& bSourceActive() const { return FbSourceActive; }

    // ------------------------------------------------------------ modes

    TFileType ftDataFileType() const { return FftDataFileType; }
    void SetftDataFileType(TFileType value) { FftDataFileType = value; } // plain
    TDeviceType dtActiveDevice() const { return FdtActiveDevice; }
    void SetdtActiveDevice(TDeviceType value) { FdtActiveDevice = value; } // plain

    // A change also sets bSourceActive[1..4] and, for any mode but mCh12,
    // resets the math mode first (which reports on its own).
    TMeasureMode mMeasureMode() const { return FmMeasureMode; }
    void SetmMeasureMode(TMeasureMode value);
    // A change also sets bSourceActive[5..8].
    TReferenceMode rmReferenceMode() const { return FrmReferenceMode; }
    void SetrmReferenceMode(TReferenceMode value);
    TMathMode mmMathMode() const { return FmmMathMode; }
    void SetmmMathMode(TMathMode value);
    TAcquisitionMode amAcquisitionMode() const { return FamAcquisitionMode; }
    void SetamAcquisitionMode(TAcquisitionMode value);

    bool bEnvelopeMode() const { return FbEnvelopeMode; }
    void SetbEnvelopeMode(bool value);
    int32_t nEnvelopeNumber() const { return FnEnvelopeNumber; }
    void SetnEnvelopeNumber(int32_t value);
    TWindowType wtWindowtype() const { return FwtWindowtype; }
    void SetwtWindowtype(TWindowType value);
    // Indices into AveragingNumbers: a value below 0 is stored as 0, above 19
    // as 19.
    int32_t nAveragingNumber() const { return FnAveragingNumber; }
    void SetnAveragingNumber(int32_t value);
    int32_t nCurrAvgNumber() const { return FnCurrAvgNumber; }
    void SetnCurrAvgNumber(int32_t value) { FnCurrAvgNumber = value; } // plain
    int32_t nFFTAveragingNumber() const { return FnFFTAveragingNumber; }
    void SetnFFTAveragingNumber(int32_t value);
    int32_t nCurrFFTAvgNumber() const { return FnCurrFFTAvgNumber; }
    void SetnCurrFFTAvgNumber(int32_t value) { FnCurrFFTAvgNumber = value; } // plain
    bool bFFTMaxValues() const { return FbFFTMaxValues; }
    void SetbFFTMaxValues(bool value);
    // 1 while the spectrum analyzer computes a DFT, else 0.
    uint8_t byDFTMode() const { return FbyDFTMode; }
    void SetDFTMode(uint8_t value);
    TTHDPresentationType THDPresentation() const { return FTHDPresentation; }
    void SetTHDPresentation(TTHDPresentationType value);
    bool bScaleReferences() const { return FbScaleReferences; }
    void SetbScaleReferences(bool value);
    bool bTransShowReferences() const { return FbTransShowReferences; }
    void SetbTransShowReferences(bool value); // reports only a pending change
    THorAxisFormat afTransTimebase() const { return FafTransTimebase; }
    void SetafTransTimebase(THorAxisFormat value);

    // ------------------------------------------------------------ channels 1..4

    bool GetShowChannel(int ch) const;
    void SetShowChannel(int ch, bool value); // marks the channel and the mode
    // Full-scale value of the input range in volts. A change from r0 to r,
    // both non-zero, scales Offset and SpectrumOffset by r / r0.
    Extended GetSensitivity(int ch) const;
    void SetSensitivity(int ch, Extended value);
    bool GetAutoRanging(int ch) const;
    void SetAutoRanging(int ch, bool value);
    uint8_t GetCoupling(int ch) const; // 0 AC, 1 DC
    void SetCoupling(int ch, uint8_t value);
    bool GetProbeX10(int ch) const;
    void SetProbeX10(int ch, bool value);
    Extended GetDCLevel(int ch) const;
    void SetDCLevel(int ch, Extended value);
    // Offset, Gain, UnitsOffset and UnitsGain of channel 2 in the voltage
    // modes are also kept in Ch2VoltScaling (SetOffset copies all four, the
    // others their own value).
    Extended GetOffset(int ch) const;
    void SetOffset(int ch, Extended value);
    Extended GetGain(int ch) const;
    void SetGain(int ch, Extended value);
    bool GetInvert(int ch) const;
    void SetInvert(int ch, bool value);
    // At most 5 characters: a longer text is cut before the comparison.
    const std::string& GetUnits(int ch) const;
    void SetUnits(int ch, const std::string& value);
    Extended GetUnitsOffset(int ch) const;
    void SetUnitsOffset(int ch, Extended value);
    Extended GetUnitsGain(int ch) const;
    void SetUnitsGain(int ch, Extended value);
    Extended GetSpectrumGain(int ch) const;
    void SetSpectrumGain(int ch, Extended value);
    Extended GetSpectrumOffset(int ch) const;
    void SetSpectrumOffset(int ch, Extended value);
    Extended GetSpectrumUnitsOffset(int ch) const;
    void SetSpectrumUnitsOffset(int ch, Extended value);
    Extended GetSpectrumUnitsGain(int ch) const;
    void SetSpectrumUnitsGain(int ch, Extended value);
    uint8_t GetAxisType(int ch) const; // 0 linear, 1 logarithmic
    void SetAxisType(int ch, uint8_t value);

    // ------------------------------------------------------------ trigger per channel

    // 0 fixed, 1 auto peak-peak, 2 auto zero-max, 3 auto zero-min; any byte is
    // stored. Neither kind setter touches the redraw flags.
    uint8_t GetTrigLevelKind(int ch) const;
    void SetTrigLevelKind(int ch, uint8_t value);
    // 0 fixed, 1 auto full scale, 2 auto peak-peak; any byte is stored.
    uint8_t GetTrigHystKind(int ch) const;
    void SetTrigHystKind(int ch, uint8_t value);
    // Converter steps, clamped into 0..wMaxRawValue. A value different from
    // the stored one marks and reports even when the clamped result equals it.
    int32_t GetTrigLevelRaw(int ch) const;
    void SetTrigLevelRaw(int ch, int32_t value);
    int32_t GetTrigHystRaw(int ch) const;
    void SetTrigHystRaw(int ch, int32_t value);
    Extended GetTrigLevel(int ch) const; // volts
    void SetTrigLevel(int ch, Extended value);
    Extended GetTrigHysteresis(int ch) const; // volts
    void SetTrigHysteresis(int ch, Extended value);
    uint8_t GetTrigLevelPercentage(int ch) const;
    void SetTrigLevelPercentage(int ch, uint8_t value);
    uint8_t GetTrigHystPercentage(int ch) const;
    void SetTrigHystPercentage(int ch, uint8_t value);

    // Largest converter value, 2^bits - 1; 0 until SetMaxRawValue has run.
    uint16_t wMaxRawValue() const { return FwMaxRawValue; }
    // wMaxRawValue := 2^Bits - 1 (65535 from 16 bits on). Marks and reports
    // nothing and leaves the stored raw values as they are.
    void SetMaxRawValue(uint16_t Bits);

    // ------------------------------------------------------------ time base

    // A value that is not finite or not above 0 is ignored like an equal one.
    // Afterwards lHorOffset is moved back to lRecordLength - Round(lRecordLength
    // / gain) when the displayed window would run past the record's end.
    Extended rHorGain() const { return FrHorGain; }
    void SetrHorGain(Extended value);
    int32_t lHorOffset() const { return FlHorOffset; }
    void SetlHorOffset(int32_t value); // not clamped
    // A new length N scales lPreSamples and lHorOffset by N / old length (1
    // when the old length is 0); lPostSamples := N - lPreSamples.
    int32_t lRecordLength() const { return FlRecordLength; }
    void SetlRecordLength(int32_t value);
    // Also lPreSamples := lRecordLength - value.
    int32_t lPostSamples() const { return FlPostSamples; }
    void SetlPostSamples(int32_t value);
    int32_t lPreSamples() const { return FlPreSamples; }
    // Exactly 0 is ignored like an equal value.
    Extended rSampleFrequency() const { return FrSampleFrequency; }
    void SetrSampleFrequency(Extended value);
    Extended rTransSampleTime() const { return FrTransSampleTime; }
    void SetrTransSampleTime(Extended value);
    Extended rSpectrumHorGain() const { return FrSpectrumHorGain; }
    void SetrSpectrumHorGain(Extended value);
    int32_t lSpectrumHorOffset() const { return FlSpectrumHorOffset; }
    void SetlSpectrumHorOffset(int32_t value);
    TSpectrumAxisType atSpectrumHorAxisType() const { return FatSpectrumHorAxisType; }
    void SetatSpectrumHorAxisType(TSpectrumAxisType value);
    // Limited to 2..100; stores only, never reports.
    int32_t nNrHarmonics() const { return FnNrHarmonics; }
    void SetnNrHarmonics(int32_t value);
    bool bIsolateHarmonics() const { return FbIsolateHarmonics; }
    void SetbIsolateHarmonics(bool value);
    // Stores the kind only; the next rPreTrigValue change recomputes the
    // sample counts.
    TPreTrigKind ptPreTrigKind() const { return FptPreTrigKind; }
    void SetptPreTrigKind(TPreTrigKind value);
    // Seconds, percent of the record or samples, by ptPreTrigKind. A change
    // sets lPreSamples from it and then runs SetlPostSamples(lRecordLength -
    // lPreSamples), which reports on its own, before this value's report.
    Extended rPreTrigValue() const { return FrPreTrigValue; }
    void SetrPreTrigValue(Extended value);

    // ------------------------------------------------------------ trigger

    TTrigSource tsTriggerSource() const { return FtsTriggerSource; }
    void SettsTriggerSource(TTrigSource value);
    TTrigKind tkTriggerKind() const { return FtkTriggerKind; }
    void SettkTriggerKind(TTrigKind value);
    Extended rTrigTimeOut() const { return FrTrigTimeOut; }
    void SetrTrigTimeOut(Extended value);
    Extended rTrigDipTime() const { return FrTrigDipTime; }
    void SetrTrigDipTime(Extended value);
    uint8_t byPxiExtTrigSwitches() const { return FbyPxiExtTrigSwitches; }
    void SetbyPxiExtTrigSwitches(uint8_t value);
    uint8_t byPXIExtTrigSlopes() const { return FbyPXIExtTrigSlopes; }
    void SetbyPXIExtTrigSlopes(uint8_t value);

    // ------------------------------------------------------------ cursors, moments

    TCursor2Type ctScopeCursorType() const { return FctScopeCursorType; }
    void SetctScopeCursorType(TCursor2Type value);
    TCursor2Type ctTransCursorType() const { return FctTransCursorType; }
    void SetctTransCursorType(TCursor2Type value);
    TCursor2Type ctSpectrumCursorType() const { return FctSpectrumCursorType; }
    void SetctSpectrumCursorType(TCursor2Type value);
    TCursorTable& ScopeCursors() { return FScopeCursors; }
    const TCursorTable& ScopeCursors() const { return FScopeCursors; }
    TCursorTable& TransCursors() { return FTransCursors; }
    const TCursorTable& TransCursors() const { return FTransCursors; }
    TCursorTable& SpectrumCursors() { return FSpectrumCursors; }
    const TCursorTable& SpectrumCursors() const { return FSpectrumCursors; }

    TDateTime MeasureMoment() const { return FMeasureMoment; }
    void SetMeasureMoment(TDateTime value) { FMeasureMoment = value; } // plain
    TDateTime VoltLogStopMoment() const { return FVoltLogStopMoment; }
    void SetVoltLogStopMoment(TDateTime value) { FVoltLogStopMoment = value; } // plain
    TDateTime VoltLogStartMoment() const { return FVoltLogStartMoment; }
    void SetVoltLogStartMoment(TDateTime value) { FVoltLogStartMoment = value; } // plain

    // ------------------------------------------------------------ recorder, saving

    // The next eight report only a change that is already pending.
    TTransMode tmTransScrollMode() const { return FtmTransScrollMode; }
    void SettmTransScrollMode(TTransMode value);
    uint16_t wHardwareResolution() const { return FwHardwareResolution; }
    void SetwHardwareResolution(uint16_t value) { FwHardwareResolution = value; } // plain
    bool bTransAutoStart() const { return FbTransAutoStart; }
    void SetbTransAutoStart(bool value);
    const std::string& sTransAutoDiskName() const { return FsTransAutoDiskName; }
    void SetsTransAutoDiskName(const std::string& value);
    const std::string& sTransAutoDiskDir() const { return FsTransAutoDiskDir; }
    void SetsTransAutoDiskDir(const std::string& value);
    bool bScopeAutoStart() const { return FbScopeAutoStart; }
    void SetbScopeAutoStart(bool value);
    const std::string& sScopeAutoDiskName() const { return FsScopeAutoDiskName; }
    void SetsScopeAutoDiskName(const std::string& value);
    const std::string& sScopeAutoDiskDir() const { return FsScopeAutoDiskDir; }
    void SetsScopeAutoDiskDir(const std::string& value);
    // Stores only, never reports.
    bool bScopeShowRiseTime() const { return FbScopeShowRiseTime; }
    void SetbScopeShowRiseTime(bool value);

    // ------------------------------------------------------------ second input

    // Entering a meter mode (OhmMeasure, AmpMeasure) from a voltage mode saves
    // channel 2's Offset, Gain, UnitsOffset and UnitsGain into Ch2VoltScaling;
    // every other change restores them from it.
    TCh2MeasureMode AVOMeasureMode() const { return FAVOMeasureMode; }
    void SetAVOMeasureMode(TCh2MeasureMode value);
    TAmpRanges AmpMeterSens() const { return FAmpMeterSens; }
    void SetAmpMeterSens(TAmpRanges value);
    TOhmRanges OhmMeterSens() const { return FOhmMeterSens; }
    void SetOhmMeterSens(TOhmRanges value);
    const TCh2VoltScaling& Ch2VoltScaling() const { return FCh2VoltScaling; }

    // ------------------------------------------------------------ comments, fixed texts

    TCommentLines& sScopeComment() { return FsScopeComment; }
    const TCommentLines& sScopeComment() const { return FsScopeComment; }
    TCommentLines& sTransComment() { return FsTransComment; }
    const TCommentLines& sTransComment() const { return FsTransComment; }
    TCommentLines& sSpectrumComment() { return FsSpectrumComment; }
    const TCommentLines& sSpectrumComment() const { return FsSpectrumComment; }

    // Always "nvt". Tag hides the component's integer tag on purpose.
    std::string Cursor() const { return "nvt"; }
    std::string Hint() const { return "nvt"; }
    std::string Tag() const { return "nvt"; }

    // ------------------------------------------------------------ copies

    // Makes Target a copy of every measurement setting through Target's
    // setters (so Target marks and, with a handler and notification on,
    // reports). Not copied: nFFTAveragingNumber, nCurrFFTAvgNumber, the PXI
    // trigger bytes, the spectrum units offset and gain, wMaxRawValue,
    // Ch2VoltScaling, the redraw flags, the marks, the notification state and
    // the handler. Raw trigger values pass Target's clamp.
    void CopyTo(TSettings& Target) const;
    // Copies the view of a measurement without its acquisition settings:
    // acquisition mode, sample frequency, record length, pre-trigger, trigger
    // source, kind, levels, time-outs, sensitivity, coupling, DC level, probe,
    // the averaging (the number asked and reached), automatic saving and the
    // voltmeter log moments stay as in Target.
    void CopyViewTo(TSettings& Target) const;
    // The time base a record was measured with into Target: sample
    // frequency, record length (Target's view offset scaled to it, as a new
    // length does), pre- and post-trigger samples and the pre-trigger value
    // and kind. Target is not notified.
    void CopyTimeBaseTo(TSettings& Target) const;
    // Whether both hold the time base CopyTimeBaseTo copies.
    bool SameTimeBase(const TSettings& other) const;
    // The input ranges a record was measured with into Target: each
    // channel's sensitivity (Target's offset keeps its place on the screen,
    // as a new range does) and DC level. Target is not notified.
    void CopyInputRangesTo(TSettings& Target) const;
    // Whether both hold the same sensitivity and DC level on every channel.
    bool SameInputRanges(const TSettings& other) const;

    // ------------------------------------------------------------ settings files

    // The settings file (code in settingsfile.cpp).
    //
    // Writes the settings as a new ini file: built in memory and put in place
    // of the old file only when complete, so a failure (false) leaves an
    // existing file as it was. Never throws.
    bool WriteSettingsFile(const std::string& name);
    // Writes the settings' sections into an ini file being composed (its
    // other sections stay); false when a key could not be written.
    bool WriteSettingsFile(TCustomIniFile& ini) const;
    // Reads a settings file between DisableNotification and
    // EnableNotification, so the whole file is reported as one change;
    // channelSet is a measure mode used as the set of channel sections to
    // read (mXY reads none). A missing file, section or key gives the
    // defaults. A value that cannot be used (not a number, beyond what the
    // program can compute with, refused by its setter) is replaced by its
    // default and named in faultyKeys as "Section/Key" (a file that exists
    // but cannot be read is named by its file name); the result is then
    // false. missingKeys, when given, names the keys that were not there and
    // took their defaults (but those the writer leaves out for some values:
    // the measure, math and reference modes, channel 2's current range).
    // Never throws itself (OnSettingChanged may).
    bool ReadSettingsFile(const std::string& name, TMeasureMode channelSet,
                          std::vector<std::string>& faultyKeys,
                          std::vector<std::string>* missingKeys = nullptr);
    // Writes only the three comment lines of one instrument (dtScope,
    // dtTrans, dtSpectrum) into the file, keeping everything else in it; any
    // other code writes nothing and succeeds. False when the file could not
    // be written. Never throws.
    bool WriteComments(const std::string& name, TDeviceType device);

private:
    enum class TRedraw : uint8_t { None, Acquire, Redraw };
    static constexpr int NoArea = -1;

    // Steps 3 to 6 of the protocol.
    void Changed(int area, TRedraw redraw);
    template <typename T> void Assign(T& field, const T& value, int area, TRedraw redraw);
    // A setter without pending mark: compare, store, report what is pending.
    template <typename T> void AssignUnmarked(T& field, const T& value);
    template <typename T>
    void AssignChannel(TChannelValues<T>& field, int ch, const T& value, int area, TRedraw redraw);
    void SetTrigRaw(TChannelValues<int32_t>& field, int ch, int32_t value);
    void SaveCh2VoltScaling();

    bool FbNotifyEnabled = false;
    bool FbChangePending = false;
    TFileType FftDataFileType = ftASCII;
    TDeviceType FdtActiveDevice = dtNone;
    TMeasureMode FmMeasureMode = mNone;
    TReferenceMode FrmReferenceMode = rmNone;
    TMathMode FmmMathMode = mmNone;
    TAcquisitionMode FamAcquisitionMode = amContinuous;
    bool FbEnvelopeMode = false;
    int32_t FnEnvelopeNumber = 0;
    TWindowType FwtWindowtype = wtRectangle;
    int32_t FnAveragingNumber = 0;
    int32_t FnCurrAvgNumber = 0;
    int32_t FnFFTAveragingNumber = 0;
    int32_t FnCurrFFTAvgNumber = 0;
    bool FbFFTMaxValues = false;
    uint8_t FbyDFTMode = 0;
    TTHDPresentationType FTHDPresentation = tpdB;
    bool FbScaleReferences = false;
    bool FbTransShowReferences = false;
    THorAxisFormat FafTransTimebase = afSampleTime;
    TChannelValues<bool> FShowChannel{};
    TChannelValues<Extended> FSensitivity{};
    TChannelValues<bool> FAutoRanging{};
    TChannelValues<uint8_t> FCoupling{};
    TChannelValues<bool> FProbeX10{};
    TChannelValues<Extended> FDCLevel{};
    TChannelValues<Extended> FOffset{};
    TChannelValues<Extended> FGain{};
    TChannelValues<bool> FInvert{};
    TChannelValues<std::string> FUnits{};
    TChannelValues<Extended> FUnitsOffset{};
    TChannelValues<Extended> FUnitsGain{};
    TChannelValues<Extended> FSpectrumGain{};
    TChannelValues<Extended> FSpectrumOffset{};
    TChannelValues<Extended> FSpectrumUnitsOffset{};
    TChannelValues<Extended> FSpectrumUnitsGain{};
    TChannelValues<uint8_t> FTrigLevelKind{};
    TChannelValues<uint8_t> FTrigHystKind{};
    TChannelValues<int32_t> FTrigLevelRaw{};
    TChannelValues<int32_t> FTrigHystRaw{};
    uint16_t FwMaxRawValue = 0;
    Extended FrHorGain = 0;
    int32_t FlHorOffset = 0;
    int32_t FlRecordLength = 0;
    int32_t FlPostSamples = 0;
    int32_t FlPreSamples = 0;
    Extended FrSampleFrequency = 0;
    Extended FrTransSampleTime = 0;
    Extended FrSpectrumHorGain = 0;
    int32_t FlSpectrumHorOffset = 0;
    TChannelValues<uint8_t> FAxisType{};
    TSpectrumAxisType FatSpectrumHorAxisType = atLinear;
    int32_t FnNrHarmonics = 0;
    bool FbIsolateHarmonics = false;
    TPreTrigKind FptPreTrigKind = ptTime;
    Extended FrPreTrigValue = 0;
    TTrigSource FtsTriggerSource = tsCh1;
    TTrigKind FtkTriggerKind = tkRising;
    TChannelValues<Extended> FTrigLevel{};
    TChannelValues<Extended> FTrigHysteresis{};
    Extended FrTrigTimeOut = 0;
    Extended FrTrigDipTime = 0;
    uint8_t FbyPxiExtTrigSwitches = 0;
    uint8_t FbyPXIExtTrigSlopes = 0;
    TChannelValues<uint8_t> FTrigLevelPercentage{};
    TChannelValues<uint8_t> FTrigHystPercentage{};
    TCursor2Type FctScopeCursorType = ctNoCursors;
    TCursor2Type FctTransCursorType = ctNoCursors;
    TCursor2Type FctSpectrumCursorType = ctNoCursors;
    TDateTime FMeasureMoment = 0;
    TDateTime FVoltLogStopMoment = 0;
    TDateTime FVoltLogStartMoment = 0;
    TTransMode FtmTransScrollMode = tmScan;
    uint16_t FwHardwareResolution = 0;
    bool FbTransAutoStart = false;
    std::string FsTransAutoDiskName;
    std::string FsTransAutoDiskDir;
    bool FbScopeAutoStart = false;
    std::string FsScopeAutoDiskName;
    std::string FsScopeAutoDiskDir;
    bool FbScopeShowRiseTime = false;
    TCh2MeasureMode FAVOMeasureMode = VoltMeasure;
    TAmpRanges FAmpMeterSens = AmpRange0m;
    TOhmRanges FOhmMeterSens = OhmRange0R;
    TCh2VoltScaling FCh2VoltScaling;
    // (OnSettingChanged, public above, follows here in the declared order.)
    bool FbRedrawNeeded = false;
    bool FbScopeRedrawNeeded = false;
    bool FbTransRedrawNeeded = false;
    bool FbSpectrumRedrawNeeded = false;
    TSourceFlags FbSourceActive{};
    TCommentLines FsScopeComment{};
    TCommentLines FsTransComment{};
    TCommentLines FsSpectrumComment{};
    TAreaMarks FbAreaChanged{};
    TCursorTable FScopeCursors{};
    TCursorTable FTransCursors{};
    TCursorTable FSpectrumCursors{};
};

// Whether a file offered as a settings file can be one: nothing when it
// holds the measurement sections that every settings file has ("Common",
// "Mode", "Horizontal" and "Trigger"); Unusable for a file that lacks one of
// them (any other file, one cut short), which reading would turn into the
// defaults; IsFolder for a folder; the cause when the file cannot be read at
// all. Never throws.
std::optional<TFailReason> SettingsFileFault(const std::string& name);

} // namespace kardeno
