// The program settings and the program ini file.
//
// TApplicationSettings holds what belongs to the program rather than to a
// measurement: interface address and instrument serial number, start-up
// windows and window placements, display colours, directories, language,
// hard-copy options and default texts, interpolation per display, mouse
// sensitivities, start-up settings files, the calibration file, the date and
// time style and a few run-time mode flags. The launcher window owns the one
// instance for the whole run.
//
// Members follow the conventions of TSettings (settings.h): a const accessor
// named like the property, a setter Set + property that compares (texts by
// content), stores, sets bChangePending and calls NotifySettingChanged. The
// indexed pairs GetclChColor / SetclChColor and GetclRefColor / SetclRefColor
// share one table of nine trace colours (1..4 channels, 5..8 references, 9
// the math colour, also reached as clMathColor); GetnMouseAdjustSensCh /
// SetnMouseAdjustSensCh take channels 1..4. An index outside raises
// ERangeError.
//
// The program ini file (ProgramIniFileName()) is read once at start-up by
// ReadProgramIni and written by WriteProgramIni, which changes only its own
// keys: other keys and sections of the program ("Startup settings file" in
// Common, the generator's "FuncGenPreSet<n>" sections, "Hardware") stay as
// they are. Every reader and writer of the file opens it with
// OpenProgramIni: a section that is no section of the program, and a line
// that is no setting, is left out when the file is read and is not written
// back.
#pragma once

#include "core/failtext.h"
#include "core/global.h"
#include "core/winset.h"
#include "platform/classes.h"
#include "platform/inifiles.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kardeno {

// The kinds of file the file dialogs choose, each with a folder of its own
// (TApplicationSettings::StartFolder).
enum class TFileKind : uint8_t {
    ScopeData,    // the oscilloscope's measurements (and the generator's waveforms)
    TransData,    // the transient recorder's measurements
    SpectrumData, // the spectrum analyzer's measurements
    Settings,     // settings files
    VoltLog,      // the voltmeter's logs
    Pdf,          // pages printed to PDF files
    Calibration,  // calibration files
};
inline constexpr size_t kFileKinds = 7;

// Where a window is now: its restored (normal-state) rectangle and its state
// 0 normal, 1 minimized, 2 maximized. The launcher hands one over per window.
using TLivePlacement = std::function<TWindowPlacementRec()>;

class TApplicationSettings : public TComponent {
public:
    using TTraceColors = TBoundedArray<TColor, 1, 9>;
    using TMouseSensitivities = TBoundedArray<int32_t, 1, 4>;
    using TOhmZeroOffsets = TBoundedArray<double, 1, 4>;

    // Notification on, nothing pending, all values zero or empty but the six
    // placement records (Left 0, Top 0 for the main window and 100 for the
    // others, 640 x 380, normal, start-up off, not yet applied) and the
    // colours the launcher starts with: math fuchsia, trigger, grid and
    // cursors white, time base yellow, background black.
    explicit TApplicationSettings(TComponent* AOwner = nullptr);
    ~TApplicationSettings() override;
    const char* ClassName() const override { return "TApplicationSettings"; }

    // ------------------------------------------------------------ protocol

    // Fires OnSettingChanged(this) when a handler is assigned, notification
    // is on and a change is pending, clearing the pending mark first.
    void NotifySettingChanged(TObject* Sender);
    bool bNotifyEnabled() const { return FbNotifyEnabled; }
    bool bChangePending() const { return FbChangePending; }
    TNotifyEvent OnSettingChanged;

    // ------------------------------------------------------------ instrument

