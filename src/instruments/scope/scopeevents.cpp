// The oscilloscope window's tool-bar and component events. Almost every
// handler only writes the live settings; the launcher's settings handler then
// runs ApplySettings and UpdateControls. File and print commands run between
// StopMeasuring and StartMeasuring, restarted however the dialog ended.
#include "components/scrolbar.h"
#include "components/trigpos.h"
#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/drawing.h"
#include "instruments/shared/peers.h"
#include "instruments/shared/scopeview.h"
#include "menucore/menucore.h"
#include "platform/sysutils.h"

#include <exception>

namespace kardeno {

namespace {

// Null while there are no launcher services, so handlers test the result before they write. They
// fetch it afresh on each event and do not keep it.
TSettings* Live() {
    TLauncherServices* l = MenuContext.Services();
    return l ? l->Setting : nullptr;
}

// A file or print command: the instruments measure while its dialog is
// open, what it does then stops the polling, and the polling is on again
// afterwards, also when the command throws.
template <class F> void ThenRestartPolling(F&& run) {
    // Taken before the command runs, so the driver that is restarted is the one that was present
    // at the start. Without a driver the command still runs and nothing is restarted.
    TKX520* d = MenuContext.Driver();
    struct TRestart {
        TKX520* driver;
        ~TRestart() {
            if (driver) driver->StartMeasuring();
        }
    } restart{d};
    run();
}

// A settings bracket: one report at its end.
struct TQuiet {
    TSettings& s;
    // Used as a local: the destructor lets the notification through on an early return or a throw
    // as well. Where a handler draws afterwards, the bracket must close first, so that the report
    // comes before the drawing.
    explicit TQuiet(TSettings& settings) : s(settings) { s.DisableNotification(); }
    ~TQuiet() { s.EnableNotification(); }
};

// Finds the channel by comparing pointers instead of reading Tag, because the full-view buttons
// use Tag for their current view. A sender outside the four gives 0, which callers take as no
// channel.
int ButtonChannel(TObject* sender, const TBoundedArray<TSpeedButton*, 1, 4>& buttons) {
    for (int n = 1; n <= 4; ++n)
        if (sender == buttons[n]) return n;
    return 0;
}

// A null sender, an object that is no component, and a Tag outside 1 to 4 all give 0, so a handler
// can use any other result as a channel index without a further check.
int TagOf(TObject* sender) {
    auto* c = dynamic_cast<TComponent*>(sender);
    const int tag = c ? int(c->Tag()) : 0;
    return tag >= 1 && tag <= 4 ? tag : 0;
}

} // namespace

TScopeCursorContext TScope::CursorContext() {
    TScopeCursorContext c;
    c.Settings = Live();
    c.Driver = MenuContext.Driver();
    c.Cursors = Display->Cursors;
    c.ValuesWindow = ValuesWindow;
    c.ScrollBar = SizableScrollBar1;
    // These three go in by address, so that the cursor routines can change the window's own
    // fields. The context is built anew for each call and must not outlive the window.
    c.nValuesChannel = &nValuesChannel;
    c.lTimeCursorLeft = &lTimeCursorLeft;
    c.lTimeCursorRight = &lTimeCursorRight;
    return c;
}

void TScope::WireEvents() {
    // Buttons that stay down, each in a group of its own.
    auto toggle = [](TSpeedButton* b, int group) {
        b->SetGroupIndex(group);
        b->SetAllowAllUp(true);
    };
    for (int n = 1; n <= 4; ++n) {
        // No two buttons may share a group number, or pressing one would release the other. The
        // five rows take 41 to 44, 45 to 48, 49 to 52, 53 to 56 and 57 to 60, which is why the
        // single buttons start at 61.
        toggle(AutoBtns[n], 40 + n);
        toggle(InvertBtns[n], 44 + n);
        toggle(CouplingBtns[n], 48 + n);
        toggle(ProbeGainBtns[n], 52 + n);
        toggle(RefButtons[n], 56 + n);
    }
    toggle(OneShotButton, 61);
    toggle(EnvelopeButton, 62);
    toggle(AverageButton, 63);
    toggle(InterpolationButton, 64);
    auto on = [this](TSpeedButton* b, void (TScope::*handler)(TObject*)) {
        // The window and the member pointer are captured by value, so the closure stays usable
        // after this routine returns, for as long as the window exists.
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    for (int n = 1; n <= 4; ++n) {
        on(AutoBtns[n], &TScope::AutoButtonClick);
        on(InvertBtns[n], &TScope::InvertButtonClick);
        on(CouplingBtns[n], &TScope::CouplingButtonClick);
        on(FullViewBtns[n], &TScope::FullViewButtonClick);
        on(ProbeGainBtns[n], &TScope::ProbeGainBtnClick);
        on(ShowButtons[n], &TScope::ShowChButtonClick);
        on(RefButtons[n], &TScope::RefButtonClick);
    }
    on(HoldRunButton, &TScope::HoldRunButtonClick);
    on(OneShotButton, &TScope::OneShotButtonClick);
    on(TimebaseFullViewButton, &TScope::TimebaseFullViewButtonClick);
    on(TriggerButton, &TScope::TriggerButtonClick);
    on(MathButton, &TScope::MathButtonClick);
    on(CopyToRefButton, &TScope::CopyToRefButtonClick);
    on(ReadWavButton, &TScope::ReadWavButtonClick);
    on(SaveWavButton, &TScope::SaveWavButtonClick);
    on(PrintButton, &TScope::PrintButtonClick);
    on(ZoomButton, &TScope::ZoomButtonClick);
    on(CommentButton, &TScope::CommentButtonClick);
    on(EnvelopeButton, &TScope::EnvelopeButtonClick);
    on(AverageButton, &TScope::AverageButtonClick);
    on(InterpolationButton, &TScope::InterpolationButtonClick);
    on(AutoSetupButton, &TScope::AutoSetupButtonClick);

    // The display and the scroll bar share one pair of adjust handlers, which compare the sender's
    // pointer to decide whether measuring is held.
    Display->OnStartAdjust = [this](TObject* s) { StartAdjust(s); };
    Display->OnStopAdjust = [this](TObject* s) { StopAdjust(s); };
    SizableScrollBar1->OnStartAdjust = [this](TObject* s) { StartAdjust(s); };
    SizableScrollBar1->OnStopAdjust = [this](TObject* s) { StopAdjust(s); };
    SizableScrollBar1->OnChange = [this](TObject* s) { SizableScrollBar1Change(s); };
    SizableScrollBar1->OnDblClick = [this](TObject* s) { SizableScrollBar1DblClick(s); };
    TriggerPosBar1->OnChange = [this](TObject* s) { TriggerPosBar1Change(s); };
    Display->OnVertAxisChange = [this](TObject* s) { DisplayVertAxisChange(s); };
    Display->OnTrigChange = [this](TObject* s) { DisplayTrigChange(s); };
    Display->OnCursorsChange = [this](TObject* s) { CursorsChange(s); };
    Display->OnStartZoom = [this](TObject* s) { DisplayStartZoom(s); };
    Display->OnStopZoom = [this](TObject* s) { StopZoom(s); };
    Display->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DisplayMouseDown(s, b, sh, x, y);
    };
    Display->OnDblClick = [this](TObject* s) { DisplayDblClick(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

// The adapters reach the buttons through this: each button's own handler.
void TScope::ToolButtonClick(TObject* Sender) {
    auto* b = dynamic_cast<TSpeedButton*>(Sender);
    // Runs what WireEvents bound, with the button as sender. Down is not touched here, so a
    // handler that reads Down() sees whatever state the caller left. Other senders, and buttons
    // without a handler, are ignored.
    if (b && b->OnClick) b->OnClick(Sender);
}

void TScope::AutoButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = TagOf(Sender);
    // The new state comes from the settings, not from Down; UpdateControls then sets the button
    // and its caption from the stored value.
    if (s && n) s->SetAutoRanging(n, !s->GetAutoRanging(n));
}

void TScope::InvertButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = TagOf(Sender);
    if (!s || !n) return;
    s->SetInvert(n, !s->GetInvert(n));
    DrawMeasurement();
}

void TScope::CouplingButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = TagOf(Sender);
    // 0 turns into 1 and any other value into 0. UpdateControls shows the button down for 0.
    if (s && n) s->SetCoupling(n, s->GetCoupling(n) == 0 ? 1 : 0);
}

void TScope::FullViewButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = ButtonChannel(Sender, FullViewBtns);
    if (!s || !n) return;
    TSpeedButton* b = FullViewBtns[n];
    // The button's Tag is the view now shown, so it must be read before it is reset below.
    const int32_t next = NextChannelView(b->Tag());
    const Extended O = s->GetOffset(n);
    const Extended G = s->GetGain(n);
    const Extended R = s->GetSensitivity(n);
    // Tag 4 is the look of values that the default branch restores. They are saved before the step
    // to another view overwrites them, and the look is worked out from the live values, not from
    // the button.
    if (ChannelViewLook(O, G, R).Tag == 4) {
        rUserOffset[n] = O;
        rUserGain[n] = G;
    }
    {
        // Offset and gain change as a pair, so the refresh must not run between the two setters
        // with a half-changed view.
        TQuiet quiet(*s);
        switch (next) {
        case 1:
            s->SetOffset(n, 0);
            s->SetGain(n, 1);
            break;
        case 2:
            // The views at gain 0.5 shift by half the range: with R at 8 this one sets the offset
            // to 4 and the next one to -4.
            s->SetOffset(n, R * 0.5);
            s->SetGain(n, 0.5);
            break;
        case 3:
            s->SetOffset(n, -R * 0.5);
            s->SetGain(n, 0.5);
            break;
        // Brings back the offset and gain this channel had when it was last left with Tag 4.
        default:
            s->SetOffset(n, rUserOffset[n]);
            s->SetGain(n, rUserGain[n]);
            break;
        }
        // UpdateControls renews Tag, glyph and hint from the new values.
        b->SetTag(0);
    }
    // Outside the bracket, so the components already have the new offset and gain when the traces
    // are drawn.
    DrawMeasurement();
}

