/*
 * Checks how comment memos keep their place on a signal while the display around them changes, and
 * how they are saved and loaded. The mapping and re-anchoring functions are tested first, as pure
 * arithmetic. The MemoComponent tests then drive the same rules through the component's property
 * setters, where each change moves the memos from the last usable mapping to the new one. The
 * MemoFiles tests write memos to an ini file and read them into components of the same or another
 * width. The last test keeps the stored fuzz seeds equal to what the writer produces.
 */
#include "support_components.h"

#include "components/cmemcomp.h"
#include "platform/inifiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kardeno;
using kardeno::test::DataFile;

namespace {

// ------------------------------------------------------------ mapping

// Sets every mapping property as a display does right after creation: offsets
// 0, gains 1, 1000 samples, range 8, and the screen size.
void SetUpMapping(TCommentMemoComponent& c, int width, int height) {
    // The setters run one after the other, so the component passes through mappings that are not
    // complete yet. A memo that was placed before must not move during this;
    // FirstValuesMoveNothing relies on it.
    c.SetHorizontalOffset(0);
    c.SetHorizontalGain(1);
    c.SetVerticalOffset(0);
    c.SetVerticalGain(1);
    c.SetTotalSamples(1000);
    c.SetSensitivity(8);
    c.SetScreenHeight(height);
    c.SetScreenWidth(width);
}

TEST(MemoMapping, ColumnsAndRowsRoundTrip) {
    // The drawable width is Width - 2 = 600 pixels. Column 300 is half of it, 500 of 1000 samples,
    // which gain 2 reduces to 250; with the offset of 100 that is sample 350.
    const THorizontalMapping h{602, 1000, 2, 100};
    EXPECT_NEAR(static_cast<double>(SampleAtColumn(h, 300)), 350, 1e-12);
    EXPECT_NEAR(static_cast<double>(ColumnOfSample(h, SampleAtColumn(h, 123.25L))), 123.25, 1e-12);
    // The middle row stands for 0 on the screen. Taking off the offset of 1 and dividing by the
    // gain of 2 gives the value -0.5.
    const TVerticalMapping v{402, 8, 2, 1};
    EXPECT_NEAR(static_cast<double>(ValueAtRow(v, 200)), -0.5, 1e-12); // the middle row
    EXPECT_NEAR(static_cast<double>(RowOfValue(v, ValueAtRow(v, 17.5L))), 17.5, 1e-12);

    // A mapping can be used when at least one pixel is left after the two border pixels, so width
    // 3 passes and 2 does not, and when the samples and the gain are positive and finite. These
    // are the conditions for dividing by them in the conversions.
    struct Case {
        THorizontalMapping H;
        bool Want;
    } cases[] = {
        {{602, 1000, 1, 0}, true},         {{3, 1, 0.5L, 7}, true},
        {{2, 1000, 1, 0}, false},          {{602, 0, 1, 0}, false},
        {{602, 1000, 0, 0}, false},        {{602, 1000, -1, 0}, false}, // not yet set
        {{602, 1000, 1, -1}, false},       {{602, 1000, NAN, 0}, false},
        {{602, 1000, INFINITY, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsable(c.H), c.Want) << c.H.Width << " " << c.H.Samples << " " << c.H.Gain;
    // Unlike the horizontal offset, the vertical one may be negative, but not so far off that the
    // rows become unmanageable, as the last check shows.
    EXPECT_TRUE(IsUsable(TVerticalMapping{402, 8, 1, -50}));
    EXPECT_FALSE(IsUsable(TVerticalMapping{402, 0, 1, 0}));
    EXPECT_FALSE(IsUsable(TVerticalMapping{2, 8, 1, 0}));
    EXPECT_FALSE(IsUsable(TVerticalMapping{402, 8, 0, 0}));
    EXPECT_FALSE(IsUsable(TVerticalMapping{402, 8, 1, -100000000}));
}

// A memo whose pointer starts 10 pixels inside its box: from the top of a box
// 22 wide, or from the left side of a box 22 high.
TMemoAnchor Anchor(Extended left, Extended top, Extended width, Extended height, int start) {
    // LineStartPoint is the pointer's distance from the box's corner along the side it leaves, so
    // with spTop the pointer ends at column left + start + width, and with spLeft at row top +
    // start + height.
    TMemoAnchor a;
    a.ShapeLeft = left;
    a.ShapeTop = top;
    a.LineWidth = width;
    a.LineHeight = height;
    a.LineStartPoint = start;
    a.ShapeWidth = 22;
    a.ShapeHeight = 22;
    return a;
}

// Two points are tied to samples: the box's left edge and the pointer's end. The box keeps its
// size and the line width takes up the difference. For half the width, the left edge goes from 100
// to 50 and the end from 100 + 10 + 40 = 150 to 75, which leaves 75 - 50 - 10 = 15. With spLeft
// the pointer starts on the edge itself, so there the 10 is not part of the sum.
TEST(MemoReanchor, Horizontal) {
    struct Case {
        const char* What;
        THorizontalMapping From, To;
        TMemoAnchor Memo;
        Extended Left, Width;
    } cases[] = {
        {"half the width",
         {602, 1000, 1, 0},
         {302, 1000, 1, 0},
         Anchor(100, 0, 40, 5, spTop),
         50,
         15},
        {"zoom x2", {1002, 1000, 1, 0}, {1002, 1000, 2, 0}, Anchor(100, 0, 40, 5, spTop), 200, 90},
        // A vertical pointer keeps its end on its sample: end column 220.
        {"zoom x2, vertical pointer",
         {1002, 1000, 1, 0},
         {1002, 1000, 2, 0},
         Anchor(100, 0, 0, 30, spTop),
         200,
         10},
        {"scroll", {1002, 1000, 1, 0}, {1002, 1000, 1, 100}, Anchor(100, 0, 40, 5, spTop), 0, 40},
        {"more samples",
         {1002, 1000, 1, 0},
         {1002, 2000, 1, 0},
         Anchor(100, 0, 40, 5, spLeft),
         50,
         20},
    };
    for (const Case& c : cases) {
        const TMemoAnchor out = ReanchorHorizontal(c.Memo, c.From, c.To);
        EXPECT_NEAR(static_cast<double>(out.ShapeLeft), static_cast<double>(c.Left), 1e-9)
            << c.What;
        EXPECT_NEAR(static_cast<double>(out.LineWidth), static_cast<double>(c.Width), 1e-9)
            << c.What;
    }
    // Zooming back undoes it.
    const TMemoAnchor there =
        ReanchorHorizontal(Anchor(100, 0, 0, 30, spTop), {1002, 1000, 1, 0}, {1002, 1000, 2, 0});
    const TMemoAnchor back = ReanchorHorizontal(there, {1002, 1000, 2, 0}, {1002, 1000, 1, 0});
    EXPECT_NEAR(static_cast<double>(back.ShapeLeft), 100, 1e-9);
    EXPECT_NEAR(static_cast<double>(back.LineWidth), 0, 1e-9);
}

// Rows are scaled about the middle row, 200 on a screen 402 high, and the range of 8 covers the
// 200 rows above it. With gain 2, row 100 is 100 above the middle and goes to 200 above, row 0;
// the end row 140 goes from 60 above to 120 above, row 80. The line height becomes 80 - 0 - 10 =
// 70.
TEST(MemoReanchor, Vertical) {
    struct Case {
        const char* What;
        TVerticalMapping From, To;
        TMemoAnchor Memo;
        Extended Top, Height;
    } cases[] = {
        // Half the height about the centre row; end row 140 -> 70.
        {"half the height", {402, 8, 1, 0}, {202, 8, 1, 0}, Anchor(0, 100, 5, 30, spLeft), 50, 10},
        {"twice the range",
         {402, 8, 1, 0},
         {402, 16, 1, 0},
         Anchor(0, 100, 5, 30, spLeft),
         150,
         10},
        {"offset", {402, 8, 1, 0}, {402, 8, 1, 4}, Anchor(0, 100, 5, 30, spLeft), 0, 30},
        {"gain", {402, 8, 1, 0}, {402, 8, 2, 0}, Anchor(0, 100, 5, 30, spLeft), 0, 70},
        // A horizontal pointer stays horizontal.
        {"horizontal pointer",
         {402, 8, 1, 0},
         {402, 8, 2, 0},
         Anchor(0, 100, 5, 0.4L, spLeft),
         0,
         0.4L},
    };
    // The horizontal pointer has a height of 0.4, which rounds to 0 pixels, and keeps it
    // unchanged. Moved like the others, its end would go from row 110.4 to 20.8 and the height
    // would become 10.8. Vertical pointers get no such treatment in the horizontal direction.
    for (const Case& c : cases) {
        const TMemoAnchor out = ReanchorVertical(c.Memo, c.From, c.To);
        EXPECT_NEAR(static_cast<double>(out.ShapeTop), static_cast<double>(c.Top), 1e-9) << c.What;
        EXPECT_NEAR(static_cast<double>(out.LineHeight), static_cast<double>(c.Height), 1e-9)
            << c.What;
    }
}

// ------------------------------------------------------------ the component

// A component set up as a display sets it: 1000 samples on 602 pixels, range
// 8 on 402 pixels, with one memo at (100, 80) whose pointer leaves its top.
class MemoComponent : public ::testing::Test {
protected:
    // The memo is placed before the mapping is set, so each test starts by depending on the first
    // values leaving it alone. The box width of 22 puts the start of the pointer 10 pixels from
    // the left edge, as in Anchor().
    void SetUp() override {
        Memo = Memos.AddMemo(nullptr);
        Memo->SetLineStartPoint(spTop);
        Memo->SetShapeWidth(22);
        Memo->SetPreciseShapeLeft(100);
        Memo->SetPreciseShapeTop(80);
        Memo->SetPreciseLineWidth(40);
        Memo->SetPreciseLineHeight(30);
        SetUpMapping(Memos, 602, 402);
    }

    // Compares the unrounded values, which the component scales; the integer properties are
    // checked separately where their rounding matters.
    void ExpectAt(Extended left, Extended top, Extended width, Extended height) {
        EXPECT_NEAR(static_cast<double>(Memo->PreciseShapeLeft()), static_cast<double>(left), 1e-9);
        EXPECT_NEAR(static_cast<double>(Memo->PreciseShapeTop()), static_cast<double>(top), 1e-9);
        EXPECT_NEAR(static_cast<double>(Memo->PreciseLineWidth()), static_cast<double>(width),
                    1e-9);
        EXPECT_NEAR(static_cast<double>(Memo->PreciseLineHeight()), static_cast<double>(height),
                    1e-9);
    }

    TCommentMemoComponent Memos{nullptr};
    // Points to the first entry of Memos and is good only as long as that entry is not deleted.
    TSampleCommentMemo* Memo = nullptr;
};

// Setting the mapping for the first time has no earlier mapping to convert from, so the memo keeps
// the pixels it was given.
TEST_F(MemoComponent, FirstValuesMoveNothing) {
    ExpectAt(100, 80, 40, 30);
    EXPECT_EQ(Memo->ShapeLeft(), 100);
    EXPECT_EQ(Memo->ShapeHeight(), 1); // AddMemo's, without paint box
    // Within 1e-6 of the offset, or the same gain: nothing at all.
    Memos.SetVerticalOffset(1e-7L);
    Memos.SetVerticalGain(1);
    // The tiny change is dropped altogether: the property still reads 0, not 1e-7.
    EXPECT_EQ(Memos.VerticalOffset(), 0);
    ExpectAt(100, 80, 40, 30);
}

// The same numbers as "half the width" above, now through the setter. The owner must hear of the
// move at least once; how many notices come is left open.
TEST_F(MemoComponent, ScreenWidthMovesMemoAndPointer) {
    int moves = 0;
    Memo->OnPosChanged = [&](TObject*) { ++moves; };
    Memos.SetScreenWidth(302);
    ExpectAt(50, 80, 15, 30);
    EXPECT_EQ(Memo->ShapeLeft(), 50);
    EXPECT_EQ(Memo->LineWidth(), 15);
    EXPECT_GE(moves, 1);
    // The mapping on which the memos now stand is remembered, because the next change converts
    // from it.
    EXPECT_EQ(Memos.PreviousHorizontal().Width, 302);
}

TEST_F(MemoComponent, ZoomKeepsAVerticalPointerOnItsSample) {
    // The new width moves the memo, so its place and pointer are set again afterwards to get round
    // numbers: the end is at column 100 + 10 + 0 = 110 and goes to 220.
    Memos.SetScreenWidth(1002);
    Memo->SetPreciseShapeLeft(100);
    Memo->SetPreciseLineWidth(0);
    Memos.SetHorizontalGain(2);
    ExpectAt(200, 80, 10, 30);
    EXPECT_EQ(Memo->LineLeft() + Memo->LineWidth(), 220);
    Memos.SetHorizontalGain(1); // and back
    ExpectAt(100, 80, 0, 30);
}

// The steps run in sequence on one memo, so each starts where the one before ended. While the
// mapping is unusable the memo must stay where it is, with finite values. Mending has to convert
// from the last usable mapping, since converting from the broken one would divide by zero or
// spread the NaN.
TEST_F(MemoComponent, UnusableMappingsHoldTheMemos) {
    struct Step {
        void (*Break)(TCommentMemoComponent&);
        void (*Mend)(TCommentMemoComponent&);
        Extended Left, Top; // where the memo ends, as if the break never was
    } steps[] = {
        {[](TCommentMemoComponent& c) { c.SetSensitivity(0); },
         [](TCommentMemoComponent& c) { c.SetSensitivity(16); }, 100, 140},
        {[](TCommentMemoComponent& c) { c.SetScreenWidth(2); },
         [](TCommentMemoComponent& c) { c.SetScreenWidth(302); }, 50, 140},
        {[](TCommentMemoComponent& c) { c.SetHorizontalGain(NAN); },
         [](TCommentMemoComponent& c) { c.SetHorizontalGain(2); }, 100, 140},
        {[](TCommentMemoComponent& c) { c.SetTotalSamples(0); },
         [](TCommentMemoComponent& c) { c.SetTotalSamples(1000); }, 100, 140},
        {[](TCommentMemoComponent& c) { c.SetVerticalGain(-1); },
         [](TCommentMemoComponent& c) { c.SetVerticalGain(2); }, 100, 80},
        // Beyond the int range: held as well.
        {[](TCommentMemoComponent& c) { c.SetHorizontalGain(1e15L); },
         [](TCommentMemoComponent& c) { c.SetHorizontalGain(1); }, 50, 80},
    };
    // The top goes from 80 to 140 in the first step: 120 rows above the middle become 60 when the
    // range doubles to 16. In the fifth step gain 2 turns the 60 back into 120, which is row 80.
    // The left edge goes 100, 50, 100 with the width and the gain, and ends at 50 with gain 1.
    for (const Step& s : steps) {
        const Extended left = Memo->PreciseShapeLeft(), top = Memo->PreciseShapeTop();
        s.Break(Memos);
        EXPECT_EQ(Memo->PreciseShapeLeft(), left);
        EXPECT_EQ(Memo->PreciseShapeTop(), top);
        EXPECT_TRUE(std::isfinite(Memo->PreciseLineWidth()));
        EXPECT_TRUE(std::isfinite(Memo->PreciseLineHeight()));
        s.Mend(Memos);
        EXPECT_NEAR(static_cast<double>(Memo->PreciseShapeLeft()), static_cast<double>(s.Left),
                    1e-9);
        EXPECT_NEAR(static_cast<double>(Memo->PreciseShapeTop()), static_cast<double>(s.Top), 1e-9);
    }
}

// Three different vertical changes in a row must leave the height at exactly 0, not just close to
// it, so that the pointer stays level however often the view changes.
TEST_F(MemoComponent, HorizontalPointerStaysThroughVerticalChanges) {
    Memo->SetPreciseLineHeight(0);
    Memos.SetSensitivity(3);
    Memos.SetVerticalOffset(1.5L);
    Memos.SetScreenHeight(250);
    EXPECT_EQ(Memo->LineHeight(), 0);
    EXPECT_EQ(Memo->PreciseLineHeight(), 0);
}

// Code that knows just the base class sets whole pixels. Those calls must update the precise
// values too: 120 then halves to 60, whereas an old precise value of 100 would bring the memo back
// to 50.
TEST_F(MemoComponent, IntegerSettersThroughTheBaseClassKeepPreciseValues) {
    TCommentMemo* base = Memos.GetMemo(1);
    base->SetShapeLeft(120); // a drag
    base->SetLineWidth(-8);
    Memos.SetScreenWidth(302);
    EXPECT_EQ(Memo->ShapeLeft(), 60); // not thrown back to 50
    EXPECT_EQ(Memo->PreciseShapeLeft(), 60);
}

// Positions count from 1. Deleting at a position outside the list does nothing, and asking for one
// gives a null pointer. The later memos move down by one when an earlier one goes, but stay the
// same objects, so a pointer such as second keeps its meaning.
TEST(MemoList, PositionsFromOne) {
    TCommentMemoComponent memos(nullptr);
    for (const char* text : {"a", "b", "c"})
        memos.AddMemo(nullptr)->Caption()->Add(text);
    TSampleCommentMemo* second = memos.GetMemo(2);
    memos.DeleteMemo(1);
    EXPECT_EQ(memos.MemoCount(), 2u);
    EXPECT_EQ(memos.GetMemo(1), second);
    memos.DeleteMemo(4);
    memos.DeleteMemo(0);
    EXPECT_EQ(memos.MemoCount(), 2u);
    EXPECT_EQ(memos.GetMemo(0), nullptr);
    EXPECT_EQ(memos.GetMemo(3), nullptr);
    memos.DeleteMemo(2);
    EXPECT_EQ(memos.GetMemo(1), second);
    memos.Clear();
    EXPECT_EQ(memos.MemoCount(), 0u);
    EXPECT_EQ(memos.GetMemo(1), nullptr);
}

// ------------------------------------------------------------ files

// A display's memo layer: a 600 x 400 paint box, its template memo and a
// component set up for it.
class MemoFiles : public test::ComponentFixture {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        Box = new TPaintBox(Host);
        Box->SetParent(Host);
        Box->SetBounds(0, 0, 600, 400);
        // The template supplies the looks that AddThree copies and that LoadMemos is given for the
        // memos it creates. Its pointer leaves the bottom and is 20 high.
        Template = Create<TCommentMemo>(Box);
        Template->SetDrawingCanvas(Box);
        Template->SetEndPointShape(epsArrow);
        Template->SetShape(stRoundRect);
        Template->ShapePen()->Color = clRed;
        Template->ShapeBrush()->Color = clYellow;
        Template->SetLineStartPoint(spBottom);
        Template->SetLineHeight(20);
        File = TempDir + "/memos.set";
    }

    void Prepare(TCommentMemoComponent& c, int width = 600) { SetUpMapping(c, width, 400); }

    void AddThree(TCommentMemoComponent& c) {
        for (int k = 1; k <= 3; ++k) {
            TSampleCommentMemo* m = c.AddMemo(Box);
            // The copy comes first, so that the text and the place set after it stand whatever the
            // template brings along.
            m->CopyFrom(Template);
            m->Caption()->Add("Memo " + std::to_string(k));
            m->SetShapeLeft(40 * k);
            m->SetShapeTop(30 * k);
            // Negative widths let the pointers run to the left; the second memo has its box at
            // (80, 60) and a line width of -20.
            m->SetLineWidth(-10 * k);
            m->SetVisible(true);
        }
    }

    struct Place {
        int Left, Top, EndX, EndY;
        std::string Text;
        friend bool operator==(const Place&, const Place&) = default;
    };
    // Notes the pointer's end as a point on the screen rather than as a length, because the end is
    // what has to stay on its sample. Positions run from 1 to MemoCount() inclusive.
    static std::vector<Place> Places(TCommentMemoComponent& c) {
        std::vector<Place> out;
        for (size_t k = 1; k <= c.MemoCount(); ++k) {
            TSampleCommentMemo* m = c.GetMemo(k);
            out.push_back({m->ShapeLeft(), m->ShapeTop(), m->LineLeft() + m->LineWidth(),
                           m->LineTop() + m->LineHeight(), m->Caption()->Text()});
        }
        return out;
    }

    TPaintBox* Box = nullptr;
    TCommentMemo* Template = nullptr;
    std::string File;
};

// The file holds pixels together with the width they were meant for, so loading at the same width
// changes nothing and loading at another one rescales.
TEST_F(MemoFiles, SameSizeKeepsPixelsWiderDoublesThem) {
    TCommentMemoComponent saved(nullptr), same(nullptr), wide(nullptr);
    Prepare(saved);
    AddThree(saved);
    saved.SaveMemos("Oscilloscope", File, "ScopeMemo ");
    EXPECT_EQ(TIniFile(File).ReadInteger("Oscilloscope", "Previous width", 0), 600);

    Prepare(same);
    same.AddMemo(Box); // replaced by the loaded ones
    same.LoadMemos("Oscilloscope", File, "ScopeMemo ", Box, Template);
    EXPECT_EQ(Places(same), Places(saved));
    EXPECT_TRUE(same.GetMemo(2)->Visible());
    EXPECT_EQ(same.GetMemo(2)->ShapePen()->Color, clRed);

    // Without the two border pixels, 600 leaves 598, and the new width is chosen to leave 1196,
    // exactly twice as much. Doubling the plain width to 1200 would not give an exact factor of
    // two. The height is the same, so the rows stay.
    Prepare(wide, 2 * (600 - 2) + 2);
    wide.LoadMemos("Oscilloscope", File, "ScopeMemo ", Box, Template);
    ASSERT_EQ(wide.MemoCount(), 3u);
    const std::vector<Place> before = Places(saved), after = Places(wide);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].Left, 2 * before[i].Left);
        EXPECT_EQ(after[i].EndX, 2 * before[i].EndX);
        EXPECT_EQ(after[i].Top, before[i].Top);
        EXPECT_EQ(after[i].EndY, before[i].EndY);
    }
    // Loading uses the stored width just for the conversion; the component keeps its own screen
    // width.
    EXPECT_EQ(wide.ScreenWidth(), 1198);
}

