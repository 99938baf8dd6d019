#include "instruments/voltmeter/voltmeter.h"

#include "core/services.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/subvolt.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/keys.h"

#include <algorithm>

namespace kardeno {

TVoltMeter* VoltMeter = nullptr;

bool IsAVOInstrumentType(uint8_t instrumentType) {
    (void)instrumentType;
    return false;
}

// The analysis writes to the read-outs, bars, LEDs and notice through this.
class TVoltMeter::TView : public TVoltView {
public:
    explicit TView(TVoltMeter* v) : V(v) {}
    TVoltMeter* V;
    TVoltDisplay* D(int c, int d) { return V->DisplayGroups[c][d].Display; }
    bool WindowVisible() override { return V->Visible(); }
    void SetChannelLed(int ch, bool on, const std::string& hint) override {
        if (TLed* led = V->ChannelLeds[ch]) {
            led->SetbLedOn(on);
            led->SetHint(hint);
        }
    }
    void SetChannelNote(int ch, const std::string& text) override {
        VoltShowChannelNote(V, ch, text);
    }
    void ShowSampleCountNotice(bool show) override { VoltShowSampleCountNotice(V, show); }
    bool DisplayVisible(int c, int d) override { return D(c, d) && D(c, d)->Visible(); }
    bool IndicatorVisible(int c, int d) override {
        TBitmapProgressBar* bar = V->DisplayGroups[c][d].Indicator;
        return bar && bar->Visible();
    }
    std::string DigitText(int c, int d) override { return D(c, d) ? D(c, d)->DigitText() : ""; }
    void SetDigitText(int c, int d, const std::string& text) override {
        if (D(c, d)) D(c, d)->SetDigitText(text);
    }
    void SetDigitValue(int c, int d, Extended value) override {
        if (D(c, d)) D(c, d)->SetDigitValue(value);
    }
    // The decimals the display's range or chosen precision gives; a reading
    // may show others.
    int Decimals(int c, int d) override { return V->Analysis.DisplayDecimals[c][d]; }
    int TotalDigits(int c, int d) override {
        return D(c, d) ? D(c, d)->DigitSettings()->TotalNumberOfDigits() : 18;
    }
    void SetDecimals(int c, int d, int decimals) override {
        V->Analysis.DisplayDecimals[c][d] = static_cast<uint16_t>(std::clamp(decimals, 0, 18));
        if (D(c, d)) D(c, d)->DigitSettings()->SetNumberOfDigitsAfterSeparator(decimals);
    }
    std::string UnitsCaption(int c, int d) override {
        return D(c, d) ? D(c, d)->UnitsCaption() : "";
    }
    void SetUnitsCaption(int c, int d, const std::string& text) override {
        if (D(c, d)) D(c, d)->SetUnitsCaption(text);
    }
    void SetReading(int c, int d, Extended digits, const std::string& unit, int decimals) override {
        if (!D(c, d)) return;
        const bool relabel = D(c, d)->UnitsCaption() != unit ||
                             D(c, d)->DigitSettings()->NumberOfDigitsAfterSeparator() != decimals;
        D(c, d)->SetReading(digits, unit, decimals);
        // The scale under the digits in their unit.
        if (relabel) VoltLabelIndicator(V, c, d);
    }
    void SetRelativeCaption(int c, int d, const std::string& text) override {
        if (D(c, d)) D(c, d)->SetRelMeasCaption(text);
    }
    void SetBarValue(int c, int d, Extended value) override {
        if (TBitmapProgressBar* bar = V->DisplayGroups[c][d].Indicator) bar->SetValue(value);
    }
};

namespace {

int ChannelCount() {
    TKX520* d = VoltInstrument();
    return d ? d->nChannels : 2;
}

TOwnSpeedButton* ToolButton(TVoltMeter* v, const std::string& name, int group,
                            const std::string& caption = "") {
    auto* b = new TOwnSpeedButton(v);
    b->SetName(name);
    b->SetParent(v->SpeedButtonPanel);
    if (group) b->SetGroupIndex(group);
    b->SetAllowAllUp(true);
    b->SetCaption(caption);
    return b;
}

} // namespace

TVoltMeter::TVoltMeter(TComponent* AOwner) : TForm(AOwner), FView(std::make_unique<TView>(this)) {
    SetName("VoltMeter");
    SetCaption("Voltmeter");
    SetBounds(100, 100, 578, 360);
    SetClientWidth(570);
    SetClientHeight(310);
    Font()->SetName("Arial");
    SetKeyPreview(true);
    SetShowHint(true);
    CreateMenus();
    SetMenu(MainMenu);
    // The channel menus, from the launcher's driver and settings when they
    // are there (before the launcher fills the menu context).
    if (!MenuContext.VoltMeter) MenuContext.VoltMeter = this;
    if (MenuContext.VoltMeter == this) BuildMenus();
    CreateControls();
    Analysis.View = FView.get();
    Analysis.Tones = &ToneLayer;
    VoltMeter = this;

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) {
        // OnShow comes just before the window is visible; the layout treats
        // it as shown meanwhile.
        bShowing = true;
        FormShow(s);
        // Without a window manager a window may never become active: its
        // first appearance counts as the first activation then.
        if (bFirstActivation) FormActivate(s);
        bShowing = false;
    };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

TVoltMeter::~TVoltMeter() {
    Analysis.View = nullptr;
    if (VoltMeter == this) VoltMeter = nullptr;
    if (MenuContext.VoltMeter == this) MenuContext.VoltMeter = nullptr;
}

void TVoltMeter::CreateControls() {
    SpeedButtonPanel = new TPanel(this);
    SpeedButtonPanel->SetName("SpeedButtonPanel");
    SpeedButtonPanel->SetParent(this);
    SpeedButtonPanel->SetBounds(0, 0, 570, 47);
    SpeedButtonPanel->SetAlign(alTop);
    SpeedButtonPanel->SetCaption("");

    TOwnSpeedButton** range[] = {&Ch1InputRangeBtn, &Ch2InputRangeBtn, &Ch3InputRangeBtn,
                                 &Ch4InputRangeBtn};
    TOwnSpeedButton** coupling[] = {&Ch1CouplingBtn, &Ch2CouplingBtn, &Ch3CouplingBtn,
                                    &Ch4CouplingBtn};
    TSpeedButton** reset[] = {&Ch1ResetMinMaxBtn, &Ch2ResetMinMaxBtn, &Ch3ResetMinMaxBtn,
                              &Ch4ResetMinMaxBtn};
    TOwnSpeedButton** probe[] = {&Ch1ProbeGainBtn, &Ch2ProbeGainBtn, &Ch3ProbeGainBtn,
                                 &Ch4ProbeGainBtn};
    TLabel** labels[] = {&Ch1_InputRangeLbl, &Ch2_InputRangeLbl, &Ch3_InputRangeLbl,
                         &Ch4_InputRangeLbl};
    TLed** leds[] = {&ChannelLed1, &ChannelLed2, &ChannelLed3, &ChannelLed4};

    InputRangePopup = new TPopupMenu(this);
    InputRangePopup->SetName("InputRangePopup");
    InputRangePopup->OnPopup = [this](TObject* s) { InputRangePopupPopup(s); };

    for (int c = 1; c <= 4; ++c) {
        const std::string n = std::to_string(c);
        TOwnSpeedButton* r = ToolButton(this, "Ch" + n + "InputRangeBtn", 200 + 10 * c, "Auto");
        r->SetPopupMenu(InputRangePopup);
        r->OnClick = [this](TObject* s) { InputRangeSpeedButtonClick(s); };
        TOwnSpeedButton* k = ToolButton(this, "Ch" + n + "CouplingBtn", 201 + 10 * c);
        k->OnClick = [this](TObject* s) { CouplingSpeedButtonClick(s); };
        auto* z = new TSpeedButton(this);
        z->SetName("Ch" + n + "ResetMinMaxBtn");
        z->SetParent(SpeedButtonPanel);
        z->OnClick = [this](TObject* s) { ResetMinMaxBtnClick(s); };
        TOwnSpeedButton* p = ToolButton(this, "Ch" + n + "ProbeGainBtn", 202 + 10 * c, "1:10");
        p->OnClick = [this](TObject* s) { ProbeAttBtnClick(s); };
        LoadButtonGlyph(k, "VOLT_COUPLING");
        LoadButtonGlyph(z, "VOLT_RESET");
        *range[c - 1] = r;
        *coupling[c - 1] = k;
        *reset[c - 1] = z;
        *probe[c - 1] = p;
        InputRangeButtons[c] = r;
        CouplingButtons[c] = k;
        ResetMinMaxButtons[c] = z;
        ProbeGainButtons[c] = p;

        auto* l = new TLabel(this);
        l->SetName("Ch" + n + "_InputRangeLbl");
        l->SetParent(this);
        l->SetTransparent(true);
        l->SetCaption("Ch" + n);
        if (c <= 2) l->SetPopupMenu(InputRangePopup);
        *labels[c - 1] = l;
        InputRangeLabels[c] = l;

        auto* led = new TLed(this);
        led->SetName("ChannelLed" + n);
        led->SetParent(this);
        led->SetWidth(18);
        led->SetHeight(18);
        led->SetBorderColor(clBtnFace);
        led->SetDisabledColor(clBtnFace);
        led->SetBorderShadowColor(clWhite);
        led->SetLedBlinkColor(clWhite);
        led->SetEnabledColor(clRed);
        led->SetbLedOn(false);
        *leds[c - 1] = led;
        ChannelLeds[c] = led;

        auto* note = new TLabel(this);
        note->SetName("Ch" + n + "NoteLbl");
        note->SetParent(this);
        note->SetTransparent(true);
        note->SetShowAccelChar(false);
        note->SetCaption("");
        note->Font()->SetColor(clRed);
        note->SetShowHint(true);
        note->SetVisible(false);
        ChannelNotes[c] = note;
    }
    LoadButtonGlyph(Ch2InputRangeBtn, "VOLT_CH2RANGE");

    auto acquisition = [this](const std::string& name, int group, const char* glyph) {
        auto* b = new TSpeedButton(this);
        b->SetName(name);
        b->SetParent(SpeedButtonPanel);
        b->SetGroupIndex(group);
        b->SetAllowAllUp(true);
        LoadButtonGlyph(b, glyph);
        return b;
    };
    HoldRunBtn = acquisition("HoldRunBtn", 230, "VOLT_HOLDRUN");
    HoldRunBtn->OnClick = [this](TObject* s) { HoldRunBtnClick(s); };
    OneShotBtn = acquisition("OneShotBtn", 231, "VOLT_ONESHOT");
    OneShotBtn->SetEnabled(false);
    OneShotBtn->OnClick = [this](TObject* s) { OneShotBtnClick(s); };
    PrintAquisitionBtn = acquisition("PrintAquisitionBtn", 232, "VOLT_PRINT");
    PrintAquisitionBtn->OnClick = [this](TObject* s) { PrintAquisitionClick(s); };
    SaveAquisitionBtn = acquisition("SaveAquisitionBtn", 233, "VOLT_SAVE");
    SaveAquisitionBtn->OnClick = [this](TObject* s) { SaveAquisitionClick(s); };
    const std::pair<TOwnSpeedButton**, const char*> kinds[] = {
        {&Ch2Btn, "Ch2Btn"}, {&VoltBtn, "VoltBtn"}, {&AmpBtn, "AmpBtn"}, {&OhmBtn, "OhmBtn"}};
    for (const auto& [field, name] : kinds) {
        *field = ToolButton(this, name, 223);
        (*field)->OnClick = [this](TObject* s) { AVOBtnClick(s); };
        (*field)->SetVisible(false);
    }
    LoadButtonGlyph(Ch2Btn, "VOLT_KIND_CH2");
    LoadButtonGlyph(VoltBtn, "VOLT_KIND_VOLT");
    LoadButtonGlyph(AmpBtn, "VOLT_KIND_AMP");
    LoadButtonGlyph(OhmBtn, "VOLT_KIND_OHM");

    HintBar = new TPanel(this);
    HintBar->SetName("HintBar");
    HintBar->SetParent(this);
    HintBar->SetBounds(0, 291, 570, 19);
    HintBar->SetAlign(alBottom);
    HintBar->SetAlignment(taLeftJustify);
    HintBar->SetBevelOuter(bvLowered);
    HintBar->SetCaption("");
    {
        HintBar->Font()->SetName("Arial");
        HintBar->Font()->SetStyle(TFontStyles{fsBold});
        HintBar->Font()->SetColor(clBlue);
    }

    NumberOfSamplesToSmallPanel = new TPanel(this);
    NumberOfSamplesToSmallPanel->SetName("NumberOfSamplesToSmallPanel");
    NumberOfSamplesToSmallPanel->SetParent(this);
    NumberOfSamplesToSmallPanel->SetVisible(false);
    NumberOfSamplesToSmallPanel->SetBounds(5, 100, 560, 24);

    DisplaySettingsPopup = new TPopupMenu(this);
    DisplaySettingsPopup->SetName("DisplaySettingsPopup");
    DisplaySettingsPopup->OnPopup = [this](TObject* s) { DisplaySettingsPopupPopup(s); };
    for (int i = 0; i < 13; ++i) {
        auto* item = new TMenuItem(DisplaySettingsPopup);
        item->OnClick = [this](TObject* s) { DisplaySettingsClick(s); };
        DisplaySettingsPopup->Items()->Add(item);
    }

    SaveMeasurementsDialog = new TSaveDialog(this);
    SaveMeasurementsDialog->SetName("SaveMeasurementsDialog");
    SaveMeasurementsDialog->DefaultExt = "dat";
    SaveMeasurementsDialog->Filter = "Data file (*.dat)|*.dat";
    SaveMeasurementsDialog->Options =
        TOpenOptions{ofHideReadOnly, ofOverwritePrompt, ofPathMustExist};

    MeasurementTimer = new TTimer(this);
    MeasurementTimer->SetName("MeasurementTimer");
    MeasurementTimer->SetEnabled(false);
    MeasurementTimer->OnTimer = [this](TObject* s) { MeasurementTimerTimer(s); };
}

// ------------------------------------------------------------ FormCreate

void TVoltMeter::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    bFirstActivation = true;
    // The tool-bar buttons' sizes and channels.
    auto fontSize = [](TControl* c, int entry) { c->Font()->SetSize(ScaledFontSizes[entry]); };
    for (int c = 1; c <= 4; ++c) {
        fontSize(InputRangeButtons[c], 8);
        InputRangeButtons[c]->SetBounds(InputRangeButtons[c]->Left(), 2, 52, 21);
        InputRangeButtons[c]->SetTag(c);
        fontSize(CouplingButtons[c], 7);
        CouplingButtons[c]->SetBounds(CouplingButtons[c]->Left(), 2, 21, 21);
        CouplingButtons[c]->SetTag(c);
        fontSize(ProbeGainButtons[c], 7);
        ProbeGainButtons[c]->SetBounds(ProbeGainButtons[c]->Left(), 2, 23, 21);
        ProbeGainButtons[c]->SetTag(c);
        fontSize(ResetMinMaxButtons[c], 7);
        ResetMinMaxButtons[c]->SetBounds(ResetMinMaxButtons[c]->Left(), 2, 21, 21);
        ResetMinMaxButtons[c]->SetTag(c);
        ChannelLeds[c]->SetWidth(18);
    }
    for (TSpeedButton* b : {HoldRunBtn, OneShotBtn, PrintAquisitionBtn, SaveAquisitionBtn}) {
        fontSize(b, 7);
        b->SetBounds(b->Left(), 2, 21, 21);
    }
    for (TSpeedButton* b : {static_cast<TSpeedButton*>(Ch2Btn), static_cast<TSpeedButton*>(VoltBtn),
                            static_cast<TSpeedButton*>(AmpBtn), static_cast<TSpeedButton*>(OhmBtn)})
        b->SetBounds(b->Left(), 2, 21, 21);
    { SpeedButtonPanel->Font()->SetHeight(27); }
    for (TControl* b : std::initializer_list<TControl*>{
             Ch1InputRangeBtn, Ch1CouplingBtn, Ch1ResetMinMaxBtn, Ch1ProbeGainBtn, HoldRunBtn,
             OneShotBtn, PrintAquisitionBtn, SaveAquisitionBtn, Ch2Btn, VoltBtn, AmpBtn, OhmBtn,
             Ch2ProbeGainBtn, Ch2ResetMinMaxBtn, Ch2CouplingBtn, Ch2InputRangeBtn})
        b->BringToFront();

