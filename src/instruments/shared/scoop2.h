// The oscilloscope's keyboard commands, its horizontal zoom and shift steps,
// the zoom history with its undo, the time-base views and the display clicks
// and automatic set-up start.
//
// The routines keep no state of their own: what they read and write comes in
// a TScoop2Context (the live settings, the launcher's services, the driver,
// the window's view state, the automatic set-up record, the remembered
// trigger time-out and the recorder and spectrum windows whose zoom histories
// the shared undo serves). The window itself is reached only through the
// narrow interface TScoop2Window, so that the routines run and are tested
// without the form. The pure rules (channel by modifiers, grid gains, the
// zoom and shift steps, the table index, the time-out toggle, the view shown)
// are plain functions.
#pragma once

#include "components/zoom.h"
#include "core/global.h"
#include "platform/keys.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kardeno {

class TComponent;
class TKX520;
class TLauncherServices;
class TMenuItem;
class TObject;
class TSettings;
class TSpectrum;
class TTrans;
struct TAutoSetupState;

// One view of the graph: the vertical gain and offset of every channel and
// the horizontal gain and offset.
struct TScopeView {
    TBoundedArray<Extended, 1, 4> rGain{{1, 1, 1, 1}};
    TBoundedArray<Extended, 1, 4> rOffset{};
    Extended rHorGain = 1;
    int32_t lHorOffset = 0;
    friend bool operator==(const TScopeView&, const TScopeView&) = default;
};

using TScopeZoomHistory = TBoundedArray<TScopeView, 0, 9>;

// The oscilloscope window's views: the zoom history (entry 0 the view of
// creation, the index the entry the next undo restores) and the user's own
// time-base view.
struct TScopeViewState {
    TScopeZoomHistory ZoomHistory{};
    int32_t nZoomHistoryIndex = 0;
    Extended rUserHorGain = 2.0;
    int32_t lUserHorOffset = 500;
    Extended rUserPreTrigValue = 50.0;
};

// What the routines use of the oscilloscope window.
class TScoop2Window {
public:
    virtual ~TScoop2Window();

    // --- tool bar
    // Reference buttons 1..4.
    virtual bool RefButtonDown(int n) = 0;
    virtual void SetRefButtonDown(int n, bool down) = 0;
    virtual void RefButtonClick() = 0;
    virtual void HoldRunButtonClick() = 0;
    virtual bool OneShotButtonEnabled() = 0;
    virtual void OneShotButtonClick() = 0;
    virtual void PrintButtonClick() = 0;
    // The zoom button, also the component that opens the undo popup.
    virtual TComponent* ZoomButton() = 0;
    virtual void SetZoomButtonDown(bool down) = 0;
    virtual void SetAutoSetupButtonDown(bool down) = 0;
    // The time-base view button's Tag: the view the settings show.
    virtual int32_t TimebaseViewTag() = 0;
    virtual void SetTimebaseViewTag(int32_t tag) = 0;
    // Redraws the held record at once.
    virtual void DrawMeasurement() = 0;

    // --- menus
    // Submenu index of the horizontal popup: 0 sample frequency, 1 record
    // length (null when the popup has no such item).
    virtual TMenuItem* HorizontalSubmenu(int index) = 0;
    // Item count of a channel's input-range submenu.
    virtual int SensitivityItemCount() = 0;
    // The popups' captions from the value tables again.
    virtual void SetScopeMenuTexts() = 0;
    // The undo popup: its item's enabled state and the component that
    // opened it last.
    virtual void SetUndoItemEnabled(bool enabled) = 0;
    virtual TComponent* UndoZoomPopupComponent() = 0;

    // --- display
    virtual TZoomResult ZoomBoxResult() = 0;
    virtual void HideZoomBox() = 0;
    virtual void BringMemoPaintBoxToFront() = 0;
    virtual int32_t ClickArea() = 0;
    virtual void SetClickArea(int32_t area) = 0;
    virtual int GraphLeft() = 0;
    virtual int GraphWidth() = 0;
    // Width of channel ch's trigger symbol.
    virtual int TrigSymbolWidth(int ch) = 0;
    // The vertical axis of channel 1 or 2.
    virtual TObject* VertAxis(int n) = 0;
    virtual void SetTraceVisible(int slot, bool visible) = 0;
    virtual void RefreshDisplay() = 0;
    // The largest horizontal gain the record scroll bar can show.
    virtual Extended ScrollBarMaxGain() = 0;
};

