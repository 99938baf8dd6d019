/*
 * Builds a fixed-size dialog around one calibration grid, keeps the message texts handed to it,
 * and publishes the most recently constructed instance through a global pointer.
 */
#include "driver/caldlg.h"

namespace kardeno {

TCalibrationDialog* CalibrationDialog = nullptr;

TCalibrationDialog::TCalibrationDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName("CalibrationDialog");
    SetBorderStyle(bsDialog);
    SetClientWidth(600);
    SetClientHeight(360);
    CalibrationGrid = new TCalibrationGrid(this);
    CalibrationGrid->SetParent(this);
    CalibrationGrid->SetBounds(8, 8, 584, 300);
    CalibrationDialog = this;
}

TCalibrationDialog::~TCalibrationDialog() {
    // Clears the global only if it still points here: when a second dialog has been constructed
    // since, destroying the first leaves the second reachable.
    if (CalibrationDialog == this) CalibrationDialog = nullptr;
}

void TCalibrationDialog::SetTexts(const std::string& unreadable, const std::string& otherInstrument,
                                  const std::string& notFound) {
    sUnreadableText = unreadable;
    sOtherInstrumentText = otherInstrument;
    sNotFoundText = notFound;
}

bool TCalibrationDialog::LoadCalibrationFile(const std::string&) {
    return false;
}

void TCalibrationDialog::CopyTablesTo(TKX520&) {}

} // namespace kardeno
