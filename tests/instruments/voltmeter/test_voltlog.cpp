// The measurement log's plain routines: padding, the header blocks and data
// line of the file and the printout, the tick schedule, the names of the
// settings files beside a log and the log file's write checks.
#include "instruments/voltmeter/voltlog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/resource.h>

namespace kardeno {
namespace {

TLogDisplay Disp(int channel, int display) {
    TLogDisplay d;
    d.Channel = channel;
    d.Display = display;
    d.Hysteresis = 3;
    d.MeasurementCaption = "RMS";
    d.CalculationCaption = "Ch" + std::to_string(channel);
    d.UnitsCaption = "V";
    d.Impedance = 600;
    d.LowValue = -20;
    d.HighValue = 20;
    d.Value = 1.5;
    d.Decimals = 3;
    return d;
}

TLogHeader Header(std::vector<TLogDisplay> displays) {
    TLogHeader h;
    h.MeasuringTime = 1;
    h.Displays = std::move(displays);
    TLogTexts& t = h.Texts;
    t.MeasuringTime = "Time";
    t.Hysteresis = "Hys";
    t.Measurement = "Meas";
    t.Calculation = "Calc";
    t.RelativeTo = "rel";
    t.Impedance = "Imp";
    t.LowValue = "Low";
    t.HighValue = "High";
    t.DateColumn = "Date";
    t.TimeColumn = "Time";
    t.DisplayColumn = "Disp";
    return h;
}

TEST(VoltLogText, PadAndHeadCountCharactersAndKeepOneBlank) {
    EXPECT_EQ(LogPad("ab", 5), "ab   ");
    EXPECT_EQ(LogPad("abcde", 5), "abcde ");          // always at least one blank
    EXPECT_EQ(LogPad("\xC2\xB5s", 4), "\xC2\xB5s  "); // "µs" is two characters
    EXPECT_EQ(LogHead("Time"), "Time" + std::string(29, ' ') + " : ");
    EXPECT_EQ(LogHead(std::string(33, 'x')), std::string(33, 'x') + " : ");
    EXPECT_EQ(LogHead(std::string(40, 'x')), std::string(40, 'x') + " : ");
    // " : " ends in column 36 for every shorter label.
    for (size_t n : {0u, 1u, 20u, 32u})
        EXPECT_EQ(LogHead(std::string(n, 'x')).size(), 36u) << n;
}

TEST(VoltLogText, HeaderGoldenLinesRunInDisplayOrder) {
    // Displays 1 and 2 of channels 1 and 2, in display order.
    TLogHeader h = Header({Disp(1, 1), Disp(2, 1), Disp(1, 2), Disp(2, 2)});
    h.Displays[1].UnitsCaption = "kHz"; // documented as Hz
    h.Displays[2].RelativeMeasuring = true;
    h.Displays[2].RelativeValue = 0.5;
    const std::vector<std::string> lines = LogFileHeader(h);
    ASSERT_EQ(lines.size(), 1u + 6 * 4 + 1);
    EXPECT_EQ(lines[0], "Time" + std::string(29, ' ') + " : 1.00s\t");
    const char* labels[] = {"1,1", "1,2", "2,1", "2,2"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(lines[1 + k].substr(0, 7), std::string("Hys ") + labels[k]) << k;
        EXPECT_EQ(lines[5 + k].substr(0, 8), std::string("Meas ") + labels[k]) << k;
        EXPECT_EQ(lines[21 + k].substr(0, 8), std::string("High ") + labels[k]) << k;
    }
    EXPECT_EQ(lines[1], LogHead("Hys 1,1") + "3.00%\t");
    // Caption, then " (" right-aligned in 36 - 3 characters, units, ")".
    EXPECT_EQ(lines[5], LogHead("Meas 1,1") + "RMS" + std::string(31, ' ') + " (V)\t");
    EXPECT_EQ(lines[6], LogHead("Meas 1,2") + "RMS" + std::string(31, ' ') + " (Hz)\t");
    EXPECT_EQ(lines[9], LogHead("Calc 1,1") + "Ch1\t");
    EXPECT_EQ(lines[11], LogHead("Calc 2,1") + "Ch1" + std::string(28, ' ') + " rel 0.5000\t");
    EXPECT_EQ(lines[13], LogHead("Imp 1,1") + "600.0000\t");
    EXPECT_EQ(lines[17], LogHead("Low 1,1") + "-20.0000\t");
    EXPECT_EQ(lines.back(), "Date          Time          Disp 1,1    Disp 1,2    Disp 2,1    "
                            "Disp 2,2    \t");
}

TEST(VoltLogText, DefaultTextsOpenTheHeaderOnlyAsFarAsNeeded) {
    struct {
        std::array<std::string, 3> def;
        std::vector<std::string> want; // the lines before the measuring time
    } const cases[] = {
        {{"", "", ""}, {}},
        {{"a", "", ""}, {"a\t", "\t"}},
        {{"", "", "c"}, {"\t", "\t", "c\t", "\t"}},
        {{"a", "b", ""}, {"a\t", "b\t", "\t"}},
    };
    for (const auto& c : cases) {
        TLogHeader h = Header({});
        h.DefaultTexts = c.def;
        std::vector<std::string> lines = LogFileHeader(h);
        ASSERT_EQ(lines.size(), c.want.size() + 2) << c.def[0] << c.def[2];
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.want.size()), c.want);
    }
}

