// Reads arbitrary bytes as a settings file into TSettings, with every
// channel section (Ch1234), with none (XY) and with a channel set chosen by
// the input's length. Nothing may throw or crash (SettingsFileFault, which
// decides whether the file is refused, included); what was read writes a
// file that reads back without a faulty or missing key and writes again the
// same.
#include "core/settings.h"

#include "platform/sysutils.h"

#include "fuzz_support.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace kardeno;
using kardeno::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureApp();
    const std::string in =
        fuzz::WriteTempFile("in.set", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string out = fuzz::TempDir() + "/out.set";
    const std::string again = fuzz::TempDir() + "/again.set";
    const TMeasureMode sets[] = {mCh1234, mXY, static_cast<TMeasureMode>(size % (mXY + 1))};
    // The length's set runs when it is neither of the others: a set read
    // again reads and writes the same.
    const size_t count = sets[2] == mCh1234 || sets[2] == mXY ? 2 : 3;
    (void)SettingsFileFault(in);
    for (size_t n = 0; n < count; ++n) {
        const TMeasureMode set = sets[n];
        try {
            std::vector<std::string> faulty, missing;
            TSettings read;
            read.ReadSettingsFile(in, set, faulty, &missing);
            Check(read.WriteSettingsFile(out), "what was read cannot be written");
            TSettings reread;
            Check(reread.ReadSettingsFile(out, set, faulty, &missing),
                  "a written file has faulty keys");
            Check(missing.empty(), "a written file lacks keys");
            Check(reread.WriteSettingsFile(again), "what was read back cannot be written");
            Check(ReadFileBytes(out) == ReadFileBytes(again),
                  "a written file does not read back the same");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fuzz_settings: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
