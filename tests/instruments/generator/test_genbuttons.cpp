// The generator window's presets, sweep (with a fake spectrum that steps it
// after each spectrum), sweep dialog, file button and burst controls,
// headless with the recording driver.
#include "components/digfloat.h"
#include "components/numedit.h"
#include "components/speedbtn.h"
#include "components/sweep.h"
#include "generator_fixture.h"
#include "instruments/files/fileio.h"
#include "instruments/generator/entry.h"
#include "instruments/generator/presets.h"
#include "instruments/generator/sweepmath.h"
#include "instruments/shared/fft.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/recordingcanvas.h"
#include "platform/stdctrls.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The spectrum display's span and the count of its sample-frequency menu.
class TFakeSpectrumSweepDlg : public TSweepSetDlg {
public:
    using TSweepSetDlg::TSweepSetDlg;
    Extended Lo = 200, Hi = 20000;
    int Items = 20;
    Extended SpectrumLoFreq() const override { return Lo; }
    Extended SpectrumHiFreq() const override { return Hi; }
    int SampleFrequencyItemCount() const override { return Items; }
};

class GeneratorButtons : public GeneratorFixture {
protected:
    TRefreshCounter* W = nullptr;
    int32_t SavedBins = 0;
    void SetUp() override {
        GeneratorFixture::SetUp();
        SavedBins = SpectrumBins;
        SpectrumBins = 512;
        Services.Setting->SetrSampleFrequency(50000);
        W = Make<TRefreshCounter>();
    }
    void TearDown() override {
        SpectrumBins = SavedBins;
        if (Dlg) Dlg->Free();
        Dlg = nullptr;
        GeneratorFixture::TearDown();
        delete OpenDialog;
    }
    void Press(TSpeedButton* b) {
        b->SetDown(true);
        b->Click();
    }
    // The frequencies the driver was sent, in order.
    std::vector<std::string> SentFrequencies() const {
        std::vector<std::string> out;
        for (const std::string& c : Kx->Calls)
            if (c.rfind("Frequency(", 0) == 0) out.push_back(c);
        return out;
    }
    // The sample frequencies 50 MHz ... 25 Hz of the launcher's table.
    void FillSampleFrequencies() {
        const Extended table[] = {50e6, 20e6, 10e6, 5e6, 2e6, 1e6, 5e5, 2e5, 1e5, 5e4,
                                  2e4,  1e4,  5e3,  2e3, 1e3, 500, 200, 100, 50,  25};
        for (int i = 0; i < 20; ++i)
            Services.MenuTables.SampleFreqMenuValues[i].Value = table[i];
    }
    std::string Path(const std::string& name) const { return TempDir + "/" + name; }
    // A stored measurement B of n binary samples (channel 1 all code) on
    // range volts, sampled at 50 kHz.
    void StoredMeasurement(int32_t n, Extended range, uint16_t code = 40000) {
        std::vector<uint16_t> ch1(size_t(n), code), ch2(size_t(n), 1);
        TDataFileContent c;
        c.RecordLength = n;
        c.Sources[1] = ch1.data();
        c.Sources[2] = ch2.data();
        WriteFileAtomic(Path("B.DAT"), FormatBinaryDataFile(c));
        WriteFileAtomic(Path("B.REF"), "");
        TSettings g;
        g.SetlRecordLength(n);
        g.SetSensitivity(1, range);
        g.SetrSampleFrequency(50000);
        g.SetftDataFileType(ftBinary);
        ASSERT_TRUE(g.WriteSettingsFile(Path("B.GEG")));
    }
    // The amplitude last sent to the driver.
    double SentAmplitude() const {
        for (auto c = Kx->Calls.rbegin(); c != Kx->Calls.rend(); ++c)
            if (c->rfind("Amplitude(", 0) == 0) return std::stod(c->substr(10));
        return -1;
    }

    TFakeSpectrumSweepDlg* Dlg = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    static double D(Extended v) { return static_cast<double>(v); }
};

// ------------------------------------------------------------ presets

