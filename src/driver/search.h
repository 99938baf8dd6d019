// Instrument search, identification and release.
//
// TKX520::SearchInstrument tries the parallel ports first (the port in
// nHardwareAddress, then LPT1, LPT2, LPT3 in that order, skipping absent
// ports) and the USB instrument second, identifies the instrument from its
// identification memory and leaves in the driver its type, name, interface,
// access path, memory generation, serial number, capability flags and
// generator presence. A found instrument gets the range tables, the
// calibration start values, its hardware calibration and the generator start
// values (output on, DC, 0.2 Hz, amplitude and offset 0, output off); a
// failed search stops the polling timer.
//
// A parallel-port instrument keeps its port claimed (OpenLptDevice) until
// the next search or release. ReleaseInstrument puts the front end into its
// safe state (both channels at 80 V, channel 2 through its volt function),
// gives the port back and closes the USB device; its update bracket stays
// open, as the driver is going away.
//
// The member functions are declared in adkx520.h; this header holds the
// model table.
#pragma once

#include <cstdint>
#include <string>

namespace kardeno {

struct TInstrumentModel {
    uint8_t Code;     // identification memory byte 5
    const char* Name; // model name without " AWG"
    uint8_t Type;     // byInstrumentType
    bool DoubleRate;  // can sample one channel at twice the top rate
};

inline constexpr TInstrumentModel kInstrumentModels[] = {
    {64, "MRV520", 10, false},      {65, "Model 7340", 11, false}, {66, "KX520", 9, true},
    {67, "Aroscan 400", 12, false}, {68, "DL520", 17, false},
};

// The model of a byte-5 code, or null.
const TInstrumentModel* FindInstrumentModel(uint8_t code);

inline constexpr const char* kGeneratorSuffix = " AWG";
inline constexpr uint8_t kNoModelCode = 127;

} // namespace kardeno
