// The spectrum analyzer window's input (members of TSpectrum, declared in
// spectrum.h): the cursors, drags and the zoom box with its history, the
// reference buttons, clicks and bars, the DFT command and the keys.
#include "instruments/spectrum/spectlocal.h"
#include "instruments/spectrum/spectrum.h"

#include "components/speedbtn.h"
#include "components/sweep.h"
#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/peers.h"
#include "instruments/spectrum/dftprog.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/spectrlogic.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kardeno {

using namespace spectlocal;

// ------------------------------------------------------------ cursors

Extended TSpectrum::TopRangeFullScale() const {
    // The largest full-scale value over range indexes -1 to 10, found by comparing them all, so
    // the ranges need not be in order. Without a driver it stays 0, and so does the limit of one
    // and a half times this value that the cursor code derives from it.
    Extended top = 0;
    if (const TKX520* d = Driver())
        for (int i = -1; i <= 10; ++i)
            top = std::max(top, d->GetRangeByIndex(i));
    return top;
}

// Mirrors both cursor positions on the scroll bar. Sample number -1 stands for no marker and is
// set for both when cursors are off or there are no settings.
void TSpectrum::SetScrollBarMarkers() {
    const TSettings* s = Live();
    TVoltSampleCursors* c = Display->Cursors;
    if (s && s->ctSpectrumCursorType() != ctNoCursors) {
        ScrollBar->SetCursorMarker(1, c->LeftCursorSampleNr());
        ScrollBar->SetCursorMarker(2, c->RightCursorSampleNr());
    } else {
        ScrollBar->SetCursorMarker(1, -1);
        ScrollBar->SetCursorMarker(2, -1);
    }
}

// Brings the cursor object in line with the settings: visibility, hint and style first, then, if
// the cursors are on, the horizontal and vertical scales of the values window's active channel.
// The scales tell the cursors how a pixel maps to a bin and a level, so they must follow a change
// of gain, offset, sensitivity or axis type.
void TSpectrum::UpdateCursorScaling() {
    TSettings* s = Live();
    if (!s) return;
    TVoltSampleCursors* c = Display->Cursors;
    // Cursors shown as the cursor type says.
    const bool on = s->ctSpectrumCursorType() != ctNoCursors;
    c->SetVisible(on);
    Display->GraphDisplay->SetHint(MeasuringHint(on));
    c->SetDrawSmallCursors(s->ctSpectrumCursorType() == ctSmallCursors);
    // Cursors shown for the first time (a settings file or the start-up may
    // show them) take their channel's places first, once the window shows
    // and its first activation has brought its own record and bins: before
    // that its scales are not those it shows with, and its cursors stay as
    // the settings hold them.
    const bool placing = on && bCursorsUnplaced && Visible() && !bFirstActivation;
    // Change events are off while the cursors are placed, so no half-finished position is stored
    // or read. The values window therefore hears nothing here and is brought up to date at the end
    // of the method.
    if (placing) {
        c->DisableOnChange();
        PlaceChannelCursors(std::clamp(ValuesWindow->nActiveChannel, 1, 4));
        c->EnableOnChange();
    }
    // The cursors on the scales of the values window's channel.
    if (on) {
        c->SetGainFactorHor(s->rSpectrumHorGain());
        c->SetSamplesOffsetHor(s->lSpectrumHorOffset());
        c->SetSamplesTotalHor(SpectrumBins);
        // The active channel is clamped to 1 to 4 because it indexes the per-channel settings and
        // DisplayAlignOffset.
        const int ch = std::clamp(ValuesWindow->nActiveChannel, 1, 4);
        const Extended S = s->GetSensitivity(ch);
        c->SetGainFactorVert(s->GetSpectrumGain(ch));
        // Axis type 0 is the linear scale, where the cursors take the channel's offset lowered by
        // one sensitivity: offset 0 with sensitivity 10 gives -10. Other types take the decibel
        // branch, which needs a sensitivity above zero; otherwise the cursors' vertical offset and
        // sensitivity are left as they are.
        if (s->GetAxisType(ch) == 0) {
            c->SetVoltOffsetVert(s->GetSpectrumOffset(ch) - S);
            c->SetSensitivity(S);
        } else if (S > 0) {
            const double range = static_cast<double>(S);
            // On the decibel scale the cursors' sensitivity is half the sum of two magnitudes, the
            // decibel values of amplitudes 131072 and 0 in this range. If those were 10 and -110,
            // the result would be (10 + 110) / 2 = 60.
            c->SetSensitivity((std::fabs(AmplitudeToDecibel(131072, range)) +
                               std::fabs(AmplitudeToDecibel(0, range))) /
                              2);
            const Extended G = c->GainFactorVert();
            // The part of the offset that depends on gain. At gain 1 the bracket is 0 and u is
            // just the negated decibel value of 65535; at gain 2 the bracket is -40, so u is minus
            // twice that value plus 40.
            const Extended u = -AmplitudeToDecibel(65535, range) * G - (40 - 40 * G);
            // The channel offset, with the display's alignment added, is scaled by 8 / S * 10 / 2,
            // which is 40 / S. With sensitivity 10 a sum of 5 becomes 20 before u is added.
            c->SetVoltOffsetVert(
                (s->GetSpectrumOffset(ch) + DisplayAlignOffset[ch]) * (8 / S * 10) / 2 + u);
        }
        if (Showing())
            if (const TApplicationSettings* as = AppSet())
                c->SetBackgroundColor(as->clBackGroundColor());
    }
    // Scroll-bar markers, then the values at once.
    SetScrollBarMarkers();
    // Called directly instead of waiting for the timer's next tick; it draws only if a redraw is
    // pending and the settings ask for one.
    AdjustTimerTimer(this);
    // The values window reads the cursors just placed.
    if (placing) UpdateRangeCursors();
}

