#include "platform/controls.h"

#include "platform/application.h"
#include "platform/controls_qt.h"
#include "platform/raster.h"
#include "platform/sysutils.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace kardeno {

// ------------------------------------------------------------------- colours

uint32_t ColorToQRgb(TColor color) {
    uint32_t c = static_cast<uint32_t>(color);
    auto grey = [](uint32_t n) { return 0xFF000000u | n << 16 | n << 8 | n; };
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) {
        return 0xFF000000u | r << 16 | g << 8 | b;
    };
    if (c & 0xFF000000u) {
        // System colours by their index in the low byte.
        switch (c & 0xFF) {
        case 0:
            return grey(200); // ScrollBar
        case 2:
            return rgb(153, 180, 209); // ActiveCaption
        case 3:
            return rgb(191, 205, 219); // InactiveCaption
        case 4:
            return grey(240); // Menu
        case 5:
            return grey(255); // Window
        case 12:
            return grey(171); // AppWorkSpace
        case 13:
            return rgb(51, 153, 255); // Highlight
        case 14:
            return grey(255); // HighlightText
        case 15:
            return grey(240); // BtnFace
        case 16:
            return grey(160); // BtnShadow
        case 17:
            return grey(109); // GrayText
        case 19:
            return rgb(67, 78, 84); // InactiveCaptionText
        case 20:
            return grey(255); // BtnHighlight
        case 21:
            return grey(105); // 3DDkShadow
        case 22:
            return grey(227); // 3DLight
        case 24:
            return rgb(255, 255, 225); // InfoBk
        default:
            return grey(0);
        }
    }
    return rgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// ---------------------------------------------------------------- paint queue

namespace {
const QEvent::Type PaintPassEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

// Controls waiting for their coalesced paint; one low-priority event runs them.
struct TPaintQueue : QObject {
    std::vector<TWinControl*> Pending;
    bool Posted = false;

    static TPaintQueue& Get() {
        static auto* queue = new TPaintQueue; // lives for the process
        return *queue;
    }

    void Add(TWinControl* c) {
        if (!c->FPaintQueued) {
            c->FPaintQueued = true;
            Pending.push_back(c);
        }
        auto* app = QCoreApplication::instance();
        if (Posted || !app || QThread::currentThread() != app->thread()) return;
        Posted = true;
        QCoreApplication::postEvent(this, new QEvent(PaintPassEvent), Qt::LowEventPriority);
    }

    void Remove(TWinControl* c) {
        if (!c->FPaintQueued) return;
        c->FPaintQueued = false;
        Pending.erase(std::remove(Pending.begin(), Pending.end(), c), Pending.end());
    }

    bool event(QEvent* e) override {
        if (e->type() != PaintPassEvent) return QObject::event(e);
        Posted = false;
        // Those invalidated while painting wait for the next pass.
        for (size_t budget = Pending.size(); budget > 0 && !Pending.empty(); --budget) {
            TWinControl* c = Pending.front();
            Pending.erase(Pending.begin());
            c->FPaintQueued = false;
            if (c->FNeedsPaint && c->Showing()) c->PaintWindow();
        }
        return true;
    }
};

namespace detail {
bool RouteWidgetEvent(TWinControl* control, QEvent* e) {
    return control->DispatchWidgetEvent(e);
}
} // namespace detail

// ------------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    UpdateBounds(left, top, width, height, false);
}

void TControl::UpdateBounds(int left, int top, int width, int height, bool fromWindow) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    bool moved = left != FLeft || top != FTop;
    bool sized = width != FWidth || height != FHeight;
    if (!moved && !sized) return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    bool saved = FBoundsFromWindow;
    FBoundsFromWindow = fromWindow;
    BoundsChanged(moved, sized);
    FBoundsFromWindow = saved;
}

void TControl::BoundsChanged(bool, bool sized) {
    if (Destroying()) return;
    Guarded(this, "WM_WINDOWPOSCHANGED", [&] { Perform(WM_WINDOWPOSCHANGED); });
    if (!sized) return;
    auto cw = static_cast<uint16_t>(std::clamp(ClientWidth(), 0, 0xFFFF));
    auto ch = static_cast<uint16_t>(std::clamp(ClientHeight(), 0, 0xFFFF));
    Guarded(this, "WM_SIZE", [&] { Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch)); });
    Guarded(this, "OnResize", [&] { Resize(); });
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::SetClientWidth(int value) {
    SetWidth(value + (FWidth - ClientWidth()));
}
void TControl::SetClientHeight(int value) {
    SetHeight(value + (FHeight - ClientHeight()));
}

