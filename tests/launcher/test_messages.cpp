// The launcher's messages: the driver's, the spooler's and those of other
// processes on the instance socket.
#include "svc_fixture.h"

#include "core/onceonly.h"
#include "driverdlg/missdlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Drives the launcher's main window by messages and checks what reaches the driver, the recorder,
// the generator and the file opening. Messages go straight to the window through Perform or
// through the queue with Post, and the effects are read from the driver's flags and from CallLog.
// The Instance tests add a listener on a socket in TempDir and send it frames from a second
// thread, while the test thread keeps handling messages so that the listener can answer.
class Messages : public SvcFixture {
protected:
    void SetUp() override {
        SvcFixture::SetUp();
        StartSvc();
    }
    // PostMessage only queues the message; handling the queue here lets a test check the effects
    // as soon as Post returns.
    void Post(UINT msg, WPARAM w = 0, LPARAM l = 0) {
        ASSERT_TRUE(PostMessage(Main->Handle(), msg, w, l));
        Application.ProcessMessages();
    }
    size_t Count(const std::string& call) const {
        return static_cast<size_t>(std::count(CallLog.begin(), CallLog.end(), call));
    }
};

TEST_F(Messages, SpoolerStatusFollowsTheJobsLeft) {
    // MAKELPARAM puts its first argument in the low word, so this reports 2 jobs left, and the
    // next call 0 jobs with 7 in the high word.
    Main->Perform(WM_SPOOLERSTATUS, 0, MAKELPARAM(2, 0));
    EXPECT_TRUE(Main->bSpoolerBusy);
    Main->Perform(WM_SPOOLERSTATUS, 0, MAKELPARAM(0, 7)); // only the low word counts
    EXPECT_FALSE(Main->bSpoolerBusy);
}

TEST_F(Messages, RecordEndAndTransientUpdateReachTheRecorder) {
    Post(WM_TRANSIENTFINISHED);
    Post(WM_TRANSIENTUPDATE);
    EXPECT_EQ(CallLog,
              (std::vector<std::string>{"Trans.RecordStopped(1036)", "Trans.TransientUpdate"}));
}

