/*
 * Turns a file's word into its table index by linear search, ignoring letter case.
 */
#include "core/iniconst.h"

namespace kardeno {

int IndexOfName(std::span<const std::string_view> names, int lowIndex, std::string_view word) {
    for (size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], word)) return lowIndex + static_cast<int>(i);
    return lowIndex - 1;
}

} // namespace kardeno
