// The channel and display settings dialogs of the voltmeter: the controls
// the voltmeter's language routine captions and fills (the forms' layout
// comes with the dialogs themselves).
#pragma once

#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/tabs.h"

namespace kardeno {

class TChannelSettingsDialog : public TForm {
public:
    explicit TChannelSettingsDialog(TComponent* AOwner);
    ~TChannelSettingsDialog() override;
    const char* ClassName() const override { return "TChannelSettingsDialog"; }

    TComboBox* InputRangeComboBox;
    TComboBox* CouplingComboBox;
    TLabel* InputRangeLabel;
    TLabel* CouplingLabel;
    TTabSet* TabSet;
    TCheckBox* EnableChMeasure;
    TButton* ResetMinMaxButton;
    TLabel* DCLevelLabel;
    TButton* OKBtn;
    TButton* CancelBtn;
};

class TDisplaySettingsDialog : public TForm {
public:
    explicit TDisplaySettingsDialog(TComponent* AOwner);
    ~TDisplaySettingsDialog() override;
    const char* ClassName() const override { return "TDisplaySettingsDialog"; }

    TButton* OKBtn;
    TButton* CancelBtn;
    TLabel* MeasurementLbl;
    TLabel* UnitsGainLbl;
    TLabel* UnitsOfMeasureLbl;
    TLabel* ImpendanceLbl;
    TLabel* RelativeValueLbl;
    TLabel* RelativeMeasuringLbl;
    TLabel* LowValueLbl;
    TLabel* HighValueLbl;
    TLabel* DisplayMeasuredValLbl;
    TLabel* SignDigitsLbl;
    TCheckBox* chkShowDisplay;
    TCheckBox* chkShowIndicator;
    TTabSet* DisplayTabSet;
    TComboBox* cbDisplayMeasuredValue;
    TComboBox* cbMeasurement;
    TComboBox* cbUnitsOfMeasure;
    TComboBox* cbSignDigits;
};

extern TChannelSettingsDialog* ChannelSettingsDialog;
extern TDisplaySettingsDialog* DisplaySettingsDialog;

} // namespace kardeno
