// The automatic start: the first activation opens the auto-saving dialog for
// the recorder, which takes the target from the settings. A target in the
// user's data directory starts the first record one timer period later; one
// elsewhere is asked for first, and nothing records before the answer.
#include "trans_fixture.h"

#include "dialogs/confirm.h"
#include "instruments/files/fileio.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class TransAutoStart : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        std::filesystem::create_directories(Dir("prog/auto"));
        std::filesystem::create_directories(Dir("elsewhere"));
        { std::ofstream(Dir("prog/Velmor.ini")); }
        SetProgramDirForTesting(Dir("prog/"));
        SetDiskSizeQuery([](const std::string&, int64_t& total, int64_t& free) {
            total = 100'000'000'000;
            free = 50'000'000'000;
            return true;
        });
        TDrive root;
        root.Letter = 'C';
        root.MountPoint = "/";
        root.FsType = "ext4";
        AutoDisk->DirectoryListBox1->SetDrives({root});
        AutoDisk->DriveComboBox1->SetDrives({root});
        Services.asApplicationSetting->SetstrTransDataDir(Dir("prog/"));
        MenuContext.Main = &Services;
        MenuContext.Hardware = Kx.get();
        Scope1 = Create<TScope>(nullptr);
        MenuContext.Scope = Scope1;
        Make();
        MenuContext.Trans = W;
        W->BuildMenus();
        S().SetlRecordLength(100);
        S().SetbTransAutoStart(true);
        S().SetsTransAutoDiskName("REC_");
        Path->Script = [this] {
            RecordMoment = Clock.TickMs();
            StreamSamples(5);
        };
    }
    void TearDown() override {
        if (W) W->Free();
        W = nullptr;
        MenuContext.Scope = nullptr;
        MenuContext.Main = nullptr;
        MenuContext.Hardware = nullptr;
        if (Scope1) Scope1->Free();
        FreeAndNil(ConfirmDlg);
        SetDiskSizeQuery({});
        SetProgramDirForTesting("");
        RecorderFixture::TearDown();
    }
    std::string Dir(const std::string& rel) const { return TempDir + "/" + rel; }
    TSettings& S() { return *Services.Setting; }

    // Runs f from the message loop once ready() holds (a bounded wait: the
    // dialogs are shown and activated by the loop).
    void When(std::function<bool()> ready, std::function<void()> f, int turns = 1000) {
        Later([this, ready, f, turns] {
            if (ready())
                f();
            else if (turns > 0)
                When(ready, f, turns - 1);
            else
                ADD_FAILURE() << "the dialog never came up";
        });
    }
    // The auto-saving dialog activated and waiting, no question up.
    bool DialogWaits() const {
        return AutoDisk->Visible() && !AutoDisk->bFirstActivation &&
               !(ConfirmDlg && ConfirmDlg->Visible());
    }
    static bool QuestionUp() { return ConfirmDlg && ConfirmDlg->Visible(); }
    // The recorder shown and activated for the first time.
    void ShowRecorder() {
        W->bRecording = true;
        W->Show();
        if (W->bFirstActivation) W->FormActivate(W);
    }

    TScope* Scope1 = nullptr;
    uint64_t RecordMoment = 0;
};

} // namespace

TEST_F(TransAutoStart, TargetInTheDataDirectoryStartsOneTimerPeriodLater) {
    S().SetsTransAutoDiskDir(Dir("prog/auto"));
    uint64_t activated = Clock.TickMs();
    When([&] { return DialogWaits(); },
         [&] {
             EXPECT_TRUE(AutoDisk->bRunning);
             EXPECT_TRUE(W->AutoDiskTimer->Enabled());
             Clock.Advance(54);
             Application.ProcessMessages();
             EXPECT_EQ(Path->Records, 0);
             Clock.Advance(1);
             Application.ProcessMessages();
             EXPECT_EQ(Path->Records, 1);
             AutoDisk->CancelBtn->Click();
         });
    ShowRecorder();
    EXPECT_FALSE(W->bFirstActivation);
    EXPECT_EQ(Path->Records, 1);
    EXPECT_EQ(RecordMoment, activated + 55);
    EXPECT_EQ(AutoDisk->Saves, 1);
    EXPECT_EQ(AutoDisk->Edit1->Text(), "REC_");
    EXPECT_EQ(S().sTransAutoDiskDir(), Dir("prog/auto"));
    EXPECT_FALSE(Services.bTransientRecording);
}

TEST_F(TransAutoStart, TargetElsewhereIsAskedForFirst) {
    for (int answer : {mrCancel, mrOk}) {
        // (Closing the dialog stored the directory it showed.)
        S().SetsTransAutoDiskDir(Dir("elsewhere"));
        S().SetsTransAutoDiskName("REC_");
        AutoDisk->bFirstActivation = true;
        Path->Records = 0;
        std::string asked;
        When(QuestionUp, [&] {
            asked = ConfirmDlg->Label1->Caption();
            // The question is up: no timer runs, nothing records.
            Clock.Advance(500);
            Application.ProcessMessages();
            EXPECT_EQ(Path->Records, 0);
            EXPECT_FALSE(W->AutoDiskTimer->Enabled());
            (answer == mrOk ? ConfirmDlg->OKBtn : ConfirmDlg->CancelBtn)->Click();
        });
        When([&] { return DialogWaits(); },
             [&] {
                 EXPECT_EQ(AutoDisk->bRunning, answer == mrOk);
                 Clock.Advance(55);
                 Application.ProcessMessages();
                 EXPECT_EQ(Path->Records, answer == mrOk ? 1 : 0);
                 AutoDisk->CancelBtn->Click();
             });
        W->bFirstActivation = true; // the first activation again
        ShowRecorder();
        EXPECT_EQ(asked, "Save measurements automatically to " + Dir("elsewhere") + "?") << answer;
        EXPECT_EQ(Path->Records, answer == mrOk ? 1 : 0) << answer;
        W->Hide();
    }
}