TEST(VoltLogText, ReadingsAndDataLine) {
    struct {
        const char* digitText;
        Extended value;
        int decimals;
        const char* want;
    } const cases[] = {
        {"", 123456, 2, "1.2346E05"},  {"", 100000, 2, "1E05"},
        {"", 1e300L, 2, "1E300"},      {"", 99999.5, 1, "99999.5"},
        {"", -250000, 1, "-250000.0"}, // only large positive values go general
        {"", 1.23456, 3, "1.235"},     {"", 2, 0, "2"},
        {"Low", 1.5, 2, "Low"}, // a shown text wins over the value
    };
    for (const auto& c : cases) {
        TLogDisplay d;
        d.DigitText = c.digitText;
        d.Value = c.value;
        d.Decimals = c.decimals;
        EXPECT_EQ(LogValueText(d), c.want) << c.want;
    }
    const TDateTime moment = EncodeDate(2004, 3, 5) + EncodeTime(9, 7, 3, 0);
    TLogDisplay a = Disp(1, 1);
    TLogDisplay b = Disp(2, 1);
    b.Value = 123456;
    const std::string date = LogDateText(0x0300, moment);
    const std::string time = LogTimeText(0x0300, moment);
    EXPECT_EQ(LogDataLine(0x0300, moment, {a, b}),
              LogPad(date, 14) + LogPad(time, 14) + "1.500       1.2346E05   ");
    EXPECT_EQ(time.find('.'), std::string::npos);                   // no hundredths
    EXPECT_EQ(LogDateText(0x7F00, moment), LogDateText(0, moment)); // out of range: style 0
}

// A reading that rests on no whole period is marked with "*" in its column
// (file and printout alike) and the line says why after its columns, each
// note once; a text shown instead of a number carries no mark.
TEST(VoltLogText, ReadingsWithoutAWholePeriodAreMarked) {
    const TDateTime moment = EncodeDate(2004, 3, 5) + EncodeTime(9, 7, 3, 0);
    const std::string why = "Ch1: No whole signal period in the record";
    TLogDisplay rms = Disp(1, 1), mean = Disp(3, 1), hz = Disp(2, 1), other = Disp(1, 2);
    rms.Note = mean.Note = why;
    hz.DigitText = "---";
    hz.Note = why; // no number: nothing to mark
    const std::string head =
        LogPad(LogDateText(0, moment), 14) + LogPad(LogTimeText(0, moment), 14);
    EXPECT_EQ(LogValueText(rms), "1.500*");
    EXPECT_EQ(LogValueText(hz), "---");
    EXPECT_EQ(LogDataLine(0, moment, {rms, other, hz, mean}),
              head + "1.500*      1.500       ---         1.500*      * " + why);
    EXPECT_EQ(LogDataLine(0, moment, {other}), head + "1.500       ");
    const std::vector<std::string> columns = LogLineColumns(0, moment, {rms, other});
    EXPECT_EQ(columns[2], "1.500*");
    EXPECT_EQ(columns[3], "1.500");
}

