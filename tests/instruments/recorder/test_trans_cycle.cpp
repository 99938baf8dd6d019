// The recording cycle headless: the start, the update after each sample, the
// end of a record and the hand-over to automatic saving, with the guards
// that keep the nested handlers from running a record twice.
#include "trans_fixture.h"

#include "instruments/generator/generator.h"
#include "instruments/recorder/transview.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// S() hands out the live settings object the services point to, not a copy, so a value set here is
// the one the recorder works with, and what a record leaves behind can be read straight back.
class TransCycle : public RecorderFixture {
protected:
    TSettings& S() { return *Services.Setting; }
};

} // namespace

TEST_F(TransCycle, StartScalesTheViewAndClearsTheBuffers) {
    Make();
    // The expected scale is (length - 1) / 500: 1000 / 500 = 2 samples per pixel for 1001 and 500
    // / 500 = 1 for 501. The sample time of 0.1 gives the frequency 1 / 0.1 = 10 in both cases.
    struct Case {
        int32_t L;
        Extended spp;
    } cases[] = {{1001, 2.0}, {501, 1.0}};
    for (const Case& c : cases) {
        S().SetlRecordLength(c.L);
        S().SetrTransSampleTime(0.1);
        // The 7 marks words the start has not touched. Cleared words must read 0x8000, and the 7
        // still found at index 65521 shows that the clearing stops there.
        std::fill(Kx->ChannelData[1], Kx->ChannelData[1] + kChannelBufferWords, uint16_t{7});
        std::fill(Kx->ChannelData[2], Kx->ChannelData[2] + kChannelBufferWords, uint16_t{7});
        // The expectations below sit inside the script, so a start that never reached the driver
        // would skip them without failing. The flag turns that into an error.
        bool checked = false;
        Path->Script = [&] {
            EXPECT_DOUBLE_EQ(W->rSamplesPerPixel, c.spp);
            EXPECT_DOUBLE_EQ(S().rHorGain(), c.spp);
            EXPECT_DOUBLE_EQ(S().rSampleFrequency(), 10.0);
            EXPECT_TRUE(Services.bTransientRecording);
            EXPECT_TRUE(W->StopButton->Enabled());
            for (int ch = 1; ch <= 2; ++ch) {
                EXPECT_EQ(Kx->ChannelData[ch][0], 0x8000);
                EXPECT_EQ(Kx->ChannelData[ch][65520], 0x8000);
                EXPECT_EQ(Kx->ChannelData[ch][65521], 7); // past the largest record
            }
            checked = true;
            StreamSamples(3);
        };
        RunRecord();
        EXPECT_TRUE(checked) << c.L;
    }
}

TEST_F(TransCycle, WithoutAnInstrumentOnlyTheButtonSpringsUp) {
    Make();
    Kx->bInstrumentFound = false;
    // A gain of 3 is a marker: a start that went on past the missing instrument would rescale the
    // view and overwrite it.
    S().SetrHorGain(3.0);
    W->StartButton->SetDown(true);
    W->StartButtonClick(W);
    EXPECT_FALSE(W->StartButton->Down());
    EXPECT_EQ(Path->Records, 0);
    EXPECT_DOUBLE_EQ(S().rHorGain(), 3.0);
    EXPECT_FALSE(W->StopButton->Enabled());
}

TEST_F(TransCycle, StartDuringARecordChangesNothing) {
    Make();
    S().SetlRecordLength(100);
    Path->Script = [&] {
        StreamSamples(5, [&](int i) {
            // The second click comes from inside the running record, nested in the first click's
            // handler. The gain is read just before it, so a rescaling by the nested start would
            // show, and a second run would raise the counts checked after the record.
            if (i != 2) return;
            Extended gain = S().rHorGain();
            W->StartButtonClick(W);
            EXPECT_TRUE(W->StartButton->Down());
            EXPECT_DOUBLE_EQ(S().rHorGain(), gain);
        });
    };
    RunRecord();
    EXPECT_EQ(Path->Records, 1);
    EXPECT_EQ(AutoDisk->Saves, 1);
}

