// The simulated instrument: one model driven by logical operations, with no
// knowledge of the transport. The parallel byte decoder (parallel.h) turns
// port bytes into these operations; a packet decoder can do the same.
//
// What the model holds:
//   - registers 0..63 as last written; reads of 2, 3 and 4 give status and
//     write position, every other register reads back its last value;
//   - two channels of 65,536-sample ring memory (8-bit codes);
//   - acquisition: register 36 := 126 then 32 starts it; the sample counter
//     comes from registers 58/59 at the start; register 2 bit 7 is set while
//     it runs, bit 6 once the memory has wrapped; registers 3/4 give the
//     write position (high, low);
//   - the sample rate decoded from registers 37, 38 and 39 at the start
//     (clock codes 15..18, and 32 + p or 48 + p with the divider
//     65537 − (39:38) over prescaler p);
//   - the trigger: register 41 = 3 fires at once (also written while a record
//     runs); otherwise register 42 selects channel 1 (1), channel 2 (2) or
//     both (3) combined by register 41 (0 and, 1 or, 2 xor). A channel fires
//     where its code passes the first comparator value (43 or 54) and then
//     reaches the second (44 or 55): upwards, or downwards when its kind
//     register says falling (48 = 2 or 10 for channel 1, 57 = 2 for channel
//     2). Status bits 0/1 report the channels that fired in this record.
//     After the trigger the counter's number of samples (and the trigger
//     delay, below) completes the record;
//   - the read-out: register 36 := 86 then 0 or 2 sets the read pointer to
//     the position in 58/59; ReadoutSample gives the sample of the channel in
//     register 60 (1 = channel 1, else channel 2) and ReadoutStep moves on;
//   - the serial lines of register 33 (bit 4 data, bit 5 clock): bits shift
//     in on the rising clock; a strobe bit of register 32 (outside the chip
//     selects 0x36, or 0x76 on the second generation) latches the last 8
//     bits, a chip select that goes inactive ends a serial word. Bits 0..3 drive the two-wire
//     memory, whose data line reads as register 2 bit 4.
//
//   - the analog front end (frontend.h) learns each channel's range from the
//     range code, relay latches and serial words, and the signals are
//     converted with that range's full scale;
//   - with LogOperations set, every logical operation lands in Operations:
//     "Register r v" (not the serial lines 32/33), "Latch select v",
//     "Serial select bits count" and "Range channel r".
//
// Time: samples are taken on the program's clock at its finest resolution
// (TimeSource().TickNs()). Sample n of an acquisition started at time s lies
// at s + o + n / rate, where o, the acquisition's phase offset (under one
// second), is drawn from the seed and s: successive records start at other
// phases of the signals, while the same parameters, seed and start time give
// the same record.
//
// Cost: nothing is computed sample by sample as time passes. A sample's code
// is a pure function of (channel, sample index, acquisition), so the ring
// memory is computed only where it is read. The trigger is searched once per
// acquisition, when status or read-out first needs it, from the arming sample
// over at most the ring's length plus one period of the slower signal; a
// signal that never meets the levels there leaves the acquisition
// untriggered. Register writes, the serial lines and status reads take
// constant time however long an acquisition has run.
//
// Delays: a channel's trigger event reaches the sample counter late, so a
// record triggered by a channel ends the counter's number of samples plus
// TriggerDelay() after its trigger sample (a forced trigger ends after the
// counter alone). The memory holds sample n at address n mod 65,536; the
// read-out gives the sample at the read pointer and then moves on.
#pragma once

#include "sim/generator.h"
#include "sim/twowire.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kardeno::sim {

enum class TShape { Sine, Square, Triangle, Dc };

// Harmonics[k - 2] is the peak of harmonic k (2 to 10) as a share of
// Amplitude: a sine of k times the frequency, in phase with the signal's own
// start. All 0 by default.
inline constexpr int kSimHarmonics = 9;

struct TSignal {
    TShape Shape = TShape::Sine;
    double Frequency = 1000.0; // Hz
    double Amplitude = 0.5;    // V (peak)
    double Offset = 0.0;       // V
    double Duty = 0.5;         // a square's high share of the period
    std::array<double, kSimHarmonics> Harmonics{};
};

// What feeds channel 2: its BNC input (Channel[1]) or the instrument
// family's volt, ampere or ohm input.
enum class TCh2Input { Bnc, Volt, Ampere, Ohm };

