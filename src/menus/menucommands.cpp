/*
 * Gives the menu click events handlers with empty bodies: each ignores its sender and returns at
 * once, so a click that arrives here changes no setting, window or check mark.
 */
#include "menus/menucommands.h"

namespace kardeno {

void AverageMenuClickHandler(TObject*) {}
void HorizontalMenuClickHandler(TObject*) {}
void SamplFreqMenuItemClickHandler(TObject*) {}
void RecLenMenuItemClickHandler(TObject*) {}
void PreTrigMenuItemClickHandler(TObject*) {}
void HorMouseSensMenuItemClickHandler(TObject*) {}
void TrigMenuItemClickHandler(TObject*) {}
void TrigSourceMenuItemClickHandler(TObject*) {}
void TrigModeMenuItemClickHandler(TObject*) {}
void CursorMenuItemClickHandler(TObject*) {}
void MathMenuItemClickHandler(TObject*) {}
void ReferenceMenuItemClickHandler(TObject*) {}
void VertViewMenuItemClickHandler(TObject*) {}
void HorViewMenuItemClickHandler(TObject*) {}
void RemoveAllMemosClickHandler(TObject*) {}

} // namespace kardeno
