/*
 * Converts between pixel columns and sample numbers and keeps two cursors consistent in both. Two
 * free functions hold the arithmetic; TSampleRangeModel applies them to its own width, total, gain
 * and offset. Column setters derive the number from the column, while changes of scale go the
 * other way and derive the columns from the numbers. TSampleRangeCursors is the layer on screen:
 * it refreshes the numbers during a drag and places the cursors again when the graph announces a
 * new size.
 */
#include "components/samprcur.h"

#include "components/graph.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace kardeno {

// ------------------------------------------------------------ arithmetic

int32_t PixelToSample(int p, int width, int32_t total, Extended gain, int32_t offset) {
    // Example: pixel 100 of a layer 202 wide, total 1000, gain 2, offset 250 gives 100 x 1000 /
    // 200 / 2 + 250 = 500.
    int32_t s = 0;
    // Also the width of 2, which would divide by 0.
    if (width > 2) {
        // The product is taken in double because p x total can exceed 32 bits.
        const double product = double(p) * double(total);
        s = RoundTo<int32_t>(Extended(product) / (width - 2) / gain + offset);
    }
    // The upper limit comes first: with a total of 0 it gives -1, which the next line lifts to 0.
    if (s >= total) s = total - 1;
    if (s < 0) s = 0;
    return s;
}

int SampleToPixel(int32_t s, int width, int32_t total, Extended gain, int32_t offset) {
    if (total <= 0) return 0;
    // The inverse of PixelToSample: sample 500 with offset 250, gain 2, width 202 and total 1000
    // gives 250 x 2 x 200 / 1000 = column 100.
    return RoundTo<int>((Extended(s) - offset) * gain * (width - 2) / total);
}

// ------------------------------------------------------------ positions

int32_t TSampleRangeModel::PixelToSample(int p) const {
    return kardeno::PixelToSample(p, Width, SamplesTotal, GainFactor, SamplesOffset);
}

int TSampleRangeModel::SampleToPixel(int32_t s) const {
    return kardeno::SampleToPixel(s, Width, SamplesTotal, GainFactor, SamplesOffset);
}

void TSampleRangeModel::MoveColumn(void (TRangeModel::*move)(int), int v) {
    // One report, once the number has followed the column: a report between
    // them would give the old number for the new place.
    std::function<void()> changed = std::exchange(Changed, nullptr);
    // Changed is put back when this scope is left, so the caller's DoChanged afterwards reaches
    // it.
    TAtExit restore{[this, &changed] { Changed = std::move(changed); }};
    (this->*move)(v);
}

void TSampleRangeModel::SetLeftCursorPos(int v) {
    if (v == LeftCursorPos) return;
    MoveColumn(&TRangeModel::SetLeftCursorPos, v);
    LeftCursorSampleNr = PixelToSample(v);
    // Neighbouring columns can share a sample. With 10 samples over a width of 202, column 55
    // gives 2.75, so 3; if the right number is 3 too, the left one becomes 2.
    if (LeftCursorSampleNr >= RightCursorSampleNr) LeftCursorSampleNr = RightCursorSampleNr - 1;
    DoChanged();
}

// Unlike the left setter this has no early return, so the current column also renews the number
// and reports.
void TSampleRangeModel::SetRightCursorPos(int v) {
    MoveColumn(&TRangeModel::SetRightCursorPos, v);
    RightCursorSampleNr = PixelToSample(v);
    if (LeftCursorSampleNr >= RightCursorSampleNr) RightCursorSampleNr = LeftCursorSampleNr + 1;
    DoChanged();
}

// number and column refer to the same cursor's fields, so column shows the new place once the move
// is done. Example: total 1000 on a width of 102, n = 503 asks for column 50; landing there stores
// 500.
void TSampleRangeModel::PlaceBySample(int32_t& number, const int& column,
                                      void (TRangeModel::*move)(int), int32_t n) {
    if (n == number || n < 0 || n > SamplesTotal) return;
    number = n;
    MoveColumn(move, SampleToPixel(n));
    number = PixelToSample(column); // the number of the column it landed on
    DoChanged();
}

void TSampleRangeModel::SetLeftCursorSampleNr(int32_t n) {
    PlaceBySample(LeftCursorSampleNr, LeftCursorPos, &TRangeModel::SetLeftCursorPos, n);
}

void TSampleRangeModel::SetRightCursorSampleNr(int32_t n) {
    PlaceBySample(RightCursorSampleNr, RightCursorPos, &TRangeModel::SetRightCursorPos, n);
}

void TSampleRangeModel::PlaceAtSamples(int32_t left, int32_t right) {
    if (left < 0 || right > SamplesTotal || left >= right) {
        SetRightCursorSampleNr(right);
        SetLeftCursorSampleNr(left);
        SetRightCursorSampleNr(right);
        return;
    }
    // Both numbers are final before any column moves, and nothing derives them from the columns
    // afterwards. That is how 503 stays 503 where PlaceBySample would store 500.
    LeftCursorSampleNr = left;
    RightCursorSampleNr = right;
    RederivePositions();
    DoChanged();
}

