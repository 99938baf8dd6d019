// TDigitFloat: a row of segment cells (seg_8.h, dots.h) that shows a
// floating-point value, or a short text, like an LED read-out.
//
// Cells, by position: 1 the sign cell, 2 .. Total + 1 the digit cells (most
// significant first), 20 the decimal point (a TDotsSegment with only its
// bottom dot); 19 is the last possible digit, so Total (TotalNumberOfDigits,
// decimals included, sign excluded) is 1..18 and After
// (NumberOfDigitsAfterSeparator) always below Total. The row is sign, gap,
// digit, gap, digit ...; the decimal point goes into the gap before the
// first decimal.
//
// Number mode (Text empty): the value in fixed notation with After decimals
// ("." always); leading zeros hidden when EraseLeadingZeros, the sign next
// to the leading digit ("+" only with ShowPlusSign), and when the integer
// digits do not fit, the lowest of them with the sign and a left arrow in the
// sign cell at the far left (the overflow mark). NaN shows blank cells; an
// infinite value, or one too large for 18 digits, blank digits and the
// overflow mark. Text mode: the text's characters from the sign cell on,
// without the overflow mark of a value shown before.
//
// Value changes fire OnChange every time but redraw only when the value
// moved by at least 0.05 of the last digit's unit from the value last drawn
// (or to or from a value that is not finite); so a read-out fed on every
// measurement redraws only the cells whose character or visibility changed.
// The cells draw at once on the read-out's own canvas (its backing store):
// Paint draws positions 2 to 20 and the sign cell last, because the sign may
// stand on a blank digit's place; an update draws the changed cells in the
// same order.
//
// Layout: setting Width lays the cells out at the width's scale of the
// nominal 15-pixel cells and 4-pixel gaps; setting Height from the height
// (cells 0.625 of it wide); either fixes the other side. A size change from
// anywhere (SetBounds) runs both, width first. DigitWidth is only recorded.
//
// The number planning and the visibility limit are plain functions.
#pragma once

#include "components/dots.h"
#include "components/seg_8.h"
#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kardeno {

constexpr int MaxReadOutDigits = 18;
constexpr int SignCellPosition = 1;
constexpr int PointCellPosition = 20;

// What one digit cell shows.
struct TDigitCellPlan {
    char Value = ' ';
    bool Visible = false;
    friend bool operator==(const TDigitCellPlan&, const TDigitCellPlan&) = default;
};

// Number mode for one value: every digit cell, the sign cell and the point.
struct TNumberPlan {
    // Index p = position 2 .. Total + 1; the others stay unused.
    std::array<TDigitCellPlan, PointCellPosition> Cells{};
    char SignValue = '+';
    bool SignVisible = false;
    // 0: the sign stands at Left 0; p: at the Left of digit position p.
    int SignAt = 0;
    TArrowType SignArrow = atNone;
    bool PointVisible = false;
    // The point stands in the gap before this position (0 when hidden).
    int PointBefore = 0;
};

// The cells for value with total digits, after of them decimals (0 <= after
// < total <= 18).
TNumberPlan PlanNumber(Extended value, int total, int after, bool eraseLeadingZeros,
                       bool showPlusSign);

// The limit position m of Visible: digit cells above it follow Visible.
// From the value's shortest text and the place k of its "." (0: none):
// m = 0 without "."; else 20 - after - k, one more for a negative value;
// never below 0; 0 in text mode and for values that are not finite.
int VisibleLimit(Extended value, int after, bool textMode);

class TDigitFloat : public TCustomControl {
public:
    explicit TDigitFloat(TComponent* AOwner);
    ~TDigitFloat() override;
    const char* ClassName() const override { return "TDigitFloat"; }

    // --- what is shown
    Extended Value() const { return FValue; }
    // Equal values (NaN counts as equal to NaN) change nothing; others are
    // stored, redraw by the rule above and fire OnChange.
    void SetValue(Extended x);
    const std::string& Text() const { return FText; }
    // Not empty: shown instead of the value.
    void SetText(const std::string& s);
    // The value number mode last drew (the redraw rule measures from it).
    Extended DrawnValue() const { return FDrawnValue; }

