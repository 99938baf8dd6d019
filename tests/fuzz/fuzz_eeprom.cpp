// Reads arbitrary bytes as the identification memory image (cut or padded
// with zeros to its 4,097 bytes) with both generations' layouts: serial
// number, calibration date, generator flag and every calibration word
// reader. Nothing may crash or read outside the image; positions outside it
// raise ERangeError. The driver reads its tables from an image in
// fuzz_usbanswers.
#include "driver/eeprom.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace kardeno;
using kardeno::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryImage image{};
    std::memcpy(image.data(), data, std::min(size, image.size()));

    Check(SerialNumberFromImage(image) == image[222] + 256 * image[223], "the serial number");
    Check(GeneratorPresentInImage(image) == (image[224] == 0), "the generator flag");
    const TDateTime date = CalibrationDate(image);
    Check(std::isfinite(double(date)), "the calibration date");
    for (int32_t position : {-1, kImageBytes, kImageBytes + 1}) {
        bool raised = false;
        try {
            ImageWord(image, position);
        } catch (const ERangeError&) {
            raised = true;
        }
        Check(raised, "a position outside the image");
    }

    for (bool compact : {true, false}) {
        TMemoryCalWords memory;
        ReadFrontEndEntries(image, compact, 1, memory);
        ReadFrontEndEntries(image, compact, 2, memory);
        ReadGeneratorEntries(image, compact, memory);
        ReadAnalogTriggerWords(image, compact, memory);
        ReadLevelWords(image, compact, memory);
        ReadDoubleRateCorrection(image, compact, memory);
    }
    return 0;
}
