// Automatic saving: names, the free-space read-out, the layout, the target
// check, and the dialog's cycles for the oscilloscope and the recorder.
#include "autodsk_fixture.h"
#include "dialogs/confirm.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include <algorithm>

#include <sys/stat.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

TDateTime Moment(int ms) {
    return EncodeDate(2025, 2, 3) + EncodeTime(14, 5, 9, ms);
}

} // namespace

// ------------------------------------------------------------ plain rules

TEST(AutoDiskNames, TimestampsAndFileNames) {
    // 995 ms and more are the next whole second: two digits of hundredths
    // always, and names that sort as their moments.
    const std::pair<int, const char*> stamps[] = {
        {70, "20250203_14050907"},  {994, "20250203_14050999"}, {995, "20250203_14051000"},
        {996, "20250203_14051000"}, {999, "20250203_14051000"}, {25, "20250203_14050902"},
        {35, "20250203_14050904"},  {0, "20250203_14050900"}};
    for (const auto& [ms, text] : stamps)
        EXPECT_EQ(TimestampText(Moment(ms)), text) << ms;
    // The carry runs through the minute, the hour and the day.
    EXPECT_EQ(TimestampText(EncodeDate(2025, 12, 31) + EncodeTime(23, 59, 59, 997)),
              "20260101_00000000");
    std::vector<std::string> names;
    for (int ms = 900; ms < 1100; ++ms)
        names.push_back(
            TimestampText(EncodeDate(2025, 2, 3) + EncodeTime(14, 5, 9, 0) + ms / 86400000.0L));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* dir : {"/data", "/data/"})
        EXPECT_EQ(AutoDiskFileName(dir, "DATA_", Moment(70), "dat"),
                  "/data/DATA_20250203_14050907.dat");
    EXPECT_EQ(AutoDiskFileName("/", "x", Moment(70), "dat"), "/x20250203_14050907.dat");
}

TEST(AutoDiskNames, LastSavedNameKeepsItsEnd) {
    const std::string name25 = "/d/abcdefghijklmnopqrstuv";
    ASSERT_EQ(name25.size(), 25u);
    EXPECT_EQ(LastSavedText("Directory:", "...", name25), "Directory:" + name25);
    const std::string name30 = "/data/DATA_20250203_1405090.dat";
    ASSERT_EQ(name30.size(), 31u);
    const std::string n30 = name30.substr(1);
    EXPECT_EQ(LastSavedText("Directory:", "...", n30), "Directory:..." + n30.substr(4));
    EXPECT_EQ(LastSavedText(std::string(120, 'T'), "...", n30),
              std::string(114, 'T') + n30.substr(4));
    // Characters, not bytes: every letter stays whole, and a name of 25
    // letters of two bytes each counts as 25.
    const std::string letters = "/daten/Ma\u00dfe_\u00bc_Gr\u00f6\u00dfe_20250203_14050907.dat";
    EXPECT_EQ(LastSavedText("Saved: ", "\u2026", letters),
              "Saved: \u2026r\u00f6\u00dfe_20250203_14050907.dat");
    std::string title;
    for (int i = 0; i < 120; ++i)
        title += "\u00dc";
    EXPECT_EQ(LastSavedText(title, "...", letters), LastChars(title, 114) + LastChars(letters, 26));
    std::string short25;
    for (int i = 0; i < 25; ++i)
        short25 += "\u00e4";
    EXPECT_EQ(LastSavedText("Saved: ", "...", short25), "Saved: " + short25);
}

