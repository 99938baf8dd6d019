/*
 * Builds the text of a measurement log for the file and for the printer, decides when a line is
 * due, derives the log's file names and writes the file. File header and printout run through the
 * same block sequence, so they list the same settings in the same order. The schedule functions
 * keep no state: the caller passes in tick numbers, elapsed time and flags and acts on the answer.
 * TLogFile gathers text in memory and passes it to the system one whole line at a time; it is
 * obtained from Create and reports failed writes by exception.
 */
#include "instruments/voltmeter/voltlog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace kardeno {

std::string LogDisplayLabel(const TLogDisplay& display) {
    return std::to_string(display.Display) + "," + std::to_string(display.Channel);
}

// ------------------------------------------------------------ padding

std::string LogPad(std::string_view s, size_t n) {
    // Text as long as the column or longer is not cut but still gets one blank, so neighbouring
    // columns never run together: 5 characters in a column of 12 get 7 blanks, 12 characters get
    // 1.
    const size_t length = CharLength(s);
    return std::string(s) + std::string(length < n ? n - length : 1, ' ');
}

// Pads the label to 33 and adds three characters, so values start after column 36. A longer label
// is kept whole and moves its value to the right.
std::string LogHead(std::string_view s) {
    const size_t length = CharLength(s);
    return std::string(s) + std::string(length < 33 ? 33 - length : 0, ' ') + " : ";
}

std::string LogRightAligned(std::string_view s, int width) {
    // The length is made signed for the comparison because width can be negative: LogFileHeader
    // passes 36 less the caption's length. The text then comes back without padding.
    const auto length = static_cast<int>(CharLength(s));
    return std::string(width > length ? width - length : 0, ' ') + std::string(s);
}

// ------------------------------------------------------------ the log file's text

namespace {

std::string Fixed(int decimals, Extended value) {
    // Limited before the cast, since a negative count would wrap to a large uint8_t.
    return FloatToFixed(static_cast<uint8_t>(std::clamp(decimals, 0, 18)), value);
}

// The header's blocks in order, each a list of (label, value) with the
// value's pieces; shared by the file and the printout so that both document
// the same things in the same order.
template <class F> void ForEachDisplayBlock(const TLogHeader& h, F&& f) {
    // The block numbers 0 to 5 are an agreement with the switches in LogFileHeader and
    // LogPrintEntries, where 5 is the default case. A block covers all displays before the next
    // begins: the hysteresis of each display, then the measurement of each.
    const TLogTexts& t = h.Texts;
    const std::vector<TLogDisplay>& ds = h.Displays;
    for (const TLogDisplay& d : ds)
        f(0, t.Hysteresis + " " + LogDisplayLabel(d), d);
    for (const TLogDisplay& d : ds)
        f(1, t.Measurement + " " + LogDisplayLabel(d), d);
    for (const TLogDisplay& d : ds)
        f(2, t.Calculation + " " + LogDisplayLabel(d), d);
    for (const TLogDisplay& d : ds)
        f(3, t.Impedance + " " + LogDisplayLabel(d), d);
    for (const TLogDisplay& d : ds)
        f(4, t.LowValue + " " + LogDisplayLabel(d), d);
    for (const TLogDisplay& d : ds)
        f(5, t.HighValue + " " + LogDisplayLabel(d), d);
}

} // namespace

std::string LogUnits(std::string_view unitsCaption, std::string_view hertz) {
    // Just the kilo form is reduced: with "Hz" as the hertz text, "kHz" becomes "Hz" while "MHz"
    // stays.
    if (unitsCaption == "k" + std::string(hertz)) return std::string(hertz);
    return std::string(unitsCaption);
}