    // The channel menus were filled when the menu bar was made.
    ProbeSampleFrequencies();

    TSettings* live = LauncherServices() ? LauncherServices()->Setting : nullptr;
    LaidOutMeasureMode = live ? live->mMeasureMode() : mCh12;
    LaidOutChannelCount = 0;
    nWavDevice = -1;
    hMidiOut = 0;
    DetectSoundDevices();

    Analysis.AlarmChannel = 0;
    Analysis.AlarmDisplay = 0;
    Analysis.bySoundDevice = 0;
    SetAutoFrequencyRange(true);
    RangeChannel = 0;
    Analysis.MeanCount = 0;
    Analysis.LogTarget = 0;
    Analysis.bMeanValues = true;
    Analysis.bFastMeasuring = false;
    Analysis.wLowSound = Analysis.wHighSound = Analysis.wPassSound = Analysis.wFailSound = 0;
    rMeasuringTime = 1;
    Analysis.Results = {};

    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            TVoltDisplayGroup& g = DisplayGroups[c][d];
            g.Display = new TVoltDisplay(this);
            g.Display->SetParent(this);
            g.Display->SetRelMeasCaption("");
            g.Indicator = new TBitmapProgressBar(this);
            g.Indicator->SetParent(this);
            g.Indicator->SetHeight(8);
            g.Indicator->SetFullRange(false);
            for (TLabel** label : {&g.LowLabel, &g.HighLabel}) {
                *label = new TLabel(this);
                (*label)->SetParent(this);
                (*label)->Font()->SetName("Arial");
                (*label)->Font()->SetSize(ScaledFontSizes[9]);
                (*label)->SetAutoSize(false);
                (*label)->SetWidth(90);
            }
            g.LowLabel->SetAlignment(taRightJustify);
            Analysis.LastShownValue[c][d] = 1E8;
            Analysis.DisplaySettings[c][d] = TVoltDisplaySettings{};
            TVoltDisplaySettings& r = Analysis.DisplaySettings[c][d];
            r.byMeasurement = static_cast<uint8_t>(d - 1);
            r.byDisplayValue = static_cast<uint8_t>(c - 1);
            g.Display->SetDigitText("");
            TDigitSettings* digits = g.Display->DigitSettings();
            digits->SetDisabledColor(clBlack);
            digits->SetNumberOfDigitsAfterSeparator(2);
            digits->SetTotalNumberOfDigits(6);
            digits->SetEraseLeadingZeros(true);
            digits->SetSlashedZeros(false);
            TMouseEvent down = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                VoltDisplayMouseDown(s, b, sh, x, y);
            };
            g.Display->OnMouseDown = down;
            g.Indicator->OnMouseDown = down;
            g.LowLabel->OnMouseDown = down;
            g.HighLabel->OnMouseDown = down;
        }

    const TAcquisitionMode mode = live ? live->amAcquisitionMode() : amContinuous;
    if (TMenuItem* hysteresis = MainMenu->Items()->Items(6)->Items(1))
        hysteresis->SetEnabled(mode == amHold || mode == amOneShot);

    PopupDisplay = 1;
    PopupChannel = 1;
    TMenuItem* range = FrequencyRangeMenu();
    CheckedFrequencyItem = range->Count() > 0 ? range->Items(range->Count() - 1) : nullptr;
    HysteresisDialog = nullptr;

    TKX520* driver = VoltInstrument();
    bNormalDutyCycle = !(driver && driver->sInstrumentName == "MRV330");
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            Analysis.DisplayDecimals[c][d] = c <= 2 ? 2 : 0;
    SetTaskbarEntry(true);
}

