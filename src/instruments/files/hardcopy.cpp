/*
 * Draws an instrument window's graticule, axes and traces on a page and sends that page to the
 * printer, the preview or an image file. Printing, preview and page images first fill the global
 * layout and page, which the drawing routines then read, so the set-up has to come before any
 * drawing. DrawHardCopyGrid must also run before the traces, because it stores the graticule's
 * pixel rectangle that the column computations work from. Those computations reduce samples or
 * spectrum bins to one vertical pair per pixel column in a shared buffer that the next trace
 * overwrites. For the preview the page is recorded once, then replayed for repaints and for
 * printing as long as window and sheet still match.
 */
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
#include "instruments/shared/valueswin.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/gifimage.h"
#include "platform/grids.h"
#include "platform/jpegimage.h"
#include "platform/metafile.h"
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

// Shared by the set-up and drawing routines here: a second page set-up overwrites the first, so
// two pages cannot be drawn in an interleaved way.
THardCopyLayout HardCopyLayout;
THardCopyPage HardCopyPage;

namespace {

// Highest sample index of the sample work buffer and highest bin of the
// spectrum work buffer.
constexpr int32_t LastSampleIndex = 132000;
constexpr int32_t LastBinIndex = 131071;
// Smallest size of a column buffer. Column x uses entries 2x - 1 and 2x, so a graticule up to
// 19999 pixels wide fits without a larger allocation.
constexpr size_t MinColumnEntries = 40000;

// NaN has to be caught first: it fails both comparisons in std::clamp and would come through
// unchanged, and converting it to an integer is undefined. Infinities end at the int32 limits,
// which long double represents exactly.
long double ClampToInt32(long double value) {
    if (std::isnan(value)) return 0;
    constexpr long double lo = std::numeric_limits<int32_t>::min();
    constexpr long double hi = std::numeric_limits<int32_t>::max();
    return std::clamp(value, lo, hi);
}

// PageRound with the rounding mode looked up by the caller. Under the default
// mode the processor's own rounding of the clamped value is RoundTo's
// half-to-even result, without its range checks (the clamp makes them moot)
// and several times faster; the column loops depend on it. Any other mode
// takes the platform's routine.
inline int32_t ClampedRound(long double value, bool nearest) {
    // The flag must describe the rounding mode in force at this moment, because std::rint follows
    // that mode. The detour through double loses nothing, as a whole number within int32 range is
    // exact in it.
    const long double clamped = ClampToInt32(value);
    if (nearest) return static_cast<int32_t>(static_cast<double>(std::rint(clamped)));
    return RoundTo<int32_t>(clamped);
}

// The result lies in 0 .. last. For an empty record last is -1 and the result is 0, which is not a
// readable index, so callers must test for an empty record themselves.
int32_t ClampIndex(int64_t index, int32_t last) {
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, std::max(last, 0)));
}

// Limits a height measured from the graticule's middle to the graticule itself: with gh = 301 the
// result lies in -150 .. 150. A negative gh would reverse the bounds and break std::clamp's
// precondition.
int32_t ClipColumn(int32_t value, int32_t gh) {
    const int32_t half = gh / 2;
    return std::clamp(value, -half, half);
}

// The pair of one column joined to the previous column's pair.
struct TJoinedPair {
    bool bFirst = true;
    long double Min = 0;
    long double Max = 0;
    // Extends a single value to touch the previous pair, so that neighbouring columns form an
    // unbroken line. Joining 5, 8, 12 and 3 gives (5, 5), (5, 8), (8, 12) and (3, 8): a rise
    // starts at the old maximum, a fall at the old minimum. A value inside the previous pair
    // touches it already and becomes a pair of its own, so 6 after (3, 8) gives (6, 6).
    void Join(long double v) {
        if (bFirst) {
            Min = Max = v;
            bFirst = false;
            return;
        }
        if (v > Max) {
            Min = Max;
            Max = v;
        } else if (v < Min) {
            Max = Min;
            Min = v;
        } else {
            Min = Max = v;
        }
    }
};

// Repeat count of the interpolating branch: columns since s0 last changed.
struct TRepeat {
    // Starts at -1 so that a first sample index of 0 or above counts as a change and triggers the
    // first parabola fit.
    int64_t Last = -1;
    int64_t Count = 0;
    // Returns true on the first column of a new sample, which is when the parabola must be
    // refitted. Count is 1 on that column, so Count - 1 is the distance in columns from the
    // sample.
    bool Step(int64_t s0) {
        if (s0 == Last) {
            ++Count;
            return false;
        }
        Last = s0;
        Count = 1;
        return true;
    }
};

// Reads a value with the index held inside both the given last index and the span's real size. An
// index past either end repeats the edge value, and an empty span reads as 0.
template <typename T> long double At(std::span<const T> values, int64_t index, int32_t last) {
    if (values.empty()) return 0;
    const int32_t top = std::min<int32_t>(last, static_cast<int32_t>(values.size()) - 1);
    return static_cast<long double>(values[static_cast<size_t>(ClampIndex(index, top))]);
}

// One source's value by the interpolating branch (fewer than one sample per
// column).
template <typename T>
long double Interpolated(std::span<const T> s, int64_t s0, long double m, const TRepeat& r,
                         TInterpolationType type, TParabolaCoefficients& parabola, bool refit,
                         int32_t last) {
    // Linear interpolation moves from the sample at s0 towards the next one by the share of
    // columns already passed. With m = 0.25 there are 4 columns per sample, so the third column
    // (Count 3) stands 2/4 of the way: between 100 and 200 it yields 150.
    const long double v0 = At(s, s0, last);
    if (type == itQuadratic) {
        const int32_t x0 = PageRound(s0 / m);
        // The parabola runs through this sample and the next two, with x in page columns. It is
        // kept by the caller between columns and fitted again only when s0 changes, so each source
        // needs a parabola of its own.
        if (refit)
            parabola = ParabolaThroughPoints(
                x0, PageRound(v0), PageRound((s0 + 1) / m), PageRound(At(s, s0 + 1, last)),
                PageRound((s0 + 2) / m), PageRound(At(s, s0 + 2, last)));
        return PageRound(ParabolaValueAt(PageRound(x0 + r.Count - 1), parabola));
    }
    // Callers get here only with m below 1, so 1 / m truncates to at least 1 and the division
    // below has no zero divisor. Truncation lets the line arrive early: m = 0.4 gives step 2, and
    // the third column on a sample already has the next sample's value.
    const long double step = PageTrunc(1 / m);
    return v0 + PageRound((r.Count - 1) / step * (At(s, s0 + 1, last) - v0));
}

// The highest index that may be read: the buffer's last, within the record.
template <typename T> int32_t LastIndex(std::span<const T> values, int32_t last) {
    // Gives -1 for an empty record. The size is limited before the cast so that a very long span
    // cannot turn into a negative index.
    return std::min<int32_t>(last,
                             static_cast<int32_t>(std::min<size_t>(values.size(), INT32_MAX)) - 1);
}

// Smallest and largest value from a to b inclusive (0 for an empty record).
template <typename T>
void ScanRange(std::span<const T> values, int32_t a, int32_t b, long double& lo, long double& hi) {
    if (values.empty()) {
        lo = hi = 0;
        return;
    }
    // The element at a is read before the loop looks at b, so a must be a valid index. With b at
    // or below a the result is that single value.
    const T* p = values.data();
    T l = p[a], h = p[a];
    for (int32_t s = a + 1; s <= b; ++s) {
        l = std::min(l, p[s]);
        h = std::max(h, p[s]);
    }
    lo = l;
    hi = h;
}

// A cursor's sample (position - 1) scanned in a .. b marks this column.
void MarkCursorRange(int32_t a, int32_t b, int32_t c1, int32_t c2, int32_t x, int32_t& t1,
                     int32_t& t2) {
    // Cursor positions count from 1, so position 101 marks sample 100, and position 0 becomes -1,
    // which no scanned range contains. The subtraction is done in 64 bits so that the smallest
    // int32 cannot overflow. Where two columns share a sample, the later column wins.
    const int64_t s1 = static_cast<int64_t>(c1) - 1, s2 = static_cast<int64_t>(c2) - 1;
    if (s1 >= a && s1 <= b) t1 = x;
    if (s2 >= a && s2 <= b) t2 = x;
}

// The same rule for columns that stand on a single sample. A sample stretched over several columns
// marks each of them in turn, so the cursor ends on the last one.
void MarkCursor(int64_t s, int32_t c1, int32_t c2, int32_t x, int32_t& t1, int32_t& t2) {
    if (s == static_cast<int64_t>(c1) - 1) t1 = x;
    if (s == static_cast<int64_t>(c2) - 1) t2 = x;
}

// The highest entry used is 2 * gw, for the last spectrum column; entry 0 stays unused because
// columns count from 1. The buffer only grows, so one large page leaves it large for later ones.
void EnsureColumns(std::vector<int32_t>& columns, int32_t gw) {
    const size_t need =
        std::max<size_t>(MinColumnEntries, 2 * static_cast<size_t>(std::max(gw, 0)) + 2);
    if (columns.size() < need) columns.resize(need);
}
} // namespace

