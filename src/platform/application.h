// The application object: the forms, the message loop, the exception
// boundary, and the process set-up (Qt, signals, crash log).
//
// Exception boundary: every call the framework makes into program code (a
// timer tick, a posted or sent message, an event handler, OnCreate ...) runs
// inside Guarded() or an equivalent try block. An exception ends that handler
// only: Application.HandleException writes one crash-log entry (time, event,
// class, message), then gives the exception to OnException or, without one,
// shows its message in a message box through the dialog service; the program
// goes on.
#pragma once

#include "platform/classes.h"
#include "platform/messages.h"
#include "platform/sysutils.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TForm;

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    const std::string& Title() const { return FTitle; }
    // A new title is also the title of every window without a caption.
    void SetTitle(const std::string& title);
    // The first form made by CreateForm; nullptr once it is freed (freeing it
    // while Run runs terminates).
    TForm* MainForm() const { return FMainForm; }

    // Makes a form owned by the application: constructs it (hidden), stores it
    // in reference, makes the first one MainForm, then runs its OnCreate
    // (after the derived constructor).
    template <class T> void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        FormCreated(form);
    }

    // Shows the main form and runs the message loop until Terminated; then
    // frees the application's forms, the last created first. Returns at once
    // (freeing the forms) when Terminate came first or there is no main form.
    void Run();
    // Sets Terminated; the caller's code goes on, and the loops then end.
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // The program is ending: its forms are being freed after the message
    // loop, or the display connection was lost. From then on
    // ProcessMessages and HandleMessage deliver nothing, so that no
    // teardown runs timers or paints, and no form should call into
    // another one.
    bool Ending() const { return FEnding; }
    // The display connection was lost (see InitApplication).
    bool DisplayLost() const { return FDisplayLost; }
    // The end after a lost display, as a SIGTERM would end the program:
    // the main form closes (its exit sequence writes what it writes on a
    // normal exit), then the forms are freed, the last created first, and
    // with them any dialog or box open over them; nothing is delivered
    // meanwhile and no dialog shows. Does nothing while the program is
    // ending already.
    void EndWithoutDisplay();
    // Frees the application's forms, the last created first; the program is
    // Ending from then on. Run ends with it.
    void FreeForms();
    // Delivers everything pending (events, posted messages, timers that are
    // due, paints) and returns; handlers may call it again inside.
    void ProcessMessages();
    // As ProcessMessages, but the user's keys and mouse clicks wait for the
    // next message loop: for work
    // that lets the windows paint and the timers run, but must not find a
    // dialog or menu the user opens running inside it.
    void ProcessMessagesExceptInput();
    // Waits for at least one event, delivers what is pending and returns: one
    // turn of a message loop (Run, modal loops).
    void HandleMessage();
    // One turn of a message loop that waits at most ms milliseconds for an
    // event: the responsive pause of a long-running loop. Under a manual
    // time source (tests) it moves the clock on by ms instead of waiting
    // when nothing is pending.
    void HandleMessageWithin(unsigned ms);
    // True while one of the program's windows has the input focus.
    bool Active() const { return FActive; }

    // The long part of the hint under the pointer (controls.h); OnHint fires
    // on every change.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value);
    // Tooltips show only while this is set (and the control's ShowHint).
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }

    // Minimises every shown form; Restore brings them back.
    void Minimize();
    void Restore();

    // The help file HelpJump opens (an HTML file; see shell.h).
    const std::string& HelpFile() const { return FHelpFile; }
    void SetHelpFile(const std::string& file) { FHelpFile = file; }
    // Opens HelpFile at topic. False when the topic is no topic name (doing
    // nothing), or when the file is missing or no browser could be started:
    // then a message says so and names the help file.
    bool HelpJump(const std::string& topic);
    // HELP_KEY jumps to the topic; HELP_QUIT does nothing.
    bool HelpCommand(uint32_t command, const std::string& topic = {});

    // A hook on the main window's messages. There is no hidden application
    // window, so a hook never gets a message; it is kept for the callers.
    using TWindowHook = std::function<bool(TMessage& Message)>;
    void HookMainWindow(TWindowHook hook);
    void UnhookMainWindow();

    // Reports the exception being handled: call it only inside a catch block.
    // sender and event name what was running ("OnTimer", "message 1036").
    void HandleException(TObject* sender, std::string_view event) noexcept;
    // The default report: the message in an error box captioned Title.
    void ShowException(const Exception& e);
    // A message box through the dialog service (dialogs.h): flags MB_* give
    // the buttons and the icon; returns the ID* of the button chosen. The
    // other forms get no input meanwhile, and the active form is activated
    // again (OnActivate) when it closes (TModalGuard, forms.h).
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags = 0);

    // SIGTERM/SIGHUP/SIGINT: the first ends every modal loop as cancelled
    // (message boxes, modal forms, the window system's dialogs) and, once
    // none runs, asks the main form to close (WM_CLOSE), so that the exit
    // sequence runs as after Exit; a request that comes before Run closes
    // the main form as soon as the loop starts, without showing it. From
    // then on a box or dialog that would open is taken as closed unanswered
    // and a modal form as cancelled. A further request (or one without a
    // main form) terminates.
    void RequestClose();
    // A close request is being carried out.
    bool CloseRequested() const { return FCloseRequests > 0; }

    // Tests: frees the forms and clears Terminated, Title, handlers.
    void ResetForTesting();

    TExceptionEvent OnException;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnHint;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    // After a turn of the message loop that left nothing pending; Done
    // (true unless set false) is kept for the callers.
    std::function<void(TObject* Sender, bool& Done)> OnIdle;

    // The platform calls this when the program's windows gain or lose the
    // input focus: fires OnActivate or OnDeactivate and sends WM_ACTIVATEAPP
    // to every form.
    void SetActive(bool active);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void FormCreated(TForm* form);
    void Idle();
    void Report(TObject* sender, std::string_view event, const std::string& cls,
                const Exception& e) noexcept;

    std::string FTitle;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FEnding = false;
    bool FDisplayLost = false;
    bool FRunning = false;
    bool FActive = false;
    int FCloseRequests = 0;
    std::string FHint;
    bool FShowHint = true;
    std::string FHelpFile;
    std::vector<TWindowHook> FHooks;
    std::vector<TForm*> FMinimized;
};

