#include "instruments/spectrum/spectrum.h"

#include "components/speedbtn.h"
#include "components/sweep.h"
#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/generator/generator.h"
#include "instruments/menus/hndlmenu.h"
#include "instruments/menus/hndlmnu2.h"
#include "instruments/menus/refmenu.h"
#include "instruments/menus/spectrummenus.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/dftprog.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/fft.h"
#include "instruments/spectrum/spectrlogic.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kardeno {

TSpectrum* Spectrum = nullptr;

namespace {

TLauncherServices* Svc() {
    return LauncherServices();
}
TSettings* Live() {
    TLauncherServices* s = Svc();
    return s ? s->Setting : nullptr;
}
TApplicationSettings* AppSet() {
    TLauncherServices* s = Svc();
    return s ? s->asApplicationSetting : nullptr;
}
TKX520* Driver() {
    TLauncherServices* s = Svc();
    return s ? s->Hardware : nullptr;
}
std::string A(int32_t offset) {
    return AppTextN(offset);
}
std::string M(int32_t offset) {
    return MenuTextN(offset);
}

// Polling stops for the life of the pause and starts again at its end, also
// when the work in between throws; with restart false (start-up not done)
// it stays stopped.
class TPollingPause {
public:
    explicit TPollingPause(bool restart = true) : FRestart(restart) {
        if (TKX520* d = Driver()) d->StopMeasuring();
    }
    ~TPollingPause() {
        if (!FRestart) return;
        if (TKX520* d = Driver()) d->StartMeasuring();
    }
    TPollingPause(const TPollingPause&) = delete;
    TPollingPause& operator=(const TPollingPause&) = delete;
    void SetRestart(bool restart) { FRestart = restart; }

private:
    bool FRestart;
};

int Right(const TControl* c) {
    return c->Left() + c->Width();
}

} // namespace

// ------------------------------------------------------------ construction

TSpectrum::TSpectrum(TComponent* AOwner) : TForm(AOwner) {
    SetName("Spectrum");
    SetCaption("Spectrum");
    SetBounds(323, 150, 738, 544);
    Font()->SetName("Arial");
    Font()->SetHeight(-12);
    SetKeyPreview(true);
    SetShowHint(true);
    CreateControls();
    CreateSpectrumMainMenu(this);
    SetMenu(MainMenu);
    for (int i = 0; i <= 8; ++i) {
        const int counts[9] = {2, 3, 4, 5, 10, 20, 50, 100, 0};
        HarmonicChoices[i] = {Extended(counts[i]), HarmonicChoiceText(counts[i])};
    }
    ValuesWindow = Create<TSpectrumValuesWindow>(this);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    Spectrum = this;
    if (!MenuContext.Spectrum) MenuContext.Spectrum = this;
}

TSpectrum::~TSpectrum() {
    if (Spectrum == this) Spectrum = nullptr;
    if (MenuContext.Spectrum == this) MenuContext.Spectrum = nullptr;
}

TSpeedButton* TSpectrum::NewButton(bool own, const char* name, int width, TNotifyEvent click) {
    TSpeedButton* b = own ? new TOwnSpeedButton(this) : new TSpeedButton(this);
    b->SetName(name);
    b->SetParent(ButtonBar);
    b->SetBounds(0, 2, width, 21);
    if (click) b->OnClick = std::move(click);
    return b;
}

void TSpectrum::CreateControls() {
    ButtonBar = new TPanel(this);
    ButtonBar->SetName("ButtonBar");
    ButtonBar->SetParent(this);
    ButtonBar->SetCaption("");
    ButtonBar->SetBounds(0, 0, 730, 25);

    auto labels = std::array<TLabel**, 4>{&UnitLabel1, &UnitLabel2, &UnitLabel3, &UnitLabel4};
    for (int ch = 1; ch <= 4; ++ch) {
        TLabel* l = new TLabel(this);
        l->SetName("UnitLabel" + std::to_string(ch));
        l->SetParent(this);
        l->SetAlignment(taCenter);
        *labels[static_cast<size_t>(ch - 1)] = l;
        UnitLabels[ch] = l;
    }
    Display = new TCompleteDisplay(this);
    Display->SetName("Display");
    Display->SetParent(this);
    Display->SetBounds(0, 58, 730, 400);
    ReadoutBar = new TScopeReadoutBar(this);
    ReadoutBar->SetName("Readout");
    ReadoutBar->SetParent(this);
    ScrollbarPanel = new TPanel(this);
    ScrollbarPanel->SetName("ScrollbarPanel");
    ScrollbarPanel->SetParent(this);
    ScrollbarPanel->SetCaption("");
    ScrollbarPanel->SetBevelOuter(bvNone);
    ScrollbarPanel->SetColor(clMaroon);
    ScrollbarPanel->SetHeight(16);
    ScrollBar = new TSizableScrollBar(this);
    ScrollBar->SetName("ScrollBar");
    ScrollBar->SetParent(ScrollbarPanel);
    ScrollBar->OnChange = [this](TObject* s) { ScrollBarChange(s); };
    HintBar = CreateHintBar(this);
    HintBar->SetName("HintBar");
    HintBar->SetAlignment(taLeftJustify);
    HintBar->SetBevelInner(bvLowered);
    HintBar->Font()->SetName("Arial");
    HintBar->Font()->SetHeight(-12);
    HintBar->Font()->SetStyle({fsBold});
    HintBar->Font()->SetColor(clBlue);
    // Its own face colour: the window's background (black by default) would
    // swallow the hints and the printed file's name.
    HintBar->SetColor(clBtnFace);
    AdjustTimer = new TTimer(this);
    AdjustTimer->SetEnabled(false);
    AdjustTimer->SetInterval(100);
    AdjustTimer->OnTimer = [this](TObject* s) { AdjustTimerTimer(s); };
    for (TPopupMenu** m :
         {&HorizontalMenu, &VertViewMenu, &VertMenu, &THDMenu, &WindowMenu, &AverageMenu})
        *m = new TPopupMenu(this);
    HorizontalMenu->SetName("HorizontalMenu");
    VertViewMenu->SetName("VertViewMenu");
    VertMenu->SetName("VertMenu");
    THDMenu->SetName("THDMenu");
    WindowMenu->SetName("WindowMenu");
    AverageMenu->SetName("AverageMenu");
    HorizontalMenu->OnPopup = [this](TObject* s) { HorizontalMenuPopup(s); };
    VertViewMenu->OnPopup = [this](TObject* s) { VertViewMenuPopup(s); };
    VertMenu->OnPopup = [this](TObject* s) { VertMenuPopup(s); };
    THDMenu->OnPopup = [this](TObject* s) { THDMenuPopup(s); };
    WindowMenu->OnPopup = [this](TObject* s) { WindowMenuPopup(s); };
    AverageMenu->OnPopup = [this](TObject* s) { AverageMenuPopup(s); };
    const char* viewNames[4] = {"Full", "Top", "Bottom", "User"};
    for (int i = 0; i < 4; ++i) {
        TMenuItem* item =
            NewMenuItem(VertViewMenu, [this](TObject* s) { VertViewMenuItemClick(s); });
        item->SetName("VertViewMenuItem" + std::to_string(i));
        item->SetCaption(viewNames[i]);
        VertViewMenu->Items()->Add(item);
    }
    TMenuItem* thd = NewMenuItem(THDMenu);
    thd->SetName("THDMenuItem0");
    THDMenu->Items()->Add(thd);
    for (int i = 0; i < 8; ++i) {
        TMenuItem* item = NewMenuItem(WindowMenu, [this](TObject* s) { WindowMenuItemClick(s); });
        item->SetName("WindowMenuItem0" + std::to_string(i));
        WindowMenu->Items()->Add(item);
    }

    auto click = [this](void (TSpectrum::*handler)(TObject*)) -> TNotifyEvent {
        return [this, handler](TObject* s) { (this->*handler)(s); };
    };
    TSpeedButton** autos[4] = {&AutoBtn1, &AutoBtn2, &AutoBtn3, &AutoBtn4};
    TSpeedButton** couplings[4] = {&CouplingBtn1, &CouplingBtn2, &CouplingBtn3, &CouplingBtn4};
    TSpeedButton** views[4] = {&FullViewBtn1, &FullViewBtn2, &FullViewBtn3, &FullViewBtn4};
    TSpeedButton** probes[4] = {&ProbeGainBtn1, &ProbeGainBtn2, &ProbeGainBtn3, &ProbeGainBtn4};
    TSpeedButton** refs[4] = {&RefBtn1, &RefBtn2, &RefBtn3, &RefBtn4};
    for (int ch = 1; ch <= 4; ++ch) {
        const std::string n = std::to_string(ch);
        const size_t i = static_cast<size_t>(ch - 1);
        *autos[i] = AutoButtons[ch] =
            NewButton(true, ("AutoBtn" + n).c_str(), 33, click(&TSpectrum::AutoButtonClick));
        AutoButtons[ch]->SetTag(ch);
        AutoButtons[ch]->SetGroupIndex(10 + ch);
        AutoButtons[ch]->SetAllowAllUp(true);
        *couplings[i] = CouplingButtons[ch] = NewButton(true, ("CouplingBtn" + n).c_str(), 21,
                                                        click(&TSpectrum::CouplingButtonClick));
        CouplingButtons[ch]->SetTag(ch);
        CouplingButtons[ch]->SetGroupIndex(20 + ch);
        CouplingButtons[ch]->SetAllowAllUp(true);
        *views[i] = FullViewButtons[ch] = NewButton(true, ("FullViewBtn" + n).c_str(), 21,
                                                    click(&TSpectrum::FullViewButtonClick));
        FullViewButtons[ch]->SetPopupMenu(VertViewMenu);
        // Channels 3 and 4 have no probe action of their own in the form;
        // they act as channels 1 and 2 do.
        *probes[i] = ProbeGainButtons[ch] =
            NewButton(true, ("ProbeGainBtn" + n).c_str(), 23, click(&TSpectrum::ProbeGainBtnClick));
        ProbeGainButtons[ch]->SetTag(ch);
        ProbeGainButtons[ch]->SetGroupIndex(30 + ch);
        ProbeGainButtons[ch]->SetAllowAllUp(true);
        *refs[i] = RefButtons[ch] =
            NewButton(true, ("RefBtn" + n).c_str(), 19, click(&TSpectrum::RefButtonClick));
        RefButtons[ch]->SetGroupIndex(40 + ch);
        RefButtons[ch]->SetAllowAllUp(true);
        RefButtons[ch]->SetCaption("R" + n);
        RefButtons[ch]->Font()->SetName("Arial");
        RefButtons[ch]->Font()->SetHeight(-11);
    }
    CommentButton = NewButton(true, "CommentButton", 21, click(&TSpectrum::CommentButtonClick));
    WindowButton = NewButton(true, "WindowButton", 29, click(&TSpectrum::WindowButtonClick));
    WindowButton->SetPopupMenu(WindowMenu);
    DFTButton = NewButton(true, "DFTButton", 29, click(&TSpectrum::DFTButtonClick));
    THDButton = NewButton(true, "THDButton", 29, click(&TSpectrum::THDButtonClick));
    THDButton->SetPopupMenu(THDMenu);
    HoldRunButton = NewButton(false, "HoldRunButton", 21, click(&TSpectrum::HoldRunButtonClick));
    HoldRunButton->SetGroupIndex(50);
    HoldRunButton->SetAllowAllUp(true);
    OneShotButton = NewButton(false, "OneShotButton", 21, click(&TSpectrum::OneShotButtonClick));
    OneShotButton->SetGroupIndex(51);
    OneShotButton->SetAllowAllUp(true);
    TimebaseFullViewButton = NewButton(true, "TimebaseFullViewButton", 21,
                                       click(&TSpectrum::TimebaseFullViewButtonClick));
    CopyToRefButton =
        NewButton(false, "CopyToRefButton", 21, click(&TSpectrum::CopyToRefButtonClick));
    ReadWavButton = NewButton(false, "ReadWavButton", 21, click(&TSpectrum::ReadWavButtonClick));
    SaveWavButton = NewButton(false, "SaveWavButton", 21, click(&TSpectrum::SaveWavButtonClick));
    PrintButton = NewButton(false, "PrintButton", 21, click(&TSpectrum::PrintButtonClick));
    ZoomButton = NewButton(true, "ZoomButton", 21, click(&TSpectrum::ZoomButtonClick));
    ZoomButton->SetGroupIndex(52);
    ZoomButton->SetAllowAllUp(true);
    AveragingButton =
        NewButton(true, "AveragingButton", 21, click(&TSpectrum::AveragingButtonClick));
    AveragingButton->SetGroupIndex(53);
    AveragingButton->SetAllowAllUp(true);
    AveragingButton->SetPopupMenu(AverageMenu);
    InterpolationButton =
        NewButton(true, "InterpolationButton", 21, click(&TSpectrum::InterpolationButtonClick));
    InterpolationButton->SetGroupIndex(54);
    InterpolationButton->SetAllowAllUp(true);
    for (TSpeedButton* b : ProbeGainButtons)
        b->SetVisible(false);
    // Glyphs (up and disabled cells); the oscilloscope's where a button does
    // the same.
    const std::pair<TSpeedButton*, const char*> glyphs[] = {{CommentButton, "SCOPE_COMMENT"},
                                                            {WindowButton, "SPECTR_WINDOW"},
                                                            {HoldRunButton, "PAUSE"},
                                                            {OneShotButton, "SCOPE_ONESHOT"},
                                                            {TimebaseFullViewButton, "HFULL_BMP"},
                                                            {CopyToRefButton, "SCOPE_COPYREF"},
                                                            {ReadWavButton, "SCOPE_READWAV"},
                                                            {SaveWavButton, "SCOPE_SAVEWAV"},
                                                            {PrintButton, "SCOPE_PRINT"},
                                                            {ZoomButton, "SCOPE_ZOOM"},
                                                            {AveragingButton, "SCOPE_AVERAGE"},
                                                            {InterpolationButton, "SCOPE_INTERP"}};
    for (const auto& [b, name] : glyphs)
        LoadButtonGlyph(b, name, 2);
    for (int ch = 1; ch <= 4; ++ch) {
        LoadButtonGlyph(CouplingButtons[ch], "SCOPE_DC", 2);
        SetViewGlyph(FullViewButtons[ch], 1);
    }

    Display->OnDblClick = click(&TSpectrum::DisplayDblClick);
    Display->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DisplayMouseDown(s, b, sh, x, y);
    };
    Display->OnVertAxis1Change = click(&TSpectrum::DisplayVertAxis1Change);
    Display->OnVertAxis2Change = click(&TSpectrum::DisplayVertAxis2Change);
    Display->OnVertAxisChange = click(&TSpectrum::DisplayVertAxisChange);
    Display->OnCursorsChange = click(&TSpectrum::DisplayCursorsChange);
    Display->OnStartAdjust = click(&TSpectrum::DisplayStartAdjust);
    Display->OnStopAdjust = click(&TSpectrum::DisplayStopAdjust);
    Display->OnStopZoom = click(&TSpectrum::DisplayStopZoom);
    for (int ch = 1; ch <= 4; ++ch) {
        Display->SetVertPopupMenu(ch, VertMenu);
        UnitLabels[ch]->SetPopupMenu(VertMenu);
    }
    Display->SetHorPopupMenu(HorizontalMenu);
    ReadoutBar->SetHorPopupMenu(HorizontalMenu);
    // Slot 2 shows the window function, slot 3 the averaging (the third
    // box's rows); the fourth box stays empty.
    ReadoutBar->SetMathPopupMenu(WindowMenu);
    ReadoutBar->SetTrigPopupMenu(AverageMenu);
    ScrollBar->SetPopupMenu(HorizontalMenu);
}

