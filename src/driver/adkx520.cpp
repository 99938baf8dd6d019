/*
 * Runs the measuring cycle of a two-channel sampling instrument from a timer. A tick performs one
 * short step: arm the instrument if it is not armed, watch trigger and time-out, and when a record
 * is ready read it through the installed access path. That path calls back into ProcessRecord,
 * which fills the channel buffers, averages them and decides on range steps; the steps take effect
 * at the next arming. Changed settings are mostly just stored and marked in bApplySettings, and
 * the front end is programmed from them when the next record is armed.
 */
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/parallelaccess.h"
#include "driver/usbaccess.h"

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kardeno {

namespace {

// The timer starts slowly and speeds up: StartMeasuring sets kStartInterval, and PollTimerTick
// takes one off per tick until kSmallestInterval, so 55 comes down to 5 after 50 ticks.
constexpr unsigned kConstructionInterval = 6;
constexpr unsigned kStartInterval = 55;
constexpr unsigned kSmallestInterval = 5;
constexpr uint64_t kTriggerHoldMs = 250;
constexpr int32_t kAveragedSamples = kAccumulatorEntries - 1; // 65,520
// Mid-scale of the 16-bit sample codes, which stands for zero volts.
constexpr uint16_t kZeroSample = 0x8000;

// FillRangeTables copies these to indices 1 to 12, so range 6 is 0.8 V. Each DC limit is twice its
// input range; StepChannelRange relies on that factor.
constexpr Extended kInputRanges[12] = {0.02, 0.04, 0.1, 0.2, 0.4, 0.8, 2, 4, 8, 20, 40, 80};
constexpr Extended kDcLimits[12] = {0.04, 0.08, 0.2, 0.4, 0.8, 1.6, 4, 8, 16, 40, 80, 160};
constexpr uint8_t kSigFiguresAtStart[12] = {3, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1};

// Lets 1 to 4 pass, although only channels 1 and 2 are measured; ClampDcLevel and RecordRange
// handle 3 and 4 themselves.
void CheckChannel(int ch) {
    if (ch < 1 || ch > 4) throw ERangeError("Range check error");
}

// A new driver's buffers start as copies of these, made once: a copy is one
// block move, where filling each new buffer is a loop over its words.
const std::vector<uint16_t>& ZeroSampleBuffer() {
    static const std::vector<uint16_t> buffer(kChannelBufferWords, kZeroSample);
    return buffer;
}
const std::vector<float>& EmptyAccumulator() {
    static const std::vector<float> buffer(kAccumulatorEntries, 0.0f);
    return buffer;
}
const std::vector<uint16_t>& EmptyGeneratorBuffer() {
    static const std::vector<uint16_t> buffer(kGeneratorBufferWords, 0);
    return buffer;
}

} // namespace

// ------------------------------------------------------------- construction

TKX520::TKX520(TComponent* AOwner) : TComponent(AOwner) {
    // Owner window and connection.
    if (auto* control = dynamic_cast<TWinControl*>(AOwner)) hOwnerWindow = control->Handle();
    byConnection = kConnectionNone;
    // USB access, port access, the device window and the adapter's firmware.
    CreateUsbIo();
    CheckPortAccess();
    CreateDeviceWindow();
    LoadAdapterFirmware();
    // Polling timer, disabled.
    PollTimer = new TTimer(this);
    // No tick may arrive before the buffers, the access path and the defaults below are in place.
    PollTimer->SetEnabled(false);
    PollTimer->SetInterval(kConstructionInterval);
    PollTimer->OnTimer = [this](TObject*) { PollTimerTick(); };
    // Buffers.
    for (auto& store : FChannelStore)
        store = ZeroSampleBuffer();
    // These point into the vectors' storage, so they are taken after the copies above. Resizing or
    // reassigning a store later would require setting them again.
    ChannelData[1] = FChannelStore[0].data();
    ChannelData[2] = FChannelStore[1].data();
    SpareBufferA = ZeroSampleBuffer();
    SpareBufferB = ZeroSampleBuffer();
    TransferBuffer.assign(kTransferBufferBytes, 0);
    for (auto& acc : Accumulator)
        acc = EmptyAccumulator();
    for (auto& misses : AverageMisses)
        misses.assign(kAccumulatorEntries, 0);
    WaveBuffer = EmptyGeneratorBuffer();
    ArbitraryBuffer = EmptyGeneratorBuffer();
    GeneratorBuffer = EmptyGeneratorBuffer();
    // Defaults.
    FnCalculations = 1;
    FnAverageNumber = 1;
    // Keeps the setters called below from raising OnSettingsChanged. The flag is set by EndUpdate,
    // so a caller has to close an update bracket before notifications start.
    bNotify = false;
    SelectParallelAccess();
    FillRangeTables(kSigFiguresAtStart);
    rTopSampleFreqs.Fill(0);
    rTopSampleFreqs[1] = rMaxSampleFreq;
    rTopSampleFreqs[2] = rMaxSampleFreq / 2;
    rTopSampleFreqs[3] = rMaxSampleFreq / 5;
    nTopSampleFreqCount = 3;
    wResolutions.Fill(0);
    wResolutions[0] = 8;
    // Both channels start at range 6, which is 0.8 V.
    wRange.Fill(6);
    bAutoRanging.Fill(true);
    lTrigLevel[1] = lTrigLevel[2] = 127;
    lTrigHysteresis[1] = lTrigHysteresis[2] = 10;
    SetrSampleFreq(25000000);
    // Written to the fields directly: the setters would clamp against the maximum record length
    // and adjust one another. The three values must agree, 256 + 256 = 512.
    FlRecordLength = 512;
    FlPreSamples = 256;
    FlPostSamples = 256;
    FrTransSampleTime = 1.0;
    SetrTrigTimeOut(1.0);
    FbSlowIO = false;
    bArmed = false;
    bApplySettings = true;
    // No measurement runs yet; a USB instrument already plugged in is opened.
    StopMeasuring();
    OpenPluggedUsbInstrument();
}

TKX520::~TKX520() {
    MarkDestroying();
    ReleaseConnections();
    FreeAndNil(PollTimer);
}

// The poll timer is owned: when the owner frees it first (Free destroys the
// owned components before the destructor runs), the pointer must not dangle.
void TKX520::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == PollTimer) PollTimer = nullptr;
}

