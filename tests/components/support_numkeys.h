// Keystrokes for the numeric edits, sent as the input router sends them: a
// key-down, the character, a key-up.
#pragma once

#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/messages.h"

#include <string_view>

namespace kardeno::test {

// The virtual key of a character typed into a number edit.
inline int VirtualKeyOfChar(char c) {
    if (c >= '0' && c <= '9') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c;
    switch (c) {
    case '.':
        return VK_OEM_PERIOD;
    case '-':
        return VK_OEM_MINUS;
    case '+':
        return VK_OEM_PLUS;
    case 8:
        return VK_BACK;
    case 13:
        return VK_RETURN;
    default:
        return VK_SPACE;
    }
}

inline void TypeKey(TWinControl* control, char c) {
    int vk = VirtualKeyOfChar(c);
    control->Perform(WM_KEYDOWN, static_cast<WPARAM>(vk));
    control->Perform(WM_CHAR, static_cast<unsigned char>(c));
    control->Perform(WM_KEYUP, static_cast<WPARAM>(vk));
}

inline void TypeKeys(TWinControl* control, std::string_view keys) {
    for (char c : keys)
        TypeKey(control, c);
}

inline void PressEnter(TWinControl* control) {
    TypeKey(control, '\r');
}

} // namespace kardeno::test
