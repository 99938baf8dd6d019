// The recorder window's keys and buttons (members of TTrans, declared in
// trans.h): the keys, the channel buttons, zoom, references, the file, print
// and comment buttons, the display's clicks and the inert controls.
#include "instruments/recorder/trans.h"
#include "instruments/recorder/translocal.h"

#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/led.h"
#include "components/scrolbar.h"
#include "components/speedbtn.h"
#include "components/trigsymb.h"
#include "components/vertaxis.h"
#include "components/vscursor.h"
#include "components/zoom.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/fileio.h"
#include "instruments/recorder/transkeys.h"
#include "instruments/recorder/translayout.h"
#include "instruments/recorder/transview.h"
#include "instruments/shared/drawing.h"
#include "instruments/shared/peers.h"
#include "instruments/shared/scopeview.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>
namespace kardeno {

using namespace translocal;

// ============================================================ keys and buttons

namespace {

// Gives the channel, 1 to 4, from the sender's Tag, and 0 for a null sender, an object that is no
// component or any other tag. The handlers leave on 0, so the result can index the button arrays,
// which are used from 1 to 4.
int TagOf(TObject* sender) {
    auto* c = dynamic_cast<TComponent*>(sender);
    const intptr_t tag = c ? c->Tag() : 0;
    return tag >= 1 && tag <= 4 ? static_cast<int>(tag) : 0;
}

// Offset and gain together, one change notification.
void SetHorView(TSettings& s, int32_t offset, Extended gain) {
    s.DisableNotification();
    // Without this a listener could see the new offset with the old gain. The guard enables the
    // notification again on leaving, after both setters.
    TAtExit enable{[&s] { s.EnableNotification(); }};
    s.SetlHorOffset(offset);
    s.SetrHorGain(gain);
}

} // namespace

// Binds the controls to the handlers below. The buttons, the scroll bar and the display are
// dereferenced here, so they must exist before the call. The closures hold this and must not be
// called after the form is gone.
void TTrans::ConnectKeysAndButtons() {
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    auto on = [this](TSpeedButton* b, void (TTrans::*handler)(TObject*)) {
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    };
    for (int n = 1; n <= 4; ++n) {
        on(InvertBtns[n], &TTrans::InvertButtonClick);
        on(CouplingBtns[n], &TTrans::CouplingButtonClick);
        on(FullViewBtns[n], &TTrans::FullViewBtnClick);
        on(ProbeGainBtns[n], &TTrans::ProbeGainBtnClick);
        on(RefButtons[n], &TTrans::RefButtonClick);
    }
    on(ZoomButton, &TTrans::ZoomButtonClick);
    on(CopyToRefButton, &TTrans::CopyToRefButtonClick);
    on(ReadWavButton, &TTrans::ReadWavButtonClick);
    on(SaveWavButton, &TTrans::SaveWavButtonClick);
    on(PrintButton, &TTrans::PrintButtonClick);
    on(CommentButton, &TTrans::CommentButtonClick);
    on(InterpolationButton, &TTrans::InterpolationButtonClick);
    for (TSpeedButton* b : {Ch2Btn, VoltBtn, AmpBtn, OhmBtn})
        on(b, &TTrans::AVOBtnClick);
    on(QuelanOffsetBtn, &TTrans::QuelanOffsetBtnClick);
    ScrollBar->OnDblClick = [this](TObject* s) { ScrollBarDblClick(s); };
    Display->OnStopZoom = [this](TObject* s) { DisplayStopZoom(s); };
    Display->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DisplayMouseDown(s, b, sh, x, y);
    };
    Display->OnDblClick = [this](TObject* s) { DisplayDblClick(s); };
    Display->OnVertAxisChange = [this](TObject* s) { DisplayVertAxisChange(s); };
    Display->OnStartAdjust = [this](TObject* s) { DisplayStartAdjust(s); };
    Display->OnStopAdjust = [this](TObject* s) { DisplayStopAdjust(s); };
}

// ------------------------------------------------------------ keys

