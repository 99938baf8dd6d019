/*
 * Turns a number or a short text into a row of segment cells. PlanNumber works out characters,
 * visibility, sign and point position without touching a cell; ApplyNumber copies that plan into
 * the cells, while ApplyText writes the characters straight in. Both run inside Redraw, which
 * holds the cells' drawing during the change and then draws those that changed. Layout by width or
 * height places the row first and then updates the digits, since sign and point are positioned
 * from the digit cells.
 */
#include "components/digfloat.h"

#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kardeno {

namespace {

bool Finite(Extended x) {
    return std::isfinite(x);
}

// NaN differs from itself under ==, so the second test keeps SetValue from firing OnChange each
// time NaN is set again.
bool SameValue(Extended a, Extended b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// ------------------------------------------------------------- the planning

TNumberPlan PlanNumber(Extended value, int total, int after, bool erase, bool plus) {
    TNumberPlan plan;
    auto cell = [&](int p) -> TDigitCellPlan& { return plan.Cells[static_cast<size_t>(p)]; };
    std::string s = Finite(value) ? FloatToStrF(value, ffFixed, 18, after) : std::string();
    // Not a number, infinite, or beyond 18 integer digits (the text turns
    // scientific): no characters come from the text. Blank digits; NaN a
    // blank sign, the others the overflow mark.
    if (!Finite(value) || s.find('E') != std::string::npos) {
        for (int p = 2; p <= total + 1; ++p)
            cell(p) = {' ', true};
        plan.SignAt = 0;
        plan.SignVisible = true;
        plan.SignValue = std::isnan(value) ? ' ' : value < 0 ? '-' : '+';
        plan.SignArrow = std::isnan(value) ? atNone : atLeft;
        return plan;
    }
    std::string decimals;
    if (after > 0) {
        const size_t dot = s.find('.');
        decimals = s.substr(dot + 1);
        s.resize(dot);
    }
    // The text's sign: a value that rounds to zero is written without one.
    const bool negative = s[0] == '-';
    // q counts the characters of s still to be placed, taken from the right. With total = 5, after
    // = 2, erase on and "-12", position 4 gets '2', position 3 gets '1', and at position 2 only
    // the minus is left, so the sign stands there over a hidden zero.
    int q = static_cast<int>(s.size());
    for (int p = total + 1 - after; p >= 2; --p) {
        if (q == 0) {
            cell(p) = {'0', !erase};
        } else if (q == 1 && negative) {
            cell(p) = {'0', !erase};
            plan.SignValue = '-';
            plan.SignVisible = true;
            plan.SignAt = erase ? p : 0;
            q = 0;
        } else {
            cell(p) = {s[static_cast<size_t>(q - 1)], true};
            if (q == 1) {
                plan.SignValue = '+';
                plan.SignVisible = plus;
                // The leading digit has just been placed; the sign goes on the hidden cell left of
                // it. At p == 2 there is none, so the sign keeps its own place at Left 0, as it
                // does when leading zeros show.
                plan.SignAt = !erase || p == 2 ? 0 : p - 1;
            }
            --q;
        }
    }
    if (q > 0) {
        // Characters left over: the overflow mark, or only the minus sign.
        plan.SignAt = 0;
        plan.SignValue = negative ? '-' : '+';
        plan.SignVisible = true;
        // A lone minus means that the digits fitted: "-12" in two cells leaves q at 1 and gets no
        // arrow. "123" also leaves 1 and "-123" leaves 2; both lost digits, so both get the arrow.
        plan.SignArrow = negative && q == 1 ? atNone : atLeft;
    }
    if (after > 0) {
        plan.PointVisible = true;
        plan.PointBefore = total + 2 - after;
        for (int i = 0; i < after && i < static_cast<int>(decimals.size()); ++i)
            cell(plan.PointBefore + i) = {decimals[static_cast<size_t>(i)], true};
    }
    return plan;
}

int VisibleLimit(Extended value, int after, bool textMode) {
    if (textMode || !Finite(value)) return 0;
    const std::string s = FloatToStr(value);
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return 0;
    // k counts from 1 and includes a minus sign, which the 21 makes up for: with after = 1, 12.5
    // gives 20 - 1 - 3 = 16 and -12.5 gives 21 - 1 - 4 = 16.
    const int k = static_cast<int>(dot) + 1;
    const int m = (value < 0 ? 21 : 20) - after - k;
    return std::max(m, 0);
}

// ------------------------------------------------------------- the read-out

TDigitFloat::TDigitFloat(TComponent* AOwner) : TCustomControl(AOwner) {
    SetCreating(true);
    // Cells draw straight into the backing store; every draw asks for the
    // store to reach the screen.
    Canvas()->OnChange = [this](TObject*) { RequestBlit(); };
    auto mouse = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DigitMouseDown(s, b, sh, x, y);
    };

    TEightSegment* sign = new TEightSegment(this);
    sign->SetVisible(false);
    sign->SetSlashedZero(true);
    sign->SetValue('+');
    sign->OnMouseDown = mouse;
    sign->SetDrawCanvas(Canvas());
    FDigits[SignCellPosition] = sign;

    FPoint = new TDotsSegment(this);
    FPoint->SetVisible(false);
    FPoint->SetLeft(sign->Left() + sign->Width() + 4);
    FPoint->SetValue(dpBottom);
    FPoint->OnMouseDown = mouse;
    FPoint->SetDrawCanvas(Canvas());

    TEightSegment* first = NewDigitCell(sign->Left() + sign->Width() + FPoint->Width(), 15);
    first->SetVisible(false);
    first->SetSlashedZero(true);
    FDigits[2] = first;

    SetColor(clBlack);
    // 31 is under the nominal 34 for a sign, one gap and one digit (15 + 4 + 15), so SetWidth uses
    // its smallest cells and makes the control 34 wide.
    SetWidth(31);
    SetHeight(24);
    SetVisible(true);
    UpdateDigits();
    SetCreating(false);
}

TDigitFloat::~TDigitFloat() {
    if (FPoint) FreeAndNil(FPoint);
    for (TEightSegment*& cell : FDigits)
        if (cell) FreeAndNil(cell);
}

// Needs the sign cell in place. The slashed zero comes from the first digit cell, or is on by
// default while that one does not exist. The caller stores the result in FDigits.
TEightSegment* TDigitFloat::NewDigitCell(int left, int width) {
    TEightSegment* sign = FDigits[SignCellPosition];
    auto* cell = new TEightSegment(this);
    cell->SetBackgroundColor(sign->BackgroundColor());
    cell->SetDisabledColor(sign->DisabledColor());
    cell->SetEnabledColor(sign->EnabledColor());
    cell->SetLineWidth(sign->LineWidth());
    cell->SetEnabled(Enabled());
    cell->SetVisible(Visible());
    cell->SetSlashedZero(SlashedZeros());
    cell->SetLeft(left);
    cell->SetWidth(width);
    cell->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DigitMouseDown(s, b, sh, x, y);
    };
    cell->SetDrawCanvas(Canvas());
    return cell;
}

