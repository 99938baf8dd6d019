// The voltmeter window.
#pragma once

#include "app/global.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "scope/valcalc.h"

namespace kardeno {

class TVoltMeter : public TForm {
public:
    explicit TVoltMeter(TComponent* AOwner);
    ~TVoltMeter() override;
    const char* ClassName() const override { return "TVoltMeter"; }

    // Displays and controls from the live settings.
    virtual void ApplyDisplaySettings() {}
    virtual void ApplyLanguage() {}
    // Frequency-range items up to 14 or the usable count.
    virtual void BuildSampleFrequencyMenu() {}
    virtual void FormActivate(TObject* Sender) { (void)Sender; }
    // Computes and shows the readings of the new record.
    virtual void MeasurementReady() {}
    // The sample frequencies the instrument serves.
    virtual void ProbeSampleFrequencies() {}
    // Record length 1000, pre-trigger 0, post samples 1000 and the voltmeter
    // acquisition record's sample frequency.
    virtual void SetAcquisitionDefaults() {}
    virtual void SetAutoFrequencyRange(bool on) { FbAutoFrequencyRange = on; }
    virtual void SetScopeFrequencyRange(bool on) { FbScopeFrequencyRange = on; }
    virtual void VoltSetSimpleMode(bool simple) { (void)simple; }
    virtual void VoltUpdateIndicators() {}
    // The signal analysis the measured-values windows use: the channel's
    // values between left and right into its block of results (with
    // autoCorrect the cursors moved to whole periods first), and one value of
    // a block by kind. Empty until the voltmeter's analysis lands.
    virtual uint8_t AnalyseChannel(TForm* Window, int Channel, bool WantFrequency, bool AutoCorrect,
                                   int Arg5, int Arg6, Extended Sensitivity, Extended Offset,
                                   int32_t& Left, int32_t& Right, TAnalysisResults& Results) {
        (void)Window, (void)Channel, (void)WantFrequency, (void)AutoCorrect, (void)Arg5, (void)Arg6,
            (void)Sensitivity, (void)Offset, (void)Left, (void)Right, (void)Results;
        return 0;
    }
    virtual Extended GetMeasurementValue(int Channel, int Kind, const TAnalysisResults& Results,
                                         Extended Impedance, Extended Factor) {
        (void)Channel, (void)Kind, (void)Results, (void)Impedance, (void)Factor;
        return 0;
    }

    bool bAutoFrequencyRange() const { return FbAutoFrequencyRange; }
    bool bScopeFrequencyRange() const { return FbScopeFrequencyRange; }

    // Unit factors of the three displays of each channel.
    TBoundedArray<TBoundedArray<Extended, 1, 3>, 1, 4> UnitsGain{};
    int nUsableSampleFrequencies = 0;
    bool bNormalDutyCycle = true;
    TMainMenu* MainMenu;
    // Item 4 of entry 8: the sample-frequency items, then the item that
    // follows the oscilloscope, then the automatic item.
    TMenuItem* FrequencyRangeMenu() const { return MainMenu->Items()->Items(7)->Items(3); }
    // The hint line at the bottom of the window.
    TPanel* HintBar;

private:
    bool FbAutoFrequencyRange = false;
    bool FbScopeFrequencyRange = false;
};

extern TVoltMeter* VoltMeter;

} // namespace kardeno
