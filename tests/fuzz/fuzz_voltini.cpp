// Reads arbitrary bytes as the voltmeter's sections of a settings file, for
// four channels. Nothing may throw while reading, and what was read lies
// within the limits the window relies on: word indices within their tables,
// precision 0..6, impedance 0.00001..20000, units gain -10000..10000,
// hysteresis 1..1000, tones the speaker can sound, a units text of at most
// 20 characters, a usable frequency range.
#include "fuzz_support.h"
#include "instruments/voltmeter/subvolt.h"

#include <cmath>
#include <cstdint>
#include <string_view>

using namespace kardeno;
using kardeno::fuzz::Check;

namespace {

bool Tone(uint16_t f) {
    for (uint16_t t : {0, 100, 200, 500, 1000, 2000, 5000, 10000})
        if (f == t) return true;
    return false;
}

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = kardeno::fuzz::WriteTempFile(
        "volt.set", std::string_view(reinterpret_cast<const char*>(data), size));
    TVoltFileState s;
    const TVoltFileRequest q = ReadVoltmeterSections(path, s, 4, true, false);
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& r = s.Displays[c][d];
            Check(r.byMeasurement <= 10, "measurement index");
            Check(r.byDisplayValue <= 17, "display value index");
            Check(r.nUnitsOfMeasure >= -1 && r.nUnitsOfMeasure <= 11, "units index");
            Check(CodePoints(r.sUnitsOfMeasure) <= 20, "units text too long");
            Check(r.nNumbersPrecision >= 0 && r.nNumbersPrecision <= 6, "precision");
            Check(r.rImpedance >= 0.00001L && r.rImpedance <= 20000, "impedance");
            Check(r.rUnitsGain >= -10000 && r.rUnitsGain <= 10000, "units gain");
            Check(r.rHysteresis >= 1 && r.rHysteresis <= 1000, "hysteresis");
            for (Extended v :
                 {r.rRelativeValue, r.rLowValue, r.rHighValue, r.rMinValue, r.rMaxValue})
                Check(std::isfinite(v), "a number that is no number");
        }
    Check(Tone(s.wLowSound) && Tone(s.wHighSound) && Tone(s.wPassSound) && Tone(s.wFailSound),
          "tone");
    Check(s.bySoundDevice <= 1, "sound device without its output");
    Check(std::isfinite(q.rMeasuringTime), "time");
    Check(q.Range != TVoltFrequencyRange::Fixed || std::isfinite(q.rFrequency), "frequency");
    return 0;
}
