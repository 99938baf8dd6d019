// Front end, trigger and time base on the recording path: exact operations
// for both generations.
#include "driver/accesspath.h"
#include "driver/adkx520.h"
#include "driver/frontend.h"
#include "platform/support_core.h"

#include <cmath>
#include <tuple>

namespace kardeno::test {
namespace {

using Calls = std::vector<std::string>;

// Runs the driver on a recording access path, which notes each hardware operation as a line of
// text instead of performing it. Tests set the driver's fields directly, call one programming
// method and compare the lines. The compact generation is the default; tests of the second one
// clear bCompactEeprom.
class FrontEndTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Driver = std::make_unique<TKX520>();
        auto path = std::make_unique<TRecordingAccessPath>(*Driver);
        // The raw pointer is taken before ownership moves into the driver. It stays valid only as
        // long as the driver keeps this path.
        Rec = path.get();
        Driver->InstallAccessPath(std::move(path));
        Driver->bCompactEeprom = true;
    }
    void TearDown() override {
        Driver.reset();
        CoreFixture::TearDown();
    }
    // Returns the operations since the last call and clears the record. A call whose result is
    // ignored throws away what the setters before it have written.
    Calls Take() {
        Calls c = Rec->Calls;
        Rec->Calls.clear();
        return c;
    }
    static std::string Reg(int reg, int value) {
        return "FWriteRegister " + std::to_string(reg) + " " + std::to_string(value);
    }
    // Second-generation entry of channel ch at range r.
    TSecondCalWords::TChannelRange& Entry2(int ch, int r) {
        // Channel and range count from 1, as in the driver's fields, while the calibration arrays
        // count from 0.
        return Driver->CalWords.Second.Channel[ch - 1][r - 1];
    }

    std::unique_ptr<TKX520> Driver;
    TRecordingAccessPath* Rec = nullptr;
};

// ------------------------------------------------------------- time base

struct TimeBaseCase {
    // The requested rate in hertz, the rate the driver says it really set, and the register writes
    // in their order.
    Extended Request;
    Extended Result;
    Calls Expected;
};

TEST_F(FrontEndTest, TimeBaseSteps) {
    // From 5 MHz up a fixed rate is selected, and it need not be the nearest one: 30 MHz gives 50
    // and not 25. Below that a clock is divided by n, and registers 38 and 39 take the low and
    // high byte of 65,537 - n. For 1 MHz, 5 MHz / 5 gives n = 5 and 0xFFFC. Register 36 then goes
    // to 1 and back to 0.
    const std::vector<TimeBaseCase> cases = {
        {30e6, 50e6, {Reg(40, 6), Reg(37, 15)}},
        {20e6, 25e6, {Reg(40, 6), Reg(37, 16)}},
        {12.5e6, 10e6, {Reg(40, 6), Reg(37, 17)}},
        {12e6, 10e6, {Reg(40, 6), Reg(37, 17)}},
        {7e6, 5e6, {Reg(40, 6), Reg(37, 18)}},
        {5e6, 5e6, {Reg(40, 6), Reg(37, 18)}},
        // Just below 5 MHz the divider would be 1: it becomes 2.
        {4.99e6,
         2.5e6,
         {Reg(37, 33), Reg(38, 0xFF), Reg(39, 0xFF), Reg(36, 1), Reg(36, 0), Reg(40, 6)}},
        {1e6, 1e6, {Reg(37, 33), Reg(38, 0xFC), Reg(39, 0xFF), Reg(36, 1), Reg(36, 0), Reg(40, 6)}},
        // n = 5000: 65,537 - 5000 = 0xEC79.
        {1e3,
         1e3,
         {Reg(37, 49), Reg(38, 0x79), Reg(39, 0xEC), Reg(36, 1), Reg(36, 0), Reg(40, 255)}},
        // Far below the slowest clock: n stops at 65,535.
        {1e-7,
         25e6 / 335544320 / 65535,
         {Reg(37, 63), Reg(38, 0x02), Reg(39, 0x00), Reg(36, 1), Reg(36, 0), Reg(40, 255)}},
    };
    for (const TimeBaseCase& c : cases) {
        SCOPED_TRACE(c.Request);
        const Extended got = Driver->ProgramTimeBase(c.Request);
        // The tolerance is relative, because the results span from 50 MHz down to about a
        // millionth of a hertz.
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(c.Result),
                    static_cast<double>(c.Result) * 1e-12);
        EXPECT_EQ(Take(), c.Expected);
    }
    EXPECT_NEAR(static_cast<double>(Driver->ProgramTimeBase(1e-7)), 1.1369e-6, 0.0001e-6);
    EXPECT_EQ(Driver->Register37Shadow, 63);
    EXPECT_EQ(Driver->Register40Shadow, 255);

    // The 1 MHz divider in detail.
    const TTimeBaseSetting s = ComputeTimeBase(1e6, 6);
    EXPECT_EQ(s.Prescaler, 1);
    EXPECT_EQ(s.Divider, 5);
    // Zero and negative requests stay inside the divider too.
    EXPECT_EQ(ComputeTimeBase(0, 6).Divider, 65535);
    EXPECT_EQ(ComputeTimeBase(-5, 6).Divider, 2);
}

