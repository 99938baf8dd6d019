/*
 * Builds the sweep dialog and keeps its edits, its Dlg fields and the spectrum's settings in step.
 * Writing an edit runs its change handler, which copies the value to the matching Dlg field, so
 * code that fills the edits changes the fields too. In spectrum mode (DlgSweepMode 0) the values
 * come from the spectrum's display and the edits are locked; in manual mode (1) a new stop
 * frequency instead retunes the spectrum to the sweep. The step either follows the bin spacing or
 * is typed, a choice kept in the generator's sweep settings.
 */
#include "instruments/generator/sweepset.h"

#include "components/numedit.h"
#include "components/sweep.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/generator/generator.h"
#include "instruments/generator/sweepmath.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/peers.h"
#include "menucore/menucore.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

// Set at the end of the constructor and cleared by the destructor, so it is null while no dialog
// exists.
TSweepSetDlg* SweepSetDlg = nullptr;

namespace {

// Gives an empty text when the launcher's services or its texts are absent, so captions can be set
// without a test at each call.
template <int32_t Offset> std::string AppT() {
    const TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->AppText<Offset>() : std::string();
}

TLanguage ProgramLanguage() {
    const TLauncherServices* s = LauncherServices();
    return s && s->asApplicationSetting ? s->asApplicationSetting->lAppLanguage() : lEnglish;
}

// Owner and parent are separate because the controls inside GroupBox1 are still owned by the form.
TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                 int width) {
    TLabel* l = NewChild<TLabel>(owner, parent, name);
    l->SetBounds(left, top, width, 15);
    return l;
}

// The number edits show a frequency with three decimals, more below 1 Hz
// (SweepFrequencyDecimals); they are as wide as the longest of those texts
// (2 MHz) with room to spare.
constexpr int kEditLeft = 122;
constexpr int kEditWidth = 150;
// Derived from the edit's bounds so that a wider edit pushes the unit along: 122 + 150 + 6 = 278,
// and a 40 wide unit ends at 318, inside the 328 of GroupBox1.
constexpr int kUnitLeft = kEditLeft + kEditWidth + 6;

// The maximum of 2000000 is a starting value: FormActivate replaces it for start and stop with the
// instrument's own limit, while the step edit keeps it.
TNumberEdit* NewEdit(TComponent* owner, TWinControl* parent, const char* name, int top) {
    TNumberEdit* e = NewChild<TNumberEdit>(owner, parent, name);
    e->SetTypeOfNumber(tnExtended);
    e->SetNumberOfDigits(0);
    e->SetWhenInvalidNumber(tnNearestRange);
    e->SetMinValue(0);
    e->SetMaxValue(2000000);
    e->SetBounds(kEditLeft, top, kEditWidth, 21);
    return e;
}

} // namespace

