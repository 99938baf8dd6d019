// The trigger popup's check marks, shared with the oscilloscope bar's copy.
#pragma once

#include "app/global.h"
#include "platform/object.h"

namespace kardeno {

// The source submenu's item of a trigger source (the items are not in
// enumeration order); -1 for tsNeverTrig and tsUnknown.
int TriggerSourceItem(TTrigSource source);
// The kind submenu's item: the ordinal up to tkTVFieldEven, else -1.
int TriggerKindItem(TTrigKind kind);
// The oscilloscope's TriggerMenu opens: "no trigger" hidden, then exactly
// the source and the kind of the settings checked.
void TriggerMenuPopupHandler(TObject* Sender);

} // namespace kardeno
