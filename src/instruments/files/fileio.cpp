/*
 * Keeps a measurement as three files that belong together: the samples, the settings they were
 * measured with and the settings of the reference traces. A save composes all three in memory,
 * stages them under temporary names and renames them into place at the end. An open goes the other
 * way: the data file is parsed with a scratch copy of the settings first, and the live settings
 * and sample buffers change once that has worked. Sources are numbered 1 to 8, channels 1 to 4 and
 * then references 1 to 4, in files and buffers alike. TFileOperation keeps a second save or open
 * out while one runs and holds back actions that must wait for its end. Text log import, spectrum
 * export and the disk space estimates use the same settings and helpers.
 */
#include "instruments/files/fileio.h"

#include "core/failtext.h"
#include "core/langdef.h"
#include "core/services.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/valueswin.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kardeno {

namespace {

// Stands in a binary file for a source the instrument does not have. As a sample it is the middle
// of the range: WordToVolts gives 0 V plus the units offset for it.
constexpr uint16_t kAbsentWord = 0x7FFF;
// Six marker characters, two bytes for each: the length ParseBinaryDataFile skips when it has
// recognised the marker.
constexpr size_t kHeaderBytes = 12;

// Null while the launcher's services or its settings are not there, so callers have to test the
// result.
TSettings* Live() {
    TLauncherServices* s = LauncherServices();
    return s ? s->Setting : nullptr;
}

// Null for a number outside 1 to 4. Callers that loop over 1 to 4, or over ChannelCount, use the
// result without a test and rely on that range.
TSampleBuffer* ReferenceBuffer(TLauncherServices& s, int n) {
    TSampleBuffer* refs[] = {&s.Ref1, &s.Ref2, &s.Ref3, &s.Ref4};
    return n >= 1 && n <= 4 ? refs[n - 1] : nullptr;
}

// Two channels are assumed without hardware. The clamp to 1..4 lets callers loop from 1 to the
// result and index the per-channel arrays without a further check.
uint16_t ChannelCount(const TLauncherServices& s) {
    uint16_t n = s.Hardware ? s.Hardware->nChannels : 2;
    return std::clamp<uint16_t>(n, 1, 4);
}

// Source s (1..8) is one the instrument has.
bool Provided(int source, uint16_t channelCount) {
    // Channels and references share the limit, as reference n belongs to channel n. With 2
    // channels the sources 1, 2, 5 and 6 pass: source 6 gives (6 - 1) % 4 + 1 = 2, source 7 gives
    // 3 and fails.
    return (source - 1) % 4 + 1 <= channelCount;
}

// A text already as wide as the column stays whole, so a long number shifts the columns after it
// and loses no digits.
std::string PadLeft(std::string s, size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

std::string Fixed(Extended v, int decimals) {
    return FloatToStrF(v, ffFixed, 18, decimals);
}

// Low byte first whatever the byte order of the machine. The view points into the caller's b, so
// it has to be used up before b is filled again; the writers append it at once.
std::string_view LeWordBytes(uint16_t w, char (&b)[2]) {
    b[0] = static_cast<char>(w & 0xFF);
    b[1] = static_cast<char>(w >> 8);
    return {b, 2};
}

// The bytes go through uint8_t because a plain char may be signed: 0x80 and above would be
// extended with ones and spoil the other half of the word. The caller makes sure that at + 1 still
// lies inside the bytes.
uint16_t LeWord(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// Drops the first n characters of a UTF-8 line; a shorter line gives "".
std::string DropChars(const std::string& line, int32_t n) {
    // ParseImportLine passes the caption's position less one, which is -1 when the caption was not
    // found: the whole line is then kept.
    if (n <= 0) return line;
    size_t at = 0;
    for (int32_t k = 0; k < n && at < line.size(); ++k) {
        ++at;
        // Bytes of the form 10xxxxxx continue a character, so they are passed over together with
        // its first byte; a two-byte letter counts as one of the n.
        while (at < line.size() && (static_cast<uint8_t>(line[at]) & 0xC0) == 0x80)
            ++at;
    }
    return line.substr(at);
}

// The character position (from 1) of what in line, 0 when absent or empty.
int32_t CharPos(const std::string& what, const std::string& line) {
    // find would report an empty text at the start of the line, which would pass for a caption at
    // position 1.
    if (what.empty()) return 0;
    size_t at = line.find(what);
    if (at == std::string::npos) return 0;
    // Counted in characters, to suit DropChars: a caption behind "aé " starts at byte offset 4 but
    // at character position 4 as well, since three characters precede it and counting starts at 1.
    // DropChars with 3 then leaves the line from the caption's column on.
    return static_cast<int32_t>(CharLength(std::string_view(line).substr(0, at))) + 1;
}

// Lines of a text file read one by one; reading past the end gives "".
class TLineReader {
public:
    // The bytes are split as a whole here, so the reader keeps copies of the lines and does not
    // depend on the caller's bytes afterwards.
    explicit TLineReader(std::string_view bytes) : FLines(SplitTextLines(bytes)) {}
    // Reads the next line; false when it is too long.
    bool Next() {
        // The index moves on even past the last line, which is how PastEnd tells a missing line
        // from an empty one. Line is set before its length is judged, so Number and TooLong name
        // the offending line.
        ++FIndex;
        Line = FIndex < FLines.size() ? FLines[FIndex] : std::string();
        return Line.size() <= kMaxTextLine;
    }
    // Speaks of the line just asked for, so it has a meaning after the first Next and not before
    // it.
    bool PastEnd() const { return FIndex >= FLines.size(); }
    // After the line just read there is none.
    bool AtEnd() const { return FIndex + 1 >= FLines.size(); }
    // Counts from 1, while FIndex counts from 0.
    std::string Number() const { return IntToStr(static_cast<int64_t>(FIndex) + 1); }
    TFileResult TooLong() const {
        return TFileResult::Fail("line " + Number() + " is longer than 64 KiB");
    }
    std::string Line;

private:
    std::vector<std::string> FLines;
    // One before the first line: the first Next adds 1, and unsigned arithmetic wraps to 0.
    size_t FIndex = static_cast<size_t>(-1);
};

// The order is oscilloscope, recorder, spectrum analyzer, and FormatTextDataFile picks the name by
// that index. Without texts all three are empty; the parser ignores empty names, so it then finds
// no instrument line and refuses the text.
std::array<std::string, 3> InstrumentNames(const TLauncherServices& s) {
    if (!s.Texts) return {};
    return {s.Texts->AppText<6442>(), s.Texts->AppText<6451>(), s.Texts->AppText<6460>()};
}

// The parsers know the bytes but not where they came from; the file's name is put before their
// cause here, and a success passes unchanged.
TFileResult Named(const std::string& fileName, TFileResult r) {
    if (!r.Ok) r.Cause = fileName + ": " + r.Cause;
    return r;
}

// The file's bytes, or the cause why they cannot be read.
TFileResult ReadBytes(const std::string& fileName, std::string& bytes) {
    // The readers work with results, not exceptions: a read error becomes a failed result that
    // keeps the reason for the message shown to the user.
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const Exception& e) {
        return TFileResult::Fail(e.Message, FailReasonOf(e));
    }
    return {};
}

// The record length the readers take, bounded by the buffers.
TFileResult LiveRecordLength(int32_t& length) {
    // Neither layout stores the number of samples, so the live settings have to be those of the
    // measurement before a data file is read. A length outside 0 to kChannelBufferWords is
    // refused, as the record would not fit the channel buffers.
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Setting) return TFileResult::Fail("no measurement to read into");
    length = s->Setting->lRecordLength();
    if (length < 0 || length > kChannelBufferWords)
        return TFileResult::Fail("record length " + IntToStr(length) + " is out of range");
    return {};
}

// Stores the wanted sources of a staging record: value(i, source) gives the
// word of sample i. Channels without a buffer are left out.
template <typename WordOf>
void CommitRecord(int32_t length, int32_t unfilled, TMeasureMode measureMode,
                  TReferenceMode referenceMode, const std::string& fileName, WordOf wordOf) {
    // Writes straight into the driver's and the launcher's buffers and has no way back, so callers
    // pass a record that has been parsed completely. The settings must be in place too, since a
    // text record's wordOf converts volts with them.
    TLauncherServices* s = LauncherServices();
    if (!s) return;
    const uint16_t count = ChannelCount(*s);
    TKX520* driver = s->Hardware;
    // The leading samples that held no sample when the record was saved
    // hold none again; the rest was measured.
    unfilled = std::clamp(unfilled, 0, std::max(length, 0));
    // ComposeDataFile takes -1 as "no limit". A count left by an earlier recording would otherwise
    // cut this record when it is saved from the recorder.
    if (driver) {
        driver->lUnfilledSamples = unfilled;
        driver->lRecordedSamples = -1;
    }
    for (int32_t i = 0; i < length; ++i) {
        // Runs to the channel count, so a wanted channel or reference above it is left alone.
        for (int n = 1; n <= count; ++n) {
            // The leading unfilled positions get kNoSample whatever the file holds there. The
            // reference below takes the file's word at those positions, since the count concerns
            // the channels alone.
            if (ChannelWanted(measureMode, n) && driver && driver->ChannelData[n])
                driver->ChannelData[n][i] = i < unfilled ? kNoSample : wordOf(i, n);
            TSampleBuffer* ref = ReferenceBuffer(*s, n);
            if (ReferenceWanted(referenceMode, n)) {
                // A reference buffer may still be empty or short. It is grown with zeros at the
                // first sample and keeps its size for the rest of the loop.
                if (ref->size() < size_t(SampleBufferWords)) ref->resize(SampleBufferWords, 0);
                (*ref)[size_t(i)] = wordOf(i, 4 + n);
            }
        }
        ShowFileProgress(i);
    }
    // The extremes and the overflow of the samples (a position that held
    // none is no measurement).
    for (int n = 1; n <= count && driver; ++n)
        if (ChannelWanted(measureMode, n) && driver->ChannelData[n]) {
            // Taken once all samples are in place. The span leaves out the ends without samples,
            // so kNoSample does not count as an extreme value.
            const TSampleSpan held = RecordSampleSpan(driver->ChannelData[n], length - 1, unfilled);
            driver->TakeRecordStatistics(n, held.First, held.Last);
            bool over = false;
            // Over-range is looked for on channels 1 and 2; channels 3 and 4 get false. A word
            // equal to a limit is still in range, and the search stops at the first one outside.
            if (n <= 2)
                for (int32_t i = held.First; i <= held.Last && !over; ++i) {
                    const uint16_t w = driver->ChannelData[n][i];
                    over = w > driver->OverRangeHigh[n] || w < driver->OverRangeLow[n];
                }
            driver->ChannelOverflow[n] = over;
        }
    // Marks the buffers as holding a file's record, and whose. OpenMeasurement takes the name for
    // the caption from here after the commit.
    s->bRecordFromFile = true;
    s->sShownDataFileName = fileName;
}

} // namespace

// ------------------------------------------------------------ conversion

Extended WordToVolts(uint16_t word, const TSourceScale& scale) {
    // The word 32767 is zero, and 32767 steps make one sensitivity. With sensitivity 10, gain 2
    // and offset 1 the word 65534 gives 32767 * (10 / 32767) * 2 + 1 = 21, and the word 0 gives
    // -19.
    return (Extended(word) - 32767) * (scale.Sensitivity / 32767) * scale.UnitsGain +
           scale.UnitsOffset;
}

namespace {
// NaN becomes the middle word, and the limits are tested before rounding, so that infinities and
// values too large for the rounded integer end at 0 or 65535.
uint16_t ClampedWord(Extended x) {
    if (std::isnan(x)) return 32767;
    if (x <= 0) return 0;
    if (x >= 65535) return 65535;
    return static_cast<uint16_t>(Round(x));
}
} // namespace

// The inverse of WordToVolts, with the steps undone in reverse order. With sensitivity 10, gain 2
// and offset 1, 21 gives (21 - 1) / 2 = 10, which is 32767 steps, and so the word 65534. Values
// beyond the range stop at 0 or 65535.
uint16_t VoltsToWord(Extended volts, const TSourceScale& scale) {
    return ClampedWord((volts - scale.UnitsOffset) / scale.UnitsGain / (scale.Sensitivity / 32767) +
                       32767);
}

