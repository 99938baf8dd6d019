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
    CreateReferenceButtons(this, 4, RefButtons);
    HintBar = CreateHintBar(this);
    MainMenu = new TMainMenu(this);
    for (int i = 0; i < 12; ++i) {
        auto* entry = new TMenuItem(this);
        MainMenu->Items()->Add(entry);
        for (int j = 0; j < 6; ++j)
            entry->Add(new TMenuItem(this));
    }
    ValuesWindow = new TVoltmeterValuesWindow(this);
    ValuesWindow->SetOwnerTag(3);
    Trans = this;
}

TTrans::~TTrans() {
    if (Trans == this) Trans = nullptr;
}

} // namespace kardeno
