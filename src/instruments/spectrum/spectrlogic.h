// The spectrum window's rules without widgets: the caption, the tool-bar
// layout (minimum width, row tops, channel groups and the centre group), the
// vertical views and their cycle, the decibel alignment offsets, the source
// mask of a computation, the column planner that turns a spectrum array into
// the graph's pixel segments, the unit labels and the auto-range caption.
// The window (spectrum.h) reads its controls and settings, calls these and
// writes the results back; tests call them directly.
#pragma once

#include "core/global.h"
#include "platform/keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ caption

// The window caption from the title, the caption shown now, and whether a
// file name comes with this call. The serial part "[SN# n]" shows only on a
// USB connection; a file name is shown as it is on disk in parentheses, and a
// call without one keeps the parenthesised part of the current caption.
std::string SpectrumCaption(const std::string& title, const std::string& current, bool withFile,
                            const std::string& fileName, bool usb, uint32_t serial);

// ------------------------------------------------------------ tool-bar layout

// The widths of the tool-bar buttons (the sizes creation gives them).
struct TSpectrumButtonWidths {
    int Auto = 33, Coupling = 21, FullView = 21, Probe = 23;
    int Comment = 21, Window = 29, DFT = 29, THD = 29, HoldRun = 21, OneShot = 21;
    int TimebaseFullView = 21, CopyToRef = 21, Ref = 19;
    int ReadWav = 21, SaveWav = 21, Zoom = 21, Print = 21, Averaging = 21, Interpolation = 21;
};

// The floor of the window's minimum width.
inline constexpr int SpectrumMinWindowWidth = 453;
// Heights of the tool bar: one row (up to two channels) or two.
int SpectrumButtonBarHeight(int channelCount);

// The sum of the buttons of one tool-bar row and their gaps, normal or
// simple; and the minimum width of the window (at least the floor).
int SpectrumButtonRowWidth(bool simple, const TSpectrumButtonWidths& w = {});
int SpectrumMinWidth(bool simple, const TSpectrumButtonWidths& w = {});

// Row tops of the channel groups 1 to 4 (index 0 to 3) by measure mode.
std::array<int, 4> SpectrumRowTops(TMeasureMode mode);

// The lefts of one channel's auto, coupling and view buttons: at the left end
// of the bar, or at its right end when the channel's axis lies right of the
// graph.
struct TChannelGroupLefts {
    int Auto = 0, Coupling = 0, FullView = 0;
    friend bool operator==(const TChannelGroupLefts&, const TChannelGroupLefts&) = default;
};
TChannelGroupLefts SpectrumChannelGroup(bool rightOfGraph, int barWidth,
                                        const TSpectrumButtonWidths& w = {});

// The centre group's buttons in placing order.
enum TCentreButton {
    cbComment,
    cbWindow,
    cbDFT,
    cbTHD,
    cbHoldRun,
    cbOneShot,
    cbTimebaseFullView,
    cbCopyToRef,
    cbRef1,
    cbRef2,
    cbRef3,
    cbRef4,
    cbReadWav,
    cbSaveWav,
    cbZoom,
    cbPrint,
    cbAveraging,
    cbInterpolation,
    cbCount
};
// Left of each centre button; -1 for a button this layout does not place
// (the simple mode's hidden ones, the reference buttons beyond the channel
// count). fullView1Right is the right edge of channel 1's view button (the
// one-channel group starts 9 pixels right of it).
using TCentreLefts = std::array<int, cbCount>;
int SpectrumCentreWidth(bool simple, const TSpectrumButtonWidths& w = {});
TCentreLefts SpectrumCentreGroup(bool simple, int channelCount, int barWidth, int fullView1Right,
                                 const TSpectrumButtonWidths& w = {});

// Simple mode's choice of buttons: probe button n and reference button n.
bool SpectrumProbeButtonShown(int n, bool simple, int channelCount);
bool SpectrumRefButtonShown(int n, bool simple, int channelCount);

// ------------------------------------------------------------ vertical views

// View 1 full (offset 0, gain 1), 2 (0, 2), 3 (sensitivity, 1), 4 the user's.
int SpectrumViewNumber(Extended offset, Extended gain, Extended sensitivity);
// The view button's bitmap and the hint's text offset for a view 1 to 4.
const char* SpectrumViewBitmap(int view);
uint16_t SpectrumViewHint(int view);

// One click of a view button whose Tag is tag: the next view, the offset and
// gain it writes, and (for a user view left) what is remembered.
struct TSpectrumViewStep {
    int View = 1;
    Extended Offset = 0, Gain = 1;
    bool RememberUser = false;
    Extended SavedOffset = 0, SavedGain = 1;
};
TSpectrumViewStep SpectrumViewCycle(int tag, Extended offset, Extended gain, Extended sensitivity,
                                    Extended savedOffset, Extended savedGain);

// ------------------------------------------------------------ drawing