int TSpectrum::ChannelCount() const {
    const TKX520* d = Driver();
    return d ? std::clamp<int>(d->nChannels, 1, 4) : 2;
}

bool TSpectrum::StartupDone() const {
    const TLauncherServices* s = Svc();
    return s && s->bStartupWindowsDone;
}

bool TSpectrum::Closing() const {
    const TLauncherServices* s = Svc();
    return s && s->bExiting;
}

void TSpectrum::SetViewGlyph(TSpeedButton* button, int view) {
    LoadButtonGlyph(button, SpectrumViewBitmap(view), 2);
}

// ------------------------------------------------------------ creation

void TSpectrum::FormCreate(TObject*) {
    // Without a window manager the window may never become active: its
    // first activation runs when it is first shown.
    SetActivateWhenShown(true);
    // The zoom box's hand.
    try {
        if (HCURSOR hand = LoadCursorFromResource("HAND")) Screen.SetCursors(2, hand);
    } catch (const Exception&) {
        // Without the resource the zoom box keeps the standard pointer.
    }
    // A spectrum has no trigger level.
    for (int ch = 1; ch <= 4; ++ch)
        if (TTrigSymbol* t = Display->TrigSymbol(ch)) t->SetVisible(false);
    // The per-channel arrays are filled by the constructor.
    const int n = ChannelCount();
    // The display and the button bar follow the channel count.
    Display->NumberOfChannels = n;
    ButtonBar->SetHeight(SpectrumButtonBarHeight(n));
    // The zoom history starts at the full view.
    ZoomLevel = 0;
    for (int ch = 1; ch <= n; ++ch) {
        ZoomHistory[0].Gain[ch] = 1;
        ZoomHistory[0].Offset[ch] = 0;
    }
    ZoomHistory[0].HorGain = 1;
    ZoomHistory[0].HorOffset = 0;
    // Font and the smallest window.
    Font()->SetSize(ScaledFontSizes[9]);
    MinWindowWidth = SpectrumMinWindowWidth;
    MinWindowHeight = bStandardDpi ? 340 : 363;
    DisplayAlignOffset[1] = DisplayAlignOffset[2] = 0;
    // Menus are built and the window placed at the first activation.
    bMenusBuilt = false;
    bFirstActivation = true;
    Display->GraphDisplay->SetbShowRiseTime(false);
    // The channels' buttons and labels, with their tags.
    for (int ch = 1; ch <= n; ++ch) {
        UnitLabels[ch]->Font()->SetSize(ScaledFontSizes[8]);
        AutoButtons[ch]->Font()->SetSize(ScaledFontSizes[8]);
        AutoButtons[ch]->SetBounds(AutoButtons[ch]->Left(), AutoButtons[ch]->Top(), 33, 21);
        AutoButtons[ch]->SetTag(ch);
        CouplingButtons[ch]->Font()->SetSize(ScaledFontSizes[7]);
        CouplingButtons[ch]->SetTag(ch);
        FullViewButtons[ch]->Font()->SetSize(ScaledFontSizes[7]);
        FullViewButtons[ch]->SetTag(-1);
        SavedUserOffset[ch] = 0;
        SavedUserGain[ch] = 1;
        ProbeGainButtons[ch]->Font()->SetSize(ScaledFontSizes[7]);
        ProbeGainButtons[ch]->SetTag(ch);
        ProbeGainButtons[ch]->SetVisible(false);
    }
    // The bar's buttons, and the oscilloscope's popups that serve them too.
    for (TSpeedButton* b : {CommentButton, WindowButton, DFTButton, THDButton, HoldRunButton,
                            OneShotButton, TimebaseFullViewButton, CopyToRefButton, ReadWavButton,
                            SaveWavButton, PrintButton, ZoomButton, AveragingButton})
        b->Font()->SetSize(ScaledFontSizes[7]);
    if (Scope) {
        CommentButton->SetPopupMenu(Scope->RemoveMemosMenu);
        ZoomButton->SetPopupMenu(Scope->UndoZoomMenu);
    }
    TimebaseFullViewButton->SetTag(3);
    HoldRunButton->SetTag(-1);
    // Z-order.
    for (TSpeedButton* b : {AutoBtn1,
                            CouplingBtn1,
                            FullViewBtn1,
                            ProbeGainBtn1,
                            CommentButton,
                            WindowButton,
                            DFTButton,
                            THDButton,
                            HoldRunButton,
                            OneShotButton,
                            TimebaseFullViewButton,
                            CopyToRefButton,
                            RefBtn1,
                            ReadWavButton,
                            SaveWavButton,
                            PrintButton,
                            ZoomButton,
                            AveragingButton,
                            ProbeGainBtn2,
                            FullViewBtn2,
                            CouplingBtn2,
                            AutoBtn2})
        b->BringToFront();
    // The display's parts belong to the spectrum analyzer: the zoom box
    // keeps its lower edge on the bottom, and the vertical axes show the
    // spectrum scales (magnitudes from 0 up, or decibels) and relabel now.
    Display->ZoomBox->DeviceType = dtSpectrum;
    for (int ch = 1; ch <= 4; ++ch) {
        TVerticalAxis* axis = Display->VerticalAxis(ch);
        axis->AxisMode = SpectrumAxisMode;
        axis->UpdateLayout();
    }
    // Read-out bar.
    ReadoutBar->SetHeight(bStandardDpi ? 33 : 31);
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
    if (ReadoutBar->TrigKindBox) ReadoutBar->TrigKindBox->SetVisible(false);
    // The oscilloscope's cursor popup serves the spectrum too.
    if (Scope) Display->SetCursorPopupMenu(Scope->CursorsMenu);
    // Colours, hints, axis unit and caption.
    ApplySpectrumColors();
    ApplySpectrumHints();
    Display->HorAxis->SetsUnit(A(6548));
    UpdateSpectrumCaption(false, "");
    // The spectrum engine reads the live settings.
    SpectrumInput.Setting = Live();
    if (TLauncherServices* s = Svc()) SpectrumInput.LastMeasurementSettings = s->MeasurementSetting;
    AllocateSpectrumBuffers();
    FFTLength = 512;
    SpectrumBins = 256;
    // Cursors never placed: above every real level.
    if (TSettings* s = Live()) {
        Extended top = 0;
        if (const TKX520* d = Driver())
            for (int i = -1; i <= 10; ++i)
                top = std::max(top, d->GetRangeByIndex(i));
        for (int ch = 1; ch <= 4; ++ch) {
            TCursorPositions& c = s->SpectrumCursors()[ch];
            c.LeftCursorSampleNr = c.RightCursorSampleNr = -1;
            c.LeftCursorVoltValue = c.RightCursorVoltValue = 2 * top;
        }
    }
    // The values window's channel is the cursors' channel.
    nCursorChannel = ValuesWindow->nActiveChannel;
    ValuesWindow->OnChannelChange = [this](TObject* s) { SwitchCursorChannel(s); };
    ValuesWindow->OnAutoTrackingChange = [this](TObject* s) { AutoTrackingChanged(s); };
    ValuesWindow->OnClose = [this](TObject* s, TCloseAction&) { ValuesWindowClosed(s); };
    // The values window's ini section and caption.
    ValuesWindow->sSectionPrefix = JoinCut(A(6460), A(34699), 118);
    ValuesWindow->SetCaption(Caption() + A(34810));
    ValuesWindow->ConfigBtn->SetCaption(A(35254));
    // Its own task-bar button.
    SetTaskbarEntry(true);
    // What the instrument does not have.
    for (int ch = n + 1; ch <= 4; ++ch) {
        Display->VerticalAxis(ch)->SetVisible(false);
        UnitLabels[ch]->SetVisible(false);
        UnitLabels[ch]->SetPopupMenu(nullptr);
        AutoButtons[ch]->SetVisible(false);
        CouplingButtons[ch]->SetVisible(false);
        FullViewButtons[ch]->SetVisible(false);
        RefButtons[ch]->SetVisible(false);
    }
}

// ------------------------------------------------------------ activation