TEightSegment* TDigitFloat::Digit(int position) const {
    if (position < 1 || position >= PointCellPosition) return nullptr;
    return FDigits[static_cast<size_t>(position)];
}

// ------------------------------------------------------------ value, text

void TDigitFloat::SetValue(Extended x) {
    if (SameValue(x, FValue)) return;
    // Measured from the value last drawn, not the last one set, so small steps add up. With FScale
    // 100 and 1 drawn, 1.0004 gives 0.04 and is not redrawn; 1.0008 then gives 0.08 and is.
    const bool redraw =
        !Finite(x) || !Finite(FDrawnValue) || std::fabs(x - FDrawnValue) * FScale >= 0.05L;
    FValue = x;
    if (redraw) UpdateDigits();
    if (OnChange) OnChange(this);
}

void TDigitFloat::SetText(const std::string& s) {
    if (s == FText) return;
    // An emptied text brings back the number, planned from the current FValue, even one set while
    // the text was showing.
    FText = s;
    UpdateDigits();
}

// ------------------------------------------------------------------ digits

void TDigitFloat::SetTotalNumberOfDigits(int n) {
    if (n == FTotal || n < 1 || n > MaxReadOutDigits || n <= FAfter || FTotal <= FAfter) return;
    if (n < FTotal) {
        // Cells are removed at the right end, so positions stay filled without holes; loops such
        // as the one in SetLineWidth stop at the first empty one.
        for (int p = n + 2; p <= FTotal + 1; ++p)
            FreeAndNil(FDigits[static_cast<size_t>(p)]);
    } else {
        for (int p = FTotal + 2; p <= n + 1; ++p) {
            const TEightSegment* previous = FDigits[static_cast<size_t>(p - 1)];
            FDigits[static_cast<size_t>(p)] = NewDigitCell(
                previous->Left() + previous->Width() + FPoint->Width(), previous->Width());
        }
    }
    FTotal = n;
    UpdateDigits();
    // Lays the row out for the new count. Going from one digit to three at width 34, the nominal
    // width is 4 * 15 + 3 * 4 = 72, so the control grows to 72.
    SetWidth(Width());
}

