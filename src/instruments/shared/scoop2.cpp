/*
 * Turns the oscilloscope's keys, zoom box, undo popup, time-base button and display clicks into
 * changes of the live settings. The rules are pure functions; the Hor... routines read the
 * settings into a THorView, call the matching rule and write the result back only when it returns
 * a view. ScopeKeyDown sends each key to one of these routines, to the window or straight to a
 * setting. Calls are tied together by state in the context: ZoomBoxFinished records the view that
 * UndoZoom takes back, NoteDisplayClickArea leaves the area that ToggleChannelByDoubleClick uses
 * up, and the start of ToggleAutoSetup saves what its stop restores.
 */
#include "instruments/shared/scoop2.h"

#include "components/speedbtn.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/autosetup.h"
#include "instruments/shared/peers.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "platform/sysutils.h"

#include <cmath>
#include <limits>

namespace kardeno {

// Defined out of line, so the interface's one non-pure virtual has its definition in this unit.
TScoop2Window::~TScoop2Window() = default;

namespace {

// Masking with this set first lets the key rules compare whole sets: a held mouse button cannot
// spoil an equality test.
constexpr TShiftState Modifiers{ssShift, ssAlt, ssCtrl};

// The grid index of gain g: twice its base-2 logarithm, rounded.
int32_t GridIndex(Extended g) {
    // Two index steps make one doubling: gain 2 gives 2, gain 4 gives 4, and the off-grid gain 3
    // (2 * 1.585 = 3.17) gives 3, the grid point 2.83.
    return RoundClamped(static_cast<Extended>(LogBase2(static_cast<double>(g))) * 10 / 5);
}

// The view of the live settings.
THorView LiveView(const TSettings& s) {
    return {s.rHorGain(), s.lHorOffset()};
}

// Trunc division of Integers, as the view arithmetic has it.
int64_t Div(int64_t a, int64_t b) {
    // The divisor must not be zero; both shift steps return before the call when their quarter
    // span q is below 1.
    return a / b;
}

// The tolerance itself is excluded: a difference of exactly that size is not near.
bool Near(Extended a, Extended b, Extended tolerance) {
    return std::fabs(a - b) < tolerance;
}

// Is the time base one of the four presets (views 1 to 4); 0 when not.
int PresetView(int32_t L, int32_t post, Extended g, int32_t off) {
    // The pre-trigger share of the record in percent: 1000 samples with 250 after the trigger give
    // 75. An empty record counts as 0, which also avoids the division by zero.
    const Extended p = L > 0 ? static_cast<Extended>(L - post) / L * 100 : 0;
    if (off == 0 && Near(g, 1, 0.01L) && Near(p, 50, 0.1L)) return 2;
    // The offset has to match the middle exactly, while gain and percentage have a tolerance,
    // because they come from floating-point arithmetic.
    if (static_cast<Extended>(off) == static_cast<Extended>(L) * 0.5L && Near(g, 2, 0.01L) &&
        Near(p, 50, 0.1L))
        return 1;
    if (off == 0 && Near(g, 1, 0.01L) && Near(p, 0, 0.1L)) return 3;
    if (off == 0 && Near(g, 1, 0.01L) && Near(p, 100, 0.1L)) return 4;
    return 0;
}

// The undo popup's item follows the index.
void EnableUndo(const TScoop2Context& c, int32_t index) {
    c.Window->SetUndoItemEnabled(index != 0);
}

// Table steps of F3, F4 (sample frequency) and F11, F12 (record length).
void TableStep(const TScoop2Context& c, bool frequency, bool down) {
    TSettings& s = *c.Settings;
    TMenuItem* menu = c.Window->HorizontalSubmenu(frequency ? 0 : 1);
    const TMenuTables& t = c.Main->MenuTables;
    std::vector<Extended> table;
    if (frequency)
        for (const TMenuItemContent& e : t.SampleFreqMenuValues)
            table.push_back(e.Value);
    else
        for (const TMenuItemContent& e : t.RecLenMenuValues)
            table.push_back(e.Value);
    if (menu) {
        // The popup and the value table may differ in length; n is limited to both, so an index
        // below n is valid in each.
        const int n = std::min(menu->Count(), static_cast<int>(table.size()));
        for (int i = 0; i < menu->Count(); ++i)
            menu->Items(i)->SetChecked(false);
        const Extended setting = frequency ? s.rSampleFrequency() : s.lRecordLength();
        // The index found is never the last item: a match there is replaced by a search further
        // up. Together with the n - 2 limit below, this means a step never selects the last item.
        std::optional<int> found = TableStepIndex(table, n, setting);
        if (found) {
            int index = *found;
            auto write = [&](int i) {
                if (frequency)
                    s.SetrSampleFrequency(table[i]);
                else
                    s.SetlRecordLength(RoundClamped(table[i]));
            };
            // "Down" is a higher index, as the larger values stand first. With 6 items the step
            // goes at most from index 3 to 4; index 5 stays out of reach.
            if (down && index < n - 2) {
                menu->Items(index)->SetChecked(false);
                ++index;
                write(index);
                menu->Items(index)->SetChecked(true);
            } else if (!down && index > 0) {
                menu->Items(index)->SetChecked(false);
                // With the double-rate flag set, entry 0 is open only to the measure mode mCh1. In
                // other modes the step stays at index 1, writes that value again and puts back the
                // check mark removed above.
                if (!(frequency && index == 1 && c.Driver->bDoubleRate && s.mMeasureMode() != mCh1))
                    --index;
                write(index);
                menu->Items(index)->SetChecked(true);
            }
        }
    }
    // Runs even when no step was possible or the popup has no such submenu, so tables and captions
    // are rebuilt on every call.
    c.Main->FillMenuContents();
    c.Window->SetScopeMenuTexts();
}

// Only flips the button. The caller has to call RefButtonClick afterwards for the window to act on
// the new state.
void ToggleReference(const TScoop2Context& c, int n) {
    c.Window->SetRefButtonDown(n, !c.Window->RefButtonDown(n));
}

// F5 to F8: a range step of the channel.
void RangeStep(const TScoop2Context& c, int ch, bool previous) {
    if (previous)
        c.Main->PreviousRange(ch);
    else
        c.Main->NextRange(ch, c.Window->SensitivityItemCount());
}

// A left-fixed zoom: the gain alone.
void ApplyGain(TSettings& s, std::optional<THorView> v) {
    // No view means the step does nothing, and the setting is then not written at all.
    if (v) s.SetrHorGain(v->rHorGain);
}

// Both settings inside one notification bracket, offset first.
void ApplyViewBracketed(TSettings& s, THorView v) {
    s.DisableNotification();
    s.SetlHorOffset(v.lHorOffset);
    s.SetrHorGain(v.rHorGain);
    s.EnableNotification();
}

} // namespace

// ------------------------------------------------------------ plain rules

int KeyChannel(TShiftState shift) {
    const TShiftState m = shift & Modifiers;
    if (m == TShiftState{ssShift}) return 2;
    if (m == TShiftState{ssCtrl}) return 3;
    if (m == TShiftState{ssShift, ssCtrl}) return 4;
    return 1;
}

// Snaps to the grid and goes half a power of two up: gain 3 has index 3, so the result is 2 to the
// power 2, which is 4.
Extended NextGridGainUp(Extended g) {
    return Power2(GridIndex(g) * 5.0 / 10 + 0.5);
}

// The counterpart downward: gain 3 has index 3, so the result is 2 to the power 1, which is 2.
// There is no lower limit here; the zoom-out steps apply their own.
Extended NextGridGainDown(Extended g) {
    return Power2(GridIndex(g) * 5.0 / 10 - 0.5);
}

// A step beyond maxGain is refused, not cut to the limit: with a limit of 100, gain 64 goes to
// 90.5, and the next step, 128, returns none. The record length plays no part.
std::optional<THorView> ZoomInLeftFixed(int32_t, THorView v, Extended maxGain) {
    const Extended g = NextGridGainUp(v.rHorGain);
    if (g > maxGain) return std::nullopt;
    return THorView{g, v.lHorOffset};
}

std::optional<THorView> ZoomOutLeftFixed(int32_t L, THorView v) {
    // Past this test the divisor L - offset below is at least 1.
    if (v.lHorOffset >= L) return std::nullopt;
    Extended g = NextGridGainDown(v.rHorGain);
    // The smallest gain whose span, from the fixed left edge, still ends inside the record. With L
    // = 1000, offset 200 and gain 1.41 the grid gives 1, but 800 samples remain, so the gain
    // becomes 1.25.
    const Extended bound = static_cast<Extended>(L) / (static_cast<Extended>(L) - v.lHorOffset);
    if (g < bound) g = bound;
    return THorView{g, v.lHorOffset};
}

std::optional<THorView> ShiftRight(int32_t L, THorView v) {
    // A quarter of the visible span, the shift unit: L = 1000 at gain 2 gives 125 samples. At very
    // high gain it rounds to 0, and the step is then refused.
    const int64_t q = RoundClamped(L / (v.rHorGain * 4));
    if (q < 1) return std::nullopt;
    // The offset is first cut down to a multiple of q, so shifts land on a quarter-span grid: 130
    // becomes 125 and then 250.
    int64_t offset = Div(v.lHorOffset, q) * q + q;
    const int64_t span = RoundClamped(L / v.rHorGain);
    // The view may not run past the record end: with a span of 500 in 1000 samples the offset
    // stops at 500.
    if (L - span < offset) offset = L - span;
    return THorView{v.rHorGain, RoundClamped(static_cast<Extended>(offset))};
}

std::optional<THorView> ShiftLeft(int32_t L, THorView v) {
    const int64_t q = RoundClamped(L / (v.rHorGain * 4));
    if (q < 1) return std::nullopt;
    // Because of the same cut to the grid, one step can move more than q: with q = 125, offset 300
    // goes to 125 and offset 130 goes to 0.
    int64_t offset = Div(v.lHorOffset, q) * q - q;
    if (offset <= 0) offset = 0;
    return THorView{v.rHorGain, RoundClamped(static_cast<Extended>(offset))};
}

std::optional<THorView> ZoomOutRightFixed(int32_t L, THorView v) {
    Extended g = NextGridGainDown(v.rHorGain);
    // Gain 1 already shows the whole record, so zooming out ends there.
    if (g < 1.0L) g = 1.0L;
    const int64_t span = RoundClamped(L / v.rHorGain);
    // The number of samples the view gains. Taking it from the offset keeps the right edge: L =
    // 1000, gain 2, offset 400 ends at 900; the new gain 1.41 shows 707 samples, d is 207, and
    // offset 193 again ends at 900.
    const int64_t d = static_cast<int64_t>(RoundClamped(L / g)) - span;
    if (v.lHorOffset >= d)
        return THorView{g, RoundClamped(static_cast<Extended>(v.lHorOffset - d))};
    // Not one sample visible from the record start: no gain to keep the end.
    if (span + v.lHorOffset < 1) return std::nullopt;
    // The record start is reached before the full step. The view then starts at 0 and the gain is
    // fitted to the old right edge: gain 2 with offset 100 ends at 600, so the gain becomes 1000 /
    // 600 = 1.67, off the grid.
    return THorView{static_cast<Extended>(L) / static_cast<Extended>(span + v.lHorOffset), 0};
}

std::optional<THorView> ZoomInRightFixed(int32_t L, THorView v, Extended maxGain) {
    const Extended g = NextGridGainUp(v.rHorGain);
    if (g > maxGain) return std::nullopt;
    // Negative here, since the span shrinks, so subtracting it moves the offset right: from gain
    // 1.41 to 2 at L = 1000, d is 500 - 707 = -207 and offset 193 becomes 400, with the end kept
    // at 900.
    const int64_t d = static_cast<int64_t>(RoundClamped(L / g)) -
                      static_cast<int64_t>(RoundClamped(L / v.rHorGain));
    const int64_t offset = v.lHorOffset - d;
    return THorView{g, RoundClamped(static_cast<Extended>(offset))};
}

std::optional<int> TableStepIndex(std::span<const Extended> table, int itemCount,
                                  Extended setting) {
    const int n = std::min(itemCount, static_cast<int>(table.size()));
    if (n <= 0) return std::nullopt;
    // The last item stands for "no match" from the start, so a setting equal to the last entry and
    // a setting not in the table take the same path below.
    int index = n - 1;
    for (int i = 0; i < n; ++i)
        if (table[i] == setting) {
            index = i;
            break;
        }
    if (index != n - 1) return index;
    // The table must run from large to small for this to find the nearest larger entry. With 100,
    // 50, 20, 10, 0 and the setting 30, the search starts at 20 and stops at 50, index 1; a step
    // down then selects 20.
    for (int i = n - 3; i >= 0; --i)
        if (table[i] > setting) return i;
    return std::nullopt;
}

// The two keys work as a pair on one remembered value: from 0.1, key 0 remembers 0.1 and returns
// 0, W then returns -1 without touching the memory, and a second W brings back 0.1.
Extended ToggleTimeOut(Extended timeOut, Extended target, Extended& remembered) {
    const Extended other = target == 0 ? -1 : 0;
    if (timeOut == target) return remembered;
    if (timeOut == other) return target;
    remembered = timeOut;
    return target;
}

bool ChannelActiveIn(TMeasureMode mode, int ch) {
    // Also keeps the shift count below within 0 to 3.
    if (ch < 1 || ch > 4) return false;
    if (mode == mXY) return ch <= 2;
    // Apart from mXY, the mode is read as a bit mask in which bit ch - 1 stands for channel ch.
    return (static_cast<unsigned>(mode) >> (ch - 1) & 1U) != 0;
}

int ShownTimebaseView(int32_t recordLength, int32_t postSamples, Extended horGain,
                      int32_t horOffset) {
    const int preset = PresetView(recordLength, postSamples, horGain, horOffset);
    // The internal 0 for "no preset" becomes view 5, the user's own view in SelectTimebaseView.
    return preset == 0 ? 5 : preset;
}

int ShownTimebaseView(const TSettings& s) {
    return ShownTimebaseView(s.lRecordLength(), s.lPostSamples(), s.rHorGain(), s.lHorOffset());
}

// ------------------------------------------------------------ keys

void ScopeKeyDown(const TScoop2Context& c, uint16_t& Key, TShiftState Shift) {
    TSettings& s = *c.Settings;
    TScoop2Window& w = *c.Window;
    const TShiftState m = Shift & Modifiers;
    const bool none = m.Empty();
    const bool alt = m.Contains(ssAlt);
    const int count = c.Driver->nChannels;
    const int ch = KeyChannel(m);
    switch (Key) {
    case VK_SPACE:
        c.Driver->ForceTrigger();
        break;
    case VK_LEFT:
        if (none)
            HorShiftLeft(c);
        else if (m == TShiftState{ssAlt})
            HorZoomInLeftFixed(c);
        else if (m == TShiftState{ssCtrl})
            HorZoomOutRightFixed(c);
        break;
    case VK_UP:
        if (none) HorZoomInLeftFixed(c);
        break;
    case VK_RIGHT:
        if (none)
            HorShiftRight(c);
        else if (m == TShiftState{ssAlt})
            HorZoomOutLeftFixed(c);
        else if (m == TShiftState{ssCtrl})
            HorZoomInRightFixed(c);
        break;
    case VK_DOWN:
        if (none) HorZoomOutLeftFixed(c);
        break;
    case '0':
        // Both time-out keys pass the same remembered value, so either one can restore what the
        // other stored.
        s.SetrTrigTimeOut(ToggleTimeOut(s.rTrigTimeOut(), 0, *c.RememberedTimeOut));
        break;
    case 'W':
        s.SetrTrigTimeOut(ToggleTimeOut(s.rTrigTimeOut(), -1, *c.RememberedTimeOut));
        break;
    case '1':
    case '2':
    case '3':
    case '4': {
        const int n = Key - '0';
        // Alt blocks the digit, and a digit above the driver's channel count does nothing.
        if (!alt && count >= n) {
            ToggleReference(c, n);
            w.RefButtonClick();
        }
        break;
    }
    case 'R':
        if (!alt) {
            // For a channel the driver does not have, no button changes, but the click handler
            // still runs.
            if (ch <= count) ToggleReference(c, ch);
            w.RefButtonClick();
        }
        break;
    case 'A':
        s.SetCoupling(ch, 0);
        break;
    case 'D':
        s.SetCoupling(ch, 1);
        break;
    case 'E':
        s.SetbEnvelopeMode(!s.bEnvelopeMode());
        break;
    case 'I':
        s.SetInvert(ch, !s.GetInvert(ch));
        break;
    case 'O':
        if (w.OneShotButtonEnabled()) w.OneShotButtonClick();
        break;
    case 'P':
        if (m == TShiftState{ssCtrl} && c.Main->bPrinterAvailable) w.PrintButtonClick();
        break;
    case 'S':
        w.HoldRunButtonClick();
        break;
    case 'T':
        // Back to the whole record from its first sample; the gain and offset are set as a pair
        // before the redraw.
        s.DisableNotification();
        s.SetlHorOffset(0);
        s.SetrHorGain(1.0);
        s.EnableNotification();
        w.DrawMeasurement();
        break;
    case 'X':
        if (count >= 2) s.SetmMeasureMode(mXY);
        break;
    case 'Y':
        // Has an effect only in XY mode; any other mode is left as it is.
        if (s.mMeasureMode() == mXY) s.SetmMeasureMode(mCh12);
        break;
    case VK_F1:
        Application.HelpJump("OscilloscopeTag");
        break;
    case VK_F3:
    case VK_F4:
    case VK_F11:
    case VK_F12:
        if (none) TableStep(c, Key == VK_F3 || Key == VK_F4, Key == VK_F3 || Key == VK_F11);
        break;
    case VK_F5:
    case VK_F6:
        // With more than two channels F5 and F6 serve them all, the modifiers choosing the
        // channel. With one or two, F5 and F6 belong to channel 1 and F7 and F8 to channel 2, and
        // a modifier disables them.
        if (count > 2)
            RangeStep(c, ch, Key == VK_F5);
        else if (none)
            RangeStep(c, 1, Key == VK_F5);
        break;
    case VK_F7:
    case VK_F8:
        if (count <= 2 && none) RangeStep(c, 2, Key == VK_F7);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ zoom and shift

void HorZoomInLeftFixed(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    ApplyGain(s, ZoomInLeftFixed(s.lRecordLength(), LiveView(s), c.Window->ScrollBarMaxGain()));
}

void HorZoomOutLeftFixed(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    ApplyGain(s, ZoomOutLeftFixed(s.lRecordLength(), LiveView(s)));
}

void HorShiftRight(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    // A shift leaves the gain alone, so only the offset is written.
    if (auto v = ShiftRight(s.lRecordLength(), LiveView(s))) s.SetlHorOffset(v->lHorOffset);
}

void HorShiftLeft(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    if (auto v = ShiftLeft(s.lRecordLength(), LiveView(s))) s.SetlHorOffset(v->lHorOffset);
}

void HorZoomOutRightFixed(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    if (auto v = ZoomOutRightFixed(s.lRecordLength(), LiveView(s))) ApplyViewBracketed(s, *v);
}

void HorZoomInRightFixed(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    if (auto v = ZoomInRightFixed(s.lRecordLength(), LiveView(s), c.Window->ScrollBarMaxGain()))
        ApplyViewBracketed(s, *v);
}

// ------------------------------------------------------------ zoom history

void ZoomBoxFinished(const TScoop2Context& c, TObject*) {
    TSettings& s = *c.Settings;
    TScoop2Window& w = *c.Window;
    TScopeViewState& view = *c.View;
    const int count = std::min<int>(c.Driver->nChannels, 4);
    // Entry 0 is never overwritten here: zooms fill entries 1 to 9. With the history full, further
    // zooms are applied but not recorded, and undo then returns to the view before the ninth
    // recorded one.
    if (view.nZoomHistoryIndex < 9) {
        ++view.nZoomHistoryIndex;
        TScopeView& e = view.ZoomHistory[view.nZoomHistoryIndex];
        for (int n = 1; n <= count; ++n) {
            e.rGain[n] = s.GetGain(n);
            e.rOffset[n] = s.GetOffset(n);
        }
        e.rHorGain = s.rHorGain();
        e.lHorOffset = s.lHorOffset();
    }
    EnableUndo(c, view.nZoomHistoryIndex);
    w.HideZoomBox();
    const TZoomResult zoom = w.ZoomBoxResult();
    // The box gives a start time relative to the trigger, while the offset counts from the record
    // start, so the samples before the trigger are added. A start of -0.001 s at 100000 samples
    // per second is -100; with 500 samples before the trigger the offset is 400.
    const int32_t offset =
        RoundClamped(zoom.rZoomStart * s.rSampleFrequency() +
                     (static_cast<Extended>(s.lRecordLength()) - s.lPostSamples()));
    const Extended maxGain = *c.MaxVerticalGain;
    s.DisableNotification();
    for (int n = 1; n <= count; ++n) {
        // Channels outside the measure mode keep their gain and offset.
        if (!ChannelActiveIn(s.mMeasureMode(), n)) continue;
        const Extended gain = zoom.rZoomGain[n];
        if (gain <= maxGain) {
            s.SetGain(n, gain);
            s.EnableNotification();
            s.SetOffset(n, zoom.rZoomOffset[n]);
        } else {
            // A gain above the limit is cut, and the offset is reduced in the same ratio to suit
            // the smaller gain: at half the wanted gain, an offset of 3 becomes 1.5.
            s.SetGain(n, maxGain);
            s.EnableNotification();
            s.SetOffset(n, maxGain / gain * zoom.rZoomOffset[n]);
        }
    }
    s.EnableNotification();
    const bool xy = s.mMeasureMode() == mXY;
    // In XY mode the box does not change the time base; a new measurement is started at the end
    // instead.
    if (!xy) {
        s.SetrHorGain(zoom.rZoomHorGain);
        s.SetlHorOffset(offset);
        s.EnableNotification();
    }
    w.BringMemoPaintBoxToFront();
    w.SetZoomButtonDown(false);
    if (xy) c.Driver->StartMeasuring();
}

void UndoZoom(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    TComponent* from = c.Window->UndoZoomPopupComponent();
    if (!from) return;
    const int count = std::min<int>(c.Driver->nChannels, 4);
    // Works on the history and index passed by reference, so the recorder's own index moves when
    // its view is undone. From index 2, entry 2 is restored and the item stays enabled; the next
    // undo restores entry 1, and index 0 disables it.
    auto undoScope = [&](TScopeZoomHistory& history, int32_t& index) {
        const TScopeView e = history[index];
        for (int n = 1; n <= count; ++n) {
            s.SetGain(n, e.rGain[n]);
            s.SetOffset(n, e.rOffset[n]);
        }
        s.SetrHorGain(e.rHorGain);
        s.SetlHorOffset(e.lHorOffset);
        if (index > 0) --index;
        EnableUndo(c, index);
    };
    if (from == c.Window->ZoomButton()) {
        undoScope(c.View->ZoomHistory, c.View->nZoomHistoryIndex);
    } else if (c.Recorder && from == RecorderPeerOf(c.Recorder).ZoomButton) {
        const TRecorderPeer recorder = RecorderPeerOf(c.Recorder);
        undoScope(*recorder.ZoomHistory, *recorder.ZoomHistoryIndex);
    } else if (c.SpectrumWindow && from == SpectrumPeerOf(c.SpectrumWindow).ZoomButton) {
        // The spectrum window undoes its own step and returns the index that is left, which
        // decides the popup item as for the others.
        EnableUndo(c, UndoSpectrumZoomStep(c.SpectrumWindow, s, count));
    }
}

// ------------------------------------------------------------ time-base views

void SelectTimebaseView(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    TScoop2Window& w = *c.Window;
    TScopeViewState& v = *c.View;
    // The presets below write the pre-trigger as 50, 0 or 100 percent, so the kind has to be
    // percentage before any value is set or the user's value is read.
    s.SetptPreTrigKind(ptPercentage);
    int32_t tag = w.TimebaseViewTag();
    // The views run in a cycle from 1 to 5 and back to 1.
    if (tag >= 5)
        tag = 1;
    else
        ++tag;
    w.SetTimebaseViewTag(tag);
    const int32_t L = s.lRecordLength();
    // Only a view that is no preset is kept as the user's. Stepping through the presets therefore
    // does not overwrite it, and view 5 can bring it back.
    if (PresetView(L, s.lPostSamples(), s.rHorGain(), s.lHorOffset()) == 0) {
        v.lUserHorOffset = s.lHorOffset();
        v.rUserHorGain = s.rHorGain();
        v.rUserPreTrigValue = s.rPreTrigValue();
    }
    s.DisableNotification();
    if (tag == 1) {
        // The offset goes to 0 before the gain changes and to the middle only afterwards, so the
        // new gain never meets the old offset.
        s.SetlHorOffset(0);
        s.SetrHorGain(2.0);
        s.SetlHorOffset(L / 2);
        s.SetrPreTrigValue(50.0);
    } else if (tag <= 4) {
        s.SetlHorOffset(0);
        s.EnableNotification();
        s.DisableNotification();
        s.SetrHorGain(1.0);
        s.SetrPreTrigValue(tag == 2 ? 50.0 : tag == 3 ? 0.0 : 100.0);
    } else {
        s.SetrHorGain(v.rUserHorGain);
        s.EnableNotification();
        s.DisableNotification();
        s.SetlHorOffset(v.lUserHorOffset);
        s.SetrPreTrigValue(v.rUserPreTrigValue);
    }
    // The tag does not keep the view just chosen: until it is set again to the view shown, another
    // call would count from 0 and choose view 1.
    w.SetTimebaseViewTag(0);
    s.EnableNotification();
    w.DrawMeasurement();
}

// ------------------------------------------------------------ clicks

void NoteDisplayClickArea(const TScoop2Context& c, int X, int) {
    TScoop2Window& w = *c.Window;
    // Both comparisons are strict and leave out the symbols' width: with the graph at 50 and a
    // symbol 8 wide, X = 41 is area 1 and X = 42 is still 0.
    int32_t area = 0;
    if (X < w.GraphLeft() - w.TrigSymbolWidth(1))
        area = 1;
    else if (X > w.GraphLeft() + w.GraphWidth() + w.TrigSymbolWidth(2))
        area = 2;
    w.SetClickArea(area);
}

void ToggleChannelByDoubleClick(const TScoop2Context& c, TObject* Sender) {
    if (c.Driver->nChannels <= 1) return;
    TSettings& s = *c.Settings;
    TScoop2Window& w = *c.Window;
    // Used only when the sender is neither axis; a click on an axis decides the channel by itself.
    const int32_t area = w.ClickArea();
    int channel = 0;
    if (Sender && Sender == w.VertAxis(1))
        channel = 1;
    else if (Sender && Sender == w.VertAxis(2))
        channel = 2;
    else if (area == 1)
        channel = 1;
    else if (area == 2)
        channel = 2;
    const TMeasureMode mode = s.mMeasureMode();
    // One of the two channels always stays on: switching off the only active one just sets the
    // same mode again. Modes other than mCh1, mCh2 and mCh12 are not changed.
    if (channel == 1) {
        if (mode == mCh2)
            s.SetmMeasureMode(mCh12);
        else if (mode == mCh12)
            s.SetmMeasureMode(mCh2);
        else if (mode == mCh1)
            s.SetmMeasureMode(mCh1);
    } else if (channel == 2) {
        if (mode == mCh1)
            s.SetmMeasureMode(mCh12);
        else if (mode == mCh12)
            s.SetmMeasureMode(mCh1);
        else if (mode == mCh2)
            s.SetmMeasureMode(mCh2);
    }
    // The area is used up, so a later double click cannot act on an old press.
    w.SetClickArea(0);
    if (channel == 0) return;
    // Trace visibility follows the new mode: an inactive channel is hidden, an active one is shown
    // only if its own show flag is set.
    switch (s.mMeasureMode()) {
    case mCh1:
        w.SetTraceVisible(1, s.GetShowChannel(1));
        w.SetTraceVisible(2, false);
        break;
    case mCh2:
        w.SetTraceVisible(1, false);
        w.SetTraceVisible(2, s.GetShowChannel(2));
        break;
    case mCh12:
        w.SetTraceVisible(1, s.GetShowChannel(1));
        w.SetTraceVisible(2, s.GetShowChannel(2));
        break;
    case mXY:
        // The XY figure is drawn in slot 1; it follows channel 2's flag.
        w.SetTraceVisible(1, s.GetShowChannel(2));
        break;
    default:
        break;
    }
    w.RefreshDisplay();
}

// ------------------------------------------------------------ automatic set-up

void ToggleAutoSetup(const TScoop2Context& c) {
    TSettings& s = *c.Settings;
    TAutoSetupState& a = *c.AutoSetup;
    if (!a.bAutoSetupActive) {
        c.Window->SetAutoSetupButtonDown(true);
        a.bAutoSetupStepping = true;
        a.bAutoSetupActive = true;
        // The time-out and pre-trigger have to be saved before the lines below replace them,
        // because the stop branch reads them from this record.
        a.rSavedTrigTimeOut = s.rTrigTimeOut();
        SaveAutoSetupPreTrigger(a, s);
        s.SetamAcquisitionMode(amContinuous);
        s.SetTrigLevel(1, 0.0);
        s.SetTrigLevel(2, 0.0);
        s.SetAutoRanging(1, true);
        s.SetAutoRanging(2, true);
        s.SetrSampleFrequency(c.Driver->bDoubleRate ? 2 * c.Driver->rMaxSampleFreq
                                                    : c.Driver->rMaxSampleFreq);
        s.SetrTrigTimeOut(0);
        // When only channel 1 or only channel 2 is measured, the trigger source has to be that
        // channel, or the trigger would depend on a signal that is not acquired.
        if (s.mMeasureMode() == mCh1 && s.tsTriggerSource() != tsCh1)
            s.SettsTriggerSource(tsCh1);
        else if (s.mMeasureMode() == mCh2 && s.tsTriggerSource() != tsCh2)
            s.SettsTriggerSource(tsCh2);
        switch (s.tsTriggerSource()) {
        case tsCh1:
        case tsCh2:
        case tsCh3:
        case tsCh4:
            // Turns the source into a channel number, tsCh1 giving 1; this relies on the four
            // channel sources having consecutive values.
            s.SetTrigLevelKind(static_cast<int>(s.tsTriggerSource()) - tsCh1 + 1, 1);
            break;
        case tsAnd:
        case tsOr:
        case tsXor:
            s.SetTrigLevelKind(1, 1);
            s.SetTrigLevelKind(2, 1);
            break;
        default:
            break;
        }
    } else {
        // Stopping puts back the saved values before it clears the flags. The acquisition mode,
        // trigger levels, auto ranging and sample frequency chosen at the start are not set back
        // in this branch.
        s.SetrTrigTimeOut(a.rSavedTrigTimeOut);
        RestoreAutoSetupPreTrigger(a, s);
        a.bAutoSetupStepping = false;
        a.bAutoSetupActive = false;
        s.SetTrigLevelKind(1, 0);
        s.SetTrigLevelKind(2, 0);
    }
}

} // namespace kardeno
