// The spectrum window's DFT command on built records (channel 1 10.5
// periods, channel 2 20.5 periods of a sine in 1,024 samples): the progress
// form, abort, completion, maximum hold and what waits while it runs.
#include "instruments/spectrum/dftprog.h"
#include "platform/scopeexit.h"
#include "spectrum_window_fixture.h"

#include <cmath>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class ChannelTexts : public SpectrumTexts {
public:
    std::string AppText(int32_t offset) const override {
        return offset == 7540 ? "Channel #" : SpectrumTexts::AppText(offset);
    }
};

class SpectrumDFT : public SpectrumWindowFixture {
protected:
    void SetUp() override {
        SpectrumWindowFixture::SetUp();
        InstallTestTextSource(&Channels);
    }
    ChannelTexts Channels;
    TRecordingSpectrumWindow* MakeRecord() {
        TRecordingSpectrumWindow* w = Make(2);
        S().SetmMeasureMode(mCh12);
        S().SetlRecordLength(1024);
        S().SetlPostSamples(1024);
        const double periods[3] = {0, 10.5, 20.5};
        for (int ch = 1; ch <= 2; ++ch) {
            uint16_t* data = Driver->ChannelData[ch];
            uint16_t lo = 65535, hi = 0;
            for (int i = 0; i < 1024; ++i) {
                const double v = 32768 + 16000 * std::sin(2 * M_PI * periods[ch] * i / 1024);
                data[i] = static_cast<uint16_t>(std::lround(v));
                lo = std::min(lo, data[i]);
                hi = std::max(hi, data[i]);
            }
            Driver->ChannelMinimum[ch] = lo;
            Driver->ChannelMaximum[ch] = hi;
        }
        // The settings applied, as the launcher's handler leaves them.
        Refresh();
        for (int a = 0; a <= 6; ++a)
            S().bAreaChanged()[a] = false;
        return w;
    }
};

TEST_F(SpectrumDFT, ProgressFormAndCompletedRun) {
    // The screen the launcher reads at start-up.
    const TRect clipBefore = ScreenClipRect;
    ScreenClipRect = Screen.DesktopRect();
    TAtExit restoreClip{[clipBefore] { ScreenClipRect = clipBefore; }};
    TRecordingSpectrumWindow* w = MakeRecord();
    w->SetBounds(100, 80, 700, 500);
    Driver->StartMeasuring();
    std::vector<std::string> labels;
    int stages = 0;
    int32_t offsetBefore = S().lSpectrumHorOffset();
    w->OnDFTStage = [&](int32_t) {
        TDFTProgressForm* f = DFTProgressForm;
        ASSERT_NE(f, nullptr);
        if (stages++ == 0) {
            EXPECT_EQ(f->ClientWidth(), 416);
            EXPECT_EQ(f->ClientHeight(), 138);
            EXPECT_EQ(f->Caption(), "DFTProgressForm");
            // Centred on the window (within the frames' difference).
            EXPECT_NEAR(f->Left() + f->Width() / 2.0, w->Left() + w->Width() / 2.0, 8.0);
            EXPECT_NEAR(f->Top() + f->Height() / 2.0, w->Top() + w->Height() / 2.0, 8.0);
            EXPECT_EQ(f->BitBtn1->Caption(), "Abort");
            EXPECT_FALSE(Driver->PollTimer->Enabled());
            // A second click, a key and a new record wait or do nothing.
            w->DFTButtonClick(w->DFTButton);
            uint16_t key = VK_RIGHT;
            w->FormKeyDown(w, key, {});
            EXPECT_EQ(S().lSpectrumHorOffset(), offsetBefore);
            w->Calls.clear();
            w->ProcessNewMeasurement();
            EXPECT_TRUE(w->bDFTPendingProcess);
        }
        if (labels.empty() || labels.back() != f->Label1->Caption())
            labels.push_back(f->Label1->Caption());
    };
    w->DFTButtonClick(w->DFTButton);
    EXPECT_EQ(labels, (std::vector<std::string>{"Channel 1", "Channel 2"}));
    EXPECT_GE(stages, 12);
    EXPECT_EQ(DFTProgressForm, nullptr);
    EXPECT_EQ(S().byDFTMode(), 1);
    int32_t left = 0, right = 0;
    FindWholePeriods(2, left, right);
    EXPECT_EQ(SpectrumBins, (right - left) / 2);
    // 20 whole periods: the peak at bin 20.
    int peak = 1;
    for (int k = 1; k < SpectrumBins; ++k)
        if (SpectrumValues[2][k] > SpectrumValues[2][peak]) peak = k;
    EXPECT_EQ(peak, 20);
    // The record asked for meanwhile ran afterwards; polling is back.
    EXPECT_FALSE(w->bDFTPendingProcess);
    EXPECT_TRUE(Driver->PollTimer->Enabled());
}

