// The calibration dialog: the calibration table of the instrument, read from
// and written to the calibration file. The launcher uses it at start-up to
// load the calibration file named in the program settings.
#pragma once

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
    // Grid layout with a column block for the mixed measure mode.
    bool MixedMeasureMode() const { return FMixedMeasureMode; }
    void SetMixedMeasureMode(bool value) { FMixedMeasureMode = value; }
    // Reads the calibration file into the table; false when it cannot be
    // used (reported to the user). Not available yet: always false.
    virtual bool LoadCalibrationFile(const std::string& fileName);
    // Copies the table into the driver's gain and offset tables and applies
    // it.
    virtual void CopyTablesTo(TKX520& hardware);

    std::string sUnreadableText;
    std::string sOtherInstrumentText;
    std::string sNotFoundText;

private:
    bool FMixedMeasureMode = false;
};

extern TCalibrationDialog* CalibrationDialog;

} // namespace kardeno
