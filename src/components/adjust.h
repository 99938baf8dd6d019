// What the adjustable display components (the axes, the trigger symbol)
// share: the change protocol, the popup menu held back while the left button
// is down, the focus that follows the pointer, the pointer kept off the top
// and bottom screen edges during a drag, and the designer properties that
// read "nvt".
#pragma once

#include "platform/controls.h"

#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// The change protocol: values are pushed between Disable and Enable, which
// then reports once if anything changed in between.
class TChangeNotice {
public:
    TChangeNotice(bool pending, bool enabled) : FPending(pending), FEnabled(enabled) {}
    bool Pending() const { return FPending; }
    bool Enabled() const { return FEnabled; }
    void Disable() { FEnabled = false; }
    // Enables, then Notify.
    void Enable(TObject* sender, const TNotifyEvent& event);
    // Marks a change pending, then Notify.
    void Mark(TObject* sender, const TNotifyEvent& event);
    // Fires event when it is assigned, enabled and a change is pending,
    // clearing the pending mark.
    void Notify(TObject* sender, const TNotifyEvent& event);

private:
    bool FPending;
    bool FEnabled;
};

// A control's popup menu, taken off it at a left press (no context menu
// while adjusting) and put back at the release; a menu freed meanwhile is
// forgotten.
class TPopupHold {
public:
    void Detach(TControl* control);
    void Restore(TControl* control);
    // From the control's Notification.
    void Notification(TComponent* component, TOperation operation);

private:
    TPopupMenu* FMenu = nullptr;
};

// The pointer came over the control: on the active form it takes the focus,
// so that the wheel reaches it.
void FocusOnPointerEnter(TWinControl* control);
// The pointer left: on the active form the focus goes to the parent (with
// ownFocusOnly only when the control has it).
void FocusParentOnPointerLeave(TWinControl* control, bool ownFocusOnly);

// Keeps the pointer, at screen point p, off the top and bottom edges of the
// screen: at y <= 1 it goes to y 3, at y >= screen height - 1 to height - 3.
// Returns how far it moved down (2, -2 or 0).
int KeepPointerOffScreenEdges(TPoint p);

// "nvt" for the names in hidden, "" for others.
std::string HiddenPropertyText(const std::vector<std::string_view>& hidden, std::string_view name);

} // namespace kardeno
