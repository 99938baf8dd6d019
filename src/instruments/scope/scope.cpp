/*
 * Builds the oscilloscope window and joins it to the launcher, the driver and the drawing engine.
 * The constructor creates the controls, FormCreate gives them their starting state, and
 * activation, keys, zoom and layout then run in routines outside the class that work on the window
 * through adapters or plain data. A record reaches the screen through DrawMeasurement, which finds
 * the settings it was measured with, brings axes, bars and cursors to them when they differ from
 * those shown, and hands the sources to the engine. MenuContext is the shared way to launcher
 * services and driver; either may be null, so the methods test them before use.
 */
#include "instruments/scope/scope.h"

#include "components/led.h"
#include "components/scrolbar.h"
#include "components/speedbtn.h"
#include "components/trigpos.h"
#include "components/vscursor.h"
#include "core/appset.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/files/autodsk.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scopcurs.h"
#include "instruments/shared/drawing.h"
#include "instruments/shared/peers.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <initializer_list>

namespace kardeno {

// The constructor points this at the newest window, and the destructor clears it only while it
// still points at the window being destroyed.
TScope* Scope = nullptr;

namespace {

// Null as long as there are no launcher services, so callers have to test the result before they
// read a text.
const TLanguageTexts* Texts() {
    TLauncherServices* l = MenuContext.Services();
    return l ? l->Texts.get() : nullptr;
}

// A tool-bar button owned by the window on the bar, w x 21 at (0, 2).
TSpeedButton* ToolButton(TScope* form, TWinControl* bar, const std::string& name, int width,
                         int fontSize) {
    // A fontSize of 0 keeps the font the button was created with. The calls in BuildComponents
    // pass 0, and FormCreate sets the scaled sizes later.
    TSpeedButton* b = CreateToolButton(form, 0);
    b->SetParent(bar);
    b->SetName(name);
    b->SetBounds(0, 2, width, 21);
    if (fontSize > 0) b->Font()->SetSize(fontSize);
    b->SetShowHint(true);
    return b;
}

// The index is a place in the table of scaled sizes, not a size in itself. It is not checked here,
// so it has to lie within the table; FormCreate passes 7, 8 and 9.
int FontSize(int index) {
    return ScaledFontSizes[index];
}

} // namespace

// What scoop2 and the drawing engine ask of the window.
class TScope::TWindowAdapter final : public TScoop2Window, public TScopeWindowPort {
public:
    // The window owns its adapter through FWindow, so the reference held here stays valid for as
    // long as the adapter lives.
    explicit TWindowAdapter(TScope& w) : W(w) {}
    // --- TScoop2Window
    bool RefButtonDown(int n) override { return W.RefButtons[n]->Down(); }
    void SetRefButtonDown(int n, bool down) override { W.RefButtons[n]->SetDown(down); }
    void RefButtonClick() override { W.ToolButtonClick(W.RefButtons[1]); }
    void HoldRunButtonClick() override { W.ToolButtonClick(W.HoldRunButton); }
    bool OneShotButtonEnabled() override { return W.OneShotButton->Enabled(); }
    void OneShotButtonClick() override { W.ToolButtonClick(W.OneShotButton); }
    void PrintButtonClick() override { W.ToolButtonClick(W.PrintButton); }
    TComponent* ZoomButton() override { return W.ZoomButton; }
    void SetZoomButtonDown(bool down) override { W.ZoomButton->SetDown(down); }
    void SetAutoSetupButtonDown(bool down) override { W.AutoSetupButton->SetDown(down); }
    int32_t TimebaseViewTag() override { return W.TimebaseFullViewButton->Tag(); }
    void SetTimebaseViewTag(int32_t tag) override { W.TimebaseFullViewButton->SetTag(tag); }
    void DrawMeasurement() override { W.DrawMeasurement(); }
    TMenuItem* HorizontalSubmenu(int index) override {
        return MenuItemAt(W.HorizontalMenu, {index});
    }
    int SensitivityItemCount() override {
        // The item count is that of the first entry's submenu. If the menu has no such entry the
        // answer is 0, so a caller looping over the items does nothing.
        TMenuItem* range = MenuItemAt(W.ChannelAdjustMenu, {0});
        return range ? range->Count() : 0;
    }
    void SetScopeMenuTexts() override { W.SetMenuTexts(); }
    void SetUndoItemEnabled(bool enabled) override { W.Undo1->SetEnabled(enabled); }
    TComponent* UndoZoomPopupComponent() override { return W.UndoZoomMenu->PopupComponent(); }
    TZoomResult ZoomBoxResult() override {
        // The result is a copy of the zoom box's values, so the caller can hide the box and still
        // use them. Channels run from 1 to 4; element 0 of the arrays is not filled.
        const TZoomBox& z = *W.Display->ZoomBox;
        TZoomResult r;
        r.rZoomStart = z.rZoomStart();
        r.rZoomHorGain = z.rZoomHorGain();
        for (int ch = 1; ch <= 4; ++ch) {
            r.rZoomOffset[ch] = z.rZoomOffset(ch);
            r.rZoomGain[ch] = z.rZoomGain(ch);
        }
        return r;
    }
    void HideZoomBox() override { W.Display->ZoomBox->SetVisible(false); }
    void BringMemoPaintBoxToFront() override { W.Display->MemoPaintBox->BringToFront(); }
    int32_t ClickArea() override { return W.Display->nClickArea; }
    void SetClickArea(int32_t area) override { W.Display->nClickArea = area; }
    int GraphLeft() override { return W.Display->GraphDisplay->Left(); }
    int GraphWidth() override { return W.Display->GraphDisplay->Width(); }
    int TrigSymbolWidth(int ch) override { return W.Display->TrigSymbol(ch)->Width(); }
    TObject* VertAxis(int n) override { return W.Display->VerticalAxis(n); }
    void SetTraceVisible(int slot, bool visible) override {
        W.Display->GraphDisplay->TraceVisible[slot] = visible;
    }
    void RefreshDisplay() override { W.Display->RefreshDisplay(); }
    Extended ScrollBarMaxGain() override { return W.SizableScrollBar1->rMaxGain(); }
    // --- TScopeWindowPort
    bool WindowVisible() override { return W.Visible(); }
    void ReleaseOneShotButton() override { W.OneShotButton->SetDown(false); }
    void ReleaseSpectrumOneShotButton() override {
        // This button belongs to the spectrum window and is reached through its peer record. While
        // that record holds no button, the call does nothing.
        if (TSpeedButton* b = SpectrumPeerOf(MenuContext.Spectrum).OneShotButton) b->SetDown(false);
    }
    void FormKeyDown(uint16_t& key, TShiftState shift) override { W.ScopeKeyDown(key, shift); }
    void UpdateCursorValues() override { W.UpdateCursorValues(); }
    void RepaintCursors() override { W.Display->Cursors->Repaint(); }
    void RepaintMemoPaintBox() override { W.Display->MemoPaintBox->Repaint(); }
    int MemoCount() override {
        return W.Display->MemoComponent ? int(W.Display->MemoComponent->MemoCount()) : 0;
    }
    int CountSignalPeriods(int ch) override {
        TLauncherServices* l = MenuContext.Services();
        TKX520* d = MenuContext.Driver();
        // The range test on ch stands before the access to ChannelData, so a channel such as 0 or
        // 5 returns 0 without touching the array. A channel without a buffer also counts as 0
        // periods.
        if (!l || !d || ch < 1 || ch > 4 || !d->ChannelData[ch]) return 0;
        // The span claims kChannelBufferWords words whatever the record length is, so a channel's
        // buffer must be at least that long.
        return l->CountSignalPeriods(
            std::span<const uint16_t>(d->ChannelData[ch], size_t(kChannelBufferWords)), ch);
    }

private:
    TScope& W;
};

// What the activation routines ask of the window, the driver and the
// launcher.
class TScope::TActivationAdapter final : public TScopeActivationPort {
public:
    explicit TActivationAdapter(TScope& w) : W(w) {}
    void RestoreSharedSettings() override {
        if (TLauncherServices* l = MenuContext.Services()) {
            // The scope is made the active device before its shared settings are switched in. The
            // same call with true as its second argument is the saving direction, used by
            // SaveSharedSettings.
            l->Setting->SetdtActiveDevice(dtScope);
            l->SwitchInstrumentSettings(1, false);
        }
    }
    void SaveSharedSettings() override {
        if (TLauncherServices* l = MenuContext.Services()) l->SwitchInstrumentSettings(1, true);
    }
    void RefreshPrintButtonAndCaption() override {
        TLauncherServices* l = MenuContext.Services();
        // Without launcher services the button is disabled, the same as when no printer is
        // available.
        W.PrintButton->SetEnabled(l && l->bPrinterAvailable);
        W.UpdateCaption(false, "");
    }
    void PlaceWindow(const TRect& normal, TWindowState state) override {
        TWindowPlacement placement;
        placement.NormalRect = normal;
        placement.State = state;
        SetWindowPlacement(W.Handle(), placement);
    }
    void StopMeasuring() override {
        if (TKX520* d = MenuContext.Driver()) d->StopMeasuring();
    }
    void StartMeasuring() override {
        if (TKX520* d = MenuContext.Driver()) d->StartMeasuring();
    }
    void PrepareDisplay() override {
        // The trigger symbols get the instrument's resolution before ApplySettings runs. Without a
        // driver they keep the resolution they had.
        if (TKX520* d = MenuContext.Driver())
            for (int ch = 1; ch <= 4; ++ch)
                W.Display->TrigSymbol(ch)->SetwResolution(uint16_t(d->nResolution));
        W.ApplySettings();
        W.UpdateControls();
        if (TLauncherServices* l = MenuContext.Services()) {
            const TInterpolationType it = l->asApplicationSetting->itScopeInterpolation();
            // The button's tag keeps the last interpolation other than itStep. When the stored
            // setting is itStep the tag stays as it was, itLinear after FormCreate, so the kind to
            // go back to is not lost.
            if (it != itStep) W.InterpolationButton->SetTag(it);
        }
        // The layout comes after the settings and controls are applied, because it reads the
        // measuring mode, the active channels and which axes are visible.
        W.FormResize(&W);
        // Its layout's least size may have grown it past the screen's edge.
        KeepOnScreen(&W);
        W.ApplyColors();
        W.Display->GraphDisplay->RecalibrateColors();
    }
    void AttachInputRangePopup() override {
        // The popup belongs to the voltmeter's form and is looked up there by name, so the scope
        // borrows it without owning it. If the form is missing, or the component is missing or of
        // another class, the auto buttons keep the popup they have.
        TForm* voltmeter = FormOf(MenuContext.VoltMeter);
        if (!voltmeter) return;
        auto* popup = dynamic_cast<TPopupMenu*>(voltmeter->FindComponent("InputRangePopup"));
        if (!popup) return;
        for (int ch = 1; ch <= 4; ++ch)
            W.AutoBtns[ch]->SetPopupMenu(popup);
    }
    void BringMemosToFront() override { W.Display->MemoPaintBox->BringToFront(); }
    void HideMenuItem(const TScopeMenuPath& item) override {
        if (TMenuItem* m = FindScopeMenuItem(W, item)) m->SetVisible(false);
    }
    void RefreshAll() override {
        for (TSpeedButton* b : {W.VoltBtn, W.AmpBtn, W.OhmBtn, W.Ch2Btn})
            b->SetVisible(false);
        TLauncherServices* l = MenuContext.Services();
        // The areas from 1 to AreaTrigger are marked as changed before ApplySettings is called, so
        // that a full refresh does not depend on what was really changed since the last one.
        if (l) {
            TSettings& s = *l->Setting;
            for (int area = 1; area <= TSettings::AreaTrigger; ++area)
                s.bAreaChanged()[area] = true;
        }
        W.ApplySettings();
        W.UpdateControls();
        W.Display->ZoomBox->SetVisible(false);
        if (!l) return;
        W.Display->GraphDisplay->SetbShowRiseTime(l->Setting->bScopeShowRiseTime());
        // The step counts from the settings are forced into range: a stored 0 becomes 1 and a
        // stored 5000 becomes 1000. The horizontal axis takes channel 1's value, as it is channel
        // 1 that it carries in XY mode. The trigger position bar has a lower limit of 1 but no
        // upper one.
        const TApplicationSettings& a = *l->asApplicationSetting;
        for (int ch = 1; ch <= 4; ++ch)
            W.Display->VerticalAxis(ch)->SetnOffsetStep(
                std::clamp(a.GetnMouseAdjustSensCh(ch), 1, 1000));
        W.Display->HorAxis->SetnOffsetStep(std::clamp(a.GetnMouseAdjustSensCh(1), 1, 1000));
        W.TriggerPosBar1->SetNumberOfSteps(std::max(1, a.nMouseAdjustSensHor()));
    }
    bool FileShownOrNoInstrument() override {
        TLauncherServices* l = MenuContext.Services();
        TKX520* d = MenuContext.Driver();
        // True in three cases: a record was read from a file, there is no driver, or the driver
        // found no instrument. The null test stands before the driver is read.
        return (l && l->bRecordFromFile) || !d || !d->bInstrumentFound;
    }
    void DrawMeasurement() override { W.DrawMeasurement(); }
    void RepaintCursorsAndClearFocus() override {
        W.Display->Cursors->Repaint();
        W.SetActiveControl(nullptr);
    }
    bool AutoStart() override {
        TLauncherServices* l = MenuContext.Services();
        return l && l->Setting->bScopeAutoStart();
    }
    void ProcessMessages() override { Application.ProcessMessages(); }
    void SetAutoDiskInit() override {
        if (AutoDiskDlg) AutoDiskDlg->bAutoDiskInit = true;
    }
    void ClickAutoSaveItem() override {
        // The item is found by its position in the menu, entry 15 of submenu 1. Adding or removing
        // an entry before it changes which item gets clicked, so this path has to follow the menu.
        if (TMenuItem* item = MenuItemAt(W.MainMenu, {1, 15})) item->Click();
    }
    void ClearHintBar() override { WriteHintBar(W.HintBar, ""); }
    bool Minimized() override { return W.WindowState() == wsMinimized; }
    bool ValuesWindowVisible() override { return W.ValuesWindow->Visible(); }
    void HideValuesWindow() override { W.ValuesWindow->Hide(); }
    // Closed by its close box (or any way but the launcher's button): the
    // instruments go back as after the button.
    void ReleaseScopeButton() override {
        if (TLauncherServices* l = MenuContext.Services()) l->InstrumentWindowClosed(dtScope);
    }
    void ShowWhenNoInstrumentOpen() override {
        if (TLauncherServices* l = MenuContext.Services()) l->ShowWhenNoInstrumentOpen();
    }

private:
    TScope& W;
};

TScope::TScope(TComponent* AOwner) : TForm(AOwner) {
    // The adapters are made before the controls because the event handlers set below lead to them.
    // They keep just a reference to the window at this point and call nothing on it.
    FWindow = std::make_unique<TWindowAdapter>(*this);
    FDrawing = std::make_unique<TScopeDrawing>();
    FActivation = std::make_unique<TActivationAdapter>(*this);
    BuildComponents();
    Scope = this;
    // A window already registered in MenuContext keeps its place, while Scope was just set to the
    // new window. With two windows the two pointers can therefore differ, which is why the
    // destructor tests them one by one.
    if (!MenuContext.Scope) MenuContext.Scope = this;
    // The form events are attached after BuildComponents. Attached earlier, a size change made
    // while building could run FormResize, and with it the layout, on controls that do not exist
    // yet.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TScope::~TScope() {
    // The components go after this body; no form event reaches the adapters.
    OnActivate = nullptr;
    OnDeactivate = nullptr;
    OnHide = nullptr;
    OnClose = nullptr;
    OnResize = nullptr;
    OnKeyDown = nullptr;
    if (Scope == this) Scope = nullptr;
    if (MenuContext.Scope == this) MenuContext.Scope = nullptr;
}

// Creates the controls with this window as owner, then the popups, then the links between them. A
// panel has to exist before the buttons that are put on it. Most left positions here are just 0,
// since WriteLayout later sets where the controls really go.
void TScope::BuildComponents() {
    SetName("Scope");
    SetCaption("Oscilloscope");
    SetTaskbarEntry(true);
    SetKeyPreview(true);
    SetShowHint(true);
    SetBounds(100, 100, 808, 640);
    // The client size is set after the outer bounds and has the last word: whatever the frame
    // takes, the inside becomes 800 x 600, which the positions below assume.
    SetClientWidth(800);
    SetClientHeight(600);

    ButtonBar = new TPanel(this);
    ButtonBar->SetName("ButtonBar");
    ButtonBar->SetParent(this);
    ButtonBar->SetCaption("");
    ButtonBar->SetBounds(0, 0, 800, 25);
    MRVBtnBar = new TPanel(this);
    MRVBtnBar->SetName("MRVBtnBar");
    MRVBtnBar->SetParent(this);
    MRVBtnBar->SetCaption("");
    MRVBtnBar->SetBounds(0, 0, 800, 39);
    MRVBtnBar->SetVisible(false);

    ReadoutBar = new TScopeReadoutBar(this);
    ReadoutBar->SetName("Readout");
    ReadoutBar->SetParent(this);
    ReadoutBar->SetBounds(0, 25, 640, 33);
    ScrollBarPanel = new TPanel(this);
    ScrollBarPanel->SetName("ScrollBarPanel");
    ScrollBarPanel->SetParent(this);
    ScrollBarPanel->SetCaption("");
    ScrollBarPanel->SetBounds(0, 0, 800, 35);
    SizableScrollBar1 = new TSizableScrollBar(this);
    SizableScrollBar1->SetName("SizableScrollBar1");
    SizableScrollBar1->SetParent(ScrollBarPanel);
    SizableScrollBar1->SetBounds(45, 0, 532, 16);
    TriggerPosBar1 = new TTriggerPosBar(this);
    TriggerPosBar1->SetName("TriggerPosBar1");
    TriggerPosBar1->SetParent(ScrollBarPanel);
    TriggerPosBar1->SetBounds(43, 16, 535, 19);
    HintBar = CreateHintBar(this);
    HintBar->SetName("HintBar");
    HintBar->SetAlign(alNone);
    HintBar->SetCaption("");
    HintBar->SetBounds(0, 581, 800, 19);
    // Its own face colour: on the window's background (black by default) the
    // hints and the printed file's name would not show.
    HintBar->SetColor(clBtnFace);
    Display = new TCompleteDisplay(this);
    Display->SetName("Display");
    Display->SetParent(this);
    Display->SetBounds(0, 58, 800, 488);
    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(100);
    Timer1->SetEnabled(false);

    // Controls are made for four channels whatever the instrument has, and FormCreate hides the
    // surplus ones. Loops from 1 to 4 elsewhere rely on this to find no null pointer. Element 0 of
    // these arrays is not used.
    for (int ch = 1; ch <= 4; ++ch) {
        const std::string n = std::to_string(ch);
        UnitLabels[ch] = new TLabel(this);
        UnitLabels[ch]->SetName("UnitLabel" + n);
        UnitLabels[ch]->SetParent(this);
        UnitLabels[ch]->SetAutoSize(false);
        UnitLabels[ch]->SetBounds(0, 25, 50, 14);
        UnitLabels[ch]->SetCaption("");
        AutoBtns[ch] = ToolButton(this, ButtonBar, "Ch" + n + "AutoBtn", 48, 0);
        AutoBtns[ch]->SetCaption("A" + n);
        AutoBtns[ch]->SetTag(ch);
        InvertBtns[ch] = ToolButton(this, ButtonBar, "Ch" + n + "InvertBtn", 21, 0);
        CouplingBtns[ch] = ToolButton(this, ButtonBar, "Ch" + n + "CouplingBtn", 21, 0);
        InvertBtns[ch]->SetTag(ch);
        CouplingBtns[ch]->SetTag(ch);
        FullViewBtns[ch] = ToolButton(this, ButtonBar, "Ch" + n + "FullViewBtn", 21, 0);
        // Unlike the tags of the auto, invert and coupling buttons, this one is not the channel
        // number. It starts at 1 for all four channels, so a handler cannot tell the channel from
        // it.
        FullViewBtns[ch]->SetTag(1);
        FullViewBtns[ch]->SetPopupMenu(nullptr);
        ProbeGainBtns[ch] = ToolButton(this, ButtonBar, "Ch" + n + "ProbeGainBtn", 23, 0);
        ProbeGainBtns[ch]->SetCaption("1:10");
        ProbeGainBtns[ch]->SetTag(ch);
        ProbeGainBtns[ch]->SetVisible(false);
        ShowButtons[ch] = CreateToolButton(this, 0);
        ShowButtons[ch]->SetName("Show" + n + "Button");
        ShowButtons[ch]->SetParent(ScrollBarPanel);
        ShowButtons[ch]->SetBounds(0, 7, 34, 28);
        // Buttons that share a group release one another. With a group of its own, 21 to 24, and
        // all-up allowed, each channel's button switches on and off independently. ZoomButton and
        // AutoSetupButton get their own groups 30 and 31 for the same reason.
        ShowButtons[ch]->SetGroupIndex(20 + ch);
        ShowButtons[ch]->SetAllowAllUp(true);
    }
    CommentButton = ToolButton(this, ButtonBar, "CommentButton", 21, 0);
    HoldRunButton = ToolButton(this, ButtonBar, "HoldRunButton", 21, 0);
    OneShotButton = ToolButton(this, ButtonBar, "OneShotButton", 21, 0);
    TimebaseFullViewButton = ToolButton(this, ButtonBar, "TimebaseFullViewButton", 21, 0);
    TriggerButton = ToolButton(this, ButtonBar, "TriggerButton", 19, 0);
    CopyToRefButton = ToolButton(this, ButtonBar, "CopyToRefButton", 21, 0);
    CreateReferenceButtons(this, 0, RefButtons);
    for (int i = 1; i <= 4; ++i) {
        RefButtons[i]->SetParent(ButtonBar);
        RefButtons[i]->SetName("Ref" + std::to_string(i) + "Button");
        RefButtons[i]->SetBounds(0, 2, 19, 21);
        RefButtons[i]->SetCaption("R" + std::to_string(i));
        RefButtons[i]->SetShowHint(true);
    }
    ReadWavButton = ToolButton(this, ButtonBar, "ReadWavButton", 21, 0);
    SaveWavButton = ToolButton(this, ButtonBar, "SaveWavButton", 21, 0);
    MathButton = ToolButton(this, ButtonBar, "MathButton", 21, 0);
    ZoomButton = ToolButton(this, ButtonBar, "ZoomButton", 21, 0);
    ZoomButton->SetGroupIndex(30);
    ZoomButton->SetAllowAllUp(true);
    PrintButton = ToolButton(this, ButtonBar, "PrintButton", 21, 0);
    AutoSetupButton = ToolButton(this, ButtonBar, "AutoSetupButton", 21, 0);
    AutoSetupButton->SetGroupIndex(31);
    AutoSetupButton->SetAllowAllUp(true);
    EnvelopeButton = ToolButton(this, ButtonBar, "EnvelopeButton", 21, 0);
    AverageButton = ToolButton(this, ButtonBar, "AverageButton", 21, 0);
    InterpolationButton = ToolButton(this, ButtonBar, "InterpolationButton", 21, 0);
    InterpolationButton->SetTag(itLinear);
    Ch2Btn = ToolButton(this, ButtonBar, "Ch2Btn", 21, 0);
    VoltBtn = ToolButton(this, ButtonBar, "VoltBtn", 21, 0);
    AmpBtn = ToolButton(this, ButtonBar, "AmpBtn", 21, 0);
    OhmBtn = ToolButton(this, ButtonBar, "OhmBtn", 21, 0);
    for (TSpeedButton* b : {Ch2Btn, VoltBtn, AmpBtn, OhmBtn})
        b->SetVisible(false);
    DigOutBtn = ToolButton(this, HintBar, "DigOutBtn", 81, 0);
    ExtTrigBtn = ToolButton(this, HintBar, "ExtTrigBtn", 81, 0);
    // These two buttons sit in the hint bar, which is 19 pixels high, so the tool bar size of 21
    // at top 2 is replaced by 18 at top 0.
    for (TSpeedButton* b : {DigOutBtn, ExtTrigBtn}) {
        b->SetBounds(0, 0, 81, 18);
        b->SetVisible(false);
    }
    for (TSpeedButton* b : {HoldRunButton, EnvelopeButton, AverageButton, InterpolationButton})
        b->SetAllowAllUp(true);

    const std::pair<TSpeedButton*, const char*> glyphs[] = {{CommentButton, "SCOPE_COMMENT"},
                                                            {HoldRunButton, "PAUSE"},
                                                            {OneShotButton, "SCOPE_ONESHOT"},
                                                            {TimebaseFullViewButton, "HFULL_BMP"},
                                                            {TriggerButton, "SCOPE_TRIGGER"},
                                                            {CopyToRefButton, "SCOPE_COPYREF"},
                                                            {ReadWavButton, "SCOPE_READWAV"},
                                                            {SaveWavButton, "SCOPE_SAVEWAV"},
                                                            {MathButton, "SCOPE_MATH"},
                                                            {ZoomButton, "SCOPE_ZOOM"},
                                                            {PrintButton, "SCOPE_PRINT"},
                                                            {EnvelopeButton, "SCOPE_ENVELOPE"},
                                                            {InterpolationButton, "SCOPE_INTERP"},
                                                            {AverageButton, "SCOPE_AVERAGE"},
                                                            {AutoSetupButton, "SCOPE_AUTOSETUP"}};
    for (const auto& [b, name] : glyphs)
        LoadButtonGlyph(b, name, 2);
    for (int ch = 1; ch <= 4; ++ch) {
        LoadButtonGlyph(InvertBtns[ch], "SCOPE_INVERT", 2);
        LoadButtonGlyph(CouplingBtns[ch], "SCOPE_DC", 2);
        LoadButtonGlyph(FullViewBtns[ch], "FULL_BMP", 2);
        LoadButtonGlyph(ShowButtons[ch], "SCOPE_SHOW", 4);
    }

    // The menus have to exist before the assignments below hand them to the controls; earlier,
    // null pointers would be passed on.
    CreatePopups();
    MrvMenu = new TPopupMenu(this);
    MrvMenu->SetName("MrvMenu");

    // Popups of the components.
    for (int ch = 1; ch <= 4; ++ch) {
        // The four channels share one menu object for adjusting and one for the view, so the menu
        // itself does not say which channel was meant. The control it was opened from has to tell.
        Display->SetVertPopupMenu(ch, ChannelAdjustMenu);
        UnitLabels[ch]->SetPopupMenu(ChannelAdjustMenu);
        FullViewBtns[ch]->SetPopupMenu(VertViewMenu);
    }
    Display->SetHorPopupMenu(HorizontalMenu);
    // Trigger symbols 3 and 4 get their menu in FormCreate, once it is known that the instrument
    // has more than two channels.
    Display->SetTrigPopupMenu(1, TriggerMenu);
    Display->SetTrigPopupMenu(2, TriggerMenu);
    Display->SetCursorPopupMenu(CursorsMenu);
    SizableScrollBar1->SetPopupMenu(HorizontalMenu);
    TriggerPosBar1->SetPopupMenu(HorizontalMenu);
    TriggerButton->SetPopupMenu(TriggerMenu);
    MathButton->SetPopupMenu(MathMenu);
    TimebaseFullViewButton->SetPopupMenu(HorViewMenu);
    EnvelopeButton->SetPopupMenu(EnvelopeMenu);
    AverageButton->SetPopupMenu(AverageMenu);
    ZoomButton->SetPopupMenu(UndoZoomMenu);
    CommentButton->SetPopupMenu(RemoveMemosMenu);
    // Each read-out slot opens the menu of what it shows.
    ReadoutBar->SetHorPopupMenu(HorizontalMenu);
    ReadoutBar->SetTrigPopupMenu(TriggerMenu);
    ReadoutBar->SetMathPopupMenu(MathMenu);
    ReadoutBar->SetAveragingPopupMenu(AverageMenu);
    AverageMenu->OnPopup = [this](TObject* s) { AverageMenuPopup(s); };
    Undo1->OnClick = [this](TObject* s) { UndoZoomMenuClick(s); };

    ValuesWindow = Create<TVoltmeterValuesWindow>(this);
    ValuesWindow->SetOwnerTag(1);
    // RecordSettings reads the launcher services without testing them, so the test is made here
    // and the values window receives null when there are none.
    ValuesWindow->RecordSettings = [this]() -> TSettings* {
        return MenuContext.Services() ? &RecordSettings() : nullptr;
    };
    // The sink holds on to the graph inside Display, so Display has to be created first. The
    // events are wired last, when the controls they belong to are there.
    FTraceSink = std::make_unique<TGraphTraceSink>(*Display->GraphDisplay);
    WireEvents();
}

// Without a driver the window behaves as for a two-channel instrument. The driver's count is
// returned unlimited, so code that indexes the channel arrays limits it to 4 itself.
int TScope::ChannelCount() const {
    const TKX520* d = MenuContext.Driver();
    return d ? d->nChannels : 2;
}

// Creation: the state, the tables, the fonts, the values window's texts,
// and the controls the instrument lacks hidden; then the layout.
void TScope::FormCreate(TObject*) {
    // Without a window manager the window may never become active: its
    // first activation runs when it is first shown.
    SetActivateWhenShown(true);
    SetMenu(MainMenu);
    Screen.SetCursors(2, LoadCursorFromResource("HAND"));
    // Hides positions 9 to 11 of the first submenu. The test against Count ends the loop early if
    // the submenu is shorter.
    if (TMenuItem* sources = MenuItemAt(TriggerMenu, {0}))
        for (int i = 9; i <= 11 && i < sources->Count(); ++i)
            sources->Items(i)->SetVisible(false);
    const int count = ChannelCount();
    Display->NumberOfChannels = count;
    // One row of buttons takes 2 + 21 = 23 of the 25 pixels. With more than two channels the bar
    // grows by 22 pixels to 47, enough for a second row of 21.
    if (count > 2) {
        ButtonBar->SetHeight(47);
        Display->SetTrigPopupMenu(3, TriggerMenu);
        Display->SetTrigPopupMenu(4, TriggerMenu);
    } else {
        ButtonBar->SetHeight(25);
    }
    TLauncherServices* l = MenuContext.Services();
    if (l) SetColor(l->asApplicationSetting->clBackGroundColor());
    View.nZoomHistoryIndex = 0;
    View.ZoomHistory[0] = TScopeView{};
    Font()->SetSize(FontSize(9));
    // These minimums hold until the first layout, which replaces them with the values it works out
    // in WriteLayout.
    MinClientWidth = bStandardDpi ? 603 : 623;
    MinClientHeight = 300;
    ValuesWindow->SetTag(1);
    MRVBtnBar->SetVisible(false);
    // Both flags tell the drawing engine to start afresh, so the first record is not combined with
    // an envelope from before.
    Drawing().bRestartEnvelope = true;
    Drawing().bFirstDraw = true;
    if (l) l->bRecordFromFile = false;
    // While this is false, ShowRecordTimeBase leaves the read-out's time base alone.
    bMenusBuilt = false;
    SetVisible(false);
    AutoSetup.bAutoSetupStepping = false;
    AutoSetup.bAutoSetupActive = false;
    bColorsChanged = true;
    bCursorsUnplaced = true;
    if (TLed* led = ReadoutBar->TriggerLed) {
        led->SetBorderColor(clBtnFace);
        led->SetBorderShadowColor(clWhite);
        led->SetDisabledColor(clBtnFace);
        led->SetEnabledColor(clLime);
        led->SetLedBlinkColor(clWhite);
        led->SetbLedOn(false);
    }
    // The limit of 4 protects the channel arrays, which have no element beyond that, from a driver
    // that reports more channels.
    for (int ch = 1; ch <= std::min(count, 4); ++ch) {
        UnitLabels[ch]->Font()->SetSize(FontSize(8));
        AutoBtns[ch]->Font()->SetSize(FontSize(8));
        AutoBtns[ch]->SetBounds(AutoBtns[ch]->Left(), AutoBtns[ch]->Top(), 48, 21);
        AutoBtns[ch]->SetTag(ch);
        for (TSpeedButton* b : {CouplingBtns[ch], InvertBtns[ch]}) {
            b->Font()->SetSize(FontSize(7));
            b->SetBounds(b->Left(), b->Top(), 21, 21);
            b->SetTag(ch);
        }
        FullViewBtns[ch]->Font()->SetSize(FontSize(7));
        FullViewBtns[ch]->SetTag(1);
        // An offset of 0 and a gain of 1 leave a trace as it was measured until the user changes
        // them.
        rUserOffset[ch] = 0.0;
        rUserGain[ch] = 1.0;
        ProbeGainBtns[ch]->Font()->SetSize(FontSize(7));
        ProbeGainBtns[ch]->SetTag(ch);
        ProbeGainBtns[ch]->SetBounds(ProbeGainBtns[ch]->Left(), ProbeGainBtns[ch]->Top(), 23, 21);
        ProbeGainBtns[ch]->SetVisible(false);
    }
    for (TSpeedButton* b :
         {CommentButton, TimebaseFullViewButton, CopyToRefButton, ReadWavButton, SaveWavButton,
          HoldRunButton, OneShotButton, MathButton, PrintButton, ZoomButton, EnvelopeButton,
          AverageButton, InterpolationButton, AutoSetupButton}) {
        b->Font()->SetSize(FontSize(7));
        b->SetBounds(b->Left(), b->Top(), 21, 21);
    }
    TimebaseFullViewButton->SetTag(3);
    InterpolationButton->SetTag(itLinear);
    TriggerButton->SetBounds(TriggerButton->Left(), TriggerButton->Top(), 19, 21);
    for (int i = 1; i <= 4; ++i) {
        RefButtons[i]->Font()->SetSize(FontSize(7));
        RefButtons[i]->SetBounds(RefButtons[i]->Left(), RefButtons[i]->Top(), 19, 21);
    }
    if (l) UpdateCaption(false, "");
    // If the text is missing or empty, the buttons keep the captions A1 to A4 that they were built
    // with.
    const std::string autoCaption = AppTextOrEmpty(6703);
    for (int ch = 1; ch <= 4; ++ch)
        if (!autoCaption.empty()) AutoBtns[ch]->SetCaption(autoCaption);
    if (l) l->Setting->EnableNotification();
    FillHints();
    Display->HorAxis->bHoursMinutes = true;
    Display->HorAxis->SetsUnit(AppTextOrEmpty(6517));
    for (int ch = 1; ch <= std::min(count, 4); ++ch) {
        LoadButtonGlyph(FullViewBtns[ch], "FULL_BMP", 2);
        FullViewBtns[ch]->SetCaption("");
        FullViewBtns[ch]->SetHint(ReplaceChannelMark(AppTextOrEmpty(21157), ch));
    }
    ApplyColors();
    View.rUserHorGain = 2.0;
    View.rUserPreTrigValue = 50.0;
    View.lUserHorOffset = 500;
    if (l) SetScopeCursorDefaults(*l->Setting);
    // The channel is read before the change handler is attached, so the remembered value and the
    // values window agree from the start.
    nValuesChannel = ValuesWindow->ActiveChannel;
    ValuesWindow->OnChannelChange = [this](TObject* s) { ValuesWindowChannelChange(s); };
    ValuesWindow->OnCursorOptionsChange = [this](TObject* s) {
        ValuesWindowCursorOptionsChange(s);
    };
    ValuesWindow->OnClose = [this](TObject* s, TCloseAction& a) { ValuesWindowClose(s, a); };
    if (const TLanguageTexts* t = Texts()) {
        ValuesWindow->SetSectionPrefix(t->AppTextAt(6442) + t->AppTextAt(34699));
        ValuesWindow->SetCaption(JoinCut(t->AppText<627>(), t->AppText<34810>(), 150));
        ValuesWindow->ConfigBtn->SetCaption(t->AppTextAt(35254));
    }
    // One or two channels: the controls of the channels the instrument lacks.
    if (count == 1 || count == 2) {
        // With two channels this hides the controls of channels 3 and 4, with one channel those of
        // 2, 3 and 4. The unit label also loses its menu. Any count other than 1 or 2 skips the
        // whole block.
        for (int ch = count + 1; ch <= 4; ++ch) {
            UnitLabels[ch]->SetPopupMenu(nullptr);
            UnitLabels[ch]->SetVisible(false);
            for (TControl* c : std::initializer_list<TControl*>{
                     AutoBtns[ch], InvertBtns[ch], CouplingBtns[ch], FullViewBtns[ch],
                     ShowButtons[ch], Display->VerticalAxis(ch), Display->TrigSymbol(ch)})
                c->SetVisible(false);
        }
        // The reference buttons follow the channel count too: with two channels R1 and R2 remain,
        // with one channel R1.
        for (int i = count + 1; i <= 4; ++i)
            RefButtons[i]->SetVisible(false);
        if (count == 1) {
            MathButton->SetVisible(false);
            ReadoutBar->SlotLabel(2)->SetVisible(false);
            ReadoutBar->SlotLabel(3)->SetVisible(false);
        }
    }
    // The axes and unit labels of the channels that do exist also start hidden. Code that applies
    // the settings has to show them again.
    for (int ch = 1; ch <= std::min(count, 4); ++ch) {
        Display->VerticalAxis(ch)->SetVisible(false);
        UnitLabels[ch]->SetVisible(false);
    }
    // The layout runs last because it measures the buttons and the axes, whose sizes and
    // visibility were set above.
    FormResize(this);
}

void TScope::FormActivate(TObject*) {
    TLauncherServices* l = MenuContext.Services();
    // An activation while the program ends (pending when the exit button
    // lets messages through) neither refreshes nor restarts polling.
    if (!l || l->bExiting) return;
    // The activation itself runs outside the class and reaches the window through the adapter. It
    // is given the colour flag, which FormCreate set so that the first activation treats the
    // colours as changed, and its result is kept in bSetupRan.
    bSetupRan = ActivateScope(*FActivation, bColorsChanged,
                              l->asApplicationSetting->ScopePlacement(), ChannelCount());
}

void TScope::FormDeactivate(TObject*) {
    DeactivateScope(*FActivation);
}

void TScope::FormHide(TObject*) {
    // A window being destroyed also gets hidden. Its components may be going already, so the hide
    // steps, which work on them through the adapter, are left out then.
    if (ComponentState() & csDestroying) return;
    HideScope(*FActivation);
}

void TScope::FormClose(TObject*, TCloseAction&) {
    CloseScope(*FActivation);
}

void TScope::FormDestroy(TObject*) {
    // Polling stops here so that the driver does not go on measuring for a window that is going
    // away.
    if (TKX520* d = MenuContext.Driver()) d->StopMeasuring();
}

void TScope::FormResize(TObject*) {
    LayoutScopeWindow();
}

void TScope::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    ScopeKeyDown(Key, Shift);
}