void TScope::ProbeGainBtnClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = TagOf(Sender);
    if (!s || !n) return;
    s->SetProbeX10(n, !s->GetProbeX10(n));
    // The setting is switched first, so that the launcher applies the probe gain with the new
    // value in place.
    if (TLauncherServices* l = MenuContext.Services()) l->ApplyProbeGain(n);
    // Read back from the settings, so the button shows what is stored after the launcher call,
    // whatever the click did to it.
    ProbeGainBtns[n]->SetDown(s->GetProbeX10(n));
}

void TScope::ShowChButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = ButtonChannel(Sender, ShowButtons);
    // Here Down is the input: the button has already changed when its click handler runs, and the
    // setting follows it.
    if (s && n) s->SetShowChannel(n, ShowButtons[n]->Down());
}

void TScope::HoldRunButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    // One-shot counts as not running, so a click in that mode starts continuous measuring and does
    // not go to hold. The hints are the same two that UpdateControls chooses.
    if (s->amAcquisitionMode() == amContinuous) {
        s->SetamAcquisitionMode(amHold);
        HoldRunButton->SetHint(AppTextOrEmpty(24598));
    } else {
        s->SetamAcquisitionMode(amContinuous);
        HoldRunButton->SetHint(AppTextOrEmpty(24487));
    }
}

