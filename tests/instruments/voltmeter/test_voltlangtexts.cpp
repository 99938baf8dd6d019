// The plain rules of the voltmeter's language texts: long hints, the
// display values an instrument offers, caption limits, unit captions and
// the dialogs' tab captions.
#include "instruments/voltmeter/subvolt.h"

#include <gtest/gtest.h>

namespace kardeno {
namespace {

// Leading blanks, commas and hyphens are dropped, the first letter is raised and "|" goes in
// front. Text that is empty or only separators comes back as it was, and so does Japanese text,
// its leading blanks included.
TEST(VoltLangTexts, LongHintRewrite) {
    struct Case {
        const char* text;
        TLanguage language;
        const char* hint;
    };
    const Case cases[] = {
        {"click for measured values", lEnglish, "|Click for measured values"},
        {", click here", lEnglish, "|Click here"},
        {"  click here", lEnglish, "|Click here"},
        {"- klik hier", lNederlands, "|Klik hier"},
        {"  click here", lJapanese, "  click here"},
        {"abc", lEnglish, "|Abc"},
        {"a", lEnglish, "|A"},
        {"", lEnglish, ""},
        {" , ", lEnglish, " , "},                // separators only: unchanged
        {"  1 channel", lEnglish, "|1 channel"}, // only a-z is raised
        {"  {x}", lEnglish, "|{x}"},
        {"  Click", lEnglish, "|Click"},
        {"  \xC3\xA9t\xC3\xA9", lFrancais, "|\xC3\xA9t\xC3\xA9"},
        {"\xC3\xA9t\xC3\xA9", lFrancais, "|\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share one expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VoltLongHint(c.text, c.language), c.hint);
    }
}

TEST(VoltLangTexts, ChannelCaptionSeparatesTheRange) {
    EXPECT_EQ(VoltChannelCaption("Channel 1", "800mV"), "Channel 1 800mV");
    EXPECT_EQ(VoltChannelCaption("Channel 1", "2.00V"), "Channel 1 2.00V");
    // A label that already ends in a blank gets no second one; an empty label or range adds none
    // either.
    EXPECT_EQ(VoltChannelCaption("Ch1: ", "80.0V"), "Ch1: 80.0V");
    EXPECT_EQ(VoltChannelCaption("Channel 2", ""), "Channel 2");
    EXPECT_EQ(VoltChannelCaption("", "800mV"), "800mV");
}

TEST(VoltLangTexts, DisplayValuesByChannelCount) {
    EXPECT_EQ(VoltSelectableDisplayValues(1), (std::vector<int>{0, 10, 11, 12, 13, 14, 15}));
    std::vector<int> two = VoltSelectableDisplayValues(2);
    // Stops the test on a wrong size, before the elements are indexed.
    ASSERT_EQ(two.size(), 16u);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 1);
    // Values 2 and 3 are left out for two channels: 0 to 17 without them makes the 16.
    EXPECT_EQ(two[2], 4);
    EXPECT_EQ(two.back(), 17);
    std::vector<int> four = VoltSelectableDisplayValues(4);
    ASSERT_EQ(four.size(), 18u);
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(four[k], k);
    // A channel count other than 1, 2 or 4, such as these, offers nothing.
    EXPECT_TRUE(VoltSelectableDisplayValues(3).empty());
    EXPECT_TRUE(VoltSelectableDisplayValues(0).empty());
}

TEST(VoltLangTexts, CaptionLimitsKeepWholeCharacters) {
    const std::string label(110, 'a');
    EXPECT_EQ(VoltJoinedCaption(label, "...."), label + "....");
    // 110 letters and 4 dots make 114, the limit, so the last two of the six dots are cut.
    EXPECT_EQ(VoltJoinedCaption(label, "......"), label + "....");
    // A two-byte character straddling the limit is kept whole or dropped.
    std::string wide;
    for (int i = 0; i < 120; ++i)
        wide += "\xC3\xA9";
    std::string cut = VoltJoinedCaption(wide, "");
    // The limit counts characters, not bytes: 114 of the 120 characters stay, at two bytes each.
    EXPECT_EQ(cut.size(), 228u);
    EXPECT_EQ(VoltLimitText("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
    EXPECT_EQ(VoltLimitText("abc", 0), "");

    // The index counts from 0, the caption from 1.
    EXPECT_EQ(VoltDisplayTabCaption("Display", 0), "Display 1");
    EXPECT_EQ(VoltDisplayTabCaption("Display", 11), "Display 12");
    // The label is cut to 111 characters and the number still follows; the blank between them
    // falls to the cut.
    std::string longTab(111, 'd');
    longTab += '3';
    EXPECT_EQ(VoltDisplayTabCaption(std::string(200, 'd'), 2), longTab);
}

TEST(VoltLangTexts, UnitsCaption) {
    TBoundedArray<TUnitMenuItemContent, 0, 12> units;
    units[0] = {"V", "Volt"};
    // The literal is split because a hex escape would otherwise take the F as another digit.
    units[3] = {"\xC2\xB0"
                "F",
                "Degree F"};
    TVoltDisplaySettings r;
    r.sUnitsOfMeasure = "rpm";
    r.nUnitsOfMeasure = kUserDefinedUnit;
    EXPECT_EQ(VoltUnitsCaption(r, units), "rpm");
    // A table unit wins although the user's own text "rpm" is still set.
    r.nUnitsOfMeasure = 3;
    EXPECT_EQ(VoltUnitsCaption(r, units), "\xC2\xB0"
                                          "F");
    r.nUnitsOfMeasure = 0;
    EXPECT_EQ(VoltUnitsCaption(r, units), "V");
    // One past the last index, 12: the caption is empty and does not fall back to "rpm".
    r.nUnitsOfMeasure = 13; // outside the table
    EXPECT_EQ(VoltUnitsCaption(r, units), "");
}

TEST(VoltLangTexts, ChannelDialogTabs) {
    EXPECT_EQ(VoltChannelTabCaptions("Channel", 1), (std::vector<std::string>{"Channel 1"}));
    // A count of 0 is treated as one channel, so the dialog keeps a tab.
    EXPECT_EQ(VoltChannelTabCaptions("Channel", 0), (std::vector<std::string>{"Channel 1"}));
    EXPECT_EQ(VoltChannelTabCaptions("Kanal", 2), (std::vector<std::string>{"Kanal 1", "Kanal 2"}));
    EXPECT_EQ(VoltChannelTabCaptions("Ch", 4).size(), 4u);
    EXPECT_EQ(VoltChannelTabCaptions("Ch", 4)[3], "Ch 4");
}

} // namespace
} // namespace kardeno
