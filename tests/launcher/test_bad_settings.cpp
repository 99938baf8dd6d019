// Bad settings files as a user meets them on the program's own forms, by
// every way a settings file comes in: a measurement's settings file (File >
// Open measurement), File > Open settings, the start-up settings file of the
// program ini and the file named on the command line. Each bad file gives
// one message that names the file and the cause; a file that cannot be a
// settings file changes nothing (the live settings, the record, the
// acquisition mode; no progress window stays), and one with numbers the
// program cannot use is read with their defaults, the keys named.
#include "program_fixture.h"

#include "core/write_blocker.h"
#include "instruments/files/setfiles.h"
#include "instruments/scope/scope.h"
#include "platform/menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {
namespace bad_settings {

enum class TInput { Empty, Random, Truncated, Huge, NaN, MinusInf, NoReadRights, Folder };
enum class TWay { Measurement, OpenSettings, StartupFile, CommandLine };

const char* Name(TInput i) {
    constexpr const char* names[] = {"Empty", "Random",   "Truncated",    "Huge",
                                     "NaN",   "MinusInf", "NoReadRights", "Folder"};
    return names[static_cast<int>(i)];
}
const char* Name(TWay w) {
    constexpr const char* names[] = {"Measurement", "OpenSettings", "StartupFile", "CommandLine"};
    return names[static_cast<int>(w)];
}

// A number the program cannot use puts the key's default in place: the file
// is read, the key named.
bool ReadWithDefaults(TInput i) {
    return i == TInput::Huge || i == TInput::NaN || i == TInput::MinusInf;
}

// What the message must name besides the file. A measurement's settings file
// cut to a third still holds the sections every settings file has, but not
// all of its settings.
std::string Cause(TWay w, TInput i) {
    switch (i) {
    case TInput::Truncated:
        return w == TWay::Measurement ? "it lacks some of its settings" : "the data are unusable";
    case TInput::Huge:
    case TInput::MinusInf:
        return "Ch1/Offset";
    case TInput::NaN:
        return "Ch1/Gain";
    case TInput::NoReadRights:
        return "permission was refused";
    case TInput::Folder:
        return "it is a folder, not a file";
    default:
        return "the data are unusable";
    }
}

// Reading as a user without the rights of root: file access is checked as
// "nobody" while it lives (root's override of file modes goes with its
// file system user).
class TAsPlainUser {
public:
    TAsPlainUser() : Was(setfsuid(65534)) {}
    ~TAsPlainUser() { setfsuid(Was); }
    TAsPlainUser(const TAsPlainUser&) = delete;
    TAsPlainUser& operator=(const TAsPlainUser&) = delete;

private:
    int Was;
};

// The live settings as their file shows them, without the moments (a read
// takes them to whole seconds) and the acquisition mode (checked apart).
std::string Snapshot(const TSettings& s, const std::string& dir) {
    TSettings copy;
    s.CopyTo(copy);
    copy.SetMeasureMoment(0);
    copy.SetVoltLogStartMoment(0);
    copy.SetVoltLogStopMoment(0);
    copy.SetamAcquisitionMode(amContinuous);
    const std::string name = dir + "/snapshot.ini";
    EXPECT_TRUE(copy.WriteSettingsFile(name));
    return ReadFileBytes(name);
}

// text with the value of key in section replaced.
std::string WithValue(std::string text, const std::string& section, const std::string& key,
                      const std::string& value) {
    const size_t at = text.find("[" + section + "]");
    EXPECT_NE(at, std::string::npos) << section;
    const size_t k = text.find("\n" + key + "=", at);
    EXPECT_NE(k, std::string::npos) << key;
    const size_t from = k + key.size() + 2;
    text.replace(from, text.find_first_of("\r\n", from) - from, value);
    return text;
}

class BadSettings : public ProgramFixture,
                    public ::testing::WithParamInterface<std::tuple<TWay, TInput>> {
protected:
    TWay Way() const { return std::get<0>(GetParam()); }
    TInput Input() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        ProgramFixture::SetUp();
        // Readable for the plain user the unreadable rows read as.
        chmod(TempDir.c_str(), 0755);
    }