struct TSimParams {
    TSignal Channel[2] = {{TShape::Sine, 1000.0, 0.5, 0.0}, {TShape::Square, 1000.0, 0.25, 0.0}};
    uint64_t Seed = 1;
    bool Compact = true;       // memory generation
    uint8_t ModelCode = 66;    // byte 5
    uint8_t GeneratorByte = 0; // byte 224: 0 = generator present
    uint16_t Serial = 10200;   // bytes 222/223
    double FullScale = 0.8;    // V; codes span ± this around 128
    // A cable from the generator output to channel 1 (there by default):
    // while the generator's output is on, channel 1 shows it instead of its
    // own signal.
    bool Loopback = true;
    // Every code gets -1, 0 or +1 of noise from the seed and the moment.
    bool Noise = true;
    // Channel 2's input. The ampere and ohm inputs show I / CurrentFullScale
    // or R / ResistanceFullScale of channel 2's input range as a DC level.
    TCh2Input Ch2Input = TCh2Input::Bnc;
    TSignal VoltInput = {TShape::Dc, 0.0, 0.0, 0.0};
    double Current = 0.0;           // A
    double CurrentFullScale = 0.02; // A
    double Resistance = 0.0;        // ohm
    double ResistanceFullScale = 1000.0;
};

// The identification memory contents the model's memory holds: marker,
// model code, serial, generator option, calibration date 2004-03-05 12:00
// and plausible calibration sections at the places of the generation's
// layout. 512 bytes (compact) or 4096.
std::vector<uint8_t> GenerateMemoryImage(const TSimParams& params);
// The generator band words a compact memory image holds (zeros otherwise).
std::array<TSimGeneratorBand, 3> GeneratorBandsOf(const std::vector<uint8_t>& image, bool compact);

// Number of bytes the driver reads of each generation's memory.
inline constexpr int kCompactImageLength = 503;
inline constexpr int kSecondImageLength = 2003;
inline constexpr int kRingSamples = 65536;
inline constexpr uint64_t kNever = ~uint64_t{0};

// Samples between a channel's trigger event and the counter's start, above
// 100 kHz and at or below it, for the compact and the second generation.
int TriggerDelay(bool compact, double rate);

class TSimFrontEnd;

struct TSerialWord {
    uint8_t Select = 0; // active chip selects (bits that were low)
    uint32_t Bits = 0;  // shifted bits, first bit most significant
    int Count = 0;
    bool operator==(const TSerialWord&) const = default;
};

// One channel's comparator as registers 43/44 (54/55) and the kind set it.
struct TComparator {
    uint8_t First = 0;  // passed first: arms
    uint8_t Second = 0; // reached next: fires
    bool Falling = false;
};

class TSimInstrument {
public:
    explicit TSimInstrument(const TSimParams& params = {});
    ~TSimInstrument();

    const TSimParams& Params() const { return FParams; }
    // New parameters (the memory is generated again).
    void SetParams(const TSimParams& params);

    void WriteRegister(uint8_t reg, uint8_t value);
    uint8_t ReadRegister(uint8_t reg);
    uint8_t Register(uint8_t reg) const { return FReg[reg & 63]; }

    // Read-out: the sample at the read pointer of the channel register 60
    // names (1 = channel 1, else channel 2), then on to the next address.
    uint8_t ReadoutSample() {
        const int i = FReg[60] == 1 ? 0 : 1;
        const uint16_t offset = static_cast<uint16_t>(FReadPointer - FBlockStart);
        if (FBlockChannel != i || offset >= kReadoutBlock) return FillReadoutBlock(i, FReadPointer);
        return FBlock[offset];
    }
    void ReadoutStep() { ++FReadPointer; } // wraps at 65,536
    // count read-outs at once: the samples from the read pointer on into
    // codes, and the pointer past them.
    void ReadoutRun(int32_t count, uint8_t* codes);
    uint16_t ReadPointer() const { return FReadPointer; }

    // Logical serial operations (also reached through registers 32/33).
    void WriteLatch(uint8_t value, uint8_t select);
    void WriteSerial(const TSerialWord& word);

    TTwoWireMemory& Memory() { return *FMemory; }
    TSimGenerator& Generator() { return FGenerator; }
    // Slow sampling: an acquisition started with register 61 = 12 samples on
    // without end from index 0 (sample 0 at the start); the write position
    // is then the index of the newest sample. Register 36 := 4 ends it and
    // sets the read pointer to 0.
    bool Streaming() const { return FCur.Streaming; }

    // Reads the clock: the state below describes the acquisition as of the
    // last Advance() (register writes and status reads call it). Constant
    // time; the first call after a start may search the trigger.
    void Advance();
    bool Running() const { return FRunning; }
    bool Triggered() const { return FTriggered; }
    uint64_t TriggerSample() const { return FCur.Trigger == kNever ? 0 : FCur.Trigger; }
    uint64_t SamplesTaken() const { return FDone; }
    uint16_t WritePosition() const {
        const uint64_t p = FCur.Streaming && FDone > 0 ? FDone - 1 : FDone;
        return static_cast<uint16_t>(p & 0xFFFF);
    }
    bool Wrapped() const { return FDone >= kRingSamples; }
    double SampleRate() const { return FCur.Rate; }
    // The code at one memory address, computed when first read.
    uint8_t MemoryCode(int channel, uint16_t address);
    // The whole ring memory of channel 1 or 2 (computes every address: for
    // tests and diagnostics).
    const std::array<uint8_t, kRingSamples>& ChannelMemory(int channel);
    // The code channel (1 or 2) shows at sample n of the running record.
    uint8_t Code(int channel, uint64_t n) const;
    // The comparator of channel 1 or 2 as the registers set it.
    TComparator Comparator(int channel) const;
    // Codes computed so far (ring, trigger search and Code() alike): tests
    // count work with it.
    uint64_t CodesComputed() const { return FCodesComputed; }
    std::map<int, uint8_t> Latches; // strobe bit -> last value
    // The serial words received, the newest last; a long run keeps only the
    // last few thousand.
    std::vector<TSerialWord> SerialWords;
    const TSimFrontEnd& FrontEnd() const { return *FFrontEnd; }
    bool LogOperations = false;
    std::vector<std::string> Operations;

