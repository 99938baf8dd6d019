// The driver's USB side: its TUsbIo, the device-change window registered for
// the instrument's class, the adapter's firmware at construction, and the
// opening of the USB instrument on arrival.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/routines.h"
#include "driver/usbaccess.h"
#include "platform/sysutils.h"

namespace kardeno {

namespace {

// Passed to TUsbIo::LoadFirmware as a bare name, with no directory.
constexpr const char* kFirmwareFileName = "Kx520.hex";

} // namespace

void TKX520::CreateUsbIo() {
    LoadUsbSettingsFromIni();
    UsbIo = std::make_unique<TUsbIo>();
    // The callback captures this, so UsbIo must not outlive the driver; ReleaseUsbConnection
    // destroys it.
    UsbIo->OnRemoval = [this](TObject*) { OnUsbRemoval(); };
}

void TKX520::CreateDeviceWindow() {
    hDeviceWindow = AllocateHWnd([this](TMessage& m) { DeviceChangeProc(m); });
    if (!RegisterInterfaceNotification(hDeviceWindow, TUsbClass::Instrument, hDeviceNotify))
        hDeviceNotify = 0;
}

void TKX520::LoadAdapterFirmware() {
    auto adapters = CreateDeviceEnumerator(kEnumKindUsbToPP);
    std::vector<TDeviceInfo> records;
    bool opened = false;
    // Adapters are fetched one at a time until one opens, so an adapter that refuses is passed
    // over. The empty test guards records[0].
    while (!opened && adapters->Next(1, records, nullptr) == S_OK && !records.empty())
        opened = UsbIo->OpenDevice(DevicePathOf(records[0]));
    if (opened) UsbIo->LoadFirmware(kFirmwareFileName);
}

void TKX520::OpenPluggedUsbInstrument() {
    OpenUsbInstrument(nullptr);
}

void TKX520::ReleaseUsbConnection() {
    // The notification is dropped before the window that receives it is destroyed.
    UnregisterDeviceNotification(hDeviceNotify);
    hDeviceNotify = 0;
    // TUsbIo closes without calling back into the driver being destroyed.
    UsbIo.reset();
    if (hDeviceWindow) DeallocateHWnd(hDeviceWindow);
    hDeviceWindow = 0;
}

// Opens the given record, or with null the first enumerated instrument that accepts. Returns false
// without trying when a device is already open. A given record is stored before the attempt, a
// found one only after it opened.
bool TKX520::OpenUsbInstrument(const TDeviceInfo* record) {
    if (!UsbIo || UsbIo->IsOpen()) return false;
    if (record) {
        pDeviceRecord = *record;
        return UsbIo->OpenDevice(DevicePathOf(*record));
    }
    auto instruments = CreateDeviceEnumerator(kEnumKindKX520);
    std::vector<TDeviceInfo> records;
    bool opened = false;
    while (!opened && instruments->Next(1, records, nullptr) == S_OK && !records.empty()) {
        opened = UsbIo->OpenDevice(DevicePathOf(records[0]));
        if (opened) pDeviceRecord = records[0];
    }
    return opened;
}

void TKX520::DeviceChangeProc(TMessage& m) {
    if (m.Msg != WM_DEVICECHANGE) return;
    TDevBroadcast b;
    if (!GetDevBroadcast(m.LParam, b) || b.DeviceType != DBT_DEVTYP_DEVICEINTERFACE) return;
    if (m.WParam == DBT_DEVICEARRIVAL) {
        m.Result = 1;
        OpenUsbInstrument(nullptr);
        // Tests IsOpen rather than the call's result, because OpenUsbInstrument also returns false
        // when a connection already exists. SearchInstrument runs only on an open device.
        if (UsbIo->IsOpen() && SearchInstrument() && hOwnerWindow)
            PostMessage(hOwnerWindow, WM_INSTRUMENTCONNECTED);
    } else if (m.WParam == DBT_DEVICEREMOVECOMPLETE) {
        m.Result = 1;
        // Other devices of the class raise this message too, so the path must match the open one;
        // upper-casing both makes letter case irrelevant. CloseDevice comes last, after the path
        // has been compared.
        if (!UsbIo->IsOpen() || UpperCase(b.Path) != UpperCase(UsbIo->DevicePath())) return;
        bInstrumentFound = false;
        StopMeasuring();
        bRemoved = true;
        if (hOwnerWindow) PostMessage(hOwnerWindow, WM_INSTRUMENTREMOVED);
        UsbIo->CloseDevice();
    }
}

void TKX520::OnUsbRemoval() {
    bInstrumentFound = false;
    StopMeasuring();
    bRemoved = true;
}

} // namespace kardeno
