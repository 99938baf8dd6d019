// The voltmeter's measurement log on the window, on the manual clock: the
// disk log against golden lines, its tick schedule, the settings files
// beside it, write failures, re-entry, and the printed log on the PDF
// printer.
#include "dialogs/message.h"
#include "dialogs/strinput.h"
#include "instruments/files/printdlg.h"
#include "instruments/voltmeter/voltlog.h"
#include "platform/application.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "voltwindow_fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>

#include <csignal>

namespace kardeno::test {
namespace {

namespace fs = std::filesystem;

// The fixture language: short words, so that the golden lines stay readable.
class LogTexts : public TTestTextSource {
public:
    std::map<int32_t, std::string> App{{750, "Input"},
                                       {5298, "Data|*.dat"},
                                       {5420, "dat"},
                                       {5424, "geg"},
                                       {5428, "ref"},
                                       {6765, "OK"},
                                       {6796, "Cancel"},
                                       {6951, "Stop"},
                                       {28927, "page"},
                                       {29038, "Time"},
                                       {29149, "Meas"},
                                       {29260, "Calc"},
                                       {29371, "rel"},
                                       {29482, "Imp"},
                                       {29593, "Low"},
                                       {29704, "High"},
                                       {29815, "Date"},
                                       {29926, "Clock"},
                                       {30037, "Disp"},
                                       {30148, "Landscape?"},
                                       {30259, "Printing"},
                                       {30370, "Writing"},
                                       {31369, "Title"},
                                       {31702, "Hys"},
                                       {33034, "Save log"},
                                       {37030, "Log"},
                                       {37081, "Write error"},
                                       {37132, "Not written"},
                                       {48600, "%1 exists"},
                                       {48721, "These exist:\n%1"},
                                       {49800, "Logs|*.log"},
                                       {49861, "log"},
                                       {30626, "File %1 not written: %2."},
                                       {53200, "Log %1 not written: %2. Stopped."},
                                       {53401, "Log %1 not written: %2. Not started."},
                                       {53602, "End?"}};
    std::string AppText(int32_t offset) const override {
        auto it = App.find(offset);
        return it == App.end() ? "a" + std::to_string(offset) : it->second;
    }
    std::string MenuText(int32_t offset) const override { return "m" + std::to_string(offset); }
};

// A log file that refuses every line after the first Good ones: the disk
// is full.
class TRefusingLogFile : public TLogFile {
public:
    explicit TRefusingLogFile(int good) : Good(good) {}
    int Good;

protected:
    int Put(std::string_view) override { return Good-- > 0 ? 0 : ENOSPC; }
};

class TLogVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    int Ticks = 0;
    std::vector<TAcquisitionMode> ModeAfterTick;
    int RefuseAfter = -1; // lines the log file takes; -1: a real file
    // Whether the settings file beside the log existed when the log closed.
    std::function<void()> OnLogClosed;
    void LogTick(TMessage& m) override {
        TVoltMeter::LogTick(m);
        ++Ticks;
        if (TLauncherServices* s = LauncherServices())
            ModeAfterTick.push_back(s->Setting->amAcquisitionMode());
    }
    std::unique_ptr<TLogFile> CreateLogFile(const std::string& name, int& error) override;
};

// A real log file that tells when it closes.
class TWatchedLogFile : public TLogFile {
public:
    std::unique_ptr<TLogFile> Inner;
    std::function<void()> Closed;
    bool Close() override {
        const bool ok = Inner->Close();
        if (Closed) Closed();
        Closed = nullptr;
        return ok;
    }

protected:
    int Put(std::string_view bytes) override {
        std::string copy(bytes);
        // Straight through the real file's line writer.
        if (copy.size() >= 2) copy.resize(copy.size() - 2);
        try {
            Inner->WriteLine(copy);
        } catch (const EInOutError&) {
            return Inner->LastError();
        }
        return 0;
    }
};

std::unique_ptr<TLogFile> TLogVoltMeter::CreateLogFile(const std::string& name, int& error) {
    if (RefuseAfter >= 0) {
        error = 0;
        return std::make_unique<TRefusingLogFile>(RefuseAfter);
    }
    std::unique_ptr<TLogFile> real = TVoltMeter::CreateLogFile(name, error);
    if (!real || !OnLogClosed) return real;
    auto watched = std::make_unique<TWatchedLogFile>();
    watched->Inner = std::move(real);
    watched->Closed = OnLogClosed;
    return watched;
}

// Acts once a form found by find shows (inside its modal loop).
void WhenShown(std::function<TForm*()> find, std::function<void(TForm*)> act) {
    Later([find, act] {
        TForm* f = find();
        if (f && f->Visible())
            act(f);
        else
            WhenShown(find, act);
    });
}

// The message dialog showing with that caption (and first line).
TMessageDialog* ShownBox(const std::string& caption, const std::string& line = {}) {
    for (TForm* f : detail::AllForms())
        if (auto* m = dynamic_cast<TMessageDialog*>(f);
            m && m->Visible() && m->Caption() == caption &&
            (line.empty() || m->MessageLine1->Caption() == line))
            return m;
    return nullptr;
}

// The question the status box's Stop asks.
TMessageDialog* StopQuestion() {
    return ShownBox("Log", "End?");
}

// Stop pressed in the status box and the question answered with Stop.
void StopTheLog(TForm* status) {
    WhenShown([]() -> TForm* { return StopQuestion(); },
              [](TForm* q) { static_cast<TMessageDialog*>(q)->OKButton->Click(); });
    static_cast<TMessageDialog*>(status)->CancelButton->Click();
}

// Files of this process may not grow beyond bytes while it lives (a write
// past the limit fails as on a full disk).
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FKept);
        FSignal = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FKept;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FKept);
        signal(SIGXFSZ, FSignal);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FKept{};
    sighandler_t FSignal = SIG_DFL;
};

