/*
 * Checks the calibration grid from its plain arithmetic up to live editing. The first tests call
 * free functions that map a column number to its group and range, and that judge a text both while
 * it is typed and when the edit ends. The CalibrationGrid fixture then builds a grid on the shown
 * host form. Drawing is checked by recording the canvas calls of one cell as text, editing by
 * sending keys to the host's widget and reading back the cell, the in-place editor, the beeps and
 * the owner's notices. Tests that count beeps start with Edit(), which selects the cell and
 * empties the beep record.
 */
#include "support_components.h"

#include "components/calgrid.h"
#include "platform/recordingcanvas.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using Lines = std::vector<std::string>;

// ------------------------------------------------------------ arithmetic

TEST(CalibrationArithmetic, ColumnsMapToGroupPositionAndRange) {
    using K = TCalColumnKind;
    // Column 0 holds the labels; after it come groups of Gains + Offsets columns. With 2 gains and
    // 1 offset, column 6 gives (6 - 1) / 3 = 1, so group 2, and (6 - 1) % 3 = 2, the position
    // after both gains, so offset 1. Range entries 1 to 10 belong to gains and 11 to 20 to
    // offsets; an eleventh column of either kind gets entry 0, which means no range. The two flags
    // mark the first and the last column of a group.
    struct Case {
        int Col, Gains, Offsets;
        TCalColumn Want;
    } cases[] = {
        {0, 1, 1, {K::Labels, 0, 0, 0, 0, false, false}},
        {1, 1, 1, {K::Gain, 1, 0, 1, 1, true, false}},
        {2, 1, 1, {K::Offset, 1, 1, 1, 11, false, true}},
        {3, 1, 1, {K::Gain, 2, 0, 1, 1, true, false}},
        {5, 2, 1, {K::Gain, 2, 1, 2, 2, false, false}},
        {6, 2, 1, {K::Offset, 2, 2, 1, 11, false, true}},
        {1, 1, 0, {K::Gain, 1, 0, 1, 1, true, true}}, // a group of one column
        {10, 12, 1, {K::Gain, 1, 9, 10, 10, false, false}},
        {11, 12, 1, {K::Gain, 1, 10, 11, 0, false, false}}, // past the ranges
        {13, 12, 1, {K::Offset, 1, 12, 1, 11, false, true}},
        {24, 12, 1, {K::Gain, 2, 10, 11, 0, false, false}},
        {11, 0, 12, {K::Offset, 1, 10, 11, 0, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationColumn(c.Col, c.Gains, c.Offsets), c.Want)
            << c.Col << " G=" << c.Gains << " O=" << c.Offsets;
    // The count is groups times (gains + offsets), plus the label column: 2 x 2 + 1 = 5. The last
    // argument adds one more group, so 15 channels give 16 x 2 + 1 = 33.
    EXPECT_EQ(CalibrationColCount(1, 1, 2, false), 5);
    EXPECT_EQ(CalibrationColCount(1, 1, 15, true), 33);
    // This is 8589803521 columns, more than 32 bits hold, so the count must be computed in 64
    // bits.
    EXPECT_EQ(CalibrationColCount(65535, 65535, 65535, true), 131070LL * 65536 + 1);
}

// The test for a finished text: an optional sign and at least one digit, nothing else, with the
// value inside the range. Blanks, hexadecimal forms, fractions and exponents are refused even
// where the number itself would fit.
TEST(CalibrationArithmetic, EditedTextsAreDecimalIntegersWithinTheRange) {
    // Both ends of a range belong to it. A null range leaves just the limits of a 32-bit integer,
    // -2147483648 to 2147483647.
    const TCalValueRange gain{0, 255}, signedRange{-10, 10};
    struct Case {
        const char* Text;
        const TCalValueRange* Range;
        bool Want;
    } cases[] = {
        {"", &gain, false},
        {"0", &gain, true},
        {"255", &gain, true},
        {"256", &gain, false},
        {"-1", &gain, false},
        {"25", &gain, true},
        {"12a", &gain, false},
        {"a", &gain, false},
        {"+7", &gain, true},
        {"-", &gain, false},
        {"+", &gain, false},
        {" 5", &gain, false},
        {"5 ", &gain, false},
        {"$FF", &gain, false},
        {"0x1", &gain, false},
        {"1.5", &gain, false},
        {"-10", &signedRange, true},
        {"-11", &signedRange, false},
        {"", nullptr, false},
        {"-2147483648", nullptr, true},
        {"2147483647", nullptr, true},
        {"2147483648", nullptr, false},
        {"99999999999", nullptr, false},
        {"1e3", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationTextAccepted(c.Text, c.Range), c.Want) << '"' << c.Text << '"';
}

// The test for a text still being typed is looser at the start and just as strict at the end: a
// text passes while further digits could bring it into the range. The empty text passes here
// although it is refused as a finished value.
TEST(CalibrationArithmetic, TypedTextsThatCanStillBecomeAValueOfTheRange) {
    // With 5..255, "3" is too small by itself but may grow to 30, so it passes, while "256" can
    // only grow further away. With -300..-20, "-3" may become -30, but "4" and "+" can never lead
    // to a negative value.
    const TCalValueRange gain{0, 255}, above{5, 255}, signedRange{-10, 10}, below{-300, -20};
    struct Case {
        const char* Text;
        const TCalValueRange* Range;
        bool Want;
    } cases[] = {
        {"", &gain, true},
        {"2", &gain, true},
        {"25", &gain, true},
        {"255", &gain, true},
        {"256", &gain, false},
        {"2550", &gain, false},
        {"0", &gain, true},
        {"007", &gain, true},
        {"12a", &gain, false},
        {"-", &gain, false},
        {"+", &gain, true},
        {"-1", &gain, false},
        {"2", &above, true},
        {"1", &above, true},
        {"0", &above, true},
        {"3", &above, true},
        {"256", &above, false},
        {"-", &signedRange, true},
        {"-1", &signedRange, true},
        {"-11", &signedRange, false},
        {"1", &signedRange, true},
        {"-2", &below, true},
        {"-3", &below, true},
        {"-3000", &below, false},
        {"-301", &below, false},
        {"4", &below, false},
        {"+", &below, false},
        {"", nullptr, true},
        {"-", nullptr, true},
        {"214748364", nullptr, true},
        {"2147483647", nullptr, true},
        {"2147483648", nullptr, false},
        {"-2147483648", nullptr, true},
        {"-2147483649", nullptr, false},
        {"99999999999", nullptr, false},
        {"1.", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationTextMayBecome(c.Text, c.Range), c.Want) << '"' << c.Text << '"';
}

// The caption starts at the label column's width, plus the groups before it, plus half the room
// left in its own group: 70 + 140 + (140 - 40) / 2 = 260. The last argument is the first scrolled
// column in view, 1 when nothing is scrolled.
TEST(CalibrationArithmetic, GroupCaptionsAreCentredOverTheGroup) {
    // Group 2 of 2-column groups, 70 wide: columns 3 and 4 start at 210.
    EXPECT_EQ(GroupCaptionLeft(2, 2, 70, 40, 1), 70 + 140 + 50);
    EXPECT_EQ(GroupCaptionLeft(2, 2, 70, 40, 3), 260 - 140); // scrolled by two columns
    // The room is negative here, (140 - 201) / 2 = -30.5, and is cut towards zero to -30, so the
    // caption sticks out on both sides of its group.
    EXPECT_EQ(GroupCaptionLeft(1, 2, 70, 201, 1), 70 - 30);  // wider than the group
    EXPECT_EQ(RangeText({-5, 4095}), "-5..4095");
}

// ------------------------------------------------------------------ grid

class CalibrationGrid : public ComponentFixture {
protected:
    // With one-pixel grid lines, column c starts at 71 x c and row r at 21 x r; the coordinates
    // expected in the drawing tests follow from these sizes. The five default columns and twelve
    // rows fit into 700 x 400, so nothing is scrolled at first.
    void SetUp() override {
        ComponentFixture::SetUp();
        grid = new TCalibrationGrid(Host);
        grid->SetParent(Host);
        grid->SetBounds(10, 10, 700, 400);
        grid->SetDefaultColWidth(70);
        grid->SetDefaultRowHeight(20);
    }
    // What one cell draws.
    Lines Drawn(int col, int row) {
        // Each canvas call becomes one line of text, in the order of drawing, so a test can
        // compare both the calls and their sequence.
        TRecordingCanvas canvas;
        grid->DrawCellTo(&canvas, col, row, grid->CellRect(col, row));
        return canvas.Lines();
    }
    // The text the cell draws ("" when none).
    std::string TextOf(int col, int row) {
        for (const std::string& line : Drawn(col, row)) {
            if (line.rfind("TextRect(", 0) != 0) continue;
            // The text lies between the first quote and the last quote that is followed by the
            // font, so a quote inside the text would not cut it short. The first TextRect of the
            // cell decides.
            size_t from = line.find('"') + 1;
            return line.substr(from, line.rfind("\") font=") - from);
        }
        return std::string();
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> texts;
        for (int col = 0; col < grid->ColCount(); ++col)
            texts.push_back(TextOf(col, row));
        return texts;
    }
    // Keys typed into the focused control.
    void Type(const std::string& text) {
        for (char c : text) {
            // Qt's key codes for letters are those of the capitals, so 'a' must become Qt::Key_A;
            // digits and the minus sign have their character code as key code. The string passed
            // along carries the character really typed.
            int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : static_cast<int>(c);
            PressKey(Host->Widget(), key, {}, QString(QChar(c)));
        }
    }
    void Escape() { PressKey(Host->Widget(), Qt::Key_Escape); }
    void Backspace() { PressKey(Host->Widget(), Qt::Key_Backspace, {}, QString(QChar(8))); }
    // Focuses the grid and selects a cell to edit.
    void Edit(int col, int row) {
        // The grid shows its editor all the time, so focusing the grid and moving to the cell is
        // enough to start an edit. The assertions leave just this helper when they fail; the
        // calling test goes on.
        grid->SetFocus();
        grid->SetCol(col);
        grid->SetRow(row);
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        ASSERT_TRUE(grid->InplaceEditor()->Focused());
        // Cleared last, because moving the selection ends the edit before it, which may beep on
        // its own account.
        Dialogs.Clear();
    }
    size_t BeepCount() const { return Dialogs.Beeps.size(); }

    TCalibrationGrid* grid = nullptr;
};

// Starts from the defaults, then changes the counts step by step; each expectation builds on the
// properties set before it.
TEST_F(CalibrationGrid, ShapeFollowsTheCounts) {
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 12);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->FixedRows(), 3);
    EXPECT_FALSE(grid->DefaultDrawing());
    EXPECT_EQ(grid->ScrollBars(), ssNone);
    EXPECT_EQ(grid->Options(), (TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine,
                                             goHorzLine, goEditing, goAlwaysShowEditor}));
    // Entries 1 to 10 are for gain columns and 11 to 20 for offset columns, so the four checks
    // touch both ends of both blocks.
    EXPECT_EQ(grid->ValueRanges(1), (TCalValueRange{0, 255}));
    EXPECT_EQ(grid->ValueRanges(10), (TCalValueRange{0, 255}));
    EXPECT_EQ(grid->ValueRanges(11), (TCalValueRange{0, 4095}));
    EXPECT_EQ(grid->ValueRanges(20), (TCalValueRange{0, 4095}));

    // Mixed mode adds one group: (15 + 1) x 2 + 1 = 33 columns.
    grid->SetMixedMeasureMode(true);
    grid->SetNumberOfChannels(15);
    EXPECT_EQ(grid->ColCount(), 33);
    // A count of zero leaves the old value in place and does not throw, unlike the oversized count
    // further down.
    grid->SetGainsPerChannel(0); // ignored
    grid->SetOffsetsPerChannel(0);
    grid->SetNumberOfChannels(0);
    EXPECT_EQ(grid->ColCount(), 33);
    grid->SetMixedMeasureMode(false);
    grid->SetGainsPerChannel(3);
    grid->SetOffsetsPerChannel(2);
    EXPECT_EQ(grid->ColCount(), 5 * 15 + 1);
    grid->SetNumberOfSensitivities(0);
    EXPECT_EQ(grid->RowCount(), 12);
    // Three heading rows stand above the sensitivities: 4 + 3 = 7.
    grid->SetNumberOfSensitivities(4);
    EXPECT_EQ(grid->RowCount(), 7);

    // A table too large to hold is refused whole.
    grid->SetCell(2, 3, "kept");
    grid->SetNumberOfChannels(16);
    // This would need 16 x (65535 + 2) + 1 = 1048593 columns. The exception must come before
    // anything is changed: the gain count, the column count and the cell texts are all as before.
    EXPECT_THROW(grid->SetGainsPerChannel(65535), ERangeError);
    EXPECT_EQ(grid->GainsPerChannel(), 3);
    EXPECT_EQ(grid->ColCount(), 81);
    EXPECT_EQ(grid->Cells(2, 3), "kept");
}

// The captions and ranges have fixed limits that do not depend on the current counts: channel 16
// takes a caption although the grid has just five columns now. Texts that are too long are cut,
// whereas an index outside the limits throws.
TEST_F(CalibrationGrid, CaptionsAndRangesStayInsideTheDataModel) {
    grid->SetChannelCaptions(16, std::string(30, 'c'));
    EXPECT_EQ(grid->ChannelCaptions(16), std::string(22, 'c'));
    // The limit is 14 characters. The multiplication sign takes two bytes in UTF-8, so a cut after
    // 14 bytes would lose the final "d".
    grid->SetGainCaptions(1, 3, "Gain ×1000 and more"); // cut by characters, not bytes
    EXPECT_EQ(grid->GainCaptions(1, 3), "Gain ×1000 and");
    grid->SetOffsetCaptions(2, 2, "Offset");
    EXPECT_EQ(grid->OffsetCaptions(2, 2), "Offset");
    EXPECT_THROW(grid->SetChannelCaptions(17, "x"), ERangeError);
    EXPECT_THROW(grid->SetGainCaptions(1, 4, "x"), ERangeError);
    EXPECT_THROW(grid->SetOffsetCaptions(0, 1, "x"), ERangeError);
    EXPECT_THROW(grid->ValueRanges(21), ERangeError);
    EXPECT_THROW(grid->SetValueRanges(0, {}), ERangeError);

    TStringList list;
    list.Add("one");
    grid->SetGainList(list);
    list.Add("two");
    EXPECT_EQ(grid->GainList()->Count(), 1); // a copy
    // Assigning the grid's own list to itself must keep the entry; clearing the target before
    // copying would empty the source as well.
    grid->SetGainList(*grid->GainList());
    EXPECT_EQ(grid->GainList()->Count(), 1);
}

// With two gains and one offset, each of the two channels takes three columns, which makes seven
// with the labels. Row 0 shows channel captions, row 1 gain and offset captions, row 2 the ranges,
// and the sensitivity labels start at row 3.
TEST_F(CalibrationGrid, HeadingRowsShowCaptionsAndRanges) {
    grid->SetGainsPerChannel(2);
    TStringList one;
    one.Add("x1");
    grid->SetGainList(one);
    grid->SetOffsetList(one);
    for (int g = 1; g <= 2; ++g) {
        grid->SetChannelCaptions(g, "Channel " + std::to_string(g));
        grid->SetGainCaptions(g, 1, "G1 " + std::to_string(g));
        grid->SetGainCaptions(g, 2, "G2 " + std::to_string(g));
        grid->SetOffsetCaptions(g, 1, "O1 " + std::to_string(g));
    }
    // Entry 2 belongs to the second gain column of every group, so the new range shows up under
    // both channels.
    grid->SetValueRanges(2, {1, 99});
    grid->SetSensitivityString("Range");
    TStringList labels;
    labels.Add("1 V");
    labels.Add("2 V");
    grid->SetSensitivityList(labels);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"", "Channel 1", "Channel 1", "Channel 1",
                                                "Channel 2", "Channel 2", "Channel 2"}));
    // Only as many gain captions as GainList has entries.
    EXPECT_EQ(Row(1), (std::vector<std::string>{"", "G1 1", "", "O1 1", "G1 2", "", "O1 2"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>{"Range", "0..255", "1..99", "0..4095", "0..255",
                                                "1..99", "0..4095"}));
    EXPECT_EQ(TextOf(0, 3), "1 V");
    EXPECT_EQ(TextOf(0, 4), "2 V");
    EXPECT_EQ(TextOf(0, 5), ""); // the list is shorter
}

