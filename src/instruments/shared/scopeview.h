// The oscilloscope window's plain rules behind its refresh and its tool-bar
// events: the views its full-view buttons show, the trigger symbols a source
// shows, the read-out and caption texts, the values window's channel mask,
// the hold on long records, the cursors' division values for the XY
// measurements and the default places of the time cursors.
#pragma once

#include "core/global.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kardeno {

// What a view button shows: its Tag, the glyph resource and the application
// text of its hint.
struct TViewButtonLook {
    int32_t Tag = 0;
    const char* Glyph = "";
    int32_t HintOffset = 0;
    friend bool operator==(const TViewButtonLook& a, const TViewButtonLook& b) {
        return a.Tag == b.Tag && std::string(a.Glyph) == b.Glyph && a.HintOffset == b.HintOffset;
    }
};

// A channel's vertical view from offset O, gain G and range R, compared
// exactly: 1 full (0, 1), 2 top (R x 0.5, 0.5), 3 bottom (-R x 0.5, 0.5),
// 4 user.
TViewButtonLook ChannelViewLook(Extended offset, Extended gain, Extended range);
// The view a full-view button's click applies after the one its Tag shows.
int32_t NextChannelView(int32_t tag);

// The time-base view from record length L, post-trigger samples, horizontal
// gain g and offset (pre-trigger percentage P = (L - post) / L x 100):
// 2 whole record P 50, 1 half record from the middle at gain 2 P 50, 3 whole
// record P 0, 4 whole record P 100, 5 user.
TViewButtonLook TimebaseViewLook(int32_t recordLength, int32_t postSamples, Extended horGain,
                                 int32_t horOffset);
// The horizontal-offset menu items are enabled unless the gain is about 1.
bool HorOffsetItemEnabled(Extended horGain);

// Which trigger symbols a source shows (channels 1..4); none for sources
// that leave the symbols as they are.
std::optional<TBoundedArray<bool, 1, 4>> TriggerSymbolsShown(TTrigSource source);

// The trigger-level items of channels 1 and 2 are reachable unless the
// source is external or the kind a TV kind.
bool TriggerLevelItemsEnabled(TTrigSource source, TTrigKind kind);
bool IsTVTriggerKind(TTrigKind kind);

// Read-out slot texts. A text offset names the application record (bMenu
// false) or the menu record; Channel > 0 asks for "#" to become it.
struct TTextRef {
    bool bMenu = false;
    int32_t Offset = 0;
    int Channel = 0;
    friend bool operator==(const TTextRef&, const TTextRef&) = default;
};
// The live offset an axis gives back. The axis shows the record's range
// and offset (shownOffset); an offset the user did not move leaves the live
// one as it is, a moved one keeps its place on the screen in the live range.
Extended AxisOffsetToLive(Extended axisOffset, Extended axisRange, Extended shownOffset,
                          Extended liveOffset, Extended liveRange);
// The read-out bar's sample frequency, a space before its prefix and unit
// ("50.00 MHz").
std::string SampleFrequencyReadout(Extended sampleFrequency, const std::string& unit);
std::string RecordLengthReadout(int32_t recordLength, const std::string& unit);
// Slot 2 by the math mode; none for modes that leave the slot unchanged.
std::optional<TTextRef> MathReadout(TMathMode mode);
// Slot 3 by the trigger source; none for sources that leave it unchanged.
std::optional<TTextRef> TriggerSourceReadout(TTrigSource source);

// A channel's range text: the range with as many decimals as significant
// figures plus the power of ten (a multiple of 3) the value has, so that the
// text keeps that many significant figures.
std::string RangeCaption(Extended range, int significantFigures);
// A unit label: " " + the channel's name + line feed + " " + units + " ".
std::string UnitLabelCaption(const std::string& channelName, const std::string& units);

// The values window's channel-button mask: every bit set except bit n - 1
// of each measured channel n.
int ChannelButtonMask(const TBoundedArray<bool, 1, 4>& measured);

// Acquisition is held while the user drags on a record this long.
bool HoldsDuringAdjust(int32_t recordLength);
// The record of the last measurement is old enough for a cursor move to
// refresh the values at once (more than 250 ms, in days).
bool CursorMoveRefreshes(TAcquisitionMode mode, TDateTime now, TDateTime measureMoment);

// The cursors' positions as divisions from the centre of an 8 x 8 graph:
// W and H the cursor area less 2; the left and right cursors exchange roles
// when the left one lies lower on the screen.
struct TXYCursorDivisions {
    Extended XLeft = 0, XRight = 0, YLower = 0, YUpper = 0;
    friend bool operator==(const TXYCursorDivisions&, const TXYCursorDivisions&) = default;
};
Extended HorizontalDivisions(int position, int width);
Extended VerticalDivisions(int position, int height);
TXYCursorDivisions XYCursorDivisions(int areaWidth, int areaHeight, int leftHor, int rightHor,
                                     int leftVert, int rightVert);

// The time cursors' default places: at one and three quarters of the
// post-trigger part (more than 4 post-trigger samples), else at a quarter
// and three quarters of the record. RightFirst: the right one is written
// first (and last).
struct TDefaultTimeCursors {
    int32_t Left = 0;
    int32_t Right = 0;
    bool RightFirst = false;
    friend bool operator==(const TDefaultTimeCursors&, const TDefaultTimeCursors&) = default;
};
TDefaultTimeCursors DefaultTimeCursors(int32_t recordLength, int32_t postSamples);

// The first line of a new comment memo number n in the program language;
// none for the languages that give it no line.
std::optional<std::string> NewMemoLine(TLanguage language, int n);

// The next interpolation setting and button Tag of a click: from itStep the
// Tag's type; from itLinear or itQuadratic back to itStep (the Tag keeps
// that type); itNone stays.
struct TInterpolationClick {
    TInterpolationType Setting = itStep;
    int32_t Tag = itLinear;
    friend bool operator==(const TInterpolationClick&, const TInterpolationClick&) = default;
};
TInterpolationClick InterpolationClick(TInterpolationType setting, int32_t tag);

// The measure and reference modes a read button opens a file with, by the
// instrument's channel count; none for other counts.
struct TReadModes {
    TMeasureMode Channels = mNone;
    TReferenceMode References = rmNone;
    friend bool operator==(const TReadModes&, const TReadModes&) = default;
};
std::optional<TReadModes> ReadModesForChannels(int channelCount);

} // namespace kardeno
