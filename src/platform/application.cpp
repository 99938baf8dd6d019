#include "platform/application.h"

#include "platform/controls_qt.h"
#include "platform/crashlog.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/messages.h"
#include "platform/qtstring.h"
#include "platform/shell.h"
#include "platform/stdctrls_qt.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace kardeno {

namespace {

// Made by InitApplication, freed by its scope object at the end of main.
std::unique_ptr<QApplication> g_qtApp;
// Qt's thread data is gone: the forms cannot be freed any more.
bool g_keepFormsAtEnd = false;
int g_argc = 0;
std::vector<char*> g_argv;

std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string r = status == 0 && d ? d : name;
    free(d);
    // Our own classes go by their plain names.
    for (size_t p; (p = r.find("kardeno::")) != std::string::npos;)
        r.erase(p, 9);
    return r;
}

void ConnectActivation() {
    static bool connected = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (connected || !app || QThread::currentThread() != app->thread()) return;
    connected = true;
    QObject::connect(
        app, &QGuiApplication::applicationStateChanged, app,
        [](Qt::ApplicationState state) { Application.SetActive(state == Qt::ApplicationActive); });
}

} // namespace

TApplication Application;

TApplication::TApplication() {
    SetName("Application");
}

TApplication::~TApplication() {
    // Widgets cannot outlive Qt: without it, what is left is not freed.
    if (!QCoreApplication::instance()) {
        while (ComponentCount() > 0)
            RemoveComponent(Components(ComponentCount() - 1));
    }
}

std::string DescribeObject(const TObject* object) {
    if (!object) return std::string();
    std::string cls = Demangle(typeid(*object).name());
    auto* c = dynamic_cast<const TComponent*>(object);
    if (c && !c->Name().empty()) return c->Name() + " (" + cls + ")";
    return cls;
}

void TApplication::FormCreated(TForm* form) {
    detail::EnsureMessagePump();
    ConnectActivation();
    if (!FMainForm) FMainForm = form;
    form->AfterConstruction();
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == FMainForm) {
        FMainForm = nullptr;
        if (FRunning) Terminate(); // the program ends with its main form
    }
    TComponent::Notification(component, operation);
}

void TApplication::Run() {
    if (FRunning) return;
    FRunning = true;
    detail::EnsureMessagePump();
    ConnectActivation();
    if (FMainForm && !FTerminated) {
        // Asked to close before the loop ran (a signal during the start): the
        // main form's exit sequence runs at once, the form unshown.
        if (FCloseRequests > 0)
            PostMessage(FMainForm->Handle(), WM_CLOSE);
        else
            Guarded(FMainForm, "Show", [&] { FMainForm->Show(); });
        while (!FTerminated)
            HandleMessage();
    }
    FRunning = false;
    FreeForms();
}

void TApplication::FreeForms() {
    FEnding = true;
    DestroyComponents();
}

void TApplication::EndWithoutDisplay() {
    if (FEnding) return;
    FEnding = true;
    FDisplayLost = true;
    if (FRunning && FMainForm && !FTerminated)
        Guarded(FMainForm, "close", [&] { FMainForm->Close(); });
    FTerminated = true;
    FRunning = false;
    if (!g_keepFormsAtEnd) Guarded(this, "end", [&] { FreeForms(); });
}

void TApplication::SetTitle(const std::string& title) {
    if (title == FTitle) return;
    FTitle = title;
    if (FEnding) return;
    for (TForm* form : detail::AllForms())
        if (QWidget* widget = form->WidgetIfMade();
            widget && WindowTitleOf(form->Caption()).empty())
            widget->setWindowTitle(ToQString(ShownWindowTitle(form->Caption())));
}

