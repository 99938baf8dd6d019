/*
 * Computes what the spectrum window shows and does from plain values: its caption, button
 * positions, vertical and horizontal views, trace columns, texts, key steps, cursor places and
 * progress figures. The functions keep no window state; what must outlast a call, such as the
 * remembered user view or the time of the last stored cursor move, comes in as an argument and
 * goes back through the result or a reference. For a trace, SpectrumTraceScale turns gain and
 * offset into pixels, and PlanSpectrumColumns uses that scale to reduce the bins to one low and
 * high pair per column. Key handling runs in two stages, first choosing an action from key and
 * modifiers, then applying it to the view, with an empty optional meaning that nothing changes.
 */
#include "instruments/spectrum/spectrlogic.h"

#include "instruments/shared/scoop2.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kardeno {

namespace {

// Half to even, as everywhere in the window's arithmetic (the default
// floating-point rounding mode).
inline int64_t RoundEven(double v) {
    return static_cast<int64_t>(std::nearbyint(v));
}

// The tolerance is 1e-12 absolute up to a magnitude of 1 and relative to a above that, so a gain
// or offset that picked up rounding noise is still recognised. A NaN on either side compares as
// different.
bool Same(Extended a, Extended b) {
    return std::fabs(a - b) <= 1e-12L * std::max<Extended>(1, std::fabs(a));
}

} // namespace

// ------------------------------------------------------------ caption

std::string SpectrumCaption(const std::string& title, const std::string& current, bool withFile,
                            const std::string& fileName, bool usb, uint32_t serial) {
    const std::string sn = "[SN# " + std::to_string(serial) + "]";
    std::string caption = title;
    if (withFile) {
        // With a file name call the caption is built from the title alone, so nothing of the
        // current caption survives; an empty name simply leaves the parentheses out.
        if (usb) caption += "  " + sn;
        if (!fileName.empty()) caption += "  (" + fileName + ")";
        return caption;
    }
    // The kept part runs from the first parenthesis to the end of the current caption, so a serial
    // number standing before it is dropped and written anew only for USB. With title "T" and
    // current "T  [SN# 5]  (a)", a call without USB gives "T (a)".
    const size_t paren = current.find('(');
    if (usb) {
        caption += "  " + sn;
        if (paren != std::string::npos) caption += "  " + current.substr(paren);
    } else if (paren != std::string::npos) {
        caption += " " + current.substr(paren);
    }
    return caption;
}

// ------------------------------------------------------------ tool-bar layout

int SpectrumButtonBarHeight(int channelCount) {
    // Both heights leave 23 pixels below the top of their last row as SpectrumRowTops places it: 2
    // + 23 = 25 and 24 + 23 = 47.
    return channelCount > 2 ? 47 : 25;
}

// The channel buttons are counted at both ends because a group can stand left or right of the
// centre buttons. With the default widths the sums are 333 pixels in simple mode and 576 in normal
// mode.
int SpectrumButtonRowWidth(bool simple, const TSpectrumButtonWidths& w) {
    if (simple)
        return w.Auto + 1 + w.Coupling + 1 + w.FullView + 1 + w.Probe + 2 + w.Comment + 2 +
               w.Window + 1 + w.DFT + 1 + w.HoldRun + 1 + w.OneShot + 2 + w.Probe + 2 + w.FullView +
               1 + w.Coupling + 1 + w.Auto;
    return w.Auto + 1 + w.Coupling + 1 + w.FullView + 1 + w.Comment + 2 + w.Window + 1 + w.DFT + 1 +
           w.THD + 2 + w.HoldRun + 1 + w.OneShot + 2 + w.TimebaseFullView + 2 + w.CopyToRef + 1 +
           4 * (w.Ref + 1) + w.ReadWav + 1 + w.SaveWav + 2 + w.Print + 2 + w.Zoom + 2 +
           w.Averaging + 2 + w.Interpolation + 2 + w.FullView + 1 + w.Coupling + 1 + w.Auto;
}

int SpectrumMinWidth(bool simple, const TSpectrumButtonWidths& w) {
    // With the default widths the simple row of 333 pixels is raised to the floor of 453, while
    // the normal row of 576 stands as it is.
    return std::max(SpectrumButtonRowWidth(simple, w), SpectrumMinWindowWidth);
}

