// The hard copy's annotations: the legends, trace columns and XY traces, the
// nine markers, values panel, horizontal cursors, comment memos, record bar
// and footer, with their geometry as plain functions.
#include "instruments/files/hardcopy.h"

#include "components/cmemcomp.h"
#include "components/commemo.h"
#include "components/graph.h"
#include "components/readout.h"
#include "components/scommem.h"
#include "components/vscursor.h"
#include "core/appset.h"
#include "core/failtext.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopypage.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printpreview.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/saveimagedlg.h"
#include "instruments/shared/scopeview.h"
#include "instruments/shared/valueswin.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/gifimage.h"
#include "platform/grids.h"
#include "platform/jpegimage.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <limits>
#include <memory>

namespace kardeno {

using namespace hardcopypage;

namespace {

// Highest sample index of the sample work buffer and highest bin of the
// spectrum work buffer.
constexpr int32_t LastSampleIndex = 132000;
// Column i keeps its two values at entries 2i - 1 and 2i. With this floor the buffer serves
// graticules up to 19999 pixels wide (2 * 19999 + 2 = 40000) without growing again.
constexpr size_t MinColumnEntries = 40000;

// Grows the buffer and never shrinks it, so a reader may index up to entry 2 * gw + 1 afterwards
// whatever size the buffer had before. A negative width counts as 0 and still gives the minimum
// size.
void EnsureColumns(std::vector<int32_t>& columns, int32_t gw) {
    const size_t need =
        std::max<size_t>(MinColumnEntries, 2 * static_cast<size_t>(std::max(gw, 0)) + 2);
    if (columns.size() < need) columns.resize(need);
}
} // namespace

// ------------------------------------------------------------ annotations: plain functions

TMarkerOutline MarkerOutline(int kind, TPoint c, int32_t s) {
    // The result is geometry only, in page pixels with y growing downwards: y - s is above the
    // centre. DrawOutline turns it into strokes, and a kind outside 1 to 9 leaves the list of
    // points empty.
    TMarkerOutline o;
    const int x = c.X, y = c.Y;
    switch (kind) {
    case 1:
        o.Kind = TMarkerOutline::Lines;
        // Points of a Lines outline are read in pairs, each pair one separate stroke: here the
        // vertical, then the horizontal one. A point added singly would shift the pairing of those
        // after it.
        o.Points = {{x, y + s}, {x, y - s}, {x - s, y}, {x + s, y}};
        break;
    case 2:
        o.Kind = TMarkerOutline::Polygon;
        o.Points = {{x - s, y - s}, {x + s, y - s}, {x + s, y + s}, {x - s, y + s}};
        break;
    case 3:
        o.Kind = TMarkerOutline::Polygon;
        // The tip lies a full s above the centre but the base only half of s below it. With s = 10
        // the base is at y + 5 and the tip at y - 10; kind 7 is the same figure upside down.
        o.Points = {{x - s, y + s / 2}, {x + s, y + s / 2}, {x, y - s}};
        break;
    case 4:
        o.Kind = TMarkerOutline::Ellipse;
        o.Box = TRect(x - s, y - s, x + s, y + s);
        break;
    case 5:
        o.Kind = TMarkerOutline::Lines;
        o.Points = {{x + s, y + s}, {x - s, y - s}, {x - s, y + s}, {x + s, y - s}};
        break;
    case 6:
        o.Kind = TMarkerOutline::Polygon;
        o.Points = {{x, y + s}, {x - s, y}, {x, y - s}, {x + s, y}};
        break;
    case 7:
        o.Kind = TMarkerOutline::Polygon;
        o.Points = {{x - s, y - s / 2}, {x + s, y - s / 2}, {x, y + s}};
        break;
    case 8: {
        // The star's corners use three fractions of s: a half, a third and two thirds. For s = 30
        // they are d = 15, e = 10 and f = 20. The twelve points must stay in this order round the
        // figure, since the polygon joins neighbours and closes from the last to the first.
        const int d = PageRound(s / 2.0L), e = PageRound(s / 3.0L), f = PageRound(2.0L * s / 3);
        o.Kind = TMarkerOutline::Polygon;
        o.Points = {{x - s, y + d}, {x - e, y + d}, {x, y + s},     {x + e, y + d},
                    {x + s, y + d}, {x + f, y},     {x + s, y - d}, {x + e, y - d},
                    {x, y - s},     {x - e, y - d}, {x - s, y - d}, {x - f, y}};
        break;
    }
    case 9: {
        o.Kind = TMarkerOutline::Polygon;
        constexpr long double pi = 3.141592653589793238462643383279502884L;
        // The five corners are 72 degrees apart. As y grows downwards, 270 degrees is the tip at
        // the top, and 54 and 126 degrees form the flat base. For s = 10 the corner at 54 degrees
        // is (x + 6, y + 8).
        for (int deg : {54, 126, 198, 270, 342}) {
            const long double a = deg * pi / 180;
            o.Points.push_back(
                TPoint(x + PageRound(s * std::cos(a)), y + PageRound(s * std::sin(a))));
        }
        break;
    }
    default:
        break;
    }
    return o;
}

int32_t MarkerSize(int kind, int32_t gh) {
    // The square, circle and cross reach s in both directions at once or all round, so they get a
    // smaller s than the others to look alike in weight. A graticule 1600 pixels high gives 8 for
    // them and 10 for the rest; the division drops the remainder, so under 160 pixels all sizes
    // are 0.
    return kind == 2 || kind == 4 || kind == 5 ? gh / 200 : gh / 160;
}

bool CursorInView(int32_t position, long double offset, long double length, long double gain) {
    // Without a usable view width the cursor counts as visible, so that settings with a gain of 0
    // do not make its values disappear from the page. The gain is tested first, which keeps the
    // division from running with 0.
    if (gain == 0 || !std::isfinite(length / gain)) return true;
    // Cursor positions count from 1, offsets from 0. With offset 1000, length 10000 and gain 10
    // the view is samples 1000 to 2000, so positions 1001 to 2001 are in view, both ends included.
    const long double s = static_cast<long double>(position) - 1;
    return s >= offset && s <= offset + length / gain;
}

bool ValuesRowPrinted(const std::vector<uint8_t>& rowCursors, int row, bool leftInView,
                      bool rightInView) {
    // A row without an entry in the table belongs to no cursor and is printed. The test for a
    // negative row comes first, because the cast to size_t would turn it into a huge index.
    if (row < 0 || static_cast<size_t>(row) >= rowCursors.size()) return true;
    const uint8_t of = rowCursors[static_cast<size_t>(row)];
    // A row that depends on both cursors, such as one with both flags set, needs both in view. One
    // with neither flag is printed in any case.
    return !((of & LeftCursorRow) && !leftInView) && !((of & RightCursorRow) && !rightInView);
}

TTraceDashes TraceDashes(int kind, double p) {
    TTraceDashes d;
    // Live channels and the math trace return with the defaults; the references, kinds 5 to 8, are
    // the ones that get dash lengths here.
    if (kind < 5 || kind > 8) return d;
    // Dash and gap grow with the page scale p: 12 and 6 columns at p = 2. The lower limits of 2
    // and 1 keep the trace recognisably dashed on a small preview, where 6 * p and 3 * p could
    // round to 0.
    d.On = std::max(2, PageRound(6.0L * p));
    d.Off = std::max(1, PageRound(3.0L * p));
    return d;
}

std::string LegendText(int kind, bool xy, bool symbols, bool colour, const std::string& mathSlot) {
    // In an XY figure DrawTraceLegend sets no symbol, so in black and white such a legend would
    // have nothing to tie it to its trace. The empty text also has no width to push later legends
    // along.
    if (symbols && !colour && xy) return {};
    static const char* const plain[] = {" Ch1     ", " Ch2     ", " Ch3     ", " Ch4     ",
                                        " Ref1    ", " Ref2    ", " Ref3    ", " Ref4    "};
    std::string text;
    // In XY mode one figure stands for a pair of channels, so kinds 1 and 5 take a collective
    // name. The other kinds keep their usual texts even then.
    if (kind == 1 && xy)
        text = " Live    ";
    else if (kind == 5 && xy)
        text = " Ref     ";
    else if (kind >= 1 && kind <= 8)
        text = plain[kind - 1];
    else if (kind == 9)
        text = " " + mathSlot + "     ";
    // The first character is the key to the trace: a blank leaves room for the marker
    // DrawTraceLegend puts there, a dash is a short sample of the trace's colour.
    text = (symbols ? " " : "-") + text;
    // The cut bounds a long math text. The key and the blank after it take two of the 15
    // characters, so at most 13 of mathSlot remain.
    return CutChars(text, 15);
}

TPoint LegendPosition(const THardCopyLayout& layout, double p, int32_t offset, int32_t textHeight) {
    // The offset is already in page pixels, being the summed widths of the legends written before,
    // so it is added after the scaling by p and must not be scaled again.
    const long double pp = p;
    const int32_t x =
        PageRound(layout.PageWidth * static_cast<long double>(layout.LeftFraction) * pp) + offset;
    // 4.25 text heights below the graticule continues the rows DrawHardCopy writes there at 1.75
    // (the measuring moment) and 3.0 (the data file). Changing one of these steps can make the
    // rows overlap.
    const int32_t y =
        PageRound(((static_cast<long double>(layout.BottomFraction) + 0.003L) * layout.PlotHeight +
                   layout.PlotTop) *
                  pp) +
        PageRound(4.25L * textHeight);
    return TPoint(x, y);
}

// The flag is set but never cleared, so MemoBoxFor can pass one flag through four calls and learn
// whether any edge was cut. The caller must start it at false.
int32_t ClampToRange(int32_t value, int32_t low, int32_t high, bool& clamped) {
    if (value < low) {
        clamped = true;
        return low;
    }
    if (value > high) {
        clamped = true;
        return high;
    }
    return value;
}

namespace {

// All four edges count as inside, Right and Bottom too, unlike the usual rectangle rule. A point
// lying on an edge is therefore left where it is by ClipSegment.
bool InsideClip(TPoint a, const TRect& r) {
    return a.X >= r.Left && a.X <= r.Right && a.Y >= r.Top && a.Y <= r.Bottom;
}

// The outside end moved back along the line towards the inside one, onto the
// edge it lies beyond.
TPoint ClipEnd(TPoint inside, TPoint outside, const TRect& r) {
    const long double x0 = inside.X, y0 = inside.Y;
    const long double dx = static_cast<long double>(outside.X) - x0;
    const long double dy = static_cast<long double>(outside.Y) - y0;
    // t is the fraction of the way from the inside point to the outside one at which the line
    // first leaves the rectangle, hence the minimum over the edges crossed. In a clip of 0 to 100,
    // from (50, 50) to (150, 250) the right edge gives 0.5 and the bottom 0.25, so the end becomes
    // (75, 100).
    long double t = 1;
    // The divisor cannot be 0: the outside point lies beyond this edge and the inside point does
    // not, so the two differ in this coordinate. That holds only while the caller passes a point
    // that really is inside.
    if (outside.X > r.Right) t = std::min(t, (r.Right - x0) / dx);
    if (outside.X < r.Left) t = std::min(t, (r.Left - x0) / dx);
    if (outside.Y > r.Bottom) t = std::min(t, (r.Bottom - y0) / dy);
    if (outside.Y < r.Top) t = std::min(t, (r.Top - y0) / dy);
    TPoint p(PageRound(x0 + t * dx), PageRound(y0 + t * dy));
    // Rounding may leave the point a pixel beyond an edge; this puts it back, so the result passes
    // InsideClip.
    p.X = std::clamp(p.X, r.Left, r.Right);
    p.Y = std::clamp(p.Y, r.Top, r.Bottom);
    return p;
}

} // namespace

bool ClipSegment(TPoint& a, TPoint& b, const TRect& clip) {
    const bool ina = InsideClip(a, clip), inb = InsideClip(b, clip);
    // At least one end has to lie inside. With both outside the function returns false, leaves the
    // points as they came, and the caller draws nothing.
    if (!ina && !inb) return false;
    // At most one of the two calls runs, since one end is known to be inside. That end is the
    // fixed point along which the other is pulled back.
    if (!ina) a = ClipEnd(b, a, clip);
    if (!inb) b = ClipEnd(a, b, clip);
    return true;
}

TMemoBox MemoBoxFor(int shape, int32_t x, int32_t y, int32_t textWidth, int32_t textHeight,
                    const TRect& clip) {
    TMemoBox m;
    m.x = x;
    m.y = y;
    m.w = textWidth;
    m.h = textHeight;
    // The outline gets space round the text. A text of 100 by 40 pixels takes a box of 140 by 60
    // as a rectangle and 170 by 60 as an ellipse, whose curve would otherwise cut the corners of
    // the text. Other shapes keep the bare text size.
    if (shape == stRectangle || shape == stRoundRect) {
        m.w = PageRound(1.4L * textWidth);
        m.h = PageRound(1.5L * textHeight);
    } else if (shape == stEllipse) {
        m.w = PageRound(1.7L * textWidth);
        m.h = PageRound(1.5L * textHeight);
    }
    // A box that reaches past an edge of the plot moves inside, so that its
    // text prints whole (the page's memo takes more of the plot than the
    // window's); only one larger than the plot is cut to it.
    if (m.w <= clip.Width()) m.x = std::clamp(m.x, clip.Left, clip.Right - m.w);
    if (m.h <= clip.Height()) m.y = std::clamp(m.y, clip.Top, clip.Bottom - m.h);
    // Boxes that fit were moved inside above, so an edge is cut here only when the box is wider or
    // higher than the plot. In a plot 100 wide starting at 0, a box 40 wide at x = 80 moves to 60
    // uncut, while one 140 wide at x = 10 is cut to 10 to 100 and sets the flag.
    bool clamped = false;
    m.Clamped.Left = ClampToRange(m.x, clip.Left, clip.Right, clamped);
    m.Clamped.Top = ClampToRange(m.y, clip.Top, clip.Bottom, clamped);
    m.Clamped.Right = ClampToRange(m.x + m.w, clip.Left, clip.Right, clamped);
    m.Clamped.Bottom = ClampToRange(m.y + m.h, clip.Top, clip.Bottom, clamped);
    m.bClamped = clamped;
    return m;
}

// Works in whatever units it is given. DrawCommentMemos calls it once with the page's box and once
// with the window's shape, to get the same side in both. An unlisted start point falls back to the
// top left corner.
TPoint MemoSideMiddle(int startPoint, int32_t x, int32_t y, int32_t w, int32_t h) {
    switch (startPoint) {
    case spLeft:
        return TPoint(x, y + h / 2);
    case spTop:
        return TPoint(x + w / 2, y);
    case spRight:
        return TPoint(x + w, y + h / 2);
    case spBottom:
        return TPoint(x + w / 2, y + h);
    default:
        return TPoint(x, y);
    }
}

std::array<TPoint, 3> ArrowHead(TPoint start, TPoint end, int32_t k, int32_t lh) {
    const int ex = end.X, ey = end.Y;
    // Start and end in the same place also end up here, so the division by len below never sees a
    // length of 0. From (50, 0) to (0, 0) with k = 5 the other corners are (5, -5) and (5, 5), on
    // the side the line comes from.
    if (start.Y == ey) {
        const int bx = start.X >= ex ? ex + k : ex - k;
        return {end, TPoint(bx, ey - k), TPoint(bx, ey + k)};
    }
    if (start.X == ex) {
        const int by = start.Y >= ey ? ey + k : ey - k;
        return {end, TPoint(ex - k, by), TPoint(ex + k, by)};
    }
    // (ux, uy) is the unit vector from the tip back along the line, and (-uy, ux) is at right
    // angles to it. From (30, 40) to (0, 0) with k = 5 and lh = 20, the direction is (0.6, 0.8),
    // the middle of the base (6, 8), and its corners are (2, 11) and (10, 5).
    const long double dx = static_cast<long double>(start.X) - ex;
    const long double dy = static_cast<long double>(start.Y) - ey;
    const long double len = std::sqrt(dx * dx + dy * dy);
    const long double ux = dx / len, uy = dy / len;
    const long double cx = ex + ux * (lh / 2.0L), cy = ey + uy * (lh / 2.0L);
    return {end, TPoint(PageRound(cx - uy * k), PageRound(cy + ux * k)),
            TPoint(PageRound(cx + uy * k), PageRound(cy - ux * k))};
}

// The bar is split into a margin of 1 percent at each end and 98 percent for the whole record.
// RecordBarX uses the same split, so a change of either factor has to be made in both places.
TRecordBarGeometry RecordBarGeometry(int32_t L, int32_t T, int32_t R, int32_t th,
                                     long double offset, long double length, long double gain) {
    TRecordBarGeometry g;
    g.L = L;
    g.T = T;
    g.R = R;
    g.th = th;
    g.bw = R - L;
    g.m = PageRound(g.bw * 0.01L);
    // A length or gain of 0 (possible from a settings file) shows no part.
    g.bVisible = length != 0 && gain != 0 && std::isfinite(offset / length);
    // On a bar from 0 to 1000 the margin is 10. Offset 2500 in a record of 10000 at gain 4 gives a
    // visible part that starts at 10 + 245 = 255 and is 245 wide.
    if (g.bVisible) {
        g.VisibleLeft = L + g.m + PageRound(offset / length * g.bw * 0.98L);
        g.VisibleWidth = PageRound(g.bw * 0.98L / gain);
    }
    return g;
}

// Maps a sample to the bar's own scale: on a bar from 0 to 1000, sample 5000 of 10000 lands at 10
// + 490 = 500. Without a length everything falls on the record's left end instead of dividing by
// 0.
int32_t RecordBarX(const TRecordBarGeometry& bar, long double sample, long double length) {
    if (length == 0) return bar.L + bar.m;
    return bar.L + bar.m + PageRound(sample / length * bar.bw * 0.98L);
}

// Joins the footer from its parts and bounds the length after each step. All limits count bytes of
// the string, not characters.
std::string HardCopyFooterText(const std::string& app0, const std::string& model,
                               const std::string& app31, const std::string& serialCaption,
                               bool instrumentFound, uint8_t instrumentType, uint32_t serial) {
    // The program is named once: its name and version already begin with
    // the title, which is then left out.
    const bool named = !app0.empty() && app31.starts_with(app0);
    // An empty title has to be excluded from the comparison above because every text starts with
    // the empty string.
    std::string first = named ? std::string() : app0 + "  ";
    if (first.size() > 32) first.resize(32);
    std::string text = first + model + "  " + app31 + "  ";
    if (text.size() > 100) text.resize(100);
    // Without an instrument, or with serial number 0, the footer ends after the program's name and
    // version.
    if (instrumentFound && serial != 0) {
        const unsigned t = instrumentType;
        // These instrument types print their serial number. For another type the text built so far
        // is dropped and the fixed footer is returned in its place.
        const bool withSerial =
            t == 1 || (t >= 5 && t <= 7) || (t >= 9 && t <= 15) || (t >= 17 && t <= 23);
        if (!withSerial) return HardCopyFixedFooter;
        text += serialCaption + std::to_string(serial) + " ";
        // The serial number was appended after the first cut, so the limit has to be applied
        // again; in a very long footer it is the end of the number that goes.
        if (text.size() > 100) text.resize(100);
    }
    return text;
}

// Shortens in steps, from the least loss to the greatest, and takes the first text that fits: the
// whole path, the path without leading folders, the end of the file name. The width comes from the
// caller, so the result fits the font that function measures with.
std::string PathWithin(const std::string& path, int32_t room,
                       const std::function<int32_t(const std::string&)>& width) {
    if (width(path) <= room) return path;
    const std::string ellipsis = "\u2026";
    // Whole leading folders first.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        // The search starts at position 1, as cutting at a leading slash would save nothing. For
        // /home/data/run1.dat the tries are …/data/run1.dat and then …/run1.dat.
        const std::string text = ellipsis + path.substr(slash);
        if (width(text) <= room) return text;
    }
    // The file name alone is wider: its start gives way too.
    const std::string name = ExtractFileName(path);
    // Goes on where the folders ended, without the slash: …run1.dat, then …un1.dat, one character
    // less each time. If not even one character fits, the ellipsis alone is returned, whether or
    // not there is room for it.
    for (size_t n = CharLength(name); n > 0; --n) {
        const std::string text = ellipsis + LastChars(name, n);
        if (width(text) <= room) return text;
    }
    return ellipsis;
}

