// The oscilloscope's plain rules behind its refresh and tool-bar events.
#include "instruments/shared/scopeview.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// O, G and R are offset, gain and range. With range 8, gain 0.5 and offset 4 or -4, half the range
// up or down, are the top and bottom views. There is no tolerance: 4.0000001 already counts as the
// user's view.
TEST(ScopeViewRules, ChannelViewsComparedExactly) {
    struct {
        Extended O, G, R;
        TViewButtonLook want;
    } const cases[] = {
        {0, 1, 8, {1, "FULL_BMP", 21157}},           {4, 0.5, 8, {2, "TOP_BMP", 21268}},
        {-4, 0.5, 8, {3, "BOT_BMP", 21379}},         {4, 0.51, 8, {4, "USER_BMP", 21490}},
        {4.0000001, 0.5, 8, {4, "USER_BMP", 21490}}, {0, 1.0000001, 8, {4, "USER_BMP", 21490}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelViewLook(c.O, c.G, c.R), c.want) << c.O << " " << c.G;
    EXPECT_EQ(NextChannelView(1), 2);
    EXPECT_EQ(NextChannelView(3), 4);
    EXPECT_EQ(NextChannelView(4), 1);
    // A number outside 1 to 4 starts the cycle at view 1 as well.
    EXPECT_EQ(NextChannelView(0), 1);
}

TEST(ScopeViewRules, TimebaseViewsInTheirOrder) {
    // The gain has a small tolerance, so 1.005 still counts as 1 while 2.02 is no longer 2; the
    // offset has none, and 1 instead of 0 makes it the user's view.
    struct {
        int32_t L, post;
        Extended g;
        int32_t offset;
        TViewButtonLook want;
    } const cases[] = {
        {1000, 500, 1, 0, {2, "HFULL_BMP", 22267}},
        {1000, 0, 1, 0, {4, "HFULL_BMP", 22711}},
        {1000, 1000, 1.005, 0, {3, "HFULLR_BMP", 22600}},
        {1000, 500, 2, 500, {1, "RIGHT_BMP", 22378}},
        {1000, 500, 2.02, 500, {5, "USER_BMP", 22489}},
        // An odd length: half of it is no whole sample.
        {1001, 500, 2, 500, {5, "USER_BMP", 22489}},
        {1000, 500, 1, 1, {5, "USER_BMP", 22489}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimebaseViewLook(c.L, c.post, c.g, c.offset), c.want)
            << c.L << " " << c.post << " " << c.g << " " << c.offset;
    // Near gain 1 the whole record is in view and there is nothing to shift. 1.009 still counts as
    // 1, while 0.5 is far enough from it to enable the item.
    EXPECT_FALSE(HorOffsetItemEnabled(1.009));
    EXPECT_TRUE(HorOffsetItemEnabled(1.011));
    EXPECT_TRUE(HorOffsetItemEnabled(0.5));
}

TEST(ScopeViewRules, TriggerSymbolsAndLevelItemsBySource) {
    using S = TBoundedArray<bool, 1, 4>;
    EXPECT_EQ(TriggerSymbolsShown(tsCh1), (S{{true, false, false, false}}));
    EXPECT_EQ(TriggerSymbolsShown(tsAnaExt), (S{{true, false, false, false}}));
    EXPECT_EQ(TriggerSymbolsShown(tsCh4), (S{{false, false, false, true}}));
    for (TTrigSource s : {tsAnd, tsOr, tsXor})
        EXPECT_EQ(TriggerSymbolsShown(s), (S{{true, true, false, false}})) << int(s);
    for (TTrigSource s : {tsExternal, tsGenStart, tsGenStop, tsGenNew})
        EXPECT_EQ(TriggerSymbolsShown(s), S{}) << int(s);
    // These sources give no value at all, which differs from the four false flags above: a caller
    // has to test the result before using it.
    for (TTrigSource s : {tsNoTrig, tsNeverTrig, tsPxiExt})
        EXPECT_FALSE(TriggerSymbolsShown(s)) << int(s);

    EXPECT_TRUE(TriggerLevelItemsEnabled(tsCh1, tkRising));
    EXPECT_FALSE(TriggerLevelItemsEnabled(tsExternal, tkRising));
    // The TV trigger kinds disable the level items even when the source is a channel.
    for (TTrigKind k : {tkTVLine, tkTVFieldOdd, tkTVFieldEven})
        EXPECT_FALSE(TriggerLevelItemsEnabled(tsCh2, k)) << int(k);
    EXPECT_TRUE(TriggerLevelItemsEnabled(tsAnd, tkNet));
}

TEST(ScopeViewRules, ReadoutTexts) {
    EXPECT_EQ(SampleFrequencyReadout(1e6, "Hz"), "1.00 MHz");
    EXPECT_EQ(RecordLengthReadout(1000, " samples"), "1000 samples");
    EXPECT_EQ(MathReadout(mmNone), (TTextRef{true, 5228, 0}));
    EXPECT_EQ(MathReadout(mmCh1plusCh2), (TTextRef{true, 5264, 0}));
    EXPECT_EQ(MathReadout(mmCh1MinCh2), (TTextRef{true, 5300, 0}));
    EXPECT_EQ(MathReadout(mmCh2MinCh1), (TTextRef{true, 5336, 0}));
    // Some modes and sources have no text, and the result is then empty; the caller must check it
    // before use.
    EXPECT_FALSE(MathReadout(mmCh1MulCh2));
    // The last value carries the channel number for a channel source and is 0 for the others.
    EXPECT_EQ(TriggerSourceReadout(tsCh3), (TTextRef{false, 7540, 3}));
    EXPECT_EQ(TriggerSourceReadout(tsExternal), (TTextRef{false, 7571, 0}));
    EXPECT_EQ(TriggerSourceReadout(tsAnd), (TTextRef{false, 7602, 0}));
    EXPECT_EQ(TriggerSourceReadout(tsOr), (TTextRef{false, 7633, 0}));
    EXPECT_EQ(TriggerSourceReadout(tsGenStart), (TTextRef{true, 4508, 0}));
    EXPECT_EQ(TriggerSourceReadout(tsGenStop), (TTextRef{true, 4580, 0}));
    EXPECT_EQ(TriggerSourceReadout(tsGenNew), (TTextRef{true, 4544, 0}));
    EXPECT_FALSE(TriggerSourceReadout(tsXor));
    EXPECT_FALSE(TriggerSourceReadout(tsPxiExt));
}

TEST(ScopeViewRules, RangeCaptionKeepsTheSignificantFigures) {
    EXPECT_EQ(RangeCaption(0.2, 3), "200m");
    EXPECT_EQ(RangeCaption(8, 3), "8.000");
    EXPECT_EQ(RangeCaption(80, 3), FormatSIValue(3, 80));
    EXPECT_EQ(UnitLabelCaption("Ch 2", "V"), " Ch 2\n V ");
}

// Channel n owns bit n - 1, and a measured channel's bit is cleared while all others stay set.
// Channels 1 and 2 give ~0b0011 = -4; no channel gives -1, all bits set.
TEST(ScopeViewRules, ChannelButtonMaskLeavesMeasuredChannels) {
    using A = TBoundedArray<bool, 1, 4>;
    EXPECT_EQ(ChannelButtonMask(A{{true, true, false, false}}), -4);
    EXPECT_EQ(ChannelButtonMask(A{{true, false, false, false}}), -2);
    EXPECT_EQ(ChannelButtonMask(A{{false, true, false, true}}), ~0b1010);
    EXPECT_EQ(ChannelButtonMask(A{}), -1);
}

TEST(ScopeViewRules, HoldAndRefreshRules) {
    // The limit belongs to the side that does not hold: 4096 is still adjusted without holding,
    // 4097 is not.
    EXPECT_FALSE(HoldsDuringAdjust(4096));
    EXPECT_TRUE(HoldsDuringAdjust(4097));
    // TDateTime counts in days, so a millisecond is 1 / 86400000.
    const TDateTime ms = 1.0 / 86400000.0;
    const TDateTime t0 = 40000.5;
    // While measuring, a cursor move refreshes only when enough time has passed since the last
    // refresh: 100 and 200 ms are too short, 300 ms is enough. In amHold 1 ms already suffices.
    EXPECT_FALSE(CursorMoveRefreshes(amContinuous, t0 + 100 * ms, t0));
    EXPECT_TRUE(CursorMoveRefreshes(amContinuous, t0 + 300 * ms, t0));
    EXPECT_FALSE(CursorMoveRefreshes(amOneShot, t0 + 200 * ms, t0));
    EXPECT_TRUE(CursorMoveRefreshes(amHold, t0 + 1 * ms, t0));
}

TEST(ScopeViewRules, XYDivisionsAndRoleSwap) {
    // Eight divisions over 400 pixels make 50 pixels each, counted from the centre: (100 - 200) /
    // 50 = -2. Vertically up is positive while pixels count downwards, hence 2.
    EXPECT_DOUBLE_EQ(HorizontalDivisions(100, 400), -2);
    EXPECT_DOUBLE_EQ(VerticalDivisions(100, 400), 2);
    // Left above right: as they are.
    const TXYCursorDivisions a = XYCursorDivisions(402, 402, 100, 300, 50, 350);
    EXPECT_EQ(a, (TXYCursorDivisions{-2, 2, -3, 3}));
    // Left below right: the roles change in all four values.
    const TXYCursorDivisions b = XYCursorDivisions(402, 402, 100, 300, 350, 50);
    EXPECT_EQ(b, (TXYCursorDivisions{2, -2, -3, 3}));
}

// The cursors stand at a quarter and three quarters of the part after the trigger, counted back
// from the record's end: 1000 - 375 = 625 and 1000 - 125 = 875. With fewer than 5 samples there
// the whole record is used and the flag is true.
TEST(ScopeViewRules, DefaultTimeCursors) {
    EXPECT_EQ(DefaultTimeCursors(1000, 500), (TDefaultTimeCursors{625, 875, false}));
    EXPECT_EQ(DefaultTimeCursors(1000, 4), (TDefaultTimeCursors{250, 750, true}));
    EXPECT_EQ(DefaultTimeCursors(1000, 5), (TDefaultTimeCursors{997, 999, false}));
    EXPECT_EQ(DefaultTimeCursors(1001, 0), (TDefaultTimeCursors{250, 750, true}));
}

TEST(ScopeViewRules, MemoLinesAndInterpolationAndReadModes) {
    EXPECT_EQ(NewMemoLine(lEnglish, 3), "Memo 3");
    EXPECT_EQ(NewMemoLine(lNorwegian, 1), "Memo 1");
    EXPECT_EQ(NewMemoLine(lRussian, 2),
              "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82 2");
    EXPECT_FALSE(NewMemoLine(lCzech, 1));
    EXPECT_FALSE(NewMemoLine(lBahasa, 1));

    // The arguments are the present kind and the remembered one. From steps a click returns to the
    // remembered kind; from another it goes to steps and remembers the kind it left, here itLinear
    // in place of itQuadratic. itNone stays as it is.
    EXPECT_EQ(InterpolationClick(itStep, itQuadratic),
              (TInterpolationClick{itQuadratic, itQuadratic}));
    EXPECT_EQ(InterpolationClick(itLinear, itQuadratic), (TInterpolationClick{itStep, itLinear}));
    EXPECT_EQ(InterpolationClick(itNone, itLinear), (TInterpolationClick{itNone, itLinear}));

    EXPECT_EQ(ReadModesForChannels(1), (TReadModes{mCh1, rmRef1}));
    EXPECT_EQ(ReadModesForChannels(2), (TReadModes{mCh12, rmRef12}));
    EXPECT_EQ(ReadModesForChannels(4), (TReadModes{mCh1234, rmRef1234}));
    // Only 1, 2 and 4 channels have read modes; for 3 the result is empty.
    EXPECT_FALSE(ReadModesForChannels(3));
}

} // namespace
} // namespace kardeno::test
