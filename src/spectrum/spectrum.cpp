#include "spectrum/spectrum.h"

namespace kardeno {

TSpectrum* Spectrum = nullptr;

TSpectrumValuesWindow::TSpectrumValuesWindow(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsSizeToolWin);
    SetClientWidth(260);
    SetClientHeight(180);
}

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
    MainMenu = new TMainMenu(this);
    for (int i = 0; i < 10; ++i) {
        auto* entry = new TMenuItem(this);
        MainMenu->Items()->Add(entry);
        for (int j = 0; j < 6; ++j)
            entry->Add(new TMenuItem(this));
    }
    ValuesWindow = new TSpectrumValuesWindow(this);
    Spectrum = this;
}

TSpectrum::~TSpectrum() {
    if (Spectrum == this) Spectrum = nullptr;
}

} // namespace kardeno
