// The cursor and math popups' check marks, shared with the bars' copies.
#pragma once

#include "app/global.h"
#include "platform/object.h"

namespace kardeno {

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
