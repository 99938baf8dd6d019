/*
 * Checks how the place, size and state of a window are kept in one section of an ini file. The
 * first tests work on ini objects filled from bytes in memory, and the last one goes through a
 * real file. A read changes a record in place: an unusable number keeps the record's own value,
 * while the state is always set anew. Tests therefore fill the record with known values before
 * reading.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/winset.h"
#include "platform/temp_dir.h"

using namespace kardeno;

namespace {
TWindowPlacementRec Rec(int l, int t, int w, int h, uint8_t state) {
    TWindowPlacementRec r;
    r.Left = l;
    r.Top = t;
    r.Width = w;
    r.Height = h;
    r.State = state;
    return r;
}

std::unique_ptr<TMemIniFile> IniFixture(const std::string& bytes) {
    // The path does not exist, so the contents come from the given bytes alone.
    auto ini = std::make_unique<TMemIniFile>("/nonexistent/fixture.ini");
    ini->LoadFromBytes(bytes);
    return ini;
}
} // namespace

TEST(Winset, StateWords) {
    EXPECT_EQ(WindowStateWord(0), "Normal");
    EXPECT_EQ(WindowStateWord(1), "Minimized");
    EXPECT_EQ(WindowStateWord(2), "Maximized");
    EXPECT_EQ(WindowStateWord(3), "");
    // The whole word must match, in any case; a shortened word, an empty one or one with a
    // trailing blank counts as Normal.
    struct Case {
        const char* word;
        uint8_t state;
    } cases[] = {{"Maximized", 2}, {"MAXIMIZED", 2}, {"minimized", 1}, {"Normal", 0},
                 {"Max", 0},       {"", 0},          {"Maximized ", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowStateOfWord(c.word), c.state) << c.word;
}

TEST(Winset, ReadMissingSectionKeepsNumbersAndSetsNormal) {
    auto ini = IniFixture("[Other]\r\nLeft=1\r\n");
    // Starts out maximized, so the 0 expected below shows that a missing section resets the state
    // although it keeps the four numbers and both flags.
    TWindowPlacementRec r = Rec(10, 20, 300, 200, 2);
    r.bStartup = true;
    r.bNotApplied = true;
    ReadPlacementRecord(*ini, r, "Scope window");
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Width, 300);
    EXPECT_EQ(r.Height, 200);
    EXPECT_EQ(r.State, 0);
    EXPECT_TRUE(r.bStartup);
    EXPECT_TRUE(r.bNotApplied);
}

TEST(Winset, ReadOddWordsAndNumbers) {
    struct Case {
        const char* state;
        uint8_t expected;
    } cases[] = {{"MAXIMIZED", 2},
                 {"minimized", 1},
                 {"Max", 0},
                 {"Normal", 0},
                 {"Maximized and more text", 0}};
    for (const Case& c : cases) {
        auto ini = IniFixture(std::string("[Win]\r\nState=") + c.state + "\r\n");
        TWindowPlacementRec r = Rec(1, 2, 3, 4, 1);
        ReadPlacementRecord(*ini, r, "Win");
        EXPECT_EQ(r.State, c.expected) << c.state;
    }

    // The section is asked for as WIN but written as win, so its case does not matter. $20 is 2 *
    // 16 = 32.
    auto ini = IniFixture("[win]\nleft=abc\nTop=-15\nWidth=\nHeight=$20\nState=Minimized\n");
    TWindowPlacementRec r = Rec(10, 20, 300, 200, 0);
    ReadPlacementRecord(*ini, r, "WIN");
    EXPECT_EQ(r.Left, 10); // not a number: kept
    EXPECT_EQ(r.Top, -15);
    EXPECT_EQ(r.Width, 300); // empty: kept
    EXPECT_EQ(r.Height, 32); // hexadecimal as the ini reader takes it
    EXPECT_EQ(r.State, 1);

    // Places and sizes that belong to no window keep the record's values;
    // the window system's extremes are taken.
    auto odd = IniFixture("[W]\nLeft=-2147483648\nTop=40000\nWidth=-2147483648\nHeight=0\n");
    r = Rec(10, 20, 300, 200, 0);
    ReadPlacementRecord(*odd, r, "W");
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Width, 300);
    EXPECT_EQ(r.Height, 200);
    // These are the limits of a signed 16-bit number for the place, and 1 to 32767 for the size;
    // the 40000 and the height of 0 above fall outside.
    auto edge = IniFixture("[W]\nLeft=-32768\nTop=32767\nWidth=32767\nHeight=1\n");
    ReadPlacementRecord(*edge, r, "W");
    EXPECT_EQ(r.Left, -32768);
    EXPECT_EQ(r.Top, 32767);
    EXPECT_EQ(r.Width, 32767);
    EXPECT_EQ(r.Height, 1);
}

TEST(Winset, WriteRecord) {
    auto ini = IniFixture("");
    WritePlacementRecord(*ini, Rec(-8, 0, 1936, 1056, 2), "Main window");
    EXPECT_EQ(ini->ToBytes(), "[Main window]\r\nLeft=-8\r\nTop=0\r\nWidth=1936\r\nHeight=1056\r\n"
                              "State=Maximized\r\n");

    auto odd = IniFixture("");
    // State 5 has no word, so the State key is left out altogether instead of being written empty.
    WritePlacementRecord(*odd, Rec(1, 2, 3, 4, 5), "W");
    EXPECT_EQ(odd->ToBytes(), "[W]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n");
    EXPECT_FALSE(odd->ValueExists("W", "State"));
}

class WinsetFile : public TempDirTest {};

TEST_F(WinsetFile, RoundTripThroughAFile) {
    const std::string name = Path("Velmor.ini");
    Put(name, "[Common]\r\nLanguage=English\r\n[Scope]\r\nState=Normal\r\n");
    {
        // The writer is closed at the end of this block, before the file is opened again for
        // reading. The old State=Normal must be replaced and the Common section kept.
        TIniFile ini(name);
        WritePlacementRecord(ini, Rec(100, 50, 640, 480, 1), "Scope");
    }
    TIniFile ini(name);
    TWindowPlacementRec r;
    ReadPlacementRecord(ini, r, "Scope");
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Top, 50);
    EXPECT_EQ(r.Width, 640);
    EXPECT_EQ(r.Height, 480);
    EXPECT_EQ(r.State, 1);
    EXPECT_EQ(ini.ReadString("Common", "Language", ""), "English");
}
