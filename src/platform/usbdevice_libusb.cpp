// The libusb-1.0 backend of the USB layer.
#include "platform/usbdevice.h"

#include <libusb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

namespace kardeno {

namespace {

// Finds, opens and watches USB devices through libusb-1.0. The backend owns one libusb context; if
// that cannot start, listing, opening and event reporting do nothing. Opening looks the device up
// in a new list by path and ids, checks its endpoints, claims the interface and returns a handle
// that routes transfers by pipe number. Events come from libusb's hot-plug callback or from
// comparing device lists, with one background thread driving either, and that thread must end
// before the context does.
std::string PathOf(libusb_device* dev) {
    // Eight entries exceed the seven ports of the deepest chain USB allows. A root hub gives a
    // count of 0 and an error a negative one; either leaves the chain empty.
    uint8_t ports[8];
    int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    std::vector<int> chain;
    for (int i = 0; i < n; ++i)
        chain.push_back(ports[i]);
    return UsbDevicePath(libusb_get_bus_number(dev), chain);
}

// Needs no open device, since libusb keeps the descriptor itself. On failure info stays unchanged;
// Class is not touched in either case.
bool InfoOf(libusb_device* dev, TUsbDeviceInfo& info) {
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(dev, &desc) != 0) return false;
    info.Path = PathOf(dev);
    info.Vendor = desc.idVendor;
    info.Product = desc.idProduct;
    return true;
}

struct TEndpoint {
    uint8_t Address = 0;
    uint8_t Attributes = 0;
};

// Takes over an open handle whose interface is already claimed, so it may be built only after both
// steps succeeded.
class TLibUsbHandle : public TUsbHandle {
public:
    TLibUsbHandle(libusb_device_handle* handle, int interfaceNumber, unsigned timeoutMs,
                  std::map<int, TEndpoint> pipes)
        : FHandle(handle), FInterface(interfaceNumber), FTimeout(timeoutMs),
          FPipes(std::move(pipes)) {}
    ~TLibUsbHandle() override {
        // The release needs the handle still open; it also lets libusb give the interface back to
        // a kernel driver it detached.
        libusb_release_interface(FHandle, FInterface);
        libusb_close(FHandle);
    }

    int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length) override {
        int r = libusb_control_transfer(FHandle, requestType, request, value, index, data, length,
                                        FTimeout);
        // Zero is a success: a request without a data stage moves no bytes.
        return r < 0 ? -1 : r;
    }
    int BulkWrite(int pipe, const uint8_t* data, int length) override {
        // libusb takes one non-const buffer for both directions. Bulk turns down an IN endpoint
        // here, so the caller's data is only read.
        return Bulk(pipe, const_cast<uint8_t*>(data), length, false);
    }
    int BulkRead(int pipe, uint8_t* data, int length) override {
        return Bulk(pipe, data, length, true);
    }
    bool AbortPipe(int pipe) override {
        auto it = FPipes.find(pipe);
        if (it == FPipes.end()) return false;
        return libusb_clear_halt(FHandle, it->second.Address) == 0;
    }

private:
    // Checks the pipe before any traffic: it must exist, be bulk and point the asked way. With
    // endpoint 0x82 on pipe 2, the set bit 0x80 lets BulkRead through and makes BulkWrite return
    // -1.
    int Bulk(int pipe, uint8_t* data, int length, bool in) {
        auto it = FPipes.find(pipe);
        if (it == FPipes.end()) return -1;
        const TEndpoint& ep = it->second;
        if ((ep.Attributes & 3) != LIBUSB_TRANSFER_TYPE_BULK) return -1;
        if (((ep.Address & LIBUSB_ENDPOINT_IN) != 0) != in) return -1;
        int transferred = 0;
        int r = libusb_bulk_transfer(FHandle, ep.Address, data, length, &transferred, FTimeout);
        // A time-out is a failure even if some bytes had moved. A short read that ends normally
        // returns its smaller count.
        return r != 0 ? -1 : transferred;
    }

    libusb_device_handle* FHandle;
    int FInterface;
    unsigned FTimeout;
    std::map<int, TEndpoint> FPipes;
};

class TLibUsbBackend : public TUsbBackend {
public:
    TLibUsbBackend() {
        if (libusb_init(&FContext) != 0) {
            // Null marks libusb as unavailable; ListDevices, Open and StartEvents test it before
            // they call the library.
            FContext = nullptr;
            return;
        }
        libusb_set_option(FContext, LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_NONE);
    }
    ~TLibUsbBackend() override {
        StopEvents();
        if (FContext) libusb_exit(FContext);
    }

