// The measured-values window offscreen: rows of the measurement sets, the
// display modes, the channel buttons, the events, the keys, and its sections
// of the settings files written and replayed.
#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/valueswin.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/grids.h"
#include "platform/inifiles.h"
#include "platform/portaccess.h"

#include <algorithm>
#include <memory>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// Shared by the fake voltmeter and the window's event handlers, which append to the same vector,
// so a test can assert the order between the two. It points at the fixture's Log from SetUp to
// TearDown and is null otherwise.
std::vector<std::string>* gLog = nullptr;

// Stands in for the signal analysis: it logs which channel was analysed and leaves the result
// structures untouched, so rows and events can be tested without a real waveform.
class TFakeVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    uint8_t AnalyseChannel(TForm*, int ch, bool, bool, int, int, Extended, Extended, int32_t&,
                           int32_t&, TAnalysisResults&) override {
        // The pointer is tested because the voltmeter can outlive the log: TearDown clears gLog,
        // and nothing ties this object to a running fixture.
        if (gLog) gLog->push_back("Analyse " + std::to_string(ch));
        return 0;
    }
    Extended GetMeasurementValue(int, int kind, const TAnalysisResults&, Extended,
                                 Extended factor) override {
        // The value depends only on the factor and the kind, never on the samples or the analysis
        // results.
        return factor * kind;
    }
};

// The owner window, with its key handler replaced by one that only records the code. A key the
// values window passes on thus becomes visible in Keys and triggers nothing in the recorder.
class TRecordingTrans : public TTrans {
public:
    using TTrans::TTrans;
    std::vector<uint16_t> Keys;
    void FormKeyDown(TObject*, uint16_t& key, TShiftState) override { Keys.push_back(key); }
};

// Counts clicks on the configuration button in place of the real handler, whose work would
// otherwise run inside the key test.
class TTestValuesWindow : public TVoltmeterValuesWindow {
public:
    using TVoltmeterValuesWindow::TVoltmeterValuesWindow;
    int ConfigClicks = 0;
    void ConfigBtnClick(TObject*) override { ++ConfigClicks; }
};

class ValuesWindowTest : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        // Installed before the driver is built, so port accesses made from here on go to the
        // recording backend.
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        gLog = &Log;
        Volt = new TFakeVoltMeter(nullptr);
        Owner = new TRecordingTrans(nullptr);
        W = Create<TTestValuesWindow>(Owner);
        W->SetOwnerTag(3);
        // These are plain pointers to objects the fixture holds, so each of them has to stay alive
        // as long as the window does. TearDown follows that order.
        W->Sources = {&Live, &App, Driver.get(), &Texts, Volt};
        // The handler logs ActiveChannel as it stands when the event fires, so an entry also shows
        // that the window had already taken the new channel by then.
        W->OnChannelChange = [this](TObject*) {
            Log.push_back("ChannelChange " + std::to_string(W->ActiveChannel));
        };
        W->OnCursorOptionsChange = [this](TObject*) { Log.push_back("CursorOptionsChange"); };
        W->SampleFrequency = 1e6;
        // The test's own name is part of the path, so tests do not read each other's files.
        // Removing it at once also clears a leftover from an aborted run.
        File = ::testing::TempDir() + "values_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".set";
        std::remove(File.c_str());
    }
    void TearDown() override {
        // The window must go first, because its Sources still point at Volt and the driver, which
        // are released below.
        delete Owner; // and the window it owns
        delete Volt;
        gLog = nullptr;
        std::remove(File.c_str());
        Driver.reset();
        ScopeDialogFixture::TearDown();
    }
    // Column 0 of rows 1.. (the names).
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 1; r < W->StringGrid->RowCount(); ++r)
            names.push_back(W->StringGrid->Cells(0, r));
        return names;
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following ReadIniSettings. Each call replaces the whole file.
    void Write(const std::string& text) { std::ofstream(File) << text; }

    TSettings Live;
    TApplicationSettings App;
    std::unique_ptr<TKX520> Driver;
    std::vector<std::string> Log;
    TFakeVoltMeter* Volt = nullptr;
    TRecordingTrans* Owner = nullptr;
    TTestValuesWindow* W = nullptr;
    std::string File;
};

