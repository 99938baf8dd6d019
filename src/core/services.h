// What the instrument windows, their menus and the file routines use of the
// launcher: the objects it owns for the whole run (live and spare settings,
// program settings, driver, reference traces, language texts, menu value
// tables), the flags they read or set, and the operations it carries out for
// them. The instrument libraries lie below the launcher and never include its
// header; they reach it only as LauncherServices(). The launcher window
// derives from TLauncherServices and registers itself when it is created;
// tests register a fake (tests/core/fake_services.h).
//
// Members and operations keep the launcher's names. Instrument codes are the
// TDeviceType ordinals: 1 oscilloscope, 2 voltmeter, 3 transient recorder,
// 4 spectrum analyzer. Later windows add what they need here, under the
// launcher's name for it.
#pragma once

#include "core/appset.h"
#include "core/global.h"
#include "core/langdef.h"
#include "core/menutables.h"
#include "core/settings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kardeno {

class TKX520;
class TForm;
class TObject;
class TOpenDialog;
class TSaveDialog;
class TSpeedButton;

// The acquisition settings an instrument keeps while another one uses the
// shared live settings.
struct TAcquisitionRecord {
    bool bValid = false;
    Extended rTrigTimeOut = 0;
    Extended rPreTrigValue = 0;
    Extended rSampleFrequency = 0;
    int32_t lRecordLength = 0;
    // Kept while the spectrum analyzer showed the record: the part after
    // the trigger, which it transformed, is the record it measures alone;
    // 0 when it did not show it.
    int32_t lSpectrumRecordLength = 0;
};

// Samples of a reference trace or spare buffer: 132,001 words.
inline constexpr int32_t SampleBufferWords = 132001;
using TSampleBuffer = std::vector<uint16_t>;

class TLauncherServices {
public:
    virtual ~TLauncherServices();

    // ------------------------------------------------------------ owned objects

    // The live measurement settings and the program settings.
    TSettings* Setting = nullptr;
    TApplicationSettings* asApplicationSetting = nullptr;
    // The settings of the last measurement (copied at every measurement) and
    // those that belong to the reference traces.
    TSettings* MeasurementSetting = nullptr;
    TSettings* ReferenceSetting = nullptr;
    // The one instrument driver.
    TKX520* Hardware = nullptr;
    // The reference traces 1 to 4 (SampleBufferWords each once created) and
    // whether each holds a trace.
    TSampleBuffer Ref1, Ref2, Ref3, Ref4;
    TBoundedArray<bool, 1, 4> bReferenceShown{};
    // The language module and the two text records.
    std::unique_ptr<TLanguageTexts> Texts;
    // The menu value tables, filled by FillMenuContents.
    TMenuTables MenuTables;
    // The program's directory, with a trailing "/".
    std::string sProgramDir;
    // The launcher's buttons of the instrument windows (Down while the
    // window is open) and its file dialogs.
    TSpeedButton* ScopeButton = nullptr;
    TSpeedButton* VoltButton = nullptr;
    TSpeedButton* TransButton = nullptr;
    TSpeedButton* SpectrumButton = nullptr;
    TSpeedButton* GeneratorButton = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

    // ------------------------------------------------------------ flags

    bool bStartingUp = false;
    bool bStartupWindowsDone = false;
    bool bExiting = false;
    bool bPrinterAvailable = false;
    bool bSpoolerBusy = false;
    // The result of GiveIoAvailable when the driver was made.
    bool bGiveIoAvailable = false;
    bool bMeasurementBusy = false;
    bool bMeasurementAvailable = false;
    bool bRecordFromFile = false;
    // The data file the shared record was last read from, and the reference
    // settings file last read or written.
    std::string sShownDataFileName;
    // By window (its TDeviceType, 1 to 4): the data file of the record the
    // window shows (opened, or saved from it), as its caption names it;
    // empty while it shows a live record. Its page and its comment lines name this file.
    TBoundedArray<std::string, 1, 4> ShownDataFiles;
    // The window of kind shows the shared record (the oscilloscope draws
    // it, the spectrum analyzer computes its spectra): read from a data
    // file, the window's file becomes that file; true when it changed, and
    // the window's caption is to name it.
    bool TakeShownDataFile(int kind) {
        if (!bRecordFromFile || kind < 1 || kind > 4 || ShownDataFiles[kind] == sShownDataFileName)
            return false;
        ShownDataFiles[kind] = sShownDataFileName;
        return true;
    }
    std::string ReferenceSettingsFileName;
    bool bReferencesFromFile = false;
    // A transient record runs; set by the recorder only.
    bool bTransientRecording = false;
    bool bScopeFirstShow = true;
    bool bSpectrumFirstShow = true;
    // Indices into AveragingNumbers.
    int32_t nScopeAveragingIndex = 1;
    int32_t nSpectrumAveragingIndex = 1;
    bool bStopAfterSpectrumAverage = false;
    // The spectrum analyzer's sample frequency as the sweep dialog last
    // tuned it.
    Extended rSpectrumSampleFrequency = 0;
    // Kept by SwitchInstrumentSettings.
    TAcquisitionRecord ScopeAcquisition;
    TAcquisitionRecord VoltAcquisition;

