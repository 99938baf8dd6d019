/*
 * Talks to one USB device at a time: opens it by path, runs control and bulk transfers on it and
 * downloads firmware into its memory. LoadFirmware sends a .BIX file as raw bytes from address 0
 * and a .HEX file as the segments ReadIntelHex parsed; both routes hold the CPU, write with
 * AnchorDownload and let the CPU run again. FHandle tells whether a device is open, and transfers
 * return 0 without one. A message window receives the removal notice and closes the device, which
 * fires OnRemoval.
 */
#include "driver/ezusb.h"

#include "driver/routines.h"
#include "platform/dialogs.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kardeno {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A HEX text is at most this long: 65,536 data bytes in 1-byte records.
constexpr uintmax_t kHexMaxFileBytes = 16u << 20;

// At most limit bytes from the start of the file, read as they come: a short
// file costs no buffer of the limit's size.
bool ReadFileHead(const std::string& name, uintmax_t limit, std::string& bytes) {
    // A file longer than limit yields its first limit bytes and still counts as read, so a caller
    // that must refuse long files checks the size itself.
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes.clear();
    char chunk[4096];
    while (in && bytes.size() < limit) {
        const uintmax_t want = std::min<uintmax_t>(sizeof chunk, limit - bytes.size());
        in.read(chunk, static_cast<std::streamsize>(want));
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    }
    // Reaching the end of the file sets the eof and fail bits, not the bad bit, so a short file
    // still succeeds.
    return !in.bad();
}

} // namespace

bool ReadIntelHex(std::string_view text, THexImage& image, std::string& error) {
    // The result is built in out and moved to image at the very end, so a caller sees either a
    // complete image or an empty one with error set.
    image = THexImage();
    THexImage out;
    int lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (line[0] != ':') return fail("no record mark");
        std::vector<uint8_t> bytes;
        // An odd number of digits cannot form bytes. The digits are still scanned first, so that a
        // stray character is reported in preference to the length.
        if ((line.size() - 1) % 2 != 0) {
            for (size_t i = 1; i < line.size(); ++i)
                if (HexValue(line[i]) < 0) return fail("not a hexadecimal digit");
            return fail("length field does not match the line");
        }
        for (size_t i = 1; i + 1 < line.size(); i += 2) {
            int hi = HexValue(line[i]), lo = HexValue(line[i + 1]);
            if (hi < 0 || lo < 0) return fail("not a hexadecimal digit");
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        // A record holds the count, two address bytes, the type, the data and a checksum: 5 bytes
        // plus the count. :0300300002337A1E has 8 bytes for a count of 3.
        if (bytes.size() < 5 || bytes.size() != 5u + bytes[0])
            return fail("length field does not match the line");
        // The checksum makes all bytes add up to 0 modulo 256. In the same record the first seven
        // add up to E2, and E2 + 1E = 100, which leaves 0.
        uint8_t sum = 0;
        for (uint8_t b : bytes)
            sum = static_cast<uint8_t>(sum + b);
        if (sum != 0) return fail("checksum error");
        uint32_t count = bytes[0];
        uint32_t address = static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
        // The end may equal 10000: 16 bytes at FFF0 pass, 17 do not. Records without data are held
        // to this as well.
        if (address + count > 0x10000) return fail("data beyond address FFFF");
        // Records of other types, the end record (type 1) included, are validated but add nothing;
        // parsing goes on to the end of the text.
        if (bytes[3] != 0 || count == 0) continue;
        if (out.Data.size() + count > static_cast<size_t>(kHexMaxDataBytes))
            return fail("more than 65536 data bytes");
        // A record that starts where the last segment ends extends it, up to the length cap: 16
        // bytes at 0100 and 16 at 0110 become one segment of 32. The match is with the last
        // segment alone, which keeps a segment's bytes contiguous in Data.
        bool joins =
            !out.Segments.empty() &&
            out.Segments.back().Address + out.Segments.back().Length == address &&
            out.Segments.back().Length + count <= static_cast<uint32_t>(kHexMaxSegmentBytes);
        if (joins) {
            out.Segments.back().Length += count;
        } else {
            if (out.Segments.size() >= static_cast<size_t>(kHexMaxSegments))
                return fail("more than 4096 segments");
            // The offset is taken before the bytes are appended below, so it points at the
            // segment's first byte.
            out.Segments.push_back({address, count, static_cast<uint32_t>(out.Data.size())});
        }
        out.Data.insert(out.Data.end(), bytes.begin() + 4, bytes.begin() + 4 + count);
    }
    image = std::move(out);
    error.clear();
    return true;
}