TEST_F(ValuesWindowTest, ShowingChangesChannelBeforeAnyValue) {
    // A record of measured samples (a new driver's buffers hold none).
    std::fill_n(Driver->ChannelData[1], 2000, uint16_t{30000});
    W->Show();
    // Stops the test here if there are fewer than two entries, since the next lines index Log[0]
    // and Log[1].
    ASSERT_GE(Log.size(), 2u);
    EXPECT_EQ(Log[0], "ChannelChange 1");
    EXPECT_EQ(Log[1], "Analyse 1");
    // The header plus the six default items: three times and three voltages.
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Time left cursor", "Time right cursor",
                                                 "Time difference", "Voltage left cursor",
                                                 "Voltage right cursor", "Voltage difference"}));
    EXPECT_EQ(W->StringGrid->Cells(0, 0), "Name");
    EXPECT_EQ(W->ConfigBtn->Caption(), "c");
}

TEST_F(ValuesWindowTest, XYModeSwapsOnceAndRestoresTheYtSets) {
    W->Show();
    W->GlobalMeasurementMenuItemClick(W->CountPulsesMenuItem); // channel 1: 8 rows
    EXPECT_EQ(W->StringGrid->RowCount(), 8);
    W->SetXYMode(1);
    // The repeated call is the point: a second swap would exchange the stores again and bring the
    // Yt rows back or overwrite the saved set.
    W->SetXYMode(1);
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(Names(), (std::vector<std::string>{"X voltage right", "X voltage left",
                                                 "X voltage difference", "Y voltage upper",
                                                 "Y voltage lower", "Y voltage difference"}));
    // While XY mode is on, the Yt set waits in YtStore, including the pulse count ticked above.
    // After the return to Yt, the XY set waits in XYStore in the same way.
    EXPECT_TRUE(W->YtStore[1].bPulseCount);
    EXPECT_FALSE(W->ChannelRecords[2].bXVoltageLeft); // channel 2's XY store: the Yt defaults
    W->SetXYMode(0);
    EXPECT_EQ(W->StringGrid->RowCount(), 8);
    EXPECT_TRUE(W->ChannelRecords[1].bPulseCount);
    EXPECT_FALSE(W->ChannelRecords[1].bXVoltageRight);
    EXPECT_TRUE(W->ChannelRecords[2].bSampleTimeLeft);
    EXPECT_TRUE(W->XYStore[1].bXVoltageRight);
}

TEST_F(ValuesWindowTest, DisabledChannelTwoRemovesThePhaseRows) {
    W->Show();
    W->GlobalMeasurementMenuItemClick(W->DegreesMenuItem);
    W->GlobalMeasurementMenuItemClick(W->CosPhiMenuItem);
    // Set directly on a channel that is not shown, to check that disabling reaches inactive
    // channels too. It adds no row to the grid.
    W->ChannelRecords[3].bPhaseRadians = true;
    // Seven default rows plus the two phase items ticked on the active channel 1.
    EXPECT_EQ(W->StringGrid->RowCount(), 9);
    // The argument is a mask of channels to switch off, not on: 2 disables channel 2, and 0
    // further down enables everything again. Phase needs both channels, so its menu and its ticks
    // go as well.
    W->EnableChannelButtons(2);
    EXPECT_FALSE(W->PhasedifferenceMenuItem->Enabled());
    EXPECT_FALSE(W->ChannelButtons[2]->Enabled());
    EXPECT_FALSE(W->ChannelRecords[1].bPhaseDegrees);
    EXPECT_FALSE(W->ChannelRecords[1].bPhaseCos);
    EXPECT_FALSE(W->ChannelRecords[3].bPhaseRadians);
    EXPECT_EQ(W->StringGrid->RowCount(), 7);

    // The same mask again does nothing, even with a phase item ticked.
    W->GlobalMeasurementMenuItemClick(W->RadialsMenuItem);
    // If an unchanged mask were processed again, the radians tick made just before would be
    // cleared.
    W->EnableChannelButtons(2);
    EXPECT_TRUE(W->ChannelRecords[1].bPhaseRadians);
    W->EnableChannelButtons(0);
    EXPECT_TRUE(W->PhasedifferenceMenuItem->Enabled());
}

