// The spectrum window headless: creation and activation per channel count,
// the layout, the caption, the buttons and the refresh, the processing of a
// record and the simple mode.
#include "spectrum_window_fixture.h"

#include "components/led.h"
#include "components/speedbtn.h"
#include "components/sweep.h"
#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// The tests build a window with Make for a chosen number of channels, write settings through S()
// and As(), and let Refresh carry them to the controls, or call a button handler or
// ProcessNewMeasurement directly. Results are read back from the controls, from the settings and
// from the calls the launcher services recorded. FFTLength, SpectrumBins and AveragingCount are
// not reached through the window, so tests that depend on them set them by hand just before the
// call that reads them. Several tests call Make again to change the channel count and go on with
// the pointer it returns.
class SpectrumWindow : public SpectrumWindowFixture {};

// ------------------------------------------------------------ creation

TEST_F(SpectrumWindow, CreationPerChannelCount) {
    // The button arrays have entries for channels 1 to 4 whatever the instrument has, and the
    // surplus ones are hidden rather than missing. With two channels, entries 1 and 2 show and 3
    // and 4 do not. Probe gain buttons stay hidden in all three cases, since they belong to the
    // simple mode.
    for (int channels : {1, 2, 4}) {
        SCOPED_TRACE(channels);
        TSpectrum* w = Make(channels);
        EXPECT_EQ(w->ButtonBar->Height(), channels > 2 ? 47 : 25);
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE(k);
            const bool has = k <= channels;
            EXPECT_EQ(w->RefButtons[k]->Visible(), has);
            EXPECT_EQ(w->AutoButtons[k]->Visible(), has);
            EXPECT_EQ(w->CouplingButtons[k]->Visible(), has);
            EXPECT_EQ(w->FullViewButtons[k]->Visible(), has);
            EXPECT_FALSE(w->ProbeGainButtons[k]->Visible());
            // An auto button carries its channel number as its tag. That is no rule for all
            // buttons: FullViewBtn2 uses its tag as a state, which ViewCycleOfChannelTwo sees go
            // from 4 to 0.
            EXPECT_EQ(w->AutoButtons[k]->Tag(), k);
            // Never placed: bins -1, values above every range (2 x 80 V).
            const TCursorPositions& c = S().SpectrumCursors()[k];
            EXPECT_EQ(c.LeftCursorSampleNr, -1);
            EXPECT_EQ(c.RightCursorSampleNr, -1);
            EXPECT_EQ(c.LeftCursorVoltValue, 160);
            EXPECT_EQ(c.RightCursorVoltValue, 160);
        }
        // The named member and the array entry point to the same button, so a change made through
        // one shows through the other.
        EXPECT_EQ(w->RefBtn2, w->RefButtons[2]);
        EXPECT_EQ(w->HoldRunButton->Tag(), -1);
        EXPECT_EQ(w->TimebaseFullViewButton->Tag(), 3);
        EXPECT_TRUE(w->TaskbarEntry());
        EXPECT_TRUE(w->bFirstActivation);
        // A record of 512 samples gives half as many bins, 512 / 2 = 256.
        EXPECT_EQ(FFTLength, 512);
        EXPECT_EQ(SpectrumBins, 256);
        // The values window reports its channel, tracking and closing here.
        EXPECT_EQ(w->nCursorChannel, w->ValuesWindow->nActiveChannel);
        EXPECT_TRUE(w->ValuesWindow->OnChannelChange);
        EXPECT_TRUE(w->ValuesWindow->OnAutoTrackingChange);
        EXPECT_TRUE(w->ValuesWindow->OnClose);
        EXPECT_FALSE(w->ValuesWindow->ConfigBtn->Caption().empty());
    }
    // The captions are padded on the left to three characters and the padding is part of the
    // comparison. The entry for 0 comes last, at index 8, so the list does not rise throughout.
    const char* texts[] = {"  2", "  3", "  4", "  5", " 10", " 20", " 50", "100", "  0"};
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ(Window->HarmonicChoices[i].Caption, texts[i]);
}

TEST_F(SpectrumWindow, FirstActivationHidesWhatOneChannelCannotServe) {
    TSpectrum* w = Make(1);
    // p refers to the stored record itself. The values written here are the ones FormActivate
    // applies, and the check of bNotApplied below reads what the activation left in the same
    // record.
    TWindowPlacementRec& p = As().SpectrumPlacement();
    p = {100, 80, 640, 420, 0, false, true};
    w->FormActivate(w);
    EXPECT_FALSE(w->bFirstActivation);
    EXPECT_FALSE(p.bNotApplied);
    EXPECT_EQ(w->Left(), 100);
    EXPECT_EQ(w->Width(), 640);
    TMenuItem* bar = w->MainMenu->Items();
    // MenuItemAt takes a path of indices starting at the bar: {3} is an entry of the bar itself,
    // {1, 6} is entry 6 inside entry 1. Inserting or moving a menu entry shifts these paths, so
    // the tests have to change along with the menu.
    for (int i : {3, 4, 5})
        EXPECT_FALSE(MenuItemAt(bar, {i})->Visible()) << i;
    for (int i = 0; i <= 5; ++i)
        EXPECT_FALSE(MenuItemAt(bar, {1, i})->Visible()) << i;
    EXPECT_TRUE(MenuItemAt(bar, {1, 6})->Visible());
    // An entry that does not exist gives null and passes. One that exists has to be hidden.
    for (int i : {3, 4, 5})
        if (TMenuItem* item = MenuItemAt(bar, {8, i})) {
            EXPECT_FALSE(item->Visible()) << i;
        }
    EXPECT_EQ(S().dtActiveDevice(), dtSpectrum);
    // The call is searched for in the whole list, because activation may record other calls before
    // or after it. The text includes the arguments, so a switch to another instrument would not
    // match.
    EXPECT_NE(
        std::find(Services->Calls.begin(), Services->Calls.end(), "SwitchInstrumentSettings(4,0)"),
        Services->Calls.end());

    // A second activation keeps the window where the user put it.
    w->SetBounds(10, 20, 700, 500);
    // The bounds set just before differ from the 100 and 640 of the stored placement, so a
    // placement applied a second time would show at once.
    w->FormActivate(w);
    EXPECT_EQ(w->Left(), 10);
    EXPECT_EQ(w->Width(), 700);
}

