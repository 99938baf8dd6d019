// Files, paths, the program's directories and 8-bit text conversion.
// Provisional: replaced with the full implementation.
#include "platform/sysutils.h"

#include <cerrno>

namespace kardeno {

int InOutErrorCodeFromErrno(int err) {
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case EBUSY:
    case ETXTBSY: return 32;
    default: return 103;
    }
}

void RaiseInOutError(int err, const std::string& fileName) {
    int code = InOutErrorCodeFromErrno(err);
    throw EInOutError("I/O error " + std::to_string(code) + ": " + fileName, code);
}

} // namespace kardeno
