/*
 * Runs the window's activation, deactivation, hiding and closing as fixed sequences of port calls,
 * and writes the default cursors straight into the settings. ActivateScope takes the shared
 * settings back, does the set-up if the caller's flag asks for it, and then refreshes and draws.
 * DeactivateScope and HideScope save those settings again, so each activation finds what the last
 * of them stored.
 */
#include "instruments/scope/scopeactivation.h"

#include "core/settings.h"

namespace kardeno {

TScopeActivationPort::~TScopeActivationPort() = default;

TWindowState PlacementWindowState(uint8_t state) {
    switch (state) {
    case 1:
        return wsMinimized;
    case 2:
        return wsMaximized;
    default:
        return wsNormal;
    }
}

bool ActivateScope(TScopeActivationPort& port, bool& setupOnActivate,
                   TWindowPlacementRec& placement, int channelCount) {
    port.RestoreSharedSettings();
    port.RefreshPrintButtonAndCaption();
    // Copied first: the flag is cleared during the set-up, but the automatic start and the return
    // value still need its old state.
    const bool setup = setupOnActivate;
    if (setup) {
        port.PlaceWindow(Bounds(placement.Left, placement.Top, placement.Width, placement.Height),
                         PlacementWindowState(placement.State));
        // From now on the live placement is what the program ini keeps.
        placement.bNotApplied = false;
        port.StopMeasuring();
        port.PrepareDisplay();
        setupOnActivate = false;
        port.StartMeasuring();
        port.AttachInputRangePopup();
        port.BringMemosToFront();
        for (const TScopeMenuPath& item : ScopeMenuItemsHiddenByChannels(channelCount))
            port.HideMenuItem(item);
    }
    port.RefreshAll();
    if (port.FileShownOrNoInstrument()) port.DrawMeasurement();
    port.RepaintCursorsAndClearFocus();
    if (setup && port.AutoStart()) {
        port.DrawMeasurement();
        port.ProcessMessages();
        port.SetAutoDiskInit();
        port.ClickAutoSaveItem();
    }
    return setup;
}

void DeactivateScope(TScopeActivationPort& port) {
    port.SaveSharedSettings();
    port.ClearHintBar();
    if (port.Minimized()) port.HideValuesWindow();
}

void HideScope(TScopeActivationPort& port) {
    // With the values window not visible the routine does nothing at all, not even saving the
    // settings.
    if (!port.ValuesWindowVisible()) return;
    port.HideValuesWindow();
    port.SaveSharedSettings();
    port.ClearHintBar();
}

void CloseScope(TScopeActivationPort& port) {
    port.ReleaseScopeButton();
    port.ShowWhenNoInstrumentOpen();
}

void SetScopeCursorDefaults(TSettings& settings) {
    settings.ScopeCursors()[1] = {600, 900, 2.0, 2.0};
    settings.ScopeCursors()[2] = {600, 900, 2.0, -2.0};
}

} // namespace kardeno
