// The spectrum analyzer as the program's main block makes it, on the
// simulated instrument (channel 1 a 1 kHz sine of 1 Vpp), reached the way a
// user reaches it:
// - in a fresh home, Cursors > Large cursors puts both cursors of each
//   channel inside the graph, a quarter and three quarters into the
//   spectrum at one and a half and half the channel's range, and the
//   measurements that follow keep them there;
// - a right click anywhere over a read-out box opens that box's menu;
// - on the USB connection the window's caption carries the serial number,
//   and the values window's caption does not;
// - after a DFT the read-out shows the DFT's lines, and the live lines again
//   once the live measurement resumes;
// - the distortion dialog says why a distortion cannot be computed;
// - every frequency it writes with a prefix (read-out, axis, menu, page)
//   reads with a space before the unit.
#include "components/horaxis.h"
#include "components/readout.h"
#include "components/vscursor.h"
#include "dialogs/compdisp.h"
#include "driver/checkpp.h"
#include "driverdlg/missdlg.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/spectrum/spectwnd.h"
#include "launcher/main.h"
#include "launcher/programforms.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/portaccess.h"
#include "platform/stdctrls.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "platform/usbdevice.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kardeno::test {
namespace {

struct TThdShown {
    std::string Distortion, Reason;
    // The reason's lines as shown, and whether each shows whole: inside the
    // label's width, the label inside the dialog's frame.
    std::vector<std::string> ReasonLines;
    bool ReasonWhole = false;
    // The line of harmonics included, and the table's cells by row.
    std::string Included;
    std::vector<std::vector<std::string>> Rows;
};

void ReadThdTexts(TTHDDlg* d, TThdShown& shown) {
    shown.Distortion = d->DistLabels[1]->Caption();
    shown.Reason = d->ReasonLbl->Visible() ? d->ReasonLbl->Caption() : "";
    shown.Included = d->NrHarmonicsLabel->Visible() ? d->NrHarmonicsLabel->Caption() : "";
    shown.Rows = d->TableTexts();
    TLabel* r = d->ReasonLbl;
    TBitmap measure;
    measure.Canvas->Font->Assign(*r->Font());
    shown.ReasonWhole = r->Visible() && r->Left() >= d->Bevel1->Left() &&
                        r->Left() + r->Width() <= d->Bevel1->Left() + d->Bevel1->Width() &&
                        r->Top() + r->Height() <= d->NrHarmonicsLabel->Top() + 1 &&
                        d->StringGrid1->Top() + d->StringGrid1->Height() <= r->Top();
    for (const TTextLine& line : r->ShownLines()) {
        shown.ReasonLines.push_back(LineText(line));
        if (TextLineWidth(measure.Canvas, line) > r->Width()) shown.ReasonWhole = false;
    }
    const int lineHeight = measure.Canvas->TextHeight("W");
    if (r->Height() < lineHeight * static_cast<int>(shown.ReasonLines.size()))
        shown.ReasonWhole = false;
}

// Reads the distortion dialog once its values show, then closes it; after
// many turns without its values, closes it (the test then fails on empty
// texts).
void ReadThdDialog(TThdShown& shown, int turn = 0) {
    Later([&shown, turn] {
        for (TForm* f : detail::AllForms())
            if (auto* d = dynamic_cast<TTHDDlg*>(f);
                d && d->Visible() && !d->DistLabels[1]->Caption().empty()) {
                ReadThdTexts(d, shown);
                d->SetModalResult(mrOk);
                return;
            }
        if (turn < 100000) {
            ReadThdDialog(shown, turn + 1);
            return;
        }
        for (TForm* f : detail::AllForms())
            if (auto* d = dynamic_cast<TTHDDlg*>(f); d && d->Visible()) d->SetModalResult(mrOk);
    });
}

class SpectrumProgram : public SimProgramFixture {
protected:
    void SetUp() override {
        SimProgramFixture::SetUp();
        UsbAccess().ForgetSettings(); // read from this test's ini file
    }
    void TearDown() override {
        Popups.reset();
        SimProgramFixture::TearDown();
        UsbAccess().ForgetSettings();
    }
    // The forms of the main block, the start-up tick and the launcher's
    // spectrum button.
    void StartWithSpectrum() {
        StartProgram();
        Main->SpectrumButton->SetDown(true);
        Main->SpectrumButton->OnClick(Main->SpectrumButton);
        Application.ProcessMessages();
        ASSERT_TRUE(Spectrum->Visible());
        Spectrum->SetBounds(0, 100, 1000, 650);
        Application.ProcessMessages();
    }
    void Measure(int ms) {
        for (int i = 0; i < ms / 10; ++i) {
            Clock.Advance(10);
            Application.ProcessMessages();
        }
    }
    // The cursors show channel c's first places, inside the graph.
    void ExpectFirstCursors(int c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        const TSettings& live = *Main->Setting;
        const Extended S = live.GetSensitivity(c);
        const TVoltSampleCursors* k = Spectrum->Display->Cursors;
        ASSERT_TRUE(k->Visible());
        EXPECT_EQ(Spectrum->nCursorChannel, c);
        EXPECT_EQ(k->LeftCursorVoltValue(), S * 3 / 2);
        EXPECT_EQ(k->RightCursorVoltValue(), S / 2);
        EXPECT_EQ(k->LeftCursorSampleNr(), SpectrumBins / 4);
        EXPECT_EQ(k->RightCursorSampleNr(), 3 * (SpectrumBins / 4));
        // On the graph: the volt cursors at a quarter and three quarters of
        // its height (0 to twice the range), the bins inside its width.
        const int h = k->Height() - 2;
        EXPECT_NEAR(k->LeftCursorPosVert(), h / 4.0, 1.0);
        EXPECT_NEAR(k->RightCursorPosVert(), h * 3 / 4.0, 1.0);
        for (int col : {k->LeftCursorPosHor(), k->RightCursorPosHor()}) {
            EXPECT_GT(col, 0);
            EXPECT_LT(col, k->Width() - 2);
        }
        // What the values window shows for them.
        const TSpectrumValuesWindow* v = Spectrum->ValuesWindow;
        EXPECT_EQ(v->rLeftCursorValue, S * 3 / 2);
        EXPECT_EQ(v->rRightCursorValue, S / 2);
    }

