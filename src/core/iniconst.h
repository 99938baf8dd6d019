// The words by which trigger sources, trigger kinds and channel sections
// appear in settings and calibration files.
#pragma once

#include "core/global.h"

#include <span>
#include <string_view>

namespace kardeno {

// Indexed by TTrigSource.
inline constexpr TBoundedArray<std::string_view, 0, 15> TrigSourceNames{
    {"Ch1", "Ch2", "Ch3", "Ch4", "External", "Analog external", "And", "Or", "Xor", "NoTrig",
     "NeverTrig", "PxiExt", "GenStart", "GenStop", "GenNew", "Unknown"}};

// Indexed by TTrigKind.
inline constexpr TBoundedArray<std::string_view, 0, 11> TrigKindNames{
    {"Rising", "Falling", "InWindow", "OutWindow", "TVLine", "TVFieldOdd", "TVFieldEven", "Net",
     "NthPulse", "PulseLargerM", "PulseSmallerM", "Glitch"}};

// Channel sections of the calibration file, indexed 1..15.
inline constexpr TBoundedArray<std::string_view, 1, 15> ChannelNames{
    {"Ch1", "Ch2", "Ch3", "Ch4", "Ch5", "Ch6", "Ch7", "Ch8", "Ch9", "Ch10", "Ch11", "Ch12", "Ch13",
     "Ch14", "Ch15"}};

// The index of the first entry, from the table's lowest index up, that equals
// word without regard to case; LowIndex - 1 when none does.
int IndexOfName(std::span<const std::string_view> names, int lowIndex, std::string_view word);

template <int Low, int High>
int IndexOfName(const TBoundedArray<std::string_view, Low, High>& table, std::string_view word) {
    return IndexOfName(table.Items, Low, word);
}

} // namespace kardeno
