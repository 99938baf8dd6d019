// The function generator window and its settings.
#pragma once

#include "app/global.h"
#include "generator/funcgensettings.h"
#include "platform/forms.h"

namespace kardeno {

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
