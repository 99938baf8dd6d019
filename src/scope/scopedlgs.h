// The display settings dialog of the voltmeter: the controls the
// voltmeter's language routine captions and fills (the form's layout comes
// with the dialog itself). The channel settings dialog is in
// voltmeter/chanset.h, included here for the callers of both.
#pragma once

#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/tabs.h"
#include "voltmeter/chanset.h"

namespace kardeno {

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

extern TDisplaySettingsDialog* DisplaySettingsDialog;

} // namespace kardeno
