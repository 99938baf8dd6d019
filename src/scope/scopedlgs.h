// The oscilloscope's channel settings and display settings dialogs.
#pragma once

#include "platform/forms.h"

namespace kardeno {

class TChannelSettingsDialog : public TForm {
public:
    explicit TChannelSettingsDialog(TComponent* AOwner);
    ~TChannelSettingsDialog() override;
    const char* ClassName() const override { return "TChannelSettingsDialog"; }
};

class TDisplaySettingsDialog : public TForm {
public:
    explicit TDisplaySettingsDialog(TComponent* AOwner);
    ~TDisplaySettingsDialog() override;
    const char* ClassName() const override { return "TDisplaySettingsDialog"; }
};

extern TChannelSettingsDialog* ChannelSettingsDialog;
extern TDisplaySettingsDialog* DisplaySettingsDialog;

} // namespace kardeno
