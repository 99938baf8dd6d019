/*
 * Works out and draws a preview of a spectrum window function, and lets the user pick one with
 * radio buttons. A click, an activation, a paint and a one-shot timer lead to the same redraw,
 * which computes the curves afresh from the selected type, keeps copies in the dialog and passes
 * them as trace data to the graph. The constructor creates the children and wires the handlers
 * before the layout step runs, because that step positions and tags those children. The button
 * tags carry the choice: a click turns its sender's tag into the window type.
 */
#include "instruments/spectrum/fftwin.h"

#include "components/graph.h"
#include "core/appset.h"
#include "core/services.h"
#include "core/settings.h"
#include "instruments/shared/fft.h"
#include "menucore/menucore.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kardeno {

namespace {

constexpr int kWindowPoints = 201;
// More points than the window has, because each graph column also reads the point after it. At a
// graph width of 202 the last column is 201 and reads point 202.
constexpr int kCurvePoints = 210;

// Re[0 .. 200] times the window, uncorrected; nothing while the spectrum
// engine has no coefficient store (no spectrum window made yet).
void ApplyWindow(TWindowType type, std::vector<double>& re, std::vector<double>& im) {
    // Returning here leaves the input as it was, so the shape comes out flat and the windowed sine
    // equals the test sine.
    if (WindowCoefficients.size() < static_cast<size_t>(kWindowPoints)) return;
    MakeWindowFunction(kWindowPoints, type, {re.data(), im.data()}, false);
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t RoundPixel(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

TFFTWindowCurves FFTWindowCurves(TWindowType type, int H) {
    TFFTWindowCurves c;
    // The work area of the transform's size, for the duration of the call.
    std::vector<double> re(131072, 0.0), im(131072, 0.0);
    for (int i = 1; i <= kCurvePoints; ++i) {
        c.TestSignal[i] = RoundPixel(-70 * std::sin((i - 10) * 0.17));
        // A run of ones turns into the window's own coefficients once the window is applied, which
        // gives the shape curve directly.
        re[static_cast<size_t>(i - 1)] = 1;
    }
    ApplyWindow(type, re, im);
    // A height of 153 gives 149 / 2 = 74, so the shape and its mirror image together span -74 to
    // 74, which is 149 rows.
    const int half = (H - 4) / 2;
    for (int i = 1; i <= kCurvePoints; ++i)
        c.WindowShape[i] = RoundPixel(half * re[static_cast<size_t>(i - 1)]);
    // Overwrites the coefficients from the first pass; without this the window would be applied to
    // itself instead of to the sine.
    for (int i = 1; i <= kCurvePoints; ++i)
        re[static_cast<size_t>(i - 1)] = c.TestSignal[i];
    ApplyWindow(type, re, im);
    for (int i = 1; i <= kCurvePoints; ++i)
        c.WindowedSignal[i] = RoundPixel(re[static_cast<size_t>(i - 1)]);
    return c;
}

void FillFFTWindowTraces(const TFFTWindowCurves& c, int W, TGraphDisplay* graph) {
    // Stops one short of the curve's upper bound because the loop reads p + 1.
    const int last = std::min(W - 1, c.WindowShape.HighIndex - 1);
    // Each column takes two entries, its own point and the next, so neighbouring columns join up.
    // Column 1 fills entries 1 and 2 from points 1 and 2, column 2 fills entries 3 and 4 from
    // points 2 and 3.
    for (int p = 1; p <= last; ++p) {
        graph->TraceData[1][2 * p - 1] = c.WindowShape[p];
        graph->TraceData[1][2 * p] = c.WindowShape[p + 1];
        graph->TraceData[2][2 * p - 1] = -c.WindowShape[p];
        graph->TraceData[2][2 * p] = -c.WindowShape[p + 1];
        graph->TraceData[3][2 * p - 1] = -c.WindowedSignal[p];
        graph->TraceData[3][2 * p] = -c.WindowedSignal[p + 1];
    }
}

TFFTWindowDlg::TFFTWindowDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("FFTWindowDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    Font()->SetName("Arial");
    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Bevel1->SetShape(bsFrame);
    Label1 = NewChild<TLabel>(this, this, "Label1");
    Label2 = NewChild<TLabel>(this, this, "Label2");
    Label3 = NewChild<TLabel>(this, this, "Label3");
    Label4 = NewChild<TLabel>(this, this, "Label4");
    Label5 = NewChild<TLabel>(this, this, "Label5");
    TRadioButton** radios[8] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4,
                                &RadioButton5, &RadioButton6, &RadioButton7, &RadioButton8};
    for (int i = 0; i < 8; ++i) {
        const std::string name = "RadioButton" + std::to_string(i + 1);
        *radios[i] = NewChild<TRadioButton>(this, this, name.c_str());
        (*radios[i])->OnClick = [this](TObject* s) { SelectWindowClick(s); };
    }
    Bevel2 = NewChild<TBevel>(this, this, "Bevel2");
    Bevel2->SetShape(bsFrame);
    GraphDisplay1 = NewChild<TGraphDisplay>(this, this, "GraphDisplay1");
    OKBtn = NewChild<TBitBtn>(this, this, "OKBtn");
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetDefault(true);
    OKBtn->SetCaption("OK");
    CancelBtn = NewChild<TBitBtn>(this, this, "CancelBtn");
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetCaption("Cancel");
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    FormCreate(this);
}

void TFFTWindowDlg::FormCreate(TObject*) {
    SetClientWidth(542);
    SetClientHeight(321);
    Font()->SetSize(ScaledFontSizes[9]);
    Bevel1->SetBounds(8, 8, 526, 273);
    Label1->Font()->SetSize(ScaledFontSizes[14]);
    Label1->SetTop(20);
    TLabel* lines[4] = {Label2, Label3, Label4, Label5};
    for (int i = 0; i < 4; ++i) {
        lines[i]->SetLeft(20);
        lines[i]->SetTop(44 + 16 * i);
    }
    TRadioButton* radios[8] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4,
                               RadioButton5, RadioButton6, RadioButton7, RadioButton8};
    for (int i = 0; i < 8; ++i) {
        RadioButtons[i] = radios[i];
        radios[i]->SetTag(i);
        radios[i]->SetBounds(16, 116 + 20 * i, 290, 17);
    }
    // The first button starts checked, without its click.
    TNotifyEvent click = std::move(RadioButton1->OnClick);
    // With its handler attached, this would go through SelectWindowClick and draw before the graph
    // has its bounds and colours.
    RadioButton1->SetChecked(true);
    RadioButton1->OnClick = std::move(click);
    Bevel2->SetBounds(319, 116, 205, 155);
    GraphDisplay1->SetBounds(320, 117, 202, 153);
    GraphDisplay1->SetclBackColor(clBlack);
    GraphDisplay1->SetbShowRiseTime(false);
    GraphDisplay1->SetTraceColor(1, RGB(255, 0, 255));
    GraphDisplay1->SetTraceColor(2, RGB(255, 0, 255));
    GraphDisplay1->SetTraceColor(3, RGB(255, 255, 0));
    OKBtn->SetBounds(305, 288, 110, 27);
    CancelBtn->SetBounds(423, 288, 110, 27);
}

void TFFTWindowDlg::FormActivate(TObject*) {
    // A further activation before the timer fires replaces this pointer, while the earlier timer
    // still runs and frees itself through its Sender.
    Timer1 = new TTimer(this);
    Timer1->SetInterval(200);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    Timer1->SetEnabled(true);
    ApplyLanguageTexts();
    const TLauncherServices* svc = LauncherServices();
    if (!svc || !svc->Setting) return;
    const int type = static_cast<int>(svc->Setting->wtWindowtype());
    // The taper has no button: none is checked and the taper stays chosen.
    if (type < 0 || type > 7) {
        for (TRadioButton* b : RadioButtons)
            if (b->Checked()) {
                // The handler is set aside so that clearing the button cannot reach
                // SelectWindowClick, which would select that button's type.
                TNotifyEvent click = std::move(b->OnClick);
                b->SetChecked(false);
                b->OnClick = std::move(click);
            }
        SelectedWindowType = svc->Setting->wtWindowtype();
        DrawSignals();
        return;
    }
    // Checking the button raises its click, which stores the type and draws. A button already
    // checked needs neither, as the selection already matches it.
    if (!RadioButtons[type]->Checked()) RadioButtons[type]->SetChecked(true);
}

void TFFTWindowDlg::SelectWindowClick(TObject* Sender) {
    const auto* c = dynamic_cast<const TControl*>(Sender);
    // Tags outside 0 to 7 match no button's window type, so the selection stays unchanged.
    if (!c || c->Tag() < 0 || c->Tag() > 7) return;
    SelectedWindowType = static_cast<TWindowType>(c->Tag());
    DrawSignals();
}

void TFFTWindowDlg::Timer1Timer(TObject* Sender) {
    DrawSignals();
    if (auto* t = dynamic_cast<TTimer*>(Sender)) {
        // Cleared only for the latest timer; an older one firing must not drop the pointer to its
        // successor.
        if (t == Timer1) Timer1 = nullptr;
        t->Free();
    }
}

void TFFTWindowDlg::FormPaint(TObject*) {
    DrawSignals();
}

void TFFTWindowDlg::DrawSignals() {
    const int H = GraphDisplay1->Height(), W = GraphDisplay1->Width();
    const TFFTWindowCurves c = FFTWindowCurves(SelectedWindowType, H);
    TestSignal = c.TestSignal;
    WindowShape = c.WindowShape;
    WindowedSignal = c.WindowedSignal;
    FillFFTWindowTraces(c, W, GraphDisplay1);
    // The windowed sine goes first and the two shape outlines follow it.
    for (int slot : {3, 1, 2}) {
        GraphDisplay1->TraceVisible[slot] = true;
        GraphDisplay1->DrawTrace(slot);
    }
}

void TFFTWindowDlg::ApplyLanguageTexts() {
    std::string font = "Arial";
    if (const TLauncherServices* svc = LauncherServices())
        if (const TApplicationSettings* as = svc->asApplicationSetting)
            ProportionalFontName(as->lAppLanguage(), font);
    Font()->SetName(font);
    Label1->Font()->SetName(font);
    SetCaption(AppTextN(17716));
    Label1->SetCaption(AppTextN(17827));
    Label2->SetCaption(AppTextN(17938));
    Label3->SetCaption(AppTextN(18049));
    Label4->SetCaption(AppTextN(18160));
    Label5->SetCaption(AppTextN(18271));
    OKBtn->SetCaption(AppTextN(6765));
    CancelBtn->SetCaption(AppTextN(6796));
    // The order follows the buttons, and so the window types, not the text numbers; moving an
    // entry would mislabel a window.
    const int32_t names[8] = {16495, 17272, 16939, 16606, 16717, 16828, 17050, 17161};
    for (int i = 0; i < 8; ++i)
        RadioButtons[i]->SetCaption(AppTextN(names[i]));
    // Comes last because the label's width is read with its final font and caption set. A label
    // 200 wide in a client width of 542 starts at 171.
    Label1->SetLeft((ClientWidth() - Label1->Width()) / 2);
}

} // namespace kardeno
