// Automatic ranging: range steps, the limit words and the range indications.
#include "driver_fixture.h"

namespace kardeno::test {
namespace {

using RangingTest = DriverFixture;

TEST_F(RangingTest, FitWordsFollowTheRangeBelow) {
    struct {
        uint16_t range1, range2;
        uint16_t high1, low1, high2, low2;
    } const cases[] = {
        {6, 7, 47513, 18023, 44564, 20972}, // ratio 0.5 and 0.4
        {2, 12, 47513, 18023, 47513, 18023},
        {4, 1, 47413, 18123, 47413, 18123}, // channel 2 has no smaller range
        {1, 9, 47413, 18123, 47413, 18123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range1 << "/" << c.range2);
        Driver->wRange[1] = c.range1;
        Driver->wRange[2] = c.range2;
        Driver->AutoRange();
        EXPECT_EQ(Driver->FitHigh[1], c.high1);
        EXPECT_EQ(Driver->FitLow[1], c.low1);
        EXPECT_EQ(Driver->FitHigh[2], c.high2);
        EXPECT_EQ(Driver->FitLow[2], c.low2);
    }
}

TEST_F(RangingTest, OnlyChannelTwoGetsItsOverRangeWordsBack) {
    Driver->OverRangeHigh.Fill(100);
    Driver->OverRangeLow.Fill(50);
    Driver->AutoRange();
    EXPECT_EQ(Driver->OverRangeHigh[1], 100);
    EXPECT_EQ(Driver->OverRangeLow[1], 50);
    EXPECT_EQ(Driver->OverRangeHigh[2], 64768);
    EXPECT_EQ(Driver->OverRangeLow[2], 768);
}

TEST_F(RangingTest, StepsMoveOneRangeAndKeepTheDcLevelReachable) {
    struct {
        const char* name;
        int ch;
        uint16_t range;
        int32_t step;
        Extended dcLevel;
        TMeasureMode mode;
        bool autoRanging;
        uint16_t want;
    } const cases[] = {
        {"down", 1, 4, -1, 0, mCh12, true, 3},
        {"up", 2, 4, 1, 0, mCh12, true, 5},
        {"top stays", 1, 12, 1, 0, mCh12, true, 12},
        {"DC level sends it back up", 1, 6, -1, 1.0, mCh12, true, 6},
        {"DC level above the top", 1, 11, 1, 200, mCh12, true, 12},
        {"channel 1 not measured", 1, 4, -1, 0, mCh2, true, 4},
        {"channel 2 not measured", 2, 4, -1, 0, mCh1, true, 4},
        {"ranging off", 1, 4, -1, 0, mCh12, false, 4},
        {"no step", 1, 4, 0, 0, mCh12, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TKX520 d;
        d.SetmMeasureMode(c.mode);
        d.SetnAverageNumber(4);
        d.UpdateAveraging(); // nCalculations 2
        d.wRange[c.ch] = c.range;
        d.rDcLimit[c.ch] = 1000;
        d.rDcLevel[c.ch] = c.dcLevel;
        d.SetAutoRanging(c.ch, c.autoRanging);
        d.lRangeStep[c.ch] = c.step;
        d.bApplySettings = false;
        d.AutoRange();
        EXPECT_EQ(d.wRange[c.ch], c.want);
        const bool moved = c.autoRanging && c.step != 0 && !(c.ch == 1 && c.mode == mCh2) &&
                           !(c.ch == 2 && c.mode == mCh1);
        if (moved) {
            EXPECT_EQ(d.lRangeStep[c.ch], 0);
            EXPECT_EQ(d.nCalculations(), 1);
            EXPECT_TRUE(d.bApplySettings);
            EXPECT_EQ(d.rDcLimit[c.ch], d.rDcLimitByRange[c.want]);
            EXPECT_EQ(d.bySigFigures[c.ch], d.bySigFiguresByRange[c.want]);
            EXPECT_LE(d.rDcLevel[c.ch], d.rDcLimit[c.ch]);
            if (c.ch == 2) {
                EXPECT_EQ(d.wVoltRange, c.want);
            }
        } else {
            EXPECT_EQ(d.lRangeStep[c.ch], c.step);
            EXPECT_EQ(d.nCalculations(), 2);
            EXPECT_FALSE(d.bApplySettings);
        }
    }
}

TEST_F(RangingTest, ClampRangeIndex) {
    const int32_t cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {7, 7}, {12, 12}, {13, 12}, {99, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(Driver->ClampRangeIndex(c[0]), c[1]) << c[0];
}

TEST_F(RangingTest, IndicationsFromSamples) {
    // Limit words at their start values: over below 768 or above 64,768;
    // the record fits the smaller range only strictly between 21,504 and 44,032.
    struct {
        std::vector<uint16_t> samples;
        bool over, under;
        uint16_t min, max; // statistics of all samples but the first
        int32_t mean;
    } const cases[] = {
        {{32768, 30000, 40000}, false, true, 30000, 40000, 35000},
        {{32768, 21504, 32768}, false, false, 21504, 32768, 27136},
        {{32768, 44032}, false, false, 44032, 44032, 44032},
        // A falling record: each extreme is compared on its own.
        {{32768, 44031, 21505}, false, true, 21505, 44031, 32768},
        {{32768, 64768, 768}, false, false, 768, 64768, 32768},
        {{32768, 64769}, true, false, 64769, 64769, 64769},
        {{767, 32768, 32768}, true, false, 32768, 32768, 32768},
        // The mean rounds halves to the even neighbour.
        {{0, 1, 2, 2, 2}, true, false, 1, 2, 2},
        {{0, 1, 2}, true, false, 1, 2, 2},
        {{0, 1, 4}, true, false, 1, 4, 2},
        // No sample behind the pre-trigger part.
        {{32768}, false, true, 0xFFFF, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.samples));
        Driver->BeginRangeIndications(1);
        for (size_t i = 0; i < c.samples.size(); ++i)
            Driver->CountSample(1, c.samples[i], i > 0);
        Driver->EndRangeIndications(1);
        EXPECT_EQ(Driver->bOverRange[1], c.over);
        EXPECT_EQ(Driver->ChannelOverflow[1], c.over);
        EXPECT_EQ(Driver->bUnderRange[1], c.under);
        EXPECT_EQ(Driver->ChannelMinimum[1], c.min);
        EXPECT_EQ(Driver->ChannelMaximum[1], c.max);
        EXPECT_EQ(Driver->ChannelMean[1], c.mean);
    }
    EXPECT_THROW(Driver->BeginRangeIndications(3), ERangeError);
}

TEST_F(RangingTest, StatisticsBeforeTheFirstRecordAndFromABuffer) {
    TKX520 fresh;
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(fresh.ChannelMaximum[ch], 0);
        EXPECT_EQ(fresh.ChannelMinimum[ch], 65535);
        EXPECT_EQ(fresh.ChannelMean[ch], 0);
        EXPECT_FALSE(fresh.ChannelOverflow[ch]);
    }
    uint16_t* d = fresh.ChannelData[2];
    d[0] = 1; // outside the span asked for
    d[1] = 100;
    d[2] = 300;
    d[3] = 201;
    fresh.TakeRecordStatistics(2, 1, 3);
    EXPECT_EQ(fresh.ChannelMinimum[2], 100);
    EXPECT_EQ(fresh.ChannelMaximum[2], 300);
    EXPECT_EQ(fresh.ChannelMean[2], 200);
    // A span past the buffer is clipped; a channel without a buffer reads as empty.
    fresh.TakeRecordStatistics(2, 132000, 200000);
    EXPECT_EQ(fresh.ChannelMinimum[2], fresh.ChannelData[2][132000]);
    fresh.TakeRecordStatistics(3, 0, 10);
    EXPECT_EQ(fresh.ChannelMinimum[3], 65535);
    EXPECT_EQ(fresh.ChannelMaximum[3], 0);
}

TEST_F(RangingTest, StepsFromIndications) {
    struct {
        uint16_t range;
        bool under, over;
        int32_t want;
    } const cases[] = {{4, true, false, -1}, {3, true, false, 0}, {5, false, true, 1},
                       {12, false, true, 0}, {6, true, true, 1},  {6, false, false, 0},
                       {12, true, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << c.under << c.over);
        Driver->lRangeStep.Fill(0);
        Driver->wRange[2] = c.range;
        Driver->bUnderRange[2] = c.under;
        Driver->bOverRange[2] = c.over;
        Driver->ApplyRangeIndications(2);
        EXPECT_EQ(Driver->lRangeStep[2], c.want);
        EXPECT_EQ(Driver->lRangeStep[1], 0);
    }
}

TEST_F(RangingTest, ARecordTooSmallStepsDownAtTheNextArming) {
    Present(kComplete);
    Driver->SetmMeasureMode(mCh1);
    Rec->Samples[1] = {32768, 33000, 32000, 32900};
    Driver->StartMeasuring();
    TickAfter(55); // arms and reads the record
    EXPECT_EQ(Driver->lRangeStep[1], -1);
    EXPECT_EQ(Driver->wRange[1], 6);
    Rec->Registers[2] = kPending;
    TickAfter(54); // the next arming applies the step
    EXPECT_EQ(Driver->wRange[1], 5);
    EXPECT_EQ(Driver->wRange[2], 6); // not measured
    EXPECT_EQ(Driver->FitHigh[1], 32768 + 14745);
}

} // namespace
} // namespace kardeno::test

