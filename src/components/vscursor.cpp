#include "components/vscursor.h"

#include "components/graph.h"
#include "platform/forms.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kardeno {

namespace {

// Changes of the vertical scale and of volt values up to this are ignored;
// divisors this close to 0 are not divided by.
constexpr Extended VoltEpsilon = 1e-6L;

// The band along each edge in which cursors beyond it are grabbed.
constexpr int EdgeBand = 8;

bool Near(int a, int b, int tolerance) {
    return std::llabs(int64_t(a) - b) <= tolerance;
}

} // namespace

// ------------------------------------------------------------ arithmetic

bool VoltToRow(const TVoltScale& s, Extended v, int& row) {
    if (std::fabs(s.Sensitivity) <= VoltEpsilon) return false;
    const Extended h = Extended(s.Height - 2) / 2;
    const Extended r = ((v * s.GainFactorVert + s.VoltOffsetVert) / s.Sensitivity) * (-h) + h;
    // A value beyond any row a display has (a cursor read from a file) has
    // no row either.
    if (!std::isfinite(r) || std::fabs(r) > INT32_MAX) return false;
    row = RoundTo<int>(r);
    return true;
}

bool RowToVolt(const TVoltScale& s, int r, Extended& value) {
    const Extended h = Extended(s.Height - 2) / 2;
    if (std::fabs(h) <= VoltEpsilon) {
        value = 0;
        return true;
    }
    if (std::fabs(s.GainFactorVert) <= VoltEpsilon) return false;
    const Extended v = (((h - r) / h) * s.Sensitivity - s.VoltOffsetVert) / s.GainFactorVert;
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

TCursor HitShape(uint8_t kind) {
    switch (kind) {
    case 1:
    case 4:
        return crVSplit;
    case 2:
    case 5:
        return crHSplit;
    case 3:
    case 6:
        return crSizeAll;
    default:
        return crDefault;
    }
}

namespace {

// The kind a cursor beyond an edge gives in the band along it. leftTaken:
// the left pair's line is the one beyond (and nearer the edge); along: the
// pointer's coordinate along the edge; leftCross, rightCross: where the
// pairs' other lines cross it; lineKindLeft: the kind of the left line
// (1 volt, 2 time).
uint8_t EdgeHit(const THoverState& s, bool leftTaken, int along, int leftCross, int rightCross,
                uint8_t lineKindLeft) {
    const int t = s.Tolerance;
    const uint8_t lineKindRight = lineKindLeft + 3;
    if (leftTaken) {
        if (s.SmallCursors) return 3;
        return along != rightCross && Near(along, leftCross, t) ? 3 : lineKindLeft;
    }
    if (s.SmallCursors) return 6;
    return Near(along, rightCross, t) ? 6 : lineKindRight;
}

// Whether the left line is taken: it lies beyond the edge and the right one
// does not, or lies nearer the edge (lowerIsNearer: the smaller value is
// nearer); a tie takes the left.
bool LeftIsNearer(bool leftBeyond, bool rightBeyond, int left, int right, bool lowerIsNearer) {
    if (!leftBeyond) return false;
    if (!rightBeyond) return true;
    return lowerIsNearer ? !(right < left) : !(right > left);
}

} // namespace

THit ClassifyHover(const THoverState& s, int X, int Y) {
    const int w = s.Width, h = s.Height, t = s.Tolerance;
    uint8_t kind = 0;
    bool edge = true;
    // Cursors beyond the edges: top, bottom, left, right; the first band
    // that applies decides.
    const bool aboveL = s.LeftRow < 0, aboveR = s.RightRow < 0;
    const bool belowL = s.LeftRow > h - 1, belowR = s.RightRow > h - 1;
    const bool leftOfL = s.LeftCol < 0, leftOfR = s.RightCol < 0;
    const bool rightOfL = s.LeftCol > w - 1, rightOfR = s.RightCol > w - 1;
    if (!s.AutoTracking && Y < EdgeBand && (aboveL || aboveR)) {
        const bool left = LeftIsNearer(aboveL, aboveR, s.LeftRow, s.RightRow, false);
        kind = EdgeHit(s, left, X, s.LeftCol, s.RightCol, 1);
    } else if (!s.AutoTracking && Y > h - EdgeBand && (belowL || belowR)) {
        const bool left = LeftIsNearer(belowL, belowR, s.LeftRow, s.RightRow, true);
        kind = EdgeHit(s, left, X, s.LeftCol, s.RightCol, 1);
    } else if (X < EdgeBand && (leftOfL || leftOfR)) {
        const bool left = LeftIsNearer(leftOfL, leftOfR, s.LeftCol, s.RightCol, false);
        kind = EdgeHit(s, left, Y, s.LeftRow, s.RightRow, 2);
    } else if (X > w - EdgeBand && (rightOfL || rightOfR)) {
        const bool left = LeftIsNearer(rightOfL, rightOfR, s.LeftCol, s.RightCol, true);
        kind = EdgeHit(s, left, Y, s.LeftRow, s.RightRow, 2);
    } else {
        // The visible lines: time cursors first, the left pair first, but
        // a pointer exactly on the right time cursor takes that one.
        edge = false;
        const bool both = s.CursorType == ctHorizontalVertical;
        const bool crossAsTime = s.AutoTracking && !s.SmallCursors;
        if (X != s.RightCol && Near(X, s.LeftCol, t))
            kind = both && Near(Y, s.LeftRow, t) && !crossAsTime ? 3 : 2;
        else if (Near(X, s.RightCol, t))
            kind = both && Near(Y, s.RightRow, t) && !crossAsTime ? 6 : 5;
        else if (both && !s.AutoTracking && Near(Y, s.LeftRow, t))
            kind = 1;
        else if (both && !s.AutoTracking && Near(Y, s.RightRow, t))
            kind = 4;
    }
    if (s.SmallCursors) {
        // Only the crossings can be grabbed (while tracking, as their time
        // cursors).
        if (s.AutoTracking)
            kind = kind == 3 ? 2 : (kind == 6 ? 5 : 0);
        else if (!edge && kind != 3 && kind != 6)
            kind = 0;
    }
    return {kind, HitShape(kind)};
}

// ------------------------------------------------------------ positions

TVoltSampleModel::TVoltSampleModel() {
    nLeftRow = nPrevLeftRow = 10;
    nRightRow = nPrevRightRow = 20;
}

void TVoltSampleModel::SetRow(int& row, int& prevRow, Extended& value, int r) {
    if (r == row) return;
    prevRow = row;
    row = r;
    if (bVoltsFollowRows) RowToVolt(Scale(), r, value);
    DoRedraw();
    DoChanged();
}

void TVoltSampleModel::SetLeftCursorPosVert(int r) {
    SetRow(nLeftRow, nPrevLeftRow, LeftCursorVoltValue, r);
}

void TVoltSampleModel::SetRightCursorPosVert(int r) {
    SetRow(nRightRow, nPrevRightRow, RightCursorVoltValue, r);
}

void TVoltSampleModel::RowFromValue(Extended value, void (TVoltSampleModel::*setRow)(int)) {
    const bool follow = bVoltsFollowRows;
    bVoltsFollowRows = false;
    TAtExit restore{[&] { bVoltsFollowRows = follow; }};
    if (int row = 0; VoltToRow(Scale(), value, row)) (this->*setRow)(row);
}

void TVoltSampleModel::SetLeftCursorVoltValue(Extended value) {
    if (std::fabs(value - LeftCursorVoltValue) <= VoltEpsilon) return;
    LeftCursorVoltValue = value;
    RowFromValue(value, &TVoltSampleModel::SetLeftCursorPosVert);
}

void TVoltSampleModel::SetRightCursorVoltValue(Extended value) {
    if (std::fabs(value - RightCursorVoltValue) <= VoltEpsilon) return;
    RightCursorVoltValue = value;
    RowFromValue(value, &TVoltSampleModel::SetRightCursorPosVert);
}

void TVoltSampleModel::RowsFromVolts() {
    RowFromValue(LeftCursorVoltValue, &TVoltSampleModel::SetLeftCursorPosVert);
    RowFromValue(RightCursorVoltValue, &TVoltSampleModel::SetRightCursorPosVert);
}

void TVoltSampleModel::SetScale(Extended& field, Extended value) {
    if (std::fabs(value - field) <= VoltEpsilon) return;
    field = value;
    RowsFromVolts();
}

void TVoltSampleModel::SetGainFactorVert(Extended value) {
    SetScale(GainFactorVert, value);
}

void TVoltSampleModel::SetVoltOffsetVert(Extended value) {
    SetScale(VoltOffsetVert, value);
}

void TVoltSampleModel::SetSensitivity(Extended value) {
    SetScale(Sensitivity, value);
}

void TVoltSampleModel::UpdatePositions() {
    TSampleRangeModel::UpdatePositions();
    RowsFromVolts();
}

namespace {

int LimitTo(int v, int high) {
    return std::max(std::min(v, high), 0);
}

// A drag of the left time cursor (kind 2) or crossing (3).
uint8_t DragLeft(TVoltSampleModel& m, uint8_t kind, int X, int Y);
// The right time cursor (5) or crossing (6).
uint8_t DragRight(TVoltSampleModel& m, uint8_t kind, int X, int Y);

uint8_t DragLeft(TVoltSampleModel& m, uint8_t kind, int X, int Y) {
    uint8_t next = kind;
    int rh = 0, rv = 0;
    if (X == m.RightCursorPos) {
        X = m.RightCursorPos - 1;
    } else if (X > m.RightCursorPos) {
        // Pulled across the right cursor: the right pair steps on by one
        // sample and the pairs exchange.
        rh = m.RightCursorPos;
        rv = m.nRightRow;
        const int32_t last = m.SamplesTotal - 1;
        if (m.RightCursorSampleNr < last) m.SetRightCursorSampleNr(m.RightCursorSampleNr + 1);
        if (m.RightCursorSampleNr < last) {
            if (kind == 2) m.SetRightCursorPosVert(m.nLeftRow);
            next = kind + 3;
        }
        X = rh;
    }
    m.SetLeftCursorPos(LimitTo(X, m.Width - 2));
    if (next == kind) {
        if (kind == 3) m.SetLeftCursorPosVert(LimitTo(Y, m.Height - 2));
        return kind;
    }
    m.SetLeftCursorPosVert(rv);
    return DragRight(m, next, rh, Y);
}

uint8_t DragRight(TVoltSampleModel& m, uint8_t kind, int X, int Y) {
    uint8_t next = kind;
    int lh = 0, lv = 0;
    if (X == m.LeftCursorPos) {
        X = m.LeftCursorPos + 1;
    } else if (X < m.LeftCursorPos) {
        lh = m.LeftCursorPos;
        lv = m.nLeftRow;
        if (m.LeftCursorSampleNr > 0) m.SetLeftCursorSampleNr(m.LeftCursorSampleNr - 1);
        if (m.LeftCursorSampleNr > 0) {
            if (kind == 5) m.SetLeftCursorPosVert(m.nRightRow);
            next = kind - 3;
        }
        X = lh;
    }
    m.SetRightCursorPos(LimitTo(X, m.Width - 2));
    if (next == kind) {
        if (kind == 6) m.SetRightCursorPosVert(LimitTo(Y, m.Height - 2));
        return kind;
    }
    m.SetRightCursorPosVert(lv);
    return DragLeft(m, next, lh, Y);
}

} // namespace

uint8_t DragStep(TVoltSampleModel& m, uint8_t kind, int X, int Y) {
    switch (kind) {
    case 1:
        m.SetLeftCursorPosVert(LimitTo(Y, m.Height - 2));
        return kind;
    case 4:
        m.SetRightCursorPosVert(LimitTo(Y, m.Height - 2));
        return kind;
    case 2:
    case 3:
        return DragLeft(m, kind, X, Y);
    case 5:
    case 6:
        return DragRight(m, kind, X, Y);
    default:
        return kind;
    }
}

// ------------------------------------------------------------ the control

TVoltSampleCursors::TVoltSampleCursors(TComponent* AOwner)
    : TSampleRangeCursors(AOwner, std::make_unique<TVoltSampleModel>()) {}

std::string TVoltSampleCursors::HiddenProperty(std::string_view name) {
    static constexpr std::string_view covered[] = {"LeftCursorPos", "RightCursorPos", "GainFactor",
                                                   "SamplesOffset", "SamplesTotal"};
    if (std::find(std::begin(covered), std::end(covered), name) != std::end(covered))
        return "Do not use this property";
    return TSampleRangeCursors::HiddenProperty(name);
}

void TVoltSampleCursors::SetCursorType(TCursorType value) {
    if (value == FCursorType) return;
    FCursorType = value;
    if (value == ctVertical) {
        FSmallCursors = false;
        FHitTolerance = 8;
    }
    Repaint();
}

void TVoltSampleCursors::SetDrawSmallCursors(bool value) {
    if (value == FSmallCursors) return;
    if (value && FCursorType != ctHorizontalVertical) return;
    FSmallCursors = value;
    FHitTolerance = value ? 16 : 8;
    Repaint();
}

void TVoltSampleCursors::SetVisible(bool value) {
    if (value == Visible()) return;
    TControl::SetVisible(value);
    if (value) Repaint();
}

// ------------------------------------------------------------ drawing

void TVoltSampleCursors::PaintHandler() {
    const TRangeModel& m = Model();
    if (m.nLeftRow != m.nPrevLeftRow || m.nRightRow != m.nPrevRightRow) return;
    TSampleRangeCursors::PaintHandler();
    FVoltCursorsNotDrawn = FDrawWholeNext;
}

void TVoltSampleCursors::DrawVoltLine(int crossX, int row) {
    const TLineSpan s = FSmallCursors ? ShortLineSpan(crossX, Width()) : FullLineSpan(Width());
    TCanvas* c = Canvas();
    c->MoveTo(s.From, row);
    c->LineTo(s.To, row);
}

void TVoltSampleCursors::DrawCross(int x, int y) {
    TCanvas* c = Canvas();
    c->MoveTo(x, y - 2);
    c->LineTo(x, y + 3);
    c->MoveTo(x - 2, y);
    c->LineTo(x + 3, y);
}

void TVoltSampleCursors::Paint() {
    TSampleRangeCursors::Paint(); // the time cursors
    // Without an XOR colour (no background pixel found yet) nothing is drawn.
    if (!Visible() || !Enabled() || !CanDraw() || !bXorColorValid() ||
        FCursorType != ctHorizontalVertical) {
        FVoltCursorsNotDrawn = true;
        return;
    }
    TVoltSampleModel& m = VoltModel();
    TCanvas* c = Canvas();
    const bool erase = !FVoltCursorsNotDrawn;
    c->Pen->Mode = pmXor;
    c->Pen->Color = FXorPenColor;
    if (erase) DrawVoltLine(FPrevCrossLeftX, m.nPrevLeftRow);
    DrawVoltLine(m.LeftCursorPos, m.nLeftRow);
    // The left cross in its own colour, the right one in the cursors'.
    c->Pen->Color = ColorToRGB(CursorColor()) ^ 0xFF7FFF;
    if (erase) DrawCross(FPrevCrossLeftX, m.nPrevLeftRow);
    DrawCross(m.LeftCursorPos, m.nLeftRow);
    c->Pen->Color = FXorPenColor;
    if (erase) DrawVoltLine(FPrevCrossRightX, m.nPrevRightRow);
    DrawVoltLine(m.RightCursorPos, m.nRightRow);
    if (erase) DrawCross(FPrevCrossRightX, m.nPrevRightRow);
    DrawCross(m.RightCursorPos, m.nRightRow);
    FPrevCrossLeftX = m.LeftCursorPos;
    m.nPrevLeftRow = m.nLeftRow;
    FPrevCrossRightX = m.RightCursorPos;
    m.nPrevRightRow = m.nRightRow;
    FVoltCursorsNotDrawn = false;
}

// ------------------------------------------------------------ mouse

void TVoltSampleCursors::ShowShape(TCursor shape) {
    SetCursor(shape);
    if (Visible() && OnMouseCursorShapeChange) OnMouseCursorShapeChange(this, shape);
}

void TVoltSampleCursors::MouseDown(TMouseButton Button, TShiftState, int, int) {
    if (!Enabled()) return;
    if (Button == mbLeft) {
        // A crossing is dragged without the pointer: the cross stands in.
        if (Cursor() == crSizeAll) Screen.SetCursor(crNone);
        FDragKind = FHitKind;
        if (FDragKind == 0) return;
        FSavedLeftHor = LeftCursorPosHor();
        FSavedLeftVert = LeftCursorPosVert();
        FSavedRightHor = RightCursorPosHor();
        FSavedRightVert = RightCursorPosVert();
    } else if (Button == mbRight && FDragKind != 0) {
        FDragKind = 0;
        Screen.SetCursor(crDefault);
        SetLeftCursorPosHor(FSavedLeftHor);
        SetLeftCursorPosVert(FSavedLeftVert);
        SetRightCursorPosHor(FSavedRightHor);
        SetRightCursorPosVert(FSavedRightVert);
    }
}

void TVoltSampleCursors::MouseMove(TShiftState, int X, int Y) {
    if (FDragKind != 0) {
        FDragKind = DragStep(VoltModel(), FDragKind, X, Y);
        return;
    }
    const TVoltSampleModel& m = VoltModel();
    THoverState s;
    s.Width = Width();
    s.Height = Height();
    s.LeftCol = m.LeftCursorPos;
    s.RightCol = m.RightCursorPos;
    s.LeftRow = m.nLeftRow;
    s.RightRow = m.nRightRow;
    s.Tolerance = FHitTolerance;
    s.CursorType = FCursorType;
    s.SmallCursors = FSmallCursors;
    s.AutoTracking = bAutoTracking;
    const THit hit = ClassifyHover(s, X, Y);
    FHitKind = hit.Kind;
    ShowShape(hit.Shape);
}

void TVoltSampleCursors::MouseUp(TMouseButton, TShiftState, int, int) {
    Screen.SetCursor(crDefault);
    if (FDragKind == 0) return;
    FDragKind = 0;
    ShowShape(crDefault);
    // Stepping the offset there and back puts each time cursor exactly on
    // its sample's column.
    SetSamplesOffsetHor(SamplesOffsetHor() + 1);
    SetSamplesOffsetHor(SamplesOffsetHor() - 1);
    DoChange();
}

// ------------------------------------------------------------ messages

void TVoltSampleCursors::WndProc(TMessage& Message) {
    if (Message.Msg == TGraphDisplay::ScopeResizedMessage()) {
        const int width = static_cast<int>(Message.WParam);
        const int height = static_cast<int>(Message.LParam);
        if (DisplayMode() == dmXY) {
            // In XY mode the "samples" are pixels: the cursors keep their
            // relative place.
            if (const int w = Width(); w != 0) {
                SetLeftCursorPosHor(RoundTo<int>(Extended(LeftCursorPosHor()) * width / w));
                SetRightCursorPosHor(RoundTo<int>(Extended(RightCursorPosHor()) * width / w));
            }
            SetSamplesTotalHor(width - 2);
        }
        SetBounds(Left(), Top(), width, height);
        UpdatePositions();
        Repaint();
    }
    TSampleRangeCursors::WndProc(Message);
}

} // namespace kardeno
