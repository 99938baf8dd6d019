// What the voltmeter window's read-outs show, read back from the read-out
// panels themselves (their segment cells and units caption) and from the
// screen: records whose frequency wanders about 1 kHz, settings changes
// between them, values too large for the digits, and the disk log beside
// what the displays show.
#include "components/digfloat.h"
#include "components/voltdisp.h"
#include "dialogs/message.h"
#include "dialogs/numinput.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/voltlog.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "voltwindow_fixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace kardeno::test {
namespace {

// The English texts built into the program.
class ReadingsEnglish : public TTestTextSource {
public:
    std::string AppText(int32_t offset) const override {
        return Bypassed([&] { return BuiltInEnglishTexts().AppTextAt(offset); });
    }
    std::string MenuText(int32_t offset) const override {
        return Bypassed([&] { return BuiltInEnglishTexts().MenuTextAt(offset); });
    }

private:
    template <class F> std::string Bypassed(F&& read) const {
        InstallTestTextSource(nullptr);
        std::string text = read();
        InstallTestTextSource(this);
        return text;
    }
};

// The text a read-out's cells hold for painting: sign (with "<" for the
// overflow arrow), digits and point as they stand, or its text.
std::string ReadingDigits(const TVoltDisplay& display) {
    const TDigitFloat* r = display.ReadOut();
    if (!r->Text().empty()) return r->Text();
    std::string s;
    const TEightSegment* sign = r->Digit(1);
    if (sign->Visible()) s += sign->Value();
    if (sign->Arrow() != atNone) s += "<";
    const TDotsSegment* point = r->DecimalPoint();
    for (int p = 2; p <= r->TotalNumberOfDigits() + 1; ++p) {
        if (point->Visible() && point->Left() + point->Width() == r->Digit(p)->Left()) s += ".";
        if (r->Digit(p)->Visible()) s += r->Digit(p)->Value();
    }
    return s;
}

// The value a read-out shows: its digits times its unit's factor.
double ReadingValue(const TVoltDisplay& display, const std::string& base) {
    const std::string& unit = display.UnitsCaption();
    double factor = 1;
    if (unit == "k" + base)
        factor = 1e3;
    else if (unit == "M" + base)
        factor = 1e6;
    else if (unit == MicroPrefix + base)
        factor = 1e-6;
    else if (unit == "m" + base)
        factor = 1e-3;
    else if (unit != base)
        ADD_FAILURE() << "unit " << unit << " is no form of " << base;
    return std::stod(ReadingDigits(display)) * factor;
}

class VoltReadings : public VoltWindowFixture<TVoltMeter> {
protected:
    VoltReadings() : VoltWindowFixture(English) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        const char* units[12] = {"V", "A", "Ohm", "°C", "W", "%", "K", "Pa", "bar", "m", "g", "Hz"};
        for (int k = 0; k < 12; ++k)
            Services->MenuTables.UnitsMenuTexts[k] = {units[k], units[k]};
        NumberInputDlg = Create<TNumberInputDlg>(nullptr);
        TVoltMeter& w = Make(2);
        w.Show();
        w.Analysis.bMeanValues = false;
        // Display 1 of channel 1 measures the frequency, in hertz.
        TVoltDisplaySettings& r = S(1, 1);
        r.byMeasurement = mkFrequency;
        r.nUnitsOfMeasure = kHertzUnit;
        r.nNumbersPrecision = 2;
        w.ApplyDisplaySettingsFor(&w);
        w.ApplyLanguage();
        ASSERT_EQ(w.Analysis.Texts.FrequencyUnit, "Hz");
    }
    void TearDown() override {
        NumberInputDlg->Free();
        NumberInputDlg = nullptr;
        VoltWindowFixture::TearDown();
    }
    TVoltDisplaySettings& S(int ch, int d) { return Window->DisplaySettings()[ch][d]; }
    TVoltDisplay* Display(int ch, int d) { return Window->DisplayGroups[ch][d].Display; }
    // One record of channel 1: a sine of f hertz over its range at the live
    // sample frequency, taken by the window as the driver hands it over.
    void Record(double f) {
        const double fs = static_cast<double>(Live().rSampleFrequency());
        const int n = std::min<int>(Live().lRecordLength(), kChannelBufferWords);
        for (int i = 0; i < kChannelBufferWords; ++i) {
            const double phase = 2 * std::numbers::pi * f * std::min(i, n - 1) / fs;
            Driver->ChannelData[1][i] = static_cast<uint16_t>(32767 + 24000 * std::sin(phase));
        }
        Driver->ChannelMaximum[1] = 32767 + 24000;
        Driver->ChannelMinimum[1] = 32767 - 24000;
        Window->MeasurementReady();
    }
    // The frequency read-out shows the analysed value: its digits in its
    // unit read back to the value as shown with its decimals.
    void ExpectOneValue(const char* when) {
        SCOPED_TRACE(when);
        TVoltDisplay* d = Display(1, 1);
        ASSERT_TRUE(d->DigitText().empty()) << d->DigitText();
        const double value = static_cast<double>(Window->Analysis.DisplayResult[1][1].Value);
        const int decimals = d->DigitSettings()->NumberOfDigitsAfterSeparator();
        const bool kilo = d->UnitsCaption() == "kHz";
        const std::string digits = ReadingDigits(*d);
        ASSERT_TRUE(!digits.empty() &&
                    digits.find_first_not_of("+-.0123456789") == std::string::npos)
            << "\"" << digits << "\" " << d->UnitsCaption() << " for " << value;
        // Above 1 kHz in kilohertz; 1000 Hz itself too where its hertz
        // digits do not fit the read-out (three decimals); within a last
        // digit of the step the unit shown before holds.
        const double lastDigit = std::pow(10, -decimals) * (kilo ? 1e3 : 1);
        if (value > 1000 + lastDigit) {
            EXPECT_TRUE(kilo) << value << " shown as " << digits << " " << d->UnitsCaption();
        }
        EXPECT_NEAR(ReadingValue(*d, "Hz"), value, 0.5 * std::pow(10, -decimals) * (kilo ? 1e3 : 1))
            << ReadingDigits(*d) << " " << d->UnitsCaption();
        ++(kilo ? KiloFrames : HertzFrames);
        Lowest = std::min(Lowest, value);
        Highest = std::max(Highest, value);
    }

