/*
 * Creates the oscilloscope window's bars, display, buttons, menus and values window, and publishes
 * the window through Scope. The main and trigger menus are filled with blank items, which gives
 * other code fixed positions to address.
 */
#include "scope/scope.h"

namespace kardeno {

TScope* Scope = nullptr;

namespace {

// Adds count plain items under parent.
void AddItems(TComponent* owner, TMenuItem* parent, int count) {
    // The items get no caption or handler here; a count of 0 adds none.
    for (int i = 0; i < count; ++i)
        parent->Add(new TMenuItem(owner));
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
    HintBar = CreateHintBar(this);
    Display = new TCompleteDisplay(this);
    Display->SetParent(this);
    Display->SetAlign(alClient);
    OneShotButton = CreateToolButton(this, 4);
    TimebaseFullViewButton = CreateToolButton(this, 30);
    CopyToRefButton = CreateToolButton(this, 56);
    CreateReferenceButtons(this, 56, RefButtons);
    MainMenu = new TMainMenu(this);
    // The top items must exist before the loop can reach them by index to add their submenus.
    AddItems(this, MainMenu->Items(), 12);
    for (int i = 0; i < 12; ++i)
        AddItems(this, MainMenu->Items()->Items(i), 6);
    HorizontalMenu = new TPopupMenu(this);
    TriggerMenu = new TPopupMenu(this);
    AddItems(this, TriggerMenu->Items(), 2);
    // The last enumerator plus one gives an item for each ordinal from 0 up to and including it;
    // the kinds below work the same way.
    AddItems(this, TriggerMenu->Items()->Items(0), tsUnknown + 1);
    AddItems(this, TriggerMenu->Items()->Items(1), tkGlitch + 1);
    ValuesWindow = new TVoltmeterValuesWindow(this);
    ValuesWindow->SetOwnerTag(1);
    Scope = this;
}

TScope::~TScope() {
    // If a later window has replaced this one in Scope, that pointer must survive.
    if (Scope == this) Scope = nullptr;
}

} // namespace kardeno