TEST_F(SpectrumDFT, AbortDuringChannelTwo) {
    TRecordingSpectrumWindow* w = MakeRecord();
    int stage = 0;
    w->OnDFTStage = [&](int32_t) {
        // Six reports per source: the eighth is inside channel 2.
        if (++stage == 8) DFTProgressForm->BitBtn1Click(DFTProgressForm->BitBtn1);
    };
    w->DFTButtonClick(w->DFTButton);
    EXPECT_EQ(S().byDFTMode(), 0);
    EXPECT_EQ(FFTLength, GetFFTLength());
    EXPECT_EQ(SpectrumBins, FFTLength / 2);
    EXPECT_EQ(stage, 8);
}

TEST_F(SpectrumDFT, CloseDuringTheRunAbortsAndClosesAfterwards) {
    TRecordingSpectrumWindow* w = MakeRecord();
    w->Show();
    bool closedDuring = true;
    w->OnDFTStage = [&](int32_t) {
        if (!w->bDFTCloseRequested) {
            w->Close();
            closedDuring = !w->Visible();
        }
    };
    w->DFTButtonClick(w->DFTButton);
    EXPECT_FALSE(closedDuring);
    EXPECT_FALSE(w->Visible());
    EXPECT_EQ(S().byDFTMode(), 0);
}

TEST_F(SpectrumDFT, MaximumHoldOnlyRises) {
    TRecordingSpectrumWindow* w = MakeRecord();
    S().SetbFFTMaxValues(true);
    bOverwriteSpectrum = false;
    std::vector<double> before(600);
    for (int k = 0; k < 600; ++k) {
        before[static_cast<size_t>(k)] = k % 2 ? 1e9 : 0;
        SpectrumValues[1][k] = before[static_cast<size_t>(k)];
    }
    w->DFTButtonClick(w->DFTButton);
    for (int k = 0; k < 600; ++k)
        ASSERT_GE(SpectrumValues[1][k], before[static_cast<size_t>(k)]) << k;
    EXPECT_GT(SpectrumValues[1][10], 0);
}

TEST_F(SpectrumDFT, RemainingTimeOnTheFakeClock) {
    MakeRecord();
    auto* f = new TDFTProgressForm(nullptr);
    TAtExit release{[f] { f->Free(); }};
    f->FormShow(f);
    f->TotalWork = 2000;
    f->SourceCount = 2;
    f->DoneWork = 0;
    f->ETA->SetCaption("kept");
    f->UpdateProgress(0); // nothing done yet: no estimate
    EXPECT_EQ(f->ETA->Caption(), "kept");
    Clock.Advance(2400);
    f->UpdateProgress(1000); // half done in 2.4 s: 2.4 s left
    EXPECT_EQ(f->ETA->Caption(), "3 sec");
    EXPECT_EQ(f->BitmapProgressBar1->Value(), 50);
    EXPECT_EQ(f->BitmapProgressBar2->Value(), 100);
    // No work at all: the form stays as it is.
    f->TotalWork = 0;
    f->UpdateProgress(10);
    EXPECT_EQ(f->ETA->Caption(), "3 sec");
}

} // namespace
