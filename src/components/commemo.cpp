/*
 * Draws a text box with an optional pointer on a paint box, tells which part of it a point hits,
 * and reads and writes it as a section of a settings file. Free functions work out the geometry
 * from plain numbers, and the memo's drawing and hit tests share them, so both follow the same
 * outlines. A change of text or font ends in FitShape, which sizes the box to the text, moves the
 * pointer's start and paints. Hit tests draw the memo in black on a white bitmap and read the
 * pixels back. Loading and saving pass through a TMemoRecord, with unknown style numbers kept for
 * the next save.
 */
#include "components/commemo.h"

#include "platform/scopeexit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

namespace kardeno {

namespace {

// Coordinates are added up in 64 bits and brought back here, so a box near the end of the int
// range stops at the limit instead of overflowing to the other side.
int ClampInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Rounds to an int, held to the int range.
int RoundToInt(Extended v) {
    // The value is clamped before it is rounded, so RoundTo is not handed a finite value that an
    // int cannot hold.
    constexpr Extended lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return RoundTo<int>(std::clamp(v, lo, hi));
}

// A box over inclusive corner coordinates, grown as points are added.
struct TBoxBuilder {
    // The limits start inside out, so the first point added sets all four of them, and Left >
    // Right means that nothing has been added yet.
    int64_t Left = INT64_MAX, Top = INT64_MAX, Right = INT64_MIN, Bottom = INT64_MIN;
    void Add(int64_t x, int64_t y) {
        Left = std::min(Left, x);
        Top = std::min(Top, y);
        Right = std::max(Right, x);
        Bottom = std::max(Bottom, y);
    }
    // A canvas box (right and bottom excluded, either way round).
    void AddBox(const TRect& r) {
        // Both corners are added as points, so a box with Right below Left still covers its span.
        // The excluded edge is counted as well, which makes the result a pixel larger than the
        // box, never smaller.
        Add(r.Left, r.Top);
        Add(r.Right, r.Bottom);
    }
    bool Empty() const { return Left > Right; }
    TRect Inflated(int64_t by) const {
        // Without this test an empty builder would return the inside-out start values clamped to
        // the int limits.
        if (Empty()) return TRect();
        // Right and Bottom are inclusive here but excluded in a TRect, hence the extra 1: points
        // from 3 to 7 inflated by 2 give Left 1 and Right 10, which covers pixels 1 to 9.
        return TRect(ClampInt(Left - by), ClampInt(Top - by), ClampInt(Right + by + 1),
                     ClampInt(Bottom + by + 1));
    }
};

// ---------------------------------------------------------------- ini keys

constexpr const char* kDrawIndicator = "Draw indicator";
// The writer and the reader share these names. Changing one makes the value in existing files
// count as missing, so that it is read as its default.
constexpr const char* kEndPointShape = "End point shape";
constexpr const char* kFontColor = "Font color";
constexpr const char* kFontName = "Font name";
constexpr const char* kFontSize = "Font size";
constexpr const char* kFontStyle = "Font style";
constexpr const char* kLineBrushColor = "Line brush color";
constexpr const char* kLineBrushStyle = "Line brush style";
constexpr const char* kLineHeight = "Line height";
constexpr const char* kLinePenColor = "Line pen color";
constexpr const char* kLinePenStyle = "Line pen style";
constexpr const char* kLinePenWidth = "Line pen width";
constexpr const char* kLineStartPoint = "Line start point";
constexpr const char* kLineWidth = "Line width";
constexpr const char* kShape = "Shape";
constexpr const char* kShapeBrushColor = "Shape brush color";
constexpr const char* kShapeBrushStyle = "Shape brush style";
constexpr const char* kShapeHeight = "Shape height";
constexpr const char* kShapeLeft = "Shape left";
constexpr const char* kShapePenColor = "Shape pen color";
constexpr const char* kShapePenStyle = "Shape pen style";
constexpr const char* kShapePenWidth = "Shape pen width";
constexpr const char* kShapeTop = "Shape top";
constexpr const char* kShapeWidth = "Shape width";
constexpr const char* kVisible = "Visible";

std::string LineKey(size_t n) {
    return "Line " + std::to_string(n);
}

// A file value may hold a lone CR or a NUL, which no ini file can be given
// back.
bool Writable(std::string_view text) {
    // The length 3 is given because the set holds a NUL; built from the bare literal, the view
    // would end before it and a NUL in the text would pass.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The text without its first character (one UTF-8 sequence).
std::string WithoutFirstCharacter(const std::string& value) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence and go with the byte before them. With
    // the bytes C3 A9 61, n runs from 1 to 2 and "a" is left; the "." that WriteMemoSection puts
    // before a line is a single byte. An empty value stays empty.
    size_t n = 1;
    while (n < value.size() && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
        ++n;
    return value.substr(std::min(n, value.size()));
}

// One memo section, read once, with the readers' checks.
class TSectionReader {
public:
    TSectionReader(const TCustomIniFile& ini, std::string_view section,
                   std::vector<std::string>* faulty)
        : FSection(section), FFaulty(faulty) {
        TStringList values;
        ini.ReadSectionValues(section, &values);
        for (const std::string& line : values) {
            // The split is at the first '=', so a value may itself contain '='.
            const size_t eq = line.find('=');
            // Keys are stored in upper case and Raw looks them up the same way, so case does not
            // matter. emplace keeps the first value when a key occurs twice.
            FValues.emplace(UpperCase(line.substr(0, eq)), line.substr(eq + 1));
        }
    }

    // A missing key gives nullopt and a key without a value gives an empty string; Text and Int
    // take the default silently for the first, while Text reports the second as faulty.
    std::optional<std::string> Raw(std::string_view key) const {
        auto it = FValues.find(UpperCase(key));
        if (it == FValues.end()) return std::nullopt;
        return it->second;
    }

    void Faulty(std::string_view key) {
        if (!FFaulty) return;
        std::string name = FSection + "/" + std::string(key);
        // The list is searched first, so a key that fails more than one check, or is read again
        // with the same list, appears once.
        if (std::find(FFaulty->begin(), FFaulty->end(), name) == FFaulty->end())
            FFaulty->push_back(std::move(name));
    }

    // A 32-bit integer held to lo..hi; the default when missing or not a number.
    int Int(std::string_view key, int def, int lo = std::numeric_limits<int>::min(),
            int hi = std::numeric_limits<int>::max()) {
        const auto text = Raw(key);
        if (!text) return def;
        int32_t value = 0;
        if (!TryStrToInt(*text, value)) {
            Faulty(key);
            return def;
        }
        // A number out of range is reported and moved to the nearer limit, not replaced by the
        // default: a font size of 0 with limits from 1 becomes 1.
        if (value < lo || value > hi) Faulty(key);
        return std::clamp<int>(value, lo, hi);
    }

    // Any number other than 0 counts as true; text that is not a number is reported and gives the
    // default.
    bool Bool(std::string_view key, bool def) { return Int(key, def ? 1 : 0) != 0; }

    // An ordinal kept as it stands; one outside 0..last is reported.
    int Ordinal(std::string_view key, int def, int last) {
        const int value = Int(key, def);
        // The value is returned unchanged although it is reported. The memo keeps it, and a later
        // save can write the same number back.
        if (value < 0 || value > last) Faulty(key);
        return value;
    }

    std::string Text(std::string_view key, const std::string& def) {
        const auto text = Raw(key);
        if (!text) return def;
        // A key that is present but empty is reported, unlike a missing one, and both give the
        // default.
        if (text->empty() || !Writable(*text)) {
            Faulty(key);
            return def;
        }
        return *text;
    }

    // "Line 1", "Line 2", ... up to the first missing or empty one.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (size_t n = 1;; ++n) {
            const std::string key = LineKey(n);
            const auto value = Raw(key);
            // A stored line has at least its leading ".", so an empty line of text does not end
            // the list here; a value that is really empty does. Lines after a gap in the numbering
            // are not read.
            if (!value || value->empty()) break;
            std::string line = WithoutFirstCharacter(*value);
            // The line is kept with each CR or NUL turned into a blank, instead of being dropped,
            // so the lines after it keep their places.
            if (!Writable(line)) {
                Faulty(key);
                std::replace_if(
                    line.begin(), line.end(), [](char c) { return c == '\r' || c == '\0'; }, ' ');
            }
            lines.push_back(std::move(line));
        }
        return lines;
    }

private:
    std::string FSection;
    // May be null, in which case faults are corrected without being reported.
    std::vector<std::string>* FFaulty;
    std::unordered_map<std::string, std::string> FValues;
};

} // namespace

