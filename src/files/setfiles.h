// Settings files opened from the launcher: the start-up settings file and a
// file named on the command line.
#pragma once

#include "app/settings.h"

#include <functional>
#include <string>

namespace kardeno {

// What the file routines work on; the launcher fills it in when it starts.
struct TSettingsFileTarget {
    TSettings* Setting = nullptr;  // the live settings
    int Channels = 2;              // of the instrument
    std::string Extension = "set"; // of settings files, without the dot
    // After a successful load: the launcher takes over the acquisition
    // values and repaints the visible instruments.
    std::function<void()> Loaded;
    // Ends the program through the exit sequence.
    std::function<void()> Exit;
};
extern TSettingsFileTarget SettingsFileTarget;

// Reads a settings file into the live settings (channel set by the channel
// count: mCh1 for one channel, mCh1234 for four, mCh12 otherwise). On
// failure one error message names the file and the unusable entries
// ("Section/Key"), and the result is false; what could be read stays.
bool LoadSettingsFile(const std::string& name);

// Opens a file handed to the program: double quotes are removed (the name
// keeps its case). An existing file with the settings extension (any case)
// whose name contains "QUIT.SET" (any case) ends the program through the exit
// sequence; another existing settings file is loaded. Other names load
// nothing.
void OpenStartupFile(const std::string& name);

} // namespace kardeno
