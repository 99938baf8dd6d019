// Shared by the tests of the driver's dialogs: the platform's core fixture,
// language texts that name their own offset ("t1515"), installed as the
// dialogs' texts, and a driver that is searched on the simulated instrument
// (LPT1) or on nothing.
#pragma once

#include "core/langdef.h"
#include "dialogs/message.h"
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/parallel.h"
#include "sim/usbadapter.h"

#include <memory>
#include <string>
#include <string_view>

namespace kardeno::test {

inline void PutAppText(TLanguageTexts& t, int offset, std::string_view text) {
    uint8_t* r = t.AppStrings().data();
    r[offset] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        r[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

// Notes the parallel-port list each search starts from.
class TListingDriver : public TKX520 {
public:
    std::array<int32_t, 3> ListAtSearch{};
    bool SearchInstrument() override {
        ListAtSearch = PortBaseAddresses();
        return TKX520::SearchInstrument();
    }
    // Counts the applications instead when asked (tables that no
    // instrument's words could hold).
    bool bCountApplications = false;
    int Applications = 0;
    void ApplyCalibration() override {
        if (!bCountApplications) return TKX520::ApplyCalibration();
        ++Applications;
    }
};

class DriverDialogFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        for (int offset :
             {1302, 1373, 1444, 1515,  1586,  1657,  1870,  1941,  2012,  2083,  2145,
              2176, 6765, 6796, 14497, 14608, 14719, 14830, 14941, 36808, 36919, 38162})
            PutAppText(Texts, offset, "t" + std::to_string(offset));
        SetDialogTexts(&Texts, lEnglish);
        UsbAccess().SetBackend(std::make_unique<TModelUsbBackend>());
        SavedBases = PortBaseAddresses();
        Hw = std::make_unique<TListingDriver>();
    }
    void TearDown() override {
        Hw.reset();
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        PortBaseAddresses() = SavedBases;
        SetDialogTexts(nullptr, lEnglish);
        CoreFixture::TearDown();
    }
    // The simulated instrument on the parallel ports, or no port at all.
    void Simulate(bool present) {
        if (present)
            PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(
                std::make_shared<sim::TSimInstrument>(sim::TSimParams{})));
        else
            PortAccess().SetBackend(std::make_unique<sim::TSimNoPortBackend>());
    }

    TLanguageTexts Texts{"/nonexistent"};
    std::unique_ptr<TListingDriver> Hw;
    std::array<int32_t, 3> SavedBases{};
};

} // namespace kardeno::test