// Copies both cursors' bins and levels into the settings under the values window's active channel.
// Cursors not placed yet are skipped, since their positions would overwrite the stored ones that
// PlaceChannelCursors still has to restore.
void TSpectrum::StoreCursorValues() {
    TSettings* s = Live();
    if (!s || bCursorsUnplaced) return;
    const int c = ValuesWindow->nActiveChannel;
    if (c < 1 || c > 4) return;
    const TVoltSampleCursors* k = Display->Cursors;
    s->SpectrumCursors()[c] = {k->LeftCursorSampleNr(), k->RightCursorSampleNr(),
                               k->LeftCursorVoltValue(), k->RightCursorVoltValue()};
}

// Passes the cursor positions through the values window and back. The window gets bins and levels,
// FillValuesGrid works on them and may alter them, and the cursors then take whatever the window
// holds. FInRangeCursors stops the change events of those moves from starting another round, and
// the exit guard clears it on every way out.
void TSpectrum::UpdateRangeCursors() {
    // Moving the cursors below reports their change, which comes back here.
    if (!ValuesWindow->Visible() || FInRangeCursors) return;
    FInRangeCursors = true;
    TAtExit done{[this] { FInRangeCursors = false; }};
    TVoltSampleCursors* c = Display->Cursors;
    // The values in the unit and on the frequency scale shown now.
    GiveValuesWindowScale();
    try {
        ValuesWindow->lLeftCursorBin = c->LeftCursorSampleNr();
        ValuesWindow->lRightCursorBin = c->RightCursorSampleNr();
        ValuesWindow->rLeftCursorValue = c->LeftCursorVoltValue();
        ValuesWindow->rRightCursorValue = c->RightCursorVoltValue();
        ValuesWindow->FillValuesGrid();
        // The left cursor is set both before and after the right one, here for the level and below
        // for the bin, so that it ends on the window's value even if setting the right one shifted
        // it.
        c->SetLeftCursorVoltValue(ValuesWindow->rLeftCursorValue);
        c->SetRightCursorVoltValue(ValuesWindow->rRightCursorValue);
        c->SetLeftCursorVoltValue(ValuesWindow->rLeftCursorValue);
        c->SetLeftCursorSampleNr(ValuesWindow->lLeftCursorBin);
        c->SetRightCursorSampleNr(ValuesWindow->lRightCursorBin);
        c->SetLeftCursorSampleNr(ValuesWindow->lLeftCursorBin);
    } catch (const std::exception&) {
        // The values window keeps its last values and the cursors their places.
    }
}

// Runs when the values window turns to another channel. The cursors still stand where the previous
// channel had them, so these positions are saved under nCursorChannel, not under the new active
// channel, before PlaceChannelCursors overwrites them.
void TSpectrum::SwitchCursorChannel(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    const int c = ValuesWindow->nActiveChannel;
    if (c < 1 || c > 4) return;
    TVoltSampleCursors* k = Display->Cursors;
    // The cursors raise no change event until the channel is set.
    k->DisableOnChange();
    // A channel not on show: the values window goes back.
    if (!s->bSourceActive()[c]) {
        // Events must be on again before leaving, as on the normal path. The window is sent back
        // only if it differs from nCursorChannel, so a channel that is already set is not set
        // again.
        k->EnableOnChange();
        if (nCursorChannel != c) ValuesWindow->SetChannel(static_cast<uint16_t>(nCursorChannel));
        return;
    }
    // The channel left keeps its cursors.
    if (c != nCursorChannel && nCursorChannel >= 1 && nCursorChannel <= 4 && !bCursorsUnplaced)
        s->SpectrumCursors()[nCursorChannel] = {k->LeftCursorSampleNr(), k->RightCursorSampleNr(),
                                                k->LeftCursorVoltValue(),
                                                k->RightCursorVoltValue()};
    PlaceChannelCursors(c);
    k->EnableOnChange();
    UpdateSpectrumControls();
}

// Restores a channel's stored cursors and makes it the cursor channel. Callers switch the cursors'
// change events off around the call, because the intermediate scales and positions must not be
// reported. A channel outside 1 to 4 changes nothing.
void TSpectrum::PlaceChannelCursors(int c) {
    TSettings* s = Live();
    if (!s || c < 1 || c > 4) return;
    TVoltSampleCursors* k = Display->Cursors;
    // The cursors on the channel's scales.
    k->SetGainFactorHor(s->rSpectrumHorGain());
    // The scales go in before the positions: the sensitivity set below is read back for
    // SpectrumCursorRestore, and the cursors are then placed on the new channel's scales instead
    // of the old one's.
    k->SetSamplesOffsetHor(s->lSpectrumHorOffset());
    k->SetSamplesTotalHor(SpectrumBins);
    k->SetGainFactorVert(s->GetSpectrumGain(c));
    k->SetVoltOffsetVert(s->GetSpectrumOffset(c));
    k->SetSensitivity(s->GetSensitivity(c));
    // Its stored cursors back, within the bins and the largest range.
    const TCursorPositions& t = s->SpectrumCursors()[c];
    // The stored places are adjusted to what the present record can show, as the record length or
    // the number of bins may have changed since they were saved. The level limit is one and a half
    // times the largest range: 120 for a top range of 80.
    const TSpectrumCursorPlace p = SpectrumCursorRestore(
        {t.LeftCursorSampleNr, t.RightCursorSampleNr, t.LeftCursorVoltValue,
         t.RightCursorVoltValue},
        1.5L * TopRangeFullScale(), SpectrumBins, s->lRecordLength(), k->Sensitivity());
    // At the bins themselves, also where several share a pixel column.
    k->PlaceAtSamples(p.LeftBin, p.RightBin);
    k->SetLeftCursorVoltValue(p.LeftValue);
    k->SetRightCursorVoltValue(p.RightValue);
    // From here on the cursors belong to channel c, and StoreCursorValues may write them to the
    // settings. The flag is cleared after the restore, so the stored places cannot be overwritten
    // before they have been read.
    nCursorChannel = c;
    bCursorsUnplaced = false;
    SetScrollBarMarkers();
}

