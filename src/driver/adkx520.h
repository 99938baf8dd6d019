// The instrument driver object: the one object through which the program talks
// to the instrument.
//
// TKX520 holds the instrument's model data, the settings in force, the
// acquisition state, the sample buffers the instrument windows read directly,
// and the installed access path (accesspath.h). All its work runs on the GUI
// thread; there are no locks.
//
// How the members are reached:
//   - Published properties read through a const accessor named like the
//     property (rSampleFreq(), lPreSamples()) and are written through
//     Set + the property (SetrSampleFreq(..)). Every setter first compares
//     with the stored value and does nothing when it is equal. "Notify" below
//     means: nCalculations := 1 and NotifySettingsChanged.
//   - Model data, acquisition state, per-channel tables and buffers are
//     public fields, read and written directly by identification, the
//     windows and the tests. Per-channel tables are indexed 1..4 (limit words
//     and range indications 1..2); another index raises ERangeError.
//   - Events are public TNotifyEvent members, fired with the driver as
//     Sender.
//   - The operations the launcher calls are virtual so that tests can derive
//     and record them.
//
// Time: the driver reads time only through GetTickCount64 (the program's
// replaceable clock) and waits only through DelayMs.
#pragma once

#include "core/global.h"
#include "driver/accesspath.h"
#include "driver/calibration.h"
#include "driver/enumerators.h"
#include "driver/ezusb.h"
#include "driver/frontend.h"
#include "platform/classes.h"
#include "platform/messages.h"
#include "platform/object.h"
#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kardeno {

class TTimer;

// Sizes of the driver's buffers.
inline constexpr int32_t kChannelBufferWords = 132001; // index 0..132,000
inline constexpr int32_t kTransferBufferBytes = 132001;
inline constexpr int32_t kAccumulatorEntries = 65521; // index 0..65,520
inline constexpr int32_t kGeneratorBufferWords = 65536;
inline constexpr int32_t kMemoryImageBytes = 4097;

// Connection kinds of byConnection.
inline constexpr uint8_t kConnectionParallel = 0;
inline constexpr uint8_t kConnectionUsb = 4;
inline constexpr uint8_t kConnectionNone = 5;

// Register and value of the forced trigger.
inline constexpr uint8_t kForceTriggerRegister = 41;
inline constexpr uint8_t kForceTriggerValue = 3;
// The trigger source's register (0: no source, nothing triggers).
inline constexpr uint8_t kTriggerSourceRegister = 42;

template <typename T> using TDriverChannels = TBoundedArray<T, 1, 4>;
template <typename T> using TRangeTable = TBoundedArray<T, 1, 12>;
template <typename T> using TLimitWords = TBoundedArray<T, 1, 2>;

class TKX520 : public TComponent {
public:
    // Records beyond the largest record length by this many samples stay
    // valid: the streaming start adds one sample at the maximum.
    static constexpr int32_t lTransientExtra = 1;

    explicit TKX520(TComponent* AOwner = nullptr);
    ~TKX520() override;
    void Notification(TComponent* component, TOperation operation) override;
    const char* ClassName() const override { return "TKX520"; }

