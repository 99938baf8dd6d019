#include "instruments/files/hardcopy.h"

#include "components/cmemcomp.h"
#include "components/commemo.h"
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

THardCopyLayout HardCopyLayout;
THardCopyPage HardCopyPage;

namespace {

// Highest sample index of the sample work buffer and highest bin of the
// spectrum work buffer.
constexpr int32_t LastSampleIndex = 132000;
constexpr int32_t LastBinIndex = 131071;
constexpr size_t MinColumnEntries = 40000;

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
    const long double clamped = ClampToInt32(value);
    if (nearest) return static_cast<int32_t>(static_cast<double>(std::rint(clamped)));
    return RoundTo<int32_t>(clamped);
}

int32_t ClampIndex(int64_t index, int32_t last) {
    return static_cast<int32_t>(std::clamp<int64_t>(index, 0, std::max(last, 0)));
}

int32_t ClipColumn(int32_t value, int32_t gh) {
    const int32_t half = gh / 2;
    return std::clamp(value, -half, half);
}

// The pair of one column joined to the previous column's pair.
struct TJoinedPair {
    bool bFirst = true;
    long double Min = 0;
    long double Max = 0;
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
    int64_t Last = -1;
    int64_t Count = 0;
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
    const long double v0 = At(s, s0, last);
    if (type == itQuadratic) {
        const int32_t x0 = PageRound(s0 / m);
        if (refit)
            parabola = ParabolaThroughPoints(
                x0, PageRound(v0), PageRound((s0 + 1) / m), PageRound(At(s, s0 + 1, last)),
                PageRound((s0 + 2) / m), PageRound(At(s, s0 + 2, last)));
        return PageRound(ParabolaValueAt(PageRound(x0 + r.Count - 1), parabola));
    }
    const long double step = PageTrunc(1 / m);
    return v0 + PageRound((r.Count - 1) / step * (At(s, s0 + 1, last) - v0));
}

// The highest index that may be read: the buffer's last, within the record.
template <typename T> int32_t LastIndex(std::span<const T> values, int32_t last) {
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
    const int64_t s1 = static_cast<int64_t>(c1) - 1, s2 = static_cast<int64_t>(c2) - 1;
    if (s1 >= a && s1 <= b) t1 = x;
    if (s2 >= a && s2 <= b) t2 = x;
}

void MarkCursor(int64_t s, int32_t c1, int32_t c2, int32_t x, int32_t& t1, int32_t& t2) {
    if (s == static_cast<int64_t>(c1) - 1) t1 = x;
    if (s == static_cast<int64_t>(c2) - 1) t2 = x;
}

void EnsureColumns(std::vector<int32_t>& columns, int32_t gw) {
    const size_t need =
        std::max<size_t>(MinColumnEntries, 2 * static_cast<size_t>(std::max(gw, 0)) + 2);
    if (columns.size() < need) columns.resize(need);
}

} // namespace

int32_t PageRound(long double value) {
    return ClampedRound(value, std::fegetround() == FE_TONEAREST);
}

int32_t PageTrunc(long double value) {
    return TruncTo<int32_t>(ClampToInt32(value));
}

// ------------------------------------------------------------ page set-up

void SetUpHardCopyPage(THardCopyLayout& layout, THardCopyPage& page, uint8_t code, int32_t w,
                       int32_t h) {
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
    if (page.DeviceWidth > page.DeviceHeight)
        layout.PageWidth = PageTrunc(static_cast<long double>(layout.PageWidth) * dpiY / dpiX);
    else
        layout.PageWidth = PageTrunc(static_cast<long double>(dpiX) / dpiY * 500);
    layout.PlotWidth = layout.PageWidth - 1;
}

// ------------------------------------------------------------ fractions

double HardCopyColumnWidth(uint8_t code) {
    return code == HardCopyTrans || code == HardCopySpectrum ? 0.054 : 0.067;
}

void SetHardCopyFractions(THardCopyLayout& layout, TMeasureMode mode, uint8_t code) {
    layout.TopFraction = 0.14;
    layout.BottomFraction = 0.86;
    if (mode == mNone) return;
    const double c = HardCopyColumnWidth(code);
    const unsigned mask = mode == mXY ? 3u : static_cast<unsigned>(mode) & 15u;
    int channels[4];
    int count = 0;
    for (int n = 1; n <= 4; ++n)
        if (mask & (1u << (n - 1))) channels[count++] = n;
    const double leftCol = 0.003;
    const double secondCol = 0.003 + c;
    const double rightCol = 0.766;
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
    for (int n = 1; n <= 4; ++n) {
        layout.AxisFraction[n] = 0;
        layout.TrigSymbolFraction[n] = 0;
    }
    for (int i = 0; i < count; ++i) {
        const double a = axes[i];
        layout.AxisFraction[channels[i]] = a;
        layout.TrigSymbolFraction[channels[i]] = right[i] ? a - 0.01 - 0.003 : a + 0.051 + 0.003;
    }
}

// ------------------------------------------------------------ fonts

int HardCopyNominalFontSize(int32_t deviceHeight, int divisor) {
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
    return mode == mmCh1plusCh2 || mode == mmCh1MinCh2 || mode == mmCh2MinCh1 ||
           mode == mmCh1MulCh2;
}

TInterpolationType HardCopyInterpolation(TInterpolationType type, uint8_t code) {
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
    s.k = gh / 65536.0L * gain;
    if (invert) s.k = -s.k;
    s.c = offset / sensitivity * gh / 2 / s.k;
    return s;
}