TEST_F(FrontEndTest, ClockSourceByGenerationAndMode) {
    // With the double rate active the compact generation takes clock source 2 instead of 6.
    Driver->bDoubleRateActive = true;
    Driver->ProgramTimeBase(50e6);
    EXPECT_EQ(Take().front(), Reg(40, 2));

    Driver->bCompactEeprom = false;
    const std::pair<TMeasureMode, int> modes[] = {{mCh1, 4}, {mCh2, 2}, {mCh12, 6}, {mXY, 6}};
    Driver->SetmMeasureMode(mCh2);
    Driver->ProgramTimeBase(50e6); // source 2 kept by the next mode that has none
    for (auto [mode, source] : modes) {
        Driver->SetmMeasureMode(mode);
        Take();
        Driver->ProgramTimeBase(50e6);
        EXPECT_EQ(Take().front(), Reg(40, source)) << int(mode);
    }
    // The XY mode has no source of its own and keeps the one programmed last. In the table above
    // it follows mCh12 and so shows 6; here it follows mCh2 and shows 2. The order of the table
    // therefore matters.
    Driver->SetmMeasureMode(mCh2);
    Driver->ProgramTimeBase(50e6);
    Driver->SetmMeasureMode(mXY);
    Take();
    Driver->ProgramTimeBase(50e6);
    EXPECT_EQ(Take().front(), Reg(40, 2));
    // A divided clock sets its own source; the read-out bit of the code goes.
    Driver->Register37Shadow = 15 | 0x40;
    Driver->ProgramTimeBase(1e3);
    EXPECT_EQ(Driver->Register40Shadow, 255);
    EXPECT_EQ(Driver->Register37Shadow, 49);
}

// ---------------------------------------------------------------- trigger

TEST(ComparatorLevelsTest, ByKind) {
    struct Case {
        uint8_t Kind;
        int32_t A, B, First, Second;
    };
    // For rising, 127 and 10 give 117 and 127; falling puts the first level above instead, at 137.
    // The in-window kind gives 127 first and 117 second. Results are held within 0 to 255: 250 +
    // 10 becomes 255 and 5 - 10 becomes 0.
    const Case cases[] = {
        {tkRising, 127, 10, 117, 127},   {tkFalling, 127, 10, 137, 127},
        {tkInWindow, 127, 10, 127, 117}, {tkOutWindow, 127, 10, 117, 127},
        {tkGlitch, 127, 10, 117, 127},   {tkFalling, 250, 10, 255, 250},
        {tkRising, 5, 10, 0, 5},         {tkInWindow, 300, 10, 255, 255},
    };
    for (const Case& c : cases) {
        // The start value -1 lies outside the possible results, so a level that was not written
        // would show.
        int32_t first = -1, second = -1;
        ComparatorLevels(c.Kind, c.A, c.B, first, second);
        EXPECT_EQ(first, c.First) << int(c.Kind) << " " << c.A;
        EXPECT_EQ(second, c.Second) << int(c.Kind) << " " << c.A;
    }
}

