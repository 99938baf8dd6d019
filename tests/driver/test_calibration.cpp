// Calibration tables: reading from the memory image, applying to the words,
// restoring the factory state, and the all-or-nothing rejection.
#include "driver/adkx520.h"
#include "driver/calibration.h"
#include "driver/eeprom.h"
#include "platform/support_core.h"
#include "sim/instrument.h"

#include <algorithm>

namespace kardeno::test {
namespace {

// Takes calibration data through its three forms: the memory image, the editable gain and offset
// tables, and the words in CalWords. Identify fills all three; tests then change table cells
// through G and O and call ApplyCalibration to carry them into the words. Table rows, entries and
// values count from 1, the word arrays from 0.
class CalibrationTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Driver = std::make_unique<TKX520>();
    }
    void TearDown() override {
        Driver.reset();
        CoreFixture::TearDown();
    }
    // Identification of a simulated instrument of the generation.
    void Identify(bool compact) {
        sim::TSimParams params;
        params.Compact = compact;
        const std::vector<uint8_t> image = sim::GenerateMemoryImage(params);
        // Cleared first because a test may identify twice: an image shorter than the buffer would
        // otherwise leave bytes of the previous one behind it.
        Driver->MemoryImage.fill(0);
        std::copy(image.begin(), image.end(), Driver->MemoryImage.begin());
        Driver->bCompactEeprom = compact;
        // The order matters: the layout follows bCompactEeprom, and the read needs the layout.
        SetMemoryLayout(*Driver);
        Driver->ReadHardwareCalibration();
    }
    // nCalculations away from 1.
    void CountCalculations() {
        // Stops at 3, below the average number of 5, so a restart to 1 shows up. Clearing
        // bApplySettings makes sure that a later true comes from the call under test.
        Driver->SetnAverageNumber(5);
        while (Driver->nCalculations() != 3)
            Driver->UpdateAveraging();
        Driver->bApplySettings = false;
    }
    // G and O return references, so tests also write table cells through them.
    int32_t& G(int row, int entry, int value) { return Driver->GainTable[row][entry][value]; }
    int32_t& O(int row, int entry, int value) { return Driver->OffsetTable[row][entry][value]; }

    std::unique_ptr<TKX520> Driver;
};

// Range r sits in entry r, so G(1, 6, 1) is 2048 + 16 * 5 = 2128, the same word as Channel[0][5].
TEST_F(CalibrationTest, CompactReadGivesTheMemoryWords) {
    Identify(true);
    const TCompactCalWords& c = Driver->CalWords.Compact;
    // The simulator's memory: DAC word 2048 + 16 (r - 1), adjustment 128/127,
    // analog-trigger offsets r - 7, level words 10000, double-rate gain 10000.
    EXPECT_EQ(G(1, 6, 1), 2128);
    EXPECT_EQ(O(2, 12, 1), 128);
    EXPECT_EQ(O(2, 12, 2), 127);
    EXPECT_EQ(G(3, 1, 1), 10000);
    EXPECT_EQ(G(3, 1, 2), 10000);
    EXPECT_EQ(O(4, 1, 1), -6);
    EXPECT_EQ(G(15, 2, 1), 30001);
    EXPECT_EQ(G(15, 3, 2), 24002);
    EXPECT_EQ(O(15, 1, 1), -5);
    EXPECT_EQ(c.Channel[0][5].DacWord, 2128);
    EXPECT_EQ(Driver->wDoubleRateCorrection[1], 10000);
    // Positions the generation does not name are 0.
    EXPECT_EQ(G(1, 6, 2), 0);
    EXPECT_EQ(G(3, 3, 1), 0);
    EXPECT_EQ(O(3, 1, 2), 0);
    EXPECT_EQ(G(8, 1, 1), 0);
    EXPECT_EQ(G(5, 1, 1), 0); // the memory holds no volt words
    // The stored copies are taken.
    for (int row = 1; row <= 16; ++row) {
        // RestoreFactoryCalibration must bring back these copies, so they have to match the tables
        // right after a read. Row 17 is left out.
        EXPECT_EQ(Driver->StoredGains[row], Driver->GainTable[row]);
        EXPECT_EQ(Driver->StoredOffsets[row], Driver->OffsetTable[row]);
    }
}

