// Reads arbitrary bytes as Intel HEX text (ReadIntelHex) and downloads them
// as a firmware file, once as ".hex" and once as a raw ".bix" image, into a
// model adapter. A HEX file is either read whole into segments within the
// documented limits, or refused with a message and nothing sent; what is
// sent is exactly what was read.
#include "driver/ezusb.h"
#include "driver/routines.h"
#include "platform/usbdevice.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kardeno;
using kardeno::fuzz::Check;

namespace {

// The adapter's memory as the anchor and loader downloads write it.
struct TAdapterModel : TUsbDeviceModel {
    std::map<uint32_t, uint8_t> Memory; // internal RAM below the loader threshold
    std::map<uint32_t, uint8_t> External;
    int Requests = 0;
    int Control(uint8_t, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length) override {
        ++Requests;
        if (request == kAnchorLoadRequest && value != kCpuControlRegister) {
            for (uint16_t i = 0; i < length; ++i)
                Memory[value + i] = data[i];
        } else if (request == kLoaderRequest) {
            Check(index == kLoaderIndex, "a loader request without its index");
            for (uint16_t i = 0; i < length; ++i)
                External[value + i] = data[i];
        }
        return length;
    }
};

struct TRig {
    TModelUsbBackend* Backend = nullptr;
    std::vector<std::string> Reports;
    TRig() {
        fuzz::EnsureApp();
        auto backend = std::make_unique<TModelUsbBackend>();
        Backend = backend.get();
        UsbAccess().SetBackend(std::move(backend));
        DriverMessageHook() = [this](const std::string& text, uint32_t) {
            Reports.push_back(text);
        };
        // A small loader, so that segments above the threshold go through it.
        fuzz::WriteTempFile(kLoaderFileName, std::string(64, '\x02'));
    }
};

// Downloads fileName into a new adapter; the adapter and the result.
std::pair<std::shared_ptr<TAdapterModel>, bool> Download(TRig& rig, const std::string& fileName) {
    auto model = std::make_shared<TAdapterModel>();
    rig.Backend->Attach({"usb:fw", 0x0547, 0x2131, TUsbClass::Adapter}, model);
    bool ok = false;
    {
        TUsbIo io;
        io.FirmwareDir = fuzz::TempDir();
        Check(io.OpenDevice("usb:fw"), "the adapter does not open");
        ok = io.LoadFirmware(fileName);
    }
    rig.Backend->Detach("usb:fw");
    return {model, ok};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TRig rig;
    rig.Reports.clear();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    THexImage image;
    std::string error;
    const bool read = ReadIntelHex(bytes, image, error);
    if (read) {
        Check(image.Segments.size() <= size_t(kHexMaxSegments), "too many segments");
        Check(image.Data.size() <= size_t(kHexMaxDataBytes), "too many data bytes");
        uint32_t offset = 0;
        for (const THexSegment& s : image.Segments) {
            Check(s.Offset == offset && s.Length > 0 && s.Length <= uint32_t(kHexMaxSegmentBytes),
                  "a segment out of its bounds");
            Check(s.Address + s.Length <= 0x10000, "a segment beyond the address space");
            offset += s.Length;
        }
        Check(offset == image.Data.size(), "the segments do not cover the data");
    } else {
        Check(image.Segments.empty() && image.Data.empty(), "a refused file left an image");
        Check(!error.empty(), "a refused file without its reason");
    }

    fuzz::WriteTempFile("fw.hex", bytes);
    auto [hex, hexSent] = Download(rig, "fw.hex");
    if (!read) {
        Check(!hexSent && hex->Requests == 0, "a refused HEX file sent something");
        Check(rig.Reports.size() == 1 && rig.Reports[0] == "Error opening fw.hex : " + error,
              "a refused HEX file without its message");
    } else {
        Check(hexSent, "a HEX file that reads was not sent");
        std::map<uint32_t, uint8_t> low, high;
        for (const THexSegment& s : image.Segments)
            for (uint32_t i = 0; i < s.Length; ++i)
                (s.Address >= kLoaderThreshold ? high : low)[s.Address + i] =
                    image.Data[s.Offset + i];
        Check(hex->Memory.size() >= low.size(), "HEX bytes were not sent");
        for (const auto& [address, value] : low)
            Check(hex->Memory[address] == value, "a HEX byte was sent wrong");
        Check(hex->External == high, "the loader was sent other bytes");
    }

    fuzz::WriteTempFile("fw.bix", bytes);
    auto [bix, bixSent] = Download(rig, "fw.bix");
    Check(bixSent || size == 0, "a raw file was not sent");
    const size_t n = std::min(size, size_t(kBixMaxBytes));
    for (size_t i = 0; i < n; ++i)
        Check(bix->Memory[uint32_t(i)] == data[i], "a raw byte was sent wrong");
    return 0;
}
