// Measurement files: the binary and text waveform data files, the import of
// text logs (the voltmeter's own log among them) and the spectrum's text
// export, with the conversion between sample words and volts.
//
// Every reader comes in two halves. The parser takes the file's bytes and
// gives a staging record (up to eight sources of recordLength words or
// volts) or a failure with its cause; it touches no program state. The
// commit stores the wanted sources into the driver's channel buffers and the
// launcher's reference traces, updates the extremes of the channels it fills
// and marks the file as shown. A bad file therefore changes nothing.
//
// Sources: 1 to 4 are the channels Ch1 to Ch4, 5 to 8 the references Ref1
// to Ref4. A sample word of 32767 is 0 V; the channel's sensitivity lies
// 32767 steps on either side.
//
// Text files are written with CR LF and read with LF or CR LF; a line that is
// not valid UTF-8 is read as Windows-1252. Numbers always use ".".
#pragma once

#include "core/failtext.h"
#include "core/global.h"
#include "core/settings.h"
#include "instruments/shared/samplespan.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TCustomIniFile;

class TForm;

// The outcome of a reader: Ok, or the cause of the failure (the reader
// names the file in front of the parser's cause).
struct TFileResult {
    bool Ok = true;
    std::string Cause;
    // Why, for the user's message: a file that could not be read, or data
    // that cannot be used.
    TFailReason Reason = TFailReason::Unusable;
    static TFileResult Fail(std::string cause, TFailReason reason = TFailReason::Unusable) {
        return {false, std::move(cause), reason};
    }
};

// One source's conversion: full-scale volts, units per volt, units offset.
struct TSourceScale {
    Extended Sensitivity = 1;
    Extended UnitsGain = 1;
    Extended UnitsOffset = 0;
};

// (word - 32767) x sensitivity / 32767 x gain + offset.
Extended WordToVolts(uint16_t word, const TSourceScale& scale);
// The inverse, rounded half to even and clamped to 0..65535; NaN gives 32767
// and infinities clamp.
uint16_t VoltsToWord(Extended volts, const TSourceScale& scale);
// Channel ch (1..4) of settings s.
TSourceScale ScaleOf(const TSettings& s, int ch);

// With the launcher's settings: sources 1..4 from the settings of the shown
// measurement, 5..8 from the reference settings; other sources give 0.
Extended SampleToVolts(uint16_t word, int source);
// Sources 1..4 from the live settings, 5..8 from the reference settings;
// any other source gives volts + 32767, rounded and clamped the same way.
uint16_t VoltsToSample(int source, Extended volts);

// Channel n (1..4) is in the measure mode (mXY counts as channels 1 and 2);
// reference n in the reference mode.
bool ChannelWanted(TMeasureMode mode, int n);
bool ReferenceWanted(TReferenceMode mode, int n);

// ------------------------------------------------------------ data files

inline constexpr char kDataMarker[] = "<V200>";
// The longest line a text reader accepts.
inline constexpr size_t kMaxTextLine = 64 * 1024;

// What a writer writes. Sources holds the sources of the record (the
// channels measured, the references shown); the text file leaves the field
// of any other source empty, the binary file writes kNoSample for it (read
// back as no sample) and 0x7FFF for a source above the channel count. Held
// tells per source which positions hold a sample: the text file leaves the
// others' fields empty (nothing was measured there), the binary file keeps
// their words as they are (kNoSample). ColumnLine names the columns in a
// comment line after the header lines, which every reader passes over.
struct TDataFileContent {
    int Kind = dtScope; // 1 oscilloscope, 3 transient recorder, 4 spectrum analyzer
    uint16_t ChannelCount = 2;
    int32_t RecordLength = 0;
    int32_t PreSamples = 0;
    Extended SampleFrequency = 1;
    Extended TransSampleTime = 1;
    TDateTime MeasureMoment = 0;
    // The date and time style of the recorder's time fields
    // (FormatDateTimeStyled).
    uint16_t DateTimeStyle = 0;
    TBoundedArray<const uint16_t*, 1, 8> Sources{};
    TBoundedArray<TSourceScale, 1, 8> Scales{};
    TBoundedArray<TSampleSpan, 1, 8> Held{};
    // The three comment lines and the instrument names of kinds 1, 3, 4.
    std::array<std::string, 3> HeaderLines;
    std::string ColumnLine;
    std::array<std::string, 3> InstrumentNames;
};

