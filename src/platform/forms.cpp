#include "platform/forms.h"

#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/controls_qt.h"
#include "platform/scopeexit.h"
#include "platform/stdctrls.h"
#include "platform/textfit.h"
#include "platform/wmframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kardeno {

TFormMenuHook FormMenuHook;
TShortCutHook FormShortCutHook;

namespace {

std::vector<TForm*>& FormList() {
    static auto* forms = new std::vector<TForm*>;
    return *forms;
}

// A modal form (nullptr for a message box) and the forms that were visible
// when it began: those get no input while it runs. A form shown later (a
// preview opened from a modal dialog) takes input.
struct TModalEntry {
    TForm* Modal = nullptr;
    std::vector<const TForm*> Blocked;
};

// The modal loops running, innermost last.
std::vector<TModalEntry>& ModalStack() {
    static auto* stack = new std::vector<TModalEntry>;
    return *stack;
}

bool IsFixedBorder(TFormBorderStyle style) {
    return style == bsSingle || style == bsDialog || style == bsToolWindow;
}

// The windowed descendants of control, depth first in Controls[] order.
template <class F> TWinControl* FindDescendant(TWinControl* control, const F& match) {
    for (int i = 0; i < control->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(control->Controls(i));
        if (!w) continue;
        if (match(w)) return w;
        if (TWinControl* found = FindDescendant(w, match)) return found;
    }
    return nullptr;
}

} // namespace

namespace detail {
const std::vector<TForm*>& AllForms() {
    return FormList();
}

bool InputBlocked(const TForm* form) {
    for (const TModalEntry& entry : ModalStack())
        if (std::find(entry.Blocked.begin(), entry.Blocked.end(), form) != entry.Blocked.end())
            return true;
    return false;
}

TForm* InnermostModalForm() {
    auto& stack = ModalStack();
    return stack.empty() ? nullptr : stack.back().Modal;
}

bool ModalLoopRunning() {
    return !ModalStack().empty() || QApplication::activeModalWidget() != nullptr;
}

void CancelModalLoops() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w);
            dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
}

bool StayOnTopFormShown(const TForm* except) {
    for (const TForm* f : FormList())
        if (f != except && f->FormStyle() == fsStayOnTop && f->Visible() && !f->Parent())
            return true;
    return false;
}

void KeepAboveStayOnTopForms(QWidget& dialog) {
    if (StayOnTopFormShown()) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void WinControlGone(TWinControl* control) {
    for (TForm* f : FormList())
        f->ControlRemoving(control);
}
} // namespace detail

TForm* GetParentForm(const TControl* control) {
    if (!control) return nullptr;
    const TControl* top = control;
    while (top->Parent())
        top = top->Parent();
    return dynamic_cast<TForm*>(const_cast<TControl*>(top));
}

// ----------------------------------------------------------------- life

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    FParentColor = false;
    FormList().push_back(this);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
    // Nothing is placed any more: the derived form's handlers are gone.
    FPlacementKept = false;
    // The menu bar goes while this is still a form: an owned menu is freed
    // only after this destructor, when the form can no longer be asked.
    if (FMenu) SetMenu(nullptr);
    if (FModalAlive) *FModalAlive = false;
    auto& forms = FormList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    for (TModalEntry& entry : ModalStack()) {
        if (entry.Modal == this) entry.Modal = nullptr;
        std::erase(entry.Blocked, this);
    }
    for (TForm* f : forms)
        if (f->FTransientFor == this) f->FTransientFor = nullptr;
    Screen.FormGone(this);
}

void TForm::AfterConstruction() {
    TCustomControl::AfterConstruction();
    FConstructed = true; // OnCreate itself may show the form
    if (OnCreate) Guarded(this, "OnCreate", [&] { OnCreate(this); });
}

void TForm::BeforeDestruction() {
    FPlacementKept = false;
    TCustomControl::BeforeDestruction();
    if (OnDestroy) Guarded(this, "OnDestroy", [&] { OnDestroy(this); });
}

// ---------------------------------------------------------------- closing

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery && !Guarded(this, "OnCloseQuery", [&] { OnCloseQuery(this, canClose); }))
        return false;
    return canClose;
}

void TForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TForm::Close() {
    if (Destroying()) return;
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    if (!Guarded(this, "OnClose", [&] { DoClose(action); })) return;
    if (action == caNone) return;
    if (Application.MainForm() == this) {
        Application.Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Release();
        break;
    default:
        break;
    }
}

void TForm::Release() {
    PostMessage(Handle(), CM_RELEASE);
}

void TForm::CloseModal() {
    TCloseAction action = caNone;
    bool ok = Guarded(this, "OnClose", [&] {
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
    });
    if (!ok || action == caNone) {
        FModalResult = mrNone;
        return;
    }
    if (action == caFree) Release();
}

void TForm::CheckConstructed() const {
    if (!FConstructed)
        throw EInvalidOperation(std::string("Cannot show ") + ClassName() +
                                ": it was made without Create<T> or Application.CreateForm, "
                                "so its OnCreate has not run");
}

TModalResult TForm::ShowModal() {
    CheckConstructed();
    if (FVisible || !FEnabled || FModal)
        throw EInvalidOperation("Cannot make a visible window modal");
    detail::SetCaptureControl(nullptr);
    bool alive = true;
    FModalAlive = &alive;
    FModal = true;
    FModalResult = mrNone;
    TModalResult result = mrCancel;
    {
        TModalGuard guard(this);
        FTransientFor = guard.PreviousForm();
        Widget()->setWindowModality(Qt::ApplicationModal);
        ApplyWindowFlags(false);
        Show();
        while (alive) {
            if (Application.Terminated() || Application.Ending() || Application.CloseRequested()) {
                FModalResult = mrCancel;
                break;
            }
            if (FModalResult != mrNone) {
                CloseModal();
                if (!alive || FModalResult != mrNone) break;
            }
            if (!FVisible) { // hidden by code: the loop has nothing left to show
                FModalResult = mrCancel;
                break;
            }
            Application.HandleMessage();
        }
        if (alive) {
            result = FModalResult;
            FModal = false;
            Hide();
            if (QWidget* w = WidgetIfMade()) w->setWindowModality(Qt::NonModal);
            FTransientFor = nullptr;
            ApplyWindowFlags(false);
        }
    }
    // Forms shown during the loop were the modal form's own windows; they
    // belong to their owners again.
    for (TForm* f : FormList())
        if (f != this && f->FVisible && f->WidgetIfMade() && f->WidgetIfMade()->windowHandle() &&
            WidgetIfMade() &&
            f->WidgetIfMade()->windowHandle()->transientParent() == WidgetIfMade()->windowHandle())
            f->ApplyTransientParent();
    if (alive) {
        FModal = false;
        FModalAlive = nullptr;
    }
    return result;
}

// ------------------------------------------------------------------ focus

void TForm::SetActiveControl(TWinControl* control) {
    if (control && (GetParentForm(control) != this || !control->CanFocus())) return;
    FocusControl(control);
}