// Two groups that share an end of the bar need different tops or they would cover each other; 2 is
// the upper row and 24 the lower. Modes that are not listed keep all groups in the upper row.
std::array<int, 4> SpectrumRowTops(TMeasureMode mode) {
    switch (mode) {
    case mCh123:
    case mCh124:
        return {2, 24, 2, 2};
    case mCh134:
    case mCh234:
        return {2, 2, 24, 2};
    case mCh1234:
        return {2, 24, 2, 24};
    case mXY:
        return {2, 2, 24, 24};
    default:
        return {2, 2, 2, 2};
    }
}

// Neighbouring buttons overlap by one pixel, hence the +1 and -1. With default widths and a bar of
// 576, the right group is placed from the edge inwards at 540, 520 and 500; the left group runs
// outwards from 2 to 34 and 54.
TChannelGroupLefts SpectrumChannelGroup(bool rightOfGraph, int barWidth,
                                        const TSpectrumButtonWidths& w) {
    TChannelGroupLefts g;
    if (rightOfGraph) {
        g.Auto = barWidth - w.Auto - 3;
        g.Coupling = g.Auto - w.Coupling + 1;
        g.FullView = g.Coupling - w.FullView + 1;
    } else {
        g.Auto = 2;
        g.Coupling = g.Auto + w.Auto - 1;
        g.FullView = g.Coupling + w.Coupling - 1;
    }
    return g;
}

// SpectrumCentreGroup takes half of this to find its starting point. The normal sum includes all
// four reference buttons whatever the channel count, so the start does not shift with the number
// of references. The default widths give 126 in simple and 407 in normal mode.
int SpectrumCentreWidth(bool simple, const TSpectrumButtonWidths& w) {
    int width = w.Comment + 2 + w.Window + 2 + w.DFT + 2;
    if (simple) return width + w.HoldRun - 1 + w.OneShot;
    return width + w.THD + 2 + w.HoldRun - 1 + w.OneShot + 2 + w.TimebaseFullView + 2 +
           w.CopyToRef - 1 + 4 * (w.Ref - 1) + w.ReadWav - 1 + w.SaveWav + 2 + w.Zoom + 2 +
           w.Print + 2 + w.Averaging + 2 + w.Interpolation;
}

TCentreLefts SpectrumCentreGroup(bool simple, int channelCount, int barWidth, int fullView1Right,
                                 const TSpectrumButtonWidths& w) {
    TCentreLefts left;
    // Buttons that are not reached below keep -1, which tells the caller that they have no place
    // in this layout.
    left.fill(-1);
    // The entries are indexed by TCentreButton, so their order must follow that enumeration
    // exactly; a swapped pair would shift each button placed after it.
    const std::array<int, cbCount> width{
        w.Comment,          w.Window,    w.DFT,  w.THD,   w.HoldRun,   w.OneShot,
        w.TimebaseFullView, w.CopyToRef, w.Ref,  w.Ref,   w.Ref,       w.Ref,
        w.ReadWav,          w.SaveWav,   w.Zoom, w.Print, w.Averaging, w.Interpolation};
    // With several channels the group is centred on the bar: a bar of 576 in normal mode gives 288
    // - 203 = 85. With one channel it follows that channel's own buttons instead.
    left[cbComment] =
        channelCount > 1 ? barWidth / 2 - SpectrumCentreWidth(simple, w) / 2 : fullView1Right + 9;
    int last = cbComment;
    // Each button is placed from the last one actually placed, not from its predecessor in the
    // enumeration, so skipped buttons leave no hole. A gap of -1 makes two borders overlap. From a
    // comment button at 85, the window button lands at 85 + 21 + 2 = 108 and the DFT button at 108
    // + 29 - 1 = 136.
    auto next = [&](TCentreButton b, int gap) {
        left[b] = left[last] + width[last] + gap;
        last = b;
    };
    if (simple) {
        next(cbWindow, 2);
        next(cbDFT, -1);
        next(cbHoldRun, 2);
        next(cbOneShot, -1);
        next(cbTimebaseFullView, 2);
        return left;
    }
    next(cbWindow, 2);
    next(cbDFT, -1);
    next(cbTHD, -1);
    next(cbHoldRun, 2);
    next(cbOneShot, -1);
    next(cbTimebaseFullView, 2);
    next(cbCopyToRef, 2);
    next(cbRef1, -1);
    if (channelCount > 1) next(cbRef2, -1);
    if (channelCount > 2) {
        next(cbRef3, -1);
        next(cbRef4, -1);
    }
    next(cbReadWav, -1);
    next(cbSaveWav, -1);
    next(cbZoom, 2);
    next(cbPrint, 2);
    next(cbAveraging, 2);
    next(cbInterpolation, 2);
    return left;
}

