// The recorder window on a real screen at 835 x 626 with two channels after
// a scripted record (channel 1 a sine, channel 2 a triangle): the bars, the
// display with both traces and their axes, the scroll bar beside the graph,
// the hint bar; then the same window at its minimum size. Pictures:
// recorder_window.png and recorder_window_min.png beside the test (or in
// KARDENO_SHOT_DIR).
#include "recorder_window.h"
#include "trans_fixture.h"

#include "components/graph.h"
#include "components/scrolbar.h"
#include "components/vertaxis.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/support_core.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kardeno::test {
namespace {

class RecorderOnScreen : public RecorderFixture {
protected:
    void TearDown() override {
        if (R) R->Free();
        R = nullptr;
        MenuContext.Trans = nullptr;
        if (Scope1) {
            MenuContext.Scope = nullptr;
            Scope1->Free();
        }
        RecorderFixture::TearDown();
    }
    void Shoot(const char* name) {
        Application.ProcessMessages();
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(shot.save(QString::fromStdString(ShotPath(name))));
    }
    TTrans* R = nullptr;
    TScope* Scope1 = nullptr;
};

TEST_F(RecorderOnScreen, TwoChannelsAfterARecordAndAtMinimumSize) {
    TSettings& s = *Services.Setting;
    UseRecorderColours(*Services.asApplicationSetting);
    PutText(*Services.Texts, true, 15052, "Transient recorder");
    PutText(*Services.Texts, true, 7044, " /S");
    PutText(*Services.Texts, true, 7013, " S");
    PutText(*Services.Texts, true, 7540, "Ch#");
    Kx->nChannels = 2;
    R = OpenRecorderBesideScope(Services, *Kx, Scope1);
    s.SetmMeasureMode(mCh12);
    s.SetlRecordLength(1000);
    s.SetlPostSamples(1000); // as the launcher sets it when the recorder opens
    s.SetrTransSampleTime(0.01);
    ShowRecorderAt835x626(*R);
    // The record: samples stored one by one, the window following each.
    const int count = 1000;
    Path->Script = [&] {
        for (int i = 0; i < count; ++i) {
            const int32_t index = TKX520::lTransientExtra + i;
            const double phase = 2 * std::numbers::pi * i / 250.0;
            Kx->ChannelData[1][index] = static_cast<uint16_t>(32768 + 14000 * std::sin(phase));
            const double tri = 2 * std::abs(2 * (i / 400.0 - std::floor(i / 400.0 + 0.5))) - 1;
            Kx->ChannelData[2][index] = static_cast<uint16_t>(32768 + 9000 * tri);
            Kx->lTransientIndex = index;
            if (i % 50 == 0) R->TransientUpdate();
        }
        R->MeasurementReady();
    };
    R->StartButtonClick(R);
    TMessage finished{WM_TRANSIENTFINISHED, 0, 0, 0};
    R->RecordStopped(finished);
    R->HintBar->SetCaption("Hint line");
    R->FormResize(R);
    Application.ProcessMessages();

    const TGraphDisplay* graph = R->Display->GraphDisplay;
    EXPECT_EQ(R->Width(), 835);
    EXPECT_TRUE(graph->TraceVisible[1]);
    EXPECT_TRUE(graph->TraceVisible[2]);
    EXPECT_TRUE(R->Display->VerticalAxis(1)->Visible());
    EXPECT_TRUE(R->Display->VerticalAxis(2)->Visible());
    EXPECT_EQ(R->ScrollBar->Left(), graph->Left() - R->ScrollBar->Height() + 1);
    EXPECT_EQ(R->HintBar->Top() + R->HintBar->Height(), R->ClientHeight());
    Shoot("recorder_window.png");

    // As small as it goes: its layout's least size, and its menu bar whole.
    R->SetBounds(10, 10, 100, 100);
    Application.ProcessMessages();
    EXPECT_EQ(R->ClientWidth(),
              std::max(R->nMinClientWidth, R->MenuBarMinWidth() - (R->Width() - R->ClientWidth())));
    EXPECT_EQ(R->ClientHeight(), 300);
    EXPECT_EQ(R->HintBar->Top() + R->HintBar->Height(), R->ClientHeight());
    Shoot("recorder_window_min.png");
    R->Hide();
}

} // namespace
} // namespace kardeno::test
