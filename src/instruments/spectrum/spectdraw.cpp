// The spectrum analyzer window's processing and drawing (members of
// TSpectrum, declared in spectrum.h): each record turned into spectra, the
// spectra and references drawn, and the settings applied to the display.
#include "instruments/spectrum/spectlocal.h"
#include "instruments/spectrum/spectrum.h"

#include "components/speedbtn.h"
#include "components/sweep.h"
#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/peers.h"
#include "instruments/spectrum/dftprog.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/spectrlogic.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kardeno {

using namespace spectlocal;

namespace {

// The overload hint of channel ch ("#" for its number): it advises a larger
// range only where there is one to choose.
std::string OverloadText(int ch) {
    const TKX520* d = Driver();
    const TSettings* s = Live();
    const TLanguageTexts& t = MenuContext.Texts();
    if (!d || !s) return t.AppText<17605>();
    switch (SpectrumOverloadAdvice(s->GetAutoRanging(ch), s->GetSensitivity(ch),
                                   d->GetRangeByIndex(d->NumberOfRanges))) {
    case TOverloadAdvice::LargestRange:
        return t.AppTextOrEnglish<5627>();
    case TOverloadAdvice::AutomaticRange:
        return t.AppTextOrEnglish<7416>();
    case TOverloadAdvice::LargerRange:
        break;
    }
    return t.AppText<17605>();
}

} // namespace

// ------------------------------------------------------------ processing and drawing

void TSpectrum::FillSpectrumInput() {
    TSettings* s = Live();
    TKX520* d = Driver();
    TLauncherServices* svc = Svc();
    const int n = ChannelCount();
    SpectrumInput.Setting = s;
    if (svc) {
        SpectrumInput.LastMeasurementSettings = svc->MeasurementSetting;
        SpectrumInput.RecordAvailable = &FOwnRecord;
        SpectrumInput.SpectrumAveragingIndex = svc->nSpectrumAveragingIndex;
    }
    SpectrumInput.bAveragingButtonDown = AveragingButton->Down();
    if (d) {
        for (int ch = 1; ch <= 4; ++ch) {
            SpectrumInput.ChannelBuffer[ch] =
                ch <= n && d->ChannelData[ch] ? TSampleView(d->ChannelData[ch], kChannelBufferWords)
                                              : TSampleView();
            SpectrumInput.ChannelMaximum[ch] = d->ChannelMaximum[ch];
            SpectrumInput.ChannelMinimum[ch] = d->ChannelMinimum[ch];
        }
        SpectrumInput.lMaxRecordLength = d->lMaxRecordLength;
        SpectrumInput.ResolutionBits = d->nResolution;
    }
    if (svc) {
        const TSampleBuffer* refs[4] = {&svc->Ref1, &svc->Ref2, &svc->Ref3, &svc->Ref4};
        for (int k = 1; k <= 4; ++k)
            SpectrumInput.ReferenceBuffer[k] = TSampleView(*refs[k - 1]);
        SpectrumInput.ReferenceSettings = svc->ReferenceSetting;
    }
}