TEST_F(GeneratorButtons, StoreFillsTheFirstFreePresetAndClearFreesTheOneDown) {
    TGeneratorPresets& p = W->Presets();
    p[1].Used = p[2].Used = true;
    W->SettingsChanged(W);
    EXPECT_TRUE(W->StoreButton->Enabled());
    W->StoreButton->Click();
    ASSERT_TRUE(p[3].Used);
    EXPECT_EQ(p[3].Frequency, W->Settings->Frequency());
    EXPECT_EQ(p[3].Amplitude, W->Settings->Amplitude());
    EXPECT_TRUE(W->FPresetButtons[3]->Down()) << "the present settings match it";
    EXPECT_TRUE(W->ClearButton->Enabled());
    EXPECT_FALSE(W->StoreButton->Enabled());
    EXPECT_FALSE(W->FPresetButtons[3]->Hint().empty());

    W->ClearButton->Click();
    EXPECT_FALSE(p[3].Used);
    EXPECT_TRUE(p[1].Used);
    EXPECT_TRUE(p[2].Used);
    EXPECT_FALSE(W->FPresetButtons[3]->Down());
    EXPECT_FALSE(W->FPresetButtons[3]->Enabled());

    // All eight used: nothing is stored.
    for (int n = 1; n <= 8; ++n)
        p[n].Used = true;
    const TGeneratorPresets before = p;
    W->StoreButtonClick(W->StoreButton);
    EXPECT_EQ(p, before);
}

TEST_F(GeneratorButtons, RecallAppliesThePresetTwice) {
    TGeneratorPresets& p = W->Presets();
    p[4] = TGeneratorPreset{kKindSquare, 1500, 2.0L, 0, 0.5L, 30, true};
    W->Settings->SetOutput(true);
    W->SetFileName("wave.dat");
    W->SettingsChanged(W);
    W->Outer = 0;
    Press(W->FPresetButtons[4]);
    EXPECT_EQ(W->Outer, 2) << "two refreshes";
    EXPECT_EQ(W->Settings->SignalKind(), kKindSquare);
    EXPECT_NEAR(D(W->Settings->Frequency()), 1500, 1e-9);
    EXPECT_NEAR(D(W->Settings->Amplitude()), 2.0, 1e-12);
    EXPECT_NEAR(D(W->Settings->DCOffset()), 0.5, 0.01) << "the offset slider's step";
    EXPECT_EQ(W->Settings->DutyCycle(), 30);
    EXPECT_TRUE(W->FPresetButtons[4]->Down());
    EXPECT_TRUE(W->Settings->Output()) << "the output stays";
    EXPECT_EQ(W->FileName(), "wave.dat");

    // A frequency beyond the 2 MHz model is held to it.
    p[5] = TGeneratorPreset{kKindSine, 5000000, 1.0L, 0, 0, 50, true};
    Press(W->FPresetButtons[5]);
    EXPECT_EQ(W->Settings->Frequency(), 2000000);
    EXPECT_TRUE(W->MulButtons[6]->Down());
}

// ------------------------------------------------------------ sweep