    // The bad file made from good, a whole settings file.
    void MakeBad(const std::string& path, const std::string& good) {
        std::filesystem::remove_all(path);
        switch (Input()) {
        case TInput::Empty:
            PutBytes(path, "");
            break;
        case TInput::Random: {
            std::string random(4096, '\0');
            uint32_t seed = 5;
            for (char& c : random) {
                seed = seed * 1103515245u + 12345u;
                c = static_cast<char>(seed >> 16);
            }
            PutBytes(path, random);
            break;
        }
        case TInput::Truncated:
            PutBytes(path, good.substr(0, good.size() / 3));
            break;
        case TInput::Huge:
            PutBytes(path, WithValue(good, "Ch1", "Offset", "1e308"));
            break;
        case TInput::NaN:
            PutBytes(path, WithValue(good, "Ch1", "Gain", "NaN"));
            break;
        case TInput::MinusInf:
            PutBytes(path, WithValue(good, "Ch1", "Offset", "-inf"));
            break;
        case TInput::NoReadRights:
            PutBytes(path, good);
            chmod(path.c_str(), 0200);
            break;
        case TInput::Folder:
            std::filesystem::create_directory(path);
            break;
        }
    }
    static void PutBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    void ExpectOneMessage(const std::string& file) {
        ASSERT_EQ(Dialogs.Boxes.size(), 1u);
        const std::string& text = Dialogs.Boxes[0].Text;
        EXPECT_NE(text.find(file), std::string::npos) << text;
        EXPECT_NE(text.find(Cause(Way(), Input())), std::string::npos) << text;
    }
    std::vector<uint16_t> Record() const {
        const uint16_t* data = MainWindow->Hardware->ChannelData[1];
        return std::vector<uint16_t>(data, data + 1001);
    }
    // The oscilloscope's File menu, as the user sees it (separators count).
    static constexpr int kOpenSettings = 1, kSaveMeasurement = 5, kOpenMeasurement = 6;
    TMenuItem* FileItem(int index) const {
        return Scope->MainMenu->Items()->Items(0)->Items(index);
    }
};

// File > Open measurement and File > Open settings on the running program.
TEST_P(BadSettings, OneMessageNamingFileAndCauseAndNothingElseChanges) {
    const std::string good = TempDir + "/good.set";
    std::string path;
    if (Way() == TWay::Measurement || Way() == TWay::OpenSettings) {
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
                 "[ScopeWindow]\nStartup=On\n");
        StartProgram();
        ASSERT_TRUE(Scope->Visible());
        TSettings& live = *MainWindow->Setting;
        if (Way() == TWay::Measurement) {
            // A measurement saved and opened again: what it holds is what
            // the program shows, the acquisition running again after it.
            ASSERT_NE(FileItem(kSaveMeasurement)->Caption().find("measurement"), std::string::npos);
            Dialogs.AnswerFile(TempDir + "/m.dat");
            FileItem(kSaveMeasurement)->Click();
            Dialogs.AnswerFile(TempDir + "/m.dat");
            FileItem(kOpenMeasurement)->Click();
            ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Boxes[0].Text;
            live.SetamAcquisitionMode(amContinuous);
            path = TempDir + "/m.geg";
        } else {
            ASSERT_TRUE(live.WriteSettingsFile(good));
            path = TempDir + "/bad.set";
        }
        const std::string before = Snapshot(live, TempDir);
        const std::vector<uint16_t> record = Record();
        MakeBad(path, ReadFileBytes(Way() == TWay::Measurement ? path : good));
        Dialogs.Clear();
        Dialogs.AnswerFile(Way() == TWay::Measurement ? TempDir + "/m.dat" : path);
        {
            TAsPlainUser plain;
            FileItem(Way() == TWay::Measurement ? kOpenMeasurement : kOpenSettings)->Click();
        }
        Application.ProcessMessages();
        ExpectOneMessage(path);
        const std::string after = Snapshot(live, TempDir);
        EXPECT_TRUE(after == before) << "the settings changed";
        EXPECT_EQ(Record(), record);
        EXPECT_FALSE(TextInfoDlg->Visible()) << "the progress window stayed";
        const bool opened = Way() == TWay::Measurement && ReadWithDefaults(Input());
        EXPECT_EQ(live.amAcquisitionMode(), opened ? amHold : amContinuous);
        return;
    }

    // The start-up file and the command line: a file of distinct settings,
    // which the program takes or leaves whole.
    TSettings distinct;
    distinct.SetlRecordLength(2000);
    distinct.SetrTrigTimeOut(0.7L);
    distinct.SetdtActiveDevice(dtScope);
    ASSERT_TRUE(distinct.WriteSettingsFile(good));
    path = TempDir + "/bad.set";
    MakeBad(path, ReadFileBytes(good));
    std::string ini = "[Hardware]\nSimulator=On\n[ScopeWindow]\nStartup=On\n"
                      "[Common]\nInterface=LPT1\n";
    if (Way() == TWay::StartupFile)
        ini += "Startup settings file=" + path + "\n";
    else
        SetArgs({path});
    WriteIni(ini);
    {
        TAsPlainUser plain;
        StartProgram();
    }
    Application.ProcessMessages();
    SetArgs({});
    ExpectOneMessage(path);
    const TSettings& live = *MainWindow->Setting;
    EXPECT_EQ(live.lRecordLength(), ReadWithDefaults(Input()) ? 2000 : 1000);
    EXPECT_EQ(live.rTrigTimeOut() == 0.7L, ReadWithDefaults(Input()));
    EXPECT_EQ(live.GetOffset(1), 0);
    EXPECT_EQ(live.GetGain(1), 1);
    EXPECT_FALSE(TextInfoDlg->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayIn, BadSettings,
    ::testing::Combine(::testing::Values(TWay::Measurement, TWay::OpenSettings, TWay::StartupFile,
                                         TWay::CommandLine),
                       ::testing::Values(TInput::Empty, TInput::Random, TInput::Truncated,
                                         TInput::Huge, TInput::NaN, TInput::MinusInf,
                                         TInput::NoReadRights, TInput::Folder)),
    [](const ::testing::TestParamInfo<std::tuple<TWay, TInput>>& info) {
        return std::string(Name(std::get<0>(info.param))) + "_" + Name(std::get<1>(info.param));
    });