// The common entry for keys: the form's own event comes here, and so do keys passed on through the
// drawing engine's window port.
void TScope::ScopeKeyDown(uint16_t& Key, TShiftState Shift) {
    if (!MenuContext.Services() || !MenuContext.Driver()) return;
    // The namespace has to be written out. Inside the class the plain name finds this member
    // function, which takes two arguments, and hides the free function that takes the context as
    // well.
    kardeno::ScopeKeyDown(Scoop2Context(), Key, Shift);
}

void TScope::UndoZoomMenuClick(TObject*) {
    if (!MenuContext.Services() || !MenuContext.Driver()) return;
    UndoZoom(Scoop2Context());
}

// The context is put together anew for each call, so it holds the launcher, driver and peers as
// they are at that moment and should not be stored. View, AutoSetup and the remembered time-out
// are passed by address, so what the routines change in them stays in the window.
TScoop2Context TScope::Scoop2Context() {
    TScoop2Context c;
    TLauncherServices* l = MenuContext.Services();
    c.Settings = l ? l->Setting : nullptr;
    c.Main = l;
    c.Driver = MenuContext.Driver();
    c.Window = FWindow.get();
    c.View = &View;
    c.AutoSetup = &AutoSetup;
    c.RememberedTimeOut = &rRememberedTimeOut;
    c.Recorder = MenuContext.Trans;
    c.SpectrumWindow = MenuContext.Spectrum;
    return c;
}

