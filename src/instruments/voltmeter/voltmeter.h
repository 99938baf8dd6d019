// The voltmeter window: a tool bar with four buttons per channel and the
// acquisition buttons, for each channel a caption with its LED and three
// read-outs (TVoltDisplay), each with a bar indicator and two scale labels,
// and a hint bar. The controls are made in the constructor (the window's
// design); FormCreate (OnCreate) sets their sizes and every default. The
// layout (VoltArrangeDisplays) and the language texts (VoltApplyLanguage)
// live in subvolt; measuring forwards to TVoltAnalysis, which writes to the
// read-outs through a view bound here.
#pragma once

#include "components/led.h"
#include "components/progress.h"
#include "components/speedbtn.h"
#include "components/voltdisp.h"
#include "core/failtext.h"
#include "core/global.h"
#include "instruments/shared/valcalc.h"
#include "instruments/voltmeter/voltanalysis.h"
#include "instruments/voltmeter/voltlog.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "platform/timer.h"

#include <memory>

namespace kardeno {

class TCustomIniFile;

class TMessageDialog;

// One read-out with its bar indicator and scale labels; the window owns them.
struct TVoltDisplayGroup {
    TVoltDisplay* Display = nullptr;
    TBitmapProgressBar* Indicator = nullptr;
    TLabel* LowLabel = nullptr;
    TLabel* HighLabel = nullptr;
};

// Instrument types whose instruments have volt, ampere and ohm inputs (the
// input-kind buttons show for them). No instrument type has them.
bool IsAVOInstrumentType(uint8_t instrumentType);

class TVoltMeter;

// The window's tone layer as the analysis reaches it: forwards to
// TVoltMeter::StartTone and StopTone (volttones.cpp).
class TVoltMeterTones : public TVoltToneOutput {
public:
    explicit TVoltMeterTones(TVoltMeter* owner) : FOwner(owner) {}
    void StartTone(int ch, int d, uint16_t frequency) override;
    void StopTone(int ch, int d) override;
    bool Sounding(int ch, int d) const override;

private:
    TVoltMeter* FOwner;
};

class TVoltMeter : public TForm {
public:
    explicit TVoltMeter(TComponent* AOwner);
    ~TVoltMeter() override;
    const char* ClassName() const override { return "TVoltMeter"; }
    // The width the program ini keeps of a window width: one column's.
    int KeptWidth(int width) const;

    // ------------------------------------------------------------ the form
    TPanel* SpeedButtonPanel;
    TOwnSpeedButton *Ch1InputRangeBtn, *Ch2InputRangeBtn, *Ch3InputRangeBtn, *Ch4InputRangeBtn;
    TOwnSpeedButton *Ch1CouplingBtn, *Ch2CouplingBtn, *Ch3CouplingBtn, *Ch4CouplingBtn;
    TSpeedButton *Ch1ResetMinMaxBtn, *Ch2ResetMinMaxBtn, *Ch3ResetMinMaxBtn, *Ch4ResetMinMaxBtn;
    TOwnSpeedButton *Ch1ProbeGainBtn, *Ch2ProbeGainBtn, *Ch3ProbeGainBtn, *Ch4ProbeGainBtn;
    TSpeedButton *HoldRunBtn, *OneShotBtn, *PrintAquisitionBtn, *SaveAquisitionBtn;
    TOwnSpeedButton *Ch2Btn, *VoltBtn, *AmpBtn, *OhmBtn;
    TLabel *Ch1_InputRangeLbl, *Ch2_InputRangeLbl, *Ch3_InputRangeLbl, *Ch4_InputRangeLbl;
    TLed *ChannelLed1, *ChannelLed2, *ChannelLed3, *ChannelLed4;
    TPanel* NumberOfSamplesToSmallPanel;
    TPopupMenu* DisplaySettingsPopup;
    TPopupMenu* InputRangePopup;
    TSaveDialog* SaveMeasurementsDialog;
    TTimer* MeasurementTimer;

    // The components by channel 1..4.
    TBoundedArray<TLabel*, 1, 4> InputRangeLabels{};
    TBoundedArray<TLed*, 1, 4> ChannelLeds{};
    // Beside each channel's caption: what its read-outs rest on, readable
    // without pointing at the LED (the LED's reason, or that measuring is
    // held without a record); hidden while there is nothing to say. Its
    // hint holds the whole text where the line cuts it.
    TBoundedArray<TLabel*, 1, 4> ChannelNotes{};
    TBoundedArray<TSpeedButton*, 1, 4> ResetMinMaxButtons{};
    TBoundedArray<TOwnSpeedButton*, 1, 4> CouplingButtons{};
    TBoundedArray<TOwnSpeedButton*, 1, 4> InputRangeButtons{};
    TBoundedArray<TOwnSpeedButton*, 1, 4> ProbeGainButtons{};
    TDisplayGrid<TVoltDisplayGroup> DisplayGroups{};

