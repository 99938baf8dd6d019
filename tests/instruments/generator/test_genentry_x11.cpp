// The generator window during an entry and the sweep dialog on a real
// screen, painted into pictures (beside the test, or in KARDENO_SHOT_DIR).
#include "components/digfloat.h"
#include "components/numedit.h"
#include "components/speedbtn.h"
#include "generator_fixture.h"
#include "instruments/generator/entry.h"
#include "instruments/shared/fft.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/stdctrls.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Shoot lets pending messages run, paints the form into the one member bitmap and saves that as a
// file. The reference it returns is to this same bitmap, so the next call paints over the earlier
// picture: sizes of one shot must be checked before the next is taken.
class GeneratorEntryOnScreen : public GeneratorFixture {
protected:
    TBitmap& Shoot(TForm* f, const char* name) {
        Application.ProcessMessages();
        PaintTo(f, &Shot);
        Shot.SaveToFile(ShotPath(name));
        return Shot;
    }
    TBitmap Shot;
};

TEST_F(GeneratorEntryOnScreen, AmplitudeEntryAndSweepDialog) {
    PutText(*Services.Texts, true, 40753, "Frequency sweep");
    PutText(*Services.Texts, true, 40819, "Span of the spectrum analyzer");
    PutText(*Services.Texts, true, 40885, "Manual");
    PutText(*Services.Texts, true, 40951, "Start");
    PutText(*Services.Texts, true, 41017, "Stop");
    PutText(*Services.Texts, true, 41083, "Step");
    PutText(*Services.Texts, true, 41149, "Step related to the spectrum");
    PutText(*Services.Texts, true, 6579, "Hz");
    PutText(*Services.Texts, true, 6765, "OK");
    PutText(*Services.Texts, true, 6796, "Cancel");
    TFunctionGenerator* g = Make();
    g->Show();
    Application.ProcessMessages();
    g->FormActivate(g);
    g->ExpandButtonClick(g->ExpandButton);
    g->SelectAmpBtn->SetDown(true);
    g->SelectAmpBtn->Click();
    // These are the numeric keypad's key codes: 97 is 1, 110 the decimal key, 98 is 2 and 101 is
    // 5, which spells the 1.25 checked below.
    for (uint16_t k : {97, 110, 98, 101})
        g->HandleEntryKey(k, 0);
    EXPECT_EQ(g->EntryText(), "1.25");
    TBitmap& entry = Shoot(g, "generator_entry.bmp");
    EXPECT_GE(entry.Width(), 670);
    EXPECT_TRUE(g->KeypadButtons[5]->Enabled());
    // The display follows the typed text during an entry: two decimals for 1.25, where attenuator
    // step 0 otherwise shows three.
    EXPECT_EQ(g->AmplitudeDisplay->NumberOfDigitsAfterSeparator(), 2);

    // SpectrumBins outlives the test, so its value is kept here and put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure; an ASSERT would return early
    // and leave 512 behind for later tests.
    const int32_t bins = SpectrumBins;
    SpectrumBins = 512;
    auto* dlg = Create<TSweepSetDlg>(nullptr);
    dlg->DlgSweepMode = 1;
    dlg->DlgStartFrequency = 100;
    dlg->DlgStopFrequency = 20000;
    dlg->DlgFrequencyStep = 50;
    dlg->Show();
    dlg->SetActive(true);
    TBitmap& shot = Shoot(dlg, "generator_sweepdialog.bmp");
    EXPECT_EQ(dlg->Caption(), "Frequency sweep");
    EXPECT_EQ(dlg->StopFreqEdit->Value(), 20000);
    EXPECT_GE(shot.Width(), 290);
    // Every control inside the client area.
    for (TControl* c : {static_cast<TControl*>(dlg->GroupBox1), static_cast<TControl*>(dlg->OKBtn),
                        static_cast<TControl*>(dlg->CancelBtn)}) {
        EXPECT_LE(c->Left() + c->Width(), dlg->ClientWidth()) << c->Name();
        EXPECT_LE(c->Top() + c->Height(), dlg->ClientHeight()) << c->Name();
    }
    dlg->Free();
    SpectrumBins = bins;
}

} // namespace
