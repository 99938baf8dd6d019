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
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;      // WParam SIZE_*, LParam MAKELPARAM(cx, cy)
constexpr UINT WM_ACTIVATE = 0x0006;  // WParam WA_INACTIVE 0 / WA_ACTIVE 1
constexpr UINT WM_SETFOCUS = 0x0007;  // a windowed control got the focus
constexpr UINT WM_KILLFOCUS = 0x0008; // ... and lost it
constexpr UINT WM_ENABLE = 0x000A;    // WParam 1 enabled, 0 disabled
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010; // a request to close (close box, SIGTERM)
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C; // WParam 1 activated, 0 deactivated
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SPOOLERSTATUS = 0x002A;    // LParam low word: jobs left
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047; // after any move or size change
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_GETDLGCODE = 0x0087; // Result DLGC_* bits
constexpr UINT WM_KEYDOWN = 0x0100;    // WParam key code, LParam key data
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;       // WParam the character
constexpr UINT WM_SYSKEYDOWN = 0x0104; // with Alt
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117; // WParam: the submenu's handle
// Mouse messages: LParam MAKELPARAM(x, y) in the control's client
// coordinates (signed 16-bit), WParam the MK_* state.
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203; // the second press of a double click
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// WParam MAKEWPARAM(MK_* state, delta), LParam the screen position.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 1;
constexpr LRESULT DLGC_WANTTAB = 2;
constexpr LRESULT DLGC_WANTALLKEYS = 4;
constexpr LRESULT DLGC_WANTCHARS = 0x80;

// Mouse message key state.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr WPARAM MAKEWPARAM(uint16_t lo, uint16_t hi) {
    return static_cast<WPARAM>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}
// The signed coordinates of a mouse message's LParam.
constexpr int GET_X_LPARAM(LPARAM lp) {
    return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) {
    return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lp)));
}
constexpr LPARAM PointToLParam(int x, int y) {
    return MAKELPARAM(static_cast<uint16_t>(static_cast<int16_t>(x)),
                      static_cast<uint16_t>(static_cast<int16_t>(y)));
}

// The framework's own control messages.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;     // a form became the active one
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;   // ... and stopped being it
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;    // WParam Tab/arrow/Enter/Escape; Result 1 taken
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;   // WParam the key of Alt+letter/digit; Result 1 taken
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7; // LParam the control that got the focus
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11; // WParam the new Visible
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18; // Caption changed
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;  // the pointer came over the control
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;  // ... and left it
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;          // the focus came into the control
constexpr UINT CM_EXIT = CM_BASE + 27;           // ... and left it
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30; // WParam key; Result 1: route it as a key
constexpr UINT CM_RELEASE = CM_BASE + 33;        // a form frees itself (TForm::Release)
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_CHILDKEY = CM_BASE + 46; // WParam key, LParam the control; 1 taken
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
// WParam MAKEWPARAM(shift state bits, delta), LParam the screen position;
// Result 1 handled. Goes to the focused control, then its parents.
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_FRAMECHANGED = CM_BASE + 70;     // a form's window frame may have changed
constexpr UINT CM_SHOWNUNACTIVATED = CM_BASE + 71; // a form shown has not been activated yet
constexpr UINT CM_FRAMEEXTENTS = CM_BASE + 72;     // the window manager set a form's frame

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
