// The control model: alignment, inherited properties, z-order, coordinates,
// constraints and the canvas of window-less controls.
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/forms.h"

#include <QImage>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The fixture holds no form, so each test frees the one it creates.
class Controls : public CoreFixture {};

// Sizes the client area, not the outer window, so expected child positions don't depend on the
// frame. The caller frees the form.
TForm* NewForm(int cw, int ch) {
    auto* form = Create<TForm>(nullptr);
    form->SetClientWidth(cw);
    form->SetClientHeight(ch);
    return form;
}

TEST_F(Controls, AlignedChildrenShareTheClientAreaAtOnce) {
    TForm* form = NewForm(300, 200);
    auto* top = new TTestPanel(form, "Top");
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto* bottom = new TTestShape(form, "Bottom"); // window-less ones take part too
    bottom->SetHeight(20);
    bottom->SetAlign(alBottom);
    auto* left = new TTestPanel(form, "Left");
    left->SetWidth(50);
    left->SetAlign(alLeft);
    auto* right = new TTestPanel(form, "Right");
    right->SetWidth(40);
    right->SetAlign(alRight);
    auto* client = new TTestPanel(form, "Client");
    client->SetAlign(alClient);
    // Top and bottom take the full width first, left and right share the height between them (30
    // to 180), and the client control gets what remains: 50 to 260 across.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 30));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 180, 300, 200));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 50, 180));
    EXPECT_EQ(right->BoundsRect(), Rect(260, 30, 300, 180));
    EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 260, 180));
    // The parent's size, a child's size and its visibility re-align at once.
    form->SetClientWidth(400);
    // The right panel keeps its width of 40 and moves with the edge: 400 - 40 = 360.
    EXPECT_EQ(right->BoundsRect(), Rect(360, 30, 400, 180));
    EXPECT_EQ(client->BoundsRect(), Rect(50, 30, 360, 180));
    top->SetHeight(50);
    EXPECT_EQ(left->BoundsRect(), Rect(0, 50, 50, 180));
    EXPECT_EQ(top->Top(), 0);
    // A hidden control gives up its space, so the client control's left edge goes from 50 to 0.
    left->Hide();
    EXPECT_EQ(client->BoundsRect(), Rect(0, 50, 360, 180));
    // Code moving an aligned control does not take it off its edge.
    top->SetTop(70);
    EXPECT_EQ(top->Top(), 0);
    form->Free();
}

TEST_F(Controls, AWindowedChildHiddenBeforeItsFormFirstShowsStaysHidden) {
    TForm* form = NewForm(200, 100);
    auto* hidden = new TTestPanel(form, "Hidden");
    auto* shown = new TTestPanel(form, "Shown");
    // Hidden while no window is on screen yet. Qt shows child widgets along with their parent
    // unless they were hidden explicitly, so the state has to reach the widget when the form
    // appears.
    hidden->Hide();
    form->Show();
    ASSERT_NE(hidden->WidgetIfMade(), nullptr);
    EXPECT_FALSE(hidden->WidgetIfMade()->isVisible());
    EXPECT_TRUE(shown->WidgetIfMade()->isVisible());
    hidden->Show();
    EXPECT_TRUE(hidden->WidgetIfMade()->isVisible());
    form->Free();
}

TEST_F(Controls, TheOrderOfAlignedControlsFollowsTheirPositions) {
    TForm* form = NewForm(200, 200);
    auto* a = new TTestPanel(form, "A");
    a->SetBounds(0, 50, 10, 20);
    auto* b = new TTestPanel(form, "B");
    b->SetBounds(0, 10, 10, 30);
    // Both alignments have to be set before the first pass. Otherwise A would move to 0 as soon as
    // it was aligned, and B at 10 would then come below it.
    form->DisableAlign();
    a->SetAlign(alTop);
    b->SetAlign(alTop);
    EXPECT_EQ(a->Top(), 50); // nothing while disabled
    form->EnableAlign();
    EXPECT_EQ(b->BoundsRect(), Rect(0, 0, 200, 30)); // B lay higher
    // B's height of 30 is where A starts; A keeps its height of 20.
    EXPECT_EQ(a->BoundsRect(), Rect(0, 30, 200, 50));
    // Turning an edge from top to left swaps the sides.
    a->SetAlign(alLeft);
    // A was 200 wide and 20 high as a top control; its old height becomes its width at the left
    // edge.
    EXPECT_EQ(a->Width(), 20);
    form->Free();
}

