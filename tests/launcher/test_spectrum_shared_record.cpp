// The spectrum analyzer shares its record with the oscilloscope and the
// voltmeter open beside it. The lines and the bandwidth chosen in its
// Frequency menu are the ones it transforms and shows, whatever the other
// windows did: the oscilloscope opened before or after it, made active in
// between, closed again, the voltmeter beside it, the transient recorder
// opened and closed. The read-out, the menu's check marks, the lines of the
// record transformed, the 1 kHz line of the simulator's sine and the end of
// the frequency axis all agree; and the oscilloscope, active again, shows
// the record the spectrum measures, with the pre-trigger part its own
// settings name.
#include "components/horaxis.h"
#include "components/readout.h"
#include "core/settings.h"
#include "instruments/menus/hndlmnu2.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

constexpr Extended kRate = 250000; // its bandwidth 125 kHz
constexpr const char* kAxisEnd = "125.00 kHz";

class SpectrumSharedRecord : public SimProgramFixture {
public:
    using SimProgramFixture::Main;
    using SimProgramFixture::Measure;
    TSettings& Live() { return *Main->Setting; }
    // A launcher button pressed as the user presses it: the launcher comes
    // forward first, and the window that was active lets go of the record.
    void Open(TSpeedButton* button, bool down) {
        Main->SetActive(true);
        Application.ProcessMessages();
        Press(button, down);
    }
    void Enter(TForm* window) {
        window->SetActive(true);
        Application.ProcessMessages();
    }
    static TMenuItem* FrequencyMenu(int item) {
        return MenuItemAt(Spectrum->MainMenu->Items(), {6, item});
    }
    // The items of the spectrum's Frequency submenu that are checked as it
    // opens.
    static std::vector<int> CheckedAsOpened(int item) {
        TMenuItem* menu = FrequencyMenu(item);
        UpdateSpectrumMenuPopup(menu->Handle());
        std::vector<int> checked;
        for (int i = 0; i < menu->Count(); ++i)
            if (menu->Items(i)->Checked()) checked.push_back(i);
        return checked;
    }
    int LinesItem(int lines) const {
        const auto& table = Main->MenuTables.FFTLengthMenuValues;
        for (int i = 0; i <= table.HighIndex; ++i)
            if (table[i].Value == 2 * lines) return i;
        return -1;
    }
    int RateItem() const {
        const auto& table = Main->MenuTables.SampleFreqMenuValues;
        for (int i = 0; i <= table.HighIndex; ++i)
            if (table[i].Value == kRate) return i;
        return -1;
    }
    // The bandwidth and the lines, chosen in the spectrum's menu bar.
    void Choose(int lines) {
        ASSERT_GE(RateItem(), 0);
        ASSERT_GE(LinesItem(lines), 0);
        FrequencyMenu(0)->Items(RateItem())->Click();
        Application.ProcessMessages();
        FrequencyMenu(1)->Items(LinesItem(lines))->Click();
        Application.ProcessMessages();
    }

    // What the spectrum shows once records came: the lines chosen, at the
    // bandwidth chosen, in every place.
    void ExpectSpectrum(int lines) {
        Measure(600);
        const std::string texts = Main->Texts->AppTextAt(7106);
        EXPECT_EQ(Spectrum->ReadoutBar->GetText(1), std::to_string(lines) + texts);
        EXPECT_EQ(Spectrum->ReadoutBar->GetText(0),
                  FormatSIQuantity(2, kRate, Main->Texts->AppTextAt(6982)));
        EXPECT_EQ(CheckedAsOpened(1), std::vector<int>{LinesItem(lines)});
        EXPECT_EQ(CheckedAsOpened(0), std::vector<int>{RateItem()});
        // The record transformed.
        const TSettings& measured = *Main->MeasurementSetting;
        EXPECT_EQ(FFTLengthOf(measured), 2 * lines)
            << measured.lRecordLength() << " samples, " << measured.lPostSamples()
            << " after the trigger";
        EXPECT_EQ(measured.rSampleFrequency(), kRate);
        EXPECT_EQ(FFTLength, 2 * lines);
        EXPECT_EQ(SpectrumBins, lines);
        // The sine's line where the axis puts 1 kHz: the highest line is
        // within one line's spacing of it.
        const double spacing = static_cast<double>(kRate) / (2.0 * lines);
        int top = 1;
        for (int k = 1; k < lines; ++k)
            if (LinSpectrum[1][k] > LinSpectrum[1][top]) top = k;
        EXPECT_NEAR(top * spacing, 1000, spacing) << "line " << top;
        EXPECT_EQ(Spectrum->Display->HorAxis->Labels(10)->Caption(), kAxisEnd);
    }