void TScope::OneShotButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    if (s->amAcquisitionMode() == amOneShot) {
        // A second click would let the button up, since its group allows that. The mode has not
        // changed, so the button is pressed again and the setting is not written.
        OneShotButton->SetDown(true);
        return;
    }
    s->SetamAcquisitionMode(amOneShot);
    OneShotButton->SetDown(true);
    // The spectrum window's one-shot button is kept in step; it may be absent, hence the test.
    if (TSpeedButton* b = SpectrumPeerOf(MenuContext.Spectrum).OneShotButton) b->SetDown(true);
}

void TScope::TimebaseFullViewButtonClick(TObject*) {
    if (!MenuContext.Services() || !MenuContext.Driver()) return;
    SelectTimebaseView(Scoop2Context());
}

void TScope::TriggerButtonClick(TObject*) {
    // The button's lower right corner in screen coordinates, where the menu opens.
    const TPoint p =
        TriggerButton->ClientToScreen({TriggerButton->Width(), TriggerButton->Height()});
    TriggerMenu->Popup(p.X, p.Y);
}

void TScope::MathButtonClick(TObject*) {
    const TPoint p = MathButton->ClientToScreen({MathButton->Width(), MathButton->Height()});
    MathMenu->Popup(p.X, p.Y);
}

void TScope::CopyToRefButtonClick(TObject*) {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    l->CopyToReference(1);
    const TKX520* d = MenuContext.Driver();
    // A file's record, or a missing instrument, means no new measurement will bring the reference
    // onto the screen, so the held record is drawn here. A null driver counts as no instrument.
    if (l->bRecordFromFile || !d || !d->bInstrumentFound) DrawMeasurement();
    Display->RefreshDisplay();
}

void TScope::RefButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    // One bit per reference, built from all four buttons, whichever was clicked. With 1 and 3 down
    // the mode is 1 + 4 = 5; ApplySettings takes the bits apart in the same order.
    unsigned mode = 0;
    for (int n = 1; n <= 4; ++n)
        if (RefButtons[n]->Down()) mode |= 1U << (n - 1);
    s->SetrmReferenceMode(static_cast<TReferenceMode>(mode));
}

