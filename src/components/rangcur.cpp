/*
 * Keeps a pair of cursor columns in order, draws them as XOR lines and moves them with the mouse.
 * A setter hands the column to the model, which notes the old one in nPrevLeft or nPrevRight and
 * calls Redraw (Paint) before Changed (DoChange). Paint erases at the noted columns, draws at the
 * new ones and then makes both equal. Erasing works only with the pen colour the lines were drawn
 * in, so a colour change marks FXorPenColor invalid but keeps its value for one last erase.
 */
#include "components/rangcur.h"

#include "components/graph.h"
#include "platform/forms.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kardeno {

// ------------------------------------------------------------ positions

void TRangeModel::SetLeftCursorPos(int v) {
    if (v == LeftCursorPos) return;
    // With the cursors at 10 and 20, setting the left one to 30 gives 20 and 30, with 10 and 20
    // kept as the columns to erase.
    if (v > RightCursorPos) {
        nPrevLeft = LeftCursorPos;
        LeftCursorPos = RightCursorPos;
        nPrevRight = RightCursorPos;
        RightCursorPos = v;
    } else {
        nPrevLeft = LeftCursorPos;
        LeftCursorPos = v;
    }
    DoRedraw();
    DoChanged();
}

void TRangeModel::SetRightCursorPos(int v) {
    if (v == RightCursorPos) return;
    // With 10 and 20, setting the right one to 5 gives 5 and 10. Both previous columns are noted
    // here because both cursors move.
    if (v < LeftCursorPos) {
        nPrevRight = RightCursorPos;
        RightCursorPos = LeftCursorPos;
        nPrevLeft = LeftCursorPos;
        LeftCursorPos = v;
    } else {
        nPrevRight = RightCursorPos;
        RightCursorPos = v;
    }
    DoRedraw();
    DoChanged();
}

TLineSpan FullLineSpan(int extent) {
    return {1, extent - 2};
}

TScanBand ScanBandColumns(int width, int band) {
    // Width 600 gives k = 3: band 1 is columns 1 to 4, band 2 columns 4 to 7. Neighbouring bands
    // share a column, and the high bands lie beyond the right edge.
    const int k = (width + 300) / 300;
    return {k * (band - 1) + 1, k * band + 1};
}

TLineSpan ShortLineSpan(int centre, int extent) {
    // For extent 100 the limits are 1 and 98: centre 5 gives 1 to 16, centre 95 gives 85 to 98.
    auto limit = [extent](int v) { return v < 1 ? 1 : (v > extent - 2 ? extent - 2 : v); };
    return {limit(centre - 10), limit(centre + 11)};
}

// ------------------------------------------------------------ the control

TRangeCursors::TRangeCursors(TComponent* AOwner)
    : TRangeCursors(AOwner, std::make_unique<TRangeModel>()) {}

TRangeCursors::TRangeCursors(TComponent* AOwner, std::unique_ptr<TRangeModel> model)
    : TPaintBox(AOwner), FModel(std::move(model)) {
    FModel->Width = Width();
    FModel->Height = Height();
    // Redraw paints directly instead of asking for a later paint, so the lines have moved before
    // Changed reports.
    FModel->Redraw = [this] { Paint(); };
    FModel->Changed = [this] { DoChange(); };
    // The call goes through the virtual PaintHandler, so a descendant's override runs here too.
    OnPaint = [this](TObject*) { PaintHandler(); };
    SetVisible(false);
}

TRangeCursors::~TRangeCursors() {
    // Both callbacks capture this, so they are cut before the control's members are destroyed.
    FModel->Redraw = nullptr;
    FModel->Changed = nullptr;
}

const std::vector<std::string_view>& TRangeCursors::HiddenCursorProperties() {
    static const std::vector<std::string_view> names{
        "Color",       "DragCursor",  "DragMode",   "Font",       "ParentColor",
        "ParentFont",  "OnClick",     "OnDblClick", "OnDragDrop", "OnDragOver",
        "OnMouseDown", "OnMouseMove", "OnMouseUp",  "OnPaint"};
    return names;
}

