// The screen, window kinds and placement, shaped windows and window images.
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/shell.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWindow>

#include <fstream>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Every test starts on the same made-up screen, so expected placements can be worked out as plain
// numbers. At 96 pixels per inch the desktop is 1000 × 800, and the work area stops at 760,
// leaving 40 at the bottom. A change to these numbers changes the expected rectangles in most of
// the placement tests below.
class ScreenTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        TScreenMetrics m;
        m.PixelsPerInch = 96;
        m.Desktop = Rect(0, 0, 1000, 800);
        m.WorkArea = Rect(0, 0, 1000, 760);
        // The virtual desktop begins 200 left of the desktop, so a caller that mixes up the two
        // rectangles gives a different answer: GetClipCursor must return this one.
        m.VirtualDesktop = Rect(-200, 0, 1000, 800);
        Screen.SetMetricsForTesting(&m);
    }
};

TEST_F(ScreenTest, MetricsComeFromTheScreenOrTheTest) {
    EXPECT_EQ(Screen.PixelsPerInch(), 96);
    EXPECT_EQ(Screen.Width(), 1000);
    EXPECT_EQ(Screen.Height(), 800);
    EXPECT_EQ(Screen.WorkAreaRect(), Rect(0, 0, 1000, 760));
    EXPECT_EQ(Screen.ColorDepth(), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1000);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 1000); // the work area's width
    // The full-screen height is what a maximised window has left under its caption, so it is the
    // work area's 760 less the caption, not the screen's 800.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 760 - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    EXPECT_EQ(GetSystemMetrics(9999), 0);
    EXPECT_EQ(GetClipCursor(), Rect(-200, 0, 1000, 800));
    // From here on the fixed numbers are gone, so checks that rely on 1000 × 800 have to stand
    // above this line.
    Screen.SetMetricsForTesting(nullptr); // the real (offscreen) screen
    QRect real = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(Screen.Width(), real.width());
    int fonts = Screen.Fonts().Count();
    EXPECT_GT(fonts, 0);
    EXPECT_GE(Screen.Fonts().IndexOf("Arial"), 0);
    // The lower-case spelling must be found as well, so a font name stored in other capitals still
    // resolves.
    EXPECT_GE(Screen.Fonts().IndexOf("courier new"), 0);
}

TEST_F(ScreenTest, CursorsAndTheScreenCursor) {
    EXPECT_EQ(Screen.Cursors(crHandPoint), StandardCursor(crHandPoint));
    EXPECT_EQ(Screen.Cursors(1), StandardCursor(crArrow)); // unset: the arrow
    // Cursor numbers are looked up in a table when they are used. Number 1 gave the arrow until
    // now, and after this line everything that asks for 1 gets the cross, including the panel
    // below.
    Screen.SetCursors(1, StandardCursor(crCross));
    EXPECT_EQ(detail::CursorShape(1).shape(), Qt::CrossCursor);
    EXPECT_EQ(LoadCursorFromResource("NO_SUCH_CURSOR"), 0); // the caller keeps its shape
    // A control's cursor shows over its window; the screen cursor overrides all.
    TForm* form = Create<TForm>(nullptr);
    auto* panel = new TTestPanel(form, "P");
    panel->SetCursor(1);
    form->Show();
    EXPECT_EQ(panel->Widget()->cursor().shape(), Qt::CrossCursor);
    // No cursor is still an override: a blank shape lies over all windows, which differs from
    // having no override at all.
    Screen.SetCursor(crNone);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    Screen.SetCursor(crHourGlass);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Two shapes were set above, yet a single crDefault must
    // leave none, so setting the screen cursor has to replace the earlier override and not pile a
    // second one on it.
    Screen.SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A window-less control's cursor shows while the pointer is over it.
    auto* shape = new TTestShape(form, "S");
    // The shape covers 50 to 70 both ways, so (55, 55) is over it and (150, 150) is not. It has no
    // widget of its own, so the form's widget has to take on its cursor and give it back when the
    // pointer leaves.
    shape->SetBounds(50, 50, 20, 20);
    shape->SetCursor(crSizeWE);
    MoveTo(form, TPoint(55, 55));
    EXPECT_EQ(form->Widget()->cursor().shape(), Qt::SizeHorCursor);
    MoveTo(form, TPoint(150, 150));
    EXPECT_EQ(form->Widget()->cursor().shape(), Qt::ArrowCursor);
    form->Free();
}

