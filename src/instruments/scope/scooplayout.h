// The oscilloscope window's geometry as plain functions: where the bars, the
// display, the tool-bar buttons, the unit labels and the show buttons stand
// for a client size, channel count, measure mode and axis positions; the
// smallest client size; which controls and menu items the simple modes hide;
// the window caption; and the menu items a channel count hides.
//
// Nothing here touches a control. The window feeds the current sizes in,
// writes the results into its controls and does the polling and redrawing
// around them.
#pragma once

#include "core/global.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TLanguageTexts;
class TMenuItem;
class TScope;

// ------------------------------------------------------------ layout

// Widths of the tool-bar buttons (the form's sizes by default).
struct TScopeButtonWidths {
    int Auto = 48;
    int Invert = 21;
    int Coupling = 21;
    int FullView = 21;
    int ProbeGain = 23;
    int Comment = 21;
    int HoldRun = 21;
    int OneShot = 21;
    int TimebaseFullView = 21;
    int Trigger = 19;
    int CopyToRef = 21;
    int Ref = 19;
    int ReadWav = 21;
    int SaveWav = 21;
    int Math = 21;
    int Zoom = 21;
    int Print = 21;
    int Envelope = 21;
    int Interpolation = 21;
    int Average = 21;
    int AutoSetup = 21;
    // The channel-2 input-mode buttons.
    int Ch2 = 21;
    int Volt = 21;
    int Amp = 21;
    int Ohm = 21;
};

// The middle group of the tool bar, in its order from left to right.
enum TScopeMiddleButton : uint8_t {
    smbComment,
    smbHoldRun,
    smbOneShot,
    smbTimebaseFullView,
    smbTrigger,
    smbCopyToRef,
    smbRef1,
    smbRef2,
    smbRef3,
    smbRef4,
    smbReadWav,
    smbSaveWav,
    smbMath,
    smbZoom,
    smbPrint,
    smbEnvelope,
    smbInterpolation,
    smbAverage,
    smbAutoSetup,
    smbCount
};

// A vertical axis of the display, in display coordinates.
struct TScopeAxisPlace {
    int Left = 0;
    int Width = 0;
    bool Visible = false;
};

// What the display shows after it got its bounds: the graph and the four
// vertical axes (the display arranges them itself).
struct TScopeDisplayGeometry {
    int GraphLeft = 0;
    int GraphWidth = 0;
    TBoundedArray<TScopeAxisPlace, 1, 4> VertAxis{};
};

struct TScopeLayoutInput {
    int ClientWidth = 0;
    int ClientHeight = 0;
    int ChannelCount = 2;
    TMeasureMode Mode = mCh12;
    // 96 pixels per inch.
    bool bStandardDpi = true;
    bool bSimpleMode = false;
    // The edition's own simple mode with its button bar.
    bool bMRVSimpleMode = false;
    // Heights of the bars (the layout keeps them).
    int HintBarHeight = 19;
    int ScrollBarPanelHeight = 35;
    int ReadoutHeight = 33;
    int ButtonBarHeight = 25;
    int MRVBtnBarHeight = 39;
    // The read-out bar's top as it stands before the layout.
    int ReadoutTop = 25;
    // The record scroll bar and trigger-position bar on the scroll-bar panel.
    int ScrollBarTop = 0;
    int ScrollBarHeight = 16;
    int TrigPosBarTop = 16;
    int TrigPosBarHeight = 19;
    // The show buttons' current size.
    int ShowButtonWidth = 34;
    int ShowButtonHeight = 28;
    // The hint bar's two buttons.
    int DigOutWidth = 81;
    // Positions the layout reads but sets only for some channel counts.
    int FullView2LeftBefore = 0;
    int ReadWavLeftBefore = 0;
    TBoundedArray<bool, 1, 4> ChannelActive{};
    TScopeButtonWidths Buttons{};
};

