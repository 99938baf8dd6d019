// The cursor and math popups' check marks, shared with the bars' copies.
#pragma once

#include "core/global.h"
#include "core/settings.h"
#include "platform/object.h"

#include <cstdint>
#include <optional>

namespace kardeno {

// The cursor type of a cursor menu item: 0 none, 2 large, 3 small.
std::optional<TCursor2Type> CursorTypeOfItem(int item);
// The last sample (or bin) of the view from start: start + round(span /
// gain).
int32_t ViewEnd(int32_t start, Extended span, Extended gain);
// The first cursors of a channel over the view start..end: at 20 % and 80 %
// of it (rounded), at plus and minus half the channel's range.
TCursorPositions FirstCursorPlacement(int32_t start, int32_t end, Extended sensitivity);
// The lowest channel a measure mode shows; 1 for mNone and mXY.
int LowestMeasuredChannel(TMeasureMode mode);
// The math mode of a math menu item (0, 2..5); none for another.
std::optional<TMathMode> MathModeOfItem(int item);

// An item of CursorsMenu (the window its Tag recorded when the popup
// opened; 0 none) or of a bar's cursor menu (that bar's window, whatever
// the Tag): the window's cursor type, its values window, the first
// placement of every window's cursors; the Tag is 0 afterwards.
void CursorMenuItemClickHandler(TObject* Sender);
// An item of MathMenu or of a bar's math menu: the math mode, and the math
// trace shown or hidden in the oscilloscope and the recorder.
void MathMenuItemClickHandler(TObject* Sender);

// The cursor menus' item of a cursor type: 0 none, 2 large, 3 small.
int CursorItem(TCursor2Type type);
// The math menus' item of a math mode: 0 off, 2 1+2, 3 1-2, 4 2-1; -1 for
// any other mode.
int MathItem(TMathMode mode);
// CursorsMenu opens: its Tag records the window whose graph, cursors or
// zoom box opened it (1 oscilloscope, 3 recorder, 4 spectrum analyzer, 0
// none) and that window's cursor type is checked; the record of the opener
// is cleared in every case.
void CursorsMenuPopupHandler(TObject* Sender);
// MathMenu opens: exactly the item of the math mode checked.
void MathMenuPopupHandler(TObject* Sender);

} // namespace kardeno
