/*
 * Builds the function generator window and keeps its controls, its settings and the instrument in
 * step. A control writes its value into the settings object, whose callback runs a refresh; the
 * refresh goes by the marks of the changed areas, places sliders and read-outs, sends the values
 * to the driver and clears the marks. Placing a slider calls its handler, so refreshes nest, and
 * flags and paused notifications keep them from undoing each other. The constructor makes the
 * controls before the settings, the creation event sets ranges and loads the presets, showing
 * chooses between the full and the square wave layout, and the first activation selects the
 * multiplier table.
 */
#include "instruments/generator/generator.h"
#include "instruments/generator/genlocal.h"

#include "components/digfloat.h"
#include "components/speedbtn.h"
#include "components/sweep.h"
#include "components/twostate.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/generator/arbwave.h"
#include "instruments/generator/entry.h"
#include "instruments/generator/sweepmath.h"
#include "instruments/shared/fft.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/messages.h"
#include "platform/stdctrls.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

using namespace genlocal;

// The window in use, not owned here: the constructor sets it and the destructor clears it.
TFunctionGenerator* FunctionGenerator = nullptr;

namespace {

// Group indexes of the button groups.
constexpr int kMultiplierGroup = 1;
constexpr int kAttenuatorGroup = 2;
constexpr int kSignalGroup = 3;
constexpr int kSelectGroup = 4;
constexpr int kSweepStartGroup = 5;
// The numbers 7 and 8 are taken as well, by BurstButton and SpeedButton1 in CreateControls.
constexpr int kPresetGroup = 6;

// The window's outer width without and with the keypad and presets.
constexpr int kNarrowWidth = 501;
// The keypad area starts at 495 and is 178 wide, so it ends at 673, inside the wide window.
constexpr int kWideWidth = 684;

// Keypad key codes.
constexpr uint16_t kKeyBack = kEntryKeyBack;
constexpr uint16_t kKeyEnter = kEntryKeyEnter;
constexpr uint16_t kKeyEsc = kEntryKeyEsc;

// The tag is what tells buttons with a shared handler apart: a key code for the keypad, a signal
// kind, a multiplier index or an attenuator step. Captions left empty here come from
// ApplyLanguageTexts.
TOwnSpeedButton* NewButton(TComponent* owner, TWinControl* parent, const char* name,
                           const char* caption, int tag) {
    TOwnSpeedButton* b = NewChild<TOwnSpeedButton>(owner, parent, name);
    b->SetCaption(caption);
    b->SetTag(tag);
    return b;
}

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption) {
    TLabel* l = NewChild<TLabel>(owner, parent, name);
    // Without automatic sizing a label keeps the bounds the layout gives it, however long its text
    // is in the current language.
    l->SetAutoSize(false);
    l->SetCaption(caption);
    return l;
}

TScrollBar* NewSlider(TComponent* owner, TWinControl* parent, const char* name) {
    TScrollBar* s = NewChild<TScrollBar>(owner, parent, name);
    s->SetKind(sbHorizontal);
    return s;
}

// The glyph resource of a button in place of its caption; the button keeps
// its caption without it.
void LoadGlyphOnly(TSpeedButton* button, const char* resource) {
    if (LoadButtonGlyph(button, resource, 1)) button->SetCaption("");
}

// Scale labels' widths.
constexpr int kFrequencyLabelWidth = 40;
constexpr int kAmplitudeLabelWidth = 20;

