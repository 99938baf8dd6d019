#include "sim/parallel.h"

namespace kardeno::sim {

namespace {
constexpr uint8_t kStreamingMode = 166;
} // namespace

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
    if (FData == 0xFE) return NibbleOnStatus(FModel.ReadRegister(FModel.Register(60)) >> 4);
    if (FData == 0xFC) return NibbleOnStatus(FModel.ReadRegister(FModel.Register(60)));
    return 0;
}

TSimPortBackend::TSimPortBackend(std::shared_ptr<TSimInstrument> model)
    : FModel(model ? std::move(model) : std::make_shared<TSimInstrument>()), FDecoder(*FModel) {}

std::vector<TParallelPortInfo> TSimPortBackend::ListPorts() {
    return {{0, "simulated LPT1", 888}};
}

bool TSimPortBackend::Claim(const TParallelPortInfo& port) {
    return port.Number == 0;
}

} // namespace kardeno::sim
