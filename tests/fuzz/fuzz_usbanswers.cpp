// Answers the driver's USB requests with arbitrary bytes: a model instrument
// takes each bulk read's answer from the input (one byte saying how long the
// answer is, 0xFF a failed read, then the answer's bytes; zeros once the
// input ends). The driver searches the instrument (memory probe, model code,
// memory image, hardware calibration), reads registers and a record, polls
// the streaming and reads the sample memory, its waits passing on a manual
// clock. Nothing may crash or hang, and every value read stays where the
// driver keeps it.
#include "driver/adkx520.h"
#include "driver/routines.h"
#include "driver/usbaccess.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"
#include "platform/timer.h"
#include "platform/usbdevice.h"
#include "sim/usbadapter.h"

#include "fuzz_usbdriver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

using namespace kardeno;
using kardeno::fuzz::Check;

namespace {

struct TAnsweringModel : TUsbDeviceModel {
    std::string_view Input;
    size_t At = 0;
    int Reads = 0;
    int Control(uint8_t, uint8_t, uint16_t, uint16_t, uint8_t*, uint16_t length) override {
        return length;
    }
    int BulkWrite(int, const uint8_t*, int length) override { return length; }
    int BulkRead(int, uint8_t* data, int length) override {
        ++Reads;
        std::memset(data, 0, size_t(length));
        if (At >= Input.size()) return length;
        const uint8_t kind = uint8_t(Input[At++]);
        if (kind == 0xFF) return -1;
        const int n = kind >= 0xF0 ? length : std::min<int>(length, kind);
        const size_t take = std::min(size_t(n), Input.size() - At);
        std::memcpy(data, Input.data() + At, take);
        At += take;
        return n;
    }
};

struct TRig {
    TModelUsbBackend* Backend = nullptr;
    // The driver's waits move this clock instead of sleeping.
    TManualTimeSource Clock;
    TRig() {
        fuzz::EnsureApp();
        Clock.Install();
        SetProgramDirForTesting(fuzz::TempDir()); // no adapter firmware
        PortAccess().SetBackend(std::make_unique<sim::TSimNoPortBackend>());
        auto backend = std::make_unique<TModelUsbBackend>();
        Backend = backend.get();
        UsbAccess().SetBackend(std::move(backend));
        DriverMessageHook() = [](const std::string&, uint32_t) {};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TRig rig;
    auto model = std::make_shared<TAnsweringModel>();
    model->Input = std::string_view(reinterpret_cast<const char*>(data), size);
    rig.Backend->Attach({"usb:1-1", 0x1234, 0x0001, TUsbClass::Instrument}, model);
    try {
        auto driver = std::make_unique<TKX520>();
        fuzz::TalkToUsbInstrument(*driver);
        Check(model->Reads < 100000, "the driver keeps reading");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_usbanswers: %s\n", e.what());
        std::abort();
    }
    rig.Backend->Detach("usb:1-1");
    return 0;
}