// The connections' construction steps. The parallel port and USB fill them in.
void TKX520::CheckPortAccess() {
    bPortAccess = PreparePortAccess();
}
void TKX520::ReleaseConnections() {
    ReleaseUsbConnection();
}
void TKX520::TransSampleTimeChanged() {}

// ----------------------------------------------------------- properties

void TKX520::Notify() {
    FnCalculations = 1;
    NotifySettingsChanged();
}

void TKX520::SetnHardwareAddress(int32_t value) {
    FnHardwareAddress = value;
}

// byMeasuredChannels is a bit set: bit 0 for channel 1, bit 1 for channel 2, hence 3 for both.
void TKX520::SetmMeasureMode(TMeasureMode value) {
    if (value == FmMeasureMode) return;
    FmMeasureMode = value;
    switch (value) {
    case mNone:
        byMeasuredChannels = 0;
        break;
    case mCh1:
        byMeasuredChannels = 1;
        break;
    case mCh2:
        byMeasuredChannels = 2;
        break;
    case mCh12:
    case mXY:
        byMeasuredChannels = 3;
        break;
    default:
        break;
    }
    // The doubled rate uses the hardware of both channels for channel 1, so it cannot go on once
    // channel 2 is wanted. rSampleFreq then reports the undoubled value, for example 50 MHz after
    // 100 MHz.
    if (value == mCh2 || value == mCh12 || value == mXY) bDoubleRateActive = false;
}

// A one-shot run counts its records from 1; UpdateAveraging ends it by switching to amHold through
// this same setter.
void TKX520::SetamAcquisitionMode(TAcquisitionMode value) {
    if (value == FamAcquisitionMode) return;
    FamAcquisitionMode = value;
    if (value == amOneShot) FnCalculations = 1;
}

void TKX520::SetbEnableMeasurements(bool value) {
    if (value == FbEnableMeasurements) return;
    FbEnableMeasurements = value;
    if (value)
        StartMeasuring();
    else
        StopMeasuring();
}

void TKX520::SetnAverageNumber(int32_t value) {
    FnAverageNumber = value;
}

Extended TKX520::rSampleFreq() const {
    return bDoubleRateActive ? rActualSampleFreq * 2 : rActualSampleFreq;
}

// Above 50 MHz, where the instrument offers it, the time base stays at 50 MHz and doubling
// supplies the rest: 100 MHz is stored as 50 MHz with bDoubleRateActive set. Here the time base is
// not programmed until StartAcquisition. Otherwise it is programmed at once, and the frequency it
// really gives replaces the requested one. Zero is ignored, since the frequency is used as a
// divisor.
void TKX520::SetrSampleFreq(Extended value) {
    if (value == rRequestedSampleFreq || value == 0) return;
    rRequestedSampleFreq = value;
    if (bDoubleRate && value > 50000000) {
        rActualSampleFreq = 50000000;
        bDoubleRateActive = true;
    } else {
        rActualSampleFreq = value;
        bDoubleRateActive = false;
        const Extended real = ProgramTimeBase(value);
        if (real != value) {
            rActualSampleFreq = real;
            rRequestedSampleFreq = real;
        }
    }
    Notify();
}

void TKX520::SetrTransSampleTime(Extended value) {
    if (value == FrTransSampleTime) return;
    FrTransSampleTime = value;
    TransSampleTimeChanged();
}

void TKX520::SetlPreSamples(int32_t value) {
    if (value == FlPreSamples) return;
    FlPreSamples = value;
    Notify();
}

// Keeps pre + post equal to the record length by recomputing the pre-trigger part: with 512
// samples, a post part of 112 gives 400 before the trigger. The post part may exceed the record by
// lTransientExtra, and the pre part is then negative.
void TKX520::SetlPostSamples(int32_t value) {
    value = std::clamp(value, 0, FlRecordLength + lTransientExtra);
    if (value == FlPostSamples) return;
    FlPostSamples = value;
    SetlPreSamples(FlRecordLength - value);
    Notify();
}

// The post-trigger part is kept and the pre-trigger part takes the difference: going from 512 to
// 1024 with 256 after the trigger gives 768 before it. The inner max keeps the upper bound of the
// clamp from falling below 1 when no maximum length is known.
void TKX520::SetlRecordLength(int32_t value) {
    value = std::clamp(value, 1, std::max(1, lMaxRecordLength + lTransientExtra));
    if (value == FlRecordLength) return;
    FlRecordLength = value;
    SetlPreSamples(value - FlPostSamples);
    Notify();
}

void TKX520::SetbExternalClock(bool value) {
    FbExternalClock = value;
}

void TKX520::SettsTriggerSource(TTrigSource value) {
    if (value == FtsTriggerSource) return;
    FtsTriggerSource = value;
    Notify();
}

void TKX520::SetrTrigTimeOut(Extended value) {
    if (value == FrTrigTimeOut) return;
    FrTrigTimeOut = value;
    Notify();
}

Extended TKX520::rTrigDipTime() const {
    return static_cast<Extended>(lTrigDipTimeMs) / 1000;
}

