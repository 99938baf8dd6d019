/*
 * Builds the display settings dialog in code: its constructor makes the buttons, labels, check
 * boxes, tab set and combo boxes, but sets no captions or list entries. Named makes a control with
 * the form as both owner and parent, and the results are kept in the dialog's fields. The global
 * DisplaySettingsDialog is set at the end of construction and cleared by the destructor.
 */
#include "scope/scopedlgs.h"

#include <string>

namespace kardeno {

TDisplaySettingsDialog* DisplaySettingsDialog = nullptr;

namespace {

template <class T> T* Named(TForm* form, const std::string& name) {
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(form);
    return control;
}

} // namespace

TDisplaySettingsDialog::TDisplaySettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    OKBtn = Named<TButton>(this, "OKBtn");
    CancelBtn = Named<TButton>(this, "CancelBtn");
    MeasurementLbl = Named<TLabel>(this, "MeasurementLbl");
    UnitsGainLbl = Named<TLabel>(this, "UnitsGainLbl");
    UnitsOfMeasureLbl = Named<TLabel>(this, "UnitsOfMeasureLbl");
    ImpendanceLbl = Named<TLabel>(this, "ImpendanceLbl");
    RelativeValueLbl = Named<TLabel>(this, "RelativeValueLbl");
    RelativeMeasuringLbl = Named<TLabel>(this, "RelativeMeasuringLbl");
    LowValueLbl = Named<TLabel>(this, "LowValueLbl");
    HighValueLbl = Named<TLabel>(this, "HighValueLbl");
    DisplayMeasuredValLbl = Named<TLabel>(this, "DisplayMeasuredValLbl");
    SignDigitsLbl = Named<TLabel>(this, "SignDigitsLbl");
    chkShowDisplay = Named<TCheckBox>(this, "chkShowDisplay");
    chkShowIndicator = Named<TCheckBox>(this, "chkShowIndicator");
    DisplayTabSet = Named<TTabSet>(this, "DisplayTabSet");
    // Three tabs with empty captions, so that the captions can be filled in later by index.
    for (int d = 1; d <= 3; ++d)
        DisplayTabSet->Tabs()->Add("");
    cbDisplayMeasuredValue = Named<TComboBox>(this, "cbDisplayMeasuredValue");
    cbMeasurement = Named<TComboBox>(this, "cbMeasurement");
    cbUnitsOfMeasure = Named<TComboBox>(this, "cbUnitsOfMeasure");
    cbSignDigits = Named<TComboBox>(this, "cbSignDigits");
    DisplaySettingsDialog = this;
}

TDisplaySettingsDialog::~TDisplaySettingsDialog() {
    // A dialog destroyed after a newer one was made must leave the pointer to the newer one alone.
    if (DisplaySettingsDialog == this) DisplaySettingsDialog = nullptr;
}

} // namespace kardeno
