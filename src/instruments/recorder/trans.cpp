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
#include "instruments/shared/samplespan.h"
#include "instruments/shared/scopeview.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kardeno {

using namespace translocal;

TTrans* Trans = nullptr;

namespace {

// Owned by the form (so FindComponent finds it by name), placed on parent.
TSpeedButton* MakeButton(TWinControl* parent, const std::string& name, int width = 21) {
    auto* b = new TSpeedButton(parent->Owner());
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(0, 2, width, 21);
    return b;
}

// A sticky button: stays down until clicked again.
TSpeedButton* MakeSticky(TWinControl* parent, const std::string& name, int group, int width = 21) {
    TSpeedButton* b = MakeButton(parent, name, width);
    b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    return b;
}

} // namespace

TTrans::TTrans(TComponent* AOwner) : TForm(AOwner) {
    SetName("Trans");
    SetCaption("Transient recorder");
    SetTaskbarEntry(true);
    SetBounds(100, 100, 835, 626);
    ButtonBar = new TPanel(this);
    ButtonBar->SetName("ButtonBar");
    ButtonBar->SetParent(this);
    ButtonBar->SetBounds(0, 0, 665, 57);
    ReadoutBar = new TScopeReadoutBar(this);
    ReadoutBar->SetName("Readout");
    ReadoutBar->SetParent(this);
    ReadoutBar->SetBounds(16, 65, 600, 33);
    Display = new TCompleteDisplay(this);
    Display->SetParent(this);
    Display->SetBounds(24, 104, 481, 250);
    ScrollbarPanel = new TPanel(this);
    ScrollbarPanel->SetName("ScrollbarPanel");
    ScrollbarPanel->SetParent(this);
    ScrollbarPanel->SetBounds(8, 409, 557, 21);
    ScrollBar = new TSizableScrollBar(this);
    ScrollBar->SetName("ScrollBar");
    ScrollBar->SetParent(ScrollbarPanel);
    ScrollBar->SetBounds(32, 2, 473, 16);
    MRVBtnBar = new TPanel(this);
    MRVBtnBar->SetName("MRVBtnBar");
    MRVBtnBar->SetParent(this);
    HintBar = CreateHintBar(this);
    for (int n = 1; n <= 4; ++n) {
        std::string ch = "Ch" + std::to_string(n);
        auto* label = new TLabel(this);
        label->SetName("UnitLabel" + std::to_string(n));
        label->SetParent(this);
        UnitLabels[n] = label;
        InvertBtns[n] = MakeSticky(ButtonBar, ch + "InvertBtn", 10 + n);
        CouplingBtns[n] = MakeSticky(ButtonBar, ch + "CouplingBtn", 20 + n);
        FullViewBtns[n] = MakeButton(ButtonBar, ch + "FullViewBtn");
        ProbeGainBtns[n] = MakeSticky(ButtonBar, ch + "ProbeGainBtn", 30 + n, 23);
        ProbeGainBtns[n]->SetVisible(false);
        RefButtons[n] = MakeSticky(ButtonBar, "Ref" + std::to_string(n) + "Button", 40 + n, 19);
        RefButtons[n]->SetCaption("R" + std::to_string(n));
    }
    CommentButton = MakeButton(ButtonBar, "CommentButton");
    StartButton = MakeSticky(ButtonBar, "StartButton", 1);
    StopButton = MakeButton(ButtonBar, "StopButton");
    StopButton->SetEnabled(false);
    TimebaseFullViewButton = MakeButton(ButtonBar, "TimebaseFullViewButton");
    CopyToRefButton = MakeButton(ButtonBar, "CopyToRefButton");
    ReadWavButton = MakeButton(ButtonBar, "ReadWavButton");
    SaveWavButton = MakeButton(ButtonBar, "SaveWavButton");
    ZoomButton = MakeSticky(ButtonBar, "ZoomButton", 2);
    InterpolationButton = MakeSticky(ButtonBar, "InterpolationButton", 3);
    PrintButton = MakeButton(ButtonBar, "PrintButton");
    EraseButton = MakeButton(ButtonBar, "EraseButton");
    Ch2Btn = MakeButton(ButtonBar, "Ch2Btn");
    VoltBtn = MakeButton(ButtonBar, "VoltBtn");
    AmpBtn = MakeButton(ButtonBar, "AmpBtn");
    OhmBtn = MakeButton(ButtonBar, "OhmBtn");
    for (TSpeedButton* b : {Ch2Btn, VoltBtn, AmpBtn, OhmBtn}) {
        b->SetGroupIndex(4);
        b->SetVisible(false);
    }
    QuelanOffsetBtn = MakeSticky(ButtonBar, "QuelanOffsetBtn", 5, 34);
    QuelanOffsetBtn->SetCaption("Nul");
    AdjustTimer = new TTimer(this);
    AdjustTimer->SetEnabled(false);
    AdjustTimer->SetInterval(100);
    AdjustTimer->OnTimer = [this](TObject* s) { AdjustTimerTimer(s); };
    AutoDiskTimer = new TTimer(this);
    AutoDiskTimer->SetEnabled(false);
    AutoDiskTimer->SetInterval(55);
    AutoDiskTimer->OnTimer = [this](TObject* s) { AutoDiskTimerTimer(s); };
    StartButton->OnClick = [this](TObject* s) { StartButtonClick(s); };
    StopButton->OnClick = [this](TObject* s) { StopButtonClick(s); };
    EraseButton->OnClick = [this](TObject* s) { EraseButtonClick(s); };
    TimebaseFullViewButton->OnClick = [this](TObject* s) { TimebaseFullViewButtonClick(s); };
    ConnectKeysAndButtons();
    CreateMenus();
    // The recorder's own horizontal popup: time axis, read-out and scroll bar.
    Display->SetHorPopupMenu(HorizontalMenu);
    ReadoutBar->SetHorPopupMenu(HorizontalMenu);
    ScrollBar->SetPopupMenu(HorizontalMenu);
    ValuesWindow = Create<TVoltmeterValuesWindow>(this);
    ValuesWindow->SetOwnerTag(3);
    ValuesWindow->RecordSettings = [this]() -> TSettings* {
        return Live() ? &RecordSettings() : nullptr;
    };
    FGraphSink = std::make_unique<TGraphTraceSink>(*Display->GraphDisplay);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    // The layout places the hint bar and the display itself.
    HintBar->SetAlign(alNone);
    HintBar->SetBevelInner(bvLowered);
    HintBar->SetAlignment(taLeftJustify);
    HintBar->Font()->SetName("Arial");
    HintBar->Font()->SetHeight(-12);
    HintBar->Font()->SetStyle({fsBold});
    HintBar->Font()->SetColor(clBlue);
    // Its own face colour: the window's background (black by default) would
    // swallow the blue text.
    HintBar->SetColor(clBtnFace);
    Display->SetAlign(alNone);
    OnResize = [this](TObject* s) { FormResize(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    ScrollBar->OnChange = [this](TObject* s) { ScrollBarChange(s); };
    Display->OnCursorsChange = [this](TObject* s) { DisplayCursorsChange(s); };
    ValuesWindow->OnChannelChange = [this](TObject* s) { ValuesWindowChannelChange(s); };
    ValuesWindow->OnCursorOptionsChange = [this](TObject* s) {
        ValuesWindowCursorOptionsChange(s);
    };
    ValuesWindow->OnClose = [this](TObject* s, TCloseAction& a) { ValuesWindowCursorType(s, a); };
    Trans = this;
    if (!MenuContext.Trans) MenuContext.Trans = this;
}

TTrans::~TTrans() {
    if (Trans == this) Trans = nullptr;
    if (MenuContext.Trans == this) MenuContext.Trans = nullptr;
}

TTraceSink& TTrans::Traces() {
    return *FGraphSink;
}

int TTrans::ChannelCount() const {
    TKX520* hw = Driver();
    return hw ? hw->nChannels : 2;
}

// ------------------------------------------------------------ creation

// The tool-bar glyphs of the design: the oscilloscope's where a button does
// the same, the recorder's own for stopping and erasing a record.
void TTrans::LoadDesignGlyphs() {
    const std::pair<TSpeedButton*, const char*> glyphs[] = {{CommentButton, "SCOPE_COMMENT"},
                                                            {StartButton, "PLAY"},
                                                            {StopButton, "TRANS_STOP"},
                                                            {TimebaseFullViewButton, "HFULL_BMP"},
                                                            {CopyToRefButton, "SCOPE_COPYREF"},
                                                            {ReadWavButton, "SCOPE_READWAV"},
                                                            {SaveWavButton, "SCOPE_SAVEWAV"},
                                                            {ZoomButton, "SCOPE_ZOOM"},
                                                            {InterpolationButton, "SCOPE_INTERP"},
                                                            {PrintButton, "SCOPE_PRINT"},
                                                            {EraseButton, "TRANS_ERASE"}};
    for (const auto& [b, name] : glyphs)
        LoadButtonGlyph(b, name, 2);
    for (int n = 1; n <= 4; ++n) {
        LoadButtonGlyph(InvertBtns[n], "SCOPE_INVERT", 2);
        LoadButtonGlyph(CouplingBtns[n], "SCOPE_DC", 2);
    }
}

void TTrans::FormCreate(TObject*) {
    // Without a window manager the window may never become active: its
    // first activation runs when it is first shown.
    SetActivateWhenShown(true);
    SetMenu(MainMenu);
    // The zoom box's pointer.
    if (HCURSOR hand = LoadCursorFromResource("HAND")) Screen.SetCursors(2, hand);
    LoadDesignGlyphs();
    int channels = ChannelCount();
    // The display and the button bar follow the channel count.
    Display->NumberOfChannels = channels;
    ButtonBar->SetHeight(channels > 2 ? 47 : 25);
    // Zoom history and flags.
    nZoomHistoryIndex = 0;
    ZoomHistory[0] = TScopeView{};
    for (int n = 1; n <= 4; ++n) {
        ZoomHistory[0].rGain[n] = 1.0;
        ZoomHistory[0].rOffset[n] = 0;
    }
    bRecalibrateRequest = false;
    bCursorsUnplaced = true;
    // The values window: the recorder's, without X and Y voltages.
    ValuesWindow->SetTag(3);
    for (TMenuItem* item :
         {ValuesWindow->XVoltageleftMenuItem, ValuesWindow->XvoltagerightMenuItem,
          ValuesWindow->XVoltagediffMenuItem, ValuesWindow->YVoltageupperMenuItem,
          ValuesWindow->YVoltagelowerMenuItem, ValuesWindow->YvoltagediffMenuItem})
        if (item) item->SetVisible(false);
    // No measured-values bar; the state of a window not shown yet.
    MRVBtnBar->SetVisible(false);
    bRecalibrateColors = true;
    bMenusBuilt = false;
    bRecording = false;
    bFirstActivation = true;
    // The read-out LED: red on gaps, off now; texts 2 and 3 empty.
    if (TLed* led = ReadoutBar->TriggerLed) {
        led->SetBorderColor(clBtnFace);
        led->SetBorderShadowColor(clWhite);
        led->SetDisabledColor(clBtnFace);
        led->SetEnabledColor(clRed);
        led->SetLedBlinkColor(clWhite);
        led->SetbLedOn(false);
    }
    ReadoutBar->SetText(2, "");
    ReadoutBar->SetText(3, "");
    // The oscilloscope's popups serve the recorder too.
    if (TScope* scope = MenuContext.Scope) {
        const TScopePeer p = ScopePeerOf(scope);
        ReadoutBar->SetMathPopupMenu(p.MathMenu);
        for (int n = 1; n <= 4; ++n)
            Display->SetVertPopupMenu(n, p.ChannelAdjustMenu);
        Display->SetCursorPopupMenu(p.CursorsMenu);
        CommentButton->SetPopupMenu(p.RemoveMemosMenu);
        ZoomButton->SetPopupMenu(p.UndoZoomMenu);
    }
    // Buttons.
    for (int n = 1; n <= 4; ++n) {
        InvertBtns[n]->SetTag(n);
        CouplingBtns[n]->SetTag(n);
        ProbeGainBtns[n]->SetTag(n);
        RefButtons[n]->SetTop(2);
    }
    InterpolationButton->SetTag(itLinear);
    Ch2Btn->SetTag(1);
    VoltBtn->SetTag(2);
    AmpBtn->SetTag(4);
    OhmBtn->SetTag(8);
    QuelanOffsetBtn->SetVisible(false);
    ApplyColors();
    ApplyLanguageHints();
    // The time axis in sample time.
    Display->HorAxis->bHoursMinutes = true;
    Display->HorAxis->SetsUnit(AppTextOrEmpty(6517));
    UpdateCaption(false, "");
    if (TSettings* s = Live()) s->SetafTransTimebase(afSampleTime);
    Display->HorAxis->SetLabelFormat(afSampleTime);
    // The full-view buttons' glyphs and hints.
    for (int n = 1; n <= std::min(channels, 4); ++n) {
        LoadButtonGlyph(FullViewBtns[n], "FULL_BMP", 2);
        FullViewBtns[n]->SetCaption("");
        FullViewBtns[n]->SetHint(ReplaceChannelMark(AppTextOrEmpty(21157), n));
    }
    // The recorder's cursor table.
    if (TSettings* s = Live()) {
        for (int e = 1; e <= 2; ++e) {
            s->TransCursors()[e].LeftCursorSampleNr = 200;
            s->TransCursors()[e].RightCursorSampleNr = 800;
            s->TransCursors()[e].LeftCursorVoltValue = 4.0;
            s->TransCursors()[e].RightCursorVoltValue = -4.0;
        }
    }
    // The values window's channel and texts.
    wValuesChannel = static_cast<uint16_t>(ValuesWindow->ActiveChannel);
    ValuesWindow->SetCaption(Caption() + AppTextOrEmpty(34810));
    // A task-bar button of its own.
    SetTaskbarEntry(true);
    // Axes and trigger symbols of channels the instrument lacks.
    for (int n = std::max(channels + 1, 2); n <= 4; ++n) {
        if (channels != 1 && channels != 2) break;
        if (TVerticalAxis* axis = Display->VerticalAxis(n)) axis->SetVisible(false);
        if (TTrigSymbol* sym = Display->TrigSymbol(n)) sym->SetVisible(false);
    }
}

void TTrans::ReduceToChannelCount(int channels) {
    TMenuItem* bar = MainMenu ? MainMenu->Items() : nullptr;
    TMenuItem* measure = ItemAt(bar, 1);
    TMenuItem* refs = ItemAt(bar, 10);
    auto hide = [](TMenuItem* item) {
        if (item) item->SetVisible(false);
    };
    if (channels == 1) {
        for (int i : {3, 4, 5})
            hide(ItemAt(bar, i));
        hide(ItemAt(ItemAt(bar, 0), 4));
        for (int i = 0; i <= 5; ++i)
            hide(ItemAt(measure, i));
        for (int i : {3, 4, 5})
            hide(ItemAt(refs, i));
    } else if (channels == 2) {
        for (int i : {4, 5})
            hide(ItemAt(bar, i));
        for (int i : {2, 3})
            hide(ItemAt(measure, i));
        for (int i : {4, 5})
            hide(ItemAt(refs, i));
    } else if (channels == 4) {
        hide(ItemAt(measure, 4));
    }
    if (channels == 1 || channels == 2) {
        for (int n = channels + 1; n <= 4; ++n) {
            UnitLabels[n]->SetVisible(false);
            UnitLabels[n]->SetPopupMenu(nullptr);
            InvertBtns[n]->SetVisible(false);
            CouplingBtns[n]->SetVisible(false);
            FullViewBtns[n]->SetVisible(false);
            RefButtons[n]->SetVisible(false);
        }
    }
}

void TTrans::FormActivate(TObject*) {
    TSettings* s = Live();
    // The recorder has no trigger menu.
    if (TMenuItem* trigger = ItemAt(MainMenu->Items(), 7)) trigger->SetVisible(false);
    UpdateCaption(false, "");
    // A recalibration asked for while hidden recalibrates the colours now.
    if (bRecalibrateRequest) {
        bRecalibrateColors = true;
        bRecalibrateRequest = false;
    }
    // Printing needs a printer and waits while a record runs; the settings
    // now serve the recorder.
    PrintButton->SetEnabled(L() && L()->bPrinterAvailable && !L()->bTransientRecording);
    if (s) s->SetdtActiveDevice(dtTrans);
    bool first = bFirstActivation;
    // The first activation restores the saved placement, colours and view.
    if (Visible()) {
        if (bFirstActivation) {
            if (L() && L()->asApplicationSetting) {
                TApplicationSettings& as = *L()->asApplicationSetting;
                TWindowPlacementRec& p = as.TransPlacement();
                if (p.Width > 0 && p.Height > 0) {
                    TWindowPlacement placement;
                    placement.NormalRect = Rect(p.Left, p.Top, p.Left + p.Width, p.Top + p.Height);
                    placement.State = p.State <= 2 ? p.State : 0;
                    SetWindowPlacement(Handle(), placement);
                }
                p.bNotApplied = false;
                if (as.itTransInterpolation() != itStep)
                    InterpolationButton->SetTag(as.itTransInterpolation());
            }
            FormResize(this);
            // Its layout's least size may have grown it past the screen's edge.
            KeepOnScreen(this);
            ApplyColors();
            bFirstActivation = false;
            if (TScope* scope = MenuContext.Scope)
                for (int n = 1; n <= 4; ++n)
                    FullViewBtns[n]->SetPopupMenu(ScopePeerOf(scope).VertViewMenu);
            // A file being opened keeps the view it brings.
            if (!TFileOperation::Running()) TimebaseFullViewButtonClick(this);
            ReduceToChannelCount(ChannelCount());
        }
        if (bRecalibrateColors) {
            Display->GraphDisplay->RecalibrateColors();
            bRecalibrateColors = false;
        }
        if (s && s->mMeasureMode() == mXY) s->SetmMeasureMode(mCh12);
        if (s && s->ctTransCursorType() != ctNoCursors && !ValuesWindow->Visible() && !Destroying())
            ShowValuesWindow();
    }
    // No control keeps the focus; the units buttons stay hidden.
    SetActiveControl(nullptr);
    for (TSpeedButton* b : {VoltBtn, AmpBtn, OhmBtn, Ch2Btn})
        b->SetVisible(false);
    // The automatic start, once the first activation is done.
    if (first && !bFirstActivation && s && s->bTransAutoStart()) AutomaticStart();
}

void TTrans::AutomaticStart() {
    MeasurementReady();
    Application.ProcessMessages();
    // The auto-saving dialog's start-by-itself path (Measure item 14): its
    // first activation takes the target from the settings, and its target
    // check and confirmation decide whether a record starts.
    if (AutoDiskDlg) AutoDiskDlg->bFirstActivation = true;
    if (TMenuItem* item = ItemAt(ItemAt(MainMenu->Items(), 1), 14)) item->Click();
}

// ------------------------------------------------------------ the cycle

void TTrans::SetStartMoment(TDateTime moment) {
    if (moment == StartMoment) return;
    StartMoment = moment;
    Display->HorAxis->SetStartTime(moment);
    ValuesWindow->StartMoment = ValuesStartMoment();
}

TDateTime TTrans::ValuesStartMoment() const {
    // The values window reads clock times only where the axis does.
    const TSettings* s = Live();
    return s && s->afTransTimebase() == afRealTime ? StartMoment : -1.0;
}

void TTrans::RecordBeingReplaced() {
    lShownLength = 0;
    lShownPostSamples = 0;
    rRecordSampleTime = 0;
}

void TTrans::TakeOpenedRecord() {
    const TSettings* s = Live();
    if (!s) return;
    TakeRecordTimeBase(*s);
    // An oscilloscope's or spectrum analyzer's record runs on its sample
    // frequency; the measurement (saved from here) takes it as its interval.
    rRecordSampleTime =
        OpenedRecordSampleTime(s->dtActiveDevice(), s->rTransSampleTime(), s->rSampleFrequency());
    if (TSettings* m = L() ? L()->MeasurementSetting : nullptr; m && rRecordSampleTime > 0)
        m->SetrTransSampleTime(rRecordSampleTime);
    // The settings' refresh ran while the file was read: axes, zoom box,
    // scroll bar, cursors and memos on the record's own time base now.
    ApplySettings();
    SetStartMoment(s->MeasureMoment());
    ValuesWindow->StartMoment = ValuesStartMoment();
    ShowStartReadout();
    ValuesWindow->rSampleFrequency = 1 / ShownSampleTime();
    // The cursors where the measurement keeps them, on its length.
    TVoltSampleCursors* cursors = Display->Cursors;
    cursors->DisableOnChange();
    {
        TAtExit enable{[cursors] { cursors->EnableOnChange(); }};
        PlaceStoredCursors(std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4));
    }
    SetCursorMarkers();
    // Its values at once, on its own time base.
    UpdateCursorValues();
}

void TTrans::ShowStartReadout() {
    // Date and time name one moment, the record's start, as its page, its
    // time axis and its automatically saved file's name do (an end time
    // beside the start date would name another moment, and another day
    // when the record ran past midnight).
    ReadoutBar->SetText(4, FormatDateStyled(DateTimeStyle(), StartMoment));
    ReadoutBar->SetText(5, FormatTimeStyled(DateTimeStyle(), StartMoment));
}

uint16_t TTrans::DateTimeStyle() const {
    return L() && L()->asApplicationSetting ? L()->asApplicationSetting->wDateTimeFormatIndex() : 0;
}

Extended TTrans::ShownSampleTime() const {
    if (rRecordSampleTime > 0) return rRecordSampleTime;
    const TSettings* s = Live();
    return s ? s->rTransSampleTime() : 0;
}

int32_t TTrans::ShownRecordLength() const {
    if (HoldsRecord()) return lShownLength;
    const TSettings* s = Live();
    return s ? s->lRecordLength() : 0;
}

void TTrans::TakeRecordTimeBase(const TSettings& s) {
    const Extended t = s.rTransSampleTime();
    rRecordSampleTime = std::isfinite(t) && t > 0 ? t : 0;
    lShownLength = std::max(s.lRecordLength(), 0);
    lShownPostSamples = s.lPostSamples();
}

void TTrans::LockControls(bool locked) {
    bool on = !locked;
    int channels = ChannelCount();
    const TSettings* s = Live();
    for (int n = 1; n <= std::min(channels, 4); ++n) {
        // Unlocked, a channel's controls take input as the channel is on.
        const bool channelOn = on && (!s || s->bSourceActive()[n]);
        CouplingBtns[n]->SetEnabled(channelOn);
        InvertBtns[n]->SetEnabled(channelOn);
        FullViewBtns[n]->SetEnabled(channelOn);
        if (TVerticalAxis* axis = Display->VerticalAxis(n)) axis->SetEnabled(channelOn);
    }
    if (locked) TimebaseFullViewButton->SetEnabled(false);
    for (TControl* c : std::initializer_list<TControl*>{
             CopyToRefButton, RefButtons[1], RefButtons[2], RefButtons[3], RefButtons[4],
             ReadWavButton, SaveWavButton, EraseButton, PrintButton, ZoomButton,
             InterpolationButton, CommentButton, Display->GraphDisplay, ScrollBar, Display->HorAxis,
             ReadoutBar})
        c->SetEnabled(on);
    // The comment memos: hidden while the record runs, back afterwards
    // when there are any.
    if (locked)
        Display->MemoPaintBox->SetVisible(false);
    else
        Display->UpdateMemoLayer();
    TMenuItem* bar = MainMenu->Items();
    TMenuItem* measure = ItemAt(bar, 1);
    for (int i = 0; i < bar->Count(); ++i)
        bar->Items(i)->SetEnabled(on);
    if (measure) {
        measure->SetEnabled(true);
        for (int i = 0; i <= 12; ++i)
            if (TMenuItem* item = ItemAt(measure, i)) item->SetEnabled(on);
        if (TMenuItem* stop = ItemAt(measure, 10)) stop->SetEnabled(locked);
    }
}

void TTrans::StartButtonClick(TObject*) {
    TKX520* hw = Driver();
    TSettings* s = Live();
    // Without an instrument or settings nothing starts, and nothing once
    // the program is ending (a start the automatic saving armed after the
    // last record would run a record that is stopped and saved at once).
    if (!hw || !s || !hw->bInstrumentFound || Closing() || Application.CloseRequested() ||
        Application.Terminated() || Application.Ending()) {
        StartButton->SetDown(false);
        return;
    }
    if (L()->bTransientRecording || FbStarting) {
        StartButton->SetDown(true);
        return;
    }
    FbStarting = true;
    TAtExit started{[this] { FbStarting = false; }};
    FbRecordStopped = false;
    // The buffers of the instrument's channels start as a flat line.
    StartButton->SetDown(true);
    int channels = ChannelCount();
    if (channels == 1 || channels == 2 || channels == 4) {
        int32_t last = std::clamp(hw->lMaxRecordLength, 0, kChannelBufferWords - 1);
        for (int n = 1; n <= channels; ++n)
            if (uint16_t* b = hw->ChannelData[n]) std::fill(b, b + last + 1, kNoSample);
    }
    hw->lRecordedSamples = 0; // nothing recorded yet
    ShowGapWarning(false);
    // The record starts at this moment, at the full time base, and the name
    // of an opened or saved record leaves the caption.
    UpdateCaption(true, "");
    L()->ShownDataFiles[dtTrans].clear();
    s->SetlHorOffset(0);
    s->SetrHorGain(1.0);
    SetStartMoment(Now());
    Display->HorAxis->SetLabelFormat(s->afTransTimebase() == afRealTime ? afRealTime
                                                                        : afSampleTime);
    Display->HorAxis->SetStartTime(StartMoment);
    s->SetMeasureMoment(StartMoment);
    ValuesWindow->StartMoment = ValuesStartMoment();
    if (L()->MeasurementSetting) s->CopyTo(*L()->MeasurementSetting);
    ReadoutBar->SetText(4, FormatDateStyled(DateTimeStyle(), StartMoment));
    TakeRecordTimeBase(*s);
    // The read-out tells the record that starts (the controls refresh
    // leaves it alone while the record runs).
    ShowRecordReadout();
    // Vertical factors of the recorded channels, and the samples per pixel.
    for (int n = 1; n <= std::min(channels, 4); ++n)
        if (s->bSourceActive()[n]) ComputeVerticalFactors(n);
    TTransStartScale scale = TransStartScale(Traces().Width(), s->lRecordLength());
    rSamplesPerPixel = scale.SamplesPerPixel;
    if (scale.HorGain != 1.0) s->SetrHorGain(scale.HorGain);
    // Menus and buttons locked while the record runs.
    LockControls(true);
    Application.ProcessMessages();
    LockControls(true); // the menus again: a handler may have changed them
    // No cursors while recording; references only when they are to be shown.
    SavedCursorType = s->ctTransCursorType();
    s->SetctTransCursorType(ctNoCursors);
    if (!s->bTransShowReferences()) {
        SavedReferenceMode = s->rmReferenceMode();
        s->SetrmReferenceMode(rmNone);
        DrawReferences();
    }
    // The display cleared (its refresh shows comment memos).
    Display->RefreshDisplay();
    // The controls refresh of the two settings above (cursors hidden, the
    // references' buttons) enabled what the record keeps locked, and the
    // display's refresh showed the memos: locked and hidden again, for the
    // whole record, as the refresh does nothing more while the stop button
    // is on.
    LockControls(true);
    // The stop button on, the generator locked.
    StopButton->SetEnabled(true);
    Extended t = s->rTransSampleTime();
    if (std::isfinite(t) && t > 0) s->SetrSampleFrequency(1 / t);
    EnableGeneratorControls(ProgramFunctionGenerator(), false);
    L()->bTransientRecording = true;
    if (AutoDiskDlg) AutoDiskDlg->RecordStarted();
    // The record runs here; should the driver fail, the window is
    // brought back to idle before the failure goes on.
    try {
        hw->RecordTransient();
    } catch (...) {
        TMessage stopped{WM_TRANSIENTFINISHED, 0, 0, 0};
        RecordStopped(stopped);
        throw;
    }
}

void TTrans::StopButtonClick(TObject*) {
    if (TKX520* hw = Driver()) hw->bStopTransientRecord = true;
}

void TTrans::TransientUpdate() {
    TKX520* hw = Driver();
    TSettings* s = Live();
    if (!hw || !s) return;
    hw->bTransientUpdateMark = true;
    TAtExit unmark{[hw] { hw->bTransientUpdateMark = false; }};
    int32_t n = TransViewSpan(s->lRecordLength(), s->rHorGain());
    lIndexOffset = TKX520::lTransientExtra;
    int32_t newest = hw->lTransientIndex;
    s->SetlHorOffset(
        TransViewOffset(s->tmTransScrollMode(), newest, lIndexOffset, n, s->lRecordLength()));
    // Samples the polls skip are not lost: the instrument keeps them and the
    // record's end reads them back. The gap warning waits for the end, where
    // the driver tells what the record lacks.
    ReadoutBar->SetText(5, FormatTimeStyled(DateTimeStyle(), Now()));
    DrawSignals();
}

void TTrans::MeasurementReady() {
    TSettings* s = Live();
    if (bRecording && s) {
        s->DisableNotification();
        s->SetrHorGain(1.0);
        s->SetlHorOffset(0);
        s->EnableNotification();
        if (TSettings* m = L()->MeasurementSetting) {
            // The record keeps the ranges it was measured with.
            TSettings ranges(nullptr);
            m->CopyInputRangesTo(ranges);
            s->CopyTo(*m);
            ranges.CopyInputRangesTo(*m);
        }
        lIndexOffset = 0;
        DrawSignals();
        DrawReferences();
        Display->Cursors->Repaint();
        EnableGeneratorControls(ProgramFunctionGenerator(), true);
    }
    UpdateCursorValues();
    TSizeConstraints c = Constraints();
    c.MaxHeight = ScreenClipRect.Bottom;
    c.MaxWidth = ScreenClipRect.Right;
    c.MinHeight = Height() - ClientHeight() + nMinClientHeight;
    c.MinWidth = Width() - ClientWidth() + nMinClientWidth;
    SetConstraints(c);
}

void TTrans::RecordStopped(TMessage&) {
    // A record ends once: a later report (the driver's after a removal
    // already ended it) only shows the record.
    if (FbRecordStopped) {
        MeasurementReady();
        return;
    }
    FbRecordStopped = true;
    TSettings* s = Live();
    StopButton->SetEnabled(false);
    if (s) {
        s->SetctTransCursorType(SavedCursorType);
        if (!s->bTransShowReferences()) {
            s->SetrmReferenceMode(SavedReferenceMode);
            DrawReferences();
        }
    }
    LockControls(false);
    StartButton->SetDown(false);
    // The clock of the newest sample gives way to the record's start.
    ShowStartReadout();
    // The gap warning only for samples the record lacks once read back.
    const TKX520* hw = Driver();
    ShowGapWarning(hw && hw->bSamplesSkipped);
    if (L()) L()->bTransientRecording = false;
    Display->RefreshDisplay();
    // The generator comes back even when the window was closed meanwhile.
    EnableGeneratorControls(ProgramFunctionGenerator(), true);
    if (AutoDiskDlg) AutoDiskDlg->SaveTransientRecord();
    UpdateControls();
    MeasurementReady();
}

void TTrans::ShowRecordReadout() {
    const TKX520* hw = Driver();
    ReadoutBar->SetText(0, TransSampleTimeText(ShownSampleTime(), AppTextOrEmpty(7044),
                                               hw ? hw->byInstrumentType : 0,
                                               hw ? hw->nResolution : 0, AppTextOrEmpty(36697)));
    ReadoutBar->SetText(1, TransRecordLengthText(ShownRecordLength(), AppTextOrEmpty(7013)));
}

void TTrans::ShowGapWarning(bool lost) {
    TLed* led = ReadoutBar->TriggerLed;
    if (!lost) {
        if (led) {
            led->SetbLedOn(false);
            led->SetHint("");
        }
        HintBar->SetCaption("");
        bGapHintShown = false;
        return;
    }
    const std::string text = AppTextOrEmpty(26707);
    if (led) {
        led->SetbLedOn(true);
        led->SetHint(text);
    }
    const size_t bar = text.find('|');
    HintBar->SetCaption(bar == std::string::npos ? text : text.substr(bar + 1));
    bGapHintShown = true;
}

void TTrans::AutoDiskTimerTimer(TObject* Sender) {
    // A start in progress: the timer stays on and starts the next record
    // once the running one has returned.
    if (FbStarting) return;
    AutoDiskTimer->SetEnabled(false);
    StartButtonClick(Sender);
}

// ------------------------------------------------------------ drawing

void TTrans::ComputeVerticalFactors(int ch) {
    TSettings* s = Live();
    if (!s || ch < 1 || ch > 4) return;
    TTransMapping m = TransVerticalMapping(Traces().Height(), s->GetGain(ch), s->GetOffset(ch),
                                           s->GetSensitivity(ch), s->GetInvert(ch));
    rVertFactor[ch] = m.k;
    rVertOffset[ch] = m.o;
    rCentreCode[ch] = m.z;
}

bool TTrans::AxesShowRanges(const TSettings& r) const {
    for (int n = 1; n <= 4; ++n) {
        const TVerticalAxis* axis = Display->VerticalAxis(n);
        if (axis->rSensitivity() != r.GetSensitivity(n) || axis->rDClevel() != r.GetDCLevel(n))
            return false;
    }
    return true;
}

TSettings& TTrans::RecordSettings() {
    TLauncherServices* l = L();
    TSettings& live = *l->Setting;
    const TSettings* measured = l->MeasurementSetting;
    const bool ranges = l->bMeasurementAvailable && measured && !live.SameInputRanges(*measured);
    const bool interval = rRecordSampleTime > 0 && live.rTransSampleTime() != rRecordSampleTime;
    const bool timeBase = HoldsRecord() && (interval || live.lRecordLength() != lShownLength ||
                                            live.lPostSamples() != lShownPostSamples);
    if (!ranges && !timeBase) return live;
    if (!FRecordSettings) FRecordSettings = std::make_unique<TSettings>(nullptr);
    TSettings& r = *FRecordSettings;
    live.CopyTo(r);
    if (ranges) measured->CopyInputRangesTo(r);
    if (timeBase) {
        // The view (gain and offset) is the live one, on the record's
        // samples.
        r.SetlRecordLength(lShownLength);
        r.SetlPostSamples(lShownPostSamples);
        r.SetlHorOffset(live.lHorOffset());
        if (rRecordSampleTime > 0) r.SetrTransSampleTime(rRecordSampleTime);
    }
    return r;
}

void TTrans::ShowRecordRanges(const TSettings& r) {
    for (int n = 1; n <= 4; ++n) {
        TVerticalAxis* axis = Display->VerticalAxis(n);
        axis->DisableOnChange();
        TAtExit enable{[axis] { axis->EnableOnChange(); }};
        axis->SetNrSignificantFigures(RangeFigures(n, r.GetSensitivity(n)));
        axis->SetrSensitivity(r.GetSensitivity(n));
        axis->SetrGain(r.GetGain(n));
        axis->SetrOffset(r.GetOffset(n));
        axis->SetrDClevel(r.GetDCLevel(n));
    }
    const int c = std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4);
    TVoltSampleCursors* cursors = Display->Cursors;
    const int leftRow = cursors->LeftCursorPosVert(), rightRow = cursors->RightCursorPosVert();
    cursors->SetVoltOffsetVert(r.GetOffset(c));
    cursors->SetSensitivity(r.GetSensitivity(c));
    KeepVoltCursorsInside(leftRow, rightRow);
}