// Every number of a settings file the program wrote, in turn, at magnitudes
// from far below to far beyond what a user sets (both signs): a value the
// program cannot compute with is refused by the reader and told in the one
// message about the file, one it takes is shown by the oscilloscope, the
// spectrum analyzer and the voltmeter without an error anywhere.
class ExtremeNumbers : public ProgramFixture {};

TEST_F(ExtremeNumbers, AreRefusedAndNamedOrShownWithoutAnError) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n[ScopeWindow]\nStartup=On\n"
             "[SpectrumAnalyserWindow]\nStartup=On\n[VoltmeterWindow]\nStartup=On\n");
    StartProgram();
    ASSERT_TRUE(Scope->Visible() && Spectrum->Visible() && VoltMeter->Visible());
    const std::string good = TempDir + "/good.set", path = TempDir + "/x.set";
    ASSERT_TRUE(MainWindow->Setting->WriteSettingsFile(good));
    const std::string text = ReadFileBytes(good);
    const char* values[] = {"1e-300", "-1e-3", "1e4", "-1e6", "1e10", "-2147483648"};
    int keys = 0;
    std::string section;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const size_t lineAt = at;
        at = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        Extended number = 0;
        if (eq == std::string::npos || !TextToFloat(Trim(line.substr(eq + 1)), number)) continue;
        const std::string key = line.substr(0, eq);
        ++keys;
        for (const char* value : values) {
            SCOPED_TRACE(section + "/" + key + "=" + value);
            std::string bad = text;
            bad.replace(lineAt + eq + 1, line.size() - eq - 1, value);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
            Dialogs.Clear();
            try {
                LoadSettingsFile(path);
                Application.ProcessMessages();
                // Back to the program's own settings for the next value.
                LoadSettingsFile(good);
                Application.ProcessMessages();
            } catch (const std::exception& e) {
                FAIL() << e.what();
            }
            ASSERT_TRUE(CrashLogLines().empty()) << CrashLogLines().front();
            // At most the one message about the file (a value may make
            // others unusable too: a hysteresis of many full scales).
            ASSERT_LE(Dialogs.Boxes.size(), 1u) << Dialogs.Boxes[1].Text;
            if (!Dialogs.Boxes.empty()) {
                EXPECT_NE(Dialogs.Boxes[0].Text.find(path), std::string::npos)
                    << Dialogs.Boxes[0].Text;
            }
        }
    }
    EXPECT_GT(keys, 100);
}

} // namespace bad_settings
} // namespace