TEST(VoltLogText, PrintedEntriesMatchTheFileBlocks) {
    TLogHeader h = Header({Disp(1, 1), Disp(2, 1)});
    h.Displays[0].UnitsCaption = "kHz";
    h.Displays[1].RelativeMeasuring = true;
    h.Displays[1].RelativeValue = 2;
    const std::vector<TLogPrintEntry> e = LogPrintEntries(h);
    ASSERT_EQ(e.size(), 1u + 6 * 2);
    EXPECT_EQ(e[0].Label, "Time ");
    EXPECT_EQ(e[0].Value, " : 1.00s");
    EXPECT_EQ(e[3].Label, "Meas 1,1");
    EXPECT_EQ(e[3].Extra, "(Hz)");
    EXPECT_EQ(e[6].Value, " : Ch2");
    EXPECT_EQ(e[6].Extra, "rel 2.0000");
    EXPECT_EQ(LogCaptionColumns(h),
              (std::vector<std::string>{"Date", "Time", "Disp 1,1", "Disp 1,2"}));
}

TEST(VoltLogText, PrintTitlesAndLandscape) {
    EXPECT_EQ(LogPrintTitle("T", "page", 2), "T, page 2");
    EXPECT_EQ(LogPrintTitle("", "page", 1), "Page 1");
    EXPECT_EQ(LogPrintTitle("", "", 3), " 3");
    // (displays x 12 + 24) characters must fit.
    EXPECT_TRUE(LogNeedsLandscape(479, 2, 10));
    EXPECT_FALSE(LogNeedsLandscape(480, 2, 10));
}

TEST(VoltLogSchedule, IntervalAndTimerActions) {
    EXPECT_EQ(LogIntervalFor(1, true), 250);
    EXPECT_EQ(LogIntervalFor(1, false), 1000);
    EXPECT_EQ(LogIntervalFor(0.0005L, false), 1);
    EXPECT_EQ(LogIntervalFor(0.002L, true), 1); // 0.5 ms becomes 1
    using A = TLogTimerAction;
    struct {
        int next;
        uint64_t elapsed;
        Extended interval;
        bool fresh;
        Extended time;
        A want;
    } const cases[] = {
        {1, 249, 250, false, 1, A::None},
        {1, 250, 250, false, 1, A::Due},
        {1, 3000, 1000, false, 1, A::Due}, // late: due, one at a time
        {4, 3000, 1000, false, 1, A::None},
        {1, 100, 200, true, 0.2L, A::NewValues}, // fast log with new values
        {1, 100, 500, true, 0.5L, A::None},      // from 0.5 s only the clock counts
        {1, 100, 200, false, 0.2L, A::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogTimerAction(c.next, c.elapsed, c.interval, c.fresh, c.time), c.want)
            << c.next << " " << c.elapsed;
}

TEST(VoltLogSchedule, TickSteps) {
    struct {
        bool mean;
        uint16_t count;
        bool fresh;
        Extended time;
        bool skipped, write;
        TAcquisitionMode mode;
    } const cases[] = {
        {true, 1, false, 1, true, false, amOneShot},
        {true, 3, true, 1, true, false, amOneShot}, // mean of four first
        {true, 4, false, 1, false, true, amOneShot},
        {false, 1, false, 1, false, true, amOneShot},
        {false, 1, false, 0.2L, false, false, amContinuous}, // nothing new: no line
        {false, 1, true, 0.2L, false, true, amContinuous},
        {true, 1, true, 0.2L, false, true, amContinuous}, // new values need no four
    };
    for (const auto& c : cases) {
        const TLogTickStep s = LogTickStep(c.mean, c.count, c.fresh, c.time);
        EXPECT_EQ(s.Skipped, c.skipped) << c.count << c.fresh;
        EXPECT_EQ(s.WriteLine, c.write) << c.count << c.fresh;
        EXPECT_EQ(s.Mode, c.mode);
    }
}

// Every name the user types gives a log of its own type and the settings
// files of the same name; the typed dots stay, and a name given with one
// of the program's extensions never makes the log take that file's place.
TEST(VoltLogFiles, FileNamesOfATypedName) {
    const TFileExtensions ext{"dat", "geg", "ref", "set"};
    struct {
        const char* typed;
        const char* log;
        const char* base; // of the settings files
    } const cases[] = {
        {"/d/run", "/d/run.log", "/d/run"},
        {"/d/run.log", "/d/run.log", "/d/run"},
        {"/d/run.LOG", "/d/run.LOG", "/d/run"},
        {"/d/Run 2.5 kHz", "/d/Run 2.5 kHz.log", "/d/Run 2.5 kHz"},
        {"/d/Run 2.7 kHz", "/d/Run 2.7 kHz.log", "/d/Run 2.7 kHz"},
        {"/d/run.dat", "/d/run.log", "/d/run"}, // a measurement's data file stays
        {"/d/run.geg", "/d/run.log", "/d/run"},
        {"/d/run.Ref", "/d/run.log", "/d/run"},
        {"/d/run.set", "/d/run.log", "/d/run"},
        {"/d/a.b/run.x", "/d/a.b/run.x.log", "/d/a.b/run.x"},
    };
    for (const auto& c : cases) {
        const TLogFileNames n = LogFileNames(c.typed, "log", ext);
        EXPECT_EQ(n.Log, c.log) << c.typed;
        EXPECT_EQ(n.Settings, std::string(c.base) + ".geg") << c.typed;
        EXPECT_EQ(n.References, std::string(c.base) + ".ref") << c.typed;
        EXPECT_FALSE(n.Clash) << c.typed;
    }
    // A language whose log extension is its settings extension: the settings
    // files would replace the log.
    EXPECT_TRUE(LogFileNames("/d/run", "geg", ext).Clash);
}

TEST(VoltLogFiles, CreateErrorTexts) {
    EXPECT_EQ(LogCreateErrorText(EACCES), "Access denied");
    EXPECT_EQ(LogCreateErrorText(EROFS), "Access denied");
    EXPECT_EQ(LogCreateErrorText(ENOENT), "File not found");
    EXPECT_EQ(LogCreateErrorText(ENOTDIR), "Path not found");
    EXPECT_EQ(LogCreateErrorText(ETXTBSY),
              "Sharing violation: File already open in other application?");
    EXPECT_EQ(LogCreateErrorText(EBADF), "File not open");
    EXPECT_EQ(LogCreateErrorText(ENOSPC).rfind("I/O error ", 0), 0u);
}

// Lines end in CR LF and keep their text in UTF-8, a character that a
// Western 8-bit code page also has (µ, €) as well as one it lacks (→).
TEST(VoltLogFiles, LinesEndInCrLfAndStayUtf8) {
    const std::string name = ::testing::TempDir() + "voltlog_lines.txt";
    int error = -1;
    {
        std::unique_ptr<TLogFile> f = TLogFile::Create(name, error);
        ASSERT_TRUE(f);
        EXPECT_EQ(error, 0);
        f->Write("a");
        f->WriteLine("\xC2\xB5W");
        f->WriteLine("\xE2\x82\xAC\xE2\x86\x92");
        EXPECT_TRUE(f->Close());
    }
    std::ifstream in(name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, "a\xC2\xB5W\r\n\xE2\x82\xAC\xE2\x86\x92\r\n");
    std::remove(name.c_str());
}

TEST(VoltLogFiles, AFullDiskShowsAtTheLineThatDidNotFit) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    int error = -1;
    std::unique_ptr<TLogFile> f = TLogFile::Create("/dev/full", error);
    ASSERT_TRUE(f);
    f->Write("buffered until the line ends");
    EXPECT_THROW(f->WriteLine(), EInOutError);
}

