/*
 * Loads settings files into the live settings and acts on a file handed to the program. Both
 * public functions first take a TFileOperation and refuse an unusable file, then share
 * LoadSettingsFileNow, which relies on both having been done. SettingsFileTarget ties them to the
 * rest of the program: its Setting receives the values, and its hooks, each of which may be empty,
 * do the window work.
 */
#include "instruments/files/setfiles.h"

#include "core/failtext.h"
#include "core/services.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace kardeno {

TSettingsFileTarget SettingsFileTarget;

namespace {

std::string Upper(std::string s) {
    // The character goes in as unsigned because toupper is undefined for negative values, which
    // letters beyond ASCII can have.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The busy cursor while it lives.
class TBusyCursor {
public:
    TBusyCursor() : FKept(Screen.Cursor()) { Screen.SetCursor(crHourGlass); }
    // Puts back the cursor found at the start, on early returns and exceptions too. A copy would
    // restore it a second time, hence no copying.
    ~TBusyCursor() { Screen.SetCursor(FKept); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    TCursor FKept;
};

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

// A file that cannot be a settings file is refused with one message before
// anything changes: reading it would put the defaults in place of the
// user's settings.
bool RefusedAsSettingsFile(const std::string& name) {
    const std::optional<TFailReason> fault = SettingsFileFault(name);
    if (fault) ShowReadFailure(name, *fault);
    return fault.has_value();
}

bool LoadSettingsFileNow(const std::string& name) {
    TSettingsFileTarget& target = SettingsFileTarget;
    if (!target.Setting) return true;
    TSettings& live = *target.Setting;
    TFileWindows& windows = FileWindows();
    // Notifications stay off until the whole file is read, so that nothing reacts to half-loaded
    // settings.
    live.DisableNotification();
    for (int kind : {int(dtScope), int(dtTrans), int(dtSpectrum)})
        windows.ReadValuesWindow(kind, name);
    const TMeasureMode channelSet = target.Channels == 1   ? mCh1
                                    : target.Channels == 4 ? mCh1234
                                                           : mCh12;
    std::vector<std::string> faulty, missing;
    live.ReadSettingsFile(name, channelSet, faulty, &missing);
    live.EnableNotification();
    windows.LoadVoltmeterSettings(name);
    windows.LoadGeneratorSettings(name);

    TLauncherServices* s = LauncherServices();
    TKX520* driver = s ? s->Hardware : nullptr;
    // The file may come from an instrument with other abilities, so levels this hardware lacks are
    // set back to 0 after reading.
    if (driver && !driver->bHasDCLevel)
        for (int ch = 1; ch <= 2; ++ch)
            live.SetDCLevel(ch, 0);
    if (driver && driver->nResolutionCount != 1) driver->SetResolution(live.wHardwareResolution());
    // Writers and the hard copy index fixed buffers with these.
    CutRecordLength(live, driver ? driver->lMaxRecordLength : 65520);
    for (int kind : {int(dtScope), int(dtSpectrum), int(dtTrans)})
        windows.ClearMemos(kind);
    // Called after the corrections above, so the launcher takes over the final values, and before
    // the message, so the program is up to date while that is open.
    Call(target.Loaded);
    if (!faulty.empty() || !missing.empty()) {
        const TLanguageTexts& t = s && s->Texts ? *s->Texts : BuiltInEnglishTexts();
        MessageDlg(SettingsDefaultsText(t, name, faulty, missing),
                   faulty.empty() ? mtWarning : mtError, TMsgDlgButtons{mbOK});
    }
    return true;
}

} // namespace

bool LoadSettingsFile(const std::string& name) {
    TFileOperation operation;
    if (!operation.Started() || RefusedAsSettingsFile(name)) return false;
    return LoadSettingsFileNow(name);
}

void OpenStartupFile(const std::string& fileName) {
    TFileOperation operation;
    if (!operation.Started()) return;
    // Not while a transient record runs: loading would change its settings.
    if (LauncherServices() && LauncherServices()->bTransientRecording) {
        MessageBeep(0);
        return;
    }
    TBusyCursor busy;
    std::string name = fileName;
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    TSettingsFileTarget& target = SettingsFileTarget;
    // A folder of a settings file's name is told as such, as a file that
    // cannot be read is.
    if ((FileExists(name) || DirectoryExists(name)) &&
        Upper(ExtractFileExt(name)) == "." + Upper(SettingsFileTarget.Extension)) {
        if (FileExists(name) && Upper(name).find("QUIT.SET") != std::string::npos) {
            Call(target.Exit);
            return;
        }
        // Checked before any window closes: a refused file leaves the instrument windows open, and
        // the current one is still raised below.
        if (!RefusedAsSettingsFile(name)) {
            Call(target.ShowLauncher);
            Call(target.CloseInstrumentWindows);
            LoadSettingsFileNow(name);
            // Read after the load, so the window opened is that of the device named in the new
            // settings.
            if (target.OpenInstrumentWindow && target.Setting)
                target.OpenInstrumentWindow(target.Setting->dtActiveDevice());
        }
    }
    Call(target.RaiseCurrentWindow);
}

} // namespace kardeno
