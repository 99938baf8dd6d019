// TProgramSettingsDialog: the program settings behind the launcher's
// Settings button.
//
// Five tabbed pages edit the program settings (TApplicationSettings) and a few
// things of the running system: language (reloaded at once, every window
// re-captioned), date and time style, colours, directories and default texts,
// the instrument (search again, calibration values and file, slow I/O,
// resolution), the voltmeter's duty-cycle polarity and the windows and
// settings file used at start-up.
//
// Use (the launcher): create it with Create<TProgramSettingsDialog>(owner),
// tick the four start-up boxes and TaskbarOnTopCheckBox, show
// CalibrateInstrumentBtn when the instrument reads its own calibration, call
// ShowModal, read the five boxes back after OK and free it. Only OK closes
// it. Most changes take effect at once; the date and time style, the
// duty-cycle polarity and the loading of the calibration file only through
// OK. The caller writes the program ini file afterwards.
//
// The dialog works on the launcher (MainWindow): its driver, live settings,
// program settings and language texts.
//
// Test seams: the virtual methods of the "driver services" group stand for
// the driver's calibration services; the calibration dialog is the global
// CalibrationDialog (a test may put a derived one there).
#pragma once

#include "core/global.h"
#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "platform/tabs.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TCanvas;
class TKX520;
class TLanguageTexts;
class TApplicationSettings;
class TSettings;
class TMainWindow;

// ------------------------------------------------------------ plain logic

// The short form of a path for display: everything after the second "/"
// that is not the file name becomes "..". "/a/b/c/x.cal" gives
// "/a/../x.cal"; "/a/x.cal", "/x.cal" and "x.cal" come back unchanged.
std::string ShortenPath(std::string_view fullPath);

// The start-up boxes in their order: oscilloscope, voltmeter, transient
// recorder, spectrum analyzer (selection bits 1, 2, 4, 8).
enum TStartupBox { sbScope, sbVolt, sbTrans, sbSpectrum };
inline constexpr std::array<uint8_t, 4> StartupBoxBits{1, 2, 4, 8};

struct TStartupBoxes {
    std::array<bool, 4> Checked{};
    std::array<bool, 4> Enabled{true, true, true, true};
    bool FileControlsEnabled = false;
    friend bool operator==(const TStartupBoxes&, const TStartupBoxes&) = default;
};

// The boxes after the cascade that a click starts from the given ticks: the
// oscilloscope, voltmeter and spectrum boxes exclude the recorder box and the
// other way round; the file controls are enabled while any box is ticked.
TStartupBoxes StartupBoxCascade(const std::array<bool, 4>& checked);

// The selection bits of the ticked boxes.
uint8_t StartupSelectionOf(const std::array<bool, 4>& checked);

// Where a unit text lies among a language's 12 unit texts (exact compare):
// 0..11, or 12 for a user's own unit.
int UnitTextPosition(const std::string& unit, const std::array<std::string, 12>& units);
// The unit text after a language change: a unit at a position of the old
// language takes the new language's text there; a user's own stays.
std::string TranslateUnitText(const std::string& unit, const std::array<std::string, 12>& oldUnits,
                              const std::array<std::string, 12>& newUnits);

// The date and time style word: date item * 256 + time item.
uint16_t DateTimeStyleWord(int dateItem, int timeItem);

// What DutyCyclePaint draws in a paint box of w x h: the pulse train from
// Start through Points, and the percentage text at TextPos.
struct TDutyCycleGeometry {
    TPoint Start;
    std::array<TPoint, 8> Points;
    TPoint TextPos;
    std::string Text;
};
TDutyCycleGeometry DutyCycleGeometry(int w, int h, bool inverted);
// Draws it on canvas: background fill, the train in traceColor, the text in
// font (its colour set to traceColor).
void DrawDutyCycle(TCanvas* canvas, int w, int h, bool inverted, TColor background,
                   TColor traceColor, const TFont* font);

// ------------------------------------------------------------ the dialog

class TProgramSettingsDialog : public TForm {
public:
    explicit TProgramSettingsDialog(TComponent* AOwner);
    ~TProgramSettingsDialog() override;
    const char* ClassName() const override { return "TProgramSettingsDialog"; }

    // ------------------------------------------------------------ components