    // ------------------------------------------------------------ operations

    // The launcher's own window (its form style, a parent for dialogs).
    virtual TForm* LauncherForm() = 0;
    // Caption and application title from the instrument and its connection.
    virtual void RefreshTitle() = 0;
    // The application's hint into the hint bar of the active instrument window.
    virtual void ShowApplicationHint(TObject* Sender) = 0;
    // The records of the measured channels become the reference traces.
    virtual void CopyToReference(int caller) = 0;
    // Asks for a data file and opens it with these channels and references.
    virtual void OpenDataFileDialog(int instrument, TMeasureMode channels,
                                    TReferenceMode references) = 0;
    // Asks for a file name and saves the measurement.
    virtual void SaveDataFileDialog(int instrument) = 0;
    // The hard-copy dialog and the print.
    virtual void PrintHardcopy(int instrument) = 0;
    // Puts aside (leaving) or brings back the acquisition settings the
    // oscilloscope, voltmeter and spectrum analyzer share.
    virtual void SwitchInstrumentSettings(int instrument, bool leaving) = 0;
    // Acquisition presets for simple mode and the windows' simple layouts.
    virtual void ApplySimpleMode(bool simple) = 0;
    // Shows the launcher minimised when no instrument window is open.
    virtual void ShowWhenNoInstrumentOpen() = 0;
    // Channel ch's probe x10 switch changed: its unit factor follows.
    virtual void ApplyProbeGain(int ch) = 0;
    virtual void AVOModeChanged(int mode, int range) = 0;
    // Refills the menu value tables from the driver and the settings.
    virtual void FillMenuContents() = 0;
    // Channel ch one input range up or down.
    virtual void NextRange(int ch, int sensitivityItemCount) = 0;
    virtual void PreviousRange(int ch) = 0;
    virtual int CountSignalPeriods(std::span<const uint16_t> record, int ch) = 0;
    // The launcher's handlers of the live settings' and the driver's events.
    virtual void SettingSettingChanged(TObject* Sender) = 0;
    virtual void HardwareMeasurementReady(TObject* Sender) = 0;
    virtual void HardwareTransientUpdate(TObject* Sender) = 0;
    // The launcher's buttons: open, bring forward or close that window.
    virtual void ScopeButtonClick(TObject* Sender) = 0;
    virtual void VoltButtonClick(TObject* Sender) = 0;
    virtual void TransButtonClick(TObject* Sender) = 0;
    virtual void SpectrumButtonClick(TObject* Sender) = 0;
    virtual void GeneratorButtonClick(TObject* Sender) = 0;
    // An instrument window (instrument code) closed another way than by its
    // launcher button: its close box, the window system's close keys, a key
    // of its own. The button goes up and gives the instruments back as its
    // release does, so that however a window closes, polling, the shared
    // acquisition settings and the voltmeter's own acquisition follow.
    // Nothing when the button is already up.
    virtual void InstrumentWindowClosed(int instrument) = 0;
    // The recorder's window is about to close while a record runs: whether
    // the user ends the record, which is then asked to stop (true), or keeps
    // it and the window (false). True without a question when no record
    // runs, its end is already asked for, or the program is ending.
    virtual bool EndRecordToClose() = 0;
};

// The registered launcher, or null while none is (before the launcher window
// exists, after it is gone, in tests that register none).
TLauncherServices* LauncherServices();
// Registers services (null: none); the launcher window does at creation.
void RegisterLauncherServices(TLauncherServices* services);
// Takes services out when it is the registered one.
void UnregisterLauncherServices(TLauncherServices* services);

} // namespace kardeno