// Everything the routines reach. The pointers the routine at hand uses must
// be set; the recorder and spectrum windows may be null (their undo then
// does nothing).
struct TScoop2Context {
    TSettings* Settings = nullptr;
    // PreviousRange, NextRange, FillMenuContents, the printer flag and the
    // sample-frequency and record-length tables.
    TLauncherServices* Main = nullptr;
    // ForceTrigger, StartMeasuring, the channel count, the top-frequency flag
    // and the largest sample frequency.
    TKX520* Driver = nullptr;
    TScoop2Window* Window = nullptr;
    TScopeViewState* View = nullptr;
    TAutoSetupState* AutoSetup = nullptr;
    // The number-input dialog's remembered value, shared by the time-out
    // keys.
    Extended* RememberedTimeOut = nullptr;
    // The largest vertical gain of a channel.
    const Extended* MaxVerticalGain = &MaxDisplayGain;
    TTrans* Recorder = nullptr;
    TSpectrum* SpectrumWindow = nullptr;
};

// ------------------------------------------------------------ plain rules

// The channel the modifiers select: none 1, Shift 2, Ctrl 3, Shift + Ctrl 4,
// any other combination 1. Mouse-button members are ignored.
int KeyChannel(TShiftState shift);

// The gain grid of half powers of two: the neighbour above and below gain g
// (a gain off the grid is snapped to the nearest grid point first).
Extended NextGridGainUp(Extended g);
Extended NextGridGainDown(Extended g);

// A horizontal view: gain and first visible sample.
struct THorView {
    Extended rHorGain = 1;
    int32_t lHorOffset = 0;
    friend bool operator==(const THorView&, const THorView&) = default;
};

// The six steps on a record of length L. Each returns the new view, or none
// when the step does nothing: zoom in beyond maxGain, a quarter span below
// one sample, or (zoom out left fixed) an offset at or past the record end.
std::optional<THorView> ZoomInLeftFixed(int32_t L, THorView v, Extended maxGain);
std::optional<THorView> ZoomOutLeftFixed(int32_t L, THorView v);
std::optional<THorView> ShiftRight(int32_t L, THorView v);
std::optional<THorView> ShiftLeft(int32_t L, THorView v);
std::optional<THorView> ZoomOutRightFixed(int32_t L, THorView v);
std::optional<THorView> ZoomInRightFixed(int32_t L, THorView v, Extended maxGain);

// The index a table step starts from: the first of the first itemCount
// entries that equals setting exactly; when none does, or the match is the
// last item, the nearest entry above the setting, searched from
// itemCount - 3 downward. None when no entry lies above the setting.
std::optional<int> TableStepIndex(std::span<const Extended> table, int itemCount, Extended setting);

// A time-out toggle: key 0 (target 0) or W (target -1). Returns the new
// time-out and updates remembered: the target restores the remembered value,
// the other special value becomes the target without remembering, any other
// value is remembered and replaced by the target.
Extended ToggleTimeOut(Extended timeOut, Extended target, Extended& remembered);

// Channel ch (1..4) is acquired in the measure mode (channels 1 and 2 also
// in mXY).
bool ChannelActiveIn(TMeasureMode mode, int ch);

// Whether the time base is one of the preset views, and which view it shows:
// 1 half record from the middle at gain 2 with pre-trigger 50 %, 2 to 4 the
// whole record with pre-trigger 50, 0 and 100 %, 5 any other view.
int ShownTimebaseView(int32_t recordLength, int32_t postSamples, Extended horGain,
                      int32_t horOffset);
int ShownTimebaseView(const TSettings& settings);

// ------------------------------------------------------------ routines

// One key of the oscilloscope window (virtual-key code, modifiers). The key
// is left unchanged.
void ScopeKeyDown(const TScoop2Context& c, uint16_t& Key, TShiftState Shift);

// The horizontal zoom and shift steps on the live settings.
void HorZoomInLeftFixed(const TScoop2Context& c);
void HorZoomOutLeftFixed(const TScoop2Context& c);
void HorShiftRight(const TScoop2Context& c);
void HorShiftLeft(const TScoop2Context& c);
void HorZoomOutRightFixed(const TScoop2Context& c);
void HorZoomInRightFixed(const TScoop2Context& c);

// Applies the zoom box's rectangle, recording the present view first.
void ZoomBoxFinished(const TScoop2Context& c, TObject* Sender);
// Returns to the view recorded last of the window whose zoom button opened
// the undo popup.
void UndoZoom(const TScoop2Context& c);
// Applies the view after the one the time-base button's Tag shows.
void SelectTimebaseView(const TScoop2Context& c);

// Remembers where a press in the display fell: 1 left of the left trigger
// symbols, 2 right of the right ones, else 0.
void NoteDisplayClickArea(const TScoop2Context& c, int X, int Y);
// Switches channel 1 or 2 by a double click on its axis or margin.
void ToggleChannelByDoubleClick(const TScoop2Context& c, TObject* Sender);
// Starts the automatic set-up, or stops it while it runs.
void ToggleAutoSetup(const TScoop2Context& c);

} // namespace kardeno