    // The rate registers 37..39 select.
    static double DecodeSampleRate(uint8_t r37, uint8_t r38, uint8_t r39);

private:
    // What one acquisition wrote, and when: enough to compute any of its
    // samples again.
    struct TAcquisition {
        uint32_t Serial = 0; // 0: none yet
        bool Streaming = false;
        double Rate = 50e6;
        double Period = 1 / 50e6; // seconds
        uint64_t StartNs = 0;
        double T0 = 0;                // seconds of sample 0: start plus phase offset
        double Scale[2] = {160, 160}; // codes per volt: 128 / full scale
        uint32_t Counter = 0;
        int Delay = 0;           // trigger delay at this rate
        uint64_t Stop = kNever;  // samples taken when streaming was ended
        uint64_t Taken = 0;      // samples written as of the last Advance()
        bool Searched = false;   // Trigger and Event hold the search's answer
        uint64_t SearchFrom = 0; // arming sample of the search
        uint64_t Trigger = kNever;
        bool Forced = false;
        uint64_t Event[2] = {kNever, kNever}; // each channel's first event
        // Samples written in all: the record's end once the trigger is known.
        uint64_t End() const;
    };

    void StartAcquisition();
    void SearchTrigger();
    void ForceTrigger();
    void TriggerSettingChanged();
    uint64_t DueSamples() const;
    uint64_t SearchLimit() const;
    uint64_t NextEvent(int channel, const TComparator& c, uint64_t from, uint64_t to,
                       bool& armed) const;
    void CodeBounds(int channel, uint64_t a, uint64_t b, int& lo, int& hi) const;
    // The signal channel index i (0, 1) shows, after the channel-2 input.
    TSignal SignalOf(int i) const;
    uint8_t CodeOf(const TAcquisition& acq, int channel, uint64_t n) const;
    // Channel 1 shows the generator's output (index i = 0).
    bool LoopedBack(int i) const;
    // The converter of channel index i samples the other channel's input
    // between the other converter's samples (the doubled sample rate).
    bool DoubleRateConverter(int i) const;
    // The codes of channel index i from address start on, as MemoryCode gives
    // them, computed in runs where the running acquisition wrote them.
    void CodesAt(int i, uint16_t start, int32_t count, uint8_t* codes);
    // Fills the read-out's block from start on; returns its first code.
    uint8_t FillReadoutBlock(int i, uint16_t start);
    void Register32(uint8_t value);
    void Register33(uint8_t value);
    void LogOperation(const std::string& text);

    TSimParams FParams;
    std::array<uint8_t, 64> FReg{};
    std::unique_ptr<TTwoWireMemory> FMemory;
    std::unique_ptr<TSimFrontEnd> FFrontEnd;
    TSimGenerator FGenerator;
    uint64_t FSeedMix[2] = {};

    // The ring memory: each address holds the code last computed there, of
    // sample FHeldSample - 1 of acquisition FHeldSerial.
    std::array<std::array<uint8_t, kRingSamples>, 2> FRing{};
    std::vector<uint32_t> FHeldSerial[2];
    std::vector<uint64_t> FHeldSample[2];

    // The read-out's run of codes from FBlockStart on, for the channel (-1:
    // none). Whatever changes the memory (a start, samples taken, new
    // parameters) drops it.
    static constexpr int kReadoutBlock = 256;
    std::array<uint8_t, kReadoutBlock> FBlock{};
    int FBlockChannel = -1;
    uint16_t FBlockStart = 0;

    TAcquisition FCur;  // the running or last acquisition
    TAcquisition FPrev; // the one before: memory it wrote and FCur did not
    uint32_t FSerial = 0;
    bool FRunning = false;
    bool FTriggered = false;
    uint64_t FDone = 0; // samples taken in this record
    uint16_t FReadPointer = 0;
    uint8_t FPrev36 = 0;
    mutable uint64_t FCodesComputed = 0;

    uint32_t FShift = 0;
    int FShiftCount = 0;
    uint8_t FPrev32 = 0x76;
    uint8_t FPrev33 = 0;
};

} // namespace kardeno::sim
