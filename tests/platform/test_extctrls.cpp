// Panels, bevels, shapes, images, paint boxes and radio groups.
#include "support_controls.h"
#include "support_core.h"

#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/recordingcanvas.h"

#include <QImage>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;

namespace {

// Greys the bevel tests expect for the lit edge, the dark edge and the untouched surface. They are
// written as 0xRRGGBB without alpha, so they compare directly with what At returns.
constexpr uint32_t BevelLight = 0xFFFFFF, BevelShadow = 0xA0A0A0, BevelFace = 0xF0F0F0;

// QImage::pixel answers 0xAARRGGBB. The mask drops the alpha byte, so an opaque 0xFFA0A0A0
// compares equal to 0xA0A0A0.
uint32_t At(const QImage* image, int x, int y) {
    return image->pixel(x, y) & 0xFFFFFF;
}

// Gives each test a form of 300 x 200. The controls are constructed with the form as their
// argument and the tests never delete them; freeing the form ends the fixture's part.
class ExtCtrls : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Form = Create<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override {
        // The form was made after the base fixture was set up, so it goes before the base is torn
        // down.
        Form->Free();
        CoreFixture::TearDown();
    }
    // The bounds are relative to the form, so pixel (x, y) of a control that paints into the form
    // is found at (left + x, top + y) of the form's store.
    template <class T> T* Make(int left, int top, int width, int height) {
        auto* c = new T(Form);
        c->SetParent(Form);
        c->SetBounds(left, top, width, height);
        return c;
    }
    TForm* Form = nullptr;
};

TEST(Frame3D, TopLeftAndBottomRightEdgesAndTheRectangleShrinks) {
    TBitmap b(10, 6);
    // Black is neither of the two frame colours, so pixel (1, 1) can show that the inside was left
    // alone.
    b.Canvas->Brush->Color = clBlack;
    b.Canvas->FillRect(Rect(0, 0, 10, 6));
    TRect r = Rect(0, 0, 10, 6);
    // The rectangle is changed in place: one pixel comes off each side, from (0, 0, 10, 6) to (1,
    // 1, 9, 5). A caller can therefore draw nested frames by passing the same variable again.
    Frame3D(b.Canvas, r, clRed, clBlue, 1);
    EXPECT_EQ(r, Rect(1, 1, 9, 5));
    // Right and bottom are exclusive, so the last column is 9 and the last row 5. The two corners
    // where the colours meet belong to the second one: (8, 0) is red but (9, 0) blue, (0, 4) is
    // red but (0, 5) blue.
    struct Case {
        int X, Y;
        TColor Want;
    } cases[] = {
        {0, 0, clRed},  {8, 0, clRed},  {9, 0, clBlue}, {0, 4, clRed},   {0, 5, clBlue},
        {9, 5, clBlue}, {5, 5, clBlue}, {9, 3, clBlue}, {1, 1, clBlack},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.Canvas->Pixels(c.X, c.Y), c.Want) << c.X << "," << c.Y;
}

TEST_F(ExtCtrls, PanelBevelsAreLightAboveAndDarkBelowWhenRaised) {
    // Each list is read from the corner inwards. With a bevel width of 2 and a border width of 1,
    // steps 0 and 1 are the outer bevel, step 2 is the border in the face colour, steps 3 and 4
    // are the inner bevel, and step 5 is face again.
    struct Case {
        TBevelCut Outer;
        TBevelCut Inner;
        int BevelWidth;
        int BorderWidth;
        // Pixels along the top-left to bottom-right diagonal from the corner.
        std::vector<uint32_t> TopLeft, BottomRight;
    } cases[] = {
        {bvRaised, bvNone, 1, 0, {BevelLight, BevelFace}, {BevelShadow, BevelFace}},
        {bvLowered, bvNone, 1, 0, {BevelShadow, BevelFace}, {BevelLight, BevelFace}},
        {bvRaised,
         bvLowered,
         1,
         0,
         {BevelLight, BevelShadow, BevelFace},
         {BevelShadow, BevelLight, BevelFace}},
        {bvRaised,
         bvLowered,
         2,
         1,
         {BevelLight, BevelLight, BevelFace, BevelShadow, BevelShadow, BevelFace},
         {BevelShadow, BevelShadow, BevelFace, BevelLight, BevelLight, BevelFace}},
        {bvNone, bvNone, 1, 0, {BevelFace}, {BevelFace}},
    };
    auto* panel = Make<TPanel>(10, 10, 60, 40);
    Form->Show();
    for (const Case& c : cases) {
        panel->SetBevelOuter(c.Outer);
        panel->SetBevelInner(c.Inner);
        panel->SetBevelWidth(c.BevelWidth);
        panel->SetBorderWidth(c.BorderWidth);
        // The settings of the previous case are still in the store until the panel has painted
        // again.
        panel->Repaint();
        const QImage* store = panel->Store();
        ASSERT_NE(store, nullptr);
        for (size_t i = 0; i < c.TopLeft.size(); ++i) {
            int d = static_cast<int>(i);
            EXPECT_EQ(At(store, d, d), c.TopLeft[i]) << "outer " << c.Outer << " at " << d;
            // The panel is 60 x 40, so its last pixel is (59, 39), and d walks from there up and
            // to the left.
            EXPECT_EQ(At(store, 59 - d, 39 - d), c.BottomRight[i])
                << "outer " << c.Outer << " at " << d;
        }
    }
}

