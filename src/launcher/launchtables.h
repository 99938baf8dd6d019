// The launcher's small tables: the interface text of the program ini file as
// a port address, the display gain limit by converter resolution, the file
// name of a split command line, the launcher's title and its button row.
#pragma once

#include "core/global.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// The port address asked for by the interface text: the first of "LPT1"
// 888, "LPT2" 632, "LPT3" 956, "USB" 0, "Bus" 0 that the text contains;
// otherwise the text as a decimal integer, 0 when it is none. Only a request:
// ports are used only at bases the instrument search found.
int32_t HardwareAddressOfInterface(std::string_view text);

// The upper display gain for a converter resolution: 8 bits 4, 12 bits 10,
// 14 bits 160, 16 bits 2560; nothing for any other resolution.
std::optional<Extended> MaxDisplayGainOfResolution(int bits);

// The parameters joined with single blanks and trimmed: a name with blanks
// that the shell split.
std::string JoinCommandLine(const std::vector<std::string>& params);

// The launcher's caption: model name, then in parentheses the access path
// (or notFoundText when nothing was found) with ", SN# serial" for a USB
// instrument, then programText.
std::string LauncherTitle(const std::string& modelName, bool found, const std::string& accessPath,
                          uint32_t serial, const std::string& notFoundText,
                          const std::string& programText);

// The button row of the launcher: Scope, Volt, Trans, Spectrum, Generator,
// Settings, Info, Exit in this order, each 60 × 50.
struct TLauncherRow {
    static constexpr int Count = 8;
    static constexpr int ButtonWidth = 60;
    static constexpr int ButtonHeight = 50;
    std::array<int, Count> Lefts{};
    int Top = 0;
    int FormWidth = 0; // the Exit button's right edge + 12
};
// The row inside a frame whose left and top are given; a hidden button takes
// no room (the next one starts at its left).
TLauncherRow LayoutLauncherRow(int frameLeft, int frameTop, const std::array<bool, 8>& visible);

} // namespace kardeno