// Without the short form, the file also holds keys such as the font style. The third memo is made
// bold, which the template is not, so that its style can only have come from the file.
TEST_F(MemoFiles, FullKeySetRoundTrip) {
    TCommentMemoComponent saved(nullptr), loaded(nullptr);
    saved.SetShortForm(false);
    loaded.SetShortForm(false);
    Prepare(saved);
    Prepare(loaded);
    AddThree(saved);
    saved.GetMemo(3)->Font()->SetStyle({fsBold});
    saved.SaveMemos("Oscilloscope", File, "ScopeMemo ");
    EXPECT_TRUE(TIniFile(File).ValueExists("ScopeMemo 2", "Font style"));
    loaded.LoadMemos("Oscilloscope", File, "ScopeMemo ", Box, Template);
    EXPECT_EQ(Places(loaded), Places(saved));
    EXPECT_EQ(loaded.GetMemo(3)->Font()->Style(), TFontStyles({fsBold}));
}

// Sections are read in order of their number until one is missing, so a memo stored behind a gap
// is not loaded.
TEST_F(MemoFiles, ListEndsAtTheFirstMissingSection) {
    TCommentMemoComponent c(nullptr);
    Prepare(c);
    c.LoadMemos("Oscilloscope", DataFile("memo_gap.set"), "ScopeMemo ", Box, Template);
    ASSERT_EQ(c.MemoCount(), 1u);
    EXPECT_EQ(c.GetMemo(1)->Caption()->Text(), "one\r\n");
    // Stored at 300 wide: rescaled to 600 (50 x 598 / 298 = 100.3).
    EXPECT_EQ(c.GetMemo(1)->ShapeLeft(), 100);
    // Loading into the same component clears the earlier memo even though no new one is found.
    c.LoadMemos("Transient Recorder", DataFile("memo_gap.set"), "TransientMemo ", Box, Template);
    EXPECT_EQ(c.MemoCount(), 0u); // the first section has no text
}