TEST_F(ExtCtrls, PanelCentresItsCaptionAndGivesItsChildrenAPlace) {
    auto* panel = Make<TPanel>(0, 0, 120, 40);
    panel->SetColor(clWhite);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption("Mid");
    TRecordingCanvas canvas;
    // The recording canvas keeps the drawing calls as text, so the position can be checked without
    // fonts or pixels: (120 - 18) / 2 = 51, and (40 - 13) / 2 = 13 after rounding down.
    panel->DrawTo(&canvas);
    // 3 characters of 6 pixels, a 13-pixel line: centred at (51, 13).
    EXPECT_NE(canvas.Text().find("\nTextOut(51,13,\"Mid\")"), std::string::npos) << canvas.Text();

    // The form is the constructor's argument but the panel is the parent. The parent decides where
    // the bevel is placed and into which store it paints.
    auto* inner = new TBevel(Form);
    inner->SetParent(panel);
    inner->SetBounds(5, 5, 10, 10);
    Form->Show();
    panel->Repaint();
    EXPECT_EQ(At(panel->Store(), 5, 5), BevelShadow); // the bevel paints in the panel
}

TEST_F(ExtCtrls, ASingleBorderFramesTheClientAreaAndClipsTheChildren) {
    auto* panel = Make<TPanel>(10, 10, 60, 40);
    std::vector<TPoint> presses;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        presses.push_back(TPoint(x, y));
    };
    // The form is shown before the border is set, so the new style has to reach a panel that is
    // already on the screen.
    Form->Show();
    panel->SetBorderStyle(bsSingle);
    EXPECT_EQ(panel->BorderStyle(), bsSingle);
    EXPECT_EQ(panel->Width(), 60); // the outer size stays
    EXPECT_EQ(panel->ClientWidth(), 58);
    EXPECT_EQ(panel->ClientHeight(), 38);
    // The store covers the client area alone; the frame, one pixel on each side, is not part of it
    // (60 - 2 = 58).
    EXPECT_EQ(panel->Store()->width(), 58);
    const TPoint origin = Form->ClientOrigin();
    EXPECT_EQ(panel->ClientOrigin(), TPoint(origin.X + 11, origin.Y + 11));
    // A child reaching over the frame is cut at the client area.
    auto* child = new TPanel(Form);
    child->SetParent(panel);
    child->SetBevelOuter(bvNone);
    child->SetColor(clRed);
    // In client coordinates the child runs from -1 to 18, so its first row and column fall on the
    // frame and must not show.
    child->SetBounds(-1, -1, 20, 20);
    // The client area starts at (11, 11) of the form, so a press at (40, 30) arrives as (29, 19).
    // That is beyond the child's last pixel, 18, so the panel and not the child gets it.
    test::MouseAt(Form, QEvent::MouseButtonPress, TPoint(40, 30));
    test::MouseAt(Form, QEvent::MouseButtonRelease, TPoint(40, 30));
    EXPECT_EQ(presses, (std::vector<TPoint>{TPoint(29, 19)}));

    TBitmap shot;
    PaintTo(Form, &shot);
    // System colours are turned into plain RGB first, because that is what the pixels read back
    // are compared as.
    const TColor frame = ColorToRGB(clWindowFrame), face = ColorToRGB(clBtnFace);
    // The points are in form coordinates. The panel covers 10 to 69 across and 10 to 49 down, so
    // its client area runs from (11, 11) to (68, 48), and the child's last visible pixel, client
    // 18, is at 29.
    struct Case {
        int X, Y;
        TColor Want;
    } cases[] = {
        {10, 10, frame}, {69, 10, frame},
        {10, 49, frame}, {69, 49, frame},
        {40, 10, frame}, {11, 11, clRed},
        {28, 28, clRed}, {29, 29, clRed},                   // the child's last pixel: client 18
        {30, 30, face},  {68, 48, ColorToRGB(clBtnShadow)}, // the bevel inside the frame
        {67, 47, face},  {12, 10, frame}, // the child's top row lies under the frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(shot.Canvas->Pixels(c.X, c.Y), c.Want) << c.X << "," << c.Y;

    panel->SetBorderStyle(bsNone);
    EXPECT_EQ(panel->ClientWidth(), 60);
    EXPECT_EQ(panel->ClientOrigin(), TPoint(origin.X + 10, origin.Y + 10));
    PaintTo(Form, &shot);
    // Without the frame the client area starts at (10, 10) itself, and the child, still at (-1,
    // -1), now covers that corner.
    EXPECT_EQ(shot.Canvas->Pixels(10, 10), clRed);
}