int TVoltMeter::KeptWidth(int width) const {
    return VoltKeptWidth(width, LaidOutColumns);
}

// ------------------------------------------------------------ show, activation

void TVoltMeter::FormShow(TObject*) {
    VoltRefreshOnShow(this);
}

void TVoltMeter::FormActivate(TObject*) {
    TLauncherServices* services = LauncherServices();
    if (services && services->Setting) {
        services->Setting->SetdtActiveDevice(dtVolt);
        services->SwitchInstrumentSettings(2, false);
    }
    const bool printer = services && services->bPrinterAvailable;
    if (TMenuItem* print = MainMenu->Items()->Items(6)->Items(2)->Items(1))
        print->SetEnabled(printer);
    PrintAquisitionBtn->SetEnabled(printer);

    if (bFirstActivation) {
        bFirstActivation = false;
        if (services && services->asApplicationSetting) {
            TWindowPlacementRec& rec = services->asApplicationSetting->VoltmeterPlacement();
            if (rec.Width > 0 && rec.Height > 0) {
                TWindowPlacement placement;
                // Kept for one column: as wide as the columns shown now.
                const int width = VoltWidthFromKept(rec.Width, LaidOutColumns);
                placement.NormalRect =
                    Rect(rec.Left, rec.Top, rec.Left + width, rec.Top + rec.Height);
                placement.State = rec.State <= 2 ? rec.State : 0;
                SetWindowPlacement(Handle(), placement);
            }
            rec.bNotApplied = false;
        }
        TMenuItem* range = FrequencyRangeMenu();
        const int count = range->Count();
        if (services && services->Texts && count >= 2) {
            for (int i = 0; i <= count - 3; ++i)
                range->Items(i)->SetCaption(services->Texts->MenuTextAt(8962 + 31 * i));
            range->Items(count - 2)->SetCaption(services->Texts->MenuText<9334>());
            range->Items(count - 1)->SetCaption(services->Texts->MenuText<9365>());
        }
        TMenuItem* bar = MainMenu->Items();
        TMenuItem* measure = bar->Items(1);
        auto channelMenus = [&](int shown) {
            for (int m = 2; m <= 5; ++m)
                bar->Items(m)->SetVisible(m - 1 <= shown);
        };
        auto hideButtons = [&](int from) {
            for (int c = from; c <= 4; ++c)
                for (TControl* b :
                     std::initializer_list<TControl*>{ResetMinMaxButtons[c], CouplingButtons[c],
                                                      InputRangeButtons[c], ProbeGainButtons[c]})
                    b->SetVisible(false);
        };
        switch (ChannelCount()) {
        case 1:
            SpeedButtonPanel->SetHeight(25);
            channelMenus(1);
            for (int i = 0; i <= 5; ++i)
                measure->Items(i)->SetVisible(false);
            hideButtons(2);
            break;
        case 2:
            SpeedButtonPanel->SetHeight(25);
            channelMenus(2);
            for (int i : {0, 1, 4})
                measure->Items(i)->SetVisible(true);
            for (int i : {2, 3})
                measure->Items(i)->SetVisible(false);
            hideButtons(3);
            break;
        case 4:
            SpeedButtonPanel->SetHeight(47);
            channelMenus(4);
            for (int i = 0; i <= 3; ++i)
                measure->Items(i)->SetVisible(true);
            measure->Items(4)->SetVisible(false);
            break;
        default:
            break;
        }
        TKX520* driver = VoltInstrument();
        const bool avo = driver && IsAVOInstrumentType(driver->byInstrumentType);
        for (TControl* b : std::initializer_list<TControl*>{Ch2Btn, VoltBtn, AmpBtn, OhmBtn})
            b->SetVisible(avo);
        // The tool bar took the height of the channel count: the read-outs
        // and the window's minimum height follow it (the placement may have
        // left the window's size as it was, with no resize to place them).
        ArrangeDisplays();
    }
    Analysis.bHoldMode =
        services && services->Setting && services->Setting->amAcquisitionMode() == amHold;
    RefreshDisplays();
    ApplyDisplaySettingsFor(this);
}

