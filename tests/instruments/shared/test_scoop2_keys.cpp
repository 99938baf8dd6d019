// The oscilloscope's keys: the channel chosen by the modifiers, the key
// table, the trigger time-out toggles, the table steps of sample frequency
// and record length over the launcher's real value lists, and the horizontal
// zoom and shift steps.
#include "scoop2_fixture.h"

#include "platform/application.h"
#include "platform/shell.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

const TShiftState None{};
const TShiftState Shift{ssShift};
const TShiftState Ctrl{ssCtrl};
const TShiftState Alt{ssAlt};
const TShiftState ShiftCtrl{ssShift, ssCtrl};
const TShiftState ShiftAlt{ssShift, ssAlt};
const TShiftState CtrlAlt{ssCtrl, ssAlt};

// One step of the zoom grid. Two steps double the gain, so the grid runs 1, 1.414, 2, 2.828, 4 and
// so on.
const Extended Sqrt2 = std::sqrt(2.0L);

// The settings the keys change, by name.
std::map<std::string, std::string> Snapshot(const TSettings& s) {
    // Values are kept as text so that integers, flags and long floating values can share one map
    // and be compared alike. Flags become "0" or "1", and the mode becomes its enum number.
    std::map<std::string, std::string> m;
    // All four channels are read whatever the driver's channel count, so a key that changed a
    // channel beyond that count would show up too.
    for (int ch = 1; ch <= 4; ++ch) {
        m["Coupling" + std::to_string(ch)] = std::to_string(s.GetCoupling(ch));
        m["Invert" + std::to_string(ch)] = std::to_string(s.GetInvert(ch));
    }
    m["Envelope"] = std::to_string(s.bEnvelopeMode());
    m["Mode"] = std::to_string(static_cast<int>(s.mMeasureMode()));
    m["TimeOut"] = Text(s.rTrigTimeOut());
    m["HorGain"] = Text(s.rHorGain());
    m["HorOffset"] = std::to_string(s.lHorOffset());
    m["SampleFrequency"] = Text(s.rSampleFrequency());
    m["RecordLength"] = std::to_string(s.lRecordLength());
    return m;
}

// Returns the settings that differ as "name=value" with the new value, in alphabetical order
// because std::map iterates by key. Both maps must hold the same names: before.at throws on a name
// it lacks, and a name found only in before goes unnoticed.
std::vector<std::string> Changes(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> out;
    for (const auto& [name, value] : after)
        if (before.at(name) != value) out.push_back(name + "=" + value);
    return out;
}

} // namespace

class ScopeKeys : public Scoop2Fixture {};

