/*
 * Lists the USB devices of one interface class and hands them out as fixed-size records through a
 * moving position. The list is taken once, in the constructor, from UsbAccess(); Next and Skip
 * then work on that stored list. FPosition names the last device handed out or skipped, so -1
 * stands before the first one. The two concrete enumerators share NextRecords and differ in the
 * class, kind, flags and texts they supply.
 */
#include "driver/enumerators.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace kardeno {

const TGuid GUID_KX520_INTERFACE{
    0xB4A37E10, 0x8801, 0x4335, {0x88, 0x69, 0xAB, 0xD6, 0xB2, 0x37, 0x87, 0x15}};
const TGuid GUID_USBTOPP_INTERFACE{
    0x65D30F18, 0xF5B1, 0x44AD, {0xB1, 0x45, 0xF0, 0xF7, 0x22, 0xAD, 0x79, 0x99}};

TUsbClass UsbClassOfGuid(const TGuid& guid) {
    if (guid == GUID_KX520_INTERFACE) return TUsbClass::Instrument;
    if (guid == GUID_USBTOPP_INTERFACE) return TUsbClass::Adapter;
    return TUsbClass::None;
}

namespace {

// Text longer than N - 1 characters is cut, and the cleared last byte keeps the result
// zero-terminated. An 8-byte Tag thus holds at most 7 characters.
template <size_t N> void CopyText(char (&dest)[N], const std::string& text) {
    std::memset(dest, 0, N);
    std::memcpy(dest, text.data(), std::min(text.size(), N - 1));
}

} // namespace

std::string DevicePathOf(const TDeviceInfo& record) {
    // strnlen stops at the array's end, so a path without a terminator is not read past its 256
    // bytes.
    return std::string(record.DevicePath, strnlen(record.DevicePath, sizeof record.DevicePath));
}

// ----------------------------------------------------- TCustomEnumDevice

void TCustomEnumDevice::SetPosition(int32_t index) {
    if (index >= -1 && index < FCount) FPosition = index;
}

HRESULT TCustomEnumDevice::Skip(uint32_t count) {
    // The sum is 64-bit because count may be any uint32_t. With 3 devices at position -1, Skip(2)
    // moves to 1 and returns S_OK; Skip(4) would reach 3, so it stops at the last device, 2, with
    // S_FALSE.
    int64_t position = static_cast<int64_t>(FPosition) + count;
    if (position < FCount) {
        FPosition = static_cast<int32_t>(position);
        return S_OK;
    }
    FPosition = FCount - 1;
    return S_FALSE;
}

HRESULT TCustomEnumDevice::Reset() {
    FPosition = -1;
    return S_OK;
}

HRESULT TCustomEnumDevice::Clone(std::shared_ptr<TCustomEnumDevice>& enumerator) {
    // Cleared first, so a failed clone leaves the caller with null.
    enumerator.reset();
    try {
        std::shared_ptr<TCustomEnumDevice> copy = CreateSame();
        if (!copy) return E_OUTOFMEMORY;
        // The copy has run its own enumeration by now, and SetPosition checks the index against
        // the copy's count.
        copy->SetPosition(FPosition);
        enumerator = std::move(copy);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// --------------------------------------------------- TCustomHWEnumDevice

TCustomHWEnumDevice::TCustomHWEnumDevice(const TGuid& classGuid) : FClassGuid(classGuid) {
    Enumerate();
}

void TCustomHWEnumDevice::Enumerate() {
    FDevices.clear();
    // An unknown class leaves an empty list with count 0.
    FCount = 0;
    TUsbClass cls = UsbClassOfGuid(FClassGuid);
    if (cls == TUsbClass::None) return;
    for (const TUsbDeviceInfo& d : UsbAccess().Devices(cls)) {
        char id[64];
        std::snprintf(id, sizeof id, "USB\\VID_%04X&PID_%04X\\", d.Vendor, d.Product);
        FDevices.push_back({static_cast<uint32_t>(FDevices.size() + 1), id + d.Path, d.Path});
    }
    FCount = static_cast<int32_t>(FDevices.size());
}

void TCustomHWEnumDevice::FillRecord(int32_t index, TDeviceInfo& record, int32_t kind,
                                     int32_t flags, const char* name, const char* tag) const {
    // The index is not checked here; NextRecords passes positions below FCount.
    const TDeviceID& d = FDevices[static_cast<size_t>(index)];
    // Restores the fixed fields (Size, Minus1, Six) and clears old texts.
    record = TDeviceInfo();
    record.ClassGuid = FClassGuid;
    record.Kind = kind;
    record.Flags = flags;
    record.Index = index;
    record.DevInst = d.DevInst;
    CopyText(record.FriendlyName, name);
    CopyText(record.Tag, tag);
    CopyText(record.DevicePath, d.Path);
}

HRESULT TCustomHWEnumDevice::NextRecords(uint32_t count, std::vector<TDeviceInfo>& records,
                                         uint32_t* fetched, int32_t kind, int32_t flags,
                                         const char* name, const char* tag) {
    records.clear();
    // With 3 devices at position 0, 2 remain: asking for 3 returns 2 records and S_FALSE, asking
    // for 2 returns S_OK.
    int64_t available = static_cast<int64_t>(FCount) - FPosition - 1;
    int64_t n = std::min<int64_t>(count, std::max<int64_t>(available, 0));
    records.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        ++FPosition;
        FillRecord(FPosition, records[static_cast<size_t>(i)], kind, flags, name, tag);
    }
    if (fetched) *fetched = static_cast<uint32_t>(n);
    return static_cast<int64_t>(count) > available ? S_FALSE : S_OK;
}

HRESULT TEnumDeviceKX520::Next(uint32_t count, std::vector<TDeviceInfo>& records,
                               uint32_t* fetched) {
    return NextRecords(count, records, fetched, kDeviceKindKX520, 2, "VelmorSCOPE KX520", "KX520");
}

std::shared_ptr<TCustomEnumDevice> TEnumDeviceKX520::CreateSame() const {
    return std::make_shared<TEnumDeviceKX520>(FClassGuid);
}

HRESULT TEnumDeviceUsbToPP::Next(uint32_t count, std::vector<TDeviceInfo>& records,
                                 uint32_t* fetched) {
    return NextRecords(count, records, fetched, kDeviceKindUsbToPP, 0, "USB to parallel adapter",
                       "UsbToPp");
}

std::shared_ptr<TCustomEnumDevice> TEnumDeviceUsbToPP::CreateSame() const {
    return std::make_shared<TEnumDeviceUsbToPP>(FClassGuid);
}

std::shared_ptr<TCustomEnumDevice> CreateDeviceEnumerator(int kind) {
    if (kind == kEnumKindUsbToPP)
        return std::make_shared<TEnumDeviceUsbToPP>(GUID_USBTOPP_INTERFACE);
    return std::make_shared<TEnumDeviceKX520>(GUID_KX520_INTERFACE);
}

} // namespace kardeno
