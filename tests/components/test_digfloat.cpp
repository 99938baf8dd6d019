#include "support_components.h"

#include "components/digfloat.h"
#include "components/digset.h"
#include "platform/bitmap.h"
#include "platform/raster.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kardeno;
using kardeno::test::Snapshot;

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

// A cell as a character: shown ones as they are, hidden ones in brackets,
// the blank as "_".
std::string CellText(char c, bool visible) {
    const std::string ch(1, c == ' ' ? '_' : c);
    return visible ? ch : "[" + ch + "]";
}

std::string SignText(char value, bool visible, int at, TArrowType arrow) {
    return CellText(value, true) + (visible ? "v" : "h") + "@" + std::to_string(at) +
           (arrow == atLeft    ? "<"
            : arrow == atRight ? ">"
                               : "");
}

// "sign digits": the sign's character, v(isible) or h(idden), "@" the
// position whose Left it takes (0: the far left), "<" a left arrow; then the
// digit cells with the point where it stands.
std::string PlanText(const TNumberPlan& plan, int total) {
    std::string s = SignText(plan.SignValue, plan.SignVisible, plan.SignAt, plan.SignArrow) + " ";
    for (int p = 2; p <= total + 1; ++p) {
        if (plan.PointVisible && p == plan.PointBefore) s += ".";
        const TDigitCellPlan& c = plan.Cells[static_cast<size_t>(p)];
        s += CellText(c.Value, c.Visible);
    }
    return s;
}

// The same read from a read-out's cells.
std::string ShownText(const TDigitFloat& r) {
    const TEightSegment* sign = r.Digit(1);
    int at = 0;
    for (int p = 2; p <= r.TotalNumberOfDigits() + 1 && sign->Left() != 0; ++p)
        if (r.Digit(p)->Left() == sign->Left()) at = p;
    std::string s = SignText(sign->Value(), sign->Visible(), at, sign->Arrow()) + " ";
    for (int p = 2; p <= r.TotalNumberOfDigits() + 1; ++p) {
        const TDotsSegment* point = r.DecimalPoint();
        if (point->Visible() && point->Left() + point->Width() == r.Digit(p)->Left()) s += ".";
        s += CellText(r.Digit(p)->Value(), r.Digit(p)->Visible());
    }
    return s;
}

// ------------------------------------------------------------ planning

TEST(ReadOutPlanning, NumberModeCases) {
    struct Case {
        Extended Value;
        int Total, After;
        bool Erase, Plus;
        const char* Want;
    } cases[] = {
        {12.34L, 6, 2, true, false, "+h@3 [0][0]12.34"},
        {-12.34L, 6, 2, true, false, "-v@3 [0][0]12.34"},
        {0.5L, 6, 2, true, false, "+h@4 [0][0][0]0.50"},
        {-12.34L, 6, 2, false, false, "-v@0 0012.34"},
        {12.34L, 6, 2, true, true, "+v@3 [0][0]12.34"},
        {12.34L, 6, 2, false, true, "+v@0 0012.34"},
        {12345.67L, 6, 2, true, false, "+v@0< 2345.67"}, // overflow: lowest digits
        {-12345.67L, 6, 2, true, false, "-v@0< 2345.67"},
        {-1234.5L, 6, 2, true, false, "-v@0 1234.50"}, // only the minus left over
        {-123, 3, 0, true, false, "-v@0 123"},
        {123, 3, 0, true, false, "+h@0 123"},               // leading digit in the first cell
        {-12, 3, 0, true, false, "-v@2 [0]12"},             // minus on the first cell's place
        {9.999L, 6, 2, true, false, "+h@3 [0][0]10.00"},    // rounds up a digit
        {-0.001L, 6, 2, true, false, "+h@4 [0][0][0]0.00"}, // rounds to zero: no sign
        {0, 1, 0, true, false, "+h@0 0"},
        {NaN, 6, 2, true, false, "_v@0 ______"},
        {Inf, 6, 2, true, false, "+v@0< ______"},
        {-Inf, 6, 2, true, true, "-v@0< ______"},
        {1e20L, 6, 2, true, false, "+v@0< ______"}, // beyond 18 digits: no text taken
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanText(PlanNumber(c.Value, c.Total, c.After, c.Erase, c.Plus), c.Total), c.Want)
            << static_cast<double>(c.Value) << " total " << c.Total << " after " << c.After;
}

