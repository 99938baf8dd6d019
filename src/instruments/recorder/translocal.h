// What the transient recorder's files (window, input, cursors) reach of the
// program: its services, the live settings and the instrument, and a menu's
// item by position.
#pragma once

#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "platform/menus.h"

namespace kardeno::translocal {

inline TLauncherServices* L() {
    return LauncherServices();
}
inline TSettings* Live() {
    return L() ? L()->Setting : nullptr;
}
inline TKX520* Driver() {
    return L() ? L()->Hardware : nullptr;
}
inline TApplicationSettings* AppSet() {
    return L() ? L()->asApplicationSetting : nullptr;
}
// parent's item at index; nullptr past its ends.
inline TMenuItem* ItemAt(TMenuItem* parent, int index) {
    return parent && index >= 0 && index < parent->Count() ? parent->Items(index) : nullptr;
}

} // namespace kardeno::translocal
