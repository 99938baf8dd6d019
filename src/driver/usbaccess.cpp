/*
 * Carries out instrument operations over USB by packing them into 8-byte commands and, where an
 * answer is due, reading it back at once. Most entries only build a packet for Send; the reading
 * ones follow it with Read, so a command and its answer must stay paired and in order. FReadRecord
 * derives the read-out start from the write position and hands it to the driver's ProcessRecord,
 * while FReadChannel fetches one channel's samples through the driver's shared TransferBuffer.
 * Generator samples skip the packet form and go out as raw bytes.
 */
#include "driver/usbaccess.h"

#include "core/global.h"
#include "driver/adkx520.h"
#include "driver/eeprom.h"
#include "driver/ezusb.h"

#include <algorithm>
#include <vector>

namespace kardeno {

namespace {

constexpr int kCommandPipe = 3;
constexpr int kAnswerPipe = 2;
constexpr int kSamplePipe = 1;
constexpr int kBlockBytes = 64;
constexpr uint16_t kBlankSample = 0x8000;
// Records longer than this are read in two halves.
constexpr int32_t kSingleReadLimit = 32768;
// The largest sample read: the record-length limit rounded up to 64.
constexpr int32_t kMaxSampleRead = 65536;

void Put16(TUsbPacket& p, size_t at, uint32_t value) {
    p[at] = static_cast<uint8_t>(value & 0xFF);
    p[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

TUsbPacket Packet(uint8_t opcode, uint8_t b1 = 0) {
    TUsbPacket p{};
    p[0] = opcode;
    p[1] = b1;
    return p;
}

TUsbPacket Packet3(uint8_t opcode, uint8_t b1, uint16_t a, uint16_t b) {
    TUsbPacket p = Packet(opcode, b1);
    Put16(p, 2, a);
    Put16(p, 4, b);
    return p;
}

} // namespace

std::unique_ptr<TAccessPath> CreateUsbAccessPath(TKX520& driver, TUsbIo& io) {
    return std::make_unique<TUsbAccessPath>(driver, io);
}

bool TUsbAccessPath::Send(const TUsbPacket& packet) {
    if (!FIo.IsOpen()) return false;
    return FIo.BulkWrite(packet.data(), kCommandPipe, static_cast<int>(packet.size())) == 1;
}

bool TUsbAccessPath::Read(uint8_t* data, int length) {
    if (!FIo.IsOpen()) return false;
    int n = length;
    return FIo.BulkRead(data, kAnswerPipe, n) == 1 && n == length;
}

int32_t TUsbAccessPath::ImageLength() const {
    return MemoryLayout(Driver().bCompactEeprom).ImageLength;
}

// A failed transfer gives 0, which the caller cannot tell from a register that holds 0.
uint8_t TUsbAccessPath::FReadRegister(uint8_t reg) {
    if (!Send(Packet(2, reg))) return 0;
    uint8_t answer[8] = {};
    if (!Read(answer, 8)) return 0;
    return answer[0];
}

void TUsbAccessPath::FWriteRegister(uint8_t reg, uint8_t value) {
    TUsbPacket p = Packet(1, reg);
    p[3] = value;
    Send(p);
}

void TUsbAccessPath::FWriteLatch(uint16_t value, uint16_t select) {
    // Bit 6 is inverted for serial numbers from 10122 on, and only for selects 1 and 8: there 0x41
    // goes out as 0x01, while number 10121 still gets 0x41.
    if (Driver().wSerialNumber > 10121 && (select == 1 || select == 8)) value ^= 0x40;
    TUsbPacket p = Packet(4);
    Put16(p, 1, value);
    Put16(p, 3, select);
    Send(p);
}

void TUsbAccessPath::FWriteSerialPair(uint8_t select, uint16_t wordA, uint16_t wordB) {
    Send(Packet3(6, select, wordA, wordB));
}

void TUsbAccessPath::FWriteSerial10(uint8_t select, uint16_t value, uint16_t highBit) {
    Send(Packet3(7, select, value, highBit));
}

void TUsbAccessPath::FShiftWord(uint16_t value) {
    TUsbPacket p = Packet(8, Driver().bCompactEeprom ? 0 : 2);
    Put16(p, 2, value);
    Send(p);
}

void TUsbAccessPath::FWriteChannelDac(uint16_t& control, uint16_t value, uint16_t dac) {
    // For dac 1 the value is mirrored, so 0 sends 255 and 255 sends 0; otherwise it is moved up by
    // 256, so 0 sends 256 and 255 sends 511.
    uint16_t dacValue =
        dac == 1 ? static_cast<uint16_t>(255 - value) : static_cast<uint16_t>(value + 256);
    // The adapter loads the word itself; the caller's word goes unchanged
    // and comes back with its load bit set, as on the parallel port.
    Send(Packet3(9, Driver().bCompactEeprom ? 0 : 2, control, dacValue));
    control = static_cast<uint16_t>(control | 0x40);
}

void TUsbAccessPath::FWriteTriggerDacs(uint8_t latchBits, int32_t wordA, int32_t wordB) {
    // Clamped while still signed: cast first, -5 would wrap to 65531 and end at 4095 instead of 0.
    auto clamp = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 4095)); };
    Send(Packet3(5, latchBits, clamp(wordA), clamp(wordB)));
}