namespace {

// The text numbers follow no order that could be calculated from the type, so each window has its
// own case. A type without one gives an empty name, and the spectrum's line then ends after its
// heading.
std::string WindowName(TWindowType type) {
    const TLanguageTexts* t = Texts();
    switch (type) {
    case wtRectangle:
        return t->AppText<16495>();
    case wtBlackmanHarris:
        return t->AppText<17272>();
    case wtBlackman:
        return t->AppText<16939>();
    case wtHanning:
        return t->AppText<16606>();
    case wtHamming:
        return t->AppText<16717>();
    case wtBartlett:
        return t->AppText<16828>();
    case wtParzen:
        return t->AppText<17050>();
    case wtWelch:
        return t->AppText<17161>();
    default:
        return {};
    }
}

// A page can be drawn without a readout bar; its slots are then empty and the headings in front of
// them are still printed.
std::string ReadoutSlot(int slot) {
    TScopeReadoutBar* bar = PageReadout();
    return bar ? bar->GetText(slot) : std::string();
}

// A text at (x, y) that ends at right at the latest: cut there when it is
// wider, so that it runs neither into its neighbour nor off the page.
void TextOutWithin(TCanvas* canvas, int32_t x, int32_t y, const std::string& text, int32_t right) {
    const int32_t w = canvas->TextWidth(text);
    if (x + w <= right) {
        canvas->TextOut(x, y, text);
        return;
    }
    // When x already lies beyond right, the rectangle gets no width and nothing of the text
    // appears, instead of a rectangle with its sides exchanged.
    canvas->TextRect(TRect(x, y, std::max(x, right), y + canvas->TextHeight(text)), x, y, text);
}

// The frame's right line, and the gap texts keep from it and from each other.
int32_t FrameRight() {
    // This has to remain the same value as right in CloseHardCopyFrame, which paints everything
    // from that column on white. Texts kept left of it survive that step.
    return PageRound(L().PageWidth * P()) - 1;
}
int32_t TextGap() {
    // Half a percent of the page's width, but never less than one pixel, so that neighbouring
    // texts stay apart on a very small preview as well.
    return std::max(PageRound(L().PageWidth * 0.005L * P()), 1);
}

// The boxes of the trace labels written on the page so far.
std::vector<TRect>& PageLabelBoxes() {
    // The list outlives the page. DrawHardCopy empties it at its start; otherwise the labels of a
    // new page would move out of the way of those on the last one.
    static std::vector<TRect> boxes;
    return boxes;
}

// Writes the label in half the font size to the right of the graticule, centred on the given row
// when that place is free. The boxes are measured after the size change, as they must match the
// text as it is printed.
void WriteLabel(TCanvas* canvas, const std::string& text, int32_t row) {
    const int size = canvas->Font->Size();
    canvas->Font->SetSize(size / 2);
    const long double x = (L().RightFraction + 0.003L) * L().PageWidth * P();
    // Traces that end on the same row get their labels one below the other,
    // or one above the other in the graticule's lower half, so that they
    // stay beside it.
    const int32_t h = canvas->TextHeight(text);
    const bool upwards = row > L().GraticuleTop + L().GraticuleHeight / 2;
    TRect box(PageRound(x), row - h / 2, PageRound(x) + canvas->TextWidth(text), row - h / 2 + h);
    // Moving away from one box can land on another one, so the pass is repeated until none
    // overlaps. One label moves in a single direction, so it cannot go back and forth. With labels
    // 10 high that all end on row 100 in the upper half, the boxes are 95 to 105, 105 to 115 and
    // 115 to 125; boxes that merely touch do not count as overlapping.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TRect& other : PageLabelBoxes())
            if (box.Left < other.Right && other.Left < box.Right && box.Top < other.Bottom &&
                other.Top < box.Bottom) {
                box.Top = upwards ? other.Top - h : other.Bottom;
                box.Bottom = box.Top + h;
                moved = true;
            }
    }
    PageLabelBoxes().push_back(box);
    canvas->TextOut(box.Left, box.Top, text);
    // Gives back the old size only if that was even: 12 returns as 12, 11 would return as 10.
    // DrawHardCopy rounds the size down to an even one before the first label for this reason.
    canvas->Font->SetSize((size / 2) * 2);
}