namespace kardeno::test {
namespace {

// A record the instrument had filled none of (all pre-trigger, read right
// after the trigger) tells nothing about the signal: no smaller range.
TEST_F(RangingTest, AReadOutWithoutSamplesProposesNoStep) {
    Present(kComplete);
    Driver->SetmMeasureMode(mCh12);
    Rec->Samples[1] = {};
    Rec->Samples[2] = {32768, 33000, 32000, 32900};
    Driver->StartMeasuring();
    TickAfter(55);
    EXPECT_FALSE(Driver->bUnderRange[1]);
    EXPECT_EQ(Driver->lRangeStep[1], 0);
    EXPECT_EQ(Driver->lRangeStep[2], -1) << "a measured record still steps";
}

// The range a record was measured with is the one the front end had when
// its acquisition started; one programmed afterwards waits for the next
// record. (The programming itself is checked on the simulator.)
TEST_F(RangingTest, TheRecordKeepsTheRangeItsAcquisitionStartedWith) {
    Present(kPending);
    Driver->SetmMeasureMode(mCh12);
    EXPECT_EQ(Driver->RecordRange(1), 0) << "nothing measured yet";
    Driver->wProgrammedRange = {{6, 7}}; // 0.8 V and 2 V
    Driver->StartAcquisition();
    Driver->wProgrammedRange[1] = 8; // 4 V, while the record is under way
    Driver->ProcessRecord(0, Driver->lRecordLength());
    EXPECT_DOUBLE_EQ(double(Driver->RecordRange(1)), 0.8);
    EXPECT_DOUBLE_EQ(double(Driver->RecordRange(2)), 2.0);
    EXPECT_EQ(Driver->RecordRange(3), 0);
    EXPECT_THROW(Driver->RecordRange(5), ERangeError);
    // The next acquisition is measured on the new range.
    Driver->StartAcquisition();
    Driver->ProcessRecord(0, Driver->lRecordLength());
    EXPECT_DOUBLE_EQ(double(Driver->RecordRange(1)), 4.0);
}

} // namespace
} // namespace kardeno::test