    // Popups: each one asked for is logged with its opener and closed.
    void HookPopups() { Popups.emplace(); }
    // The menu a right click at (x, y) of the read-out bar opens (null for
    // none); it must show.
    TPopupMenu* RightClickOnReadout(int x, int y) {
        Popups->Clear();
        const TPoint at = Spectrum->ReadoutBar->ClientToScreen(TPoint(x, y));
        ClickAt(Spectrum, Spectrum->ScreenToClient(at), Qt::RightButton);
        Application.ProcessMessages();
        if (Popups->Opened.empty()) return nullptr;
        EXPECT_EQ(Popups->Opened.size(), 1u);
        EXPECT_EQ(Popups->Shown, 1);
        return Popups->Opened.back().first;
    }

    std::optional<TPopupLog> Popups;

    std::string A(int32_t offset) const { return Main->Texts->AppTextAt(offset); }
    // What the distortion dialog, opened by the THD button, shows for
    // channel 1 and under its table.
    static TThdShown ThdDialog() {
        TThdShown shown;
        ReadThdDialog(shown);
        Spectrum->THDButton->OnClick(Spectrum->THDButton);
        Application.ProcessMessages();
        return shown;
    }
};

TEST_F(SpectrumProgram, LargeCursorsInAFreshHomeStandInsideTheGraph) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    // Fixed ranges (levels stay put while ranges change), channel 2 on
    // another one to tell the channels' places apart.
    for (int ch : {1, 2})
        live.SetAutoRanging(ch, false);
    live.SetSensitivity(1, 0.8L);
    live.SetSensitivity(2, 2);
    Measure(300);
    // Cursors > Large cursors, from the window's menu bar.
    MenuItemAt(Spectrum->MainMenu->Items(), {7, 2})->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.ctSpectrumCursorType(), ctLargeCursors);
    ASSERT_TRUE(Spectrum->ValuesWindow->Visible());
    ExpectFirstCursors(1);
    // Measurements keep them and store them as the channel's own.
    Measure(300);
    ExpectFirstCursors(1);
    EXPECT_EQ(live.SpectrumCursors()[1].LeftCursorVoltValue, live.GetSensitivity(1) * 3 / 2);

    // Channel 2 shown, and picked in the values window: its own first places.
    live.SetmMeasureMode(mCh12);
    Measure(300);
    TSpectrumValuesWindow* v = Spectrum->ValuesWindow;
    v->MeasureChButtons[2]->SetDown(true);
    v->MeasureChButtonClick(v->MeasureChButtons[2]);
    Application.ProcessMessages();
    ExpectFirstCursors(2);
    Measure(300);
    ExpectFirstCursors(2);
    // Back on channel 1, its places come back.
    v->MeasureChButtons[1]->SetDown(true);
    v->MeasureChButtonClick(v->MeasureChButtons[1]);
    Application.ProcessMessages();
    ExpectFirstCursors(1);
}