void ComputeColumns(const TTraceColumnInput& in, std::vector<int32_t>& columns, int32_t& cursor1,
                    int32_t& cursor2) {
    cursor1 = cursor2 = -1;
    const bool nearest = std::fegetround() == FE_TONEAREST;
    const auto Rnd = [nearest](long double v) { return ClampedRound(v, nearest); };
    EnsureColumns(columns, in.gw);
    const long double m = in.RecordLength / (in.gw - 2) / in.HorGain;
    const TInterpolationType type = HardCopyInterpolation(in.Interpolation, in.Code);
    const bool scan = m >= 1 || type == itStep;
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
        const int64_t s1 = Rnd(x * m - 0.5L) + static_cast<int64_t>(in.HorOffset);
        next = s1;
        const int32_t cursorX = in.gl + x + xOffset;
        long double min1, max1, min2 = 0, max2 = 0;
        if (scan) {
            const int32_t a = ClampIndex(s0, top1);
            const int32_t b = ClampIndex(std::max(s0, s1), top1);
            ScanRange(in.Samples, a, b, min1, max1);
            if (in.Math) {
                const int32_t a2 = ClampIndex(s0, top2);
                ScanRange(in.Samples2, a2, ClampIndex(std::max(s0, s1), top2), min2, max2);
            }
            MarkCursorRange(a, b, in.Cursor1, in.Cursor2, cursorX, cursor1, cursor2);
        } else {
            MarkCursor(ClampIndex(s0, last), in.Cursor1, in.Cursor2, cursorX, cursor1, cursor2);
            const bool refit = repeat.Step(s0);
            pair1.Join(Interpolated(in.Samples, s0, m, repeat, type, parabola1, refit, last));
            min1 = pair1.Min;
            max1 = pair1.Max;
            if (in.Math) {
                pair2.Join(Interpolated(in.Samples2, s0, m, repeat, type, parabola2, refit, last));
                min2 = pair2.Min;
                max2 = pair2.Max;
            }
        }
        int32_t e1, e2;
        if (!in.Math) {
            e1 = Rnd(in.Scale.k * ((32768 - min1) - in.Scale.c));
            e2 = Rnd(in.Scale.k * ((32768 - max1) - in.Scale.c));
        } else {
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
            if (firstMath) {
                phi = hi;
                plo = lo;
                firstMath = false;
            }
            e1 = Rnd(std::max(lo, phi));
            e2 = Rnd(std::min(hi, plo));
            phi = hi;
            plo = lo;
        }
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
    const long double kS = in.Gain * (in.gh - 2) / 131071 * in.ScaleFactor;
    // The offset in whole pixels, rounded and scaled as on the screen, so
    // that the page shows the trace at the screen's height.
    long double shift = in.Sensitivity != 0 ? in.Offset / in.Sensitivity * in.gh / 2 : 0;
    shift *= in.ScaleFactor;
    if (!std::isfinite(shift) || std::fabs(shift) > 1e9L) shift = 0;
    const long double oS = (in.gh / 2) + 1 + Rnd(shift);
    const long double m = in.BinCount / (in.gw - 1) / in.HorGain;
    const bool scan = m >= 1 || in.Interpolation == itStep;
    const int32_t last = LastBinIndex;
    TJoinedPair pair;
    TRepeat repeat;
    TParabolaCoefficients unused{};
    const int32_t top = LastIndex(in.Values, last);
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

THardCopyLayout& L() {
    return HardCopyLayout;
}
long double P() {
    return HardCopyPage.p;
}

// Unit y of a fraction of the plot height below plot top, in pixels.
int32_t PlotY(long double fraction) {
    return PageRound((fraction * L().PlotHeight + L().PlotTop) * P());
}

TCompleteDisplay* PageDisplay() {
    switch (L().WindowCode) {
    case HardCopyScope:
    case HardCopyTrans:
    case HardCopySpectrum:
        return HardCopyWindowOf(L().WindowCode).Display;
    default:
        return nullptr;
    }
}

TScopeReadoutBar* PageReadout() {
    switch (L().WindowCode) {
    case HardCopyScope:
    case HardCopyTrans:
    case HardCopySpectrum:
        return HardCopyWindowOf(L().WindowCode).ReadoutBar;
    default:
        return nullptr;
    }
}

// The channel whose cursor record the page uses.
int ValuesChannel() {
    int n = 1;
    const uint8_t code = L().WindowCode;
    if (code == HardCopyScope || code == HardCopyTrans || code == HardCopySpectrum) {
        const THardCopyWindow w = HardCopyWindowOf(code);
        if (w.bValuesWindow) n = w.ValuesChannel;
    }
    return std::clamp(n, 1, 4);
}

TLauncherServices& Services() {
    return *LauncherServices();
}
const TLanguageTexts* Texts() {
    return Services().Texts.get();
}
bool ChannelInMode(TMeasureMode mode, int n) {
    if (mode == mXY) return n <= 2;
    return (static_cast<unsigned>(mode) & (1u << (n - 1))) != 0;
}
bool ReferenceInMode(TReferenceMode mode, int r) {
    return (static_cast<unsigned>(mode) & (1u << (r - 1))) != 0;
}
bool PageIsXY() {
    return L().WindowCode == HardCopyScope && Services().Setting->mMeasureMode() == mXY;
}

// Restores a canvas's pen, brush and font when it goes out of scope.
class TCanvasStateGuard {
public:
    explicit TCanvasStateGuard(TCanvas* canvas) : FCanvas(canvas) {
        FPen.Assign(*canvas->Pen);
        FBrush.Assign(*canvas->Brush);
        FFont.Assign(*canvas->Font);
    }
    ~TCanvasStateGuard() {
        FCanvas->Pen->Assign(FPen);
        FCanvas->Brush->Assign(FBrush);
        FCanvas->Font->Assign(FFont);
    }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

private:
    TCanvas* FCanvas;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
};

void DottedVertical(TCanvas* canvas, int32_t x, int32_t gt, int32_t gh) {
    for (int k = 1; k <= 304; k += 2) {
        canvas->MoveTo(x, PageRound(gh / 304.0L * (k - 0.5L) + gt));
        canvas->LineTo(x, PageRound(gh / 304.0L * (k + 0.5L) + gt));
    }
}

} // namespace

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
    const int d = measured && measured->mMeasureMode() == mXY ? 8 : 10;
    const TColor old = canvas->Pen->Color;
    canvas->Pen->Color = clBlack;
    const int32_t gt = PlotY(0.14L);
    const int32_t gl = PageRound(l.PageWidth * static_cast<long double>(l.LeftFraction) * p);
    const int32_t gw = PageRound(l.PageWidth * static_cast<long double>(l.RightFraction) * p) - gl;
    const int32_t gh = PlotY(0.86L) - gt;
    l.GraticuleLeft = gl;
    l.GraticuleTop = gt;
    l.GraticuleWidth = gw;
    l.GraticuleHeight = gh;
    canvas->Rectangle(gl, gt, gl + gw, gt + gh);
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
        for (int i = 1; i <= 70; ++i) {
            const int32_t q = positions[i];
            if (q > 0 && q < gw) DottedVertical(canvas, q + gl, gt, gh);
        }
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
    canvas->Rectangle(
        PageRound((a - 0.002L) * l.PageWidth * p),
        PageRound((0.14L - 0.002L) * l.PlotHeight * p + p * l.PlotTop) - PageRound(2.5L * thX),
        PageRound((a + 0.051L + 0.002L) * l.PageWidth * p),
        PageRound((0.86L + 0.002L) * l.PlotHeight * p + p * l.PlotTop) + PageRound(0.5L * thX));
    const TColor colour = app->bColorHardcopy() ? app->GetclChColor(channel) : clBlack;
    canvas->Font->SetColor(colour);
    const long double rightEdge = l.PageWidth * (a + 0.051L) * p;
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
    const bool below =
        l.WindowCode == HardCopyScope && channel == 1 && measured->mMeasureMode() == mXY;
    const int32_t uh = canvas->TextHeight(units);
    const int32_t yUnits = below ? PageRound(p * (l.PlotHeight * 0.91L + l.PlotTop))
                                 : PlotY(0.14L) - PageRound(1.5L * uh);
    canvas->TextOut(PageRound(rightEdge - canvas->TextWidth(units)), yUnits, units);
    canvas->TextOut(PageRound(rightEdge - canvas->TextWidth(couplingText)), yUnits - uh,
                    couplingText);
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
    const bool positioned =
        xy || (l.WindowCode == HardCopySpectrum && live->atSpectrumHorAxisType() != atLinear);
    const long double left = l.LeftFraction, right = l.RightFraction;
    THorizontalAxis* axis = display->HorAxis;
    for (int i = 0; i <= e; ++i) {
        THorAxisLabel* label = axis->Labels(i);
        if (!label) continue;
        std::string text = label->Caption();
        if (l.WindowCode == HardCopyTrans && live->afTransTimebase() == afRealTime && i % 2 == 1)
            text.clear();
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
    const bool upper = (kind == tkRising) != inverted;
    const int32_t x1 = PageRound(l.PageWidth * static_cast<long double>(fraction) * p);
    const int32_t x2 = PageRound(p * (fraction + 0.01L) * l.PageWidth);
    const int32_t xm = (x1 + x2) / 2;
    const long double g = PageRound(p * (0.86L - 0.14L) * l.PlotHeight);
    const int32_t h = std::max(display->GraphDisplay ? display->GraphDisplay->Height() : 1, 1);
    const int32_t row = upper ? symbol->UpperRow() : symbol->LowerRow();
    const int32_t y = PageRound(static_cast<long double>(row - h / 2) / h * g) + PlotY(0.5L);
    const int32_t b = PageRound(g * (symbol->LowerRow() - symbol->UpperRow()) / h);
    const int32_t dy = upper ? b : -b;
    canvas->MoveTo(x2, y);
    canvas->LineTo(xm, y);
    canvas->LineTo(xm, y + dy);
    canvas->LineTo(x1, y + dy);
}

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
    in.RecordLength = measured->lRecordLength();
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
    auto channelScale = [&](int n) {
        return TraceScale(in.gh, live->GetGain(n), live->GetOffset(n), measured->GetSensitivity(n),
                          live->GetInvert(n));
    };
    if (kind >= 1 && kind <= 4) {
        in.Samples = channelSamples(kind);
        if (in.Samples.empty()) return; // the instrument has no such channel
        in.Scale = channelScale(kind);
    } else if (kind >= 5 && kind <= 8) {
        const int r = kind - 4;
        const TSampleBuffer* buffers[] = {&sv.Ref1, &sv.Ref2, &sv.Ref3, &sv.Ref4};
        in.Samples = *buffers[r - 1];
        in.Scale = TraceScale(in.gh, ref->GetGain(r), ref->GetOffset(r), ref->GetSensitivity(r),
                              ref->GetInvert(r));
        if (live->bScaleReferences())
            in.Scale.k *= ref->GetSensitivity(r) / measured->GetSensitivity(r);
    } else if (kind == 9) {
        in.Math = true;
        in.MathMode = live->mmMathMode();
        in.Samples = channelSamples(1);
        in.Scale = channelScale(1);
        in.Samples2 = channelSamples(2);
        in.Scale2 = channelScale(2);
    } else {
        return;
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
    const int n = reference ? kind - 4 : kind;
    const TSettings* own = reference ? ref : live;
    const uint8_t vertical = own->GetAxisType(n);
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

// ------------------------------------------------------------ annotations: plain functions

TMarkerOutline MarkerOutline(int kind, TPoint c, int32_t s) {
    TMarkerOutline o;
    const int x = c.X, y = c.Y;
    switch (kind) {
    case 1:
        o.Kind = TMarkerOutline::Lines;
        o.Points = {{x, y + s}, {x, y - s}, {x - s, y}, {x + s, y}};
        break;
    case 2:
        o.Kind = TMarkerOutline::Polygon;
        o.Points = {{x - s, y - s}, {x + s, y - s}, {x + s, y + s}, {x - s, y + s}};
        break;
    case 3:
        o.Kind = TMarkerOutline::Polygon;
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
    return kind == 2 || kind == 4 || kind == 5 ? gh / 200 : gh / 160;
}

std::string LegendText(int kind, bool xy, bool symbols, bool colour, const std::string& mathSlot) {
    if (symbols && !colour && xy) return {};
    static const char* const plain[] = {" Ch1     ", " Ch2     ", " Ch3     ", " Ch4     ",
                                        " Ref1    ", " Ref2    ", " Ref3    ", " Ref4    "};
    std::string text;
    if (kind == 1 && xy)
        text = " Live    ";
    else if (kind == 5 && xy)
        text = " Ref     ";
    else if (kind >= 1 && kind <= 8)
        text = plain[kind - 1];
    else if (kind == 9)
        text = " " + mathSlot + "     ";
    text = (symbols ? " " : "-") + text;
    if (text.size() > 15) text.resize(15);
    return text;
}

TPoint LegendPosition(const THardCopyLayout& layout, double p, int32_t offset, int32_t textHeight) {
    const long double pp = p;
    const int32_t x =
        PageRound(layout.PageWidth * static_cast<long double>(layout.LeftFraction) * pp) + offset;
    const int32_t y =
        PageRound(((static_cast<long double>(layout.BottomFraction) + 0.003L) * layout.PlotHeight +
                   layout.PlotTop) *
                  pp) +
        PageRound(4.25L * textHeight);
    return TPoint(x, y);
}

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

bool InsideClip(TPoint a, const TRect& r) {
    return a.X >= r.Left && a.X <= r.Right && a.Y >= r.Top && a.Y <= r.Bottom;
}

// The outside end moved back along the line towards the inside one, onto the
// edge it lies beyond.
TPoint ClipEnd(TPoint inside, TPoint outside, const TRect& r) {
    const long double x0 = inside.X, y0 = inside.Y;
    const long double dx = static_cast<long double>(outside.X) - x0;
    const long double dy = static_cast<long double>(outside.Y) - y0;
    long double t = 1;
    if (outside.X > r.Right) t = std::min(t, (r.Right - x0) / dx);
    if (outside.X < r.Left) t = std::min(t, (r.Left - x0) / dx);
    if (outside.Y > r.Bottom) t = std::min(t, (r.Bottom - y0) / dy);
    if (outside.Y < r.Top) t = std::min(t, (r.Top - y0) / dy);
    TPoint p(PageRound(x0 + t * dx), PageRound(y0 + t * dy));
    p.X = std::clamp(p.X, r.Left, r.Right);
    p.Y = std::clamp(p.Y, r.Top, r.Bottom);
    return p;
}

} // namespace

bool ClipSegment(TPoint& a, TPoint& b, const TRect& clip) {
    const bool ina = InsideClip(a, clip), inb = InsideClip(b, clip);
    if (!ina && !inb) return false;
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
    if (shape == stRectangle || shape == stRoundRect) {
        m.w = PageRound(1.4L * textWidth);
        m.h = PageRound(1.5L * textHeight);
    } else if (shape == stEllipse) {
        m.w = PageRound(1.7L * textWidth);
        m.h = PageRound(1.5L * textHeight);
    }
    bool clamped = false;
    m.Clamped.Left = ClampToRange(x, clip.Left, clip.Right, clamped);
    m.Clamped.Top = ClampToRange(y, clip.Top, clip.Bottom, clamped);
    m.Clamped.Right = ClampToRange(x + m.w, clip.Left, clip.Right, clamped);
    m.Clamped.Bottom = ClampToRange(y + m.h, clip.Top, clip.Bottom, clamped);
    m.bClamped = clamped;
    return m;
}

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
    if (start.Y == ey) {
        const int bx = start.X >= ex ? ex + k : ex - k;
        return {end, TPoint(bx, ey - k), TPoint(bx, ey + k)};
    }
    if (start.X == ex) {
        const int by = start.Y >= ey ? ey + k : ey - k;
        return {end, TPoint(ex - k, by), TPoint(ex + k, by)};
    }
    const long double dx = static_cast<long double>(start.X) - ex;
    const long double dy = static_cast<long double>(start.Y) - ey;
    const long double len = std::sqrt(dx * dx + dy * dy);
    const long double ux = dx / len, uy = dy / len;
    const long double cx = ex + ux * (lh / 2.0L), cy = ey + uy * (lh / 2.0L);
    return {end, TPoint(PageRound(cx - uy * k), PageRound(cy + ux * k)),
            TPoint(PageRound(cx + uy * k), PageRound(cy - ux * k))};
}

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
    if (g.bVisible) {
        g.VisibleLeft = L + g.m + PageRound(offset / length * g.bw * 0.98L);
        g.VisibleWidth = PageRound(g.bw * 0.98L / gain);
    }
    return g;
}

