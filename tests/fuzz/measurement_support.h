// What the measurement fuzz target and its seed writer share: a launcher of
// real settings and the few texts the files use with a two-channel driver, kept for
// the process, and the input layout: the measurement settings file, the
// separator line, then the data file's bytes.
#pragma once

#include "../core/fake_services.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "platform/portaccess.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kardeno::fuzz {

inline constexpr std::string_view kDataSeparator = "\n#kardeno-data-file#\n";

struct TMeasurementWorld {
    TMeasurementWorld() {
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        Services = std::make_unique<test::TFakeLauncherServices>();
        Services->Hardware = Driver.get();
        Services->Texts = std::make_unique<TLanguageTexts>("/nonexistent");
        for (const auto& [offset, text] : {std::pair<int, std::string_view>{5420, "dat"},
                                           {5424, "geg"},
                                           {5428, "ref"},
                                           {6442, "Scope"},
                                           {6451, "Recorder"},
                                           {6460, "Spectrum"}}) {
            uint8_t* r = Services->Texts->AppStrings().data();
            r[offset] = static_cast<uint8_t>(text.size());
            for (size_t i = 0; i < text.size(); ++i)
                r[offset + 1 + i] = static_cast<uint8_t>(text[i]);
        }
    }
    std::unique_ptr<TKX520> Driver;
    std::unique_ptr<test::TFakeLauncherServices> Services;
};

// The world of the process (held in a static, so leak checks see it).
inline TMeasurementWorld& World() {
    static TMeasurementWorld* world = new TMeasurementWorld;
    return *world;
}

} // namespace kardeno::fuzz
