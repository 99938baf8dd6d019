// The spectrum analyzer's printed page against its window: a trace with a
// user offset or aligned to its input range in dB stands at the row the
// window draws it, and the axis caption is the window's unit label.
#include "components/graph.h"
#include "instruments/files/hardcopy.h"
#include "instruments/spectrum/spectrum_window_fixture.h"
#include "platform/recordingcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class SpectrumHardCopy : public SpectrumWindowFixture {
protected:
    void SetUp() override {
        SpectrumWindowFixture::SetUp();
        SavedBins = SpectrumBins;
    }
    void TearDown() override {
        SpectrumBins = SavedBins;
        LinSpectrum[1].clear();
        LogSpectrum[1].clear();
        SpectrumWindowFixture::TearDown();
    }
    // A 1000 x 500 spectrum page with its grid drawn.
    void Page() {
        SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopySpectrum, 1000, 500);
        SetHardCopyFractions(HardCopyLayout, S().mMeasureMode(), HardCopySpectrum);
        TRecordingCanvas grid(1000, 500);
        DrawHardCopyGrid(&grid);
    }
    int32_t SavedBins = 0;
};

// A flat spectrum: every page column and every screen column holds the same
// value, so the page's rows must be the window's. The window's graph is
// given the graticule's size.
TEST_F(SpectrumHardCopy, PrintedTraceStandsWhereTheWindowDrawsIt) {
    TSpectrum* w = Make(2);
    w->Show();
    S().SetmMeasureMode(mCh1);
    S().SetatSpectrumHorAxisType(atLinear);
    struct Case {
        const char* Name;
        uint8_t AxisType;
        Extended Sensitivity, Offset, Gain;
        int32_t Value;
    };
    const Case cases[] = {
        {"linear, user offset", 0, 1, 0.37L, 1, 40000},
        {"linear, zoomed and offset", 0, 1, -0.21L, 2.5L, 20000},
        {"dB aligned to 2 V", 1, 2, 0, 1, 90000},
        {"dB aligned to 0.2 V, user offset", 1, 0.2L, 0.13L, 1, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        S().SetAxisType(1, c.AxisType);
        S().SetSensitivity(1, c.Sensitivity);
        S().SetSpectrumOffset(1, c.Offset);
        S().SetSpectrumGain(1, c.Gain);
        S().CopyTo(*Services->MeasurementSetting);
        Refresh();
        if (c.AxisType == 1) {
            EXPECT_NE(w->DisplayAlignOffset[1], 0);
        }
        SpectrumBins = 256;
        LinSpectrum[1].assign(SpectrumBins + 2, c.Value);
        LogSpectrum[1].assign(SpectrumBins + 2, c.Value);
        Page();
        const int32_t gw = HardCopyLayout.GraticuleWidth, gh = HardCopyLayout.GraticuleHeight;
        ComputeSpectrumColumns(1);
        const std::vector<int32_t>& page = HardCopyColumns();

        // The window's own drawing on a graph of the graticule's size.
        TGraphDisplay* graph = w->Display->GraphDisplay;
        graph->SetBounds(graph->Left(), graph->Top(), gw + 1, gh);
        ASSERT_EQ(graph->Height(), gh);
        w->DrawSpectra();
        const int32_t row = std::clamp(graph->TraceData[1][1], -(gh / 2), gh / 2);
        for (int x = 1; x <= gw; x += 37) {
            EXPECT_EQ(page[2 * static_cast<size_t>(x) - 1], row) << x;
            EXPECT_EQ(page[2 * static_cast<size_t>(x)], row) << x;
        }
        // Without the window's offset the page would stand elsewhere.
        const Extended align = w->DisplayAlignOffset[1];
        S().SetSpectrumOffset(1, -align);
        Refresh();
        ComputeSpectrumColumns(1);
        EXPECT_NE(page[1], row);
    }
}

TEST_F(SpectrumHardCopy, AxisCaptionIsTheUnitLabelsSecondLine) {
    TSpectrum* w = Make(2);
    w->Show();
    w->SetBounds(0, 0, 738, 544);
    S().SetmMeasureMode(mCh1);
    S().SetAxisType(1, 1);
    S().SetSpectrumUnitsOffset(1, 60);
    S().SetUnits(1, "V");
    S().CopyTo(*Services->MeasurementSetting);
    Refresh();
    ASSERT_EQ(w->UnitLabel1->Caption(), "a7540\ndBmV");
    ASSERT_TRUE(w->Display->VerticalAxis(1)->Visible());
    Page();
    TRecordingCanvas canvas(1000, 500);
    DrawHardCopyVertAxis(&canvas, 1, HardCopyLayout.AxisFraction[1]);
    bool caption = false, plain = false;
    for (const std::string& line : canvas.Lines()) {
        caption = caption || line.find(",\"dBmV\")") != std::string::npos;
        plain = plain || line.find(",\"V\")") != std::string::npos;
    }
    EXPECT_TRUE(caption);
    EXPECT_FALSE(plain);
}

} // namespace
} // namespace kardeno::test