void TSpectrum::FormActivate(TObject*) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    s->SetdtActiveDevice(dtSpectrum);
    svc->SwitchInstrumentSettings(dtSpectrum, false);
    PrintButton->SetEnabled(svc->bPrinterAvailable);
    UpdateSpectrumCaption(false, "");
    if (bFirstActivation) {
        if (TApplicationSettings* as = AppSet()) {
            TWindowPlacementRec& p = as->SpectrumPlacement();
            TWindowPlacement placement;
            placement.NormalRect = Bounds(p.Left, p.Top, p.Width > 0 ? p.Width : Width(),
                                          p.Height > 0 ? p.Height : Height());
            placement.State = p.State <= 2 ? p.State : 0;
            SetWindowPlacement(Handle(), placement);
            p.bNotApplied = false;
        }
        {
            TPollingPause pause;
            FormResize(this);
            ApplySpectrumColors();
            Display->GraphDisplay->Invalidate();
            bFirstActivation = false;
        }
        if (VoltMeter)
            for (TSpeedButton* b : AutoButtons)
                b->SetPopupMenu(VoltMeter->InputRangePopup);
        Display->MemoPaintBox->BringToFront();
        const int n = ChannelCount();
        TMenuItem* bar = MainMenu->Items();
        if (n == 1) {
            SetVisibleAt(MenuItemAt(bar, {0, 4}), false);
            for (int i = 0; i <= 5; ++i)
                SetVisibleAt(MenuItemAt(bar, {1, i}), false);
            for (int i : {3, 4, 5})
                SetVisibleAt(MenuItemAt(bar, {i}), false);
            for (int i : {3, 4, 5})
                SetVisibleAt(MenuItemAt(bar, {8, i}), false);
        } else if (n == 2) {
            for (int i : {2, 3})
                SetVisibleAt(MenuItemAt(bar, {1, i}), false);
            for (int i : {4, 5})
                SetVisibleAt(MenuItemAt(bar, {i}), false);
            for (int i : {4, 5})
                SetVisibleAt(MenuItemAt(bar, {8, i}), false);
        }
    }
    for (int a = 1; a <= 6; ++a)
        s->bAreaChanged()[a] = true;
    ApplySettingsToDisplay();
    UpdateSpectrumControls();
    Display->ZoomBox->SetVisible(false);
    if (TApplicationSettings* as = AppSet())
        for (int ch = 1; ch <= 4; ++ch)
            Display->VerticalAxis(ch)->SetnOffsetStep(
                std::clamp<int32_t>(as->GetnMouseAdjustSensCh(ch), 1, 1000));
    Display->Cursors->Invalidate();
}

void TSpectrum::FormDeactivate(TObject*) {
    if (TLauncherServices* s = Svc()) s->SwitchInstrumentSettings(dtSpectrum, true);
    WriteHintBar(HintBar, "");
    if (WindowState() == wsMinimized) ValuesWindow->Hide();
}

void TSpectrum::FormHide(TObject*) {
    if (FDestroying || !ValuesWindow->Visible()) return;
    ValuesWindow->Hide();
    HintBar->SetCaption("");
    if (TLauncherServices* s = Svc()) s->SwitchInstrumentSettings(dtSpectrum, true);
}

void TSpectrum::FormClose(TObject*, TCloseAction& Action) {
    // A close during the DFT aborts it; the window closes when it has ended.
    if (bDFTRunning) {
        bDFTCloseRequested = true;
        bDFTAbort = true;
        Action = caNone;
        return;
    }
    Action = caHide;
    if (TLauncherServices* s = Svc()) {
        if (s->SpectrumButton) s->SpectrumButton->SetDown(false);
        s->ShowWhenNoInstrumentOpen();
    }
}

void TSpectrum::FormDestroy(TObject*) {
    FDestroying = true;
    if (TKX520* d = Driver()) d->StopMeasuring();
    FreeSpectrumBuffers();
}

// ------------------------------------------------------------ caption, colours, texts

void TSpectrum::UpdateSpectrumCaption(bool bWithFile, const std::string& sFileName) {
    // The interface the driver found the instrument on: the program
    // settings' address is only the one asked for at start.
    const TKX520* d = Driver();
    const bool usb = d && d->sInterface.find("USB") != std::string::npos;
    SetCaption(
        SpectrumCaption(A(16273), Caption(), bWithFile, sFileName, usb, d ? d->wSerialNumber : 0));
}

void TSpectrum::ApplySpectrumColors() {
    const TApplicationSettings* as = AppSet();
    if (!as) return;
    SetColor(as->clBackGroundColor());
    ScrollbarPanel->SetColor(as->clBackGroundColor());
    ReadoutBar->SetclBackColor(clBtnFace);
    for (int n = 1; n <= 4; ++n) {
        Display->SetReferenceColor(4 + n, as->GetclRefColor(4 + n));
        RefButtons[n]->Font()->SetColor(as->GetclRefColor(4 + n));
    }
    Display->SetclBackColor(as->clBackGroundColor());
    Display->SetclGridColor(as->clGridColor());
    Display->SetclHorColor(as->clTimeBaseColor());
    Display->SetclTrigColor(as->clTriggerColor());
    Display->SetclMathColor(as->clMathColor());
    Display->SetclCursorColor(as->clCursorColor());
    for (int ch = 1; ch <= ChannelCount(); ++ch) {
        UnitLabels[ch]->SetColor(as->clBackGroundColor());
        UnitLabels[ch]->Font()->SetColor(as->GetclChColor(ch));
        Display->SetChannelColor(ch, as->GetclChColor(ch));
    }
}

void TSpectrum::ApplySpectrumHints() {
    std::string font = "Arial";
    if (const TApplicationSettings* as = AppSet()) ProportionalFontName(as->lAppLanguage(), font);
    Font()->SetName(font);
    for (int ch = 1; ch <= 4; ++ch) {
        UnitLabels[ch]->Font()->SetName(font);
        AutoButtons[ch]->Font()->SetName(font);
    }
    for (TControl* c : std::initializer_list<TControl*>{HintBar, THDButton, DFTButton, ReadoutBar})
        c->Font()->SetName(font);
    for (int ch = 1; ch <= 4; ++ch) {
        TVerticalAxis* axis = Display->VerticalAxis(ch);
        axis->SethOffsetAdjustHint(ReplaceChannelMark(A(20824), ch));
        axis->SethGainAdjustHint(ReplaceChannelMark(A(20713), ch));
        axis->SetHint("");
        AutoButtons[ch]->SetHint(ReplaceChannelMark(A(20935), ch));
        CouplingButtons[ch]->SetHint(ReplaceChannelMark(A(20602), ch));
        FullViewButtons[ch]->SetHint(ReplaceChannelMark(A(21268), ch));
        ProbeGainButtons[ch]->SetHint(ReplaceChannelMark(A(21712), ch));
        RefButtons[ch]->SetHint(ReplaceRefMark(A(24376), 4 + ch));
    }
    Display->HorAxis->SetHint(A(27262));
    Display->Cursors->SetHint(A(23599));
    Display->GraphDisplay->SetHint(A(23599));
    Display->SethDblClickHint(A(23710));
    ScrollBar->SetHintTotal(A(23044));
    ScrollBar->SetHintSldr(A(23155));
    ScrollBar->SetHintSldrEdge(A(23266));
    ScrollBar->SetHintBtn(A(23377));
    ScrollBar->SetHint("");
    const int32_t slotHints[4] = {22822, 22933, 27595, 27040};
    for (int slot = 0; slot < 4; ++slot)
        if (TLabel* l = ReadoutBar->SlotLabel(slot))
            l->SetHint(slot >= 2 ? A(slotHints[slot]) + A(20158) : A(slotHints[slot]));
    if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetHint(A(27706));
    TimebaseFullViewButton->SetHint(A(26374));
    HoldRunButton->SetHint(A(24487));
    OneShotButton->SetHint(A(24709));
    CopyToRefButton->SetHint(A(24820));
    ReadWavButton->SetHint(A(25042));
    SaveWavButton->SetHint(A(24931));
    PrintButton->SetHint(A(25153));
    ZoomButton->SetHint(A(25375));
    Display->ZoomBox->SetstrHintFirst(A(25486));
    Display->ZoomBox->SetstrHintSecond(A(25597));
    WindowButton->SetHint(A(26929) + A(20158));
    THDButton->SetCaption(A(18715));
    THDButton->SetHint(A(27373));
    DFTButton->SetCaption(A(19381));
    DFTButton->SetHint(A(27484));
    AveragingButton->SetHint(A(27151) + A(20158));
    InterpolationButton->SetHint(A(25708));
    CommentButton->SetHint(A(26263));
    Display->hMemosHint = A(26152);
    ValuesWindow->SetCaption(Caption() + A(34810));
    ValuesWindow->ApplyLanguageTexts();
    UpdateSpectrumCaption(false, "");
    ValuesWindow->SetCaption(A(16273) + A(34810));
}

// ------------------------------------------------------------ layout

void TSpectrum::FormResize(TObject*) {
    if (Closing()) return;
    // Polling pauses; before start-up has completed it stays stopped.
    TPollingPause pause(StartupDone());
    const TApplicationSettings* as = AppSet();
    const TSettings* s = Live();
    const bool simple = as && as->bSimpleMode();
    const int n = ChannelCount();
    TSpectrumButtonWidths w;
    w.Auto = AutoBtn1->Width();
    w.Coupling = CouplingBtn1->Width();
    w.FullView = FullViewBtn1->Width();
    w.Probe = ProbeGainBtn1->Width();
    w.Comment = CommentButton->Width();
    w.Window = WindowButton->Width();
    w.DFT = DFTButton->Width();
    w.THD = THDButton->Width();
    w.HoldRun = HoldRunButton->Width();
    w.OneShot = OneShotButton->Width();
    w.TimebaseFullView = TimebaseFullViewButton->Width();
    w.CopyToRef = CopyToRefButton->Width();
    w.Ref = RefBtn1->Width();
    w.ReadWav = ReadWavButton->Width();
    w.SaveWav = SaveWavButton->Width();
    w.Zoom = ZoomButton->Width();
    w.Print = PrintButton->Width();
    w.Averaging = AveragingButton->Width();
    w.Interpolation = InterpolationButton->Width();
    // The window is never narrower than its button row.
    TSizeConstraints limits = Constraints();
    limits.MinWidth = std::max(SpectrumButtonRowWidth(simple, w), MinWindowWidth);
    limits.MinHeight = MinWindowHeight;
    SetConstraints(limits);
    // Probe buttons only in simple mode, as the channels allow.
    for (int k = 1; k <= 4; ++k)
        ProbeGainButtons[k]->SetVisible(SpectrumProbeButtonShown(k, simple, n));
    // The display fills what the bars leave.
    const int cw = ClientWidth(), chh = ClientHeight();
    const int panel = simple ? 0 : ScrollbarPanel->Height();
    Display->SetBounds(0, ReadoutBar->Top() + ReadoutBar->Height(), cw,
                       std::max(0, chh - (HintBar->Height() + panel + ReadoutBar->Height() +
                                          ButtonBar->Height())));
    // The bars above and below the display.
    ButtonBar->SetBounds(0, 0, cw, ButtonBar->Height());
    const TGraphDisplay* graph = Display->GraphDisplay;
    const int graphLeft = graph->Left(), graphWidth = graph->Width();
    ReadoutBar->SetBounds(graphLeft, ButtonBar->Height(), graphWidth, ReadoutBar->Height());
    HintBar->SetBounds(0, chh - HintBar->Height(), cw, HintBar->Height());
    ScrollbarPanel->SetBounds(0, chh - HintBar->Height() - ScrollbarPanel->Height(), cw,
                              ScrollbarPanel->Height());
    // The scroll bar spans the graph and its arrows.
    ScrollBar->SetBounds(graphLeft - ScrollBar->Height() + 1, ScrollBar->Top(),
                         graphWidth + 2 * ScrollBar->Height() - 3, ScrollBar->Height());
    ReadoutBar->SetnDisplayWidth(graphWidth);
    // Unit labels above their axes.
    for (int k = 1; k <= 4; ++k) {
        const TVerticalAxis* axis = Display->VerticalAxis(k);
        UnitLabels[k]->SetBounds(axis->Left(), ReadoutBar->Top(), axis->Width(),
                                 ReadoutBar->Height());
    }
    ButtonBar->SetWidth(cw);
    // Each channel's buttons in its row, on the side of its axis.
    if (!simple) {
        const std::array<int, 4> tops = SpectrumRowTops(s ? s->mMeasureMode() : mCh12);
        for (int k = 1; k <= n; ++k) {
            const TVerticalAxis* axis = Display->VerticalAxis(k);
            const bool right = axis->Left() > graphLeft;
            const TChannelGroupLefts g = SpectrumChannelGroup(right, ButtonBar->Width(), w);
            const int top = tops[static_cast<size_t>(k - 1)];
            AutoButtons[k]->SetBounds(g.Auto, top, AutoButtons[k]->Width(), 21);
            CouplingButtons[k]->SetBounds(g.Coupling, top, CouplingButtons[k]->Width(), 21);
            FullViewButtons[k]->SetBounds(g.FullView, top, FullViewButtons[k]->Width(), 21);
            if (right) {
                FullViewButtons[k]->BringToFront();
                CouplingButtons[k]->BringToFront();
                AutoButtons[k]->BringToFront();
            } else {
                AutoButtons[k]->BringToFront();
                CouplingButtons[k]->BringToFront();
                FullViewButtons[k]->BringToFront();
            }
            const bool shown = axis->Visible();
            for (TSpeedButton* b : {AutoButtons[k], CouplingButtons[k], FullViewButtons[k]}) {
                if (n > 2) {
                    b->SetVisible(shown);
                } else {
                    b->SetVisible(true);
                    b->SetEnabled(shown);
                }
            }
        }
    }
    // The buttons of the middle group.
    const TCentreLefts lefts =
        SpectrumCentreGroup(simple, n, ButtonBar->Width(), Right(FullViewBtn1), w);
    TSpeedButton* centre[cbCount] = {CommentButton,
                                     WindowButton,
                                     DFTButton,
                                     THDButton,
                                     HoldRunButton,
                                     OneShotButton,
                                     TimebaseFullViewButton,
                                     CopyToRefButton,
                                     RefBtn1,
                                     RefBtn2,
                                     RefBtn3,
                                     RefBtn4,
                                     ReadWavButton,
                                     SaveWavButton,
                                     ZoomButton,
                                     PrintButton,
                                     AveragingButton,
                                     InterpolationButton};
    for (int i = 0; i < cbCount; ++i)
        if (lefts[static_cast<size_t>(i)] >= 0) centre[i]->SetLeft(lefts[static_cast<size_t>(i)]);
    // The controls follow the settings; every reference is scaled anew.
    UpdateSpectrumControls();
    RefSpectrumPending.Fill(true);
    if (StartupDone() && !Application.Terminated()) DrawSpectra();
}

