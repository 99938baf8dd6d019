// The measured-values window of the oscilloscope and of the transient
// recorder: a grid of values per channel.
#pragma once

#include "app/global.h"
#include "platform/forms.h"

namespace kardeno {

class TVoltmeterValuesWindow : public TForm {
public:
    explicit TVoltmeterValuesWindow(TComponent* AOwner);
    const char* ClassName() const override { return "TVoltmeterValuesWindow"; }

    // Fonts by language, hint and rows rebuilt from the texts and channels.
    virtual void FillGrid() {}

    Extended rSampleFrequency = 0;
    TBoundedArray<Extended, 1, 4> UnitsGain{{1, 1, 1, 1}};
    // The channel whose cursor values the transient recorder stores.
    int nChannel = 1;
};

} // namespace kardeno