// Gives the cursors their stored places if they have none yet, with change events off, and then
// fills the values window. Cursors already placed stay put and are only read.
void TSpectrum::PlaceFirstCursors() {
    if (bDFTRunning) return;
    if (bCursorsUnplaced) {
        Display->Cursors->DisableOnChange();
        PlaceChannelCursors(std::clamp(ValuesWindow->nActiveChannel, 1, 4));
        Display->Cursors->EnableOnChange();
        UpdateSpectrumControls();
    }
    // The values window, shown by the command, reads them.
    UpdateRangeCursors();
}

// Copies the values window's tracking choice to the cursors and reads them again, so that the
// window and the cursors agree at once.
void TSpectrum::AutoTrackingChanged(TObject*) {
    if (bDFTRunning) return;
    Display->Cursors->bAutoTracking = ValuesWindow->bAutoTracking;
    UpdateRangeCursors();
}

// Closing the values window also turns the cursors off. Their positions are stored first, while
// the active channel and the cursors are still as the user left them.
void TSpectrum::ValuesWindowClosed(TObject*) {
    StoreCursorValues();
    if (TSettings* s = Live()) s->SetctSpectrumCursorType(ctNoCursors);
    Display->Cursors->SetVisible(false);
}

void TSpectrum::GiveValuesWindowScale() {
    const TSettings* s = Live();
    if (!s) return;
    TSpectrumValuesWindow* w = ValuesWindow;
    // The spectrum ends at half the sample frequency: 100 kHz shown gives a highest frequency of
    // 50 kHz.
    w->rHighestFrequency = ShownSampleFrequency() / 2;
    w->bLogAxis = s->GetAxisType(std::clamp(w->nChannel, 1, 4)) == 1;
}

// Converts a channel's cursor levels, both the stored ones and those on screen, when its axis
// turns between linear and decibels. It must run before SetAxisType: it compares the new type with
// the one in the settings and returns if they already agree, which also keeps a level from being
// converted twice.
void TSpectrum::CursorLevelsToAxisType(int ch, uint8_t type) {
    TSettings* s = Live();
    if (!s || ch < 1 || ch > 4 || (s->GetAxisType(ch) != 0) == (type != 0)) return;
    const bool db = type != 0;
    const Extended S = s->GetSensitivity(ch);
    // A level of no decibels goes to the bottom of the decibel scale.
    const Extended floor = S > 0 ? static_cast<Extended>(AmplitudeToDecibel(0, S)) : -200;
    auto convert = [db, floor](Extended v) { return SpectrumLevelInUnit(v, db, floor); };
    TCursorPositions& kept = s->SpectrumCursors()[ch];
    // A stored left level above one and a half times the largest range leaves both stored levels
    // unconverted. It is the same limit that PlaceChannelCursors hands to SpectrumCursorRestore.
    if (kept.LeftCursorVoltValue <= 1.5L * TopRangeFullScale()) {
        kept.LeftCursorVoltValue = convert(kept.LeftCursorVoltValue);
        kept.RightCursorVoltValue = convert(kept.RightCursorVoltValue);
    }
    // The cursors on screen belong to one channel at a time; for another channel, or before the
    // first placing, the stored levels are all there is to convert.
    if (ch != nCursorChannel || bCursorsUnplaced) return;
    // The values window reads them once the axis has turned: not here.
    TVoltSampleCursors* k = Display->Cursors;
    // The earlier state of the flag is kept and put back, so a call made while UpdateRangeCursors
    // is at work does not open its guard too soon.
    const bool reading = std::exchange(FInRangeCursors, true);
    TAtExit done{[this, reading] { FInRangeCursors = reading; }};
    // Both levels are read and converted before either is set, so setting one cannot affect the
    // other's starting value.
    const Extended left = convert(k->LeftCursorVoltValue());
    const Extended right = convert(k->RightCursorVoltValue());
    k->DisableOnChange();
    k->SetLeftCursorVoltValue(left);
    k->SetRightCursorVoltValue(right);
    k->EnableOnChange();
    // The window's own levels are replaced too, since change events are off and it would otherwise
    // keep numbers in the old unit.
    ValuesWindow->rLeftCursorValue = left;
    ValuesWindow->rRightCursorValue = right;
}

