// The hard-copy annotations' geometry without a canvas: markers, legend
// texts, clamps and clipped segments, memo boxes, arrow heads, the record
// bar, the footer text and the print preview's layout.
#include "components/commemo.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printpreview.h"
#include "platform/extctrls.h"

#include <gtest/gtest.h>

using namespace kardeno;

namespace {

using Pts = std::vector<TPoint>;

TEST(HardCopyGeometry, MarkerOutlines) {
    const TPoint c(100, 100);
    struct Case {
        int kind;
        int32_t s;
        TMarkerOutline::TKind outline;
        Pts points;
    } const cases[] = {
        {1, 4, TMarkerOutline::Lines, {{100, 104}, {100, 96}, {96, 100}, {104, 100}}},
        {2, 3, TMarkerOutline::Polygon, {{97, 97}, {103, 97}, {103, 103}, {97, 103}}},
        // s / 2 by integer division: 5 / 2 = 2.
        {3, 5, TMarkerOutline::Polygon, {{95, 102}, {105, 102}, {100, 95}}},
        {5, 4, TMarkerOutline::Lines, {{104, 104}, {96, 96}, {96, 104}, {104, 96}}},
        {6, 4, TMarkerOutline::Polygon, {{100, 104}, {96, 100}, {100, 96}, {104, 100}}},
        {7, 5, TMarkerOutline::Polygon, {{95, 98}, {105, 98}, {100, 105}}},
        // d = rnd(6) 6, e = rnd(4) 4, f = rnd(8) 8.
        {8,
         12,
         TMarkerOutline::Polygon,
         {{88, 106},
          {96, 106},
          {100, 112},
          {104, 106},
          {112, 106},
          {108, 100},
          {112, 94},
          {104, 94},
          {100, 88},
          {96, 94},
          {88, 94},
          {92, 100}}},
        // One corner straight up.
        {9, 10, TMarkerOutline::Polygon, {{106, 108}, {94, 108}, {90, 97}, {100, 90}, {110, 97}}},
    };
    for (const auto& c0 : cases) {
        const TMarkerOutline o = MarkerOutline(c0.kind, c, c0.s);
        EXPECT_EQ(o.Kind, c0.outline) << c0.kind;
        EXPECT_EQ(o.Points, c0.points) << c0.kind;
    }
    // Star with s = 7: d = rnd(3.5) 4, e = rnd(2.33) 2, f = rnd(4.67) 5.
    const TMarkerOutline star = MarkerOutline(8, c, 7);
    EXPECT_EQ(star.Points[0], TPoint(93, 104));
    EXPECT_EQ(star.Points[1], TPoint(98, 104));
    EXPECT_EQ(star.Points[5], TPoint(105, 100));
    const TMarkerOutline circle = MarkerOutline(4, c, 3);
    EXPECT_EQ(circle.Kind, TMarkerOutline::Ellipse);
    EXPECT_EQ(circle.Box, TRect(97, 97, 103, 103));
    EXPECT_EQ(MarkerOutline(10, c, 3).Kind, TMarkerOutline::None);

    // The size unit: gh div 200 for square, circle and cross, else div 160.
    for (int kind = 1; kind <= 9; ++kind) {
        const bool small = kind == 2 || kind == 4 || kind == 5;
        EXPECT_EQ(MarkerSize(kind, 324), small ? 1 : 2) << kind;
        EXPECT_EQ(MarkerSize(kind, 159), 0) << kind;
    }
}

TEST(HardCopyGeometry, LegendTexts) {
    struct Case {
        int kind;
        bool xy, symbols, colour;
        const char* text;
    } const cases[] = {
        {1, false, false, true, "- Ch1     "},
        {1, false, true, true, "  Ch1     "},
        {1, true, false, true, "- Live    "},
        {5, true, true, true, "  Ref     "},
        {6, true, false, true, "- Ref2    "},
        {8, false, false, false, "- Ref4    "},
        {4, false, true, false, "  Ch4     "},
        // Symbols on, colour off and XY: empty.
        {2, true, true, false, ""},
        {9, false, false, true, "- A+B     "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LegendText(c.kind, c.xy, c.symbols, c.colour, "A+B"), c.text) << c.kind;
    // Cut to 15 characters; the spectrum's math text is empty.
    EXPECT_EQ(LegendText(9, false, true, true, "Ch1 x Ch2 long"), "  Ch1 x Ch2 lon");
    EXPECT_EQ(LegendText(9, false, false, true, ""), "-      ");

    THardCopyLayout l;
    l.PageWidth = 1000;
    l.PlotTop = 50;
    l.PlotHeight = 450;
    l.LeftFraction = 0.07;
    // x = rnd(1000 x 0.07) + 12, y = rnd(0.863 x 450 + 50) + rnd(4.25 x 10).
    EXPECT_EQ(LegendPosition(l, 1, 12, 10), TPoint(82, 438 + 42));
    EXPECT_EQ(LegendPosition(l, 2, 0, 10).Y, 877 + 42);
}

TEST(HardCopyGeometry, ClampsAndClippedSegments) {
    bool clamped = false;
    EXPECT_EQ(ClampToRange(5, 0, 10, clamped), 5);
    EXPECT_FALSE(clamped);
    EXPECT_EQ(ClampToRange(10, 0, 10, clamped), 10);
    EXPECT_FALSE(clamped);
    EXPECT_EQ(ClampToRange(-1, 0, 10, clamped), 0);
    EXPECT_TRUE(clamped);
    clamped = false;
    EXPECT_EQ(ClampToRange(11, 0, 10, clamped), 10);
    EXPECT_TRUE(clamped);

    const TRect clip(70, 113, 797, 437);
    struct Case {
        TPoint a, b;
        bool drawn;
        TPoint ca, cb;
    } const cases[] = {
        {{50, 200}, {150, 200}, true, {70, 200}, {150, 200}},
        {{150, 200}, {900, 200}, true, {150, 200}, {797, 200}},
        // Both ends outside: nothing, even across the rectangle.
        {{0, 200}, {900, 200}, false, {}, {}},
        {{0, 0}, {900, 500}, false, {}, {}},
        // Inside, edges included: unchanged.
        {{70, 113}, {797, 437}, true, {70, 113}, {797, 437}},
        // Beyond the top, on a slope: the crossing with the top edge.
        {{200, 213}, {300, 13}, true, {200, 213}, {250, 113}},
        // Beyond two edges: the crossing that lies on the rectangle.
        {{700, 400}, {900, 500}, true, {700, 400}, {774, 437}},
    };
    for (const auto& c : cases) {
        TPoint a = c.a, b = c.b;
        EXPECT_EQ(ClipSegment(a, b, clip), c.drawn) << c.a.X << "," << c.a.Y;
        if (!c.drawn) continue;
        EXPECT_EQ(a, c.ca) << c.a.X << "," << c.a.Y;
        EXPECT_EQ(b, c.cb) << c.b.X << "," << c.b.Y;
    }
}

TEST(HardCopyGeometry, MemoBoxesSidesAndArrowHeads) {
    const TRect clip(70, 113, 797, 437);
    // Rectangle and rounded rectangle 1.4 w x 1.5 h, ellipse 1.7 w, others as measured.
    TMemoBox b = MemoBoxFor(stRectangle, 100, 150, 50, 20, clip);
    EXPECT_EQ(b.w, 70);
    EXPECT_EQ(b.h, 30);
    EXPECT_FALSE(b.bClamped);
    EXPECT_EQ(b.Clamped, TRect(100, 150, 170, 180));
    b = MemoBoxFor(stRoundRect, 100, 150, 45, 13, clip);
    EXPECT_EQ(b.w, 63);
    EXPECT_EQ(b.h, 20); // rnd(19.5) to even
    b = MemoBoxFor(stEllipse, 100, 150, 50, 20, clip);
    EXPECT_EQ(b.w, 85);
    b = MemoBoxFor(stCircle, 100, 150, 50, 20, clip);
    EXPECT_EQ(b.w, 50);
    EXPECT_EQ(b.h, 20);
    // An ellipse reaching past the right edge moves inside, whole, and so
    // does one past the bottom left corner.
    b = MemoBoxFor(stEllipse, 760, 150, 50, 20, clip);
    EXPECT_FALSE(b.bClamped);
    EXPECT_EQ(b.x, 797 - 85);
    EXPECT_EQ(b.Clamped, TRect(712, 150, 797, 180));
    b = MemoBoxFor(stRectangle, 50, 430, 50, 20, clip);
    EXPECT_EQ(TPoint(b.x, b.y), TPoint(70, 437 - 30));
    EXPECT_FALSE(b.bClamped);
    // Wider than the plot: it stays, its corners clamped.
    b = MemoBoxFor(stRectangle, 100, 150, 600, 20, clip);
    EXPECT_TRUE(b.bClamped);
    EXPECT_EQ(b.Clamped, TRect(100, 150, 797, 180));

    EXPECT_EQ(MemoSideMiddle(spLeft, 10, 20, 31, 11), TPoint(10, 25));
    EXPECT_EQ(MemoSideMiddle(spTop, 10, 20, 31, 11), TPoint(25, 20));
    EXPECT_EQ(MemoSideMiddle(spRight, 10, 20, 31, 11), TPoint(41, 25));
    EXPECT_EQ(MemoSideMiddle(spBottom, 10, 20, 31, 11), TPoint(25, 31));

    using Head = std::array<TPoint, 3>;
    // Level line from the left: base k back towards the start.
    EXPECT_EQ(ArrowHead({0, 50}, {100, 50}, 3, 12), (Head{{{100, 50}, {97, 47}, {97, 53}}}));
    EXPECT_EQ(ArrowHead({200, 50}, {100, 50}, 3, 12), (Head{{{100, 50}, {103, 47}, {103, 53}}}));
    // Vertical from below.
    EXPECT_EQ(ArrowHead({100, 200}, {100, 50}, 3, 12), (Head{{{100, 50}, {97, 53}, {103, 53}}}));
    // Oblique at 45 degrees: base centre lh/2 = 6 back, 3 either side.
    const Head h = ArrowHead({0, 0}, {100, 100}, 3, 12);
    EXPECT_EQ(h[0], TPoint(100, 100));
    // centre (95.76, 95.76); across (+-2.12, -+2.12).
    EXPECT_EQ(h[1], TPoint(98, 94));
    EXPECT_EQ(h[2], TPoint(94, 98));
}

TEST(HardCopyGeometry, RecordBar) {
    TRecordBarGeometry g = RecordBarGeometry(100, 30, 600, 20, 250, 1000, 2);
    EXPECT_EQ(g.bw, 500);
    EXPECT_EQ(g.m, 5);
    ASSERT_TRUE(g.bVisible);
    EXPECT_EQ(g.VisibleLeft, 227); // 105 + rnd(122.5)
    EXPECT_EQ(g.VisibleWidth, 245);
    EXPECT_EQ(RecordBarX(g, 1000 - 500, 1000), 350);
    EXPECT_EQ(RecordBarX(g, 0, 1000), 105);
    // A length or gain of 0 from a settings file: no visible part.
    EXPECT_FALSE(RecordBarGeometry(100, 30, 600, 20, 250, 0, 2).bVisible);
    EXPECT_FALSE(RecordBarGeometry(100, 30, 600, 20, 250, 1000, 0).bVisible);
    EXPECT_EQ(RecordBarX(RecordBarGeometry(100, 30, 600, 20, 0, 0, 1), 10, 0), 105);
}

TEST(HardCopyGeometry, FooterTexts) {
    const std::string base = "Kardeno  KX520  v0.1  ";
    // The expected text: base and a serial part, or the fixed word.
    struct Case {
        bool found;
        int type;
        uint32_t serial;
        const char* serialPart; // nullptr: the fixed word
    } const cases[] = {
        {true, 9, 1234, "S/N 1234 "}, {true, 1, 7, "S/N 7 "},    {true, 17, 7, "S/N 7 "},
        {true, 23, 7, "S/N 7 "},      {true, 2, 1234, nullptr},  {true, 8, 1234, nullptr},
        {true, 16, 1234, nullptr},    {true, 24, 1234, nullptr}, {true, 9, 0, ""},
        {false, 2, 1234, ""},
    };
    for (const auto& c : cases) {
        const std::string expected =
            c.serialPart ? base + c.serialPart : std::string(HardCopyFixedFooter);
        EXPECT_EQ(HardCopyFooterText("Kardeno", "KX520", "v0.1", "S/N ", c.found,
                                     static_cast<uint8_t>(c.type), c.serial),
                  expected)
            << c.type << " " << c.serial;
    }
    // The first piece at most 32 characters, the whole at most 100.
    const std::string longText(40, 'a');
    const std::string t =
        HardCopyFooterText(longText, "M", std::string(40, 'b'), longText, true, 9, 5);
    EXPECT_EQ(t.substr(0, 32), longText.substr(0, 32));
    EXPECT_EQ(t[32], 'M');
    EXPECT_EQ(t.size(), 100u);
    // The program's own texts name it once: its name and version begin with
    // its title, which the footer then leaves out.
    EXPECT_EQ(HardCopyFooterText("Kardeno", "KX520 AWG", "Kardeno 0.1", "S/N ", true, 9, 12),
              "KX520 AWG  Kardeno 0.1  S/N 12 ");
}

TEST(HardCopyGeometry, PreviewGeometry) {
    EXPECT_EQ(PreviewClientSize(200, 100), (TSize{282, 230}));
    EXPECT_EQ(PreviewClientSize(300, 100), (TSize{300, 230}));
    EXPECT_EQ(PreviewClientSize(500, 400), (TSize{500, 400}));
    // Wide: the height limits, the width follows.
    EXPECT_EQ(PreviewPaintBoxRect(1000, 400), Bounds(20, 40, 481, 340));
    // Tall: the width limits.
    EXPECT_EQ(PreviewPaintBoxRect(600, 800), Bounds(20, 40, 560, 396));
    EXPECT_EQ(PreviewPaintBoxRect(1000, 707), Bounds(20, 40, 915, 647));
}

} // namespace