void TTrans::DrawSignals() {
    TSettings* s = Live();
    if (!s) return;
    // A record on other ranges than the axes show (opened, or the first
    // after one) brings its own.
    const TSettings& record = RecordSettings();
    if (!AxesShowRanges(record)) ShowRecordRanges(record);
    // The record's own length, whatever is set for the next one.
    const int32_t length = record.lRecordLength();
    TTraceSink& g = Traces();
    if (Visible() && bRecalibrateColors) {
        g.RecalibrateColors();
        bRecalibrateColors = false;
    }
    rSamplesPerPixel = TransSamplesPerPixel(length, g.Width(), s->rHorGain());
    int channels = std::min(ChannelCount(), 4);
    bool recording = StopButton->Enabled();
    TKX520* hw = Driver();
    TTransTraceSource sources[5];
    TTransFill fill;
    fill.Width = g.Width();
    fill.Height = g.Height();
    fill.SamplesPerPixel = rSamplesPerPixel;
    fill.HorOffset = s->lHorOffset();
    fill.Interpolation = L() && L()->asApplicationSetting
                             ? L()->asApplicationSetting->itTransInterpolation()
                             : itStep;
    fill.MathMode = s->mmMathMode();
    const TSettings* measured = L() ? L()->MeasurementSetting : nullptr;
    for (int n = 1; n <= channels; ++n) {
        if (!s->bSourceActive()[n]) continue;
        if (!recording || bFullRedraw) ComputeVerticalFactors(n);
        sources[n].Map = {rVertFactor[n], rVertOffset[n], rCentreCode[n]};
        sources[n].IndexOffset = lIndexOffset;
        const uint16_t* codes = hw ? hw->ChannelData[n] : nullptr;
        if (codes) sources[n].Codes = std::span<const uint16_t>(codes, kChannelBufferWords);
        // Only the record's samples are drawn: none of a channel the record
        // was not measured on, none of a stopped record's unrecorded rest or
        // past the record's end.
        const TSampleSpan held = TransHeldSamples(
            sources[n].Codes, lIndexOffset, length, hw ? hw->lRecordedSamples : -1,
            hw ? hw->lUnfilledSamples : 0, !measured || measured->bSourceActive()[n]);
        sources[n].MeasuredStart = held.Empty() ? 0 : int64_t{held.First} + lIndexOffset;
        sources[n].MeasuredEnd = held.Empty() ? 0 : int64_t{held.Last} + 1 + lIndexOffset;
        fill.Traces[n] = &sources[n];
    }
    bool math = false;
    if (fill.SamplesPerPixel > 0) {
        math = FillTransTraces(fill, g);
        for (int n = 1; n <= 4; ++n) {
            bool active = n <= channels && s->bSourceActive()[n];
            g.SetTraceVisible(n, active);
            if (active) g.DrawTrace(n);
        }
        g.SetTraceVisible(9, math);
        if (math) g.DrawTrace(9);
    }
    bFullRedraw = false;
    Display->Cursors->Repaint();
    if (s->bTransShowReferences()) DrawReferences();
}