void TSpectrum::ProcessNewMeasurement() {
    if (bDFTRunning) {
        bDFTPendingProcess = true;
        return;
    }
    TSettings* s = Live();
    TKX520* d = Driver();
    TLauncherServices* svc = Svc();
    if (!s) return;
    // A record measured with the time base this window measures with is its
    // own; one measured before it took over the acquisition is not.
    const TSettings* m = svc ? svc->MeasurementSetting : nullptr;
    FOwnRecord = m && Visible() && m->rSampleFrequency() == s->rSampleFrequency() &&
                 m->lRecordLength() == s->lRecordLength() && m->lPostSamples() == s->lPostSamples();
    // A record on another time base than the one shown brings its own
    // frequency scales, bins and read-outs.
    if (FAppliedTimeBase && FAppliedTimeBase != ShownTimeBase()) {
        ApplySettingsToDisplay();
        UpdateSpectrumControls();
    }
    // A record read from a data file: the caption names the file whose
    // spectra are computed.
    if (svc && svc->TakeShownDataFile(dtSpectrum))
        UpdateSpectrumCaption(true, svc->sShownDataFileName);
    // A new record releases the single-shot buttons.
    try {
        if (TSpeedButton* b = ScopePeerOf(ProgramScope()).OneShotButton) b->SetDown(false);
        OneShotButton->SetDown(false);
    } catch (const Exception&) {
        // A button that cannot be released stays down; the record is processed.
    }
    // A running sweep does not average.
    if (TSweepSettings* sweep = GeneratorSweepSetting(ProgramFunctionGenerator());
        sweep && sweep->bActive && AveragingButton->Down())
        AveragingButton->SetDown(false);
    const int n = ChannelCount();
    for (int k = 1; k <= 4; ++k)
        if (s->bSourceActive()[4 + k] && FReferenceLines[k] != ReferenceLinesNow(k))
            RefSpectrumPending[k] = true;
    const uint8_t mask = SpectrumSourceMask(n, s->bSourceActive(), RefSpectrumPending);
    // The spectra, from a record long enough for a transform.
    // (A window made without its creation steps has no spectrum arrays.)
    if (FFTLength >= 32 && !LinSpectrum[1].empty()) {
        FillSpectrumInput();
        ComputeSpectra(mask);
        for (int k = 1; k <= 4; ++k)
            if (mask >> (3 + k) & 1) FReferenceLines[k] = ReferenceLinesNow(k);
        // The overflow LED and hint of the first overloaded channel; else the
        // hint under the pointer, and an empty bar once the pointer is
        // elsewhere, so that no overload hint outlasts its overload.
        int overloaded = 0;
        for (int ch = 1; ch <= n && !overloaded; ++ch)
            if (s->bSourceActive()[ch] && d && d->ChannelOverflow[ch]) overloaded = ch;
        if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetbLedOn(overloaded != 0);
        if (overloaded) {
            WriteHintBar(HintBar, " " + ReplaceChannelMark(OverloadText(overloaded), overloaded));
        } else if (Active()) {
            // Asking for the pointer is a round trip to the display server:
            // only an active window without an overload needs it.
            const TRect r = BoundsRect();
            const TPoint p = GetCursorPos();
            const bool inside = p.X > r.Left && p.X < r.Right && p.Y > r.Top && p.Y < r.Bottom;
            WriteHintBar(HintBar, inside ? " " + Application.Hint() : "");
        } else {
            WriteHintBar(HintBar, "");
        }
        // The averaging count in the read-out bar.
        const bool averaging = AveragingButton->Down();
        const int32_t index = svc ? std::clamp<int32_t>(svc->nSpectrumAveragingIndex, 0, 19) : 0;
        ReadoutBar->SetText(
            3, A(17383) + (averaging ? std::to_string(s->nCurrFFTAvgNumber()) : "1") + A(17494) +
                   (averaging ? std::to_string(AveragingNumbers[index]) : "1"));
        DrawSpectra();
    }
    // Range cursors, then the generator's next sweep step.
    UpdateRangeCursors();
    GeneratorSweepStep(ProgramFunctionGenerator());
}