TEST_F(CalibrationTest, SecondGenerationReadGivesTheMemoryWords) {
    Identify(false);
    EXPECT_EQ(G(1, 1, 1), 120); // reference byte 120 + r - 1
    EXPECT_EQ(G(2, 10, 2), 127);
    EXPECT_EQ(O(1, 3, 1), 2002);  // base word at 4
    EXPECT_EQ(O(2, 3, 2), 2102);  // base word at 6
    EXPECT_EQ(O(3, 4, 1), 1000);  // channel 1's offset scale
    EXPECT_EQ(O(3, 4, 2), 1000);  // channel 2's
    EXPECT_EQ(G(4, 2, 1), 10000); // analog-trigger gain
    EXPECT_EQ(O(4, 2, 1), -5);
    // The 15 steps of a table are spread over two values: step = entry + 10 * (value - 1). Entry 1
    // of value 2 is therefore step 11, and value 2 ends at entry 5. Gain table n is in row 7 + n,
    // as is offset table n.
    EXPECT_EQ(G(8, 3, 1), 1200);  // step 3 of gain table 1
    EXPECT_EQ(G(8, 1, 2), 2000);  // step 11
    EXPECT_EQ(O(14, 5, 2), 2306); // step 15 of offset table 7
    EXPECT_EQ(G(15, 1, 1), 3000);
    EXPECT_EQ(O(15, 3, 1), 4002);
    EXPECT_EQ(G(15, 1, 2), -12);
    // Ranges 11 and 12 and step positions beyond 5 of value 2 are 0.
    EXPECT_EQ(G(1, 11, 1), 0);
    EXPECT_EQ(G(8, 6, 2), 0);
    // The tables show 0 for range 12, but its word keeps what the memory gave: 120 + 12 - 1 = 131.
    EXPECT_EQ(Driver->CalWords.Second.Channel[0][11].Level[0], 131); // still in force
}

TEST_F(CalibrationTest, ReadThenApplyReproducesTheWords) {
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        Identify(compact);
        const TCalWords read = Driver->CalWords;
        // Emptied so that each word found after the apply must have come from the tables.
        Driver->CalWords = {};
        Driver->ApplyCalibration();
        // Words the tables do not carry (second generation: the step and fine
        // scale, ranges 11 and 12) stay as they are.
        TCalWords expected = read;
        if (!compact) {
            for (auto& channel : expected.Second.Channel)
                for (int r = 0; r < 12; ++r) {
                    // As the words were emptied, those that the apply skips are expected as 0, not
                    // as read.
                    if (r >= 10) channel[r] = {};
                    channel[r].Words[3] = channel[r].Words[4] = 0;
                }
            for (int r = 10; r < 12; ++r)
                expected.Second.TriggerGain[r] = expected.Second.TriggerOffset[r] = 0;
        }
        EXPECT_EQ(Driver->CalWords, expected);
    }
}

TEST_F(CalibrationTest, ApplyReachesEveryWordAndCountsAgain) {
    Identify(false);
    CountCalculations();
    // By the step rule this is step 11 of gain table 1, index [0][10] below; the next line is step
    // 15 of offset table 7, index [6][14].
    G(8, 1, 2) = 4242;
    O(14, 5, 2) = 65535;
    G(15, 2, 1) = 1000000; // the generator words take any value
    G(15, 1, 2) = -70000;
    // Row 3 holds channels as values and ranges as entries: value 2, entry 7 is Channel[1][6].
    O(3, 7, 2) = 123;
    Driver->ApplyCalibration();
    const TSecondCalWords& s = Driver->CalWords.Second;
    EXPECT_EQ(s.GainSteps[0][10], 4242);
    EXPECT_EQ(s.OffsetSteps[6][14], 65535);
    EXPECT_EQ(s.GeneratorGain[1], 1000000);
    EXPECT_EQ(s.GeneratorCorrection, -70000);
    EXPECT_EQ(s.Channel[1][6].Words[0], 123);
    // Back from 3 to 1: averaging starts over with the new calibration.
    EXPECT_EQ(Driver->nCalculations(), 1);
    EXPECT_TRUE(Driver->bApplySettings);

    Identify(true);
    G(3, 1, 2) = 15000; // the double-rate merge gain
    Driver->ApplyCalibration();
    EXPECT_EQ(Driver->wDoubleRateCorrection[1], 15000);
}

