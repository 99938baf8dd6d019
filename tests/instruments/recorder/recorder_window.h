// The recorder window as the launcher opens it beside the oscilloscope, for
// the tests that drive the program's own window (recorder and files), and
// the colours its pictures are taken in.
#pragma once

#include "core/appset.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/classes.h"

namespace kardeno::test {

// Black background, gray grid, white time base and cursors, channel 1
// yellow and channel 2 aqua.
inline void UseRecorderColours(TApplicationSettings& as) {
    as.SetclBackGroundColor(clBlack);
    as.SetclGridColor(clGray);
    as.SetclTimeBaseColor(clWhite);
    as.SetclCursorColor(clWhite);
    as.SetclChColor(1, clYellow);
    as.SetclChColor(2, clAqua);
}

// The oscilloscope, whose popups the recorder's menus share, and the
// recorder window of class T, both in a fresh menu context with main's
// services and hardware; the recorder's menus built. The caller frees both.
template <class T = TTrans>
T* OpenRecorderBesideScope(TLauncherServices& main, TKX520& hardware, TScope*& scope) {
    MenuContext = TMenuContext{};
    MenuContext.Main = &main;
    MenuContext.Hardware = &hardware;
    scope = Create<TScope>(nullptr);
    MenuContext.Scope = scope;
    T* recorder = Create<T>(nullptr);
    MenuContext.Trans = recorder;
    recorder->BuildMenus();
    return recorder;
}

// Shown and activated (the first activation takes the stored placement),
// then at 835 x 626.
inline void ShowRecorderAt835x626(TTrans& recorder) {
    recorder.Show();
    recorder.FormActivate(&recorder);
    recorder.SetBounds(10, 10, 835, 626);
}

} // namespace kardeno::test
