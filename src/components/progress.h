// TBitmapProgressBar: a value between MinValue and MaxValue shown as a
// filled bar, horizontal or vertical, growing from either end, in FillColor
// or with a picture from a BMP file stretched over the bar (NumberOfRepetitions
// tiles side by side). With FullRange off the bar runs from the zero line of
// a range that spans negative and positive values to the value. The value or
// a percentage can be written in the middle.
//
// Every setter that changes what is shown draws the bar at once; the
// platform's paint draws it as well. The range is set before the value:
// Value is held inside the range when it is set, not when the range changes.
//
// The fill picture: Filename loads the file into a new picture first; only
// when that succeeds does the name change and the picture get built (one
// tile per repetition, the control's size). A failed load leaves name and
// picture as they were, draws the bar and hands the load error to the caller.
// A size or repetition change builds the picture again from the same file;
// when that fails the picture is dropped (Filename becomes empty, the bar is
// drawn in colours) and nothing is raised.
//
// The rectangles are a plain function (ProgressGeometry) so that they are
// checked without a widget. Rectangles are boxes as the canvas takes them:
// right and bottom edges not covered.
#pragma once

#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/sysutils.h"

#include <memory>
#include <string>
#include <vector>

namespace kardeno {

enum TOrientation { oHorizontal, oVertical };
enum TStartDrawing { sdLeftTop, sdRightBottom };
// Scoped: the pre-trigger kinds of the shared vocabulary have a ptPercentage
// of their own.
enum class TProgressText { ptNone, ptReal, ptPercentage };

// What a W x H bar draws.
struct TProgressGeometry {
    // The range is (nearly) empty: the whole control is filled and
    // outlined, nothing else is drawn.
    bool NoRange = false;
    // The value is no number (NaN): nothing is filled, the whole inside is
    // drawn in the no-fill colour.
    bool NoValue = false;
    // The filled part: drawn in the fill colour or, with a picture, copied
    // from the same place of the picture.
    TRect Filled;
    // Drawn in the no-fill colour, in this order.
    std::vector<TRect> Unfilled;
    friend bool operator==(const TProgressGeometry&, const TProgressGeometry&) = default;
};
TProgressGeometry ProgressGeometry(int width, int height, Extended minValue, Extended maxValue,
                                   Extended value, bool fullRange, TOrientation orientation,
                                   TStartDrawing start, bool picture);
// The text written in the middle ("" for ptNone and an empty range).
std::string ProgressText(TProgressText kind, Extended minValue, Extended maxValue, Extended value);
// Builds a fill picture: picture stretched into count tiles of
// (fill width div count) columns from the left; columns after the last tile
// keep what fill held.
void TileFillPicture(TBitmap& fill, const TBitmap& picture, int count);

class TBitmapProgressBar : public TGraphicControl {
public:
    explicit TBitmapProgressBar(TComponent* AOwner);
    ~TBitmapProgressBar() override;
    const char* ClassName() const override { return "TBitmapProgressBar"; }

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    // A one-pixel outline around the control.
    bool DrawBorder() const { return FDrawBorder; }
    void SetDrawBorder(bool value);
    // Refused when equal to either colour.
    TColor FillColor() const { return FFillColor; }
    void SetFillColor(TColor value);
    TColor NoFillColor() const { return FNoFillColor; }
    void SetNoFillColor(TColor value);
    // See the header comment; raises the load error of a file that cannot
    // be read.
    const std::string& Filename() const { return FFilename; }
    void SetFilename(const std::string& value);
    // Switching it off drops a percentage text.
    bool FullRange() const { return FFullRange; }
    void SetFullRange(bool value);
    Extended MaxValue() const { return FMaxValue; }
    void SetMaxValue(Extended value);
    Extended MinValue() const { return FMinValue; }
    void SetMinValue(Extended value);
    // Held inside the range; NaN shows no value (an empty bar).
    Extended Value() const { return FValue; }
    void SetValue(Extended value);
    // Taken when at least 1 and below Width.
    uint16_t NumberOfRepetitions() const { return FRepetitions; }
    void SetNumberOfRepetitions(uint16_t value);
    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation value);
    // ptPercentage is refused while FullRange is off.
    TProgressText ShowProgressText() const { return FShowProgressText; }
    void SetShowProgressText(TProgressText value);
    TStartDrawing StartDrawing() const { return FStartDrawing; }
    void SetStartDrawing(TStartDrawing value);
    // The font of the text.
    TFont* TextFont() const { return FTextFont.get(); }
    void SetTextFont(const TFont& value);
    void SetWidth(int value);
    void SetHeight(int value);

    // The prepared fill picture (nullptr until a file was loaded).
    const TBitmap* FillBitmap() const { return FFillBitmap.get(); }

    // Draws the bar into canvas as Paint does.
    void DrawTo(TCanvas* canvas);

protected:
    void Paint() override;
    // A size change builds the fill picture again.
    void BoundsChanged(bool moved, bool sized) override;

private:
    void Redraw();
    void Rebuild();
    std::unique_ptr<TBitmap> FFillBitmap;
    std::unique_ptr<TFont> FTextFont;
    bool FDrawBorder = true;
    TColor FFillColor = clBlue;
    TColor FNoFillColor = clBtnFace;
    TColor FBorderColor = clWindowText;
    std::string FFilename;
    bool FFullRange = true;
    Extended FMaxValue = 0;
    Extended FMinValue = 0;
    Extended FValue = 0;
    TOrientation FOrientation = oHorizontal;
    TProgressText FShowProgressText = TProgressText::ptNone;
    TStartDrawing FStartDrawing = sdLeftTop;
    uint16_t FRepetitions = 1;
};

} // namespace kardeno
