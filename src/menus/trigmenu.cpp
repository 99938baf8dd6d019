/*
 * Translates the trigger source and kind of the settings into menu positions and checks those
 * items when the trigger popup opens. The two mappings need no window, so they also work without
 * the popup.
 */
#include "menus/trigmenu.h"

#include "menus/menucore.h"
#include "scope/scope.h"

namespace kardeno {

int TriggerSourceItem(TTrigSource source) {
    switch (source) {
    case tsCh1:
        return 0;
    case tsCh2:
        return 1;
    case tsCh3:
        return 2;
    case tsCh4:
        return 3;
    case tsNoTrig:
        return 4;
    case tsExternal:
        return 5;
    case tsAnaExt:
        return 6;
    case tsAnd:
        return 7;
    case tsOr:
        return 8;
    case tsXor:
        return 9;
    case tsGenStart:
        return 10;
    case tsGenNew:
        return 11;
    case tsGenStop:
        return 12;
    case tsPxiExt:
        return 13;
    default:
        return -1;
    }
}

int TriggerKindItem(TTrigKind kind) {
    // Relies on the kind items standing in enumeration order, so a change to either order must be
    // matched in the other.
    return kind <= tkTVFieldEven ? static_cast<int>(kind) : -1;
}

void TriggerMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->TriggerMenu) return;
    const TSettings& settings = MenuContext.Settings();
    // Path {0, 4} is the position TriggerSourceItem gives for tsNoTrig; the two must change
    // together.
    SetVisibleAt(MenuItemAt(s->TriggerMenu, {0, 4}), false);
    CheckExactlyOne(MenuItemAt(s->TriggerMenu, {0}), TriggerSourceItem(settings.tsTriggerSource()));
    CheckExactlyOne(MenuItemAt(s->TriggerMenu, {1}), TriggerKindItem(settings.tkTriggerKind()));
}

} // namespace kardeno
