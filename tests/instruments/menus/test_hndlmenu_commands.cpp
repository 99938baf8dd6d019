// The file, measure, envelope and channel commands: their plain rules as
// tables, then each routine driven through the items of the four windows'
// menus, with the driver's polling, the windows' calls and the program's
// dialogs recorded by the menu fixture.
#include "instruments/menus/hndlmenu.h"

#include "support_menus.h"

#include "components/graph.h"
#include "components/vertaxis.h"
#include "core/global.h"
#include "instruments/files/setfiles.h"
#include "platform/dialogs.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ------------------------------------------------------------ plain rules

struct ToggleCase {
    // The mode before the call. PresentChannelsMode uses the same row type for its table; there
    // Item is filled with 0 and not read.
    TMeasureMode Mode;
    int Item;
    int Channels;
    TMeasureMode Expected;
};

// With four channels, item n flips channel n + 1: mCh1 with item 2 gives mCh13, and mCh12 with
// item 0 gives mCh2. The last channel on stays on (mCh4, item 3), mXY gives way to the clicked
// channel, and mNone stays mNone. With one or two channels the item selects instead: mCh12 with
// item 0 gives mCh1, and mNone with item 1 gives mCh2. Items outside 0 to 3, here 4 and -1, return
// the mode unchanged.
TEST(MeasureToggle, FollowsTheChannelRules) {
    const ToggleCase cases[] = {
        {mCh1, 0, 4, mCh1},    {mCh12, 0, 4, mCh2},     {mXY, 0, 4, mCh1},   {mXY, 3, 4, mCh4},
        {mCh4, 3, 4, mCh4},    {mCh34, 3, 4, mCh3},     {mCh1, 2, 4, mCh13}, {mNone, 0, 4, mNone},
        {mNone, 3, 4, mNone},  {mCh1, 1, 2, mCh2},      {mCh12, 0, 2, mCh1}, {mNone, 1, 2, mCh2},
        {mXY, 1, 2, mCh2},     {mCh1234, 1, 4, mCh134}, {mCh1, 1, 1, mCh2},  {mCh12, 4, 4, mCh12},
        {mCh12, -1, 4, mCh12},
    };
    for (const ToggleCase& c : cases)
        EXPECT_EQ(ToggledMeasureMode(c.Mode, c.Item, c.Channels), c.Expected)
            << "mode " << int(c.Mode) << " item " << c.Item << " channels " << c.Channels;
}

// With Current set, the passed mode and references come back whatever the channel count. Without
// it the count decides: 1 and 4 give exactly that many signals, while the rows for 2, 3 and 0 all
// give the first two.
TEST(ReadWaveformSignals, AllChannelsOfTheInstrumentOrTheCurrentOnes) {
    struct Case {
        bool Current;
        int Channels;
        TMeasureMode Mode;
        TReferenceMode Refs;
    } cases[] = {
        {false, 1, mCh1, rmRef1},   {false, 2, mCh12, rmRef12}, {false, 4, mCh1234, rmRef1234},
        {false, 3, mCh12, rmRef12}, {false, 0, mCh12, rmRef12}, {true, 4, mCh3, rmRef24},
    };
    for (const Case& c : cases) {
        // mCh3 and rmRef24 belong to none of the rows that go by count, so getting them back shows
        // that they were passed through.
        TReadSignals read = ReadWaveformSignals(c.Current, mCh3, rmRef24, c.Channels);
        EXPECT_EQ(read.Channels, c.Mode) << c.Channels;
        EXPECT_EQ(read.References, c.Refs) << c.Channels;
    }
}

// Channels above the count are taken out of the mode: mCh234 on two channels leaves mCh2. If
// nothing is left, as with mCh34 on two channels or mCh2 on one, the result is mCh1, not mNone.
// mXY needs two channels and becomes mCh1 on one; a mode that was mNone stays so.
TEST(PresentChannelsMode, DropsTheChannelsTheInstrumentLacks) {
    const ToggleCase cases[] = {
        // Item unused: mode, -, channel count, result.
        {mCh34, 0, 2, mCh1},  {mCh134, 0, 2, mCh1}, {mCh234, 0, 2, mCh2},   {mCh1234, 0, 2, mCh12},
        {mCh12, 0, 1, mCh1},  {mCh2, 0, 1, mCh1},   {mXY, 0, 1, mCh1},      {mXY, 0, 2, mXY},
        {mNone, 0, 2, mNone}, {mCh34, 0, 4, mCh34}, {mCh123, 0, 3, mCh123},
    };
    for (const ToggleCase& c : cases)
        EXPECT_EQ(PresentChannelsMode(c.Mode, c.Channels), c.Expected)
            << "mode " << int(c.Mode) << " channels " << c.Channels;
}

TEST(OffsetLimits, ReachFollowsTheGainAboveOne) {
    struct Case {
        Extended Gain;
        bool Spectrum;
        Extended Reach;
    } cases[] = {{0.5, false, 4}, {1, false, 4}, {2, false, 8},
                 {0.5, true, 4},  {1, true, 6},  {2, true, 12}};
    for (const Case& c : cases) {
        TNumberLimits limits = OffsetLimits(4, c.Gain, c.Spectrum);
        EXPECT_DOUBLE_EQ(limits.Max, c.Reach) << c.Gain << " " << c.Spectrum;
        EXPECT_DOUBLE_EQ(limits.Min, -c.Reach) << c.Gain << " " << c.Spectrum;
    }
}