void TScope::ReadWavButtonClick(TObject*) {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    ThenRestartPolling([&] {
        if (l->asApplicationSetting->bReadCurrentSignals()) {
            l->OpenDataFileDialog(1, l->Setting->mMeasureMode(), l->Setting->rmReferenceMode());
            // Leaves only the lambda; the polling restart still follows.
            return;
        }
        const TKX520* d = MenuContext.Driver();
        // Without a driver the count passed is 0. If no modes come back for the count, no dialog
        // opens, yet the polling is still restarted.
        if (const auto modes = ReadModesForChannels(d ? d->nChannels : 0))
            l->OpenDataFileDialog(1, modes->Channels, modes->References);
    });
}

void TScope::SaveWavButtonClick(TObject*) {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    ThenRestartPolling([&] { l->SaveDataFileDialog(1); });
}

void TScope::PrintButtonClick(TObject*) {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    ThenRestartPolling([&] { l->PrintHardcopy(1); });
}

void TScope::ZoomButtonClick(TObject*) {
    TZoomBox& zoom = *Display->ZoomBox;
    if (ZoomButton->Down()) {
        zoom.SetVisible(true);
        zoom.BringToFront();
        zoom.SetCursor(TCursor(2));
        return;
    }
    // The counterpart of DisplayStartZoom, which stops the polling in XY mode: putting the zoom
    // box away starts it again.
    TSettings* s = Live();
    if (s && s->mMeasureMode() == mXY)
        if (TKX520* d = MenuContext.Driver()) d->StartMeasuring();
    zoom.SetVisible(false);
    // Showing the zoom box put it on top, so the measuring cursors are raised again once it is
    // hidden.
    Display->Cursors->BringToFront();
    zoom.SetCursor(crDefault);
}

void TScope::CommentButtonClick(TObject*) {
    TCommentMemoComponent* memos = Display->MemoComponent;
    TLauncherServices* l = MenuContext.Services();
    if (!memos) return;
    TCommentMemo* m = memos->AddMemo(Display->MemoPaintBox);
    // The template is copied before the caption is cleared below, so its text does not stay in the
    // new memo.
    if (Display->TemplateMemo) m->CopyFrom(Display->TemplateMemo);
    const TLanguage language = l ? l->asApplicationSetting->lAppLanguage() : lEnglish;
    // The count serves as the index of the newest memo, and the same number goes into its first
    // line.
    if (TCommentMemo* last = memos->GetMemo(memos->MemoCount())) {
        last->Caption()->Clear();
        // When no line is available for the language and number, the memo stays empty but is still
        // shown.
        if (const auto line = NewMemoLine(language, int(memos->MemoCount())))
            last->Caption()->Add(*line);
        last->SetVisible(true);
    }
    Display->MemoPaintBox->SetVisible(true);
    Display->MemoPaintBox->SetEnabled(true);
    Display->GraphDisplay->SetPopupMenu(nullptr);
    Display->MemoPaintBox->Repaint();
}

void TScope::EnvelopeButtonClick(TObject*) {
    if (TSettings* s = Live()) s->SetbEnvelopeMode(EnvelopeButton->Down());
}

void TScope::AverageButtonClick(TObject*) {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    TSettings& s = *l->Setting;
    // The setter may notify at once and run the refresh, so the next line reads the stored number
    // again.
    s.SetnAveragingNumber(AverageButton->Down() ? l->nScopeAveragingIndex : 0);
    // With an averaging index of 0 pressing the button averages nothing, so it does not stay down.
    if (s.nAveragingNumber() == 0) AverageButton->SetDown(false);
}

void TScope::InterpolationButtonClick(TObject*) {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    TApplicationSettings& a = *l->asApplicationSetting;
    if (a.itScopeInterpolation() == itNone) return;
    // The next step depends on the setting and on the Tag left by the previous click, so both are
    // stored again below.
    const TInterpolationClick next =
        InterpolationClick(a.itScopeInterpolation(), InterpolationButton->Tag());
    InterpolationButton->SetTag(next.Tag);
    a.SetitScopeInterpolation(next.Setting);
    InterpolationButton->SetDown(next.Setting != itStep);
    // This choice lives in the application settings, not in the live settings, so the handler
    // draws the traces itself.
    DrawMeasurement();
}

