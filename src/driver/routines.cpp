#include "driver/routines.h"

#include "platform/application.h"
#include "platform/dialogs.h"

namespace kardeno {

bool RegisterInterfaceNotification(HWND window, TUsbClass cls, uintptr_t& notification) {
    notification = UsbAccess().RegisterClassNotification(window, cls);
    if (notification != 0) return true;
    Application.MessageBox(kInterfaceNotificationFailed, Application.Title(), MB_OK | MB_ICONERROR);
    return false;
}

bool RegisterHandleNotification(HWND window, const std::string& path, uintptr_t& notification) {
    notification = UsbAccess().RegisterHandleNotification(window, path);
    if (notification != 0) return true;
    Application.MessageBox(kHandleNotificationFailed, Application.Title(), MB_OK | MB_ICONERROR);
    return false;
}

void UnregisterDeviceNotification(uintptr_t notification) {
    if (notification != 0) UsbAccess().UnregisterNotification(notification);
}

} // namespace kardeno
