#include "files/fileio.h"

namespace kardeno {

// The file formats come with the measurement files; until then nothing is
// read or written.

void OpenMeasurement(int, const std::string&, TMeasureMode, TReferenceMode) {}

bool SaveMeasurement(int, const std::string&) {
    return false;
}

void ExportSpectrumText(const std::string&) {}

} // namespace kardeno
