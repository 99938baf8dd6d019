#include "menus/menucommands.h"

namespace kardeno {

void MainMenuItemClickHandler(TObject*) {}
void FileMenuItemClickHandler(TObject*) {}
void FileTypeMenuItemClickHandler(TObject*) {}
void FileReadModeMenuItemClickHandler(TObject*) {}
void MeasureMenuItemClickHandler(TObject*) {}
void AverageMenuClickHandler(TObject*) {}
void ChannelAdjustMenuItemClickHandler(TObject*) {}
void SensitivityMenuClickHandler(TObject*) {}
void CouplingMenuClickHandler(TObject*) {}
void InvertMenuClickHandler(TObject*) {}
void UnitsMenuClickHandler(TObject*) {}
void MouseSensMenuItemClickHandler(TObject*) {}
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
void SettingsMenuItemClickHandler(TObject*) {}
void HelpMenuItemClickHandler(TObject*) {}
void VertViewMenuItemClickHandler(TObject*) {}
void HorViewMenuItemClickHandler(TObject*) {}
void EnvelopeMenuItemClickHandler(TObject*) {}
void EnvelopeModeMenuItemClickHandler(TObject*) {}
void EnvelopeNumberMenuItemClickHandler(TObject*) {}
void RemoveAllMemosClickHandler(TObject*) {}

} // namespace kardeno