// ---------------------------------------------------------------- geometry

TPoint LineStartFor(int startPoint, int left, int top, int width, int height, TPoint current) {
    // The start lies on the outline: ShapeOutlineFor ends its box at l + w - 1, excluded, so l + w
    // - 2 is the last column drawn. With left 10 and width 20 the right side starts at x 28 and
    // the top and bottom at 10 + 18 / 2 = 19. If the box in ShapeOutlineFor changes, this has to
    // change with it.
    const int64_t l = left, t = top, w = width, h = height;
    switch (startPoint) {
    case spLeft:
        return TPoint(left, ClampInt(t + (h - 2) / 2));
    case spTop:
        return TPoint(ClampInt(l + (w - 2) / 2), top);
    case spRight:
        return TPoint(ClampInt(l + w - 2), ClampInt(t + (h - 2) / 2));
    case spBottom:
        return TPoint(ClampInt(l + (w - 2) / 2), ClampInt(t + h - 2));
    default:
        // spNone and unknown ordinals leave the start where it is, so a box can move without it.
        return current;
    }
}

bool HasPointer(int startPoint) {
    // Relies on spLeft to spBottom being consecutive. An ordinal outside them, such as an unknown
    // one from a file, means no pointer is drawn or hit.
    return startPoint >= spLeft && startPoint <= spBottom;
}

TSize ScaleShapeSize(int shape, int w0, int h0) {
    // Adds room around the text for the shapes that have their own width and height: 100 by 20
    // becomes 120 by 24 for a rectangle and 150 by 24 for an ellipse. Squares, circles and unknown
    // shapes keep the size as it is.
    switch (shape) {
    case stRectangle:
    case stRoundRect:
        return {RoundToInt(1.2L * w0), RoundToInt(1.2L * h0)};
    case stEllipse:
        return {RoundToInt(1.5L * w0), RoundToInt(1.2L * h0)};
    default:
        return {w0, h0};
    }
}

int WidestLineIndex(TCanvas& canvas, const TStrings& lines) {
    int widest = 0, widestWidth = 0;
    for (int i = 0, n = lines.Count(); i < n; ++i) {
        const int w = canvas.TextWidth(lines.Get(i));
        // The result is 1-based, so 0 can stand for no lines. The test for 0 lets the first line
        // win even when its width is 0, and among lines of equal width the first is kept.
        if (widest == 0 || w > widestWidth) {
            widest = i + 1;
            widestWidth = w;
        }
    }
    return widest;
}

int TextBlockHeight(TCanvas& canvas, const TStrings& lines) {
    int64_t sum = 0;
    // The "W" gives an empty line the height of a line of text, and 1 pixel is added below each
    // line: two lines of height 13 take 28. DrawShape and HitArea step down by the same amount; a
    // change here has to be made there too, or the text is no longer centred.
    for (int i = 0, n = lines.Count(); i < n; ++i)
        sum += canvas.TextHeight("W" + lines.Get(i)) + 1;
    return ClampInt(sum);
}

TSize FittedShapeSize(TCanvas& canvas, const TStrings& lines, int widestLine, int shape,
                      int penWidth) {
    // Without a usable line the base is 20 by 20, as in FitShape: 24 by 24 for a rectangle, 30 by
    // 24 for an ellipse.
    if (widestLine < 1 || widestLine > lines.Count()) return ScaleShapeSize(shape, 20, 20);
    const int64_t pen = penWidth;
    // The pen is added once across and twice down. A widest line of 60 pixels, two lines of height
    // 13 and a pen of 1 give 61 by 30, which a rectangle scales to 73 by 36.
    const int w0 = ClampInt(canvas.TextWidth(lines.Get(widestLine - 1)) + pen);
    const int h0 = ClampInt(TextBlockHeight(canvas, lines) + 2 * pen);
    return ScaleShapeSize(shape, w0, h0);
}

TShapeOutline ShapeOutlineFor(int shape, int left, int top, int width, int height,
                              bool outlineHidden) {
    TShapeOutline o;
    // With neither pen nor brush to show, no outline is returned and the default one stands;
    // DrawShape still draws the text.
    if (outlineHidden) return o;
    // Squares and circles use the shorter side and stay at the top left of the memo's box. The
    // last value of each result is the width the text is centred in, which for them is this side
    // and not the whole width, so that the text sits over the drawn shape.
    const int m = std::min(width, height);
    const int64_t l = left, t = top;
    auto box = [&](int64_t w, int64_t h) {
        return TRect(left, top, ClampInt(l + w - 1), ClampInt(t + h - 1));
    };
    switch (shape) {
    case stRectangle:
        return {TShapeOutline::Rectangle, box(width, height), 0, width};
    case stSquare:
        return {TShapeOutline::Rectangle, box(m, m), 0, m};
    case stRoundRect:
        return {TShapeOutline::RoundRect, box(width, height), m / 2, width};
    case stRoundSquare:
        return {TShapeOutline::RoundRect, box(m, m), m / 2, m};
    case stEllipse:
        return {TShapeOutline::Ellipse, box(width, height), 0, width};
    case stCircle:
        return {TShapeOutline::Ellipse, box(m, m), 0, m};
    default:
        return o;
    }
}

