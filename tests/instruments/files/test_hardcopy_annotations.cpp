// The hard-copy annotations drawn on the recording canvas: legends, markers,
// trace columns, XY traces, the record bar and the footer; then, on a test
// host with a real oscilloscope window (display with memos and cursors,
// read-out bar, values grid), the values panel, the horizontal cursors, the
// comment memos and whole pages.
#include "components/cmemcomp.h"
#include "components/commemo.h"
#include "components/scommem.h"
#include "components/vscursor.h"
#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "driver/adkx520.h"
#include "instruments/files/hardcopy.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
#include "platform/recordingcanvas.h"
#include "platform/stringlist.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Searching backwards from position 0 can only match at the start, so this is a starts-with test.
// It lets a test name the call and its coordinates and leave out the pen, brush or font text that
// follows in the recorded line.
int Count(const TRecordingCanvas& c, const std::string& prefix) {
    return static_cast<int>(std::count_if(c.Lines().begin(), c.Lines().end(),
                                          [&](const auto& l) { return l.rfind(prefix, 0) == 0; }));
}
bool Has(const TRecordingCanvas& c, const std::string& prefix) {
    return Count(c, prefix) > 0;
}
// Gives the bare pair without brackets, so a caller can join several into one argument list. Some
// callers pair a bottom edge with the x of the next argument, so the two numbers are not always
// one point.
std::string At(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// Page 1000 x 500 of the oscilloscope, one channel: graticule (70, 113), 727
// x 324, centre row 275.
class HardCopyAnnotations : public CoreFixture {
protected:
    // The base set-up comes first because the language texts are built on its TempDir. Page comes
    // last because it reads the measure mode set here. Both settings get the mode, as some drawing
    // code follows Setting and some MeasurementSetting.
    void SetUp() override {
        CoreFixture::SetUp();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        Services.Setting->SetmMeasureMode(mCh1);
        Services.MeasurementSetting->SetmMeasureMode(mCh1);
        Services.Setting->SetctScopeCursorType(ctNoCursors);
        Page(HardCopyScope);
    }
    // Lays out a page of 1000 x 500 for the window given by code, in the order page, fractions,
    // grid. The grid goes to a canvas that is dropped on return, so its calls never count in a
    // test's recorded lines.
    void Page(uint8_t code) {
        SetUpHardCopyPage(HardCopyLayout, HardCopyPage, code, 1000, 500);
        SetHardCopyFractions(HardCopyLayout, Services.Setting->mMeasureMode(), code);
        TRecordingCanvas grid(1000, 500);
        DrawHardCopyGrid(&grid);
    }
    // Text 20 pixels high, characters 9 wide.
    static void Font20(TCanvas& c) { c.Font->SetHeight(-17); }
    // The recording port backend is installed before the driver object is built, so the driver
    // finds it from its constructor on. Services.Hardware only borrows the pointer; Kx stays the
    // owner.
    void Driver() {
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Kx = std::make_unique<TKX520>();
        Services.Hardware = Kx.get();
    }
    // The borrowed pointer is cleared before Kx is destroyed, so Services never refers to a dead
    // driver. Tests that did not call Driver pass through here as well, with Kx empty.
    void TearDown() override {
        Services.Hardware = nullptr;
        Kx.reset();
        CoreFixture::TearDown();
    }
    TFakeLauncherServices Services;
    std::unique_ptr<TKX520> Kx;
};

TEST_F(HardCopyAnnotations, LegendEntries) {
    TApplicationSettings* app = Services.asApplicationSetting;
    ASSERT_EQ(HardCopyLayout.GraticuleHeight, 324);
    // rnd((0.863 x 450 + 50) x 1) + rnd(4.25 x 20)
    const int y = 438 + 85;
    struct Case {
        bool colour, symbols, xy;
        std::string text; // "" with no call at all: -
        // A legend is padded to 10 characters, which at 9 pixels each moves the next one 90 pixels
        // to the right. The empty text moves it by 0.
        int offsetGrowth;
        bool marker;
    } const cases[] = {
        {true, false, false, "- Ch1     ", 90, false}, {false, true, false, "  Ch1     ", 90, true},
        {true, true, false, "  Ch1     ", 90, true},   {false, true, true, "", 0, false},
        {true, false, true, "- Live    ", 90, false},
    };
    for (const auto& c : cases) {
        app->SetbColorHardcopy(c.colour);
        app->SetbSymbolsHardcopy(c.symbols);
        // Only the measurement setting switches to XY here, while Setting keeps mCh1 from SetUp.
        // The "Live" text therefore shows that the legend follows the measurement setting.
        Services.MeasurementSetting->SetmMeasureMode(c.xy ? mXY : mCh1);
        // A start other than 0 shows that the offset is added to the left margin: 70 + 7 = 77.
        HardCopyPage.LegendOffset = 7;
        TRecordingCanvas canvas(1000, 500);
        Font20(canvas);
        // Green is not among the colours asked for in the output, so finding it again after the
        // call proves that the pen was restored.
        canvas.Pen->Color = clGreen;
        DrawTraceLegend(&canvas, 1);
        ASSERT_FALSE(canvas.Lines().empty());
        EXPECT_EQ(canvas.Lines()[0].rfind("TextOut(" + At(77, y) + ",\"" + c.text + "\")", 0), 0u)
            << canvas.Lines()[0];
        const std::string colour = c.colour ? ColorToString(app->GetclChColor(1)) : "clBlack";
        EXPECT_NE(canvas.Lines()[0].find(colour + " brush"), std::string::npos)
            << canvas.Lines()[0];
        EXPECT_EQ(HardCopyPage.LegendOffset, 7 + c.offsetGrowth);
        if (c.marker) {
            // The plus (s = 324 div 160 = 2) at (x, y + 10).
            ASSERT_EQ(canvas.Lines().size(), 5u);
            EXPECT_EQ(canvas.Lines()[1], "MoveTo(" + At(77, y + 12) + ")");
            EXPECT_EQ(canvas.Lines()[2].rfind("LineTo(" + At(77, y + 8) + ") pen=" + colour, 0), 0u)
                << canvas.Lines()[2];
            EXPECT_EQ(canvas.Lines()[3], "MoveTo(" + At(75, y + 10) + ")");
        } else {
            EXPECT_EQ(canvas.Lines().size(), 1u);
        }
        EXPECT_EQ(canvas.Pen->Color, clGreen);
    }
    // Both off: no call reaches the canvas and the offset stays.
    app->SetbColorHardcopy(false);
    app->SetbSymbolsHardcopy(false);
    HardCopyPage.LegendOffset = 7;
    TRecordingCanvas canvas(1000, 500);
    DrawTraceLegend(&canvas, 1);
    EXPECT_TRUE(canvas.Lines().empty());
    EXPECT_EQ(HardCopyPage.LegendOffset, 7);
}

TEST_F(HardCopyAnnotations, MarkersOnTheRecordingCanvas) {
    TRecordingCanvas canvas(1000, 500);
    HardCopyLayout.GraticuleHeight = 1600; // s = 10 for the pentagon
    DrawPentagonMarker(&canvas, TPoint(100, 100));
    ASSERT_EQ(canvas.Lines().size(), 1u);
    EXPECT_EQ(canvas.Lines()[0].rfind("Polygon((106,108),(94,108),(90,97),(100,90),(110,97))", 0),
              0u)
        << canvas.Lines()[0];
    // With integer division 324 gives s = 2 for the plus (div 160) but s = 1 for the square and
    // the circle (div 200). That is why the plus reaches 2 pixels from the centre and the other
    // two only 1.
    HardCopyLayout.GraticuleHeight = 324;
    canvas.Clear();
    DrawPlusMarker(&canvas, TPoint(100, 100));
    DrawSquareMarker(&canvas, TPoint(100, 100));
    // The circle is drawn with a clear brush. Starting from a solid one makes both the switch and
    // the restoring of the style visible.
    canvas.Brush->Style = bsSolid;
    DrawCircleMarker(&canvas, TPoint(100, 100));
    const auto& l = canvas.Lines();
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0], "MoveTo(100,102)");
    EXPECT_EQ(l[1].rfind("LineTo(100,98)", 0), 0u);
    EXPECT_EQ(l[2], "MoveTo(98,100)");
    EXPECT_EQ(l[3].rfind("LineTo(102,100)", 0), 0u);
    EXPECT_EQ(l[4].rfind("Polygon((99,99),(101,99),(101,101),(99,101))", 0), 0u) << l[4];
    EXPECT_EQ(l[5].rfind("Ellipse(99,99,101,101)", 0), 0u) << l[5];
    EXPECT_NE(l[5].find("/bsClear"), std::string::npos) << l[5];
    EXPECT_EQ(canvas.Brush->Style, bsSolid);
    // Each kind reaches its own marker.
    HardCopyLayout.GraticuleHeight = 1600;
    canvas.Clear();
    DrawStarMarker(&canvas, TPoint(50, 50));
    DrawTriangleDownMarker(&canvas, TPoint(50, 50));
    DrawDiamondMarker(&canvas, TPoint(50, 50));
    DrawTriangleUpMarker(&canvas, TPoint(50, 50));
    DrawCrossMarker(&canvas, TPoint(50, 50));
    // Four polygons of one line each, then the cross with two strokes of two lines each.
    ASSERT_EQ(canvas.Lines().size(), 8u);
    // With s = 10 the star's half height is rnd(5) = 5 and its inner offset rnd(3.33) = 3, giving
    // (50 - 10, 50 + 5), (50 - 3, 55) and the lower tip (50, 60).
    EXPECT_EQ(canvas.Lines()[0].rfind("Polygon((40,55),(47,55),(50,60)", 0), 0u);
    EXPECT_EQ(canvas.Lines()[1].rfind("Polygon((40,45),(60,45),(50,60))", 0), 0u);
    EXPECT_EQ(canvas.Lines()[2].rfind("Polygon((50,60),(40,50),(50,40),(60,50))", 0), 0u);
    EXPECT_EQ(canvas.Lines()[3].rfind("Polygon((40,55),(60,55),(50,40))", 0), 0u);
    EXPECT_EQ(canvas.Lines()[4], "MoveTo(58,58)"); // s = 1600 div 200
}