TEST_F(FrontEndTest, LevelsAndSlopesOfTheThreeEntries) {
    Driver->lTrigLevel[1] = 127;
    Driver->lTrigLevel[2] = 200;
    Driver->lTrigHysteresis[2] = 20;
    Driver->tkTriggerKind = tkFalling;
    Driver->ComputeTriggerLevels();
    // Entry 1 comes from channel 1 with its default hysteresis of 10: 127 + 10 = 137. Entry 2 uses
    // channel 2's own values, 200 + 20 = 220, and entry 3 repeats entry 1.
    EXPECT_EQ(Driver->TriggerEntries[1], (TTriggerEntry{{137, 127, 0, 0}, 0, 1, {0, 0}}));
    EXPECT_EQ(Driver->TriggerEntries[2], (TTriggerEntry{{220, 200, 0, 0}, 0, 1, {0, 0}}));
    EXPECT_EQ(Driver->TriggerEntries[3], Driver->TriggerEntries[1]);
    Driver->tkTriggerKind = tkNet;
    Driver->ComputeTriggerLevels();
    EXPECT_EQ(Driver->TriggerEntries[2].Net[1], 1);
    // Kinds without slopes keep the flags.
    Driver->tkTriggerKind = tkOutWindow;
    Driver->ComputeTriggerSlopes();
    Driver->tkTriggerKind = tkTVLine;
    Driver->ComputeTriggerSlopes();
    EXPECT_EQ(Driver->TriggerEntries[3].Above, 1);
    EXPECT_EQ(Driver->TriggerEntries[3].Below, 0);
}

TEST_F(FrontEndTest, ChannelOneRisingThenNoTrigger) {
    Driver->ComputeTriggerLevels();
    Driver->ProgramTrigger();
    // The comparator levels in 43 to 46 come first, followed by the six shadow registers, with
    // source and combination at their head.
    EXPECT_EQ(Take(), (Calls{Reg(43, 117), Reg(44, 127), Reg(45, 0), Reg(46, 0), Reg(42, 1),
                             Reg(41, 1), Reg(47, 5), Reg(48, 1), Reg(57, 0), Reg(56, 0)}));
    Driver->SettsTriggerSource(tsNoTrig);
    Driver->ProgramTrigger();
    // Without a trigger no levels are written and only register 41 changes, from 1 to 3. The other
    // shadows are sent again with the values they had.
    EXPECT_EQ(Take(),
              (Calls{Reg(42, 1), Reg(41, 3), Reg(47, 5), Reg(48, 1), Reg(57, 0), Reg(56, 0)}));
}

// One combination of generation, source and kind, with the shadow values it must leave behind and
// the writes that precede them.
struct TriggerCase {
    bool Compact;
    TTrigSource Source;
    uint8_t Kind;
    TTriggerShadows Shadows;
    Calls Before; // what comes before the six shadow registers
};

