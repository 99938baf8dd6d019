// Shared by the tests of the oscilloscope's drawing engine: real live and
// reference settings, a driver on the recording port backend with
// hand-filled sample buffers, a trace sink that keeps its buffers and
// records its calls, and a recording fake of the window.
#pragma once

#include "core/appset.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/drawing.h"
#include "platform/portaccess.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kardeno::test {

// Buffers and calls; any size.
class TTestSink : public TTraceSink {
public:
    // Two more each way than the 500 columns and 400 rows the traces use, so at 10,000 samples and
    // gain 1 a column spans 20 samples and a full-scale swing covers offsets -200 to 200.
    int W = 502, H = 402;
    TTraceSlots Slots;
    TBoundedArray<bool, 1, 9> Visible{};
    // Stays -1 until the engine hands over a point count, which tells a count never set from a
    // count of 0.
    int32_t XYPoints = -1;
    std::vector<std::string> Calls;

    int Width() const override { return W; }
    int Height() const override { return H; }
    TTraceBuffer& TraceData(int slot) override { return Slots[slot]; }
    void SetTraceVisible(int slot, bool visible) override { Visible[slot] = visible; }
    void SetXYPoints(int32_t points) override { XYPoints = points; }
    void DrawTrace(int slot) override { Calls.push_back("DrawTrace " + std::to_string(slot)); }
    void DrawXY(int slot) override { Calls.push_back("DrawXY " + std::to_string(slot)); }
    void RecalibrateColors() override { Calls.push_back("RecalibrateColors"); }
    // Entries 2c - 1 and 2c of a slot.
    std::pair<int32_t, int32_t> Column(int slot, int c) {
        return {Slots[slot][2 * c - 1], Slots[slot][2 * c]};
    }
};

class TRecordingWindow : public TScopeWindowPort {
public:
    bool Visible = true;
    int Periods = 3;
    int Memos = 0;
    std::function<void(uint16_t)> OnKey;
    std::vector<std::string> Calls;

    bool WindowVisible() override { return Visible; }
    void ReleaseOneShotButton() override { Calls.push_back("OneShotButton up"); }
    // Recorded first, then thrown: the expected call lists go on after this entry, so the engine
    // has to survive the exception and finish the record.
    void ReleaseSpectrumOneShotButton() override {
        Calls.push_back("Spectrum OneShotButton up");
        throw EInvalidOperation("no spectrum window");
    }
    void SetAutoSetupButtonDown(bool down) override {
        Calls.push_back(down ? "AutoSetupButton down" : "AutoSetupButton up");
    }
    void FormKeyDown(uint16_t& key, TShiftState) override {
        Calls.push_back("FormKeyDown " + std::to_string(key));
        // Tests hook in here to change settings on a key press. An empty std::function would throw
        // when called, hence the check.
        if (OnKey) OnKey(key);
    }
    void UpdateCursorValues() override { Calls.push_back("UpdateCursorValues"); }
    void RepaintCursors() override { Calls.push_back("Repaint Cursors"); }
    void RepaintMemoPaintBox() override { Calls.push_back("Repaint MemoPaintBox"); }
    int MemoCount() override { return Memos; }
    int CountSignalPeriods(int ch) override {
        Calls.push_back("CountSignalPeriods " + std::to_string(ch));
        // The same count whichever channel is asked for. The default of 3 calls for no time-base
        // key.
        return Periods;
    }
};

class DrawingFixture : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        // Set before the driver is made, so that any port access of the driver goes to the
        // recorder from the start.
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        // Live and reference settings start alike, so the two scales match until a test changes
        // one side. At range 8 and gain 1, 4 V is 16,384 codes.
        for (TSettings* s : {&Live, &Ref})
            for (int ch = 1; ch <= 4; ++ch) {
                s->SetSensitivity(ch, 8);
                s->SetGain(ch, 1);
                s->SetOffset(ch, 0);
                s->SetInvert(ch, false);
                s->SetShowChannel(ch, true);
            }
        Live.SetmMeasureMode(mCh12);
        Live.SetrmReferenceMode(rmNone);
        Live.SetmmMathMode(mmNone);
        Live.SetlRecordLength(10000);
        Live.SetrHorGain(1);
        Live.SetlHorOffset(0);
        App.SetitScopeInterpolation(itStep);
        // 32,767 is the centre code of a live channel at offset 0, so both traces lie flat on the
        // centre row. Channels 3 and 4 are not filled here.
        for (int ch = 1; ch <= 2; ++ch)
            Fill(ch, [](int) { return uint16_t{32767}; });
        // Plain pointers to the fixture's members. Trigger symbols, reference buffers and the
        // read-out bar are left to the tests that need them.
        TScopeDrawingSources& s = Engine.Sources;
        s.Settings = &Live;
        s.ReferenceSettings = &Ref;
        s.AppSettings = &App;
        s.Driver = Driver.get();
        s.Graph = &Sink;
        s.Texts = &Texts;
        s.AutoSetup = &Auto;
        s.Window = &Window;
    }
    void TearDown() override {
        // Engine.Sources.Driver keeps the old address, so nothing may be drawn after this.
        Driver.reset();
        ScopeDialogFixture::TearDown();
    }
    // Every index 0..132,000 of a channel's buffer.
    void Fill(int ch, const std::function<uint16_t(int)>& code) {
        for (int i = 0; i <= MaxSampleIndex; ++i)
            Driver->ChannelData[ch][i] = code(i);
    }
    // Statistics of a record as the driver leaves them.
    void Statistics(int ch, uint16_t max, uint16_t min, int32_t mean) {
        // Fill does not update these, so a test of the automatic level or hysteresis sets them
        // itself.
        Driver->ChannelMaximum[ch] = max;
        Driver->ChannelMinimum[ch] = min;
        Driver->ChannelMean[ch] = mean;
    }

    TSettings Live;
    TSettings Ref;
    TApplicationSettings App;
    std::unique_ptr<TKX520> Driver;
    TTestSink Sink;
    TRecordingWindow Window;
    TAutoSetupState Auto;
    TScopeDrawing Engine;
};

} // namespace kardeno::test