TEST_F(Controls, ColourFontAndShowHintFollowTheParentUntilSet) {
    TForm* form = NewForm(100, 100);
    form->SetColor(clRed);
    form->Font()->SetName("Courier New");
    form->SetShowHint(true);
    auto* panel = new TTestPanel(form, "P");
    auto* shape = new TTestShape(panel, "S");
    EXPECT_EQ(panel->Color(), clRed);
    EXPECT_EQ(shape->Color(), clRed);
    EXPECT_EQ(shape->Font()->Name(), "Courier New");
    EXPECT_TRUE(shape->ShowHint());
    // The change passes through the panel to the shape, as neither has a value of its own yet.
    form->SetColor(clBlue);
    form->Font()->SetSize(12);
    EXPECT_EQ(shape->Color(), clBlue);
    EXPECT_EQ(shape->Font()->Size(), 12);
    EXPECT_TRUE(shape->ParentColor());
    EXPECT_TRUE(shape->ParentFont());
    // Set on the panel: its own from now on, and its children follow it.
    panel->SetColor(clLime);
    // Changing one attribute makes the whole font the panel's own, with the name it had at that
    // moment. That is why the shape still has "Courier New" after the form changes to "Arial".
    panel->Font()->SetStyle({fsBold});
    panel->SetShowHint(false);
    form->SetColor(clYellow);
    form->Font()->SetName("Arial");
    EXPECT_EQ(panel->Color(), clLime);
    EXPECT_EQ(shape->Color(), clLime);
    EXPECT_FALSE(panel->ParentColor());
    EXPECT_FALSE(panel->ParentFont());
    EXPECT_EQ(shape->Font()->Name(), "Courier New");
    EXPECT_TRUE(shape->Font()->Style().Contains(fsBold));
    EXPECT_FALSE(shape->ShowHint());
    // ParentColor back on takes the parent's at once.
    panel->SetParentColor(true);
    // The shape's ParentColor was never turned off, so it takes on the panel's new colour as well.
    EXPECT_EQ(panel->Color(), clYellow);
    EXPECT_EQ(shape->Color(), clYellow);
    form->Free();
}

TEST_F(Controls, TheStorePaintsInTheInheritedColour) {
    TForm* form = NewForm(60, 40);
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(10, 10, 20, 20);
    form->SetColor(clRed);
    form->Show();
    // The store is read in the panel's own coordinates, and pixel() gives alpha, red, green, blue:
    // opaque red. The panel itself was never given a colour.
    EXPECT_EQ(panel->Store()->pixel(5, 5), 0xFFFF0000u);
    form->Free();
}

TEST_F(Controls, ZOrderAndTheControlsList) {
    TForm* form = NewForm(100, 100);
    auto* p1 = new TTestPanel(form, "P1");
    auto* s1 = new TTestShape(form, "S1");
    auto* p2 = new TTestPanel(form, "P2");
    new TTestShape(form, "S2");
    auto names = [&] {
        std::string r;
        for (int i = 0; i < form->ControlCount(); ++i)
            r += form->Controls(i)->Name() + " ";
        return r;
    };
    // Window-less controls come first in the list, then the windowed ones, each group from back to
    // front. S2 was created last and still precedes P1.
    EXPECT_EQ(names(), "S1 S2 P1 P2 ");
    s1->BringToFront();
    p2->SendToBack();
    // Both moves stay within their group: S1 becomes the last of the window-less controls, P2 the
    // first of the windowed ones.
    EXPECT_EQ(names(), "S2 S1 P2 P1 ");
    form->Show();
    QWidget* w = form->Widget();
    // Qt keeps child widgets in stacking order with the topmost last, so P2 must come before P1.
    // The order was changed before the form was shown and has to hold in the widgets too.
    EXPECT_EQ(w->children().indexOf(p2->Widget()) < w->children().indexOf(p1->Widget()), true);
    form->Free();
}

