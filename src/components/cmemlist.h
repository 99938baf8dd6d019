// The memo list of a display: TSampleCommentMemo objects addressed by 1-based
// position. The list owns its memos: they are created with the owner given to
// Add (for the platform's notifications) but freed here, so the list must go
// before that owner does.
#pragma once

#include "components/scommem.h"

#include <cstddef>
#include <vector>

namespace kardeno {

class TCommentMemoList {
public:
    TCommentMemoList() = default;
    TCommentMemoList(const TCommentMemoList&) = delete;
    TCommentMemoList& operator=(const TCommentMemoList&) = delete;
    // Frees the memos from the first.
    ~TCommentMemoList();

    size_t Count() const { return FMemos.size(); }
    // Creates a memo with the given component owner and appends it.
    TSampleCommentMemo* Add(TComponent* owner);
    // Frees the memo at position index; 0 and positions above Count are
    // ignored.
    void Delete(size_t index);
    // The memo at position index; nullptr for 0 and above Count.
    TSampleCommentMemo* Get(size_t index) const;
    // Frees all memos, from the first.
    void Clear();

private:
    std::vector<TSampleCommentMemo*> FMemos;
};

} // namespace kardeno