// ------------------------------------------------------------ simple mode

void TSpectrum::ApplySpectrumSimpleMode(bool simple) {
    const int n = ChannelCount();
    ProbeGainBtn1->SetVisible(simple);
    ProbeGainBtn2->SetVisible(simple);
    TimebaseFullViewButton->SetVisible(!simple);
    CopyToRefButton->SetVisible(!simple);
    for (int k = 1; k <= 4; ++k)
        RefButtons[k]->SetVisible(SpectrumRefButtonShown(k, simple, n));
    for (TSpeedButton* b : {ReadWavButton, SaveWavButton, ZoomButton, PrintButton, AveragingButton})
        b->SetVisible(!simple);
    ScrollBar->SetVisible(!simple);
    ScrollbarPanel->SetVisible(!simple);
    THDButton->SetVisible(!simple);
    InterpolationButton->SetVisible(!simple);
    TMenuItem* bar = MainMenu->Items();
    for (int i = 8; i <= 15; ++i)
        SetVisibleAt(MenuItemAt(bar, {1, i}), !simple);
    for (int i : {1, 3, 4})
        SetVisibleAt(MenuItemAt(bar, {6, i}), !simple);
    SetVisibleAt(MenuItemAt(bar, {8}), !simple);
    SetVisibleAt(MenuItemAt(bar, {9, 3}), !simple);
    FormResize(this);
}

// ------------------------------------------------------------ controls refresh

void TSpectrum::UpdateSpectrumControls() {
    if (!bMenusBuilt || FDestroying) return;
    TSettings* s = Live();
    TKX520* d = Driver();
    if (!s) return;
    const int n = ChannelCount();
    TMenuItem* bar = MainMenu->Items();
    // Axes and buttons of channels switched on or off; a double-rate
    // instrument offers its top sample frequencies with channel 1 alone.
    bool relayout = false;
    for (int ch = 1; ch <= 4; ++ch) {
        TVerticalAxis* axis = Display->VerticalAxis(ch);
        const bool shown = s->bSourceActive()[ch];
        if (axis->Visible() != shown) {
            axis->SetVisible(shown);
            AutoButtons[ch]->SetEnabled(shown);
            CouplingButtons[ch]->SetEnabled(shown);
            FullViewButtons[ch]->SetEnabled(shown);
            UnitLabels[ch]->SetVisible(shown);
            if (const TApplicationSettings* as = AppSet())
                UnitLabels[ch]->Font()->SetColor(as->GetclChColor(ch));
            relayout = true;
        }
    }
    if (TMenuItem* top = MenuItemAt(bar, {6, 0, 0})) {
        const bool singleOnly = d && d->bDoubleRate;
        top->SetEnabled(!singleOnly || s->mMeasureMode() == mCh1);
    }
    // Channel menus of the channels shown.
    for (int ch = 1; ch <= 4; ++ch)
        SetEnabledAt(MenuItemAt(bar, {ch + 1}), Display->VerticalAxis(ch)->Visible());
    // The display lays its parts out again for the axes shown.
    if (relayout) {
        Display->SetBounds(Display->Left(), Display->Top(), Display->Width(), Display->Height());
        FormResize(this);
        ProcessNewMeasurement();
    }
    // Unit labels of the changed channels.
    for (int ch = 1; ch <= n; ++ch) {
        if (!s->bAreaChanged()[ch]) continue;
        const bool db = s->GetAxisType(ch) != 0;
        const std::string unit =
            SpectrumUnitText(db, s->GetSpectrumUnitsOffset(ch), s->GetUnits(ch), MicroPrefix);
        UnitLabels[ch]->SetCaption(ReplaceChannelMark(A(7540), ch) + "\n" + unit);
        ValuesWindow->sChannelUnit[ch] = CutChars(unit, 5);
    }
    // Read-outs: sample frequency, bins (the LED lit below 16), window function.
    ReadoutBar->SetText(0, FormatSIValue(2, s->rSampleFrequency()) + A(6982));
    if (FFTLength < 32) {
        if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetbLedOn(true);
        ReadoutBar->SetText(1, "<16" + A(7106));
    } else {
        if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetbLedOn(false);
        ReadoutBar->SetText(1, std::to_string(SpectrumBins) + A(7106));
    }
    if (const uint16_t name = WindowFunctionNameOffset(s->wtWindowtype()))
        ReadoutBar->SetText(2, A(name));
    else
        ReadoutBar->SetText(2, "Cosine taper");
    // Reference buttons.
    for (int k = 1; k <= 4; ++k)
        RefButtons[k]->SetDown((static_cast<int>(s->rmReferenceMode()) >> (k - 1) & 1) != 0);
    // Hold/run button, single-shot button and the Measure menu's run items.
    const TAcquisitionMode mode = s->amAcquisitionMode();
    if (HoldRunButton->Tag() != static_cast<int>(mode)) {
        HoldRunButton->SetDown(false);
        TMenuItem* run = MenuItemAt(bar, {1, 6});
        if (mode == amContinuous) {
            LoadButtonGlyph(HoldRunButton, "PAUSE", 2);
            OneShotButton->SetEnabled(false);
            HoldRunButton->SetHint(A(24487));
            SetCaptionAt(run, M(2144));
            SetEnabledAt(MenuItemAt(bar, {1, 7}), false);
        } else {
            LoadButtonGlyph(HoldRunButton, "PLAY", 2);
            OneShotButton->SetEnabled(true);
            HoldRunButton->SetHint(A(24598));
            SetCaptionAt(run, M(2108));
            SetEnabledAt(MenuItemAt(bar, {1, 7}), true);
        }
        HoldRunButton->SetTag(static_cast<int>(mode));
    }
    // A DFT needs the single shot.
    DFTButton->SetEnabled(OneShotButton->Enabled());
    // Range, coupling and view buttons of the channels.
    for (int ch = 1; ch <= n; ++ch) {
        const bool autoRanging = s->GetAutoRanging(ch);
        AutoButtons[ch]->SetDown(autoRanging);
        if (autoRanging)
            AutoButtons[ch]->SetCaption(A(6703));
        else
            AutoButtons[ch]->SetCaption(SpectrumRangeCaption(
                s->GetSensitivity(ch), d ? d->GetNrSignificantFigures(ch) : 3));
        CouplingButtons[ch]->SetDown(s->GetCoupling(ch) == 0);
        const int view = SpectrumViewNumber(s->GetSpectrumOffset(ch), s->GetSpectrumGain(ch),
                                            s->GetSensitivity(ch));
        if (view != FullViewButtons[ch]->Tag()) {
            FullViewButtons[ch]->SetTag(view);
            SetViewGlyph(FullViewButtons[ch], view);
            FullViewButtons[ch]->SetHint(ReplaceChannelMark(A(SpectrumViewHint(view)), ch));
        }
    }
    // The time base's full view and offset items only while zoomed in.
    if (s->bAreaChanged()[TSettings::AreaTimeBase]) {
        TimebaseFullViewButton->SetEnabled(s->lSpectrumHorOffset() != 0 ||
                                           s->rSpectrumHorGain() != 1);
        const bool gained = std::fabs(s->rSpectrumHorGain() - 1) >= 0.01L;
        SetEnabledAt(MenuItemAt(HorizontalMenu->Items(), {3}), gained);
        SetEnabledAt(MenuItemAt(bar, {6, 3}), gained);
    }
    // Probe buttons.
    for (int ch = 1; ch <= n; ++ch) {
        const bool x10 = s->GetProbeX10(ch);
        ProbeGainButtons[ch]->SetDown(x10);
        ProbeGainButtons[ch]->SetCaption(A(x10 ? 7509 : 7478));
    }
    if (const TApplicationSettings* as = AppSet())
        InterpolationButton->SetDown(as->itSpectrumInterpolation() != itStep);
    // Cursor scales.
    UpdateCursorScaling();
}

// ------------------------------------------------------------ buttons

void TSpectrum::AutoButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!s || !c || c->Tag() < 1 || c->Tag() > 4) return;
    s->SetAutoRanging(c->Tag(), !s->GetAutoRanging(c->Tag()));
}

void TSpectrum::CouplingButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!s || !c || c->Tag() < 1 || c->Tag() > 4) return;
    s->SetCoupling(c->Tag(), s->GetCoupling(c->Tag()) == 0 ? 1 : 0);
}

void TSpectrum::FullViewButtonClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s) return;
    int ch = 1;
    for (int k = 1; k <= 4; ++k)
        if (Sender == FullViewButtons[k]) ch = k;
    TSpeedButton* button = FullViewButtons[ch];
    const TSpectrumViewStep step =
        SpectrumViewCycle(button->Tag(), s->GetSpectrumOffset(ch), s->GetSpectrumGain(ch),
                          s->GetSensitivity(ch), SavedUserOffset[ch], SavedUserGain[ch]);
    SavedUserOffset[ch] = step.SavedOffset;
    SavedUserGain[ch] = step.SavedGain;
    s->DisableNotification();
    {
        TAtExit enable{[s] { s->EnableNotification(); }};
        s->SetSpectrumOffset(ch, step.Offset);
        s->SetSpectrumGain(ch, step.Gain);
        button->SetTag(0);
    }
    DrawSpectra();
}

void TSpectrum::ProbeGainBtnClick(TObject* Sender) {
    TSettings* s = Live();
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!s || !c || c->Tag() < 1 || c->Tag() > 4) return;
    const int ch = c->Tag();
    s->SetProbeX10(ch, !s->GetProbeX10(ch));
    if (TLauncherServices* svc = Svc()) svc->ApplyProbeGain(ch);
    ProbeGainButtons[ch]->SetDown(s->GetProbeX10(ch));
}

