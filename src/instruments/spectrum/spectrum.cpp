/*
 * Builds the spectrum analyzer's window and keeps its buttons, menus, axes and read-outs in step
 * with the live settings. The constructor creates the controls and hooks up the form events,
 * FormCreate fits them to the instrument's channel count and sets up the spectrum buffers, and the
 * first FormActivate restores the saved window placement. Many click handlers just write a setting
 * or call a launcher service; UpdateSpectrumControls later reads the settings back into the
 * controls. FormResize computes the layout and then calls UpdateSpectrumControls, which in turn
 * calls FormResize when an axis appears or disappears. The handlers that start a measurement share
 * FFTLength and SpectrumBins, and the second is kept at half the first.
 */
#include "instruments/spectrum/spectrum.h"
#include "instruments/spectrum/spectlocal.h"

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
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kardeno {

using namespace spectlocal;

// Set by the constructor to the newest window and cleared by the destructor only if it still
// points to the window being destroyed. It is null before the first window exists, so users have
// to test it.
TSpectrum* Spectrum = nullptr;

namespace {

// Gives the first x coordinate past the control: a button at left 80 with width 21 yields 101.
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
    CreateMenus();
    SetMenu(MainMenu);
    // Number and text are stored as a pair under one index, so a chosen index gives both. The two
    // arrays have to stay nine entries long together.
    for (int i = 0; i <= 8; ++i) {
        const int counts[9] = {2, 3, 4, 5, 10, 20, 50, 100, 0};
        HarmonicChoices[i] = {Extended(counts[i]), HarmonicChoiceText(counts[i])};
    }
    // The form owns this window. It has to exist before FormCreate runs, which reads its active
    // channel and hooks its events.
    ValuesWindow = Create<TSpectrumValuesWindow>(this);
    // The form events are hooked up after the controls, menus and values window exist, because the
    // handlers use those pointers without testing them. The lambdas capture this, so they are
    // valid only as long as the form.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    Spectrum = this;
    // Unlike Spectrum, which follows the newest window, the menu context keeps the first window
    // registered in it until that one is destroyed.
    if (!MenuContext.Spectrum) MenuContext.Spectrum = this;
}

// Both global pointers are compared before they are cleared, so destroying one window does not
// unregister another that has taken its place.
TSpectrum::~TSpectrum() {
    // The values window goes after this body and forwards its keys here.
    OnKeyDown = nullptr;
    if (Spectrum == this) Spectrum = nullptr;
    if (MenuContext.Spectrum == this) MenuContext.Spectrum = nullptr;
}

// Makes a button on the button bar, owned by the form; own selects the TOwnSpeedButton class
// instead of the plain one. Left is 0 for every button at this point, because FormResize works out
// the real positions. An empty click handler leaves OnClick untouched.
TSpeedButton* TSpectrum::NewButton(bool own, const char* name, int width, TNotifyEvent click) {
    TSpeedButton* b = own ? new TOwnSpeedButton(this) : new TSpeedButton(this);
    b->SetName(name);
    b->SetParent(ButtonBar);
    b->SetBounds(0, 2, width, 21);
    if (click) b->OnClick = std::move(click);
    return b;
}

// Creates the controls parent first, since SetParent needs the panel to exist, and the popup menus
// before the buttons and axes that are given them. Controls that exist once per channel are stored
// twice, in a named member and in an array indexed by channel number, and both point to the same
// object.
void TSpectrum::CreateControls() {
    ButtonBar = new TPanel(this);
    ButtonBar->SetName("ButtonBar");
    ButtonBar->SetParent(this);
    ButtonBar->SetCaption("");
    ButtonBar->SetBounds(0, 0, 730, 25);

    // Holds the addresses of the members, so that one loop can fill the named pointers as well as
    // the channel array.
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
    // Handlers are wrapped in lambdas that capture the form; the controls are owned by the form,
    // so they do not outlive it by much and the form's members are there whenever a control fires
    // during normal use.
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
    // Created stopped; once enabled it ticks every 100 ms until it is disabled again.
    AdjustTimer = new TTimer(this);
    AdjustTimer->SetEnabled(false);
    AdjustTimer->SetInterval(100);
    AdjustTimer->OnTimer = [this](TObject* s) { AdjustTimerTimer(s); };
    // The list holds the addresses of the menu pointers, so the loop assigns the members
    // themselves. The menus have to exist before the SetPopupMenu calls further down, which would
    // otherwise hand out unset pointers.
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
    // The position in this list becomes the item's index in the menu and the digit at the end of
    // its name, so the order matters to code that goes by either.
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
    // The items get a handler and a name here but no caption.
    for (int i = 0; i < 8; ++i) {
        TMenuItem* item = NewMenuItem(WindowMenu, [this](TObject* s) { WindowMenuItemClick(s); });
        item->SetName("WindowMenuItem0" + std::to_string(i));
        WindowMenu->Items()->Add(item);
    }

    // Turns a pointer to a member function into a notify event. The returned lambda copies the
    // form pointer and the member pointer, so it stays valid after this local helper is gone.
    auto click = [this](void (TSpectrum::*handler)(TObject*)) -> TNotifyEvent {
        return [this, handler](TObject* s) { (this->*handler)(s); };
    };
    TSpeedButton** autos[4] = {&AutoBtn1, &AutoBtn2, &AutoBtn3, &AutoBtn4};
    TSpeedButton** couplings[4] = {&CouplingBtn1, &CouplingBtn2, &CouplingBtn3, &CouplingBtn4};
    TSpeedButton** views[4] = {&FullViewBtn1, &FullViewBtn2, &FullViewBtn3, &FullViewBtn4};
    TSpeedButton** probes[4] = {&ProbeGainBtn1, &ProbeGainBtn2, &ProbeGainBtn3, &ProbeGainBtn4};
    TSpeedButton** refs[4] = {&RefBtn1, &RefBtn2, &RefBtn3, &RefBtn4};
    // Builds the five buttons of each channel. Every toggle gets a group index of its own, tens
    // digit for the kind and units digit for the channel: channel 3 has 13, 23, 33 and 43. Alone
    // in its group and with AllowAllUp set, a button switches on and off without releasing another
    // one. The single toggles further down continue with 50 to 54, clear of these.
    for (int ch = 1; ch <= 4; ++ch) {
        const std::string n = std::to_string(ch);
        const size_t i = static_cast<size_t>(ch - 1);
        *autos[i] = AutoButtons[ch] =
            NewButton(true, ("AutoBtn" + n).c_str(), 33, click(&TSpectrum::AutoButtonClick));
        // The tag carries the channel number, and AutoButtonClick reads it back to know which
        // channel to change. The coupling and probe buttons work the same way.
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
        // No channel tag and no group here: the view button is a plain push button, and its tag is
        // used for the view on show. FullViewButtonClick finds the channel by comparing pointers
        // instead.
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
    // A group of its own with AllowAllUp makes this a toggle, but UpdateSpectrumControls releases
    // it after a mode change: the glyph, not the pressed state, tells whether the measurement
    // runs.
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
    // Both the button and its glyph come from the table, so a button added to it needs a resource
    // of the given name with two cells.
    for (const auto& [b, name] : glyphs)
        LoadButtonGlyph(b, name, 2);
    // Starting pictures, shown until UpdateSpectrumControls has read the settings. The view glyph
    // is exchanged there as soon as the computed view differs from the button's tag.
    for (int ch = 1; ch <= 4; ++ch) {
        LoadButtonGlyph(CouplingButtons[ch], "SCOPE_DC", 2);
        SetViewGlyph(FullViewButtons[ch], 1);
    }

    // The display reports mouse work through these events, and the form decides what to do with
    // the settings. They are hooked up once the display and the controls made above exist.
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
    // An axis and the unit label above it open the same menu, so the user can click either.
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

// Gives the channel count that layout, loops and menus rely on, held within 1 to 4 because the
// channel arrays and the display serve four channels. A driver reporting 0 gives 1 and one
// reporting 8 gives 4; without a driver the window is laid out for 2.
int TSpectrum::ChannelCount() const {
    const TKX520* d = Driver();
    return d ? std::clamp<int>(d->nChannels, 1, 4) : 2;
}

// False as well when the launcher services are not there, so FormResize draws nothing in that
// case.
bool TSpectrum::StartupDone() const {
    const TLauncherServices* s = Svc();
    return s && s->bStartupWindowsDone;
}

// False when the launcher services are not there, so the layout still works without them.
bool TSpectrum::Closing() const {
    const TLauncherServices* s = Svc();
    return s && s->bExiting;
}

// Loads the picture only. The caller keeps the button's tag in step, as UpdateSpectrumControls
// does.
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
    // Gain 1 and offset 0 mean unzoomed. Only the channels the instrument has are filled in, so
    // entries above n must not be relied on.
    for (int ch = 1; ch <= n; ++ch) {
        ZoomHistory[0].Gain[ch] = 1;
        ZoomHistory[0].Offset[ch] = 0;
    }
    ZoomHistory[0].HorGain = 1;
    ZoomHistory[0].HorOffset = 0;
    // Font and the smallest window.
    Font()->SetSize(ScaledFontSizes[9]);
    // FormResize uses both minimums as lower bounds for the form's constraints; the button row can
    // raise the width further.
    MinWindowWidth = SpectrumMinWindowWidth;
    MinWindowHeight = bStandardDpi ? 340 : 363;
    DisplayAlignOffset[1] = DisplayAlignOffset[2] = 0;
    // Menus are built and the window placed at the first activation.
    bMenusBuilt = false;
    // FormActivate clears this after it has placed the window. While bMenusBuilt is still false,
    // UpdateSpectrumControls returns at once, so a resize during creation does not reach for menu
    // items.
    bFirstActivation = true;
    Display->GraphDisplay->SetbShowRiseTime(false);
    // Spectra and references lie on one another: each keeps its colour.
    Display->GraphDisplay->bCopyTraces = true;
    // The channels' buttons and labels, with their tags.
    for (int ch = 1; ch <= n; ++ch) {
        // Font sizes are set before the first layout, and FormResize later reads the buttons' real
        // widths rather than constants.
        UnitLabels[ch]->Font()->SetSize(ScaledFontSizes[8]);
        AutoButtons[ch]->Font()->SetSize(ScaledFontSizes[8]);
        AutoButtons[ch]->SetBounds(AutoButtons[ch]->Left(), AutoButtons[ch]->Top(), 33, 21);
        AutoButtons[ch]->SetTag(ch);
        CouplingButtons[ch]->Font()->SetSize(ScaledFontSizes[7]);
        CouplingButtons[ch]->SetTag(ch);
        FullViewButtons[ch]->Font()->SetSize(ScaledFontSizes[7]);
        // From here on the tag stands for the view whose glyph is on show, not for the channel.
        // The value -1 marks that no view has been shown yet, which makes the first refresh load
        // glyph and hint.
        FullViewButtons[ch]->SetTag(-1);
        // Offset 0 and gain 1 are the user view until FullViewButtonClick stores another one. The
        // view cycle reads them, so they need a value before the first click.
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
    // The menus belong to the oscilloscope window and are only borrowed. Without an oscilloscope
    // the two buttons have no popup.
    if (TScope* scope = ProgramScope()) {
        const TScopePeer p = ScopePeerOf(scope);
        CommentButton->SetPopupMenu(p.RemoveMemosMenu);
        ZoomButton->SetPopupMenu(p.UndoZoomMenu);
    }
    TimebaseFullViewButton->SetTag(3);
    // The tag remembers the acquisition mode last shown. Starting with -1 makes
    // UpdateSpectrumControls see a change on its first run and set the glyph, hint and menu items
    // for the real mode.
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
    // The mode is set before UpdateLayout, which relabels the axis by it. All four axes are
    // treated, those beyond the channel count too; they are hidden at the end of this method.
    for (int ch = 1; ch <= 4; ++ch) {
        TVerticalAxis* axis = Display->VerticalAxis(ch);
        axis->AxisMode = SpectrumAxisMode;
        axis->UpdateLayout();
    }
    // Read-out bar.
    ReadoutBar->SetHeight(bStandardDpi ? 33 : 31);
    // In this window the LED does not report a trigger: UpdateSpectrumControls lights it when the
    // transform is too short. Its disabled colour equals the button face, so it blends into the
    // bar while disabled.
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
    if (TScope* scope = ProgramScope()) Display->SetCursorPopupMenu(ScopePeerOf(scope).CursorsMenu);
    // Colours, hints, axis unit and caption.
    ApplySpectrumColors();
    // Sets the font names as well as the texts, so it has to follow the control creation. The
    // caption calls in this method pass no file name.
    ApplySpectrumHints();
    Display->HorAxis->SetsUnit(A(6548));
    Display->HorAxis->bSpacedUnit = true;
    UpdateSpectrumCaption(false, "");
    // The spectrum engine reads the live settings.
    SpectrumInput.Setting = Live();
    // The engine receives the address of FOwnRecord, not its value, so a later change in the form,
    // such as the reset in FormHide, is visible to it without another call. The pointer is good
    // only while the form lives.
    if (TLauncherServices* s = Svc()) {
        SpectrumInput.LastMeasurementSettings = s->MeasurementSetting;
        SpectrumInput.RecordAvailable = &FOwnRecord;
    }
    AllocateSpectrumBuffers();
    // Starting sizes until a run handler asks GetFFTLength. The bins are half the transform
    // length, 512 / 2 = 256, and code that changes one has to change the other.
    FFTLength = 512;
    SpectrumBins = 256;
    // Cursors never placed: above every real level.
    if (TSettings* s = Live()) {
        // Looks for the largest input range among the indices -1 to 10. With a largest range of
        // 200 the cursors start at 400, twice as high, so an unplaced cursor does not sit on a
        // measured level.
        Extended top = 0;
        if (const TKX520* d = Driver())
            for (int i = -1; i <= 10; ++i)
                top = std::max(top, d->GetRangeByIndex(i));
        // All four channels are prepared whatever the instrument has. Sample number -1 marks a
        // cursor that does not stand on a bin yet.
        for (int ch = 1; ch <= 4; ++ch) {
            TCursorPositions& c = s->SpectrumCursors()[ch];
            c.LeftCursorSampleNr = c.RightCursorSampleNr = -1;
            c.LeftCursorVoltValue = c.RightCursorVoltValue = 2 * top;
        }
    }
    // The values window's channel is the cursors' channel.
    nCursorChannel = ValuesWindow->nActiveChannel;
    // The line above copies the channel once; from then on this event keeps nCursorChannel in step
    // with the values window.
    ValuesWindow->OnChannelChange = [this](TObject* s) { SwitchCursorChannel(s); };
    ValuesWindow->OnAutoTrackingChange = [this](TObject* s) { AutoTrackingChanged(s); };
    ValuesWindow->OnClose = [this](TObject* s, TCloseAction&) { ValuesWindowClosed(s); };
    // The values window's ini section and caption: the title alone, without
    // the instrument's serial number and a file name.
    ValuesWindow->sSectionPrefix = JoinCut(A(6460), A(34699), 118);
    ValuesWindow->SetCaption(A(16273) + A(34810));
    ValuesWindow->ConfigBtn->SetCaption(A(35254));
    // Its own task-bar button.
    SetTaskbarEntry(true);
    // What the instrument does not have.
    for (int ch = n + 1; ch <= 4; ++ch) {
        // Runs only for absent channels: with two channels it hides 3 and 4, with four it does
        // nothing. The label also loses its popup menu, so a missing channel cannot be set from
        // there.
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
    // Makes the spectrum the active instrument, does the one-time placement and menu trimming on
    // the first call, and then brings display and controls up to date. Without live settings or
    // services nothing is done, and bFirstActivation stays true, so the one-time part is still
    // carried out at a later activation.
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    // The active device is set before the settings are switched over. The call with false here is
    // the counterpart of the one with true in FormDeactivate.
    s->SetdtActiveDevice(dtSpectrum);
    svc->SwitchInstrumentSettings(dtSpectrum, false);
    PrintButton->SetEnabled(svc->bPrinterAvailable);
    UpdateSpectrumCaption(false, "");
    if (bFirstActivation) {
        if (TApplicationSettings* as = AppSet()) {
            // A saved width or height of 0 or less is replaced by the form's present size, and a
            // state above 2 by 0, so a fresh or damaged record still gives a usable window.
            TWindowPlacementRec& p = as->SpectrumPlacement();
            TWindowPlacement placement;
            placement.NormalRect = Bounds(p.Left, p.Top, p.Width > 0 ? p.Width : Width(),
                                          p.Height > 0 ? p.Height : Height());
            placement.State = p.State <= 2 ? p.State : 0;
            SetWindowPlacement(Handle(), placement);
            p.bNotApplied = false;
        }
        {
            // Polling is held until the end of this block, so no measurement is drawn into a
            // half-finished layout. The flag is cleared last, after the layout and colours have
            // been applied.
            TPollingPause pause;
            FormResize(this);
            // Its layout's least size may have grown it past the screen's edge.
            KeepOnScreen(this);
            ApplySpectrumColors();
            Display->GraphDisplay->Invalidate();
            bFirstActivation = false;
        }
        // The range popup belongs to the voltmeter window and is shared by the range buttons.
        // Without a voltmeter they have none.
        if (TVoltMeter* voltmeter = ProgramVoltMeter())
            for (TSpeedButton* b : AutoButtons)
                b->SetPopupMenu(VoltMeterInputRangePopup(voltmeter));
        Display->MemoPaintBox->BringToFront();
        const int n = ChannelCount();
        TMenuItem* bar = MainMenu->Items();
        // The numbers in braces are a path of positions from the menu bar: {1, 3} is item 3 of the
        // second menu. Channel ch has its menu at position ch + 1, so one channel hides 3, 4 and
        // 5, and two channels hide 4 and 5. Inserting or moving a menu item means going through
        // these paths again.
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
    // Marks the areas 1 to 6 as changed before the refresh. UpdateSpectrumControls skips the unit
    // labels and the time base items of areas not marked, so without this loop they could show
    // what another instrument's settings left behind.
    for (int a = 1; a <= 6; ++a)
        s->bAreaChanged()[a] = true;
    ApplySettingsToDisplay();
    UpdateSpectrumControls();
    Display->ZoomBox->SetVisible(false);
    // The step is held within 1 to 1000: a stored 0 becomes 1 and 5000 becomes 1000. It is read
    // again at each activation, so a changed sensitivity takes effect when the window is next
    // activated.
    if (TApplicationSettings* as = AppSet())
        for (int ch = 1; ch <= 4; ++ch)
            Display->VerticalAxis(ch)->SetnOffsetStep(
                std::clamp<int32_t>(as->GetnMouseAdjustSensCh(ch), 1, 1000));
    Display->Cursors->Invalidate();
}

// Hands the settings back with true, the opposite of FormActivate. The values window is a window
// of its own and would stay on the screen when this one is minimized, so it is hidden along with
// it.
void TSpectrum::FormDeactivate(TObject*) {
    if (TLauncherServices* s = Svc()) s->SwitchInstrumentSettings(dtSpectrum, true);
    WriteHintBar(HintBar, "");
    if (WindowState() == wsMinimized) ValuesWindow->Hide();
}

// FOwnRecord is reset before the early return, so it is false after each hide; the engine sees it
// through SpectrumInput.RecordAvailable. The FDestroying test keeps the rest of the method away
// from the values window while the form is being destroyed.
void TSpectrum::FormHide(TObject*) {
    FOwnRecord = false;
    if (FDestroying || !ValuesWindow->Visible()) return;
    ValuesWindow->Hide();
    HintBar->SetCaption("");
    if (TLauncherServices* s = Svc()) s->SwitchInstrumentSettings(dtSpectrum, true);
}

void TSpectrum::FormClose(TObject*, TCloseAction& Action) {
    // A close during the DFT aborts it; the window closes when it has ended.
    if (bDFTRunning) {
        // Both flags are needed: one stops the running DFT, the other remembers that the window
        // should close afterwards. caNone keeps the form open meanwhile, because the DFT is still
        // working with it.
        bDFTCloseRequested = true;
        bDFTAbort = true;
        Action = caNone;
        return;
    }
    // Hiding instead of freeing keeps the form, its buffers and the global Spectrum pointer alive,
    // so the window can be shown again without being built anew.
    Action = caHide;
    // Closed by its close box (or any way but the launcher's button): the
    // instruments go back as after the button.
    if (TLauncherServices* s = Svc()) {
        s->InstrumentWindowClosed(dtSpectrum);
        s->ShowWhenNoInstrumentOpen();
    }
}

// The flag goes first, so that FormHide and UpdateSpectrumControls return early if they are called
// from here on. Measuring is stopped before the buffers are freed, because a measurement still
// running could write into them.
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
    // True only if the driver's interface text contains USB; without a driver it is false and the
    // serial number passed on is 0.
    const bool usb = d && d->sInterface.find("USB") != std::string::npos;
    SetCaption(
        SpectrumCaption(A(16273), Caption(), bWithFile, sFileName, usb, d ? d->wSerialNumber : 0));
}

// Copies the colours from the application settings into the controls; without settings it leaves
// them as they are. It can be called repeatedly, since it only overwrites colours.
void TSpectrum::ApplySpectrumColors() {
    const TApplicationSettings* as = AppSet();
    if (!as) return;
    SetColor(as->clBackGroundColor());
    ScrollbarPanel->SetColor(as->clBackGroundColor());
    ReadoutBar->SetclBackColor(clBtnFace);
    // The references are numbered after the four channels, so reference buttons 1 to 4 use the
    // colours 5 to 8. All four are set here, while the channel colours further down stop at the
    // channel count.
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

// Sets the fonts and then every hint and caption taken from the text table by number. Arial is the
// starting name, and ProportionalFontName may put another in its place for the chosen language.
// Controls with a font name of their own are listed one by one, so a new one of that kind has to
// be added here.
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
    // The texts contain a mark that is replaced by the channel number; for the reference buttons
    // it is 4 + ch, so the first one is named as reference 5. All four channels get their hints,
    // hidden ones included.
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
    // The hint depends on whether the cursors are on show at this moment, so it is out of date
    // once their visibility changes, until it is set again.
    Display->GraphDisplay->SetHint(MeasuringHint(Display->Cursors->Visible()));
    Display->SethDblClickHint(A(23710));
    ScrollBar->SetHintTotal(A(23044));
    ScrollBar->SetHintSldr(A(23155));
    ScrollBar->SetHintSldrEdge(A(23266));
    ScrollBar->SetHintBtn(A(23377));
    ScrollBar->SetHint("");
    // Slots 2 and 3 get the same added text as the window and averaging buttons, whose menus they
    // open as well. A slot without a label is skipped.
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
    ValuesWindow->SetCaption(A(16273) + A(34810));
    ValuesWindow->ApplyLanguageTexts();
    UpdateSpectrumCaption(false, "");
}

// ------------------------------------------------------------ layout

void TSpectrum::FormResize(TObject*) {
    // Lays the window out from the outside in: least size, display, the bars around it, the
    // channel buttons beside their axes and then the middle group. It finishes by refreshing the
    // controls and redrawing. When the program is closing nothing is done, because the parts it
    // uses may be on their way out.
    if (Closing()) return;
    // Polling pauses; before start-up has completed it stays stopped.
    TPollingPause pause(StartupDone());
    const TApplicationSettings* as = AppSet();
    const TSettings* s = Live();
    const bool simple = as && as->bSimpleMode();
    const int n = ChannelCount();
    // The widths are read from the real buttons, so the layout follows a changed button size.
    // Channel 1's buttons stand for those of the other channels, which are made equally wide.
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
    // The wider of the two counts: a button row of 690 with a minimum of 600 gives 690. The row
    // depends on simple mode, so the limit is worked out at each resize.
    limits.MinWidth = std::max(SpectrumButtonRowWidth(simple, w), MinWindowWidth);
    limits.MinHeight = MinWindowHeight;
    // Has to come before the client size is read below, because a raised minimum can enlarge the
    // window at once.
    SetConstraints(limits);
    // Probe buttons only in simple mode, as the channels allow.
    for (int k = 1; k <= 4; ++k)
        ProbeGainButtons[k]->SetVisible(SpectrumProbeButtonShown(k, simple, n));
    // The display fills what the bars leave.
    const int cw = ClientWidth(), chh = ClientHeight();
    // In simple mode the scroll bar's panel is hidden, so its height is given to the display.
    const int panel = simple ? 0 : ScrollbarPanel->Height();
    // With a client height of 500, hint bar 20, panel 16, read-out 33 and button bar 25 the
    // display is 500 - 94 = 406 high. A window too low for the bars gives 0 rather than a negative
    // height.
    Display->SetBounds(0, ReadoutBar->Top() + ReadoutBar->Height(), cw,
                       std::max(0, chh - (HintBar->Height() + panel + ReadoutBar->Height() +
                                          ButtonBar->Height())));
    // The bars above and below the display.
    ButtonBar->SetBounds(0, 0, cw, ButtonBar->Height());
    // Read only after the display has its new bounds, since these move the graph, and the read-out
    // bar, scroll bar and button sides follow from it. With the graph at 50, 600 wide, and a
    // scroll bar 16 high, the scroll bar starts at 35 and ends at 664, so that its arrows stand
    // just outside the graph.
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
        // Each label takes its column from the axis and its row from the read-out bar, which
        // therefore has to be placed first.
        const TVerticalAxis* axis = Display->VerticalAxis(k);
        UnitLabels[k]->SetBounds(axis->Left(), ReadoutBar->Top(), axis->Width(),
                                 ReadoutBar->Height());
    }
    ButtonBar->SetWidth(cw);
    // Each channel's buttons in its row, on the side of its axis.
    if (!simple) {
        // The measure mode decides which row each channel's buttons go to; without live settings
        // the rows are those of channels 1 and 2. The array counts from 0, the channels from 1.
        const std::array<int, 4> tops = SpectrumRowTops(s ? s->mMeasureMode() : mCh12);
        for (int k = 1; k <= n; ++k) {
            const TVerticalAxis* axis = Display->VerticalAxis(k);
            // An axis that starts to the right of the graph's left edge stands on the right-hand
            // side, and its buttons are placed at that end of the bar.
            const bool right = axis->Left() > graphLeft;
            const TChannelGroupLefts g = SpectrumChannelGroup(right, ButtonBar->Width(), w);
            const int top = tops[static_cast<size_t>(k - 1)];
            AutoButtons[k]->SetBounds(g.Auto, top, AutoButtons[k]->Width(), 21);
            CouplingButtons[k]->SetBounds(g.Coupling, top, CouplingButtons[k]->Width(), 21);
            FullViewButtons[k]->SetBounds(g.FullView, top, FullViewButtons[k]->Width(), 21);
            // The button brought forward last lies on top where they overlap. The order is
            // mirrored: on the right the range button ends in front, on the left the view button.
            if (right) {
                FullViewButtons[k]->BringToFront();
                CouplingButtons[k]->BringToFront();
                AutoButtons[k]->BringToFront();
            } else {
                AutoButtons[k]->BringToFront();
                CouplingButtons[k]->BringToFront();
                FullViewButtons[k]->BringToFront();
            }
            // The settings decide whether the channel is on; the axis is asked only when there are
            // none.
            const bool shown = s ? s->bSourceActive()[k] : axis->Visible();
            for (TSpeedButton* b : {AutoButtons[k], CouplingButtons[k], FullViewButtons[k]}) {
                // With more than two channels the buttons of a channel that is off disappear; with
                // one or two they stay in place greyed. For example, channel 3 switched off on a
                // four-channel instrument loses its buttons, while channel 2 on a two-channel one
                // keeps them disabled.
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
    // The entries have to stand in the same order as the positions returned by
    // SpectrumCentreGroup, because both are read with the same index. Note that zoom comes before
    // print here.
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
    // A negative position means the button has no place in this layout; it keeps its old one.
    for (int i = 0; i < cbCount; ++i)
        if (lefts[static_cast<size_t>(i)] >= 0) centre[i]->SetLeft(lefts[static_cast<size_t>(i)]);
    // The controls follow the settings; every reference is scaled anew.
    UpdateSpectrumControls();
    // Marked before the drawing below, so that the references are scaled for the new size and not
    // drawn from the old scaling.
    RefSpectrumPending.Fill(true);
    // During start-up and after the program has been told to end, the layout is made but nothing
    // is drawn.
    if (StartupDone() && !Application.Terminated()) DrawSpectra();
}

// ------------------------------------------------------------ simple mode

void TSpectrum::ApplySpectrumSimpleMode(bool simple) {
    // Switches the window between the full and the reduced set of controls: the probe buttons
    // appear in simple mode, most of the others hidden or shown here in the full one. Menu items
    // that match the hidden buttons go with them. The closing FormResize then closes the gaps.
    const int n = ChannelCount();
    ProbeGainBtn1->SetVisible(simple);
    ProbeGainBtn2->SetVisible(simple);
    TimebaseFullViewButton->SetVisible(!simple);
    CopyToRefButton->SetVisible(!simple);
    // Whether a reference button is shown depends on the channel count as well as on the mode, so
    // the decision is left to the helper.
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
    // FormResize takes the mode from the application settings, not from this method's argument.
    // The setting must already hold the new mode when this method is called, or the layout will
    // not fit the controls shown.
    FormResize(this);
}

// ------------------------------------------------------------ controls refresh

void TSpectrum::UpdateSpectrumControls() {
    // Brings the controls in line with the settings and can be called at any time: before the
    // menus are built, during destruction or without live settings it returns without touching
    // anything. Some parts are redone on every call, others only if their area is marked as
    // changed or a value kept in a button's tag differs. The change marks are read here but not
    // cleared.
    if (!bMenusBuilt || FDestroying) return;
    TSettings* s = Live();
    TKX520* d = Driver();
    if (!s) return;
    const int n = ChannelCount();
    TMenuItem* bar = MainMenu->Items();
    // Axes and buttons of channels switched on or off; a double-rate
    // instrument offers its top sample frequencies with channel 1 alone.
    // A reference is drawn on the scale of the channel it was taken from,
    // so that channel's axis and unit stand beside it while either is shown;
    // the channel's buttons serve the channel alone.
    bool relayout = false;
    // Two conditions are kept apart: shown is the channel itself and enables its buttons,
    // scaleShown also covers a reference that needs the scale and controls axis and label.
    for (int ch = 1; ch <= 4; ++ch) {
        TVerticalAxis* axis = Display->VerticalAxis(ch);
        const bool shown = s->bSourceActive()[ch];
        const bool scaleShown = SpectrumAxisShown(ch, n, s->bSourceActive());
        AutoButtons[ch]->SetEnabled(shown);
        CouplingButtons[ch]->SetEnabled(shown);
        FullViewButtons[ch]->SetEnabled(shown);
        if (axis->Visible() != scaleShown) {
            axis->SetVisible(scaleShown);
            UnitLabels[ch]->SetVisible(scaleShown);
            if (const TApplicationSettings* as = AppSet())
                UnitLabels[ch]->Font()->SetColor(as->GetclChColor(ch));
            relayout = true;
        }
    }
    // With a double-rate instrument the item is enabled only in the channel 1 mode; with other
    // instruments, or without a driver, it always is.
    if (TMenuItem* top = MenuItemAt(bar, {6, 0, 0})) {
        const bool singleOnly = d && d->bDoubleRate;
        top->SetEnabled(!singleOnly || s->mMeasureMode() == mCh1);
    }
    // Channel menus of the axes shown (a reference's scale is set there too).
    for (int ch = 1; ch <= 4; ++ch)
        SetEnabledAt(MenuItemAt(bar, {ch + 1}), Display->VerticalAxis(ch)->Visible());
    // The display lays its parts out again for the axes shown.
    if (relayout) {
        // Setting the bounds to their present values is done for its side effect of a new layout.
        // FormResize then calls this method again, but by now the axes' visibility matches the
        // settings, so relayout stays false there and the nesting ends after one level.
        Display->SetBounds(Display->Left(), Display->Top(), Display->Width(), Display->Height());
        FormResize(this);
        ProcessNewMeasurement();
    }
    // Unit labels of the changed channels.
    for (int ch = 1; ch <= n; ++ch) {
        // An unmarked channel keeps its label. The marks are set from outside, for instance by
        // FormActivate for all areas.
        if (!s->bAreaChanged()[ch]) continue;
        // An axis type of 0 is the linear scale; other values are treated as decibels.
        const bool db = s->GetAxisType(ch) != 0;
        const std::string unit =
            SpectrumUnitText(db, s->GetSpectrumUnitsOffset(ch), s->GetUnits(ch), MicroPrefix);
        // The label has two lines, the channel's name above the unit. The values window gets the
        // unit alone, cut to five characters.
        UnitLabels[ch]->SetCaption(ReplaceChannelMark(A(7540), ch) + "\n" + unit);
        ValuesWindow->sChannelUnit[ch] = CutChars(unit, 5);
    }
    // Read-outs: sample frequency, bins (the LED lit below 16), window function.
    ReadoutBar->SetText(0, FormatSIQuantity(2, ShownSampleFrequency(), A(6982)));
    // Half the transform length is the number of bins, so a length below 32 means fewer than 16: a
    // length of 16 has 8 bins and shows <16 with the LED lit, while 32 shows 16 with it off.
    if (FFTLength < 32) {
        if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetbLedOn(true);
        ReadoutBar->SetText(1, "<16" + A(7106));
    } else {
        if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetbLedOn(false);
        ReadoutBar->SetText(1, std::to_string(SpectrumBins) + A(7106));
    }
    // A result of 0 means that the text table has no name for this window type, so a fixed text is
    // used.
    if (const uint16_t name = WindowFunctionNameOffset(s->wtWindowtype()))
        ReadoutBar->SetText(2, A(name));
    else
        ReadoutBar->SetText(2, "Cosine taper");
    // Reference buttons.
    for (int k = 1; k <= 4; ++k)
        RefButtons[k]->SetDown((static_cast<int>(s->rmReferenceMode()) >> (k - 1) & 1) != 0);
    // Hold/run button, single-shot button and the Measure menu's run items.
    const TAcquisitionMode mode = s->amAcquisitionMode();
    // The tag holds the mode last shown, so glyph, hint and menu texts are touched only after a
    // change. The button is released each time, since a click leaves it pressed and its picture
    // already tells the state.
    if (HoldRunButton->Tag() != static_cast<int>(mode)) {
        HoldRunButton->SetDown(false);
        TMenuItem* run = MenuItemAt(bar, {1, 6});
        // While measuring continuously the button offers the pause and the single shot is
        // disabled; in the other modes it offers the start and the single shot is available. The
        // Measure menu's items 6 and 7 are kept the same as the two buttons.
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
        // With automatic ranging the caption is a fixed text; otherwise it is the present range,
        // written with the driver's number of significant figures, or 3 without a driver.
        const bool autoRanging = s->GetAutoRanging(ch);
        AutoButtons[ch]->SetDown(autoRanging);
        if (autoRanging)
            AutoButtons[ch]->SetCaption(A(6703));
        else
            AutoButtons[ch]->SetCaption(SpectrumRangeCaption(
                s->GetSensitivity(ch), d ? d->GetNrSignificantFigures(ch) : 3));
        // Coupling 0 is shown as a pressed button; CouplingButtonClick switches between 0 and 1 to
        // match.
        CouplingButtons[ch]->SetDown(s->GetCoupling(ch) == 0);
        const int view = SpectrumViewNumber(s->GetSpectrumOffset(ch), s->GetSpectrumGain(ch),
                                            s->GetSensitivity(ch));
        // Glyph and hint are loaded only if the view has changed. FullViewButtonClick sets the tag
        // to 0, and the next refresh then compares the new view with that.
        if (view != FullViewButtons[ch]->Tag()) {
            FullViewButtons[ch]->SetTag(view);
            SetViewGlyph(FullViewButtons[ch], view);
            FullViewButtons[ch]->SetHint(ReplaceChannelMark(A(SpectrumViewHint(view)), ch));
        }
    }
    // The time base's full view and offset items only while zoomed in.
    if (s->bAreaChanged()[TSettings::AreaTimeBase]) {
        // The button reacts to the slightest offset or gain, the menu items only to a gain at
        // least 0.01 away from 1. At a gain of 1.005 the button is enabled and the offset items
        // are not.
        TimebaseFullViewButton->SetEnabled(s->lSpectrumHorOffset() != 0 ||
                                           s->rSpectrumHorGain() != 1);
        const bool gained = std::fabs(s->rSpectrumHorGain() - 1) >= 0.01L;
        SetEnabledAt(MenuItemAt(HorizontalMenu->Items(), {3}), gained);
        SetEnabledAt(MenuItemAt(bar, {6, 3}), gained);
    }
    // Probe buttons.
    for (int ch = 1; ch <= n; ++ch) {
        // The two states have captions of their own, so the button shows the probe factor in its
        // text as well as by being pressed.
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
    // The channel comes from the sender's tag; a sender that is not a control or has a tag outside
    // 1 to 4 is ignored. Only the setting is changed here, and the button's caption and pressed
    // state are set by UpdateSpectrumControls.
    TSettings* s = Live();
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!s || !c || c->Tag() < 1 || c->Tag() > 4) return;
    s->SetAutoRanging(c->Tag(), !s->GetAutoRanging(c->Tag()));
}

// Switches between coupling 0 and 1; any other stored value goes to 0. The sender is tested as in
// AutoButtonClick.
void TSpectrum::CouplingButtonClick(TObject* Sender) {
    TSettings* s = Live();
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!s || !c || c->Tag() < 1 || c->Tag() > 4) return;
    s->SetCoupling(c->Tag(), s->GetCoupling(c->Tag()) == 0 ? 1 : 0);
}

// Moves a channel on to its next vertical view. The tag holds the view, so the channel is found by
// comparing the sender with the buttons; a sender that is none of them counts as channel 1.
void TSpectrum::FullViewButtonClick(TObject* Sender) {
    TSettings* s = Live();
    if (!s) return;
    int ch = 1;
    for (int k = 1; k <= 4; ++k)
        if (Sender == FullViewButtons[k]) ch = k;
    TSpeedButton* button = FullViewButtons[ch];
    // The helper gets the view on show, the present offset and gain and the remembered user view.
    // It returns the offset and gain to set next, together with the user view to remember, which
    // is stored before the settings change.
    const TSpectrumViewStep step =
        SpectrumViewCycle(button->Tag(), s->GetSpectrumOffset(ch), s->GetSpectrumGain(ch),
                          s->GetSensitivity(ch), SavedUserOffset[ch], SavedUserGain[ch]);
    SavedUserOffset[ch] = step.SavedOffset;
    SavedUserGain[ch] = step.SavedGain;
    // Offset and gain belong together, so notifications are off while the two are set and nobody
    // reacts to a new offset with the old gain. The guard switches them on again at the end of the
    // block, even if a setter throws, and DrawSpectra follows after that.
    s->DisableNotification();
    {
        TAtExit enable{[s] { s->EnableNotification(); }};
        s->SetSpectrumOffset(ch, step.Offset);
        s->SetSpectrumGain(ch, step.Gain);
        button->SetTag(0);
    }
    DrawSpectra();
}

// Changes the probe setting first and then has the launcher apply it. The pressed state is read
// back from the setting at the end, so the button shows what is really stored.
void TSpectrum::ProbeGainBtnClick(TObject* Sender) {
    TSettings* s = Live();
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!s || !c || c->Tag() < 1 || c->Tag() > 4) return;
    const int ch = c->Tag();
    s->SetProbeX10(ch, !s->GetProbeX10(ch));
    if (TLauncherServices* svc = Svc()) svc->ApplyProbeGain(ch);
    ProbeGainButtons[ch]->SetDown(s->GetProbeX10(ch));
}

// Adds a comment memo to the display. The template is copied first and the caption rewritten
// afterwards; in the other order the copy could overwrite the new number. The memo layer is
// updated after the memo has been made visible.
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

// In continuous mode a click holds the measurement; in any other mode, a waiting single shot
// included, it starts continuous measuring.
void TSpectrum::HoldRunButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    if (s->amAcquisitionMode() != amContinuous) {
        // Length, bins and offset are renewed before the mode changes, so the first new
        // measurement finds them ready. A length of 1024 gives 512 bins, and the offset goes back
        // to 0 because an old one could lie outside the new spectrum.
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
        s->SetlSpectrumHorOffset(0);
        s->SetamAcquisitionMode(amContinuous);
        HoldRunButton->SetHint(A(24487));
    } else {
        // Holding leaves length, bins and offset alone, so the spectrum on show keeps its
        // position.
        s->SetamAcquisitionMode(amHold);
        HoldRunButton->SetHint(A(24598));
    }
}

// Starts one measurement in one of two ways: with averaging switched on, a continuous run that
// ends after one full average, otherwise a true single shot.
void TSpectrum::OneShotButtonClick(TObject*) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    // The setting is an index into AveragingNumbers; clamping it to 0 to 19 keeps the table access
    // in range.
    const int32_t index = std::clamp<int32_t>(s->nFFTAveragingNumber(), 0, 19);
    if (AveragingNumbers[index] != 1) {
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
        s->SetlSpectrumHorOffset(0);
        // The count starts from 0 and the stop flag is set before the mode changes, so the run
        // counts its own measurements only and knows from the start that it has to end.
        AveragingCount = 0;
        svc->bStopAfterSpectrumAverage = true;
        s->SetamAcquisitionMode(amContinuous);
    } else if (s->amAcquisitionMode() == amOneShot) {
        // A shot is already waiting. The click has released the toggle button, so it is pressed
        // again and nothing is restarted.
        OneShotButton->SetDown(true);
    } else {
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
        s->SetlSpectrumHorOffset(0);
        // Clears a flag that an earlier averaged run may have left, which does not apply to a
        // single measurement.
        svc->bStopAfterSpectrumAverage = false;
        s->SetamAcquisitionMode(amOneShot);
        if (TSpeedButton* b = ScopePeerOf(ProgramScope()).OneShotButton) b->SetDown(true);
        OneShotButton->SetDown(true);
    }
}

// The offset is set silently and the gain with notifications on, so those who listen to the gain
// change already find the offset at 0.
void TSpectrum::TimebaseFullViewButtonClick(TObject*) {
    TSettings* s = Live();
    if (!s) return;
    s->DisableNotification();
    s->SetlSpectrumHorOffset(0);
    s->EnableNotification();
    s->SetrSpectrumHorGain(1.0);
}

// The launcher copies the spectrum to the reference first. The overwrite flag has to be set before
// ProcessNewMeasurement, and the display is refreshed last so that the new reference appears.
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
    // The polling runs while the dialog is open and starts again after it.
    TPollingPause pause(TPollingPause::AfterDialog);
    // With this option the dialog is opened for the channels and references now in use. Otherwise
    // the switch below asks for all channels and references of the instrument; counts other than
    // 1, 2 and 4 open no dialog.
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
    // The polling runs while the dialog is open and starts again after it.
    TPollingPause pause(TPollingPause::AfterDialog);
    svc->SaveDataFileDialog(dtSpectrum);
}

void TSpectrum::PrintButtonClick(TObject*) {
    TLauncherServices* svc = Svc();
    if (!svc) return;
    // The polling runs while the dialog is open and starts again after it.
    TPollingPause pause(TPollingPause::AfterDialog);
    svc->PrintHardcopy(dtSpectrum);
}

// Pressed, the button brings back the averaging index the launcher remembers, for example 4;
// released, it sets 0, which stands for no averaging. If the remembered index is itself 0 there is
// nothing to switch on, so the button is released again.
void TSpectrum::AveragingButtonClick(TObject*) {
    TSettings* s = Live();
    TLauncherServices* svc = Svc();
    if (!s || !svc) return;
    s->SetnFFTAveragingNumber(AveragingButton->Down() ? svc->nSpectrumAveragingIndex : 0);
    if (s->nFFTAveragingNumber() == 0) AveragingButton->SetDown(false);
}

// Switches between steps and straight lines; another interpolation type is left as it is and shown
// as pressed. The choice belongs to the application settings, and the spectra on show are redrawn
// with it at once, without a new measurement.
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

} // namespace kardeno
