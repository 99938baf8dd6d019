// USB device access: the devices of the configured vendor/product pairs,
// exclusive open, control and bulk transfers, pipe aborts, and arrival and
// removal events delivered to windows as WM_DEVICECHANGE.
//
// One process-wide layer, UsbAccess(), stands between the program and a
// replaceable backend:
//   - TLibUsbBackend: libusb-1.0 (the default). When libusb cannot start (no
//     usbfs, as in containers) it lists no devices, reports no events and
//     says nothing.
//   - TModelUsbBackend: devices whose behaviour is a TUsbDeviceModel; the
//     simulator and the tests use it.
//
// Devices are named by a stable path "usb:<bus>-<port chain>" ("usb:1-2.3"),
// which stays the same while the device stays in the same socket. Each
// listed device has a class: the instrument (a pair of UsbInstrumentIds),
// the adapter before its firmware runs (a pair of UsbAdapterIds), or none.
// Only devices with a class are opened, and each at most once at a time.
//
// Pipes: pipe n is the endpoint at index n (from 0, in descriptor order) of
// the configured interface and alternate setting, or, when UsbPipes names
// three endpoint addresses, pipe 1..3 is the first..third of them. An
// instrument opens only when pipes 1 and 3 are bulk OUT and pipe 2 is bulk
// IN. Every transfer ends after UsbTimeoutMs at the latest; a time-out is a
// failed transfer.
//
// Events: backends report arrivals and removals from any thread; the layer
// only posts WM_DEVICECHANGE (WParam DBT_DEVICEARRIVAL or
// DBT_DEVICEREMOVECOMPLETE, LParam a broadcast number, read with
// GetDevBroadcast) to the windows registered for the device's class (device
// type 5) or, on removal, for the device's path (device type 6). Nothing is
// ever closed from an event; the receiver closes on the GUI thread.
#pragma once

#include "platform/messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TCustomIniFile;

enum class TUsbClass : uint8_t { None, Instrument, Adapter };

struct TUsbId {
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    bool operator==(const TUsbId&) const = default;
};

// "vvvv:pppp" pairs in hexadecimal, separated by commas, semicolons or
// blanks. False (ids unchanged) when any entry is malformed.
bool ParseUsbIds(std::string_view text, std::vector<TUsbId>& ids);
std::string FormatUsbIds(const std::vector<TUsbId>& ids); // "0547:2131,..."
// Empty, or exactly three endpoint addresses (decimal, or hexadecimal with
// "0x" or "$"). False (endpoints unchanged) otherwise.
bool ParseUsbPipes(std::string_view text, std::vector<uint8_t>& endpoints);

enum class TSimulatorConnection : uint8_t { Lpt, Usb };

// The [Hardware] settings of the USB path.
struct TUsbSettings {
    std::vector<TUsbId> InstrumentIds;                // UsbInstrumentIds
    std::vector<TUsbId> AdapterIds{{0x0547, 0x2131}}; // UsbAdapterIds
    int Interface = 0;                                // UsbInterface
    int AltSetting = 0;                               // UsbAltSetting
    std::vector<uint8_t> Pipes;                       // UsbPipes
    unsigned TimeoutMs = 1000;                        // UsbTimeoutMs
    TSimulatorConnection SimulatorConnection = TSimulatorConnection::Lpt;
};
// Reads section [Hardware]; a missing or malformed value keeps its default.
TUsbSettings ReadUsbSettings(const TCustomIniFile& ini);

struct TUsbDeviceInfo {
    std::string Path; // "usb:<bus>-<port chain>"
    uint16_t Vendor = 0;
    uint16_t Product = 0;
    // Set by the layer from the configured pairs; a simulated backend may
    // give it itself.
    TUsbClass Class = TUsbClass::None;
};

// "usb:<bus>-<p1>.<p2>..." ("usb:<bus>-0" for a root hub).
std::string UsbDevicePath(int bus, const std::vector<int>& ports);

// One open device. Transfers return the bytes moved, or -1 when the
// transfer failed (error, stall, time-out, device gone). Destruction
// releases the interface and closes the device.
class TUsbHandle {
public:
    virtual ~TUsbHandle() = default;
    // requestType bit 7 gives the direction (set: device to host).
    virtual int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                        uint8_t* data, uint16_t length) = 0;
    virtual int BulkWrite(int pipe, const uint8_t* data, int length) = 0;
    virtual int BulkRead(int pipe, uint8_t* data, int length) = 0;
    // Ends what is pending on the pipe and clears its halt; false when the
    // pipe is unknown or the device is gone.
    virtual bool AbortPipe(int pipe) = 0;
};

struct TUsbOpenOptions {
    int Interface = 0;
    int AltSetting = 0;
    std::vector<uint8_t> Pipes;
    unsigned TimeoutMs = 1000;
    bool RequireBulkPipes = false; // pipes 1, 3 bulk OUT and 2 bulk IN
};

// Arrival and removal codes (WParam of WM_DEVICECHANGE) and device types.
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;
constexpr uint32_t DBT_DEVTYP_HANDLE = 6;

using TUsbEventSink = std::function<void(WPARAM event, const TUsbDeviceInfo& device)>;

class TUsbBackend {
public:
    virtual ~TUsbBackend() = default;
    // Every device present, with Class None unless the backend knows it.
    virtual std::vector<TUsbDeviceInfo> ListDevices() = 0;
    // Opens and claims device; nullptr when it cannot be had.
    virtual std::unique_ptr<TUsbHandle> Open(const TUsbDeviceInfo& device,
                                             const TUsbOpenOptions& options) = 0;
    // Starts reporting arrivals and removals to sink (from any thread);
    // StopEvents ends that before it returns.
    virtual void StartEvents(TUsbEventSink sink) = 0;
    virtual void StopEvents() = 0;
    // False when notification registrations must fail.
    virtual bool AcceptsRegistrations() { return true; }
    virtual bool Simulated() const { return false; }
};