void TDigitFloat::SetNumberOfDigitsAfterSeparator(int n) {
    if (n < 0) return;
    if (n != FAfter) {
        if (n >= FTotal) {
            // Raising Total by the same amount keeps the number of integer digits: Total 3 and
            // After 1 with n = 3 give Total 5. A refusal leaves digits and scale as they were.
            if (FTotal + n - FAfter > MaxReadOutDigits) return;
            // Total grows before FAfter does, since PlanNumber needs after below total and this
            // call already updates the digits.
            SetTotalNumberOfDigits(FTotal + n - FAfter);
        }
        FAfter = n;
        UpdateDigits();
    }
    FScale = 1.0L;
    for (int i = 0; i < FAfter; ++i)
        FScale *= 10;
}

void TDigitFloat::SetDigitWidth(uint16_t w) {
    if (w == FDigitWidth || w < 15) return;
    FDigitWidth = w;
    UpdateDigits();
    SetWidth(Width());
}

void TDigitFloat::SetEraseLeadingZeros(bool value) {
    if (value == FEraseLeadingZeros) return;
    FEraseLeadingZeros = value;
    UpdateDigits();
}

void TDigitFloat::SetShowPlusSign(bool value) {
    if (value == FShowPlusSign) return;
    FShowPlusSign = value;
    UpdateDigits();
}

// ------------------------------------------------------------------- looks

bool TDigitFloat::SlashedZeros() const {
    return FDigits[2] ? FDigits[2]->SlashedZero() : true;
}

void TDigitFloat::SetSlashedZeros(bool value) {
    if (!FDigits[2] || FDigits[2]->SlashedZero() == value) return;
    for (int p = 1; p < PointCellPosition && FDigits[static_cast<size_t>(p)]; ++p)
        FDigits[static_cast<size_t>(p)]->SetSlashedZero(value);
}

int TDigitFloat::LineWidth() const {
    return FDigits[2] ? FDigits[2]->LineWidth() : 0;
}

void TDigitFloat::SetLineWidth(int v) {
    if (!FDigits[2] || FDigits[2]->LineWidth() == v) return;
    for (int p = 2; p < PointCellPosition && FDigits[static_cast<size_t>(p)]; ++p)
        FDigits[static_cast<size_t>(p)]->SetLineWidth(v);
}

TColor TDigitFloat::EnabledColor() const {
    return FDigits[SignCellPosition]->EnabledColor();
}

TColor TDigitFloat::DisabledColor() const {
    return FDigits[SignCellPosition]->DisabledColor();
}

void TDigitFloat::SetEnabledColor(TColor c) {
    for (TEightSegment* cell : FDigits)
        if (cell) cell->SetEnabledColor(c);
    FPoint->SetEnabledColor(c);
}

void TDigitFloat::SetDisabledColor(TColor c) {
    for (TEightSegment* cell : FDigits)
        if (cell) cell->SetDisabledColor(c);
    FPoint->SetDisabledColor(c);
}

void TDigitFloat::SetBackgroundColor(TColor c) {
    SetColor(c);
    for (TEightSegment* cell : FDigits)
        if (cell) cell->SetBackgroundColor(c);
    FPoint->SetBackgroundColor(c);
}

uint16_t TDigitFloat::DotRadius() const {
    return FAfter == 0 ? 0 : FPoint->DotRadius();
}

void TDigitFloat::SetDotRadius(uint16_t r) {
    if (FAfter == 0) return;
    FPoint->SetDotRadius(r);
    UpdateDigits();
}

// ---------------------------------------------------------- platform state

void TDigitFloat::SetEnabled(bool value) {
    // The cells take the state without drawing; the repaint draws them all.
    for (TEightSegment* cell : FDigits) {
        if (!cell) continue;
        cell->HoldDrawing();
        cell->SetEnabled(value);
        cell->ReleaseDrawing();
    }
    FPoint->SetEnabled(value);
    TCustomControl::SetEnabled(value);
    Invalidate();
}

