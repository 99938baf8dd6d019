/*
 * Translates Qt key events into Windows virtual-key codes with two tables built at compile time,
 * one from ASCII character to key and one from evdev code to key, the second filled through the
 * first. VirtualKeyFromQt tries the keypad, the named keys, letters, the digit row, plain
 * punctuation and at last the key's position, and the first match wins, so the order of these
 * steps decides the result. In both tables and in the helpers that return a code, 0 means that no
 * key was found.
 */
#include "platform/keys.h"

#include <QtCore/qnamespace.h>

#include <array>

namespace kardeno {

namespace {

// Key codes of the printable ASCII characters as typed on a US keyboard.
constexpr std::array<std::uint8_t, 128> MakeUsCharTable() {
    std::array<std::uint8_t, 128> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[c] = static_cast<std::uint8_t>(c);
    for (int c = 'A'; c <= 'Z'; ++c) {
        t[c] = static_cast<std::uint8_t>(c);
        t[c - 'A' + 'a'] = static_cast<std::uint8_t>(c);
    }
    // The place in this string is the digit: "%" stands at index 5 and so maps to '5'.
    const char* shiftedDigits = ")!@#$%^&*(";
    for (int d = 0; d < 10; ++d)
        t[static_cast<unsigned char>(shiftedDigits[d])] = '0' + d;
    struct Punct {
        char plain, shifted;
        std::uint8_t vk;
    };
    constexpr Punct punct[] = {
        {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
        {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
        {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
        {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7},
    };
    // Both characters of a key share its code, so ';' and ':' each give VK_OEM_1.
    // IsUnshiftedUsPunctuation lists the plain characters again and has to be kept in step with
    // this table.
    for (const Punct& p : punct) {
        t[static_cast<unsigned char>(p.plain)] = p.vk;
        t[static_cast<unsigned char>(p.shifted)] = p.vk;
    }
    t[' '] = VK_SPACE;
    t['\b'] = VK_BACK;
    t['\t'] = VK_TAB;
    t['\r'] = VK_RETURN;
    t['\n'] = VK_RETURN;
    t[27] = VK_ESCAPE;
    return t;
}
constexpr std::array<std::uint8_t, 128> kUsChars = MakeUsCharTable();

// Key codes of the US keys in the typing block by evdev code.
constexpr std::array<std::uint8_t, 87> MakeScanTable() {
    // 87 entries reach just to code 86, the highest one set below. Codes left at 0, such as 28 for
    // Enter, belong to keys that NamedKey covers.
    std::array<std::uint8_t, 87> t{};
    const char* rows[] = {"1234567890-=", "QWERTYUIOP[]", "ASDFGHJKL;'`", "\\ZXCVBNM,./"};
    // The evdev codes of the keys 1, Q, A and backslash. Codes run on without a gap within a row,
    // so Z, second in the last row, is 43 + 1 = 44.
    const int firstCode[] = {2, 16, 30, 43};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i] != 0; ++i)
            t[firstCode[r] + i] = kUsChars[static_cast<unsigned char>(rows[r][i])];
    t[57] = VK_SPACE;
    t[86] = VK_OEM_102;
    return t;
}
constexpr std::array<std::uint8_t, 87> kUsScanCodes = MakeScanTable();

constexpr std::uint32_t kX11KeycodeOffset = 8;

// Keys that are no characters, with their codes.
int NamedKey(int qtKey) {
    // Both ranges are contiguous, so F5 gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB; // Shift+Tab arrives as Backtab
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
        return VK_SNAPSHOT;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return VK_LWIN;
    case Qt::Key_Super_R:
        return VK_RWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Help:
        return VK_HELP;
    // Space is a printable character too, but is settled here; the character range at the end of
    // VirtualKeyFromQt therefore starts above it.
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Select:
        return VK_SELECT;
    case Qt::Key_Printer:
        return VK_PRINT;
    case Qt::Key_Execute:
        return VK_EXECUTE;
    case Qt::Key_Cancel:
        return VK_CANCEL;
    case Qt::Key_Sleep:
        return VK_SLEEP;
    case Qt::Key_Back:
        return VK_BROWSER_BACK;
    case Qt::Key_Forward:
        return VK_BROWSER_FORWARD;
    case Qt::Key_Refresh:
        return VK_BROWSER_REFRESH;
    case Qt::Key_Stop:
        return VK_BROWSER_STOP;
    case Qt::Key_Search:
        return VK_BROWSER_SEARCH;
    case Qt::Key_Favorites:
        return VK_BROWSER_FAVORITES;
    case Qt::Key_HomePage:
        return VK_BROWSER_HOME;
    case Qt::Key_VolumeMute:
        return VK_VOLUME_MUTE;
    case Qt::Key_VolumeDown:
        return VK_VOLUME_DOWN;
    case Qt::Key_VolumeUp:
        return VK_VOLUME_UP;
    case Qt::Key_MediaNext:
        return VK_MEDIA_NEXT_TRACK;
    case Qt::Key_MediaPrevious:
        return VK_MEDIA_PREV_TRACK;
    case Qt::Key_MediaStop:
        return VK_MEDIA_STOP;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        return VK_MEDIA_PLAY_PAUSE;
    case Qt::Key_LaunchMail:
        return VK_LAUNCH_MAIL;
    default:
        return 0;
    }
}

// The keypad's own codes; other keypad keys (Enter, the navigation keys with
// Num Lock off) are named keys.
int KeypadKey(int qtKey) {
    // Qt reports the same key value for a keypad digit and a main-row digit; only the keypad
    // modifier tells them apart. Keypad 7 gives 96 + 7 = 103.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return VK_DECIMAL; // a comma where the locale's decimal is one
    default:
        // Not an error: the caller goes on to NamedKey, which turns keypad Enter into VK_RETURN.
        return 0;
    }
}

bool IsUnshiftedUsPunctuation(int qtKey) {
    switch (qtKey) {
    case ';':
    case '=':
    case ',':
    case '-':
    case '.':
    case '/':
    case '`':
    case '[':
    case '\\':
    case ']':
    case '\'':
        return true;
    default:
        return false;
    }
}

} // namespace