TEST_F(TransCycle, TheEndRestoresTheViewCursorsReferencesAndControls) {
    Make();
    W->BuildMenus();
    S().SetlRecordLength(2000);
    S().SetctTransCursorType(ctLargeCursors);
    S().SetrmReferenceMode(rmRef1);
    S().SetbTransShowReferences(false);
    W->bRecording = true; // the window is shown
    Path->Script = [&] {
        // The start switches cursors and references off in the live settings themselves, so it has
        // to remember the user's choice first. The values expected after the record are the ones
        // set above, not defaults.
        EXPECT_EQ(S().ctTransCursorType(), ctNoCursors);
        EXPECT_EQ(S().rmReferenceMode(), rmNone);
        EXPECT_FALSE(W->EraseButton->Enabled());
        EXPECT_FALSE(W->MainMenu->Items()->Items(0)->Enabled());
        // 600 samples of 2000 end the record early, so the restoring is checked for a record that
        // was not filled.
        StreamSamples(600);
    };
    RunRecord();
    // During the record the gain was (2000 - 1) / 500 = 3.998; the end has to bring it back to 1
    // with offset 0, the whole record in view.
    EXPECT_DOUBLE_EQ(S().rHorGain(), 1.0);
    EXPECT_EQ(S().lHorOffset(), 0);
    EXPECT_EQ(W->lIndexOffset, 0);
    EXPECT_EQ(S().ctTransCursorType(), ctLargeCursors);
    EXPECT_EQ(S().rmReferenceMode(), rmRef1);
    EXPECT_TRUE(W->EraseButton->Enabled());
    EXPECT_TRUE(W->CouplingBtns[1]->Enabled());
    EXPECT_TRUE(W->MainMenu->Items()->Items(0)->Enabled());
    EXPECT_FALSE(W->StopButton->Enabled());
    EXPECT_FALSE(W->StartButton->Down());
    EXPECT_FALSE(Services.bTransientRecording);
    EXPECT_EQ(AutoDisk->Saves, 1);
}

TEST_F(TransCycle, ScanModeMovesTheViewInWholeWindows) {
    Make();
    S().SetlRecordLength(2000); // spp (2000 - 1) / 500
    S().SettmTransScrollMode(tmScan);
    // The callback runs before the update of its own sample, which is why the entries lag one
    // sample behind.
    std::vector<int32_t> offsets;
    Path->Script = [&] { StreamSamples(1200, [&](int) { offsets.push_back(S().lHorOffset()); }); };
    RunRecord();
    // 2000 samples at a gain of 3.998 give a view of 500 samples, the step of the jumps below. If
    // the span differed, the indices chosen there would miss the jump, so the test stops here.
    int32_t n = TransViewSpan(2000, 1999.0 / 500);
    ASSERT_EQ(n, 500);
    // offsets[i] is the view the update of sample i - 1 left.
    EXPECT_EQ(offsets[1], 0);
    EXPECT_EQ(offsets[500], 0);   // newest index 500: 499 samples past the first
    EXPECT_EQ(offsets[501], 500); // newest index 501: the window jumps
    // Newest index 1199 is 1198 samples past the first, which is two whole windows of 500 and a
    // part, so the view starts at 1000.
    EXPECT_EQ(offsets[1199], 1000);
}

// Samples the polls skip come back from the instrument at the record's end:
// no gap warning while the record runs, and one after it only when the
// record still lacks samples; the next start takes it away.
TEST_F(TransCycle, GapWarningOnlyForSamplesTheRecordLacks) {
    Make();
    S().SetlRecordLength(100);
    // The order matters: the third run begins with the second run's warning still showing, so its
    // count stays 0 only if the start clears both the light and the hint.
    for (const bool lost : {false, true, false}) {
        SCOPED_TRACE(lost ? "samples lost" : "skipped polls read back");
        int warned = 0;
        Path->Script = [&] {
            StreamSamples(10, [&](int i) {
                // From sample 3 on the polls report a gap, and the callbacks of the later samples
                // would see a warning raised by an update in between.
                Kx->bSamplesSkipped = i >= 3;
                if (W->ReadoutBar->TriggerLed->bLedOn() || !W->HintBar->Caption().empty()) ++warned;
            });
            // The driver's account after its read-back.
            Kx->bSamplesSkipped = lost;
        };
        RunRecord();
        EXPECT_EQ(warned, 0) << "a warning while the record ran";
        EXPECT_EQ(W->ReadoutBar->TriggerLed->bLedOn(), lost);
        EXPECT_EQ(W->HintBar->Caption(), lost ? "Samples were skipped" : "");
    }
}

TEST_F(TransCycle, GeneratorComesBackAlsoWhenTheWindowClosedMidRecord) {
    auto* gen = Create<TFunctionGenerator>(nullptr);
    Make();
    S().SetlRecordLength(100);
    for (bool shown : {true, false}) {
        W->bRecording = true;
        // Enabled afresh in each round, so that the disabled state seen in the script comes from
        // this round's start.
        gen->EnableControls();
        Path->Script = [&] {
            EXPECT_FALSE(gen->ControlsEnabled());
            // Changed in the middle of the record, after the start has taken the generator's
            // controls away. The end must give them back even if it finds the window no longer
            // shown.
            W->bRecording = shown; // closed or hidden while recording
            StreamSamples(5);
        };
        RunRecord();
        EXPECT_TRUE(gen->ControlsEnabled()) << shown;
    }
    W->Free();
    W = nullptr;
    gen->Free();
}