void TSpectrum::DrawSpectra() {
    if (bDFTRunning) {
        bDFTPendingDraw = true;
        return;
    }
    if (!Visible()) return;
    TSettings* s = Live();
    if (!s) return;
    const TApplicationSettings* as = AppSet();
    TGraphDisplay* graph = Display->GraphDisplay;
    const int W = graph->Width(), H = graph->Height();
    const int n = ChannelCount();
    TSpectrumPlotInput in;
    in.Bins = SpectrumBins;
    in.W = std::min(W, MaxTraceColumns + 2);
    in.H = H;
    in.HorGain = s->rSpectrumHorGain();
    in.HorOffset = s->lSpectrumHorOffset();
    in.Interpolate = as && as->itSpectrumInterpolation() != itStep;
    // The columns of each channel from the spectrum of its axes.
    for (int ch = 1; ch <= n; ++ch) {
        if (!s->bSourceActive()[ch]) continue;
        const bool db = s->GetAxisType(ch) != 0;
        const TSpectrumInts& a = s->atSpectrumHorAxisType() != atLinear || s->bIsolateHarmonics()
                                     ? AxisSpectrum[ch]
                                 : db ? LogSpectrum[ch]
                                      : LinSpectrum[ch];
        in.Values = a;
        in.Scale = SpectrumTraceScale(H, s->GetSpectrumOffset(ch) + DisplayAlignOffset[ch],
                                      s->GetSpectrumGain(ch), s->GetSensitivity(ch));
        PlanSpectrumColumns(in, graph->TraceData[ch].Items.data());
    }
    // References waiting to be scaled.
    for (int k = 1; k <= 4; ++k)
        if (RefSpectrumPending[k] && s->bSourceActive()[4 + k]) ScaleTrace(4 + k);
    // The picture drawn whole: channels, then the shown references, each in
    // its own colour; then what lies on it, the cursors and the memos, drawn
    // anew over it (a picture drawn alone would wipe them from under their
    // own record of what they drew).
    for (int ch = 1; ch <= n; ++ch)
        graph->TraceVisible[ch] = s->bSourceActive()[ch];
    for (int k = 1; k <= 4; ++k) {
        graph->TraceVisible[4 + k] = s->bSourceActive()[4 + k];
        if (graph->TraceVisible[4 + k]) RefSpectrumPending[k] = false;
    }
    graph->Repaint();
}

void TSpectrum::ScaleTrace(int source) {
    if (source < 5 || source > 8) return;
    const TSettings* s = Live();
    const TLauncherServices* svc = Svc();
    if (!s) return;
    const TSettings* r = svc && svc->ReferenceSetting ? svc->ReferenceSetting : s;
    const TApplicationSettings* as = AppSet();
    const int ref = source - 4;
    TGraphDisplay* graph = Display->GraphDisplay;
    const int W = graph->Width(), H = graph->Height();
    const bool db = r->GetAxisType(ref) != 0;
    const TSpectrumInts& a = s->atSpectrumHorAxisType() != atLinear ? AxisSpectrum[source]
                             : db                                   ? LogSpectrum[source]
                                                                    : LinSpectrum[source];
    Extended factor = 1;
    if (s->bScaleReferences() && s->GetSensitivity(ref) != 0)
        factor = r->GetSensitivity(ref) / s->GetSensitivity(ref);
    TSpectrumPlotInput in;
    in.Values = a;
    in.Bins = SpectrumBins;
    in.W = std::min(W, MaxTraceColumns + 2);
    in.H = H;
    in.HorGain = s->rSpectrumHorGain();
    in.HorOffset = s->lSpectrumHorOffset();
    in.Interpolate = as && as->itSpectrumInterpolation() != itStep;
    in.Scale = SpectrumTraceScale(H, r->GetSpectrumOffset(ref) + DisplayAlignOffset[source],
                                  r->GetSpectrumGain(ref), r->GetSensitivity(ref), factor);
    PlanSpectrumColumns(in, graph->TraceData[source].Items.data());
}

// ------------------------------------------------------------ settings to display

TSpectrum::TAppliedTimeBase TSpectrum::ShownTimeBase() const {
    const TSettings& r = SpectrumRecordSettings();
    const TSettings& s = *Live();
    return TAppliedTimeBase{r.rSampleFrequency(),     r.lRecordLength(),      r.lPostSamples(),
                            GetFFTLength(),           s.lSpectrumHorOffset(), s.rSpectrumHorGain(),
                            s.atSpectrumHorAxisType()};
}