    uint32_t SerialNumber() const { return FSerialNumber; }
    void SetSerialNumber(uint32_t value) { Assign(FSerialNumber, value); }
    // "LPT1".."LPT3", "USB" or a port address number.
    const std::string& sHardwareAddress() const { return FsHardwareAddress; }
    void SetsHardwareAddress(const std::string& value) { Assign(FsHardwareAddress, value); }
    // At most 255 characters; not kept in the file.
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& value);
    bool bSlowIo() const { return FbSlowIo; }
    void SetbSlowIo(bool value) { Assign(FbSlowIo, value); }

    // ------------------------------------------------------------ windows

    // Bits 1 oscilloscope, 2 voltmeter, 4 transient recorder, 8 spectrum
    // analyzer.
    uint8_t byStartupWindows() const { return FbyStartupWindows; }
    void SetbyStartupWindows(uint8_t value) { Assign(FbyStartupWindows, value); }
    // Bits 1 oscilloscope, 2 voltmeter, 4 spectrum analyzer, 8 transient
    // recorder.
    uint8_t byActiveInstruments() const { return FbyActiveInstruments; }
    void SetbyActiveInstruments(uint8_t value) { Assign(FbyActiveInstruments, value); }
    bool bTaskbarOnTop() const { return FbTaskbarOnTop; }
    void SetbTaskbarOnTop(bool value) { Assign(FbTaskbarOnTop, value); }
    TOnOff GeneratorState() const { return FGeneratorState; }
    void SetGeneratorState(TOnOff value) { Assign(FGeneratorState, value); }
    Extended GeneratorFreq() const { return FGeneratorFreq; } // Hz
    void SetGeneratorFreq(Extended value) { Assign(FGeneratorFreq, value); }
    // The rest of the generator's setting kept with its output and frequency
    // ("GeneratorWindow" keys "Kind", "Amplitude", "Attenuator", "Offset",
    // "Symmetry", "Waveform"); bKept only when the file held all of them
    // readable and in range.
    struct TGeneratorKept {
        uint8_t Kind = 0;
        Extended Amplitude = 0;  // V, after the attenuator
        uint8_t Attenuator = 0;  // 0, 1, 2: 0, -20, -40 dB
        Extended Offset = 0;     // V
        Extended DutyCycle = 50; // %
        std::string Waveform;    // the waveform file of kind 7
        bool bKept = false;
        friend bool operator==(const TGeneratorKept&, const TGeneratorKept&) = default;
    };
    const TGeneratorKept& GeneratorKept() const { return FGeneratorKept; }
    void SetGeneratorKept(const TGeneratorKept& value) { Assign(FGeneratorKept, value); }
    // The generator window widened to its keypad and presets
    // ("GeneratorWindow" key "Expanded", On or Off).
    bool bGeneratorExpanded() const { return FbGeneratorExpanded; }
    void SetbGeneratorExpanded(bool value) { Assign(FbGeneratorExpanded, value); }

    // The stored placements; windows clear bNotApplied when they take theirs.
    TWindowPlacementRec& MainPlacement() { return FMainPlacement; }
    TWindowPlacementRec& ScopePlacement() { return FScopePlacement; }
    TWindowPlacementRec& VoltmeterPlacement() { return FVoltmeterPlacement; }
    TWindowPlacementRec& TransPlacement() { return FTransPlacement; }
    TWindowPlacementRec& SpectrumPlacement() { return FSpectrumPlacement; }
    TWindowPlacementRec& GeneratorPlacement() { return FGeneratorPlacement; }

    // The live placements of the windows, set by the launcher at its first
    // activation; WriteProgramIni skips an empty one.
    TLivePlacement MainWindowRef;
    TLivePlacement ScopeWindowRef;
    TLivePlacement VoltmeterWindowRef;
    TLivePlacement SpectrumWindowRef;
    TLivePlacement TransWindowRef;
    TLivePlacement GeneratorWindowRef;

    // ------------------------------------------------------------ data files

    TFileType ftDataFileType() const { return FftDataFileType; }
    void SetftDataFileType(TFileType value) { Assign(FftDataFileType, value); }
    // Opening a measurement reads only the signals shown now.
    bool bReadCurrentSignals() const { return FbReadCurrentSignals; }
    void SetbReadCurrentSignals(bool value) { Assign(FbReadCurrentSignals, value); }

    // ------------------------------------------------------------ colours

    const TTraceColors& TraceColors() const { return FTraceColors; }
    TColor GetclChColor(int index) const { return FTraceColors[index]; }
    void SetclChColor(int index, TColor value);
    TColor GetclRefColor(int index) const { return FTraceColors[index]; }
    void SetclRefColor(int index, TColor value);
    TColor clMathColor() const { return FTraceColors[9]; }
    void SetclMathColor(TColor value) { SetclChColor(9, value); }
    TColor clTriggerColor() const { return FclTriggerColor; }
    void SetclTriggerColor(TColor value) { Assign(FclTriggerColor, value); }
    TColor clTimeBaseColor() const { return FclTimeBaseColor; }
    void SetclTimeBaseColor(TColor value) { Assign(FclTimeBaseColor, value); }
    TColor clBackGroundColor() const { return FclBackGroundColor; }
    void SetclBackGroundColor(TColor value) { Assign(FclBackGroundColor, value); }
    TColor clGridColor() const { return FclGridColor; }
    void SetclGridColor(TColor value) { Assign(FclGridColor, value); }
    TColor clCursorColor() const { return FclCursorColor; }
    void SetclCursorColor(TColor value) { Assign(FclCursorColor, value); }

    // ------------------------------------------------------------ directories

    // The program directory as stored; nothing else reads it.
    const std::string& strExeDir() const { return FstrExeDir; }
    void SetstrExeDir(const std::string& value) { Assign(FstrExeDir, value); }
    // Where the file dialogs of the user's files start: the measurements of
    // each instrument and the settings files. A directory the user chose is
    // kept (and stored in the program ini file); without one ("" set or
    // read) the user's documents folder is found anew at each use
    // (UserDocumentsDir) and nothing is stored.
    std::string strScopeDataDir() const { return UserDirectory(FstrScopeDataDir); }
    void SetstrScopeDataDir(const std::string& value) { Assign(FstrScopeDataDir, value); }
    std::string strVoltDataDir() const { return UserDirectory(FstrVoltDataDir); }
    void SetstrVoltDataDir(const std::string& value) { Assign(FstrVoltDataDir, value); }
    std::string strTransDataDir() const { return UserDirectory(FstrTransDataDir); }
    void SetstrTransDataDir(const std::string& value) { Assign(FstrTransDataDir, value); }
    std::string strSpectrumDataDir() const { return UserDirectory(FstrSpectrumDataDir); }
    void SetstrSpectrumDataDir(const std::string& value) { Assign(FstrSpectrumDataDir, value); }
    std::string strSettingsDir() const { return UserDirectory(FstrSettingsDir); }
    void SetstrSettingsDir(const std::string& value) { Assign(FstrSettingsDir, value); }
    // The directory as chosen ("" when the documents folder stands in).
    static std::string UserDirectory(const std::string& chosen);

    // ------------------------------------------------------------ last folders

    // Each kind of file the file dialogs choose starts in the folder last
    // used for that kind, kept in the program ini file (section "Last
    // folders"), so also after a restart; until one was used, or when it is
    // gone, in the directory above that stands for the kind (the PDF and the
    // calibration files: the fallback the caller gives, else the documents
    // folder). Choosing a new directory above forgets the last folder of its
    // kind. These are no settings: changing them notifies nobody.
    std::string StartFolder(TFileKind kind, const std::string& fallback = {}) const;
    // Keeps the folder of fileName (a path) as the last one of kind.
    void KeepFolderOf(TFileKind kind, const std::string& fileName);
    void ForgetFolder(TFileKind kind);
    // The folder kept for kind ("" none).
    const std::string& LastFolder(TFileKind kind) const;

    // ------------------------------------------------------------ texts, language, hard copy

    // The default text lines of hard copies, logs and printed tables.
    const std::string& strDefText1() const { return FstrDefText1; }
    void SetstrDefText1(const std::string& value) { Assign(FstrDefText1, value); }
    const std::string& strDefText2() const { return FstrDefText2; }
    void SetstrDefText2(const std::string& value) { Assign(FstrDefText2, value); }
    const std::string& strDefText3() const { return FstrDefText3; }
    void SetstrDefText3(const std::string& value) { Assign(FstrDefText3, value); }
    TLanguage lAppLanguage() const { return FlAppLanguage; }
    void SetlAppLanguage(TLanguage value) { Assign(FlAppLanguage, value); }
    // The "ApplicationLanguage" word of the file when it names no language
    // ("" otherwise): the language loader tells the user once.
    const std::string& sUnknownLanguage() const { return FsUnknownLanguage; }
    bool bColorHardcopy() const { return FbColorHardcopy; }
    void SetbColorHardcopy(bool value) { Assign(FbColorHardcopy, value); }
    bool bSymbolsHardcopy() const { return FbSymbolsHardcopy; }
    void SetbSymbolsHardcopy(bool value) { Assign(FbSymbolsHardcopy, value); }
    // Not kept in the file.
    bool bHardcopyHideDate() const { return FbHardcopyHideDate; }
    void SetbHardcopyHideDate(bool value) { Assign(FbHardcopyHideDate, value); }

    // ------------------------------------------------------------ displays

    TInterpolationType itScopeInterpolation() const { return FitScopeInterpolation; }
    void SetitScopeInterpolation(TInterpolationType value) { Assign(FitScopeInterpolation, value); }
    TInterpolationType itTransInterpolation() const { return FitTransInterpolation; }
    void SetitTransInterpolation(TInterpolationType value) { Assign(FitTransInterpolation, value); }
    TInterpolationType itSpectrumInterpolation() const { return FitSpectrumInterpolation; }
    void SetitSpectrumInterpolation(TInterpolationType value) {
        Assign(FitSpectrumInterpolation, value);
    }
    // Offset steps of a channel's axis when dragged with the mouse.
    int32_t GetnMouseAdjustSensCh(int ch) const { return FMouseAdjustSensCh[ch]; }
    void SetnMouseAdjustSensCh(int ch, int32_t value);
    // Steps of the trigger-position bar.
    int32_t nMouseAdjustSensHor() const { return FnMouseAdjustSensHor; }
    void SetnMouseAdjustSensHor(int32_t value) { Assign(FnMouseAdjustSensHor, value); }
    // The spectrum's dB range follows the converter resolution; not kept.
    bool bRealisticLogRange() const { return FbRealisticLogRange; }
    void SetbRealisticLogRange(bool value) { Assign(FbRealisticLogRange, value); }
    // High byte the date style 0..12, low byte the time style 0..3.
    uint16_t wDateTimeFormatIndex() const { return FwDateTimeFormatIndex; }
    void SetwDateTimeFormatIndex(uint16_t value) { Assign(FwDateTimeFormatIndex, value); }
    // Neither is kept in the file.
    bool bSimpleMode() const { return FbSimpleMode; }
    void SetbSimpleMode(bool value) { Assign(FbSimpleMode, value); }
    bool bMRVSimpleMode() const { return FbMRVSimpleMode; }
    void SetbMRVSimpleMode(bool value) { Assign(FbMRVSimpleMode, value); }

    // ------------------------------------------------------------ start-up files

    const std::string& sOscilloscopeSetFile() const { return FsOscilloscopeSetFile; }
    void SetsOscilloscopeSetFile(const std::string& value) { Assign(FsOscilloscopeSetFile, value); }
    const std::string& sVoltmeterSetFile() const { return FsVoltmeterSetFile; }
    void SetsVoltmeterSetFile(const std::string& value) { Assign(FsVoltmeterSetFile, value); }
    const std::string& sTransientRecorderSetFile() const { return FsTransientRecorderSetFile; }
    void SetsTransientRecorderSetFile(const std::string& value) {
        Assign(FsTransientRecorderSetFile, value);
    }
    const std::string& sSpectrumAnalyzerSetFile() const { return FsSpectrumAnalyzerSetFile; }
    void SetsSpectrumAnalyzerSetFile(const std::string& value) {
        Assign(FsSpectrumAnalyzerSetFile, value);
    }
    const std::string& sCalibrationFileName() const { return FsCalibrationFileName; }
    void SetsCalibrationFileName(const std::string& value) { Assign(FsCalibrationFileName, value); }
    // Load the calibration file at start-up.
    bool bUseCalFile() const { return FbUseCalFile; }
    void SetbUseCalFile(bool value) { Assign(FbUseCalFile, value); }
    // The calibration file was applied in this run; not kept.
    bool bCalFileRead() const { return FbCalFileRead; }
    void SetbCalFileRead(bool value) { Assign(FbCalFileRead, value); }

    // Zero offsets of the resistance measurement per channel, written and
    // read directly by the voltmeter.
    TOhmZeroOffsets& OhmZeroOffsets() { return FOhmZeroOffsets; }
    const TOhmZeroOffsets& OhmZeroOffsets() const { return FOhmZeroOffsets; }

    // ------------------------------------------------------------ program ini file

    // Stores the settings into the file, replacing only its own keys (see
    // the top of this file); the file is replaced in one step, so a failure
    // leaves it as it was. False on failure; never throws.
    bool WriteProgramIni(const std::string& name);
    // Why the last WriteProgramIni failed (TFailReason::Other when it did
    // not fail or gave no cause).
    TFailReason IniWriteFailure() const { return FIniWriteFailure; }
    // Fills the settings from the file: missing keys give the defaults, and a
    // value that cannot be used gives its default without stopping the rest.
    // Never writes; never throws.
    void ReadProgramIni(const std::string& name);
    // What the last ReadProgramIni met: why a file that is there could not be
    // read (nothing when it was read or is missing), and how many lines it
    // left out (OpenProgramIni).
    std::optional<TFailReason> IniReadFailure() const { return FIniReadFailure; }
    size_t IniLinesLeftOut() const { return FIniLinesLeftOut; }