// Returns the settings that describe the record in the sample buffers: the live ones when they
// match, else a mixture of live and measured ones. Launcher services must exist. The mixture lives
// in one object that the next call overwrites, so the reference is good for the current step and
// not for keeping an older state.
TSettings& TScope::RecordSettings() {
    TLauncherServices* l = MenuContext.Services();
    TSettings& live = *l->Setting;
    const TSettings* measured = l->MeasurementSetting;
    // With no measurement yet, or no measured settings to compare with, there is nothing to mix
    // and the live settings are the answer.
    if (!l->bMeasurementAvailable || !measured) return live;
    // The launcher copies the live settings into the measured ones with
    // every record (with the ranges the driver measured it with), and
    // opening a measurement leaves them equal: they hold the time base, the
    // ranges and the averaging of the record in the sample buffers. Held or
    // not, a record keeps them until the next one comes: a time base chosen
    // meanwhile is the next record's.
    if (live.SameTimeBase(*measured) && live.SameInputRanges(*measured) &&
        live.nAveragingNumber() == measured->nAveragingNumber() &&
        live.nCurrAvgNumber() == measured->nCurrAvgNumber())
        return live;
    if (!FRecordSettings) FRecordSettings = std::make_unique<TSettings>(nullptr);
    // The order matters: the live settings fill the whole object first, then the measured time
    // base, ranges and averaging are laid over them. If a held record was taken at a slower time
    // base than the one now chosen, the result has the slower time base and the live values for
    // the rest.
    live.CopyTo(*FRecordSettings);
    measured->CopyTimeBaseTo(*FRecordSettings);
    measured->CopyInputRangesTo(*FRecordSettings);
    FRecordSettings->SetnAveragingNumber(measured->nAveragingNumber());
    FRecordSettings->SetnCurrAvgNumber(measured->nCurrAvgNumber());
    return *FRecordSettings;
}