std::string TRangeCursors::HiddenProperty(std::string_view name) {
    const auto& names = HiddenCursorProperties();
    return std::find(names.begin(), names.end(), name) != names.end() ? "Do not use this property"
                                                                      : "";
}

void TRangeCursors::BoundsChanged(bool moved, bool sized) {
    FModel->Width = Width();
    FModel->Height = Height();
    TPaintBox::BoundsChanged(moved, sized);
}

// ------------------------------------------------------------ properties

void TRangeCursors::SetLeftCursorPos(int value) {
    FModel->SetLeftCursorPos(value);
}

void TRangeCursors::SetRightCursorPos(int value) {
    FModel->SetRightCursorPos(value);
}

void TRangeCursors::SetCursorColor(TColor value) {
    if (value == FCursorColor) return;
    FCursorColor = value;
    // FXorPenColor keeps the old colour: Paint needs it to take the old lines off before it works
    // out the new one.
    FXorColorValid = false;
    Paint();
}

void TRangeCursors::SetBackgroundColor(TColor value) {
    if (value == FBackgroundColor) return;
    FBackgroundColor = value;
    FXorColorValid = false;
    Paint();
}

void TRangeCursors::DisableOnChange() {
    FOnChangeEnabled = false;
}

void TRangeCursors::EnableOnChange() {
    // A plain flag, not a counter: one call ends the bracket however often DisableOnChange ran.
    // During a drag the report still waits for the release.
    FOnChangeEnabled = true;
    DoChange();
}

void TRangeCursors::DoChange() {
    if (!OnChange || FInOnChange || FDragState != 0 || !FOnChangeEnabled) return;
    FInOnChange = true;
    // Resets the flag also when the handler throws. A handler that moves a cursor gets it drawn
    // but does not call itself again.
    TAtExit done{[this] { FInOnChange = false; }};
    OnChange(this);
}

// ------------------------------------------------------------ drawing

bool TRangeCursors::CanDraw() const {
    if (!Parent() || !Parent()->Showing()) return false;
    const TForm* form = GetParentForm(this);
    return !form || form->WindowState() != wsMinimized;
}

void TRangeCursors::DrawShortLine(int x, int y) {
    const TLineSpan s = ShortLineSpan(y, Height());
    TCanvas* c = Canvas();
    c->MoveTo(x, s.From);
    c->LineTo(x, s.To);
}

void TRangeCursors::DrawFullLine(int x) {
    const TLineSpan s = FullLineSpan(Height());
    TCanvas* c = Canvas();
    c->MoveTo(x, s.From);
    c->LineTo(x, s.To);
}

void TRangeCursors::DrawCursor(int x, int row) {
    if (FSmallCursors)
        DrawShortLine(x, row);
    else
        DrawFullLine(x);
}

bool TRangeCursors::FindBackgroundPixel(int& x, int& y) {
    // Pixels read back are plain RGB, so a system colour such as clBtnFace must be resolved before
    // comparing.
    const TColor background = ColorToRGB(FBackgroundColor);
    const TScanBand band = ScanBandColumns(Width(), FScanBand);
    // Moves on before scanning, whether or not this band has a hit; after band 300 comes 300 % 300
    // + 1 = 1.
    FScanBand = FScanBand % ScanBandCount + 1;
    TCanvas* c = Canvas();
    for (int col = band.First; col <= band.Last; ++col)
        for (int row = 1; row <= Height() - 1; ++row)
            if (c->Pixels(col, row) == background) {
                x = col;
                y = row;
                return true;
            }
    return false;
}

void TRangeCursors::PaintHandler() {
    const TRangeModel& m = *FModel;
    // A setter leaves a current column different from its previous one. If both pairs are equal,
    // no cursor moved and the paint came for another reason, so there is nothing to erase.
    if (m.LeftCursorPos == m.nPrevLeft && m.RightCursorPos == m.nPrevRight) FDrawWholeNext = true;
}

