/*
 * Finds USB devices by class, hands out one guarded handle per device path and tells registered
 * windows when devices come and go. Settings read from an ini file decide which vendor and product
 * pairs belong to which class and how a device is opened. A backend does the real work and reports
 * arrivals and removals, which are matched against the registrations and posted as window messages
 * whose LPARAM is a number to look the details up by. The model backend at the end plays the same
 * part with devices held in memory.
 */
#include "platform/usbdevice.h"

#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kardeno {

// ------------------------------------------------------------ settings

namespace {

// Takes one to four hex digits without a prefix, so the sum cannot pass 0xFFFF: "1f" gives 1 * 16
// + 15 = 31. On failure value keeps what it had.
bool ParseHex16(std::string_view text, uint16_t& value) {
    if (text.empty() || text.size() > 4) return false;
    unsigned v = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = v * 16 +
            static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                      ? c - '0'
                                      : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    value = static_cast<uint16_t>(v);
    return true;
}

// Commas, semicolons, blanks and tabs all separate, and a run of them counts as one, so "a,, b"
// gives two items and no empty ones.
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : text) {
        if (c == ',' || c == ';' || c == ' ' || c == '\t') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

std::string Hex4(uint16_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(4, '0');
    // Filled from the last digit backwards, so small values keep their leading zeros: 0x4b4
    // becomes "04b4".
    for (int i = 3; i >= 0; --i) {
        s[static_cast<size_t>(i)] = digits[v & 15];
        v = static_cast<uint16_t>(v >> 4);
    }
    return s;
}

} // namespace

// Collects into a list of its own and hands it over only when every item parsed, so one bad item
// leaves ids as it was. Empty text is valid and gives an empty list. Blanks around the colon are
// not: "04b4 : 1" splits into three items, and the first has no colon.
bool ParseUsbIds(std::string_view text, std::vector<TUsbId>& ids) {
    std::vector<TUsbId> parsed;
    for (const std::string& item : SplitList(text)) {
        size_t colon = item.find(':');
        if (colon == std::string::npos) return false;
        TUsbId id;
        if (!ParseHex16(std::string_view(item).substr(0, colon), id.Vendor) ||
            !ParseHex16(std::string_view(item).substr(colon + 1), id.Product))
            return false;
        parsed.push_back(id);
    }
    ids = std::move(parsed);
    return true;
}

std::string FormatUsbIds(const std::vector<TUsbId>& ids) {
    std::string s;
    for (const TUsbId& id : ids) {
        if (!s.empty()) s += ',';
        s += Hex4(id.Vendor) + ":" + Hex4(id.Product);
    }
    return s;
}

// Accepts either no endpoints at all, which clears the list, or exactly three. Any other count or
// a bad number returns false and leaves endpoints alone.
bool ParseUsbPipes(std::string_view text, std::vector<uint8_t>& endpoints) {
    std::vector<std::string> items = SplitList(text);
    if (items.empty()) {
        endpoints.clear();
        return true;
    }
    if (items.size() != 3) return false;
    std::vector<uint8_t> parsed;
    for (std::string item : items) {
        // The C style hex prefix is turned into the $ form before the number is parsed, so "0x82"
        // goes on as "$82".
        if (item.rfind("0x", 0) == 0 || item.rfind("0X", 0) == 0) item = "$" + item.substr(2);
        int32_t v = 0;
        // A USB endpoint address has its number in bits 0 to 3 and the direction in bit 7, and
        // bits 4 to 6 must be zero. So 0x82 passes, while 0x12 fails because 0x12 & 0x70 is 0x10.
        if (!TryStrToInt(item, v) || v < 1 || v > 255 || (v & 0x70) != 0) return false;
        parsed.push_back(static_cast<uint8_t>(v));
    }
    endpoints = std::move(parsed);
    return true;
}