    std::vector<TUsbDeviceInfo> ListDevices() override {
        std::vector<TUsbDeviceInfo> list;
        if (!FContext) return list;
        libusb_device** devices = nullptr;
        ssize_t n = libusb_get_device_list(FContext, &devices);
        for (ssize_t i = 0; i < n; ++i) {
            TUsbDeviceInfo info;
            if (InfoOf(devices[i], info)) list.push_back(info);
        }
        // A negative count means there is no list to free. The 1 also drops the list's reference
        // on each device.
        if (n >= 0) libusb_free_device_list(devices, 1);
        return list;
    }

    std::unique_ptr<TUsbHandle> Open(const TUsbDeviceInfo& device,
                                     const TUsbOpenOptions& options) override {
        if (!FContext) return nullptr;
        libusb_device** devices = nullptr;
        ssize_t n = libusb_get_device_list(FContext, &devices);
        if (n < 0) return nullptr;
        std::unique_ptr<TUsbHandle> result;
        for (ssize_t i = 0; i < n && !result; ++i) {
            TUsbDeviceInfo info;
            if (!InfoOf(devices[i], info) || info.Path != device.Path) continue;
            // The path names a socket, so another device may sit there by now; differing ids
            // refuse the open.
            if (info.Vendor != device.Vendor || info.Product != device.Product) break;
            result = OpenDevice(devices[i], options);
            break;
        }
        // An open libusb handle keeps its own reference to its device, so the list can go.
        libusb_free_device_list(devices, 1);
        return result;
    }

    void StartEvents(TUsbEventSink sink) override {
        if (!FContext || FThread.joinable()) return;
        // Set before the callback is registered and the thread starts, as both read it without a
        // lock.
        FSink = std::move(sink);
        FStop = false;
        if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) &&
            libusb_hotplug_register_callback(
                FContext,
                static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                  LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                static_cast<libusb_hotplug_flag>(0), LIBUSB_HOTPLUG_MATCH_ANY,
                LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, &TLibUsbBackend::Hotplug, this,
                &FHotplug) == LIBUSB_SUCCESS) {
            FHasHotplug = true;
            FThread = std::thread([this] {
                while (!FStop) {
                    // 200,000 microseconds: the loop looks at FStop again after about 0.2 s even
                    // when nothing happens.
                    timeval tv{0, 200000};
                    libusb_handle_events_timeout_completed(FContext, &tv, nullptr);
                }
            });
        } else {
            FHasHotplug = false;
            FThread = std::thread([this] { RescanLoop(); });
        }
    }

    void StopEvents() override {
        if (!FThread.joinable()) return;
        {
            // RescanLoop waits with this lock. Without it the notify could fall between its check
            // of FStop and its sleep, and the stop would take up to a second longer.
            std::lock_guard<std::mutex> lock(FWaitLock);
            FStop = true;
        }
        FWake.notify_all();
        if (FHasHotplug) libusb_hotplug_deregister_callback(FContext, FHotplug);
        // The sink must not call StopEvents from this thread, which would then join itself. FSink
        // is cleared only afterwards because RescanLoop calls it untested.
        FThread.join();
        FSink = nullptr;
    }

