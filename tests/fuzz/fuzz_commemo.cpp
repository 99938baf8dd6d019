// Reads arbitrary bytes as the comment memos of a settings file, the way a
// display does: its memo component loads "ScopeMemo 1", "ScopeMemo 2", ...
// (short key set) and rescales them from "Previous width"/"Previous height"
// in [Oscilloscope]; one memo reads [ScopeMemo 1] with the full key set.
// Every memo is painted and hit-tested. Nothing may throw, and what was read
// writes and reads back the same once its values lie inside the readers'
// limits (the second written file equals the third).
#include "components/cmemcomp.h"
#include "platform/inifiles.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

using namespace kardeno;

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_commemo: %s\n", what);
    std::abort();
}

// The display's memo layer: a 240 x 160 paint box, its hit bitmap and template.
struct TLayer {
    TPaintBox Box{nullptr};
    TBitmap HitBitmap;
    TCommentMemo Template{nullptr};
    TLayer() {
        Box.SetBounds(0, 0, 240, 160);
        Template.SetDrawingCanvas(&Box);
        Template.SetHitBitmap(&HitBitmap);
        Template.SetShape(stRoundRect);
        Template.SetLineStartPoint(spBottom);
        Template.SetEndPointShape(epsArrow);
    }
};

// Nine points on and beside the paint box, each hit-tested with the prefilter
// and by drawing (the memo drawn once for all nine).
void Exercise(TCommentMemo& memo) {
    memo.Paint();
    static constexpr TPoint points[] = {{0, -1},   {121, -1}, {240, -1},  {0, 57},   {121, 57},
                                        {240, 57}, {0, 159},  {121, 159}, {240, 159}};
    constexpr int count = static_cast<int>(std::size(points));
    int drawn[count];
    memo.HitTestByDrawing(points, count, drawn);
    for (int i = 0; i < count; ++i)
        Check(memo.HitTest(points[i].X, points[i].Y) == drawn[i], "the prefilter hides a hit");
}

// Loads the memos of bytes into a display and writes them back.
std::string ShortRound(TLayer& layer, std::string_view bytes, bool exercise) {
    TMemIniFile in("");
    in.LoadFromBytes(bytes);
    TCommentMemoComponent memos(nullptr);
    memos.SetHorizontalOffset(0);
    memos.SetHorizontalGain(1);
    memos.SetVerticalOffset(0);
    memos.SetVerticalGain(1);
    memos.SetTotalSamples(1000);
    memos.SetSensitivity(8);
    memos.SetScreenHeight(layer.Box.Height());
    memos.SetScreenWidth(layer.Box.Width());
    memos.LoadMemos(in, "Oscilloscope", "ScopeMemo ", &layer.Box, &layer.Template);
    for (size_t k = 1; exercise && k <= memos.MemoCount(); ++k)
        Exercise(*memos.GetMemo(k));
    TMemIniFile out("");
    memos.SaveMemos(out, "Oscilloscope", "ScopeMemo ");
    return out.ToBytes();
}

std::string FullRound(TLayer& layer, std::string_view bytes, bool exercise) {
    TMemIniFile in("");
    in.LoadFromBytes(bytes);
    TCommentMemo memo(nullptr);
    memo.CopyFrom(&layer.Template);
    memo.LoadFromIni(in, "ScopeMemo 1");
    if (exercise) Exercise(memo);
    TMemIniFile out("");
    memo.SaveToIni(out, "ScopeMemo 1");
    return out.ToBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!QCoreApplication::instance()) { // fonts need one; it lives for the process
        static int argc = 1;
        static char name[] = "fuzz_commemo";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        TLayer layer;
        const std::string first = ShortRound(layer, bytes, true);
        const std::string second = ShortRound(layer, first, false);
        Check(ShortRound(layer, second, false) == second, "memos do not read back as written");
        const std::string full = FullRound(layer, FullRound(layer, bytes, true), false);
        Check(FullRound(layer, full, false) == full, "a memo does not read back as written");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_commemo: %s\n", e.what());
        std::abort();
    }
    return 0;
}