// The part of a path after its last "/" or "\".
std::string FileNamePart(const std::string& path) {
    // Both separators count, and the last one decides: "waves\set/sine.dat" gives "sine.dat". A
    // path that ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// ------------------------------------------------------------ creation

TFunctionGenerator::TFunctionGenerator(TComponent* AOwner) : TForm(AOwner) {
    SetName("FunctionGenerator");
    SetCaption("Function Generator");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    // The form sees keys before the focused control does, which FormKeyDown needs for typing
    // values wherever the focus is.
    SetKeyPreview(true);
    Font()->SetName("Arial");
    Font()->SetHeight(-12);
    SetBounds(100, 100, kNarrowWidth, 334);
    CreateControls();
    // The settings exist from construction on: the launcher reaches them
    // before and after the window's own creation steps.
    Settings = new TFuncGenSettings(this);
    // This callback closes the circle: a setter changes the settings, and the window refreshes
    // itself from them.
    Settings->OnSettingsChanged = [this](TObject* sender) { SettingsChanged(sender); };
    Settings->OnLoadWaveform = [this](const std::string& name) { LoadWaveform(name); };
    // The number is registered at run time and can be 0 when that fails, so WndProc tests for 0
    // before comparing messages with it.
    FRefusedMessage = RegisterWindowMessage(GeneratorOutputRefusedMessage);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    FunctionGenerator = this;
}

TFunctionGenerator::~TFunctionGenerator() {
    // A later window may have taken the pointer over, and then it must stay.
    if (FunctionGenerator == this) FunctionGenerator = nullptr;
}

// Makes the controls with their names, groups and tags. Most of their places come later from
// SetFullFunctions. The events are attached at the end, after the sliders have their first ranges,
// because the handlers use Settings, which the constructor creates after this method.
void TFunctionGenerator::CreateControls() {
    static const char* const SignalNames[6] = {"rbSine", "rbTriangle", "rbSquare",
                                               "rbDC",   "rbNoise",    "rbFile"};
    static const char* const SignalLabelNames[6] = {"rbSineLabel",   "rbTriangleLabel",
                                                    "rbSquareLabel", "rbDCLabel",
                                                    "rbNoiseLabel",  "rbFileLabel"};
    static const char* const SignalGlyphs[6] = {"GEN_SINE", "GEN_TRIANGLE", "GEN_SQUARE",
                                                "GEN_DC",   "GEN_NOISE",    "GEN_FILE"};
    // The arrays run in parallel, and the tag is what SignalTypeClick stores as the signal kind. A
    // change of order has to be made in each of them.
    static const int SignalTags[6] = {kKindSine, kKindTriangle, kKindSquare,
                                      kKindDC,   kKindNoise,    kKindArbitrary};
    TOwnSpeedButton** signal[6] = {&rbSine, &rbTriangle, &rbSquare, &rbDC, &rbNoise, &rbFile};
    TLabel** signalLabel[6] = {&rbSineLabel, &rbTriangleLabel, &rbSquareLabel,
                               &rbDCLabel,   &rbNoiseLabel,    &rbFileLabel};
    for (int k = 0; k < 6; ++k) {
        *signal[k] = NewButton(this, this, SignalNames[k], "", SignalTags[k]);
        (*signal[k])->SetGroupIndex(kSignalGroup);
        LoadGlyphOnly(*signal[k], SignalGlyphs[k]);
        *signalLabel[k] = NewLabel(this, this, SignalLabelNames[k], "");
    }
    SweepButton = NewButton(this, this, "SweepButton", "", 0);
    LoadGlyphOnly(SweepButton, "GEN_SWEEP");
    // Group 0 makes it a plain push button that opens the dialog and comes up again.
    SweepButton->SetGroupIndex(0);
    SweepStartButton = NewButton(this, this, "SweepStartButton", "", 0);
    SweepStartButton->SetGroupIndex(kSweepStartGroup);
    // Alone in its group and allowed to be up, the button works as an on/off switch.
    SweepStartButton->SetAllowAllUp(true);
    SweepLabel = NewLabel(this, this, "SweepLabel", "");
    SweepNotice = NewLabel(this, this, "SweepNotice", "");
    SweepNotice->SetVisible(false);

    // The read-out panel.
    DisplayBevel = NewChild<TBevel>(this, this, "DisplayBevel");
    DisplayPanel = NewChild<TPanel>(this, this, "DisplayPanel");
    DisplayPanel->SetBevelOuter(bvLowered);
    PreviewImage = NewChild<TImage>(this, DisplayPanel, "PreviewImage");
    DutyReadout = NewLabel(this, DisplayPanel, "DutyReadout", "");
    DutyReadout->SetAlignment(taRightJustify);
    SymmetryUnit = NewLabel(this, DisplayPanel, "SymmetryUnit", "");
    OffsetReadout = NewLabel(this, DisplayPanel, "OffsetReadout", "");
    OffsetReadout->SetAlignment(taRightJustify);
    OffsetUnit = NewLabel(this, DisplayPanel, "OffsetUnit", "");
    AmplitudeDisplay = NewChild<TDigitFloat>(this, DisplayPanel, "AmplitudeDisplay");
    AmplitudeDisplay->SetTotalNumberOfDigits(6);
    AmplitudeDisplay->SetNumberOfDigitsAfterSeparator(3);
    AmplitudeUnit = NewLabel(this, DisplayPanel, "AmplitudeUnit", "");
    FrequencyDisplay = NewChild<TDigitFloat>(this, DisplayPanel, "FrequencyDisplay");
    FrequencyDisplay->SetTotalNumberOfDigits(7);
    FrequencyDisplay->SetNumberOfDigitsAfterSeparator(3);
    FrequencyUnit = NewLabel(this, DisplayPanel, "FrequencyUnit", "");

    // Frequency group.
    FrequencyGroup = NewChild<TGroupBox>(this, this, "FrequencyGroup");
    static const char* const MulNames[7] = {"Mul1Button",  "Mul10Button",  "Mul100Button",
                                            "Mul1kButton", "Mul10kButton", "Mul100kButton",
                                            "Mul1MButton"};
    // The instrument isn't known yet, so the captions of model 0 serve until ApplyLanguageTexts
    // writes those of the model in use.
    const TGeneratorModel& model = GeneratorModel(0);
    for (int i = 0; i < 7; ++i) {
        MulButtons[static_cast<size_t>(i)] =
            NewButton(this, FrequencyGroup, MulNames[i], model.Captions[static_cast<size_t>(i)], i);
        MulButtons[static_cast<size_t>(i)]->SetGroupIndex(kMultiplierGroup);
    }
    FrequencySlider = NewSlider(this, FrequencyGroup, "FrequencySlider");
    // The upper end is ten times the lower one, so one multiplier covers a decade.
    FrequencySlider->SetParams(3200, 3200, 32000);
    static const char* const FreqScaleNames[5] = {"FreqScale02", "FreqScale05", "FreqScale1",
                                                  "FreqScale15", "FreqScale2"};
    for (size_t i = 0; i < FrequencyScale.size(); ++i) {
        FrequencyScale[i] = NewLabel(this, FrequencyGroup, FreqScaleNames[i], "");
        FrequencyScale[i]->SetAlignment(taCenter);
    }

    // Amplitude group.
    AmplitudeGroup = NewChild<TGroupBox>(this, this, "AmplitudeGroup");
    Att0Button = NewButton(this, AmplitudeGroup, "Att0Button", "0 dB", 0);
    AttMin20Button = NewButton(this, AmplitudeGroup, "AttMin20Button", "-20 dB", 1);
    AttMin40Button = NewButton(this, AmplitudeGroup, "AttMin40Button", "-40 dB", 2);
    for (TOwnSpeedButton* b : {Att0Button, AttMin20Button, AttMin40Button})
        b->SetGroupIndex(kAttenuatorGroup);
    AmplitudeSlider = NewSlider(this, AmplitudeGroup, "AmplitudeSlider");
    // A first range: FormCreate replaces the upper end with the one for the instrument.
    AmplitudeSlider->SetParams(0, 0, 1024);
    static const char* const AmpScaleNames[4] = {"AmpScale0", "AmpScale5", "AmpScale10",
                                                 "AmpScale12"};
    static const char* const AmpScaleCaptions[4] = {"0", "5", "10", "12"};
    for (size_t i = 0; i < AmplitudeScale.size(); ++i) {
        AmplitudeScale[i] = NewLabel(this, AmplitudeGroup, AmpScaleNames[i], AmpScaleCaptions[i]);
        AmplitudeScale[i]->SetAlignment(taCenter);
    }

    // Symmetry and offset groups, the output switch.
    SymmetryGroup = NewChild<TGroupBox>(this, this, "SymmetryGroup");
    DutyCycleSlider = NewSlider(this, SymmetryGroup, "DutyCycleSlider");
    // Tenths of a percent, from 0.1 % to 99.9 %. The two ends 0 and 100 % are left out.
    DutyCycleSlider->SetParams(500, 1, 999);
    ResetDutyCycle = NewButton(this, SymmetryGroup, "ResetDutyCycle", "50", 0);
    OffsetGroup = NewChild<TGroupBox>(this, this, "OffsetGroup");
    DCOffsetSlider = NewSlider(this, OffsetGroup, "DCOffsetSlider");
    DCOffsetSlider->SetParams(0, -2048, 2048);
    ResetOffset = NewButton(this, OffsetGroup, "ResetOffset", "0", 0);
    TwoStateSwitch1 = NewChild<TTwoStateSwitch>(this, this, "TwoStateSwitch1");
    ExpandButton = NewButton(this, this, "ExpandButton", ">", 0);
    ExpandButton->SetShowHint(true);

    // Keypad and select buttons.
    KeypadBevel = NewChild<TBevel>(this, this, "KeypadBevel");
    static const char* const DigitNames[10] = {"Button_0", "Button_1", "Button_2", "Button_3",
                                               "Button_4", "Button_5", "Button_6", "Button_7",
                                               "Button_8", "Button_9"};
    // The tags run from 96 for 0 to 105 for 9 and reach HandleEntryKey as key codes.
    for (int d = 0; d < 10; ++d) {
        const char caption[2] = {static_cast<char>('0' + d), 0};
        KeypadButtons[static_cast<size_t>(d)] =
            NewButton(this, this, DigitNames[d], caption, 96 + d);
    }
    Button_dot = NewButton(this, this, "Button_dot", ".", 110);
    Button_minus = NewButton(this, this, "Button_minus", "-", 109);
    Button_back = NewButton(this, this, "Button_back", "<", kKeyBack);
    // "Enter" does not fit the key's 20 pixels.
    Button_Enter = NewButton(this, this, "Button_Enter", "OK", kKeyEnter);
    Button_Esc = NewButton(this, this, "Button_Esc", "C", kKeyEsc);
    // Places 0 to 9 hold the digits and 10 to 14 the other keys. The key order in FormCreate
    // relies on these places, and SelectBtnClick recognises a keypad key by its being in this
    // array.
    KeypadButtons[10] = Button_dot;
    KeypadButtons[11] = Button_minus;
    KeypadButtons[12] = Button_back;
    KeypadButtons[13] = Button_Enter;
    KeypadButtons[14] = Button_Esc;
    // The tags of the four select buttons are key codes too, handed to HandleEntryKey on a click.
    SelectSymBtn = NewButton(this, this, "SelectSymBtn", "", 83);
    SelectOffsetBtn = NewButton(this, this, "SelectOffsetBtn", "", 68);
    SelectAmpBtn = NewButton(this, this, "SelectAmpBtn", "", 65);
    SelectFreqBtn = NewButton(this, this, "SelectFreqBtn", "", 70);
    for (TOwnSpeedButton* b : {SelectSymBtn, SelectOffsetBtn, SelectAmpBtn, SelectFreqBtn}) {
        b->SetGroupIndex(kSelectGroup);
        b->SetAllowAllUp(true);
    }

    // Presets.
    PreSetsGroup = NewChild<TGroupBox>(this, this, "PreSetsGroup");
    StoreButton = NewButton(this, PreSetsGroup, "StoreButton", "store", 0);
    ClearButton = NewButton(this, PreSetsGroup, "ClearButton", "clear", 0);

    // Burst and triggered start.
    BurstGroup = NewChild<TGroupBox>(this, this, "BurstGroup");
    BurstButton = NewButton(this, BurstGroup, "BurstButton", "", 0);
    BurstButton->SetGroupIndex(7);
    BurstButton->SetAllowAllUp(true);
    BurstCountEdit = NewChild<TEdit>(this, BurstGroup, "BurstCountEdit");
    BurstStartButton = NewButton(this, BurstGroup, "BurstStartButton", "", 0);
    BurstCountEdit->SetText("1");
    // "Bursting": a burst every tick of BurstTImer while it is down.
    SpeedButton1 = NewButton(this, BurstGroup, "SpeedButton1", "", 0);
    SpeedButton1->SetGroupIndex(8);
    SpeedButton1->SetAllowAllUp(true);
    SpeedButton1->SetVisible(false);
    TriggeredBox = NewChild<TCheckBox>(this, this, "TriggeredBox");

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    // The interval of one colour change, so a full blink takes about two thirds of a second.
    // StartEntry switches the timer on, and committing or cancelling switches it off.
    Timer1->SetInterval(333);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    BurstTImer = new TTimer(this);
    BurstTImer->SetName("BurstTImer");
    BurstTImer->SetEnabled(false);
    BurstTImer->SetInterval(500);
    AWGSetting = new TSettings(this);
    SweepSetting = new TSweepSettings(this);
    SweepSetting->SetName("SweepSetting");

    // Events.
    FrequencySlider->OnChange = [this](TObject* s) { FrequencySliderChange(s); };
    AmplitudeSlider->OnChange = [this](TObject* s) { AmplitudeSliderChange(s); };
    DCOffsetSlider->OnChange = [this](TObject* s) { DCOffsetSliderChange(s); };
    DutyCycleSlider->OnChange = [this](TObject* s) { DutyCycleSliderChange(s); };
    // A clicked slider takes the keyboard, so that the arrows move it next.
    for (TScrollBar* slider : {FrequencySlider, AmplitudeSlider, DCOffsetSlider, DutyCycleSlider})
        slider->OnMouseDown = [slider](TObject*, TMouseButton, TShiftState, int, int) {
            if (!slider->Focused() && slider->CanFocus()) slider->SetFocus();
        };
    TwoStateSwitch1->OnOn = [this](TObject* s) { TwoStateSwitch1On(s); };
    TwoStateSwitch1->OnOff = [this](TObject* s) { TwoStateSwitch1Off(s); };
    ExpandButton->OnClick = [this](TObject* s) { ExpandButtonClick(s); };
    for (TOwnSpeedButton* b : KeypadButtons)
        b->OnClick = [this](TObject* s) { SelectBtnClick(s); };
    for (TOwnSpeedButton* b : {SelectSymBtn, SelectOffsetBtn, SelectAmpBtn, SelectFreqBtn})
        b->OnClick = [this](TObject* s) { SelectBtnClick(s); };
    for (TOwnSpeedButton* b : MulButtons)
        b->OnClick = [this](TObject* s) { FreqMulButtonClick(s); };
    for (TOwnSpeedButton* b : {Att0Button, AttMin20Button, AttMin40Button})
        b->OnClick = [this](TObject* s) { VoltageAttButtonClick(s); };
    for (TOwnSpeedButton* b : {rbSine, rbTriangle, rbSquare, rbDC, rbNoise, rbFile})
        b->OnClick = [this](TObject* s) { SignalTypeClick(s); };
    // A kind's name (and the sweep's) does what a click on its icon does.
    const std::pair<TLabel*, TOwnSpeedButton*> names[] = {
        {rbSineLabel, rbSine},    {rbTriangleLabel, rbTriangle}, {rbSquareLabel, rbSquare},
        {rbDCLabel, rbDC},        {rbNoiseLabel, rbNoise},       {rbFileLabel, rbFile},
        {SweepLabel, SweepButton}};
    for (const auto& [label, icon] : names)
        label->OnClick = [icon = icon](TObject*) {
            // The label would react even when its icon can't be used, so the icon's state is asked
            // first.
            if (!icon->Visible() || !icon->Enabled()) return;
            // Click runs the handler; the down state that a mouse press would have changed is set
            // here beforehand, because handlers read it.
            icon->SetDown(!icon->Down());
            icon->Click();
        };
    ResetOffset->OnClick = [this](TObject* s) { ResetOffsetClick(s); };
    ResetDutyCycle->OnClick = [this](TObject* s) { ResetDutyCycleClick(s); };
    StoreButton->OnClick = [this](TObject* s) { StoreButtonClick(s); };
    ClearButton->OnClick = [this](TObject* s) { ClearButtonClick(s); };
    SweepButton->OnClick = [this](TObject* s) { SweepButtonClick(s); };
    SweepStartButton->OnClick = [this](TObject* s) { SweepStartBtnClick(s); };
    BurstButton->OnClick = [this](TObject* s) { BurstBtnClick(s); };
    BurstStartButton->OnClick = [this](TObject* s) { BurstStartBtnClick(s); };
    TriggeredBox->OnClick = [this](TObject* s) { cbTriggeredGenClick(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    BurstTImer->OnTimer = [this](TObject* s) { BurstTImerTimer(s); };
    OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        FormKeyDown(s, key, shift);
    };
}

// Runs once the form exists. The order matters: the preset buttons and the amplitude range come
// before the layout, the scale labels after it because they are placed from the slider bounds, and
// the first refresh comes last, when multipliers, factors and presets are there to be used.
void TFunctionGenerator::FormCreate(TObject*) {
    // Without a window manager the window may never become active: its
    // first activation runs when it is first shown.
    SetActivateWhenShown(true);
    // The settings (made with the form), the first activation to come.
    FFirstActivation = true;
    // The preset buttons.
    for (int n = 1; n <= 8; ++n) {
        TOwnSpeedButton* b = new TOwnSpeedButton(this);
        b->SetName("PreSetBtn" + std::to_string(n));
        b->SetParent(PreSetsGroup);
        b->SetCaption(std::to_string(n));
        b->SetTag(n);
        b->SetGroupIndex(kPresetGroup);
        b->SetAllowAllUp(true);
        // A step of 20 with a width of 21 lets neighbours share one pixel of border: button 1
        // starts at 8, button 2 at 28, button 8 at 148.
        b->SetBounds(20 * n - 12, 16, 21, 21);
        b->Font()->SetSize(ScaledFontSizes[9]);
        b->SetShowHint(true);
        b->OnClick = [this](TObject* s) { PreSetBtnClick(s); };
        FPresetButtons[n] = b;
    }
    // Fonts.
    Font()->SetSize(ScaledFontSizes[9]);
    for (TControl* c : {static_cast<TControl*>(SymmetryUnit), static_cast<TControl*>(OffsetUnit),
                        static_cast<TControl*>(TwoStateSwitch1)})
        c->Font()->SetSize(ScaledFontSizes[9]);
    DutyReadout->Font()->SetSize(ScaledFontSizes[12]);
    OffsetReadout->Font()->SetSize(ScaledFontSizes[12]);
    AmplitudeUnit->Font()->SetSize(ScaledFontSizes[14]);
    FrequencyUnit->Font()->SetSize(ScaledFontSizes[14]);
    // The instrument's amplitude and the sliders' steps.
    const TKX520* hw = Driver();
    // Without an instrument the window works with 12 V and the ranges of type 9.
    FMaxAmplitude = hw ? hw->rGenMaxAmplitude : 12.0L;
    switch (hw ? hw->byInstrumentType : 9) {
    case 5:
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
    case 17:
        // The numbers of slider steps for the full amplitude and for the offset to either side of
        // zero. The type of the instrument chooses them, and the types not listed get 1000 for
        // both.
        FAmpSliderMax = 1024;
        FOffsetHalfRange = 2048;
        break;
    case 18:
    case 19:
    case 20:
        FAmpSliderMax = 2400;
        FOffsetHalfRange = 2400;
        break;
    default:
        FAmpSliderMax = 1000;
        FOffsetHalfRange = 1000;
    }
    // The amplitude slider's scale at 0 dB: 1024 steps for 12 V are about 85.33 steps per volt.
    FStepsPerVolt = FAmpSliderMax / FMaxAmplitude;
    DCOffsetSlider->SetParams(0, -FOffsetHalfRange, FOffsetHalfRange);
    // The last scale label reads 12 and would lie beyond the slider of an instrument that reaches
    // 10 V or less.
    AmplitudeScale[3]->SetVisible(FMaxAmplitude > 10);
    // The full layout.
    FSweepConfigured = false;
    SetFullFunctions();
    // The read-out panel's colours.
    DisplayPanel->SetCaption("");
    DisplayPanel->SetColor(PanelBackColor);
    for (TLabel* l :
         {DutyReadout, SymmetryUnit, OffsetReadout, OffsetUnit, AmplitudeUnit, FrequencyUnit}) {
        l->SetColor(PanelBackColor);
        l->Font()->SetColor(PanelTextColor);
    }
    for (TDigitFloat* d : {AmplitudeDisplay, FrequencyDisplay}) {
        d->SetBackgroundColor(PanelBackColor);
        d->SetDisabledColor(PanelBackColor);
        d->SetEnabledColor(PanelTextColor);
    }
    // Scale labels.
    PlaceScaleLabels(false);
    // Tags are given at creation; Enter reaches into the row below it.
    Button_Enter->BringToFront();
    // Multipliers and attenuation factors.
    FMultipliers = GeneratorModel(0).Multipliers;
    // A start value, which the first activation replaces once it knows the multiplier table in
    // use.
    FMultiplierIndex = 3;
    // The divisors for 0, -20 and -40 dB, indexed by the attenuator step: 20 dB is a voltage ratio
    // of ten.
    FAttenuationFactors = {1, 10, 100};
    // Attenuator and amplitude slider.
    Settings->SetAttenuator(0);
    // The range goes first, so that the position set next is measured against the instrument's own
    // steps.
    AmplitudeSlider->SetParams(AmplitudeSlider->Position(), 0, FAmpSliderMax);
    // With 1024 steps for 12 V, position 427 is 427 * 12 / 1024, about 5 V.
    AmplitudeSlider->SetPosition(427);
    // Presets and the controls.
    FSliderUpdating = false;
    const std::string presets = PresetFileName();
    // Loaded before the hints and the first refresh, which both read FPresets. Without a program
    // folder the name is empty and the presets stay as they are.
    if (!presets.empty()) LoadPresets(presets, FPresets);
    UpdatePresetHints();
    EnableControls();
    // The keyboard's order: the signal column, the frequency and amplitude
    // groups, symmetry, offset and the output, the widen button, then the
    // keypad area. Each button group that chooses one is a single stop.
    std::vector<TControl*> keys = {rbSine,  rbTriangle, rbSquare,         rbDC,
                                   rbNoise, rbFile,     SweepStartButton, SweepButton};
    keys.insert(keys.end(), MulButtons.begin(), MulButtons.end());
    keys.insert(keys.end(),
                {FrequencySlider, Att0Button, AttMin20Button, AttMin40Button, AmplitudeSlider,
                 DutyCycleSlider, ResetDutyCycle, DCOffsetSlider, ResetOffset, TwoStateSwitch1,
                 ExpandButton, SelectSymBtn, SelectOffsetBtn, SelectAmpBtn, SelectFreqBtn});
    // The keypad in its rows: 7 8 9 back / 4 5 6 C / 1 2 3 Enter / 0 . -.
    for (size_t k : {7u, 8u, 9u, 12u, 4u, 5u, 6u, 14u, 1u, 2u, 3u, 13u, 0u, 10u, 11u})
        keys.push_back(KeypadButtons[k]);
    for (int n = 1; n <= 8; ++n)
        keys.push_back(FPresetButtons[n]);
    keys.insert(keys.end(), {StoreButton, ClearButton, BurstButton, BurstCountEdit,
                             BurstStartButton, TriggeredBox});
    SetKeyOrder(keys);
    // Own taskbar entry.
    SetTaskbarEntry(true);
    // Burst and triggered start only when the instrument has them, and only
    // in the widened window.
    ShowKeypadArea(FExpanded);
    // The first refresh.
    SettingsChanged(this);
}

// Chooses the layout each time the window is shown, since an instrument may have been connected or
// changed in the meantime. The refresh that uses the marks set here follows with the activation.
void TFunctionGenerator::FormShow(TObject*) {
    const TKX520* hw = Driver();
    if (hw && hw->bGeneratorPresent) {
        SetFullFunctions();
        AmplitudeScale[3]->SetVisible(FMaxAmplitude > 10);
        // Widened as it was left, also in an earlier run.
        if (!FExpandedRead) {
            // The stored state is read the first time only. Afterwards FKeepExpanded carries it,
            // which SetExpanded keeps up to date.
            FExpandedRead = true;
            const TLauncherServices* s = LauncherServices();
            if (s && s->asApplicationSetting)
                FKeepExpanded = s->asApplicationSetting->bGeneratorExpanded();
        }
        // SetFullFunctions has just made the window narrow, so the wide state has to be put back
        // after it.
        if (FKeepExpanded) SetExpanded(true);
    } else {
        SetSquareOnly();
    }
    // Marks each area, so that the next refresh rebuilds the whole window and does not rely on
    // what was shown before.
    Settings->bChanged.Fill(true);
    // The texts from the first showing on, also before the window system
    // activates the window (each activation applies them again).
    ApplyLanguageTexts();
}

// The first activation fixes the model, the multiplier and the window's place. Each activation
// then applies the texts, lets the sliders write their values and refreshes, so that a change of
// language or hardware shows when the user comes back to the window.
void TFunctionGenerator::FormActivate(TObject*) {
    UpdateSweepNotice();
    if (FFirstActivation) {
        if (const TKX520* hw = Driver()) FMaxFrequency = static_cast<double>(hw->rGenMaxFrequency);
        // The highest frequency decides which model table applies. The present kind is passed
        // along for the case that the frequency doesn't settle it.
        FGeneratorKind = GeneratorKindFor(FMaxFrequency, FGeneratorKind);
        FMultipliers = GeneratorModel(FGeneratorKind).Multipliers;
        // With a loaded waveform the multiplier index stays as it is. Otherwise the start index
        // depends on the model, since the same index means another factor in another table.
        if (!(Settings->SignalKind() == kKindArbitrary && !Settings->WaveformName().empty()))
            FMultiplierIndex = FGeneratorKind <= 2 ? 3 : 5;
        const TLauncherServices* s = LauncherServices();
        if (s && s->asApplicationSetting) {
            // The place only: the window's layout gives its size.
            TWindowPlacementRec& p = s->asApplicationSetting->GeneratorPlacement();
            TWindowPlacement placement;
            // The saved corner is combined with the current size, so a size from an earlier layout
            // can't stretch the window.
            placement.NormalRect = Bounds(p.Left, p.Top, Width(), Height());
            SetWindowPlacement(Handle(), placement);
            p.bNotApplied = false;
        }
        // Cleared before the refresh below and not set again in FormActivate, so later activations
        // leave the place and the multiplier to the user.
        FFirstActivation = false;
        // The slider still stands where the frequency was placed with the
        // multiplier of before: placed again, the slider handlers below give
        // back the same frequency instead of one of another decade.
        Settings->bChanged[TFuncGenSettings::AreaFrequency] = true;
        SettingsChanged(this);
    }
    ApplyLanguageTexts();
    // These calls go from the sliders to the settings, the opposite way to a refresh. They must
    // follow the placing above, or a slider still standing for the old multiplier would write a
    // wrong frequency.
    FrequencySliderChange(FrequencySlider);
    AmplitudeSliderChange(AmplitudeSlider);
    DCOffsetSliderChange(DCOffsetSlider);
    DutyCycleSliderChange(DutyCycleSlider);
    // Set by hand because the handlers may have written values equal to the old ones, and the
    // refresh goes by the marks.
    Settings->bChanged[TFuncGenSettings::AreaAttenuator] = true;
    Settings->bChanged[TFuncGenSettings::AreaAmplitude] = true;
    Settings->bChanged[TFuncGenSettings::AreaFrequency] = true;
    SettingsChanged(this);
}

void TFunctionGenerator::FormClose(TObject*, TCloseAction&) {
    if (TLauncherServices* s = LauncherServices()) s->InstrumentWindowClosed(dtGenerator);
}

void TFunctionGenerator::FormDestroy(TObject*) {
    const std::string presets = PresetFileName();
    // The counterpart of the loading in FormCreate, with the same file name.
    if (!presets.empty()) SavePresets(presets, FPresets);
}

// Gives an empty string when there are no services or no program folder. Both callers test for
// that and then neither load nor save.
std::string TFunctionGenerator::PresetFileName() {
    const TLauncherServices* s = LauncherServices();
    // The program's own ini file: a file made beside the program would be
    // taken for the program's ini at the next start.
    return s && !s->sProgramDir.empty() ? ProgramIniFileNameIn(s->sProgramDir) : std::string();
}

// Switches the table and the captions together. The multiplier index and the slider are not
// touched, so the shown frequency fits the new table only after a refresh marked for the
// frequency.
void TFunctionGenerator::SetGeneratorKind(uint8_t kind) {
    FGeneratorKind = kind;
    const TGeneratorModel& model = GeneratorModel(kind);
    FMultipliers = model.Multipliers;
    for (size_t i = 0; i < MulButtons.size(); ++i)
        MulButtons[i]->SetCaption(model.Captions[i]);
}

// ------------------------------------------------------------ texts

std::string TFunctionGenerator::VoltText() const {
    return AppT<6469>();
}
std::string TFunctionGenerator::AmplitudeVoltText() const {
    return MenuT<2915>();
}
std::string TFunctionGenerator::HzText() const {
    return AppT<6513>();
}
std::string TFunctionGenerator::PercentText() const {
    return AppT<5237>();
}

// Writes the window's texts in the present language, on showing and on each activation. Captions
// that depend on a state, such as those of the sweep, the burst and the offset group, are worked
// out from that state, so calling it again at any time does no harm to them.
void TFunctionGenerator::ApplyLanguageTexts() {
    // Fonts of the language.
    std::string fontName;
    ProportionalFontName(ProgramLanguage(), fontName);
    Font()->SetName(fontName);
    for (TControl* c :
         std::initializer_list<TControl*>{DutyReadout, OffsetReadout, SymmetryUnit, OffsetUnit,
                                          AmplitudeUnit, FrequencyUnit, TwoStateSwitch1})
        c->Font()->SetName(fontName);
    // Caption and unit labels.
    const TKX520* hw = Driver();
    SetCaption(GeneratorCaption(hw && hw->bGeneratorPresent ? AppT<40322>() : AppT<668>(),
                                hw && hw->sInterface.find("USB") != std::string::npos,
                                hw ? hw->wSerialNumber : 0));
    SymmetryUnit->SetCaption(AppT<40530>());
    OffsetUnit->SetCaption(AppT<40556>());
    AmplitudeUnit->SetCaption(AmplitudeVoltText());
    // The unit carries a prefix that depends on the multiplier or the driver, so ShowFrequency
    // writes it together with the number.
    ShowFrequency();
    // Labels and group captions.
    rbSineLabel->SetCaption(AppT<40348>());
    rbTriangleLabel->SetCaption(AppT<40374>());
    rbSquareLabel->SetCaption(AppT<40400>());
    rbDCLabel->SetCaption(AppT<40426>());
    rbNoiseLabel->SetCaption(AppT<40452>());
    rbFileLabel->SetCaption(AppT<40478>());
    SweepLabel->SetCaption(AppT<40504>());
    FrequencyGroup->SetCaption(MenuT<8521>());
    AmplitudeGroup->SetCaption(AppT<18493>());
    const std::string dB = AppT<6610>();
    Att0Button->SetCaption("0" + dB);
    AttMin20Button->SetCaption("-20" + dB);
    AttMin40Button->SetCaption("-40" + dB);
    SymmetryGroup->SetCaption(AppT<40530>());
    // In the DC kind the group sets the DC level, whether or not the window
    // takes input now (a record of the recorder disables it).
    OffsetGroup->SetCaption(Settings && Settings->SignalKind() == kKindDC ? AppT<40582>()
                                                                          : AppT<40556>());
    ResetDutyCycle->SetCaption(AppT<40660>());
    ResetOffset->SetCaption("0");
    TwoStateSwitch1->SetCaption(AppT<40686>());
    PreSetsGroup->SetCaption(AppT<40608>());
    BurstGroup->SetCaption(AppT<40634>());
    // Select buttons with their accelerators.
    SelectSymBtn->SetCaption("&" + AppT<40530>());
    // FormKeyDown reads the character after the "&" as the button's key. The sign is put in front
    // of the translated word, which makes its first letter the key.
    SelectOffsetBtn->SetCaption("&" + AppT<40556>());
    SelectAmpBtn->SetCaption("&" + AppT<18493>());
    SelectFreqBtn->SetCaption("&" + MenuT<8521>());
    // The keypad's Enter key: the language's OK (a word of its own would
    // not fit the key).
    if (const std::string ok = AppT<6765>(); !ok.empty()) Button_Enter->SetCaption(ok);
    // Sweep start and burst buttons.
    SweepStartButton->SetCaption(SweepSetting->bActive ? MenuT<806>() : MenuT<842>());
    BurstButton->SetCaption(BurstButton->Down() ? MenuT<806>() : MenuT<842>());
    // Offset read-out.
    ShowOffset();
    // Multiplier captions and the expand button's hint.
    const TGeneratorModel& model = GeneratorModel(FGeneratorKind);
    for (size_t i = 0; i < MulButtons.size(); ++i)
        MulButtons[i]->SetCaption(model.Captions[i]);
    ExpandButton->SetHint(AppT<40712>());
}

// ------------------------------------------------------------ layouts

void TFunctionGenerator::SetFullFunctions() {
    FSquareOnly = false;
    TOwnSpeedButton* signal[6] = {rbSine, rbTriangle, rbSquare, rbDC, rbNoise, rbFile};
    TLabel* labels[6] = {rbSineLabel, rbTriangleLabel, rbSquareLabel,
                         rbDCLabel,   rbNoiseLabel,    rbFileLabel};
    for (int k = 0; k < 6; ++k) {
        signal[k]->SetVisible(true);
        labels[k]->SetVisible(true);
        // Six rows, 18 pixels apart, from 8 down to 98. The sweep row continues them at 122.
        signal[k]->SetBounds(88, 8 + 18 * k, 18, 18);
        labels[k]->SetBounds(15, 8 + 18 * k, 70, 15);
    }
    // Among these are the multipliers 0, 1, 2 and 6, the ones that SetSquareOnly hides.
    for (TControl* c : std::initializer_list<TControl*>{
             SweepButton, SweepStartButton, SweepLabel, SymmetryGroup, AmplitudeGroup, OffsetGroup,
             ExpandButton, PreviewImage, MulButtons[0], MulButtons[1], MulButtons[2],
             MulButtons[6]})
        c->SetVisible(true);
    SweepButton->SetBounds(88, 122, 18, 18);
    // The on/off button first, its label between it and the sweep button.
    SweepStartButton->SetBounds(8, 122, 36, 18);
    SweepLabel->SetBounds(48, 124, 38, 15);
    SweepLabel->SetAlignment(taRightJustify);

    DisplayBevel->SetBounds(115, 8, 368, 132);
    DisplayPanel->SetBounds(122, 16, 352, 118);
    PreviewImage->SetBounds(2, 2, 140, 114);
    DutyReadout->SetBounds(209, 5, 75, 19);
    SymmetryUnit->SetBounds(288, 8, 61, 15);
    OffsetReadout->SetBounds(194, 29, 90, 19);
    OffsetUnit->SetBounds(288, 32, 61, 15);
    AmplitudeDisplay->SetBounds(157, 53, 129, 24);
    AmplitudeUnit->SetBounds(288, 58, 61, 22);
    FrequencyDisplay->SetBounds(135, 85, 148, 24);
    FrequencyUnit->SetBounds(288, 90, 61, 22);

    FrequencyGroup->SetBounds(8, 146, 241, 97);
    for (size_t i = 0; i < MulButtons.size(); ++i)
        MulButtons[i]->SetBounds(11 + 31 * static_cast<int>(i), 21, 32, 20);
    FrequencySlider->SetBounds(14, 69, 212, 17);
    AmplitudeGroup->SetBounds(258, 146, 225, 97);
    Att0Button->SetBounds(10, 22, 69, 20);
    AttMin20Button->SetBounds(78, 22, 69, 20);
    AttMin40Button->SetBounds(146, 22, 69, 20);
    AmplitudeSlider->SetBounds(13, 69, 204, 17);

    SymmetryGroup->SetBounds(8, 250, 241, 49);
    DutyCycleSlider->SetBounds(8, 24, 188, 17);
    ResetDutyCycle->SetBounds(204, 24, 28, 17);
    OffsetGroup->SetBounds(259, 250, 175, 49);
    DCOffsetSlider->SetBounds(8, 24, 121, 17);
    ResetOffset->SetBounds(137, 24, 28, 17);
    TwoStateSwitch1->SetBounds(434, 243, 62, 62);

    // The preset and burst groups below are placed from this frame, so moving it moves them along.
    KeypadBevel->SetBounds(495, 8, 178, 93);
    // Rows: 7 8 9 back / 4 5 6 C / 1 2 3 Enter / 0 . -
    static const int lefts[4] = {588, 607, 626, 645};
    static const int tops[4] = {16, 35, 54, 73};
    // The empty places in the last column belong to the Enter key, which is set apart: from 54
    // with a height of 39 it ends at 93, level with the bottom row, 73 + 20.
    TOwnSpeedButton* grid[4][4] = {
        {KeypadButtons[7], KeypadButtons[8], KeypadButtons[9], Button_back},
        {KeypadButtons[4], KeypadButtons[5], KeypadButtons[6], Button_Esc},
        {KeypadButtons[1], KeypadButtons[2], KeypadButtons[3], nullptr},
        {KeypadButtons[0], Button_dot, Button_minus, nullptr}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (grid[r][c]) grid[r][c]->SetBounds(lefts[c], tops[r], 20, 20);
    Button_Enter->SetBounds(645, 54, 20, 39);
    TOwnSpeedButton* select[4] = {SelectSymBtn, SelectOffsetBtn, SelectAmpBtn, SelectFreqBtn};
    for (int k = 0; k < 4; ++k)
        select[k]->SetBounds(503, 16 + 19 * k, 77, 20);

    // With the frame from 8 and 93 high, the presets start at 8 + 93 + 8 = 109, and the burst
    // group in turn at 109 + 66 + 8 = 183.
    const int presetTop = KeypadBevel->Top() + KeypadBevel->Height() + 8;
    PreSetsGroup->SetBounds(KeypadBevel->Left(), presetTop, KeypadBevel->Width(), 66);
    for (int n = 1; n <= 8; ++n)
        if (FPresetButtons[n]) FPresetButtons[n]->SetBounds(20 * n - 12, 16, 21, 21);
    // "store" under button 1, as wide as buttons 1 to 4 together minus 3;
    // "clear" beside it, overlapping by a pixel.
    const int storeWidth = 4 * 21 - 3;
    StoreButton->SetBounds(8, 16 + 21, storeWidth, 21);
    ClearButton->SetBounds(8 + storeWidth - 1, 16 + 21, storeWidth, 21);

    const int burstTop = PreSetsGroup->Top() + PreSetsGroup->Height() + 8;
    BurstGroup->SetBounds(PreSetsGroup->Left(), burstTop, PreSetsGroup->Width(), 46);
    // The width left after four gaps of 8 pixels is cut into four parts: one for each of the two
    // buttons and two for the count edit between them.
    const int w = static_cast<int>(Round((BurstGroup->Width() - 32) / 4.0L));
    BurstButton->SetBounds(8, 16, w, 18);
    BurstCountEdit->SetBounds(8 + w + 8, 16, 2 * w, 18);
    BurstStartButton->SetBounds(8 + w + 8 + 2 * w + 8, 16, w, 18);

    // Only the size is reset; the window stays where the user has it.
    SetBounds(Left(), Top(), kNarrowWidth, 334);
    const TKX520* hw = Driver();
    if (hw && hw->bHasTriggeredGenerator)
        TriggeredBox->SetBounds(BurstGroup->Left(), BurstGroup->Top() + BurstGroup->Height() + 8,
                                TriggeredBox->Width(), TriggeredBox->Height());
    FExpanded = false;
    ShowKeypadArea(false);
    // Placed from the client width, so it has to come after the window has its new size.
    ExpandButton->SetBounds(ClientWidth() - 15, 0, 15, 15);
    ExpandButton->SetCaption(">");
    PlaceScaleLabels(false);
}

// Reduces the window to a square wave of fixed amplitude, for use without a generator in the
// instrument. It works on top of the full layout: read-outs and output switch are moved, the
// unused groups hidden, and the settings put to fixed values at the end.
void TFunctionGenerator::SetSquareOnly() {
    // What the square wave does without.
    for (TControl* c : std::initializer_list<TControl*>{
             rbSine,         rbTriangle,       rbSquare,     rbDC,
             rbNoise,        rbFile,           rbSineLabel,  rbTriangleLabel,
             rbSquareLabel,  rbDCLabel,        rbNoiseLabel, rbFileLabel,
             SweepButton,    SweepStartButton, SweepLabel,   SymmetryGroup,
             AmplitudeGroup, OffsetGroup,      ExpandButton, PreviewImage})
        c->SetVisible(false);
    // The read-outs 100 pixels to the left.
    DutyReadout->SetLeft(109);
    OffsetReadout->SetLeft(94);
    AmplitudeDisplay->SetLeft(57);
    FrequencyDisplay->SetLeft(35);
    for (TLabel* l : {SymmetryUnit, OffsetUnit, AmplitudeUnit, FrequencyUnit})
        l->SetLeft(188);
    // Three multipliers: 100 Hz to 100 kHz with model kind 0.
    for (size_t i : {0u, 1u, 2u, 6u})
        MulButtons[i]->SetVisible(false);
    for (size_t i = 3; i <= 5; ++i) {
        // Three buttons of 74 pixels share the group's width: they start at 11, 85 and 159.
        MulButtons[i]->SetBounds(11 + 74 * static_cast<int>(i - 3), 21, 74, 20);
        MulButtons[i]->SetVisible(true);
    }
    {
        const bool was = FSliderUpdating;
        // Changing the range can move the slider, and its handler would then write another
        // frequency. The flag holds the handler back, and the earlier value is restored in case it
        // was already set.
        FSliderUpdating = true;
        // Again a span of ten to one, but half as high as in the full layout, which fits the scale
        // from 0.1 to 1.
        FrequencySlider->SetParams(FrequencySlider->Position(), 1600, 16000);
        FSliderUpdating = was;
    }
    PlaceScaleLabels(true);
    // Output switch beside the frequency group; the window around them.
    TwoStateSwitch1->SetBounds(FrequencyGroup->Width() + 16, 146, 62, 62);
    // The group's 241, the gap of 16, the switch's 62 and a margin of 8 make 327 pixels. The panel
    // and its frame are sized from this width, so they follow it.
    SetClientWidth(TwoStateSwitch1->Width() + FrequencyGroup->Width() + 16 + 8);
    DisplayBevel->SetBounds(8, 8, ClientWidth() - 16, 132);
    DisplayPanel->SetBounds(16, 16, ClientWidth() - 32, 118);
    SetClientHeight(253);
    // One decimal of the fixed amplitude.
    AmplitudeDisplay->SetNumberOfDigitsAfterSeparator(1);
    // Set before the settings are written: the refreshes those writes cause must already take the
    // square wave's branches in PlaceFrequency and SendToInstrument.
    FSquareOnly = true;
    FExpanded = false;
    ShowKeypadArea(false);
    // The square wave's settings.
    Settings->SetSignalKind(kKindSquare);
    // Each write can refresh the window. The amplitude of 2.5 V is the one that ShowAmplitude
    // shows in this layout.
    Settings->SetFrequency(1000);
    Settings->SetAmplitude(2.5L);
    Settings->SetAttenuator(0);
    Settings->SetDCOffset(0);
    Settings->SetDutyCycle(50);
    Settings->SetOutput(false);
}

// Centres the scale labels over the marks of the two sliders. The places are worked out from the
// sliders' bounds, so it has to be called after a layout has set them.
void TFunctionGenerator::PlaceScaleLabels(bool squareOnly) {
    const int fl = FrequencySlider->Left(), fw = FrequencySlider->Width(),
              fh = FrequencySlider->Height();
    const int top = 50;
    for (size_t i = 0; i < FrequencyScale.size(); ++i) {
        // The values place the labels and the captions name them. They are separate tables in the
        // same order and must be changed together.
        const Extended value = squareOnly ? SquareFrequencyScale[i] : FullFrequencyScale[i];
        const Extended centre =
            squareOnly
                ? ScaleLabelCentre(fl, fw, fh, SquareFrequencySpan, SquareFrequencyOrigin, value)
                : ScaleLabelCentre(fl, fw, fh, FullFrequencySpan, FullFrequencyOrigin, value);
        TLabel* l = FrequencyScale[i];
        l->SetBounds(CentredLabelLeft(centre, kFrequencyLabelWidth), top, kFrequencyLabelWidth, 14);
        if (squareOnly) {
            static const char* const captions[5] = {"0.1", "0.25", "0.5", "0.75", "1"};
            l->SetCaption(captions[i]);
            l->SetVisible(true);
        } else {
            static const char* const captions[5] = {"0.2", "0.5", "1", "1.5", "2"};
            l->SetCaption(captions[i]);
        }
    }
    const int al = AmplitudeSlider->Left(), aw = AmplitudeSlider->Width(),
              ah = AmplitudeSlider->Height();
    for (size_t i = 0; i < AmplitudeScale.size(); ++i) {
        // The qualified name is the table of scale values. The plain name means the window's array
        // of labels, which is called the same.
        const Extended centre =
            ScaleLabelCentre(al, aw, ah, FMaxAmplitude, 0, kardeno::AmplitudeScale[i]);
        AmplitudeScale[i]->SetBounds(CentredLabelLeft(centre, kAmplitudeLabelWidth), top,
                                     kAmplitudeLabelWidth, 14);
    }
}

void TFunctionGenerator::ExpandButtonClick(TObject*) {
    // The state is kept apart from the width: a window manager's frame
    // changes what the window measures.
    SetExpanded(!FExpanded);
    // Widened at the screen's right edge, it moves into the screen.
    KeepOnScreen(this);
}

// Besides the present state it keeps two copies: FKeepExpanded for the next showing, as the
// layouts reset FExpanded, and the application setting for the next run of the program.
void TFunctionGenerator::SetExpanded(bool on) {
    FExpanded = on;
    FKeepExpanded = on;
    if (const TLauncherServices* s = LauncherServices(); s && s->asApplicationSetting)
        s->asApplicationSetting->SetbGeneratorExpanded(on);
    SetWidth(on ? kWideWidth : kNarrowWidth);
    ExpandButton->SetCaption(on ? "<" : ">");
    // The keys W can widen as well as the button, so the keypad is held back here for the square
    // wave layout, which can't use it.
    ShowKeypadArea(on && !FSquareOnly);
}

// Shows or hides the keypad, the select buttons, the presets and the burst controls together.
void TFunctionGenerator::ShowKeypadArea(bool on) {
    // The narrow window reaches a few pixels into the keypad area: hidden
    // there, no cut piece of it shows at the window's right edge.
    for (TControl* c : std::initializer_list<TControl*>{KeypadBevel, SelectSymBtn, SelectOffsetBtn,
                                                        SelectAmpBtn, SelectFreqBtn, PreSetsGroup})
        c->SetVisible(on);
    for (TOwnSpeedButton* b : KeypadButtons)
        b->SetVisible(on);
    const TKX520* hw = Driver();
    // What the instrument has is asked here, so callers need to say only whether the area is open.
    // Without a driver both stay hidden.
    BurstGroup->SetVisible(on && hw && hw->bHasBurst);
    TriggeredBox->SetVisible(on && hw && hw->bHasTriggeredGenerator);
}

// ------------------------------------------------------------ enabling

void TFunctionGenerator::SetGroupState(std::initializer_list<TControl*> controls, bool on) {
    for (TControl* c : controls)
        if (c) c->SetEnabled(on);
}

// Enables or disables what must rest while a value is typed. The select buttons, the keypad and
// the widen button are left out, because an entry needs them or may go on beside them.
void TFunctionGenerator::SetLockable(bool on, bool unlocking) {
    SetGroupState({rbSine, rbTriangle, rbSquare, rbDC, rbNoise, rbFile, SweepButton}, on);
    SetGroupState({FrequencyGroup,  FrequencySlider, AmplitudeGroup,  Att0Button,
                   AttMin20Button,  AttMin40Button,  AmplitudeSlider, SymmetryGroup,
                   DutyCycleSlider, ResetDutyCycle,  OffsetGroup,     ResetOffset,
                   DCOffsetSlider,  TwoStateSwitch1, PreSetsGroup,    StoreButton,
                   ClearButton,     BurstGroup,      BurstButton,     BurstCountEdit},
                  on);
    for (TOwnSpeedButton* b : MulButtons)
        b->SetEnabled(on);
    for (TLabel* l : FrequencyScale)
        l->SetEnabled(on);
    for (TLabel* l : AmplitudeScale)
        l->SetEnabled(on);
    // Unlocking must not enable more than was usable before: the sweep can start only after its
    // dialog was confirmed, and a burst by hand only while the burst button is down.
    SweepStartButton->SetEnabled(on && (!unlocking || FSweepConfigured));
    BurstStartButton->SetEnabled(on && (!unlocking || BurstButton->Down()));
}

// The names of the signal kinds are greyed with their icons here, as a click on a name acts on the
// icon.
void TFunctionGenerator::LockForEntry() {
    SetLockable(false, false);
    SetGroupState({rbSineLabel, rbTriangleLabel, rbSquareLabel, rbDCLabel, rbNoiseLabel,
                   rbFileLabel, SweepLabel},
                  false);
}

// Enables regardless of the signal kind. CommitEntry and CancelEntry therefore mark the kind as
// changed and refresh, so that ConfigureKind can restrict the groups again.
void TFunctionGenerator::UnlockAfterEntry() {
    SetLockable(true, true);
    SetGroupState({rbSineLabel, rbTriangleLabel, rbSquareLabel, rbDCLabel, rbNoiseLabel,
                   rbFileLabel, SweepLabel},
                  true);
}

void TFunctionGenerator::EnableControls() {
    // FormKeyDown tests this flag first, so keys have an effect again from here on.
    FControlsEnabled = true;
    SetLockable(true, true);
    ExpandButton->SetEnabled(true);
    for (TOwnSpeedButton* b : KeypadButtons)
        b->SetEnabled(true);
    SetGroupState({SelectSymBtn, SelectOffsetBtn, SelectAmpBtn, SelectFreqBtn, KeypadBevel}, true);
    // Cancel as an amplitude entry would be: the keypad goes off again, the
    // locked controls come back and the window is refreshed.
    FEntryState = 3;
    SelectBtnClick(Button_Esc);
}

// Takes the window out of use as a whole, with the keypad, the select buttons and the widen button
// that an entry leaves alone. The flag stops the keyboard, which disabled controls alone would not
// do as the form sees the keys first.
void TFunctionGenerator::DisableControls() {
    FControlsEnabled = false;
    SetLockable(false, false);
    ExpandButton->SetEnabled(false);
    for (TOwnSpeedButton* b : KeypadButtons)
        b->SetEnabled(false);
    SetGroupState({SelectSymBtn, SelectOffsetBtn, SelectAmpBtn, SelectFreqBtn}, false);
}

void TFunctionGenerator::SetReadoutColor(TLabel* label, bool on) {
    // The alternate colour has two uses: it dims the read-out of a group that is off, and it is
    // the second colour of a blinking entry.
    label->Font()->SetColor(on ? PanelTextColor : PanelAltTextColor);
}

void TFunctionGenerator::EnableFrequencyGroup(bool on) {
    // The select button belongs to the group: while it is disabled, HandleEntryKey refuses to
    // start an entry for the quantity.
    SetGroupState({FrequencyGroup, FrequencySlider, SelectFreqBtn}, on);
    for (TOwnSpeedButton* b : MulButtons)
        b->SetEnabled(on);
    FrequencyDisplay->SetEnabledColor(on ? PanelTextColor : PanelAltTextColor);
    SetReadoutColor(FrequencyUnit, on);
    FrequencyGroup->Font()->SetColor(on ? clWindowText : clBtnShadow);
}

void TFunctionGenerator::EnableOffsetGroup(bool on) {
    SetGroupState({OffsetGroup, DCOffsetSlider, ResetOffset, SelectOffsetBtn}, on);
    SetReadoutColor(OffsetReadout, on);
    SetReadoutColor(OffsetUnit, on);
    OffsetGroup->Font()->SetColor(on ? clWindowText : clBtnShadow);
}

void TFunctionGenerator::EnableSymmetryGroup(bool on) {
    SetGroupState({SymmetryGroup, DutyCycleSlider, ResetDutyCycle, SelectSymBtn}, on);
    SetReadoutColor(DutyReadout, on);
    SetReadoutColor(SymmetryUnit, on);
    SymmetryGroup->Font()->SetColor(on ? clWindowText : clBtnShadow);
}

// ------------------------------------------------------------ the refresh

TKX520* TFunctionGenerator::Driver() const {
    const TLauncherServices* s = LauncherServices();
    return s ? s->Hardware : nullptr;
}

// True implies that there is a driver, and FrequencySliderChange relies on this when it uses the
// driver without a test of its own.
bool TFunctionGenerator::LongMemory() const {
    const TKX520* hw = Driver();
    return hw && hw->bArbLongWave;
}

// While the program starts, the answer is no, and SendToInstrument then leaves the instrument
// alone. The same holds without services.
bool TFunctionGenerator::StartupDone() const {
    const TLauncherServices* s = LauncherServices();
    return s && !s->bStartingUp;
}

TOwnSpeedButton* TFunctionGenerator::SignalButton(uint8_t kind) const {
    switch (kind) {
    case kKindSine:
        return rbSine;
    case kKindTriangle:
        return rbTriangle;
    case kKindSquare:
        return rbSquare;
    case kKindDC:
        return rbDC;
    case kKindNoise:
        return rbNoise;
    case kKindArbitrary:
        return rbFile;
    default:
        return nullptr;
    }
}

// The refresh, called by the settings after a change and by the commands directly. It can be
// entered again from inside, as sliders and driver values write back into the settings, and the
// depth counts how far.
void TFunctionGenerator::SettingsChanged(TObject*) {
    ++FRefreshDepth;
    // Keeps the greatest depth reached, a measure of how far the writes back go.
    FDeepestRefresh = std::max(FDeepestRefresh, FRefreshDepth);
    try {
        RunSettingsChanged();
    } catch (...) {
        // The count must come down on an error as well, or later refreshes would seem nested. The
        // error itself is passed on.
        --FRefreshDepth;
        throw;
    }
    --FRefreshDepth;
}

// The settings report here that switching the output on was refused. The request is cleared at
// once, and a message is posted instead of opening the box on the spot, so the refresh can finish
// first. One message is under way at most: FRefusedPosted stays set until WndProc takes it.
void TFunctionGenerator::CheckRefusedOutput() {
    if (!Settings->OutputOnRefused) return;
    Settings->OutputOnRefused = false;
    if (FRefusedPosted) return;
    FRefusedPosted = true;
    PostMessage(Handle(), FRefusedMessage);
}

void TFunctionGenerator::WndProc(TMessage& Message) {
    // While a value is typed, Enter commits it (FormKeyDown), whatever the
    // keyboard's mark is on.
    if (Message.Msg == CM_DIALOGKEY && Message.WParam == VK_RETURN && FEntryState != 0) {
        // Swallowed here, so that no button with the focus or the mark takes the Enter key as a
        // click.
        Message.Result = 0;
        return;
    }
    if (FRefusedMessage != 0 && Message.Msg == FRefusedMessage) {
        // A measurement being opened would keep its progress window over the
        // box and wait for it: the box comes once the opening has ended.
        if (TFileOperation::Running()) {
            // The function keeps the window handle and the message number by value and not the
            // form, so it doesn't depend on the form still being there. FRefusedPosted stays set
            // meanwhile, and no second message is added.
            TFileOperation::AfterRunning(
                [handle = Handle(), msg = FRefusedMessage] { PostMessage(handle, msg); });
            return;
        }
        // Cleared before the box opens, so a refusal that comes while it is up can be reported in
        // its turn.
        FRefusedPosted = false;
        // Switched on since by what the program kept from its last run: the
        // output is as the file asked, and there is nothing to tell.
        if (Settings->Output()) return;
        Application.MessageBox(AppT<42619>(), Application.Title(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    TForm::WndProc(Message);
}

// Brings window and instrument to the state of the settings, area by area. The marks are read
// through a reference: a nested refresh clears them, and the later steps here then skip what it
// has already done.
void TFunctionGenerator::RunSettingsChanged() {
    using S = TFuncGenSettings;
    // The live marks, not a copy, so each test below sees what nested refreshes have left.
    auto& changed = Settings->bChanged;
    CheckRefusedOutput();
    // A refresh cancels an entry in progress.
    if (FEntryState != 0) HandleEntryKey(kKeyEsc, 0);
    // The frequency slider's range.
    const bool longMemory = Settings->SignalKind() == kKindArbitrary && LongMemory();
    if (!FSquareOnly) {
        const bool was = FSliderUpdating;
        if (longMemory) {
            // The position is now an index into the clock steps, counted from 0, which is why the
            // last one is the count less 1.
            FrequencySlider->SetParams(FrequencySlider->Position(), 0, LongMemoryClockCount - 1);
            FrequencyScale[4]->SetCaption("50 MHz");
            FrequencyScale[2]->SetCaption("625 kHz");
            FrequencyScale[0]->SetCaption("38.1 Hz");
            FrequencyScale[1]->SetVisible(false);
            FrequencyScale[3]->SetVisible(false);
            for (TOwnSpeedButton* b : MulButtons)
                b->SetVisible(false);
        } else {
            const TGeneratorModel& model = GeneratorModel(FGeneratorKind);
            if (model.SetsSliderRange) {
                // Re-ranging moves no frequency.
                FSliderUpdating = true;
                FrequencySlider->SetMax(model.SliderMax);
                FrequencySlider->SetMin(model.SliderMin);
                // Put back to what it was and not simply to false: this refresh may run inside
                // FrequencySliderChange, which still holds the flag.
                FSliderUpdating = was;
                FrequencyScale[4]->SetCaption(model.RightLabel);
                FrequencyScale[2]->SetCaption(model.MiddleLabel);
                FrequencyScale[0]->SetCaption(model.LeftLabel);
                // The model names three points of the scale, so the two labels between them are
                // hidden.
                FrequencyScale[1]->SetVisible(false);
                FrequencyScale[3]->SetVisible(false);
            }
            for (TOwnSpeedButton* b : MulButtons)
                b->SetVisible(true);
        }
    }
    // The groups of the signal kind.
    if (changed[S::AreaKind]) ConfigureKind();
    // Frequency.
    if (changed[S::AreaFrequency]) PlaceFrequency();
    // The offset slider before the amplitude: the amplitude slider's handler
    // reads the offset back from it, and would take the one of before.
    if (changed[S::AreaOffset]) PlaceOffsetSlider();
    // Amplitude and attenuator.
    if (changed[S::AreaAttenuator] || changed[S::AreaAmplitude]) ShowAmplitudeChange();
    // Offset.
    if (changed[S::AreaOffset]) ShowOffsetChange();
    // Duty cycle.
    if (changed[S::AreaDutyCycle]) {
        // DutyCycleSliderChange divides the position by ten, so 25 % belongs to position 250. The
        // slider's limits are passed along to keep the place inside them.
        DutyCycleSlider->SetPosition(DutySliderPosition(
            Settings->DutyCycle(), DutyCycleSlider->Min(), DutyCycleSlider->Max()));
        ShowDutyCycle();
    }
    // The preview, unless only the frequency changed.
    if (changed[S::AreaKind] || changed[S::AreaAmplitude] || changed[S::AreaAttenuator] ||
        changed[S::AreaOffset] || changed[S::AreaDutyCycle])
        DrawPreview();
    // The output switch (its event writes the same value back).
    TwoStateSwitch1->SetpOn(Settings->Output());
    // The instrument.
    SendToInstrument();
    // Preset buttons.
    UpdatePresetButtons();
    // The six marks; the output's stays.
    for (int area : {S::AreaKind, S::AreaFrequency, S::AreaAmplitude, S::AreaAttenuator,
                     S::AreaOffset, S::AreaDutyCycle})
        changed[area] = false;
}

// Enables the groups the signal kind can use, gives the offset slider the range that fits and
// presses the kind's button. It is also what puts the groups right after an entry has unlocked
// everything.
void TFunctionGenerator::ConfigureKind() {
    const uint8_t kind = Settings->SignalKind();
    const int h = FOffsetHalfRange;
    auto range = [&](int lo, int hi) {
        // The position is fitted to the new range before both are set. Going to DC, -500 becomes
        // -1 and 700 becomes 0, so the sign of the offset lives on as the polarity.
        DCOffsetSlider->SetParams(std::clamp(DCOffsetSlider->Position(), lo, hi), lo, hi);
    };
    switch (kind) {
    case kKindSine:
    case kKindTriangle:
    case kKindSquare:
        EnableFrequencyGroup(true);
        EnableOffsetGroup(true);
        EnableSymmetryGroup(true);
        range(-h, h);
        OffsetGroup->SetCaption(AppT<40556>());
        break;
    case kKindDC:
        EnableFrequencyGroup(false);
        // The group goes off as a whole, which also dims the read-out and disables its reset and
        // select buttons. Then the frame and the slider alone are enabled again.
        EnableOffsetGroup(false);
        // The offset slider is the polarity switch: -1 negative, 0 positive.
        OffsetGroup->SetEnabled(true);
        DCOffsetSlider->SetEnabled(true);
        EnableSymmetryGroup(false);
        range(-1, 0);
        OffsetGroup->SetCaption(AppT<40582>());
        break;
    case kKindNoise:
    case kKindArbitrary:
        EnableFrequencyGroup(true);
        EnableOffsetGroup(false);
        EnableSymmetryGroup(false);
        // The offset can't be set for these kinds, but the slider gets its full range back, as it
        // may still have the two positions of DC.
        range(-h, h);
        OffsetGroup->SetCaption(AppT<40556>());
        break;
    default:
        break;
    }
    // An unknown kind has no button, and the one pressed before stays down.
    if (TOwnSpeedButton* b = SignalButton(kind)) b->SetDown(true);
}

// Finds the multiplier and slider position for the frequency in the settings, the reverse of
// FrequencySliderChange.
void TFunctionGenerator::PlaceFrequency() {
    const Extended f = Settings->Frequency();
    if (Settings->SignalKind() == kKindArbitrary && LongMemory()) {
        FrequencySlider->SetPosition(LongMemoryClockIndex(f));
        return;
    }
    if (FSquareOnly) {
        FMultiplierIndex = SquareOnlyMultiplierIndex(f, FMultiplierIndex);
    } else {
        // The qualified name calls the free function that does the arithmetic, not this method. It
        // is given the present index along with the model's table and the slider's range.
        const TFrequencyPlacement p =
            kardeno::PlaceFrequency(f, FMultipliers, FGeneratorKind, FrequencySlider->Min(),
                                    FrequencySlider->Max(), FMultiplierIndex);
        // Stored before the frequency may be written back, because the nested refresh starts from
        // this index.
        FMultiplierIndex = p.Index;
        // Clamping notifies: the nested refresh places the clamped value.
        if (p.Clamped) Settings->SetFrequency(p.Frequency);
    }
    // Read again, since clamping above may have changed the setting.
    const Extended now = Settings->Frequency();
    // With a multiplier of 1000, 1500 Hz stands at 1.5 times FrequencySliderSteps, and the handler
    // gets 1500 Hz back from that position.
    FrequencySlider->SetPosition(
        SliderPosition(now * FrequencySliderSteps / FMultipliers[FMultiplierIndex],
                       FrequencySlider->Min(), FrequencySlider->Max()));
    MulButtons[FMultiplierIndex]->SetDown(true);
    ShowFrequency();
}

void TFunctionGenerator::ShowAmplitudeChange() {
    // The two sides can lead: after a typed amplitude the slider is already placed and the setting
    // is taken from it, otherwise the slider is placed from the setting. The flag is cleared after
    // the call, so a refresh nested in it still goes the same way.
    if (FAmplitudeFromSlider) {
        AmplitudeSliderChange(AmplitudeSlider);
        FAmplitudeFromSlider = false;
    } else {
        const uint8_t att = std::min<uint8_t>(Settings->Attenuator(), 2);
        // The factor undoes the attenuation for the slider: 0.5 V at -20 dB stands at the same
        // place as 5 V at 0 dB.
        AmplitudeSlider->SetPosition(AmplitudeSliderPosition(
            FAttenuationFactors[att], Settings->Amplitude(), FStepsPerVolt, FAmpSliderMax));
    }
    TOwnSpeedButton* att[3] = {Att0Button, AttMin20Button, AttMin40Button};
    att[std::min<uint8_t>(Settings->Attenuator(), 2)]->SetDown(true);
    ShowAmplitude();
}

void TFunctionGenerator::PlaceOffsetSlider() {
    if (Settings->SignalKind() == kKindDC) {
        // In the DC kind the level is the amplitude with a sign, so a level equal to the amplitude
        // is positive and another one negative. A level of 0 tells no polarity and leaves the
        // slider alone.
        const Extended o = Settings->DCOffset();
        // -1 negative, 0 positive (a position of +1 is held at 0).
        if (o != 0) DCOffsetSlider->SetPosition(o != Settings->Amplitude() ? -1 : 1);
        return;
    }
    const uint8_t att = std::min<uint8_t>(Settings->Attenuator(), 2);
    // With 2048 steps for 12 V, an offset of 0.6 V at -20 dB gives 10 * 0.6 * 2048 / 12 = 1024,
    // the middle of the positive half.
    DCOffsetSlider->SetPosition(SliderPosition(static_cast<Extended>(FAttenuationFactors[att]) *
                                                   Settings->DCOffset() * DCOffsetSlider->Max() /
                                                   FMaxAmplitude,
                                               DCOffsetSlider->Min(), DCOffsetSlider->Max()));
}

void TFunctionGenerator::ShowOffsetChange() {
    // Placed a second time, because the amplitude step between the two calls can have changed what
    // the position has to be.
    PlaceOffsetSlider();
    std::string text;
    if (Settings->SignalKind() == kKindDC) {
        if (Settings->DCOffset() != 0) ShowAmplitude();
        // The DC level is shown by the amplitude read-out with its sign, so the offset reads zero
        // here.
        text = FloatToFixed(4, 0);
    } else {
        text = FloatToFixed(4, Settings->DCOffset());
    }
    OffsetReadout->SetCaption(" " + text + " " + VoltText());
}

// Passes the settings to the driver at the end of each refresh. Nothing is sent before an
// instrument has been found or while the program starts up.
void TFunctionGenerator::SendToInstrument() {
    TKX520* hw = Driver();
    if (!hw || !hw->bInstrumentFound || !StartupDone()) return;
    if (FSquareOnly) {
        // This layout has one call for everything: the frequency, or 0 for an output that is off.
        hw->PresetGenerator(Settings->Output() ? Settings->Frequency() : 0);
        return;
    }
    hw->SetGeneratorAmplitude(Settings->Amplitude());
    // Arbitrary waveforms in long memory get their clock from FrequencySliderChange. Sending the
    // setting's frequency here would overwrite it.
    if (!(Settings->SignalKind() == kKindArbitrary && hw->bArbLongWave)) {
        hw->SetGeneratorFrequency(Settings->Frequency());
        // The settings take the frequency the hardware produces (may
        // refresh, nested), unless it lies beyond the model's limits: the
        // refresh would put the limit back, the driver make the same value
        // of it again, and so on without end.
        const Extended produced = hw->rGenFrequency;
        const TGeneratorModel& model = GeneratorModel(FGeneratorKind);
        if (!(model.HasFrequencyLimits &&
              (produced < model.LowestFrequency || produced > model.HighestFrequency)))
            Settings->SetFrequency(produced);
    }
    hw->SetGeneratorSignalType(Settings->SignalKind());
    hw->SetGeneratorOffset(Settings->DCOffset());
    // The settings hold percent and the driver takes a fraction: 50 becomes 0.5.
    hw->SetGeneratorDutyCycle(Settings->DutyCycle() / 100);
    // The output goes last, after amplitude, frequency, signal, offset and duty cycle are in
    // place.
    hw->SetGeneratorOutput(Settings->Output());
}

// A preset button is down while the settings equal its preset, so moving a slider releases it and
// coming back presses it again.
void TFunctionGenerator::UpdatePresetButtons() {
    // Refreshes can come before FormCreate has made the buttons. The first one stands for all
    // eight, as they are made together.
    if (!FPresetButtons[1]) return;
    StoreButton->SetEnabled(false);
    ClearButton->SetEnabled(false);
    for (int n = 1; n <= 8; ++n) {
        TOwnSpeedButton* b = FPresetButtons[n];
        const TGeneratorPreset& p = FPresets[n];
        b->SetEnabled(p.Used);
        if (p.Used) b->SetDown(PresetMatches(p, *Settings));
    }
    // Storing needs a free place and clearing a pressed button. Both were switched off above, and
    // one match is enough to switch them on.
    for (int n = 1; n <= 8; ++n) {
        if (!FPresets[n].Used) StoreButton->SetEnabled(true);
        if (FPresetButtons[n]->Down()) ClearButton->SetEnabled(true);
    }
    // A pressed button means the present settings are already stored, so clearing is offered and
    // storing is not.
    if (ClearButton->Enabled()) StoreButton->SetEnabled(false);
}

void TFunctionGenerator::UpdatePresetHints() {
    if (!FPresetButtons[1]) return;
    TPresetHintTexts t;
    // Five names in the order of the kinds 0 to 4, without the arbitrary kind.
    t.KindNames = {AppT<40348>(), AppT<40374>(), AppT<40400>(), AppT<40426>(), AppT<40452>()};
    t.Amplitude = AppT<18493>();
    t.Frequency = MenuT<8521>();
    t.Offset = AppT<40556>();
    t.Symmetry = AppT<40530>();
    t.Volt = VoltText();
    t.Hz = HzText();
    t.Percent = PercentText();
    // An empty preset is passed over and its button keeps the hint it has.
    for (int n = 1; n <= 8; ++n)
        if (FPresets[n].Used) FPresetButtons[n]->SetHint(PresetHint(FPresets[n], t));
}

// ------------------------------------------------------------ preview

void TFunctionGenerator::UpdatePreview() {
    const uint8_t kind = Settings->SignalKind();
    if (kind > 4) return;
    TPreviewInput in;
    in.Kind = kind;
    in.DutyCycle = Settings->DutyCycle();
    in.OffsetParam = PreviewOffsetParam(DCOffsetSlider->Max(), DCOffsetSlider->Position());
    in.AmpParam = PreviewAmpParam(Settings->Amplitude());
    in.Attenuator = Settings->Attenuator();
    in.SquareOnly = FSquareOnly;
    // In the DC kind any position but 0 means negative. For the other kinds the same test merely
    // says that there is an offset.
    in.NegativeDC = DCOffsetSlider->Position() != 0;
    in.ImageHeight = PreviewImage->Height();
    FPreview = ComputePreview(in);
}

// Draws the read-out panel's picture: the curve of a computed kind, or the name of the file for an
// arbitrary waveform.
void TFunctionGenerator::DrawPreview() {
    TCanvas* c = PreviewImage->Canvas();
    const TRect all(0, 0, PreviewImage->Width(), PreviewImage->Height());
    if (Settings->SignalKind() == kKindArbitrary) {
        c->Brush->Color = PanelBackColor;
        c->Brush->Style = bsSolid;
        c->FillRect(all);
        const std::string name = FileNamePart(FFileName);
        c->Font->Assign(*Font());
        c->Font->SetColor(PanelTextColor);
        const TSize size = c->TextExtent(name);
        // Centred both ways: in a picture 140 wide, a name of 60 pixels starts at 40. A name wider
        // than the picture starts left of it and is cut at both ends.
        c->TextOut((all.Right - size.cx) / 2, (all.Bottom - size.cy) / 2, name);
        return;
    }
    UpdatePreview();
    c->Brush->Color = PanelBackColor;
    c->Brush->Style = bsSolid;
    c->FillRect(all);
    // Each value becomes one point, moved 5 pixels to the right and 6 down to keep a margin: index
    // 10 with the value 40 lies at 15, 46.
    std::vector<TPoint> points;
    points.reserve(PreviewPoints);
    points.push_back(TPoint(5, FPreview[1] + 6));
    for (int i = 1; i < PreviewPoints; ++i)
        points.push_back(TPoint(i + 5, FPreview[static_cast<size_t>(i)] + 6));
    c->Pen->Color = PanelTextColor;
    c->Pen->Style = psSolid;
    c->Pen->Width = 1;
    c->Polyline(points);
}

// ------------------------------------------------------------ sliders

void TFunctionGenerator::FrequencySliderChange(TObject*) {
    if (Settings->SignalKind() == kKindArbitrary && LongMemory()) {
        TKX520* hw = Driver();
        hw->SetGeneratorFrequency(LongMemoryClock(FrequencySlider->Position()));
        // Shown is what the driver reports after the call, not the clock that was asked for.
        const Extended f = hw->rGenFrequency;
        std::string prefix;
        int decimals = 3;
        Extended v = f;
        // The unit changes at 200 kHz and 2 kHz: 50000000 shows as 50.0000 MHz, 150000 as 150.000
        // kHz, and 1999 stays in Hz.
        if (f >= 200000) {
            v = f / 1000000;
            decimals = 4;
            prefix = "M";
        } else if (f >= 2000) {
            v = f / 1000;
            prefix = "k";
        }
        FrequencyDisplay->SetNumberOfDigitsAfterSeparator(decimals);
        FrequencyDisplay->SetValue(v);
        FrequencyUnit->SetCaption((prefix + HzText()).substr(0, 4));
        return;
    }
    // A refresh started by the write below places the slider again and comes back here. The flag
    // ends that circle, so the frequency just written isn't replaced by one rounded to a slider
    // step.
    if (FSliderUpdating) return;
    FSliderUpdating = true;
    try {
        Settings->SetFrequency(FrequencySlider->Position() / FrequencySliderSteps *
                               FMultipliers[FMultiplierIndex]);
    } catch (...) {
        // Without this an error would leave the flag set, and the slider would have no effect from
        // then on.
        FSliderUpdating = false;
        throw;
    }
    FSliderUpdating = false;
}

// Turns the slider's position into an amplitude for the present attenuator, then has the offset
// handler run, as the DC level depends on the amplitude.
void TFunctionGenerator::AmplitudeSliderChange(TObject*) {
    const bool dc = Settings->SignalKind() == kKindDC;
    {
        const bool was = Settings->Notify();
        // In the DC kind the amplitude and the level must change together. A refresh between the
        // two would find a level unequal to the amplitude, and PlaceOffsetSlider would take that
        // for the negative polarity.
        if (dc) Settings->SetNotify(false);
        const uint8_t att = std::min<uint8_t>(Settings->Attenuator(), 2);
        // Position 427 at 85.33 steps per volt is about 5 V at 0 dB and about 0.5 V at -20 dB.
        Extended a = AmplitudeSlider->Position() / FStepsPerVolt / FAttenuationFactors[att];
        // A scale of 0 steps or 0 volts would give no usable number, and 0 is written instead.
        if (!std::isfinite(a)) a = 0;
        Settings->SetAmplitude(a);
        // Restores the earlier state, so a pause set by a caller stays in force.
        if (dc) Settings->SetNotify(was);
    }
    // The DC level follows the amplitude with its polarity.
    DCOffsetSliderChange(DCOffsetSlider);
}

void TFunctionGenerator::DCOffsetSliderChange(TObject*) {
    if (Settings->SignalKind() == kKindDC) {
        // The position is only a sign here: -1 gives the negative amplitude and the rest the
        // positive one.
        Settings->SetDCOffset(DCOffsetSlider->Position() == -1 ? -Settings->Amplitude()
                                                               : Settings->Amplitude());
        return;
    }
    const int max = DCOffsetSlider->Max();
    // The range is -1 to 0 while it still belongs to DC, so right after a change of kind the upper
    // end can be 0. Nothing is written then, which also avoids dividing by it.
    if (max == 0) return;
    const uint8_t att = std::min<uint8_t>(Settings->Attenuator(), 2);
    // Position 1024 of 2048 at 12 V is 6 V at 0 dB, 0.6 V at -20 dB and 0.06 V at -40 dB.
    const Extended o = static_cast<Extended>(DCOffsetSlider->Position()) / max * FMaxAmplitude /
                       FAttenuationFactors[att];
    if (std::isfinite(o)) Settings->SetDCOffset(o);
}

void TFunctionGenerator::DutyCycleSliderChange(TObject*) {
    Settings->SetDutyCycle(DutyCycleSlider->Position() / 10.0L);
}

// ------------------------------------------------------------ read-outs

void TFunctionGenerator::ShowFrequency() {
    Extended v = Settings->Frequency();
    int decimals = 3;
    std::string prefix;
    const TKX520* hw = Driver();
    const bool fromDriver = hw && (SweepSetting->bActive ||
                                   (Settings->SignalKind() == kKindArbitrary && hw->bArbLongWave));
    if (fromDriver) {
        v = hw->rGenFrequency;
        // The driver's value can be anywhere in the range, so here the size of the number chooses
        // the prefix, with the same limits as in FrequencySliderChange.
        if (v >= 200000) {
            v /= 1000000;
            decimals = 4;
            prefix = "M";
        } else if (v >= 2000) {
            v /= 1000;
            prefix = "k";
        } else if (SweepSetting->bActive && FGeneratorKind == 3 && v < 1) {
            v *= 1000;
            prefix = "m";
        }
    } else {
        // The multiplier chooses the prefix and not the number, so the unit stays the same over
        // the slider's whole travel. The index means another factor in each model, hence the cases
        // by model.
        const uint8_t i = FMultiplierIndex;
        switch (FGeneratorKind) {
        case 0:
            // For model 0 the value 15000 at index 4 shows as 15.000 with the prefix k, and
            // 1500000 at index 6 as 1.5000 with M.
            if (i >= 6) {
                v /= 1000000;
                decimals = 4;
                prefix = "M";
            } else if (i >= 4) {
                v /= 1000;
                prefix = "k";
            }
            break;
        case 1:
        case 2:
            if (i >= 5) {
                v /= 1000000;
                prefix = "M";
            } else if (i >= 3) {
                v /= 1000;
                prefix = "k";
            }
            break;
        case 3:
            // Low multipliers of this model show thousandths: 0.25 becomes 250.000 with the prefix
            // m.
            if (i <= 2) {
                v *= 1000;
                prefix = "m";
            } else if (i >= 6) {
                v /= 1000;
                prefix = "k";
            }
            break;
        case 4:
            if (i <= 2) {
                v *= 1000;
                prefix = "m";
            }
            break;
        default:
            break;
        }
    }
    FrequencyDisplay->SetNumberOfDigitsAfterSeparator(decimals);
    FrequencyDisplay->SetValue(v);
    // The prefix and the unit together are cut to four characters, which "MHz" and "kHz" do not
    // reach.
    FrequencyUnit->SetCaption((prefix + HzText()).substr(0, 4));
}

void TFunctionGenerator::ShowAmplitude() {
    // The amplitude is fixed in this layout, so the settings are not asked.
    if (FSquareOnly) {
        AmplitudeDisplay->SetNumberOfDigitsAfterSeparator(1);
        AmplitudeDisplay->SetValue(2.5L);
        AmplitudeUnit->SetCaption(AmplitudeVoltText());
        return;
    }
    Extended v = Settings->Amplitude();
    int decimals = 3;
    std::string unit = AmplitudeVoltText();
    // The number of decimals follows the attenuator, which keeps the slider's fine steps visible:
    // 12 V shows as 12.000 V at 0 dB, 1.2 V as 1.2000 V at -20 dB, and 0.12 V as 120.00 mV at -40
    // dB.
    switch (Settings->Attenuator()) {
    case 1:
        decimals = 4;
        break;
    case 2:
        decimals = 2;
        v *= 1000;
        unit = ("m" + unit).substr(0, 36);
        break;
    default:
        break;
    }
    // In the DC kind the amplitude read-out shows the level, so it carries the minus sign of the
    // polarity slider.
    if (Settings->SignalKind() == kKindDC && DCOffsetSlider->Position() == -1) v = -v;
    AmplitudeDisplay->SetNumberOfDigitsAfterSeparator(decimals);
    AmplitudeDisplay->SetValue(v);
    AmplitudeUnit->SetCaption(unit);
}

void TFunctionGenerator::ShowOffset() {
    OffsetReadout->SetCaption(" " + FloatToFixed(4, Settings->DCOffset()) + " " + VoltText());
}

void TFunctionGenerator::ShowDutyCycle() {
    DutyReadout->SetCaption(" " + FloatToFixed(1, Settings->DutyCycle()) + PercentText());
}

} // namespace kardeno
