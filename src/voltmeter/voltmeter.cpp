/*
 * Builds the voltmeter window with its menus and hint line, and passes signal analysis on to the
 * Analysis object the window owns. The forwarders that need settings or a driver call BindAnalysis
 * first; until it succeeds they do nothing or return kNoLevelCrossing. The overloads taking
 * TAnalysisResults convert blocks of plain values to a TResultArray and call the overloads that
 * work on it.
 */
#include "voltmeter/voltmeter.h"

#include "app/services.h"
#include "menus/menucore.h"
#include "menus/voltmenus.h"

namespace kardeno {

TVoltMeter* VoltMeter = nullptr;

TVoltMeter::TVoltMeter(TComponent* AOwner) : TForm(AOwner) {
    SetName("VoltMeter");
    SetCaption("Voltmeter");
    SetTaskbarEntry(true);
    SetBounds(100, 100, 640, 380);
    // FrequencyRangeMenu() goes through MainMenu, which has no value before this call, so the
    // menus come before the inserts below.
    CreateVoltMeterMenus(this);
    // Two sample frequencies before following the oscilloscope and automatic.
    for (int i = 0; i < 2; ++i)
        FrequencyRangeMenu()->Insert(i, new TMenuItem(this));
    // The channel menus, from the launcher's driver and settings when they
    // are there (before the launcher fills the menu context).
    if (!MenuContext.VoltMeter) MenuContext.VoltMeter = this;
    if (MenuContext.VoltMeter == this) BuildVoltMeterMenus();
    HintBar = new TPanel(this);
    HintBar->SetParent(this);
    HintBar->SetBounds(0, 0, 640, 18);
    HintBar->SetAlign(alBottom);
    VoltMeter = this;
}

// A later window takes over VoltMeter while the first one keeps MenuContext.VoltMeter, so each
// pointer is tested by itself and cleared only if it still names this window.
TVoltMeter::~TVoltMeter() {
    if (VoltMeter == this) VoltMeter = nullptr;
    if (MenuContext.VoltMeter == this) MenuContext.VoltMeter = nullptr;
}

void TVoltMeter::ApplyLanguage() {
    if (MenuContext.VoltMeter == this) SetVoltMeterMenuCaptions();
}

// Only empty sources are filled, so one set earlier stays in place. The options are copied at each
// call, so a change to them reaches the analysis with the next forwarded call. A missing frequency
// table does not make the result false.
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
    // Without the qualifier the name would find this member itself and recurse without end.
    return kardeno::GetMeasurementValue(ch, kind, gain, impedance, results);
}

namespace {

// The braces fill by position, so the order has to match the one ToValues writes by name. It is
// not the order of MeasurementNames: slot 0 is the mean here, while kind 0 is True RMS.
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
    // Only this channel's block goes back to the caller; the other three stay as they were passed
    // in.
    Results[Channel] = ToValues(results[Channel]);
    return answer;
}

Extended TVoltMeter::GetMeasurementValue(int Channel, int Kind, const TAnalysisResults& Results,
                                         Extended Impedance, Extended Factor) {
    // The range is checked before the cast to uint8_t, which would turn kind 256 into 0, True RMS.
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
    // A null Sender, or one that is no component, keeps PopupChannel as a menu item does.
    int ch = PopupChannel;
    if (!dynamic_cast<TMenuItem*>(Sender))
        if (auto* component = dynamic_cast<TComponent*>(Sender))
            ch = static_cast<int>(component->Tag());
    Analysis.ResetHeldValues(ch);
    VoltUpdateIndicators();
}

} // namespace kardeno