void DottedRow(TCanvas* canvas, TPoint from, int32_t xR) {
    // The dots sit on odd page columns, not at a distance counted from the start, so dotted rows
    // line up with each other wherever they begin. A start to the right of xR draws nothing.
    for (int32_t x = from.X; x <= xR; ++x)
        if (x % 2 != 0) canvas->SetPixels(x, from.Y, clBlack);
}

// The frees of the work buffers, also when the drawing fails.
struct TWorkBuffers {
    // The columns are one shared buffer: the compute step fills it and DrawTraceColumns reads it,
    // trace after trace. This object has to live until the last trace is drawn.
    explicit TWorkBuffers(int32_t gw) { HardCopyColumns() = NewColumnBuffer(gw); }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    ~TWorkBuffers() { std::vector<int32_t>().swap(HardCopyColumns()); }
};

} // namespace

// ------------------------------------------------------------ annotations: drawing

namespace {

// One place decides the colour of the trace, its legend and its markers, so these agree. In black
// and white all kinds are black and differ by symbols and dashes.
TColor KindColour(int kind) {
    const TApplicationSettings* app = Services().asApplicationSetting;
    if (!app->bColorHardcopy()) return clBlack;
    if (kind >= 1 && kind <= 4) return app->GetclChColor(kind);
    // The reference colours are asked for with the kind itself, 5 to 8, not with the reference's
    // number 1 to 4.
    if (kind >= 5 && kind <= 8) return app->GetclRefColor(kind);
    return app->clMathColor();
}

// Asks how the record was measured, not what the window is set to now: the two can differ after
// the mode was changed without a new measurement. Missing settings count as not XY.
bool MeasuredIsXY() {
    const TSettings* measured = Services().MeasurementSetting;
    return measured && measured->mMeasureMode() == mXY;
}

// Windows without cursors of their own report none, and this answer is what makes the values
// panel, the cursor lines and the bar's cursor marks stay away from their pages.
TCursor2Type PageCursorType() {
    const TSettings* live = Services().Setting;
    switch (L().WindowCode) {
    case HardCopyScope:
        return live->ctScopeCursorType();
    case HardCopyTrans:
        return live->ctTransCursorType();
    case HardCopySpectrum:
        return live->ctSpectrumCursorType();
    default:
        return ctNoCursors;
    }
}

TStringGrid* PageValuesGrid() {
    switch (L().WindowCode) {
    case HardCopyScope:
    case HardCopyTrans:
    case HardCopySpectrum:
        return HardCopyWindowOf(L().WindowCode).ValuesGrid;
    default:
        return nullptr;
    }
}

// The grid rows 1 .. rows - 1 that the values panel prints: a row of a
// cursor whose time lies outside the page's view is left out. The
// oscilloscope's XY figure shows every cursor.
std::vector<int> PrintedValuesRows(int rows) {
    const uint8_t code = L().WindowCode;
    const THardCopyWindow w = HardCopyWindowOf(code);
    const TSettings* live = Services().Setting;
    const TSettings* measured = Services().MeasurementSetting;
    bool left = true, right = true;
    // Outside this branch both cursors count as in view. The view is tested with the offset,
    // length and gain of the window being printed; the spectrum has its own offset and gain and a
    // fixed number of bins for its length.
    if (!PageIsXY()) {
        const bool spectrum = code == HardCopySpectrum, trans = code == HardCopyTrans;
        const TCursorTable& table = trans      ? live->TransCursors()
                                    : spectrum ? live->SpectrumCursors()
                                               : live->ScopeCursors();
        const TCursorPositions& c = table[ValuesChannel()];
        const long double offset = spectrum ? live->lSpectrumHorOffset() : live->lHorOffset();
        const long double length = spectrum ? SpectrumBins
                                   : trans  ? PageRecordLength(*live)
                                            : measured->lRecordLength();
        const long double gain = spectrum ? live->rSpectrumHorGain() : live->rHorGain();
        left = CursorInView(c.LeftCursorSampleNr, offset, length, gain);
        right = CursorInView(c.RightCursorSampleNr, offset, length, gain);
    }
    // The result holds grid row numbers, not page lines. DrawValuesPanel writes them on successive
    // lines, so rows left out leave no gap. Row 0 of the grid is skipped here.
    std::vector<int> printed;
    for (int r = 1; r < rows; ++r)
        if (ValuesRowPrinted(w.ValuesRowCursors, r, left, right)) printed.push_back(r);
    return printed;
}

// Where the values panel begins (the frame's right line when the page has
// none): the texts below the graticule end before it.
int32_t ValuesPanelLeft() {
    if (PageCursorType() == ctNoCursors || !PageValuesGrid()) return FrameRight();
    // The factor 0.82 is the left line of the panel in DrawValuesPanel. If one is changed without
    // the other, the data file's line runs into the panel or stops too early.
    return PageRound(L().PageWidth * 0.82L * P());
}

// The memos of code 3 and 4 come from their own displays, every other code's
// from the oscilloscope's.
TCompleteDisplay* MemoDisplay() {
    switch (L().WindowCode) {
    case HardCopyTrans:
    case HardCopySpectrum:
        return HardCopyWindowOf(L().WindowCode).Display;
    default:
        return HardCopyWindowOf(HardCopyScope).Display;
    }
}

// The measuring and the writing in DrawValuesPanel both read cells through here, so a cell that
// throws costs its own text and not the whole page.
std::string GridCell(const TStringGrid* grid, int col, int row) {
    try {
        return grid->Cells(col, row);
    } catch (const std::exception&) {
        return {}; // a cell that cannot be read counts as empty
    }
}

void DrawOutline(TCanvas* canvas, const TMarkerOutline& o) {
    switch (o.Kind) {
    case TMarkerOutline::Lines:
        // Takes the points two at a time as start and end of a stroke. The condition i + 1 < size
        // leaves out a single last point rather than reading past the list.
        for (size_t i = 0; i + 1 < o.Points.size(); i += 2) {
            canvas->MoveTo(o.Points[i].X, o.Points[i].Y);
            canvas->LineTo(o.Points[i + 1].X, o.Points[i + 1].Y);
        }
        break;
    case TMarkerOutline::Polygon:
        canvas->Polygon(o.Points);
        break;
    case TMarkerOutline::Ellipse: {
        // The circle is drawn unfilled so that the trace beneath its centre stays visible, and the
        // brush is set back for whatever is drawn next.
        const TBrushStyle style = canvas->Brush->Style;
        canvas->Brush->Style = bsClear;
        canvas->Ellipse(o.Box);
        canvas->Brush->Style = style;
        break;
    }
    default:
        break;
    }
}

void DrawKindMarker(TCanvas* canvas, int kind, TPoint at) {
    // The size follows the graticule's height, so markers keep their proportion to the traces at
    // all page scales.
    DrawOutline(canvas, MarkerOutline(kind, at, MarkerSize(kind, L().GraticuleHeight)));
}

// XY trace of two sample sources.
struct TXYSource {
    // X and Y are borrowed from the driver's channel buffers or the reference vectors. They may be
    // null, in which case DrawXY draws nothing.
    const uint16_t* X = nullptr;
    const uint16_t* Y = nullptr;
    size_t Count = 0; // samples readable in both
    // DrawXY divides by the ranges and needs the gains for its scale, so a 0 in one of these means
    // no figure at all.
    long double Gain1 = 1, Gain2 = 1, Offset1 = 0, Offset2 = 0, Range1 = 1, Range2 = 1;
    bool Invert1 = false, Invert2 = false;
    long double ScaleX = 1; // reference scaling of kx
    int32_t HorOffset = 0;
    long double RecordLength = 0, HorGain = 1;
    TColor Colour = clBlack;
    bool bDashed = false; // the references' figure
    TSampleSpan Span;     // the positions where both X and Y hold samples
};

// Where both records of an XY figure hold samples: within 0..length (the
// screen's figure takes position length too), and past a record that ends
// with a sample the samples the read-out took after it, never the buffer's
// empty rest.
TSampleSpan XYSampleSpan(const uint16_t* x, const uint16_t* y, size_t count, long double length,
                         int32_t unfilled) {
    // An absent or empty source ends here before count - 1 is formed, which would wrap round to a
    // huge value for a count of 0. DrawXY also draws nothing then, because its upper limit becomes
    // -1.
    if (!x || !y || count == 0) return {};
    const int32_t top = static_cast<int32_t>(std::min<size_t>(LastSampleIndex, count - 1));
    // The length is limited before it becomes an integer, so a negative one counts as 0 and one
    // beyond the buffer as its last index.
    const int32_t last = static_cast<int32_t>(std::clamp<long double>(length, 0, top));
    // A point needs a sample from both records, so the result is the overlap of the two spans.
    return SpanPastRecord(RecordSampleSpan(x, last, unfilled), x, last, top)
        .And(SpanPastRecord(RecordSampleSpan(y, last, unfilled), y, last, top));
}

// Draws the figure as one line through all samples of the view and returns its last point, at
// which the caller starts the dotted row and the label. When there is nothing to draw it returns
// the graticule's centre and leaves the canvas alone.
TPoint DrawXY(TCanvas* canvas, const TXYSource& s) {
    const THardCopyLayout& l = L();
    const int32_t w = l.GraticuleWidth, h = l.GraticuleHeight;
    const TPoint centre(l.GraticuleLeft + w / 2, l.GraticuleTop + h / 2);
    // The 16 bits of a sample span the graticule at gain 1. kx is negative and ky positive because
    // the code below multiplies by centre minus sample: larger X values go right, larger Y values
    // go up. With w + 2 = 1024 a sample 6400 above the middle code lands 100 pixels to the right.
    long double kx = s.Gain1 * -(w + 2) / 65536.0L;
    if (s.Invert1) kx = -kx;
    long double ky = s.Gain2 * (h - 2) / 65536.0L;
    if (s.Invert2) ky = -ky;
    kx *= s.ScaleX;
    // A gain or range of 0 (from a settings file) scales nothing: no trace.
    if (kx == 0 || ky == 0 || s.Range1 == 0 || s.Range2 == 0 || s.HorGain == 0 || !s.X || !s.Y)
        return centre;
    // The offset is turned into sample units by dividing by kx, and multiplying by kx below
    // cancels this again. The shift is therefore Offset1 / Range1 times half the width, whatever
    // the gain, inversion or scaling: an offset equal to the range moves the figure half a
    // graticule to the right. The second line does the same upwards.
    const long double dx = 32767 - s.Offset1 / s.Range1 * -(w / 2) / kx;
    const long double dy = 32767 - s.Offset2 / s.Range2 * (h / 2) / ky;
    const int64_t first = s.HorOffset;
    // The part of the record in view: it starts at the horizontal offset and is the record length
    // divided by the gain long. The 64-bit sums do not overflow near the limits of the 32-bit
    // offset.
    const int64_t last = first + PageRound(s.RecordLength / s.HorGain);
    // Only the samples inside both buffers.
    const int64_t top = std::min<int64_t>(LastSampleIndex, static_cast<int64_t>(s.Count) - 1);
    // The samples drawn must lie in the view, in the buffers and in the span that holds data, so
    // the latest start and the earliest end win. If they do not overlap, from exceeds to and
    // nothing is drawn.
    const int64_t from = std::max<int64_t>({first, 0, s.Span.First});
    const int64_t to = std::min<int64_t>({last, top, s.Span.Last});
    TPoint at = centre;
    if (from > to) return centre;
    const TColor old = canvas->Pen->Color;
    const TPenStyle oldStyle = canvas->Pen->Style;
    canvas->Pen->Color = s.Colour;
    canvas->Pen->Style = s.bDashed ? psDash : psSolid;
    for (int64_t i = from; i <= to; ++i) {
        at = TPoint(centre.X + PageRound(kx * (dx - s.X[i])),
                    centre.Y + PageRound(ky * (dy - s.Y[i])));
        // The first sample sets the pen down. A line drawn to it would start wherever the canvas
        // was used last.
        if (i == from)
            canvas->MoveTo(at.X, at.Y);
        else
            canvas->LineTo(at.X, at.Y);
    }
    canvas->Pen->Color = old;
    canvas->Pen->Style = oldStyle;
    return at;
}

} // namespace