void TVoltMeter::FormResize(TObject*) {
    ArrangeDisplays();
}

void TVoltMeter::ArrangeDisplays() {
    VoltArrangeDisplays(this);
}

// ------------------------------------------------------------ keys

void TVoltMeter::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    const bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    const bool other = Shift.Contains(ssAlt);
    RangeChannel = other ? 1 : shift && ctrl ? 4 : ctrl ? 3 : shift ? 2 : 1;
    TLauncherServices* services = LauncherServices();
    TSettings* live = services ? services->Setting : nullptr;
    TKX520* driver = VoltInstrument();
    const int channels = ChannelCount();
    switch (Key) {
    case VK_ESCAPE:
        if (driver && driver->wEscapeMode == 1) Close();
        break;
    case VK_SPACE:
    case 'O':
        if (live && live->amAcquisitionMode() == amHold) {
            Analysis.MeanCount = Analysis.bMeanValues && !Analysis.bFastMeasuring ? 0 : 3;
            live->SetamAcquisitionMode(amOneShot);
        }
        break;
    case 'A':
    case 'D': {
        TOwnSpeedButton* b = CouplingButtons[RangeChannel];
        if (b->Enabled() && b->Down() == (Key == 'D')) {
            CouplingSpeedButtonClick(b);
            b->SetDown(Key == 'A');
        }
        break;
    }
    case 'S':
        if (live) {
            if (live->amAcquisitionMode() == amContinuous)
                live->SetamAcquisitionMode(amHold);
            else
                live->SetamAcquisitionMode(amContinuous);
        }
        break;
    case VK_F1:
        Application.HelpJump("VoltmeterTag");
        break;
    case VK_F5:
    case VK_F6:
        if (channels > 2) {
            RangeMenuIndex = RangeChannel + 1;
        } else if (InputRangeButtons[1]->Enabled()) {
            RangeChannel = 1;
            RangeMenuIndex = 2;
        } else {
            Key = 0;
            break;
        }
        if (services) {
            if (Key == VK_F5)
                services->PreviousRange(RangeChannel);
            else
                services->NextRange(RangeChannel, driver ? driver->NumberOfRanges + 1 : 0);
        }
        Key = 0;
        break;
    case VK_F7:
    case VK_F8:
        if (channels <= 2 && InputRangeButtons[2]->Enabled()) {
            RangeChannel = 2;
            RangeMenuIndex = 3;
            if (services) {
                if (Key == VK_F7)
                    services->PreviousRange(2);
                else
                    services->NextRange(2, driver ? driver->NumberOfRanges + 1 : 0);
            }
        }
        Key = 0;
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ hide, close

void TVoltMeter::FormHide(TObject*) {
    if (TLauncherServices* services = LauncherServices())
        services->SwitchInstrumentSettings(2, true);
    if (Analysis.AlarmDisplay != 0) {
        Analysis.AlarmChannel = 0;
        Analysis.AlarmDisplay = 0;
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                StopTone(c, d);
    }
}

void TVoltMeter::FormDeactivate(TObject*) {
    if (TLauncherServices* services = LauncherServices())
        services->SwitchInstrumentSettings(2, true);
    TMenuItem* range = FrequencyRangeMenu();
    for (int i = 0; i < range->Count(); ++i)
        if (range->Items(i)->Checked()) {
            CheckedFrequencyItem = range->Items(i);
            break;
        }
    HintBar->SetCaption("");
}

void TVoltMeter::FormClose(TObject*, TCloseAction& Action) {
    if (TLauncherServices* services = LauncherServices()) {
        services->InstrumentWindowClosed(dtVolt);
        services->ShowWhenNoInstrumentOpen();
    }
    Action = caHide;
}

void TVoltMeter::FormDestroy(TObject*) {
    if (HysteresisDialog) {
        HysteresisDialog->Free();
        HysteresisDialog = nullptr;
    }
    CloseSoundDevices();
    Analysis.View = nullptr;
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            TVoltDisplayGroup& g = DisplayGroups[c][d];
            for (TControl* control :
                 std::initializer_list<TControl*>{g.Display, g.Indicator, g.LowLabel, g.HighLabel})
                if (control) control->Free();
            g = {};
        }
}

