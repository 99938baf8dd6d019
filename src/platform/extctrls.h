// Further controls: panels, bevels, shapes, images, paint boxes and radio
// groups.
//
// TPanel is windowed with a store (children of any kind go on it) and paints
// its bevels and caption itself; TBevel, TShape, TImage and TPaintBox are
// window-less and paint into their parent's store. Bevels and panel edges
// use clBtnHighlight and clBtnShadow as the framework did: a raised edge is
// light at the top and left and dark at the bottom and right, a lowered edge
// the other way round.
//
// TRadioGroup is a group box holding one TRadioButton per item; setting
// ItemIndex checks that button and fires OnClick once.
#pragma once

#include "platform/bitmap.h"
#include "platform/stdctrls.h"

#include <memory>
#include <string>

namespace kardeno {

// Draws a one-pixel frame width times, each inside the last: top and left in
// topColor, right and bottom in bottomColor (the bottom-left and top-right
// corners take bottomColor). rect shrinks by width on every side.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// ---------------------------------------------------------------------- panel

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);
    const char* ClassName() const override { return "TCustomPanel"; }

    // Outer bevel (default bvRaised), then BorderWidth pixels of Color, then
    // the inner bevel (default bvNone); each bevel BevelWidth pixels wide.
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    // bsNone (the default) or bsSingle: a one-pixel clWindowFrame frame
    // around the client area, which then starts at (1, 1) and is two pixels
    // smaller each way; the bevels lie inside it. Other styles count as
    // bsSingle.
    TBorderStyle BorderStyle() const { return SingleBorder() ? bsSingle : bsNone; }
    void SetBorderStyle(TBorderStyle value) { SetSingleBorder(value != bsNone); }
    // Where the caption goes across (default taCenter); it is always centred
    // vertically.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    // Draws the panel into canvas as Paint does.
    void DrawTo(TCanvas* canvas);
    // Aligned children go inside the bevels and the border.
    void AdjustClientRect(TRect& rect) const override;

protected:
    void Paint() override;
    void CaptionChanged() override { Invalidate(); }

private:
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
    const char* ClassName() const override { return "TPanel"; }
};

// ---------------------------------------------------------------------- bevel

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    const char* ClassName() const override { return "TBevel"; }

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle value);

    void DrawTo(TCanvas* canvas);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// ---------------------------------------------------------------------- shape

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    ~TShape() override;
    const char* ClassName() const override { return "TShape"; }

    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType value);
    // Pens and brushes report no changes, so asking for them to write marks
    // the shape for painting; the const forms only read.
    TPen* Pen() {
        Invalidate();
        return FPen.get();
    }
    const TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() {
        Invalidate();
        return FBrush.get();
    }
    const TBrush* Brush() const { return FBrush.get(); }
    void SetPen(const TPen& value);
    void SetBrush(const TBrush& value);

    void DrawTo(TCanvas* canvas);

protected:
    void Paint() override;

private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// ---------------------------------------------------------------------- image

// A picture: a bitmap, made empty on first use.
class TPicture : public TObject {
public:
    TPicture();
    ~TPicture() override;
    const char* ClassName() const override { return "TPicture"; }

    TBitmap* Bitmap();
    const TBitmap* Bitmap() const;
    void SetBitmap(const TBitmap* value);
    bool Empty() const;
    int Width() const;
    int Height() const;
    // A BMP file (EInvalidGraphic, EInOutError as TBitmap raises them; the
    // picture stays as it was then).
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void Assign(const TPicture* source);

    // After the picture was replaced, resized or drawn on.
    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TBitmap> FBitmap;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }

    TPicture* Picture() const { return FPicture.get(); }
    // The picture's canvas; an empty picture first becomes a white bitmap of
    // the image's size. Drawing on it repaints the image.
    TCanvas* Canvas();
    // The picture fills the image.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    // Unstretched, the picture sits in the middle (else at the top left).
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    // Pixels of the colour of the picture's bottom-left pixel are not drawn.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // The image takes the picture's size when it changes.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    // Where the picture is drawn, in the image's coordinates.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};

// ------------------------------------------------------------------ paint box

// Paints through OnPaint: the canvas comes with the box's font and Color as
// the brush colour; nothing is erased first.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    const char* ClassName() const override { return "TPaintBox"; }

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// ---------------------------------------------------------------- radio group

class TCustomRadioGroup : public TCustomGroupBox {
public:
    explicit TCustomRadioGroup(TComponent* AOwner);
    ~TCustomRadioGroup() override;
    const char* ClassName() const override { return "TCustomRadioGroup"; }

    TControlStrings* Items() const { return FItems.get(); }
    // -1: none. Values outside -1..Count-1 are held at those ends. A change
    // to an item checks its button and fires OnClick once.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    // 1..16 columns, filled top to bottom.
    int Columns() const { return FColumns; }
    void SetColumns(int value);
    // The radio button of item index (EListError outside the items).
    TRadioButton* Buttons(int index) const;

protected:
    void Resize() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ItemsChanged(TItemsChange change, int index);
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClicked(TRadioButton* button);
    std::unique_ptr<TControlStrings> FItems;
    std::vector<TRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
    const char* ClassName() const override { return "TRadioGroup"; }
};

} // namespace kardeno