// At 256 and at 1024 lines (more lines than pixel columns), the first
// cursors stand at bins lines div 4 and 3 x (lines div 4), and the values
// window reads them there.
class SpectrumFirstCursors : public SpectrumProgram, public ::testing::WithParamInterface<int> {};

TEST_P(SpectrumFirstCursors, StandAtAQuarterAndThreeQuartersOfTheLines) {
    const int32_t lines = GetParam();
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    // A fixed range: the levels stay where they were put.
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 0.8L);
    live.SetlRecordLength(2 * lines);
    Measure(300);
    ASSERT_EQ(SpectrumBins, lines);
    // A window whose columns do not fall on every fourth line: the quarter
    // lies between two columns.
    for (int width = 1000; width < 1004; ++width) {
        Spectrum->SetBounds(0, 100, width, 650);
        Application.ProcessMessages();
        if ((Spectrum->Display->Cursors->Width() - 2) % 4 != 0) break;
    }
    ASSERT_NE((Spectrum->Display->Cursors->Width() - 2) % 4, 0);
    MenuItemAt(Spectrum->MainMenu->Items(), {7, 2})->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.ctSpectrumCursorType(), ctLargeCursors);
    if (lines == 1024) {
        ASSERT_LT(Spectrum->Display->Cursors->Width(), 1024);
    }
    ExpectFirstCursors(1);
    Measure(300);
    ExpectFirstCursors(1);
    EXPECT_EQ(Spectrum->ValuesWindow->lLeftCursorBin, lines / 4);
    EXPECT_EQ(Spectrum->ValuesWindow->lRightCursorBin, 3 * (lines / 4));
}

INSTANTIATE_TEST_SUITE_P(Lines, SpectrumFirstCursors, ::testing::Values(256, 1024));

TEST_F(SpectrumProgram, RightClickAnywhereOverAReadOutBoxOpensItsMenu) {
    StartWithSpectrum();
    Measure(200);
    HookPopups();
    TScopeReadoutBar* bar = Spectrum->ReadoutBar;
    // Points inside a box: near its four corners, its middle, and the
    // middle of each of its texts.
    const auto points = [](const TBevel* box, int top, int bottom) {
        const int l = box->Left() + 2, r = box->Left() + box->Width() - 3;
        return std::vector<TPoint>{
            {l, top}, {r, top}, {l, bottom}, {r, bottom}, {(l + r) / 2, (top + bottom) / 2}};
    };
    const auto textMiddle = [bar](int slot) {
        const TLabel* l = bar->SlotLabel(slot);
        return TPoint(l->Left() + l->Width() / 2, l->Top() + l->Height() / 2);
    };
    struct Box {
        const char* Name;
        std::vector<TPoint> At;
        TPopupMenu* Menu;
    };
    const int top = bar->HorBevel->Top() + 2, bottom = top + bar->HorBevel->Height() - 5;
    const int divider = bar->TrigDivider->Top();
    std::vector<Box> boxes = {
        // Sample frequency and lines.
        {"second box", points(bar->HorBevel, top, bottom), Spectrum->HorizontalMenu},
        // Averaging above the divider, the window function below it.
        {"third box, upper row", points(bar->TrigBevel, top, divider - 2), Spectrum->AverageMenu},
        {"third box, lower row", points(bar->TrigBevel, divider + 2, bottom), Spectrum->WindowMenu},
        // The lamp of a short FFT and the empty fourth box carry none.
        {"first box", points(bar->LedBevel, top, bottom), nullptr},
        {"fourth box", points(bar->AverageBevel, top, bottom), nullptr},
    };
    boxes[0].At.push_back(textMiddle(0));
    boxes[0].At.push_back(textMiddle(1));
    boxes[1].At.push_back(textMiddle(3));
    boxes[2].At.push_back(textMiddle(2));
    ASSERT_FALSE(bar->GetText(3).empty());
    ASSERT_FALSE(bar->GetText(2).empty());
    for (const Box& box : boxes)
        for (const TPoint& p : box.At) {
            SCOPED_TRACE(std::string(box.Name) + " at " + std::to_string(p.X) + "," +
                         std::to_string(p.Y));
            EXPECT_EQ(RightClickOnReadout(p.X, p.Y), box.Menu);
        }
    // The averaging menu opened there checks the averaging in force.
    ASSERT_EQ(RightClickOnReadout(textMiddle(3).X, textMiddle(3).Y), Spectrum->AverageMenu);
    const int chosen = Main->Setting->nFFTAveragingNumber();
    EXPECT_TRUE(Spectrum->AverageMenu->Items()->Items(chosen)->Checked());
}

