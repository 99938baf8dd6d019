// The oscilloscope window's activation, deactivation, hiding and closing,
// run against a port that records every call.
#include "instruments/scope/scopeactivation.h"

#include "core/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// Checks the order of the port calls made by the scope's activation, deactivation, hiding and
// closing functions, and the cursor defaults set at creation. The port stands between those
// functions and the window: actions append a short name to one list, while queries answer from
// flags that a test sets beforehand. Comparing the whole list therefore catches a missing, extra
// or misplaced step. The set-up flag and the placement record belong to the caller and carry over
// from one activation to the next.
class RecordingPort : public TScopeActivationPort {
public:
    std::vector<std::string> calls;
    std::vector<TScopeMenuPath> hidden;
    TRect placedRect;
    TWindowState placedState = wsNormal;
    bool fileShown = false, autoStart = false, minimized = false, valuesVisible = false;

    void RestoreSharedSettings() override { calls.push_back("restore"); }
    void SaveSharedSettings() override { calls.push_back("save"); }
    void RefreshPrintButtonAndCaption() override { calls.push_back("caption"); }
    void PlaceWindow(const TRect& r, TWindowState s) override {
        calls.push_back("place");
        placedRect = r;
        placedState = s;
    }
    void StopMeasuring() override { calls.push_back("stop"); }
    void StartMeasuring() override { calls.push_back("start"); }
    void PrepareDisplay() override { calls.push_back("prepare"); }
    void AttachInputRangePopup() override { calls.push_back("rangepopup"); }
    void BringMemosToFront() override { calls.push_back("memos"); }
    // Hidden items go to a list of their own, so the expected call order does not depend on how
    // many items a channel count hides.
    void HideMenuItem(const TScopeMenuPath& item) override { hidden.push_back(item); }
    void RefreshAll() override { calls.push_back("refresh"); }
    // Queries leave no entry in calls; a test sees them only through the steps they switch on,
    // here the extra "draw".
    bool FileShownOrNoInstrument() override { return fileShown; }
    void DrawMeasurement() override { calls.push_back("draw"); }
    void RepaintCursorsAndClearFocus() override { calls.push_back("cursors"); }
    bool AutoStart() override { return autoStart; }
    void ProcessMessages() override { calls.push_back("messages"); }
    void SetAutoDiskInit() override { calls.push_back("autodiskinit"); }
    void ClickAutoSaveItem() override { calls.push_back("autosave"); }
    void ClearHintBar() override { calls.push_back("clearhint"); }
    bool Minimized() override { return minimized; }
    bool ValuesWindowVisible() override { return valuesVisible; }
    void HideValuesWindow() override { calls.push_back("hidevalues"); }
    void ReleaseScopeButton() override { calls.push_back("release"); }
    void ShowWhenNoInstrumentOpen() override { calls.push_back("launcher"); }
};

using Calls = std::vector<std::string>;

TEST(ScopeActivation, FirstActivationPlacesAndEndsWithPollingOn) {
    RecordingPort port;
    bool setup = true;
    TWindowPlacementRec placement{10, 20, 700, 500, 2, false, true};
    // The flag is passed by reference and cleared by the call, which is what makes the next
    // activation a plain refresh. The return value tells the two apart: true with the set-up,
    // false without.
    EXPECT_TRUE(ActivateScope(port, setup, placement, 2));
    EXPECT_FALSE(setup);
    EXPECT_FALSE(placement.bNotApplied);
    // The record holds a position and a size, the rectangle its corners: 10 + 700 = 710 and 20 +
    // 500 = 520.
    EXPECT_EQ(port.placedRect, Rect(10, 20, 710, 520));
    EXPECT_EQ(port.placedState, wsMaximized);
    // Measuring is stopped before the display is prepared and started again after it; swapping
    // these entries would change the tested contract.
    EXPECT_EQ(port.calls, (Calls{"restore", "caption", "place", "stop", "prepare", "start",
                                 "rangepopup", "memos", "refresh", "cursors"}));
    EXPECT_EQ(port.hidden, ScopeMenuItemsHiddenByChannels(2));

    // The second one with unchanged settings: no placing, no polling calls,
    // no hidden items, no automatic start.
    RecordingPort again;
    // Automatic start is switched on here to show that it has no effect once the set-up is done.
    again.autoStart = true;
    // Setting bNotApplied again does not cause a new placement by itself: with the set-up flag
    // cleared, the record is left as it is.
    placement.bNotApplied = true;
    EXPECT_FALSE(ActivateScope(again, setup, placement, 2));
    EXPECT_EQ(again.calls, (Calls{"restore", "caption", "refresh", "cursors"}));
    EXPECT_TRUE(again.hidden.empty());
    EXPECT_TRUE(placement.bNotApplied);
}

