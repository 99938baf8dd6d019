// The spectrum analyzer's cursors as the program's main block makes them,
// on the simulated instrument (channel 1 a 1 kHz sine of 1 Vpp, 0.354 V
// RMS), reached the way a user reaches them:
// - switched on from the window's menu bar, they stand on the graph's
//   picture after every redraw (new records, a resize, a unit change, an
//   axis change, a new sample frequency), and the mouse drags them there;
//   the values window reads where they stand;
// - a unit change re-reads the values window's levels in the new unit: a
//   cursor on the sine's line reads 0.354 V and -9.03 dBV, back and forth.
#include "components/graph.h"
#include "components/vscursor.h"
#include "core/global.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/spectrum/spectwnd.h"
#include "launcher/main.h"
#include "launcher/programforms.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/grids.h"
#include "platform/support_controls.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace kardeno::test {
namespace {

class SpectrumCursors : public SimProgramFixture {
protected:
    void StartWithSpectrum() {
        StartProgram();
        Press(Main->SpectrumButton, true);
        ASSERT_TRUE(Spectrum->Visible());
        Spectrum->SetBounds(0, 100, 1000, 650);
        Application.ProcessMessages();
    }
    static TVoltSampleCursors& Cursors() { return *Spectrum->Display->Cursors; }
    static TGraphDisplay& Graph() { return *Spectrum->Display->GraphDisplay; }
    static void Click(std::initializer_list<int> path) {
        TMenuItem* item = MenuItemAt(Spectrum->MainMenu->Items(), path);
        ASSERT_NE(item, nullptr);
        item->Click();
        Application.ProcessMessages();
    }
    // Of the graph's rows 1 .. H - 3 at column x (or of its columns 1 .. W - 3
    // at row y), the share that shows the cursors' colour.
    static double CursorShareInColumn(int x) {
        const TColor cursor = ColorToRGB(Cursors().CursorColor());
        int hits = 0, all = 0;
        for (int y = 1; y <= Graph().Height() - 3; ++y, ++all)
            if (ColorToRGB(Graph().Canvas()->Pixels(x, y)) == cursor) ++hits;
        return all ? static_cast<double>(hits) / all : 0;
    }
    static double CursorShareInRow(int y) {
        const TColor cursor = ColorToRGB(Cursors().CursorColor());
        int hits = 0, all = 0;
        for (int x = 1; x <= Graph().Width() - 3; ++x, ++all)
            if (ColorToRGB(Graph().Canvas()->Pixels(x, y)) == cursor) ++hits;
        return all ? static_cast<double>(hits) / all : 0;
    }
    // Both pairs of lines stand on the picture where the cursors are, and
    // nowhere else near them (no line left behind where they were).
    static void ExpectCursorsDrawn(const std::string& when) {
        SCOPED_TRACE(when);
        const TVoltSampleCursors& k = Cursors();
        ASSERT_TRUE(k.Visible());
        // Most of each line: a trace or a grid dot may cross it.
        for (int x : {k.LeftCursorPosHor(), k.RightCursorPosHor()}) {
            ASSERT_GT(x, 0);
            ASSERT_LT(x, Graph().Width() - 2);
            EXPECT_GT(CursorShareInColumn(x), 0.8) << "column " << x;
        }
        for (int y : {k.LeftCursorPosVert(), k.RightCursorPosVert()}) {
            ASSERT_GT(y, 0);
            ASSERT_LT(y, Graph().Height() - 2);
            EXPECT_GT(CursorShareInRow(y), 0.8) << "row " << y;
        }
        // The column halfway between the time cursors shows no line.
        const int between = (k.LeftCursorPosHor() + k.RightCursorPosHor()) / 2;
        EXPECT_LT(CursorShareInColumn(between), 0.2) << "column " << between;
    }
    // A row of the values window: value and unit.
    static std::string Shown(TSpectrumQuantity q) {
        const TSpectrumValuesGrid& g = Spectrum->ValuesWindow->Grid;
        // Row 0 is the header; the shown quantities follow in their order.
        int row = 1;
        for (int i = 0; i < q; ++i)
            if (g.Layout().Shown(static_cast<TSpectrumQuantity>(i))) ++row;
        if (!g.Layout().Shown(q) || row >= g.RowCount()) return "(no row)";
        return g.Cell(g.ColCount() - 2, row) + " " + g.Cell(g.ColCount() - 1, row);
    }
    // The mouse takes what lies at (x, y) of the graph and lets it go at
    // (toX, toY), through the window as the user's mouse does.
    static void Drag(int x, int y, int toX, int toY) {
        const TPoint origin = Spectrum->ScreenToClient(Graph().ClientToScreen(TPoint(0, 0)));
        auto at = [&origin](int gx, int gy) { return TPoint(origin.X + gx, origin.Y + gy); };
        MoveTo(Spectrum, at(x, y));
        MouseAt(Spectrum, QEvent::MouseButtonPress, at(x, y));
        MoveTo(Spectrum, at((x + toX) / 2, (y + toY) / 2), Qt::LeftButton);
        MoveTo(Spectrum, at(toX, toY), Qt::LeftButton);
        MouseAt(Spectrum, QEvent::MouseButtonRelease, at(toX, toY));
        Application.ProcessMessages();
    }
};

TEST_F(SpectrumCursors, StandOnThePictureAfterEveryRedrawAndFollowTheMouse) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 2);
    Measure(300);
    Click({7, 2}); // Cursors > Large cursors
    ASSERT_EQ(live.ctSpectrumCursorType(), ctLargeCursors);
    ASSERT_TRUE(Spectrum->ValuesWindow->Visible());
    Measure(300);
    ExpectCursorsDrawn("new records");

    // The left crossing taken by the mouse and put elsewhere: the lines
    // stand there, the values window reads the new place.
    TVoltSampleCursors& k = Cursors();
    const int32_t bin = k.LeftCursorSampleNr();
    const std::string frequency = Shown(sqFreqLeft), level = Shown(sqVoltLeft);
    const int toX = k.LeftCursorPosHor() + 60, toY = k.LeftCursorPosVert() + 40;
    Drag(k.LeftCursorPosHor(), k.LeftCursorPosVert(), toX, toY);
    EXPECT_EQ(k.LeftCursorPosHor(), toX);
    EXPECT_EQ(k.LeftCursorPosVert(), toY);
    EXPECT_GT(k.LeftCursorSampleNr(), bin);
    EXPECT_NE(Shown(sqFreqLeft), frequency);
    EXPECT_NE(Shown(sqVoltLeft), level);
    ExpectCursorsDrawn("after the drag");
    Measure(300);
    ExpectCursorsDrawn("records after the drag");
    EXPECT_EQ(k.LeftCursorPosHor(), toX);

    // A resize, a unit change there and back, another frequency axis and
    // back, another sample frequency: each redraws the picture.
    Spectrum->SetBounds(0, 100, 900, 600);
    Application.ProcessMessages();
    Measure(300);
    ExpectCursorsDrawn("resized");
    Click({2, 5, 1}); // Channel 1 > Axis type > logarithmic
    ASSERT_EQ(live.GetAxisType(1), 1);
    Measure(300);
    ExpectCursorsDrawn("dBV");
    Click({2, 5, 0});
    Measure(300);
    ExpectCursorsDrawn("V again");
    Click({6, 5, 1}); // Frequency > Axis type > logarithmic
    ASSERT_EQ(live.atSpectrumHorAxisType(), atLogarithmic);
    Measure(300);
    ExpectCursorsDrawn("logarithmic frequencies");
    Click({6, 5, 0});
    Measure(300);
    ExpectCursorsDrawn("linear frequencies");
    live.SetrSampleFrequency(live.rSampleFrequency() * 2);
    Measure(500);
    ExpectCursorsDrawn("sample frequency doubled");
}

