/*
 * Checks the simulated instrument from its port lines up to whole records, on a clock that moves
 * only when a test moves it. A test programs rate and trigger through registers, starts a record
 * through register 36, advances the clock, and then reads status, trigger sample or memory. Some
 * tests go through the port decoder, with PortMaster playing the driver's cycles, and others write
 * the instrument's registers directly. The trigger search is compared with a plain
 * sample-by-sample reference, and the count of computed codes shows that long waits stay cheap.
 * The last tests cover the two-wire memory and the serial lines.
 */
#include "sim/instrument.h"
#include "sim/parallel.h"

#include "platform/timer.h"

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::sim;

namespace {

// Drives the decoder the way the driver's register cycles do.
struct PortMaster {
    // Held by reference: the decoder has to outlive the master built on it.
    TParallelDecoder& dec;
    // How often Step sends the same byte. A repeated byte changes no line, so the decoder must act
    // on it once.
    int repeat = 1;
    void Step(TPortRegister r, uint8_t v) {
        for (int i = 0; i < repeat; ++i)
            dec.Write(r, v);
    }
    // The register number is on the data port while control goes through 12 and 4, the value while
    // it goes through 6 and 4. The value has to be out before the 6, because the step from 4 to 6
    // performs the write.
    void WriteRegister(uint8_t reg, uint8_t value) {
        Step(prData, reg);
        Step(prControl, 12);
        Step(prControl, 4);
        Step(prData, value);
        Step(prControl, 6);
        Step(prControl, 4);
    }
    // Writes the wanted register's number to register 60, then fetches the value in two halves
    // through the status port: data 0xFE brings up the high nibble, 0xFC the low one. The
    // selecting write is sent unrepeated, and the caller's repeat is put back afterwards.
    uint8_t ReadRegister(uint8_t reg) {
        int saved = repeat;
        repeat = 1;
        WriteRegister(60, reg);
        repeat = saved;
        dec.Write(prData, 0xFE);
        uint8_t s1 = dec.Read(prStatus);
        dec.Write(prData, 0xFC);
        uint8_t s2 = dec.Read(prStatus);
        // Each nibble arrives in status bits 3 to 6. For 0x5A the first read yields 5 and the
        // second 10, and 5 * 16 + 10 = 90 = 0x5A.
        return static_cast<uint8_t>(((s1 >> 3) & 15) * 16 + ((s2 >> 3) & 15));
    }
};

struct SimFixture : ::testing::Test {
    // The order of these members matters: the decoder is built on the model and the master on the
    // decoder, and members are constructed in the order they are declared.
    TManualTimeSource clock;
    TSimInstrument model;
    TParallelDecoder dec{model};
    PortMaster port{dec};
    void SetUp() override { clock.Install(); }

