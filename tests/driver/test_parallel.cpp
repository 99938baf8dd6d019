// The parallel-port set against a recording port layer.
#include "support_ports.h"

#include "driver/eeprom.h"

#include <set>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using E = TPortEntry;

TEST_F(PortFixture, RegisterCycles) {
    ClaimLpt1();
    // The register number goes to the data port first and is latched by a pulse on 890; the value
    // follows with a pulse of its own. Changing the order would latch the value as the number.
    Path->FWriteRegister(41, 3);
    EXPECT_EQ(Accesses(), (std::vector<E>{{'W', 888, 41},
                                          {'W', 890, 12},
                                          {'W', 890, 4},
                                          {'W', 888, 3},
                                          {'W', 890, 6},
                                          {'W', 890, 4}}));
    for (bool slow : {false, true}) {
        Driver->SetbSlowIO(slow);
        Clear();
        Path->FWriteRegister(41, 3);
        // Slow mode repeats each port access eight times, 6 x 8 = 48, while the decoded list below
        // must still show a single register write.
        EXPECT_EQ(Accesses().size(), slow ? 48u : 6u);
        EXPECT_EQ(Writes(), (std::vector<TRegWrite>{{41, 3}}));
        // A read: 8 writes and 2 reads whatever bSlowIO.
        Rec->Answer = [](TPortRegister reg) -> uint8_t {
            // The counter is static and so lives on through both passes of the loop. That works
            // because one register read takes two status reads, which leaves it even for the next
            // pass.
            static int n = 0;
            return reg == prStatus ? (n++ % 2 == 0 ? 0xD3 : 0x2F) : 0;
        };
        Clear();
        // s1 = 0xD3: (0xD3 >> 3) & 15 = 10; s2 = 0x2F: 5.
        EXPECT_EQ(Path->FReadRegister(7), 10 * 16 + 5);
        auto log = Accesses();
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const E& e) { return e.Kind == 'W'; }),
                  8);
        // The data port selects the half to be read: 0xFE comes before the status read of the high
        // four bits and 0xFC before that of the low four.
        EXPECT_EQ(log[6], (E{'W', 888, 0xFE}));
        EXPECT_EQ(log[7], (E{'R', 889, 0xD3}));
        EXPECT_EQ(log[8], (E{'W', 888, 0xFC}));
        // A read begins with an ordinary write cycle that puts the wanted register number, 7, into
        // register 60. Its 6 writes and the two half selects make the 8 counted above.
        EXPECT_EQ(Writes(), (std::vector<TRegWrite>{{60, 7}}));
        // Later writes and the next pass expect the recorder's default answer.
        Rec->Answer = nullptr;
    }
}

TEST_F(PortFixture, NoPortAccessTouchesNothing) {
    ClaimLpt1();
    // The port stays claimed, so the flag alone has to stop the accesses. The read then returns 0,
    // and the composite calls must get by with such zeros.
    Driver->bPortAccess = false;
    Path->FWriteRegister(41, 3);
    EXPECT_EQ(Path->FReadRegister(2), 0);
    Path->FWriteLatch(1, 8);
    Path->FStartAcquisition();
    Path->FReadMemoryImage();
    EXPECT_TRUE(Accesses().empty());
}

// The bits shifted on register 33 with the clock (bit 5) rising.
std::vector<int> ShiftedBits(const std::vector<TRegWrite>& writes) {
    std::vector<int> bits;
    int clock = 0;
    for (const auto& [r, v] : writes) {
        // Writes to other registers are skipped without touching the remembered clock, so selects
        // between two bits cannot create a false edge.
        if (r != 33) continue;
        int now = (v >> 5) & 1;
        // A bit counts once, when the clock goes from 0 to 1. The writes 16 and 48 give one bit of
        // 1, since bit 4 is set as bit 5 rises; a further 48 adds nothing.
        if (now && !clock) bits.push_back((v >> 4) & 1);
        clock = now;
    }
    return bits;
}