std::vector<std::string> LogFileHeader(const TLogHeader& h) {
    std::vector<std::string> lines;
    const auto& def = h.DefaultTexts;
    // Lines run up to the last text that is filled in, and an empty one before it keeps its line.
    // With the third text alone, two empty lines precede it; a separating line follows in each
    // case.
    if (!def[0].empty() || !def[1].empty() || !def[2].empty()) {
        lines.push_back(def[0] + "\t");
        if (!def[1].empty() || !def[2].empty()) lines.push_back(def[1] + "\t");
        if (!def[2].empty()) lines.push_back(def[2] + "\t");
        lines.push_back("\t");
    }
    lines.push_back(LogHead(h.Texts.MeasuringTime) + Fixed(2, h.MeasuringTime) + "s\t");
    ForEachDisplayBlock(h, [&](int block, const std::string& label, const TLogDisplay& d) {
        std::string line = LogHead(label);
        // Fills the rest of a 36-character field behind the caption, so that what follows lines
        // up. A caption of 10 characters leaves 26, and the opening parenthesis ends at column 72
        // as it does for one of 20, provided the label fits its 33.
        const int field = 36 - static_cast<int>(CharLength(block == 1 ? d.MeasurementCaption
                                                                      : d.CalculationCaption));
        switch (block) {
        case 0:
            line += Fixed(2, d.Hysteresis) + "%";
            break;
        case 1:
            line += d.MeasurementCaption + LogRightAligned(" (", field) +
                    LogUnits(d.UnitsCaption, h.Texts.Hertz) + ")";
            break;
        case 2:
            line += d.CalculationCaption;
            if (d.RelativeMeasuring)
                line += LogRightAligned(" " + h.Texts.RelativeTo + " ", field) +
                        Fixed(4, d.RelativeValue);
            break;
        case 3:
            line += Fixed(4, d.Impedance);
            break;
        case 4:
            line += Fixed(4, d.LowValue);
            break;
        default:
            line += Fixed(4, d.HighValue);
            break;
        }
        lines.push_back(line + "\t");
    });
    // The widths 14, 14 and 12 must equal those in LogDataLine, or the captions no longer stand
    // above their values.
    std::string caption = LogPad(h.Texts.DateColumn, 14) + LogPad(h.Texts.TimeColumn, 14);
    for (const TLogDisplay& d : h.Displays)
        caption += LogPad(h.Texts.DisplayColumn + " " + LogDisplayLabel(d), 12);
    lines.push_back(caption + "\t");
    return lines;
}

std::string LogGeneralFloat(Extended value, int digits) {
    return FloatToStrF(value, ffGeneral, std::clamp(digits, 5, 18), 2);
}

int LogSignificantDigits(std::string_view text) {
    int count = 0;
    for (char ch : text)
        if (ch >= '0' && ch <= '9' && (count > 0 || ch != '0')) ++count;
    return count;
}

std::string LogValueText(const TLogDisplay& d) {
    // Ready-made digits go out unchanged and without an asterisk; LogLineNote leaves out the notes
    // of such displays by the same test, so marks and notes stay in step.
    if (!d.DigitText.empty()) return d.DigitText;
    const std::string mark = d.Note.empty() ? "" : "*";
    // Values from 100000 up are written with significant digits instead of fixed decimals.
    if (d.Value >= 100000) return LogGeneralFloat(d.Value, d.SignificantDigits) + mark;
    return Fixed(d.Decimals, d.Value) + mark;
}

std::string LogLineNote(const std::vector<TLogDisplay>& displays) {
    std::vector<std::string> notes;
    // A note shared by several displays appears once, at the place of the first display that
    // carries it; different notes are joined as "a; b".
    for (const TLogDisplay& d : displays)
        if (!d.Note.empty() && d.DigitText.empty() &&
            std::find(notes.begin(), notes.end(), d.Note) == notes.end())
            notes.push_back(d.Note);
    std::string line;
    for (const std::string& n : notes)
        line += (line.empty() ? "" : "; ") + n;
    return line;
}

std::string LogDateText(uint16_t style, TDateTime moment) {
    return FormatDateStyled(style, moment);
}

std::string LogTimeText(uint16_t style, TDateTime moment) {
    return FormatTimeStyled(style, moment);
}

std::string LogDataLine(uint16_t style, TDateTime moment,
                        const std::vector<TLogDisplay>& displays) {
    std::string line =
        LogPad(LogDateText(style, moment), 14) + LogPad(LogTimeText(style, moment), 14);
    // With three displays the note starts after 14 + 14 + 3 * 12 = 64 characters, as long as no
    // value fills its column. Nothing is added when there is no note.
    for (const TLogDisplay& d : displays)
        line += LogPad(LogValueText(d), 12);
    if (const std::string note = LogLineNote(displays); !note.empty()) line += "* " + note;
    return line;
}

// ------------------------------------------------------------ the printed log's text

