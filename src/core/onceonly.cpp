/*
 * Receives messages from another process over a local socket and hands them to a control of this
 * program as window messages. TInstanceListener turns a frame into a Perform call; text travels as
 * a TInstanceAtom, a handle into a table private to this process. The receiver has to read the
 * text while Perform runs, because the atom ends with the frame's handling.
 */
#include "core/onceonly.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/stringlist.h"
#include "platform/sysutils.h"

#include <map>

namespace kardeno {

namespace {

// The live atoms: handle to text.
std::map<uint16_t, std::string>& Atoms() {
    static std::map<uint16_t, std::string> atoms;
    return atoms;
}

uint16_t NextAtomHandle() {
    // Handles in the range of string atoms, 0xC000 .. 0xFFFF.
    static uint16_t next = 0xC000;
    for (;;) {
        uint16_t h = next;
        // Handles are given out in rotation, so a released one is not reused at once; after the
        // wrap, those still live are skipped.
        next = next == 0xFFFF ? 0xC000 : static_cast<uint16_t>(next + 1);
        if (!Atoms().contains(h)) return h;
    }
}

} // namespace

uint16_t CheckedMessageNumber(UINT number) {
    if (LOWORD(number) == 0) throw Exception("Initialization failed");
    return LOWORD(number);
}

uint16_t FindInstanceMessage() {
    static const uint16_t number =
        CheckedMessageNumber(RegisterWindowMessage(FindInstanceMessageName));
    return number;
}

std::string CutText(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // In UTF-8 a continuation byte has the top bits 10. Cutting "aé" (61 C3 A9) at 2 bytes finds
    // A9 at the cut, steps back to C3 and keeps just "a".
    size_t end = maxBytes;
    // Back to the start of the character the cut falls in.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

TInstanceAtom::TInstanceAtom(std::string text) : FHandle(NextAtomHandle()) {
    Atoms()[FHandle] = std::move(text);
}

TInstanceAtom::~TInstanceAtom() {
    Atoms().erase(FHandle);
}

bool GetInstanceAtomName(uint16_t atom, size_t maxBytes, std::string& name) {
    auto it = Atoms().find(atom);
    if (atom == 0 || it == Atoms().end()) return false;
    // On failure name is left as it was.
    name = CutText(it->second, maxBytes);
    return true;
}

void HandleInstanceAtom(const TMessage& message, const TInstanceLineEvent& callback) {
    uint16_t atom = LOWORD(static_cast<uintptr_t>(message.LParam));
    if (atom == 0) return;
    std::string text;
    // The text is copied out before the callbacks run, so they do not depend on the atom. Text
    // over the limit is cut, which can shorten the last line.
    if (message.WParam == 0 || !callback || !GetInstanceAtomName(atom, InstanceLinesLimit, text))
        return;
    TStringList lines;
    lines.SetText(text);
    for (int i = 0; i < lines.Count(); ++i)
        callback(lines[i], i + 1);
}

bool ForceForegroundWindow(TForm* window) {
    if (!window) return false;
    // Restoring comes first, since the next test returns early for a window that is already
    // active.
    if (window->WindowState() == wsMinimized) window->SetWindowState(wsNormal);
    if (window->Active()) return true;
    window->BringToFront();
    return window->Active();
}

// ------------------------------------------------------------ listener

TInstanceListener::TInstanceListener(std::string socketPath) : FServer(std::move(socketPath)) {
    // Looked up anew for each frame, so a main form created after the listener is still found.
    Target = []() -> TControl* { return Application.MainForm(); };
    FServer.OnMessage = [this](uint32_t msg, uint32_t wparam, const std::string& payload) {
        return HandleFrame(msg, wparam, payload);
    };
    // What a handler raises is reported like any handler's exception; the
    // asking process gets no answer.
    FServer.OnException = [](std::exception_ptr e) {
        try {
            // Rethrown so that it is the current exception while HandleException runs.
            std::rethrow_exception(e);
        } catch (...) {
            Application.HandleException(nullptr, "instance message");
        }
    };
}

TListenResult TInstanceListener::Start() {
    // Registers the message number before listening, so a failure there is raised before the first
    // frame can arrive.
    FindInstanceMessage();
    TListenResult result = FServer.Listen();
    if (result == TListenResult::Failed) throw Exception("Initialization failed");
    return result;
}

uint32_t TInstanceListener::HandleFrame(uint32_t msg, uint32_t wparam, const std::string& payload) {
    TControl* target = Target ? Target() : nullptr;
    if (!target) return 0;
    switch (msg) {
    case INSTANCE_MSG_FIND:
        return static_cast<uint32_t>(target->Perform(FindInstanceMessage()));
    case INSTANCE_MSG_OPENFILE: {
        TInstanceAtom atom(payload);
        target->Perform(WM_OPENFILEATOM, atom.Handle());
        return 0;
    }
    case INSTANCE_MSG_ACTIVATE: {
        if (payload.empty()) {
            // An atom of 0 means no text; HandleInstanceAtom returns at once on it.
            target->Perform(WM_ACTIVATEINSTANCE, wparam, 0);
        } else {
            TInstanceAtom atom(payload);
            target->Perform(WM_ACTIVATEINSTANCE, wparam, atom.Handle());
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace kardeno
