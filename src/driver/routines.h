// Registration of windows for device arrival and removal messages, and the
// driver's one way to tell the user something.
//
// Both wrappers register through the USB layer (platform/usbdevice.h) and,
// when that fails, report their error and return false; the caller goes on
// without notification.
//
// The driver shows no window. What it has to tell (a firmware file that
// cannot be used, a failed registration) goes through ReportDriverMessage to
// DriverMessageHook: the launcher installs the hook that shows it as a
// message box with the application's title, tests install one that records.
// Without a hook the message is dropped.
#pragma once

#include "platform/messages.h"
#include "platform/usbdevice.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kardeno {

// text: the message; flags: the message box's buttons and icon (MB_OK with
// MB_ICONINFORMATION or MB_ICONERROR).
using TDriverMessageHook = std::function<void(const std::string& text, uint32_t flags)>;
TDriverMessageHook& DriverMessageHook();
void ReportDriverMessage(const std::string& text, uint32_t flags);

inline constexpr const char* kInterfaceNotificationFailed = "RegisterDeviceNotification failed";
inline constexpr const char* kHandleNotificationFailed =
    "Failed to register for device removal notification.";

// Arrivals and removals of devices of cls, sent to window (device type 5).
bool RegisterInterfaceNotification(HWND window, TUsbClass cls, uintptr_t& notification);
// The removal of the open device at path, sent to window (device type 6).
bool RegisterHandleNotification(HWND window, const std::string& path, uintptr_t& notification);
// Ends a registration; 0 is ignored.
void UnregisterDeviceNotification(uintptr_t notification);

// The USB settings of [Hardware] in the program ini file into the USB layer,
// unless settings were given already; a missing or unreadable file leaves
// the defaults.
void LoadUsbSettingsFromIni();
// A configured USB instrument or adapter is on the bus.
bool UsbDevicePresent();

} // namespace kardeno