TEST(AutoDiskNames, FreeSpaceGauge) {
    const TSpaceTexts texts{"Free: ", " KiB", " MiB", " GiB"};
    struct Case {
        int64_t free;
        std::string text;
        TColor color;
    };
    const Case cases[] = {
        {9'000'000, "Free: 8789.06 KiB", clLime},          {1'000'001, "Free: 976.56 KiB", clLime},
        {1'000'000, "Free: 976.56 KiB", clYellow},         {700'000, "Free: 683.59 KiB", clYellow},
        {500'000, "Free: 488.28 KiB", clYellow},           {400'000, "Free: 390.63 KiB", clRed},
        {10'485'760, "Free: 10240.00 KiB", clLime},        {10'485'761, "Free: 10.00 MiB", clLime},
        {20 * 1'073'741'824LL, "Free: 20.00 GiB", clLime},
    };
    for (const Case& c : cases) {
        const TSpaceGauge g = SpaceGaugeOf(true, 40 * 1'073'741'824LL, c.free, texts);
        EXPECT_EQ(g.Text, c.text) << c.free;
        EXPECT_EQ(g.Color, c.color) << c.free;
        EXPECT_TRUE(g.Known);
    }
    EXPECT_EQ(SpaceGaugeOf(true, 1000, 250, texts).Percent, 25);
    for (bool known : {true, false}) {
        const TSpaceGauge g = SpaceGaugeOf(known, known ? 0 : 1000, 10, texts);
        EXPECT_FALSE(g.Known);
        EXPECT_EQ(g.Percent, 0);
        EXPECT_EQ(g.Color, clRed);
        EXPECT_EQ(g.Text, "Free: ");
    }
}

TEST(AutoDiskNames, PrefixesThatNameAFile) {
    for (const char* ok : {"DATA_", "a b", "run-1", "x.y"})
        EXPECT_TRUE(AutoDiskPrefixUsable(ok)) << ok;
    for (const char* bad : {"", "a/b", "/", "a\tb", "a\nb", "\x7f"})
        EXPECT_FALSE(AutoDiskPrefixUsable(bad)) << bad;
}

TEST(AutoDiskNames, LayoutOfTheDialog) {
    const TAutoDiskLayout l = LayAutoDiskDialog(400, 293, 22, 15, 17);
    EXPECT_EQ(l.Bevel, Bounds(8, 8, 384, 246));
    EXPECT_EQ(l.Label1, Bounds(16, 14, 368, 22));
    EXPECT_EQ(l.Drive, Bounds(16, 44, 176, 21));
    EXPECT_EQ(l.Directory, Bounds(208, 44, 176, 98));
    EXPECT_EQ(l.Edit, Bounds(208, 146, 176, 22));
    EXPECT_EQ(l.Label2, Bounds(16, 147, 176, 15));
    EXPECT_EQ(l.CheckBox, Bounds(16, 172, 368, 17));
    EXPECT_EQ(l.Label3, Bounds(16, 193, 368, 15));
    EXPECT_EQ(l.Label4, Bounds(16, 212, 368, 15));
    EXPECT_EQ(l.Gauge, Bounds(16, 231, 368, 15));
    EXPECT_EQ(l.OK, Bounds(204, 258, 90, 27));
    EXPECT_EQ(l.Cancel, Bounds(302, 258, 90, 27));
}

class AutoDiskTargets : public FileIoFixture {};

TEST_F(AutoDiskTargets, TargetsResolveBeforeTheyAreTrusted) {
    namespace fs = std::filesystem;
    fs::create_directories(Path("trusted/sub"));
    fs::create_directories(Path("elsewhere"));
    fs::create_directory_symlink(Path("elsewhere"), Path("trusted/link"));
    fs::create_directory_symlink(Path("trusted/sub"), Path("elsewhere/back"));
    Put("file", "x");
    const std::vector<std::string> trusted = {Path("trusted"), ""};
    EXPECT_EQ(CheckAutoDiskTarget(Path("trusted"), trusted), TAutoDiskTarget::Start);
    EXPECT_EQ(CheckAutoDiskTarget(Path("trusted/sub/"), trusted), TAutoDiskTarget::Start);
    EXPECT_EQ(CheckAutoDiskTarget(Path("elsewhere/back"), trusted), TAutoDiskTarget::Start);
    EXPECT_EQ(CheckAutoDiskTarget(Path("trusted/link"), trusted), TAutoDiskTarget::Ask);
    EXPECT_EQ(CheckAutoDiskTarget(Path("trusted/../elsewhere"), trusted), TAutoDiskTarget::Ask);
    EXPECT_EQ(CheckAutoDiskTarget(Path("trustedx"), {Path("trusted")}), TAutoDiskTarget::Refuse);
    EXPECT_EQ(CheckAutoDiskTarget(Path("missing"), trusted), TAutoDiskTarget::Refuse);
    EXPECT_EQ(CheckAutoDiskTarget(Path("file"), trusted), TAutoDiskTarget::Refuse);
    EXPECT_EQ(CheckAutoDiskTarget("", trusted), TAutoDiskTarget::Refuse);
}

// ------------------------------------------------------------ the dialog

class AutoDisk : public AutoDiskFixture {};

TEST_F(AutoDisk, ScopeCycleSavesEachMeasurementUnderItsMoment) {
    TSettings& live = *Fake->Setting;
    live.SetrTrigTimeOut(0.5);
    live.SetamAcquisitionMode(amContinuous);
    Dlg->FormActivate(Dlg);
    EXPECT_EQ(Dlg->DirectoryListBox1->Directory(), Path("prog/scope"));
    EXPECT_EQ(live.amAcquisitionMode(), amHold);
    EXPECT_FALSE(Dlg->InfiniteTimeoutCheckBox->Checked());
    EXPECT_EQ(Dlg->Label4->Caption(),
              Fake->Texts->AppText<14164>() + "46.57" + Fake->Texts->AppText<7323>());
    EXPECT_EQ(Dlg->Gauge1->Progress(), 50);

    Dlg->InfiniteTimeoutCheckBox->SetChecked(true);
    Dlg->OKBtn->Click();
    EXPECT_TRUE(Dlg->bRunning);
    EXPECT_TRUE(Dlg->bAutoSaveActive);
    EXPECT_EQ(live.rTrigTimeOut(), -1);
    EXPECT_EQ(live.amAcquisitionMode(), amOneShot);
    EXPECT_FALSE(Dlg->OKBtn->Visible());
    EXPECT_FALSE(Dlg->Edit1->Enabled());

    // Space takes the armed measurement at once, until the next save; a
    // second Space keeps the time-out to restore.
    uint16_t space = 32;
    Dlg->FormKeyDown(Dlg, space, {});
    Dlg->FormKeyDown(Dlg, space, {});
    EXPECT_EQ(live.rTrigTimeOut(), 0);

    Record(4);
    live.SetMeasureMoment(Moment(70));
    live.SetamAcquisitionMode(amHold); // the driver holds after one shot
    Dlg->SaveScopeRecord();
    const std::string name = Path("prog/scope") + "/DATA_20250203_14050907.dat";
    EXPECT_TRUE(FileExists(name));
    EXPECT_TRUE(FileExists(ChangeFileExt(name, ".geg")));
    EXPECT_TRUE(FileExists(ChangeFileExt(name, ".ref")));
    EXPECT_EQ(Dlg->Label3->Caption(),
              LastSavedText(Fake->Texts->AppText<13720>(), Fake->Texts->MenuText<5>(), name));
    EXPECT_EQ(live.rTrigTimeOut(), -1);
    EXPECT_EQ(live.amAcquisitionMode(), amOneShot);
    EXPECT_EQ(Dlg->Caption(), Fake->Texts->AppText<13831>() + Fake->Texts->AppText<14275>());

    Dlg->CancelBtn->Click();
    EXPECT_FALSE(Dlg->bRunning);
    EXPECT_EQ(live.amAcquisitionMode(), amContinuous);
    EXPECT_EQ(live.rTrigTimeOut(), 0.5);
    EXPECT_EQ(live.sScopeAutoDiskName(), "DATA_");
    EXPECT_EQ(live.sScopeAutoDiskDir(), Path("prog/scope"));
    Dlg->SaveScopeRecord(); // not running: nothing
    EXPECT_EQ(Saved(Path("prog/scope")).size(), 1u);
}

// Stop clicked while a measurement is being saved (the click is handled in the
// messages the save lets run before it writes): that measurement is saved, and
// the acquisition keeps the mode the stop gave back instead of being armed for
// one more single measurement.
TEST_F(AutoDisk, AStopDuringASaveKeepsTheModeItRestores) {
    TSettings& live = *Fake->Setting;
    live.SetamAcquisitionMode(amContinuous);
    Dlg->FormActivate(Dlg);
    Dlg->OKBtn->Click();
    Record(4);
    live.SetMeasureMoment(Moment(70));
    live.SetamAcquisitionMode(amHold); // the driver holds after one shot
    Later([&] { Dlg->CancelBtn->Click(); });
    Dlg->SaveScopeRecord();
    EXPECT_FALSE(Dlg->bRunning);
    EXPECT_EQ(live.amAcquisitionMode(), amContinuous);
    EXPECT_EQ(Saved(Path("prog/scope")), std::vector<std::string>{"DATA_20250203_14050907.dat"});
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// The dialog activated again in the same showing (the user clicked another
// window and came back), then left by its button, its close box or Escape
// (both close the form), idle or saving: the oscilloscope measures on as it
// did before the dialog opened, and no saving runs on.
TEST_F(AutoDisk, EveryWayOutGivesBackTheModeFromBeforeTheDialog) {
    enum class Out { Button, Close };
    for (bool saving : {false, true})
        for (Out out : {Out::Button, Out::Close}) {
            SCOPED_TRACE(std::string(saving ? "saving, " : "idle, ") +
                         (out == Out::Button ? "button" : "close"));
            MakeDialog();
            TSettings& live = *Fake->Setting;
            live.SetrTrigTimeOut(0.5);
            live.SetamAcquisitionMode(amContinuous);
            Dlg->FormActivate(Dlg);
            Dlg->InfiniteTimeoutCheckBox->SetChecked(true);
            Dlg->FormActivate(Dlg);
            EXPECT_TRUE(Dlg->InfiniteTimeoutCheckBox->Checked());
            if (saving) {
                Dlg->OKBtn->Click();
                Dlg->FormActivate(Dlg);
            }
            if (out == Out::Button)
                Dlg->CancelBtn->Click();
            else
                Dlg->Close();
            EXPECT_FALSE(Dlg->bRunning);
            EXPECT_EQ(live.amAcquisitionMode(), amContinuous);
            EXPECT_EQ(live.rTrigTimeOut(), 0.5);
            Record(4);
            live.SetMeasureMoment(Moment(70));
            Dlg->SaveScopeRecord();
            EXPECT_TRUE(Saved(Path("prog/scope")).empty());
        }
}

// One failure, one message: the file, the cause and that saving stops,
// whether the save refused (no room, the folder gone) or a writer threw.
TEST_F(AutoDisk, AFailedScopeSaveShowsOneMessageAndStops) {
    struct Case {
        bool noRoom, throws, folderGone;
        const char* cause;
    };
    const Case cases[] = {{true, false, false, "disk is full"},
                          {false, true, false, "permission was refused"},
                          {false, false, true, "folder does not exist"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        std::filesystem::create_directories(Path("prog/scope"));
        MakeDialog();
        TSettings& live = *Fake->Setting;
        live.SetrTrigTimeOut(0.5);
        live.SetamAcquisitionMode(amContinuous);
        Dlg->FormActivate(Dlg);
        Dlg->InfiniteTimeoutCheckBox->SetChecked(true);
        Dlg->OKBtn->Click();
        // One measurement written, the next one kept from being written.
        Record(4);
        live.SetMeasureMoment(Moment(70));
        Dlg->SaveScopeRecord();
        const std::string written = Path("prog/scope") + "/DATA_20250203_14050907.dat";
        ASSERT_TRUE(FileExists(written));
        if (c.noRoom) SetFreeSpaceQuery([](const std::string&) { return int64_t(0); });
        if (c.folderGone) std::filesystem::remove_all(Path("prog/scope"));
        Windows.bThrowOnCursorStore = c.throws;
        Dialogs.Clear();
        live.SetMeasureMoment(Moment(80));
        Dlg->SaveScopeRecord();
        ASSERT_EQ(Dialogs.Boxes.size(), 1u);
        const std::string& text = Dialogs.Boxes[0].Text;
        EXPECT_NE(text.find(Path("prog/scope") + "/DATA_20250203_"), std::string::npos) << text;
        EXPECT_EQ(text.find(written), std::string::npos) << text; // not the one written
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        EXPECT_NE(text.find("Automatic saving stops"), std::string::npos) << text;
        EXPECT_FALSE(Dlg->bRunning);
        EXPECT_EQ(live.rTrigTimeOut(), 0.5);
        EXPECT_EQ(live.amAcquisitionMode(), amOneShot); // one more measurement armed
        if (!c.folderGone) {
            EXPECT_EQ(Saved(Path("prog/scope")),
                      std::vector<std::string>{"DATA_20250203_14050907.dat"});
        }
        SetFreeSpaceQuery({});
        Windows.bThrowOnCursorStore = false;
    }
}

TEST_F(AutoDisk, AMeasurementDuringAnotherFileOperationIsSkipped) {
    Dlg->FormActivate(Dlg);
    Dlg->OKBtn->Click();
    Record(4);
    {
        TFileOperation other;
        Fake->Setting->SetamAcquisitionMode(amHold);
        Dlg->SaveScopeRecord();
    }
    EXPECT_TRUE(Dlg->bRunning);
    EXPECT_EQ(Dialogs.Beeps.size(), 1u);
    EXPECT_EQ(Dlg->Label3->Caption(), Fake->Texts->AppText<240>());
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_EQ(Fake->Setting->amAcquisitionMode(), amOneShot);
    EXPECT_TRUE(Saved(Path("prog/scope")).empty());
    // The next measurement is saved as usual.
    Fake->Setting->SetMeasureMoment(Moment(70));
    Dlg->SaveScopeRecord();
    EXPECT_EQ(Saved(Path("prog/scope")), std::vector<std::string>{"DATA_20250203_14050907.dat"});
    EXPECT_NE(Dlg->Label3->Caption(), Fake->Texts->AppText<240>());
}

TEST_F(AutoDisk, ARecordDuringAnotherFileOperationIsReportedAndTheNextOneSaved) {
    Dlg->bForRecorder = true;
    Dlg->FormActivate(Dlg);
    Dlg->OKBtn->Click();
    Windows.Calls.clear();
    Record(4);
    Fake->Setting->SetMeasureMoment(Moment(70));
    {
        TFileOperation other;
        Dlg->SaveTransientRecord();
    }
    EXPECT_EQ(Dialogs.Beeps.size(), 1u);
    EXPECT_EQ(Dlg->Label3->Caption(), Fake->Texts->AppText<240>());
    EXPECT_TRUE(Saved(Path("prog/scope")).empty());
    // Saving goes on: the next record starts and is saved.
    EXPECT_TRUE(Dlg->bRunning);
    EXPECT_EQ(Windows.CallsOf("Recorder."), std::vector<std::string>{"Recorder.AutoDiskTimer"});
    Fake->Setting->SetMeasureMoment(Moment(80));
    Dlg->SaveTransientRecord();
    EXPECT_EQ(Saved(Path("prog/scope")), std::vector<std::string>{"DATA_20250203_14050908.dat"});
}

TEST_F(AutoDisk, RecorderCycleSavesEachRecordAndAStopSavesThePartialOne) {
    Dlg->bForRecorder = true;
    Dlg->FormActivate(Dlg);
    EXPECT_FALSE(Dlg->InfiniteTimeoutCheckBox->Visible());
    Dlg->OKBtn->Click();
    EXPECT_EQ(Windows.CallsOf("Recorder."), std::vector<std::string>{"Recorder.AutoDiskTimer"});

    Record(4);
    Fake->Setting->SetMeasureMoment(Moment(70));
    Dlg->SaveTransientRecord();
    Fake->Setting->SetMeasureMoment(Moment(80));
    Windows.bRecording = true;
    Dlg->CancelBtn->Click();
    EXPECT_TRUE(Dlg->bRunning);
    EXPECT_TRUE(Dlg->bStopPending);
    Windows.bRecording = false;
    Dlg->SaveTransientRecord(); // the stopped record
    EXPECT_FALSE(Dlg->bRunning);
    EXPECT_FALSE(Dlg->bStopPending);
    EXPECT_EQ(Windows.CallsOf("Recorder."),
              (std::vector<std::string>{"Recorder.AutoDiskTimer", "Recorder.AutoDiskTimer",
                                        "Recorder.AutoDiskTimerOff", "Recorder.Stop"}));
    EXPECT_EQ(Saved(Path("prog/scope")), (std::vector<std::string>{"DATA_20250203_14050907.dat",
                                                                   "DATA_20250203_14050908.dat"}));
    EXPECT_EQ(Fake->Setting->sTransAutoDiskName(), "DATA_");
    Dlg->SaveTransientRecord();
    EXPECT_EQ(Saved(Path("prog/scope")).size(), 2u);
}

// The recorder's saving: the caption says that a record runs while it runs
// and that saving waits between records; the bar says what its percentage
// is of, for the disk of the folder chosen in the list, at once.
TEST_F(AutoDisk, TheCaptionFollowsTheRecordAndTheGaugeTheChosenFolder) {
    std::filesystem::create_directories(Path("other"));
    const std::string other = Path("other");
    SetDiskSizeQuery([other](const std::string& path, int64_t& total, int64_t& free) {
        total = 100'000'000'000;
        free = path.starts_with(other) ? 12'000'000'000 : 50'000'000'000;
        return true;
    });
    const TLanguageTexts& t = *Fake->Texts;
    Dlg->bForRecorder = true;
    Dlg->FormActivate(Dlg);
    EXPECT_EQ(Dlg->Gauge1->Text(), "50% free");
    EXPECT_EQ(Dlg->Label4->Caption(), t.AppText<14164>() + "46.57" + t.AppText<7323>());
    Dlg->DirectoryListBox1->SetDirectory(other);
    EXPECT_EQ(Dlg->Gauge1->Text(), "12% free");
    EXPECT_EQ(Dlg->Label4->Caption(), t.AppText<14164>() + "11.18" + t.AppText<7323>());

    const std::string title = t.AppText<13831>();
    Dlg->OKBtn->Click();
    EXPECT_EQ(Dlg->Caption(), title + " - waiting");
    Dlg->RecordStarted(); // the recorder's record runs
    EXPECT_EQ(Dlg->Caption(), title + " - recording");
    Record(4);
    Fake->Setting->SetMeasureMoment(Moment(70));
    Dlg->SaveTransientRecord();
    EXPECT_EQ(Dlg->Caption(), title + " - waiting");
    EXPECT_EQ(Saved(other), std::vector<std::string>{"DATA_20250203_14050907.dat"});
}

TEST_F(AutoDisk, AFailedRecorderSaveStartsNoRecord) {
    Dlg->bForRecorder = true;
    Dlg->FormActivate(Dlg);
    Dlg->OKBtn->Click();
    Windows.Calls.clear();
    SetFreeSpaceQuery([](const std::string&) { return int64_t(0); });
    Record(4);
    Dlg->SaveTransientRecord();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Automatic saving stops"), std::string::npos);
    EXPECT_FALSE(Dlg->bRunning);
    EXPECT_EQ(Windows.CallsOf("Recorder."), std::vector<std::string>{"Recorder.AutoDiskTimerOff"});
}

TEST_F(AutoDisk, TargetsFromSettingsStartOnlyWhereTheyMay) {
    std::filesystem::create_directories(Path("elsewhere"));
    std::filesystem::create_directories(Path("prog/auto"));
    TSettings& live = *Fake->Setting;
    struct Case {
        std::string dir, prefix;
        int answer; // 0 not asked, else the button
        bool starts;
    };
    const Case cases[] = {
        {Path("elsewhere"), "RUN_", mrCancel, false}, {Path("elsewhere"), "RUN_", mrOk, true},
        {Path("prog/auto"), "RUN_", 0, true},         {Path("prog/auto"), "a/b", 0, false},
        {Path("missing"), "RUN_", 0, false},
    };
    for (const Case& c : cases) {
        MakeDialog();
        live.SetsScopeAutoDiskDir(c.dir);
        live.SetsScopeAutoDiskName(c.prefix);
        std::string asked;
        if (c.answer != 0)
            Later([&] {
                asked = ConfirmDlg->Label1->Caption();
                (c.answer == mrOk ? ConfirmDlg->OKBtn : ConfirmDlg->CancelBtn)->Click();
            });
        Dialogs.Clear();
        Dlg->FormActivate(Dlg);
        EXPECT_EQ(Dlg->bRunning, c.starts) << c.dir << " " << c.prefix;
        if (c.answer != 0) {
            EXPECT_EQ(asked, "Save measurements automatically to " + c.dir + "?");
        }
        if (c.starts) {
            EXPECT_EQ(Dlg->DirectoryListBox1->Directory(), c.dir);
            EXPECT_EQ(Dlg->Edit1->Text(), c.prefix);
        }
        if (c.prefix == "a/b") {
            EXPECT_EQ(Dialogs.Beeps.size(), 1u);
            EXPECT_EQ(Dlg->Edit1->Text(), "DATA_");
        }
        Dlg->bRunning = false;
    }
    FreeAndNil(ConfirmDlg);
}

// ------------------------------------------------------------ the target folder

namespace {

// A single click on a line of the folder list, as the user makes it.
void ClickFolderLine(TDirectoryListBox* list, const std::string& path) {
    int row = -1;
    for (size_t i = 0; i < list->Lines().size(); ++i)
        if (list->Lines()[i].Path == path) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << path << " is not listed";
    static_cast<QListWidget*>(list->Widget())->setCurrentRow(row);
}

} // namespace

// The folder a single click highlights is where the saves go (the gauge
// shows its disk at once), not the one last opened by a double click.
TEST_F(AutoDisk, TheHighlightedFolderIsWhereTheSavesGo) {
    std::filesystem::create_directories(Path("prog/scope/other"));
    const std::string other = Path("prog/scope/other");
    SetDiskSizeQuery([other](const std::string& path, int64_t& total, int64_t& free) {
        total = 100'000'000'000;
        free = path.starts_with(other) ? 12'000'000'000 : 50'000'000'000;
        return true;
    });
    Dlg->FormActivate(Dlg);
    ASSERT_EQ(Dlg->DirectoryListBox1->Directory(), Path("prog/scope"));
    ClickFolderLine(Dlg->DirectoryListBox1, other);
    EXPECT_EQ(Dlg->DirectoryListBox1->Directory(), Path("prog/scope")); // highlighted only
    EXPECT_EQ(Dlg->Gauge1->Text(), "12% free");
    Dlg->OKBtn->Click();
    ASSERT_TRUE(Dlg->bRunning);
    // Started, the list shows the folder the files go to.
    EXPECT_EQ(Dlg->DirectoryListBox1->Directory(), other);
    Record(4);
    Fake->Setting->SetMeasureMoment(Moment(70));
    Dlg->SaveScopeRecord();
    EXPECT_EQ(Saved(other), std::vector<std::string>{"DATA_20250203_14050907.dat"});
    EXPECT_TRUE(Saved(Path("prog/scope")).empty());
    Dlg->CancelBtn->Click();
    EXPECT_EQ(Fake->Setting->sScopeAutoDiskDir(), other);
}

// The folder saved into vanishes: one message, and the dialog shown again
// refuses to start there and says why; a good folder picked in the list
// starts and saves again.
TEST_F(AutoDisk, AVanishedFolderIsOneMessageAndAGoodOneEnablesStartAgain) {
    const std::string run = Path("prog/scope/run");
    std::filesystem::create_directories(run);
    Dlg->FormActivate(Dlg);
    ASSERT_TRUE(Dlg->SelectDirectory(run));
    Dlg->OKBtn->Click();
    ASSERT_TRUE(Dlg->bRunning);
    std::filesystem::remove_all(run);
    Record(4);
    Fake->Setting->SetMeasureMoment(Moment(70));
    Dlg->SaveScopeRecord();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("the folder does not exist"), std::string::npos);
    EXPECT_FALSE(Dlg->bRunning);

    Dialogs.Clear();
    Dlg->FormActivate(Dlg); // shown again
    EXPECT_FALSE(Dlg->OKBtn->Enabled());
    EXPECT_EQ(Dlg->Label3->Caption(), Fake->Texts->AppTextOrEnglish<54005>());
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_FALSE(Dlg->bRunning);
    EXPECT_EQ(Dialogs.Beeps.size(), 1u);

    ClickFolderLine(Dlg->DirectoryListBox1, Path("prog/scope"));
    EXPECT_TRUE(Dlg->OKBtn->Enabled());
    EXPECT_EQ(Dlg->Label3->Caption(), "");
    Dlg->OKBtn->Click();
    ASSERT_TRUE(Dlg->bRunning);
    Fake->Setting->SetMeasureMoment(Moment(80));
    Dlg->SaveScopeRecord();
    EXPECT_EQ(Saved(Path("prog/scope")), std::vector<std::string>{"DATA_20250203_14050908.dat"});
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// A folder without room for one measurement (27,012 bytes for the 1000
// samples of the binary layout) refuses Start and says why; with room it
// starts.
TEST_F(AutoDisk, AFolderWithoutRoomRefusesStartWithTheReason) {
    ASSERT_EQ(RoomForMeasurement(), 27012);
    struct Case {
        int64_t free;
        const char* reason; // nullptr: starts
    };
    const Case cases[] = {
        {0, "No room in this folder: 0.00 KiB free, 26.38 KiB needed."},
        {27011, "No room in this folder: 26.38 KiB free, 26.38 KiB needed."},
        {27012, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        MakeDialog();
        Free = c.free;
        Dialogs.Clear();
        Dlg->FormActivate(Dlg);
        EXPECT_EQ(Dlg->OKBtn->Enabled(), c.reason == nullptr);
        EXPECT_EQ(Dlg->Label3->Caption(), c.reason ? c.reason : "");
        Dlg->OKBtnClick(Dlg->OKBtn);
        EXPECT_EQ(Dlg->bRunning, c.reason == nullptr);
        EXPECT_EQ(Dialogs.Beeps.size(), c.reason ? 1u : 0u);
        if (Dlg->bRunning) Dlg->CancelBtn->Click();
    }
}

// Started while a record of the recorder runs: the caption says that a
// record runs, that record is the first one saved, and Stop ends the saving
// after it without starting another record.
TEST_F(AutoDisk, StartedDuringARecordItSavesThatRecordAndStopStartsNoOther) {
    Dlg->bForRecorder = true;
    Dlg->FormActivate(Dlg);
    Windows.bRecording = true;
    Dlg->OKBtn->Click();
    ASSERT_TRUE(Dlg->bRunning);
    EXPECT_EQ(Dlg->Caption(), Fake->Texts->AppText<13831>() + " - recording");
    EXPECT_TRUE(Windows.CallsOf("Recorder.").empty()); // the running record comes first

    Dlg->CancelBtn->Click();
    EXPECT_TRUE(Dlg->bStopPending);
    Windows.bRecording = false;
    Record(4);
    Fake->Setting->SetMeasureMoment(Moment(70));
    Dlg->SaveTransientRecord(); // the stopped record
    EXPECT_FALSE(Dlg->bRunning);
    EXPECT_EQ(Saved(Path("prog/scope")), std::vector<std::string>{"DATA_20250203_14050907.dat"});
    EXPECT_EQ(Windows.CallsOf("Recorder."),
              (std::vector<std::string>{"Recorder.AutoDiskTimerOff", "Recorder.Stop"}));
}
