#include "scope/scope.h"

namespace kardeno {

TScope* Scope = nullptr;

namespace {

// Adds count plain items under parent.
void AddItems(TComponent* owner, TMenuItem* parent, int count) {
    for (int i = 0; i < count; ++i)
        parent->Add(new TMenuItem(owner));
}

TSpeedButton* Button(TScope* form, int left) {
    auto* b = new TSpeedButton(form);
    b->SetParent(form);
    b->SetBounds(left, 4, 25, 25);
    return b;
}

} // namespace

TScope::TScope(TComponent* AOwner) : TForm(AOwner) {
    SetName("Scope");
    SetCaption("Oscilloscope");
    SetTaskbarEntry(true);
    SetBounds(100, 100, 640, 380);
    ReadoutBar = new TScopeReadoutBar(this);
    ReadoutBar->SetParent(this);
    ReadoutBar->SetBounds(0, 0, 640, 32);
    ReadoutBar->SetAlign(alTop);
    ScrollBarPanel = new TPanel(this);
    ScrollBarPanel->SetParent(this);
    ScrollBarPanel->SetBounds(0, 0, 640, 18);
    ScrollBarPanel->SetAlign(alBottom);
    HintBar = new TPanel(this);
    HintBar->SetParent(this);
    HintBar->SetBounds(0, 0, 640, 18);
    HintBar->SetAlign(alBottom);
    Display = new TCompleteDisplay(this);
    Display->SetParent(this);
    Display->SetAlign(alClient);
    OneShotButton = Button(this, 4);
    TimebaseFullViewButton = Button(this, 30);
    CopyToRefButton = Button(this, 56);
    for (int i = 1; i <= 4; ++i) {
        RefButtons[i] = Button(this, 56 + 26 * i);
        RefButtons[i]->SetGroupIndex(10 + i);
        RefButtons[i]->SetAllowAllUp(true);
    }
    MainMenu = new TMainMenu(this);
    AddItems(this, MainMenu->Items(), 12);
    for (int i = 0; i < 12; ++i)
        AddItems(this, MainMenu->Items()->Items(i), 6);
    HorizontalMenu = new TPopupMenu(this);
    TriggerMenu = new TPopupMenu(this);
    AddItems(this, TriggerMenu->Items(), 2);
    AddItems(this, TriggerMenu->Items()->Items(0), tsUnknown + 1);
    AddItems(this, TriggerMenu->Items()->Items(1), tkGlitch + 1);
    ValuesWindow = new TVoltmeterValuesWindow(this);
    Scope = this;
}

TScope::~TScope() {
    if (Scope == this) Scope = nullptr;
}

} // namespace kardeno
