// The voltmeter window.
#pragma once

#include "app/global.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "scope/valcalc.h"
#include "voltmeter/voltanalysis.h"

namespace kardeno {

class TVoltMeter : public TForm {
public:
    explicit TVoltMeter(TComponent* AOwner);
    ~TVoltMeter() override;
    const char* ClassName() const override { return "TVoltMeter"; }

    // Displays and controls from the live settings.
    virtual void ApplyDisplaySettings() {}
    // The language texts; here the menu captions.
    virtual void ApplyLanguage();
    // Frequency-range items up to 14 or the usable count.
    virtual void BuildSampleFrequencyMenu() {}
    virtual void FormActivate(TObject* Sender) { (void)Sender; }
    // Computes and shows the readings of the new record.
    virtual void MeasurementReady();
    // The sample frequencies the instrument serves.
    virtual void ProbeSampleFrequencies() {}
    // Record length 1000, pre-trigger 0, post samples 1000 and the voltmeter
    // acquisition record's sample frequency.
    virtual void SetAcquisitionDefaults() {}
    virtual void SetAutoFrequencyRange(bool on) { FbAutoFrequencyRange = on; }
    virtual void SetScopeFrequencyRange(bool on) { FbScopeFrequencyRange = on; }
    virtual void VoltSetSimpleMode(bool simple) { (void)simple; }
    virtual void VoltUpdateIndicators() {}
    // The signal analysis as the measured-values windows call it: the
    // channel's values between Left and Right into its block of results
    // (with AutoCorrect the cursors moved to whole periods first; UpdateState
    // and MeanOf4 as in the analysis, Sensitivity its range), and one value of
    // a block by kind, times Factor. Both go to the analysis below.
    virtual uint8_t AnalyseChannel(TForm* Window, int Channel, bool WantFrequency, bool AutoCorrect,
                                   int UpdateState, int MeanOf4, Extended Sensitivity,
                                   Extended Offset, int32_t& Left, int32_t& Right,
                                   TAnalysisResults& Results);
    virtual Extended GetMeasurementValue(int Channel, int Kind, const TAnalysisResults& Results,
                                         Extended Impedance, Extended Factor);

    bool bAutoFrequencyRange() const { return FbAutoFrequencyRange; }
    bool bScopeFrequencyRange() const { return FbScopeFrequencyRange; }

    // The record analysis, display values and alarms (voltanalysis.h). The
    // forwarders below first hand it the launcher's live settings, driver
    // and sample-frequency table and the window's options.
    TVoltAnalysis Analysis;
    // One channel's record into results; Sender is the calling window (the
    // voltmeter itself updates its LED and takes the moment at the trigger).
    uint8_t AnalyseChannel(TObject* Sender, int ch, bool measureFrequency, bool wholePeriods,
                           bool updateState, bool meanOf4, Extended range, int& startIndex,
                           int& endIndex, TResultArray& results);
    Extended GetMeasurementValue(int ch, uint8_t kind, Extended gain, Extended impedance,
                                 const TResultArray& results) const;
    void AnalyseChannels(bool meanOf4);
    void UpdateSampleCountNotice();
    void UpdateDisplayValues();
    void CalcDisplayValue(int ch, int d);
    void WriteDisplays();
    void RefreshDisplays();
    // Sender: a channel menu's reset item (PopupChannel) or a reset button
    // carrying its channel in Tag.
    virtual void ResetMinMaxBtnClick(TObject* Sender);

    // --- menus (voltmenus.h builds and captions them)
    // The click handlers of the menu items; each passes the clicked item on.
    virtual void FileMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void MeasureMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void AcqMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void SaveAquisitionClick(TObject* Sender) { (void)Sender; }
    virtual void PrintAquisitionClick(TObject* Sender) { (void)Sender; }
    virtual void SettingsMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void SampleFrequencyClick(TObject* Sender) { (void)Sender; }
    virtual void HelpMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void InputRangePopupClicked(TObject* Sender) { (void)Sender; }
    virtual void CouplingSpeedButtonClick(TObject* Sender) { (void)Sender; }
    virtual void ChModeClick(TObject* Sender) { (void)Sender; }
    virtual void DisplaySettingsClick(TObject* Sender) { (void)Sender; }
    virtual void MeasurementChangeClick(TObject* Sender) { (void)Sender; }
    virtual void DisplayValueChangeClicked(TObject* Sender) { (void)Sender; }
    virtual void UnitsOfMeasureChangeClick(TObject* Sender) { (void)Sender; }
    virtual void NumbersPrecisionChangedClick(TObject* Sender) { (void)Sender; }

    TDisplayGrid<TVoltDisplaySettings>& DisplaySettings() { return Analysis.DisplaySettings; }
    int PopupChannel = 1;
    int nUsableSampleFrequencies = 0;
    bool bNormalDutyCycle = true;
    TMainMenu* MainMenu;
    // Settings[3]: the sample-frequency items, then the item that follows
    // the oscilloscope, then the automatic item.
    TMenuItem* FrequencyRangeMenu() const { return MainMenu->Items()->Items(7)->Items(3); }
    // The hint line at the bottom of the window.
    TPanel* HintBar;
    // Spectrum window: the input-range popup of the auto buttons (offers the
    // ranges of the channel in the button's Tag).
    TPopupMenu* InputRangePopup = nullptr;

private:
    // Hands the analysis its sources and the window's options; false while
    // it has no settings or driver (no launcher yet).
    bool BindAnalysis();
    bool FbAutoFrequencyRange = false;
    bool FbScopeFrequencyRange = false;
};

extern TVoltMeter* VoltMeter;

} // namespace kardeno
