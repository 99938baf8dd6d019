// The driver's USB conversation that fuzz_usbanswers answers with arbitrary
// bytes and fuzz_make_corpus records from the simulated instrument.
#pragma once

#include "driver/adkx520.h"
#include "driver/usbaccess.h"

#include "fuzz_support.h"

#include <cstdint>
#include <vector>

namespace kardeno::fuzz {

// Searches the instrument (memory probe, model code, memory image, hardware
// calibration); when found, reads registers, polls the streaming, reads the
// sample memory, a record and the memory image again. True when found.
inline bool TalkToUsbInstrument(TKX520& driver) {
    if (!driver.SearchInstrument()) return false;
    Check(driver.sInterface == "USB", "found elsewhere than on USB");
    auto* path = dynamic_cast<TUsbAccessPath*>(&driver.Path());
    Check(path != nullptr, "no USB access path");
    for (uint8_t reg : {0, 33, 63})
        path->FReadRegister(reg);
    TUsbStreamSample sample;
    path->StreamingPoll(sample);
    std::vector<uint16_t> buffer(4096);
    path->ReadSampleMemory(1000, buffer.data());
    path->FReadRecord();
    path->FReadMemoryImage();
    driver.ReadHardwareCalibration();
    return true;
}

} // namespace kardeno::fuzz