private:
    template <typename T> void Assign(T& field, const T& value) {
        if (field == value) return;
        field = value;
        FbChangePending = true;
        NotifySettingChanged(this);
    }
    void ReadFrom(TCustomIniFile& ini);

    bool FbNotifyEnabled = true;
    bool FbChangePending = false;
    uint32_t FSerialNumber = 0;
    std::string FsHardwareAddress;
    std::string FPassword;
    bool FbTaskbarOnTop = false;
    uint8_t FbyStartupWindows = 0;
    uint8_t FbyActiveInstruments = 0;
    TOnOff FGeneratorState = bOff;
    Extended FGeneratorFreq = 0;
    TGeneratorKept FGeneratorKept;
    bool FbGeneratorExpanded = false;
    TFileType FftDataFileType = ftASCII;
    bool FbReadCurrentSignals = false;
    bool FbSlowIo = false;
    TTraceColors FTraceColors{};
    TColor FclTriggerColor = 0;
    TColor FclTimeBaseColor = 0;
    TColor FclBackGroundColor = 0;
    TColor FclGridColor = 0;
    TColor FclCursorColor = 0;
    std::string FstrExeDir;
    std::string FstrScopeDataDir;
    std::string FstrVoltDataDir;
    std::string FstrTransDataDir;
    std::string FstrSpectrumDataDir;
    std::string FstrSettingsDir;
    std::array<std::string, kFileKinds> FLastFolders;
    std::string FstrDefText1;
    std::string FstrDefText2;
    std::string FstrDefText3;
    TLanguage FlAppLanguage = lFirstLanguage;
    std::string FsUnknownLanguage;
    TFailReason FIniWriteFailure = TFailReason::Other;
    std::optional<TFailReason> FIniReadFailure;
    size_t FIniLinesLeftOut = 0;
    bool FbColorHardcopy = false;
    bool FbSymbolsHardcopy = false;
    bool FbHardcopyHideDate = false;
    TInterpolationType FitScopeInterpolation = itNone;
    TInterpolationType FitTransInterpolation = itNone;
    TInterpolationType FitSpectrumInterpolation = itNone;
    TMouseSensitivities FMouseAdjustSensCh{};
    int32_t FnMouseAdjustSensHor = 0;
    bool FbRealisticLogRange = false;
    std::string FsOscilloscopeSetFile;
    std::string FsVoltmeterSetFile;
    std::string FsTransientRecorderSetFile;
    std::string FsSpectrumAnalyzerSetFile;
    std::string FsCalibrationFileName;
    bool FbUseCalFile = false;
    bool FbCalFileRead = false;
    uint16_t FwDateTimeFormatIndex = 0;
    bool FbSimpleMode = false;
    bool FbMRVSimpleMode = false;
    TOhmZeroOffsets FOhmZeroOffsets{};
    TWindowPlacementRec FMainPlacement;
    TWindowPlacementRec FScopePlacement;
    TWindowPlacementRec FVoltmeterPlacement;
    TWindowPlacementRec FTransPlacement;
    TWindowPlacementRec FSpectrumPlacement;
    TWindowPlacementRec FGeneratorPlacement;
};