TEST_F(SpectrumProgram, UsbCaptionCarriesTheSerialNumber) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\nSimulatorConnection=USB\n");
    StartWithSpectrum();
    ASSERT_EQ(Main->Hardware->sInterface, "USB");
    const std::string serial = "[SN# " + std::to_string(Main->Hardware->wSerialNumber) + "]";
    EXPECT_NE(Main->Caption().find("SN# " + std::to_string(Main->Hardware->wSerialNumber)),
              std::string::npos)
        << Main->Caption();
    EXPECT_NE(Spectrum->Caption().find(serial), std::string::npos) << Spectrum->Caption();
    // The values window's caption is the title alone.
    const std::string values = A(16273) + A(34810);
    EXPECT_EQ(Spectrum->ValuesWindow->Caption(), values);
    Measure(200);
    Spectrum->FormActivate(Spectrum);
    EXPECT_EQ(Spectrum->ValuesWindow->Caption(), values);
}

TEST_F(SpectrumProgram, ParallelPortCaptionHasNoSerialNumber) {
    StartWithSpectrum();
    ASSERT_EQ(Main->Hardware->sInterface, "LPT1");
    EXPECT_EQ(Spectrum->Caption().find("SN#"), std::string::npos) << Spectrum->Caption();
}

TEST_F(SpectrumProgram, AfterADftTheLiveMeasurementShowsItsOwnLines) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(2048);
    Measure(300);
    const std::string liveLines = std::to_string(GetFFTLength() / 2) + A(7106);
    ASSERT_EQ(Spectrum->ReadoutBar->GetText(1), liveLines);
    struct Case {
        const char* Name;
        std::function<void()> Resume;
    };
    const Case cases[] = {
        {"Measure menu",
         [] {
             MenuItemAt(Spectrum->MainMenu->Items(), {1, 6})->Click();
         }},
        {"hold/run button", [] { Spectrum->HoldRunButton->OnClick(Spectrum->HoldRunButton); }},
        // As the oscilloscope's run button or a settings file sets it.
        {"the settings", [&live] { live.SetamAcquisitionMode(amContinuous); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        live.SetamAcquisitionMode(amHold);
        Measure(100);
        Spectrum->DFTButton->OnClick(Spectrum->DFTButton);
        Application.ProcessMessages();
        // The DFT's whole periods of the 1 kHz sine: fewer lines.
        const std::string dftLines = Spectrum->ReadoutBar->GetText(1);
        EXPECT_EQ(dftLines, std::to_string(SpectrumBins) + A(7106));
        EXPECT_NE(dftLines, liveLines);
        c.Resume();
        Measure(300);
        ASSERT_EQ(live.amAcquisitionMode(), amContinuous);
        EXPECT_EQ(Spectrum->ReadoutBar->GetText(1), liveLines);
        EXPECT_EQ(SpectrumBins, GetFFTLength() / 2);
    }
}

TEST_F(SpectrumProgram, DistortionDialogSaysWhyThereIsNoValue) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    const std::string ch1 = ReplaceChannelMark(A(7540), 1) + ": ";
    // At the start's 50 MHz the 1 kHz sine lies in the DC line.
    Measure(300);
    ASSERT_EQ(live.rSampleFrequency(), 50e6L);
    TThdShown shown = ThdDialog();
    EXPECT_EQ(shown.Distortion, A(28816));
    EXPECT_EQ(shown.Reason, ch1 + A(5463));
    EXPECT_TRUE(shown.ReasonWhole);
    // Both channels: the longer reasons wrap and show whole, word for word.
    live.SetmMeasureMode(mCh12);
    Measure(300);
    shown = ThdDialog();
    EXPECT_EQ(shown.Reason.rfind(ReplaceChannelMark(A(7540), 1), 0), 0u) << shown.Reason;
    EXPECT_TRUE(shown.ReasonWhole);
    EXPECT_GE(shown.ReasonLines.size(), 2u);
    std::string joined, words = shown.Reason;
    for (const std::string& line : shown.ReasonLines)
        joined += (joined.empty() ? "" : " ") + line;
    std::replace(words.begin(), words.end(), '\n', ' ');
    EXPECT_EQ(joined, words);
    // No harmonic below half the sample frequency: no line of harmonics.
    EXPECT_EQ(shown.Included, "");
    live.SetmMeasureMode(mCh1);
    // 128 lines at 100 kHz: the fundamental is not told from the DC level.
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(256);
    Measure(300);
    ASSERT_EQ(SpectrumBins, 128);
    shown = ThdDialog();
    EXPECT_EQ(shown.Distortion, A(28816));
    EXPECT_EQ(shown.Reason, ch1 + A(42791));
    // 1024 lines: a value, and no reason.
    live.SetlRecordLength(2048);
    Measure(300);
    shown = ThdDialog();
    EXPECT_NE(shown.Distortion, A(28816));
    EXPECT_EQ(shown.Reason, "");
}

