// The voltmeter's sound settings dialog: the alarm tone of each of the four
// comparator states (high, low, pass, fail), eight choices each (no sound,
// 100 Hz, 200 Hz, 500 Hz, 1 kHz, 2 kHz, 5 kHz, 10 kHz), and the output
// device. The voltmeter's sound command makes one for each use, captions it,
// writes the tone lists and fills the device list with the devices that are
// present, and takes the choices back on OK. The dialog has no border
// icons, stays on top and opens at the screen centre.
#pragma once

#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace kardeno {

class TSoundSettingsDialog : public TForm {
public:
    explicit TSoundSettingsDialog(TComponent* AOwner);
    const char* ClassName() const override { return "TSoundSettingsDialog"; }

    TLabel* HighSoundLabel;
    TLabel* LowSoundLabel;
    TLabel* PassSoundLabel;
    TLabel* FailSoundLabel;
    TLabel* SoundOutputLabel;
    TComboBox* HighSoundComboBox;
    TComboBox* LowSoundComboBox;
    TComboBox* PassSoundComboBox;
    TComboBox* FailSoundComboBox;
    TComboBox* SoundOutputComboBox; // empty until the caller fills it
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;
    TBitBtn* HelpBtn; // hidden

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
};

} // namespace kardeno
