// The spectrum window's own scales: its vertical axes show magnitudes from 0
// up (or decibels over the chosen reference) and agree with the volt cursors
// and the values window; the frequency axis follows the settings from the
// first push on; labels of logarithmic, octave and third-octave axes stand
// on their frequencies.
#include "spectrum_window_fixture.h"

#include "components/graph.h"
#include "components/horaxis.h"
#include "components/vertaxis.h"
#include "components/vscursor.h"
#include "instruments/spectrum/spectrlogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class SpectrumScales : public SpectrumWindowFixture {
protected:
    // The window shown with the values window of channel 1 and volt
    // cursors.
    TRecordingSpectrumWindow* Open() {
        TRecordingSpectrumWindow* w = Make(2);
        w->Show();
        S().SetmMeasureMode(mCh1);
        S().SetctSpectrumCursorType(ctSmallCursors);
        return w;
    }
    // Puts the left volt cursor on grid line i (-4 bottom .. 4 top) and
    // returns what the values window shows for it, the way the launcher's
    // refresh hands the axis type over.
    double CursorOnGridLine(TRecordingSpectrumWindow* w, int i) {
        TVoltSampleCursors* c = w->Display->Cursors;
        const double h = (c->Height() - 2) / 2.0;
        c->SetLeftCursorPosVert(static_cast<int>(std::lround(h - i * h / 4)));
        TSpectrumValuesWindow* v = w->ValuesWindow;
        v->bLogAxis = S().GetAxisType(1) == 1;
        w->TSpectrum::UpdateRangeCursors();
        // The number in the left cursor's voltage cell, before it is
        // written with the instrument's decimals.
        const Extended shown =
            SpectrumVoltageValues(v->bLogAxis, v->UnitsGain[1], v->rLeftCursorValue,
                                  v->rRightCursorValue, S().GetSpectrumUnitsOffset(1))[0];
        EXPECT_EQ(v->Grid.Cell(1, 4),
                  FloatToFixed(static_cast<uint8_t>(Driver->GetNrSignificantFigures(1)), shown));
        return static_cast<double>(shown);
    }
    // The value one cursor row stands for on channel 1's axis.
    double RowValue(TRecordingSpectrumWindow* w) {
        const TVerticalAxis* axis = w->Display->VerticalAxis(1);
        const double h = (w->Display->Cursors->Height() - 2) / 2.0;
        return static_cast<double>(axis->LabelValues(1) - axis->LabelValues(0)) * 4 / h;
    }
};

TEST_F(SpectrumScales, LinearAxisRisesFromZeroAndCursorsReadItsLabels) {
    TRecordingSpectrumWindow* w = Open();
    for (Extended range : {0.8L, 2.0L, 8.0L}) {
        SCOPED_TRACE(static_cast<double>(range));
        S().SetSensitivity(1, range);
        Refresh();
        ASSERT_TRUE(w->ValuesWindow->Visible());
        const TVerticalAxis* axis = w->Display->VerticalAxis(1);
        EXPECT_EQ(axis->AxisMode, SpectrumAxisMode);
        EXPECT_EQ(axis->atAxisType(), atLin);
        // 0 on the bottom line, the range in the middle, twice it on top.
        EXPECT_NEAR(static_cast<double>(axis->LabelValues(-4)), 0, 1e-9);
        EXPECT_NEAR(static_cast<double>(axis->LabelValues(0)), static_cast<double>(range), 1e-9);
        EXPECT_NEAR(static_cast<double>(axis->LabelValues(4)), 2 * static_cast<double>(range),
                    1e-9);
        EXPECT_TRUE(axis->Labels(-4)->Visible());
        for (int i : {-4, -2, 0, 3}) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(CursorOnGridLine(w, i), static_cast<double>(axis->LabelValues(i)),
                        RowValue(w));
        }
    }
}

TEST_F(SpectrumScales, DecibelAxisFollowsItsReference) {
    TRecordingSpectrumWindow* w = Open();
    S().SetSensitivity(1, 0.8L);
    S().SetAxisType(1, 1);
    const double r = 20 * std::log10(0.8); // -1.94 dBV: its 5 dB step is 0
    for (double reference : {0.0, 60.0, 120.0}) {
        SCOPED_TRACE(reference);
        S().SetSpectrumUnitsOffset(1, reference);
        Refresh();
        const TVerticalAxis* axis = w->Display->VerticalAxis(1);
        EXPECT_EQ(axis->AxisMode, SpectrumAxisMode);
        EXPECT_EQ(axis->atAxisType(), atLog);
        // The input range runs from R + 40 down to R - 140 (R = reference +
        // 20 log10 range), its top on a 5 dB step; 10 dB per division with
        // the trace aligned to that step.
        const double top = 5 * std::nearbyint((reference + r + 40) / 5);
        for (int i = -4; i <= 4; ++i) {
            const double v = static_cast<double>(axis->LabelValues(i));
            EXPECT_NEAR(v, reference + 10 * i, 1e-6) << i;
            EXPECT_LE(v, top);
            EXPECT_GE(v, top - 180);
        }
        // The values window reads the same dB as the axis where the cursor
        // stands.
        for (int i : {-3, 0, 2}) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(CursorOnGridLine(w, i), static_cast<double>(axis->LabelValues(i)),
                        RowValue(w));
        }
    }
}

