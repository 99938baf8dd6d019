#include "platform/forms.h"

#include "platform/application.h"
#include "platform/controls_qt.h"

#include <QCloseEvent>

#include <algorithm>

namespace kardeno {

namespace {
std::vector<TForm*>& FormList() {
    static auto* forms = new std::vector<TForm*>;
    return *forms;
}
} // namespace

namespace detail {
const std::vector<TForm*>& AllForms() {
    return FormList();
}
} // namespace detail

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    FormList().push_back(this);
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm() {
    auto& forms = FormList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void TForm::AfterConstruction() {
    TCustomControl::AfterConstruction();
    if (OnCreate) Guarded(this, "OnCreate", [&] { OnCreate(this); });
}

void TForm::BeforeDestruction() {
    TCustomControl::BeforeDestruction();
    if (OnDestroy) Guarded(this, "OnDestroy", [&] { OnDestroy(this); });
}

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
        if (QWidget* w = WidgetIfMade()) w->showMinimized();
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

void TForm::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CLOSE:
        Close();
        return;
    case CM_RELEASE:
        Free();
        return; // nothing may touch the form after this
    default:
        TCustomControl::WndProc(Message);
    }
}

void TForm::Paint() {
    if (OnPaint) OnPaint(this);
}

void TForm::VisibleChanging(bool newValue) {
    const char* event = newValue ? "OnShow" : "OnHide";
    const TNotifyEvent& handler = newValue ? OnShow : OnHide;
    if (handler) Guarded(this, event, [&] { handler(this); });
}

bool TForm::WidgetEvent(QEvent* e) {
    if (e->type() == QEvent::Close) {
        // The window system asks; the form decides (and hides itself).
        e->ignore();
        Close();
        return true;
    }
    QWidget* w = WidgetIfMade();
    if (w && IsTopLevel() && !w->isWindow()) {
        // The widget is the client area of a window that holds the menu bar
        // too (menus_qt.h): place and frame are the window's.
        QWidget* window = w->window();
        auto readFrame = [&] {
            if (!window->isVisible()) return;
            QRect frame = window->frameGeometry();
            int fw = std::max(frame.width() - w->width(), 0);
            int fh = std::max(frame.height() - w->height(), 0);
            if (fw == FFrameWidth && fh == FFrameHeight) return;
            int cw = ClientWidth(), ch = ClientHeight();
            FFrameWidth = fw;
            FFrameHeight = fh;
            FWidth = cw + fw;
            FHeight = ch + fh;
        };
        switch (e->type()) {
        case QEvent::Move: {
            readFrame();
            QPoint p = window->pos();
            if (p.x() != FLeft || p.y() != FTop) UpdateBounds(p.x(), p.y(), FWidth, FHeight, true);
            return true;
        }
        case QEvent::Resize: {
            readFrame();
            QSize s = w->size();
            if (s.width() != ClientWidth() || s.height() != ClientHeight())
                UpdateBounds(FLeft, FTop, s.width() + FFrameWidth, s.height() + FFrameHeight, true);
            return false;
        }
        case QEvent::Show: {
            bool taken = TCustomControl::WidgetEvent(e);
            readFrame();
            return taken;
        }
        default:
            break;
        }
    }
    return TCustomControl::WidgetEvent(e);
}

} // namespace kardeno
