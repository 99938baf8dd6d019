// The hard-copy page: one trace's columns from a full record, and a whole
// page rendered into the largest window image; window images: the GIF of a
// screen-sized picture of many colours, and a whole black-and-white page
// image (render, grey pass, GIF file).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "driver/adkx520.h"
#include "instruments/files/hardcopy.h"
#include "platform/bitmap.h"
#include "platform/gifimage.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace kardeno;

namespace {

using kardeno::bench::EnsureApplication;

uint16_t Wave(size_t i, double periods, size_t n) {
    return static_cast<uint16_t>(32768 + 20000 * std::sin(6.283185307 * periods * i / n));
}

// 65,520 samples into 1,900 or 20,000 columns (state.range(0)).
void BM_TraceColumns(benchmark::State& state) {
    std::vector<uint16_t> samples(65520);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = Wave(i, 7, samples.size());
    TTraceColumnInput in;
    in.Samples = samples;
    in.gw = static_cast<int32_t>(state.range(0)) + 1;
    in.gh = 1000;
    in.RecordLength = 65520;
    in.Scale = TraceScale(in.gh, 1, 0, 1, false);
    std::vector<int32_t> columns = NewColumnBuffer(in.gw);
    int32_t c1, c2;
    for (auto _ : state) {
        ComputeColumns(in, columns, c1, c2);
        benchmark::DoNotOptimize(columns.data());
    }
}
BENCHMARK(BM_TraceColumns)->Arg(1900)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A driver on the recording port backend whose channels 1 and 2 hold full
// records of two sine waves, measured in `mode` with 65,520 samples.
struct TPageInstrument {
    bool prepared = Prepare();
    test::TFakeLauncherServices services;
    std::unique_ptr<TKX520> driver = std::make_unique<TKX520>();

    static bool Prepare() {
        EnsureApplication();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        return true;
    }

    explicit TPageInstrument(TMeasureMode mode) {
        services.Texts = std::make_unique<TLanguageTexts>("");
        services.Hardware = driver.get();
        for (int ch = 1; ch <= 2; ++ch)
            for (int32_t i = 0; i < driver->lMaxRecordLength; ++i)
                driver->ChannelData[ch][i] = Wave(static_cast<size_t>(i), 5 + ch, 65520);
        services.Setting->SetmMeasureMode(mode);
        services.MeasurementSetting->SetmMeasureMode(mode);
        services.MeasurementSetting->SetlRecordLength(65520);
    }
    ~TPageInstrument() { services.Hardware = nullptr; }
};

// The 1900 x 1447 image with four channels, math and four references.
void BM_RenderHardCopy(benchmark::State& state) {
    TPageInstrument page(mCh1234);
    for (TSampleBuffer* r :
         {&page.services.Ref1, &page.services.Ref2, &page.services.Ref3, &page.services.Ref4})
        for (size_t i = 0; i < r->size(); ++i)
            (*r)[i] = Wave(i, 3, 65520);
    page.services.Setting->SetmmMathMode(mmCh1plusCh2);
    page.services.Setting->SetrmReferenceMode(rmRef1234);
    TBitmap bitmap;
    bitmap.SetWidth(1900);
    bitmap.SetHeight(1447);
    for (auto _ : state)
        RenderHardCopyToBitmap(HardCopyScope, &bitmap, 3);
}
BENCHMARK(BM_RenderHardCopy)->Unit(benchmark::kMillisecond);

// A 1900 x 1447 picture of many more than 256 colours: dithered onto the
// fixed palette, LZW coded.
void BM_GifManyColours(benchmark::State& state) {
    QImage image(1900, 1447, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 1899, y * 255 / 1446, (x + y) % 256));
    TBitmap bitmap;
    bitmap.SetImage(image);
    for (auto _ : state) {
        TGIFImage gif;
        gif.Assign(&bitmap);
        std::string bytes = gif.SaveToBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_GifManyColours)->Unit(benchmark::kMillisecond);

// The largest page image in black and white as a GIF file, from the
// renderer to the file.
void BM_WindowImageKind3Gif(benchmark::State& state) {
    TPageInstrument page(mCh12);
    char dirTemplate[] = "/tmp/bench_hardcopy_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (!dir) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string file = std::string(dir) + "/page.gif";
    for (auto _ : state)
        MakeWindowImage(HardCopyScope, 3, file, false);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WindowImageKind3Gif)->Unit(benchmark::kMillisecond);

} // namespace