TEST_F(SpectrumWindow, TwoChannelsHideChannelsThreeAndFourOnly) {
    TSpectrum* w = Make(2);
    w->FormActivate(w);
    TMenuItem* bar = w->MainMenu->Items();
    // Compared with one channel, where all of these are hidden, the second channel brings back bar
    // entry 3 and index 1 inside entry 1. The entries after them stay hidden until there are more
    // channels.
    EXPECT_TRUE(MenuItemAt(bar, {3})->Visible());
    EXPECT_FALSE(MenuItemAt(bar, {4})->Visible());
    EXPECT_FALSE(MenuItemAt(bar, {5})->Visible());
    EXPECT_TRUE(MenuItemAt(bar, {1, 1})->Visible());
    EXPECT_FALSE(MenuItemAt(bar, {1, 2})->Visible());
    EXPECT_FALSE(MenuItemAt(bar, {1, 3})->Visible());
}

// ------------------------------------------------------------ layout

TEST_F(SpectrumWindow, LayoutOfTwoChannels) {
    TSpectrum* w = Make(2);
    S().SetmMeasureMode(mCh12);
    w->SetClientWidth(730);
    w->SetClientHeight(500);
    w->FormResize(w);
    // The positions in the table below belong to a bar 730 pixels wide. With another width they
    // would all fail for the same reason, so the test stops here instead.
    ASSERT_EQ(w->ButtonBar->Width(), 730);
    EXPECT_EQ(w->Constraints().MinWidth, 576);
    // Channel 1's auto, coupling and full view buttons run inwards from the left edge at 2, 34 and
    // 54, and channel 2's run inwards from the right edge at 694, 674 and 654. The map is ordered
    // by pointer, so the order of the checks is not that of the table, and the failure message
    // gives the button's name.
    const std::map<TSpeedButton*, int> lefts{{w->CommentButton, 162},
                                             {w->WindowButton, 185},
                                             {w->DFTButton, 213},
                                             {w->THDButton, 241},
                                             {w->HoldRunButton, 272},
                                             {w->OneShotButton, 292},
                                             {w->TimebaseFullViewButton, 315},
                                             {w->CopyToRefButton, 338},
                                             {w->RefBtn1, 358},
                                             {w->RefBtn2, 376},
                                             {w->ReadWavButton, 394},
                                             {w->SaveWavButton, 414},
                                             {w->ZoomButton, 437},
                                             {w->PrintButton, 460},
                                             {w->AveragingButton, 483},
                                             {w->InterpolationButton, 506},
                                             {w->AutoBtn1, 2},
                                             {w->CouplingBtn1, 34},
                                             {w->FullViewBtn1, 54},
                                             {w->AutoBtn2, 694},
                                             {w->CouplingBtn2, 674},
                                             {w->FullViewBtn2, 654}};
    for (const auto& [button, left] : lefts)
        EXPECT_EQ(button->Left(), left) << button->Name();
    // The display fills what the bars leave.
    EXPECT_EQ(w->Display->Width(), 730);
    EXPECT_EQ(w->Display->Top(), w->ReadoutBar->Top() + w->ReadoutBar->Height());
    EXPECT_EQ(w->HintBar->Top() + w->HintBar->Height(), 500);

    // A resize while the program closes changes nothing.
    Services->bExiting = true;
    // The layout would put this button back at 162, so a left of 7 that survives FormResize proves
    // that nothing was moved.
    w->CommentButton->SetLeft(7);
    w->FormResize(w);
    EXPECT_EQ(w->CommentButton->Left(), 7);
}

TEST_F(SpectrumWindow, LayoutOfOneAndFourChannels) {
    TSpectrum* w = Make(1);
    w->SetClientWidth(730);
    w->FormResize(w);
    EXPECT_EQ(w->CommentButton->Left(), 84);
    // The read button follows the last reference button the instrument has, one step of 18 pixels
    // further on: RefBtn1 here, RefBtn4 with four channels, and RefBtn2 in the two-channel table,
    // where 376 + 18 = 394.
    EXPECT_EQ(w->ReadWavButton->Left(), w->RefBtn1->Left() + 18);

    w = Make(4);
    w->SetClientWidth(730);
    // The four tops stand for channels 1 to 4. With all four channels measured, 1 and 3 are in the
    // upper row and 2 and 4 in the lower; in XY mode 1 and 2 are above 3 and 4. The rows are 24 -
    // 2 = 22 pixels apart, which is also what the bar gains with four channels, 47 - 25.
    for (const auto& [mode, tops] : {std::pair{mCh1234, std::array<int, 4>{2, 24, 2, 24}},
                                     std::pair{mXY, std::array<int, 4>{2, 2, 24, 24}}}) {
        S().SetmMeasureMode(mode);
        Refresh();
        w->FormResize(w);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(w->AutoButtons[k]->Top(), tops[static_cast<size_t>(k - 1)]) << k;
            EXPECT_EQ(w->FullViewButtons[k]->Top(), tops[static_cast<size_t>(k - 1)]) << k;
        }
    }
    EXPECT_EQ(w->ReadWavButton->Left(), w->RefBtn4->Left() + 18);
}

