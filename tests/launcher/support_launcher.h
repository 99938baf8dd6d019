// The launcher under test: a driver that answers the search from a
// configuration and records the calls the launcher makes, instrument windows
// that record theirs into the same log, and a fixture with a program
// directory holding the English language module and a program ini file.
#pragma once

#include "driver/adkx520.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "platform/application.h"
#include "platform/recordingcanvas.h"
#include "platform/support_core.h"

#include <functional>
#include <string>
#include <vector>

namespace kardeno::test {

// The English language module the build makes beside the program.
std::string EnglishModulePath();

// One log for the driver and every window, in call order.
extern std::vector<std::string> CallLog;

// What the instrument search finds.
struct TInstrumentConfig {
    bool Found = false;
    uint8_t Connection = kConnectionUsb;
    std::string Interface = "USB";
    uint16_t Serial = 0;
    uint16_t Channels = 2;
    int32_t Resolution = 8;
    bool Generator = false;
    // The program's own driver instead of TTestKX520: it chooses its port
    // backend and searches for real (Hw stays null).
    bool RealDriver = false;
};

class TTestKX520 : public TKX520 {
public:
    explicit TTestKX520(TComponent* AOwner, const TInstrumentConfig& config);
    const char* ClassName() const override { return "TTestKX520"; }

    void BeginUpdate() override;
    void EndUpdate() override;
    void SetChannelRange(int ch, Extended volts) override;
    void SetCoupling(int ch, uint8_t code) override;
    void SetDcLevel(int ch, Extended volts) override;
    void SetAutoRanging(int ch, bool on) override;
    void SetTriggerLevel(int ch, int32_t value) override;
    void SetTriggerHysteresis(int ch, int32_t value) override;
    void SetTriggerKind(int ch, uint8_t kind) override;
    // Only a flag: no port or device is touched.
    void StartMeasuring() override;
    void StopMeasuring() override;
    // Answers from SearchHook (nothing found without one), then the driver's
    // steps after a search.
    bool SearchInstrument() override;
    // Only counts: the exit leaves the front end alone.
    void ReleaseInstrument() override { ++ReleaseCount; }

    std::function<bool(TKX520& driver)> SearchHook;
    int ReleaseCount = 0;
    bool bPolling = false;
    bool bInUpdate = false;
    int SearchCount = 0;
};

class TTestScope : public TScope {
public:
    using TScope::TScope;
    void DrawMeasurement() override;
    void StoreCursorState() override;
    void ApplySettings() override;
    void UpdateControls() override;
    void TimebaseFullViewButtonClick(TObject* Sender) override;
    // Runs inside DrawMeasurement when set.
    std::function<void()> OnDraw;
    // Thrown by ApplySettings when set.
    bool bThrowOnApply = false;
};

class TTestVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    void MeasurementReady() override;
    void ApplyDisplaySettings() override;
    void SetAcquisitionDefaults() override;
};

class TTestSpectrum : public TSpectrum {
public:
    using TSpectrum::TSpectrum;
    // Counts the spectrum into the running average.
    void ProcessNewMeasurement() override;
    void ApplySettingsToDisplay() override;
    void UpdateSpectrumControls() override;
};

class TTestTrans : public TTrans {
public:
    using TTrans::TTrans;
    void MeasurementReady() override;
    void ApplySettings() override;
    void UpdateControls() override;
    void TransientUpdate() override;
};

class TTestAutoDisk : public TAutoDiskDlg {
public:
    using TAutoDiskDlg::TAutoDiskDlg;
    void SaveScopeRecord() override;
};

class TTestMainWindow : public TMainWindow {
public:
    using TMainWindow::TMainWindow;
    const char* ClassName() const override { return "TTestMainWindow"; }

    // Read by CreateHardware, which runs inside CreateForm.
    static TInstrumentConfig NextConfig;
    TTestKX520* TestHardware() const { return static_cast<TTestKX520*>(Hardware); }

protected:
    TKX520* CreateHardware() override;
};

class LauncherFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program ini file (in the program directory).
    std::string IniPath() const { return TempDir + "/Velmor.ini"; }
    void WriteIni(const std::string& text);
    std::string IniText() const;
    void SetArgs(const std::vector<std::string>& args);

    // Creates the launcher with the instrument config and then the instrument
    // windows, as the main block does.
    void Create(const TInstrumentConfig& config);
    // Shows the launcher (its first activation).
    void Activate();
    // Create, Activate and the start-up tick 1000 ms later.
    void Start(const TInstrumentConfig& config);
    // The recorder's Start pressed as the user presses it; each message
    // turn of the record's loop moves the clock on by 2 ms and runs
    // EachRecordTurn. Returns when the record has ended.
    void RecordFromStart();
    std::function<void()> EachRecordTurn;

    TTestMainWindow* Main = nullptr;
    TTestKX520* Hw = nullptr;
};

// The program as its main block makes it (CreateProgramForms), started on
// the simulated instrument on LPT1 (channel 1 a 1 kHz sine of 1 Vpp), with
// the manual clock driving the real polling cycle.
class SimProgramFixture : public LauncherFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The forms, the first activation and the start-up tick.
    void StartProgram();
    // A launcher button pressed as the user does: down and its click.
    void Press(TSpeedButton* button, bool down);
    // Records for ms milliseconds of the clock, 10 ms a step.
    void Measure(int ms);
};

// The lines holding text of the page the window of code prints, drawn on a
// 1000 x 500 recording canvas as the print draws it.
inline std::vector<std::string> HardCopyPageTexts(uint8_t code) {
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, code, 1000, 500);
    HardCopyPage.LegendOffset = 0;
    TRecordingCanvas canvas(1000, 500);
    DrawHardCopy(&canvas);
    std::vector<std::string> texts;
    for (const std::string& line : canvas.Lines())
        if (line.rfind("TextOut(", 0) == 0) texts.push_back(line);
    return texts;
}

// The columns inside the graticule where the oscilloscope's page draws
// channel 1's trace (in colour), drawn on a recording canvas as the print
// draws it after its view copy.
inline int ScopePageTraceColumns(TTestMainWindow& main) {
    TApplicationSettings& app = *main.asApplicationSetting;
    app.SetbColorHardcopy(true);
    main.Setting->CopyViewTo(*main.MeasurementSetting);
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyScope, 1400, 1000);
    HardCopyPage.LegendOffset = 0;
    TRecordingCanvas page(1400, 1000);
    DrawHardCopy(&page);
    const std::string pen = "pen=" + ColorToString(app.GetclChColor(1)) + "/";
    const int32_t left = HardCopyLayout.GraticuleLeft;
    const int32_t right = left + HardCopyLayout.GraticuleWidth;
    int traced = 0;
    for (const std::string& line : page.Lines()) {
        if (line.rfind("LineTo(", 0) != 0 || line.find(pen) == std::string::npos) continue;
        const int x = std::stoi(line.substr(7));
        if (x > left && x < right) ++traced;
    }
    return traced;
}

} // namespace kardeno::test