void TTrans::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    TLauncherServices* l = L();
    TSettings* s = Live();
    if (!l || !s) return;
    // TransKeyCommand only decides which command the key means; the switch below carries it out.
    // Key itself is not changed.
    const TTransKey key =
        TransKeyCommand(Key, Shift, {ChannelCount(), l->bTransientRecording, l->bPrinterAvailable});
    // The view moves over the record shown; the record-length keys set the
    // length of the next record.
    const int32_t length = ShownRecordLength();
    // Read once before the command runs, so that every step computes from the same view and the
    // record-length case can put this offset back.
    const int32_t offset = s->lHorOffset();
    const Extended gain = s->rHorGain();
    using C = TTransKeyCommand;
    switch (key.Command) {
    case C::None:
        break;
    case C::Start:
        StartButtonClick(this);
        break;
    case C::Stop:
        StopButtonClick(this);
        break;
    case C::ZoomIn:
        s->SetrHorGain(TransZoomInStep(gain));
        break;
    case C::ZoomOut:
        s->SetrHorGain(TransZoomOutBounded(length, offset, gain));
        break;
    case C::ZoomOutKeepRight: {
        const TTransHorView v = TransZoomOutKeepRight(length, {gain, offset});
        SetHorView(*s, v.Offset, v.Gain);
        break;
    }
    case C::ZoomInKeepRight:
        if (auto v = TransZoomInKeepRight(length, {gain, offset}, ScrollBar->rMaxGain()))
            SetHorView(*s, v->Offset, v->Gain);
        break;
    case C::MoveLeft:
        s->SetlHorOffset(TransMoveLeft(length, offset, gain));
        break;
    case C::MoveRight:
        s->SetlHorOffset(TransMoveRight(length, offset, gain));
        break;
    case C::Reference:
        // Channel 0 toggles nothing. RefButtonClick reads the state of all four buttons and
        // ignores its sender, so button 1 can be passed for channel 0 without changing the result.
        if (key.Channel >= 1) RefButtons[key.Channel]->SetDown(!RefButtons[key.Channel]->Down());
        RefButtonClick(RefButtons[std::max(key.Channel, 1)]);
        break;
    case C::CouplingAC:
    case C::CouplingDC:
        s->SetCoupling(key.Channel, key.Command == C::CouplingAC ? 0 : 1);
        break;
    case C::Invert:
        // As the channel's invert button: the traces drawn again.
        if (key.Channel >= 1 && key.Channel <= 4) InvertButtonClick(InvertBtns[key.Channel]);
        break;
    case C::Print:
        PrintButtonClick(this);
        break;
    case C::FullTime:
        SetHorView(*s, 0, 1.0);
        DrawSignals();
        break;
    case C::Help:
        Application.HelpJump("TransientRecorderTag");
        break;
    case C::PreviousRange:
        l->PreviousRange(key.Channel);
        break;
    case C::NextRange: {
        // The ranges are the items under the first entry of main menu item channel + 1. NextRange
        // gets their number, or 0 when that menu is not there.
        TMenuItem* ranges = ItemAt(ItemAt(MainMenu->Items(), key.Channel + 1), 0);
        l->NextRange(key.Channel, ranges ? ranges->Count() : 0);
        break;
    }
    case C::RecordLengthDown:
    case C::RecordLengthUp: {
        // The horizontal popup's record lengths: one item per table entry
        // and a last one for other lengths.
        TMenuItem* list = HorizontalMenu ? ItemAt(HorizontalMenu->Items(), 1) : nullptr;
        if (!list) break;
        for (int i = 0; i < list->Count(); ++i)
            list->Items(i)->SetChecked(false);
        const auto& values = l->MenuTables.TransRecLenMenuValues;
        std::vector<Extended> table;
        // The last list item stands for other lengths and has no table entry, so it is left out: a
        // list of 6 items gives at most entries 0 to 4. The second test keeps the index inside the
        // menu values.
        for (int i = 0; i <= list->Count() - 2 && i <= values.HighIndex; ++i)
            table.push_back(values[i].Value);
        std::optional<int> p;
        const int32_t next = s->lRecordLength();
        if (key.Command == C::RecordLengthDown) {
            p = TransRecordLengthDown(table, next);
        } else {
            // The main menu's length list may hide entries. Counting down leaves first at the
            // lowest visible index, for example 2 when items 0 and 1 are hidden; with no visible
            // item it stays at the count, so no entry can match exactly.
            TMenuItem* shown = ItemAt(ItemAt(MainMenu->Items(), 6), 1);
            int first = 0;
            if (shown) {
                first = shown->Count();
                for (int i = shown->Count() - 1; i >= 0; --i)
                    if (shown->Items(i)->Visible()) first = i;
            }
            p = TransRecordLengthUp(table, first, next);
        }
        if (!p) break;
        // As the record-length list: the record starts at its first sample,
        // and the view of the record shown stays.
        {
            s->DisableNotification();
            TAtExit enable{[s] { s->EnableNotification(); }};
            s->SetlRecordLength(RoundClamped(table[*p]));
            // The length is read back from the settings, so the post samples equal what is stored
            // there and no sample lies before the trigger.
            s->SetlPostSamples(s->lRecordLength());
            if (HoldsRecord()) s->SetlHorOffset(offset);
        }
        list->Items(*p)->SetChecked(true);
        break;
    }
    }
    // This follows every key that gets here, even one without a command. The flag is read anew, so
    // a command that has just started a record skips the refresh.
    if (!l->bTransientRecording) {
        l->FillMenuContents();
        ApplySettings();
        UpdateControls();
    }
}