// ---------------------------------------------------------------- TUsbIo

TUsbIo::TUsbIo() {
    // The handler captures this, so the window must not outlive the object. The destructor frees
    // it after CloseDevice, which still needs it for the notification.
    FWindow = AllocateHWnd([this](TMessage& m) { WndProc(m); });
}

TUsbIo::~TUsbIo() {
    // The owner's handlers may be gone already: close without the event.
    OnRemoval = nullptr;
    CloseDevice();
    DeallocateHWnd(FWindow);
}

bool TUsbIo::OpenDevice(const std::string& path) {
    // An open device is not replaced; CloseDevice has to come first.
    if (FHandle) return false;
    FHandle = UsbAccess().Open(path);
    if (!FHandle) return false;
    FPath = path;
    // A failed registration does not fail the open. The device works, but WndProc ignores notices
    // while FNotification is 0, so its removal goes unnoticed here.
    if (!RegisterHandleNotification(FWindow, path, FNotification)) FNotification = 0;
    return true;
}

void TUsbIo::CloseDevice() {
    if (!FHandle) return;
    UnregisterDeviceNotification(FNotification);
    FNotification = 0;
    FHandle.reset();
    FPath.clear();
    // Runs last, when the handle, path and notification are already cleared, so the handler finds
    // the object closed. The check at the top keeps a second close from firing the event again.
    DoRemoval();
}

void TUsbIo::WndProc(TMessage& m) {
    if (m.Msg == WM_DEVICECHANGE) {
        // The notice is not acted on directly: closing unregisters the notification and runs
        // OnRemoval, so it waits for a posted message. That message carries the notification value
        // for the comparison below.
        if (m.WParam != DBT_DEVICEREMOVECOMPLETE) return;
        m.Result = 1;
        TDevBroadcast b;
        if (GetDevBroadcast(m.LParam, b) && b.DeviceType == DBT_DEVTYP_HANDLE &&
            b.Notification != 0 && b.Notification == FNotification)
            PostMessage(FWindow, WM_INSTRUMENTREMOVED, b.Notification, 0);
    } else if (m.Msg == WM_INSTRUMENTREMOVED) {
        // Only the registration that reported the removal closes: a device
        // opened since then stays.
        if (FHandle && m.WParam == FNotification) CloseDevice();
    }
}

void TUsbIo::DoError(int code) {
    if (OnError) OnError(this, code);
}

void TUsbIo::DoRemoval() {
    if (OnRemoval) OnRemoval(this);
}

int TUsbIo::VendorRequest(TVendorRequest& request) {
    if (!FHandle) return 0;
    uint8_t type = request.Direction ? 0xC0 : 0x40;
    // The request carries a single data byte, so a larger Length is cut to 1; 0 sends no data at
    // all. Success means that exactly this many bytes moved.
    uint16_t length = std::min<uint16_t>(request.Length, 1);
    int r = FHandle->Control(type, request.Request, request.Value, request.Index,
                             length ? &request.Data : nullptr, length);
    return r == length ? 1 : 0;
}