// Under the default mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The
// mode is looked up on each call; loops over columns read it once and call ClampedRound directly.
int32_t PageRound(long double value) {
    return ClampedRound(value, std::fegetround() == FE_TONEAREST);
}

// The clamp comes first so that an infinite quotient, such as 1 divided by a vanishing step, still
// arrives as a number in int32 range, and NaN arrives as 0.
int32_t PageTrunc(long double value) {
    return TruncTo<int32_t>(ClampToInt32(value));
}

// ------------------------------------------------------------ page set-up

void SetUpHardCopyPage(THardCopyLayout& layout, THardCopyPage& page, uint8_t code, int32_t w,
                       int32_t h) {
    // The shorter side of the device is 500 page units and p is the number of device pixels per
    // unit. A device of 1000 by 750 gives p = 1.5 and a page 666 units wide, with the plot
    // starting at unit 50. A portrait device of 1000 by 1500 gives p = 2, a page 750 units high
    // and a plot starting at unit 75. A square device takes the portrait branch.
    layout.WindowCode = code;
    page.CurrentCode = code;
    page.LegendOffset = 0;
    page.DeviceWidth = w;
    page.DeviceHeight = h;
    if (w > h) {
        page.p = h / 500.0;
        layout.PlotLeft = 1;
        layout.PageWidth = PageTrunc(w / static_cast<long double>(page.p));
        layout.PlotTop = 50;
        layout.PageHeight = 500;
        layout.PlotWidth = layout.PageWidth - 1;
        layout.PlotHeight = 450;
    } else {
        page.p = w / 500.0;
        const long double units = h / static_cast<long double>(page.p);
        layout.PlotTop = PageTrunc(units * 0.1);
        layout.PageHeight = PageTrunc(units * 1.0);
        layout.PlotLeft = 1;
        layout.PageWidth = 500;
        layout.PlotWidth = 499;
        layout.PlotHeight = layout.PageHeight - layout.PlotTop;
    }
}

void CorrectHardCopyForPrinter(THardCopyLayout& layout, const THardCopyPage& page, int32_t dpiX,
                               int32_t dpiY) {
    // Adapts the page width to a printer whose horizontal and vertical resolutions differ; with
    // equal resolutions the width stays as it was. It relies on the sizes SetUpHardCopyPage has
    // stored. The landscape branch scales the width already there, so calling it twice for one
    // set-up would apply the ratio twice.
    if (page.DeviceWidth > page.DeviceHeight)
        layout.PageWidth = PageTrunc(static_cast<long double>(layout.PageWidth) * dpiY / dpiX);
    else
        layout.PageWidth = PageTrunc(static_cast<long double>(dpiX) / dpiY * 500);
    // The plot width derives from the page width and has to be renewed with it, or axis labels and
    // grid lines would use different scales.
    layout.PlotWidth = layout.PageWidth - 1;
}

// ------------------------------------------------------------ fractions

double HardCopyColumnWidth(uint8_t code) {
    return code == HardCopyTrans || code == HardCopySpectrum ? 0.054 : 0.067;
}

void SetHardCopyFractions(THardCopyLayout& layout, TMeasureMode mode, uint8_t code) {
    layout.TopFraction = 0.14;
    layout.BottomFraction = 0.86;
    // Without a measuring mode the left and right fractions and the axis positions keep the values
    // of the last call.
    if (mode == mNone) return;
    const double c = HardCopyColumnWidth(code);
    // The low four bits of the mode say which channels are shown, bit 0 standing for channel 1,
    // while XY uses channels 1 and 2. Mode 5 therefore lists channels 1 and 3: channel 1 gets the
    // left column and channel 3 the right one.
    const unsigned mask = mode == mXY ? 3u : static_cast<unsigned>(mode) & 15u;
    int channels[4];
    int count = 0;
    for (int n = 1; n <= 4; ++n)
        if (mask & (1u << (n - 1))) channels[count++] = n;
    const double leftCol = 0.003;
    const double secondCol = 0.003 + c;
    const double rightCol = 0.766;
    // Exactly one column to the left of the outer right column: with c = 0.067 this is 0.699
    // against 0.766. The fourth channel's layout depends on that spacing.
    const double innerRight = 1 - (0.18 + 0.003 + 0.051 + c);
    double axes[4] = {0, 0, 0, 0};
    bool right[4] = {false, false, false, false};
    switch (count) {
    case 1:
        axes[0] = leftCol;
        layout.LeftFraction = 0.003 + c;
        layout.RightFraction = 0.797;
        break;
    case 2:
        axes[0] = leftCol;
        axes[1] = rightCol;
        right[1] = true;
        layout.LeftFraction = 0.003 + c;
        layout.RightFraction = 1 - (0.18 + 0.003 + c);
        break;
    case 3:
        axes[0] = leftCol;
        axes[1] = secondCol;
        axes[2] = rightCol;
        right[2] = true;
        layout.LeftFraction = 0.003 + 2 * c;
        layout.RightFraction = 1 - (0.18 + 0.003 + c);
        break;
    // Four channels, and also a mode whose low four bits are all clear; in that case no channel
    // receives an axis position below.
    default:
        axes[0] = leftCol;
        axes[1] = secondCol;
        axes[2] = innerRight;
        axes[3] = rightCol;
        right[2] = right[3] = true;
        layout.LeftFraction = 0.003 + 2 * c;
        layout.RightFraction = 1 - (0.18 + 0.003 + 2 * c);
        break;
    }
    // All four channels are cleared first, so that a channel no longer shown does not keep its
    // position from an earlier page.
    for (int n = 1; n <= 4; ++n) {
        layout.AxisFraction[n] = 0;
        layout.TrigSymbolFraction[n] = 0;
    }
    for (int i = 0; i < count; ++i) {
        const double a = axes[i];
        layout.AxisFraction[channels[i]] = a;
        // The trigger symbol stands on the graticule's side of its label column. It is 0.01 wide
        // with a gap of 0.003, so beside a right-hand column it starts 0.013 before the column,
        // and beside a left-hand one 0.003 behind the column's 0.051 of text.
        layout.TrigSymbolFraction[channels[i]] = right[i] ? a - 0.01 - 0.003 : a + 0.051 + 0.003;
    }
}

// ------------------------------------------------------------ fonts

int HardCopyNominalFontSize(int32_t deviceHeight, int divisor) {
    // The result is also used as an index into ScaledFontSizes, which is why it stays within 1 ..
    // 72 even for a tiny or huge device. A height of 965 with divisor 115 gives 8.
    const int32_t n = PageRound(static_cast<long double>(deviceHeight) / divisor);
    return std::clamp(n, 1, 72);
}

int HardCopyBitmapDivisor(uint8_t sizeKind) {
    switch (sizeKind) {
    case 2:
        return 115;
    case 3:
        return 125;
    default:
        return 75;
    }
}

// ------------------------------------------------------------ trace columns

bool HardCopyDrawsMath(TMathMode mode) {
    // These modes must agree with the switch in ComputeColumns. Its default branch adds the
    // channels, so a mode allowed here without a case of its own there would be drawn as a sum.
    return mode == mmCh1plusCh2 || mode == mmCh1MinCh2 || mode == mmCh2MinCh1 ||
           mode == mmCh1MulCh2;
}

TInterpolationType HardCopyInterpolation(TInterpolationType type, uint8_t code) {
    // A stored value outside the three known types falls back to a type that suits the window, so
    // the column loop never meets an unknown one.
    if (type == itStep || type == itLinear || type == itQuadratic) return type;
    return code == HardCopyTrans ? itLinear : itStep;
}

std::vector<int32_t> NewColumnBuffer(int32_t gw) {
    std::vector<int32_t> columns;
    EnsureColumns(columns, gw);
    return columns;
}

TTraceScale TraceScale(int32_t gh, long double gain, long double offset, long double sensitivity,
                       bool invert) {
    TTraceScale s;
    // k is the number of pixels per raw sample step and c the trace offset in sample steps. With
    // gh = 512 and gain 1, k is 0.0078125; an offset of 1 at sensitivity 2 is 128 pixels, so c is
    // 16384. Dividing by the signed k keeps k * c at 128 for an inverted trace too, so inversion
    // flips the signal but not its offset. Gain, sensitivity and gh all act as divisors and must
    // not be zero.
    s.k = gh / 65536.0L * gain;
    if (invert) s.k = -s.k;
    s.c = offset / sensitivity * gh / 2 / s.k;
    return s;
}