// Handles a move of the cursors. The scroll-bar markers follow every change, while storing and
// refilling the values window are limited in rate during a drag.
void TSpectrum::DisplayCursorsChange(TObject*) {
    if (bDFTRunning) return;
    SetScrollBarMarkers();
    const TSettings* s = Live();
    if (!s || FDestroying) return;
    // The moves of a drag while records arrive are read at a rate; where a
    // cursor was let go (or put by a command) is read at once, so that the
    // values window shows where it stands even when no record follows.
    const bool dragging = Display->Cursors->DragKind() != 0;
    // CursorStoreDue is asked only during a drag; when nothing is dragged the test ends before it,
    // and the positions are stored and read in any case.
    if (!dragging || CursorStoreDue(GetTickCount64(), s->amAcquisitionMode() == amHold,
                                    bCursorStored, CursorStoredTicks)) {
        StoreCursorValues();
        UpdateRangeCursors();
    }
}

// ------------------------------------------------------------ drags and zoom

void TSpectrum::DisplayStartAdjust(TObject* Sender) {
    // Start of a drag on the display or the scroll bar. The timer test comes before the switch to
    // hold, because it must see the mode the user chose: in continuous mode the timer stays off
    // even if the drag then holds the acquisition.
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    if (s->amAcquisitionMode() != amContinuous) AdjustTimer->SetEnabled(true);
    bDragHeld = false;
    // Records for which SpectrumDragHolds says so are held during the drag. The mode is saved
    // before it is overwritten, and bDragHeld tells DisplayStopAdjust that there is a mode to put
    // back.
    if ((Sender == Display || Sender == ScrollBar) &&
        SpectrumDragHolds(s->lRecordLength(), s->rSampleFrequency())) {
        SavedAcquisitionMode = s->amAcquisitionMode();
        s->SetamAcquisitionMode(amHold);
        bDragHeld = true;
    }
}

// Ends what DisplayStartAdjust began. The timer stops even without settings, and the saved mode is
// restored only if this drag set the hold; otherwise an old saved mode would replace the current
// one.
void TSpectrum::DisplayStopAdjust(TObject* Sender) {
    AdjustTimer->SetEnabled(false);
    TSettings* s = Live();
    if (!s) return;
    if ((Sender == Display || Sender == ScrollBar) && bDragHeld) {
        bDragHeld = false;
        s->SetamAcquisitionMode(SavedAcquisitionMode);
    }
}

// Draws the changes gathered since the last tick in one go. Two flags must agree:
// bAdjustRedrawPending for the window and the redraw request in the settings. The settings'
// request is cleared after drawing, and the pending flag also when nothing needed drawing.
void TSpectrum::AdjustTimerTimer(TObject*) {
    if (!bAdjustRedrawPending) return;
    if (TSettings* s = Live(); s && s->bSpectrumRedrawNeeded()) {
        DrawSpectra();
        s->SetSpectrumRedrawNeeded(false);
    }
    bAdjustRedrawPending = false;
}

// The zoom box and the paint box share the same area, so whichever is to take the mouse is brought
// to the front.
void TSpectrum::ZoomButtonClick(TObject*) {
    if (bDFTRunning) return;
    TZoomBox* zoom = Display->ZoomBox;
    if (ZoomButton->Down()) {
        zoom->SetVisible(true);
        zoom->BringToFront();
        zoom->SetCursor(static_cast<TCursor>(2));
    } else {
        zoom->SetVisible(false);
        Display->MemoPaintBox->BringToFront();
        zoom->SetCursor(crDefault);
    }
}

// Applies the rectangle drawn in the zoom box. The view before the zoom goes into the history for
// Undo, then the box's frequency span and vertical scales are turned into settings.
void TSpectrum::DisplayStopZoom(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    const int n = ChannelCount();
    // The tenth zoom stores nothing: the oldest views stay.
    if (ZoomLevel < 9) {
        // The level is raised before it is used as an index, so the views lie in entries 1 to 9
        // and level 0 means that nothing can be undone.
        ++ZoomLevel;
        TSpectrumZoomRecord& e = ZoomHistory[ZoomLevel];
        for (int ch = 1; ch <= n; ++ch) {
            e.Gain[ch] = s->GetSpectrumGain(ch);
            e.Offset[ch] = s->GetSpectrumOffset(ch);
        }
        e.HorGain = s->rSpectrumHorGain();
        e.HorOffset = s->lSpectrumHorOffset();
    }
    // Undo is there once a view is stored.
    if (TMenuItem* undo = ScopePeerOf(ProgramScope()).Undo1) undo->SetEnabled(ZoomLevel != 0);
    TZoomBox* zoom = Display->ZoomBox;
    zoom->SetVisible(false);
    // The first bin of the zoomed view.
    const Extended half = ShownSampleFrequency() / 2;
    // Turns the start frequency into a bin: with half the sample frequency at 50 kHz and 1024
    // bins, a start at 12.5 kHz gives 12500 / 50000 * 1024 = 256. With no sample frequency the
    // division is avoided and the present offset stays.
    const int32_t offset =
        half > 0 ? RoundClamped(zoom->rZoomStart() / half * SpectrumBins) : s->lSpectrumHorOffset();
    // The channels' zoomed scales, one notification.
    s->DisableNotification();
    {
        TAtExit enable{[s] { s->EnableNotification(); }};
        for (int ch = 1; ch <= n; ++ch) {
            // Channels that are off keep their scales, though the history above holds theirs as
            // well.
            if (!s->bSourceActive()[ch]) continue;
            const TSpectrumVertView v =
                SpectrumZoomVertical(zoom->rZoomGain(ch), zoom->rZoomOffset(ch), MaxDisplayGain);
            s->SetSpectrumOffset(ch, v.Offset);
            s->SetSpectrumGain(ch, v.Gain);
        }
    }
    // The zoomed span.
    s->SetrSpectrumHorGain(zoom->rZoomHorGain());
    s->SetlSpectrumHorOffset(offset);
    s->EnableNotification();
    Display->MemoPaintBox->BringToFront();
    ZoomButton->SetDown(false);
}