// Brings the axes and the volt cursors to the ranges in r. The copy kept in FShownRanges lets
// DrawMeasurement skip this call while the ranges stay the same.
void TScope::ShowRecordRanges(const TSettings& r) {
    if (!FShownRanges) FShownRanges = std::make_unique<TSettings>(nullptr);
    r.CopyInputRangesTo(*FShownRanges);
    const bool xy = r.mMeasureMode() == mXY;
    auto showOn = [&](auto& axis, int n) {
        // Change events are off while the axis takes its values, so that showing a record does not
        // come back as if the user had adjusted the axis.
        axis.DisableOnChange();
        axis.SetNrSignificantFigures(RangeFigures(n, r.GetSensitivity(n)));
        axis.SetrSensitivity(r.GetSensitivity(n));
        axis.SetrGain(r.GetGain(n)); // before the offset, which it limits
        axis.SetrOffset(r.GetOffset(n));
        axis.SetrDClevel(r.GetDCLevel(n));
        axis.EnableOnChange();
    };
    for (int n = 1; n <= std::min(ChannelCount(), 4); ++n) {
        // In XY mode channel 1 is drawn along the horizontal axis, so its range goes there and not
        // to its vertical axis.
        if (n == 1 && xy)
            showOn(*Display->HorAxis, n);
        else
            showOn(*Display->VerticalAxis(n), n);
    }
    // The volt cursors have one scale, that of the channel chosen in the values window. When that
    // is not a channel from 1 to 4 the cursors are left alone.
    const int c = ValuesWindow->ActiveChannel;
    if (c >= 1 && c <= 4) {
        TVoltSampleCursors& k = *Display->Cursors;
        // The cursor rows are read before the offset and sensitivity change, and serve as the
        // starting point for bringing the cursors back onto the graph.
        const int leftRow = k.LeftCursorPosVert(), rightRow = k.RightCursorPosVert();
        k.SetVoltOffsetVert(r.GetOffset(c));
        k.SetSensitivity(r.GetSensitivity(c));
        // The volt cursors stay on the graph, where the mouse takes them.
        ScopeKeepVoltCursorsInside(CursorContext(), leftRow, rightRow);
    }
}