void ComputeColumns(const TTraceColumnInput& in, std::vector<int32_t>& columns, int32_t& cursor1,
                    int32_t& cursor2) {
    // For each column x from 1 to gw - 1, entries 2x - 1 and 2x receive the ends of a vertical
    // line, measured in pixels from the graticule's middle with negative values above it. A cursor
    // that falls on no column stays at -1.
    cursor1 = cursor2 = -1;
    const bool nearest = std::fegetround() == FE_TONEAREST;
    const auto Rnd = [nearest](long double v) { return ClampedRound(v, nearest); };
    EnsureColumns(columns, in.gw);
    // Samples per pixel column: 10000 samples on a graticule 502 pixels wide at gain 1 give 20.
    // Both gw - 2 and HorGain are divisors, so the graticule must be wider than 2 pixels and the
    // gain must not be zero.
    const long double m = in.RecordLength / (in.gw - 2) / in.HorGain;
    const TInterpolationType type = HardCopyInterpolation(in.Interpolation, in.Code);
    // Scanning takes the smallest and largest sample of a column, so a spike narrower than a pixel
    // still shows. Step drawing uses it for stretched records as well: where the range crosses to
    // the next sample, the pair of both values forms the vertical edge.
    const bool scan = m >= 1 || type == itStep;
    // Moves the cursor columns of the oscilloscope page only; the trace's own columns are not
    // shifted.
    const int32_t xOffset = in.Code == HardCopyScope ? 2 : 0;
    const int32_t last = LastSampleIndex;
    TJoinedPair pair1, pair2;
    TRepeat repeat;
    TParabolaCoefficients parabola1{}, parabola2{};
    long double phi = 0, plo = 0;
    bool firstMath = true;
    const int32_t top1 = LastIndex(in.Samples, last);
    const int32_t top2 = LastIndex(in.Samples2, last);
    // A column starts where the previous one ended.
    int64_t next = Rnd(-0.5L) + static_cast<int64_t>(in.HorOffset);
    for (int32_t x = 1; x <= in.gw - 1; ++x) {
        const int64_t s0 = next;
        // The scan includes s1, and s1 is also the start of the next column, so neighbouring
        // columns share a sample and their lines meet. With m = 2 and no offset, column 1 scans
        // samples 0 to 2 and column 2 samples 2 to 4. The horizontal offset is added after
        // rounding, so scrolling does not change how samples fall into columns.
        const int64_t s1 = Rnd(x * m - 0.5L) + static_cast<int64_t>(in.HorOffset);
        next = s1;
        const int32_t cursorX = in.gl + x + xOffset;
        // A column past the measured samples gets no trace, but its cursors are still marked
        // first, since a cursor may stand beyond the end of the recording.
        if (s0 >= in.MeasuredEnd) {
            MarkCursor(ClampIndex(s0, last), in.Cursor1, in.Cursor2, cursorX, cursor1, cursor2);
            columns[2 * static_cast<size_t>(x) - 1] = NoTraceColumn;
            columns[2 * static_cast<size_t>(x)] = NoTraceColumn;
            continue;
        }
        long double min1, max1, min2 = 0, max2 = 0;
        // Only positions that hold samples are drawn.
        bool empty;
        if (scan) {
            const int32_t a = ClampIndex(s0, top1);
            const int32_t b = ClampIndex(std::max(s0, s1), top1);
            // Uses the range before it is narrowed to the positions that hold samples, so a cursor
            // placed in a gap still finds its column.
            MarkCursorRange(a, b, in.Cursor1, in.Cursor2, cursorX, cursor1, cursor2);
            const TSampleSpan scan1 = in.Span.Within(a, b);
            // The second source is limited by its own length, because the two spans may differ in
            // size and share no common last index.
            const int32_t a2 = ClampIndex(s0, top2);
            const TSampleSpan scan2 = in.Span2.Within(a2, ClampIndex(std::max(s0, s1), top2));
            // A source without any samples at all does not count as a gap: ScanRange and At
            // deliver 0 for it and the column is still drawn. Only a source that has samples, but
            // none in this range, empties the column.
            empty = (!in.Samples.empty() && scan1.Empty()) ||
                    (in.Math && !in.Samples2.empty() && scan2.Empty());
            if (!empty) {
                ScanRange(in.Samples, scan1.First, scan1.Last, min1, max1);
                if (in.Math) ScanRange(in.Samples2, scan2.First, scan2.Last, min2, max2);
            }
        } else {
            MarkCursor(ClampIndex(s0, last), in.Cursor1, in.Cursor2, cursorX, cursor1, cursor2);
            // Has to run for each column that reaches this branch, including one found empty
            // below. Otherwise Count would no longer be the distance from the first column of this
            // sample.
            const bool refit = repeat.Step(s0);
            // An offset beyond the record repeats its edge sample.
            const int32_t at = ClampIndex(s0, last);
            empty = (!in.Samples.empty() && !in.Span.Holds(at)) ||
                    (in.Math && !in.Samples2.empty() && !in.Span2.Holds(at));
            if (!empty) {
                // The next samples interpolated towards stay inside the span.
                const auto within = [&](const TSampleSpan& s) {
                    return static_cast<int32_t>(std::clamp<int64_t>(s.Last, 0, last));
                };
                pair1.Join(Interpolated(in.Samples, s0, m, repeat, type, parabola1, refit,
                                        within(in.Span)));
                min1 = pair1.Min;
                max1 = pair1.Max;
                if (in.Math) {
                    pair2.Join(Interpolated(in.Samples2, s0, m, repeat, type, parabola2, refit,
                                            within(in.Span2)));
                    min2 = pair2.Min;
                    max2 = pair2.Max;
                }
            }
        }
        if (empty) {
            columns[2 * static_cast<size_t>(x) - 1] = NoTraceColumn;
            columns[2 * static_cast<size_t>(x)] = 0;
            firstMath = true; // the math trace starts anew after the gap
            continue;
        }
        int32_t e1, e2;
        if (!in.Math) {
            // Raw value 32768 is the zero level. With k = 0.0078125 and c = 0 a sample of 49152
            // gives -128, that is 128 pixels above the middle. The smallest sample therefore
            // yields the lower end of an upright trace.
            e1 = Rnd(in.Scale.k * ((32768 - min1) - in.Scale.c));
            e2 = Rnd(in.Scale.k * ((32768 - max1) - in.Scale.c));
        } else {
            // Math works on scaled pixel heights rather than raw samples, so each channel's gain,
            // offset and inversion enter the result. Minimum is combined with minimum and maximum
            // with maximum, which leaves open which result is the higher one; that is why they are
            // sorted below.
            const long double a = in.Scale.k * ((32768 - min1) - in.Scale.c);
            const long double b = in.Scale.k * ((32768 - max1) - in.Scale.c);
            const long double c2 = in.Scale2.k * ((32768 - min2) - in.Scale2.c);
            const long double d2 = in.Scale2.k * ((32768 - max2) - in.Scale2.c);
            long double u, w;
            switch (in.MathMode) {
            case mmCh1MinCh2:
                u = a - c2;
                w = b - d2;
                break;
            case mmCh2MinCh1:
                u = c2 - a;
                w = d2 - b;
                break;
            case mmCh1MulCh2: {
                // Heights are taken as fractions of half the graticule. The minus sign is needed
                // because up is negative: two traces above the middle must have a product above
                // it. With gh = 400, heights of -100 and -200 give 0.5 * 1 * -200 = -100.
                const long double half = in.gh / 2.0L;
                u = (a / half) * (c2 / half) * -half;
                w = (b / half) * (d2 / half) * -half;
                break;
            }
            default:
                u = a + c2;
                w = b + d2;
                break;
            }
            const long double hi = std::max<long double>(Rnd(u), Rnd(w));
            const long double lo = std::min<long double>(Rnd(u), Rnd(w));
            // The first column, and the first after a gap, has no predecessor and is joined to
            // itself, so it shows its own range.
            if (firstMath) {
                phi = hi;
                plo = lo;
                firstMath = false;
            }
            // Joins the column to the previous one by starting from the previous range and ending
            // at the nearer edge of the current one. A previous range of 10 to 20 and a current
            // one of 30 to 40 draw 10 to 30. What is remembered is the computed range, not the
            // joined one, or the lines would grow from column to column.
            e1 = Rnd(std::max(lo, phi));
            e2 = Rnd(std::min(hi, plo));
            phi = hi;
            plo = lo;
        }
        // Clipping comes last, so joins are worked out with the true heights and a trace leaving
        // the graticule runs along its edge.
        columns[2 * static_cast<size_t>(x) - 1] = ClipColumn(e1, in.gh);
        columns[2 * static_cast<size_t>(x)] = ClipColumn(e2, in.gh);
    }
}

