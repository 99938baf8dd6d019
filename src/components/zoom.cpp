/*
 * Turns a rectangle dragged with the left button into display gains, offsets and a horizontal
 * start value. A press puts both corners on one point, each move shifts the second corner and
 * redraws the outline, and the release limits the corners to the box, runs ComputeZoom and calls
 * OnStopAdjust. The model setters only fill FModel, which is read at the release. Corners exist as
 * pixels and as fractions of the box: a resize derives pixels from fractions, a release fractions
 * from pixels. Erasing means drawing the old outline again, so the Prev fields must match what is
 * on the screen.
 */
#include "components/zoom.h"

#include "components/graph.h"
#include "platform/forms.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

// ------------------------------------------------------------ arithmetic

namespace {

// The horizontal value of column x (see the header).
Extended HorizontalValue(const TZoomModel& m, int x, int width) {
    // The share of the record before the trigger: 512 samples with 256 post samples give 50.
    // RecordLength and width are divisors in this function, and ComputeZoom calls it only when
    // both are nonzero.
    const Extended pre =
        (Extended(m.RecordLength) - m.PostSamples) / m.RecordLength * 100; // per cent
    // The steps work in samples times HorGain, and the last one divides the gain out again. With
    // the default model the right edge gives 100 - 50 = 50 per cent, then 5.12 x 50 = 256 samples,
    // then 10.24 microseconds at 25 MHz.
    Extended a = Extended(x) / width * 100 - pre * m.HorGain;
    a = Extended(m.RecordLength) / 100 * a;
    a = a + m.HorOffset * m.HorGain;
    // At a frequency of 0 the value stays a number of samples.
    if (m.SampleFrequency != 0) a = a * (1 / m.SampleFrequency);
    if (m.HorGain != 0) a = a / m.HorGain;
    return a;
}

} // namespace

void ComputeZoom(const TZoomModel& m, int width, int height, TZoomCorner& c1, TZoomCorner& c2,
                 TZoomResult& r) {
    TBoundedArray<Extended, 1, 4> vpd, centre;
    for (int i = 1; i <= 4; ++i) {
        // Both are divisors below; with either at 0 the channel counts 1 per division around 0.
        if (m.Gain[i] != 0 && m.Sensitivity[i] != 0) {
            vpd[i] = m.Sensitivity[i] / 4 * m.UnitsGain[i] / m.Gain[i];
            // A positive offset lowers the centre value: with Sensitivity 8, both gains 1 and
            // Offset 2, vpd is 2 and the centre is -2 / 8 x 2 x 4 = -2.
            centre[i] =
                (-m.Offset[i] / m.Sensitivity[i]) * vpd[i] * 4 + m.UnitsOffset[i] + m.DCLevel[i];
        } else {
            vpd[i] = 1;
            centre[i] = 0;
        }
    }
    if (height != 0) {
        // The display spans 8 divisions; 8 y is an integer product.
        for (int i = 1; i <= 4; ++i) {
            // Rows count downwards, hence the subtraction: in a box 400 high, row 100 gives 4 - 2
            // = 2 divisions above the centre.
            c1.rVolt[i] = (4 - Extended(8 * c1.Y) / height) * vpd[i] + centre[i];
            c2.rVolt[i] = (4 - Extended(8 * c2.Y) / height) * vpd[i] + centre[i];
        }
        if (m.XYMode && width != 0) {
            // Replaces the row value just stored for channel 1. The sign is turned because columns
            // grow towards higher values: column 0 is -4 divisions, the right edge +4.
            c1.rVolt[1] = -(4 - Extended(8 * c1.X) / width) * vpd[1] + centre[1];
            c2.rVolt[1] = -(4 - Extended(8 * c2.X) / width) * vpd[1] + centre[1];
        }
    }
    if (m.RecordLength != 0 && width != 0 && !m.XYMode) {
        c1.rHor = HorizontalValue(m, c1.X, width);
        c2.rHor = HorizontalValue(m, c2.X, width);
        // The limit is meant for seconds; a value left in samples is not touched.
        if (m.SampleFrequency != 0) {
            if (std::fabs(c1.rHor) < 1e-10L) c1.rHor = 0;
            if (std::fabs(c2.rHor) < 1e-10L) c2.rHor = 0;
        }
    }
    for (int i = 1; i <= 4; ++i) {
        const Extended u1 = c1.rVolt[i], u2 = c2.rVolt[i];
        // At gain 1 the display spans 2 x Sensitivity x UnitsGain, so the new gain is that span
        // over the selected one: 16 over a selection from 2 to 6 gives 4. Equal values would
        // divide by 0 and give 1.
        r.rZoomGain[i] = u1 != u2 ? 2 * m.Sensitivity[i] * m.UnitsGain[i] / std::fabs(u1 - u2) : 1;
        switch (m.DeviceType) {
        case dtScope:
        case dtTrans:
            // Without a units gain there is no offset to work out: it stays.
            if (m.UnitsGain[i] == 0) break;
            // The middle of the selection, less units offset and DC level, goes to the centre row.
            // For 2 to 6 at gain 4 this is -(4 x 4) = -16, and the centre formula above turns -16
            // at gain 4 back into 4.
            r.rZoomOffset[i] = -(((u1 - m.UnitsOffset[i] - m.DCLevel[i]) +
                                  (u2 - m.UnitsOffset[i] - m.DCLevel[i])) /
                                 2) *
                               r.rZoomGain[i] / m.UnitsGain[i];
            break;
        case dtSpectrum:
            r.rZoomOffset[i] = -(u2 > u1 ? u1 : u2) * r.rZoomGain[i];
            break;
        default:
            break;
        }
    }
    const Extended h1 = c1.rHor, h2 = c2.rHor;
    // The smaller value is the left edge, whichever way the user dragged.
    r.rZoomStart = h2 > h1 ? h1 : h2;
    // Duration of the record over that of the selection: 512 samples at 25 MHz last 20.48
    // microseconds, so a selection of 5.12 microseconds gives 4.
    r.rZoomHorGain = m.SampleFrequency != 0 && h1 != h2
                         ? (m.RecordLength / m.SampleFrequency) / std::fabs(h1 - h2)
                         : 1;
}