void TScope::AutoSetupButtonClick(TObject*) {
    if (!MenuContext.Services() || !MenuContext.Driver()) return;
    ToggleAutoSetup(Scoop2Context());
}

void TScope::StartAdjust(TObject* Sender) {
    TSettings* s = Live();
    if (!s) return;
    // Tested before the hold below is set: an adjustment that begins in continuous mode does not
    // switch the timer on.
    if (s->amAcquisitionMode() != amContinuous) Timer1->SetEnabled(true);
    if ((Sender == Display || Sender == SizableScrollBar1) &&
        HoldsDuringAdjust(s->lRecordLength())) {
        // Must be saved before the hold is written, as StopAdjust puts this mode back.
        amModeBeforeAdjust = s->amAcquisitionMode();
        s->SetamAcquisitionMode(amHold);
    }
}

void TScope::StopAdjust(TObject* Sender) {
    TSettings* s = Live();
    Timer1->SetEnabled(false);
    if (!s) return;
    // The same test as in StartAdjust, so the saved mode is restored only for an adjustment that
    // held the measuring. The two conditions must stay alike.
    if ((Sender == Display || Sender == SizableScrollBar1) && HoldsDuringAdjust(s->lRecordLength()))
        s->SetamAcquisitionMode(amModeBeforeAdjust);
}

void TScope::Timer1Timer(TObject*) {
    TSettings* s = Live();
    // UpdateControls calls this directly as well as the timer. In continuous mode it returns with
    // bRedrawPending still set, so the request made by ApplySettings is kept.
    if (!s || s->amAcquisitionMode() == amContinuous || !bRedrawPending) return;
    // A pending refresh draws only if the settings ask for it; the request is cleared either way,
    // so later ticks do nothing until ApplySettings sets it again.
    if (s->bScopeRedrawNeeded()) {
        DrawMeasurement();
        s->SetScopeRedrawNeeded(false);
    }
    bRedrawPending = false;
}

void TScope::SizableScrollBar1Change(TObject*) {
    TSettings* s = Live();
    if (!s || FShowingHeldTimeBase) return;
    {
        // Gain and offset are reported together, and the block ends before the drawing, so the
        // traces are drawn with both in place.
        TQuiet quiet(*s);
        s->SetrHorGain(SizableScrollBar1->rGain());
        s->SetlHorOffset(SizableScrollBar1->nPosition());
    }
    DrawMeasurement();
}

void TScope::SizableScrollBar1DblClick(TObject*) {
    // The Tag is set before the button's own handler is called, so the double click goes through
    // the same checks and the same view selection as a click.
    TimebaseFullViewButton->SetTag(5);
    TimebaseFullViewButtonClick(TimebaseFullViewButton);
}

void TScope::TriggerPosBar1Change(TObject*) {
    TSettings* s = Live();
    if (!s || FShowingHeldTimeBase) return;
    // The kind, its value and the post-trigger samples describe one trigger position, so they are
    // reported as one change when the handler returns.
    TQuiet quiet(*s);
    s->SetptPreTrigKind(TriggerPosBar1->ptPreTrigKind());
    s->SetrPreTrigValue(TriggerPosBar1->rPreTrigValue());
    s->SetlPostSamples(TriggerPosBar1->lPostSamples);
}

void TScope::DisplayVertAxisChange(TObject* Sender) {
    TSettings* s = Live();
    if (!s) return;
    int n = 0;
    for (int k = 1; k <= 4; ++k)
        if (Sender == Display->VerticalAxis(k)) n = k;
    // In XY mode channel 1 lies on the horizontal axis, so a change there counts as channel 1. Any
    // other unknown sender leaves n at 0 and is dropped.
    const bool horizontal = Sender == Display->HorAxis;
    if (horizontal) n = 1;
    if (n == 0) return;
    // The axis shows the record's range and offset.
    const Extended shown = RecordSettings().GetOffset(n);
    TQuiet quiet(*s);
    // The axis gives its offset in the record's terms, while the settings may already hold another
    // offset or range. Both sets go into the conversion, and the live ones are read before
    // SetOffset replaces them.
    auto live = [&](Extended offset, Extended range) {
        return AxisOffsetToLive(offset, range, shown, s->GetOffset(n), s->GetSensitivity(n));
    };
    if (s->mMeasureMode() == mXY && n == 1) {
        const THorizontalAxis& a = *Display->HorAxis;
        s->SetOffset(1, live(a.rOffset(), a.rSensitivity()));
        s->SetGain(1, a.rGain());
    } else {
        const TVerticalAxis& a = *Display->VerticalAxis(n);
        s->SetOffset(n, live(a.rOffset(), a.rSensitivity()));
        s->SetGain(n, a.rGain());
    }
}

