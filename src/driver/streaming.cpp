#include "driver/streaming.h"

#include "driver/adkx520.h"
#include "driver/parallelaccess.h"
#include "driver/usbaccess.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "platform/timer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kardeno {

namespace {

constexpr int32_t kLastBufferIndex = kChannelBufferWords - 1; // 132,000
// Polls whose two readings disagree are repeated at most this often before
// the loop gets back to the messages (a device that never agrees must not
// keep the stop button from working).
constexpr int kPollRepeats = 1000;
// The loop waits in the message loop between samples that come at least
// this far apart (the finest wait the timers give, with room); faster ones
// are polled at full speed.
constexpr Extended kPacedPeriodNs = 2e6L;
// The pause between polls while a due sample has not come yet.
constexpr unsigned kPollStepMs = 1;
constexpr uint8_t kStreamTriggerMode = 4;
constexpr uint8_t kStreamTriggerSource = 9;

uint8_t MeasuredChannels(TMeasureMode mode) {
    switch (mode) {
    case mCh1:
        return 1;
    case mCh2:
        return 2;
    case mCh12:
        return 3;
    default:
        return 0;
    }
}

uint8_t ChannelSelect(int ch) {
    return ch == 1 ? 1 : 0;
}

// The sample time base again; a frequency the clock cannot give is taken
// over and reported.
void FitTimeBase(TKX520& d) {
    const Extended real = d.ProgramTimeBase(d.rActualSampleFreq);
    if (real != d.rActualSampleFreq) {
        d.rActualSampleFreq = real;
        d.bApplySettings = true;
        d.NotifySettingsChanged();
    }
}

// ------------------------------------------------------------ parallel port

class TParallelLink : public TTransientLink {
public:
    TParallelLink(TKX520& d, TParallelAccessPath& p) : D(d), P(p) {}

    void Start() override {
        const int repeats = D.bSlowIO() ? 8 : 1;
        const uint16_t data = Data();
        for (int k = 0; k < 8; ++k)
            for (uint8_t v : {0xFC, 0xFE, 0xFC, 0xFF})
                for (int r = 0; r < repeats; ++r)
                    P.PortWrite(data, v);
        P.FWriteRegister(61, 166);
        D.Register37Shadow &= static_cast<uint8_t>(~64);
        P.FWriteRegister(37, D.Register37Shadow);
    }

    int32_t CallbackDivisor(Extended rate) const override { return ParallelCallbackDivisor(rate); }

    TTransientPoll Poll(uint8_t channels) override {
        TTransientPoll r;
        for (int k = 0; k < kPollRepeats; ++k) {
            const uint16_t first = D.GetWritePosition();
            for (int ch = 1; ch <= 2; ++ch)
                if (channels & (1 << (ch - 1))) r.Sample[ch - 1] = PollSample(ch);
            r.Index = D.GetWritePosition();
            if (r.Index == first || D.bStopTransientRecord) return r;
        }
        r.Index = -1;
        return r;
    }

