/*
 * Gives the menu tests a complete set of instrument windows around a test driver and checks which
 * handler a menu click reaches. The fixture's Start makes the driver and the windows and publishes
 * them in the global MenuContext; FillTables derives the value tables from that driver, and
 * StartUp runs both and then builds the menus. Clicks and the operations they cause land in two
 * global lists that run in parallel, one of names and one of senders. TearDown takes the globals
 * back before the fixture's members die.
 */
#include "support_menus.h"

#include "core/menutables.h"
#include "platform/application.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kardeno::test {

// Entry i of one list belongs to entry i of the other, so both are pushed to and cleared together.
std::vector<std::string> MenuLog;
std::vector<TObject*> MenuLogSenders;

// The driver's own method is not called, so the log entry is all that happens. The null sender
// keeps the two lists equally long.
void TMenuTestDriver::StartMeasuring() {
    MenuLog.push_back("Driver.StartMeasuring");
    MenuLogSenders.push_back(nullptr);
}

void TMenuTestDriver::StopMeasuring() {
    MenuLog.push_back("Driver.StopMeasuring");
    MenuLogSenders.push_back(nullptr);
}

void RecordMenuEvent(const std::string& name, TObject* sender) {
    MenuLog.push_back(name);
    MenuLogSenders.push_back(sender);
}

void ExpectClicksReach(const std::vector<TClickCase>& cases, const std::string& prefix) {
    for (const TClickCase& c : cases) {
        // Checked before Caption() uses the item. A failed ASSERT leaves this function only: the
        // remaining cases are skipped, but the calling test goes on.
        ASSERT_NE(c.Item, nullptr) << (c.Handler ? c.Handler : "no handler");
        SCOPED_TRACE(c.Item->Caption());
        // Cleared for each case, so that entry 0 belongs to this click. Whatever a test logged
        // earlier is lost here.
        MenuLog.clear();
        MenuLogSenders.clear();
        c.Item->Click();
        if (!c.Handler) {
            EXPECT_TRUE(MenuLog.empty());
            continue;
        }
        // The handler comes first; its command may log more.
        ASSERT_FALSE(MenuLog.empty()) << c.Handler;
        EXPECT_EQ(MenuLog[0], prefix + c.Handler);
        EXPECT_EQ(MenuLogSenders[0], c.Item) << c.Handler;
    }
}

void ExpectClicksReach(const TMenuItem* root, const std::vector<TClickPathCase>& cases) {
    // All paths are resolved before the first click, so the items must outlive the clicks of the
    // cases before them.
    std::vector<TClickCase> items;
    for (const TClickPathCase& c : cases)
        items.push_back({MenuItemAt(root, std::span<const int>(c.Path)), c.Handler});
    ExpectClicksReach(items);
}

void TRecordingTrans::UpdateCaption(bool withName, const std::string& fileName) {
    // The std::string around the flag makes the + a string operation. A call with true and "a"
    // logs Trans.UpdateCaption(1,a).
    RecordMenuEvent(
        "Trans.UpdateCaption(" + std::string(withName ? "1" : "0") + "," + fileName + ")", nullptr);
}

void TRecordingTrans::SetStartMoment(TDateTime moment) {
    RecordMenuEvent("Trans.SetStartMoment(" + std::to_string(moment) + ")", nullptr);
}

void TRecordingScope::Record(const std::string& name, TObject* sender) {
    MenuLog.push_back("Scope." + name);
    MenuLogSenders.push_back(sender);
}

void TRecordingScope::UpdateCaption(bool withName, const std::string& fileName) {
    MenuLog.push_back("Scope.UpdateCaption(" + std::string(withName ? "1" : "0") + "," + fileName +
                      ")");
    MenuLogSenders.push_back(nullptr);
}

void MenuFixture::SetUp() {
    // The base comes first because the language texts below are built on its TempDir.
    CoreFixture::SetUp();
    MenuLog.clear();
    MenuLogSenders.clear();
    Services = std::make_unique<TFakeLauncherServices>();
    Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
    // The text source is a pointer to a member of this fixture, so TearDown has to uninstall it.
    InstallTestTextSource(&Markers);
}

void MenuFixture::TearDown() {
    // The list needs its type spelled out because the four pointers have different classes.
    // Windows are null when the test never called Start.
    for (TForm* window :
         std::initializer_list<TForm*>{ScopeWindow, VoltWindow, SpectrumWindow, TransWindow})
        if (window) window->Free();
    ScopeWindow = nullptr;
    VoltWindow = nullptr;
    SpectrumWindow = nullptr;
    TransWindow = nullptr;
    if (Driver) {
        // These two entries may point into FExtraChannels, which the fixture owns, so the driver
        // is freed without them.
        Driver->ChannelData[3] = nullptr;
        Driver->ChannelData[4] = nullptr;
        Driver->Free();
        Driver = nullptr;
    }
    // The context holds raw pointers and a lambda that captures this fixture; neither may survive
    // into the next test.
    MenuContext = TMenuContext{};
    InstallTestTextSource(nullptr);
    Services.reset();
    CoreFixture::TearDown();
}

