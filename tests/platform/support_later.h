// Runs code from inside the next message-loop turn: after a modal loop that is
// about to start has started. Calls made inside f queue behind it.
#pragma once

#include "platform/messages.h"

#include <functional>
#include <utility>
#include <vector>

namespace kardeno::test {

inline void Later(std::function<void()> f) {
    static std::vector<std::function<void()>> pending;
    static HWND h = AllocateHWnd([](TMessage&) {
        auto run = std::move(pending);
        pending.clear();
        for (auto& g : run)
            g();
    });
    pending.push_back(std::move(f));
    PostMessage(h, WM_USER);
}

} // namespace kardeno::test
