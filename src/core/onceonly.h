// Support for one running instance per user: the answers to other processes
// that ask whether the program runs, make it open a file or bring it to the
// front.
//
// Other processes reach the program through the per-user instance socket
// (platform/instance.h). TInstanceListener turns each frame into a message
// for the program's main form, sent at once on the GUI thread:
//   - frame 0 (find instance) becomes the registered find-instance message;
//     the answer is the form's result, the signature;
//   - frame 1025 becomes WM_OPENFILEATOM with the file name's atom in WParam;
//   - frame 1455 becomes WM_ACTIVATEINSTANCE with the frame's WParam and the
//     atom of its lines in LParam (0 when the frame carries no text).
// An atom names the frame's text while its message is handled; it ends with
// the message, so there is nothing to delete.
#pragma once

#include "platform/instance.h"
#include "platform/messages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kardeno {

class TControl;
class TForm;

// The answer to the find-instance message is this value plus the driver's
// instrument type code.
inline constexpr uint32_t InstanceSignatureBase = 0x4B52D000;

// The text the find-instance message is registered under.
inline constexpr const char* FindInstanceMessageName = "Velmor: find previous instance";

// The number of the find-instance message, as the 16-bit value the handlers
// compare with: registered on the first call. Raises Exception("Initialization
// failed") when the system gave a number whose low 16 bits are 0.
uint16_t FindInstanceMessage();
// The check behind it: the low 16 bits of a registered number, or the
// exception "Initialization failed" when they are 0.
uint16_t CheckedMessageNumber(UINT number);

// Longest text read from an atom by the open-file message and by the lines of
// the activate message, in bytes.
inline constexpr size_t OpenFileAtomLimit = 255;
inline constexpr size_t InstanceLinesLimit = 512;

// A text handed in by another process, named by a 16-bit atom while it lives.
class TInstanceAtom {
public:
    explicit TInstanceAtom(std::string text);
    ~TInstanceAtom();
    TInstanceAtom(const TInstanceAtom&) = delete;
    TInstanceAtom& operator=(const TInstanceAtom&) = delete;
    uint16_t Handle() const { return FHandle; }

private:
    uint16_t FHandle;
};

// The text of a live atom, cut to at most maxBytes without splitting a UTF-8
// character; false (name untouched) for 0 or an atom that is not alive.
bool GetInstanceAtomName(uint16_t atom, size_t maxBytes, std::string& name);

// Text cut to at most maxBytes, never inside a UTF-8 character.
std::string CutText(const std::string& text, size_t maxBytes);

// Called for each line of an atom: the line and its number, from 1.
using TInstanceLineEvent = std::function<void(const std::string& line, int number)>;

// The lines of an activate message: nothing when the atom (LParam low word)
// is 0; otherwise, when WParam is not 0, there is a callback and the atom can
// be read (at most InstanceLinesLimit bytes), the text is split into lines
// and the callback runs for each in order.
void HandleInstanceAtom(const TMessage& message, const TInstanceLineEvent& callback);

// Restores a minimised window, raises and activates it. True when it is the
// active window afterwards.
bool ForceForegroundWindow(TForm* window);

// Answers other processes on the instance socket for the program's main form.
class TInstanceListener {
public:
    // An empty path means the default instance socket.
    explicit TInstanceListener(std::string socketPath = {});
    TInstanceListener(const TInstanceListener&) = delete;
    TInstanceListener& operator=(const TInstanceListener&) = delete;

    // Registers the find-instance message and listens. A live instance on the
    // socket leaves this one without a listener (OtherInstance); any other
    // failure raises Exception("Initialization failed").
    TListenResult Start();
    void Stop() { FServer.Close(); }

    // One frame, as the socket hands it on: the message's result for the
    // find-instance frame, else 0. What the form's handler raises passes on.
    uint32_t HandleFrame(uint32_t msg, uint32_t wparam, const std::string& payload);

    // Where the messages go; by default the application's main form. No
    // target: every frame is answered with 0.
    std::function<TControl*()> Target;

    TLocalInstanceServer& Server() { return FServer; }

private:
    TLocalInstanceServer FServer;
};

} // namespace kardeno
