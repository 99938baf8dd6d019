// The window-function dialog on a real screen with the Hanning window: the
// picture (fftwin_dialog.png beside the test, or in KARDENO_SHOT_DIR) shows
// the magenta window shape and the yellow windowed sine on black; the graph's
// pixels are checked for both colours.
#include "components/graph.h"
#include "instruments/spectrum/fftwin.h"
#include "platform/scopeexit.h"
#include "platform/support_later.h"
#include "spectrum_window_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

class FFTWindowOnScreen : public SpectrumWindowFixture {};

TEST_F(FFTWindowOnScreen, HanningShapeAndWindowedSine) {
    Make(2);
    S().SetwtWindowtype(wtHanning);
    auto* dlg = Create<TFFTWindowDlg>(nullptr);
    TAtExit release{[dlg] { dlg->Free(); }};
    dlg->SetLeft(40);
    dlg->SetTop(40);
    bool magenta = false, yellow = false;
    std::function<void()> shoot = [&] {
        Application.ProcessMessages();
        dlg->DrawSignals();
        Application.ProcessMessages();
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath("fftwin_dialog.png"))));
        const QImage image = shot.toImage();
        const TPoint origin = dlg->GraphDisplay1->ClientToScreen(TPoint{0, 0});
        for (int y = 0; y < dlg->GraphDisplay1->Height(); ++y)
            for (int x = 0; x < dlg->GraphDisplay1->Width(); ++x) {
                const QRgb p = image.pixel(origin.X + x, origin.Y + y);
                magenta = magenta || (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) > 200);
                yellow = yellow || (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60);
            }
        dlg->SetModalResult(mrCancel);
    };
    // After the dialog's one-shot redraw.
    test::Later([&] {
        dlg->FormActivate(dlg);
        Clock.Advance(250);
        test::Later(shoot);
    });
    dlg->ShowModal();
    EXPECT_TRUE(magenta);
    EXPECT_TRUE(yellow);
}

} // namespace
} // namespace kardeno::test