// Stored in whole milliseconds, so 0.0126 s becomes 13 ms and the getter returns 0.013.
void TKX520::SetrTrigDipTime(Extended value) {
    if (value == rTrigDipTime()) return;
    lTrigDipTimeMs = RoundTo<int32_t>(value * 1000);
    Notify();
}

void TKX520::SettmTransferMode(TTransferMode value) {
    if (value == FtmTransferMode) return;
    FtmTransferMode = value;
    NotifySettingsChanged();
}

void TKX520::SetbSlowIO(bool value) {
    FbSlowIO = value;
}

void TKX520::SetbPaintingReady(bool value) {
    FbPaintingReady = value;
}

// ------------------------------------------------------------ update bracket

void TKX520::BeginUpdate() {
    bNotify = false;
}

// However many settings changed in the bracket, the handler runs once here. Clearing bArmed makes
// the next step arm anew, so that the record is not finished under the old settings.
void TKX520::EndUpdate() {
    bNotify = true;
    bArmed = false;
    NotifySettingsChanged();
}

void TKX520::NotifySettingsChanged() {
    // AcquisitionStep may have replaced the active trigger by tsNoTrig for a very short time-out;
    // a settings change returns to the chosen source, and the next arming decides again.
    tsActiveTrigger = FtsTriggerSource;
    if (OnSettingsChanged && bNotify) OnSettingsChanged(this);
    // Set even while notifications are off, so changes made inside an update bracket still reach
    // the front end.
    bApplySettings = true;
}

// --------------------------------------------------------------- per channel

void TKX520::FillRangeTables(const uint8_t (&sigFigures)[12]) {
    for (int r = 1; r <= 12; ++r) {
        rInputRanges[r] = kInputRanges[r - 1];
        rDcLimitByRange[r] = kDcLimits[r - 1];
        bySigFiguresByRange[r] = sigFigures[r - 1];
    }
}

void TKX520::ApplyRangeTables(int ch) {
    bySigFigures[ch] = bySigFiguresByRange[wRange[ch]];
    rDcLimit[ch] = rDcLimitByRange[wRange[ch]];
}

// Takes the nearest of ranges 3 to 12 and skips entries that are 0; ranges 1 and 2 are not chosen
// here. With the built-in table 0.5 V selects range 5 (0.4 V). On a tie the smaller range wins
// because the comparison is strict: 30 V lies 10 V from both 20 and 40 and selects 20 V.
void TKX520::SetChannelRange(int ch, Extended volts) {
    CheckChannel(ch);
    if (volts == rInputRanges[wRange[ch]]) return;
    int choice = 3;
    Extended distance = std::fabs(volts - rInputRanges[3]);
    for (int r = 3; r <= 12; ++r) {
        const Extended d = std::fabs(volts - rInputRanges[r]);
        if (d < distance && rInputRanges[r] != 0) {
            choice = r;
            distance = d;
        }
    }
    wRange[ch] = static_cast<uint16_t>(choice);
    // The new DC limit has to be in place before the level is clamped to it.
    ApplyRangeTables(ch);
    ClampDcLevel(ch);
    Notify();
}

Extended TKX520::GetChannelRange(int ch) const {
    return rInputRanges[wRange[ch]];
}

void TKX520::SetCoupling(int ch, uint8_t code) {
    if (byCoupling[ch] == code) return;
    byCoupling[ch] = code;
    Notify();
}

uint8_t TKX520::GetCoupling(int ch) const {
    return byCoupling[ch];
}

void TKX520::SetDcLevel(int ch, Extended volts) {
    if (rDcLevel[ch] == volts) return;
    rDcLevel[ch] = volts;
    ClampDcLevel(ch);
    Notify();
}

Extended TKX520::GetDcLevel(int ch) const {
    return rDcLevel[ch];
}

Extended TKX520::GetDcLevelLimit(int ch) const {
    return rDcLimit[ch];
}

void TKX520::ClampDcLevel(int ch) {
    CheckChannel(ch);
    if (ch > 2) return;
    if (rDcLevel[ch] < -rDcLimit[ch]) rDcLevel[ch] = -rDcLimit[ch];
    if (rDcLevel[ch] > rDcLimit[ch]) rDcLevel[ch] = rDcLimit[ch];
}

void TKX520::SetAutoRanging(int ch, bool on) {
    bAutoRanging[ch] = on;
}

bool TKX520::GetAutoRanging(int ch) const {
    return bAutoRanging[ch];
}

void TKX520::SetTriggerLevel(int ch, int32_t value) {
    if (lTrigLevel[ch] == value) return;
    lTrigLevel[ch] = value;
    Notify();
}

void TKX520::SetTriggerHysteresis(int ch, int32_t value) {
    if (lTrigHysteresis[ch] == value) return;
    lTrigHysteresis[ch] = value;
    Notify();
}

// The channel is ignored, as one trigger kind serves both.
void TKX520::SetTriggerKind(int, uint8_t kind) {
    if (tkTriggerKind == kind) return;
    tkTriggerKind = kind;
    Notify();
}

uint8_t TKX520::GetNrSignificantFigures(int ch) const {
    return bySigFigures[ch];
}

// Compares exactly, so range should be a value obtained from the table, as GetRangeByIndex returns
// it. For other values, and for 0, the answer is that of the channel's present range.
uint8_t TKX520::GetNrSignificantFiguresFor(int ch, Extended range) const {
    for (int r = 1; r <= 12; ++r)
        if (rInputRanges[r] == range && range != 0) return bySigFiguresByRange[r];
    return bySigFigures[ch];
}

// ------------------------------------------------------------------ lookups

Extended TKX520::GetRangeByIndex(int i) const {
    // The offered ranges start at table index 3, so index 1 gives 0.1 V with the built-in table.
    return rInputRanges[i + 2];
}

