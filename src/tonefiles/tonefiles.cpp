// Writes the voltmeter's tone files into a directory, as the build does
// beside the program:
//
//     kardeno_tonefiles <directory>
//
// Each file is a one-second mono 16-bit PCM sine at 44,100 Hz, a whole
// number of periods, so that it loops without a seam.
#include "instruments/voltmeter/volttones.h"
#include "platform/sound.h"
#include "platform/sysutils.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace kardeno;
    if (argc != 2) {
        std::fprintf(stderr, "usage: kardeno_tonefiles <directory>\n");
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
