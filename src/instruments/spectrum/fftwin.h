// TFFTWindowDlg: asks for the window function of the spectrum analyzer. Eight
// radio buttons, one per window type, and a graph that shows the chosen
// window's shape and a test sine multiplied by it.
//
// The curves are worked out by FFTWindowCurves, without the dialog; the
// dialog draws them.
#pragma once

#include "core/global.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/timer.h"

namespace kardeno {

class TGraphDisplay;

// Entries 1..370 of the three pixel curves; 1..210 are filled.
using TFFTWindowCurve = TBoundedArray<int32_t, 1, 370>;
struct TFFTWindowCurves {
    TFFTWindowCurve TestSignal{};     // round(-70 sin((i - 10) 0.17))
    TFFTWindowCurve WindowShape{};    // the window of 201 points, (H - 4) div 2 high
    TFFTWindowCurve WindowedSignal{}; // the test sine times the window
};
// The curves of the window type for a graph of height H. The window
// coefficients past point 201 are 1.
TFFTWindowCurves FFTWindowCurves(TWindowType type, int H);
// The graph's trace slots 1 (shape), 2 (shape mirrored) and 3 (windowed
// sine, mirrored) for pixel columns 1 .. W - 1.
void FillFFTWindowTraces(const TFFTWindowCurves& curves, int W, TGraphDisplay* graph);

class TFFTWindowDlg : public TForm {
public:
    explicit TFFTWindowDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TFFTWindowDlg"; }

    // Client size, fonts, positions, the radio buttons' array and Tags, and
    // the graph's trace colours.
    void FormCreate(TObject* Sender);
    // A new one-shot redraw timer; the language texts; the button of the
    // live window type checked (its click when it was not checked yet).
    void FormActivate(TObject* Sender);
    void SelectWindowClick(TObject* Sender);
    // The one-shot redraw: draws, then the timer frees itself.
    void Timer1Timer(TObject* Sender);
    void FormPaint(TObject* Sender);
    void DrawSignals();
    void ApplyLanguageTexts();

    TBevel* Bevel1;
    TBevel* Bevel2;
    TLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    TRadioButton *RadioButton5, *RadioButton6, *RadioButton7, *RadioButton8;
    TGraphDisplay* GraphDisplay1;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;
    // The redraw timer of the last activation while it has not fired.
    TTimer* Timer1 = nullptr;

    // The type chosen; wtRectangle in a new dialog. The caller stores it
    // after OK. SelectedWindow is the menus' name for it.
    TWindowType SelectedWindowType = wtRectangle;
    TWindowType& SelectedWindow = SelectedWindowType;
    // Button i stands for window type i.
    TBoundedArray<TRadioButton*, 0, 7> RadioButtons{};
    TFFTWindowCurve TestSignal{};
    TFFTWindowCurve WindowShape{};
    TFFTWindowCurve WindowedSignal{};
};

} // namespace kardeno
