// The function generator window and its settings.
#pragma once

#include "app/global.h"
#include "platform/forms.h"

namespace kardeno {

// The generator's settings with one change mark per area.
class TFuncGenSettings : public TComponent {
public:
    static constexpr int AreaFrequency = 1;
    static constexpr int AreaOutput = 7;

    explicit TFuncGenSettings(TComponent* AOwner) : TComponent(AOwner) {}
    const char* ClassName() const override { return "TFuncGenSettings"; }

    Extended Frequency() const { return FFrequency; }
    // A different value is stored, marks its area and reports.
    void SetFrequency(Extended value);
    bool Output() const { return FOutput; }
    void SetOutput(bool on);

    TBoundedArray<bool, 1, 7> bChanged{};
    TNotifyEvent OnSettingsChanged;

private:
    void Changed(int area);
    Extended FFrequency = 1000;
    bool FOutput = false;
};

class TFunctionGenerator : public TForm {
public:
    explicit TFunctionGenerator(TComponent* AOwner);
    ~TFunctionGenerator() override;
    const char* ClassName() const override { return "TFunctionGenerator"; }

    virtual void ApplyLanguageTexts() {}
    // Sends the marked areas of Settings to the instrument, refreshes.
    virtual void SettingsChanged(TObject* Sender);

    TFuncGenSettings* Settings;
};

class TSweepSetDlg : public TForm {
public:
    explicit TSweepSetDlg(TComponent* AOwner);
    ~TSweepSetDlg() override;
    const char* ClassName() const override { return "TSweepSetDlg"; }
};

extern TFunctionGenerator* FunctionGenerator;
extern TSweepSetDlg* SweepSetDlg;

} // namespace kardeno
