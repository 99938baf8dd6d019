// Window placement records: where a window was in its restored (normal)
// state and whether it was normal, minimized or maximized, moved between
// records and ini sections.
//
// Keys, in the caller's section: "Left", "Top", "Width", "Height" (decimal
// integers) and "State" ("Normal", "Minimized", "Maximized").
#pragma once

#include "platform/inifiles.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kardeno {

// Left..Height are the restored (normal-state) rectangle in the coordinates
// of a form's Left/Top/Width/Height (outer frame). bStartup and bNotApplied
// belong to the program settings and no routine here touches them.
struct TWindowPlacementRec {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t State = 0;        // 0 normal, 1 minimized, 2 maximized
    bool bStartup = false;    // opened at program start
    bool bNotApplied = false; // not yet applied to its window
};

// "Normal", "Minimized" or "Maximized" for states 0, 1, 2; "" for others.
std::string_view WindowStateWord(uint8_t state);
// 2 for "Maximized", 1 for "Minimized" (either case), 0 for anything else.
uint8_t WindowStateOfWord(std::string_view word);

// Writes the four numbers and, for states 0 to 2, "State". bStartup and
// bNotApplied are not written.
void WritePlacementRecord(TCustomIniFile& ini, const TWindowPlacementRec& rec,
                          std::string_view section);

// The window system's coordinates and sizes are 16-bit: a place outside
// -32768..32767, or a size outside 1..32767, belongs to no window.
inline constexpr int32_t kMaxWindowCoordinate = 32767;

// Reads the section into rec: a missing or non-numeric number, and one that
// belongs to no window (kMaxWindowCoordinate), keeps the record's value;
// State becomes 0 unless the section says minimized or maximized. bStartup
// and bNotApplied are untouched. Whether the place lies on a screen is the
// window's to settle when it is shown.
void ReadPlacementRecord(TCustomIniFile& ini, TWindowPlacementRec& rec, std::string_view section);

class TForm;
// Writes the live placement of form (nothing when it is absent): the restored
// rectangle, valid also while the window is minimized or maximized, and the
// word of its window state.
void SaveFormPlacement(TCustomIniFile& ini, TForm* form, std::string_view section);

} // namespace kardeno