int32_t RecordBarX(const TRecordBarGeometry& bar, long double sample, long double length) {
    if (length == 0) return bar.L + bar.m;
    return bar.L + bar.m + PageRound(sample / length * bar.bw * 0.98L);
}

std::string HardCopyFooterText(const std::string& app0, const std::string& model,
                               const std::string& app31, const std::string& serialCaption,
                               bool instrumentFound, uint8_t instrumentType, uint32_t serial) {
    std::string first = app0 + "  ";
    if (first.size() > 32) first.resize(32);
    std::string text = first + model + "  " + app31 + "  ";
    if (text.size() > 100) text.resize(100);
    if (instrumentFound && serial != 0) {
        const unsigned t = instrumentType;
        const bool withSerial =
            t == 1 || (t >= 5 && t <= 7) || (t >= 9 && t <= 15) || (t >= 17 && t <= 23);
        if (!withSerial) return HardCopyFixedFooter;
        text += serialCaption + std::to_string(serial) + " ";
        if (text.size() > 100) text.resize(100);
    }
    return text;
}

namespace {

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

std::string ReadoutSlot(int slot) {
    TScopeReadoutBar* bar = PageReadout();
    return bar ? bar->GetText(slot) : std::string();
}

void WriteLabel(TCanvas* canvas, const std::string& text, int32_t row) {
    const int size = canvas->Font->Size();
    canvas->Font->SetSize(size / 2);
    const long double x = (L().RightFraction + 0.003L) * L().PageWidth * P();
    canvas->TextOut(PageRound(x), row - canvas->TextHeight(text) / 2, text);
    canvas->Font->SetSize((size / 2) * 2);
}

void DottedRow(TCanvas* canvas, TPoint from, int32_t xR) {
    for (int32_t x = from.X; x <= xR; ++x)
        if (x % 2 != 0) canvas->SetPixels(x, from.Y, clBlack);
}

// The frees of the work buffers, also when the drawing fails.
struct TWorkBuffers {
    explicit TWorkBuffers(int32_t gw) { ColumnBuffer = NewColumnBuffer(gw); }
    ~TWorkBuffers() { std::vector<int32_t>().swap(ColumnBuffer); }
};

} // namespace

