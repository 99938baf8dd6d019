// The oscilloscope's drawing engine: scales, the column walk, the envelope,
// the math trace, XY, references, the guards against values from settings
// files, and the drawing on a real graph.
#include "components/graph.h"
#include "components/trigsymb.h"
#include "drawing_fixture.h"

#include <cmath>

namespace kardeno::test {
namespace {

// ------------------------------------------------------------ pure parts

TEST(DrawingScale, ScaleAndCentre) {
    const Extended S = 400.0L / 65536;
    struct {
        Extended gain;
        bool invert;
        Extended range, offset;
        Extended S, C;
    } const cases[] = {
        {1, false, 8, 0, S, 32767},    {1, false, 8, 4, S, 16383}, // 4 V is 16,384 codes at range 8
        {1, true, 8, 0, -S, 32767},    {2, false, 8, 4, 2 * S, 24575},
        {1, false, 0, 4, S, 1},        // range 0: C stays 1.0
        {0, false, 8, 4, 0, 1},        // gain 0: scale 0
        {INFINITY, false, 8, 4, 0, 1}, // not finite: counts as 0
        {NAN, false, 8, 0, 0, 1},      {1, false, NAN, 4, S, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.gain << " " << c.invert << " " << c.range << " " << c.offset);
        const TTraceScale t = ChannelScale(400, c.gain, c.invert, c.range, c.offset);
        EXPECT_NEAR(static_cast<double>(t.S), static_cast<double>(c.S), 1e-12);
        EXPECT_NEAR(static_cast<double>(t.C), static_cast<double>(c.C), 1e-6);
    }
    const TTraceScale t = ChannelScale(400, 1, false, 8, 0);
    EXPECT_EQ(PixelOffset((t.C - 65535) * t.S), -200);
    EXPECT_EQ(PixelOffset((t.C - 0) * t.S), 200);
    EXPECT_EQ(PixelOffset((t.C - 32767) * t.S), 0);
}

TEST(DrawingScale, ReferenceScaleFollowsTheLiveRange) {
    const Extended S = 400.0L / 65536;
    struct {
        Extended range, offset;
        bool scale;
        Extended live;
        Extended S, C;
    } const cases[] = {
        {8, 0, false, 8, S, 32768}, // references centre on 32,768
        {16, 0, false, 8, S, 32768},   {16, 0, true, 8, 2 * S, 32768},
        {4, 0, true, 8, S / 2, 32768}, {16, 0, true, 0, S, 32768}, // live range 0: no factor
        {0, 4, false, 8, S, 1},                                    // range 0 restored from a file
        {0, 0, true, 8, 0, 1},         {INFINITY, 0, true, 8, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << " " << c.scale << " " << c.live);
        const TTraceScale t = ReferenceScale(400, 1, false, c.range, c.offset, c.scale, c.live);
        EXPECT_NEAR(static_cast<double>(t.S), static_cast<double>(c.S), 1e-12);
        EXPECT_NEAR(static_cast<double>(t.C), static_cast<double>(c.C), 1e-6);
    }
}

TEST(DrawingView, LimitsWhatComesFromSettingsFiles) {
    struct {
        int32_t L;
        Extended g;
        int32_t off;
        TDrawingView want;
    } const cases[] = {
        {10000, 1, 0, {10000, 1, 0}},
        {10000, 2, 5000, {10000, 2, 5000}},
        {10000, 2, 6000, {10000, 2, 5000}},
        {1000000, 1, 0, {65520, 1, 0}},
        {0, 1, 0, {1, 1, 0}},
        {-7, 1, 0, {1, 1, 0}},
        {1000, 1, -5, {1000, 1, 0}},
        {1000, 2, 1000000000, {1000, 2, 500}},
        {1000, 0, 3, {1000, 1, 0}},
        {1000, NAN, 3, {1000, 1, 0}},
        {1000, INFINITY, 3, {1000, 1, 0}},
        {1000, 0.5, 3, {1000, 1, 0}},
        {1000, 1e300, 3, {1000, MaxDrawingGain, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.L << " " << c.g << " " << c.off);
        const TDrawingView v = DrawingView(c.L, c.g, c.off, 65520);
        EXPECT_EQ(v.L, c.want.L);
        EXPECT_EQ(v.g, c.want.g);
        EXPECT_EQ(v.off, c.want.off);
    }
}

TEST(DrawingMath, PairsOfEachFamily) {
    const Extended pA[5] = {0, 10.4, -3, 7, 1}, pB[5] = {0, 20, 2.6, -1, 4};
    struct {
        TMathMode mode;
        bool drawn;
        TMathPair want;
    } const cases[] = {
        {mmCh1plusCh2, true, {23, 7}}, // 10.4 - 3 = 7.4, 20 + 2.6 = 22.6
        {mmCh3plusCh4, true, {8, 3}},    {mmCh1MinCh2, true, {17, 13}}, // 13.4, 17.4
        {mmCh2MinCh1, true, {-13, -17}}, {mmCh4MinCh3, true, {5, -6}},
        {mmCh1MulCh2, true, {0, 0}},     {mmNone, false, {}},
        {mmCh1DivCh2, false, {}},        {mmCh2DivCh1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const auto m = MathPair(c.mode, pA, pB, 201);
        ASSERT_EQ(m.has_value(), c.drawn);
        if (m) {
            EXPECT_EQ(*m, c.want);
        }
    }
    // The product: both at the top edge stays at the top, top times bottom
    // goes to the bottom.
    const Extended top[5] = {0, -199.997, -199.997}, mixed[5] = {0, -199.997, 199.994};
    EXPECT_EQ(MathPair(mmCh1MulCh2, top, top, 201)->m1, -199);
    EXPECT_EQ(MathPair(mmCh1MulCh2, mixed, mixed, 201)->m1, 199);
    // Offsets beyond the integer range are clamped.
    const Extended huge[5] = {0, 1e30L, 1e30L};
    EXPECT_EQ(MathPair(mmCh1plusCh2, huge, huge, 201)->m1, 1000000);
    EXPECT_EQ(MathPair(mmCh1MulCh2, huge, huge, 201)->m1, -1000000);
    // Column 1 (10, 4) then column 2 (20, 12): column 1 bridges to (12, 4).
    EXPECT_EQ(BridgeMathColumn({20, 12}, {10, 4}), (TMathPair{12, 4}));
    EXPECT_EQ(BridgeMathColumn({10, 4}, {20, 12}), (TMathPair{20, 10}));
}

// ------------------------------------------------------------ the column walk

using Drawing = DrawingFixture;

// With H = 65,538 and channel 1 inverted, an entry is its code - 32,767.
class CodeDrawing : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        Sink.H = 65538;
        Live.SetInvert(1, true);
        Live.SetmMeasureMode(mCh1);
    }
    std::pair<int32_t, int32_t> Codes(int c) {
        auto [a, b] = Sink.Column(1, c);
        return {a + 32767, b + 32767};
    }
};

TEST_F(CodeDrawing, ColumnsTakeTheLowestAndHighestOfTheirSamples) {
    // L = 10,000 on 500 columns: ppc 20, column c spans samples 20(c - 1) .. 20c.
    Fill(1, [](int i) { return static_cast<uint16_t>((i * 7919) % 60000); });
    Engine.DrawMeasurement();
    for (int c : {1, 2, 3, 250, 499, 500, 501}) {
        SCOPED_TRACE(c);
        int lo = 65535, hi = 0;
        for (int i = 20 * (c - 1); i <= 20 * c; ++i) {
            lo = std::min<int>(lo, Driver->ChannelData[1][i]);
            hi = std::max<int>(hi, Driver->ChannelData[1][i]);
        }
        EXPECT_EQ(Codes(c), std::make_pair(lo, hi));
    }
    // The scan stops at lMaxRecordLength.
    Live.SetlRecordLength(65520);
    Fill(1, [](int i) { return uint16_t(i > 65520 ? 60000 : 1000); });
    Engine.DrawMeasurement();
    EXPECT_EQ(Codes(501), std::make_pair(1000, 1000));
}

TEST_F(CodeDrawing, FewerSamplesThanColumns) {
    // L = 250 on 500 columns: ppc 0.5; s(i) = 100 i.
    Live.SetlRecordLength(250);
    Fill(1, [](int i) { return static_cast<uint16_t>(std::min(100 * i, 65535)); });
    struct {
        TInterpolationType type;
        std::vector<std::pair<int32_t, int32_t>> columns; // 1..
    } const cases[] = {
        // Each column spans one or two samples.
        {itStep, {{0, 0}, {0, 0}, {0, 100}, {100, 200}, {200, 200}, {200, 200}}},
        {itNone, {{0, 0}, {0, 0}, {0, 100}, {100, 200}, {200, 200}, {200, 200}}},
        // v = 0, 50, 100, 100, 200, 250, 300, 300, 400: halves of i0 round to even.
        {itLinear,
         {{0, 0},
          {0, 50},
          {50, 100},
          {100, 100},
          {100, 200},
          {200, 250},
          {250, 300},
          {300, 300},
          {300, 400}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        App.SetitScopeInterpolation(c.type);
        Engine.DrawMeasurement();
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(Codes(static_cast<int>(i + 1)), c.columns[i]) << "column " << i + 1;
    }
    // The parabola through three samples: s(i) = 100 i^2 at columns 2 per sample.
    Fill(1, [](int i) {
        return static_cast<uint16_t>(std::min<int64_t>(int64_t{100} * i * i, 65535));
    });
    App.SetitScopeInterpolation(itQuadratic);
    Engine.DrawMeasurement();
    const int32_t v[] = {0, 25, 100, 100, 400, 625};
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(Codes(c).second, v[c - 1]) << "column " << c;
}

TEST_F(Drawing, EnvelopeCollectsNRecordsThenStartsAgain) {
    Live.SetbEnvelopeMode(true);
    Live.SetnEnvelopeNumber(3);
    // Column 1 spans samples 0..20: codes 30,000 .. 35,000.
    auto record = [&](uint16_t low, uint16_t high) {
        for (int ch = 1; ch <= 2; ++ch)
            Fill(ch, [&](int i) { return i % 2 ? low : high; });
        Engine.DrawMeasurement();
    };
    Live.SetInvert(2, true);
    record(30000, 30000);
    EXPECT_EQ(Engine.nEnvelopeCount, 1);
    EXPECT_EQ(Sink.Column(1, 1), std::make_pair(17, 17));
    record(35000, 35000);
    EXPECT_EQ(Engine.nEnvelopeCount, 2);
    EXPECT_EQ(Sink.Column(1, 1), std::make_pair(17, -14));
    EXPECT_EQ(Sink.Column(2, 1), std::make_pair(14, -17)); // inverted: lowest point first
    record(32767, 32767);
    EXPECT_EQ(Engine.nEnvelopeCount, 3);
    EXPECT_EQ(Sink.Column(1, 1), std::make_pair(17, -14));
    record(35000, 35000); // record 4 overwrites
    EXPECT_EQ(Engine.nEnvelopeCount, 1);
    EXPECT_EQ(Sink.Column(1, 1), std::make_pair(-14, -14));
    // An inverted channel's fresh pair is (pA, pB); its envelope still keeps
    // the lowest point in entry 2c - 1.
    Engine.bRestartEnvelope = true;
    record(30000, 35000);
    EXPECT_EQ(Sink.Column(2, 1), std::make_pair(-17, 14));
    record(30000, 35000);
    EXPECT_EQ(Sink.Column(2, 1), std::make_pair(14, -17));
    EXPECT_EQ(Sink.Column(1, 1), std::make_pair(17, -14));
    // A settings change restarts it; -1 grows without end.
    Engine.bRestartEnvelope = true;
    Live.SetnEnvelopeNumber(-1);
    for (int i = 0; i < 5; ++i)
        record(32767, 32767);
    EXPECT_EQ(Engine.nEnvelopeCount, 1);
    EXPECT_EQ(Sink.Column(1, 1), std::make_pair(0, 0));
}

TEST_F(Drawing, ProductAndItsSlot) {
    Live.SetmmMathMode(mmCh1MulCh2);
    Fill(1, [](int) { return uint16_t{65535}; });
    Fill(2, [](int) { return uint16_t{65535}; });
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.Column(9, 1), std::make_pair(-199, -199));
    EXPECT_TRUE(Sink.Visible[9]);
    Fill(2, [](int) { return uint16_t{0}; });
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.Column(9, 1), std::make_pair(199, 199));
    EXPECT_EQ(Sink.Column(9, 499), std::make_pair(199, 199));
    EXPECT_EQ(Sink.Calls.back(), "DrawTrace 9");
    // The quotients have no pair: the slot is hidden and not drawn.
    Sink.Calls.clear();
    Live.SetmmMathMode(mmCh1DivCh2);
    Engine.DrawMeasurement();
    EXPECT_FALSE(Sink.Visible[9]);
    EXPECT_EQ(Sink.Calls, (std::vector<std::string>{"DrawTrace 1", "DrawTrace 2"}));
}

TEST_F(Drawing, DrawingOrderAndReferences) {
    Live.SetmmMathMode(mmCh1plusCh2);
    Live.SetrmReferenceMode(rmRef13);
    Live.SetShowChannel(2, false);
    std::vector<uint16_t> ref1(MaxSampleIndex + 1, 65535), ref3(MaxSampleIndex + 1, 65535);
    Engine.Sources.ReferenceData[1] = ref1.data();
    Engine.Sources.ReferenceData[3] = ref3.data();
    Engine.RecalcReference.Fill(true);
    Ref.SetSensitivity(1, 16); // taken at twice the live range
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.Calls, (std::vector<std::string>{"RecalibrateColors", "DrawTrace 1",
                                                    "DrawTrace 9", "DrawTrace 5", "DrawTrace 7"}));
    EXPECT_EQ(Sink.Column(5, 1), std::make_pair(-200, -200)); // centred on 32,768
    EXPECT_EQ(Sink.Column(7, 1), std::make_pair(-200, -200));
    EXPECT_EQ(Engine.RecalcReference, (TBoundedArray<bool, 1, 4>{{false, true, false, true}}));
    EXPECT_TRUE(Sink.Visible[5]);
    EXPECT_FALSE(Sink.Visible[6]);
    EXPECT_TRUE(Sink.Visible[7]);
    // Drawn on every call, recomputed only when flagged.
    Live.SetbScaleReferences(true);
    Sink.Calls.clear();
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.Column(5, 1), std::make_pair(-200, -200));
    EXPECT_EQ(Sink.Calls.size(), 4u);
    // With bScaleReferences a reference at twice the range is twice as tall.
    Engine.RecalcReference[1] = true;
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.Column(5, 1), std::make_pair(-400, -400));
    // A missing buffer leaves the slot as it was.
    Engine.Sources.ReferenceData[3] = nullptr;
    Engine.RecalcReference[3] = true;
    Sink.Slots[7][1] = 5;
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.Slots[7][1], 5);
}