// The first bit is the highest: 1, 0, 1 gives 5. Leading zeros vanish in the result, so callers
// that care check the number of bits separately.
int BitsValue(const std::vector<int>& bits) {
    int v = 0;
    for (int b : bits)
        v = v * 2 + b;
    return v;
}

TEST_F(PortFixture, LatchInvertsBit6OnlyOnTheSecondGenerationForNewSerials) {
    ClaimLpt1();
    struct Case {
        bool compact;
        uint16_t serial, select;
        // The value expected on the wire. 0x25 with bit 6 inverted is 0x65; the inversion needs a
        // non-compact driver, a serial number from 10122 on, and select 1 or 8, but not 64.
        int sent;
    } cases[] = {
        {false, 10122, 8, 0x25 ^ 0x40}, {false, 10122, 1, 0x25 ^ 0x40}, {true, 10122, 8, 0x25},
        {false, 10121, 8, 0x25},        {false, 10122, 64, 0x25},
    };
    for (const Case& c : cases) {
        Driver->bCompactEeprom = c.compact;
        Driver->wSerialNumber = c.serial;
        Clear();
        const uint64_t before = Clock.TickMs();
        Path->FWriteLatch(0x25, c.select);
        auto w = Writes();
        // The idle level of register 32 differs in bit 6 between the generations. For select 64
        // that bit is already set in 0x76, so all three values written are the same.
        const int idle = c.compact ? 0x36 : 0x76;
        EXPECT_EQ(BitsValue(ShiftedBits(w)), c.sent) << c.compact << " " << c.serial;
        EXPECT_EQ(ValuesOf(w, 32), (std::vector<int>{idle, c.select | idle, idle}));
        // The second generation waits 10 ms per latch.
        EXPECT_EQ(Clock.TickMs() - before, c.compact ? 0u : 10u);
    }
}

// Records the latch transfers the composite entries make.
class LatchSpy : public TParallelAccessPath {
public:
    using TParallelAccessPath::TParallelAccessPath;
    // Value and select of each latch, in the order sent.
    std::vector<std::pair<int, int>> Latches;
    // The base method is not called, so the latches are recorded without shifting anything to the
    // ports. The composite entries land here because the method is virtual.
    void FWriteLatch(uint16_t value, uint16_t select) override {
        Latches.push_back({value, select});
    }
};

// Words of a latch transfer: per word a set-up latch, 16 bit pairs, two
// closing latches; the bit is dataBit of the second latch of each pair.
std::vector<int> LatchWords(const std::vector<std::pair<int, int>>& latches, int dataBit) {
    std::vector<int> words;
    // A word takes 1 + 32 + 2 = 35 latches. A shorter remainder is left out, which lets the 71
    // latches of the generator decode as two words plus one closing latch.
    for (size_t at = 0; at + 35 <= latches.size(); at += 35) {
        int w = 0;
        for (int b = 0; b < 16; ++b)
            w = w * 2 + ((latches[at + 2 + 2 * b].first & dataBit) != 0);
        words.push_back(w);
    }
    return words;
}

