// The trigger symbol: the narrow strip beside the graph that marks one
// channel's trigger at the rows where its values lie on the graph.
//
// It shows the trigger level and the hysteresis band (edge kinds) or the two
// edges of a trigger window, with a glyph per kind: a step with an arrow for
// the rising and falling edge, two triangles for inside and outside the
// window, the letters TV with L, Fo or Fe for the TV kinds, and an A above or
// below the band while the level is automatic. In volts the band is
// [rLevel - rHysteresis, rLevel] for tkRising and the window kinds and
// [rLevel, rLevel + rHysteresis] for tkFalling; on an inverted channel the
// picture of the other edge is shown.
//
// Rows, with h2 = Height div 2, sensitivity S (the input range in volts),
// display gain G, display offset O and sigma = -1 when inverted, else +1:
//   row(v)   = round((-sigma v G - O) / S h2 + h2)
//   value(r) = -sigma ((r - h2) S / h2 + O) / G
// TopRow and BottomRow are the rows of +-S, one row inside. The level in
// instrument steps is round(rLevel / S HalfRange + HalfRange), the
// hysteresis round(rHysteresis / S HalfRange), HalfRange = 2^bits / 2 - 1.
// While S or G is 0 the rows and steps stay as they were and the strip takes
// no drag.
//
// The user drags the level, the hysteresis, one window edge or the whole
// window (the hover before the press chose which: DragKind), turns the wheel
// (the level; with Shift the hysteresis; 10 rows a notch) or double-clicks to
// switch between the kinds of a pair. A left press withholds the popup menu
// until the release; the release puts the pointer back on what was dragged.
//
// The composite display tells the strip about a new size with the registered
// message "WM_TRIGGERRESIZE". The drawing of the glyph goes at once into the
// backing store; the glyph erases its old rows first, a full repaint fills
// the whole strip with clBackColor.
#pragma once

#include "components/adjust.h"
#include "core/global.h"
#include "platform/controls.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ arithmetic

// The channel's scale as the symbol maps it onto its rows.
struct TTrigScale {
    Extended Sensitivity = 5;
    Extended Gain = 2;
    Extended Offset = 1;
    bool Inverted = false;
    int32_t Height = 0;
    // Rows can be computed (S and G not 0).
    bool Usable() const { return Sensitivity != 0 && Gain != 0; }
    // Rows can be turned back into values (also h2 not 0).
    bool Reversible() const { return Usable() && Height / 2 != 0; }
};

int32_t TrigRowOfValue(const TTrigScale& scale, Extended value);
Extended TrigValueOfRow(const TTrigScale& scale, int32_t row);
// The hysteresis in rows, and back from the band's rows.
int32_t TrigHystRows(const TTrigScale& scale, Extended hysteresis);
Extended TrigHystOfRows(const TTrigScale& scale, int32_t upper, int32_t lower);

// round(2^bits / 2 - 1): 127 for 8 bits, 32767 for 16.
uint16_t TrigHalfRange(uint16_t bits);
int32_t TrigLevelSteps(Extended level, Extended sensitivity, uint16_t halfRange);
int32_t TrigHystSteps(Extended hysteresis, Extended sensitivity, uint16_t halfRange);

// Whether the level lies on the upper row of the band: tkRising normal and
// tkFalling inverted. The wheel takes every other kind as level on the lower
// row.
bool TrigLevelOnUpperRow(TTrigKind kind, bool inverted);
// The edge and window kinds, the TV kinds.
bool TrigEdgeKind(TTrigKind kind);
bool TrigWindowKind(TTrigKind kind);
bool TrigTVKind(TTrigKind kind);

struct TTrigRows {
    int32_t Top = 0;
    int32_t Bottom = 0;
    int32_t Upper = 0;
    int32_t Lower = 0;
    friend bool operator==(const TTrigRows&, const TTrigRows&) = default;
};
// The rows for a level and hysteresis: TopRow and BottomRow, then the band
// by kind (TV kinds keep the band of rows), the band held inside the range.
// An unusable scale keeps rows as they are.
TTrigRows CalcTrigRows(TTrigRows rows, const TTrigScale& scale, TTrigKind kind, Extended level,
                       Extended hysteresis);

// The rows after a drag of DragKind (1 level, 2 hysteresis, 3 and 5 a window
// edge, 4 the whole window) by d rows upwards (last y - y), each row kept
// inside its limits; levelOnUpper tells the edge kinds (DragKind 1 and 2)
// apart, inverted the window kinds.
TTrigRows DragTrigRows(TTrigRows rows, int dragKind, bool levelOnUpper, bool inverted, int32_t d);
// The wheel: the level row (or with hysteresis the band's other row) moved
// by round(delta / 12) rows upwards with the limits of drag 1 (2).
TTrigRows WheelTrigRows(TTrigRows rows, bool levelOnUpper, bool hysteresis, int delta);

// What a hover over row y chooses.
enum class TTrigHint { None, Level, Hyst };
struct TTrigHover {
    bool Changes = true; // false for the TV kinds: nothing changes
    uint8_t DragKind = 0;
    TCursor Cursor = crDefault;
    TTrigHint Hint = TTrigHint::None;
    friend bool operator==(const TTrigHover&, const TTrigHover&) = default;
};
TTrigHover TrigHoverAt(TTrigKind kind, bool inverted, bool autoLevel, int32_t upper, int32_t lower,
                       int y);

// Whether a change of kind stays within a pair that shares its picture's
// place (rising and falling, the window kinds, the two TV fields).
bool TrigSamePair(TTrigKind a, TTrigKind b);
// The Kind a double click switches to: rising and falling, inside and
// outside window, TV line, odd field, even field; others stay.
TTrigKind TrigDoubleClickKind(TTrigKind kind);