    void ReadBack(uint8_t channels) override {
        const uint16_t data = Data(), status = static_cast<uint16_t>(Data() + 1);
        const int32_t count = std::min(D.lTransientIndex + 2, kChannelBufferWords);
        for (int ch = 1; ch <= 2; ++ch) {
            if (!(channels & (1 << (ch - 1)))) continue;
            D.Register37Shadow |= 64;
            P.FWriteRegister(37, D.Register37Shadow);
            P.FWriteRegister(61, 71);
            P.FWriteRegister(60, ChannelSelect(ch));
            P.FWriteRegister(36, 4);
            P.FWriteRegister(36, 0);
            uint16_t* buffer = D.ChannelData[ch];
            for (int32_t i = 0; i < count; ++i) {
                P.PortWrite(data, 0xFC);
                const uint8_t low = P.PortRead(status);
                P.PortWrite(data, 0xFE);
                P.PortWrite(data, 0xFF);
                const uint8_t high = P.PortRead(status);
                P.PortWrite(data, 0x00);
                buffer[i] = Word(low, high);
            }
            // A stopped record ends at the newest polled sample; what the
            // read-out brings beyond it was never sampled.
            if (D.bStopTransientRecord)
                for (int32_t i = std::max(0, D.lTransientIndex + 1); i < count; ++i)
                    buffer[i] = kNoSample;
        }
        // Out of the read-out mode, as a record's read-out ends: left in it,
        // the instrument answers its identification memory with samples, and
        // a search (the settings dialog's, the next program start's) would
        // not find it.
        if (channels != 0) {
            P.FWriteRegister(61, 7);
            P.FWriteRegister(61, 1);
        }
        D.lTransientMeasured =
            D.bStopTransientRecord ? std::min(D.lTransientIndex + 1, count) : count;
        D.lRecordedSamples = D.lTransientMeasured;
        D.bTransientReadBack = true;
    }

private:
    uint16_t Data() const { return static_cast<uint16_t>(D.nHardwareAddress()); }
    static uint16_t Word(uint8_t low, uint8_t high) {
        return static_cast<uint16_t>(((low >> 3) & 15) << 8 | ((high >> 3) & 15) << 12);
    }
    uint16_t PollSample(int ch) {
        const uint16_t data = Data(), status = static_cast<uint16_t>(Data() + 1);
        P.FWriteRegister(60, ChannelSelect(ch));
        P.PortWrite(data, 0xFC);
        const uint8_t low = P.PortRead(status);
        P.PortWrite(data, 0xFE);
        const uint8_t high = P.PortRead(status);
        return Word(low, high);
    }

    TKX520& D;
    TParallelAccessPath& P;
};

// -------------------------------------------------------------------- USB

class TUsbLink : public TTransientLink {
public:
    TUsbLink(TKX520& d, TUsbAccessPath& p) : D(d), P(p) {}

    void Start() override {
        D.Register37Shadow &= static_cast<uint8_t>(~64);
        P.FWriteRegister(37, D.Register37Shadow);
        P.FWriteRegister(61, 70);
    }

    int32_t CallbackDivisor(Extended) const override { return 1; }

    TTransientPoll Poll(uint8_t) override {
        for (int k = 0; k < kPollRepeats; ++k) {
            D.PollTransientSample(FIndex, FCheck, FSample[0], FSample[1]);
            if (FCheck == (FIndex & 0xFF) || D.bStopTransientRecord) {
                TTransientPoll r;
                r.Index = FIndex;
                r.Sample[0] = FSample[0];
                r.Sample[1] = FSample[1];
                return r;
            }
        }
        return TTransientPoll{-1, {}};
    }

    void ReadBack(uint8_t channels) override {
        const int32_t count = std::clamp(D.lTransientIndex, 0, kChannelBufferWords);
        std::vector<uint16_t> block(static_cast<size_t>(kChannelBufferWords + 64), kNoSample);
        bool whole = true;
        for (int ch = 1; ch <= 2; ++ch) {
            if (!(channels & (1 << (ch - 1)))) continue;
            P.FWriteRegister(60, ChannelSelect(ch));
            P.FStartReadout(0);
            uint16_t* buffer = D.ChannelData[ch];
            // Whole blocks come back; only the record's samples are kept.
            // Without them the polled samples stay.
            if (P.ReadSampleMemory(count, block.data()))
                std::copy_n(block.begin(), count, buffer);
            else
                whole = false;
            if (D.bStopTransientRecord) {
                const int32_t from = std::max(0, D.lTransientIndex - 2);
                const int32_t to = std::min(D.lRecordLength(), kLastBufferIndex);
                for (int32_t i = from; i <= to; ++i)
                    buffer[i] = kNoSample;
            }
        }
        D.lTransientMeasured =
            D.bStopTransientRecord ? std::clamp(D.lTransientIndex - 2, 0, count) : count;
        D.lRecordedSamples = D.lTransientMeasured;
        D.bTransientReadBack = whole;
    }

private:
    TKX520& D;
    TUsbAccessPath& P;
    uint16_t FIndex = 0;
    uint8_t FCheck = 0;
    uint16_t FSample[2] = {};
};

} // namespace