// Groups of 12 + 1 = 13 columns and 17 channels go past every limit at once: three gain captions,
// ten gain ranges and sixteen channel captions. Such columns must draw empty headings instead of
// reading beyond the stored data.
TEST_F(CalibrationGrid, ColumnsPastTheDataModelDrawWithoutCaptionOrRange) {
    grid->SetGainsPerChannel(12);
    grid->SetNumberOfChannels(17); // one group past the captions
    TStringList three;
    // The list has four entries, so its length cannot be the reason for the missing fourth
    // caption.
    for (const char* s : {"a", "b", "c", "d"})
        three.Add(s);
    grid->SetGainList(three);
    for (int g = 1; g <= 16; ++g)
        for (int i = 1; i <= 3; ++i)
            grid->SetGainCaptions(g, i, "G" + std::to_string(i));
    grid->SetChannelCaptions(16, "Last");
    for (int group = 0; group < 17; ++group) {
        const int first = 1 + group * 13;
        SCOPED_TRACE(group);
        EXPECT_EQ(TextOf(first + 3, 1), ""); // a fourth gain caption is outside the model
        // Position 9 is gain 10, the last one with a range. Positions 10 and 11 have none, and
        // position 12 is the offset column, which uses entry 11.
        EXPECT_EQ(TextOf(first + 9, 2), "0..255");
        EXPECT_EQ(TextOf(first + 10, 2), "");
        EXPECT_EQ(TextOf(first + 11, 2), "");
        EXPECT_EQ(TextOf(first + 12, 2), "0..4095");
    }
    EXPECT_EQ(TextOf(1 + 15 * 13, 0), "Last");
    EXPECT_EQ(TextOf(1 + 16 * 13, 0), "");
    EXPECT_EQ(TextOf(1 + 16 * 13, 1), "");
}