// The limits belong to the single word, not to the table. For the second generation -65535 is
// within GetOffsetMinimum, yet row 2 takes only 0 to 65535 and must refuse it.
TEST_F(CalibrationTest, AValueOutsideItsWordChangesNothing) {
    struct Case {
        bool Compact;
        bool Gain;
        int Row, Entry, Value;
        int32_t Bad;
        std::string Message;
    };
    const Case cases[] = {
        {true, true, 1, 1, 1, 40000, "row 1, entry 1, value 1: 40000 is outside -32768 .. 32767"},
        {true, true, 15, 2, 1, -1, "row 15, entry 2, value 1: -1 is outside 0 .. 65535"},
        {false, true, 1, 1, 1, 256, "row 1, entry 1, value 1: 256 is outside 0 .. 255"},
        {false, false, 2, 10, 2, -65535, "row 2, entry 10, value 2: -65535 is outside 0 .. 65535"},
        {false, false, 14, 5, 2, -3, "row 14, entry 5, value 2: -3 is outside 0 .. 65535"},
        {false, true, 4, 1, 1, 40000, "row 4, entry 1, value 1: 40000 is outside -32768 .. 32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        Identify(c.Compact);
        CountCalculations();
        // A good change early in the table must not reach the words either.
        G(1, 1, 1) = 7;
        (c.Gain ? G(c.Row, c.Entry, c.Value) : O(c.Row, c.Entry, c.Value)) = c.Bad;
        // Taken after the table edits, which do not touch the words until they are applied.
        const TCalWords before = Driver->CalWords;
        try {
            Driver->ApplyCalibration();
            ADD_FAILURE() << "no range error";
        } catch (const ERangeError& e) {
            // Searches for the text within the message, so the driver may put words around it.
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_EQ(Driver->CalWords, before);
        // Still 3 and false: a rejected table must not restart averaging or ask for the settings
        // to be sent.
        EXPECT_EQ(Driver->nCalculations(), 3);
        EXPECT_FALSE(Driver->bApplySettings);
    }
}

TEST_F(CalibrationTest, RestoreFactoryLeavesRowSeventeen) {
    for (bool compact : {true, false}) {
        Identify(compact);
        const TCalWords factory = Driver->CalWords;
        const TCalibrationTable gains = Driver->GainTable;
        G(1, 2, 1) = 99;
        O(16, 1, 1) = 5;
        G(17, 3, 2) = 1234;
        O(17, 1, 1) = -4321;
        // Puts the changed cells into force first; without this the words would still be the
        // factory ones and the restore would prove nothing about them.
        Driver->ApplyCalibration();
        EXPECT_NE(Driver->CalWords, factory);
        CountCalculations();
        Driver->RestoreFactoryCalibration();
        for (int row = 1; row <= 16; ++row) {
            EXPECT_EQ(Driver->GainTable[row], Driver->StoredGains[row]);
            EXPECT_EQ(Driver->OffsetTable[row], Driver->StoredOffsets[row]);
        }
        EXPECT_EQ(G(17, 3, 2), 1234);
        EXPECT_EQ(O(17, 1, 1), -4321);
        EXPECT_EQ(Driver->CalWords, factory);
        EXPECT_EQ(Driver->nCalculations(), 1);
        EXPECT_TRUE(Driver->bApplySettings);
        // A new identification does not touch row 17 either.
        Identify(compact);
        EXPECT_EQ(G(17, 3, 2), 1234);
        // Row 17 survives a new identification, so it is zeroed by hand before the whole table is
        // compared with the copy taken at the start. This also gives the second generation's round
        // a clean row.
        G(17, 3, 2) = 0;
        O(17, 1, 1) = 0;
        EXPECT_EQ(Driver->GainTable, gains);
    }
}

TEST_F(CalibrationTest, Getters) {
    EXPECT_EQ(Driver->GetGainsPerChannel(), 2);
    EXPECT_EQ(Driver->GetOffsetsPerChannel(), 2);
    // Row 17 exists in the tables but is not counted here.
    EXPECT_EQ(Driver->GetCalibrationRows(), 16);
    // The table limits follow the generation, while the report limits stay at the signed 16-bit
    // range for both. Setting the flag alone is not enough: SetMemoryLayout has to run after it.
    for (auto [compact, low, high] : {std::tuple{true, -32768, 32767}, {false, -65535, 65535}}) {
        Driver->bCompactEeprom = compact;
        SetMemoryLayout(*Driver);
        EXPECT_EQ(Driver->GetGainMinimum(), low);
        EXPECT_EQ(Driver->GetGainMaximum(), high);
        EXPECT_EQ(Driver->GetOffsetMinimum(), low);
        EXPECT_EQ(Driver->GetOffsetMaximum(), high);
        EXPECT_EQ(Driver->GetReportGainMinimum(), -32768);
        EXPECT_EQ(Driver->GetReportGainMaximum(), 32767);
        EXPECT_EQ(Driver->GetReportOffsetMinimum(), -32768);
        EXPECT_EQ(Driver->GetReportOffsetMaximum(), 32767);
    }
}

} // namespace
} // namespace kardeno::test
