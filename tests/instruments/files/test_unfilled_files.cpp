// A record of the simulated instrument whose pre-trigger part the
// instrument had filled only in part, saved as text and as binary and opened
// again through the program's own commands: the reopened record holds,
// shows and measures what the live one did, and the files keep the layouts
// other programs read: the text file holds no number where nothing was
// measured.
#include "components/graph.h"
#include "csv_rows.h"
#include "dialogs/compdisp.h"
#include "driver/sim_setup.h"
#include "fileio_fixture.h"
#include "instruments/recorder/recorder_window.h"
#include "platform/inifiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// What the program holds of channels 1 and 2, and what the oscilloscope
// draws of them.
struct TShown {
    std::vector<uint16_t> Words[2];
    int32_t Unfilled = 0;
    uint16_t Minimum[2] = {}, Maximum[2] = {};
    bool Overflow[2] = {};
    std::vector<int32_t> Trace[2];
};

class UnfilledRecordFiles : public MeasurementFileFixture {
protected:
    void SetUp() override {
        MeasurementFileFixture::SetUp();
        Model = std::make_shared<sim::TSimInstrument>(sim::TSimParams{});
        SimulatorOnPorts(Model);
        Driver = std::make_unique<TKX520>();
        Fake->Hardware = Driver.get();
        ASSERT_TRUE(Driver->SearchInstrument());
        R = OpenRecorderBesideScope(*Fake, *Driver, Scope1);
        Scope1->Show();
        Scope1->SetBounds(10, 10, 835, 626);
        Application.ProcessMessages();
    }
    void TearDown() override {
        R->Free();
        Scope1->Free();
        MenuContext = TMenuContext{};
        MeasurementFileFixture::TearDown();
    }
    TShown Shown() {
        TShown s;
        const int32_t length = Fake->Setting->lRecordLength();
        Scope1->DrawMeasurement();
        TGraphDisplay* graph = Scope1->Display->GraphDisplay;
        for (int ch = 1; ch <= 2; ++ch) {
            const int k = ch - 1;
            s.Words[k].assign(Driver->ChannelData[ch], Driver->ChannelData[ch] + length);
            s.Minimum[k] = Driver->ChannelMinimum[ch];
            s.Maximum[k] = Driver->ChannelMaximum[ch];
            s.Overflow[k] = Driver->ChannelOverflow[ch];
            for (int e = 1; e <= 2 * graph->Width(); ++e)
                s.Trace[k].push_back(graph->TraceData[ch][e]);
        }
        s.Unfilled = Driver->lUnfilledSamples;
        return s;
    }
    std::shared_ptr<sim::TSimInstrument> Model;
    TScope* Scope1 = nullptr;
    TTrans* R = nullptr;
};