TEST_F(HardCopyAnnotations, TraceColumns) {
    Services.asApplicationSetting->SetbSymbolsHardcopy(true);
    const int c = 275;
    ASSERT_EQ(HardCopyLayout.GraticuleWidth, 727);
    std::vector<int32_t>& col = HardCopyColumns();
    col.assign(40000, 0);
    for (int i = 1; i <= 726; ++i) {
        // Column i owns the entries 2i - 1 and 2i, both rows relative to the centre row; entry 0
        // is not used. The values run from -25 to 24, the second is 3 larger, and every 7th column
        // has two equal entries to reach the flat case.
        col[2 * i - 1] = i % 50 - 25;
        col[2 * i] = i % 7 == 0 ? col[2 * i - 1] : col[2 * i - 1] + 3;
    }
    // The return value is taken from entry 2 gw - 5 = 2 x 727 - 5 = 1449, the first entry of
    // column 725. The pattern would put 0 there, which could not be told from a plain centre row,
    // so 17 is written over it.
    col[1449] = 17;
    TRecordingCanvas canvas(1000, 500);
    EXPECT_EQ(DrawTraceColumns(&canvas, 1), c + 17);
    // 726 columns and a plus (two strokes) in every 24th column: 30 of them.
    EXPECT_EQ(Count(canvas, "MoveTo("), 726 + 2 * 30);
    const auto& l = canvas.Lines();
    EXPECT_EQ(l[0], "MoveTo(" + At(71, c + 1 - 25) + ")");
    EXPECT_EQ(l[1].rfind("LineTo(" + At(71, c + 1 - 25 + 3) + ") pen=clBlack", 0), 0u) << l[1];
    // Column 7: equal entries, one pixel to the right.
    EXPECT_EQ(l[12], "MoveTo(" + At(77, c + 7 - 25) + ")");
    EXPECT_EQ(l[13].rfind("LineTo(" + At(78, c + 7 - 25) + ")", 0), 0u) << l[13];
    // Column 24 carries the first marker at its second entry.
    EXPECT_EQ(l[46], "MoveTo(" + At(94, c + 24 - 25) + ")");
    EXPECT_EQ(l[48], "MoveTo(" + At(94, c + 24 - 25 + 3 + 2) + ")");

    // A narrow graticule: a marker in every column.
    HardCopyLayout.GraticuleWidth = 20;
    canvas.Clear();
    // For gw = 20 the returned entry is 2 x 20 - 5 = 35, the first of column 18: 18 - 25 = -7, so
    // row 268.
    EXPECT_EQ(DrawTraceColumns(&canvas, 1), c + col[35]);
    // A graticule of width gw has gw - 1 columns. Each gives one MoveTo for itself and two for its
    // plus.
    EXPECT_EQ(Count(canvas, "MoveTo("), 19 * 3);
    // Under 3 pixels the centre row (entry 2 gw - 5 lies before the buffer).
    for (int gw : {0, 1, 2}) {
        HardCopyLayout.GraticuleWidth = gw;
        EXPECT_EQ(DrawTraceColumns(&canvas, 1), c) << gw;
    }
}

