// TUsbIo: the program's only gate to the USB adapter and the instrument
// behind it. It opens one device by its path (platform/usbdevice.h), sends
// vendor requests, bulk transfers and pipe aborts, downloads firmware into
// the adapter's EZ-USB microcontroller and notices when its device goes away.
//
// Requests are control transfers of type 0x40 (vendor, host to device):
//   - HoldCpu / RunCpu: request 0xA0, value 0x7F92 (the CPU control and
//     status register), index 0, one data byte 1 (reset held) or 0 (run);
//   - AnchorDownload: request 0xA0 with value = address, in pieces of at
//     most 64 bytes;
//   - the loader's download: request 0xA3, value = segment address, index
//     0xBEEF, the segment's bytes (a loader image must run for it).
//
// Every request returns 0 at once when no device is open; nothing throws.
// A bulk transfer that fails, or moves fewer bytes than asked, aborts its
// pipe, calls DoError(0) and returns 0.
//
// Removal: the device's own handle registration sends WM_DEVICECHANGE to the
// object's hidden window; a removal posts 1038 to that window, and 1038
// closes the device (CloseDevice, which fires OnRemoval). OnRemoval fires on
// every close, also when the owner closes the device itself.
//
// Firmware files are read only from FirmwareDir (the program's directory
// unless a test points it elsewhere), only as regular files, and only by a
// bare file name. A HEX file is checked whole before anything is sent; any
// fault reports "Error opening <name> : <reason>" (ReportDriverMessage,
// driver/routines.h) and downloads nothing.
#pragma once

#include "platform/messages.h"
#include "platform/object.h"
#include "platform/usbdevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// The 10-byte vendor request record.
struct TVendorRequest {
    uint8_t Request = 0;
    uint16_t Value = 0;
    uint16_t Index = 0;
    uint16_t Length = 0;   // 0 or 1: the record carries one data byte
    uint8_t Direction = 0; // 0 host to device, 1 device to host
    uint8_t Data = 0;
};

// The vendor-or-class request record.
struct TVendorOrClassRequest {
    uint8_t Direction = 0;   // 0 host to device
    uint8_t RequestType = 2; // 0 standard, 1 class, 2 vendor
    uint8_t Recipient = 0;   // 0 device
    uint8_t RequestTypeReservedBits = 0;
    uint8_t Request = 0;
    uint16_t Value = 0;
    uint16_t Index = 0;
};

// Bounds of a HEX image.
inline constexpr int kHexMaxSegments = 4096;
inline constexpr int kHexMaxSegmentBytes = 4096;
inline constexpr int kHexMaxDataBytes = 65536;
// The largest raw (.bix) image; a longer file is cut there.
inline constexpr int kBixMaxBytes = 8192;
// Segments at or above this address need the loader.
inline constexpr uint32_t kLoaderThreshold = 0x2000;
inline constexpr const char* kLoaderFileName = "Vend_Ax.bix";
inline constexpr uint16_t kCpuControlRegister = 0x7F92;
inline constexpr uint8_t kAnchorLoadRequest = 0xA0;
inline constexpr uint8_t kLoaderRequest = 0xA3;
inline constexpr uint16_t kLoaderIndex = 0xBEEF;
inline constexpr int kAnchorPieceBytes = 64;

struct THexSegment {
    uint32_t Address = 0;
    uint32_t Length = 0;
    uint32_t Offset = 0; // of its bytes in THexImage::Data
    bool operator==(const THexSegment&) const = default;
};

struct THexImage {
    std::vector<THexSegment> Segments;
    std::vector<uint8_t> Data;
};

// Reads Intel-HEX text (one record per line). Every record is checked: the
// mark ":", hexadecimal digits only, a length field matching the line, a
// checksum that makes the record's bytes sum to 0, and address + length at
// most 0x10000. Records other than data are skipped, also end records. A
// data record joins the last segment when it follows it directly and the
// segment stays within 4,096 bytes, else it starts a new one; at most 4,096
// segments and 65,536 data bytes. On a fault image is left empty and error
// names the line and the fault.
bool ReadIntelHex(std::string_view text, THexImage& image, std::string& error);

class TUsbIo : public TObject {
public:
    TUsbIo();
    ~TUsbIo() override;
    const char* ClassName() const override { return "TUsbIo"; }

    // False when a device is open already or path cannot be opened. A failed
    // removal registration shows its box and keeps the device open.
    bool OpenDevice(const std::string& path);
    // Unregisters, closes, clears the path and fires OnRemoval; nothing when
    // no device is open.
    void CloseDevice();
    bool IsOpen() const { return FHandle != nullptr; }
    const std::string& DevicePath() const { return FPath; }
    HWND Window() const { return FWindow; }
    uintptr_t Notification() const { return FNotification; }

    // Each returns 1 on success, 0 on failure or without a device.
    int VendorRequest(TVendorRequest& request);
    int HoldCpu();
    int RunCpu();
    int AnchorDownload(const uint8_t* data, int length, uint16_t address);
    int VendorOrClassRequest(uint8_t* data, int length, const TVendorOrClassRequest& request);
    int BulkWrite(const uint8_t* data, int pipe, int length);
    // Reads length bytes; length receives the count read.
    int BulkRead(uint8_t* data, int pipe, int& length);
    int AbortPipe(int pipe);

    // Downloads a firmware file from FirmwareDir: ".hex" (any case) as an
    // Intel-HEX image, ".bix" as a raw image of at most 8,192 bytes; any
    // other extension does nothing. True when everything was sent. Faults
    // are shown in an information box; nothing is thrown.
    bool LoadFirmware(const std::string& fileName);
    // FirmwareDir, else ProgramDir(), with a trailing "/".
    std::string FirmwareDirectory() const;
    std::string FirmwareDir;

    std::function<void(TObject* Sender)> OnRemoval;
    std::function<void(TObject* Sender, int code)> OnError;

protected:
    virtual void DoError(int code);
    virtual void DoRemoval();

private:
    void WndProc(TMessage& message);
    bool LoadRaw(const std::string& fullName);
    bool LoadHex(const std::string& fileName, const std::string& fullName);
    void ShowOpenError(const std::string& fileName, const std::string& reason);

    std::unique_ptr<TUsbHandle> FHandle;
    std::string FPath;
    HWND FWindow = 0;
    uintptr_t FNotification = 0;
};

} // namespace kardeno
