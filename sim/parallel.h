// The simulated instrument behind a parallel port.
//
// TParallelDecoder turns the bytes written to the data and control registers
// into the model's operations, the way the instrument's port logic does:
//   - control 4 -> 12 takes the data byte as register number, 4 -> 6 writes
//     the data byte to that register. Repeated writes of the same value (Slow
//     IO) therefore act once;
//   - the status register answers according to the mode the driver set:
//     while register 61 holds 71 (sample read-out) data 0xFC shows the low
//     and 0xFF the high nibble of the current sample in bits 3..6, and data
//     0xFF -> 0xFE clocks to the next sample; otherwise data 0xFE shows the
//     high and 0xFC the low nibble of the register named in register 60.
//   - the data register reads back the last byte written.
//
// TSimPortBackend is the port backend of the simulator: it lists one port,
// parport0 (LPT1) at 888, and always claims it.
#pragma once

#include "platform/portaccess.h"
#include "sim/instrument.h"

#include <memory>

namespace kardeno::sim {

class TParallelDecoder {
public:
    explicit TParallelDecoder(TSimInstrument& model) : FModel(model) {}
    // Inline: the record read-out runs six of these per sample.
    void Write(TPortRegister reg, uint8_t value) {
        if (reg == prData) {
            const uint8_t before = FData;
            FData = value;
            // The record read-out clocks on 0xFF -> 0xFE, the slow-sampling
            // read-back on 0xFF -> 0x00.
            if (before == 0xFF && (value == 0xFE || value == 0) &&
                FModel.Register(61) == kReadoutMode)
                FModel.ReadoutStep();
        } else if (reg == prControl) {
            Control(value);
        }
    }
    // The cycles one by one, except the record read-out's sample cycle (low
    // nibble at 0xFC, 0xFE, high nibble at 0xFF, clock at 0xFE), whose run
    // takes the samples at once.
    void RunCycles(std::span<const TPortStep> cycle, int32_t count, uint8_t* reads);
    uint8_t Read(TPortRegister reg) {
        if (reg == prStatus && FModel.Register(61) == kReadoutMode) {
            if (FData == 0xFC) return NibbleOnStatus(FModel.ReadoutSample());
            if (FData == 0xFF) return NibbleOnStatus(FModel.ReadoutSample() >> 4);
            return 0;
        }
        return ReadOther(reg);
    }

private:
    static constexpr uint8_t kReadoutMode = 71;
    static uint8_t NibbleOnStatus(uint8_t nibble) {
        return static_cast<uint8_t>((nibble & 15) << 3);
    }
    void Control(uint8_t value);
    uint8_t ReadOther(TPortRegister reg);

    TSimInstrument& FModel;
    uint8_t FData = 0;
    uint8_t FControl = 4;
    uint8_t FAddress = 0;
};

class TSimPortBackend : public TPortBackend {
public:
    explicit TSimPortBackend(std::shared_ptr<TSimInstrument> model);
    TSimInstrument& Model() { return *FModel; }
    std::shared_ptr<TSimInstrument> SharedModel() const { return FModel; }

    std::vector<TParallelPortInfo> ListPorts() override;
    bool Claim(const TParallelPortInfo& port) override;
    void Release() override {}
    void Write(TPortRegister reg, uint8_t value) override { FDecoder.Write(reg, value); }
    uint8_t Read(TPortRegister reg) override { return FDecoder.Read(reg); }
    void RunCycles(std::span<const TPortStep> cycle, int32_t count, uint8_t* reads) override {
        FDecoder.RunCycles(cycle, count, reads);
    }
    bool Usable() override { return true; }
    bool Simulated() const override { return true; }

private:
    std::shared_ptr<TSimInstrument> FModel;
    TParallelDecoder FDecoder;
};

} // namespace kardeno::sim