TEndMark EndMarkFor(int endPointShape, TPoint end, int dx, int dy, int penWidth) {
    TEndMark mark;
    // The mark grows with the pen, since its measures are multiples of p. For an end at (100, 50)
    // and a pen of 2 the circle or square spans 92 to 108 across and 42 to 58 down.
    const int64_t ex = end.X, ey = end.Y, p = penWidth;
    auto pt = [](int64_t x, int64_t y) { return TPoint(ClampInt(x), ClampInt(y)); };
    switch (endPointShape) {
    case epsCircle:
    case epsSquare:
        mark.Kind = endPointShape == epsCircle ? TEndMark::Ellipse : TEndMark::Rectangle;
        mark.Box = TRect(ClampInt(ex - 4 * p), ClampInt(ey - 4 * p), ClampInt(ex + 4 * p),
                         ClampInt(ey + 4 * p));
        break;
    case epsTriangle:
        mark.Kind = TEndMark::Polygon;
        // The end lies inside the triangle, not at its tip: for (100, 50) and a pen of 1 the
        // corners are (100, 46), (96, 52) and (104, 52).
        mark.Points = {pt(ex, ey - 4 * p), pt(ex - 4 * p, ey + 2 * p), pt(ex + 4 * p, ey + 2 * p)};
        break;
    case epsArrow: {
        mark.Kind = TEndMark::Polygon;
        // A pointer of length 0 has no direction and would divide by zero below, so the arrow then
        // points to the right.
        Extended ux = 1, uy = 0;
        const Extended length = std::hypot(static_cast<Extended>(dx), static_cast<Extended>(dy));
        if (length > 0) {
            ux = dx / length;
            uy = dy / length;
        }
        // The tip is the pointer's end; the base lies 8 pen widths back along the pointer and
        // reaches 4 to each side. For end (100, 100), dx 30, dy 40 and a pen of 1, the direction
        // is (0.6, 0.8), the base's middle (95.2, 93.6) and the side step (-3.2, 2.4), which gives
        // the corners (92, 96) and (98, 91).
        const Extended bx = ex - 8 * p * ux, by = ey - 8 * p * uy;
        const Extended sx = -uy * 4 * p, sy = ux * 4 * p; // to one side of the base
        mark.Points = {end, TPoint(RoundToInt(bx + sx), RoundToInt(by + sy)),
                       TPoint(RoundToInt(bx - sx), RoundToInt(by - sy))};
        break;
    }
    default:
        break;
    }
    return mark;
}

// ---------------------------------------------------------------- settings files

std::string FontStyleText(TFontStyles style) {
    // Each word carries its own trailing blank, so a text with styles ends in one; ParseFontStyle
    // searches for the words and is not disturbed by it.
    std::string text;
    if (style.Contains(fsBold)) text += "Bold ";
    if (style.Contains(fsStrikeOut)) text += "Strikeout ";
    if (style.Contains(fsItalic)) text += "Italic ";
    if (style.Contains(fsUnderline)) text += "Underline ";
    return text;
}

TFontStyles ParseFontStyle(std::string_view text) {
    // The words are found anywhere in the text, in any order and case. Other words are ignored,
    // and an empty text gives a plain font.
    const std::string upper = UpperCase(text);
    TFontStyles style;
    if (upper.find("BOLD") != std::string::npos) style.Include(fsBold);
    if (upper.find("STRIKEOUT") != std::string::npos) style.Include(fsStrikeOut);
    if (upper.find("ITALIC") != std::string::npos) style.Include(fsItalic);
    if (upper.find("UNDERLINE") != std::string::npos) style.Include(fsUnderline);
    return style;
}

void WriteMemoSection(TCustomIniFile& ini, std::string_view section, const TMemoRecord& r,
                      TMemoKeySet keys) {
    // The section is emptied first; otherwise a text that has become shorter would leave its old
    // last lines behind, and the reader would append them. Full keys would likewise remain after a
    // save in the short form.
    ini.EraseSection(section);
    // The "." lets an empty line be stored as a value that is not empty, since the reader stops at
    // an empty one. The reader takes the first character off again.
    for (size_t i = 0; i < r.Lines.size(); ++i)
        ini.WriteString(section, LineKey(i + 1), "." + r.Lines[i]);
    // The short form leaves out the font, the box size, the pen and brush styles and the
    // visibility. A memo in which the line or font colour differs from the shape's does not get
    // that difference back from it.
    if (keys == TMemoKeySet::Short) {
        ini.WriteInteger(section, kShape, r.Shape);
        ini.WriteBool(section, kDrawIndicator, r.DrawIndicator);
        ini.WriteInteger(section, kEndPointShape, r.EndPointShape);
        ini.WriteInteger(section, kLineStartPoint, r.LineStartPoint);
        ini.WriteInteger(section, kShapePenColor, r.ShapePenColor);
        ini.WriteInteger(section, kShapeBrushColor, r.ShapeBrushColor);
        ini.WriteInteger(section, kShapeLeft, r.ShapeLeft);
        ini.WriteInteger(section, kShapeTop, r.ShapeTop);
        ini.WriteInteger(section, kLineHeight, r.LineHeight);
        ini.WriteInteger(section, kLineWidth, r.LineWidth);
        return;
    }
    ini.WriteBool(section, kDrawIndicator, r.DrawIndicator);
    ini.WriteInteger(section, kEndPointShape, r.EndPointShape);
    ini.WriteInteger(section, kFontColor, r.FontColor);
    ini.WriteString(section, kFontName, r.FontName);
    ini.WriteInteger(section, kFontSize, r.FontSize);
    ini.WriteString(section, kFontStyle, FontStyleText(r.FontStyle));
    ini.WriteInteger(section, kLineBrushColor, r.LineBrushColor);
    ini.WriteInteger(section, kLineBrushStyle, r.LineBrushStyle);
    ini.WriteInteger(section, kLineHeight, r.LineHeight);
    ini.WriteInteger(section, kLinePenColor, r.LinePenColor);
    ini.WriteInteger(section, kLinePenStyle, r.LinePenStyle);
    ini.WriteInteger(section, kLinePenWidth, r.LinePenWidth);
    ini.WriteInteger(section, kLineStartPoint, r.LineStartPoint);
    ini.WriteInteger(section, kLineWidth, r.LineWidth);
    ini.WriteInteger(section, kShape, r.Shape);
    ini.WriteInteger(section, kShapeBrushColor, r.ShapeBrushColor);
    ini.WriteInteger(section, kShapeBrushStyle, r.ShapeBrushStyle);
    ini.WriteInteger(section, kShapeHeight, r.ShapeHeight);
    ini.WriteInteger(section, kShapeLeft, r.ShapeLeft);
    ini.WriteInteger(section, kShapePenColor, r.ShapePenColor);
    ini.WriteInteger(section, kShapePenStyle, r.ShapePenStyle);
    ini.WriteInteger(section, kShapePenWidth, r.ShapePenWidth);
    ini.WriteInteger(section, kShapeTop, r.ShapeTop);
    ini.WriteInteger(section, kShapeWidth, r.ShapeWidth);
    ini.WriteBool(section, kVisible, r.Visible);
}