TSpectrum::TReferenceLines TSpectrum::ReferenceLinesNow(int ref) const {
    const TSettings& s = *Live();
    const TLauncherServices* svc = Svc();
    const TSettings& own = svc && svc->ReferenceSetting ? *svc->ReferenceSetting : s;
    return TReferenceLines{SpectrumBins,        ShownSampleFrequency(), s.atSpectrumHorAxisType(),
                           s.GetAxisType(ref),  s.wtWindowtype(),       own.rSampleFrequency(),
                           own.lRecordLength(), own.lPreSamples()};
}

Extended TSpectrum::ShownSampleFrequency() const {
    // (A window made without its creation steps has no engine input: the
    // live rate stands in.)
    const TSettings* live = Live();
    const Extended fs = SpectrumInput.Setting ? SpectrumRecordSettings().rSampleFrequency()
                        : live                ? live->rSampleFrequency()
                                              : 0;
    return fs > 0 ? fs : 1;
}

void TSpectrum::ApplySettingsToDisplay() {
    TSettings* s = Live();
    if (!s) return;
    const TLauncherServices* svc = Svc();
    const TSettings* r = svc && svc->ReferenceSetting ? svc->ReferenceSetting : s;
    const TApplicationSettings* as = AppSet();
    const int n = ChannelCount();
    // Each channel's alignment on its axis, and its reference's.
    for (int c = 1; c <= n; ++c) {
        const Extended live = s->GetSensitivity(c);
        DisplayAlignOffset[c] =
            SpectrumAlignOffset(s->GetAxisType(c) != 0, live, s->GetSpectrumGain(c), live);
        DisplayAlignOffset[4 + c] = SpectrumAlignOffset(
            r->GetAxisType(c) != 0, r->GetSensitivity(c), r->GetSpectrumGain(c), live);
    }
    AveragingButton->SetDown(s->nFFTAveragingNumber() != 0);
    // A time base other than the one applied last counts as changed: the
    // first push after creation gives the frequency scales the settings'
    // time base, and so does a push after a pass whose change marks never
    // reached this window. The frequency scales are those of the record
    // whose spectra are shown, until the next record brings its own.
    const bool timebase =
        s->bAreaChanged()[TSettings::AreaTimeBase] || FAppliedTimeBase != ShownTimeBase();
    if (timebase) {
        const int32_t length = GetFFTLength();
        // A DFT's bins stay until the next live spectrum, which has the
        // FFT's again.
        if (length != FFTLength || (s->byDFTMode() == 0 && SpectrumBins != length / 2)) {
            const int32_t oldBins = SpectrumBins;
            FFTLength = length;
            SpectrumBins = length / 2;
            const int32_t o = s->lSpectrumHorOffset();
            s->SetlSpectrumHorOffset(oldBins != 0 && o < oldBins
                                         ? static_cast<int32_t>(std::nearbyint(
                                               static_cast<double>(SpectrumBins) / oldBins * o))
                                         : 0);
        }
    }
    // Too short a record has no spectrum to show.
    if (FFTLength < 32) return;
    const int32_t bins = SpectrumBins;
    const int32_t o = s->lSpectrumHorOffset();
    const Extended g = s->rSpectrumHorGain() > 0 ? s->rSpectrumHorGain() : 1;
    const Extended fs = ShownSampleFrequency();
    // One sample of the zoom box is one bin.
    TZoomBox* zoom = Display->ZoomBox;
    if (timebase) {
        zoom->SetSampleFrequency(2 * bins / fs);
        zoom->SetHorOffset(o);
        zoom->SetHorGain(g);
        zoom->SetRecordLength(bins);
        zoom->SetPostSamples(bins);
    }
    // The zoom box's channel scales.
    for (int c = 1; c <= n; ++c) {
        if (!s->bAreaChanged()[c]) continue;
        zoom->SetOffset(c, s->GetSpectrumOffset(c) + DisplayAlignOffset[c]);
        zoom->SetGain(c, s->GetSpectrumGain(c));
        zoom->SetSensitivity(c, s->GetSensitivity(c));
        zoom->SetUnitsOffset(c, s->GetSpectrumUnitsGain(c) * s->GetSensitivity(c) +
                                    s->GetSpectrumUnitsOffset(c));
        zoom->SetUnitsGain(c, s->GetSpectrumUnitsGain(c));
        zoom->SetDCLevel(c, 0);
        zoom->SetInverted(c, false);
    }
    // The vertical axes of the changed channels.
    for (int c = 1; c <= n; ++c) {
        if (!s->bAreaChanged()[c]) continue;
        TVerticalAxis* axis = Display->VerticalAxis(c);
        // One report after all values are in: a report between them would
        // hand a half-set axis back to the settings.
        axis->DisableOnChange();
        TAtExit report{[axis] { axis->EnableOnChange(); }};
        // The type first: the offset is held within the limits of the
        // scale, linear or in decibels.
        axis->SetatAxisType(s->GetAxisType(c) != 0 ? atLog : atLin);
        axis->SetNrSignificantFigures(3);
        axis->SetrSensitivity(s->GetSensitivity(c));
        axis->SetrGain(s->GetSpectrumGain(c));
        axis->SetrOffset(s->GetSpectrumOffset(c));
        axis->SetrAlignOffset(DisplayAlignOffset[c]);
        axis->SetrUnitsOffset(s->GetSpectrumUnitsOffset(c));
        axis->SetrUnitsGain(s->GetSpectrumUnitsGain(c));
        axis->SetrDClevel(0);
        axis->SetInvert(itInvertOff);
        if (as) axis->SetnOffsetStep(std::clamp<int32_t>(as->GetnMouseAdjustSensCh(c), 1, 1000));
    }
    // The frequency span of the graph, the horizontal axis and the scroll bar.
    TGraphDisplay* graph = Display->GraphDisplay;
    if (timebase) {
        const Extended w = fs / 2 / bins;
        const Extended span = bins / g + o;
        switch (s->atSpectrumHorAxisType()) {
        case atLinear:
            graph->SetHorAxisType(atLin);
            graph->SetrLoFreq(w * o);
            graph->SetrHiFreq(w * span);
            break;
        case atLogarithmic: {
            graph->SetbHoldUpdating(true);
            Extended lo =
                w * std::pow(static_cast<Extended>(bins), o / static_cast<Extended>(bins));
            if (lo < w) lo = w;
            graph->SetrLoFreq(lo);
            graph->SetrHiFreq(w * std::pow(static_cast<Extended>(bins), span / bins));
            graph->SetHorAxisType(atLog);
            graph->SetbHoldUpdating(false);
            break;
        }
        case atOctaves:
        case atThirdOctaves: {
            const auto band = s->atSpectrumHorAxisType() == atOctaves ? OctaveBandFrequency
                                                                      : ThirdOctaveBandFrequency;
            graph->SetrLoFreq(band(static_cast<uint32_t>(std::max(0, o))));
            graph->SetrHiFreq(
                band(static_cast<uint32_t>(std::max<Extended>(0, std::nearbyint(span)))));
            graph->SetHorAxisType(atLog);
            break;
        }
        }
        THorizontalAxis* h = Display->HorAxis;
        h->SetSampleFrequency(2 * bins / fs);
        h->SetHorOffset(o);
        h->SetHorGain(g);
        h->SetRecordLength(bins);
        h->SetPostSamples(bins);
        // Octaves and third octaves are drawn on the logarithmic scale and
        // labelled at their band centres.
        h->SetBandFrequencies(SpectrumBandLabelFrequencies(s->atSpectrumHorAxisType()));
        h->SetatAxisType(s->atSpectrumHorAxisType() == atLinear ? atLinear : atLogarithmic);
        if (s->atSpectrumHorAxisType() != atLinear) {
            if (graph->rLoFreq() < h->rLoFreq()) {
                h->SetrLoFreq(graph->rLoFreq());
                h->SetrHiFreq(graph->rHiFreq());
            } else {
                h->SetrHiFreq(graph->rHiFreq());
                h->SetrLoFreq(graph->rLoFreq());
            }
        }
        {
            // The bar follows the settings; only the user's moves of it
            // write them.
            FPushingScrollBar = true;
            TAtExit pushed{[this] { FPushingScrollBar = false; }};
            ScrollBar->SetnMax(bins);
            ScrollBar->SetrGain(g);
            ScrollBar->SetnPosition(o);
            ScrollBar->SetrGain(g);
        }
        // The frequencies the display spans, kept for the cursors and the print.
        const Extended w1 = fs / 2 / bins;
        DisplayLoFreq = graph->rLoFreq() <= 1e-6L && s->atSpectrumHorAxisType() == atLinear
                            ? w1
                            : graph->rLoFreq();
        DisplayHiFreq = graph->rHiFreq();
        FAppliedTimeBase = ShownTimeBase();
    }
    // A sweep whose steps follow the spectrum takes the new span.
    if (Active()) FollowSpectrumSweep(ProgramFunctionGenerator());
    // Range cursors when a channel or the time base changed.
    bool anyChannel = timebase;
    for (int c = 1; c <= 4; ++c)
        anyChannel = anyChannel || s->bAreaChanged()[c];
    if (anyChannel) UpdateRangeCursors();
    // The traces shown, and every shown reference scaled anew.
    for (int k = 1; k <= 8; ++k)
        graph->TraceVisible[k] = s->bSourceActive()[k];
    for (int k = 1; k <= 4; ++k)
        RefSpectrumPending[k] = s->bSourceActive()[4 + k];
    // Scaled references follow the live channels.
    if (s->rmReferenceMode() != rmNone && s->bScaleReferences() && svc && svc->ReferenceSetting)
        for (int c = 1; c <= n; ++c) {
            svc->ReferenceSetting->SetSpectrumOffset(c, s->GetSpectrumOffset(c));
            svc->ReferenceSetting->SetSpectrumGain(c, s->GetSpectrumGain(c));
        }
    // The values window follows the cursor type and the measuring mode.
    if (s->ctSpectrumCursorType() != ctNoCursors) {
        if (!ValuesWindow->Visible() && Visible() && WindowState() != wsMinimized) {
            // It shows the cursors' frequencies and levels from its first
            // fill, however the window came to show it.
            GiveValuesWindowScale();
            for (int c = 1; c <= 4; ++c)
                ValuesWindow->UnitsGain[c] = s->GetSpectrumUnitsGain(c);
            ValuesWindow->Show();
        }
    } else if (ValuesWindow->Visible()) {
        ValuesWindow->Hide();
    }
    if (ValuesWindow->Visible()) {
        int32_t hidden = 0;
        for (int c = 1; c <= 4; ++c)
            if (!s->bSourceActive()[c]) hidden |= 1 << (c - 1);
        ValuesWindow->SetDisabledChannels(hidden);
        const TMeasureMode m = s->mMeasureMode();
        if (m == mCh1 || m == mCh2 || m == mCh3 || m == mCh4)
            ValuesWindow->SetChannel(m == mCh1 ? 1 : m == mCh2 ? 2 : m == mCh3 ? 3 : 4);
    }
    // A new measuring mode redraws the graph.
    if (s->bAreaChanged()[TSettings::AreaMode]) graph->Invalidate();
    // The comment memos.
    if (TCommentMemoComponent* memos = Display->MemoComponent) {
        memos->SetSensitivity(80);
        memos->SetTotalSamples(bins);
        memos->SetHorizontalOffset(o);
        memos->SetHorizontalGain(g);
    }
    Display->MemoPaintBox->Invalidate();
    // The spectra are redrawn with the next tick of the adjust timer.
    bAdjustRedrawPending = true;
}

} // namespace kardeno
