/*
 * Checks the message queue that stands in for Windows messages: posting, sending, handles and
 * registered message numbers. PostMessage only queues, and Application.ProcessMessages delivers
 * later; SendMessage and Perform call the window procedure at once and return its result. A handle
 * stops working when its form or allocated window goes, and what was still queued for it is
 * dropped. The tests mostly post first, check that nothing has happened yet, then process events
 * and compare a log.
 */
#include "support_core.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace kardeno;

namespace {

class Messages : public test::CoreFixture {};

// A window procedure that records "msg:wparam" and can run an action.
struct Recorder {
    std::vector<std::string> Log;
    // Runs after the message is logged, so a message whose action throws still shows in Log.
    std::function<void(TMessage&)> Action;
    HWND Handle = 0;
    Recorder() {
        // The procedure captures this, so a Recorder must not be copied or moved while its handle
        // is alive.
        Handle = AllocateHWnd([this](TMessage& m) {
            Log.push_back(std::to_string(m.Msg) + ":" + std::to_string(m.WParam));
            if (Action) Action(m);
        });
    }
    ~Recorder() { DeallocateHWnd(Handle); }
};

TEST_F(Messages, PostedInsideAHandlerArriveAfterItReturnsInOrder) {
    Recorder r;
    r.Action = [&](TMessage& m) {
        // The posted messages come back to this same action; without the check each would post
        // three more.
        if (m.Msg != WM_USER) return;
        for (WPARAM i = 1; i <= 3; ++i)
            EXPECT_TRUE(PostMessage(r.Handle, WM_USER + 1, i));
        r.Log.push_back("end");
    };
    ASSERT_TRUE(PostMessage(r.Handle, WM_USER, 0));
    // Posting does not call the procedure, even on the same thread.
    EXPECT_TRUE(r.Log.empty()); // nothing before the loop runs
    Application.ProcessMessages();
    // WM_USER is 1024. "end" comes before 1025:1, as posts made inside a handler wait until it
    // returns.
    EXPECT_EQ(r.Log, (std::vector<std::string>{"1024:0", "end", "1025:1", "1025:2", "1025:3"}));
}

TEST_F(Messages, PostToAFreedFormFailsAndQueuedOnesAreDropped) {
    auto* form = Create<TForm>(nullptr);
    int got = 0;
    struct Probe : TForm {
        using TForm::TForm;
        int* Got = nullptr;
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_USER) ++*Got;
            TForm::WndProc(m);
        }
    };
    auto* probe = Create<Probe>(nullptr);
    probe->Got = &got;
    // Read while the forms still exist, because the handles are used after both are freed.
    HWND formHandle = form->Handle(), probeHandle = probe->Handle();
    ASSERT_TRUE(PostMessage(probeHandle, WM_USER));
    ASSERT_TRUE(IsWindow(formHandle));
    form->Free();
    probe->Free();
    EXPECT_FALSE(PostMessage(formHandle, WM_USER));
    EXPECT_FALSE(IsWindow(probeHandle));
    Application.ProcessMessages();
    EXPECT_EQ(got, 0);
    // Dropped messages leave the count as well, so a loop that waits for 0 can end.
    EXPECT_EQ(PostedMessageCount(), 0u);
}

TEST_F(Messages, AllocatedHandlesFollowTheSameRules) {
    // On the heap, so that it can be deleted while a post to it is pending.
    auto* r = new Recorder;
    HWND h = r->Handle;
    ASSERT_TRUE(PostMessage(h, WM_USER + 5, 7));
    EXPECT_EQ(SendMessage(h, WM_USER + 6, 8), 0);
    // Only the sent message is logged: 1024 + 6 with 8. The earlier post of 1029 is still waiting.
    EXPECT_EQ(r->Log, std::vector<std::string>{"1030:8"}); // sent at once
    delete r;                                              // the target dies
    Application.ProcessMessages();
    EXPECT_FALSE(PostMessage(h, WM_USER));
    EXPECT_EQ(SendMessage(h, WM_USER), 0);
    EXPECT_FALSE(PostMessage(0, WM_USER));
}

