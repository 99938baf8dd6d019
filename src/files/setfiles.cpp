/*
 * Loads settings files into the TSettings that SettingsFileTarget points to and reports success
 * through its Loaded callback. OpenStartupFile filters a name by existence and extension, then
 * either calls Exit or hands the name to LoadSettingsFile. Until Setting is assigned, loading
 * returns false without a message.
 */
#include "files/setfiles.h"

#include "platform/dialogs.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace kardeno {

TSettingsFileTarget SettingsFileTarget;

namespace {

std::string Upper(std::string s) {
    // The character is taken as unsigned because toupper is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

} // namespace

bool LoadSettingsFile(const std::string& name) {
    TSettingsFileTarget& target = SettingsFileTarget;
    if (!target.Setting) return false;
    TMeasureMode channelSet = target.Channels == 1 ? mCh1 : target.Channels == 4 ? mCh1234 : mCh12;
    std::vector<std::string> faulty;
    if (!target.Setting->ReadSettingsFile(name, channelSet, faulty)) {
        std::string text = "The settings file " + name + " could not be read completely.";
        for (const std::string& key : faulty)
            text += "\n" + key;
        MessageDlg(text, mtError, TMsgDlgButtons{mbOK});
        return false;
    }
    if (target.Loaded) target.Loaded();
    return true;
}

void OpenStartupFile(const std::string& fileName) {
    std::string name = fileName;
    // Quotes go before the existence test, since they are not part of the path.
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    if (!FileExists(name)) return;
    if (Upper(ExtractFileExt(name)) != "." + Upper(SettingsFileTarget.Extension)) return;
    if (Upper(name).find("QUIT.SET") != std::string::npos) {
        if (SettingsFileTarget.Exit) SettingsFileTarget.Exit();
        return;
    }
    LoadSettingsFile(name);
}

} // namespace kardeno
