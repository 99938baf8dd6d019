// Window messages: numbered requests sent or posted to a handle.
//
// A handle (HWND) names a message target: every TWinControl has one from its
// construction to its destruction, and AllocateHWnd gives one to any other
// object. Handles are integers that are never reused, so a stale handle is
// simply unknown.
//
// PostMessage queues a message and returns at once; it may be called from any
// thread. The queue is first in, first out and is delivered on the GUI
// thread by the event loop (and by Application.ProcessMessages): each message
// reaches the target's window procedure after the handler that posted it has
// returned; a message whose target died in the meantime is dropped.
// SendMessage (GUI thread only) calls the window procedure at once and
// returns its Result; an exception there is reported like any other handler
// exception, whereas TControl::Perform lets it reach the caller.
#pragma once

#include "platform/object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace kardeno {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HWND = uintptr_t; // 0: no window

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A window procedure.
using TWndMethod = std::function<void(TMessage& Message)>;

constexpr uint16_t LOWORD(uintptr_t v) {
    return static_cast<uint16_t>(v & 0xFFFF);
}
constexpr uint16_t HIWORD(uintptr_t v) {
    return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
constexpr LPARAM MAKELPARAM(uint16_t lo, uint16_t hi) {
    return static_cast<LPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}

// System messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_SIZE = 0x0005;             // WParam SIZE_*, LParam MAKELPARAM(cx, cy)
constexpr UINT WM_CLOSE = 0x0010;            // a request to close (close box, SIGTERM)
constexpr UINT WM_ACTIVATEAPP = 0x001C;      // WParam 1 activated, 0 deactivated
constexpr UINT WM_SPOOLERSTATUS = 0x002A;    // LParam low word: jobs left
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047; // after any move or size change
constexpr UINT WM_GETDLGCODE = 0x0087;       // Result DLGC_* bits
constexpr UINT WM_INITMENUPOPUP = 0x0117;    // WParam: the submenu's handle
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 1;
constexpr LRESULT DLGC_WANTTAB = 2;
constexpr LRESULT DLGC_WANTALLKEYS = 4;
constexpr LRESULT DLGC_WANTCHARS = 0x80;

// The framework's own control messages.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_RELEASE = CM_BASE + 33; // a form frees itself (TForm::Release)

// The program's private messages.
constexpr UINT WM_OPENFILEATOM = WM_USER + 1;         // 1025, from another process
constexpr UINT WM_TRANSIENTUPDATE = WM_USER + 11;     // 1035
constexpr UINT WM_TRANSIENTFINISHED = WM_USER + 12;   // 1036
constexpr UINT WM_INSTRUMENTCONNECTED = WM_USER + 13; // 1037
constexpr UINT WM_INSTRUMENTREMOVED = WM_USER + 14;   // 1038
constexpr UINT WM_ACTIVATEINSTANCE = 1455;            // from another process
constexpr UINT WM_LOGTICK = 2952;                     // the voltmeter's log tick

// A handle for an object without a window; method is its window procedure.
// Posting, sending and dropping follow the same rules as for a form.
HWND AllocateHWnd(TWndMethod method);
// Ends the handle: later posts return false, queued messages are dropped.
void DeallocateHWnd(HWND handle);
// True while handle names a live target.
bool IsWindow(HWND handle);

// Queues a message for handle (any thread); false when the handle is unknown.
bool PostMessage(HWND handle, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Calls the target's window procedure at once (GUI thread); 0 for an unknown
// handle.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// The number for a message name, the same for every spelling case of the
// name during the process's life: 0xC000..0xFFFF, 0 once all are taken.
UINT RegisterWindowMessage(std::string_view name);

// Delivers the messages queued now (those posted meanwhile wait for the next
// call); returns how many reached a target. The event loop calls it.
int DispatchPostedMessages();
// Messages waiting in the queue.
size_t PostedMessageCount();

namespace detail {
// A handle whose target is owner's window procedure (controls use this; the
// owner names the target in error reports).
HWND AllocateWindowHandle(TWndMethod method, TObject* owner);
// The object behind a handle, nullptr for unknown handles and AllocateHWnd.
TObject* HandleOwner(HWND handle);
// Sets up the GUI thread's wake-up for posted messages; the first
// GUI-thread use of the message functions calls it.
void EnsureMessagePump();
} // namespace detail

} // namespace kardeno