void TSpectrum::CommentButtonClick(TObject*) {
    TCommentMemoComponent* memos = Display->MemoComponent;
    if (!memos) return;
    TCommentMemo* m = memos->AddMemo(Display->MemoPaintBox);
    if (Display->TemplateMemo) m->CopyFrom(Display->TemplateMemo);
    m->Caption()->Clear();
    m->Caption()->Add("Memo " + std::to_string(memos->MemoCount()));
    m->SetVisible(true);
    Display->UpdateMemoLayer();
    Display->MemoPaintBox->Invalidate();
}

void TSpectrum::THDButtonClick(TObject*) {
    ShowThdDialog(this);
}

void TSpectrum::HoldRunButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    if (s->amAcquisitionMode() != amContinuous) {
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
        s->SetlSpectrumHorOffset(0);
        s->SetamAcquisitionMode(amContinuous);
        HoldRunButton->SetHint(A(24487));
    } else {
        s->SetamAcquisitionMode(amHold);
        HoldRunButton->SetHint(A(24598));
    }
}

void TSpectrum::OneShotButtonClick(TObject*) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    const int32_t index = std::clamp<int32_t>(s->nFFTAveragingNumber(), 0, 19);
    if (AveragingNumbers[index] != 1) {
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
        s->SetlSpectrumHorOffset(0);
        AveragingCount = 0;
        svc->bStopAfterSpectrumAverage = true;
        s->SetamAcquisitionMode(amContinuous);
    } else if (s->amAcquisitionMode() == amOneShot) {
        OneShotButton->SetDown(true);
    } else {
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
        s->SetlSpectrumHorOffset(0);
        svc->bStopAfterSpectrumAverage = false;
        s->SetamAcquisitionMode(amOneShot);
        if (Scope && Scope->OneShotButton) Scope->OneShotButton->SetDown(true);
        OneShotButton->SetDown(true);
    }
}

void TSpectrum::TimebaseFullViewButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    s->DisableNotification();
    s->SetlSpectrumHorOffset(0);
    s->EnableNotification();
    s->SetrSpectrumHorGain(1.0);
}

void TSpectrum::CopyToRefButtonClick(TObject*) {
    if (TLauncherServices* svc = Svc()) svc->CopyToReference(dtSpectrum);
    bOverwriteSpectrum = true;
    ProcessNewMeasurement();
    Display->RefreshDisplay();
}

void TSpectrum::ReadWavButtonClick(TObject*) {
    TLauncherServices* svc = Svc();
    TSettings* s = Live();
    if (!svc || !s) return;
    TPollingPause pause;
    if (svc->asApplicationSetting && svc->asApplicationSetting->bReadCurrentSignals()) {
        svc->OpenDataFileDialog(dtSpectrum, s->mMeasureMode(), s->rmReferenceMode());
        return;
    }
    switch (ChannelCount()) {
    case 1:
        svc->OpenDataFileDialog(dtSpectrum, mCh1, rmRef1);
        break;
    case 2:
        svc->OpenDataFileDialog(dtSpectrum, mCh12, rmRef12);
        break;
    case 4:
        svc->OpenDataFileDialog(dtSpectrum, mCh1234, rmRef1234);
        break;
    default:
        break;
    }
}

void TSpectrum::SaveWavButtonClick(TObject*) {
    TLauncherServices* svc = Svc();
    if (!svc) return;
    TPollingPause pause;
    svc->SaveDataFileDialog(dtSpectrum);
}

void TSpectrum::PrintButtonClick(TObject*) {
    TLauncherServices* svc = Svc();
    if (!svc) return;
    TPollingPause pause;
    svc->PrintHardcopy(dtSpectrum);
}

void TSpectrum::AveragingButtonClick(TObject*) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    s->SetnFFTAveragingNumber(AveragingButton->Down() ? svc->nSpectrumAveragingIndex : 0);
    if (s->nFFTAveragingNumber() == 0) AveragingButton->SetDown(false);
}

void TSpectrum::InterpolationButtonClick(TObject*) {
    TApplicationSettings* as = AppSet();
    if (!as) return;
    if (as->itSpectrumInterpolation() == itStep)
        as->SetitSpectrumInterpolation(itLinear);
    else if (as->itSpectrumInterpolation() == itLinear)
        as->SetitSpectrumInterpolation(itStep);
    InterpolationButton->SetDown(as->itSpectrumInterpolation() != itStep);
    DrawSpectra();
}

// ------------------------------------------------------------ processing and drawing

