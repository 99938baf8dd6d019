/*
 * Pure helpers for the launcher that turn ini text, resolutions, parameters and frame positions
 * into values, without keeping any state.
 */
#include "launcher/launchtables.h"

#include "platform/sysutils.h"

#include <cctype>
#include <charconv>

namespace kardeno {

int32_t HardwareAddressOfInterface(std::string_view text) {
    static constexpr std::pair<std::string_view, int32_t> Words[] = {
        {"LPT1", 888}, {"LPT2", 632}, {"LPT3", 956}, {"USB", 0}, {"Bus", 0}};
    // The order of the table decides, not the place in the text: "LPT2 LPT1" gives 888. The search
    // is case-sensitive.
    for (const auto& [word, address] : Words)
        if (text.find(word) != std::string_view::npos) return address;
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be the number: "888x", an empty text and a value beyond 32 bits all give
    // 0.
    if (ec != std::errc() || end != last || first == last) return 0;
    return value;
}

std::optional<Extended> MaxDisplayGainOfResolution(int bits) {
    switch (bits) {
    case 8:
        return 4;
    case 12:
        return 10;
    case 14:
        return 160;
    case 16:
        return 2560;
    default:
        return std::nullopt;
    }
}

std::string JoinCommandLine(const std::vector<std::string>& params) {
    std::string joined;
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += params[i];
    }
    return Trim(joined);
}

std::string LauncherTitle(const std::string& modelName, bool found, const std::string& accessPath,
                          uint32_t serial, const std::string& notFoundText,
                          const std::string& programText) {
    std::string title = modelName + " (";
    title += found ? accessPath : notFoundText;
    // The serial number depends on the path text containing "USB" in capitals.
    if (found && accessPath.find("USB") != std::string::npos)
        title += ", SN# " + std::to_string(serial);
    return title + ") " + programText;
}

TLauncherRow LayoutLauncherRow(int frameLeft, int frameTop, const std::array<bool, 8>& visible) {
    TLauncherRow row;
    row.Top = frameTop + 5;
    int left = frameLeft + 5;
    // Scope to Generator follow each other; Settings, Info and Exit keep 5
    // pixels from the button before.
    for (int i = 0; i < TLauncherRow::Count; ++i) {
        // With frameLeft 0 and all buttons visible, Settings starts at 310, Info at 375 and Exit
        // at 440, so FormWidth is 512. The gaps are added even for hidden buttons.
        if (i == 5) left += 5;
        if (i >= 6) left += 5;
        row.Lefts[i] = left;
        if (visible[i]) left += TLauncherRow::ButtonWidth;
    }
    row.FormWidth = row.Lefts[7] + TLauncherRow::ButtonWidth + 12;
    return row;
}

} // namespace kardeno