// These nine functions tie a marker's name to its kind number; shape and size come from
// MarkerOutline and MarkerSize, so a new look is made there and not here.
void DrawPlusMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 1, at);
}
void DrawSquareMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 2, at);
}
void DrawTriangleUpMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 3, at);
}
void DrawCircleMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 4, at);
}
void DrawCrossMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 5, at);
}
void DrawDiamondMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 6, at);
}
void DrawTriangleDownMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 7, at);
}
void DrawStarMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 8, at);
}
void DrawPentagonMarker(TCanvas* canvas, TPoint at) {
    DrawKindMarker(canvas, 9, at);
}

void DrawMarker(TCanvas* canvas, int kind, TPoint at) {
    // The order of this table has to follow the kinds 1 to 9 of MarkerOutline, as the entry is
    // found by kind - 1. Other kinds draw nothing.
    static void (*const markers[])(TCanvas*, TPoint) = {
        DrawPlusMarker,         DrawSquareMarker, DrawTriangleUpMarker,
        DrawCircleMarker,       DrawCrossMarker,  DrawDiamondMarker,
        DrawTriangleDownMarker, DrawStarMarker,   DrawPentagonMarker};
    if (kind >= 1 && kind <= 9) markers[kind - 1](canvas, at);
}

// Writes one trace's legend behind those already on the row. The position between calls is kept in
// HardCopyPage.LegendOffset, so the order of the calls is the order on the page.
void DrawTraceLegend(TCanvas* canvas, int kind) {
    const TApplicationSettings* app = Services().asApplicationSetting;
    const bool colour = app->bColorHardcopy(), symbols = app->bSymbolsHardcopy();
    // In black and white without symbols the legends could not be told apart, so the row is left
    // out entirely.
    if (!colour && !symbols) return;
    const TColor c = KindColour(kind);
    const TColor oldPen = canvas->Pen->Color, oldFont = canvas->Font->Color();
    canvas->Pen->Color = c;
    canvas->Font->SetColor(c);
    const bool xy = MeasuredIsXY();
    // The third slot of the readout bar supplies the text for the math trace. The spectrum page
    // passes an empty one, since it draws no math trace.
    const std::string slot = L().WindowCode == HardCopySpectrum ? std::string() : ReadoutSlot(2);
    const std::string text = LegendText(kind, xy, symbols, colour, slot);
    const int32_t th = canvas->TextHeight(text);
    const TPoint at = LegendPosition(L(), P(), HardCopyPage.LegendOffset, th);
    canvas->TextOut(at.X, at.Y, text);
    // The marker is centred on the start of the text, at half its height, where LegendText has put
    // a blank for it.
    if (symbols && !xy) DrawMarker(canvas, kind, TPoint(at.X, at.Y + th / 2));
    HardCopyPage.LegendOffset += canvas->TextWidth(text);
    canvas->Pen->Color = oldPen;
    canvas->Font->SetColor(oldFont);
}

