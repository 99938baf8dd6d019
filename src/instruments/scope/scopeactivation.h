// The oscilloscope window's activation, deactivation, hiding and closing as
// plain routines over a port, so that their order (placement, polling,
// refresh, automatic start) runs and is checked without the form.
#pragma once

#include "core/winset.h"
#include "instruments/scope/scooplayout.h"
#include "platform/forms.h"

namespace kardeno {

class TSettings;

// What the routines use of the window, the driver and the launcher.
class TScopeActivationPort {
public:
    virtual ~TScopeActivationPort();

    // The oscilloscope becomes the active device and gets back the shared
    // acquisition settings it keeps while another instrument is active.
    virtual void RestoreSharedSettings() = 0;
    // Keeps them for the oscilloscope while another instrument is active.
    virtual void SaveSharedSettings() = 0;
    // The print button by the printer, and the caption refreshed.
    virtual void RefreshPrintButtonAndCaption() = 0;
    virtual void PlaceWindow(const TRect& normal, TWindowState state) = 0;
    // The driver's polling.
    virtual void StopMeasuring() = 0;
    virtual void StartMeasuring() = 0;
    // Trigger resolution, settings into the display and controls, the
    // interpolation type, the layout, the colours and the graph's XOR colours.
    virtual void PrepareDisplay() = 0;
    // The voltmeter's input-range popup on the auto buttons.
    virtual void AttachInputRangePopup() = 0;
    virtual void BringMemosToFront() = 0;
    virtual void HideMenuItem(const TScopeMenuPath& item) = 0;
    // Hides the input-mode buttons, marks every area changed, applies the
    // settings, refreshes the controls, the zoom box, rise time and mouse
    // steps.
    virtual void RefreshAll() = 0;
    // A file is shown or no instrument was found: the held record is drawn
    // again.
    virtual bool FileShownOrNoInstrument() = 0;
    virtual void DrawMeasurement() = 0;
    virtual void RepaintCursorsAndClearFocus() = 0;
    // Automatic saving at the first activation.
    virtual bool AutoStart() = 0;
    virtual void ProcessMessages() = 0;
    virtual void SetAutoDiskInit() = 0;
    // Clicks the measure menu's command that starts automatic saving.
    virtual void ClickAutoSaveItem() = 0;

    virtual void ClearHintBar() = 0;
    virtual bool Minimized() = 0;
    virtual bool ValuesWindowVisible() = 0;
    virtual void HideValuesWindow() = 0;
    virtual void ReleaseScopeButton() = 0;
    virtual void ShowWhenNoInstrumentOpen() = 0;
};

// The window state of a stored placement state: 1 minimised, 2 maximised,
// anything else normal.
TWindowState PlacementWindowState(uint8_t state);

// One activation. With setupOnActivate set (the first activation, and after
// the colour dialog) it places the window from placement, clears the
// record's keep flag, stops and restarts polling around the set-up and hides
// the menu items of channels the instrument lacks; setupOnActivate is
// cleared. Returns whether the set-up ran.
bool ActivateScope(TScopeActivationPort& port, bool& setupOnActivate,
                   TWindowPlacementRec& placement, int channelCount);

void DeactivateScope(TScopeActivationPort& port);
// Not while the window is being destroyed.
void HideScope(TScopeActivationPort& port);
void CloseScope(TScopeActivationPort& port);

// The measuring cursors that creation writes into the live settings:
// samples 600 and 900 on channels 1 and 2, at 2.0 and 2.0 V on channel 1
// and 2.0 and -2.0 V on channel 2.
void SetScopeCursorDefaults(TSettings& settings);

} // namespace kardeno