// The number a values row shows, and whether its unit is unit.
struct TReading {
    double Value = 0;
    double HalfDigit = 0; // half the last digit shown
    std::string Unit;
};

class SpectrumCursorUnits : public SpectrumCursors {
protected:
    static TReading Read(TSpectrumQuantity q) {
        const std::string text = Shown(q);
        const size_t blank = text.find(' ');
        TReading r;
        const std::string number = text.substr(0, blank);
        r.Value = std::atof(number.c_str());
        const size_t point = number.find('.');
        r.HalfDigit = point == std::string::npos
                          ? 0.5
                          : 0.5 * std::pow(10.0, -static_cast<double>(number.size() - point - 1));
        r.Unit = blank == std::string::npos ? "" : text.substr(blank + 1);
        return r;
    }
};

// Channel 1's sine (0.354 V RMS) on a line of its own, held; the left cursor
// on the line's level, the right one at 0.1 V. Each unit chosen from the
// menu bar re-reads both levels and their difference in that unit, and the
// cursors keep marking the same levels (back in volts they read what they
// read before); with auto-tracking the values window reads the line itself
// in each unit.
TEST_F(SpectrumCursorUnits, EveryUnitChangeReadsTheLevelsInTheNewUnit) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(8192);
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 2);
    Click({7, 2}); // Cursors > Large cursors
    Measure(1500);
    live.SetamAcquisitionMode(amHold);
    Measure(100);
    // The DFT over whole periods puts the sine on a line.
    Spectrum->DFTButton->OnClick(Spectrum->DFTButton);
    Application.ProcessMessages();
    ASSERT_TRUE(live.byDFTMode());
    int32_t line = 1;
    for (int32_t b = 2; b < SpectrumBins; ++b)
        if (LinSpectrum[1][b] > LinSpectrum[1][line]) line = b;
    const double rms = 0.5 / std::sqrt(2.0), dbv = 20 * std::log10(rms); // -9.03 dBV
    TVoltSampleCursors& k = Cursors();
    k.PlaceAtSamples(line, line + 40);
    k.SetLeftCursorVoltValue(rms);
    k.SetRightCursorVoltValue(0.1L);
    Application.ProcessMessages();
    ASSERT_NEAR(Read(sqVoltLeft).Value, rms, Read(sqVoltLeft).HalfDigit);

    struct TUnitRow {
        const char* Name;
        int AxisItem; // Channel 1 > Axis type: 0 volts, 1 decibels
        Extended UnitsOffset;
        std::string Unit;
        double Left, Right, Difference;
        std::string DifferenceUnit;
    };
    const TUnitRow rows[] = {
        {"dBV", 1, 0, "dBV", dbv, -20, dbv + 20, "dB"},
        {"V", 0, 0, "V", rms, 0.1, rms - 0.1, "V"},
        {"dBmV", 1, 60, "dBmV", dbv + 60, 40, dbv + 20, "dB"},
        {"dBuV", 1, 120, "dB" + MicroPrefix + "V", dbv + 120, 100, dbv + 20, "dB"},
        {"V again", 0, 0, "V", rms, 0.1, rms - 0.1, "V"},
    };
    for (bool tracking : {false, true}) {
        if (tracking) {
            TSpectrumValuesWindow* v = Spectrum->ValuesWindow;
            v->AutoTrackingCursorMenuItem->Click();
            Application.ProcessMessages();
            ASSERT_TRUE(v->bAutoTracking);
        }
        for (const TUnitRow& row : rows) {
            SCOPED_TRACE(std::string(row.Name) + (tracking ? ", tracking" : ""));
            live.SetSpectrumUnitsOffset(1, row.UnitsOffset);
            Click({2, 5, row.AxisItem});
            ASSERT_EQ(live.GetAxisType(1), row.AxisItem);
            const bool db = row.AxisItem == 1;
            // Within a hundredth of a dB, or of a percent of the volts.
            const double tolerance = db ? 0.01 : 0.001;
            const TReading left = Read(sqVoltLeft), right = Read(sqVoltRight),
                           difference = Read(sqVoltDifference);
            EXPECT_EQ(left.Unit, row.Unit);
            EXPECT_EQ(right.Unit, row.Unit);
            EXPECT_EQ(difference.Unit, row.DifferenceUnit);
            EXPECT_NEAR(left.Value, row.Left, tolerance + left.HalfDigit);
            // The cursors hold what the values window reads.
            EXPECT_NEAR(static_cast<double>(k.LeftCursorVoltValue()),
                        row.Left - static_cast<double>(row.UnitsOffset), tolerance);
            if (tracking) continue; // the right one reads the spectrum there
            EXPECT_NEAR(right.Value, row.Right, tolerance + right.HalfDigit);
            EXPECT_NEAR(difference.Value, row.Difference, tolerance + difference.HalfDigit);
            // The kept levels are the cursors' own.
            EXPECT_EQ(live.SpectrumCursors()[1].LeftCursorVoltValue, k.LeftCursorVoltValue());
        }
    }
}

} // namespace
} // namespace kardeno::test