// The extension is looked for behind the last slash, so the dot in /d.v2/X is left alone, and just
// the last one goes: X.a.DAT becomes X.a.SET. A sibling with the same base name whose extension
// differs in case lends its spelling, as X.set does, but an exact X.SET wins. The base name must
// match in case, so x.set does not count, nor does the longer X.sett.
TEST(CommentFileName, ReplacesTheLastComponentsExtension) {
    struct Case {
        std::string Shown;
        // Bare names, without the directory that Shown carries.
        std::vector<std::string> Siblings;
        std::string Expected;
    } cases[] = {
        {"/d/X.DAT", {}, "/d/X.SET"},
        {"/d/X", {}, "/d/X.SET"},
        {"/d.v2/X", {}, "/d.v2/X.SET"},
        {"/d.v2/X.a.DAT", {}, "/d.v2/X.a.SET"},
        {"/d/X.DAT", {"X.DAT", "X.set"}, "/d/X.set"},
        {"/d/X.DAT", {"X.set", "X.SET"}, "/d/X.SET"},
        {"/d/X.DAT", {"x.set"}, "/d/X.SET"},
        {"/d/X.DAT", {"X.sett"}, "/d/X.SET"},
        {"X.DAT", {}, "X.SET"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommentFileName(c.Shown, "SET", c.Siblings), c.Expected) << c.Shown;
}

// ------------------------------------------------------------ commands

class MenuCommands : public MenuFixture {
protected:
    // Looked up at each call rather than kept as a reference, so that it and App follow a test
    // that puts another object into Services.
    TSettings& S() { return *Services->Setting; }
    TApplicationSettings& App() { return *Services->asApplicationSetting; }
    TGraphDisplay* Graph(TCompleteDisplay* display) { return display->GraphDisplay; }
    // The three displays that draw traces; the voltmeter has no part in the trace checks.
    std::vector<TGraphDisplay*> Graphs() {
        return {Graph(ScopeWindow->Display), Graph(TransWindow->Display),
                Graph(SpectrumWindow->Display)};
    }
    // Only the driver's polling calls of the log.
    std::vector<std::string> Polling() const {
        std::vector<std::string> calls;
        // rfind with position 0 can match at the start of the entry only, so this is a prefix
        // test.
        for (const std::string& entry : MenuLog)
            if (entry.rfind("Driver.", 0) == 0) calls.push_back(entry);
        return calls;
    }
    // Queues the reply to a coming menu dialog; fill edits the request as a user would. A dialog
    // that finds no reply waiting counts as cancelled, and the tests that speak of Cancel rely on
    // this by queueing nothing.
    void Answer(bool ok, std::function<void(TMenuDialogRequest&)> fill = {}) {
        DialogAnswers.push_back({ok, std::move(fill)});
    }
    void TearDown() override {
        // The target is global and may hold this test's settings pointer and a Loaded callback, so
        // it is emptied before the fixture goes.
        SettingsFileTarget = TSettingsFileTarget{};
        if (Services) {
            // The tests create these dialogs with a null owner, so nothing else frees them.
            if (Services->OpenDialog1) Services->OpenDialog1->Free();
            if (Services->SaveDialog1) Services->SaveDialog1->Free();
            // Cleared before the base teardown runs, so that no freed dialog stays reachable
            // through Services.
            Services->OpenDialog1 = nullptr;
            Services->SaveDialog1 = nullptr;
        }
        MenuFixture::TearDown();
    }
};

TEST_F(MenuCommands, ChannelItemsToggleOnFourChannels) {
    StartUp({.Channels = 4});
    S().SetmMeasureMode(mCh12);
    // The sum needs channels 1 and 2. Switching channel 1 off in the next step must therefore also
    // reset the math mode.
    S().SetmmMathMode(mmCh1plusCh2);
    MeasureMenuItemClickHandler(Bar({1, 0}));
    EXPECT_EQ(S().mMeasureMode(), mCh2);
    EXPECT_EQ(S().mmMathMode(), mmNone);
    MeasureMenuItemClickHandler(SpectrumBar({1, 3}));
    EXPECT_EQ(S().mMeasureMode(), mCh24);
    // Item 4 is no fifth channel: it selects the pair mCh12 outright, whatever was on before.
    // ToggledMeasureMode leaves the mode alone for this item, so the handler has to treat it
    // separately.
    MeasureMenuItemClickHandler(TransBar({1, 4}));
    EXPECT_EQ(S().mMeasureMode(), mCh12);
}

// The same click on four channels would add channel 2 and give mCh12; on two channels it replaces
// channel 1.
TEST_F(MenuCommands, ChannelItemsSelectOnTwoChannels) {
    StartUp({.Channels = 2});
    S().SetmMeasureMode(mCh1);
    MeasureMenuItemClickHandler(Bar({1, 1}));
    EXPECT_EQ(S().mMeasureMode(), mCh2);
}

TEST_F(MenuCommands, XYShowsSlotsOneAndTwoInAllDisplays) {
    StartUp({.Channels = 2});
    // All four slots, counted from 1, start hidden, so a visible slot afterwards can come from the
    // command alone.
    for (TGraphDisplay* g : Graphs())
        for (int n = 1; n <= 4; ++n)
            g->TraceVisible[n] = false;
    MeasureMenuItemClickHandler(Bar({1, 5}));
    EXPECT_EQ(S().mMeasureMode(), mXY);
    for (TGraphDisplay* g : Graphs()) {
        EXPECT_TRUE(g->TraceVisible[1]);
        EXPECT_TRUE(g->TraceVisible[2]);
        EXPECT_FALSE(g->TraceVisible[3]);
    }
}

// Each item must produce exactly one window call. Hold and one-shot chosen in the spectrum's menu
// go to the oscilloscope window, while THD stays with the spectrum and start and stop with the
// recorder.
TEST_F(MenuCommands, MeasureItemsReachTheirWindow) {
    StartUp({.Channels = 2});
    struct Case {
        TMenuItem* Item;
        std::string Call;
    } cases[] = {
        {Bar({1, 7}), "Scope.AutoSetupButtonClick"},
        {Bar({1, 8}), "Scope.HoldRunButtonClick"},
        {Bar({1, 9}), "Scope.OneShotButtonClick"},
        {SpectrumBar({1, 6}), "Scope.HoldRunButtonClick"},
        {SpectrumBar({1, 7}), "Scope.OneShotButtonClick"},
        {SpectrumBar({1, 13}), "Spectrum.THDButtonClick"},
        {TransBar({1, 9}), "Trans.StartButtonClick"},
        {TransBar({1, 10}), "Trans.StopButtonClick"},
    };
    for (const Case& c : cases) {
        // Stops at a menu path that leads nowhere, before a null item reaches the handler.
        ASSERT_NE(c.Item, nullptr) << c.Call;
        MenuLog.clear();
        MeasureMenuItemClickHandler(c.Item);
        EXPECT_EQ(MenuLog, std::vector<std::string>{c.Call});
    }
    EXPECT_TRUE(DialogRequests.empty());

    // Automatic saving: over the window, marked for the recorder from there.
    MeasureMenuItemClickHandler(Bar({1, 15}));
    MeasureMenuItemClickHandler(TransBar({1, 14}));
    ASSERT_EQ(DialogRequests.size(), 2u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::AutoDisk);
    // The instrument numbers used throughout: 1 for the oscilloscope, 3 for the recorder and 4 for
    // the spectrum.
    EXPECT_EQ(DialogRequests[0].Instrument, 1);
    EXPECT_EQ(DialogRequests[0].CenteredOver, ScopeWindow);
    EXPECT_EQ(DialogRequests[1].Instrument, 3);
    EXPECT_EQ(DialogRequests[1].CenteredOver, TransWindow);

    // Flags of the three windows.
    const bool scopeAuto = S().bScopeAutoStart(), transAuto = S().bTransAutoStart();
    const bool maxValues = S().bFFTMaxValues();
    MeasureMenuItemClickHandler(Bar({1, 16}));
    MeasureMenuItemClickHandler(TransBar({1, 15}));
    MeasureMenuItemClickHandler(SpectrumBar({1, 11}));
    EXPECT_NE(S().bScopeAutoStart(), scopeAuto);
    EXPECT_NE(S().bTransAutoStart(), transAuto);
    EXPECT_NE(S().bFFTMaxValues(), maxValues);

    // Isolating harmonics recomputes a held spectrum only.
    MenuLog.clear();
    MeasureMenuItemClickHandler(SpectrumBar({1, 17}));
    EXPECT_TRUE(MenuLog.empty());
    S().SetamAcquisitionMode(amHold);
    MeasureMenuItemClickHandler(SpectrumBar({1, 17}));
    EXPECT_EQ(MenuLog, std::vector<std::string>{"Spectrum.ProcessNewMeasurement"});

    // Items of other menus change nothing.
    S().SetmMeasureMode(mCh1);
    MenuLog.clear();
    // The voltmeter's item has the same path, {1, 0}, as the oscilloscope's channel 1 item. The
    // handler must therefore tell items apart by the menu they belong to, not by their index.
    for (TMenuItem* other : {Bar({0, 0}), Bar({2, 0}), VoltBar({1, 0})})
        MeasureMenuItemClickHandler(other);
    EXPECT_EQ(S().mMeasureMode(), mCh1);
    EXPECT_TRUE(MenuLog.empty());
}

// The launcher's data-file dialog in the menu log, to see it between the
// driver's polling calls.
class TOrderedServices : public TFakeLauncherServices {
public:
    // The base class notes its calls in a list of its own, which cannot show their order relative
    // to the driver's. The event goes into the menu log first, and the call is then passed on so
    // that both lists are filled.
    void OpenDataFileDialog(int instrument, TMeasureMode channels,
                            TReferenceMode references) override {
        RecordMenuEvent("OpenDataFileDialog", nullptr);
        TFakeLauncherServices::OpenDataFileDialog(instrument, channels, references);
    }
};

TEST_F(MenuCommands, ReadWaveformAsksForAllSignalsOfTheInstrument) {
    // Must be in place before StartUp, and the new object needs its own texts, since nothing is
    // carried over from the one it replaces.
    Services = std::make_unique<TOrderedServices>();
    Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
    struct Case {
        uint16_t Channels;
        // The numbers are the instrument, the channels and the references, the last two as bit
        // sets: two channels give 1 + 2 = 3, and four give 15.
        std::string Call;
    } cases[] = {{1, "OpenDataFileDialog(1,1,1)"},
                 {2, "OpenDataFileDialog(1,3,3)"},
                 {4, "OpenDataFileDialog(1,15,15)"}};
    StartUp({.Channels = 4});
    App().SetbReadCurrentSignals(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Channels);
        // Changing the driver's count after StartUp is enough, because the command reads it when
        // the item is clicked. The windows stay as they were built for four channels.
        Driver->nChannels = c.Channels;
        Services->Calls.clear();
        MenuLog.clear();
        FileMenuItemClickHandler(ScopeWindow->FileMenu->Items()->Items(6));
        EXPECT_EQ(Services->Calls, std::vector<std::string>{c.Call});
        // The instruments measure while the dialog is open (the launcher
        // stops the polling once a file is chosen); the polling starts
        // again after it.
        EXPECT_EQ(MenuLog,
                  (std::vector<std::string>{"OpenDataFileDialog", "Driver.StartMeasuring"}));
    }
}