int TUsbIo::HoldCpu() {
    // Writing 1 to the control register keeps the CPU in reset; RunCpu writes 0 to release it.
    // LoadRaw and LoadHex pair the two around each download.
    TVendorRequest r{kAnchorLoadRequest, kCpuControlRegister, 0, 1, 0, 1};
    return VendorRequest(r);
}

int TUsbIo::RunCpu() {
    TVendorRequest r{kAnchorLoadRequest, kCpuControlRegister, 0, 1, 0, 0};
    return VendorRequest(r);
}

int TUsbIo::AnchorDownload(const uint8_t* data, int length, uint16_t address) {
    // The block must end within the 64 KB address space: at FF00 at most 256 bytes fit. A length
    // of 0 sends nothing and succeeds.
    if (!FHandle || length < 0 || address + length > 0x10000) return 0;
    for (int done = 0; done < length; done += kAnchorPieceBytes) {
        int piece = std::min(kAnchorPieceBytes, length - done);
        // Control also serves reads and takes a writable buffer, hence the copy. The request's
        // value field carries the target address, which advances with done. A failed piece ends
        // the download with the earlier ones already written.
        std::vector<uint8_t> buf(data + done, data + done + piece);
        if (FHandle->Control(0x40, kAnchorLoadRequest, static_cast<uint16_t>(address + done), 0,
                             buf.data(), static_cast<uint16_t>(piece)) != piece)
            return 0;
    }
    return 1;
}

int TUsbIo::VendorOrClassRequest(uint8_t* data, int length, const TVendorOrClassRequest& request) {
    if (!FHandle || length < 0 || length > 0xFFFF) return 0;
    // Bit 7 is the direction, bits 5 and 6 the type, bits 0 to 4 the recipient. Type 2 with
    // recipient 0 gives 0x40 for a write and 0xC0 for a read, the values VendorRequest uses.
    uint8_t type =
        static_cast<uint8_t>((request.Direction ? 0x80 : 0) | (request.RequestType & 3) << 5 |
                             (request.Recipient & 0x1F));
    int r = FHandle->Control(type, request.Request, request.Value, request.Index, data,
                             static_cast<uint16_t>(length));
    return r == length ? 1 : 0;
}

int TUsbIo::BulkWrite(const uint8_t* data, int pipe, int length) {
    if (!FHandle) return 0;
    if (FHandle->BulkWrite(pipe, data, length) == length) return 1;
    // A partial write is a failure too. The pipe is aborted before OnError runs.
    AbortPipe(pipe);
    DoError(0);
    return 0;
}

int TUsbIo::BulkRead(uint8_t* data, int pipe, int& length) {
    if (!FHandle) {
        length = 0;
        return 0;
    }
    int asked = length;
    int got = FHandle->BulkRead(pipe, data, asked);
    // length goes in as the bytes wanted and comes out as the bytes received, with an error code
    // turned into 0. Asking for 512 and getting 100 leaves 100 and returns 0.
    length = std::max(got, 0);
    if (got == asked) return 1;
    // A short answer counts as a failure: what did not arrive is not data.
    AbortPipe(pipe);
    DoError(0);
    return 0;
}

int TUsbIo::AbortPipe(int pipe) {
    if (!FHandle) return 0;
    return FHandle->AbortPipe(pipe) ? 1 : 0;
}

// -------------------------------------------------------------- firmware

std::string TUsbIo::FirmwareDirectory() const {
    return IncludeTrailingPathDelimiter(FirmwareDir.empty() ? ProgramDir() : FirmwareDir);
}

void TUsbIo::ShowOpenError(const std::string& fileName, const std::string& reason) {
    ReportDriverMessage("Error opening " + fileName + " : " + reason, MB_OK | MB_ICONINFORMATION);
}

