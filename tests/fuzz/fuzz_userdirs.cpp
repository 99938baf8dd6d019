// The user-dirs.dirs file of the user's configuration: its documents entry
// is an absolute path or nothing, and a file that names it once in the form
// the file allows gives that path back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sysutils.h"

using namespace kardeno;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string home = "/home/user";
    const std::string dir = DocumentsDirFromUserDirs(text, home);
    if (!dir.empty() && dir.front() != '/') std::abort();
    if (dir.find('\0') != std::string::npos) std::abort();
    // Without a home folder no "$HOME" entry is taken.
    const std::string homeless = DocumentsDirFromUserDirs(text, "");
    if (!homeless.empty() && homeless.front() != '/') std::abort();
    // An entry added last is the one that counts.
    if (DocumentsDirFromUserDirs(text + "\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home) !=
        home + "/Docs")
        std::abort();
    return 0;
}