int VirtualKeyOfChar(char32_t c) {
    return c < kUsChars.size() ? kUsChars[c] : 0;
}

int VirtualKeyOfScanCode(std::uint32_t nativeScanCode) {
    // Covers 0 for an unknown code and keeps the unsigned subtraction below from wrapping round.
    if (nativeScanCode < kX11KeycodeOffset) return 0;
    // Keycode 38 is evdev 30, the third row's first key, so it gives 'A' even if the layout types
    // a Cyrillic letter there.
    const std::uint32_t evdev = nativeScanCode - kX11KeycodeOffset;
    return evdev < kUsScanCodes.size() ? kUsScanCodes[evdev] : 0;
}

int VirtualKeyFromQt(int qtKey, int qtModifiers, std::uint32_t nativeScanCode) {
    if ((qtModifiers & Qt::KeypadModifier) != 0) {
        if (int vk = KeypadKey(qtKey)) return vk;
    }
    if (int vk = NamedKey(qtKey)) return vk;

    // Letters go before the position lookup because they follow the layout: the A key of a French
    // keyboard sits where the US Q is and must still give 'A'.
    if ((qtKey >= 'A' && qtKey <= 'Z') || (qtKey >= 'a' && qtKey <= 'z'))
        return VirtualKeyOfChar(static_cast<char32_t>(qtKey));

    // The digit row gives its digits whatever the layout and Shift type there.
    const int atPosition = VirtualKeyOfScanCode(nativeScanCode);
    // On a German keyboard Shift+7 types "/", but keycode 16 is evdev 8, the seventh key of the
    // row, so the result is '7'. This has to precede the punctuation test, which would otherwise
    // claim unshifted characters typed from the digit row.
    if (atPosition >= '0' && atPosition <= '9') return atPosition;

    // Unshifted punctuation names its key as Windows layouts do: the German "-"
    // key is VK_OEM_MINUS although it sits where the US "/" is.
    const bool shifted = (qtModifiers & Qt::ShiftModifier) != 0;
    if ((qtKey >= '0' && qtKey <= '9') || (!shifted && IsUnshiftedUsPunctuation(qtKey)))
        return VirtualKeyOfChar(static_cast<char32_t>(qtKey));
    // A shifted character: the key at its position, else the US key that types it.
    if (atPosition != 0) return atPosition;
    // Reached only when the position gave nothing: "%" with scan code 0 becomes '5' through the
    // character table.
    if (qtKey > ' ' && qtKey < 0x7f) return VirtualKeyOfChar(static_cast<char32_t>(qtKey));
    return 0;
}

// Modifiers and buttons without an item in the set, such as Meta, are dropped. Shift and Ctrl with
// the left button held give bits 1 + 4 + 8 = 13.
TShiftState ShiftStateFromQt(int qtModifiers, int qtButtons) {
    TShiftState s;
    if (qtModifiers & Qt::ShiftModifier) s.Include(ssShift);
    if (qtModifiers & Qt::AltModifier) s.Include(ssAlt);
    if (qtModifiers & Qt::ControlModifier) s.Include(ssCtrl);
    if (qtButtons & Qt::LeftButton) s.Include(ssLeft);
    if (qtButtons & Qt::RightButton) s.Include(ssRight);
    if (qtButtons & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

} // namespace kardeno