    ReadingsEnglish English;
    int KiloFrames = 0, HertzFrames = 0;
    double Lowest = 1e300, Highest = -1e300;
};

// 200 records whose frequency wanders between 995 and 1005 Hz: every frame
// shows the value it analysed in one unit, the digits of hertz with "Hz"
// and those of kilohertz with "kHz"; also right after the settings changes
// that re-caption the displays (Settings > Channels… cancelled, the unit
// and the precision chosen in a display's popup), before the next record.
TEST_F(VoltReadings, WanderingFrequencyShowsOneValueInEveryFrame) {
    TVoltMeter& w = *Window;
    // Records of 10,000 samples at 100 kHz: ten periods of the signal.
    w.SetAutoFrequencyRange(false);
    w.SetScopeFrequencyRange(true);
    Live().SetrSampleFrequency(1e5);
    for (int k = 0; k < 200; ++k) {
        Record(1000 + 5 * std::sin(k * 0.7) + (k % 7 - 3) * 0.4);
        ExpectOneValue("record");
        switch (k % 25) {
        case 5:
        case 17: { // Settings > Channels…, Cancel
            // The record names the other unit of the two (hertz while
            // kilohertz shows, as the unit chosen in the display settings,
            // or kilohertz while hertz shows): the captions applied after
            // the dialog go up with the digits of their value.
            TVoltDisplaySettings& r = S(1, 1);
            if (Display(1, 1)->UnitsCaption() == "kHz") {
                r.nUnitsOfMeasure = kHertzUnit;
            } else {
                r.nUnitsOfMeasure = kUserDefinedUnit;
                r.sUnitsOfMeasure = "kHz";
            }
            bool opened = false;
            Later([&] {
                opened = Channels->Visible();
                Channels->CancelBtn->Click();
                if (Channels->Visible()) Channels->SetModalResult(mrCancel);
            });
            w.SettingsMenuItemClick(MenuItemAt(w.MainMenu, {7, 0}));
            EXPECT_TRUE(opened);
            ExpectOneValue("channel settings cancelled");
            break;
        }
        case 12: // the popup's unit item "Hertz", whatever unit shows
            w.PopupChannel = 1;
            w.PopupDisplay = 1;
            MenuItemAt(w.DisplaySettingsPopup->Items(), {2, kHertzUnit})->Click();
            ExpectOneValue("unit chosen in the popup");
            break;
        case 19: // the popup's precision, three decimals, then two again
            w.PopupChannel = 1;
            w.PopupDisplay = 1;
            MenuItemAt(w.DisplaySettingsPopup->Items(), {3, 3})->Click();
            ExpectOneValue("precision chosen in the popup");
            MenuItemAt(w.DisplaySettingsPopup->Items(), {3, 2})->Click();
            ExpectOneValue("precision chosen again");
            break;
        default:
            break;
        }
    }
    // The wandering crossed 1 kHz in both directions.
    EXPECT_GT(KiloFrames, 20) << Lowest << " .. " << Highest;
    EXPECT_GT(HertzFrames, 20) << Lowest << " .. " << Highest;
}