// Probe buttons 3 and 4 appear together, and only with four channels; in normal mode there are
// none.
bool SpectrumProbeButtonShown(int n, bool simple, int channelCount) {
    if (!simple) return false;
    if (n <= 1) return channelCount >= 1;
    if (n == 2) return channelCount >= 2;
    return channelCount >= 4;
}

bool SpectrumRefButtonShown(int n, bool simple, int channelCount) {
    if (simple) return false;
    if (n <= 1) return true;
    if (n == 2) return channelCount >= 2;
    return channelCount >= 4;
}

// ------------------------------------------------------------ vertical views

int SpectrumViewNumber(Extended offset, Extended gain, Extended sensitivity) {
    // The order of the tests matters when sensitivity is 0: offset 0 with gain 1 then fits views 1
    // and 3, and view 1 wins.
    if (Same(offset, 0) && Same(gain, 1)) return 1;
    if (Same(offset, 0) && Same(gain, 2)) return 2;
    if (Same(offset, sensitivity) && Same(gain, 1)) return 3;
    return 4;
}

const char* SpectrumViewBitmap(int view) {
    switch (view) {
    case 1:
        return "FULL_BMP";
    case 2:
        return "FULL2_BMP";
    case 3:
        return "FTOP_BMP";
    default:
        return "USER_BMP";
    }
}

uint16_t SpectrumViewHint(int view) {
    switch (view) {
    case 1:
        return 21157;
    case 2:
        return 21601;
    case 3:
        return 21268;
    default:
        return 21490;
    }
}

TSpectrumViewStep SpectrumViewCycle(int tag, Extended offset, Extended gain, Extended sensitivity,
                                    Extended savedOffset, Extended savedGain) {
    TSpectrumViewStep step;
    // Tags 0 to 3 advance by one; 4 and anything outside the range start again at view 1.
    step.View = tag >= 4 || tag < 0 ? 1 : tag + 1;
    step.SavedOffset = savedOffset;
    step.SavedGain = savedGain;
    // Whether the user's view is being left is judged from the offset and gain in force, not from
    // the tag, so a view changed by other means since the last click is remembered too.
    if (SpectrumViewNumber(offset, gain, sensitivity) == 4) {
        step.RememberUser = true;
        step.SavedOffset = offset;
        step.SavedGain = gain;
    }
    switch (step.View) {
    case 1:
        step.Offset = 0, step.Gain = 1;
        break;
    case 2:
        step.Offset = 0, step.Gain = 2;
        break;
    case 3:
        step.Offset = sensitivity, step.Gain = 1;
        break;
    default:
        // The saved pair may have been replaced just above. With tag 3 and a current view of
        // offset 0.7 and gain 1.3, the step remembers that pair and hands the same pair back as
        // view 4.
        step.Offset = step.SavedOffset, step.Gain = step.SavedGain;
        break;
    }
    return step;
}

// ------------------------------------------------------------ drawing

Extended SpectrumAlignOffset(bool decibel, Extended range, Extended gain, Extended liveRange) {
    // The negated comparison also turns away a NaN range, and it keeps zero and negative ranges
    // from the logarithm.
    if (!decibel || !(range > 0)) return 0;
    const Extended r = 20 * std::log10(range);
    const Extended r5 = 5 * std::nearbyint(r / 5);
    // For range 2, gain 1 and live range 2, r is about 6.02 and r5 is 5, so the result is 1.02 /
    // 20, about 0.051.
    const Extended result = (r - r5) / (40 / gain / liveRange);
    return std::isfinite(result) ? result : 0;
}

std::vector<double> SpectrumBandLabelFrequencies(TSpectrumAxisType type) {
    std::vector<double> centres;
    if (type != atOctaves && type != atThirdOctaves) return centres;
    for (int b = 0; b < 10; ++b)
        centres.push_back(31.25 * std::exp2(b));
    return centres;
}

bool SpectrumAxisShown(int ch, int channelCount, const TBoundedArray<bool, 1, 8>& visible) {
    // The check comes first because ch and 4 + ch index an array that runs from 1 to 8.
    if (ch < 1 || ch > 4) return false;
    // These are the same channel counts that SpectrumSourceMask asks for, and the two must stay in
    // step. With two channels, a visible reference 3 alone brings up no axis.
    const bool referenceDrawn = ch == 1 || (ch == 2 && channelCount >= 2) || channelCount >= 4;
    return visible[ch] || (referenceDrawn && visible[4 + ch]);
}

