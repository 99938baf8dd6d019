/*
 * Creates memos and frees them again; a memo leaves the vector before it is freed, and position n
 * is found at n - 1.
 */
#include "components/cmemlist.h"

namespace kardeno {

TCommentMemoList::~TCommentMemoList() {
    Clear();
}

TSampleCommentMemo* TCommentMemoList::Add(TComponent* owner) {
    // Room is made first, so that push_back cannot throw once the memo exists and leave it out of
    // the list.
    FMemos.reserve(FMemos.size() + 1);
    auto* memo = Create<TSampleCommentMemo>(owner);
    FMemos.push_back(memo);
    return memo;
}

void TCommentMemoList::Delete(size_t index) {
    if (index == 0 || index > FMemos.size()) return;
    TSampleCommentMemo* memo = FMemos[index - 1];
    FMemos.erase(FMemos.begin() + static_cast<std::ptrdiff_t>(index - 1));
    memo->Free();
}

TSampleCommentMemo* TCommentMemoList::Get(size_t index) const {
    if (index == 0 || index > FMemos.size()) return nullptr;
    return FMemos[index - 1];
}

void TCommentMemoList::Clear() {
    std::vector<TSampleCommentMemo*> memos;
    memos.swap(FMemos);
    for (TSampleCommentMemo* memo : memos)
        memo->Free();
}

} // namespace kardeno