Extended TKX520::GetSampleFrequencyByIndex(int i) const {
    return rTopSampleFreqs[i];
}

uint16_t TKX520::GetResolutionByIndex(int i) const {
    const uint16_t bits = wResolutions[i];
    return i < nResolutionCount ? bits : 0;
}

void TKX520::SetResolution(int32_t) {
    nResolution = 8;
}

// ------------------------------------------------------------ polling cycle

void TKX520::StartMeasuring() {
    PollTimer->SetInterval(kStartInterval);
    PollTimer->SetEnabled(true);
    bArmed = false;
    // The time spent stopped must not count as waiting for a trigger.
    FHaveLastStep = false;
}

void TKX520::StopMeasuring() {
    // The timer can be gone already, when the owner freed it first and Notification cleared the
    // pointer.
    if (PollTimer) PollTimer->SetEnabled(false);
}

void TKX520::PollTimerTick() {
    if (PollTimer->Interval() > kSmallestInterval)
        PollTimer->SetInterval(PollTimer->Interval() - 1);
    switch (FamAcquisitionMode) {
    case amContinuous:
        AcquisitionStep();
        break;
    case amOneShot:
        AcquisitionStep();
        // Raised at each one-shot tick without regard to bNotify, also at the tick whose step has
        // just switched the mode to amHold.
        if (OnSettingsChanged) OnSettingsChanged(this);
        break;
    case amHold:
        // No step: the time held does not count against the trigger wait.
        FHaveLastStep = false;
        break;
    }
}

// One pass of the cycle; it never waits for the instrument, but returns and lets the next tick
// look again. The same call can arm, notice the trigger and even read a record that is ready at
// once.
void TKX520::AcquisitionStep() {
    const uint64_t now = GetTickCount64();
    // Real time between steps, not a count of ticks, so the time-out stays right while the timer
    // interval shrinks or ticks come late. The first step after a start or a hold counts as 0.
    const uint64_t sincePrevious = FHaveLastStep ? now - FLastStepTick : 0;
    FLastStepTick = now;
    FHaveLastStep = true;

    if (!bInstrumentFound) return;

    if (!bArmed) {
        // Messages are processed next, and a timer tick among them would enter this step a second
        // time.
        PollTimer->SetEnabled(false);
        // What waits is painted and timed; a click waits for the message
        // loop, so that a dialog or menu it opens does not run inside this
        // step, with the polling stopped until it closes.
        Application.ProcessMessagesExceptInput();
        bArmed = true;
        try {
            // Comes before the test of bApplySettings, because a range step sets that flag and
            // must be programmed in this same arming.
            AutoRange();
            if (bApplySettings) {
                for (int ch = 1; ch <= 2; ++ch) {
                    ApplyRangeTables(ch);
                    ClampDcLevel(ch);
                }
                ApplyFrontEnd();
                bApplySettings = false;
                // In continuous mode a step that applied settings leaves the instrument marked as
                // not armed, so unless a record is ready at once the next step arms it again with
                // the settings in place. A one-shot stays with this one arming.
                bArmed = FamAcquisitionMode == amOneShot;
            }
            const Extended freq = rSampleFreq();
            // A time-out shorter than one sample period amounts to not waiting for a trigger at
            // all: at 1000 Hz the period is 0.001 s, so 0.0005 s selects tsNoTrig. A time-out of 0
            // does so at any frequency, while a negative one means waiting without limit.
            if (FrTrigTimeOut >= 0 && freq > 0 && FrTrigTimeOut < 1 / freq)
                tsActiveTrigger = tsNoTrig;
            StartAcquisition();
        } catch (const std::exception& e) {
            bArmed = false;
            PollTimer->SetEnabled(true);
            // Arming is retried at each tick, so a lasting fault would raise the same error many
            // times a second. Only the first of a series is passed on; repeats with the same text
            // are counted and dropped.
            if (e.what() == FLastArmingError) {
                ++FArmingErrorRepeats;
                return;
            }
            FLastArmingError = e.what();
            FArmingErrorRepeats = 0;
            throw;
        }
        // After a successful arming the same error counts as new and is reported again.
        FLastArmingError.clear();
        PollTimer->SetEnabled(true);
    }

    // While the pre-trigger part is still filling, neither trigger nor time-out nor record is
    // looked at. ReleaseTrigger then starts the time-out from zero.
    if (bTriggerHeld) {
        if (now < TriggerReleaseTick) {
            lRangeStep[1] = 0;
            lRangeStep[2] = 0;
            return;
        }
        ReleaseTrigger();
    }

    // Stops at the largest value instead of overflowing during a long wait.
    if (lTimeOutTicks < std::numeric_limits<int32_t>::max()) ++lTimeOutTicks;
    TimeOutElapsedMs += sincePrevious;

    const uint8_t status = GetTriggerStatus();
    // tsAnd needs both channel bits, so only status 3 counts; for the other sources any bit left
    // by the mask is enough. The indication stays on for 250 ms after the last sighting, so that
    // short triggers remain visible.
    if (status > 0 && (FtsTriggerSource != tsAnd || status == 3)) {
        bTriggered = true;
        TriggerTick = GetTickCount64();
    } else if (GetTickCount64() - TriggerTick > kTriggerHoldMs) {
        bTriggered = false;
    }
    if (OnTriggered) OnTriggered(this);

    // A time-out of 1 s forces the trigger once more than 1050 ms have passed. Negative values and
    // those from 100 s up never force it.
    if (FrTrigTimeOut >= 0 && FrTrigTimeOut < 100 &&
        static_cast<Extended>(TimeOutElapsedMs) > FrTrigTimeOut * 1000 + 50) {
        ForceTrigger();
        lTimeOutTicks = 0;
        TimeOutElapsedMs = 0;
        bTriggered = false;
        bApplySettings = true;
    }

    if (IsRecordReady()) {
        // Keeps ticks out while the record is read and the handlers run, since a handler may
        // process messages.
        PollTimer->SetEnabled(false);
        lTimeOutTicks = 0;
        TimeOutElapsedMs = 0;
        Path().FReadRecord();
        // Must follow the read-out: ProcessRecord uses FnCalculations as the number of the record
        // just read, and this call moves it on to the next.
        UpdateAveraging();
        bArmed = false;
        // Settings the record's handlers change (a sample frequency that
        // needs the doubled rate's front end, a range) reach the instrument
        // at the next arming: cleared before them, not after.
        bApplySettings = false;
        if (OnMeasurementReady) OnMeasurementReady(this);
        PollTimer->SetEnabled(true);
    } else {
        // Without a new record there is no ground for a range step; one is carried out only when
        // the arming directly follows the record that asked for it.
        lRangeStep[1] = 0;
        lRangeStep[2] = 0;
        PollTimer->SetEnabled(true);
    }
}

