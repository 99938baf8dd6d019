/*
 * Test doubles for the launcher plus the fixtures that build and drive it. The overrides write
 * their names into one shared log, so a test can check the order of calls across the driver and
 * the windows; the driver's setters then pass the call on to the real driver, while the window
 * overrides replace the real work. A configuration placed in a static member decides which driver
 * the main window creates, so it has to be set before that window is made. The fixtures prepare a
 * program directory, an ini file and a command line, then move a manual clock and pump messages to
 * make the program run.
 */
#include "support_launcher.h"

#include "dialogs/memodlg.h"
#include "driver/checkpp.h"
#include "driverdlg/caldlg.h"
#include "launcher/launchbackend.h"
#include "launcher/programforms.h"
#include "menucore/menucore.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"
#include "platform/usbdevice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kardeno::test {

std::vector<std::string> CallLog;
TInstrumentConfig TTestMainWindow::NextConfig;

namespace {

void Log(const std::string& s) {
    CallLog.push_back(s);
}

std::string Ch(int ch) {
    return "(" + std::to_string(ch) + ")";
}

// Goes two levels up from the running executable and then into bin, so /b/tests/prog gives
// /b/bin/lang001.dll. It relies on the Linux /proc link, and read_symlink throws if that cannot be
// read.
std::filesystem::path EnglishModule() {
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return exe.parent_path().parent_path() / "bin" / "lang001.dll";
}

} // namespace

std::string EnglishModulePath() {
    return EnglishModule().string();
}

// ------------------------------------------------------------ driver

TTestKX520::TTestKX520(TComponent* AOwner, const TInstrumentConfig& config) : TKX520(AOwner) {
    // The configuration is captured by value because the hook runs long after the constructor's
    // reference may have gone. The count rises before the Found check, so failed searches count
    // too; a hook that a test puts in its place has to do its own counting.
    SearchHook = [this, config](TKX520& hw) {
        ++SearchCount;
        if (!config.Found) return false;
        hw.bInstrumentFound = true;
        hw.byConnection = config.Connection;
        hw.sInterface = config.Interface;
        hw.wSerialNumber = config.Serial;
        hw.nChannels = config.Channels;
        hw.nResolution = config.Resolution;
        hw.bGeneratorPresent = config.Generator;
        hw.bGeneratorEnabled = config.Generator;
        return true;
    };
}

bool TTestKX520::SearchInstrument() {
    const bool found = SearchHook ? SearchHook(*this) : false;
    // Set again from the hook's result, so a hook that returns false leaves the flag false even if
    // it had set it. The caller receives what CompleteSearch makes of the result.
    bInstrumentFound = found;
    return CompleteSearch(found);
}

void TTestKX520::BeginUpdate() {
    Log("BeginUpdate");
    // Changed before the base call, so code that the base runs already sees the new state;
    // EndUpdate clears it in the same order.
    bInUpdate = true;
    TKX520::BeginUpdate();
}

void TTestKX520::EndUpdate() {
    Log("EndUpdate");
    bInUpdate = false;
    TKX520::EndUpdate();
}

void TTestKX520::SetChannelRange(int ch, Extended volts) {
    // The log holds the channel but not the value, as in SetChannelRange(1); tests read the value
    // from the driver's state.
    Log("SetChannelRange" + Ch(ch));
    TKX520::SetChannelRange(ch, volts);
}

void TTestKX520::SetCoupling(int ch, uint8_t code) {
    Log("SetCoupling" + Ch(ch));
    TKX520::SetCoupling(ch, code);
}

void TTestKX520::SetDcLevel(int ch, Extended volts) {
    Log("SetDcLevel" + Ch(ch));
    TKX520::SetDcLevel(ch, volts);
}

void TTestKX520::SetAutoRanging(int ch, bool on) {
    Log("SetAutoRanging" + Ch(ch));
    TKX520::SetAutoRanging(ch, on);
}

void TTestKX520::SetTriggerLevel(int ch, int32_t value) {
    Log("SetTriggerLevel" + Ch(ch));
    TKX520::SetTriggerLevel(ch, value);
}

void TTestKX520::SetTriggerHysteresis(int ch, int32_t value) {
    Log("SetTriggerHysteresis" + Ch(ch));
    TKX520::SetTriggerHysteresis(ch, value);
}