bool TForm::FocusControl(TWinControl* control) {
    if (Destroying()) return false;
    if (control == this) control = nullptr;
    if (control && GetParentForm(control) != this) return false;
    uint64_t count = ++FFocusCount;
    if (control) SetKeyMarkedButton(nullptr); // one mark of the keyboard at a time
    // A control that draws the focus itself (the chosen tab of a notebook)
    // is drawn again when it loses it or takes it, also where the focus
    // moves between it and a control inside it, which neither leaves nor
    // enters it.
    if (FActiveControl != control) {
        if (FActiveControl && detail::ControlAlive(FActiveControl)) FActiveControl->Invalidate();
        if (control) control->Invalidate();
    }
    FActiveControl = control;
    HWND self = Handle();
    auto stillOurs = [&] { return IsWindow(self) && count == FFocusCount; };
    // Out of the controls left, innermost first. FFocusedControl follows the
    // events, so that a handler moving the focus starts from where they are.
    while (FFocusedControl && !(control && FFocusedControl->ContainsControl(control))) {
        TWinControl* x = FFocusedControl;
        TWinControl* up = x->Parent();
        FFocusedControl = up == this ? nullptr : up;
        if (detail::ControlAlive(x) && !x->Destroying())
            Guarded(x, "OnExit", [&] { x->Perform(CM_EXIT); });
        if (!stillOurs()) return false;
    }
    // Into those entered, outermost first.
    while (control && FFocusedControl != control) {
        TWinControl* from = FFocusedControl ? FFocusedControl : this;
        if (!from->ContainsControl(control)) break; // moved away meanwhile
        TWinControl* x = control;
        while (x->Parent() != from)
            x = x->Parent();
        FFocusedControl = x;
        Guarded(x, "OnEnter", [&] { x->Perform(CM_ENTER); });
        if (!stillOurs()) return false;
    }
    if (Showing()) {
        if (FActiveControl && FActiveControl->WidgetIfMade())
            detail::GiveQtFocus(FActiveControl->WidgetIfMade());
        else if (!FActiveControl && WidgetIfMade())
            detail::GiveQtFocus(WidgetIfMade());
    }
    return true;
}

void TForm::ControlRemoving(TControl* control) {
    auto* win = dynamic_cast<TWinControl*>(control);
    if (!win) return;
    bool freeing = control->Destroying() || Destroying();
    if (FFocusedControl && win->ContainsControl(FFocusedControl) && freeing) {
        TWinControl* up = win->Parent();
        FFocusedControl = up && up != this && ContainsControl(up) ? up : nullptr;
    }
    if (!FActiveControl || !win->ContainsControl(FActiveControl)) return;
    if (freeing)
        FActiveControl = nullptr; // nothing may run for a control being freed
    else
        FocusControl(nullptr);
}

void TForm::SetFocus() {
    QWidget* w = WidgetIfMade();
    if (!FVisible || !w) return;
    w->raise();
    w->activateWindow();
    SetActive(true);
}

void TForm::BringToFront() {
    if (Parent()) {
        TCustomControl::BringToFront();
        return;
    }
    SetFocus();
}

void TForm::SetActive(bool active) {
    if (active == FActive || Destroying()) return;
    if (active && !FVisible) return;
    FActive = active;
    HWND self = Handle();
    if (active) {
        Screen.FormActivated(this);
        if (!IsWindow(self) || !FActive) return;
        Guarded(this, "OnActivate", [&] { Perform(CM_ACTIVATE); });
        if (!IsWindow(self) || !FActive) return;
        if (detail::KeyboardInUse()) detail::ShowKeyboardFocus(this);
        if (!FActiveControl && !FKeyOrder.empty()) {
            // The mark stays; a window opened by the keyboard starts at its
            // first stop.
            if (!FKeyButton && detail::KeyboardInUse()) MoveInKeyOrder(true);
            if (!FActiveControl && WidgetIfMade()) detail::GiveQtFocus(WidgetIfMade());
        } else if (!FActiveControl) {
            if (TWinControl* first = FindNextControl(nullptr, true, true, false))
                FocusControl(first);
        } else if (QWidget* w = FActiveControl->WidgetIfMade()) {
            detail::GiveQtFocus(w);
        }
    } else {
        Guarded(this, "OnDeactivate", [&] { Perform(CM_DEACTIVATE); });
    }
}

void TForm::Activate() {
    FActivatedOnce = true;
    if (OnActivate) OnActivate(this);
    if (FBorderStyle == bsDialog && FVisible) FitControlsToTexts(this);
}

void TForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

// ----------------------------------------------------------------- messages

void TForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case CM_RELEASE:
        Free();
        return; // nothing may touch the form after this
    case CM_ACTIVATE:
        Activate();
        return;
    case CM_DEACTIVATE:
        Deactivate();
        return;
    case CM_SHOWNUNACTIVATED:
        FShownPosted = false;
        if (FVisible && !FActivatedOnce && !Destroying()) SetActive(true);
        return;
    case CM_FRAMECHANGED:
        // The window is on the screen in its frame: the placement is put
        // back once more, then the window's own.
        FPlacementPosted = false;
        if (FPlacementKept && IsTopLevel() && Exposed() && !Destroying())
            KeepPlacement(BoundsRect(), FrameExtents());
        FPlacementKept = false;
        return;
    case CM_FRAMEEXTENTS:
        // The window manager framed the window (or changed its frame) after
        // the events that tell it: it is read now.
        CheckFrame();
        return;
    case CM_DIALOGKEY:
        DialogKey(Message);
        if (Message.Result != 0) return;
        break;
    default:
        break;
    }
    TCustomControl::WndProc(Message);
}

void TForm::DialogKey(TMessage& Message) {
    auto key = static_cast<uint16_t>(Message.WParam);
    TShiftState shift = KeyShiftState();
    if (!shift.Contains(ssAlt)) {
        if (key == VK_TAB && !shift.Contains(ssCtrl)) {
            if (!FKeyOrder.empty()) {
                MoveInKeyOrder(!shift.Contains(ssShift));
                Message.Result = 1;
                return;
            }
            if (!FActiveControl && MoveKeyMark(!shift.Contains(ssShift))) {
                Message.Result = 1;
                return;
            }
            if (TabAmongKeyButtons(!shift.Contains(ssShift))) {
                Message.Result = 1;
                return;
            }
            SelectNext(FActiveControl, !shift.Contains(ssShift), true);
            Message.Result = 1;
            return;
        }
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
            const bool forward = key == VK_RIGHT || key == VK_DOWN;
            if (FActiveControl) {
                if (!MoveInRadioGroup(forward))
                    if (TWinControl* parent = FActiveControl->Parent())
                        parent->SelectNext(FActiveControl, forward, false);
                Message.Result = 1;
            } else if (!FKeyOrder.empty()) {
                if (FKeyButton) MoveFromKeyMark(forward);
                Message.Result = 1;
            } else if (MoveKeyMark(forward)) {
                Message.Result = 1;
            }
            return;
        }
    }
    if ((key != VK_RETURN && key != VK_ESCAPE) || shift.Contains(ssShift) ||
        shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return;
    if (key == VK_RETURN && !FActiveControl && FKeyButton && FKeyButton->Visible() &&
        FKeyButton->Enabled()) {
        Message.Result = 1;
        FKeyButton->Press();
        return;
    }
    TWinControl* button = nullptr;
    if (key == VK_RETURN) {
        if (FActiveControl && FActiveControl->IsPushButton())
            button = FActiveControl;
        else
            button = FindDescendant(this, [](TWinControl* w) { return w->IsDefaultButton(); });
    } else {
        // The Cancel button, else the button that closes the form as
        // cancelled.
        button = FindDescendant(this,
                                [](TWinControl* w) { return w->Visible() && w->IsCancelButton(); });
        if (!button)
            button = FindDescendant(this, [](TWinControl* w) {
                auto* b = dynamic_cast<TButton*>(w);
                return b && b->Visible() && b->ModalResult() == mrCancel;
            });
    }
    if (button && button->CanFocus()) {
        Message.Result = 1;
        button->Click();
    } else if (!button && key == VK_ESCAPE && FModal) {
        Message.Result = 1;
        EscapeKey();
    }
}