TEST_F(HardCopyAnnotations, RecordBarOnTheCanvas) {
    // The visible part comes from Setting (length, offset, gain), the trigger mark from
    // MeasurementSetting (length, post samples). Both lengths are set, so that each of the two has
    // a valid scale.
    Services.Setting->SetlRecordLength(1000);
    Services.Setting->SetlHorOffset(250);
    Services.Setting->SetrHorGain(2);
    Services.MeasurementSetting->SetlRecordLength(1000);
    Services.MeasurementSetting->SetlPostSamples(500);
    TRecordingCanvas canvas(1000, 500);
    Font20(canvas);
    canvas.Pen->Color = clGreen;
    canvas.Brush->Color = clYellow;
    // The text height of 20 is also the bar's height, so the bar runs from 31 to 51 with its
    // middle line at 41.
    const int T = 31;
    DrawRecordBar(&canvas, 100, T, 600);
    const auto& l = canvas.Lines();
    // In drawing order: two end blocks, the middle line as MoveTo and LineTo, the frame of the
    // visible part and the trigger mark.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0].rfind("Rectangle(100,31,105,51) pen=clGreen", 0), 0u) << l[0];
    EXPECT_NE(l[0].find("brush=clSilver/bsSolid"), std::string::npos) << l[0];
    EXPECT_EQ(l[1].rfind("Rectangle(595,31,600,51)", 0), 0u) << l[1];
    EXPECT_EQ(l[2], "MoveTo(105,41)");
    EXPECT_EQ(l[3].rfind("LineTo(595,41)", 0), 0u);
    // The bar between the end blocks is 600 - 100 - 2 x 5 = 490 wide. The offset 250 of 1000 gives
    // 122.5, rounded to the even 122, so the left edge is 105 + 122 = 227. Gain 2 shows half the
    // record, 245 wide, up to 472.
    EXPECT_EQ(l[4].rfind("Rectangle(227,31,472,51)", 0), 0u) << l[4];
    EXPECT_NE(l[4].find("/bsClear"), std::string::npos) << l[4];
    // The trigger mark's tip at 105 + rnd(500 / 1000 x 490), black without colour.
    EXPECT_EQ(l[5].rfind("Polygon((350,41),(346,46),(354,46)) pen=clBlack", 0), 0u) << l[5];
    EXPECT_EQ(canvas.Pen->Color, clGreen);
    EXPECT_EQ(canvas.Brush->Color, clYellow);

    // Cursor marks in red: a pixel on every odd y from T + 2 to T + 18.
    Services.asApplicationSetting->SetbColorHardcopy(true);
    Services.Setting->SetctScopeCursorType(ctLargeCursors);
    Services.Setting->ScopeCursors()[1].LeftCursorSampleNr = 100;
    Services.Setting->ScopeCursors()[1].RightCursorSampleNr = 900;
    canvas.Clear();
    DrawRecordBar(&canvas, 100, T, 600);
    EXPECT_NE(canvas.Lines()[5].find("pen=clBlue"), std::string::npos);
    // The rows 33, 35 and so on to 49 are nine pixels. Sample 100 of 1000 lies at 105 + 49 = 154,
    // and sample 900 at 105 + 441 = 546.
    EXPECT_EQ(Count(canvas, "SetPixels(154,"), 9);
    EXPECT_TRUE(Has(canvas, "SetPixels(154,33,clRed)"));
    EXPECT_TRUE(Has(canvas, "SetPixels(154,49,clRed)"));
    EXPECT_EQ(Count(canvas, "SetPixels(546,"), 9);
    // Not in XY mode.
    Services.Setting->SetmMeasureMode(mXY);
    canvas.Clear();
    DrawRecordBar(&canvas, 100, T, 600);
    EXPECT_FALSE(Has(canvas, "SetPixels("));

    // The spectrum's bar runs over SpectrumBins, without trigger mark.
    Services.Setting->SetctSpectrumCursorType(ctLargeCursors);
    Services.Setting->SpectrumCursors()[1].LeftCursorSampleNr = 250;
    // SpectrumBins is shared program state, so its value is kept and put back straight after the
    // drawing, before the checks.
    const int32_t bins = SpectrumBins;
    SpectrumBins = 500;
    Page(HardCopySpectrum);
    canvas.Clear();
    DrawRecordBar(&canvas, 100, T, 600);
    SpectrumBins = bins;
    // The whole inner bar is framed although Setting still holds offset 250 and gain 2, so the
    // spectrum's bar does not use them.
    EXPECT_TRUE(Has(canvas, "Rectangle(105,31,595,51)"));
    EXPECT_FALSE(Has(canvas, "Polygon("));
    // Bin 250 of 500 is the middle: 105 + 245 = 350. The measure mode is still mXY from the step
    // above, so this also shows that XY mode does not suppress the spectrum's cursor marks.
    EXPECT_TRUE(Has(canvas, "SetPixels(350,33,"));

    // A record length or gain of 0 from a settings file: no visible part.
    Page(HardCopyTrans);
    Services.Setting->SetlRecordLength(0);
    canvas.Clear();
    DrawRecordBar(&canvas, 100, T, 600);
    // The two that remain are the end blocks; the frame of the visible part would have been the
    // third.
    EXPECT_EQ(Count(canvas, "Rectangle("), 2);
}