// ------------------------------------------------------------ annotations: drawing

namespace {

TColor KindColour(int kind) {
    const TApplicationSettings* app = Services().asApplicationSetting;
    if (!app->bColorHardcopy()) return clBlack;
    if (kind >= 1 && kind <= 4) return app->GetclChColor(kind);
    if (kind >= 5 && kind <= 8) return app->GetclRefColor(kind);
    return app->clMathColor();
}

bool MeasuredIsXY() {
    const TSettings* measured = Services().MeasurementSetting;
    return measured && measured->mMeasureMode() == mXY;
}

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
        for (size_t i = 0; i + 1 < o.Points.size(); i += 2) {
            canvas->MoveTo(o.Points[i].X, o.Points[i].Y);
            canvas->LineTo(o.Points[i + 1].X, o.Points[i + 1].Y);
        }
        break;
    case TMarkerOutline::Polygon:
        canvas->Polygon(o.Points);
        break;
    case TMarkerOutline::Ellipse: {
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
    DrawOutline(canvas, MarkerOutline(kind, at, MarkerSize(kind, L().GraticuleHeight)));
}

// XY trace of two sample sources.
struct TXYSource {
    const uint16_t* X = nullptr;
    const uint16_t* Y = nullptr;
    size_t Count = 0; // samples readable in both
    long double Gain1 = 1, Gain2 = 1, Offset1 = 0, Offset2 = 0, Range1 = 1, Range2 = 1;
    bool Invert1 = false, Invert2 = false;
    long double ScaleX = 1; // reference scaling of kx
    int32_t HorOffset = 0;
    long double RecordLength = 0, HorGain = 1;
    TColor Colour = clBlack;
};

TPoint DrawXY(TCanvas* canvas, const TXYSource& s) {
    const THardCopyLayout& l = L();
    const int32_t w = l.GraticuleWidth, h = l.GraticuleHeight;
    const TPoint centre(l.GraticuleLeft + w / 2, l.GraticuleTop + h / 2);
    long double kx = s.Gain1 * -(w + 2) / 65536.0L;
    if (s.Invert1) kx = -kx;
    long double ky = s.Gain2 * (h - 2) / 65536.0L;
    if (s.Invert2) ky = -ky;
    kx *= s.ScaleX;
    // A gain or range of 0 (from a settings file) scales nothing: no trace.
    if (kx == 0 || ky == 0 || s.Range1 == 0 || s.Range2 == 0 || s.HorGain == 0 || !s.X || !s.Y)
        return centre;
    const long double dx = 32767 - s.Offset1 / s.Range1 * -(w / 2) / kx;
    const long double dy = 32767 - s.Offset2 / s.Range2 * (h / 2) / ky;
    const int64_t first = s.HorOffset;
    const int64_t last = first + PageRound(s.RecordLength / s.HorGain);
    // Only the samples inside both buffers.
    const int64_t top = std::min<int64_t>(LastSampleIndex, static_cast<int64_t>(s.Count) - 1);
    const int64_t from = std::max<int64_t>(first, 0), to = std::min(last, top);
    TPoint at = centre;
    if (from > to) return centre;
    const TColor old = canvas->Pen->Color;
    canvas->Pen->Color = s.Colour;
    for (int64_t i = from; i <= to; ++i) {
        at = TPoint(centre.X + PageRound(kx * (dx - s.X[i])),
                    centre.Y + PageRound(ky * (dy - s.Y[i])));
        if (i == from)
            canvas->MoveTo(at.X, at.Y);
        else
            canvas->LineTo(at.X, at.Y);
    }
    canvas->Pen->Color = old;
    return at;
}

} // namespace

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
    static void (*const markers[])(TCanvas*, TPoint) = {
        DrawPlusMarker,         DrawSquareMarker, DrawTriangleUpMarker,
        DrawCircleMarker,       DrawCrossMarker,  DrawDiamondMarker,
        DrawTriangleDownMarker, DrawStarMarker,   DrawPentagonMarker};
    if (kind >= 1 && kind <= 9) markers[kind - 1](canvas, at);
}

