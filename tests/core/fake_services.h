// TFakeLauncherServices: the launcher's services for tests of the windows,
// menus and files without the launcher. It registers itself while it lives,
// owns real settings objects, and writes each operation it is asked for into
// Calls ("PrintHardcopy(1)", "NextRange(2,13)"); a test presets the fields it
// needs and Answer for CountSignalPeriods.
#pragma once

#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"

#include <string>
#include <vector>

namespace kardeno::test {

// Stands in for the launcher by recording requests instead of carrying them out. The overrides
// that stand for an operation pass their name and plain values to Log, which appends one text to
// Calls, so a test can compare both the calls and their order. None of them changes the settings
// or the reference buffers; code under test reaches those through the inherited members that the
// constructor fills.
class TFakeLauncherServices : public TLauncherServices {
public:
    // Registration comes last, so the object is announced only once its settings pointers are set
    // and its four reference buffers hold SampleBufferWords zeros.
    TFakeLauncherServices() {
        Setting = &FSetting;
        asApplicationSetting = &FAppSetting;
        MeasurementSetting = &FMeasurementSetting;
        ReferenceSetting = &FReferenceSetting;
        for (TSampleBuffer* buffer : {&Ref1, &Ref2, &Ref3, &Ref4})
            buffer->assign(SampleBufferWords, 0);
        RegisterLauncherServices(this);
    }
    // A copy's inherited pointers would still aim at the settings inside the source object, so
    // copying is ruled out.
    TFakeLauncherServices(const TFakeLauncherServices&) = delete;
    TFakeLauncherServices& operator=(const TFakeLauncherServices&) = delete;

    // Grows in call order and is not emptied here; a test that checks one step on its own clears
    // it first.
    std::vector<std::string> Calls;
    // Handed out by LauncherForm without an entry in Calls; null until a test sets it.
    TForm* Form = nullptr;
    int PeriodsAnswer = 0;

    TForm* LauncherForm() override { return Form; }
    void RefreshTitle() override { Log("RefreshTitle"); }
    // The sender is dropped, here and in the other handlers taking a TObject, so the entry is the
    // bare name.
    void ShowApplicationHint(TObject*) override { Log("ShowApplicationHint"); }
    void CopyToReference(int caller) override { Log("CopyToReference", caller); }
    void OpenDataFileDialog(int instrument, TMeasureMode channels,
                            TReferenceMode references) override {
        Log("OpenDataFileDialog", instrument, static_cast<int>(channels),
            static_cast<int>(references));
    }
    void SaveDataFileDialog(int instrument) override { Log("SaveDataFileDialog", instrument); }
    void PrintHardcopy(int instrument) override { Log("PrintHardcopy", instrument); }
    void SwitchInstrumentSettings(int instrument, bool leaving) override {
        Log("SwitchInstrumentSettings", instrument, leaving);
    }
    void ApplySimpleMode(bool simple) override { Log("ApplySimpleMode", simple); }
    void ShowWhenNoInstrumentOpen() override { Log("ShowWhenNoInstrumentOpen"); }
    void ApplyProbeGain(int ch) override { Log("ApplyProbeGain", ch); }
    void AVOModeChanged(int mode, int range) override { Log("AVOModeChanged", mode, range); }
    void FillMenuContents() override { Log("FillMenuContents"); }
    void NextRange(int ch, int items) override { Log("NextRange", ch, items); }
    void PreviousRange(int ch) override { Log("PreviousRange", ch); }
    // Logs the record's length, not its samples: 512 words on channel 2 give
    // "CountSignalPeriods(512,2)". The answer is the preset one whatever the record holds.
    int CountSignalPeriods(std::span<const uint16_t> record, int ch) override {
        Log("CountSignalPeriods", static_cast<int>(record.size()), ch);
        return PeriodsAnswer;
    }
    void SettingSettingChanged(TObject*) override { Log("SettingSettingChanged"); }
    void HardwareMeasurementReady(TObject*) override { Log("HardwareMeasurementReady"); }
    void HardwareTransientUpdate(TObject*) override { Log("HardwareTransientUpdate"); }
    void ScopeButtonClick(TObject*) override { Log("ScopeButtonClick"); }
    void VoltButtonClick(TObject*) override { Log("VoltButtonClick"); }
    void TransButtonClick(TObject*) override { Log("TransButtonClick"); }
    void SpectrumButtonClick(TObject*) override { Log("SpectrumButtonClick"); }
    void GeneratorButtonClick(TObject*) override { Log("GeneratorButtonClick"); }
    void InstrumentWindowClosed(int instrument) override {
        Log("InstrumentWindowClosed", instrument);
    }
    bool EndRecordToClose() override {
        Log("EndRecordToClose");
        return EndRecordAnswer;
    }
    // True unless a test presets false to play the refusal; the call is logged either way.
    bool EndRecordAnswer = true;

private:
    // Each argument is cast to int, so a flag reads 1 or 0: ApplySimpleMode(true) becomes
    // "ApplySimpleMode(1)". Without arguments the name stays bare, with no "()".
    template <class... A> void Log(const std::string& name, A... args) {
        std::string call = name;
        if constexpr (sizeof...(A) > 0) {
            // The fold runs left to right and puts a comma before all but the first value: 2 and
            // 13 grow the list from "2" to "2,13".
            std::string list;
            ((list += (list.empty() ? "" : ",") + std::to_string(static_cast<int>(args))), ...);
            call += "(" + list + ")";
        }
        Calls.push_back(call);
    }

    TSettings FSetting;
    TApplicationSettings FAppSetting;
    TSettings FMeasurementSetting;
    TSettings FReferenceSetting;
};

} // namespace kardeno::test
