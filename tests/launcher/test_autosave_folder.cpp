// The program as its main block makes it, on the simulated instrument at
// LPT1: the oscilloscope's automatic saving, started from its Measure menu,
// saves as many records into a folder of thirty thousand files as into an
// empty one, and no save lists the folder it writes into. The recorder's,
// started while a record runs, saves that record and, stopped, starts no
// other, nor after a close request from the desktop.
#include "instruments/files/autodsk.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/filelisting.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/stdctrls.h"
#include "platform/support_later.h"
#include "platform/sysutils.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace kardeno::test {
namespace {

namespace fs = std::filesystem;

class AutoSaveFolder : public SimProgramFixture {
protected:
    // Measure > Automatic saving with prefix REC_ into dir, OK, records for
    // ms of the instrument's clock, then Cancel; runs inside the dialog's
    // modal loop, as the user's clicks do. afterFirst runs once the first
    // measurement is saved.
    void SaveFor(const std::string& dir, int ms, const std::function<void()>& afterFirst) {
        Later([&] {
            ASSERT_TRUE(AutoDiskDlg->Visible());
            ASSERT_TRUE(AutoDiskDlg->SelectDirectory(dir));
            AutoDiskDlg->Edit1->SetText("REC_");
            AutoDiskDlg->OKBtn->Click();
            for (int waited = 0; Saved(dir) == 0 && waited < 5000; waited += 10)
                Measure(10);
            ASSERT_GT(Saved(dir), 0u) << "no measurement saved in 5 s of the instrument's clock";
            afterFirst();
            Measure(ms);
            AutoDiskDlg->CancelBtn->Click();
        });
        Scope->MainMenu->Items()->Items(1)->Items(15)->Click();
        Application.ProcessMessages();
        EXPECT_FALSE(AutoDiskDlg->bRunning);
    }
    // The measurements saved in dir (their data files).
    static size_t Saved(const std::string& dir) {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("REC_", 0) == 0 && e.path().extension() == ".dat") ++n;
        }
        return n;
    }
    // What a writer killed in the middle of writing name leaves in dir.
    static fs::path LeftOver(const std::string& dir, const std::string& name) {
        const pid_t gone = fork();
        if (gone == 0) _exit(0);
        waitpid(gone, nullptr, 0);
        const fs::path p = fs::path(dir) / ("." + name + "." + std::to_string(gone) + ".0.tmp");
        std::ofstream(p) << "half written";
        return p;
    }
};

TEST_F(AutoSaveFolder, SavesAsManyRecordsBesideThirtyThousandFilesAsIntoAnEmptyFolder) {
    StartProgram();
    Press(Main->ScopeButton, true);
    ASSERT_TRUE(Scope->Visible());
    // The driver's polling comes to its pace (its interval shrinks a
    // millisecond a tick).
    Measure(2000);

    const std::string empty = TempDir + "/empty", full = TempDir + "/full";
    fs::create_directories(empty);
    fs::create_directories(full);
    for (int i = 0; i < 10000; ++i)
        for (const char* ext : {".dat", ".geg", ".ref"})
            std::ofstream(full + "/OLD_" + std::to_string(i) + ext);
    const fs::path before = LeftOver(full, "OLD_1.dat");

    SaveFor(empty, 500, [] {});
    uint64_t listingsAfterFirst = 0;
    SaveFor(full, 500, [&] { listingsAfterFirst = DirectoryListings(); });
    const size_t intoEmpty = Saved(empty), intoFull = Saved(full);
    EXPECT_GT(intoEmpty, 20u);
    EXPECT_GE(intoFull * 5, intoEmpty * 4) << intoFull << " against " << intoEmpty;
    EXPECT_GE(intoEmpty * 5, intoFull * 4) << intoEmpty << " against " << intoFull;
    // The first save into the folder removed what a killed writer had left
    // there; after it nothing listed a folder again (neither the sweep nor
    // the dialog's folder list, which the saves change).
    EXPECT_FALSE(fs::exists(before));
    EXPECT_EQ(DirectoryListings(), listingsAfterFirst);
}