void TKX520::StartAcquisition() {
    if (!bInstrumentFound) return;
    // Programmed at each start, which also covers a doubled rate that SetrSampleFreq only stored.
    // If the instrument gives another frequency, that one becomes the actual value and the
    // settings are marked for the next arming.
    const Extended real = ProgramTimeBase(rActualSampleFreq);
    if (real != rActualSampleFreq) {
        rActualSampleFreq = real;
        bApplySettings = true;
        NotifySettingsChanged();
    }
    SetReadoutPosition(FlPostSamples + 10);
    ComputeTriggerLevels();
    ProgramTrigger();
    // The hold is in place before the acquisition starts, so no trigger can be accepted between
    // the start and the hold.
    HoldTriggerForPreTrigger();
    NoteAcquisitionRanges();
    Path().FStartAcquisition();
}

// Blocks the trigger by writing 0 to its source register until the pre-trigger samples have had
// time to be recorded; a trigger accepted sooner would leave part of them unmeasured. At 10 kHz,
// 5000 pre-samples take 500 ms. Spans below rShortestHeldPreTriggerMs are not held, and with no
// trigger source there is nothing to hold. Rounding up keeps the hold from ending early.
void TKX520::HoldTriggerForPreTrigger() {
    bTriggerHeld = false;
    const Extended freq = rSampleFreq();
    if (FlPreSamples <= 0 || freq <= 0) return;
    if (FtsTriggerSource == tsNoTrig || tsActiveTrigger == tsNoTrig) return;
    const Extended ms = FlPreSamples * 1000 / freq;
    if (ms < rShortestHeldPreTriggerMs) return;
    Path().FWriteRegister(kTriggerSourceRegister, 0);
    bTriggerHeld = true;
    TriggerReleaseTick = GetTickCount64() + static_cast<uint64_t>(std::ceil(ms));
}

void TKX520::ReleaseTrigger() {
    bTriggerHeld = false;
    // The shadow holds the source that the hold overwrote with 0.
    Path().FWriteRegister(kTriggerSourceRegister, TriggerShadows.Source);
    lTimeOutTicks = 0;
    TimeOutElapsedMs = 0;
}

void TKX520::ForceTrigger() {
    Path().FWriteRegister(kForceTriggerRegister, kForceTriggerValue);
}

// FnCalculations runs from 1 to FnAverageNumber. With 4, a one-shot takes records 1 to 4 and then
// goes to hold, whereas continuous mode returns to 1 and begins a fresh average.
void TKX520::UpdateAveraging() {
    if (FamAcquisitionMode == amOneShot) {
        if (FnAverageNumber == 1 || FnCalculations >= FnAverageNumber) {
            SetamAcquisitionMode(amHold);
            NotifySettingsChanged();
        } else {
            ++FnCalculations;
        }
    } else if (FnCalculations >= FnAverageNumber) {
        FnCalculations = 1;
    } else {
        ++FnCalculations;
    }
}

// -------------------------------------------------------- automatic ranging

int32_t TKX520::ClampRangeIndex(int32_t index) const {
    const int32_t top = NumberOfRanges + 2;
    if (index < 1) return 1;
    if (index > top) return top;
    return index;
}

void TKX520::StepChannelRange(int ch) {
    int32_t range = ClampRangeIndex(wRange[ch] + lRangeStep[ch]);
    // The level may be at most twice the range, so a step that would cut it is taken back by one
    // range. With 1 V of DC level, stepping from 0.8 V down to 0.4 V gives 2.5, and the channel
    // stays at 0.8 V.
    if (std::fabs(rDcLevel[ch] / rInputRanges[range]) > 2) range = ClampRangeIndex(range + 1);
    wRange[ch] = static_cast<uint16_t>(range);
    if (ch == 2) wVoltRange = wRange[2];
    ApplyRangeTables(ch);
    ClampDcLevel(ch);
    // Records taken in different ranges must not be averaged together.
    FnCalculations = 1;
    lRangeStep[ch] = 0;
    NotifySettingsChanged();
}

// Computes the codes between which a signal would also fit the next smaller range, filling 90 % of
// it at most. On the 0.8 V range, with 0.4 V below it, d is 0.9 * 0.5 * 32768 = 14745, giving
// limits of 18023 and 47513. Range 1 has no smaller neighbour; if either channel is there, both
// get the fixed limits.
void TKX520::ComputeFitLimits() {
    bool smallest = false;
    for (int ch = 1; ch <= 2; ++ch) {
        const int r = wRange[ch];
        if (r == 1) {
            smallest = true;
            continue;
        }
        const int32_t d = TruncTo<int32_t>(0.9L * rInputRanges[r - 1] / rInputRanges[r] * 32768);
        FitHigh[ch] = CheckedRange<uint16_t>(32768 + static_cast<int64_t>(d));
        FitLow[ch] = CheckedRange<uint16_t>(32768 - static_cast<int64_t>(d));
    }
    if (smallest) {
        FitHigh.Fill(47413);
        FitLow.Fill(18123);
    }
}