TEST_F(GeneratorButtons, SweepStepsFollowTheSpectra) {
    TSweepSettings* sweep = W->SweepSetting;
    sweep->rStartFrequency = 100;
    sweep->rFrequencyStep = 50;
    sweep->rStopFrequency = 300;
    sweep->smStepSize = smManual;
    auto spectra = [&](int n) {
        for (int i = 0; i < n; ++i)
            W->SweepStep(); // as the spectrum window after each spectrum
    };
    // Off: no call.
    Kx->Calls.clear();
    spectra(3);
    EXPECT_TRUE(Kx->Calls.empty());

    // Started: the read-out shows the instrument's frequency at once (the
    // settings' one until the first spectrum steps it).
    W->Settings->SetFrequency(1200);
    Kx->rGenFrequency = 1200;
    W->FrequencyDisplay->SetValue(0);
    W->SweepStartBtnClick(W->SweepStartButton);
    EXPECT_TRUE(sweep->bActive);
    EXPECT_TRUE(W->SweepStartButton->Down());
    EXPECT_EQ(W->SweepStartButton->Caption(), "on");
    EXPECT_NEAR(D(W->FrequencyDisplay->Value()), 1200, 1e-9);
    EXPECT_EQ(W->FrequencyUnit->Caption(), "Hz") << "below 2 kHz: in Hz";
    // A step writes only the driver: an entry goes on.
    W->HandleEntryKey(kEntryKeyAmplitude, 0);
    const Extended f = W->Settings->Frequency();
    Kx->Calls.clear();
    spectra(6);
    const std::vector<std::string> expected{"Frequency(150)", "Frequency(200)", "Frequency(250)",
                                            "Frequency(300)", "Frequency(100)", "Frequency(150)"};
    EXPECT_EQ(SentFrequencies(), expected);
    EXPECT_EQ(W->Settings->Frequency(), f);
    EXPECT_EQ(W->EntryState(), kEntryAmplitude);
    EXPECT_NEAR(D(W->FrequencyDisplay->Value()), 150, 1e-9) << "the driver's frequency";
    EXPECT_EQ(W->FrequencyUnit->Caption(), "Hz");
    EXPECT_EQ(W->SweepStepIndex(), 1);
    W->HandleEntryKey(kEntryKeyEsc, 0);

    // Stopped: the index restarts; the instrument and the read-out go back
    // to the window's frequency; the spectra send nothing.
    Kx->Calls.clear();
    W->SweepStartBtnClick(W->SweepStartButton);
    EXPECT_FALSE(sweep->bActive);
    EXPECT_FALSE(W->SweepStartButton->Down());
    EXPECT_EQ(W->SweepStartButton->Caption(), "off");
    EXPECT_EQ(W->SweepStepIndex(), 0);
    EXPECT_EQ(SentFrequencies(), std::vector<std::string>{"Frequency(1200)"});
    EXPECT_EQ(Kx->rGenFrequency, 1200);
    EXPECT_NEAR(D(W->FrequencyDisplay->Value()), 1200, 1e-9);
    Kx->Calls.clear();
    spectra(2);
    EXPECT_TRUE(Kx->Calls.empty());

    // Steps on the spectrum's bins (50 kHz, 512 bins: 48.828125 Hz): the
    // start moves to the nearest bin, the wrap does not.
    sweep->smStepSize = smSpectrum;
    sweep->rStartFrequency = 1000;
    sweep->rFrequencyStep = 100;
    sweep->rStopFrequency = 1200;
    W->SweepStartBtnClick(W->SweepStartButton);
    spectra(3);
    const std::vector<std::string> tied{"Frequency(1076.5625)", "Frequency(1176.5625)",
                                        "Frequency(1000)"};
    EXPECT_EQ(SentFrequencies(), tied);
}

TEST_F(GeneratorButtons, SweepDialogEdits) {
    FillSampleFrequencies();
    Dlg = Create<TFakeSpectrumSweepDlg>(nullptr);
    ASSERT_EQ(SweepSetDlg, Dlg);
    // Typed mode: a start above the stop pushes the stop up.
    Dlg->rbManual->SetChecked(true);
    ASSERT_EQ(Dlg->DlgSweepMode, 1);
    Dlg->StartFreqEdit->SetValue(100);
    Dlg->StopFreqEdit->SetValue(300);
    Dlg->StartFreqEdit->SetValue(500);
    EXPECT_EQ(Dlg->DlgStopFrequency, 500);
    EXPECT_EQ(Dlg->StopFreqEdit->Value(), 500);

    // A typed stop retunes the spectrum: the lowest table frequency whose
    // half reaches 20 kHz, gain and offset for the span.
    Dlg->StartFreqEdit->SetValue(100);
    Dlg->StopFreqEdit->SetValue(20000);
    EXPECT_EQ(Services.Setting->rSampleFrequency(), 50000);
    EXPECT_EQ(Services.rSpectrumSampleFrequency, 50000);
    EXPECT_NEAR(D(Services.Setting->rSpectrumHorGain()), 25000.0 / 19900, 1e-12);
    EXPECT_EQ(Services.Setting->lSpectrumHorOffset(), 2); // round(100 / 48.83)
    EXPECT_NEAR(D(Dlg->FreqStepEdit->Value()), 48.828125, 1e-12) << "step tied to the bins";

    // From the spectrum display: its span, the bin spacing, all locked.
    Dlg->rbSpectrum->SetChecked(true);
    EXPECT_EQ(Dlg->DlgSweepMode, 0);
    EXPECT_EQ(Dlg->DlgStartFrequency, 200);
    EXPECT_EQ(Dlg->DlgStopFrequency, 20000);
    EXPECT_NEAR(D(Dlg->DlgFrequencyStep), 48.828125, 1e-12);
    EXPECT_TRUE(Dlg->cbStepRelation->Checked());
    EXPECT_EQ(W->SweepSetting->smStepSize, smSpectrum);
    EXPECT_FALSE(Dlg->GroupBox1->Enabled());
    EXPECT_FALSE(Dlg->StopFreqEdit->Enabled());
    // Back to typed: the step edit only without the bins.
    Dlg->rbManual->SetChecked(true);
    EXPECT_TRUE(Dlg->StopFreqEdit->Enabled());
    EXPECT_FALSE(Dlg->FreqStepEdit->Enabled());
    Dlg->cbStepRelation->SetChecked(false);
    EXPECT_TRUE(Dlg->FreqStepEdit->Enabled());
    EXPECT_EQ(W->SweepSetting->smStepSize, smManual);
}