void TDigitFloat::SetVisible(bool value) {
    // In text mode m is 0, so the loop below covers every digit cell from position 2. When a
    // number is being shown, ApplyNumber then overrides what the loop set.
    const int m = VisibleLimit(FValue, FAfter, !FText.empty());
    Redraw([&] {
        // The sign shows unless it is a plain "+" without ShowPlusSign; an
        // overflow mark stays.
        TEightSegment* sign = FDigits[SignCellPosition];
        sign->SetVisible(FShowPlusSign || sign->Value() != '+' || sign->Arrow() != atNone);
        for (int p = std::max(2, m + 1); p < PointCellPosition && FDigits[static_cast<size_t>(p)];
             ++p)
            FDigits[static_cast<size_t>(p)]->SetVisible(value);
        // Shown again, a number shows the cells its plan shows: erased
        // leading zeros stay hidden ("0.00", not "000.00"), and digits hidden
        // with another value come back.
        if (value && FText.empty() && FDigits[2] && FPoint) ApplyNumber();
    });
    // A value that is not finite keeps its point hidden, and so does a text
    // (its cells stand where the decimals would).
    FPoint->SetVisible(FAfter > 0 && FText.empty() && Finite(FValue));
    TCustomControl::SetVisible(value);
}

void TDigitFloat::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    for (TEightSegment*& cell : FDigits)
        if (cell == component) cell = nullptr;
    if (component == FPoint) FPoint = nullptr;
}

// ------------------------------------------------------------------ layout

void TDigitFloat::SetPlatformSize(int width, int height) {
    TCustomControl::SetBounds(Left(), Top(), width, height);
}

void TDigitFloat::PlaceCells(int dw, int gw) {
    TEightSegment* sign = FDigits[SignCellPosition];
    // ApplyNumber may have moved the sign onto a digit's place; the row is measured from it, so it
    // goes back to 0 first. With dw = 15 and gw = 4 the digits then start at 19, 38, 57.
    sign->SetLeft(0);
    sign->SetWidth(dw);
    for (int p = 2; p <= FTotal + 1; ++p) {
        TEightSegment* cell = FDigits[static_cast<size_t>(p)];
        cell->SetWidth(dw);
        cell->SetLeft(FDigits[static_cast<size_t>(p - 1)]->Left() + dw + gw);
    }
    FPoint->SetWidth(gw);
}

void TDigitFloat::SetHeight(int v) {
    if (FLayingOut) {
        SetPlatformSize(Width(), v);
        return;
    }
    FLayingOut = true;
    v = std::max(v, TSevenSegment::MinHeight);
    const Extended ratio = static_cast<Extended>(v) / FDigits[SignCellPosition]->Height();
    const int dw = std::max(15, static_cast<int>(Round(v * 0.625L)));
    const int gw = std::max(4, static_cast<int>(Round(ratio * FPoint->Width())));
    PlaceCells(dw, gw);
    FPoint->SetHeight(v);
    const TEightSegment* last = FDigits[static_cast<size_t>(FTotal + 1)];
    SetPlatformSize(last->Left() + last->Width(), Height());
    UpdateDigits();
    FLayingOut = false;
    // FLayingOut is already clear here, so a size message caused by this call is dropped by
    // WndProc only while FSizing is set.
    SetPlatformSize(Width(), v);
}

void TDigitFloat::SetWidth(int v) {
    if (FLayingOut) {
        SetPlatformSize(v, Height());
        return;
    }
    FLayingOut = true;
    // One sign cell and FTotal digits, with a gap before each digit. For three digits that is 72,
    // so v = 144 doubles cells and gaps to 30 and 8.
    const int nominal = (FTotal + 1) * 15 + FTotal * 4;
    int dw = 15, gw = 4;
    if (v >= nominal) {
        const Extended k = static_cast<Extended>(v) / nominal;
        dw = std::max(15, static_cast<int>(Round(15 * k)));
        gw = std::max(4, static_cast<int>(Round(4 * k)));
    }
    PlaceCells(dw, gw);
    FPoint->SetHeight(FDigits[2]->Height());
    const TEightSegment* last = FDigits[static_cast<size_t>(FTotal + 1)];
    // The size comes from the cells, not from v, so rounding can change it: v = 100 with three
    // digits gives 21 and 6, hence 4 * 21 + 3 * 6 = 102.
    SetPlatformSize(last->Left() + last->Width(), FDigits[2]->Height());
    UpdateDigits();
    FLayingOut = false;
}

void TDigitFloat::WndProc(TMessage& Message) {
    if (Message.Msg != WM_SIZE) {
        TCustomControl::WndProc(Message);
        return;
    }
    Message.Result = 0;
    // SetWidth and SetHeight change the size themselves; their messages must not start a new
    // round.
    if (FSizing || FLayingOut) return;
    FSizing = true;
    const auto size = static_cast<uintptr_t>(Message.LParam);
    SetWidth(LOWORD(size));
    SetHeight(HIWORD(size));
    FSizing = false;
}