void ComputeSpectrumColumnValues(const TSpectrumColumnInput& in, std::vector<int32_t>& columns,
                                 int32_t& cursor1, int32_t& cursor2) {
    cursor1 = cursor2 = -1;
    const bool nearest = std::fegetround() == FE_TONEAREST;
    const auto Rnd = [nearest](long double v) { return ClampedRound(v, nearest); };
    EnsureColumns(columns, in.gw);
    // A bin value of 131071 covers gh - 2 pixels at gain 1. With gh = 400 and no offset, value 0
    // ends at 400 - 201 = 199 below the middle and full scale at 400 - 398 - 201 = -199 above it,
    // just inside the graticule.
    const long double kS = in.Gain * (in.gh - 2) / 131071 * in.ScaleFactor;
    // The offset in whole pixels, rounded and scaled as on the screen, so
    // that the page shows the trace at the screen's height.
    long double shift = in.Sensitivity != 0 ? in.Offset / in.Sensitivity * in.gh / 2 : 0;
    shift *= in.ScaleFactor;
    // An offset that is not a number, or is absurdly large, counts as none; otherwise it would
    // swamp the bin values and push the whole trace to an edge.
    if (!std::isfinite(shift) || std::fabs(shift) > 1e9L) shift = 0;
    const long double oS = (in.gh / 2) + 1 + Rnd(shift);
    const long double m = in.BinCount / (in.gw - 1) / in.HorGain;
    // Only step drawing is told apart here. Any other type is drawn with straight lines when bins
    // are wider than a column, which is why the parabola handed over below is never fitted.
    const bool scan = m >= 1 || in.Interpolation == itStep;
    const int32_t last = LastBinIndex;
    TJoinedPair pair;
    TRepeat repeat;
    TParabolaCoefficients unused{};
    const int32_t top = LastIndex(in.Values, last);
    // Runs through column gw, one further than the time traces, and so needs entry 2 * gw of the
    // buffer.
    for (int32_t x = 1; x <= in.gw; ++x) {
        const int64_t b0 = Rnd((x - 1) * m - 0.5L) + static_cast<int64_t>(in.HorOffset);
        const int64_t b1 = Rnd(x * m - 0.5L) + static_cast<int64_t>(in.HorOffset);
        const int32_t cursorX = in.gl + x;
        long double lo, hi;
        if (scan) {
            const int32_t a = ClampIndex(b0, top);
            const int32_t b = ClampIndex(std::max(b0, b1), top);
            ScanRange(in.Values, a, b, lo, hi);
            MarkCursorRange(a, b, in.Cursor1, in.Cursor2, cursorX, cursor1, cursor2);
        } else {
            MarkCursor(ClampIndex(b0, last), in.Cursor1, in.Cursor2, cursorX, cursor1, cursor2);
            const bool refit = repeat.Step(b0);
            pair.Join(Interpolated(in.Values, b0, m, repeat, itLinear, unused, refit, last));
            lo = pair.Min;
            hi = pair.Max;
        }
        columns[2 * static_cast<size_t>(x) - 1] = ClipColumn(Rnd(in.gh - kS * lo - oS), in.gh);
        columns[2 * static_cast<size_t>(x)] = ClipColumn(Rnd(in.gh - kS * hi - oS), in.gh);
    }
}

// ------------------------------------------------------------ drawing

namespace {

// The page's work buffers, alive while DrawHardCopy runs.
std::vector<int32_t> ColumnBuffer;

} // namespace

using namespace hardcopypage;

// The contents belong to the trace computed last. The next ComputeTraceColumns or
// ComputeSpectrumColumns call overwrites them and may move the storage, so pointers into the
// buffer must not be kept across such a call.
std::vector<int32_t>& HardCopyColumns() {
    return ColumnBuffer;
}

void DrawHardCopyFrame(TCanvas* canvas) {
    const TColor old = canvas->Pen->Color;
    canvas->Pen->Color = clBlack;
    canvas->Rectangle(1, PageRound(L().PlotTop * P()), PageRound(L().PageWidth * 1 * P()) - 1,
                      PageRound(L().PageHeight * P()));
    canvas->Pen->Color = old;
}

void DrawHardCopyGrid(TCanvas* canvas) {
    THardCopyLayout& l = L();
    const long double p = P();
    const TSettings* measured = Services().MeasurementSetting;
    // An XY page has 8 horizontal divisions instead of 10; the vertical count is 8 in both cases.
    const int d = measured && measured->mMeasureMode() == mXY ? 8 : 10;
    const TColor old = canvas->Pen->Color;
    canvas->Pen->Color = clBlack;
    const int32_t gt = PlotY(0.14L);
    const int32_t gl = PageRound(l.PageWidth * static_cast<long double>(l.LeftFraction) * p);
    const int32_t gw = PageRound(l.PageWidth * static_cast<long double>(l.RightFraction) * p) - gl;
    const int32_t gh = PlotY(0.86L) - gt;
    // Stored for the trace and spectrum computations, which use this pixel rectangle for their
    // column count, clipping and cursor positions. Drawing a trace before the grid would use the
    // rectangle of an earlier page.
    l.GraticuleLeft = gl;
    l.GraticuleTop = gt;
    l.GraticuleWidth = gw;
    l.GraticuleHeight = gh;
    canvas->Rectangle(gl, gt, gl + gw, gt + gh);
    // Height of the j-th of eight equal rows, computed from the fractions each time so that
    // rounding errors do not add up; j = 4 is the middle, at 0.5 of the plot height.
    auto rowY = [&](int j) {
        return PageRound(((0.14L + (0.86L - 0.14L) / 8 * j) * l.PlotHeight + l.PlotTop) * p);
    };
    const TSettings* live = Services().Setting;
    const TCompleteDisplay* spectrumDisplay =
        l.WindowCode == HardCopySpectrum ? HardCopyWindowOf(HardCopySpectrum).Display : nullptr;
    if (l.WindowCode == HardCopySpectrum && live->atSpectrumHorAxisType() != atLinear &&
        spectrumDisplay) {
        TLogGridPositions positions{};
        const THorizontalAxis* axis = spectrumDisplay->HorAxis;
        LogGridPositions(static_cast<uint16_t>(std::clamp(gw, 0, 65535)), positions,
                         axis->rLoFreq(), axis->rHiFreq());
        // Positions at 0 or at the right border are skipped, because the rectangle already draws
        // those lines.
        for (int i = 1; i <= 70; ++i) {
            const int32_t q = positions[i];
            if (q > 0 && q < gw) DottedVertical(canvas, q + gl, gt, gh);
        }
        // The dash length grows with the page: a graticule 912 pixels high gets dashes of 3
        // pixels, and a small one at least 1, which also keeps the divisor below from being zero.
        const int32_t s = std::max(1, PageRound(gh / 304.0L));
        for (int j = 1; j <= 7; ++j) {
            const int32_t y = rowY(j);
            for (int32_t k = 1; k <= gw / s; k += 2) {
                canvas->MoveTo(PageRound(static_cast<long double>(k) * s + gl), y);
                canvas->LineTo(PageRound(static_cast<long double>(k + 1) * s + gl), y);
            }
        }
    } else {
        const long double left = l.LeftFraction, right = l.RightFraction;
        for (int j = 1; j <= d - 1; ++j)
            DottedVertical(
                canvas, PageRound(((left + (right - left) / d * j) * l.PlotWidth + l.PlotLeft) * p),
                gt, gh);
        // Seven inner rows, each of 190 dashes with equal gaps. Every end point is computed from
        // the full width, so the dashes stay evenly spread when gw is no multiple of 380.
        for (int j = 1; j <= 7; ++j) {
            const int32_t y = rowY(j);
            for (int k = 1; k <= 380; k += 2) {
                canvas->MoveTo(PageRound(gw / 380.0L * k + gl), y);
                canvas->LineTo(PageRound(gw / 380.0L * (k + 1) + gl), y);
            }
        }
    }
    canvas->Pen->Color = old;
    canvas->Pen->Style = psSolid;
}

