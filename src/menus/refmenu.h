// The undo-zoom and remove-memos popups of the instruments' tool bars.
#pragma once

#include "platform/object.h"

namespace kardeno {

// UndoZoomMenu opens: Undo1 enabled exactly when the window whose zoom
// button opened it has zoom steps to undo; left alone for other openers.
void UndoZoomMenuPopupHandler(TObject* Sender);
// RemoveMemosMenu opens: RemoveAllMemos captioned (menu text 8302) and
// enabled only when a window's comment button opened it and that window's
// display holds a memo.
void RemoveMemosMenuPopupHandler(TObject* Sender);

} // namespace kardeno