// The dialog shows its frequencies as the generator's read-out does, with
// three decimals (four significant digits below 1 Hz), not with every digit
// of the bin spacing fs / (2 x lines): 45454.5 Hz and 1024 lines.
TEST_F(GeneratorButtons, SweepDialogShowsFrequenciesWithThreeDecimals) {
    FillSampleFrequencies();
    SpectrumBins = 1024;
    Services.Setting->SetrSampleFrequency(50e6 / 1100);
    Dlg = Create<TFakeSpectrumSweepDlg>(nullptr);
    TFakeSpectrumSweepDlg* fake = static_cast<TFakeSpectrumSweepDlg*>(Dlg);
    fake->Lo = 50e6 / 1100 / 2048;
    fake->Hi = 50e6 / 1100 / 2;
    W->SweepSetting->smSweepMode = smSpectrum;
    Later([&] {
        Dlg->SetActive(true);
        EXPECT_EQ(Dlg->StartFreqEdit->Text(), "22.195");
        EXPECT_EQ(Dlg->StopFreqEdit->Text(), "22727.273");
        EXPECT_EQ(Dlg->FreqStepEdit->Text(), "22.195");
        // The values behind the texts stay whole.
        EXPECT_NEAR(D(Dlg->DlgFrequencyStep), 50e6 / 1100 / 2048, 1e-9);
        Dlg->CancelBtn->Click();
    });
    W->SweepButtonClick(W->SweepButton);
    const std::pair<Extended, const char*> shown[] = {{0.000152587890625L, "0.0001526"},
                                                      {0.5L, "0.5000"},
                                                      {1, "1.000"},
                                                      {1999999.5L, "1999999.500"}};
    for (const auto& [hz, text] : shown)
        EXPECT_EQ(NumberText(hz, tnExtended, SweepFrequencyDecimals(hz)), text);
}

TEST_F(GeneratorButtons, SweepButtonCopiesOnOkOnly) {
    FillSampleFrequencies();
    Dlg = Create<TFakeSpectrumSweepDlg>(nullptr);
    TSweepSettings* sweep = W->SweepSetting;
    sweep->rStartFrequency = 100;
    sweep->rStopFrequency = 300;
    sweep->rFrequencyStep = 50;
    sweep->smSweepMode = smManual;
    sweep->smStepSize = smSpectrum;
    ASSERT_FALSE(W->SweepStartButton->Enabled());

    // Unticking "step related", then Cancel: only the step size stays.
    // Activated by the window system or here, whichever comes first: its
    // handler runs once.
    Later([&] {
        Dlg->SetActive(true);
        EXPECT_EQ(Dlg->StartFreqEdit->Value(), 100);
        EXPECT_EQ(Dlg->StopFreqEdit->Value(), 300);
        Dlg->cbStepRelation->SetChecked(false);
        Dlg->StartFreqEdit->SetValue(150);
        Dlg->CancelBtn->Click();
    });
    W->SweepButtonClick(W->SweepButton);
    EXPECT_EQ(sweep->smStepSize, smManual);
    EXPECT_EQ(sweep->rStartFrequency, 100);
    EXPECT_FALSE(W->SweepConfigured());
    EXPECT_FALSE(W->SweepStartButton->Enabled());

    Later([&] {
        Dlg->SetActive(true);
        Dlg->StartFreqEdit->SetValue(120);
        Dlg->StopFreqEdit->SetValue(400);
        Dlg->FreqStepEdit->SetValue(20);
        Dlg->OKBtn->Click();
    });
    W->SweepButtonClick(W->SweepButton);
    EXPECT_EQ(sweep->rStartFrequency, 120);
    EXPECT_EQ(sweep->rStopFrequency, 400);
    EXPECT_EQ(sweep->rFrequencyStep, 20);
    EXPECT_EQ(sweep->smSweepMode, smManual);
    EXPECT_TRUE(W->SweepConfigured());
    EXPECT_TRUE(W->SweepStartButton->Enabled());
}