    // Registers 58 and 59 take the counter, low byte first, and 126 followed by 32 in register 36
    // starts the record. Rate and trigger registers are set before this call, since the record
    // runs from here on.
    void Arm(uint16_t counter) {
        port.WriteRegister(58, counter & 0xFF);
        port.WriteRegister(59, counter >> 8);
        port.WriteRegister(36, 126);
        port.WriteRegister(36, 32);
    }
};

TEST_F(SimFixture, RegisterCyclesActOnceWhateverTheRepeat) {
    for (int repeat : {1, 8}) {
        port.repeat = repeat;
        port.WriteRegister(45, 0x5A);
        EXPECT_EQ(port.ReadRegister(45), 0x5A) << repeat;
        port.WriteRegister(36, 126);
        port.WriteRegister(36, 32); // one start, not eight
        // The clock has not moved since the start, so the record runs but holds no sample yet.
        EXPECT_TRUE(model.Running());
        EXPECT_EQ(model.SamplesTaken(), 0u);
    }
    // Writes without the 4 -> 6 transition do nothing.
    dec.Write(prData, 47);
    dec.Write(prControl, 6);
    EXPECT_NE(model.Register(47), 47);
}

TEST(SimRate, ClockRegistersDecode) {
    struct Case {
        uint8_t r37, r38, r39;
        double rate;
    } cases[] = {
        {15, 0, 0, 50e6},      {16, 0, 0, 25e6},      {17, 0, 0, 10e6}, {18 | 0x40, 0, 0, 5e6},
        {33, 0xFC, 0xFF, 1e6}, {49, 0x79, 0xEC, 1e3}, {0, 0, 0, 50e6},
    };
    // Registers 38 and 39 form one word, low byte first. 0xFFFC is 4 short of 65536 and the rate
    // is 5 MHz / 5; 0xEC79 is 4999 short and the rate is 5 MHz / 5000.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TSimInstrument::DecodeSampleRate(c.r37, c.r38, c.r39), c.rate)
            << int(c.r37);
}

TEST_F(SimFixture, ForcedRecordFillsMemoryOnTheClock) {
    port.WriteRegister(37, 33); // 1 MHz
    port.WriteRegister(38, 0xFC);
    port.WriteRegister(39, 0xFF);
    port.WriteRegister(42, 4); // no channel source: only a force fires
    Arm(1000);
    clock.Advance(1); // 1000 samples
    // Bit 7 of the status stays set while the record runs. With no source able to fire, it would
    // run on until forced.
    EXPECT_EQ(port.ReadRegister(2) & 0x80, 0x80);
    EXPECT_FALSE(model.Triggered());
    // Writing 3 during a record forces the trigger at the sample the clock has reached, here 1000
    // after 1 ms at 1 MHz.
    port.WriteRegister(41, 3);
    EXPECT_EQ(model.TriggerSample(), 1000u);
    clock.Advance(5);
    uint8_t status = port.ReadRegister(2);
    EXPECT_EQ(status & 0xC0, 0); // complete, not wrapped
    // Registers 3 and 4 give the end position, high byte first: 1000 samples before the force and
    // 1000 from the counter make 2000, read as 7 * 256 + 208.
    EXPECT_EQ(port.ReadRegister(3) * 256 + port.ReadRegister(4), 2000);
    // Channel 1 is a 0.5 V sine on ±0.8 V: codes 128 ± 80, ±1 noise.
    auto& mem = model.ChannelMemory(1);
    int lo = 255, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        lo = std::min<int>(lo, mem[i]);
        hi = std::max<int>(hi, mem[i]);
    }
    EXPECT_NEAR(hi, 208, 1);
    EXPECT_NEAR(lo, 48, 1);
    // Channel 2: a square of ±0.25 V.
    for (int i = 0; i < 2000; ++i) {
        // 0.25 V on 0.8 V is 0.25 / 0.8 * 128 = 40 codes, so the two levels are 168 and 88, each
        // give or take one code of noise.
        int c = model.ChannelMemory(2)[i];
        EXPECT_TRUE(std::abs(c - 168) <= 1 || std::abs(c - 88) <= 1) << i << " " << c;
    }
}

TEST_F(SimFixture, SameSeedAndTimeGiveTheSameRecord) {
    // Makes one whole record on a clock and an instrument of its own, so that nothing but seed and
    // start tick can differ between calls. Combination 3 triggers at sample 0 and the counter is
    // 0x100, so the record is exactly the 256 samples returned.
    auto record = [](uint64_t seed, uint64_t startTick) {
        TManualTimeSource clock(startTick);
        clock.Install();
        TSimParams p;
        p.Seed = seed;
        TSimInstrument m(p);
        m.WriteRegister(41, 3);
        m.WriteRegister(58, 0);
        m.WriteRegister(59, 1);
        m.WriteRegister(36, 126);
        m.WriteRegister(36, 32);
        clock.Advance(1);
        m.Advance();
        return std::vector<uint8_t>(m.ChannelMemory(1).begin(), m.ChannelMemory(1).begin() + 256);
    };
    EXPECT_EQ(record(7, 5000), record(7, 5000));
    EXPECT_NE(record(7, 5000), record(8, 5000));
    EXPECT_NE(record(7, 5000), record(7, 5001)); // a later moment: another phase
    // The lambda installed clocks that are gone by now, so the fixture's own has to be put back.
    clock.Install();
}

TEST_F(SimFixture, ChannelTriggersInTheKindsDirection) {
    // Channel 2's square jumps between 88 and 168: rising fires on the up
    // edge, falling on the down edge; the sine of channel 1 also crosses 128.
    struct Case {
        uint8_t source, combination, r57;
        int statusBits;
        bool fires;
    } cases[] = {
        {2, 0, 1, 2, true}, {2, 0, 2, 2, true}, {1, 0, 1, 1, true},
        {3, 1, 1, 0, true}, {3, 0, 1, 3, true}, {4, 0, 1, 3, false},
    };
    for (const Case& c : cases) {
        TSimInstrument m;
        TParallelDecoder d(m);
        PortMaster p{d};
        p.WriteRegister(37, 33); // 1 MHz: 1000 samples per period
        p.WriteRegister(38, 0xFC);
        p.WriteRegister(39, 0xFF);
        p.WriteRegister(42, c.source);
        p.WriteRegister(41, c.combination);
        p.WriteRegister(43, 118);
        p.WriteRegister(44, 128);
        p.WriteRegister(48, 1);
        bool falling = c.r57 == 2;
        // The first level arms and the second fires: a falling trigger arms at 138 or above and
        // fires at 128 or below, a rising one arms at 118 or below and fires at 128 or above.
        p.WriteRegister(54, falling ? 138 : 118);
        p.WriteRegister(55, 128);
        p.WriteRegister(57, c.r57);
        p.WriteRegister(58, 10);
        p.WriteRegister(59, 0);
        p.WriteRegister(36, 126);
        p.WriteRegister(36, 32);
        clock.Advance(3);
        // Each comparator's event sets its status bit whether or not it is the source: with source
        // 4 both bits are set and nothing triggers. A row with 0 here demands no bit.
        EXPECT_EQ(p.ReadRegister(2) & c.statusBits, c.statusBits);
        EXPECT_EQ(m.Triggered(), c.fires) << int(c.source) << "/" << int(c.combination);
        if (c.fires && c.source == 2) {
            // The sample before exists because a comparator has to arm on an earlier sample than
            // it fires on. The jump of 80 codes is far larger than the noise, so the comparison
            // gives the edge's direction.
            uint8_t at = m.ChannelMemory(2)[m.TriggerSample()];
            uint8_t prev = m.ChannelMemory(2)[m.TriggerSample() - 1];
            EXPECT_EQ(at > prev, !falling);
        }
    }
}