// One channel's group of auto, invert, coupling and full-view buttons.
struct TScopeChannelGroup {
    // The group was placed (channels up to the channel count).
    bool Placed = false;
    int Top = 2;
    int AutoLeft = 0;
    int InvertLeft = 0;
    int CouplingLeft = 0;
    int FullViewLeft = 0;
    // Right-aligned under an axis right of the graph: the window brings the
    // buttons to the front as probe-gain, full-view, coupling, invert, auto;
    // else as auto, invert, coupling, full-view, probe-gain.
    bool RightAligned = false;
    // Visibility of the four buttons and the channel's show button; None
    // leaves them.
    std::optional<bool> Visible;
    // Enabled state of the same controls; None leaves it.
    std::optional<bool> Enabled;
};

struct TScopeLayout {
    // Top-level items 0..12 of the menu bar; None leaves the item.
    std::array<std::optional<bool>, 13> MenuVisible{};
    bool ButtonBarVisible = true;
    bool MRVBtnBarVisible = false;
    int MinClientWidth = 0;
    int MinClientHeight = 0;
    TRect HintBar;
    TRect ScrollBarPanel;
    TRect Display;
    // None when the bar is not moved (the edition's simple mode).
    std::optional<TRect> ButtonBar;
    std::optional<TRect> Readout;
    // The read-out bar's rectangle after the layout (moved or not).
    TRect ReadoutAfter;
    int ReadoutDisplayWidth = 0;
    int ScrollBarLeft = 0;
    int ScrollBarWidth = 0;
    int TrigPosBarLeft = 0;
    int TrigPosBarWidth = 0;
    TBoundedArray<TRect, 1, 4> UnitLabels{};
    bool UnitLabel1RightJustified = false;
    // The tool bar (not arranged in the edition's simple mode).
    bool ToolBarArranged = false;
    TBoundedArray<TScopeChannelGroup, 1, 4> Groups{};
    std::optional<int> ProbeGain1Left;
    std::optional<int> ProbeGain2Left;
    std::optional<int> OhmLeft, AmpLeft, VoltLeft, Ch2Left;
    int LeftLimit = 0;
    int RightLimit = 0;
    int MiddleWidth = 0;
    // Left of each middle button; None leaves it where it is.
    std::array<std::optional<int>, smbCount> MiddleLeft{};
    TBoundedArray<TRect, 1, 4> ShowButtons{};
    // Show buttons brought to the front, in this order (active channels).
    std::vector<int> ShowButtonsToFront;
    int ExtTrigLeft = 0;
    int DigOutLeft = 0;
};

// The row (top) of channel ch's group in a measure mode: 24 for the second
// row, else 2.
int ScopeGroupRow(TMeasureMode mode, int ch);

// The smallest client area (steps of the size constraints).
TSize ScopeMinClientSize(const TScopeLayoutInput& in);

// The whole arrangement. geometry is asked once, with the display's new
// bounds, for the graph and axes the display then shows.
TScopeLayout LayoutScope(const TScopeLayoutInput& in,
                         const std::function<TScopeDisplayGeometry(const TRect&)>& geometry);

// After the layout, the held record is drawn again when the program is not
// terminating and a record came since start-up or no instrument is in use.
bool ScopeLayoutRedraws(bool terminating, bool recordReceived, bool instrumentInUse);
// The driver's polling is switched on again only after start-up and while
// the transient recorder is not running.
bool ScopeLayoutRestartsPolling(bool startupDone, bool recorderRunning);

// ------------------------------------------------------------ menu paths

// Where a menu item lives: the bar (path from its top item) or one of the
// window's popups (path from the popup's items).
enum TScopeMenuRoot : uint8_t { smrBar, smrHorizontalMenu, smrTriggerMenu, smrReferenceMenu };

struct TScopeMenuPath {
    TScopeMenuRoot Root = smrBar;
    std::vector<int> Path;
    friend bool operator==(const TScopeMenuPath&, const TScopeMenuPath&) = default;
};