    // ------------------------------------------------ published properties
    int32_t nHardwareAddress() const { return FnHardwareAddress; }
    virtual void SetnHardwareAddress(int32_t value);
    TMeasureMode mMeasureMode() const { return FmMeasureMode; }
    virtual void SetmMeasureMode(TMeasureMode value);
    TAcquisitionMode amAcquisitionMode() const { return FamAcquisitionMode; }
    virtual void SetamAcquisitionMode(TAcquisitionMode value);
    bool bEnableMeasurements() const { return FbEnableMeasurements; }
    virtual void SetbEnableMeasurements(bool value);
    int32_t nCalculations() const { return FnCalculations; } // read-only
    int32_t nAverageNumber() const { return FnAverageNumber; }
    virtual void SetnAverageNumber(int32_t value);
    Extended rSampleFreq() const; // rActualSampleFreq, doubled in double-rate
    virtual void SetrSampleFreq(Extended value);
    Extended rTransSampleTime() const { return FrTransSampleTime; }
    virtual void SetrTransSampleTime(Extended value);
    int32_t lPreSamples() const { return FlPreSamples; }
    virtual void SetlPreSamples(int32_t value);
    // Limited to 0 .. lRecordLength + lTransientExtra.
    int32_t lPostSamples() const { return FlPostSamples; }
    virtual void SetlPostSamples(int32_t value);
    // Limited to 1 .. lMaxRecordLength + lTransientExtra.
    int32_t lRecordLength() const { return FlRecordLength; }
    virtual void SetlRecordLength(int32_t value);
    bool bExternalClock() const { return FbExternalClock; }
    virtual void SetbExternalClock(bool value);
    TTrigSource tsTriggerSource() const { return FtsTriggerSource; }
    virtual void SettsTriggerSource(TTrigSource value);
    Extended rTrigTimeOut() const { return FrTrigTimeOut; } // seconds, < 0: for ever
    virtual void SetrTrigTimeOut(Extended value);
    Extended rTrigDipTime() const; // lTrigDipTimeMs / 1000
    virtual void SetrTrigDipTime(Extended value);
    TTransferMode tmTransferMode() const { return FtmTransferMode; }
    virtual void SettmTransferMode(TTransferMode value);
    bool bSlowIO() const { return FbSlowIO; }
    virtual void SetbSlowIO(bool value);
    bool bPaintingReady() const { return FbPaintingReady; }
    virtual void SetbPaintingReady(bool value);
    // Each reads "nvt"; Tag hides the component's numeric tag.
    std::string Cursor() const { return "nvt"; }
    std::string Hint() const { return "nvt"; }
    std::string Tag() const { return "nvt"; }

    TNotifyEvent OnSettingsChanged;
    TNotifyEvent OnMeasurementReady;
    TNotifyEvent OnTriggered;
    TNotifyEvent OnTransientUpdate;

    // ------------------------------------------------------------ model data
    bool bInstrumentFound = false;
    uint8_t byInstrumentType = 9;
    std::string sInstrumentName = "KX520";
    uint16_t nChannels = 2;
    Extended rMaxSampleFreq = 50000000;
    int32_t lMaxRecordLength = 65520;
    bool bDoubleRate = false;
    int32_t NumberOfRanges = 10;
    TRangeTable<Extended> rInputRanges;
    TRangeTable<Extended> rDcLimitByRange;
    TRangeTable<uint8_t> bySigFiguresByRange;
    TRangeTable<Extended> rTopSampleFreqs;
    int32_t nTopSampleFreqCount = 3;
    int16_t nResolutionCount = 1;
    TBoundedArray<uint16_t, 0, 9> wResolutions;
    int32_t nResolution = 8;
    uint8_t byConnection = kConnectionNone;
    bool bDipSwitchAddress = false;
    int32_t nDipSwitches = 0;
    int32_t lOffsetMinimum = 0;
    int32_t lOffsetMaximum = 0;
    int32_t lGainMinimum = 0;
    int32_t lGainMaximum = 0;
    bool bCompactEeprom = false;
    bool bPortAccess = false;
    Extended rGenMaxAmplitude = 12.0;
    Extended rGenMaxFrequency = 2000000;
    bool bGeneratorEnabled = true;
    bool bGeneratorPresent = false;
    uint16_t wSerialNumber = 0;
    // Feature fields that identification may change and other units read.
    uint16_t wFeatures = 3; // bit values 1, 2, 4 select calibration features
    bool bHasBurst = false;
    bool bHasTriggeredGenerator = false;
    // Written by the generator window's burst controls; nothing acts on them.
    bool bBurstStart = false;
    int64_t lBurstCount = 0;
    bool bTriggeredGeneratorStart = false;
    // The instrument windows close on Escape only when it is 1.
    uint16_t wEscapeMode = 2;
    bool bHasAndOrTrigger = true;
    bool bHasXorTrigger = true;
    bool bHasWindowTrigger = true;
    bool bHasPxiTrigger = false;
    bool bHasDCLevel = true;
    // Entries of the oscilloscope's trigger menu the instrument offers.
    bool bHasTVFieldTrigger = true;
    bool bHasTVLineTrigger = true;
    bool bHasExternalTrigger = true;
    bool bHasAnalogExternalTrigger = true;
    // PXI trigger lines: slopes and switches, pushed from the settings.
    uint8_t byPXIExtTrigSlopes = 0;
    uint8_t byPxiExtTrigSwitches = 0;
    // Set by the transient recorder while it handles a transient update:
    // settings then reach the windows but not the instrument.
    bool bTransientUpdateMark = false;
    // Asks the streaming record in progress to end.
    bool bStopTransientRecord = false;
    // The identification memory image and the USB memory-block opcode.
    std::array<uint8_t, kMemoryImageBytes> MemoryImage{};
    uint8_t byMemoryReadCommand = 18;
    // First double-rate correction word of each channel from the
    // identification memory: channel 1's is a gain in ten-thousandths.
    TLimitWords<int16_t> wDoubleRateCorrection{{10000, 0}};
    // Shadows of the clock registers 40 (source) and 37 (code).
    uint8_t Register40Shadow = 6;
    uint8_t Register37Shadow = 0;
    std::string sInterface; // "LPT1".."LPT3", "USB"; empty until a search
    HWND hOwnerWindow = 0;
    bool bRemoved = false;

