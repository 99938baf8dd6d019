// Settings files loaded from the menus and the launcher, and the file handed
// to the program on its command line or by another instance.
#pragma once

#include "core/settings.h"

#include <functional>
#include <string>

namespace kardeno {

// What the settings-file routines work on; the launcher fills it in when it
// starts (its hooks in one block).
struct TSettingsFileTarget {
    TSettings* Setting = nullptr;  // the live settings
    int Channels = 2;              // of the instrument
    std::string Extension = "set"; // of settings files, without the dot
    // After a load: the launcher takes over the acquisition values and
    // brings the visible instruments up to date.
    std::function<void()> Loaded;
    // Ends the program through the exit sequence.
    std::function<void()> Exit;
    // The launcher visible and normal, its open instrument windows closed.
    std::function<void()> ShowLauncher;
    std::function<void()> CloseInstrumentWindows;
    // Opens the window of an instrument (TDeviceType ordinal).
    std::function<void(int)> OpenInstrumentWindow;
    // Shows and raises the current instrument window.
    std::function<void()> RaiseCurrentWindow;
};
extern TSettingsFileTarget SettingsFileTarget;

// Reads a settings file into the live settings (channel sections by the
// channel count: mCh1 for one channel, mCh1234 for four, mCh12 otherwise),
// the values windows, the voltmeter and the generator; clears the comment
// memos of the three displays. Entries that could not be used are replaced
// by their defaults and named in one message. A file that lacks the
// sections every settings file has (random bytes, a file cut short) or
// cannot be read changes nothing and is named in one message. True unless
// such a file was refused or another file operation runs (then a beep).
bool LoadSettingsFile(const std::string& name);

// Opens a file handed to the program: double quotes are removed (the name
// keeps its case). An existing file with the settings extension (any case)
// whose name contains "QUIT.SET" (any case) ends the program through the exit
// sequence; another existing settings file is loaded with the launcher shown
// and the instrument windows closed, and its instrument's window opened.
// Other names load nothing. Then the current instrument window is raised.
// Refused with a beep while another file operation or a transient record
// runs.
void OpenStartupFile(const std::string& name);

} // namespace kardeno
