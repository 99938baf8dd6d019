#include "scope/scopedlgs.h"

namespace kardeno {

TChannelSettingsDialog* ChannelSettingsDialog = nullptr;
TDisplaySettingsDialog* DisplaySettingsDialog = nullptr;

TChannelSettingsDialog::TChannelSettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    ChannelSettingsDialog = this;
}

TChannelSettingsDialog::~TChannelSettingsDialog() {
    if (ChannelSettingsDialog == this) ChannelSettingsDialog = nullptr;
}

TDisplaySettingsDialog::TDisplaySettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    DisplaySettingsDialog = this;
}

TDisplaySettingsDialog::~TDisplaySettingsDialog() {
    if (DisplaySettingsDialog == this) DisplaySettingsDialog = nullptr;
}

} // namespace kardeno
