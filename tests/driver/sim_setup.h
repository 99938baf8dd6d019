// The simulated instrument for the tests of every folder (and the
// benchmarks): the instrument on LPT1 or on USB, a driver's channels and
// record set by hand, and one record taken on the hand-moved clock.
#pragma once

#include "core/settings.h"
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "platform/portaccess.h"
#include "platform/timer.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/parallel.h"
#include "sim/usbadapter.h"

#include <memory>

namespace kardeno::test {

// The generator cabled to channel 1 ([Hardware] SimulatorLoopback=On),
// without the simulator's noise.
inline sim::TSimParams SimLoopbackParams() {
    sim::TSimParams params;
    params.Loopback = true;
    params.Noise = false;
    return params;
}

// The simulated instrument on the parallel ports, the port bases at their
// defaults (the USB backend is left as it is).
inline void SimulatorOnPorts(std::shared_ptr<sim::TSimInstrument> model) {
    PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(std::move(model)));
    PortBaseAddresses() = kDefaultPortBases;
}

// The simulated instrument on LPT1 (the simulator's port list at the default
// bases, no USB device) or on USB (no port and no port bases, as the program
// sets up its USB simulator). Returns the USB backend when on USB.
inline sim::TSimUsbBackend* ConnectSimulatedInstrument(std::shared_ptr<sim::TSimInstrument> model,
                                                       bool usb) {
    if (!usb) {
        SimulatorOnPorts(std::move(model));
        UsbAccess().SetBackend(std::make_unique<TModelUsbBackend>()); // no USB device
        return nullptr;
    }
    PortAccess().SetBackend(std::make_unique<sim::TSimNoPortBackend>());
    auto backend = std::make_unique<sim::TSimUsbBackend>(std::move(model), true);
    sim::TSimUsbBackend* usbSim = backend.get();
    UsbAccess().SetBackend(std::move(backend));
    PortBaseAddresses() = {0, 0, 0};
    return usbSim;
}

// Channel ch on range volts, set by hand; its trigger level in the middle
// with a hysteresis of 10.
inline void FixChannel(TKX520& driver, int ch, Extended range) {
    driver.SetAutoRanging(ch, false);
    driver.SetChannelRange(ch, range);
    driver.SetTriggerLevel(ch, 128);
    driver.SetTriggerHysteresis(ch, 10);
}

// Records of length samples at frequency, post of them behind the trigger,
// which channel 1 gives.
inline void SetChannelOneRecord(TKX520& driver, Extended frequency, int32_t length, int32_t post) {
    driver.SetrSampleFreq(frequency);
    driver.SetlRecordLength(length);
    driver.SetlPostSamples(post);
    driver.SettsTriggerSource(tsCh1);
}

// Measures, the clock moved on 5 ms at a time, until the first record is in
// or ms have passed, then stops; the number of records taken (1 when one
// came in time).
inline int MeasureOneRecord(TKX520& driver, TManualTimeSource& clock, int ms) {
    int records = 0;
    driver.OnMeasurementReady = [&](TObject*) {
        if (++records == 1) driver.StopMeasuring();
    };
    driver.StartMeasuring();
    for (int t = 0; t < ms && records == 0; t += 5)
        clock.Advance(5);
    driver.StopMeasuring();
    driver.OnMeasurementReady = nullptr;
    return records;
}

// The driver's record (length, samples behind the trigger, sample
// frequency) and the ranges of channels 1 to channels, into settings.
inline void TakeRecordSettings(TSettings& settings, TKX520& driver, int channels) {
    settings.SetlRecordLength(driver.lRecordLength());
    settings.SetlPostSamples(driver.lPostSamples());
    settings.SetrSampleFrequency(driver.rSampleFreq());
    for (int ch = 1; ch <= channels; ++ch)
        settings.SetSensitivity(ch, driver.GetChannelRange(ch));
}

} // namespace kardeno::test
