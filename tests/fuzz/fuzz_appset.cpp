// Reads arbitrary bytes as the program ini file into TApplicationSettings.
// Nothing may throw or crash; what was read writes a file, and that file,
// read and written again, stays the same.
#include "core/appset.h"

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
        // A name read that is none of the program's (a language) is not
        // written, and reads back as its default: the second file written
        // is the one that stays.
        TApplicationSettings reread;
        reread.ReadProgramIni(out);
        Check(reread.WriteProgramIni(again), "what was read back cannot be written");
        const std::string second = ReadFileBytes(again);
        TApplicationSettings third;
        third.ReadProgramIni(again);
        Check(third.WriteProgramIni(again), "what was read back cannot be written");
        Check(ReadFileBytes(again) == second, "a written file does not read back the same");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_appset: %s\n", e.what());
        std::abort();
    }
    return 0;
}