TEST_F(Drawing, XYPointsAndReferences) {
    Live.SetmMeasureMode(mXY);
    Live.SetlRecordLength(1000);
    Live.SetrHorGain(2);
    Live.SetlHorOffset(100);
    Sink.W = 402;
    Live.SetctScopeCursorType(ctNoCursors);
    Fill(1, [](int i) { return uint16_t(i == 101 || i == 600 ? 65535 : i == 601 ? 1 : 0); });
    Fill(2, [](int i) { return uint16_t(i == 101 ? 65535 : 32767); });
    Live.SetmmMathMode(mmCh1plusCh2);
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.XYPoints, 500);
    EXPECT_EQ(Sink.Slots[1][1], 200); // X grows to the right with the code
    EXPECT_EQ(Sink.Slots[1][2], -200);
    EXPECT_EQ(Sink.Slots[1][500], 200); // sample off + 500
    EXPECT_EQ(Sink.Slots[2][1], -200);
    EXPECT_EQ(Sink.Slots[2][2], 0);
    EXPECT_FALSE(Sink.Visible[9]); // no math in XY
    EXPECT_EQ(Sink.Calls, (std::vector<std::string>{"RecalibrateColors", "DrawXY 1"}));
    EXPECT_EQ(Window.Calls.back(), "UpdateCursorValues");
    // References 1 and 2, and the repaints that follow an XY drawing.
    Live.SetrmReferenceMode(rmRef12);
    std::vector<uint16_t> ref(MaxSampleIndex + 1, 0);
    Engine.Sources.ReferenceData[1] = ref.data();
    Engine.Sources.ReferenceData[2] = ref.data();
    Engine.RecalcReference[1] = true;
    Ref.SetSensitivity(2, 16);
    Live.SetbScaleReferences(true);
    Window.Memos = 1;
    Engine.DrawMeasurement();
    EXPECT_EQ(Sink.Slots[5][1], -200);
    EXPECT_EQ(Sink.Slots[6][1], 400);
    EXPECT_FALSE(Engine.RecalcReference[1]);
    EXPECT_EQ(Window.Calls.back(), "Repaint MemoPaintBox");
    Live.SetctScopeCursorType(ctLargeCursors);
    Engine.DrawMeasurement();
    EXPECT_EQ(Window.Calls.back(), "Repaint Cursors");
}