TEST_F(Messages, ConnectedClosesTheMissingDialogAndResumes) {
    auto* dialog = kardeno::Create<TMissingInstrumentDlg>(Main, Hw, Main->Texts.get());
    Main->MissingInstrumentDlg = dialog;
    // Scheduled before ShowModal because that call blocks: the message arrives in the dialog's own
    // loop and ends it with mrCancel.
    Later([this] { PostMessage(Main->Handle(), WM_INSTRUMENTCONNECTED); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // The window's pointer is cleared before the dialog is freed, so that it never points to a
    // freed object.
    Main->MissingInstrumentDlg = nullptr;
    dialog->Free();
    EXPECT_TRUE(Hw->bPolling);
    EXPECT_FALSE(Main->Caption().empty());
    // Not removed before: nothing is pushed.
    EXPECT_EQ(Count("BeginUpdate"), 0u);
    EXPECT_EQ(Count("Generator.SettingsChanged7"), 0u);
}

TEST_F(Messages, ConnectedAfterARemovalPushesEverything) {
    Trans->Show(); // the recorder in use: polling stays off
    Hw->bRemoved = true;
    // Emptied so that a caption found afterwards must have been written by the message.
    Main->SetCaption("");
    Post(WM_INSTRUMENTCONNECTED);
    EXPECT_FALSE(Hw->bPolling);
    EXPECT_NE(Main->Caption(), "");
    EXPECT_EQ(Count("BeginUpdate"), 1u);
    EXPECT_EQ(Count("SetChannelRange(1)"), 1u);
    EXPECT_EQ(Count("Generator.SettingsChanged7"), 1u);
    EXPECT_FALSE(Hw->bRemoved);
    CallLog.clear();
    // The first message cleared bRemoved, so a second one counts as an ordinary connection and
    // pushes nothing.
    Post(WM_INSTRUMENTCONNECTED);
    EXPECT_EQ(Count("Generator.SettingsChanged7"), 0u);
}

TEST_F(Messages, RemovedStopsPollingAndEndsARecord) {
    // With no record running, removal stops the polling but asks for no end of a record.
    Hw->bPolling = true;
    Post(WM_INSTRUMENTREMOVED);
    EXPECT_FALSE(Hw->bPolling);
    EXPECT_FALSE(Hw->bStopTransientRecord);
    EXPECT_EQ(Count("Trans.RecordStopped(1036)"), 0u);

    // Now a record is running: the same message also sets the driver's stop flag and tells the
    // recorder once.
    Main->bTransientRecording = true;
    Main->SetCaption("");
    Post(WM_INSTRUMENTREMOVED);
    EXPECT_TRUE(Hw->bStopTransientRecord);
    EXPECT_EQ(Count("Trans.RecordStopped(1036)"), 1u);
    EXPECT_NE(Main->Caption(), "");
}

TEST_F(Messages, DeviceChangeIsIgnored) {
    Hw->bPolling = true;
    EXPECT_EQ(Main->Perform(WM_DEVICECHANGE, 7, 0), 0);
    EXPECT_TRUE(CallLog.empty());
    EXPECT_TRUE(Hw->bPolling);
}

// The hook is static and is called directly; true means it took the message, false that it left it
// alone.
TEST_F(Messages, HookTakesOnlyTheApplicationNotifications) {
    for (UINT msg : {CM_APPKEYDOWN, CM_APPSYSCOMMAND}) {
        TMessage m{msg, 0, 0, 0};
        EXPECT_TRUE(TMainWindow::MainWindowHook(m));
    }
    for (UINT msg : {WM_KEYDOWN, WM_SYSCOMMAND, CM_ACTIVATE}) {
        TMessage m{msg, 0, 0, 0};
        EXPECT_FALSE(TMainWindow::MainWindowHook(m));
    }
}

// ------------------------------------------------------------ other processes

class Instance : public Messages {
protected:
    void SetUp() override {
        Messages::SetUp();
        // The socket lies in the test's own directory, apart from that of a program running on the
        // same machine.
        Listener = std::make_unique<TInstanceListener>(TempDir + "/run/instance");
        ASSERT_EQ(Listener->Start(), TListenResult::Listening);
    }
    void TearDown() override {
        // The listener goes first, since its requests act on the window that the base TearDown
        // takes down.
        Listener.reset();
        Messages::TearDown();
    }
    struct TReply {
        bool Answered = false;
        uint32_t Value = 0;
    };
    // Sends from another thread, as another process would, while this thread
    // handles the socket. The client's limit of two minutes only guards
    // against a hang.
    TReply Send(uint32_t msg, uint32_t wparam, const std::string& payload) {
        TReply reply;
        // Atomic because both threads use it. The reply itself needs no lock: the client writes it
        // before setting done, and it is read only after join.
        std::atomic<bool> done{false};
        std::thread client([&] {
            reply.Answered = SendInstanceFrame(Listener->Server().SocketPath(), msg, wparam,
                                               payload, &reply.Value, 2 * 60 * 1000);
            done = true;
        });
        // Joining at once would block the thread that has to answer, and the client would wait
        // until its time limit.
        while (!done) {
            Application.ProcessMessages();
            std::this_thread::yield();
        }
        client.join();
        return reply;
    }
    std::unique_ptr<TInstanceListener> Listener;
};

TEST_F(Instance, FindAnswersTheSignatureWithTheInstrumentType) {
    for (uint8_t type : {9, 10}) {
        Hw->byInstrumentType = type;
        TReply r = Send(INSTANCE_MSG_FIND, 0, "");
        ASSERT_TRUE(r.Answered);
        // The signature is the base plus the type, so types 9 and 10 give different answers.
        EXPECT_EQ(r.Value, InstanceSignatureBase + type);
    }
    // Type 10 is still set from the last turn of the loop; the window message gives the same value
    // as the socket.
    EXPECT_EQ(static_cast<uint32_t>(Main->Perform(FindInstanceMessage())),
              InstanceSignatureBase + 10);
}

TEST_F(Instance, ActivateRestoresRaisesAndOpensTheFirstLine) {
    Main->SetWindowState(wsMinimized);
    // The 1 says that the text is to be opened; of its two lines only "a.set" is used.
    TReply r = Send(INSTANCE_MSG_ACTIVATE, 1, "a.set\nb.set");
    EXPECT_TRUE(r.Answered);
    EXPECT_EQ(Main->WindowState(), wsNormal);
    EXPECT_TRUE(Main->Active());
    EXPECT_EQ(Svc->Opened, (std::vector<std::string>{"a.set"}));
}

TEST_F(Instance, ActivateWithoutFlagOrTextOnlyRaises) {
    // Either the flag is 0 although there is a text, or the flag is 1 and the text is empty;
    // neither opens a file.
    for (auto [wparam, text] : {std::pair<uint32_t, std::string>{0, "a.set"}, {1, ""}}) {
        Main->SetWindowState(wsMinimized);
        VoltMeter->Show();
        // Another window is put in front, so that the main window's being active afterwards is the
        // request's doing.
        VoltMeter->BringToFront();
        EXPECT_TRUE(Send(INSTANCE_MSG_ACTIVATE, wparam, text).Answered);
        EXPECT_EQ(Main->WindowState(), wsNormal);
        EXPECT_TRUE(Main->Active());
    }
    EXPECT_TRUE(Svc->Opened.empty());
}

// The limits differ by request: 600 characters are cut to 512 for activation, and 300 to 255 for
// opening a file.
TEST_F(Instance, LongTextsAreCut) {
    std::string lines(600, 'x');
    Send(INSTANCE_MSG_ACTIVATE, 1, lines);
    ASSERT_EQ(Svc->Opened.size(), 1u);
    EXPECT_EQ(Svc->Opened[0], std::string(512, 'x'));

    Send(INSTANCE_MSG_OPENFILE, 0, std::string(300, 'y'));
    ASSERT_EQ(Svc->Opened.size(), 2u);
    EXPECT_EQ(Svc->Opened[1], std::string(255, 'y'));
}

TEST_F(Instance, AFailedOpenIsReportedWithTheName) {
    Svc->OpenError = "file not found";
    TReply r = Send(INSTANCE_MSG_OPENFILE, 0, "m.set");
    // A failed open leaves the sender without an answer, while the user gets the message box.
    EXPECT_FALSE(r.Answered);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Error opening m.set : file not found");
    // The program goes on answering.
    Svc->OpenError.reset();
    EXPECT_TRUE(Send(INSTANCE_MSG_OPENFILE, 0, "n.set").Answered);
    EXPECT_EQ(Svc->Opened.back(), "n.set");
}

// While the spectrum window computes a DFT, requests of other instances wait
// and then run in the order they came.
TEST_F(Instance, RequestsWaitForARunningDFT) {
    ASSERT_NE(Spectrum, nullptr);
    Spectrum->bDFTRunning = true;
    // The sender is answered at once even though the opening is put off, so it does not wait for
    // the DFT.
    EXPECT_TRUE(Send(INSTANCE_MSG_OPENFILE, 0, "a.set").Answered);
    EXPECT_TRUE(Send(INSTANCE_MSG_ACTIVATE, 1, "b.set").Answered);
    // The wait depends on the flag and not on a delay: 300 ms pass and still nothing is opened.
    Clock.Advance(300);
    EXPECT_TRUE(Svc->Opened.empty());
    Spectrum->bDFTRunning = false;
    // The waiting requests are taken up by a timer, so the clock has to move on after the flag
    // falls.
    Clock.Advance(100);
    EXPECT_EQ(Svc->Opened, (std::vector<std::string>{"a.set", "b.set"}));
    // Later requests run at once again.
    EXPECT_TRUE(Send(INSTANCE_MSG_OPENFILE, 0, "c.set").Answered);
    EXPECT_EQ(Svc->Opened.back(), "c.set");
}

TEST_F(Instance, ASecondListenerLeavesTheFirstAnswering) {
    // Uses the socket path of the first listener; Start must report the other instance without
    // taking the path over.
    TInstanceListener second(Listener->Server().SocketPath());
    EXPECT_EQ(second.Start(), TListenResult::OtherInstance);
    EXPECT_TRUE(Send(INSTANCE_MSG_FIND, 0, "").Answered);
}

} // namespace