// One drawing of the glyph.
struct TTrigGlyph {
    TTrigKind Kind = tkRising;
    bool Inverted = false;
    bool AutoLevel = false;
    int Width = 8;
    int Height = 0;
    int32_t Upper = 0;
    int32_t Lower = 0;
    int32_t PrevUpper = 0; // the rows of the last drawing, erased first
    int32_t PrevLower = 0;
    TColor Front = clWhite;
    TColor Back = clBlack;
};
// Draws the glyph of the kind (nothing for kinds after tkTVFieldEven) and
// the auto-level mark; does not fill the background.
void DrawTrigGlyph(TCanvas* canvas, const TTrigGlyph& glyph);

// ------------------------------------------------------------ the control

class TTrigSymbol : public TCustomControl {
public:
    explicit TTrigSymbol(TComponent* AOwner);
    ~TTrigSymbol() override;
    const char* ClassName() const override { return "TTrigSymbol"; }

    // Kinds after tkTVFieldEven are not taken, but still notify.
    TTrigKind Kind() const { return FKind; }
    void SetKind(TTrigKind value);
    TColor clFrontColor() const { return FFrontColor; }
    void SetclFrontColor(TColor value);
    TColor clBackColor() const { return FBackColor; }
    void SetclBackColor(TColor value);
    // Volts; ignored while the sensitivity is 0.
    Extended rLevel() const { return FLevel; }
    void SetrLevel(Extended value);
    Extended rHysteresis() const { return FHysteresis; }
    void SetrHysteresis(Extended value);
    // HintLevel is also the control's hint.
    const std::string& HintLevel() const { return FHintLevel; }
    void SetHintLevel(const std::string& value);
    const std::string& HintHyst() const { return FHintHyst; }
    void SetHintHyst(const std::string& value);
    uint16_t wResolution() const { return FResolution; }
    void SetwResolution(uint16_t value);
    uint16_t HalfRange() const { return FHalfRange; }
    // Holds back the repaints of the setters (the caller repaints once).
    bool bHoldRePaint() const { return FHoldRePaint; }
    void SetbHoldRePaint(bool value) { FHoldRePaint = value; }
    bool bAutoLevel() const { return FAutoLevel; }

    // The level and hysteresis in instrument steps.
    int32_t lLevelSteps = 127;
    int32_t lHystSteps = 16;

    // --- the channel's scale
    // Rescales rLevel and rHysteresis so that their steps stay.
    void SetSensitivity(Extended value);
    void SetOffset(Extended value);
    // Draws at once.
    void SetGain(Extended value);
    void SetInverted(bool value);
    void SetAutoLevel(bool value);
    Extended Sensitivity() const { return FScale.Sensitivity; }
    Extended Offset() const { return FScale.Offset; }
    Extended Gain() const { return FScale.Gain; }
    bool Inverted() const { return FScale.Inverted; }

    int32_t TopRow() const { return FRows.Top; }
    int32_t BottomRow() const { return FRows.Bottom; }
    int32_t UpperRow() const { return FRows.Upper; }
    int32_t LowerRow() const { return FRows.Lower; }
    uint8_t DragKind() const { return FDragKind; }

    // The rows from the values, the size and the kind.
    void CalcRows();
    // The steps from the values; repaints unless held and notifies.
    void RecalcSteps();

    // --- the change protocol
    void DisableOnChange();
    void EnableOnChange();
    void NotifyChange();
    bool ChangePending() const { return FNotice.Pending(); }
    TNotifyEvent OnChange;

    // The control properties hidden from the designer read "nvt"; other
    // names read "".
    static const std::vector<std::string_view>& HiddenControlProperties();
    static std::string HiddenProperty(std::string_view name);
    // The registered number of "WM_TRIGGERRESIZE".
    static UINT TriggerResizeMessage();

    // "WM_TRIGGERRESIZE" recomputes the rows and repaints; WM_SIZE also.
    void WndProc(TMessage& Message) override;

protected:
    // A full repaint: the strip in clBackColor, then the glyph.
    void Paint() override;
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseEnter() override;
    void MouseLeave() override;
    LRESULT DefaultDialogCode() const override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Changed();
    // The drawing of Paint, at once into the store (only while visible).
    void DrawNow();
    void RepaintUnlessHeld();
    bool LevelOnUpper() const { return TrigLevelOnUpperRow(FKind, FScale.Inverted); }
    TTrigScale Scale() const;
    // The new rows of a drag or wheel turn become the values.
    void LevelFromRow(int32_t row);
    void HystFromRows();
    void WindowFromRows();

    bool FPressed = false;
    bool FDoubleClicked = false;
    int32_t FLastY = 0;
    bool FClearAll = true;
    TChangeNotice FNotice{false, false};
    int32_t FGrabOffset = 0;
    uint8_t FDragKind = 0;
    uint16_t FHalfRange = 127;
    int32_t FPrevUpper = 0;
    int32_t FPrevLower = 0;
    TTrigRows FRows;
    TPopupHold FPopupHold;
    TTrigKind FKind = tkRising;
    TColor FFrontColor = clWhite;
    TColor FBackColor = clBlack;
    bool FAutoLevel = false;
    Extended FLevel = 1;
    Extended FHysteresis = 1;
    std::string FHintLevel;
    std::string FHintHyst;
    uint16_t FResolution = 8;
    TTrigScale FScale; // Height follows the control's
    bool FHoldRePaint = false;
};

} // namespace kardeno