// Both cells of the group draw the whole caption at the same x, each clipped to its own rectangle,
// so the two halves join into one text. The left cell draws no right edge and the right cell no
// left edge, which makes them look like a single raised cell.
TEST_F(CalibrationGrid, AGroupHeadingIsOneRaisedCellWithItsCaptionSpreadOverIt) {
    grid->SetChannelCaptions(1, "Channel 1");
    TRecordingCanvas measure;
    measure.Font->Assign(*grid->Font());
    // The text width is measured with the grid's own font, so the expected position holds for
    // whatever font the machine provides.
    const int x = 70 + (140 - measure.TextWidth("Channel 1")) / 2;
    const std::string text = ",2,\"Channel 1\") font=";
    const std::string fixed = "clBtnFace/1/psSolid/pmCopy brush=clBtnFace/bsSolid";
    const std::string white = " pen=clWhite/1/psSolid/pmCopy";
    const std::string black = " pen=clBlack/1/psSolid/pmCopy";
    // Columns 1 and 2 (gain and offset of channel 1) are 70 wide at 71 and 142.
    Lines first = Drawn(1, 0);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], "Rectangle(71,0,142,20) pen=" + fixed);
    EXPECT_EQ(first[1].substr(0, first[1].find(" font=") + 6),
              "TextRect(71,0,142,20," + std::to_string(x) + text);
    EXPECT_EQ(
        Lines(first.begin() + 2, first.end()),
        (Lines{"MoveTo(71,0)", "LineTo(142,0)" + white, "MoveTo(71,0)", "LineTo(71,20)" + white}));
    // The white top line starts at 141, one pixel before the cell, so that it closes the gap of
    // the grid line between the two columns. The black line at 212 is the right edge of the whole
    // group.
    Lines last = Drawn(2, 0);
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(last[0], "Rectangle(142,0,213,20) pen=" + fixed);
    EXPECT_EQ(last[1].substr(0, last[1].find(" font=") + 6),
              "TextRect(142,0,213,20," + std::to_string(x) + text);
    EXPECT_EQ(Lines(last.begin() + 2, last.end()),
              (Lines{"MoveTo(141,0)", "LineTo(213,0)" + white, "MoveTo(212,0)",
                     "LineTo(212,20)" + black}));

    // Rows 1 and 2 use a font one point smaller; the canvas gets the grid's
    // font back afterwards.
    TRecordingCanvas smaller;
    // Drawing one letter with the smaller font yields the exact wording in which the recording
    // canvas describes that font; the heading's TextRect is then searched for it.
    smaller.Font->Assign(*grid->Font());
    smaller.Font->SetSize(grid->Font()->Size() - 1);
    smaller.TextOut(0, 0, "x");
    const std::string smallFont =
        smaller.Lines().back().substr(smaller.Lines().back().find("font="));
    // Drawn() would throw its canvas away, and this test still needs it to look at the font left
    // behind.
    TRecordingCanvas canvas;
    grid->DrawCellTo(&canvas, 1, 2, grid->CellRect(1, 2));
    bool found = false;
    for (const std::string& line : canvas.Lines())
        if (line.rfind("TextRect(", 0) == 0) {
            found = true;
            EXPECT_NE(line.find(smallFont.substr(0, smallFont.find(" brush="))), std::string::npos)
                << line;
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(canvas.Font->Size(), grid->Font()->Size());
}

