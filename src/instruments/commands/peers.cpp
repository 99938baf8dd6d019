// The answers of src/instruments/shared/peers.h: what one instrument window
// asks of another, read from and done on the windows themselves.
#include "instruments/shared/peers.h"

#include "components/sweep.h"
#include "instruments/generator/generator.h"
#include "instruments/generator/sweepset.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/scopeexit.h"

namespace kardeno {

// Reads the global afresh at each call. The window may not exist, so the result has to be tested
// for null before use, as the functions below do with the pointers they are given.
TScope* ProgramScope() {
    return Scope;
}
TVoltMeter* ProgramVoltMeter() {
    return VoltMeter;
}
TSpectrum* ProgramSpectrum() {
    return Spectrum;
}
TTrans* ProgramTrans() {
    return Trans;
}
TFunctionGenerator* ProgramFunctionGenerator() {
    return FunctionGenerator;
}

// The conversion to the base class needs the full definition of TVoltMeter, which this file
// includes. A caller that only knows the name of the class can use this instead; null stays null.
TForm* FormOf(TVoltMeter* voltmeter) {
    return voltmeter;
}
// Gives null both for a null component and for one that is not an oscilloscope, so one test of the
// result covers both.
TScope* AsScope(TComponent* component) {
    return dynamic_cast<TScope*>(component);
}
TTrans* AsTrans(TComponent* component) {
    return dynamic_cast<TTrans*>(component);
}

// ------------------------------------------------------------ the oscilloscope

TScopePeer ScopePeerOf(TScope* scope) {
    // Collects the members of the oscilloscope that other windows work with. Without an
    // oscilloscope the peer goes back as constructed.
    TScopePeer p;
    if (!scope) return p;
    p.ChannelAdjustMenu = scope->ChannelAdjustMenu;
    p.HorizontalMenu = scope->HorizontalMenu;
    p.CursorsMenu = scope->CursorsMenu;
    p.MathMenu = scope->MathMenu;
    p.VertViewMenu = scope->VertViewMenu;
    p.UndoZoomMenu = scope->UndoZoomMenu;
    p.Undo1 = scope->Undo1;
    p.RemoveMemosMenu = scope->RemoveMemosMenu;
    p.RemoveAllMemos = scope->RemoveAllMemos;
    p.OneShotButton = scope->OneShotButton;
    p.SizableScrollBar1 = scope->SizableScrollBar1;
    p.AutoBtns = scope->AutoBtns;
    p.ValuesWindow = scope->ValuesWindow;
    // This is the address of the window's own field, so a write through it changes the
    // oscilloscope. It is valid only as long as that window lives.
    p.MenuChannel = &scope->MenuChannel;
    return p;
}

// The key travels by reference, so a change the oscilloscope's handler makes to it reaches the
// caller. Without an oscilloscope the key stays untouched.
void ScopePeerKeyDown(TScope* scope, uint16_t& key, TShiftState shift) {
    if (scope) scope->ScopeKeyDown(key, shift);
}

// ------------------------------------------------------------ the voltmeter

TPopupMenu* VoltMeterInputRangePopup(TVoltMeter* voltmeter) {
    return voltmeter ? voltmeter->InputRangePopup : nullptr;
}

namespace {

// Lets a values window analyse through the voltmeter without knowing its class. The window and the
// optional record are fixed at construction and added to each analysis. The three pointers are not
// owned, so what they point to must outlive this object.
class TVoltMeterAnalyser : public TValuesAnalyser {
public:
    TVoltMeterAnalyser(TVoltMeter* voltmeter, TForm* window, TSettings* record)
        : FVolt(voltmeter), FWindow(window), FRecord(record) {}
    uint8_t AnalyseChannel(int channel, bool wantFrequency, bool autoCorrect, Extended sensitivity,
                           Extended offset, int32_t& left, int32_t& right,
                           TAnalysisResults& results) override {
        // A reference to the voltmeter's own pointer: assigning to it switches the settings the
        // voltmeter works with, which a plain copy of the pointer would not do.
        TSettings*& settings = FVolt->Analysis.Settings;
        TSettings* const kept = settings;
        if (FRecord) settings = FRecord;
        // Puts the voltmeter's settings back when the function is left, after the analysis has
        // returned or thrown. Without it the voltmeter would go on working with the record's
        // settings. When FRecord is null, this writes back the same pointer.
        TAtExit restore{[&] { settings = kept; }};
        return FVolt->AnalyseChannel(FWindow, channel, wantFrequency, autoCorrect, 0, 0,
                                     sensitivity, offset, left, right, results);
    }
    Extended GetMeasurementValue(int channel, int kind, const TAnalysisResults& results,
                                 Extended impedance, Extended factor) override {
        return FVolt->GetMeasurementValue(channel, kind, results, impedance, factor);
    }

private:
    TVoltMeter* FVolt;
    TForm* FWindow;
    TSettings* FRecord;
};

} // namespace

std::unique_ptr<TValuesAnalyser> VoltMeterAnalyser(TVoltMeter* voltmeter, TForm* window,
                                                   TSettings* record) {
    // No voltmeter means no analyser, so the caller has to test the result, which it owns. A null
    // record is allowed and leaves the voltmeter on its own settings.
    if (!voltmeter) return nullptr;
    return std::make_unique<TVoltMeterAnalyser>(voltmeter, window, record);
}

// ------------------------------------------------------------ the spectrum analyzer

TSpectrumPeer SpectrumPeerOf(TSpectrum* spectrum) {
    TSpectrumPeer p;
    if (!spectrum) return p;
    p.OneShotButton = spectrum->OneShotButton;
    // The buttons are stored by channel number, 1 to 4; slot 0 is not filled here.
    p.AutoBtns[1] = spectrum->AutoBtn1;
    p.AutoBtns[2] = spectrum->AutoBtn2;
    p.AutoBtns[3] = spectrum->AutoBtn3;
    p.AutoBtns[4] = spectrum->AutoBtn4;
    p.ZoomButton = spectrum->ZoomButton;
    p.MainMenu = spectrum->MainMenu;
    p.bMenusBuilt = spectrum->bMenusBuilt;
    // The frequencies, like the visibility below, are read at the moment of the call. A caller
    // that needs the present state has to ask for a new peer.
    p.DisplayLoFreq = spectrum->DisplayLoFreq;
    p.DisplayHiFreq = spectrum->DisplayHiFreq;
    p.Visible = spectrum->Visible();
    return p;
}

// Applies the zoom record of the current level to the settings and then goes down one level. The
// spectrum must not be null, and count must not exceed the channels a record has room for, as
// channels 1 to count are read.
int32_t UndoSpectrumZoomStep(TSpectrum* spectrum, TSettings& s, int count) {
    TSpectrum& sp = *spectrum;
    const TSpectrumZoomRecord e = sp.ZoomHistory[sp.ZoomLevel];
    for (int n = 1; n <= count; ++n) {
        s.SetSpectrumGain(n, e.Gain[n]);
        s.SetSpectrumOffset(n, e.Offset[n]);
    }
    s.SetrSpectrumHorGain(e.HorGain);
    s.SetlSpectrumHorOffset(e.HorOffset);
    // At level 2, record 2 is applied and 1 is returned. At level 0, record 0 is applied again and
    // the level stays 0, so the index never becomes negative here.
    if (sp.ZoomLevel > 0) --sp.ZoomLevel;
    return sp.ZoomLevel;
}

// ------------------------------------------------------------ the recorder

TRecorderPeer RecorderPeerOf(TTrans* recorder) {
    TRecorderPeer p;
    if (!recorder) return p;
    p.ValuesWindow = recorder->ValuesWindow;
    p.ZoomButton = recorder->ZoomButton;
    // The history and its index are passed as addresses, so that a caller can change both in the
    // recorder itself; the two have to be kept in step.
    p.ZoomHistory = &recorder->ZoomHistory;
    p.ZoomHistoryIndex = &recorder->nZoomHistoryIndex;
    return p;
}

void RecorderPeerKeyDown(TTrans* recorder, TObject* sender, uint16_t& key, TShiftState shift) {
    if (recorder) recorder->FormKeyDown(sender, key, shift);
}

// ------------------------------------------------------------ the function generator

TSweepSettings* GeneratorSweepSetting(TFunctionGenerator* generator) {
    return generator ? generator->SweepSetting : nullptr;
}

void GeneratorSweepStep(TFunctionGenerator* generator) {
    if (generator) generator->SweepStep();
}

void EnableGeneratorControls(TFunctionGenerator* generator, bool enable) {
    if (!generator) return;
    if (enable)
        generator->EnableControls();
    else
        generator->DisableControls();
}

void FollowSpectrumSweep(TFunctionGenerator* generator) {
    // SweepSetDlg is a separate window from the generator and is followed below, so it needs its
    // own null test.
    if (!generator || !generator->SweepSetting || !SweepSetDlg) return;
    TSweepSettings* sweep = generator->SweepSetting;
    // Only a running sweep that takes its steps from the spectrum is changed; a sweep with another
    // step setting keeps its own frequencies.
    if (sweep->bActive && sweep->smStepSize == smSpectrum) {
        // The click handler runs before the copies, so that whatever it sets in the dialog's
        // values reaches the sweep. In the other order the sweep would get the values from before.
        SweepSetDlg->rbSpectrumClick(nullptr);
        sweep->rStartFrequency = SweepSetDlg->DlgStartFrequency;
        sweep->rStopFrequency = SweepSetDlg->DlgStopFrequency;
        sweep->rFrequencyStep = SweepSetDlg->DlgFrequencyStep;
    }
}

} // namespace kardeno
