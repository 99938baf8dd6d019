// Buttons with pictures: TBitBtn (a push button with a glyph and a kind) and
// TSpeedButton (a window-less tool-bar button).
//
// Glyphs. A glyph bitmap holds NumGlyphs cells side by side, each
// Width / NumGlyphs wide: up, disabled, clicked (pressed by the mouse), down.
// A missing cell falls back to the up cell; a missing disabled cell is made
// from the up cell as an embossed grey picture. Pixels of the colour of the
// bitmap's bottom-left pixel are transparent.
//
// Speed buttons. A click (press and release inside with the left button)
// with GroupIndex 0 only fires OnClick. With a GroupIndex it toggles Down:
// a button that goes down raises the other buttons of its group in the same
// parent; a down button comes up only with AllowAllUp (else it stays down),
// then OnClick fires. Setting Down from code fires nothing. A disabled
// button ignores the mouse. The button is painted with the canvas: a raised
// face when up, a sunken one while pressed, a sunken dithered one when down
// (Flat: no edge when up, a thin one otherwise). A button with TabStop is
// reached by the keyboard on a form without windowed controls to focus
// (forms.h): the form's key mark shows as a dotted frame inside the face.
#pragma once

#include "platform/bitmap.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"

#include <memory>

class QImage;

namespace kardeno {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// The picture of a glyph cell for a button state, as drawn: the cell itself,
// or (disabled without its own cell) the embossed form of the up cell.
// Transparent pixels have alpha 0. Empty for an empty glyph.
QImage GlyphCell(const TBitmap& glyph, int numGlyphs, TButtonState state);

// ------------------------------------------------------------------- TBitBtn

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    const char* ClassName() const override { return "TBitBtn"; }

    // A kind sets Caption, ModalResult, Default (bkOK, bkYes), Cancel
    // (bkCancel, bkNo) and the glyph. Kind reads bkCustom once any of these
    // was changed away from the kind's.
    TBitBtnKind Kind() const;
    void SetKind(TBitBtnKind value);
    // The glyph bitmap; changes show at once.
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* value);
    int NumGlyphs() const { return FNumGlyphs; }
    // 1..4.
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);

    // bkClose closes the parent form instead of firing OnClick.
    void Click() override;

protected:
    void InitWidget() override;

private:
    void GlyphChanged();
    void ApplyGlyph();
    std::unique_ptr<TBitmap> FGlyph;
    TBitBtnKind FKind = bkCustom;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    bool FModifiedGlyph = false;
    bool FSettingKind = false;
};

// A button of one kind as a dialog's designer places one: owned by owner,
// named, on parent, reached by the Tab key.
TBitBtn* NewKindButton(TComponent* owner, TWinControl* parent, const char* name, TBitBtnKind kind);

// -------------------------------------------------------------- TSpeedButton

// The keyboard's mark on a control the program draws: every other pixel of
// the frame r, from its corners.
void DrawKeyMark(TCanvas* canvas, const TRect& r, TColor ink);

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    const char* ClassName() const override { return "TSpeedButton"; }

    // 0: a plain button that never stays down.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    // Fires nothing. Down := false on a down button of a group without
    // AllowAllUp is refused; Down := true raises the rest of the group.
    void SetDown(bool value);
    // Shared by the whole group: setting it sets it on the group's buttons.
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    // -1: glyph and caption centred together; else the distance from the edge.
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    // Between glyph and caption.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    // The face as painted now.
    TButtonState State() const { return FState; }
    // Reached by the keyboard (forms.h); off by default.
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    // A click from the keyboard: what a click with the mouse does (a button
    // of a group goes down or up), then OnClick; nothing while disabled.
    void Press();
    // Alt and the caption's mnemonic press it (CM_DIALOGCHAR) while it shows.
    void WndProc(TMessage& Message) override;

    void DrawTo(TCanvas* canvas);

protected:
    // The mouse, in the button's coordinates: a left press pushes the face in,
    // the release inside clicks; the events fire as for any control.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;
    void EnabledChanged() override;
    void CaptionChanged() override { Invalidate(); }

private:
    void RaiseGroup();
    template <class F> void ForGroup(F&& f);
    std::unique_ptr<TBitmap> FGlyph;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    TButtonState FState = bsUp;
    bool FDragging = false;
    bool FTabStop = false;
};

// Loads the program's glyph resource of cells cells into a button; a missing
// image leaves the button as it was (it shows its caption) and gives false.
bool LoadButtonGlyph(TSpeedButton* button, const char* resource, int cells = 1);
bool LoadButtonGlyph(TBitBtn* button, const char* resource, int cells = 1);

} // namespace kardeno