TEST_F(ExtCtrls, BevelShapesDrawTheirEdges) {
    // Lines are two pixels thick, one in each colour, and the raised style swaps the two. A frame
    // is two rectangles shifted by one pixel: when lowered, the dark one spans 0 to 18 and the
    // light one 1 to 19, which is why x = 18 is dark and x = 19 light on the right side.
    struct Case {
        TBevelShape Shape;
        TBevelStyle Style;
        // (x, y, colour) in a 20 x 20 bevel.
        std::vector<std::tuple<int, int, uint32_t>> Pixels;
    } cases[] = {
        {bsBox,
         bsLowered,
         {{0, 0, BevelShadow},
          {10, 0, BevelShadow},
          {0, 19, BevelShadow},
          {19, 0, BevelLight},
          {19, 19, BevelLight},
          {10, 19, BevelLight},
          {10, 10, BevelFace}}},
        {bsBox,
         bsRaised,
         {{0, 0, BevelLight}, {19, 19, BevelShadow}, {0, 10, BevelLight}, {19, 10, BevelShadow}}},
        {bsFrame,
         bsLowered,
         {{0, 0, BevelShadow},
          {1, 1, BevelLight},
          {18, 10, BevelShadow},
          {19, 10, BevelLight},
          {10, 10, BevelFace}}},
        {bsTopLine,
         bsLowered,
         {{5, 0, BevelShadow}, {5, 1, BevelLight}, {5, 2, BevelFace}, {19, 0, BevelShadow}}},
        {bsBottomLine, bsRaised, {{5, 18, BevelLight}, {5, 19, BevelShadow}, {5, 17, BevelFace}}},
        {bsLeftLine, bsLowered, {{0, 5, BevelShadow}, {1, 5, BevelLight}, {2, 5, BevelFace}}},
        {bsRightLine, bsLowered, {{18, 5, BevelShadow}, {19, 5, BevelLight}, {17, 5, BevelFace}}},
        {bsSpacer, bsLowered, {{0, 0, BevelFace}, {19, 19, BevelFace}}},
    };
    auto* bevel = Make<TBevel>(30, 40, 20, 20);
    Form->Show();
    for (const Case& c : cases) {
        bevel->SetShape(c.Shape);
        bevel->SetStyle(c.Style);
        // The bevel paints into the form's store, so the form is repainted and the points are
        // shifted by the bevel's place, (30, 40).
        Form->Repaint();
        for (auto [x, y, want] : c.Pixels)
            EXPECT_EQ(At(Form->Store(), 30 + x, 40 + y), want)
                << "shape " << c.Shape << " style " << c.Style << " at " << x << "," << y;
    }
}

