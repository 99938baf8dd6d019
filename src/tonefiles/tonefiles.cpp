// Writes the voltmeter's tone files into a directory, as the build does
// beside the program:
//
//     kardeno_tonefiles <directory>
//
// Each file is a one-second mono 16-bit PCM sine at 44,100 Hz, a whole
// number of periods, so that it loops without a seam. "--help" (or "-h")
// prints the usage and writes nothing; any other argument that starts with
// "-" is refused, so that no option becomes the name of a folder.
#include "instruments/voltmeter/volttones.h"
#include "platform/sound.h"
#include "platform/sysutils.h"

#include <cstdio>
#include <exception>
#include <string_view>

namespace {

constexpr const char* Usage =
    "usage: kardeno_tonefiles <directory>\n"
    "Writes the voltmeter's tone files 100HZ.WAV ... 10KHZ.WAV into the directory,\n"
    "which must exist.\n";

} // namespace

int main(int argc, char** argv) {
    using namespace kardeno;
    const std::string_view arg = argc == 2 ? argv[1] : "";
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc != 2 || arg.empty() || arg[0] == '-') {
        if (argc == 2 && !arg.empty())
            std::fprintf(stderr, "kardeno_tonefiles: unknown option %s\n", argv[1]);
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string dir = IncludeTrailingPathDelimiter(argv[1]);
    try {
        for (size_t i = 0; i < ToneFileNames.size(); ++i)
            WriteFileAtomic(dir + ToneFileNames[i],
                            EncodeWav16(ToneSound(SoundChoiceFrequencies[i + 1])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kardeno_tonefiles: %s\n", e.what());
        return 1;
    }
    return 0;
}