// ------------------------------------------------------------ caption

TEST_F(SpectrumWindow, CaptionKeepsTheFileName) {
    TSpectrum* w = Make(2);
    // The serial number follows the interface the driver found the
    // instrument on, whatever the program settings asked for.
    As().SetsHardwareAddress("LPT1");
    Driver->sInterface = "USB";
    w->UpdateSpectrumCaption(true, "/home/u/Data/Test Run.DAT");
    EXPECT_EQ(w->Caption(), "Spectrum T  [SN# 1234]  (/home/u/Data/Test Run.DAT)");
    // With false the empty name passed along is ignored and the name from the call before stays in
    // the caption.
    w->UpdateSpectrumCaption(false, "");
    EXPECT_EQ(w->Caption(), "Spectrum T  [SN# 1234]  (/home/u/Data/Test Run.DAT)");
    // The two sources now contradict each other the other way round. A caption that followed the
    // program settings would show the serial number here and would have left it out above.
    As().SetsHardwareAddress("USB");
    Driver->sInterface = "LPT1";
    w->UpdateSpectrumCaption(true, "/home/u/Data/Test Run.DAT");
    EXPECT_EQ(w->Caption(), "Spectrum T  (/home/u/Data/Test Run.DAT)");
    w->UpdateSpectrumCaption(false, "");
    // Without a serial number the spacing differs by path: a new name follows after two spaces, a
    // kept one after a single space. With a serial number both paths give two.
    EXPECT_EQ(w->Caption(), "Spectrum T (/home/u/Data/Test Run.DAT)");
}

// ------------------------------------------------------------ buttons and refresh

TEST_F(SpectrumWindow, ViewCycleOfChannelTwo) {
    TSpectrum* w = Make(2);
    S().SetSensitivity(2, 2);
    S().SetSpectrumOffset(2, 0.3L);
    S().SetSpectrumGain(2, 1.7L);
    Refresh();
    // The offset and gain set above fit none of the fixed views, and the refresh marks that with a
    // tag of 4. The first click therefore starts the cycle from the user's own view.
    EXPECT_EQ(w->FullViewBtn2->Tag(), 4);
    // The views in the order the clicks reach them, as offset and gain. The fourth click returns
    // to the 0.3 and 1.7 set at the start, so the window has to remember them while the fixed
    // views overwrite the settings. The comparison is exact, so they must come back unrounded.
    const std::pair<Extended, Extended> expected[] = {{0, 1}, {0, 2}, {2, 1}, {0.3L, 1.7L}};
    for (const auto& [offset, gain] : expected) {
        w->FullViewButtonClick(w->FullViewBtn2);
        // This is read before Refresh, because a refresh can set the tag again, as the 4 above
        // shows.
        EXPECT_EQ(w->FullViewBtn2->Tag(), 0);
        Refresh();
        EXPECT_EQ(S().GetSpectrumOffset(2), offset);
        EXPECT_EQ(S().GetSpectrumGain(2), gain);
    }
    EXPECT_EQ(S().GetSpectrumOffset(1), 0);
}

