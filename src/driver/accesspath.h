// The access-path table: the seventeen low-level operations through which the
// driver reaches the instrument, plus the slow-sampling streaming loop.
//
// TKX520 holds exactly one installed path (TKX520::Path()). Two installers
// fill it: SelectParallelAccess with the parallel-port set and
// SelectUsbAccess with the USB set. No caller ever asks which path is active;
// every operation is called through the table.
//
// Every implementation is bound to its driver at construction and reads the
// driver's fields (addresses, flags, buffers) through it. No operation throws
// for an unusable path: reads give 0, writes do nothing.
//
// Register numbers are the instrument's register numbers (both paths use the
// same ones). Word arguments that the operation clamps (FWriteTriggerDacs)
// are taken wider than 16 bits so that the clamp sees the caller's value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kardeno {

class TKX520;

class TAccessPath {
public:
    explicit TAccessPath(TKX520& driver) : FDriver(driver) {}
    virtual ~TAccessPath() = default;
    TAccessPath(const TAccessPath&) = delete;
    TAccessPath& operator=(const TAccessPath&) = delete;

    TKX520& Driver() const { return FDriver; }

    // 1. The 8-bit content of an instrument register; 0 when unusable.
    virtual uint8_t FReadRegister(uint8_t reg) = 0;
    // 2. Writes an instrument register.
    virtual void FWriteRegister(uint8_t reg, uint8_t value) = 0;
    // 3. Loads the low 8 bits of value into the serial latch and strobes the
    //    latch whose strobe bit is select (1, 8, 64, 128 ...).
    virtual void FWriteLatch(uint16_t value, uint16_t select) = 0;
    // 4. Two 16-bit words to the serial device chosen by the active-low chip
    //    selects select: wordB unchanged, then wordA with bit 15 set.
    virtual void FWriteSerialPair(uint8_t select, uint16_t wordA, uint16_t wordB) = 0;
    // 5. One 10-bit word: low byte of value inverted, bit 8 = (highBit == 1).
    virtual void FWriteSerial10(uint8_t select, uint16_t value, uint16_t highBit) = 0;
    // 6. Shifts a 16-bit control word into the front-end shift register.
    virtual void FShiftWord(uint16_t value) = 0;
    // 7. A 10-bit value to channel DAC dac (1 or 2); control is updated in
    //    place.
    virtual void FWriteChannelDac(uint16_t& control, uint16_t value, uint16_t dac) = 0;
    // 8. The analog trigger's two 12-bit threshold DACs; both words are
    //    clamped to 4095, wordB is sent first.
    virtual void FWriteTriggerDacs(uint8_t latchBits, int32_t wordA, int32_t wordB) = 0;
    // 9. Reads one channel's record (1 or 2) from memory address start into
    //    buffer (at most 132,001 words) and keeps the channel's range
    //    indications and statistics in the driver. The meaning of third is
    //    the path's own (valid sample count, or leading invalid samples).
    virtual void FReadChannel(int32_t channel, int32_t start, int32_t third, uint16_t* buffer) = 0;
    // 10. Arms the instrument for one record.
    virtual void FStartAcquisition() = 0;
    // 11. Prepares the sample memory for reading from position.
    virtual void FStartReadout(uint16_t position) = 0;
    // 12. Reads the identification memory into the driver's memory image.
    virtual void FReadMemoryImage() = 0;
    // 13. The generator's two DAC words; lowNibble stays in latch 64.
    virtual void FWriteGeneratorDacs(uint8_t lowNibble, uint16_t wordA, uint16_t wordB) = 0;
    // 14. Loads the first count samples into the generator's memory.
    virtual void FWriteGeneratorMemory(const uint16_t* samples, int32_t count) = 0;
    // 15. Reads the finished record of every acquired channel into the
    //     driver's ChannelData and runs the shared record processing
    //     (TKX520::ProcessRecord).
    virtual void FReadRecord() = 0;
    // 16. An 11-bit word to the generator's level DAC chosen by select.
    virtual void FWriteGeneratorLevelDac(uint16_t value, uint8_t select) = 0;
    // 17. An 11-bit word to the front end's level DAC chosen by select.
    virtual void FWriteFrontEndDac(uint16_t value, uint8_t select) = 0;
    // The slow-sampling streaming loop of this path.
    virtual void RecordTransient() = 0;

private:
    TKX520& FDriver;
};

