/*
 * Implements the access path that stands in for an instrument: an operation appends its name and
 * arguments to Calls as text, and reads are answered from tables the user fills in beforehand.
 * Reading a record runs back through the driver, which calls FReadChannel here when this path is
 * the installed one, so nested calls appear in Calls after the one that caused them.
 */
#include "driver/accesspath.h"

#include "driver/adkx520.h"

#include <algorithm>

namespace kardeno {

namespace {

// Taking int64_t lets one function print all argument widths as decimal numbers.
std::string Num(int64_t v) {
    return std::to_string(v);
}

} // namespace

void TRecordingAccessPath::Log(std::string text) {
    Calls.push_back(std::move(text));
}

// Matches at position 0 only, keeping call order. The match is on text, not on whole words:
// "FReadRegister 2" also finds "FReadRegister 25", and an empty prefix returns the whole log.
std::vector<std::string> TRecordingAccessPath::CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : Calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

uint8_t TRecordingAccessPath::FReadRegister(uint8_t reg) {
    Log("FReadRegister " + Num(reg));
    return reg < 64 ? Registers[reg] : 0;
}

// Registers stays as it was, so a later read of the same register still gives the value the user
// put there.
void TRecordingAccessPath::FWriteRegister(uint8_t reg, uint8_t value) {
    Log("FWriteRegister " + Num(reg) + " " + Num(value));
}

void TRecordingAccessPath::FWriteLatch(uint16_t value, uint16_t select) {
    Log("FWriteLatch " + Num(value) + " " + Num(select));
}

void TRecordingAccessPath::FWriteSerialPair(uint8_t select, uint16_t wordA, uint16_t wordB) {
    Log("FWriteSerialPair " + Num(select) + " " + Num(wordA) + " " + Num(wordB));
}

void TRecordingAccessPath::FWriteSerial10(uint8_t select, uint16_t value, uint16_t highBit) {
    Log("FWriteSerial10 " + Num(select) + " " + Num(value) + " " + Num(highBit));
}

void TRecordingAccessPath::FShiftWord(uint16_t value) {
    Log("FShiftWord " + Num(value));
}

// Logs control as it came in and leaves it unchanged.
void TRecordingAccessPath::FWriteChannelDac(uint16_t& control, uint16_t value, uint16_t dac) {
    Log("FWriteChannelDac " + Num(control) + " " + Num(value) + " " + Num(dac));
}

// The words are logged before any clamping: 5000 appears as 5000, not 4095.
void TRecordingAccessPath::FWriteTriggerDacs(uint8_t latchBits, int32_t wordA, int32_t wordB) {
    Log("FWriteTriggerDacs " + Num(latchBits) + " " + Num(wordA) + " " + Num(wordB));
}

void TRecordingAccessPath::FReadChannel(int32_t channel, int32_t start, int32_t third,
                                        uint16_t* buffer) {
    Log("FReadChannel " + Num(channel) + " " + Num(start) + " " + Num(third));
    TKX520& d = Driver();
    // Must precede the use of Samples, which has entries 0 to 2 only.
    d.BeginRangeIndications(channel); // ERangeError for a channel other than 1, 2
    const std::vector<uint16_t>& src = Samples[channel];
    const size_t n = std::min<size_t>(src.size(), kChannelBufferWords);
    for (size_t i = 0; i < n; ++i) {
        buffer[i] = src[i];
        // Statistics begin after the pre-trigger part: with 256 pre-samples, index 257 is the
        // first one counted.
        d.CountSample(channel, src[i], static_cast<int64_t>(i) > d.lPreSamples());
    }
}

void TRecordingAccessPath::FStartAcquisition() {
    Log("FStartAcquisition");
}

void TRecordingAccessPath::FStartReadout(uint16_t position) {
    Log("FStartReadout " + Num(position));
}

void TRecordingAccessPath::FReadMemoryImage() {
    Log("FReadMemoryImage");
}

void TRecordingAccessPath::FWriteGeneratorDacs(uint8_t lowNibble, uint16_t wordA, uint16_t wordB) {
    Log("FWriteGeneratorDacs " + Num(lowNibble) + " " + Num(wordA) + " " + Num(wordB));
}

void TRecordingAccessPath::FWriteGeneratorMemory(const uint16_t*, int32_t count) {
    Log("FWriteGeneratorMemory " + Num(count));
}

void TRecordingAccessPath::FReadRecord() {
    Log("FReadRecord");
    Driver().ProcessRecord(0, Driver().lRecordLength());
}

void TRecordingAccessPath::FWriteGeneratorLevelDac(uint16_t value, uint8_t select) {
    Log("FWriteGeneratorLevelDac " + Num(value) + " " + Num(select));
}

void TRecordingAccessPath::FWriteFrontEndDac(uint16_t value, uint8_t select) {
    Log("FWriteFrontEndDac " + Num(value) + " " + Num(select));
}

void TRecordingAccessPath::RecordTransient() {
    Log("RecordTransient");
}

} // namespace kardeno