TEST_F(ValuesWindowTest, ChannelSwitchKeepsEachChannelsShape) {
    W->Show();
    W->GlobalMeasurementMenuItemClick(W->VoltageDifferenceMenuItem); // channel 1: 6 rows
    W->ShowMeasurementUnitMenuItemClick(W->ShowMeasurementUnitMenuItem);
    EXPECT_EQ(W->StringGrid->ColCount(), 2);
    // Emptied so that Log.front() below is the first entry caused by the switch itself.
    Log.clear();
    EXPECT_EQ(W->SetChannel(2), 2);
    EXPECT_EQ(W->ActiveChannel, 2);
    EXPECT_EQ(Log.front(), "ChannelChange 2");
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(W->StringGrid->ColCount(), 3);
    // The return value echoes the argument even when the channel does not exist, so it says
    // nothing about whether the switch took place; ActiveChannel does.
    EXPECT_EQ(W->SetChannel(9), 9);
    EXPECT_EQ(W->ActiveChannel, 2);
    W->SetChannel(1);
    // Channel 1 comes back with its own shape: 7 - 1 rows for the unticked voltage difference, and
    // 3 - 1 columns for the hidden unit. Channel 2 had kept the full 7 by 3.
    EXPECT_EQ(W->StringGrid->RowCount(), 6);
    EXPECT_EQ(W->StringGrid->ColCount(), 2);

    // Unticking everything leaves the header; one tick reuses the blank row.
    for (TMenuItem* item : {W->SampleTimeLeftCursorMenuItem, W->SampleTimeRightCursorMenuItem,
                            W->SampleTimeDifferenceMenuItem, W->VoltageLeftCursorMenuItem,
                            W->VoltageRightCursorMenuItem})
        W->GlobalMeasurementMenuItemClick(item);
    // Five items were still ticked on channel 1, so 6 - 5 leaves the header alone.
    EXPECT_EQ(W->StringGrid->RowCount(), 1);
    W->GlobalMeasurementMenuItemClick(W->FrequencyMenuItem);
    EXPECT_EQ(W->StringGrid->RowCount(), 2);
}

// An owner that sends the window back from a channel it cannot show (as the
// recorder does for a channel it did not record) leaves it on the channel it
// went back to, also when the switch came from code.
TEST_F(ValuesWindowTest, OwnerSendingTheChannelBackWinsOverSetChannel) {
    W->Show();
    // Runs inside SetChannel(3) and re-enters the window with a click on button 1. The nested
    // switch fires this handler again, but with channel 1 active the condition ends the recursion.
    // The outer SetChannel must not put 3 back once the handler returns.
    W->OnChannelChange = [this](TObject*) {
        if (W->ActiveChannel == 3) W->MeasureChButtonClick(W->ChannelButtons[1]);
    };
    W->SetChannel(3);
    EXPECT_EQ(W->ActiveChannel, 1);
    EXPECT_TRUE(W->ChannelButtons[1]->Down());
}

TEST_F(ValuesWindowTest, ColumnsAndCalculationSwitch) {
    W->Show();
    // Each handler toggles one column and gets no sender, so none of them may rely on it.
    for (auto h : {&TVoltmeterValuesWindow::ShowMeasurementNameMenuItemClick,
                   &TVoltmeterValuesWindow::ShowMeasuredValueMenuItemClick,
                   &TVoltmeterValuesWindow::ShowMeasurementUnitMenuItemClick})
        (W->*h)(nullptr);
    // Three toggles hide all three columns, yet the grid keeps one, blanked, because the count
    // does not fall to zero.
    EXPECT_EQ(W->StringGrid->ColCount(), 1);
    EXPECT_EQ(W->StringGrid->Cells(0, 1), "");
    W->ShowMeasuredValueMenuItemClick(nullptr); // reuses the single column
    EXPECT_EQ(W->StringGrid->ColCount(), 1);
    W->ShowMeasurementUnitMenuItemClick(nullptr);
    EXPECT_EQ(W->StringGrid->ColCount(), 2);

    W->CalculateValueMenuItemClick(nullptr);
    EXPECT_EQ(W->StringGrid->RowCount(), 1);
    // With calculation off, only the header row remains and its first cell tells the state.
    EXPECT_EQ(W->StringGrid->Cells(0, 0), "Off");
    W->CalculateValueMenuItemClick(nullptr);
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    // Column 0 holds the measured value here, as the name column is still hidden.
    EXPECT_NE(W->StringGrid->Cells(0, 1), "Off");
}