std::vector<TLogPrintEntry> LogPrintEntries(const TLogHeader& h) {
    std::vector<TLogPrintEntry> entries;
    entries.push_back({h.Texts.MeasuringTime + " ", " : " + Fixed(2, h.MeasuringTime) + "s", ""});
    ForEachDisplayBlock(h, [&](int block, const std::string& label, const TLogDisplay& d) {
        // Label, value and extra stay separate pieces without the file's padding and tabs, which
        // leaves their placing to whoever prints them.
        TLogPrintEntry e{label, " : ", ""};
        switch (block) {
        case 0:
            e.Value += Fixed(2, d.Hysteresis) + "%";
            break;
        case 1:
            e.Value += d.MeasurementCaption;
            e.Extra = "(" + LogUnits(d.UnitsCaption, h.Texts.Hertz) + ")";
            break;
        case 2:
            e.Value += d.CalculationCaption;
            if (d.RelativeMeasuring) e.Extra = h.Texts.RelativeTo + " " + Fixed(4, d.RelativeValue);
            break;
        case 3:
            e.Value += Fixed(4, d.Impedance);
            break;
        case 4:
            e.Value += Fixed(4, d.LowValue);
            break;
        default:
            e.Value += Fixed(4, d.HighValue);
            break;
        }
        entries.push_back(e);
    });
    return entries;
}

std::vector<std::string> LogCaptionColumns(const TLogHeader& h) {
    std::vector<std::string> columns{h.Texts.DateColumn, h.Texts.TimeColumn};
    for (const TLogDisplay& d : h.Displays)
        columns.push_back(h.Texts.DisplayColumn + " " + LogDisplayLabel(d));
    return columns;
}

std::vector<std::string> LogLineColumns(uint16_t style, TDateTime moment,
                                        const std::vector<TLogDisplay>& displays) {
    // The order is date, time, then the displays as given, the same as in LogCaptionColumns, so
    // that both lists pair up column by column.
    std::vector<std::string> columns{LogDateText(style, moment), LogTimeText(style, moment)};
    for (const TLogDisplay& d : displays)
        columns.push_back(LogValueText(d));
    return columns;
}

std::string LogPrintTitle(std::string_view title, std::string_view pageWord, int number) {
    if (!title.empty())
        return std::string(title) + ", " + std::string(pageWord) + " " + std::to_string(number);
    std::string text = std::string(pageWord) + " " + std::to_string(number);
    // The first character's letter case: a-z only, as the program always did.
    return UpperCase(text.substr(0, 1)) + text.substr(1);
}

bool LogNeedsLandscape(int pageWidth, int displayCount, int charWidth) {
    // Three displays need 3 * 12 + 24 = 60 characters; at a character width of 10 a page narrower
    // than 600 calls for landscape, and one of exactly 600 does not.
    return pageWidth < (displayCount * 12 + 24) * charWidth;
}

// ------------------------------------------------------------ the tick schedule

Extended LogIntervalFor(Extended measuringTime, bool meanValues) {
    Extended ms = measuringTime * 1000;
    // Mean values take four ticks per measuring time: 2 s gives 500 ms instead of 2000. The result
    // is at least 1 ms, also for a measuring time of 0, because LogTimerAction divides by it.
    if (meanValues) ms /= 4;
    return ms < 1 ? 1 : ms;
}

TLogTimerAction LogTimerAction(int32_t nextTick, uint64_t elapsedMs, Extended intervalMs,
                               bool newValues, Extended measuringTime) {
    // At an interval of 500 ms tick 5 is not yet due after 2499 ms (4.998) and is due at 2500.
    // Before that, new values are announced just for measuring times below 0.5 s.
    if (nextTick > static_cast<Extended>(elapsedMs) / intervalMs)
        return newValues && measuringTime < 0.5 ? TLogTimerAction::NewValues
                                                : TLogTimerAction::None;
    return TLogTimerAction::Due;
}

TLogTickStep LogTickStep(bool meanValues, uint16_t tickCount, bool newValues,
                         Extended measuringTime) {
    TLogTickStep step;
    const bool slow = measuringTime >= 0.5;
    // The mode is set before the early return, so a skipped tick still tells the caller how to
    // acquire.
    step.Mode = slow ? amOneShot : amContinuous;
    // With mean values, ticks are skipped until tickCount reaches 4. New values end the wait early
    // when the measuring time is below 0.5 s; a slow measurement waits for all four.
    if (meanValues && tickCount < 4 && (!newValues || slow)) {
        step.Skipped = true;
        return step;
    }
    // A slow measurement writes its line even without new values; a fast one needs them.
    step.WriteLine = newValues || slow;
    return step;
}

