/*
 * Turns oscilloscope settings into small answers for its display and controls: button looks,
 * read-out texts, enable flags, cursor positions in divisions and default cursor places. The
 * functions work from their arguments alone and keep no state, so they can be called in any order.
 * Where a lookup returns std::nullopt, the value has no entry and the caller has nothing to apply,
 * which differs from an entry that is empty or all false.
 */
#include "instruments/shared/scopeview.h"

#include <cmath>

namespace kardeno {

TViewButtonLook ChannelViewLook(Extended offset, Extended gain, Extended range) {
    // The comparisons are exact, so an offset that differs by a rounding error falls through to
    // the user view. With range 8, offset 4 and gain 0.5 the second test matches and gives Tag 2.
    if (offset == 0 && gain == 1) return {1, "FULL_BMP", 21157};
    if (offset == range * 0.5 && gain == 0.5) return {2, "TOP_BMP", 21268};
    if (offset == -range * 0.5 && gain == 0.5) return {3, "BOT_BMP", 21379};
    return {4, "USER_BMP", 21490};
}

int32_t NextChannelView(int32_t tag) {
    // From the user view, Tag 4, the cycle starts again at 1, and so does a larger tag.
    return tag >= 4 ? 1 : tag + 1;
}

TViewButtonLook TimebaseViewLook(int32_t L, int32_t post, Extended g, int32_t offset) {
    // Converting before the division keeps the fraction: L 1000 with post 250 gives 75. An empty
    // record gives 0 instead of dividing by zero.
    const Extended P = L != 0 ? Extended(L - post) / Extended(L) * 100 : 0;
    const bool gain1 = std::fabs(g - 1) < 0.01;
    if (offset == 0 && gain1 && std::fabs(P - 50) < 0.1) return {2, "HFULL_BMP", 22267};
    // Half the length is taken as a fraction, so an odd record length cannot match: 1001 would
    // need offset 500.5.
    if (Extended(offset) == Extended(L) * 0.5 && std::fabs(g - 2) < 0.01 && std::fabs(P - 50) < 0.1)
        return {1, "RIGHT_BMP", 22378};
    if (offset == 0 && gain1 && std::fabs(P) < 0.1) return {3, "HFULLR_BMP", 22600};
    if (offset == 0 && gain1 && std::fabs(P - 100) < 0.1) return {4, "HFULL_BMP", 22711};
    return {5, "USER_BMP", 22489};
}

bool HorOffsetItemEnabled(Extended horGain) {
    return !(std::fabs(horGain - 1) < 0.01);
}

std::optional<TBoundedArray<bool, 1, 4>> TriggerSymbolsShown(TTrigSource source) {
    TBoundedArray<bool, 1, 4> shown{};
    switch (source) {
    case tsCh1:
    case tsAnaExt:
        shown[1] = true;
        break;
    case tsCh2:
        shown[2] = true;
        break;
    case tsCh3:
        shown[3] = true;
        break;
    case tsCh4:
        shown[4] = true;
        break;
    case tsAnd:
    case tsOr:
    case tsXor:
        shown[1] = shown[2] = true;
        break;
    // These sources return an array with all four symbols off, while an unlisted source returns
    // nullopt.
    case tsExternal:
    case tsGenStart:
    case tsGenStop:
    case tsGenNew:
        break;
    default:
        return std::nullopt;
    }
    return shown;
}

bool IsTVTriggerKind(TTrigKind kind) {
    return kind == tkTVLine || kind == tkTVFieldOdd || kind == tkTVFieldEven;
}

bool TriggerLevelItemsEnabled(TTrigSource source, TTrigKind kind) {
    return source != tsExternal && !IsTVTriggerKind(kind);
}

Extended AxisOffsetToLive(Extended axisOffset, Extended axisRange, Extended shownOffset,
                          Extended liveOffset, Extended liveRange) {
    // This test comes first so that an untouched offset returns exactly, without the rounding of a
    // rescale.
    if (axisOffset == shownOffset) return liveOffset;
    // Offset 2 on an axis of range 8 is a quarter of it, so a live range of 4 gives 1.
    if (axisRange != 0 && axisRange != liveRange) return axisOffset * liveRange / axisRange;
    return axisOffset;
}

std::string SampleFrequencyReadout(Extended sampleFrequency, const std::string& unit) {
    return FormatSIQuantity(2, sampleFrequency, unit);
}

std::string RecordLengthReadout(int32_t recordLength, const std::string& unit) {
    return std::to_string(recordLength) + unit;
}

std::optional<TTextRef> MathReadout(TMathMode mode) {
    switch (mode) {
    case mmNone:
        return TTextRef{true, 5228, 0};
    case mmCh1plusCh2:
        return TTextRef{true, 5264, 0};
    case mmCh1MinCh2:
        return TTextRef{true, 5300, 0};
    case mmCh2MinCh1:
        return TTextRef{true, 5336, 0};
    default:
        return std::nullopt;
    }
}

std::optional<TTextRef> TriggerSourceReadout(TTrigSource source) {
    switch (source) {
    case tsCh1:
    case tsCh2:
    case tsCh3:
    case tsCh4:
        // The channel number is the distance from tsCh1 plus 1, so these four enumerators must
        // stay consecutive.
        return TTextRef{false, 7540, int(source) - int(tsCh1) + 1};
    case tsExternal:
        return TTextRef{false, 7571, 0};
    case tsAnd:
        return TTextRef{false, 7602, 0};
    case tsOr:
        return TTextRef{false, 7633, 0};
    case tsGenStart:
        return TTextRef{true, 4508, 0};
    case tsGenStop:
        return TTextRef{true, 4580, 0};
    case tsGenNew:
        return TTextRef{true, 4544, 0};
    default:
        return std::nullopt;
    }
}

std::string RangeCaption(Extended range, int significantFigures) {
    int power = 0;
    // This first call is made only for the power; its text is dropped.
    FormatSIValue(significantFigures, range, power);
    // The limit at 0 matters for small powers: 3 figures with power -6 would give -3 decimals.
    const int decimals = std::max(0, significantFigures + power);
    return FormatSIValue(decimals, range);
}

std::string UnitLabelCaption(const std::string& channelName, const std::string& units) {
    return " " + channelName + "\n " + units + " ";
}

int ChannelButtonMask(const TBoundedArray<bool, 1, 4>& measured) {
    // All bits start set; measuring channels 1 and 3 clears bits 0 and 2 and leaves -6.
    int mask = -1;
    for (int n = 1; n <= 4; ++n)
        if (measured[n]) mask &= ~(1 << (n - 1));
    return mask;
}

bool HoldsDuringAdjust(int32_t recordLength) {
    return recordLength >= 4097;
}

bool CursorMoveRefreshes(TAcquisitionMode mode, TDateTime now, TDateTime measureMoment) {
    if (mode == amHold) return true;
    return now - measureMoment > 250.0 / 86400000.0;
}

Extended HorizontalDivisions(int position, int width) {
    // The left border gives -4 and the right one 4; position 300 of width 400 gives 2.
    return width != 0 ? Extended(position) * 8 / width - 4 : 0;
}

Extended VerticalDivisions(int position, int height) {
    // Screen positions grow downwards, so the sign is turned: position 100 of height 400 gives 2.
    return height != 0 ? 4 - Extended(position) * 8 / height : 0;
}

TXYCursorDivisions XYCursorDivisions(int areaWidth, int areaHeight, int leftHor, int rightHor,
                                     int leftVert, int rightVert) {
    const int W = areaWidth - 2;
    const int H = areaHeight - 2;
    // Both coordinates are exchanged together so that each X stays with its own Y.
    if (leftVert > rightVert) {
        std::swap(leftHor, rightHor);
        std::swap(leftVert, rightVert);
    }
    TXYCursorDivisions d;
    d.XLeft = HorizontalDivisions(leftHor, W);
    d.XRight = HorizontalDivisions(rightHor, W);
    d.YLower = VerticalDivisions(rightVert, H);
    d.YUpper = VerticalDivisions(leftVert, H);
    return d;
}

TDefaultTimeCursors DefaultTimeCursors(int32_t L, int32_t P) {
    // The quarter is cut to whole samples before it is multiplied. L 4000 with P 1000 gives 3250
    // and 3750; with P 0 the other branch gives 1000 and 3000.
    if (P > 4) return {L - 3 * (P / 4), L - P / 4, false};
    return {L / 4, 3 * (L / 4), true};
}

std::optional<std::string> NewMemoLine(TLanguage language, int n) {
    switch (language) {
    case lEnglish:
    case lNederlands:
    case lDeutsch:
    case lFrancais:
    case lItaliano:
    case lEspanol:
    case lChinese:
    case lJapanese:
    case lYugoslavian:
    case lDanish:
    case lNorwegian:
        return "Memo " + std::to_string(n);
    case lRussian:
        return "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82 " + std::to_string(n);
    default:
        return std::nullopt;
    }
}

TInterpolationClick InterpolationClick(TInterpolationType setting, int32_t tag) {
    switch (setting) {
    case itStep:
        return {static_cast<TInterpolationType>(tag), tag};
    case itLinear:
    case itQuadratic:
        // Returning the old setting as the tag lets the next click from itStep restore it.
        return {itStep, setting};
    default:
        return {setting, tag};
    }
}

std::optional<TReadModes> ReadModesForChannels(int channelCount) {
    switch (channelCount) {
    case 1:
        return TReadModes{mCh1, rmRef1};
    case 2:
        return TReadModes{mCh12, rmRef12};
    case 4:
        return TReadModes{mCh1234, rmRef1234};
    default:
        return std::nullopt;
    }
}

} // namespace kardeno
