// The horizontal commands: the offset, gain, sample-frequency and
// record-length rules as plain functions, then the commands over the
// windows' popups and bars with the scripted dialogs.
#include "instruments/menus/hormenu.h"

#include "support_menus.h"

#include "components/trigpos.h"
#include "instruments/shared/fft.h"
#include "menucore/menucore.h"
#include "platform/buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ------------------------------------------------------------ plain rules

TEST(HorizontalRules, OffsetLimitsAsTimeFromTheTrigger) {
    // 1000 samples, 500 after the trigger, 1 MHz, gain 2, offset 250.
    TEntryLimits limits = HorOffsetLimits(1000, 500, 1e-6L, 2, 250);
    // The trigger sits at sample 1000 - 500 = 500, so an offset reads as (offset - 500) * 1e-6 s.
    // Offset 0 gives -0.0005. Gain 2 shows 500 samples at a time, so the last offset is 500, which
    // gives 0, and the present offset 250 gives -0.00025.
    EXPECT_NEAR(static_cast<double>(limits.Min), -0.0005, 1e-12);
    EXPECT_NEAR(static_cast<double>(limits.Max), 0.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(limits.Initial), -0.00025, 1e-12);
    // The inverse of the limits: -0.0001 s is -100 samples, counted from the trigger at 500, hence
    // 400.
    EXPECT_EQ(HorOffsetFromTime(1000, 500, 1e-6L, -0.0001L), 400);
    // The recorder's sample interval works the same way.
    EXPECT_EQ(HorOffsetFromTime(200, 200, 0.5L, 10), 20);
}

TEST(HorizontalRules, SpectrumOffsetAsFrequency) {
    // At 1 MHz the 256 bins span half the sample rate, 500 kHz. With gain 2 half of that is
    // visible, so the offset can reach 250 kHz, and bin 64 lies at 64 / 256 * 500000 = 125000 Hz.
    TEntryLimits limits = SpectrumOffsetLimits(1e6L, 256, 2, 64);
    EXPECT_EQ(limits.Min, 0);
    EXPECT_EQ(limits.Max, 250000);
    EXPECT_EQ(limits.Initial, 125000);
    // 100000 / 500000 * 256 is 51.2, and the offset is a whole bin, 51.
    EXPECT_EQ(SpectrumOffsetFromFrequency(1e6L, 256, 100000), 51);
}