void TSpectrum::FillSpectrumInput() {
    TSettings* s = Live();
    TKX520* d = Driver();
    TLauncherServices* svc = Svc();
    const int n = ChannelCount();
    SpectrumInput.Setting = s;
    if (svc) {
        SpectrumInput.LastMeasurementSettings = svc->MeasurementSetting;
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
    // A new record releases the single-shot buttons.
    try {
        if (Scope && Scope->OneShotButton) Scope->OneShotButton->SetDown(false);
        OneShotButton->SetDown(false);
    } catch (const Exception&) {
        // A button that cannot be released stays down; the record is processed.
    }
    // A running sweep does not average.
    if (FunctionGenerator && FunctionGenerator->SweepSetting &&
        FunctionGenerator->SweepSetting->bActive && AveragingButton->Down())
        AveragingButton->SetDown(false);
    // Where the pointer is, for the hint bar; read when first needed: asking
    // the window system is a round trip to the display server, and most
    // records do not need it.
    std::optional<TPoint> pointer;
    const int n = ChannelCount();
    const uint8_t mask = SpectrumSourceMask(n, s->bSourceActive(), RefSpectrumPending);
    // The spectra, from a record long enough for a transform.
    // (A window made without its creation steps has no spectrum arrays.)
    if (FFTLength >= 32 && !LinSpectrum[1].empty()) {
        FillSpectrumInput();
        ComputeSpectra(mask);
        // The overflow LED and hint per channel; else the hint under the pointer.
        for (int ch = 1; ch <= n; ++ch) {
            if (!s->bSourceActive()[ch]) continue;
            const bool over = d && d->ChannelOverflow[ch];
            if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetbLedOn(over);
            if (over) {
                HintBar->SetCaption(" " + ReplaceChannelMark(A(17605), ch));
            } else if (Active()) {
                const TRect r = BoundsRect();
                if (!pointer) pointer = GetCursorPos();
                if (pointer->X > r.Left && pointer->X < r.Right && pointer->Y > r.Top &&
                    pointer->Y < r.Bottom)
                    WriteHintBar(HintBar, " " + Application.Hint());
            } else {
                WriteHintBar(HintBar, "");
            }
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
    if (FunctionGenerator) FunctionGenerator->SweepStep();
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
    TSpectrumColumnInput in;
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
    // The channels' traces.
    for (int ch = 1; ch <= n; ++ch) {
        graph->TraceVisible[ch] = s->bSourceActive()[ch];
        if (graph->TraceVisible[ch]) graph->DrawTrace(ch);
    }
    // The references, each drawn once after it was scaled.
    for (int k = 1; k <= 4; ++k) {
        if (s->bSourceActive()[4 + k] && RefSpectrumPending[k]) {
            graph->TraceVisible[4 + k] = true;
            graph->DrawTrace(4 + k);
            RefSpectrumPending[k] = false;
        } else {
            graph->TraceVisible[4 + k] = false;
        }
    }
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
    TSpectrumColumnInput in;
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
    // reached this window.
    auto currentTimeBase = [s] {
        return TAppliedTimeBase{s->rSampleFrequency(),     s->lRecordLength(),
                                s->lPostSamples(),         GetFFTLength(),
                                s->lSpectrumHorOffset(),   s->rSpectrumHorGain(),
                                s->atSpectrumHorAxisType()};
    };
    const bool timebase =
        s->bAreaChanged()[TSettings::AreaTimeBase] || FAppliedTimeBase != currentTimeBase();
    if (timebase) {
        const int32_t length = GetFFTLength();
        if (length != FFTLength) {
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
    const Extended fs = s->rSampleFrequency() > 0 ? s->rSampleFrequency() : 1;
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
            graph->SetrLoFreq(OctaveBandFrequency(static_cast<uint32_t>(std::max(0, o))));
            graph->SetrHiFreq(OctaveBandFrequency(
                static_cast<uint32_t>(std::max<Extended>(0, std::nearbyint(span)))));
            graph->SetHorAxisType(atLog);
            break;
        case atThirdOctaves:
            graph->SetrLoFreq(ThirdOctaveBandFrequency(static_cast<uint32_t>(std::max(0, o))));
            graph->SetrHiFreq(ThirdOctaveBandFrequency(
                static_cast<uint32_t>(std::max<Extended>(0, std::nearbyint(span)))));
            graph->SetHorAxisType(atLog);
            break;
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
        FAppliedTimeBase = currentTimeBase();
    }
    // A sweep whose steps follow the spectrum takes the new span.
    if (Active() && FunctionGenerator && FunctionGenerator->SweepSetting && SweepSetDlg) {
        TSweepSettings* sweep = FunctionGenerator->SweepSetting;
        if (sweep->bActive && sweep->smStepSize == smSpectrum) {
            SweepSetDlg->rbSpectrumClick(nullptr);
            sweep->rStartFrequency = SweepSetDlg->DlgStartFrequency;
            sweep->rStopFrequency = SweepSetDlg->DlgStopFrequency;
            sweep->rFrequencyStep = SweepSetDlg->DlgFrequencyStep;
        }
    }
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
        if (!ValuesWindow->Visible() && Visible() && WindowState() != wsMinimized)
            ValuesWindow->Show();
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

// ------------------------------------------------------------ cursors

Extended TSpectrum::TopRangeFullScale() const {
    Extended top = 0;
    if (const TKX520* d = Driver())
        for (int i = -1; i <= 10; ++i)
            top = std::max(top, d->GetRangeByIndex(i));
    return top;
}

void TSpectrum::SetScrollBarMarkers() {
    const TSettings* s = Live();
    TVoltSampleCursors* c = Display->Cursors;
    if (s && s->ctSpectrumCursorType() != ctNoCursors) {
        ScrollBar->SetCursorMarker(1, c->LeftCursorSampleNr());
        ScrollBar->SetCursorMarker(2, c->RightCursorSampleNr());
    } else {
        ScrollBar->SetCursorMarker(1, -1);
        ScrollBar->SetCursorMarker(2, -1);
    }
}

void TSpectrum::UpdateCursorScaling() {
    TSettings* s = Live();
    if (!s) return;
    TVoltSampleCursors* c = Display->Cursors;
    // Cursors shown as the cursor type says.
    const bool on = s->ctSpectrumCursorType() != ctNoCursors;
    c->SetVisible(on);
    c->SetDrawSmallCursors(s->ctSpectrumCursorType() == ctSmallCursors);
    // Cursors shown for the first time (a settings file or the start-up may
    // show them) take their channel's places first.
    const bool placing = on && bCursorsUnplaced;
    if (placing) {
        c->DisableOnChange();
        PlaceChannelCursors(std::clamp(ValuesWindow->nActiveChannel, 1, 4));
        c->EnableOnChange();
    }
    // The cursors on the scales of the values window's channel.
    if (on) {
        c->SetGainFactorHor(s->rSpectrumHorGain());
        c->SetSamplesOffsetHor(s->lSpectrumHorOffset());
        c->SetSamplesTotalHor(SpectrumBins);
        const int ch = std::clamp(ValuesWindow->nActiveChannel, 1, 4);
        const Extended S = s->GetSensitivity(ch);
        c->SetGainFactorVert(s->GetSpectrumGain(ch));
        if (s->GetAxisType(ch) == 0) {
            c->SetVoltOffsetVert(s->GetSpectrumOffset(ch) - S);
            c->SetSensitivity(S);
        } else if (S > 0) {
            const double range = static_cast<double>(S);
            c->SetSensitivity((std::fabs(AmplitudeToDecibel(131072, range)) +
                               std::fabs(AmplitudeToDecibel(0, range))) /
                              2);
            const Extended G = c->GainFactorVert();
            const Extended u = -AmplitudeToDecibel(65535, range) * G - (40 - 40 * G);
            c->SetVoltOffsetVert(
                (s->GetSpectrumOffset(ch) + DisplayAlignOffset[ch]) * (8 / S * 10) / 2 + u);
        }
        if (Showing())
            if (const TApplicationSettings* as = AppSet())
                c->SetBackgroundColor(as->clBackGroundColor());
    }
    // Scroll-bar markers, then the values at once.
    SetScrollBarMarkers();
    AdjustTimerTimer(this);
    // The values window reads the cursors just placed.
    if (placing) UpdateRangeCursors();
}

void TSpectrum::StoreCursorValues() {
    TSettings* s = Live();
    if (!s || bCursorsUnplaced) return;
    const int c = ValuesWindow->nActiveChannel;
    if (c < 1 || c > 4) return;
    const TVoltSampleCursors* k = Display->Cursors;
    s->SpectrumCursors()[c] = {k->LeftCursorSampleNr(), k->RightCursorSampleNr(),
                               k->LeftCursorVoltValue(), k->RightCursorVoltValue()};
}

void TSpectrum::UpdateRangeCursors() {
    // Moving the cursors below reports their change, which comes back here.
    if (!ValuesWindow->Visible() || FInRangeCursors) return;
    FInRangeCursors = true;
    TAtExit done{[this] { FInRangeCursors = false; }};
    TVoltSampleCursors* c = Display->Cursors;
    try {
        ValuesWindow->lLeftCursorBin = c->LeftCursorSampleNr();
        ValuesWindow->lRightCursorBin = c->RightCursorSampleNr();
        ValuesWindow->rLeftCursorValue = c->LeftCursorVoltValue();
        ValuesWindow->rRightCursorValue = c->RightCursorVoltValue();
        ValuesWindow->FillValuesGrid();
        c->SetLeftCursorVoltValue(ValuesWindow->rLeftCursorValue);
        c->SetRightCursorVoltValue(ValuesWindow->rRightCursorValue);
        c->SetLeftCursorVoltValue(ValuesWindow->rLeftCursorValue);
        c->SetLeftCursorSampleNr(ValuesWindow->lLeftCursorBin);
        c->SetRightCursorSampleNr(ValuesWindow->lRightCursorBin);
        c->SetLeftCursorSampleNr(ValuesWindow->lLeftCursorBin);
    } catch (const std::exception&) {
        // The values window keeps its last values and the cursors their places.
    }
}

void TSpectrum::SwitchCursorChannel(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    const int c = ValuesWindow->nActiveChannel;
    if (c < 1 || c > 4) return;
    TVoltSampleCursors* k = Display->Cursors;
    // The cursors raise no change event until the channel is set.
    k->DisableOnChange();
    // A channel not on show: the values window goes back.
    if (!s->bSourceActive()[c]) {
        k->EnableOnChange();
        if (nCursorChannel != c) ValuesWindow->SetChannel(static_cast<uint16_t>(nCursorChannel));
        return;
    }
    // The channel left keeps its cursors.
    if (c != nCursorChannel && nCursorChannel >= 1 && nCursorChannel <= 4 && !bCursorsUnplaced)
        s->SpectrumCursors()[nCursorChannel] = {k->LeftCursorSampleNr(), k->RightCursorSampleNr(),
                                                k->LeftCursorVoltValue(),
                                                k->RightCursorVoltValue()};
    PlaceChannelCursors(c);
    k->EnableOnChange();
    UpdateSpectrumControls();
}

void TSpectrum::PlaceChannelCursors(int c) {
    TSettings* s = Live();
    if (!s || c < 1 || c > 4) return;
    TVoltSampleCursors* k = Display->Cursors;
    // The cursors on the channel's scales.
    k->SetGainFactorHor(s->rSpectrumHorGain());
    k->SetSamplesOffsetHor(s->lSpectrumHorOffset());
    k->SetSamplesTotalHor(SpectrumBins);
    k->SetGainFactorVert(s->GetSpectrumGain(c));
    k->SetVoltOffsetVert(s->GetSpectrumOffset(c));
    k->SetSensitivity(s->GetSensitivity(c));
    // Its stored cursors back, within the bins and the largest range.
    const TCursorPositions& t = s->SpectrumCursors()[c];
    const TSpectrumCursorPlace p = SpectrumCursorRestore(
        {t.LeftCursorSampleNr, t.RightCursorSampleNr, t.LeftCursorVoltValue,
         t.RightCursorVoltValue},
        1.5L * TopRangeFullScale(), SpectrumBins, s->lRecordLength(), k->Sensitivity());
    k->SetRightCursorSampleNr(p.RightBin);
    k->SetLeftCursorSampleNr(p.LeftBin);
    k->SetRightCursorSampleNr(p.RightBin);
    k->SetLeftCursorVoltValue(p.LeftValue);
    k->SetRightCursorVoltValue(p.RightValue);
    nCursorChannel = c;
    bCursorsUnplaced = false;
    SetScrollBarMarkers();
}

void TSpectrum::PlaceFirstCursors() {
    if (bDFTRunning) return;
    if (bCursorsUnplaced) {
        Display->Cursors->DisableOnChange();
        PlaceChannelCursors(std::clamp(ValuesWindow->nActiveChannel, 1, 4));
        Display->Cursors->EnableOnChange();
        UpdateSpectrumControls();
    }
    // The values window, shown by the command, reads them.
    UpdateRangeCursors();
}

void TSpectrum::AutoTrackingChanged(TObject*) {
    if (bDFTRunning) return;
    Display->Cursors->bAutoTracking = ValuesWindow->bAutoTracking;
    UpdateRangeCursors();
}

void TSpectrum::ValuesWindowClosed(TObject*) {
    StoreCursorValues();
    if (TSettings* s = Live()) s->SetctSpectrumCursorType(ctNoCursors);
    Display->Cursors->SetVisible(false);
}

void TSpectrum::DisplayCursorsChange(TObject*) {
    if (bDFTRunning) return;
    SetScrollBarMarkers();
    const TSettings* s = Live();
    if (!s || FDestroying) return;
    if (CursorStoreDue(GetTickCount64(), s->amAcquisitionMode() == amHold, bCursorStored,
                       CursorStoredTicks)) {
        StoreCursorValues();
        UpdateRangeCursors();
    }
}

// ------------------------------------------------------------ drags and zoom

void TSpectrum::DisplayStartAdjust(TObject* Sender) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    if (s->amAcquisitionMode() != amContinuous) AdjustTimer->SetEnabled(true);
    bDragHeld = false;
    if ((Sender == Display || Sender == ScrollBar) &&
        SpectrumDragHolds(s->lRecordLength(), s->rSampleFrequency())) {
        SavedAcquisitionMode = s->amAcquisitionMode();
        s->SetamAcquisitionMode(amHold);
        bDragHeld = true;
    }
}

void TSpectrum::DisplayStopAdjust(TObject* Sender) {
    AdjustTimer->SetEnabled(false);
    TSettings* s = Live();
    if (!s) return;
    if ((Sender == Display || Sender == ScrollBar) && bDragHeld) {
        bDragHeld = false;
        s->SetamAcquisitionMode(SavedAcquisitionMode);
    }
}

void TSpectrum::AdjustTimerTimer(TObject*) {
    if (!bAdjustRedrawPending) return;
    if (TSettings* s = Live(); s && s->bSpectrumRedrawNeeded()) {
        DrawSpectra();
        s->SetSpectrumRedrawNeeded(false);
    }
    bAdjustRedrawPending = false;
}

void TSpectrum::ZoomButtonClick(TObject*) {
    if (bDFTRunning) return;
    TZoomBox* zoom = Display->ZoomBox;
    if (ZoomButton->Down()) {
        zoom->SetVisible(true);
        zoom->BringToFront();
        zoom->SetCursor(static_cast<TCursor>(2));
    } else {
        zoom->SetVisible(false);
        Display->MemoPaintBox->BringToFront();
        zoom->SetCursor(crDefault);
    }
}

void TSpectrum::DisplayStopZoom(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    const int n = ChannelCount();
    // The tenth zoom stores nothing: the oldest views stay.
    if (ZoomLevel < 9) {
        ++ZoomLevel;
        TSpectrumZoomRecord& e = ZoomHistory[ZoomLevel];
        for (int ch = 1; ch <= n; ++ch) {
            e.Gain[ch] = s->GetSpectrumGain(ch);
            e.Offset[ch] = s->GetSpectrumOffset(ch);
        }
        e.HorGain = s->rSpectrumHorGain();
        e.HorOffset = s->lSpectrumHorOffset();
    }
    // Undo is there once a view is stored.
    if (Scope && Scope->Undo1) Scope->Undo1->SetEnabled(ZoomLevel != 0);
    TZoomBox* zoom = Display->ZoomBox;
    zoom->SetVisible(false);
    // The first bin of the zoomed view.
    const Extended half = s->rSampleFrequency() / 2;
    const int32_t offset =
        half > 0 ? RoundClamped(zoom->rZoomStart() / half * SpectrumBins) : s->lSpectrumHorOffset();
    // The channels' zoomed scales, one notification.
    s->DisableNotification();
    {
        TAtExit enable{[s] { s->EnableNotification(); }};
        for (int ch = 1; ch <= n; ++ch) {
            if (!s->bSourceActive()[ch]) continue;
            const TSpectrumVertView v =
                SpectrumZoomVertical(zoom->rZoomGain(ch), zoom->rZoomOffset(ch), MaxDisplayGain);
            s->SetSpectrumOffset(ch, v.Offset);
            s->SetSpectrumGain(ch, v.Gain);
        }
    }
    // The zoomed span.
    s->SetrSpectrumHorGain(zoom->rZoomHorGain());
    s->SetlSpectrumHorOffset(offset);
    s->EnableNotification();
    Display->MemoPaintBox->BringToFront();
    ZoomButton->SetDown(false);
}

// ------------------------------------------------------------ references, clicks, bars

void TSpectrum::RefButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    s->SetrmReferenceMode(static_cast<TReferenceMode>(SpectrumReferenceMode(
        {RefBtn1->Down(), RefBtn2->Down(), RefBtn3->Down(), RefBtn4->Down()})));
    TGraphDisplay* graph = Display->GraphDisplay;
    for (int n = 1; n <= 4; ++n) {
        graph->TraceVisible[4 + n] = s->bSourceActive()[4 + n];
        if (s->bSourceActive()[4 + n]) RefSpectrumPending[n] = false;
    }
    graph->Invalidate();
}

void TSpectrum::DisplayMouseDown(TObject*, TMouseButton, TShiftState, int X, int) {
    const TGraphDisplay* graph = Display->GraphDisplay;
    const int left = graph->Left(), width = graph->Width();
    const TTrigSymbol* t1 = Display->TrigSymbol(1);
    const TTrigSymbol* t2 = Display->TrigSymbol(2);
    if (X < left - (t1 ? t1->Width() : 0))
        Display->nClickArea = 1;
    else if (X > left + width + (t2 ? t2->Width() : 0))
        Display->nClickArea = 2;
    else
        Display->nClickArea = 0;
}

void TSpectrum::DisplayDblClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s || bDFTRunning || ChannelCount() < 2) return;
    int channel = 0;
    if (Sender == Display->VerticalAxis(1) || Display->nClickArea == 1)
        channel = 1;
    else if (Sender == Display->VerticalAxis(2) || Display->nClickArea == 2)
        channel = 2;
    Display->nClickArea = 0;
    if (channel == 0) return;
    const TMeasureMode before = s->mMeasureMode();
    const TMeasureMode after = SpectrumToggleChannel(before, channel);
    if (after != before) s->SetmMeasureMode(after);
    const TMeasureMode m = s->mMeasureMode();
    if (m == mCh1 || m == mCh2 || m == mCh12 || m == mXY) {
        TGraphDisplay* graph = Display->GraphDisplay;
        graph->TraceVisible[1] = m != mCh2;
        graph->TraceVisible[2] = m != mCh1;
    }
    Display->RefreshDisplay();
}

void TSpectrum::ScrollBarChange(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning || FPushingScrollBar) return;
    s->DisableNotification();
    s->SetrSpectrumHorGain(ScrollBar->rGain());
    s->SetlSpectrumHorOffset(ScrollBar->nPosition());
    s->EnableNotification();
    DrawSpectra();
}