// A width of 0, a text that is no number, and a width with no pixels between its borders all make
// rescaling impossible. The memo is still loaded, at its stored pixels, and the bad entry is
// reported by section and key. Nothing else may be reported, although the file leaves out many
// other keys.
TEST_F(MemoFiles, UnusableStoredSizeKeepsStoredPixels) {
    for (const char* width : {"0", "abc", "2"}) {
        TMemIniFile ini("");
        ini.LoadFromBytes(std::string("[Oscilloscope]\nPrevious width=") + width +
                          "\n[ScopeMemo 1]\nLine 1=.x\nShape left=100\nShape top=50\n");
        TCommentMemoComponent c(nullptr);
        Prepare(c);
        std::vector<std::string> faulty;
        c.LoadMemos(ini, "Oscilloscope", "ScopeMemo ", Box, Template, &faulty);
        ASSERT_EQ(c.MemoCount(), 1u) << width;
        EXPECT_EQ(c.GetMemo(1)->ShapeLeft(), 100) << width;
        EXPECT_EQ(c.GetMemo(1)->ShapeTop(), 50) << width;
        EXPECT_EQ(faulty, std::vector<std::string>{"Oscilloscope/Previous width"}) << width;
        EXPECT_EQ(c.ScreenWidth(), 600);
    }
}