TEST_F(HardCopyAnnotations, XYTracesStayInsideTheBuffers) {
    Driver();
    Services.Setting->SetmMeasureMode(mXY);
    Services.MeasurementSetting->SetmMeasureMode(mXY);
    Page(HardCopyScope);
    const int32_t gl = HardCopyLayout.GraticuleLeft, gt = HardCopyLayout.GraticuleTop;
    const int32_t gw = HardCopyLayout.GraticuleWidth, gh = HardCopyLayout.GraticuleHeight;
    const TPoint centre(gl + gw / 2, gt + gh / 2);
    // Every sample of a channel is the same, so all points fall on one pixel. The position can
    // then be worked out by hand, and the number of LineTo calls alone tells how many samples were
    // used.
    std::fill_n(Kx->ChannelData[1], kChannelBufferWords, uint16_t(32767 + 1000));
    std::fill_n(Kx->ChannelData[2], kChannelBufferWords, uint16_t(32767 - 1000));
    TSettings* m = Services.MeasurementSetting;
    m->SetlRecordLength(10);
    m->SetrHorGain(1);
    m->SetlHorOffset(0);
    TRecordingCanvas canvas(1000, 500);
    // kx = -(gw + 2) / 65536, ky = (gh - 2) / 65536, zero points at 32767.
    const int x = centre.X + PageRound(-(gw + 2) / 65536.0L * -1000);
    const int y = centre.Y + PageRound((gh - 2) / 65536.0L * 1000);
    EXPECT_EQ(DrawXYLiveTrace(&canvas), TPoint(x, y));
    EXPECT_EQ(Count(canvas, "MoveTo("), 1);
    // A record length of 10 at gain 1 joins the indices 0 to 10: one MoveTo for the first and ten
    // LineTo for the rest.
    EXPECT_EQ(Count(canvas, "LineTo("), 10);
    EXPECT_EQ(canvas.Lines()[0], "MoveTo(" + At(x, y) + ")");
    // Running past the buffers' end: only the indices up to 132,000.
    m->SetlHorOffset(131995);
    canvas.Clear();
    DrawXYLiveTrace(&canvas);
    // The indices 131995 to 132000 are six points, so five strokes.
    EXPECT_EQ(Count(canvas, "LineTo("), 5);
    // An offset beyond the buffers, a gain of 0: nothing, the centre back.
    m->SetlHorOffset(200000);
    canvas.Clear();
    EXPECT_EQ(DrawXYLiveTrace(&canvas), centre);
    EXPECT_TRUE(canvas.Lines().empty());
    // The offset goes back to a valid value first, so that the gain of 0 alone is the reason for
    // the empty result.
    m->SetlHorOffset(0);
    Services.Setting->SetGain(1, 0);
    EXPECT_EQ(DrawXYLiveTrace(&canvas), centre);
    EXPECT_TRUE(canvas.Lines().empty());

    // References: every setting their own; an offset past the end draws nothing.
    TSettings* r = Services.ReferenceSetting;
    // Channel 1's gain in Setting is still 0 from the step above. The reference trace below is
    // drawn all the same, so it does not depend on that gain.
    r->SetlRecordLength(10);
    r->SetrHorGain(1);
    r->SetlHorOffset(200000);
    EXPECT_EQ(DrawXYReferenceTrace(&canvas), centre);
    EXPECT_TRUE(canvas.Lines().empty());
    r->SetlHorOffset(-5); // indices 0 .. 5
    Services.asApplicationSetting->SetbColorHardcopy(true);
    DrawXYReferenceTrace(&canvas);
    // The canvas was last cleared before the calls that drew nothing, so these strokes all belong
    // to this trace.
    EXPECT_EQ(Count(canvas, "LineTo("), 5);
    EXPECT_NE(
        canvas.Lines()[1].find(ColorToString(Services.asApplicationSetting->GetclRefColor(5))),
        std::string::npos)
        << canvas.Lines()[1];
    // Scaled references: kx follows the ranges, ky does not.
    std::fill(Services.Ref1.begin(), Services.Ref1.end(), uint16_t(32767 + 1000));
    std::fill(Services.Ref2.begin(), Services.Ref2.end(), uint16_t(32767 - 1000));
    r->SetlHorOffset(0);
    // Doubling both reference ranges against the live ones gives a scale factor of 2 for x. Both
    // are changed so that neither channel's ratio stays at 1.
    r->SetSensitivity(1, 2 * m->GetSensitivity(1));
    r->SetSensitivity(2, 2 * m->GetSensitivity(2));
    Services.Setting->SetbScaleReferences(true);
    canvas.Clear();
    // The factor goes in before rounding: 2 x 11.12 = 22.25 gives 22, so x is 455. The expected y
    // is the unscaled one.
    const int xs = centre.X + PageRound(2 * -(gw + 2) / 65536.0L * -1000);
    EXPECT_EQ(DrawXYReferenceTrace(&canvas), TPoint(xs, y));
}