// Starts from the defaults of TUsbSettings and replaces only what reads well. The results of the
// parsers can be ignored because they leave their target alone on failure, and a number out of
// range is dropped rather than clamped.
TUsbSettings ReadUsbSettings(const TCustomIniFile& ini) {
    TUsbSettings s;
    const char* section = "Hardware";
    ParseUsbIds(ini.ReadString(section, "UsbInstrumentIds", ""), s.InstrumentIds);
    // The default list is passed as text, so a missing key parses back to the same ids, whereas a
    // key present but empty would clear them.
    ParseUsbIds(ini.ReadString(section, "UsbAdapterIds", FormatUsbIds(s.AdapterIds)), s.AdapterIds);
    int32_t v = ini.ReadInteger(section, "UsbInterface", s.Interface);
    if (v >= 0 && v <= 255) s.Interface = v;
    v = ini.ReadInteger(section, "UsbAltSetting", s.AltSetting);
    if (v >= 0 && v <= 255) s.AltSetting = v;
    ParseUsbPipes(ini.ReadString(section, "UsbPipes", ""), s.Pipes);
    v = ini.ReadInteger(section, "UsbTimeoutMs", static_cast<int32_t>(s.TimeoutMs));
    if (v >= 1 && v <= 600000) s.TimeoutMs = static_cast<unsigned>(v);
    std::string sim = UpperCase(Trim(ini.ReadString(section, "SimulatorConnection", "LPT")));
    if (sim == "USB") s.SimulatorConnection = TSimulatorConnection::Usb;
    return s;
}

// Bus 1 with ports 2 and 4 gives "usb:1-2.4"; a device without a port chain on bus 1 gives
// "usb:1-0".
std::string UsbDevicePath(int bus, const std::vector<int>& ports) {
    std::string path = "usb:" + std::to_string(bus) + "-";
    if (ports.empty()) return path + "0";
    for (size_t i = 0; i < ports.size(); ++i) {
        if (i) path += '.';
        path += std::to_string(ports[i]);
    }
    return path;
}

// ---------------------------------------------------------- broadcasts

namespace {

// Number tells which broadcast the slot holds now. Numbering starts at 1, so 0 marks a slot never
// used.
struct TBroadcastSlot {
    uint64_t Number = 0;
    TDevBroadcast Broadcast;
};

std::mutex gBroadcastLock;
std::array<TBroadcastSlot, 256> gBroadcasts;
uint64_t gNextBroadcast = 1;

// A posted message can carry only a number, so the details wait here under it. The 256 slots are
// reused in turn: number 257 lands in slot 1 and overwrites broadcast 1.
LPARAM StoreBroadcast(const TDevBroadcast& broadcast) {
    std::lock_guard<std::mutex> lock(gBroadcastLock);
    uint64_t number = gNextBroadcast++;
    TBroadcastSlot& slot = gBroadcasts[number % gBroadcasts.size()];
    slot.Number = number;
    slot.Broadcast = broadcast;
    return static_cast<LPARAM>(number);
}

} // namespace

// Reading does not use the broadcast up, so it can be fetched again. It fails once 256 newer
// broadcasts have been stored, since the slot then bears another number.
bool GetDevBroadcast(LPARAM lParam, TDevBroadcast& broadcast) {
    if (lParam <= 0) return false;
    std::lock_guard<std::mutex> lock(gBroadcastLock);
    uint64_t number = static_cast<uint64_t>(lParam);
    const TBroadcastSlot& slot = gBroadcasts[number % gBroadcasts.size()];
    if (slot.Number != number) return false;
    broadcast = slot.Broadcast;
    return true;
}

// ---------------------------------------------------------------- layer

