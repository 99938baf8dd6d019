// The bodies of the instruments' menu commands, one routine per event of
// the windows' menus. Each takes the clicked item or the opening popup (the
// Sender) and tells the window and the command apart by comparing it with
// the items at fixed positions (menucore.h). Routines without a body yet do
// nothing. The popup refreshes live in hndlmenu, hormenu, trigmenu,
// cursmenu and refmenu, included here for the windows' forwarders.
#pragma once

#include "menus/cursmenu.h"
#include "menus/hndlmenu.h"
#include "menus/hndlmnu2.h"
#include "menus/hormenu.h"
#include "menus/refmenu.h"
#include "menus/trigmenu.h"
#include "platform/object.h"

namespace kardeno {

void AverageMenuClickHandler(TObject* Sender);
void HorizontalMenuClickHandler(TObject* Sender);
void SamplFreqMenuItemClickHandler(TObject* Sender);
void RecLenMenuItemClickHandler(TObject* Sender);
void PreTrigMenuItemClickHandler(TObject* Sender);
void HorMouseSensMenuItemClickHandler(TObject* Sender);
void TrigMenuItemClickHandler(TObject* Sender);
void TrigSourceMenuItemClickHandler(TObject* Sender);
void TrigModeMenuItemClickHandler(TObject* Sender);
void CursorMenuItemClickHandler(TObject* Sender);
void MathMenuItemClickHandler(TObject* Sender);
void ReferenceMenuItemClickHandler(TObject* Sender);
void VertViewMenuItemClickHandler(TObject* Sender);
void HorViewMenuItemClickHandler(TObject* Sender);
void RemoveAllMemosClickHandler(TObject* Sender);

} // namespace kardeno
