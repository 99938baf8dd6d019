// The simulated USB path: the adapter before its firmware runs, the
// instrument it becomes afterwards, and the backend that lists them.
//
// TSimUsbAdapter takes vendor requests of type 0x40: request 0xA0 at 0x7F92
// holds (1) or runs (0) its CPU, request 0xA0 elsewhere writes RAM, request
// 0xA3 writes through a running loader. When the CPU is let run after RAM
// was written while it was held, the adapter leaves the bus and, two message
// rounds later (after the removal has been handled), the programmed
// instrument arrives at the same path.
//
// TSimUsbInstrument plays the instrument: pipe 3 takes 8-byte commands, pipe
// 2 gives the answers, pipe 1 takes generator samples (TUsbPacketDecoder).
// ShortAnswer makes the next pipe-2 read deliver at most that many bytes.
#pragma once

#include "platform/messages.h"
#include "platform/portaccess.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/usbdecoder.h"

#include <memory>
#include <string>
#include <vector>

namespace kardeno::sim {

inline constexpr const char* kSimUsbPath = "usb:1-1";

class TSimUsbBackend;

class TSimUsbAdapter : public TUsbDeviceModel {
public:
    explicit TSimUsbAdapter(TSimUsbBackend& backend) : FBackend(backend) {}
    int Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length) override;
    bool HasBulkPipes() const override { return false; }

    bool Held() const { return FHeld; }
    size_t RamBytes() const { return FRamBytes; }
    size_t LoaderBytes() const { return FLoaderBytes; }

private:
    TSimUsbBackend& FBackend;
    bool FHeld = false;
    bool FLoaded = false;
    size_t FRamBytes = 0;
    size_t FLoaderBytes = 0;
};

class TSimUsbInstrument : public TUsbDeviceModel {
public:
    explicit TSimUsbInstrument(std::shared_ptr<TSimInstrument> model)
        : FModel(std::move(model)), FDecoder(*FModel) {}
    int Control(uint8_t, uint8_t, uint16_t, uint16_t, uint8_t*, uint16_t) override { return -1; }
    int BulkWrite(int pipe, const uint8_t* data, int length) override;
    int BulkRead(int pipe, uint8_t* data, int length) override;
    void AbortPipe(int pipe) override;

    TSimInstrument& Model() { return *FModel; }
    TUsbPacketDecoder& Decoder() { return FDecoder; }
    int ShortAnswer = -1; // bytes the next read delivers at most; -1: all
    std::vector<int> Aborted;

private:
    std::shared_ptr<TSimInstrument> FModel;
    TUsbPacketDecoder FDecoder;
};

class TSimUsbBackend : public TModelUsbBackend {
public:
    // Lists the adapter at kSimUsbPath, or, when programmed, the instrument.
    TSimUsbBackend(std::shared_ptr<TSimInstrument> model, bool programmed);
    ~TSimUsbBackend() override;

    std::shared_ptr<TSimInstrument> SharedModel() const { return FModel; }
    // The instrument device once it is listed (else null).
    std::shared_ptr<TSimUsbInstrument> Instrument() const { return FInstrument; }
    std::shared_ptr<TSimUsbAdapter> Adapter() const { return FAdapter; }

    // The adapter leaves now; the instrument arrives two message rounds later.
    void Reenumerate();
    // The instrument leaves the bus.
    void Unplug();

private:
    void AttachInstrument();

    std::shared_ptr<TSimInstrument> FModel;
    std::shared_ptr<TSimUsbAdapter> FAdapter;
    std::shared_ptr<TSimUsbInstrument> FInstrument;
    HWND FWindow = 0;
};

// The port backend of the simulator while it is reached over USB: it lists
// no port.
class TSimNoPortBackend : public TPortBackend {
public:
    std::vector<TParallelPortInfo> ListPorts() override { return {}; }
    bool Claim(const TParallelPortInfo&) override { return false; }
    void Release() override {}
    void Write(TPortRegister, uint8_t) override {}
    uint8_t Read(TPortRegister) override { return 0; }
    bool Usable() override { return false; }
    bool Simulated() const override { return true; }
};

} // namespace kardeno::sim