TEST_F(PortFixture, TriggerAndGeneratorDacWords) {
    ClaimLpt1();
    LatchSpy spy(*Driver);
    // Both values exceed 12 bits and are limited to 4095. The second word also carries bit 15,
    // which marks it apart from the first.
    spy.FWriteTriggerDacs(0x09, 5000, 70000);
    ASSERT_EQ(spy.Latches.size(), 70u);
    EXPECT_EQ(LatchWords(spy.Latches, 16), (std::vector<int>{4095, 4095 | 0x8000}));
    for (const auto& l : spy.Latches)
        EXPECT_EQ(l.second, 128);
    // The attenuator bits stay in the low nibble; the second word starts
    // with 64 added.
    EXPECT_EQ(spy.Latches[0].first, 0x09 | 32);
    // Index 35 is the set-up latch of the second word, just after the 35 latches of the first.
    EXPECT_EQ(spy.Latches[35].first & 64, 64);

    spy.Latches.clear();
    // The words leave in the opposite order of the arguments: 0x0F0F goes first, then 0x1234 with
    // bit 15 added, 0x9234. Their data line is bit 64, where the trigger words use 16.
    spy.FWriteGeneratorDacs(0x0B, 0x1234, 0x0F0F);
    ASSERT_EQ(spy.Latches.size(), 71u);
    EXPECT_EQ(LatchWords(spy.Latches, 64), (std::vector<int>{0x0F0F, 0x9234}));
    // The extra latch at the end still carries the select bits, and the path remembers them for
    // later transfers.
    EXPECT_EQ(spy.Latches.back().first & 15, 0x0B);
    EXPECT_EQ(spy.wGenSelectNibble, 0x0B);
}

TEST_F(PortFixture, SerialWordsOnRegisters32And33) {
    ClaimLpt1();
    struct Case {
        const char* name;
        // Wrapped in a function so that it runs after Clear and its writes are the only ones in
        // the log.
        std::function<void()> call;
        // The select is active low: its bit is taken out of the idle value during the transfer and
        // put back after it. For select 2, 253 & 0x36 is 0x34, then 0x36 again.
        std::vector<int> selects; // values written to register 32
        int bits, value;
    } cases[] = {
        {"serial10",
         [&] { Path->FWriteSerial10(2, 0x0F, 1); },
         {(255 - 2) & 0x36, 0x36},
         10,
         256 + 0xF0},
        {"front end",
         [&] { Path->FWriteFrontEndDac(0x5A5, 16); },
         {(255 - 16) & 0x76, 0x76},
         11,
         0x5A5},
    };
    for (const auto& c : cases) {
        Clear();
        c.call();
        auto w = Writes();
        EXPECT_EQ(ValuesOf(w, 32), c.selects) << c.name;
        auto bits = ShiftedBits(w);
        // The value alone would not reveal a lost leading zero: 256 + 0xF0 = 496 needs nine bits,
        // but ten must be sent.
        ASSERT_EQ(bits.size(), static_cast<size_t>(c.bits)) << c.name;
        EXPECT_EQ(BitsValue(bits), c.value) << c.name;
    }
    // The pair clocks each bit out with the clock falling: word B first.
    Clear();
    Path->FWriteSerialPair(4, 0x0123, 0x0456);
    auto w = Writes();
    // The select drops and returns twice, once around each word: 251 & 0x36 = 0x32, then 0x36.
    EXPECT_EQ(ValuesOf(w, 32), (std::vector<int>{(255 - 4) & 0x36, 0x36, (255 - 4) & 0x36, 0x36}));
    std::vector<int> words;
    int word = 0, n = 0;
    for (const auto& [r, v] : w) {
        // ShiftedBits samples at the rising clock and does not suit this transfer. Here a write
        // with bit 5 low stands for one bit, so the decoding depends on there being one such write
        // per bit.
        if (r != 33 || (v & 32)) continue; // falling edges carry the bits
        word = word * 2 + ((v >> 4) & 1);
        // After 16 bits the word is stored and both counters restart; an incomplete word would not
        // appear in the result.
        if (++n == 16) {
            words.push_back(word);
            word = n = 0;
        }
    }
    // 0x0456 arrives unchanged, while 0x0123 arrives as 0x8123 because bit 15 tells the two words
    // apart.
    EXPECT_EQ(words, (std::vector<int>{0x0456, 0x8123}));
}