void TTrans::DrawReferences() {
    TSettings* s = Live();
    if (!s) return;
    TTraceSink& g = Traces();
    TSettings* ref = L()->ReferenceSetting ? L()->ReferenceSetting : s;
    TKX520* hw = Driver();
    int channels = std::min(ChannelCount(), 4);
    const TSampleBuffer* buffers[5] = {nullptr, &L()->Ref1, &L()->Ref2, &L()->Ref3, &L()->Ref4};
    for (int t = 5; t <= 4 + channels; ++t) {
        int r = t - 4;
        g.SetTraceVisible(t, false);
        if (!s->bSourceActive()[t] || rSamplesPerPixel <= 0) continue;
        Extended scale = 1;
        if (s->bScaleReferences()) scale = ref->GetSensitivity(r) / s->GetSensitivity(r);
        TTransMapping m = TransVerticalMapping(g.Height(), ref->GetGain(r), ref->GetOffset(r),
                                               ref->GetSensitivity(r), ref->GetInvert(r), scale);
        rVertFactor[t] = m.k;
        rVertOffset[t] = m.o;
        rCentreCode[t] = m.z;
        TTransTraceSource src;
        src.Codes = *buffers[r];
        src.LastIndex = hw ? hw->lMaxRecordLength : 65520;
        src.Map = m;
        TTransFill fill;
        fill.Width = g.Width();
        fill.Height = g.Height();
        fill.SamplesPerPixel = rSamplesPerPixel;
        fill.HorOffset = s->lHorOffset();
        fill.Interpolation =
            L()->asApplicationSetting ? L()->asApplicationSetting->itTransInterpolation() : itStep;
        fill.Traces[t] = &src;
        FillTransTraces(fill, g);
        g.SetTraceVisible(t, true);
        g.DrawTrace(t);
    }
}

