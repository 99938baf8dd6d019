// The tool-bar button of the instrument windows and dialogs: a speed button
// that
// - is opaque: it paints its whole area and answers WM_ERASEBKGND as done
//   without erasing anything;
// - shows its pressed state again when it is enabled again (a grouped button
//   that was down while disabled comes back drawn down);
// - opens its PopupMenu on a right press instead of being pressed: the menu
//   opens for this button (PopupComponent) at the press's screen point, the
//   button's state and OnMouseDown stay untouched and no click follows.
//   Without a menu a right press is a speed button's ordinary one.
//
// The menu is the control's PopupMenu (SetPopupMenu); the input router opens
// it right after the press, so a parent's menu never shows for the button.
#pragma once

#include "platform/buttons.h"
#include "platform/messages.h"

namespace kardeno {

class TOwnSpeedButton : public TSpeedButton {
public:
    explicit TOwnSpeedButton(TComponent* AOwner);
    const char* ClassName() const override { return "TOwnSpeedButton"; }

    void WndProc(TMessage& Message) override;

protected:
    // After the inherited enabling: a down button that became enabled has
    // its down state applied afresh, AllowAllUp kept as it was.
    void EnabledChanged() override;
    // A right press with a popup menu is left to the menu.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

} // namespace kardeno