// ------------------------------------------------------------ references, clicks, bars

void TSpectrum::RefButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    // The mode is worked out from the state of all four buttons, not from the one clicked, so
    // callers may change a button in code and then call this handler with any sender.
    s->SetrmReferenceMode(static_cast<TReferenceMode>(SpectrumReferenceMode(
        {RefBtn1->Down(), RefBtn2->Down(), RefBtn3->Down(), RefBtn4->Down()})));
    TGraphDisplay* graph = Display->GraphDisplay;
    for (int n = 1; n <= 4; ++n) {
        // Reference n is source and trace 4 + n, so reference 1 is trace 5. The active flags are
        // read after the new mode is set, and a reference now shown loses its pending mark.
        graph->TraceVisible[4 + n] = s->bSourceActive()[4 + n];
        if (s->bSourceActive()[4 + n]) RefSpectrumPending[n] = false;
    }
    graph->Invalidate();
}

// Remembers which side of the graph was pressed, for DisplayDblClick, whose event carries no
// position. With the graph from 40 to 640 and trigger symbols 10 wide, X below 30 gives area 1,
// above 650 area 2, and anything between gives 0. A missing symbol counts as width 0.
void TSpectrum::DisplayMouseDown(TObject*, TMouseButton, TShiftState, int X, int) {
    const TGraphDisplay* graph = Display->GraphDisplay;
    const int left = graph->Left(), width = graph->Width();
    const TTrigSymbol* t1 = Display->TrigSymbol(1);
    const TTrigSymbol* t2 = Display->TrigSymbol(2);
    if (X < left - (t1 ? t1->Width() : 0))
        Display->nClickArea = 1;
    else if (X > left + width + (t2 ? t2->Width() : 0))
        Display->nClickArea = 2;
    else
        Display->nClickArea = 0;
}

// A double click on a channel's axis, or on its side of the graph, switches that channel through
// SpectrumToggleChannel. With one channel there is nothing to toggle.
void TSpectrum::DisplayDblClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s || bDFTRunning || ChannelCount() < 2) return;
    int channel = 0;
    if (Sender == Display->VerticalAxis(1) || Display->nClickArea == 1)
        channel = 1;
    else if (Sender == Display->VerticalAxis(2) || Display->nClickArea == 2)
        channel = 2;
    // The area is used up here, so a later double click cannot act on an old press.
    Display->nClickArea = 0;
    if (channel == 0) return;
    const TMeasureMode before = s->mMeasureMode();
    const TMeasureMode after = SpectrumToggleChannel(before, channel);
    if (after != before) s->SetmMeasureMode(after);
    // The mode is read back from the settings, so the traces follow what was really stored. In
    // these modes trace 1 is hidden only for mCh2 and trace 2 only for mCh1; mXY shows both.
    const TMeasureMode m = s->mMeasureMode();
    if (m == mCh1 || m == mCh2 || m == mCh12 || m == mXY) {
        TGraphDisplay* graph = Display->GraphDisplay;
        graph->TraceVisible[1] = m != mCh2;
        graph->TraceVisible[2] = m != mCh1;
    }
    Display->RefreshDisplay();
}

// FPushingScrollBar marks changes the program itself makes to the bar; without that test they
// would come back as user input. Gain and position are written under one notification, so
// listeners do not see a new gain with an old offset.
void TSpectrum::ScrollBarChange(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning || FPushingScrollBar) return;
    s->DisableNotification();
    s->SetrSpectrumHorGain(ScrollBar->rGain());
    s->SetlSpectrumHorOffset(ScrollBar->nPosition());
    s->EnableNotification();
    DrawSpectra();
}

// Carries an axis change into the settings. Values that already agree are not written, so an axis
// reporting what the settings hold causes no further change. The offset is compared only when the
// gain agrees.
void TSpectrum::VertAxisChanged(int ch) {
    TSettings* s = Live();
    if (!s || bDFTRunning || ch < 1 || ch > 4) return;
    const TVerticalAxis* axis = Display->VerticalAxis(ch);
    if (s->GetSpectrumGain(ch) != axis->rGain())
        s->SetSpectrumGain(ch, axis->rGain());
    else if (s->GetSpectrumOffset(ch) != axis->rOffset())
        s->SetSpectrumOffset(ch, axis->rOffset());
}

void TSpectrum::DisplayVertAxis1Change(TObject*) {
    VertAxisChanged(1);
}

void TSpectrum::DisplayVertAxis2Change(TObject*) {
    VertAxisChanged(2);
}

// One handler for four axes: the sender is matched against them, and an unknown sender counts as
// channel 1.
void TSpectrum::DisplayVertAxisChange(TObject* Sender) {
    int ch = 1;
    for (int k = 1; k <= 4; ++k)
        if (Sender == Display->VerticalAxis(k)) ch = k;
    VertAxisChanged(ch);
}