TEST_F(FrontEndTest, TriggerSourcesAndKinds) {
    const std::string r43 = Reg(43, 117), r44 = Reg(44, 127), r45 = Reg(45, 0), r46 = Reg(46, 0);
    const std::string r54 = Reg(54, 117), r55 = Reg(55, 127);
    // Every level here is the default 127 with hysteresis 10: 117 for the kinds that subtract it,
    // 137 for falling. Registers 43 to 46 serve channel 1, and 54 and 55 serve channel 2.
    const std::vector<TriggerCase> cases = {
        {false, tsCh1, tkFalling, {1, 0, 5, 10, 0, 0}, {Reg(43, 137), r44, r45, r46}},
        {true, tsCh1, tkFalling, {1, 1, 5, 2, 0, 0}, {Reg(43, 137), r44, r45, r46}},
        {true, tsCh1, tkOutWindow, {1, 1, 4, 1, 0, 0}, {r43, r44, r45, r46}},
        {true, tsCh1, tkTVFieldOdd, {4, 1, 0, 0, 0, 25}, {r43, r44, r45, r46}},
        {true, tsCh1, tkNet, {1, 1, 2, 0, 0, 0}, {r43, r44, r45, r46}},
        {true, tsCh1, tkGlitch, {1, 1, 1, 0, 0, 0}, {Reg(49, 140), r43, r44, r45, r46}},
        {true, tsCh2, tkOutWindow, {2, 1, 0, 0, 5, 0}, {r54, r55}},
        {false, tsCh2, tkTVLine, {4, 0, 0, 0, 0, 73}, {r54, r55}},
        {true, tsExternal, tkRising, {4, 0, 0, 0, 0, 9}, {}},
        {false, tsExternal, tkRising, {4, 0, 0, 0, 0, 8}, {}},
        {true, tsExternal, tkInWindow, {0, 0, 0, 0, 0, 0}, {}},
        {true, tsAnd, tkRising, {3, 0, 5, 1, 1, 0}, {r43, r44, r54, r55}},
        {true, tsOr, tkOutWindow, {3, 1, 4, 1, 5, 0}, {r43, r44, r54, r55}},
        {false, tsXor, tkFalling, {3, 2, 5, 2, 2, 0}, {Reg(43, 137), r44, Reg(54, 137), r55}},
        {true, tsXor, tkTVLine, {0, 0, 0, 0, 0, 0}, {}},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Source) + "/" + std::to_string(c.Kind));
        // Shadows keep their value when a source or kind does not set them, so they are cleared
        // first. Otherwise one case would leak into the next, and the rows with six zeros would
        // not show that nothing was set.
        Driver->TriggerShadows = {};
        Driver->bCompactEeprom = c.Compact;
        Driver->SettsTriggerSource(c.Source);
        Driver->tkTriggerKind = c.Kind;
        Driver->ComputeTriggerLevels();
        // Drops whatever the setters wrote, so that only ProgramTrigger is compared.
        Take();
        Driver->ProgramTrigger();
        EXPECT_EQ(Driver->TriggerShadows, c.Shadows);
        // The six shadow registers follow in the same order in every case, 42, 41, 47, 48, 57, 56,
        // even where all their values are 0.
        Calls expected = c.Before;
        const TTriggerShadows& s = c.Shadows;
        for (auto [reg, value] : {std::pair{42, s.Source},
                                  {41, s.Combination},
                                  {47, s.P47},
                                  {48, s.P48},
                                  {57, s.P57},
                                  {56, s.P56}})
            expected.push_back(Reg(reg, value));
        EXPECT_EQ(Take(), expected);
    }
}

TEST_F(FrontEndTest, AnalogExternalTrigger) {
    Driver->wRange[1] = 6;
    Driver->byCoupling[1] = 1;
    Driver->SettsTriggerSource(tsAnaExt);
    Driver->ComputeTriggerLevels();
    Take();
    Driver->ProgramTrigger();
    // Level 127 is the centre and gives 2047. The hysteresis of 10 is worth 160 codes in this
    // range, and rising adds it: 2207. Register 56 is written twice, once right after the DACs and
    // again as the last of the shadows.
    EXPECT_EQ(Take(), (Calls{"FWriteTriggerDacs 9 2047 2207", Reg(56, 2), Reg(42, 4), Reg(41, 1),
                             Reg(47, 0), Reg(48, 0), Reg(57, 0), Reg(56, 1)}));
    // For this source entry 1 holds DAC words instead of 8-bit comparator levels, with the
    // hysteresis side first.
    EXPECT_EQ(Driver->TriggerEntries[1].Levels[0], 2207);
    EXPECT_EQ(Driver->TriggerEntries[1].Levels[1], 2047);

    Driver->tkTriggerKind = tkFalling;
    Driver->ComputeTriggerLevels();
    Take();
    Driver->ProgramTrigger();
    const Calls c = Take();
    // Falling takes the 160 codes away: 2047 - 160 = 1887.
    EXPECT_EQ(c[0], "FWriteTriggerDacs 9 2047 1887");
    EXPECT_EQ(c[1], Reg(56, 3)); // below flag of entry 1
    EXPECT_EQ(c.back(), Reg(56, 2));
}