TEST(ReadOutPlanning, VisibleLimit) {
    struct Case {
        Extended Value;
        int After;
        bool Text;
        int Want;
    } cases[] = {
        {12.34L, 2, false, 15}, // "12.34": k = 3
        {-12.34L, 2, false, 15},
        {5, 0, false, 0}, // no separator
        {1.5L, 0, false, 18},
        {NaN, 2, false, 0},
        {Inf, 0, false, 0},
        {1.5L, 0, true, 0},
        {123456789012.5L, 10, false, 0}, // negative m
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisibleLimit(c.Value, c.After, c.Text), c.Want) << static_cast<double>(c.Value);
}

// ------------------------------------------------------------ the read-out

class ReadOut : public kardeno::test::ComponentFixture {
protected:
    TDigitFloat* Make(int total = 6, int after = 2) {
        auto* r = new TDigitFloat(Host);
        r->SetParent(Host);
        r->SetLeft(10);
        r->SetTop(10);
        r->SetTotalNumberOfDigits(total);
        r->SetNumberOfDigitsAfterSeparator(after);
        return r;
    }
    // The digit cells' Lefts (the sign moves with the value).
    static std::vector<int> Lefts(const TDigitFloat& r) {
        std::vector<int> out;
        for (int p = 2; p <= r.TotalNumberOfDigits() + 1; ++p)
            out.push_back(r.Digit(p)->Left());
        return out;
    }
};

TEST_F(ReadOut, NewReadOutHasOneDigitAndIs34By24) {
    auto* r = new TDigitFloat(Host);
    EXPECT_EQ(r->TotalNumberOfDigits(), 1);
    EXPECT_EQ(r->Width(), 34);
    EXPECT_EQ(r->Height(), 24);
    EXPECT_EQ(Lefts(*r), (std::vector<int>{19}));
    EXPECT_EQ(r->Digit(1)->Left(), 0);
    EXPECT_EQ(r->Digit(3), nullptr);
    EXPECT_EQ(r->Scale(), 1.0L);
    EXPECT_TRUE(r->SlashedZeros());
    EXPECT_EQ(r->BackgroundColor(), clBlack);
}

TEST_F(ReadOut, LayoutByWidth) {
    struct Case {
        int Total, Width;
        int WantCell, WantGap, WantWidth, WantHeight;
    } cases[] = {
        {7, 148, 15, 4, 148, 24},                           // exactly the nominal width
        {6, 129, 15, 4, 129, 24}, {7, 100, 15, 4, 148, 24}, // narrower than nominal: nominal cells
        {7, 296, 30, 8, 296, 48},                           // twice the nominal
        {5, 200, 27, 7, 197, 43},                           // k = 200 / 110
    };
    for (const Case& c : cases) {
        auto* r = Make(c.Total, 0);
        r->SetWidth(c.Width);
        EXPECT_EQ(r->Digit(2)->Width(), c.WantCell) << c.Total << " at " << c.Width;
        EXPECT_EQ(r->Digit(3)->Left() - r->Digit(2)->Left() - r->Digit(2)->Width(), c.WantGap)
            << c.Total << " at " << c.Width;
        EXPECT_EQ(r->DecimalPoint()->Width(), c.WantGap);
        EXPECT_EQ(r->Width(), c.WantWidth) << c.Total << " at " << c.Width;
        EXPECT_EQ(r->Height(), c.WantHeight) << c.Total << " at " << c.Width;
        r->Free();
    }
}

TEST_F(ReadOut, LayoutByHeightAndBySizeMessage) {
    auto* r = Make(5, 0);
    r->SetHeight(40); // cells 25, gaps 4 * 40 / 24 -> 7
    EXPECT_EQ(Lefts(*r), (std::vector<int>{32, 64, 96, 128, 160}));
    EXPECT_EQ(r->Digit(2)->Height(), 40);
    EXPECT_EQ(r->DecimalPoint()->Height(), 40);
    EXPECT_EQ(r->Width(), 185);
    EXPECT_EQ(r->Height(), 40);
    r->SetHeight(10); // raised to 24; the gap scales back to 4
    EXPECT_EQ(r->Height(), 24);
    EXPECT_EQ(r->Width(), 110);
    // A size from elsewhere: width first, then the height decides.
    r->SetBounds(10, 10, 300, 40);
    EXPECT_EQ(r->Width(), 185);
    EXPECT_EQ(r->Height(), 40);
    // DigitWidth is recorded only.
    r->SetDigitWidth(30);
    EXPECT_EQ(r->DigitWidth(), 30);
    r->SetDigitWidth(10);
    EXPECT_EQ(r->DigitWidth(), 30);
    EXPECT_EQ(r->Digit(2)->Width(), 25);
}

