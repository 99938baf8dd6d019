// The launcher window: the program's main form. It owns the driver, the live
// measurement settings and the program settings, the reference traces and
// the language texts; it starts the program (a one-shot start-up timer
// finishes the start once the window has appeared), dispatches the driver's
// records and the settings changes to the instrument windows, and ends the
// program through the exit sequence.
//
// What the instrument windows use of it is declared apart, in
// TLauncherServices (app/services.h): the launcher is those services and
// registers itself as them when it is created.
//
// The instrument windows are the globals Scope, VoltMeter, Spectrum,
// FunctionGenerator and Trans; each may not exist (yet), and everything here
// tests them first.
//
// Test seams: CreateHardware makes the driver (a test derives a recording
// one), RunMissingInstrumentDialog shows the instrument-not-found dialog,
// OpenStartupFile opens a file handed to the program and
// ConfirmPortReleased opens and closes a printer port.
#pragma once

#include "core/appset.h"
#include "core/global.h"
#include "core/langdef.h"
#include "core/menutables.h"
#include "core/services.h"
#include "core/settings.h"
#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/messages.h"
#include "platform/timer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kardeno {

class TKX520;
class TOwnSpeedButton;
class TMissingInstrumentDlg;

// True while HardwareTransientUpdate runs (no nesting).
extern bool TransientUpdateGuard;

// The help file for the name the language gives: only a bare file name (no
// "/", not starting with ".") ending in ".html" or ".htm" (any case) is
// joined to programDir; anything else gives "".
std::string HelpFileFromText(const std::string& programDir, const std::string& name);

// Printing on the instrument's own port waits at most this long for the
// spooler to empty its queue and then for the port to open.
inline constexpr uint64_t SpoolerWaitLimitMs = 60000;
inline constexpr uint64_t PrinterPortWaitLimitMs = 10000;
// How often the spooler's queue is asked meanwhile.
inline constexpr uint64_t SpoolerPollIntervalMs = 500;
inline constexpr uint64_t PortRetryIntervalMs = 100;
// Shown instead of the closing lines when a wait ended early.
inline constexpr const char* PrintNotFinishedText = "Printing did not finish in time.";

// The framework's application key-down and system-command notifications.
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;

class TMainWindow : public TForm, public TLauncherServices {
public:
    explicit TMainWindow(TComponent* AOwner);
    ~TMainWindow() override;
    const char* ClassName() const override { return "TMainWindow"; }

    // ------------------------------------------------------------ components

    TBevel* Bevel1;
    TBevel* Bevel2;
    // ScopeButton .. GeneratorButton, OpenDialog1, SaveDialog1, Setting and
    // asApplicationSetting are members of TLauncherServices.
    TSpeedButton* SettingsButton;
    TSpeedButton* InfoButton;
    TSpeedButton* ExitButton;
    TOwnSpeedButton* OwnSpeedButton1; // kept invisible
    TTimer* StartupTimer = nullptr;   // freed by its one tick

    // ------------------------------------------------------------ fields

    // The shared objects and flags the windows use are members of
    // TLauncherServices; these are the launcher's own.
    bool bFirstActivation = true;
    bool bStartupWindowOpened = false;
    // Allocated and cleared at start; not used otherwise.
    std::array<TSampleBuffer, 3> SpareBuffers;
    // Open while the instrument-not-found dialog shows.
    TMissingInstrumentDlg* MissingInstrumentDlg = nullptr;

    // ------------------------------------------------------------ form events

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void AppActivate(TObject* Sender);
    void AppDeactivate(TObject* Sender);
    void StartupTimerTick(TObject* Sender);

    // ------------------------------------------------------------ buttons