void DrawHardCopyVertAxis(TCanvas* canvas, int channel, double axisFraction) {
    TCompleteDisplay* display = PageDisplay();
    if (!display) return;
    TVerticalAxis* axis = display->VerticalAxis(channel);
    if (!axis || !axis->Visible()) return;
    const THardCopyLayout& l = L();
    const long double p = P();
    const long double a = axisFraction;
    const TSettings* measured = Services().MeasurementSetting;
    const TApplicationSettings* app = Services().asApplicationSetting;
    const int32_t thX = canvas->TextHeight("X");
    const TColor box = l.WindowCode == HardCopyScope ? RGB(249, 249, 249) : RGB(240, 240, 240);
    canvas->Brush->Color = box;
    canvas->Pen->Color = box;
    // Clears the axis column before its texts are drawn. The 2.5 text heights above the plot make
    // room for the unit at 1.5 heights and the coupling one line above it; the half line below
    // holds the lower half of the last label.
    canvas->Rectangle(
        PageRound((a - 0.002L) * l.PageWidth * p),
        PageRound((0.14L - 0.002L) * l.PlotHeight * p + p * l.PlotTop) - PageRound(2.5L * thX),
        PageRound((a + 0.051L + 0.002L) * l.PageWidth * p),
        PageRound((0.86L + 0.002L) * l.PlotHeight * p + p * l.PlotTop) + PageRound(0.5L * thX));
    const TColor colour = app->bColorHardcopy() ? app->GetclChColor(channel) : clBlack;
    canvas->Font->SetColor(colour);
    const long double rightEdge = l.PageWidth * (a + 0.051L) * p;
    // The screen axis height turns a label's screen position into a share of the plot: a label at
    // 100 of 400 lands at 0.14 + 0.25 * 0.72 = 0.32 of the plot height. An axis without a height
    // counts as 1 to avoid dividing by zero.
    const int32_t height = std::max(axis->nDisplayHeight(), 1);
    for (int i = 4; i >= -4; --i) {
        TVertAxisLabel* label = axis->Labels(i);
        if (!label || !label->Visible()) continue;
        const std::string& text = label->Caption();
        canvas->TextOut(
            PageRound(rightEdge - canvas->TextWidth(text)),
            PageRound((0.14L + static_cast<long double>(label->Top()) / height * (0.86L - 0.14L)) *
                          l.PlotHeight * p -
                      canvas->TextHeight(text) / 2.0L + p * l.PlotTop),
            text);
    }
    std::string units;
    if (l.WindowCode == HardCopySpectrum) {
        // The window's unit label (channel, line break, unit: dBV, dBmV,
        // dBuV or the channel's unit), without its first line.
        const TLabel* label = HardCopyWindowOf(HardCopySpectrum).UnitLabels[channel];
        units = label ? label->Caption() : measured->GetUnits(channel);
        const size_t br = units.find('\n');
        if (br != std::string::npos) units.erase(0, br + 1);
    } else {
        units = measured->GetUnits(channel);
    }
    const uint8_t coupling = measured->GetCoupling(channel);
    const std::string couplingText = !Texts()        ? std::string()
                                     : coupling == 0 ? Texts()->AppText<6641>()
                                     : coupling == 1 ? Texts()->AppText<6672>()
                                                     : std::string();
    // In XY mode channel 1 supplies the horizontal axis, so its unit and coupling go below the
    // plot instead of above a column.
    const bool below =
        l.WindowCode == HardCopyScope && channel == 1 && measured->mMeasureMode() == mXY;
    const int32_t uh = canvas->TextHeight(units);
    const int32_t yUnits = below ? PageRound(p * (l.PlotHeight * 0.91L + l.PlotTop))
                                 : PlotY(0.14L) - PageRound(1.5L * uh);
    canvas->TextOut(PageRound(rightEdge - canvas->TextWidth(units)), yUnits, units);
    canvas->TextOut(PageRound(rightEdge - canvas->TextWidth(couplingText)), yUnits - uh,
                    couplingText);
    // The brush returns to white, but font and pen deliberately stay in the channel's colour:
    // DrawHardCopyTrigSymbol sets no pen colour itself and draws with the one it finds.
    canvas->Brush->Color = clWhite;
    canvas->Font->SetColor(colour);
    canvas->Pen->Color = colour;
}

void DrawHardCopyHorAxis(TCanvas* canvas) {
    TCompleteDisplay* display = PageDisplay();
    if (!display || !display->HorAxis) return;
    const THardCopyLayout& l = L();
    const long double p = P();
    const TSettings* live = Services().Setting;
    const TApplicationSettings* app = Services().asApplicationSetting;
    const bool xy = PageIsXY();
    const int e = xy ? 8 : 10;
    const TColor old = canvas->Font->Color();
    canvas->Font->SetColor(xy && app->bColorHardcopy() ? app->GetclChColor(1) : clBlack);
    // XY and logarithmic axes have labels at uneven places, so these take their positions from the
    // screen labels. Other axes are spaced evenly by division.
    const bool positioned =
        xy || (l.WindowCode == HardCopySpectrum && live->atSpectrumHorAxisType() != atLinear);
    const long double left = l.LeftFraction, right = l.RightFraction;
    THorizontalAxis* axis = display->HorAxis;
    // Evenly spaced texts too wide for their pitch (long ones on a narrow
    // page) stand at every second division, as the recorder's real times do.
    bool everySecond = l.WindowCode == HardCopyTrans && live->afTransTimebase() == afRealTime;
    if (!positioned && !everySecond) {
        // The widths in a font eight times as large: a small page (the
        // preview's) rounds its few pixels a glyph up far more than the
        // printed page, and must choose as the printed page does.
        constexpr int kScale = 8;
        const int size = canvas->Font->Size();
        canvas->Font->SetSize(size * kScale);
        // Both the pitch and the text widths are in the enlarged scale, so the comparison below
        // holds without converting back.
        const long double pitch = (right - left) / e * l.PageWidth * p * kScale;
        const int32_t gap = canvas->TextWidth(" ");
        int32_t before = -1;
        for (int i = 0; i <= e; ++i) {
            THorAxisLabel* label = axis->Labels(i);
            const int32_t tw = label ? canvas->TextWidth(label->Caption()) : 0;
            // Two neighbours are centred on their divisions, so each takes half its width from the
            // pitch. Widths of 90 and 110 with a gap of 10 need 110 and collide on a pitch of 105.
            // One collision thins the whole axis, so the labels stay regular.
            if (before >= 0 && (before + tw) / 2.0L + gap > pitch) everySecond = true;
            before = tw;
        }
        // The real size must be back before the loop below measures and draws the labels.
        canvas->Font->SetSize(size);
    }
    for (int i = 0; i <= e; ++i) {
        THorAxisLabel* label = axis->Labels(i);
        if (!label) continue;
        std::string text = label->Caption();
        if (everySecond && i % 2 == 1) text.clear();
        const int32_t th = canvas->TextHeight(text);
        const int32_t y = PlotY(0.86L + 0.003L) + PageRound(0.5L * th);
        const int32_t tw = canvas->TextWidth(text);
        if (positioned) {
            if (!label->Visible()) continue;
            const long double span = std::max<int32_t>(axis->nLabelSpan, 1);
            canvas->TextOut(
                PageRound((left + label->Left() / span * (right - left)) * l.PlotWidth * p -
                          tw / 2.0L + p * l.PlotLeft),
                y, text);
        } else {
            canvas->TextOut(
                PageRound((left + (right - left) / e * i) * l.PageWidth * p - tw / 2.0L), y, text);
        }
    }
    canvas->Font->SetColor(old);
}

void DrawHardCopyTrigSymbol(TCanvas* canvas, int channel, double fraction) {
    TCompleteDisplay* display = PageDisplay();
    if (!display || L().WindowCode != HardCopyScope) return;
    TTrigSymbol* symbol = display->TrigSymbol(channel);
    if (!symbol || !symbol->Visible()) return;
    const THardCopyLayout& l = L();
    const long double p = P();
    const TSettings* live = Services().Setting;
    const TTrigKind kind = live->tkTriggerKind();
    if (kind != tkRising && kind != tkFalling) return;
    const bool inverted = live->GetInvert(channel);
    // Inverting a channel turns a rising edge into a falling one on the page, so the symbol flips
    // with it: a rising trigger on an inverted channel is drawn like a falling one.
    const bool upper = (kind == tkRising) != inverted;
    const int32_t x1 = PageRound(l.PageWidth * static_cast<long double>(fraction) * p);
    const int32_t x2 = PageRound(p * (fraction + 0.01L) * l.PageWidth);
    const int32_t xm = (x1 + x2) / 2;
    const long double g = PageRound(p * (0.86L - 0.14L) * l.PlotHeight);
    const int32_t h = std::max(display->GraphDisplay ? display->GraphDisplay->Height() : 1, 1);
    const int32_t row = upper ? symbol->UpperRow() : symbol->LowerRow();
    // The symbol's row is measured from the middle of the screen graph and scaled to the page: row
    // 100 of 400 on a plot 800 pixels high lies 200 pixels above the centre.
    const int32_t y = PageRound(static_cast<long double>(row - h / 2) / h * g) + PlotY(0.5L);
    const int32_t b = PageRound(g * (symbol->LowerRow() - symbol->UpperRow()) / h);
    const int32_t dy = upper ? b : -b;
    // The step is drawn from right to left. For the upper case it starts at the top, drops by b
    // and ends at the lower left, which reads as a rising edge; otherwise dy is negative and it
    // reads as a falling one.
    canvas->MoveTo(x2, y);
    canvas->LineTo(xm, y);
    canvas->LineTo(xm, y + dy);
    canvas->LineTo(x1, y + dy);
}