std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    EXPECT_EQ(at, bytes.size()) << "the last line has no CR LF";
    return lines;
}

class VoltLog : public VoltWindowFixture<TLogVoltMeter> {
protected:
    VoltLog() : VoltWindowFixture(Texts) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        Make(2);
        // The window's own window is made now, as a shown window's is: one
        // first made while the status box runs would be made transient for
        // it, and the status box is transient for the window.
        Window->Widget();
        ShowOnly({{1, 1}, {2, 1}, {1, 2}, {2, 2}});
        Window->rMeasuringTime = 1;
        Window->Analysis.bMeanValues = false;
        Services->asApplicationSetting->SetwDateTimeFormatIndex(0x0300);
        Driver->SetrTrigTimeOut(2.5);
        Live().SetamAcquisitionMode(amContinuous);
        Log = TempDir + "run.log";
    }
    // Only these (channel, display) pairs visible.
    void ShowOnly(std::vector<std::pair<int, int>> shown) {
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                Window->DisplayGroups[c][d].Display->SetVisible(false);
        for (auto [c, d] : shown)
            Window->DisplayGroups[c][d].Display->SetVisible(true);
    }
    // Runs the disk log into name; during runs inside the status box, which
    // is then stopped (unless during ended it).
    void RunDiskLog(const std::string& name, std::function<void()> during) {
        Dialogs.AnswerFile(name);
        WhenShown([]() -> TForm* { return ShownBox("Log"); },
                  [during](TForm* box) {
                      if (during) during();
                      if (box->Visible()) StopTheLog(box);
                  });
        Window->SaveAquisitionClick(nullptr);
    }
    // The state every log command gives back.
    void ExpectRestored() {
        EXPECT_EQ(Window->LogTarget(), 0);
        EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
        EXPECT_EQ(Driver->rTrigTimeOut(), 2.5);
        EXPECT_FALSE(Window->MeasurementTimer->Enabled());
        EXPECT_EQ(Window->LogDialog, nullptr);
    }
    std::vector<std::string> DataLines(const std::string& name) {
        std::vector<std::string> lines = CrLfLines(ReadAll(name));
        auto caption = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("Date ", 0) == 0; });
        EXPECT_NE(caption, lines.end());
        if (caption == lines.end()) return {};
        return {caption + 1, lines.end()};
    }

    LogTexts Texts;
    std::string Log;
};