uint8_t SpectrumSourceMask(int channelCount, const TBoundedArray<bool, 1, 8>& visible,
                           const TBoundedArray<bool, 1, 4>& pending) {
    uint8_t mask = 0;
    auto add = [&](int ch) {
        if (visible[ch]) mask |= static_cast<uint8_t>(1u << (ch - 1));
        // Reference ch is source 4 + ch and so takes bit 3 + ch. With two channels, channel 1
        // visible and reference 2 visible and pending, the mask is 1 + 32 = 33.
        if (visible[4 + ch] && pending[ch]) mask |= static_cast<uint8_t>(1u << (3 + ch));
    };
    add(1);
    if (channelCount >= 2) add(2);
    if (channelCount >= 4) {
        add(3);
        add(4);
    }
    return mask;
}

TSpectrumTraceScale SpectrumTraceScale(int H, Extended offset, Extended gain, Extended sensitivity,
                                       Extended factor) {
    TSpectrumTraceScale s;
    // At gain 1 and factor 1, a value of 131071 spans H - 2 pixels; a graph 402 high gets 400 /
    // 131071, about 0.00305 pixels per unit.
    s.Scale = static_cast<double>((H - 2) / 131071.0L * gain * factor);
    // An offset equal to the sensitivity moves the trace by half the graph height; a sensitivity
    // of 0 would divide by zero and counts as no shift.
    Extended shift = sensitivity != 0 ? H * 0.5L * offset / sensitivity : 0;
    shift *= factor;
    // The limit keeps the sum below within 32 bits, and a shift that is not finite must not reach
    // the integer conversion.
    if (!std::isfinite(shift) || std::fabs(shift) > 1e9L) shift = 0;
    // For H = 400 and an offset equal to the sensitivity this is 200 + 1 + 200 = 401.
    s.Centre = static_cast<int32_t>(H / 2 + 1 + RoundEven(static_cast<double>(shift)));
    if (!std::isfinite(s.Scale)) s.Scale = 0;
    return s;
}

#if defined(__x86_64__)
namespace {

bool HasAvx2() {
    // The processor is asked once and the answer kept, since the planner needs it for each long
    // column. RangeOfAvx2 may run only after this returned true.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The lowest and highest of a[0 .. count - 1] taken eight at a time
// (count >= 8); returns how many entries that covered.
__attribute__((target("avx2"))) int64_t RangeOfAvx2(const int32_t* a, int64_t count,
                                                    int32_t& lowest, int32_t& highest) {
    // Both registers start from the first eight entries, so no artificial start value can leak
    // into the result. The loads are unaligned because a column may begin at any entry.
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), high = low;
    int64_t e = 8;
    // Only full groups of eight are read, so nothing past count is touched; the caller scans the
    // rest from the returned index.
    for (; e + 8 <= count; e += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + e));
        low = _mm256_min_epi32(low, v);
        high = _mm256_max_epi32(high, v);
    }
    // The eight lanes are folded to four, then two, then one.
    __m128i l = _mm_min_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
    __m128i h = _mm_max_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
    // 0x4E swaps the two halves of the register, and 0xB1 below swaps the neighbours within each
    // half; after both, lane 0 holds the extreme of all lanes.
    l = _mm_min_epi32(l, _mm_shuffle_epi32(l, 0x4E));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0x4E));
    l = _mm_min_epi32(l, _mm_shuffle_epi32(l, 0xB1));
    h = _mm_max_epi32(h, _mm_shuffle_epi32(h, 0xB1));
    lowest = _mm_cvtsi128_si32(l);
    highest = _mm_cvtsi128_si32(h);
    return e;
}

} // namespace
#endif

