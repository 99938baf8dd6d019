// The measuring cursors of the composite display: two time cursors
// (vertical lines placed by sample number) and, with ctHorizontalVertical,
// two volt cursors (horizontal lines placed by a value in volts). The left
// time and volt cursors form the left pair, the right ones the right pair; a
// small cross marks where the lines of a pair meet. The user grabs a line or
// a crossing with the mouse and drags it; OnChange reports every change,
// also during a drag, and once more at its release.
//
// Rows and volts, with h = (Height - 2) / 2: row r shows
// ((h - r) / h x Sensitivity - VoltOffsetVert) / GainFactorVert volts; row 0
// shows (Sensitivity - VoltOffsetVert) / GainFactorVert, row Height - 2
// (-Sensitivity - VoltOffsetVert) / GainFactorVert. Changing the scale keeps
// the volt values and moves the lines.
//
// Codes of what the pointer is over (HitKind) or what is dragged
// (DragKind), with the pointer shape:
//   0 nothing (default)        1 left volt cursor (crVSplit)
//   2 left time cursor (crHSplit)  3 left crossing (crSizeAll)
//   4 right volt cursor        5 right time cursor   6 right crossing
// Within nHitTolerance pixels (8, 16 with small cursors) a line is near; the
// time cursors win over the volt cursors, the left pair over the right one,
// but a pointer exactly on the right time cursor's column takes that one.
// Cursors outside the layer are grabbed in an 8-pixel band along the edge
// they lie beyond. Dragging a time cursor across the other one exchanges
// the pairs and goes on with the same line, now the other pair's.
#pragma once

#include "components/samprcur.h"
#include "platform/controls.h"

#include <cstdint>
#include <functional>

namespace kardeno {

enum TCursorType : uint8_t { ctVertical, ctHorizontalVertical };

// After the pointer shape over the cursors was set.
using TOnMouseCursorShapeChange = std::function<void(TObject* Sender, TCursor Cursor)>;

// ------------------------------------------------------------ arithmetic

// The vertical scale of the volt cursors.
struct TVoltScale {
    int Height = 0;
    Extended Sensitivity = 8;
    Extended GainFactorVert = 1;
    Extended VoltOffsetVert = 0;
};
// The row of v, rounded: ((v x gain + offset) / Sensitivity) x (-h) + h.
// False (row unchanged) when Sensitivity lies within 1e-6 of 0 or the row
// lies beyond a 32-bit row number.
bool VoltToRow(const TVoltScale& scale, Extended v, int& row);
// The value of row r: 0 when |h| <= 1e-6; false (value unchanged) when the
// gain lies within 1e-6 of 0.
bool RowToVolt(const TVoltScale& scale, int r, Extended& value);

// What the pointer can be over.
struct THoverState {
    int Width = 0;
    int Height = 0;
    int LeftCol = 0; // time cursors
    int RightCol = 0;
    int LeftRow = 0; // volt cursors
    int RightRow = 0;
    int Tolerance = 8;
    TCursorType CursorType = ctVertical;
    bool SmallCursors = false;
    bool AutoTracking = false;
};
struct THit {
    uint8_t Kind = 0;
    TCursor Shape = crDefault;
    friend bool operator==(const THit&, const THit&) = default;
};
// The pointer shape of a hit kind (0..6).
TCursor HitShape(uint8_t kind);
// What the pointer at (X, Y) is over, and the shape it shows.
THit ClassifyHover(const THoverState& state, int X, int Y);

// ------------------------------------------------------------ positions

// The four cursors without the control: columns and sample numbers of the
// time cursors (TSampleRangeModel), rows (nLeftRow, nRightRow) and values
// of the volt cursors.
class TVoltSampleModel : public TSampleRangeModel {
public:
    TVoltSampleModel();

    Extended GainFactorVert = 1;
    Extended VoltOffsetVert = 0;
    // The volts at the top edge at gain 1 and offset 0.
    Extended Sensitivity = 8;
    Extended LeftCursorVoltValue = 4;
    Extended RightCursorVoltValue = -4;
    // Setting a row also sets the volt value (not while rows are worked out
    // from the values).
    bool bVoltsFollowRows = true;

    TVoltScale Scale() const { return {Height, Sensitivity, GainFactorVert, VoltOffsetVert}; }

    // Nothing for the current row; rows are not limited to the layer.
    // Redraw and Changed.
    void SetLeftCursorPosVert(int r);
    void SetRightCursorPosVert(int r);
    // A change of 1e-6 or less is ignored; the cursor moves to the value's
    // row.
    void SetLeftCursorVoltValue(Extended value);
    void SetRightCursorVoltValue(Extended value);
    // A change of 1e-6 or less is ignored; both rows move so that the
    // values stay.
    void SetGainFactorVert(Extended value);
    void SetVoltOffsetVert(Extended value);
    void SetSensitivity(Extended value);
    // Both rows from the values, left then right.
    void RowsFromVolts();
    // The time cursors from their numbers, then the rows from the values.
    void UpdatePositions() override;

private:
    void SetRow(int& row, int& prevRow, Extended& value, int r);
    // The row of value through setRow, the value left as it is.
    void RowFromValue(Extended value, void (TVoltSampleModel::*setRow)(int));
    void SetScale(Extended& field, Extended value);
};

// One mouse move at (X, Y) while dragging kind (1..6): moves the cursors
// and returns the kind dragged afterwards (another one after an exchange).
// Dragged lines stay within columns 0 .. Width - 2 and rows 0 .. Height - 2.
uint8_t DragStep(TVoltSampleModel& model, uint8_t kind, int X, int Y);

// ------------------------------------------------------------ the control

class TVoltSampleCursors : public TSampleRangeCursors {
public:
    explicit TVoltSampleCursors(TComponent* AOwner);
    const char* ClassName() const override { return "TVoltSampleCursors"; }