void TKX520::AutoRange() {
    if (bAutoRanging[1] && FmMeasureMode != mCh2 && lRangeStep[1] != 0) StepChannelRange(1);
    if (bAutoRanging[2] && FmMeasureMode != mCh1 && lRangeStep[2] != 0) StepChannelRange(2);
    // Recomputed after the steps, because the limits depend on the ranges just chosen.
    ComputeFitLimits();
    OverRangeHigh[2] = 64768;
    OverRangeLow[2] = 768;
}

// -------------------------------------------------------- instrument queries

uint8_t TKX520::GetTriggerStatus() {
    uint8_t mask;
    switch (FtsTriggerSource) {
    case tsCh1:
        mask = 1;
        break;
    case tsCh2:
        mask = 2;
        break;
    case tsExternal:
        mask = 8;
        break;
    case tsAnd:
    case tsOr:
        mask = 3;
        break;
    default:
        mask = 4;
        break;
    }
    return Path().FReadRegister(2) & mask;
}

bool TKX520::IsRecordReady() {
    // The bit is set while the record is still running. A path that answers 0 thus looks ready,
    // which is why AcquisitionStep returns early when no instrument is found.
    return (Path().FReadRegister(2) & 0x80) == 0;
}

bool TKX520::IsMemoryWrapped() {
    return (Path().FReadRegister(2) & 0x40) != 0;
}

uint16_t TKX520::GetWritePosition() {
    const uint16_t high = Path().FReadRegister(3);
    const uint16_t low = Path().FReadRegister(4);
    return static_cast<uint16_t>(high * 256 + low);
}

// The position goes out as two bytes, hence the clamp to 16 bits. With 256 post-samples
// StartAcquisition passes 266, which is written as 10 and 1.
void TKX520::SetReadoutPosition(int32_t position) {
    position = std::clamp(position, 1, 65535);
    Path().FWriteRegister(58, static_cast<uint8_t>(position & 0xFF));
    Path().FWriteRegister(59, static_cast<uint8_t>(position >> 8));
}

// -------------------------------------------------------------- access path

void TKX520::InstallAccessPath(std::unique_ptr<TAccessPath> path) {
    FPath = std::move(path);
}

void TKX520::SelectParallelAccess() {
    InstallAccessPath(MakeParallelAccessPath(*this));
}

// UsbIo must exist and bCompactEeprom must already be known, because the read command is chosen
// here once and not looked up later.
void TKX520::SelectUsbAccess() {
    InstallAccessPath(CreateUsbAccessPath(*this, *UsbIo));
    byMemoryReadCommand = bCompactEeprom ? 3 : 18;
}

uint8_t TKX520::RecordChannelSet() const {
    // Both channels' hardware delivers halves of channel 1's record, so the range indications of
    // both count.
    if (bDoubleRateActive) return 3;
    switch (FmMeasureMode) {
    case mCh1:
        return 1;
    case mCh2:
        return 2;
    case mCh12:
    case mXY:
        return 3;
    default:
        return 0;
    }
}

// First of three calls per channel and record: this one resets, CountSample or CountSamples feed
// the samples, and EndRangeIndications concludes. The signal is assumed to fit the smaller range
// until a sample disproves it, and the extremes start reversed so that the first sample replaces
// both.
void TKX520::BeginRangeIndications(int ch) {
    bOverRange[ch] = false;
    bUnderRange[ch] = true;
    FRangeCount[ch] = 0;
    ChannelMinimum[ch] = 0xFFFF;
    ChannelMaximum[ch] = 0;
    FStatisticsSum[ch] = 0;
    FStatisticsCount[ch] = 0;
}

namespace {
int32_t RoundedMean(int64_t sum, int64_t count) {
    return count > 0 ? RoundTo<int32_t>(static_cast<Extended>(sum) / count) : 0;
}
} // namespace

void TKX520::CountSamples(int ch, const uint16_t* samples, int32_t count, int64_t statisticsFrom) {
    // The least and greatest sample tell the range indications: any sample
    // over a limit is the greatest over it. Blocks of a fixed length, which
    // the compiler takes several samples at a time, then the rest.
    constexpr int32_t kBlock = 64;
    struct TRun {
        uint16_t Lo = 0xFFFF, Hi = 0;
        int64_t Sum = 0;
    };
    auto run = [samples](int32_t from, int32_t to) {
        TRun r;
        auto block = [&](int32_t first, int32_t n) {
            // 64 samples of at most 65535 add up to 4,194,240, well within 32 bits; the 64-bit
            // total is touched once per block.
            uint32_t sum = 0; // of one block at most
            for (int32_t k = first; k < first + n; ++k) {
                r.Lo = std::min(r.Lo, samples[k]);
                r.Hi = std::max(r.Hi, samples[k]);
                sum += samples[k];
            }
            r.Sum += sum;
        };
        int32_t k = from;
        for (; k + kBlock <= to; k += kBlock)
            block(k, kBlock);
        block(k, to - k);
        return r;
    };
    if (count > 0) FRangeCount[ch] += count;
    // statisticsFrom is an index into this batch: a negative one counts all samples, one at or
    // past count none. Samples before it still take part in the range indications, just not in
    // minimum, maximum and mean. count must not be negative, or the clamp has crossed bounds.
    const int32_t from = static_cast<int32_t>(std::clamp<int64_t>(statisticsFrom, 0, count));
    const TRun before = run(0, from), counted = run(from, count);
    const uint16_t lo = std::min(before.Lo, counted.Lo), hi = std::max(before.Hi, counted.Hi);
    if (count > 0 && (hi > OverRangeHigh[ch] || lo < OverRangeLow[ch])) bOverRange[ch] = true;
    if (count > 0 && (lo <= FitLow[ch] || hi >= FitHigh[ch])) bUnderRange[ch] = false;
    if (from >= count) return;
    ChannelMinimum[ch] = std::min(ChannelMinimum[ch], counted.Lo);
    ChannelMaximum[ch] = std::max(ChannelMaximum[ch], counted.Hi);
    FStatisticsSum[ch] += counted.Sum;
    FStatisticsCount[ch] += count - from;
}

