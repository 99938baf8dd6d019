/*
 * Checks how key and mouse input from Qt turns into Windows-style virtual keys and shift states.
 * The key table feeds VirtualKeyFromQt a Qt key, modifiers and an X keycode and compares the
 * virtual key that comes back, with 0 for none. Two more tests take the character and the position
 * apart, through VirtualKeyOfChar and VirtualKeyOfScanCode. The shift state tests cover the
 * translation from Qt flags and the set arithmetic of TShiftState. Nothing but constant data is
 * shared, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include "platform/keys.h"

using namespace kardeno;

namespace {

// X keycodes (evdev code + 8) of some US key positions.
constexpr std::uint32_t kScanA = 30 + 8;
// The digit row starts with 1 at evdev code 2, so 5 has code 6 and arrives as keycode 14.
constexpr std::uint32_t kScan5 = 6 + 8;
constexpr std::uint32_t kScan1 = 2 + 8;
constexpr std::uint32_t kScanSemicolon = 39 + 8;
constexpr std::uint32_t kScanComma = 51 + 8;
constexpr std::uint32_t kScanBracketLeft = 26 + 8;
constexpr std::uint32_t kScanGrave = 41 + 8;
// Evdev 86 is the extra key beside the left Shift on ISO keyboards, so keycode 94 has no
// counterpart on a standard US board.
constexpr std::uint32_t kScanLess = 86 + 8;

// One call and its expected result. A scanCode of 0 stands for an event without a position, which
// leaves the Qt key and the modifiers to decide. An expected 0 says that no virtual key fits.
struct KeyCase {
    const char* what;
    int qtKey;
    int modifiers;
    std::uint32_t scanCode;
    int vk;
};

// The rows pin down which input wins. A letter follows the layout: Key_A at keycode 24, the US Q
// position, still gives 65. A typed sign follows the position when there is one: Key_Slash with
// Shift at keycode 16 gives '7', while Key_Slash without a scan code gives 191. A Cyrillic letter
// has just its position to go by, so 0x0424 gives 65 at keycode 38 and 0 without a scan code.
const KeyCase kKeyCases[] = {
    // keypad apart from the main row
    {"keypad 5", Qt::Key_5, Qt::KeypadModifier, 0, 101},
    {"main-row 5", Qt::Key_5, Qt::NoModifier, 0, 53},
    {"main-row 5 by position", Qt::Key_5, Qt::NoModifier, kScan5, 53},
    {"keypad 0", Qt::Key_0, Qt::KeypadModifier, 0, VK_NUMPAD0},
    {"keypad 9", Qt::Key_9, Qt::KeypadModifier, 0, VK_NUMPAD9},
    {"keypad *", Qt::Key_Asterisk, Qt::KeypadModifier, 0, VK_MULTIPLY},
    {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, 0, VK_ADD},
    {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, 0, VK_SUBTRACT},
    {"keypad .", Qt::Key_Period, Qt::KeypadModifier, 0, VK_DECIMAL},
    {"keypad , (comma locale)", Qt::Key_Comma, Qt::KeypadModifier, 0, VK_DECIMAL},
    {"keypad /", Qt::Key_Slash, Qt::KeypadModifier, 0, VK_DIVIDE},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, VK_RETURN},
    {"keypad 7, Num Lock off", Qt::Key_Home, Qt::KeypadModifier, 0, VK_HOME},
    {"keypad 5, Num Lock off", Qt::Key_Clear, Qt::KeypadModifier, 0, VK_CLEAR},
    {"keypad 0, Num Lock off", Qt::Key_Insert, Qt::KeypadModifier, 0, VK_INSERT},
    {"main-row -", Qt::Key_Minus, Qt::NoModifier, 0, VK_OEM_MINUS},
    // function and control keys
    {"F1", Qt::Key_F1, Qt::NoModifier, 0, 112},
    {"Shift+F3", Qt::Key_F3, Qt::ShiftModifier, 0, 114},
    {"F12", Qt::Key_F12, Qt::NoModifier, 0, 123},
    {"F24", Qt::Key_F24, Qt::NoModifier, 0, 135},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, 0, 27},
    {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 0, 9},
    {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 0, 9},
    {"Return", Qt::Key_Return, Qt::NoModifier, 0, 13},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 0, 8},
    {"Left", Qt::Key_Left, Qt::NoModifier, 0, 37},
    {"Up", Qt::Key_Up, Qt::NoModifier, 0, 38},
    {"Right", Qt::Key_Right, Qt::NoModifier, 0, 39},
    {"Down", Qt::Key_Down, Qt::NoModifier, 0, 40},
    {"Page Up", Qt::Key_PageUp, Qt::NoModifier, 0, VK_PRIOR},
    {"Page Down", Qt::Key_PageDown, Qt::NoModifier, 0, VK_NEXT},
    {"Delete", Qt::Key_Delete, Qt::NoModifier, 0, 46},
    {"Space", Qt::Key_Space, Qt::NoModifier, 0, 32},
    {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, 0, VK_SHIFT},
    {"Control alone", Qt::Key_Control, Qt::ControlModifier, 0, VK_CONTROL},
    {"Alt alone", Qt::Key_Alt, Qt::AltModifier, 0, VK_MENU},
    {"Print", Qt::Key_Print, Qt::NoModifier, 0, VK_SNAPSHOT},
    {"Menu", Qt::Key_Menu, Qt::NoModifier, 0, VK_APPS},
    {"Num Lock", Qt::Key_NumLock, Qt::NoModifier, 0, VK_NUMLOCK},
    // letters in either case, following the layout
    {"A", Qt::Key_A, Qt::NoModifier, 0, 65},
    {"Z", Qt::Key_Z, Qt::ShiftModifier, 0, 90},
    {"lower-case a", 'a', Qt::NoModifier, 0, 65},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, 0, 67},
    {"AZERTY A at the US Q position", Qt::Key_A, Qt::NoModifier, 16 + 8, 65},
    // punctuation by US layout
    {";", Qt::Key_Semicolon, Qt::NoModifier, 0, 186},
    {"=", Qt::Key_Equal, Qt::NoModifier, 0, 187},
    {",", Qt::Key_Comma, Qt::NoModifier, 0, 188},
    {".", Qt::Key_Period, Qt::NoModifier, 0, 190},
    {"/", Qt::Key_Slash, Qt::NoModifier, 0, 191},
    {"`", Qt::Key_QuoteLeft, Qt::NoModifier, 0, 192},
    {"[", Qt::Key_BracketLeft, Qt::NoModifier, 0, 219},
    {"backslash", Qt::Key_Backslash, Qt::NoModifier, 0, 220},
    {"]", Qt::Key_BracketRight, Qt::NoModifier, 0, 221},
    {"'", Qt::Key_Apostrophe, Qt::NoModifier, 0, 222},
    // shifted characters give their key
    {"Shift+5 types %", Qt::Key_Percent, Qt::ShiftModifier, 0, '5'},
    {"Shift+1 types !", Qt::Key_Exclam, Qt::ShiftModifier, kScan1, '1'},
    {"Shift+; types :", Qt::Key_Colon, Qt::ShiftModifier, 0, 186},
    {"Shift+' types \"", Qt::Key_QuoteDbl, Qt::ShiftModifier, 0, 222},
    {"Shift+` types ~", Qt::Key_AsciiTilde, Qt::ShiftModifier, 0, 192},
    {"Shift+- types _", Qt::Key_Underscore, Qt::ShiftModifier, 0, 189},
    {"German Shift+7 types /", Qt::Key_Slash, Qt::ShiftModifier, 8 + 8, '7'},
    {"German Shift+, types ;", Qt::Key_Semicolon, Qt::ShiftModifier, kScanComma, 188},
    {"AZERTY digit key 1 types &", Qt::Key_Ampersand, Qt::NoModifier, kScan1, '1'},
    // non-Latin and other characters by position
    {"Cyrillic EF at the US A", 0x0424, Qt::NoModifier, kScanA, 65},
    {"Cyrillic ZHE at the US ;", 0x0416, Qt::NoModifier, kScanSemicolon, 186},
    {"Cyrillic HA at the US [", 0x0425, Qt::ShiftModifier, kScanBracketLeft, 219},
    {"Cyrillic IO at the US `", 0x0401, Qt::NoModifier, kScanGrave, 192},
    {"German o-umlaut at the US ;", Qt::Key_Odiaeresis, Qt::NoModifier, kScanSemicolon, 186},
    {"Dead acute at the US [", Qt::Key_Dead_Acute, Qt::NoModifier, kScanBracketLeft, 219},
    {"102nd key", Qt::Key_Less, Qt::NoModifier, kScanLess, VK_OEM_102},
    {"Cyrillic without scan code", 0x0424, Qt::NoModifier, 0, 0},
    {"unknown key", Qt::Key_unknown, Qt::NoModifier, 0, 0},
};

} // namespace

// EXPECT lets the loop go on after a bad row, and the row's text says which one failed.
TEST(Keys, VirtualKeyFromQt) {
    for (const KeyCase& c : kKeyCases)
        EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.vk) << c.what;
}

// Modifiers and buttons come in as plain ints of Qt flags and end up in one set, so Shift with the
// right and middle buttons gives three members.
TEST(Keys, ShiftStateFromQt) {
    struct Case {
        int modifiers;
        int buttons;
        // The rows write this as {}, as one constant or as a list, so TShiftState has to convert
        // from all three forms.
        TShiftState expected;
    } const cases[] = {
        {Qt::NoModifier, Qt::NoButton, {}},
        {Qt::ShiftModifier, Qt::NoButton, ssShift},
        {Qt::ControlModifier, Qt::NoButton, ssCtrl},
        {Qt::AltModifier, Qt::NoButton, ssAlt},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 0, {ssShift, ssCtrl, ssAlt}},
        // the keypad and meta modifiers have no place in the set
        {Qt::KeypadModifier | Qt::MetaModifier, Qt::NoButton, {}},
        {Qt::NoModifier, Qt::LeftButton, ssLeft},
        {Qt::ShiftModifier, Qt::RightButton | Qt::MiddleButton, {ssShift, ssRight, ssMiddle}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftStateFromQt(c.modifiers, c.buttons), c.expected)
            << c.modifiers << " " << c.buttons;
}

TEST(Keys, ShiftStateIsASet) {
    // Joining two constants gives a set, not a number. The lines below change this same set, so
    // their order matters.
    TShiftState s = ssShift | ssCtrl;
    EXPECT_TRUE(s.Contains(ssShift));
    EXPECT_TRUE(s.Contains(ssCtrl));
    EXPECT_FALSE(s.Contains(ssAlt));
    // Sets compare by content: the order in which members are listed plays no part.
    EXPECT_EQ(s, (TShiftState{ssCtrl, ssShift}));
    // The two members sit at bits 0 and 2, which makes the byte 5.
    EXPECT_EQ(s.Bits(), 1 | 4); // the framework's set byte
    s |= ssDouble;
    EXPECT_TRUE(s.Contains(ssDouble));
    EXPECT_EQ(s - ssShift, (TShiftState{ssCtrl, ssDouble}));
    EXPECT_EQ(s & TShiftState(ssCtrl), TShiftState(ssCtrl));
    // Exclude changes the set in place and returns it. If it returned a copy, the second and third
    // calls would leave s untouched and Empty would fail.
    s.Exclude(ssCtrl).Exclude(ssShift).Exclude(ssDouble);
    EXPECT_TRUE(s.Empty());
    // Bits 0 to 6 belong to members, so 0xff loses its top bit and becomes 0x7f. Stray bits would
    // otherwise make sets with the same members compare unequal.
    EXPECT_EQ(TShiftState::FromBits(0xff).Bits(), 0x7f); // no bits beyond ssDouble
}

// A character gives the key that types it on a US board, with or without Shift: '(' gives '9', and
// ':' gives 186 just as ';' does.
TEST(Keys, VirtualKeyOfChar) {
    struct Case {
        // A full code point has to fit: 0x1F600 cut to 16 bits would be 0xF600, another character.
        char32_t c;
        int vk;
    } const cases[] = {
        {U'a', 65},  {U'Z', 90},  {U'0', 48},  {U'9', 57},  {U'(', '9'}, {U'@', '2'}, {U';', 186},
        {U':', 186}, {U'+', 187}, {U'<', 188}, {U'_', 189}, {U'?', 191}, {U'~', 192}, {U'{', 219},
        {U'|', 220}, {U'}', 221}, {U'"', 222}, {U' ', 32},  {U'\b', 8},  {U'\t', 9},  {U'\r', 13},
        {U'\n', 13}, {27, 27},    {U'\0', 0},  {0x7f, 0},   {U'ä', 0},   {U'Ф', 0},   {0x1F600, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOfChar(c.c), c.vk) << static_cast<unsigned>(c.c);
}

TEST(Keys, VirtualKeyOfScanCodeCoversTheTypingBlockOnly) {
    EXPECT_EQ(VirtualKeyOfScanCode(kScanA), 'A');
    // The 0 comes after the 9 on the digit row, so it has evdev code 11 and keycode 19.
    EXPECT_EQ(VirtualKeyOfScanCode(11 + 8), '0');
    EXPECT_EQ(VirtualKeyOfScanCode(43 + 8), VK_OEM_5);
    EXPECT_EQ(VirtualKeyOfScanCode(53 + 8), VK_OEM_2);
    EXPECT_EQ(VirtualKeyOfScanCode(57 + 8), VK_SPACE);
    // Escape and Shift are real keys, yet they give 0 here; VirtualKeyFromQt has to find them by
    // their Qt key.
    EXPECT_EQ(VirtualKeyOfScanCode(1 + 8), 0);  // Escape
    EXPECT_EQ(VirtualKeyOfScanCode(42 + 8), 0); // left Shift
    EXPECT_EQ(VirtualKeyOfScanCode(0), 0);
    // Keycodes start at 8, and 7 - 8 in unsigned arithmetic wraps to 0xffffffff. Numbers below the
    // offset and at the top of the range must give 0, not some key.
    EXPECT_EQ(VirtualKeyOfScanCode(7), 0);
    EXPECT_EQ(VirtualKeyOfScanCode(0xffffffffu), 0);
}
