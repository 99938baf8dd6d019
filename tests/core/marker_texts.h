// Marker texts in place of a language module: app text N reads "a" + N,
// menu text N "m" + N, menu text 0 "-" and menu text 5 "..."; a test sets
// single slots in App and Menu.
#pragma once

#include "core/langdef.h"

#include <cstdint>
#include <map>
#include <string>

namespace kardeno::test {

class TMarkerTexts : public TTestTextSource {
public:
    TMarkerTexts() = default;
    explicit TMarkerTexts(std::map<int32_t, std::string> app) : App(std::move(app)) {}
    std::map<int32_t, std::string> App;
    std::map<int32_t, std::string> Menu;
    std::string AppText(int32_t offset) const override {
        auto it = App.find(offset);
        return it != App.end() ? it->second : "a" + std::to_string(offset);
    }
    std::string MenuText(int32_t offset) const override {
        auto it = Menu.find(offset);
        if (it != Menu.end()) return it->second;
        if (offset == 0) return "-";
        if (offset == 5) return "...";
        return "m" + std::to_string(offset);
    }
};

} // namespace kardeno::test