bool TControl::Showing() const {
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetVisible(bool value) {
    if (FVisible == value) return;
    if (!Destroying()) VisibleChanging(value);
    if (FVisible == value) return; // a handler did it
    FVisible = value;
    VisibleChanged();
}

void TControl::VisibleChanging(bool) {}

void TControl::VisibleChanged() {
    if (FParent) FParent->Invalidate();
}

void TControl::SetCaption(const std::string& value) {
    if (value == FCaption) return;
    FCaption = value;
    CaptionChanged();
}

void TControl::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    ColorChanged();
}

void TControl::Invalidate() {}
void TControl::Repaint() {}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    DefaultHandler(Message);
}
void TControl::DefaultHandler(TMessage&) {}

// ------------------------------------------------------------ TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FImage(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)),
      FCanvas(std::make_unique<TRasterCanvas>(FImage.get())) {}

TGraphicControl::~TGraphicControl() {
    if (FParent) FParent->RemoveControl(this);
}

bool TGraphicControl::BindingCurrent() const {
    const QImage* store = FParent ? FParent->Store() : nullptr;
    if (store != FBoundStore || FBoundRect != BoundsRect()) return false;
    return !store ||
           (store->constBits() == FBoundBits && FParent->FStoreGeneration == FBoundGeneration);
}

void TGraphicControl::BindCanvas() {
    QImage* store = FParent ? FParent->Store() : nullptr;
    TRect r = BoundsRect();
    int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    int rr = std::min(r.Right, store ? store->width() : 0);
    int bb = std::min(r.Bottom, store ? store->height() : 0);
    if (store && rr > l && bb > t) {
        qsizetype bpl = store->bytesPerLine();
        uchar* bits = store->bits() + t * bpl + l * 4;
        *FImage = QImage(bits, rr - l, bb - t, bpl, QImage::Format_RGB32);
    } else {
        *FImage = QImage(1, 1, QImage::Format_RGB32); // nothing of it shows
    }
    FBoundStore = store;
    FBoundBits = store ? store->constBits() : nullptr;
    FBoundGeneration = FParent ? FParent->FStoreGeneration : 0;
    FBoundRect = r;
    RebindCanvas(*FCanvas, FImage.get());
}

TCanvas* TGraphicControl::Canvas() {
    if (!BindingCurrent()) BindCanvas();
    if (FParent) FParent->RequestBlit();
    return FCanvas.get();
}

QImage* TGraphicControl::CanvasImage() {
    if (!BindingCurrent()) BindCanvas();
    return FImage.get();
}

void TGraphicControl::Invalidate() {
    if (FParent && FVisible) FParent->Invalidate();
}

void TGraphicControl::Repaint() {
    if (FParent && FVisible) FParent->Repaint();
}

void TGraphicControl::BoundsChanged(bool moved, bool sized) {
    BindCanvas();
    if (FParent && FVisible) FParent->Invalidate();
    TControl::BoundsChanged(moved, sized);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    FHandle = detail::AllocateWindowHandle([this](TMessage& m) { WndProc(m); }, this);
}

TWinControl::~TWinControl() {
    FDestroyingWindow = true;
    MarkDestroying();
    DeallocateHWnd(FHandle);
    if (FParent) FParent->RemoveControl(this);
    DestroyComponents();
    // Children that others own go too, before the widget they live in.
    for (auto* list : {&FControls, &FWinControls}) {
        while (!list->empty()) {
            TControl* last = list->back();
            last->Free();
            if (!list->empty() && list->back() == last) list->pop_back();
        }
    }
    TPaintQueue::Get().Remove(this);
    if (FWidget) {
        if (auto* link = dynamic_cast<TWidgetLink*>(FWidget)) link->Control = nullptr;
        delete FWidget;
        FWidget = nullptr;
    }
    FCanvas.reset();
    FStore.reset();
}

