#include "support_core.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

class Applications : public test::CoreFixture {};

std::vector<std::string> g_log;

struct LoggedForm : TForm {
    explicit LoggedForm(TComponent* owner) : TForm(owner) {
        OnCreate = [this](TObject*) { g_log.push_back("create " + Name()); };
        OnShow = [this](TObject*) { g_log.push_back("show " + Name()); };
        OnDestroy = [this](TObject*) { g_log.push_back("destroy " + Name()); };
    }
};

TEST_F(Applications, TerminateInOnCreateMakesRunReturnAtOnce) {
    g_log.clear();
    struct Early : TForm {
        explicit Early(TComponent* owner) : TForm(owner) {
            OnCreate = [](TObject*) {
                Application.Terminate();
                g_log.push_back("after Terminate");
            };
            OnShow = [](TObject*) { g_log.push_back("shown"); };
            OnDestroy = [](TObject*) { g_log.push_back("destroyed"); };
        }
    };
    Early* form = nullptr;
    Application.CreateForm(form);
    EXPECT_TRUE(Application.Terminated());
    Application.Run();
    EXPECT_EQ(g_log, (std::vector<std::string>{"after Terminate", "destroyed"}));
    EXPECT_EQ(Application.MainForm(), nullptr);
}

TEST_F(Applications, RunShowsTheMainFormAndFreesFormsLastCreatedFirst) {
    g_log.clear();
    LoggedForm* main = nullptr;
    LoggedForm* second = nullptr;
    Application.CreateForm(main);
    main->SetName("Main");
    Application.CreateForm(second);
    second->SetName("Second");
    EXPECT_EQ(Application.MainForm(), main);
    EXPECT_FALSE(main->Visible());
    EXPECT_FALSE(second->Visible());
    g_log.clear();
    // Closing the main form ends the loop.
    main->OnShow = [main](TObject*) {
        g_log.push_back("show Main");
        PostMessage(main->Handle(), WM_CLOSE);
    };
    Application.Run();
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(g_log, (std::vector<std::string>{"show Main", "destroy Second", "destroy Main"}));
}

TEST_F(Applications, ProcessMessagesIsReentrant) {
    std::vector<int> order;
    HWND h = 0;
    h = AllocateHWnd([&](TMessage& m) {
        order.push_back(static_cast<int>(m.WParam));
        if (m.WParam == 1) {
            PostMessage(h, WM_USER, 2);
            Application.ProcessMessages(); // delivers 2 inside 1
            order.push_back(-1);
        }
    });
    PostMessage(h, WM_USER, 1);
    PostMessage(h, WM_USER, 3);
    Application.ProcessMessages();
    Application.ProcessMessages();
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2, -1}));
    DeallocateHWnd(h);
}

TEST_F(Applications, SigtermAsksTheMainFormToClose) {
    InstallTerminationSignalHandlers();
    TForm* main = nullptr;
    Application.CreateForm(main);
    int closes = 0;
    main->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    main->OnShow = [](TObject*) { raise(SIGTERM); };
    Application.Run();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Application.Terminated());
}

TEST_F(Applications, ARefusedCloseRequestIsFollowedByTermination) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    int closes = 0;
    main->OnClose = [&](TObject*, TCloseAction& action) {
        ++closes;
        action = caNone;
        Application.RequestClose(); // the second request
    };
    main->OnShow = [](TObject*) { Application.RequestClose(); };
    Application.Run();
    EXPECT_EQ(closes, 1);
}

TEST_F(Applications, OnExceptionTakesTheReportInsteadOfTheBox) {
    std::vector<std::string> seen;
    Application.OnException = [&](TObject* sender, const Exception& e) {
        seen.push_back(DescribeObject(sender) + ": " + e.ClassName() + ": " + e.Message);
    };
    TComponent thing;
    thing.SetName("Thing");
    Guarded(&thing, "OnClick", [] { throw ERangeError("Range check error"); });
    Guarded(nullptr, "OnClick", [] { throw std::runtime_error("plain"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"Thing (TComponent): ERangeError: Range check error",
                                              ": Exception: plain"}));
    EXPECT_TRUE(Dialogs.Boxes.empty());
    auto lines = CrashLogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Thing (TComponent).OnClick | ERangeError | Range check error"),
              std::string::npos);
    EXPECT_NE(lines[1].find("| OnClick | std::runtime_error | plain"), std::string::npos)
        << lines[1];
}

TEST_F(Applications, ActivationFiresTheEventsAndTellsEveryForm) {
    std::vector<std::string> log;
    Application.OnActivate = [&](TObject*) { log.push_back("activate"); };
    Application.OnDeactivate = [&](TObject*) { log.push_back("deactivate"); };
    struct Listener : TForm {
        using TForm::TForm;
        std::vector<std::string>* Log = nullptr;
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_ACTIVATEAPP) Log->push_back("form " + std::to_string(m.WParam));
            TForm::WndProc(m);
        }
    };
    Listener* form = nullptr;
    Application.CreateForm(form);
    form->Log = &log;
    Application.SetActive(true);
    Application.SetActive(true);
    Application.SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"activate", "form 1", "deactivate", "form 0"}));
}

} // namespace
