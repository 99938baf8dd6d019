// Measurement files: opening and saving the records of an instrument with
// their settings files, and the spectrum's text export.
#pragma once

#include "app/global.h"

#include <string>

namespace kardeno {

// Reads a stored measurement into the live settings, the reference
// settings, the channel and reference buffers, and shows it in the
// instrument's window (instrument codes as TDeviceType). Errors are reported
// by message.
void OpenMeasurement(int instrument, const std::string& fileName, TMeasureMode channels,
                     TReferenceMode references);

// Writes the measurement of the instrument: records, measurement and
// reference settings files. False when it could not be written.
bool SaveMeasurement(int instrument, const std::string& fileName);

// Writes the spectrum as a text table beside fileName, extension ".FFT".
void ExportSpectrumText(const std::string& fileName);

} // namespace kardeno
