// Shared by the tests of the oscilloscope's keyboard, zoom, view, click and
// automatic set-up routines: real live settings (each notification counted
// and, when asked, followed by the time-base button's Tag as the window's
// control refresh sets it), the launcher's recording services with the real
// value tables, a driver whose trigger and polling calls are recorded, and a
// recording fake of the window.
#pragma once

#include "core/fake_services.h"
#include "core/menutables.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/autosetup.h"
#include "instruments/shared/scoop2.h"
#include "platform/menus.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kardeno::test {

// A value as the stream prints a double.
inline std::string Text(Extended v) {
    std::ostringstream o;
    // The stream's default of six significant digits applies, so 1,234,567 reads 1.23457e+06 and
    // values that differ only beyond the sixth digit compare equal as text.
    o << static_cast<double>(v);
    return o.str();
}

// Overrides the three calls without passing them on to TKX520, so a test can count them while no
// measurement starts.
class TRecordingDriver : public TKX520 {
public:
    explicit TRecordingDriver(std::vector<std::string>& calls) : Calls(calls) {}
    void ForceTrigger() override { Calls.push_back("ForceTrigger"); }
    void StartMeasuring() override { Calls.push_back("StartMeasuring"); }
    void StopMeasuring() override { Calls.push_back("StopMeasuring"); }
    // A reference to the list the window also writes to, which keeps driver and window calls in
    // one order. The list must outlive the driver.
    std::vector<std::string>& Calls;
};

class TFakeScopeWindow : public TScoop2Window {
public:
    explicit TFakeScopeWindow(std::vector<std::string>& calls) : Calls(calls) {
        // Made before SetItemCounts, which clears and refills it.
        Horizontal = new TMenuItem(nullptr);
        SetItemCounts(26, 12);
    }
    // The root item was created without an owner, so it is freed by hand.
    ~TFakeScopeWindow() override { Horizontal->Free(); }

    // The horizontal popup's first two submenus with these item counts.
    void SetItemCounts(int frequencies, int lengths) {
        // Without this a second call would append two more submenus, and indexes 0 and 1 would
        // still show the old counts.
        Horizontal->Clear();
        for (int count : {frequencies, lengths}) {
            auto* sub = new TMenuItem(nullptr);
            Horizontal->Add(sub);
            for (int i = 0; i < count; ++i)
                sub->Add(new TMenuItem(nullptr));
        }
    }
    // The indexes of the checked items of submenu k.
    std::vector<int> Checked(int k) const {
        // A list instead of one index, so a test also notices when no item or more than one is
        // checked.
        std::vector<int> out;
        for (int i = 0; i < Horizontal->Items(k)->Count(); ++i)
            if (Horizontal->Items(k)->Items(i)->Checked()) out.push_back(i);
        return out;
    }
    int CountOf(const std::string& call) const {
        int n = 0;
        // Counts whole strings only: "ZoomButton" does not match "ZoomButton down".
        for (const std::string& c : Calls)
            n += c == call;
        return n;
    }

    bool RefButtonDown(int n) override { return RefDown[n]; }
    void SetRefButtonDown(int n, bool down) override {
        // Only the state changes. No click follows from it, so a RefButtonClick in the list was
        // called for by the code under test.
        RefDown[n] = down;
        Calls.push_back("RefButtons[" + std::to_string(n) + (down ? "] down" : "] up"));
    }
    void RefButtonClick() override { Calls.push_back("RefButtonClick"); }
    void HoldRunButtonClick() override { Calls.push_back("HoldRunButtonClick"); }
    bool OneShotButtonEnabled() override { return OneShotEnabled; }
    void OneShotButtonClick() override { Calls.push_back("OneShotButtonClick"); }
    void PrintButtonClick() override { Calls.push_back("PrintButtonClick"); }
    TComponent* ZoomButton() override { return &OwnZoomButton; }
    void SetZoomButtonDown(bool down) override {
        Calls.push_back(down ? "ZoomButton down" : "ZoomButton up");
    }
    void SetAutoSetupButtonDown(bool down) override {
        Calls.push_back(down ? "AutoSetupButton down" : "AutoSetupButton up");
    }
    int32_t TimebaseViewTag() override { return Tag; }
    // Kept as state and left out of Calls, so expected call lists are not disturbed by it. The
    // fixture's notification handler writes the same field when FollowTag is set.
    void SetTimebaseViewTag(int32_t tag) override { Tag = tag; }
    void DrawMeasurement() override { Calls.push_back("DrawMeasurement"); }
    // Index 0 holds the frequencies and 1 the record lengths, in the order SetItemCounts adds
    // them. There is no third submenu.
    TMenuItem* HorizontalSubmenu(int index) override { return Horizontal->Items(index); }
    int SensitivityItemCount() override { return 16; }
    void SetScopeMenuTexts() override { Calls.push_back("SetScopeMenuTexts"); }
    void SetUndoItemEnabled(bool enabled) override { UndoEnabled = enabled; }
    TComponent* UndoZoomPopupComponent() override { return PopupFrom; }
    TZoomResult ZoomBoxResult() override { return Zoom; }
    void HideZoomBox() override { Calls.push_back("HideZoomBox"); }
    void BringMemoPaintBoxToFront() override { Calls.push_back("MemoPaintBox to front"); }
    int32_t ClickArea() override { return Area; }
    void SetClickArea(int32_t area) override { Area = area; }
    int GraphLeft() override { return Left; }
    int GraphWidth() override { return Width; }
    int TrigSymbolWidth(int ch) override { return SymbolWidth[ch]; }
    // Two distinct objects, so a handler can tell the axes apart by address. Any n other than 1
    // gives the second.
    TObject* VertAxis(int n) override { return n == 1 ? &Axis1 : &Axis2; }
    void SetTraceVisible(int slot, bool visible) override {
        Calls.push_back("TraceVisible[" + std::to_string(slot) +
                        "] := " + (visible ? "true" : "false"));
    }
    void RefreshDisplay() override { Calls.push_back("RefreshDisplay"); }
    Extended ScrollBarMaxGain() override { return MaxGain; }

