/*
 * Passes device notification requests and USB settings on to the shared USB layer and funnels the
 * driver's messages into one replaceable hook. The two registration functions hand the layer's
 * handle back through their last parameter, with 0 standing for failure, so a failed handle can go
 * straight to the unregister function. Settings have to be loaded before the USB layer is asked
 * for devices if the ini values are to count.
 */
#include "driver/routines.h"

#include "core/appset.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

namespace kardeno {

TDriverMessageHook& DriverMessageHook() {
    // Built on the first call, so installing a hook does not depend on the initialisation order of
    // other source files.
    static TDriverMessageHook hook;
    return hook;
}

void ReportDriverMessage(const std::string& text, uint32_t flags) {
    if (const TDriverMessageHook& hook = DriverMessageHook()) hook(text, flags);
}

bool RegisterInterfaceNotification(HWND window, TUsbClass cls, uintptr_t& notification) {
    notification = UsbAccess().RegisterClassNotification(window, cls);
    if (notification != 0) return true;
    ReportDriverMessage(kInterfaceNotificationFailed, MB_OK | MB_ICONERROR);
    return false;
}

bool RegisterHandleNotification(HWND window, const std::string& path, uintptr_t& notification) {
    notification = UsbAccess().RegisterHandleNotification(window, path);
    if (notification != 0) return true;
    ReportDriverMessage(kHandleNotificationFailed, MB_OK | MB_ICONERROR);
    return false;
}

void UnregisterDeviceNotification(uintptr_t notification) {
    if (notification != 0) UsbAccess().UnregisterNotification(notification);
}

void LoadUsbSettingsFromIni() {
    if (UsbAccess().SettingsGiven()) return;
    const std::string name = ProgramIniFileName();
    if (!FileExists(name)) return;
    try {
        UsbAccess().SetSettings(ReadUsbSettings(*OpenProgramIni(name)));
    } catch (const Exception&) {
        // An unreadable ini file leaves the defaults.
    }
}

bool UsbDevicePresent() {
    return !UsbAccess().Devices(TUsbClass::Instrument).empty() ||
           !UsbAccess().Devices(TUsbClass::Adapter).empty();
}

} // namespace kardeno
