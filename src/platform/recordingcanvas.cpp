// The recording canvas.
#include "platform/recordingcanvas.h"

#include "platform/bitmap.h"

#include <cstdio>

namespace kardeno {

namespace {

std::string Num(int v) {
    return std::to_string(v);
}

std::string Box(const TRect& r) {
    return Num(r.Left) + "," + Num(r.Top) + "," + Num(r.Right) + "," + Num(r.Bottom);
}

std::string Pt(TPoint p) {
    return Num(p.X) + "," + Num(p.Y);
}

// The separator goes before each point except the first, so two points give "(1,2),(3,4)" and a
// count of 0 gives an empty string without touching p.
std::string Points(const TPoint* p, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? ",(" : "(") + Pt(p[i]) + ")";
    return s;
}

// Works byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above and pass
// through unchanged. Only ASCII control characters, the quote and the backslash are rewritten,
// which keeps each logged call on one line. A byte 0x01 becomes \x01.
std::string Quote(const std::string& text) {
    std::string s = "\"";
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for being
        // below 0x20; the unsigned copy prevents that.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            s += "\\\"";
            break;
        case '\\':
            s += "\\\\";
            break;
        case '\n':
            s += "\\n";
            break;
        case '\r':
            s += "\\r";
            break;
        case '\t':
            s += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                s += buf;
            } else {
                s += ch;
            }
        }
    }
    return s + "\"";
}

// Counts characters in UTF-8 text by skipping continuation bytes, which have the bit pattern
// 10xxxxxx. For "é", stored as C3 A9, the byte C3 is counted and A9 is not, which gives 1.
size_t Chars(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

const char* PenStyleName(TPenStyle style) {
    static const char* const names[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                        "psDashDotDot", "psClear", "psInsideFrame"};
    // The style is used directly as an index, so the table must keep the order of the enum and
    // grow with it. The range test catches stray values, which are logged as "ps?" instead of
    // reading past the table.
    return style >= psSolid && style <= psInsideFrame ? names[style] : "ps?";
}

const char* PenModeName(TPenMode mode) {
    static const char* const names[] = {
        "pmBlack",       "pmWhite",      "pmNop",         "pmNot",        "pmCopy",  "pmNotCopy",
        "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
        "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
    return mode >= pmBlack && mode <= pmNotXor ? names[mode] : "pm?";
}

const char* BrushStyleName(TBrushStyle style) {
    static const char* const names[] = {"bsSolid",    "bsClear",     "bsHorizontal",
                                        "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                        "bsCross",    "bsDiagCross"};
    return style >= bsSolid && style <= bsDiagCross ? names[style] : "bs?";
}

TRecordingCanvas::TRecordingCanvas(int width, int height) : FWidth(width), FHeight(height) {}

// Changes only what DeviceRect reports. Recorded lines and stored pixels stay, and no ClipRect
// line is written here.
void TRecordingCanvas::SetSize(int width, int height) {
    FWidth = width;
    FHeight = height;
}

std::string TRecordingCanvas::Text() const {
    std::string s;
    for (const auto& l : FLines)
        s += l + "\n";
    return s;
}

std::string TRecordingCanvas::PenText() const {
    return "pen=" + ColorToString(Pen->Color) + "/" + Num(Pen->Width) + "/" +
           PenStyleName(Pen->Style) + "/" + PenModeName(Pen->Mode);
}

std::string TRecordingCanvas::BrushText() const {
    return "brush=" + ColorToString(Brush->Color) + "/" + BrushStyleName(Brush->Style);
}

// Letters are appended in the fixed order B, I, U, S, so the same set of styles gives the same
// text however it was built: bold with italic is "BI".
std::string TRecordingCanvas::FontText() const {
    std::string styles;
    TFontStyles st = Font->Style();
    if (st.Contains(fsBold)) styles += 'B';
    if (st.Contains(fsItalic)) styles += 'I';
    if (st.Contains(fsUnderline)) styles += 'U';
    if (st.Contains(fsStrikeOut)) styles += 'S';
    // The dash keeps the field from being empty, so the parts between the slashes stay countable.
    if (styles.empty()) styles = "-";
    return "font=" + Font->Name() + "/" + Num(Font->Height()) + "/" + styles + "/" +
           ColorToString(Font->Color());
}

std::string TRecordingCanvas::CopyModeText() const {
    static const std::pair<TCopyMode, const char*> names[] = {
        {cmBlackness, "cmBlackness"},     {cmDstInvert, "cmDstInvert"},
        {cmMergePaint, "cmMergePaint"},   {cmNotSrcCopy, "cmNotSrcCopy"},
        {cmNotSrcErase, "cmNotSrcErase"}, {cmSrcAnd, "cmSrcAnd"},
        {cmSrcCopy, "cmSrcCopy"},         {cmSrcErase, "cmSrcErase"},
        {cmSrcInvert, "cmSrcInvert"},     {cmSrcPaint, "cmSrcPaint"},
        {cmWhiteness, "cmWhiteness"}};
    // A mode without a table entry falls through to the hexadecimal form below.
    for (const auto& [m, n] : names)
        if (m == CopyMode) return std::string("copymode=") + n;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(CopyMode));
    return std::string("copymode=") + buf;
}

void TRecordingCanvas::DoMoveTo(TPoint p) {
    Log("MoveTo(" + Pt(p) + ")");
}

// The start point is left unnamed because the line records only the end point and the pen.
void TRecordingCanvas::DoLineTo(TPoint, TPoint to) {
    Log("LineTo(" + Pt(to) + ") " + PenText());
}

void TRecordingCanvas::DoPolyline(const TPoint* points, int count) {
    Log("Polyline(" + Points(points, count) + ") " + PenText());
}

void TRecordingCanvas::DoPolygon(const TPoint* points, int count) {
    Log("Polygon(" + Points(points, count) + ") " + PenText() + " " + BrushText());
}

void TRecordingCanvas::DoRectangle(const TRect& r) {
    Log("Rectangle(" + Box(r) + ") " + PenText() + " " + BrushText());
}

void TRecordingCanvas::DoFillRect(const TRect& r) {
    Log("FillRect(" + Box(r) + ") " + BrushText());
}

void TRecordingCanvas::DoFrameRect(const TRect& r) {
    Log("FrameRect(" + Box(r) + ") " + BrushText());
}

void TRecordingCanvas::DoRoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
    Log("RoundRect(" + Box(r) + "," + Num(cornerWidth) + "," + Num(cornerHeight) + ") " +
        PenText() + " " + BrushText());
}

void TRecordingCanvas::DoEllipse(const TRect& r) {
    Log("Ellipse(" + Box(r) + ") " + PenText() + " " + BrushText());
}

void TRecordingCanvas::DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) {
    const char* name = kind == TArcKind::Arc ? "Arc" : kind == TArcKind::Pie ? "Pie" : "Chord";
    std::string line =
        std::string(name) + "(" + Box(r) + "," + Pt(start) + "," + Pt(end) + ") " + PenText();
    // An arc is an open curve with nothing to fill, so only pies and chords depend on the brush.
    if (kind != TArcKind::Arc) line += " " + BrushText();
    Log(line);
}