// The voltmeter's "High" status on a read-out with decimals: H, I, G, H in
// letters the eye reads as such (not "H19H"), and no decimal point after
// them, also when the read-out is shown again.
TEST_F(ReadOut, StatusTextReadsAsLettersWithoutAPoint) {
    auto* r = Make(6, 3);
    r->SetValue(0.354L);
    r->SetText("High");
    r->SetVisible(false);
    r->SetVisible(true);
    auto lit = [](const TEightSegment* cell) {
        std::string out;
        for (int i = 1; i <= 8; ++i)
            if (cell->SegmentOn(i)) out += i == 8 ? '+' : static_cast<char>('a' + i - 1);
        return out;
    };
    const char* const want[] = {"bcefg", "ad+", "acdef", "bcefg"};
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(lit(r->Digit(p)), want[p - 1]) << p;
    EXPECT_FALSE(r->DecimalPoint()->Visible());
    r->SetText("");
    EXPECT_TRUE(r->DecimalPoint()->Visible()) << "the number brings its point back";
}

TEST_F(ReadOut, CellsShowTheValueTextAndLimits) {
    auto* r = Make(6, 2);
    r->SetValue(12.34L);
    EXPECT_EQ(ShownText(*r), "+h@3 [0][0]12.34");
    r->SetValue(-12.34L);
    EXPECT_EQ(ShownText(*r), "-v@3 [0][0]12.34");
    r->SetEraseLeadingZeros(false);
    EXPECT_EQ(ShownText(*r), "-v@0 0012.34");
    r->SetEraseLeadingZeros(true);
    r->SetValue(12345.67L);
    EXPECT_EQ(ShownText(*r), "+v@0< 2345.67");

    // A text shows without the overflow mark of the value before; the value
    // brings it back.
    r->SetText("Err");
    EXPECT_EQ(ShownText(*r), "Ev@0 RR____");
    EXPECT_FALSE(r->DecimalPoint()->Visible());
    EXPECT_EQ(r->Digit(1)->Arrow(), atNone);
    r->SetText("");
    EXPECT_EQ(ShownText(*r), "+v@0< 2345.67");

    // NaN and infinities draw without an exception and never from their text.
    r->SetValue(NaN);
    EXPECT_EQ(ShownText(*r), "_v@0 ______");
    r->SetValue(Inf);
    EXPECT_EQ(ShownText(*r), "+v@0< ______");
    r->SetValue(-Inf);
    EXPECT_EQ(ShownText(*r), "-v@0< ______");
    r->SetValue(1.5L);
    EXPECT_EQ(ShownText(*r), "+h@4 [0][0][0]1.50");

    auto* t = Make(3, 0);
    t->SetValue(-123);
    EXPECT_EQ(ShownText(*t), "-v@0 123");
}

TEST_F(ReadOut, DigitCountLimits) {
    auto* r = Make(7, 2);
    r->SetNumberOfDigitsAfterSeparator(7); // raises Total by 5 first
    EXPECT_EQ(r->TotalNumberOfDigits(), 12);
    EXPECT_EQ(r->NumberOfDigitsAfterSeparator(), 7);
    EXPECT_EQ(r->Scale(), 1e7L);
    ASSERT_NE(r->Digit(13), nullptr);
    EXPECT_EQ(r->Digit(14), nullptr);

    auto* s = Make(7, 2);
    s->SetNumberOfDigitsAfterSeparator(17); // Total would be 22: refused
    EXPECT_EQ(s->TotalNumberOfDigits(), 7);
    EXPECT_EQ(s->NumberOfDigitsAfterSeparator(), 2);
    EXPECT_EQ(s->Scale(), 100);
    for (int n : {19, 0, -1, 2, 1}) { // above 18, below 1, not above After
        s->SetTotalNumberOfDigits(n);
        EXPECT_EQ(s->TotalNumberOfDigits(), 7) << n;
    }
    s->SetNumberOfDigitsAfterSeparator(-1);
    EXPECT_EQ(s->NumberOfDigitsAfterSeparator(), 2);
    s->SetTotalNumberOfDigits(18);
    EXPECT_NE(s->Digit(19), nullptr);
    s->SetTotalNumberOfDigits(3);
    EXPECT_EQ(s->Digit(5), nullptr);
    s->SetValue(1.25L);
    EXPECT_EQ(ShownText(*s), "+h@0 1.25");
}