// What the screen shows of a part of a read-out panel (its area in panel
// coordinates): the pixels Qt last painted there.
QImage OnScreen(TVoltDisplay* display, const TRect& area) {
    const QPoint at = display->Widget()->mapToGlobal(QPoint(area.Left, area.Top));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), area.Width(), area.Height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Records arriving faster than the screen's frames, each crossing 1 kHz the
// other way (990 Hz, then 1.5 kHz): whenever the screen has the digits of
// one reading, it has their unit beside them, never the unit of the reading
// before ("1.50 Hz", "990.00 kHz").
TEST_F(VoltReadings, ScreenShowsTheDigitsWithTheirUnit) {
    TVoltMeter& w = *Window;
    w.SetAutoFrequencyRange(false);
    w.SetScopeFrequencyRange(true);
    Live().SetrSampleFrequency(1e5);
    TVoltDisplay* d = Display(1, 1);
    const TControl* readOut = d->ReadOut();
    const TRect digitsArea(readOut->Left(), readOut->Top(), readOut->Left() + readOut->Width(),
                           readOut->Top() + readOut->Height());
    // The unit's room: "kHz" and "Hz" both lie within it.
    const TControl* units = d->UnitsLabel();
    const TRect unitArea(units->Left(), units->Top(), d->ClientWidth(),
                         units->Top() + units->Height());
    struct TLook {
        double Frequency;
        const char* UnitCaption;
        QImage Digits, Unit; // as the screen shows them
    } looks[2] = {{990, "Hz", {}, {}}, {1500, "kHz", {}, {}}};
    // Each reading as the screen shows it once everything has gone out.
    for (TLook& l : looks) {
        Record(l.Frequency);
        ASSERT_EQ(d->UnitsCaption(), l.UnitCaption)
            << ReadingDigits(*d) << " step "
            << static_cast<double>(Window->Analysis.Results[1].FrequencyResolution) << " value "
            << static_cast<double>(Window->Analysis.DisplayResult[1][1].Value);
        ASSERT_TRUE(Until([&] {
            const QImage digits = OnScreen(d, digitsArea), unit = OnScreen(d, unitArea);
            Application.ProcessMessages();
            QThread::msleep(100);
            Application.ProcessMessages();
            return !digits.isNull() && digits == OnScreen(d, digitsArea) &&
                   unit == OnScreen(d, unitArea);
        }));
        l.Digits = OnScreen(d, digitsArea);
        l.Unit = OnScreen(d, unitArea);
    }
    ASSERT_NE(looks[0].Digits, looks[1].Digits);
    ASSERT_NE(looks[0].Unit, looks[1].Unit);
    int mixed = 0;
    for (int k = 0; k < 60; ++k) {
        const TLook& l = looks[k % 2];
        Record(l.Frequency);
        ASSERT_EQ(d->UnitsCaption(), l.UnitCaption)
            << ReadingDigits(*d) << " step "
            << static_cast<double>(Window->Analysis.Results[1].FrequencyResolution) << " value "
            << static_cast<double>(Window->Analysis.DisplayResult[1][1].Value) << " at " << k;
        // As soon as the new digits are on the screen, and not later.
        ASSERT_TRUE(Until([&] { return OnScreen(d, digitsArea) == l.Digits; }));
        if (OnScreen(d, unitArea) != l.Unit) ++mixed;
    }
    EXPECT_EQ(mixed, 0) << "of 60 readings shown with the other unit";
}

