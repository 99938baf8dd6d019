// Reads arbitrary bytes as the program ini file into TApplicationSettings.
// Nothing may throw or crash; what was read writes a file, and that file,
// read and written again, stays the same. Written back in place, the file
// keeps nothing that is no setting of the program (its junk left out on
// reading is not written back), and window places read belong to a window.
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
        Check(OpenProgramIni(out)->LinesLeftOut() == 0, "a written file holds junk");
        TApplicationSettings inPlace;
        inPlace.ReadProgramIni(in);
        Check(inPlace.WriteProgramIni(in), "what was read cannot be written in place");
        Check(OpenProgramIni(in)->LinesLeftOut() == 0, "the junk read was written back");
        for (const TWindowPlacementRec* r : {&read.MainPlacement(), &read.ScopePlacement()})
            Check(r->Width >= 1 && r->Width <= kMaxWindowCoordinate && r->Height >= 1 &&
                      r->Height <= kMaxWindowCoordinate,
                  "a window size read belongs to no window");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_appset: %s\n", e.what());
        std::abort();
    }
    return 0;
}