TEST_F(SpectrumWindow, OneShotWithAndWithoutAveraging) {
    TSpectrum* w = Make(2);
    S().SetamAcquisitionMode(amHold);
    S().SetnFFTAveragingNumber(1); // 4 spectra
    AveragingCount = 7;
    w->OneShotButton->SetDown(false);
    // The averaging number is an index, here standing for 4 spectra. One shot then needs several
    // records, so acquisition runs on continuously and bStopAfterSpectrumAverage ends it once the
    // average is complete. The count starts at 7 so that its reset to 0 can be seen.
    w->OneShotButtonClick(w->OneShotButton);
    EXPECT_EQ(S().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(AveragingCount, 0);
    EXPECT_TRUE(Services->bStopAfterSpectrumAverage);
    EXPECT_FALSE(w->OneShotButton->Down());

    S().SetamAcquisitionMode(amHold);
    S().SetnFFTAveragingNumber(0); // 1 spectrum
    // A single spectrum needs one record, so the acquisition mode itself does the stopping. The
    // flag left set by the first half has to be cleared, and the scope window's button goes down
    // together with this one.
    w->OneShotButtonClick(w->OneShotButton);
    EXPECT_EQ(S().amAcquisitionMode(), amOneShot);
    EXPECT_FALSE(Services->bStopAfterSpectrumAverage);
    EXPECT_TRUE(w->OneShotButton->Down());
    EXPECT_TRUE(ScopeWindow->OneShotButton->Down());

    // Hold/run from one shot goes on continuously.
    w->HoldRunButtonClick(w->HoldRunButton);
    EXPECT_EQ(S().amAcquisitionMode(), amContinuous);
    w->HoldRunButtonClick(w->HoldRunButton);
    EXPECT_EQ(S().amAcquisitionMode(), amHold);
}

TEST_F(SpectrumWindow, ButtonsThatToggleSettings) {
    TSpectrum* w = Make(2);
    // Averaging with the remembered index 0 stays up.
    Services->nSpectrumAveragingIndex = 0;
    // The handler is called directly, without a mouse click that would have pressed the button, so
    // the test puts it down first. Index 0 stands for one spectrum, which is no averaging, and the
    // handler lifts the button again.
    w->AveragingButton->SetDown(true);
    w->AveragingButtonClick(w->AveragingButton);
    EXPECT_FALSE(w->AveragingButton->Down());
    EXPECT_EQ(S().nFFTAveragingNumber(), 0);
    Services->nSpectrumAveragingIndex = 3;
    w->AveragingButton->SetDown(true);
    w->AveragingButtonClick(w->AveragingButton);
    EXPECT_EQ(S().nFFTAveragingNumber(), 3);

    // Coupling: anything but AC counts as DC and goes to AC.
    S().SetCoupling(2, 0);
    w->CouplingButtonClick(w->CouplingBtn2);
    EXPECT_EQ(S().GetCoupling(2), 1);
    w->CouplingButtonClick(w->CouplingBtn2);
    EXPECT_EQ(S().GetCoupling(2), 0);

    // Probe buttons, also those of channels 3 and 4, act on their channel.
    w = Make(4);
    for (int ch = 1; ch <= 4; ++ch) {
        // The last recorded call must name the channel of the button just clicked, for example
        // ApplyProbeGain(3) in the third pass. Checking it within the loop shows that no button
        // acts on its neighbour's channel.
        w->ProbeGainBtnClick(w->ProbeGainButtons[ch]);
        EXPECT_TRUE(S().GetProbeX10(ch)) << ch;
        EXPECT_TRUE(w->ProbeGainButtons[ch]->Down()) << ch;
        EXPECT_EQ(Services->Calls.back(), "ApplyProbeGain(" + std::to_string(ch) + ")");
    }

    // Interpolation switches between step and linear.
    As().SetitSpectrumInterpolation(itStep);
    w->InterpolationButtonClick(w->InterpolationButton);
    EXPECT_EQ(As().itSpectrumInterpolation(), itLinear);
    EXPECT_TRUE(w->InterpolationButton->Down());
    w->InterpolationButtonClick(w->InterpolationButton);
    EXPECT_EQ(As().itSpectrumInterpolation(), itStep);
    EXPECT_FALSE(w->InterpolationButton->Down());
}

TEST_F(SpectrumWindow, RefreshOfLabelsAndReadOut) {
    TSpectrum* w = Make(2);
    S().SetAxisType(1, 1);
    // The unit follows from the reference: 60 dB is a factor of 1000, so the decibels count from a
    // millivolt, and 120 dB is a factor of 1000000, so they count from a microvolt. At 0 they
    // count from a volt.
    for (const auto& [offset, unit] : {std::pair{Extended(60), std::string("dBmV")},
                                       {Extended(120), "dB" + MicroPrefix + "V"},
                                       {Extended(0), std::string("dBV")}}) {
        S().SetSpectrumUnitsOffset(1, offset);
        Refresh();
        EXPECT_EQ(w->UnitLabel1->Caption(), "a7540\n" + unit);
    }
    // A 2 V decibel channel is aligned by 1.02 dB of its 5 dB steps.
    S().SetSensitivity(1, 2);
    S().SetSpectrumGain(1, 1);
    Refresh();
    // 20 log10(2) is 6.0206 dB, the nearest 5 dB step is 5, and the remaining 1.0206 dB divided by
    // 20 gives 0.05103.
    EXPECT_NEAR(static_cast<double>(w->DisplayAlignOffset[1]), 0.05103, 1e-5);
    EXPECT_EQ(w->DisplayAlignOffset[2], 0); // linear
    // Too short a record: "<16" bins and the LED.
    FFTLength = 16;
    // UpdateSpectrumControls is called directly after FFTLength alone was changed, so the text and
    // the LED are seen to depend on the record length and not on a new measurement.
    w->UpdateSpectrumControls();
    EXPECT_EQ(w->ReadoutBar->GetText(1), "<16a7106");
    EXPECT_TRUE(w->ReadoutBar->TriggerLed->bLedOn());
    FFTLength = 512;
    SpectrumBins = 256;
    w->UpdateSpectrumControls();
    EXPECT_EQ(w->ReadoutBar->GetText(1), "256a7106");
    EXPECT_FALSE(w->ReadoutBar->TriggerLed->bLedOn());
    // Window function names; the cosine taper has its own text.
    S().SetwtWindowtype(wtHanning);
    w->UpdateSpectrumControls();
    EXPECT_EQ(w->ReadoutBar->GetText(2), "a16606");
    S().SetwtWindowtype(wtCosineTaper);
    w->UpdateSpectrumControls();
    EXPECT_EQ(w->ReadoutBar->GetText(2), "Cosine taper");
    // Reference buttons follow the reference mode.
    S().SetrmReferenceMode(rmRef12);
    w->UpdateSpectrumControls();
    EXPECT_TRUE(w->RefBtn1->Down());
    EXPECT_TRUE(w->RefBtn2->Down());
}

// Read, save and print pause polling and start it again, also when the
// work fails; a layout before the start-up has completed leaves it stopped.
TEST_F(SpectrumWindow, PollingComesBackAfterFailingWork) {
    // These overrides throw from inside the work, after the window has paused polling. The window
    // must start the timer again while the exception passes through to the caller, which is why
    // the tests expect both the exception and an enabled timer.
    class TFailingServices : public TFakeLauncherServices {
    public:
        void PrintHardcopy(int) override { throw Exception("no printer"); }
        void SaveDataFileDialog(int) override { throw Exception("disk full"); }
    };
    // The old services are destroyed before the new ones are built; an assignment alone would have
    // both alive for a moment. The new object starts empty, so its texts, driver and start-up flag
    // are filled in before Make creates a window that uses them.
    Services.reset();
    Services = std::make_unique<TFailingServices>();
    Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
    Services->Hardware = Driver;
    Services->bStartupWindowsDone = true;
    TSpectrum* w = Make(2);
    // Polling has to be running first, otherwise there would be nothing to pause and bring back.
    Driver->StartMeasuring();
    EXPECT_THROW(w->PrintButtonClick(w->PrintButton), Exception);
    EXPECT_TRUE(Driver->PollTimer->Enabled());
    EXPECT_THROW(w->SaveWavButtonClick(w->SaveWavButton), Exception);
    EXPECT_TRUE(Driver->PollTimer->Enabled());
    w->ReadWavButtonClick(w->ReadWavButton);
    EXPECT_TRUE(Driver->PollTimer->Enabled());

    // This case stands last because it leaves polling stopped, while the checks above need it
    // running.
    Services->bStartupWindowsDone = false;
    w->FormResize(w);
    EXPECT_FALSE(Driver->PollTimer->Enabled());
}

// ------------------------------------------------------------ processing

TEST_F(SpectrumWindow, ShortRecordComputesNothingButSweeps) {
    // The generator has no owner, so the test frees it at the end. It is not handed to the window
    // either: ProcessNewMeasurement has to find it and step its sweep even when the record is too
    // short for a spectrum.
    auto* generator = new TCountingGenerator(nullptr);
    TRecordingSpectrumWindow* w = Make(2);
    FFTLength = 16;
    w->ReadoutBar->SetText(3, "before");
    // Creating the window may already have recorded calls. With the list emptied, the exact
    // comparison below shows that processing did nothing but update the cursors.
    w->Calls.clear();
    w->ProcessNewMeasurement();
    EXPECT_EQ(w->Calls, std::vector<std::string>{"UpdateRangeCursors"});
    EXPECT_EQ(w->ReadoutBar->GetText(3), "before");
    EXPECT_EQ(generator->Steps, 1);
    generator->Free();
}

TEST_F(SpectrumWindow, OverflowLedAndAveragingReadOut) {
    TRecordingSpectrumWindow* w = Make(2);
    S().SetmMeasureMode(mCh12);
    Refresh();
    FFTLength = 512;
    SpectrumBins = 256;
    Driver->ChannelOverflow[1] = true;
    Driver->ChannelOverflow[2] = false;
    w->ProcessNewMeasurement();
    // Any visible channel's overload lights the LED; the first one names it.
    EXPECT_TRUE(w->ReadoutBar->TriggerLed->bLedOn());
    EXPECT_EQ(w->HintBar->Caption(), " a5627"); // in the largest range, as started
    Driver->ChannelOverflow[1] = false;
    Driver->ChannelOverflow[2] = true;
    w->ProcessNewMeasurement();
    EXPECT_TRUE(w->ReadoutBar->TriggerLed->bLedOn());
    EXPECT_EQ(w->HintBar->Caption(), " a5627");
    // The hint advises a larger range only where one can be chosen: the
    // automatic range moves up by itself, and above the largest there is
    // none.
    const Extended largest = Driver->GetRangeByIndex(Driver->NumberOfRanges);
    const Extended smaller = Driver->GetRangeByIndex(Driver->NumberOfRanges - 1);
    // The advice table needs two different ranges. If they were equal, its first two rows would
    // expect other hints than its last two for the same settings.
    ASSERT_LT(smaller, largest);
    const struct {
        bool Auto;
        Extended Range;
        const char* Hint;
    } advice[] = {{false, smaller, " a17605"},
                  {true, smaller, " a7416"},
                  {false, largest, " a5627"},
                  {true, largest, " a5627"}};
    for (const auto& a : advice) {
        S().SetAutoRanging(2, a.Auto);
        S().SetSensitivity(2, a.Range);
        w->ProcessNewMeasurement();
        EXPECT_EQ(w->HintBar->Caption(), a.Hint) << a.Auto << " " << static_cast<double>(a.Range);
    }
    // The last row of the table left channel 2 in the largest range, which is why the loop below
    // expects the same hint as at the start of the test.
    S().SetAutoRanging(2, false);
    // Once the range holds the signal the hint goes, whether the window is
    // active or not and wherever the pointer is; an active window under the
    // pointer shows the pointer's hint instead.
    w->Show();
    const TRect r = w->BoundsRect();
    // The pointer positions are taken from the window's bounds: 5 pixels inside its top left
    // corner, or 50 beyond its bottom right one. Just the last row, active with the pointer
    // inside, leads to the pointer's hint.
    const struct {
        bool Active;
        TPoint Pointer;
        const char* Hint;
    } cleared[] = {{false, TPoint(r.Left + 5, r.Top + 5), ""},
                   {true, TPoint(r.Right + 50, r.Bottom + 50), ""},
                   {true, TPoint(r.Left + 5, r.Top + 5), " pointer hint"}};
    for (const auto& c : cleared) {
        Driver->ChannelOverflow[2] = true;
        w->SetActive(c.Active);
        // If the activation did not take effect, the last two rows would silently repeat the
        // inactive case.
        ASSERT_EQ(w->Active(), c.Active);
        SetCursorPos(c.Pointer.X, c.Pointer.Y);
        // The application's hint is set in all three rows, so an empty caption in the first two is
        // the window's decision and not a missing hint. The hint bar puts a space in front of it.
        Application.SetHint("pointer hint");
        w->ProcessNewMeasurement();
        EXPECT_TRUE(w->ReadoutBar->TriggerLed->bLedOn());
        EXPECT_EQ(w->HintBar->Caption(), " a5627");
        Driver->ChannelOverflow[2] = false;
        w->ProcessNewMeasurement();
        EXPECT_FALSE(w->ReadoutBar->TriggerLed->bLedOn());
        EXPECT_EQ(w->HintBar->Caption(), c.Hint) << c.Active;
    }
    w->SetActive(false);
    // Without averaging both numbers read 1.
    EXPECT_EQ(w->ReadoutBar->GetText(3), "a173831a174941");
    Services->nSpectrumAveragingIndex = 3;
    w->AveragingButton->SetDown(true);
    w->ProcessNewMeasurement();
    EXPECT_EQ(w->ReadoutBar->GetText(3),
              "a17383" + std::to_string(S().nCurrFFTAvgNumber()) + "a1749416");
}

TEST_F(SpectrumWindow, EachTraceKeepsItsColourWhateverElseIsShown) {
    As().SetclChColor(1, clLime);
    As().SetclChColor(2, clRed);
    As().SetclRefColor(5, clAqua);
    As().SetclRefColor(6, clFuchsia);
    TRecordingSpectrumWindow* w = Make(2);
    S().SetmMeasureMode(mCh12);
    Refresh();
    w->Show();
    FFTLength = 512;
    SpectrumBins = 256;
    // Channel 1 a sine on bin 8, channel 2 silent: the traces share the
    // columns away from the peak.
    ASSERT_NE(Driver->ChannelData[1], nullptr);
    ASSERT_NE(Driver->ChannelData[2], nullptr);
    // 32768 is the middle of the 16-bit range, and an amplitude of 20000 keeps the samples between
    // 12768 and 52768, so nothing wraps. One period takes 512 / 8 = 64 samples, so a 512-sample
    // record holds exactly 8 periods and the peak lies on a bin rather than between two.
    for (int i = 0; i < kChannelBufferWords; ++i) {
        Driver->ChannelData[1][i] =
            static_cast<uint16_t>(32768 + 20000 * std::sin(2 * 3.14159265358979 * 8 * i / 512));
        Driver->ChannelData[2][i] = 32768;
    }
    // The references' spectra computed for these lines, so that only a
    // change of the lines would compute them again.
    S().SetrmReferenceMode(rmRef12);
    S().CopyTo(*Services->ReferenceSetting);
    w->ProcessNewMeasurement();
    TGraphDisplay* graph = w->Display->GraphDisplay;
    // The references: the channels' traces copied, raised so that each shows.
    for (int ref = 1; ref <= 2; ++ref) {
        // Traces 1 and 2 are the channels, 5 and 6 the references. Pixel rows count downwards, so
        // subtracting 6 or 12 raises the copy. NoTraceColumn is a marker and not a row, and
        // shifting it would turn an empty column into a drawn one.
        graph->TraceData[4 + ref] = graph->TraceData[ref];
        for (int32_t& v : graph->TraceData[4 + ref].Items)
            if (v != NoTraceColumn) v -= 6 * ref;
    }
    const TColor background = ColorToRGB(As().clBackGroundColor());
    const TColor grid = ColorToRGB(As().clGridColor());
    const struct {
        TReferenceMode Mode;
        bool Ref1, Ref2;
        std::set<TColor> Colours;
    } cases[] = {{rmRef12, true, true, {clLime, clRed, clAqua, clFuchsia}},
                 {rmRef1, true, false, {clLime, clRed, clAqua}},
                 {rmNone, false, false, {clLime, clRed}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        S().SetrmReferenceMode(c.Mode);
        // No Refresh runs inside this loop, so the test keeps the source flags in step with the
        // reference mode itself.
        S().bSourceActive()[5] = c.Ref1;
        S().bSourceActive()[6] = c.Ref2;
        w->ProcessNewMeasurement();
        std::set<TColor> seen;
        TCanvas* canvas = graph->Canvas();
        // The outermost pixels are left out. Everything that is neither background nor grid goes
        // into the set, so a missing trace and a blended colour both break the equality below.
        for (int x = 1; x < graph->Width() - 1; ++x)
            for (int y = 1; y < graph->Height() - 1; ++y)
                if (const TColor p = canvas->Pixels(x, y); p != background && p != grid)
                    seen.insert(p);
        // Every trace in its own colour and no colour of traces mixed.
        EXPECT_EQ(seen, c.Colours);
    }
}

TEST_F(SpectrumWindow, ReferenceLineStandsAtItsFrequencyOnItsChannelsScale) {
    As().SetclChColor(1, clLime);
    As().SetclChColor(2, clRed);
    As().SetclRefColor(5, clAqua);
    TRecordingSpectrumWindow* w = Make(2);
    w->Show();
    // Ref1: a 1 kHz sine of half full scale, taken from channel 1 at
    // 25.6 kHz over 1024 samples (25 Hz lines); channel 2 on another scale.
    TSettings& refs = *Services->ReferenceSetting;
    refs.SetrSampleFrequency(25600);
    refs.SetlRecordLength(1024);
    refs.SetlPostSamples(1024);
    // 1000 Hz is 40 lines of 25 Hz, so the record holds 40 whole periods and the peak falls on a
    // single line. The amplitude 16384 is half of 32768.
    for (int i = 0; i < 1024; ++i)
        Services->Ref1[i] = static_cast<uint16_t>(
            32768 + 16384 * std::sin(2 * 3.14159265358979 * 1000 * i / 25600.0));
    // If Ref1 were drawn on channel 2's scale when channel 2 is shown alone, this gain would
    // change its height and the comparison of peak heights at the end would fail.
    S().SetSpectrumGain(2, 2);
    ASSERT_NE(Driver->ChannelData[1], nullptr);
    ASSERT_NE(Driver->ChannelData[2], nullptr);
    // Both channels are constant at mid-scale, so the 1 kHz peak can come from nowhere but the
    // reference.
    std::fill_n(Driver->ChannelData[1], kChannelBufferWords, uint16_t{32768});
    std::fill_n(Driver->ChannelData[2], kChannelBufferWords, uint16_t{32768});
    TGraphDisplay* graph = w->Display->GraphDisplay;
    const TColor ref1 = ColorToRGB(clAqua);
    // The measured lines lie between 25600 / 1024 = 25 Hz and 51200 / 16384 = 3.125 Hz apart,
    // while Ref1 keeps its own 25 Hz. A trace placed by bin number would fail here: bin 40 is 1
    // kHz for the reference but 40 x 3.125 = 125 Hz on the finest axis.
    const struct {
        double Fs;
        int32_t Length;
        TSpectrumAxisType Axis;
    } timebases[] = {
        {25600, 1024, atLinear},  {10000, 512, atLinear},   {51200, 4096, atLinear},
        {51200, 16384, atLinear}, {48000, 2048, atOctaves}, {51200, 8192, atThirdOctaves},
    };
    for (const auto& tb : timebases) {
        // Declared outside the loop over the modes, so the peak height of the first mode is
        // compared with those of the other two and starts afresh for the next time base.
        std::optional<int> peakTop;
        for (TMeasureMode mode : {mCh1, mCh2, mCh12}) {
            SCOPED_TRACE(std::to_string(tb.Fs) + " Hz, " + std::to_string(tb.Length) + ", axis " +
                         std::to_string(tb.Axis) + ", mode " + std::to_string(mode));
            S().SetmMeasureMode(mode);
            S().SetrmReferenceMode(rmRef1);
            S().SetrSampleFrequency(tb.Fs);
            S().SetlRecordLength(tb.Length);
            S().SetlPostSamples(tb.Length);
            S().SetatSpectrumHorAxisType(tb.Axis);
            // The copy comes after the last setting, so the measurement's settings describe the
            // same time base as the window's when Refresh and ProcessNewMeasurement run.
            S().CopyTo(*Services->MeasurementSetting);
            Refresh();
            w->ProcessNewMeasurement();
            // Ref1's scale, channel 1's, stands beside it, shown or not.
            EXPECT_TRUE(w->Display->VerticalAxis(1)->Visible());
            EXPECT_TRUE(w->UnitLabels[1]->Visible());
            EXPECT_EQ(w->Display->VerticalAxis(2)->Visible(), mode != mCh1);
            // The top of Ref1's trace per pixel column.
            TCanvas* canvas = graph->Canvas();
            const int W = graph->Width(), H = graph->Height();
            // H means that the column holds no pixel of Ref1's colour. Rows count downwards, so
            // the smallest entry is the highest point of the trace.
            std::vector<int> top(static_cast<size_t>(W), H);
            for (int x = 1; x < W - 1; ++x)
                for (int y = 1; y < H - 1; ++y)
                    if (canvas->Pixels(x, y) == ref1) {
                        top[static_cast<size_t>(x)] = y;
                        break;
                    }
            const int highest = *std::min_element(top.begin(), top.end());
            // A trace that stays within the bottom ten rows has no peak to locate, and the
            // position checks below would then measure its floor.
            ASSERT_LT(highest, H - 10);
            // The limits start crossed over so that the first matching column sets both. Columns
            // within one pixel of the highest count as part of the peak, which is therefore a run
            // of columns with a middle, not a single one.
            int first = W, last = 0;
            for (int x = 0; x < W; ++x)
                if (top[static_cast<size_t>(x)] <= highest + 1) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            // Where 1 kHz lies on the frequency axis, in pixels.
            const double lo = static_cast<double>(graph->rLoFreq());
            const double hi = static_cast<double>(graph->rHiFreq());
            // The place of 1 kHz as a fraction of the axis. On a linear axis from 0 to 5000 Hz it
            // is 0.2; on a logarithmic one from 22.097 to 22627.4 Hz it is log(45.25) / log(1024)
            // = 0.55.
            const double at = tb.Axis == atLinear ? (1000 - lo) / (hi - lo)
                                                  : std::log(1000 / lo) / std::log(hi / lo);
            const double x1k = at * (W - 2);
            // Within half the wider line's width, or the band drawn around 1 kHz.
            const double halfLine =
                tb.Axis == atLinear ? std::max(25.0, tb.Fs / tb.Length) / 2 / (hi - lo) * (W - 2)
                                    : 0;
            // For 10000 Hz and 512 samples the measured lines are 19.5 Hz apart and the
            // reference's 25 Hz, so the wider gives a tolerance of 12.5 Hz in pixels, plus 2. Band
            // axes get just the 2 pixels. The two checks that follow also require the peak to
            // cover 1 kHz itself.
            EXPECT_NEAR((first + last) / 2.0, x1k, halfLine + 2);
            EXPECT_LE(first, x1k + 1);
            EXPECT_GE(last, x1k - 1);
            // The same height whatever channels are shown.
            if (peakTop) {
                EXPECT_EQ(highest, *peakTop);
            }
            peakTop = highest;
        }
    }
}

// ------------------------------------------------------------ simple mode

TEST_F(SpectrumWindow, SimpleModeOnFourChannels) {
    TSpectrum* w = Make(4);
    w->SetClientWidth(730);
    w->SetClientHeight(500);
    // The stored flag and the argument are set to the same value before each change of mode. The
    // height measured here is the reference for the comparisons with simple mode and after leaving
    // it.
    As().SetbSimpleMode(false);
    w->ApplySpectrumSimpleMode(false);
    const int normalHeight = w->Display->Height();
    As().SetbSimpleMode(true);
    w->ApplySpectrumSimpleMode(true);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(w->ProbeGainButtons[k]->Visible()) << k;
        EXPECT_FALSE(w->RefButtons[k]->Visible()) << k;
    }
    for (TSpeedButton* b :
         {w->ZoomButton, w->PrintButton, w->AveragingButton, w->THDButton, w->ReadWavButton,
          w->SaveWavButton, w->CopyToRefButton, w->TimebaseFullViewButton, w->InterpolationButton})
        EXPECT_FALSE(b->Visible()) << b->Name();
    EXPECT_FALSE(w->ScrollbarPanel->Visible());
    // The display takes over exactly the height of the hidden scroll bar panel.
    EXPECT_EQ(w->Display->Height(), normalHeight + w->ScrollbarPanel->Height());
    EXPECT_EQ(w->Constraints().MinWidth, 453);
    TMenuItem* bar = w->MainMenu->Items();
    EXPECT_FALSE(MenuItemAt(bar, {8})->Visible());
    for (int i = 8; i <= 15; ++i)
        EXPECT_FALSE(MenuItemAt(bar, {1, i})->Visible()) << i;
    for (int i : {1, 3, 4})
        EXPECT_FALSE(MenuItemAt(bar, {6, i})->Visible()) << i;
    EXPECT_FALSE(MenuItemAt(bar, {9, 3})->Visible());
    EXPECT_TRUE(MenuItemAt(bar, {9, 4})->Visible());

    // Twice changes nothing.
    auto snapshot = [&] {
        // The visibility and position of the bar's controls together with the display height. A
        // second call that added the panel's height again or moved the buttons further would
        // change one of these numbers.
        std::vector<int> v;
        for (int i = 0; i < w->ButtonBar->ControlCount(); ++i) {
            const TControl* c = w->ButtonBar->Controls(i);
            v.insert(v.end(), {c->Visible(), c->Left(), c->Top()});
        }
        v.push_back(w->Display->Height());
        return v;
    };
    const std::vector<int> once = snapshot();
    w->ApplySpectrumSimpleMode(true);
    EXPECT_EQ(snapshot(), once);

    // Leaving it brings back what the channel count allows.
    As().SetbSimpleMode(false);
    w->ApplySpectrumSimpleMode(false);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FALSE(w->ProbeGainButtons[k]->Visible()) << k;
        EXPECT_TRUE(w->RefButtons[k]->Visible()) << k;
    }
    EXPECT_EQ(w->Display->Height(), normalHeight);
    // This window has never been in simple mode, so the call must show what two channels allow and
    // not simply turn on all the reference buttons.
    w = Make(2);
    w->ApplySpectrumSimpleMode(false);
    EXPECT_TRUE(w->RefBtn2->Visible());
    EXPECT_FALSE(w->RefBtn3->Visible());
}