// ------------------------------------------------------------ buttons

void TTrans::EraseButtonClick(TObject* Sender) {
    TKX520* hw = Driver();
    TSettings* s = Live();
    TCommentMemoComponent* memos = Display->MemoComponent;
    if (memos->MemoCount() > 0 && Sender != this) {
        // The user's Erase with comment memos: one question for the record
        // and its memos; Cancel erases nothing.
        if (Application.MessageBox(AppTextOrEmpty(46291), Application.Title(),
                                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        memos->Clear();
        Display->MemoPaintBox->Repaint();
        Display->UpdateMemoLayer();
    } else if (memos->MemoCount() > 0 && !FbMemoQuestionPosted && !TFileOperation::Running()) {
        // The window's show empties its display; the memos go once the user
        // agrees, asked over the window when it shows (a measurement being
        // opened brings its own).
        if (FMemoQuestionMessage == 0)
            FMemoQuestionMessage = RegisterWindowMessage("WM_TRANSMEMOQUESTION");
        FbMemoQuestionPosted = PostMessage(Handle(), FMemoQuestionMessage);
    }
    // No record from now on: nothing to save or print, no file named (by
    // the caption, the page, the PDF file's name or the comment lines), and
    // the settings for the next record frame the empty screen.
    lShownLength = 0;
    lShownPostSamples = 0;
    rRecordSampleTime = 0;
    UpdateCaption(true, "");
    if (L()) L()->ShownDataFiles[dtTrans].clear();
    if (hw) {
        int32_t last = std::clamp(hw->lMaxRecordLength, 0, kChannelBufferWords - 1);
        for (int n = 1; n <= std::min<int>(hw->nChannels, 4); ++n)
            if (uint16_t* b = hw->ChannelData[n]) std::fill(b, b + last + 1, kNoSample);
        hw->lRecordedSamples = 0;
    }
    Display->HorAxis->SetLabelFormat(afSampleTime);
    // The read-out's date and time were the erased record's start.
    ReadoutBar->SetText(4, "");
    ReadoutBar->SetText(5, "");
    DrawSignals();
    if (s) s->SetrmReferenceMode(rmNone);
    for (int t = 5; t <= 8; ++t)
        Display->GraphDisplay->TraceVisible[t] = false;
    for (int r = 1; r <= 4; ++r)
        bReferenceShown[r] = false;
    DrawReferences();
    // Axes, scroll bar and read-outs of the empty screen.
    ApplySettings();
    UpdateControls();
}

void TTrans::AskToRemoveMemos() {
    FbMemoQuestionPosted = false;
    // Closed again before the question came: it comes at the next show. A
    // measurement being opened meanwhile replaces the memos with its own.
    if (!Visible() || Destroying() || TFileOperation::Running() ||
        Display->MemoComponent->MemoCount() == 0)
        return;
    // The oscilloscope's remove-memos command, on this window's comment button.
    const TScopePeer scope = ScopePeerOf(MenuContext.Scope);
    if (scope.RemoveMemosMenu && scope.RemoveAllMemos && scope.RemoveAllMemos->OnClick) {
        scope.RemoveMemosMenu->SetPopupComponent(CommentButton);
        scope.RemoveAllMemos->OnClick(scope.RemoveAllMemos);
        Display->UpdateMemoLayer();
    }
}

void TTrans::TimebaseFullViewButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    s->DisableNotification();
    s->SetlHorOffset(0);
    s->EnableNotification();
    s->SetrHorGain(1.0);
}

} // namespace kardeno