    // The oscilloscope, active: its settings are the record it shows, with
    // the pre-trigger part it names, and that record holds the spectrum's
    // lines after the trigger.
    void ExpectScope(int lines, Extended preTrigger) {
        Enter(Scope);
        Measure(600);
        TSettings& live = Live();
        EXPECT_EQ(live.rSampleFrequency(), kRate);
        EXPECT_EQ(live.rPreTrigValue(), preTrigger);
        EXPECT_EQ(live.lPreSamples(), std::lround(static_cast<double>(live.rPreTrigValue() / 100 *
                                                                      live.lRecordLength())));
        EXPECT_EQ(live.lPostSamples(), 2 * lines);
        const TSettings& shown = Scope->RecordSettings();
        EXPECT_EQ(shown.lRecordLength(), live.lRecordLength());
        EXPECT_EQ(shown.lPostSamples(), live.lPostSamples());
        EXPECT_EQ(shown.rSampleFrequency(), kRate);
        EXPECT_EQ(Main->ScopeAcquisition.lRecordLength, live.lRecordLength());
    }
};

struct TCrossing {
    const char* Name;
    void (*Run)(SpectrumSharedRecord&, int lines);
};

class SpectrumCrossings : public SpectrumSharedRecord,
                          public ::testing::WithParamInterface<std::tuple<int, TCrossing>> {
public:
    // Each crossing: what the user does with the windows around the choice
    // in the spectrum, and what it then shows.
    static void ScopeBefore(SpectrumSharedRecord& t, int lines) {
        t.Open(t.Main->ScopeButton, true);
        t.Measure(300);
        ASSERT_EQ(t.Live().rPreTrigValue(), 50);
        t.Open(t.Main->SpectrumButton, true);
        t.Enter(Spectrum);
        ASSERT_NO_FATAL_FAILURE(t.Choose(lines));
        t.ExpectSpectrum(lines);
        t.ExpectScope(lines, 50);
        t.Enter(Spectrum);
        t.ExpectSpectrum(lines);
    }
    static void ScopeAfter(SpectrumSharedRecord& t, int lines) {
        t.Open(t.Main->SpectrumButton, true);
        t.Enter(Spectrum);
        ASSERT_NO_FATAL_FAILURE(t.Choose(lines));
        t.ExpectSpectrum(lines);
        // Opened for the first time in the run, beside it: the record it
        // measures from now on, even before the window system makes the
        // new window active, keeps the lines; and it shows that record
        // whole, whatever view of a shorter one the settings held.
        t.Live().SetrHorGain(2);
        t.Live().SetlHorOffset(t.Live().lRecordLength() / 2);
        t.Main->SetActive(true);
        Application.ProcessMessages();
        t.Main->ScopeButton->SetDown(true);
        t.Main->ScopeButton->OnClick(t.Main->ScopeButton);
        EXPECT_EQ(t.Live().lPostSamples(), 2 * lines);
        Application.ProcessMessages();
        EXPECT_EQ(t.Live().lHorOffset(), 0);
        EXPECT_EQ(t.Live().rHorGain(), 1);
        t.ExpectScope(lines, 0);
        t.ExpectSpectrum(lines);
        t.Enter(Spectrum);
        t.ExpectSpectrum(lines);
    }
    static void ChosenWhileScopeActiveBetween(SpectrumSharedRecord& t, int lines) {
        t.Open(t.Main->ScopeButton, true);
        t.Open(t.Main->SpectrumButton, true);
        t.Enter(Spectrum);
        t.Measure(300);
        t.Enter(Scope);
        t.Measure(300);
        t.Enter(Spectrum);
        ASSERT_NO_FATAL_FAILURE(t.Choose(lines));
        t.Enter(Scope);
        t.Enter(Spectrum);
        t.ExpectSpectrum(lines);
        t.ExpectScope(lines, 50);
    }
    static void VoltmeterBefore(SpectrumSharedRecord& t, int lines) {
        t.Open(t.Main->VoltButton, true);
        t.Measure(300);
        t.Open(t.Main->SpectrumButton, true);
        t.Enter(Spectrum);
        ASSERT_NO_FATAL_FAILURE(t.Choose(lines));
        t.ExpectSpectrum(lines);
        t.Enter(VoltMeter);
        t.ExpectSpectrum(lines);
    }
    static void VoltmeterAfter(SpectrumSharedRecord& t, int lines) {
        t.Open(t.Main->SpectrumButton, true);
        t.Enter(Spectrum);
        ASSERT_NO_FATAL_FAILURE(t.Choose(lines));
        t.ExpectSpectrum(lines);
        t.Open(t.Main->VoltButton, true);
        t.Enter(VoltMeter);
        t.ExpectSpectrum(lines);
        t.Enter(Spectrum);
        t.ExpectSpectrum(lines);
    }
    static void RecorderOpenedAndClosed(SpectrumSharedRecord& t, int lines) {
        t.Open(t.Main->ScopeButton, true);
        t.Open(t.Main->SpectrumButton, true);
        t.Enter(Spectrum);
        ASSERT_NO_FATAL_FAILURE(t.Choose(lines));
        t.ExpectSpectrum(lines);
        t.Open(t.Main->TransButton, true);
        ASSERT_TRUE(Trans->Visible());
        t.Open(t.Main->TransButton, false);
        ASSERT_TRUE(Spectrum->Visible());
        t.ExpectSpectrum(lines);
        t.ExpectScope(lines, 50);
        t.Enter(Spectrum);
        t.ExpectSpectrum(lines);
    }
    static void ScopeClosed(SpectrumSharedRecord& t, int lines) {
        t.Open(t.Main->ScopeButton, true);
        t.Open(t.Main->SpectrumButton, true);
        t.Enter(Spectrum);
        ASSERT_NO_FATAL_FAILURE(t.Choose(lines));
        t.ExpectSpectrum(lines);
        t.Open(t.Main->ScopeButton, false);
        t.ExpectSpectrum(lines);
        t.Enter(Spectrum);
        t.ExpectSpectrum(lines);
        // Opened again, the oscilloscope takes the spectrum's record.
        t.Open(t.Main->ScopeButton, true);
        t.ExpectScope(lines, 0);
    }
};