// Cell (1, 3) starts at 71 and 3 x 21 = 63, and its text is inset by two pixels on each side.
// Being in the first data column and row, it adds a black line on its left and one above, each one
// pixel outside the cell. Cell (2, 4) is in neither, so it draws just the background and the text.
TEST_F(CalibrationGrid, ADataCellShowsItsTextInsideAFrameOfTheFirstRowAndColumn) {
    grid->SetCell(1, 3, "123");
    grid->SetCell(2, 4, "7");
    const std::string window = "clWindow/1/psSolid/pmCopy brush=clWindow/bsSolid";
    const std::string black = " pen=clBlack/1/psSolid/pmCopy";
    Lines first = Drawn(1, 3); // at (71, 63), 70 x 20
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], "Rectangle(71,63,141,83) pen=" + window);
    EXPECT_EQ(first[1].substr(0, first[1].find(" font=")), "TextRect(73,65,139,81,73,65,\"123\")");
    EXPECT_EQ(Lines(first.begin() + 2, first.end()),
              (Lines{"MoveTo(70,62)", "LineTo(70,84)" + black, "MoveTo(70,62)",
                     "LineTo(142,62)" + black}));
    Lines inner = Drawn(2, 4);
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[1].substr(0, inner[1].find(" font=")), "TextRect(144,86,210,102,144,86,\"7\")");
}

