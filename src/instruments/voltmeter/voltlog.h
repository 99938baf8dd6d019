// The voltmeter's measurement log as plain routines, shared by the log file
// and the printed log: the padding rules, the header blocks, the data line,
// the tick schedule, the names of the settings files written beside a log,
// and the log file itself. Nothing here touches a window; the window's side
// (TVoltMeter::SaveAquisitionClick and its kin) lives in voltlogwin.cpp.
//
// Widths count characters, not bytes. Numbers use "." as the decimal
// separator. A display's label is its display number, "," and its channel
// number ("2,1" is display 2 of channel 1); lists of displays run display by
// display and, within a display number, channel by channel.
#pragma once

#include "core/global.h"
#include "core/settings.h"
#include "instruments/files/fileio.h"
#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ what is logged

// One visible display as the log sees it.
struct TLogDisplay {
    int Channel = 1;
    int Display = 1;
    Extended Hysteresis = 0; // percent
    std::string MeasurementCaption;
    std::string CalculationCaption;
    std::string UnitsCaption;
    bool RelativeMeasuring = false;
    Extended RelativeValue = 0;
    Extended Impedance = 0;
    Extended LowValue = 0;
    Extended HighValue = 0;
    // The reading: DigitText when not empty, else Value with Decimals (or,
    // from 100000 on, with at least SignificantDigits digits).
    std::string DigitText;
    Extended Value = 0;
    int Decimals = 2;
    int SignificantDigits = 5;
    // Where the reading rests on no whole signal period, why ("Ch1: " and
    // the channel's note): the value is marked with "*" and the line says
    // why at its end.
    std::string Note;
};

// "d,c".
std::string LogDisplayLabel(const TLogDisplay& display);

// The language texts of the header and the column captions.
struct TLogTexts {
    std::string PageWord;      // page word of the print titles
    std::string MeasuringTime; // label of the measuring time
    std::string Hysteresis;    // label of a display's hysteresis
    std::string Measurement;   // label of a display's measurement
    std::string Calculation;   // label of a display's calculation
    std::string RelativeTo;    // word introducing the relative value
    std::string Impedance;
    std::string LowValue;
    std::string HighValue;
    std::string DateColumn;
    std::string TimeColumn;
    std::string DisplayColumn;
    std::string Hertz = "Hz"; // the frequency unit; "k" + it is documented as it
};

// Everything the header documents.
struct TLogHeader {
    std::array<std::string, 3> DefaultTexts; // the program's three default texts
    Extended MeasuringTime = 1;              // seconds
    std::vector<TLogDisplay> Displays;       // the visible ones, in display order
    TLogTexts Texts;
};

// ------------------------------------------------------------ padding

// s followed by blanks up to n characters, but always at least one blank.
std::string LogPad(std::string_view s, size_t n);
// s, blanks so that the " : " that follows ends in column 36 (none when s has
// 33 characters or more), then " : ".
std::string LogHead(std::string_view s);
// s right-aligned in a field of width characters (nothing cut when longer).
std::string LogRightAligned(std::string_view s, int width);

// ------------------------------------------------------------ the log file's text

// The units of a display as documented: a caption equal to "k" + hertz is
// written as hertz alone.
std::string LogUnits(std::string_view unitsCaption, std::string_view hertz);
// The header lines, without line ends (header lines end in a TAB, and so does
// the caption line, which comes last).
std::vector<std::string> LogFileHeader(const TLogHeader& header);
// A value of 100000 or more: 5 significant digits (or digits, when more),
// trailing zeros dropped, and an exponent of at least 2 digits without "+":
// 123456 gives "1.2346E05".
std::string LogGeneralFloat(Extended value, int digits = 5);
// The digits of a number's text, leading zeros not counted ("0.0021": 2).
int LogSignificantDigits(std::string_view text);
// The reading of one display: its digit text when not empty, else its value,
// followed by "*" when it has a note.
std::string LogValueText(const TLogDisplay& display);
// The notes of a line's readings, each once, joined by "; " ("" when none).
std::string LogLineNote(const std::vector<TLogDisplay>& displays);
// Today's date and the time of day in the style word's date style (high
// byte) and time style (low byte), without hundredths; a style out of range
// counts as 0.
std::string LogDateText(uint16_t style, TDateTime moment);
std::string LogTimeText(uint16_t style, TDateTime moment);
// One data line without line end: date padded to 14, time padded to 14, then
// each display's reading padded to 12; where a reading is marked, "* " and
// the line's notes after them.
std::string LogDataLine(uint16_t style, TDateTime moment, const std::vector<TLogDisplay>& displays);

