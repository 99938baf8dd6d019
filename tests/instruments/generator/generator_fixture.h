// The generator window's tests: the launcher's services with English texts
// in the generator's slots, a driver that records the generator calls, and
// windows made as the program makes them.
#pragma once

#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "driver/adkx520.h"
#include "driver/generator.h"
#include "instruments/generator/generator.h"
#include "platform/portaccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kardeno::test {

// The driver's generator setters, recorded instead of sent. With Quantise
// the frequency becomes what the simulated generator's phase accumulator
// makes of it: W x clock / 2^23 with W = trunc(f x 2^23 / clock), the clock
// 50 MHz over the first divider whose clock still gives 10,000 steps.
class TRecordingGenDriver : public TKX520 {
public:
    TRecordingGenDriver() : TKX520(nullptr) {}
    std::vector<std::string> Calls;
    bool Quantise = false;

    void SetGeneratorFrequency(Extended f) override {
        Calls.push_back("Frequency(" + Num(f) + ")");
        // As the driver: the value it holds is not programmed again.
        if (f == rGenFrequency) return;
        rGenFrequency = Quantise ? Quantised(f) : f;
    }
    void SetGeneratorAmplitude(Extended a) override {
        Calls.push_back("Amplitude(" + Num(a) + ")");
    }
    void SetGeneratorSignalType(uint8_t t) override {
        Calls.push_back("SignalType(" + std::to_string(t) + ")");
    }
    void SetGeneratorOffset(Extended o) override { Calls.push_back("Offset(" + Num(o) + ")"); }
    void SetGeneratorDutyCycle(Extended s) override {
        Calls.push_back("DutyCycle(" + Num(s) + ")");
    }
    void SetGeneratorOutput(bool on) override {
        Calls.push_back(std::string("Output(") + (on ? "1" : "0") + ")");
    }
    void PresetGenerator(Extended f) override {
        Calls.push_back("PresetGenerator(" + Num(f) + ")");
    }

    static std::string Num(Extended v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10Lg", v);
        return buf;
    }
    static Extended Quantised(Extended f) {
        constexpr Extended scale = 8388608; // 2^23
        int i = 1;
        for (; i < 14; ++i)
            if (f >=
                (kGeneratorBaseClock / GeneratorDividers[static_cast<size_t>(i)]) * 10000 / scale)
                break;
        const Extended clock = kGeneratorBaseClock / GeneratorDividers[static_cast<size_t>(i)];
        return std::trunc(f * scale / clock) * clock / scale;
    }
};

// Counts the refreshes that do not run inside another one.
class TRefreshCounter : public TFunctionGenerator {
public:
    using TFunctionGenerator::TFunctionGenerator;
    int Outer = 0;
    void SettingsChanged(TObject* Sender) override {
        if (FDepth == 0) ++Outer;
        ++FDepth;
        TFunctionGenerator::SettingsChanged(Sender);
        --FDepth;
    }

private:
    int FDepth = 0;
};

class GeneratorFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Kx = std::make_unique<TRecordingGenDriver>();
        Kx->bInstrumentFound = true;
        Kx->bGeneratorPresent = true;
        Services.Hardware = Kx.get();
        Services.sProgramDir = TempDir + "/";
        // The user's ini, should the program directory hold none.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        FSavedConfigHome = config ? std::optional<std::string>(config) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (TempDir + "/config").c_str(), 1);
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        TLanguageTexts& t = *Services.Texts;
        PutText(t, true, 668, "Square wave generator");
        PutText(t, true, 40322, "Function generator");
        PutText(t, true, 40348, "Sine");
        PutText(t, true, 40374, "Triangle");
        PutText(t, true, 40400, "Square");
        PutText(t, true, 40426, "DC");
        PutText(t, true, 40452, "Noise");
        PutText(t, true, 40478, "File");
        PutText(t, true, 40504, "Sweep");
        PutText(t, true, 40530, "Symmetry");
        PutText(t, true, 40556, "DC offset");
        PutText(t, true, 40582, "DC level");
        PutText(t, true, 40608, "Presets");
        PutText(t, true, 40634, "Burst");
        PutText(t, true, 40660, "50%");
        PutText(t, true, 40686, "Output");
        PutText(t, true, 40712, "More controls");
        PutText(t, true, 18493, "Amplitude");
        PutText(t, true, 6610, " dB");
        PutText(t, true, 6469, "V");
        PutText(t, true, 6513, "Hz");
        PutText(t, true, 5237, "%");
        PutText(t, false, 2915, "V");
        PutText(t, false, 8521, "Frequency");
        PutText(t, false, 806, "on");
        PutText(t, false, 842, "off");
    }
    void TearDown() override {
        if (G) G->Free();
        G = nullptr;
        Services.Hardware = nullptr;
        Kx.reset();
        if (FSavedConfigHome)
            setenv("XDG_CONFIG_HOME", FSavedConfigHome->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        CoreFixture::TearDown();
    }

    // The window as the program makes it (its creation steps included).
    template <class T = TFunctionGenerator> T* Make() {
        T* g = Create<T>(nullptr);
        G = g;
        return g;
    }
    // A refresh of everything, as the instrument-connected message asks.
    void RefreshAll() {
        G->Settings->bChanged.Fill(true);
        G->SettingsChanged(G->Settings);
    }

    TFakeLauncherServices Services;
    std::unique_ptr<TRecordingGenDriver> Kx;
    TFunctionGenerator* G = nullptr;
    std::optional<std::string> FSavedConfigHome;
};

} // namespace kardeno::test