void PlaceCorner(TZoomCorner& corner, int width, int height) {
    // The inverse of TakeFractions. The Prev fields stay, as they describe the outline drawn last.
    corner.Y = RoundTo<int>(height * corner.rFracY);
    corner.X = RoundTo<int>(width * corner.rFracX);
}

int MoveCornerCoordinate(int value, int delta, int limit) {
    const int moved = value + delta;
    // With a limit of 200 the result is 1 to 198: 150 + 60 stops at 198, 5 - 20 at 1.
    if (moved > 1 && moved < limit - 2) return moved;
    return moved >= limit - 2 ? limit - 2 : 1;
}

// ------------------------------------------------------------ the control

TZoomBox::TZoomBox(TComponent* AOwner) : TPaintBox(AOwner) {
    SetConstraints({MinZoomWidth, MinZoomHeight, 0, 0});
    Canvas()->Pen->Mode = pmXor;
    const int w = Width(), h = Height();
    // Both corners start on the same point, three quarters across and one quarter down, so there
    // is no selection yet.
    FCorner1.X = RoundTo<int>(Extended(3) * w / 4);
    FCorner1.Y = RoundTo<int>(Extended(h) / 4);
    // Without a size the fractions stay 0, and the next PlaceCorners puts both corners at the top
    // left.
    if (w != 0 && h != 0) {
        FCorner1.rFracX = Extended(FCorner1.X) / w;
        FCorner1.rFracY = Extended(FCorner1.Y) / h;
    }
    FCorner2 = FCorner1;
}

const std::vector<std::string_view>& TZoomBox::HiddenPanelProperties() {
    static const std::vector<std::string_view> names{
        "Alignment", "BevelInner",  "BevelOuter",  "BevelWidth", "BorderStyle", "BorderWidth",
        "Caption",   "Color",       "Ctl3D",       "DragCursor", "DragMode",    "Font",
        "Locked",    "ParentColor", "ParentCtl3D", "ParentFont", "TabOrder",    "TabStop"};
    return names;
}