    // Polling stops, the record in hand is finished, the program ini file is
    // written (a failure shows one message naming the file) and the program
    // ends.
    void ExitButtonClick(TObject* Sender);
    void ScopeButtonClick(TObject* Sender) override;
    void VoltButtonClick(TObject* Sender) override;
    void TransButtonClick(TObject* Sender) override;
    void SpectrumButtonClick(TObject* Sender) override;
    void GeneratorButtonClick(TObject* Sender) override;
    void InstrumentWindowClosed(int instrument) override;
    void SettingsButtonClick(TObject* Sender);
    void InfoButtonClick(TObject* Sender);
    // A right press opens the window (or brings a showing one forward); any
    // press restores a showing window that is minimised.
    void ScopeButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    void VoltButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void TransButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    void SpectrumButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);
    void GeneratorButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);

    // ------------------------------------------------------------ program ini

    // Reads the program ini file; the interface text asks for a port address
    // and the slow-I/O flag goes to the driver.
    void ReadIniFile();
    // Writes it; false when it could not be written.
    bool WriteIniFile();
    // The one message of a failed WriteIniFile: the file and why; nothing
    // when the start told already that the file cannot be written for that
    // reason.
    void ShowIniWriteFailure();
    // Tells once, when the start is done, what the program ini file holds
    // that could not be used (a file that cannot be read, lines that are no
    // settings) and whether it can be written at the end.
    void TellProgramIniTrouble();
    // Exit while the transient recorder records: whether the user ends the
    // record (nothing of it is saved). A close request from the desktop
    // (SIGTERM) or a lost display is not asked about.
    bool EndRecordToExit();
    bool EndRecordToClose() override;
    // The generator's output and frequency as they are now, kept for the
    // next start (and for the program settings dialog, which sets the
    // generator from them when it closes).
    void KeepGeneratorState();

    // ------------------------------------------------------------ services

    // Caption and application title from the instrument and its connection.
    void RefreshTitle() override;
    // The application's hint into the hint bar of the active instrument
    // window when the pointer lies inside it (Application.OnHint).
    void ShowApplicationHint(TObject* Sender) override;

    // Instrument codes are the TDeviceType ordinals: 1 oscilloscope,
    // 2 voltmeter, 3 transient recorder, 4 spectrum analyzer.

    // The records of the measured channels become the reference traces.
    void CopyToReference(int caller) override;
    // Asks for a data file and opens it.
    void OpenDataFileDialog(int instrument, TMeasureMode channels,
                            TReferenceMode references) override;
    // Asks for a file name and saves the measurement.
    void SaveDataFileDialog(int instrument) override;
    // The hard-copy dialog and the print, with the wait for the spooler when
    // the printer shares the instrument's parallel port.
    void PrintHardcopy(int instrument) override;
    // Puts aside (leaving) or brings back the acquisition settings the
    // oscilloscope, voltmeter and spectrum analyzer share (code 0, 1, 2, 4).
    void SwitchInstrumentSettings(int instrument, bool leaving) override;
    // Acquisition presets for simple mode and the windows' simple layouts.
    void ApplySimpleMode(bool simple) override;
    // Shows the launcher minimised when no instrument window is open.
    void ShowWhenNoInstrumentOpen() override;
    // Channel ch's probe x10 switch changed: its unit factor follows.
    void ApplyProbeGain(int ch) override;
    // Called by the AVO buttons; nothing to do.
    void AVOModeChanged(int, int) override {}

    // ------------------------------------------------------------ messages

    // The answer to the find-instance message: InstanceSignatureBase + the
    // instrument type.
    uint32_t InstanceSignature() const;
    // A line of the activate message's text: the first is opened.
    void OpenInstanceLine(const std::string& line, int number);
    // The hook on the application window: takes the application key-down
    // and system-command notifications, nothing else.
    static bool MainWindowHook(TMessage& Message);
    // The messages of the driver, the spooler and other processes.
    void WndProc(TMessage& Message) override;
    // The find-instance message and the open-file message.
    void DefaultHandler(TMessage& Message) override;
    // Opens a file handed to the program (command line, other processes).
    virtual void OpenStartupFile(const std::string& name);

    // Language texts and menu value tables.
    void ScanLanguageDlls();
    TLanguageLoad LoadLanguageStrings();
    void ApplyLanguageDateNames();
    void FillMenuContents() override;
    void NextRange(int ch, int sensitivityItemCount) override;
    void PreviousRange(int ch) override;
    int CountSignalPeriods(std::span<const uint16_t> record, int ch) override;

    // ------------------------------------------------------------ dispatch

    // A record is complete: it goes to the showing instrument windows.
    void HardwareMeasurementReady(TObject* Sender) override;
    // The ranges the driver measured the record in its buffers with into
    // the measured settings (the live ones may have moved on since the
    // acquisition started: a range stepped by the automatic ranging, or one
    // set while the record was handled).
    void TakeRecordRanges(TSettings& measured) const;
    // A measurement setting changed: pushed into the driver, windows
    // refreshed.
    void SettingSettingChanged(TObject* Sender) override;
    // The driver changed ranges, DC levels, sample frequency or mode itself.
    void HardwareSettingsChanged(TObject* Sender);
    void HardwareTriggered(TObject* Sender);
    void HardwareTransientUpdate(TObject* Sender) override;

    TForm* LauncherForm() override { return this; }

    // True from the start of FormDestroy.
    bool bDestroying() const { return FbDestroying; }

protected:
    // The driver; tests return a recording one.
    virtual TKX520* CreateHardware();
    // Shows the instrument-not-found dialog modally (it may search again);
    // returns its modal result.
    virtual int RunMissingInstrumentDialog();
    // Opens the printer port "LPTn" as a device and closes it again: true
    // when it opened or there is no such device.
    virtual bool ConfirmPortReleased(const std::string& portName);