TEST_F(Controls, ClientAndScreenCoordinates) {
    TForm* form = NewForm(200, 150);
    form->SetLeft(100);
    form->SetTop(50);
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(20, 30, 100, 100);
    auto* shape = new TTestShape(panel, "S");
    shape->SetBounds(5, 6, 10, 10);
    form->Show();
    TPoint origin = form->ClientOrigin();
    // The offsets add up along the parents: 20 + 5 + 1 = 26 across and 30 + 6 + 2 = 38 down.
    EXPECT_EQ(shape->ClientToScreen(TPoint(1, 2)), TPoint(origin.X + 26, origin.Y + 38));
    // Points outside the control convert too, without clamping.
    EXPECT_EQ(shape->ScreenToClient(shape->ClientToScreen(TPoint(-3, 4))), TPoint(-3, 4));
    // The shape has no widget, so Qt's own mapping of its corner through the panel's widget serves
    // as the independent check.
    QPoint q = panel->Widget()->mapToGlobal(QPoint(5, 6));
    EXPECT_EQ(shape->ClientToScreen(TPoint(0, 0)), TPoint(q.x(), q.y()));
    form->Free();
}

TEST_F(Controls, ConstraintsLimitTheSizeAtOnce) {
    TForm* form = NewForm(300, 200);
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(0, 0, 100, 100);
    // In order: minimum width, minimum height, maximum width, maximum height. 0 means no limit,
    // which is why a height of 1000 is accepted below.
    panel->SetConstraints({50, 40, 80, 0});
    EXPECT_EQ(panel->Width(), 80); // applied at once
    panel->SetWidth(10);
    panel->SetHeight(10);
    EXPECT_EQ(panel->Width(), 50);
    EXPECT_EQ(panel->Height(), 40);
    panel->SetHeight(1000);
    EXPECT_EQ(panel->Height(), 1000);
    // A form's limits are its outer size.
    form->SetConstraints({0, 0, 250, 0});
    EXPECT_EQ(form->Width(), 250);
    form->Free();
}

TEST_F(Controls, TheCreatingMarkIsTheControlsOwn) {
    TForm* form = NewForm(100, 100);
    auto* shape = new TTestShape(form, "S");
    int resizes = 0;
    shape->OnResize = [&](TObject*) { ++resizes; };
    // The mark is a flag for the control's own code to read; setting it must not hold back
    // OnResize.
    shape->SetCreating(true);
    EXPECT_TRUE(shape->Creating());
    EXPECT_TRUE(shape->ControlState() & csCreating);
    shape->SetWidth(50); // the framework's events still fire
    shape->SetCreating(false);
    EXPECT_FALSE(shape->Creating());
    EXPECT_EQ(resizes, 1);
    form->Free();
}

