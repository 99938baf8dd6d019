// The oscilloscope window as a form: creation, activation, layout, simple
// mode, menus and hints, on the real driver with 1, 2 or 4 channels.
#include "components/readout.h"
#include "components/scrolbar.h"
#include "components/trigpos.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "core/marker_texts.h"
#include "instruments/files/autodsk.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "menucore/menucore.h"
#include "platform/messages.h"
#include "platform/support_core.h"

#include "counting_kx520.h"
#include "driver/adkx520.h"

#include <memory>

#include <QWidget>
#include <QWindow>

namespace kardeno::test {
namespace {

// Counts the driver's polling switches.

// Records the menu commands the window forwards.
class RecordingScope : public TScope {
public:
    using TScope::TScope;
    // Both overrides keep the sender instead of running the command, so a test can see which menu
    // item was forwarded without starting a measurement. The pointers are not owned and are good
    // only as long as the window's menus exist.
    void MeasureMenuItemClick(TObject* Sender) override { Measure.push_back(Sender); }
    void AverageMenuClick(TObject* Sender) override { Average.push_back(Sender); }
    std::vector<TObject*> Measure;
    std::vector<TObject*> Average;
};

// Builds the surroundings the window expects: launcher services, a counting driver, a text source
// and the global menu context. No window exists after SetUp; a test calls Make once it knows the
// channel count.
class ScopeFormTest : public CoreFixture {
protected:
    // The base runs first because the language texts need TempDir. The same driver goes into the
    // services and into MenuContext, so the window meets one driver whichever way it reaches it.
    void SetUp() override {
        CoreFixture::SetUp();
        Services = std::make_unique<TFakeLauncherServices>();
        Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
        Services->bStartingUp = false;
        Services->TransButton = new TSpeedButton(nullptr);
        // A speed button stays down only if it belongs to a group, and a button alone in its group
        // can be released only when all may be up. A test presses and releases this one to play a
        // running recorder.
        Services->TransButton->SetGroupIndex(1);
        Services->TransButton->SetAllowAllUp(true);
        InstallTestTextSource(&Texts);
        Driver = new CountingKX520(nullptr);
        Driver->wSerialNumber = 1234;
        Services->Hardware = Driver;
        MenuContext = TMenuContext{};
        MenuContext.Main = Services.get();
        MenuContext.Hardware = Driver;
    }
    // The order matters: the window goes first, while the driver, services and texts it may use
    // still exist. MenuContext is then emptied so it keeps no pointers to freed objects, and the
    // text source is removed before the Texts member it points to is destroyed.
    void TearDown() override {
        if (Window) Window->Free();
        if (AutoDiskDlg) FreeAndNil(AutoDiskDlg);
        Driver->Free();
        Services->TransButton->Free();
        MenuContext = TMenuContext{};
        InstallTestTextSource(nullptr);
        Services.reset();
        CoreFixture::TearDown();
    }
    // The window made as the program makes it (its creation handler runs).
    void Make(int channels) {
        // The channel count is set in the driver and in the global before the window is created,
        // because the creation handler already depends on it. Make does not free an earlier
        // window, so a test that calls it twice has to free the first one itself.
        Driver->nChannels = uint16_t(channels);
        wInstrumentChannels = uint16_t(channels);
        Window = Create<RecordingScope>(nullptr);
        MenuContext.Scope = Window;
    }
    TSettings& Setting() { return *Services->Setting; }
    TApplicationSettings& App() { return *Services->asApplicationSetting; }
    // Reads the driver's own timer, so it shows the real state after any number of stops and
    // starts. Driver->Stops counts the stops instead, and reveals a stop that was followed by a
    // restart.
    bool Polling() const { return Driver->PollTimer->Enabled(); }