    // --- the time cursors (columns and the sample scale, as in
    // TSampleRangeCursors)
    int LeftCursorPosHor() const { return Model().LeftCursorPos; }
    void SetLeftCursorPosHor(int value) { VoltModel().SetLeftCursorPos(value); }
    int RightCursorPosHor() const { return Model().RightCursorPos; }
    void SetRightCursorPosHor(int value) { VoltModel().SetRightCursorPos(value); }
    Extended GainFactorHor() const { return VoltModel().GainFactor; }
    void SetGainFactorHor(Extended value) { VoltModel().SetGainFactor(value); }
    int32_t SamplesOffsetHor() const { return VoltModel().SamplesOffset; }
    void SetSamplesOffsetHor(int32_t value) { VoltModel().SetSamplesOffset(value); }
    int32_t SamplesTotalHor() const { return VoltModel().SamplesTotal; }
    void SetSamplesTotalHor(int32_t value) { VoltModel().SetSamplesTotal(value); }

    // --- the volt cursors
    int LeftCursorPosVert() const { return Model().nLeftRow; }
    void SetLeftCursorPosVert(int value) { VoltModel().SetLeftCursorPosVert(value); }
    int RightCursorPosVert() const { return Model().nRightRow; }
    void SetRightCursorPosVert(int value) { VoltModel().SetRightCursorPosVert(value); }
    Extended LeftCursorVoltValue() const { return VoltModel().LeftCursorVoltValue; }
    void SetLeftCursorVoltValue(Extended value) { VoltModel().SetLeftCursorVoltValue(value); }
    Extended RightCursorVoltValue() const { return VoltModel().RightCursorVoltValue; }
    void SetRightCursorVoltValue(Extended value) { VoltModel().SetRightCursorVoltValue(value); }
    Extended GainFactorVert() const { return VoltModel().GainFactorVert; }
    void SetGainFactorVert(Extended value) { VoltModel().SetGainFactorVert(value); }
    Extended VoltOffsetVert() const { return VoltModel().VoltOffsetVert; }
    void SetVoltOffsetVert(Extended value) { VoltModel().SetVoltOffsetVert(value); }
    Extended Sensitivity() const { return VoltModel().Sensitivity; }
    void SetSensitivity(Extended value) { VoltModel().SetSensitivity(value); }

    // ctVertical: time cursors only (and no small cursors). A change draws
    // everything again.
    TCursorType CursorType() const { return FCursorType; }
    void SetCursorType(TCursorType value);
    // Short segments instead of whole lines; only with ctHorizontalVertical.
    bool DrawSmallCursors() const { return FSmallCursors; }
    void SetDrawSmallCursors(bool value);
    // Becoming visible draws everything again.
    void SetVisible(bool value);

    // Set by the owning window while its values window moves the cursors:
    // the volt cursors cannot be grabbed and a crossing is grabbed as its
    // time cursor.
    bool bAutoTracking = false;

    // Fired while the layer is visible, after every setting of the pointer
    // shape over it.
    TOnMouseCursorShapeChange OnMouseCursorShapeChange;

    // --- state, for inspection
    uint8_t HitKind() const { return FHitKind; }
    uint8_t DragKind() const { return FDragKind; }
    int nHitTolerance() const { return FHitTolerance; }
    bool bVoltCursorsNotDrawn() const { return FVoltCursorsNotDrawn; }

    // The base's published names LeftCursorPos, RightCursorPos, GainFactor,
    // SamplesOffset and SamplesTotal read "Do not use this property" too.
    static std::string HiddenProperty(std::string_view name);

    // The composite display passes the mouse on from the layer above.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    void WndProc(TMessage& Message) override;

protected:
    void PaintHandler() override;
    void Paint() override;

private:
    // Covered by the names of this class.
    using TSampleRangeCursors::GainFactor;
    using TSampleRangeCursors::LeftCursorPos;
    using TSampleRangeCursors::RightCursorPos;
    using TSampleRangeCursors::SamplesOffset;
    using TSampleRangeCursors::SamplesTotal;
    using TSampleRangeCursors::SetGainFactor;
    using TSampleRangeCursors::SetLeftCursorPos;
    using TSampleRangeCursors::SetRightCursorPos;
    using TSampleRangeCursors::SetSamplesOffset;
    using TSampleRangeCursors::SetSamplesTotal;

    TVoltSampleModel& VoltModel() { return static_cast<TVoltSampleModel&>(Model()); }
    const TVoltSampleModel& VoltModel() const {
        return static_cast<const TVoltSampleModel&>(Model());
    }
    // Sets the pointer shape over the layer and tells the display.
    void ShowShape(TCursor shape);
    void DrawVoltLine(int crossX, int row);
    void DrawCross(int x, int y);

    TCursorType FCursorType = ctVertical;
    uint8_t FHitKind = 0;
    uint8_t FDragKind = 0;
    int FPrevCrossLeftX = -1;
    int FPrevCrossRightX = 0;
    int FHitTolerance = 8;
    bool FVoltCursorsNotDrawn = true;
    int FSavedLeftHor = 0;
    int FSavedLeftVert = 0;
    int FSavedRightHor = 0;
    int FSavedRightVert = 0;
};

} // namespace kardeno