// ------------------------------------------------------------ the log file

// The status box of a running log stands clear of every read-out the
// voltmeter shows, wherever the window stands: below it, above it at the
// screen's foot, under the read-outs of a window as high as the screen.
TEST_F(VoltLog, TheStatusBoxCoversNoReadOut) {
    ShowOnly({{1, 1}, {1, 2}, {1, 3}});
    Window->Show();
    // The screen, as the program keeps it for placing its boxes.
    const TRect screen = Screen.WorkAreaRect();
    const TRect keptClip = ScreenClipRect;
    TAtExit restore{[keptClip] { ScreenClipRect = keptClip; }};
    ScreenClipRect = screen;
    const int w = Window->Width(), h = Window->Height();
    ASSERT_GT(screen.Height(), h + 200);
    const TRect places[] = {Bounds(screen.Left, screen.Top, w, h),
                            Bounds(screen.Left + 100, screen.Bottom - h - 40, w, h),
                            Bounds(screen.Left, screen.Top, w, screen.Height() - 40)};
    for (const TRect& place : places) {
        SCOPED_TRACE(std::to_string(place.Top) + " " + std::to_string(place.Height()));
        Window->SetBounds(place.Left, place.Top, place.Width(), place.Height());
        Window->ArrangeDisplays();
        Application.ProcessMessages();
        TRect box;
        std::vector<TRect> readOuts;
        RunDiskLog(Log, [&] {
            TForm* f = ShownBox("Log");
            // The box with the window system's title bar above it.
            box = Bounds(f->Left(), f->Top(), f->Width(), f->Height() + 40);
            for (int d = 1; d <= 3; ++d) {
                const TVoltDisplayGroup& g = Window->DisplayGroups[1][d];
                for (const TControl* part : {static_cast<const TControl*>(g.Display),
                                             static_cast<const TControl*>(g.Indicator)}) {
                    const TPoint p =
                        part->Parent()->ClientToScreen(TPoint(part->Left(), part->Top()));
                    readOuts.push_back(Bounds(p.X, p.Y, part->Width(), part->Height()));
                }
            }
        });
        ASSERT_EQ(readOuts.size(), 6u);
        for (const TRect& r : readOuts)
            EXPECT_FALSE(box.Left < r.Right && r.Left < box.Right && box.Top < r.Bottom &&
                         r.Top < box.Bottom)
                << "box " << box.Left << "," << box.Top << " " << box.Width() << "x" << box.Height()
                << " over " << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
        ExpectRestored();
    }
}

TEST_F(VoltLog, FileHeaderAndLinesAgainstGoldenLines) {
    // As shown: 1.5 kHz logs as 1500 Hz, a reading beyond 100000 keeps all
    // its digits.
    Window->DisplayGroups[2][1].Display->SetReading(1.5L, "kHz");
    Window->DisplayGroups[1][1].Display->SetDigitValue(123456);
    Window->DisplayGroups[1][2].Display->SetDigitText("Low");
    RunDiskLog(Log, nullptr);
    const std::vector<std::string> lines = CrLfLines(ReadAll(Log));
    ASSERT_GE(lines.size(), 27u);
    // A 4-character label at 1 s.
    EXPECT_EQ(lines[0], "Time" + std::string(29, ' ') + " : 1.00s\t");
    // Every block runs 1,1 1,2 2,1 2,2.
    const char* labels[] = {" 1,1 ", " 1,2 ", " 2,1 ", " 2,2 "};
    for (int block = 0; block < 6; ++block)
        for (int k = 0; k < 4; ++k)
            EXPECT_NE(lines[1 + block * 4 + k].find(labels[k]), std::string::npos)
                << lines[1 + block * 4 + k];
    EXPECT_EQ(lines[6].substr(0, 8), "Meas 1,2");
    EXPECT_EQ(lines[6].substr(lines[6].size() - 5), "(Hz)\t"); // "k" + Hz documented as Hz
    EXPECT_EQ(lines[25], "Date          Clock         Disp 1,1    Disp 1,2    Disp 2,1    "
                         "Disp 2,2    \t");
    // The data line: date and time padded to 14, values to 12, no TAB.
    const std::string& data = lines[26];
    const TDateTime now = Now();
    EXPECT_EQ(data.substr(0, 28),
              LogPad(LogDateText(0x0300, now), 14) + LogPad(LogTimeText(0x0300, now), 14));
    EXPECT_EQ(data.substr(28, 24), "123456      1500        ");
    EXPECT_EQ(data.substr(52, 12), "Low         ");
    EXPECT_EQ(data.find('\t'), std::string::npos);
    ExpectRestored();
}

