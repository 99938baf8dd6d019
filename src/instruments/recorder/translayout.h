// The recorder window's plain rules: where every button of the button bar
// goes, which vertical view a channel shows, the window caption, where the
// measuring cursors of a channel come back, and the read-out and unit-label
// texts. The form (trans) gathers the inputs from its components and the
// settings and applies the results; nothing here touches a component.
#pragma once

#include "core/global.h"
#include "core/settings.h"

#include <cstdint>
#include <string>

namespace kardeno {

// ------------------------------------------------------------ button bar

// What the button bar's layout depends on.
struct TTransLayoutInput {
    int ButtonBarWidth = 0; // the client width: the bar spans it
    int Channels = 2;
    TMeasureMode Mode = mCh12;
    bool SimpleMode = false;
    bool StandardDpi = true; // the screen has 96 pixels per inch
    // Channel n's vertical axis stands right of the graph's left edge.
    TBoundedArray<bool, 1, 4> AxisRight{};
    // Widths of the per-channel buttons.
    TBoundedArray<int, 1, 4> InvertWidth{{21, 21, 21, 21}};
    TBoundedArray<int, 1, 4> CouplingWidth{{21, 21, 21, 21}};
    TBoundedArray<int, 1, 4> FullViewWidth{{21, 21, 21, 21}};
    TBoundedArray<int, 1, 4> ProbeWidth{{23, 23, 23, 23}};
    // The lefts the full-view and probe buttons have now: buttons of
    // channels the loop does not reach keep them.
    TBoundedArray<int, 1, 4> FullViewLeftNow{};
    TBoundedArray<int, 1, 4> ProbeLeftNow{};
    // Widths of the middle group.
    int Comment = 21, Start = 21, Stop = 21, TimebaseFullView = 21, CopyToRef = 21;
    TBoundedArray<int, 1, 4> Ref{{19, 19, 19, 19}};
    int ReadWav = 21, SaveWav = 21, Zoom = 21, Interpolation = 21, Print = 21, Erase = 21;
};

// Where the buttons go. A left of -1 means "not placed": the button keeps
// its place.
struct TTransLayout {
    int MinClientWidth = 477;
    int MinClientHeight = 300;
    // The top of each channel group (2 first row, 24 second).
    TBoundedArray<int, 1, 4> Row{{2, 2, 2, 2}};
    TBoundedArray<int, 1, 4> InvertLeft{{-1, -1, -1, -1}};
    TBoundedArray<int, 1, 4> CouplingLeft{{-1, -1, -1, -1}};
    TBoundedArray<int, 1, 4> FullViewLeft{{-1, -1, -1, -1}};
    TBoundedArray<int, 1, 4> ProbeLeft{{-1, -1, -1, -1}};
    // The middle group's width, and the ends it is centred between.
    int W = 0, L = 0, R = 0;
    int Comment = -1, Start = -1, Stop = -1, TimebaseFullView = -1, CopyToRef = -1;
    TBoundedArray<int, 1, 4> Ref{{-1, -1, -1, -1}};
    int ReadWav = -1, SaveWav = -1, Zoom = -1, Interpolation = -1, Print = -1, Erase = -1;
};

// The row (top) of channel n's group in a measure mode; mNone puts every
// group on the first row.
int TransGroupRow(TMeasureMode mode, int channel);
// Lays out the button bar: channel groups at the bar's left or right edge
// (by the side of their axis), the middle group centred between them (or
// 6 pixels right of the only channel's group), the window's minimum client
// size.
TTransLayout LayTransButtons(const TTransLayoutInput& in);

// ------------------------------------------------------------ vertical views

// The vertical view of a channel: 1 full (offset 0, gain 1), 2 top half
// (offset +sensitivity/2, gain 0.5), 3 bottom half (offset -sensitivity/2,
// gain 0.5), 4 any other. The compares are exact.
int TransChannelView(Extended offset, Extended gain, Extended sensitivity);
// The glyph resource of a view ("FULL_BMP", "TOP_BMP", "BOT_BMP",
// "USER_BMP"; view 0 and unknown views take the full view's).
const char* TransViewGlyph(int view);
// The text slot of the full-view button's hint for a view (21157, 21268,
// 21379, 21490; view 0 and unknown views take the full view's).
int32_t TransViewHintSlot(int view);

// ------------------------------------------------------------ caption

// The window caption from the recorder's title, the caption it has now, and
// whether a file name is to be shown. With withFileName false the file part
// of the current caption (from its first "(" on) is kept. The file name is
// shown as it is on disk.
std::string TransCaption(const std::string& title, const std::string& current, bool withFileName,
                         const std::string& fileName, bool usb, uint32_t serial);

// ------------------------------------------------------------ cursors

// Where a channel's cursors come back from its stored entry, for a record of
// recordLength samples, the instrument's largest input range and the
// channel's sensitivity. Stored sample numbers beyond the record go to one
// quarter and three quarters (bQuarterPlaces; the form then sets right,
// left, right, else left, right, left); a stored left voltage above 1.5 x
// the largest range also takes plus and minus half the sensitivity.
struct TTransCursorRestore {
    TCursorPositions Cursors;
    bool bQuarterPlaces = false;
};
TTransCursorRestore TransRestoreCursors(const TCursorPositions& stored, int32_t recordLength,
                                        Extended largestRange, Extended sensitivity);

// ------------------------------------------------------------ texts

// Read-out text 0: the sample interval with two decimals and its SI prefix,
// then the suffix; for instrument types 18 to 23 " @ " + the resolution in
// bits + the bits suffix.
std::string TransSampleTimeText(Extended sampleTime, const std::string& suffix,
                                uint8_t instrumentType, int32_t bits,
                                const std::string& bitsSuffix);
// Read-out text 1: the record length and the suffix.
std::string TransRecordLengthText(int32_t recordLength, const std::string& suffix);
// The menu text slot of the math label of a math mode (none, 1+2, 1-2,
// 2-1), or 0 for any other mode (the label stays as it is).
int32_t TransMathLabelSlot(TMathMode mode);
// A unit label: " " + units, cut to 6 characters; for a channel the
// instrument has, " " + title + line feed + " " + units + " " (title is the
// channel's label title with its number in place).
std::string TransUnitLabelText(const std::string& units);
std::string TransChannelUnitLabelText(const std::string& title, const std::string& units);

} // namespace kardeno