// At 10 kHz the harmonics below half the sample frequency of the 1 kHz
// signals are 2 to 4 (the fifth stands at 5 kHz itself): the table lists
// rows 1 to 4 for channel 1's sine and channel 2's square alike, every cell
// filled, and says so.
TEST_F(SpectrumProgram, DistortionTableListsTheHarmonicsBelowHalfTheSampleFrequency) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    live.SetmMeasureMode(mCh12);
    live.SetrSampleFrequency(10000);
    live.SetnNrHarmonics(100);
    for (int32_t length : {2048, 8192}) {
        SCOPED_TRACE(std::to_string(length / 2) + " lines");
        live.SetlRecordLength(length);
        Measure(1500);
        ASSERT_EQ(SpectrumBins, length / 2);
        const TThdShown shown = ThdDialog();
        ASSERT_EQ(shown.Rows.size(), 5u);
        for (size_t r = 1; r < shown.Rows.size(); ++r) {
            ASSERT_EQ(shown.Rows[r].size(), 3u);
            EXPECT_EQ(shown.Rows[r][0], std::to_string(r));
            EXPECT_NE(shown.Rows[r][1], "") << r;
            EXPECT_NE(shown.Rows[r][2], "") << r;
        }
        EXPECT_EQ(shown.Included, A(19159) + "4" + A(19270));
    }
}

