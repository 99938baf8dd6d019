// The spectrum's text export: header lines, bin lines, values and
// frequencies per axis type.
#include "fileio_fixture.h"
#include "instruments/shared/fft.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// N = 4 bins at 8000 Hz; Ch1 linear and Ref2 on channel 2's logarithmic axis.
struct ExportCase {
    // Only the second bin has an amplitude: 3 prints as 3.000000 V on the linear axis, and 10 as
    // 20 dBV, since 20 * log10(10) = 20. The zero bins show what each axis prints for no
    // amplitude, 0 or -1000.
    std::vector<int32_t> ch1{0, 3, 0, 0}, ref2{0, 10, 0, 0};
    TSpectrumExport Make(TSpectrumAxisType axis) const {
        TSpectrumExport e;
        e.HorAxis = axis;
        e.Bins = 4;
        e.SampleFrequency = 8000;
        // Sources 1 to 4 are the channels and 5 to 8 the references, so Ref2 is index 6 and takes
        // its axis type from entry 2.
        e.Exported[1] = e.Exported[6] = true;
        e.AxisType[2] = 1;
        // With this sensitivity one raw step comes out as one volt, which keeps the expected
        // numbers readable.
        e.Sensitivity[1] = e.Sensitivity[6] = 65535;
        e.Values[1] = ch1;
        e.Values[6] = ref2;
        return e;
    }
};

} // namespace

TEST(SpectrumExport, LinesOfLinearAxis) {
    ExportCase c;
    const std::vector<std::string> lines = SplitTextLines(FormatSpectrumExport(c.Make(atLinear)));
    // Three header lines and one line for each of the 4 bins.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "; Frequency axis linear");
    EXPECT_EQ(lines[1], ";   | Frequency: Hz |     Ch1: V |  Ref2: dBV |");
    EXPECT_EQ(lines[2], ";   |               |            |            |");
    EXPECT_EQ(lines[3], "   1,       0.000000,    0.000000,-1000.000000,");
    EXPECT_EQ(lines[4], "   2,    1000.000000,    3.000000,   20.000000,");
    // The linear axis starts at 0 Hz with steps of 8000 / 2 / 4 = 1000 Hz, so bin 4 lies at 3 *
    // 1000.
    EXPECT_EQ(lines[6], "   4,    3000.000000,    0.000000,-1000.000000,");
}

TEST(SpectrumExport, AxisNamesTitlesAndFrequencies) {
    ExportCase c;
    struct Case {
        TSpectrumAxisType axis;
        const char* line1;
    };
    // The cast value 7 matches none of the four names; the line is still written, with the name
    // left blank.
    for (const Case& k : {Case{atLinear, "; Frequency axis linear"},
                          Case{atLogarithmic, "; Frequency axis logarithmic"},
                          Case{atOctaves, "; Frequency axis in octaves"},
                          Case{atThirdOctaves, "; Frequency axis in thirds of octaves"},
                          Case{TSpectrumAxisType(7), "; Frequency axis "}})
        EXPECT_EQ(SplitTextLines(FormatSpectrumExport(c.Make(k.axis)))[0], k.line1);
    TSpectrumExport e = c.Make(atLogarithmic);
    // Unlike on the linear axis, bin n lies at n * 1000 Hz here, so no bin falls on 0, which a
    // logarithmic axis cannot show.
    EXPECT_DOUBLE_EQ(double(SpectrumBinFrequencyOf(e, 4)), 4000.0);
    EXPECT_DOUBLE_EQ(double(SpectrumBinFrequencyOf(e, 2)), 2000.0);
    e.HorAxis = atOctaves;
    // Bins count from 1 and bands from 0, hence band 2 for bin 3.
    EXPECT_DOUBLE_EQ(double(SpectrumBinFrequencyOf(e, 3)), OctaveBandFrequency(2));
    e.HorAxis = atThirdOctaves;
    EXPECT_DOUBLE_EQ(double(SpectrumBinFrequencyOf(e, 3)), ThirdOctaveBandFrequency(2));
    // Another horizontal axis: decibels from the spectrum engine.
    EXPECT_DOUBLE_EQ(double(SpectrumBinValueOf(e, 10, 6)), AmplitudeToDecibel(10, 65535));
    // There are eight sources; index 9 has to give 0.
    EXPECT_EQ(SpectrumBinValueOf(e, 10, 9), 0);
    // Every axis type: Ref4 titled by channel 4's type; 2 leaves it untitled.
    e.Exported = {};
    e.Exported[8] = true;
    e.Sensitivity[8] = 1;
    for (uint8_t type : {0, 1, 2}) {
        e.AxisType[4] = type;
        const std::vector<std::string> lines = SplitTextLines(FormatSpectrumExport(e));
        const char* titles[] = {"    Ref4: V |", "  Ref4: dBV |", ""};
        EXPECT_EQ(lines[1], std::string(";   | Frequency: Hz |") + titles[type]);
        EXPECT_EQ(lines[2], ";   |               |            |");
        // The three commas close number, frequency and value: an untitled column still has its
        // value in the row.
        EXPECT_EQ(std::count(lines[3].begin(), lines[3].end(), ','), 3);
    }
}

TEST_F(FileIoFixture, ExportWritesFftFileBesideTheDataFile) {
    // This is the ExportCase again, spread over the program's settings: Ref2 takes its sensitivity
    // from channel 2 of ReferenceSetting but its axis type from MeasurementSetting.
    Fake->Setting->SetmMeasureMode(mCh1);
    Fake->Setting->SetrmReferenceMode(rmRef2);
    Fake->Setting->SetatSpectrumHorAxisType(atLinear);
    Fake->MeasurementSetting->SetrSampleFrequency(8000);
    Fake->MeasurementSetting->SetSensitivity(1, 65535);
    Fake->MeasurementSetting->SetAxisType(2, 1);
    Fake->ReferenceSetting->SetSensitivity(2, 65535);
    const int32_t bins = SpectrumBins;
    SpectrumBins = 4;
    for (int s = 1; s <= 8; ++s)
        LinSpectrum[s].assign(8, 0);
    LinSpectrum[1][1] = 3;
    LinSpectrum[6][1] = 10;
    // Had the export not cut the old file, its tail of more than 5000 bytes would follow the new
    // lines and upset the count of 7.
    Put("spec.FFT",
        "an older export that is much longer than the new one\r\n" + std::string(5000, 'x'));
    ExportSpectrumText(Path("spec.dat"));
    // The bin count is global, so it is put back before the first ASSERT, which could leave the
    // test early.
    SpectrumBins = bins;
    const std::vector<std::string> lines = SplitTextLines(ReadFileBytes(Path("spec.FFT")));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], ";   | Frequency: Hz |     Ch1: V |  Ref2: dBV |");
    EXPECT_EQ(lines[4], "   2,    1000.000000,    3.000000,   20.000000,");
    EXPECT_THROW(ExportSpectrumText(Path("no/such/dir/spec.dat")), EInOutError);
}