// ------------------------------------------------------------ editing

// What the user types into a cell and how the edit ends: a keystroke after
// which the text can no longer become a value of the column's range beeps
// and is taken back, the rest stays; a text left that is no value of the
// range when the edit ends beeps and stays. The owner hears of each refusal,
// with the column's range, and of the good edit after it.
TEST_F(CalibrationGrid, ARefusedValueIsTakenBackKeyByKeyAndTheRestOfTheEditStays) {
    // The lower bound of 5 makes it possible to type a text that is fine as a beginning but not as
    // a final value, which a range starting at 0 does not offer.
    grid->SetValueRanges(1, {5, 255}); // the gain columns take no value below 5
    struct Check {
        int Col;
        bool Refused;
        TCalValueRange Range;
    };
    std::vector<Check> checks;
    // The range is copied out of the pointer at once. Both columns used below have a range entry,
    // so there is one to copy.
    grid->OnValueChecked = [&](TObject*, int col, int, const TCalValueRange* range, bool refused) {
        checks.push_back({col, refused, *range});
    };
    // Gain column 1 (5..255), offset column 2 (0..4095).
    struct Case {
        int Col;
        std::string Before, Keys;
        std::string WhileTyping, After;
        size_t KeyRefusals;
        bool EndRefused;
    } cases[] = {
        {1, "100", "256", "25", "25", 1, false},      // 256 is too large: 25 stays
        {1, "100", "12a", "12", "12", 1, false},      // not a digit
        {2, "2160", "99999", "999", "999", 2, false}, // past 4095, twice
        {2, "2160", "4095", "4095", "4095", 0, false},
        {2, "2160", "-", "2160", "2160", 1, false}, // no value of 0..4095 starts so
        {1, "100", "2", "2", "2", 0, true},         // below 5: kept to be finished
    };
    // For "99999" in 0..4095, the first three digits give 999; the fourth would make 9999 and is
    // taken back, and so is the fifth, hence two refusals. A refused first key such as "-" brings
    // back the whole text it was typed over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Keys);
        // Each edit ends a different way: Enter, another cell, the focus
        // elsewhere; each ends it the same.
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(way);
            grid->SetCell(c.Col, 4, c.Before);
            Edit(c.Col, 4);
            // Forgets whatever was reported before typing starts, so that the counts below belong
            // to this edit alone.
            checks.clear();
            Type(c.Keys);
            EXPECT_EQ(grid->Cells(c.Col, 4), c.WhileTyping);
            EXPECT_EQ(grid->InplaceEditor()->Text(), c.WhileTyping);
            EXPECT_EQ(BeepCount(), c.KeyRefusals);
            size_t refusals = 0;
            for (const Check& k : checks) {
                EXPECT_EQ(k.Col, c.Col);
                EXPECT_EQ(k.Range, grid->ValueRanges(grid->Column(c.Col).RangeEntry));
                refusals += k.Refused;
            }
            EXPECT_EQ(refusals, c.KeyRefusals);
            if (way == 0)
                PressKey(Host->Widget(), Qt::Key_Return, {}, QString(QChar(13)));
            else if (way == 1)
                grid->SetRow(6);
            else
                grid->EndEdit();
            EXPECT_EQ(grid->Cells(c.Col, 4), c.After);
            EXPECT_EQ(BeepCount(), c.KeyRefusals + (c.EndRefused ? 1 : 0));
            // The owner heard last whether the edit stands refused.
            const bool told = c.KeyRefusals > 0 || c.EndRefused;
            // An edit in which nothing was refused sends no notice at all. After a refused key, a
            // good end sends one more notice with Refused false, so for "256" the last word is
            // that 25 stands.
            EXPECT_EQ(!checks.empty(), told);
            EXPECT_EQ(!checks.empty() && checks.back().Refused, c.EndRefused);
            grid->SetRow(7); // away, so the next edit selects afresh
        }
    }
}