void TRangeCursors::Paint() {
    TPaintBox::Paint(); // runs PaintHandler
    // Hidden, or on a parent that does not show, the lines leave the screen:
    // the next paint draws them whole instead of erasing lines that are not
    // there (which would leave them behind as strays).
    if (!Visible()) {
        FLinesOffScreen = true;
        return;
    }
    if (!Enabled()) return;
    TCanvas* c = Canvas();
    c->Pen->Mode = pmXor;
    c->Pen->Style = psSolid;
    c->Pen->Width = 1;
    c->Pen->Color = ColorToRGB(FCursorColor);
    if (!CanDraw()) {
        FLinesOffScreen = true;
        return;
    }
    TRangeModel& m = *FModel;
    // Read and cleared together; the paths below that still cannot draw set it again.
    const bool offScreen = std::exchange(FLinesOffScreen, false);
    if (offScreen) FDrawWholeNext = true;
    if (!FXorColorValid) {
        // Remove the lines of the old colours, draw them in the new ones.
        c->Pen->Color = FXorPenColor;
        if (!offScreen) {
            // Erases at the previous columns, since a setter may already have changed the current
            // ones.
            DrawCursor(m.nPrevLeft, m.nPrevLeftRow);
            DrawCursor(m.nPrevRight, m.nPrevRightRow);
        }
        // The XOR colour is taken only where the surface shows the
        // background: without a background pixel in this band nothing is
        // drawn, and the next paint looks one band further.
        int x = -1, y = -1;
        if (!FindBackgroundPixel(x, y)) {
            FLinesOffScreen = true;
            return;
        }
        // With 24 bits or more the pen follows from the two RGB values. With fewer, the device may
        // map colours to others, so the result is read from the screen.
        if (ScreenColorDepth >= 24) {
            FXorPenColor = XorPenFor(FCursorColor, FBackgroundColor);
        } else {
            // Measured on the found pixel: the background XORed with the
            // cursor colour, then the pixel as it was.
            const TColor saved = c->Pixels(x, y);
            c->Pen->Mode = pmCopy;
            c->Pen->Color = ColorToRGB(FBackgroundColor);
            c->MoveTo(x, y);
            // LineTo leaves out its end point, so this line covers exactly the one pixel at (x,
            // y).
            c->LineTo(x, y + 1);
            c->Pen->Mode = pmXor;
            c->Pen->Color = ColorToRGB(FCursorColor);
            c->MoveTo(x, y);
            c->LineTo(x, y + 1);
            // Background C0C0C0 and cursor 0000FF read back as C0C03F; XORed onto the background
            // again, that gives 0000FF.
            FXorPenColor = c->Pixels(x, y);
            c->Pen->Mode = pmCopy;
            c->Pen->Color = saved;
            c->MoveTo(x, y);
            c->LineTo(x, y + 1);
            c->Pen->Mode = pmXor;
        }
        FXorColorValid = true;
        c->Pen->Color = FXorPenColor;
        DrawCursor(m.LeftCursorPos, m.nLeftRow);
        DrawCursor(m.RightCursorPos, m.nRightRow);
        // PaintHandler may have set this in the same paint. Left on, it would make the next move
        // draw new lines without erasing the old ones.
        FDrawWholeNext = false;
    } else {
        c->Pen->Color = FXorPenColor;
        if (FDrawWholeNext) {
            FDrawWholeNext = false;
            DrawCursor(m.LeftCursorPos, m.nLeftRow);
            DrawCursor(m.RightCursorPos, m.nRightRow);
        } else if (FSmallCursors) {
            // Drawn without comparing columns, because a segment's row can differ while its column
            // stays. For an unchanged segment the two draws cancel out and it remains visible.
            DrawShortLine(m.nPrevLeft, m.nPrevLeftRow);
            DrawShortLine(m.LeftCursorPos, m.nLeftRow);
            DrawShortLine(m.nPrevRight, m.nPrevRightRow);
            DrawShortLine(m.RightCursorPos, m.nRightRow);
        } else {
            // After an exchange from 10 and 20 to 20 and 30, column 20 is drawn twice and stays,
            // 10 disappears and 30 appears.
            if (m.LeftCursorPos != m.nPrevLeft) {
                DrawFullLine(m.nPrevLeft);
                DrawFullLine(m.LeftCursorPos);
            }
            if (m.RightCursorPos != m.nPrevRight) {
                DrawFullLine(m.nPrevRight);
                DrawFullLine(m.RightCursorPos);
            }
        }
    }
    m.nPrevLeft = m.LeftCursorPos;
    m.nPrevRight = m.RightCursorPos;
}