TEST_F(ScreenTest, OffscreenThePointerIsWhereItWasLastPut) {
    SetCursorPos(100, 100);
    EXPECT_EQ(GetCursorPos(), TPoint(100, 100));
    // A negative position comes back unchanged and is not pulled to the edge of the main screen.
    SetCursorPos(-5, 7);
    EXPECT_EQ(GetCursorPos(), TPoint(-5, 7));
}

TEST_F(ScreenTest, PositionPlacesTheFormWhenShownClearOfTheMainForm) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    // The main form spans 100 to 350 across and 100 to 300 down, which leaves plenty of room below
    // it for the 200 × 100 forms of the cases.
    main->SetBounds(100, 100, 250, 200);
    main->Show();
    enum Over { Designed, ScreenMiddle, MainForm, Owner };
    struct Case {
        TPosition Position;
        bool Owned;
        Over Expect;
    };
    // The last two cases use the same position and differ only in the owner: with one the form is
    // centred on it, without one the main form takes its place.
    for (Case c : {Case{poDesigned, false, Designed}, Case{poScreenCenter, false, ScreenMiddle},
                   Case{poMainFormCenter, false, MainForm}, Case{poOwnerFormCenter, true, Owner},
                   Case{poOwnerFormCenter, false, MainForm}}) {
        SCOPED_TRACE(static_cast<int>(c.Position));
        auto* owner = Create<TForm>(nullptr);
        owner->SetBounds(600, 500, 260, 180);
        owner->Show();
        auto* form = Create<TForm>(c.Owned ? owner : nullptr);
        form->SetBounds(400, 9, 200, 100);
        int cw = form->ClientWidth(), ch = form->ClientHeight();
        form->SetPosition(c.Position);
        form->Show();
        // The client area keeps its size; the outer size is known before the
        // placement (the frame of the forms shown before).
        EXPECT_EQ(form->ClientWidth(), cw);
        EXPECT_EQ(form->ClientHeight(), ch);
        // The middle is that of the whole screen, not of the work area. For an outer size of 200 ×
        // 100 that gives (400, 350), where the work area would give a top of 330. Over the owner
        // the same size lands at 600 + 30 = 630 and 500 + 40 = 540.
        TRect area = c.Expect == ScreenMiddle ? Rect(0, 0, 1000, 800)
                     : c.Expect == MainForm   ? main->BoundsRect()
                     : c.Expect == Owner      ? owner->BoundsRect()
                                              : TRect();
        TPoint expected = c.Expect == Designed
                              ? TPoint(400, 9)
                              : TPoint(area.Left + (area.Width() - form->Width()) / 2,
                                       area.Top + (area.Height() - form->Height()) / 2);
        // Over the main form it would be covered by it (a launcher staying
        // on top): it goes just below it, as near as there is room.
        if (c.Expect == MainForm) expected.Y = main->BoundsRect().Bottom;
        EXPECT_EQ(TPoint(form->Left(), form->Top()), expected);
        owner->Free();
        // An owned form went with its owner in the line before, so freeing it here as well would
        // free it twice.
        if (!c.Owned) form->Free();
    }
}