TSourceScale ScaleOf(const TSettings& s, int ch) {
    return {s.GetSensitivity(ch), s.GetUnitsGain(ch), s.GetUnitsOffset(ch)};
}

// Channels are converted with the settings the shown record was measured with, so that a change of
// the live settings does not alter its volts. References have settings of their own. A source
// outside 1..8, or missing settings, gives 0.
Extended SampleToVolts(uint16_t word, int source) {
    TLauncherServices* s = LauncherServices();
    if (!s || source < 1 || source > 8) return 0;
    const TSettings* settings = source <= 4 ? s->MeasurementSetting : s->ReferenceSetting;
    if (!settings) return 0;
    // Folds sources 5 to 8 back to channels 1 to 4: source 6 uses channel 2 of the reference
    // settings.
    return WordToVolts(word, ScaleOf(*settings, (source - 1) % 4 + 1));
}

// Unlike SampleToVolts this takes the live settings for channels. While a file is being opened
// they already hold the file's scales, whereas MeasurementSetting is not copied from them until
// the end of OpenMeasurement.
uint16_t VoltsToSample(int source, Extended volts) {
    TLauncherServices* s = LauncherServices();
    const TSettings* settings = nullptr;
    if (s && source >= 1 && source <= 8) settings = source <= 4 ? s->Setting : s->ReferenceSetting;
    // Without settings the value is counted in steps from the middle word 32767.
    if (!settings) return ClampedWord(volts + 32767);
    return VoltsToWord(volts, ScaleOf(*settings, (source - 1) % 4 + 1));
}

// Except for XY, which shows channels 1 and 2, a mode is a set of bits with channel n at bit n -
// 1. The bits 0101 want channels 1 and 3.
bool ChannelWanted(TMeasureMode mode, int n) {
    if (n < 1 || n > 4) return false;
    if (mode == mXY) return n <= 2;
    // Values above mCh1234 are not channel sets; their low bits must not be taken for channels.
    return mode <= mCh1234 && (mode >> (n - 1) & 1) != 0;
}

// The same bit scheme for references: bit n - 1 stands for reference n, and a value above 15 wants
// none.
bool ReferenceWanted(TReferenceMode mode, int n) {
    return n >= 1 && n <= 4 && mode <= 15 && (mode >> (n - 1) & 1) != 0;
}

// ------------------------------------------------------------ writers

void AppendFixed(std::string& out, Extended value, int decimals) {
    // Exact powers of ten; value * 10^decimals below 10^16 keeps the 18-digit
    // rounding of FloatToStrF away from the precision limit.
    static constexpr uint64_t kPow10[] = {1,         10,         100,         1000,
                                          10000,     100000,     1000000,     10000000,
                                          100000000, 1000000000, 10000000000, 100000000000};
    // The quick path needs a power from the table, so decimals must lie in 1..11. NaN and the
    // infinities, which have no digits, go to FloatToStrF at the end as well.
    if (decimals >= 1 && decimals <= 11 && std::isfinite(value)) {
        const uint64_t scale = kPow10[decimals];
        const Extended x = std::fabs(value) * Extended(scale); // one rounding
        if (x < 1e16L) {
            const Extended whole = std::floor(x);
            const Extended half = x - whole - 0.5L; // exact
            // FloatToStrF rounds the value to 18 significant digits first,
            // then half away from zero: both agree unless the value lies
            // this close to a half.
            const Extended margin = x * 1e-16L + 1e-12L;
            if (std::fabs(half) > margin) {
                // The digits are worked out as one integer. For 1.2345678 with 6 decimals x is
                // 1234567.8, whole 1234567 and half 0.3, so n becomes 1234568 and the text
                // 1.234568.
                const uint64_t n = uint64_t(whole) + (half > 0 ? 1 : 0);
                // The sign is decided after rounding: -0.0000001 with 6 decimals gives n = 0 and
                // is written without a minus.
                if (n != 0 && std::signbit(value)) out += '-';
                // n is at most 10^16, 17 digits, which with the point makes 18 characters at the
                // longest.
                char buf[24];
                char* end = std::to_chars(buf, buf + sizeof buf, n / scale).ptr;
                *end++ = '.';
                uint64_t frac = n % scale;
                // Filled from the right, so that leading zeros of the fraction appear: a remainder
                // of 5 with 6 decimals becomes 000005.
                for (int i = decimals - 1; i >= 0; --i) {
                    end[i] = char('0' + frac % 10);
                    frac /= 10;
                }
                out.append(buf, end + decimals);
                return;
            }
        }
    }
    // Slower but decisive for what the quick path leaves: values close to a half, 10^16 and more
    // after scaling, other numbers of decimals, and values that are not finite.
    out += FloatToStrF(value, ffFixed, 18, decimals);
}

// Reads RecordLength words from each source that is given, so those pointers must reach that far.
// The record length itself is not written; it has to come from the settings file beside the data.
std::string FormatBinaryDataFile(const TDataFileContent& c) {
    std::string out;
    // Eight words, 16 bytes, for a sample. A negative length reserves the header alone, and the
    // loop below then writes no samples.
    out.reserve(kHeaderBytes + size_t(std::max(c.RecordLength, 0)) * 16);
    char b[2];
    // Each marker character goes into the low byte of a word with 0xAA above it. Low byte first,
    // the file begins with the character and then 0xAA, the pattern by which ParseBinaryDataFile
    // tells this layout from the one without a header.
    for (char ch : std::string_view(kDataMarker))
        out += LeWordBytes(static_cast<uint16_t>(0xAA00 | static_cast<uint8_t>(ch)), b);
    for (int32_t i = 0; i < c.RecordLength; ++i)
        for (int s = 1; s <= 8; ++s) {
            // Three cases: a source the instrument lacks gets kAbsentWord, one it has but that was
            // not recorded gets kNoSample, and a recorded one gets its word. All eight places are
            // filled, so a sample keeps its 16 bytes.
            uint16_t w = kAbsentWord;
            if (Provided(s, c.ChannelCount)) w = c.Sources[s] ? c.Sources[s][i] : kNoSample;
            out += LeWordBytes(w, b);
        }
    return out;
}

// Time zero is the first sample after the pre-samples, so earlier ones are negative: index 0 with
// 100 pre-samples at 1000 Hz gives -0.100000000. The recorder gets date and time instead, and any
// other kind an empty field.
std::string TextTimeField(const TDataFileContent& c, int32_t index) {
    const int32_t k = index - c.PreSamples;
    if (c.Kind == dtScope || c.Kind == dtSpectrum) {
        std::string out;
        AppendFixed(out, Extended(k) / c.SampleFrequency, 9);
        return PadLeft(std::move(out), 12);
    }
    if (c.Kind != dtTrans) return "";
    // Rounded to whole milliseconds once; date and time are written from
    // that one moment.
    const double moment = c.MeasureMoment + double(k) * double(c.TransSampleTime) / 86400.0;
    // A moment is a number of days, hence 86400000 milliseconds. Rounding before the split matters
    // near midnight: 23:59:59.9996 becomes 00:00:00.000 with the next day's date, where rounding
    // the time alone would leave the old date beside it.
    const TDateTime rounded = TDateTime(std::llround(moment * 86400000.0)) / 86400000.0;
    return FormatDateStyled(c.DateTimeStyle, rounded) + " " +
           FormatTimeStyled(c.DateTimeStyle, rounded, 3);
}

// The order is fixed by ParseTextDataFile: comment lines, the marker, the instrument, then one
// line for a sample. HeaderLines go out as they come, and the parser passes over leading lines
// that begin with a semicolon and no others.
std::string FormatTextDataFile(const TDataFileContent& c) {
    std::string out;
    for (const std::string& line : c.HeaderLines)
        out += line + "\r\n";
    // The columns' names, a comment line as the header lines are.
    if (!c.ColumnLine.empty())
        out += (c.ColumnLine[0] == ';' ? c.ColumnLine : "; " + c.ColumnLine) + "\r\n";
    // The marker tells the parser that eight values follow in a line; a text without it is read
    // with four.
    out += std::string(kDataMarker) + "\r\n";
    // The index follows the order in which InstrumentNames lists the names; -1 stands for a kind
    // that has none.
    const int nameIndex = c.Kind == dtScope      ? 0
                          : c.Kind == dtTrans    ? 1
                          : c.Kind == dtSpectrum ? 2
                                                 : -1;
    // The parser looks for one of the instruments' names in the line after the marker and refuses
    // the text without it.
    if (nameIndex >= 0) out += "[" + c.InstrumentNames[size_t(nameIndex)] + "]\r\n";
    // About 120 bytes a line; the lines are composed in place.
    out.reserve(out.size() + size_t(std::max(c.RecordLength, 0)) * 128);
    // Worked out once before the loop. TextTimeField gives the same text, but as a string of its
    // own for each sample; the oscilloscope and spectrum lines are written straight into out.
    const bool secondsField = c.Kind == dtScope || c.Kind == dtSpectrum;
    char num[16];
    for (int32_t i = 0; i < c.RecordLength; ++i) {
        const int32_t k = i - c.PreSamples;
        // The first field counts from the trigger too: with 100 pre-samples the lines run from
        // -100 upwards.
        out.append(num, std::to_chars(num, num + sizeof num, k).ptr);
        out += ',';
        if (secondsField) {
            // Right-aligned in 12 characters.
            const size_t at = out.size();
            // The number's length is known after it has been written, so the blanks are put in
            // before it afterwards. A number longer than 12 characters stays as it is.
            AppendFixed(out, Extended(k) / c.SampleFrequency, 9);
            if (out.size() - at < 12) out.insert(at, 12 - (out.size() - at), ' ');
        } else {
            out += TextTimeField(c, i);
        }
        out += ',';
        // A comma follows each of the eight places, the last one included; the parser asks for all
        // eight. An empty place is read back as "no sample", which a written 0 could not express.
        for (int s = 1; s <= 8; ++s) {
            // A source the record does not hold, and a position without a
            // sample, have nothing to tell: no number.
            if (!Provided(s, c.ChannelCount) || !c.Sources[s] || !c.Held[s].Holds(i)) {
                out += ',';
                continue;
            }
            AppendFixed(out, WordToVolts(c.Sources[s][i], c.Scales[s]), 6);
            out += ',';
        }
        out += "\r\n";
    }
    return out;
}

// Tests the settings before ComposeDataFile does the same, so that the exception carries the
// file's name. The bytes are composed completely before the file is touched.
void WriteDataFile(const std::string& fileName, int kind, TFileType layout) {
    TLauncherServices* s = LauncherServices();
    if (!s || !s->MeasurementSetting || !s->ReferenceSetting)
        throw EInOutError("Error writing file " + fileName + ": no measurement", 103);
    WriteFileAtomic(fileName, ComposeDataFile(kind, layout));
}