// ------------------------------------------------------------ the log's files

TLogFileNames LogFileNames(const std::string& typed, std::string_view logExt,
                           const TFileExtensions& ext) {
    const std::string typedExt = ExtractFileExt(typed);
    bool own = false; // the typed name ends in an extension of the program's
    // A dot with nothing behind it is no extension, hence at least two characters.
    if (typedExt.size() >= 2)
        for (std::string_view known :
             {logExt, std::string_view(ext.Data), std::string_view(ext.Measured),
              std::string_view(ext.Reference), std::string_view(ext.Settings)})
            if (!known.empty() && SameText(typedExt, "." + std::string(known))) own = true;
    // An unknown extension counts as part of the name: with "log" as the log's extension, "run.v2"
    // becomes "run.v2.log" unless "v2" is one of the known ones. A name already typed with the
    // log's extension is kept as typed, letter case included.
    const std::string base = own ? ChangeFileExt(typed, "") : typed;
    TLogFileNames n;
    n.Log = own && SameText(typedExt, "." + std::string(logExt)) ? typed
                                                                 : base + "." + std::string(logExt);
    n.Settings = base + "." + ext.Measured;
    n.References = base + "." + ext.Reference;
    // The log would share a file with the settings or references, for instance when two of the
    // extensions are equal. The flag reports this and leaves the names unchanged.
    n.Clash = SameFileName(n.Settings, n.Log) || SameFileName(n.References, n.Log);
    return n;
}

// ------------------------------------------------------------ the log file

std::string LogCreateErrorText(int error) {
    // The system's errno is first translated to the I/O error codes that the cases below use; a
    // code without a text of its own is shown as its number.
    const int code = InOutErrorCodeFromErrno(error);
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Path not found";
    case 5:
        return "Access denied";
    case 32:
        return "Sharing violation: File already open in other application?";
    case 103:
        return "File not open";
    case 104:
        return "File not open for input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

TLogFile::~TLogFile() {
    // The result is lost here, so a caller who must know whether closing succeeded has to call
    // Close itself.
    Close();
}

std::unique_ptr<TLogFile> TLogFile::Create(const std::string& name, int& error) {
    error = 0;
    // An existing file of this name is emptied at once. O_CLOEXEC keeps the descriptor from
    // programs started later.
    const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle < 0) {
        error = errno;
        return nullptr;
    }
    std::unique_ptr<TLogFile> file(new TLogFile);
    file->FHandle = handle;
    return file;
}

void TLogFile::Write(std::string_view text) {
    // Nothing reaches the file until WriteLine ends the line; text still waiting here when the
    // file is closed is not written.
    FLine += text;
}

void TLogFile::WriteLine(std::string_view text) {
    FLine += text;
    std::string bytes;
    // The buffer is emptied before the write, so a line that fails is not put in front of the next
    // one.
    bytes.swap(FLine);
    bytes += "\r\n";
    if (const int error = Put(bytes); error != 0) {
        FError = error;
        throw EInOutError("Error writing the log", InOutErrorCodeFromErrno(error));
    }
}

int TLogFile::Put(std::string_view bytes) {
    if (FHandle < 0) return EBADF;
    // Remembers where the line begins for the case that it doesn't fit. On a target that cannot
    // seek this is -1 and the cut below is left out.
    const off_t start = ::lseek(FHandle, 0, SEEK_CUR);
    while (!bytes.empty()) {
        const ssize_t n = ::write(FHandle, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before ftruncate and lseek can change errno. If 25 of 40 bytes went out from
            // position 1000, the file is cut back to 1000 and the position moved there too;
            // otherwise the next line would leave a gap of zero bytes. A write of 0 bytes counts
            // as a full disk, which also keeps the loop from running forever.
            const int error = n < 0 ? errno : ENOSPC;
            // The part of the line that fitted goes again: a reader finds
            // whole lines only.
            if (start >= 0 && ::ftruncate(FHandle, start) == 0) ::lseek(FHandle, start, SEEK_SET);
            return error;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

bool TLogFile::Close() {
    if (FHandle < 0) return true;
    const int handle = FHandle;
    // Cleared before the close, so the descriptor is never closed twice; a second call returns
    // true even when the first one failed.
    FHandle = -1;
    if (::close(handle) == 0) return true;
    FError = errno;
    return false;
}

} // namespace kardeno
