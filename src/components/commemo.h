// The comment memo: a user's note drawn over a measurement display. A shape
// (rectangle, square, rounded rectangle or square, ellipse or circle) with
// centred lines of text in it and, optionally, a pointer line that leaves the
// shape at the middle of one side and ends in a mark (circle, square,
// triangle or arrow head) at a point of the graph.
//
// Coordinates are pixels of the memo's paint box (DrawingCanvas). The shape's
// box is (ShapeLeft, ShapeTop) with size ShapeWidth x ShapeHeight; the pointer
// runs from its start S = (LineLeft, LineTop), derived from the box and
// LineStartPoint, to E = S + (LineWidth, LineHeight). Moving the shape moves S
// and therefore E; the memo component (cmemcomp) corrects the vector.
//
// While the memo has a paint box its shape's size follows its text and font
// (FitShape): sizes set by hand or read from a file last only until the next
// fit. A memo draws only when it has a paint box and is visible, never erases
// what it drew (the owner repaints the paint box, then asks every memo to
// paint), and none of its setters repaints; FitShape does.
//
// Ordinals (Shape, EndPointShape, LineStartPoint) are plain ints, as they
// come from settings files: values outside their enumeration are kept and
// written back as they are, and draw nothing (an unknown start point draws no
// pointer and leaves the start point where it was).
//
// Settings files: one section per memo. The full key set (SaveToIni,
// LoadFromIni) holds everything; the short key set (SaveShortToIni,
// LoadShortFromIni, the one the memo component uses) holds text, shape,
// marks, one pen colour, one brush colour and the position. Readers clamp
// what they take: pen widths 1..20, font size 1..200 points, positions and
// pointer components to +-32,767, shape sizes 0..32,767. Pen and brush styles
// are ordinals too: one outside its enumeration draws nothing (clear pen or
// brush) and is written back as it was read while the style stays clear.
#pragma once

#include "platform/bitmap.h"
#include "platform/classes.h"
#include "platform/extctrls.h"
#include "platform/graphics.h"
#include "platform/inifiles.h"
#include "platform/stringlist.h"
#include "platform/sysutils.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TPopupMenu;

enum TStartPoint { spNone, spLeft, spTop, spRight, spBottom };
enum TEndPointShape { epsNone, epsCircle, epsSquare, epsTriangle, epsArrow };

// ------------------------------------------------------------ geometry

// The pointer's start for a box (left, top, width, height): spLeft (L, T +
// (H - 2) div 2), spTop (L + (W - 2) div 2, T), spRight (L + W - 2, T + (H -
// 2) div 2), spBottom (L + (W - 2) div 2, T + H - 2); spNone and unknown
// values keep current.
TPoint LineStartFor(int startPoint, int left, int top, int width, int height, TPoint current);
// Whether a start point value draws a pointer (spLeft..spBottom).
bool HasPointer(int startPoint);

// The fitted size of a shape around a text block of w0 x h0 (or 20 x 20 for
// no text): rectangles and rounded rectangles round(1.2 w0) x round(1.2 h0),
// the ellipse round(1.5 w0) x round(1.2 h0), every other shape unscaled.
// Halves round to even.
TSize ScaleShapeSize(int shape, int w0, int h0);
// The 1-based index of the first widest line in the canvas's font, 0 for none.
int WidestLineIndex(TCanvas& canvas, const TStrings& lines);
// The text block's height: the sum over the lines of the height of "W" and
// the line, plus 1.
int TextBlockHeight(TCanvas& canvas, const TStrings& lines);
// FitShape's size, measured in the canvas's present font: with a widest line
// (1-based, within the lines) w0 = its width + the pen width and h0 = the
// block height + twice the pen width, else 20 x 20; then ScaleShapeSize.
TSize FittedShapeSize(TCanvas& canvas, const TStrings& lines, int widestLine, int shape,
                      int penWidth);