TEST_F(PortFixture, ShiftWordRunsSlowAndChannelDacBuildsOnIt) {
    ClaimLpt1();
    Driver->bCompactEeprom = true;
    Path->FShiftWord(0x8001);
    // 16 bits × 2 writes + 2 closing writes, each cycle 8 times over.
    EXPECT_EQ(Accesses().size(), 34u * 6 * 8);
    auto r35 = ValuesOf(Writes(), 35);
    // The first bit of 0x8001 is 1 and gives 12, the next is 0 and gives 8, so bit 2 of register
    // 35 carries the data.
    EXPECT_EQ(r35.front(), 12);
    EXPECT_EQ(r35[2], 8);
    EXPECT_EQ((std::vector<int>(r35.end() - 2, r35.end())), (std::vector<int>{15, 14}));
    // The call switches slow mode on for its own writes and must put the old setting back. The 6
    // accesses of the write below confirm that the ports run at normal speed again.
    EXPECT_FALSE(Driver->bSlowIO()); // restored
    Clear();
    Path->FWriteRegister(1, 1);
    EXPECT_EQ(Accesses().size(), 6u);

    uint16_t control = 0x2000;
    Clear();
    // The control word is passed by reference and updated. Bit 6 ends up set, and the mask 0xFF8F
    // shows that nothing outside bits 4 to 6 has changed.
    Path->FWriteChannelDac(control, 5, 1); // 250 sent
    EXPECT_EQ(control & 64, 64);
    EXPECT_EQ(control & 0xFF8F, 0x2000);
    // 21 shift words of 34 cycles each.
    EXPECT_EQ(Writes().size(), 21u * 34);
}

TEST_F(PortFixture, GeneratorLevelDacAndMemory) {
    ClaimLpt1();
    Path->FWriteGeneratorLevelDac(0x401, 0x10);
    auto r5 = ValuesOf(Writes(), 5);
    // Two opening writes, two for each of 11 bits and two closing ones make 26. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(r5.size(), 2u + 22 + 2);
    EXPECT_EQ(r5[0], 0x11);
    EXPECT_EQ(r5[2], 0x12); // first bit 1: data line bit 1
    EXPECT_EQ(r5[3], 0x16);
    // The same data with bit 2 added, the clock. The next bit of 0x401 is 0, so the write after it
    // falls back to the bare 0x10.
    EXPECT_EQ(r5[4], 0x10);
    EXPECT_EQ(r5.back(), 0x13);

    Driver->bCompactEeprom = true;
    // The first sample is too large and is limited to 0x0FFE, that is 4094, sent as 0xFE and 0x0F.
    // The second fits and goes out unchanged, low byte first.
    const uint16_t samples[2] = {5000, 0x0102};
    Clear();
    Path->FWriteGeneratorMemory(samples, 2);
    // Both byte registers are filled before the four writes to register 63 that store the sample;
    // the cycle repeats in full for the next one.
    EXPECT_EQ(Writes(), (std::vector<TRegWrite>{{0, 0xFE},
                                                {1, 0x0F},
                                                {63, 120},
                                                {63, 121},
                                                {63, 89},
                                                {63, 121},
                                                {0, 0x02},
                                                {1, 0x01},
                                                {63, 120},
                                                {63, 121},
                                                {63, 89},
                                                {63, 121}}));
}

// Decodes register-33 line states into start (-1), stop (-2) and bytes.
std::vector<int> TwoWireTokens(const std::vector<int>& r33) {
    std::vector<int> out;
    // Both lines rest high, so a first write that pulls data low with the clock high is recognised
    // as a start.
    int scl = 1, sda = 1, bits = 0, value = 0;
    for (int v : r33) {
        // Bit 0 is the clock, bit 1 the data and bit 2 says whether the data line is driven. A
        // released line counts as 1, whatever bit 1 holds.
        int nscl = v & 1, nsda = (v & 4) ? (v >> 1) & 1 : 1;
        // Data may change during a high clock only at a start or a stop. The start also clears the
        // bit counter, which drops the clock edge that came before a preceding stop.
        if (scl && nscl && sda && !nsda) {
            out.push_back(-1);
            bits = value = 0;
        } else if (scl && nscl && !sda && nsda) {
            out.push_back(-2);
        } else if (!scl && nscl) {
            // The ninth bit is the acknowledge: it completes the byte but is not shifted into its
            // value.
            if (bits < 8) value = value * 2 + nsda;
            if (++bits == 9) {
                out.push_back(value);
                bits = value = 0;
            }
        }
        scl = nscl;
        sda = nsda;
    }
    return out;
}