TMemoRecord ReadMemoSection(const TCustomIniFile& ini, std::string_view section, TMemoKeySet keys,
                            std::vector<std::string>* faultyKeys) {
    TSectionReader in(ini, section, faultyKeys);
    TMemoRecord r;
    // Positions and pointer lengths are held to this limit on both sides of 0, and box sizes to 0
    // up to it, whatever number the file holds.
    constexpr int c = MemoMaxCoordinate;
    r.Lines = in.Lines();
    // The last argument is the highest known ordinal; a higher or negative one is reported but
    // stays in the record.
    r.Shape = in.Ordinal(kShape, stRectangle, stCircle);
    r.DrawIndicator = in.Bool(kDrawIndicator, false);
    r.EndPointShape = in.Ordinal(kEndPointShape, epsNone, epsArrow);
    r.LineStartPoint = in.Ordinal(kLineStartPoint, spLeft, spBottom);
    r.ShapePenColor = in.Int(kShapePenColor, clBlack);
    r.ShapeBrushColor = in.Int(kShapeBrushColor, clWhite);
    r.ShapeLeft = in.Int(kShapeLeft, 0, -c, c);
    r.ShapeTop = in.Int(kShapeTop, 0, -c, c);
    r.LineHeight = in.Int(kLineHeight, 0, -c, c);
    r.LineWidth = in.Int(kLineWidth, 0, -c, c);
    if (keys == TMemoKeySet::Short) {
        // One pen colour and one brush colour; the rest fixed.
        r.LinePenColor = r.FontColor = r.ShapePenColor;
        r.LineBrushColor = r.ShapeBrushColor;
        // The font's name, size and style keep the values a new TMemoRecord starts with, and
        // LoadShortFromIni passes them on to the font.
        return r;
    }
    r.FontColor = in.Int(kFontColor, clBlack);
    r.FontName = in.Text(kFontName, "Arial");
    r.FontSize = in.Int(kFontSize, 8, 1, MemoMaxFontSize);
    // Read with Raw and not Text, because an empty style is what a plain font is saved as and must
    // not be reported.
    r.FontStyle = ParseFontStyle(in.Raw(kFontStyle).value_or(""));
    r.LineBrushColor = in.Int(kLineBrushColor, clWhite);
    r.LineBrushStyle = in.Ordinal(kLineBrushStyle, bsSolid, bsDiagCross);
    r.LinePenColor = in.Int(kLinePenColor, clBlack);
    r.LinePenStyle = in.Ordinal(kLinePenStyle, psSolid, psInsideFrame);
    r.LinePenWidth = in.Int(kLinePenWidth, 1, 1, MemoMaxPenWidth);
    r.ShapeBrushStyle = in.Ordinal(kShapeBrushStyle, bsSolid, bsDiagCross);
    r.ShapePenStyle = in.Ordinal(kShapePenStyle, psSolid, psInsideFrame);
    r.ShapePenWidth = in.Int(kShapePenWidth, 1, 1, MemoMaxPenWidth);
    r.ShapeHeight = in.Int(kShapeHeight, 10, 0, c);
    r.ShapeWidth = in.Int(kShapeWidth, 10, 0, c);
    r.Visible = in.Bool(kVisible, true);
    return r;
}

// ---------------------------------------------------------------- TMemoCaption

void TMemoCaption::Changed() {
    // Between BeginUpdate and the matching EndUpdate changes are only noted, so replacing a whole
    // text leads to one OnChange and not one for each line.
    if (FUpdateCount > 0) {
        FPending = true;
        return;
    }
    if (OnChange) OnChange(this);
}

void TMemoCaption::EndUpdate() {
    // A call without a matching BeginUpdate does nothing, and nested updates report at the
    // outermost end. The note is cleared before Changed runs, so a change made by the handler is
    // not mixed up with this one.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPending) {
        FPending = false;
        Changed();
    }
}

void TMemoCaption::Put(int index, const std::string& s) {
    TStringList::Put(index, s);
    Changed();
}

void TMemoCaption::Insert(int index, const std::string& s) {
    TStringList::Insert(index, s);
    Changed();
}

void TMemoCaption::Delete(int index) {
    TStringList::Delete(index);
    Changed();
}

void TMemoCaption::Clear() {
    // Clearing an empty caption is no change. Replacing no lines by no lines therefore fires
    // nothing, and code that needs a fit in that case has to ask for it itself.
    if (Count() == 0) return;
    TStringList::Clear();
    Changed();
}

int TMemoCaption::Add(const std::string& s) {
    const int index = TStringList::Add(s);
    Changed();
    return index;
}

// ---------------------------------------------------------------- TCommentMemo

TCommentMemo::TCommentMemo(TComponent* AOwner)
    : TComponent(AOwner), FCaption(std::make_unique<TMemoCaption>()),
      FFont(std::make_unique<TFont>()), FLineBrush(std::make_unique<TBrush>()),
      FLinePen(std::make_unique<TPen>()), FShapeBrush(std::make_unique<TBrush>()),
      FShapePen(std::make_unique<TPen>()) {
    // The font gets its values before the handlers are attached, so no fit runs while the memo is
    // being built.
    FFont->SetName("Arial");
    FFont->SetSize(8);
    FFont->SetColor(clBlack);
    FCaption->OnChange = [this](TObject*) { TextChanged(); };
    FFont->OnChange = [this](TObject*) { FontChanged(); };
}

TCommentMemo::~TCommentMemo() {
    // Both handlers hold this; they are taken off so that nothing calls into a memo that is being
    // destroyed.
    FCaption->OnChange = nullptr;
    FFont->OnChange = nullptr;
}

void TCommentMemo::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // The memo does not own its paint box. When the box goes first the pointer is cleared, and
    // painting, fitting and hit tests then do nothing.
    if (operation == opRemove && component == FDrawingCanvas) FDrawingCanvas = nullptr;
}

void TCommentMemo::WatchPaintBox(TPaintBox* value) {
    if (value == FDrawingCanvas) return;
    // The notification is tied to the box in use, so it is withdrawn from the old one and asked
    // for on the new one. FDrawingCanvas is to be changed through this method, or Notification
    // would not hear of the box's end.
    if (FDrawingCanvas) RemoveFreeNotification(FDrawingCanvas);
    FDrawingCanvas = value;
    if (value) FreeNotification(value);
}

// ------------------------------------------------------------ properties

void TCommentMemo::SetCaption(const TStrings& lines) {
    // ReplaceLines clears the caption first, so assigning the caption to itself would leave it
    // empty.
    if (&lines == FCaption.get()) return;
    std::vector<std::string> copy;
    for (int i = 0, n = lines.Count(); i < n; ++i)
        copy.push_back(lines.Get(i));
    ReplaceLines(copy);
}

void TCommentMemo::ReplaceLines(const std::vector<std::string>& lines) {
    FCaption->BeginUpdate();
    // Ends the update even when adding a line throws; otherwise the count would stay up and the
    // caption would not report changes any more.
    TAtExit done{[this] { FCaption->EndUpdate(); }};
    FCaption->Clear();
    for (const std::string& line : lines)
        FCaption->Add(line);
}