// The recorder records; Measure > Automatic saving is opened and started
// during the record, then ended by stop (inside the dialog's modal loop).
// The program's clock moves 2 ms at every turn of any message loop, as long
// as this runs, and two seconds more after the record: a record started by
// a timer would run there. Gives the records started and saved, and the
// dialog's caption once started.
struct TRecorderSaving {
    int Started = 0;
    size_t Saved = 0;
    std::string Caption;
};

class RecorderAutoSave : public AutoSaveFolder {
protected:
    TRecorderSaving RecordAndSave(const std::function<void()>& stop) {
        TRecorderSaving result;
        StartProgram();
        Press(Main->TransButton, true);
        EXPECT_TRUE(Trans->Visible());
        Main->Setting->SetlRecordLength(100);
        const std::string dir = TempDir + "/records";
        fs::create_directories(dir);

        int turns = 0, stopAt = -1;
        bool recording = false, opened = false, stopped = false;
        std::function<void()> turn = [&] {
            ++turns;
            if (Main->bTransientRecording && !recording) ++result.Started;
            recording = Main->bTransientRecording;
            if (!opened && recording && turns > 20) {
                opened = true;
                // Its modal loop runs while the record goes on, and the
                // turns with it.
                Later([] { MenuItemAt(Trans->MainMenu->Items(), {1, 14})->Click(); });
                return;
            }
            if (!AutoDiskDlg->Visible()) return;
            if (!AutoDiskDlg->bRunning && stopAt < 0) {
                ASSERT_TRUE(AutoDiskDlg->SelectDirectory(dir));
                AutoDiskDlg->Edit1->SetText("REC_");
                AutoDiskDlg->OKBtn->Click();
                result.Caption = AutoDiskDlg->Caption();
                stopAt = turns + 20;
            } else if (!stopped && stopAt >= 0 && turns >= stopAt && AutoDiskDlg->bRunning &&
                       !AutoDiskDlg->bStopPending) {
                stopped = true;
                stop();
            }
        };
        bool pumping = true, ended = false;
        HWND pump = 0;
        pump = AllocateHWnd([&](TMessage&) {
            if (!pumping) return;
            // Once the record's start has returned, the program's timers
            // run with the clock.
            if (ended)
                Clock.Advance(2);
            else
                Clock.Wait(2);
            turn();
            PostMessage(pump, WM_USER);
        });
        PostMessage(pump, WM_USER);
        Trans->StartButton->Click(); // returns when the record has ended
        ended = true;
        for (int i = 0; i < 1000; ++i)
            Application.ProcessMessages();
        pumping = false;
        DeallocateHWnd(pump);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(stopped);
        result.Saved = Saved(dir);
        return result;
    }
};

// Started during a record it says so, saves that record and, stopped,
// starts no other.
TEST_F(RecorderAutoSave, StartedDuringARecordItSavesThatRecordAndStopStartsNoOther) {
    const TRecorderSaving r = RecordAndSave([] { AutoDiskDlg->CancelBtn->Click(); });
    EXPECT_NE(r.Caption.find(" - recording"), std::string::npos) << r.Caption;
    EXPECT_FALSE(AutoDiskDlg->bRunning);
    EXPECT_EQ(r.Started, 1);
    EXPECT_FALSE(Main->bTransientRecording);
    EXPECT_EQ(r.Saved, 1u);
}

// A close request from the desktop (SIGTERM) while saving automatically:
// the record that runs ends and is saved, and no record starts after it
// while the program ends.
TEST_F(RecorderAutoSave, ACloseRequestSavesTheRunningRecordAndStartsNoOther) {
    const TRecorderSaving r = RecordAndSave([this] {
        Application.RequestClose();
        Main->Close();
    });
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(r.Started, 1);
    EXPECT_FALSE(Main->bTransientRecording);
    EXPECT_EQ(r.Saved, 1u);
}

} // namespace
} // namespace kardeno::test