class TUsbAccess::TGuardedHandle : public TUsbHandle {
public:
    TGuardedHandle(TUsbAccess& owner, std::string path, std::unique_ptr<TUsbHandle> inner)
        : FOwner(owner), FPath(std::move(path)), FInner(std::move(inner)) {}
    ~TGuardedHandle() override {
        // The device is closed before its path is released; the other way round, another thread
        // could open the path while the old handle still held it.
        FInner.reset();
        FOwner.ReleasePath(FPath);
    }
    int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length) override {
        return FInner->Control(requestType, request, value, index, data, length);
    }
    int BulkWrite(int pipe, const uint8_t* data, int length) override {
        if (length < 0) return -1;
        return FInner->BulkWrite(pipe, data, length);
    }
    int BulkRead(int pipe, uint8_t* data, int length) override {
        if (length < 0) return -1;
        return FInner->BulkRead(pipe, data, length);
    }
    bool AbortPipe(int pipe) override { return FInner->AbortPipe(pipe); }

private:
    TUsbAccess& FOwner;
    std::string FPath;
    std::unique_ptr<TUsbHandle> FInner;
};

TUsbAccess::TUsbAccess() = default;

TUsbAccess::~TUsbAccess() {
    // A backend's event thread may wait for the lock: stop it outside.
    if (FBackend && FEventsRunning) FBackend->StopEvents();
}

// Takes the old backend out under the lock but stops and destroys it outside, because its event
// thread may be waiting for that same lock in DeviceEvent.
void TUsbAccess::SetBackend(std::unique_ptr<TUsbBackend> backend) {
    std::unique_ptr<TUsbBackend> old;
    bool running = false;
    {
        std::lock_guard<std::recursive_mutex> lock(FLock);
        old = std::move(FBackend);
        running = FEventsRunning;
        FEventsRunning = false;
    }
    if (old && running) old->StopEvents();
    old.reset();
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FBackend = std::move(backend);
    FOpenPaths.clear();
    // Registrations outlive the change of backend, so events must be started again on the new one.
    if (!FRegistrations.empty()) EnsureEvents();
}

// Creates the libusb backend on first use unless another was set before. The lock is recursive, so
// methods that already hold it can call this.
TUsbBackend& TUsbAccess::Backend() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!FBackend) FBackend = CreateLibUsbBackend();
    return *FBackend;
}

TUsbSettings TUsbAccess::Settings() const {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FSettings;
}

void TUsbAccess::SetSettings(const TUsbSettings& settings) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FSettings = settings;
    FSettingsGiven = true;
}

void TUsbAccess::ForgetSettings() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FSettings = TUsbSettings();
    FSettingsGiven = false;
}

bool TUsbAccess::SettingsGiven() const {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FSettingsGiven;
}

// A class the backend has already given wins over the id lists. An id in both lists counts as an
// instrument, since that list is searched first.
TUsbClass TUsbAccess::ClassOf(const TUsbDeviceInfo& device) const {
    if (device.Class != TUsbClass::None) return device.Class;
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TUsbId id{device.Vendor, device.Product};
    auto has = [&](const std::vector<TUsbId>& ids) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    if (has(FSettings.InstrumentIds)) return TUsbClass::Instrument;
    if (has(FSettings.AdapterIds)) return TUsbClass::Adapter;
    return TUsbClass::None;
}

std::vector<TUsbDeviceInfo> TUsbAccess::Devices(TUsbClass cls) {
    std::vector<TUsbDeviceInfo> found;
    if (cls == TUsbClass::None) return found;
    for (TUsbDeviceInfo device : Backend().ListDevices()) {
        device.Class = ClassOf(device);
        if (device.Class == cls) found.push_back(device);
    }
    return found;
}