TEST_F(ValuesWindowTest, KeysGoToTheOwnerByTag) {
    W->Show();
    uint16_t key = 0x70;
    W->FormKeyDown(W, key, {});
    EXPECT_EQ(Owner->Keys, std::vector<uint16_t>{0x70});
    // The key must not also scroll the grid sideways.
    EXPECT_EQ(W->StringGrid->LeftCol(), 0);

    char c = 'c';
    W->FormKeyPress(W, c);
    EXPECT_EQ(W->ConfigClicks, 1);
    c = 'C'; // case counts
    W->FormKeyPress(W, c);
    EXPECT_EQ(W->ConfigClicks, 1);

    // Hidden buttons on a two-channel instrument still switch.
    c = '3';
    W->FormKeyPress(W, c);
    EXPECT_EQ(W->ActiveChannel, 3);
}

TEST_F(ValuesWindowTest, WritesTheChannelSectionInKeyOrder) {
    W->ChannelRecords[1].Font->SetStyle({fsBold, fsItalic});
    ASSERT_EQ(W->WriteIniSettings(File), 0);
    TMemIniFile ini(File);
    TStringList values;
    ini.ReadSectionValues(W->SectionPrefix + "Channel 1", &values);
    const TFont& f = *W->ChannelRecords[1].Font;
    // Compared as one text, so a missing, extra or reordered key fails just like a wrong value.
    // The background 16777215 is 0xFFFFFF, white. The font colour is clWindowText, whose high bit
    // makes it negative as a signed 32-bit number.
    std::string want =
        "True RMS=0\nPeak-Peak=0\nMean=0\nMaximum=0\nMinimum=0\ndBm=0\nPower=0\nCrest=0\n"
        "Frequency=0\nDuty cycle=0\nRise time left=0\nRise time right=0\nSample time left=1\n"
        "Sample time right=1\nSample time difference=1\nCursor frequency=0\nVoltage left=1\n"
        "Voltage right=1\nVoltage difference=1\nSlew rate left=0\nSlew rate right=0\n"
        "Phase difference degrees=0\nPhase difference rad=0\nPhase difference cos=0\n"
        "PulseCount=0\nShow measurement name=1\nShow measurement=1\nShow measurement unit=1\n"
        "Calculate values=1\nAuto correcting cursors=0\nAuto tracking cursors=0\n"
        "Impendance=600\nBackground color=16777215\nFont name=" +
        f.Name() +
        "\nFont color=-16777208\nFont style= BOLD ITALIC\nFont size=" + std::to_string(f.Size()) +
        "\n";
    // The string list joins its lines with CR LF, so a CR goes in before each LF. With "a\nb", at
    // is 1, the insertion moves the LF to 2, and the search resumes at 3. A step of less than 2
    // would find the same LF forever.
    for (size_t at = 0; (at = want.find('\n', at)) != std::string::npos; at += 2)
        want.insert(at, "\r");
    EXPECT_EQ(values.Text(), want);
    ini.ReadSectionValues(W->SectionPrefix + "Channel 2", &values);
    // Channel 2 has no style set; the bold and italic given to channel 1 stay with that channel's
    // own font.
    EXPECT_EQ(values.Values("Font style"), "");
    EXPECT_EQ(ini.ReadString(W->SectionPrefix + "Common", "Active channel", ""), "1");
}

TEST_F(ValuesWindowTest, ReadingReplaysTheMenus) {
    W->Show();
    const std::string p = W->SectionPrefix;
    // Mixes plain changes with input that needs correcting: an impedance above the upper limit,
    // one below the lower, an unknown font and style words in odd case. Keys left out keep their
    // defaults.
    Write("[" + p + "Common]\nActive channel=2\nFull window=0\n[" + p +
          "Channel 1]\nPulseCount=1\nSample time left=0\nShow measurement unit=0\n"
          "Impendance=50000\nFont name=No Such Font\nFont style=bold Italic\n[" +
          p + "Channel 2]\nImpendance=0\nVoltage left=0\n");
    Log.clear();
    EXPECT_EQ(W->ReadIniSettings(File), 0);
    EXPECT_EQ(W->ActiveChannel, 2);
    for (const auto& l : Log)
        EXPECT_NE(l, "ChannelChange 2"); // no second switch
    EXPECT_FALSE(W->bFullWindow);
    const TValuesChannelRecord& r1 = W->ChannelRecords[1];
    EXPECT_TRUE(r1.bPulseCount);
    EXPECT_FALSE(r1.bSampleTimeLeft);
    EXPECT_FALSE(r1.bShowUnit);
    EXPECT_EQ(r1.rImpedance, 20000);
    EXPECT_EQ(r1.Font->Name(), "Arial");
    EXPECT_EQ(r1.Font->Style(), (TFontStyles{fsBold, fsItalic}));
    // Zero is raised to the lower limit. The L suffix matters in this exact comparison, since 1e-5
    // rounded to double can differ from the long double value.
    EXPECT_EQ(W->ChannelRecords[2].rImpedance, 1e-5L);
    EXPECT_EQ(W->StringGrid->RowCount(), 6); // channel 2: one voltage row less
    W->SetChannel(1);
    // One row more for the pulse count and one less for the left sample time gives 7 again; the
    // hidden unit leaves 2 columns.
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(W->StringGrid->ColCount(), 2);
}