// The first push after creation gives the frequency axis the settings' time
// base even when its change mark was cleared by an earlier pass.
TEST_F(SpectrumScales, FrequencyAxisEndsAtHalfTheSampleFrequencyFromTheFirstPush) {
    S().SetrSampleFrequency(10000);
    S().SetlRecordLength(512);
    S().SetlPostSamples(512);
    TRecordingSpectrumWindow* w = Make(2);
    w->Show();
    for (int a = 0; a <= 6; ++a)
        S().bAreaChanged()[a] = false;
    S().bAreaChanged()[1] = true; // a channel change reaches the window
    w->ApplySettingsToDisplay();
    w->UpdateSpectrumControls();
    EXPECT_EQ(w->ReadoutBar->GetText(0), "10.00 ka6982");
    EXPECT_EQ(w->ReadoutBar->GetText(1), "256a7106");
    const THorizontalAxis* axis = w->Display->HorAxis;
    // The labels carry the unit text's first two characters ("a6"), a space
    // before the prefix.
    EXPECT_EQ(axis->Labels(0)->Caption(), "0 a6");
    EXPECT_EQ(axis->Labels(10)->Caption(), "5.00 ka6");
    EXPECT_NEAR(static_cast<double>(w->Display->GraphDisplay->rHiFreq()), 5000, 1e-6);
    EXPECT_NEAR(static_cast<double>(w->DisplayHiFreq), 5000, 1e-6);
    // 1 kHz stands on the second of ten divisions.
    EXPECT_EQ(axis->Labels(2)->Caption(), "1.00 ka6");

    // A later change of the sample frequency whose mark never came here.
    S().SetrSampleFrequency(20000);
    for (int a = 0; a <= 6; ++a)
        S().bAreaChanged()[a] = false;
    w->ApplySettingsToDisplay();
    EXPECT_EQ(axis->Labels(10)->Caption(), "10.00 ka6");
}

// Logarithmic, octave and third-octave axes: every label stands centred
// (within 2 pixels) on the place of its frequency on the graph's scale, the
// one its grid lines and traces follow; the end labels on the graph's ends.
// Octave and third-octave axes are labelled at octave centres, 1 kHz among
// them in the middle of the sixth of ten octave bands.
TEST_F(SpectrumScales, LogarithmicLabelsStandOnTheirFrequencies) {
    TRecordingSpectrumWindow* w = Make(2);
    w->Show();
    S().SetrSampleFrequency(45454.5);
    for (int size : {0, 1}) {
        if (size == 1) w->SetBounds(w->Left(), w->Top(), 1100, 700);
        for (TSpectrumAxisType type : {atLogarithmic, atOctaves, atThirdOctaves}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(type)) + " at width " +
                         std::to_string(w->Width()));
            S().SetlRecordLength(type == atThirdOctaves ? 8192 : 2048);
            S().SetlPostSamples(S().lRecordLength());
            S().SetatSpectrumHorAxisType(type);
            Refresh();
            const THorizontalAxis* axis = w->Display->HorAxis;
            const TGraphDisplay* graph = w->Display->GraphDisplay;
            EXPECT_EQ(axis->atAxisType(), atLogarithmic);
            const double lo = static_cast<double>(graph->rLoFreq());
            const double hi = static_cast<double>(graph->rHiFreq());
            EXPECT_EQ(axis->rLoFreq(), graph->rLoFreq());
            EXPECT_EQ(axis->rHiFreq(), graph->rHiFreq());
            if (type != atLogarithmic) {
                // From the lower edge of the first band to the upper edge of the last.
                EXPECT_NEAR(lo, type == atOctaves ? 22.097 : 17.538, 1e-3);
                EXPECT_NEAR(hi, 22627.4, 0.1);
            }
            // The frequencies a label may show: the ends, and the octave
            // centres or the grid lines 1 to 9 times each decade.
            std::vector<double> candidates{lo, hi};
            const auto centres = SpectrumBandLabelFrequencies(type);
            if (type == atLogarithmic) {
                for (double decade = 1; decade <= 1e5; decade *= 10)
                    for (int j = 1; j <= 9; ++j)
                        candidates.push_back(j * decade);
            } else {
                candidates.insert(candidates.end(), centres.begin(), centres.end());
            }
            // Display coordinates: the graph's place of f, and a label's centre.
            const auto place = [&](double f) {
                return graph->Left() +
                       (graph->Width() - 2) * std::log10(f / lo) / std::log10(hi / lo);
            };
            const auto centre = [&](const THorAxisLabel* l) {
                return w->Display->BottomPanel->Left() + axis->Left() + l->Left() +
                       l->Width() / 2.0;
            };
            int inner = 0;
            bool oneKilohertz = false;
            for (int i = 0; i <= 10; ++i) {
                const THorAxisLabel* label = axis->Labels(i);
                if (!label->Visible() || label->Caption().empty()) continue;
                SCOPED_TRACE(label->Caption());
                const double* f = nullptr;
                for (const double& c : candidates)
                    if (label->Caption() == FormatSIValue(2, c)) f = &c;
                ASSERT_NE(f, nullptr) << "a label of another frequency";
                if (i == 0) {
                    EXPECT_EQ(*f, lo);
                } else if (i == 10) {
                    EXPECT_EQ(*f, hi);
                } else {
                    ++inner;
                    if (type != atLogarithmic) {
                        EXPECT_NE(std::find(centres.begin(), centres.end(), *f), centres.end());
                    }
                }
                EXPECT_NEAR(centre(label), place(*f), 2.0);
                if (*f == 1000 && type != atLogarithmic) {
                    oneKilohertz = true;
                    if (type == atOctaves) {
                        EXPECT_NEAR(place(*f), graph->Left() + (graph->Width() - 2) * 0.55, 1.0);
                    }
                }
            }
            EXPECT_GE(inner, 3);
            if (type != atLogarithmic) {
                EXPECT_TRUE(oneKilohertz);
            }
        }
    }
}

} // namespace
} // namespace kardeno::test
