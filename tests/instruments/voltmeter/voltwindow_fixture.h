// The voltmeter window on fake launcher services: a driver in the menus'
// context, two channels measured, the channel and display settings dialogs
// the window opens, and no stored placement (the window keeps its designed
// size). TWindow is the test's subclass of the window; texts is the test's
// text source. Also the fixture of the voltmeter's dialogs.
#pragma once

#include "core/fake_services.h"
#include "core/langdef.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/support_core.h"

#include <memory>

namespace kardeno::test {

template <class TWindow> class VoltWindowFixture : public CoreFixture {
protected:
    explicit VoltWindowFixture(const TTestTextSource& texts) : FTexts(texts) {}
    void SetUp() override {
        CoreFixture::SetUp();
        Services = std::make_unique<TFakeLauncherServices>();
        Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
        InstallTestTextSource(&FTexts);
        Driver = new TKX520(nullptr);
        Services->Hardware = Driver;
        MenuContext = TMenuContext{};
        MenuContext.Main = Services.get();
        MenuContext.Hardware = Driver;
        Live().SetmMeasureMode(mCh12);
        Channels = Create<TChannelSettingsDialog>(nullptr);
        Displays = Create<TDisplaySettingsDialog>(nullptr);
        Services->asApplicationSetting->VoltmeterPlacement() = {};
    }
    void TearDown() override {
        if (Window) Window->Free();
        Channels->Free();
        Displays->Free();
        Driver->Free();
        MenuContext = TMenuContext{};
        InstallTestTextSource(nullptr);
        Services.reset();
        CoreFixture::TearDown();
    }
    TSettings& Live() { return *Services->Setting; }
    // The window made and created (OnCreate) on an instrument of n channels.
    TWindow& Make(int n = 2) {
        Driver->nChannels = static_cast<uint16_t>(n);
        Window = new TWindow(nullptr);
        Window->AfterConstruction();
        return *Window;
    }

    std::unique_ptr<TFakeLauncherServices> Services;
    TKX520* Driver = nullptr;
    TChannelSettingsDialog* Channels = nullptr;
    TDisplaySettingsDialog* Displays = nullptr;
    TWindow* Window = nullptr;

private:
    const TTestTextSource& FTexts;
};

// One of the voltmeter's dialogs on fake launcher services with a two-channel
// driver; the test makes Dlg.
template <class TDialog> class VoltDialogFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Services = std::make_unique<TFakeLauncherServices>();
        Driver = new TKX520(nullptr);
        Driver->nChannels = 2;
        Services->Hardware = Driver;
    }
    void TearDown() override {
        if (Dlg) Dlg->Free();
        Driver->Free();
        Services.reset();
        CoreFixture::TearDown();
    }
    std::unique_ptr<TFakeLauncherServices> Services;
    TKX520* Driver = nullptr;
    TDialog* Dlg = nullptr;
};

} // namespace kardeno::test
