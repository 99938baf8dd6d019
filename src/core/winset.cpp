/*
 * Carries window placement from a live form into a record and on to an ini section, and from a
 * section back into a record. Reading stops at the record; nothing here moves a window. The range
 * check sits on the reading side, so numbers are written as they stand.
 */
#include "core/winset.h"

#include "platform/forms.h"
#include "platform/sysutils.h"

namespace kardeno {

std::string_view WindowStateWord(uint8_t state) {
    switch (state) {
    case 0:
        return "Normal";
    case 1:
        return "Minimized";
    case 2:
        return "Maximized";
    default:
        return "";
    }
}

uint8_t WindowStateOfWord(std::string_view word) {
    if (SameText(word, "Maximized")) return 2;
    if (SameText(word, "Minimized")) return 1;
    return 0;
}

void WritePlacementRecord(TCustomIniFile& ini, const TWindowPlacementRec& rec,
                          std::string_view section) {
    ini.WriteInteger(section, "Left", rec.Left);
    ini.WriteInteger(section, "Top", rec.Top);
    ini.WriteInteger(section, "Width", rec.Width);
    ini.WriteInteger(section, "Height", rec.Height);
    const std::string_view word = WindowStateWord(rec.State);
    // An unknown state writes no key, so a State already in the section stays.
    if (!word.empty()) ini.WriteString(section, "State", word);
}

void ReadPlacementRecord(TCustomIniFile& ini, TWindowPlacementRec& rec, std::string_view section) {
    auto read = [&](const char* key, int32_t& value, int32_t lo) {
        // The record's own value is the default, so a missing key changes nothing. The limits are
        // inclusive: a Left of -32768 is taken, while a Width of 0 or 40000 leaves the old width.
        const int32_t v = ini.ReadInteger(section, key, value);
        if (v >= lo && v <= kMaxWindowCoordinate) value = v;
    };
    read("Left", rec.Left, -kMaxWindowCoordinate - 1);
    read("Top", rec.Top, -kMaxWindowCoordinate - 1);
    read("Width", rec.Width, 1);
    read("Height", rec.Height, 1);
    // Unlike the numbers, the state does not fall back on the record: a missing key reads as
    // Normal and gives 0.
    rec.State = WindowStateOfWord(CutChars(ini.ReadString(section, "State", "Normal"), 20));
}

void SaveFormPlacement(TCustomIniFile& ini, TForm* form, std::string_view section) {
    if (!form) return;
    TWindowPlacement placement;
    // Without a placement the section is left as it was.
    if (!GetWindowPlacement(form->Handle(), placement)) return;
    TWindowPlacementRec rec;
    rec.Left = placement.NormalRect.Left;
    rec.Top = placement.NormalRect.Top;
    rec.Width = placement.NormalRect.Width();
    rec.Height = placement.NormalRect.Height();
    switch (form->WindowState()) {
    case wsMinimized:
        rec.State = 1;
        break;
    case wsMaximized:
        rec.State = 2;
        break;
    default:
        rec.State = 0;
        break;
    }
    WritePlacementRecord(ini, rec, section);
}

} // namespace kardeno
