// Reads arbitrary bytes as the program ini file into TApplicationSettings.
// Nothing may throw or crash; what was read writes a file that reads back
// and writes again the same.
#include "app/appset.h"

#include "platform/sysutils.h"

#include "fuzz_support.h"

#include <cstdint>
#include <string>

using namespace kardeno;
using kardeno::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureApp();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string in = fuzz::WriteTempFile("in.ini", bytes);
    const std::string out = fuzz::WriteTempFile("out.ini", "");
    const std::string again = fuzz::WriteTempFile("again.ini", "");
    try {
        TApplicationSettings read;
        read.ReadProgramIni(in);
        Check(read.WriteProgramIni(out), "what was read cannot be written");
        TApplicationSettings reread;
        reread.ReadProgramIni(out);
        Check(reread.WriteProgramIni(again), "what was read back cannot be written");
        Check(ReadFileBytes(out) == ReadFileBytes(again),
              "a written file does not read back the same");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_appset: %s\n", e.what());
        std::abort();
    }
    return 0;
}