void TApplication::Terminate() {
    FTerminated = true;
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

void TApplication::ProcessMessages() {
    if (FEnding) return;
    detail::EnsureMessagePump();
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    DispatchPostedMessages();
}

void TApplication::ProcessMessagesExceptInput() {
    if (FEnding) return;
    detail::EnsureMessagePump();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    DispatchPostedMessages();
}

void TApplication::HandleMessage() {
    if (FEnding) return;
    detail::EnsureMessagePump();
    if (!QCoreApplication::instance() || PostedMessageCount() > 0) {
        ProcessMessages();
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    DispatchPostedMessages();
    if (PostedMessageCount() == 0) Idle();
}

void TApplication::HandleMessageWithin(unsigned ms) {
    detail::EnsureMessagePump();
    if (!QCoreApplication::instance() || PostedMessageCount() > 0) {
        ProcessMessages();
        return;
    }
    if (dynamic_cast<TManualTimeSource*>(&TimeSource())) {
        TimeSource().Wait(ms);
        ProcessMessages();
        return;
    }
    static QTimer* wake = [] {
        auto* t = new QTimer; // lives for the process
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        return t;
    }();
    wake->start(static_cast<int>(std::min<unsigned>(ms, INT32_MAX)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake->stop();
    DispatchPostedMessages();
}

void TApplication::Idle() {
    detail::UpdateApplicationHint();
    if (OnIdle) {
        bool done = true;
        Guarded(this, "OnIdle", [&] { OnIdle(this, done); });
    }
}

void TApplication::SetHint(const std::string& value) {
    if (value == FHint) return;
    FHint = value;
    if (OnHint) Guarded(this, "OnHint", [&] { OnHint(this); });
}

void TApplication::Minimize() {
    FMinimized.clear();
    for (TForm* f : detail::AllForms()) {
        if (!f->Visible() || f->Parent() || f->WindowState() == wsMinimized) continue;
        FMinimized.push_back(f);
        f->SetWindowState(wsMinimized);
    }
    if (OnMinimize) Guarded(this, "OnMinimize", [&] { OnMinimize(this); });
}

void TApplication::Restore() {
    std::vector<TForm*> forms;
    forms.swap(FMinimized);
    const auto& alive = detail::AllForms();
    for (TForm* f : forms)
        if (std::find(alive.begin(), alive.end(), f) != alive.end() &&
            f->WindowState() == wsMinimized)
            f->SetWindowState(wsNormal);
    if (OnRestore) Guarded(this, "OnRestore", [&] { OnRestore(this); });
}

namespace {

// Where the help could not be shown, the user learns why and where the help
// file lies, so that it can be opened by hand.
void ReportHelpNotShown(const std::string& helpFile) {
    std::string text;
    if (helpFile.empty())
        text = "The help cannot be shown: no help file has been set.";
    else if (!FileExists(helpFile))
        text = "The help cannot be shown: the help file " + helpFile + " was not found.";
    else
        text = "The help cannot be shown: no web browser could be started for it.\n"
               "Open the help file " +
               helpFile + " in a web browser.";
    MessageDlg(text, mtInformation, TMsgDlgButtons{mbOK});
}

} // namespace

bool TApplication::HelpJump(const std::string& topic) {
    if (kardeno::HelpJump(FHelpFile, topic)) return true;
    if (IsHelpTopic(topic)) ReportHelpNotShown(FHelpFile);
    return false;
}

bool TApplication::HelpCommand(uint32_t command, const std::string& topic) {
    if (command == HELP_KEY) return HelpJump(topic);
    return kardeno::HelpCommand(FHelpFile, command, topic);
}

void TApplication::HookMainWindow(TWindowHook hook) {
    if (hook) FHooks.push_back(std::move(hook));
}

void TApplication::UnhookMainWindow() {
    if (!FHooks.empty()) FHooks.pop_back();
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    TModalGuard guard;
    return DialogService().MessageBox(text, caption, flags);
}

void TApplication::SetActive(bool active) {
    if (active == FActive) return;
    FActive = active;
    Guarded(this, active ? "OnActivate" : "OnDeactivate", [&] {
        const TNotifyEvent& handler = active ? OnActivate : OnDeactivate;
        if (handler) handler(this);
    });
    // Copy: a handler may free a form.
    std::vector<HWND> handles;
    for (TForm* f : detail::AllForms())
        handles.push_back(f->Handle());
    for (HWND h : handles)
        SendMessage(h, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

void TApplication::HandleException(TObject* sender, std::string_view event) noexcept {
    if (!std::current_exception()) return;
    try {
        throw;
    } catch (const Exception& e) {
        // A class of the program that does not name itself goes by its type.
        std::string cls = e.ClassName();
        std::string type = Demangle(typeid(e).name());
        Report(sender, event, cls == "Exception" ? type : cls, e);
    } catch (const std::exception& e) {
        Exception wrapped(e.what());
        Report(sender, event, Demangle(typeid(e).name()), wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        Report(sender, event, "unknown", wrapped);
    }
}

void TApplication::Report(TObject* sender, std::string_view event, const std::string& cls,
                          const Exception& e) noexcept {
    try {
        std::string what = DescribeObject(sender);
        if (!what.empty() && !event.empty()) what += ".";
        what += event;
        WriteCrashLogEntry(what, cls, e.Message);
    } catch (...) {
        // A log that cannot be written must not raise a second error here.
    }
    try {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (...) {
        WriteCrashLogEntry("exception report", "unknown", "the report itself failed");
    }
}

void TApplication::ShowException(const Exception& e) {
    // Straight to the service: an activation here could raise the error again.
    DialogService().MessageBox(e.Message, FTitle, MB_OK | MB_ICONSTOP);
}

namespace {

// The main form's close waits until the modal loops have returned: a close
// handled inside one would run the exit sequence under a box that stays.
void CloseMainFormOnceNoModalLoopRuns() {
    if (Application.Terminated() || Application.Ending() || !Application.MainForm()) return;
    if (detail::ModalLoopRunning()) {
        detail::CancelModalLoops();
        QTimer::singleShot(10, QCoreApplication::instance(), CloseMainFormOnceNoModalLoopRuns);
        return;
    }
    PostMessage(Application.MainForm()->Handle(), WM_CLOSE);
}

} // namespace

void TApplication::RequestClose() {
    ++FCloseRequests;
    if (QCoreApplication::instance()) detail::CancelModalLoops();
    if (FCloseRequests == 1 && FMainForm && !FTerminated) {
        // Before the loop runs, Run closes the main form when it starts.
        if (FRunning) CloseMainFormOnceNoModalLoopRuns();
        return;
    }
    Terminate();
}

void TApplication::ResetForTesting() {
    DestroyComponents();
    FMainForm = nullptr;
    FTerminated = false;
    FEnding = false;
    FDisplayLost = false;
    FRunning = false;
    FActive = false;
    FCloseRequests = 0;
    FTitle.clear();
    FHint.clear();
    FShowHint = true;
    FHelpFile.clear();
    FHooks.clear();
    FMinimized.clear();
    OnException = nullptr;
    OnActivate = nullptr;
    OnDeactivate = nullptr;
    OnHint = nullptr;
    OnMinimize = nullptr;
    OnRestore = nullptr;
    OnIdle = nullptr;
    Screen.SetCursor(crDefault);
    Screen.SetMetricsForTesting(nullptr);
    Screen.OnActiveFormChange = nullptr;
    for (TCursor id = 1; id <= 32; ++id)
        Screen.SetCursors(id, 0);
    PopupMenuHook = nullptr;
    FormMenuHook = nullptr;
    FormShortCutHook = nullptr;
    detail::SetCaptureControl(nullptr);
}

// ------------------------------------------------------------------- signals

namespace {

int g_signalPipe[2] = {-1, -1};

void TerminationHandler(int sig) {
    int saved = errno;
    char c = static_cast<char>(sig);
    if (write(g_signalPipe[1], &c, 1) < 0) {
        // Nothing to do: the pipe is full, a request is already waiting.
    }
    errno = saved;
}

} // namespace

void InstallTerminationSignalHandlers() {
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance()) return;
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buf[64];
        int n = 0;
        ssize_t r;
        while ((r = read(g_signalPipe[0], buf, sizeof buf)) > 0)
            n += static_cast<int>(r);
        for (int i = 0; i < n; ++i)
            Guarded(&Application, "close request", [] { Application.RequestClose(); });
    });
    struct sigaction sa {};
    sa.sa_handler = TerminationHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
}

namespace {

// exit() while the program still runs (main has not returned): the X11
// layer's answer to a broken connection. The end runs from the destructor of
// a thread-local object of the GUI thread, made after Qt's own: exit()
// destroys those first, while Qt's are still whole, so that the forms can
// still be freed. The exit handler behind it only closes the main form (a
// second way in, where Qt's thread data may be gone already).
bool ExitWhileRunning() {
    auto* app = QCoreApplication::instance();
    return g_qtApp && app && QThread::currentThread() == app->thread();
}

struct TExitGuard {
    ~TExitGuard() {
        if (!ExitWhileRunning()) return;
        Application.EndWithoutDisplay();
        std::fflush(nullptr);
        _exit(1);
    }
};

void ExitHandler() {
    if (!ExitWhileRunning()) return;
    g_keepFormsAtEnd = true;
    Application.EndWithoutDisplay();
    std::fflush(nullptr);
    _exit(1);
}

} // namespace

TApplicationScope InitApplication(int argc, char** argv) {
    TApplicationScope scope;
    if (g_qtApp) return scope;
    scope.FActive = true;
    if (!getenv("QT_ENABLE_HIGHDPI_SCALING")) setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    const char* display = getenv("DISPLAY");
    if (display && *display && !getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The windows go to the X server as image requests, not through shared
    // memory: with shared memory every paint of an area the last copy showed
    // waits for a round trip to the server, and a live trace repaints the
    // same band many times a second. A setting of the user's own stands.
    if (!getenv("QT_XCB_NO_MITSHM")) setenv("QT_XCB_NO_MITSHM", "1", 1);
    // Qt keeps argc and argv for its lifetime.
    g_argc = argc;
    g_argv.assign(argv, argv + argc);
    g_argv.push_back(nullptr);
    g_qtApp = std::make_unique<QApplication>(g_argc, g_argv.data());
    setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(NewProgramStyle());
    detail::EnsureMessagePump();
    ConnectActivation();
    InstallTerminationSignalHandlers();
    InstallFatalSignalHandlers();
    // After Qt's own, so that they run before them.
    static thread_local TExitGuard guard;
    (void)guard;
    std::atexit(ExitHandler);
    return scope;
}

TApplicationScope::~TApplicationScope() {
    if (!FActive) return;
    Application.FreeForms();
    g_qtApp.reset();
}

} // namespace kardeno
