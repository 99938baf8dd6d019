// The spectrum analyzer window.
#pragma once

#include "app/global.h"
#include "components/compdisp.h"
#include "components/readout.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "spectrum/spectwnd.h"

#include <cstdint>

namespace kardeno {

class TSizableScrollBar;

// One view of the spectrum display: per channel the spectrum gain and
// offset, then the horizontal gain and offset.
struct TSpectrumZoomRecord {
    TBoundedArray<Extended, 1, 4> Gain{{1, 1, 1, 1}};
    TBoundedArray<Extended, 1, 4> Offset{};
    Extended HorGain = 1;
    int32_t HorOffset = 0;
    friend bool operator==(const TSpectrumZoomRecord&, const TSpectrumZoomRecord&) = default;
};

class TSpectrum : public TForm {
public:
    explicit TSpectrum(TComponent* AOwner);
    ~TSpectrum() override;
    const char* ClassName() const override { return "TSpectrum"; }

    virtual void AdjustTimerTimer(TObject* Sender) { (void)Sender; }
    virtual void ApplySettingsToDisplay() {}
    virtual void UpdateSpectrumControls() {}
    virtual void ApplySpectrumColors() {}
    virtual void ApplySpectrumHints() {}
    virtual void BuildSpectrumPopupMenus();
    virtual void RefreshSpectrumPopupMenus();
    virtual void FormActivate(TObject* Sender) { (void)Sender; }
    virtual void OneShotButtonClick(TObject* Sender) { (void)Sender; }
    // Computes and draws the spectrum of the new record.
    virtual void ProcessNewMeasurement() {}
    virtual void StoreCursorValues() {}
    virtual void TimebaseFullViewButtonClick(TObject* Sender) { (void)Sender; }
    virtual void ApplySpectrumSimpleMode(bool simple) { (void)simple; }

    TCompleteDisplay* Display;
    // The read-out bar (made by the window; null until then).
    TScopeReadoutBar* ReadoutBar = nullptr;
    TSpeedButton* OneShotButton;
    TSpeedButton* AveragingButton;
    // Reference trace buttons, each toggling on its own.
    TBoundedArray<TSpeedButton*, 1, 4> RefButtons{};
    // Which reference traces the window shows.
    TBoundedArray<bool, 1, 4> bReferenceShown{};
    // The hint line at the bottom of the window.
    TPanel* HintBar;
    TMainMenu* MainMenu;
    TSpectrumValuesWindow* ValuesWindow;
    // Menu refresh: WM_INITMENUPOPUP of the bar runs UpdateSpectrumMenuPopup
    // before the submenu shows.
    void WndProc(TMessage& Message) override;

    // --- menus (spectrummenus.h builds and captions the bar)
    // The click handlers of the spectrum's own menu items; each passes the
    // clicked item on.
    virtual void THDMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void AverageMenuClick(TObject* Sender) { (void)Sender; }
    virtual void THDPresentMenuItemClick(TObject* Sender) { (void)Sender; }
    virtual void AxisTypeMenuClick(TObject* Sender) { (void)Sender; }
    virtual void HorAxisTypeMenuClick(TObject* Sender) { (void)Sender; }
    virtual void LogRangeMenuClick(TObject* Sender) { (void)Sender; }
    virtual void InterpolationMenuClick(TObject* Sender) { (void)Sender; }
    // The numbers of harmonics offered (0: user defined) and their captions,
    // right-aligned to three characters.
    TBoundedArray<TMenuItemContent, 0, 8> HarmonicsMenuValues;
    bool bMenusBuilt = false;

    // Zoom history: the views before each zoom (entry 0 the view of
    // creation), the number of zoom steps that can be undone, and the zoom
    // button that opens the oscilloscope's undo popup (made by the window;
    // null until then).
    TBoundedArray<TSpectrumZoomRecord, 0, 9> ZoomHistory{};
    int32_t ZoomLevel = 0;
    TSpeedButton* ZoomButton = nullptr;

    // Used by the horizontal, cursor and reference menu commands.
    TPopupMenu* HorizontalMenu = nullptr;
    TPopupMenu* AverageMenu = nullptr;
    TSizableScrollBar* ScrollBar = nullptr;
    bool bCursorsNotPlaced = true;
    int32_t CursorChannel = 1;
    // Redraws the present spectra.
    virtual void DrawSpectra() {}
    // What the measure, channel and settings commands call on the window.
    virtual void THDButtonClick(TObject* Sender) { (void)Sender; }
    virtual void CommentButtonClick(TObject* Sender) { (void)Sender; }
    // The vertical axes' popup, a copy of the bar's channel 1 menu.
    TPopupMenu* VertMenu = nullptr;
    // Reference n - 4 is transformed again by the next ProcessNewMeasurement.
    TBoundedArray<bool, 5, 8> RefSpectrumDirty{};
};

extern TSpectrum* Spectrum;

} // namespace kardeno