// ------------------------------------------------------------ file button

TEST_F(GeneratorButtons, FileButton) {
    OpenDialog = new TOpenDialog(nullptr);
    Services.OpenDialog1 = OpenDialog;
    // Cancelled: the kind that plays keeps its button down.
    Dialogs.CancelFile();
    W->Outer = 0;
    Press(W->rbFile);
    EXPECT_EQ(W->Settings->SignalKind(), kKindSine);
    EXPECT_TRUE(W->rbSine->Down());
    EXPECT_FALSE(W->rbFile->Down());
    EXPECT_EQ(W->Outer, 1);

    // A missing trio: back to the kind before, its button down.
    Dialogs.AnswerFile(Path("NONE.DAT"));
    Press(W->rbFile);
    EXPECT_EQ(W->Settings->SignalKind(), kKindSine);
    EXPECT_TRUE(W->rbSine->Down());

    // A stored measurement of 1024 samples.
    std::vector<uint16_t> ch1(1024, 40000), ch2(1024, 1);
    TDataFileContent c;
    c.RecordLength = 1024;
    c.Sources[1] = ch1.data();
    c.Sources[2] = ch2.data();
    WriteFileAtomic(Path("B.DAT"), FormatBinaryDataFile(c));
    WriteFileAtomic(Path("B.REF"), "");
    TSettings g;
    g.SetlRecordLength(1024);
    g.SetSensitivity(1, 2);
    g.SetrSampleFrequency(50000);
    g.SetftDataFileType(ftBinary);
    ASSERT_TRUE(g.WriteSettingsFile(Path("B.GEG")));
    Dialogs.AnswerFile(Path("B.DAT"));
    W->Outer = 0;
    Press(W->rbFile);
    EXPECT_EQ(W->Settings->SignalKind(), kKindArbitrary);
    EXPECT_EQ(W->FileName(), Path("B.DAT"));
    EXPECT_EQ(W->Outer, 1) << "one refresh";
    EXPECT_TRUE(W->rbFile->Down());
    // Another kind forgets the file.
    Press(W->rbTriangle);
    EXPECT_EQ(W->Settings->SignalKind(), kKindTriangle);
    EXPECT_EQ(W->FileName(), "");
    Services.OpenDialog1 = nullptr;
}

// A stored measurement on the 0.8 V range plays at 0.8 V whatever
// attenuator step was active: the load chooses the step a typed 0.8 V would
// (-20 dB), so the amplitude slider gives back the record's amplitude.
TEST_F(GeneratorButtons, AWaveformPlaysAtItsRecordedAmplitudeWhateverTheStep) {
    OpenDialog = new TOpenDialog(nullptr);
    Services.OpenDialog1 = OpenDialog;
    StoredMeasurement(1024, 0.8L);
    for (TOwnSpeedButton* step : {W->AttMin40Button, W->Att0Button, W->AttMin20Button}) {
        SCOPED_TRACE(step->Name());
        Press(W->rbSine);
        Press(step);
        Dialogs.AnswerFile(Path("B.DAT"));
        Press(W->rbFile);
        ASSERT_EQ(W->Settings->SignalKind(), kKindArbitrary);
        EXPECT_EQ(W->Settings->Attenuator(), 1);
        EXPECT_TRUE(W->AttMin20Button->Down());
        EXPECT_NEAR(SentAmplitude(), 0.8, 0.8 * 0.001);
        // Each activation takes the amplitude from the slider again.
        W->FormActivate(W);
        EXPECT_NEAR(D(W->Settings->Amplitude()), 0.8, 0.8 * 0.001);
        EXPECT_NEAR(SentAmplitude(), 0.8, 0.8 * 0.001);
        EXPECT_NEAR(D(W->AmplitudeDisplay->Value()), 0.8, 0.8 * 0.001);
    }
    // 0 dB from there: 20 dB more of the same slider position.
    Press(W->Att0Button);
    EXPECT_NEAR(D(W->Settings->Amplitude()), 8, 8 * 0.001);

    // A record on 0.1 V takes -40 dB; one above the generator's 12 V, 0 dB.
    for (const auto& [range, step] : {std::pair{0.1L, 2}, std::pair{20.0L, 0}}) {
        StoredMeasurement(1024, range);
        Dialogs.AnswerFile(Path("B.DAT"));
        Press(W->rbFile);
        EXPECT_EQ(W->Settings->Attenuator(), step) << D(range);
    }
    Services.OpenDialog1 = nullptr;
}