// Appends FloatToStrF(value, ffFixed, 18, decimals), the same text, made
// without the general digit rounding where the value allows.
void AppendFixed(std::string& out, Extended value, int decimals);

std::string FormatBinaryDataFile(const TDataFileContent& content);
std::string FormatTextDataFile(const TDataFileContent& content);
// The time field of a sample line of the kind (empty for other kinds): the
// seconds from the trigger, or the recorder's moment of the sample in the
// program's date and time format with its milliseconds.
std::string TextTimeField(const TDataFileContent& content, int32_t index);

// A parsed data file: recordLength samples of eight sources each, sample i
// of source s at (i * 8 + s - 1). Words for binary files, volts for text,
// where an empty field (no sample was measured there) reads as NaN and is
// stored as kNoSample.
// Unfilled: how many leading samples of the channels held no sample when
// the record was saved (kept beside the data, in the measurement settings
// file); they are stored as kNoSample again.
struct TBinaryRecord {
    bool bOlderLayout = false;
    int32_t Length = 0;
    int32_t Unfilled = 0;
    std::vector<uint16_t> Words;
    uint16_t Word(int32_t i, int source) const { return Words[size_t(i) * 8 + source - 1]; }
};
struct TTextRecord {
    bool bOlderLayout = false;
    int32_t Length = 0;
    int32_t Unfilled = 0;
    std::vector<Extended> Volts;
    Extended Value(int32_t i, int source) const { return Volts[size_t(i) * 8 + source - 1]; }
};

// Where the measurement settings file of a stored measurement tells how
// many leading samples of the channels held no sample (the instrument had
// not filled them); written only when there are such samples. The data
// files themselves keep their layouts: the binary file holds the words as
// they were, the text file their volts and an empty field where a position
// holds no sample.
inline constexpr const char* kUnfilledSection = "Horizontal";
inline constexpr const char* kUnfilledKey = "UnfilledSamples";

// recordLength samples from a binary file; more are ignored, fewer fail
// naming the first missing sample (counted from 0).
TFileResult ParseBinaryDataFile(std::string_view bytes, int32_t recordLength, TBinaryRecord& out);
// recordLength sample lines from a text file; instrumentNames are the three
// names of which the instrument line must hold one (an empty name matches
// nothing). Fails naming the line (counted from 1).
TFileResult ParseTextDataFile(std::string_view bytes, int32_t recordLength,
                              const std::array<std::string, 3>& instrumentNames, TTextRecord& out);

// The text of a file as lines: LF or CR LF, each line decoded to UTF-8.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// ----------------------------------------------- the launcher's measurement

// Writes the data file of the shown measurement in the layout, through a
// temporary file beside it (EInOutError with the cause; an older file of the
// name stays as it was).
void WriteDataFile(const std::string& fileName, int kind, TFileType layout);
// The bytes of that data file.
std::string ComposeDataFile(int kind, TFileType layout);
// Parse and commit, with the live record length; the commit stores the
// wanted sources the instrument has, the extremes of the channels it fills,
// bRecordFromFile and sShownDataFileName.
TFileResult ReadBinaryDataFile(const std::string& fileName, TMeasureMode measureMode,
                               TReferenceMode referenceMode);
TFileResult ReadTextDataFile(const std::string& fileName, TMeasureMode measureMode,
                             TReferenceMode referenceMode);
void CommitBinaryRecord(const TBinaryRecord& record, TMeasureMode measureMode,
                        TReferenceMode referenceMode, const std::string& fileName);
void CommitTextRecord(const TTextRecord& record, TMeasureMode measureMode,
                      TReferenceMode referenceMode, const std::string& fileName);

// Progress of a reader at sample index in the information dialog's gauge,
// against the live record length (or the given length).
void ShowFileProgress(int32_t index);
void ShowFileProgressOf(int32_t index, int32_t length);
// The gauge percentage for index of length, or -1 when it is not updated.
int FileProgressPercent(int32_t index, int32_t length);