// While the values window shows, the channels the mode leaves out are
// disabled in it, and a one-channel mode selects its channel.
TEST_F(SpectrumWindow, ValuesWindowFollowsTheMeasuredChannels) {
    TRecordingSpectrumWindow* w = Make(4);
    w->Show();
    S().SetctSpectrumCursorType(ctSmallCursors);
    S().SetmMeasureMode(mCh2);
    Refresh();
    ASSERT_TRUE(w->ValuesWindow->Visible());
    // Bit k - 1 stands for channel k. Channel 2 alone is measured, so bit 1 is clear and the bits
    // of channels 1, 3 and 4 are set.
    EXPECT_EQ(w->ValuesWindow->lDisabledChannelMask, 0b1101);
    EXPECT_EQ(w->ValuesWindow->nActiveChannel, 2);
    S().SetctSpectrumCursorType(ctNoCursors);
    Refresh();
    EXPECT_FALSE(w->ValuesWindow->Visible());
}

// A sweep whose steps follow the spectrum takes the span the sweep dialog
// works out, while the spectrum window is the active one.
class TSpanSweepDialog : public TSweepSetDlg {
public:
    using TSweepSetDlg::TSweepSetDlg;
    int Runs = 0;
    // Replaces the dialog's calculation with three different fixed numbers, so that a mix-up of
    // start, stop and step would be noticed in the sweep settings.
    void rbSpectrumClick(TObject*) override {
        ++Runs;
        DlgStartFrequency = 100;
        DlgStopFrequency = 5000;
        DlgFrequencyStep = 50;
    }
};