// Collects what decides how a record lies along the horizontal direction, so that two states can
// be compared in one step. The order must be that of the members of TShownTimeBase. The XY flag is
// part of it, so a change of mode alone also counts as a new time base.
TScope::TShownTimeBase TScope::TimeBaseOf(const TSettings& s) {
    return {s.rSampleFrequency(), s.lRecordLength(), s.lPostSamples(),  s.lHorOffset(),
            s.rHorGain(),         s.rPreTrigValue(), s.ptPreTrigKind(), s.mMeasureMode() == mXY};
}

void TScope::ShowRecordTimeBase(const TSettings& r) {
    // Remembering the shown state here is what makes the comparison in DrawMeasurement come out
    // equal for the next record of the same kind.
    FShownTimeBase = TimeBaseOf(r);
    const bool xy = FShownTimeBase.XY;
    if (bMenusBuilt) ShowReadoutTimeBase(r);
    THorizontalAxis& hor = *Display->HorAxis;
    // In XY mode the horizontal axis shows a channel's volts and not time, so it gets just the
    // display mode here; its range comes from ShowRecordRanges. The zoom box below takes the time
    // base in both modes.
    if (xy) {
        hor.SetdisplayMode(dmXY);
    } else {
        hor.SetSampleFrequency(r.rSampleFrequency());
        hor.SetHorOffset(r.lHorOffset());
        hor.SetHorGain(r.rHorGain());
        hor.SetRecordLength(r.lRecordLength());
        hor.SetPostSamples(r.lPostSamples());
    }
    TZoomBox& zoom = *Display->ZoomBox;
    zoom.SetSampleFrequency(r.rSampleFrequency());
    zoom.SetHorOffset(r.lHorOffset());
    zoom.SetHorGain(r.rHorGain());
    zoom.SetRecordLength(r.lRecordLength());
    zoom.SetPostSamples(r.lPostSamples());
    // A held record's time base is shown, not taken as the settings of the
    // next record or as cursors the user placed: the bars' and the cursors'
    // changes are not taken then. While the instrument measures, the bars
    // show the settings of the next record, which a record measured before
    // a change of them does not take back.
    const TLauncherServices* l = MenuContext.Services();
    // Example: the record was sampled at 1 MHz and the settings now say 10 MHz. While measuring, b
    // is the live settings and the bars show 10 MHz; on hold, b is the record and they show 1 MHz.
    // Axis, zoom box and cursors follow the record in both cases. Without launcher services the
    // record is used as well.
    const TSettings& b = l && l->Setting->amAcquisitionMode() != amHold ? *l->Setting : r;
    // Compared by address: RecordSettings returns the live object itself when nothing differs, so
    // another address means that the record's settings deviate from the live ones.
    FShowingHeldTimeBase = l && &r != l->Setting;
    TSizableScrollBar& bar = *SizableScrollBar1;
    bar.DisableOnChange();
    bar.SetnMax(b.lRecordLength());
    bar.SetrGain(b.rHorGain());
    bar.SetnPosition(b.lHorOffset());
    // The gain goes in before the position and once more after it, so the bar ends with this gain
    // whatever the setting of the position did to it.
    bar.SetrGain(b.rHorGain());
    bar.EnableOnChange();
    TTriggerPosBar& pos = *TriggerPosBar1;
    pos.DisableOnChange();
    pos.SetptPreTrigKind(b.ptPreTrigKind());
    pos.SetrPreTrigValue(b.rPreTrigValue());
    pos.SetRecordLength(b.lRecordLength());
    // The value is repeated after the record length, and the kind after the sample frequency,
    // because those setters may adjust what was set before them. Keep the repetition when changing
    // this block.
    pos.SetrPreTrigValue(b.rPreTrigValue());
    pos.SetSampleFrequency(b.rSampleFrequency());
    pos.SetptPreTrigKind(b.ptPreTrigKind());
    // The bar keeps its slider's place through a new sample frequency; a
    // held record's value in seconds is the record's all the same.
    if (&b != (l ? l->Setting : nullptr)) pos.SetrPreTrigValue(b.rPreTrigValue());
    pos.EnableOnChange();
    // In XY mode there is no time base for cursors or memos to follow, so the method ends here.
    // The flag has to be cleared on this way out too, or later changes by the user would go on
    // being ignored.
    if (xy) {
        FShowingHeldTimeBase = false;
        return;
    }
    TVoltSampleCursors& cursors = *Display->Cursors;
    cursors.SetGainFactorHor(r.rHorGain());
    cursors.SetSamplesOffsetHor(r.lHorOffset());
    cursors.SetSamplesTotalHor(r.lRecordLength());
    // The cursors' change events were not switched off as those of the bars were, so the flag may
    // be cleared only after the three setters above have run.
    FShowingHeldTimeBase = false;
    // The comment memos take the same length, offset and gain as the trace, so they keep their
    // place along the record. The display may have no memo component.
    if (TCommentMemoComponent* memos = Display->MemoComponent) {
        memos->SetSensitivity(80.0);
        memos->SetTotalSamples(r.lRecordLength());
        memos->SetHorizontalOffset(r.lHorOffset());
        memos->SetHorizontalGain(r.rHorGain());
        Display->MemoPaintBox->Repaint();
    }
}