// A line that does not fit whole (a file size limit stands in for a full
// disk) is taken back: the file keeps the whole lines before it, and the
// failure carries the system's cause.
TEST(VoltLogFiles, ALineThatDoesNotFitWholeIsTakenBack) {
    const std::string name = ::testing::TempDir() + "voltlog_full.txt";
    int error = -1;
    std::unique_ptr<TLogFile> f = TLogFile::Create(name, error);
    ASSERT_TRUE(f);
    const std::string line(28, 'x'); // 30 bytes with CR LF
    rlimit kept{};
    getrlimit(RLIMIT_FSIZE, &kept);
    const sighandler_t signalKept = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = kept;
    limit.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    int written = 0;
    try {
        for (; written < 10; ++written)
            f->WriteLine(line);
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 101);
    }
    setrlimit(RLIMIT_FSIZE, &kept);
    signal(SIGXFSZ, signalKept);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(f->LastError(), EFBIG);
    // The next line fits again once there is room, right after the last
    // whole one.
    f->WriteLine("end");
    EXPECT_TRUE(f->Close());
    std::ifstream in(name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, line + "\r\n" + line + "\r\n" + line + "\r\nend\r\n");
    std::remove(name.c_str());
}

TEST(VoltLogFiles, CreateReportsTheSystemError) {
    int error = 0;
    EXPECT_FALSE(TLogFile::Create(::testing::TempDir() + "no/such/dir/x.dat", error));
    EXPECT_EQ(error, ENOENT);
}

} // namespace
} // namespace kardeno