TEST_F(ExtCtrls, ShapeKindsDrawInsideThePen) {
    auto* shape = Make<TShape>(0, 0, 65, 40);
    // Squares and circles take the shorter side, 40, and are centred: (65 - 40) / 2 = 12 after
    // rounding down, so they reach from 12 to 52. A pen 3 wide moves the bounds in by 1 on each
    // side, which gives (1, 1, 64, 39); a pen 1 wide moves them by nothing.
    struct Case {
        TShapeType Type;
        int PenWidth;
        const char* Call;
    } cases[] = {
        {stRectangle, 1, "Rectangle(0,0,65,40)"},
        {stSquare, 1, "Rectangle(12,0,52,40)"},
        {stRoundRect, 1, "RoundRect(0,0,65,40,10,10)"},
        {stRoundSquare, 1, "RoundRect(12,0,52,40,10,10)"},
        {stEllipse, 3, "Ellipse(1,1,64,39)"},
        {stCircle, 1, "Ellipse(12,0,52,40)"},
    };
    for (const Case& c : cases) {
        shape->SetShape(c.Type);
        // The same shape serves all cases, so the width is set each time; otherwise the 3 of the
        // ellipse would still hold for the circle.
        shape->Pen()->Width = c.PenWidth;
        shape->Brush()->Color = clRed;
        TRecordingCanvas canvas;
        shape->DrawTo(&canvas);
        ASSERT_EQ(canvas.Lines().size(), 1u);
        // rfind with position 0 tests that the line begins with the call. The line goes on with
        // the drawing state, where the brush is looked up next.
        EXPECT_EQ(canvas.Lines()[0].rfind(c.Call, 0), 0u) << canvas.Lines()[0];
        EXPECT_NE(canvas.Lines()[0].find("brush=clRed/bsSolid"), std::string::npos);
    }
    Form->Show();
    Form->Repaint();
    // The flag has to be down first, or the check after the brush change would prove nothing.
    EXPECT_TRUE(!Form->NeedsPaint());
    shape->Brush()->Color = clBlue; // writing through the accessor repaints
    EXPECT_TRUE(Form->NeedsPaint());
}

TEST_F(ExtCtrls, ImagePlacesThePictureAndLeavesOutTheTransparentColour) {
    auto* image = Make<TImage>(10, 10, 40, 30);
    TBitmap pic(4, 2);
    pic.Canvas->Brush->Color = clRed;
    pic.Canvas->FillRect(Rect(0, 0, 4, 2));
    pic.Canvas->SetPixels(0, 1, clLime); // bottom left: the transparent colour
    // A second pixel of that colour, away from the bottom left corner, shows that the colour
    // decides what is left out and not the place.
    pic.Canvas->SetPixels(3, 0, clLime);
    image->Picture()->SetBitmap(&pic);
    EXPECT_EQ(image->DestRect(), Rect(0, 0, 4, 2));
    image->SetCenter(true);
    // (40 - 4) / 2 = 18 and (30 - 2) / 2 = 14, with the picture's own size of 4 x 2 added for the
    // far corner.
    EXPECT_EQ(image->DestRect(), Rect(18, 14, 22, 16));
    image->SetStretch(true);
    // Stretching wins over centring, which is still switched on here.
    EXPECT_EQ(image->DestRect(), Rect(0, 0, 40, 30));

    image->SetTransparent(true);
    Form->Show();
    Form->Repaint();
    // Taken once and read again after later repaints, so the test relies on a repaint drawing into
    // the same image.
    const QImage* store = Form->Store();
    // Stretched to 40 x 30, one picture pixel covers 10 x 15 pixels. The image's four corners on
    // the form, at 10 and 49 across and 10 and 39 down, therefore show the four corners of the
    // picture.
    EXPECT_EQ(At(store, 10, 10), 0xFF0000u);
    EXPECT_EQ(At(store, 49, 10), BevelFace); // top right of the picture: transparent
    EXPECT_EQ(At(store, 10, 39), BevelFace); // bottom left
    EXPECT_EQ(At(store, 49, 39), 0xFF0000u);
    image->SetTransparent(false);
    Form->Repaint();
    EXPECT_EQ(At(store, 49, 10), 0x00FF00u);

    // Drawing on the image's canvas repaints it.
    auto* blank = Make<TImage>(100, 10, 8, 8);
    // No picture was set on this image, so asking for its canvas has to provide one to draw on;
    // its size is checked next.
    EXPECT_EQ(blank->Canvas()->Pixels(0, 0), clWhite); // a white picture of the image's size
    EXPECT_EQ(blank->Picture()->Width(), 8);
    Form->Repaint();
    EXPECT_FALSE(Form->NeedsPaint());
    blank->Canvas()->Brush->Color = clBlue;
    blank->Canvas()->FillRect(Rect(0, 0, 8, 8));
    EXPECT_TRUE(Form->NeedsPaint());
    Form->Repaint();
    EXPECT_EQ(At(store, 104, 14), 0x0000FFu);
}