namespace {

// Whether a column of the trace computed last holds a sample: a trace
// without any (a channel its record was not measured on) is neither drawn
// nor labelled.
bool TraceColumnsHoldSamples() {
    const int32_t gw = L().GraticuleWidth;
    EnsureColumns(HardCopyColumns(), gw);
    const std::vector<int32_t>& col = HardCopyColumns();
    // Looks at the same columns, 1 to gw - 1, and the same first entry that DrawTraceColumns
    // tests, so that a label is written exactly when the trace had something to draw.
    for (int32_t i = 1; i <= gw - 1; ++i)
        if (col[2 * static_cast<size_t>(i) - 1] != NoTraceColumn) return true;
    return false;
}

// The trace computed last, and its label beside its last column when it
// holds samples.
void DrawLabelledTrace(TCanvas* canvas, int kind, const std::string& label) {
    // The row returned is the graticule's centre when there were no samples, which cannot be told
    // from a real trace there. Hence the separate test before the label.
    const int32_t row = DrawTraceColumns(canvas, kind);
    if (TraceColumnsHoldSamples()) WriteLabel(canvas, label, row);
}

} // namespace

// Draws the shared column buffer, one vertical stroke per page column, with both ends given as
// distances from the graticule's centre row. The buffer must have been filled for this kind just
// before; the return value is the row for the trace's label.
int32_t DrawTraceColumns(TCanvas* canvas, int kind) {
    const THardCopyLayout& l = L();
    const int32_t gl = l.GraticuleLeft, gw = l.GraticuleWidth;
    const int32_t c = l.GraticuleTop + l.GraticuleHeight / 2;
    EnsureColumns(HardCopyColumns(), gw);
    const std::vector<int32_t>& col = HardCopyColumns();
    const bool symbols = Services().asApplicationSetting->bSymbolsHardcopy();
    const TColor old = canvas->Pen->Color;
    canvas->Pen->Color = KindColour(kind);
    // About 30 symbols across; every column on a graticule under 30 pixels.
    const int32_t every = std::max(1, gw / 30);
    const TTraceDashes dashes = TraceDashes(kind, P());
    int32_t label = 0; // the label's column: the last one with samples before gw - 1
    for (int32_t i = 1; i <= gw - 1; ++i) {
        const int32_t e1 = col[2 * static_cast<size_t>(i) - 1];
        const int32_t e2 = col[2 * static_cast<size_t>(i)];
        if (e1 == NoTraceColumn) continue; // no sample there
        // The last column, gw - 1, is drawn but does not decide the label's row; the label follows
        // the last column with samples before it.
        if (i <= gw - 2) label = i;
        if (dashes.Drawn(i)) {
            canvas->MoveTo(gl + i, c + e1);
            // A stroke with equal ends would have no length, and a line leaves out its end point,
            // so nothing would show. Such a column goes one pixel to the right instead, which
            // makes flat parts of a trace visible.
            canvas->LineTo(e1 == e2 ? gl + i + 1 : gl + i, c + e2);
        }
        // Symbols are set by column number and also fall into the gaps of a dashed trace. On a
        // graticule 600 pixels wide there is one every 20 columns.
        if (symbols && i % every == 0) DrawMarker(canvas, kind, TPoint(gl + i, c + e2));
    }
    canvas->Pen->Color = old;
    // Column gw - 2 lies before the buffer on a graticule under 3 pixels; a
    // trace without samples there is labelled at its last column with
    // samples, one without any at the centre.
    if (gw < 3 || label == 0) return c;
    return c + col[2 * static_cast<size_t>(label) - 1];
}

// Gain, offset and inversion come from the live settings, so changes made since the measurement
// show at once. The sensitivities and the time base come from the measured ones, because they say
// what the samples in the buffers mean.
TPoint DrawXYLiveTrace(TCanvas* canvas) {
    TLauncherServices& sv = Services();
    const TSettings* live = sv.Setting;
    const TSettings* measured = sv.MeasurementSetting;
    TXYSource s;
    // Without a driver both pointers stay null and the count 0; DrawXY then returns the centre.
    if (sv.Hardware) {
        s.X = sv.Hardware->ChannelData[1];
        s.Y = sv.Hardware->ChannelData[2];
        s.Count = kChannelBufferWords;
    }
    s.Gain1 = live->GetGain(1);
    s.Gain2 = live->GetGain(2);
    s.Offset1 = live->GetOffset(1);
    s.Offset2 = live->GetOffset(2);
    s.Invert1 = live->GetInvert(1);
    s.Invert2 = live->GetInvert(2);
    s.Range1 = measured->GetSensitivity(1);
    s.Range2 = measured->GetSensitivity(2);
    s.HorOffset = measured->lHorOffset();
    s.RecordLength = measured->lRecordLength();
    s.HorGain = measured->rHorGain();
    s.Colour = KindColour(1);
    s.Span = XYSampleSpan(s.X, s.Y, s.Count, s.RecordLength,
                          sv.Hardware ? sv.Hardware->lUnfilledSamples : 0);
    return DrawXY(canvas, s);
}

TPoint DrawXYReferenceTrace(TCanvas* canvas) {
    TLauncherServices& sv = Services();
    const TSettings* live = sv.Setting;
    const TSettings* measured = sv.MeasurementSetting;
    const TSettings* ref = sv.ReferenceSetting;
    TXYSource s;
    s.X = sv.Ref1.data();
    s.Y = sv.Ref2.data();
    // The two references can differ in length, so the shorter one limits both.
    s.Count = std::min(sv.Ref1.size(), sv.Ref2.size());
    s.Gain1 = ref->GetGain(1);
    s.Gain2 = ref->GetGain(2);
    s.Offset1 = ref->GetOffset(1);
    s.Offset2 = ref->GetOffset(2);
    s.Invert1 = ref->GetInvert(1);
    s.Invert2 = ref->GetInvert(2);
    s.Range1 = ref->GetSensitivity(1);
    s.Range2 = ref->GetSensitivity(2);
    if (live->bScaleReferences()) {
        const long double m = measured->GetSensitivity(1);
        // With references scaled to the measured range, a reference taken at sensitivity 0.4
        // against a measurement at 0.2 gets a factor of 2. A measured sensitivity of 0 gives the
        // factor 0, which DrawXY takes as no trace.
        s.ScaleX = m == 0 ? 0 : ref->GetSensitivity(1) / m;
    }
    s.HorOffset = ref->lHorOffset();
    s.RecordLength = ref->lRecordLength();
    s.HorGain = ref->rHorGain();
    s.Colour = KindColour(5);
    s.bDashed = true;
    s.Span = XYSampleSpan(s.X, s.Y, s.Count, s.RecordLength, 0);
    return DrawXY(canvas, s);
}

// Draws the panel's frame lines, heading and table at the right of the page, in a font fitted to
// the room. The size is lowered by one at first and again while fitting, so the original is kept
// and set back at the end.
void DrawValuesPanel(TCanvas* canvas) {
    if (PageCursorType() == ctNoCursors) return;
    const TStringGrid* grid = PageValuesGrid();
    if (!grid) return;
    const THardCopyLayout& l = L();
    const long double p = P();
    const int size = canvas->Font->Size();
    const TColor fontColour = canvas->Font->Color();
    const TBrushStyle brushStyle = canvas->Brush->Style;
    canvas->Font->SetSize(size - 1);
    canvas->Font->SetColor(clBlack);
    canvas->Pen->Color = clBlack;
    canvas->Brush->Style = bsClear;
    const long double W = l.PageWidth, H = l.PageHeight;
    const int32_t x0 = PageRound(W * 0.82L * p);
    // The upper line is at 0.14 of the page height and the next one at 0.166. The heading at 0.15
    // stands between them, and the first row at 0.171 follows below.
    const int32_t y1 = PageRound(p * H * 0.14L + p * l.PlotTop);
    canvas->MoveTo(x0, y1);
    canvas->LineTo(x0, PageRound(H * p));
    canvas->MoveTo(x0, y1);
    canvas->LineTo(PageRound(W * p), y1);
    const int32_t y2 = PageRound(p * H * 0.166L + p * l.PlotTop);
    canvas->MoveTo(x0, y2);
    canvas->LineTo(PageRound(W * p), y2);
    const int32_t x1 = PageRound(W * 0.823L * p);
    // The rows printed: those of a cursor outside the printed view are left
    // out (the page does not show that cursor), the others close up.
    const std::vector<int> printed = PrintedValuesRows(grid->RowCount());
    const std::string head =
        (Texts() ? Texts()->AppText<4871>() : std::string()) + std::to_string(ValuesChannel());
    // The panel ends at the frame: a table wider than the space left is
    // written in a smaller font, down to the one that fits.
    const int32_t room = FrameRight() - (x1 - x0) - x1;
    int32_t wide0 = 0, wide1 = 0;
    // All columns are measured afresh at each size, as their widths do not shrink evenly. The
    // heading has to fit too. Size 1 ends the search even if the table is still too wide, so the
    // loop cannot run on; the last column is then cut below.
    for (int fontSize = size - 1;; --fontSize) {
        canvas->Font->SetSize(fontSize);
        wide0 = 0;
        wide1 = 0;
        int32_t wide2 = 0;
        for (int r : printed) {
            wide0 = std::max(wide0, canvas->TextWidth(GridCell(grid, 0, r) + " : "));
            wide1 = std::max(wide1, canvas->TextWidth(GridCell(grid, 1, r)));
            wide2 = std::max(wide2, canvas->TextWidth(" " + GridCell(grid, 2, r)));
        }
        if (fontSize <= 1 || (wide0 + wide1 + wide2 <= room && canvas->TextWidth(head) <= room))
            break;
    }
    // The right edge of the value column: values end here and the texts of grid column 2 start
    // here, so numbers of different length stay aligned.
    const int32_t xr = x1 + wide0 + wide1;
    auto rowY = [&](size_t line) {
        return PageRound(p * l.PlotTop + p * H * 0.15L +
                         p * H * static_cast<long double>(line) * 0.021L);
    };
    TextOutWithin(canvas, x1, rowY(0), head, x1 + room);
    for (size_t line = 1; line <= printed.size(); ++line) {
        const int r = printed[line - 1];
        const int32_t y = rowY(line);
        canvas->TextOut(x1, y, GridCell(grid, 0, r) + " : ");
        const std::string value = GridCell(grid, 1, r);
        canvas->TextOut(xr - canvas->TextWidth(value), y, value);
        TextOutWithin(canvas, xr, y, " " + GridCell(grid, 2, r), x1 + room);
    }
    canvas->Font->SetSize(size);
    canvas->Font->SetColor(fontColour);
    canvas->Brush->Style = brushStyle;
}