// ------------------------------------------------------------ serial number scramble

// The serial number is kept in the file scrambled, so that it is not read or
// changed by accident; this is obfuscation only. A number too large for the
// scramble is stored as 0. Decoding a pattern that no number gives yields 0.
uint32_t EncodeSerialNumber(uint32_t serial);
uint32_t DecodeSerialNumber(uint32_t stored);

// ------------------------------------------------------------ program ini file

// The sections of the program ini file: "MainWindow", the five instrument
// windows' ("ScopeWindow", "VoltmeterWindow", "TransientRecorderWindow",
// "SpectrumAnalyserWindow", "GeneratorWindow"), "Colors", "Directories",
// "DataFiles", "Languages", "Hardcopy", "Common", "OhmMeasurements", the
// instrument connection's "Hardware" and the generator's presets
// "FuncGenPreSet" + a number; names compare without regard to case. A part
// of the program that keeps a new section in the file adds it here.
bool IsProgramIniSection(std::string_view section);
// The program ini file as every part of the program reads and writes it: its
// sections only (IsProgramIniSection), the rest of the file left out (and
// counted, LinesLeftOut). Reading costs time in proportion to the file's
// size and memory in proportion to what is kept. Raises EIniFileException
// as TMemIniFile does for a file that is there but cannot be read.
std::unique_ptr<TMemIniFile> OpenProgramIni(const std::string& name);