void TTestKX520::SetTriggerKind(int ch, uint8_t kind) {
    Log("SetTriggerKind" + Ch(ch));
    TKX520::SetTriggerKind(ch, kind);
}

void TTestKX520::StartMeasuring() {
    bPolling = true;
}

void TTestKX520::StopMeasuring() {
    bPolling = false;
}

// ------------------------------------------------------------ windows

void TTestScope::DrawMeasurement() {
    Log("Scope.DrawMeasurement");
    // Called after the log entry, so anything the callback logs comes after Scope.DrawMeasurement.
    if (OnDraw) OnDraw();
}
void TTestScope::StoreCursorState() {
    Log("Scope.StoreCursorState");
}
void TTestScope::ApplySettings() {
    Log("Scope.ApplySettings");
    // The entry is already in the log at this point, so a failed refresh still shows as attempted.
    if (bThrowOnApply) throw Exception("refresh failed");
}
void TTestScope::UpdateControls() {
    Log("Scope.UpdateControls");
}
void TTestScope::TimebaseFullViewButtonClick(TObject*) {
    Log("Scope.FullView" + std::to_string(TimebaseFullViewButton->Tag()));
}

void TTestVoltMeter::MeasurementReady() {
    Log("VoltMeter.MeasurementReady");
}
void TTestVoltMeter::ApplyDisplaySettings() {
    Log("VoltMeter.ApplyDisplaySettings");
}
void TTestVoltMeter::SetAcquisitionDefaults() {
    Log("VoltMeter.SetAcquisitionDefaults");
}

void TTestSpectrum::ProcessNewMeasurement() {
    Log("Spectrum.ProcessNewMeasurement");
    ++AveragingCount;
}
void TTestSpectrum::ApplySettingsToDisplay() {
    Log("Spectrum.ApplySettingsToDisplay");
}
void TTestSpectrum::UpdateSpectrumControls() {
    Log("Spectrum.UpdateSpectrumControls");
}

void TTestTrans::MeasurementReady() {
    Log("Trans.MeasurementReady");
}
void TTestTrans::ApplySettings() {
    Log("Trans.ApplySettings");
}
void TTestTrans::UpdateControls() {
    Log("Trans.UpdateControls");
}
void TTestTrans::TransientUpdate() {
    Log("Trans.TransientUpdate");
}

void TTestAutoDisk::SaveScopeRecord() {
    Log("AutoDisk.SaveScopeRecord");
}

TKX520* TTestMainWindow::CreateHardware() {
    // NextConfig is static because this runs while the window is still being created, before a
    // test has a pointer to it.
    if (NextConfig.RealDriver) return new TKX520(this);
    return new TTestKX520(this, NextConfig);
}

// ------------------------------------------------------------ fixture

void LauncherFixture::SetUp() {
    CoreFixture::SetUp();
    // The log and the variables below outlive a single test, so each test has to start from known
    // values.
    CallLog.clear();
    AveragingCount = 0;
    bOverwriteSpectrum = false;
    TransientUpdateGuard = false;
    MaxDisplayGain = 4;
    SetProgramDirForTesting(TempDir);
    setenv("XDG_CONFIG_HOME", (TempDir + "/config").c_str(), 1);
    std::filesystem::copy_file(EnglishModule(), TempDir + "/lang001.dll");
    WriteIni("[Common]\nInterface=USB\n");
    SetArgs({});
}

void LauncherFixture::TearDown() {
    Application.ResetForTesting();
    MenuContext = TMenuContext{};
    SetArgs({});
    SetProgramDirForTesting("");
    unsetenv("XDG_CONFIG_HOME");
    CoreFixture::TearDown();
}

void LauncherFixture::WriteIni(const std::string& text) {
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text can be read back at once.
    std::ofstream(IniPath(), std::ios::binary) << text;
}

std::string LauncherFixture::IniText() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void LauncherFixture::SetArgs(const std::vector<std::string>& args) {
    // Static because SetCommandLine receives pointers into these vectors, which must stay valid
    // after the return. The strings are all in place before their addresses are taken, since a
    // growing store would invalidate them. An empty list still gives one argument, the program
    // name.
    static std::vector<std::string> store;
    static std::vector<char*> argv;
    store = {"kardeno"};
    store.insert(store.end(), args.begin(), args.end());
    argv.clear();
    for (std::string& s : store)
        argv.push_back(s.data());
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
}