private:
    void ApplyInstrumentLimits();
    void SearchInstrument();
    void LayoutButtons();
    void LoadGlyph(TSpeedButton* button, const char* resource, int cells);
    void FinishExit();
    void TickBody();
    void OpenStartupWindows(bool settingsLoaded);
    void LoadCalibration();
    void SettingsLoaded();
    void SetReferenceButtons(int ref, bool down);
    void RestoreScopeRecord();
    void InstrumentConnected();
    void InstrumentRemoved();
    void ActivateInstance(TMessage& Message);
    void OpenFileAtom(TMessage& Message);
    // Another instance's requests wait while the spectrum window computes a
    // DFT (it handles messages meanwhile and its arrays must stay as they
    // are): kept in order and run by the hold timer once it has ended. True
    // when the request was kept.
    bool HoldInstanceRequest(std::function<void()> request);
    void HeldRequestTimerTimer(TObject* Sender);
    std::vector<std::function<void()>> FHeldRequests;
    TTimer* FHeldRequestTimer = nullptr;
    // Waits, processing messages, until done() or the limit or Cancel of the
    // information window; poll runs first and then every interval.
    enum class TWaitEnd { Done, TimedOut, Cancelled };
    TWaitEnd WaitPrinting(const std::function<bool()>& done, uint64_t limitMs,
                          const std::function<void()>& poll, uint64_t intervalMs);
    void PrintOnInstrumentPort(int instrument);
    void PrintOnOtherPort(int instrument);
    // After a print or a failed one: the spooler mark cleared, the
    // information window hidden, polling restarted unless for the recorder.
    void StopPrinting(int instrument) noexcept;
    void RightPress(TSpeedButton* button, TForm* window, TMouseButton mouse,
                    void (TMainWindow::*click)(TObject*));
    // The oscilloscope's or the spectrum analyzer's window goes: the record
    // is kept as the oscilloscope's, polling stops when nothing is left to
    // measure, the window hides and the voltmeter gets its own acquisition
    // when it is the one left.
    void CloseRecordWindow(TForm* window);
    // The voltmeter open without the oscilloscope and the spectrum analyzer
    // measures with its own acquisition and finds its frequency range.
    void GiveVoltmeterItsAcquisition();

    // The record the windows show, as the sample buffers, the driver and
    // the launcher hold it: its samples, what the driver knows of them, the
    // settings it was measured with and the file it came from.
    struct TSharedRecord {
        bool bValid = false;
        bool bNone = false;                           // nothing measured: buffers without samples
        std::array<std::vector<uint16_t>, 2> Samples; // channels 1 and 2
        TBoundedArray<uint16_t, 1, 2> RecordRange{};
        TBoundedArray<uint16_t, 1, 4> Maximum{}, Minimum{};
        TBoundedArray<int32_t, 1, 4> Mean{};
        TBoundedArray<bool, 1, 4> Overflow{};
        int32_t UnfilledSamples = 0;
        int32_t RecordedSamples = -1;
        int32_t FilledSamples = 0;
        std::unique_ptr<TSettings> Measured;
        bool bFromFile = false;
        std::string FileName, ScopeFile, SpectrumFile;
    };
    // The shared record kept aside, and put back into the buffers (the
    // recorder records into the same buffers).
    void KeepSharedRecord(TSharedRecord& kept) const;
    void GiveSharedRecordBack(TSharedRecord& kept);
    // The recorder gone: the launcher's buttons, the windows it hid, their
    // record and settings and the polling back (after a record that was
    // running has ended: FbHandBackAfterRecord).
    void HandRecorderBack();

    // What the windows had when the recorder took the instrument, given
    // back when it closes: the oscilloscope's horizontal view, which the
    // recorder shares, what they measured with (a measurement the
    // recorder opens meanwhile holds the live settings and puts its
    // acquisition into the oscilloscope's record) and the record they
    // showed, so that they show it again, held or until their next record.
    struct TRecorderHandBack {
        Extended HorGain = 1;
        int32_t HorOffset = 0;
        int32_t RecordLength = 0;
        TAcquisitionRecord Scope;
        TAcquisitionRecord Live; // the windows' acquisition as it was
        TAcquisitionMode Mode = amContinuous;
        // The channels measured: the recorder has no XY mode and shows the
        // two channels in its place.
        TMeasureMode MeasureMode = mCh1;
        TPreTrigKind PreTrigKind = ptPercentage;
        // The oscilloscope's cursors (a measurement opened in the recorder
        // brings its own).
        TCursor2Type ScopeCursorType = ctNoCursors;
        TCursorTable ScopeCursors{};
        TSharedRecord Record;
    } FHandBack;

    bool FbFirstTickDone = false;
    bool FbDestroying = false;
    bool FbExitAfterRecord = false;
    bool FbHandBackAfterRecord = false;
    // Why the program ini file cannot be written, told at the start.
    std::optional<TFailReason> FIniWriteTroubleTold;
    bool FbScopeButtonBusy = false;
    bool FbSpectrumButtonBusy = false;
    bool FbKeyFlag = false;
};

extern TMainWindow* MainWindow;

} // namespace kardeno