// With combination 3 already set at the start, the force applies at once and the trigger is sample
// 0, without the clock moving.
TEST_F(SimFixture, CombinationThreeFiresAtTheStart) {
    port.WriteRegister(41, 3);
    Arm(100);
    EXPECT_TRUE(model.Triggered());
    EXPECT_EQ(model.TriggerSample(), 0u);
}

TEST_F(SimFixture, ReadoutClocksNibblesFromThePosition) {
    port.WriteRegister(41, 3);
    Arm(4000);
    clock.Advance(1); // 50,000 samples at the default 50 MHz: complete
    model.Advance();
    ASSERT_FALSE(model.Running());
    // Registers 58 and 59 now carry the read position 0x0210, and 86 followed by 0 in register 36
    // loads it. This reuses the counter's registers, so it must wait until the record is complete.
    port.WriteRegister(58, 0x10);
    port.WriteRegister(59, 0x02);
    port.WriteRegister(36, 86);
    port.WriteRegister(36, 0);
    port.WriteRegister(60, 1);
    port.WriteRegister(61, 71);
    for (int i = 0; i < 3; ++i) {
        dec.Write(prData, 0xFC);
        uint8_t s1 = dec.Read(prStatus);
        dec.Write(prData, 0xFE);
        dec.Write(prData, 0xFF);
        uint8_t s2 = dec.Read(prStatus);
        dec.Write(prData, 0xFE);
        // The code lands in the high byte of a 16-bit sample, its low nibble read first. For code
        // 0xA5 the first read gives 0x0500 and the second 0xA000, together 0xA500, hence the shift
        // by 8 in the comparison.
        int sample = ((s1 * 32) & 0x0F00) | ((s2 * 512) & 0xF000);
        EXPECT_EQ(sample, model.ChannelMemory(1)[0x210 + i] << 8);
    }
}

TEST_F(SimFixture, AReadOutRunGivesWhatTheCyclesGiveOneByOne) {
    // Two instruments alike on the same clock: one read cycle by cycle, the
    // other in runs. A full record, then a shorter one, so that the memory
    // holds samples of both and the read-out passes the newest sample.
    TSimInstrument twin;
    TParallelDecoder twinDecoder{twin};
    PortMaster twinPort{twinDecoder};
    const TPortStep cycle[] = {{prData, false, 0xFC}, {prStatus, true, 0}, {prData, false, 0xFE},
                               {prData, false, 0xFF}, {prStatus, true, 0}, {prData, false, 0xFE}};
    // Both instruments are programmed at the same clock tick and so hold the same record; a
    // difference can come only from the way they are read.
    for (const uint16_t counter : {65000, 20000}) {
        for (PortMaster* p : {&port, &twinPort}) {
            p->WriteRegister(41, 3);
            p->WriteRegister(58, counter & 0xFF);
            p->WriteRegister(59, counter >> 8);
            p->WriteRegister(36, 126);
            p->WriteRegister(36, 32);
        }
        clock.Advance(2); // 100,000 samples at 50 MHz: complete
        for (int channel : {1, 0}) {
            for (PortMaster* p : {&port, &twinPort}) {
                p->WriteRegister(58, 0x34);
                p->WriteRegister(59, 0x12);
                p->WriteRegister(36, 86);
                p->WriteRegister(36, 0);
                p->WriteRegister(60, static_cast<uint8_t>(channel));
                p->WriteRegister(61, 71);
            }
            constexpr int32_t kCycles = 70000; // past the end of the ring
            // Each cycle has two status reads, so a read-out fills two bytes per cycle.
            std::vector<uint8_t> each(2 * kCycles), runs(2 * kCycles);
            // r counts the reads within one cycle and starts again at 0 with the next, which puts
            // the two nibbles of cycle k at 2k and 2k + 1.
            for (int32_t k = 0; k < kCycles; ++k)
                for (size_t j = 0, r = 0; j < std::size(cycle); ++j) {
                    if (cycle[j].Read)
                        each[2 * static_cast<size_t>(k) + r++] = dec.Read(cycle[j].Reg);
                    else
                        dec.Write(cycle[j].Reg, cycle[j].Value);
                }
            // A run of one cycle and then the rest: the second call must carry on at the position
            // and line states the first one left, and writes behind its two bytes.
            twinDecoder.RunCycles(cycle, 1, runs.data());
            twinDecoder.RunCycles(cycle, kCycles - 1, runs.data() + 2);
            ASSERT_EQ(runs, each) << counter << " channel register " << channel;
            EXPECT_EQ(twin.ReadPointer(), model.ReadPointer());
            // Both end on the same data byte: the next cycle clocks alike.
            EXPECT_EQ(twinDecoder.Read(prData), dec.Read(prData));
        }
    }
}

