// The recorder window's cursors and values window, caption and simple mode
// (members of TTrans, declared in trans.h).
#include "instruments/recorder/trans.h"
#include "instruments/recorder/translocal.h"

#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/led.h"
#include "components/scrolbar.h"
#include "components/speedbtn.h"
#include "components/trigsymb.h"
#include "components/vertaxis.h"
#include "components/vscursor.h"
#include "components/zoom.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/fileio.h"
#include "instruments/recorder/transkeys.h"
#include "instruments/recorder/translayout.h"
#include "instruments/recorder/transview.h"
#include "instruments/shared/drawing.h"
#include "instruments/shared/peers.h"
#include "instruments/shared/scopeview.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>
namespace kardeno {

using namespace translocal;

// ============================================================ cursors and values window

void TTrans::SetCursorMarkers() {
    // The markers mirror the cursors only while a cursor type is on. With cursors off, or without
    // live settings, both get -1 instead of a sample number.
    TSettings* s = Live();
    if (s && s->ctTransCursorType() != ctNoCursors) {
        ScrollBar->SetCursorMarker(1, Display->Cursors->LeftCursorSampleNr());
        ScrollBar->SetCursorMarker(2, Display->Cursors->RightCursorSampleNr());
    } else {
        ScrollBar->SetCursorMarker(1, -1);
        ScrollBar->SetCursorMarker(2, -1);
    }
}

// The markers are set even while the form is being destroyed; the settings and the values window
// are left alone then. The table is written before the values are calculated.
void TTrans::DisplayCursorsChange(TObject*) {
    SetCursorMarkers();
    if (Destroying()) return;
    StoreCursorState();
    UpdateCursorValues();
}

// A round trip: the cursors' places go into the values window, CalculateValues works on them, and
// whatever it leaves there goes back to the cursors. While the window is hidden nothing is
// calculated or moved.
void TTrans::UpdateCursorValues() {
    if (!ValuesWindow->Showing()) return;
    TVoltSampleCursors* cursors = Display->Cursors;
    TVoltmeterValuesWindow* vw = ValuesWindow;
    vw->LeftCursorIndex = cursors->LeftCursorSampleNr();
    vw->RightCursorIndex = cursors->RightCursorSampleNr();
    vw->LeftCursorVoltage = cursors->LeftCursorVoltValue();
    vw->RightCursorVoltage = cursors->RightCursorVoltValue();
    try {
        vw->CalculateValues();
        // The calculation may have moved them (auto tracking).
        cursors->SetLeftCursorVoltValue(vw->LeftCursorVoltage);
        // The left cursor is set before and after the right one, for volts and for samples alike,
        // so its value is applied once more with the right cursor already in its new place.
        cursors->SetRightCursorVoltValue(vw->RightCursorVoltage);
        cursors->SetLeftCursorVoltValue(vw->LeftCursorVoltage);
        cursors->SetLeftCursorSampleNr(vw->LeftCursorIndex);
        cursors->SetRightCursorSampleNr(vw->RightCursorIndex);
        cursors->SetLeftCursorSampleNr(vw->LeftCursorIndex);
    } catch (...) {
        // The values window keeps its last values and the cursors their places.
    }
}

void TTrans::StoreCursorState() {
    TSettings* s = Live();
    if (!s) return;
    const TVoltSampleCursors* cursors = Display->Cursors;
    // The entry is chosen by the values window's channel, limited to the table's 1 to 4, not by
    // wValuesChannel. During a channel change the window already names the new channel, so
    // ValuesWindowChannelChange stores the old channel's cursors itself.
    s->TransCursors()[std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4)] = {
        cursors->LeftCursorSampleNr(), cursors->RightCursorSampleNr(),
        cursors->LeftCursorVoltValue(), cursors->RightCursorVoltValue()};
}

// Puts a table entry onto the cursors. The cursor set first is set again after the other: the
// right one for quarter places, else the left one. The volts follow once both sample places are
// set.
void TTrans::ApplyCursorRestore(const TTransCursorRestore& r) {
    TVoltSampleCursors* cursors = Display->Cursors;
    const TCursorPositions& c = r.Cursors;
    if (r.bQuarterPlaces) {
        cursors->SetRightCursorSampleNr(c.RightCursorSampleNr);
        cursors->SetLeftCursorSampleNr(c.LeftCursorSampleNr);
        cursors->SetRightCursorSampleNr(c.RightCursorSampleNr);
    } else {
        cursors->SetLeftCursorSampleNr(c.LeftCursorSampleNr);
        cursors->SetRightCursorSampleNr(c.RightCursorSampleNr);
        cursors->SetLeftCursorSampleNr(c.LeftCursorSampleNr);
    }
    cursors->SetLeftCursorVoltValue(c.LeftCursorVoltValue);
    cursors->SetRightCursorVoltValue(c.RightCursorVoltValue);
}