bool TUsbIo::LoadFirmware(const std::string& fileName) {
    std::string ext = UpperCase(ExtractFileExt(fileName));
    // The extension is compared without regard to case, and any other one is refused without a
    // message.
    if (ext != ".HEX" && ext != ".BIX") return false;
    if (fileName.find('/') != std::string::npos) {
        ShowOpenError(fileName, "only files in the program's directory are read");
        return false;
    }
    std::string full = FirmwareDirectory() + fileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
        ShowOpenError(fileName,
                      std::filesystem::exists(full, ec) ? "not a regular file" : "file not found");
        return false;
    }
    if (ext == ".BIX") {
        if (!LoadRaw(full)) {
            ShowOpenError(fileName, "cannot be read or sent");
            return false;
        }
        return true;
    }
    return LoadHex(fileName, full);
}

bool TUsbIo::LoadRaw(const std::string& fullName) {
    std::string bytes;
    // The file is read before the CPU is held, so an unreadable file leaves the device running as
    // it was.
    if (!ReadFileHead(fullName, kBixMaxBytes, bytes)) return false;
    if (!HoldCpu()) return false;
    const bool sent = AnchorDownload(reinterpret_cast<const uint8_t*>(bytes.data()),
                                     static_cast<int>(bytes.size()), 0) != 0;
    // Released whatever happened: a CPU left in reset answers nothing at all.
    const bool running = RunCpu() != 0;
    return sent && running;
}

bool TUsbIo::LoadHex(const std::string& fileName, const std::string& fullName) {
    std::error_code ec;
    // The limit is 16,777,216 bytes. When the size cannot be read, file_size returns the largest
    // uintmax_t, which ends here as well.
    if (std::filesystem::file_size(fullName, ec) > kHexMaxFileBytes) {
        ShowOpenError(fileName, "file too large");
        return false;
    }
    std::string text;
    if (!ReadFileHead(fullName, kHexMaxFileBytes, text)) {
        ShowOpenError(fileName, "cannot be read");
        return false;
    }
    THexImage image;
    std::string error;
    if (!ReadIntelHex(text, image, error)) {
        ShowOpenError(fileName, error);
        return false;
    }
    // A segment's start address alone decides its route: from kLoaderThreshold up it goes through
    // the loader, below that through AnchorDownload.
    bool high = std::any_of(image.Segments.begin(), image.Segments.end(),
                            [](const THexSegment& s) { return s.Address >= kLoaderThreshold; });
    if (high) {
        std::string loader = FirmwareDirectory() + kLoaderFileName;
        if (!std::filesystem::is_regular_file(loader, ec)) {
            std::string message = "Error Loading Vend_Ax ";
            message += kLoaderFileName;
            ReportDriverMessage(message, MB_OK | MB_ICONINFORMATION);
            return false;
        }
        // LoadRaw leaves the loader running, and it must run to answer the requests below. The
        // high segments therefore go first, before HoldCpu stops it; the low segments may then
        // overwrite it, since it was loaded from address 0.
        if (!LoadRaw(loader)) return false;
        for (const THexSegment& s : image.Segments) {
            if (s.Address < kLoaderThreshold) continue;
            TVendorOrClassRequest r;
            r.Request = kLoaderRequest;
            r.Value = static_cast<uint16_t>(s.Address);
            r.Index = kLoaderIndex;
            // The whole segment travels in one request, so its length must fit in 16 bits.
            if (!VendorOrClassRequest(image.Data.data() + s.Offset, static_cast<int>(s.Length), r))
                return false;
        }
    }
    if (!HoldCpu()) return false;
    bool sent = true;
    for (const THexSegment& s : image.Segments) {
        if (s.Address >= kLoaderThreshold) continue;
        if (!AnchorDownload(image.Data.data() + s.Offset, static_cast<int>(s.Length),
                            static_cast<uint16_t>(s.Address))) {
            // Leaves the loop instead of returning, so that RunCpu below is still reached.
            sent = false;
            break;
        }
    }
    // Released whatever happened: a CPU left in reset answers nothing at all.
    const bool running = RunCpu() != 0;
    return sent && running;
}

} // namespace kardeno