// Holds the lock from the check to the entry in FOpenPaths, so two threads cannot both open one
// path. Returns null when the path is already open, is not listed, has no class, or is refused by
// the backend.
std::unique_ptr<TUsbHandle> TUsbAccess::Open(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (IsOpen(path)) return nullptr;
    for (TUsbDeviceInfo device : Backend().ListDevices()) {
        if (device.Path != path) continue;
        device.Class = ClassOf(device);
        if (device.Class == TUsbClass::None) return nullptr;
        TUsbOpenOptions options;
        options.Interface = FSettings.Interface;
        options.AltSetting = FSettings.AltSetting;
        options.Pipes = FSettings.Pipes;
        options.TimeoutMs = FSettings.TimeoutMs;
        // Only instruments must have bulk pipes; an adapter may open without them.
        options.RequireBulkPipes = device.Class == TUsbClass::Instrument;
        std::unique_ptr<TUsbHandle> inner = Backend().Open(device, options);
        if (!inner) return nullptr;
        // Recorded only after the backend succeeded, so a failed open does not block the path.
        FOpenPaths.push_back(path);
        return std::make_unique<TGuardedHandle>(*this, path, std::move(inner));
    }
    return nullptr;
}

bool TUsbAccess::IsOpen(const std::string& path) const {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return std::find(FOpenPaths.begin(), FOpenPaths.end(), path) != FOpenPaths.end();
}

void TUsbAccess::ReleasePath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    auto it = std::find(FOpenPaths.begin(), FOpenPaths.end(), path);
    if (it != FOpenPaths.end()) FOpenPaths.erase(it);
}

// Expects the caller to hold FLock, as it reads and sets the flag without locking. The callback
// captures this, which is why the events are stopped before the object goes away.
void TUsbAccess::EnsureEvents() {
    if (FEventsRunning) return;
    FEventsRunning = true;
    Backend().StartEvents(
        [this](WPARAM event, const TUsbDeviceInfo& device) { DeviceEvent(event, device); });
}

// Returns 0 when the window is not valid, the class is None or the backend takes no registrations;
// otherwise the id that UnregisterNotification needs and that each broadcast carries.
uintptr_t TUsbAccess::RegisterClassNotification(HWND window, TUsbClass cls) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!IsWindow(window) || cls == TUsbClass::None || !Backend().AcceptsRegistrations()) return 0;
    TRegistration r;
    r.Id = FNextRegistration++;
    r.Window = window;
    r.DeviceType = DBT_DEVTYP_DEVICEINTERFACE;
    r.Class = cls;
    FRegistrations.push_back(r);
    EnsureEvents();
    return r.Id;
}

uintptr_t TUsbAccess::RegisterHandleNotification(HWND window, const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (!IsWindow(window) || path.empty() || !Backend().AcceptsRegistrations()) return 0;
    TRegistration r;
    r.Id = FNextRegistration++;
    r.Window = window;
    r.DeviceType = DBT_DEVTYP_HANDLE;
    r.Path = path;
    FRegistrations.push_back(r);
    EnsureEvents();
    return r.Id;
}

// An unknown id does nothing. The backend's events keep running even when no registration is left.
void TUsbAccess::UnregisterNotification(uintptr_t notification) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    std::erase_if(FRegistrations, [&](const TRegistration& r) { return r.Id == notification; });
}

// Runs wherever the backend raises its events, so it takes the lock and posts instead of sending,
// which spares it waiting for a window while holding the lock.
void TUsbAccess::DeviceEvent(WPARAM event, const TUsbDeviceInfo& device) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    std::lock_guard<std::recursive_mutex> lock(FLock);
    TUsbClass cls = ClassOf(device);
    for (const TRegistration& r : FRegistrations) {
        TDevBroadcast b;
        b.DeviceType = r.DeviceType;
        b.Path = device.Path;
        b.Class = cls;
        b.Notification = r.Id;
        // Class registrations hear of arrivals and removals in their class; path registrations
        // hear only of the removal of their own device.
        if (r.DeviceType == DBT_DEVTYP_DEVICEINTERFACE) {
            if (cls != r.Class) continue;
        } else if (event != DBT_DEVICEREMOVECOMPLETE || r.Path != device.Path) {
            continue;
        }
        // Each registration gets a broadcast of its own, because Notification differs between
        // them.
        PostMessage(r.Window, WM_DEVICECHANGE, event, StoreBroadcast(b));
    }
}