void DrawTraceLegend(TCanvas* canvas, int kind) {
    const TApplicationSettings* app = Services().asApplicationSetting;
    const bool colour = app->bColorHardcopy(), symbols = app->bSymbolsHardcopy();
    if (!colour && !symbols) return;
    const TColor c = KindColour(kind);
    const TColor oldPen = canvas->Pen->Color, oldFont = canvas->Font->Color();
    canvas->Pen->Color = c;
    canvas->Font->SetColor(c);
    const bool xy = MeasuredIsXY();
    const std::string slot = L().WindowCode == HardCopySpectrum ? std::string() : ReadoutSlot(2);
    const std::string text = LegendText(kind, xy, symbols, colour, slot);
    const int32_t th = canvas->TextHeight(text);
    const TPoint at = LegendPosition(L(), P(), HardCopyPage.LegendOffset, th);
    canvas->TextOut(at.X, at.Y, text);
    if (symbols && !xy) DrawMarker(canvas, kind, TPoint(at.X, at.Y + th / 2));
    HardCopyPage.LegendOffset += canvas->TextWidth(text);
    canvas->Pen->Color = oldPen;
    canvas->Font->SetColor(oldFont);
}

int32_t DrawTraceColumns(TCanvas* canvas, int kind) {
    const THardCopyLayout& l = L();
    const int32_t gl = l.GraticuleLeft, gw = l.GraticuleWidth;
    const int32_t c = l.GraticuleTop + l.GraticuleHeight / 2;
    EnsureColumns(ColumnBuffer, gw);
    const std::vector<int32_t>& col = ColumnBuffer;
    const bool symbols = Services().asApplicationSetting->bSymbolsHardcopy();
    const TColor old = canvas->Pen->Color;
    canvas->Pen->Color = KindColour(kind);
    // About 30 symbols across; every column on a graticule under 30 pixels.
    const int32_t every = std::max(1, gw / 30);
    for (int32_t i = 1; i <= gw - 1; ++i) {
        const int32_t e1 = col[2 * static_cast<size_t>(i) - 1];
        const int32_t e2 = col[2 * static_cast<size_t>(i)];
        canvas->MoveTo(gl + i, c + e1);
        canvas->LineTo(e1 == e2 ? gl + i + 1 : gl + i, c + e2);
        if (symbols && i % every == 0) DrawMarker(canvas, kind, TPoint(gl + i, c + e2));
    }
    canvas->Pen->Color = old;
    // Entry 2 gw - 5 lies before the buffer on a graticule under 3 pixels.
    if (gw < 3) return c;
    return c + col[2 * static_cast<size_t>(gw) - 5];
}

