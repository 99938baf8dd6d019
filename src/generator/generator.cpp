/*
 * Keeps the globals FunctionGenerator and SweepSetDlg pointing at the form of each type created
 * last. The generator form also creates its TFuncGenSettings and answers that object's change
 * event.
 */
#include "generator/generator.h"

namespace kardeno {

TFunctionGenerator* FunctionGenerator = nullptr;
TSweepSetDlg* SweepSetDlg = nullptr;

TFunctionGenerator::TFunctionGenerator(TComponent* AOwner) : TForm(AOwner) {
    SetName("FunctionGenerator");
    SetCaption("Function generator");
    SetTaskbarEntry(true);
    SetBorderStyle(bsSingle);
    SetBounds(100, 100, 420, 260);
    Settings = new TFuncGenSettings(this);
    Settings->OnSettingsChanged = [this](TObject* sender) { SettingsChanged(sender); };
    FunctionGenerator = this;
}

TFunctionGenerator::~TFunctionGenerator() {
    // A form created later may have taken over the pointer, which must then stay.
    if (FunctionGenerator == this) FunctionGenerator = nullptr;
}

void TFunctionGenerator::SettingsChanged(TObject*) {
    Settings->bChanged.Fill(false);
}

TSweepSetDlg::TSweepSetDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SweepSetDlg = this;
}

TSweepSetDlg::~TSweepSetDlg() {
    if (SweepSetDlg == this) SweepSetDlg = nullptr;
}

} // namespace kardeno
