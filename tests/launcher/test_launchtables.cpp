// The launcher's tables: interface text, display gain, command line, title
// and button row.
#include "launcher/launchtables.h"

#include <gtest/gtest.h>

using namespace kardeno;

// Holds the launcher's lookup, text and layout functions to fixed results. They need no fixture,
// because each result follows from the arguments alone. The port name is found anywhere in the
// text, so "x LPT2" gives 632; otherwise the whole text must be a number, so "768" gives 768 but
// "12a" gives 0.
TEST(LaunchTables, InterfaceTextGivesPortAddress) {
    struct Case {
        const char* text;
        int32_t address;
    } cases[] = {
        {"LPT1", 888}, {"LPT2 ", 632}, {"LPT3", 956},   {"USB", 0}, {"Bus", 0}, {"768", 768},
        {"abc", 0},    {"", 0},        {"x LPT2", 632}, {"usb", 0}, {"12a", 0}, {"-5", -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HardwareAddressOfInterface(c.text), c.address) << '"' << c.text << '"';
}

TEST(LaunchTables, ResolutionGivesDisplayGain) {
    EXPECT_EQ(MaxDisplayGainOfResolution(8), 4);
    EXPECT_EQ(MaxDisplayGainOfResolution(12), 10);
    EXPECT_EQ(MaxDisplayGainOfResolution(14), 160);
    EXPECT_EQ(MaxDisplayGainOfResolution(16), 2560);
    // Other resolutions give an empty result, not the nearest gain.
    for (int bits : {0, 10, 15, 32})
        EXPECT_FALSE(MaxDisplayGainOfResolution(bits).has_value()) << bits;
}

TEST(LaunchTables, CommandLineJoinedWithSingleBlanks) {
    EXPECT_EQ(JoinCommandLine({"My", "Set", "File.set"}), "My Set File.set");
    EXPECT_EQ(JoinCommandLine({" a", "b "}), "a b");
    EXPECT_EQ(JoinCommandLine({}), "");
}

// The serial number appears only with USB; without an instrument the "none" text replaces
// interface and number.
TEST(LaunchTables, Title) {
    EXPECT_EQ(LauncherTitle("KX520", true, "USB", 12345, "none", "Kardeno"),
              "KX520 (USB, SN# 12345) Kardeno");
    EXPECT_EQ(LauncherTitle("KX520", true, "LPT2", 12345, "none", "Kardeno"),
              "KX520 (LPT2) Kardeno");
    EXPECT_EQ(LauncherTitle("KX520", false, "USB", 12345, "none", "Kardeno"),
              "KX520 (none) Kardeno");
}

TEST(LaunchTables, ButtonRowSkipsHiddenButtons) {
    TLauncherRow all = LayoutLauncherRow(5, 4, {true, true, true, true, true, true, true, true});
    EXPECT_EQ(all.Top, 9);
    EXPECT_EQ(all.Lefts, (std::array<int, 8>{10, 70, 130, 190, 250, 315, 380, 445}));
    EXPECT_EQ(all.FormWidth, 517);
    TLauncherRow noGen = LayoutLauncherRow(5, 4, {true, true, true, true, false, true, true, true});
    // Hiding the fifth button moves the later ones left by its 60 pixels, 315 to 255 for the next,
    // and narrows the form equally, 517 to 457.
    EXPECT_EQ(noGen.Lefts[5], 255);
    EXPECT_EQ(noGen.Lefts[6], 320);
    EXPECT_EQ(noGen.Lefts[7], 385);
    EXPECT_EQ(noGen.FormWidth, 457);
}