// The offset that puts a decibel trace's 5 dB steps on the grid: 0 for a
// linear axis; else with r = 20 log10(range) and r5 its nearest multiple of
// 5, (r - r5) / (40 / gain / liveRange). range and gain are the source's,
// liveRange the live input range of its channel. Non-finite results give 0.
Extended SpectrumAlignOffset(bool decibel, Extended range, Extended gain, Extended liveRange);

// The frequencies the horizontal axis labels on a band axis: the octave
// centres 31.25 Hz x 2^(b - 1), b = 1 to 10 (up to 16 kHz), for octaves and
// third octaves (of the thirds every third band is one of them); none for
// the linear and logarithmic axes, which label their grid lines.
std::vector<double> SpectrumBandLabelFrequencies(TSpectrumAxisType type);

// The sources to compute: bit s - 1 for source s; channels by visibility, a
// reference only when it is shown and pending; sources 2 and 6 need two
// channels, 3, 4, 7 and 8 four.
uint8_t SpectrumSourceMask(int channelCount, const TBoundedArray<bool, 1, 8>& visible,
                           const TBoundedArray<bool, 1, 4>& pending);

// Whether channel ch's vertical axis stands on the display: while the
// channel is shown, or its reference, which is drawn on that channel's
// scale (a reference the mask above never computes does not count).
bool SpectrumAxisShown(int ch, int channelCount, const TBoundedArray<bool, 1, 8>& visible);

// Vertical scaling of one trace in a graph of height H.
struct TSpectrumTraceScale {
    double Scale = 0;   // pixels per spectrum unit
    int32_t Centre = 0; // row of the zero level, counted from the top
};
// offset, gain and sensitivity of the source; factor multiplies scale and
// offset pixels (a reference shown on the live channel's scale).
TSpectrumTraceScale SpectrumTraceScale(int H, Extended offset, Extended gain, Extended sensitivity,
                                       Extended factor = 1);

// What the column planner reads.
struct TSpectrumPlotInput {
    std::span<const int32_t> Values; // the source array, entry 0 upwards
    int32_t Bins = 0;                // SpectrumBins
    int W = 0, H = 0;                // the graph's size
    Extended HorGain = 1;            // g
    int32_t HorOffset = 0;           // o, the first bin on display
    bool Interpolate = false;        // linear interpolation between bins
    TSpectrumTraceScale Scale;
};
// Writes the pair (low, high) of pixel column x = 1 .. W - 2 into
// pairs[2x - 2] and pairs[2x - 1], as offsets below the centre; pairs holds
// at least 2 (W - 2) entries. Entry indices are clamped into 0 .. Bins (and
// the array). Returns the number of columns written: 0 when W < 3, Bins < 1,
// the array is empty, or the gain is not a finite value above 0.
int PlanSpectrumColumns(const TSpectrumPlotInput& in, int32_t* pairs);

// ------------------------------------------------------------ texts

// The unit of a channel's spectrum scale: the linear unit, or for a decibel
// axis "dBmV" (units offset 60), "dB" + micro + "V" (120) or "dBV".
std::string SpectrumUnitText(bool decibel, Extended unitsOffset, const std::string& linearUnit,
                             const std::string& micro);
// The auto-range button's caption for a range shown with figures
// significant figures.
std::string SpectrumRangeCaption(Extended sensitivity, int figures);
// The harmonics popup's text of a count: right-aligned to three characters.
std::string HarmonicChoiceText(int count);
// A view popup item's caption from the view button's hint: the part after
// the first "|", without the first occurrence of mark, "#" replaced by "1".
std::string SpectrumViewMenuCaption(const std::string& hint, const std::string& mark);
// The language text offset of a window function's name; 0 for one without.
uint16_t WindowFunctionNameOffset(TWindowType type);

// ------------------------------------------------------------ keys

// Zoom steps on the grid of half octaves 2^(k/2): s := round(2 log2 g), up
// 2^(s/2 + 1/2), down 2^(s/2 - 1/2).
Extended SpectrumGainUp(Extended g);
Extended SpectrumGainDown(Extended g);

// The horizontal view of the spectrum: gain and first bin on display.
struct TSpectrumHorView {
    Extended Gain = 1;
    int32_t Offset = 0;
    friend bool operator==(const TSpectrumHorView&, const TSpectrumHorView&) = default;
};

// What an arrow key does to the view.
enum class TSpectrumArrow {
    None,             // Esc-like: nothing (Shift+Left, Shift+Right)
    ScrollLeft,       // a quarter screen left
    ScrollRight,      // a quarter screen right, the last bin kept on the right edge
    ZoomOutRightEdge, // one grid step out, the right edge kept (gain at least 1)
    ZoomInRightEdge,  // one grid step in, the right edge kept (not beyond the bar's gain)
    ZoomIn,           // one grid step in, no upper bound
    ZoomOut           // one grid step out, at least B / (B - O)
};
// The action of arrow key (VK_LEFT .. VK_DOWN) with the modifiers held;
// None for any other key.
TSpectrumArrow SpectrumArrowAction(uint16_t key, TShiftState shift);
// The view after the action on B bins; none when it does nothing (a zoom in
// beyond maxGain, a quarter screen below one bin, an offset at the end).
std::optional<TSpectrumHorView> SpectrumArrowStep(TSpectrumArrow action, int32_t bins,
                                                  TSpectrumHorView v, Extended maxGain);

