// The program's own windows behind the measurement files (TFileWindows of
// src/instruments/files/fileio.h): what saving, opening and redrawing a
// measurement reads from and does to the oscilloscope, recorder, spectrum
// analyzer, voltmeter and generator windows and their values windows.
#include "instruments/files/fileio.h"

#include "core/services.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "instruments/generator/generator.h"
#include "instruments/menus/scopemenus.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/inifiles.h"

namespace kardeno {

TFileWindows::~TFileWindows() = default;

void TFileWindows::StoreCursorState(int kind) {
    if (kind == dtScope && Scope) Scope->StoreCursorState();
    if (kind == dtTrans && Trans) Trans->StoreCursorState();
    if (kind == dtSpectrum && Spectrum) Spectrum->StoreCursorValues();
}

// The window of the kind names the measurement it shows (the name comes in
// lower case); an empty name takes the name away.
void TFileWindows::UpdateCaption(int kind, const std::string& fileName) {
    if (kind == dtScope && Scope) Scope->UpdateCaption(true, fileName);
    if (kind == dtTrans && Trans) Trans->UpdateCaption(true, fileName);
    if (kind == dtSpectrum && Spectrum) Spectrum->UpdateSpectrumCaption(true, fileName);
}
bool TFileWindows::SaveVoltmeterSettings(TCustomIniFile& ini) {
    if (VoltMeter) VoltMeter->SaveSettings(ini);
    return true;
}
void TFileWindows::LoadVoltmeterSettings(const std::string& fileName) {
    if (VoltMeter) VoltMeter->LoadSettings(fileName);
}
// The generator's section "Function generator".
bool TFileWindows::SaveGeneratorSettings(TCustomIniFile& ini) {
    if (FunctionGenerator && FunctionGenerator->Settings)
        FunctionGenerator->Settings->WriteSection(ini);
    return true;
}
void TFileWindows::LoadGeneratorSettings(const std::string& fileName) {
    if (FunctionGenerator && FunctionGenerator->Settings)
        FunctionGenerator->Settings->LoadFromIni(fileName);
}

namespace {

TVoltmeterValuesWindow* ValuesWindowOf(int kind) {
    if (kind == dtScope && Scope) return Scope->ValuesWindow;
    if (kind == dtTrans && Trans) return Trans->ValuesWindow;
    return nullptr;
}

TCompleteDisplay* DisplayOf(int kind) {
    if (kind == dtScope && Scope) return Scope->Display;
    if (kind == dtTrans && Trans) return Trans->Display;
    if (kind == dtSpectrum && Spectrum) return Spectrum->Display;
    return nullptr;
}

TBoundedArray<bool, 1, 4>* WindowReferenceFlags(int kind) {
    if (kind == dtScope && Scope) return &Scope->bReferenceShown;
    if (kind == dtTrans && Trans) return &Trans->bReferenceShown;
    if (kind == dtSpectrum && Spectrum) return &Spectrum->bReferenceShown;
    return nullptr;
}

} // namespace

bool TFileWindows::WriteValuesWindow(int kind, TCustomIniFile& ini) {
    if (kind == dtSpectrum) {
        TSpectrumValuesWindow* v = Spectrum ? Spectrum->ValuesWindow : nullptr;
        if (!v || v->SaveValuesWindowSettings(ini) == 0) return true;
        // The failure names where the window's writing stopped.
        std::string where = "[" + v->FailedSection + "]";
        if (!v->FailedKey.empty()) where += " " + v->FailedKey;
        throw Exception(where);
    }
    TVoltmeterValuesWindow* w = ValuesWindowOf(kind);
    return !w || w->WriteIniSettings(ini) == 0;
}

void TFileWindows::ReadValuesWindow(int kind, const std::string& fileName) {
    if (kind == dtSpectrum) {
        if (Spectrum && Spectrum->ValuesWindow)
            Spectrum->ValuesWindow->LoadValuesWindowSettings(fileName);
        // The file brings the cursors' places: the spectrum takes them from
        // the settings when it next scales its cursors, and keeps none of
        // its own until then.
        if (Spectrum) Spectrum->bCursorsUnplaced = true;
        return;
    }
    if (TVoltmeterValuesWindow* w = ValuesWindowOf(kind)) w->ReadIniSettings(fileName);
}

bool TFileWindows::SaveMemos(int kind, TCustomIniFile& ini) {
    TCompleteDisplay* d = DisplayOf(kind);
    if (!d || !d->MemoComponent) return true;
    const TMemoSection m = MemoSectionOf(kind);
    d->MemoComponent->SaveMemos(ini, m.Section, m.Prefix);
    return true;
}

void TFileWindows::LoadMemos(int kind, const std::string& fileName) {
    TCompleteDisplay* d = DisplayOf(kind);
    if (!d || !d->MemoComponent || !d->MemoPaintBox) return;
    const TMemoSection m = MemoSectionOf(kind);
    d->MemoComponent->LoadMemos(m.Section, fileName, m.Prefix, d->MemoPaintBox, d->TemplateMemo);
}

void TFileWindows::ClearMemos(int kind) {
    TCompleteDisplay* d = DisplayOf(kind);
    if (d && d->MemoComponent) d->MemoComponent->Clear();
}

TForm* TFileWindows::WindowOf(int kind) {
    switch (kind) {
    case dtScope:
        return Scope;
    case dtVolt:
        return VoltMeter;
    case dtTrans:
        return Trans;
    case dtSpectrum:
        return Spectrum;
    default:
        return LauncherServices() ? LauncherServices()->LauncherForm() : nullptr;
    }
}

void TFileWindows::ShowReferenceButtons(int kind, const TBoundedArray<bool, 1, 4>& present) {
    TBoundedArray<TSpeedButton*, 1, 4>* buttons = nullptr;
    if (kind == dtScope && Scope) buttons = &Scope->RefButtons;
    if (kind == dtTrans && Trans) buttons = &Trans->RefButtons;
    if (kind == dtSpectrum && Spectrum) buttons = &Spectrum->RefButtons;
    if (!buttons) return;
    for (int n = 1; n <= 4; ++n)
        if ((*buttons)[n]) (*buttons)[n]->SetDown(present[n]);
}

void TFileWindows::ShowStatusNote(int kind, const std::string& text) {
    TPanel* bar = nullptr;
    if (kind == dtTrans && Trans) bar = Trans->HintBar;
    if (kind == dtSpectrum && Spectrum) bar = Spectrum->HintBar;
    if (!bar && Scope) bar = Scope->HintBar;
    WriteHintBarNote(bar, " " + text);
}

void TFileWindows::GiveReferencePresent(const TBoundedArray<bool, 1, 4>& present) {
    for (int kind : {int(dtScope), int(dtTrans), int(dtSpectrum)})
        if (TBoundedArray<bool, 1, 4>* flags = WindowReferenceFlags(kind)) *flags = present;
}

namespace {

// The display after an open: refreshed, and its memo layer only while it
// holds memos; without them the graph takes the cursor popup back.
void RefreshOpenedDisplay(TCompleteDisplay* d) {
    if (!d) return;
    d->RefreshDisplay();
    const bool memos = d->MemoComponent && d->MemoComponent->MemoCount() >= 1;
    if (memos || !d->MemoPaintBox) return;
    d->MemoPaintBox->SetVisible(false);
    d->MemoPaintBox->SetEnabled(false);
    d->GraphDisplay->SetPopupMenu(d->CursorPopupMenu());
}

} // namespace

void TFileWindows::RecordBeingReplaced() {
    if (Trans) Trans->RecordBeingReplaced();
}

void TFileWindows::RedrawOpenWindows() {
    TLauncherServices* s = LauncherServices();
    if (!s) return;
    // The menus' values and ticks follow the measurement's time base (its
    // record length, sample frequency and kind of pre-trigger value).
    s->FillMenuContents();
    if (Scope && Scope->bMenusBuilt) SetScopeMenuTexts();
    auto open = [](TSpeedButton* b) { return b && b->Down(); };
    // While the recorder is in use, the oscilloscope and the spectrum
    // analyzer it hid keep their own record for their return.
    const bool recorder = open(s->TransButton);
    if (open(s->ScopeButton) && Scope && !recorder) {
        RefreshOpenedDisplay(Scope->Display);
        Scope->UpdateControls();
        // The measurement's cursors, on its own time base.
        Scope->RestoreCursorState();
        Scope->DrawMeasurement();
    }
    if (open(s->SpectrumButton) && Spectrum && !recorder) {
        RefreshOpenedDisplay(Spectrum->Display);
        Spectrum->UpdateSpectrumControls();
        GetFFTLength(); // sets the FFT length and the bin count
        Spectrum->ProcessNewMeasurement();
    }
    if (open(s->TransButton) && Trans) {
        Trans->TakeOpenedRecord();
        RefreshOpenedDisplay(Trans->Display);
        Trans->UpdateControls();
        Trans->DrawSignals();
        Trans->DrawReferences();
    }
}

TImportDisplays TFileWindows::ImportDisplays() {
    TImportDisplays displays{};
    if (!VoltMeter) return displays;
    for (int ch = 1; ch <= 4; ++ch)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& v = VoltMeter->DisplaySettings()[ch][d];
            TImportDisplay& out = displays[ch][d];
            out.byMeasurement = v.byMeasurement;
            out.byDisplayValue = v.byDisplayValue;
            out.rUnitsGain = v.rUnitsGain;
            out.rRelativeValue = v.rRelativeValue;
            out.bShowDisplay = v.bShowDisplay;
            out.bShowIndicator = v.bShowIndicator;
        }
    return displays;
}

// A record runs while the recorder's stop button is enabled.
bool TFileWindows::RecorderRecording() {
    return Trans && Trans->StopButton->Enabled();
}
void TFileWindows::PressRecorderStop() {
    if (Trans) Trans->StopButtonClick(Trans->StopButton);
}
// The recorder starts the next record when its timer falls due.
void TFileWindows::EnableRecorderAutoDiskTimer() {
    if (Trans) Trans->AutoDiskTimer->SetEnabled(true);
}
void TFileWindows::StopRecorderAutoDiskTimer() {
    if (Trans) Trans->AutoDiskTimer->SetEnabled(false);
}

TFileWindows& ProgramFileWindows() {
    static TFileWindows windows;
    return windows;
}

} // namespace kardeno