TEST_F(UnfilledRecordFiles, TheReopenedRecordShowsAndMeasuresWhatTheLiveOneDid) {
    // 1,000 samples at 100 kHz, half of them before the trigger: the first
    // record after arming holds few of its pre-trigger samples.
    Driver->SetmMeasureMode(mCh12);
    Driver->SetrTrigTimeOut(-1);
    Driver->rShortestHeldPreTriggerMs = 1e9; // the instrument's own early trigger
    FixChannel(*Driver, 1, 0.8L);
    FixChannel(*Driver, 2, 0.8L);
    SetChannelOneRecord(*Driver, 1e5, 1000, 500);
    ASSERT_EQ(MeasureOneRecord(*Driver, Clock, 3000), 1);
    for (TSettings* s : {Fake->Setting, Fake->MeasurementSetting}) {
        TakeRecordSettings(*s, *Driver, 2);
        s->SetmMeasureMode(mCh12);
        s->SetrmReferenceMode(rmNone);
        s->SetdtActiveDevice(dtScope);
    }
    const TShown live = Shown();
    ASSERT_GT(live.Unfilled, 20);
    ASSERT_LT(live.Unfilled, 500);
    ASSERT_EQ(live.Trace[0][0], NoTraceColumn) << "the live view draws no unfilled sample";
    const size_t threeQuarters = live.Trace[0].size() / 2 * 3 / 4; // a column behind the trigger
    ASSERT_GT(threeQuarters, 100u);
    ASSERT_NE(live.Trace[0][2 * threeQuarters - 2], NoTraceColumn);

    for (TFileType layout : {ftASCII, ftBinary}) {
        SCOPED_TRACE(layout == ftASCII ? "text" : "binary");
        Fake->asApplicationSetting->SetftDataFileType(layout);
        const std::string name = Path(layout == ftASCII ? "text.dat" : "binary.dat");
        ASSERT_TRUE(SaveMeasurement(dtScope, name));
        // The settings file tells how many samples led unfilled.
        TMemIniFile ini(ChangeFileExt(name, ".geg"));
        EXPECT_EQ(ini.ReadInteger(kUnfilledSection, kUnfilledKey, -1), live.Unfilled);
        if (layout == ftASCII) {
            // Read as a plain CSV reader reads it: no number where nothing
            // was measured, the measured values where it was; each row keeps
            // its ten fields and its trailing comma.
            const std::vector<std::vector<std::string>> rows = CsvSampleRows(ReadFileBytes(name));
            ASSERT_EQ(rows.size(), 1000u);
            int numbers[2] = {}, misplaced = 0;
            for (int32_t i = 0; i < 1000; ++i) {
                const std::vector<std::string>& row = rows[size_t(i)];
                ASSERT_EQ(row.size(), 11u) << i;
                EXPECT_EQ(row[10], "");
                for (int k = 0; k < 2; ++k) {
                    const bool number = IsNumber(row[size_t(2 + k)]);
                    numbers[k] += number;
                    if (number != (i >= live.Unfilled)) ++misplaced;
                    if (!number) {
                        EXPECT_EQ(row[size_t(2 + k)], "");
                    }
                }
            }
            EXPECT_EQ(numbers[0], 1000 - live.Unfilled);
            EXPECT_EQ(numbers[1], 1000 - live.Unfilled);
            EXPECT_EQ(misplaced, 0);
        }
        if (layout == ftBinary) {
            // The binary file keeps the words as they were.
            const std::string bytes = ReadFileBytes(name);
            ASSERT_EQ(bytes.size(), 12u + 16u * 1000u);
            auto word = [&](int32_t i, int source) {
                const size_t at = 12 + 16 * size_t(i) + 2 * size_t(source - 1);
                return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
            };
            EXPECT_EQ(word(0, 1), kNoSample);
            EXPECT_EQ(word(live.Unfilled - 1, 2), kNoSample);
            EXPECT_EQ(word(700, 1), live.Words[0][700]);
        }
        // Something else in the buffers, then the file opened.
        for (int ch = 1; ch <= 2; ++ch) {
            std::fill_n(Driver->ChannelData[ch], 1000, uint16_t{1234});
            Driver->ChannelMinimum[ch] = Driver->ChannelMaximum[ch] = 1;
            Driver->ChannelOverflow[ch] = true;
        }
        Driver->lUnfilledSamples = 0;
        OpenMeasurement(dtScope, name, mCh12, rmNone);
        ASSERT_EQ(Fake->sShownDataFileName, name);
        const TShown opened = Shown();
        EXPECT_EQ(opened.Unfilled, live.Unfilled);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k + 1);
            EXPECT_TRUE(opened.Words[k] == live.Words[k]);
            // The extremes of the samples read (the driver's of a live
            // record cover those behind the trigger only).
            const auto measured = live.Words[k].begin() + live.Unfilled;
            EXPECT_EQ(opened.Minimum[k], *std::min_element(measured, live.Words[k].end()));
            EXPECT_EQ(opened.Maximum[k], *std::max_element(measured, live.Words[k].end()));
            EXPECT_LE(opened.Minimum[k], live.Minimum[k]);
            EXPECT_GE(opened.Maximum[k], live.Maximum[k]);
            EXPECT_EQ(opened.Overflow[k], live.Overflow[k]);
            // Every column but the last three, which reach the position after
            // the record: the read-out leaves samples there that no file
            // holds. (The mean, of the statistics the one the trigger level
            // takes, counts those too.)
            const size_t compared = live.Trace[k].size() - 6;
            EXPECT_TRUE(std::equal(live.Trace[k].begin(), live.Trace[k].begin() + compared,
                                   opened.Trace[k].begin()));
        }
    }
}

// A whole record leaves the key out; a settings file's count outside the
// record is kept within it.
TEST_F(UnfilledRecordFiles, TheCountIsWrittenOnlyForAPartAndReadWithinTheRecord) {
    Record(100, 50);
    for (TSettings* s : {Fake->Setting, Fake->MeasurementSetting})
        s->SetmMeasureMode(mCh1);
    for (int i = 0; i < 100; ++i)
        Driver->ChannelData[1][i] = uint16_t(30000 + 10 * i);
    Driver->lUnfilledSamples = 0;
    const std::string name = Path("whole.dat");
    ASSERT_TRUE(SaveMeasurement(dtScope, name));
    const std::string geg = ChangeFileExt(name, ".geg");
    EXPECT_EQ(ReadFileBytes(geg).find(kUnfilledKey), std::string::npos);
    for (const auto& [text, want] : std::vector<std::pair<std::string, int32_t>>{
             {"30", 30}, {"100000", 100}, {"-5", 0}, {"x", 0}}) {
        SCOPED_TRACE(text);
        TMemIniFile ini(geg);
        ini.WriteString(kUnfilledSection, kUnfilledKey, text);
        Put("whole.geg", ini.ToBytes());
        OpenMeasurement(dtScope, name, mCh1, rmNone);
        EXPECT_EQ(Driver->lUnfilledSamples, want);
        EXPECT_EQ(Driver->ChannelData[1][want > 0 ? want - 1 : 0],
                  want > 0 ? kNoSample : uint16_t{30000});
        EXPECT_EQ(Driver->ChannelData[1][99], want == 100 ? kNoSample : uint16_t{30990});
    }
}

} // namespace
} // namespace kardeno::test
