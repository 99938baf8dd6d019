// The horizontal menus' check marks and the view popups of the tool bars:
// the oscilloscope's and the recorder's horizontal popups, the mouse
// sensitivity items of the oscilloscope's popup and bar, and the time-base
// and vertical view popups.
//
// The routines work on MenuContext's windows and skip a window that is not
// there.
#pragma once

#include "platform/menus.h"
#include "platform/object.h"

namespace kardeno {

// The rules of the value submenus, shared with the bar's refresh: first
// match of the sample-frequency table, else the user item (the first 0
// entry); first match of the record-length table, else last; the first
// pre-trigger entry within 1e-9 of the setting, else last.
void CheckSampleFrequency(TMenuItem* menu);
void CheckRecordLength(TMenuItem* menu);
void CheckPreTrigger(TMenuItem* menu);

// The oscilloscope's HorizontalMenu opens: sample frequency, record length,
// pre-trigger and mouse sensitivity.
void HorizontalMenuPopupHandler(TObject* Sender);
// The mouse-sensitivity items of the oscilloscope's popup and bar copy:
// 100 steps item 0, 20 item 1, 10 item 2, 4 item 3, any other value item 2.
void UpdateHorMouseSensChecks();
// The recorder's HorizontalMenu opens: record length, and the offset item
// enabled only while zoomed.
void TransHorizontalMenuPopupHandler(TObject* Sender);
// The time-base view the settings show (1 zoomed, 2 full, 3 trigger left,
// 4 trigger right, 5 user), into TimebaseFullViewButton.Tag and the check
// mark of item view - 1.
void HorViewMenuPopupHandler(TObject* Sender);
// The vertical view of the channel whose full-view button opened the popup
// (channel 1 for any other opener): 0 full, 1 top, 2 bottom, 3 user.
void VertViewMenuPopupHandler(TObject* Sender);

// The time-base view number of the live settings, as HorViewMenuPopupHandler
// recognises it.
int TimebaseViewOfSettings();

} // namespace kardeno