// Kinds 1 to 4 are the input channels, 5 to 8 the reference traces and 9 the math trace. For any
// other kind, or a channel without data, it returns early and leaves the buffer and cursor columns
// as the previous call set them.
void ComputeTraceColumns(int kind) {
    TLauncherServices& sv = Services();
    const TSettings* live = sv.Setting;
    const TSettings* measured = sv.MeasurementSetting;
    const TSettings* ref = sv.ReferenceSetting;
    const THardCopyLayout& l = L();
    TTraceColumnInput in;
    in.Code = l.WindowCode;
    in.gl = l.GraticuleLeft;
    in.gw = l.GraticuleWidth;
    in.gh = l.GraticuleHeight;
    // The recorder's time base is the window's record: a stopped record's
    // measurement settings keep only its recorded samples, which the page
    // draws where the screen and the axis have them.
    in.RecordLength =
        l.WindowCode == HardCopyTrans ? PageRecordLength(*live) : measured->lRecordLength();
    in.HorGain = live->rHorGain();
    in.HorOffset = live->lHorOffset();
    in.Interpolation =
        l.WindowCode == HardCopyScope   ? sv.asApplicationSetting->itScopeInterpolation()
        : l.WindowCode == HardCopyTrans ? sv.asApplicationSetting->itTransInterpolation()
                                        : itStep;
    const TCursorTable& cursors =
        l.WindowCode == HardCopyTrans ? live->TransCursors() : live->ScopeCursors();
    in.Cursor1 = cursors[ValuesChannel()].LeftCursorSampleNr;
    in.Cursor2 = cursors[ValuesChannel()].RightCursorSampleNr;
    auto channelSamples = [&](int n) -> std::span<const uint16_t> {
        if (!sv.Hardware) return {};
        const uint16_t* data = sv.Hardware->ChannelData[n];
        if (!data) return {};
        // Index 0 to the maximum record length, within the driver's buffer.
        const int32_t count =
            std::clamp<int32_t>(sv.Hardware->lMaxRecordLength + 1, 0, kChannelBufferWords);
        return {data, static_cast<size_t>(count)};
    };
    // The record's positions 0..L - 1 that hold samples (the driver knows
    // how many leading ones its instrument had not filled): the trace ends
    // at the record's last sample. The last columns reach past the record,
    // where the buffer holds what the read-out took after it and then no
    // sample at all; the screen shows none of it.
    const int32_t recordLast =
        std::clamp<int32_t>(measured->lRecordLength() - 1, -1, LastSampleIndex);
    auto span = [&](std::span<const uint16_t> samples, int32_t unfilled) {
        if (samples.empty()) return TSampleSpan{};
        const int32_t top = static_cast<int32_t>(samples.size()) - 1;
        return RecordSampleSpan(samples.data(), std::min(recordLast, top), unfilled);
    };
    const int32_t unfilled =
        sv.Hardware && l.WindowCode != HardCopyTrans ? sv.Hardware->lUnfilledSamples : 0;
    // Gain, offset and inversion are view settings and follow the live controls at once. The
    // sensitivity must be the one the samples were measured with, or a range changed after the
    // measurement would rescale old data.
    auto channelScale = [&](int n) {
        return TraceScale(in.gh, live->GetGain(n), live->GetOffset(n), measured->GetSensitivity(n),
                          live->GetInvert(n));
    };
    if (kind >= 1 && kind <= 4) {
        in.Samples = channelSamples(kind);
        if (in.Samples.empty()) return; // the instrument has no such channel
        in.Scale = channelScale(kind);
        in.Span = span(in.Samples, unfilled);
    } else if (kind >= 5 && kind <= 8) {
        const int r = kind - 4;
        const TSampleBuffer* buffers[] = {&sv.Ref1, &sv.Ref2, &sv.Ref3, &sv.Ref4};
        in.Samples = *buffers[r - 1];
        in.Span = span(in.Samples, 0);
        in.Scale = TraceScale(in.gh, ref->GetGain(r), ref->GetOffset(r), ref->GetSensitivity(r),
                              ref->GetInvert(r));
        // Brings a reference to the scale of the present measurement: one stored at sensitivity 2
        // and shown against 1 is drawn twice as high. The offset grows by the same factor, because
        // c is counted in sample steps and multiplied by k.
        if (live->bScaleReferences())
            in.Scale.k *= ref->GetSensitivity(r) / measured->GetSensitivity(r);
    } else if (kind == 9) {
        in.Math = true;
        in.MathMode = live->mmMathMode();
        in.Samples = channelSamples(1);
        in.Scale = channelScale(1);
        in.Span = span(in.Samples, unfilled);
        in.Samples2 = channelSamples(2);
        in.Scale2 = channelScale(2);
        in.Span2 = span(in.Samples2, unfilled);
    } else {
        return;
    }
    // A recorder's channel that its record was not measured on holds no
    // sample of it, whatever its buffer holds.
    if (l.WindowCode == HardCopyTrans) {
        const auto measuredOn = [measured](int n) { return measured->bSourceActive()[n]; };
        if (kind <= 4 && !measuredOn(kind)) in.Span = {0, -1};
        if (kind == 9 && !measuredOn(1)) in.Span = {0, -1};
        if (kind == 9 && !measuredOn(2)) in.Span2 = {0, -1};
    }
    // A recorder's channels end at the record's last sample: the rest of a
    // stopped record and whatever lies past the record hold none.
    if (l.WindowCode == HardCopyTrans && (kind <= 4 || kind == 9) && sv.Hardware) {
        // Columns starting at this index or later are left without a trace. A record length of
        // 10000 with 4000 recorded samples gives 4000; a negative recorded count means that no
        // such limit applies. The spans are shortened as well, so a column straddling the end does
        // not scan old buffer contents.
        int64_t end = std::max<int64_t>(measured->lRecordLength(), 0);
        if (sv.Hardware->lRecordedSamples >= 0)
            end = std::min<int64_t>(end, sv.Hardware->lRecordedSamples);
        in.MeasuredEnd = end;
        const auto cut = [end](std::span<const uint16_t> v) {
            return v.first(static_cast<size_t>(std::min<int64_t>(end, std::ssize(v))));
        };
        in.Samples = cut(in.Samples);
        in.Samples2 = cut(in.Samples2);
    }
    ComputeColumns(in, ColumnBuffer, HardCopyPage.TimeCursor1, HardCopyPage.TimeCursor2);
}

void ComputeSpectrumColumns(int kind) {
    if (kind < 1 || kind > 8) return;
    TLauncherServices& sv = Services();
    const TSettings* live = sv.Setting;
    const TSettings* measured = sv.MeasurementSetting;
    const TSettings* ref = sv.ReferenceSetting;
    const THardCopyLayout& l = L();
    TSpectrumColumnInput in;
    in.gl = l.GraticuleLeft;
    in.gw = l.GraticuleWidth;
    in.gh = l.GraticuleHeight;
    in.BinCount = SpectrumBins;
    in.HorGain = live->rSpectrumHorGain();
    in.HorOffset = live->lSpectrumHorOffset();
    in.Interpolation = sv.asApplicationSetting->itSpectrumInterpolation();
    const TCursorPositions& c = live->SpectrumCursors()[ValuesChannel()];
    in.Cursor1 = c.LeftCursorSampleNr;
    in.Cursor2 = c.RightCursorSampleNr;
    const bool reference = kind > 4;
    // The settings number references 1 to 4 as well, while the spectrum arrays and alignment
    // offsets use the full kind 1 to 8. Kind 6 therefore reads array entry 6 but the settings of
    // reference 2.
    const int n = reference ? kind - 4 : kind;
    const TSettings* own = reference ? ref : live;
    const uint8_t vertical = own->GetAxisType(n);
    // A non-linear horizontal axis has its own set of values. On a linear one the vertical axis
    // type decides: 0 takes the linear values, any other type the logarithmic ones.
    const TSpectrumInts* source = &AxisSpectrum[kind];
    if (live->atSpectrumHorAxisType() == atLinear)
        source = vertical == 0 ? &LinSpectrum[kind] : &LogSpectrum[kind];
    in.Values = *source;
    // The trace's offset as the window draws it: the spectrum offset and the
    // alignment of a dB trace to its input range.
    const long double align = HardCopyWindowOf(HardCopySpectrum).DisplayAlignOffset[kind];
    if (reference) {
        in.Gain = ref->GetSpectrumGain(n);
        in.Offset = ref->GetSpectrumOffset(n) + align;
        in.Sensitivity = ref->GetSensitivity(n);
        // Only the scale factor depends on the present measurement; gain, offset and sensitivity
        // of a reference come from its own stored settings.
        if (live->bScaleReferences())
            in.ScaleFactor = ref->GetSensitivity(n) / measured->GetSensitivity(n);
    } else {
        in.Gain = live->GetSpectrumGain(n);
        in.Offset = live->GetSpectrumOffset(n) + align;
        in.Sensitivity = measured->GetSensitivity(n);
    }
    ComputeSpectrumColumnValues(in, ColumnBuffer, HardCopyPage.TimeCursor1,
                                HardCopyPage.TimeCursor2);
}

// ------------------------------------------------------------ entries

namespace {

// The page taken for the preview, and the window and sheet it was taken for.
struct TTakenPage {
    TMetafile Page;
    // Zero means that no page is held. It is set last, after the drawing has succeeded.
    uint8_t Code = 0;
    THardCopySheet Sheet;
};

TTakenPage& Taken() {
    static TTakenPage taken;
    return taken;
}

} // namespace

