// TScreen, pointer shapes, system metrics and the pointer position.
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/controls_qt.h"
#include "platform/forms.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <map>
#include <vector>

namespace kardeno {

// The object is allocated once and not deleted here, so no destructor runs for it at program exit
// and code running late in the shutdown can still use the reference.
TScreen& Screen = *new TScreen;

namespace {

// Loaded pointer shapes; handle n > 0 is entry n - 1.
std::vector<QCursor>& LoadedCursors() {
    // Created on first use and never destroyed, so no QCursor is destructed after the application
    // object has gone.
    static auto* shapes = new std::vector<QCursor>;
    return *shapes;
}

// Holds only the shapes set through SetCursors. An id without an entry is resolved by
// TScreen::Cursors to a standard shape.
std::map<TCursor, HCURSOR>& CursorTable() {
    static auto* table = new std::map<TCursor, HCURSOR>;
    return *table;
}

// Several ids share one Qt shape, such as crHourGlass and crSQLWait. Ids not listed get the arrow.
Qt::CursorShape StandardShape(TCursor id) {
    switch (id) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSize:
    case crSizeAll:
        return Qt::SizeAllCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// False both without an application object and with a plain QCoreApplication. Screens, pixmaps and
// override cursors need a QGuiApplication, so the code below asks here first.
bool HaveGuiApp() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Passes position and size instead of edges, because QRect::right() and bottom() are one less than
// x + width and y + height: a box 1920 wide at 0 has right() 1919.
TRect FromQRect(const QRect& r) {
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

} // namespace

// A standard shape's handle is its own negative id, which keeps it apart from loaded shapes, whose
// handles are positive. Ids outside the range from crSizeAll to -1 give 0, meaning no shape.
HCURSOR StandardCursor(TCursor shape) {
    return shape < 0 && shape >= crSizeAll ? static_cast<HCURSOR>(shape) : 0;
}

HCURSOR LoadCursorFromResource(const std::string& name, int hotX, int hotY) {
    // A QPixmap cannot be made without a GUI application, so this test has to come before the
    // image is converted.
    if (!HaveGuiApp() || name.empty()) return 0;
    QImage image;
    try {
        image = LoadResourceImage(name);
    } catch (const Exception&) {
        return 0; // no such image: the caller keeps its shape
    }
    LoadedCursors().emplace_back(QPixmap::fromImage(image), hotX, hotY);
    // The size after the append is the new handle: the first shape loaded gets 1 and sits at entry
    // 0. Entries are never removed, so a handle stays valid for the life of the process. Loading
    // the same name twice adds two entries.
    return static_cast<HCURSOR>(LoadedCursors().size());
}

namespace detail {
// Resolves an id in two steps: Screen.Cursors gives the handle, and its sign tells a loaded shape
// from a standard one. A positive handle beyond the loaded shapes ends up as the arrow.
QCursor CursorShape(TCursor cursor) {
    HCURSOR h = Screen.Cursors(cursor);
    if (h > 0 && static_cast<size_t>(h) <= LoadedCursors().size())
        return LoadedCursors()[static_cast<size_t>(h - 1)];
    if (h < 0) return QCursor(StandardShape(static_cast<TCursor>(h)));
    return QCursor(Qt::ArrowCursor);
}
} // namespace detail

// -------------------------------------------------------------------- TScreen

TScreen::TScreen() {
    SetName("Screen");
}

TScreen::~TScreen() = default;

TScreenMetrics TScreen::Metrics() const {
    // Metrics set for a test win over everything else, including the real screen.
    if (FTestMetrics) return *FTestMetrics;
    TScreenMetrics m;
    QScreen* s = HaveGuiApp() ? QGuiApplication::primaryScreen() : nullptr;
    if (!s) {
        // Without a screen all three areas are the same 1024 x 768 box, and PixelsPerInch keeps
        // the default of TScreenMetrics.
        m.Desktop = m.WorkArea = m.VirtualDesktop = Rect(0, 0, 1024, 768);
        return m;
    }
    m.PixelsPerInch = static_cast<int>(std::lround(s->logicalDotsPerInch()));
    m.Desktop = FromQRect(s->geometry());
    m.WorkArea = FromQRect(s->availableGeometry());
    m.VirtualDesktop = FromQRect(s->availableVirtualGeometry());
    return m;
}

// The primary screen's area comes first and the loop skips that screen, so it is not listed twice.
// There is at least one entry even without a GUI application.
std::vector<TRect> TScreen::WorkAreas() const {
    if (FTestMetrics) return {FTestMetrics->WorkArea};
    std::vector<TRect> areas{Metrics().WorkArea};
    if (!HaveGuiApp()) return areas;
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas.push_back(FromQRect(s->availableGeometry()));
    return areas;
}

// Keeps a copy, so the caller's structure need not outlive the call. A null pointer brings the
// real metrics back.
void TScreen::SetMetricsForTesting(const TScreenMetrics* metrics) {
    if (metrics)
        FTestMetrics = std::make_unique<TScreenMetrics>(*metrics);
    else
        FTestMetrics.reset();
}

// Keeps at most one entry of its own on Qt's stack of override cursors. Going from crDefault to
// crHourGlass pushes one, going on to crIBeam replaces it, and returning to crDefault pops it
// once. FOverrideSet remembers whether the entry exists; pushing on each change would leave old
// shapes behind after the single pop.
void TScreen::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
    // The value is stored before this test, so the property reads back correctly without a GUI
    // application.
    if (!HaveGuiApp()) return;
    if (value == crDefault) {
        if (FOverrideSet) QGuiApplication::restoreOverrideCursor();
        FOverrideSet = false;
        return;
    }
    QCursor shape = detail::CursorShape(value);
    if (FOverrideSet)
        QGuiApplication::changeOverrideCursor(shape);
    else
        QGuiApplication::setOverrideCursor(shape);
    FOverrideSet = true;
}

// Looks in the table first, then among the standard shapes, and last falls back to the arrow's
// handle.
HCURSOR TScreen::Cursors(TCursor index) const {
    auto& table = CursorTable();
    auto it = table.find(index);
    if (it != table.end() && it->second != 0) return it->second;
    HCURSOR standard = StandardCursor(index);
    return standard != 0 ? standard : StandardCursor(crArrow);
}

void TScreen::SetCursors(TCursor index, HCURSOR shape) {
    // A zero handle removes the entry, which brings back the standard shape of that id.
    if (shape == 0)
        CursorTable().erase(index);
    else
        CursorTable()[index] = shape;
    // If the id being redefined is on display, the override has to be refreshed here, since
    // SetCursor with the same id returns early.
    if (index == FCursor && FOverrideSet && HaveGuiApp())
        QGuiApplication::changeOverrideCursor(detail::CursorShape(index));
}

const TStrings& TScreen::Fonts() {
    // The list is built once, on the first call, and fonts installed later do not appear. If that
    // call comes before the GUI application exists, the list holds only the fixed names below.
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        FFonts->SetSorted(true);
        FFonts->SetDuplicates(dupIgnore);
        if (HaveGuiApp())
            for (const QString& family : QFontDatabase::families())
                FFonts->Add(FromQString(family));
        // These names are offered whether or not such a font is installed. One that is also an
        // installed family is listed once, because duplicates are ignored.
        for (const char* mapped :
             {"Arial", "Arial Cyr", "Courier New", "Courier New Cyr", "MS Sans Serif", "System"})
            FFonts->Add(mapped);
    }
    return *FFonts;
}

TWinControl* TScreen::ActiveControl() const {
    return FActiveForm ? FActiveForm->ActiveControl() : nullptr;
}

int TScreen::FormCount() const {
    return static_cast<int>(detail::AllForms().size());
}

TForm* TScreen::Forms(int index) const {
    const auto& forms = detail::AllForms();
    if (index < 0 || index >= static_cast<int>(forms.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return forms[static_cast<size_t>(index)];
}

// The new form is stored before the old one is deactivated, so code that runs during
// SetActive(false) and asks for the active form already sees the new one. The change event comes
// last, when both steps are done.
void TScreen::FormActivated(TForm* form) {
    if (form == FActiveForm) return;
    TForm* old = FActiveForm;
    FActiveForm = form;
    if (old && old->Active()) old->SetActive(false);
    if (OnActiveFormChange) Guarded(this, "OnActiveFormChange", [&] { OnActiveFormChange(this); });
}

// Does nothing for a form that is not the active one. The event is held back while the form is
// being destroyed, though FActiveForm is cleared in either case.
void TScreen::FormGone(TForm* form) {
    if (form != FActiveForm) return;
    FActiveForm = nullptr;
    if (OnActiveFormChange && !form->Destroying())
        Guarded(this, "OnActiveFormChange", [&] { OnActiveFormChange(this); });
}

// ------------------------------------------------------------ system metrics

int GetSystemMetrics(int index) {
    TScreenMetrics m = Screen.Metrics();
    // Only a QApplication has a widget style. With a plain QGuiApplication the style stays null
    // and the fallbacks below apply.
    QStyle* style =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    // A style may answer 0 or a negative number for a metric; both count as no answer and give the
    // fallback.
    auto metric = [&](QStyle::PixelMetric pm, int fallback) {
        int v = style ? style->pixelMetric(pm) : 0;
        return v > 0 ? v : fallback;
    };
    int caption = metric(QStyle::PM_TitleBarHeight, 19);
    switch (index) {
    case SM_CXSCREEN:
        return m.Desktop.Width();
    case SM_CYSCREEN:
        return m.Desktop.Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return metric(QStyle::PM_ScrollBarExtent, 16);
    case SM_CYCAPTION:
        return caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return metric(QStyle::PM_MenuBarItemSpacing, 0) + 20;
    case SM_CXFULLSCREEN:
        return m.WorkArea.Width();
    case SM_CYFULLSCREEN:
        // The caption is taken off the work area, 768 - 19 = 749 with the fallback values, and the
        // result is kept from going negative on a very low screen.
        return std::max(m.WorkArea.Height() - caption, 0);
    case SM_MOUSEPRESENT:
        return 1;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return caption + 8;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return caption - 1;
    case SM_CYSMCAPTION:
        return caption - 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXMAXIMIZED:
        return m.WorkArea.Width() + 8;
    case SM_CYMAXIMIZED:
        return m.WorkArea.Height() + 8;
    case SM_XVIRTUALSCREEN:
        return m.VirtualDesktop.Left;
    case SM_YVIRTUALSCREEN:
        return m.VirtualDesktop.Top;
    case SM_CXVIRTUALSCREEN:
        return m.VirtualDesktop.Width();
    case SM_CYVIRTUALSCREEN:
        return m.VirtualDesktop.Height();
    case SM_CMONITORS:
        // Without a GUI application there is one monitor, in line with the single box that
        // Metrics() makes up.
        return HaveGuiApp() ? static_cast<int>(QGuiApplication::screens().size()) : 1;
    default:
        return 0;
    }
}

// ------------------------------------------------------------- the pointer

namespace {
// The position last given to SetCursorPos, and the answer of GetCursorPos where the platform has
// no real pointer.
TPoint g_lastCursorPos;

bool PointerReadable() {
    if (!HaveGuiApp()) return false;
    QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}
} // namespace

TPoint GetCursorPos() {
    if (!PointerReadable()) return g_lastCursorPos;
    QPoint p = QCursor::pos();
    return TPoint(p.x(), p.y());
}

// The position is stored first, so on the offscreen and minimal platforms GetCursorPos returns
// exactly what was set. The result is true even when no real pointer was moved.
bool SetCursorPos(int x, int y) {
    g_lastCursorPos = TPoint(x, y);
    if (HaveGuiApp() && PointerReadable()) QCursor::setPos(x, y);
    return true;
}

// No confinement of the pointer is tracked, so the answer is the whole virtual desktop.
TRect GetClipCursor() {
    return Screen.Metrics().VirtualDesktop;
}

} // namespace kardeno
