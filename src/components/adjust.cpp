/*
 * Small helpers that a control calls from its own mouse, focus and notification code. Two flags
 * and one borrowed menu pointer carry state between calls; the free functions keep none.
 */
#include "components/adjust.h"

#include "platform/forms.h"
#include "platform/menus.h"

#include <algorithm>

namespace kardeno {

void TChangeNotice::Enable(TObject* sender, const TNotifyEvent& event) {
    FEnabled = true;
    Notify(sender, event);
}

void TChangeNotice::Mark(TObject* sender, const TNotifyEvent& event) {
    FPending = true;
    Notify(sender, event);
}

void TChangeNotice::Notify(TObject* sender, const TNotifyEvent& event) {
    if (!event || !FEnabled || !FPending) return;
    // Cleared before the call, so that a change marked by the handler itself is not wiped
    // afterwards.
    FPending = false;
    event(sender);
}

void TPopupHold::Detach(TControl* control) {
    TPopupMenu* menu = control->PopupMenu();
    if (!menu) return;
    FMenu = menu;
    control->SetPopupMenu(nullptr);
    // Has the control told when the menu is freed, so that Notification can drop the pointer
    // before Restore would use it.
    control->FreeNotification(menu);
}

void TPopupHold::Restore(TControl* control) {
    TPopupMenu* menu = FMenu;
    if (!menu) return;
    FMenu = nullptr;
    control->RemoveFreeNotification(menu);
    control->SetPopupMenu(menu);
}

void TPopupHold::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && FMenu && component == FMenu) FMenu = nullptr;
}

void FocusOnPointerEnter(TWinControl* control) {
    TForm* form = GetParentForm(control);
    if (form && form->Active() && !control->Focused() && control->CanFocus()) control->SetFocus();
}

void FocusParentOnPointerLeave(TWinControl* control, bool ownFocusOnly) {
    TForm* form = GetParentForm(control);
    if (!form || !form->Active() || (ownFocusOnly && !control->Focused())) return;
    if (TWinControl* parent = control->Parent(); parent && parent->CanFocus()) parent->SetFocus();
}

int KeepPointerOffScreenEdges(TPoint p) {
    const int height = Screen.Height();
    if (p.Y <= 1) {
        SetCursorPos(p.X, 3);
        return 2;
    }
    // Without a known height every position would count as the bottom edge. With height 1080, y
    // 1079 goes to 1077, hence -2.
    if (height > 0 && p.Y >= height - 1) {
        SetCursorPos(p.X, height - 3);
        return -2;
    }
    return 0;
}

std::string HiddenPropertyText(const std::vector<std::string_view>& hidden, std::string_view name) {
    return std::find(hidden.begin(), hidden.end(), name) != hidden.end() ? "nvt" : "";
}

} // namespace kardeno