    // --- the digits
    int TotalNumberOfDigits() const { return FTotal; }
    // 1..18 and above After; other values are ignored.
    void SetTotalNumberOfDigits(int n);
    int NumberOfDigitsAfterSeparator() const { return FAfter; }
    // Negative n is ignored; n of Total or more first raises Total by
    // n - After, and is ignored when that would pass 18.
    void SetNumberOfDigitsAfterSeparator(int n);
    // 10 raised to After.
    Extended Scale() const { return FScale; }
    uint16_t DigitWidth() const { return FDigitWidth; }
    // Recorded (at least 15) and the layout run again; it does not size
    // the cells.
    void SetDigitWidth(uint16_t w);
    bool EraseLeadingZeros() const { return FEraseLeadingZeros; }
    void SetEraseLeadingZeros(bool value);
    bool ShowPlusSign() const { return FShowPlusSign; }
    void SetShowPlusSign(bool value);

    // --- the cells' looks (each cell applies its own acceptance rules)
    // The first digit cell's; set on the sign and digit cells.
    bool SlashedZeros() const;
    void SetSlashedZeros(bool value);
    // The first digit cell's; set on the digit cells (the sign keeps its own).
    int LineWidth() const;
    void SetLineWidth(int v);
    // The sign cell's; set on every cell.
    TColor EnabledColor() const;
    void SetEnabledColor(TColor c);
    TColor DisabledColor() const;
    void SetDisabledColor(TColor c);
    // The read-out's own colour and every cell's background.
    TColor BackgroundColor() const { return Color(); }
    void SetBackgroundColor(TColor c);
    // The decimal point's; 0 and not settable while After is 0.
    uint16_t DotRadius() const;
    void SetDotRadius(uint16_t r);

    // --- platform state, with the cells (these hide TControl's)
    void SetEnabled(bool value);
    // Hiding hides the digit cells above VisibleLimit; showing a number
    // shows the cells its plan shows (erased leading zeros stay hidden), a
    // text all of them. The sign shows unless it is a "+" without
    // ShowPlusSign and without the overflow arrow; the point shows with
    // After (not for a value that is not finite).
    void SetVisible(bool value);
    // The layouts by width and by height (see above).
    void SetWidth(int v);
    void SetHeight(int v);

    // The cell at position 1..19 (nullptr for an empty position).
    TEightSegment* Digit(int position) const;
    TDotsSegment* DecimalPoint() const { return FPoint; }

    // The cells' OnMouseDown: the read-out's own mouse-down at the press in
    // read-out coordinates (nothing while the read-out is being created).
    void DigitMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    TNotifyEvent OnChange;

protected:
    // Positions 2 to 20, then the sign cell.
    void Paint() override;
    // The size message: width, then height (not while laying out).
    void WndProc(TMessage& Message) override;
    // Forgets cells freed from elsewhere.
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Runs change with the digit cells' drawing held, then draws the cells
    // that changed in Paint's order.
    void Redraw(const std::function<void()>& change);
    TEightSegment* NewDigitCell(int left, int width);
    void PlaceCells(int digitWidth, int gapWidth);
    void UpdateDigits();
    void ApplyText();
    void ApplyNumber();
    void SetPlatformSize(int width, int height);

    Extended FValue = 0;
    int FAfter = 0;
    int FTotal = 1;
    uint16_t FDigitWidth = 15;
    bool FEraseLeadingZeros = true;
    bool FShowPlusSign = false;
    std::string FText;
    // Positions 1..19; index 0 unused.
    std::array<TEightSegment*, PointCellPosition> FDigits{};
    TDotsSegment* FPoint = nullptr;
    bool FSizing = false;
    bool FLayingOut = false;
    Extended FScale = 1.0L;
    // The value number mode last drew (the redraw rule measures from it).
    Extended FDrawnValue = 0;
};

} // namespace kardeno
