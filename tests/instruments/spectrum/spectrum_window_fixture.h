// The spectrum window as the program makes it, headless: the launcher's
// services faked, language texts "a<offset>" ("m<offset>" for menus) with the
// title at 16273, a driver whose channel count each test chooses, the
// oscilloscope window whose popups the spectrum's menu bar copies, and a
// generator that counts its sweep steps.
#pragma once

#include "core/fake_services.h"
#include "core/langdef.h"
#include "driver/adkx520.h"
#include "instruments/generator/generator.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "menucore/menucore.h"
#include "platform/support_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kardeno::test {

class SpectrumTexts : public TTestTextSource {
public:
    std::string AppText(int32_t offset) const override {
        return offset == 16273 ? "Spectrum T" : "a" + std::to_string(offset);
    }
    std::string MenuText(int32_t offset) const override { return "m" + std::to_string(offset); }
};

// Records the calls that later parts of the window fill.
class TRecordingSpectrumWindow : public TSpectrum {
public:
    using TSpectrum::TSpectrum;
    std::vector<std::string> Calls;
    void UpdateRangeCursors() override { Calls.push_back("UpdateRangeCursors"); }
    void DrawSpectra() override {
        Calls.push_back("DrawSpectra");
        TSpectrum::DrawSpectra();
    }
};

class TCountingGenerator : public TFunctionGenerator {
public:
    using TFunctionGenerator::TFunctionGenerator;
    int Steps = 0;
    void SweepStep() override { ++Steps; }
};

class SpectrumWindowFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Services = std::make_unique<TFakeLauncherServices>();
        Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
        Services->bStartupWindowsDone = true;
        InstallTestTextSource(&Texts);
        Driver = new TKX520(nullptr);
        Driver->wSerialNumber = 1234;
        Services->Hardware = Driver;
    }
    void TearDown() override {
        Close();
        Driver->Free();
        InstallTestTextSource(nullptr);
        Services.reset();
        SpectrumInput = {};
        CoreFixture::TearDown();
    }
    // The windows for an instrument of channels channels, menus built as
    // the start-up builds them.
    TRecordingSpectrumWindow* Make(int channels) {
        Close();
        Driver->nChannels = static_cast<uint16_t>(channels);
        MenuContext = TMenuContext{};
        MenuContext.Main = Services.get();
        MenuContext.Hardware = Driver;
        ScopeWindow = new TScope(nullptr);
        // A toggle, as the oscilloscope's own one-shot button is.
        ScopeWindow->OneShotButton->SetGroupIndex(99);
        ScopeWindow->OneShotButton->SetAllowAllUp(true);
        MenuContext.Scope = ScopeWindow;
        Window = Create<TRecordingSpectrumWindow>(nullptr);
        MenuContext.Spectrum = Window;
        Window->BuildSpectrumPopupMenus();
        Window->RefreshSpectrumPopupMenus();
        return Window;
    }
    void Close() {
        if (Window) Window->Free();
        Window = nullptr;
        if (ScopeWindow) ScopeWindow->Free();
        ScopeWindow = nullptr;
        MenuContext = TMenuContext{};
    }
    TSettings& S() { return *Services->Setting; }
    TApplicationSettings& As() { return *Services->asApplicationSetting; }
    // All areas marked, then the refresh the launcher's handler runs.
    void Refresh() {
        for (int a = 0; a <= 6; ++a)
            S().bAreaChanged()[a] = true;
        Window->ApplySettingsToDisplay();
        Window->UpdateSpectrumControls();
    }

    std::unique_ptr<TFakeLauncherServices> Services;
    SpectrumTexts Texts;
    TKX520* Driver = nullptr;
    TScope* ScopeWindow = nullptr;
    TRecordingSpectrumWindow* Window = nullptr;
};

} // namespace kardeno::test