TEST_F(PortFixture, TwoWireReadOfBothGenerations) {
    ClaimLpt1();
    // Compact comes first, so BlockBits has to go from 2 back to 0 on the second pass and cannot
    // merely keep its initial value.
    for (bool compact : {true, false}) {
        Clear();
        // The address 0x1F5 needs more than eight bits. The compact form puts the ninth into the
        // device byte, 160 + 2 = 162, and sends 0xF5; the other sends 160 followed by 0x01 and
        // 0xF5. A new start and the device byte plus 1 then begin the read.
        ReadMemoryByte(*Path, Path->BlockBits, compact, 0x1F5);
        auto r33 = ValuesOf(Writes(), 33);
        // Driving: 12 + clock + 2 × data; released: 8 + clock.
        for (int v : r33)
            EXPECT_TRUE(std::set<int>({8, 9, 12, 13, 14, 15}).count(v)) << v;
        // The byte read comes in released (the recorder's line floats high).
        std::vector<int> expected =
            compact ? std::vector<int>{-1, 162, 0xF5, -2, -1, 163, 0xFF, -2}
                    : std::vector<int>{-1, 160, 0x01, 0xF5, -2, -1, 161, 0xFF, -2};
        EXPECT_EQ(TwoWireTokens(r33), expected) << compact;
        EXPECT_EQ(Path->BlockBits, compact ? 2 : 0);
    }
}

TEST_F(PortFixture, AcquisitionAndReadoutStart) {
    ClaimLpt1();
    Path->FStartAcquisition();
    // The whole list is compared, so an added, missing or reordered write fails as well.
    EXPECT_EQ(Writes(), (std::vector<TRegWrite>{{61, 173}, {36, 126}, {36, 32}, {61, 174}}));
    for (bool compact : {true, false}) {
        Driver->bCompactEeprom = compact;
        Clear();
        Path->FStartReadout(300);
        // The read-out clock: 50 MHz from source 6 (mCh12 on either generation).
        std::vector<TRegWrite> expected = {{58, 300 & 0xFF}, {59, 300 >> 8}, {40, 6}, {37, 15}};
        // The compact generation needs one more write, and it belongs between the clock set-up and
        // the tail shared by both.
        if (compact) expected.push_back({41, 3});
        for (TRegWrite w : {TRegWrite{61, 161}, {36, 86}, {36, 0}, {61, 163}, {60, 2}, {61, 1}})
            expected.push_back(w);
        EXPECT_EQ(Writes(), expected);
    }
    // A memory that never reports ready: the poll gives up after 10 ms.
    Rec->Answer = [](TPortRegister reg) -> uint8_t { return reg == prStatus ? 0xFF : 0; };
    const uint64_t before = Clock.TickMs();
    Path->FStartReadout(1);
    // The lower bound shows that the poll really waited, the upper one that it did not run on.
    EXPECT_GE(Clock.TickMs() - before, 10u);
    EXPECT_LE(Clock.TickMs() - before, 12u);
    // After the poll has given up, the closing write is still made, just as in the normal case.
    EXPECT_EQ(Writes().back(), (TRegWrite{61, 1}));
}