void TUsbAccessPath::FStartAcquisition() {
    Send(Packet(13));
}

// Position 0 uses register 36 instead of a packet. Positions above 2 are sent less 2, so 100 goes
// out as 98. The 10 ms wait follows only a packet that was sent.
void TUsbAccessPath::FStartReadout(uint16_t position) {
    if (position == 0) {
        FWriteRegister(36, 4);
        return;
    }
    TUsbPacket p = Packet(14);
    Put16(p, 1, position <= 2 ? 0xFFFF : position - 2);
    if (Send(p)) DelayMs(10);
}

void TUsbAccessPath::FReadMemoryImage() {
    TKX520& d = Driver();
    ReadMemory(0, std::min<int32_t>(ImageLength(), kMemoryImageBytes), d.MemoryImage.data());
}

bool TUsbAccessPath::ReadMemory(int32_t address, int32_t length, uint8_t* dest) {
    uint8_t block[kBlockBytes];
    // The 503-byte image takes seven blocks of 64 and an eighth of 55. A block is copied only once
    // it is complete, so after a failure dest holds the blocks before it and is unchanged from
    // there on.
    for (int32_t done = 0; done < length; done += kBlockBytes) {
        const int count = std::min<int32_t>(kBlockBytes, length - done);
        TUsbPacket p = Packet(Driver().byMemoryReadCommand);
        Put16(p, 1, static_cast<uint32_t>(address + done));
        p[3] = static_cast<uint8_t>(count);
        if (!Send(p) || !Read(block, count)) return false;
        std::copy(block, block + count, dest + done);
    }
    return true;
}

bool TUsbAccessPath::ReadSampleMemory(int32_t n, uint16_t* buffer) {
    TKX520& d = Driver();
    if (n <= 0) return true;
    // 100 samples make 2 blocks and a total of 128, and all 128 words of buffer are written, so it
    // must have room for the rounded number.
    const int32_t blocks = (n + kBlockBytes - 1) / kBlockBytes;
    const int32_t total = blocks * kBlockBytes;
    if (total > kMaxSampleRead || total > static_cast<int32_t>(d.TransferBuffer.size()) ||
        total > kChannelBufferWords)
        return false;
    TUsbPacket p = Packet(12);
    Put16(p, 1, static_cast<uint32_t>(blocks));
    bool ok = Send(p);
    uint8_t* bytes = d.TransferBuffer.data();
    if (ok) {
        // The split goes by the record length, not by n. One packet asks for all blocks, so both
        // halves belong to the same answer and are read in order, the second only if the first
        // came whole.
        if (d.lRecordLength() <= kSingleReadLimit) {
            ok = Read(bytes, total);
        } else {
            ok = Read(bytes, total / 2) && Read(bytes + total / 2, total / 2);
        }
    }
    if (!ok) {
        if (FIo.IsOpen()) std::fill(buffer, buffer + total, kBlankSample);
        return false;
    }
    for (int32_t k = 0; k < total; ++k)
        buffer[k] = static_cast<uint16_t>(bytes[k] << 8);
    return true;
}

