// The calibration dialog: the calibration table of the instrument, read from
// and written to the calibration file. The launcher uses it at start-up to
// load the calibration file named in the program settings.
#pragma once

#include "components/calgrid.h"
#include "platform/forms.h"

#include <string>

namespace kardeno {

class TKX520;

class TCalibrationDialog : public TForm {
public:
    explicit TCalibrationDialog(TComponent* AOwner);
    ~TCalibrationDialog() override;
    const char* ClassName() const override { return "TCalibrationDialog"; }

    // The messages for a file that cannot be read, that belongs to another
    // instrument and that was not found.
    void SetTexts(const std::string& unreadable, const std::string& otherInstrument,
                  const std::string& notFound);
    // Reads the calibration file into the table; false when it cannot be
    // used (reported to the user). Not available yet: always false.
    virtual bool LoadCalibrationFile(const std::string& fileName);
    // Copies the table into the driver's gain and offset tables and applies
    // it.
    virtual void CopyTablesTo(TKX520& hardware);

    // The table: one row per range, gain and offset columns per channel
    // (and the mixed measure mode's block).
    TCalibrationGrid* CalibrationGrid;

    std::string sUnreadableText;
    std::string sOtherInstrumentText;
    std::string sNotFoundText;
};

extern TCalibrationDialog* CalibrationDialog;

} // namespace kardeno