TEST_F(HardCopyAnnotations, Footer) {
    Driver();
    PutText(*Services.Texts, true, 0, "Kardeno");
    PutText(*Services.Texts, true, 31, "v0.1");
    PutText(*Services.Texts, true, 36919, "S/N ");
    Kx->bInstrumentFound = true;
    Kx->byInstrumentType = 9;
    Services.asApplicationSetting->SetSerialNumber(1234);
    TRecordingCanvas canvas(1000, 500);
    canvas.Font->SetSize(10);
    DrawHardCopyFooter(&canvas);
    // x = rnd(1000 x 0.01), y = rnd(450 x 0.98 + 50).
    ASSERT_EQ(canvas.Lines().size(), 1u);
    // The closing space after the number belongs to the serial part. The quote mark right behind
    // it proves that nothing else follows.
    EXPECT_EQ(canvas.Lines()[0].rfind(
                  "TextOut(10,491,\"Kardeno  " + Kx->sInstrumentName + "  v0.1  S/N 1234 \")", 0),
              0u)
        << canvas.Lines()[0];
    EXPECT_EQ(canvas.Font->Size(), 10);
    // Only the type changes, the instrument still counts as found. The quote mark straight after
    // the word in the check below shows that name, version and serial number are all left out.
    Kx->byInstrumentType = 2;
    canvas.Clear();
    DrawHardCopyFooter(&canvas);
    EXPECT_EQ(canvas.Lines()[0].rfind("TextOut(10,491,\"Kardeno\")", 0), 0u);
    // A one-point font stays at one point.
    canvas.Font->SetSize(1);
    DrawHardCopyFooter(&canvas);
    EXPECT_EQ(canvas.Font->Size(), 1);
}

// ------------------------------------------------------------ test host

// The oscilloscope window with its display, memos, cursors, read-out bar and
// values grid, as the page drawer finds them.
class HardCopyScopeHost : public HardCopyAnnotations {
protected:
    // The base set-up must run first, since the window is created on top of the services. The
    // channel text is stored before the window exists, and the page is laid out again once the
    // window has its final bounds.
    void SetUp() override {
        HardCopyAnnotations::SetUp();
        PutText(*Services.Texts, true, 4871, "Channel ");
        Window.reset(Create<TScope>(nullptr));
        Window->Show();
        Window->SetBounds(0, 0, 800, 500);
        Page(HardCopyScope);
    }
    void TearDown() override {
        // The window goes before the base class takes down the driver and the services, so it
        // never outlives what it was built on.
        Window.reset();
        HardCopyAnnotations::TearDown();
    }
    // Adds a memo to the window's own memo component, so the caller gets a pointer to use and must
    // not delete it. Left and top are display pixels, not page pixels. With spNone the memo has no
    // pointer line until a test sets one.
    TSampleCommentMemo* AddMemo(const std::vector<std::string>& lines, int shape, int left,
                                int top) {
        TCompleteDisplay* d = Window->Display;
        TSampleCommentMemo* memo = d->MemoComponent->AddMemo(d->MemoPaintBox);
        TStringList text;
        for (const auto& s : lines)
            text.Add(s);
        memo->SetCaption(text);
        memo->SetShape(shape);
        memo->SetShapeLeft(left);
        memo->SetShapeTop(top);
        memo->SetLineStartPoint(spNone);
        return memo;
    }
    std::unique_ptr<TScope> Window;
};