// ------------------------------------------------------------ mouse

void TRangeCursors::MouseDown(TMouseButton Button, TShiftState, int X, int) {
    if (!Enabled()) return;
    const TRangeModel& m = *FModel;
    if (Button == mbLeft) {
        // The left cursor wins where both are in reach, except exactly on the right one: with 10
        // and 11, a press at 10 takes the left, at 11 the right.
        if (X != m.RightCursorPos && std::abs(X - m.LeftCursorPos) <= 1)
            FDragState = 1;
        else if (std::abs(X - m.RightCursorPos) <= 1)
            FDragState = 2;
        else
            return;
        SetCursor(crHSplit);
        FSavedLeft = m.LeftCursorPos;
        FSavedRight = m.RightCursorPos;
    } else if (Button == mbRight && FDragState != 0) {
        // Restored while FDragState is still set, so DoChange stays quiet; the later release finds
        // state 0 and reports nothing either.
        SetLeftCursorPos(FSavedLeft);
        SetRightCursorPos(FSavedRight);
        FDragState = 0;
        SetCursor(crDefault);
    }
}

void TRangeCursors::MouseMove(TShiftState, int X, int Y) {
    const TRangeModel& m = *FModel;
    const int w = Width(), h = Height();
    if (X >= 0 && X < w - 1) {
        if (Y < -10 || Y > h + 10) return;
        if (FDragState == 1) {
            // Stops one column short of the other cursor, so a drag does not exchange the roles;
            // on the same column two XOR lines would cancel out.
            SetLeftCursorPos(std::min(X, m.RightCursorPos - 1));
        } else if (FDragState == 2) {
            SetRightCursorPos(std::max(X, m.LeftCursorPos + 1));
        } else {
            const bool near =
                std::abs(X - m.LeftCursorPos) <= 1 || std::abs(X - m.RightCursorPos) <= 1;
            if (near && !FSizeCursorShown) {
                SetCursor(crHSplit);
                FSizeCursorShown = true;
            } else if (!near && FSizeCursorShown) {
                SetCursor(crDefault);
                FSizeCursorShown = false;
            }
        }
    } else if (X < 0) {
        // A fast mouse can leave without passing the last columns, so the dragged cursor is put at
        // its limit: column 0, or just right of the left cursor.
        if (FDragState == 1)
            SetLeftCursorPos(0);
        else if (FDragState == 2)
            SetRightCursorPos(m.LeftCursorPos < 0 ? 0 : m.LeftCursorPos + 1);
    } else {
        // With width 300 the right cursor stops at 298; the left one does too, unless the right
        // cursor is at 298 or less, say 200, which gives 199.
        if (FDragState == 2)
            SetRightCursorPos(w - 2);
        else if (FDragState == 1)
            SetLeftCursorPos(w - 2 < m.RightCursorPos ? w - 2 : m.RightCursorPos - 1);
    }
}

void TRangeCursors::MouseUp(TMouseButton, TShiftState, int, int) {
    if (FDragState == 0) return;
    // Cleared first, because DoChange holds back while a drag is under way. A release reports even
    // if nothing moved.
    FDragState = 0;
    DoChange();
}

} // namespace kardeno