TEST_F(ScreenTest, BorderStylesAndIconsMapToWindowFlags) {
    struct Case {
        TFormBorderStyle Style;
        TBorderIcons Icons;
        Qt::WindowFlags Has;
        Qt::WindowFlags HasNot;
        bool Fixed;
    };
    // The style can overrule the icons: a dialog asks for the minimise button and still gets none.
    // With no icons at all a sizeable window keeps its title and loses the close button. A window
    // without a border is not fixed in size, although it has no edge to drag.
    const Case cases[] = {
        {bsSizeable, biSystemMenu | biMinimize | biMaximize,
         Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint,
         Qt::FramelessWindowHint, false},
        {bsSingle, biSystemMenu | biMinimize, Qt::WindowMinimizeButtonHint,
         Qt::WindowMaximizeButtonHint, true},
        {bsDialog, biSystemMenu | biMinimize | biMaximize, Qt::Dialog | Qt::WindowCloseButtonHint,
         Qt::WindowMinimizeButtonHint, true},
        {bsNone, biSystemMenu, Qt::FramelessWindowHint, Qt::WindowTitleHint, false},
        {bsToolWindow, biSystemMenu, Qt::Tool, Qt::WindowMinimizeButtonHint, true},
        {bsSizeable, 0, Qt::WindowTitleHint, Qt::WindowCloseButtonHint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Style));
        TForm* form = Create<TForm>(nullptr);
        form->SetBorderStyle(c.Style);
        form->SetBorderIcons(c.Icons);
        form->SetBounds(10, 10, 200, 100);
        form->Show();
        Qt::WindowFlags f = form->Widget()->windowFlags();
        // All the bits in Has must be set, and not one of those in HasNot.
        EXPECT_EQ(f & c.Has, c.Has);
        EXPECT_EQ(f & c.HasNot, Qt::WindowFlags());
        // Equal minimum and maximum sizes are how a Qt widget is kept from being resized by the
        // user.
        EXPECT_EQ(form->Widget()->minimumSize() == form->Widget()->maximumSize(), c.Fixed);
        // Code sizes any of them.
        form->SetBounds(20, 30, 240, 120);
        // Qt holds a resize within the minimum and maximum, so for the fixed styles these limits
        // have to move along with the new bounds, or the widget would stay at its old size.
        EXPECT_EQ(form->Widget()->size(), QSize(form->ClientWidth(), form->ClientHeight()));
        form->Free();
    }
}

TEST_F(ScreenTest, FormsWithoutATaskbarEntryAreTransientForTheirOwnerOrTheMainForm) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    TForm* instrument = nullptr;
    Application.CreateForm(instrument);
    // A taskbar entry makes a window stand on its own: this form gets no transient parent,
    // although it is not the main form.
    instrument->SetTaskbarEntry(true);
    auto* values = Create<TForm>(instrument);
    auto* other = Create<TForm>(nullptr);
    for (TForm* f : {main, instrument, values, other})
        f->Show();
    // A widget has a window handle only once its native window exists, so the forms are shown
    // before this is called.
    auto parentOf = [](TForm* f) { return f->Widget()->windowHandle()->transientParent(); };
    EXPECT_TRUE(main->TaskbarEntry());
    EXPECT_EQ(parentOf(main), nullptr);
    EXPECT_EQ(parentOf(instrument), nullptr);
    EXPECT_EQ(parentOf(values), instrument->Widget()->windowHandle());
    EXPECT_EQ(parentOf(other), main->Widget()->windowHandle());
    other->Free();
}

TEST_F(ScreenTest, PlacementKeepsTheNormalRectangleWhileMinimisedOrMaximised) {
    TForm* form = Create<TForm>(nullptr);
    form->SetBounds(50, 60, 300, 200);
    TWindowPlacement p;
    ASSERT_TRUE(GetWindowPlacement(form->Handle(), p));
    EXPECT_EQ(p.NormalRect, Bounds(50, 60, 300, 200));
    // The states are 0 for normal, 1 for minimised and 2 for maximised.
    EXPECT_EQ(p.State, 0);
    // A hidden form takes the state when shown.
    ASSERT_TRUE(SetWindowPlacement(form->Handle(), {Bounds(10, 20, 320, 240), 2}));
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->Show();
    Application.ProcessMessages();
    EXPECT_TRUE(form->Widget()->windowState() & Qt::WindowMaximized);
    ASSERT_TRUE(GetWindowPlacement(form->Handle(), p));
    // The widget now fills the screen, but the placement still reports the 320 × 240 rectangle to
    // go back to. If it gave the current bounds, a program that stores its placement would lose
    // the normal size.
    EXPECT_EQ(p.NormalRect, Bounds(10, 20, 320, 240));
    EXPECT_EQ(p.State, 2);
    // This goes from maximised straight to minimised, so the normal rectangle has to survive two
    // changes of state in a row.
    form->SetWindowState(wsMinimized);
    ASSERT_TRUE(GetWindowPlacement(form->Handle(), p));
    EXPECT_EQ(p.NormalRect, Bounds(10, 20, 320, 240));
    EXPECT_EQ(p.State, 1);
    // State 0 on a minimised window both restores it and moves it to the new rectangle.
    ASSERT_TRUE(SetWindowPlacement(form->Handle(), {Bounds(30, 40, 200, 150), 0}));
    Application.ProcessMessages();
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(form->BoundsRect(), Bounds(30, 40, 200, 150));
    EXPECT_FALSE(GetWindowPlacement(0x12345, p)); // no such window
    form->Free();
}