TEST_F(ExtCtrls, PaintBoxPaintsThroughOnPaintWithItsColourAsBrush) {
    auto* box = Make<TPaintBox>(20, 20, 30, 30);
    box->SetColor(clYellow);
    int paints = 0;
    box->OnPaint = [&](TObject* sender) {
        ++paints;
        TCanvas* c = static_cast<TPaintBox*>(sender)->Canvas();
        // No brush is set here: the yellow has to come from the box's own colour.
        c->FillRect(Rect(0, 0, 10, 10));
    };
    Form->Show();
    Form->Repaint();
    // Showing the form may paint as well, so the number of calls is not fixed.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(At(Form->Store(), 25, 25), 0xFFFF00u);
    // This is (15, 15) in the box: inside its bounds but outside the filled 10 x 10, so the form's
    // face colour must still be there.
    EXPECT_EQ(At(Form->Store(), 35, 35), BevelFace); // nothing erased beyond
}

TEST_F(ExtCtrls, RadioGroupItemIndexChecksItsButtonAndClicksOnce) {
    auto* group = Make<TRadioGroup>(0, 0, 150, 120);
    int clicks = 0;
    group->OnClick = [&](TObject* sender) {
        // The event names the group as its sender, not the radio button inside it.
        EXPECT_EQ(sender, group);
        ++clicks;
    };
    for (const char* s : {"one", "two", "three"})
        group->Items()->Add(s);
    EXPECT_EQ(group->ItemIndex(), -1);
    // A change made by code fires OnClick too, but just when the index really moves; setting 1
    // again below leaves the count at 1.
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    group->SetItemIndex(7); // held at the last item
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(group->Buttons(1)->Checked());
    EXPECT_EQ(clicks, 2);
    // Clearing the choice unchecks the button without a click, unlike a move to another item.
    group->SetItemIndex(-1);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(group->Buttons(2)->Checked());

    // This is a move from -1 to 2 and counts as the third click. Deleting the chosen last item
    // then pulls the index back to 1 without a fourth.
    group->SetItemIndex(2);
    group->Items()->Delete(2); // the index follows the items, silently
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(group->Buttons(0)->Caption(), "one");
    // Two items are left, so 1 is the last valid index.
    EXPECT_THROW(group->Buttons(2), EListError);

    Form->Show();
    // The Qt button is looked up after Show and checked for null, because WidgetIfMade may have
    // none to give.
    auto* q0 = dynamic_cast<QRadioButton*>(group->Buttons(0)->WidgetIfMade());
    ASSERT_NE(q0, nullptr);
    q0->click(); // the user
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(clicks, 4);
}

TEST_F(ExtCtrls, RadioGroupArrangesItsButtonsInColumns) {
    auto* group = Make<TRadioGroup>(0, 0, 210, 100);
    for (const char* s : {"a", "b", "c", "d", "e"})
        group->Items()->Add(s);
    // Five items in two columns need three rows, filled downwards: buttons 0 to 2 stand in the
    // first column, 3 and 4 in the second. The second column starts at 8 + 100 = 108.
    group->SetColumns(2);
    // Three to a column, each column (210 - 10) / 2 wide.
    EXPECT_EQ(group->Buttons(0)->Left(), 8);
    EXPECT_EQ(group->Buttons(2)->Left(), 8);
    EXPECT_EQ(group->Buttons(3)->Left(), 108);
    EXPECT_EQ(group->Buttons(3)->Top(), group->Buttons(0)->Top());
    EXPECT_GT(group->Buttons(1)->Top(), group->Buttons(0)->Top());
    EXPECT_EQ(group->Buttons(0)->Width(), 100);
    // Too large a number is limited to 16 rather than refused.
    group->SetColumns(99);
    EXPECT_EQ(group->Columns(), 16);
}

} // namespace
