// Channel 2's inputs and the noise switch of the model.
#include "sim/instrument.h"

#include <set>

namespace kardeno::sim {
namespace {

TEST(SimChannelInputs, DcLevelsOfTheInputs) {
    struct {
        const char* what;
        TCh2Input input;
        int want; // code at the unprogrammed full scale 0.8 V: 128 + 160 * share
    } const cases[] = {
        {"BNC: the square's high level", TCh2Input::Bnc, 168},
        {"volt input at 0.2 V", TCh2Input::Volt, 160},
        {"5 mA of 20 mA", TCh2Input::Ampere, 160},
        {"750 ohm of 1000", TCh2Input::Ohm, 224},
    };
    for (const auto& c : cases) {
        TSimParams p;
        p.Noise = false;
        p.Channel[1] = {TShape::Square, 0.0, 0.25, 0.0};
        p.Ch2Input = c.input;
        p.VoltInput = {TShape::Dc, 0.0, 0.0, 0.2};
        p.Current = 0.005;
        p.Resistance = 750;
        TSimInstrument model(p);
        EXPECT_EQ(model.Code(2, 0), c.want) << c.what;
        EXPECT_EQ(model.Code(1, 0), 128) << c.what; // channel 1 keeps its own signal
    }
}

// The duty is shown by the voltmeter's records (tests/instruments/voltmeter/test_voltsim.cpp).
TEST(SimChannelInputs, NoiseSwitch) {
    std::set<int> noisy, quiet;
    for (bool noise : {true, false}) {
        TSimParams p;
        p.Noise = noise;
        p.Channel[0] = {TShape::Dc, 0.0, 0.0, 0.1};
        TSimInstrument model(p);
        for (uint64_t n = 0; n < 200; ++n)
            (noise ? noisy : quiet).insert(model.Code(1, n));
    }
    EXPECT_EQ(quiet, (std::set<int>{144}));
    EXPECT_TRUE(noisy.count(143) || noisy.count(145));
}

} // namespace
} // namespace kardeno::sim