// ------------------------------------------------------------ sample frequencies

void TVoltMeter::BuildSampleFrequencyMenu() {
    TMenuItem* range = FrequencyRangeMenu();
    while (range->Count() < 14 && range->Count() - 2 >= 0 && range->Count() - 2 <= 11 &&
           SampleFrequencies[range->Count() - 2] >= 1)
        range->Insert(1, new TMenuItem(MainMenu));
    for (int i = 0; i < range->Count(); ++i)
        range->Items(i)->OnClick = [this](TObject* s) { SampleFrequencyClick(s); };
}

void TVoltMeter::CheckFrequencyItem(int position) {
    TMenuItem* range = FrequencyRangeMenu();
    for (int i = 0; i < range->Count(); ++i)
        range->Items(i)->SetChecked(false);
    if (position >= 0 && position < range->Count()) {
        range->Items(position)->SetChecked(true);
        CheckedFrequencyItem = range->Items(position);
    }
}

void TVoltMeter::SetAutoFrequencyRange(bool on) {
    if (FbAutoFrequencyRange == on) return;
    FbAutoFrequencyRange = on;
    TMenuItem* range = FrequencyRangeMenu();
    if (on) {
        FbScopeFrequencyRange = false;
        CheckFrequencyItem(range->Count() - 1);
    } else if (range->Count() > 0) {
        range->Items(range->Count() - 1)->SetChecked(false);
    }
    // A frequency's bar spans what the range now chosen measures.
    if (Visible()) VoltUpdateIndicators();
}

