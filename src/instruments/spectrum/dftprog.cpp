/*
 * Builds and drives a small fixed dialog with two progress bars, the time left and an Abort
 * button. Showing the form records the start tick, and UpdateProgress then passes the elapsed time
 * and the work counters to DFTProgress and displays what comes back. Abort raises the shared flag
 * bDFTAbort and leaves the form open.
 */
#include "instruments/spectrum/dftprog.h"

#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrlogic.h"
#include "platform/sysutils.h"

namespace kardeno {

TDFTProgressForm* DFTProgressForm = nullptr;

TDFTProgressForm::TDFTProgressForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("DFTProgressForm");
    SetCaption("DFTProgressForm");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{});
    SetClientWidth(416);
    SetClientHeight(138);
    Label2 = NewChild<TLabel>(this, this, "Label2");
    Label2->SetLeft(8);
    Label2->SetTop(14);
    Label2->SetCaption("Totaal:");
    BitmapProgressBar1 = NewChild<TBitmapProgressBar>(this, this, "BitmapProgressBar1");
    BitmapProgressBar1->SetBounds(110, 8, 300, 25);
    Label1 = NewChild<TLabel>(this, this, "Label1");
    Label1->SetLeft(8);
    Label1->SetTop(46);
    BitmapProgressBar2 = NewChild<TBitmapProgressBar>(this, this, "BitmapProgressBar2");
    BitmapProgressBar2->SetBounds(111, 40, 300, 25);
    for (TBitmapProgressBar* bar : {BitmapProgressBar1, BitmapProgressBar2}) {
        bar->SetMinValue(0);
        bar->SetMaxValue(100);
        bar->SetFillColor(clHighlight);
    }
    ETA = NewChild<TLabel>(this, this, "ETA");
    ETA->SetLeft(8);
    ETA->SetTop(81);
    BitBtn1 = NewChild<TBitBtn>(this, this, "BitBtn1");
    BitBtn1->SetBounds(168, 98, 89, 33);
    BitBtn1->SetCaption("Abort");
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TDFTProgressForm::FormShow(TObject*) {
    StartTicks = GetTickCount64();
}

void TDFTProgressForm::UpdateProgress(int32_t k) {
    const TDFTProgressView v =
        DFTProgress(k, DoneWork, TotalWork, SourceCount, GetTickCount64() - StartTicks);
    // Without a valid result the bars and the time keep what they last showed.
    if (!v.Valid) return;
    BitmapProgressBar2->SetValue(v.Current);
    BitmapProgressBar1->SetValue(v.Total);
    // The old caption stays while there is no estimate; 12.4 seconds reads "12 sec".
    if (v.EtaValid) ETA->SetCaption(FloatToFixed(0, v.EtaSeconds) + " sec");
}

void TDFTProgressForm::BitBtn1Click(TObject*) {
    // Only a flag is set here, so the transform itself has to notice it.
    bDFTAbort = true;
}

} // namespace kardeno