TEST_F(HardCopyScopeHost, ValuesPanel) {
    TStringGrid* grid = Window->ValuesWindow->StringGrid;
    // Column 0 holds the name, 1 the value and 2 the unit. The measured values start in row 1; row
    // 0 is left empty and the panel prints its own title line.
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetCell(0, 1, "RMS");
    grid->SetCell(1, 1, "1.25");
    grid->SetCell(2, 1, "V");
    grid->SetCell(0, 2, "Frequency");
    grid->SetCell(1, 2, "50");
    grid->SetCell(2, 2, "Hz");
    TRecordingCanvas canvas(1000, 500);
    Font20(canvas);
    DrawValuesPanel(&canvas);
    EXPECT_TRUE(canvas.Lines().empty()); // no cursors, no panel

    Services.Setting->SetctScopeCursorType(ctLargeCursors);
    canvas.Font->SetSize(9);
    canvas.Brush->Style = bsSolid;
    DrawValuesPanel(&canvas);
    const auto& l = canvas.Lines();
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "MoveTo(820,120)");
    EXPECT_EQ(l[1].rfind("LineTo(820,500) pen=clBlack", 0), 0u) << l[1];
    EXPECT_EQ(l[3].rfind("LineTo(1000,120)", 0), 0u);
    EXPECT_EQ(l[4], "MoveTo(820,133)");
    EXPECT_EQ(l[6].rfind("TextOut(823,125,\"Channel 1\")", 0), 0u) << l[6];
    // Row 1 at rnd(125 + 10.5); values right-aligned on x1 + widest name + widest value.
    TRecordingCanvas metrics(1000, 500);
    metrics.Font->SetSize(8);
    // The widest name comes from row 2 and the widest value from row 1. The column edge thus
    // depends on all rows, which have to be measured before the first one can be placed.
    const int xr = 823 + metrics.TextWidth("Frequency : ") + metrics.TextWidth("1.25");
    EXPECT_TRUE(Has(canvas, "TextOut(823,136,\"RMS : \")"));
    EXPECT_TRUE(Has(canvas, "TextOut(" + At(xr - metrics.TextWidth("1.25"), 136) + ",\"1.25\")"));
    EXPECT_TRUE(Has(canvas, "TextOut(" + At(xr, 136) + ",\" V\")"));
    // Row 2 lies at 125 + 2 x 10.5 = 146. The row pitch stays unrounded: adding 11 to row 1's
    // rounded 136 would give 147.
    EXPECT_TRUE(Has(canvas, "TextOut(" + At(xr - metrics.TextWidth("50"), 146) + ",\"50\")"));
    EXPECT_NE(l[6].find("/bsClear"), std::string::npos) << l[6];
    EXPECT_EQ(canvas.Font->Size(), 9);
    EXPECT_EQ(canvas.Brush->Style, bsSolid);
}

TEST_F(HardCopyScopeHost, HorizontalCursors) {
    Services.Setting->SetctScopeCursorType(ctLargeCursors);
    TVoltSampleCursors* cursors = Window->Display->Cursors;
    const int h = Window->Display->GraphDisplay->Height();
    ASSERT_GT(h, 100);
    cursors->SetLeftCursorPosVert(40);
    cursors->SetRightCursorPosVert(80);
    // A cursor position is in display pixels. The factor 324 / (h - 2) carries it to the
    // graticule, whose top is at 113.
    const int y1 = 113 + PageRound(324.0L / (h - 2) * 40);
    const int y2 = 113 + PageRound(324.0L / (h - 2) * 80);
    // A negative time cursor means there is none, so the left cursor becomes a line across the
    // plot. The right one has its time cursor at x = 400 and becomes a cross.
    HardCopyPage.TimeCursor1 = -1;
    HardCopyPage.TimeCursor2 = 400;
    TRecordingCanvas canvas(1000, 500);
    DrawHorizontalCursors(&canvas);
    const auto& l = canvas.Lines();
    // Two lines for the left cursor and six for the cross: its vertical stroke, then the
    // horizontal one in two pieces.
    ASSERT_EQ(l.size(), 8u);
    // The left one across the plot, dotted.
    // Across from rnd(999 x 0.07 + 1) to rnd(999 x 0.797 + 1).
    EXPECT_EQ(l[0], "MoveTo(" + At(71, y1) + ")");
    EXPECT_EQ(l[1].rfind("LineTo(" + At(797, y1) + ") pen=clBlack/1/psDot", 0), 0u) << l[1];
    // The right one a dashed cross at the time cursor.
    EXPECT_EQ(l[2], "MoveTo(400,113)");
    EXPECT_EQ(l[3].rfind("LineTo(400,437) pen=clBlack/1/psDash", 0), 0u) << l[3];
    EXPECT_EQ(l[5].rfind("LineTo(" + At(400, y2) + ")", 0), 0u);
    EXPECT_EQ(l[7].rfind("LineTo(" + At(795, y2) + ")", 0), 0u);
    EXPECT_EQ(canvas.Pen->Style, psSolid);
    // A cursor on the graticule's edge: only the vertical line of the cross.
    cursors->SetRightCursorPosVert(0);
    canvas.Clear();
    DrawHorizontalCursors(&canvas);
    EXPECT_EQ(canvas.Lines().size(), 4u);
}

