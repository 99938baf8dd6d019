/*
 * Changes how a speed button handles erasing, enabling and right presses, and leaves the rest to
 * the inherited methods.
 */
#include "components/speedbtn.h"

namespace kardeno {

TOwnSpeedButton::TOwnSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {
    SetControlStyle(ControlStyle() | csOpaque);
}

void TOwnSpeedButton::WndProc(TMessage& Message) {
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1; // the whole area is painted: nothing to erase
        return;
    }
    TSpeedButton::WndProc(Message);
}

void TOwnSpeedButton::EnabledChanged() {
    TSpeedButton::EnabledChanged();
    if (!Enabled() || !Down()) return;
    const bool allowAllUp = AllowAllUp();
    // Setting a down button down again would change nothing, so it is released first; that needs
    // AllowAllUp, since a group otherwise keeps its pressed button down.
    SetAllowAllUp(true);
    SetDown(false);
    SetDown(true);
    SetAllowAllUp(allowAllUp);
}

void TOwnSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbRight && PopupMenu()) return;
    TSpeedButton::MouseDown(Button, Shift, X, Y);
}

} // namespace kardeno