void TTrans::KeepVoltCursorsInside(int leftRow, int rightRow) {
    TVoltSampleCursors& k = *Display->Cursors;
    // Rows 0 to Height - 2 count as inside; a display too low to have a row above 0 is left alone.
    const int last = k.Height() - 2;
    if (last <= 0) return;
    auto inside = [last](int row) { return row >= 0 && row <= last; };
    auto place = [&](int row, int before) {
        // With a height of 200 the last row is 198. A cursor at row -5 that stood at 40 returns to
        // 40; had it stood at 230, also outside, it goes to 0. One at 260 without a usable earlier
        // row goes to 198.
        return inside(before) ? before : std::clamp(row, 0, last);
    };
    bool moved = false;
    if (!inside(k.LeftCursorPosVert())) {
        k.SetLeftCursorPosVert(place(k.LeftCursorPosVert(), leftRow));
        moved = true;
    }
    if (!inside(k.RightCursorPosVert())) {
        k.SetRightCursorPosVert(place(k.RightCursorPosVert(), rightRow));
        moved = true;
    }
    TSettings* s = Live();
    // Only a cursor that was moved changes the table, and then just the volts: the stored sample
    // numbers stay.
    if (!moved || !s) return;
    TCursorPositions& t = s->TransCursors()[std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4)];
    t.LeftCursorVoltValue = k.LeftCursorVoltValue();
    t.RightCursorVoltValue = k.RightCursorVoltValue();
}

void TTrans::PlaceStoredCursors(int c) {
    TSettings* s = Live();
    if (!s) return;
    TVoltSampleCursors* cursors = Display->Cursors;
    // The cursors on the channel's scales, over the record shown.
    const int32_t length = ShownRecordLength();
    // The scales must be set before the stored places are applied, as the rows checked at the end
    // follow from volts on this channel's scales.
    cursors->SetGainFactorHor(s->rHorGain());
    cursors->SetSamplesOffsetHor(s->lHorOffset());
    cursors->SetSamplesTotalHor(length);
    // An inverted channel gets its gain negated, so a gain of 2 becomes -2. The gain is the live
    // view's, while the offset and sensitivity below come from the record's settings.
    cursors->SetGainFactorVert(s->GetInvert(c) ? -s->GetGain(c) : s->GetGain(c));
    const TSettings& record = RecordSettings();
    cursors->SetVoltOffsetVert(record.GetOffset(c));
    cursors->SetSensitivity(record.GetSensitivity(c));
    // Its stored cursors back, limited to the record and the largest range.
    TKX520* hw = Driver();
    // Without a driver there is no largest range to ask for, so infinity is passed and sets no
    // limit.
    const Extended largest =
        hw ? hw->GetRangeByIndex(hw->NumberOfRanges) : std::numeric_limits<Extended>::infinity();
    // Taken before the restore moves the cursors; KeepVoltCursorsInside falls back on these rows
    // when a restored voltage lies beyond the graph.
    const int leftRow = cursors->LeftCursorPosVert(), rightRow = cursors->RightCursorPosVert();
    ApplyCursorRestore(
        TransRestoreCursors(s->TransCursors()[c], length, largest, cursors->Sensitivity()));
    KeepVoltCursorsInside(leftRow, rightRow);
}