// ============================================================ settings and controls

namespace kardeno {

bool TTrans::Closing() const {
    return L() && L()->bExiting;
}

void TTrans::ApplyColors() {
    TApplicationSettings* as = AppSet();
    if (!as) return;
    const TColor back = as->clBackGroundColor();
    // Window, panels and unit labels.
    SetColor(back);
    ScrollbarPanel->SetColor(back);
    ReadoutBar->SetclBackColor(clBtnFace);
    for (int n = 1; n <= 4; ++n) {
        UnitLabels[n]->SetColor(back);
        UnitLabels[n]->Font()->SetColor(as->GetclChColor(n));
    }
    // The display's parts.
    Display->SetclBackColor(back);
    Display->SetclGridColor(as->clGridColor());
    for (int n = 1; n <= 4; ++n)
        Display->SetChannelColor(n, as->GetclChColor(n));
    Display->SetclHorColor(as->clTimeBaseColor());
    Display->SetclTrigColor(as->clTriggerColor());
    for (int t = 5; t <= 8; ++t)
        Display->SetReferenceColor(t, as->GetclRefColor(t));
    Display->SetclMathColor(as->clMathColor());
    Display->SetclCursorColor(as->clCursorColor());
    // The reference buttons' captions.
    for (int r = 1; r <= 4; ++r)
        RefButtons[r]->Font()->SetColor(as->GetclRefColor(4 + r));
}

int32_t TTrans::ChannelMask() const {
    TSettings* s = Live();
    int32_t mask = 0x0F;
    for (int n = 1; n <= 4; ++n)
        if (s && s->bSourceActive()[n]) mask &= ~(1 << (n - 1));
    return mask;
}

void TTrans::ShowValuesWindow() {
    // Only the recorded channels can be chosen there.
    ValuesWindow->EnableChannelButtons(ChannelMask());
    if (!ValuesWindow->Visible()) ValuesWindow->Show();
}

void TTrans::ApplySettings() {
    TSettings* s = Live();
    if (!s) return;
    TKX520* hw = Driver();
    TApplicationSettings* as = AppSet();
    // The four vertical axes, one change notification each, on the ranges
    // of the record shown.
    const TSettings& record = RecordSettings();
    for (int n = 1; n <= 4; ++n) {
        TVerticalAxis* axis = Display->VerticalAxis(n);
        axis->DisableOnChange();
        TAtExit enable{[axis] { axis->EnableOnChange(); }};
        if (hw) axis->SetNrSignificantFigures(RangeFigures(n, record.GetSensitivity(n)));
        axis->SetrSensitivity(record.GetSensitivity(n));
        axis->SetrGain(s->GetGain(n));
        axis->SetrOffset(record.GetOffset(n));
        axis->SetrDClevel(record.GetDCLevel(n));
        axis->SetrUnitsOffset(s->GetUnitsOffset(n));
        axis->SetrUnitsGain(s->GetUnitsGain(n));
        axis->SetInvert(s->GetInvert(n) ? itInvertOn : itInvertOff);
        if (as) axis->SetnOffsetStep(as->GetnMouseAdjustSensCh(n));
    }
    // The values window counts time from the start of the record.
    ValuesWindow->StartMoment = s->afTransTimebase() == afRealTime ? s->MeasureMoment() : -1.0;
    // The time axis: the record's own, whatever is set for the next one.
    const Extended frequency = 1 / ShownSampleTime();
    // The values window's times on the same time base.
    ValuesWindow->rSampleFrequency = frequency;
    THorizontalAxis* hor = Display->HorAxis;
    hor->SetSampleFrequency(frequency);
    hor->SetHorOffset(s->lHorOffset());
    hor->SetHorGain(s->rHorGain());
    hor->SetRecordLength(record.lRecordLength());
    hor->SetPostSamples(record.lPostSamples());
    hor->SetLabelFormat(s->afTransTimebase());
    if (as) hor->DateTimeStyle = as->wDateTimeFormatIndex();
    // The zoom box.
    TZoomBox* zoom = Display->ZoomBox;
    zoom->SetSampleFrequency(frequency);
    for (int n = 1; n <= std::min(ChannelCount(), 4); ++n) {
        zoom->SetOffset(n, s->GetOffset(n));
        zoom->SetGain(n, s->GetGain(n));
        zoom->SetSensitivity(n, s->GetSensitivity(n));
        zoom->SetDCLevel(n, s->GetDCLevel(n));
        zoom->SetInverted(n, s->GetInvert(n));
        zoom->SetUnitsOffset(n, s->GetUnitsOffset(n));
        zoom->SetUnitsGain(n, s->GetUnitsGain(n));
    }
    zoom->SetHorOffset(s->lHorOffset());
    zoom->SetHorGain(s->rHorGain());
    zoom->SetRecordLength(record.lRecordLength());
    zoom->SetPostSamples(record.lPostSamples());
    // The scroll bar over the record, one change notification.
    {
        ScrollBar->DisableOnChange();
        TAtExit enable{[this] { ScrollBar->EnableOnChange(); }};
        ScrollBar->SetnMax(record.lRecordLength());
        ScrollBar->SetrGain(s->rHorGain());
        ScrollBar->SetnPosition(s->lHorOffset());
        ScrollBar->SetrGain(s->rHorGain());
    }
    // Math needs channels 1 and 2.
    const bool math = s->bSourceActive()[1] && s->bSourceActive()[2];
    if (!math) s->SetmmMathMode(mmNone);
    if (TPopupMenu* mathMenu = ScopePeerOf(MenuContext.Scope).MathMenu) {
        TMenuItem* items = mathMenu->Items();
        for (int i = 2; i <= 4; ++i)
            SetEnabledAt(ItemAt(items, i), math);
    }
    // Scaled references follow the live channels.
    if (s->rmReferenceMode() != rmNone && s->bScaleReferences()) {
        if (TSettings* ref = L()->ReferenceSetting) {
            for (int r = 1; r <= 4; ++r) {
                ref->SetOffset(r, s->GetOffset(r));
                ref->SetGain(r, s->GetGain(r));
                ref->SetInvert(r, s->GetInvert(r));
            }
        }
        DrawReferences();
    }
    // A channel or the time base changed: the cursors of the values
    // window's channel from the cursor table.
    bool changed = false;
    for (int area = 1; area <= 5; ++area)
        changed = changed || s->bAreaChanged()[area];
    if (changed) {
        TVoltSampleCursors* cursors = Display->Cursors;
        const TCursorPositions& c =
            s->TransCursors()[std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4)];
        cursors->DisableOnChange();
        TAtExit enable{[cursors] { cursors->EnableOnChange(); }};
        const int leftRow = cursors->LeftCursorPosVert(), rightRow = cursors->RightCursorPosVert();
        // On the record's samples first, so that places within the record
        // (an opened one's among them) are taken as they are.
        cursors->SetGainFactorHor(s->rHorGain());
        cursors->SetSamplesOffsetHor(s->lHorOffset());
        cursors->SetSamplesTotalHor(record.lRecordLength());
        // On the channel's scale of the record shown, where the graph is.
        const int ch = std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4);
        cursors->SetGainFactorVert(s->GetInvert(ch) ? -s->GetGain(ch) : s->GetGain(ch));
        cursors->SetVoltOffsetVert(record.GetOffset(ch));
        cursors->SetSensitivity(record.GetSensitivity(ch));
        cursors->SetLeftCursorVoltValue(c.LeftCursorVoltValue);
        cursors->SetRightCursorVoltValue(c.RightCursorVoltValue);
        cursors->SetLeftCursorSampleNr(c.LeftCursorSampleNr);
        cursors->SetRightCursorSampleNr(c.RightCursorSampleNr);
        cursors->SetLeftCursorSampleNr(c.LeftCursorSampleNr);
        KeepVoltCursorsInside(leftRow, rightRow);
    }
    // The values window follows the cursor type.
    if (s->ctTransCursorType() != ctNoCursors) {
        if (!ValuesWindow->Visible() && Visible() && WindowState() != wsMinimized)
            ShowValuesWindow();
    } else if (ValuesWindow->Visible()) {
        ValuesWindow->Hide();
    }
    if (ValuesWindow->Visible()) ValuesWindow->EnableChannelButtons(ChannelMask());
    // The traces are redrawn with the next timer tick.
    bRedrawPending = true;
    // The comment memos.
    TCommentMemoComponent* memos = Display->MemoComponent;
    memos->SetSensitivity(80.0);
    memos->SetTotalSamples(RecordSettings().lRecordLength());
    memos->SetHorizontalOffset(s->lHorOffset());
    memos->SetHorizontalGain(s->rHorGain());
    Display->MemoPaintBox->Repaint();
}

