// The oscilloscope window.
#pragma once

#include "app/global.h"
#include "components/compdisp.h"
#include "components/readout.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "scope/valueswin.h"

namespace kardeno {

class TScope : public TForm {
public:
    explicit TScope(TComponent* AOwner);
    ~TScope() override;
    const char* ClassName() const override { return "TScope"; }

    // Processes and draws the new record of the live settings.
    virtual void DrawMeasurement() {}
    // Cursor positions and values into the live settings.
    virtual void StoreCursorState() {}
    // Live settings into display, axes, bars and menus, by the area marks.
    virtual void ApplySettings() {}
    // Buttons, glyphs, labels, menus, read-out and cursors.
    virtual void UpdateControls() {}
    virtual void ApplyColors() {}
    virtual void BuildMenus() {}
    virtual void ApplyLanguageMenus() {}
    virtual void FillMenus() {}
    virtual void FillHints() {}
    // Horizontal gain 1, offset 0.
    virtual void TimebaseFullViewButtonClick(TObject* Sender) { (void)Sender; }
    virtual void FormActivate(TObject* Sender) { (void)Sender; }
    virtual void ScopeKeyDown(uint16_t& Key, TShiftState Shift) {
        (void)Key;
        (void)Shift;
    }
    // The simple layout (probe buttons, fewer controls) or the full one.
    virtual void ApplyScopeSimpleMode(bool simple) { (void)simple; }

    TCompleteDisplay* Display;
    TScopeReadoutBar* ReadoutBar;
    TSpeedButton* OneShotButton;
    TSpeedButton* TimebaseFullViewButton;
    TSpeedButton* CopyToRefButton;
    // Reference trace buttons, each toggling on its own.
    TBoundedArray<TSpeedButton*, 1, 4> RefButtons{};
    // Which reference traces the window shows.
    TBoundedArray<bool, 1, 4> bReferenceShown{};
    // The hint line at the bottom of the window.
    TPanel* HintBar;
    TMainMenu* MainMenu;
    TPopupMenu* HorizontalMenu;
    // Items(0): trigger sources, Items(1): trigger kinds, each by ordinal.
    TPopupMenu* TriggerMenu;
    TPanel* ScrollBarPanel;
    TVoltmeterValuesWindow* ValuesWindow;
    bool bColorsChanged = true;
};

extern TScope* Scope;

} // namespace kardeno
