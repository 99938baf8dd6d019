#include "support_core.h"

#include "platform/application.h"
#include "platform/controls_qt.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

std::vector<std::string> g_log;

struct LoggedForm : TForm {
    explicit LoggedForm(TComponent* owner) : TForm(owner) {
        OnCreate = [this](TObject*) { g_log.push_back("create " + Name()); };
        OnShow = [this](TObject*) { g_log.push_back("show " + Name()); };
        OnDestroy = [this](TObject*) { g_log.push_back("destroy " + Name()); };
    }
};

class Applications : public test::CoreFixture {
protected:
    // Two logged forms made as the program makes its forms: "Main", the
    // main form, then "Second"; the log starts empty after them.
    void MakeMainAndSecond() {
        g_log.clear();
        Application.CreateForm(Main);
        Main->SetName("Main");
        Application.CreateForm(Second);
        Second->SetName("Second");
        g_log.clear();
    }
    LoggedForm* Main = nullptr;
    LoggedForm* Second = nullptr;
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
    MakeMainAndSecond();
    LoggedForm* main = Main;
    EXPECT_EQ(Application.MainForm(), main);
    EXPECT_FALSE(main->Visible());
    EXPECT_FALSE(Second->Visible());
    // Closing the main form ends the loop.
    main->OnShow = [main](TObject*) {
        g_log.push_back("show Main");
        PostMessage(main->Handle(), WM_CLOSE);
    };
    Application.Run();
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(g_log, (std::vector<std::string>{"show Main", "destroy Second", "destroy Main"}));
}

TEST_F(Applications, FormsFreedAtTheEndGetNoMessages) {
    MakeMainAndSecond();
    LoggedForm* main = Main;
    LoggedForm* second = Second;
    int delivered = 0;
    HWND h = AllocateHWnd([&](TMessage&) { ++delivered; });
    // A form freed at the end that asks for the messages, as a handler that
    // calls into another window would.
    second->OnDestroy = [&](TObject*) {
        g_log.push_back(Application.Ending() ? "destroy Second, ending" : "destroy Second");
        PostMessage(h, WM_USER);
        Application.ProcessMessages();
        Application.HandleMessage();
    };
    main->OnShow = [main](TObject*) { PostMessage(main->Handle(), WM_CLOSE); };
    EXPECT_FALSE(Application.Ending());
    Application.Run();
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy Second, ending", "destroy Main"}));
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(Application.Ending());
    EXPECT_FALSE(Application.DisplayLost());
    DeallocateHWnd(h);
}