// A broadcast named by the LParam of WM_DEVICECHANGE.
struct TDevBroadcast {
    uint32_t DeviceType = 0; // DBT_DEVTYP_DEVICEINTERFACE or DBT_DEVTYP_HANDLE
    TUsbClass Class = TUsbClass::None;
    std::string Path;
    uintptr_t Notification = 0; // the registration it was sent for
};
// False when lParam names no broadcast (too old, or never one): only the
// last 256 broadcasts are kept.
bool GetDevBroadcast(LPARAM lParam, TDevBroadcast& broadcast);

class TUsbAccess {
public:
    TUsbAccess();
    ~TUsbAccess();

    // Replaces the backend; nullptr restores the system backend. Handles
    // opened on the old backend stay the caller's.
    void SetBackend(std::unique_ptr<TUsbBackend> backend);
    TUsbBackend& Backend();

    TUsbSettings Settings() const;
    void SetSettings(const TUsbSettings& settings);
    // True once SetSettings was called (the program reads the ini file only
    // when nothing was given before).
    bool SettingsGiven() const;
    // Back to the defaults, as if none had been given (tests).
    void ForgetSettings();

    // The devices present of class cls, in the backend's order.
    std::vector<TUsbDeviceInfo> Devices(TUsbClass cls);
    // The class of a device by the configured pairs (or its preset class).
    TUsbClass ClassOf(const TUsbDeviceInfo& device) const;
    // Opens the listed device at path; nullptr when it is not listed, has no
    // class, is open already, or cannot be opened.
    std::unique_ptr<TUsbHandle> Open(const std::string& path);
    bool IsOpen(const std::string& path) const;

    // Registers window for arrivals and removals of devices of cls (device
    // type 5), or for the removal of the device at path (device type 6).
    // Returns the registration, 0 when it failed.
    uintptr_t RegisterClassNotification(HWND window, TUsbClass cls);
    uintptr_t RegisterHandleNotification(HWND window, const std::string& path);
    void UnregisterNotification(uintptr_t notification);

    // Backends report here (any thread).
    void DeviceEvent(WPARAM event, const TUsbDeviceInfo& device);

private:
    struct TRegistration {
        uintptr_t Id = 0;
        HWND Window = 0;
        uint32_t DeviceType = 0;
        TUsbClass Class = TUsbClass::None;
        std::string Path;
    };
    class TGuardedHandle;
    void EnsureEvents();
    void ReleasePath(const std::string& path);

    mutable std::recursive_mutex FLock;
    std::unique_ptr<TUsbBackend> FBackend;
    bool FEventsRunning = false;
    TUsbSettings FSettings;
    bool FSettingsGiven = false;
    std::vector<TRegistration> FRegistrations;
    uintptr_t FNextRegistration = 1;
    std::vector<std::string> FOpenPaths;
};

// The program's USB layer.
TUsbAccess& UsbAccess();

// The libusb-1.0 backend. Hot-plug callbacks where libusb has them, else a
// rescan every second, on a thread of its own.
std::unique_ptr<TUsbBackend> CreateLibUsbBackend();

// ---------------------------------------------------------- model backend

// The behaviour of one device of a TModelUsbBackend. Transfers return the
// bytes moved or -1, as TUsbHandle's.
class TUsbDeviceModel {
public:
    virtual ~TUsbDeviceModel() = default;
    virtual int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                        uint8_t* data, uint16_t length) = 0;
    virtual int BulkWrite(int pipe, const uint8_t* data, int length) {
        (void)pipe, (void)data, (void)length;
        return -1;
    }
    virtual int BulkRead(int pipe, uint8_t* data, int length) {
        (void)pipe, (void)data, (void)length;
        return -1;
    }
    virtual void AbortPipe(int pipe) { (void)pipe; }
    // The pipes fit an instrument (1, 3 bulk OUT, 2 bulk IN).
    virtual bool HasBulkPipes() const { return true; }
};

// Devices played by models, on the GUI thread. Attach and Detach report the
// arrival and removal once events run; a detached device's handles fail
// every transfer.
class TModelUsbBackend : public TUsbBackend {
public:
    TModelUsbBackend() = default;
    ~TModelUsbBackend() override;

    void Attach(const TUsbDeviceInfo& device, std::shared_ptr<TUsbDeviceModel> model);
    void Detach(const std::string& path);
    std::shared_ptr<TUsbDeviceModel> Model(const std::string& path) const;

    bool RefuseRegistrations = false;
    std::vector<std::string> RefusedOpens; // paths whose open fails
    std::vector<std::string> Opened;       // every successful open, in order

    std::vector<TUsbDeviceInfo> ListDevices() override;
    std::unique_ptr<TUsbHandle> Open(const TUsbDeviceInfo& device,
                                     const TUsbOpenOptions& options) override;
    void StartEvents(TUsbEventSink sink) override;
    void StopEvents() override;
    bool AcceptsRegistrations() override { return !RefuseRegistrations; }
    bool Simulated() const override { return true; }

private:
    struct TEntry {
        TUsbDeviceInfo Info;
        std::shared_ptr<TUsbDeviceModel> Model;
        std::shared_ptr<bool> Present;
    };
    std::vector<TEntry> FDevices;
    TUsbEventSink FSink;
};

} // namespace kardeno