std::string TZoomBox::HiddenProperty(std::string_view name) {
    const auto& names = HiddenPanelProperties();
    return std::find(names.begin(), names.end(), name) != names.end() ? "nvt" : "";
}

// ------------------------------------------------------------ properties

void TZoomBox::SetWidth(int value) {
    if (value == Width() || value < MinZoomWidth) return;
    // The new size must be in force before PlaceCorners, which reads Width() and Height().
    TControl::SetWidth(value);
    PlaceCorners();
    Repaint();
}

void TZoomBox::SetHeight(int value) {
    if (value == Height() || value < MinZoomHeight) return;
    TControl::SetHeight(value);
    PlaceCorners();
    Repaint();
}

void TZoomBox::SetclFrontColor(TColor value) {
    if (value == FFrontColor) return;
    FFrontColor = value;
    // A full repaint is needed: DrawBox erases with the current colour, and XOR with a new colour
    // would not cancel an outline drawn in the old one.
    Repaint();
}

void TZoomBox::SetstrHintFirst(const std::string& value) {
    if (value == FHintFirst) return;
    FHintFirst = value;
    SetHint(FHintFirst);
}

void TZoomBox::SetstrHintSecond(const std::string& value) {
    if (value == FHintSecond) return;
    FHintSecond = value;
    SetHint(FHintFirst);
}

void TZoomBox::SetSampleFrequency(Extended value) {
    FModel.SampleFrequency = value;
}
void TZoomBox::SetRecordLength(int32_t value) {
    FModel.RecordLength = value;
}
void TZoomBox::SetPostSamples(int32_t value) {
    FModel.PostSamples = value;
}
void TZoomBox::SetHorGain(Extended value) {
    FModel.HorGain = value;
}
void TZoomBox::SetHorOffset(int32_t value) {
    FModel.HorOffset = value;
}
void TZoomBox::SetSensitivity(int ch, Extended value) {
    FModel.Sensitivity[ch] = value;
}
void TZoomBox::SetOffset(int ch, Extended value) {
    FModel.Offset[ch] = value;
}
void TZoomBox::SetDCLevel(int ch, Extended value) {
    FModel.DCLevel[ch] = value;
}
void TZoomBox::SetGain(int ch, Extended value) {
    FModel.Gain[ch] = value;
}
void TZoomBox::SetUnitsOffset(int ch, Extended value) {
    FModel.UnitsOffset[ch] = value;
}
void TZoomBox::SetUnitsGain(int ch, Extended value) {
    FModel.UnitsGain[ch] = value;
}
void TZoomBox::SetInverted(int ch, bool value) {
    FModel.Inverted[ch] = value;
}
void TZoomBox::SetXYMode(bool value) {
    FModel.XYMode = value;
}

// ------------------------------------------------------------ drawing

void TZoomBox::DrawBox() {
    TCanvas* c = Canvas();
    c->Pen->Color = ColorToRGB(FFrontColor);
    c->Pen->Style = psDot;
    c->Brush->Color = clBlack; // under XOR the inside stays as it is
    c->Brush->Style = bsSolid;
    // XOR with the same colour and corners restores the picture. After a Paint the old outline is
    // already gone, and drawing it here would bring it back.
    if (!FNothingToErase)
        c->Rectangle(FCorner1.PrevX, FCorner1.PrevY, FCorner2.PrevX, FCorner2.PrevY);
    c->Rectangle(FCorner1.X, FCorner1.Y, FCorner2.X, FCorner2.Y);
    FCorner1.PrevX = FCorner1.X;
    FCorner1.PrevY = FCorner1.Y;
    FCorner2.PrevX = FCorner2.X;
    FCorner2.PrevY = FCorner2.Y;
    FNothingToErase = false;
}

void TZoomBox::Paint() {
    // Comes first, because the outline is combined with whatever this draws.
    TPaintBox::Paint();
    FNothingToErase = true; // the graph beneath was just drawn again
    DrawBox();
}

void TZoomBox::PlaceCorners() {
    PlaceCorner(FCorner1, Width(), Height());
    PlaceCorner(FCorner2, Width(), Height());
}