void TCommentMemo::SetDrawingCanvas(TPaintBox* value) {
    // Neither fits nor paints; the box keeps its size until something else calls FitShape.
    WatchPaintBox(value);
}

void TCommentMemo::SetEndPointShape(int value) {
    if (value == FEndPointShape) return;
    FEndPointShape = value;
    UpdateLineStart();
}

void TCommentMemo::SetFont(const TFont& value) {
    if (&value == FFont.get()) return;
    const uint64_t before = FFont->Generation();
    FFont->Assign(value);
    // An Assign that changes the font reports it through OnChange; one that finds equal fonts
    // leaves the generation as it was, and the fit is started here instead.
    if (FFont->Generation() == before) FontChanged(); // a copy always counts as a change
}

void TCommentMemo::SetLineBrush(const TBrush& value) {
    if (&value != FLineBrush.get()) FLineBrush->Assign(value);
}

void TCommentMemo::SetLinePen(const TPen& value) {
    if (&value != FLinePen.get()) FLinePen->Assign(value);
}

void TCommentMemo::SetShapeBrush(const TBrush& value) {
    if (&value != FShapeBrush.get()) FShapeBrush->Assign(value);
}

void TCommentMemo::SetShapePen(const TPen& value) {
    if (&value != FShapePen.get()) FShapePen->Assign(value);
}

void TCommentMemo::SetLineStartPoint(int value) {
    // Setting the present value still puts the start back on its side of the box, but neither fits
    // nor reports a move.
    if (value == FLineStartPoint) {
        UpdateLineStart();
        return;
    }
    FLineStartPoint = value;
    // The start is placed before FitShape, which returns early without a paint box. The event
    // comes last, so a handler sees the final box and start.
    UpdateLineStart();
    FitShape();
    DoPosChanged();
}

// The setters of the position and size fields: store a changed value, then
// move the pointer's start (the box changed), report the move and fit.
void TCommentMemo::StoreField(int& field, int value, bool boxChanged, bool moved, bool fit) {
    if (value == field) return;
    field = value;
    // The start is brought up to date before the event, so a handler that asks for the pointer's
    // end gets the new one.
    if (boxChanged) UpdateLineStart();
    if (moved) DoPosChanged();
    if (fit) FitShape();
}

void TCommentMemo::SetLineWidth(int value) {
    // The pointer is a vector from its start, so a new width moves its end and leaves the box and
    // the start alone. Negative values point to the left.
    StoreField(FLineWidth, value, false, true, false);
}

void TCommentMemo::SetLineHeight(int value) {
    StoreField(FLineHeight, value, false, true, false);
}

void TCommentMemo::SetShape(int value) {
    StoreField(FShape, value, false, false, true);
}

void TCommentMemo::SetShapeLeft(int value) {
    // The vector to the pointer's end is unchanged, so the end travels with the box; a caller that
    // wants it to stay has to change the line's width as well.
    StoreField(FShapeLeft, value, true, true, false);
}

void TCommentMemo::SetShapeTop(int value) {
    StoreField(FShapeTop, value, true, true, false);
}

void TCommentMemo::SetShapeWidth(int value) {
    // With a paint box attached, the FitShape that follows replaces the value by the fitted width;
    // a width set here lasts only while there is no paint box. The same holds for the height.
    StoreField(FShapeWidth, value, true, false, true);
}

void TCommentMemo::SetShapeHeight(int value) {
    StoreField(FShapeHeight, value, true, false, true);
}

void TCommentMemo::DoPosChanged() {
    if (OnPosChanged) OnPosChanged(this);
}

void TCommentMemo::UpdateLineStart() {
    // Has to run after each change of the box or the start point, because the start is stored and
    // not worked out when it is needed. The present start is passed in as the one to keep when the
    // start point names no side.
    const TPoint s = LineStartFor(FLineStartPoint, FShapeLeft, FShapeTop, FShapeWidth, FShapeHeight,
                                  TPoint(FLineLeft, FLineTop));
    FLineLeft = s.X;
    FLineTop = s.Y;
}

TPoint TCommentMemo::EndPoint() const {
    return TPoint(ClampInt(int64_t{FLineLeft} + FLineWidth),
                  ClampInt(int64_t{FLineTop} + FLineHeight));
}

// ------------------------------------------------------------ drawing

void TCommentMemo::Paint() {
    if (!FVisible || !FDrawingCanvas) return;
    PaintTo(*FDrawingCanvas->Canvas());
}

void TCommentMemo::PaintTo(TCanvas& canvas) {
    // Pen, brush and font are copied to the canvas for each part, because the canvas may carry
    // those of whatever was drawn before. The pointer comes after the shape and so lies over it.
    canvas.Pen->Assign(*FShapePen);
    canvas.Brush->Assign(*FShapeBrush);
    canvas.Font->Assign(*FFont);
    DrawShape(canvas);
    canvas.Pen->Assign(*FLinePen);
    canvas.Brush->Assign(*FLineBrush);
    DrawLine(canvas);
    canvas.Pen->Assign(*FShapePen);
    canvas.Brush->Assign(*FShapeBrush);
    // pmNot inverts the pixels under the mark, so it shows even on an outline of its own colour.
    canvas.Pen->Mode = pmNot;
    canvas.Pen->Color = FShapePen->Color;
    DrawIndicatorMark(canvas);
}

void TCommentMemo::DrawShape(TCanvas& canvas) {
    // The styles are taken from the canvas, not from the memo, because the hit test calls this
    // with its own pen and brush, which carry the memo's styles but not its colours.
    const bool hidden = canvas.Brush->Style == bsClear && canvas.Pen->Style == psClear;
    const TShapeOutline o =
        ShapeOutlineFor(FShape, FShapeLeft, FShapeTop, FShapeWidth, FShapeHeight, hidden);
    const TRect& b = o.Box;
    switch (o.Kind) {
    case TShapeOutline::Rectangle:
        canvas.Rectangle(b.Left, b.Top, b.Right, b.Bottom);
        break;
    case TShapeOutline::RoundRect:
        canvas.RoundRect(b.Left, b.Top, b.Right, b.Bottom, o.Corner, o.Corner);
        break;
    case TShapeOutline::Ellipse:
        canvas.Ellipse(b.Left, b.Top, b.Right, b.Bottom);
        break;
    case TShapeOutline::None:
        break;
    }
    if (FCaption->Count() == 0) return;
    // Centres the block of lines: top 10, height 24 and a block of 14 start the text at 15. A
    // block taller than the shape starts above it.
    int64_t y = FShapeTop + (int64_t{FShapeHeight} - TextBlockHeight(canvas, *FCaption)) / 2;
    for (const std::string& line : *FCaption) {
        const int64_t x = FShapeLeft + (int64_t{o.TextBasis} - canvas.TextWidth(line)) / 2;
        canvas.TextOut(ClampInt(x), ClampInt(y), line);
        // The same step as in TextBlockHeight, which the centring above depends on.
        y += canvas.TextHeight("W" + line) + 1;
    }
}

