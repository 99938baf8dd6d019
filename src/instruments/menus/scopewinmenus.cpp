// The oscilloscope window's menus (members of TScope, declared in
// src/instruments/scope/scope.h): its popups made, the bar built and
// captioned, the check marks when a menu opens, and the forwarders, each
// passing its Sender to the menu routine of the same name.
#include "instruments/scope/scope.h"

#include "core/langdef.h"
#include "core/settings.h"
#include "instruments/menus/menucommands.h"
#include "instruments/menus/scopemenus.h"
#include "menucore/menucore.h"
#include "platform/menus.h"

namespace kardeno {

// Passes the window itself instead of going through MenuContext.Scope, so it works on exactly this
// object while that object is still being constructed.
void TScope::CreatePopups() {
    CreateScopePopups(this);
}

void TScope::SetMenuTexts() {
    SetScopeMenuTexts();
}

// The bar has to be built first: BuildAverageMenu reads its entries out of the bar's own averaging
// submenu and does nothing when that submenu is not there.
void TScope::BuildMenus() {
    BuildScopeMainMenu();
    BuildAverageMenu();
}

// A second build keeps the averaging items the first one made.
void TScope::BuildAverageMenu() {
    // The path counts from zero at each level: the bar's second top item, then the fourteenth
    // entry below it. The result is null when no such entry exists.
    TMenuItem* averages = MenuItemAt(MainMenu, {1, 13});
    if (!averages || AverageMenu->Items()->Count() > 0) return;
    for (int i = 0; i < averages->Count(); ++i) {
        // Each new entry takes the click handler of the bar entry at the same position, so a
        // choice runs the same code from either menu. Keeping the positions equal matters, because
        // the captions are later copied by index and AverageMenuPopup uses the averaging number as
        // an index into this popup.
        TMenuItem* item = NewMenuItem(this, averages->Items(i)->OnClick);
        item->SetCaption(averages->Items(i)->Caption());
        AverageMenu->Items()->Add(item);
    }
}

// The order counts: ApplyAverageMenuCaptions copies texts out of the bar, so the bar must have its
// new captions before it runs. Otherwise the averaging popup would keep the previous language.
void TScope::ApplyLanguageMenus() {
    SetScopeMainMenuCaptions();
    ApplyDisplayMenuCaptions();
    ApplyAverageMenuCaptions();
}

void TScope::ApplyDisplayMenuCaptions() {
    SetScopeDisplayMenuCaptions();
}

// Copies the captions position by position from the bar's averaging submenu. A popup that does not
// hold exactly 20 entries is left untouched, which covers the time before BuildAverageMenu has
// run. If the bar submenu is shorter, say 12 entries, only the first 12 captions are replaced.
void TScope::ApplyAverageMenuCaptions() {
    TMenuItem* averages = MenuItemAt(MainMenu, {1, 13});
    TMenuItem* popup = AverageMenu->Items();
    if (!averages || popup->Count() != 20) return;
    for (int i = 0; i < 20 && i < averages->Count(); ++i)
        popup->Items(i)->SetCaption(averages->Items(i)->Caption());
}

void TScope::FillMenus() {
    // This call also reaches ApplyLanguageMenus, so the bar, the display popup and the averaging
    // popup get their texts here as well. The lines below add only what lies outside those
    // routines.
    SetScopeMenuTexts();
    UpdateCaption(false, "");
    const TLanguageTexts& texts = MenuContext.Texts();
    ValuesWindow->SetCaption(JoinCut(texts.AppText<627>(), texts.AppText<34810>(), 150));
    Undo1->SetCaption(texts.MenuText<8251>());
}

// The check mark is read from the settings each time the popup opens, so a change made elsewhere
// shows up without any notification. A popup without an eighth entry is skipped.
void TScope::ReferenceMenuPopup(TObject*) {
    if (TMenuItem* scale = MenuItemAt(ReferenceMenu, {7}))
        scale->SetChecked(MenuContext.Settings().bScaleReferences());
}

// All marks are cleared before one is set, because the entry checked last time is not remembered.
// The averaging number is a position, not a count of averages: with 20 entries, 0 to 19 select
// one, while -1 or 20 leaves the popup with no mark.
void TScope::AverageMenuPopup(TObject*) {
    TMenuItem* popup = AverageMenu->Items();
    for (int i = 0; i < popup->Count(); ++i)
        popup->Items(i)->SetChecked(false);
    int index = MenuContext.Settings().nAveragingNumber();
    if (index >= 0 && index < popup->Count()) popup->Items(index)->SetChecked(true);
}

// The popup update runs before the inherited handling, so the entries are up to date before the
// form processes the opening of the menu; WParam carries the handle of the popup about to open.
// The dialog-code step runs after it, because the form would otherwise get the last word on the
// result in Message.
void TScope::WndProc(TMessage& Message) {
    if (Message.Msg == WM_INITMENUPOPUP) UpdateScopeMenuPopup(static_cast<HMENU>(Message.WParam));
    TForm::WndProc(Message);
    if (Message.Msg == WM_GETDLGCODE) WMGetDlgCode(Message);
}

void TScope::MainMenuItemClick(TObject* Sender) {
    MainMenuItemClickHandler(Sender);
}
void TScope::FileMenuPopup(TObject* Sender) {
    FileMenuPopupHandler(Sender);
}
void TScope::FileMenuItemClick(TObject* Sender) {
    FileMenuItemClickHandler(Sender);
}
void TScope::FileTypeMenuItemClick(TObject* Sender) {
    FileTypeMenuItemClickHandler(Sender);
}
void TScope::FileReadModeMenuItemClick(TObject* Sender) {
    FileReadModeMenuItemClickHandler(Sender);
}
// The spectrum window binds the 18 entries of its own Measure menu to this member too, so Sender
// can belong to either window's menu.
void TScope::MeasureMenuItemClick(TObject* Sender) {
    MeasureMenuItemClickHandler(Sender);
}
// The spectrum window's averaging entries do not come here; they are bound to the member of the
// same name in TSpectrum.
void TScope::AverageMenuClick(TObject* Sender) {
    AverageMenuClickHandler(Sender);
}
void TScope::ChannelAdjustMenuPopup(TObject* Sender) {
    ChannelAdjustMenuPopupHandler(Sender);
}
void TScope::ChannelAdjustMenuItemClick(TObject* Sender) {
    ChannelAdjustMenuItemClickHandler(Sender);
}
void TScope::SensitivityMenuClick(TObject* Sender) {
    SensitivityMenuClickHandler(Sender);
}
void TScope::CouplingMenuClick(TObject* Sender) {
    CouplingMenuClickHandler(Sender);
}
void TScope::InvertMenuClick(TObject* Sender) {
    InvertMenuClickHandler(Sender);
}
void TScope::UnitsMenuClick(TObject* Sender) {
    UnitsMenuClickHandler(Sender);
}
void TScope::MouseSensMenuItemClick(TObject* Sender) {
    MouseSensMenuItemClickHandler(Sender);
}
void TScope::HorizontalMenuPopup(TObject* Sender) {
    HorizontalMenuPopupHandler(Sender);
}
void TScope::HorizontalMenuClick(TObject* Sender) {
    HorizontalMenuClickHandler(Sender);
}
void TScope::SamplFreqMenuItemClick(TObject* Sender) {
    SamplFreqMenuItemClickHandler(Sender);
}
void TScope::RecLenMenuItemClick(TObject* Sender) {
    RecLenMenuItemClickHandler(Sender);
}
void TScope::PreTrigMenuItemClick(TObject* Sender) {
    PreTrigMenuItemClickHandler(Sender);
}
void TScope::HorMouseSensMenuItemClick(TObject* Sender) {
    HorMouseSensMenuItemClickHandler(Sender);
}
void TScope::TriggerMenuPopup(TObject* Sender) {
    TriggerMenuPopupHandler(Sender);
}
void TScope::TrigMenuItemClick(TObject* Sender) {
    TrigMenuItemClickHandler(Sender);
}
void TScope::TrigSourceMenuItemClick(TObject* Sender) {
    TrigSourceMenuItemClickHandler(Sender);
}
void TScope::TrigModeMenuItemClick(TObject* Sender) {
    TrigModeMenuItemClickHandler(Sender);
}
void TScope::CursorsMenuPopup(TObject* Sender) {
    CursorsMenuPopupHandler(Sender);
}
void TScope::CursorMenuItemClick(TObject* Sender) {
    CursorMenuItemClickHandler(Sender);
}
void TScope::MathMenuPopup(TObject* Sender) {
    MathMenuPopupHandler(Sender);
}
void TScope::MathMenuItemClick(TObject* Sender) {
    MathMenuItemClickHandler(Sender);
}
void TScope::ReferenceMenuItemClick(TObject* Sender) {
    ReferenceMenuItemClickHandler(Sender);
}
// Also the click handler of the spectrum window's six Settings entries, which are created in the
// order this handler has to recognise. The submenus below its fourth and fifth entries go to
// TSpectrum members instead.
void TScope::SettingsMenuItemClick(TObject* Sender) {
    SettingsMenuItemClickHandler(Sender);
}
// Shared with the three Help entries of the spectrum window, so it can run on this window for a
// click made in the other one.
void TScope::HelpMenuItemClick(TObject* Sender) {
    HelpMenuItemClickHandler(Sender);
}
void TScope::VertViewMenuPopup(TObject* Sender) {
    VertViewMenuPopupHandler(Sender);
}
void TScope::VertViewMenuItemClick(TObject* Sender) {
    VertViewMenuItemClickHandler(Sender);
}
void TScope::HorViewMenuPopup(TObject* Sender) {
    HorViewMenuPopupHandler(Sender);
}
void TScope::HorViewMenuItemClick(TObject* Sender) {
    HorViewMenuItemClickHandler(Sender);
}
void TScope::EnvelopeMenuPopup(TObject* Sender) {
    EnvelopeMenuPopupHandler(Sender);
}
void TScope::EnvelopeMenuItemClick(TObject* Sender) {
    EnvelopeMenuItemClickHandler(Sender);
}
void TScope::EnvelopeModeMenuItemClick(TObject* Sender) {
    EnvelopeModeMenuItemClickHandler(Sender);
}
void TScope::EnvelopeNumberMenuItemClick(TObject* Sender) {
    EnvelopeNumberMenuItemClickHandler(Sender);
}
void TScope::UndoZoomMenuPopup(TObject* Sender) {
    UndoZoomMenuPopupHandler(Sender);
}
void TScope::RemoveMemosMenuPopup(TObject* Sender) {
    RemoveMemosMenuPopupHandler(Sender);
}
void TScope::RemoveAllMemosClick(TObject* Sender) {
    RemoveAllMemosClickHandler(Sender);
}
void TScope::FileExportClick(TObject* Sender) {
    FileExportClickHandler(Sender);
}

} // namespace kardeno
