#pragma once

#include "core/settings.h"

namespace kardeno::test {

// The areas marked as changed, one bit per area (0 to 6).
inline int MarkBits(const TSettings& s) {
    int bits = 0;
    for (int i = 0; i <= 6; ++i)
        if (s.bAreaChanged()[i]) bits |= 1 << i;
    return bits;
}

} // namespace kardeno::test