TEST_F(MenuCommands, WaveformCommandsOfEachWindow) {
    StartUp({.Channels = 2});
    S().SetmMeasureMode(mCh2);
    S().SetrmReferenceMode(rmRef1);
    S().SetMeasureMoment(45000.5);
    // With this set, the commands pass the modes chosen above, so mCh2 and rmRef1 appear as the 2
    // and 1 in the recorded calls.
    App().SetbReadCurrentSignals(true);

    FileMenuItemClickHandler(SpectrumBar({0, 6}));
    EXPECT_EQ(Services->Calls, std::vector<std::string>{"OpenDataFileDialog(4,2,1)"});
    EXPECT_EQ(Polling(), std::vector<std::string>{"Driver.StartMeasuring"});

    // The recorder leaves polling alone and takes the record's moment.
    Services->Calls.clear();
    MenuLog.clear();
    FileMenuItemClickHandler(TransBar({0, 6}));
    EXPECT_EQ(Services->Calls, std::vector<std::string>{"OpenDataFileDialog(3,2,1)"});
    // Comparing the whole log also proves that no polling call was made. to_string writes six
    // decimals, which is the form the log entry must have.
    EXPECT_EQ(MenuLog,
              std::vector<std::string>{"Trans.SetStartMoment(" + std::to_string(45000.5) + ")"});

    struct Case {
        TMenuItem* Item;
        std::string Call;
        // Whether the command starts the polling once after its dialog. Saving does so from the
        // oscilloscope and the spectrum but not from the recorder, and printing leaves the polling
        // alone in all three windows.
        bool Polls;
    } cases[] = {
        {Bar({0, 5}), "SaveDataFileDialog(1)", true},
        {TransBar({0, 5}), "SaveDataFileDialog(3)", false},
        {SpectrumBar({0, 5}), "SaveDataFileDialog(4)", true},
        {ScopeWindow->FileMenu->Items()->Items(9), "PrintHardcopy(1)", false},
        {TransBar({0, 9}), "PrintHardcopy(3)", false},
        {SpectrumBar({0, 9}), "PrintHardcopy(4)", false},
    };
    for (const Case& c : cases) {
        Services->Calls.clear();
        MenuLog.clear();
        FileMenuItemClickHandler(c.Item);
        EXPECT_EQ(Services->Calls, std::vector<std::string>{c.Call});
        EXPECT_EQ(Polling().size(), c.Polls ? 1u : 0u) << c.Call;
    }

    // Items of other menus, and the voltmeter's own File items, do nothing.
    Services->Calls.clear();
    MenuLog.clear();
    for (TMenuItem* other : {Bar({1, 6}), VoltBar({0, 5}), VoltBar({0, 2})})
        FileMenuItemClickHandler(other);
    EXPECT_TRUE(Services->Calls.empty());
    EXPECT_TRUE(MenuLog.empty());
}