TPoint DrawXYLiveTrace(TCanvas* canvas) {
    TLauncherServices& sv = Services();
    const TSettings* live = sv.Setting;
    const TSettings* measured = sv.MeasurementSetting;
    TXYSource s;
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
        s.ScaleX = m == 0 ? 0 : ref->GetSensitivity(1) / m;
    }
    s.HorOffset = ref->lHorOffset();
    s.RecordLength = ref->lRecordLength();
    s.HorGain = ref->rHorGain();
    s.Colour = KindColour(5);
    return DrawXY(canvas, s);
}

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
    const int32_t y1 = PageRound(p * H * 0.14L + p * l.PlotTop);
    canvas->MoveTo(x0, y1);
    canvas->LineTo(x0, PageRound(H * p));
    canvas->MoveTo(x0, y1);
    canvas->LineTo(PageRound(W * p), y1);
    const int32_t y2 = PageRound(p * H * 0.166L + p * l.PlotTop);
    canvas->MoveTo(x0, y2);
    canvas->LineTo(PageRound(W * p), y2);
    const int32_t x1 = PageRound(W * 0.823L * p);
    const int rows = grid->RowCount();
    int32_t wide0 = 0, wide1 = 0;
    for (int r = 1; r < rows; ++r) {
        wide0 = std::max(wide0, canvas->TextWidth(GridCell(grid, 0, r) + " : "));
        wide1 = std::max(wide1, canvas->TextWidth(GridCell(grid, 1, r)));
    }
    const int32_t xr = x1 + wide0 + wide1;
    for (int r = 0; r < rows; ++r) {
        const int32_t y = PageRound(p * l.PlotTop + p * H * 0.15L + p * H * r * 0.021L);
        if (r == 0) {
            const std::string head = (Texts() ? Texts()->AppText<4871>() : std::string()) +
                                     std::to_string(ValuesChannel());
            canvas->TextOut(x1, y, head);
            continue;
        }
        canvas->TextOut(x1, y, GridCell(grid, 0, r) + " : ");
        const std::string value = GridCell(grid, 1, r);
        canvas->TextOut(xr - canvas->TextWidth(value), y, value);
        canvas->TextOut(xr, y, " " + GridCell(grid, 2, r));
    }
    canvas->Font->SetSize(size);
    canvas->Font->SetColor(fontColour);
    canvas->Brush->Style = brushStyle;
}