TEST(ScopeActivation, AutoStartOnlyAfterTheSetUp) {
    RecordingPort port;
    port.autoStart = true;
    port.fileShown = true;
    bool setup = true;
    TWindowPlacementRec placement{};
    ActivateScope(port, setup, placement, 1);
    // Counting back from the end needs at least seven recorded calls. The first "draw" comes from
    // fileShown, the second belongs to the automatic start.
    const Calls tail(port.calls.end() - 7, port.calls.end());
    EXPECT_EQ(tail, (Calls{"refresh", "draw", "cursors", "draw", "messages", "autodiskinit",
                           "autosave"}));
    EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), "autosave"), 1);
    EXPECT_EQ(port.hidden, ScopeMenuItemsHiddenByChannels(1));
}

TEST(ScopeActivation, PlacementStates) {
    EXPECT_EQ(PlacementWindowState(0), wsNormal);
    EXPECT_EQ(PlacementWindowState(1), wsMinimized);
    EXPECT_EQ(PlacementWindowState(2), wsMaximized);
    // A value outside the known states falls back to a normal window.
    EXPECT_EQ(PlacementWindowState(7), wsNormal);
}

TEST(ScopeActivation, DeactivateHideAndClose) {
    struct {
        bool minimized, valuesVisible;
        Calls deactivate, hide;
    } const cases[] = {
        {false, false, {"save", "clearhint"}, {}},
        {true, false, {"save", "clearhint", "hidevalues"}, {}},
        {false, true, {"save", "clearhint"}, {"hidevalues", "save", "clearhint"}},
    };
    // Separate ports keep the two logs apart. Deactivating hides the values window only when
    // minimized, and as its last step; hiding does nothing at all unless that window is visible,
    // and then hides it first.
    for (const auto& c : cases) {
        RecordingPort d;
        d.minimized = c.minimized;
        DeactivateScope(d);
        EXPECT_EQ(d.calls, c.deactivate) << c.minimized;
        RecordingPort h;
        h.valuesVisible = c.valuesVisible;
        HideScope(h);
        EXPECT_EQ(h.calls, c.hide) << c.valuesVisible;
    }
    RecordingPort closing;
    CloseScope(closing);
    EXPECT_EQ(closing.calls, (Calls{"release", "launcher"}));
}

TEST(ScopeCreation, CursorDefaults) {
    TSettings settings;
    // Entry 3 gets values unlike the defaults, so the last check shows that only entries 1 and 2
    // are overwritten, not the whole array.
    settings.ScopeCursors()[3] = {1, 2, 3.0, 4.0};
    SetScopeCursorDefaults(settings);
    EXPECT_EQ(settings.ScopeCursors()[1], (TCursorPositions{600, 900, 2.0, 2.0}));
    EXPECT_EQ(settings.ScopeCursors()[2], (TCursorPositions{600, 900, 2.0, -2.0}));
    EXPECT_EQ(settings.ScopeCursors()[3], (TCursorPositions{1, 2, 3.0, 4.0}));
}

} // namespace
} // namespace kardeno::test