// Describes the record by the settings it was measured with, not by the live ones, which the user
// may have changed since. It gathers pointers into the driver's and the reference buffers and
// formats at once, without a copy of the samples.
std::string ComposeDataFile(int kind, TFileType layout) {
    TLauncherServices* s = LauncherServices();
    if (!s || !s->MeasurementSetting || !s->ReferenceSetting)
        throw EInOutError("no measurement", 103);
    const TSettings& m = *s->MeasurementSetting;
    TDataFileContent c;
    c.Kind = kind;
    c.ChannelCount = ChannelCount(*s);
    // Held within the buffer size, as the formatters read this many words from each source.
    c.RecordLength = std::clamp<int32_t>(m.lRecordLength(), 0, SampleBufferWords);
    c.PreSamples = m.lPreSamples();
    c.SampleFrequency = m.rSampleFrequency();
    c.TransSampleTime = m.rTransSampleTime();
    c.MeasureMoment = m.MeasureMoment();
    if (s->asApplicationSetting) c.DateTimeStyle = s->asApplicationSetting->wDateTimeFormatIndex();
    // The positions that hold samples: without the runs of kNoSample at the
    // record's ends, the oscilloscope's record without the leading part the
    // instrument had not filled, the recorder's without the rest of a
    // stopped record.
    const int32_t last = c.RecordLength - 1;
    // Zero and -1 mean that nothing is cut off. One of the two counts applies at a time: the
    // unfilled start for all kinds but the recorder, the recorded count for the recorder.
    int32_t unfilled = 0, recorded = -1;
    if (s->Hardware && kind != dtTrans) unfilled = std::max(s->Hardware->lUnfilledSamples, 0);
    if (s->Hardware && kind == dtTrans) recorded = s->Hardware->lRecordedSamples;
    // The sources of the record: the channels it measured and the
    // reference traces shown with it.
    for (int n = 1; n <= 4; ++n) {
        // A driver without a buffer for the channel leaves a null pointer here, and the formatters
        // treat that as a source the record does not hold.
        if (s->Hardware && ChannelWanted(m.mMeasureMode(), n))
            c.Sources[n] = s->Hardware->ChannelData[n];
        // A reference shorter than the record is left out, since the formatters would read past
        // its end.
        const TSampleBuffer* ref = ReferenceBuffer(*s, n);
        if (ReferenceWanted(m.rmReferenceMode(), n) && ref->size() >= size_t(c.RecordLength))
            c.Sources[4 + n] = ref->data();
        // The scales are set for all eight sources, recorded or not. References take theirs from
        // their own settings, as they may come from another measurement.
        c.Scales[n] = ScaleOf(m, n);
        c.Scales[4 + n] = ScaleOf(*s->ReferenceSetting, n);
        if (c.Sources[n]) {
            c.Held[n] = RecordSampleSpan(c.Sources[n], last, unfilled);
            // A recorded count of 100 keeps positions 0 to 99; a count of 0 ends at -1 and keeps
            // none.
            if (recorded >= 0) c.Held[n] = c.Held[n].Within(0, int64_t{recorded} - 1);
        }
        if (c.Sources[4 + n]) c.Held[4 + n] = RecordSampleSpan(c.Sources[4 + n], last);
    }
    if (s->Texts) {
        c.HeaderLines = {s->Texts->AppText<5889>(), s->Texts->AppText<6040>(),
                         s->Texts->AppText<6191>()};
        c.ColumnLine = s->Texts->AppTextOrEnglish<49204>();
    }
    c.InstrumentNames = InstrumentNames(*s);
    // Anything but ftBinary is written as text.
    return layout == ftBinary ? FormatBinaryDataFile(c) : FormatTextDataFile(c);
}

// ------------------------------------------------------------ parsers

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    // A line end closes a line and does not open a new one: "a\r\nb\n" gives two lines, and so
    // does "a\r\nb". Empty bytes give none. One carriage return is taken off a line's end, further
    // ones stay in it.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(ToUtf8Lenient(line));
        at = next;
    }
    return lines;
}

// Sets out on success alone, so after a failure the caller still has what it had. Bytes beyond the
// wanted samples are ignored.
TFileResult ParseBinaryDataFile(std::string_view bytes, int32_t recordLength, TBinaryRecord& out) {
    if (recordLength < 0 || recordLength > kChannelBufferWords)
        return TFileResult::Fail("record length " + IntToStr(recordLength) + " is out of range");
    // Comes before the layout is known because the marker test reads the first 12 bytes. A file
    // without a header must therefore have that many as well.
    if (bytes.size() < kHeaderBytes)
        return TFileResult::Fail("the file is shorter than its header");
    // One word that differs from the marker is enough to take the file for the older layout, in
    // which the samples start at byte 0.
    bool current = true;
    for (size_t k = 0; k < 6; ++k) {
        const uint16_t w = LeWord(bytes, 2 * k);
        if (w >> 8 != 0xAA || static_cast<char>(w & 0xFF) != kDataMarker[k]) current = false;
    }
    const size_t start = current ? kHeaderBytes : 0;
    // Eight words for a sample with the header, four without. A file of 1612 bytes with the header
    // holds (1612 - 12) / 16 = 100 samples; if 101 are wanted, the cause names sample 100, counted
    // from 0.
    const size_t perSample = current ? 16 : 8;
    const size_t available = (bytes.size() - start) / perSample;
    if (available < size_t(recordLength))
        return TFileResult::Fail("sample " + IntToStr(int64_t(available)) + " is missing");
    TBinaryRecord r;
    r.bOlderLayout = !current;
    r.Length = recordLength;
    // All places start as absent, so sources 3, 4, 7 and 8, which the four-word layout does not
    // have, keep that value.
    r.Words.assign(size_t(recordLength) * 8, kAbsentWord);
    // The four words are channels 1 and 2 and references 1 and 2, which have the source numbers 5
    // and 6.
    static constexpr int kOlderSources[] = {1, 2, 5, 6};
    for (int32_t i = 0; i < recordLength; ++i) {
        const size_t at = start + size_t(i) * perSample;
        uint16_t* words = &r.Words[size_t(i) * 8];
        if (current)
            for (size_t k = 0; k < 8; ++k)
                words[k] = LeWord(bytes, at + 2 * k);
        else
            for (size_t k = 0; k < 4; ++k)
                words[kOlderSources[k] - 1] = LeWord(bytes, at + 2 * k);
    }
    // Handed over at the end, when no check can fail any more.
    out = std::move(r);
    return {};
}

// Needs the names the text was written with, so a file saved with other language texts passes if
// its instrument line contains one of those given here. As with the binary parser, out changes on
// success alone.
TFileResult ParseTextDataFile(std::string_view bytes, int32_t recordLength,
                              const std::array<std::string, 3>& instrumentNames, TTextRecord& out) {
    if (recordLength < 0 || recordLength > kChannelBufferWords)
        return TFileResult::Fail("record length " + IntToStr(recordLength) + " is out of range");
    TLineReader in(bytes);
    // Passes over the leading comment lines. At the end of the text Next gives an empty line,
    // which ends the loop as well.
    do {
        if (!in.Next()) return in.TooLong();
    } while (!in.Line.empty() && in.Line[0] == ';');
    // With the marker the instrument follows on the next line; without it the line just read must
    // already be the instrument's.
    const bool current = in.Line.find(kDataMarker) != std::string::npos;
    if (current && !in.Next()) return in.TooLong();
    // Empty names are left out, because an empty text is found in any line and would make this
    // check pass for everything.
    if (std::none_of(instrumentNames.begin(), instrumentNames.end(), [&](const std::string& name) {
            return !name.empty() && in.Line.find(name) != std::string::npos;
        }))
        return TFileResult::Fail("no instrument line");

    TTextRecord r;
    r.bOlderLayout = !current;
    r.Length = recordLength;
    // Zero volts for the sources a four-value line does not have. In an eight-value text each
    // place is overwritten below, with NaN where the field is empty.
    r.Volts.assign(size_t(recordLength) * 8, 0);
    static constexpr int kOlderSources[] = {1, 2, 5, 6};
    for (int32_t i = 0; i < recordLength; ++i) {
        if (!in.Next()) return in.TooLong();
        const std::string where = "line " + in.Number();
        // Asked after Next, because a missing line reads as an empty one. An empty line that does
        // exist fails below, at the missing comma of its index field.
        if (in.PastEnd()) return TFileResult::Fail(where + " is missing");
        std::string_view rest = in.Line;
        // Index and time are passed over without being read: a sample's position comes from the
        // order of the lines, and its time from the settings.
        for (const char* field : {"index", "time"}) {
            const size_t comma = rest.find(',');
            if (comma == std::string_view::npos)
                return TFileResult::Fail(where + ": the " + field + " has no comma");
            rest.remove_prefix(comma + 1);
        }
        const int values = current ? 8 : 4;
        for (int k = 1; k <= values; ++k) {
            std::string_view text = rest;
            const size_t comma = rest.find(',');
            // In the eight-value layout a comma ends every value. In the four-value one the fourth
            // takes the rest of the line and needs none.
            if (current || k < 4) {
                if (comma == std::string_view::npos)
                    return TFileResult::Fail(where + ": value " + IntToStr(k) + " has no comma");
                text = rest.substr(0, comma);
                rest.remove_prefix(comma + 1);
            }
            // NaN marks an empty field until CommitTextRecord turns it into kNoSample; a number
            // could not be told from a measured one.
            Extended v = 0;
            // An empty field: no sample was measured there.
            if (text.find_first_not_of(" \t") == std::string_view::npos)
                v = std::numeric_limits<Extended>::quiet_NaN();
            else if (!TextToFloat(text, v))
                return TFileResult::Fail(where + ": value " + IntToStr(k) + " is not a number");
            const int source = current ? k : kOlderSources[k - 1];
            // The values lie in one row, eight for a sample: source 5 of sample 2 is at 2 * 8 + 5
            // - 1 = 20.
            r.Volts[size_t(i) * 8 + size_t(source) - 1] = v;
        }
    }
    out = std::move(r);
    return {};
}

// ------------------------------------------------------------ readers

TFileResult ReadBinaryDataFile(const std::string& fileName, TMeasureMode measureMode,
                               TReferenceMode referenceMode) {
    int32_t length = 0;
    std::string bytes;
    TBinaryRecord record;
    // A step runs if the one before it worked, and the buffers change in the last one alone, so a
    // file that is missing, short or damaged leaves the shown record as it was.
    TFileResult r = LiveRecordLength(length);
    if (r.Ok) r = ReadBytes(fileName, bytes);
    if (r.Ok) r = ParseBinaryDataFile(bytes, length, record);
    if (r.Ok) CommitBinaryRecord(record, measureMode, referenceMode, fileName);
    return Named(fileName, r);
}

TFileResult ReadTextDataFile(const std::string& fileName, TMeasureMode measureMode,
                             TReferenceMode referenceMode) {
    int32_t length = 0;
    std::string bytes;
    TTextRecord record;
    TFileResult r = LiveRecordLength(length);
    if (r.Ok) r = ReadBytes(fileName, bytes);
    // LauncherServices is used without a test because LiveRecordLength has failed already if there
    // are none.
    if (r.Ok) r = ParseTextDataFile(bytes, length, InstrumentNames(*LauncherServices()), record);
    if (r.Ok) CommitTextRecord(record, measureMode, referenceMode, fileName);
    return Named(fileName, r);
}

// The words go into the buffers unchanged. They mean volts through the sensitivities of the
// settings, which is why those must come from the same measurement.
void CommitBinaryRecord(const TBinaryRecord& record, TMeasureMode measureMode,
                        TReferenceMode referenceMode, const std::string& fileName) {
    CommitRecord(record.Length, record.Unfilled, measureMode, referenceMode, fileName,
                 [&](int32_t i, int source) { return record.Word(i, source); });
}

// A text holds volts, so they are turned into words with the live settings for channels and the
// reference settings for references. Both have to be loaded before this is called.
void CommitTextRecord(const TTextRecord& record, TMeasureMode measureMode,
                      TReferenceMode referenceMode, const std::string& fileName) {
    CommitRecord(record.Length, record.Unfilled, measureMode, referenceMode, fileName,
                 [&](int32_t i, int source) {
                     const Extended v = record.Value(i, source);
                     // NaN is caught before the conversion, which would turn it into the middle
                     // word and so into a measured value.
                     return std::isnan(v) ? kNoSample : VoltsToSample(source, v);
                 });
}

// Gives -1 when the gauge need not move, which keeps it from being redrawn for each sample. With
// length 1000 every tenth index counts: 250 gives 25 and 251 gives -1.
int FileProgressPercent(int32_t index, int32_t length) {
    if (index == 0 || length <= 0) return -1;
    // Below 100 samples length / 100 would be 0 and the remainder below a division by zero; here
    // each index after 0 is a step of its own.
    if (length < 100) return static_cast<int>(Round(100.0L / length * index));
    if (index % (length / 100) != 0) return -1;
    return static_cast<int>(Round(Extended(index) / length * 100));
}

// Takes the length as a parameter for the import, whose row count need not be the live record
// length. Without the dialog or its gauge it does nothing.
void ShowFileProgressOf(int32_t index, int32_t length) {
    const int percent = FileProgressPercent(index, length);
    if (percent >= 0 && TextInfoDlg && TextInfoDlg->Gauge1)
        TextInfoDlg->Gauge1->SetProgress(percent);
}

// Measures the progress against the live record length, which is the one the readers use.
void ShowFileProgress(int32_t index) {
    if (TSettings* live = Live()) ShowFileProgressOf(index, live->lRecordLength());
}

// ------------------------------------------------------------ text import

