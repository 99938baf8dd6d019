// The spectrum window's commands, headless: keys, zoom and its history, the
// reference buttons, drags, the double-click toggle, the cursors' channel
// switching and store rate, and the popups.
#include "menucore/menucore.h"
#include "spectrum_window_fixture.h"

#include <cmath>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Drives the spectrum window without a screen, calling its event handlers directly and checking
// the settings, menus and cursors they leave behind. A test builds a window, sets a known state
// through S(), calls a handler such as FormKeyDown or DisplayStopZoom, then reads S() or the
// window back. The window, settings, menu services and fake clock come from the fixture, while the
// oscilloscope window supplies the gain limit and the undo menu. State carries over between the
// steps of a test, so loops set up their starting state again before each case.
class SpectrumCommands : public SpectrumWindowFixture {
protected:
    // Gives most tests their common start: four channels measured, the window activated and a
    // spectrum of 256 bins. The refresh comes last because the tests rely on the bin count that
    // follows from the 512 samples set just before it.
    TRecordingSpectrumWindow* MakeFour() {
        TRecordingSpectrumWindow* w = Make(4);
        S().SetmMeasureMode(mCh1234);
        w->FormActivate(w);
        // 512 points after the trigger: 256 bins.
        S().SetlPostSamples(512);
        Refresh();
        return w;
    }
    // The handler gets this helper's own copies of key and shift, so callers can pass literals
    // such as 'A' or {ssCtrl}.
    void Key(uint16_t key, TShiftState shift = {}) { Window->FormKeyDown(Window, key, shift); }
    // Gain and offset belong together as one view. Both are written while notification is off, so
    // no listener sees the new gain paired with the old offset.
    void View(Extended g, int32_t o) {
        S().DisableNotification();
        S().SetrSpectrumHorGain(g);
        S().SetlSpectrumHorOffset(o);
        S().EnableNotification();
    }
};

// ------------------------------------------------------------ keys

