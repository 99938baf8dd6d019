// The recorder window's key and button rules as plain functions: which
// command a key gives, the horizontal zoom and move steps, the record-length
// steps over the launcher's record-length table, the vertical view cycle of a
// channel's full-view button, the zoom box's gain limit and the measure mode
// a double click on the display chooses.
//
// Gains are display magnifications (1 shows the whole record or the whole
// input range); offsets on the time axis are sample indices, vertical offsets
// are volts. Nothing here touches a form or the live settings.
#pragma once

#include "core/global.h"
#include "platform/keys.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kardeno {

// ------------------------------------------------------------ keys

enum class TTransKeyCommand {
    None,
    Start,
    Stop,
    ZoomIn,           // Up, Alt+Left
    ZoomOut,          // Down, Alt+Right: bounded to the record's end
    ZoomOutKeepRight, // Ctrl+Left
    ZoomInKeepRight,  // Ctrl+Right
    MoveLeft,         // Left
    MoveRight,        // Right
    Reference,        // 1 to 4, R: Channel is the button to toggle, 0 none
    CouplingAC,       // A
    CouplingDC,       // D
    Invert,           // I
    Print,            // Ctrl+P
    FullTime,         // T
    Help,             // F1
    PreviousRange,    // F5, F7
    NextRange,        // F6, F8
    RecordLengthDown, // F11
    RecordLengthUp,   // F12
};

struct TTransKey {
    TTransKeyCommand Command = TTransKeyCommand::None;
    // The channel (coupling, invert, ranges) or reference button (1 to 4).
    int Channel = 0;
    friend bool operator==(const TTransKey&, const TTransKey&) = default;
};

struct TTransKeyState {
    int Channels = 2;
    // A record runs: only S, which then stops it.
    bool Recording = false;
    bool PrinterPresent = false;
};

// The command of a virtual-key code with its modifiers. The channel of the
// channel keys follows the modifiers: none 1, Shift 2, Ctrl 3, Shift+Ctrl 4,
// any other combination 1.
TTransKey TransKeyCommand(uint16_t key, TShiftState shift, const TTransKeyState& state);

// ------------------------------------------------------------ horizontal view

// The half-octave steps of horizontal gain g: g snapped to the nearest
// half power of two, then half an octave up or down.
Extended TransZoomInStep(Extended g);
Extended TransZoomOutStep(Extended g);

// Zoom out from g on a record of length L seen from offset O, but no wider
// than what is left of the record from O (gain L / (L - O)); a view at or
// past the record's end is bounded by the full view (1).
Extended TransZoomOutBounded(int32_t L, int32_t O, Extended g);

// A quarter of the visible span in samples, Round(L / (4 g)); at least 1, so
// that a view of fewer than two samples still moves.
int32_t TransQuarterSpan(int32_t L, Extended g);

// The quarter moves on the grid of quarter spans: left never before the
// record's start, right never past L - Round(L / g).
int32_t TransMoveLeft(int32_t L, int32_t O, Extended g);
int32_t TransMoveRight(int32_t L, int32_t O, Extended g);

struct TTransHorView {
    Extended Gain = 1;
    int32_t Offset = 0;
    friend bool operator==(const TTransHorView&, const TTransHorView&) = default;
};

// Ctrl+Left: zoom out (not below gain 1) keeping the view's right edge; when
// the wider view would start before the record, it starts at 0 and ends at
// the old right edge.
TTransHorView TransZoomOutKeepRight(int32_t L, TTransHorView v);
// Ctrl+Right: zoom in keeping the right edge; none when the new gain is above
// maxGain (the scroll bar's largest).
std::optional<TTransHorView> TransZoomInKeepRight(int32_t L, TTransHorView v, Extended maxGain);

// ------------------------------------------------------------ record lengths

// The record-length table is the launcher's list of lengths from the
// largest down (entries 0 to C - 2 of a list of C menu items; the last item
// stands for lengths not in the table). The steps return the index of the
// new entry, or none when the length stays.
//
// F11: the next smaller entry; a length between two entries gets the nearer
// smaller one, a length above every entry the largest, a length below every
// entry the smallest; none at the smallest entry.
std::optional<int> TransRecordLengthDown(std::span<const Extended> table, Extended length);
// F12: the next larger entry, the search for an equal entry starting at
// index first (the first record length the menu shows); a length in no
// entry gets the nearest larger one; none at the largest entry or when no
// entry is larger.
std::optional<int> TransRecordLengthUp(std::span<const Extended> table, int first, Extended length);

// ------------------------------------------------------------ vertical views

struct TTransVertView {
    Extended Offset = 0;
    Extended Gain = 1;
    friend bool operator==(const TTransVertView&, const TTransVertView&) = default;
};

// One click on a channel's full-view button whose Tag is tag: the next Tag
// (1 full, 2 top half, 3 bottom half, 4 user; after 4 or more comes 1), the
// view it applies, and the user view, which takes the present view when that
// is none of full, top and bottom.
struct TTransFullViewClick {
    int32_t Tag = 1;
    TTransVertView View{};
    TTransVertView User{};
};
TTransFullViewClick TransFullViewClick(int32_t tag, TTransVertView now, Extended sensitivity,
                                       TTransVertView user);

// A channel's view from the zoom box: gains above maxGain are held there and
// the offset scaled alike. None (the channel keeps its view) for a gain of 0
// or a gain or offset that is not a finite number.
std::optional<TTransVertView> TransZoomChannelView(Extended zoomOffset, Extended zoomGain,
                                                   Extended maxGain = 4.0);

// ------------------------------------------------------------ display clicks

// The display's click zone of a press at x: 1 left of the graph's left edge
// less trigger symbol 1, 2 right of its right edge plus trigger symbol 2,
// else 0.
int32_t TransClickZone(int x, int graphLeft, int graphWidth, int trigSymbol1Width,
                       int trigSymbol2Width);

// The measure mode after a double click on side 1 (channel 1's axis, left
// of the graph) or 2 (channel 2's, right of it); other sides and modes keep
// the mode. It never switches both channels off.
TMeasureMode TransDoubleClickMode(TMeasureMode mode, int side);

} // namespace kardeno
