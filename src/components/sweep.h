// TSweepSettings: the parameters of the function generator's frequency
// sweep, held as a component on the generator's form so that the generator
// window, its sweep dialog and its sweep step share them. Plain data: no
// setters, no notification.
#pragma once

#include "core/global.h"
#include "platform/classes.h"
#include "platform/sysutils.h"

namespace kardeno {

class TSweepSettings : public TComponent {
public:
    explicit TSweepSettings(TComponent* AOwner) : TComponent(AOwner) {}
    const char* ClassName() const override { return "TSweepSettings"; }

    bool bActive = false;         // a sweep is running
    Extended rStartFrequency = 0; // first frequency of the sweep
    Extended rStopFrequency = 0;  // above it the sweep starts again
    Extended rFrequencyStep = 0;  // increment per step
    Extended rStepTime = 0;       // time per step, as entered in the dialog
    TSweepMode smSweepMode = smSpectrum;
    // smManual: steps of rFrequencyStep from the start frequency; smSpectrum:
    // the steps lie on the spectrum analyzer's frequency bins.
    TSweepMode smStepSize = smSpectrum;
};

} // namespace kardeno