// ------------------------------------------------------------ trigger search

// Register values of 1 MHz and 50 MHz sampling.
void SetRate(TSimInstrument& m, double rate) {
    // The 50 MHz setting leaves registers 38 and 39 as they are; the 1 MHz one needs both.
    if (rate == 50e6) {
        m.WriteRegister(37, 15);
    } else {
        // A failed ASSERT leaves this helper only, and the calling test would go on at whatever
        // rate was set before.
        ASSERT_EQ(rate, 1e6);
        m.WriteRegister(37, 33);
        m.WriteRegister(38, 0xFC);
        m.WriteRegister(39, 0xFF);
    }
}

// The same start sequence as the fixture's Arm, written straight to an instrument without the port
// cycles.
void Start(TSimInstrument& m, uint16_t counter) {
    m.WriteRegister(58, counter & 0xFF);
    m.WriteRegister(59, counter >> 8);
    m.WriteRegister(36, 126);
    m.WriteRegister(36, 32);
}

// In each comparator First is the arming level and Second the firing level.
struct TTriggerSetup {
    uint8_t Source = 1, Combination = 1;
    TComparator Ch1, Ch2;
};

void ProgramTrigger(TSimInstrument& m, const TTriggerSetup& t) {
    m.WriteRegister(42, t.Source);
    m.WriteRegister(41, t.Combination);
    m.WriteRegister(43, t.Ch1.First);
    m.WriteRegister(44, t.Ch1.Second);
    m.WriteRegister(48, t.Ch1.Falling ? 2 : 1);
    m.WriteRegister(54, t.Ch2.First);
    m.WriteRegister(55, t.Ch2.Second);
    m.WriteRegister(57, t.Ch2.Falling ? 2 : 1);
}

// The comparator rules applied sample by sample, as the instrument's logic
// runs them: where the first trigger comes, and which channels had fired by
// then.
struct TReference {
    // Stays at kNever when no trigger comes within the limit.
    uint64_t Sample = kNever;
    int Fired = 0; // status bits 0 and 1
};

// Asks the instrument for each code by sample number, so the clock need not move. The instrument
// must already be started, since the signal's phase depends on the moment of the start.
TReference ReferenceTrigger(const TSimInstrument& m, const TTriggerSetup& t, uint64_t limit) {
    TReference r;
    const TComparator c[2] = {t.Ch1, t.Ch2};
    bool armed[2] = {};
    for (uint64_t n = 0; n < limit; ++n) {
        bool e[2];
        for (int i = 0; i < 2; ++i) {
            const uint8_t code = m.Code(i + 1, n);
            // Arming comes before the firing test and lasts until the event. With levels 118 and
            // 128, the codes 110, 120, 128, 127, 129 arm at 110 and fire at 128; 129 does nothing,
            // because the code has not been back to 118.
            if (c[i].Falling ? code >= c[i].First : code <= c[i].First) armed[i] = true;
            e[i] = armed[i] && (c[i].Falling ? code <= c[i].Second : code >= c[i].Second);
            if (e[i]) {
                armed[i] = false;
                r.Fired |= 1 << i;
            }
        }
        bool fire = false;
        if (t.Source == 1) fire = e[0];
        if (t.Source == 2) fire = e[1];
        // Both channels must have fired at some time, not on the same sample: Fired keeps the
        // earlier event, and the later one triggers.
        if (t.Source == 3 && t.Combination == 0) fire = (e[0] || e[1]) && r.Fired == 3;
        if (t.Source == 3 && t.Combination == 1) fire = e[0] || e[1];
        // Two events on the same sample cancel out, so equal edges on both channels never trigger
        // this way.
        if (t.Source == 3 && t.Combination == 2) fire = e[0] != e[1];
        // Leaving here freezes Fired at the trigger sample; events after it must not show in the
        // status bits either.
        if (fire) {
            r.Sample = n;
            return r;
        }
    }
    return r;
}