TEST_F(ValuesWindowTest, ABadNumberStopsTheReading) {
    W->Show();
    const std::string p = W->SectionPrefix;
    Write("[" + p + "Common]\nActive channel=1\nLeft=77\n[" + p + "Channel 1]\nImpendance=abc\n[" +
          p + "Channel 2]\nPulseCount=1\n");
    // The unreadable impedance makes the call return 1. Channel 2, which follows, is not applied,
    // and neither is Left, although it stands in an earlier and valid section. The busy flag must
    // be released on this path too.
    EXPECT_EQ(W->ReadIniSettings(File), 1);
    EXPECT_FALSE(W->bBusy);
    EXPECT_FALSE(W->ChannelRecords[2].bPulseCount);
    EXPECT_NE(W->Left(), 77);
}

TEST_F(ValuesWindowTest, ActiveChannelFourSwitchesThroughChannelOne) {
    // Set before Show, so that the window already finds four channels.
    Driver->nChannels = 4;
    W->Show();
    const std::string p = W->SectionPrefix;
    Write("[" + p + "Common]\nActive channel=4\n[" + p + "Channel 4]\nPulseCount=1\n");
    Log.clear();
    EXPECT_EQ(W->ReadIniSettings(File), 0);
    EXPECT_EQ(W->ActiveChannel, 4);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "ChannelChange 4"), 1);
    // Channel 4's section adds the pulse count to the seven default rows.
    EXPECT_EQ(W->StringGrid->RowCount(), 8);

    // A channel number out of range is not an error: the call still returns 0.
    Write("[" + p + "Common]\nActive channel=7\n");
    EXPECT_EQ(W->ReadIniSettings(File), 0);
    EXPECT_EQ(W->ActiveChannel, 4); // the channel of the last pass kept
}

TEST_F(ValuesWindowTest, XYFileReadInYtModeHasNoXYItems) {
    W->Show();
    W->SetXYMode(1);
    ASSERT_EQ(W->WriteIniSettings(File), 0);
    W->SetXYMode(0);
    EXPECT_EQ(W->ReadIniSettings(File), 0);
    for (int ch = 1; ch <= 2; ++ch) {
        const TValuesChannelRecord& r = W->ChannelRecords[ch];
        // Relies on the XY items being consecutive in the enumeration, from viXVoltageLeft to
        // viYVoltageDifference.
        for (int item = viXVoltageLeft; item <= viYVoltageDifference; ++item)
            EXPECT_FALSE(r.Ticked(item)) << ch << " " << item;
    }
    // Channel 1 was saved with a pure XY set, so its sample time reads back as unticked. Channel
    // 2's XY store held the Yt defaults, so its flag survives.
    EXPECT_FALSE(W->ChannelRecords[1].bSampleTimeLeft); // the XY set's Yt flags: none
    EXPECT_TRUE(W->ChannelRecords[2].bSampleTimeLeft);
}

TEST(ValuesSections, SanitisedPrefixes) {
    // A prefix is refused if it would produce one of these existing section names: "ScopeValues"
    // plus "Common" is already the first entry.
    const std::vector<std::string> taken{"ScopeValuesCommon", "ScopeValuesChannel 1"};
    // Brackets, the equals sign, control characters and outer blanks are dropped, as they would
    // break or alter a section line. If nothing is left, the fallback is used; a long prefix is
    // cut, here from 200 characters to 118.
    struct {
        std::string in, want;
    } const cases[] = {
        {"ScopeValues", "Fallback "},
        {"Recorder[x]=\tValues ", "RecorderxValues"},
        {"", "Fallback "},
        {" \x01 ", "Fallback "},
        {std::string(200, 'a'), std::string(118, 'a')},
        {"scopevalues", "Fallback "}, // sections compare without case
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitiseSectionPrefix(c.in, "Fallback ", taken), c.want) << c.in;
}

