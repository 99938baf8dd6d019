/*
 * Works out what the recorder's keys, clicks and zooms mean, as functions without state that touch
 * neither settings nor controls. The key function only names a command and a channel, and the
 * caller carries it out. The horizontal functions share one model: of a record of L samples, the
 * view shows L / gain samples from the offset on. The others choose record lengths, channel views
 * and measuring modes. Where there is nothing to do, the answer is an empty command, an empty
 * optional or the value unchanged.
 */
#include "instruments/recorder/transkeys.h"

#include "instruments/recorder/translayout.h"
#include "instruments/shared/scoop2.h"

#include <cmath>

namespace kardeno {

namespace {

// Other flags in the shift state, such as mouse buttons, are masked out, since they would upset
// the exact comparisons below.
constexpr TShiftState Modifiers{ssShift, ssAlt, ssCtrl};

} // namespace

// ------------------------------------------------------------ keys

TTransKey TransKeyCommand(uint16_t key, TShiftState shift, const TTransKeyState& state) {
    using C = TTransKeyCommand;
    const TShiftState m = shift & Modifiers;
    const bool none = m.Empty();
    const bool alt = m.Contains(ssAlt);
    const int c = KeyChannel(m);
    // While recording only S acts, with or without modifiers; Space starts a record but does not
    // stop one.
    if (state.Recording) return key == 'S' ? TTransKey{C::Stop} : TTransKey{};
    switch (key) {
    case VK_SPACE:
    case 'S':
        return {C::Start};
    case VK_UP:
        return {C::ZoomIn};
    case VK_DOWN:
        return {C::ZoomOut};
    case VK_LEFT:
        // The order of the tests ranks the modifiers: Shift blocks the key even together with
        // Ctrl, and Ctrl goes before Alt.
        if (m.Contains(ssShift)) return {};
        if (m.Contains(ssCtrl)) return {C::ZoomOutKeepRight};
        if (alt) return {C::ZoomIn};
        return {C::MoveLeft};
    case VK_RIGHT:
        if (m.Contains(ssShift)) return {};
        if (m.Contains(ssCtrl)) return {C::ZoomInKeepRight};
        if (alt) return {C::ZoomOut};
        return {C::MoveRight};
    case '1':
    case '2':
    case '3':
    case '4': {
        const int n = key - '0';
        if (alt || state.Channels < n) return {};
        return {C::Reference, n};
    }
    case 'R':
        if (alt) return {};
        // Shift+R on a one-channel instrument toggles nothing and only
        // applies the buttons again.
        if (m == TShiftState{ssShift}) return {C::Reference, state.Channels >= 2 ? 2 : 0};
        return {C::Reference, 1};
    case 'A':
        return {C::CouplingAC, c};
    case 'D':
        return {C::CouplingDC, c};
    case 'I':
        return {C::Invert, c};
    case 'P':
        if (m == TShiftState{ssCtrl} && state.PrinterPresent) return {C::Print};
        return {};
    case 'T':
        return {C::FullTime};
    case VK_F1:
        return {C::Help};
    case VK_F5:
    case VK_F6:
        // With at most two channels F5 and F6 serve channel 1 whatever the modifiers, and F7 and
        // F8 serve channel 2. With more, the modifiers choose the channel for F5 and F6.
        return {key == VK_F5 ? C::PreviousRange : C::NextRange, state.Channels <= 2 ? 1 : c};
    case VK_F7:
    case VK_F8:
        if (!none || state.Channels > 2) return {};
        return {key == VK_F7 ? C::PreviousRange : C::NextRange, 2};
    case VK_F11:
        return none ? TTransKey{C::RecordLengthDown} : TTransKey{};
    case VK_F12:
        return none ? TTransKey{C::RecordLengthUp} : TTransKey{};
    default:
        return {};
    }
}

// ------------------------------------------------------------ horizontal view

Extended TransZoomInStep(Extended g) {
    return NextGridGainUp(g);
}

Extended TransZoomOutStep(Extended g) {
    return NextGridGainDown(g);
}

// The gain never falls below L / (L - O), where the view just reaches the record's end. With L =
// 1000 and O = 500 a step to 1 is raised to 2, showing 500 samples.
Extended TransZoomOutBounded(int32_t L, int32_t O, Extended g) {
    const Extended step = TransZoomOutStep(g);
    const int64_t rest = static_cast<int64_t>(L) - O;
    const Extended bound = rest > 0 ? static_cast<Extended>(L) / static_cast<Extended>(rest) : 1;
    return step < bound ? bound : step;
}

// A quarter of the visible samples, at least 1 because the move functions divide by it. L = 1000
// and gain 2 give 125.
int32_t TransQuarterSpan(int32_t L, Extended g) {
    const int32_t q = RoundClamped(L / (g * 4));
    return q < 1 ? 1 : q;
}

// Goes to the quarter grid first, then one quarter back, not below 0: with quarter 125, offset 300
// becomes 250 - 125 = 125.
int32_t TransMoveLeft(int32_t L, int32_t O, Extended g) {
    const int64_t q = TransQuarterSpan(L, g);
    const int64_t v = q * (O / q) - q;
    return v > 0 ? static_cast<int32_t>(v) : 0;
}

int32_t TransMoveRight(int32_t L, int32_t O, Extended g) {
    const int64_t q = TransQuarterSpan(L, g);
    const int64_t v = q * (O / q) + q;
    // The last offset that still fills the view: with L = 1000 and gain 2 it is 500, so a move
    // from 500 to 625 stays at 500.
    const int64_t last = static_cast<int64_t>(L) - RoundClamped(L / g);
    return static_cast<int32_t>(last >= v ? v : last);
}

TTransHorView TransZoomOutKeepRight(int32_t L, TTransHorView v) {
    Extended g = TransZoomOutStep(v.Gain);
    if (g < 1.0) g = 1.0;
    const int64_t span = RoundClamped(L / v.Gain);
    // The growth of the view is taken off the offset, so the right edge stays. With L = 1000,
    // offset 600 and gain going from 4 to 2, d is 250 and the offset 350; the edge stays at 850.
    // If the offset is smaller than d, the view starts at 0 and the gain is chosen to end at the
    // old edge.
    const int64_t d = RoundClamped(L / g) - span;
    if (v.Offset >= d) return {g, static_cast<int32_t>(v.Offset - d)};
    const int64_t right = span + v.Offset;
    // No sample before the right edge: the whole record.
    if (right < 1) return {1.0, 0};
    return {static_cast<Extended>(L) / static_cast<Extended>(right), 0};
}

std::optional<TTransHorView> TransZoomInKeepRight(int32_t L, TTransHorView v, Extended maxGain) {
    const Extended g = TransZoomInStep(v.Gain);
    if (g > maxGain) return std::nullopt;
    // Here d is negative, as the view shrinks, so the offset grows by the samples lost and the
    // right edge stays.
    const int64_t d = static_cast<int64_t>(RoundClamped(L / g)) - RoundClamped(L / v.Gain);
    return TTransHorView{g, RoundClamped(static_cast<Extended>(v.Offset - d))};
}

// ------------------------------------------------------------ record lengths

std::optional<int> TransRecordLengthDown(std::span<const Extended> table, Extended length) {
    // The table must run from the largest length to the smallest, so a step down is a higher
    // index.
    const int smallest = static_cast<int>(table.size()) - 1; // C - 2
    if (smallest < 0) return std::nullopt;
    int p = -1;
    for (int i = 0; i <= smallest && p < 0; ++i)
        if (table[i] == length) p = i;
    if (p < 0) {
        // The entry just above the length; none above it: the largest
        // entry is the one below.
        for (int i = smallest - 1; i >= 0 && p < 0; --i)
            if (table[i] > length) p = i;
        if (p < 0) return 0;
    }
    // In a table of 5000, 1000 and 500, length 1000 gives index 2. Length 2000 is in no entry, so
    // 5000 is found above it and index 1 results. The smallest entry has no successor.
    if (p < smallest) return p + 1;
    return std::nullopt;
}

std::optional<int> TransRecordLengthUp(std::span<const Extended> table, int first,
                                       Extended length) {
    const int count = static_cast<int>(table.size());
    // A match gives the entry before it, which is the larger one; the largest has none. The second
    // loop starts at the small end, so the first larger entry is the nearest.
    for (int i = std::max(first, 0); i < count; ++i)
        if (table[i] == length) return i > 0 ? std::optional<int>(i - 1) : std::nullopt;
    // In no entry: the nearest larger one.
    for (int i = count - 1; i >= 0; --i)
        if (table[i] > length) return i;
    return std::nullopt;
}

// ------------------------------------------------------------ vertical views

TTransFullViewClick TransFullViewClick(int32_t tag, TTransVertView now, Extended sensitivity,
                                       TTransVertView user) {
    TTransFullViewClick r;
    r.Tag = tag >= 4 ? 1 : tag + 1;
    // Settled before the switch, because the fourth step shows this view. A present view that
    // TransChannelView classes as 4 replaces the stored one.
    r.User = TransChannelView(now.Offset, now.Gain, sensitivity) == 4 ? now : user;
    switch (r.Tag) {
    case 1:
        r.View = {0, 1};
        break;
    case 2:
        r.View = {0.5 * sensitivity, 0.5};
        break;
    case 3:
        r.View = {-0.5 * sensitivity, 0.5};
        break;
    default:
        r.View = r.User;
        break;
    }
    return r;
}

std::optional<TTransVertView> TransZoomChannelView(Extended zoomOffset, Extended zoomGain,
                                                   Extended maxGain) {
    if (zoomGain == 0 || !std::isfinite(zoomGain) || !std::isfinite(zoomOffset))
        return std::nullopt;
    if (zoomGain <= maxGain) return TTransVertView{zoomOffset, zoomGain};
    // The offset shrinks with the gain: a limit of 10, a zoom gain of 20 and an offset of 4 give
    // gain 10 and offset 2.
    return TTransVertView{maxGain / zoomGain * zoomOffset, maxGain};
}

// ------------------------------------------------------------ display clicks

int32_t TransClickZone(int x, int graphLeft, int graphWidth, int trigSymbol1Width,
                       int trigSymbol2Width) {
    // The trigger symbols' widths still count as zone 0. With the graph at 50, 400 wide, and
    // symbols of 10, x = 39 gives 1, 40 to 460 give 0 and 461 gives 2.
    if (x < graphLeft - trigSymbol1Width) return 1;
    if (x > graphLeft + graphWidth + trigSymbol2Width) return 2;
    return 0;
}

// Each side switches its own channel on or off, but the only channel shown stays on. Leaving mXY
// this way and clicking again leads to mCh12, not back to mXY.
TMeasureMode TransDoubleClickMode(TMeasureMode mode, int side) {
    if (side == 1) {
        if (mode == mCh2) return mCh12;
        if (mode == mCh12 || mode == mXY) return mCh2;
    } else if (side == 2) {
        if (mode == mCh1) return mCh12;
        if (mode == mCh12 || mode == mXY) return mCh1;
    }
    return mode;
}

} // namespace kardeno
