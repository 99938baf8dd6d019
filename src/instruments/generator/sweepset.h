// The sweep dialog: start, stop and step of the generator's frequency sweep,
// either taken from the spectrum analyzer's display or typed. In the typed
// mode a new stop frequency retunes the spectrum analyzer so that its
// display spans the sweep; the step is tied to the spectrum's bin spacing or
// typed. Modal, made once at start-up and kept for the run.
//
// The values being edited live in the Dlg fields; the generator window
// copies them from and (on OK) back into its sweep settings. Writing an
// edit's Value runs its change handler, which updates the matching Dlg field
// at once.
#pragma once

#include "core/global.h"
#include "platform/forms.h"

#include <cstdint>
#include <vector>

namespace kardeno {

class TButton;
class TCheckBox;
class TGroupBox;
class TLabel;
class TNumberEdit;
class TRadioButton;
class TSweepSettings;

class TSweepSetDlg : public TForm {
public:
    explicit TSweepSetDlg(TComponent* AOwner);
    ~TSweepSetDlg() override;
    const char* ClassName() const override { return "TSweepSetDlg"; }

    TLabel* TitleLabel = nullptr;
    TRadioButton* rbSpectrum = nullptr;
    TRadioButton* rbManual = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel *StartLabel = nullptr, *StopLabel = nullptr, *StepLabel = nullptr;
    TNumberEdit *StartFreqEdit = nullptr, *StopFreqEdit = nullptr, *FreqStepEdit = nullptr;
    TLabel *StartUnit = nullptr, *StopUnit = nullptr, *StepUnit = nullptr;
    TCheckBox* cbStepRelation = nullptr;
    // The step time: carried, never shown.
    TRadioButton* rbTime = nullptr;
    TNumberEdit* TimeEdit = nullptr;
    TLabel* TimeUnit = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;

    // The values being edited.
    Extended DlgStartFrequency = 0;
    Extended DlgStopFrequency = 0;
    Extended DlgFrequencyStep = 0;
    Extended DlgStepTime = 0;
    uint8_t DlgSweepMode = 1; // 0 from the spectrum display, 1 typed

    void FormActivate(TObject* Sender);
    virtual void ApplyLanguageTexts();
    // Start, stop and step from the spectrum display when rbSpectrum is
    // checked (also run by the spectrum window while a sweep follows it),
    // else the typed mode's controls enabled.
    virtual void rbSpectrumClick(TObject* Sender);
    // The generator's step size follows the box at once (also when the
    // dialog ends with Cancel).
    void cbStepRelationClick(TObject* Sender);
    void StartFreqEditChange(TObject* Sender);
    void StopFreqEditChange(TObject* Sender);
    void FreqStepEditChange(TObject* Sender);
    // Tunes the spectrum analyzer so that its display spans start to stop:
    // the live sample frequency, horizontal gain and offset, and the
    // launcher's spectrum sample frequency.
    void FitSpectrumToSweep();

    // What the dialog reads of the spectrum analyzer and the launcher.
    // The spectrum display's span in Hz.
    virtual Extended SpectrumLoFreq() const;
    virtual Extended SpectrumHiFreq() const;
    // The spectrum's bins (0 when there is no spectrum yet).
    virtual int32_t Bins() const;
    // How many entries the spectrum's sample-frequency menu offers.
    virtual int SampleFrequencyItemCount() const;
    // The live sample frequency and the bin spacing fs / (2 x bins) (0
    // without bins).
    Extended SampleFrequency() const;
    Extended BinSpacing() const;

private:
    void SetValue(TNumberEdit* edit, Extended value);
    TSweepSettings* Sweep() const;
};

extern TSweepSetDlg* SweepSetDlg;

} // namespace kardeno