// The outline DrawShape draws for a box; Kind None draws nothing (both pen
// and brush clear, or an unknown shape). TextBasis is the width the text
// lines are centred on.
struct TShapeOutline {
    enum TKind { None, Rectangle, RoundRect, Ellipse } Kind = None;
    TRect Box;      // the bounds passed to the canvas (right and bottom excluded)
    int Corner = 0; // the corner ellipse of a rounded shape, Corner x Corner
    int TextBasis = 0;
    friend bool operator==(const TShapeOutline&, const TShapeOutline&) = default;
};
TShapeOutline ShapeOutlineFor(int shape, int left, int top, int width, int height,
                              bool outlineHidden);

// The end mark at the pointer's end E for the pointer vector (dx, dy) and the
// line pen width p: circle and square the box E +- 4p, the triangle (apex up)
// E - (0, 4p), E + (-4p, 2p), E + (4p, 2p), the arrow its tip E and its base
// corners 8p back along the pointer, 4p to either side (rounded half to
// even; a pointer of length 0 points right).
struct TEndMark {
    enum TKind { None, Ellipse, Rectangle, Polygon } Kind = None;
    TRect Box;
    std::array<TPoint, 3> Points{};
    friend bool operator==(const TEndMark&, const TEndMark&) = default;
};
TEndMark EndMarkFor(int endPointShape, TPoint end, int dx, int dy, int penWidth);

// ------------------------------------------------------------ settings files

// Which keys a memo section holds.
enum class TMemoKeySet { Full, Short };

// Reader limits.
constexpr int MemoMaxPenWidth = 20;
constexpr int MemoMaxFontSize = 200;
constexpr int MemoMaxCoordinate = 32767;

// The contents of a memo section. Defaults are the readers' values for
// missing keys; the short set leaves out the sizes, styles, pen widths and
// font (its reader gives the fixed values below) and takes the line pen and
// font colour from the shape pen, the line brush colour from the shape brush.
struct TMemoRecord {
    std::vector<std::string> Lines;
    bool DrawIndicator = false;
    int EndPointShape = epsNone;
    TColor FontColor = clBlack;
    std::string FontName = "Arial";
    int FontSize = 8;
    TFontStyles FontStyle;
    TColor LineBrushColor = clWhite;
    int LineBrushStyle = bsSolid;
    int LineHeight = 0;
    TColor LinePenColor = clBlack;
    int LinePenStyle = psSolid;
    int LinePenWidth = 1;
    int LineStartPoint = spLeft;
    int LineWidth = 0;
    int Shape = stRectangle;
    TColor ShapeBrushColor = clWhite;
    int ShapeBrushStyle = bsSolid;
    int ShapeHeight = 10;
    int ShapeLeft = 0;
    TColor ShapePenColor = clBlack;
    int ShapePenStyle = psSolid;
    int ShapePenWidth = 1;
    int ShapeTop = 0;
    int ShapeWidth = 10;
    bool Visible = true;
    friend bool operator==(const TMemoRecord&, const TMemoRecord&) = default;
};

// "Bold ", "Strikeout ", "Italic ", "Underline " for the styles set, in that
// order; and back: each of those words found anywhere, without regard to case.
std::string FontStyleText(TFontStyles style);
TFontStyles ParseFontStyle(std::string_view text);

// Erases the section, then writes the lines ("Line 1" = "." + line, ...) and
// the keys of the set. EIniFileException when the file refuses a value.
void WriteMemoSection(TCustomIniFile& ini, std::string_view section, const TMemoRecord& record,
                      TMemoKeySet keys);
// Reads a section with the limits above. Lines run from "Line 1" up to the
// first missing or empty key, each without its first character. Values that
// are not numbers, lie outside their range (clamped) or name an unknown style,
// and texts the file could not hold again (a CR or NUL in them, taken as
// blanks), are added to faultyKeys as "Section/Key" when it is given.
TMemoRecord ReadMemoSection(const TCustomIniFile& ini, std::string_view section, TMemoKeySet keys,
                            std::vector<std::string>* faultyKeys = nullptr);