// Walks the columns and finds for each the lowest and highest value it stands for. With a bin or
// more per column, or with interpolation off, these come from a run of entries; with fewer bins
// and interpolation on, from a computed point joined to the previous column. Values become pixels
// only at the end.
int PlanSpectrumColumns(const TSpectrumPlotInput& in, int32_t* pairs) {
    const int W = in.W;
    const double g = static_cast<double>(in.HorGain);
    if (W < 3 || in.Bins < 1 || in.Values.empty() || !std::isfinite(g) || g <= 0) return 0;
    // The highest entry that may be read: the last bin's repeat, inside the array.
    const int64_t top = std::min<int64_t>(in.Bins, static_cast<int64_t>(in.Values.size()) - 1);
    const int32_t* a = in.Values.data();
    auto at = [&](int64_t index) { return a[std::clamp<int64_t>(index, 0, top)]; };
    // Bins per pixel column: 8192 bins in a graph 514 wide give 16 at gain 1 and 0.5 at gain 32.
    const double b = static_cast<double>(in.Bins) / (W - 2) / g;
    const bool interpolated = b < 1 && in.Interpolate;
    // The number of columns from one bin to the next, cut to a whole number: b = 0.25 gives 4 and
    // b = 0.3 gives 3.
    const int64_t steps = interpolated ? std::max<int64_t>(1, static_cast<int64_t>(1 / b)) : 1;
    const double H = in.H, scale = in.Scale.Scale, centre = in.Scale.Centre;
    const int64_t o = in.HorOffset;
    auto pixel = [&](int64_t v) {
        // The clamp comes before the cast, since converting a double outside the 32-bit range is
        // undefined.
        const double y = std::nearbyint(H - static_cast<double>(v) * scale - centre);
        return static_cast<int32_t>(std::clamp(y, -2147483647.0, 2147483647.0));
    };

    int64_t prevI = 0, count = 0;
    int64_t low = 0, high = 0;
    // Column k = 1 writes no pair. It gives the interpolating branch a previous value, so that the
    // first visible column can already join on to it.
    for (int k = 1; k <= W - 1; ++k) {
        // The index i counts bins from 1, so the entry read is i - 1; the lower bound of 1 applies
        // before the view's offset is added.
        int64_t i = std::max<int64_t>(1, RoundEven((k - 1) * b + 0.5)) + o;
        if (interpolated) {
            // Counts the columns that have shared bin i so far; this is the position between the
            // two entries. From 100 to 200 with four steps, the columns get 100, 125, 150 and 175.
            count = k > 1 && i == prevI ? count + 1 : 1;
            prevI = i;
            const int64_t a0 = at(i - 1), a1 = at(i);
            const int64_t v =
                a0 + RoundEven(static_cast<double>(count - 1) / static_cast<double>(steps) *
                               static_cast<double>(a1 - a0));
            // low and high still hold the previous column's range. A value inside it touches the
            // trace already and needs a single point; one outside is joined to the nearer end, so
            // no gap opens. After 100 to 125, a value of 150 gives 125 to 150, and then 110 gives
            // 110 to 125.
            if (k == 1 || (v >= low && v <= high)) {
                low = high = v;
            } else if (v < low) {
                high = low;
                low = v;
            } else {
                low = high;
                high = v;
            }
        } else {
            // Indices outside the valid entries read the nearest valid one;
            // the run is bounded by the valid entries too.
            const int64_t first = std::clamp<int64_t>(i - 1, 0, top);
            // The run ends on the entry where the next column's begins, which joins the vertical
            // strokes. With b = 16 and no offset, k = 2 covers entries 15 to 31 and k = 3 entries
            // 31 to 47.
            const int64_t j = RoundEven(k * b + 0.5) + o;
            const int64_t last = std::clamp<int64_t>(j - 1, 0, top);
            int64_t e = first + 1;
#if defined(__x86_64__)
            // A difference of 8 means at least nine entries, which meets the eight that
            // RangeOfAvx2 requires. Shorter runs take the plain loop.
            if (last - first >= 8 && HasAvx2()) {
                int32_t lowest, highest;
                e = first + RangeOfAvx2(a + first, last - first + 1, lowest, highest);
                low = lowest;
                high = highest;
            } else {
                low = high = a[first];
            }
#else
            low = high = a[first];
#endif
            // Finishes what the vector step left over, or does the whole run after the first
            // entry. If the run is empty, the value of a[first] stands.
            for (; e <= last; ++e) {
                const int64_t v = a[e];
                if (v < low) low = v;
                if (v > high) high = v;
            }
        }
        if (k >= 2) {
            // Column k is pixel x = k - 1. Pixel numbers fall as values rise, so for a positive
            // scale the first number of the pair is the larger one.
            pairs[2 * (k - 1) - 2] = pixel(low);
            pairs[2 * (k - 1) - 1] = pixel(high);
        }
    }
    return W - 2;
}