TSweepSetDlg::TSweepSetDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("SweepSetDlg");
    SetBorderStyle(bsDialog);
    SetPosition(poDesigned);
    SetClientWidth(344);
    SetClientHeight(250);
    Font()->SetName("Arial");
    Font()->SetHeight(-12);
    TitleLabel = NewLabel(this, this, "TitleLabel", 8, 8, 328);
    TitleLabel->SetAutoSize(true);
    rbSpectrum = NewChild<TRadioButton>(this, this, "rbSpectrum");
    rbSpectrum->SetBounds(16, 32, 312, 17);
    rbManual = NewChild<TRadioButton>(this, this, "rbManual");
    rbManual->SetBounds(16, 52, 312, 17);
    GroupBox1 = NewChild<TGroupBox>(this, this, "GroupBox1");
    GroupBox1->SetBounds(8, 76, 328, 132);
    StartLabel = NewLabel(this, GroupBox1, "StartLabel", 8, 22, kEditLeft - 12);
    StopLabel = NewLabel(this, GroupBox1, "StopLabel", 8, 50, kEditLeft - 12);
    StepLabel = NewLabel(this, GroupBox1, "StepLabel", 8, 78, kEditLeft - 12);
    StartFreqEdit = NewEdit(this, GroupBox1, "StartFreqEdit", 18);
    StopFreqEdit = NewEdit(this, GroupBox1, "StopFreqEdit", 46);
    FreqStepEdit = NewEdit(this, GroupBox1, "FreqStepEdit", 74);
    StartUnit = NewLabel(this, GroupBox1, "StartUnit", kUnitLeft, 22, 40);
    StopUnit = NewLabel(this, GroupBox1, "StopUnit", kUnitLeft, 50, 40);
    StepUnit = NewLabel(this, GroupBox1, "StepUnit", kUnitLeft, 78, 40);
    cbStepRelation = NewChild<TCheckBox>(this, GroupBox1, "cbStepRelation");
    cbStepRelation->SetBounds(8, 104, 312, 17);
    rbTime = NewChild<TRadioButton>(this, GroupBox1, "rbTime");
    rbTime->SetVisible(false);
    TimeEdit = NewEdit(this, GroupBox1, "TimeEdit", 102);
    // TimeEdit starts hidden because it takes the strip from 102 to 123, where cbStepRelation lies
    // from 104 to 121; the two cannot be shown together.
    TimeEdit->SetVisible(false);
    TimeUnit = NewLabel(this, GroupBox1, "TimeUnit", kUnitLeft, 106, 40);
    TimeUnit->SetVisible(false);
    OKBtn = NewChild<TButton>(this, this, "OKBtn");
    OKBtn->SetBounds(84, 216, 75, 25);
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetDefault(true);
    CancelBtn = NewChild<TButton>(this, this, "CancelBtn");
    CancelBtn->SetBounds(184, 216, 75, 25);
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetCancel(true);
    // The first check states are set before any handler is attached, so they neither read the
    // spectrum nor touch the generator's sweep settings during construction.
    rbManual->SetChecked(true);
    // The step follows the spectrum's bins unless the user unticks it.
    cbStepRelation->SetChecked(true);

    // Both radio buttons share one handler, which ignores the sender and looks at rbSpectrum's
    // state.
    rbSpectrum->OnClick = [this](TObject* s) { rbSpectrumClick(s); };
    rbManual->OnClick = [this](TObject* s) { rbSpectrumClick(s); };
    cbStepRelation->OnClick = [this](TObject* s) { cbStepRelationClick(s); };
    StartFreqEdit->OnChange = [this](TObject* s) { StartFreqEditChange(s); };
    StopFreqEdit->OnChange = [this](TObject* s) { StopFreqEditChange(s); };
    FreqStepEdit->OnChange = [this](TObject* s) { FreqStepEditChange(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    SweepSetDlg = this;
}

TSweepSetDlg::~TSweepSetDlg() {
    // The test leaves the pointer alone when a dialog created later has already taken it over.
    if (SweepSetDlg == this) SweepSetDlg = nullptr;
}

// ------------------------------------------------------------ the spectrum side

Extended TSweepSetDlg::SpectrumLoFreq() const {
    return SpectrumPeerOf(ProgramSpectrum()).DisplayLoFreq;
}

Extended TSweepSetDlg::SpectrumHiFreq() const {
    return SpectrumPeerOf(ProgramSpectrum()).DisplayHiFreq;
}

int32_t TSweepSetDlg::Bins() const {
    return SpectrumBins;
}

// Counts the items of the spectrum's own menu once that is built, since this is what the user can
// select; FitSpectrumToSweep uses the count to limit its search.
int TSweepSetDlg::SampleFrequencyItemCount() const {
    if (const TSpectrumPeer spectrum = SpectrumPeerOf(ProgramSpectrum());
        spectrum.bMenusBuilt && spectrum.MainMenu)
        if (const TMenuItem* m = MenuItemAt(spectrum.MainMenu, {6, 0})) return m->Count();
    // Without the spectrum's menu: the entries of the table.
    const TLauncherServices* s = LauncherServices();
    if (!s) return 0;
    const auto& table = s->MenuTables.SampleFreqMenuValues;
    int n = 0;
    // The first entry with value 0 ends the list, or HighIndex does, which is itself a valid
    // index.
    while (n <= table.HighIndex && table[n].Value != 0)
        ++n;
    return n;
}

// Without settings the result is 0, which makes BinSpacing 0 as well.
Extended TSweepSetDlg::SampleFrequency() const {
    const TLauncherServices* s = LauncherServices();
    return s && s->Setting ? s->Setting->rSampleFrequency() : 0;
}

// The bins divide the range up to half the sample frequency: 1000 Hz with 250 bins gives 2 Hz.
// Without bins the result is 0 rather than a division by zero.
Extended TSweepSetDlg::BinSpacing() const {
    const int32_t bins = Bins();
    return bins > 0 ? SampleFrequency() / (2 * Extended(bins)) : 0;
}

// Null while there is no generator window, so callers test the result before using it.
TSweepSettings* TSweepSetDlg::Sweep() const {
    return FunctionGenerator ? FunctionGenerator->SweepSetting : nullptr;
}

// ------------------------------------------------------------ handlers

void TSweepSetDlg::SetValue(TNumberEdit* edit, Extended value) {
    // A value that is not a number would stay in the edit as text.
    if (!std::isfinite(value)) value = 0;
    // Shown as the generator shows a frequency, not with every digit of a
    // division (22.1946022727273 Hz).
    edit->SetNumberOfDigits(SweepFrequencyDecimals(value));
    // Set after the number of digits, so that the text is made with this value's own decimals: 4
    // for 0.5 Hz, 3 for 1000 Hz.
    edit->SetValue(value);
}

void TSweepSetDlg::ApplyLanguageTexts() {
    std::string fontName;
    ProportionalFontName(ProgramLanguage(), fontName);
    Font()->SetName(fontName);
    const std::string title = AppT<40753>();
    SetCaption(title);
    TitleLabel->SetCaption(title);
    rbSpectrum->SetCaption(AppT<40819>());
    rbManual->SetCaption(AppT<40885>());
    StartLabel->SetCaption(AppT<40951>());
    StopLabel->SetCaption(AppT<41017>());
    StepLabel->SetCaption(AppT<41083>());
    cbStepRelation->SetCaption(AppT<41149>());
    rbTime->SetCaption(AppT<41215>());
    const std::string hz = AppT<6579>();
    StartUnit->SetCaption(hz);
    StopUnit->SetCaption(hz);
    StepUnit->SetCaption(hz);
    TimeUnit->SetCaption(AppT<7044>());
    OKBtn->SetCaption(AppT<6765>());
    CancelBtn->SetCaption(AppT<6796>());
    // Centred last, because the label sizes itself to its caption and font: at a client width of
    // 344, a title 100 wide lands at 122.
    TitleLabel->SetLeft((ClientWidth() - TitleLabel->Width()) / 2);
}

void TSweepSetDlg::FormActivate(TObject*) {
    ApplyLanguageTexts();
    // Neither frequency may pass the instrument's generator.
    const TLauncherServices* s = LauncherServices();
    // The limits go in before any value is written, as the code below caps its proposals with
    // MaxValue.
    if (s && s->Hardware) {
        StartFreqEdit->SetMaxValue(s->Hardware->rGenMaxFrequency);
        StopFreqEdit->SetMaxValue(s->Hardware->rGenMaxFrequency);
    }
    // A new dialog proposes the spectrum's range: its bin spacing up to half
    // the sample frequency.
    if (DlgSweepMode == 0) {
        rbSpectrum->SetChecked(true);
        // Stop is written before start. The other way round, a start above the old stop would make
        // StartFreqEditChange raise the stop first.
        SetValue(StopFreqEdit, std::min(StopFreqEdit->MaxValue(), SampleFrequency() / 2));
        SetValue(StartFreqEdit, BinSpacing());
        SetValue(FreqStepEdit, BinSpacing());
    } else {
        rbManual->SetChecked(true);
    }
    // Called directly so that the enabled states and DlgSweepMode are brought up to date even when
    // the radio button already had the right state. In manual mode this writes none of the edits.
    rbSpectrumClick(this);
    // The values the dialog holds, last: each write above updated one of them.
    SetValue(StartFreqEdit, DlgStartFrequency);
    // If the start just written lay above the stop, its handler has already raised
    // DlgStopFrequency, and this writes the raised value.
    SetValue(StopFreqEdit, DlgStopFrequency);
    SetValue(FreqStepEdit, DlgFrequencyStep);
    SetValue(TimeEdit, DlgStepTime);
}

void TSweepSetDlg::rbSpectrumClick(TObject*) {
    if (rbSpectrum->Checked()) {
        SetValue(StartFreqEdit, std::min(SpectrumLoFreq(), StartFreqEdit->MaxValue()));
        SetValue(StopFreqEdit, std::min(SpectrumHiFreq(), StopFreqEdit->MaxValue()));
        SetValue(FreqStepEdit, BinSpacing());
        // A box that is already ticked would not change and so raise no click, hence the direct
        // call; otherwise the change of state is left to run the handler.
        if (cbStepRelation->Checked())
            cbStepRelationClick(cbStepRelation);
        else
            cbStepRelation->SetChecked(true);
        for (TControl* c : std::initializer_list<TControl*>{
                 GroupBox1, StartLabel, StopLabel, StepLabel, StartFreqEdit, StopFreqEdit,
                 FreqStepEdit, cbStepRelation, rbTime, StartUnit, StopUnit, StepUnit, TimeUnit})
            c->SetEnabled(false);
        DlgSweepMode = 0;
    } else {
        // The step's edit and label are left out of this list because they depend on
        // cbStepRelation as well; they are set separately below.
        for (TControl* c : std::initializer_list<TControl*>{
                 GroupBox1, StartLabel, StopLabel, StartFreqEdit, StopFreqEdit, TimeEdit,
                 cbStepRelation, rbTime, StartUnit, StopUnit, StepUnit, TimeUnit})
            c->SetEnabled(true);
        DlgSweepMode = 1;
        const bool typed = !cbStepRelation->Checked();
        FreqStepEdit->SetEnabled(typed);
        StepLabel->SetEnabled(typed);
    }
}

// Records the choice in the generator's sweep settings, where FitSpectrumToSweep later reads it to
// decide whether the step follows a new bin spacing. Unticking keeps the last step in the edit as
// the value to start typing from.
void TSweepSetDlg::cbStepRelationClick(TObject*) {
    const bool related = cbStepRelation->Checked();
    if (TSweepSettings* sweep = Sweep()) sweep->smStepSize = related ? smSpectrum : smManual;
    if (related) SetValue(FreqStepEdit, BinSpacing());
    FreqStepEdit->SetEnabled(!related);
    StepLabel->SetEnabled(!related);
}

void TSweepSetDlg::StartFreqEditChange(TObject*) {
    DlgStartFrequency = StartFreqEdit->Value();
    // Keeps the stop from falling below a new start: typing 500 over a stop of 300 makes both 500.
    // The sweep then has no width, so the refit that the stop's handler may start returns early.
    if (DlgStartFrequency > DlgStopFrequency) SetValue(StopFreqEdit, DlgStartFrequency);
}

void TSweepSetDlg::StopFreqEditChange(TObject*) {
    DlgStopFrequency = StopFreqEdit->Value();
    // Only a manual sweep retunes the spectrum. In spectrum mode the edits take their values from
    // its display, and a refit here would feed them back into it.
    if (DlgSweepMode == 1) FitSpectrumToSweep();
}

void TSweepSetDlg::FreqStepEditChange(TObject*) {
    DlgFrequencyStep = FreqStepEdit->Value();
}

// Works in two passes: the first picks a sample frequency from the table, the second works out
// gain and offset for the frequency the settings really hold.
void TSweepSetDlg::FitSpectrumToSweep() {
    TLauncherServices* s = LauncherServices();
    const int32_t bins = Bins();
    // Only a width of exactly 0 is stopped here; a stop below the start is turned away by the
    // called function, which then reports no change.
    if (!s || !s->Setting || bins == 0 || DlgStopFrequency - DlgStartFrequency == 0) return;
    // The lowest listed sample frequency whose half reaches the stop.
    const auto& table = s->MenuTables.SampleFreqMenuValues;
    std::vector<Extended> values;
    for (int i = 0; i <= table.HighIndex; ++i)
        values.push_back(table[i].Value);
    // The kardeno:: prefix is needed because this method has the same name and would hide the free
    // function.
    const TSpectrumFit fit = kardeno::FitSpectrumToSweep(values, SampleFrequencyItemCount(),
                                                         DlgStartFrequency, DlgStopFrequency, bins);
    if (!fit.Changed) return;
    // The settings may hold another frequency than the one asked for:
    // gain and offset follow the one they hold.
    TSettings& live = *s->Setting;
    // Notification stays off until gain and offset fit the new sample frequency, so that no
    // listener acts on a half-changed set. A return added in between would leave it off.
    live.DisableNotification();
    live.SetrSampleFrequency(fit.SampleFrequency);
    const Extended held = live.rSampleFrequency();
    const Extended fs[1] = {held};
    // With a single entry the search can only end at entry 0, so the held frequency is used even
    // if its half does not reach the stop.
    const TSpectrumFit now =
        kardeno::FitSpectrumToSweep(fs, 2, DlgStartFrequency, DlgStopFrequency, bins);
    if (now.Changed) {
        live.SetrSpectrumHorGain(now.HorGain);
        live.SetlSpectrumHorOffset(now.HorOffset);
    }
    live.EnableNotification();
    // The spectrum takes the sample frequency the settings hold.
    s->rSpectrumSampleFrequency = held;
    // A step by the spectrum follows the new bin spacing.
    if (TSweepSettings* sweep = Sweep(); sweep && sweep->smStepSize == smSpectrum)
        SetValue(FreqStepEdit, held / (2 * Extended(bins)));
}

} // namespace kardeno