// A placement is the outer frame: a window shown for the first time comes
// out at that rectangle when the window system frames it, also after the
// menu bar took its height, and keeps it until someone else sizes it.
TEST_F(ScreenTest, APlacementIsTheFrameTheWindowGets) {
    for (TFormBorderStyle style : {bsSizeable, bsSizeToolWin}) {
        SCOPED_TRACE(style);
        TForm* form = Create<TForm>(nullptr);
        form->SetBorderStyle(style);
        TMainMenu* menu = new TMainMenu(form);
        TMenuItem* item = new TMenuItem(menu);
        item->SetCaption("&File");
        menu->Items()->Add(item);
        // The menu is attached before the placement is set, so the height of the bar has to come
        // out of the 300 and must not be added to it.
        form->SetMenu(menu);
        ASSERT_TRUE(SetWindowPlacement(form->Handle(), {Bounds(30, 40, 420, 300), 0}));
        // The flag says that the stored rectangle still rules. It holds from setting the placement
        // until the program sets bounds itself, which the second half of the test checks.
        EXPECT_TRUE(form->PlacementKept());
        form->Show();
        Application.ProcessMessages();
        EXPECT_EQ(form->BoundsRect(), Bounds(30, 40, 420, 300));
        const QRect frame = form->Widget()->frameGeometry();
        EXPECT_EQ(frame, QRect(30, 40, 420, 300));
        // Without a frame from the window system the two rectangles would be equal, and the check
        // above would prove nothing about the frame.
        EXPECT_NE(form->Widget()->geometry(), frame); // the window system's frame
        // The program's own bounds replace it.
        form->SetBounds(30, 40, 500, 320);
        EXPECT_FALSE(form->PlacementKept());
        EXPECT_EQ(form->BoundsRect(), Bounds(30, 40, 500, 320));
        form->Free();
    }
}

