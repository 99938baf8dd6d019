// The metafile: a drawing kept as its calls and played again, at its own
// size as the very calls, scaled into a smaller rectangle with its points,
// boxes and fonts scaled and its pens at least a pixel wide.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/metafile.h"
#include "platform/recordingcanvas.h"
#include "support_qtapp.h"

using namespace kardeno;

namespace {

// A drawing of every kind of call the canvas offers but CopyRect.
void DrawEverything(TCanvas* c) {
    c->Font->SetName("Arial");
    c->Font->SetHeight(-40);
    c->Font->SetColor(clNavy);
    c->Pen->Color = clRed;
    c->Pen->Width = 4;
    c->MoveTo(10, 20);
    c->LineTo(200, 20);
    c->Pen->Width = 1;
    c->Pen->Style = psDash;
    // A dashed path goes on through its joints.
    c->MoveTo(10, 40);
    c->LineTo(30, 40);
    c->LineTo(50, 60);
    c->Pen->Style = psSolid;
    const TPoint triangle[] = {{100, 100}, {140, 100}, {120, 60}};
    c->Polygon(triangle, 3);
    c->Polyline(triangle, 3);
    c->Brush->Color = clYellow;
    c->Rectangle(20, 100, 80, 160);
    c->RoundRect(20, 200, 120, 260, 20, 10);
    c->Ellipse(200, 200, 260, 240);
    c->Pie(300, 200, 360, 260, 360, 230, 330, 200);
    c->FillRect(TRect(300, 300, 320, 320));
    c->FrameRect(TRect(330, 300, 350, 320));
    c->Brush->Style = bsClear;
    c->TextOut(40, 300, "Peak");
    c->TextRect(TRect(40, 360, 140, 400), 44, 362, "cut");
    c->SetPixels(7, 9, clLime);
    TBitmap picture(4, 2);
    c->StretchDraw(TRect(400, 10, 440, 30), &picture);
    c->Draw(400, 40, &picture);
}

TEST(Metafile, PlayedAtItsSizeItMakesTheVeryCalls) {
    kardeno_test_EnsureQtApp();
    TRecordingCanvas direct(500, 420);
    DrawEverything(&direct);
    TMetafile metafile;
    EXPECT_TRUE(metafile.Empty());
    TRecordingCanvas measure;
    DrawEverything(metafile.Begin(500, 420, 96, &measure));
    EXPECT_FALSE(metafile.Empty());
    EXPECT_EQ(metafile.Width(), 500);
    TRecordingCanvas played(500, 420);
    metafile.Play(&played, TRect(0, 0, 500, 420));
    EXPECT_EQ(played.Lines(), direct.Lines());
    // As often as wanted, the same.
    played.Clear();
    metafile.Play(&played, TRect(0, 0, 500, 420));
    EXPECT_EQ(played.Lines(), direct.Lines());
    // Its canvas measured text as the measuring canvas does.
    TCanvas* canvas = metafile.Begin(500, 420, 96, &measure);
    canvas->Font->SetHeight(-40);
    measure.Font->SetHeight(-40);
    EXPECT_EQ(canvas->TextExtent("Peak").cx, measure.TextExtent("Peak").cx);
    EXPECT_TRUE(metafile.Empty()); // a new drawing
    metafile.Clear();
    EXPECT_EQ(metafile.Count(), 0u);
}

TEST(Metafile, PlayedScaledIntoARectangle) {
    kardeno_test_EnsureQtApp();
    TMetafile metafile;
    TCanvas* c = metafile.Begin(1000, 800, 600);
    c->Pen->Width = 5;
    c->MoveTo(100, 200);
    c->LineTo(300, 200);
    c->Pen->Width = 1;
    c->Rectangle(100, 100, 500, 300);
    c->Font->SetHeight(-67);
    c->TextOut(200, 400, "Peak");
    // The target's own state stays as it was.
    TRecordingCanvas target(600, 600);
    target.Pen->Color = clGreen;
    target.Pen->Width = 3;
    target.Brush->Style = bsClear;
    target.Font->SetHeight(-11);
    metafile.Play(&target, TRect(50, 20, 550, 420)); // half the size
    const std::vector<std::string>& l = target.Lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "MoveTo(100,120)");
    EXPECT_EQ(l[1].rfind("LineTo(200,120) pen=clBlack/3/", 0), 0u) << l[1];
    EXPECT_EQ(l[2].rfind("Rectangle(100,70,300,170) pen=clBlack/1/", 0), 0u) << l[2];
    EXPECT_NE(l[3].find("TextOut(150,220,\"Peak\")"), std::string::npos) << l[3];
    EXPECT_NE(l[3].find("/-34/"), std::string::npos) << l[3];
    EXPECT_EQ(target.Pen->Color, clGreen);
    EXPECT_EQ(target.Pen->Width, 3);
    EXPECT_EQ(target.Brush->Style, bsClear);
    EXPECT_EQ(target.Font->Height(), -11);
    // Nothing kept, nothing drawn.
    TMetafile empty;
    target.Clear();
    empty.Play(&target, TRect(0, 0, 100, 100));
    EXPECT_TRUE(target.Lines().empty());
}

TEST(Metafile, AClipSetWhileDrawingIsSetOnTheTargetAndLiftedAfter) {
    kardeno_test_EnsureQtApp();
    TMetafile metafile;
    TCanvas* c = metafile.Begin(200, 200, 96);
    c->SetClipRect(TRect(10, 10, 50, 50));
    c->Rectangle(0, 0, 100, 100);
    c->ResetClipRect();
    c->Rectangle(0, 0, 100, 100);
    TRecordingCanvas target(200, 200);
    metafile.Play(&target, TRect(0, 0, 200, 200));
    const std::vector<std::string>& l = target.Lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "ClipRect(10,10,50,50) origin=(0,0)");
    EXPECT_EQ(l[2], "ClipRect(0,0,200,200) origin=(0,0)");
    EXPECT_EQ(target.ClipRect(), TRect(0, 0, 200, 200));
}

} // namespace