TEST(SimTrigger, SearchFindsTheSampleTheSampleBySampleRulesFind) {
    const TSignal sine = {TShape::Sine, 1000, 0.5, 0};      // codes 48..208
    const TSignal square = {TShape::Square, 1000, 0.25, 0}; // 88 and 168
    // The unused comparator arms only at code 0, which none of the signals here reaches, so it
    // stays silent.
    const TComparator rising{118, 128, false}, falling{138, 128, true}, unused{0, 0, false};
    struct Case {
        const char* what;
        TSignal ch1, ch2;
        TTriggerSetup trigger;
    } cases[] = {
        {"sine rising", sine, square, {1, 1, rising, unused}},
        {"sine falling", sine, square, {1, 1, falling, unused}},
        {"sine at its peak: noise decides", sine, square, {1, 1, {150, 207, false}, unused}},
        {"sine never reaches the level", sine, square, {1, 1, {150, 230, false}, unused}},
        {"sine never arms", sine, square, {1, 1, {20, 128, false}, unused}},
        {"square rising", sine, square, {2, 1, unused, rising}},
        {"square falling", sine, square, {2, 0, unused, falling}},
        {"triangle rising high",
         {TShape::Triangle, 1000, 0.5, 0},
         square,
         {1, 1, {100, 190, false}, unused}},
        {"slow sine", {TShape::Sine, 7, 0.5, 0}, square, {1, 1, rising, unused}},
        {"dc at the level: noise",
         {TShape::Dc, 0, 0, 0},
         square,
         {1, 1, {127, 128, false}, unused}},
        {"dc off the level", {TShape::Dc, 0, 0, 0.3}, square, {1, 1, rising, unused}},
        {"and: the later channel", sine, square, {3, 0, falling, rising}},
        {"or: the earlier channel", sine, square, {3, 1, falling, rising}},
        {"xor of different events", sine, square, {3, 2, rising, rising}},
        {"xor of the same edges never fires", square, square, {3, 2, rising, rising}},
        {"no channel source", sine, square, {4, 1, rising, rising}},
    };
    for (double rate : {1e6, 50e6}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (rate == 1e6 ? " at 1 MHz" : " at 50 MHz"));
            TManualTimeSource clock(4321);
            clock.Install();
            TSimParams p;
            p.Channel[0] = c.ch1;
            p.Channel[1] = c.ch2;
            TSimInstrument m(p);
            SetRate(m, rate);
            ProgramTrigger(m, c.trigger);
            Start(m, 100);
            // The search looks one period of the slower signal past the ring.
            double period = 0;
            // A period in samples is rate / frequency: the 7 Hz sine takes about 142,857 samples
            // at 1 MHz and about 7.1 million at 50 MHz. Dc has no period and is left out, which
            // also avoids dividing by its frequency 0.
            for (const TSignal& s : p.Channel)
                if (s.Shape != TShape::Dc) period = std::max(period, rate / s.Frequency);
            const uint64_t limit = kRingSamples + static_cast<uint64_t>(std::ceil(period));
            const TReference ref = ReferenceTrigger(m, c.trigger, limit);

            // The cast cuts off part of a millisecond, so one more is added to take the clock past
            // the limit.
            clock.Wait(static_cast<uint64_t>(limit / rate * 1000) + 1);
            const uint8_t status = m.ReadRegister(2);
            ASSERT_EQ(m.Triggered(), ref.Sample != kNever);
            if (m.Triggered()) {
                EXPECT_EQ(m.TriggerSample(), ref.Sample);
            }
            // The status also has to agree when nothing triggers, as the channels may have fired
            // without meeting the combination.
            EXPECT_EQ(status & 3, ref.Fired);
        }
    }
}