void TForm::EscapeKey() {
    FModalResult = mrCancel;
}

void TForm::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key != VK_SPACE || Shift.Bits() != 0 || FActiveControl || !FKeyButton) return;
    if (!FKeyButton->Visible() || !FKeyButton->Enabled()) return;
    Key = 0;
    FKeyButton->Press();
}

namespace {

// The speed buttons of parent and the controls inside it that the keyboard
// may reach.
void CollectKeyButtons(const TWinControl* parent, std::vector<TSpeedButton*>& buttons) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->Enabled()) continue;
        if (auto* b = dynamic_cast<TSpeedButton*>(c); b && b->TabStop()) buttons.push_back(b);
        if (auto* w = dynamic_cast<TWinControl*>(c)) CollectKeyButtons(w, buttons);
    }
}

} // namespace

bool TForm::MoveKeyMark(bool forward) {
    if (FindNextControl(nullptr, true, true, false)) return false;
    std::vector<TSpeedButton*> buttons;
    CollectKeyButtons(this, buttons);
    if (buttons.empty()) return false;
    auto place = [this](const TSpeedButton* b) {
        const TPoint p = ScreenToClient(b->ClientToScreen(TPoint(0, 0)));
        return std::make_pair(p.Y, p.X);
    };
    std::stable_sort(
        buttons.begin(), buttons.end(),
        [&](const TSpeedButton* a, const TSpeedButton* b) { return place(a) < place(b); });
    auto at = std::find(buttons.begin(), buttons.end(), FKeyButton);
    size_t next;
    if (at == buttons.end())
        next = forward ? 0 : buttons.size() - 1;
    else if (forward)
        next = (static_cast<size_t>(at - buttons.begin()) + 1) % buttons.size();
    else
        next = (static_cast<size_t>(at - buttons.begin()) + buttons.size() - 1) % buttons.size();
    SetKeyMarkedButton(buttons[next]);
    return true;
}

bool TForm::TabAmongKeyButtons(bool forward) {
    std::vector<TSpeedButton*> buttons;
    CollectKeyButtons(this, buttons);
    if (buttons.empty()) return false;
    std::vector<TControl*> stops;
    for (TWinControl* c = FindNextControl(nullptr, true, true, false); c;
         c = FindNextControl(c, true, true, false)) {
        if (std::find(stops.begin(), stops.end(), c) != stops.end()) break;
        stops.push_back(c);
    }
    if (stops.empty()) return false;
    auto place = [this](const TControl* c) {
        const TPoint p = ScreenToClient(c->ClientToScreen(TPoint(0, 0)));
        return std::make_pair(p.Y, p.X);
    };
    std::stable_sort(
        buttons.begin(), buttons.end(),
        [&](const TSpeedButton* a, const TSpeedButton* b) { return place(a) < place(b); });
    for (TSpeedButton* b : buttons) {
        auto at = std::find_if(stops.begin(), stops.end(), [&](const TControl* c) {
            return dynamic_cast<const TSpeedButton*>(c) == nullptr && place(c) > place(b);
        });
        stops.insert(at, b);
    }
    TControl* current = FActiveControl;
    if (!current) current = FKeyButton;
    auto at = std::find(stops.begin(), stops.end(), current);
    if (at == stops.end()) { // from nowhere: to the controls, as without the buttons
        SelectNext(nullptr, forward, true);
        return true;
    }
    size_t next;
    if (forward)
        next = (static_cast<size_t>(at - stops.begin()) + 1) % stops.size();
    else
        next = (static_cast<size_t>(at - stops.begin()) + stops.size() - 1) % stops.size();
    if (auto* b = dynamic_cast<TSpeedButton*>(stops[next])) {
        FocusControl(nullptr);
        SetKeyMarkedButton(b);
    } else {
        static_cast<TWinControl*>(stops[next])->SetFocus();
    }
    return true;
}

void TForm::SetKeyMarkedButton(TSpeedButton* button) {
    if (button == FKeyButton) return;
    if (button && GetParentForm(button) != this) return;
    TSpeedButton* old = FKeyButton;
    FKeyButton = button;
    if (old) {
        // A stop of the key order stays watched.
        if (std::find(FKeyOrder.begin(), FKeyOrder.end(), old) == FKeyOrder.end())
            RemoveFreeNotification(old);
        old->Invalidate();
    }
    if (button) {
        FreeNotification(button);
        button->Invalidate();
    }
}

void TForm::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == FKeyButton) FKeyButton = nullptr;
    std::erase(FKeyOrder, component);
}

void TForm::SetKeyOrder(std::vector<TControl*> order) {
    for (TControl* c : FKeyOrder)
        if (c != FKeyButton) RemoveFreeNotification(c);
    FKeyOrder.clear();
    for (TControl* c : order) {
        if (!c || (c != this && GetParentForm(c) != this)) continue;
        FreeNotification(c);
        FKeyOrder.push_back(c);
    }
    if (FKeyButton) FreeNotification(FKeyButton);
}

namespace {

// Visible and enabled up to its form.
bool KeyReachable(const TControl* c) {
    for (; c && !dynamic_cast<const TForm*>(c); c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return c != nullptr;
}

// A speed button of a group that acts as radio buttons.
bool InRadioGroup(const TSpeedButton* b) {
    return b->GroupIndex() != 0 && !b->AllowAllUp();
}

// The reachable speed buttons of parent's, in rows from the top, each row
// from the left; with group, only those of that group.
std::vector<TSpeedButton*> ButtonsOf(const TWinControl* parent, int group) {
    std::vector<TSpeedButton*> buttons;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* b = dynamic_cast<TSpeedButton*>(parent->Controls(i));
        if (b && KeyReachable(b) && (group == 0 || b->GroupIndex() == group)) buttons.push_back(b);
    }
    std::stable_sort(
        buttons.begin(), buttons.end(), [](const TSpeedButton* a, const TSpeedButton* b) {
            return std::make_pair(a->Top(), a->Left()) < std::make_pair(b->Top(), b->Left());
        });
    return buttons;
}

} // namespace