// Records what FReadRecord hands to FReadChannel and FStartReadout.
class ReadSpy : public TParallelAccessPath {
public:
    using TParallelAccessPath::TParallelAccessPath;
    // The register contents served to the code under test. The index is not checked, so register
    // numbers must stay below 64.
    uint8_t Reg[64] = {};
    std::vector<std::array<int32_t, 3>> Reads;
    std::vector<int> ReadoutPositions;
    // Off, a channel read is only recorded, which suits the test of start and count; on, it is
    // also carried out.
    bool ReadThrough = false;
    uint8_t FReadRegister(uint8_t reg) override { return Reg[reg]; }
    // Notes the position and then runs the real start, so its register writes still reach the log.
    void FStartReadout(uint16_t position) override {
        ReadoutPositions.push_back(position);
        TParallelAccessPath::FStartReadout(position);
    }
    void FReadChannel(int32_t ch, int32_t start, int32_t valid, uint16_t* buffer) override {
        Reads.push_back({ch, start, valid});
        if (ReadThrough) TParallelAccessPath::FReadChannel(ch, start, valid, buffer);
    }
};

TEST_F(PortFixture, RecordReadStartAndValidCount) {
    ClaimLpt1();
    auto spyOwned = std::make_unique<ReadSpy>(*Driver);
    // InstallAccessPath takes over the object, so this plain pointer is kept for access. It stays
    // valid as long as the spy remains the installed path.
    ReadSpy* spy = spyOwned.get();
    Driver->InstallAccessPath(std::move(spyOwned));
    Driver->SetlRecordLength(512);
    Driver->SetmMeasureMode(mCh1);
    struct Case {
        int p;
        bool wrapped;
        // The start is p - 512, brought back into the 65,536-word memory once that has wrapped:
        // 100 - 512 + 65536 = 65124. Without a wrap, p = 100 means just 100 samples exist and
        // reading starts at 0; p = 600 gives 88.
        int start, valid;
    } cases[] = {
        {100, true, 65124, 512},
        {100, false, 0, 100},
        {600, false, 88, 512},
        {512, true, 0, 512},
    };
    for (const Case& c : cases) {
        spy->Reads.clear();
        // Bit 6 of register 2 says the memory has wrapped; registers 3 and 4 hold the position,
        // high byte first, so 600 is stored as 2 and 88.
        spy->Reg[2] = c.wrapped ? 0x40 : 0;
        spy->Reg[3] = static_cast<uint8_t>(c.p >> 8);
        spy->Reg[4] = static_cast<uint8_t>(c.p & 0xFF);
        spy->FReadRecord();
        ASSERT_EQ(spy->Reads.size(), 1u);
        EXPECT_EQ(spy->Reads[0], (std::array<int32_t, 3>{1, c.start, c.valid})) << c.p;
    }
}