TEST_F(SimFixture, WaitingForATriggerCostsNothingWhateverTheTimeWaited) {
    // 50 MHz; channel 1's sine, or the generator's output fed to it in its
    // place, never reaches the level.
    for (bool generator : {false, true})
        for (uint64_t waitMs : {1u, 10000u, 600000u}) {
            SCOPED_TRACE(std::to_string(waitMs) + (generator ? " ms, generator" : " ms"));
            TSimInstrument m;
            if (generator) {
                m.Generator().DacPair(0xFC, 0, 2048 + 3 + 5); // a small offset only
                ASSERT_TRUE(m.Generator().OutputOn());
                ASSERT_LT(m.Code(1, 0), 140);
            }
            m.WriteRegister(37, 15);
            ProgramTrigger(m, {1, 1, {150, 230, false}, {0, 0, false}});
            Start(m, 1000);
            clock.Wait(waitMs);
            // The status poll brings the search up to the clock. The sine tops out near code 208,
            // so a level of 230 leaves the record running.
            m.ReadRegister(2);
            ASSERT_TRUE(m.Running());
            ASSERT_FALSE(m.Triggered());
            // The search passes over what cannot reach the level, and it looks
            // at the same stretch however late it runs.
            const uint64_t searchCost = m.CodesComputed();
            EXPECT_LT(searchCost, 2000u);

            // Polling, serial lines and front-end writes compute nothing more.
            for (int k = 0; k < 200; ++k) {
                // One second of waiting in all. Were any of these accesses to start the search
                // afresh, the count would grow with the number of polls.
                clock.Wait(5);
                m.ReadRegister(2);
                m.ReadRegister(3);
                m.ReadRegister(4);
                m.WriteRegister(33, static_cast<uint8_t>(k & 0x30));
                m.WriteRegister(32, static_cast<uint8_t>(k & 1 ? 0x76 : 0x72));
                m.WriteRegister(34, 1);
                m.WriteRegister(45, static_cast<uint8_t>(k));
            }
            EXPECT_EQ(m.CodesComputed(), searchCost);
            // The driver's time-out forces the record; it ends without more work.
            m.WriteRegister(41, 3);
            // The counter's 1000 samples last 20 microseconds at 50 MHz, so 1 ms is enough to
            // complete the forced record.
            clock.Wait(1);
            EXPECT_EQ(m.ReadRegister(2) & 0x80, 0);
            EXPECT_EQ(m.CodesComputed(), searchCost);
        }
}

// The generator's slow triangle fed to channel 1 and sampled at 1 MHz: the
// crossing lies up to a hundred thousand samples on. The search passes over the
// stretches whose waveform codes cannot reach the level and fires where the
// samples one by one do.
TEST_F(SimFixture, ASlowGeneratorWaveformTriggersWithoutComputingTheWait) {
    for (bool shortMode : {true, false}) {
        SCOPED_TRACE(shortMode ? "1024-point mode" : "long mode");
        TSimInstrument m;
        std::vector<uint16_t> triangle(shortMode ? 1024 : 4096);
        const size_t n = triangle.size();
        // Rises over the first half and mirrors it in the second, ending at 0. With 1024 points
        // the two middle ones are both 511 * 4094 / 512 = 4086, which stays within 12 bits.
        for (size_t i = 0; i < n; ++i)
            triangle[i] = static_cast<uint16_t>((i < n / 2 ? i : n - 1 - i) * 4094 / (n / 2));
        m.Generator().LoadSamples(triangle);
        // About 1 Hz: divider 13 (50 MHz / 81920), and in the 1024-point
        // mode the phase step.
        const uint32_t w = 13744;
        // Written, registers 2 to 4 take the phase step, low byte first: 13744 = 0x35B0 goes out
        // as 0xB0, 0x35, 0. Read, the same numbers give status and end position.
        m.WriteRegister(2, w & 0xFF);
        m.WriteRegister(3, (w >> 8) & 0xFF);
        m.WriteRegister(4, static_cast<uint8_t>(w >> 16));
        m.WriteRegister(62, shortMode ? 13 : 11); // long: 50 MHz / 5120 over 4096 codes
        m.WriteRegister(63, shortMode ? 87 : 95);
        m.Generator().DacPair(0xFF, 10000, 2048 - 5);
        ASSERT_TRUE(m.Generator().OutputOn());
        // In long mode 50 MHz / 5120 gives about 9766 codes a second, and over 4096 codes that is
        // 2.38 Hz.
        ASSERT_NEAR(m.Generator().Frequency(), shortMode ? 1.0 : 2.38, 0.01);
        SetRate(m, 1e6);
        const TTriggerSetup rising{1, 1, {118, 128, false}, {0, 0, false}};
        ProgramTrigger(m, rising);
        Start(m, 100);
        // About 50 million samples at 1 Hz, many periods at 1 MHz. The reference stops at its
        // first trigger, so it does not walk that far.
        const uint64_t limit =
            kRingSamples + static_cast<uint64_t>(50e6 / m.Generator().Frequency());
        clock.Wait(static_cast<uint64_t>(limit / 1e6 * 1000) + 1);
        m.ReadRegister(2);
        ASSERT_TRUE(m.Triggered());
        // Taken before the reference below asks for code after code, so the count covers the
        // instrument's own search.
        EXPECT_LT(m.CodesComputed(), 5000u);
        const TReference ref = ReferenceTrigger(m, rising, limit);
        EXPECT_EQ(m.TriggerSample(), ref.Sample);
        EXPECT_GT(ref.Sample, 20000u) << "a crossing far on";
    }
}

