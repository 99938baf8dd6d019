// Forms: top-level windows with a backing store (see controls.h).
//
// A form starts hidden. Show fires OnShow before the window appears (and
// paints it first); Hide fires OnHide. Close asks OnCloseQuery, then
// OnClose(Action) with caHide: caNone refuses, caHide hides, caFree releases,
// and closing the main form terminates the application. The close box and a
// posted WM_CLOSE call Close. Release frees the form from a posted message,
// after the handlers running now. OnCreate runs after the derived
// constructor (Create<T>, Application.CreateForm), OnDestroy in Free before
// any destructor.
#pragma once

#include "platform/controls.h"

#include <functional>
#include <vector>

namespace kardeno {

class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

class TForm : public TCustomControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }

    void AfterConstruction() override; // OnCreate
    void BeforeDestruction() override; // OnDestroy

    void Close();
    // OnCloseQuery's answer (true without a handler).
    bool CloseQuery();
    // Frees the form once the handlers running now have returned.
    void Release();

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    // True while the form runs modally (its Close only sets mrCancel).
    bool Modal() const { return FModal; }

    void WndProc(TMessage& Message) override;

    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* menu);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    bool IsTopLevel() const override { return Parent() == nullptr; }
    void Paint() override;
    void VisibleChanging(bool newValue) override;
    bool WidgetEvent(QEvent* e) override;
    // Runs OnClose; Action comes in as caHide.
    virtual void DoClose(TCloseAction& Action);

    bool FModal = false;
    TModalResult FModalResult = mrNone;

private:
    TMainMenu* FMenu = nullptr;
};

namespace detail {
// Every form alive, in creation order.
const std::vector<TForm*>& AllForms();
} // namespace detail

} // namespace kardeno