// ------------------------------------------------------------ texts

std::string SpectrumUnitText(bool decibel, Extended unitsOffset, const std::string& linearUnit,
                             const std::string& micro) {
    if (!decibel) return linearUnit;
    if (std::fabs(unitsOffset - 60) < 0.001L) return "dBmV";
    if (std::fabs(unitsOffset - 120) < 0.001L) return "dB" + micro + "V";
    return "dBV";
}

std::string SpectrumRangeCaption(Extended sensitivity, int figures) {
    int power = 0;
    // This call serves only to obtain power and its text is dropped; the call below adds that
    // power to the number of figures.
    FormatSIValue(figures, sensitivity, power);
    return FormatSIValue(figures + power, sensitivity);
}

std::string HarmonicChoiceText(int count) {
    std::string text = std::to_string(count);
    // The two insertions add up: 5 gets two spaces, 42 one and 100 none.
    if (count < 100) text.insert(0, " ");
    if (count < 10) text.insert(0, " ");
    return text;
}

uint16_t WindowFunctionNameOffset(TWindowType type) {
    switch (type) {
    case wtRectangle:
        return 16495;
    case wtBlackmanHarris:
        return 17272;
    case wtBlackman:
        return 16939;
    case wtHanning:
        return 16606;
    case wtHamming:
        return 16717;
    case wtBartlett:
        return 16828;
    case wtParzen:
        return 17050;
    case wtWelch:
        return 17161;
    default:
        return 0;
    }
}

std::string SpectrumViewMenuCaption(const std::string& hint, const std::string& mark) {
    const size_t bar = hint.find('|');
    std::string text = bar == std::string::npos ? hint : hint.substr(bar + 1);
    // The mark is removed before "#" is replaced, so a mark that contains "#" is still found. For
    // the hint "a|Zoom #~" and the mark "~", the result is "Zoom 1".
    if (!mark.empty())
        if (const size_t at = text.find(mark); at != std::string::npos) text.erase(at, mark.size());
    std::string out;
    for (char c : text)
        out += c == '#' ? std::string("1") : std::string(1, c);
    return out;
}

// ------------------------------------------------------------ keys

namespace {

// The horizontal steps are shared with THorView code, so the view is converted on the way in and
// back out. The initialisation is by position, gain first.
THorView ToScope(TSpectrumHorView v) {
    return {v.Gain, v.Offset};
}

std::optional<TSpectrumHorView> FromScope(std::optional<THorView> v) {
    if (!v) return std::nullopt;
    return TSpectrumHorView{v->rHorGain, v->lHorOffset};
}

} // namespace

Extended SpectrumGainUp(Extended g) {
    return NextGridGainUp(g);
}

Extended SpectrumGainDown(Extended g) {
    return NextGridGainDown(g);
}

int SpectrumKeyChannel(TShiftState shift) {
    return KeyChannel(shift);
}

TSpectrumArrow SpectrumArrowAction(uint16_t key, TShiftState shift) {
    // Other members of the set are masked out so that they cannot spoil the comparisons. A
    // combination such as Ctrl+Alt matches none of the three tests and acts like the bare arrow.
    const TShiftState m = shift & TShiftState{ssShift, ssAlt, ssCtrl};
    const bool shiftOnly = m == TShiftState{ssShift};
    const bool ctrlOnly = m == TShiftState{ssCtrl};
    const bool altOnly = m == TShiftState{ssAlt};
    switch (key) {
    case VK_LEFT:
        if (shiftOnly) return TSpectrumArrow::None;
        if (ctrlOnly) return TSpectrumArrow::ZoomOutRightEdge;
        if (altOnly) return TSpectrumArrow::ZoomIn;
        return TSpectrumArrow::ScrollLeft;
    case VK_RIGHT:
        if (shiftOnly) return TSpectrumArrow::None;
        if (ctrlOnly) return TSpectrumArrow::ZoomInRightEdge;
        if (altOnly) return TSpectrumArrow::ZoomOut;
        return TSpectrumArrow::ScrollRight;
    case VK_UP:
        return TSpectrumArrow::ZoomIn;
    case VK_DOWN:
        return TSpectrumArrow::ZoomOut;
    default:
        return TSpectrumArrow::None;
    }
}