// ------------------------------------------------------------ text import

using TImportValues = std::array<Extended, 4>;

// Four values of a line separated by blanks, or by commas (blanks removed
// first); an empty or non-number field gives 0, and the end of the line ends
// the last field.
TImportValues ParseBlankSeparatedValues(std::string_view line);
TImportValues ParseCommaSeparatedValues(std::string_view line);

// A parsed text log: the header lines (those holding a tab), P (the position
// of the column caption in the last of them, 0 without), and the values of
// Count data lines plus the line that follows them (zeros at the end).
struct TImportParse {
    int32_t HeaderLines = 0;
    int32_t P = 0;
    int32_t Count = 0;
    std::vector<TImportValues> Rows; // Count + 1 entries
    TImportValues Maxima{};          // largest absolute value per column
};
// maxRows bounds the data lines; caption is the column caption text.
TFileResult ParseImportText(std::string_view bytes, int32_t maxRows, const std::string& caption,
                            TImportParse& out);

// What the import reads of one voltmeter display.
struct TImportDisplay {
    uint8_t byMeasurement = 0;
    uint8_t byDisplayValue = 0;
    Extended rUnitsGain = 1;
    Extended rRelativeValue = 0;
    bool bShowDisplay = true;
    bool bShowIndicator = true;
};
// [channel 1..4][display 1..3]
using TImportDisplays = TBoundedArray<TBoundedArray<TImportDisplay, 1, 3>, 1, 4>;

// label: "menu 8353 + 21 x measurement  (menu 8584 + 21 x display value)  ",
// cut to 80 characters, appended to comment line 2 ("C...") or 3 ("R...")
// of the kind's instrument in the live settings.
void AddChannelInfoToComment(int kind, const TImportDisplay& display, const std::string& label);
// Steps of the import after the parse: units and selection from the shown
// displays, comments, time base, ranges, samples, extremes and the shown
// file. False when the sample time was raised to 0.05 s.
bool ApplyImport(int kind, const TImportParse& parse, const TImportDisplays& displays,
                 const std::string& fileName);
// The whole import; False (nothing changed) when the file cannot be read or
// holds no data line; False after loading when the sample time was raised.
bool ImportAsciiFile(int kind, const std::string& fileName, const TImportDisplays& displays);

// ------------------------------------------------------------ the trio

// What the measurement and settings files do to the instrument windows, their
// values windows, the voltmeter and the generator: every such call goes
// through the registered TFileWindows (kinds as TDeviceType: 1 oscilloscope,
// 3 transient recorder, 4 spectrum analyzer). The program's own is made on
// first use; tests register a recording one. A section writer adds its
// sections to the settings file being composed in memory (named as the file
// it becomes) and returns false (or throws EIniFileException) when its
// section could not be written.
class TFileWindows {
public:
    virtual ~TFileWindows();
    virtual void StoreCursorState(int kind);
    virtual void UpdateCaption(int kind, const std::string& fileName);
    virtual bool SaveVoltmeterSettings(TCustomIniFile& ini);
    virtual void LoadVoltmeterSettings(const std::string& fileName);
    virtual bool SaveGeneratorSettings(TCustomIniFile& ini);
    virtual void LoadGeneratorSettings(const std::string& fileName);
    virtual bool WriteValuesWindow(int kind, TCustomIniFile& ini);
    virtual void ReadValuesWindow(int kind, const std::string& fileName);
    virtual bool SaveMemos(int kind, TCustomIniFile& ini);
    virtual void LoadMemos(int kind, const std::string& fileName);
    virtual void ClearMemos(int kind);
    // The window of the kind (2 the voltmeter; others the launcher's).
    virtual TForm* WindowOf(int kind);
    // Reference button n of the kind's window shown pressed or released.
    virtual void ShowReferenceButtons(int kind, const TBoundedArray<bool, 1, 4>& present);
    // A note in the status line of the kind's window (the oscilloscope's
    // for a kind without a window of its own).
    virtual void ShowStatusNote(int kind, const std::string& text);
    // The windows' own copies of the reference-present flags.
    virtual void GiveReferencePresent(const TBoundedArray<bool, 1, 4>& present);
    // A measurement is about to be read into the sample buffers: a window
    // that keeps the time base of the record it shows takes the one being
    // read instead (until the redraw after the open).
    virtual void RecordBeingReplaced();
    // Redraws the open instrument windows after an open.
    virtual void RedrawOpenWindows();
    // What the text-log import reads of the voltmeter's displays.
    virtual TImportDisplays ImportDisplays();
    // The recorder for automatic saving: a record runs; press its stop
    // button; enable its AutoDiskTimer; disable it (no next record).
    virtual bool RecorderRecording();
    virtual void PressRecorderStop();
    virtual void EnableRecorderAutoDiskTimer();
    virtual void StopRecorderAutoDiskTimer();
};
// The registered windows (the program's own when none is registered).
TFileWindows& FileWindows();
// The program's own windows: these bodies read and change the instrument
// windows, so they stand above them (src/instruments/commands/filewindows.cpp).
TFileWindows& ProgramFileWindows();
// Registers windows (null: the program's own again).
void RegisterFileWindows(TFileWindows* windows);