TEST_F(VoltLog, NoVisibleDisplayStillLogsDateAndTime) {
    ShowOnly({});
    Services->asApplicationSetting->SetstrDefText1("Lab 3");
    RunDiskLog(Log, nullptr);
    const std::vector<std::string> lines = CrLfLines(ReadAll(Log));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Lab 3\t");
    EXPECT_EQ(lines[1], "\t");
    EXPECT_EQ(lines[3], "Date          Clock         \t");
    EXPECT_EQ(lines[4].size(), 28u);
}

// ------------------------------------------------------------ the schedule

TEST_F(VoltLog, OneSecondWithMeanValuesTicksEvery250msAndLogsOncePerSecond) {
    Window->Analysis.bMeanValues = true;
    RunDiskLog(Log, [this] {
        EXPECT_EQ(Window->LogIntervalMs, 250);
        Clock.Advance(1000);
    });
    EXPECT_EQ(Window->Ticks, 4);
    EXPECT_EQ(std::count(Window->ModeAfterTick.begin(), Window->ModeAfterTick.end(), amOneShot), 4);
    EXPECT_EQ(DataLines(Log).size(), 2u); // the first at once, then one per second
}

TEST_F(VoltLog, FastLogWritesOnlyForNewValues) {
    Window->rMeasuringTime = 0.2L;
    RunDiskLog(Log, [this] {
        Clock.Advance(1000); // five ticks, nothing new
        EXPECT_EQ(Window->Ticks, 5);
        EXPECT_EQ(Window->ModeAfterTick.back(), amContinuous);
        Window->Analysis.bNewDisplayValues = true;
        Clock.Advance(50); // new values are sent at the next timer event
    });
    EXPECT_EQ(DataLines(Log).size(), 2u);
    EXPECT_FALSE(Window->Analysis.bNewDisplayValues);
}

TEST_F(VoltLog, HalfAMillisecondGivesOneMillisecond) {
    Window->rMeasuringTime = 0.0005L;
    RunDiskLog(Log, [this] { EXPECT_EQ(Window->LogIntervalMs, 1); });
}

TEST_F(VoltLog, ALateTickIsCaughtUpOnePerTimerEvent) {
    RunDiskLog(Log, [this] {
        Clock.Wait(3000); // the clock jumps; no timer ran
        Clock.Advance(0); // the late timer event: ticks 1 to 3 are due, one is sent
        EXPECT_EQ(Window->Ticks, 1);
        EXPECT_EQ(Window->NextLogTick, 2);
        for (int event = 2; event <= 3; ++event) {
            Clock.Advance(50);
            EXPECT_EQ(Window->Ticks, event);
            EXPECT_EQ(Window->NextLogTick, event + 1);
        }
        Clock.Advance(50);
        EXPECT_EQ(Window->Ticks, 3); // caught up: the fourth is due at 4 s
    });
    EXPECT_EQ(DataLines(Log).size(), 4u);
}

// ------------------------------------------------------------ the settings files beside the
// log

