#include "menus/menucommands.h"

namespace kardeno {

void MainMenuItemClickHandler(TObject*) {}
void FileMenuItemClickHandler(TObject*) {}
void FileTypeMenuItemClickHandler(TObject*) {}
void FileReadModeMenuItemClickHandler(TObject*) {}
void MeasureMenuItemClickHandler(TObject*) {}
void ChannelAdjustMenuItemClickHandler(TObject*) {}
void SensitivityMenuClickHandler(TObject*) {}
void CouplingMenuClickHandler(TObject*) {}
void InvertMenuClickHandler(TObject*) {}
void UnitsMenuClickHandler(TObject*) {}
void MouseSensMenuItemClickHandler(TObject*) {}
void SettingsMenuItemClickHandler(TObject*) {}
void HelpMenuItemClickHandler(TObject*) {}
void EnvelopeMenuItemClickHandler(TObject*) {}
void EnvelopeModeMenuItemClickHandler(TObject*) {}
void EnvelopeNumberMenuItemClickHandler(TObject*) {}

} // namespace kardeno