TEST_F(TransCycle, SpacesQueuedBeforeTheStartMakeOneRecord) {
    Make();
    S().SetlRecordLength(100);
    Path->Script = [&] { StreamSamples(5); };
    PostMessage(Launcher, WM_USER + 100);
    PostMessage(Launcher, WM_USER + 100);
    W->StartButtonClick(W); // step 13 delivers both presses
    // Delivers whatever the start may have left in the queue, so a second record that was merely
    // postponed would be counted too.
    Application.ProcessMessages();
    EXPECT_EQ(Path->Records, 1);
    EXPECT_EQ(AutoDisk->Saves, 1);
    EXPECT_FALSE(W->StartButton->Down());
}

TEST_F(TransCycle, RemovalMidRecordSavesOnce) {
    Make();
    S().SetlRecordLength(100);
    Path->Script = [&] {
        StreamSamples(50, [&](int i) {
            // Posted, not called: the message is handled when the running record next processes
            // messages, so the removal is nested in the record. One save from it and another from
            // the record's end would make 2.
            if (i == 10) PostMessage(Launcher, WM_INSTRUMENTREMOVED);
        });
    };
    RunRecord();
    EXPECT_EQ(AutoDisk->Saves, 1);
    EXPECT_FALSE(Services.bTransientRecording);
    EXPECT_FALSE(W->StopButton->Enabled());
    // The next record is saved again.
    Path->Script = [&] { StreamSamples(5); };
    // A guard against double saving that stayed set after the removal would swallow this save and
    // leave the count at 1.
    RunRecord();
    EXPECT_EQ(AutoDisk->Saves, 2);
}

TEST_F(TransCycle, AutoSavingChainWaitsForTheRunningRecord) {
    Make();
    S().SetlRecordLength(100);
    AutoDisk->bRearm = true;
    Path->Script = [&] {
        StreamSamples(5, [&](int i) {
            // The nested timer call is made in the first record alone; the later ones run
            // undisturbed as links of the chain.
            if (i != 2 || Path->Records != 1) return;
            // The timer falls due during the record: nothing starts, the
            // timer stays on.
            W->AutoDiskTimer->SetEnabled(true);
            W->AutoDiskTimerTimer(W->AutoDiskTimer);
            EXPECT_TRUE(W->AutoDiskTimer->Enabled());
            EXPECT_EQ(Path->Records, 1);
        });
        // The third run switches the re-arming off before its record ends. Its own save still
        // takes place but no longer turns the timer on, so the chain stops at three records and
        // three saves.
        if (Path->Records >= 3) AutoDisk->bRearm = false;
    };
    W->AutoDiskTimer->SetEnabled(true);
    // Six rounds are more than three records need, so a chain that failed to stop has room to
    // start a fourth.
    for (int i = 0; i < 6; ++i) {
        Clock.Advance(55);
        Application.ProcessMessages();
    }
    EXPECT_EQ(Path->Records, 3);
    EXPECT_EQ(AutoDisk->Saves, 3);
    EXPECT_FALSE(W->AutoDiskTimer->Enabled());
}

TEST_F(TransCycle, ThrowingDriverLeavesTheWindowUnlocked) {
    Make();
    S().SetlRecordLength(100);
    Path->Script = [&] { throw std::runtime_error("driver"); };
    // The exception has to reach the caller, yet the clean-up of a normal end must have run on the
    // way: flags down, buttons restored and the one save made.
    EXPECT_THROW(W->StartButtonClick(W), std::runtime_error);
    EXPECT_FALSE(Services.bTransientRecording);
    EXPECT_FALSE(W->bStarting());
    EXPECT_FALSE(W->StopButton->Enabled());
    EXPECT_FALSE(W->StartButton->Down());
    EXPECT_TRUE(W->EraseButton->Enabled());
    EXPECT_EQ(AutoDisk->Saves, 1);
    // A start afterwards runs.
    Path->Script = [&] { StreamSamples(3); };
    RunRecord();
    // The failed run counts as the first record, so 2 means that exactly one more has run.
    EXPECT_EQ(Path->Records, 2);
}

TEST_F(TransCycle, ThrowingDrawClearsTheUpdateMark) {
    Make();
    S().SetlRecordLength(100);
    W->bThrowOnDraw = true;
    // The mark has to be cleared on the way out through the exception as well, not just on the
    // normal return.
    EXPECT_THROW(W->TransientUpdate(), std::runtime_error);
    EXPECT_FALSE(Kx->bTransientUpdateMark);
}