// Channel 1's 1 kHz sine of 1 Vpp is 0.354 V RMS: on a line of its own (the
// DFT over whole periods) it reads 0.354 V and -9.03 dBV alike in the window's levels, the values
// window, the printed page's values, the distortion table and the text export, whose column head
// names the unit.
TEST_F(SpectrumProgram, ASineReadsItsRmsLevelEverywhere) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(8192);
    live.SetnNrHarmonics(100);
    // A fixed range, so the record and the levels share it.
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 2);
    // Cursors, so that the page prints the values.
    live.SetctSpectrumCursorType(ctLargeCursors);
    Measure(1500);
    ASSERT_EQ(Main->MeasurementSetting->GetSensitivity(1), 2);
    const Extended S = live.GetSensitivity(1);
    const double rms = 0.5 / std::sqrt(2.0), dbv = 20 * std::log10(rms); // -9.03 dBV
    ASSERT_NEAR(dbv, -9.03, 0.005);
    struct TMode {
        const char* Name;
        uint8_t AxisType;
        double Level;
        double Tolerance;
    };
    for (const TMode& mode : {TMode{"V", 0, rms, rms * 0.01}, TMode{"dBV", 1, dbv, 0.09}}) {
        SCOPED_TRACE(mode.Name);
        live.SetamAcquisitionMode(amContinuous);
        live.SetAxisType(1, mode.AxisType);
        Measure(600);
        live.SetamAcquisitionMode(amHold);
        Measure(100);
        Spectrum->DFTButton->OnClick(Spectrum->DFTButton);
        Application.ProcessMessages();
        ASSERT_TRUE(live.byDFTMode());
        int32_t line = 1;
        for (int32_t k = 2; k < SpectrumBins; ++k)
            if (LinSpectrum[1][k] > LinSpectrum[1][line]) line = k;
        const double lineHz = static_cast<double>(SpectrumBinFrequency(line + 1));
        ASSERT_NEAR(lineHz, 1000, 0.5);
        const bool db = mode.AxisType == 1;
        // The level a cursor on the line reads.
        const int32_t entry = db ? LogSpectrum[1][line] : LinSpectrum[1][line];
        EXPECT_NEAR(static_cast<double>(SpectrumCursorLevel(db, S, entry)), mode.Level,
                    mode.Tolerance);
        // The values window, its left cursor following the line.
        TSpectrumValuesWindow* v = Spectrum->ValuesWindow;
        v->Grid.Layout().bAutoTracking = true;
        v->lLeftCursorBin = line;
        v->lRightCursorBin = line + 1;
        Spectrum->GiveValuesWindowScale();
        v->FillValuesGrid();
        EXPECT_NEAR(static_cast<double>(v->rLeftCursorValue), mode.Level, mode.Tolerance);
        bool shown = false, differenceInDb = !db;
        for (int r = 0; r < v->Grid.RowCount(); ++r) {
            const std::string& unit = v->Grid.Cell(v->Grid.ColCount() - 1, r);
            const std::string& value = v->Grid.Cell(v->Grid.ColCount() - 2, r);
            // Within the tolerance and half the last digit shown.
            const size_t point = value.find('.');
            const double half =
                point == std::string::npos ? 0.5 : 0.5 * std::pow(10, -(value.size() - point - 1));
            if (unit == mode.Name && !value.empty() &&
                std::fabs(std::stod(value) - mode.Level) <= mode.Tolerance + half)
                shown = true;
            if (db && r == v->Grid.RowCount() - 1) differenceInDb = unit == "dB";
        }
        EXPECT_TRUE(shown);
        EXPECT_TRUE(differenceInDb);
        // The printed page's values panel: a row's value and, beside it at
        // its height, the unit.
        std::map<int, std::vector<std::string>> pageRows;
        for (const std::string& line : HardCopyPageTexts(HardCopySpectrum)) {
            const size_t quote = line.find(",\"");
            const size_t end = line.find("\") ", quote);
            if (quote == std::string::npos || end == std::string::npos) continue;
            const int y = std::atoi(line.c_str() + line.find(',') + 1);
            pageRows[y].push_back(line.substr(quote + 2, end - quote - 2));
        }
        bool printed = false;
        for (const auto& [y, texts] : pageRows)
            for (size_t i = 0; i + 1 < texts.size(); ++i) {
                const std::string& value = texts[i];
                if (texts[i + 1] != " " + std::string(mode.Name) || value.empty() ||
                    value.find_first_not_of("-.0123456789") != std::string::npos)
                    continue;
                const size_t point = value.find('.');
                const double half = point == std::string::npos
                                        ? 0.5
                                        : 0.5 * std::pow(10, -(value.size() - point - 1));
                if (std::fabs(std::stod(value) - mode.Level) <= mode.Tolerance + half)
                    printed = true;
            }
        EXPECT_TRUE(printed);
        // The distortion table's fundamental.
        const TThdShown thd = ThdDialog();
        ASSERT_GE(thd.Rows.size(), 2u);
        const std::string cell = thd.Rows[1].back();
        const std::string unit = db ? " dBV" : "mV";
        ASSERT_GT(cell.size(), unit.size());
        EXPECT_EQ(cell.substr(cell.size() - unit.size()), unit);
        EXPECT_NEAR(std::stod(cell) / (db ? 1 : 1000), mode.Level, mode.Tolerance) << cell;
        // The export: the line (numbered from 1 there) under a head naming
        // the unit.
        const std::string file = TempDir + "/level.FFT";
        ExportSpectrumText(file);
        std::ifstream in(file);
        std::string text, head, row;
        for (int n = 0; std::getline(in, text); ++n) {
            if (n == 1) head = text;
            if (n >= 3 && std::atoi(text.c_str()) == line + 1) row = text;
        }
        EXPECT_NE(head.find(std::string("Ch1: ") + mode.Name + " |"), std::string::npos) << head;
        ASSERT_FALSE(row.empty());
        std::stringstream fields(row);
        std::string bin, frequency, level;
        std::getline(fields, bin, ',');
        std::getline(fields, frequency, ',');
        std::getline(fields, level, ',');
        EXPECT_NEAR(std::stod(frequency), lineHz, 1e-5) << row;
        EXPECT_NEAR(std::stod(level), mode.Level, mode.Tolerance) << row;
    }
}