TEST_F(FrontEndTest, AnalogTriggerDacWords) {
    struct Case {
        bool Compact;
        int Range;
        uint8_t Coupling;
        uint8_t Kind;
        int32_t Level, Hysteresis;
        std::string Expected;
    };
    // The operation lists the level before the hysteresis side. Level 200 in range 1 is 73 steps
    // of 16 codes over 32 = 36.5 from the centre, so rising gives 2047 - 36 - 5 = 2006, and with
    // hysteresis 2047 - 31 - 5 = 2011. In range 12 the limit of 6142 applies before the offset
    // word 6 is added, which is how 6148 can result.
    const Case cases[] = {
        {true, 6, 1, tkRising, 127, 10, "FWriteTriggerDacs 9 2047 2207"},
        {true, 6, 1, tkFalling, 127, 10, "FWriteTriggerDacs 9 2047 1887"},
        {true, 6, 0, tkInWindow, 127, 10, "FWriteTriggerDacs 8 2207 2047"},
        // Divisor 32: -36.5, -31.5 and -41.5 truncate toward zero; offset
        // word -5, negated for falling.
        {true, 1, 0, tkRising, 200, 10, "FWriteTriggerDacs 8 2006 2011"},
        {true, 1, 0, tkFalling, 200, 10, "FWriteTriggerDacs 8 2016 2011"},
        // Upper limit 2047 + 4095; offset word 6.
        {true, 12, 0, tkRising, 0, 255, "FWriteTriggerDacs 2 4085 6148"},
        // Second generation: gain 2.0, offset 5.
        {false, 9, 0, tkRising, 137, 10, "FWriteTriggerDacs 4 1732 1892"},
    };
    // The offset words differ by range, so a wrong index shows: -5 for range 1, 0 for range 6, 6
    // for range 12.
    for (int r = 1; r <= 12; ++r)
        Driver->CalWords.Compact.TriggerOffset[r - 1] = static_cast<int16_t>(r - 6);
    // The gain is stored in ten-thousandths, so 20000 is 2.0. Level 137 lies 10 steps from the
    // centre: 2047 - 10 × 16 × 2 + 5 = 1732. The hysteresis side is 160 codes higher, at 1892.
    Driver->CalWords.Second.TriggerGain[8] = 20000;
    Driver->CalWords.Second.TriggerOffset[8] = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        Driver->bCompactEeprom = c.Compact;
        Driver->wRange[1] = static_cast<uint16_t>(c.Range);
        Driver->byCoupling[1] = c.Coupling;
        Driver->tkTriggerKind = c.Kind;
        Driver->lTrigLevel[1] = c.Level;
        Driver->lTrigHysteresis[1] = c.Hysteresis;
        Driver->WriteAnalogTriggerDacs();
        EXPECT_EQ(Take(), Calls{c.Expected});
    }
}

TEST_F(FrontEndTest, StreamingTrigger) {
    Driver->lTrigLevel[2] = 100;
    Driver->ComputeTriggerLevels();
    // The streaming form has its own order: register 48 first, then the levels of channel 1, those
    // of channel 2 (100 - 10 = 90 and 100), and the selection in 41 and 42 last.
    Driver->ProgramStreamingTrigger();
    EXPECT_EQ(Take(),
              (Calls{Reg(48, 1), Reg(43, 117), Reg(44, 127), Reg(45, 0), Reg(46, 0), Reg(47, 5),
                     Reg(57, 1), Reg(54, 90), Reg(55, 100), Reg(41, 3), Reg(42, 0)}));
    Driver->WriteTriggerSelection(2, tsExternal);
    EXPECT_EQ(Take(), (Calls{Reg(41, 1), Reg(42, 4)}));
    // A selection outside the accepted range raises the error instead of reaching register 41.
    EXPECT_THROW(Driver->WriteTriggerSelection(5, tsCh1), ERangeError);
}

// ------------------------------------------------------------- front end

