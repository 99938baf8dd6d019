/*
 * Records the traffic a driver sends to a model USB device and answers bulk reads from a scripted
 * queue, so tests can compare exact transfers and force failures. Attempts are logged before
 * success is decided, so refused ones stay visible in order. The fixture saves the port bases,
 * installs its backend and message hook, and undoes both on tear-down.
 */
#include "support_usbfake.h"

#include "driver/checkpp.h"
#include "driver/routines.h"
#include "platform/portaccess.h"
#include "sim/parallel.h"
#include "sim_setup.h"

#include <cstdio>
#include <cstring>

namespace kardeno::test {

int TRecordingUsbModel::Control(uint8_t requestType, uint8_t request, uint16_t value,
                                uint16_t index, uint8_t* data, uint16_t length) {
    TControl c{requestType, request, value, index, {}};
    if (data) c.Data.assign(data, data + length);
    Controls.push_back(c);
    char text[32];
    std::snprintf(text, sizeof text, "C %02x %04x", request, value);
    Log.push_back(text);
    if (RefuseControl && RefuseControl(c)) return -1;
    return length;
}

int TRecordingUsbModel::BulkWrite(int pipe, const uint8_t* data, int length) {
    Log.push_back("W" + std::to_string(pipe));
    // A failed write shows in Log but not in Writes.
    if (FailWrites) return -1;
    Writes.push_back({pipe, std::vector<uint8_t>(data, data + length)});
    return length;
}

int TRecordingUsbModel::BulkRead(int pipe, uint8_t* data, int length) {
    Log.push_back("R" + std::to_string(pipe));
    Reads.push_back(pipe);
    if (Answers.empty()) {
        std::memset(data, 0, static_cast<size_t>(length));
        return length;
    }
    // Copied out because the pop destroys the front element. A nullopt uses up its turn, so the
    // next read gets the next answer.
    std::optional<std::vector<uint8_t>> answer = Answers.front();
    Answers.pop_front();
    if (!answer) return -1;
    // Surplus bytes are lost, not kept for the next read: a 64-byte answer to a read of 2 gives 2.
    int n = std::min(length, static_cast<int>(answer->size()));
    std::memcpy(data, answer->data(), static_cast<size_t>(n));
    return n;
}

void TRecordingUsbModel::AbortPipe(int pipe) {
    Log.push_back("A" + std::to_string(pipe));
    Aborts.push_back(pipe);
}

void UsbFixture::SetUp() {
    CoreFixture::SetUp();
    SavedBases = PortBaseAddresses();
    auto backend = std::make_unique<TModelUsbBackend>();
    Backend = backend.get();
    UsbAccess().SetBackend(std::move(backend));
    UsbAccess().SetSettings(TUsbSettings());
    Reported.clear();
    DriverMessageHook() = [this](const std::string& text, uint32_t flags) {
        Reported.push_back({text, flags});
    };
}

void UsbFixture::TearDown() {
    // The hook captures this fixture, so it must not outlive it.
    DriverMessageHook() = nullptr;
    PortAccess().SetBackend(nullptr);
    PortBaseAddresses() = SavedBases;
    UsbAccess().SetBackend(nullptr);
    UsbAccess().SetSettings(TUsbSettings());
    CoreFixture::TearDown();
}

sim::TSimUsbBackend* UsbFixture::ConnectSimulator(std::shared_ptr<sim::TSimInstrument> model,
                                                  bool usb) {
    sim::TSimUsbBackend* usbSim = ConnectSimulatedInstrument(std::move(model), usb);
    // On USB the installed backend is of another type, so Backend is null and Plug must not be
    // called.
    Backend = usb ? nullptr : static_cast<TModelUsbBackend*>(&UsbAccess().Backend());
    // The USB branch of the helper sets the bases to 0; this puts the defaults back for both.
    PortBaseAddresses() = kDefaultPortBases;
    return usbSim;
}

std::shared_ptr<TRecordingUsbModel> UsbFixture::Plug(const std::string& path, TUsbClass cls) {
    auto model = std::make_shared<TRecordingUsbModel>();
    Backend->Attach({path, 0x1234, 0x0001, cls}, model);
    return model;
}

} // namespace kardeno::test