TEST_F(MenuCommands, ShowTheLauncherItem) {
    StartUp({.Channels = 2});
    Services->Form = Create<TForm>(nullptr);
    TForm* launcher = Services->Form;
    // Starting from a minimized form makes the command prove two steps: showing the form and
    // restoring its state.
    launcher->SetWindowState(wsMinimized);
    FileMenuItemClickHandler(SpectrumBar({0, 12}));
    EXPECT_TRUE(launcher->Visible());
    EXPECT_EQ(launcher->WindowState(), wsNormal);
    launcher->Free();
    // Cleared because the form has just been freed and Services would otherwise keep a dangling
    // pointer into the teardown.
    Services->Form = nullptr;
}

TEST_F(MenuCommands, DataFileTypeAndReadModeItems) {
    StartUp({.Channels = 2});
    int notified = 0;
    // Counts the change notices. The file type is written to the application settings and to the
    // instrument settings, and the count must still be 0 after both clicks.
    S().OnSettingChanged = [&](TObject*) { ++notified; };
    App().SetftDataFileType(ftBinary);
    S().SetftDataFileType(ftBinary);
    FileTypeMenuItemClickHandler(TransBar({0, 3, 1}));
    EXPECT_EQ(App().ftDataFileType(), ftASCII);
    EXPECT_EQ(S().ftDataFileType(), ftASCII);
    FileTypeMenuItemClickHandler(ScopeWindow->FileMenu->Items()->Items(3)->Items(0));
    EXPECT_EQ(App().ftDataFileType(), ftBinary);
    EXPECT_EQ(S().ftDataFileType(), ftBinary);
    EXPECT_EQ(notified, 0);
    FileTypeMenuItemClickHandler(Bar({0, 4, 1})); // a read-mode item
    EXPECT_EQ(App().ftDataFileType(), ftBinary);

    // The second item reads the current signals, the first all signals of the instrument.
    FileReadModeMenuItemClickHandler(SpectrumBar({0, 4, 1}));
    EXPECT_TRUE(App().bReadCurrentSignals());
    FileReadModeMenuItemClickHandler(Bar({0, 4, 0}));
    EXPECT_FALSE(App().bReadCurrentSignals());
}

class ReadSettingsCommand : public MenuCommands {
protected:
    std::string FileName;
    // Writes a settings file with mCh34 while the live settings hold mCh12, so the mode after the
    // command tells which of the two it came from. It returns void because ASSERT_TRUE can be used
    // only in such functions.
    void Prepare(uint16_t channels) {
        StartUp({.Channels = channels});
        // The reading routine works on this global target, so it has to point at the test's own
        // settings and channel count before a command runs.
        SettingsFileTarget.Setting = Services->Setting;
        SettingsFileTarget.Channels = channels;
        Services->OpenDialog1 = new TOpenDialog(nullptr);
        TSettings stored;
        stored.SetmMeasureMode(mCh34);
        FileName = TempDir + "/four.set";
        ASSERT_TRUE(stored.WriteSettingsFile(FileName));
        S().SetmMeasureMode(mCh12);
        S().SetrmReferenceMode(rmNone);
        // Drops the calls logged while starting up, so that the polling checks see the command's
        // own calls alone.
        MenuLog.clear();
    }
    void Choose(bool ok) {
        if (ok)
            Dialogs.FileAnswers.push_back(TFileDialogResult{{FileName}, 1});
        else
            Dialogs.FileAnswers.push_back(std::nullopt);
    }
};

TEST_F(ReadSettingsCommand, ChannelsTheInstrumentLacksLeaveTheMode) {
    Prepare(2);
    int notified = 0;
    S().OnSettingChanged = [&](TObject*) { ++notified; };
    Choose(true);
    FileMenuItemClickHandler(Bar({0, 1}));
    // The file asks for channels 3 and 4, which a two-channel instrument lacks. Nothing of mCh34
    // remains, so the mode falls back to mCh1, and the active sources and visible traces below
    // must follow that mode and not the file's.
    EXPECT_EQ(S().mMeasureMode(), mCh1);
    EXPECT_TRUE(S().bSourceActive()[1]);
    EXPECT_FALSE(S().bSourceActive()[3]);
    EXPECT_FALSE(S().bSourceActive()[4]);
    // Notification has to be on again once the command is done, or later changes of the settings
    // would go unannounced.
    EXPECT_TRUE(S().bNotifyEnabled());
    EXPECT_GE(notified, 2); // the file, then the mode of the present channels
    for (TGraphDisplay* g : Graphs()) {
        EXPECT_TRUE(g->TraceVisible[1]);
        EXPECT_FALSE(g->TraceVisible[2]);
        EXPECT_FALSE(g->TraceVisible[3]);
        EXPECT_FALSE(g->TraceVisible[4]);
    }
    // The polling stops once a file has been chosen and starts again after the loading. The
    // cancelled dialog further down shows the start without the stop.
    EXPECT_EQ(Polling(),
              (std::vector<std::string>{"Driver.StopMeasuring", "Driver.StartMeasuring"}));
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Caption, "a11278");
}

// With all four channels present nothing is removed, and the traces follow mCh34 in the window the
// command came from.
TEST_F(ReadSettingsCommand, FourChannelsKeepTheFilesMode) {
    Prepare(4);
    Choose(true);
    FileMenuItemClickHandler(SpectrumBar({0, 1}));
    EXPECT_EQ(S().mMeasureMode(), mCh34);
    EXPECT_TRUE(Graph(SpectrumWindow->Display)->TraceVisible[3]);
    EXPECT_FALSE(Graph(SpectrumWindow->Display)->TraceVisible[1]);
}