TEST(HorizontalRules, UserSampleFrequencyLimits) {
    struct Case {
        bool Spectrum;
        bool DoubleRate;
        TEntryLimits Want;
    };
    // Double rate doubles only the upper limit. For the spectrum all three values are halved,
    // because the entry there is a bandwidth, half the sample frequency: 0.01, 50e6 and 1000
    // become 0.005, 25e6 and 500.
    const std::vector<Case> cases = {
        {false, false, {0.01L, 50e6L, 1000}},
        {false, true, {0.01L, 100e6L, 1000}},
        {true, false, {0.005L, 25e6L, 500}},
        {true, true, {0.005L, 50e6L, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Spectrum << c.DoubleRate);
        EXPECT_EQ(UserSampleFrequencyLimits(c.Spectrum, 50e6L, c.DoubleRate, 1000), c.Want);
    }
    // The way back from the dialog: a spectrum entry is doubled to become a sample frequency, a
    // scope entry is taken as it stands.
    EXPECT_EQ(SampleFrequencyOfEntry(true, 1000), 2000);
    EXPECT_EQ(SampleFrequencyOfEntry(false, 1000), 1000);
}

TEST(HorizontalRules, SpectrumRecordLengthStretchesThePostTriggerPart) {
    struct Case {
        int32_t Length, Post;
        Extended FFT;
        int32_t Want;
        bool PreTrig;
        Extended PreTrigValue;
    };
    // The wanted record is Length * FFT / Post, so that the part after the trigger holds FFT
    // samples: 1000 * 16384 / 500 = 32768. When the result passes 65520 the record stops there and
    // the pre-trigger becomes a truncated percentage of what is left: (65520 - 32768) / 65520 is
    // 49.99 %, stored as 49.
    const std::vector<Case> cases = {
        {1000, 500, 32768, 65520, true, 49}, // would be 65536: the maximum instead
        {1000, 500, 16384, 32768, false, 0},
        {1000, 1000, 65536, 65520, true, 0}, // trunc(-0.02) is 0
        {1000, 0, 32768, 32768, false, 0},   // no post samples: the whole record
        {999, 333, 1024, 3072, false, 0},
        {1001, 1000, 2048, 2050, false, 0}, // 2050.048 rounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Length << "/" << c.Post << " x " << double(c.FFT));
        TSpectrumRecordLength r = SpectrumRecordLength(c.Length, c.Post, c.FFT, 65520);
        EXPECT_EQ(r.RecordLength, c.Want);
        EXPECT_EQ(r.bPreTrigSet, c.PreTrig);
        // The pre-trigger kind and value are compared only where the function says it set them; in
        // the other cases they carry no meaning for the caller.
        if (c.PreTrig) {
            EXPECT_EQ(r.PreTrigKind, ptPercentage);
            EXPECT_EQ(r.PreTrigValue, c.PreTrigValue);
        }
    }
}

TEST(HorizontalRules, RecordLengthLimitsAndPadding) {
    // The lower limit is 10 samples, and it also catches a length of 0.
    EXPECT_EQ(ClampRecordLength(5, 65520), 10);
    EXPECT_EQ(ClampRecordLength(0, 65520), 10);
    EXPECT_EQ(ClampRecordLength(70000, 65520), 65520);
    EXPECT_EQ(ClampRecordLength(1234, 65520), 1234);
    EXPECT_EQ(PaddedChannelCount(1), 1);
    EXPECT_EQ(PaddedChannelCount(2), 2);
    EXPECT_EQ(PaddedChannelCount(4), 4);

    std::vector<uint16_t> buffer(10, 1);
    PadSamples(buffer, 7, 20); // up to the buffer's end, no further
    EXPECT_EQ(buffer, (std::vector<uint16_t>{1, 1, 1, 1, 1, 1, 1, 0x7FFF, 0x7FFF, 0x7FFF}));
    // The range runs from 5 to 4, so it is empty and no sample may change. This is the case of a
    // record that gets shorter.
    std::vector<uint16_t> untouched(10, 1);
    PadSamples(untouched, 5, 4);
    EXPECT_EQ(untouched, std::vector<uint16_t>(10, 1));
    // The argument is the position of the menu item, the result the number of steps: a later item
    // means fewer and therefore coarser steps.
    EXPECT_EQ(HorMouseSensSteps(0), 100);
    EXPECT_EQ(HorMouseSensSteps(1), 20);
    EXPECT_EQ(HorMouseSensSteps(2), 10);
    EXPECT_EQ(HorMouseSensSteps(3), 4);
}

// WithNotificationOff holds back the reports of the changes made inside it and gives a single one
// when it ends. An exception must not skip that end, or the settings would stay silent from then
// on; the exception itself still reaches the caller.
TEST(HorizontalRules, NotificationIsBackOnAfterAnException) {
    TSettings settings;
    settings.EnableNotification();
    int reports = 0;
    // The handler is attached after notification is enabled, so the count starts at 0 whatever
    // enabling may report.
    settings.OnSettingChanged = [&](TObject*) { ++reports; };
    EXPECT_THROW(WithNotificationOff(settings,
                                     [&] {
                                         settings.SetlRecordLength(2000);
                                         throw std::runtime_error("refused");
                                     }),
                 std::runtime_error);
    EXPECT_TRUE(settings.bNotifyEnabled());
    // The length was changed before the throw, so that change is still reported, once.
    EXPECT_EQ(reports, 1);
    WithNotificationOff(settings, [&] {
        settings.SetlRecordLength(3000);
        settings.SetlRecordLength(4000);
    });
    // Two changes in one block add one report, from 1 to 2, not two.
    EXPECT_EQ(reports, 2);
}

// ------------------------------------------------------------ commands

class HorizontalCommands : public MenuFixture {
protected:
    // Leaves the transform length and the number of bins as a matching pair, two points to a bin,
    // whatever a test or a command has put in them.
    void TearDown() override {
        FFTLength = 512;
        SpectrumBins = 256;
        MenuFixture::TearDown();
    }
    TSettings& S() { return *Services->Setting; }
    // Queues one accepted dialog that returns the value. It has to be called before the click; a
    // click that finds no queued answer behaves as if the dialog had been cancelled.
    void Answer(Extended value) {
        DialogAnswers.push_back({true, [value](TMenuDialogRequest& r) { r.Value = value; }});
    }
    // Finds the menu position of a value, with both table bounds included. The comparison is
    // exact, and -1 means the table has no such entry, so a caller should test the result before
    // using it in a menu path.
    template <class Table> static int IndexOf(const Table& table, Extended value) {
        for (int i = Table::LowIndex; i <= Table::HighIndex; ++i)
            if (table[i].Value == value) return i;
        return -1;
    }
    int Reports = 0;
    // Call this after the test has prepared its settings, since every report from here on is
    // counted and the preparation would be counted too.
    void CountReports() {
        S().EnableNotification();
        S().OnSettingChanged = [this](TObject*) { ++Reports; };
    }
    // Returns the positions of all marked items, so a second mark left behind shows up as well. A
    // null menu gives an empty list, the same as a menu without marks.
    static std::vector<int> Checked(const TMenuItem* menu) {
        std::vector<int> checked;
        for (int i = 0; menu && i < menu->Count(); ++i)
            if (menu->Items(i)->Checked()) checked.push_back(i);
        return checked;
    }
};

TEST_F(HorizontalCommands, ScopeOffsetDialogFromPopupAndBar) {
    StartUp();
    // The popup and the bar must lead to the same command. Each pass sets all the values again,
    // because the pass before left the offset at 400.
    for (TMenuItem* sender : {ScopeWindow->HorizontalMenu->Items()->Items(3), Bar({6, 3})}) {
        S().SetlRecordLength(1000);
        S().SetlPostSamples(500);
        S().SetrSampleFrequency(1e6);
        S().SetrHorGain(2);
        S().SetlHorOffset(250);
        // Without this the second pass would find the first pass's request still in the list and
        // the count of 1 would fail.
        DialogRequests.clear();
        Answer(-0.0001L);
        HorizontalMenuClickHandler(sender);
        ASSERT_EQ(DialogRequests.size(), 1u);
        const TMenuDialogRequest& r = DialogRequests[0];
        EXPECT_EQ(r.Prompt, "a9502");
        EXPECT_NEAR(double(r.MinValue), -0.0005, 1e-12);
        EXPECT_NEAR(double(r.MaxValue), 0, 1e-12);
        EXPECT_NEAR(double(r.Value), -0.00025, 1e-12);
        EXPECT_EQ(r.CenteredOver, ScopeWindow);
        // The time entered, -0.0001 s, is 100 samples before the trigger at 500.
        EXPECT_EQ(S().lHorOffset(), 400);
    }
    // Cancel keeps the offset.
    HorizontalMenuClickHandler(Bar({6, 3}));
    // No answer was queued for this click, so the dialog counts as cancelled and the offset from
    // the loop must survive.
    EXPECT_EQ(S().lHorOffset(), 400);
}

// The same figures as in the plain rule, now through the dialog: the rate, gain and bins give the
// limits, and 100 kHz falls in bin 51 after 51.2 is cut to a whole number.
TEST_F(HorizontalCommands, SpectrumOffsetAsFrequency) {
    StartUp();
    S().SetrSampleFrequency(1e6);
    S().SetrSpectrumHorGain(2);
    SpectrumBins = 256;
    Answer(100000);
    HorizontalMenuClickHandler(SpectrumBar({6, 3}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Prompt, "a16384");
    EXPECT_EQ(DialogRequests[0].MaxValue, 250000);
    EXPECT_EQ(DialogRequests[0].MinValue, 0);
    EXPECT_EQ(S().lSpectrumHorOffset(), 51);
}

TEST_F(HorizontalCommands, RecorderMeasuringTimeIsHeldToTheRecordLimits) {
    StartUp();
    S().SetrTransSampleTime(0.01L);
    S().SetlRecordLength(1000);
    // The dialog exchanges three values: sample time, measuring time and record length. The answer
    // is consistent in itself, 100000 samples of 0.5 s, but the length is more than a record can
    // hold.
    DialogAnswers.push_back({true, [](TMenuDialogRequest& r) {
                                 r.Values = {0.5L, 100000 * 0.5L, 100000};
                             }});
    HorizontalMenuClickHandler(TransBar({6, 0}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::MeasuringTime);
    ASSERT_EQ(DialogRequests[0].Values.size(), 3u);
    EXPECT_EQ(DialogRequests[0].Values[0], 0.01L);
    EXPECT_EQ(DialogRequests[0].Values[2], 1000);
    // The sample time is kept as entered and only the length gives way, so the time actually
    // measured becomes 65520 * 0.5 = 32760 s.
    EXPECT_EQ(S().rTransSampleTime(), 0.5L);
    EXPECT_EQ(S().lRecordLength(), 65520);
}

TEST_F(HorizontalCommands, GainGoesThroughTheScrollBarLimit) {
    StartUp();
    // As the launcher: every change is pushed into the window, so the bar
    // holds the new gain when it reports it back.
    S().OnSettingChanged = [this](TObject*) { ScopeWindow->ApplySettings(); };
    S().EnableNotification();
    S().SetrHorGain(1);
    // The gain must come through the bar unchanged, so the final check depends on the handler
    // above having pushed 4 into the window.
    Answer(4);
    HorizontalMenuClickHandler(Bar({6, 4}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Prompt, "a9613");
    EXPECT_EQ(DialogRequests[0].MinValue, 1);
    EXPECT_EQ(S().rHorGain(), 4);
    // Speed of sound and distance axis do nothing.
    DialogRequests.clear();
    HorizontalMenuClickHandler(Bar({6, 6}));
    HorizontalMenuClickHandler(Bar({6, 7}));
    EXPECT_TRUE(DialogRequests.empty());
}

TEST_F(HorizontalCommands, SpectrumUserSampleFrequencyIsABandwidth) {
    for (bool doubleRate : {false, true}) {
        SCOPED_TRACE(doubleRate);
        // The driver setup is given at start-up, so each rate needs a fresh fixture. The pair is
        // called in this order because the framework has already run SetUp before the body and
        // will run TearDown after it.
        TearDown();
        SetUp();
        DialogRequests.clear();
        TDriverSetup setup;
        setup.bDoubleRate = doubleRate;
        StartUp(setup);
        // The user item is found through the table, not by a fixed position, since the same
        // position serves as the last step of the menu path below.
        const int user = UserItem(Services->MenuTables.SampleFreqMenuValues, 0);
        ASSERT_GT(user, 0);
        // The captions are set again afterwards.
        ScopeWindow->HorizontalMenu->Items()->Items(0)->SetCaption("stale");
        Answer(1000);
        SamplFreqMenuItemClickHandler(SpectrumBar({6, 0, user}));
        ASSERT_EQ(DialogRequests.size(), 1u);
        EXPECT_EQ(DialogRequests[0].Prompt, "a9835");
        EXPECT_EQ(DialogRequests[0].MinValue, 0.005L);
        // The scope's limits halved: 50 MHz at most becomes 25 MHz, and 100 MHz at double rate
        // becomes 50 MHz.
        EXPECT_EQ(DialogRequests[0].MaxValue, doubleRate ? 50e6L : 25e6L);
        // A bandwidth of 1000 Hz needs a sample frequency of 2000 Hz.
        EXPECT_EQ(S().rSampleFrequency(), 2000);
        // The command was given in the spectrum's bar, yet the scope's popup and bar must show the
        // same single mark, because the windows share one sample frequency.
        for (TMenuItem* list :
             {MenuItemAt(ScopeWindow->HorizontalMenu, {0}), Bar({6, 0}), SpectrumBar({6, 0})})
            EXPECT_EQ(Checked(list), std::vector<int>{user});
        EXPECT_NE(std::find(Services->Calls.begin(), Services->Calls.end(), "FillMenuContents"),
                  Services->Calls.end());
        // The stale caption set above must have been replaced, which proves that the captions were
        // written again after the menus were refilled.
        EXPECT_EQ(ScopeWindow->HorizontalMenu->Items()->Items(0)->Caption(), "m3650");
    }
}

TEST_F(HorizontalCommands, ScopeSampleFrequencyItemsAndUserLimits) {
    TDriverSetup setup;
    setup.bDoubleRate = true;
    StartUp(setup);
    const auto& table = Services->MenuTables.SampleFreqMenuValues;
    // A fixed item takes its frequency straight from the table and opens no dialog.
    SamplFreqMenuItemClickHandler(Bar({6, 0, 2}));
    EXPECT_EQ(S().rSampleFrequency(), table[2].Value);
    EXPECT_TRUE(DialogRequests.empty());
    const int user = UserItem(table, 0);
    Answer(1234);
    SamplFreqMenuItemClickHandler(MenuItemAt(ScopeWindow->HorizontalMenu, {0, user}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Prompt, "a9724");
    EXPECT_EQ(DialogRequests[0].MinValue, 0.01L);
    // Double rate raises the scope's upper limit to twice the driver's maximum, without the
    // halving used for the spectrum.
    EXPECT_EQ(DialogRequests[0].MaxValue, 2 * setup.rMaxSampleFreq);
    // In the scope the entry is the sample frequency itself, so 1234 is not doubled.
    EXPECT_EQ(S().rSampleFrequency(), 1234);
}

TEST_F(HorizontalCommands, LongerRecordPadsChannelsAndReferencesOnce) {
    StartUp();
    // Samples, lengths and references get known marker values before the command, so that each
    // word it writes can be told from one it leaves alone.
    S().SetlRecordLength(1000);
    Services->ReferenceSetting->SetlRecordLength(1000);
    for (TSampleBuffer* ref : {&Services->Ref1, &Services->Ref2, &Services->Ref3})
        ref->assign(SampleBufferWords, 0x1111);
    for (int ch : {1, 2})
        std::fill_n(Driver->ChannelData[ch], 6000, uint16_t{0x2222});
    CountReports();
    const int item = IndexOf(Services->MenuTables.RecLenMenuValues, 5000);
    ASSERT_GE(item, 0);
    RecLenMenuItemClickHandler(Bar({6, 1, item}));
    EXPECT_EQ(S().lRecordLength(), 5000);
    // The longer record is one change to the listeners, even though buffers are padded along with
    // it.
    EXPECT_EQ(Reports, 1);
    EXPECT_TRUE(S().bNotifyEnabled());
    for (int ch : {1, 2}) {
        const uint16_t* data = Driver->ChannelData[ch];
        EXPECT_EQ(data[999], 0x2222);
        // Padding starts at the old length, the first sample without data, and includes index 5000
        // itself, one past the last sample of the new record. Index 5001 must keep its marker.
        EXPECT_TRUE(std::all_of(data + 1000, data + 5001, [](uint16_t v) { return v == 0x7FFF; }));
        EXPECT_EQ(data[5001], 0x2222);
    }
    // This driver has no buffer for channel 3, so the padding must stop at the channels that exist
    // or it would write through a null pointer.
    EXPECT_EQ(Driver->ChannelData[3], nullptr);
    for (const TSampleBuffer* ref : {&Services->Ref1, &Services->Ref2}) {
        EXPECT_EQ((*ref)[999], 0x1111);
        EXPECT_EQ((*ref)[1000], 0x7FFF);
        EXPECT_EQ((*ref)[5000], 0x7FFF);
        EXPECT_EQ((*ref)[5001], 0x1111);
    }
    // References 1 and 2 are padded here, reference 3 is not.
    EXPECT_EQ(Services->Ref3[3000], 0x1111);

    // Lowering writes nothing.
    std::fill_n(Driver->ChannelData[1], 6000, uint16_t{0x2222});
    const int lower = IndexOf(Services->MenuTables.RecLenMenuValues, 2000);
    RecLenMenuItemClickHandler(MenuItemAt(ScopeWindow->HorizontalMenu, {1, lower}));
    EXPECT_EQ(S().lRecordLength(), 2000);
    // Samples beyond the shorter record stay as they were, including those between 2000 and the
    // old length of 5000.
    EXPECT_TRUE(std::all_of(Driver->ChannelData[1], Driver->ChannelData[1] + 6000,
                            [](uint16_t v) { return v == 0x2222; }));
}

TEST_F(HorizontalCommands, SpectrumRecordLengthPastTheMaximum) {
    StartUp();
    const int item = IndexOf(Services->MenuTables.FFTLengthMenuValues, 32768);
    ASSERT_GE(item, 0);
    S().SetlRecordLength(1000);
    S().SetlPostSamples(500);
    // Counting starts after the lengths are prepared, so the single report expected below belongs
    // to the command.
    CountReports();
    // Half of the record lies after the trigger, so 32768 points there would need 65536 samples.
    // The command falls back to 65520 and a pre-trigger of 49 %.
    RecLenMenuItemClickHandler(SpectrumBar({6, 1, item}));
    EXPECT_EQ(S().lRecordLength(), 65520);
    EXPECT_EQ(S().ptPreTrigKind(), ptPercentage);
    EXPECT_EQ(S().rPreTrigValue(), 49);
    // The part after the trigger holds the lines chosen, no more.
    EXPECT_EQ(S().lPostSamples(), 32768);
    // The post-trigger samples are set to the exact number. Had they followed from the rounded 49
    // %, about 33415 would remain after the trigger and not the 32768 chosen.
    EXPECT_EQ(FFTLengthOf(S()), 32768);
    EXPECT_EQ(Reports, 1);
}

// With nothing after the trigger the usual scaling by Length / Post would divide by zero. The
// chosen length then becomes the whole record, and all of it counts as post-trigger.
TEST_F(HorizontalCommands, SpectrumRecordLengthWithNoPostSamples) {
    StartUp();
    const int item = IndexOf(Services->MenuTables.FFTLengthMenuValues, 16384);
    S().SetlRecordLength(1000);
    S().SetlPostSamples(0);
    CountReports();
    EXPECT_NO_THROW(RecLenMenuItemClickHandler(SpectrumBar({6, 1, item})));
    EXPECT_TRUE(S().bNotifyEnabled());
    EXPECT_EQ(S().lRecordLength(), 16384);
    EXPECT_EQ(S().lPostSamples(), 16384);
}

TEST_F(HorizontalCommands, UserRecordLengthDialog) {
    StartUp();
    const int user = UserItem(Services->MenuTables.RecLenMenuValues, 0);
    Answer(777.9L);
    RecLenMenuItemClickHandler(Bar({6, 1, user}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Prompt, "a9946");
    // The record length is a whole number, so the dialog is asked for no fraction; should a
    // fraction arrive all the same, it is cut off and not rounded, 777.9 to 777.
    EXPECT_FALSE(DialogRequests[0].bFloat);
    EXPECT_EQ(DialogRequests[0].MinValue, 10);
    EXPECT_EQ(DialogRequests[0].MaxValue, 65520);
    EXPECT_EQ(S().lRecordLength(), 777);
}

TEST_F(HorizontalCommands, RecorderRecordLengthSetsThePostSamples) {
    StartUp();
    S().SetlRecordLength(1000);
    S().SetlPostSamples(400);
    const int item = IndexOf(Services->MenuTables.TransRecLenMenuValues, 2000);
    ASSERT_GE(item, 0);
    TransRecLenMenuItemClickHandler(MenuItemAt(TransWindow->HorizontalMenu, {1, item}));
    EXPECT_EQ(S().lRecordLength(), 2000);
    // All samples of the recorder's record come after the start, so the earlier 400 is replaced by
    // the full length.
    EXPECT_EQ(S().lPostSamples(), 2000);
    EXPECT_EQ(Checked(MenuItemAt(TransWindow->HorizontalMenu, {1})), std::vector<int>{item});
    // Only the list that was clicked gets the mark; the bar's list stays without one.
    EXPECT_TRUE(Checked(TransBar({6, 1})).empty());
}

TEST_F(HorizontalCommands, ViewPresetsThroughTheButtonsTags) {
    StartUp();
    // A preset is handed over through the button: its position goes into the Tag, then the
    // button's own click handler runs with the button as sender and can read the preset there.
    HorViewMenuItemClickHandler(ScopeWindow->HorViewMenu->Items()->Items(2));
    EXPECT_EQ(ScopeWindow->TimebaseFullViewButton->Tag(), 2);
    ASSERT_FALSE(MenuLog.empty());
    EXPECT_EQ(MenuLog.back(), "Scope.TimebaseFullViewButtonClick");
    EXPECT_EQ(MenuLogSenders.back(), ScopeWindow->TimebaseFullViewButton);
    EXPECT_EQ(Checked(ScopeWindow->HorViewMenu->Items()), std::vector<int>{2});

    TSpeedButton* button = ScopeWindow->FullViewBtns[3];
    // One popup serves several buttons, so the popup component tells the command which of them to
    // use. It has to be set before the click.
    ScopeWindow->VertViewMenu->SetPopupComponent(button);
    VertViewMenuItemClickHandler(ScopeWindow->VertViewMenu->Items()->Items(1));
    EXPECT_EQ(button->Tag(), 1);
    EXPECT_EQ(MenuLog.back(), "Scope.FullViewButtonClick");
    EXPECT_EQ(MenuLogSenders.back(), button);
}

TEST_F(HorizontalCommands, MouseSensitivityStepsTheTriggerBar) {
    StartUp();
    // The test makes the bar itself, before the first click, so that the command has one to
    // adjust.
    ScopeWindow->TriggerPosBar1 = new TTriggerPosBar(ScopeWindow);
    HorMouseSensMenuItemClickHandler(Bar({6, 9, 1}));
    // What is stored is the number of steps, 20, not the item's position, 1.
    EXPECT_EQ(Services->asApplicationSetting->nMouseAdjustSensHor(), 20);
    EXPECT_EQ(ScopeWindow->TriggerPosBar1->NumberOfSteps(), 20);
    EXPECT_EQ(Checked(Bar({6, 9})), std::vector<int>{1});
    HorMouseSensMenuItemClickHandler(MenuItemAt(ScopeWindow->HorizontalMenu, {9, 3}));
    EXPECT_EQ(Services->asApplicationSetting->nMouseAdjustSensHor(), 4);
    EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->HorizontalMenu, {9})), std::vector<int>{3});
    // The mark moves to the list used last: after the click in the popup the bar's list has none.
    EXPECT_TRUE(Checked(Bar({6, 9})).empty());
}

} // namespace