TEST_F(FrontEndTest, CompactChannels) {
    TCompactCalWords& cw = Driver->CalWords.Compact;
    // The DAC words encode channel and range, so the expected numbers tell which entry was read:
    // 2005 is channel 1, range 6 and 2105 is channel 2, range 6.
    for (int ch = 0; ch < 2; ++ch)
        for (int r = 0; r < 12; ++r)
            cw.Channel[ch][r] = {static_cast<int16_t>(2000 + 100 * ch + r), {128, 127}};
    cw.LevelWord[0] = 10000;
    cw.LevelWord[1] = 5000;
    cw.DoubleRate[1][0] = 7;
    Driver->wRange[1] = 6;
    Driver->wRange[2] = 6;
    Driver->byCoupling[1] = 1;
    Driver->rDcLevel[1] = 0.4;
    const uint64_t start = Clock.TickMs();
    // Channel 1 has DC coupling and 0.4 V: its offset word is 2048 + 512 = 2560. Channel 2 has no
    // DC level and stays at the middle, 2048. The range codes of both channels go out together in
    // register 34 at the end.
    Driver->ApplyFrontEnd();
    EXPECT_EQ(Take(),
              (Calls{"FWriteLatch 168 1", "FWriteSerial10 2 128 1", "FWriteSerial10 2 127 0",
                     "FWriteSerialPair 4 2560 2005", "FWriteLatch 160 8", "FWriteSerial10 16 128 1",
                     "FWriteSerial10 16 127 0", "FWriteSerialPair 32 2048 2105", Reg(34, 3)}));
    EXPECT_EQ(Clock.TickMs() - start, 10u); // 5 ms after each channel

    // Double rate: channel 2 follows channel 1's range and DC level with its
    // own level word and correction; latch 0x24 + 8 (DC) + 1.
    Driver->bDoubleRateActive = true;
    // Range 1 of channel 2 must have no effect here; 2105 below still belongs to range 6. Its
    // level word of 5000 halves the shift to 256, and the correction adds 7: 2048 + 256 + 7 =
    // 2311.
    Driver->wRange[2] = 1;
    Driver->byCoupling[2] = 1;
    Driver->ProgramChannel(2);
    EXPECT_EQ(Take(), (Calls{"FWriteLatch 45 8", "FWriteSerial10 16 128 1",
                             "FWriteSerial10 16 127 0", "FWriteSerialPair 32 2311 2105"}));
    EXPECT_EQ(Driver->RangeCode34[2], 0);

    // The offset word stays inside 0 .. 65,535.
    Driver->bDoubleRateActive = false;
    // At this range 1 V moves the word by 1280. -2 V would give 2048 - 2560 = -512 and 80 V far
    // more than 16 bits hold, so both are limited and do not wrap round.
    for (auto [level, word] : {std::pair{-2.0L, 0}, {80.0L, 65535}}) {
        Driver->rDcLevel[1] = level;
        Driver->ProgramChannel(1);
        EXPECT_EQ(Take().back(), "FWriteSerialPair 4 " + std::to_string(word) + " 2005");
    }
}

TEST_F(FrontEndTest, CompactRangeCodes) {
    // Range 3 or higher sets a channel's bit, worth 1 for channel 1 and 2 for channel 2. Ranges 3
    // and 1 therefore give 1, and ranges 2 and 12 give 2.
    for (auto [r1, r2, code] : {std::tuple{6, 6, 3}, {1, 2, 0}, {3, 1, 1}, {2, 12, 2}}) {
        Driver->wRange[1] = static_cast<uint16_t>(r1);
        Driver->wRange[2] = static_cast<uint16_t>(r2);
        Driver->ApplyFrontEnd();
        EXPECT_EQ(Take().back(), Reg(34, code)) << r1 << " " << r2;
    }
}

