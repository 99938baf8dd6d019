/*
 * Keeps the strings in FItems and tells the owner's callback once the vector has changed, so the
 * callback already reads the new contents.
 */
#include "platform/controlstrings.h"

namespace kardeno {

void TControlStrings::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

std::string TControlStrings::Get(int index) const {
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)];
}

void TControlStrings::Put(int index, const std::string& s) {
    CheckIndex(index);
    FItems[static_cast<size_t>(index)] = s;
    Report(TItemsChange::Put, index);
}

void TControlStrings::Insert(int index, const std::string& s) {
    // An index equal to Count() is valid here: it appends, as Add does.
    if (index < 0 || index > Count()) IndexError(index);
    FItems.insert(FItems.begin() + index, s);
    Report(TItemsChange::Inserted, index);
}

void TControlStrings::Delete(int index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
    Report(TItemsChange::Deleted, index);
}

void TControlStrings::Clear() {
    // Clearing an empty list reports nothing; otherwise the Reset report carries -1, as no single
    // item is meant.
    if (FItems.empty()) return;
    FItems.clear();
    Report(TItemsChange::Reset, -1);
}

int TControlStrings::Add(const std::string& s) {
    Insert(Count(), s);
    return Count() - 1;
}

} // namespace kardeno