// ------------------------------------------------------------ the memo

// The memo's text: a string list that reports every change through OnChange;
// BeginUpdate/EndUpdate hold the reports back and EndUpdate sends one when
// anything changed.
class TMemoCaption : public TStringList {
public:
    const char* ClassName() const override { return "TMemoCaption"; }
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    TNotifyEvent OnChange;

private:
    void Changed();
    int FUpdateCount = 0;
    bool FPending = false;
};

class TCommentMemo : public TComponent {
public:
    explicit TCommentMemo(TComponent* AOwner);
    ~TCommentMemo() override;
    const char* ClassName() const override { return "TCommentMemo"; }

    // The text. Changing it measures the lines and fits the shape.
    TMemoCaption* Caption() const { return FCaption.get(); }
    // Replaces the lines with those given (one change report).
    void SetCaption(const TStrings& lines);
    // The paint box drawn on; forgotten when it is freed.
    TPaintBox* DrawingCanvas() const { return FDrawingCanvas; }
    void SetDrawingCanvas(TPaintBox* value);
    bool DrawIndicator() const { return FDrawIndicator; }
    void SetDrawIndicator(bool value) { FDrawIndicator = value; }
    int EndPointShape() const { return FEndPointShape; }
    void SetEndPointShape(int value);
    // The font reports its changes: any change fits the shape.
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont& value);
    TBrush* LineBrush() const { return FLineBrush.get(); }
    void SetLineBrush(const TBrush& value);
    TPen* LinePen() const { return FLinePen.get(); }
    void SetLinePen(const TPen& value);
    int LineStartPoint() const { return FLineStartPoint; }
    void SetLineStartPoint(int value);
    int LineLeft() const { return FLineLeft; }
    int LineTop() const { return FLineTop; }
    int LineWidth() const { return FLineWidth; }
    virtual void SetLineWidth(int value);
    int LineHeight() const { return FLineHeight; }
    virtual void SetLineHeight(int value);
    TBitmap* HitBitmap() const { return FHitBitmap; }
    void SetHitBitmap(TBitmap* bitmap) { FHitBitmap = bitmap; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value) { FPopupMenu = value; }
    int Shape() const { return FShape; }
    void SetShape(int value);
    TBrush* ShapeBrush() const { return FShapeBrush.get(); }
    void SetShapeBrush(const TBrush& value);
    TPen* ShapePen() const { return FShapePen.get(); }
    void SetShapePen(const TPen& value);
    int ShapeLeft() const { return FShapeLeft; }
    virtual void SetShapeLeft(int value);
    int ShapeTop() const { return FShapeTop; }
    virtual void SetShapeTop(int value);
    int ShapeWidth() const { return FShapeWidth; }
    void SetShapeWidth(int value);
    int ShapeHeight() const { return FShapeHeight; }
    void SetShapeHeight(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    // 1-based index of the widest line as last measured; 0 for no text or
    // no paint box.
    int WidestLine() const { return FWidestLine; }

    // Fired with the memo as sender when its position changes.
    TNotifyEvent OnPosChanged;

    // Sets LineLeft and LineTop from the box and LineStartPoint.
    void UpdateLineStart();
    // Draws the memo on its paint box (nothing when hidden or without one).
    void Paint();
    // Paint's three steps on any canvas: the shape in the shape pen and
    // brush, the pointer in the line pen and brush, then the indicator mark
    // in the shape pen under pmNot (the pen keeps that mode).
    void PaintTo(TCanvas& canvas);
    // With the canvas's current pen, brush and font.
    void DrawShape(TCanvas& canvas);
    void DrawLine(TCanvas& canvas);
    void DrawIndicatorMark(TCanvas& canvas);

    // 0 nothing, 1 the shape, its text or indicator mark, 2 the pointer or its
    // end mark, at (x, y) in paint-box pixels: the memo drawn in black on
    // white into HitBitmap with pens 4 pixels wider. 0 without testing when
    // hidden, without paint box or without hit bitmap, and for points outside
    // HitArea.
    int HitTest(int x, int y);
    // HitTest without the HitArea prefilter (the drawing always made).
    int HitTestByDrawing(int x, int y);
    // HitTestByDrawing at count points into results, the memo drawn once
    // for all of them.
    void HitTestByDrawing(const TPoint* points, int count, int* results);
    // A box outside of which HitTestByDrawing finds nothing: shape, text,
    // pointer and end mark, widened by the wider hit pen and 2 more pixels.
    // Empty without paint box or hit bitmap.
    TRect HitArea();

    // The text was changed: measures the widest line, then fits the shape.
    void TextChanged();
    // The font was changed: fits the shape.
    void FontChanged();
    // Sizes the shape to its text (or 20 x 20 without), moves the pointer's
    // start and paints; nothing without paint box.
    void FitShape();
    // Becomes a copy of source (its paint box, hit bitmap, look, position and
    // text); ends fitted to the text when it has a paint box.
    virtual void CopyFrom(TCommentMemo* source);
    void DoPosChanged();

    // The settings-file readers and writers (the file's own form opens
    // FileName through TIniFile). LoadShortFromIni is true when the section
    // held at least one text line.
    void SaveToIni(const std::string& fileName, const std::string& section);
    void LoadFromIni(const std::string& fileName, const std::string& section);
    void SaveShortToIni(const std::string& fileName, const std::string& section);
    bool LoadShortFromIni(const std::string& fileName, const std::string& section);
    virtual void SaveToIni(TCustomIniFile& ini, const std::string& section);
    virtual void LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                             std::vector<std::string>* faultyKeys = nullptr);
    virtual void SaveShortToIni(TCustomIniFile& ini, const std::string& section);
    virtual bool LoadShortFromIni(const TCustomIniFile& ini, const std::string& section,
                                  std::vector<std::string>* faultyKeys = nullptr);

    // The memo's state as a settings-file record.
    TMemoRecord Record() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ReplaceLines(const std::vector<std::string>& lines);
    void StoreField(int& field, int value, bool boxChanged, bool moved, bool fit);
    void WatchPaintBox(TPaintBox* value);
    TPoint EndPoint() const;
    // Clears area of the hit bitmap (sized like the paint box) and limits
    // drawing to it.
    void PrepareHitCanvas(const TRect& area);
    int DrawnHit(int x, int y, const TRect& area);
    // The hit test's drawing, clipped to area, read at count points.
    void DrawnHits(const TPoint* points, int count, int* results, const TRect& area);

    std::unique_ptr<TMemoCaption> FCaption;
    TPaintBox* FDrawingCanvas = nullptr;
    bool FDrawIndicator = false;
    int FEndPointShape = epsNone;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBrush> FLineBrush;
    int FLineHeight = 0;
    int FLineLeft = 0;
    std::unique_ptr<TPen> FLinePen;
    int FLineStartPoint = spNone;
    int FLineTop = 0;
    int FLineWidth = 0;
    TBitmap* FHitBitmap = nullptr;
    TPopupMenu* FPopupMenu = nullptr;
    int FShape = stRectangle;
    std::unique_ptr<TBrush> FShapeBrush;
    int FShapeHeight = 20;
    int FShapeLeft = 0;
    std::unique_ptr<TPen> FShapePen;
    int FShapeTop = 0;
    int FShapeWidth = 20;
    bool FVisible = false;
    int FWidestLine = 0;
    // Style ordinals as the last file held them (see the settings-file note).
    int FLineBrushOrdinal = bsSolid;
    int FLinePenOrdinal = psSolid;
    int FShapeBrushOrdinal = bsSolid;
    int FShapePenOrdinal = psSolid;
};

} // namespace kardeno