// Escape brings back the text from before the edit, so leaving the cell afterwards has nothing to
// refuse and stays silent.
TEST_F(CalibrationGrid, EscapeRestoresTheTextAndAnEmptiedCellStaysRefused) {
    grid->SetCell(1, 4, "100");
    Edit(1, 4);
    Type("5");
    Escape();
    EXPECT_EQ(grid->Cells(1, 4), "100");
    EXPECT_EQ(grid->InplaceEditor()->Text(), "100");
    grid->SetRow(5);
    EXPECT_EQ(BeepCount(), 0u);

    // Emptying a cell is no refusal while typing; left empty, it is.
    Edit(1, 4);
    // Three presses clear "100" whether or not the editor has the text selected; any press on an
    // already empty text must not beep either.
    for (int i = 0; i < 3; ++i)
        Backspace();
    EXPECT_EQ(grid->Cells(1, 4), "");
    EXPECT_EQ(BeepCount(), 0u);
    grid->SetRow(5);
    EXPECT_EQ(grid->Cells(1, 4), "");
    EXPECT_EQ(BeepCount(), 1u);
}

// No cell is selected by the test, so the editor is already on cell (1, 3) when the owner writes
// into it. The editor has to take over that text as the one Escape returns to.
TEST_F(CalibrationGrid, TheFirstCellEditedWithoutBeingSelectedKeepsTheOwnersText) {
    // The grid starts on its first data cell; the owner fills it afterwards.
    grid->SetCell(1, 3, "2");
    grid->SetFocus();
    ASSERT_EQ(grid->Col(), 1);
    ASSERT_EQ(grid->Row(), 3);
    Type("5"); // typing over the owner's text, not the empty cell it had
    EXPECT_EQ(grid->Cells(1, 3), "5");
    Escape();
    EXPECT_EQ(grid->Cells(1, 3), "2");
    // A bad edit brings back what the owner wrote into the edited cell.
    grid->SetCell(1, 3, "43");
    // "z" can start no number, so it is taken back at once and "43" is what the edit ends with.
    Type("z");
    grid->EndEdit();
    EXPECT_EQ(grid->Cells(1, 3), "43");
}

// With 12 gains, columns 11 and 12 are gains 11 and 12 of the first group, and 24 and 25 the same
// of the second. None has a range entry, so just the 32-bit limits hold.
TEST_F(CalibrationGrid, ColumnsPastTheRangesAcceptAny32BitInteger) {
    grid->SetGainsPerChannel(12);
    for (int col : {11, 12, 24, 25}) {
        SCOPED_TRACE(col);
        grid->SetCell(col, 3, "1");
        Edit(col, 3);
        Type("999999999");
        grid->EndEdit();
        EXPECT_EQ(grid->Cells(col, 3), "999999999");
        // EndEdit() leaves the grid on the cell, and the digit is added to the text there:
        // 9999999999 is above 2147483647, so it is refused with the single beep expected below.
        Type("9"); // past 32 bits: taken back
        grid->EndEdit();
        EXPECT_EQ(grid->Cells(col, 3), "999999999");
        EXPECT_EQ(BeepCount(), 1u);
        grid->SetRow(4);
    }
}

} // namespace