// Shift adds 1 and Ctrl adds 2 to channel 1, so both together give 4. Alt in any combination falls
// back to channel 1.
TEST_F(ScopeKeys, ChannelByModifiers) {
    const struct {
        TShiftState shift;
        int channel;
    } cases[] = {
        {None, 1},
        {Shift, 2},
        {Ctrl, 3},
        {ShiftCtrl, 4},
        {Alt, 1},
        {ShiftAlt, 1},
        {CtrlAlt, 1},
        {TShiftState{ssShift, ssCtrl, ssAlt}, 1},
        // Mouse-button members do not count as modifiers.
        {TShiftState{ssShift, ssLeft}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyChannel(c.shift), c.channel) << int(c.shift.Bits());
}

// Each row brings driver, window and settings to a known state, sends one key, and then compares
// both the calls made and the settings changed. An empty list is a check as well: the key must not
// have done anything of that kind.
TEST_F(ScopeKeys, KeyTable) {
    struct Row {
        uint16_t key;
        TShiftState shift;
        int channels;
        TMeasureMode mode;
        bool printer;
        bool oneShot;
        // The window's log comes first and the services' log after it, so the order between the
        // two logs is not compared.
        std::vector<std::string> calls;
        // Must be written in the order Changes returns, which is alphabetical by setting name.
        std::vector<std::string> changes;
    };
    // Rows start with coupling 1 on channels 1 to 3 and 0 on channel 4. So A shows as a change to
    // 0 on the first three, D shows as a change to 1 on channel 4, and D on channel 1 changes
    // nothing.
    const Row rows[] = {
        {VK_SPACE, None, 2, mCh12, false, true, {"ForceTrigger"}, {}},
        {VK_SPACE, CtrlAlt, 2, mCh12, false, true, {"ForceTrigger"}, {}},
        // A and D: the channel by the modifiers, counts unchecked.
        {'A', None, 2, mCh12, false, true, {}, {"Coupling1=0"}},
        {'A', Shift, 2, mCh12, false, true, {}, {"Coupling2=0"}},
        {'A', Alt, 2, mCh12, false, true, {}, {"Coupling1=0"}},
        {'A', ShiftAlt, 2, mCh12, false, true, {}, {"Coupling1=0"}},
        {'A', Ctrl, 4, mCh12, false, true, {}, {"Coupling3=0"}},
        {'D', ShiftCtrl, 4, mCh12, false, true, {}, {"Coupling4=1"}},
        {'D', None, 2, mCh12, false, true, {}, {}},
        {'I', Shift, 2, mCh12, false, true, {}, {"Invert2=1"}},
        {'E', Alt, 2, mCh12, false, true, {}, {"Envelope=1"}},
        // References: keys 1 to 4 within the channel count, never with Alt.
        {'1', None, 1, mCh1, false, true, {"RefButtons[1] down", "RefButtonClick"}, {}},
        {'1', Alt, 2, mCh12, false, true, {}, {}},
        {'2', Ctrl, 2, mCh12, false, true, {"RefButtons[2] down", "RefButtonClick"}, {}},
        {'2', None, 1, mCh1, false, true, {}, {}},
        {'4', None, 2, mCh12, false, true, {}, {}},
        {'4', None, 4, mCh12, false, true, {"RefButtons[4] down", "RefButtonClick"}, {}},
        {'R', None, 2, mCh12, false, true, {"RefButtons[1] down", "RefButtonClick"}, {}},
        {'R', Shift, 2, mCh12, false, true, {"RefButtons[2] down", "RefButtonClick"}, {}},
        {'R', Ctrl, 2, mCh12, false, true, {"RefButtonClick"}, {}},
        {'R', ShiftCtrl, 4, mCh12, false, true, {"RefButtons[4] down", "RefButtonClick"}, {}},
        {'R', Alt, 4, mCh12, false, true, {}, {}},
        // Buttons.
        {'O', None, 2, mCh12, false, true, {"OneShotButtonClick"}, {}},
        {'O', None, 2, mCh12, false, false, {}, {}},
        {'P', Ctrl, 2, mCh12, true, true, {"PrintButtonClick"}, {}},
        {'P', Ctrl, 2, mCh12, false, true, {}, {}},
        {'P', None, 2, mCh12, true, true, {}, {}},
        {'P', ShiftCtrl, 2, mCh12, true, true, {}, {}},
        {'S', Alt, 2, mCh12, false, true, {"HoldRunButtonClick"}, {}},
        // Modes.
        {'X', None, 2, mCh12, false, true, {}, {"Mode=16"}},
        {'X', None, 1, mCh1, false, true, {}, {}},
        {'Y', None, 2, mXY, false, true, {}, {"Mode=3"}},
        {'Y', None, 2, mCh1, false, true, {}, {}},
        // Ranges: F5/F6 follow the modifiers only above two channels.
        {VK_F5, None, 2, mCh12, false, true, {"PreviousRange(1)"}, {}},
        {VK_F6, None, 1, mCh1, false, true, {"NextRange(1,16)"}, {}},
        {VK_F5, Shift, 2, mCh12, false, true, {}, {}},
        {VK_F7, None, 2, mCh12, false, true, {"PreviousRange(2)"}, {}},
        {VK_F8, None, 2, mCh12, false, true, {"NextRange(2,16)"}, {}},
        {VK_F7, Shift, 2, mCh12, false, true, {}, {}},
        {VK_F7, None, 4, mCh12, false, true, {}, {}},
        {VK_F8, None, 4, mCh12, false, true, {}, {}},
        {VK_F5, Ctrl, 4, mCh12, false, true, {"PreviousRange(3)"}, {}},
        {VK_F6, ShiftCtrl, 4, mCh12, false, true, {"NextRange(4,16)"}, {}},
        {VK_F5, Alt, 4, mCh12, false, true, {"PreviousRange(1)"}, {}},
        // Arrows with other modifiers, and keys without a command.
        {VK_UP, Shift, 2, mCh12, false, true, {}, {}},
        {VK_DOWN, Ctrl, 2, mCh12, false, true, {}, {}},
        {VK_LEFT, Shift, 2, mCh12, false, true, {}, {}},
        {'Q', None, 2, mCh12, false, true, {}, {}},
        {VK_F3, Shift, 2, mCh12, false, true, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "key " << r.key << " shift " << int(r.shift.Bits())
                                          << " channels " << r.channels);
        Calls.clear();
        Services.Calls.clear();
        // The reference keys toggle their button. A button left down by an earlier row would make
        // the next press report "up" instead of "down".
        Window->RefDown = {};
        Driver->nChannels = static_cast<uint16_t>(r.channels);
        Services.bPrinterAvailable = r.printer;
        Window->OneShotEnabled = r.oneShot;
        S().SetmMeasureMode(r.mode);
        S().SetbEnvelopeMode(false);
        for (int ch = 1; ch <= 4; ++ch) {
            S().SetCoupling(ch, ch <= 3 ? 1 : 0);
            S().SetInvert(ch, false);
        }
        // Taken after the row's own setup, so that the difference holds nothing but the effect of
        // the key.
        const auto before = Snapshot(S());
        Key(r.key, r.shift);
        std::vector<std::string> calls = Calls;
        calls.insert(calls.end(), Services.Calls.begin(), Services.Calls.end());
        EXPECT_EQ(calls, r.calls);
        EXPECT_EQ(Changes(before, Snapshot(S())), r.changes);
    }
}

TEST_F(ScopeKeys, InvertAndReferenceKeysToggle) {
    Key('I', Ctrl);
    Key('I', Ctrl);
    EXPECT_FALSE(S().GetInvert(3));
    Key('1');
    Key('1');
    EXPECT_EQ(Calls, (std::vector<std::string>{"RefButtons[1] down", "RefButtonClick",
                                               "RefButtons[1] up", "RefButtonClick"}));
}

// Gain and offset both change, from 4 and 300 to 1 and 0, but observers must hear of it once and
// the measurement must be drawn once. Alt does not disturb the key.
TEST_F(ScopeKeys, TShowsTheWholeRecordWithOneNotificationAlsoInHold) {
    S().SetamAcquisitionMode(amHold);
    S().SetrHorGain(4);
    S().SetlHorOffset(300);
    // Reset after the setters above, which would otherwise be counted along with the key.
    Notifications = 0;
    Key('T', Alt);
    EXPECT_EQ(Live(), (THorView{1.0, 0}));
    EXPECT_EQ(Notifications, 1);
    EXPECT_EQ(Calls, std::vector<std::string>{"DrawMeasurement"});
}

// Key 0 toggles between 0 and the remembered time-out, key W between -1 and the same remembered
// value. From 2.5, 0 stores 2.5 and gives 0; W then gives -1 without storing the 0; the second W
// brings 2.5 back. Modifiers make no difference to W here.
TEST_F(ScopeKeys, TimeOutTogglesShareOneRememberedValue) {
    S().SetrTrigTimeOut(2.5);
    Key('0');
    EXPECT_EQ(S().rTrigTimeOut(), 0);
    Key('W');
    EXPECT_EQ(S().rTrigTimeOut(), -1);
    Key('W', ShiftCtrl);
    EXPECT_EQ(S().rTrigTimeOut(), 2.5);
    EXPECT_EQ(Remembered, 2.5);

    // The rule alone: (time-out, target, remembered) -> (time-out, remembered).
    const struct {
        // A time-out equal to the target gives back the remembered value. Otherwise the target is
        // the result, and the old time-out is remembered unless it is one of the special values 0
        // and -1: 2.5 replaces the remembered 1, while 0 and -1 leave it alone.
        Extended timeOut, target, remembered, result, rememberedAfter;
    } cases[] = {
        {2.5, 0, 1, 0, 2.5},   {0, 0, 1, 1, 1},   {-1, 0, 1, 0, 1},
        {2.5, -1, 1, -1, 2.5}, {-1, -1, 7, 7, 7}, {0, -1, 7, -1, 7},
    };
    for (const auto& c : cases) {
        // A copy, because ToggleTimeOut updates its argument in place and the cases are const.
        Extended remembered = c.remembered;
        EXPECT_EQ(ToggleTimeOut(c.timeOut, c.target, remembered), c.result) << c.timeOut;
        EXPECT_EQ(remembered, c.rememberedAfter) << c.timeOut;
    }
}

TEST_F(ScopeKeys, F1OpensTheOscilloscopeTopicOfTheShippedHelp) {
    std::vector<std::string> opened;
    // Records the address instead of starting a browser. The lambda refers to the local vector, so
    // it must be removed before the test returns.
    SetShellOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::string file = KARDENO_SOURCE_DIR "/res/help/kardeno.html";
    const std::string before = Application.HelpFile();
    Application.SetHelpFile(file);
    Key(VK_F1, Shift);
    // The help file and the opener outlive this test. They are put back before the first ASSERT,
    // since a failing ASSERT returns at once and would skip the restoring.
    Application.SetHelpFile(before);
    SetShellOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "file://" + file + "#OscilloscopeTag");
    std::ifstream in(file);
    std::stringstream page;
    page << in.rdbuf();
    // The topic in the address must exist as an anchor in the page. An unreadable file leaves the
    // text empty and fails here too.
    EXPECT_NE(page.str().find("id=\"OscilloscopeTag\""), std::string::npos);
}