TEST_F(Drawing, GuardsKeepEveryIndexInsideTheBuffers) {
    // Values a settings file can bring; each drawn in Yt (every
    // interpolation) and XY, with references. Run under ASan too.
    std::vector<uint16_t> ref(MaxSampleIndex + 1, 40000);
    for (int n = 1; n <= 4; ++n)
        Engine.Sources.ReferenceData[n] = ref.data();
    Live.SetrmReferenceMode(rmRef1234);
    Live.SetmmMathMode(mmCh1MulCh2);
    Ref.SetSensitivity(1, 0);
    Ref.SetGain(2, 0);
    Live.SetSensitivity(3, 0);
    Live.SetbScaleReferences(true);
    Fill(1, [](int i) { return uint16_t(i * 31); });
    Fill(2, [](int i) { return uint16_t(65535 - i); });
    struct {
        int32_t length;
        int32_t offset;
        Extended gain;
        int width;
    } const cases[] = {
        {1000000, 0, 1, 502},   {10000, -5, 1, 502},   {10000, 1000000000, 1, 502},
        {1, 0, 1, 502},         {10, 0, 1000000, 502}, {65520, 65519, 1, 502},
        {250, 249, 1.5, 70000}, {65520, 0, 1, 70000},  {1000, 0, 1, 2},
        {1000, 0, 1, 1},
    };
    for (const auto& c : cases)
        for (TMeasureMode mode : {mCh12, mXY})
            for (TInterpolationType it : {itStep, itLinear, itQuadratic}) {
                SCOPED_TRACE(testing::Message()
                             << c.length << " " << c.offset << " " << c.gain << " " << c.width
                             << " " << int(mode) << " " << int(it));
                Live.SetmMeasureMode(mode);
                Live.SetlRecordLength(c.length);
                Live.SetrHorGain(c.gain);
                Live.SetlHorOffset(c.offset);
                Live.SetGain(1, 1e300L); // offsets far outside the integer range
                App.SetitScopeInterpolation(it);
                Sink.W = c.width;
                Engine.RecalcReference.Fill(true);
                ASSERT_NO_THROW(Engine.DrawMeasurement());
                for (int slot = 1; slot <= 9; ++slot)
                    for (int i = 1; i <= TraceBufferLength; i += 997)
                        ASSERT_LE(std::abs(Sink.Slots[slot][i]), 1000000);
            }
    // The settings themselves are not changed.
    EXPECT_EQ(Live.lHorOffset(), 0);
    EXPECT_EQ(Live.lRecordLength(), 1000);
}

