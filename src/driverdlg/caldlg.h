// The calibration dialog: the instrument's gains and offsets per calibration
// row and input range, edited in a TCalibrationGrid, read from and written to
// calibration files (calfile.h) and handed to the driver on Apply and OK.
//
// It never touches the driver's tables itself: the program settings dialog
// copies them in (CopyTablesFrom) before a showing and out (CopyTablesTo)
// afterwards and on Apply (OnApply); the launcher's start-up loads the file
// named in the program settings with LoadCalibrationFile.
//
// Rows: R (loaded, saved, applied) and S (shown) by calfile.h's
// CalibrationRowCount and CalibrationShownRows. With instrument type 0 every
// range of a row would have the same section name, so Open and Save are
// disabled then. The hidden check button (CheckCalButtonClick) identifies the
// instrument afresh, shows its factory values, saves them and prints the
// calibration report (calreport.h).
//
// What lies above this library is reached through CalibrationDialogHooks(),
// which the launcher fills: the oscilloscope's keys, the hard-copy dialog in
// report mode, the program settings dialog.
#pragma once

#include "components/calgrid.h"
#include "driver/calfile.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <functional>
#include <memory>
#include <string>

namespace kardeno {

class TKX520;
class TPrinter;

struct TCalibrationDialogHooks {
    // The oscilloscope's keyboard handler, for F3..F8.
    std::function<void(uint16_t& key, TShiftState shift)> ScopeKeyDown;
    // The hard-copy dialog in report mode, modal; true when the user chose
    // to print (the printer chosen there is then Printer()).
    std::function<bool()> ShowReportPrintDialog;
    // The program settings dialog, when it exists.
    std::function<TForm*()> ProgramSettingsForm;
    // Its calibration handler with the calibration dialog as sender.
    std::function<void(TObject* sender)> ProgramSettingsCalibration;
};
TCalibrationDialogHooks& CalibrationDialogHooks();

// Titles of the rows and of their gain and offset columns, filled by
// FormCreate from the instrument type; the grid draws them and the report
// prints them.
extern TBoundedArray<std::string, 1, 16> CalibrationRowTitles;
extern TBoundedArray<TBoundedArray<std::string, 1, 3>, 1, 16> CalibrationGainTitles;
extern TBoundedArray<TBoundedArray<std::string, 1, 2>, 1, 16> CalibrationOffsetTitles;

class TCalibrationDialog : public TForm {
public:
    // hardware: the driver (null: the launcher's).
    explicit TCalibrationDialog(TComponent* AOwner, TKX520* hardware = nullptr);
    ~TCalibrationDialog() override;
    const char* ClassName() const override { return "TCalibrationDialog"; }

    // The messages for a file that cannot be read, that belongs to another
    // instrument and that was not found.
    void SetTexts(const std::string& unreadable, const std::string& otherInstrument,
                  const std::string& notFound);
    // Reads the whole file into CalibrationTable and the grid; false (both
    // unchanged, the cause shown in a box) for a missing file, another
    // instrument's file or a read failure.
    virtual bool LoadCalibrationFile(const std::string& fileName);
    // Writes the grid's values (edits included) for rows 1..R; a failure is
    // shown in a box and leaves the previous file as it was. False then.
    bool SaveCalibrationFile(const std::string& fileName);
    // CalibrationTable into the driver's GainTable and OffsetTable (rows
    // 1..17, the calibrated ranges, its two values), then ApplyCalibration.
    virtual void CopyTablesTo(TKX520& hardware);
    // The same for rows 1..lastRow only (clamped to 1..17); the other rows
    // of the driver keep their values.
    void CopyRowsTo(TKX520& hardware, int lastRow);
    // The driver's GainTable and OffsetTable into CalibrationTable.
    void CopyTablesFrom(const TKX520& hardware);
    // The report of the grid's values on printer, one job.
    void PrintCalibrationReport(TPrinter& printer);

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void OpenButtonClick(TObject* Sender);
    void SaveButtonClick(TObject* Sender);
    void CancelButtonClick(TObject* Sender);
    void ApplyButtonClick(TObject* Sender);
    void CheckCalButtonClick(TObject* Sender);

    TCalibrationGrid* CalibrationGrid;
    TButton* OKButton;
    TButton* CancelButton;
    TButton* HelpButton;
    TButton* OpenButton;
    TButton* SaveButton;
    TButton* ApplyButton;
    TButton* CheckCalButton;
    // Under the grid: why a value typed was refused (the column's range);
    // empty while nothing is refused.
    TLabel* ValueWarning;
    TOpenDialog* OpenDialog;
    TSaveDialog* SaveDialog;

    // The allowed values per column, from the driver.
    TCalibrationLimits Limits;
    TNotifyEvent OnApply;
    // The table as it was when the dialog was last shown.
    TCalibrationBackupRows CalibrationBackup{};
    // The working table [row][range].Gains[i] / .Offsets[m].
    TCalibrationRows CalibrationTable{};

    std::string sOpenTitle;
    std::string sSaveTitle;
    std::string sWriteErrorText;
    std::string sUnreadableText;
    std::string sOtherInstrumentText;
    std::string sNotFoundText;
    std::string sFilterText;
    std::string sDefaultExtText;
    // The file last opened, proposed by Save.
    std::string sLastFileName;

    // The grid cell of a gain (isGain) or offset number index of row, range.
    int GridCol(int row, bool isGain, int index) const;
    int GridRow(int range) const;
    // The warning under the grid: the range a refused value had to be in,
    // or none.
    void ShowValueWarning(const TCalValueRange* range, bool refused);
    // The counts of the driver as they stand now.
    TCalibrationShape Shape() const;
    int ShownRows() const;
    // The row blocks the grid has.
    int GridBlocks() const;

protected:
    // The values of a file (a test gives one that fails part-way).
    virtual std::unique_ptr<TCalibrationSource> OpenCalibrationSource(const std::string& fileName);
    // The driver's calibration check: stop, release and search; true when
    // found, the factory values then active.
    virtual bool IdentifyAgain();

private:
    TKX520* Hardware() const;
    void ReadLimits();
    // Rows 1..R back from the grid; false (table unchanged) when a cell
    // holds no number.
    bool ReadGridBack();
    void ShowBox(const std::string& text);
    std::string SerialFileName(int width) const;
    // Where the calibration file dialogs start, and keeping the folder of
    // the file chosen for the next time.
    std::string CalibrationFolder() const;
    void KeepCalibrationFolder(const std::string& fileName);

    TKX520* FHardware;
};

extern TCalibrationDialog* CalibrationDialog;

} // namespace kardeno