void TKX520::EndRangeIndications(int ch) {
    ChannelMean[ch] = RoundedMean(FStatisticsSum[ch], FStatisticsCount[ch]);
    ChannelOverflow[ch] = bOverRange[ch];
    // With no samples at all nothing contradicted the assumption made at the start, and an empty
    // record must not ask for a smaller range.
    if (FRangeCount[ch] == 0) bUnderRange[ch] = false;
}

Extended TKX520::RecordRange(int ch) const {
    CheckChannel(ch);
    if (ch > 2) return 0;
    // The range the record was taken in, which can differ from wRange once automatic ranging has
    // moved on.
    const uint16_t r = wRecordRange[ch];
    return r >= 1 && r <= 12 ? rInputRanges[r] : 0;
}

// Both ends are inclusive and are cut to the buffer. With no samples left, or no buffer, the
// minimum is 0xFFFF, the maximum 0 and the mean 0.
void TKX520::TakeRecordStatistics(int ch, int32_t first, int32_t last) {
    uint16_t lo = 0xFFFF, hi = 0;
    int64_t sum = 0, count = 0;
    const uint16_t* data = ChannelData[ch];
    first = std::max(first, 0);
    last = std::min(last, kChannelBufferWords - 1);
    for (int32_t i = first; data != nullptr && i <= last; ++i) {
        lo = std::min(lo, data[i]);
        hi = std::max(hi, data[i]);
        sum += data[i];
        ++count;
    }
    ChannelMinimum[ch] = lo;
    ChannelMaximum[ch] = hi;
    ChannelMean[ch] = RoundedMean(sum, count);
}

// Interleaves two half-rate records into one. Reading starts at half the pre-trigger length: with
// 256 pre-samples, h is 128 and i = 1 takes index 129 of both halves for out[1] and out[2]. Which
// half comes first depends on bCompactEeprom. The loop writes up to index 514 for 512 samples, so
// out needs that room beyond the record.
void TKX520::MergeDoubleRate(uint16_t* out, const uint16_t* a, const uint16_t* b) const {
    // A source index outside the buffers (a pre-trigger length set far beyond
    // the record) reads as zero volts.
    auto at = [](const uint16_t* buffer, int64_t i) -> uint16_t {
        return i >= 0 && i < kChannelBufferWords ? buffer[i] : kZeroSample;
    };
    const int64_t h = FlPreSamples / 2;
    const int64_t last = FlRecordLength / 2 + 1;
    const Extended gain = wDoubleRateCorrection[1];
    out[0] = at(b, h);
    for (int64_t i = 1; i <= last; ++i) {
        const Extended bValue = static_cast<Extended>(at(b, i + h)) - 32768;
        if (bCompactEeprom) {
            // The gain is in units of 1/10000, so 10000 leaves the sample unchanged. The clamp
            // keeps the result between 1 and 65534, which fits the 16-bit code.
            const Extended scaled = std::clamp<Extended>(bValue * gain / 10000, -32767, 32766);
            out[2 * i] = RoundTo<uint16_t>(scaled + 32768);
            out[2 * i - 1] = at(a, i + h);
        } else {
            out[2 * i - 1] = RoundTo<uint16_t>(std::clamp<Extended>(bValue, -32767, 32766) + 32768);
            out[2 * i] = at(a, i + h);
        }
    }
}

// Replaces the channel's samples by their running mean over the averaging run, each position
// counting only the records that measured it. The raw samples are gone afterwards. Returns the
// first leading position that some record of the run has measured.
int32_t TKX520::AverageRecord(int ch) {
    uint16_t* sample = ChannelData[ch];
    std::vector<float>& acc = Accumulator[ch];
    std::vector<uint32_t>& misses = AverageMisses[ch];
    const int64_t count =
        std::min<int64_t>(static_cast<int64_t>(FlPreSamples) + FlPostSamples, kAveragedSamples);
    const uint32_t n = static_cast<uint32_t>(std::max(FnCalculations, 1));
    // The first record starts a new run. The accumulator needs no clearing: at the first
    // measurement of a position the old mean is multiplied by k - 1 = 0.
    if (n == 1) std::fill(misses.begin(), misses.end(), 0u);
    // The positions this record measured: past the leading part the
    // instrument had not filled, without the runs of kNoSample at either end
    // (inside the record that code is a measured mid-scale sample).
    int64_t first = std::max<int64_t>(lUnfilledSamples, 1), last = count;
    while (first <= last && sample[first] == kNoSample)
        ++first;
    while (last >= first && sample[last] == kNoSample)
        --last;
    for (int64_t i = 1; i <= count; ++i) {
        const bool measured = i >= first && i <= last;
        if (!measured) ++misses[i];
        const uint32_t m = n > misses[i] ? n - misses[i] : 0; // records that measured it
        if (m == 0) {
            sample[i] = kNoSample;
            continue;
        }
        if (measured) {
            const Extended k = m;
            // Updates the mean without keeping a sum: samples 100, 200 and 330 give 100, then 150,
            // then 110 + 2 * 150 / 3 = 210.
            acc[i] = static_cast<float>(sample[i] / k + (k - 1) * acc[i] / k);
        }
        sample[i] = RoundTo<uint16_t>(acc[i]);
    }
    // The leading positions that no record of the run measured.
    int64_t unfilled = std::max<int32_t>(lUnfilledSamples, 0);
    if (unfilled > 0) {
        int64_t i = 1;
        // If 10 leading positions are unfilled now but an earlier record measured position 4, the
        // result is 4.
        while (i < unfilled && (i > count || misses[i] >= n))
            ++i;
        unfilled = i;
    }
    return static_cast<int32_t>(unfilled);
}