// A waveform file that cannot be read is named after the language module's
// text.
TEST_F(GeneratorButtons, AnUnreadableWaveformIsReportedInTheLanguagesText) {
    PutText(*Services.Texts, false, 6412, "No waveform in %1 (%2)");
    OpenDialog = new TOpenDialog(nullptr);
    Services.OpenDialog1 = OpenDialog;
    StoredMeasurement(1024, 1);
    WriteFileAtomic(Path("B.GEG"), "[Horizontal]\r\nRecordLength=0\r\n");
    Dialogs.Clear();
    Dialogs.AnswerFile(Path("B.DAT"));
    Press(W->rbFile);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text.rfind("No waveform in " + Path("B.GEG") + " (", 0), 0u)
        << Dialogs.Boxes[0].Text;
    EXPECT_EQ(W->Settings->SignalKind(), kKindSine);
    Services.OpenDialog1 = nullptr;
}

// The sweep dialog shows every field whole: the longest numbers its edits
// show (15 significant digits) fit them, every label fits its place, and
// every control lies inside its parent.
TEST_F(GeneratorButtons, SweepDialogShowsEveryFieldWhole) {
    TLanguageTexts& t = *Services.Texts;
    PutText(t, true, 40753, "Frequency sweep");
    PutText(t, true, 40819, "Sweep for the spectrum analyzer");
    PutText(t, true, 40885, "Manual");
    PutText(t, true, 40951, "Start frequency");
    PutText(t, true, 41017, "Stop frequency");
    PutText(t, true, 41083, "Step");
    PutText(t, true, 41149, "Steps of the spectrum's line spacing");
    PutText(t, true, 6579, "Hz");
    PutText(t, true, 6765, "OK");
    PutText(t, true, 6796, "Cancel");
    Dlg = Create<TFakeSpectrumSweepDlg>(nullptr);
    Dlg->ApplyLanguageTexts();
    Dlg->rbManual->SetChecked(true);
    Dlg->cbStepRelation->SetChecked(false);
    TRecordingCanvas measure;
    auto fits = [&](TControl* c, const std::string& text, int room) {
        measure.Font->Assign(*c->Font());
        return measure.TextWidth(text) <= c->Width() - room;
    };
    // A step of the spectrum's lines, 2 MHz less a little, a tiny step.
    for (const Extended v : {38.14697265625L, 1999999.99999999L, 0.000152587890625L}) {
        for (TNumberEdit* e : {Dlg->StartFreqEdit, Dlg->StopFreqEdit, Dlg->FreqStepEdit}) {
            SCOPED_TRACE(e->Name());
            e->SetValue(v);
            // The edit's frame and inner margins take some pixels.
            EXPECT_TRUE(fits(e, e->Text(), 10)) << e->Text();
        }
    }
    // The labels take the width of their texts.
    for (TLabel* l : {Dlg->StartLabel, Dlg->StopLabel, Dlg->StepLabel, Dlg->StartUnit,
                      Dlg->StopUnit, Dlg->StepUnit})
        EXPECT_TRUE(l->AutoSize()) << l->Name();
    for (TControl* c :
         std::initializer_list<TControl*>{Dlg->rbSpectrum, Dlg->rbManual, Dlg->cbStepRelation})
        EXPECT_TRUE(fits(c, c->Caption(), 20)) << c->Name();
    // Side by side without overlap, and inside the group and the dialog.
    for (int row = 0; row < 3; ++row) {
        TControl* label[3] = {Dlg->StartLabel, Dlg->StopLabel, Dlg->StepLabel};
        TControl* edit[3] = {Dlg->StartFreqEdit, Dlg->StopFreqEdit, Dlg->FreqStepEdit};
        TControl* unit[3] = {Dlg->StartUnit, Dlg->StopUnit, Dlg->StepUnit};
        EXPECT_LE(label[row]->Left() + label[row]->Width(), edit[row]->Left());
        EXPECT_LE(edit[row]->Left() + edit[row]->Width(), unit[row]->Left());
        EXPECT_LE(unit[row]->Left() + unit[row]->Width(), Dlg->GroupBox1->Width());
    }
    EXPECT_LE(Dlg->cbStepRelation->Left() + Dlg->cbStepRelation->Width(), Dlg->GroupBox1->Width());
    for (TControl* c :
         std::initializer_list<TControl*>{Dlg->GroupBox1, Dlg->rbSpectrum, Dlg->rbManual,
                                          Dlg->OKBtn, Dlg->CancelBtn, Dlg->TitleLabel}) {
        EXPECT_LE(c->Left() + c->Width(), Dlg->ClientWidth()) << c->Name();
        EXPECT_LE(c->Top() + c->Height(), Dlg->ClientHeight()) << c->Name();
    }
}