TEST_F(SimFixture, ChannelTriggeredRecordsEndTheTriggerDelayAfterTheCounter) {
    struct Case {
        bool compact;
        double rate;
        int delay;
    } cases[] = {{true, 50e6, 6}, {true, 1e6, 6},    {true, 1e5, 4},
                 {true, 1e3, 4},  {false, 50e6, -3}, {false, 1e5, -4}};
    for (const Case& c : cases) {
        // A negative delay ends the record before the counter has run out after the trigger.
        EXPECT_EQ(TriggerDelay(c.compact, c.rate), c.delay) << c.compact << " " << c.rate;
    }
    TSimInstrument m;
    SetRate(m, 1e6);
    ProgramTrigger(m, {2, 1, {0, 0, false}, {118, 128, false}});
    Start(m, 510);
    clock.Wait(100);
    m.ReadRegister(2);
    ASSERT_TRUE(m.Triggered());
    ASSERT_FALSE(m.Running());
    // The 6 is the delay listed above for the compact generation at 1 MHz.
    EXPECT_EQ(m.SamplesTaken(), m.TriggerSample() + 510 + 6);
    // A forced record ends after the counter alone.
    ProgramTrigger(m, {4, 1, {0, 0, false}, {0, 0, false}});
    // Source 4 leaves only the force. It comes after 1 ms, at sample 1000, so the record ends at
    // 1510 with no delay added.
    Start(m, 510);
    clock.Wait(1);
    m.WriteRegister(41, 3);
    clock.Wait(10);
    m.ReadRegister(2);
    EXPECT_EQ(m.SamplesTaken(), 1000u + 510u);
}

TEST_F(SimFixture, SuccessiveAcquisitionsStartAtOtherPhases) {
    // Forced at the start every time, 1 ms apart: the sine starts elsewhere
    // (its first two codes tell a phase from its mirror on the other slope).
    std::set<std::pair<int, int>> first;
    for (int k = 0; k < 10; ++k) {
        model.WriteRegister(41, 3);
        SetRate(model, 1e6);
        // 100 samples at 1 MHz take 0.1 ms, so each record is over before the next start 1 ms
        // later.
        Start(model, 100);
        first.insert({model.Code(1, 0), model.Code(1, 1)});
        clock.Wait(1);
    }
    EXPECT_EQ(first.size(), 10u);
}

TEST_F(SimFixture, MemoryNotWrittenByTheLastRecordKeepsTheOneBefore) {
    model.WriteRegister(41, 3);
    Start(model, 50000);
    clock.Wait(2);
    model.ReadRegister(2);
    // Code speaks of the current record, so the old values must be saved before the next start.
    // MemoryCode reads by memory address and has to give them back afterwards, since the shorter
    // record ends well before 30000.
    const uint8_t earlier = model.Code(1, 30000);
    const uint8_t earlier2 = model.Code(2, 30000);
    Start(model, 1000);
    clock.Wait(2);
    model.ReadRegister(2);
    EXPECT_EQ(model.MemoryCode(1, 30000), earlier);
    EXPECT_EQ(model.MemoryCode(2, 30000), earlier2);
    EXPECT_EQ(model.MemoryCode(1, 500), model.Code(1, 500)) << "the new record where it wrote";
}

TEST(SimMemory, ImagesOfBothGenerations) {
    TSimParams p;
    p.Serial = 10121;
    p.ModelCode = 67;
    p.GeneratorByte = 1;
    for (bool compact : {true, false}) {
        p.Compact = compact;
        auto image = GenerateMemoryImage(p);
        EXPECT_EQ(image.size(), compact ? 512u : 4096u);
        EXPECT_EQ(image[1], 170);
        EXPECT_NE(image[0], 170);
        EXPECT_EQ(image[5], 67);
        // The serial number lies low byte first: 10121 is 0x2789, stored as 0x89 and then 0x27.
        EXPECT_EQ(image[222], 0x89);
        EXPECT_EQ(image[223], 0x27);
        EXPECT_EQ(image[224], 1);
        EXPECT_EQ(image[226] + 256 * image[227], 2004);
    }
}