// Shows the current record. It fills the engine's sources anew with each call, so the pointers in
// them match the present services, driver and buffers. Without launcher or driver it does nothing.
void TScope::DrawMeasurement() {
    TLauncherServices* l = MenuContext.Services();
    TKX520* d = MenuContext.Driver();
    if (!l || !d) return;
    // A record read from a data file: the caption names the file drawn.
    if (l->TakeShownDataFile(dtScope)) UpdateCaption(true, l->sShownDataFileName);
    TScopeDrawingSources& src = Drawing().Sources;
    src.Settings = l->Setting;
    const TSettings& record = RecordSettings();
    src.RecordSettings = &record;
    // A record on another time base or other ranges than the ones shown
    // (the first after a held one, the held one after the settings changed,
    // one measured before the automatic ranging stepped) brings its own.
    if (TimeBaseOf(record) != FShownTimeBase) ShowRecordTimeBase(record);
    // On the first draw no ranges are remembered and the null test alone leads to the call. It has
    // to stand before the comparison, which reads the remembered ranges.
    if (!FShownRanges || !record.SameInputRanges(*FShownRanges)) ShowRecordRanges(record);
    src.ReferenceSettings = l->ReferenceSetting;
    src.AppSettings = l->asApplicationSetting;
    src.Driver = d;
    const TSampleBuffer* refs[] = {&l->Ref1, &l->Ref2, &l->Ref3, &l->Ref4};
    for (int n = 1; n <= 4; ++n) {
        const TSampleBuffer& r = *refs[n - 1];
        // A reference buffer shorter than SampleBufferWords, such as an empty one, is passed as
        // null, so the engine does not read past its end. The local array counts from 0 and the
        // sources from 1, hence n - 1.
        src.ReferenceData[n] = r.size() >= SampleBufferWords ? r.data() : nullptr;
    }
    src.Graph = FTraceSink.get();
    for (int ch = 1; ch <= 4; ++ch)
        src.TrigSymbol[ch] = Display->TrigSymbol(ch);
    src.ReadoutBar = ReadoutBar;
    src.Texts = l->Texts.get();
    src.AutoSetup = &AutoSetup;
    src.Window = FWindow.get();
    Drawing().DrawMeasurement();
}

// A resize caused by the layout itself (the size constraints) runs it once
// more afterwards, for the new size.
void TScope::LayoutScopeWindow() {
    TLauncherServices* l = MenuContext.Services();
    if (l && l->bExiting) return;
    // Reached when the layout itself changed the window's size and the resize event came back
    // here. The request is just noted, and the loop of the outer call deals with it.
    if (FInLayout) {
        FRelayout = true;
        return;
    }
    // Clears the flag on leaving even if the layout throws. Otherwise later resizes would be taken
    // for nested ones and the window would not be arranged again.
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{FInLayout};
    // Two passes at most, so constraints that go on resizing the window cannot keep this running.
    // Example: the first pass sets a minimum width of 603 on a narrower window, the window grows
    // and FRelayout is set; the second pass arranges it at 603, no resize follows, and the loop
    // ends.
    for (int pass = 0; pass < 2; ++pass) {
        FInLayout = true;
        FRelayout = false;
        RunLayout();
        FInLayout = false;
        if (!FRelayout) break;
    }
}