TEST_F(VoltLog, SettingsFilesAreWrittenBesideTheLogAfterItClosed) {
    bool settingsAtClose = true;
    Window->OnLogClosed = [&] { settingsAtClose = fs::exists(TempDir + "run.geg"); };
    ASSERT_EQ(Live().amAcquisitionMode(), amContinuous);
    // As the log's stepped records leave the settings of the last one.
    Services->MeasurementSetting->SetamAcquisitionMode(amHold);
    RunDiskLog(Log, nullptr);
    EXPECT_FALSE(settingsAtClose);
    const std::string settings = ReadAll(TempDir + "run.geg");
    EXPECT_NE(settings.find("[Mode]"), std::string::npos);
    // The mode the user had, not the held one the log steps.
    EXPECT_NE(settings.find("AcquisitionMode=Continuous"), std::string::npos);
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(Services->MeasurementSetting->amAcquisitionMode(), amHold);
    EXPECT_NE(settings.find("[Voltmeter]"), std::string::npos);
    EXPECT_TRUE(fs::exists(TempDir + "run.ref"));
    EXPECT_NE(Services->MeasurementSetting->VoltLogStopMoment(), 0);
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// The log's own type in the folder last used for logs (the voltmeter's
// folder until one was used); a name given with a measurement's or a
// settings file's extension writes a log of its own beside them.
TEST_F(VoltLog, TheDialogOffersLogsInTheirOwnFolder) {
    const std::string logs = TempDir + "logs/";
    fs::create_directory(logs);
    Services->asApplicationSetting->SetstrVoltDataDir(TempDir);
    for (const char* typed : {"run.geg", "run.dat"}) {
        RunDiskLog(logs + typed, nullptr);
        EXPECT_EQ(ReadAll(logs + "run.log").rfind("Time ", 0), 0u) << typed;
        EXPECT_FALSE(fs::exists(logs + "run.dat")) << typed;
        EXPECT_NE(ReadAll(logs + "run.geg").find("[Mode]"), std::string::npos) << typed;
        EXPECT_TRUE(fs::exists(logs + "run.ref")) << typed;
        ExpectRestored();
        // The second time the files are there: asked once, naming them.
        Dialogs.Answers.push_back(IDYES);
    }
    const auto dialogs = Dialogs.CallsOf(TRecordingDialogService::kSaveFile);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].File.Filter, "Logs|*.log");
    EXPECT_EQ(dialogs[0].File.DefaultExt, "log");
    EXPECT_EQ(dialogs[0].File.InitialDir, TempDir);
    EXPECT_EQ(dialogs[1].File.InitialDir, logs);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text,
              "These exist:\n" + logs + "run.log\n" + logs + "run.geg\n" + logs + "run.ref");
}

// Where names tell case, "run.LOG" is a log of its own; its settings files
// go beside it.
TEST_F(VoltLog, ALogInOtherCapitalsKeepsItsSettingsFiles) {
    const std::string name = TempDir + "run.LOG";
    RunDiskLog(name, nullptr);
    EXPECT_EQ(ReadAll(name).rfind("Time ", 0), 0u);
    EXPECT_NE(ReadAll(TempDir + "run.geg").find("[Mode]"), std::string::npos);
    EXPECT_TRUE(fs::exists(TempDir + "run.ref"));
    EXPECT_TRUE(Dialogs.Boxes.empty());
    ExpectRestored();
}

TEST_F(VoltLog, AReadOnlyDirectoryGivesAccessDeniedAndLeavesNoFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    const std::string dir = TempDir + "ro/";
    fs::create_directory(dir);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    Dialogs.AnswerFile(dir + "run.dat");
    Window->SaveAquisitionClick(nullptr);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Access denied");
    EXPECT_TRUE(fs::is_empty(dir));
    chmod(dir.c_str(), 0755);
    ExpectRestored();
}

// ------------------------------------------------------------ write failures

TEST_F(VoltLog, AHeaderThatCannotBeWrittenStartsNoLog) {
    Window->RefuseAfter = 3;
    Dialogs.AnswerFile(Log);
    Window->SaveAquisitionClick(nullptr);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Log " + Log + " not written: m12077. Not started.");
    EXPECT_EQ(Window->Ticks, 0);
    EXPECT_FALSE(fs::exists(TempDir + "run.geg")); // the log never started
    ExpectRestored();
}