void TSampleSchedule::MoveTo(int32_t index, Extended ns) {
    constexpr Extended kTurn = 8; // samples over which a move turns the line
    FDrift = std::clamp(FDrift + (ns - Place(index)) / kTurn, -FPeriodNs / 4, FPeriodNs / 4);
    FIndex = index;
    FAt = ns;
}

void TSampleSchedule::Seen(int32_t index, Extended seenNs) {
    if (!FStarted) {
        FStarted = true;
        FIndex = index;
        FAt = seenNs;
    } else if (seenNs < Place(index)) {
        MoveTo(index, seenNs);
    }
}

void TSampleSchedule::Missing(int32_t index, Extended ns) {
    if (FStarted && ns > Place(index)) MoveTo(index, ns);
}

Extended TSampleSchedule::Place(int32_t index) const {
    if (!FStarted) return std::numeric_limits<Extended>::infinity();
    return FAt + (index - FIndex) * (FPeriodNs + FDrift);
}

int32_t ParallelCallbackDivisor(Extended rate) {
    if (rate > 50) return 5;
    if (rate > 40) return 4;
    if (rate > 30) return 3;
    if (rate > 20) return 2;
    return 1;
}

void TKX520::PrepareStreaming() {
    if (!bInstrumentFound) return;
    TAccessPath& p = Path();
    FitTimeBase(*this);
    SetReadoutPosition(lPostSamples());
    Register40Shadow &= static_cast<uint8_t>(~1);
    p.FWriteRegister(40, Register40Shadow);
    ComputeTriggerLevels();
    ComputeTriggerSlopes();
    ProgramStreamingTrigger();
    WriteTriggerSelection(kStreamTriggerMode, kStreamTriggerSource);
    Register37Shadow |= 64;
    p.FWriteRegister(37, Register37Shadow);
    p.FWriteRegister(61, 12);
    p.FWriteRegister(36, 126);
    p.FWriteRegister(36, 32);
    p.FWriteRegister(61, 14);
}

bool TKX520::PollTransientSample(uint16_t& index, uint8_t& check, uint16_t& ch1, uint16_t& ch2) {
    auto* usb = dynamic_cast<TUsbAccessPath*>(&Path());
    if (!usb || !UsbIo) return false;
    TUsbStreamSample s;
    if (!usb->StreamingPoll(s)) return false;
    index = s.SampleIndex;
    check = s.CheckIndex;
    ch1 = s.Channel[0];
    ch2 = s.Channel[1];
    return true;
}

// The passes of a record's loop: each polls the newest sample, stores it and
// calls back. Slow samples are awaited in the message loop: the wait for
// sample n + 1 ends a little before its place as the schedule tells it (a
// quarter period, at most 2 ms, so that a late wake-up never costs a
// sample); from then on polls follow each other at kPollStepMs until it
// comes.
class TTransientTurns {
public:
    // A pass this late (past its due moment and past the last pass) is taken
    // by whatever message loop runs.
    static constexpr unsigned kGraceMs = 1;

    TTransientTurns(TKX520& d, TTransientLink& link)
        : D(d), Link(link), FChannels(MeasuredChannels(d.mMeasureMode())),
          FDivisor(link.CallbackDivisor(d.rActualSampleFreq)), FSchedule(PeriodNs(d)) {
        const Extended periodNs = PeriodNs(d);
        FPaced = periodNs >= kPacedPeriodNs && periodNs <= 86400e9L;
        FLeadNs = std::min<Extended>(periodNs / 4, 2e6L);
        FLastTurnNs = TimeSource().TickNs();
    }