TEST_F(SpectrumCommands, ArrowKeysOnTheView) {
    MakeFour();
    ASSERT_EQ(SpectrumBins, 256);
    const Extended r2 = std::sqrt(2.0L);
    struct Case {
        const char* Name;
        Extended G;
        int32_t O;
        uint16_t Key;
        TShiftState Shift;
        Extended NewG;
        int32_t NewO;
    };
    // With 256 bins, gain 3 shows 85 of them, so scrolling right stops at 256 - 85 = 171. Up moves
    // to the next half-octave step, which from 3 is 4. The Ctrl zooms keep the right edge: from
    // gain 1 to 1.414 about 181 bins remain visible, giving offset 75; from gain 4 at 100 the edge
    // is 100 + 64 = 164, and 164 - 90.5 gives 73. Shift+Left and Escape leave the view alone.
    const Case cases[] = {
        {"right clamps", 3, 170, VK_RIGHT, {}, 3, 171},
        {"left to start", 2, 10, VK_LEFT, {}, 2, 0},
        {"down at 1", 1, 0, VK_DOWN, {}, 1, 0},
        {"up from 1", 1, 0, VK_UP, {}, r2, 0},
        {"up from 3", 3, 0, VK_UP, {}, 4, 0},
        {"ctrl right", 1, 0, VK_RIGHT, {ssCtrl}, r2, 75},
        {"ctrl left", 4, 100, VK_LEFT, {ssCtrl}, 2 * r2, 73},
        {"shift left", 2, 100, VK_LEFT, {ssShift}, 2, 100},
        {"escape", 2, 100, VK_ESCAPE, {}, 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        View(c.G, c.O);
        Key(c.Key, c.Shift);
        EXPECT_NEAR(static_cast<double>(S().rSpectrumHorGain()), static_cast<double>(c.NewG), 1e-9);
        EXPECT_EQ(S().lSpectrumHorOffset(), c.NewO);
    }
    // Beyond the oscilloscope scroll bar's largest gain: nothing.
    const Extended top = ScopeWindow->SizableScrollBar1->rMaxGain();
    ASSERT_GT(top, 1);
    View(top, 0);
    // A half-octave step from the top gain would pass the limit. The zoom is refused as a whole
    // rather than clamped, so the offset must stay at 0 too.
    Key(VK_RIGHT, {ssCtrl});
    EXPECT_EQ(S().rSpectrumHorGain(), top);
    EXPECT_EQ(S().lSpectrumHorOffset(), 0);
}

TEST_F(SpectrumCommands, LetterKeysActOnTheModifiersChannel) {
    MakeFour();
    // Coupling starts at 1 everywhere, so a change to 0 by "A" shows which channel the modifiers
    // chose.
    for (int ch = 1; ch <= 4; ++ch)
        S().SetCoupling(ch, 1);
    // Shift selects channel 2, Ctrl channel 3 and both together channel 4.
    Key('A', {ssShift});
    EXPECT_EQ(S().GetCoupling(2), 0);
    EXPECT_EQ(S().GetCoupling(1), 1);
    // "I" toggles, so the test compares with the earlier value instead of expecting a fixed one.
    const bool inverted = S().GetInvert(4);
    Key('I', {ssCtrl, ssShift});
    EXPECT_NE(S().GetInvert(4), inverted);
    // Alt selects no channel of its own, so the key acts on channel 1 as if pressed alone.
    Key('A', {ssAlt});
    EXPECT_EQ(S().GetCoupling(1), 0);
    Key('D', {ssCtrl});
    EXPECT_EQ(S().GetCoupling(3), 1);
    const bool hold = S().bFFTMaxValues();
    Key('M', {ssShift});
    EXPECT_NE(S().bFFTMaxValues(), hold);
    // "R" toggles reference 1, Shift+R reference 2.
    Key('R');
    EXPECT_TRUE(Window->RefBtn1->Down());
    Key('R', {ssShift});
    EXPECT_TRUE(Window->RefBtn2->Down());
    EXPECT_EQ(S().rmReferenceMode(), rmRef12);
}

TEST_F(SpectrumCommands, AnyKeyRefreshesMenusSettingsAndControls) {
    MakeFour();
    // Escape leaves the view as it is, yet it must refresh like a key that acts.
    for (uint16_t key : {uint16_t('Z'), uint16_t(VK_ESCAPE), uint16_t(VK_LEFT)}) {
        SCOPED_TRACE(key);
        // Cleared for each key, so a call logged by the setup or by the previous key cannot
        // satisfy the check.
        Services->Calls.clear();
        Window->ReadoutBar->SetText(0, "stale");
        Window->AveragingButton->SetDown(true); // averaging is off in the settings
        Key(key);
        EXPECT_NE(std::find(Services->Calls.begin(), Services->Calls.end(), "FillMenuContents"),
                  Services->Calls.end());
        EXPECT_FALSE(Window->AveragingButton->Down());      // the settings applied
        EXPECT_NE(Window->ReadoutBar->GetText(0), "stale"); // the controls refreshed
    }
}

TEST_F(SpectrumCommands, RecordLengthKeysClickTheNeighbouringItems) {
    MakeFour();
    TMenuItem* list = MenuItemAt(Window->MainMenu->Items(), {6, 1});
    ASSERT_NE(list, nullptr);
    // The list is padded so that there are items to click for the neighbours of the current
    // length.
    while (list->Count() < 9)
        list->Add(NewMenuItem(Window->MainMenu));
    // The spectrum's own lengths, longest first.
    auto& table = Services->MenuTables.FFTLengthMenuValues;
    // HighIndex is the last valid index, hence the + 1. The smaller count keeps both the table and
    // the item list in range.
    const int n = std::min(list->Count(), table.HighIndex + 1);
    ASSERT_GE(n, 3);
    std::vector<Extended> clicked;
    for (int i = 0; i < n; ++i) {
        // Halving from 16384 puts 1024 at index 4, with 2048 at index 3 and 512 at index 5.
        table[i].Value = static_cast<Extended>(int32_t{16384} >> i);
        // The index is captured by value because the loop variable changes, while the table is
        // read at the time of the click.
        list->Items(i)->OnClick = [&clicked, i, &table](TObject*) {
            clicked.push_back(table[i].Value);
        };
    }
    S().SetlPostSamples(1024);
    ASSERT_EQ(S().lPostSamples(), 1024);
    // These handlers only record the click and leave the record length at 1024. Both keys
    // therefore start from index 4: F11 goes on to 512 and F12 back to 2048, not from 512 to 1024.
    Key(VK_F11);
    Key(VK_F12);
    EXPECT_EQ(clicked, (std::vector<Extended>{512, 2048}));
    // With modifiers nothing is clicked.
    Key(VK_F11, {ssShift});
    EXPECT_EQ(clicked.size(), 2u);
}

// ------------------------------------------------------------ zoom and references

TEST_F(SpectrumCommands, TenZoomsKeepNineAndNineUndosGoBack) {
    MakeFour();
    View(1, 0);
    const TSpectrumZoomRecord before = [&] {
        TSpectrumZoomRecord r;
        for (int ch = 1; ch <= 4; ++ch) {
            r.Gain[ch] = S().GetSpectrumGain(ch);
            r.Offset[ch] = S().GetSpectrumOffset(ch);
        }
        r.HorGain = S().rSpectrumHorGain();
        r.HorOffset = S().lSpectrumHorOffset();
        return r;
    }();
    for (int k = 1; k <= 10; ++k) {
        // Every zoom gets its own view, gain k at offset 10k, so a history slot shows which zoom
        // filled it.
        View(k, 10 * k);
        Window->DisplayStopZoom(Window->Display);
        // The level stops at 9, the last slot in use; the tenth zoom must not raise it.
        EXPECT_EQ(Window->ZoomLevel, std::min(k, 9));
        EXPECT_FALSE(Window->ZoomButton->Down());
    }
    for (int k = 1; k <= 9; ++k) {
        // Slot k still holds view k after the tenth zoom, so a full history keeps its oldest
        // entries and does not shift them.
        EXPECT_EQ(Window->ZoomHistory[k].HorGain, k) << k;
        EXPECT_EQ(Window->ZoomHistory[k].HorOffset, 10 * k) << k;
    }
    EXPECT_TRUE(ScopeWindow->Undo1->Enabled());
    // The undo menu belongs to the oscilloscope window. Its popup component tells the click
    // handler that this window's history is meant.
    ScopeWindow->UndoZoomMenu->SetPopupComponent(Window->ZoomButton);
    for (int k = 0; k < 9; ++k)
        ScopeWindow->UndoZoomMenuClick(ScopeWindow->Undo1);
    // Nine undos walk from slot 9 down to slot 1, whose view is gain 1 at offset 10.
    EXPECT_EQ(Window->ZoomLevel, 0);
    // The view before the first zoom that changed it: the one stored by it.
    EXPECT_EQ(S().rSpectrumHorGain(), 1);
    EXPECT_EQ(S().lSpectrumHorOffset(), 10);
    (void)before;
}

TEST_F(SpectrumCommands, ReferenceButtonsMakeTheMode) {
    MakeFour();
    Window->RefBtn1->SetDown(true);
    Window->RefBtn3->SetDown(true);
    // One click is enough for both buttons, because the handler builds the mode from all button
    // states: reference 1 counts 1 and reference 3 counts 4, together 5.
    Window->RefButtonClick(Window->RefBtn3);
    EXPECT_EQ(static_cast<int>(S().rmReferenceMode()), 5);
    // Traces 5 and 7 belong to references 1 and 3, after the four channels.
    EXPECT_EQ(Window->Display->GraphDisplay->TraceVisible[5], S().bSourceActive()[5]);
    EXPECT_EQ(Window->Display->GraphDisplay->TraceVisible[7], S().bSourceActive()[7]);
}

TEST_F(SpectrumCommands, DragsHoldOnlyLongFastRecords) {
    MakeFour();
    S().SetamAcquisitionMode(amContinuous);
    S().SetlRecordLength(8192);
    struct Case {
        Extended Rate;
        TAcquisitionMode During;
    };
    // 8192 samples last about 8.2 s at 1000 Hz but only 0.08 s at 100000 Hz. Just the second case
    // switches to hold during the drag.
    for (const Case& c : {Case{1000, amContinuous}, Case{100000, amHold}}) {
        SCOPED_TRACE(static_cast<double>(c.Rate));
        S().SetrSampleFrequency(c.Rate);
        // Guards against a setter that adjusts the rate, which would make the case test something
        // else.
        ASSERT_EQ(S().rSampleFrequency(), c.Rate);
        Window->DisplayStartAdjust(Window->Display);
        EXPECT_EQ(S().amAcquisitionMode(), c.During);
        Window->DisplayStopAdjust(Window->Display);
        EXPECT_EQ(S().amAcquisitionMode(), amContinuous);
    }
    // A stop without a matching hold leaves the mode.
    S().SetamAcquisitionMode(amHold);
    // This hold was set before any drag started, so ending a drag must not switch it back to
    // continuous.
    Window->DisplayStopAdjust(Window->Display);
    EXPECT_EQ(S().amAcquisitionMode(), amHold);
}

TEST_F(SpectrumCommands, DoubleClickOnAnAxisTogglesItsChannel) {
    Make(2);
    Window->FormActivate(Window);
    struct Case {
        TMeasureMode Mode;
        int Axis;
        TMeasureMode Expected;
    };
    // Toggling removes a shown channel and adds a hidden one, but the last shown channel stays:
    // mCh1 with axis 1 remains mCh1.
    const Case cases[] = {{mCh1, 1, mCh1}, {mCh12, 1, mCh2}, {mCh2, 1, mCh12}, {mCh12, 2, mCh1}};
    for (const Case& c : cases) {
        S().SetmMeasureMode(c.Mode);
        // The axis passed as sender tells the handler which channel to toggle.
        Window->DisplayDblClick(Window->Display->VerticalAxis(c.Axis));
        EXPECT_EQ(S().mMeasureMode(), c.Expected);
        EXPECT_EQ(Window->Display->GraphDisplay->TraceVisible[1], c.Expected != mCh2);
        EXPECT_EQ(Window->Display->GraphDisplay->TraceVisible[2], c.Expected != mCh1);
    }
}

// ------------------------------------------------------------ cursors

TEST_F(SpectrumCommands, CursorsFollowTheValuesWindowsChannel) {
    MakeFour();
    TVoltSampleCursors* k = Window->Display->Cursors;
    TSpectrumValuesWindow* v = Window->ValuesWindow;
    // First switch to channel 3: default bins and levels.
    v->nActiveChannel = 3;
    Window->SwitchCursorChannel(v);
    const Extended range3 = S().GetSensitivity(3);
    EXPECT_EQ(Window->nCursorChannel, 3);
    // The default bins lie at one quarter and three quarters of the 256 bins.
    EXPECT_EQ(k->LeftCursorSampleNr(), 64);
    EXPECT_EQ(k->RightCursorSampleNr(), 192);
    EXPECT_NEAR(static_cast<double>(k->LeftCursorVoltValue()), 1.5 * range3, 1e-9);
    EXPECT_NEAR(static_cast<double>(k->RightCursorVoltValue()), 0.5 * range3, 1e-9);
    // 3 -> 1, place, 1 -> 2 -> 1: channel 1 comes back exactly.
    v->nActiveChannel = 1;
    Window->SwitchCursorChannel(v);
    // These positions are set on the cursors alone. Leaving channel 1 has to save them, or the
    // return from channel 2 could not bring them back.
    k->SetLeftCursorSampleNr(30);
    k->SetRightCursorSampleNr(100);
    k->SetLeftCursorVoltValue(0.25L);
    k->SetRightCursorVoltValue(-0.125L);
    v->nActiveChannel = 2;
    Window->SwitchCursorChannel(v);
    v->nActiveChannel = 1;
    Window->SwitchCursorChannel(v);
    EXPECT_EQ(k->LeftCursorSampleNr(), 30);
    EXPECT_EQ(k->RightCursorSampleNr(), 100);
    // Exact comparison works because 0.25 and -0.125 have exact binary forms and must come back
    // without any conversion.
    EXPECT_EQ(k->LeftCursorVoltValue(), 0.25L);
    EXPECT_EQ(k->RightCursorVoltValue(), -0.125L);
    // A stored bin beyond the record: the default bins, the stored levels.
    S().SpectrumCursors()[4] = {10, S().lRecordLength() + 1, 0.5L, 0.125L};
    v->nActiveChannel = 4;
    Window->SwitchCursorChannel(v);
    // One bin out of range is enough to reset both, so the valid left bin 10 is dropped as well.
    EXPECT_EQ(k->LeftCursorSampleNr(), 64);
    EXPECT_EQ(k->RightCursorSampleNr(), 192);
    EXPECT_EQ(k->LeftCursorVoltValue(), 0.5L);
    EXPECT_EQ(k->RightCursorVoltValue(), 0.125L);
}

TEST_F(SpectrumCommands, UnshownChannelSnapsBack) {
    MakeFour();
    S().SetmMeasureMode(mCh12);
    ASSERT_FALSE(S().bSourceActive()[3]);
    // Channel 2 is shown, so switching to it first gives the refused switch a channel to fall back
    // to.
    Window->ValuesWindow->nActiveChannel = 2;
    Window->SwitchCursorChannel(Window->ValuesWindow);
    Window->ValuesWindow->nActiveChannel = 3;
    Window->SwitchCursorChannel(Window->ValuesWindow);
    EXPECT_EQ(Window->ValuesWindow->nActiveChannel, 2);
    EXPECT_EQ(Window->nCursorChannel, 2);
}

// A drag's moves are stored at most every 250 ms while records arrive (each
// one in hold); where the cursor is let go, and a move by a command, at once.
TEST_F(SpectrumCommands, CursorMovesStoredAtMostEvery250MsWhileDragged) {
    MakeFour();
    S().SetctSpectrumCursorType(ctLargeCursors);
    Window->ValuesWindow->nActiveChannel = 1;
    Window->PlaceFirstCursors(); // as the cursor command does
    TVoltSampleCursors* k = Window->Display->Cursors;
    // Reads the settings afresh at each call, so it tells what has been stored, not where the
    // cursor is drawn.
    auto storedBin = [this] { return S().SpectrumCursors()[1].LeftCursorSampleNr; };
    for (TAcquisitionMode mode : {amContinuous, amHold}) {
        SCOPED_TRACE(mode == amHold ? "hold" : "continuous");
        S().SetamAcquisitionMode(mode);
        k->PlaceAtSamples(10, 220);
        Window->DisplayCursorsChange(k);
        ASSERT_EQ(storedBin(), 10); // a command's move
        // With the flag cleared, the first move of the drag is stored at once, whatever the time
        // of an earlier store.
        Window->bCursorStored = false;
        // The left time cursor taken by the mouse, moved every 100 ms.
        const int x = k->LeftCursorPosHor(), y = k->Height() / 2;
        // A move without a button comes first, since it finds the cursor under the mouse that the
        // press then takes.
        k->MouseMove({}, x, y);
        ASSERT_EQ(k->HitKind(), 2);
        k->MouseDown(mbLeft, {ssLeft}, x, y);
        std::vector<int> stored;
        for (int step = 0; step <= 6; ++step) {
            // Far enough apart to land on other bins.
            k->MouseMove({ssLeft}, x + 20 + 20 * step, y);
            // A move that was not stored leaves the older bin in the settings, so the two differ.
            if (storedBin() == k->LeftCursorSampleNr()) stored.push_back(100 * step);
            // The clock advances after the check, so step n happens 100n ms into the drag.
            Clock.Advance(100);
        }
        // Outside hold, the moves at 100 and 200 ms come too early after the store at 0, and 300
        // is the first past 250 ms. The next is due from 550, which makes it 600.
        if (mode == amHold)
            EXPECT_EQ(stored, (std::vector<int>{0, 100, 200, 300, 400, 500, 600}));
        else
            EXPECT_EQ(stored, (std::vector<int>{0, 300, 600}));
        // Let go 50 ms after a move that was not stored.
        k->MouseMove({ssLeft}, x + 160, y);
        Clock.Advance(50);
        // The last store was 150 ms ago, still within the limit, so only the release itself can
        // store this position.
        k->MouseUp(mbLeft, {}, x + 160, y);
        EXPECT_EQ(storedBin(), k->LeftCursorSampleNr());
    }
}

// ------------------------------------------------------------ popups

TEST_F(SpectrumCommands, HarmonicsCountFromTheNumberDialog) {
    MakeFour();
    S().SetnNrHarmonics(5);
    std::vector<TMenuDialogRequest> asked;
    bool answer = true;
    MenuContext.ShowDialog = [&](TMenuDialogRequest& r) {
        // The request is copied before the answer is written into it, so asked[0].Value shows the
        // count offered, 5, and not the 7 returned.
        asked.push_back(r);
        r.Value = 7;
        return answer;
    };
    TMenuItem* list = MenuItemAt(Window->THDMenu, {0});
    ASSERT_EQ(list->Count(), 9);
    // The last of the nine items opens the number dialog instead of setting a count of its own.
    Window->THDMenuItemClick(list->Items(8));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, TMenuDialogKind::NumberInput);
    EXPECT_EQ(asked[0].MinValue, 2);
    EXPECT_EQ(asked[0].MaxValue, 100);
    EXPECT_FALSE(asked[0].bSpinner);
    EXPECT_FALSE(asked[0].bFloat);
    EXPECT_EQ(asked[0].Value, 5);
    EXPECT_EQ(S().nNrHarmonics(), 7);
    // The check marks are set when the menu opens, so the popup handler has to run before they are
    // read.
    Window->THDMenuPopup(Window->THDMenu);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(list->Items(i)->Checked(), i == 8) << i;
    // Cancel changes nothing.
    answer = false;
    Window->THDMenuItemClick(list->Items(8));
    EXPECT_EQ(S().nNrHarmonics(), 7);
    // A count of its own: set directly, its entry checked.
    Window->THDMenuItemClick(list->Items(4));
    EXPECT_EQ(S().nNrHarmonics(), 10);
    Window->THDMenuPopup(Window->THDMenu);
    EXPECT_TRUE(list->Items(4)->Checked());
}