TEST_F(ReadOut, RedrawRuleMeasuresFromTheValueLastDrawn) {
    auto* r = Make(6, 2);
    int changes = 0;
    r->OnChange = [&](TObject*) { ++changes; };
    r->SetValue(1.004L);
    EXPECT_EQ(r->DrawnValue(), 1.004L);
    r->SetValue(1.0049L); // 0.09 of a unit: redraws
    EXPECT_EQ(r->DrawnValue(), 1.0049L);
    r->SetValue(1.0051L); // 0.02 from the drawn value: OnChange only
    EXPECT_EQ(r->DrawnValue(), 1.0049L);
    EXPECT_EQ(ShownText(*r), "+h@4 [0][0][0]1.00");
    EXPECT_EQ(changes, 3);
    r->SetValue(1.0051L); // unchanged: nothing
    EXPECT_EQ(changes, 3);

    // Small steps add up: the cells follow.
    r->SetValue(1.0L);
    changes = 0;
    Extended x = 1.0L;
    for (int i = 0; i < 250; ++i) {
        x += 0.0004L;
        r->SetValue(x);
    }
    EXPECT_EQ(changes, 250);
    EXPECT_EQ(ShownText(*r), "+h@4 [0][0][0]1.10");

    // To and from values that are not finite always redraw; NaN equals NaN.
    changes = 0;
    r->SetValue(NaN);
    r->SetValue(NaN);
    EXPECT_EQ(changes, 1);
    r->SetValue(1.1L);
    EXPECT_EQ(ShownText(*r), "+h@4 [0][0][0]1.10");
}

TEST_F(ReadOut, VisibleKeepsErasedZerosHidden) {
    auto* r = Make(6, 0);
    r->SetValue(12);
    EXPECT_EQ(ShownText(*r), "+h@5 [0][0][0][0]12");
    r->SetVisible(true);
    EXPECT_EQ(ShownText(*r), "+h@5 [0][0][0][0]12");
    r->SetVisible(false);
    EXPECT_FALSE(r->Visible());
    EXPECT_EQ(ShownText(*r), "+h@5 [0][0][0][0][1][2]");

    // Near zero: a plain zero with the decimals, also when hidden with
    // another value and shown again.
    auto* z = Make(5, 2);
    for (Extended v : {0.0L, 1e-5L, -1e-5L, 0.001L, -0.004L}) {
        z->SetValue(123.25L);
        z->SetVisible(false);
        z->SetValue(v);
        z->SetVisible(true);
        EXPECT_EQ(ShownText(*z), "+h@3 [0][0]0.00") << static_cast<double>(v);
    }

    auto* f = Make(6, 1);
    f->SetValue(12.5L); // m = 16: no digit cell of six follows Visible
    f->SetVisible(false);
    EXPECT_EQ(ShownText(*f), "+h@4 [0][0][0]12.5");

    // The overflow mark stays, and NaN keeps its point hidden.
    f->SetValue(123456.5L);
    f->SetVisible(true);
    EXPECT_EQ(ShownText(*f), "+v@0< 23456.5");
    f->SetValue(NaN);
    f->SetVisible(true);
    EXPECT_EQ(ShownText(*f), "_v@0 ______");
}

// What changes while the read-out is hidden shows once it is shown again.
TEST_F(ReadOut, ChangesWhileHiddenShowWhenShownAgain) {
    auto* r = Make(6, 2);
    r->SetValue(1.25L);
    Settle();
    r->TControl::SetVisible(false);
    r->SetValue(-876.5L);
    r->SetEnabledColor(clYellow);
    r->TControl::SetVisible(true);
    Settle();
    const auto shown = Snapshot(r);
    r->Repaint();
    EXPECT_EQ(shown, Snapshot(r));
    EXPECT_EQ(ShownText(*r), "-v@2 [0]876.50");
}

