// A recording USB device and a fixture that installs a model backend with it.
#pragma once

#include "platform/usbdevice.h"
#include "sim/usbadapter.h"

#include "platform/support_core.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kardeno::test {

// Records every transfer; bulk reads answer from Answers (front first; an
// answer shorter than asked is a short answer, nullopt a failed read, an
// empty queue zeros).
struct TRecordingUsbModel : TUsbDeviceModel {
    struct TControl {
        uint8_t Type = 0;
        uint8_t Request = 0;
        uint16_t Value = 0;
        uint16_t Index = 0;
        std::vector<uint8_t> Data;
    };
    struct TBulk {
        int Pipe = 0;
        std::vector<uint8_t> Data;
    };
    std::vector<TControl> Controls;
    std::vector<TBulk> Writes;
    std::vector<int> Reads; // pipe of each read
    std::vector<int> Aborts;
    std::deque<std::optional<std::vector<uint8_t>>> Answers;
    bool FailWrites = false;
    // A control request it answers true for is recorded and then fails.
    std::function<bool(const TControl&)> RefuseControl;
    // Every event in order: "C a0 7f92", "W3", "R2", "A2".
    std::vector<std::string> Log;

    int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length) override;
    int BulkWrite(int pipe, const uint8_t* data, int length) override;
    int BulkRead(int pipe, uint8_t* data, int length) override;
    void AbortPipe(int pipe) override;
};

// A message the driver reported through its message hook.
struct TReportedMessage {
    std::string Text;
    uint32_t Flags = 0;
};

// Installs an empty model USB backend; the tear-down also puts the port
// backend and the port bases back (a derived fixture frees its driver
// first).
class UsbFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Plugs a recording device at path of class cls.
    std::shared_ptr<TRecordingUsbModel> Plug(const std::string& path, TUsbClass cls);
    // The simulated instrument on LPT1 (the simulator's port list, no USB
    // device) or on USB (no port, the programmed instrument on the bus), the
    // port bases at their defaults. Returns the USB backend when on USB.
    sim::TSimUsbBackend* ConnectSimulator(std::shared_ptr<sim::TSimInstrument> model, bool usb);

    TModelUsbBackend* Backend = nullptr;
    // What the driver reported, in order (the driver itself shows no box).
    std::vector<TReportedMessage> Reported;

private:
    std::array<int32_t, 3> SavedBases{};
};

} // namespace kardeno::test