std::optional<TSpectrumHorView> SpectrumArrowStep(TSpectrumArrow action, int32_t bins,
                                                  TSpectrumHorView v, Extended maxGain) {
    // The view is checked before any step is computed, and a NaN gain fails the negated
    // comparison.
    if (bins < 1 || !(v.Gain > 0) || !std::isfinite(static_cast<double>(v.Gain)))
        return std::nullopt;
    const THorView h = ToScope(v);
    switch (action) {
    case TSpectrumArrow::ScrollLeft:
        return FromScope(ShiftLeft(bins, h));
    case TSpectrumArrow::ScrollRight:
        return FromScope(ShiftRight(bins, h));
    case TSpectrumArrow::ZoomOutRightEdge:
        return FromScope(ZoomOutRightFixed(bins, h));
    case TSpectrumArrow::ZoomInRightEdge:
        return FromScope(ZoomInRightFixed(bins, h, maxGain));
    case TSpectrumArrow::ZoomIn:
        // This zoom keeps the first bin on display and does not look at maxGain, unlike the one
        // that keeps the right edge.
        return TSpectrumHorView{SpectrumGainUp(v.Gain), v.Offset};
    case TSpectrumArrow::ZoomOut:
        return FromScope(ZoomOutLeftFixed(bins, h));
    case TSpectrumArrow::None:
        break;
    }
    return std::nullopt;
}

int SpectrumFrequencyIndex(std::span<const Extended> table, int n, Extended f) {
    // n is cut to the table's size here and in both step functions, so a count larger than the
    // table cannot read past its end.
    n = std::min<int>(n, static_cast<int>(table.size()));
    if (n < 2) return 0;
    int i = 0;
    while (i < n - 1 && table[static_cast<size_t>(i)] != f)
        ++i;
    if (i < n - 1) return i;
    // Not in the list before its last item: the nearest rate above, no
    // further than the list's first item.
    i = n - 2;
    // For the rates 100, 50, 20, 10 and f = 30 the search starts below index 2 and stops at index
    // 1, since 50 is above 30.
    do {
        --i;
    } while (i > 0 && !(table[static_cast<size_t>(i)] > f));
    // With two items the loop steps from 0 to -1 before it tests anything, and this brings the
    // index back to 0.
    return std::max(i, 0);
}

std::optional<int> SpectrumFrequencyStep(std::span<const Extended> table, int n, Extended f,
                                         bool next, bool singleTopRate, TMeasureMode mode) {
    n = std::min<int>(n, static_cast<int>(table.size()));
    if (n < 2) return std::nullopt;
    const int i = SpectrumFrequencyIndex(table, n, f);
    if (next) {
        // The last index this can return is n - 2, so the key does not reach the final item of the
        // list.
        if (i < n - 2) return i + 1;
        return std::nullopt;
    }
    if (i <= 0) return std::nullopt;
    // Returns index 1 itself rather than none, so the caller still gets an item to select.
    if (i == 1 && singleTopRate && mode != mCh1) return 1;
    return i - 1;
}

std::optional<int> SpectrumRecordLengthStep(std::span<const Extended> table, int n,
                                            int32_t postSamples, bool next) {
    n = std::min<int>(n, static_cast<int>(table.size()));
    if (n < 1) return std::nullopt;
    int i = 0;
    // With lengths 8000, 4000, 2000, 1000 and 4000 samples set, the search stops at index 1; next
    // gives index 2 and previous index 0. At either end of the list there is nothing to select.
    if (next) {
        while (i < n - 1 && table[static_cast<size_t>(i)] > postSamples)
            ++i;
        if (i < n - 1) return i + 1;
    } else {
        // Entries are rounded before the comparison, so one of 4000.3 counts as 4000 and not as
        // longer.
        while (i < n - 1 &&
               RoundEven(static_cast<double>(table[static_cast<size_t>(i)])) > postSamples)
            ++i;
        if (i > 0) return i - 1;
    }
    return std::nullopt;
}

// ------------------------------------------------------------ cursors, zoom, references

TSpectrumCursorPlace SpectrumCursorRestore(const TSpectrumCursorPlace& stored, Extended neverPlaced,
                                           int32_t bins, int32_t recordLength,
                                           Extended sensitivity) {
    TSpectrumCursorPlace p;
    // The quarter is taken as a whole number first and then tripled: 1026 bins give 256 and 768.
    p.LeftBin = bins / 4;
    p.RightBin = 3 * (bins / 4);
    if (stored.LeftValue > neverPlaced) {
        p.LeftValue = sensitivity * 3 / 2;
        p.RightValue = sensitivity / 2;
        return p;
    }
    // Both bins must fit, or both fall back to the defaults, so a stored cursor is not paired with
    // a default one. The stored levels are kept in either case.
    if (stored.LeftBin <= recordLength && stored.RightBin <= recordLength) {
        p.LeftBin = stored.LeftBin;
        p.RightBin = stored.RightBin;
    }
    p.LeftValue = stored.LeftValue;
    p.RightValue = stored.RightValue;
    return p;
}

