// Parses arbitrary bytes as a binary waveform data file of several record
// lengths; a file read in the current layout is written again byte for byte.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "instruments/files/fileio.h"

using namespace kardeno;

using fuzz::Check;

// Parses the same bytes under several record lengths and, where a record in the current layout is
// accepted, splits it into its eight sources and formats it again to compare with the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A file is 12 bytes and then 16 for each sample: 45 bytes give (45 - 12) / 16 = 2. The size
    // test prevents the unsigned subtraction from wrapping.
    const int32_t whole = size >= 12 ? static_cast<int32_t>((size - 12) / 16) : 0;
    for (int32_t length : {0, 1, 3, whole, whole + 1, -1, 200000}) {
        TBinaryRecord r;
        const TFileResult result = ParseBinaryDataFile(bytes, length, r);
        if (!result.Ok) {
            Check(!result.Cause.empty(), "a refused file without a cause");
            continue;
        }
        Check(r.Length == length && r.Words.size() == size_t(length) * 8,
              "a record of the wrong length");
        // The writer is compared with the current layout only.
        if (r.bOlderLayout) continue;
        TDataFileContent c;
        c.ChannelCount = 4;
        c.RecordLength = length;
        // Sources count from 1, so element 0 stays empty.
        std::vector<std::vector<uint16_t>> sources(9);
        for (int s = 1; s <= 8; ++s) {
            for (int32_t i = 0; i < length; ++i)
                sources[size_t(s)].push_back(r.Word(i, s));
            // Taken after the vector is filled, because push_back may move its data.
            c.Sources[s] = sources[size_t(s)].data();
        }
        // Bytes beyond the record are left out of the comparison.
        Check(FormatBinaryDataFile(c) == bytes.substr(0, 12 + size_t(length) * 16),
              "the file does not write back as read");
    }
    return 0;
}
