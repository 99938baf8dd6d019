// Colours, pens, brushes, fonts and the canvas.
// Provisional: the canvas grows its drawing operations and back ends here.
#pragma once

#include "platform/types.h"

#include <cstdint>

namespace kardeno {

using TColor = int32_t; // 0x00BBGGRR

class TCanvas {
public:
    virtual ~TCanvas() = default;
};

} // namespace kardeno
