// Opening web and mail addresses and help topics with the desktop's programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kardeno {

// Results of ShellOpen, as the shell's open verb reported them.
constexpr int SHELL_OPEN_DONE = 33;      // handed to the desktop's opener
constexpr int SHELL_OPEN_REFUSED = 2;    // empty, or not an http, https or mailto address
constexpr int SHELL_OPEN_NO_OPENER = 31; // no program to open it with

// Help commands.
constexpr uint32_t HELP_QUIT = 2;     // close the help viewer: nothing to do here
constexpr uint32_t HELP_KEY = 0x0101; // show the topic of a key

// Hands an absolute URL to the desktop; false when there is no program for it
// or it cannot be started. The default runs xdg-open with the URL as its one
// argument, never through a shell.
using TShellOpener = std::function<bool(const std::string& url)>;
// Tests record what would be opened; nullptr restores the default.
void SetShellOpener(TShellOpener opener);

// The URL ShellOpen would hand on (normalised and percent-encoded), or ""
// when it refuses the text. Leading and trailing blanks are ignored.
std::string ShellOpenUrl(const std::string& text);
// Opens an http, https or mailto address in the desktop's browser or mailer.
int ShellOpen(const std::string& text);

// True when topic is a help topic name: [A-Za-z0-9_]+, at most 255 characters.
bool IsHelpTopic(const std::string& topic);
// Opens the local file helpFile at the fragment topic (file:///path#topic) in
// the desktop's browser. False, doing nothing, when the file does not exist,
// the topic is no topic name or nothing could open it.
bool HelpJump(const std::string& helpFile, const std::string& topic);
// HELP_KEY jumps to the topic; HELP_QUIT does nothing (True); other commands
// are not supported (False).
bool HelpCommand(const std::string& helpFile, uint32_t command, const std::string& topic = {});

} // namespace kardeno
