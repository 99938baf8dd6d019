// The menu value lists, range stepping and the period count.
#include "core/menutables.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace kardeno;

namespace {

// Writes text as a length byte followed by its characters, straight into one of the two string
// tables. The length has to fit in one byte, so text may be at most 255 bytes, and offset plus
// that length must stay inside the table.
void Put(TLanguageTexts& t, bool app, int offset, std::string_view text) {
    uint8_t* r = app ? t.AppStrings().data() : t.MenuStrings().data();
    r[offset] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        r[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

// Gives each test its own texts, settings, driver and tables. The constructor plants just the
// strings whose captions the tests compare, at the offsets the menu code reads them from, so an
// offset changed there has to change here too.
struct Fixture {
    TLanguageTexts texts{"/nonexistent"};
    TSettings settings;
    TDriverCapabilities driver;
    TMenuTables tables;
    Fixture() {
        Put(texts, true, 6517, "s");
        Put(texts, true, 6982, "Hz");
        Put(texts, true, 7013, " samples");
        Put(texts, true, 7106, " lines");
        Put(texts, true, 5237, "%");
        Put(texts, true, 11389, "User");
        Put(texts, false, 2915, "V");
        Put(texts, false, 3470, "x");
        Put(texts, false, 662, "Infinite");
        Put(texts, false, 698, "User...");
        // The three top frequencies seed the whole list: the further entries repeat them divided
        // by 10, 100 and so on.
        driver.TopSampleFrequencies = {50e6, 25e6, 10e6};
        driver.Ranges = {0.1, 0.2, 0.4, 0.8, 2, 4, 8, 20, 40, 80};
        driver.InterfaceName = "LPT1";
        driver.InstrumentType = 9;
        // The record length goes into the captions: 1000 samples at 50 MHz last 20 µs, the "max"
        // time expected below.
        settings.SetlRecordLength(1000);
    }
    // Refills the same tables object on each call, which lets a test see whether entries of an
    // earlier fill survive. The flag switches the frequency captions to time per division.
    int Fill(bool simple = false) {
        return FillMenuContents(tables, driver, settings, simple, texts);
    }
    // Collects the used entries, taking a value of 0 as an unused slot. Rounding to three decimals
    // removes the small errors that computed values carry, so the tests can compare exactly.
    template <typename L> std::vector<Extended> Values(const L& list) {
        std::vector<Extended> v;
        for (const auto& e : list)
            if (e.Value != 0) v.push_back(std::round(e.Value * 1000) / 1000);
        return v;
    }
};

} // namespace

TEST(MenuTables, SampleFrequenciesAreRebuiltFromScratch) {
    Fixture f;
    // The returned count is not the list length: 20 frequencies are listed, but 15 of them are 1
    // kHz or higher. The second driver gives 14 such entries out of 18.
    EXPECT_EQ(f.Fill(), 15);
    auto v = f.Values(f.tables.SampleFreqMenuValues);
    ASSERT_EQ(v.size(), 20u);
    EXPECT_EQ(v.front(), 50e6);
    // From 50, 25 and 10 MHz the series runs down through 100 and 50 to 25 Hz; the next step, 10
    // Hz, is left out.
    EXPECT_EQ(v.back(), 25);
    EXPECT_EQ(f.tables.SampleFreqMenuValues[0].Caption, "50.00 MHz\x08max 20.00 µs");
    f.driver.TopSampleFrequencies = {20e6, 10e6, 4e6};
    EXPECT_EQ(f.Fill(), 14);
    v = f.Values(f.tables.SampleFreqMenuValues);
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[16], 100);
    EXPECT_EQ(v[17], 40);
    // Entries 18 and 19 held 50 and 25 Hz after the first fill, so a refill that only overwrote
    // the new values would leave them behind.
    for (int i = 18; i <= 25; ++i) {
        EXPECT_EQ(f.tables.SampleFreqMenuValues[i].Value, 0) << i;
        EXPECT_EQ(f.tables.SampleFreqMenuValues[i].Caption, "") << i;
    }
    f.Fill(true);
    // 1000 samples at 20 MHz take 50 µs, and a tenth of that is one division. At 50 MHz the same
    // sum gives 2 µs.
    EXPECT_EQ(f.tables.SampleFreqMenuValues[0].Caption, "5.00 µs/div");
    f.driver.TopSampleFrequencies = {50e6, 25e6, 10e6};
    f.Fill(true);
    EXPECT_EQ(f.tables.SampleFreqMenuValues[0].Caption, "2.00 µs/div");
}

TEST(MenuTables, RecordLengthLists) {
    struct Case {
        const char* interfaceName;
        uint8_t type;
        std::vector<Extended> trans;
    };
    const std::vector<Extended> scope{65520, 50000, 20000, 10000, 5000, 2000,
                                      1000,  500,   200,   100,   50};
    // The transient list starts at 32768 for USB with types 9 and 17. Type 12 on USB and type 9 on
    // LPT1 keep the full scope list, so interface and type decide together.
    const Case cases[] = {
        {"USB", 9, {32768, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50}},
        {"USB", 17, {32768, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50}},
        {"USB", 12, scope},
        {"LPT1", 9, scope},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.driver.InterfaceName = c.interfaceName;
        f.driver.InstrumentType = c.type;
        f.Fill();
        EXPECT_EQ(f.Values(f.tables.RecLenMenuValues), scope);
        EXPECT_EQ(f.Values(f.tables.TransRecLenMenuValues), c.trans)
            << c.interfaceName << int(c.type);
        EXPECT_EQ(f.tables.RecLenMenuValues[0].Caption, "65520 samples");
    }
    Fixture f;
    f.driver.HighestSampleIndex = 16000; // leading 1: factors 1, 0.5, 0.2
    // This is a combination with the 32768 limit, but 16000 is already below it, so both lists
    // come out equal.
    f.driver.InterfaceName = "USB";
    f.Fill();
    EXPECT_EQ(f.Values(f.tables.RecLenMenuValues),
              (std::vector<Extended>{16000, 10000, 5000, 2000, 1000, 500, 200, 100, 50}));
    EXPECT_EQ(f.Values(f.tables.TransRecLenMenuValues),
              (std::vector<Extended>{16000, 10000, 5000, 2000, 1000, 500, 200, 100, 50}));
}

TEST(MenuTables, SpectrumRangesUnitsMouseEnvelope) {
    Fixture f;
    f.Fill();
    auto fft = f.Values(f.tables.FFTLengthMenuValues);
    ASSERT_EQ(fft.size(), 10u);
    // Lengths halve from 32768 to 64, ten entries in all. The caption gives half the length, since
    // a transform of 32768 points is shown as 16384 lines.
    EXPECT_EQ(fft.front(), 32768);
    EXPECT_EQ(fft.back(), 64);
    EXPECT_EQ(f.tables.FFTLengthMenuValues[0].Caption, "16384 lines");
    EXPECT_EQ(f.tables.FFTLengthMenuValues[9].Caption, "32 lines");
    EXPECT_EQ(f.tables.SensitivityMenuValues[9].Value, 80);
    // The driver has ten ranges, so index 10 is the first free slot and must be 0.
    EXPECT_EQ(f.tables.SensitivityMenuValues[10].Value, 0);
    EXPECT_EQ(f.tables.SensitivityMenuValues[0].Caption, "100.00mV");
    const char* mouse[] = {"1x", "2x", "4x", "8x", "16x", "25x"};
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(f.tables.MouseSensMenuValues[i].Caption, mouse[i]);
    EXPECT_EQ(f.tables.EnvelopeMenuValues[7].Value, 256);
    // The value -1 stands for an endless envelope, the same number a new settings object holds as
    // its envelope count.
    EXPECT_EQ(f.tables.EnvelopeMenuValues[8].Value, -1);
    EXPECT_EQ(f.tables.EnvelopeMenuValues[8].Caption, "Infinite");
    EXPECT_EQ(f.tables.EnvelopeMenuValues[9].Caption, "User...");
    EXPECT_EQ(f.tables.EnvelopeMenuValues[10].Caption, "");
    EXPECT_EQ(f.tables.UnitsMenuTexts[0].Caption, "V");
    EXPECT_EQ(f.tables.UnitsMenuTexts[12].Units, "");
    EXPECT_EQ(f.tables.UnitsMenuTexts[12].Caption, "User");
}

TEST(MenuTables, PreTriggerByKind) {
    Fixture f;
    // At 1 MHz the record of 1000 samples lasts 1 ms. Entry 4 therefore means the full record in
    // both units, "1000 samples" and "1.00ms", and entry 2 is half of it.
    f.settings.SetrSampleFrequency(1e6);
    f.settings.SetptPreTrigKind(ptPercentage);
    f.Fill();
    EXPECT_EQ(f.tables.PreTrigMenuValues[2].Caption, "50%");
    f.settings.SetptPreTrigKind(ptSamples);
    f.Fill();
    EXPECT_EQ(f.tables.PreTrigMenuValues[4].Caption, "1000 samples");
    f.settings.SetptPreTrigKind(ptTime);
    f.Fill();
    EXPECT_EQ(f.tables.PreTrigMenuValues[4].Caption, "1.00ms");
    EXPECT_EQ(f.tables.PreTrigMenuValues[5].Value, 0);
}

TEST(MenuTables, RangeStepping) {
    Fixture f;
    f.Fill();
    const int items = 11; // ten ranges and the auto item
    struct Case {
        Extended from;
        bool next;
        Extended to;
    };
    // Stepping stops at both ends (80 up, 0.1 down). A sensitivity that is not in the list, such
    // as 0.3, has no neighbour and stays as it is.
    const Case cases[] = {{80, true, 80},    {0.1, false, 0.1}, {0.3, true, 0.3},
                          {0.3, false, 0.3}, {2, true, 4},      {2, false, 0.8}};
    for (const Case& c : cases) {
        f.settings.SetSensitivity(1, c.from);
        f.settings.SetAutoRanging(1, true);
        if (c.next)
            NextRange(f.tables, f.settings, 1, items);
        else
            PreviousRange(f.tables, f.settings, 1);
        EXPECT_EQ(f.settings.GetSensitivity(1), c.to) << c.from << c.next;
        // A step that changes the range switches auto ranging off; one that changes nothing leaves
        // it on.
        EXPECT_EQ(f.settings.GetAutoRanging(1), c.from == c.to) << c.from << c.next;
    }
}

TEST(MenuTables, CountSignalPeriods) {
    Fixture f;
    // The maximum must be set before the trigger values, which are clamped to it; a new object has
    // a maximum of 0.
    f.settings.SetMaxRawValue(8);
    f.settings.SetlPostSamples(1000);
    // In 8-bit units 128 is the middle of the range and corresponds to 32768 in the 16-bit
    // samples, the centre line of the sine.
    f.settings.SetTrigLevelRaw(1, 128);
    f.settings.SetTrigHystRaw(1, 10);
    std::vector<uint16_t> sine(1000), flat(1000, 32768), sine16(1000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<uint16_t>(
            std::lround(32768 + 16384 * std::sin(2 * M_PI * static_cast<double>(i) / 100)));
    ASSERT_EQ(f.settings.lPreSamples(), 0);
    f.settings.SettkTriggerKind(tkRising);
    EXPECT_EQ(CountSignalPeriods(sine, f.settings, 1, 8), 10);
    EXPECT_EQ(CountSignalPeriods(flat, f.settings, 1, 8), 0);
    // Zoomed in, the screen shows a part of the record: its periods.
    for (const auto& [gain, periods] : {std::pair{2.0L, 5}, {4.0L, 2}, {0.5L, 10}}) {
        // Gain 2 shows 500 samples, five periods. Gain 4 shows 250, of which two periods are
        // whole. Gain 0.5 asks for more than the record holds and still gives its ten.
        f.settings.SetrHorGain(gain);
        EXPECT_EQ(CountSignalPeriods(sine, f.settings, 1, 8), periods) << double(gain);
    }
    f.settings.SetrHorGain(1);
    f.settings.SettkTriggerKind(tkFalling);
    EXPECT_EQ(CountSignalPeriods(sine, f.settings, 1, 8), 10);
    f.settings.SettkTriggerKind(tkInWindow);
    EXPECT_EQ(CountSignalPeriods(sine, f.settings, 1, 8), 0);
    // 16 bits: raw values are sample units; a 50-sample period.
    for (size_t i = 0; i < sine16.size(); ++i)
        sine16[i] = static_cast<uint16_t>(
            std::lround(32768 + 16384 * std::sin(2 * M_PI * static_cast<double>(i) / 50)));
    f.settings.SettkTriggerKind(tkRising);
    // Raising the maximum to 65535 comes first, or the level 32768 would be clamped to 255.
    f.settings.SetMaxRawValue(16);
    f.settings.SetTrigLevelRaw(1, 32768);
    f.settings.SetTrigHystRaw(1, 2000);
    EXPECT_EQ(CountSignalPeriods(sine16, f.settings, 1, 16), 20);
}

// The count runs over the samples the record holds, wherever the trigger
// point stands: a record at 100 % pre-trigger has no sample after it, and
// positions left without a sample at either end are passed over.
TEST(MenuTables, CountSignalPeriodsWhereverTheTriggerStands) {
    Fixture f;
    f.settings.SetMaxRawValue(8);
    f.settings.SetTrigLevelRaw(1, 128);
    f.settings.SetTrigHystRaw(1, 10);
    f.settings.SettkTriggerKind(tkRising);
    // A 100-sample period from position 300 to 899, no sample around it.
    std::vector<uint16_t> record(1000, kNoSample);
    // The shift of 10 starts the samples above the level, so the rising crossings lie at 390, 490
    // and on to 890.
    for (size_t i = 300; i < 900; ++i)
        record[i] = static_cast<uint16_t>(
            std::lround(32768 + 16384 * std::sin(2 * M_PI * (static_cast<double>(i) + 10) / 100)));
    // The trigger point moves from the start of the record to its middle and its end. The answer
    // stays 10, the 1000 positions divided by the 100-sample period, although the 600 samples hold
    // six periods.
    for (int32_t post : {1000, 500, 0}) {
        f.settings.SetlPostSamples(post);
        ASSERT_EQ(f.settings.lPreSamples(), 1000 - post);
        EXPECT_EQ(CountSignalPeriods(record, f.settings, 1, 8), 10) << post;
    }
    // One rising crossing among the samples: a single period.
    std::fill(record.begin() + 420, record.end(), kNoSample);
    // Samples 300 to 419 remain, with the crossing at 390. One crossing gives no distance to
    // measure a period by, yet the answer is 1 and not 0.
    EXPECT_EQ(CountSignalPeriods(record, f.settings, 1, 8), 1);
}