// Works in three steps: measure the controls, let LayoutScope calculate the places, write them
// back with WriteLayout. The calculation sees numbers and one callback but no controls. Without
// launcher services the mode fields keep the defaults of the input struct.
void TScope::RunLayout() {
    TLauncherServices* l = MenuContext.Services();
    TKX520* driver = MenuContext.Driver();
    const int count = ChannelCount();
    TScopeLayoutInput in;
    in.ClientWidth = ClientWidth();
    in.ClientHeight = ClientHeight();
    in.ChannelCount = count;
    in.bStandardDpi = bStandardDpi;
    if (l) {
        in.Mode = l->Setting->mMeasureMode();
        in.bSimpleMode = l->asApplicationSetting->bSimpleMode();
        in.bMRVSimpleMode = l->asApplicationSetting->bMRVSimpleMode();
        for (int ch = 1; ch <= 4; ++ch)
            in.ChannelActive[ch] = l->Setting->bSourceActive()[ch];
    }
    in.HintBarHeight = HintBar->Height();
    in.ScrollBarPanelHeight = ScrollBarPanel->Height();
    in.ReadoutHeight = ReadoutBar->Height();
    in.ButtonBarHeight = ButtonBar->Height();
    in.MRVBtnBarHeight = MRVBtnBar->Height();
    in.ReadoutTop = ReadoutBar->Top();
    in.ScrollBarTop = SizableScrollBar1->Top();
    in.ScrollBarHeight = SizableScrollBar1->Height();
    in.TrigPosBarTop = TriggerPosBar1->Top();
    in.TrigPosBarHeight = TriggerPosBar1->Height();
    // One button stands for its whole row, here and in the widths below, because the buttons of a
    // kind are created with the same size.
    in.ShowButtonWidth = ShowButtons[1]->Width();
    in.ShowButtonHeight = ShowButtons[1]->Height();
    in.DigOutWidth = DigOutBtn->Width();
    // These two are the places from the layout before, so they have to be read before WriteLayout
    // moves the buttons.
    in.FullView2LeftBefore = FullViewBtns[2]->Left();
    in.ReadWavLeftBefore = ReadWavButton->Left();
    TScopeButtonWidths& w = in.Buttons;
    w.Auto = AutoBtns[1]->Width();
    w.Invert = InvertBtns[1]->Width();
    w.Coupling = CouplingBtns[1]->Width();
    w.FullView = FullViewBtns[1]->Width();
    w.ProbeGain = ProbeGainBtns[1]->Width();
    w.Comment = CommentButton->Width();
    w.HoldRun = HoldRunButton->Width();
    w.OneShot = OneShotButton->Width();
    w.TimebaseFullView = TimebaseFullViewButton->Width();
    w.Trigger = TriggerButton->Width();
    w.CopyToRef = CopyToRefButton->Width();
    w.Ref = RefButtons[1]->Width();
    w.ReadWav = ReadWavButton->Width();
    w.SaveWav = SaveWavButton->Width();
    w.Math = MathButton->Width();
    w.Zoom = ZoomButton->Width();
    w.Print = PrintButton->Width();
    w.Envelope = EnvelopeButton->Width();
    w.Interpolation = InterpolationButton->Width();
    w.Average = AverageButton->Width();
    w.AutoSetup = AutoSetupButton->Width();
    w.Ch2 = Ch2Btn->Width();
    w.Volt = VoltBtn->Width();
    w.Amp = AmpBtn->Width();
    w.Ohm = OhmBtn->Width();

    // Polling pauses while the controls move, so that no new record is drawn into a half-arranged
    // window. It is taken up again near the end of this method.
    if (driver) driver->StopMeasuring();
    // The calculation calls back in the middle: it knows the display's bounds, but the graph's
    // place depends on how the display arranges its axes. The callback applies the bounds and
    // returns where graph and axes ended up.
    const TScopeLayout layout = LayoutScope(in, [this](const TRect& bounds) {
        // The display arranges its axes only when its size changes; the
        // layout has to follow the axes shown now even at the same size.
        if (Display->BoundsRect() == bounds)
            Display->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height() + 1);
        // This sets the wanted size. If the bounds were the same already, say 800 x 488, the
        // height has just gone to 489 and now returns to 488, so the display sees two changes and
        // arranges its axes.
        Display->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        TScopeDisplayGeometry g;
        g.GraphLeft = Display->GraphDisplay->Left();
        g.GraphWidth = Display->GraphDisplay->Width();
        for (int n = 1; n <= 4; ++n) {
            TVerticalAxis* a = Display->VerticalAxis(n);
            g.VertAxis[n] = {a->Left(), a->Width(), a->Visible()};
        }
        return g;
    });
    WriteLayout(layout);
    UpdateControls();
    // The graph may have a new size, so the envelope starts again and references 1 and 2 are
    // marked for a new calculation before the redraw below.
    Drawing().bRestartEnvelope = true;
    Drawing().RecalcReference[1] = true;
    Drawing().RecalcReference[2] = true;
    if (l && ScopeLayoutRedraws(Application.Terminated(), l->bMeasurementAvailable,
                                driver && driver->bInstrumentFound))
        DrawMeasurement();
    // Undoes the stop above when the rules allow it, judging by whether the program is still
    // starting and whether TransButton is down. This comes after the redraw, so the existing
    // record is drawn before new ones arrive.
    if (driver && l &&
        ScopeLayoutRestartsPolling(!l->bStartingUp, l->TransButton && l->TransButton->Down()))
        driver->StartMeasuring();
    // In XY mode the cursors move over graph columns and not over samples, so their range is the
    // width of the cursor area less 2: a width of 702 gives 700.
    if (l && l->Setting->mMeasureMode() == mXY)
        Display->Cursors->SetSamplesTotalHor(Display->Cursors->Width() - 2);
}

// Here l is the calculated layout, not the launcher services as in the other methods. Many of its
// fields are optional, and an unset one leaves the control as it is.
void TScope::WriteLayout(const TScopeLayout& l) {
    TMenuItem* bar = MainMenu->Items();
    for (int i = 0; i < 13 && i < bar->Count(); ++i)
        if (l.MenuVisible[size_t(i)]) bar->Items(i)->SetVisible(*l.MenuVisible[size_t(i)]);
    ButtonBar->SetVisible(l.ButtonBarVisible);
    MRVBtnBar->SetVisible(l.MRVBtnBarVisible);
    MinClientWidth = l.MinClientWidth;
    MinClientHeight = l.MinClientHeight;
    TSizeConstraints c = Constraints();
    // The constraint applies to the outer window but the minimum is meant for the client area, so
    // the frame is added. With an outer width of 808, a client width of 800 and a minimum of 603,
    // the result is 808 - 800 + 603 = 611.
    c.MinWidth = Width() - ClientWidth() + MinClientWidth;
    c.MinHeight = Height() - ClientHeight() + MinClientHeight;
    auto place = [](TControl* control, const TRect& r) {
        control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    };
    place(HintBar, l.HintBar);
    place(ScrollBarPanel, l.ScrollBarPanel);
    if (l.ButtonBar) place(ButtonBar, *l.ButtonBar);
    place(ReadoutBar, l.ReadoutAfter);
    // The display width goes in before Arrange, which places the read-out's slots.
    ReadoutBar->SetnDisplayWidth(l.ReadoutDisplayWidth);
    ReadoutBar->Arrange();
    // The layout decides left and width of the two bars; top and height stay as they are within
    // the panel.
    SizableScrollBar1->SetBounds(l.ScrollBarLeft, SizableScrollBar1->Top(), l.ScrollBarWidth,
                                 SizableScrollBar1->Height());
    TriggerPosBar1->SetBounds(l.TrigPosBarLeft, TriggerPosBar1->Top(), l.TrigPosBarWidth,
                              TriggerPosBar1->Height());
    for (int n = 1; n <= 4; ++n)
        place(UnitLabels[n], l.UnitLabels[n]);
    UnitLabels[1]->SetAlignment(l.UnitLabel1RightJustified ? taRightJustify : taLeftJustify);
    if (l.ToolBarArranged) {
        for (int n = 1; n <= 4; ++n) {
            const TScopeChannelGroup& g = l.Groups[n];
            if (!g.Placed) continue;
            const std::pair<TSpeedButton*, int> lefts[] = {{AutoBtns[n], g.AutoLeft},
                                                           {InvertBtns[n], g.InvertLeft},
                                                           {CouplingBtns[n], g.CouplingLeft},
                                                           {FullViewBtns[n], g.FullViewLeft}};
            for (const auto& [b, left] : lefts) {
                b->SetBounds(left, g.Top, b->Width(), b->Height());
                if (g.Visible) b->SetVisible(*g.Visible);
                if (g.Enabled) b->SetEnabled(*g.Enabled);
            }
            if (g.Visible) ShowButtons[n]->SetVisible(*g.Visible);
            if (g.Enabled) ShowButtons[n]->SetEnabled(*g.Enabled);
            // The button brought forward last lies on top where buttons overlap in a narrow
            // window. In a right-aligned group that is the auto button, in the others the probe
            // gain button.
            if (g.RightAligned) {
                for (TControl* b :
                     std::initializer_list<TControl*>{ProbeGainBtns[n], FullViewBtns[n],
                                                      CouplingBtns[n], InvertBtns[n], AutoBtns[n]})
                    b->BringToFront();
            } else {
                for (TControl* b :
                     std::initializer_list<TControl*>{AutoBtns[n], InvertBtns[n], CouplingBtns[n],
                                                      FullViewBtns[n], ProbeGainBtns[n]})
                    b->BringToFront();
            }
        }
        auto setLeft = [](TControl* b, const std::optional<int>& left) {
            if (left) b->SetBounds(*left, b->Top(), b->Width(), b->Height());
        };
        setLeft(ProbeGainBtns[1], l.ProbeGain1Left);
        setLeft(ProbeGainBtns[2], l.ProbeGain2Left);
        setLeft(OhmBtn, l.OhmLeft);
        setLeft(AmpBtn, l.AmpLeft);
        setLeft(VoltBtn, l.VoltLeft);
        setLeft(Ch2Btn, l.Ch2Left);
        // The order of this table must be that of the indexes used for MiddleLeft, of which
        // smbCount is the number. A new button has to go in at the same place in both.
        TSpeedButton* middle[smbCount] = {
            CommentButton,       HoldRunButton,   OneShotButton,  TimebaseFullViewButton,
            TriggerButton,       CopyToRefButton, RefButtons[1],  RefButtons[2],
            RefButtons[3],       RefButtons[4],   ReadWavButton,  SaveWavButton,
            MathButton,          ZoomButton,      PrintButton,    EnvelopeButton,
            InterpolationButton, AverageButton,   AutoSetupButton};
        for (int i = 0; i < smbCount; ++i)
            setLeft(middle[i], l.MiddleLeft[size_t(i)]);
    }
    for (int n = 1; n <= 4; ++n)
        place(ShowButtons[n], l.ShowButtons[n]);
    for (int n : l.ShowButtonsToFront)
        ShowButtons[n]->BringToFront();
    ExtTrigBtn->SetBounds(l.ExtTrigLeft, ExtTrigBtn->Top(), ExtTrigBtn->Width(),
                          ExtTrigBtn->Height());
    DigOutBtn->SetBounds(l.DigOutLeft, DigOutBtn->Top(), DigOutBtn->Width(), DigOutBtn->Height());
    // Last: a constraint may resize the window and run the layout again.
    SetConstraints(c);
}