void TCommentMemo::DrawLine(TCanvas& canvas) {
    if (!HasPointer(FLineStartPoint)) return;
    const TPoint e = EndPoint();
    canvas.MoveTo(e.X, e.Y);
    canvas.LineTo(FLineLeft, FLineTop);
    // The mark is sized by the memo's own pen, not by the canvas pen, which the hit test makes
    // wider; HitArea works out the same mark and relies on that. Drawn after the line, it covers
    // the line's end.
    const TEndMark mark = EndMarkFor(FEndPointShape, e, FLineWidth, FLineHeight, FLinePen->Width);
    switch (mark.Kind) {
    case TEndMark::Ellipse:
        canvas.Ellipse(mark.Box);
        break;
    case TEndMark::Rectangle:
        canvas.Rectangle(mark.Box);
        break;
    case TEndMark::Polygon:
        canvas.Polygon(mark.Points.data(), static_cast<int>(mark.Points.size()));
        break;
    case TEndMark::None:
        break;
    }
}

void TCommentMemo::DrawIndicatorMark(TCanvas& canvas) {
    if (!FDrawIndicator) return;
    canvas.MoveTo(FShapeLeft, ClampInt(int64_t{FShapeTop} + 4));
    canvas.LineTo(FShapeLeft, FShapeTop);
    canvas.LineTo(ClampInt(int64_t{FShapeLeft} + 5), FShapeTop);
}

// ------------------------------------------------------------ hit tests

void TCommentMemo::PrepareHitCanvas(const TRect& area) {
    // The bitmap is as large as the paint box, so a point on the one has the same coordinates on
    // the other. A negative size counts as 0.
    const int w = std::max(FDrawingCanvas->Width(), 0), h = std::max(FDrawingCanvas->Height(), 0);
    if (FHitBitmap->Width() != w || FHitBitmap->Height() != h) FHitBitmap->SetSize(w, h);
    TCanvas& c = *FHitBitmap->Canvas;
    // Any earlier clip is lifted before the new one is set. CopyFrom passes the same bitmap on to
    // the copy, so it may still hold what another memo drew.
    c.ResetClipRect();
    c.SetClipRect(area);
    c.Pen->Mode = pmCopy;
    c.Pen->Style = psSolid;
    c.Pen->Color = clWhite;
    c.Brush->Style = bsSolid;
    c.Brush->Color = clWhite;
    // The area has to be white before anything is drawn, as black pixels left from an earlier test
    // would count as hits. Outside the area the bitmap is neither cleared nor drawn on, so points
    // there cannot be judged by it.
    c.FillRect(area);
    c.Font->Assign(*FFont);
    c.Pen->Color = clBlack;
}

void TCommentMemo::DrawnHits(const TPoint* points, int count, int* results, const TRect& area) {
    PrepareHitCanvas(area);
    TCanvas& c = *FHitBitmap->Canvas;
    // The clip is lifted on each way out, including the early return and an exception.
    TAtExit unclip{[&c] { c.ResetClipRect(); }};
    // The pen is 4 pixels wider than the visible one, which gives about 2 pixels of tolerance on
    // either side of a thin line.
    c.Pen->Width = FLinePen->Width + 4;
    c.Pen->Style = FLinePen->Style;
    c.Brush->Color = clBlack;
    // The style is the memo's own, so the inside of an end mark with a clear brush stays white and
    // is no hit. The shape's brush below works the same way.
    c.Brush->Style = FLineBrush->Style;
    c.Font->SetColor(clBlack);
    // The pointer first: a point it covers is the pointer's, whatever the
    // shape drawn over it later.
    for (int i = 0; i < count; ++i)
        results[i] = 0;
    if (HasPointer(FLineStartPoint)) {
        DrawLine(c);
        // Results are 2 for the pointer, 1 for the shape, its text or the indicator, and 0 for
        // neither.
        for (int i = 0; i < count; ++i)
            if (c.Pixels(points[i].X, points[i].Y) == clBlack) results[i] = 2;
        // The shape need not be drawn when it can no longer change a result.
        if (std::all_of(results, results + count, [](int r) { return r == 2; })) return;
    }
    c.Pen->Style = FShapePen->Style;
    c.Pen->Width = FShapePen->Width + 4;
    c.Brush->Style = FShapeBrush->Style;
    DrawShape(c);
    DrawIndicatorMark(c);
    for (int i = 0; i < count; ++i)
        if (results[i] == 0 && c.Pixels(points[i].X, points[i].Y) == clBlack) results[i] = 1;
}

int TCommentMemo::DrawnHit(int x, int y, const TRect& area) {
    const TPoint point(x, y);
    int result = 0;
    DrawnHits(&point, 1, &result, area);
    return result;
}

int TCommentMemo::HitTestByDrawing(int x, int y) {
    int result = 0;
    const TPoint point(x, y);
    HitTestByDrawing(&point, 1, &result);
    return result;
}

void TCommentMemo::HitTestByDrawing(const TPoint* points, int count, int* results) {
    // All points are read from one drawing, so testing several together is cheaper than one after
    // the other.
    if (count <= 0) return;
    if (!FVisible || !FDrawingCanvas || !FHitBitmap) {
        for (int i = 0; i < count; ++i)
            results[i] = 0;
        return;
    }
    // Here the whole paint box is cleared and drawn on, without the narrowing by HitArea that
    // HitTest uses; the answer does not depend on that box being right.
    DrawnHits(points, count, results,
              TRect(0, 0, FDrawingCanvas->Width(), FDrawingCanvas->Height()));
}

TRect TCommentMemo::HitArea() {
    if (!FDrawingCanvas || !FHitBitmap) return TRect();
    TCanvas& c = *FHitBitmap->Canvas;
    // The lines are measured on the hit bitmap with the memo's font, as DrawnHits draws them;
    // another font would give a box that does not fit the text.
    c.Font->Assign(*FFont);
    TBoxBuilder box;
    const bool hidden = FShapeBrush->Style == bsClear && FShapePen->Style == psClear;
    const TShapeOutline o =
        ShapeOutlineFor(FShape, FShapeLeft, FShapeTop, FShapeWidth, FShapeHeight, hidden);
    if (o.Kind != TShapeOutline::None) box.AddBox(o.Box);
    if (FCaption->Count() > 0) {
        // Each line's cell, widened by its height across and half of it up
        // and down for glyphs that reach out of it.
        int64_t y = FShapeTop + (int64_t{FShapeHeight} - TextBlockHeight(c, *FCaption)) / 2;
        for (const std::string& line : *FCaption) {
            const int64_t width = c.TextWidth(line), height = c.TextHeight("W" + line) + 1;
            const int64_t x = FShapeLeft + (o.TextBasis - width) / 2;
            box.Add(x - height, y - height / 2);
            box.Add(x + width + height, y + height + height / 2);
            y += height;
        }
    }
    if (FDrawIndicator) {
        box.Add(FShapeLeft, FShapeTop);
        box.Add(int64_t{FShapeLeft} + 5, int64_t{FShapeTop} + 4);
    }
    if (HasPointer(FLineStartPoint)) {
        const TPoint e = EndPoint();
        box.Add(FLineLeft, FLineTop);
        box.Add(e.X, e.Y);
        const TEndMark mark =
            EndMarkFor(FEndPointShape, e, FLineWidth, FLineHeight, FLinePen->Width);
        if (mark.Kind == TEndMark::Polygon)
            for (const TPoint& p : mark.Points)
                box.Add(p.X, p.Y);
        else if (mark.Kind != TEndMark::None)
            box.AddBox(mark.Box);
    }
    // The wider of the two pens with the 4 pixels of DrawnHits is added in full on each side,
    // though a line reaches out by about half its width. Pens of 1 and 3 give 7, and 9 with the
    // last 2 pixels. If the tolerance in DrawnHits grows, this has to grow with it, or HitTest
    // would miss the outer pixels.
    const int64_t pen = std::max<int64_t>(FShapePen->Width, FLinePen->Width) + 4;
    return box.Inflated(pen + 2);
}