TEST_F(ScreenTest, APlacementOffTheScreensComesIntoTheWorkArea) {
    // These are work areas side by side, the second one taller. The order matters: a rectangle
    // that touches neither goes to the first, which is why a left edge of 3000 ends at 1000 - 300
    // = 700 and not on the nearer second screen.
    const std::vector<TRect> screens{Rect(0, 0, 1000, 760), Rect(1000, 0, 2280, 1024)};
    struct Case {
        const char* What;
        TRect Stored, Placed;
    };
    // The screen is chosen by shared area, then the rectangle is shrunk to fit and pushed inside.
    // In the last case 100 × 260 = 26000 lies on the first screen and 100 × 400 = 40000 on the
    // second, so the left edge moves to 1000. On the second screen 1900 + 600 passes 2280, so the
    // left becomes 1680, and the top becomes 1024 - 300 = 724.
    const Case cases[] = {
        {"inside stays", Bounds(10, 20, 300, 200), Bounds(10, 20, 300, 200)},
        {"right of everything", Bounds(3000, 100, 300, 200), Bounds(700, 100, 300, 200)},
        {"above and left", Bounds(-500, -80, 300, 200), Bounds(0, 0, 300, 200)},
        {"larger than the work area", Bounds(0, 0, 1200, 900), Bounds(0, 0, 1000, 760)},
        {"mostly on the second screen", Bounds(1900, 900, 600, 300), Bounds(1680, 724, 600, 300)},
        {"across the edge: on the screen holding more of it", Bounds(900, 500, 200, 400),
         Bounds(1000, 500, 200, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceInWorkArea(c.Stored, screens), c.Placed) << c.What;
    // SetWindowPlacement does the same on the screens there are.
    TForm* form = Create<TForm>(nullptr);
    // Only the fixture's work area counts here: 1000 - 300 = 700 and 760 - 200 = 560.
    ASSERT_TRUE(SetWindowPlacement(form->Handle(), {Bounds(2500, 900, 300, 200), 0}));
    EXPECT_EQ(form->BoundsRect(), Bounds(700, 560, 300, 200));
    form->Free();
}

// A window that stays in view (the launcher) at the top left of a screen
// of 1024 × 768: what would lie under it goes beside it, on the side that
// keeps the most of the window, made smaller there down to its least size.
TEST_F(ScreenTest, APlacementGoesBesideAWindowToKeepClearOf) {
    const std::vector<TRect> screen{Rect(0, 0, 1024, 768)};
    // The launcher leaves a strip 768 - 89 = 679 high below it and one 1024 - 517 = 507 wide to
    // its right. The expected rectangles below follow from these two numbers.
    const TRect launcher = Bounds(0, 0, 517, 89);
    struct Case {
        const char* What;
        TRect Stored;
        TSize Least;
        TRect Placed;
    };
    // The 1000 × 768 window keeps 1000 × 679 below but only 507 × 768 on the right, so it goes
    // below. The 400 × 768 one would lose height below and fits whole on the right, as 517 + 400 =
    // 917. A least size of 1024 × 700 fits neither strip, so that window stays where it was. The
    // 501 × 355 one fits whole on both sides, and then below is taken.
    const Case cases[] = {
        {"clear of it stays", Bounds(0, 100, 640, 380), {}, Bounds(0, 100, 640, 380)},
        {"right of it stays", Bounds(600, 0, 400, 300), {}, Bounds(600, 0, 400, 300)},
        {"under it goes below", Bounds(0, 20, 640, 380), {}, Bounds(0, 89, 640, 380)},
        {"as tall as the screen is made lower below it",
         Bounds(0, 0, 1000, 768),
         {300, 200},
         Bounds(0, 89, 1000, 679)},
        {"tall and narrow goes right of it whole",
         Bounds(100, 0, 400, 768),
         {300, 200},
         Bounds(517, 0, 400, 768)},
        {"off the screen, then under it",
         Bounds(-900, -300, 640, 380),
         {},
         Bounds(0, 89, 640, 380)},
        {"a least size too large for every side stays over it",
         Bounds(0, 0, 1024, 768),
         {1024, 700},
         Bounds(0, 0, 1024, 768)},
        {"a fixed size that fits below keeps its size",
         Bounds(200, 50, 501, 355),
         {501, 355},
         Bounds(200, 89, 501, 355)},
    };
    // After the table, the huge rectangle is 4,000,000,000 wide, more than a 32-bit int can hold,
    // so widths and areas need a wider type. It ends like any window larger than the screen, cut
    // to the strip below the launcher.
    for (const Case& c : cases)
        EXPECT_EQ(PlaceInWorkArea(c.Stored, screen, c.Least, launcher), c.Placed) << c.What;
    // Another screen's window keeps nothing clear here.
    EXPECT_EQ(PlaceInWorkArea(Bounds(0, 0, 300, 200), screen, {}, Bounds(1100, 0, 500, 89)),
              Bounds(0, 0, 300, 200));
    // Numbers far beyond any screen do not overflow.
    EXPECT_EQ(PlaceInWorkArea(TRect(-2000000000, -2000000000, 2000000000, 2000000000), screen, {},
                              launcher),
              Bounds(0, 89, 1024, 679));
}

// The program places its windows beside the main window while that is shown,
// never narrower than their menu bar in one row; a window that grew past the
// screen's edge is brought back.
TEST_F(ScreenTest, FormsArePlacedOnTheScreenBesideTheMainForm) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    main->SetBounds(0, 0, 500, 90);
    main->Show();
    // The edge is read from the form once it is shown and not assumed to be 90, so the checks
    // below hold whatever height it really has.
    const int below = main->BoundsRect().Bottom;
    TForm* form = Create<TForm>(nullptr);
    ASSERT_TRUE(SetWindowPlacement(form->Handle(), {Bounds(0, 0, 400, 300), 0}));
    EXPECT_EQ(form->BoundsRect(), Bounds(0, below, 400, 300));
    form->Show();
    // SetBounds leaves the form hanging over the edges, and KeepOnScreen brings it back without
    // changing its size: 1000 - 400 = 600 and 760 - 300 = 460.
    form->SetBounds(800, 600, 400, 300); // grown past the right and bottom edges
    EXPECT_TRUE(KeepOnScreen(form));
    EXPECT_EQ(form->BoundsRect(), Bounds(600, 460, 400, 300));
    // The result tells whether the form had to move, so a second call right after the first gives
    // false.
    EXPECT_FALSE(KeepOnScreen(form));
    // The room a window has below the main window, or beside it when narrow.
    EXPECT_EQ(RoomHeight(form, 900), 760 - below);
    EXPECT_EQ(RoomHeight(form, 400), 760);
    EXPECT_EQ(FormWorkArea(form), Rect(0, 0, 1000, 760));

    TMainMenu* menu = new TMainMenu(form);
    // Ten captions make a row wider than the form's 400, so the menu has to widen the form. With
    // fewer the checks on the width could pass without any widening.
    for (const char* caption : {"&File", "&Measure", "Channel &1", "Channel &2", "&Horizontal",
                                "&Trigger", "C&ursors", "M&ath", "R&eference", "&Settings"}) {
        TMenuItem* item = new TMenuItem(menu);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    form->SetMenu(menu);
    Application.ProcessMessages();
    const int row = form->MenuBarMinWidth();
    EXPECT_GT(row, 400);
    EXPECT_EQ(form->Width(), row);
    // The least width also holds against the program's own sizes: 200 is raised to the row.
    form->SetWidth(200);
    EXPECT_EQ(form->Width(), row);
    // The widget carries the limit too, so the user cannot drag the window narrower. The widget's
    // minimum counts the client area, while the row above is compared with the outer width.
    EXPECT_EQ(form->Widget()->minimumWidth(), form->ClientWidth());
    form->Free();
    main->Free();
}

TEST_F(ScreenTest, RoundedRegionsShapeTheWindow) {
    // The last two numbers are the full width and height of the corner ellipse, so each corner has
    // a radius of 18.
    HRGN r = CreateRoundRectRgn(0, 0, 100, 60, 36, 36);
    EXPECT_TRUE(PtInRegion(r, 50, 30));
    EXPECT_TRUE(PtInRegion(r, 0, 30)); // the straight edges are whole
    EXPECT_TRUE(PtInRegion(r, 50, 0));
    EXPECT_FALSE(PtInRegion(r, 0, 0)); // the corners are cut
    EXPECT_FALSE(PtInRegion(r, 99, 59));
    // From the corner's centre (18, 18) this point is about 17 away, just within the radius of 18,
    // while (0, 0) is about 25 away and cut off.
    EXPECT_TRUE(PtInRegion(r, 6, 6));
    EXPECT_FALSE(PtInRegion(r, 100, 30)); // right and bottom edges excluded
    EXPECT_FALSE(PtInRegion(r, 50, 60));
    DeleteObject(r);
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 1, 1));
    DeleteObject(e);

    TForm* form = Create<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 120, 80);
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(10, 10, 50, 30);
    // The regions given to a window are not deleted here as the ones above are: by the rule of the
    // Windows call, a window that accepts a region takes it over.
    EXPECT_TRUE(SetWindowRgn(form->Handle(), CreateRoundRectRgn(0, 0, 120, 80, 35, 35), true));
    EXPECT_TRUE(SetWindowRgn(panel->Handle(), CreateRoundRectRgn(0, 0, 50, 30, 15, 15), true));
    EXPECT_FALSE(form->Widget()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(form->Widget()->mask().contains(QPoint(60, 40)));
    EXPECT_FALSE(panel->Widget()->mask().contains(QPoint(0, 0)));
    // No region takes the shape away again. In Qt an empty mask means an unshaped window, not an
    // invisible one.
    EXPECT_TRUE(SetWindowRgn(form->Handle(), nullptr, true));
    EXPECT_TRUE(form->Widget()->mask().isEmpty());
    EXPECT_FALSE(SetWindowRgn(0x12345, CreateRectRgn(0, 0, 1, 1), false));
    form->Free();
}