TEST_F(VoltLog, ALineThatCannotBeWrittenEndsTheLogAndTheSettingsAreStillWritten) {
    // The header goes through and the first data line does not: one message
    // names the log and the cause, the log ends without its status box, and
    // the settings files are written as after Stop.
    Window->RefuseAfter = 26;
    Dialogs.AnswerFile(Log);
    Window->SaveAquisitionClick(nullptr);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Log " + Log + " not written: m12077. Stopped.");
    EXPECT_TRUE(Window->bLogWriteError);
    EXPECT_EQ(Window->Ticks, 0);
    EXPECT_TRUE(fs::exists(TempDir + "run.geg"));
    EXPECT_TRUE(fs::exists(TempDir + "run.ref"));
    ExpectRestored();
}

TEST_F(VoltLog, AFailedLineInsideTheLogPressesStop) {
    // The window shows, as it does whenever its log buttons are pressed.
    Window->Show();
    ASSERT_TRUE(Window->Visible());
    ShowOnly({{1, 1}, {2, 1}, {1, 2}, {2, 2}}); // the layout of the show set its own
    Window->RefuseAfter = 27;                   // the header and the first line
    Dialogs.AnswerFile(Log);
    WhenShown([]() -> TForm* { return ShownBox("Log"); }, [&](TForm*) { Clock.Advance(1000); });
    Window->SaveAquisitionClick(nullptr); // returns: the error ended the log, unasked
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Log " + Log + " not written: m12077. Stopped.");
    EXPECT_EQ(Window->Ticks, 1); // the failing tick: the log ended there
    EXPECT_TRUE(fs::exists(TempDir + "run.geg"));
    ExpectRestored();
}

// A disk that fills up while the log runs (a file size limit stands in for
// it): one message names the log and the cause, the file holds whole lines
// only, and the settings files that do not fit beside it are not told of a
// second time.
TEST_F(VoltLog, AFullDiskIsOneMessageAndTheLinesStayWhole) {
    // Room for the header and three and a half lines of a log like it.
    const std::string probe = TempDir + "probe.log";
    RunDiskLog(probe, nullptr);
    const std::string header = ReadAll(probe);
    const size_t lineBytes = DataLines(probe).at(0).size() + 2;
    const size_t room = header.size() - lineBytes + 3 * lineBytes + lineBytes / 2;
    Dialogs.Clear();
    {
        TFileSizeLimit limit(room);
        RunDiskLog(Log, [this] {
            for (int s = 0; s < 100 && !Window->bLogWriteError; ++s)
                Clock.Advance(1000);
        });
    }
    ASSERT_TRUE(Window->bLogWriteError);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Log " + Log + " not written: m12077. Stopped.");
    const std::string bytes = ReadAll(Log);
    EXPECT_LE(bytes.size(), room);
    const std::vector<std::string> lines = DataLines(Log); // every line ends in CR LF
    EXPECT_EQ(lines.size(), 3u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), lines[0].size()) << line;
    ExpectRestored();
}

// The status box stays on top while the user types elsewhere: Enter and
// Escape reaching it (or its question) end nothing; its Stop asks first and
// ends the log only when the question is answered with Stop.
TEST_F(VoltLog, EnterAndEscapeOnTheStatusBoxEndNothingUnasked) {
    Dialogs.AnswerFile(Log);
    struct Key {
        int status, question; // typed into the status box, then into its question
    };
    std::vector<bool> asked;
    int linesWhileAsked = 0;
    WhenShown([]() -> TForm* { return ShownBox("Log"); },
              [&](TForm* status) {
                  for (const Key k :
                       {Key{Qt::Key_Escape, Qt::Key_Escape}, Key{Qt::Key_Return, Qt::Key_Return},
                        Key{Qt::Key_Escape, Qt::Key_Return}, Key{Qt::Key_Return, Qt::Key_Escape}}) {
                      bool shown = false;
                      WhenShown([]() -> TForm* { return StopQuestion(); },
                                [&, k](TForm* q) {
                                    shown = true;
                                    // The log goes on while it asks.
                                    Clock.Advance(1000);
                                    ++linesWhileAsked;
                                    q->SetActive(true);
                                    PressKey(q->Widget(), k.question);
                                });
                      status->SetActive(true);
                      PressKey(status->Widget(), k.status);
                      asked.push_back(shown);
                      ASSERT_TRUE(status->Visible());
                      ASSERT_EQ(Window->LogTarget(), 2);
                  }
                  StopTheLog(status);
              });
    Window->SaveAquisitionClick(nullptr);
    EXPECT_EQ(asked, std::vector<bool>(4, true));
    EXPECT_EQ(DataLines(Log).size(), 1u + linesWhileAsked);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    ExpectRestored();
}

