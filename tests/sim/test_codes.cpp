// The simulated signals' codes: a run of samples at once gives, bit for bit,
// what the one-sample functions give, and the sine holds at any phase.
#include "sim/codes.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace kardeno::sim;

namespace {

TSignal WithHarmonics(TSignal s) {
    s.Harmonics[0] = 0.3;  // second
    s.Harmonics[3] = -0.1; // fifth
    s.Harmonics[8] = 0.05; // tenth
    return s;
}

TEST(SimCodes, ARunGivesTheCodesSampleBySample) {
    const TSignal signals[] = {
        {TShape::Sine, 1000.0, 0.5, 0.0},
        {TShape::Square, 1000.0, 0.25, 0.0, 0.3},
        {TShape::Triangle, 7.0, 0.4, 0.1},
        {TShape::Dc, 0.0, 0.0, -0.3},
        WithHarmonics({TShape::Sine, 1234.5, 0.4, 0.05}),
        // Past full scale both ways: the codes stick at 0 and 255.
        {TShape::Sine, 50e3, 2.0, 0.0},
        {TShape::Triangle, 1e6, 1.5, -0.5},
    };
    // Moments from the start of the program's clock to days on, at the
    // fastest and a slow rate, odd counts leave a rest of single samples.
    const struct {
        double T0, Period;
        uint64_t N0;
        int32_t Count;
    } runs[] = {{0.001, 1 / 50e6, 0, 5003},
                {3600.123456, 1 / 50e6, 123456789, 4099},
                {864000.5, 1 / 100e3, 7, 1001},
                {5e6, 1 / 25.0, 1, 67}};
    for (const TSignal& signal : signals)
        for (const auto& r : runs)
            for (const bool noisy : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "shape " << static_cast<int>(signal.Shape) << " f "
                             << signal.Frequency << " t0 " << r.T0 << " noise " << noisy);
                const TCodeRun run{signal, r.T0, r.Period, 128 / 0.8, 0x1234567887654321ull, noisy};
                std::vector<uint8_t> once(static_cast<size_t>(r.Count)), each(once.size());
                CodesOfRun(run, r.N0, r.Count, once.data());
                CodesOfRunOneByOne(run, r.N0, r.Count, each.data());
                ASSERT_EQ(once, each);
            }
}

TEST(SimCodes, TheSineHoldsAtAnyPhase) {
    // Whole periods far past 2^31 quarter periods: a 1 kHz sine after a week
    // of the program's clock, a 1 MHz one after ten minutes.
    for (const double whole : {0.0, 1e3, 1e9, 6.048e8, 1e12}) {
        for (const double part : {0.0, 0.1, 0.25, 0.4, 0.5, 0.75, 0.9}) {
            const double phase = whole + part;
            EXPECT_NEAR(SineOfPhase(phase), std::sin(2 * std::numbers::pi * part), 1e-3)
                << whole << " + " << part;
        }
    }
}

} // namespace