void TTrans::SetFullViewButton(int n, int view) {
    TSpeedButton* b = FullViewBtns[n];
    if (b->Tag() == view) return;
    b->SetTag(view);
    LoadButtonGlyph(b, TransViewGlyph(view), 2);
    b->SetHint(ReplaceChannelMark(AppTextOrEmpty(TransViewHintSlot(view)), n));
}

void TTrans::UpdateControls() {
    // Always.
    TAtExit clear{[this] { SetActiveControl(nullptr); }};
    TSettings* s = Live();
    if (!bMenusBuilt || StopButton->Enabled() || !s) return;
    TApplicationSettings* as = AppSet();
    const int channels = std::min(ChannelCount(), 4);
    TMenuItem* bar = MainMenu->Items();
    // Axes and buttons of channels switched on or off.
    bool relayout = false;
    for (int n = 1; n <= channels; ++n) {
        TVerticalAxis* axis = Display->VerticalAxis(n);
        const bool on = s->bSourceActive()[n];
        // The buttons as the channel is, whatever enabled them last (the end
        // of a record unlocks every control).
        for (TSpeedButton* b : {CouplingBtns[n], InvertBtns[n], FullViewBtns[n], ProbeGainBtns[n]})
            b->SetEnabled(on);
        if (axis->Visible() == on) continue;
        axis->SetVisible(on);
        UnitLabels[n]->SetVisible(on);
        if (as) UnitLabels[n]->Font()->SetColor(as->GetclChColor(n));
        relayout = true;
    }
    // Channel menus of the channels switched on.
    for (int n = 1; n <= 4; ++n)
        SetEnabledAt(ItemAt(bar, n + 1), s->bSourceActive()[n]);
    // The display lays its parts out for the axes shown, then the window.
    if (relayout) {
        Display->SetHeight(Display->Height() - 1);
        FormResize(this);
        DrawSignals();
    }
    // Traces of the channels switched on.
    for (int n = 1; n <= 4; ++n)
        Display->GraphDisplay->TraceVisible[n] = s->bSourceActive()[n];
    // Unit labels.
    for (int n = 1; n <= 4; ++n)
        UnitLabels[n]->SetCaption(TransUnitLabelText(s->GetUnits(n)));
    for (int n = 1; n <= channels; ++n)
        UnitLabels[n]->SetCaption(
            TransChannelUnitLabelText(ReplaceChannelMark(AppTextOrEmpty(7540), n), s->GetUnits(n)));
    // Start and stop in the Measure menu.
    TMenuItem* measure = ItemAt(bar, 1);
    const bool recording = L()->bTransientRecording;
    SetEnabledAt(ItemAt(measure, 9), !recording);
    SetEnabledAt(ItemAt(measure, 10), recording);
    ShowRecordReadout();
    if (int32_t slot = TransMathLabelSlot(s->mmMathMode()))
        ReadoutBar->SetText(2, MenuTextOrEmpty(slot));
    // Reference buttons.
    for (int r = 1; r <= 4; ++r)
        RefButtons[r]->SetDown(s->bSourceActive()[4 + r]);
    // The channels' buttons.
    for (int n = 1; n <= channels; ++n) {
        CouplingBtns[n]->SetDown(s->GetCoupling(n) == 0);
        InvertBtns[n]->SetDown(s->GetInvert(n));
        SetFullViewButton(n,
                          TransChannelView(s->GetOffset(n), s->GetGain(n), s->GetSensitivity(n)));
        const bool x10 = s->GetProbeX10(n);
        ProbeGainBtns[n]->SetDown(x10);
        ProbeGainBtns[n]->SetCaption(AppTextOrEmpty(x10 ? 7509 : 7478));
    }
    // The time base's offset item only while the view is zoomed in.
    try {
        SetEnabledAt(ItemAt(ItemAt(bar, 6), 4), std::fabs(s->rHorGain() - 1) >= 0.01);
    } catch (...) {
        // The item's state only shows; the next refresh sets it again.
    }
    // The full view is there to return to only when the view moved.
    TimebaseFullViewButton->SetEnabled(s->lHorOffset() != 0 || s->rHorGain() != 1);
    // The cursors, on the values window's channel.
    const bool cursorsOn = s->ctTransCursorType() != ctNoCursors;
    if (!Destroying()) {
        TVoltSampleCursors* cursors = Display->Cursors;
        const int c = std::clamp<int>(ValuesWindow->ActiveChannel, 1, 4);
        cursors->SetVisible(cursorsOn);
        cursors->SetDrawSmallCursors(s->ctTransCursorType() == ctSmallCursors);
        cursors->SetGainFactorHor(s->rHorGain());
        cursors->SetSamplesOffsetHor(s->lHorOffset());
        const TSettings& record = RecordSettings();
        cursors->SetSamplesTotalHor(record.lRecordLength());
        cursors->SetGainFactorVert(s->GetInvert(c) ? -s->GetGain(c) : s->GetGain(c));
        const int leftRow = cursors->LeftCursorPosVert();
        const int rightRow = cursors->RightCursorPosVert();
        cursors->SetVoltOffsetVert(record.GetOffset(c));
        cursors->SetSensitivity(record.GetSensitivity(c));
        KeepVoltCursorsInside(leftRow, rightRow);
        if (cursorsOn && Showing() && as) cursors->SetBackgroundColor(as->clBackGroundColor());
    }
    SetCursorMarkers();
    // Interpolation and rise-time buttons.
    InterpolationButton->SetDown(as && as->itTransInterpolation() != itStep);
    Display->GraphDisplay->SetbShowRiseTime(s->bScopeShowRiseTime());
}