TEST_F(ReadOut, SettingsReachTheCells) {
    auto* r = Make(4, 1);
    r->SetLineWidth(2);
    EXPECT_EQ(r->LineWidth(), 2);
    EXPECT_EQ(r->Digit(5)->LineWidth(), 2);
    EXPECT_EQ(r->Digit(1)->LineWidth(), 0); // the sign keeps its own
    r->SetSlashedZeros(false);
    EXPECT_FALSE(r->Digit(1)->SlashedZero());
    EXPECT_FALSE(r->Digit(5)->SlashedZero());
    r->SetEnabledColor(clLime);
    r->SetDisabledColor(clBlack);
    EXPECT_EQ(r->EnabledColor(), clLime);
    EXPECT_EQ(r->Digit(3)->DisabledColor(), clBlack);
    EXPECT_EQ(r->DecimalPoint()->EnabledColor(), clLime);
    r->SetTotalNumberOfDigits(6); // new cells copy the sign's colours
    EXPECT_EQ(r->Digit(7)->EnabledColor(), clLime);
    EXPECT_EQ(r->Digit(7)->DisabledColor(), clBlack);
    r->SetBackgroundColor(clNavy);
    EXPECT_EQ(r->Color(), clNavy);
    EXPECT_EQ(r->Digit(7)->BackgroundColor(), clNavy);
    r->SetDotRadius(1);
    EXPECT_EQ(r->DotRadius(), 1);
    r->SetEnabled(false);
    EXPECT_FALSE(r->Digit(4)->Enabled());
    EXPECT_FALSE(r->DecimalPoint()->Enabled());

    auto* z = Make(3, 0);
    z->SetDotRadius(1); // no decimals: not taken
    EXPECT_EQ(z->DotRadius(), 0);

    TDigitSettings settings(z);
    int changes = 0;
    settings.OnChange = [&](TObject*) { ++changes; };
    settings.SetDigitWidth(10); // refused by the read-out, reported all the same
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(settings.DigitWidth(), 15);
    settings.SetTotalNumberOfDigits(3); // unchanged
    EXPECT_EQ(changes, 1);
    settings.SetNumberOfDigitsAfterSeparator(1);
    EXPECT_EQ(z->NumberOfDigitsAfterSeparator(), 1);
    EXPECT_EQ(changes, 2);
}

// Updates draw only the cells that changed, and the picture they leave is
// the one a full repaint makes.
TEST_F(ReadOut, UpdatesDrawTheChangedCellsAndMatchAFullRepaint) {
    auto* r = Make(6, 2);
    r->SetEnabledColor(clLime);
    Settle();
    r->SetValue(12.34L);
    Settle();
    auto counts = [&] {
        std::vector<uint64_t> out;
        for (int p = 1; p <= 7; ++p)
            out.push_back(r->Digit(p)->DrawCount());
        return out;
    };
    std::vector<uint64_t> before = counts();
    r->SetValue(12.35L);
    std::vector<uint64_t> after = counts();
    for (int p = 1; p <= 7; ++p)
        EXPECT_EQ(after[static_cast<size_t>(p - 1)] - before[static_cast<size_t>(p - 1)],
                  p == 7 ? 1u : 0u)
            << "position " << p;
    EXPECT_FALSE(r->NeedsPaint());

    const Extended values[] = {12.36L,    -12.36L, -2.36L, 2.36L, 102.5L, -1.5L, 0.0L,
                               99999.99L, -0.25L,  NaN,    7.77L, Inf,    3.0L};
    int incremental = 0;
    for (Extended v : values) {
        r->SetValue(v);
        if (r->NeedsPaint())
            Settle();
        else
            ++incremental;
        const auto drawn = Snapshot(r);
        r->Repaint();
        const auto full = Snapshot(r);
        EXPECT_EQ(drawn, full) << static_cast<double>(v) << ": "
                               << ::testing::PrintToString(Differences(drawn, full));
    }
    EXPECT_GE(incremental, 6); // most changes need no repaint at all
}