TImportValues ParseBlankSeparatedValues(std::string_view line) {
    // All four values start at 0, and a missing or unreadable one is 0 too: "1.5  2 x" gives 1.5,
    // 2, 0 and 0.
    TImportValues v{};
    std::string rest = Trim(line);
    for (Extended& value : v) {
        const size_t blank = rest.find(' ');
        const std::string text = rest.substr(0, blank);
        if (!text.empty() && !TextToFloat(text, value)) value = 0;
        // Trimming what is left makes several blanks act as one separator. After the last value
        // the rest is empty, and the remaining values stay 0.
        rest = blank == std::string::npos ? std::string() : Trim(rest.substr(blank + 1));
    }
    return v;
}

TImportValues ParseCommaSeparatedValues(std::string_view line) {
    TImportValues v{};
    std::string rest;
    // Blanks are removed from the whole line first, so that "1, ,3" is read as "1,,3" and gives 1,
    // 0, 3 and 0. Here, unlike with blanks, an empty place keeps its position.
    for (char c : line)
        if (c != ' ') rest += c;
    for (Extended& value : v) {
        const size_t comma = rest.find(',');
        const std::string text = rest.substr(0, comma);
        if (!text.empty() && !TextToFloat(text, value)) value = 0;
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return v;
}

namespace {
TImportValues ParseImportLine(const std::string& line, int32_t p) {
    // Decided line by line: a single comma after the caption's column makes the whole rest
    // comma-separated. A position of 0 or 1 drops nothing.
    const std::string rest = DropChars(line, p - 1);
    return rest.find(',') != std::string::npos ? ParseCommaSeparatedValues(rest)
                                               : ParseBlankSeparatedValues(rest);
}
} // namespace

TFileResult ParseImportText(std::string_view bytes, int32_t maxRows, const std::string& caption,
                            TImportParse& out) {
    TImportParse r;
    TLineReader in(bytes);
    if (!in.Next()) return in.TooLong();
    // Lines with a tab at the start of the text are its heading. The caption is looked for in each
    // of them and the last one decides: if it lacks the caption, P goes back to 0 even when an
    // earlier line had it.
    while (in.Line.find('\t') != std::string::npos) {
        ++r.HeaderLines;
        r.P = CharPos(caption, in.Line);
        if (!in.Next()) return in.TooLong();
    }
    // An empty line between others is a row of zeros; an empty one at the end stops the loop.
    // maxRows stops it as well, without an error, so a longer log is cut there.
    while ((!in.AtEnd() || !in.Line.empty()) && r.Count < maxRows) {
        const TImportValues v = ParseImportLine(in.Line, r.P);
        for (size_t k = 0; k < 4; ++k)
            r.Maxima[k] = std::max(r.Maxima[k], std::fabs(v[k]));
        r.Rows.push_back(v);
        ++r.Count;
        if (!in.Next()) return in.TooLong();
    }
    if (r.Count == 0) return TFileResult::Fail("no data lines");
    // One row more than Count: the line after the data, or four zeros when the text has ended.
    // ApplyImport relies on it and refuses a parse whose Rows do not number Count + 1.
    r.Rows.push_back(ParseImportLine(in.Line, r.P));
    out = std::move(r);
    return {};
}

namespace {
// Gives a reference into the settings, so a change to the lines changes the settings directly. A
// kind other than recorder and spectrum gets the oscilloscope's lines.
TCommentLines& CommentLinesOf(TSettings& s, int kind) {
    if (kind == dtTrans) return s.sTransComment();
    if (kind == dtSpectrum) return s.sSpectrumComment();
    return s.sScopeComment();
}
} // namespace

void AddChannelInfoToComment(int kind, const TImportDisplay& display, const std::string& label) {
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Setting || label.empty()) return;
    // The texts lie 21 apart, so measurement 2 is read at 8353 + 42 = 8395. A number above 10, or
    // above 17 for the display value, would read past the group; its text stays empty.
    std::string measurement, value;
    if (s->Texts && display.byMeasurement <= 10)
        measurement = s->Texts->MenuTextAt(8353 + 21 * display.byMeasurement);
    if (s->Texts && display.byDisplayValue <= 17)
        value = s->Texts->MenuTextAt(8584 + 21 * display.byDisplayValue);
    const std::string text = CutChars(label + ": " + measurement + "  (" + value + ")  ", 80);
    // toupper is defined for values of an unsigned char, and a plain char may be negative.
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    TCommentLines& lines = CommentLinesOf(*s->Setting, kind);
    if (first == 'C') lines[2] += text;
    if (first == 'R') lines[3] += text;
}

// Works in an order that matters: units, then time base, then ranges, then samples, since the
// conversion of a sample uses the units and ranges set before it. False has two meanings: the
// import was refused with nothing changed, or it was carried out with the sample time raised to
// 0.05 s.
bool ApplyImport(int kind, const TImportParse& parse, const TImportDisplays& displays,
                 const std::string& fileName) {
    TLauncherServices* s = LauncherServices();
    // Count has to stay below the buffer size because the row after the data is stored too, at
    // index Count.
    if (!s || !s->Setting || !s->ReferenceSetting || parse.Count <= 0 ||
        parse.Rows.size() != size_t(parse.Count) + 1 || parse.Count >= SampleBufferWords)
        return false;
    TSettings& live = *s->Setting;
    TSettings& refs = *s->ReferenceSetting;
    // Many settings change one after the other; the notifications are held back until
    // EnableNotification near the end. No return may be put between the two.
    live.DisableNotification();
    for (std::string& line : CommentLinesOf(live, kind))
        line.clear();

    // Units and selection from the first four displays shown.
    const TMeasureMode startMode = live.mMeasureMode();
    const uint16_t count = ChannelCount(*s);
    int found = 0;
    // Goes through display 1 of all channels, then display 2, then 3, and takes the first four
    // that are shown. Channels are judged by startMode, because the live mode is rewritten inside
    // the loop.
    for (int d = 1; d <= 3 && found < 4; ++d)
        for (int c = 1; c <= count && found < 4; ++c) {
            const TImportDisplay& disp = displays[c][d];
            if (!ChannelWanted(startMode, c) || !(disp.bShowDisplay || disp.bShowIndicator))
                continue;
            ++found;
            // The first two displays become channels 1 and 2, the next two references 1 and 2,
            // which matches the four columns of an imported row.
            TSettings& target = found <= 2 ? live : refs;
            const int ch = found % 2 == 1 ? 1 : 2;
            target.SetUnitsOffset(ch, -disp.rRelativeValue);
            target.SetUnitsGain(ch, disp.rUnitsGain);
            static const char* const kLabels[] = {"Ch1", "Ch2", "Ref1", "Ref2"};
            if (found == 1) live.SetmMeasureMode(mCh1);
            // Builds up on the step before: after the first display the mode is mCh1, so the
            // second makes it mCh12. References follow the same way.
            if (found == 2) live.SetmMeasureMode(live.mMeasureMode() == mCh1 ? mCh12 : mCh2);
            if (found == 3) live.SetrmReferenceMode(rmRef1);
            if (found == 4)
                live.SetrmReferenceMode(live.rmReferenceMode() == rmRef1 ? rmRef12 : rmRef2);
            AddChannelInfoToComment(kind, disp, kLabels[found - 1]);
        }

    // Time base: the moments' difference in whole milliseconds.
    live.SetrPreTrigValue(0);
    // The pre-trigger part is 0, so all rows count as samples after the trigger and both lengths
    // are the row count.
    live.SetlRecordLength(parse.Count);
    live.SetlPostSamples(parse.Count);
    const double span =
        double(std::llround((live.VoltLogStopMoment() - live.VoltLogStartMoment()) * 86400000.0)) /
        1000.0;
    // 120 rows logged in 60 s give 0.5 s for a sample. Count is above 0, which was checked at the
    // start.
    Extended t = Extended(span) / parse.Count;
    // Written as "not at least" so that NaN, for which every comparison is false, is raised as
    // well. A stop moment before or equal to the start ends here too, and the division for the
    // frequency below has a positive divisor.
    const bool raised = !(t >= 0.05L);
    if (raised) t = 0.05L;
    live.SetrTransSampleTime(t);
    live.SetrSampleFrequency(1 / t);

    // Ranges: the smallest of index 1 or more covering each column's maximum.
    TSettings* owners[] = {&live, &live, &refs, &refs};
    Extended maxima[4];
    // The columns hold values in display units, while ranges are in the instrument's own. Offset
    // and gain are taken out, with the units set above, before a range is looked for.
    for (int k = 0; k < 4; ++k) {
        const int ch = k % 2 + 1;
        maxima[k] =
            (parse.Maxima[size_t(k)] - owners[k]->GetUnitsOffset(ch)) / owners[k]->GetUnitsGain(ch);
    }
    if (TKX520* driver = s->Hardware) {
        // The range with the highest index goes in first, as the answer for a maximum that no
        // range covers.
        const int highest = driver->NumberOfRanges;
        for (int k = 0; k < 4; ++k)
            owners[k]->SetSensitivity(k % 2 + 1, driver->GetRangeByIndex(highest));
        // Counts down and overwrites, so the last range that still covers the maximum remains.
        // Index 0 is left out.
        for (int i = highest; i >= 1; --i) {
            const Extended range = driver->GetRangeByIndex(i);
            for (int k = 0; k < 4; ++k)
                if (maxima[k] <= range) owners[k]->SetSensitivity(k % 2 + 1, range);
        }
    }

    // Samples, index Count taking the line after the data.
    TKX520* driver = s->Hardware;
    // Columns 1 and 2 go to the channels, 3 and 4 to the references: for r = 1 the value is v[2].
    // The loop includes index Count, where the row after the data is stored.
    for (int32_t n = 0; n <= parse.Count; ++n) {
        const TImportValues& v = parse.Rows[size_t(n)];
        for (int ch = 1; ch <= 2; ++ch)
            if (driver && driver->ChannelData[ch])
                driver->ChannelData[ch][n] = VoltsToSample(ch, v[size_t(ch) - 1]);
        for (int r = 1; r <= 2; ++r) {
            TSampleBuffer* ref = ReferenceBuffer(*s, r);
            if (ref->size() < size_t(SampleBufferWords)) ref->resize(SampleBufferWords, 0);
            (*ref)[size_t(n)] = VoltsToSample(4 + r, v[size_t(r) + 1]);
        }
        // With hardware the gauge is measured against the longest record possible, so a shorter
        // import ends before 100 percent.
        ShowFileProgressOf(n, driver ? driver->lMaxRecordLength : parse.Count);
    }
    // Ends at Count - 1: the extra row behind the data must not influence the extremes.
    for (int ch = 1; ch <= 2 && driver; ++ch)
        if (driver->ChannelData[ch]) driver->TakeRecordStatistics(ch, 0, parse.Count - 1);
    if (driver) { // every imported row is a sample
        driver->lUnfilledSamples = 0;
        driver->lRecordedSamples = -1;
    }

    // The log's start becomes the moment of the measurement, from which the times of the samples
    // are counted.
    live.SetMeasureMoment(live.VoltLogStartMoment());
    s->bRecordFromFile = true;
    s->sShownDataFileName = fileName;
    live.EnableNotification();
    return !raised;
}

bool ImportAsciiFile(int kind, const std::string& fileName, const TImportDisplays& displays) {
    TLauncherServices* s = LauncherServices();
    if (!s) return false;
    std::string bytes;
    if (!ReadBytes(fileName, bytes).Ok) return false;
    TImportParse parse;
    // 65520 rows are the limit when there is no hardware to ask.
    const int32_t maxRows = s->Hardware ? s->Hardware->lMaxRecordLength : 65520;
    const std::string caption = s->Texts ? s->Texts->AppText<30037>() : std::string();
    // One less than the buffer, to leave room for the row after the data. A text that cannot be
    // parsed returns here, before any setting has changed.
    if (!ParseImportText(bytes, std::min(maxRows, SampleBufferWords - 1), caption, parse).Ok)
        return false;
    return ApplyImport(kind, parse, displays, fileName);
}

// ------------------------------------------------------------ the trio