    uint8_t Channels() const { return FChannels; }

    bool GoesOn() const {
        return !FFinished && D.lTransientIndex <= D.lRecordLength() + TKX520::lTransientExtra &&
               !D.bStopTransientRecord;
    }

    // Paced records: the message loop runs until the next pass is due.
    void WaitUntilDue() {
        if (!FPaced) return;
        for (uint64_t now = TimeSource().TickNs(); now < FDueNs && !D.bStopTransientRecord;
             now = TimeSource().TickNs())
            Application.HandleMessageWithin(
                static_cast<unsigned>((FDueNs - now + 999999) / 1000000));
    }

    // One pass, unless one is running (a callback that lets messages through).
    void TakeTurn() {
        if (FInTurn || !GoesOn()) return;
        FInTurn = true;
        struct TDone {
            bool& Flag;
            ~TDone() { Flag = false; }
        } done{FInTurn};
        Turn();
    }

    // A pass the record's own loop cannot take in time; the end of the record
    // when it came with it.
    void TakeOverdueTurn() {
        if (FInTurn || FFinished) return;
        const uint64_t now = TimeSource().TickNs();
        if (now < OverdueNs()) return;
        if (GoesOn()) TakeTurn();
        if (!GoesOn() && !FInTurn) Finish();
    }

    // Milliseconds until a pass is overdue, at least the grace.
    unsigned MsUntilOverdue() const {
        const uint64_t now = TimeSource().TickNs(), overdue = OverdueNs();
        const uint64_t ms = overdue > now ? (overdue - now + 999999) / 1000000 : 0;
        return static_cast<unsigned>(std::clamp<uint64_t>(ms, kGraceMs, 1000));
    }

    // The record read back from the instrument's memory, with what the
    // polls skipped, and reported, once.
    void Finish() {
        if (FFinished) return;
        FFinished = true;
        Link.ReadBack(FChannels);
        if (D.bTransientReadBack) D.bSamplesSkipped = false;
        if (D.OnMeasurementReady) D.OnMeasurementReady(&D);
        if (D.hOwnerWindow) PostMessage(D.hOwnerWindow, WM_TRANSIENTFINISHED, 0, 0);
    }

private:
    static Extended PeriodNs(const TKX520& d) {
        const Extended rate = d.rActualSampleFreq;
        return std::isfinite(rate) && rate > 0 ? 1e9L / rate : 0;
    }

    uint64_t OverdueNs() const {
        constexpr uint64_t grace = uint64_t{kGraceMs} * 1000000;
        return std::max(FDueNs, FLastTurnNs) + grace;
    }

    void Turn() {
        // A close request from the desktop ends the record at once, as Exit
        // does: the loops waiting on it return and the program ends.
        if (Application.CloseRequested()) D.bStopTransientRecord = true;
        const uint64_t polled = TimeSource().TickNs();
        FLastTurnNs = polled;
        if (FPaced) FDueNs = polled + kPollStepMs * uint64_t{1000000};
        const TTransientPoll poll = Link.Poll(FChannels);
        if (poll.Index < 0) return; // readings never agreed
        const int32_t bound =
            std::min(D.lRecordLength() + TKX520::lTransientExtra + 1, kLastBufferIndex);
        const int32_t index = std::min(poll.Index, bound);
        if (FPaced && index == FLastSeen) {
            // The next sample had not come when the poll began.
            FSchedule.Missing(index + 1, static_cast<Extended>(polled));
        } else if (FPaced) {
            FLastSeen = index;
            const Extended seen = static_cast<Extended>(TimeSource().TickNs());
            FSchedule.Seen(index, seen);
            const Extended next = FSchedule.Place(index + 1) - FLeadNs;
            if (next > seen) FDueNs = static_cast<uint64_t>(next);
        }
        for (int ch = 1; ch <= 2; ++ch)
            if (FChannels & (1 << (ch - 1))) D.ChannelData[ch][index] = poll.Sample[ch - 1];
        if (index <= D.lTransientIndex && index != 0 && !D.bStopTransientRecord) return;
        if (index - D.lTransientIndex > 1) {
            D.bSamplesSkipped = true;
            for (int ch = 1; ch <= 2; ++ch) {
                if (!(FChannels & (1 << (ch - 1)))) continue;
                uint16_t* b = D.ChannelData[ch];
                std::fill(b + D.lTransientIndex, b + index, b[D.lTransientIndex]);
            }
        }
        D.lTransientIndex = index;
        D.lRecordedSamples = index + 1;
        if (D.OnTransientUpdate && D.lTransientIndex % FDivisor == 0) D.OnTransientUpdate(&D);
    }