// ------------------------------------------------------------ window function and DFT

void TSpectrum::DFTButtonClick(TObject*) {
    // Runs the DFT over the present record and shows the result or, after an abort, returns to the
    // normal spectrum. Messages are processed during the run, so the user can abort, and
    // bDFTRunning makes this window's other handlers return early meanwhile.
    TSettings* s = Live();
    if (!s || bDFTRunning || SpectrumValues[1].empty()) return;
    // While the command runs nothing else touches the spectrum arrays:
    // polling stops, the other windows take no input, this window's handlers
    // return at once and its processing and drawing wait for the end.
    bDFTRunning = true;
    bDFTPendingProcess = bDFTPendingDraw = bDFTCloseRequested = false;
    std::vector<TForm*> disabled;
    TDFTProgressForm* form = nullptr;
    bool aborted = true;
    {
        // The pause lasts to the end of this block. It is declared before the cleanup guard and so
        // is destroyed after it: the windows are enabled and the progress window is gone before
        // polling resumes.
        TPollingPause pause;
        for (TForm* f : detail::AllForms())
            if (f != this && f->Visible() && f->Enabled()) {
                // Windows already disabled are passed over and not recorded, so the cleanup does
                // not enable something that was disabled for another reason.
                f->SetEnabled(false);
                disabled.push_back(f);
            }
        TAtExit cleanUp{[&] {
            DFTProgressHook = {};
            bDFTRunning = false;
            // The progress window goes with the run.
            if (form) {
                form->SetFormStyle(fsNormal);
                form->Free();
            }
            DFTProgressForm = nullptr;
            Screen.SetCursor(crDefault);
            // A window may have been destroyed while messages were processed, so each pointer is
            // looked up among the living forms before it is used.
            for (TForm* f : disabled)
                if (std::find(detail::AllForms().begin(), detail::AllForms().end(), f) !=
                    detail::AllForms().end())
                    f->SetEnabled(true);
        }};
        // The live settings' change report runs the launcher's handler,
        // which restarts maximum hold; with maximum hold on, the DFT keeps the
        // values held before.
        Screen.SetCursor(crHourGlass);
        const bool overwriteBefore = bOverwriteSpectrum;
        s->SetDFTMode(1);
        // A progress window above every other.
        form = Create<TDFTProgressForm>(nullptr);
        DFTProgressForm = form;
        CenterFormOverControl(this, form);
        form->SetFormStyle(fsStayOnTop);
        form->Show();
        // With maximum hold on the DFT keeps the values held before.
        bOverwriteSpectrum = s->bFFTMaxValues() ? overwriteBefore : true;
        aborted = RunDFT();
        // The command's own processing and drawing run at once.
        bDFTRunning = false;
        if (aborted) {
            // RunDFT sets SpectrumBins to the ranges of whole periods it found. After an abort the
            // length and bins of the normal transform are put back before the record is processed
            // again.
            FFTLength = GetFFTLength();
            SpectrumBins = FFTLength / 2;
            s->SetDFTMode(0);
            ProcessNewMeasurement();
        } else {
            ApplySettingsToDisplay();
            UpdateSpectrumControls();
            DrawSpectra();
        }
    }
    // What was asked for meanwhile.
    if (bDFTPendingProcess) {
        // Each flag is cleared before its call, so a request made during the call is not lost.
        // Closing comes last, after the work that still needs the window.
        bDFTPendingProcess = false;
        ProcessNewMeasurement();
    }
    if (bDFTPendingDraw) {
        bDFTPendingDraw = false;
        DrawSpectra();
    }
    if (bDFTCloseRequested) {
        bDFTCloseRequested = false;
        Close();
    }
}