TEST_F(HardCopyScopeHost, MemosOfEachShape) {
    TCompleteDisplay* d = Window->Display;
    const int wm = d->MemoPaintBox->Width(), hm = d->MemoPaintBox->Height();
    ASSERT_GT(wm, 0);
    // Page pixels per display pixel. They place a memo's corner only; its size comes from the text
    // measured on the page, as the widths below show.
    const long double sx = 727.0L / wm, sy = 324.0L / hm;
    const TSampleCommentMemo* rect = AddMemo({"Rise", "time"}, stRectangle, 20, 30);
    // Reaches past the right edge: moved inside, whole.
    const TSampleCommentMemo* ellipse = AddMemo({"Peak"}, stEllipse, wm - 20, 60);
    // Another shape: text, no outline.
    const TSampleCommentMemo* other = AddMemo({"Note"}, stCircle, 100, 100);
    const TSampleCommentMemo* round = AddMemo({"Soft"}, stRoundRect, 200, 100);
    // The page corner of a memo: from rnd(999 x 0.07 + 1), 113.
    auto corner = [&](const TSampleCommentMemo* memo) {
        // The position is read back from the memo rather than taken from the arguments of AddMemo,
        // so the check holds for whatever the memo really stores.
        return TPoint(PageRound(sx * memo->ShapeLeft()) + 71,
                      PageRound(sy * memo->ShapeTop()) + 113);
    };
    TRecordingCanvas canvas(1000, 500);
    canvas.Font->SetSize(9);
    TRecordingCanvas m(1000, 500); // the memos' font: one point smaller
    m.Font->SetSize(8);
    const int lh = m.TextHeight("Rise");
    DrawCommentMemos(&canvas);

    const TPoint p1 = corner(rect);
    const int w1 = PageRound(1.4L * m.TextWidth("Rise")), h1 = PageRound(1.5L * 2 * lh);
    EXPECT_TRUE(Has(canvas, "Rectangle(" + At(p1.X, p1.Y) + "," + At(p1.X + w1, p1.Y + h1) + ")"));
    // Line 2 centred, below two gaps and a line; cut only at the plot's
    // edges, one pixel inside them.
    const int gap = PageRound((h1 - 2 * lh) / 3.0L);
    const int tx = p1.X + w1 / 2 - m.TextWidth("time") / 2, ty = p1.Y + 2 * gap + lh;
    EXPECT_TRUE(Has(canvas, "TextRect(" + At(71, ty) + "," + At(796, ty + lh) + "," + At(tx, ty) +
                                ",\"time\")"));

    const TPoint p2 = corner(ellipse);
    const int w2 = PageRound(1.7L * m.TextWidth("Peak")), h2 = PageRound(1.5L * lh);
    // Makes sure the ellipse really would pass the plot's right edge; otherwise the check of the
    // shifted position would prove nothing.
    ASSERT_GT(p2.X + w2, 797);
    EXPECT_TRUE(Has(canvas, "Ellipse(" + At(797 - w2, p2.Y) + "," + At(797, p2.Y + h2) + ")"));
    // Its text whole inside it.
    const int t2 = 797 - w2 + w2 / 2 - m.TextWidth("Peak") / 2;
    EXPECT_LT(t2 + m.TextWidth("Peak"), 796);
    // The first pair is the clip's left and top. The second joins the clip's bottom with the
    // text's x, following the argument order of TextRect.
    EXPECT_TRUE(Has(canvas, "TextRect(" + At(71, p2.Y + PageRound((h2 - lh) / 2.0L)) + ",796," +
                                At(p2.Y + PageRound((h2 - lh) / 2.0L) + lh, t2) + ","));

    const TPoint p3 = corner(other);
    EXPECT_FALSE(Has(canvas, "Rectangle(" + std::to_string(p3.X) + ","));
    EXPECT_TRUE(Has(canvas, "TextRect(" + At(71, p3.Y) + ",796," + At(p3.Y + lh, p3.X) + ","));
    const TPoint p4 = corner(round);
    const int h4 = PageRound(1.5L * lh);
    EXPECT_TRUE(Has(canvas, "RoundRect(" + At(p4.X, p4.Y) + "," +
                                At(p4.X + PageRound(1.4L * m.TextWidth("Soft")), p4.Y + h4) + "," +
                                At(PageRound(0.2L * h4), PageRound(0.2L * h4)) + ")"));
    EXPECT_EQ(canvas.Font->Size(), 9);
}

