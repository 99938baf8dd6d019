/*
 * Moves the measuring cursors' state between the display cursors, the values window and the
 * per-channel records in the settings. Switching channels saves the old positions, loads the new
 * channel's scale and then places the cursors on it. Placement of the time cursors goes through
 * one routine that turns samples into graph columns in XY mode. Change events are off while a
 * channel's state is loaded, and the functions share the current channel and the kept XY samples
 * through pointers in the context.
 */
#include "instruments/scope/scopcurs.h"

#include "components/scrolbar.h"
#include "components/vscursor.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/scopeview.h"
#include "instruments/shared/valueswin.h"

#include <algorithm>
#include <exception>

namespace kardeno {

namespace {

// The driver's largest input range index.
constexpr int kLargestRangeIndex = 10;

// L is the record length and P the post samples. Going through ScopePlaceTimeCursors makes the
// defaults work in XY mode too.
void PlaceTimeCursorsByDefault(const TScopeCursorContext& c, int32_t L, int32_t P) {
    const TDefaultTimeCursors d = DefaultTimeCursors(L, P);
    ScopePlaceTimeCursors(c, d.Left, d.Right);
}

} // namespace

void ScopeCursorMarkers(const TScopeCursorContext& c) {
    const TSettings& s = *c.Settings;
    // In XY mode the cursors' sample numbers are graph columns, so as markers they would point at
    // unrelated places in the record.
    if (s.ctScopeCursorType() != ctNoCursors && s.mMeasureMode() != mXY) {
        c.ScrollBar->SetCursorMarker(1, c.Cursors->LeftCursorSampleNr());
        c.ScrollBar->SetCursorMarker(2, c.Cursors->RightCursorSampleNr());
    } else {
        c.ScrollBar->SetCursorMarker(1, -1);
        c.ScrollBar->SetCursorMarker(2, -1);
    }
}

void ScopeCursorsFromDisplay(const TScopeCursorContext& c) {
    TVoltmeterValuesWindow& v = *c.ValuesWindow;
    if (!v.Visible()) return;
    try {
        TVoltSampleCursors& k = *c.Cursors;
        const TXYCursorDivisions d =
            XYCursorDivisions(k.Width(), k.Height(), k.LeftCursorPosHor(), k.RightCursorPosHor(),
                              k.LeftCursorPosVert(), k.RightCursorPosVert());
        // The window's inputs are all filled before CalculateValues, and the same cursor fields
        // are read back afterwards because the calculation may correct them.
        v.XCursorLeft = d.XLeft;
        v.XCursorRight = d.XRight;
        v.YCursorLower = d.YLower;
        v.YCursorUpper = d.YUpper;
        v.LeftCursorIndex = k.LeftCursorSampleNr();
        v.RightCursorIndex = k.RightCursorSampleNr();
        v.LeftCursorVoltage = k.LeftCursorVoltValue();
        v.RightCursorVoltage = k.RightCursorVoltValue();
        v.CalculateValues();
        // The cursors keep the left one at or before the right one: the left
        // value again, in case the old right one limited the first write.
        k.SetLeftCursorVoltValue(v.LeftCursorVoltage);
        k.SetRightCursorVoltValue(v.RightCursorVoltage);
        k.SetLeftCursorVoltValue(v.LeftCursorVoltage);
        // Same three writes for the samples. With cursors at 100 and 200 and results 300 and 400,
        // the first write can be held at 200; once the right cursor is at 400, the repeat reaches
        // 300.
        k.SetLeftCursorSampleNr(v.LeftCursorIndex);
        k.SetRightCursorSampleNr(v.RightCursorIndex);
        k.SetLeftCursorSampleNr(v.LeftCursorIndex);
    } catch (const std::exception&) {
        // A failed calculation leaves the cursors as they are.
    }
}

void ScopeValuesWindowChannelChange(const TScopeCursorContext& c) {
    TSettings& s = *c.Settings;
    TVoltSampleCursors& k = *c.Cursors;
    TVoltmeterValuesWindow& v = *c.ValuesWindow;
    int32_t& current = *c.nValuesChannel;
    k.DisableOnChange();
    const int ch = v.ActiveChannel;
    // The range test comes first because ch indexes the per-channel arrays here and below.
    if (ch < 1 || ch > 4 || !s.bSourceActive()[ch]) {
        // Back to the channel the cursors hold; that change runs this
        // routine again. When the window already shows it nothing runs, so
        // the events are switched on here in every case.
        if (current >= 1 && current <= 4) v.SetChannel(static_cast<uint16_t>(current));
        k.EnableOnChange();
        return;
    }
    // The old channel's voltages must be read before its gain and offset are replaced below. When
    // the channel is unchanged nothing is stored, and the kept state is simply loaded again.
    if (ch != current && current >= 1 && current <= 4) {
        TCursorPositions& old = s.ScopeCursors()[current];
        old.LeftCursorVoltValue = k.LeftCursorVoltValue();
        old.RightCursorVoltValue = k.RightCursorVoltValue();
        old.LeftCursorSampleNr = k.LeftCursorSampleNr();
        old.RightCursorSampleNr = k.RightCursorSampleNr();
    }
    if (s.mMeasureMode() != mXY) {
        k.SetGainFactorHor(s.rHorGain());
        k.SetSamplesOffsetHor(s.lHorOffset());
        k.SetSamplesTotalHor(s.lRecordLength());
    }
    // An inverted channel is expressed by a negative factor: gain 2 becomes -2.
    k.SetGainFactorVert(s.GetInvert(ch) ? -s.GetGain(ch) : s.GetGain(ch));
    k.SetVoltOffsetVert(s.GetOffset(ch));
    k.SetSensitivity(s.GetSensitivity(ch));

    const int32_t L = s.lRecordLength();
    const int32_t P = s.lPostSamples();
    const TCursorPositions r = s.ScopeCursors()[ch];
    // A left voltage above 1.5 times the largest range counts as no usable state. If that range is
    // 80, a stored 121 selects the defaults, with the volt cursors at plus and minus half the
    // sensitivity.
    if (r.LeftCursorVoltValue > 1.5 * c.Driver->GetRangeByIndex(kLargestRangeIndex)) {
        PlaceTimeCursorsByDefault(c, L, P);
        k.SetLeftCursorVoltValue(k.Sensitivity() / 2);
        k.SetRightCursorVoltValue(k.Sensitivity() / -2);
    } else {
        if (r.LeftCursorSampleNr > L || r.RightCursorSampleNr > L) {
            PlaceTimeCursorsByDefault(c, L, P);
        } else {
            ScopePlaceTimeCursors(c, r.LeftCursorSampleNr, r.RightCursorSampleNr);
        }
        k.SetLeftCursorVoltValue(r.LeftCursorVoltValue);
        k.SetRightCursorVoltValue(r.RightCursorVoltValue);
    }
    // Set only now, because the code above needs the previous channel to store its state or to
    // return to it.
    current = ch;
    ScopeCursorMarkers(c);
    k.EnableOnChange();
}

void ScopeCursorOptionsChange(const TScopeCursorContext& c) {
    c.Cursors->bAutoTracking = c.ValuesWindow->bAutoTrackingCursor;
    ScopeCursorsFromDisplay(c);
}

void ScopeValuesWindowCursorType(const TScopeCursorContext& c) {
    // Stored first, so that ScopeRestoreCursorState can later bring back these positions.
    ScopeStoreCursorState(c);
    c.Settings->SetctScopeCursorType(ctNoCursors);
    c.Cursors->SetVisible(false);
}

void ScopeRestoreCursorState(const TScopeCursorContext& c) {
    const int ch = c.ValuesWindow->ActiveChannel;
    if (ch < 1 || ch > 4) return;
    const TSettings& s = *c.Settings;
    TVoltSampleCursors& k = *c.Cursors;
    const TCursorPositions r = s.ScopeCursors()[ch];
    // The length comes from the cursors' own horizontal scale, against which the samples are
    // checked and placed.
    const int32_t L = k.SamplesTotalHor();
    k.DisableOnChange();
    if (s.mMeasureMode() != mXY) {
        // Both samples must lie in the record and be in strict order. With L = 1000, 0 and 999 are
        // kept, while 500 and 500 or 999 and 1000 give the defaults.
        if (r.LeftCursorSampleNr >= 0 && r.LeftCursorSampleNr < r.RightCursorSampleNr &&
            r.RightCursorSampleNr < L)
            k.PlaceAtSamples(r.LeftCursorSampleNr, r.RightCursorSampleNr);
        else
            PlaceTimeCursorsByDefault(c, L, s.lPostSamples());
    }
    k.SetLeftCursorVoltValue(r.LeftCursorVoltValue);
    k.SetRightCursorVoltValue(r.RightCursorVoltValue);
    *c.nValuesChannel = ch;
    ScopeCursorMarkers(c);
    k.EnableOnChange();
}

void ScopePlaceTimeCursors(const TScopeCursorContext& c, int32_t left, int32_t right) {
    TVoltSampleCursors& k = *c.Cursors;
    if (c.Settings->mMeasureMode() != mXY) {
        k.PlaceAtSamples(left, right);
        return;
    }
    *c.lTimeCursorLeft = left;
    *c.lTimeCursorRight = right;
    const int32_t length = c.Settings->lRecordLength();
    const int last = k.Width() - 2;
    // Without a record or enough columns the cursors stay put, but the samples are already kept.
    // This also prevents a division by zero below.
    if (length <= 0 || last < 2) return;
    auto column = [length, last](int32_t n) {
        // The 64-bit product cannot overflow for long records. With width 502, last is 500, so
        // sample 2500 of 10000 lands on column 125.
        return static_cast<int>(std::clamp<int64_t>(int64_t(n) * last / length, 0, last));
    };
    int l = column(left), r = column(right);
    // Samples close together can share a column, so the right cursor is moved one further. If both
    // fall on column 500 of 500, they become 499 and 500.
    if (r <= l) {
        l = std::min(l, last - 1);
        r = l + 1;
    }
    k.PlaceAtSamples(l, r);
}

void ScopeKeepVoltCursorsInside(const TScopeCursorContext& c, int leftRow, int rightRow) {
    TVoltSampleCursors& k = *c.Cursors;
    const int last = k.Height() - 2;
    if (last <= 0) return;
    const bool xy = c.Settings->mMeasureMode() == mXY;
    auto inside = [last](int row) { return row >= 0 && row <= last; };
    // Whether a row has to go back: beyond the graph, or in XY mode moved.
    auto back = [&](int row, int before) { return xy ? row != before : !inside(row); };
    auto place = [&](int row, int before) {
        // With height 402 the last row is 400. A cursor now at 450 returns to 120 if it was there
        // before; if it was at 430, it goes to 400.
        return inside(before) ? before : std::clamp(row, 0, last);
    };
    bool moved = false;
    if (back(k.LeftCursorPosVert(), leftRow)) {
        k.SetLeftCursorPosVert(place(k.LeftCursorPosVert(), leftRow));
        moved = true;
    }
    if (back(k.RightCursorPosVert(), rightRow)) {
        k.SetRightCursorPosVert(place(k.RightCursorPosVert(), rightRow));
        moved = true;
    }
    const int ch = c.ValuesWindow->ActiveChannel;
    // Unmoved cursors leave the stored voltages untouched. After a move, the values are read back
    // from the new rows.
    if (!moved || ch < 1 || ch > 4) return;
    TCursorPositions& t = c.Settings->ScopeCursors()[ch];
    t.LeftCursorVoltValue = k.LeftCursorVoltValue();
    t.RightCursorVoltValue = k.RightCursorVoltValue();
}

void ScopeStoreCursorState(const TScopeCursorContext& c) {
    const int ch = c.ValuesWindow->ActiveChannel;
    if (ch < 1 || ch > 4) return;
    const TVoltSampleCursors& k = *c.Cursors;
    TCursorPositions& t = c.Settings->ScopeCursors()[ch];
    // In XY mode the time cursors' numbers are columns of channel 1's
    // volts: the record's time cursors stay as they were.
    if (c.Settings->mMeasureMode() == mXY) {
        t.LeftCursorVoltValue = k.LeftCursorVoltValue();
        t.RightCursorVoltValue = k.RightCursorVoltValue();
        return;
    }
    // The values are matched by position: left sample, right sample, left voltage, right voltage.
    // This order must follow the members of TCursorPositions.
    t = {k.LeftCursorSampleNr(), k.RightCursorSampleNr(), k.LeftCursorVoltValue(),
         k.RightCursorVoltValue()};
}

} // namespace kardeno
