// The simulated analog front end: learns each channel's input range from
// what the driver sends and gives the full scale the model converts volts
// with.
//
// Compact generation: the range code of register 34, the relay latch word
// (latch 1 for channel 1, 8 for channel 2) and the range DAC word of the
// serial pair (chip select 4 or 32, the word without bit 15). Second
// generation: the relay latch word and, for the ranges that share one, the
// reference-level byte (front-end DAC sub-address 2, select 2 or 16). Words
// that tell ranges apart are looked up in the model's own identification
// image, which holds a distinct one per range.
//
// Until a channel's range is programmed its full scale is the parameters'.
#pragma once

#include "sim/instrument.h"

#include <functional>
#include <string>
#include <vector>

namespace kardeno::sim {

// Full scales of the input ranges 1..12 in volts.
inline constexpr double kRangeFullScale[12] = {0.02, 0.04, 0.1, 0.2, 0.4, 0.8, 2, 4, 8, 20, 40, 80};

class TSimFrontEnd {
public:
    // image: the model's identification memory contents.
    TSimFrontEnd(const TSimParams& params, const std::vector<uint8_t>& image);

    void Register34(uint8_t value);
    // A latch strobe (bits of select) with the latched value.
    void Latch(uint8_t value, uint8_t select);
    void Serial(const TSerialWord& word);

    // 1..12, or 0 before the range is programmed.
    int Range(int channel) const { return FChannel[Index(channel)].Range; }
    double FullScale(int channel) const;
    bool DcCoupled(int channel) const { return FChannel[Index(channel)].Dc; }
    // The channel's converter samples the other channel's input, between
    // that converter's samples (the doubled sample rate).
    bool DoubleRate(int channel) const { return FChannel[Index(channel)].DoubleRate; }

    // Receives a line for each range change ("Range 1 7").
    std::function<void(const std::string&)> OnLog;

private:
    struct TChannelState {
        int Range = 0;
        bool Dc = false;
        bool DoubleRate = false;
        bool HaveRelay = false;
        uint8_t Relay = 0; // latch word without the DC and double-rate bits
        bool HaveDacWord = false;
        uint16_t DacWord = 0; // compact range DAC word
        bool HaveReference = false;
        uint8_t Reference = 0; // second-generation reference byte
    };
    static int Index(int channel) { return channel == 1 ? 0 : 1; }
    void Evaluate(int channel);
    bool RelayMatches(int range, int channel) const;

    TSimParams FParams;
    std::vector<uint8_t> FImage;
    bool FHaveRegister34 = false;
    uint8_t FRegister34 = 0;
    TChannelState FChannel[2];
};

} // namespace kardeno::sim
