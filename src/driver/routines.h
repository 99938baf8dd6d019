// Registration of windows for device arrival and removal messages.
//
// Both wrappers register through the USB layer (platform/usbdevice.h) and,
// when that fails, show their error box and return false; the caller goes on
// without notification.
#pragma once

#include "platform/messages.h"
#include "platform/usbdevice.h"

#include <cstdint>
#include <string>

namespace kardeno {

inline constexpr const char* kInterfaceNotificationFailed = "RegisterDeviceNotification failed";
inline constexpr const char* kHandleNotificationFailed =
    "Failed to register for device removal notification.";

// Arrivals and removals of devices of cls, sent to window (device type 5).
bool RegisterInterfaceNotification(HWND window, TUsbClass cls, uintptr_t& notification);
// The removal of the open device at path, sent to window (device type 6).
bool RegisterHandleNotification(HWND window, const std::string& path, uintptr_t& notification);
// Ends a registration; 0 is ignored.
void UnregisterDeviceNotification(uintptr_t notification);

} // namespace kardeno