// The channel a key acts on: none 1, Shift 2, Ctrl 3, Shift+Ctrl 4, any
// other set 1.
int SpectrumKeyChannel(TShiftState shift);

// The sample-frequency list (index 0 the highest rate) of n items: the index
// the steps start from: the first item equal to f before the last one; else
// the nearest item below n - 2 whose rate is above f, index 0 at the least.
int SpectrumFrequencyIndex(std::span<const Extended> table, int n, Extended f);
// F3 (next, lower rate) and F4 (previous): the index to select, or none when
// the key does nothing (also with fewer than 2 items). With singleTopRate
// (the highest rate serves one channel) F4 steps from 1 to 0 only in mCh1.
std::optional<int> SpectrumFrequencyStep(std::span<const Extended> table, int n, Extended f,
                                         bool next, bool singleTopRate, TMeasureMode mode);
// F11 (next, shorter) and F12 (previous, longer) on the record-length list
// (index 0 the longest) of n items: the item to click, or none.
std::optional<int> SpectrumRecordLengthStep(std::span<const Extended> table, int n,
                                            int32_t postSamples, bool next);

// ------------------------------------------------------------ cursors, zoom, references

// A channel's cursor record as stored in the settings.
struct TSpectrumCursorPlace {
    int32_t LeftBin = 0, RightBin = 0;
    Extended LeftValue = 0, RightValue = 0;
    friend bool operator==(const TSpectrumCursorPlace&, const TSpectrumCursorPlace&) = default;
};
// Where a channel's cursors go when the values window switches to it: the
// stored record, or the default bins B/4 and 3 (B/4) when a stored bin lies
// beyond recordLength, or the defaults with levels 1.5 and 0.5 times the
// sensitivity when the record was never placed (left value above
// neverPlaced).
TSpectrumCursorPlace SpectrumCursorRestore(const TSpectrumCursorPlace& stored, Extended neverPlaced,
                                           int32_t bins, int32_t recordLength,
                                           Extended sensitivity);

// A cursor level put into the other unit of a channel's vertical axis, so
// that it marks the same level: volts (RMS) into dBV (20 log10 of them, never
// below floorDb, which a level at or below 0 V also gets: no decibel names
// it), or dBV into volts.
Extended SpectrumLevelInUnit(Extended level, bool toDecibels, Extended floorDb);

// The zoom box's vertical result for one channel, the gain held at maxGain
// with the offset scaled alike.
struct TSpectrumVertView {
    Extended Gain = 1, Offset = 0;
};
TSpectrumVertView SpectrumZoomVertical(Extended gain, Extended offset, Extended maxGain = 4.0);

// The reference mode of the four buttons: bit n - 1 for button n down.
int SpectrumReferenceMode(const std::array<bool, 4>& down);

// The double-click toggle of channel 1 or 2: the new measure mode; the last
// shown channel stays, other modes are kept.
TMeasureMode SpectrumToggleChannel(TMeasureMode mode, int channel);
// Whether a drag holds the acquisition: long records at high rates.
bool SpectrumDragHolds(int32_t recordLength, Extended sampleFrequency);

// Cursor moves are stored and shown at most once per 250 ms outside hold,
// every time in hold. any and last (ms) remember the last stored move; a
// due move at now updates them.
inline constexpr uint64_t CursorStoreIntervalMs = 250;
bool CursorStoreDue(uint64_t now, bool hold, bool& any, uint64_t& last);

// ------------------------------------------------------------ DFT progress

// What the progress form shows at bin k of the current source.
struct TDFTProgressView {
    bool Valid = false;      // false: bars and label stay as they are
    int Total = 0;           // total bar 0..100
    int Current = 0;         // current-source bar 0..100
    bool EtaValid = false;   // false: the label keeps its text (no bin done yet)
    Extended EtaSeconds = 0; // remaining seconds plus one
};
TDFTProgressView DFTProgress(int32_t k, int32_t doneWork, int32_t totalWork, int32_t sources,
                             uint64_t elapsedMs);

// ------------------------------------------------------------ overload

// What the overload hint of a channel says: choose a larger input range;
// with the automatic range on, that it is moving up; in the largest range,
// that the signal exceeds it (no larger one to advise).
enum class TOverloadAdvice : uint8_t { LargerRange, AutomaticRange, LargestRange };
TOverloadAdvice SpectrumOverloadAdvice(bool autoRanging, Extended range, Extended largestRange);

} // namespace kardeno