// Every frequency the window, its Frequency menu and its printed page write
// with a prefix reads as a quantity, a space before the prefix and unit: the
// sample frequency in the read-out bar and on the page, the linear axis's
// labels (drawn on the page as they stand), the menu's bandwidths.
TEST_F(SpectrumProgram, FrequenciesReadWithASpaceBeforeTheirUnit) {
    StartWithSpectrum();
    TSettings& live = *Main->Setting;
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(1024);
    Measure(1000);
    const std::regex quantity(R"(-?[0-9]+(\.[0-9]+)? [kM]?Hz)");
    const std::regex glued(R"([0-9][kMG]?Hz)");
    EXPECT_EQ(Spectrum->ReadoutBar->GetText(0), "100.00 kHz");
    const THorizontalAxis* axis = Spectrum->Display->HorAxis;
    int labels = 0;
    for (int i = 0; i < AxisLabelCount; ++i)
        if (axis->Labels(i)->Visible()) {
            EXPECT_TRUE(std::regex_match(axis->Labels(i)->Caption(), quantity))
                << axis->Labels(i)->Caption();
            ++labels;
        }
    EXPECT_GE(labels, 3);
    EXPECT_EQ(axis->Labels(0)->Caption(), "0 Hz");
    EXPECT_EQ(axis->Labels(10)->Caption(), "50.00 kHz");
    bool rate = false, end = false;
    for (const std::string& line : HardCopyPageTexts(HardCopySpectrum)) {
        const size_t quote = line.find(",\"");
        const size_t close = line.find("\") ", quote);
        if (quote == std::string::npos || close == std::string::npos) continue;
        const std::string text = line.substr(quote + 2, close - quote - 2);
        EXPECT_FALSE(std::regex_search(text, glued)) << text;
        rate = rate || text == A(4749) + "100.00 kHz";
        end = end || text == "50.00 kHz";
    }
    EXPECT_TRUE(rate);
    EXPECT_TRUE(end);
    TMenuItem* bandwidths = Spectrum->MainMenu->Items()->Items(6)->Items(0);
    int captioned = 0;
    for (int i = 0; i < bandwidths->Count(); ++i) {
        const std::string& caption = bandwidths->Items(i)->Caption();
        EXPECT_FALSE(std::regex_search(caption, glued)) << caption;
        if (std::regex_search(caption, quantity)) ++captioned;
    }
    EXPECT_GE(captioned, 10);
}

class SpectrumWithoutInstrument : public LauncherFixture {};

TEST_F(SpectrumWithoutInstrument, DistortionDialogSaysThereIsNoInstrument) {
    // Started without an instrument, the user going on without one.
    Create(TInstrumentConfig{});
    Activate();
    Later([this] { Main->MissingInstrumentDlg->IgnoreBtn->Click(); });
    Clock.Advance(1000);
    ASSERT_FALSE(Main->Hardware->bInstrumentFound);
    Main->SpectrumButton->SetDown(true);
    Main->SpectrumButton->OnClick(Main->SpectrumButton);
    Application.ProcessMessages();
    ASSERT_TRUE(Spectrum->Visible());
    TThdShown shown;
    ReadThdDialog(shown);
    Spectrum->THDButton->OnClick(Spectrum->THDButton);
    Application.ProcessMessages();
    const TLanguageTexts& t = *Main->Texts;
    EXPECT_EQ(shown.Distortion, t.AppTextAt(28816));
    EXPECT_EQ(shown.Reason, ReplaceChannelMark(t.AppTextAt(7540), 1) + ": " + t.AppTextAt(7726));
}

} // namespace
} // namespace kardeno::test