int TCommentMemo::HitTest(int x, int y) {
    if (!FVisible || !FDrawingCanvas || !FHitBitmap) return 0;
    // Only the pixels inside the box can turn black, so only they are
    // cleared and drawn.
    const TRect area = HitArea();
    // Most far-off points are settled here without touching the bitmap; a memo with nothing to
    // draw has an empty area and ends here too.
    if (!area.Contains(TPoint(x, y))) return 0;
    return DrawnHit(x, y, area);
}

// ------------------------------------------------------------ fitting

void TCommentMemo::TextChanged() {
    // Forgotten first, so that without lines or a paint box to measure on, no index into the
    // former text is left.
    FWidestLine = 0;
    if (FDrawingCanvas && FCaption->Count() > 0) {
        TCanvas& c = *FDrawingCanvas->Canvas();
        c.Font->Assign(*FFont);
        // The number is kept, so that a later fit measures the width of this one line instead of
        // comparing them all.
        FWidestLine = WidestLineIndex(c, *FCaption);
    }
    FitShape();
}

void TCommentMemo::FontChanged() {
    FitShape();
}

void TCommentMemo::FitShape() {
    // Nothing can be measured or painted without a paint box, so the box keeps the size it has.
    if (!FDrawingCanvas) return;
    if (FWidestLine > 0 && FWidestLine <= FCaption->Count()) {
        TCanvas& c = *FDrawingCanvas->Canvas();
        TFont kept;
        kept.Assign(*c.Font);
        {
            // The canvas belongs to the paint box and gets its own font back, even when measuring
            // throws. The block ends before Paint, which sets the font it needs.
            TAtExit restore{[&] { c.Font->Assign(kept); }};
            c.Font->Assign(*FFont);
            const TSize size = FittedShapeSize(c, *FCaption, FWidestLine, FShape, FShapePen->Width);
            // Written straight to the fields, since the setters would call FitShape again without
            // end. No OnPosChanged is fired for a new size.
            FShapeWidth = size.cx;
            FShapeHeight = size.cy;
            // The pointer starts on the outline, so it has to follow the new size before the memo
            // is painted.
            UpdateLineStart();
        }
        Paint();
        return;
    }
    // Without a measured line the shape gets a fixed base size: 24 by 24 for a rectangle, 30 by 24
    // for an ellipse, 20 by 20 for a square or circle.
    const TSize size = ScaleShapeSize(FShape, 20, 20);
    FShapeWidth = size.cx;
    FShapeHeight = size.cy;
    UpdateLineStart();
    try {
        Paint();
    } catch (const std::exception&) {
        // A memo without text paints as it can.
    }
}

// ------------------------------------------------------------ copying

void TCommentMemo::CopyFrom(TCommentMemo* source) {
    if (!source || source == this) return;
    FShapeBrush->Assign(*source->FShapeBrush);
    FLineBrush->Assign(*source->FLineBrush);
    // Goes through WatchPaintBox and not a plain assignment, so that this memo too is told when
    // the paint box is destroyed.
    WatchPaintBox(source->FDrawingCanvas);
    FDrawIndicator = source->FDrawIndicator;
    FEndPointShape = source->FEndPointShape;
    FShapeTop = source->FShapeTop;
    FShapeLeft = source->FShapeLeft;
    FShapeHeight = source->FShapeHeight;
    FShapeWidth = source->FShapeWidth;
    // Calls FitShape by way of FontChanged, so with a paint box the size just copied is replaced
    // by a fitted one.
    SetFont(*source->FFont);
    FLineStartPoint = source->FLineStartPoint;
    // The start is copied too, because with spNone or an unknown start point it cannot be worked
    // out from the box.
    FLineTop = source->FLineTop;
    FLineLeft = source->FLineLeft;
    FLineHeight = source->FLineHeight;
    FLineWidth = source->FLineWidth;
    // Both memos use one bitmap from here on, which works because each test clears its area before
    // drawing.
    FHitBitmap = source->FHitBitmap;
    FShapePen->Assign(*source->FShapePen);
    FLinePen->Assign(*source->FLinePen);
    FShape = source->FShape;
    // A change of the caption finds the widest line and fits the box, reading the font, the shape
    // and the shape pen; these are therefore copied before it.
    SetCaption(*source->FCaption);
    FVisible = source->FVisible;
    FWidestLine = source->FWidestLine;
    FLineBrushOrdinal = source->FLineBrushOrdinal;
    FLinePenOrdinal = source->FLinePenOrdinal;
    FShapeBrushOrdinal = source->FShapeBrushOrdinal;
    FShapePenOrdinal = source->FShapePenOrdinal;
    // The position fields were set directly, so the whole copy is reported as one move.
    DoPosChanged();
}

// ------------------------------------------------------------ settings files

namespace {

// A style ordinal from a file: the style when it is one, else the clear style
// (draws nothing).
TPenStyle PenStyleOf(int ordinal) {
    return ordinal >= psSolid && ordinal <= psInsideFrame ? static_cast<TPenStyle>(ordinal)
                                                          : psClear;
}

TBrushStyle BrushStyleOf(int ordinal) {
    return ordinal >= bsSolid && ordinal <= bsDiagCross ? static_cast<TBrushStyle>(ordinal)
                                                        : bsClear;
}

// What a save writes: the file's unknown ordinal while the style is still the
// clear style it stood for, else the style.
template <typename TStyle> int OrdinalToWrite(TStyle style, int kept, TStyle (*styleOf)(int)) {
    // A file's unknown ordinal was shown as the clear style. As long as the style is still clear,
    // that ordinal is written back; once another style has been chosen, the new one is written.
    // For a known ordinal the first test fails and the present style is written.
    return static_cast<int>(styleOf(kept)) != kept && style == styleOf(kept)
               ? kept
               : static_cast<int>(style);
}

} // namespace