// ------------------------------------------------------------ table steps

class ScopeTableSteps : public Scoop2Fixture {
protected:
    // The base fixture goes first; the tables of the 50 MHz list are the starting point for the
    // tests below, which may replace them.
    void SetUp() override {
        Scoop2Fixture::SetUp();
        FillTables(50e6);
    }
    // One key from a setting; the new frequency and the checked items.
    struct Result {
        Extended frequency;
        std::vector<int> checked;
    };
    // Sends one step key from the given setting and checks that the menu is refilled and its texts
    // are set exactly once, even when the frequency stays as it is.
    Result FrequencyStep(Extended from, uint16_t key) {
        S().SetrSampleFrequency(from);
        Calls.clear();
        Services.Calls.clear();
        // Item 7 is marked beforehand so that a step which merely adds its own mark is caught: the
        // expected lists do not contain 7.
        Window->Horizontal->Items(0)->Items(7)->SetChecked(true); // a stale mark
        Key(key);
        EXPECT_EQ(Services.Calls, std::vector<std::string>{"FillMenuContents"});
        EXPECT_EQ(Window->CountOf("SetScopeMenuTexts"), 1);
        return {S().rSampleFrequency(), Window->Checked(0)};
    }
};

TEST_F(ScopeTableSteps, SampleFrequencyStepsOverThe50MHzList) {
    int used = 0;
    for (const TMenuItemContent& e : Services.MenuTables.SampleFreqMenuValues)
        used += e.Value != 0;
    // Twenty entries in use at indices 0 to 19 put the first 0 entry at index 20, which the case
    // starting from 25 relies on. The menu has 26 items, the last being the user-defined one.
    ASSERT_EQ(used, 20);
    ASSERT_EQ(Window->Horizontal->Items(0)->Count(), 26);
    // The list falls, so F3 moves to the next index and F4 to the previous one. For 3e6 the
    // nearest value above is 5e6 at index 3: F3 goes to index 4, 2.5e6, and F4 to index 2, 10e6.
    // Where no step is possible, no item stays checked.
    const struct {
        Extended from;
        uint16_t key;
        Extended to;
        std::vector<int> checked;
    } cases[] = {
        {1e6, VK_F3, 500e3, {6}},  {1e6, VK_F4, 2.5e6, {4}},
        {3e6, VK_F3, 2.5e6, {4}}, // not in the list: below the nearest value above
        {3e6, VK_F4, 10e6, {2}},   {50e6, VK_F4, 50e6, {}}, // the top: no step
        {25, VK_F3, 25, {20}},     // onto an entry holding 0: frequency unchanged
        {200e6, VK_F3, 200e6, {}}, // above every entry: no index, no step
        {200e6, VK_F4, 200e6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " key " << c.key);
        Result r = FrequencyStep(c.from, c.key);
        EXPECT_EQ(r.frequency, c.to);
        EXPECT_EQ(r.checked, c.checked);
    }
}