namespace {

// Null means that the program's own windows are used. The object is not owned and has to outlive
// its registration.
TFileWindows* RegisteredWindows = nullptr;

// Above 0 while a started TFileOperation exists; one that was refused does not count.
int FileOperationDepth = 0;
// What waits for the running file operation's end.
std::vector<std::function<void()>> AfterFileOperation;

// An empty function means that the file system is asked; one that is set answers in its place.
TFreeSpaceQuery FreeSpaceQuery;
TDiskSizeQuery DiskSizeQuery;

// Counts are in units of f_frsize, so both are multiplied by it, in 64 bits. f_bavail is what
// ordinary users may still take; f_bfree would include blocks reserved for the superuser.
bool StatvfsOf(const std::string& path, int64_t& total, int64_t& free) {
    struct statvfs v {};
    if (::statvfs(path.c_str(), &v) != 0) return false;
    total = static_cast<int64_t>(v.f_blocks) * static_cast<int64_t>(v.f_frsize);
    free = static_cast<int64_t>(v.f_bavail) * static_cast<int64_t>(v.f_frsize);
    return true;
}

// The directory a file name lies in ("." for a bare name).
std::string DirectoryOf(const std::string& fileName) {
    std::string dir = ExtractFilePath(fileName);
    return dir.empty() ? std::string(".") : dir;
}

void ShowError(const std::string& text) {
    MessageDlg(text, mtError, TMsgDlgButtons{mbOK});
}

// The fallback serves both when there are no texts and when the entry is empty, so a message is
// not shown blank for want of a translation.
std::string AppTextOr(int32_t offset, const char* fallback) {
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Texts) return fallback;
    std::string t = s->Texts->AppTextAt(offset);
    return t.empty() ? std::string(fallback) : t;
}

// Files composed in memory, each written once under a temporary name beside
// its target (fsync), then put in place together by renaming.
class TTrioWriter {
public:
    // Removes what was staged and not renamed. Commit takes renamed files off the list, so after a
    // success there is nothing to remove, and any early return of a save cleans up by itself.
    ~TTrioWriter() {
        for (const auto& f : FFiles)
            ::unlink(f.second.c_str());
    }
    // Writes bytes under the temporary name that stands for target until
    // Commit; false (nothing left behind) when that fails. A target that
    // exists keeps its permission bits.
    bool Stage(const std::string& target, std::string_view bytes) {
        // The temporary name lies in the target's directory, because rename cannot move a file
        // from one file system to another.
        const std::string temp = TemporaryNameOf(target);
        RemoveStaleTemporaryFilesOnce(ExtractFilePath(target));
        ::unlink(temp.c_str());
        // O_EXCL insists on a new file, and O_NOFOLLOW refuses a link in its place. A file left
        // under the same name would make this fail, hence the unlink just before. The mode 0666 is
        // reduced by the umask.
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            FError = errno;
            FFailedName = temp;
            return false;
        }
        // Listed as soon as it exists, so that the destructor removes it even if the writing below
        // fails.
        FFiles.emplace_back(target, temp);
        bool ok = true;
        struct stat st {};
        // A target that does not exist yet keeps the mode open gave. For one that does, the bits
        // are copied, because the rename replaces the file together with its permissions; fchmod
        // is not reduced by the umask.
        if (::stat(target.c_str(), &st) == 0) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
        // write may take fewer bytes than offered, so the loop goes on from where it stopped. An
        // interruption by a signal is repeated and not counted as a failure.
        for (size_t done = 0; ok && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
        // The contents reach the disk before the rename does; otherwise a power cut could leave
        // the target's name on an incomplete file.
        ok = ok && ::fsync(fd) == 0;
        // Kept before close, which may change errno.
        if (!ok) FError = errno;
        // The file is closed in either case, as close stands first in the condition. Its error
        // counts if nothing failed before it, so the first cause is the one reported.
        if (::close(fd) != 0 && ok) {
            FError = errno;
            ok = false;
        }
        return ok;
    }
    // Renames every file into place; false with the name that failed.
    bool Commit(std::string& failed) {
        // The renames run one by one. If one fails, the files before it are in place and off the
        // list, and the rest are removed by the destructor.
        std::string dir;
        for (auto it = FFiles.begin(); it != FFiles.end();) {
            if (std::rename(it->second.c_str(), it->first.c_str()) != 0) {
                FError = errno;
                failed = it->first;
                return false;
            }
            // The last directory is enough: the names of a trio are formed from one base and lie
            // side by side.
            dir = DirectoryOf(it->first);
            // erase returns the following entry, which is why the loop has no step of its own.
            it = FFiles.erase(it);
        }
        // The renames made durable; the files are in place already.
        if (!dir.empty()) {
            // A directory that cannot be opened for this is passed over, as the files already have
            // their names.
            const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
        }
        return true;
    }

    // Why the last Stage or Commit failed.
    TFailReason Failure() const { return FailReasonOfWrite(FError, FFailedName); }

private:
    // Target first, temporary name second, in the order staged.
    std::vector<std::pair<std::string, std::string>> FFiles;
    int FError = 0;
    // Set when the temporary file could not be created, and empty after any other failure.
    std::string FFailedName;
};

// A section writer's result: false or an exception both fail the save.
template <typename F> bool SectionWritten(F&& write, TFailReason& cause) {
    // A writer that returns false gives no reason, so the cause becomes Other; an exception brings
    // its own.
    try {
        if (write()) return true;
        cause = TFailReason::Other;
    } catch (const Exception& e) {
        cause = FailReasonOf(e);
    }
    return false;
}

// The settings file's own sections, then the windows' in the given order;
// the first failure is reported and ends the writing.
struct TSectionWriter {
    const char* Section;
    std::function<bool(TCustomIniFile&)> Write;
};

bool WriteSections(TCustomIniFile& ini, const std::vector<TSectionWriter>& writers,
                   const std::function<void(TFailReason)>& failed) {
    // The first failure is reported once and ends the loop, so the sections after it are not
    // written. They go into the file in memory, and a failure here has not touched the disk.
    for (const TSectionWriter& w : writers) {
        TFailReason cause = TFailReason::Other;
        if (!SectionWritten([&] { return w.Write(ini); }, cause)) {
            failed(cause);
            return false;
        }
    }
    return true;
}

// The header bytes of a text data file of the launcher's texts.
int64_t TextHeaderBytes(const TLauncherServices& s) {
    // An estimate for RoomNeeded: a fixed 400 bytes, and each header line with 2 more for its line
    // end.
    int64_t bytes = 400;
    if (s.Texts)
        for (const std::string& t :
             {s.Texts->AppText<5889>(), s.Texts->AppText<6040>(), s.Texts->AppText<6191>()})
            bytes += static_cast<int64_t>(t.size()) + 2;
    return bytes;
}

} // namespace

TFileWindows& FileWindows() {
    return RegisteredWindows ? *RegisteredWindows : ProgramFileWindows();
}

// Passing null goes back to the program's own windows. Nothing is copied or deleted here.
void RegisterFileWindows(TFileWindows* windows) {
    RegisteredWindows = windows;
}

TMemoSection MemoSectionOf(int kind) {
    switch (kind) {
    case dtSpectrum:
        return {"Spectrum Analyzer", "SpectrumMemo "};
    case dtTrans:
        return {"Transient Recorder", "TransientMemo "};
    default:
        return {"Oscilloscope", "ScopeMemo "};
    }
}

// A second operation begun while one runs, for instance from a message handled during an open,
// beeps and does not start. The caller has to ask Started and leave; the destructor then does not
// touch the counter.
TFileOperation::TFileOperation() {
    if (FileOperationDepth > 0) {
        MessageBeep(0);
        return;
    }
    FStarted = true;
    ++FileOperationDepth;
}

TFileOperation::~TFileOperation() {
    if (!FStarted) return;
    // Lowered before the waiting actions run, so that one of them can start a file operation of
    // its own.
    --FileOperationDepth;
    if (FileOperationDepth > 0) return;
    // Taken out of the shared list first: an action that starts an operation may queue new ones,
    // which must not change the vector being walked through.
    std::vector<std::function<void()>> waiting;
    waiting.swap(AfterFileOperation);
    // Each action runs as handler code: a failure is reported and the rest
    // still run.
    for (const std::function<void()>& action : waiting)
        Guarded(nullptr, "end of a file operation", action);
}

bool TFileOperation::Running() {
    return FileOperationDepth > 0;
}

// Without a running operation the action runs at once, inside this call; otherwise it waits for
// the destructor of the operation. An empty function is dropped, as calling it would throw.
void TFileOperation::AfterRunning(std::function<void()> action) {
    if (!action) return;
    if (!Running()) {
        action();
        return;
    }
    AfterFileOperation.push_back(std::move(action));
}

// -1 when the space cannot be read. SaveMeasurement takes that as unknown and goes on, leaving it
// to the write to fail.
int64_t FreeBytesOf(const std::string& path) {
    if (FreeSpaceQuery) return FreeSpaceQuery(path);
    int64_t total = 0, free = 0;
    return StatvfsOf(path, total, free) ? free : -1;
}

// An empty function switches back to asking the file system.
void SetFreeSpaceQuery(TFreeSpaceQuery query) {
    FreeSpaceQuery = std::move(query);
}

bool DiskSizeOf(const std::string& path, int64_t& total, int64_t& free) {
    if (DiskSizeQuery) return DiskSizeQuery(path, total, free);
    return StatvfsOf(path, total, free);
}

void SetDiskSizeQuery(TDiskSizeQuery query) {
    DiskSizeQuery = std::move(query);
}

// Reckons with the live settings, that is for the next measurement, whereas SaveMeasurement uses
// those of the finished one. Without settings it is the amount for no samples, 12 + 11000 = 11012
// bytes.
int64_t RoomForMeasurement() {
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Setting) return RoomNeeded(ftBinary, 0, 0);
    const TFileType layout =
        s->asApplicationSetting ? s->asApplicationSetting->ftDataFileType() : ftBinary;
    return RoomNeeded(layout, s->Setting->lRecordLength(), TextHeaderBytes(*s));
}

// Binary needs 16 bytes a sample, text is reckoned at 120, and 11000 bytes are added on top. 1000
// samples take 12 + 16000 + 11000 = 27012 bytes in binary, and 500 + 120000 + 11000 = 131500 as
// text with a header of 500. The sum is made in 64 bits, and a negative length counts as 0.
int64_t RoomNeeded(TFileType layout, int32_t n, int64_t headerBytes) {
    const int64_t samples = std::max<int32_t>(n, 0);
    const int64_t data = layout == ftBinary ? 12 + 16 * samples : headerBytes + 120 * samples;
    return data + 11000;
}