// ------------------------------------------------------------ program ini keys

// A colour as one of the 20 program colour words in section "Colors"; a
// colour that is none of them is written "White".
void WriteColorKey(TCustomIniFile& ini, std::string_view key, TColor color);
// "Off" for 0, "On" for 1, nothing for other values.
void WriteOnOffKey(TCustomIniFile& ini, std::string_view section, std::string_view key, int value);
// "On" or "Off".
void WriteBooleanKey(TCustomIniFile& ini, std::string_view section, std::string_view key,
                     bool value);
// "Step" for itNone and itStep, "Linear", "Quadratic".
void WriteInterpolationKey(TCustomIniFile& ini, std::string_view section, std::string_view key,
                           TInterpolationType value);
// The colour of the word in section "Colors" (any case), defaultWord when the
// key is missing; white for a word that is none of the 20.
TColor ReadColorKey(const TCustomIniFile& ini, std::string_view key, std::string_view defaultWord);
// True unless the text (defaultWord when missing) is "Off" in any case.
bool ReadOnOffKey(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                  std::string_view defaultWord);
// "Linear" itLinear, "Quadratic" itQuadratic (any case), anything else itStep.
TInterpolationType ReadInterpolationKey(const TCustomIniFile& ini, std::string_view section,
                                        std::string_view key, std::string_view defaultWord);

} // namespace kardeno