TEST_F(VoltLog, ATickAfterAWriteErrorHoldsAndStopsTheTimer) {
    RunDiskLog(Log, [this] {
        Window->bLogWriteError = true;
        Clock.Advance(1000);
        EXPECT_EQ(Live().amAcquisitionMode(), amHold);
        EXPECT_FALSE(Window->MeasurementTimer->Enabled());
        EXPECT_EQ(Window->Ticks, 1);
    });
    EXPECT_EQ(DataLines(Log).size(), 1u);
}

// ------------------------------------------------------------ re-entry

TEST_F(VoltLog, ALogCommandDuringALogReturnsAtOnce) {
    RunDiskLog(Log, [this] {
        Window->bLogTickBusy = true;
        Window->SaveAquisitionClick(nullptr);
        Window->PrintAquisitionClick(nullptr);
        EXPECT_TRUE(Window->bLogTickBusy);
        EXPECT_EQ(Window->LogTarget(), 2);
        Window->bLogTickBusy = false;
    });
    EXPECT_EQ(Dialogs.CallsOf(TRecordingDialogService::kSaveFile).size(), 1u);
    ExpectRestored();
}

TEST_F(VoltLog, TerminateEndsTheLogLikeStop) {
    RunDiskLog(Log, [] { Application.Terminate(); });
    EXPECT_EQ(DataLines(Log).size(), 1u);
    EXPECT_TRUE(fs::exists(TempDir + "run.geg"));
    EXPECT_TRUE(fs::exists(TempDir + "run.ref"));
    ExpectRestored();
}

// The program's end ends a running log whole from inside its status box
// (where, the display gone, the box's loop never returns): the log closed,
// its settings files beside it; the box's own end then finds nothing left
// to write.
TEST_F(VoltLog, TheProgramsEndEndsARunningLogWhole) {
    RunDiskLog(Log, [this] {
        Window->EndLog();
        EXPECT_FALSE(Window->MeasurementTimer->Enabled());
        EXPECT_EQ(Window->LogFile, nullptr);
        EXPECT_EQ(DataLines(Log).size(), 1u);
        EXPECT_NE(ReadAll(TempDir + "run.geg").find("[Voltmeter]"), std::string::npos);
        EXPECT_TRUE(fs::exists(TempDir + "run.ref"));
        fs::remove(TempDir + "run.ref");
        Window->EndLog(); // a second end: nothing
    });
    EXPECT_FALSE(fs::exists(TempDir + "run.ref"));
    EXPECT_TRUE(Dialogs.Boxes.empty());
    ExpectRestored();
}

// ------------------------------------------------------------ the printed log