// ------------------------------------------------------------ channel buttons

void TTrans::InvertButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = TagOf(Sender);
    if (!s || !n) return;
    s->SetInvert(n, !s->GetInvert(n));
    DrawSignals();
    DrawReferences();
}

// Toggles between 0 (AC) and 1 (DC), the values the A and D keys set; any value other than 0
// becomes 0.
void TTrans::CouplingButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = TagOf(Sender);
    if (s && n) s->SetCoupling(n, s->GetCoupling(n) == 0 ? 1 : 0);
}

void TTrans::ProbeGainBtnClick(TObject* Sender) {
    TSettings* s = Live();
    const int n = TagOf(Sender);
    if (!s || !n) return;
    s->SetProbeX10(n, !s->GetProbeX10(n));
    // ApplyProbeGain gets only the channel, so the new setting is stored first. The button is then
    // set from the settings and shows the stored state, not merely the click.
    L()->ApplyProbeGain(n);
    ProbeGainBtns[n]->SetDown(s->GetProbeX10(n));
}

// Steps the channel through its views. Here the button's Tag is the place in that cycle and not
// the channel, so TagOf cannot be used and the channel is found by comparing the sender with the
// four buttons.
void TTrans::FullViewBtnClick(TObject* Sender) {
    TSettings* s = Live();
    int n = 0;
    for (int k = 1; k <= 4; ++k)
        if (Sender == FullViewBtns[k]) n = k;
    if (!s || !n) return;
    TSpeedButton* b = FullViewBtns[n];
    // The user's own view goes in and comes back, replaced by the present view if that is none of
    // the fixed ones, so the cycle's last step can restore it.
    const TTransFullViewClick click =
        TransFullViewClick(static_cast<int32_t>(b->Tag()), {s->GetOffset(n), s->GetGain(n)},
                           s->GetSensitivity(n), {rUserOffset[n], rUserGain[n]});
    b->SetTag(click.Tag);
    rUserOffset[n] = click.User.Offset;
    rUserGain[n] = click.User.Gain;
    {
        // The inner block ends before the drawing: its guard then enables the notification with
        // offset and gain both set and the Tag at 0.
        s->DisableNotification();
        TAtExit enable{[s] { s->EnableNotification(); }};
        s->SetOffset(n, click.View.Offset);
        s->SetGain(n, click.View.Gain);
        // The controls refresh of the notification shows the view now set.
        b->SetTag(0);
    }
    DrawSignals();
    DrawReferences();
}

void TTrans::ScrollBarDblClick(TObject* Sender) {
    TimebaseFullViewButtonClick(Sender);
}

// ------------------------------------------------------------ zoom

void TTrans::ZoomButtonClick(TObject*) {
    TZoomBox* zoom = Display->ZoomBox;
    if (ZoomButton->Down()) {
        zoom->SetVisible(true);
        zoom->BringToFront();
        zoom->SetCursor(TCursor(2));
    } else {
        zoom->SetVisible(false);
        Display->MemoPaintBox->BringToFront();
        zoom->SetCursor(crDefault);
    }
}

