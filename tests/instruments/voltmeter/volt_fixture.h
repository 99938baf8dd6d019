// Shared by the voltmeter's analysis tests: live settings, a driver on the
// recording port backend with hand-filled sample buffers, a recording fake
// of the window and a recording tone output.
#pragma once

#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/voltanalysis.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace kardeno::test {

inline double D(Extended v) {
    return static_cast<double>(v);
}

class TFakeVoltView : public TVoltView {
public:
    using TKey = std::pair<int, int>;
    bool Visible = true;
    std::map<int, std::pair<bool, std::string>> Leds;
    std::map<int, std::string> Notes;
    int NoticeShown = -1; // -1 never set
    std::map<TKey, bool> HiddenDisplays, HiddenBars;
    std::map<TKey, std::string> Texts, Units, RelCaptions;
    std::map<TKey, Extended> Values, Bars;
    std::map<TKey, int> Digits;
    // The decimals of the reading last put up (SetReading).
    std::map<TKey, int> ReadingDecimals;

    std::string Text(int c, int d) { return Texts[{c, d}]; }
    bool WindowVisible() override { return Visible; }
    void SetChannelLed(int ch, bool on, const std::string& hint) override { Leds[ch] = {on, hint}; }
    void SetChannelNote(int ch, const std::string& text) override { Notes[ch] = text; }
    void ShowSampleCountNotice(bool show) override { NoticeShown = show; }
    bool DisplayVisible(int c, int d) override { return !HiddenDisplays[{c, d}]; }
    bool IndicatorVisible(int c, int d) override { return !HiddenBars[{c, d}]; }
    std::string DigitText(int c, int d) override { return Texts[{c, d}]; }
    void SetDigitText(int c, int d, const std::string& t) override { Texts[{c, d}] = t; }
    void SetDigitValue(int c, int d, Extended v) override { Values[{c, d}] = v; }
    int Decimals(int c, int d) override { return Digits.count({c, d}) ? Digits[{c, d}] : 2; }
    void SetDecimals(int c, int d, int n) override { Digits[{c, d}] = n; }
    std::string UnitsCaption(int c, int d) override { return Units[{c, d}]; }
    void SetUnitsCaption(int c, int d, const std::string& t) override { Units[{c, d}] = t; }
    void SetRelativeCaption(int c, int d, const std::string& t) override {
        RelCaptions[{c, d}] = t;
    }
    void SetBarValue(int c, int d, Extended v) override { Bars[{c, d}] = v; }
    void SetReading(int c, int d, Extended digits, const std::string& unit, int decimals) override {
        ReadingDecimals[{c, d}] = decimals;
        TVoltView::SetReading(c, d, digits, unit, decimals);
    }
};

class TToneLog : public TVoltToneOutput {
public:
    std::vector<std::string> Calls;
    void StartTone(int c, int d, uint16_t f) override {
        Calls.push_back("Start " + std::to_string(d) + "," + std::to_string(c) + " " +
                        std::to_string(f));
    }
    void StopTone(int c, int d) override {
        Calls.push_back("Stop " + std::to_string(d) + "," + std::to_string(c));
    }
};

class VoltFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        Live.SetmMeasureMode(mCh12);
        Live.SetlRecordLength(1000);
        Live.SetlPostSamples(1000);
        Live.SetrSampleFrequency(100000);
        for (int ch = 1; ch <= 4; ++ch) {
            Live.SetSensitivity(ch, 0.8L);
            Live.SetDCLevel(ch, 0);
        }
        // Highest first: 1 MHz, 500 kHz, 200 kHz, 100 kHz, 50 kHz ...
        const Extended table[] = {1e6, 5e5, 2e5, 1e5, 5e4, 2e4, 1e4, 5e3, 2e3, 1e3};
        for (int i = 0; i < 10; ++i)
            Table[i].Value = table[i];
        A.Settings = &Live;
        A.Driver = Driver.get();
        A.View = &View;
        A.Tones = &Tones;
        A.FrequencyTable = &Table;
        A.UsableFrequencyCount = 8;
        A.bAutoFrequencyRange = false;
    }
    void TearDown() override {
        Driver.reset();
        PortAccess().SetBackend(nullptr);
        CoreFixture::TearDown();
    }
    // Every index of a channel's buffer from volts(i) on the channel's range;
    // the extremes as the driver leaves them, over the record.
    void Fill(int ch, const std::function<double(int)>& volts) {
        const Extended range = Live.GetSensitivity(ch);
        uint16_t mx = 0, mn = 0xFFFF;
        for (int i = 0; i < kChannelBufferWords; ++i) {
            const double code = std::round(volts(i) / static_cast<double>(range) * 32767 + 32767);
            const auto s = static_cast<uint16_t>(std::clamp(code, 0.0, 65535.0));
            Driver->ChannelData[ch][i] = s;
            if (i < Live.lRecordLength()) {
                mx = std::max(mx, s);
                mn = std::min(mn, s);
            }
        }
        Driver->ChannelMaximum[ch] = mx;
        Driver->ChannelMinimum[ch] = mn;
    }
    // A sine of amplitude a (V) and f (Hz) at the live sample frequency,
    // crossing zero upwards at sample `at`.
    std::function<double(int)> Sine(double a, double f, double at = 0) {
        const double fs = static_cast<double>(Live.rSampleFrequency());
        return [=](int i) { return a * std::sin(2 * std::numbers::pi * f * (i - at) / fs); };
    }
    // A square between -a and +a, high for the share `duty` of each period.
    std::function<double(int)> Square(double a, double f, double duty, double at = 0) {
        const double fs = static_cast<double>(Live.rSampleFrequency());
        return [=](int i) {
            const double phase = std::fmod((i - at) * f / fs + 100, 1.0);
            return phase < duty ? a : -a;
        };
    }
    // Analyses channel ch over the record as the voltmeter does, without
    // the mean of four.
    uint8_t Analyse(int ch, bool frequency = true) {
        int start = ch == 1 ? 0 : 1;
        int end = Live.lRecordLength() - 1 + start;
        return A.AnalyseChannel(true, ch, frequency, true, true, false, Live.GetSensitivity(ch),
                                start, end, A.Results);
    }
    TVoltDisplaySettings& S(int c, int d) { return A.DisplaySettings[c][d]; }
    TDisplayResult& R(int c, int d) { return A.DisplayResult[c][d]; }

    TSettings Live;
    std::unique_ptr<TKX520> Driver;
    TFakeVoltView View;
    TToneLog Tones;
    TSampleFrequencyTable Table{};
    TVoltAnalysis A;
};

} // namespace kardeno::test