void TSpectrum::VertAxisChanged(int ch) {
    TSettings* s = Live();
    if (!s || bDFTRunning || ch < 1 || ch > 4) return;
    const TVerticalAxis* axis = Display->VerticalAxis(ch);
    if (s->GetSpectrumGain(ch) != axis->rGain())
        s->SetSpectrumGain(ch, axis->rGain());
    else if (s->GetSpectrumOffset(ch) != axis->rOffset())
        s->SetSpectrumOffset(ch, axis->rOffset());
}

void TSpectrum::DisplayVertAxis1Change(TObject*) {
    VertAxisChanged(1);
}

void TSpectrum::DisplayVertAxis2Change(TObject*) {
    VertAxisChanged(2);
}

void TSpectrum::DisplayVertAxisChange(TObject* Sender) {
    int ch = 1;
    for (int k = 1; k <= 4; ++k)
        if (Sender == Display->VerticalAxis(k)) ch = k;
    VertAxisChanged(ch);
}

// ------------------------------------------------------------ window function and DFT

void TSpectrum::WindowButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::FFTWindow;
    request.Value = static_cast<int>(s->wtWindowtype());
    request.CenteredOver = this;
    if (!RunMenuDialog(request)) return;
    s->SetwtWindowtype(static_cast<TWindowType>(RoundClamped(request.Value)));
    ProcessNewMeasurement();
    UpdateSpectrumControls();
}

void TSpectrum::DFTButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s || bDFTRunning || SpectrumValues[1].empty()) return;
    // While the command runs nothing else touches the spectrum arrays:
    // polling stops, the other windows take no input, this window's handlers
    // return at once and its processing and drawing wait for the end.
    bDFTRunning = true;
    bDFTPendingProcess = bDFTPendingDraw = bDFTCloseRequested = false;
    std::vector<TForm*> disabled;
    TDFTProgressForm* form = nullptr;
    bool aborted = true;
    {
        TPollingPause pause;
        for (TForm* f : detail::AllForms())
            if (f != this && f->Visible() && f->Enabled()) {
                f->SetEnabled(false);
                disabled.push_back(f);
            }
        TAtExit cleanUp{[&] {
            DFTProgressHook = {};
            bDFTRunning = false;
            // The progress window goes with the run.
            if (form) {
                form->SetFormStyle(fsNormal);
                form->Free();
            }
            DFTProgressForm = nullptr;
            Screen.SetCursor(crDefault);
            for (TForm* f : disabled)
                if (std::find(detail::AllForms().begin(), detail::AllForms().end(), f) !=
                    detail::AllForms().end())
                    f->SetEnabled(true);
        }};
        // The live settings' change report runs the launcher's handler,
        // which restarts maximum hold; with maximum hold on, the DFT keeps the
        // values held before.
        Screen.SetCursor(crHourGlass);
        const bool overwriteBefore = bOverwriteSpectrum;
        s->SetDFTMode(1);
        // A progress window above every other.
        form = Create<TDFTProgressForm>(nullptr);
        DFTProgressForm = form;
        CenterFormOverControl(this, form);
        form->SetFormStyle(fsStayOnTop);
        form->Show();
        // With maximum hold on the DFT keeps the values held before.
        bOverwriteSpectrum = s->bFFTMaxValues() ? overwriteBefore : true;
        aborted = RunDFT();
        // The command's own processing and drawing run at once.
        bDFTRunning = false;
        if (aborted) {
            FFTLength = GetFFTLength();
            SpectrumBins = FFTLength / 2;
            s->SetDFTMode(0);
            ProcessNewMeasurement();
        } else {
            ApplySettingsToDisplay();
            UpdateSpectrumControls();
            DrawSpectra();
        }
    }
    // What was asked for meanwhile.
    if (bDFTPendingProcess) {
        bDFTPendingProcess = false;
        ProcessNewMeasurement();
    }
    if (bDFTPendingDraw) {
        bDFTPendingDraw = false;
        DrawSpectra();
    }
    if (bDFTCloseRequested) {
        bDFTCloseRequested = false;
        Close();
    }
}

bool TSpectrum::RunDFT() {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    TDFTProgressForm* form = DFTProgressForm;
    FillSpectrumInput();
    // The samples before the trigger come from the held measurement while
    // holding.
    const TSettings& record = s->amAcquisitionMode() == amHold && svc && svc->MeasurementSetting
                                  ? *svc->MeasurementSetting
                                  : *s;
    int32_t left = record.lPreSamples();
    int32_t right = s->lRecordLength();
    int sources = 0;
    for (int k = 1; k <= 8; ++k)
        if (s->bSourceActive()[k]) ++sources;
    form->SourceCount = static_cast<uint16_t>(sources);
    form->DoneWork = 0;
    bDFTAbort = false;
    form->TotalWork = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{sources} * (int64_t{right} - left) - 1, INT32_MIN, INT32_MAX));
    // Progress from the transform's stages; a close of the window or of the
    // program counts as Abort.
    DFTProgressHook = [this, form](int32_t k) {
        form->UpdateProgress(k);
        Application.ProcessMessages();
        if (OnDFTStage) OnDFTStage(k);
        if (Application.Terminated() || bDFTCloseRequested) bDFTAbort = true;
    };
    const bool logAxis = s->atSpectrumHorAxisType() == atLogarithmic;
    auto convert = [&](int source) {
        SpectrumToLinValues(SpectrumValues[source].data(), LinSpectrum[source].data());
        SpectrumToLogValues(SpectrumValues[source].data(), LogSpectrum[source].data());
        if (logAxis) SpectrumToLogFrequencyAxis(source);
    };
    bool aborted = false;
    // A channel without two samples of whole periods is skipped.
    for (int c = 1; c <= ChannelCount(); ++c) {
        if (!s->bSourceActive()[c]) continue;
        form->Label1->SetCaption(ReplaceChannelMark(A(7540), c));
        FindWholePeriods(c, left, right);
        if (right - left < 2) continue;
        SpectrumBins = (right - left) / 2;
        aborted = ComputeDFT(SpectrumInput.ChannelBuffer[c], left, right, SpectrumValues[c].data());
        if (!aborted) {
            convert(c);
            form->DoneWork += right - left;
        }
    }
    // The references over the last channel's range.
    if (!aborted) {
        SpectrumBins = std::max<int32_t>(0, (right - left) / 2);
        for (int k = 5; k <= 8 && !aborted; ++k) {
            if (!s->bSourceActive()[k]) continue;
            form->Label1->SetCaption(ReplaceRefMark(A(7137), k));
            if (right - left < 2) continue;
            aborted = ComputeDFT(SpectrumInput.ReferenceBuffer[k - 4], left, right,
                                 SpectrumValues[k].data());
            if (!aborted) {
                convert(k);
                form->DoneWork += right - left;
            }
        }
    }
    return aborted;
}

// ------------------------------------------------------------ keyboard

void TSpectrum::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (bDFTRunning) return;
    KeyAction(Key, Shift);
    if (TLauncherServices* svc = Svc()) svc->FillMenuContents();
    ApplySettingsToDisplay();
    UpdateSpectrumControls();
}

void TSpectrum::KeyAction(uint16_t Key, TShiftState Shift) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s) return;
    const TShiftState m = Shift & TShiftState{ssShift, ssAlt, ssCtrl};
    const bool none = m.Empty();
    const bool alt = m.Contains(ssAlt);
    const int n = ChannelCount();
    const int ch = SpectrumKeyChannel(m);
    const bool stepAxis =
        s->atSpectrumHorAxisType() == atLinear || s->atSpectrumHorAxisType() == atLogarithmic;
    auto toggleRef = [](TSpeedButton* b) { b->SetDown(!b->Down()); };
    switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        const TSpectrumArrow action = SpectrumArrowAction(Key, m);
        Extended maxGain = std::numeric_limits<Extended>::infinity();
        if (action == TSpectrumArrow::ZoomInRightEdge)
            maxGain = Scope && Scope->SizableScrollBar1 ? Scope->SizableScrollBar1->rMaxGain()
                                                        : ScrollBar->rMaxGain();
        const auto v = SpectrumArrowStep(action, SpectrumBins,
                                         {s->rSpectrumHorGain(), s->lSpectrumHorOffset()}, maxGain);
        if (!v) break;
        switch (action) {
        case TSpectrumArrow::ScrollLeft:
        case TSpectrumArrow::ScrollRight:
            s->SetlSpectrumHorOffset(v->Offset);
            break;
        case TSpectrumArrow::ZoomIn:
        case TSpectrumArrow::ZoomOut:
            s->SetrSpectrumHorGain(v->Gain);
            break;
        case TSpectrumArrow::ZoomInRightEdge:
        case TSpectrumArrow::ZoomOutRightEdge:
            s->DisableNotification();
            s->SetlSpectrumHorOffset(v->Offset);
            s->SetrSpectrumHorGain(v->Gain);
            s->EnableNotification();
            break;
        case TSpectrumArrow::None:
            break;
        }
        break;
    }
    case '1':
        if (!alt) {
            toggleRef(RefBtn1);
            RefButtonClick(RefBtn1);
        }
        break;
    case '2':
        if (!alt && n >= 2) {
            toggleRef(RefBtn2);
            RefButtonClick(RefBtn2);
        }
        break;
    case 'A':
        if (ch <= n) s->SetCoupling(ch, 0);
        break;
    case 'D':
        if (ch <= n) s->SetCoupling(ch, 1);
        break;
    case 'I':
        if (ch <= n) s->SetInvert(ch, !s->GetInvert(ch));
        break;
    case 'L':
        if (ch <= n) {
            const uint8_t type = s->GetAxisType(ch) == 0 ? 1 : 0;
            s->SetAxisType(ch, type);
            if (s->amAcquisitionMode() == amHold && svc) {
                if (svc->ReferenceSetting) svc->ReferenceSetting->SetAxisType(ch, type);
                switch (s->rmReferenceMode()) {
                case rmNone:
                    svc->bReferenceShown[1] = svc->bReferenceShown[2] = false;
                    break;
                case rmRef1:
                    svc->bReferenceShown[1] = true;
                    svc->bReferenceShown[2] = false;
                    break;
                case rmRef2:
                    svc->bReferenceShown[1] = false;
                    svc->bReferenceShown[2] = true;
                    break;
                case rmRef12:
                    svc->bReferenceShown[1] = svc->bReferenceShown[2] = true;
                    break;
                default:
                    break;
                }
            }
            ProcessNewMeasurement();
        }
        break;
    case 'M':
        s->SetbFFTMaxValues(!s->bFFTMaxValues());
        break;
    case 'O':
        if (OneShotButton->Enabled()) OneShotButtonClick(OneShotButton);
        break;
    case 'P':
        if (m == TShiftState{ssCtrl} && svc && svc->bPrinterAvailable)
            PrintButtonClick(PrintButton);
        break;
    case 'R':
        if (m == TShiftState{ssShift}) {
            if (n >= 2) toggleRef(RefBtn2);
        } else {
            toggleRef(RefBtn1);
        }
        RefButtonClick(RefBtn1);
        break;
    case 'S':
        HoldRunButtonClick(HoldRunButton);
        break;
    case VK_F1:
        Application.HelpJump("SpectrumAnalyzerTag");
        break;
    case VK_F3:
    case VK_F4:
        if (none && stepAxis) StepSampleFrequency(Key == VK_F3);
        break;
    case VK_F11:
    case VK_F12:
        if (none && stepAxis) StepRecordLength(Key == VK_F11);
        break;
    case VK_F5:
    case VK_F6:
    case VK_F7:
    case VK_F8: {
        int target = 0;
        if (Key == VK_F5 || Key == VK_F6)
            target = n > 2 ? ch : 1;
        else if (n <= 2)
            target = 2;
        if (!svc || target < 1 || target > n) break;
        if (Key == VK_F5 || Key == VK_F7) {
            svc->PreviousRange(target);
        } else {
            const TMenuItem* ranges = MenuItemAt(MainMenu->Items(), {2, 0});
            svc->NextRange(target, ranges ? ranges->Count() : 0);
        }
        break;
    }
    default:
        break;
    }
}