int TWinControl::ControlCount() const {
    return static_cast<int>(FControls.size() + FWinControls.size());
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    size_t i = static_cast<size_t>(index);
    return i < FControls.size() ? FControls[i] : FWinControls[i - FControls.size()];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

void TWinControl::InsertControl(TControl* control) {
    if (!control || control->FParent == this) return;
    if (control == this || (dynamic_cast<TWinControl*>(control) &&
                            static_cast<TWinControl*>(control)->ContainsControl(this)))
        throw EInvalidOperation("A control cannot be its own parent");
    if (control->FParent) control->FParent->RemoveControl(control);
    control->FParent = this;
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        FWinControls.push_back(control);
        if (!FWidget) return;
        if (!win->FWidget) {
            win->Widget();
            return;
        }
        win->FWidget->setParent(FWidget);
        win->ApplyGeometry();
        if (win->FVisible) {
            win->ShowingChanged();
            win->FWidget->show();
        }
    } else {
        FControls.push_back(control);
        if (auto* g = dynamic_cast<TGraphicControl*>(control)) g->BindCanvas();
        if (control->FVisible) Invalidate();
    }
}

void TWinControl::RemoveControl(TControl* control) {
    if (!control || control->FParent != this) return;
    control->FParent = nullptr;
    auto drop = [control](std::vector<TControl*>& v) {
        auto it = std::find(v.begin(), v.end(), control);
        if (it == v.end()) return false;
        v.erase(it);
        return true;
    };
    if (drop(FWinControls)) {
        auto* win = static_cast<TWinControl*>(control);
        if (win->FWidget && !win->FDestroyingWindow) {
            win->FWidget->hide();
            win->FWidget->setParent(nullptr);
        }
    } else if (drop(FControls)) {
        if (auto* g = dynamic_cast<TGraphicControl*>(control)) g->BindCanvas();
        if (control->FVisible && !FDestroyingWindow) Invalidate();
    }
}

bool TWinControl::Showing() const {
    if (IsTopLevel()) return FVisible;
    return FVisible && FParent && FParent->Showing();
}

void TWinControl::Invalidate() {
    if (FDestroyingWindow) return;
    FNeedsPaint = true;
    if (Showing()) TPaintQueue::Get().Add(this);
}

void TWinControl::Repaint() {
    if (FDestroyingWindow) return;
    if (!Showing()) {
        FNeedsPaint = true;
        return;
    }
    PaintWindow();
    if (FWidget && FWidget->isVisible()) FWidget->repaint();
}

QWidget* TWinControl::Widget() {
    if (FWidget || FDestroyingWindow) return FWidget;
    if (!IsTopLevel() && FParent) FParent->Widget(); // may make ours on the way
    if (FWidget) return FWidget;
    FWidget = CreateWidget();
    if (auto* link = dynamic_cast<TWidgetLink*>(FWidget)) link->Control = this;
    InitWidget();
    return FWidget;
}

QWidget* TWinControl::CreateWidget() {
    auto* w = new TControlWidget<QWidget>();
    if (FStore) {
        w->setAttribute(Qt::WA_OpaquePaintEvent);
        w->setAttribute(Qt::WA_NoSystemBackground);
    }
    return w;
}

void TWinControl::InitWidget() {
    if (!IsTopLevel() && FParent && FParent->FWidget) FWidget->setParent(FParent->FWidget);
    ApplyGeometry();
    if (IsTopLevel()) FWidget->setWindowTitle(QtText(FCaption));
    for (size_t i = 0; i < FWinControls.size(); ++i)
        static_cast<TWinControl*>(FWinControls[i])->Widget();
    if (!IsTopLevel() && FParent && FVisible) {
        ShowingChanged();
        FWidget->setVisible(true);
    }
}

void TWinControl::ApplyGeometry() {
    if (!FWidget) return;
    if (IsTopLevel()) {
        FWidget->move(FLeft, FTop);
        FWidget->resize(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1));
    } else {
        FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
    }
}

void TWinControl::ReadFrameFromWidget() {
    if (!FWidget || !IsTopLevel() || !FWidget->isVisible()) return;
    QRect frame = FWidget->frameGeometry();
    QRect client = FWidget->geometry();
    int fw = std::max(frame.width() - client.width(), 0);
    int fh = std::max(frame.height() - client.height(), 0);
    if (fw == FFrameWidth && fh == FFrameHeight) return;
    // The client area stays; the outer size takes the frame in.
    int cw = ClientWidth(), ch = ClientHeight();
    FFrameWidth = fw;
    FFrameHeight = fh;
    FWidth = cw + fw;
    FHeight = ch + fh;
}

bool TWinControl::DispatchWidgetEvent(QEvent* e) {
    // While the control is being freed only the blit goes on.
    if (Destroying() && e->type() != QEvent::Paint) return false;
    bool taken = false;
    Guarded(this, "event", [&] { taken = WidgetEvent(e); });
    return taken;
}

