// Which positions of a record hold samples: the runs of the no-sample code at
// the record's ends and the driver's unfilled count are none; a mid-scale code
// inside the record is a measured sample.
#include "core/global.h"
#include "instruments/shared/samplespan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kardeno::test {
namespace {

constexpr uint16_t N = kNoSample;

TEST(SampleSpan, RunsAtTheEndsAndTheUnfilledCountHoldNoSample) {
    struct Case {
        const char* Name;
        std::vector<uint16_t> Codes; // positions 0..size - 1
        int32_t Unfilled;
        int32_t First, Last;
    };
    const Case cases[] = {
        {"whole record", {1, 2, 3, 4}, 0, 0, 3},
        {"leading part unfilled", {N, N, N, 5, 6}, 0, 3, 4},
        {"rest after a stop", {5, 6, N, N}, 0, 0, 1},
        {"mid-scale inside is measured", {5, N, N, 6}, 0, 0, 3},
        {"count beyond the run", {N, 7, 8, 9}, 2, 2, 3},
        {"count covers a measured mid-scale sample", {N, N, N, 9}, 1, 3, 3},
        {"never measured", {N, N, N}, 0, 3, 2},
        {"count past the record", {1, 2}, 5, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSampleSpan s =
            RecordSampleSpan(c.Codes.data(), static_cast<int32_t>(c.Codes.size()) - 1, c.Unfilled);
        if (c.First > c.Last) {
            EXPECT_TRUE(s.Empty());
            continue;
        }
        EXPECT_EQ(s.First, c.First);
        EXPECT_EQ(s.Last, c.Last);
    }
    EXPECT_TRUE(RecordSampleSpan(nullptr, 10).Empty());
}

// Past a record (positions 0..3) a span runs on through the samples the
// read-out took after it, never into the empty rest or what lies beyond.
TEST(SampleSpan, PastTheRecordOnlyTheSamplesThatFollowIt) {
    const std::vector<uint16_t> codes = {1, 2, 3, 4, 5, 6, N, 7, 8};
    const int32_t top = 8;
    struct {
        const char* Name;
        TSampleSpan Span;
        int32_t Last;
    } const cases[] = {
        {"a record that ends with a sample", {0, 3}, 5},
        {"a record whose rest held none", {0, 2}, 2},
        {"no samples", {4, 3}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SpanPastRecord(c.Span, codes.data(), 3, top).Last, c.Last);
    }
    EXPECT_EQ(SpanPastRecord({0, 3}, codes.data(), 3, 4).Last, 4) << "as far as the top";
}

TEST(SampleSpan, PartsOfASpan) {
    const TSampleSpan s{10, 20};
    EXPECT_TRUE(s.Within(0, 9).Empty());
    EXPECT_TRUE(s.Within(21, 30).Empty());
    EXPECT_EQ(s.Within(5, 12).First, 10);
    EXPECT_EQ(s.Within(5, 12).Last, 12);
    EXPECT_EQ(s.And(TSampleSpan{15, 40}).First, 15);
    EXPECT_EQ(s.And(TSampleSpan{15, 40}).Last, 20);
    EXPECT_EQ(s.Clamp(3), 10);
    EXPECT_EQ(s.Clamp(99), 20);
    EXPECT_TRUE(s.Holds(10) && s.Holds(20) && !s.Holds(9) && !s.Holds(21));
    // The default span holds every position.
    EXPECT_TRUE(TSampleSpan{}.Holds(0) && TSampleSpan{}.Holds(132000));
}

} // namespace
} // namespace kardeno::test