// Top items of the bar.
inline constexpr int smFile = 0, smMeasure = 1, smChannel1 = 2, smTimebase = 6, smTrigger = 7,
                     smCursors = 8, smMath = 9, smReference = 10, smSettings = 11, smHelp = 12;

// The items the first activation hides for an instrument's channel count
// (none for counts other than 1, 2 and 4).
std::vector<TScopeMenuPath> ScopeMenuItemsHiddenByChannels(int channelCount);

// The item at path in the window's bar or popups; null when the menus do
// not hold it (not built yet, or fewer items).
TMenuItem* FindScopeMenuItem(const TScope& window, const TScopeMenuPath& item);
// Hides each item the menus hold; the others are skipped.
void HideScopeMenuItems(const TScope& window, const std::vector<TScopeMenuPath>& items);

// ------------------------------------------------------------ simple mode

struct TScopeMenuVisibility {
    TScopeMenuPath Item;
    bool Visible = true;
    friend bool operator==(const TScopeMenuVisibility&, const TScopeMenuVisibility&) = default;
};

// What the simple mode shows and hides.
struct TScopeSimpleMode {
    // The requested mode differs from the one the window shows.
    bool Changed = false;
    TBoundedArray<bool, 1, 4> ProbeGainVisible{};
    // Reference buttons; None leaves the button.
    TBoundedArray<std::optional<bool>, 1, 4> RefVisible{};
    // Visibility of the time-base, trigger, copy-to-reference, file, zoom,
    // print, envelope, averaging and interpolation buttons, show buttons 1
    // and 2, both bars of the scroll-bar panel and the panel itself.
    bool ExtrasVisible = true;
    std::vector<TScopeMenuVisibility> Menus;
};

// scrollBarPanelVisible tells the mode the window shows now.
TScopeSimpleMode ScopeSimpleModeRules(bool simpleMode, bool mrvSimpleMode, int channelCount,
                                      bool scrollBarPanelVisible);
// Sets the visibility of each item the menus hold; the others are skipped.
void SetScopeMenuVisibility(const TScope& window, const std::vector<TScopeMenuVisibility>& items);

// ------------------------------------------------------------ caption

struct TScopeCaptionInput {
    std::string Title;
    uint32_t SerialNumber = 0;
    bool bUsb = false;
    bool bWithFile = false;
    std::string FileName;
    // The caption the window shows now (its part from the first "(" stays
    // when no file is given).
    std::string Current;
};

// The window caption: title, the serial number for USB instruments and the
// file name as it is on disk within parentheses. The file name is only shown.
std::string ScopeCaption(const TScopeCaptionInput& in);

// ------------------------------------------------------------ hints

// The window's hints from the language texts (per-channel texts with "#" as
// the channel number, the reference buttons' as the reference number).
struct TScopeHints {
    std::string ScrollBarTotal, ScrollBarSlider, ScrollBarSliderEdge, ScrollBarButton;
    TBoundedArray<std::string, 1, 4> TrigLevel{}, TrigHyst{}, AxisOffsetAdjust{}, AxisGainAdjust{};
    TBoundedArray<std::string, 1, 4> Coupling{}, Auto{}, Invert{}, FullView{}, ProbeGain{};
    TBoundedArray<std::string, 1, 4> Ref{};
    std::string HorAxis;
    // The cursors and the graph.
    std::string Graph;
    std::string DblClick, Memos;
    std::string ReadoutFrequency, ReadoutLength, TriggerLed;
    std::string Ch2, Volt, Ohm, Amp;
    std::string TimebaseFullView, HoldRun, OneShot, CopyToRef, SaveWav, ReadWav, Print, Math, Zoom,
        Interpolation, Envelope, Average, AutoSetup, Trigger, Comment;
    std::string TrigPosTotal, TrigPosSlider, TrigPosButton;
    std::string ZoomFirstCorner, ZoomSecondCorner;
};

TScopeHints ScopeHintTexts(const TLanguageTexts& t);

} // namespace kardeno
