/*
 * Simulates a USB device that changes its identity once its firmware has been loaded. The adapter
 * counts the bytes it is sent without storing them, and letting its CPU run makes the backend
 * detach it and post itself a message. The window callback then attaches an instrument, whose bulk
 * transfers go through a packet decoder to the shared model.
 */
#include "sim/usbadapter.h"

#include <algorithm>

namespace kardeno::sim {

namespace {

constexpr uint16_t kCpuControl = 0x7F92;
constexpr UINT kAttachStep = WM_USER + 100;

} // namespace

int TSimUsbAdapter::Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                            uint8_t* data, uint16_t length) {
    (void)index;
    if (requestType != 0x40) return -1;
    if (request == 0xA0 && value == kCpuControl) {
        if (length != 1 || !data) return -1;
        const bool hold = data[0] == 1;
        if (!hold && FHeld && FLoaded) {
            FHeld = false;
            // The backend's FAdapter still owns this object, so it outlives the Detach inside
            // Reenumerate.
            FBackend.Reenumerate();
            return 1;
        }
        FHeld = hold;
        return 1;
    }
    if (request == 0xA0) {
        if (!FHeld) return -1; // RAM is written only while the CPU is held
        FRamBytes += length;
        FLoaded = true;
        return length;
    }
    if (request == 0xA3) {
        FLoaderBytes += length;
        return length;
    }
    return -1;
}

int TSimUsbInstrument::BulkWrite(int pipe, const uint8_t* data, int length) {
    if (pipe == 3) return FDecoder.Command(data, length) ? length : -1;
    if (pipe == 1) {
        FDecoder.GeneratorData(data, length);
        return length;
    }
    return -1;
}

int TSimUsbInstrument::BulkRead(int pipe, uint8_t* data, int length) {
    if (pipe != 2) return -1;
    int asked = length;
    if (ShortAnswer >= 0) {
        asked = std::min(asked, ShortAnswer);
        ShortAnswer = -1;
    }
    const int n = FDecoder.Answer(data, asked);
    // With 8 bytes queued, a read of 8 and ShortAnswer at 3, the caller gets 3 bytes and the other
    // 5 are dropped. A read that is filled completely leaves the remaining bytes queued for the
    // next one.
    if (n < length) FDecoder.DropAnswers(); // the rest of a cut answer is lost
    return n;
}

void TSimUsbInstrument::AbortPipe(int pipe) {
    Aborted.push_back(pipe);
    if (pipe == 2) FDecoder.DropAnswers();
}

TSimUsbBackend::TSimUsbBackend(std::shared_ptr<TSimInstrument> model, bool programmed)
    : FModel(model ? std::move(model) : std::make_shared<TSimInstrument>()) {
    FWindow = AllocateHWnd([this](TMessage& m) {
        if (m.Msg != kAttachStep) return;
        if (m.WParam == 1)
            PostMessage(FWindow, kAttachStep, 2);
        else
            AttachInstrument();
    });
    if (programmed) {
        AttachInstrument();
    } else {
        FAdapter = std::make_shared<TSimUsbAdapter>(*this);
        Attach({kSimUsbPath, 0x0547, 0x2131, TUsbClass::Adapter}, FAdapter);
    }
}

TSimUsbBackend::~TSimUsbBackend() {
    // The window's callback captures this, so the window must go before the members it uses.
    DeallocateHWnd(FWindow);
}

void TSimUsbBackend::Reenumerate() {
    Detach(kSimUsbPath);
    PostMessage(FWindow, kAttachStep, 1);
}

void TSimUsbBackend::AttachInstrument() {
    // A new arrival starts with a fresh decoder and no queued answers, while the state in FModel
    // carries over.
    FInstrument = std::make_shared<TSimUsbInstrument>(FModel);
    Attach({kSimUsbPath, 0, 0, TUsbClass::Instrument}, FInstrument);
}

void TSimUsbBackend::Unplug() {
    Detach(kSimUsbPath);
    FInstrument.reset();
}

} // namespace kardeno::sim