void TTrans::ValuesWindowChannelChange(TObject*) {
    // The window set back to a channel raises this event again from inside
    // this handler: that run does nothing.
    if (FbChannelChanging) return;
    TSettings* s = Live();
    if (!s) return;
    FbChannelChanging = true;
    TAtExit done{[this] { FbChannelChanging = false; }};
    TVoltSampleCursors* cursors = Display->Cursors;
    // The cursors raise no change event until the channel is set.
    cursors->DisableOnChange();
    // The change events are switched on again exactly once: by this exit on an early return or an
    // exception, or by the normal path below, which sets the flag first.
    bool enabled = false;
    TAtExit enable{[&] {
        if (!enabled) cursors->EnableOnChange();
    }};
    const int previous = std::clamp<int>(wValuesChannel, 1, 4);
    int c = std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4);
    // A channel that is not recorded cannot be chosen: back to the
    // previous one when it is recorded, else to the first recorded one.
    if (!s->bSourceActive()[c]) {
        // If channel 2 was shown and unrecorded channel 3 is chosen, the window returns to 2 while
        // 2 is recorded. If only 1 and 4 are recorded, it goes to 1.
        int fallback = 0;
        if (s->bSourceActive()[previous]) {
            fallback = previous;
        } else {
            for (int n = 1; n <= 4 && fallback == 0; ++n)
                if (s->bSourceActive()[n]) fallback = n;
        }
        // With no channel recorded, the window goes back to the previous one; the cursors, the
        // table and wValuesChannel stay unchanged.
        if (fallback == 0) {
            ValuesWindow->SetChannel(static_cast<uint16_t>(previous));
            return;
        }
        ValuesWindow->SetChannel(static_cast<uint16_t>(fallback));
        c = fallback;
    }
    // The channel left keeps its cursors.
    if (c != previous)
        s->TransCursors()[previous] = {
            // This must come before PlaceStoredCursors, which moves the cursors to the new
            // channel's places. When the channel ends up the same, its entry is not overwritten
            // but applied again.
            cursors->LeftCursorSampleNr(), cursors->RightCursorSampleNr(),
            cursors->LeftCursorVoltValue(), cursors->RightCursorVoltValue()};
    PlaceStoredCursors(c);
    wValuesChannel = c;
    // With the change events off, DisplayCursorsChange has not followed the moves, so the markers
    // are set here.
    SetCursorMarkers();
    enabled = true;
    cursors->EnableOnChange();
    UpdateControls();
}

// The cursors take over the tracking choice before the recalculation, which may move them.
void TTrans::ValuesWindowCursorOptionsChange(TObject*) {
    Display->Cursors->bAutoTracking = ValuesWindow->bAutoTrackingCursor;
    UpdateCursorValues();
}

void TTrans::ValuesWindowCursorType(TObject*, TCloseAction&) {
    // Stored before the cursor type goes off, so that PlaceStoredCursors can bring the cursors
    // back to these places later.
    StoreCursorState();
    if (TSettings* s = Live()) s->SetctTransCursorType(ctNoCursors);
    Display->Cursors->SetVisible(false);
}

// ============================================================ caption and simple mode

void TTrans::UpdateCaption(bool withName, const std::string& fileName) {
    // A missing language text falls back to a fixed title. Without a driver the caption is built
    // with no USB mark and serial number 0.
    std::string title = AppTextOrEmpty(15052);
    if (title.empty()) title = "Trans";
    TKX520* hw = Driver();
    const bool usb = hw && hw->sInterface.find("USB") != std::string::npos;
    SetCaption(TransCaption(title, Caption(), withName, fileName, usb, hw ? hw->wSerialNumber : 0));
}

void TTrans::SetSimpleMode(bool simple) {
    // The interpolation button's visibility serves as the record of the present mode, so it must
    // be read before the loop below changes it.
    const bool wasFull = InterpolationButton->Visible();
    const bool full = !simple;
    const int channels = ChannelCount();
    // Simple mode hides what it does not offer.
    for (TSpeedButton* b : {TimebaseFullViewButton, CopyToRefButton, ReadWavButton, SaveWavButton,
                            PrintButton, ZoomButton, InterpolationButton})
        b->SetVisible(full);
    // Reference buttons in full mode, probe buttons in simple mode, as the
    // channels allow.
    const int needed[5] = {0, 1, 2, 4, 4};
    // Channels 3 and 4 both need a four-channel instrument: with two channels only buttons 1 and 2
    // show. Entry 0 of the table is unused.
    for (int n = 1; n <= 4; ++n) {
        RefButtons[n]->SetVisible(channels >= needed[n] && full);
        ProbeGainBtns[n]->SetVisible(channels >= needed[n] && simple);
    }
    // Math and the Settings items only in full mode.
    TMenuItem* bar = MainMenu->Items();
    // The items are found by their position, so a change to the order of the bar or its submenu
    // must be followed here.
    SetVisibleAt(ItemAt(bar, 10), full);
    SetVisibleAt(ItemAt(ItemAt(bar, 11), 2), full);
    SetVisibleAt(ItemAt(ItemAt(bar, 11), 3), full);
    // Only a real change lays out again.
    if (simple == wasFull) FormResize(this);
}

} // namespace kardeno