TEST_F(Applications, ALostDisplayClosesTheMainFormAndFreesTheFormsWithoutDelivering) {
    MakeMainAndSecond();
    LoggedForm* main = Main;
    int delivered = 0;
    HWND h = AllocateHWnd([&](TMessage&) { ++delivered; });
    // The main form's exit sequence: it waits for messages, asks, shows a
    // dialog and ends the program.
    int answer = 0;
    TModalResult modal = mrOk;
    main->OnClose = [&](TObject*, TCloseAction&) {
        g_log.push_back("close Main");
        PostMessage(h, WM_USER);
        Application.ProcessMessages();
        answer = Application.MessageBox("Save?", "", MB_YESNOCANCEL);
        auto* dialog = Create<TForm>(nullptr);
        modal = dialog->ShowModal();
        dialog->Free();
        Application.Terminate();
    };
    // The loss, reported from the message loop as the X11 layer does.
    HWND lost = AllocateHWnd([&](TMessage&) {
        Application.EndWithoutDisplay();
        Application.EndWithoutDisplay(); // once only
    });
    main->OnShow = [&](TObject*) {
        g_log.push_back("show Main");
        PostMessage(lost, WM_USER);
    };
    Application.Run();
    EXPECT_EQ(g_log, (std::vector<std::string>{"show Main", "close Main", "destroy Second",
                                               "destroy Main"}));
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(Application.DisplayLost());
    EXPECT_EQ(modal, mrCancel);
    // The test's dialog service answers here; the real one answers nothing.
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(answer, 0);
    DeallocateHWnd(lost);
    DeallocateHWnd(h);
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

// SIGHUP (the terminal or session went) ends the program as SIGTERM does;
// a close request before the loop runs (a signal during the start) runs the
// main form's exit sequence as soon as the loop starts, the form unshown.
TEST_F(Applications, SighupAndAnEarlyRequestCloseTheMainForm) {
    InstallTerminationSignalHandlers();
    TForm* main = nullptr;
    Application.CreateForm(main);
    int closes = 0, shows = 0;
    main->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    main->OnShow = [&](TObject*) {
        ++shows;
        raise(SIGHUP);
    };
    Application.Run();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(shows, 1);

    Application.ResetForTesting();
    Application.CreateForm(main);
    closes = shows = 0;
    main->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    main->OnShow = [&](TObject*) { ++shows; };
    Application.RequestClose();
    EXPECT_FALSE(Application.Terminated());
    Application.Run();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(shows, 0);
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

// A close request while boxes and modal forms are open ends each of them as
// cancelled, then closes the main form once no modal loop runs; boxes and
// modal forms that would open afterwards are taken as cancelled at once.
TEST_F(Applications, ACloseRequestEndsOpenBoxesAndModalFormsThenClosesTheMainForm) {
    SetDialogService(nullptr); // the window system's boxes
    TForm* main = nullptr;
    Application.CreateForm(main);
    TForm* dialog = nullptr;
    Application.CreateForm(dialog);
    std::vector<std::string> seen;
    main->OnClose = [&](TObject*, TCloseAction&) {
        seen.push_back("close, modal loop " + std::to_string(detail::ModalLoopRunning()));
        seen.push_back("box after " +
                       std::to_string(Application.MessageBox("later", "", MB_OKCANCEL)));
    };
    // The request comes once the box opened over the modal form shows.
    std::function<void()> requestWhenTheBoxShows = [&] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            Application.RequestClose();
        else
            QTimer::singleShot(10, requestWhenTheBoxShows);
    };
    dialog->OnShow = [&](TObject*) {
        QTimer::singleShot(0, [&] {
            requestWhenTheBoxShows();
            seen.push_back("box " +
                           std::to_string(Application.MessageBox("open", "", MB_YESNOCANCEL)));
        });
    };
    main->OnShow = [&](TObject*) {
        QTimer::singleShot(0,
                           [&] { seen.push_back("modal " + std::to_string(dialog->ShowModal())); });
    };
    Application.Run();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "box " + std::to_string(IDCANCEL), "modal " + std::to_string(mrCancel),
                        "close, modal loop 0", "box after " + std::to_string(IDCANCEL)}));
    EXPECT_TRUE(Application.Terminated());
}

// The display goes while a box stands over a file dialog (a name in a folder
// that does not exist): the main form closes, and freeing it frees the
// dialog and the box with its window,
// neither of them made on a stack below; the loops under them then end as
// unanswered.
TEST_F(Applications, ALostDisplayUnderABoxOverAFileDialogFreesBothWithTheirForm) {
    SetDialogService(nullptr); // the window system's dialogs
    TForm* main = nullptr;
    Application.CreateForm(main);
    std::vector<std::string> seen;
    main->OnClose = [&](TObject*, TCloseAction&) {
        seen.push_back("close Main");
        Application.Terminate();
    };
    bool overMain = false;
    std::function<void()> loseWhenTheBoxShows = [&] {
        if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            QTimer::singleShot(10, loseWhenTheBoxShows);
            return;
        }
        seen.push_back("box");
        Application.EndWithoutDisplay();
    };
    main->OnShow = [&](TObject*) {
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(fd, nullptr);
                overMain = fd->parentWidget() == main->WidgetIfMade();
                fd->selectFile(QString::fromStdString(TempDir + "/nofolder/x.dat"));
                loseWhenTheBoxShows();
                static_cast<QDialog*>(fd)->accept(); // refused with the box
            });
            TSaveDialog dialog;
            dialog.Options = {ofPathMustExist};
            seen.push_back(dialog.Execute() ? "saved" : "not saved");
        });
    };
    Application.Run();
    EXPECT_TRUE(overMain);
    EXPECT_EQ(seen, (std::vector<std::string>{"box", "close Main", "not saved"}));
}
