// TEightSegment: a seven-segment cell (seg_7.h) with an eighth, vertical
// centre stroke, for the plus sign, M, W and the slashed zero.
//
// Unlike TSevenSegment it redraws when Enabled, Visible or Arrow change; a
// change of Visible or Enabled redraws the cell alone (an invisible cell
// fills its rectangle with the background), without repainting the owner.
#pragma once

#include "components/seg_7.h"

namespace kardeno {

// The lit segments of an eight-segment cell: the seven-segment table with
// these changes: "+" g and the centre stroke; "-" g; "=" d and g; "M" a b c e
// f and the centre stroke; "W" b c d e f and the centre stroke; "0" a..f and
// the centre stroke when slashedZero.
TSegmentSet EightSegmentGlyph(char c, bool slashedZero);

class TEightSegment : public TSevenSegment {
public:
    explicit TEightSegment(TComponent* AOwner);
    const char* ClassName() const override { return "TEightSegment"; }

    void SetValue(char c) override;
    // Off for a new cell; while "0" shows, the centre stroke follows it.
    bool SlashedZero() const { return FSlashedZero; }
    void SetSlashedZero(bool value);
    void SetArrow(TArrowType value) override;

protected:
    // The centre stroke, after segments a..g and before an arrow.
    void DrawStrokes(TCanvas* c) override;
    void EnabledChanged() override { DrawSegments(); }
    void VisibleChanged() override { DrawSegments(); }

private:
    bool FSlashedZero = false;
};

} // namespace kardeno
