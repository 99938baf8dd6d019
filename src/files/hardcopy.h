// Hard copies of the instrument windows.
#pragma once

namespace kardeno {

// Draws the hard copy of the instrument's window: with preview false one
// landscape page on the current printer, with preview true into the
// preview form.
void PrintHardCopy(int instrument, bool preview);

} // namespace kardeno