// Lime on black with a black disabled colour, showing -12.34: lime exactly
// in the lit segments' polygons and the decimal dot.
TEST_F(ReadOut, RendersOnlyTheLitSegmentsAndTheDot) {
    auto* r = Make(6, 2);
    r->SetEnabledColor(clLime);
    r->SetDisabledColor(clBlack);
    r->SetValue(-12.34L);
    Settle();

    TBitmap want(r->Width(), r->Height());
    TCanvas* c = want.Canvas;
    c->Brush->Color = clBlack;
    c->FillRect(Rect(0, 0, r->Width(), r->Height()));
    c->Pen->Color = clLime;
    c->Brush->Color = clLime;
    auto lit = [&](const TEightSegment* cell) {
        const TSegmentSet on = EightSegmentGlyph(cell->Value(), true);
        const auto shapes =
            SegmentShapes(cell->Left(), cell->Top(), cell->Width(), cell->Height(), 0);
        for (int i = 1; i <= 7; ++i)
            if (on & SegmentBit(i))
                c->Polygon(shapes[static_cast<size_t>(i - 1)].Points.data(),
                           shapes[static_cast<size_t>(i - 1)].Count);
    };
    for (int p = 4; p <= 7; ++p)
        lit(r->Digit(p));
    lit(r->Digit(1)); // "-" at position 3's place
    EXPECT_EQ(r->Digit(1)->Left(), r->Digit(3)->Left());
    const TDotsSegment* dot = r->DecimalPoint();
    c->Ellipse(DotBoxes(dot->Left(), dot->Top(), dot->Width(), dot->Height(), 0, 0).Bottom);

    const auto shown = Snapshot(r);
    int limePixels = 0;
    for (int y = 0; y < r->Height(); ++y)
        for (int x = 0; x < r->Width(); ++x) {
            EXPECT_EQ(shown.At(x, y), c->Pixels(x, y)) << x << "," << y;
            limePixels += shown.At(x, y) == clLime;
        }
    EXPECT_GT(limePixels, 100);
}

// A reading that changes its decimals with its value (a frequency passing
// the kilo step: 998.67 Hz, 1.00134 kHz) moves the point at once with the
// digits it draws: the picture never holds the new digits with the point
// where the old decimals had it (1001.34 for 1.00134), not even before the
// next paint.
TEST_F(ReadOut, APointThatMovesWithTheDigitsDrawsAtOnce) {
    auto* r = Make(6, 2);
    r->SetEnabledColor(clLime);
    r->SetDisabledColor(clBlack);
    r->SetValue(998.67L);
    Settle();
    const struct {
        int After;
        Extended Value;
    } steps[] = {{5, 1.00134L}, {2, 998.00L}, {5, 1.00200L}, {2, 1000.00L}, {5, 1.00134L},
                 {0, 7.0L},     {3, 12.5L},   {3, NaN},      {2, 0.5L}};
    for (const auto& s : steps) {
        r->SetNumberOfDigitsAfterSeparator(s.After);
        r->SetValue(s.Value);
        const auto drawn = Snapshot(r);
        r->Repaint();
        const auto full = Snapshot(r);
        EXPECT_EQ(drawn, full) << s.After << " decimals, " << static_cast<double>(s.Value) << ": "
                               << ::testing::PrintToString(Differences(drawn, full));
    }
    r->SetText("Err");
    const auto drawn = Snapshot(r);
    r->Repaint();
    EXPECT_EQ(drawn, Snapshot(r)) << "a text after a number";
}

TEST_F(ReadOut, APressOnACellArrivesInReadOutCoordinates) {
    auto* r = Make(6, 2);
    r->SetEraseLeadingZeros(false);
    Settle();
    std::vector<TPoint> presses;
    r->OnMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int x, int y) {
        EXPECT_EQ(sender, r);
        presses.push_back(TPoint(x, y));
    };
    const TEightSegment* cell = r->Digit(3);
    kardeno::test::MouseAt(Host, QEvent::MouseButtonPress,
                           TPoint(r->Left() + cell->Left() + 3, r->Top() + cell->Top() + 5));
    kardeno::test::MouseAt(Host, QEvent::MouseButtonRelease,
                           TPoint(r->Left() + cell->Left() + 3, r->Top() + cell->Top() + 5));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], TPoint(cell->Left() + 3, cell->Top() + 5));
}

} // namespace