void TKX520::ApplyRangeIndications(uint8_t channelSet) {
    const int64_t length = std::max(FlRecordLength, 1);
    const bool whole = lFilledSamples >= length;
    for (int ch = 1; ch <= 2; ++ch) {
        if ((channelSet & (1 << (ch - 1))) == 0) continue;
        bool fits = bUnderRange[ch];
        // A partly filled record is weak evidence for a smaller range, so such records are added
        // up until they cover one full length in the same range. With 512 samples and 200 filled
        // each time, the sums are 200, 400 and 600, and the third record allows the step. A record
        // that does not fit resets the sum.
        if (fits && !whole) {
            if (wFitEvidenceRange[ch] != wRecordRange[ch]) lFitEvidence[ch] = 0;
            wFitEvidenceRange[ch] = wRecordRange[ch];
            lFitEvidence[ch] += std::max(lFilledSamples, 0);
            fits = lFitEvidence[ch] >= length;
        }
        if (!bUnderRange[ch] || fits) lFitEvidence[ch] = 0;
        if (fits && wRange[ch] > 3) lRangeStep[ch] = -1;
        // Placed after the step down so that an over-range wins when both indications are set.
        if (bOverRange[ch] && wRange[ch] < NumberOfRanges + 2) lRangeStep[ch] = 1;
    }
}

// Called by the access path's FReadRecord; start and third are handed unchanged to FReadChannel.
// Range steps are only noted here, and AutoRange carries them out at the next arming.
void TKX520::ProcessRecord(int32_t start, int32_t third) {
    lRangeStep[1] = 0;
    lRangeStep[2] = 0;
    wRecordRange = wAcquisitionRange;
    // Defaults are set before the channels are read, because the read-out may replace them.
    lFilledSamples = FlRecordLength; // a read-out of fewer samples says so
    lRecordedSamples = -1;
    const uint8_t channelSet = RecordChannelSet();
    uint8_t stored = 0; // channels whose sample buffer was filled
    if (FmMeasureMode == mCh1 && bDoubleRateActive) {
        Path().FReadChannel(1, start, third, SpareBufferA.data());
        Path().FReadChannel(2, start, third, SpareBufferB.data());
        MergeDoubleRate(ChannelData[1], SpareBufferA.data(), SpareBufferB.data());
        // Each half's sample i lands at 2 (i - pre / 2) and the one before.
        lUnfilledSamples = static_cast<int32_t>(std::clamp<int64_t>(
            2 * (int64_t{lUnfilledSamples} - FlPreSamples / 2), 0, int64_t{FlRecordLength}));
        // Both halves are channel 1's samples: its statistics cover the two.
        ChannelMinimum[1] = std::min(ChannelMinimum[1], ChannelMinimum[2]);
        ChannelMaximum[1] = std::max(ChannelMaximum[1], ChannelMaximum[2]);
        // The sums are joined before EndRangeIndications(1), which computes the mean from them.
        FStatisticsSum[1] += FStatisticsSum[2];
        FStatisticsCount[1] += FStatisticsCount[2];
        // EndRangeIndications is not called for channel 2 in this branch, so its rule for an empty
        // record is applied here.
        if (FRangeCount[2] == 0) bUnderRange[2] = false;
        const bool over = bOverRange[1] || bOverRange[2];
        EndRangeIndications(1);
        // EndRangeIndications has just set this from channel 1 alone; an overflow in either half
        // must show.
        ChannelOverflow[1] = over;
        stored = 1;
    } else if (FmMeasureMode == mCh1) {
        Path().FReadChannel(1, start, third, ChannelData[1]);
        stored = 1;
    } else if (FmMeasureMode == mCh2) {
        Path().FReadChannel(2, start, third, ChannelData[2]);
        stored = 2;
    } else if (FmMeasureMode == mCh12 || FmMeasureMode == mXY) {
        Path().FReadChannel(1, start, third, ChannelData[1]);
        Path().FReadChannel(2, start, third, ChannelData[2]);
        stored = 3;
    }
    if (!(FmMeasureMode == mCh1 && bDoubleRateActive))
        for (int ch = 1; ch <= 2; ++ch)
            if (stored & (1 << (ch - 1))) EndRangeIndications(ch);
    if (FnAverageNumber != 1) {
        // Both channels of a record share its unfilled part; the averaged
        // record holds no sample where no record of the run measured one.
        int32_t unfilled = lUnfilledSamples;
        if (stored & 1) unfilled = std::min(unfilled, AverageRecord(1));
        if (stored & 2) unfilled = std::min(unfilled, AverageRecord(2));
        lUnfilledSamples = unfilled;
    }
    // Runs last, when the indications of both halves or channels are concluded. In doubled mode
    // the set covers both channels although only channel 1's buffer was stored.
    ApplyRangeIndications(channelSet);
}

} // namespace kardeno