namespace kardeno::test {
namespace {

// A record the instrument had filled only in part proposes the smaller range
// once the fitting parts since the last record that did not fit cover a
// whole record on the same range; a whole record decides alone.
TEST_F(RangingTest, PartsOfRecordsStepDownOnlyTogether) {
    Driver->SetlRecordLength(500);
    Driver->wRange[1] = 6;
    Driver->wRecordRange[1] = 6;
    auto record = [&](int32_t filled, bool fits) {
        Driver->lRangeStep.Fill(0);
        Driver->lFilledSamples = filled;
        Driver->bUnderRange[1] = fits;
        Driver->bOverRange[1] = false;
        Driver->ApplyRangeIndications(1);
        return Driver->lRangeStep[1];
    };
    EXPECT_EQ(record(200, true), 0);
    EXPECT_EQ(record(200, true), 0);
    EXPECT_EQ(record(100, true), -1) << "500 fitting samples in all";
    EXPECT_EQ(record(400, true), 0) << "the evidence starts anew after a step";
    EXPECT_EQ(record(400, false), 0);
    EXPECT_EQ(record(400, true), 0) << "a record that did not fit starts it anew";
    Driver->wRecordRange[1] = 7; // measured on another range
    EXPECT_EQ(record(400, true), 0);
    EXPECT_EQ(record(100, true), -1);
    EXPECT_EQ(record(500, true), -1) << "a whole record";
    EXPECT_EQ(record(499, false), 0);
    Driver->bOverRange[1] = true;
    Driver->lFilledSamples = 10;
    Driver->ApplyRangeIndications(1);
    EXPECT_EQ(Driver->lRangeStep[1], 1) << "any part that touches the limits steps up";
}

} // namespace
} // namespace kardeno::test