TEST_F(ScopeTableSteps, StepsMarkTheNewItemOnly) {
    S().SetrSampleFrequency(1e6);
    // Two steps in a row, 1e6 to 500e3 to 250e3. The mark of the first step must be gone after the
    // second.
    Key(VK_F3);
    Key(VK_F3);
    EXPECT_EQ(S().rSampleFrequency(), 250e3);
    EXPECT_EQ(Window->Checked(0), std::vector<int>{7});
    // A step never lands on the last item (the user-defined entry).
    TMenuTables& t = Services.MenuTables;
    // Fills all 26 entries with falling values, 1000 down to 975, so that neither a 0 entry nor a
    // gap can stop a step before the last item.
    for (int i = 0; i <= 25; ++i)
        t.SampleFreqMenuValues[i].Value = 1000.0 - i;
    S().SetrSampleFrequency(1000.0 - 24);
    // The setting is at index 24, so the step would reach index 25, the last item. It is refused,
    // and no item is left checked.
    Key(VK_F3);
    EXPECT_EQ(S().rSampleFrequency(), 1000.0 - 24);
    EXPECT_EQ(Window->Checked(0), std::vector<int>{});
    // A setting equal to the last item's value counts as not found.
    S().SetrSampleFrequency(1000.0 - 25);
    // The value 975 at index 25 is not accepted as a match. The search starts again from index 23,
    // where 977 is the nearest value above it tries first, and F4 then moves on to index 22, which
    // is 978.
    Key(VK_F4);
    EXPECT_EQ(S().rSampleFrequency(), 1000.0 - 22);
}