    // ------------------------------------------------------------ state
    // Sample frequencies of the Frequency range items (Hz; below 1: none).
    TBoundedArray<Extended, 0, 11> SampleFrequencies{};
    TMenuItem* CheckedFrequencyItem = nullptr;
    Extended rMeasuringTime = 1;
    int32_t nWavDevice = -1;
    int32_t nMidiDevice = 0;
    uintptr_t hMidiOut = 0;
    int PopupDisplay = 1;
    int RangeChannel = 0;
    int RangeMenuIndex = 2;
    int MenuColumnItem = 7;
    bool bFirstActivation = true;
    // True while the show handlers run (the window is about to be visible).
    bool bShowing = false;
    TMeasureMode LaidOutMeasureMode = mCh1;
    int LaidOutChannelCount = 0;
    // Columns of read-outs side by side in the last layout (1 or 2).
    int LaidOutColumns = 1;
    TForm* HysteresisDialog = nullptr;

    // ------------------------------------------------------------ alarm tones
    // (volttones.cpp) The output is Analysis.bySoundDevice: 0 the PC
    // speaker (through the speaker ports, when the sound service has a
    // speaker), 1 the WAV device nWavDevice, 2 the MIDI output hMidiOut.
    // Starts or continues the tone of display d of channel ch (Hz).
    void StartTone(int ch, int d, uint16_t frequency);
    // Stops the alarm tone of one display (on the speaker and the WAV
    // device, the single tone).
    void StopTone(int ch, int d);
    // The short message status + data1 * 256 + data2 * 65536 on hMidiOut;
    // its result is not examined.
    void SendMidiMessage(uint8_t data1, uint8_t status, uint8_t data2);
    // The WAV device (all seven tone files beside the program and an
    // asynchronous device, else -1) and the MIDI output (hMidiOut 0 when it
    // does not open).
    void DetectSoundDevices();
    // Closes the MIDI output.
    void CloseSoundDevices();
    // A tone was started since the last stop; the speaker's control word is
    // written only while it is false.
    bool bTonePlaying = false;
    // The frequency the speaker or the WAV device sounds since the last
    // start (0: none): a start with the same frequency while it sounds
    // leaves the tone alone, so a standing alarm sounds on without a
    // restart at every record.
    uint16_t wToneFrequency = 0;
    // The MIDI note sounding on each display, 0 none.
    TDisplayGrid<uint8_t> ToneSounding{};
    // What Analysis.Tones points at.
    TVoltMeterTones ToneLayer{this};