TEST_F(Drawing, HiddenWindowDrawsNothingButTheLoopsAdvance) {
    Window.Visible = false;
    Live.SetbEnvelopeMode(true);
    Live.SetnEnvelopeNumber(3);
    Live.SetTrigLevelKind(1, 1);
    Live.SetTrigLevelPercentage(1, 100);
    Live.SetTrigLevel(1, 1);
    auto* symbol = new TTrigSymbol(nullptr);
    std::unique_ptr<TTrigSymbol> owner(symbol);
    symbol->SetSensitivity(8);
    Engine.Sources.TrigSymbol[1] = symbol;
    Statistics(1, 52224, 13312, 32768);
    Auto.bAutoSetupActive = Auto.bAutoSetupStepping = true;
    Window.Periods = 1;
    Engine.DrawMeasurement();
    Engine.DrawMeasurement();
    EXPECT_TRUE(Sink.Calls.empty());
    EXPECT_EQ(Engine.nEnvelopeCount, 2);
    EXPECT_TRUE(Engine.bFirstDraw);
    EXPECT_DOUBLE_EQ(static_cast<double>(symbol->rLevel()), 8.0 / 128 * 75); // 52,212
    EXPECT_EQ(Auto.AutoSetupSampleFreq.rPrevious, Live.rSampleFrequency());
    EXPECT_EQ(Window.Calls,
              (std::vector<std::string>{
                  "OneShotButton up", "Spectrum OneShotButton up", "CountSignalPeriods 1",
                  "FormKeyDown 114", "UpdateCursorValues", "OneShotButton up",
                  "Spectrum OneShotButton up", "CountSignalPeriods 1", "FormKeyDown 114",
                  "UpdateCursorValues", "AutoSetupButton up"}));
}

