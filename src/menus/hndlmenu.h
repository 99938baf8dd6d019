// The oscilloscope's check marks and enabled states, recomputed from the
// settings whenever one of its menus opens: the submenus of its bar (by the
// opening submenu's handle) and its File, envelope and channel popups.
//
// The routines work on MenuContext.Scope and do nothing while there is none.
#pragma once

#include "platform/menus.h"
#include "platform/object.h"

namespace kardeno {

// The bar's submenu with handle opens: only its block runs; the print item
// follows the printer flag on every call.
void UpdateScopeMenuPopup(HMENU handle);
// The File popup's data-file type and read mode.
void FileMenuPopupHandler(TObject* Sender);
// The envelope popup's mode and count.
void EnvelopeMenuPopupHandler(TObject* Sender);
// The channel popup of the axes and unit labels: the channel from the
// component that opened it (MenuChannel; 1 for any other opener), the
// channel's captions, ranges, coupling, invert, units, mouse sensitivity
// and, from the oscilloscope's own axes and labels, show-channel.
void ChannelAdjustMenuPopupHandler(TObject* Sender);

// The rules shared with the spectrum analyzer's bar, on a submenu that may be
// missing. Channel ch's input range (automatic: the last item; else first
// match, else last), units and mouse sensitivity (first match, else last),
// coupling (0 AC, 1 DC) and invert (0 on, 1 off); the data-file type (0
// binary, 1 text) and the read mode (0 file signals, 1 current signals).
void CheckInputRange(TMenuItem* menu, int ch);
void CheckUnits(TMenuItem* menu, int ch);
void CheckMouseSens(TMenuItem* menu, int ch);
void CheckCoupling(TMenuItem* menu, int ch);
void CheckInvert(TMenuItem* menu, int ch);
void CheckFileType(TMenuItem* menu);
void CheckReadMode(TMenuItem* menu);

} // namespace kardeno