    // ------------------------------------------------------------ handlers
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormHide(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    // The window caption: the title, over USB with the serial number.
    void VoltUpdateCaption();

    // Displays and controls from the live settings, for the main window.
    virtual void ApplyDisplaySettings();
    // The same for callerForm (the window itself or the main window).
    virtual void ApplyDisplaySettingsFor(TForm* callerForm);
    // The range button of channel 2 while it ranges by hand: the range text.
    virtual void VoltUpdateRange2Caption();
    // Refills the input-range submenu of channel menu menuIndex.
    virtual void BuildRangeMenu(uint16_t menuIndex);
    // The designed bar (CreateVoltMeterMenus), its channel menus
    // (BuildVoltMeterMenus) and its captions (SetVoltMeterMenuCaptions).
    void CreateMenus();
    void BuildMenus();
    void ApplyLanguageMenus();
    // The sections of the settings file fileName.
    virtual void SaveSettings(const std::string& fileName);
    // The voltmeter's sections into a settings file being composed.
    void SaveSettings(TCustomIniFile& ini);
    virtual void LoadSettings(const std::string& fileName);
    // Recomputes the indicator scales.
    void UpdateIndicators() { VoltUpdateIndicators(); }
    // Runs the display layout.
    virtual void ArrangeDisplays();
    // The language texts; here the menu captions.
    virtual void ApplyLanguage();
    // Frequency-range items up to 14 or the usable count.
    virtual void BuildSampleFrequencyMenu();
    virtual void FormActivate(TObject* Sender);
    // Computes and shows the readings of the new record.
    virtual void MeasurementReady();
    virtual void SetAutoFrequencyRange(bool on);
    virtual void SetScopeFrequencyRange(bool on);
    virtual void VoltUpdateIndicators();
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
    // Whether the record is the one the open oscilloscope (or spectrum
    // analyzer) chose: neither the automatic range nor a fixed one is the
    // voltmeter's.
    bool FollowsOtherRecord() const;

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
    // --- the menu commands (voltcommands.cpp; their bodies in subvolt)
    // File: save and read settings, window image, the launcher window.
    virtual void FileMenuItemClick(TObject* Sender);
    virtual void MeasureMenuItemClick(TObject* Sender);
    // Acquisition: measuring time, hysteresis.
    virtual void AcqMenuItemClick(TObject* Sender);
    // Settings: channel, display and sound dialogs, Fast measuring, Mean
    // values, simple menu.
    virtual void SettingsMenuItemClick(TObject* Sender);
    // An item of the Frequency range submenu: fixed, Scope or Auto.
    virtual void SampleFrequencyClick(TObject* Sender);
    // Help: contents, about box.
    virtual void HelpMenuItemClick(TObject* Sender);
    // The range button of the channel in its Tag: automatic ranging on or off.
    virtual void InputRangeSpeedButtonClick(TObject* Sender);
    virtual void InputRangePopupPopup(TObject* Sender);
    virtual void InputRangePopupClicked(TObject* Sender);
    virtual void UnitsOfMeasureChangeClick(TObject* Sender);
    virtual void NumbersPrecisionChangedClick(TObject* Sender);
    virtual void VoltSetSimpleMode(bool simple);
    // WM_INITMENUPOPUP sets the menus' check marks first.
    void WndProc(TMessage& Message) override;
    // The input kind the range popup was last opened for.
    TCh2MeasureMode RangePopupKind = ScopeMeasure;
    // Every slot of the running mean of four takes the values on display.
    void SeedRunningMean();
    // One of the window's modal dialogs is open (TVoltModalBracket).
    bool bDialogBusy = false;
    // Settings[4] "Fast measuring" and Settings[5] "Mean values".
    TMenuItem* FastMeasuringItem() const { return MainMenu->Items()->Items(7)->Items(4); }
    TMenuItem* MeanValuesItem() const { return MainMenu->Items()->Items(7)->Items(5); }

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

    // --- the window's controls, the display popup and the entry points
    // (voltcontrols.cpp). The popup and its items act on the selected display
    // PopupDisplay of channel PopupChannel.

    // Mouse-down of a read-out, its indicator or one of the indicator's
    // labels: a right click selects that display (PopupDisplay, PopupChannel,
    // RangeMenuIndex, MenuColumnItem) and opens DisplaySettingsPopup there.
    void VoltDisplayMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    // Continuous becomes hold; hold or one shot becomes continuous.
    virtual void HoldRunBtnClick(TObject* Sender);
    // One record (with mean values and without fast measuring a burst of
    // four), then hold.
    virtual void OneShotBtnClick(TObject* Sender);
    // A coupling button (channel in its Tag) or a channel menu's coupling
    // item (PopupChannel): AC becomes DC, anything else AC.
    virtual void CouplingSpeedButtonClick(TObject* Sender);
    // A probe button: the x10 probe of the channel in its Tag.
    virtual void ProbeAttBtnClick(TObject* Sender);
    // The input-kind buttons and items: the launcher's AVO hook with their
    // Tag (nothing visible happens).
    virtual void AVOBtnClick(TObject* Sender);
    virtual void ChModeClick(TObject* Sender);
    // The display popup opens: its check marks and enabled items.
    virtual void DisplaySettingsPopupPopup(TObject* Sender);
    // Items 4 to 12 of the popup or of a channel menu's display column.
    virtual void DisplaySettingsClick(TObject* Sender);
    // A measurement item: the display's kind, unit and precision.
    virtual void MeasurementChangeClick(TObject* Sender);
    // A display-value item: the display's value kind, measuring channels 1
    // and 2 together when it needs both.
    virtual void DisplayValueChangeClicked(TObject* Sender);
    // Record length 1000, pre-trigger 0, post samples 1000 and the voltmeter's
    // sample frequency that the launcher keeps.
    virtual void SetAcquisitionDefaults();
    // The sample frequency of each frequency range (SampleFrequencies) from
    // the range captions and the driver; the driver runs at its highest
    // sample frequency afterwards.
    virtual void ProbeSampleFrequencies();
    // Starts the alarm tone of the comparator displays: on the speaker and WAV
    // devices the held display keeps the one tone while it sounds, else the
    // first display (channel, then display order) that starts one holds it;
    // on MIDI every display sounds its own.
    void UpdateAlarmTones();
    void EmptyHook() {}

    // ------------------------------------------------------------ measurement log
    // (voltlogwin.cpp; the text and the schedule are voltlog's routines)
    //
    // A log runs inside the modal loop of its status box: the command returns
    // when the log has ended. A command while a log runs returns at once.

    // The disk log (the Disk item and SaveAquisitionBtn).
    virtual void SaveAquisitionClick(TObject* Sender);
    // The printed log (the Printer item and PrintAquisitionBtn).
    virtual void PrintAquisitionClick(TObject* Sender);
    // Ends a running log as Stop does: the disk log's file closed and the
    // settings files written beside it, the printed log's job ended. Nothing
    // when no log runs. The program's exit calls it, so that a log ends whole
    // however the program ends (Exit, SIGTERM, the display going), also when
    // the status box's loop never returns.
    void EndLog();
    // Every 50 ms while a log runs: sends the log tick when it is due.
    virtual void MeasurementTimerTimer(TObject* Sender);
    // The log tick (WM_LOGTICK, WParam the window's handle): logs a line when
    // one is due and re-arms the acquisition.
    virtual void LogTick(TMessage& Message);
    // The file header; false when it could not be written.
    bool WriteLogHeader();
    // text, blanks up to column 33, " : ".
    void WriteLogLabel(const std::string& text);
    // One data line; a failure ends the log with the write-error box.
    void WriteLogLine();
    void PrintPageHeader();
    void PrintLogHeader();
    void PrintNewPageIfFull();
    void PrintLogLine();
    void PrintLogContinuationHeader();
    // 0 no log, 1 printer, 2 disk.
    uint8_t LogTarget() const { return Analysis.LogTarget; }
    // The visible displays with their settings and readings, in display order.
    std::vector<TLogDisplay> LogDisplays();
    // Opens the log file; tests give one that refuses writes.
    virtual std::unique_ptr<TLogFile> CreateLogFile(const std::string& name, int& error);

    // The status box's Stop: asks whether to end the log, and ends it
    // (EndLogStatus) when the user says so.
    void AskToEndLog();
    // Ends the running log without asking (a write failure, the program's
    // end): the status box and an open question close.
    void EndLogStatus();

    TMessageDialog* LogDialog = nullptr;
    // The question of AskToEndLog while it shows.
    TMessageDialog* LogStopQuestion = nullptr;
    std::unique_ptr<TLogFile> LogFile;
    std::string LogFileName;
    bool bLogWriteError = false;
    bool bLogTickBusy = false;
    uint16_t LogTickCount = 0;
    Extended LogIntervalMs = 1000;
    int32_t NextLogTick = 1;
    uint64_t LogStartTick = 0;
    std::string PrintTitle;
    int PrintY = 0;
    int HeaderPageNumber = 1;
    uint16_t PrintJobNumber = 1;

protected:
    // Takes the log tick.
    void DefaultHandler(TMessage& Message) override;

private:
    // The log's own helpers.
    TLogHeader LogHeaderNow();
    // The one message of a log file that could not be written: the file,
    // the cause, and whether logging stopped (started) or never began.
    void ShowLogWriteError(bool started, TFailReason reason);
    // The ends of the two logs; each does nothing the second time.
    void EndDiskLog();
    void EndPrintLog();
    // The running disk log's files and the acquisition mode before it.
    TLogFileNames FLogNames;
    TAcquisitionMode FLogModeBefore = amHold;
    // text at x (in characters), clipped to columns characters.
    void PrintText(int x, int columns, const std::string& text);
    void PrintTitleLine(int number);
    void PrintCaptionRow();
    void EndPrintLine() { PrintY += FPrintH + FPrintH / 4; }
    // Sets the printer canvas's font and measures "X".
    void SetPrintFont();
    int FPrintW = 1; // width and height of "X" on the printer
    int FPrintH = 1;

private:
    // The number inputs and toggles of the display popup.
    void EditUnitsPerVolt();
    void EditLowValue();
    void EditHighValue();
    void EditImpedance();
    void EditRelativeValue();
    void ToggleRelativeMeasuring();
    void ToggleShowDisplay(TMenuItem* item);
    void ToggleShowIndicator(TMenuItem* item);
    // The number box for a field of the selected display; true after OK.
    bool EditDisplayNumber(int32_t promptSlot, Extended TVoltDisplaySettings::*field,
                           Extended lower, Extended upper, bool hideCheckBox = false);
    // Whether a display is selected (PopupChannel 1..4, PopupDisplay 1..3).
    bool DisplaySelected() const;
    // The selected display's column submenu item `index` of the menu bar.
    TMenuItem* SelectedColumnItem(int index) const;
    // The tone of one display's alarm state; true when it started one.
    bool CheckAlarmTone(int ch, int d);

    class TView;
    std::unique_ptr<TView> FView;
    void CreateControls();
    void CheckFrequencyItem(int position);
    // Hands the analysis its sources and the window's options; false while
    // it has no settings or driver (no launcher yet).
    bool BindAnalysis();
    bool FbAutoFrequencyRange = false;
    bool FbScopeFrequencyRange = false;
};

extern TVoltMeter* VoltMeter;

} // namespace kardeno
