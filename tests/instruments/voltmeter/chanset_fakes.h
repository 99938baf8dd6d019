// Fake settings and driver for the channel settings dialog's working copy:
// the settings record every setter call in order.
#pragma once

#include "instruments/voltmeter/chanset.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace kardeno::test {

// Stands in for the instrument driver and the stored settings that the dialog's working copy reads
// and writes. The driver fake answers from public fields that a test sets beforehand, and it has
// no setters. The settings fake keeps one value per channel; its setters first append the call as
// text to Calls and then store the value, so a test can check the order of writes as well as the
// final state. Reads are not logged. Both fakes hold their own Auto and Dc arrays, so a test can
// let driver and settings disagree and see which one is used.
class FakeChannelDriver : public TChannelDriverInfo {
public:
    int Channels = 2;
    bool DcLevel = true;
    TBoundedArray<bool, 1, 4> Auto{};
    TBoundedArray<Extended, 1, 4> Dc{};
    TBoundedArray<Extended, 1, 4> Limit{{4, 4, 4, 4}};
    TBoundedArray<uint8_t, 1, 4> Figures{{1, 1, 1, 1}};
    // Range i at index i; ranges 1..10.
    std::array<Extended, 11> Ranges{0, 0.1L, 0.2L, 0.4L, 0.8L, 2, 4, 8, 20, 40, 80};

    int ChannelCount() const override { return Channels; }
    bool HasDcLevel() const override { return DcLevel; }
    bool GetAutoRanging(int c) const override { return Auto[c]; }
    Extended GetDcLevel(int c) const override { return Dc[c]; }
    Extended GetDcLevelLimit(int c) const override { return Limit[c]; }
    uint8_t GetNrSignificantFigures(int c) const override { return Figures[c]; }
    // An index outside 0..10 gives 0 instead of reading past the array, and slot 0 is itself a 0
    // filler, so index 4 gives 0.8 and index 11 gives 0.
    Extended GetRangeByIndex(int i) const override {
        return i >= 0 && i <= 10 ? Ranges[static_cast<size_t>(i)] : 0;
    }
};

class FakeChannelSettings : public TChannelSettingsAccess {
public:
    TMeasureMode Mode = mCh12;
    TBoundedArray<Extended, 1, 4> Sensitivity{{8, 8, 8, 8}};
    TBoundedArray<bool, 1, 4> Auto{};
    TBoundedArray<uint8_t, 1, 4> Coupling{{1, 1, 1, 1}};
    TBoundedArray<Extended, 1, 4> Dc{};
    std::vector<std::string> Calls;

    TMeasureMode MeasureMode() const override { return Mode; }
    void SetMeasureMode(TMeasureMode mode) override {
        Log("SetMeasureMode", mode);
        Mode = mode;
    }
    bool ChannelMeasureFlag(int c) const override {
        // XY has to be tested before the bit rule below, because it measures channels 1 and 2
        // without being a set of channel bits.
        if (Mode == mXY) return c <= 2;
        // Channel c is bit c - 1: mode 5 shifted by 2 leaves 1, so channel 3 is measured, while
        // shifted by 1 it leaves an even 2, so channel 2 is not.
        return Mode <= mCh1234 && ((Mode >> (c - 1)) & 1u) != 0;
    }
    Extended GetSensitivity(int c) const override { return Sensitivity[c]; }
    void SetSensitivity(int c, Extended v) override {
        Log("SetSensitivity", c, v);
        Sensitivity[c] = v;
    }
    bool GetAutoRanging(int c) const override { return Auto[c]; }
    void SetAutoRanging(int c, bool on) override {
        Log("SetAutoRanging", c, on);
        Auto[c] = on;
    }
    uint8_t GetCoupling(int c) const override { return Coupling[c]; }
    void SetCoupling(int c, uint8_t v) override {
        Log("SetCoupling", c, v);
        Coupling[c] = v;
    }
    Extended GetDCLevel(int c) const override { return Dc[c]; }
    void SetDCLevel(int c, Extended v) override {
        Log("SetDCLevel", c, v);
        Dc[c] = v;
    }

private:
    // Builds one text per call, such as "SetSensitivity(1,0.8)". The unary plus promotes uint8_t
    // to int, which would otherwise print as a character, and the separator is empty before the
    // first argument. The stream keeps its default six significant digits, so 0.8000001 is logged
    // as 0.8, and bools appear as 0 or 1.
    template <class... A> void Log(const char* name, A... args) {
        std::ostringstream s;
        s << name << "(";
        const char* sep = "";
        ((s << sep << +args, sep = ","), ...);
        s << ")";
        Calls.push_back(s.str());
    }
};

} // namespace kardeno::test