    // ----------------------------------------------------- acquisition state
    TTimer* PollTimer = nullptr; // owned
    bool bNotify = false;
    bool bArmed = false;
    bool bApplySettings = true;
    int32_t lTimeOutTicks = 0;
    // Milliseconds waited for a trigger, counted like lTimeOutTicks from the
    // clock time between polling steps.
    uint64_t TimeOutElapsedMs = 0;
    // The instrument takes the first trigger after a record's start, before
    // the part ahead of the trigger point is sampled: a record with a
    // pre-trigger part starts with its trigger source off, and the polling
    // step that comes after that part's time turns it on (the instrument
    // then looks for the trigger from its present sample). The trigger
    // time-out counts from there.
    bool bTriggerHeld = false;
    uint64_t TriggerReleaseTick = 0;
    // A pre-trigger part shorter than this (ms) is not waited for: it is
    // sampled before the first period of any signal the instrument triggers
    // on in practice, and a wait costs a polling step per record.
    Extended rShortestHeldPreTriggerMs = 1;
    uint64_t TriggerTick = 0;
    bool bTriggered = false;
    TTrigSource tsActiveTrigger = tsCh1;
    Extended rActualSampleFreq = 0;
    Extended rRequestedSampleFreq = 0;
    bool bDoubleRateActive = false;
    TLimitWords<int32_t> lRangeStep;
    uint8_t byMeasuredChannels = 3;
    int32_t lTrigDipTimeMs = 0;

    // ---------------------------------------------------- per-channel state
    TDriverChannels<uint16_t> wRange;
    TDriverChannels<uint8_t> byCoupling;
    TDriverChannels<Extended> rDcLevel;
    TDriverChannels<Extended> rDcLimit;
    TDriverChannels<uint8_t> bySigFigures;
    TDriverChannels<bool> bAutoRanging;
    TDriverChannels<int32_t> lTrigLevel;
    TDriverChannels<int32_t> lTrigHysteresis;
    uint8_t tkTriggerKind = tkRising;
    uint8_t byCh2Function = ScopeMeasure;
    uint16_t wVoltRange = 12;
    uint8_t byAmpRange = 1;
    uint8_t byOhmRange = 3;