TEST_F(FrontEndTest, SecondGenerationChannel) {
    Driver->bCompactEeprom = false;
    Entry2(2, 12) = {{100, 150}, {1000, 2000, 2100, 2000, 2500}};
    Driver->wRange[2] = 12;
    Driver->byCoupling[2] = 1;
    // An offset is sent as two coarse words that move in opposite directions, 1534 - 100 = 1434
    // and 255 + 100 = 355, and a fine word, 1279 - 51 = 1228. The level byte 100 is paired too, as
    // 255 - 100 = 155 and 512 + 100 = 612. The relay latch comes last.
    Driver->ProgramChannel(2);
    // h = 20, g = 50: coarse 100, fine round(10 * 256 / 50) = 51.
    EXPECT_EQ(Take(), (Calls{"FWriteFrontEndDac 1434 16", "FWriteFrontEndDac 355 16",
                             "FWriteFrontEndDac 1228 16", "FWriteFrontEndDac 155 16",
                             "FWriteFrontEndDac 612 16", "FWriteLatch 137 8"}));

    // 20 V of 80 V full scale: k = -1000, coarse 50.
    Driver->rDcLevel[2] = 20;
    // Only the three offset words are sent; reference levels and latch stay as they are. The shift
    // takes 2000 to 1000, and 1000 / 20 is the coarse value of 50.
    Driver->WriteDcOffset(2);
    EXPECT_EQ(Take(), (Calls{"FWriteFrontEndDac 1484 16", "FWriteFrontEndDac 305 16",
                             "FWriteFrontEndDac 1228 16"}));
}

TEST_F(FrontEndTest, SecondGenerationDoubleRate) {
    Driver->bCompactEeprom = false;
    Driver->bDoubleRateActive = true;
    Driver->SetmMeasureMode(mCh1);
    Driver->wRange[1] = 5;
    // Channel 2's own range is set to 12 so that using it by mistake would read an entry that was
    // not filled in.
    Driver->wRange[2] = 12;
    Entry2(1, 5) = {{10, 11}, {0, 1000, 1200, 2000, 2500}};
    Entry2(2, 5) = {{20, 21}, {0, 1400, 1600, 2000, 2500}};
    Take();
    // Channel 2 uses its word at 6 and its byte 1, at channel 1's range.
    Driver->ProgramChannel(2);
    EXPECT_EQ(Take(), (Calls{"FWriteFrontEndDac 1454 16", "FWriteFrontEndDac 335 16",
                             "FWriteFrontEndDac 1228 16", "FWriteFrontEndDac 234 16",
                             "FWriteFrontEndDac 533 16", "FWriteLatch 168 8"})); // 0x88 + 0x20
}