// With bDoubleRate set, the top entry of 50e6 is open to mode mCh1 but not to mCh12. In mCh12 the
// step up from 25e6 ends on 25e6 again and marks that item, index 1.
TEST_F(ScopeTableSteps, TopFrequencyOnlyWithChannel1Alone) {
    Driver->bDoubleRate = true;
    S().SetrSampleFrequency(25e6);
    S().SetmMeasureMode(mCh12);
    Notifications = 0;
    Key(VK_F4);
    EXPECT_EQ(S().rSampleFrequency(), 25e6);
    EXPECT_EQ(Window->Checked(0), std::vector<int>{1});
    EXPECT_EQ(Notifications, 0) << "the same value written again";
    // The same key from the same frequency now reaches the top, so the mode alone makes the
    // difference.
    S().SetmMeasureMode(mCh1);
    Key(VK_F4);
    EXPECT_EQ(S().rSampleFrequency(), 50e6);
    EXPECT_EQ(Window->Checked(0), std::vector<int>{0});
    // Steps further down the list are not affected.
    S().SetmMeasureMode(mCh12);
    S().SetrSampleFrequency(5e6);
    Key(VK_F4);
    EXPECT_EQ(S().rSampleFrequency(), 10e6);
}

TEST_F(ScopeTableSteps, RecordLengthSteps) {
    ASSERT_EQ(Services.MenuTables.RecLenMenuValues[3].Value, 10000);
    // The same rule as for the frequency, with F11 down and F12 up. For 3000 the nearest length
    // above is 5000 at index 4, so F11 gives 2000 at index 5. At both ends, 65520 and 50, the
    // length stays and no item is checked.
    const struct {
        int32_t from;
        uint16_t key;
        int32_t to;
        std::vector<int> checked;
    } cases[] = {
        {10000, VK_F11, 5000, {4}}, {10000, VK_F12, 20000, {2}}, {65520, VK_F12, 65520, {}},
        {50, VK_F11, 50, {}},       {100, VK_F11, 50, {10}},     {3000, VK_F11, 2000, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        S().SetlRecordLength(c.from);
        Services.Calls.clear();
        Key(c.key);
        EXPECT_EQ(S().lRecordLength(), c.to);
        EXPECT_EQ(Window->Checked(1), c.checked);
        EXPECT_EQ(Services.Calls, std::vector<std::string>{"FillMenuContents"});
    }
}

TEST_F(ScopeTableSteps, StepsOverThe20MHzList) {
    // Replaces the 50 MHz values filled in by SetUp. The steps follow the table and no fixed
    // series: up from 1e6 is 2e6 here but 2.5e6 in the other list.
    FillTables(20e6);
    const struct {
        Extended from;
        uint16_t key;
        Extended to;
    } cases[] = {
        {1e6, VK_F4, 2e6}, {1e6, VK_F3, 400e3}, {3e6, VK_F3, 2e6},
        {40, VK_F3, 40},   {20e6, VK_F4, 20e6}, {10e6, VK_F4, 20e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " key " << c.key);
        S().SetrSampleFrequency(c.from);
        Key(c.key);
        EXPECT_EQ(S().rSampleFrequency(), c.to);
    }
}

TEST(TableStepIndex, FindsTheMatchOrTheNearestValueAboveInsideTheTable) {
    // Falling values with unused entries of 0 at the end, the shape of the menu tables.
    const std::vector<Extended> t{100, 50, 20, 10, 5, 0, 0, 0};
    // An exact match counts except on the last item. Without one, the search runs from items - 3
    // towards the start for the first value above the setting: for 30 with 8 items it passes 0, 5,
    // 10 and 20 and stops at 50, index 1. With 3 items, 20 is the last item, so the search begins
    // and ends at index 0.
    const struct {
        int items;
        Extended setting;
        std::optional<int> index;
    } cases[] = {
        {8, 100, 0},
        {8, 20, 2},
        {8, 30, 1},             // nearest above
        {8, 7, 3},              // nearest above, searched from items - 3
        {8, 200, std::nullopt}, // above every value
        {8, 0, 5},              // the first 0 entry
        {5, 5, 2},              // the last item's value: searched again from items - 3
        {3, 50, 1},
        {3, 20, 0},
        {0, 20, std::nullopt},
        {20, 50, 1}, // more items than the table holds
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableStepIndex(t, c.items, c.setting), c.index)
            << c.items << " items, setting " << c.setting;
}

// ------------------------------------------------------------ zoom and shift

TEST(ScopeZoomSteps, GridGains) {
    // The grid is the powers of √2, and a gain off the grid is first moved to the nearest one: 3.7
    // counts as 4, so up is 5.657 and down is 2.828. The grid itself does not stop at 1; keeping
    // the view within the record is left to the zoom steps.
    const struct {
        Extended g, up, down;
    } cases[] = {
        {1, Sqrt2, 1 / Sqrt2},       {Sqrt2, 2, 1},
        {2, 2 * Sqrt2, Sqrt2},       {1.5, 2, 1}, // snapped to √2 first
        {3.7, 4 * Sqrt2, 2 * Sqrt2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(NextGridGainUp(c.g), c.up, 1e-9) << c.g;
        EXPECT_NEAR(NextGridGainDown(c.g), c.down, 1e-9) << c.g;
    }
}

TEST(ScopeZoomSteps, PureStepsOnARecordOf1000) {
    // Left and Right after In or Out name the edge that stays in place; standing alone they are
    // shifts. A failing case prints the step as its number, counted from 0.
    enum Step { InLeft, OutLeft, Right, Left, OutRight, InRight };
    const struct {
        Step step;
        Extended g;
        int32_t off;
        std::optional<THorView> result;
    } cases[] = {
        {InLeft, 1, 0, THorView{Sqrt2, 0}},
        {InLeft, 1, 400, THorView{Sqrt2, 400}},
        {InLeft, 512, 0, std::nullopt}, // 724 is above the largest gain 600
        {OutLeft, 1, 0, THorView{1, 0}},
        {OutLeft, 1, 750, THorView{4, 750}},
        {OutLeft, 4, 0, THorView{2 * Sqrt2, 0}},
        {OutLeft, 2, 1000, std::nullopt}, // offset at the record end (mended)
        {Right, 2, 0, THorView{2, 125}},
        {Right, 2, 130, THorView{2, 250}},
        {Right, 2, 375, THorView{2, 500}},
        {Right, 2, 500, THorView{2, 500}},
        {Left, 2, 130, THorView{2, 0}},
        {Left, 2, 250, THorView{2, 125}},
        {Left, 2, 0, THorView{2, 0}},
        {Right, 600, 10, std::nullopt}, // quarter span 0 (mended)
        {Left, 600, 10, std::nullopt},
        {OutRight, 2, 300, THorView{Sqrt2, 93}},
        {OutRight, 2, 100, THorView{1000.0L / 600, 0}},
        {OutRight, 1, 0, THorView{1, 0}},
        {OutRight, 2000, 0, std::nullopt}, // no sample visible from the start
        {InRight, 1, 0, THorView{Sqrt2, 293}},
        {InRight, 2, 500, THorView{2 * Sqrt2, 646}},
        {InRight, 512, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "step " << c.step << " g " << static_cast<double>(c.g) << " off " << c.off);
        const THorView v{c.g, c.off};
        std::optional<THorView> r;
        switch (c.step) {
        case InLeft:
            // The offset stays and the gain goes up one grid step. A gain beyond the limit of 600
            // yields no view at all rather than a clamped one.
            r = ZoomInLeftFixed(1000, v, 600);
            break;
        case OutLeft:
            // The gain may not fall so far that the view runs past the record's end. At offset
            // 750, 250 samples remain, so the gain is at least 1000 / 250 = 4, although the step
            // was a zoom out from 1.
            r = ZoomOutLeftFixed(1000, v);
            break;
        case Right:
            // Moves to the next multiple of a quarter of the visible span. Gain 2 shows 500
            // samples, so the quarter is 125 and offset 130 goes to 250. The end is 1000 - 500 =
            // 500, where the offset stays.
            r = ShiftRight(1000, v);
            break;
        case Left:
            // Goes one multiple below the quarter the offset lies in: 130 lies in the quarter
            // starting at 125, so it goes to 0, not to 125.
            r = ShiftLeft(1000, v);
            break;
        case OutRight:
            // Gain 2 at offset 300 ends at sample 800. Gain √2 shows 707 samples, so the offset
            // becomes 93. From offset 100 the view ends at 600, fewer than 707, so the offset
            // stops at 0 and the gain becomes 1000 / 600 to keep that edge.
            r = ZoomOutRightFixed(1000, v);
            break;
        case InRight:
            // The visible count is rounded before it is taken from the edge: at gain 2.828 it is
            // 353.55, so 354, and an edge at 1000 gives offset 646.
            r = ZoomInRightFixed(1000, v, 600);
            break;
        }
        // Must stop the test on a mismatch, since both optionals are dereferenced below. When
        // neither has a value, the case is done.
        ASSERT_EQ(r.has_value(), c.result.has_value());
        if (!r) continue;
        EXPECT_NEAR(r->rHorGain, c.result->rHorGain, 1e-9);
        EXPECT_EQ(r->lHorOffset, c.result->lHorOffset);
    }
}

// Ties the pure steps to the keys: Up and Down zoom with the left edge fixed, Left and Right
// shift, Ctrl with Left or Right zooms with the right edge fixed, and Alt turns Right into Down
// and Left into Up.
TEST_F(ScopeKeys, ArrowKeysOnTheLiveSettings) {
    Key(VK_UP);
    EXPECT_NEAR(S().rHorGain(), Sqrt2, 1e-9);
    S().SetrHorGain(1);
    Key(VK_RIGHT, Alt); // as Down
    EXPECT_EQ(Live(), (THorView{1, 0}));
    S().SetlHorOffset(750);
    Key(VK_DOWN);
    EXPECT_EQ(Live(), (THorView{4, 750}));

    S().SetlHorOffset(0);
    S().SetrHorGain(2);
    std::vector<int32_t> offsets;
    // The fifth press finds the view at the end of the record already and must leave the offset at
    // 500.
    for (int i = 0; i < 5; ++i) {
        Key(VK_RIGHT);
        offsets.push_back(S().lHorOffset());
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{125, 250, 375, 500, 500}));
    S().SetlHorOffset(130);
    Key(VK_LEFT);
    EXPECT_EQ(S().lHorOffset(), 0);

    S().SetlHorOffset(300);
    Notifications = 0;
    Key(VK_LEFT, Ctrl);
    EXPECT_EQ(S().lHorOffset(), 93);
    EXPECT_NEAR(S().rHorGain(), Sqrt2, 1e-9);
    EXPECT_EQ(Notifications, 1) << "offset and gain in one bracket";
    S().SetrHorGain(2);
    S().SetlHorOffset(100);
    Key(VK_LEFT, Ctrl);
    EXPECT_EQ(Live(), (THorView{1000.0L / 600, 0}));

    S().SetrHorGain(1);
    S().SetlHorOffset(0);
    Notifications = 0;
    Key(VK_RIGHT, Ctrl);
    EXPECT_EQ(S().lHorOffset(), 293);
    EXPECT_NEAR(S().rHorGain(), Sqrt2, 1e-9);
    EXPECT_EQ(Notifications, 1);
    Key(VK_LEFT, Alt); // as Up
    EXPECT_NEAR(S().rHorGain(), 2, 1e-9);
}

TEST_F(ScopeKeys, UpStopsAtTheScrollBarsLargestGain) {
    Window->MaxGain = 10;
    // Many more presses than needed: six steps take the gain from 1 to 8, and the next would be
    // 11.3, above the limit of 10. The gain stays on the grid instead of being set to 10.
    for (int i = 0; i < 20; ++i)
        Key(VK_UP);
    EXPECT_NEAR(S().rHorGain(), 8, 1e-9);
    const THorView top = Live();
    Notifications = 0;
    // The other two ways to zoom in obey the same limit, and a refused step neither moves the
    // offset nor notifies.
    Key(VK_RIGHT, Ctrl);
    Key(VK_LEFT, Alt);
    EXPECT_EQ(Live(), top);
    EXPECT_EQ(Notifications, 0);

    // A gain from a settings file beyond two visible samples: the shifts do
    // nothing, and no step divides by zero.
    S().SetrHorGain(600);
    S().SetlHorOffset(10);
    const THorView far = Live();
    Key(VK_RIGHT);
    Key(VK_LEFT);
    EXPECT_EQ(Live(), far);
    // With 1000 samples this gain shows a fifth of a sample, so from offset 0 the right edge
    // rounds to 0. Fitting the gain to that edge would divide by it.
    S().SetrHorGain(5000);
    S().SetlHorOffset(0);
    Key(VK_LEFT, Ctrl);
    EXPECT_TRUE(std::isfinite(S().rHorGain()));
}