void TUsbAccessPath::FReadChannel(int32_t channel, int32_t start, int32_t third, uint16_t* buffer) {
    TKX520& d = Driver();
    d.BeginRangeIndications(channel);
    if (!FIo.IsOpen()) return;
    FStartReadout(static_cast<uint16_t>(start));
    FWriteRegister(60, channel == 1 ? 1 : 0);
    const int32_t length = std::min(d.lRecordLength(), kChannelBufferWords);
    ReadSampleMemory(length, buffer);
    const int32_t blank = std::min(third, kChannelBufferWords - 1);
    // Words 0 to blank are covered, one more than the count: a third of 10 sets words 0 to 10, and
    // counting starts at word 11. This must follow the read, which would overwrite them.
    if (blank > 0) std::fill(buffer, buffer + blank + 1, kBlankSample);
    d.lUnfilledSamples = blank > 0 ? blank + 1 : 0;
    d.lFilledSamples = blank > 0 ? std::max(d.lRecordLength() - blank, 0) : d.lRecordLength();
    if (length > blank + 1)
        d.CountSamples(channel, buffer + blank + 1, length - blank - 1,
                       int64_t{d.lPreSamples()} - blank);
}

// c is a correction in samples that depends on the trigger source and is 2 less at a sample
// frequency of 100000 or below; e is the record's end. With c at 13, a write position of 10000 and
// a record of 4000, e is 9985 and the start 5985. At position 1000, e is 985, so the record
// reaches back past address 0 and starts at 62521; unless the memory has wrapped, the 3015 samples
// before address 0 count as blank.
TUsbAccessPath::TRecordStart TUsbAccessPath::ComputeRecordStart(uint16_t writePosition,
                                                                bool wrapped) const {
    const TKX520& d = Driver();
    int32_t c = d.tsActiveTrigger == tsExternal ? -10 : d.tsActiveTrigger == tsAnaExt ? 6 : 13;
    if (d.rSampleFreq() <= 100000) c -= 2;
    const int32_t p = writePosition;
    const int32_t e = p - c - 2;
    const int32_t L = d.lRecordLength();
    TRecordStart r;
    if (e < L) {
        r.Start = 65536 - L + e;
        r.Blank = wrapped ? 0 : L - e;
    } else {
        r.Start = p - L - c - 2;
        r.Blank = 0;
    }
    return r;
}

void TUsbAccessPath::FReadRecord() {
    TKX520& d = Driver();
    if (!FIo.IsOpen()) return;
    const uint16_t position = d.GetWritePosition();
    const bool wrapped = d.IsMemoryWrapped();
    const TRecordStart r = ComputeRecordStart(position, wrapped);
    d.ProcessRecord(r.Start, r.Blank);
}

void TUsbAccessPath::FWriteGeneratorDacs(uint8_t lowNibble, uint16_t wordA, uint16_t wordB) {
    Send(Packet3(11, lowNibble, wordA, wordB));
}

void TUsbAccessPath::FWriteGeneratorMemory(const uint16_t* samples, int32_t count) {
    if (!FIo.IsOpen() || count <= 0) return;
    count = std::min(count, kGeneratorBufferWords);
    // Samples above the limit, one below the layout's wGenMaxCode, are cut to it and not refused.
    const uint16_t limit =
        static_cast<uint16_t>(MemoryLayout(Driver().bCompactEeprom).wGenMaxCode - 1);
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 2);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t v = std::min(samples[i], limit);
        bytes[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(v & 0xFF);
        bytes[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(v >> 8);
    }
    FIo.BulkWrite(bytes.data(), kSamplePipe, static_cast<int>(bytes.size()));
}

void TUsbAccessPath::FWriteGeneratorLevelDac(uint16_t value, uint8_t select) {
    TUsbPacket p = Packet(20, select);
    Put16(p, 2, value);
    Send(p);
}

void TUsbAccessPath::FWriteFrontEndDac(uint16_t value, uint8_t select) {
    TUsbPacket p = Packet(19, select);
    Put16(p, 2, value);
    Send(p);
}

bool TUsbAccessPath::StreamingPoll(TUsbStreamSample& sample) {
    uint8_t answer[8] = {};
    // On failure sample stays as the caller passed it, so its fields must not be taken for a new
    // reading.
    if (!Send(Packet(16)) || !Read(answer, 8)) return false;
    sample.SampleIndex = static_cast<uint16_t>(answer[0] | answer[1] << 8);
    sample.CheckIndex = answer[2];
    sample.Channel[0] = static_cast<uint16_t>(answer[4] << 8);
    sample.Channel[1] = static_cast<uint16_t>(answer[5] << 8);
    return true;
}

} // namespace kardeno
