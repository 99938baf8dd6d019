/*
 * Sets up the recorder window and passes its menu work to the routines of transmenus.h. Two shared
 * pointers lead to a window: Trans follows the newest one, while MenuContext.Trans stays with the
 * first until that is destroyed.
 */
#include "recorder/trans.h"

#include "menus/hormenu.h"
#include "menus/menucore.h"
#include "menus/transmenus.h"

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
    CreateTransMenus(this);
    ValuesWindow = new TVoltmeterValuesWindow(this);
    ValuesWindow->SetOwnerTag(3);
    Trans = this;
    if (!MenuContext.Trans) MenuContext.Trans = this;
}

TTrans::~TTrans() {
    // A newer window may have taken the pointer over, so only its own entry is cleared.
    if (Trans == this) Trans = nullptr;
    if (MenuContext.Trans == this) MenuContext.Trans = nullptr;
}

void TTrans::BuildMenus() {
    // A window that does not hold MenuContext.Trans leaves the flag false, so a later call can
    // still build.
    if (bMenusBuilt || MenuContext.Trans != this) return;
    BuildTransMainMenu();
    bMenusBuilt = true;
}

void TTrans::HorizontalMenuPopup(TObject* Sender) {
    TransHorizontalMenuPopupHandler(Sender);
}

void TTrans::BuildHorizontalMenu() {
    BuildTransHorizontalMenu();
}

void TTrans::ApplyLanguageMenus() {
    if (MenuContext.Trans != this) return;
    SetTransHorizontalMenuCaptions();
    SetTransDisplayMenuCaptions();
}

} // namespace kardeno
