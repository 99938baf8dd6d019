// The distortion table's plain rules: layout by measure mode, the channels'
// columns, the label and cell texts, and the page plan of the print.
#include "instruments/spectrum/distdlg.h"

#include <gtest/gtest.h>

namespace kardeno {
namespace {

// Every channel shown adds one column of 101 units beside the label column: 220 for two columns,
// 321 for three, 422 for four, 523 for five. The client width stays at 364 up to three columns and
// grows only from the fourth, and the second set of labels appears once two channels are shown.
TEST(ThdLayout, WidthsAndColumnsByMode) {
    struct Case {
        TMeasureMode mode;
        int client, columns, table;
        bool second;
    };
    const Case cases[] = {{mCh2, 364, 2, 220, false},
                          {mCh13, 364, 3, 321, true},
                          {mCh234, 465, 4, 422, true},
                          {mCh1234, 567, 5, 523, true}};
    for (const Case& c : cases) {
        const TThdLayout l = ThdLayoutFor(c.mode);
        EXPECT_TRUE(l.Changed);
        EXPECT_EQ(l.ClientWidth, c.client) << int(c.mode);
        EXPECT_EQ(l.TableColumns, c.columns) << int(c.mode);
        EXPECT_EQ(l.TableWidth, c.table) << int(c.mode);
        EXPECT_EQ(l.SecondLabels, c.second) << int(c.mode);
    }
    // Modes without a channel table report no change, yet still carry a usable count of three
    // columns.
    for (TMeasureMode m : {mNone, mXY}) {
        EXPECT_FALSE(ThdLayoutFor(m).Changed);
        EXPECT_EQ(ThdLayoutFor(m).TableColumns, 3);
    }
}

// Bit c - 1 of the mask stands for channel c, and a result of 0 means the channel has no column.
// Mask 0xD (binary 1101) shows channels 1, 3 and 4, which close up into columns 1, 2 and 3.
TEST(ThdLayout, ShownChannelsTakeTheColumnsInOrder) {
    const auto only2 = ThdChannelColumns(0x2, 2);
    EXPECT_EQ(only2[1], 0);
    EXPECT_EQ(only2[2], 1);
    const auto some = ThdChannelColumns(0xD, 4);
    EXPECT_EQ(some[1], 1);
    EXPECT_EQ(some[2], 0);
    EXPECT_EQ(some[3], 2);
    EXPECT_EQ(some[4], 3);
    // Channels beyond the instrument's are not shown.
    EXPECT_EQ(ThdChannelColumns(0xC, 2)[3], 0);
}

TEST(ThdTexts, LabelsAndCellsByPresentationAndAxis) {
    // A space before the unit, and no digit finer than the line spacing.
    const std::pair<std::pair<double, double>, const char*> frequencies[] = {
        {{1000, 0}, "1.000000 kHz"},
        {{998.757102, 24.4140625}, "999 Hz"},
        {{1000, 3.0517578125}, "1.000 kHz"},
        {{48.828125, 0.1}, "48.8 Hz"},
        {{12207.03125, 48.828125}, "12.21 kHz"},
        {{2.5e6, 200}, "2.5000 MHz"}};
    // The second number is the line spacing, and the last decimal is worth the largest power of
    // ten not above it: 48.83 Hz allows steps of 10 Hz, so 12207.03 Hz reads 12.21 kHz. A spacing
    // of 0 sets no limit and gives six decimals.
    for (const auto& [in, text] : frequencies)
        EXPECT_EQ(ThdFrequencyText(in.first, in.second), text) << in.first << " " << in.second;
    const TThdTexts t;
    // Without a valid result the number passed along (50) is ignored.
    EXPECT_EQ(ThdDistortionText(false, 50, tpdB, t), "---");
    // Decibels never take an SI prefix.
    EXPECT_EQ(ThdDistortionText(true, -0.5, tpdB, t), "-0.500 dB");
    EXPECT_EQ(ThdDistortionText(true, -2345.5, tpdB, t), "-2345.500 dB");
    EXPECT_EQ(ThdDistortionText(true, 12.345, tpPercentage, t), "12.35%");

    // The fundamental shows its own level even in percent; from the second harmonic on the text is
    // the ratio to it, 0.05 / 0.5 = 10%.
    EXPECT_EQ(ThdHarmonicText(1, 0.5, 0.5, tpPercentage, false, "V"), "500.00mV");
    EXPECT_EQ(ThdHarmonicText(3, 0.05, 0.5, tpPercentage, false, "V"), "10.00%");
    // On the decibel axis the level refers to 1 V, not to the fundamental: 20 log10(0.5) = -6.02,
    // where a ratio of 0.5 to 0.5 would give 0 dB.
    EXPECT_EQ(ThdHarmonicText(2, 0.5, 0.5, tpdB, true, "V"), "-6.02 dBV");
    // Zero has no logarithm, so dashes stand in for the number.
    EXPECT_EQ(ThdHarmonicText(2, 0, 0.5, tpdB, true, "V"), "----- dBV");
    EXPECT_EQ(ThdHarmonicText(2, 0.999, 1, tpdB, true, "V"), "-0.01 dBV");
    // A row measured together with its neighbour.
    EXPECT_EQ(ThdHarmonicText(2, 0.5, 0.5, tpdB, true, "V", false, "n/c"), "n/c");
    EXPECT_EQ(ThdHarmonicText(1, 0.5, 0.5, tpPercentage, false, "V", false, "n/c"), "n/c");
    EXPECT_EQ(ThdHarmonicText(2, 0.25, 0.5, tpdB, false, "A"), "250.00mV");
    // Only the text between the quotation marks becomes the label.
    EXPECT_EQ(ThdMomentLabel("\"Measured at\" now"), "Measured at");
    EXPECT_EQ(ThdMomentLabel(""), "");
}

TEST(ThdTexts, HarmonicsIncludedForEveryChannelAlike) {
    struct Case {
        const char* Name;
        std::vector<TThdIncluded> Channels;
        std::string Expected;
    };
    // Each pair is a channel and its highest harmonic. A highest harmonic below 2 leaves the
    // channel out, and the others must then be named even if just one remains. The # in the name
    // pattern takes the channel number.
    const Case cases[] = {
        {"one channel", {{1, 4}}, "H 2 to 4 in"},
        {"two alike", {{1, 4}, {2, 4}}, "H 2 to 4 in"},
        {"two apart", {{1, 4}, {2, 9}}, "H 2 to 4 (Ch1), 9 (Ch2) in"},
        {"one without harmonics", {{1, 1}, {3, 9}}, "H 2 to 9 (Ch3) in"},
        {"none", {{1, 1}, {2, 0}}, ""},
        {"no channel", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThdIncludedText(c.Channels, "H 2 to ", " in", "Ch#"), c.Expected) << c.Name;
}

// The margins are 9.5% of the width and 5% of the height; six columns share 905 - 95 = 810, so
// each is 135 wide.
TEST(ThdPagePlan, MarginsAndColumnPlaces) {
    const TThdPagePlan p = PlanThdPage(1000, 1400);
    EXPECT_EQ(p.Margin, 95);
    EXPECT_EQ(p.Right, 905);
    EXPECT_EQ(p.Bottom, 1330);
    EXPECT_EQ(p.Top, 70);
    // Six columns between the margins: the last one still ends at the right
    // margin.
    const int want[] = {95, 230, 365, 500, 635, 770};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(p.ColumnX(c), want[c]) << c;
}

TEST(ThdPagePlan, RowsPagesAndHalves) {
    struct Case {
        int L, rows, columns;
        bool two;
        int pages;
    };
    // rows counts the header row: 20 data rows are 21 table rows.
    const Case cases[] = {{10, 21, 4, false, 2}, {10, 21, 3, true, 1}, {10, 11, 3, false, 1},
                          {5, 21, 5, false, 4},  {0, 3, 5, false, 2},  {-3, 3, 2, true, 1},
                          {10, 1, 3, false, 0}};
    // Up to three columns, data rows that overflow a page go into two halves side by side: 20 rows
    // at 10 per page need one page with three columns but two with four. An L of 0 or less counts
    // as 1, which keeps the page division valid.
    for (const Case& c : cases) {
        TThdPagePlan p = PlanThdPage(1000, 1400);
        PlanThdRows(p, c.L, c.rows, c.columns);
        EXPECT_GE(p.RowsPerPage, 1);
        EXPECT_EQ(p.TwoColumns, c.two) << c.L << " " << c.rows << " " << c.columns;
        EXPECT_EQ(p.Pages, c.pages) << c.L << " " << c.rows << " " << c.columns;
    }
    TThdPagePlan p = PlanThdPage(1000, 1400);
    PlanThdRows(p, 10, 21, 3);
    EXPECT_EQ(ThdRowAt(p, 1, 1, 0, 21), 1);
    EXPECT_EQ(ThdRowAt(p, 1, 1, 1, 21), 11);
    EXPECT_EQ(ThdRowAt(p, 1, 10, 1, 21), 20);
    PlanThdRows(p, 10, 21, 4);
    EXPECT_EQ(ThdRowAt(p, 2, 10, 0, 21), 20);
    EXPECT_EQ(ThdRowAt(p, 2, 1, 1, 21), 0);
    PlanThdRows(p, 10, 15, 4);
    EXPECT_EQ(ThdRowAt(p, 2, 5, 0, 15), 0);
    EXPECT_EQ(ThdRowsPerPage(1330, 130, 100), 10);
    // A table starting below the bottom gives 0, not a negative count.
    EXPECT_EQ(ThdRowsPerPage(1330, 1400, 100), 0);
}

} // namespace
} // namespace kardeno
