// The zoom box: a transparent layer over the graph on which the user drags a
// rectangle. While it is dragged the rectangle shows as a dotted XOR outline;
// at the release the box works out the settings that make the selection
// fill the whole display (horizontal gain and start value, per channel a
// vertical gain and offset) and fires OnStopAdjust. The window reads the
// results, writes them into its settings and hides the box again.
//
// Geometry: the display spans 8 vertical divisions, 4 above and 4 below its
// centre row; a corner at row y of a box H high reads, on channel i,
// (4 - 8 y / H) x vpd + c, with vpd = Sensitivity / 4 x UnitsGain / Gain
// volts (user units) per division and c the value at the centre row. The
// horizontal value of column x of a box W wide is the time in seconds from
// the trigger sample to the sample shown there:
// (HorOffset + x / W x RecordLength / HorGain - (RecordLength - PostSamples))
// / SampleFrequency.
//
// The box never becomes smaller than 200 x 150 pixels. It draws on the
// graph's backing image with a canvas of its own whose pen is XOR for its
// whole life, so drawing the same rectangle twice leaves the picture as it
// was. It shows and hides at the window's word; during a drag it hides the
// screen pointer.
#pragma once

#include "core/global.h"
#include "platform/extctrls.h"
#include "platform/sysutils.h"

#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ arithmetic

constexpr int MinZoomWidth = 200;
constexpr int MinZoomHeight = 150;

// What the window pushes into the box: the displayed record and, per channel
// 1..4, the vertical settings.
struct TZoomModel {
    Extended SampleFrequency = 25000000;
    int32_t RecordLength = 512;
    int32_t PostSamples = 256;
    Extended HorGain = 1;
    int32_t HorOffset = 0;
    TBoundedArray<Extended, 1, 4> Sensitivity{{8, 8, 8, 8}};
    TBoundedArray<Extended, 1, 4> Offset{};
    TBoundedArray<Extended, 1, 4> DCLevel{};
    TBoundedArray<Extended, 1, 4> Gain{{1, 1, 1, 1}};
    // Kept for the window; the computation does not read it.
    TBoundedArray<bool, 1, 4> Inverted{};
    TBoundedArray<Extended, 1, 4> UnitsOffset{};
    TBoundedArray<Extended, 1, 4> UnitsGain{{1, 1, 1, 1}};
    // Channel 1 runs horizontally; there are no horizontal results.
    bool XYMode = false;
    // Selects the offset rule: dtScope and dtTrans centre the band,
    // dtSpectrum puts its lower edge on the bottom; others keep the offsets.
    TDeviceType DeviceType = dtScope;
};

// One corner of the rectangle.
struct TZoomCorner {
    int X = 0;
    int Y = 0;
    // Where the corner stood when the rectangle was drawn last.
    int PrevX = 0;
    int PrevY = 0;
    // X / Width and Y / Height, so that the corner keeps its place when the
    // box is resized.
    Extended rFracX = 0;
    Extended rFracY = 0;
    // The horizontal value at the corner's column (seconds from the trigger).
    Extended rHor = 0;
    // Per channel the value, in user units, at the corner's row.
    TBoundedArray<Extended, 1, 4> rVolt{};
};

// What the window applies after a zoom.
struct TZoomResult {
    // The horizontal value of the selection's left edge.
    Extended rZoomStart = 0;
    // The gain that makes the selection's width fill the display.
    Extended rZoomHorGain = 0;
    TBoundedArray<Extended, 1, 4> rZoomOffset{};
    TBoundedArray<Extended, 1, 4> rZoomGain{};
};

// Works out the corners' values and the results for a box width x height.
// A height of 0 keeps the corners' volt values of the previous zoom; XY mode,
// a zero record length or width keep their horizontal values (the horizontal
// results are then not to be used). Horizontal values below 1e-10 in
// magnitude become 0. A channel whose UnitsGain is 0 keeps its offset under
// the dtScope/dtTrans rule.
void ComputeZoom(const TZoomModel& model, int width, int height, TZoomCorner& corner1,
                 TZoomCorner& corner2, TZoomResult& result);