bool TWinControl::WidgetEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::Paint: {
        if (!FStore) return false;
        FBlitPending = false;
        QPainter p(FWidget);
        QRect r = static_cast<QPaintEvent*>(e)->rect();
        p.drawImage(r, *FStore, r);
        return true;
    }
    case QEvent::Resize: {
        ReadFrameFromWidget();
        QSize s = FWidget->size();
        if (s.width() != ClientWidth() || s.height() != ClientHeight())
            UpdateBounds(FLeft, FTop, s.width() + FFrameWidth, s.height() + FFrameHeight, true);
        return false;
    }
    case QEvent::Move: {
        if (!IsTopLevel()) return false;
        ReadFrameFromWidget();
        QPoint p = FWidget->pos();
        if (p.x() != FLeft || p.y() != FTop) UpdateBounds(p.x(), p.y(), FWidth, FHeight, true);
        return false;
    }
    case QEvent::Show:
        ReadFrameFromWidget();
        FBlitPending = false;
        return false;
    case QEvent::Hide:
        FBlitPending = false;
        return false;
    default:
        return false;
    }
}

void TWinControl::RequestBlit() {
    if (FBlitPending || !FWidget || !FWidget->isVisible()) return;
    FBlitPending = true;
    FWidget->update();
}

void TWinControl::PaintWindow() {
    FNeedsPaint = false;
    if (!FStore) return;
    FStore->fill(ColorToQRgb(FColor));
    Guarded(this, "Paint", [&] { Paint(); });
    for (size_t i = 0; i < FControls.size(); ++i) {
        auto* g = dynamic_cast<TGraphicControl*>(FControls[i]);
        if (!g || !g->FVisible) continue;
        if (!g->BindingCurrent()) g->BindCanvas();
        Guarded(g, "Paint", [&] { g->Paint(); });
    }
    RequestBlit();
}

void TWinControl::EnableStore() {
    if (FStore) return;
    FStore = std::make_unique<QImage>(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1),
                                      QImage::Format_RGB32);
    FStore->fill(ColorToQRgb(FColor));
    FCanvas = std::make_unique<TRasterCanvas>(FStore.get());
    ++FStoreGeneration;
}

TCanvas* TWinControl::StoreCanvas() {
    if (!FCanvas) return nullptr;
    RequestBlit();
    return FCanvas.get();
}

void TWinControl::ResizeStore() {
    if (!FStore) return;
    int w = std::max(ClientWidth(), 1), h = std::max(ClientHeight(), 1);
    if (FStore->width() == w && FStore->height() == h) return;
    QImage fresh(w, h, QImage::Format_RGB32);
    fresh.fill(ColorToQRgb(FColor));
    int cw = std::min(w, FStore->width()), ch = std::min(h, FStore->height());
    for (int y = 0; y < ch; ++y)
        std::memcpy(fresh.scanLine(y), FStore->constScanLine(y), static_cast<size_t>(cw) * 4);
    *FStore = std::move(fresh); // the same QImage object: canvases keep their pointer
    ++FStoreGeneration;
    RebindCanvas(*FCanvas, FStore.get());
    for (TControl* c : FControls)
        if (auto* g = dynamic_cast<TGraphicControl*>(c)) g->BindCanvas();
}

void TWinControl::ShowingChanged() {
    if (!Showing()) return;
    if (FNeedsPaint) PaintWindow();
    for (size_t i = 0; i < FWinControls.size(); ++i)
        static_cast<TWinControl*>(FWinControls[i])->ShowingChanged();
}

void TWinControl::VisibleChanged() {
    if (FVisible) {
        if (!IsTopLevel() && !(FParent && FParent->FWidget)) return; // shows with its parent
        Widget();
        ShowingChanged();
        FWidget->setVisible(true);
    } else {
        if (FWidget) FWidget->setVisible(false);
        FBlitPending = false;
    }
}

void TWinControl::CaptionChanged() {
    if (FWidget && IsTopLevel()) FWidget->setWindowTitle(QtText(FCaption));
}

void TWinControl::BoundsChanged(bool moved, bool sized) {
    if (!BoundsFromWindow()) ApplyGeometry();
    if (sized) {
        ResizeStore();
        Invalidate();
    }
    TControl::BoundsChanged(moved, sized);
}

// ------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    EnableStore();
}

} // namespace kardeno