void TRecordingCanvas::DoTextOut(int x, int y, const std::string& text) {
    Log("TextOut(" + Num(x) + "," + Num(y) + "," + Quote(text) + ") " + FontText() + " " +
        BrushText());
}

void TRecordingCanvas::DoTextRect(const TRect& r, int x, int y, const std::string& text) {
    Log("TextRect(" + Box(r) + "," + Num(x) + "," + Num(y) + "," + Quote(text) + ") " + FontText() +
        " " + BrushText());
}

// Computes the size from the font's pixel size and the character count alone. With a pixel size of
// 13, five characters are 5 * ((13 + 1) / 2) = 35 wide and (13 * 23 + 10) / 20 = 15 high, both
// divisions rounding down. A line break counts as one more character and adds no height.
TSize TRecordingCanvas::DoTextExtent(const std::string& text) {
    int px = Font->PixelSize();
    return TSize{static_cast<int>(Chars(text)) * ((px + 1) / 2), (px * 23 + 10) / 20};
}

// The clip box is tested at the time of reading, so a pixel stored earlier reads as -1 while it
// lies outside the current box. Drawing calls other than DoSetPixel leave no trace in FPixels.
TColor TRecordingCanvas::DoGetPixel(int x, int y) {
    if (!ClipRect().Contains(TPoint(x, y))) return -1;
    auto it = FPixels.find({x, y});
    return it == FPixels.end() ? -1 : it->second;
}

// The call is logged even when the point is clipped away; only the store for DoGetPixel respects
// the clip box. Setting the same point again replaces its colour. Clear() empties the lines but
// keeps these pixels.
void TRecordingCanvas::DoSetPixel(int x, int y, TColor color) {
    Log("SetPixels(" + Num(x) + "," + Num(y) + "," + ColorToString(color) + ")");
    if (ClipRect().Contains(TPoint(x, y))) FPixels[{x, y}] = color;
}

// The source is asked for its class name, so it must not be null. None of its pixels are copied
// into FPixels.
void TRecordingCanvas::DoCopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
    Log("CopyRect(" + Box(dest) + "," + source->ClassName() + "," + Box(sourceRect) + ") " +
        CopyModeText());
}

// Only the bitmap's dimensions are recorded, so two bitmaps of equal size give the same line.
void TRecordingCanvas::DoStretchDraw(const TRect& dest, const TBitmap& bitmap) {
    Log("StretchDraw(" + Box(dest) + "," + Num(bitmap.Width()) + "x" + Num(bitmap.Height()) + ") " +
        CopyModeText());
}

void TRecordingCanvas::DoDraw(int x, int y, const TBitmap& bitmap) {
    Log("Draw(" + Num(x) + "," + Num(y) + "," + Num(bitmap.Width()) + "x" + Num(bitmap.Height()) +
        ") " + CopyModeText());
}

// Reads the box and origin back through the accessors, so the line shows the values in force after
// the change rather than the arguments of the call that caused it.
void TRecordingCanvas::DoClipChanged() {
    Log("ClipRect(" + Box(ClipRect()) + ") origin=(" + Pt(Origin()) + ")");
}

} // namespace kardeno