// Records the page at the printer's size and resolution, so that replaying it on paper needs no
// rescaling. The old page is dropped first, so a failure leaves no page rather than an outdated
// one. The code must not be 0, as that value marks an empty store.
void TakeHardCopyPage(uint8_t code) {
    TTakenPage& taken = Taken();
    DropTakenHardCopyPage();
    const THardCopySheet sheet = PrintedHardCopySheet();
    // If the drawing throws, Code is still 0 and the half-recorded page is cleared; after success
    // the guard does nothing.
    TAtExit dropOnFailure{[&] {
        if (taken.Code == 0) taken.Page.Clear();
    }};
    TCanvas* canvas = taken.Page.Begin(sheet.Width, sheet.Height, sheet.DpiY);
    SetUpPrintedHardCopyPage(canvas, code, sheet);
    DrawHardCopy(canvas);
    taken.Code = code;
    taken.Sheet = sheet;
}

// The sheet is compared with the printer's present one, so choosing another printer, orientation
// or resolution makes the recorded page unusable for printing and PrintHardCopy draws afresh.
bool HardCopyPageTaken(uint8_t code) {
    const TTakenPage& taken = Taken();
    return taken.Code != 0 && taken.Code == code && !taken.Page.Empty() &&
           taken.Sheet == PrintedHardCopySheet();
}

uint8_t TakenHardCopyCode() {
    return Taken().Code;
}

const TMetafile& TakenHardCopyPage() {
    return Taken().Page;
}

void DropTakenHardCopyPage() {
    Taken().Page.Clear();
    Taken().Code = 0;
}

void PaintTakenHardCopyPage() {
    if (!PreviewForm || !PreviewForm->PaintBox1) return;
    const TTakenPage& taken = Taken();
    // With nothing recorded the preview is blanked, so it does not go on showing a dropped page.
    if (taken.Code == 0) {
        PreviewForm->ClearPaintBox();
        return;
    }
    // The whole sheet, with the page in its printable area as it prints.
    const THardCopySheet& sheet = taken.Sheet;
    const TPreviewSheet whole = PreviewSheetOf(sheet);
    PreviewForm->LayOutPaintBox(whole.Width, whole.Height);
    PreviewForm->ClearPaintBox();
    TPaintBox* box = PreviewForm->PaintBox1;
    taken.Page.Play(box->Canvas(), PreviewPageRect(whole, sheet, box->Width(), box->Height()));
}

TRect PreviewPageRect(const TPreviewSheet& whole, const THardCopySheet& sheet, int32_t w,
                      int32_t h) {
    const TRect area = PreviewPageArea(whole, w, h);
    // The printable area holds the page and the band the printer keeps free.
    const int32_t pw = PageRound(static_cast<long double>(area.Width()) * sheet.Width /
                                 std::max(sheet.Width + sheet.BandX, 1));
    const int32_t ph = PageRound(static_cast<long double>(area.Height()) * sheet.Height /
                                 std::max(sheet.Height + sheet.BandY, 1));
    return TRect(area.Left, area.Top, area.Left + std::max(pw, 1), area.Top + std::max(ph, 1));
}

void PrintHardCopy(int code, bool preview) {
    if (!preview) {
        // The page the preview shows, when it was taken of this window for
        // this sheet; else the window's page as it stands.
        if (HardCopyPageTaken(static_cast<uint8_t>(code))) {
            const TMetafile& page = Taken().Page;
            PrintHardCopyPage(static_cast<uint8_t>(code), [&page](TCanvas* canvas) {
                page.Play(canvas, TRect(0, 0, page.Width(), page.Height()));
            });
        } else {
            PrintHardCopyPage(static_cast<uint8_t>(code), DrawHardCopy);
        }
        // A name is present only when the output went to a PDF file; the note appears after
        // printing has returned without an exception.
        const std::string& pdf = Printer()->PdfFileName();
        if (!pdf.empty()) ShowPrintedFile(code, pdf);
        return;
    }
    if (!PreviewForm || !PreviewForm->PaintBox1) return;
    // The page is taken once, now; the preview's repaints show it again.
    TakeHardCopyPage(static_cast<uint8_t>(code));
    PreviewForm->SetFormStyle(fsStayOnTop);
    if (!PreviewForm->Visible()) PreviewForm->Show();
    // Painted explicitly, because a preview that was already open would otherwise keep showing the
    // earlier page until its next repaint.
    PaintTakenHardCopyPage();
}

bool PrintHardCopyOrReport(int code) {
    return PrintedOrReported([code] { PrintHardCopy(code, false); });
}

void ShowPrintedFile(int code, const std::string& fileName) {
    // The recorder's or the spectrum's own bar, else the oscilloscope's.
    THardCopyWindow w;
    if (code == HardCopyTrans || code == HardCopySpectrum) w = HardCopyWindowOf(code);
    // Also covers a recorder or spectrum code whose window does not exist, so the note still has a
    // place to appear if the oscilloscope's window is there.
    if (!w.Window) w = HardCopyWindowOf(HardCopyScope);
    TForm* window = w.Window;
    TPanel* bar = w.HintBar;
    if (window && bar) WriteHintBarNote(bar, " " + PrintedFileText(fileName));
}

std::string PrintedFileText(const std::string& fileName) {
    const TLanguageTexts* t = LauncherServices() ? Texts() : nullptr;
    return (t ? t->AppText<42558>() : std::string()) + fileName;
}

THardCopySheet PrintedHardCopySheet() {
    TPrinter* printer = Printer();
    THardCopySheet sheet;
    // Raised to at least 1 because the resolutions are used as divisors when the page width is
    // corrected.
    sheet.DpiX = std::max(printer->GetDeviceCaps(LOGPIXELSX), 1);
    sheet.DpiY = std::max(printer->GetDeviceCaps(LOGPIXELSY), 1);
    // Keeps 1/36 inch free at the right and bottom of the printable area: 600 dots per inch give
    // 16 pixels after integer division.
    sheet.BandX = std::max(sheet.DpiX / 36, 1);
    sheet.BandY = std::max(sheet.DpiY / 36, 1);
    sheet.Width = std::max(printer->PageWidth() - sheet.BandX, 1);
    sheet.Height = std::max(printer->PageHeight() - sheet.BandY, 1);
    return sheet;
}

TPreviewSheet PreviewSheetOf(const THardCopySheet& sheet) {
    TPrinter* printer = Printer();
    TPreviewSheet whole;
    whole.OffsetX = std::max(printer->GetDeviceCaps(PHYSICALOFFSETX), 0);
    whole.OffsetY = std::max(printer->GetDeviceCaps(PHYSICALOFFSETY), 0);
    // Adds back the band that PrintedHardCopySheet took off, which restores the printer's
    // printable area.
    whole.AreaWidth = sheet.Width + sheet.BandX;
    whole.AreaHeight = sheet.Height + sheet.BandY;
    // The paper is at least as large as its margin plus the printable area, so the page stays on
    // the sheet even when the printer reports a smaller or zero physical size.
    whole.Width = std::max(printer->GetDeviceCaps(PHYSICALWIDTH), whole.OffsetX + whole.AreaWidth);
    whole.Height =
        std::max(printer->GetDeviceCaps(PHYSICALHEIGHT), whole.OffsetY + whole.AreaHeight);
    return whole;
}

TRect PreviewPageArea(const TPreviewSheet& whole, int32_t w, int32_t h) {
    // Scales the margins and printable area from printer pixels to the preview box. A sheet 4000
    // wide with offset 100 and area 3800, shown 400 wide, has its area from 10 to 390. Right and
    // bottom are cut at the box but stay at least one pixel past left and top.
    const long double sx = static_cast<long double>(w) / std::max(whole.Width, 1);
    const long double sy = static_cast<long double>(h) / std::max(whole.Height, 1);
    const int32_t left = PageRound(whole.OffsetX * sx);
    const int32_t top = PageRound(whole.OffsetY * sy);
    const int32_t right = std::min(PageRound((whole.OffsetX + whole.AreaWidth) * sx), w);
    const int32_t bottom = std::min(PageRound((whole.OffsetY + whole.AreaHeight) * sy), h);
    return TRect(left, top, std::max(right, left + 1), std::max(bottom, top + 1));
}

void SetUpPrintedHardCopyPage(TCanvas* canvas, uint8_t code, const THardCopySheet& sheet) {
    // The correction reads the device size and page width stored by this call, so the two cannot
    // be swapped.
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, code, sheet.Width, sheet.Height);
    CorrectHardCopyForPrinter(HardCopyLayout, HardCopyPage, sheet.DpiX, sheet.DpiY);
    canvas->Font->SetPixelsPerInch(sheet.DpiY);
    canvas->Font->SetSize(HardCopyPrintFontSize);
}