// Draws both cursors over the traces. The horizontal lines take their rows from the window's
// cursors, the vertical ones their columns from HardCopyPage, which has to be filled before; in
// the XY figure that is done here.
void DrawHorizontalCursors(TCanvas* canvas) {
    if (PageCursorType() == ctNoCursors) return;
    TCompleteDisplay* display = PageDisplay();
    if (!display || !display->Cursors || !display->GraphDisplay) return;
    const TVoltSampleCursors* cursors = display->Cursors;
    const THardCopyLayout& l = L();
    const long double p = P();
    if (l.WindowCode == HardCopyScope && MeasuredIsXY()) {
        // Each vertical line stands at the X voltage the values show for its
        // cursor: its divisions from the centre of the screen's eight, on
        // the page's XY scale (that of its traces, w + 2 pixels across the
        // eight divisions from the graticule's centre).
        const int32_t w = l.GraticuleWidth;
        auto at = [&](int pos) {
            // HorizontalDivisions gets the width without the two border pixels, as the height
            // below does. With w + 2 = 800, a cursor 2 divisions right of the centre stands 800 *
            // 2 / 8 = 200 pixels right of it on the page.
            const long double divisions = HorizontalDivisions(pos, cursors->Width() - 2);
            return l.GraticuleLeft + w / 2 + PageRound((w + 2) * divisions / 8);
        };
        HardCopyPage.TimeCursor1 = at(cursors->LeftCursorPosHor());
        HardCopyPage.TimeCursor2 = at(cursors->RightCursorPosHor());
    }
    const TColor oldColour = canvas->Pen->Color;
    const TBrushStyle oldBrush = canvas->Brush->Style;
    canvas->Pen->Color = clBlack;
    canvas->Brush->Style = bsClear;
    const long double graphH = display->GraphDisplay->Height() - 2;
    const int32_t xl =
        PageRound((l.PlotWidth * static_cast<long double>(l.LeftFraction) + l.PlotLeft) * p);
    const int32_t xr =
        PageRound((l.PlotWidth * static_cast<long double>(l.RightFraction) + l.PlotLeft) * p);
    const int32_t yt = PlotY(l.TopFraction);
    const int32_t yb = PlotY(l.BottomFraction);
    auto draw = [&](int row, int32_t c, TPenStyle style) {
        canvas->Pen->Style = style;
        // The screen row is scaled to the graticule: row 100 of 400 on a graticule 1200 pixels
        // high is 300 pixels below its top.
        const int32_t y = l.GraticuleTop + PageRound(l.GraticuleHeight / graphH * row);
        // A column of -1 means that this cursor has no vertical line on the page. Its horizontal
        // line is then drawn in one piece.
        if (c == -1) {
            canvas->MoveTo(xl, y);
            canvas->LineTo(xr, y);
            return;
        }
        canvas->MoveTo(c, yt);
        canvas->LineTo(c, yb);
        // A horizontal line on or beyond the graticule's edge is left out. Otherwise it is drawn
        // in two pieces that meet at the vertical line, and its last pixels stay off the right
        // edge.
        if (y > yt && y < yb) {
            canvas->MoveTo(xl, y);
            canvas->LineTo(c, y);
            canvas->MoveTo(c, y);
            canvas->LineTo(xr - 2, y);
        }
    };
    draw(cursors->LeftCursorPosVert(), HardCopyPage.TimeCursor1, psDot);
    draw(cursors->RightCursorPosVert(), HardCopyPage.TimeCursor2, psDash);
    canvas->Pen->Style = psSolid;
    canvas->Pen->Color = oldColour;
    canvas->Brush->Style = oldBrush;
}

void DrawClippedLine(TCanvas* canvas, TPoint start, TPoint end, TColor colour, const TRect& clip) {
    // start and end are copies, so the clipping does not reach the caller: DrawCommentMemos still
    // needs the unclipped end to decide on the shape there.
    if (!ClipSegment(start, end, clip)) return;
    const TColor oldColour = canvas->Pen->Color;
    const TPenStyle oldStyle = canvas->Pen->Style;
    canvas->Pen->Color = colour;
    canvas->Pen->Style = psSolid;
    canvas->MoveTo(start.X, start.Y);
    canvas->LineTo(end.X, end.Y);
    canvas->Pen->Color = oldColour;
    canvas->Pen->Style = oldStyle;
}

// Draws each memo as a box, its text and, if it has one, the line to the spot it points at.
// Positions come from the window and are scaled to the page, but the box is sized from the text in
// the page's font, so its proportions to the plot differ from the window's.
void DrawCommentMemos(TCanvas* canvas) {
    TCompleteDisplay* display = MemoDisplay();
    if (!display || !display->MemoComponent || !display->MemoPaintBox) return;
    const TCommentMemoComponent* memos = display->MemoComponent;
    if (memos->MemoCount() == 0) return;
    const THardCopyLayout& l = L();
    const long double p = P();
    TCanvasStateGuard state(canvas);
    const bool colour = Services().asApplicationSetting->bColorHardcopy();
    canvas->Font->SetSize(canvas->Font->Size() - 1);
    const TRect clip(PageRound(l.PageWidth * static_cast<long double>(l.LeftFraction) * p),
                     PlotY(l.TopFraction),
                     PageRound(l.PageWidth * static_cast<long double>(l.RightFraction) * p),
                     PlotY(l.BottomFraction));
    const int32_t ox =
        PageRound((l.PlotWidth * static_cast<long double>(l.LeftFraction) + l.PlotLeft) * p);
    const int32_t oy = clip.Top;
    // Window pixels to page pixels, separately for both directions. A graticule 1500 pixels wide
    // and a paint box of 500 give 3, so a memo at 40 starts 120 pixels right of ox.
    const long double sx =
        static_cast<long double>(l.GraticuleWidth) / display->MemoPaintBox->Width();
    const long double sy =
        static_cast<long double>(l.GraticuleHeight) / display->MemoPaintBox->Height();
    // Memos are numbered from 1, up to and including MemoCount().
    for (size_t n = 1; n <= memos->MemoCount(); ++n) {
        const TSampleCommentMemo* memo = memos->GetMemo(n);
        if (!memo) continue;
        const TStrings& lines = *memo->Caption();
        const int count = lines.Count();
        std::string widest;
        // Starting at -1 lets even an empty first line become the widest one. A memo without lines
        // keeps -1, which is raised to 0 below before it is used as a width.
        int32_t tw = -1;
        for (int j = 0; j < count; ++j) {
            const int32_t w = canvas->TextWidth(lines[j]);
            if (w > tw) {
                tw = w;
                widest = lines[j];
            }
        }
        tw = std::max(tw, 0);
        const int32_t lh = canvas->TextHeight(widest);
        const TMemoBox box =
            MemoBoxFor(memo->Shape(), PageRound(sx * memo->ShapeLeft()) + ox,
                       PageRound(sy * memo->ShapeTop()) + oy, tw, count * lh, clip);
        const int32_t x = box.x, y = box.y, w = box.w, h = box.h;
        if (colour) {
            canvas->Pen->Color = memo->ShapePen()->Color;
            canvas->Font->SetColor(memo->ShapePen()->Color);
            canvas->Brush->Color = memo->ShapeBrush()->Color;
        } else {
            canvas->Pen->Color = clBlack;
            canvas->Font->SetColor(clBlack);
            canvas->Brush->Color = clWhite;
        }
        canvas->Pen->Style = psSolid;
        canvas->Brush->Style = bsSolid;
        // A box cut at the plot's edge is drawn as a plain rectangle whatever its shape, as a cut
        // ellipse or rounded corner could not be closed. A shape that is none of the three gets no
        // outline, just its text.
        if (box.bClamped)
            canvas->Rectangle(box.Clamped);
        else if (memo->Shape() == stRectangle)
            canvas->Rectangle(x, y, x + w, y + h);
        else if (memo->Shape() == stRoundRect) {
            const int32_t corner = PageRound(0.2L * h);
            canvas->RoundRect(x, y, x + w, y + h, corner, corner);
        } else if (memo->Shape() == stEllipse)
            canvas->Ellipse(x, y, x + w, y + h);
        if (!box.Clamped.IsEmpty()) {
            // The height left over is shared out above, between and below the lines. Two lines of
            // 20 pixels in a box 60 high leave 20, so the gap is 7 and the lines start at y + 7
            // and y + 34. The + 1 also keeps the division valid for a memo without lines.
            const int32_t gap = PageRound(static_cast<long double>(h - count * lh) / (count + 1));
            for (int j = 0; j < count; ++j) {
                const int32_t lw = canvas->TextWidth(lines[j]);
                const int32_t tx = x + w / 2 - lw / 2;
                const int32_t ty = y + (j + 1) * gap + j * lh;
                // Cut at the plot's edges only, not at the measured width: a
                // printer may set the text a little wider than measured.
                const TRect r(clip.Left + 1, std::max(ty, clip.Top + 1), clip.Right - 1,
                              std::min(ty + lh, clip.Bottom - 1));
                if (r.IsEmpty()) continue;
                // The line's background is its own box, as on the screen;
                // the trace and grid beside it stay.
                const TRect own = IntersectRect(TRect(tx, ty, tx + lw, ty + lh), r);
                if (!own.IsEmpty()) canvas->FillRect(own);
                // The background has just been filled, so the text is written with a clear brush;
                // a solid one would paint over the trace within the whole clip rectangle. It has
                // to be solid again for the next line's box and for the shape at the line's end.
                canvas->Brush->Style = bsClear;
                canvas->TextRect(r, tx, ty, lines[j]);
                canvas->Brush->Style = bsSolid;
            }
        }
        if (!HasPointer(memo->LineStartPoint())) continue;
        const TPoint start = MemoSideMiddle(memo->LineStartPoint(), x, y, w, h);
        // The line's width and height are stored relative to the window's shape. The end is
        // therefore worked out from that shape and scaled afterwards, while the start uses the
        // page's box. So the line still points at the same spot of the trace although the box has
        // another size or was moved.
        const TPoint side =
            MemoSideMiddle(memo->LineStartPoint(), memo->ShapeLeft(), memo->ShapeTop(),
                           memo->ShapeWidth(), memo->ShapeHeight());
        const TPoint end(
            PageRound(sx * (static_cast<long double>(side.X) + memo->LineWidth())) + ox,
            PageRound(sy * (static_cast<long double>(side.Y) + memo->LineHeight())) + oy);
        DrawClippedLine(canvas, start, end, canvas->Pen->Color, clip);
        // An end outside the plot gets no shape; the part of the line inside was drawn above.
        if (!InsideClip(end, clip)) continue;
        // Half the size of the end shape, taken from the text height: 20 pixels give 5, so the
        // shape is 10 across. The arrow's slanted form is lh / 2 long, twice k.
        const int32_t k = lh / 4;
        switch (memo->EndPointShape()) {
        case epsCircle:
            canvas->Ellipse(end.X - k, end.Y - k, end.X + k, end.Y + k);
            break;
        case epsSquare:
            canvas->Rectangle(end.X - k, end.Y - k, end.X + k, end.Y + k);
            break;
        case epsTriangle: {
            const std::vector<TPoint> t{TPoint(end.X, end.Y - k), TPoint(end.X + k, end.Y + k),
                                        TPoint(end.X - k, end.Y + k)};
            canvas->Polygon(t);
            break;
        }
        case epsArrow: {
            const auto head = ArrowHead(start, end, k, lh);
            canvas->Polygon(head.data(), 3);
            break;
        }
        default:
            break;
        }
    }
}