void TSpectrum::StepSampleFrequency(bool next) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc || !Scope || !Scope->HorizontalMenu) return;
    TMenuItem* list = MenuItemAt(Scope->HorizontalMenu->Items(), {0});
    if (!list) return;
    UncheckAll(list);
    const auto& values = svc->MenuTables.SampleFreqMenuValues;
    std::vector<Extended> table;
    for (const TMenuItemContent& e : values)
        table.push_back(e.Value);
    const int n = std::min<int>(list->Count(), static_cast<int>(table.size()));
    const TKX520* d = Driver();
    const auto index = SpectrumFrequencyStep(table, n, s->rSampleFrequency(), next,
                                             d && d->bDoubleRate, s->mMeasureMode());
    if (!index) return;
    s->SetrSampleFrequency(table[static_cast<size_t>(*index)]);
    SetCheckedAt(list->Items(*index), true);
}

void TSpectrum::StepRecordLength(bool next) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    TMenuItem* list = MenuItemAt(MainMenu->Items(), {6, 1});
    if (!list) return;
    UncheckAll(list);
    std::vector<Extended> table;
    for (const TMenuItemContent& e : svc->MenuTables.RecLenMenuValues)
        table.push_back(e.Value);
    const int n = std::min<int>(list->Count(), static_cast<int>(table.size()));
    const auto index = SpectrumRecordLengthStep(table, n, s->lPostSamples(), next);
    if (index) list->Items(*index)->Click();
}

// ------------------------------------------------------------ menus

void TSpectrum::WndProc(TMessage& Message) {
    if (Message.Msg == WM_INITMENUPOPUP)
        UpdateSpectrumMenuPopup(static_cast<HMENU>(Message.WParam));
    TForm::WndProc(Message);
}

void TSpectrum::BuildSpectrumPopupMenus() {
    if (bMenusBuilt || MenuContext.Spectrum != this) return;
    // The bar menu first: the popups copy its items.
    BuildSpectrumMainMenu();
    TMenuItem* bar = MainMenu->Items();
    // Copies of the Timebase and Ch1 menus.
    if (TMenuItem* timebase = MenuItemAt(bar, {6}))
        CopyMenuItems(HorizontalMenu, timebase, HorizontalMenu->Items());
    if (TMenuItem* ch1 = MenuItemAt(bar, {2})) CopyMenuItems(VertMenu, ch1, VertMenu->Items());
    // One item per harmonics choice.
    TMenuItem* thd = MenuItemAt(THDMenu, {0});
    if (thd && thd->Count() == 0)
        AddNewMenuItems(THDMenu, thd, HarmonicChoices.HighIndex + 1,
                        [this](TObject* sender) { THDMenuItemClick(sender); });
    // The averaging counts, as the Measure menu has them.
    if (const TMenuItem* averages = MenuItemAt(bar, {1, 9}))
        for (int i = 0; i < averages->Count(); ++i) {
            TMenuItem* item = NewMenuItem(AverageMenu, averages->Items(i)->OnClick);
            item->SetCaption(averages->Items(i)->Caption());
            AverageMenu->Items()->Add(item);
        }
    bMenusBuilt = true;
}

void TSpectrum::RefreshSpectrumPopupMenus() {
    if (MenuContext.Spectrum != this) return;
    TMenuItem* bar = MainMenu->Items();
    // The bar menu's captions, then the popups' from it.
    SetSpectrumMenuCaptions();
    CopyCaptions(MenuItemAt(bar, {6}), HorizontalMenu->Items(), true);
    // The view hints after their first "|", without the popup mark.
    const int32_t views[4] = {21157, 21601, 21268, 21490};
    for (int i = 0; i < 4; ++i)
        SetCaptionAt(MenuItemAt(VertViewMenu, {i}), SpectrumViewMenuCaption(A(views[i]), A(20158)));
    CopyCaptions(MenuItemAt(bar, {2}), VertMenu->Items(), true);
    // The distortion popup's harmonics.
    SetCaptionAt(MenuItemAt(THDMenu, {0}), M(7613));
    for (int i = 0; i <= HarmonicChoices.HighIndex; ++i)
        SetCaptionAt(MenuItemAt(THDMenu, {0, i}), HarmonicChoices[i].Caption);
    SetCaptionAt(MenuItemAt(THDMenu, {0, 8}), A(11389));
    SetDisplayMenuCaptions(Display);
    // The window functions.
    for (int i = 0; i < 8; ++i)
        SetCaptionAt(MenuItemAt(WindowMenu, {i}),
                     A(WindowFunctionNameOffset(static_cast<TWindowType>(i))));
    CopyCaptions(MenuItemAt(bar, {1, 9}), AverageMenu->Items(), false);
}

// ------------------------------------------------------------ popups

void TSpectrum::HorizontalMenuPopup(TObject* Sender) {
    SpectrumHorizontalMenuPopupHandler(Sender);
}

namespace {

// The channel of the control that opened a popup among controls[1..4]; 1
// when none matches.
template <class T>
int OpenerChannel(const TPopupMenu* menu, const TBoundedArray<T*, 1, 4>& controls) {
    const TComponent* opener = menu ? menu->PopupComponent() : nullptr;
    for (int k = 1; k <= 4; ++k)
        if (opener && opener == controls[k]) return k;
    return 1;
}

} // namespace

void TSpectrum::VertViewMenuPopup(TObject*) {
    TMenuItem* items = VertViewMenu->Items();
    UncheckAll(items);
    const TSettings* s = Live();
    if (!s) return;
    const int ch = OpenerChannel(VertViewMenu, FullViewButtons);
    const int view =
        SpectrumViewNumber(s->GetSpectrumOffset(ch), s->GetSpectrumGain(ch), s->GetSensitivity(ch));
    SetCheckedAt(MenuItemAt(items, {view - 1}), true);
}

void TSpectrum::VertViewMenuItemClick(TObject* Sender) {
    if (bDFTRunning) return;
    const TComponent* opener = VertViewMenu->PopupComponent();
    TSpeedButton* button = nullptr;
    for (int k = 1; k <= 4; ++k)
        if (opener == FullViewButtons[k]) button = FullViewButtons[k];
    if (!button) return;
    const int tags[4] = {4, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        if (Sender == MenuItemAt(VertViewMenu, {i})) {
            button->SetTag(tags[i]);
            FullViewButtonClick(button);
        }
}

void TSpectrum::VertMenuPopup(TObject*) {
    const TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    // The channel of the axis or unit label that opened it.
    const TComponent* opener = VertMenu->PopupComponent();
    int k = 1;
    for (int ch = 1; ch <= 4; ++ch)
        if (opener && (opener == Display->VerticalAxis(ch) || opener == UnitLabels[ch])) k = ch;
    if (Scope) Scope->MenuChannel = k;
    TMenuItem* menu = VertMenu->Items();
    const TMenuItem* source = MenuItemAt(MainMenu->Items(), {k + 1});
    // Captions of channel k.
    for (int i : {0, 5})
        if (const TMenuItem* from = MenuItemAt(source, {i}))
            SetCaptionAt(MenuItemAt(menu, {i}), from->Caption());
    const int32_t couplings[4][2] = {{150, 170}, {290, 310}, {430, 450}, {510, 530}};
    for (int i = 0; i < 2; ++i)
        if (const TMenuItem* from = MenuItemAt(source, {1, i}))
            SetCaptionAt(MenuItemAt(menu, {1, i}), from->Caption() + M(couplings[k - 1][i]));
    const TMenuTables& t = svc->MenuTables;
    // Input ranges.
    if (TMenuItem* ranges = MenuItemAt(menu, {0})) {
        UncheckAll(ranges);
        if (s->GetAutoRanging(k)) {
            if (ranges->Count() > 0) ranges->Items(ranges->Count() - 1)->SetChecked(true);
        } else {
            for (int i = 0; i < ranges->Count() && i <= t.SensitivityMenuValues.HighIndex; ++i)
                if (t.SensitivityMenuValues[i].Value == s->GetSensitivity(k))
                    ranges->Items(i)->SetChecked(true);
        }
    }
    // Coupling and axis type.
    SetCheckedAt(MenuItemAt(menu, {1, 0}), s->GetCoupling(k) == 0);
    SetCheckedAt(MenuItemAt(menu, {1, 1}), s->GetCoupling(k) == 1);
    SetCheckedAt(MenuItemAt(menu, {5, 0}), s->GetAxisType(k) == 0);
    SetCheckedAt(MenuItemAt(menu, {5, 1}), s->GetAxisType(k) == 1);
    // Units and mouse sensitivity: the first match, else the last item.
    CheckFirstMatch(MenuItemAt(menu, {6}), [&](int i) {
        return i <= t.UnitsMenuTexts.HighIndex && t.UnitsMenuTexts[i].Units == s->GetUnits(k);
    });
    if (const TApplicationSettings* as = AppSet())
        CheckFirstMatch(MenuItemAt(menu, {10}), [&](int i) {
            return i <= t.MouseSensMenuValues.HighIndex &&
                   t.MouseSensMenuValues[i].Value == as->GetnMouseAdjustSensCh(k);
        });
}

void TSpectrum::THDMenuPopup(TObject*) {
    const TSettings* s = Live();
    if (!s) return;
    CheckFirstMatch(MenuItemAt(THDMenu, {0}), [&](int i) {
        return i <= HarmonicChoices.HighIndex &&
               RoundClamped(HarmonicChoices[i].Value) == s->nNrHarmonics();
    });
}

void TSpectrum::THDMenuItemClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    TMenuItem* popup = MenuItemAt(THDMenu, {0});
    TMenuItem* measure = MenuItemAt(MainMenu->Items(), {1, 14});
    UncheckAll(popup);
    UncheckAll(measure);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    int i = -1;
    for (const TMenuItem* list : {popup, measure})
        for (int k = 0; list && k < list->Count() && i < 0; ++k)
            if (list->Items(k)->Checked()) i = k;
    if (i < 0 || i > HarmonicChoices.HighIndex) return;
    const int32_t count = RoundClamped(HarmonicChoices[i].Value);
    if (count != 0) {
        s->SetnNrHarmonics(count);
        return;
    }
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::NumberInput;
    request.Prompt = A(19048);
    request.bFloat = false;
    request.bSpinner = false;
    request.MinValue = 2;
    request.MaxValue = 100;
    request.Value = s->nNrHarmonics();
    request.CenteredOver = this;
    if (RunMenuDialog(request)) s->SetnNrHarmonics(RoundClamped(request.Value));
}

void TSpectrum::WindowMenuPopup(TObject*) {
    const TSettings* s = Live();
    if (!s) return;
    const int type = static_cast<int>(s->wtWindowtype());
    CheckExactlyOne(WindowMenu->Items(), type <= 7 ? type : -1);
}

void TSpectrum::WindowMenuItemClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s || bDFTRunning) return;
    TMenuItem* items = WindowMenu->Items();
    UncheckAll(items);
    if (auto* item = dynamic_cast<TMenuItem*>(Sender)) item->SetChecked(true);
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Checked()) {
            s->SetwtWindowtype(static_cast<TWindowType>(i));
            break;
        }
}

void TSpectrum::AverageMenuPopup(TObject*) {
    const TSettings* s = Live();
    if (!s) return;
    CheckExactlyOne(AverageMenu->Items(), s->nFFTAveragingNumber());
}

void TSpectrum::AverageMenuClick(TObject* Sender) {
    SpectrumAverageMenuClickHandler(Sender);
}
void TSpectrum::THDPresentMenuItemClick(TObject* Sender) {
    ThdPresentMenuItemClickHandler(Sender);
}
void TSpectrum::AxisTypeMenuClick(TObject* Sender) {
    SpectrumAxisTypeMenuClickHandler(Sender);
}
void TSpectrum::HorAxisTypeMenuClick(TObject* Sender) {
    SpectrumHorAxisTypeClickHandler(Sender);
}
void TSpectrum::LogRangeMenuClick(TObject* Sender) {
    SpectrumLogRangeMenuClickHandler(Sender);
}
void TSpectrum::InterpolationMenuClick(TObject* Sender) {
    SpectrumInterpolationMenuClickHandler(Sender);
}

} // namespace kardeno