TEST_F(SpectrumCommands, WindowAndAveragePopupsCheckTheSetting) {
    MakeFour();
    TMenuItem* items = Window->WindowMenu->Items();
    ASSERT_EQ(items->Count(), 8);
    // Type 8 has no item in the menu, so for it every item must be unchecked.
    for (int type = 0; type <= 8; ++type) {
        S().SetwtWindowtype(static_cast<TWindowType>(type));
        Window->WindowMenuPopup(Window->WindowMenu);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(items->Items(i)->Checked(), i == type) << type << " " << i;
    }
    // An item's index is the value of its window type, as the loop above shows.
    Window->WindowMenuItemClick(items->Items(3));
    EXPECT_EQ(S().wtWindowtype(), wtHanning);
    ASSERT_EQ(Window->AverageMenu->Items()->Count(), 20);
    S().SetnFFTAveragingNumber(4);
    Window->AverageMenuPopup(Window->AverageMenu);
    // Here too the index equals the setting, so 4 checks the fifth item.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Window->AverageMenu->Items()->Items(i)->Checked(), i == 4) << i;
}

// Supplies a hint and a menu suffix with known wording; other offsets keep the texts of the base
// class.
class ViewHintTexts : public SpectrumTexts {
public:
    std::string AppText(int32_t offset) const override {
        switch (offset) {
        case 21157:
            return "Full|Full view Ch# (menu)";
        case 20158:
            return " (menu)";
        default:
            return SpectrumTexts::AppText(offset);
        }
    }
};

TEST_F(SpectrumCommands, ViewPopupCaptionsFromTheHints) {
    ViewHintTexts texts;
    InstallTestTextSource(&texts);
    MakeFour();
    Window->RefreshSpectrumPopupMenus();
    // The caption is the part after the bar, without the " (menu)" suffix and with "#" replaced by
    // 1.
    EXPECT_EQ(MenuItemAt(Window->VertViewMenu, {0})->Caption(), "Full view Ch1");
    // The local texts object ends with this test, so the fixture's source is put back before the
    // pointer would dangle.
    InstallTestTextSource(&Texts);
}

} // namespace