    // Limit words of the automatic ranging (sample words, 32,768 is 0 V).
    TLimitWords<uint16_t> OverRangeHigh{{64768, 64768}};
    TLimitWords<uint16_t> OverRangeLow{{768, 768}};
    TLimitWords<uint16_t> FitHigh{{44032, 44032}};
    TLimitWords<uint16_t> FitLow{{21504, 21504}};
    // Range indications of the last channel read-out (the ranging step's).
    TLimitWords<bool> bOverRange;
    TLimitWords<bool> bUnderRange;
    // Samples of records the instrument had only partly filled (few
    // pre-trigger samples right after arming) that fitted the next smaller
    // range, gathered on the range in wFitEvidenceRange since the last record
    // that did not fit. Such a part of a record proposes the smaller range
    // only once these cover a whole record: a fragment of a period says
    // little of the signal's peaks.
    TLimitWords<int64_t> lFitEvidence{};
    TLimitWords<uint16_t> wFitEvidenceRange{};
    // Input ranges (1..12; 0 while not known) of channels 1 and 2: as the
    // front end was programmed last, as the acquisition started last was
    // measured with, and as the record in the sample buffers was measured
    // with. A range changed after the start reaches the next acquisition
    // only; the record keeps its own.
    TLimitWords<uint16_t> wProgrammedRange{};
    TLimitWords<uint16_t> wAcquisitionRange{};
    TLimitWords<uint16_t> wRecordRange{};
    // The full scale in volts the record in the buffers was measured with on
    // channel ch (1..4); 0 when it is not known (channels 3 and 4, nothing
    // measured yet).
    Extended RecordRange(int ch) const;
    // The acquisition now starting is measured with the ranges last
    // programmed.
    void NoteAcquisitionRanges() { wAcquisitionRange = wProgrammedRange; }
    // Statistics of each channel's last record over the samples behind the
    // pre-trigger part: largest, smallest and rounded mean code, and whether
    // the record went over the range. A record without such samples leaves
    // 0, 65535 and 0.
    TDriverChannels<uint16_t> ChannelMaximum{{0, 0, 0, 0}};
    TDriverChannels<uint16_t> ChannelMinimum{{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};
    TDriverChannels<int32_t> ChannelMean{{0, 0, 0, 0}};
    TDriverChannels<bool> ChannelOverflow{{false, false, false, false}};

    // --------------------------------------------------------------- buffers
    // ChannelData[1..2] hold kChannelBufferWords samples; 3 and 4 are null.
    TDriverChannels<uint16_t*> ChannelData{};
    // The leading samples of the last record read from the instrument that
    // the instrument had not yet filled (its pre-trigger part right after
    // arming): they hold 0x8000 and were never measured. 0 once a record
    // comes from elsewhere (a data file).
    int32_t lUnfilledSamples = 0;
    // How many positions from buffer index 0 on the channel buffers hold
    // samples of their record; from there on they hold none. A slow record
    // counts them as they come (the polled ones) and at its end (all that
    // came back, or a stopped record's kept ones); anyone who clears the
    // buffers for a record sets 0. -1: the whole record (a record read from
    // the instrument, or one opened from a file).
    int32_t lRecordedSamples = -1;
    // How many samples of the last record read the instrument had filled
    // (the record length when it had filled all).
    int32_t lFilledSamples = kChannelBufferWords;
    std::vector<uint16_t> SpareBufferA; // double-rate halves
    std::vector<uint16_t> SpareBufferB;
    std::vector<uint8_t> TransferBuffer;
    TLimitWords<std::vector<float>> Accumulator; // kAccumulatorEntries each
    // Per channel and position: how many records of the running average did
    // not measure it (the pre-trigger part the instrument had not filled).
    // A position enters the average only from the records that measured it.
    TLimitWords<std::vector<uint32_t>> AverageMisses; // kAccumulatorEntries each
    std::vector<uint16_t> WaveBuffer;
    std::vector<uint16_t> ArbitraryBuffer;
    std::vector<uint16_t> GeneratorBuffer;

    // -------------------------------------------------------- update bracket
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void NotifySettingsChanged();

    // ---------------------------------------------- per-channel (ch 1..4)
    virtual void SetChannelRange(int ch, Extended volts);
    Extended GetChannelRange(int ch) const;
    virtual void SetCoupling(int ch, uint8_t code);
    uint8_t GetCoupling(int ch) const;
    virtual void SetDcLevel(int ch, Extended volts);
    Extended GetDcLevel(int ch) const;
    Extended GetDcLevelLimit(int ch) const;
    void ClampDcLevel(int ch);
    virtual void SetAutoRanging(int ch, bool on);
    bool GetAutoRanging(int ch) const;
    virtual void SetTriggerLevel(int ch, int32_t value);
    virtual void SetTriggerHysteresis(int ch, int32_t value);
    virtual void SetTriggerKind(int ch, uint8_t kind); // ch is ignored
    uint8_t GetTriggerKind() const { return tkTriggerKind; }
    uint8_t GetNrSignificantFigures(int ch) const;
    // The decimals that suit the range of range volts full scale (a record's
    // own, which the live range may have left); channel ch's present ones
    // for a value that is no range of the table.
    uint8_t GetNrSignificantFiguresFor(int ch, Extended range) const;

    // --------------------------------------------------------------- lookups
    Extended GetRangeByIndex(int i) const;           // i = -1..10
    Extended GetSampleFrequencyByIndex(int i) const; // i = 1..12
    uint16_t GetResolutionByIndex(int i) const;
    virtual void SetResolution(int32_t bits); // always stores 8

    // ------------------------------------------------------- polling cycle
    virtual void StartMeasuring();
    virtual void StopMeasuring();
    void PollTimerTick();
    // An exception while arming leaves polling on (the next tick arms again)
    // and goes on to the caller's error report, unless it has the message of
    // the one before it: an error that repeats on every tick is reported once
    // and counted in ArmingErrorRepeats. An arming that works ends the run.
    void AcquisitionStep();
    int32_t ArmingErrorRepeats() const { return FArmingErrorRepeats; }
    virtual void StartAcquisition();
    virtual void ForceTrigger();
    // The trigger held while the pre-trigger part is sampled, and let go.
    void HoldTriggerForPreTrigger();
    void ReleaseTrigger();
    void UpdateAveraging();

    // ------------------------------------------------- automatic ranging
    void AutoRange();
    int32_t ClampRangeIndex(int32_t index) const;

    // ------------------------------------------------- instrument queries
    uint8_t GetTriggerStatus();
    bool IsRecordReady();
    bool IsMemoryWrapped();
    uint16_t GetWritePosition();
    void SetReadoutPosition(int32_t position); // clamped to 1..65,535

    // --------------------------------- front-end and time-base (frontend.cpp)
    // Programs the clock for frequency; returns the frequency really set.
    virtual Extended ProgramTimeBase(Extended frequency);
    virtual void ApplyFrontEnd();
    // Comparator levels of entries 1..3, then ComputeTriggerSlopes.
    virtual void ComputeTriggerLevels();
    virtual void ProgramTrigger();
    void ProgramChannel(int ch);
    void ProgramChannelTwoVolt();
    void WriteDcOffset(int ch);
    void ComputeDcOffset(int ch, int rangeIndex, Extended base, Extended dcLevel);
    void WriteDcOffsetDacs(int ch, int64_t fine, int64_t coarse);
    void WriteReferenceLevels(int ch);
    void WriteLevelPair(int ch, int32_t level);
    Extended VoltFunctionRange() const;
    void ComputeTriggerSlopes();
    void ProgramStreamingTrigger();
    void WriteTriggerSelection(int combination, int source);
    void WriteAnalogTriggerDacs();
    void ProgramAnalogTrigger();
    // Register-34 range codes of channel 1 and 2 (compact generation).
    TLimitWords<uint8_t> RangeCode34{};
    TBoundedArray<TTriggerEntry, 1, 3> TriggerEntries{};
    TTriggerShadows TriggerShadows{};

    // ---------------------------------------- calibration (calibration.cpp)
    TCalibrationTable GainTable{};
    TCalibrationTable OffsetTable{};
    TStoredCalibrationTable StoredGains{};
    TStoredCalibrationTable StoredOffsets{};
    TCalWords CalWords;
    // Tables into CalWords (all or nothing, ERangeError when a value does
    // not fit its word); then nCalculations := 1 and bApplySettings.
    virtual void ApplyCalibration();
    // Rows 1..16 from the stored copies, then ApplyCalibration.
    virtual void RestoreFactoryCalibration();
    // CalWords from MemoryImage, the tables from CalWords, then the stored
    // copies.
    virtual void ReadHardwareCalibration();
    int32_t GetGainsPerChannel() const { return 2; }
    int32_t GetOffsetsPerChannel() const { return 2; }
    int32_t GetCalibrationRows() const { return kCalStoredRows; }
    int32_t GetGainMinimum() const;
    int32_t GetGainMaximum() const;
    int32_t GetOffsetMinimum() const;
    int32_t GetOffsetMaximum() const;
    int32_t GetReportGainMinimum() const { return -32768; }
    int32_t GetReportGainMaximum() const { return 32767; }
    int32_t GetReportOffsetMinimum() const { return -32768; }
    int32_t GetReportOffsetMaximum() const { return 32767; }

    // --------------------------------------------------------- access path
    TAccessPath& Path() const { return *FPath; }
    // Installs path (bound to this driver) as the access-path table.
    void InstallAccessPath(std::unique_ptr<TAccessPath> path);
    // Install the parallel-port set and the USB set; the USB installer also
    // sets byMemoryReadCommand (3 with bCompactEeprom, else 18).
    void SelectParallelAccess();
    void SelectUsbAccess();
    // Steps shared by every record read: resets the range steps, reads each
    // acquired channel through Path().FReadChannel(ch, start, third, ..),
    // merges double-rate halves, averages and sets the range steps.
    void ProcessRecord(int32_t start, int32_t third);
    // The parts of ProcessRecord, on what is already in the buffers.
    void MergeDoubleRate(uint16_t* out, const uint16_t* a, const uint16_t* b) const;
    // Adds the record in ChannelData[ch] to the running average: a position
    // takes the mean of the records of the run that measured it, and one
    // that none of them measured holds kNoSample. Returns how many leading
    // positions of the averaged record hold no sample.
    int32_t AverageRecord(int ch);
    void ApplyRangeIndications(uint8_t channelSet);
    // The channel bits a record read covers (1 channel 1, 2 channel 2).
    uint8_t RecordChannelSet() const;
    // Range indications of a channel read-out: Begin before the first
    // sample, then CountSample for each one (statistics when asked) or
    // CountSamples for a run of them, then
    // EndRangeIndications, which sets the mean and the overflow.
    void BeginRangeIndications(int ch);
    void CountSample(int ch, uint16_t sample, bool statistics) {
        ++FRangeCount[ch];
        if (sample > OverRangeHigh[ch] || sample < OverRangeLow[ch]) bOverRange[ch] = true;
        if (sample <= FitLow[ch] || sample >= FitHigh[ch]) bUnderRange[ch] = false;
        if (!statistics) return;
        ChannelMinimum[ch] = std::min(ChannelMinimum[ch], sample);
        ChannelMaximum[ch] = std::max(ChannelMaximum[ch], sample);
        FStatisticsSum[ch] += sample;
        ++FStatisticsCount[ch];
    }
    // CountSample for count samples at once, statistics from the sample at
    // statisticsFrom on.
    void CountSamples(int ch, const uint16_t* samples, int32_t count, int64_t statisticsFrom);
    // A read-out that saw no sample (the instrument had filled none of the
    // record yet) proposes no smaller range: only measured samples count.
    void EndRangeIndications(int ch);
    // The statistics of channel ch (1..4) taken from ChannelData[ch][first..last]
    // (clipped to the buffer), for records that do not come from a read-out
    // (data files); the overflow is left alone.
    void TakeRecordStatistics(int ch, int32_t first, int32_t last);

    // ------------------------------------- search and release (search.cpp)
    // Parallel ports first, then USB; on success the range tables, the
    // calibration start values, the hardware calibration and the generator
    // start values; on failure the polling timer stops.
    virtual bool SearchInstrument();
    virtual void ReleaseInstrument();
    bool SearchParallelPort();
    // Identification on the parallel port at nHardwareAddress, named portName.
    bool IdentifyInstrument(const std::string& portName);
    bool SearchUsb();
    // Model code (64..68) of the USB memory, or 127; second is set when only
    // the second generation's read answered.
    uint8_t ProbeUsbMemory(bool& second);
    uint8_t ReadUsbModelCode();
    // Name, type and bDoubleRate from the model code (type 0 when unknown).
    void SetModelFromCode(uint8_t code);
    // rTopSampleFreqs and nTopSampleFreqCount from rMaxSampleFreq.
    void SetTopSampleFrequencies();
    // The steps after a search: success or failure.
    bool CompleteSearch(bool found);

    // ------------------------------------------- streaming (streaming.cpp)
    // The slow-sampling record: runs until the record is complete or
    // bStopTransientRecord is set (see streaming.h).
    void RecordTransient() { Path().RecordTransient(); }
    int32_t lTransientIndex = 0;
    // After the end of a record: how many samples from buffer index 0 on
    // were measured (the rest holds 0x8000); -1 while a record runs, when
    // indices 0 to lTransientIndex hold what was polled.
    int32_t lTransientMeasured = -1;
    // Samples the record lacks: set while a poll finds samples skipped (the
    // loop fills them with the last one stored); cleared at the record's end
    // when the read-back brought the record from the instrument's memory,
    // which holds the samples the polls skipped.
    bool bSamplesSkipped = false;
    // The end's read-back brought the whole record from the instrument.
    bool bTransientReadBack = false;
    // Hardware codes of the trigger sources (by TTrigSource) and modes (1..4).
    TBoundedArray<int32_t, 0, 11> TriggerSourceCodes{{1, 2, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}};
    TBoundedArray<int32_t, 1, 4> TriggerModeCodes{{0, 1, 2, 3}};
    // Callbacks of the parallel loop follow every this many samples.
    int32_t nTransientDivisor = 1;
    void PrepareStreaming();
    // One USB poll; false (nothing changed) without a device or on failure.
    bool PollTransientSample(uint16_t& index, uint8_t& check, uint16_t& ch1, uint16_t& ch2);

    // ------------------------------------------- generator (generator.cpp)
    Extended rGenFrequency = 0;
    Extended rGenAmplitude = 0;
    uint8_t byGenOption = 0;
    uint8_t byGenSignalType = 0; // 0 sine, 1 triangle, 2 square, 3 DC, 4 noise, 7 arbitrary
    Extended rGenOffset = 0;
    Extended rGenSymmetry = 0;
    bool bGenOutput = false;
    int32_t lArbLengthRequest = 32760;
    int32_t lGenPoints = 1024;
    bool bArbLoaded = false;
    bool bArbLongWave = false;
    virtual void SetGeneratorFrequency(Extended f);
    virtual void SetGeneratorAmplitude(Extended a);
    virtual void SetGeneratorOption(uint8_t b);
    virtual void SetGeneratorSignalType(uint8_t t);
    virtual void SetGeneratorOffset(Extended o);
    virtual void SetGeneratorDutyCycle(Extended s);
    virtual void SetGeneratorOutput(bool on);
    virtual void SetArbitraryLength(int32_t n);
    void LoadArbitraryWaveform(const uint16_t* samples, int32_t count);
    virtual void PresetGenerator(Extended f);
    void RegenerateSignal();
    void ComputeWaveform(uint16_t* buffer, int32_t n, uint8_t type, Extended symmetry, int32_t a,
                         int32_t c) const;
    // Programs the memory clock; f may be lowered to what the clock allows.
    void ProgramGeneratorFrequency(Extended& f);
    void UploadWaveform(const uint16_t* buffer, int32_t n);
    void WriteGeneratorLevels(Extended a, Extended o);
    void WriteLevelsCompact(Extended a, Extended o);
    void WriteLevelsStepped(Extended a, Extended o);
    void WriteAmplitudeLevel(int32_t fine, int32_t coarse, uint8_t select);
    void WriteOffsetLevel(int32_t fine, int32_t coarse, uint8_t select);

    // ----------------------------------------- USB (adkx520usb.cpp)
    std::unique_ptr<TUsbIo> UsbIo;
    HWND hDeviceWindow = 0;      // receives the instrument class's arrivals
    uintptr_t hDeviceNotify = 0; // its registration
    TDeviceInfo pDeviceRecord{}; // the record of the opened instrument
    bool OpenUsbInstrument(const TDeviceInfo* record);
    void DeviceChangeProc(TMessage& message);
    void OnUsbRemoval();

private:
    // Construction and destruction steps that belong to the connections;
    // each is empty until its connection fills it in:
    void CheckPortAccess();          // whether direct port I/O is possible
    void CreateUsbIo();              // the USB object and its removal handler
    void CreateDeviceWindow();       // device-change window and registration
    void LoadAdapterFirmware();      // firmware of a USB-to-parallel adapter
    void OpenPluggedUsbInstrument(); // an instrument already plugged in
    void ReleaseConnections();       // what the steps above acquired
    void ReleaseUsbConnection();
    // The slow-sampling rate changed (rTransSampleTime).
    void TransSampleTimeChanged();

    void Notify();
    // The merge's gain from the compact double-rate words in force.
    void UseDoubleRateCorrection();
    void ApplyRangeTables(int ch);
    // Ranges 1..12: full-scale volts and DC limits from the one table, with
    // the significant figures given.
    void FillRangeTables(const uint8_t (&sigFigures)[12]);
    void StepChannelRange(int ch);
    void ComputeFitLimits();

    int32_t FnHardwareAddress = 0;
    TMeasureMode FmMeasureMode = mCh12;
    TAcquisitionMode FamAcquisitionMode = amContinuous;
    bool FbEnableMeasurements = false;
    int32_t FnCalculations = 1;
    int32_t FnAverageNumber = 1;
    Extended FrTransSampleTime = 1.0;
    int32_t FlPreSamples = 256;
    int32_t FlPostSamples = 256;
    int32_t FlRecordLength = 512;
    bool FbExternalClock = false;
    TTrigSource FtsTriggerSource = tsCh1;
    Extended FrTrigTimeOut = 1.0;
    TTransferMode FtmTransferMode = tmBlock;
    bool FbSlowIO = false;
    bool FbPaintingReady = false;

    std::unique_ptr<TAccessPath> FPath;
    std::vector<uint16_t> FChannelStore[2]; // behind ChannelData[1..2]
    TLimitWords<int64_t> FStatisticsSum;    // of the read-out under way
    TLimitWords<int64_t> FRangeCount;       // samples the range indications saw
    TLimitWords<int64_t> FStatisticsCount;
    // Clock time of the previous polling step; 0 right after StartMeasuring.
    uint64_t FLastStepTick = 0;
    bool FHaveLastStep = false;
    std::string FLastArmingError; // message of the arming error reported last
    int32_t FArmingErrorRepeats = 0;
};

} // namespace kardeno
