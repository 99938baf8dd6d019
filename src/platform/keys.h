// Virtual-key codes, the shift state of key and mouse events, and the mapping
// from the toolkit's key events to both.
//
// Key codes are the framework's (Windows) virtual-key codes: letters are their
// upper-case ASCII codes 'A'..'Z', the main-row digits '0'..'9', the keypad
// has codes of its own (96..111) and the punctuation keys are the OEM codes of
// the US layout (186..192, 219..222).
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kardeno {

// ---------------------------------------------------------------- key codes

constexpr int VK_LBUTTON = 1;
constexpr int VK_RBUTTON = 2;
constexpr int VK_CANCEL = 3;
constexpr int VK_MBUTTON = 4;
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_CLEAR = 12; // keypad 5 with Num Lock off
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18; // Alt
constexpr int VK_PAUSE = 19;
constexpr int VK_CAPITAL = 20;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33; // Page Up
constexpr int VK_NEXT = 34;  // Page Down
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_SELECT = 41;
constexpr int VK_PRINT = 42;
constexpr int VK_EXECUTE = 43;
constexpr int VK_SNAPSHOT = 44; // Print Screen
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_HELP = 47;
// '0'..'9' are 48..57 and 'A'..'Z' 65..90; they have no names.
constexpr int VK_LWIN = 91;
constexpr int VK_RWIN = 92;
constexpr int VK_APPS = 93; // the context-menu key
constexpr int VK_SLEEP = 95;
constexpr int VK_NUMPAD0 = 96;
constexpr int VK_NUMPAD1 = 97;
constexpr int VK_NUMPAD2 = 98;
constexpr int VK_NUMPAD3 = 99;
constexpr int VK_NUMPAD4 = 100;
constexpr int VK_NUMPAD5 = 101;
constexpr int VK_NUMPAD6 = 102;
constexpr int VK_NUMPAD7 = 103;
constexpr int VK_NUMPAD8 = 104;
constexpr int VK_NUMPAD9 = 105;
constexpr int VK_MULTIPLY = 106;
constexpr int VK_ADD = 107;
constexpr int VK_SEPARATOR = 108;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_DECIMAL = 110;
constexpr int VK_DIVIDE = 111;
constexpr int VK_F1 = 112;
constexpr int VK_F2 = 113;
constexpr int VK_F3 = 114;
constexpr int VK_F4 = 115;
constexpr int VK_F5 = 116;
constexpr int VK_F6 = 117;
constexpr int VK_F7 = 118;
constexpr int VK_F8 = 119;
constexpr int VK_F9 = 120;
constexpr int VK_F10 = 121;
constexpr int VK_F11 = 122;
constexpr int VK_F12 = 123;
constexpr int VK_F13 = 124;
constexpr int VK_F14 = 125;
constexpr int VK_F15 = 126;
constexpr int VK_F16 = 127;
constexpr int VK_F17 = 128;
constexpr int VK_F18 = 129;
constexpr int VK_F19 = 130;
constexpr int VK_F20 = 131;
constexpr int VK_F21 = 132;
constexpr int VK_F22 = 133;
constexpr int VK_F23 = 134;
constexpr int VK_F24 = 135;
constexpr int VK_NUMLOCK = 144;
constexpr int VK_SCROLL = 145;
constexpr int VK_LSHIFT = 160;
constexpr int VK_RSHIFT = 161;
constexpr int VK_LCONTROL = 162;
constexpr int VK_RCONTROL = 163;
constexpr int VK_LMENU = 164;
constexpr int VK_RMENU = 165;
constexpr int VK_BROWSER_BACK = 166;
constexpr int VK_BROWSER_FORWARD = 167;
constexpr int VK_BROWSER_REFRESH = 168;
constexpr int VK_BROWSER_STOP = 169;
constexpr int VK_BROWSER_SEARCH = 170;
constexpr int VK_BROWSER_FAVORITES = 171;
constexpr int VK_BROWSER_HOME = 172;
constexpr int VK_VOLUME_MUTE = 173;
constexpr int VK_VOLUME_DOWN = 174;
constexpr int VK_VOLUME_UP = 175;
constexpr int VK_MEDIA_NEXT_TRACK = 176;
constexpr int VK_MEDIA_PREV_TRACK = 177;
constexpr int VK_MEDIA_STOP = 178;
constexpr int VK_MEDIA_PLAY_PAUSE = 179;
constexpr int VK_LAUNCH_MAIL = 180;
constexpr int VK_OEM_1 = 186;      // ;:
constexpr int VK_OEM_PLUS = 187;   // =+
constexpr int VK_OEM_COMMA = 188;  // ,<
constexpr int VK_OEM_MINUS = 189;  // -_
constexpr int VK_OEM_PERIOD = 190; // .>
constexpr int VK_OEM_2 = 191;      // /?
constexpr int VK_OEM_3 = 192;      // `~
constexpr int VK_OEM_4 = 219;      // [{
constexpr int VK_OEM_5 = 220;      // \|
constexpr int VK_OEM_6 = 221;      // ]}
constexpr int VK_OEM_7 = 222;      // '"
constexpr int VK_OEM_8 = 223;
constexpr int VK_OEM_102 = 226; // the extra key left of Z on 102-key keyboards

// ---------------------------------------------------------------- shift state

enum TShiftStateItem : std::uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// A set of TShiftStateItem. Bits() is the set's byte: bit n stands for item n,
// so [ssShift] is 1, [ssAlt] 2 and [ssCtrl] 4.
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftStateItem item) : bits_(Bit(item)) {}
    constexpr TShiftState(std::initializer_list<TShiftStateItem> items) {
        for (TShiftStateItem item : items)
            bits_ |= Bit(item);
    }
    static constexpr TShiftState FromBits(std::uint8_t bits) {
        TShiftState s;
        s.bits_ = bits & 0x7f;
        return s;
    }

    constexpr std::uint8_t Bits() const { return bits_; }
    constexpr bool Contains(TShiftStateItem item) const { return (bits_ & Bit(item)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TShiftState& Include(TShiftStateItem item) {
        bits_ |= Bit(item);
        return *this;
    }
    constexpr TShiftState& Exclude(TShiftStateItem item) {
        bits_ &= static_cast<std::uint8_t>(~Bit(item));
        return *this;
    }

    // Union, intersection and difference.
    friend constexpr TShiftState operator|(TShiftState a, TShiftState b) {
        return FromBits(a.bits_ | b.bits_);
    }
    friend constexpr TShiftState operator&(TShiftState a, TShiftState b) {
        return FromBits(a.bits_ & b.bits_);
    }
    friend constexpr TShiftState operator-(TShiftState a, TShiftState b) {
        return FromBits(a.bits_ & static_cast<std::uint8_t>(~b.bits_));
    }
    constexpr TShiftState& operator|=(TShiftState other) {
        bits_ |= other.bits_;
        return *this;
    }
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
    static constexpr std::uint8_t Bit(TShiftStateItem item) {
        return static_cast<std::uint8_t>(1u << item);
    }
    std::uint8_t bits_ = 0;
};

constexpr TShiftState operator|(TShiftStateItem a, TShiftStateItem b) {
    return TShiftState(a) | TShiftState(b);
}

// ---------------------------------------------------------------- mapping

// The key code of a key event. qtKey and qtModifiers are the event's Qt::Key
// and Qt::KeyboardModifiers; nativeScanCode is the X keycode (evdev code + 8,
// as xcb and Wayland report it), 0 when unknown.
//
// - With the keypad modifier, digits give VK_NUMPAD0..9 and * + - / . , give
//   106..111; keypad Enter gives VK_RETURN; with Num Lock off the navigation
//   keys give VK_HOME etc. and keypad 5 VK_CLEAR, as the toolkit reports them.
// - Letters give 'A'..'Z' in either case, following the keyboard layout.
// - Keys of the main-row digit positions give '0'..'9' whatever they type
//   (shifted, or a layout with other characters there).
// - Unshifted US punctuation gives its OEM code. A character typed with Shift
//   gives the code of the US key at its position when the scan code is known,
//   else of the key that types it on a US keyboard (Shift+5 "%" gives '5').
// - Any other character (a non-Latin layout, accented letters, dead keys)
//   gives the code of the US key at the same position, found from the scan
//   code; 0 when the scan code is unknown.
// - Keys without a code give 0.
int VirtualKeyFromQt(int qtKey, int qtModifiers, std::uint32_t nativeScanCode = 0);

// The shift state of Qt::KeyboardModifiers and Qt::MouseButtons: Shift, Alt
// and Control, and the left, right and middle buttons. ssDouble is never set
// here; the double-click handling adds it.
TShiftState ShiftStateFromQt(int qtModifiers, int qtButtons = 0);

// The key code of the key that types c on a US keyboard: letters of either
// case 'A'..'Z', digits and their shifted symbols '0'..'9', punctuation its
// OEM code, space 32, backspace 8, tab 9, CR and LF 13, escape 27; 0 for any
// other character.
int VirtualKeyOfChar(char32_t c);

// The key code of the US key at X keycode nativeScanCode (evdev code + 8) in
// the typing block (letters, digits, punctuation, space, the 102nd key);
// 0 for other keys.
int VirtualKeyOfScanCode(std::uint32_t nativeScanCode);

} // namespace kardeno
