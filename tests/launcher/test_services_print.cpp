// Printing a hard copy: on the instrument's own parallel port the launcher
// waits for the spooler (at most a minute, or until Cancel) and for the port,
// then gives the instrument its settings again; on other ports it just
// prints.
#include "svc_fixture.h"

#include "instruments/files/hardcopy.h"
#include "platform/printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// One queue on LPT1 whose answers are scripted: each ask of the jobs takes
// the next count of unfinished jobs (the last one stays).
class TScriptedSpooler : public TPrintSpooler {
public:
    std::vector<TPrinterDestination> Destinations() override {
        return {{"lp", "parallel:/dev/lp0", true, false}};
    }
    int Submit(const std::string&, const std::string&, const std::string&) override {
        return ++LastId;
    }
    std::vector<TPrintJobStatus> Jobs(const std::string&) override {
        ++Asks;
        if (OnAsk) OnAsk(Asks);
        int left = Left.empty() ? 0 : Left.front();
        if (Left.size() > 1) Left.pop_front();
        std::vector<TPrintJobStatus> jobs;
        for (int id = LastId; id > 0 && static_cast<int>(jobs.size()) < left; --id)
            jobs.push_back({id, jsPending});
        return jobs;
    }
    std::deque<int> Left;
    int LastId = 0;
    int Asks = 0;
    std::function<void(int)> OnAsk;
};

class Print : public SvcFixture {
protected:
    void SetUp() override {
        SvcFixture::SetUp();
        StartSvc();
        auto spooler = std::make_unique<TScriptedSpooler>();
        Spooler = spooler.get();
        OldPrinter = SetPrinter(std::make_unique<TPrinter>(std::move(spooler)));
        Printer()->SetPdfDirectory(TempDir);
        Hw->SetnHardwareAddress(888);
        Hw->bPolling = true;
        // What the information window shows each time it appears or goes;
        // a modal appearance is answered with OK.
        TextInfoDlg->OnShow = [this](TObject*) {
            Shown.push_back(Snapshot());
            if (TextInfoDlg->OKBtn->Visible()) Later([] { TextInfoDlg->OKBtn->Click(); });
        };
        TextInfoDlg->OnHide = [this](TObject*) { Hidden.push_back(Snapshot()); };
        CallLog.clear();
    }
    void TearDown() override {
        SetPrinter(std::move(OldPrinter));
        SvcFixture::TearDown();
    }
    struct TInfo {
        std::string Caption;
        std::vector<std::string> Lines;
        bool Ok = false, Cancel = false;
    };
    static TInfo Snapshot() {
        TInfo info{TextInfoDlg->Caption(),
                   {},
                   TextInfoDlg->OKBtn->Visible(),
                   TextInfoDlg->CancelBtn->Visible()};
        for (int i = 0; i < TextInfoDlg->Memo1->Lines()->Count(); ++i)
            info.Lines.push_back(TextInfoDlg->Memo1->Lines()->Strings(i));
        return info;
    }
    // Prints with the hard-copy dialog answering OK with the port given.
    void PrintWithPort(int port, int instrument = dtScope) {
        Hardcopy->Port = port;
        Later([] { HardcopyDlg->SetModalResult(mrOk); });
        Main->PrintHardcopy(instrument);
    }
    // Leaves a job of an earlier print in the queue.
    void EarlierJob() {
        Printer()->BeginDoc();
        Printer()->EndDoc();
    }
    void ExpectReadyForTheNextUser() {
        EXPECT_EQ(TextInfoDlg->Memo1->Lines()->Count(), 0);
        EXPECT_TRUE(TextInfoDlg->OKBtn->Visible());
        EXPECT_TRUE(TextInfoDlg->CancelBtn->Visible());
        EXPECT_FALSE(TextInfoDlg->Visible());
        EXPECT_FALSE(Main->bSpoolerBusy);
    }
    // The settings went into the instrument after the last information.
    bool PushedAfterTheEnd() const {
        auto begin = std::find(CallLog.begin(), CallLog.end(), "BeginUpdate");
        return begin != CallLog.end() &&
               std::find(begin, CallLog.end(), "EndUpdate") != CallLog.end();
    }

    TScriptedSpooler* Spooler = nullptr;
    std::unique_ptr<TPrinter> OldPrinter;
    std::vector<TInfo> Shown, Hidden;
};