void TZoomBox::TakeFractions() {
    const int w = Width(), h = Height();
    // Keeps the previous fractions, so the corners find their place again once the box has a size.
    if (w == 0 || h == 0) return;
    for (TZoomCorner* c : {&FCorner1, &FCorner2}) {
        c->rFracY = Extended(c->Y) / h;
        c->rFracX = Extended(c->X) / w;
    }
}

// ------------------------------------------------------------ mouse

void TZoomBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft) {
        TPaintBox::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (OnStartAdjust) OnStartAdjust(this);
    FDragging = true;
    Screen.SetCursor(crNone); // the moving corner stands in for the pointer
    SetHint(FHintSecond);
    FLastMouseX = X;
    FLastMouseY = Y;
    // The Prev fields keep the former outline, which the first DrawBox of the drag then removes.
    FCorner1.X = FCorner2.X = X;
    FCorner1.Y = FCorner2.Y = Y;
}

void TZoomBox::MouseMove(TShiftState Shift, int X, int Y) {
    TPaintBox::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // The corner follows the mouse displacement, not its position. In a box 200 wide, a pointer
    // going from 190 to 240 leaves the corner at 198, and going back to 230 moves it to 188 at
    // once.
    FCorner2.X = MoveCornerCoordinate(FCorner2.X, X - FLastMouseX, Width());
    FCorner2.Y = MoveCornerCoordinate(FCorner2.Y, Y - FLastMouseY, Height());
    // The rectangle does not collapse to a line, but at the top or left edge.
    if (FCorner2.Y == FCorner1.Y && FCorner1.Y > 2) --FCorner2.Y;
    if (FCorner2.X == FCorner1.X && FCorner1.X > 2) --FCorner2.X;
    DrawBox();
    FLastMouseX = X;
    FLastMouseY = Y;
}

void TZoomBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft) {
        TPaintBox::MouseUp(Button, Shift, X, Y);
        return;
    }
    // A release without a drag (a press elsewhere) would zoom to a stale
    // rectangle: it does nothing.
    if (!FDragging) return;
    Screen.SetCursor(crDefault);
    FDragging = false;
    SetHint(FHintFirst);
    const int w = Width(), h = Height();
    // The release point replaces the corner that MouseMove tracked, along with any distance that
    // had built up between them.
    FCorner2.X = X;
    FCorner2.Y = Y;
    // The full width and height are allowed here, unlike during the drag, so a selection can reach
    // the very edge of the display.
    FCorner1.Y = std::max(std::min(FCorner1.Y, h), 0);
    FCorner1.X = std::max(std::min(FCorner1.X, w), 0);
    FCorner2.Y = std::max(std::min(FCorner2.Y, h), 0);
    FCorner2.X = std::max(std::min(FCorner2.X, w), 0);
    TakeFractions();
    // DeviceType is a public member outside FModel, so it is copied before each computation.
    FModel.DeviceType = DeviceType;
    ComputeZoom(FModel, w, h, FCorner1, FCorner2, FResult);
    // The handler still finds the selection in both corners; they collapse only afterwards.
    if (OnStopAdjust) OnStopAdjust(this);
    // Collapse onto the release point. The last outline stays: the window
    // hides the box, which redraws the graph beneath.
    for (TZoomCorner* c : {&FCorner1, &FCorner2}) {
        c->X = c->PrevX = X;
        c->Y = c->PrevY = Y;
    }
    // Taken again, so that a later resize places the corners from the release point and not from
    // the old selection.
    TakeFractions();
}

// ------------------------------------------------------------ messages

void TZoomBox::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SIZE) {
        // The base setters are used because those of this class would place the corners and
        // repaint for each dimension; here both happen once, at the end.
        if (Height() < MinZoomHeight) TControl::SetHeight(MinZoomHeight);
        if (Width() < MinZoomWidth) TControl::SetWidth(MinZoomWidth);
        TPaintBox::WndProc(Message);
        PlaceCorners();
        Repaint();
        return;
    }
    // The identifier comes from a call, so it is compared at run time. The message still goes on
    // to the base class.
    if (Message.Msg == TGraphDisplay::ScopeResizedMessage()) PlaceCorners();
    TPaintBox::WndProc(Message);
}

} // namespace kardeno