    std::unique_ptr<TFakeLauncherServices> Services;
    // Three offsets have readable texts; others come back as "a" and the offset, as in "a6703".
    // The # in two of them is where the window puts a channel or reference number.
    TMarkerTexts Texts{{{627, "Scope T"}, {24376, "Reference #"}, {20713, "Gain #"}}};
    // Raw pointers freed by hand in TearDown. A test that frees the window earlier must set Window
    // to nullptr, or it would be freed twice.
    CountingKX520* Driver = nullptr;
    RecordingScope* Window = nullptr;
};

// ------------------------------------------------------------ creation

TEST_F(ScopeFormTest, CreationSetsStateTablesAndValuesWindow) {
    // Both instrument sizes run in one test because the bar height and the trigger menu of channel
    // 3 depend on the count, while the other starting values have to be the same.
    for (int channels : {2, 4}) {
        Make(channels);
        TScope& w = *Window;
        EXPECT_EQ(w.ButtonBar->Height(), channels == 4 ? 47 : 25) << channels;
        EXPECT_EQ(w.Display->TrigPopupMenu(3), channels == 4 ? w.TriggerMenu : nullptr);
        for (int ch = 1; ch <= 4; ++ch) {
            EXPECT_EQ(w.AutoBtns[ch]->Tag(), ch);
            EXPECT_EQ(w.InvertBtns[ch]->Tag(), ch);
            EXPECT_EQ(w.FullViewBtns[ch]->Tag(), 1);
            EXPECT_EQ(w.FindComponent("Ch" + std::to_string(ch) + "AutoBtn"), w.AutoBtns[ch]);
            EXPECT_FALSE(w.ProbeGainBtns[ch]->Visible());
            // Axes and unit labels wait for the channel to be measured.
            EXPECT_FALSE(w.Display->VerticalAxis(ch)->Visible());
        }
        EXPECT_EQ(Setting().ScopeCursors()[1], (TCursorPositions{600, 900, 2.0, 2.0}));
        EXPECT_EQ(Setting().ScopeCursors()[2], (TCursorPositions{600, 900, 2.0, -2.0}));
        EXPECT_DOUBLE_EQ(w.View.rUserHorGain, 2.0);
        EXPECT_DOUBLE_EQ(w.View.rUserPreTrigValue, 50.0);
        EXPECT_EQ(w.View.lUserHorOffset, 500);
        EXPECT_EQ(w.View.nZoomHistoryIndex, 0);
        EXPECT_EQ(w.TimebaseFullViewButton->Tag(), 3);
        EXPECT_EQ(w.InterpolationButton->Tag(), itLinear);
        EXPECT_EQ(w.ValuesWindow->Tag(), 1);
        // The prefix is made of two marker texts, offsets 6442 and 34699 joined. The caption in
        // the next check is built the same way, from text 627, "Scope T", and offset 34810.
        EXPECT_EQ(w.ValuesWindow->SectionPrefix, SanitiseSectionPrefix("a6442a34699", ""));
        EXPECT_EQ(w.ValuesWindow->Caption(), "Scope Ta34810");
        EXPECT_TRUE(w.bColorsChanged);
        // Creation leaves the menus unbuilt, which is why tests that look at menu items call
        // BuildMenus first. The colour flag stays set until the first activation clears it.
        EXPECT_FALSE(w.bMenusBuilt);
        EXPECT_FALSE(w.MRVBtnBar->Visible());
        EXPECT_FALSE(w.Timer1->Enabled());
        EXPECT_EQ(w.AutoBtns[1]->Caption(), "a6703");
        EXPECT_EQ(w.FullViewBtns[1]->Caption(), "");
        Window->Free();
        Window = nullptr;
    }
}

// The values window floats above the oscilloscope only: a window that stays
// on top of everything would hide the buttons of a modal dialog (Open, Save
// image) opened while it shows.
TEST_F(ScopeFormTest, ValuesWindowIsAToolWindowOfTheOscilloscope) {
    Make(2);
    // The oscilloscope is shown first so that its native window exists by the time the values
    // window is attached to it. Qt returns a null windowHandle for a widget that has no native
    // window yet.
    Window->Show();
    TForm* values = Window->ValuesWindow;
    values->Show();
    const Qt::WindowFlags flags = values->Widget()->windowFlags();
    // The window types in Qt share bits, and Tool contains those of Window, Popup and Dialog.
    // Testing the Tool bits alone would accept other types too, so the type is masked out and
    // compared as a whole.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
    // Asserted and not merely expected, because the next check calls through this handle. The
    // transient parent is what keeps the values window above the oscilloscope without raising it
    // above other windows.
    ASSERT_NE(values->Widget()->windowHandle(), nullptr);
    EXPECT_EQ(values->Widget()->windowHandle()->transientParent(),
              Window->Widget()->windowHandle());
    values->Hide();
    Window->Hide();
}

TEST_F(ScopeFormTest, OneChannelHidesTheOtherChannelsAtCreationAndFirstActivation) {
    Make(1);
    TScope& w = *Window;
    // Creation alone has to hide these controls, before any activation or layout has run. Unit
    // labels lose their popup menu, so a right click cannot reach the settings of a channel the
    // instrument does not have.
    for (int ch = 2; ch <= 4; ++ch) {
        EXPECT_FALSE(w.AutoBtns[ch]->Visible()) << ch;
        EXPECT_FALSE(w.InvertBtns[ch]->Visible()) << ch;
        EXPECT_FALSE(w.CouplingBtns[ch]->Visible()) << ch;
        EXPECT_FALSE(w.FullViewBtns[ch]->Visible()) << ch;
        EXPECT_FALSE(w.ShowButtons[ch]->Visible()) << ch;
        EXPECT_FALSE(w.Display->TrigSymbol(ch)->Visible()) << ch;
        EXPECT_EQ(w.UnitLabels[ch]->PopupMenu(), nullptr) << ch;
        EXPECT_FALSE(w.RefButtons[ch]->Visible()) << ch;
    }
    EXPECT_FALSE(w.MathButton->Visible());
    EXPECT_FALSE(w.ReadoutBar->SlotLabel(2)->Visible());
    EXPECT_FALSE(w.ReadoutBar->SlotLabel(3)->Visible());

    // The items must exist before the activation, since that is where the channel rules are
    // applied to them. The loop walks the list from ScopeMenuItemsHiddenByChannels, so a path that
    // leads to no item fails here as a null pointer.
    w.BuildMenus();
    w.FormActivate(&w);
    for (const TScopeMenuPath& item : ScopeMenuItemsHiddenByChannels(1)) {
        TMenuItem* m = FindScopeMenuItem(w, item);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->Visible());
    }
    EXPECT_FALSE(MenuItemAt(w.MainMenu, {smMath})->Visible());
    EXPECT_FALSE(MenuItemAt(w.MainMenu, {3})->Visible());
    EXPECT_TRUE(MenuItemAt(w.MainMenu, {smChannel1})->Visible());
}

// ------------------------------------------------------------ activation

TEST_F(ScopeFormTest, FirstActivationPlacesAndPollsLaterOnesOnlyRefresh) {
    Make(2);
    TScope& w = *Window;
    w.BuildMenus();
    TWindowPlacementRec& place = App().ScopePlacement();
    // A saved placement with normal bounds of 700 by 500 at 30, 40 and state 2, which stands for
    // maximized. The window has to end up maximized and still remember those bounds for a later
    // restore.
    place = {30, 40, 700, 500, 2, false, true};
    Setting().SetbScopeAutoStart(true);
    AutoDiskDlg = Create<TAutoDiskDlg>(nullptr);

    w.FormActivate(&w);
    EXPECT_TRUE(w.bSetupRan);
    EXPECT_EQ(w.WindowState(), wsMaximized);
    EXPECT_EQ(w.NormalBounds(), Bounds(30, 40, 700, 500));
    EXPECT_FALSE(place.bNotApplied);
    EXPECT_FALSE(w.bColorsChanged);
    EXPECT_TRUE(Polling());
    EXPECT_TRUE(AutoDiskDlg->bAutoDiskInit);
    // The automatic start goes through the menu handler with item {1, 15} as sender, as if the
    // user had chosen it. The recording override catches it, so no measurement begins.
    ASSERT_EQ(Window->Measure.size(), 1u);
    EXPECT_EQ(Window->Measure[0], MenuItemAt(w.MainMenu, {1, 15}));
    EXPECT_EQ(Setting().dtActiveDevice(), dtScope);

    // Unchanged settings: no placement, no polling stop, no automatic start.
    w.SetWindowState(wsNormal);
    w.SetNormalBounds(Bounds(5, 5, 700, 500));
    const int stops = Driver->Stops;
    w.FormActivate(&w);
    EXPECT_FALSE(w.bSetupRan);
    EXPECT_EQ(Driver->Stops, stops);
    EXPECT_EQ(w.WindowState(), wsNormal);
    EXPECT_EQ(w.NormalBounds(), Bounds(5, 5, 700, 500));
    EXPECT_EQ(Window->Measure.size(), 1u);
    EXPECT_TRUE(Polling());
}

TEST_F(ScopeFormTest, DeactivateHideAndCloseGoToValuesWindowAndLauncher) {
    Make(2);
    TScope& w = *Window;
    // Losing the focus must not close the values window, or it would vanish whenever the user
    // clicked elsewhere. It goes only when the oscilloscope is minimized, and the hint text is
    // empty afterwards as well.
    w.ValuesWindow->Show();
    w.FormDeactivate(&w);
    EXPECT_TRUE(w.ValuesWindow->Visible());
    w.HintBar->SetCaption("hint");
    w.SetWindowState(wsMinimized);
    w.FormDeactivate(&w);
    EXPECT_FALSE(w.ValuesWindow->Visible());
    EXPECT_EQ(w.HintBar->Caption(), "");

    // Clears what the steps above may have recorded, so the comparison covers FormClose alone. The
    // order of the two calls is checked too.
    Services->Calls.clear();
    TCloseAction action = caHide;
    w.FormClose(&w, action);
    // The close box hands the closing to the launcher, which runs what its
    // button runs when it goes up.
    EXPECT_EQ(Services->Calls,
              (std::vector<std::string>{"InstrumentWindowClosed(1)", "ShowWhenNoInstrumentOpen"}));
}

// ------------------------------------------------------------ layout

TEST_F(ScopeFormTest, LayoutPlacesTwoChannelToolBarAndBars) {
    Make(2);
    TScope& w = *Window;
    Setting().SetmMeasureMode(mCh12);
    w.SetClientWidth(800);
    w.SetClientHeight(600);
    // The axes start hidden and the channel groups follow them, so both are switched on before the
    // layout runs. FormResize is then called directly, and the test need not wait for a resize
    // event.
    w.Display->VerticalAxis(1)->SetVisible(true);
    w.Display->VerticalAxis(2)->SetVisible(true);
    w.FormResize(&w);
    // The expected places hold only if axis 2 stands right of the graph, which puts channel 2's
    // group at the right end. If the real display arranged its axes otherwise, the test stops here
    // and spares a long list of failures.
    ASSERT_GT(w.Display->VerticalAxis(2)->Left(), w.Display->GraphDisplay->Left());

    // The same numbers as in the test of the plain layout function for 800 by 600 and two
    // channels. Here they are read from the real controls, which shows that each result reaches
    // the right button.
    const std::pair<TControl*, int> lefts[] = {
        {w.AutoBtns[1], 2},       {w.InvertBtns[1], 49},        {w.CouplingBtns[1], 69},
        {w.FullViewBtns[1], 89},  {w.AutoBtns[2], 749},         {w.InvertBtns[2], 729},
        {w.CouplingBtns[2], 709}, {w.FullViewBtns[2], 689},     {w.CommentButton, 212},
        {w.HoldRunButton, 236},   {w.OneShotButton, 256},       {w.TimebaseFullViewButton, 280},
        {w.TriggerButton, 304},   {w.CopyToRefButton, 326},     {w.RefButtons[1], 346},
        {w.RefButtons[2], 364},   {w.ReadWavButton, 382},       {w.SaveWavButton, 402},
        {w.MathButton, 426},      {w.ZoomButton, 450},          {w.PrintButton, 474},
        {w.EnvelopeButton, 498},  {w.InterpolationButton, 518}, {w.AverageButton, 538},
        {w.AutoSetupButton, 562}};
    for (const auto& [control, left] : lefts)
        EXPECT_EQ(control->Left(), left) << control->Name();
    EXPECT_FALSE(MenuItemAt(w.MainMenu, {4})->Visible());
    EXPECT_FALSE(MenuItemAt(w.MainMenu, {5})->Visible());

    // Bars: hint bar at the bottom, the scroll-bar panel above it, the
    // display between the read-out and the panel.
    EXPECT_EQ(w.HintBar->Top(), 600 - w.HintBar->Height());
    EXPECT_EQ(w.ScrollBarPanel->Top(), w.HintBar->Top() - w.ScrollBarPanel->Height());
    EXPECT_EQ(w.Display->Height(), 600 - 19 - 35 - 33 - 25);
    EXPECT_EQ(w.ReadoutBar->Left(), w.Display->GraphDisplay->Left());
    EXPECT_EQ(w.ReadoutBar->Width(), w.Display->GraphDisplay->Width());
    EXPECT_EQ(w.SizableScrollBar1->Left(), w.Display->GraphDisplay->Left() - 16 + 1);
    EXPECT_EQ(w.TriggerPosBar1->Left(), w.SizableScrollBar1->Left() - 2);
    EXPECT_EQ(w.MinClientWidth, 641);
    EXPECT_EQ(w.MinClientHeight, 247);
    // The constraint applies to the whole window, while the minimum is worked out for the client
    // area. The frame, Width - ClientWidth, therefore has to be added to 641.
    EXPECT_EQ(w.Constraints().MinWidth, w.Width() - w.ClientWidth() + 641);

    // Below the minimum the constraints win and the layout follows them.
    w.SetClientWidth(500);
    EXPECT_EQ(w.ClientWidth(), 641);
    EXPECT_EQ(w.HintBar->Width(), 641);
    EXPECT_EQ(w.AutoBtns[2]->Left(), 641 - 48 - 3);
}

TEST_F(ScopeFormTest, LayoutKeepsPollingOffWhileRecorderRunsAndDoesNothingAfterExit) {
    Make(2);
    TScope& w = *Window;
    w.FormResize(&w);
    EXPECT_TRUE(Polling());
    // The layout stops the polling while it works and normally starts it again. With the recorder
    // button down it leaves it off, because the recorder runs the driver itself and a second
    // reader would get in its way.
    Services->TransButton->SetDown(true);
    w.FormResize(&w);
    EXPECT_FALSE(Polling());

    // The button is released so that it cannot be the reason for polling staying off. The stop
    // count is taken before the width changes, so it covers a layout started by the change as well
    // as the direct call. While exiting, neither may touch the driver.
    Services->TransButton->SetDown(false);
    Services->bExiting = true;
    const int stops = Driver->Stops;
    w.SetClientWidth(900);
    w.FormResize(&w);
    EXPECT_EQ(Driver->Stops, stops);
    EXPECT_FALSE(Polling());
}

// ------------------------------------------------------------ simple mode

TEST_F(ScopeFormTest, SimpleModeShowsProbesHidesExtrasAndRebuildsOnlyOnChange) {
    Make(2);
    TScope& w = *Window;
    w.BuildMenus();
    App().SetbSimpleMode(true);
    // Building the menus may have recorded calls, so the list is emptied first. Afterwards it must
    // hold one FillMenuContents, which means the switch refills the menus once and not for each
    // control.
    Services->Calls.clear();
    w.ApplyScopeSimpleMode(true);
    EXPECT_TRUE(w.ProbeGainBtns[1]->Visible());
    EXPECT_TRUE(w.ProbeGainBtns[2]->Visible());
    EXPECT_FALSE(w.ProbeGainBtns[3]->Visible());
    EXPECT_FALSE(w.RefButtons[3]->Visible());
    EXPECT_FALSE(w.RefButtons[4]->Visible());
    EXPECT_FALSE(w.RefButtons[1]->Visible());
    EXPECT_FALSE(w.ScrollBarPanel->Visible());
    EXPECT_FALSE(w.ZoomButton->Visible());
    EXPECT_TRUE(w.MathButton->Visible());
    EXPECT_FALSE(MenuItemAt(w.MainMenu, {smTimebase, 1})->Visible());
    EXPECT_FALSE(MenuItemAt(w.HorizontalMenu, {9})->Visible());
    EXPECT_EQ(Services->Calls, std::vector<std::string>{"FillMenuContents"});
    // The display reaches down to the hint bar.
    EXPECT_EQ(w.Display->Top() + w.Display->Height(), w.HintBar->Top());
    // The probe buttons stand beside the full-view buttons.
    EXPECT_EQ(w.ProbeGainBtns[1]->Left(), w.FullViewBtns[1]->Left() + 21 - 1);

    // The mode is already on, so nothing is refilled. Repeated calls with the same value are
    // therefore cheap.
    Services->Calls.clear();
    w.ApplyScopeSimpleMode(true);
    EXPECT_TRUE(Services->Calls.empty());

    App().SetbSimpleMode(false);
    w.ApplyScopeSimpleMode(false);
    EXPECT_TRUE(w.ScrollBarPanel->Visible());
    EXPECT_FALSE(w.ProbeGainBtns[1]->Visible());
    EXPECT_TRUE(MenuItemAt(w.MainMenu, {smReference})->Visible());

    // The edition's simple mode keeps the reference menu hidden.
    App().SetbMRVSimpleMode(true);
    w.ApplyScopeSimpleMode(false);
    EXPECT_FALSE(MenuItemAt(w.MainMenu, {smReference})->Visible());
}

TEST_F(ScopeFormTest, ThreeChannelsKeepTheThirdProbeButtonHidden) {
    // The window is switched here without its menus having been built, so the change of mode must
    // also cope with menus that are still empty.
    Make(3);
    Window->ApplyScopeSimpleMode(true);
    EXPECT_TRUE(Window->ProbeGainBtns[2]->Visible());
    EXPECT_FALSE(Window->ProbeGainBtns[3]->Visible());
}

// ------------------------------------------------------------ menus, hints, keys

TEST_F(ScopeFormTest, AveragePopupCopiesTheBarsAveragingItemsOnce) {
    Make(2);
    TScope& w = *Window;
    // The popup is filled with copies of the bar's items. Building twice shows that the old copies
    // are replaced: if they were added to, the second round would count 40 and not 20.
    for (int build = 1; build <= 2; ++build) {
        w.BuildMenus();
        TMenuItem* bar = MenuItemAt(w.MainMenu, {1, 13});
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(w.AverageMenu->Items()->Count(), 20) << build;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(w.AverageMenu->Items()->Items(i)->Caption(), bar->Items(i)->Caption());
    }
    // Items counts from 0. The click must arrive with the popup's own copy as sender and not the
    // bar's item, so the handler has to work with an item from either menu.
    TMenuItem* fifth = w.AverageMenu->Items()->Items(5);
    fifth->Click();
    ASSERT_EQ(Window->Average.size(), 1u);
    EXPECT_EQ(Window->Average[0], fifth);

    Setting().SetnAveragingNumber(3);
    // Item 0 is checked by hand to stand for a stale mark. Opening the popup has to clear it and
    // check the item whose index equals the averaging number, here 3.
    w.AverageMenu->Items()->Items(0)->SetChecked(true);
    w.AverageMenuPopup(w.AverageMenu);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(w.AverageMenu->Items()->Items(i)->Checked(), i == 3) << i;
}

TEST_F(ScopeFormTest, HintsUndoCaptionAndDialogCode) {
    Make(2);
    TScope& w = *Window;
    w.FillMenus();
    EXPECT_EQ(w.Undo1->Caption(), "m8251");
    // Both marker texts are short, so nothing is cut here; the cut at 220 is tested with the plain
    // function. This check shows that the joined text reaches the button.
    EXPECT_EQ(w.AverageButton->Hint(), JoinCut("a27151", "a20158", 220));
    EXPECT_EQ(w.RefButtons[3]->Hint(), "Reference 3");
    for (int n = 1; n <= 4; ++n) {
        // The axes carry hint texts for their parts but have the hint of the control as a whole
        // switched off. The number replaces the # in the marker text, as in "Gain 2".
        EXPECT_FALSE(w.Display->VerticalAxis(n)->ShowHint()) << n;
        EXPECT_EQ(w.Display->VerticalAxis(n)->hGainAdjustHint(), "Gain " + std::to_string(n));
    }
    // By default arrow keys in a dialog-like window move the focus. Answering this message with
    // DLGC_WANTARROWS asks for them to be delivered to the window instead.
    EXPECT_TRUE(w.Perform(WM_GETDLGCODE) & DLGC_WANTARROWS);
}

TEST_F(ScopeFormTest, MenuOpeningRefreshesTheBarsMarksFirst) {
    Make(2);
    TScope& w = *Window;
    w.BuildMenus();
    TMenuItem* settings = MenuItemAt(w.MainMenu, {smSettings});
    TMenuItem* riseTime = MenuItemAt(w.MainMenu, {smSettings, 2});
    ASSERT_NE(riseTime, nullptr);
    // Going from true to false and back shows that the mark is both set and cleared. The setting
    // is changed behind the menu's back, and the message sent when a submenu opens, carrying that
    // submenu's handle, is what brings the mark up to date.
    for (bool shown : {true, false, true}) {
        Setting().SetbScopeShowRiseTime(shown);
        w.Perform(WM_INITMENUPOPUP, WPARAM(settings->Handle()));
        EXPECT_EQ(riseTime->Checked(), shown);
    }
}

TEST_F(ScopeFormTest, UndoPopupFromTheZoomButtonFollowsTheHistory) {
    Make(2);
    TScope& w = *Window;
    // The popup serves more than one control, and its component tells the handler where it was
    // opened. For the zoom button the undo item follows the zoom history: index 0 means there is
    // nothing to go back to, so it is disabled, and at 2 it is enabled.
    w.UndoZoomMenu->SetPopupComponent(w.ZoomButton);
    w.View.nZoomHistoryIndex = 0;
    w.UndoZoomMenuPopup(w.UndoZoomMenu);
    EXPECT_FALSE(w.Undo1->Enabled());
    w.View.nZoomHistoryIndex = 2;
    w.UndoZoomMenuPopup(w.UndoZoomMenu);
    EXPECT_TRUE(w.Undo1->Enabled());
}

} // namespace
} // namespace kardeno::test