TEST_F(SpectrumWindow, SweepFollowingTheSpectrumTakesTheDialogsSpan) {
    // The generator, the sweep settings and the dialog have no owner and are freed at the end of
    // the test. The window reaches the sweep settings through the generator, so they are linked
    // before it is made.
    auto* generator = new TCountingGenerator(nullptr);
    auto* sweep = new TSweepSettings(nullptr);
    generator->SweepSetting = sweep;
    sweep->bActive = true;
    sweep->smStepSize = smSpectrum;
    auto* dialog = new TSpanSweepDialog(nullptr);
    TRecordingSpectrumWindow* w = Make(2);
    Refresh();
    EXPECT_EQ(dialog->Runs, 0); // not the active window
    w->Show();
    w->SetActive(true);
    ASSERT_TRUE(w->Active());
    Refresh();
    // At least one run, not exactly one, because showing and activating the window may already
    // have triggered the calculation.
    EXPECT_GE(dialog->Runs, 1);
    EXPECT_EQ(sweep->rStartFrequency, 100);
    EXPECT_EQ(sweep->rStopFrequency, 5000);
    EXPECT_EQ(sweep->rFrequencyStep, 50);
    // Manual steps keep their span.
    sweep->smStepSize = smManual;
    // A start of 1 differs from the dialog's 100, so a span taken over in spite of the manual
    // steps would be seen.
    sweep->rStartFrequency = 1;
    Refresh();
    EXPECT_EQ(sweep->rStartFrequency, 1);
    // The window is closed while the objects it uses still exist. After that the generator goes
    // before the sweep settings it points to.
    Close();
    dialog->Free();
    generator->Free();
    sweep->Free();
}

} // namespace
} // namespace kardeno::test