void DrawHorizontalCursors(TCanvas* canvas) {
    if (PageCursorType() == ctNoCursors) return;
    TCompleteDisplay* display = PageDisplay();
    if (!display || !display->Cursors || !display->GraphDisplay) return;
    const TVoltSampleCursors* cursors = display->Cursors;
    const THardCopyLayout& l = L();
    const long double p = P();
    if (l.WindowCode == HardCopyScope && MeasuredIsXY()) {
        const long double span = cursors->Width() - 2;
        auto at = [&](int pos) {
            return PageRound((pos / span * l.PlotWidth * 0.6L + l.PlotLeft + l.PlotWidth * 0.1L) *
                             p);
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
        const int32_t y = l.GraticuleTop + PageRound(l.GraticuleHeight / graphH * row);
        if (c == -1) {
            canvas->MoveTo(xl, y);
            canvas->LineTo(xr, y);
            return;
        }
        canvas->MoveTo(c, yt);
        canvas->LineTo(c, yb);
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
    const long double sx =
        static_cast<long double>(l.GraticuleWidth) / display->MemoPaintBox->Width();
    const long double sy =
        static_cast<long double>(l.GraticuleHeight) / display->MemoPaintBox->Height();
    for (size_t n = 1; n <= memos->MemoCount(); ++n) {
        const TSampleCommentMemo* memo = memos->GetMemo(n);
        if (!memo) continue;
        const int32_t x = PageRound(sx * memo->ShapeLeft()) + ox;
        const int32_t y = PageRound(sy * memo->ShapeTop()) + oy;
        const TStrings& lines = *memo->Caption();
        const int count = lines.Count();
        std::string widest;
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
        const TMemoBox box = MemoBoxFor(memo->Shape(), x, y, tw, count * lh, clip);
        const int32_t w = box.w, h = box.h;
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
            const int32_t gap = PageRound(static_cast<long double>(h - count * lh) / (count + 1));
            for (int j = 0; j < count; ++j) {
                const int32_t lw = canvas->TextWidth(lines[j]);
                const int32_t tx = x + w / 2 - lw / 2;
                const int32_t ty = y + (j + 1) * gap + j * lh;
                const TRect r(std::max(tx, clip.Left + 1), std::max(ty, clip.Top + 1),
                              std::min(tx + lw, clip.Right - 1),
                              std::min(ty + lh, clip.Bottom - 1));
                if (!r.IsEmpty()) canvas->TextRect(r, tx, ty, lines[j]);
            }
        }
        if (!HasPointer(memo->LineStartPoint())) continue;
        const TPoint start = MemoSideMiddle(memo->LineStartPoint(), x, y, w, h);
        const TPoint side =
            MemoSideMiddle(memo->LineStartPoint(), memo->ShapeLeft(), memo->ShapeTop(),
                           memo->ShapeWidth(), memo->ShapeHeight());
        const TPoint end(
            PageRound(sx * (static_cast<long double>(side.X) + memo->LineWidth())) + ox,
            PageRound(sy * (static_cast<long double>(side.Y) + memo->LineHeight())) + oy);
        DrawClippedLine(canvas, start, end, canvas->Pen->Color, clip);
        if (!InsideClip(end, clip)) continue;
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
        live->CopyTo(record);
        measured->CopyTimeBaseTo(record);
    }
    const TSettings* view = code == HardCopyScope ? &record : live;
    const long double length = spectrum ? SpectrumBins : view->lRecordLength();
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
        canvas->Brush->Style = bsClear;
        canvas->Rectangle(g.VisibleLeft, g.T, g.VisibleLeft + g.VisibleWidth, g.T + th);
    }
    if (code == HardCopyScope && measured->lRecordLength() != 0) {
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
        const TCursorTable& table = code == HardCopyTrans      ? live->TransCursors()
                                    : code == HardCopySpectrum ? live->SpectrumCursors()
                                                               : live->ScopeCursors();
        const TCursorPositions& c = table[ValuesChannel()];
        const TColor mark = colour ? clRed : clBlack;
        canvas->Pen->Color = mark;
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
    const int32_t yB = PageRound(((0.86L + 0.003L) * l.PlotHeight + l.PlotTop) * p);
    canvas->Font->SetColor(clBlack);
    // Measuring moment.
    {
        const std::string text = FormatDateTime(texts->AppText<4688>(), measured->MeasureMoment());
        canvas->TextOut(xL, yB + PageRound(1.75L * canvas->TextHeight(text)), text);
    }
    // The data file the shown record came from.
    if (Services().bRecordFromFile) {
        const std::string& name = Services().sShownDataFileName;
        canvas->TextOut(xL, yB + PageRound(3.0L * canvas->TextHeight(name)), name);
    }
    // Averaging.
    {
        const int32_t index = std::clamp<int32_t>(measured->nAveragingNumber(), 0, 19);
        const std::string text = texts->AppText<31591>() + " " +
                                 std::to_string(measured->nCurrAvgNumber()) +
                                 texts->AppText<17494>() + std::to_string(AveragingNumbers[index]);
        canvas->TextOut(xL, yT - PageRound(2.5L * canvas->TextHeight(text)), text);
    }
    // Read-out line and record bar.
    const std::string first = code == HardCopyTrans ? texts->MenuText<5762>() + " " + ReadoutSlot(0)
                                                    : texts->AppText<4749>() + ReadoutSlot(0);
    const int32_t y1 = yT - PageRound(1.25L * canvas->TextHeight(first));
    canvas->TextOut(xL, y1, first);
    const int32_t x2 = xL + canvas->TextWidth(first) + PageRound(l.PageWidth * 0.02L * p);
    const std::string second = texts->AppText<4810>() + ReadoutSlot(1);
    canvas->TextOut(x2, y1, second);
    DrawRecordBar(canvas, x2 + canvas->TextWidth(second) + PageRound(l.PageWidth * 0.01L * p), y1,
                  xR);
    // The spectrum's window function.
    if (code == HardCopySpectrum) {
        const std::string text = texts->MenuText<7255>() + " " + WindowName(live->wtWindowtype());
        canvas->TextOut(x2, yT - PageRound(2.5L * canvas->TextHeight(text)), text);
    }
    // Default texts and comment lines.
    const int32_t y0 = PlotY(0.01L);
    {
        int32_t y = y0;
        const int32_t x = PageRound(l.PageWidth * 0.01L * p);
        for (const std::string* t :
             {&app->strDefText1(), &app->strDefText2(), &app->strDefText3()}) {
            canvas->TextOut(x, y, *t);
            y += canvas->TextHeight(*t);
        }
        const TCommentLines& lines = code == HardCopyTrans      ? measured->sTransComment()
                                     : code == HardCopySpectrum ? measured->sSpectrumComment()
                                                                : measured->sScopeComment();
        y = y0;
        for (int i = 1; i <= 3; ++i) {
            canvas->TextOut(PageRound(l.PageWidth * 0.5L * p), y, lines[i]);
            y += canvas->TextHeight(lines[i]);
        }
    }
    // Work buffers; an odd font size drops to the even one below.
    TWorkBuffers buffers(l.GraticuleWidth);
    canvas->Font->SetSize((canvas->Font->Size() / 2) * 2);
    // Traces.
    const bool xy = PageIsXY();
    auto columns = [&](int kind) {
        if (code == HardCopySpectrum)
            ComputeSpectrumColumns(kind);
        else
            ComputeTraceColumns(kind);
    };
    for (int n = 1; n <= 4; ++n) {
        if (!ChannelInMode(live->mMeasureMode(), n)) continue;
        if (xy && n > 1) continue;
        // Channels without a record (3 and 4 of a two-channel instrument) draw nothing.
        if (code != HardCopySpectrum && !(sv.Hardware && sv.Hardware->ChannelData[n])) continue;
        DrawTraceLegend(canvas, n);
        columns(n);
        if (xy) {
            const TPoint at = DrawXYLiveTrace(canvas);
            if (live->rmReferenceMode() != rmNone) {
                DottedRow(canvas, at, xR);
                WriteLabel(canvas, "Live", at.Y);
            }
            continue;
        }
        if (code == HardCopyScope && !live->GetShowChannel(n)) continue;
        WriteLabel(canvas, "C" + std::to_string(n), DrawTraceColumns(canvas, n));
    }
    if ((code == HardCopyScope || code == HardCopyTrans) && live->mmMathMode() != mmNone &&
        live->mMeasureMode() != mXY && HardCopyDrawsMath(live->mmMathMode())) {
        DrawTraceLegend(canvas, 9);
        ComputeTraceColumns(9);
        WriteLabel(canvas, "M", DrawTraceColumns(canvas, 9));
    }
    for (int r = 1; r <= 4; ++r) {
        if (!ReferenceInMode(live->rmReferenceMode(), r)) continue;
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
            WriteLabel(canvas, "R" + std::to_string(r), DrawTraceColumns(canvas, 4 + r));
        }
    }
    // Values, cursors, memos and the footer over the traces.
    DrawValuesPanel(canvas);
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
    const int32_t w = std::max(HardCopyPage.DeviceWidth, right + 1);
    const int32_t h = std::max(HardCopyPage.DeviceHeight, bottom + 1);
    canvas->Brush->Color = clWhite;
    canvas->Brush->Style = bsSolid;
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

// ------------------------------------------------------------ entries

void PrintHardCopy(int code, bool preview) {
    if (!preview) {
        PrintHardCopyPage(static_cast<uint8_t>(code), DrawHardCopy);
        const std::string& pdf = Printer()->PdfFileName();
        if (!pdf.empty()) ShowPrintedFile(code, pdf);
        return;
    }
    if (!PreviewForm || !PreviewForm->PaintBox1) return;
    PreviewForm->SetFormStyle(fsStayOnTop);
    // A repaint of the shown preview draws the page again without showing it.
    if (!PreviewForm->Visible()) PreviewForm->Show();
    PreviewForm->LayOutPaintBox();
    PreviewForm->ClearPaintBox();
    TPaintBox* box = PreviewForm->PaintBox1;
    TCanvas* canvas = box->Canvas();
    {
        const int size = canvas->Font->Size();
        TAtExit restoreSize{[&] { canvas->Font->SetSize(size); }};
        canvas->Font->SetSize(ScaledFontSizes[HardCopyNominalFontSize(box->Height(), 115)]);
        SetUpHardCopyPage(HardCopyLayout, HardCopyPage, static_cast<uint8_t>(code), box->Width(),
                          box->Height());
        DrawHardCopy(canvas);
    }
    canvas->Pen->Assign(TPen());
    canvas->Font->Assign(TFont());
    canvas->Brush->Assign(TBrush());
}

void ShowPrintedFile(int code, const std::string& fileName) {
    // The recorder's or the spectrum's own bar, else the oscilloscope's.
    THardCopyWindow w;
    if (code == HardCopyTrans || code == HardCopySpectrum) w = HardCopyWindowOf(code);
    if (!w.Window) w = HardCopyWindowOf(HardCopyScope);
    TForm* window = w.Window;
    TPanel* bar = w.HintBar;
    if (window && bar) WriteHintBarNote(bar, " " + PrintedFileText(fileName));
}

std::string PrintedFileText(const std::string& fileName) {
    const TLanguageTexts* t = LauncherServices() ? Texts() : nullptr;
    return (t ? t->AppText<42558>() : std::string()) + fileName;
}

void PrintHardCopyPage(uint8_t code, const std::function<void(TCanvas*)>& draw) {
    // The page takes the orientation chosen in the printer set-up and the
    // printable area and resolution of the selected printer.
    TPrinter* printer = Printer();
    const int32_t dpiX = std::max(printer->GetDeviceCaps(LOGPIXELSX), 1);
    const int32_t dpiY = std::max(printer->GetDeviceCaps(LOGPIXELSY), 1);
    // The frame's right and bottom lines would lie on the last pixel column
    // and row of the printable area, which a printer or a PDF viewer may not
    // show; the page keeps a band of 1/36 inch inside it.
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, code,
                      printer->PageWidth() - std::max(dpiX / 36, 1),
                      printer->PageHeight() - std::max(dpiY / 36, 1));
    CorrectHardCopyForPrinter(HardCopyLayout, HardCopyPage, dpiX, dpiY);
    printer->Title = Texts() ? Texts()->AppText<4627>() : std::string();
    printer->BeginDoc();
    try {
        TCanvas* canvas = printer->Canvas();
        TCanvasStateGuard state(canvas);
        canvas->Font->SetSize(8);
        draw(canvas);
    } catch (...) {
        printer->Abort();
        throw;
    }
    printer->EndDoc();
}