// Frequencies too large for the read-out's integer digits take the next
// prefix, with the decimals that keep the hertz' resolution as far as the
// digits hold them; a value that no prefix brings into the digits shows the overflow
// mark over blank digits, never digits cut from its front.
TEST_F(VoltReadings, LargeValuesTakeAPrefixOrTheOverflowMark) {
    TVoltMeter& w = *Window;
    auto show = [&](int ch, int d, Extended value) {
        w.Analysis.DisplayResult[ch][d] = {value, "", false};
        w.Analysis.WriteDisplays();
        return ReadingDigits(*Display(ch, d)) + " " + Display(ch, d)->UnitsCaption();
    };
    const struct {
        Extended value;
        const char* want;
    } frequencies[] = {
        {999.99L, "999.99 Hz"},
        {1000.01L, "1.00001 kHz"},
        {999990, "999.990 kHz"},
        {1.5e6L, "1.50000 MHz"},
        {25e6L, "25.0000 MHz"},
        {2e5L, "200.000 kHz"},
        {999, "999.00 Hz"}, // and back down
        // Digits that come to 1000 take the next prefix.
        {1000, "1.00000 kHz"},
    };
    for (const auto& c : frequencies)
        EXPECT_EQ(show(1, 1, c.value), c.want) << double(c.value);

    // Power in watts: small and large magnitudes take SI prefixes.
    TVoltDisplaySettings& r = S(1, 2);
    r.byMeasurement = mkPower;
    r.nUnitsOfMeasure = 4;
    r.nNumbersPrecision = 2;
    w.ApplyDisplaySettingsFor(&w);
    w.ApplyLanguage();
    const std::string micro = MicroPrefix;
    EXPECT_EQ(show(1, 2, 0.0002L), "200 " + micro + "W");
    EXPECT_EQ(show(1, 2, 25e6L), "25.0000 MW");
    // Resolved to a milliwatt on the channel's range: more digits than the
    // plain unit holds.
    EXPECT_EQ(show(1, 2, 1234.5L), "1.23450 kW");
    // A mean in volts takes no prefix: too large, it shows the overflow mark.
    TVoltDisplaySettings& m = S(1, 3);
    m.byMeasurement = mkMean;
    m.nUnitsOfMeasure = 0;
    m.nNumbersPrecision = 2;
    w.ApplyDisplaySettingsFor(&w);
    w.ApplyLanguage();
    // (the digit cells stand blank)
    EXPECT_EQ(show(1, 3, 44429.87L), "+<       V");
    EXPECT_EQ(show(1, 3, -44429.87L), "-<       V");
    EXPECT_EQ(show(1, 3, 4429.87L), "4429.87 V");
}

std::string FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Power and frequency read-outs as their digits show them: a power in the
// prefix that holds the digits the volts' range resolves (each case on the
// range its volts need, with that range's decimals: what a step of the last
// of them makes of a full-scale sine's power), never a single significant
// digit; a frequency past a prefix step with the resolution of the hertz
// it showed below it.
TEST_F(VoltReadings, ReadOutsShowTheDigitsTheirRangeGives) {
    TVoltMeter& w = *Window;
    const std::string micro = MicroPrefix;
    TVoltDisplaySettings& p = S(1, 2);
    p.byMeasurement = mkPower;
    p.nUnitsOfMeasure = 4;
    p.rImpedance = 600;
    const struct {
        double Watts, Range;
        int Decimals;
        std::string Want;
    } powers[] = {
        {0.0002, 0.4, 3, "200 " + micro + "W"},
        {0.002, 2, 2, "2.0 mW"},
        {0.0209, 8, 2, "20.9 mW"},
        {0.2, 20, 1, "0.20 W"},
    };
    for (const auto& c : powers) {
        Live().SetSensitivity(1, c.Range);
        p.nNumbersPrecision = c.Decimals;
        w.ApplyDisplaySettingsFor(&w);
        w.Analysis.Results[1].RMS = std::sqrt(c.Watts * 600);
        // A value in hand (the window shown before any record shows none).
        w.Analysis.DisplayResult[1][2].bNoValue = false;
        w.Analysis.UpdateDisplayValues();
        w.Analysis.WriteDisplays();
        EXPECT_EQ(ReadingDigits(*Display(1, 2)) + " " + Display(1, 2)->UnitsCaption(), c.Want)
            << c.Watts << " W";
    }
    const struct {
        double Hertz;
        const char* Want;
    } frequencies[] = {
        {999.7, "999.70 Hz"},     {1000.3, "1.00030 kHz"},
        {999.98, "0.99998 kHz"}, // kept within six digits below the step
        {999.9, "999.90 Hz"},    // back below, and up again
        {1000.02, "1.00002 kHz"}, {999990, "999.990 kHz"},
        {1000300, "1.00030 MHz"},
    };
    for (const auto& c : frequencies) {
        w.Analysis.Results[1].Frequency = c.Hertz;
        w.Analysis.Results[1].FrequencyResolution = 0.01L;
        w.Analysis.DisplayResult[1][1].bNoValue = false;
        w.Analysis.UpdateDisplayValues();
        w.Analysis.WriteDisplays();
        EXPECT_EQ(ReadingDigits(*Display(1, 1)) + " " + Display(1, 1)->UnitsCaption(), c.Want);
    }
    // A step coarser than the value itself (an alias of a square whose
    // edges the samples lose): no number.
    w.Analysis.Results[1].Frequency = 40400;
    w.Analysis.Results[1].FrequencyResolution = 100000;
    w.Analysis.UpdateDisplayValues();
    w.Analysis.WriteDisplays();
    EXPECT_TRUE(w.Analysis.DisplayResult[1][1].bNoValue);
    EXPECT_EQ(Display(1, 1)->DigitText().find_first_of("0123456789"), std::string::npos)
        << Display(1, 1)->DigitText();
}