// ------------------------------------------------------------ the printed log's text

// One header entry of the printout: Label at x = 0, Value at 36 w, Extra (when
// not empty) at 66 w.
struct TLogPrintEntry {
    std::string Label;
    std::string Value;
    std::string Extra;
};
// The header block's entries in order, the caption row not included.
std::vector<TLogPrintEntry> LogPrintEntries(const TLogHeader& header);
// The caption row's columns: date, time, then one per display.
std::vector<std::string> LogCaptionColumns(const TLogHeader& header);
// A data line's columns: date, time, then one reading per display.
std::vector<std::string> LogLineColumns(uint16_t style, TDateTime moment,
                                        const std::vector<TLogDisplay>& displays);
// title + ", " + page word + " " + number; with an empty title page word +
// " " + number with its first character upper-cased.
std::string LogPrintTitle(std::string_view title, std::string_view pageWord, int number);
// The page is too narrow for the columns of displayCount displays.
bool LogNeedsLandscape(int pageWidth, int displayCount, int charWidth);

// ------------------------------------------------------------ the tick schedule

// Milliseconds between ticks: the measuring time, a quarter of it with mean
// values, at least 1.
Extended LogIntervalFor(Extended measuringTime, bool meanValues);

enum class TLogTimerAction {
    None,     // not due
    Due,      // tick number nextTick is due: send it and count on
    NewValues // not due, but new values of a fast log: send, do not count on
};
// What a timer event does, elapsedMs after the log started.
TLogTimerAction LogTimerAction(int32_t nextTick, uint64_t elapsedMs, Extended intervalMs,
                               bool newValues, Extended measuringTime);

// What one tick does; tickCount is the count including this tick.
struct TLogTickStep {
    bool Skipped = false;   // a mean-value tick that logs nothing; counters stay
    bool WriteLine = false; // a line is logged
    TAcquisitionMode Mode = amContinuous;
};
TLogTickStep LogTickStep(bool meanValues, uint16_t tickCount, bool newValues,
                         Extended measuringTime);

// ------------------------------------------------------------ the log's files

// The files of a log the user named: the log itself under the log's own
// extension, and the measurement and reference settings files of the same
// name beside it. The typed name keeps its dots; a name that ends in the log
// extension (in any capitals) stands for the name before it, and so does one
// that ends in one of the program's own extensions, so that a log never takes
// the name of a measurement's data file or of a settings file ("Run 2.5 kHz"
// gives "Run 2.5 kHz.log", ".geg" and ".ref"; "run.dat" gives "run.log").
// Clash is set when a settings file would be the log itself (a language whose
// log extension is a settings extension): then neither may be written.
struct TLogFileNames {
    std::string Log;
    std::string Settings;
    std::string References;
    bool Clash = false;
};
TLogFileNames LogFileNames(const std::string& typed, std::string_view logExt,
                           const TFileExtensions& ext);

// ------------------------------------------------------------ the log file

// The message for a log file that could not be created (errno).
std::string LogCreateErrorText(int error);

// The log file: text is collected into the current line, and each line end
// writes the line with CR LF and checks it, so that a full disk shows at the
// line that did not fit. A line that does not fit whole is taken back: the
// file holds whole lines only. Lines go out in UTF-8, as the text is held.
class TLogFile {
public:
    virtual ~TLogFile();
    // Creates (or empties) the file; nullptr with error set (errno) when it
    // cannot be created.
    static std::unique_ptr<TLogFile> Create(const std::string& name, int& error);

    // Adds text to the current line.
    void Write(std::string_view text);
    // Ends the line and writes it; raises EInOutError (the code of the
    // system's error) when it is not written whole.
    void WriteLine(std::string_view text = {});
    // Closes the file; false when the system reports a failure. Idempotent.
    virtual bool Close();
    // The system's error (errno) of the last failure; 0 while none.
    int LastError() const { return FError; }

protected:
    TLogFile() = default;
    // Writes bytes whole: 0, or the errno of the failure, after which none of
    // them stays in the file.
    virtual int Put(std::string_view bytes);

private:
    int FHandle = -1;
    int FError = 0;
    std::string FLine;
};

} // namespace kardeno