bool TVoltMeter::FollowsOtherRecord() const {
    const TLauncherServices* s = LauncherServices();
    const auto open = [](const TSpeedButton* b) { return b && b->Down(); };
    if (!s || !(open(s->ScopeButton) || open(s->SpectrumButton)) || FbAutoFrequencyRange)
        return false;
    if (FbScopeFrequencyRange) return true;
    // Entered beside the oscilloscope, the window follows its record with
    // no item checked until its settings are applied again.
    const TMenuItem* range = FrequencyRangeMenu();
    for (int i = 0; i + 2 < range->Count(); ++i)
        if (range->Items(i)->Checked()) return false;
    return true;
}

void TVoltMeter::SetScopeFrequencyRange(bool on) {
    if (FbScopeFrequencyRange == on) return;
    FbScopeFrequencyRange = on;
    TMenuItem* range = FrequencyRangeMenu();
    const bool wasAuto = FbAutoFrequencyRange;
    if (on) {
        FbAutoFrequencyRange = false;
        CheckFrequencyItem(range->Count() - 2);
    } else if (range->Count() > 1) {
        range->Items(range->Count() - 2)->SetChecked(false);
    }
    if (wasAuto != FbAutoFrequencyRange && Visible()) VoltUpdateIndicators();
}

// ------------------------------------------------------------ caption, tones