TEST_F(ReadSettingsCommand, ALoaderThatThrowsLeavesNotificationOn) {
    Prepare(2);
    // Fails in the middle of the reading. The exception must reach the caller, yet the
    // notification has to be restored on the way out.
    SettingsFileTarget.Loaded = [] { throw std::runtime_error("loader failed"); };
    Choose(true);
    EXPECT_THROW(FileMenuItemClickHandler(Bar({0, 1})), std::runtime_error);
    EXPECT_TRUE(S().bNotifyEnabled());
}

TEST_F(ReadSettingsCommand, CancelStillSynchronisesTheTracesAndRestartsPolling) {
    Prepare(2);
    // Reference 2 belongs to trace slot 6, behind the four channel slots, so slot 5 is reference 1
    // and must stay hidden.
    S().SetrmReferenceMode(rmRef2);
    for (TGraphDisplay* g : Graphs()) {
        // Puts the displays out of step with mCh12 and rmRef2. The command must bring them back in
        // line even though no file is read.
        g->TraceVisible[2] = false;
        g->TraceVisible[6] = false;
    }
    Choose(false);
    FileMenuItemClickHandler(VoltBar({0, 1}));
    EXPECT_EQ(S().mMeasureMode(), mCh12);
    for (TGraphDisplay* g : Graphs()) {
        EXPECT_TRUE(g->TraceVisible[2]);
        EXPECT_TRUE(g->TraceVisible[6]);
        EXPECT_FALSE(g->TraceVisible[5]);
    }
    // The polling ran while the dialog was open and starts again after it.
    EXPECT_EQ(Polling(), std::vector<std::string>{"Driver.StartMeasuring"});

    // From the recorder polling stays off.
    MenuLog.clear();
    Choose(false);
    FileMenuItemClickHandler(TransBar({0, 1}));
    EXPECT_TRUE(Polling().empty());
}

TEST_F(MenuCommands, SaveSettingsStoresCursorsAndWritesTheFile) {
    StartUp({.Channels = 2});
    Services->SaveDialog1 = new TSaveDialog(nullptr);
    App().SetstrSettingsDir(TempDir);
    // A name without the settings extension gets it.
    Dialogs.FileAnswers.push_back(TFileDialogResult{{TempDir + "/mine"}, 1});
    MenuLog.clear();
    FileMenuItemClickHandler(TransBar({0, 0}));
    // The polling stops before the cursors are stored, and each of the three windows puts its
    // cursors into the settings before the file is written. As the command came from the recorder,
    // no start follows.
    EXPECT_EQ(MenuLog,
              (std::vector<std::string>{"Driver.StopMeasuring", "Scope.StoreCursorState",
                                        "Trans.StoreCursorState", "Spectrum.StoreCursorValues"}));
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Caption, "a11167");
    // The extension is taken from the program's texts, which is why the fixture's text key ends
    // the name.
    EXPECT_TRUE(FileExists(TempDir + "/mine.a5432"));
}

// ------------------------------------------------------------ envelope

TEST_F(MenuCommands, EnvelopeUserCountAndItsCheckMark) {
    StartUp({.Channels = 2});
    TMenuItem* counts = ScopeWindow->EnvelopeMenu->Items()->Items(1);
    // Nine fixed counts and, last at index 9, the item that asks the user for one.
    ASSERT_EQ(counts->Count(), 10);
    S().SetnEnvelopeNumber(16);

    // A fractional answer is cut, not rounded: 5.7 is stored as 5.
    Answer(true, [](TMenuDialogRequest& r) { r.Value = 5.7; });
    EnvelopeNumberMenuItemClickHandler(counts->Items(9));
    ASSERT_EQ(DialogRequests.size(), 1u);
    // Refers into the list of requests, so it is used only before the next dialog adds to that
    // list and may move its elements.
    const TMenuDialogRequest& r = DialogRequests[0];
    EXPECT_EQ(r.Kind, TMenuDialogKind::NumberInput);
    EXPECT_EQ(r.Prompt, "a10834");
    EXPECT_FALSE(r.bFloat);
    EXPECT_TRUE(r.bSpinner);
    EXPECT_EQ(r.MinValue, -1);
    EXPECT_EQ(r.MaxValue, 2147483647.0);
    EXPECT_EQ(r.NumberOfSteps, 65535);
    // The request is recorded as it was asked, before the answer is filled in: it shows the old
    // count 16 and not 5.7.
    EXPECT_EQ(r.Value, 16);
    EXPECT_EQ(r.CenteredOver, ScopeWindow);
    EXPECT_EQ(S().nEnvelopeNumber(), 5);
    // The user's count is also written to the last table entry. The popup compares the table with
    // the setting to place its mark, and would otherwise find no item for 5.
    EXPECT_EQ(Services->MenuTables.EnvelopeMenuValues[9].Value, 5);
    EnvelopeMenuPopupHandler(ScopeWindow->EnvelopeMenu);
    EXPECT_TRUE(counts->Items(9)->Checked());

    // A count that a fixed item has: the next popup checks that item.
    Answer(true, [](TMenuDialogRequest& r) { r.Value = 8; });
    // The user's item can yield a value that a fixed item already holds, here 8 at index 2. The
    // mark then belongs to the fixed item, even though the last one was clicked.
    EnvelopeNumberMenuItemClickHandler(Bar({1, 12, 9}));
    EXPECT_EQ(S().nEnvelopeNumber(), 8);
    EnvelopeMenuPopupHandler(ScopeWindow->EnvelopeMenu);
    EXPECT_TRUE(counts->Items(2)->Checked());
    EXPECT_FALSE(counts->Items(9)->Checked());

    // Cancel keeps the count and, at the next popup, its mark.
    EnvelopeNumberMenuItemClickHandler(counts->Items(9));
    EXPECT_EQ(S().nEnvelopeNumber(), 8);
    EnvelopeMenuPopupHandler(ScopeWindow->EnvelopeMenu);
    EXPECT_TRUE(counts->Items(2)->Checked());

    // A fixed item takes its table value.
    EnvelopeNumberMenuItemClickHandler(Bar({1, 12, 8}));
    EXPECT_EQ(S().nEnvelopeNumber(), -1);
    // The bar's mark is right at once, without a popup handler having run.
    EXPECT_TRUE(Bar({1, 12, 8})->Checked());
}