TEST_F(HardCopyScopeHost, MemoPointersAndEndMarks) {
    TCompleteDisplay* d = Window->Display;
    const int wm = d->MemoPaintBox->Width(), hm = d->MemoPaintBox->Height();
    const long double sx = 727.0L / wm, sy = 324.0L / hm;
    Services.asApplicationSetting->SetbColorHardcopy(true);
    TSampleCommentMemo* memo = AddMemo({"Edge"}, stRectangle, 100, 100);
    TPen pen;
    pen.Color = clBlue;
    memo->SetShapePen(pen);
    memo->SetLineStartPoint(spRight);
    memo->SetLineWidth(60);
    memo->SetLineHeight(0);
    memo->SetEndPointShape(epsArrow);
    TRecordingCanvas canvas(1000, 500);
    canvas.Font->SetSize(9);
    TRecordingCanvas m(1000, 500);
    m.Font->SetSize(8);
    const int lh = m.TextHeight("Edge");
    DrawCommentMemos(&canvas);
    const int x = PageRound(sx * memo->ShapeLeft()) + 71;
    const int y = PageRound(sy * memo->ShapeTop()) + 113;
    const int w = PageRound(1.4L * m.TextWidth("Edge")), h = PageRound(1.5L * lh);
    // The pointer's end is worked out in display pixels from the memo's displayed size and then
    // scaled, so it keeps pointing at the same spot of the trace. Its start is the side of the
    // page box, which has a size of its own.
    const TPoint side = MemoSideMiddle(spRight, memo->ShapeLeft(), memo->ShapeTop(),
                                       memo->ShapeWidth(), memo->ShapeHeight());
    const TPoint end(PageRound(sx * (side.X + 60)) + 71, PageRound(sy * side.Y) + 113);
    EXPECT_TRUE(Has(canvas, "MoveTo(" + At(x + w, y + h / 2) + ")"));
    EXPECT_TRUE(Has(canvas, "LineTo(" + At(end.X, end.Y) + ") pen=clBlue/1/psSolid"));
    // The head is built from the page start and end points, with lh / 4 as half its base and lh as
    // its text height.
    const auto head = ArrowHead(TPoint(x + w, y + h / 2), end, lh / 4, lh);
    EXPECT_TRUE(Has(canvas, "Polygon((" + At(head[0].X, head[0].Y) + "),(" +
                                At(head[1].X, head[1].Y) + "),(" + At(head[2].X, head[2].Y) +
                                "))"));

    // A memo placed beyond the plot (as a file may place it) moves inside
    // with its text; its pointer is cut at the plot's edge, and the end mark
    // outside is not drawn.
    memo->SetShapeLeft(wm + 50);
    memo->SetLineWidth(-wm - 200);
    canvas.Clear();
    DrawCommentMemos(&canvas);
    // The box is shifted left until its right edge meets 797. The top was not changed, so y from
    // above still holds.
    EXPECT_TRUE(Has(canvas, "Rectangle(" + At(797 - w, y) + "," + At(797, y + h) + ")"));
    EXPECT_TRUE(Has(canvas, "TextRect("));
    EXPECT_TRUE(Has(canvas, "MoveTo(" + At(797, y + h / 2) + ")"));
    EXPECT_TRUE(Has(canvas, "LineTo("));
    EXPECT_FALSE(Has(canvas, "Polygon("));
}

// Whole pages of the three windows on the recording canvas.
TEST_F(HardCopyScopeHost, WholePages) {
    Driver();
    Services.asApplicationSetting->SetbColorHardcopy(true);
    Services.asApplicationSetting->SetbSymbolsHardcopy(true);
    Services.Setting->SetmMeasureMode(mCh12);
    Services.MeasurementSetting->SetmMeasureMode(mCh12);
    Services.Setting->SetrmReferenceMode(rmRef1);
    Services.Setting->SetctScopeCursorType(ctLargeCursors);
    Services.Setting->SetShowChannel(1, true);
    // Hiding channel 2 must remove its trace but not its legend, which is why three legends are
    // still expected below.
    Services.Setting->SetShowChannel(2, false);
    AddMemo({"Note"}, stEllipse, 10, 10);
    TRecordingCanvas canvas(1000, 500);
    HardCopyPage.LegendOffset = 0;
    DrawHardCopy(&canvas);
    // Legends of Ch1, Ch2 (hidden channel: legend, no trace) and Ref1.
    EXPECT_TRUE(Has(canvas, "TextOut(" + std::to_string(HardCopyLayout.GraticuleLeft)));
    EXPECT_GT(HardCopyPage.LegendOffset, 0);
    int legends = 0;
    for (const auto& line : canvas.Lines())
        legends += line.find("Ch1     \")") != std::string::npos ||
                   line.find("Ch2     \")") != std::string::npos ||
                   line.find("Ref1    \")") != std::string::npos;
    EXPECT_EQ(legends, 3);
    EXPECT_TRUE(Has(canvas, "TextOut(823,"));    // values panel
    EXPECT_TRUE(Has(canvas, "TextRect("));       // memo
    EXPECT_TRUE(Has(canvas, "TextOut(10,491,")); // footer

    // XY with and without references.
    Services.Setting->SetmMeasureMode(mXY);
    Services.MeasurementSetting->SetmMeasureMode(mXY);
    Services.MeasurementSetting->SetlRecordLength(100);
    for (TReferenceMode refs : {rmNone, rmRef1}) {
        Services.Setting->SetrmReferenceMode(refs);
        canvas.Clear();
        DrawHardCopy(&canvas);
        EXPECT_EQ(Has(canvas, "TextOut(") && HardCopyPage.LegendOffset > 0, true);
    }

    // The recorder's and the spectrum analyzer's pages with their own displays.
    TTrans trans(nullptr);
    Services.Setting->SetmMeasureMode(mCh1);
    Services.Setting->SetctTransCursorType(ctLargeCursors);
    canvas.Clear();
    // Only the page set-up comes before DrawHardCopy here. The fixture's Page would also set the
    // fractions and draw a grid, so this order tests the drawing call on its own.
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyTrans, 1000, 500);
    DrawHardCopy(&canvas);
    EXPECT_TRUE(Has(canvas, "TextOut(10,491,"));
    TSpectrum spectrum(nullptr);
    canvas.Clear();
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopySpectrum, 1000, 500);
    DrawHardCopy(&canvas);
    EXPECT_TRUE(Has(canvas, "TextOut(10,491,"));
}

} // namespace
