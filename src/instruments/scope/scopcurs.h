// The oscilloscope's cursor coupling: the measuring cursors belong to the
// channel its values window shows. The routines hand the cursor positions to
// the values window and take the corrected ones back, keep one cursor state
// per channel in the settings and restore it when the window changes channel,
// pass the window's tracking option on, and switch the cursors off when the
// window closes.
#pragma once

#include <cstdint>

namespace kardeno {

class TKX520;
class TSettings;
class TSizableScrollBar;
class TVoltSampleCursors;
class TVoltmeterValuesWindow;

// What the routines reach; every pointer must be set.
struct TScopeCursorContext {
    TSettings* Settings = nullptr;
    TKX520* Driver = nullptr;
    TVoltSampleCursors* Cursors = nullptr;
    TVoltmeterValuesWindow* ValuesWindow = nullptr;
    TSizableScrollBar* ScrollBar = nullptr;
    // The channel whose state the cursors hold, as these routines last saw it.
    int32_t* nValuesChannel = nullptr;
    // The time cursors' sample numbers kept while XY mode uses the cursors
    // for columns.
    int32_t* lTimeCursorLeft = nullptr;
    int32_t* lTimeCursorRight = nullptr;
};

// Cursor positions to the values window, its calculation, the corrected
// positions back. Nothing while the window is hidden; an exception of the
// calculation is dropped.
void ScopeCursorsFromDisplay(const TScopeCursorContext& c);
// The values window changed its channel: the old channel's state is stored,
// the new one's restored (a channel that is not measured sends the window
// back to the previous one). The cursors' change events are on again on
// every way out.
void ScopeValuesWindowChannelChange(const TScopeCursorContext& c);
// The tracking option to the cursors, then ScopeCursorsFromDisplay.
void ScopeCursorOptionsChange(const TScopeCursorContext& c);
// The values window closed: state stored, cursor type none, cursors hidden.
void ScopeValuesWindowCursorType(const TScopeCursorContext& c);
// The cursors' state into the record of the values window's channel.
void ScopeStoreCursorState(const TScopeCursorContext& c);
// The time cursors at samples left and right of the record. In XY mode,
// where the cursors' numbers are columns, the samples are kept for the time
// display's return and the X cursors stand at the same share of the graph's
// width as the samples of the record, inside the graph.
void ScopePlaceTimeCursors(const TScopeCursorContext& c, int32_t left, int32_t right);
// After a new input range or offset: a volt cursor the new scale put beyond
// the graph goes back to the row it had before (leftRow, rightRow) when that
// lay on the graph, else to the nearest edge, and takes that row's value,
// also in the state kept for the values window's channel. In XY mode, where
// the values window reads the rows as divisions, both rows stay as they were.
void ScopeKeepVoltCursorsInside(const TScopeCursorContext& c, int leftRow, int rightRow);
// The cursors to the state the settings keep for the values window's channel
// (an opened measurement's), on the scale the cursors show now: the time
// cursors at their samples (by default where they do not fit the record; in
// XY mode they stay), the volt cursors at their values. One change event.
void ScopeRestoreCursorState(const TScopeCursorContext& c);

// The scroll-bar markers of the left and right cursors, or none (-1) without
// a cursor type or in XY mode.
void ScopeCursorMarkers(const TScopeCursorContext& c);

} // namespace kardeno