void RenderHardCopyToBitmap(uint8_t code, TBitmap* bitmap, uint8_t sizeKind) {
    TCanvas* canvas = bitmap->Canvas;
    TCanvasStateGuard state(canvas);
    canvas->Font->SetSize(ScaledFontSizes[HardCopyNominalFontSize(
        bitmap->Height(), HardCopyBitmapDivisor(sizeKind))]);
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, code, bitmap->Width(), bitmap->Height());
    DrawHardCopy(canvas);
}

} // namespace kardeno

namespace kardeno {

// ------------------------------------------------------------ window images

uint8_t ImageKindOfChoice(int imageTypeIndex) {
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
    const std::string ext = LowerCase(ExtractFileExt(fileName));
    if (ext.find("bmp") != std::string::npos) return TImageWriter::Bitmap;
    if (ext.find("jpg") != std::string::npos) return TImageWriter::Jpeg;
    if (ext.find("gif") != std::string::npos) return TImageWriter::Gif;
    return TImageWriter::None;
}

TColor ColorToGray(TColor colour) {
    const TColor rgb = ColorToRGB(colour);
    const int v = (77 * GetRValue(rgb) + 150 * GetGValue(rgb) + 29 * GetBValue(rgb)) >> 8;
    return RGB(v, v, v);
}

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

TWindowImageSources& WindowImageSources() {
    static TWindowImageSources sources;
    return sources;
}

namespace {

TWinControl* InstrumentWindow(int code) {
    if (WindowImageSources().Window) return WindowImageSources().Window(code);
    return HardCopyWindowOf(code >= 2 && code <= 4 ? code : HardCopyScope).Window;
}

} // namespace

void MakeWindowImage(int code, uint8_t kind, const std::string& fileName, bool colour) {
    TLauncherServices* sv = LauncherServices();
    TApplicationSettings* app = sv ? sv->asApplicationSetting : nullptr;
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
    const uint8_t kind =
        code == 2 ? ImageKindScreen : ImageKindOfChoice(dialog->ImageType->ItemIndex());
    const bool colour = dialog->ColorBW->ItemIndex() != 1;
    const std::string fileName =
        ChangeFileExt(dialog->strFileName, ImageFileExtension(dialog->ImageFileType->ItemIndex()));
    dialog.reset();
    MakeWindowImage(code, kind, fileName, colour);
}

} // namespace kardeno