void TSampleRangeModel::SetGainFactor(Extended value) {
    if (value < 1 || value == GainFactor) return;
    GainFactor = value;
    RederivePositions();
}

void TSampleRangeModel::SetSamplesOffset(int32_t value) {
    if (value == SamplesOffset) return;
    SamplesOffset = value;
    RederivePositions();
}

void TSampleRangeModel::SetSamplesTotal(int32_t value) {
    if (value == SamplesTotal) return;
    // Runs before SamplesTotal changes so that the columns are derived from valid numbers. From
    // 1000 to 500, cursors at 600 and 800 go to 498 and 499; cursors at 100 and 800 go to 100 and
    // 499.
    if (LeftCursorSampleNr >= value - 1) {
        LeftCursorSampleNr = value - 2;
        RightCursorSampleNr = value - 1;
    } else if (RightCursorSampleNr >= value) {
        RightCursorSampleNr = value - 1;
    }
    SamplesTotal = value;
    RederivePositions();
}

void TSampleRangeModel::SetDisplayMode(TDisplayMode value) {
    if (value == DisplayMode) return;
    DisplayMode = value;
    // A width above 3 leaves at least two columns apart for the cursors. With a width of 202,
    // columns 250 and 300 are both held at 200 and then parted to 199 and 200. Leaving dmXY
    // restores no gain, offset or total.
    if (value == dmXY && Width > 3) {
        // In XY mode the numbers are the columns: the cursors keep their
        // place on the screen, those beyond an edge come to it.
        const int last = Width - 2;
        int left = std::clamp(LeftCursorPos, 0, last);
        int right = std::clamp(RightCursorPos, 0, last);
        if (right <= left) {
            left = std::min(left, last - 1);
            right = left + 1;
        }
        GainFactor = 1;
        SamplesOffset = 0;
        SamplesTotal = last;
        LeftCursorSampleNr = left;
        RightCursorSampleNr = right;
    }
    UpdatePositions();
}

void TSampleRangeModel::RederivePositions() {
    TRangeModel::SetLeftCursorPos(SampleToPixel(LeftCursorSampleNr));
    TRangeModel::SetRightCursorPos(SampleToPixel(RightCursorSampleNr));
    TRangeModel::SetLeftCursorPos(SampleToPixel(LeftCursorSampleNr));
}

void TSampleRangeModel::UpdatePositions() {
    TRangeModel::SetLeftCursorPos(SampleToPixel(LeftCursorSampleNr));
    TRangeModel::SetRightCursorPos(SampleToPixel(RightCursorSampleNr));
    TRangeModel::SetLeftCursorPos(SampleToPixel(LeftCursorSampleNr));
    TRangeModel::SetRightCursorPos(SampleToPixel(RightCursorSampleNr));
}

// ------------------------------------------------------------ the control

TSampleRangeCursors::TSampleRangeCursors(TComponent* AOwner)
    : TSampleRangeCursors(AOwner, std::make_unique<TSampleRangeModel>()) {}

// The numbers start from columns 10 and 20 on the model's initial scale. They are written
// directly, without a Changed report.
TSampleRangeCursors::TSampleRangeCursors(TComponent* AOwner,
                                         std::unique_ptr<TSampleRangeModel> model)
    : TRangeCursors(AOwner, std::move(model)) {
    TSampleRangeModel& m = SampleModel();
    m.LeftCursorSampleNr = m.PixelToSample(10);
    m.RightCursorSampleNr = m.PixelToSample(20);
}

// Writes the numbers straight from the columns, with neither the setters' correction of the order
// nor a report.
void TSampleRangeCursors::NumbersFromColumns() {
    TSampleRangeModel& m = SampleModel();
    m.LeftCursorSampleNr = m.PixelToSample(m.LeftCursorPos);
    m.RightCursorSampleNr = m.PixelToSample(m.RightCursorPos);
}

// The inherited handler goes first, so the numbers are taken from the columns it has just moved.
void TSampleRangeCursors::MouseMove(TShiftState Shift, int X, int Y) {
    TRangeCursors::MouseMove(Shift, X, Y);
    if (FDragState != 0) NumbersFromColumns();
}

void TSampleRangeCursors::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // FDragState is read before the inherited handler can change it, so the last columns of the
    // drag still reach the numbers.
    if (FDragState != 0) NumbersFromColumns();
    TRangeCursors::MouseUp(Button, Shift, X, Y);
}

void TSampleRangeCursors::WndProc(TMessage& Message) {
    // The bounds come first, so that the columns are worked out for the new width; the repaint
    // then shows them. The message still goes on to the inherited handler.
    if (Message.Msg == TGraphDisplay::ScopeResizedMessage()) {
        SetBounds(Left(), Top(), static_cast<int>(Message.WParam),
                  static_cast<int>(Message.LParam));
        UpdatePositions();
        Repaint();
    }
    TRangeCursors::WndProc(Message);
}

} // namespace kardeno