// Transforms the active channels and then the references, and returns true if the run was aborted.
// On success SpectrumBins is left at the bins of the range used last, which the caller then
// displays.
bool TSpectrum::RunDFT() {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    TDFTProgressForm* form = DFTProgressForm;
    FillSpectrumInput();
    // The samples before the trigger come from the held measurement while
    // holding.
    const TSettings& record = s->amAcquisitionMode() == amHold && svc && svc->MeasurementSetting
                                  ? *svc->MeasurementSetting
                                  : *s;
    int32_t left = record.lPreSamples();
    int32_t right = s->lRecordLength();
    int sources = 0;
    for (int k = 1; k <= 8; ++k)
        if (s->bSourceActive()[k]) ++sources;
    form->SourceCount = static_cast<uint16_t>(sources);
    form->DoneWork = 0;
    bDFTAbort = false;
    // The work is counted in samples per source: 2 sources over samples 1024 to 4096 give 2 * 3072
    // - 1 = 6143. The product is formed in 64 bits and then clamped, because it could overflow 32
    // bits.
    form->TotalWork = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{sources} * (int64_t{right} - left) - 1, INT32_MIN, INT32_MAX));
    // Progress from the transform's stages; a close of the window or of the
    // program counts as Abort.
    DFTProgressHook = [this, form](int32_t k) {
        form->UpdateProgress(k);
        // Processing messages here lets the progress window repaint and its input through during
        // the long calculation. It also means other handlers can run in the middle of the
        // transform, which is why they test bDFTRunning.
        Application.ProcessMessages();
        if (OnDFTStage) OnDFTStage(k);
        if (Application.Terminated() || bDFTCloseRequested) bDFTAbort = true;
    };
    const bool logAxis = s->atSpectrumHorAxisType() == atLogarithmic;
    auto convert = [&](int source) {
        SpectrumToLinValues(SpectrumValues[source].data(), LinSpectrum[source].data());
        SpectrumToLogValues(SpectrumValues[source].data(), LogSpectrum[source].data());
        if (logAxis) SpectrumToLogFrequencyAxis(source);
    };
    bool aborted = false;
    // A channel without two samples of whole periods is skipped.
    for (int c = 1; c <= ChannelCount(); ++c) {
        if (!s->bSourceActive()[c]) continue;
        form->Label1->SetCaption(ReplaceChannelMark(A(7540), c));
        // The range is narrowed to whole periods of this channel's signal, since a DFT over a
        // broken period spreads a line into neighbouring bins. A range of 1000 samples then gives
        // 500 bins.
        FindWholePeriods(c, left, right);
        if (right - left < 2) continue;
        SpectrumBins = (right - left) / 2;
        aborted = ComputeDFT(SpectrumInput.ChannelBuffer[c], left, right, SpectrumValues[c].data());
        if (!aborted) {
            convert(c);
            // Finished sources are added up, so the progress of the next one continues from there
            // instead of starting at zero.
            form->DoneWork += right - left;
        }
    }
    // The references over the last channel's range.
    if (!aborted) {
        // The lower limit of 0 keeps the bin count from going negative when the range is empty or
        // reversed.
        SpectrumBins = std::max<int32_t>(0, (right - left) / 2);
        for (int k = 5; k <= 8 && !aborted; ++k) {
            if (!s->bSourceActive()[k]) continue;
            form->Label1->SetCaption(ReplaceRefMark(A(7137), k));
            if (right - left < 2) continue;
            // Sources 5 to 8 read reference buffers 1 to 4.
            aborted = ComputeDFT(SpectrumInput.ReferenceBuffer[k - 4], left, right,
                                 SpectrumValues[k].data());
            if (!aborted) {
                convert(k);
                form->DoneWork += right - left;
            }
        }
    }
    return aborted;
}

// ------------------------------------------------------------ keyboard

void TSpectrum::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // A key first changes the settings in KeyAction; the menus, the display and the controls are
    // then refreshed from them, whether or not the key did anything.
    if (bDFTRunning) return;
    KeyAction(Key, Shift);
    if (TLauncherServices* svc = Svc()) svc->FillMenuContents();
    ApplySettingsToDisplay();
    UpdateSpectrumControls();
}

