// The launcher's services, buttons and messages under test: the recording
// launcher of support_launcher.h with a launcher that records the files it is
// asked to open and the printer ports it checks, windows that also record
// their layout switches and record ends, a generator that records its change
// marks, and the information and hard-copy dialogs.
#pragma once

#include "dialogs/textdlg.h"
#include "support_launcher.h"

#include "../dialogs/dialog_fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kardeno::test {

class TSvcMainWindow : public TTestMainWindow {
public:
    using TTestMainWindow::TTestMainWindow;

    void OpenStartupFile(const std::string& name) override {
        Opened.push_back(name);
        if (OpenError) throw Exception(*OpenError);
    }
    std::vector<std::string> Opened;
    std::optional<std::string> OpenError;

    // The ports checked after a print, and the answer (true: released).
    std::vector<std::string> PortsChecked;
    std::function<bool()> PortReleased;

protected:
    bool ConfirmPortReleased(const std::string& portName) override {
        PortsChecked.push_back(portName);
        return PortReleased ? PortReleased() : true;
    }
};

class TSvcScope : public TTestScope {
public:
    using TTestScope::TTestScope;
    void ApplyScopeSimpleMode(bool simple) override {
        CallLog.push_back("Scope.Simple" + std::to_string(simple ? 1 : 0));
    }
};

class TSvcVoltMeter : public TTestVoltMeter {
public:
    using TTestVoltMeter::TTestVoltMeter;
    void VoltSetSimpleMode(bool simple) override {
        CallLog.push_back("VoltMeter.Simple" + std::to_string(simple ? 1 : 0));
    }
    void VoltUpdateIndicators() override { CallLog.push_back("VoltMeter.UpdateIndicators"); }
};

class TSvcSpectrum : public TTestSpectrum {
public:
    using TTestSpectrum::TTestSpectrum;
    void ApplySpectrumSimpleMode(bool simple) override {
        CallLog.push_back("Spectrum.Simple" + std::to_string(simple ? 1 : 0));
    }
};

class TSvcTrans : public TTestTrans {
public:
    using TTestTrans::TTestTrans;
    void SetSimpleMode(bool simple) override {
        CallLog.push_back("Trans.Simple" + std::to_string(simple ? 1 : 0));
    }
    void RecordStopped(TMessage& Message) override {
        CallLog.push_back("Trans.RecordStopped(" + std::to_string(Message.Msg) + ")");
    }
};

// Records the change marks its settings-changed handler finds.
class TSvcGenerator : public TFunctionGenerator {
public:
    using TFunctionGenerator::TFunctionGenerator;
    void SettingsChanged(TObject* Sender) override {
        int marks = 0;
        for (bool m : Settings->bChanged)
            marks += m ? 1 : 0;
        CallLog.push_back("Generator.SettingsChanged" + std::to_string(marks));
        TFunctionGenerator::SettingsChanged(Sender);
    }
};

// The hard-copy dialog with the printer port it reports.
class TSvcHardcopy : public THardcopyDlg {
public:
    using THardcopyDlg::THardcopyDlg;
    int DeterminePrinterPort() override { return Port; }
    int Port = -1;
};

class SvcFixture : public LauncherFixture {
protected:
    // The launcher as the main block makes it, with the recording windows,
    // started with an instrument found.
    void StartSvc(TInstrumentConfig config = Found()) {
        TTestMainWindow::NextConfig = config;
        Application.CreateForm(Svc);
        Main = Svc;
        Hw = Main->TestHardware();
        TSvcScope* scope = nullptr;
        TSvcVoltMeter* volt = nullptr;
        TSvcSpectrum* spectrum = nullptr;
        TSvcGenerator* generator = nullptr;
        TSvcTrans* trans = nullptr;
        TSvcHardcopy* hardcopy = nullptr;
        Application.CreateForm(scope);
        Application.CreateForm(volt);
        Application.CreateForm(spectrum);
        Application.CreateForm(generator);
        Application.CreateForm(trans);
        Application.CreateForm(TextInfoDlg);
        Application.CreateForm(hardcopy);
        Hardcopy = hardcopy;
        Activate();
        Clock.Advance(1000);
        S = Main->Setting;
        CallLog.clear();
    }
    static TInstrumentConfig Found() {
        TInstrumentConfig c;
        c.Found = true;
        c.Serial = 7;
        return c;
    }
    // Presses an instrument button down or up and runs its click handler.
    void Press(TSpeedButton* button, bool down) {
        button->SetDown(down);
        button->OnClick(button);
    }
    std::string App(int offset) const { return Main->Texts->AppTextAt(offset); }
    std::string Menu(int offset) const { return Main->Texts->MenuTextAt(offset); }

    TSvcMainWindow* Svc = nullptr;
    TSvcHardcopy* Hardcopy = nullptr;
    TSettings* S = nullptr;
};

} // namespace kardeno::test
