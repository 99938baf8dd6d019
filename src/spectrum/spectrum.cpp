/*
 * Builds the spectrum analyzer window and connects it to the shared menu code. The constructor
 * creates the display, buttons, hint bar, main menu and values window, then registers the window
 * in Spectrum and, if free, in MenuContext. The menu methods act while MenuContext points to this
 * window, and the destructor withdraws both pointers.
 */
#include "spectrum/spectrum.h"

#include "menus/hndlmnu2.h"
#include "menus/menucore.h"
#include "menus/spectrummenus.h"

#include <string>

namespace kardeno {

TSpectrum* Spectrum = nullptr;

TSpectrum::TSpectrum(TComponent* AOwner) : TForm(AOwner) {
    SetName("Spectrum");
    SetCaption("Spectrum analyzer");
    SetTaskbarEntry(true);
    SetBounds(100, 100, 640, 380);
    Display = new TCompleteDisplay(this);
    Display->SetParent(this);
    Display->SetAlign(alClient);
    OneShotButton = new TSpeedButton(this);
    OneShotButton->SetParent(this);
    AveragingButton = new TSpeedButton(this);
    AveragingButton->SetParent(this);
    CreateReferenceButtons(this, 4, RefButtons);
    HintBar = CreateHintBar(this);
    CreateSpectrumMainMenu(this);
    const int harmonics[9] = {2, 3, 4, 5, 10, 20, 50, 100, 0};
    for (int i = 0; i < 9; ++i) {
        std::string text = std::to_string(harmonics[i]);
        // Pads to three characters, so 5 gets two spaces and 100 none; a longer number would make
        // the unsigned difference wrap round.
        HarmonicsMenuValues[i] = {Extended(harmonics[i]), std::string(3 - text.size(), ' ') + text};
    }
    ValuesWindow = new TSpectrumValuesWindow(this);
    Spectrum = this;
    if (!MenuContext.Spectrum) MenuContext.Spectrum = this;
}

TSpectrum::~TSpectrum() {
    if (Spectrum == this) Spectrum = nullptr;
    if (MenuContext.Spectrum == this) MenuContext.Spectrum = nullptr;
}

void TSpectrum::WndProc(TMessage& Message) {
    // The items are brought up to date before the form handles the message.
    if (Message.Msg == WM_INITMENUPOPUP)
        UpdateSpectrumMenuPopup(static_cast<HMENU>(Message.WParam));
    TForm::WndProc(Message);
}

void TSpectrum::BuildSpectrumPopupMenus() {
    // Runs once per window; a call made before MenuContext points here leaves bMenusBuilt false,
    // so a later call can still build.
    if (bMenusBuilt || MenuContext.Spectrum != this) return;
    BuildSpectrumMainMenu();
    bMenusBuilt = true;
}

void TSpectrum::RefreshSpectrumPopupMenus() {
    if (MenuContext.Spectrum == this) SetSpectrumMenuCaptions();
}

} // namespace kardeno