void TVoltMeter::VoltUpdateCaption() {
    TLauncherServices* services = LauncherServices();
    std::string title = services && services->Texts ? services->Texts->MenuText<9508>() : "";
    TKX520* driver = VoltInstrument();
    if (driver && driver->sInterface.find("USB") != std::string::npos) {
        title = VoltLimitText(title + "  ", 52);
        title = VoltLimitText(title + "[SN# ", 57);
        title += std::to_string(driver->wSerialNumber) + "]";
    }
    SetCaption(title);
}

void TVoltMeter::ApplyLanguage() {
    VoltApplyLanguage(this);
}

void TVoltMeter::ApplyDisplaySettings() {
    TLauncherServices* services = LauncherServices();
    ApplyDisplaySettingsFor(services ? services->LauncherForm() : nullptr);
}

void TVoltMeter::ApplyDisplaySettingsFor(TForm* callerForm) {
    VoltApplyDisplaySettings(this, callerForm);
}

void TVoltMeter::VoltUpdateRange2Caption() {
    if (const TBitmap* glyph = Ch2InputRangeBtn->Glyph(); glyph && !glyph->Empty())
        Ch2InputRangeBtn->SetGlyph(nullptr);
    const std::string text = VoltChannelRangeText(2);
    if (Ch2InputRangeBtn->Caption() != text) Ch2InputRangeBtn->SetCaption(text);
}

void TVoltMeter::SaveSettings(const std::string& fileName) {
    SaveVoltmeterSettings(this, fileName);
}

void TVoltMeter::SaveSettings(TCustomIniFile& ini) {
    SaveVoltmeterSettings(this, ini);
}

void TVoltMeter::LoadSettings(const std::string& fileName) {
    LoadVoltmeterSettings(this, fileName);
}

void TVoltMeter::VoltUpdateIndicators() {
    BindAnalysis();
    kardeno::VoltUpdateIndicators(this);
}