// The section and key prefix of the kind's comment memos.
struct TMemoSection {
    const char* Section;
    const char* Prefix;
};
TMemoSection MemoSectionOf(int kind);

// One file operation at a time: an open, save or load that starts while
// another runs (messages are pumped inside them) is refused with a beep.
class TFileOperation {
public:
    TFileOperation();
    ~TFileOperation();
    TFileOperation(const TFileOperation&) = delete;
    TFileOperation& operator=(const TFileOperation&) = delete;
    // False (and a beep) when another operation was already running.
    bool Started() const { return FStarted; }
    static bool Running();
    // Runs action when the running operation has ended, at once when none
    // runs: what would stand behind the operation's progress window and
    // hold the operation up waits for its end.
    static void AfterRunning(std::function<void()> action);

private:
    bool FStarted = false;
};

// The free bytes of the file system holding path (statvfs: f_bavail x
// f_frsize), or -1 when it cannot be read; replaceable for tests.
using TFreeSpaceQuery = std::function<int64_t(const std::string& path)>;
int64_t FreeBytesOf(const std::string& path);
void SetFreeSpaceQuery(TFreeSpaceQuery query); // empty: statvfs again
// Total and free bytes of the file system holding path (false when unknown).
using TDiskSizeQuery = std::function<bool(const std::string& path, int64_t& total, int64_t& free)>;
bool DiskSizeOf(const std::string& path, int64_t& total, int64_t& free);
void SetDiskSizeQuery(TDiskSizeQuery query); // empty: statvfs again

// The bytes a measurement of n samples needs: the data file (binary 12 +
// 16 n; text headerBytes + 120 n) and 11,000 for the two settings files.
int64_t RoomNeeded(TFileType layout, int32_t n, int64_t headerBytes);
// What a measurement of the live record length needs in the program's data
// file layout.
int64_t RoomForMeasurement();
// Exists and is not writable by us.
bool IsReadOnlyFile(const std::string& fileName);
// The program's extensions (without the dot): data file (app text 5420),
// measurement settings file (5424), reference settings file (5428) and plain
// settings file (5432).
struct TFileExtensions {
    std::string Data, Measured, Reference, Settings;
};
// Those of the language texts.
TFileExtensions ProgramFileExtensions();
// The names of the trio of one measurement.
struct TTrioNames {
    std::string Data, Measured, Reference;
};
// Every file a save writes has a name of its own, so that two names the
// user typed never give one file: a typed name that ends in one of the
// program's extensions (in any capitals) stands for the measurement of the
// name before it, and the data file keeps a typed data extension as typed;
// any other name is the measurement's whole name, a dot in it included
// ("Run 2.5 kHz" gives "Run 2.5 kHz.dat", ".geg" and ".ref").
TTrioNames SavedTrioNames(const std::string& typed, const TFileExtensions& ext);
// The plain settings file of a typed name, by the same rule ("Probe 1.5V"
// gives "Probe 1.5V.set", "x.dat" gives "x.set"; "x.SET" stays).
std::string SavedSettingsName(const std::string& typed, const TFileExtensions& ext);
// The settings files of an existing data file: those of the file's own
// measurement name when its measurement settings file is there, else those
// that saves made before names kept their dots (the data file's extension
// replaced), when that one is there.
TTrioNames OpenedTrioNames(const std::string& dataFile, const TFileExtensions& ext);
// Before a save replaces files: true when none of names is there, or when
// the user answers Yes to the question that names those that are.
bool ConfirmReplacing(const std::vector<std::string>& names);
// Where a file is written before it replaces the named one.
std::string TemporaryNameOf(const std::string& fileName);