TEST_P(SpectrumCrossings, TheLinesChosenAreTheLinesShown) {
    const auto& [lines, crossing] = GetParam();
    StartProgram();
    crossing.Run(*this, lines);
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, SpectrumCrossings,
    ::testing::Combine(
        ::testing::Values(4096, 512),
        ::testing::Values(TCrossing{"ScopeOpenedBefore", &SpectrumCrossings::ScopeBefore},
                          TCrossing{"ScopeOpenedAfter", &SpectrumCrossings::ScopeAfter},
                          TCrossing{"ScopeActiveThenSpectrumAgain",
                                    &SpectrumCrossings::ChosenWhileScopeActiveBetween},
                          TCrossing{"VoltmeterOpenedBefore", &SpectrumCrossings::VoltmeterBefore},
                          TCrossing{"VoltmeterOpenedAfter", &SpectrumCrossings::VoltmeterAfter},
                          TCrossing{"RecorderOpenedAndClosed",
                                    &SpectrumCrossings::RecorderOpenedAndClosed},
                          TCrossing{"ScopeClosed", &SpectrumCrossings::ScopeClosed})),
    [](const ::testing::TestParamInfo<std::tuple<int, TCrossing>>& info) {
        return std::string(std::get<1>(info.param).Name) + "_" +
               std::to_string(std::get<0>(info.param)) + "Lines";
    });

} // namespace
} // namespace kardeno::test