    TTabbedNotebook* TabbedNotebook;
    // page 1
    TCheckBox* TaskbarOnTopCheckBox;
    TButton* ColorSettingsBtn;
    TComboBox* LanguageComboBox;
    TButton* DirectoriesBtn;
    TButton* DefaultTextBtn;
    TLabel* DeviceLabel;
    TLabel* HardwareAddressLabel;
    TLabel* InstrumentResolutionLabel;
    TLabel* CalibrationDateLabel;
    TLabel* SerialNumberLabel;
    // page 2
    TLabel* DateStyleLabel;
    TComboBox* DateStyleComboBox;
    TLabel* TimeStyleLabel;
    TComboBox* TimeStyleComboBox;
    // page 3
    TButton* SearchInstrumentBtn;
    TButton* CalibrateInstrumentBtn;
    TBevel* CalSeparatorBevel;
    TButton* AdjustCalValuesButton;
    TButton* RestoreFactoryCalButton;
    TCheckBox* UseCalFileCheckBox;
    TButton* ChangeCalFileButton;
    TCheckBox* SlowIO;
    TLabel* ResolutionLabel;
    TComboBox* Resolutions;
    // page 4
    TPaintBox* NormalDutyCyclePaintBox;
    TPaintBox* InvertedDutyCyclePaintBox;
    TRadioButton* NormalDutyCycleRadioButton;
    TRadioButton* InvertedDutyCycleRadioButton;
    // page 5
    TLabel* ShowInstrumentsAtStartupLabel;
    TCheckBox* OscilloscopeCheckBox;
    TCheckBox* VoltmeterCheckBox;
    TCheckBox* TransientRecorderCheckBox;
    TCheckBox* SpectrumAnalyserCheckBox;
    TLabel* SetFileEditLabel;
    TEdit* FileNameEditBox;
    TButton* ChangeButton;
    TButton* ClearButton;
    // on the form
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn; // never visible
    TBitBtn* HelpBtn;   // never visible
    TOpenDialog* LoadDialog;
    TSaveDialog* SaveDialog; // not used
    TPopupMenu* DirectoriesPopupMenu;
    TMenuItem* ApplicationSettingsItem;
    TMenuItem* OscilloscopeDataItem;
    TMenuItem* VoltmeterDataItem;
    TMenuItem* TransientRecorderDataItem;
    TMenuItem* SpectrumAnalyserDataItem;

    // ------------------------------------------------------------ fields

    // Set by OK and by Escape; without it closing is refused.
    bool bCloseAllowed = false;
    // Where the directories popup opens (button, then screen coordinates).
    TPoint PopupPoint{};
    // Bits of the ticked start-up boxes (StartupBoxBits).
    uint8_t StartupSelection = 0;
    // Item of each language ordinal in LanguageComboBox; -1 when not offered.
    std::array<int32_t, 16> LanguageItems{};

    // ------------------------------------------------------------ handlers

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void OKBtnClick(TObject* Sender);
    void ColorSettingsBtnClick(TObject* Sender);
    void DirectoriesBtnClick(TObject* Sender);
    void DirectoriesBtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);
    void PopupItemClick(TObject* Sender);
    // A data directory typed in: "" (the documents folder) and an existing
    // folder are taken; a missing one is offered to be made, and refused
    // when the user says No or it cannot be made (with a message).
    bool UsableDataDirectory(const std::string& dir);
    void DefaultTextBtnClick(TObject* Sender);
    void LanguageComboBoxChange(TObject* Sender);
    void SearchInstrumentBtnClick(TObject* Sender);
    void CalibrateInstrumentBtnClick(TObject* Sender);
    void InstrumentCheckboxClick(TObject* Sender);
    void DutyCyclePaint(TObject* Sender);
    void ClearButtonClick(TObject* Sender);
    void ChangeButtonClick(TObject* Sender);
    void AdjustCalValuesButtonClick(TObject* Sender);
    void ChangeCalFileButtonClick(TObject* Sender);
    void UseCalFileCheckBoxClick(TObject* Sender);
    void RestoreFactoryCalButtonClick(TObject* Sender);
    void DateStyleComboBoxChange(TObject* Sender);
    void SlowIOClick(TObject* Sender);
    void ResolutionsChange(TObject* Sender);

    // ------------------------------------------------------------ routines

    // Every text, the instrument information, the calibration controls, the
    // resolution list and the calibration dialog's texts.
    void RefreshDialog();
    // Fills DateStyleComboBox with the 13 date styles.
    void FillDateStyles();
    // The calibration dialog's table into the driver, applied; one-shot
    // acquisition when Sender is the calibration dialog's Apply command.
    void ApplyCalibrationTables(TObject* Sender);

protected:
    // Escape closes the dialog as cancelled: the settings already applied
    // stay, those that OK applies (date style, duty cycle, calibration file)
    // and the caller's check boxes are left as they were.
    void EscapeKey() override;

    // ---------------------------------------- driver services
    // The driver's calls, virtual so that a test derives and records them.
    // Copies the driver's calibration tables into the calibration dialog's
    // CalibrationTable.
    virtual void CopyDriverTablesToDialog();
    // The driver takes back the calibration stored in the instrument.
    virtual void RestoreFactoryCalibration();
    // The instrument's calibration date, from its identification memory.
    virtual TDateTime CalibrationDate();
    // Pops up the directories menu at a screen point.
    virtual void PopupDirectoriesMenu(TPoint screenPoint);

private:
    TMainWindow* Launcher() const;
    TKX520* Hardware() const;
    TApplicationSettings* AppSettings() const;
    TSettings* Setting() const;
    const TLanguageTexts& Texts() const;

    void FillLanguageList();
    std::array<std::string, 12> LanguageUnitTexts() const;
    void RefreshInstrumentWindows(bool withGenerator);
    void TakeInstrumentFoundAgain();
    void WriteStartupFileKey(const std::string& text);
    std::string FirstSelectedStartupFile() const;
    void SetFirstSelectedStartupFile(const std::string& file);
    void SetCalibrationDialogTexts();
    TCheckBox* StartupBox(int index) const;
    int StartupBoxIndex(TObject* box) const;
    // The instrument-not-found dialog, modal, its exit button hidden.
    void ShowMissingInstrumentDialog();
};

} // namespace kardeno