// Shows the whole record as a bar, with the part in view, the mark where the post samples begin,
// and the cursors. Everything is placed by one geometry, so the marks agree with each other. Pen
// and brush are given back at the end.
void DrawRecordBar(TCanvas* canvas, int32_t leftX, int32_t y, int32_t rightX) {
    TLauncherServices& sv = Services();
    const TSettings* live = sv.Setting;
    const TSettings* measured = sv.MeasurementSetting;
    const bool colour = sv.asApplicationSetting->bColorHardcopy();
    const uint8_t code = L().WindowCode;
    const TColor penColour = canvas->Pen->Color, brushColour = canvas->Brush->Color;
    const TBrushStyle brushStyle = canvas->Brush->Style;
    const int32_t th = canvas->TextHeight("W");
    const bool spectrum = code == HardCopySpectrum;
    // The oscilloscope's record keeps the length it was measured with (its
    // view scaled to it, as the window shows it).
    TSettings record(nullptr);
    if (code == HardCopyScope) {
        // The order matters: the live settings are copied first and the measured time base over
        // them. The other way round the record's own length would be lost again.
        live->CopyTo(record);
        measured->CopyTimeBaseTo(record);
    }
    const TSettings* view = code == HardCopyScope ? &record : live;
    const long double length = spectrum                ? SpectrumBins
                               : code == HardCopyTrans ? PageRecordLength(*live)
                                                       : view->lRecordLength();
    const TRecordBarGeometry g = RecordBarGeometry(
        leftX, y, rightX, th, spectrum ? live->lSpectrumHorOffset() : view->lHorOffset(), length,
        spectrum ? live->rSpectrumHorGain() : view->rHorGain());
    canvas->Brush->Color = clSilver;
    canvas->Brush->Style = bsSolid;
    canvas->Rectangle(g.L, g.T, g.L + g.m, g.T + th);
    canvas->Rectangle(g.R - g.m, g.T, g.R, g.T + th);
    canvas->MoveTo(g.L + g.m, g.T + th / 2);
    canvas->LineTo(g.R - g.m, g.T + th / 2);
    if (g.bVisible) {
        // The clear brush leaves the record's line visible through the rectangle of the visible
        // part.
        canvas->Brush->Style = bsClear;
        canvas->Rectangle(g.VisibleLeft, g.T, g.VisibleLeft + g.VisibleWidth, g.T + th);
    }
    if (code == HardCopyScope && measured->lRecordLength() != 0) {
        // The sample at which the post samples begin: 10000 samples with 4000 post samples put the
        // mark at 6000, 60 percent along the record. It is a small triangle with its tip on the
        // middle line.
        const int32_t x = RecordBarX(g, measured->lRecordLength() - measured->lPostSamples(),
                                     measured->lRecordLength());
        canvas->Pen->Color = colour ? clBlue : clBlack;
        canvas->Brush->Color = clSilver;
        canvas->Brush->Style = bsSolid;
        const int32_t mid = g.T + th / 2;
        const std::vector<TPoint> mark{TPoint(x, mid), TPoint(x - th / 5, mid + th / 4),
                                       TPoint(x + th / 5, mid + th / 4)};
        canvas->Polygon(mark);
    }
    if (PageCursorType() != ctNoCursors &&
        !(code == HardCopyScope && live->mMeasureMode() == mXY)) {
        // Cursor positions are kept per channel and per window; the marks are those of the channel
        // whose values the panel prints.
        const TCursorTable& table = code == HardCopyTrans      ? live->TransCursors()
                                    : code == HardCopySpectrum ? live->SpectrumCursors()
                                                               : live->ScopeCursors();
        const TCursorPositions& c = table[ValuesChannel()];
        const TColor mark = colour ? clRed : clBlack;
        canvas->Pen->Color = mark;
        // The cursor marks leave a tenth of the bar's height free at both ends, and setting odd
        // rows only makes them dotted. A bar 20 pixels high has them from 2 to 18 below its top.
        const int32_t y0 = g.T + PageRound(0.1L * th), y1 = g.T + PageRound(0.9L * th);
        for (int32_t sample : {c.LeftCursorSampleNr, c.RightCursorSampleNr}) {
            const int32_t x = RecordBarX(g, sample, length);
            for (int32_t yy = y0; yy <= y1; ++yy)
                if (yy % 2 != 0) canvas->SetPixels(x, yy, mark);
        }
    }
    canvas->Pen->Color = penColour;
    canvas->Brush->Color = brushColour;
    canvas->Brush->Style = brushStyle;
}

// Missing language texts or a missing driver become empty parts, so the footer is printed in any
// case. It stands at 98 percent of the plot's height, two sizes smaller than the page's font but
// at least size 1.
void DrawHardCopyFooter(TCanvas* canvas) {
    TLauncherServices& sv = Services();
    const TLanguageTexts* t = Texts();
    const TKX520* driver = sv.Hardware;
    const std::string text = HardCopyFooterText(
        t ? t->AppText<0>() : std::string(), driver ? driver->sInstrumentName : std::string(),
        t ? t->AppText<31>() : std::string(), t ? t->AppText<36919>() : std::string(),
        driver && driver->bInstrumentFound, driver ? driver->byInstrumentType : 0,
        sv.asApplicationSetting->SerialNumber());
    const THardCopyLayout& l = L();
    const int size = canvas->Font->Size();
    canvas->Font->SetSize(std::max(1, size - 2));
    canvas->TextOut(PageRound(l.PageWidth * 0.01L * P()),
                    PageRound((l.PlotHeight * 0.98L + l.PlotTop) * P()), text);
    canvas->Font->SetSize(size);
}