TEST_F(ScreenTest, PaintToCopiesTheClientAreaWithItsChildren) {
    TForm* form = Create<TForm>(nullptr);
    form->SetClientWidth(80);
    form->SetClientHeight(60);
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(10, 10, 20, 20);
    panel->SetColor(clRed);
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(50, 30, 10, 10);
    shape->SetColor(clBlue);
    form->Show();
    // The bitmap starts without a size, so PaintTo has to size it to the client area before
    // drawing.
    TBitmap bitmap;
    PaintTo(form, &bitmap);
    ASSERT_EQ(bitmap.Width(), 80);
    ASSERT_EQ(bitmap.Height(), 60);
    EXPECT_EQ(bitmap.Canvas->Pixels(20, 20), clRed);
    // The shape has no widget, so it is in the picture only if the form's own painting draws it
    // along with the child windows.
    EXPECT_EQ(bitmap.Canvas->Pixels(55, 35), clBlue);
    // The button face is a system colour, so it must be resolved to a real colour before it can
    // equal a pixel.
    EXPECT_EQ(bitmap.Canvas->Pixels(5, 5), ColorToRGB(clBtnFace));
    form->Free();
}

TEST_F(ScreenTest, MinimizeAndRestoreTheApplication) {
    TForm* a = Create<TForm>(nullptr);
    TForm* b = Create<TForm>(nullptr);
    TForm* hidden = Create<TForm>(nullptr);
    a->Show();
    b->Show();
    // Both handlers share one counter. The events belong to the application and not to its forms:
    // one for each form shown would make four instead of two.
    int events = 0;
    Application.OnMinimize = [&](TObject*) { ++events; };
    Application.OnRestore = [&](TObject*) { ++events; };
    Application.Minimize();
    EXPECT_EQ(a->WindowState(), wsMinimized);
    EXPECT_EQ(b->WindowState(), wsMinimized);
    // A form that was never shown must not be touched, or it would come up minimised when shown
    // later.
    EXPECT_EQ(hidden->WindowState(), wsNormal);
    Application.Restore();
    EXPECT_EQ(a->WindowState(), wsNormal);
    EXPECT_EQ(b->WindowState(), wsNormal);
    EXPECT_EQ(events, 2);
    for (TForm* f : {a, b, hidden})
        f->Free();
}

