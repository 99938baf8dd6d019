// Trace buffers that are never shown, for the recorder's drawing tests.
#pragma once

#include "instruments/shared/drawing.h"

#include <string>
#include <vector>

namespace kardeno::test {

// Drawing calls are turned into text in Calls, in the order they arrive, so a test can compare the
// sequence; the XY calls leave no entry. Visible keeps the last state set for a slot and reads
// false until then.
class TTransTestSink : public TTraceSink {
public:
    int W = 502, H = 258;
    TTraceSlots Slots;
    TBoundedArray<bool, 1, 9> Visible{};
    std::vector<std::string> Calls;

    int Width() const override { return W; }
    int Height() const override { return H; }
    TTraceBuffer& TraceData(int slot) override { return Slots[slot]; }
    void SetTraceVisible(int slot, bool visible) override { Visible[slot] = visible; }
    void SetXYPoints(int32_t) override {}
    void DrawTrace(int slot) override { Calls.push_back("DrawTrace " + std::to_string(slot)); }
    void DrawXY(int) override {}
    void RecalibrateColors() override { Calls.push_back("RecalibrateColors"); }
};

} // namespace kardeno::test