// Keeps only the channels and references the instrument has: one channel
// gives mCh1 and rmRef1 or rmNone; two keep the bits of 1 and 2 (mCh1 when
// no channel remains; mNone and mXY stay); four change nothing.
void ReduceSelection(int channels, TMeasureMode& measureMode, TReferenceMode& referenceMode);
// The record length cut to maxLength, lHorOffset brought into the record.
void CutRecordLength(TSettings& s, int32_t maxLength);

// Writes the trio of the instrument (kind 1, 3 or 4) under the names of the
// typed fileName (SavedTrioNames): the data file, the
// measurement settings file with every window's sections, the reference
// settings file. Each file is composed in memory and written once under a
// temporary name (fsync); the three are renamed into place when all are
// complete. A failure is told in one message (the file, the reason in plain
// words, that the measurement is still shown); false then, nothing of the
// trio changed.
bool SaveMeasurement(int instrument, const std::string& fileName);
// The same, a failure handed to report (the file, why) instead of shown, so
// that the caller tells it in a message of its own.
using TSaveFailureReport = std::function<void(const std::string& fileName, TFailReason reason)>;
bool SaveMeasurement(int instrument, const std::string& fileName, const TSaveFailureReport& report);
// Reads a stored measurement into the live settings, the reference
// settings, the channel and reference buffers and the windows. A data file
// that cannot be used is reported and changes nothing.
void OpenMeasurement(int instrument, const std::string& fileName, TMeasureMode channels,
                     TReferenceMode references);
// Writes the plain settings file of the typed fileName (SavedSettingsName):
// settings, voltmeter, the three values windows, generator, composed in
// memory and written once.
void SaveSettingsFile(const std::string& fileName);

// ------------------------------------------------------------ spectrum export

// What the export writes.
struct TSpectrumExport {
    TSpectrumAxisType HorAxis = atLinear;
    int32_t Bins = 0;
    Extended SampleFrequency = 1;
    TBoundedArray<bool, 1, 8> Exported{};
    TBoundedArray<uint8_t, 1, 4> AxisType{}; // 0 linear, 1 logarithmic
    TBoundedArray<Extended, 1, 8> Sensitivity{};
    TBoundedArray<std::span<const int32_t>, 1, 8> Values{};
};
Extended SpectrumBinValueOf(const TSpectrumExport& e, int32_t value, int source);
Extended SpectrumBinFrequencyOf(const TSpectrumExport& e, int32_t bin);
std::string FormatSpectrumExport(const TSpectrumExport& e);

// With the launcher's settings and the spectrum engine's arrays.
Extended SpectrumBinValue(int32_t value, int source);
Extended SpectrumBinFrequency(int32_t bin);
// The program's language texts, or the English built into the program.
const TLanguageTexts& ProgramTexts();
// The one message of a failure, in the program's words: a measurement that
// could not be saved (the file, why, and that it is still shown), another
// file that could not be written, a file that could not be read.
void ShowSaveFailure(const std::string& fileName, TFailReason reason);
void ShowWriteFailure(const std::string& fileName, TFailReason reason);
void ShowReadFailure(const std::string& fileName, TFailReason reason);

// Writes the spectrum beside fileName under the extension ".FFT"
// (EInOutError with the cause).
void ExportSpectrumText(const std::string& fileName);
// The same, a failure told in one message (the file and why); false then.
bool ExportSpectrumTextShown(const std::string& fileName);

} // namespace kardeno