// Shows or hides the controls by the rules for simple mode. The decision is made in
// ScopeSimpleModeRules; this method applies it and renews menus and layout if something changed.
void TScope::ApplyScopeSimpleMode(bool simple) {
    TLauncherServices* l = MenuContext.Services();
    const bool mrv = l && l->asApplicationSetting->bMRVSimpleMode();
    const int count = ChannelCount();
    // The present visibility of ScrollBarPanel goes into the rules, so it has to be read before
    // the loop below sets it to the new state.
    const TScopeSimpleMode m = ScopeSimpleModeRules(simple, mrv, count, ScrollBarPanel->Visible());
    for (int n = 1; n <= 4; ++n) {
        ProbeGainBtns[n]->SetVisible(m.ProbeGainVisible[n]);
        if (m.RefVisible[n]) RefButtons[n]->SetVisible(*m.RefVisible[n]);
    }
    for (TControl* c : std::initializer_list<TControl*>{
             TimebaseFullViewButton, TriggerButton, CopyToRefButton, ReadWavButton, SaveWavButton,
             ZoomButton, PrintButton, EnvelopeButton, AverageButton, InterpolationButton,
             ShowButtons[1], ShowButtons[2], SizableScrollBar1, TriggerPosBar1, ScrollBarPanel})
        c->SetVisible(m.ExtrasVisible);
    SetScopeMenuVisibility(*this, m.Menus);
    // When nothing changed, the costly part is skipped: refilling the menus and a layout, which
    // would also interrupt polling.
    if (!m.Changed) return;
    if (l) l->FillMenuContents();
    FillMenus();
    LayoutScopeWindow();
}

void TScope::FillHints() {
    ApplyFontsAndHints();
}

// Sets fonts and hints in the current language, so it can be called again after the language
// changed. Without launcher or texts the old ones stay.
void TScope::ApplyFontsAndHints() {
    TLauncherServices* l = MenuContext.Services();
    const TLanguageTexts* t = Texts();
    if (!l || !t) return;
    // The string starts as the present font name and may be replaced by the call, depending on the
    // language. If it is not, the window's own font goes to the other controls.
    std::string font = Font()->Name();
    ProportionalFontName(l->asApplicationSetting->lAppLanguage(), font);
    Font()->SetName(font);
    HintBar->Font()->SetName(font);
    ReadoutBar->Font()->SetName(font);
    Display->HorAxis->Font()->SetName(font);
    for (int n = 1; n <= 4; ++n) {
        Display->VerticalAxis(n)->Font()->SetName(font);
        UnitLabels[n]->Font()->SetName(font);
        AutoBtns[n]->Font()->SetName(font);
    }
    // The read-out is arranged again because a new font changes how much room its texts need.
    ReadoutBar->Arrange();

    const TScopeHints h = ScopeHintTexts(*t);
    SizableScrollBar1->SetHintTotal(h.ScrollBarTotal);
    SizableScrollBar1->SetHintSldr(h.ScrollBarSlider);
    SizableScrollBar1->SetHintSldrEdge(h.ScrollBarSliderEdge);
    SizableScrollBar1->SetHintBtn(h.ScrollBarButton);
    for (int n = 1; n <= 4; ++n) {
        Display->TrigSymbol(n)->SetHintLevel(h.TrigLevel[n]);
        Display->TrigSymbol(n)->SetHintHyst(h.TrigHyst[n]);
        TVerticalAxis* axis = Display->VerticalAxis(n);
        axis->SethOffsetAdjustHint(h.AxisOffsetAdjust[n]);
        axis->SethGainAdjustHint(h.AxisGainAdjust[n]);
        axis->SetShowHint(false);
        CouplingBtns[n]->SetHint(h.Coupling[n]);
        AutoBtns[n]->SetHint(h.Auto[n]);
        InvertBtns[n]->SetHint(h.Invert[n]);
        FullViewBtns[n]->SetHint(h.FullView[n]);
        ProbeGainBtns[n]->SetHint(h.ProbeGain[n]);
        RefButtons[n]->SetHint(h.Ref[n]);
    }
    Display->HorAxis->SetHint(h.HorAxis);
    Display->Cursors->SetHint(h.Graph);
    // The graph's hint depends on whether the cursors are shown at this moment. It is worked out
    // once here, so it has to be set again when their visibility changes.
    Display->GraphDisplay->SetHint(Display->Cursors->Visible() ? h.Graph : MeasuringHint(false));
    Display->SethDblClickHint(h.DblClick);
    Display->hMemosHint = h.Memos;
    ReadoutBar->SlotLabel(0)->SetHint(h.ReadoutFrequency);
    ReadoutBar->SlotLabel(1)->SetHint(h.ReadoutLength);
    if (ReadoutBar->TriggerLed) ReadoutBar->TriggerLed->SetHint(h.TriggerLed);
    Ch2Btn->SetHint(h.Ch2);
    VoltBtn->SetHint(h.Volt);
    OhmBtn->SetHint(h.Ohm);
    AmpBtn->SetHint(h.Amp);
    TimebaseFullViewButton->SetHint(h.TimebaseFullView);
    HoldRunButton->SetHint(h.HoldRun);
    OneShotButton->SetHint(h.OneShot);
    CopyToRefButton->SetHint(h.CopyToRef);
    SaveWavButton->SetHint(h.SaveWav);
    ReadWavButton->SetHint(h.ReadWav);
    PrintButton->SetHint(h.Print);
    MathButton->SetHint(h.Math);
    ZoomButton->SetHint(h.Zoom);
    InterpolationButton->SetHint(h.Interpolation);
    EnvelopeButton->SetHint(h.Envelope);
    AverageButton->SetHint(h.Average);
    AutoSetupButton->SetHint(h.AutoSetup);
    TriggerPosBar1->SetHintTotal(h.TrigPosTotal);
    TriggerPosBar1->SetHintSlider(h.TrigPosSlider);
    TriggerPosBar1->SetHintBtn(h.TrigPosButton);
    Display->ZoomBox->SetstrHintFirst(h.ZoomFirstCorner);
    Display->ZoomBox->SetstrHintSecond(h.ZoomSecondCorner);
    TriggerButton->SetHint(h.Trigger);
    CommentButton->SetHint(h.Comment);

    // This caption is built on the window's own, so that one has to be up to date first;
    // FormCreate calls UpdateCaption before FillHints for this reason.
    ValuesWindow->SetCaption(Caption() + t->AppTextAt(34810));
    ValuesWindow->ConfigBtn->SetCaption(t->AppTextAt(35254));
    ValuesWindow->FillGrid();
    // The handler is called directly to refresh the values window's contents. The window does not
    // become the active one by this.
    ValuesWindow->FormActivate(ValuesWindow);
}

void TScope::WMGetDlgCode(TMessage& Message) {
    // Asks Windows to deliver the arrow keys to this window and not use them to move the focus
    // between controls. The bit is added, so what the base handling has answered is kept.
    Message.Result |= DLGC_WANTARROWS;
}

// Gathers the parts of the title and lets ScopeCaption put them together. With withName false the
// file name is not wanted and callers pass an empty one. Without a driver the serial number and
// the USB mark keep the defaults of the input struct.
void TScope::UpdateCaption(bool withName, const std::string& fileName) {
    TScopeCaptionInput in;
    in.Title = MenuContext.Texts().AppText<627>();
    if (const TKX520* driver = MenuContext.Driver()) {
        in.SerialNumber = driver->wSerialNumber;
        // The text USB may stand anywhere in the interface name, but upper and lower case count:
        // USB2 matches and usb does not.
        in.bUsb = driver->sInterface.find("USB") != std::string::npos;
    }
    in.bWithFile = withName;
    in.FileName = fileName;
    // The caption now shown is passed along as well, so it has to be read before SetCaption
    // replaces it.
    in.Current = Caption();
    SetCaption(ScopeCaption(in));
}

} // namespace kardeno