bool IsReadOnlyFile(const std::string& fileName) {
    struct stat st {};
    // A file that does not exist is no obstacle to saving, so it does not count as read-only.
    if (::stat(fileName.c_str(), &st) != 0) return false;
    // The permission bits count for the superuser too.
    return ::access(fileName.c_str(), W_OK) != 0 ||
           (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

TFileExtensions ProgramFileExtensions() {
    return {AppTextOr(5420, "dat"), AppTextOr(5424, "geg"), AppTextOr(5428, "ref"),
            AppTextOr(5432, "set")};
}

namespace {
// The name ends in "." and one of the program's extensions.
bool HasProgramExtension(const std::string& name, const TFileExtensions& e) {
    // The extension comes with its dot, so fewer than two characters mean that there is none, or a
    // dot alone.
    const std::string ext = ExtractFileExt(name);
    if (ext.size() < 2) return false;
    for (const std::string* known : {&e.Data, &e.Measured, &e.Reference, &e.Settings})
        if (!known->empty() && SameText(ext, "." + *known)) return true;
    return false;
}

// The name of the measurement a typed name stands for.
std::string MeasurementNameOf(const std::string& typed, const TFileExtensions& e) {
    // Only the program's own extensions are taken off: "run1.dat" stands for "run1", while
    // "run1.v2" is a name in itself and keeps its end.
    return HasProgramExtension(typed, e) ? ChangeFileExt(typed, "") : typed;
}
} // namespace

// With the extensions dat, geg and ref, "run1" gives run1.dat, run1.geg and run1.ref, and
// "run1.v2" gives run1.v2.dat and so on. A data name typed with its extension is kept exactly as
// typed, upper case included.
TTrioNames SavedTrioNames(const std::string& typed, const TFileExtensions& e) {
    const std::string base = MeasurementNameOf(typed, e);
    const std::string data =
        SameText(ExtractFileExt(typed), "." + e.Data) ? typed : base + "." + e.Data;
    return {data, base + "." + e.Measured, base + "." + e.Reference};
}

// "run1.dat" becomes run1.set when the settings extension is set, and a name that already has that
// extension is kept as typed.
std::string SavedSettingsName(const std::string& typed, const TFileExtensions& e) {
    if (SameText(ExtractFileExt(typed), "." + e.Settings)) return typed;
    return MeasurementNameOf(typed, e) + "." + e.Settings;
}

TTrioNames OpenedTrioNames(const std::string& dataFile, const TFileExtensions& e) {
    const std::string base = MeasurementNameOf(dataFile, e);
    const TTrioNames own{dataFile, base + "." + e.Measured, base + "." + e.Reference};
    // The names a save would form are tried first. If their settings file is missing, the data
    // file's extension is replaced whatever it is: for "run1.v2" first run1.v2.geg, then run1.geg.
    // When neither exists the first form is returned, and the message about the missing file names
    // it.
    if (FileExists(own.Measured)) return own;
    const TTrioNames former{dataFile, ChangeFileExt(dataFile, "." + e.Measured),
                            ChangeFileExt(dataFile, "." + e.Reference)};
    return FileExists(former.Measured) ? former : own;
}

bool ConfirmReplacing(const std::vector<std::string>& names) {
    // Gathers the names that exist, once each even if a name is given twice. If there are none,
    // the answer is yes without a question.
    std::vector<std::string> there;
    for (const std::string& name : names)
        if (FileExists(name) && std::find(there.begin(), there.end(), name) == there.end())
            there.push_back(name);
    if (there.empty()) return true;
    std::string text;
    if (there.size() == 1) {
        text = FillPlaces(AppTextOr(48600, "%1 already exists.\nDo you want to replace it?"),
                          {there[0]});
    } else {
        std::string list;
        for (const std::string& name : there)
            list += (list.empty() ? "" : "\n") + name;
        text = FillPlaces(
            AppTextOr(48721, "These files already exist:\n%1\nDo you want to replace them?"),
            {list});
    }
    // Closing the box or any answer but Yes counts as no.
    return Application.MessageBox(text, Application.Title(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

std::string TemporaryNameOf(const std::string& fileName) {
    return TemporaryNameFor(fileName, 0);
}

// Fits a file's selection to an instrument with fewer channels; with 3 or 4 channels it is left as
// it is. With one channel the measurement mode becomes mCh1 in every case, and reference 1 stays
// if it was chosen.
void ReduceSelection(int channels, TMeasureMode& measureMode, TReferenceMode& referenceMode) {
    const int refBits = static_cast<int>(referenceMode);
    if (channels == 1) {
        referenceMode = (refBits & 1) ? rmRef1 : rmNone;
        measureMode = mCh1;
    } else if (channels == 2) {
        referenceMode = static_cast<TReferenceMode>(refBits & 3);
        // XY needs just channels 1 and 2, so it stays, and so does "none". Otherwise bits 0 and 1
        // are kept: 1101 becomes channel 1, and 1100, with nothing left, becomes channel 1 too.
        if (measureMode != mNone && measureMode != mXY) {
            const int bits = static_cast<int>(measureMode) & 3;
            measureMode = bits == 0 ? mCh1 : static_cast<TMeasureMode>(bits);
        }
    }
}

void CutRecordLength(TSettings& s, int32_t maxLength) {
    // A limit of 0 or less cuts nothing. The length goes first because the horizontal offset is
    // then held within 0 to length - 1; with length 0 the offset is kept from being negative and
    // no more.
    if (maxLength > 0 && s.lRecordLength() > maxLength) s.SetlRecordLength(maxLength);
    const int32_t n = s.lRecordLength();
    if (s.lHorOffset() < 0) s.SetlHorOffset(0);
    if (n > 0 && s.lHorOffset() > n - 1) s.SetlHorOffset(n - 1);
}

namespace {
// The leading samples of the saved record's channels that held no sample.
int32_t SavedUnfilledSamples(const TLauncherServices& s, int32_t length) {
    // Limited to the record, as the driver's count is not tied to the length of the saved
    // settings.
    if (!s.Hardware) return 0;
    return std::clamp(s.Hardware->lUnfilledSamples, 0, std::max(length, 0));
}

} // namespace

bool SaveMeasurement(int instrument, const std::string& fileName) {
    return SaveMeasurement(instrument, fileName, ShowSaveFailure);
}

// Checks first, then stages all three files, then renames them, so a failure up to the renaming
// leaves the files already on disk as they were. False comes without a report when another file
// operation is running or the settings are missing; the other failures go through report.
bool SaveMeasurement(int instrument, const std::string& fileName,
                     const TSaveFailureReport& report) {
    TFileOperation operation;
    if (!operation.Started()) return false;
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Setting || !s->MeasurementSetting || !s->ReferenceSetting) return false;
    TFileWindows& windows = FileWindows();
    const TTrioNames names = SavedTrioNames(fileName, ProgramFileExtensions());

    // Asked beforehand because a rename needs rights on the directory and not on the file: it
    // would replace a write-protected file without complaint.
    for (const std::string* name : {&names.Data, &names.Reference, &names.Measured})
        if (IsReadOnlyFile(*name)) {
            report(*name, TFailReason::ReadOnlyFile);
            return false;
        }

    const TFileType layout =
        s->asApplicationSetting ? s->asApplicationSetting->ftDataFileType() : ftBinary;
    TSettings& measured = *s->MeasurementSetting;
    const int64_t need = RoomNeeded(layout, measured.lRecordLength(), TextHeaderBytes(*s));
    const int64_t free = FreeBytesOf(DirectoryOf(fileName));
    // A negative amount means that the space is unknown, and the save is tried anyway.
    if (free >= 0 && free < need) {
        report(names.Data, TFailReason::DiskFull);
        return false;
    }

    // Lives until the function returns, and with it the temporary files of a save that was not
    // committed.
    TTrioWriter trio;
    try {
        if (!trio.Stage(names.Data, ComposeDataFile(instrument, layout))) {
            report(names.Data, trio.Failure());
            return false;
        }
    } catch (const Exception& e) {
        report(names.Data, FailReasonOf(e));
        return false;
    }

    for (int kind : {int(dtScope), int(dtTrans), int(dtSpectrum)})
        windows.StoreCursorState(kind);

    // The measurement settings file names the layout actually written and
    // the saving instrument, so that it opens the way it was saved.
    TMemIniFile measuredIni(names.Measured, TMemIniFile::StartEmpty);
    // Layout and instrument are changed in the settings for the time of the writing and put back
    // before the result is looked at, so a failed write does not leave them changed.
    const TFileType keptLayout = measured.ftDataFileType();
    const TDeviceType keptDevice = measured.dtActiveDevice();
    measured.SetftDataFileType(layout);
    measured.SetdtActiveDevice(static_cast<TDeviceType>(instrument));
    const bool measuredWritten = measured.WriteSettingsFile(measuredIni);
    measured.SetftDataFileType(keptLayout);
    measured.SetdtActiveDevice(keptDevice);
    if (!measuredWritten) {
        report(names.Measured, TFailReason::Other);
        return false;
    }
    // Written when there is something to tell; a file without the entry is read as 0.
    if (const int32_t unfilled = SavedUnfilledSamples(*s, measured.lRecordLength()); unfilled > 0)
        measuredIni.WriteInteger(kUnfilledSection, kUnfilledKey, unfilled);
    // The windows add their sections to the same file in memory. Each writer may refuse or throw,
    // which ends the save before the settings file is staged.
    std::vector<TSectionWriter> writers = {
        {"Voltmeter", [&](TCustomIniFile& f) { return windows.SaveVoltmeterSettings(f); }},
        {"Function generator", [&](TCustomIniFile& f) { return windows.SaveGeneratorSettings(f); }},
        {"Oscilloscope values window",
         [&](TCustomIniFile& f) { return windows.WriteValuesWindow(dtScope, f); }},
        {"Transient recorder values window",
         [&](TCustomIniFile& f) { return windows.WriteValuesWindow(dtTrans, f); }},
        {"Spectrum values window",
         [&](TCustomIniFile& f) { return windows.WriteValuesWindow(dtSpectrum, f); }},
        {"Oscilloscope", [&](TCustomIniFile& f) { return windows.SaveMemos(dtScope, f); }},
        {"Spectrum Analyzer", [&](TCustomIniFile& f) { return windows.SaveMemos(dtSpectrum, f); }},
        {"Transient Recorder", [&](TCustomIniFile& f) { return windows.SaveMemos(dtTrans, f); }},
    };
    if (!WriteSections(measuredIni, writers, [&](TFailReason why) { report(names.Measured, why); }))
        return false;
    // Staged second, with the data file already waiting under its temporary name; if this fails,
    // the trio's destructor removes both.
    if (!trio.Stage(names.Measured, measuredIni.ToBytes())) {
        report(names.Measured, trio.Failure());
        return false;
    }

    TMemIniFile referenceIni(names.Reference, TMemIniFile::StartEmpty);
    if (!s->ReferenceSetting->WriteSettingsFile(referenceIni)) {
        report(names.Reference, TFailReason::Other);
        return false;
    }
    if (!trio.Stage(names.Reference, referenceIni.ToBytes())) {
        report(names.Reference, trio.Failure());
        return false;
    }
    std::string failed;
    // Up to here no file of an earlier save under this name has changed.
    if (!trio.Commit(failed)) {
        report(failed, trio.Failure());
        return false;
    }
    // Names kept by the program change after the renaming, so that they do not point to files that
    // were not saved.
    s->ReferenceSettingsFileName = names.Reference;
    // The record shown is now this file's: the caption and the window's page
    // name it until a new record replaces it.
    if (instrument == dtScope || instrument == dtTrans || instrument == dtSpectrum)
        s->ShownDataFiles[instrument] = names.Data;
    windows.UpdateCaption(instrument, names.Data);
    return true;
}

// Saves the live settings, as opposed to those of the shown record, in a file of their own without
// samples or memos.
void SaveSettingsFile(const std::string& fileName) {
    TFileOperation operation;
    if (!operation.Started()) return;
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Setting) return;
    TFileWindows& windows = FileWindows();
    const std::string name = SavedSettingsName(fileName, ProgramFileExtensions());
    if (IsReadOnlyFile(name)) {
        ShowWriteFailure(name, TFailReason::ReadOnlyFile);
        return;
    }
    TMemIniFile ini(name, TMemIniFile::StartEmpty);
    if (!s->Setting->WriteSettingsFile(ini)) {
        ShowWriteFailure(name, TFailReason::Other);
        return;
    }
    std::vector<TSectionWriter> writers = {
        {"Voltmeter", [&](TCustomIniFile& f) { return windows.SaveVoltmeterSettings(f); }},
        {"Oscilloscope values window",
         [&](TCustomIniFile& f) { return windows.WriteValuesWindow(dtScope, f); }},
        {"Transient recorder values window",
         [&](TCustomIniFile& f) { return windows.WriteValuesWindow(dtTrans, f); }},
        {"Spectrum values window",
         [&](TCustomIniFile& f) { return windows.WriteValuesWindow(dtSpectrum, f); }},
        {"Function generator", [&](TCustomIniFile& f) { return windows.SaveGeneratorSettings(f); }},
    };
    if (!WriteSections(ini, writers, [&](TFailReason why) { ShowWriteFailure(name, why); })) return;
    TTrioWriter file;
    std::string failed;
    // Commit runs if the staging worked. Either failure ends in the same message, with the reason
    // the writer kept.
    if (!file.Stage(name, ini.ToBytes()) || !file.Commit(failed))
        ShowWriteFailure(name, file.Failure());
}

namespace {

// The data file parsed ahead of any change: a record (binary or text) or
// the text log, with the record length it was read with.
struct TStagedData {
    // One of three forms is filled: Import when bImport is set, otherwise Text when bText is set,
    // and Binary when neither is.
    bool bImport = false;
    bool bText = false;
    TBinaryRecord Binary;
    TTextRecord Text;
    TImportParse Import;
};

// Opening works without the progress dialog too; the line is then dropped.
void AddDialogLine(const std::string& line) {
    if (TextInfoDlg && TextInfoDlg->Memo1) TextInfoDlg->Memo1->Lines()->Add(line);
}

void LetMessagesRun() {
    // Lets the dialog paint itself in the middle of an open. Handlers can run here as well; the
    // TFileOperation of the caller turns away another save or open among them.
    Application.ProcessMessages();
}

std::string CutTo(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

void HideProgress() {
    if (!TextInfoDlg) return;
    // Gives the dialog back as other users expect it: OpenMeasurement has hidden the buttons and
    // shown the gauge. Calling it twice does no harm.
    if (TextInfoDlg->OKBtn) TextInfoDlg->OKBtn->SetVisible(true);
    if (TextInfoDlg->CancelBtn) TextInfoDlg->CancelBtn->SetVisible(true);
    if (TextInfoDlg->Gauge1) TextInfoDlg->Gauge1->SetVisible(false);
    TextInfoDlg->Hide();
}

// Before anything changes: the measurement settings into a scratch copy and the data file
// parsed with them. A failure gives its cause.
TFileResult StageMeasurement(TLauncherServices& s, const std::string& fileName,
                             const std::string& measuredName, TStagedData& staged) {
    // The length and the type of the data are known from the measurement's settings file alone.
    // Reading that file into a copy of the live settings makes them available while the live ones
    // stay untouched.
    TSettings scratch;
    std::vector<std::string> faulty;
    s.Setting->CopyTo(scratch);
    scratch.ReadSettingsFile(measuredName, mCh1234, faulty);
    const int32_t maxLength = s.Hardware ? s.Hardware->lMaxRecordLength : 65520;
    // The same limit that OpenMeasurement later applies to the live settings, so that the record
    // is parsed with the length it will be shown with.
    CutRecordLength(scratch, std::min(maxLength, SampleBufferWords - 1));
    std::string bytes;
    TFileResult r = ReadBytes(fileName, bytes);
    if (!r.Ok) return r;
    // Settings saved with the voltmeter as active instrument belong to a text log, which has a
    // parser of its own.
    if (scratch.dtActiveDevice() == dtVolt) {
        staged.bImport = true;
        const std::string caption = s.Texts ? s.Texts->AppText<30037>() : std::string();
        const int32_t maxRows = std::min(maxLength, SampleBufferWords - 1);
        return ParseImportText(bytes, maxRows, caption, staged.Import);
    }
    // Any number is taken; the commit keeps it within the record.
    const int32_t unfilled = static_cast<int32_t>(
        TMemIniFile(measuredName).ReadInteger(kUnfilledSection, kUnfilledKey, 0));
    // Any type other than ftASCII is read as binary.
    if (scratch.ftDataFileType() == ftASCII) {
        staged.bText = true;
        r = ParseTextDataFile(bytes, scratch.lRecordLength(), InstrumentNames(s), staged.Text);
        staged.Text.Unfilled = unfilled;
        return r;
    }
    r = ParseBinaryDataFile(bytes, scratch.lRecordLength(), staged.Binary);
    staged.Binary.Unfilled = unfilled;
    return r;
}

} // namespace

// Runs in three stages. The settings files are checked and the data file parsed without changing
// the record, so a refusal there hands back the acquisition mode and leaves. Then the live
// settings, windows and buffers take the file's contents. At the end the dialog closes, messages
// are shown together and MeasurementSetting follows the live settings.
void OpenMeasurement(int instrument, const std::string& fileName, TMeasureMode measureMode,
                     TReferenceMode referenceMode) {
    TFileOperation operation;
    if (!operation.Started()) return;
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Setting || !s->MeasurementSetting || !s->ReferenceSetting) return;
    TFileWindows& windows = FileWindows();
    TSettings& live = *s->Setting;
    const std::string app322 = AppTextOr(322, "File not found: ");

    // The progress dialog.
    if (TextInfoDlg) {
        CenterFormOverControl(windows.WindowOf(instrument), TextInfoDlg);
        TextInfoDlg->OKBtn->SetVisible(false);
        TextInfoDlg->CancelBtn->SetVisible(false);
        TextInfoDlg->Gauge1->SetProgress(0);
        TextInfoDlg->Gauge1->SetVisible(true);
        TextInfoDlg->Memo1->Clear();
        TextInfoDlg->Memo1->SetVisible(true);
    }
    AddDialogLine(CutTo(AppTextOr(8503, "") + "  ", 112) + fileName);
    if (TextInfoDlg) TextInfoDlg->Show();

    // Hold the acquisition; the measurement settings file must be there. A
    // measurement without its reference settings file opens without
    // references.
    const TAcquisitionMode keptMode = live.amAcquisitionMode();
    // A measurement arriving during the open would write into the buffers that are being filled.
    live.SetamAcquisitionMode(amHold);
    const TTrioNames names = OpenedTrioNames(fileName, ProgramFileExtensions());
    // The data file type the user chose stays chosen: the file's own type,
    // which its settings name, only reads it.
    const TFileType chosenType =
        s->asApplicationSetting ? s->asApplicationSetting->ftDataFileType() : live.ftDataFileType();
    // Whatever ends the open early (a refusal, an exception on the way), the
    // progress window goes and the acquisition mode comes back.
    bool opened = false;
    TAtExit handBack{[&] {
        // opened means that nothing is left to hand back, not that the open succeeded: the
        // refusals below hand back themselves before showing their message and then set it.
        if (opened) return;
        try {
            HideProgress();
            live.SetamAcquisitionMode(keptMode);
        } catch (const std::exception&) {
            // Handing back must not raise while an exception passes.
        }
    }};
    // A settings file of the measurement that cannot be one (empty, cut
    // short, random, unreadable, a folder) is refused as a bad settings file
    // is, before anything changes; so is one that lacks some of its
    // settings, which would show the record with other ones than it was
    // measured with.
    for (const std::string* settingsFile : {&names.Measured, &names.Reference}) {
        // Without wanted references their settings file need not be in order.
        if (settingsFile == &names.Reference && referenceMode == rmNone) break;
        // A missing file is no damaged one and is dealt with further down. A folder of that name
        // is let through to the check, which refuses it.
        if (!FileExists(*settingsFile) && !DirectoryExists(*settingsFile)) continue;
        const TLanguageTexts& t = ProgramTexts();
        std::string cause;
        if (const std::optional<TFailReason> fault = SettingsFileFault(*settingsFile)) {
            cause = FailReasonText(t, *fault);
        } else {
            TSettings scratch;
            std::vector<std::string> faulty, missing;
            // Read into a scratch copy just to learn which settings the file lacks. One missing
            // entry refuses the file, and the message names the first.
            scratch.ReadSettingsFile(*settingsFile, mCh1234, faulty, &missing);
            if (!missing.empty()) cause = FillPlaces(t.MenuTextOrEnglish<19263>(), {missing[0]});
        }
        if (cause.empty()) continue;
        HideProgress();
        live.SetamAcquisitionMode(keptMode);
        opened = true;
        ShowFailure(FillPlaces(t.MenuTextOrEnglish<6412>(), {*settingsFile, cause}));
        return;
    }
    // 0: nothing to tell; 2: the measurement's settings file is missing; 3: ApplyImport returned
    // false.
    int code = 0;
    std::string codeName;
    bool withoutReferences = false;
    if (!FileExists(names.Measured)) {
        code = 2;
        codeName = names.Measured;
    } else {
        withoutReferences = !FileExists(names.Reference);
    }
    std::string defaultsTold; // the settings files' keys that took their defaults
    if (code != 0) {
        // Without the settings file there is no record to show. The acquisition goes on in
        // continuous mode, and the steps after the dialog still run.
        live.SetamAcquisitionMode(amContinuous);
    } else {
        TStagedData staged;
        // The last point at which the open can be refused with the old record still complete.
        const TFileResult r = StageMeasurement(*s, fileName, names.Measured, staged);
        if (!r.Ok) {
            HideProgress();
            live.SetamAcquisitionMode(keptMode);
            opened = true;
            ShowReadFailure(fileName, r.Reason);
            return;
        }
        const int channels = s->Hardware ? std::clamp<int>(s->Hardware->nChannels, 1, 4) : 2;
        const int32_t maxLength =
            std::min(s->Hardware ? s->Hardware->lMaxRecordLength : 65520, SampleBufferWords - 1);

        // The values windows, the measurement settings and the sections.
        windows.RecordBeingReplaced();
        std::vector<std::string> faulty, missing;
        AddDialogLine(AppTextOr(41413, ""));
        LetMessagesRun();
        for (int kind : {int(dtScope), int(dtTrans), int(dtSpectrum)})
            windows.ReadValuesWindow(kind, names.Measured);
        // From here on the live settings are the file's, and the conversion of volts into words
        // further down depends on that.
        live.ReadSettingsFile(names.Measured, measureMode, faulty, &missing);
        defaultsTold = SettingsDefaultsText(ProgramTexts(), names.Measured, faulty, missing);
        // The references the file holds.
        const int fileReferences = static_cast<int>(live.rmReferenceMode());
        // Set again after the reading, so that the hold stands whatever mode the file brought with
        // it.
        live.SetamAcquisitionMode(amHold);
        windows.LoadVoltmeterSettings(names.Measured);
        windows.LoadGeneratorSettings(names.Measured);
        for (int kind : {int(dtScope), int(dtSpectrum), int(dtTrans)})
            windows.LoadMemos(kind, names.Measured);
        AddDialogLine(AppTextOr(41479, ""));
        LetMessagesRun();

        // The instrument.
        if (s->Hardware && !s->Hardware->bHasDCLevel)
            for (int ch = 1; ch <= 4; ++ch)
                live.SetDCLevel(ch, 0);
        // An instrument with a single resolution has nothing to switch, and one that already works
        // with the file's is left alone.
        if (s->Hardware && s->Hardware->nResolutionCount != 1 &&
            s->Hardware->nResolution != live.wHardwareResolution())
            s->Hardware->SetResolution(live.wHardwareResolution());
        CutRecordLength(live, maxLength);

        // The signals.
        if (s->asApplicationSetting && s->asApplicationSetting->bReadCurrentSignals()) {
            // The user may keep the signals currently chosen; then the caller's selection replaces
            // the one just read from the file. Otherwise the file's selection is taken over for
            // the rest of this function.
            live.SetmMeasureMode(measureMode);
            live.SetrmReferenceMode(referenceMode);
        } else {
            measureMode = live.mMeasureMode();
            referenceMode = live.rmReferenceMode();
        }
        // Comes after the choice above, which would bring the references back.
        if (withoutReferences) {
            referenceMode = rmNone;
            live.SetrmReferenceMode(rmNone);
        }
        // The reference traces and their settings go together: only the
        // references shown that the file holds are read, with their settings;
        // any other keeps its trace and its settings.
        const auto readReferences =
            static_cast<TReferenceMode>(static_cast<int>(referenceMode) & fileReferences & 15);
        // References shown and held by the file, as common bits: with 1 and 2 shown (0011) and 2
        // and 3 in the file (0110), reference 2 (0010) is read.
        if (readReferences != rmNone) {
            faulty.clear();
            missing.clear();
            // Reference n keeps its settings at channel n, so the reference bits serve as the
            // channel selection for the reading.
            s->ReferenceSetting->ReadSettingsFile(
                names.Reference, static_cast<TMeasureMode>(readReferences), faulty, &missing);
            const std::string references =
                SettingsDefaultsText(ProgramTexts(), names.Reference, faulty, missing);
            if (!references.empty())
                defaultsTold += (defaultsTold.empty() ? "" : "\n\n") + references;
            CutRecordLength(*s->ReferenceSetting, maxLength);
            s->ReferenceSettingsFileName = names.Reference;
        }

        // Empty the records that will be shown.
        const int32_t last = std::min(live.lRecordLength(), SampleBufferWords - 1);
        for (int n = 1; n <= channels; ++n)
            if (ChannelWanted(live.mMeasureMode(), n) && s->Hardware && s->Hardware->ChannelData[n])
                std::fill_n(s->Hardware->ChannelData[n], size_t(last) + 1, uint16_t(0x8000));
        for (int n = 1; n <= 4; ++n)
            if (ReferenceWanted(readReferences, n)) {
                TSampleBuffer* ref = ReferenceBuffer(*s, n);
                // The buffer has to have its full size before fill_n, which does not grow it.
                if (ref->size() < size_t(SampleBufferWords)) ref->resize(SampleBufferWords, 0);
                std::fill_n(ref->begin(), size_t(last) + 1, uint16_t(0x8000));
            }

        // What the dialog tells.
        AddDialogLine(AppTextOr(8614, "") + IntToStr(live.lRecordLength()) + AppTextOr(7013, ""));
        AddDialogLine("");
        AddDialogLine(MomentText(
            AppTextOr(4688, "\"Measured:\""),
            s->asApplicationSetting ? s->asApplicationSetting->wDateTimeFormatIndex() : uint16_t{0},
            live.MeasureMoment()));
        AddDialogLine("");
        const TCommentLines& comments = instrument == dtTrans      ? live.sTransComment()
                                        : instrument == dtSpectrum ? live.sSpectrumComment()
                                                                   : live.sScopeComment();
        for (int i = 1; i <= 3; ++i)
            if (!comments[i].empty()) AddDialogLine(comments[i]);
        AddDialogLine("");

        // The staged record; the import reads the live mode.
        if (staged.bImport) {
            // Uses the measurement mode set just above to decide which displays give their units,
            // and replaces mode, record length and time base in the live settings.
            if (!ApplyImport(instrument, staged.Import, windows.ImportDisplays(), fileName)) {
                code = 3;
                codeName = fileName;
            }
        } else {
            // The record was parsed with the scratch settings. Should the live length differ, the
            // shorter one counts, so that no sample is asked for that was not parsed.
            const int32_t length = std::min(
                live.lRecordLength(), staged.bText ? staged.Text.Length : staged.Binary.Length);
            if (staged.bText) {
                staged.Text.Length = length;
                // Gets readReferences and not the wanted ones: a reference the file does not hold
                // keeps the trace it has.
                CommitTextRecord(staged.Text, measureMode, readReferences, fileName);
            } else {
                staged.Binary.Length = length;
                CommitBinaryRecord(staged.Binary, measureMode, readReferences, fileName);
            }
        }
        s->bMeasurementAvailable = true;
        if (s->asApplicationSetting) s->asApplicationSetting->SetftDataFileType(chosenType);
        // Reading the settings brought the file's own type into the live settings; later saves are
        // to use the user's choice again.
        live.SetftDataFileType(chosenType);

        // The caption: the window names the file it opened (the windows
        // sharing the record take the name as they show it), as it is named
        // on disk.
        s->ShownDataFiles[instrument] = s->sShownDataFileName;
        windows.UpdateCaption(instrument, s->sShownDataFileName);
        // Reduced on copies after the record is stored. A file from an instrument with more
        // channels then shows the channels this one has.
        TMeasureMode m = live.mMeasureMode();
        TReferenceMode rm = live.rmReferenceMode();
        ReduceSelection(channels, m, rm);
        live.SetrmReferenceMode(rm);
        live.SetmMeasureMode(m);

        // References and the oscilloscope's acquisition.
        for (int n = 1; n <= 4; ++n)
            s->bReferenceShown[n] = ReferenceWanted(live.rmReferenceMode(), n);
        windows.ShowReferenceButtons(instrument, s->bReferenceShown);
        // Set, and not cleared, here: references that were not read stay as they are, and so does
        // what was known about them.
        if (readReferences != rmNone) s->bReferencesFromFile = true;
        // Keeps the oscilloscope's acquisition values as the file gave them; bValid goes last,
        // once the others are filled in.
        s->ScopeAcquisition.rTrigTimeOut = live.rTrigTimeOut();
        s->ScopeAcquisition.rPreTrigValue = live.rPreTrigValue();
        s->ScopeAcquisition.rSampleFrequency = live.rSampleFrequency();
        s->ScopeAcquisition.lRecordLength = live.lRecordLength();
        s->ScopeAcquisition.lSpectrumRecordLength = 0;
        s->ScopeAcquisition.bValid = true;
    }

    // Close the dialog and tell, in one message.
    HideProgress();
    // The kept acquisition mode is not restored now: after a successful open the instrument stays
    // on hold, so the next measurement does not overwrite the record just opened.
    opened = true;
    std::string told;
    // Missing files and settings that took their defaults are told in one message, with a blank
    // line between the parts.
    if (code == 2 || code == 3) told = app322 + codeName;
    if (!defaultsTold.empty()) told += (told.empty() ? "" : "\n\n") + defaultsTold;
    if (!told.empty()) ShowError(told);
    if (withoutReferences)
        windows.ShowStatusNote(
            instrument,
            FillPlaces(AppTextOr(48882, "Opened without references: the reference settings file %1 "
                                        "was not found."),
                       {names.Reference}));
    // The windows take the references and show the measurement.
    windows.GiveReferencePresent(s->bReferenceShown);
    // Comes before the redrawing: SampleToVolts takes the channels' scales from
    // MeasurementSetting, and the new words would otherwise be shown with the old record's scales.
    live.CopyTo(*s->MeasurementSetting);
    windows.RedrawOpenWindows();
}

// ------------------------------------------------------------ spectrum export

Extended SpectrumBinValueOf(const TSpectrumExport& e, int32_t value, int source) {
    if (source < 1 || source > 8) return 0;
    const Extended sensitivity = e.Sensitivity[source];
    // 65535 stands for one sensitivity: with sensitivity 5 the value 13107 gives 1 V.
    const Extended v = Extended(value) * sensitivity / 65535;
    // Type 1 is the decibel axis, other types get volts. A reference uses the axis type of the
    // channel with its number.
    if (e.AxisType[(source - 1) % 4 + 1] != 1) return v;
    // Decibels against 1 V, so 0.1 V gives -20. The logarithm of 0 does not exist; -1000 stands
    // for it and for anything below.
    if (e.HorAxis == atLinear) return v > 0 ? 20 * std::log10(v) : -1000;
    return AmplitudeToDecibel(double(value), double(sensitivity));
}

// Bins count from 1. On the linear axis the first is 0 Hz: with 1000 bins at 10000 Hz they are 5
// Hz apart, and bin 3 is 10 Hz. Without bins the result is 0, before anything is divided by their
// number.
Extended SpectrumBinFrequencyOf(const TSpectrumExport& e, int32_t bin) {
    const Extended n = e.Bins;
    if (e.Bins <= 0) return 0;
    switch (e.HorAxis) {
    case atLogarithmic:
        // The bins are spread evenly over the logarithm: the last one, bin = n, gives n *
        // SampleFrequency / (2 * n), half the sample frequency.
        return std::exp(std::log(n) * bin / n) * e.SampleFrequency / (2 * n);
    case atOctaves:
        return OctaveBandFrequency(static_cast<uint32_t>(bin - 1));
    case atThirdOctaves:
        return ThirdOctaveBandFrequency(static_cast<uint32_t>(bin - 1));
    default:
        return e.SampleFrequency / (2 * n) * (bin - 1);
    }
}

std::string FormatSpectrumExport(const TSpectrumExport& e) {
    static const char* const kAxisNames[] = {"linear", "logarithmic", "in octaves",
                                             "in thirds of octaves"};
    std::string out = "; Frequency axis ";
    // An axis type outside the table leaves the name empty and does not read past the array.
    if (e.HorAxis <= atThirdOctaves) out += kAxisNames[e.HorAxis];
    out += "\r\n;   | Frequency: Hz |";
    std::string rule = ";   |               |";
    // The headings are as wide as the columns below them: 13 characters for a source, as many as a
    // value of 12 and its comma.
    for (int s = 1; s <= 8; ++s) {
        if (!e.Exported[s]) continue;
        const std::string n = IntToStr((s - 1) % 4 + 1);
        const uint8_t type = e.AxisType[(s - 1) % 4 + 1];
        if (type == 0) out += s <= 4 ? "     Ch" + n + ": V |" : "    Ref" + n + ": V |";
        if (type == 1) out += s <= 4 ? "   Ch" + n + ": dBV |" : "  Ref" + n + ": dBV |";
        rule += "            |";
    }
    out += "\r\n" + rule + "\r\n";
    for (int32_t b = 1; b <= e.Bins; ++b) {
        out += PadLeft(IntToStr(b), 4) + "," + PadLeft(Fixed(SpectrumBinFrequencyOf(e, b), 6), 15) +
               ",";
        for (int s = 1; s <= 8; ++s) {
            if (!e.Exported[s]) continue;
            const std::span<const int32_t> values = e.Values[s];
            // A source with fewer values than bins is filled up with 0, so all lines have the same
            // columns.
            const int32_t value = size_t(b - 1) < values.size() ? values[size_t(b - 1)] : 0;
            out += PadLeft(Fixed(SpectrumBinValueOf(e, value, s), 6), 12) + ",";
        }
        out += "\r\n";
    }
    return out;
}

namespace {
// Mixes two settings on purpose of the calculation: the selection and the axis as they are shown
// now, but frequency and sensitivity as they were measured, since the spectrum's numbers depend on
// those. Without settings the description stays at its defaults.
TSpectrumExport ExportOfProgram() {
    TSpectrumExport e;
    TLauncherServices* s = LauncherServices();
    if (!s || !s->Setting || !s->MeasurementSetting || !s->ReferenceSetting) return e;
    const TSettings& live = *s->Setting;
    const TSettings& m = *s->MeasurementSetting;
    e.HorAxis = live.atSpectrumHorAxisType();
    e.Bins = SpectrumBins;
    e.SampleFrequency = m.rSampleFrequency();
    for (int n = 1; n <= 4; ++n) {
        e.Exported[n] = ChannelWanted(live.mMeasureMode(), n);
        e.Exported[4 + n] = ReferenceWanted(live.rmReferenceMode(), n);
        e.AxisType[n] = m.GetAxisType(n);
        e.Sensitivity[n] = m.GetSensitivity(n);
        e.Sensitivity[4 + n] = s->ReferenceSetting->GetSensitivity(n);
    }
    for (int src = 1; src <= 8; ++src) {
        const TSpectrumInts& values = e.HorAxis == atLinear ? LinSpectrum[src] : AxisSpectrum[src];
        // Views into the program's spectrum arrays, not copies. They are used up within the
        // calling function, before a new spectrum can replace the values.
        e.Values[src] = std::span<const int32_t>(values.data(), values.size());
    }
    return e;
}
} // namespace

// Gathers the whole description anew for one value, so the answer follows the current settings.
// Code that needs many values gets them cheaper from one TSpectrumExport.
Extended SpectrumBinValue(int32_t value, int source) {
    return SpectrumBinValueOf(ExportOfProgram(), value, source);
}

Extended SpectrumBinFrequency(int32_t bin) {
    return SpectrumBinFrequencyOf(ExportOfProgram(), bin);
}

const TLanguageTexts& ProgramTexts() {
    TLauncherServices* s = LauncherServices();
    // The built-in English texts stand in when the launcher has none, so a message can be formed
    // at any time. The result is a reference and is not to be kept beyond a change of the texts.
    return s && s->Texts ? *s->Texts : BuiltInEnglishTexts();
}

// The two places in the text take the file's name and then the reason, in that order; the two
// functions below do the same with their own texts.
void ShowSaveFailure(const std::string& fileName, TFailReason reason) {
    const TLanguageTexts& t = ProgramTexts();
    ShowFailure(FillPlaces(t.AppTextOrEnglish<36031>(), {fileName, FailReasonText(t, reason)}));
}

void ShowWriteFailure(const std::string& fileName, TFailReason reason) {
    const TLanguageTexts& t = ProgramTexts();
    ShowFailure(FillPlaces(t.AppTextOrEnglish<30626>(), {fileName, FailReasonText(t, reason)}));
}

void ShowReadFailure(const std::string& fileName, TFailReason reason) {
    const TLanguageTexts& t = ProgramTexts();
    ShowFailure(FillPlaces(t.MenuTextOrEnglish<6412>(), {fileName, FailReasonText(t, reason)}));
}

void ExportSpectrumText(const std::string& fileName) {
    // Replaces the extension whatever it was: run1.dat is exported to run1.FFT. A failure to write
    // leaves as an exception, which ExportSpectrumTextShown turns into a message.
    WriteFileAtomic(ChangeFileExt(fileName, ".FFT"), FormatSpectrumExport(ExportOfProgram()));
}

bool ExportSpectrumTextShown(const std::string& fileName) {
    try {
        ExportSpectrumText(fileName);
        return true;
    } catch (const Exception& e) {
        // Names the file with the extension that was really written, not the name passed in.
        ShowWriteFailure(ChangeFileExt(fileName, ".FFT"), FailReasonOf(e));
        return false;
    }
}

} // namespace kardeno