bool TVoltMeter::BindAnalysis() {
    if (TLauncherServices* services = LauncherServices()) {
        if (!Analysis.Settings) Analysis.Settings = services->Setting;
        if (!Analysis.Driver) Analysis.Driver = services->Hardware;
        if (!Analysis.FrequencyTable)
            Analysis.FrequencyTable = &services->MenuTables.SampleFreqMenuValues;
    }
    Analysis.UsableFrequencyCount = nUsableSampleFrequencies;
    Analysis.bNormalDutyCycle = bNormalDutyCycle;
    Analysis.bAutoFrequencyRange = FbAutoFrequencyRange;
    Analysis.bFollowedRecord = FollowsOtherRecord();
    Analysis.bFixedFrequencyRange = false;
    if (!FbAutoFrequencyRange && !FbScopeFrequencyRange) {
        const TMenuItem* range = FrequencyRangeMenu();
        for (int i = 0; i + 2 < range->Count(); ++i)
            if (range->Items(i)->Checked()) Analysis.bFixedFrequencyRange = true;
    }
    Analysis.SlowestRangeRate = 0;
    for (const Extended rate : SampleFrequencies)
        if (rate >= 1 && (Analysis.SlowestRangeRate == 0 || rate < Analysis.SlowestRangeRate))
            Analysis.SlowestRangeRate = rate;
    return Analysis.Settings && Analysis.Driver;
}

void TVoltMeter::MeasurementReady() {
    if (BindAnalysis()) Analysis.MeasurementReady();
}

uint8_t TVoltMeter::AnalyseChannel(TObject* Sender, int ch, bool measureFrequency,
                                   bool wholePeriods, bool updateState, bool meanOf4,
                                   Extended range, int& startIndex, int& endIndex,
                                   TResultArray& results) {
    if (!BindAnalysis()) return kNoLevelCrossing;
    return Analysis.AnalyseChannel(Sender == this, ch, measureFrequency, wholePeriods, updateState,
                                   meanOf4, range, startIndex, endIndex, results);
}

Extended TVoltMeter::GetMeasurementValue(int ch, uint8_t kind, Extended gain, Extended impedance,
                                         const TResultArray& results) const {
    return kardeno::GetMeasurementValue(ch, kind, gain, impedance, results);
}

namespace {

TChannelResults ToChannelResults(const std::array<Extended, 8>& v) {
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

std::array<Extended, 8> ToValues(const TChannelResults& r) {
    return {r.Mean, r.RMS, r.PeakPeak, r.Min, r.Max, r.Frequency, r.DutyCycle, r.Moment};
}

} // namespace

uint8_t TVoltMeter::AnalyseChannel(TForm* Window, int Channel, bool WantFrequency, bool AutoCorrect,
                                   int UpdateState, int MeanOf4, Extended Sensitivity,
                                   Extended Offset, int32_t& Left, int32_t& Right,
                                   TAnalysisResults& Results) {
    (void)Offset; // the analysis works on the codes; the offset is the caller's
    if (Channel < 1 || Channel > 4) return kNoLevelCrossing;
    TResultArray results{};
    for (int ch = 1; ch <= 4; ++ch)
        results[ch] = ToChannelResults(Results[ch]);
    const uint8_t answer =
        AnalyseChannel(Window, Channel, WantFrequency, AutoCorrect, UpdateState != 0, MeanOf4 != 0,
                       Sensitivity, Left, Right, results);
    Results[Channel] = ToValues(results[Channel]);
    return answer;
}

Extended TVoltMeter::GetMeasurementValue(int Channel, int Kind, const TAnalysisResults& Results,
                                         Extended Impedance, Extended Factor) {
    if (Channel < 1 || Channel > 4 || Kind < 0 || Kind > 255) return 0;
    TResultArray results{};
    results[Channel] = ToChannelResults(Results[Channel]);
    return GetMeasurementValue(Channel, static_cast<uint8_t>(Kind), Factor, Impedance, results);
}

void TVoltMeter::AnalyseChannels(bool meanOf4) {
    if (BindAnalysis()) Analysis.AnalyseChannels(meanOf4);
}

void TVoltMeter::UpdateSampleCountNotice() {
    if (BindAnalysis()) Analysis.UpdateSampleCountNotice();
}

void TVoltMeter::UpdateDisplayValues() {
    if (BindAnalysis()) Analysis.UpdateDisplayValues();
}

void TVoltMeter::CalcDisplayValue(int ch, int d) {
    if (BindAnalysis()) Analysis.CalcDisplayValue(ch, d);
}

void TVoltMeter::WriteDisplays() {
    if (BindAnalysis()) Analysis.WriteDisplays();
}

void TVoltMeter::RefreshDisplays() {
    if (BindAnalysis()) Analysis.RefreshDisplays();
}

void TVoltMeter::ResetMinMaxBtnClick(TObject* Sender) {
    int ch = PopupChannel;
    if (!dynamic_cast<TMenuItem*>(Sender))
        if (auto* component = dynamic_cast<TComponent*>(Sender))
            ch = static_cast<int>(component->Tag());
    Analysis.ResetHeldValues(ch);
    VoltUpdateIndicators();
}

} // namespace kardeno