// The path installed while no instrument path is usable: reads give 0,
// writes, reads of records and the streaming loop do nothing.
class TNullAccessPath : public TAccessPath {
public:
    using TAccessPath::TAccessPath;
    uint8_t FReadRegister(uint8_t) override { return 0; }
    void FWriteRegister(uint8_t, uint8_t) override {}
    void FWriteLatch(uint16_t, uint16_t) override {}
    void FWriteSerialPair(uint8_t, uint16_t, uint16_t) override {}
    void FWriteSerial10(uint8_t, uint16_t, uint16_t) override {}
    void FShiftWord(uint16_t) override {}
    void FWriteChannelDac(uint16_t&, uint16_t, uint16_t) override {}
    void FWriteTriggerDacs(uint8_t, int32_t, int32_t) override {}
    void FReadChannel(int32_t, int32_t, int32_t, uint16_t*) override {}
    void FStartAcquisition() override {}
    void FStartReadout(uint16_t) override {}
    void FReadMemoryImage() override {}
    void FWriteGeneratorDacs(uint8_t, uint16_t, uint16_t) override {}
    void FWriteGeneratorMemory(const uint16_t*, int32_t) override {}
    void FReadRecord() override {}
    void FWriteGeneratorLevelDac(uint16_t, uint8_t) override {}
    void FWriteFrontEndDac(uint16_t, uint8_t) override {}
    void RecordTransient() override {}
};

// A path that records every call as one line of text ("FWriteRegister 41 3")
// and answers reads from a register table; for tests and diagnostics.
//
// FReadChannel fills the buffer from Samples[channel] (index i of the vector
// goes to buffer[i]; the rest stays) and runs the driver's range indications
// over the stored samples. FReadRecord calls TKX520::ProcessRecord(0,
// lRecordLength), which reads through FReadChannel.
class TRecordingAccessPath : public TAccessPath {
public:
    using TAccessPath::TAccessPath;

    std::vector<std::string> Calls;
    uint8_t Registers[64] = {};       // answers of FReadRegister
    std::vector<uint16_t> Samples[3]; // per channel 1 and 2

    // Only the calls whose text begins with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

    uint8_t FReadRegister(uint8_t reg) override;
    void FWriteRegister(uint8_t reg, uint8_t value) override;
    void FWriteLatch(uint16_t value, uint16_t select) override;
    void FWriteSerialPair(uint8_t select, uint16_t wordA, uint16_t wordB) override;
    void FWriteSerial10(uint8_t select, uint16_t value, uint16_t highBit) override;
    void FShiftWord(uint16_t value) override;
    void FWriteChannelDac(uint16_t& control, uint16_t value, uint16_t dac) override;
    void FWriteTriggerDacs(uint8_t latchBits, int32_t wordA, int32_t wordB) override;
    void FReadChannel(int32_t channel, int32_t start, int32_t third, uint16_t* buffer) override;
    void FStartAcquisition() override;
    void FStartReadout(uint16_t position) override;
    void FReadMemoryImage() override;
    void FWriteGeneratorDacs(uint8_t lowNibble, uint16_t wordA, uint16_t wordB) override;
    void FWriteGeneratorMemory(const uint16_t* samples, int32_t count) override;
    void FReadRecord() override;
    void FWriteGeneratorLevelDac(uint16_t value, uint8_t select) override;
    void FWriteFrontEndDac(uint16_t value, uint8_t select) override;
    void RecordTransient() override;

private:
    void Log(std::string text);
};

} // namespace kardeno