Extended SpectrumLevelInUnit(Extended level, bool toDecibels, Extended floorDb) {
    if (!toDecibels) return static_cast<Extended>(std::pow(10.0, static_cast<double>(level) / 20));
    // Zero, negative and NaN levels stop here, before the logarithm. Above that, 0.1 V becomes -20
    // dBV, unless floorDb is higher.
    if (!(level > 0)) return floorDb;
    return std::max(floorDb, static_cast<Extended>(20 * std::log10(static_cast<double>(level))));
}

TSpectrumVertView SpectrumZoomVertical(Extended gain, Extended offset, Extended maxGain) {
    if (gain <= maxGain) return {gain, offset};
    // The offset shrinks by the same ratio as the gain: gain 8 and offset 2 with a limit of 4
    // become 4 and 1.
    return {maxGain, maxGain / gain * offset};
}

int SpectrumReferenceMode(const std::array<bool, 4>& down) {
    int mode = 0;
    for (size_t n = 0; n < 4; ++n)
        if (down[n]) mode |= 1 << n;
    return mode;
}

TMeasureMode SpectrumToggleChannel(TMeasureMode mode, int channel) {
    if (channel == 1) {
        if (mode == mCh2) return mCh12;
        // The XY mode shows both channels, so it is treated like mCh12: switching one off leaves
        // the other alone.
        if (mode == mCh12 || mode == mXY) return mCh2;
    } else if (channel == 2) {
        if (mode == mCh1) return mCh12;
        if (mode == mCh12 || mode == mXY) return mCh1;
    }
    return mode;
}

bool SpectrumDragHolds(int32_t recordLength, Extended sampleFrequency) {
    // Both limits are exclusive: a record of exactly 4096 samples or a rate of exactly 8192 does
    // not hold.
    return recordLength > 4096 && sampleFrequency > 8192;
}

bool CursorStoreDue(uint64_t now, bool hold, bool& any, uint64_t& last) {
    // The first move and a clock that has gone backwards count as due. With the last store at 1000
    // ms, a move at 1249 is skipped and one at 1250 is stored. Moves in hold also restart the
    // interval.
    const bool due = hold || !any || now < last || now - last >= CursorStoreIntervalMs;
    if (due) {
        any = true;
        last = now;
    }
    return due;
}

// ------------------------------------------------------------ DFT progress

TDFTProgressView DFTProgress(int32_t k, int32_t doneWork, int32_t totalWork, int32_t sources,
                             uint64_t elapsedMs) {
    TDFTProgressView v;
    if (totalWork <= 0 || sources <= 0) return v;
    v.Valid = true;
    // The work is taken as spread evenly over the sources. With 4000 units, 4 sources, 1000 done
    // and k = 500, the current bar shows 50 and the total bar 37, cut from 37.5.
    const double perSource = static_cast<double>(totalWork) / sources;
    const double t = static_cast<double>(doneWork) + k;
    auto percent = [](double x) {
        if (!std::isfinite(x)) return 0;
        return static_cast<int>(std::clamp(x, 0.0, 100.0));
    };
    v.Current = percent(k / perSource * 100);
    v.Total = percent(t / totalWork * 100);
    // Without finished work there is no speed to divide by. In the example above, 3000 ms for 1500
    // units leaves 2500 units, or 5 seconds, and the estimate reads 6.
    if (t > 0) {
        v.EtaValid = true;
        v.EtaSeconds = static_cast<double>(elapsedMs) / t * (totalWork - t) / 1000 + 1;
    }
    return v;
}

// ------------------------------------------------------------ overload

TOverloadAdvice SpectrumOverloadAdvice(bool autoRanging, Extended range, Extended largestRange) {
    // The largest range is tested first, so it decides the advice even with automatic ranging on.
    if (range >= largestRange) return TOverloadAdvice::LargestRange;
    return autoRanging ? TOverloadAdvice::AutomaticRange : TOverloadAdvice::LargerRange;
}

} // namespace kardeno