TEST_F(Controls, AWindowlessControlOutsideItsParentDrawsFromItsOwnCorner) {
    TForm* form = NewForm(40, 40);
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(-10, -5, 30, 20); // sticks out left and top
    form->Show();
    TCanvas* c = shape->Canvas();
    c->Brush->Color = clBlue;
    // Right and bottom are exclusive, so this fills two by two pixels, the form's (0, 0) to (1,
    // 1). A canvas clipped to the parent must still count from the shape's own corner at (-10,
    // -5).
    c->FillRect(Rect(10, 5, 12, 7)); // its (10, 5) is the form's (0, 0)
    c->SetPixels(29, 19, clRed);     // its last pixel: the form's (19, 14)
    QImage* store = form->Store();
    EXPECT_EQ(store->pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(store->pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(store->pixel(19, 14), 0xFFFF0000u);
    EXPECT_EQ(c->Pixels(10, 5), clBlue);
    EXPECT_EQ(c->Pixels(0, 0), -1); // outside the parent: nothing there
    form->Free();
}

TEST_F(Controls, AHiddenWindowsFirstDrawingLandsInAStoreOfItsCurrentSize) {
    // Nothing has shown or drawn yet when the sizes change: the stores come
    // with the first drawing, at the sizes of then, and the window-less
    // child's canvas reaches its parent's new store.
    TForm* form = NewForm(40, 30);
    form->SetColor(clLime);
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(5, 5, 10, 10);
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(20, 0, 10, 10);
    panel->SetColor(clYellow);
    // The sizes change before any drawing. A store made earlier would be 40 or 10 wide and miss
    // the pixels checked below.
    form->SetClientWidth(70);
    panel->SetWidth(25);
    // The shape lies at (5, 5), so its (2, 3) is the form's (7, 8).
    shape->Canvas()->SetPixels(2, 3, clRed);
    // The last pixel of the 25x10 panel, which exists only in a store of the new width.
    panel->Canvas()->SetPixels(24, 9, clBlue);
    QImage* store = form->Store();
    ASSERT_EQ(store->size(), QSize(70, 30));
    EXPECT_EQ(store->pixel(7, 8), 0xFFFF0000u);
    EXPECT_EQ(store->pixel(69, 29), 0xFF00FF00u); // the rest in the form's colour
    ASSERT_EQ(panel->Store()->size(), QSize(25, 10));
    EXPECT_EQ(panel->Store()->pixel(24, 9), 0xFF0000FFu);
    EXPECT_EQ(panel->Store()->pixel(0, 0), 0xFFFFFF00u);
    // Showing paints over the drawing, as after a resize.
    form->Show();
    // The pixel set through the shape's canvas is gone: what is drawn outside painting doesn't
    // outlast a repaint.
    EXPECT_EQ(form->Store()->pixel(7, 8), 0xFF00FF00u);
    form->Free();
}

TEST_F(Controls, EnabledReachesTheWidgets) {
    TForm* form = NewForm(100, 100);
    auto* panel = new TTestPanel(form, "P");
    auto* inner = new TTestEdit(panel, "E");
    form->Show();
    panel->SetEnabled(false);
    EXPECT_FALSE(panel->Widget()->isEnabled());
    EXPECT_FALSE(inner->Widget()->isEnabled()); // its window is off too
    EXPECT_TRUE(inner->Enabled());              // its own property is unchanged
    // Focus needs every parent enabled, not just the control itself.
    EXPECT_FALSE(inner->CanFocus());
    panel->SetEnabled(true);
    EXPECT_TRUE(inner->CanFocus());
    form->Free();
}

TEST_F(Controls, AMenuBarLiesAboveTheClientArea) {
    TForm* form = NewForm(200, 100);
    form->Show();
    // The outer height before there is a bar, to compare with once it is added and again once it
    // is removed.
    int outer = form->Height();
    auto* bar = new QMenuBar;
    bar->addMenu("&File");
    form->SetMenuBarWidget(bar);
    int h = form->ClientOffsetY();
    EXPECT_GT(h, 0);
    EXPECT_EQ(form->ClientHeight(), 100); // the client area keeps its size
    // The bar's height is added to the window instead of being taken from the client area.
    EXPECT_EQ(form->Height(), outer + h);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 200, h));
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(10, 20, 30, 30);
    // Widget geometry includes the bar and client coordinates don't: the panel's top of 20 becomes
    // 20 + h for Qt, while the distance between the client origins stays 20.
    EXPECT_EQ(panel->Widget()->geometry(), QRect(10, 20 + h, 30, 30));
    EXPECT_EQ(panel->ClientOrigin().Y - form->ClientOrigin().Y, 20);
    std::vector<std::string> log;
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        log.push_back(std::to_string(x) + "," + std::to_string(y));
    };
    // ClickAt takes client coordinates, so y = 5 lies just below the bar, and the handler has to
    // report it without the bar's offset.
    ClickAt(form, TPoint(100, 5)); // client (100, 5)
    // Sent to the bar's own widget; the form's OnMouseDown must not log a second entry for it.
    SendMouse(bar, QEvent::MouseButtonPress, QPoint(150, 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(bar, QEvent::MouseButtonRelease, QPoint(150, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, std::vector<std::string>{"100,5"}); // the bar's input is its own
    // Taking the bar away undoes both effects: the offset returns to 0 and the form to its former
    // outer height.
    form->SetMenuBarWidget(nullptr);
    EXPECT_EQ(form->ClientOffsetY(), 0);
    EXPECT_EQ(form->Height(), outer);
    form->Free();
}

} // namespace