TEST_F(FrontEndTest, SecondGenerationRelayLatches) {
    Driver->bCompactEeprom = false;
    for (int r = 1; r <= 12; ++r) {
        // The fine scale has to be non-zero, or programming the channel would stop with a range
        // error before the latch is written.
        Entry2(1, r).Words[4] = 50;
        Entry2(2, r).Words[4] = 50;
    }
    struct Case {
        int Ch, Range;
        uint8_t Coupling;
        bool DoubleRate;
        TMeasureMode Mode;
        std::string Latch;
    };
    // At double rate the channel that is not the measured one gets 0x20 in addition: channel 1 at
    // range 6 has 163 in mode mCh2 but 131 in mode mCh1. The last number of the operation selects
    // the channel, 1 for channel 1 and 8 for channel 2.
    const Case cases[] = {
        {2, 12, 1, false, mCh12, "FWriteLatch 137 8"}, {1, 1, 0, false, mCh12, "FWriteLatch 66 1"},
        {1, 6, 1, true, mCh2, "FWriteLatch 163 1"},    {1, 6, 1, true, mCh1, "FWriteLatch 131 1"},
        {2, 7, 0, true, mCh1, "FWriteLatch 116 8"},
    };
    for (const Case& c : cases) {
        Driver->wRange[c.Ch] = static_cast<uint16_t>(c.Range);
        Driver->byCoupling[c.Ch] = c.Coupling;
        Driver->SetmMeasureMode(c.Mode); // may end the double rate
        // This has to follow the mode change, which could clear the flag again.
        Driver->bDoubleRateActive = c.DoubleRate;
        Take();
        Driver->ProgramChannel(c.Ch);
        EXPECT_EQ(Take().back(), c.Latch);
    }
    // Double rate in another measure mode writes no reference levels.
    Driver->SetmMeasureMode(mCh12);
    Driver->bDoubleRateActive = true;
    Take();
    Driver->WriteReferenceLevels(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrontEndTest, DcOffsetLimitsAndZeroScale) {
    Driver->bCompactEeprom = false;
    // Coarse stops at 254 and is kept inside 1..254; fine inside 0..255.
    Entry2(1, 1) = {{0, 0}, {0, 0, 0, 1, 50}};
    // 60000 is far beyond both scales, so coarse stops at 254 and fine at 255: 1534 - 254 = 1280,
    // 255 + 254 = 509 and 1279 - 255 = 1024.
    Driver->ComputeDcOffset(1, 1, 60000, 0);
    EXPECT_EQ(Take(), (Calls{"FWriteFrontEndDac 1280 2", "FWriteFrontEndDac 509 2",
                             "FWriteFrontEndDac 1024 2"}));
    // -7 is raised to the lowest coarse value, 1, which gives 1533 and 256; a fine value of 0
    // gives 1279.
    Driver->WriteDcOffsetDacs(1, -7, 0);
    EXPECT_EQ(Take(), (Calls{"FWriteFrontEndDac 1533 2", "FWriteFrontEndDac 256 2",
                             "FWriteFrontEndDac 1279 2"}));
    // A zero fine scale is a range error before anything is sent.
    Entry2(1, 1).Words[4] = 0;
    EXPECT_THROW(Driver->ComputeDcOffset(1, 1, 1000, 0), ERangeError);
    EXPECT_TRUE(Take().empty());
}

TEST_F(FrontEndTest, VoltFunction) {
    // Channel 2 now serves the volt function, with its own range number and calibration entries in
    // place of wRange[2] and the channel table.
    Driver->byCh2Function = VoltMeasure;
    Driver->wVoltRange = 12;
    Driver->byCoupling[2] = 1;
    Driver->rDcLevel[2] = 8;
    TCompactCalWords& cw = Driver->CalWords.Compact;
    cw.Volt[11] = {300, 400, 2000};
    cw.LevelWord[1] = 10000;
    Driver->wRange[1] = 6;
    Driver->ApplyFrontEnd();
    Calls c = Take();
    // Channel 1 is programmed first in the usual way. Only the last five operations belong to the
    // volt function and the closing range code.
    const Calls tail(c.end() - 5, c.end());
    EXPECT_EQ(tail, (Calls{"FWriteChannelDac 36864 300 1", "FWriteChannelDac 36864 400 2",
                           "FWriteSerialPair 32 2102 4095", "FWriteLatch 1 62", Reg(34, 3)}));

    Driver->bCompactEeprom = false;
    Driver->wVoltRange = 3;
    Driver->byCoupling[2] = 0;
    Driver->rDcLevel[2] = 0;
    Driver->CalWords.Second.VoltLevel = 90;
    Driver->CalWords.Second.Volt[2] = {500, 600, 1000};
    // The volt entry supplies the offset word 1000, but the scales come from channel 2's entry for
    // range 7: 1000 / 20 = 50 gives 1484 and 305. The volt level 90 is sent as 255 - 90 = 165 and
    // 512 + 90 = 602.
    Entry2(2, 7).Words[3] = 2000;
    Entry2(2, 7).Words[4] = 2500;
    Driver->ProgramChannelTwoVolt();
    EXPECT_EQ(Take(), (Calls{"FWriteFrontEndDac 165 16", "FWriteFrontEndDac 602 16",
                             "FWriteFrontEndDac 1484 16", "FWriteFrontEndDac 305 16",
                             "FWriteFrontEndDac 1228 16", "FWriteLatch 40 8",
                             "FWriteChannelDac 8192 500 1", "FWriteChannelDac 8192 600 2"}));

    // Volt range 3 maps to an entry of the input range table, while ranges 10 and 11 both end at
    // 80 V.
    EXPECT_EQ(Driver->VoltFunctionRange(), Driver->rInputRanges[5]);
    Driver->wVoltRange = 10;
    EXPECT_EQ(Driver->VoltFunctionRange(), 80);
    Driver->wVoltRange = 11;
    EXPECT_EQ(Driver->VoltFunctionRange(), 80);
}

} // namespace
} // namespace kardeno::test