TEST_F(Print, OnTheInstrumentsPortTheProgramWaitsForTheSpooler) {
    EarlierJob();
    Spooler->Left = {2, 0};
    uint64_t start = GetTickCount64();
    PrintWithPort(888);

    EXPECT_EQ(Spooler->Asks, 2);
    EXPECT_GE(GetTickCount64() - start, SpoolerPollIntervalMs);
    EXPECT_EQ(Svc->PortsChecked, (std::vector<std::string>{"LPT1"}));
    ASSERT_EQ(Shown.size(), 2u);
    // Captioned by the caller before the window's own activation.
    EXPECT_EQ(Shown[0].Caption, App(3054));
    EXPECT_EQ(Shown[0].Lines, (std::vector<std::string>{App(4022), ""}));
    EXPECT_FALSE(Shown[0].Ok);
    EXPECT_TRUE(Shown[0].Cancel);
    ASSERT_GE(Hidden.size(), 1u);
    EXPECT_EQ(Hidden[0].Lines, (std::vector<std::string>{App(4022), "", App(4143), "", App(4264)}));
    EXPECT_EQ(Shown[1].Caption, App(3054));
    EXPECT_EQ(Shown[1].Lines, (std::vector<std::string>{App(4385), App(4506), ""}));
    EXPECT_TRUE(Shown[1].Ok);
    EXPECT_FALSE(Shown[1].Cancel);

    EXPECT_TRUE(PushedAfterTheEnd());
    EXPECT_TRUE(Hw->bPolling);
    ExpectReadyForTheNextUser();
}

TEST_F(Print, AStuckQueueEndsAfterTheLimit) {
    Spooler->Left = {1};
    uint64_t start = GetTickCount64();
    PrintWithPort(888);
    EXPECT_GE(GetTickCount64() - start, SpoolerWaitLimitMs);
    EXPECT_LT(GetTickCount64() - start, SpoolerWaitLimitMs + 1000);
    EXPECT_TRUE(Svc->PortsChecked.empty());
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Lines, (std::vector<std::string>{PrintNotFinishedText, ""}));
    EXPECT_TRUE(PushedAfterTheEnd());
    EXPECT_TRUE(Hw->bPolling);
    ExpectReadyForTheNextUser();
}

TEST_F(Print, CancelEndsTheWait) {
    Spooler->Left = {1};
    Spooler->OnAsk = [](int asks) {
        if (asks == 3) TextInfoDlg->CancelBtn->Click();
    };
    uint64_t start = GetTickCount64();
    PrintWithPort(888);
    EXPECT_LT(GetTickCount64() - start, 5 * SpoolerPollIntervalMs);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Lines[0], PrintNotFinishedText);
    EXPECT_TRUE(PushedAfterTheEnd());
    ExpectReadyForTheNextUser();
}

TEST_F(Print, APortThatStaysBusyEndsAfterItsLimit) {
    Spooler->Left = {0};
    Svc->PortReleased = [] { return false; };
    Trans->lShownLength = 100; // the recorder shows a record
    uint64_t start = GetTickCount64();
    PrintWithPort(888, dtTrans);
    EXPECT_GE(GetTickCount64() - start, PrinterPortWaitLimitMs);
    EXPECT_LT(GetTickCount64() - start, PrinterPortWaitLimitMs + 1000);
    EXPECT_GT(Svc->PortsChecked.size(), 1u);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Lines[0], PrintNotFinishedText);
    EXPECT_TRUE(PushedAfterTheEnd());
    // Printed from the recorder: polling stays off.
    EXPECT_FALSE(Hw->bPolling);
}

TEST_F(Print, AnyOtherPortPrintsWithoutWaiting) {
    Spooler->Left = {1};
    PrintWithPort(632);
    EXPECT_EQ(Spooler->Asks, 0);
    EXPECT_EQ(Spooler->LastId, 1);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, App(3175));
    EXPECT_EQ(Shown[0].Lines, (std::vector<std::string>{App(4022), ""}));
    EXPECT_FALSE(Shown[0].Ok);
    EXPECT_FALSE(Shown[0].Cancel);
    EXPECT_FALSE(PushedAfterTheEnd());
    EXPECT_TRUE(Hw->bPolling);
    ExpectReadyForTheNextUser();
}

// A page the preview took belongs to one use of the hard-copy dialog: one
// left from an earlier use is gone when the dialog opens, and the page of
// this use is gone after its print.
TEST_F(Print, APreviewsPageLastsOneUseOfTheDialog) {
    TakeHardCopyPage(dtScope);
    ASSERT_EQ(TakenHardCopyCode(), dtScope);
    Hardcopy->Port = 632;
    bool droppedWhenOpened = false;
    Later([&] {
        droppedWhenOpened = TakenHardCopyCode() == 0;
        TakeHardCopyPage(dtScope); // this use's preview
        HardcopyDlg->SetModalResult(mrOk);
    });
    Main->PrintHardcopy(dtScope);
    EXPECT_TRUE(droppedWhenOpened);
    EXPECT_EQ(Spooler->LastId, 1);
    EXPECT_EQ(TakenHardCopyCode(), 0);
}

TEST_F(Print, ACancelledDialogPrintsNothing) {
    S->SetrHorGain(4);
    Later([] { HardcopyDlg->SetModalResult(mrCancel); });
    Main->PrintHardcopy(dtScope);
    EXPECT_EQ(Spooler->LastId, 0);
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(Hw->bPolling);
    EXPECT_NE(Main->MeasurementSetting->rHorGain(), 4);
    EXPECT_EQ(HardcopyDlg->nWindowCode, dtScope);
    EXPECT_FALSE(HardcopyDlg->bTextPrint);
}

} // namespace
