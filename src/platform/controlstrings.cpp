#include "platform/controlstrings.h"

namespace kardeno {

void TControlStrings::Check(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

std::string TControlStrings::Get(int index) const {
    Check(index);
    return FItems[static_cast<size_t>(index)];
}

void TControlStrings::Put(int index, const std::string& s) {
    Check(index);
    FItems[static_cast<size_t>(index)] = s;
    Report(Replaced, index);
}

void TControlStrings::Insert(int index, const std::string& s) {
    if (index < 0 || index > Count()) IndexError(index);
    FItems.insert(FItems.begin() + index, s);
    Report(Inserted, index);
}

void TControlStrings::Delete(int index) {
    Check(index);
    FItems.erase(FItems.begin() + index);
    Report(Deleted, index);
}

void TControlStrings::Clear() {
    if (FItems.empty()) return;
    FItems.clear();
    Report(Cleared, -1);
}

int TControlStrings::Add(const std::string& s) {
    Insert(Count(), s);
    return Count() - 1;
}

} // namespace kardeno