void LauncherFixture::Create(const TInstrumentConfig& config) {
    // A start-up before in the same test left its windows in the menus'
    // context; the new windows register themselves.
    MenuContext = TMenuContext{};
    TTestMainWindow::NextConfig = config;
    Application.CreateForm(Main);
    // Null with the real driver, because TestHardware casts without a check and the object would
    // not be a TTestKX520.
    Hw = config.RealDriver ? nullptr : Main->TestHardware();
    TTestScope* scope = nullptr;
    TTestVoltMeter* volt = nullptr;
    TTestSpectrum* spectrum = nullptr;
    TFunctionGenerator* generator = nullptr;
    TTestTrans* trans = nullptr;
    TTestAutoDisk* autoDisk = nullptr;
    Application.CreateForm(scope);
    Application.CreateForm(volt);
    Application.CreateForm(spectrum);
    Application.CreateForm(generator);
    Application.CreateForm(trans);
    Application.CreateForm(autoDisk);
    Application.CreateForm(MemoColorDlg);
    Application.CreateForm(MemoTextDlg);
    Application.CreateForm(CalibrationDialog);
}

void LauncherFixture::Activate() {
    Main->Show();
    Application.ProcessMessages();
    // Covers the case where showing the window and pumping messages did not bring about the first
    // activation.
    if (Main->bFirstActivation) Main->SetActive(true);
}

void LauncherFixture::Start(const TInstrumentConfig& config) {
    Create(config);
    Activate();
    Clock.Advance(1000);
}

// ------------------------------------------------------------ the program

void SimProgramFixture::SetUp() {
    LauncherFixture::SetUp();
    PortAccess().SetBackend(nullptr);
    UsbAccess().SetBackend(nullptr);
    // Overwrites the USB ini that the base set-up wrote.
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
}

void SimProgramFixture::TearDown() {
    LauncherFixture::TearDown();
    PortAccess().SetBackend(nullptr);
    UsbAccess().SetBackend(nullptr);
    // The table is reached by reference, so a change made by one test would otherwise carry over
    // into the next.
    PortBaseAddresses() = kDefaultPortBases;
}

void SimProgramFixture::StartProgram() {
    TInstrumentConfig config;
    config.RealDriver = true;
    TTestMainWindow::NextConfig = config;
    MenuContext = TMenuContext{};
    CreateProgramForms(Main);
    Activate();
    Clock.Advance(1000);
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // a fatal failure. Hw stays null here, so tests use Main->Hardware.
    ASSERT_TRUE(Main->Hardware->bInstrumentFound);
}

void SimProgramFixture::Press(TSpeedButton* button, bool down) {
    // The state comes first, so the click handler reads the new position.
    button->SetDown(down);
    button->OnClick(button);
    Application.ProcessMessages();
}

void LauncherFixture::RecordFromStart() {
    bool pumping = true;
    HWND pump = 0;
    // The window keeps the record's message loop turning: each message advances the clock, runs
    // the test's callback and posts the next one. The first is posted only after AllocateHWnd has
    // returned, because the handler uses pump, captured by reference.
    pump = AllocateHWnd([&](TMessage&) {
        if (!pumping) return;
        Clock.Wait(2);
        if (EachRecordTurn) EachRecordTurn();
        PostMessage(pump, WM_USER);
    });
    PostMessage(pump, WM_USER);
    Trans->StartButton->Click();
    for (int i = 0; i < 4; ++i)
        Application.ProcessMessages(); // the finished message
    // Cleared before the window goes, so a message still queued does nothing and posts no
    // successor.
    pumping = false;
    DeallocateHWnd(pump);
}

void SimProgramFixture::Measure(int ms) {
    // Whole steps only: 25 ms gives two steps, or 20 ms of clock, and less than 10 ms gives none.
    for (int i = 0; i < ms / 10; ++i) {
        Clock.Advance(10);
        Application.ProcessMessages();
    }
}

} // namespace kardeno::test