void TTrans::ApplyLanguageHints() {
    std::string font = "Arial";
    if (TApplicationSettings* as = AppSet()) ProportionalFontName(as->lAppLanguage(), font);
    const int channels = std::min(ChannelCount(), 4);
    Font()->SetName(font);
    for (int n = 1; n <= channels; ++n)
        UnitLabels[n]->Font()->SetName(font);
    HintBar->Font()->SetName(font);
    ReadoutBar->Font()->SetName(font);
    Display->HorAxis->Font()->SetName(font);
    ScrollBar->SetHintTotal(AppTextOrEmpty(23044));
    ScrollBar->SetHintSldr(AppTextOrEmpty(23155));
    ScrollBar->SetHintSldrEdge(AppTextOrEmpty(23266));
    ScrollBar->SetHintBtn(AppTextOrEmpty(23377));
    if (TLabel* box = ReadoutBar->SlotLabel(0)) box->SetHint(AppTextOrEmpty(22822));
    if (TLabel* box = ReadoutBar->SlotLabel(1)) box->SetHint(AppTextOrEmpty(22933));
    for (int n = 1; n <= channels; ++n) {
        CouplingBtns[n]->SetHint(ReplaceChannelMark(AppTextOrEmpty(20602), n));
        InvertBtns[n]->SetHint(ReplaceChannelMark(AppTextOrEmpty(21046), n));
        // The hint of the view the button shows.
        FullViewBtns[n]->SetHint(
            ReplaceChannelMark(AppTextOrEmpty(TransViewHintSlot(FullViewBtns[n]->Tag())), n));
        ProbeGainBtns[n]->SetHint(ReplaceChannelMark(AppTextOrEmpty(21712), n));
    }
    Ch2Btn->SetHint(AppTextOrEmpty(21823));
    VoltBtn->SetHint(AppTextOrEmpty(21934));
    AmpBtn->SetHint(AppTextOrEmpty(22156));
    OhmBtn->SetHint(AppTextOrEmpty(22045));
    TimebaseFullViewButton->SetHint(AppTextOrEmpty(26374));
    StartButton->SetHint(AppTextOrEmpty(26485));
    StopButton->SetHint(AppTextOrEmpty(26596));
    EraseButton->SetHint(AppTextOrEmpty(26818));
    CopyToRefButton->SetHint(AppTextOrEmpty(24820));
    ReadWavButton->SetHint(AppTextOrEmpty(25042));
    SaveWavButton->SetHint(AppTextOrEmpty(24931));
    PrintButton->SetHint(AppTextOrEmpty(25153));
    ZoomButton->SetHint(AppTextOrEmpty(25375));
    Display->ZoomBox->SetstrHintFirst(AppTextOrEmpty(25486));
    Display->ZoomBox->SetstrHintSecond(AppTextOrEmpty(25597));
    for (int r = 1; r <= 4; ++r)
        RefButtons[r]->SetHint(ReplaceRefMark(AppTextOrEmpty(24376), 4 + r));
    CommentButton->SetHint(AppTextOrEmpty(26263));
    Display->hMemosHint = AppTextOrEmpty(26152);
    // The values window's texts.
    ValuesWindow->SetCaption(Caption() + AppTextOrEmpty(34810));
    ValuesWindow->ConfigBtn->SetCaption(AppTextOrEmpty(35254));
    ValuesWindow->FillGrid();
    ValuesWindow->FormActivate(ValuesWindow);
}

void TTrans::ScrollBarChange(TObject*) {
    TSettings* s = Live();
    if (!s || (L() && L()->bTransientRecording)) return;
    {
        s->DisableNotification();
        TAtExit enable{[s] { s->EnableNotification(); }};
        s->SetrHorGain(ScrollBar->rGain());
        s->SetlHorOffset(ScrollBar->nPosition());
    }
    DrawSignals();
    DrawReferences();
}

// ============================================================ layout