// Draws the whole page from back to front: frame and grid, texts, traces, then what lies over
// them. The live settings decide what is shown, the measured ones describe the record. The
// layout's fractions are set first, because every later position is calculated from them.
void DrawHardCopy(TCanvas* canvas) {
    TLauncherServices& sv = Services();
    const TSettings* live = sv.Setting;
    const TSettings* measured = sv.MeasurementSetting;
    const TSettings* ref = sv.ReferenceSetting;
    const TApplicationSettings* app = sv.asApplicationSetting;
    const TLanguageTexts* texts = Texts();
    THardCopyLayout& l = L();
    const long double p = P();
    const uint8_t code = l.WindowCode;
    // Fractions and font.
    SetHardCopyFractions(l, live->mMeasureMode(), code);
    // Must come before the first trace label, or labels would avoid places used on the page drawn
    // before.
    PageLabelBoxes().clear();
    std::string face;
    ProportionalFontName(app->lAppLanguage(), face);
    canvas->Font->SetName(face);
    // Frame, grid, axes, trigger symbols.
    DrawHardCopyFrame(canvas);
    DrawHardCopyGrid(canvas);
    for (int n = 1; n <= 4; ++n)
        DrawHardCopyVertAxis(canvas, n, l.AxisFraction[n]);
    DrawHardCopyHorAxis(canvas);
    if (code == HardCopyScope)
        for (int n = 1; n <= 4; ++n)
            DrawHardCopyTrigSymbol(canvas, n, l.TrigSymbolFraction[n]);
    const int32_t xL = PageRound(l.PageWidth * static_cast<long double>(l.LeftFraction) * p);
    const int32_t xR = PageRound(l.PageWidth * static_cast<long double>(l.RightFraction) * p);
    const int32_t yT = PlotY(0.14L);
    // The small addition to 0.86 sets the texts a little below the graticule; LegendPosition adds
    // the same 0.003 so that its row fits under them.
    const int32_t yB = PageRound(((0.86L + 0.003L) * l.PlotHeight + l.PlotTop) * p);
    canvas->Font->SetColor(clBlack);
    // Measuring moment, in the date and time style of every page.
    {
        const TApplicationSettings* app = Services().asApplicationSetting;
        const std::string text =
            MomentText(texts->AppText<4688>(), app ? app->wDateTimeFormatIndex() : uint16_t{0},
                       measured->MeasureMoment());
        canvas->TextOut(xL, yB + PageRound(1.75L * canvas->TextHeight(text)), text);
    }
    // The data file the record this window shows came from.
    // A long path gives up its leading folders: the file name stays whole and
    // the line ends before the values panel.
    if (code >= 1 && code <= 4 && !Services().ShownDataFiles[code].empty()) {
        const std::string& name = Services().ShownDataFiles[code];
        // The line starts at xL, so the room is what remains from there to the panel less a gap.
        // The cut in TextOutWithin matters when even the ellipsis is too wide.
        const std::string line =
            PathWithin(name, ValuesPanelLeft() - TextGap() - xL,
                       [canvas](const std::string& text) { return canvas->TextWidth(text); });
        TextOutWithin(canvas, xL, yB + PageRound(3.0L * canvas->TextHeight(name)), line,
                      ValuesPanelLeft() - TextGap());
    }
    // The averaging of the record shown; the recorder's records are not
    // averaged.
    std::string averaging;
    if (code != HardCopyTrans) {
        // The index comes from the settings and is limited to 0 to 19 before it reaches the table.
        const int32_t index = std::clamp<int32_t>(measured->nAveragingNumber(), 0, 19);
        averaging = texts->AppText<31591>() + " " + std::to_string(measured->nCurrAvgNumber()) +
                    texts->AppText<17494>() + std::to_string(AveragingNumbers[index]);
        canvas->TextOut(xL, yT - PageRound(2.5L * canvas->TextHeight(averaging)), averaging);
    }
    // Read-out line and record bar.
    const std::string first = code == HardCopyTrans ? texts->MenuText<5762>() + " " + ReadoutSlot(0)
                                                    : texts->AppText<4749>() + ReadoutSlot(0);
    // The rows above the graticule are counted upwards from it in text heights: the readout and
    // record bar at 1.25, the averaging at 2.5.
    const int32_t y1 = yT - PageRound(1.25L * canvas->TextHeight(first));
    canvas->TextOut(xL, y1, first);
    const int32_t x2 = xL + canvas->TextWidth(first) + PageRound(l.PageWidth * 0.02L * p);
    const std::string second = texts->AppText<4810>() + ReadoutSlot(1);
    canvas->TextOut(x2, y1, second);
    // The bar takes what the two readouts leave of the line, so its width changes with their
    // texts.
    DrawRecordBar(canvas, x2 + canvas->TextWidth(second) + PageRound(l.PageWidth * 0.01L * p), y1,
                  xR);
    // The spectrum's window function, on the averaging line behind its text.
    if (code == HardCopySpectrum) {
        const std::string text = texts->MenuText<7255>() + " " + WindowName(live->wtWindowtype());
        // Normally in line with the second readout below it, but further right when the averaging
        // text would reach into it.
        const int32_t x = std::max(x2, xL + canvas->TextWidth(averaging) + 2 * TextGap());
        TextOutWithin(canvas, x, yT - PageRound(2.5L * canvas->TextHeight(text)), text, xR);
    }
    // Default texts and comment lines.
    const int32_t y0 = PlotY(0.01L);
    {
        int32_t y = y0;
        const int32_t x = PageRound(l.PageWidth * 0.01L * p);
        // The default texts keep to the left half, the comments beside them
        // to the right half of the page.
        const int32_t middle = PageRound(l.PageWidth * 0.5L * p);
        for (const std::string* t :
             {&app->strDefText1(), &app->strDefText2(), &app->strDefText3()}) {
            TextOutWithin(canvas, x, y, *t, middle - 2 * TextGap());
            // Each line moves down by the height of its own text. The comments start again at y0,
            // so the two halves run down the page independently.
            y += canvas->TextHeight(*t);
        }
        const TCommentLines& lines = code == HardCopyTrans      ? measured->sTransComment()
                                     : code == HardCopySpectrum ? measured->sSpectrumComment()
                                                                : measured->sScopeComment();
        y = y0;
        for (int i = 1; i <= 3; ++i) {
            TextOutWithin(canvas, middle, y, lines[i], FrameRight() - TextGap());
            y += canvas->TextHeight(lines[i]);
        }
    }
    // Work buffers; an odd font size drops to the even one below.
    TWorkBuffers buffers(l.GraticuleWidth);
    canvas->Font->SetSize((canvas->Font->Size() / 2) * 2);
    // Traces.
    const bool xy = PageIsXY();
    // The spectrum has its own way of filling the columns; the drawing afterwards is the same for
    // both. The math trace below calls ComputeTraceColumns directly, as the spectrum page never
    // gets there.
    auto columns = [&](int kind) {
        if (code == HardCopySpectrum)
            ComputeSpectrumColumns(kind);
        else
            ComputeTraceColumns(kind);
    };
    for (int n = 1; n <= 4; ++n) {
        if (!ChannelInMode(live->mMeasureMode(), n)) continue;
        // One XY figure uses channels 1 and 2 together, so a single pass of the loop draws it.
        if (xy && n > 1) continue;
        // Channels without a record (3 and 4 of a two-channel instrument) draw nothing.
        if (code != HardCopySpectrum && !(sv.Hardware && sv.Hardware->ChannelData[n])) continue;
        DrawTraceLegend(canvas, n);
        columns(n);
        if (xy) {
            const TPoint at = DrawXYLiveTrace(canvas);
            // The live figure needs a name only when a reference is drawn beside it. The dotted
            // row leads from the figure's last point to the label at the graticule's edge.
            if (live->rmReferenceMode() != rmNone) {
                DottedRow(canvas, at, xR);
                WriteLabel(canvas, "Live", at.Y);
            }
            continue;
        }
        if (code == HardCopyScope && !live->GetShowChannel(n)) continue;
        DrawLabelledTrace(canvas, n, "C" + std::to_string(n));
    }
    if ((code == HardCopyScope || code == HardCopyTrans) && live->mmMathMode() != mmNone &&
        live->mMeasureMode() != mXY && HardCopyDrawsMath(live->mmMathMode())) {
        DrawTraceLegend(canvas, 9);
        ComputeTraceColumns(9);
        DrawLabelledTrace(canvas, 9, "M");
    }
    for (int r = 1; r <= 4; ++r) {
        if (!ReferenceInMode(live->rmReferenceMode(), r)) continue;
        // In XY mode the first reference pass already uses both reference buffers. Otherwise
        // references 2 to 4 are left out when they were sampled faster than the instrument can;
        // without an instrument that limit is 0. Reference 1 is not subject to this test.
        if (r > 1 &&
            (xy || ref->rSampleFrequency() > (sv.Hardware ? sv.Hardware->rMaxSampleFreq : 0)))
            continue;
        DrawTraceLegend(canvas, 4 + r);
        columns(4 + r);
        if (xy) {
            const TPoint at = DrawXYReferenceTrace(canvas);
            DottedRow(canvas, at, xR);
            WriteLabel(canvas, "Ref", at.Y);
        } else {
            DrawLabelledTrace(canvas, 4 + r, "R" + std::to_string(r));
        }
    }
    // Values, cursors, memos and the footer over the traces.
    DrawValuesPanel(canvas);
    // From here on everything lies over the traces. CloseHardCopyFrame has to stay last, since it
    // paints out what the texts and lines before it left beyond the frame.
    DrawHorizontalCursors(canvas);
    DrawCommentMemos(canvas);
    DrawHardCopyFooter(canvas);
    CloseHardCopyFrame(canvas);
}

void CloseHardCopyFrame(TCanvas* canvas) {
    // The frame once more over the axis columns' boxes, so that it is closed
    // on all four sides, and nothing of the page beyond its right and bottom
    // edges (a values text running over them).
    const THardCopyLayout& l = L();
    const long double p = P();
    const int32_t right = PageRound(l.PageWidth * p) - 1;
    const int32_t bottom = PageRound(l.PageHeight * p);
    const TColor pen = canvas->Pen->Color;
    const TPenStyle style = canvas->Pen->Style;
    const TColor brush = canvas->Brush->Color;
    const TBrushStyle brushStyle = canvas->Brush->Style;
    // The strips must have a size even if the device is recorded as smaller than the page, hence
    // at least one pixel past the frame.
    const int32_t w = std::max(HardCopyPage.DeviceWidth, right + 1);
    const int32_t h = std::max(HardCopyPage.DeviceHeight, bottom + 1);
    canvas->Brush->Color = clWhite;
    canvas->Brush->Style = bsSolid;
    // White comes before the frame's rectangle, not after it, so that the frame is the last thing
    // drawn at the edge. On a page 1000 pixels wide and a device of 1200, this strip runs from 999
    // to 1200.
    canvas->FillRect(TRect(right, 0, w, h));
    canvas->FillRect(TRect(0, bottom, w, h));
    canvas->Pen->Color = clBlack;
    canvas->Pen->Style = psSolid;
    canvas->Brush->Style = bsClear;
    canvas->Rectangle(1, PageRound(l.PlotTop * p), right, bottom);
    canvas->Pen->Color = pen;
    canvas->Pen->Style = style;
    canvas->Brush->Color = brush;
    canvas->Brush->Style = brushStyle;
}

} // namespace kardeno
