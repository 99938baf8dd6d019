// The trigger popup's check marks, shared with the oscilloscope bar's copy.
#pragma once

#include "core/global.h"
#include "platform/object.h"

#include <optional>

namespace kardeno {

class TPreTrigPosDlg;
class TPxiExtTrigDlg;
class TTrigLevHysDlg;

// The source submenu's item order: the source of item 0..13; none for
// another index.
std::optional<TTrigSource> TriggerSourceOfItem(int item);
// The kind after a source change: external and analog external sources
// turn the window kinds into tkRising; other sources keep the kind.
TTrigKind KindAfterSource(TTrigSource source, TTrigKind kind);
// A pre-trigger entry v of the present kind: time values exact, percentages
// and samples truncated.
Extended PreTriggerOfEntry(TPreTrigKind kind, Extended v);
// The time-out dialog's start: the time-out (box clear), or 0 with the box
// set and the edit disabled for "no time-out" (a negative time-out).
struct TTimeOutEntry {
    Extended Initial = 0;
    bool bNoTimeOut = false;
};
TTimeOutEntry TimeOutEntry(Extended timeout);
// The time-out of an answer: -1 with the box set, else the value.
Extended TimeOutOfAnswer(bool noTimeOut, Extended value);

// The trigger dialogs, made on first use and kept (null before).
extern TTrigLevHysDlg* TrigLevHysDlg;
extern TPxiExtTrigDlg* PxiExtTrigDlg;
extern TPreTrigPosDlg* PreTrigPosDlg;

// A source item of the oscilloscope's popup or bar, or of the recorder's
// bar (generator and PXI sources only in the oscilloscope's); the PXI item
// asks for the lines. Then the source/kind rule, whatever the Sender.
void TrigSourceMenuItemClickHandler(TObject* Sender);
// A kind item: items 0..6 set the kind of that ordinal, others nothing.
void TrigModeMenuItemClickHandler(TObject* Sender);
// Trigger menu items 2..5 (level and hysteresis of channel 1..4), 6
// (time-out) and 7 (dip time).
void TrigMenuItemClickHandler(TObject* Sender);
// The level dialog's captions, only after a language change.
void SetTrigLevHysDlgCaptions();
// A pre-trigger item of the oscilloscope's horizontal menus.
void PreTrigMenuItemClickHandler(TObject* Sender);

// The source submenu's item of a trigger source (the items are not in
// enumeration order); -1 for tsNeverTrig and tsUnknown.
int TriggerSourceItem(TTrigSource source);
// The kind submenu's item: the ordinal up to tkTVFieldEven, else -1.
int TriggerKindItem(TTrigKind kind);
// The oscilloscope's TriggerMenu opens: "no trigger" hidden, then exactly
// the source and the kind of the settings checked.
void TriggerMenuPopupHandler(TObject* Sender);

} // namespace kardeno
