// The spectrum analyzer window.
#pragma once

#include "components/readout.h"
#include "components/scrolbar.h"
#include "core/global.h"
#include "dialogs/compdisp.h"
#include "instruments/spectrum/spectwnd.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "platform/timer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

    // ------------------------------------------------------------ window
    // Creation: controls, arrays, sizes, values window, buffers, cursor table.
    void FormCreate(TObject* Sender);
    // Makes the spectrum analyzer the active instrument; the first time also
    // applies the stored placement, lays out and hides what the instrument
    // cannot serve.
    virtual void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    // Minimum size, display, bars, unit labels and the tool bar's groups.
    virtual void FormResize(TObject* Sender);
    virtual void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // Title, the serial number on USB, the file name in parentheses.
    virtual void UpdateSpectrumCaption(bool bWithFile, const std::string& sFileName);
    virtual void ApplySpectrumColors();
    virtual void ApplySpectrumHints();
    virtual void ApplySpectrumSimpleMode(bool simple);

    // ------------------------------------------------------------ refresh and drawing
    virtual void ApplySettingsToDisplay();
    virtual void UpdateSpectrumControls();
    // Computes and draws the spectrum of the new record.
    virtual void ProcessNewMeasurement();
    virtual void DrawSpectra();
    // The trace of reference source 5 to 8.
    void ScaleTrace(int source);
    // The cursors' bins and levels into the settings' table entry of the
    // values window's channel; nothing while the cursors wait for their first
    // placement (their own defaults are no channel's positions).
    virtual void StoreCursorValues();
    // The first placement of the cursors, when they still wait for it: the
    // values window's channel's table entry, or for a channel whose cursors
    // were never placed bins a quarter and three quarters into the spectrum
    // at one and a half and half the channel's range; then the values window
    // reads them. The cursor command runs it after every choice of a cursor
    // type other than none.
    void PlaceFirstCursors();
    // The values window takes the cursors, works out its values (and, with
    // auto-tracking, moves them) and the cursors take its numbers back.
    virtual void UpdateRangeCursors();
    // The cursors scaled to the values window's channel, the scroll bar's
    // markers and the adjust redraw: the last step of the refresh.
    virtual void UpdateCursorScaling();

    // ------------------------------------------------------------ buttons
    virtual void AutoButtonClick(TObject* Sender);
    virtual void CouplingButtonClick(TObject* Sender);
    virtual void FullViewButtonClick(TObject* Sender);
    virtual void ProbeGainBtnClick(TObject* Sender);
    virtual void CommentButtonClick(TObject* Sender);
    virtual void WindowButtonClick(TObject* Sender);
    virtual void DFTButtonClick(TObject* Sender);
    virtual void THDButtonClick(TObject* Sender);
    virtual void HoldRunButtonClick(TObject* Sender);
    virtual void OneShotButtonClick(TObject* Sender);
    virtual void TimebaseFullViewButtonClick(TObject* Sender);
    virtual void CopyToRefButtonClick(TObject* Sender);
    virtual void RefButtonClick(TObject* Sender);
    virtual void ReadWavButtonClick(TObject* Sender);
    virtual void SaveWavButtonClick(TObject* Sender);
    virtual void PrintButtonClick(TObject* Sender);
    virtual void ZoomButtonClick(TObject* Sender);
    virtual void AveragingButtonClick(TObject* Sender);
    virtual void InterpolationButtonClick(TObject* Sender);

    // ------------------------------------------------------------ display events
    // The double-click channel toggle: where the press was, then the toggle.
    virtual void DisplayDblClick(TObject* Sender);
    virtual void DisplayMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    // Vertical-axis drags: the gain when it changed, else the offset.
    virtual void DisplayVertAxis1Change(TObject* Sender);
    virtual void DisplayVertAxis2Change(TObject* Sender);
    virtual void DisplayVertAxisChange(TObject* Sender);
    virtual void DisplayCursorsChange(TObject* Sender);
    // Drags of the display and the scroll bar: long records at high rates
    // hold the acquisition meanwhile.
    virtual void DisplayStartAdjust(TObject* Sender);
    virtual void DisplayStopAdjust(TObject* Sender);
    virtual void DisplayStopZoom(TObject* Sender);
    virtual void ScrollBarChange(TObject* Sender);
    virtual void AdjustTimerTimer(TObject* Sender);
    // The values window's channel, tracking switch and closing.
    virtual void SwitchCursorChannel(TObject* Sender);
    virtual void AutoTrackingChanged(TObject* Sender);
    virtual void ValuesWindowClosed(TObject* Sender);
    // The values window's frequency scale and level scale from the live
    // settings: half the sample frequency and the shown channel's axis type.
    void GiveValuesWindowScale();
    // Before channel ch's vertical axis turns to type (0 volts, 1 decibels):
    // the channel's cursor levels, those on the display and those the
    // settings keep, are put into the new unit, so that they mark the same
    // levels there. Nothing when the type stays.
    void CursorLevelsToAxisType(int ch, uint8_t type);

    // ------------------------------------------------------------ menus
    virtual void BuildSpectrumPopupMenus();
    virtual void RefreshSpectrumPopupMenus();
    // Menu refresh: WM_INITMENUPOPUP of the bar runs UpdateSpectrumMenuPopup
    // before the submenu shows.
    void WndProc(TMessage& Message) override;
    // The click handlers of the spectrum's own menu items (spectrummenus.h
    // builds the bar); each passes the clicked item on.
    virtual void THDMenuItemClick(TObject* Sender);
    // The popups' own handlers.
    virtual void HorizontalMenuPopup(TObject* Sender);
    virtual void VertViewMenuPopup(TObject* Sender);
    virtual void VertViewMenuItemClick(TObject* Sender);
    virtual void VertMenuPopup(TObject* Sender);
    virtual void THDMenuPopup(TObject* Sender);
    virtual void WindowMenuPopup(TObject* Sender);
    virtual void WindowMenuItemClick(TObject* Sender);
    virtual void AverageMenuPopup(TObject* Sender);
    virtual void AverageMenuClick(TObject* Sender);
    virtual void THDPresentMenuItemClick(TObject* Sender);
    virtual void AxisTypeMenuClick(TObject* Sender);
    virtual void HorAxisTypeMenuClick(TObject* Sender);
    virtual void LogRangeMenuClick(TObject* Sender);
    virtual void InterpolationMenuClick(TObject* Sender);

    // ------------------------------------------------------------ components
    TLabel *UnitLabel1, *UnitLabel2, *UnitLabel3, *UnitLabel4;
    TCompleteDisplay* Display;
    // The read-out bar: slots 0 sample frequency, 1 bins, 2 window
    // function, 3 averaging; its LED reports overflow and short records.
    TScopeReadoutBar* ReadoutBar;
    TPanel* ButtonBar;
    TPanel* ScrollbarPanel;
    TSizableScrollBar* ScrollBar;
    // The hint line at the bottom of the window.
    TPanel* HintBar;
    TTimer* AdjustTimer;
    TMainMenu* MainMenu;
    TPopupMenu *HorizontalMenu, *VertViewMenu, *VertMenu, *THDMenu, *WindowMenu, *AverageMenu;
    TSpeedButton *AutoBtn1, *AutoBtn2, *AutoBtn3, *AutoBtn4;
    TSpeedButton *CouplingBtn1, *CouplingBtn2, *CouplingBtn3, *CouplingBtn4;
    TSpeedButton *FullViewBtn1, *FullViewBtn2, *FullViewBtn3, *FullViewBtn4;
    TSpeedButton *ProbeGainBtn1, *ProbeGainBtn2, *ProbeGainBtn3, *ProbeGainBtn4;
    TSpeedButton *RefBtn1, *RefBtn2, *RefBtn3, *RefBtn4;
    TSpeedButton *CommentButton, *WindowButton, *DFTButton, *THDButton, *HoldRunButton;
    TSpeedButton *OneShotButton, *TimebaseFullViewButton, *CopyToRefButton;
    TSpeedButton *ReadWavButton, *SaveWavButton, *PrintButton, *ZoomButton;
    TSpeedButton *AveragingButton, *InterpolationButton;
    TSpectrumValuesWindow* ValuesWindow;

    // ------------------------------------------------------------ fields
    bool bFirstActivation = true;
    bool bAdjustRedrawPending = false;
    bool bMenusBuilt = false;
    TAcquisitionMode SavedAcquisitionMode = amContinuous;
    int32_t MinWindowHeight = 340;
    int32_t MinWindowWidth = 453;
    TBoundedArray<Extended, 1, 4> SavedUserOffset{};
    TBoundedArray<Extended, 1, 4> SavedUserGain{{1, 1, 1, 1}};
    int32_t nCursorChannel = 1;
    // Zoom history: the views before each zoom (entry 0 the view of
    // creation) and the number of zoom steps that can be undone.
    TBoundedArray<TSpectrumZoomRecord, 0, 9> ZoomHistory{};
    int32_t ZoomLevel = 0;
    // Per source (1-4 channels, 5-8 references) the offset that aligns a
    // decibel trace with its input range.
    TBoundedArray<Extended, 1, 8> DisplayAlignOffset{};
    // Reference n's spectrum must be computed and drawn anew.
    TBoundedArray<bool, 1, 4> RefSpectrumPending{};
    // The harmonics popup's entries (0: a count the user enters) and their
    // captions, right-aligned to three characters.
    TBoundedArray<TMenuItemContent, 0, 8> HarmonicChoices;
    TBoundedArray<TLabel*, 1, 4> UnitLabels{};
    TBoundedArray<TSpeedButton*, 1, 4> AutoButtons{};
    TBoundedArray<TSpeedButton*, 1, 4> CouplingButtons{};
    TBoundedArray<TSpeedButton*, 1, 4> FullViewButtons{};
    TBoundedArray<TSpeedButton*, 1, 4> ProbeGainButtons{};
    // Reference trace buttons, each toggling on its own.
    TBoundedArray<TSpeedButton*, 1, 4> RefButtons{};
    // Which reference traces the window shows.
    TBoundedArray<bool, 1, 4> bReferenceShown{};
    // The sample frequency and record length the user had before the octave
    // axes set their own; leaving those axes gives them back.
    struct TTimeBaseBeforeBands {
        Extended SampleFrequency = 0;
        int32_t RecordLength = 0;
    };
    std::optional<TTimeBaseBeforeBands> TimeBaseBeforeBands;
    // Lowest and highest frequency on display (Hz).
    Extended DisplayLoFreq = 0;
    Extended DisplayHiFreq = 0;

    // The cursors wait for their first placement: they hold no channel's
    // positions yet.
    bool bCursorsUnplaced = true;
    // The drag that started switched the acquisition to hold.
    bool bDragHeld = false;
    // Cursor moves outside hold are stored at most once per 250 ms.
    bool bCursorStored = false;
    uint64_t CursorStoredTicks = 0;
    // The DFT command runs: this window's handlers return at once; the
    // processing and drawing asked for meanwhile run after it.
    bool bDFTRunning = false;
    bool bDFTPendingProcess = false;
    bool bDFTPendingDraw = false;
    bool bDFTCloseRequested = false;
    // Runs at every progress report of the DFT command, after the progress
    // form's update and the message processing (k: the bin reached).
    std::function<void(int32_t k)> OnDFTStage;

    // The instrument's channel count (1 without a driver).
    int ChannelCount() const;