TEST_F(MenuCommands, EnvelopeModeFromPopupAndBar) {
    StartUp({.Channels = 2});
    // The first subitem turns the envelope on and the second turns it off; they set the mode
    // rather than toggle it.
    EnvelopeModeMenuItemClickHandler(ScopeWindow->EnvelopeMenu->Items()->Items(0)->Items(0));
    EXPECT_TRUE(S().bEnvelopeMode());
    EnvelopeModeMenuItemClickHandler(Bar({1, 11, 1}));
    EXPECT_FALSE(S().bEnvelopeMode());
    EnvelopeModeMenuItemClickHandler(Bar({1, 11, 0}));
    EXPECT_TRUE(S().bEnvelopeMode());
    // It has the same index as the item that turns the envelope off, so a handler going by index
    // alone would clear the mode here.
    EnvelopeModeMenuItemClickHandler(Bar({1, 12, 1})); // a count item
    EXPECT_TRUE(S().bEnvelopeMode());
}

// ------------------------------------------------------------ channel commands

class ChannelCommands : public MenuCommands {
protected:
    Extended SavedMaxGain = 0;
    void SetUp() override {
        MenuCommands::SetUp();
        // MaxDisplayGain is a global that the tests change; its value is kept here and put back in
        // TearDown so that it does not leak into other tests.
        SavedMaxGain = MaxDisplayGain;
    }
    void TearDown() override {
        MaxDisplayGain = SavedMaxGain;
        MenuCommands::TearDown();
    }
    // Paths in the popup start below the channel, which comes from MenuChannel. In the bars the
    // first index names the channel: 2 is channel 1 and 5 is channel 4.
    TMenuItem* Popup(std::initializer_list<int> path) {
        return MenuItemAt(ScopeWindow->ChannelAdjustMenu, path);
    }
};

TEST_F(ChannelCommands, NumberDialogsOfEachItemAndWindow) {
    StartUp({.Channels = 4});
    // This is the upper limit of the gain dialogs, whose lower limit is 0.25.
    MaxDisplayGain = 10;
    S().SetSensitivity(2, 4);
    // The oscilloscope and the recorder use this gain, the spectrum the one below. At 0.5 the
    // offset keeps the plain range of 4, while the spectrum at 2 reaches 4 * 1.5 * 2 = 12.
    S().SetGain(2, 0.5);
    S().SetSpectrumGain(2, 2);
    App().SetnMouseAdjustSensCh(2, 8);
    // Asked from the driver, since the limit is the instrument's and not a constant of the menus.
    const Extended dcLimit = Driver->GetDcLevelLimit(2);

    struct Case {
        TMenuItem* Item;
        std::string Prompt;
        Extended Min, Max;
        bool Spinner;
        TControl* Over;
    } cases[] = {
        {Bar({3, 2}), "a8947", -dcLimit, dcLimit, true, ScopeWindow},
        {Bar({3, 3}), "a9058", 0.25, 10, true, ScopeWindow},
        {TransBar({3, 4}), "a9169", -4, 4, true, TransWindow},
        {SpectrumBar({3, 4}), "a9169", -12, 12, true, SpectrumWindow},
        {SpectrumBar({3, 3}), "a9058", 0.25, 10, true, SpectrumWindow},
        {Bar({3, 7}), "a9280", -1e9, 1e9, false, ScopeWindow},
        {TransBar({3, 8}), "a9391", -1e9, 1e9, false, TransWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Prompt);
        ASSERT_NE(c.Item, nullptr);
        DialogRequests.clear();
        ChannelAdjustMenuItemClickHandler(c.Item);
        ASSERT_EQ(DialogRequests.size(), 1u);
        const TMenuDialogRequest& r = DialogRequests[0];
        EXPECT_EQ(r.Prompt, c.Prompt);
        EXPECT_TRUE(r.bFloat);
        EXPECT_DOUBLE_EQ(r.MinValue, c.Min);
        EXPECT_DOUBLE_EQ(r.MaxValue, c.Max);
        EXPECT_EQ(r.bSpinner, c.Spinner);
        if (c.Spinner) {
            EXPECT_EQ(r.NumberOfSteps, 16);
        } else {
            // The two dialogs without a spinner carry a caption of their own, and their limits of
            // 1e9 depend on no setting.
            EXPECT_EQ(r.Caption, "a709");
        }
        EXPECT_EQ(r.CenteredOver, c.Over);
        // A click in a bar sets MenuChannel to the channel of its menu, which is how the shared
        // routine learns what to edit.
        EXPECT_EQ(ScopeWindow->MenuChannel, 2);
    }

    // Gain 2: the offset reaches twice the range; at 8 bits the gain 4.
    S().SetGain(2, 2);
    MaxDisplayGain = 4;
    DialogRequests.clear();
    ChannelAdjustMenuItemClickHandler(Bar({3, 4}));
    ChannelAdjustMenuItemClickHandler(Bar({3, 3}));
    ASSERT_EQ(DialogRequests.size(), 2u);
    EXPECT_DOUBLE_EQ(DialogRequests[0].MaxValue, 8);
    EXPECT_DOUBLE_EQ(DialogRequests[1].MaxValue, 4);
}