void PrintHardCopyPage(uint8_t code, const std::function<void(TCanvas*)>& draw) {
    // The page takes the orientation chosen in the printer set-up and the
    // printable area and resolution of the selected printer.
    TPrinter* printer = Printer();
    const THardCopySheet sheet = PrintedHardCopySheet();
    printer->Title = Texts() ? Texts()->AppText<4627>() : std::string();
    printer->BeginDoc();
    try {
        TCanvas* canvas = printer->Canvas();
        // The guard ends inside the try block, so its clean-up on the canvas runs before either
        // Abort or EndDoc.
        TCanvasStateGuard state(canvas);
        SetUpPrintedHardCopyPage(canvas, code, sheet);
        draw(canvas);
    } catch (...) {
        // A page that fails halfway is cancelled instead of being printed in part, and the
        // exception goes on to the caller, who has to report it.
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}

void RenderHardCopyToBitmap(uint8_t code, TBitmap* bitmap, uint8_t sizeKind) {
    TCanvas* canvas = bitmap->Canvas;
    TCanvasStateGuard state(canvas);
    // The size follows the bitmap's height: kind 1 (483 high, divisor 75) picks entry 6, kind 2
    // (965, 115) entry 8 and kind 3 (1447, 125) entry 12.
    canvas->Font->SetSize(ScaledFontSizes[HardCopyNominalFontSize(
        bitmap->Height(), HardCopyBitmapDivisor(sizeKind))]);
    // No printer correction follows here, since the pixels of an image count as square.
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, code, bitmap->Width(), bitmap->Height());
    DrawHardCopy(canvas);
}

} // namespace kardeno

namespace kardeno {

// ------------------------------------------------------------ window images

uint8_t ImageKindOfChoice(int imageTypeIndex) {
    // The dialog's order runs against the kinds: choice 1 is the largest page image and choice 3
    // the smallest. Choice 0, or no choice, copies the window itself.
    switch (imageTypeIndex) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return ImageKindScreen;
    }
}

// Sizes of the drawn page images. Other kinds give 0 by 0, because MakeWindowImage then copies the
// window instead of drawing a page.
TSize ImageKindSize(uint8_t kind) {
    switch (kind) {
    case 1:
        return {634, 483};
    case 2:
        return {1267, 965};
    case 3:
        return {1900, 1447};
    default:
        return {0, 0};
    }
}

TImageWriter ImageWriterOfFile(const std::string& fileName) {
    // The test looks for these letters inside the lower-cased extension, so .BMP and .bmp are
    // treated alike. An extension without any of the three, such as .jpeg or none at all, has no
    // writer.
    const std::string ext = LowerCase(ExtractFileExt(fileName));
    if (ext.find("bmp") != std::string::npos) return TImageWriter::Bitmap;
    if (ext.find("jpg") != std::string::npos) return TImageWriter::Jpeg;
    if (ext.find("gif") != std::string::npos) return TImageWriter::Gif;
    return TImageWriter::None;
}

TColor ColorToGray(TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    // The weights add up to 256, so the shift by 8 divides exactly: white stays 255 and black 0.
    const int v = (77 * GetRValue(rgb) + 150 * GetGValue(rgb) + 29 * GetBValue(rgb)) >> 8;
    return RGB(v, v, v);
}

// Uses the weights of ColorToGray, but directly on the rows, and changes the given bitmap in
// place. Red is expected in bits 16 to 23 and blue in the lowest byte; the top byte is set to
// opaque.
void MakeBitmapGray(TBitmap* bitmap) {
    const int w = bitmap->Width();
    for (int y = 0; y < bitmap->Height(); ++y) {
        uint32_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t v =
                (77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8;
            row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    }
}

namespace {

// A writer's result: false for a failed write, whatever raised it.
template <class F> bool Written(F&& write) {
    try {
        write();
        return true;
    } catch (const Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool SaveBitmapFile(TBitmap* bitmap, const std::string& fileName, bool colour) {
    // Changes the caller's bitmap, which is gray afterwards even if writing fails. The same holds
    // for SaveGifFile, whereas SaveJpegFile leaves the bitmap alone and lets the encoder drop the
    // colour.
    if (!colour) MakeBitmapGray(bitmap);
    return Written([&] { WriteFileAtomic(fileName, bitmap->SaveToBytes()); });
}

bool SaveJpegFile(TBitmap* bitmap, const std::string& fileName, bool colour) {
    return Written([&] {
        TJPEGImage jpeg;
        jpeg.CompressionQuality = 90;
        jpeg.Grayscale = !colour;
        jpeg.Assign(bitmap);
        jpeg.SaveToFile(fileName);
    });
}

bool SaveGifFile(TBitmap* bitmap, const std::string& fileName, bool colour) {
    if (!colour) MakeBitmapGray(bitmap);
    return Written([&] {
        TGIFImage gif;
        gif.Assign(bitmap);
        gif.SaveToFile(fileName);
    });
}

// Optional replacements for finding an instrument's window and for rendering a page. While a
// member is not set, this code's own lookup or RenderHardCopyToBitmap is used.
TWindowImageSources& WindowImageSources() {
    static TWindowImageSources sources;
    return sources;
}

namespace {

TWinControl* InstrumentWindow(int code) {
    if (WindowImageSources().Window) return WindowImageSources().Window(code);
    // Codes outside 2 .. 4 use the oscilloscope's window.
    return HardCopyWindowOf(code >= 2 && code <= 4 ? code : HardCopyScope).Window;
}

} // namespace

void MakeWindowImage(int code, uint8_t kind, const std::string& fileName, bool colour) {
    TLauncherServices* sv = LauncherServices();
    TApplicationSettings* app = sv ? sv->asApplicationSetting : nullptr;
    // The drawing routines read the colour choice from the application settings, so it is switched
    // for this one image. The guard puts the user's choice back on each way out, including the
    // early return after a failure.
    const bool colourBefore = app && app->bColorHardcopy();
    TAtExit restore{[&] {
        if (app) app->SetbColorHardcopy(colourBefore);
    }};
    if (app) app->SetbColorHardcopy(colour);
    std::unique_ptr<TBitmap> bitmap;
    // Building the image.
    try {
        bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        // A screen kind copies the window as it is; kinds 1 to 3 draw a page of fixed size. Kinds
        // above 3 have no size and are copied as well.
        if (kind == ImageKindScreen || kind > 3) {
            TWinControl* window = InstrumentWindow(code);
            if (!window) throw EInvalidOperation("no window to copy");
            PaintTo(window, bitmap.get());
        } else {
            const TSize size = ImageKindSize(kind);
            bitmap->SetSize(size.cx, size.cy);
            const uint8_t page = static_cast<uint8_t>(code);
            if (WindowImageSources().Render)
                WindowImageSources().Render(page, bitmap.get(), kind);
            else
                RenderHardCopyToBitmap(page, bitmap.get(), kind);
        }
    } catch (const std::exception&) {
        ShowFailure(ProgramTexts().MenuTextOrEnglish<5372>());
        return;
    }
    // Writing it.
    errno = 0;
    bool written = false;
    switch (ImageWriterOfFile(fileName)) {
    case TImageWriter::Bitmap:
        written = SaveBitmapFile(bitmap.get(), fileName, colour);
        break;
    case TImageWriter::Jpeg:
        written = SaveJpegFile(bitmap.get(), fileName, colour);
        break;
    case TImageWriter::Gif:
        written = SaveGifFile(bitmap.get(), fileName, colour);
        break;
    // No writer fits the extension, so written stays false and the user gets the write failure
    // message.
    case TImageWriter::None:
        break;
    }
    if (!written) ShowWriteFailure(fileName, FailReasonOfWrite(errno, fileName));
}

void SaveWindowAsImage(int code) {
    // A new dialog for every use, released however the use ends.
    std::unique_ptr<TSaveImageDlg, void (*)(TSaveImageDlg*)> dialog(
        Create<TSaveImageDlg>(&Application), [](TSaveImageDlg* d) { d->Free(); });
    dialog->dtDevice = static_cast<TDeviceType>(code);
    if (code >= 1 && code <= 4) {
        if (TWinControl* window = InstrumentWindow(code))
            CenterFormOverControl(window, dialog.get());
    }
    if (dialog->ShowModal() != mrOk) return;
    // Code 2 has no page sizes to choose from and is copied from the screen whatever the dialog
    // says.
    const uint8_t kind =
        code == 2 ? ImageKindScreen : ImageKindOfChoice(dialog->ImageType->ItemIndex());
    // Only entry 1 means gray; having nothing selected counts as colour.
    const bool colour = dialog->ColorBW->ItemIndex() != 1;
    // The extension follows the chosen file type and replaces any typed one, so the writer picked
    // later from the name matches that choice.
    const std::string fileName =
        ChangeFileExt(dialog->strFileName, ImageFileExtension(dialog->ImageFileType->ItemIndex()));
    // All choices have been copied out by now. The dialog is released before the image is made, so
    // nothing below may refer to it.
    dialog.reset();
    MakeWindowImage(code, kind, fileName, colour);
}

} // namespace kardeno