TEST_F(ScreenTest, HelpGoesToTheShellAndTheMainWindowHookGetsNothing) {
    std::vector<std::string> opened;
    // The opener stands in for the shell: it records each address and reports success, so no
    // browser starts.
    SetShellOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::string file = TempDir + "/help.html";
    std::ofstream(file) << "<html></html>";
    Application.SetHelpFile(file);
    EXPECT_TRUE(Application.HelpJump("OscilloscopeTag"));
    // The topic with a blank is refused before the opener is reached, and HELP_QUIT succeeds
    // without opening anything. That is why only one address is recorded.
    EXPECT_FALSE(Application.HelpJump("bad topic"));
    EXPECT_TRUE(Application.HelpCommand(HELP_QUIT));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "file://" + file + "#OscilloscopeTag");
    EXPECT_TRUE(Dialogs.Boxes.empty()); // a wrong topic is the program's fault, not news
    // The opener refers to the local vector, so it has to be removed before the test returns.
    SetShellOpener(nullptr);
    int hooked = 0;
    // The hook would claim the first message it saw, and the counter would show it. One message is
    // sent directly and the queue is then run, so both ways to the main window are covered.
    Application.HookMainWindow([&](TMessage&) { return ++hooked > 0; });
    TForm* main = nullptr;
    Application.CreateForm(main);
    SendMessage(main->Handle(), WM_USER);
    Application.ProcessMessages();
    EXPECT_EQ(hooked, 0);
    Application.UnhookMainWindow();
}

// Without a browser, or without the file, the help command says so and
// names the help file instead of doing nothing.
TEST_F(ScreenTest, HelpThatCannotBeShownNamesTheHelpFile) {
    const std::string file = TempDir + "/help.html";
    std::ofstream(file) << "<html></html>";
    Application.SetHelpFile(file);
    SetShellOpener([](const std::string&) { return false; }); // no opener
    // The file exists and the topic is one that works in the test above, so the failure can only
    // come from the opener.
    EXPECT_FALSE(Application.HelpJump("OscilloscopeTag"));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find(file), std::string::npos) << Dialogs.Boxes[0].Text;
    EXPECT_NE(Dialogs.Boxes[0].Text.find("browser"), std::string::npos);

    // The opener still fails here, yet the message must speak of the missing file, so the file is
    // what gets reported when both are at fault.
    Application.SetHelpFile(TempDir + "/missing.html");
    EXPECT_FALSE(Application.HelpCommand(HELP_KEY, "ContentsTag"));
    // The box from the first failure is still in the list, so the new one is the second.
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_NE(Dialogs.Boxes[1].Text.find(TempDir + "/missing.html"), std::string::npos);
    EXPECT_NE(Dialogs.Boxes[1].Text.find("not found"), std::string::npos);
    SetShellOpener(nullptr);
    Application.SetHelpFile("");
}

} // namespace