void TTrans::FormResize(TObject*) {
    if (Closing()) return;
    TSettings* s = Live();
    TApplicationSettings* as = AppSet();
    const int channels = ChannelCount();
    const bool simple = as && as->bSimpleMode();
    // The menu bar.
    TMenuItem* bar = MainMenu->Items();
    for (int i : {0, 1, 2})
        SetVisibleAt(ItemAt(bar, i), true);
    if (channels == 1) {
        for (int i : {3, 4, 5})
            SetVisibleAt(ItemAt(bar, i), false);
    } else if (channels == 2) {
        SetVisibleAt(ItemAt(bar, 3), true);
        SetVisibleAt(ItemAt(bar, 4), false);
        SetVisibleAt(ItemAt(bar, 5), false);
    } else if (channels == 4) {
        for (int i : {3, 4, 5})
            SetVisibleAt(ItemAt(bar, i), true);
    }
    for (int i : {6, 8, 9, 10, 11, 12})
        SetVisibleAt(ItemAt(bar, i), true);
    // The minimum size, on the outer frame.
    nMinClientWidth = bStandardDpi ? 477 : 497;
    nMinClientHeight = 300;
    TSizeConstraints limits = Constraints();
    limits.MinWidth = Width() - ClientWidth() + nMinClientWidth;
    limits.MinHeight = Height() - ClientHeight() + nMinClientHeight;
    SetConstraints(limits);
    // Bars and display.
    const int cw = ClientWidth(), ch = ClientHeight();
    Display->SetBounds(0, ReadoutBar->Top() + ReadoutBar->Height(), cw,
                       std::max(0, ch - (HintBar->Height() + ScrollbarPanel->Height() +
                                         ReadoutBar->Height() + ButtonBar->Height())));
    ButtonBar->SetBounds(0, 0, cw, ButtonBar->Height());
    const TGraphDisplay* graph = Display->GraphDisplay;
    ReadoutBar->SetBounds(graph->Left(), ButtonBar->Height(), graph->Width(), ReadoutBar->Height());
    HintBar->SetBounds(0, ch - HintBar->Height(), cw, HintBar->Height());
    ScrollbarPanel->SetBounds(0, ch - HintBar->Height() - ScrollbarPanel->Height(), cw,
                              ScrollbarPanel->Height());
    ScrollBar->SetBounds(graph->Left() - ScrollBar->Height() + 1, ScrollBar->Top(),
                         graph->Width() + 2 * ScrollBar->Height() - 3, ScrollBar->Height());
    ReadoutBar->SetnDisplayWidth(graph->Width());
    for (int n = 1; n <= 4; ++n) {
        const TVerticalAxis* axis = Display->VerticalAxis(n);
        UnitLabels[n]->SetBounds(axis->Left(), ReadoutBar->Top(), axis->Width(),
                                 ReadoutBar->Height());
    }
    // The buttons.
    TTransLayoutInput in;
    in.ButtonBarWidth = ButtonBar->Width();
    in.Channels = channels;
    in.Mode = s ? s->mMeasureMode() : mCh12;
    in.SimpleMode = simple;
    in.StandardDpi = bStandardDpi;
    for (int n = 1; n <= 4; ++n) {
        in.AxisRight[n] = Display->VerticalAxis(n)->Left() > graph->Left();
        in.InvertWidth[n] = InvertBtns[n]->Width();
        in.CouplingWidth[n] = CouplingBtns[n]->Width();
        in.FullViewWidth[n] = FullViewBtns[n]->Width();
        in.ProbeWidth[n] = ProbeGainBtns[n]->Width();
        in.FullViewLeftNow[n] = FullViewBtns[n]->Left();
        in.ProbeLeftNow[n] = ProbeGainBtns[n]->Left();
        in.Ref[n] = RefButtons[n]->Width();
    }
    in.Comment = CommentButton->Width();
    in.Start = StartButton->Width();
    in.Stop = StopButton->Width();
    in.TimebaseFullView = TimebaseFullViewButton->Width();
    in.CopyToRef = CopyToRefButton->Width();
    in.ReadWav = ReadWavButton->Width();
    in.SaveWav = SaveWavButton->Width();
    in.Zoom = ZoomButton->Width();
    in.Interpolation = InterpolationButton->Width();
    in.Print = PrintButton->Width();
    in.Erase = EraseButton->Width();
    Layout = LayTransButtons(in);
    auto place = [](TControl* c, int left) {
        if (left >= 0) c->SetLeft(left);
    };
    for (int n = 1; n <= std::min(channels, 4); ++n) {
        TSpeedButton* group[4] = {InvertBtns[n], CouplingBtns[n], FullViewBtns[n],
                                  ProbeGainBtns[n]};
        for (TSpeedButton* b : group)
            b->SetTop(Layout.Row[n]);
        place(InvertBtns[n], Layout.InvertLeft[n]);
        place(CouplingBtns[n], Layout.CouplingLeft[n]);
        place(FullViewBtns[n], Layout.FullViewLeft[n]);
        place(ProbeGainBtns[n], Layout.ProbeLeft[n]);
        if (!in.AxisRight[n]) {
            for (TSpeedButton* b : group)
                b->BringToFront();
        } else {
            for (int i = 3; i >= 0; --i)
                group[i]->BringToFront();
        }
        const bool axisShown = Display->VerticalAxis(n)->Visible();
        for (TSpeedButton* b : {InvertBtns[n], CouplingBtns[n], FullViewBtns[n]}) {
            if (channels < 3) {
                b->SetVisible(true);
                b->SetEnabled(axisShown);
            } else {
                b->SetVisible(axisShown);
            }
        }
    }
    if (simple) place(ProbeGainBtns[2], Layout.ProbeLeft[2]);
    place(CommentButton, Layout.Comment);
    place(StartButton, Layout.Start);
    place(StopButton, Layout.Stop);
    place(TimebaseFullViewButton, Layout.TimebaseFullView);
    place(CopyToRefButton, Layout.CopyToRef);
    for (int r = 1; r <= 4; ++r)
        place(RefButtons[r], Layout.Ref[r]);
    place(ReadWavButton, Layout.ReadWav);
    place(SaveWavButton, Layout.SaveWav);
    place(ZoomButton, Layout.Zoom);
    place(InterpolationButton, Layout.Interpolation);
    place(PrintButton, Layout.Print);
    place(EraseButton, Layout.Erase);
    // A failing refresh does not stop the layout.
    try {
        UpdateControls();
    } catch (...) {
        // The next settings change refreshes the controls again.
    }
    // Everything drawn again in the new size.
    bFullRedraw = true;
    DrawSignals();
    DrawReferences();
}

void TTrans::FormShow(TObject*) {
    TSettings* s = Live();
    // No start, stop or single record in the Measure menu while the window shows.
    TMenuItem* measure = ItemAt(MainMenu->Items(), 1);
    for (int i : {5, 6, 7})
        SetVisibleAt(ItemAt(measure, i), false);
    // The sample frequency the recorder changes is restored when it closes.
    bRecording = true;
    if (s) rSavedSampleFrequency = s->rSampleFrequency();
    // The recorder has no trigger.
    Display->Cursors->SetVisible(false);
    Display->ZoomBox->SetVisible(false);
    for (int n = 1; n <= 4; ++n)
        Display->TrigSymbol(n)->SetVisible(false);
    // The empty display opens on its whole time axis, whatever view the
    // instruments that measured before it had (a file being opened brings
    // its own).
    if (!TFileOperation::Running()) TimebaseFullViewButtonClick(this);
    // Controls and axes from the settings.
    UpdateControls();
    ApplySettings();
    // An empty display.
    EraseButtonClick(this);
    // The colours are recalibrated at the next activation.
    bRecalibrateRequest = true;
    DrawSignals();
    DrawReferences();
}

void TTrans::ReleaseLauncherButton() {
    if (TLauncherServices* l = L()) l->InstrumentWindowClosed(dtTrans);
}

void TTrans::FormCloseQuery(TObject*, bool& CanClose) {
    // Closing the window ends a running record: the user is asked first.
    if (TLauncherServices* l = L(); l && l->bTransientRecording) CanClose = l->EndRecordToClose();
}

void TTrans::FormClose(TObject*, TCloseAction&) {
    if (TSettings* s = Live()) s->SetrSampleFrequency(rSavedSampleFrequency);
    ReleaseLauncherButton();
    bRecording = false;
    if (L()) L()->ShowWhenNoInstrumentOpen();
}

void TTrans::FormHide(TObject*) {
    bRecording = false;
    if (!Destroying() && ValuesWindow->Visible()) ValuesWindow->Hide();
}

void TTrans::FormDestroy(TObject*) {
    // At the program's end the launcher is not called: it would reopen the
    // other instruments and deliver messages while the windows go.
    if (!Application.Ending()) ReleaseLauncherButton();
    bRecording = false;
}

void TTrans::FormDeactivate(TObject*) {
    if (WindowState() == wsMinimized) ValuesWindow->Hide();
}

} // namespace kardeno