void MenuFixture::Start(const TDriverSetup& setup) {
    // Call Start once per test: a second call would overwrite the pointers that TearDown frees.
    Driver = new TMenuTestDriver(nullptr);
    Driver->nChannels = setup.Channels;
    Driver->bHasDCLevel = setup.bHasDCLevel;
    Driver->bHasAndOrTrigger = setup.bHasAndOrTrigger;
    Driver->bHasXorTrigger = setup.bHasXorTrigger;
    Driver->bHasWindowTrigger = setup.bHasWindowTrigger;
    Driver->bHasPxiTrigger = setup.bHasPxiTrigger;
    Driver->NumberOfRanges = setup.NumberOfRanges;
    Driver->lMaxRecordLength = setup.lMaxRecordLength;
    Driver->rMaxSampleFreq = setup.rMaxSampleFreq;
    Driver->bDoubleRate = setup.bDoubleRate;
    if (setup.Channels > 2) {
        for (int i = 0; i < 2; ++i) {
            // Channels 3 and 4 get buffers from the fixture, at indices 3 and 4 of ChannelData.
            FExtraChannels[i].assign(SampleBufferWords, 0x8000);
            Driver->ChannelData[i + 3] = FExtraChannels[i].data();
        }
    }
    Services->Hardware = Driver;
    wInstrumentChannels = setup.Channels;

    MenuContext = TMenuContext{};
    // Services and driver are entered before the windows are made, so code that runs during their
    // construction already finds them.
    MenuContext.Main = Services.get();
    MenuContext.Hardware = Driver;
    ScopeWindow = new TRecordingScope(nullptr);
    VoltWindow = new TRecordingVoltMeter(nullptr);
    SpectrumWindow = new TRecordingSpectrum(nullptr);
    TransWindow = new TRecordingTrans(nullptr);
    MenuContext.Scope = ScopeWindow;
    MenuContext.VoltMeter = VoltWindow;
    MenuContext.Spectrum = SpectrumWindow;
    MenuContext.Trans = TransWindow;
    MenuContext.ShowDialog = [this](TMenuDialogRequest& request) {
        // The copy is taken before an answer changes the request, so tests see the values the menu
        // code proposed.
        DialogRequests.push_back(request);
        if (DialogAnswers.empty()) return false;
        TDialogAnswer answer = DialogAnswers.front();
        // The answer leaves the queue before its Fill runs, so a Fill that queues further answers
        // does no harm.
        DialogAnswers.pop_front();
        if (answer.Fill) answer.Fill(request);
        return answer.bOk;
    };
}

void MenuFixture::FillTables(const std::function<void(TMenuTables&)>& adjust) {
    TDriverCapabilities caps;
    // Needs the driver from Start. A top of 50e6 offers 50e6, 25e6 and 10e6; double rate puts
    // 100e6 in front.
    const Extended top = Driver->rMaxSampleFreq;
    if (Driver->bDoubleRate) caps.TopSampleFrequencies.push_back(2 * top);
    for (Extended f : {top, top / 2, top / 5})
        caps.TopSampleFrequencies.push_back(f);
    caps.HighestSampleIndex = std::clamp<int32_t>(Driver->lMaxRecordLength, 0, 132000);
    // The ranges start at index 3. Ten ranges give 3 to 12, two give 3 and 4, and the clamp keeps
    // at least one and at most ten.
    for (int r = 3; r <= std::clamp(Driver->NumberOfRanges + 2, 3, 12); ++r)
        caps.Ranges.push_back(Driver->rInputRanges[r]);
    caps.InterfaceName = "USB";
    kardeno::FillMenuContents(Services->MenuTables, caps, *Services->Setting,
                              Services->asApplicationSetting->bSimpleMode(), *Services->Texts);
    if (adjust) adjust(Services->MenuTables);
}

void MenuFixture::StartUp(const TDriverSetup& setup,
                          const std::function<void(TMenuTables&)>& adjust) {
    Start(setup);
    // The tables must be filled before the windows build their menus, and adjust has to act before
    // that as well.
    FillTables(adjust);
    ScopeWindow->FillMenus();
    ScopeWindow->BuildMenus();
    ScopeWindow->ApplyLanguageMenus();
    TransWindow->BuildMenus();
    TransWindow->ApplyLanguageMenus();
    SpectrumWindow->BuildSpectrumPopupMenus();
    SpectrumWindow->RefreshSpectrumPopupMenus();
    VoltWindow->ApplyLanguage();
}

TMenuItem* MenuFixture::Bar(std::initializer_list<int> path) const {
    return MenuItemAt(ScopeWindow->MainMenu, path);
}

TMenuItem* MenuFixture::SpectrumBar(std::initializer_list<int> path) const {
    return MenuItemAt(SpectrumWindow->MainMenu, path);
}

TMenuItem* MenuFixture::TransBar(std::initializer_list<int> path) const {
    return MenuItemAt(TransWindow->MainMenu, path);
}

TMenuItem* MenuFixture::VoltBar(std::initializer_list<int> path) const {
    return MenuItemAt(VoltWindow->MainMenu, path);
}

} // namespace kardeno::test
