// The bodies of the instruments' menu commands, one routine per event of
// the windows' menus. Each takes the clicked item or the opening popup (the
// Sender) and tells the window and the command apart by comparing it with
// the items at fixed positions (menucore.h). Routines without a body yet do
// nothing. The popup refreshes live in hndlmenu, hormenu, trigmenu,
// cursmenu and refmenu, included here for the windows' forwarders.
#pragma once

#include "menus/cursmenu.h"
#include "menus/hndlmenu.h"
#include "menus/hormenu.h"
#include "menus/refmenu.h"
#include "menus/trigmenu.h"
#include "platform/object.h"

namespace kardeno {

void MainMenuItemClickHandler(TObject* Sender);
void FileMenuItemClickHandler(TObject* Sender);
void FileTypeMenuItemClickHandler(TObject* Sender);
void FileReadModeMenuItemClickHandler(TObject* Sender);
void MeasureMenuItemClickHandler(TObject* Sender);
void AverageMenuClickHandler(TObject* Sender);
void ChannelAdjustMenuItemClickHandler(TObject* Sender);
void SensitivityMenuClickHandler(TObject* Sender);
void CouplingMenuClickHandler(TObject* Sender);
void InvertMenuClickHandler(TObject* Sender);
void UnitsMenuClickHandler(TObject* Sender);
void MouseSensMenuItemClickHandler(TObject* Sender);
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
void SettingsMenuItemClickHandler(TObject* Sender);
void HelpMenuItemClickHandler(TObject* Sender);
void VertViewMenuItemClickHandler(TObject* Sender);
void HorViewMenuItemClickHandler(TObject* Sender);
void EnvelopeMenuItemClickHandler(TObject* Sender);
void EnvelopeModeMenuItemClickHandler(TObject* Sender);
void EnvelopeNumberMenuItemClickHandler(TObject* Sender);
void RemoveAllMemosClickHandler(TObject* Sender);

} // namespace kardeno