void TForm::MoveInKeyOrder(bool forward) {
    const TControl* now = FKeyButton ? static_cast<const TControl*>(FKeyButton) : FActiveControl;
    // The stop that holds what has the keyboard; a radio group's buttons
    // are one stop.
    auto holds = [now](const TControl* stop) {
        if (!now) return false;
        if (stop == now) return true;
        if (const auto* w = dynamic_cast<const TWinControl*>(stop); w && w->ContainsControl(now))
            return true;
        const auto* a = dynamic_cast<const TSpeedButton*>(stop);
        const auto* b = dynamic_cast<const TSpeedButton*>(now);
        return a && b && InRadioGroup(a) && a->GroupIndex() == b->GroupIndex() &&
               a->Parent() == b->Parent();
    };
    const int n = static_cast<int>(FKeyOrder.size());
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
        if (holds(FKeyOrder[static_cast<size_t>(i)])) at = i;
    // Where a stop of the group just left comes again, it is the same stop.
    auto sameGroup = [](const TControl* x, const TControl* y) {
        const auto* a = dynamic_cast<const TSpeedButton*>(x);
        const auto* b = dynamic_cast<const TSpeedButton*>(y);
        return a && b && InRadioGroup(a) && a->GroupIndex() == b->GroupIndex() &&
               a->Parent() == b->Parent();
    };
    for (int step = 1; step <= n; ++step) {
        int i = at < 0 ? (forward ? step - 1 : n - step)
                       : ((at + (forward ? step : -step)) % n + n) % n;
        TControl* stop = FKeyOrder[static_cast<size_t>(i)];
        if (at >= 0 && sameGroup(stop, FKeyOrder[static_cast<size_t>(at)])) continue;
        if (!KeyReachable(stop)) continue;
        if (auto* w = dynamic_cast<TWinControl*>(stop)) {
            if (!w->CanFocus()) continue;
            w->SetFocus();
            return;
        }
        auto* b = dynamic_cast<TSpeedButton*>(stop);
        if (!b) continue;
        if (InRadioGroup(b) && b->Parent()) {
            // Entered at the group's down button.
            for (TSpeedButton* other : ButtonsOf(b->Parent(), b->GroupIndex()))
                if (other->Down()) b = other;
        }
        if (FActiveControl) FocusControl(nullptr);
        SetKeyMarkedButton(b);
        return;
    }
}

void TForm::MoveFromKeyMark(bool forward) {
    TSpeedButton* b = FKeyButton;
    if (!b || !b->Parent()) return;
    const bool radio = InRadioGroup(b);
    std::vector<TSpeedButton*> row = ButtonsOf(b->Parent(), radio ? b->GroupIndex() : 0);
    // Else among the stops of the parent that are no radio group's.
    if (!radio)
        std::erase_if(row, [this](const TSpeedButton* x) {
            return InRadioGroup(x) ||
                   std::find(FKeyOrder.begin(), FKeyOrder.end(), x) == FKeyOrder.end();
        });
    auto at = std::find(row.begin(), row.end(), b);
    if (at == row.end() || row.size() < 2) return;
    const size_t i = static_cast<size_t>(at - row.begin());
    TSpeedButton* next = row[(i + (forward ? 1 : row.size() - 1)) % row.size()];
    SetKeyMarkedButton(next);
    if (radio) next->Press();
}

bool TForm::MoveInRadioGroup(bool forward) {
    auto* radio = dynamic_cast<TRadioButton*>(FActiveControl);
    TWinControl* parent = radio ? radio->Parent() : nullptr;
    if (!parent) return false;
    TWinControl* next = radio;
    do {
        next = parent->FindNextControl(next, forward, false, true);
        if (auto* other = dynamic_cast<TRadioButton*>(next); other && other != radio) {
            other->SetFocus();
            if (other->Focused()) other->SetChecked(true);
            return true;
        }
    } while (next && next != radio);
    return true; // a lone radio button keeps the focus
}

// ----------------------------------------------------------------- showing

void TForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TForm::VisibleChanging(bool newValue) {
    if (newValue) CheckConstructed();
    const char* event = newValue ? "OnShow" : "OnHide";
    const TNotifyEvent& handler = newValue ? OnShow : OnHide;
    if (handler) Guarded(this, event, [&] { handler(this); });
}

void TForm::PlaceForShow() {
    if (Parent()) return;
    TRect desk = Screen.DesktopRect();
    int x = FLeft, y = FTop;
    auto centreOver = [&](const TRect& area) {
        x = area.Left + (area.Width() - FWidth) / 2;
        y = area.Top + (area.Height() - FHeight) / 2;
    };
    auto screenCentre = [&] {
        x = desk.Left + std::max((desk.Width() - FWidth) / 2, 0);
        y = desk.Top + std::max((desk.Height() - FHeight) / 2, 0);
    };
    auto overForm = [&](TForm* over) {
        if (!over || over == this || !over->Visible()) return false;
        centreOver(over->BoundsRect());
        x = std::max(x, desk.Left);
        y = std::max(y, desk.Top);
        return true;
    };
    switch (FPosition) {
    case poScreenCenter:
        screenCentre();
        break;
    case poDesktopCenter:
        centreOver(Screen.VirtualDesktopRect());
        break;
    case poOwnerFormCenter:
        if (overForm(dynamic_cast<TForm*>(Owner()))) break;
        [[fallthrough]];
    case poMainFormCenter:
        if (!overForm(Application.MainForm())) screenCentre();
        break;
    case poDefault:
    case poDefaultPosOnly:
        FDefaultPlacement = !FShownBefore;
        return;
    default:
        return;
    }
    SetBounds(x, y, FWidth, FHeight);
}

namespace {
TRect MainFormFrame(const TForm* form);
} // namespace

void TForm::KeepWholeOnScreen() {
    if (Parent() || FWindowState != wsNormal || FDefaultPlacement) return;
    // Only moved: its size is the program's (or its text's) choice. A
    // window with a frame (a dialog, the print preview) also goes clear of
    // the main form, which may stay on top and would cover it, where a side
    // of it has the room; a frameless one (the splash screen, a floating
    // panel) stays where its owner put it.
    const TRect r = BoundsRect();
    const TRect clear = FBorderStyle == bsNone ? TRect{} : MainFormFrame(this);
    const TRect on = PlaceInWorkArea(r, Screen.WorkAreas(), TSize{r.Width(), r.Height()}, clear);
    if (on == r) return;
    if (FPlacementKept)
        SetPlacementBounds(on);
    else
        SetBoundsRect(on);
}