// Saving an empty list must not even create the file.
TEST_F(MemoFiles, NothingSavedWithoutMemos) {
    TCommentMemoComponent c(nullptr);
    Prepare(c);
    c.SaveMemos("Oscilloscope", File, "ScopeMemo ");
    EXPECT_FALSE(FileExists(File));
}

// ------------------------------------------------------------ fuzz seeds

// The seed corpus of tests/fuzz/fuzz_commemo.cpp, written by SaveMemos. With
// KARDENO_WRITE_FUZZ_SEEDS set the files are written, else compared.
TEST(MemoFuzzSeeds, AreWhatTheWriterWrites) {
    // Builds the bytes in memory from fixed rules, so every run gives the same result. The
    // remainders of k vary shapes, start points, pointer ends and styles from memo to memo, and a
    // few memos get a special case: the second has a level pointer and the indicator, the third
    // another pen colour.
    auto seed = [](bool shortForm, int width, int count) {
        TCommentMemoComponent memos(nullptr);
        memos.SetShortForm(shortForm);
        SetUpMapping(memos, width, 402);
        const int shapes[] = {stRoundRect, stEllipse, stSquare, stCircle};
        for (int k = 1; k <= count; ++k) {
            TSampleCommentMemo* m = memos.AddMemo(nullptr);
            m->Caption()->Add("Memo " + std::to_string(k));
            if (k % 2 == 0) m->Caption()->Add("  second line ");
            m->SetShape(shapes[k % 4]);
            m->SetLineStartPoint(k % 5);
            m->SetEndPointShape(k % 5);
            m->SetDrawIndicator(k == 2);
            m->ShapePen()->Color = k == 3 ? clBtnFace : clRed;
            m->ShapeBrush()->Color = clYellow;
            m->LinePen()->Width = k;
            m->LinePen()->Style = static_cast<TPenStyle>(k % 7);
            m->LineBrush()->Style = static_cast<TBrushStyle>(k % 8);
            m->Font()->SetStyle(k == 1 ? TFontStyles{fsBold, fsItalic} : TFontStyles{});
            m->SetShapeWidth(40 + k);
            m->SetShapeHeight(20 + k);
            m->SetShapeLeft(30 * k);
            m->SetShapeTop(400 - 60 * k);
            // Gives 10, -5, -20 and -35, so that pointers to the right and to the left both occur.
            m->SetLineWidth(25 - 15 * k);
            m->SetLineHeight(k == 2 ? 0 : 40);
            m->SetVisible(true);
        }
        TMemIniFile ini("");
        memos.SaveMemos(ini, "Oscilloscope", "ScopeMemo ");
        return ini.ToBytes();
    };
    const std::string dir = std::string(KARDENO_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_commemo/";
    const struct {
        const char* Name;
        std::string Bytes;
    } seeds[] = {{"short.set", seed(true, 602, 3)},
                 {"full.set", seed(false, 602, 2)},
                 {"wide.set", seed(true, 1198, 4)}};
    // Being set is enough, whatever the value is, even if it is empty or 0. The files then go into
    // the source tree.
    const bool write = std::getenv("KARDENO_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& s : seeds) {
        if (write) {
            std::filesystem::create_directories(dir);
            // The temporary stream is closed at the end of this statement, so the file is complete
            // when it is read back below. The comparison runs after writing too, which brings a
            // failed write to light.
            std::ofstream(dir + s.Name, std::ios::binary) << s.Bytes;
        }
        // Binary mode keeps line ends as they are, on writing as on reading. A file that does not
        // exist reads as empty and fails the comparison, whose message says how to create it.
        std::ifstream in(dir + s.Name, std::ios::binary);
        // The extra parentheses around the first argument are needed: without them this line would
        // declare a function instead of a string.
        const std::string stored((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, s.Bytes) << s.Name << ": run with KARDENO_WRITE_FUZZ_SEEDS=1";
    }
}

} // namespace