private:
    static int LIBUSB_CALL Hotplug(libusb_context*, libusb_device* dev, libusb_hotplug_event event,
                                   void* self) {
        auto* backend = static_cast<TLibUsbBackend*>(self);
        TUsbDeviceInfo info;
        if (backend->FSink && InfoOf(dev, info))
            backend->FSink(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? DBT_DEVICEARRIVAL
                                                                        : DBT_DEVICEREMOVECOMPLETE,
                           info);
        // Zero keeps the callback registered; 1 would remove it.
        return 0;
    }

    // Without hot-plug support: compare the device list once a second.
    void RescanLoop() {
        // The baseline: devices present at the start raise no arrival.
        std::vector<TUsbDeviceInfo> known = ListDevices();
        std::unique_lock<std::mutex> lock(FWaitLock);
        while (!FStop) {
            FWake.wait_for(lock, std::chrono::seconds(1), [this] { return FStop.load(); });
            if (FStop) break;
            // Unlocked while scanning and reporting, so StopEvents can set the flag meanwhile; its
            // join still waits for this pass to end.
            lock.unlock();
            std::vector<TUsbDeviceInfo> now = ListDevices();
            // Ids count as well as the path: a different device found in the same socket gives a
            // removal, then an arrival.
            auto contains = [](const std::vector<TUsbDeviceInfo>& list, const TUsbDeviceInfo& d) {
                for (const TUsbDeviceInfo& e : list)
                    if (e.Path == d.Path && e.Vendor == d.Vendor && e.Product == d.Product)
                        return true;
                return false;
            };
            for (const TUsbDeviceInfo& d : known)
                if (!contains(now, d)) FSink(DBT_DEVICEREMOVECOMPLETE, d);
            for (const TUsbDeviceInfo& d : now)
                if (!contains(known, d)) FSink(DBT_DEVICEARRIVAL, d);
            known = std::move(now);
            lock.lock();
        }
    }

    // The descriptor checks come before libusb_open, so an unsuitable device is refused without
    // being opened.
    std::unique_ptr<TUsbHandle> OpenDevice(libusb_device* dev, const TUsbOpenOptions& options) {
        std::map<int, TEndpoint> pipes;
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(dev, &config) != 0) return nullptr;
        bool found = false;
        std::vector<TEndpoint> endpoints;
        for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
            const libusb_interface& itf = config->interface[i];
            for (int a = 0; a < itf.num_altsetting; ++a) {
                const libusb_interface_descriptor& alt = itf.altsetting[a];
                if (alt.bInterfaceNumber != options.Interface ||
                    alt.bAlternateSetting != options.AltSetting)
                    continue;
                for (int e = 0; e < alt.bNumEndpoints; ++e)
                    endpoints.push_back(
                        {alt.endpoint[e].bEndpointAddress, alt.endpoint[e].bmAttributes});
                found = true;
                break;
            }
        }
        libusb_free_config_descriptor(config);
        if (!found) return nullptr;
        // Three configured addresses become pipes 1 to 3; otherwise an endpoint's index is its
        // pipe. Endpoints 0x81, 0x02, 0x82, 0x04 then make pipe 1 0x02, pipe 2 0x82 and pipe 3
        // 0x04, which fits an instrument if those three are bulk. A configured address that
        // matches no endpoint leaves its pipe missing.
        if (options.Pipes.size() == 3) {
            for (int p = 1; p <= 3; ++p)
                for (const TEndpoint& ep : endpoints)
                    if (ep.Address == options.Pipes[static_cast<size_t>(p - 1)]) pipes[p] = ep;
        } else {
            for (size_t e = 0; e < endpoints.size(); ++e)
                pipes[static_cast<int>(e)] = endpoints[e];
        }
        if (options.RequireBulkPipes) {
            auto is = [&](int pipe, bool in) {
                auto it = pipes.find(pipe);
                return it != pipes.end() &&
                       (it->second.Attributes & 3) == LIBUSB_TRANSFER_TYPE_BULK &&
                       ((it->second.Address & LIBUSB_ENDPOINT_IN) != 0) == in;
            };
            if (!is(1, false) || !is(2, true) || !is(3, false)) return nullptr;
        }
        libusb_device_handle* handle = nullptr;
        if (libusb_open(dev, &handle) != 0) return nullptr;
        // Lets the claim detach a kernel driver. The result is ignored: where this is unsupported,
        // the claim itself shows whether the interface can be had.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        if (libusb_claim_interface(handle, options.Interface) != 0) {
            libusb_close(handle);
            return nullptr;
        }
        // An interface starts in setting 0, so no request is sent for it. A failure undoes claim
        // and open in reverse order.
        if (options.AltSetting != 0 &&
            libusb_set_interface_alt_setting(handle, options.Interface, options.AltSetting) != 0) {
            libusb_release_interface(handle, options.Interface);
            libusb_close(handle);
            return nullptr;
        }
        return std::make_unique<TLibUsbHandle>(handle, options.Interface, options.TimeoutMs,
                                               std::move(pipes));
    }

    libusb_context* FContext = nullptr;
    TUsbEventSink FSink;
    std::thread FThread;
    // Atomic because the hot-plug loop reads it without FWaitLock.
    std::atomic<bool> FStop{false};
    std::mutex FWaitLock;
    std::condition_variable FWake;
    bool FHasHotplug = false;
    libusb_hotplug_callback_handle FHotplug = 0;
};

} // namespace

std::unique_ptr<TUsbBackend> CreateLibUsbBackend() {
    return std::make_unique<TLibUsbBackend>();
}

} // namespace kardeno