class VoltPrintLog : public VoltLog {
protected:
    void SetUp() override {
        VoltLog::SetUp();
        OldPrinter = SetPrinter(std::make_unique<TPrinter>(nullptr));
        Printer()->SetPdfDirectory(TempDir + "pdf");
        Hardcopy = Create<THardcopyDlg>(nullptr);
        Hardcopy->AfterConstruction();
        StringInputDlg = new TStringInputDlg(nullptr);
        StringInputDlg->AfterConstruction();
    }
    void TearDown() override {
        StringInputDlg->Free();
        StringInputDlg = nullptr;
        Hardcopy->Free();
        SetPrinter(std::move(OldPrinter));
        VoltLog::TearDown();
    }
    // Answers the hard-copy dialog and the title box, then runs during in
    // the status box and stops it.
    void RunPrintLog(const std::string& title, std::function<void()> during) {
        WhenShown([]() -> TForm* { return HardcopyDlg; },
                  [](TForm* f) { f->SetModalResult(mrOk); });
        WhenShown([]() -> TForm* { return StringInputDlg; },
                  [this, title, during](TForm*) {
                      TitleMax = StringInputDlg->InputEdit->MaxLength();
                      StringInputDlg->InputEdit->SetText(title);
                      StringInputDlg->SetModalResult(mrOk);
                      WhenShown([]() -> TForm* { return ShownBox("Log"); },
                                [during](TForm* box) {
                                    if (during) during();
                                    StopTheLog(box);
                                });
                  });
        Window->PrintAquisitionClick(nullptr);
    }
    std::vector<std::string> PdfFiles() {
        std::vector<std::string> names;
        if (fs::exists(TempDir + "pdf"))
            for (const auto& e : fs::directory_iterator(TempDir + "pdf"))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<TPrinter> OldPrinter;
    THardcopyDlg* Hardcopy = nullptr;
    int TitleMax = 0;
};

TEST_F(VoltPrintLog, ANarrowPageAsksForLandscape) {
    std::vector<std::pair<int, int>> all;
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            all.emplace_back(c, d);
    ShowOnly(all); // 168 characters do not fit an upright A4 page
    std::string asked;
    WhenShown([]() -> TForm* { return HardcopyDlg; }, [](TForm* f) { f->SetModalResult(mrOk); });
    WhenShown([]() -> TForm* { return ShownBox("Log"); },
              [&](TForm* box) {
                  auto* m = static_cast<TMessageDialog*>(box);
                  asked = m->MessageLine1->Caption();
                  m->CancelButton->Click();
              });
    Window->PrintAquisitionClick(nullptr);
    EXPECT_EQ(asked, "Landscape?");
    EXPECT_TRUE(PdfFiles().empty());
    EXPECT_EQ(Printer()->Orientation(), poPortrait);
    ExpectRestored();
}

TEST_F(VoltPrintLog, EveryPageAfterTheFirstIsAJobOfItsOwn) {
    Window->rMeasuringTime = 0.01L; // a line per 50 ms tick with new values
    RunPrintLog("T", [this] {
        for (int i = 0; i < 200; ++i) {
            Window->Analysis.bNewDisplayValues = true;
            Clock.Advance(50);
        }
    });
    EXPECT_EQ(TitleMax, 40);
    EXPECT_EQ(Window->PrintTitle, "T");
    EXPECT_GE(Window->PrintJobNumber, 2);
    const std::vector<std::string> files = PdfFiles();
    ASSERT_EQ(files.size(), static_cast<size_t>(Window->PrintJobNumber));
    EXPECT_EQ(files[0].rfind("T, page 1_", 0), 0u) << files[0];
    EXPECT_EQ(files[1].rfind("T, page 2_", 0), 0u) << files[1];
    EXPECT_EQ(Window->HeaderPageNumber, 1); // the header fitted the first page
    // Each job, the first with the header included, is one page.
    const std::regex page("/Type\\s*/Page[^s]");
    for (const std::string& f : files) {
        const std::string pdf = ReadAll(TempDir + "pdf/" + f);
        EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page),
                                std::sregex_iterator()),
                  1)
            << f;
    }
    ExpectRestored();
}

// The program's end ends the print job of a running printed log: its page
// is printed, not lost with the program.
TEST_F(VoltPrintLog, TheProgramsEndPrintsTheLogsPage) {
    RunPrintLog("T", [this] {
        Window->EndLog();
        EXPECT_FALSE(Printer()->Printing());
        EXPECT_EQ(PdfFiles().size(), 1u);
    });
    EXPECT_EQ(PdfFiles().size(), 1u);
    ExpectRestored();
}

TEST_F(VoltPrintLog, AnEmptyTitleGivesThePageWordUpperCased) {
    RunPrintLog("", nullptr);
    const std::vector<std::string> files = PdfFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("Page 1_", 0), 0u) << files[0];
}

TEST_F(VoltPrintLog, NoVisibleDisplayPrintsNothingAndRestores) {
    ShowOnly({});
    Window->PrintAquisitionClick(nullptr); // no dialog shows
    EXPECT_TRUE(Hardcopy->bTextPrint);
    EXPECT_TRUE(PdfFiles().empty());
    ExpectRestored();
}

} // namespace
} // namespace kardeno::test