TEST(ValuesSections, StylesAndImpedanceLimits) {
    EXPECT_EQ(ValuesFontStyleText({}), "");
    // The words come out in a fixed order, each with a blank in front, whatever order the set was
    // given in.
    EXPECT_EQ(ValuesFontStyleText({fsStrikeOut, fsBold}), " BOLD STRIKEOUT");
    // Reading is more lenient than writing: case, order and a comma between the words do not
    // matter.
    EXPECT_EQ(FontStyleOfText("underline, Bold"), (TFontStyles{fsBold, fsUnderline}));
    struct {
        const char* text;
        Extended want;
    } const cases[] = {
        {"50000", 20000}, {"0", 1e-5L}, {"-3", 1e-5L}, {"75.5", 75.5L}, {"1e3", 1000}};
    for (const auto& c : cases) {
        TMemIniFile ini("");
        ini.WriteString("S", "Impendance", c.text);
        // The last argument is the font size to use when the section has none, as the 11 below
        // shows.
        EXPECT_EQ(ReadValuesChannelSettings(ini, "S", 9).rImpedance, c.want) << c.text;
    }
    TMemIniFile empty("");
    // The section does not exist, so each field must come from the defaults.
    TValuesChannelSettings d = ReadValuesChannelSettings(empty, "S", 11);
    EXPECT_EQ(d.rImpedance, 600);
    EXPECT_EQ(d.FontSize, 11);
    EXPECT_EQ(d.FontColor, static_cast<int32_t>(clWindowText));
    EXPECT_TRUE(d.bItems[2]);
}

} // namespace
} // namespace kardeno::test

namespace kardeno::test {
namespace {

// The fuzz target's seeds are what the writers make: every window's section
// with its defaults, and one channel with every item, style and limit.
std::string SeedOf(bool full) {
    // Builds a settings file in memory through the same writers the window's format uses and
    // returns its bytes. Without full, it holds untouched defaults for two channels; with it, four
    // channels filled with the values set below.
    TMemIniFile ini("");
    TValuesCommonSettings common;
    TValuesChannelSettings c;
    if (full) {
        common = {4, false, -20, 3000};
        c.bVoltmeter.fill(true);
        c.bItems.fill(true);
        // These two default to on, so switching them off is what makes the full seed differ from
        // the defaults.
        c.bShowValue = c.bCalculate = false;
        c.bAutoCorrectPoints = c.bAutoTrackingCursor = true;
        // The lower impedance limit, which the reader accepts unchanged.
        c.rImpedance = 1e-5L;
        c.clBackground = 0x00C0FFEE;
        c.FontName = "Courier New";
        c.FontStyle = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
        c.FontSize = 72;
    }
    WriteValuesCommonSettings(ini, "Oscilloscope values Common", common);
    for (int n = 1; n <= (full ? 4 : 2); ++n)
        WriteValuesChannelSettings(ini, "Oscilloscope values Channel " + std::to_string(n), c);
    return ini.ToBytes();
}

TEST(ValuesSections, FuzzSeedsComeFromTheWriters) {
    for (bool full : {false, true}) {
        const std::string path = std::string(KARDENO_SOURCE_DIR) +
                                 "/tests/fuzz/corpus/fuzz_valuesini/" +
                                 (full ? "full.set" : "defaults.set");
        // Binary mode keeps the line ends as stored, since the comparison is byte for byte. A file
        // that cannot be opened reads as empty and fails the comparison.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), SeedOf(full)) << path;
        // On a mismatch the expected bytes are written to the temporary directory, ready to
        // replace the stored seed after an intended change of format. The corpus itself is never
        // modified by the test.
        if (s.str() != SeedOf(full))
            std::ofstream(::testing::TempDir() + (full ? "full.set" : "defaults.set"),
                          std::ios::binary)
                << SeedOf(full);
    }
}

} // namespace
} // namespace kardeno::test
