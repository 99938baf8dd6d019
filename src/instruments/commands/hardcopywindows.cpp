// What the hard copy reads of the instrument window it prints
// (HardCopyWindowOf of src/instruments/files/hardcopy.h), from the program's
// own windows.
#include "instruments/files/hardcopy.h"

#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/spectrum/spectwnd.h"
#include "instruments/voltmeter/voltmeter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kardeno {

namespace {

// The rows of the oscilloscope's and recorder's values: each cursor's own
// values, and the differences of the two.
std::vector<uint8_t> RowCursorsOf(const TVoltmeterValuesWindow& values) {
    // Each entry starts as 0, which marks a row that belongs to neither cursor. The std::max keeps
    // at least one entry, so a grid without rows still gives a vector of length one.
    std::vector<uint8_t> rows(static_cast<size_t>(std::max(values.Rows.RowCount, 1)), 0);
    const std::pair<int, uint8_t> items[] = {
        {viRiseTimeLeft, LeftCursorRow},
        {viSampleTimeLeft, LeftCursorRow},
        {viVoltageLeft, LeftCursorRow},
        {viSlewRateLeft, LeftCursorRow},
        {viRiseTimeRight, RightCursorRow},
        {viSampleTimeRight, RightCursorRow},
        {viVoltageRight, RightCursorRow},
        {viSlewRateRight, RightCursorRow},
        {viSampleTimeDifference, LeftCursorRow | RightCursorRow},
        {viCursorFrequency, LeftCursorRow | RightCursorRow},
        {viVoltageDifference, LeftCursorRow | RightCursorRow}};
    for (auto [item, of] : items) {
        // The item number indexes Row, which gives the grid row where that quantity stands. With 5
        // grid rows, a viVoltageLeft at row 3 sets rows[3] to LeftCursorRow, while a row of 5 is
        // dropped.
        const int row = values.Rows.Row[static_cast<size_t>(item)];
        // Testing row > 0 first matters: it keeps row 0 unmarked, and a negative number would turn
        // into a huge index in the cast that follows.
        if (row > 0 && static_cast<size_t>(row) < rows.size()) rows[static_cast<size_t>(row)] = of;
    }
    return rows;
}

// The spectrum's values fill the grid from its last row up: the distortion,
// then the level difference, right and left, then the frequency difference,
// right and left, as far as shown.
std::vector<uint8_t> RowCursorsOf(const TSpectrumValuesWindow& values) {
    const TValuesChannelLayout& l = values.Grid.Layout();
    std::vector<uint8_t> rows(static_cast<size_t>(std::max(values.Grid.RowCount(), 1)), 0);
    // Example with 8 rows, the distortion and all six quantities shown: r starts at 7 and the
    // distortion takes that row. The level difference then gets 6, right 5, left 4, the frequency
    // difference 3, right 2 and left 1, and row 0 stays 0.
    int r = values.Grid.RowCount() - 1;
    if (l.bDistortion) --r;
    const std::pair<TSpectrumQuantity, uint8_t> upwards[] = {
        {sqVoltDifference, LeftCursorRow | RightCursorRow},
        {sqVoltRight, RightCursorRow},
        {sqVoltLeft, LeftCursorRow},
        {sqFreqDifference, LeftCursorRow | RightCursorRow},
        {sqFreqRight, RightCursorRow},
        {sqFreqLeft, LeftCursorRow}};
    for (auto [q, of] : upwards) {
        // A hidden quantity takes up no row, so r must stay where it is for the next one.
        if (!l.Shown(q)) continue;
        // Row 0 is never marked, and the test also stops a negative index when more quantities are
        // shown than the grid has rows.
        if (r >= 1) rows[static_cast<size_t>(r)] = of;
        --r;
    }
    return rows;
}

} // namespace

// Fills a fresh THardCopyWindow from the window the code selects. When that window does not exist,
// the result goes back as constructed, so a caller has to allow for a result without a window.
THardCopyWindow HardCopyWindowOf(int code) {
    THardCopyWindow w;
    switch (code) {
    case 2:
        // The pointer is only copied and not followed, so it needs no null test here. The display,
        // bars and values stay as constructed.
        w.Window = VoltMeter;
        break;
    case HardCopyTrans:
        if (!Trans) break;
        w.Window = Trans;
        w.Display = Trans->Display;
        w.ReadoutBar = Trans->ReadoutBar;
        w.HintBar = Trans->HintBar;
        w.RecordLength = Trans->ShownRecordLength();
        if (Trans->ValuesWindow) {
            // The grid, its flag, the channel and the row marks are filled together or not at all,
            // so bValuesWindow tells whether the other three mean anything.
            w.ValuesGrid = Trans->ValuesWindow->StringGrid;
            w.bValuesWindow = true;
            w.ValuesChannel = Trans->ValuesWindow->ActiveChannel;
            w.ValuesRowCursors = RowCursorsOf(*Trans->ValuesWindow);
        }
        break;
    case HardCopySpectrum:
        if (!Spectrum) break;
        w.Window = Spectrum;
        w.Display = Spectrum->Display;
        w.ReadoutBar = Spectrum->ReadoutBar;
        w.HintBar = Spectrum->HintBar;
        if (Spectrum->ValuesWindow) {
            w.ValuesGrid = Spectrum->ValuesWindow->StringGrid;
            w.bValuesWindow = true;
            w.ValuesChannel = Spectrum->ValuesWindow->nChannel;
            // The type of the values window picks the RowCursorsOf overload. This one counts rows
            // upwards from the end, where the other looks each row up.
            w.ValuesRowCursors = RowCursorsOf(*Spectrum->ValuesWindow);
        }
        // The unit labels and the alignment offset are filled in for the spectrum alone; the other
        // cases leave them as constructed.
        w.UnitLabels = Spectrum->UnitLabels;
        w.DisplayAlignOffset = Spectrum->DisplayAlignOffset;
        break;
    // Any code not named above is taken as the oscilloscope, so a new instrument needs its own
    // case before this one.
    default:
        if (!Scope) break;
        w.Window = Scope;
        w.Display = Scope->Display;
        w.ReadoutBar = Scope->ReadoutBar;
        w.HintBar = Scope->HintBar;
        if (Scope->ValuesWindow) {
            w.ValuesGrid = Scope->ValuesWindow->StringGrid;
            w.bValuesWindow = true;
            w.ValuesChannel = Scope->ValuesWindow->ActiveChannel;
            w.ValuesRowCursors = RowCursorsOf(*Scope->ValuesWindow);
        }
        break;
    }
    return w;
}

} // namespace kardeno