// A two-wire master on the line states of register 33's low bits.
struct TwoWireMaster {
    TTwoWireMemory& m;
    // The arguments are swapped on the way: this master names data first, the memory takes the
    // clock first.
    void Drive(int data, int clock) { m.Drive(clock, data); }
    void Release(int clock) { m.Drive(clock, true); }
    // Data falling while the clock is high marks the start; the last step takes the clock low so
    // that bits can follow.
    void Start() {
        Drive(1, 1);
        Drive(0, 1);
        Drive(0, 0);
    }
    // Sends the high bit first and changes data only while the clock is low, because a change with
    // the clock high would read as a start or a stop. Returns whether the memory acknowledged.
    bool Send(int byte) {
        for (int b = 7; b >= 0; --b) {
            int bit = (byte >> b) & 1;
            Drive(bit, 0);
            Drive(bit, 1);
            Drive(bit, 0);
        }
        // For the ninth clock the master lets go of the data line; the memory acknowledges by
        // holding it low.
        Release(0);
        Release(1);
        bool ack = !m.Sda();
        Drive(0, 0);
        return ack;
    }
    int Receive(bool last) {
        int v = 0;
        for (int b = 0; b < 8; ++b) {
            Release(0);
            Release(1);
            v = v * 2 + (m.Sda() ? 1 : 0);
            Release(0);
        }
        // The master's answer on the ninth clock: low asks for another byte, high after the last
        // one ends the read.
        Drive(last, 0);
        Drive(last, 1);
        Drive(last, 0);
        return v;
    }
    // Data rising while the clock is high marks the stop.
    void Stop() {
        Drive(0, 1);
        Drive(1, 1);
    }
};

TEST(SimMemory, TwoWireReadsOfBothGenerations) {
    std::vector<uint8_t> bytes(4096);
    // The i / 256 term sets the blocks apart: i * 7 alone repeats every 256 bytes, and a read from
    // the wrong block would then pass unnoticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);

    TTwoWireMemory compact(true, bytes);
    TwoWireMaster c{compact};
    c.Start();
    // The compact memory takes the block in the control byte: 162 is 160 plus 2 for block 1, and
    // with 0xF5 the address is 0x1F5. 163 then reads from there, and the address steps on after
    // each byte.
    EXPECT_TRUE(c.Send(162)); // block 1
    EXPECT_TRUE(c.Send(0xF5));
    c.Stop();
    c.Start();
    EXPECT_TRUE(c.Send(163));
    EXPECT_EQ(c.Receive(false), bytes[0x1F5]);
    EXPECT_EQ(c.Receive(true), bytes[0x1F6]);
    c.Stop();
    // The second generation's control byte with block bits is not answered.
    TTwoWireMemory second(false, bytes);
    TwoWireMaster s{second};
    s.Start();
    EXPECT_FALSE(s.Send(162));
    s.Stop();
    s.Start();
    EXPECT_TRUE(s.Send(160));
    EXPECT_TRUE(s.Send(0x07));
    // The second generation takes two address bytes, high one first: 0x07 and 0xD1 make 0x7D1.
    EXPECT_TRUE(s.Send(0xD1));
    s.Stop();
    s.Start();
    EXPECT_TRUE(s.Send(161));
    EXPECT_EQ(s.Receive(true), bytes[0x7D1]);
    s.Stop();
    // Written data is acknowledged and ignored.
    s.Start();
    s.Send(160);
    s.Send(0);
    s.Send(1);
    EXPECT_TRUE(s.Send(0x00));
    s.Stop();
    // Byte 1 holds 7, so the 0 sent to address 1 would show if it had been stored.
    EXPECT_EQ(second.Contents()[1], bytes[1]);
}

TEST_F(SimFixture, SerialLinesLatchAndShift) {
    // Eight bits of 0xA5 on register 33, then strobe 8 on register 32.
    port.WriteRegister(32, 0x76);
    // High bit first: data is bit 4 of register 33 and the clock bit 5. Each bit is put out with
    // the clock low, then held while the clock goes high.
    for (int b = 7; b >= 0; --b) {
        uint8_t d = ((0xA5 >> b) & 1) ? 16 : 0;
        port.WriteRegister(33, d);
        port.WriteRegister(33, d + 32);
    }
    // 0x76 has bit 3 clear, so these two writes raise the strobe and drop it again, which moves
    // the shifted byte into latch 8.
    port.WriteRegister(32, 0x76 | 8);
    port.WriteRegister(32, 0x76);
    EXPECT_EQ(model.Latches[8], 0xA5);
    // Ten bits under chip select 2.
    port.WriteRegister(32, (255 - 2) & 0x36);
    for (int b = 9; b >= 0; --b) {
        uint8_t d = ((0x2F0 >> b) & 1) ? 16 : 0;
        port.WriteRegister(33, d);
        port.WriteRegister(33, d + 32);
    }
    // Selects are active low: (255 - 2) & 0x36 = 0x34 clears bit 1, and 0x36 sets it again. That
    // ends the word, which is recorded with the number of bits clocked in.
    port.WriteRegister(32, 0x36);
    ASSERT_FALSE(model.SerialWords.empty());
    EXPECT_EQ(model.SerialWords.back(), (TSerialWord{0x02, 0x2F0, 10}));
}

} // namespace
