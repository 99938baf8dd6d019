/*
 * Turns port traffic from a driver into operations on the simulated instrument. Steps arrive
 * singly or as whole cycles, and between them the decoder keeps the last data byte, the last
 * control byte and the selected register. A status read depends on that data byte and on registers
 * 60 and 61, so a driver has to set these first.
 */
#include "sim/parallel.h"

#include <algorithm>
#include <iterator>

namespace kardeno::sim {

namespace {
constexpr uint8_t kStreamingMode = 166;
} // namespace

// Acts on the change of the control byte, so the data byte must be in place before the edge. The
// selection keeps the low six bits: data 100 selects register 36.
void TParallelDecoder::Control(uint8_t value) {
    const uint8_t before = FControl;
    FControl = value;
    if (before == 4 && value == 12)
        FAddress = FData & 63;
    else if (before == 4 && value == 6)
        FModel.WriteRegister(FAddress, FData);
}

uint8_t TParallelDecoder::ReadOther(TPortRegister reg) {
    switch (reg) {
    case prData:
        return FData;
    case prControl:
        return FControl;
    case prStatus:
        break;
    }
    const uint8_t named = FModel.Register(60);
    if (FModel.Register(61) == kStreamingMode && named <= 1) {
        // The newest slow-sampling sample of channel 1 (60 = 1) or 2 (60 = 0).
        FModel.Advance();
        const uint8_t sample = FModel.MemoryCode(named == 1 ? 1 : 2, FModel.WritePosition());
        if (FData == 0xFC) return NibbleOnStatus(sample);
        if (FData == 0xFE) return NibbleOnStatus(sample >> 4);
        return 0;
    }
    // A register value of 0xA7 reads as 0x50 at data 0xFE and as 0x38 at data 0xFC.
    if (FData == 0xFE) return NibbleOnStatus(FModel.ReadRegister(FModel.Register(60)) >> 4);
    if (FData == 0xFC) return NibbleOnStatus(FModel.ReadRegister(FModel.Register(60)));
    return 0;
}

void TParallelDecoder::RunCycles(std::span<const TPortStep> cycle, int32_t count, uint8_t* reads) {
    // Without this return, an empty run in read-out mode would still set the data register to 0xFE
    // below.
    if (count <= 0) return;
    constexpr TPortStep kSampleCycle[] = {{prData, false, 0xFC}, {prStatus, true, 0},
                                          {prData, false, 0xFE}, {prData, false, 0xFF},
                                          {prStatus, true, 0},   {prData, false, 0xFE}};
    // The matched cycle has no control write, so Control cannot change register 61 during the run.
    const bool sampleCycle =
        FModel.Register(61) == kReadoutMode && cycle.size() == std::size(kSampleCycle) &&
        std::equal(cycle.begin(), cycle.end(), std::begin(kSampleCycle),
                   [](const TPortStep& a, const TPortStep& b) {
                       return a.Reg == b.Reg && a.Read == b.Read && (a.Read || a.Value == b.Value);
                   });
    if (!sampleCycle) {
        for (int32_t k = 0; k < count; ++k)
            for (const TPortStep& step : cycle) {
                if (step.Read)
                    *reads++ = Read(step.Reg);
                else
                    Write(step.Reg, step.Value);
            }
        return;
    }
    // Each cycle shows the sample at the read pointer, low nibble then high,
    // and clocks on to the next (0xFF -> 0xFE); the data register ends at
    // 0xFE.
    constexpr int32_t kRun = 4096;
    uint8_t codes[kRun];
    for (int32_t done = 0; done < count;) {
        // A count of 10000 runs as 4096, 4096 and 1808 samples; the last run splits into 28 blocks
        // of 64 and a rest of 16.
        const int32_t n = std::min(kRun, count - done);
        FModel.ReadoutRun(n, codes);
        // Blocks of a fixed length, which the compiler takes several codes at
        // a time (kRun is a multiple of it), then the rest.
        auto nibbles = [&reads, &codes](int32_t first, int32_t m) {
            for (int32_t k = first; k < first + m; ++k) {
                reads[2 * k] = NibbleOnStatus(codes[k]);
                reads[2 * k + 1] = NibbleOnStatus(codes[k] >> 4);
            }
        };
        constexpr int32_t kBlock = 64;
        int32_t k = 0;
        for (; k + kBlock <= n; k += kBlock)
            nibbles(k, kBlock);
        nibbles(k, n - k);
        reads += 2 * n;
        done += n;
    }
    // If 0xFF were left here, a following write of 0xFE or 0 would clock one sample too many.
    FData = 0xFE;
}

// FModel is declared before FDecoder, so the decoder's reference binds to a model that already
// exists, also when null was passed.
TSimPortBackend::TSimPortBackend(std::shared_ptr<TSimInstrument> model)
    : FModel(model ? std::move(model) : std::make_shared<TSimInstrument>()), FDecoder(*FModel) {}

std::vector<TParallelPortInfo> TSimPortBackend::ListPorts() {
    return {{0, "simulated LPT1", 888}};
}

bool TSimPortBackend::Claim(const TParallelPortInfo& port) {
    return port.Number == 0;
}

} // namespace kardeno::sim
