/*
 * Settles each channel's input range by matching programmed words against relay tables and the
 * identification image. Register34, Latch and Serial each store what they decode and then run
 * Evaluate, so the pieces may arrive in any order, though nothing is decided before a relay word
 * is latched. RelayMatches narrows the twelve ranges, Evaluate picks among those left, and
 * FullScale turns the result into volts.
 */
#include "sim/frontend.h"

namespace kardeno::sim {

namespace {

// Ranges 1 to 3 share 0x24 and 10 to 12 share 0x40, so the relay word alone can leave several
// candidates.
constexpr uint8_t kCompactRelay[12] = {0x24, 0x24, 0x24, 0x04, 0x04, 0xA0,
                                       0x80, 0x80, 0x60, 0x40, 0x40, 0x40};
constexpr uint8_t kSecondRelay[12] = {0x42, 0x42, 0x42, 0x52, 0x12, 0x82,
                                      0x54, 0x14, 0x84, 0x58, 0x18, 0x88};
// Register-34 code of each range: channel 1 adds 1, channel 2 adds 2.
constexpr bool kRangeCodeSet[12] = {false, false, true, true, true, true,
                                    true,  true,  true, true, true, true};
// Later instruments drive relay bit 6 inverted.
constexpr uint16_t kLastPlainSerial = 10121;

} // namespace

TSimFrontEnd::TSimFrontEnd(const TSimParams& params, const std::vector<uint8_t>& image)
    : FParams(params), FImage(image) {}

double TSimFrontEnd::FullScale(int channel) const {
    const int r = Range(channel);
    return r >= 1 && r <= 12 ? kRangeFullScale[r - 1] : FParams.FullScale;
}

void TSimFrontEnd::Register34(uint8_t value) {
    FHaveRegister34 = true;
    FRegister34 = value;
    Evaluate(1);
    Evaluate(2);
}

void TSimFrontEnd::Latch(uint8_t value, uint8_t select) {
    for (int channel : {1, 2}) {
        if (!(select & (channel == 1 ? 1 : 8))) continue;
        TChannelState& s = FChannel[Index(channel)];
        uint8_t v = value;
        if (FParams.Compact) {
            s.Dc = (v & 0x08) != 0;
            s.DoubleRate = (v & 0x01) != 0;
            s.Relay = static_cast<uint8_t>(v & ~0x09);
        } else {
            // Applied to the channel's own copy, since one strobe may select both channels; a raw
            // 0x02 becomes the 0x42 of ranges 1 to 3.
            if (FParams.Serial > kLastPlainSerial) v ^= 0x40;
            s.Dc = (v & 0x01) != 0;
            s.DoubleRate = (v & 0x20) != 0;
            s.Relay = static_cast<uint8_t>(v & ~0x21);
        }
        s.HaveRelay = true;
        Evaluate(channel);
    }
}

void TSimFrontEnd::Serial(const TSerialWord& word) {
    if (FParams.Compact && word.Count == 16 && !(word.Bits & 0x8000)) {
        // The range DAC word of a serial pair.
        const int channel = word.Select & 4 ? 1 : word.Select & 32 ? 2 : 0;
        if (channel == 0) return;
        TChannelState& s = FChannel[Index(channel)];
        s.HaveDacWord = true;
        s.DacWord = static_cast<uint16_t>(word.Bits);
        Evaluate(channel);
    } else if (!FParams.Compact && word.Count == 11 && ((word.Bits >> 8) & 7) == 2) {
        const int channel = word.Select & 2 ? 1 : word.Select & 16 ? 2 : 0;
        if (channel == 0) return;
        TChannelState& s = FChannel[Index(channel)];
        s.HaveReference = true;
        s.Reference = static_cast<uint8_t>(word.Bits & 0xFF);
        Evaluate(channel);
    }
}

bool TSimFrontEnd::RelayMatches(int range, int channel) const {
    const TChannelState& s = FChannel[Index(channel)];
    if (!FParams.Compact) return kSecondRelay[range - 1] == s.Relay;
    // The compact words stay apart with bit 6 either way.
    const uint8_t word = kCompactRelay[range - 1];
    if (word != s.Relay && (word ^ 0x40) != s.Relay) return false;
    // Until register 34 is written the relay word decides alone. Afterwards 0x24 with the
    // channel's bit set leaves range 3, and with it clear ranges 1 and 2.
    if (!FHaveRegister34) return true;
    const uint8_t bit = channel == 1 ? 1 : 2;
    return kRangeCodeSet[range - 1] == ((FRegister34 & bit) != 0);
}

void TSimFrontEnd::Evaluate(int channel) {
    TChannelState& s = FChannel[Index(channel)];
    if (!s.HaveRelay) return;
    const int c = Index(channel);
    int first = 0, exact = 0;
    for (int r = 1; r <= 12; ++r) {
        if (!RelayMatches(r, channel)) continue;
        if (first == 0) first = r;
        if (FParams.Compact) {
            // Channel 1's entries start at byte 20 and channel 2's at 68, four bytes per range
            // with the high byte first: range 3 of channel 1 is at 28 and 29.
            const int at = (c == 0 ? 20 : 68) + (r - 1) * 4;
            const uint16_t dac = static_cast<uint16_t>(FImage[at] << 8 | FImage[at + 1]);
            if (s.HaveDacWord && dac == s.DacWord && exact == 0) exact = r;
        } else {
            const int at = (c == 0 ? 20 : 176) + (r - 1) * 12;
            if (s.HaveReference && FImage[at] == s.Reference && exact == 0) exact = r;
        }
    }
    // Without an exact match the lowest range with a fitting relay word stands in, until a later
    // word settles it.
    const int range = exact != 0 ? exact : first;
    // Words that fit no range leave the previous one in force.
    if (range == 0 || range == s.Range) return;
    s.Range = range;
    if (OnLog) OnLog("Range " + std::to_string(channel) + " " + std::to_string(range));
}

} // namespace kardeno::sim