// ---------------------------------------------------------------- drawing

void TDigitFloat::Redraw(const std::function<void()>& change) {
    // The cells that change draw once each, afterwards, in the order Paint
    // uses; the sign again when a digit it stands on drew.
    for (TEightSegment* cell : FDigits)
        if (cell) cell->HoldDrawing();
    // change must neither add nor remove cells, since holds and releases pair up per cell.
    change();
    TEightSegment* sign = FDigits[SignCellPosition];
    bool signCovered = false;
    for (int p = 2; p < PointCellPosition; ++p) {
        TEightSegment* cell = FDigits[static_cast<size_t>(p)];
        // ReleaseDrawing runs for every existing digit cell to undo its hold; true means that the
        // cell has something to draw.
        if (!cell || !cell->ReleaseDrawing()) continue;
        cell->DrawSegments();
        // At Left 0 the sign has its place to itself. Elsewhere it shares one with a digit whose
        // drawing would cover it.
        if (sign->Left() != 0 && cell->Left() == sign->Left()) signCovered = true;
    }
    // ReleaseDrawing has to stand first: after a true signCovered, || would skip it and the sign
    // would stay held.
    if (sign->ReleaseDrawing() || signCovered) sign->DrawSegments();
}

void TDigitFloat::UpdateDigits() {
    Redraw([this] {
        if (FText.empty())
            ApplyNumber();
        else
            ApplyText();
    });
}

void TDigitFloat::ApplyText() {
    FPoint->Place(FPoint->Left(), false);
    TEightSegment* sign = FDigits[SignCellPosition];
    sign->SetVisible(false);
    sign->SetLeft(0);
    // A text is no number: no overflow mark of an earlier value over it.
    sign->SetArrow(atNone);
    // The text starts in the sign cell and has room for FTotal + 1 characters; the rest is cut
    // off. With FTotal 3, "AB" fills positions 1 and 2, and blanks clear 3 and 4.
    for (int p = 1; p <= FTotal + 1; ++p) {
        TEightSegment* cell = FDigits[static_cast<size_t>(p)];
        cell->SetValue(p <= static_cast<int>(FText.size()) ? FText[static_cast<size_t>(p - 1)]
                                                           : ' ');
        cell->SetVisible(Visible());
    }
}

void TDigitFloat::ApplyNumber() {
    const TNumberPlan plan = PlanNumber(FValue, FTotal, FAfter, FEraseLeadingZeros, FShowPlusSign);
    for (int p = 2; p <= FTotal + 1; ++p) {
        TEightSegment* cell = FDigits[static_cast<size_t>(p)];
        const TDigitCellPlan& want = plan.Cells[static_cast<size_t>(p)];
        cell->SetValue(want.Value);
        cell->SetVisible(want.Visible);
    }
    TEightSegment* sign = FDigits[SignCellPosition];
    sign->SetLeft(plan.SignAt == 0 ? 0 : FDigits[static_cast<size_t>(plan.SignAt)]->Left());
    sign->SetValue(plan.SignValue);
    sign->SetVisible(plan.SignVisible);
    sign->SetArrow(plan.SignArrow);
    // The point moves at once with the digits drawn after this.
    if (plan.PointVisible)
        FPoint->Place(FDigits[static_cast<size_t>(plan.PointBefore)]->Left() - FPoint->Width(),
                      true);
    else
        FPoint->Place(FPoint->Left(), false);
    // Set in number mode alone, so SetValue compares with the number the cells were last given,
    // even after a text.
    FDrawnValue = FValue;
}

void TDigitFloat::Paint() {
    for (int p = 2; p < PointCellPosition; ++p)
        if (FDigits[static_cast<size_t>(p)]) FDigits[static_cast<size_t>(p)]->DrawSegments();
    if (FPoint) FPoint->DrawDots();
    if (FDigits[SignCellPosition]) FDigits[SignCellPosition]->DrawSegments();
}

void TDigitFloat::DigitMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
    if (Creating()) return;
    // Sender is matched by address against the cells, and other senders are ignored. A press at X
    // = 3 in a cell at Left 38 becomes 41 in read-out coordinates.
    const TControl* cell = nullptr;
    for (TEightSegment* c : FDigits)
        if (c && c == Sender) cell = c;
    if (Sender == FPoint) cell = FPoint;
    if (!cell) return;
    MouseDown(Button, Shift, X + cell->Left(), Y + cell->Top());
}

} // namespace kardeno