// ------------------------------------------------------------ on a real graph

class GraphDrawing : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        Host = Create<TForm>(nullptr);
        Host->SetBounds(20, 20, 700, 500);
        Host->Show();
        Graph = new TGraphDisplay(Host);
        Graph->SetParent(Host);
        Graph->SetBounds(10, 10, 502, 402);
        Application.ProcessMessages();
        GraphSink = std::make_unique<TGraphTraceSink>(*Graph);
        Engine.Sources.Graph = GraphSink.get();
    }
    void TearDown() override {
        GraphSink.reset();
        FreeAndNil(Host);
        Application.ProcessMessages();
        DrawingFixture::TearDown();
    }
    TForm* Host = nullptr;
    TGraphDisplay* Graph = nullptr;
    std::unique_ptr<TGraphTraceSink> GraphSink;
};

TEST_F(GraphDrawing, TracesLandInTheGraphsSlots) {
    ASSERT_EQ(Graph->Width(), 502);
    ASSERT_EQ(Graph->Height(), 402);
    Live.SetmmMathMode(mmCh1plusCh2);
    Fill(1, [](int i) { return uint16_t(i < 20 ? 65535 : 32767); });
    Fill(2, [](int) { return uint16_t{0}; });
    Engine.DrawMeasurement();
    EXPECT_EQ(Graph->TraceData[1][1], 0); // the lowest code's offset first
    EXPECT_EQ(Graph->TraceData[1][2], -200);
    EXPECT_EQ(Graph->TraceData[1][3], 0); // column 2 starts at sample 20
    EXPECT_EQ(Graph->TraceData[2][1], 200);
    EXPECT_EQ(Graph->TraceData[9][1], 200); // bridged to column 2's (200, 200)
    EXPECT_EQ(Graph->TraceData[9][2], 0);
    EXPECT_TRUE(Graph->TraceVisible[9]);
    EXPECT_FALSE(Graph->TraceVisible[5]);
    EXPECT_FALSE(Engine.bFirstDraw);
    // The drawn segments are kept by the graph.
    EXPECT_EQ(Graph->PrevTraceData[1][1], 0);
    EXPECT_EQ(Graph->PrevTraceData[1][2], -199); // clamped to the drawable rows
}