void TScope::DisplayTrigChange(TObject* Sender) {
    TSettings* s = Live();
    if (!s) return;
    // Symbols beyond the instrument's channels are not looked at, and four is the upper limit of
    // the arrays.
    const int count = std::min(ChannelCount(), 4);
    for (int n = 1; n <= count; ++n) {
        TTrigSymbol* t = Display->TrigSymbol(n);
        if (Sender != t) continue;
        TQuiet quiet(*s);
        // The kind is shared by all channels, while level and hysteresis belong to the symbol's
        // own channel. Both are stored as values and as raw steps, within one report, so the pairs
        // do not drift apart.
        s->SettkTriggerKind(t->Kind());
        s->SetTrigLevel(n, t->rLevel());
        s->SetTrigLevelRaw(n, t->lLevelSteps);
        s->SetTrigHysteresis(n, t->rHysteresis());
        s->SetTrigHystRaw(n, t->lHystSteps);
        return;
    }
}

void TScope::CursorsChange(TObject*) {
    TSettings* s = Live();
    // The cursors of a window not shown yet stand nowhere the user chose:
    // their change (a resize at creation) must not replace the stored state.
    if (!s || !Visible() || FShowingHeldTimeBase) return;
    // While a measurement opens, the cursors still stand on the record
    // before it, and the settings already hold the measurement's cursors,
    // which the opening gives them at its end.
    if (TFileOperation::Running()) return;
    ScopeCursorMarkers(CursorContext());
    // In hold no further record will refresh the values, so they are updated with the move itself.
    if (s->amAcquisitionMode() == amHold) {
        if (ComponentState() & csDestroying) return;
        StoreCursorState();
        UpdateCursorValues();
        return;
    }
    // The place the user gave the cursors is kept at once: a settings change
    // before the next record puts the cursors where the settings keep them.
    // Their values follow with the next record unless it is late.
    StoreCursorState();
    if (CursorMoveRefreshes(s->amAcquisitionMode(), Now(), s->MeasureMoment()))
        UpdateCursorValues();
}

void TScope::DisplayStartZoom(TObject*) {
    // Only XY mode stops polling while a zoom box is drawn; ZoomButtonClick starts it again.
    TSettings* s = Live();
    if (s && s->mMeasureMode() == mXY)
        if (TKX520* d = MenuContext.Driver()) d->StopMeasuring();
}

void TScope::StopZoom(TObject* Sender) {
    if (!MenuContext.Services() || !MenuContext.Driver()) return;
    ZoomBoxFinished(Scoop2Context(), Sender);
}

void TScope::DisplayMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    if (!MenuContext.Services() || !MenuContext.Driver()) return;
    NoteDisplayClickArea(Scoop2Context(), X, Y);
}

void TScope::DisplayDblClick(TObject* Sender) {
    // An instrument with a single channel has nothing to toggle.
    if (!MenuContext.Services() || !MenuContext.Driver() || ChannelCount() <= 1) return;
    ToggleChannelByDoubleClick(Scoop2Context(), Sender);
}

// --- the cursor coupling

void TScope::UpdateCursorValues() {
    if (!Live()) return;
    ScopeCursorsFromDisplay(CursorContext());
}

void TScope::StoreCursorState() {
    if (!Live()) return;
    ScopeStoreCursorState(CursorContext());
}

void TScope::RestoreCursorState() {
    if (!Live()) return;
    ScopeRestoreCursorState(CursorContext());
}

void TScope::PlaceTimeCursors(int32_t left, int32_t right) {
    if (!Live()) return;
    ScopePlaceTimeCursors(CursorContext(), left, right);
}

void TScope::ValuesWindowChannelChange(TObject*) {
    // Unlike the other cursor wrappers this one also needs the driver, and does nothing without
    // it.
    if (!Live() || !MenuContext.Driver()) return;
    ScopeValuesWindowChannelChange(CursorContext());
}

void TScope::ValuesWindowCursorOptionsChange(TObject*) {
    if (!Live()) return;
    ScopeCursorOptionsChange(CursorContext());
}

// Only the cursor type is dealt with here; the close action is left as the caller set it.
void TScope::ValuesWindowClose(TObject*, TCloseAction&) {
    if (!Live()) return;
    ScopeValuesWindowCursorType(CursorContext());
}

} // namespace kardeno
