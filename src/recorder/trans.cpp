#include "recorder/trans.h"

namespace kardeno {

TTrans* Trans = nullptr;

TTrans::TTrans(TComponent* AOwner) : TForm(AOwner) {
    SetName("Trans");
    SetCaption("Transient recorder");
    SetTaskbarEntry(true);
    SetBounds(100, 100, 640, 380);
    Display = new TCompleteDisplay(this);
    Display->SetParent(this);
    Display->SetAlign(alClient);
    for (int i = 1; i <= 4; ++i) {
        RefButtons[i] = new TSpeedButton(this);
        RefButtons[i]->SetParent(this);
        RefButtons[i]->SetBounds(4 + 26 * i, 4, 25, 25);
        RefButtons[i]->SetGroupIndex(10 + i);
        RefButtons[i]->SetAllowAllUp(true);
    }
    HintBar = new TPanel(this);
    HintBar->SetParent(this);
    HintBar->SetBounds(0, 0, 640, 18);
    HintBar->SetAlign(alBottom);
    MainMenu = new TMainMenu(this);
    for (int i = 0; i < 12; ++i) {
        auto* entry = new TMenuItem(this);
        MainMenu->Items()->Add(entry);
        for (int j = 0; j < 6; ++j)
            entry->Add(new TMenuItem(this));
    }
    ValuesWindow = new TVoltmeterValuesWindow(this);
    Trans = this;
}

TTrans::~TTrans() {
    if (Trans == this) Trans = nullptr;
}

} // namespace kardeno