TEST_F(GraphDrawing, SamplesNotYetFilledDrawNoTrace) {
    // L = 10,000 on 500 columns, 20 samples a column; the instrument had
    // filled nothing below sample 1,005 (channel 1 a sine, channel 2 level).
    Live.SetmmMathMode(mmCh1plusCh2);
    Fill(1, [](int i) {
        return i < 1005 ? uint16_t{0x8000}
                        : static_cast<uint16_t>(32767 + 20000 * std::sin(i / 300.0));
    });
    Fill(2, [](int i) { return i < 1005 ? uint16_t{0x8000} : uint16_t{40000}; });
    Driver->lUnfilledSamples = 1005;
    Engine.DrawMeasurement();
    // Columns 1..50 end before sample 1,005: empty in every slot.
    for (int c : {1, 2, 25, 50}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Graph->TraceData[1][2 * c - 1], NoTraceColumn);
        EXPECT_EQ(Graph->TraceData[2][2 * c - 1], NoTraceColumn);
        EXPECT_EQ(Graph->TraceData[9][2 * c - 1], NoTraceColumn);
    }
    // Column 51 (samples 1,000..1,020) takes only the measured ones: not
    // the empty code's row (channel 2 is level at 40,000).
    const int32_t level = Graph->TraceData[2][2 * 60 - 1];
    EXPECT_EQ(Graph->TraceData[2][2 * 51 - 1], level);
    EXPECT_EQ(Graph->TraceData[2][2 * 51], level);
    EXPECT_NE(Graph->TraceData[9][2 * 52 - 1], NoTraceColumn);
    // The graph shows nothing left of column 51: no pixel there differs
    // from the graticule alone.
    auto strip = [this] {
        std::vector<TColor> pixels;
        for (int y = 0; y < Graph->Height(); ++y)
            for (int x = 0; x <= 50; ++x)
                pixels.push_back(Graph->Canvas()->Pixels(x, y));
        return pixels;
    };
    const std::vector<TColor> traced = strip();
    Driver->lUnfilledSamples = 10000;
    Engine.DrawMeasurement();
    EXPECT_TRUE(traced == strip());
    // Without the driver's count (a record from a file) the codes tell.
    Driver->lUnfilledSamples = 0;
    Engine.DrawMeasurement();
    EXPECT_EQ(Graph->TraceData[1][2 * 50 - 1], NoTraceColumn);
    EXPECT_EQ(Graph->TraceData[2][2 * 51 - 1], level);
    // A whole record draws every column again.
    Fill(1, [](int i) { return static_cast<uint16_t>(32767 + 20000 * std::sin(i / 300.0)); });
    Fill(2, [](int) { return uint16_t{40000}; });
    Engine.DrawMeasurement();
    EXPECT_NE(Graph->TraceData[1][1], NoTraceColumn);
    EXPECT_NE(Graph->TraceData[9][1], NoTraceColumn);
}