extern TApplication Application;

// Runs f as handler code: an exception ends it and is reported through
// Application.HandleException. Returns false when one did.
template <class F> bool Guarded(TObject* sender, std::string_view event, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (...) {
        Application.HandleException(sender, event);
        return false;
    }
}

// Ends what InitApplication began, when main's scope ends: frees the forms
// still alive, then the Qt application object (which must go before the
// program's static objects do).
class TApplicationScope {
public:
    TApplicationScope() = default;
    TApplicationScope(TApplicationScope&& other) noexcept : FActive(other.FActive) {
        other.FActive = false;
    }
    TApplicationScope& operator=(TApplicationScope&&) = delete;
    ~TApplicationScope();

private:
    friend TApplicationScope InitApplication(int argc, char** argv);
    bool FActive = false;
};

// The process set-up for the program: Qt high-DPI scaling off
// (QT_ENABLE_HIGHDPI_SCALING=0 unless set), the xcb platform when DISPLAY is
// set and QT_QPA_PLATFORM is not, the Qt application object (C numeric
// locale, Fusion style, no quit on the last window), the close request on
// SIGTERM, SIGHUP and SIGINT, the fatal-signal crash log and the end after a
// lost display. Call
// once, first thing in main, and keep the result until main returns:
//     auto scope = InitApplication(argc, argv);
//
// A lost display: Qt's X11 layer ends the process with exit() when the
// connection to the X server breaks, from inside the message loop. An exit
// handler then ends the program with Application.EndWithoutDisplay() and
// leaves with status 1 at once, before the static objects (Qt's among them)
// are destroyed under the running loop.
[[nodiscard]] TApplicationScope InitApplication(int argc, char** argv);

// SIGTERM, SIGHUP (the terminal or session that started the program went)
// and SIGINT become Application.RequestClose() on the GUI thread (self-pipe
// and socket notifier); a signal the program was started with ignored (as
// nohup and background jobs start it) stays ignored. Needs the Qt
// application object.
void InstallTerminationSignalHandlers();

// "Name (TClass)", or the class alone for an unnamed object.
std::string DescribeObject(const TObject* object);

} // namespace kardeno