bool IsUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const size_t n = b < 0x80         ? 1
                         : (b >> 5) == 6  ? 2
                         : (b >> 4) == 14 ? 3
                         : (b >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > bytes.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// The disk log of a power of 0.2 mW (shown in microwatts) and a frequency of
// 1 kHz (shown in kilohertz): each line holds the values the displays show,
// in the unit of the header, and the file is UTF-8 throughout.
TEST_F(VoltReadings, LogHoldsWhatTheDisplaysShowInUtf8) {
    TVoltMeter& w = *Window;
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            Display(c, d)->SetVisible(c == 1 && d <= 2);
    TVoltDisplaySettings& p = S(1, 2);
    p.byMeasurement = mkPower;
    p.nUnitsOfMeasure = 4;
    p.nNumbersPrecision = 1;
    w.Analysis.DisplayDecimals[1][2] = 1;
    Display(1, 2)->DigitSettings()->SetNumberOfDigitsAfterSeparator(1);
    w.Analysis.DisplayResult[1][1] = {1000.4L, "", false};
    w.Analysis.DisplayResult[1][2] = {0.0002079L, "", false};
    w.Analysis.WriteDisplays();
    ASSERT_EQ(Display(1, 1)->UnitsCaption(), "kHz");
    ASSERT_EQ(Display(1, 2)->UnitsCaption(), MicroPrefix + "W");
    // Volts to a tenth resolve the power to about 0.1 mW: whole microwatts.
    ASSERT_EQ(ReadingDigits(*Display(1, 2)), "208");
    const double frequencyShown = ReadingValue(*Display(1, 1), "Hz");
    const double powerShown = ReadingValue(*Display(1, 2), "W");

    // A default text beyond ASCII heads the file.
    Services->asApplicationSetting->SetstrDefText1("Lab 3 · 20 °C");
    const std::string name = TempDir + "/power.log";
    Dialogs.AnswerFile(name);
    Later([&w] {
        // Stop, and Stop again in the question it asks.
        Later([&w] { w.LogStopQuestion->OKButton->Click(); });
        w.LogDialog->CancelButton->Click();
    });
    w.SaveAquisitionClick(nullptr);
    const std::string bytes = FileBytes(name);
    EXPECT_TRUE(IsUtf8(bytes));
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    ASSERT_GE(lines.size(), 2u);
    // The header names the base units the values are written in.
    bool hertz = false, watts = false;
    for (const std::string& l : lines) {
        hertz = hertz || l.find("(Hz)\t") != std::string::npos;
        watts = watts || l.find("(W)\t") != std::string::npos;
    }
    EXPECT_TRUE(hertz);
    EXPECT_TRUE(watts);
    // The first data line, written as the log starts: date, time, then the
    // two displays, each the value its display showed.
    auto caption = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("\t") == l.size() - 1 && l.find("2,1") != std::string::npos &&
               l.find(" : ") == std::string::npos;
    });
    ASSERT_NE(caption, lines.end());
    ASSERT_NE(caption + 1, lines.end());
    const std::string& data = *(caption + 1);
    const std::string first = data.substr(28, 12), second = data.substr(40, 12);
    EXPECT_EQ(first, "1000.40     ");
    EXPECT_EQ(second, "0.000208    ");
    EXPECT_DOUBLE_EQ(std::stod(first), frequencyShown);
    EXPECT_NEAR(std::stod(second), powerShown, 1e-12);
}

} // namespace
} // namespace kardeno::test
