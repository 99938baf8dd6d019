// Sample range cursors: range cursors that also know their positions as
// sample numbers of the displayed record. The width W of the layer shows
// SamplesTotal / GainFactor samples from SamplesOffset on, spread over the
// columns 0 .. W - 2. Setting a column sets the cursor's sample number;
// setting a sample number moves the cursor to its column and keeps the
// number of the column it landed on; a change of gain, offset or total
// moves both cursors to their numbers' columns. The left number stays below
// the right one.
//
// The layer follows the graph's size through "WM_SCOPERESIZED" (WParam the
// new width, LParam the new height): it takes the size, moves the cursors to
// their numbers' columns and has the graph and its layers drawn again.
#pragma once

#include "components/rangcur.h"
#include "platform/sysutils.h"

#include <cstdint>

namespace kardeno {

// ------------------------------------------------------------ arithmetic

// The sample shown at pixel p of a layer width wide: the nearest integer to
// p x total (a double product) / (width - 2) / gain + offset, held within
// 0 .. total - 1; 0 for a width of 2 or less.
int32_t PixelToSample(int p, int width, int32_t total, Extended gain, int32_t offset);
// The column of sample s: the nearest integer to (s - offset) x gain x
// (width - 2) / total, not limited to the layer; 0 when total <= 0.
int SampleToPixel(int32_t s, int width, int32_t total, Extended gain, int32_t offset);

// ------------------------------------------------------------ positions

class TSampleRangeModel : public TRangeModel {
public:
    int32_t LeftCursorSampleNr = 0;
    int32_t RightCursorSampleNr = 0;
    // The sample at the left edge, the samples of the record, and the
    // horizontal gain (the width shows SamplesTotal / GainFactor samples).
    int32_t SamplesOffset = 0;
    int32_t SamplesTotal = 1000;
    Extended GainFactor = 1;
    TDisplayMode DisplayMode = dmYt;

    int32_t PixelToSample(int p) const;
    int SampleToPixel(int32_t s) const;

    // The column setters of TRangeModel, then the cursor's sample number
    // from its new column (the left one kept below the right number, the
    // right one above the left number), then Changed. The left one does
    // nothing for its current column.
    void SetLeftCursorPos(int v);
    void SetRightCursorPos(int v);
    // Nothing for the current number or one outside 0 .. SamplesTotal;
    // otherwise the cursor moves to the number's column and keeps the
    // number of the column it lands on, then Changed.
    void SetLeftCursorSampleNr(int32_t n);
    void SetRightCursorSampleNr(int32_t n);
    // Both cursors to the places a window gives them (its first places, or
    // those it kept): each moves to its number's column and keeps the number
    // itself, also where several samples share that column, so that the
    // numbers read back as given. Numbers outside 0 .. SamplesTotal, or a
    // left one not below the right one, go through the setters above
    // (right, left, right). Changed.
    void PlaceAtSamples(int32_t left, int32_t right);
    // Values below 1 are ignored; a change moves both cursors.
    void SetGainFactor(Extended value);
    void SetSamplesOffset(int32_t value);
    // Numbers at or beyond the new total are brought inside it first
    // (both to the last two samples when the left one is among them).
    void SetSamplesTotal(int32_t value);
    // Into dmXY the numbers become the columns the cursors stand at (held
    // within 0 .. Width - 2), on a scale of one sample a column (gain 1,
    // offset 0, Width - 2 samples): the cursors keep their place.
    void SetDisplayMode(TDisplayMode value);
    // Both cursors to their numbers' columns: left, right, left (the second
    // left step repairs an exchange the first may cause).
    void RederivePositions();
    // Left, right, left, right from their numbers.
    virtual void UpdatePositions();

private:
    // A column setter of TRangeModel without its report: the caller reports
    // once the number follows.
    void MoveColumn(void (TRangeModel::*move)(int), int v);
    // A number setter: column is the cursor's, move its column setter.
    void PlaceBySample(int32_t& number, const int& column, void (TRangeModel::*move)(int),
                       int32_t n);
};

// ------------------------------------------------------------ the control

class TSampleRangeCursors : public TRangeCursors {
public:
    explicit TSampleRangeCursors(TComponent* AOwner);
    const char* ClassName() const override { return "TSampleRangeCursors"; }

    // Columns; each also sets the cursor's sample number (see the model).
    void SetLeftCursorPos(int value) { SampleModel().SetLeftCursorPos(value); }
    void SetRightCursorPos(int value) { SampleModel().SetRightCursorPos(value); }

    int32_t LeftCursorSampleNr() const { return SampleModel().LeftCursorSampleNr; }
    void SetLeftCursorSampleNr(int32_t value) { SampleModel().SetLeftCursorSampleNr(value); }
    int32_t RightCursorSampleNr() const { return SampleModel().RightCursorSampleNr; }
    void SetRightCursorSampleNr(int32_t value) { SampleModel().SetRightCursorSampleNr(value); }
    void PlaceAtSamples(int32_t left, int32_t right) { SampleModel().PlaceAtSamples(left, right); }
    int32_t SamplesOffset() const { return SampleModel().SamplesOffset; }
    void SetSamplesOffset(int32_t value) { SampleModel().SetSamplesOffset(value); }
    int32_t SamplesTotal() const { return SampleModel().SamplesTotal; }
    void SetSamplesTotal(int32_t value) { SampleModel().SetSamplesTotal(value); }
    Extended GainFactor() const { return SampleModel().GainFactor; }
    void SetGainFactor(Extended value) { SampleModel().SetGainFactor(value); }
    TDisplayMode DisplayMode() const { return SampleModel().DisplayMode; }
    void SetDisplayMode(TDisplayMode value) { SampleModel().SetDisplayMode(value); }

    int32_t PixelToSample(int p) const { return SampleModel().PixelToSample(p); }
    int SampleToPixel(int32_t s) const { return SampleModel().SampleToPixel(s); }
    void UpdatePositions() { SampleModel().UpdatePositions(); }

    void WndProc(TMessage& Message) override;

protected:
    TSampleRangeCursors(TComponent* AOwner, std::unique_ptr<TSampleRangeModel> model);
    TSampleRangeModel& SampleModel() { return static_cast<TSampleRangeModel&>(Model()); }
    const TSampleRangeModel& SampleModel() const {
        return static_cast<const TSampleRangeModel&>(Model());
    }

    // While a drag is under way both numbers follow the columns.
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void NumbersFromColumns();
};

} // namespace kardeno