namespace {
// The frame the window system gave each border style last: a form shown for
// the first time takes it in advance, so that its outer size is right when
// it is placed; one of another style still tells where the client area of a
// frame placed at Left/Top begins.
struct TFrameExtents {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
std::map<int, TFrameExtents>& LearnedFrames() {
    static auto* frames = new std::map<int, TFrameExtents>;
    return *frames;
}
std::optional<TFrameExtents>& LastLearnedFrame() {
    static auto* frame = new std::optional<TFrameExtents>;
    return *frame;
}
// A window of the program was seen in a frame: a window manager frames them.
bool& FramesSeen() {
    static bool seen = false;
    return seen;
}
} // namespace

void TForm::LearnFrame() {
    if (!IsTopLevel()) return;
    const TFrameExtents frame{FFrameLeft, FFrameTop, FFrameWidth, FFrameHeight - ClientOffsetY()};
    auto& frames = LearnedFrames();
    frames[FBorderStyle] = frame;
    LastLearnedFrame() = frame;
    if (frame.Left || frame.Top || frame.Width || frame.Height) FramesSeen() = true;
}

void TForm::TakeLearnedFrame() {
    if (FShownBefore || !IsTopLevel()) return;
    auto& frames = LearnedFrames();
    auto it = frames.find(FBorderStyle);
    if (it != frames.end()) {
        int cw = ClientWidth(), ch = ClientHeight();
        FFrameLeft = it->second.Left;
        FFrameTop = it->second.Top;
        FFrameWidth = it->second.Width;
        FFrameHeight = it->second.Height + ClientOffsetY();
        FWidth = cw + FFrameWidth;
        FHeight = ch + FFrameHeight;
    } else if (const auto& last = LastLearnedFrame(); last && FBorderStyle != bsNone) {
        FFrameLeft = last->Left;
        FFrameTop = last->Top;
    }
    // A placement keeps its outer size: the client area gives way. Equal
    // bounds still put the client area anew inside the frame now known.
    if (FPlacementKept && FWindowState == wsNormal) ApplyPlacementBounds();
    ApplyGeometry();
}

bool TForm::Exposed() const {
    QWidget* w = WidgetIfMade();
    QWindow* window = w ? w->windowHandle() : nullptr;
    return w && w->isVisible() && window && window->isExposed();
}

bool TForm::FrameAwaited() const {
    // A window manager is there once any window was seen in a frame; it
    // frames every window that has a border.
    QWidget* w = WidgetIfMade();
    return FramesSeen() && FBorderStyle != bsNone && w && detail::WindowFrameMargins(w).isNull();
}

bool TForm::FrameDiffers() const {
    QWidget* w = WidgetIfMade();
    if (!w || !Exposed()) return false;
    const QRect frame = detail::WindowFrameRect(w), client = w->geometry();
    return client.x() - frame.x() != FFrameLeft || client.y() - frame.y() != FFrameTop ||
           frame.width() - client.width() != FFrameWidth ||
           frame.height() - client.height() + ClientOffsetY() != FFrameHeight;
}

void TForm::TakeFrame() {
    QWidget* w = WidgetIfMade();
    if (!w || !Exposed()) return;
    ReadFrameFromWidget();
    // The client area stayed: the frame's corner is elsewhere now.
    const QPoint p = detail::WindowFrameCorner(w);
    if (p.x() != FLeft || p.y() != FTop) UpdateBounds(p.x(), p.y(), FWidth, FHeight, true);
    LearnFrame();
    // The placement is put back outside the event at hand (a paint).
    if (FPlacementKept && !FPlacementPosted) {
        FPlacementPosted = true;
        PostMessage(Handle(), CM_FRAMECHANGED);
    }
}

void TForm::CheckFrame() {
    if (!IsTopLevel() || !Exposed()) return;
    // A frame still to come: nothing to read or to give up yet.
    if (FrameAwaited()) return;
    if (FrameDiffers())
        TakeFrame();
    else if (!FPlacementPosted)
        FPlacementKept = false; // on the screen in the frame it was placed for
}

TRect TForm::FrameExtents() const {
    return Bounds(FFrameLeft, FFrameTop, FFrameWidth, FFrameHeight);
}

void TForm::SetPlacementBounds(const TRect& r) {
    // A window of fixed size keeps only the place; its layout gives the size.
    FPlacement = IsFixedBorder(FBorderStyle) ? Bounds(r.Left, r.Top, FWidth, FHeight) : r;
    int w = FPlacement.Width(), h = FPlacement.Height();
    ConstrainSize(w, h);
    FPlacement = Bounds(FPlacement.Left, FPlacement.Top, w, h);
    FNormalBounds = FPlacement;
    FPlacementKept = true;
    if (FWindowState == wsNormal) ApplyPlacementBounds();
    FPlacementFrame = FrameExtents();
}

void TForm::ApplyPlacementBounds() {
    FApplyingPlacement = true;
    TAtExit done{[this] { FApplyingPlacement = false; }};
    if (IsFixedBorder(FBorderStyle))
        FPlacement = Bounds(FPlacement.Left, FPlacement.Top, FWidth, FHeight);
    SetBoundsRect(FPlacement);
    FPlacementFrame = FrameExtents();
}

void TForm::KeepPlacement(const TRect& boundsBefore, const TRect& frameBefore) {
    QWidget* w = WidgetIfMade();
    if (!FPlacementKept || FApplyingPlacement || FWindowState != wsNormal || !w ||
        (w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    if (IsFixedBorder(FBorderStyle))
        FPlacement = Bounds(FPlacement.Left, FPlacement.Top, FWidth, FHeight);
    const TRect frame = FrameExtents();
    if (frame != FPlacementFrame) {
        // The frame came (or changed): the outer rectangle is put back.
        if (BoundsRect() != FPlacement) ApplyPlacementBounds();
        FPlacementFrame = frame;
        return;
    }
    // The same frame, other bounds: the user or the window manager moved or
    // sized the window on the screen, and the window keeps what they chose.
    // Before the window is on the screen the moves are the window system's
    // own, made before it has framed the window.
    if (Exposed() && frame == frameBefore && BoundsRect() != boundsBefore &&
        BoundsRect() != FPlacement)
        FPlacementKept = false;
}

void TForm::VisibleChanged() {
    if (FVisible) {
        TakeLearnedFrame();
        // A dialog's captions, as OnShow left them, stand whole.
        if (FBorderStyle == bsDialog) FitControlsToTexts(this);
        PlaceForShow();
        KeepWholeOnScreen();
        QWidget* w = Widget();
        if (!Parent()) {
            ApplyTransientParent();
            Qt::WindowStates state = Qt::WindowNoState;
            if (FWindowState == wsMinimized) state = Qt::WindowMinimized;
            if (FWindowState == wsMaximized) state = Qt::WindowMaximized;
            w->setWindowState(state);
        }
        TCustomControl::VisibleChanged();
        FShownBefore = true;
        // Asked after whoever shows the form has done its part and the
        // window system's activation, if one comes, has been handled.
        if (FActivateWhenShown && !Parent() && !FActivatedOnce && !FShownPosted)
            FShownPosted = PostMessage(Handle(), CM_SHOWNUNACTIVATED);
        FDefaultPlacement = false;
    } else {
        SetActive(false);
        Screen.FormGone(this);
        TCustomControl::VisibleChanged();
    }
}

void TForm::InitWidget() {
    TCustomControl::InitWidget();
    // The window manager's frames come to the form whose window they frame.
    static const bool watching = [] {
        detail::WatchWindowFrames([](unsigned long window) {
            for (TForm* f : FormList())
                if (QWidget* w = f->WidgetIfMade(); w && w->internalWinId() == WId(window)) {
                    PostMessage(f->Handle(), CM_FRAMEEXTENTS);
                    return;
                }
        });
        return true;
    }();
    (void)watching;
    ApplyWindowFlags(false);
    if (FMenuBar) {
        FMenuBar->setParent(WidgetIfMade());
        FMenuBar->show();
        LayoutMenuBar();
    }
}

void TForm::ApplyGeometry() {
    QWidget* w = WidgetIfMade();
    if (!w) return;
    if (!IsTopLevel()) {
        TCustomControl::ApplyGeometry();
        return;
    }
    ApplyWidgetSizeLimits();
    const int cw = std::max(ClientWidth(), 1), ch = std::max(ClientHeight(), 1) + ClientOffsetY();
    if (FDefaultPlacement) {
        w->resize(cw, ch);
    } else if (w->testAttribute(Qt::WA_WState_Created) && !Exposed()) {
        // Until the window is on the screen, Qt places a window that has its
        // native window by its client area: where the frame it had, or the
        // one its style is expected to get, puts the client area of a frame
        // at Left/Top.
        w->setGeometry(FLeft + FFrameLeft, FTop + FFrameTop, cw, ch);
    } else {
        TCustomControl::ApplyGeometry();
    }
}

void TForm::ApplyWidgetSizeLimits() {
    QWidget* w = WidgetIfMade();
    if (!w || !IsTopLevel()) return;
    int frameW = FFrameWidth, frameH = FFrameHeight - ClientOffsetY();
    int cw = std::max(ClientWidth(), 1), ch = std::max(ClientHeight(), 1) + ClientOffsetY();
    if (IsFixedBorder(FBorderStyle)) {
        w->setMinimumSize(cw, ch);
        w->setMaximumSize(cw, ch);
        return;
    }
    const TSizeConstraints& c = Constraints();
    const int least = std::max(c.MinWidth, MenuBarMinWidth());
    int minW = least > 0 ? std::max(least - frameW, 1) : 0;
    int minH = c.MinHeight > 0 ? std::max(c.MinHeight - frameH, 1) : 0;
    int maxW = c.MaxWidth > 0 ? std::max(c.MaxWidth - frameW, 1) : QWIDGETSIZE_MAX;
    int maxH = c.MaxHeight > 0 ? std::max(c.MaxHeight - frameH, 1) : QWIDGETSIZE_MAX;
    w->setMinimumSize(minW, minH);
    w->setMaximumSize(maxW, maxH);
}

void TForm::ConstraintsChanged() {
    ApplyWidgetSizeLimits();
    KeepPlacementInLimits();
}

void TForm::KeepPlacementInLimits() {
    // A placement waiting for the window's frame stays the window's place,
    // at the size the limits now allow: the frame is then put around it as
    // around any placement.
    if (!FPlacementKept || FWindowState != wsNormal) return;
    int w = FPlacement.Width(), h = FPlacement.Height();
    ConstrainSize(w, h);
    if (w == FPlacement.Width() && h == FPlacement.Height()) return;
    FPlacement = Bounds(FPlacement.Left, FPlacement.Top, w, h);
    FNormalBounds = FPlacement;
    ApplyPlacementBounds();
}

int TForm::MenuBarMinWidth() const {
    if (!FMenuBar || !IsTopLevel()) return 0;
    const int row = FMenuBar->sizeHint().width();
    return row > 0 ? row + FFrameWidth : 0;
}

void TForm::ConstrainSize(int& width, int& height) const {
    TCustomControl::ConstrainSize(width, height);
    if (!IsFixedBorder(FBorderStyle)) width = std::max(width, MenuBarMinWidth());
}

void TForm::ApplyTransientParent() {
    QWidget* w = WidgetIfMade();
    if (!w || !IsTopLevel()) return;
    TForm* parent = nullptr;
    TForm* modal = detail::InnermostModalForm();
    if (FModal && FTransientFor && FTransientFor != this)
        parent = FTransientFor;
    else if (modal && modal != this && modal->FModal && !detail::InputBlocked(this))
        // Shown while a modal form runs: the window system lets only the
        // modal form's own windows take input.
        parent = modal;
    else if (!TaskbarEntry()) {
        auto* owner = dynamic_cast<TForm*>(Owner());
        parent = owner && owner != this ? owner : Application.MainForm();
        if (parent == this) parent = nullptr;
    }
    QWindow* theirs = nullptr;
    if (parent && parent->IsTopLevel()) {
        QWidget* pw = parent->Widget();
        pw->winId(); // makes its window
        theirs = pw->windowHandle();
    }
    w->winId();
    if (QWindow* mine = w->windowHandle()) mine->setTransientParent(theirs);
}

void TForm::ApplyWindowFlags(bool keepShown) {
    QWidget* w = WidgetIfMade();
    if (!w || !IsTopLevel()) return;
    Qt::WindowFlags f;
    switch (FBorderStyle) {
    case bsNone:
        f = Qt::Window | Qt::FramelessWindowHint;
        break;
    case bsDialog:
        f = Qt::Dialog;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        f = Qt::Tool;
        break;
    default:
        f = Qt::Window;
        break;
    }
    if (FBorderStyle != bsNone) {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (FBorderIcons & biSystemMenu) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (FBorderStyle == bsSingle || FBorderStyle == bsSizeable) {
                if (FBorderIcons & biMinimize) f |= Qt::WindowMinimizeButtonHint;
                if (FBorderIcons & biMaximize) f |= Qt::WindowMaximizeButtonHint;
            }
            if (FBorderIcons & biHelp) f |= Qt::WindowContextHelpButtonHint;
        }
    }
    if (FToolWindow) f = (f & ~Qt::WindowType_Mask) | Qt::Tool;
    // A modal form stands above a stay-on-top window that would cover it.
    if (FFormStyle == fsStayOnTop || (FModal && detail::StayOnTopFormShown(this)))
        f |= Qt::WindowStaysOnTopHint;
    if (w->windowFlags() == f) {
        ApplyWidgetSizeLimits();
        return;
    }
    bool shown = keepShown && w->isVisible();
    if (!shown) {
        w->setWindowFlags(f);
        ApplyTransientParent();
        ApplyWidgetSizeLimits();
        return;
    }
    // Only stay-on-top changes: the window system is told (on X11 the
    // window manager's above state), and the window stays the one it is, in
    // its place and size, mapped, without taking the focus. Setting Qt's
    // window flags instead would unmap it and map it anew.
    QWindow* window = w->windowHandle();
    if ((w->windowFlags() ^ f) == Qt::WindowStaysOnTopHint && window) {
        w->overrideWindowFlags(f);
        window->setFlags(f);
        return;
    }
    // Qt hides the window to change its flags: show it again as it was,
    // without OnShow/OnHide, in its place, state and focus.
    FChangingFlags = true;
    bool wasActive = FActive || w->isActiveWindow();
    QWidget* focus = w->focusWidget();
    Qt::WindowStates state = w->windowState();
    w->setWindowFlags(f);
    ApplyTransientParent();
    ApplyWidgetSizeLimits();
    TCustomControl::ApplyGeometry();
    w->setWindowState(state);
    w->show();
    if (wasActive) w->activateWindow();
    if (focus) detail::GiveQtFocus(focus);
    FChangingFlags = false;
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    ApplyWindowFlags(true);
}

void TForm::SetBorderIcons(TBorderIcons value) {
    if (value == FBorderIcons) return;
    FBorderIcons = value;
    ApplyWindowFlags(true);
}

void TForm::SetFormStyle(TFormStyle value) {
    if (value == FFormStyle) return;
    FFormStyle = value;
    ApplyWindowFlags(true);
}

void TForm::SetToolWindow(bool value) {
    if (value == FToolWindow) return;
    FToolWindow = value;
    ApplyWindowFlags(true);
}

bool TForm::TaskbarEntry() const {
    return FTaskbarEntry || Application.MainForm() == this;
}

void TForm::SetTaskbarEntry(bool value) {
    if (value == FTaskbarEntry) return;
    FTaskbarEntry = value;
    ApplyTransientParent();
}

// --------------------------------------------------------- state, placement

void TForm::SetWindowState(TWindowState value) {
    if (value == FWindowState) return;
    FWindowState = value;
    QWidget* w = WidgetIfMade();
    if (!w || !w->isVisible() || !IsTopLevel()) return;
    switch (value) {
    case wsMinimized:
        w->showMinimized();
        break;
    case wsMaximized:
        w->showMaximized();
        break;
    default:
        w->showNormal();
        SetBoundsRect(FNormalBounds);
        break;
    }
}

void TForm::ReadWindowState() {
    QWidget* w = WidgetIfMade();
    if (!w || FChangingFlags) return;
    Qt::WindowStates s = w->windowState();
    TWindowState now = wsNormal;
    if (s & Qt::WindowMinimized)
        now = wsMinimized;
    else if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        now = wsMaximized;
    FWindowState = now;
}

TRect TForm::NormalBounds() const {
    return FWindowState == wsNormal ? BoundsRect() : FNormalBounds;
}

void TForm::SetNormalBounds(const TRect& r) {
    FNormalBounds = r;
    if (FWindowState == wsNormal) SetBoundsRect(r);
}

void TForm::BoundsChanged(bool moved, bool sized) {
    QWidget* w = WidgetIfMade();
    bool normal = FWindowState == wsNormal &&
                  !(w && (w->windowState() &
                          (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)));
    if (normal) FNormalBounds = BoundsRect();
    // Bounds the program sets replace a placement.
    if (!BoundsFromWindow() && !FApplyingPlacement) FPlacementKept = false;
    TCustomControl::BoundsChanged(moved, sized);
    if (sized) LayoutMenuBar();
}

bool GetWindowPlacement(HWND window, TWindowPlacement& placement) {
    auto* form = dynamic_cast<TForm*>(detail::HandleOwner(window));
    if (!form) return false;
    placement.NormalRect = form->NormalBounds();
    placement.State = form->WindowState();
    return true;
}

bool SetWindowPlacement(HWND window, const TWindowPlacement& placement) {
    auto* form = dynamic_cast<TForm*>(detail::HandleOwner(window));
    if (!form) return false;
    TWindowState state = placement.State == 1   ? wsMinimized
                         : placement.State == 2 ? wsMaximized
                                                : wsNormal;
    if (state == wsNormal) form->SetWindowState(wsNormal);
    form->SetPlacementBounds(PlaceOnScreen(form, placement.NormalRect));
    form->SetWindowState(state);
    return true;
}

namespace {

bool Overlaps(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A size of width × height (at least min) put inside room as near to
// (left, top) as it goes; one larger than room stands at its left and top.
TRect FitInto(int64_t left, int64_t top, int64_t width, int64_t height, const TRect& room,
              TSize min) {
    const int64_t w = std::max<int64_t>(std::min<int64_t>(width, room.Width()), min.cx);
    const int64_t h = std::max<int64_t>(std::min<int64_t>(height, room.Height()), min.cy);
    const int64_t x = std::max<int64_t>(room.Left, std::min<int64_t>(left, room.Right - w));
    const int64_t y = std::max<int64_t>(room.Top, std::min<int64_t>(top, room.Bottom - h));
    return Bounds(int(x), int(y), int(w), int(h));
}

// The area r overlaps most; the first when it overlaps none.
const TRect& AreaOf(const TRect& r, const std::vector<TRect>& areas) {
    const TRect* best = &areas.front();
    int64_t bestOverlap = 0;
    for (const TRect& a : areas) {
        const int64_t w = int64_t{std::min(r.Right, a.Right)} - std::max(r.Left, a.Left);
        const int64_t h = int64_t{std::min(r.Bottom, a.Bottom)} - std::max(r.Top, a.Top);
        if (w > 0 && h > 0 && w * h > bestOverlap) {
            bestOverlap = w * h;
            best = &a;
        }
    }
    return *best;
}

// The sides of keepClear within area a: below, above, right and left (empty
// when keepClear lies outside a).
std::vector<TRect> SidesOf(const TRect& keepClear, const TRect& a) {
    if (keepClear.IsEmpty()) return {};
    const TRect k(std::max(keepClear.Left, a.Left), std::max(keepClear.Top, a.Top),
                  std::min(keepClear.Right, a.Right), std::min(keepClear.Bottom, a.Bottom));
    if (k.IsEmpty()) return {};
    return {TRect(a.Left, k.Bottom, a.Right, a.Bottom), TRect(a.Left, a.Top, a.Right, k.Top),
            TRect(k.Right, a.Top, a.Right, a.Bottom), TRect(a.Left, a.Top, k.Left, a.Bottom)};
}

} // namespace

TRect PlaceInWorkArea(const TRect& r, const std::vector<TRect>& areas, TSize minSize,
                      const TRect& keepClear) {
    if (areas.empty()) return r;
    const TRect& a = AreaOf(r, areas);
    const int64_t width = int64_t{r.Right} - r.Left, height = int64_t{r.Bottom} - r.Top;
    const TRect placed = FitInto(r.Left, r.Top, width, height, a, minSize);
    if (keepClear.IsEmpty() || !Overlaps(placed, keepClear)) return placed;
    // The sides of keepClear within the area, and the one that keeps the
    // most of the window (then the nearest).
    const int64_t area = int64_t{placed.Width()} * placed.Height();
    std::optional<TRect> chosen;
    int64_t chosenLost = 0, chosenMove = 0;
    for (const TRect& side : SidesOf(keepClear, a)) {
        if (side.Width() < minSize.cx || side.Height() < minSize.cy || side.IsEmpty()) continue;
        const TRect f =
            FitInto(placed.Left, placed.Top, placed.Width(), placed.Height(), side, minSize);
        const int64_t lost = area - int64_t{f.Width()} * f.Height();
        const int64_t move =
            std::abs(int64_t{f.Left} - placed.Left) + std::abs(int64_t{f.Top} - placed.Top);
        if (!chosen || lost < chosenLost || (lost == chosenLost && move < chosenMove)) {
            chosen = f;
            chosenLost = lost;
            chosenMove = move;
        }
    }
    return chosen ? *chosen : placed;
}

namespace {

// The main form's frame while it is shown in its normal state, for the
// windows the program places beside it (empty for the main form itself).
TRect MainFormFrame(const TForm* form) {
    TForm* main = Application.MainForm();
    if (!main || main == form || !main->Visible() || main->WindowState() != wsNormal) return {};
    return main->BoundsRect();
}

} // namespace

namespace detail {

void PlaceDialogWindow(QWidget& dialog) {
    // The frame a dialog had last, or the last one seen (a dialog before the
    // program showed any); the frame's corner is taken to stand where Qt put
    // the window, as it does before the window manager has framed it.
    TFrameExtents frame;
    const auto& frames = LearnedFrames();
    if (auto it = frames.find(bsDialog); it != frames.end())
        frame = it->second;
    else if (const auto& last = LastLearnedFrame())
        frame = *last;
    const QPoint at = dialog.pos();
    const TRect r =
        Bounds(at.x(), at.y(), dialog.width() + frame.Width, dialog.height() + frame.Height);
    const TRect on = PlaceInWorkArea(r, Screen.WorkAreas(), TSize{r.Width(), r.Height()},
                                     MainFormFrame(nullptr));
    // The client area inside that frame (Qt places a window not yet framed
    // by its client area).
    dialog.setGeometry(on.Left + frame.Left, on.Top + frame.Top, dialog.width(), dialog.height());
}

} // namespace detail

TRect PlaceOnScreen(const TForm* form, const TRect& r) {
    if (!form) return r;
    const TSizeConstraints& c = form->Constraints();
    TRect asked = r;
    TSize least{std::max(c.MinWidth, form->MenuBarMinWidth()), c.MinHeight};
    if (IsFixedBorder(form->BorderStyle())) {
        asked = Bounds(r.Left, r.Top, form->Width(), form->Height());
        least = TSize{form->Width(), form->Height()};
    }
    return PlaceInWorkArea(asked, Screen.WorkAreas(), least, MainFormFrame(form));
}

TRect FormWorkArea(const TForm* form) {
    const std::vector<TRect> areas = Screen.WorkAreas();
    if (areas.empty()) return Screen.WorkAreaRect();
    return form ? AreaOf(form->BoundsRect(), areas) : areas.front();
}

int RoomHeight(const TForm* form, int width) {
    const TRect a = FormWorkArea(form);
    int room = -1;
    for (const TRect& side : SidesOf(MainFormFrame(form), a))
        if (side.Width() >= width) room = std::max(room, side.Height());
    return room >= 0 ? room : a.Height();
}

bool KeepOnScreen(TForm* form) {
    if (!form || !form->Visible() || form->Parent() || form->WindowState() != wsNormal)
        return false;
    const TRect now = form->BoundsRect();
    const TRect placed = PlaceOnScreen(form, now);
    if (placed == now) return false;
    // A window still waiting for its frame keeps the new rectangle as its
    // placement, the frame then put around it as around the first.
    if (form->PlacementKept())
        form->SetPlacementBounds(placed);
    else
        form->SetBoundsRect(placed);
    return true;
}

// ----------------------------------------------------------------- menu bar

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == FMenu) return;
    FMenu = menu;
    if (FormMenuHook) Guarded(this, "Menu", [&] { FormMenuHook(this, menu); });
}

void TForm::SetMenuBarWidget(QWidget* bar) {
    if (bar == FMenuBar) return;
    if (FMenuBar) {
        FMenuBar->hide();
        FMenuBar->deleteLater();
    }
    FMenuBar = bar;
    if (bar) {
        ExcludeFromInputRouting(bar);
        if (QWidget* w = WidgetIfMade()) {
            bar->setParent(w);
            bar->show();
        }
    }
    LayoutMenuBar();
}

void TForm::MenuBarChanged() {
    LayoutMenuBar();
    // The bar's row may need more width than the form has.
    ApplyWidgetSizeLimits();
    KeepPlacementInLimits();
    if (FWidth < MenuBarMinWidth()) SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TForm::TakeKeyboardFromMenuBar() {
    QWidget* window = WidgetIfMade();
    if (!window || !FMenuBar || window->focusWidget() != FMenuBar) return;
    // The bar's command brought another window forward (the main form, a
    // dialog): that window is asked to be active, and focus set here would
    // ask for this one again. The bar only lets the keyboard go; the
    // focus comes back with the next activation of this form.
    if (!FActive) {
        FMenuBar->clearFocus();
        return;
    }
    QWidget* to = FActiveControl ? FActiveControl->WidgetIfMade() : nullptr;
    detail::GiveQtFocus(to ? to : window);
    // In an inactive window the focus moves without events: the bar is told
    // that it lost it, which ends its keyboard mode as a click away does.
    if (!window->isActiveWindow()) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(FMenuBar, &out);
    }
}

void TForm::LayoutMenuBar() {
    int h = 0;
    if (FMenuBar) {
        int width = std::max(ClientWidth(), 1);
        h = FMenuBar->heightForWidth(width);
        if (h <= 0) h = FMenuBar->sizeHint().height();
        FMenuBar->setGeometry(0, 0, width, h);
    }
    SetClientOffsetY(h);
    // The bar's height is inside a placement's outer rectangle.
    if (FPlacementKept && !FApplyingPlacement && FWindowState == wsNormal &&
        BoundsRect() != FPlacement)
        ApplyPlacementBounds();
}

// ----------------------------------------------------------------- events

bool TForm::WidgetEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::Close:
        // The window system asks; the form decides (and hides itself).
        e->ignore();
        if (!detail::InputBlocked(this)) Close();
        return true;
    case QEvent::WindowActivate:
        if (!FChangingFlags && FVisible) SetActive(true);
        return false;
    case QEvent::WindowDeactivate:
        if (!FChangingFlags) SetActive(false);
        return false;
    case QEvent::WindowStateChange:
        ReadWindowState();
        return false;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (FChangingFlags) return false;
        break;
    default:
        break;
    }
    // The window manager frames a window without moving its client area,
    // which Qt reports with no event: the first paint on the screen and the
    // activation tell that the frame may be there, and the window system's
    // word on the frame (CM_FRAMEEXTENTS) when it comes after them.
    if (e->type() == QEvent::Paint || e->type() == QEvent::WindowActivate) CheckFrame();
    const TRect boundsBefore = BoundsRect(), frameBefore = FrameExtents();
    bool taken = TCustomControl::WidgetEvent(e);
    switch (e->type()) {
    case QEvent::Show:
        ApplyWidgetSizeLimits();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
        if (IsTopLevel() && (Exposed() || FrameExtents() != Bounds(0, 0, 0, ClientOffsetY()))) {
            LearnFrame();
            KeepPlacement(boundsBefore, frameBefore);
        }
        break;
    default:
        break;
    }
    return taken;
}

// ------------------------------------------------------------ modal guard

TModalGuard::TModalGuard(TForm* modal) : FModal(modal) {
    FPrevious = Screen.ActiveForm();
    if (FPrevious && FPrevious != modal) FPrevious->SetActive(false);
    detail::SetCaptureControl(nullptr);
    TModalEntry entry{modal, {}};
    for (const TForm* f : FormList())
        if (f != modal && f->Visible()) entry.Blocked.push_back(f);
    ModalStack().push_back(std::move(entry));
}

TModalGuard::~TModalGuard() {
    auto& stack = ModalStack();
    if (!stack.empty()) stack.pop_back();
    if (!FPrevious || !detail::ControlAlive(FPrevious) || FPrevious->Destroying() ||
        !FPrevious->Visible())
        return;
    if (QWidget* w = FPrevious->WidgetIfMade()) w->activateWindow();
    FPrevious->SetActive(true);
}

} // namespace kardeno