    TKX520& D;
    TTransientLink& Link;
    const uint8_t FChannels;
    const int32_t FDivisor;
    bool FPaced = false;
    Extended FLeadNs = 0;
    TSampleSchedule FSchedule;
    int32_t FLastSeen = -1;
    uint64_t FDueNs = 0;      // the next poll
    uint64_t FLastTurnNs = 0; // the last pass began
    bool FInTurn = false;
    bool FFinished = false;
};

void RunTransientRecord(TKX520& d, TTransientLink& link) {
    if (!d.bInstrumentFound) return;
    // Set-up.
    d.lTransientIndex = 0;
    d.lTransientMeasured = -1;
    // The record fills from its first sample on: nothing leads unfilled,
    // and nothing is there yet.
    d.lUnfilledSamples = 0;
    d.lRecordedSamples = 0;
    d.bSamplesSkipped = false;
    d.bTransientReadBack = false;
    d.bStopTransientRecord = false;
    d.ApplyFrontEnd();
    // The buffers fill with this record from now on, on these ranges.
    d.NoteAcquisitionRanges();
    d.wRecordRange = d.wAcquisitionRange;
    d.SetlRecordLength(d.lRecordLength() + TKX520::lTransientExtra);
    d.SetlPreSamples(0);
    d.SetlPostSamples(d.lRecordLength() + TKX520::lTransientExtra);
    d.SetrTrigTimeOut(0);
    d.PrepareStreaming();
    link.Start();
    FitTimeBase(d);

    TTransientTurns turns(d, link);
    if (turns.Channels() != 0) {
        // A window the user opens during the record whose own message loop
        // runs inside this one's (a modal dialog, a message box, a popup
        // menu) keeps the loop below from its next pass until it closes:
        // meanwhile this timer, which fires in any message loop, takes the
        // passes that are overdue, so that the record goes on being polled
        // and drawn. Where the loop below keeps up, it finds none overdue.
        TTimer keeper(nullptr);
        keeper.SetInterval(TTransientTurns::kGraceMs);
        keeper.OnTimer = [&turns, &keeper](TObject*) {
            turns.TakeOverdueTurn();
            keeper.SetInterval(turns.MsUntilOverdue());
        };
        keeper.SetEnabled(true);
        while (turns.GoesOn()) {
            turns.WaitUntilDue();
            Application.ProcessMessages();
            if (!turns.GoesOn()) break; // ended meanwhile, by the timer's passes
            turns.TakeTurn();
        }
    }
    turns.Finish();
}

void TParallelAccessPath::RecordTransient() {
    RecordTransientParallel(*this);
}

void TUsbAccessPath::RecordTransient() {
    RecordTransientUsb(*this);
}

void RecordTransientParallel(TParallelAccessPath& path) {
    TParallelLink link(path.Driver(), path);
    RunTransientRecord(path.Driver(), link);
}

void RecordTransientUsb(TUsbAccessPath& path) {
    TUsbLink link(path.Driver(), path);
    RunTransientRecord(path.Driver(), link);
}

} // namespace kardeno