// Takes over the view chosen in the zoom box: saves the present view, then sets each channel's
// offset and gain and last the time base. Without live settings nothing happens and the box stays.
void TTrans::DisplayStopZoom(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    const int channels = std::min(ChannelCount(), 4);
    // The view before the zoom, for the undo.
    if (nZoomHistoryIndex < 9) {
        // The index goes up before it is used and stops at 9. From then on the zoom still works,
        // but the view before it is not stored.
        ++nZoomHistoryIndex;
        TScopeView& e = ZoomHistory[nZoomHistoryIndex];
        for (int n = 1; n <= channels; ++n) {
            e.rGain[n] = s->GetGain(n);
            e.rOffset[n] = s->GetOffset(n);
        }
        e.rHorGain = s->rHorGain();
        e.lHorOffset = s->lHorOffset();
    }
    // The zoomed view from the box.
    Display->ZoomBox->SetVisible(false);
    const TZoomResult zoom = ZoomBoxResult();
    const Extended horGain = zoom.rZoomHorGain;
    // The zoom box's time is the record's.
    const TSettings& record = RecordSettings();
    // The zoom start is a time from the trigger. Divided by the sample time it becomes a number of
    // samples, to which the samples before the trigger are added. With 1000 points, 900 of them
    // post samples, 0.01 s per sample and a start of 0.5 s, the offset is 100 + 50 = 150. The sum
    // is formed in 64 bits and limited to the 32-bit range before the cast.
    const int64_t start = RoundClamped(zoom.rZoomStart * (1 / ShownSampleTime()));
    const int32_t horOffset = static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{record.lRecordLength()} - record.lPostSamples() + start,
        std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    // The channels, one notification.
    {
        s->DisableNotification();
        TAtExit enable{[s] { s->EnableNotification(); }};
        for (int n = 1; n <= channels; ++n) {
            // An inactive channel keeps its view, and so does one for which TransZoomChannelView
            // gives nothing.
            if (!s->bSourceActive()[n]) continue;
            if (auto v = TransZoomChannelView(zoom.rZoomOffset[n], zoom.rZoomGain[n])) {
                s->SetOffset(n, v->Offset);
                s->SetGain(n, v->Gain);
            }
        }
    }
    // The time base.
    s->SetrHorGain(horGain);
    s->SetlHorOffset(horOffset);
    s->EnableNotification();
    Display->MemoPaintBox->BringToFront();
    ZoomButton->SetDown(false);
}

TZoomResult TTrans::ZoomBoxResult() {
    const TZoomBox& z = *Display->ZoomBox;
    TZoomResult r;
    r.rZoomStart = z.rZoomStart();
    r.rZoomHorGain = z.rZoomHorGain();
    for (int n = 1; n <= 4; ++n) {
        r.rZoomOffset[n] = z.rZoomOffset(n);
        r.rZoomGain[n] = z.rZoomGain(n);
    }
    return r;
}

// ------------------------------------------------------------ references

void TTrans::CopyToRefButtonClick(TObject*) {
    TLauncherServices* l = L();
    if (!l) return;
    // Code 3: the copy leaves the polling alone.
    l->CopyToReference(3);
    DrawReferences();
    Display->RefreshDisplay();
}

void TTrans::RefButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    // Button r sets bit r - 1: buttons 1 and 3 down give 1 + 4 = 5.
    unsigned mode = 0;
    for (int r = 1; r <= 4; ++r)
        if (RefButtons[r]->Down()) mode |= 1U << (r - 1);
    s->SetrmReferenceMode(static_cast<TReferenceMode>(mode));
    // References 1 to 4 are sources and traces 5 to 8. The active sources are read after the mode
    // is set.
    for (int r = 1; r <= 4; ++r) {
        const bool visible = s->bSourceActive()[4 + r] && bReferenceShown[r];
        Display->GraphDisplay->TraceVisible[4 + r] = visible;
        bReferenceShown[r] = !visible;
    }
    DrawReferences();
    Display->GraphDisplay->Repaint();
    Display->Cursors->Repaint();
}

// ------------------------------------------------------------ files, print, comment

void TTrans::ReadWavButtonClick(TObject*) {
    TLauncherServices* l = L();
    TSettings* s = Live();
    if (!l || !s) return;
    // With the setting on, the dialog gets the modes now set, otherwise those that fit the number
    // of channels. If there are none for that number, no dialog opens, but the start moment is
    // still set.
    if (l->asApplicationSetting && l->asApplicationSetting->bReadCurrentSignals()) {
        l->OpenDataFileDialog(3, s->mMeasureMode(), s->rmReferenceMode());
    } else if (const auto modes = ReadModesForChannels(ChannelCount())) {
        l->OpenDataFileDialog(3, modes->Channels, modes->References);
    }
    // The time axis starts where the loaded record started.
    SetStartMoment(s->MeasureMoment());
}

void TTrans::SaveWavButtonClick(TObject*) {
    if (TLauncherServices* l = L()) l->SaveDataFileDialog(3);
}

void TTrans::PrintButtonClick(TObject*) {
    // Not while a record runs: the record would wait for the page.
    if (TLauncherServices* l = L(); l && !l->bTransientRecording) l->PrintHardcopy(3);
}

void TTrans::CommentButtonClick(TObject*) {
    TCommentMemoComponent* memos = Display->MemoComponent;
    if (!memos) return;
    TSampleCommentMemo* memo = memos->AddMemo(Display->MemoPaintBox);
    // The template is copied before the caption is set, so that nothing copied can replace the
    // memo's own number.
    if (memo && Display->TemplateMemo) memo->CopyFrom(Display->TemplateMemo);
    if (memo) {
        memo->Caption()->Clear();
        memo->Caption()->Add("Memo " + std::to_string(memos->MemoCount()));
        memo->SetVisible(true);
    }
    Display->MemoPaintBox->SetVisible(true);
    Display->MemoPaintBox->SetEnabled(true);
    Display->GraphDisplay->SetPopupMenu(nullptr);
    Display->MemoPaintBox->Repaint();
}

