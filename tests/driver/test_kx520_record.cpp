// The record processing shared by every path's record read.
#include "driver_fixture.h"

#include <algorithm>

namespace kardeno::test {
namespace {

using RecordTest = DriverFixture;

// Runs n - 1 records so that the averaging count reads n.
void SetCalculations(TKX520& d, int n) {
    // The averaging count starts again at 1 once a run is complete, so the run is made far longer
    // than the n the tests ask for. With a shorter run the count could restart before reaching n.
    d.SetnAverageNumber(1000);
    while (d.nCalculations() < n)
        d.UpdateAveraging();
}

TEST_F(RecordTest, AveragingFollowsTheCount) {
    // The expected values follow (acc * (n - 1) + sample) / n. For n = 4 that is (3 * 100 + 200) /
    // 4 = 125; for n = 1 the stale 999 drops out and the sample itself becomes the mean.
    struct {
        int n;
        float acc;
        uint16_t sample;
        uint16_t stored;
        float accAfter;
    } const cases[] = {
        {1, 999, 200, 200, 200}, {2, 100, 200, 150, 150},    {4, 100, 200, 125, 125},
        {3, 0, 1, 0, 1.0f / 3},  {2, 100, 101, 100, 100.5f}, // halves to even
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // SetCalculations can only raise the count, so a driver shared between cases would still
        // stand at 4 when the case with n = 3 comes.
        TKX520 d;
        SetCalculations(d, c.n);
        d.Accumulator[1][1] = c.acc;
        d.ChannelData[1][1] = c.sample;
        d.ChannelData[1][0] = 77;
        d.AverageRecord(1);
        EXPECT_EQ(d.ChannelData[1][1], c.stored);
        // The accumulator keeps the fraction that the stored sample loses: 100.5 here against 100
        // in the channel buffer.
        EXPECT_FLOAT_EQ(d.Accumulator[1][1], c.accAfter);
        EXPECT_EQ(d.ChannelData[1][0], 77); // index 0 is not averaged
    }
}

TEST_F(RecordTest, AveragingStopsAtTheAccumulatorsEnd) {
    TKX520& d = *Driver;
    d.SetlRecordLength(65521);
    // The averaged span must reach position 65521, one past the accumulator's last index 65520;
    // otherwise the last checks would prove nothing about the bound.
    ASSERT_EQ(d.lPreSamples() + d.lPostSamples(), 65521);
    SetCalculations(d, 2);
    std::fill_n(d.ChannelData[2], 65530, uint16_t{200});
    d.AverageRecord(2);
    EXPECT_EQ(d.ChannelData[2][1], 100);
    EXPECT_EQ(d.ChannelData[2][65520], 100);
    EXPECT_EQ(d.ChannelData[2][65521], 200); // beyond the accumulator: as read
    EXPECT_EQ(d.Accumulator[2].size(), 65521u);
}

// Records whose leading part the instrument had not filled: a position takes
// the mean of the records that measured it, one that none measured holds no
// sample, and a new run starts afresh.
TEST_F(RecordTest, AveragingTakesEachPositionFromTheRecordsThatMeasuredIt) {
    constexpr uint16_t N = kNoSample;
    struct {
        int32_t unfilled;
        uint16_t value;
        std::vector<uint16_t> stored; // positions 1..8
        int32_t unfilledAfter;
    } const cases[] = {
        {5, 1000, {N, N, N, N, 1000, 1000, 1000, 1000}, 5},
        {2, 2000, {N, 2000, 2000, 2000, 1500, 1500, 1500, 1500}, 2},
        {4, 3000, {N, 2000, 2000, 2500, 2000, 2000, 2000, 2000}, 2},
        {6, 500, {N, N, N, N, N, 500, 500, 500}, 6}, // the next run
    };
    TKX520& d = *Driver;
    d.SetlRecordLength(8);
    d.SetnAverageNumber(3);
    // The cases depend on their order: one driver carries the means from row to row. Positions 5
    // to 8 go 1000, then 1500, then (1000 + 2000 + 3000) / 3 = 2000. Position 4 is first measured
    // by the second record, so it ends at (2000 + 3000) / 2 = 2500.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        d.lUnfilledSamples = c.unfilled;
        // The unfilled count includes index 0, so 5 marks indices 0 to 4 and the first measured
        // position is 5.
        for (int32_t i = 0; i <= 8; ++i)
            d.ChannelData[1][i] = i < c.unfilled ? N : c.value;
        // The result is the smallest unfilled count of the run so far: the third record has 4 but
        // still yields 2, because the second one measured from position 2 on.
        EXPECT_EQ(d.AverageRecord(1), c.unfilledAfter);
        EXPECT_EQ(std::vector<uint16_t>(d.ChannelData[1] + 1, d.ChannelData[1] + 9), c.stored);
        // Moves on to the next record; after the third call the run of 3 is complete, and the
        // fourth row starts without the old means.
        d.UpdateAveraging();
    }
}

struct MergeFixture : RecordTest {
    void Fill() {
        Driver->SetlRecordLength(8);
        Driver->SetlPostSamples(4); // lPreSamples 4: the halves start at 2
        auto& a = Driver->SpareBufferA;
        auto& b = Driver->SpareBufferB;
        // 0 and 65535 lie outside the clamp and must come out as 1 and 65534.
        const uint16_t bs[] = {32773, 0, 65535, 32769, 32771, 32764};
        for (int k = 0; k < 6; ++k)
            b[2 + k] = bs[k];
        for (int k = 3; k <= 7; ++k)
            a[k] = static_cast<uint16_t>(8 + k);
        // The 7s mark untouched places: the merge writes up to index 10, so a 7 must survive at
        // index 11.
        std::fill_n(Driver->ChannelData[1], 20, uint16_t{7});
    }
    std::vector<uint16_t> Merged() {
        Driver->MergeDoubleRate(Driver->ChannelData[1], Driver->SpareBufferA.data(),
                                Driver->SpareBufferB.data());
        return {Driver->ChannelData[1], Driver->ChannelData[1] + 12};
    }
};

TEST_F(MergeFixture, SecondGenerationInterleavesBFirst) {
    Fill();
    // B[h] first; then B (clamped to -32,767 .. 32,766 around 32,768) at odd
    // and A at even indices, up to index lRecordLength + 2.
    const std::vector<uint16_t> want = {32773, 1,     11, 65534, 12, 32769,
                                        13,    32771, 14, 32764, 15, 7};
    EXPECT_EQ(Merged(), want);
}

TEST_F(MergeFixture, CompactScalesBAndPutsItAtEvenIndices) {
    Fill();
    Driver->bCompactEeprom = true;
    Driver->wDoubleRateCorrection[1] = 15000; // gain 1.5
    // The gain applies to the distance from 32768, and halves go to the even neighbour: 32769
    // gives 1.5, so 32770; 32771 gives 4.5, so 32772; 32764 gives -6, so 32762. The leading B
    // value stays unscaled at 32773.
    const std::vector<uint16_t> want = {32773, 11, 1,     12, 65534, 13,
                                        32770, 14, 32772, 15, 32762, 7};
    EXPECT_EQ(Merged(), want);
}

TEST_F(MergeFixture, PreTriggerBeyondTheBuffersReadsZeroVolts) {
    Fill();
    for (int32_t pre : {1000000, -1000000}) {
        Driver->SetlPreSamples(pre);
        std::vector<uint16_t> got = Merged();
        // Index 11 lies behind the merged span and still holds the filler, so it is left out of
        // the comparison.
        got.pop_back();
        EXPECT_EQ(got, std::vector<uint16_t>(11, 0x8000)) << pre;
    }
}

TEST_F(RecordTest, ChannelSetsReadsAndRangeSteps) {
    struct {
        TMeasureMode mode;
        bool doubleRate;
        std::vector<std::string> reads;
        int32_t step1, step2;
    } const cases[] = {
        {mCh1, false, {"FReadChannel 1 5 9"}, -1, 0},
        {mCh2, false, {"FReadChannel 2 5 9"}, 0, -1},
        {mCh12, false, {"FReadChannel 1 5 9", "FReadChannel 2 5 9"}, -1, -1},
        {mXY, false, {"FReadChannel 1 5 9", "FReadChannel 2 5 9"}, -1, -1},
        {mNone, false, {}, 0, 0},
        {mCh3, false, {}, 0, 0},
        {mCh1, true, {"FReadChannel 1 5 9", "FReadChannel 2 5 9"}, -1, -1},
        // The doubled rate covers both channels' steps whatever was read.
        {mCh2, true, {"FReadChannel 2 5 9"}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.doubleRate);
        TearDown();
        SetUp();
        Rec->Samples[1] = {32768, 30000};
        Rec->Samples[2] = {32768, 31000};
        Driver->SetmMeasureMode(c.mode);
        Driver->bDoubleRateActive = c.doubleRate;
        // With the indication preset on both channels, a step of 0 in the table means that the
        // mode left the channel out.
        Driver->bUnderRange.Fill(true);
        // A start value of 1 shows that ProcessRecord clears old steps, also for channels it does
        // not measure.
        Driver->lRangeStep.Fill(1);
        Rec->Calls.clear();
        Driver->ProcessRecord(5, 9);
        EXPECT_EQ(Rec->CallsStartingWith("FReadChannel"), c.reads);
        EXPECT_EQ(Driver->lRangeStep[1], c.step1);
        EXPECT_EQ(Driver->lRangeStep[2], c.step2);
    }
}

TEST_F(RecordTest, DoubleRateReadsIntoTheSpareBuffersAndMergesIntoChannelOne) {
    Driver->SetmMeasureMode(mCh1);
    Driver->bDoubleRate = true;
    Driver->SetrSampleFreq(100000000);
    ASSERT_TRUE(Driver->bDoubleRateActive);
    Driver->SetlRecordLength(4);
    Driver->SetlPostSamples(2); // h = 1
    Rec->Samples[1] = {1, 2, 3, 4, 5};
    Rec->Samples[2] = {32768, 40000, 41000, 42000, 43000};
    Driver->ChannelData[2][1] = 99;
    Driver->ProcessRecord(0, 4);
    const uint16_t* out = Driver->ChannelData[1];
    EXPECT_EQ(Driver->SpareBufferA[2], 3);
    EXPECT_EQ(out[0], 40000);
    EXPECT_EQ(out[1], 41000); // B[2]
    EXPECT_EQ(out[2], 3);     // A[2]
    EXPECT_EQ(out[5], 43000); // B[4]
    EXPECT_EQ(out[6], 5);     // A[4]
    // In this mode channel 2's samples go to the spare buffer, so its own record must stay as it
    // was.
    EXPECT_EQ(Driver->ChannelData[2][1], 99);
    // Channel 1's statistics cover both halves behind the pre-trigger part.
    EXPECT_EQ(Driver->ChannelMinimum[1], 4);
    EXPECT_EQ(Driver->ChannelMaximum[1], 43000);
    EXPECT_EQ(Driver->ChannelMean[1], 21252); // (4 + 5 + 42000 + 43000) / 4
    // Channel 1's own samples, 1 to 5, lie below the lower over-range word of 768.
    EXPECT_TRUE(Driver->ChannelOverflow[1]);
}

TEST_F(RecordTest, AveragingOnlyWhenAskedFor) {
    Driver->SetmMeasureMode(mCh2);
    Rec->Samples[2] = {32768, 1000, 2000};
    Driver->Accumulator[2][1] = 3000;
    Driver->ProcessRecord(0, 0);
    EXPECT_EQ(Driver->ChannelData[2][1], 1000);
    // Averaging with a count of 1 would have replaced the 3000 with the sample 1000, so the old
    // value shows that the averaging step was skipped.
    EXPECT_EQ(Driver->Accumulator[2][1], 3000);
    SetCalculations(*Driver, 2);
    Driver->ProcessRecord(0, 0);
    // The record is read afresh, so this is (3000 + 1000) / 2 with the accumulator value set
    // above.
    EXPECT_EQ(Driver->ChannelData[2][1], 2000);
    EXPECT_EQ(Driver->ChannelData[2][2], 1000); // (2000 + 0) / 2
}

} // namespace
} // namespace kardeno::test