// Places a corner from its fractions: the nearest pixel of width x rFracX
// and height x rFracY.
void PlaceCorner(TZoomCorner& corner, int width, int height);

// The moving corner's new coordinate after a mouse displacement: value +
// delta when that lies strictly between 1 and limit - 2, else the nearer of
// the two.
int MoveCornerCoordinate(int value, int delta, int limit);

// ------------------------------------------------------------ the control

class TZoomBox : public TPaintBox {
public:
    explicit TZoomBox(TComponent* AOwner);
    const char* ClassName() const override { return "TZoomBox"; }

    // Values equal to the current one, a width below 200 and a height below
    // 150 are ignored; otherwise the size is applied, the corners placed
    // again from their fractions and the box repainted.
    void SetWidth(int value);
    void SetHeight(int value);

    TColor clFrontColor() const { return FFrontColor; }
    // A different colour is stored and repainted.
    void SetclFrontColor(TColor value);
    // The hint while no drag is under way; setting it sets Hint.
    const std::string& strHintFirst() const { return FHintFirst; }
    void SetstrHintFirst(const std::string& value);
    // The hint while dragging; setting it sets Hint to strHintFirst.
    const std::string& strHintSecond() const { return FHintSecond; }
    void SetstrHintSecond(const std::string& value);

    // --- the model, pushed by the window whenever its settings change;
    // each stores a different value, none repaints or fires an event.
    // Channels are 1..4 (ERangeError otherwise).
    const TZoomModel& Model() const { return FModel; }
    void SetSampleFrequency(Extended value);
    void SetRecordLength(int32_t value);
    void SetPostSamples(int32_t value);
    void SetHorGain(Extended value);
    void SetHorOffset(int32_t value);
    void SetSensitivity(int ch, Extended value);
    void SetOffset(int ch, Extended value);
    void SetDCLevel(int ch, Extended value);
    void SetGain(int ch, Extended value);
    void SetUnitsOffset(int ch, Extended value);
    void SetUnitsGain(int ch, Extended value);
    void SetInverted(int ch, bool value);
    void SetXYMode(bool value);
    // Written by the owning window: dtScope, dtTrans or dtSpectrum.
    TDeviceType DeviceType = dtScope;

    // --- results, read in the OnStopAdjust handler
    Extended rZoomStart() const { return FResult.rZoomStart; }
    Extended rZoomHorGain() const { return FResult.rZoomHorGain; }
    Extended rZoomOffset(int ch) const { return FResult.rZoomOffset[ch]; }
    Extended rZoomGain(int ch) const { return FResult.rZoomGain[ch]; }

    // A drag begins (before anything changes) and ends (after the results
    // are computed).
    TNotifyEvent OnStartAdjust;
    TNotifyEvent OnStopAdjust;

    // --- state, for inspection
    const TZoomCorner& Corner1() const { return FCorner1; }
    const TZoomCorner& Corner2() const { return FCorner2; }
    bool bDragging() const { return FDragging; }
    bool bNothingToErase() const { return FNothingToErase; }

    // Draws the rectangle between the corners, first removing the one drawn
    // last unless there is nothing to erase.
    void DrawBox();
    // Places both corners from their fractions.
    void PlaceCorners();

    // The panel properties hidden from the designer read "nvt"; other names
    // read "".
    static const std::vector<std::string_view>& HiddenPanelProperties();
    static std::string HiddenProperty(std::string_view name);

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // Both corners' fractions from their pixels (when the box has a size).
    void TakeFractions();

    bool FNothingToErase = true;
    int FLastMouseX = 0;
    int FLastMouseY = 0;
    bool FDragging = false;
    TColor FFrontColor = clWhite;
    std::string FHintFirst;
    std::string FHintSecond;
    TZoomModel FModel;
    TZoomCorner FCorner1;
    TZoomCorner FCorner2;
    TZoomResult FResult;
};

} // namespace kardeno