void TTrans::InterpolationButtonClick(TObject*) {
    TApplicationSettings* as = AppSet();
    if (!as) return;
    // The next step depends on the present setting and on the button's Tag, so both results are
    // stored for the next click. The button is down for every setting but itStep.
    const TInterpolationClick next = InterpolationClick(
        as->itTransInterpolation(), static_cast<int32_t>(InterpolationButton->Tag()));
    InterpolationButton->SetTag(next.Tag);
    as->SetitTransInterpolation(next.Setting);
    InterpolationButton->SetDown(next.Setting != itStep);
    DrawSignals();
    DrawReferences();
    Display->Cursors->Repaint();
}

// ------------------------------------------------------------ display

void TTrans::DisplayMouseDown(TObject*, TMouseButton, TShiftState, int X, int) {
    // A double click brings no coordinates, so the zone is kept here for DisplayDblClick: 1 left
    // of the graph, 2 right of it, 0 between.
    const TGraphDisplay* graph = Display->GraphDisplay;
    Display->nClickArea =
        TransClickZone(X, graph->Left(), graph->Width(), Display->TrigSymbol(1)->Width(),
                       Display->TrigSymbol(2)->Width());
}

void TTrans::DisplayDblClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s || (L() && L()->bTransientRecording)) return;
    int side = 0;
    if (Sender && Sender == Display->VerticalAxis(1))
        side = 1;
    else if (Sender && Sender == Display->VerticalAxis(2))
        side = 2;
    else if (Display->nClickArea == 1 || Display->nClickArea == 2)
        side = Display->nClickArea;
    if (side) s->SetmMeasureMode(TransDoubleClickMode(s->mMeasureMode(), side));
    // The zone is used up, so a later double click cannot act on an old one.
    Display->nClickArea = 0;
    if (!side) return;
    auto& visible = Display->GraphDisplay->TraceVisible;
    // The mode is read back from the settings, so the traces follow what was stored. Modes not
    // listed leave the traces as they are.
    switch (s->mMeasureMode()) {
    case mCh1:
        visible[1] = true;
        visible[2] = false;
        break;
    case mCh2:
        visible[1] = false;
        visible[2] = true;
        break;
    case mCh12:
    case mXY:
        visible[1] = true;
        visible[2] = true;
        break;
    default:
        break;
    }
    Display->RefreshDisplay();
}

void TTrans::DisplayVertAxisChange(TObject* Sender) {
    TSettings* s = Live();
    if (!s) return;
    int n = 1;
    for (int k = 1; k <= 4; ++k)
        if (Sender == Display->VerticalAxis(k)) n = k;
    const TVerticalAxis* axis = Display->VerticalAxis(n);
    // The axis shows the record's range and offset.
    const Extended shown = RecordSettings().GetOffset(n);
    s->DisableNotification();
    TAtExit enable{[s] { s->EnableNotification(); }};
    // The axis value is in the range and offset of the record shown, which can differ from the
    // live ones, so it is converted before it is stored. The gain is taken over directly.
    s->SetOffset(n, AxisOffsetToLive(axis->rOffset(), axis->rSensitivity(), shown, s->GetOffset(n),
                                     s->GetSensitivity(n)));
    s->SetGain(n, axis->rGain());
}

void TTrans::DisplayStartAdjust(TObject*) {
    AdjustTimer->SetEnabled(true);
}

void TTrans::DisplayStopAdjust(TObject*) {
    AdjustTimer->SetEnabled(false);
}

// Limits the drawing during an adjustment: however many changes arrive between two ticks, a tick
// draws at most once. It draws only when both flags are set. bRedrawPending is cleared in either
// case, so it has to be set again before the next drawing.
void TTrans::AdjustTimerTimer(TObject*) {
    TSettings* s = Live();
    if (bRedrawPending && s && s->bTransRedrawNeeded()) {
        DrawSignals();
        DrawReferences();
        s->SetTransRedrawNeeded(false);
    }
    bRedrawPending = false;
}

// ------------------------------------------------------------ dead controls

void TTrans::AVOBtnClick(TObject* Sender) {
    auto* c = dynamic_cast<TComponent*>(Sender);
    if (TLauncherServices* l = L()) l->AVOModeChanged(c ? static_cast<int>(c->Tag()) : 0, 3);
}

void TTrans::QuelanOffsetBtnClick(TObject*) {}

} // namespace kardeno