// On a decibel axis the spectrum's offset is asked in decibels: the axis
// shows 80 / gain dB, and an offset of twice the range moves the trace
// across it.
TEST_F(ChannelCommands, TheSpectrumAsksItsOffsetInTheUnitOfItsAxis) {
    StartUp({.Channels = 2});
    S().SetSensitivity(2, 4);
    // At gain 2 the axis shows 80 / 2 = 40 dB over the 8 V from -4 to 4, hence 5 dB a volt. The
    // stored offset of 1 V is therefore offered as 5 dB, and the answer of -10 dB is stored as -2
    // V.
    S().SetSpectrumGain(2, 2);
    S().SetSpectrumOffset(2, 1);
    S().SetAxisType(2, 1);
    Answer(true, [](TMenuDialogRequest& r) { r.Value = -10; });
    ChannelAdjustMenuItemClickHandler(SpectrumBar({3, 4}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Prompt, "a58200");
    EXPECT_DOUBLE_EQ(DialogRequests[0].MinValue, -60); // +-12 V at 5 dB a volt
    EXPECT_DOUBLE_EQ(DialogRequests[0].MaxValue, 60);
    EXPECT_DOUBLE_EQ(DialogRequests[0].Value, 5);
    EXPECT_DOUBLE_EQ(S().GetSpectrumOffset(2), -2);
    // The axis's labels move by the decibels the offset moved: from 5 dB to
    // -10 dB, 15 dB.
    TVertAxisScale scale;
    scale.AxisMode = SpectrumAxisMode;
    scale.AxisType = atLog;
    scale.Sensitivity = 4;
    scale.Gain = 2;
    // The offset from before the command, in volts. Moving it by 3 V down raises the label at the
    // centre by 3 * 5 = 15 dB.
    scale.Offset = 1;
    const Extended before = ComputeVertAxisLabels(scale).Centre;
    scale.Offset = S().GetSpectrumOffset(2);
    EXPECT_NEAR(ComputeVertAxisLabels(scale).Centre - before, 15, 1e-9);

    // A linear axis and the oscilloscope keep volts.
    S().SetAxisType(2, 0);
    DialogRequests.clear();
    ChannelAdjustMenuItemClickHandler(SpectrumBar({3, 4}));
    ChannelAdjustMenuItemClickHandler(Bar({3, 4}));
    ASSERT_EQ(DialogRequests.size(), 2u);
    EXPECT_EQ(DialogRequests[0].Prompt, "a9169");
    // The setting itself stays in volts, so the linear axis offers the -2 that the decibel answer
    // left behind.
    EXPECT_DOUBLE_EQ(DialogRequests[0].Value, -2);
    EXPECT_EQ(DialogRequests[1].Prompt, "a9169");
}

TEST_F(ChannelCommands, AnswersGoToTheChannelOfTheMenu) {
    StartUp({.Channels = 4});
    S().SetSensitivity(3, 4);
    S().SetGain(3, 1);
    // The recorder bar's channel 3 while no popup set MenuChannel.
    ScopeWindow->MenuChannel = 0;
    Answer(true, [](TMenuDialogRequest& r) { r.Value = 0.3; });
    ChannelAdjustMenuItemClickHandler(TransBar({4, 2}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    // The answer is held to the driver's limit, so the smaller of the two is expected, whatever
    // that limit is.
    EXPECT_DOUBLE_EQ(S().GetDCLevel(3), std::min<Extended>(0.3, Driver->GetDcLevelLimit(3)));
    EXPECT_EQ(S().GetDCLevel(1), 0);
    EXPECT_EQ(ScopeWindow->MenuChannel, 3);

    // An answer outside the range is brought to its limit.
    Answer(true, [](TMenuDialogRequest& r) { r.Value = 99; });
    // With a range of 4 and gain 1 the offset reaches 4, so 99 ends up there.
    ChannelAdjustMenuItemClickHandler(Bar({4, 4}));
    EXPECT_DOUBLE_EQ(S().GetOffset(3), 4);

    // Cancel changes nothing.
    ChannelAdjustMenuItemClickHandler(SpectrumBar({4, 7}));
    EXPECT_EQ(S().GetSpectrumUnitsGain(3), Services->ReferenceSetting->GetSpectrumUnitsGain(3));

    // The voltmeter's DC-level item edits its own channel.
    ScopeWindow->MenuChannel = 1;
    Answer(true, [](TMenuDialogRequest& r) { r.Value = -0.2; });
    ChannelAdjustMenuItemClickHandler(VoltBar({3, 2}));
    EXPECT_DOUBLE_EQ(S().GetDCLevel(2), std::max<Extended>(-0.2, -Driver->GetDcLevelLimit(2)));
    EXPECT_EQ(ScopeWindow->MenuChannel, 2);

    // The popup without a channel changes nothing and raises nothing.
    ScopeWindow->MenuChannel = 0;
    // 0 means that no channel is chosen. The popup's routines must then return before they index
    // any channel's settings.
    DialogRequests.clear();
    EXPECT_NO_THROW(ChannelAdjustMenuItemClickHandler(Popup({2})));
    EXPECT_NO_THROW(SensitivityMenuClickHandler(Popup({0, 1})));
    EXPECT_NO_THROW(CouplingMenuClickHandler(Popup({1, 0})));
    EXPECT_TRUE(DialogRequests.empty());

    // The popup acts on MenuChannel; show-channel only from the scope.
    ScopeWindow->MenuChannel = 4;
    const bool shown = S().GetShowChannel(4);
    ChannelAdjustMenuItemClickHandler(Popup({12}));
    EXPECT_NE(S().GetShowChannel(4), shown);
    // The recorder's item at the same place has no effect, so the state is still the one the popup
    // toggled.
    ChannelAdjustMenuItemClickHandler(TransBar({5, 12}));
    EXPECT_NE(S().GetShowChannel(4), shown);
}

TEST_F(ChannelCommands, SendersOfOtherMenusChangeNothing) {
    StartUp({.Channels = 4});
    // A channel other than that of the items below, so that a routine which wrongly took one of
    // them would show it by changing MenuChannel.
    ScopeWindow->MenuChannel = 3;
    const Extended sensitivity = S().GetSensitivity(2);
    const uint8_t coupling = S().GetCoupling(2);
    const std::string units = S().GetUnits(2);
    const int32_t mouse = App().GetnMouseAdjustSensCh(2);
    // The voltmeter's own range, coupling and reset items, File and Measure
    // items, and a submenu's item given to another submenu's routine.
    for (TMenuItem* other : {VoltBar({3, 0, 0}), VoltBar({3, 1, 0}), VoltBar({3, 5}), Bar({0, 0}),
                             Bar({1, 0}), Bar({3, 6, 0}), Bar({3, 10, 0})}) {
        ASSERT_NE(other, nullptr);
        SensitivityMenuClickHandler(other);
        CouplingMenuClickHandler(other);
        InvertMenuClickHandler(other);
        SpectrumAxisTypeMenuClickHandler(other);
        // Every routine gets every item, including those that sit at the path of one of its own
        // items in another window's bar.
        ChannelAdjustMenuItemClickHandler(other);
    }
    UnitsMenuClickHandler(Bar({3, 0, 1}));
    MouseSensMenuItemClickHandler(Bar({3, 1, 1}));
    EXPECT_EQ(S().GetSensitivity(2), sensitivity);
    EXPECT_EQ(S().GetCoupling(2), coupling);
    EXPECT_EQ(S().GetUnits(2), units);
    EXPECT_EQ(App().GetnMouseAdjustSensCh(2), mouse);
    EXPECT_EQ(ScopeWindow->MenuChannel, 3);
    EXPECT_TRUE(DialogRequests.empty());
}

TEST_F(ChannelCommands, RangeItemsOfChannelTwo) {
    StartUp({.Channels = 4});
    const auto& table = Services->MenuTables.SensitivityMenuValues;
    // The automatic range is the entry whose value is 0, and it is found by that value.
    const int autoItem = UserItem(table, 0);
    ASSERT_EQ(autoItem, 10);
    // Channel 1 gets a different range from channel 2, so a command that reached the wrong channel
    // would show.
    S().SetSensitivity(2, table[0].Value);
    S().SetSensitivity(1, table[1].Value);
    const Extended ch1 = S().GetSensitivity(1);
    const bool ch1Auto = S().GetAutoRanging(1);
    ScopeWindow->MenuChannel = 2;

    // Switching to automatic leaves the range in use as it is; the routine also sets MenuChannel
    // back to 0 when done.
    SensitivityMenuClickHandler(Popup({0, autoItem}));
    EXPECT_TRUE(S().GetAutoRanging(2));
    EXPECT_EQ(S().GetSensitivity(2), table[0].Value);
    EXPECT_EQ(ScopeWindow->MenuChannel, 0);

    // A fixed range switches automatic off, for this channel alone.
    SensitivityMenuClickHandler(SpectrumBar({3, 0, 4}));
    EXPECT_FALSE(S().GetAutoRanging(2));
    EXPECT_EQ(S().GetSensitivity(2), table[4].Value);
    EXPECT_EQ(S().GetSensitivity(1), ch1);
    EXPECT_EQ(S().GetAutoRanging(1), ch1Auto);
    EXPECT_EQ(ScopeWindow->MenuChannel, 0);
    // The marks are updated in the popup and in all three bars together, whichever window the
    // click came from.
    EXPECT_TRUE(Popup({0, 4})->Checked());
    EXPECT_FALSE(Popup({0, autoItem})->Checked());
    for (TMenuItem* item : {Bar({3, 0, 4}), TransBar({3, 0, 4}), SpectrumBar({3, 0, 4})})
        EXPECT_TRUE(item->Checked());
    // Channel 1 still has the range of entry 1, so its item at index 4 stays unmarked.
    EXPECT_FALSE(Bar({2, 0, 4})->Checked());
}

TEST_F(ChannelCommands, CouplingInvertAndAxisType) {
    StartUp({.Channels = 2});
    CouplingMenuClickHandler(TransBar({3, 1, 0}));
    EXPECT_EQ(S().GetCoupling(2), 0);
    EXPECT_EQ(ScopeWindow->MenuChannel, 0);
    CouplingMenuClickHandler(Bar({2, 1, 1}));
    EXPECT_EQ(S().GetCoupling(1), 1);

    ScopeWindow->MenuChannel = 2;
    InvertMenuClickHandler(Popup({5, 0}));
    EXPECT_TRUE(S().GetInvert(2));
    // Unlike the range and coupling routines, this one leaves MenuChannel as it was.
    EXPECT_EQ(ScopeWindow->MenuChannel, 2);
    InvertMenuClickHandler(TransBar({3, 5, 1}));
    EXPECT_FALSE(S().GetInvert(2));
    InvertMenuClickHandler(SpectrumBar({3, 5, 0})); // the spectrum's axis type
    EXPECT_FALSE(S().GetInvert(2));

    // Axis type: a held record is recomputed with its shown references.
    S().SetrmReferenceMode(rmRef2);
    S().SetamAcquisitionMode(amHold);
    MenuLog.clear();
    SpectrumAxisTypeMenuClickHandler(SpectrumBar({3, 5, 1}));
    EXPECT_EQ(S().GetAxisType(2), 1);
    // The reference settings take the new axis type as well, which keeps both kinds of trace on
    // the same scale.
    EXPECT_EQ(Services->ReferenceSetting->GetAxisType(2), 1);
    EXPECT_TRUE(SpectrumWindow->RefSpectrumPending[2]);
    EXPECT_FALSE(SpectrumWindow->RefSpectrumPending[1]);
    EXPECT_EQ(MenuLog, std::vector<std::string>{"Spectrum.ProcessNewMeasurement"});
    // Path {3, 5} is the invert submenu in the oscilloscope's bar and the axis type in the
    // spectrum's. The routine must refuse the former, or its first item would set the type back to
    // 0.
    SpectrumAxisTypeMenuClickHandler(Bar({3, 5, 0})); // the scope's invert
    EXPECT_EQ(S().GetAxisType(2), 1);
}

TEST_F(ChannelCommands, UnitsAndMouseSensitivity) {
    StartUp({.Channels = 2});
    const auto& units = Services->MenuTables.UnitsMenuTexts;
    // The entry with empty units is the one that asks the user for a text.
    const int user = 12;
    ASSERT_TRUE(units[user].Units.empty());
    S().SetUnits(2, "V");
    // Longer than the five characters allowed, so the stored unit is cut to "Volta".
    Answer(true, [](TMenuDialogRequest& r) { r.Text = "Voltage"; });
    UnitsMenuClickHandler(Bar({3, 6, user}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::StringInput);
    EXPECT_EQ(DialogRequests[0].Prompt, "a8836");
    EXPECT_EQ(DialogRequests[0].MaxLength, 5);
    EXPECT_EQ(DialogRequests[0].Text, "V");
    EXPECT_EQ(S().GetUnits(2), "Volta");
    // No fixed entry holds "Volta", so the mark falls on the user's item.
    EXPECT_TRUE(Popup({6, user})->Checked());
    UnitsMenuClickHandler(TransBar({3, 6, user})); // Cancel
    EXPECT_EQ(S().GetUnits(2), "Volta");
    UnitsMenuClickHandler(TransBar({3, 6, 1}));
    EXPECT_EQ(S().GetUnits(2), units[1].Units);
    EXPECT_TRUE(Bar({3, 6, 1})->Checked());

    // Read beforehand to show that the click in channel 1's menu leaves channel 2 alone.
    const int32_t ch2 = App().GetnMouseAdjustSensCh(2);
    MouseSensMenuItemClickHandler(SpectrumBar({2, 10, 2}));
    EXPECT_EQ(App().GetnMouseAdjustSensCh(1), 16);
    // The new step must also reach the axis on the screen, not just the stored setting.
    EXPECT_EQ(ScopeWindow->Display->VerticalAxis(1)->nOffsetStep(), 16);
    EXPECT_TRUE(Popup({10, 2})->Checked());
    EXPECT_TRUE(TransBar({2, 10, 2})->Checked());
    EXPECT_EQ(App().GetnMouseAdjustSensCh(2), ch2);
}

} // namespace