    std::vector<std::string>& Calls;
    TMenuItem* Horizontal = nullptr;
    TBoundedArray<bool, 1, 4> RefDown{};
    bool OneShotEnabled = true;
    int32_t Tag = 3;
    int32_t Area = 0;
    int Left = 60;
    int Width = 500;
    TBoundedArray<int, 1, 4> SymbolWidth{{12, 12, 12, 12}};
    TObject Axis1;
    TObject Axis2;
    TZoomResult Zoom;
    Extended MaxGain = 600;
    bool UndoEnabled = false;
    TComponent* PopupFrom = nullptr;
    TComponent OwnZoomButton{nullptr};
};

// The English unit texts the value tables' captions use.
inline void PutTableTexts(TLanguageTexts& t) {
    // Writes a text as a length byte followed by its characters, so it may be at most 255
    // characters long. For " samples" at 7013, byte 7013 becomes 8 and the characters fill 7014 to
    // 7021.
    auto put = [&](bool app, int offset, std::string_view text) {
        uint8_t* r = app ? t.AppStrings().data() : t.MenuStrings().data();
        r[offset] = static_cast<uint8_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            r[offset + 1 + i] = static_cast<uint8_t>(text[i]);
    };
    // Each offset has to be the one the table code looks the text up by, or the captions come out
    // without their unit. The volt sign is the one text taken from the menu block.
    put(true, 6517, "s");
    put(true, 6982, "Hz");
    put(true, 7013, " samples");
    put(true, 5237, "%");
    put(true, 11389, "User");
    put(false, 2915, "V");
}

class Scoop2Fixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TRecordingDriver>(Calls);
        Window = std::make_unique<TFakeScopeWindow>(Calls);
        TSettings& s = S();
        // The starting values are written before the handler is installed, so they do not reach
        // it.
        s.SetlRecordLength(1000);
        s.SetrHorGain(1);
        s.SetlHorOffset(0);
        s.SetmMeasureMode(mCh12);
        s.SetrSampleFrequency(1e6);
        s.OnSettingChanged = [this](TObject*) {
            ++Notifications;
            // The flag is read at each notification, so a test can switch it on halfway.
            if (FollowTag) Window->Tag = ShownTimebaseView(S());
        };
        s.EnableNotification();
        // Reset after enabling, so that a test counts from 0 whatever enabling itself raised.
        Notifications = 0;
        // The context holds addresses of the fixture's own objects, so what the routines write
        // through it can be read back in View, Auto, Remembered and MaxVertical.
        C.Settings = &s;
        C.Main = &Services;
        C.Driver = Driver.get();
        C.Window = Window.get();
        C.View = &View;
        C.AutoSetup = &Auto;
        C.RememberedTimeOut = &Remembered;
        C.MaxVerticalGain = &MaxVertical;
    }
    void TearDown() override {
        // Removed first because the handler uses Window, which is gone after the next line.
        S().OnSettingChanged = nullptr;
        Window.reset();
        Driver.reset();
        CoreFixture::TearDown();
    }
    TSettings& S() { return *Services.Setting; }
    // The launcher's tables for an instrument whose top frequency is top
    // (the top, its half and its fifth) with 65,520 samples.
    void FillTables(Extended top) {
        // The path is meant not to exist, so the unit texts come from PutTableTexts and do not
        // depend on a language file.
        TLanguageTexts texts{"/nonexistent"};
        PutTableTexts(texts);
        TDriverCapabilities caps;
        // A top of 50e6 gives 50, 25 and 10 MHz.
        caps.TopSampleFrequencies = {top, top / 2, top / 5};
        caps.Ranges = {0.1, 0.2, 0.4, 0.8, 2, 4, 8, 20, 40, 80};
        caps.InterfaceName = "LPT1";
        caps.InstrumentType = 9;
        kardeno::FillMenuContents(Services.MenuTables, caps, S(), false, texts);
    }
    void Key(uint16_t key, TShiftState shift = {}) {
        // A copy, because the routine can change its key argument. The check below compares it
        // with the key that was sent.
        uint16_t k = key;
        ScopeKeyDown(C, k, shift);
        EXPECT_EQ(k, key) << "the key is never consumed";
    }
    // Gain and offset together, so that a zoom or scroll can be compared as one view.
    THorView Live() { return {S().rHorGain(), S().lHorOffset()}; }

    // Declared before Driver and Window, which hold references to it, so it is destroyed after
    // them.
    std::vector<std::string> Calls;
    TFakeLauncherServices Services;
    std::unique_ptr<TRecordingDriver> Driver;
    std::unique_ptr<TFakeScopeWindow> Window;
    TScopeViewState View;
    TAutoSetupState Auto;
    Extended Remembered = 1.0;
    Extended MaxVertical = 4.0;
    TScoop2Context C;
    int Notifications = 0;
    // Off by default: the tag then changes only when the code or the test sets it.
    bool FollowTag = false;
};

} // namespace kardeno::test