TEST_F(Messages, SendAndPerformReturnTheResult) {
    struct Answering : TForm {
        using TForm::TForm;
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_GETDLGCODE) {
                // The two flags are 1 and 2, which gives the 3 expected below.
                m.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
                return;
            }
            if (m.Msg == WM_USER) throw EConvertError("bad");
            TForm::WndProc(m);
        }
    };
    auto* form = Create<Answering>(nullptr);
    EXPECT_EQ(SendMessage(form->Handle(), WM_GETDLGCODE), 3);
    EXPECT_EQ(form->Perform(WM_GETDLGCODE), 3);
    // Sent: reported like any handler exception; performed: the caller's.
    EXPECT_EQ(SendMessage(form->Handle(), WM_USER), 0);
    // The one box comes from SendMessage, which reports the exception and returns 0. Perform lets
    // it through to the caller.
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_THROW(form->Perform(WM_USER), EConvertError);
    form->Free();
}

TEST_F(Messages, RegisteredNamesGetOneNumberEach) {
    UINT scope = RegisterWindowMessage("WM_SCOPERESIZED");
    UINT trigger = RegisterWindowMessage("WM_TRIGGERRESIZE");
    // Registered numbers lie in 0xC000 to 0xFFFF, well clear of those counted up from WM_USER.
    EXPECT_GE(scope, 0xC000u);
    EXPECT_LE(scope, 0xFFFFu);
    EXPECT_GE(trigger, 0xC000u);
    EXPECT_NE(scope, trigger);
    EXPECT_EQ(RegisterWindowMessage("WM_SCOPERESIZED"), scope);
    // Names are compared without regard to case. An empty name gives 0, which is no valid number.
    EXPECT_EQ(RegisterWindowMessage("wm_ScopeResized"), scope);
    EXPECT_EQ(RegisterWindowMessage("WM_TRIGGERRESIZE"), trigger);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(Messages, PostsFromOtherThreadsKeepTheirOrder) {
    std::vector<std::vector<LPARAM>> seen(4);
    // WParam picks the list of the posting thread. Delivery starts after the threads have been
    // joined, so the lists need no lock.
    HWND h = AllocateHWnd([&](TMessage& m) { seen[m.WParam].push_back(m.LParam); });
    std::vector<std::thread> threads;
    for (WPARAM t = 0; t < 4; ++t)
        threads.emplace_back([h, t] {
            for (LPARAM i = 0; i < 500; ++i)
                PostMessage(h, WM_USER, t, i);
        });
    for (auto& t : threads)
        t.join();
    // Up to 2000 messages are waiting, so the loop goes on until the queue is empty rather than
    // counting on one call. Order is promised within a thread, not between threads.
    while (PostedMessageCount() > 0)
        Application.ProcessMessages();
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), 500u);
        for (LPARAM i = 0; i < 500; ++i)
            EXPECT_EQ(s[static_cast<size_t>(i)], i);
    }
    DeallocateHWnd(h);
}

TEST_F(Messages, HandlesAreNeverReused) {
    std::set<HWND> seen;
    for (int i = 0; i < 200; ++i) {
        HWND h = AllocateHWnd([](TMessage&) {});
        EXPECT_TRUE(seen.insert(h).second);
        // Freed before the next allocation, which is when a reused number would turn up. A stale
        // handle therefore cannot reach a newer window.
        DeallocateHWnd(h);
    }
}

TEST_F(Messages, AnExceptionEndsOnlyItsMessage) {
    Recorder r;
    r.Action = [](TMessage& m) {
        if (m.Msg == WM_USER) throw Exception("no instrument");
    };
    Application.SetTitle("Velmor software");
    PostMessage(r.Handle, WM_USER);
    PostMessage(r.Handle, WM_USER + 1);
    Application.ProcessMessages();
    // The second message arrives although the first one threw.
    EXPECT_EQ(r.Log, (std::vector<std::string>{"1024:0", "1025:0"}));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "no instrument");
    EXPECT_EQ(Dialogs.Boxes[0].Caption, "Velmor software");
    auto lines = CrashLogLines();
    ASSERT_EQ(lines.size(), 1u);
    // The log names the message by number, so a failure can be traced to what was being handled.
    EXPECT_NE(lines[0].find("message 1024"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("no instrument"), std::string::npos) << lines[0];
}

} // namespace
