// The window-function dialog: its layout, the button of the live window
// type, the curves it draws, and what the Window button stores.
#include "components/graph.h"
#include "instruments/spectrum/fftwin.h"
#include "platform/scopeexit.h"
#include "platform/support_later.h"
#include "spectrum_window_fixture.h"

using namespace kardeno;
using namespace kardeno::test;

namespace {

class FFTWindowDialog : public SpectrumWindowFixture {
protected:
    // Shows a new dialog for the live type; inside its loop runs check,
    // then the dialog closes with result.
    void ShowWith(TWindowType live, const std::function<void(TFFTWindowDlg*)>& check,
                  TWindowType startType = wtRectangle) {
        S().SetwtWindowtype(live);
        auto* dlg = Create<TFFTWindowDlg>(nullptr);
        TAtExit release{[dlg] { dlg->Free(); }};
        dlg->SelectedWindowType = startType;
        test::Later([dlg, check] {
            // The activation, as the window manager gives it (the offscreen
            // platform activates no window).
            dlg->FormActivate(dlg);
            check(dlg);
            dlg->SetModalResult(mrCancel);
        });
        dlg->ShowModal();
    }
};

// The dialog the Window button opened: the newest one.
TFFTWindowDlg* OpenDialog() {
    TFFTWindowDlg* found = nullptr;
    for (TForm* f : detail::AllForms())
        if (auto* d = dynamic_cast<TFFTWindowDlg*>(f)) found = d;
    return found;
}

TEST_F(FFTWindowDialog, LayoutAndHanning) {
    Make(2); // the spectrum engine's stores
    bool ran = false;
    ShowWith(wtHanning, [&](TFFTWindowDlg* d) {
        ran = true;
        EXPECT_EQ(d->ClientWidth(), 542);
        EXPECT_EQ(d->ClientHeight(), 321);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(d->RadioButtons[i]->Left(), 16);
            EXPECT_EQ(d->RadioButtons[i]->Top(), 116 + 20 * i);
            EXPECT_EQ(d->RadioButtons[i]->Tag(), i);
            EXPECT_EQ(d->RadioButtons[i]->Checked(), i == 3) << i;
        }
        EXPECT_EQ(d->GraphDisplay1->BoundsRect(), (TRect{320, 117, 522, 270}));
        EXPECT_EQ(d->SelectedWindowType, wtHanning);
        EXPECT_EQ(d->TestSignal[1], 70);
        EXPECT_EQ(d->TestSignal[10], 0);
        EXPECT_EQ(d->WindowShape[1], 0);
        EXPECT_EQ(d->WindowShape[51], 37);
        EXPECT_EQ(d->WindowShape[101], 74);
        for (int i = 202; i <= 210; ++i)
            EXPECT_EQ(d->WindowShape[i], 74) << i;
        // Column 101 of the windowed sine, mirrored about the centre row.
        EXPECT_EQ(d->GraphDisplay1->TraceData[3][201], 17);
        EXPECT_EQ(d->GraphDisplay1->TraceData[3][202], 5);
        EXPECT_EQ(d->GraphDisplay1->TraceData[2][201], -74);
        EXPECT_EQ(d->GraphDisplay1->GetTraceColor(1), RGB(255, 0, 255));
        EXPECT_EQ(d->GraphDisplay1->GetTraceColor(3), RGB(255, 255, 0));
    });
    EXPECT_TRUE(ran);
}

TEST_F(FFTWindowDialog, RectangleClicksNothingAndTaperChecksNone) {
    Make(2);
    // The first button is checked already: no click, the start value stays.
    ShowWith(
        wtRectangle,
        [](TFFTWindowDlg* d) {
            EXPECT_TRUE(d->RadioButtons[0]->Checked());
            EXPECT_EQ(d->SelectedWindowType, wtWelch);
        },
        wtWelch);
    ShowWith(wtCosineTaper, [](TFFTWindowDlg* d) {
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(d->RadioButtons[i]->Checked()) << i;
        EXPECT_EQ(d->SelectedWindowType, wtCosineTaper);
    });
}

TEST_F(FFTWindowDialog, WindowButtonCancelKeepsTheWindowType) {
    TSpectrum* w = Make(2);
    S().SetwtWindowtype(wtHamming);
    // Cancel after choosing Blackman: the setting stays.
    test::Later([] {
        TFFTWindowDlg* d = OpenDialog();
        ASSERT_NE(d, nullptr);
        d->RadioButtons[2]->SetChecked(true);
        d->SetModalResult(mrCancel);
    });
    w->WindowButtonClick(w->WindowButton);
    EXPECT_EQ(S().wtWindowtype(), wtHamming);
}

} // namespace