TEST_F(PortFixture, ChannelReadFollowsTheAlignmentTable) {
    ClaimLpt1();
    auto spyOwned = std::make_unique<ReadSpy>(*Driver);
    ReadSpy* spy = spyOwned.get();
    Driver->InstallAccessPath(std::move(spyOwned));
    spy->ReadThrough = true;
    Driver->SetlRecordLength(512);
    Driver->SetlPostSamples(256);
    const int32_t L = 512;
    struct Case {
        bool compact;
        int32_t start;
        TTrigSource source;
        TReadoutAlignment a;
    } cases[] = {
        {true, 0, tsCh1, {0, 8, 7, 13}},           {true, 0, tsNoTrig, {0, 3, 2, 8}},
        {true, 5, tsCh1, {16, -9, -10, 13}},       {true, 3000, tsExternal, {8, -9, -10, 5}},
        {false, 0, tsAnaExt, {0, -3, -4, 6}},      {false, 3000, tsAnaExt, {3, -10, -11, 7}},
        {false, 3000, tsNoTrig, {3, -10, -11, 0}},
    };
    std::vector<uint16_t> buffer(kChannelBufferWords);
    for (const Case& c : cases) {
        Driver->bCompactEeprom = c.compact;
        Driver->tsActiveTrigger = c.source;
        // Checked first, because the expectations below are computed from c.a and would mean
        // nothing if the driver used other numbers.
        ASSERT_EQ(ParallelReadoutAlignment(c.compact, c.start == 0, c.source, false), c.a);
        // The fill differs from both 0 and 0x8000, so words that were never written can be told
        // from samples and from marked ones.
        std::fill(buffer.begin(), buffer.end(), 0x1111);
        spy->ReadoutPositions.clear();
        Clear();
        spy->FReadChannel(1, c.start, L, buffer.data());
        // The read-out starts c0 before start, never below 0.
        ASSERT_EQ(spy->ReadoutPositions.size(), 1u);
        // With start 3000 and c0 = 8 the read-out begins at 2992. With start 5 and c0 = 16 it
        // would be negative, so it begins at 0.
        EXPECT_EQ(spy->ReadoutPositions[0], c.a.c0 < c.start ? c.start - c.a.c0 : 0);
        // Samples from index c1 + 9 on (the recorder reads 0), 0x8000 before.
        const int first = c.a.c1 + 9;
        for (int i = 0; i < std::max(first, 0); ++i)
            ASSERT_EQ(buffer[i], 0x8000) << i;
        EXPECT_EQ(buffer[std::max(first, 0)], 0);
        EXPECT_EQ(buffer[L], 0);                   // the last index stored is L
        EXPECT_EQ(buffer[L + 1], 0x8000);          // marked, not stored
        EXPECT_EQ(buffer[256 + 256 + 11], 0x1111); // beyond pre + post + 10
        // Samples: 4 data writes each; trailing clocks: 4 each, then 3.
        auto log = Accesses();
        int dataWrites = 0;
        bool inReadout = false;
        for (const auto& e : log) {
            // The first 0xFC on the data port marks the start of sample reading. The flag is set
            // before the counting line, so this write is counted too.
            if (e.Kind == 'W' && e.Address == 888 && e.Value == 0xFC && !inReadout)
                inReadout = true;
            if (inReadout && e.Kind == 'W' && e.Address == 888) ++dataWrites;
        }
        // For c2 = 7 this gives 512 - 7 - 10 + 1 = 496, which matches the indexes 17 to 512. With
        // c3 = 13 the total is 4 x 496 + 4 x 13 + 3 + 4 = 2043 data writes.
        const int samples = L - c.a.c2 - 10 + 1;
        // The final register cycles (61 := 7, 61 := 1) write the data port twice each.
        EXPECT_EQ(dataWrites, 4 * samples + 4 * c.a.c3 + 3 + 4) << c.compact << " " << c.start;
    }
}

TEST_F(PortFixture, FreshDriverTouchesNoPortAndClaimedAccessStaysInside) {
    // Construction wrote registers (sample rate and the rest) through the
    // parallel set to address 0 with nothing claimed: dropped.
    EXPECT_TRUE(Rec->Log.empty());
    Driver->bPortAccess = true;
    // The access flag is on and the address is a known one, yet the write is still dropped:
    // without a claim neither is enough.
    Driver->SetnHardwareAddress(632); // listed, not claimed
    Path->FWriteRegister(41, 3);
    EXPECT_TRUE(Rec->Log.empty());

    ClaimLpt1();
    Driver->SetlRecordLength(600);
    Path->FWriteRegister(41, 3);
    Path->FReadRegister(2);
    Path->FWriteLatch(0x33, 8);
    Path->FWriteTriggerDacs(1, 100, 200);
    Path->FStartAcquisition();
    Path->FReadRecord();
    Path->FReadMemoryImage();
    // Guards the loop below, which would pass without checking anything if the calls had made no
    // access.
    ASSERT_FALSE(Accesses().empty());
    for (const E& e : Accesses())
        ASSERT_TRUE(e.Address >= 888 && e.Address <= 890) << e.Address;
    // The claim on 888 is still held, but it covers that port's addresses alone and does not carry
    // over to the new one.
    Driver->SetnHardwareAddress(632); // a port that is not claimed
    Clear();
    Path->FWriteRegister(41, 3);
    EXPECT_TRUE(Accesses().empty());
}

} // namespace