// A reference copied from such a record keeps its positions without samples
// (not drawn), and the XY figure leaves them out instead of drawing a line
// from the centre; a mid-scale code inside the record is a measured sample.
TEST_F(GraphDrawing, ReferencesAndXYLeaveOutPositionsWithoutSamples) {
    Live.SetlRecordLength(1000); // two samples a column
    Fill(1, [](int i) {
        return i < 300 ? kNoSample : static_cast<uint16_t>(32768 + 20000 * std::sin(i / 30.0));
    });
    Fill(2, [](int i) { return i < 300 ? kNoSample : uint16_t{50000}; });
    Driver->ChannelData[1][600] = kNoSample; // measured at mid-scale
    Driver->lUnfilledSamples = 300;
    std::vector<uint16_t> ref(Driver->ChannelData[1], Driver->ChannelData[1] + MaxSampleIndex + 1);
    Engine.Sources.ReferenceData[1] = ref.data();
    Live.SetrmReferenceMode(rmRef1);
    Engine.RecalcReference[1] = true;
    Engine.DrawMeasurement();
    for (int c : {1, 100, 149}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Graph->TraceData[5][2 * c - 1], NoTraceColumn);
    }
    EXPECT_EQ(Graph->TraceData[5][2 * 200 - 1], Graph->TraceData[1][2 * 200 - 1]);
    // The column of sample 600 shows that sample: it reaches the centre row.
    const int c600 = 300; // samples 598..600 and 600..602
    EXPECT_TRUE(Graph->TraceData[1][2 * c600 - 1] == 0 || Graph->TraceData[1][2 * c600] == 0 ||
                Graph->TraceData[1][2 * (c600 + 1) - 1] == 0 ||
                Graph->TraceData[1][2 * (c600 + 1)] == 0);

    // XY: channel 2 is level, so the figure is one row above the centre.
    Live.SetmMeasureMode(mXY);
    Graph->bXYMode = true;
    Live.SetrmReferenceMode(rmNone);
    Engine.DrawMeasurement();
    EXPECT_EQ(Graph->TraceData[1][299], NoTraceColumn); // sample 299
    EXPECT_NE(Graph->TraceData[1][300], NoTraceColumn);
    const int row = GraphCentreRow(Graph->Height()) + Graph->TraceData[2][300];
    ASSERT_LT(row, GraphCentreRow(Graph->Height()) - 10);
    // Nothing of the trace between the figure's row and the centre.
    const TColor trace = Graph->GetTraceColor(1);
    int between = 0;
    for (int y = row + 2; y <= GraphCentreRow(Graph->Height()) + 2; ++y)
        for (int x = 1; x < Graph->Width() - 1; ++x)
            if (Graph->Canvas()->Pixels(x, y) == trace) ++between;
    EXPECT_EQ(between, 0);
}

} // namespace
} // namespace kardeno::test