TUsbAccess& UsbAccess() {
    static TUsbAccess access;
    return access;
}

// -------------------------------------------------------- model backend

namespace {

// Shares the presence flag with the backend's entry for the device. After Detach the handle still
// keeps model and flag alive, but transfers return -1 and AbortPipe returns false, as with an
// unplugged device.
class TModelHandle : public TUsbHandle {
public:
    TModelHandle(std::shared_ptr<TUsbDeviceModel> model, std::shared_ptr<bool> present)
        : FModel(std::move(model)), FPresent(std::move(present)) {}
    int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length) override {
        if (!*FPresent) return -1;
        return FModel->Control(requestType, request, value, index, data, length);
    }
    int BulkWrite(int pipe, const uint8_t* data, int length) override {
        if (!*FPresent) return -1;
        return FModel->BulkWrite(pipe, data, length);
    }
    int BulkRead(int pipe, uint8_t* data, int length) override {
        if (!*FPresent) return -1;
        return FModel->BulkRead(pipe, data, length);
    }
    bool AbortPipe(int pipe) override {
        if (!*FPresent) return false;
        FModel->AbortPipe(pipe);
        return true;
    }

private:
    std::shared_ptr<TUsbDeviceModel> FModel;
    std::shared_ptr<bool> FPresent;
};

} // namespace

TModelUsbBackend::~TModelUsbBackend() = default;

void TModelUsbBackend::Attach(const TUsbDeviceInfo& device,
                              std::shared_ptr<TUsbDeviceModel> model) {
    // A device already attached at this path is removed first, so listeners see a removal and then
    // an arrival. The new entry gets a fresh flag, and handles to the old one stay dead.
    Detach(device.Path);
    FDevices.push_back({device, std::move(model), std::make_shared<bool>(true)});
    if (FSink) FSink(DBT_DEVICEARRIVAL, device);
}

void TModelUsbBackend::Detach(const std::string& path) {
    for (auto it = FDevices.begin(); it != FDevices.end(); ++it) {
        if (it->Info.Path != path) continue;
        // Copied because erasing the entry destroys it, while the sink still needs the details.
        TUsbDeviceInfo info = it->Info;
        *it->Present = false;
        FDevices.erase(it);
        if (FSink) FSink(DBT_DEVICEREMOVECOMPLETE, info);
        // The loop must end here: the erase, and whatever the sink did, may have made the iterator
        // invalid.
        return;
    }
}

std::shared_ptr<TUsbDeviceModel> TModelUsbBackend::Model(const std::string& path) const {
    for (const TEntry& e : FDevices)
        if (e.Info.Path == path) return e.Model;
    return nullptr;
}

std::vector<TUsbDeviceInfo> TModelUsbBackend::ListDevices() {
    std::vector<TUsbDeviceInfo> list;
    for (const TEntry& e : FDevices)
        list.push_back(e.Info);
    return list;
}

// Refuses paths named in RefusedOpens and, when bulk pipes are required, models without them.
// Opened records successful opens only.
std::unique_ptr<TUsbHandle> TModelUsbBackend::Open(const TUsbDeviceInfo& device,
                                                   const TUsbOpenOptions& options) {
    if (std::find(RefusedOpens.begin(), RefusedOpens.end(), device.Path) != RefusedOpens.end())
        return nullptr;
    for (const TEntry& e : FDevices) {
        if (e.Info.Path != device.Path) continue;
        if (options.RequireBulkPipes && !e.Model->HasBulkPipes()) return nullptr;
        Opened.push_back(device.Path);
        return std::make_unique<TModelHandle>(e.Model, e.Present);
    }
    return nullptr;
}

// The sink is called directly from Attach and Detach, on the caller's thread. Devices attached
// earlier are not reported again.
void TModelUsbBackend::StartEvents(TUsbEventSink sink) {
    FSink = std::move(sink);
}

void TModelUsbBackend::StopEvents() {
    FSink = nullptr;
}

} // namespace kardeno
