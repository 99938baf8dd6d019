// The oscilloscope window's refresh: the live settings into the display's
// components (ApplySettings), the buttons, glyphs, hints, menus and read-out
// texts (UpdateControls), and the program's colours (ApplyColors).
//
// Both refresh routines run again from inside themselves: a setter they call
// (the sample frequency lowered for the AND/OR rule, the source changed)
// notifies at once, and the launcher runs the pair for the new values. So
// nothing read from the settings is kept across such a call.
#include "components/scrolbar.h"
#include "components/trigpos.h"
#include "core/appset.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/drawing.h"
#include "instruments/shared/scopeview.h"
#include "menucore/menucore.h"

#include <initializer_list>

namespace kardeno {

namespace {

std::string TextOf(const TTextRef& r) {
    const std::string t = r.bMenu ? MenuTextOrEmpty(r.Offset) : AppTextOrEmpty(r.Offset);
    return r.Channel > 0 ? ReplaceChannelMark(t, r.Channel) : t;
}

void Enable(TMenuItem* item, bool enabled) {
    if (item) item->SetEnabled(enabled);
}

uint8_t SignificantFigures(int ch) {
    const TKX520* d = MenuContext.Driver();
    return d ? d->GetNrSignificantFigures(ch) : 3;
}

} // namespace

// The decimals of a record's range (the axes show the record's).
namespace {

// The ring of the show buttons' glyphs, as (x, y) pixels.
constexpr std::pair<int, int> kShowRing[40] = {
    {58, 2}, {59, 2}, {60, 2}, {61, 2}, {57, 3}, {58, 3}, {59, 3}, {60, 3}, {61, 3}, {62, 3},
    {56, 4}, {57, 4}, {58, 4}, {61, 4}, {62, 4}, {63, 4}, {56, 5}, {57, 5}, {62, 5}, {63, 5},
    {56, 6}, {57, 6}, {62, 6}, {63, 6}, {56, 7}, {57, 7}, {58, 7}, {61, 7}, {62, 7}, {63, 7},
    {57, 8}, {58, 8}, {59, 8}, {60, 8}, {61, 8}, {62, 8}, {58, 9}, {59, 9}, {60, 9}, {61, 9}};

} // namespace

void TScope::RelayDisplay() {
    const TRect r = Display->BoundsRect();
    Display->SetBounds(r.Left, r.Top, r.Width(), r.Height() + 1);
    Display->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TScope::SetViewButtonLook(TSpeedButton* button, int32_t tag, const char* glyph,
                               const std::string& hint) {
    if (button->Tag() == tag) return;
    button->SetTag(tag);
    LoadButtonGlyph(button, glyph, 2);
    button->SetHint(hint);
}

void TScope::ApplySettings() {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    TSettings& s = *l->Setting;
    const TSettings::TAreaMarks& marks = s.bAreaChanged();
    TGraphDisplay& graph = *Display->GraphDisplay;
    THorizontalAxis& hor = *Display->HorAxis;
    TVoltSampleCursors& cursors = *Display->Cursors;
    // A held record keeps the time base it was measured with, every record
    // the ranges.
    const TSettings& record = RecordSettings();
    auto channel1OnHorAxis = [&] {
        hor.SetNrSignificantFigures(RangeFigures(1, record.GetSensitivity(1)));
        hor.SetrSensitivity(record.GetSensitivity(1));
        hor.SetrGain(s.GetGain(1));
        hor.SetrOffset(record.GetOffset(1));
        hor.SetrDClevel(record.GetDCLevel(1));
        hor.SetrUnitsOffset(s.GetUnitsOffset(1));
        hor.SetrUnitsGain(s.GetUnitsGain(1));
        hor.SetInvert(s.GetInvert(1) ? itInvertOn : itInvertOff);
    };
    const bool timeBase = marks[TSettings::AreaTimeBase] || TimeBaseOf(record) != FShownTimeBase;

    // Every settings change starts a new envelope.
    Drawing().bRestartEnvelope = true;
    // Display mode.
    const bool xy = s.mMeasureMode() == mXY;
    bool modeSwitched = false;
    if (xy && !graph.bXYMode) {
        // In XY mode the cursors' numbers are columns: the time cursors are
        // kept until the record's time axis comes back.
        lTimeCursorLeft = cursors.LeftCursorSampleNr();
        lTimeCursorRight = cursors.RightCursorSampleNr();
        graph.SetNumberHorDivs(8);
        graph.bXYMode = true;
        RelayDisplay();
        Display->SetHorPopupMenu(ChannelAdjustMenu);
        cursors.SetDisplayMode(dmXY);
        modeSwitched = true;
    } else if (!xy && graph.bXYMode) {
        graph.SetNumberHorDivs(10);
        graph.bXYMode = false;
        RelayDisplay();
        Display->SetHorPopupMenu(HorizontalMenu);
        cursors.SetDisplayMode(dmYt);
        modeSwitched = true;
    }
    // Horizontal axis.
    if (xy && hor.displayMode() != dmXY) {
        channel1OnHorAxis();
        ApplyColors();
    } else if (!xy && hor.displayMode() == dmXY) {
        ShowRecordTimeBase(RecordSettings());
        ApplyColors();
    }
    // Zoom box (its time base follows the axis's, below).
    TZoomBox& zoom = *Display->ZoomBox;
    zoom.SetXYMode(xy);
    const TKX520* driver = MenuContext.Driver();
    const int driverChannels = driver ? std::min<int>(driver->nChannels, 4) : ChannelCount();
    for (int n = 1; n <= driverChannels; ++n) {
        if (!marks[n]) continue;
        zoom.SetOffset(n, s.GetOffset(n));
        zoom.SetGain(n, s.GetGain(n));
        zoom.SetSensitivity(n, s.GetSensitivity(n));
        zoom.SetDCLevel(n, s.GetDCLevel(n));
        zoom.SetInverted(n, s.GetInvert(n));
        zoom.SetUnitsOffset(n, s.GetUnitsOffset(n));
        zoom.SetUnitsGain(n, s.GetUnitsGain(n));
    }
    // The channels' axes and show buttons.
    const int count = std::min(ChannelCount(), 4);
    for (int n = 1; n <= count; ++n) {
        if (!marks[n]) continue;
        if (n == 1 && xy) {
            hor.DisableOnChange();
            hor.SetdisplayMode(dmXY);
            channel1OnHorAxis();
            hor.EnableOnChange();
            continue;
        }
        TVerticalAxis& axis = *Display->VerticalAxis(n);
        axis.DisableOnChange();
        axis.SetNrSignificantFigures(RangeFigures(n, record.GetSensitivity(n)));
        axis.SetrSensitivity(record.GetSensitivity(n));
        axis.SetrGain(s.GetGain(n));
        axis.SetrOffset(record.GetOffset(n));
        axis.SetrDClevel(record.GetDCLevel(n));
        axis.SetrUnitsOffset(s.GetUnitsOffset(n));
        axis.SetrUnitsGain(s.GetUnitsGain(n));
        axis.SetInvert(s.GetInvert(n) ? itInvertOn : itInvertOff);
        ShowButtons[n]->SetDown(s.GetShowChannel(n));
    }
    // Trigger symbols.
    bool anyChannel = false;
    for (int n = 1; n <= 4; ++n)
        anyChannel = anyChannel || marks[n];
    if (marks[TSettings::AreaTrigger] || anyChannel) {
        for (int n = 1; n <= count; ++n) {
            TTrigSymbol& t = *Display->TrigSymbol(n);
            t.SetbHoldRePaint(true);
            t.DisableOnChange();
            const Extended range = s.GetSensitivity(n);
            const Extended level = s.GetTrigLevel(n);
            const Extended hyst = s.GetTrigHysteresis(n);
            if (range == t.Sensitivity() || (level == t.rLevel() && hyst == t.rHysteresis())) {
                t.SetrLevel(level);
                t.SetrHysteresis(hyst);
                t.SetSensitivity(range);
            } else {
                t.SetSensitivity(range);
                t.SetrLevel(level);
                t.SetrHysteresis(hyst);
            }
            t.SetKind(s.tkTriggerKind());
            t.SetOffset(s.GetOffset(n));
            t.SetGain(s.GetGain(n));
            t.SetInverted(s.GetInvert(n));
            t.SetAutoLevel(s.GetTrigLevelKind(n) != 0);
            t.EnableOnChange();
            t.SetbHoldRePaint(false);
            t.Repaint();
        }
    }
    // Time base, with the zoom box's, the cursors' and the memos'.
    if (timeBase) ShowRecordTimeBase(RecordSettings());
    // Channel 1's range moves between the time axis and its own axis with
    // the display: the ranges are shown again then.
    if (modeSwitched || !FShownRanges || !RecordSettings().SameInputRanges(*FShownRanges))
        ShowRecordRanges(RecordSettings());
    // Cursors of the values window's channel.
    if (marks[TSettings::AreaTimeBase] || marks[1] || marks[2]) {
        const int c = ValuesWindow->ActiveChannel;
        if (c >= 1 && c <= 4) {
            const TCursorPositions r = s.ScopeCursors()[c];
            cursors.DisableOnChange();
            cursors.SetLeftCursorVoltValue(r.LeftCursorVoltValue);
            cursors.SetRightCursorVoltValue(r.RightCursorVoltValue);
            // In XY mode the numbers are columns, which stay.
            if (!xy) {
                cursors.SetLeftCursorSampleNr(r.LeftCursorSampleNr);
                cursors.SetRightCursorSampleNr(r.RightCursorSampleNr);
            }
            cursors.EnableOnChange();
        }
    }
    // Change events on again.
    for (int n = 1; n <= count; ++n) {
        if (n == 1 && xy) continue;
        Display->VerticalAxis(n)->EnableOnChange();
        Display->TrigSymbol(n)->EnableOnChange();
    }
    // Trace visibility.
    if (xy) {
        graph.bXYMode = true;
        hor.SetdisplayMode(dmXY);
        graph.TraceVisible[1] = s.GetShowChannel(1);
        graph.TraceVisible[1] = s.GetShowChannel(2);
        // Slot 1 holds the figure; no channel's own trace stays behind it
        // for the time axis's return.
        for (int n = 2; n <= 4; ++n)
            graph.TraceVisible[n] = false;
    } else {
        for (int n = 1; n <= 4; ++n)
            graph.TraceVisible[n] = false;
        for (int n = 1; n <= 4; ++n) {
            if (!s.bSourceActive()[n]) continue;
            graph.bXYMode = false;
            hor.SetdisplayMode(dmYt);
            graph.TraceVisible[n] = s.GetShowChannel(n);
        }
    }
    // Math needs channels 1 and 2.
    const bool math = s.bSourceActive()[1] && s.bSourceActive()[2];
    if (!math) {
        s.SetmmMathMode(mmNone);
        graph.TraceVisible[9] = false;
    }
    for (int i = 2; i <= 4; ++i)
        Enable(MenuItemAt(MathMenu, {i}), math);
    MathButton->SetEnabled(math);
    // References.
    for (int n = 1; n <= 4; ++n) {
        Drawing().RecalcReference[n] = false;
        graph.TraceVisible[4 + n] = false;
    }
    const unsigned refs = s.rmReferenceMode();
    for (int n = 1; n <= 4; ++n)
        if (refs >> (n - 1) & 1U) {
            Drawing().RecalcReference[n] = true;
            graph.TraceVisible[4 + n] = true;
        }
    // A new measuring mode redraws the graph.
    if (s.bAreaChanged()[TSettings::AreaMode]) graph.Repaint();
    // The values window follows the cursor type.
    if (s.ctScopeCursorType() == ctNoCursors) {
        if (ValuesWindow->Visible()) ValuesWindow->Close();
    } else if (!ValuesWindow->Visible() && Visible() && WindowState() != wsMinimized) {
        ValuesWindow->Show();
    }
    // The values window's mode, menus and channel buttons.
    if (ValuesWindow->Visible()) {
        const bool nowXY = s.mMeasureMode() == mXY;
        ValuesWindow->SetXYMode(nowXY ? 1 : 0);
        SetValuesWindowMenus(nowXY);
        TBoundedArray<bool, 1, 4> measured{};
        for (int n = 1; n <= 4; ++n)
            measured[n] = s.bSourceActive()[n];
        ValuesWindow->EnableChannelButtons(ChannelButtonMask(measured));
        switch (s.mMeasureMode()) {
        case mCh1:
            ValuesWindow->SetChannel(1);
            break;
        case mCh2:
            ValuesWindow->SetChannel(2);
            break;
        case mCh3:
            ValuesWindow->SetChannel(3);
            break;
        case mCh4:
            ValuesWindow->SetChannel(4);
            break;
        default:
            break;
        }
    }
    // The traces are redrawn with the next timer tick.
    bRedrawPending = true;
    // The comment memos followed the time base above.
    // A switch between XY and time display lays the window out again.
    if (modeSwitched) LayoutScopeWindow();
}

void TScope::UpdateControls() {
    if (!bMenusBuilt || (ComponentState() & csDestroying)) return;
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    TSettings& s = *l->Setting;
    const TApplicationSettings& a = *l->asApplicationSetting;
    TKX520* driver = MenuContext.Driver();
    TMenuItem* bar = MainMenu->Items();
    const int count = std::min(ChannelCount(), 4);

    // Every settings change starts a new envelope.
    Drawing().bRestartEnvelope = true;
    // Channel controls.
    if (s.mMeasureMode() == mXY) {
        const TColor ch1 = a.GetclChColor(1);
        Display->VerticalAxis(1)->SetVisible(false);
        UnitLabels[1]->Font()->SetColor(ch1);
        for (int n = 1; n <= 2; ++n) {
            if (!AutoBtns[n]->Enabled())
                for (TSpeedButton* b : {AutoBtns[n], CouplingBtns[n], InvertBtns[n],
                                        FullViewBtns[n], ProbeGainBtns[n]})
                    b->SetEnabled(true);
            ShowButtons[n]->SetEnabled(false);
        }
        Display->VerticalAxis(2)->SetVisible(true);
        UnitLabels[2]->Font()->SetColor(ch1);
        Display->VerticalAxis(3)->SetVisible(false);
        Display->VerticalAxis(4)->SetVisible(false);
        Enable(MenuItemAt(bar, {smChannel1}), true);
        Enable(MenuItemAt(bar, {smChannel1 + 1}), true);
        // The top rate serves channel 1 alone: not in XY.
        if (driver && driver->bDoubleRate) {
            Enable(MenuItemAt(bar, {smTimebase, 0, 0}), false);
            Enable(MenuItemAt(HorizontalMenu, {0, 0}), false);
            if (s.rSampleFrequency() > driver->rMaxSampleFreq)
                s.SetrSampleFrequency(driver->rMaxSampleFreq);
        }
    } else {
        bool layoutChanged = false;
        for (int n = 1; n <= count; ++n) {
            const bool active = s.bSourceActive()[n];
            if (Display->VerticalAxis(n)->Visible() == active) continue;
            Display->VerticalAxis(n)->SetVisible(active);
            for (TSpeedButton* b : {AutoBtns[n], CouplingBtns[n], InvertBtns[n], FullViewBtns[n],
                                    ProbeGainBtns[n], ShowButtons[n]})
                b->SetEnabled(active);
            UnitLabels[n]->SetVisible(active);
            UnitLabels[n]->Font()->SetColor(a.GetclChColor(n));
            layoutChanged = true;
        }
        for (int n = 1; n <= 4; ++n)
            Enable(MenuItemAt(bar, {smChannel1 + n - 1}), s.bSourceActive()[n]);
        if (layoutChanged) {
            RelayDisplay();
            FormResize(this);
            DrawMeasurement();
        }
        for (int n = 1; n <= 4; ++n)
            UnitLabels[n]->SetAlignment(taCenter);
        // The top rate serves channel 1 alone.
        if (driver && driver->bDoubleRate) {
            const bool top = s.mMeasureMode() == mCh1;
            Enable(MenuItemAt(bar, {smTimebase, 0, 0}), top);
            Enable(MenuItemAt(HorizontalMenu, {0, 0}), top);
        } else {
            Enable(MenuItemAt(bar, {smTimebase, 0, 0}), true);
        }
    }
    // AND and OR need a frequency the driver reaches with them.
    const Extended maxFreq = driver ? driver->rMaxSampleFreq : 50e6;
    TMenuItem* barSources = MenuItemAt(bar, {smTrigger, 0});
    TMenuItem* popupSources = MenuItemAt(TriggerMenu, {0});
    if (s.rSampleFrequency() <= maxFreq) {
        for (TMenuItem* src : {barSources, popupSources}) {
            Enable(MenuItemAt(src, {7}), true);
            Enable(MenuItemAt(src, {8}), true);
        }
    } else {
        if (s.tsTriggerSource() == tsAnd || s.tsTriggerSource() == tsOr)
            s.SettsTriggerSource(tsCh1);
        for (TMenuItem* src : {barSources, popupSources}) {
            Enable(MenuItemAt(src, {7}), false);
            Enable(MenuItemAt(src, {8}), false);
        }
    }
    // Trigger symbols by source.
    if (const auto shown = TriggerSymbolsShown(s.tsTriggerSource()))
        for (int n = 1; n <= count; ++n)
            Display->TrigSymbol(n)->SetVisible((*shown)[n]);
    // Kind items, source item 5 and the level items. The level items
    // come back as soon as neither rule holds.
    TMenuItem* barTrigger = MenuItemAt(bar, {smTrigger});
    TMenuItem* popupTrigger = TriggerMenu->Items();
    const bool external = s.tsTriggerSource() == tsExternal;
    const bool tv = IsTVTriggerKind(s.tkTriggerKind());
    const bool levels = TriggerLevelItemsEnabled(s.tsTriggerSource(), s.tkTriggerKind());
    for (TMenuItem* t : {barTrigger, popupTrigger}) {
        for (int i = 2; i <= 6; ++i)
            Enable(MenuItemAt(t, {1, i}), !external);
        Enable(MenuItemAt(t, {0, 5}), !tv);
        Enable(MenuItemAt(t, {2}), levels);
        Enable(MenuItemAt(t, {3}), levels);
    }
    // The trigger kind in the read-out bar.
    ReadoutBar->SettkTriggerKind(s.tkTriggerKind());
    // Unit labels.
    for (int n = 1; n <= count; ++n)
        if (s.bAreaChanged()[n])
            UnitLabels[n]->SetCaption(
                UnitLabelCaption(ReplaceChannelMark(AppTextOrEmpty(7540), n), s.GetUnits(n)));
    // Sample frequency and record length in the read-out bar: the record's
    // own (a held one keeps its time base).
    if (s.bAreaChanged()[TSettings::AreaTimeBase]) ShowReadoutTimeBase(RecordSettings());
    if (const auto math = MathReadout(s.mmMathMode())) ReadoutBar->SetText(2, TextOf(*math));
    // References.
    for (int n = 1; n <= 4; ++n) {
        if (TMenuItem* item = MenuItemAt(ReferenceMenu, {n + 1}))
            item->SetChecked(s.bSourceActive()[4 + n]);
        RefButtons[n]->SetDown(s.bSourceActive()[4 + n]);
    }
    // The trigger source in the read-out bar.
    if (s.bAreaChanged()[TSettings::AreaTrigger])
        if (const auto source = TriggerSourceReadout(s.tsTriggerSource()))
            ReadoutBar->SetText(3, TextOf(*source));
    // Hold/run.
    {
        const bool running = s.amAcquisitionMode() == amContinuous;
        const char* glyph = running ? "PAUSE" : "PLAY";
        HoldRunButton->SetDown(false);
        if (FHoldRunGlyph != glyph) {
            LoadButtonGlyph(HoldRunButton, glyph, 2);
            FHoldRunGlyph = glyph;
        }
        OneShotButton->SetEnabled(!running);
        HoldRunButton->SetHint(AppTextOrEmpty(running ? 24487 : 24598));
        if (TMenuItem* item = MenuItemAt(bar, {smMeasure, 8}))
            item->SetCaption(MenuTextOrEmpty(running ? 2144 : 2108));
        Enable(MenuItemAt(bar, {smMeasure, 9}), !running);
    }
    // Per channel.
    for (int n = 1; n <= count; ++n) {
        AutoBtns[n]->SetDown(s.GetAutoRanging(n));
        AutoBtns[n]->SetCaption(s.GetAutoRanging(n)
                                    ? AppTextOrEmpty(6703)
                                    : RangeCaption(s.GetSensitivity(n), SignificantFigures(n)));
        CouplingBtns[n]->SetDown(s.GetCoupling(n) == 0);
        InvertBtns[n]->SetDown(s.GetInvert(n));
        const TViewButtonLook v =
            ChannelViewLook(s.GetOffset(n), s.GetGain(n), s.GetSensitivity(n));
        SetViewButtonLook(FullViewBtns[n], v.Tag, v.Glyph,
                          ReplaceChannelMark(AppTextOrEmpty(v.HintOffset), n));
        ProbeGainBtns[n]->SetDown(s.GetProbeX10(n));
        ProbeGainBtns[n]->SetCaption(AppTextOrEmpty(s.GetProbeX10(n) ? 7509 : 7478));
    }
    // Channel 2's range with the first unit text.
    if (count >= 2) {
        TSpeedButton* b = AutoBtns[2];
        if (b->Glyph() && !b->Glyph()->Empty()) b->SetGlyph(nullptr);
        b->SetDown(s.GetAutoRanging(2));
        const std::string unit = l->MenuTables.UnitsMenuTexts[0].Units;
        b->SetCaption(s.GetAutoRanging(2)
                          ? AppTextOrEmpty(6703)
                          : RangeCaption(s.GetSensitivity(2), SignificantFigures(2)) + unit);
    }
    // Trigger symbols of the changed channels.
    for (int n = 1; n <= count; ++n)
        if (Display->TrigSymbol(n)->Visible() &&
            (s.bAreaChanged()[TSettings::AreaTrigger] || s.bAreaChanged()[n]))
            Display->TrigSymbol(n)->Repaint();
    Display->GraphDisplay->SetbShowRiseTime(s.bScopeShowRiseTime());
    // Time-base view.
    if (s.bAreaChanged()[TSettings::AreaTimeBase]) {
        const bool offsetItem = HorOffsetItemEnabled(s.rHorGain());
        Enable(MenuItemAt(HorizontalMenu, {3}), offsetItem);
        Enable(MenuItemAt(bar, {smTimebase, 3}), offsetItem);
        const TViewButtonLook v =
            TimebaseViewLook(s.lRecordLength(), s.lPostSamples(), s.rHorGain(), s.lHorOffset());
        SetViewButtonLook(TimebaseFullViewButton, v.Tag, v.Glyph, AppTextOrEmpty(v.HintOffset));
    }
    // Envelope, interpolation and averaging buttons.
    EnvelopeButton->SetDown(s.bEnvelopeMode());
    InterpolationButton->SetDown(a.itScopeInterpolation() != itStep);
    AverageButton->SetDown(s.nAveragingNumber() != 0);
    // Measuring cursors.
    TVoltSampleCursors& cursors = *Display->Cursors;
    const bool withCursors = s.ctScopeCursorType() != ctNoCursors;
    cursors.SetVisible(withCursors);
    Display->GraphDisplay->SetHint(MeasuringHint(withCursors));
    cursors.SetDrawSmallCursors(s.ctScopeCursorType() == ctSmallCursors);
    if (s.mMeasureMode() == mXY) {
        cursors.SetGainFactorHor(1.0);
        cursors.SetSamplesOffsetHor(0);
        cursors.SetSamplesTotalHor(cursors.Width() - 2);
    } else {
        const TSettings& record = RecordSettings();
        cursors.SetGainFactorHor(record.rHorGain());
        cursors.SetSamplesOffsetHor(record.lHorOffset());
        cursors.SetSamplesTotalHor(record.lRecordLength());
        // Back from XY mode: the time cursors where they were.
        if (lTimeCursorLeft >= 0 && lTimeCursorRight > lTimeCursorLeft) {
            cursors.DisableOnChange();
            cursors.SetLeftCursorSampleNr(lTimeCursorLeft);
            cursors.SetRightCursorSampleNr(lTimeCursorRight);
            cursors.SetLeftCursorSampleNr(lTimeCursorLeft);
            cursors.EnableOnChange();
        }
        lTimeCursorLeft = lTimeCursorRight = -1;
    }
    const int c = ValuesWindow->ActiveChannel;
    if (c >= 1 && c <= 4) {
        const TSettings& record = RecordSettings();
        cursors.SetGainFactorVert(s.GetInvert(c) ? -s.GetGain(c) : s.GetGain(c));
        cursors.SetVoltOffsetVert(record.GetOffset(c));
        cursors.SetSensitivity(record.GetSensitivity(c));
    }
    if (withCursors && Showing()) cursors.SetBackgroundColor(a.clBackGroundColor());
    ScopeCursorMarkers(CursorContext());
    // A refresh at once, not at the next timer tick.
    Timer1Timer(Timer1);
}

void TScope::ShowReadoutTimeBase(const TSettings& r) {
    ReadoutBar->SetText(0, SampleFrequencyReadout(r.rSampleFrequency(), AppTextOrEmpty(6982)));
    ReadoutBar->SetText(1, RecordLengthReadout(r.lRecordLength(), AppTextOrEmpty(7013)));
}

void TScope::ApplyColors() {
    TLauncherServices* l = MenuContext.Services();
    if (!l) return;
    const TApplicationSettings& a = *l->asApplicationSetting;
    // Window, panels and display.
    SetColor(a.clBackGroundColor());
    ScrollBarPanel->SetColor(a.clBackGroundColor());
    ReadoutBar->SetclBackColor(clBtnFace);
    Display->SetclBackColor(a.clBackGroundColor());
    Display->SetclGridColor(a.clGridColor());
    Display->SetclHorColor(a.clTimeBaseColor());
    Display->SetclTrigColor(a.clTriggerColor());
    Display->SetclMathColor(a.clMathColor());
    Display->SetclCursorColor(a.clCursorColor());
    // Unit labels and traces of the channels.
    for (int n = 1; n <= 4; ++n) {
        UnitLabels[n]->SetColor(a.clBackGroundColor());
        UnitLabels[n]->Font()->SetColor(a.GetclChColor(n));
        Display->SetChannelColor(n, a.GetclChColor(n));
    }
    // References and their buttons.
    for (int slot = 5; slot <= 8; ++slot) {
        Display->SetReferenceColor(slot, a.GetclRefColor(slot));
        RefButtons[slot - 4]->Font()->SetColor(a.GetclRefColor(slot));
    }
    // In XY mode channel 2 and the time axis take channel 1's colour.
    if (l->Setting->mMeasureMode() == mXY) {
        const TColor ch1 = a.GetclChColor(1);
        Display->SetChannelColor(2, ch1);
        UnitLabels[2]->Font()->SetColor(ch1);
        Display->SetclHorColor(ch1);
    }
    // The ring of the show buttons' glyphs, twice.
    for (int n = 1; n <= 4; ++n) {
        TBitmap* glyph = ShowButtons[n]->Glyph();
        if (!glyph || glyph->Empty()) continue;
        const TColor colour = a.GetclChColor(n);
        for (const auto& [x, y] : kShowRing) {
            glyph->Canvas->SetPixels(x, y, colour);
            glyph->Canvas->SetPixels(x + 24, y, colour);
        }
        ShowButtons[n]->Invalidate();
    }
}

void TScope::SetValuesWindowMenus(bool bXY) {
    TVoltmeterValuesWindow& v = *ValuesWindow;
    for (TMenuItem* item :
         {v.MeasurementMenuItem, v.TimeMenuItem, v.SlewRateMenuItem, v.ImpendanceMenuItem,
          v.AutoCorrectPointsMenuItem, v.AutoTrackingCursorMenuItem, v.VoltageLeftCursorMenuItem,
          v.VoltageRightCursorMenuItem, v.VoltageDifferenceMenuItem})
        if (item) item->SetVisible(!bXY);
    for (TMenuItem* item :
         {v.XVoltageleftMenuItem, v.XvoltagerightMenuItem, v.XVoltagediffMenuItem,
          v.YVoltageupperMenuItem, v.YVoltagelowerMenuItem, v.YvoltagediffMenuItem})
        if (item) item->SetVisible(bXY);
}

} // namespace kardeno
