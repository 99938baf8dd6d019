// Enumerators of the USB devices of one class: the instrument (after its
// adapter's firmware runs) or the USB-to-parallel adapter (before).
//
// An enumerator lists the devices present when it is created; it does not
// follow later arrivals. Its position starts before the first device (-1).
// Next returns records of the devices after the position, advancing it
// first for each record. Results: S_OK (0), S_FALSE (1) when fewer were
// available than asked, E_OUTOFMEMORY when a clone cannot be made.
#pragma once

#include "platform/usbdevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kardeno {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

struct TGuid {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {};
    bool operator==(const TGuid&) const = default;
};

// The instrument's and the adapter's interface class identifiers.
extern const TGuid GUID_KX520_INTERFACE;   // {B4A37E10-8801-4335-8869-ABD6B2378715}
extern const TGuid GUID_USBTOPP_INTERFACE; // {65D30F18-F5B1-44AD-B145-F0F722AD7999}
// The USB layer's class for an identifier (None for any other).
TUsbClass UsbClassOfGuid(const TGuid& guid);

inline constexpr int32_t kDeviceKindKX520 = 11;
inline constexpr int32_t kDeviceKindUsbToPP = 13;

// One device as Next returns it: 376 bytes.
struct TDeviceInfo {
    TGuid ClassGuid;
    int32_t Kind = 0; // 11 instrument, 13 adapter
    int32_t Reserved = 0;
    int32_t Size = 376;
    int32_t Flags = 0;   // 2 instrument, 0 adapter
    int32_t Minus1 = -1; // always -1
    int32_t Index = 0;   // the enumerator position of this device
    int32_t Six = 6;     // always 6
    uint32_t DevInst = 0;
    char FriendlyName[64] = {};
    char Tag[8] = {};
    char DevicePath[256] = {};
};
static_assert(sizeof(TDeviceInfo) == 376, "TDeviceInfo is 376 bytes");

// One enumerated device.
struct TDeviceID {
    uint32_t DevInst = 0;
    std::string InstanceId;
    std::string Path;
};

class TCustomEnumDevice {
public:
    TCustomEnumDevice() = default;
    virtual ~TCustomEnumDevice() = default;
    TCustomEnumDevice(const TCustomEnumDevice&) = delete;
    TCustomEnumDevice& operator=(const TCustomEnumDevice&) = delete;

    int32_t Position() const { return FPosition; }
    int32_t Count() const { return FCount; }

    // Accepted only when -1 <= index < Count.
    virtual void SetPosition(int32_t index);
    // Up to count records after the position; fetched (when given) receives
    // how many.
    virtual HRESULT Next(uint32_t count, std::vector<TDeviceInfo>& records, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count);
    virtual HRESULT Reset();
    // A new enumerator of the same kind at the same position.
    virtual HRESULT Clone(std::shared_ptr<TCustomEnumDevice>& enumerator);

protected:
    // The virtual constructor Clone uses.
    virtual std::shared_ptr<TCustomEnumDevice> CreateSame() const = 0;
    int32_t FPosition = -1;
    int32_t FCount = 0;
};

class TCustomHWEnumDevice : public TCustomEnumDevice {
public:
    // Stores the class identifier and enumerates at once.
    explicit TCustomHWEnumDevice(const TGuid& classGuid);
    const TGuid& ClassGuid() const { return FClassGuid; }
    const std::vector<TDeviceID>& Devices() const { return FDevices; }

protected:
    void Enumerate();
    // Fills the record of the device at position index.
    void FillRecord(int32_t index, TDeviceInfo& record, int32_t kind, int32_t flags,
                    const char* name, const char* tag) const;
    HRESULT NextRecords(uint32_t count, std::vector<TDeviceInfo>& records, uint32_t* fetched,
                        int32_t kind, int32_t flags, const char* name, const char* tag);

    TGuid FClassGuid;
    std::vector<TDeviceID> FDevices;
};

class TEnumDeviceKX520 : public TCustomHWEnumDevice {
public:
    using TCustomHWEnumDevice::TCustomHWEnumDevice;
    HRESULT Next(uint32_t count, std::vector<TDeviceInfo>& records, uint32_t* fetched) override;

protected:
    std::shared_ptr<TCustomEnumDevice> CreateSame() const override;
};

class TEnumDeviceUsbToPP : public TCustomHWEnumDevice {
public:
    using TCustomHWEnumDevice::TCustomHWEnumDevice;
    HRESULT Next(uint32_t count, std::vector<TDeviceInfo>& records, uint32_t* fetched) override;

protected:
    std::shared_ptr<TCustomEnumDevice> CreateSame() const override;
};

// Kind 254: the adapters; any other kind: the instruments.
inline constexpr int kEnumKindUsbToPP = 254;
inline constexpr int kEnumKindKX520 = 66;
std::shared_ptr<TCustomEnumDevice> CreateDeviceEnumerator(int kind);

// The text of a record's zero-terminated path.
std::string DevicePathOf(const TDeviceInfo& record);

} // namespace kardeno