// ------------------------------------------------------------ burst

TEST_F(GeneratorButtons, BurstFields) {
    const size_t calls = Kx->Calls.size();
    Press(W->BurstButton);
    EXPECT_FALSE(Kx->bBurstStart);
    EXPECT_EQ(W->BurstButton->Caption(), "on");
    EXPECT_TRUE(W->BurstStartButton->Enabled());
    EXPECT_TRUE(W->BurstCountEdit->Enabled());
    W->BurstCountEdit->SetText("5");
    W->BurstStartButton->Click();
    EXPECT_EQ(Kx->lBurstCount, 5);
    EXPECT_TRUE(Kx->bBurstStart);
    // The "bursting" button starts again every 500 ms while down.
    Kx->bBurstStart = false;
    Press(W->SpeedButton1);
    Clock.Advance(500);
    EXPECT_TRUE(Kx->bBurstStart);
    W->SpeedButton1->SetDown(false);
    W->SpeedButton1->Click();
    EXPECT_FALSE(W->BurstTImer->Enabled());

    W->BurstButton->SetDown(false);
    W->BurstButton->Click();
    EXPECT_EQ(Kx->lBurstCount, 0);
    EXPECT_TRUE(Kx->bBurstStart) << "releasing the button sets it";
    EXPECT_EQ(W->BurstButton->Caption(), "off");
    EXPECT_FALSE(W->BurstStartButton->Enabled());
    W->TriggeredBox->SetChecked(true);
    EXPECT_TRUE(Kx->bTriggeredGeneratorStart);
    EXPECT_EQ(Kx->Calls.size(), calls) << "the output is not touched";
}

// A click on a kind's name selects the kind as a click on its icon does;
// while a value is typed the names are locked with their icons.
TEST_F(GeneratorButtons, AKindsNameSelectsTheKind) {
    W->Show();
    Application.ProcessMessages();
    auto clickName = [this](TLabel* name) {
        ClickAt(W, TPoint(name->Left() + name->Width() / 2, name->Top() + name->Height() / 2));
        Application.ProcessMessages();
    };
    const struct {
        TLabel* Name;
        TSpeedButton* Icon;
        uint8_t Kind;
    } cases[] = {{W->rbTriangleLabel, W->rbTriangle, kKindTriangle},
                 {W->rbSquareLabel, W->rbSquare, kKindSquare},
                 {W->rbNoiseLabel, W->rbNoise, kKindNoise},
                 {W->rbDCLabel, W->rbDC, kKindDC},
                 {W->rbSineLabel, W->rbSine, kKindSine}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name->Caption());
        clickName(c.Name);
        EXPECT_EQ(W->Settings->SignalKind(), c.Kind);
        EXPECT_TRUE(c.Icon->Down());
    }
    W->HandleEntryKey(kEntryKeyAmplitude, 0);
    clickName(W->rbTriangleLabel);
    EXPECT_EQ(W->Settings->SignalKind(), kKindSine);
    EXPECT_FALSE(W->rbTriangle->Down());
}

} // namespace