void TSpectrum::KeyAction(uint16_t Key, TShiftState Shift) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s) return;
    // Only Shift, Alt and Ctrl are kept, so a mouse button held down does not spoil the exact
    // comparisons below.
    const TShiftState m = Shift & TShiftState{ssShift, ssAlt, ssCtrl};
    const bool none = m.Empty();
    const bool alt = m.Contains(ssAlt);
    const int n = ChannelCount();
    const int ch = SpectrumKeyChannel(m);
    const bool stepAxis =
        s->atSpectrumHorAxisType() == atLinear || s->atSpectrumHorAxisType() == atLogarithmic;
    auto toggleRef = [](TSpeedButton* b) { b->SetDown(!b->Down()); };
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        const TSpectrumArrow action = SpectrumArrowAction(Key, m);
        Extended maxGain = std::numeric_limits<Extended>::infinity();
        // Only zooming in at the right edge gets a gain limit, taken from the program's scroll bar
        // if there is one and otherwise from this window's. The other actions pass infinity.
        if (action == TSpectrumArrow::ZoomInRightEdge) {
            TSizableScrollBar* bar = ScopePeerOf(ProgramScope()).SizableScrollBar1;
            maxGain = bar ? bar->rMaxGain() : ScrollBar->rMaxGain();
        }
        const auto v = SpectrumArrowStep(action, SpectrumBins,
                                         {s->rSpectrumHorGain(), s->lSpectrumHorOffset()}, maxGain);
        if (!v) break;
        switch (action) {
        case TSpectrumArrow::ScrollLeft:
        case TSpectrumArrow::ScrollRight:
            s->SetlSpectrumHorOffset(v->Offset);
            break;
        case TSpectrumArrow::ZoomIn:
        case TSpectrumArrow::ZoomOut:
            s->SetrSpectrumHorGain(v->Gain);
            break;
        case TSpectrumArrow::ZoomInRightEdge:
        case TSpectrumArrow::ZoomOutRightEdge:
            // Zooming at the right edge moves offset and gain together, so both go out under one
            // notification. The plain scrolls and zooms above change a single value and need no
            // bracket.
            s->DisableNotification();
            s->SetlSpectrumHorOffset(v->Offset);
            s->SetrSpectrumHorGain(v->Gain);
            s->EnableNotification();
            break;
        case TSpectrumArrow::None:
            break;
        }
        break;
    }
    case '1':
        // Setting the button in code stands in for the click; RefButtonClick then reads the
        // buttons and sets the mode.
        if (!alt) {
            toggleRef(RefBtn1);
            RefButtonClick(RefBtn1);
        }
        break;
    case '2':
        if (!alt && n >= 2) {
            toggleRef(RefBtn2);
            RefButtonClick(RefBtn2);
        }
        break;
    case 'A':
        if (ch <= n) s->SetCoupling(ch, 0);
        break;
    case 'D':
        if (ch <= n) s->SetCoupling(ch, 1);
        break;
    case 'I':
        if (ch <= n) s->SetInvert(ch, !s->GetInvert(ch));
        break;
    case 'L':
        if (ch <= n) {
            const uint8_t type = s->GetAxisType(ch) == 0 ? 1 : 0;
            // The levels are converted before the type is set, because CursorLevelsToAxisType does
            // nothing once the settings already hold the new type.
            CursorLevelsToAxisType(ch, type);
            s->SetAxisType(ch, type);
            // While holding, the reference settings take the new axis type too, and the shown
            // flags are set again from the reference mode.
            if (s->amAcquisitionMode() == amHold && svc) {
                if (svc->ReferenceSetting) svc->ReferenceSetting->SetAxisType(ch, type);
                switch (s->rmReferenceMode()) {
                case rmNone:
                    svc->bReferenceShown[1] = svc->bReferenceShown[2] = false;
                    break;
                case rmRef1:
                    svc->bReferenceShown[1] = true;
                    svc->bReferenceShown[2] = false;
                    break;
                case rmRef2:
                    svc->bReferenceShown[1] = false;
                    svc->bReferenceShown[2] = true;
                    break;
                case rmRef12:
                    svc->bReferenceShown[1] = svc->bReferenceShown[2] = true;
                    break;
                default:
                    break;
                }
            }
            ProcessNewMeasurement();
        }
        break;
    case 'M':
        s->SetbFFTMaxValues(!s->bFFTMaxValues());
        break;
    case 'O':
        if (OneShotButton->Enabled()) OneShotButtonClick(OneShotButton);
        break;
    case 'P':
        if (m == TShiftState{ssCtrl} && svc && svc->bPrinterAvailable)
            PrintButtonClick(PrintButton);
        break;
    case 'R':
        // Shift alone toggles reference 2, given two channels; any other combination toggles
        // reference 1. The sender passed below does not matter, as the handler reads all four
        // buttons.
        if (m == TShiftState{ssShift}) {
            if (n >= 2) toggleRef(RefBtn2);
        } else {
            toggleRef(RefBtn1);
        }
        RefButtonClick(RefBtn1);
        break;
    case 'S':
        HoldRunButtonClick(HoldRunButton);
        break;
    case VK_F1:
        Application.HelpJump("SpectrumAnalyzerTag");
        break;
    case VK_F3:
    case VK_F4:
        if (none && stepAxis) StepSampleFrequency(Key == VK_F3);
        break;
    case VK_F11:
    case VK_F12:
        if (none && stepAxis) StepRecordLength(Key == VK_F11);
        break;
    case VK_F5:
    case VK_F6:
    case VK_F7:
    case VK_F8: {
        // With more than two channels F5 and F6 act on the channel chosen by the modifiers, and F7
        // and F8 leave the target at 0 and do nothing. With one or two, F5 and F6 belong to
        // channel 1 and F7 and F8 to channel 2, which the test against n rejects on a
        // single-channel instrument.
        int target = 0;
        if (Key == VK_F5 || Key == VK_F6)
            target = n > 2 ? ch : 1;
        else if (n <= 2)
            target = 2;
        if (!svc || target < 1 || target > n) break;
        if (Key == VK_F5 || Key == VK_F7) {
            svc->PreviousRange(target);
        } else {
            const TMenuItem* ranges = MenuItemAt(MainMenu->Items(), {2, 0});
            svc->NextRange(target, ranges ? ranges->Count() : 0);
        }
        break;
    }
    default:
        break;
    }
}

// Moves the sample frequency one entry along the menu's list and ticks the entry chosen.
// SpectrumFrequencyStep picks the index with regard to the double rate and the measure mode; no
// index means no change of frequency.
void TSpectrum::StepSampleFrequency(bool next) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    TPopupMenu* horizontal = ScopePeerOf(ProgramScope()).HorizontalMenu;
    if (!s || !svc || !horizontal) return;
    TMenuItem* list = MenuItemAt(horizontal->Items(), {0});
    if (!list) return;
    UncheckAll(list);
    const auto& values = svc->MenuTables.SampleFreqMenuValues;
    std::vector<Extended> table;
    for (const TMenuItemContent& e : values)
        table.push_back(e.Value);
    // An index must be valid in both the menu and the table, so the shorter one sets the limit: 12
    // items and 10 values give 10.
    const int n = std::min<int>(list->Count(), static_cast<int>(table.size()));
    const TKX520* d = Driver();
    const auto index = SpectrumFrequencyStep(table, n, s->rSampleFrequency(), next,
                                             d && d->bDoubleRate, s->mMeasureMode());
    if (!index) return;
    s->SetrSampleFrequency(table[static_cast<size_t>(*index)]);
    SetCheckedAt(list->Items(*index), true);
}

// Steps through the transform lengths, finding the present one by the post samples. The new length
// is set by clicking its menu item, so the key takes the same path as the menu.
void TSpectrum::StepRecordLength(bool next) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    TMenuItem* list = MenuItemAt(MainMenu->Items(), {6, 1});
    if (!list) return;
    UncheckAll(list);
    // The spectrum's own lengths, as its list shows them.
    std::vector<Extended> table;
    for (const TMenuItemContent& e : svc->MenuTables.FFTLengthMenuValues)
        table.push_back(e.Value);
    const int n = std::min<int>(list->Count(), static_cast<int>(table.size()));
    const auto index = SpectrumRecordLengthStep(table, n, s->lPostSamples(), next);
    if (index) list->Items(*index)->Click();
}

} // namespace kardeno