private:
    void CreateControls();
    // The designed menu bar (CreateSpectrumMainMenu).
    void CreateMenus();
    TSpeedButton* NewButton(bool own, const char* name, int width, TNotifyEvent click);
    void SetViewGlyph(TSpeedButton* button, int view);
    bool StartupDone() const;
    // The full scale of the instrument's highest input range.
    Extended TopRangeFullScale() const;
    void SetScrollBarMarkers();
    // Channel c's cursors from the settings' table (defaults for cursors
    // never placed) on c's provisional scales; c becomes the cursor channel.
    // Callers silence the cursors' change event; the refresh scales them.
    void PlaceChannelCursors(int c);
    void VertAxisChanged(int ch);
    void StepSampleFrequency(bool next);
    void StepRecordLength(bool next);
    void KeyAction(uint16_t Key, TShiftState Shift);
    // The spectrum engine's input from the driver, the launcher and the
    // window.
    void FillSpectrumInput();
    // The DFT command's steps over the shown sources; true when aborted.
    bool RunDFT();
    bool Closing() const;
    bool FDestroying = false;
    bool FPushingScrollBar = false;
    bool FInRangeCursors = false;
    // The time base the frequency scales were last given (none before the
    // first settings push): a time base that differs is applied even when
    // its change mark was cleared by a pass that did not reach this window.
    struct TAppliedTimeBase {
        Extended SampleFrequency = 0;
        int32_t RecordLength = 0;
        int32_t PostSamples = 0;
        int32_t Bins = 0;
        int32_t HorOffset = 0;
        Extended HorGain = 0;
        TSpectrumAxisType AxisType = atLinear;
        bool operator==(const TAppliedTimeBase&) const = default;
    };
    std::optional<TAppliedTimeBase> FAppliedTimeBase;
    // Whether the record in the buffers came while this window showed and
    // was measured with its time base: that time base is then the one shown
    // until the next record. A window just shown, or a record measured
    // before the window took over the acquisition, has the live one.
    bool FOwnRecord = false;
    // The time base and sample frequency of the record whose spectra are
    // shown (SpectrumRecordSettings), with the live view.
    TAppliedTimeBase ShownTimeBase() const;
    Extended ShownSampleFrequency() const;
    // The lines a reference's spectrum was put on, and what it was taken
    // from: a reference shown on other lines (another record, axis, scale
    // or window function) is computed again with the next spectra, even
    // when a redraw took its pending mark before they came.
    struct TReferenceLines {
        int32_t Bins = 0;
        Extended SampleFrequency = 0;
        TSpectrumAxisType AxisType = atLinear;
        uint8_t VerticalAxis = 0;
        TWindowType Window = wtRectangle;
        Extended OwnSampleFrequency = 0;
        int32_t OwnLength = 0;
        int32_t OwnPreSamples = 0;
        bool operator==(const TReferenceLines&) const = default;
    };
    TBoundedArray<std::optional<TReferenceLines>, 1, 4> FReferenceLines{};
    TReferenceLines ReferenceLinesNow(int ref) const;
};

extern TSpectrum* Spectrum;

} // namespace kardeno
