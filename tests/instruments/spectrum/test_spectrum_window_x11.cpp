// The spectrum window on a real screen with a record of the simulated
// instrument (channel 1 a 1 kHz sine, channel 2 a 1 kHz square), 100 kHz,
// 1,024 samples, no pre-trigger: the spectra's peaks, the read-out and a
// picture (spectrum_window.png beside the test, or in KARDENO_SHOT_DIR).
#include "driver/sim_setup.h"
#include "platform/application.h"
#include "spectrum_window_fixture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

namespace kardeno::test {
namespace {

class SpectrumOnScreen : public SpectrumWindowFixture {
protected:
    void TearDown() override {
        SpectrumWindowFixture::TearDown();
        Model.reset();
    }
    // One record through the driver on LPT1, the polling timer on the
    // hand-moved clock.
    void Record() {
        Model = std::make_shared<sim::TSimInstrument>(sim::TSimParams{});
        SimulatorOnPorts(Model);
        ASSERT_TRUE(Driver->SearchInstrument());
        Driver->SetmMeasureMode(mCh12);
        Driver->SetrTrigTimeOut(-1);
        for (int ch = 1; ch <= 2; ++ch)
            FixChannel(*Driver, ch, 0.8L);
        SetChannelOneRecord(*Driver, 1e5, 1024, 1024);
        Driver->SetTriggerKind(1, tkRising);
        ASSERT_EQ(MeasureOneRecord(*Driver, Clock, 3000), 1);
        S().SetmMeasureMode(mCh12);
        TakeRecordSettings(S(), *Driver, 2);
    }
    // The bin of the largest entry of source s in bins lo..hi.
    static int PeakBin(int s, int lo, int hi) {
        const TSpectrumInts& a = LinSpectrum[s];
        return static_cast<int>(std::max_element(a.begin() + lo, a.begin() + hi + 1) - a.begin());
    }
    std::shared_ptr<sim::TSimInstrument> Model;
};

TEST_F(SpectrumOnScreen, SineAndSquareOfTheSimulator) {
    Record();
    As().SetclChColor(1, clYellow);
    As().SetclChColor(2, clAqua);
    TSpectrum* w = Make(2);
    w->SetBounds(20, 20, 760, 560);
    w->Show();
    w->FormActivate(w);
    Refresh();
    Application.ProcessMessages();
    ASSERT_EQ(FFTLength, 1024);
    ASSERT_EQ(SpectrumBins, 512);
    w->ProcessNewMeasurement();
    Application.ProcessMessages();

    // Bins of 97.66 Hz: 1 kHz lies at bin 10, 3 kHz at 31, 5 kHz at 51.
    EXPECT_EQ(PeakBin(1, 1, 511), 10);
    EXPECT_EQ(PeakBin(2, 1, 20), 10);
    EXPECT_EQ(PeakBin(2, 25, 40), 31);
    EXPECT_EQ(PeakBin(2, 45, 60), 51);
    // The sine has no third harmonic to speak of; the square has one third.
    EXPECT_LT(LinSpectrum[1][31], LinSpectrum[1][10] / 50);
    EXPECT_NEAR(static_cast<double>(LinSpectrum[2][31]) / LinSpectrum[2][10], 1.0 / 3, 0.08);
    // The traces were drawn: the highest point of each lies at 1 kHz, about
    // bin 10 (offsets below the centre: the highest is the smallest).
    const TGraphDisplay* graph = w->Display->GraphDisplay;
    EXPECT_TRUE(graph->TraceVisible[1]);
    EXPECT_TRUE(graph->TraceVisible[2]);
    const int columns = graph->Width() - 2;
    const double binsPerColumn = 512.0 / columns;
    for (int ch = 1; ch <= 2; ++ch) {
        int top = 1;
        for (int x = 1; x <= columns; ++x)
            if (std::min(graph->TraceData[ch][2 * x - 1], graph->TraceData[ch][2 * x]) <
                std::min(graph->TraceData[ch][2 * top - 1], graph->TraceData[ch][2 * top]))
                top = x;
        EXPECT_NEAR(top * binsPerColumn, 10.24, 1.5) << ch;
    }

    EXPECT_EQ(w->ReadoutBar->GetText(0), "100.00 ka6982");
    EXPECT_EQ(w->ReadoutBar->GetText(1), "512a7106");
    EXPECT_EQ(w->ReadoutBar->GetText(2), "a16495");

    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath("spectrum_window.png"))));
    w->Hide();
}

} // namespace
} // namespace kardeno::test