TMemoRecord TCommentMemo::Record() const {
    TMemoRecord r;
    r.Lines.assign(FCaption->begin(), FCaption->end());
    r.DrawIndicator = FDrawIndicator;
    r.EndPointShape = FEndPointShape;
    r.FontColor = FFont->Color();
    r.FontName = FFont->Name();
    r.FontSize = FFont->Size();
    r.FontStyle = FFont->Style();
    r.LineBrushColor = FLineBrush->Color;
    r.LineBrushStyle = OrdinalToWrite(FLineBrush->Style, FLineBrushOrdinal, BrushStyleOf);
    r.LineHeight = FLineHeight;
    r.LinePenColor = FLinePen->Color;
    r.LinePenStyle = OrdinalToWrite(FLinePen->Style, FLinePenOrdinal, PenStyleOf);
    r.LinePenWidth = FLinePen->Width;
    r.LineStartPoint = FLineStartPoint;
    r.LineWidth = FLineWidth;
    r.Shape = FShape;
    r.ShapeBrushColor = FShapeBrush->Color;
    r.ShapeBrushStyle = OrdinalToWrite(FShapeBrush->Style, FShapeBrushOrdinal, BrushStyleOf);
    r.ShapeHeight = FShapeHeight;
    r.ShapeLeft = FShapeLeft;
    r.ShapePenColor = FShapePen->Color;
    r.ShapePenStyle = OrdinalToWrite(FShapePen->Style, FShapePenOrdinal, PenStyleOf);
    r.ShapePenWidth = FShapePen->Width;
    r.ShapeTop = FShapeTop;
    r.ShapeWidth = FShapeWidth;
    r.Visible = FVisible;
    return r;
}

void TCommentMemo::SaveToIni(TCustomIniFile& ini, const std::string& section) {
    WriteMemoSection(ini, section, Record(), TMemoKeySet::Full);
}

void TCommentMemo::SaveShortToIni(TCustomIniFile& ini, const std::string& section) {
    WriteMemoSection(ini, section, Record(), TMemoKeySet::Short);
}

void TCommentMemo::LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                               std::vector<std::string>* faultyKeys) {
    const TMemoRecord r = ReadMemoSection(ini, section, TMemoKeySet::Full, faultyKeys);
    // The lines come first and are measured with the font the memo had until now; TextChanged at
    // the end makes up for that.
    ReplaceLines(r.Lines);
    FDrawIndicator = r.DrawIndicator;
    FEndPointShape = r.EndPointShape;
    FFont->SetColor(r.FontColor);
    FFont->SetName(r.FontName);
    FFont->SetSize(r.FontSize);
    FFont->SetStyle(r.FontStyle);
    FLineBrush->Color = r.LineBrushColor;
    // The number from the file is kept beside the style, because BrushStyleOf turns an unknown one
    // into the clear style and Record could not recover it.
    FLineBrushOrdinal = r.LineBrushStyle;
    FLineBrush->Style = BrushStyleOf(r.LineBrushStyle);
    FLinePen->Color = r.LinePenColor;
    FLinePenOrdinal = r.LinePenStyle;
    FLinePen->Style = PenStyleOf(r.LinePenStyle);
    FLinePen->Width = r.LinePenWidth;
    SetLineStartPoint(r.LineStartPoint);
    FShape = r.Shape;
    FShapeBrush->Color = r.ShapeBrushColor;
    FShapeBrushOrdinal = r.ShapeBrushStyle;
    FShapeBrush->Style = BrushStyleOf(r.ShapeBrushStyle);
    FShapePen->Color = r.ShapePenColor;
    FShapePenOrdinal = r.ShapePenStyle;
    FShapePen->Style = PenStyleOf(r.ShapePenStyle);
    FShapePen->Width = r.ShapePenWidth;
    // With a paint box, the stored height and width are replaced at once by fitted ones; without
    // one they stay as read.
    SetShapeHeight(r.ShapeHeight);
    SetShapeWidth(r.ShapeWidth);
    FVisible = r.Visible;
    // From here the setters are used, so OnPosChanged fires for each value that differs from the
    // present one.
    SetShapeLeft(r.ShapeLeft);
    SetShapeTop(r.ShapeTop);
    SetLineHeight(r.LineHeight);
    SetLineWidth(r.LineWidth);
    // Finds the widest line again now that the file's font is set, and also covers a caption that
    // was empty before and after, for which no change was reported.
    TextChanged();
    FitShape();
}

bool TCommentMemo::LoadShortFromIni(const TCustomIniFile& ini, const std::string& section,
                                    std::vector<std::string>* faultyKeys) {
    const TMemoRecord r = ReadMemoSection(ini, section, TMemoKeySet::Short, faultyKeys);
    ReplaceLines(r.Lines);
    FShape = r.Shape;
    FDrawIndicator = r.DrawIndicator;
    FEndPointShape = r.EndPointShape;
    FShapePen->Color = r.ShapePenColor;
    FShapeBrush->Color = r.ShapeBrushColor;
    FLinePen->Color = r.LinePenColor;
    SetLineStartPoint(r.LineStartPoint);
    FFont->SetColor(r.FontColor);
    FLineBrush->Color = r.LineBrushColor;
    FFont->SetName(r.FontName);
    FFont->SetSize(r.FontSize);
    FFont->SetStyle(r.FontStyle);
    // The short form stores no styles, widths or visibility. They are set to fixed values, so
    // nothing is left from the memo's earlier state or from a template copied into it.
    FShapeBrush->Style = FLineBrush->Style = bsSolid;
    FShapePen->Style = FLinePen->Style = psSolid;
    // Reset together with the styles; an unknown ordinal left from before would be written again
    // if the style later became the clear one.
    FShapeBrushOrdinal = FLineBrushOrdinal = bsSolid;
    FShapePenOrdinal = FLinePenOrdinal = psSolid;
    FShapePen->Width = FLinePen->Width = 1;
    FVisible = true;
    SetShapeLeft(r.ShapeLeft);
    SetShapeTop(r.ShapeTop);
    SetLineHeight(r.LineHeight);
    SetLineWidth(r.LineWidth);
    TextChanged();
    FitShape();
    // False means that the section had no text or was missing. The memo has been changed all the
    // same: its caption is empty and the other values are read or defaults.
    return !r.Lines.empty();
}

void TCommentMemo::SaveToIni(const std::string& fileName, const std::string& section) {
    TMemIniFile ini(fileName);
    SaveToIni(ini, section);
    // The changes are held in memory until this call, which writes the file once, with its other
    // sections as they were read.
    ini.UpdateFile();
}

void TCommentMemo::SaveShortToIni(const std::string& fileName, const std::string& section) {
    TMemIniFile ini(fileName);
    SaveShortToIni(ini, section);
    ini.UpdateFile();
}

void TCommentMemo::LoadFromIni(const std::string& fileName, const std::string& section) {
    LoadFromIni(TIniFile(fileName), section);
}

bool TCommentMemo::LoadShortFromIni(const std::string& fileName, const std::string& section) {
    return LoadShortFromIni(TIniFile(fileName), section);
}

} // namespace kardeno
