// Times as the axes and read-outs show them: below an hour in seconds with
// an SI prefix, from an hour on in hours, minutes and seconds.
#pragma once

#include "platform/sysutils.h"

#include <string>

namespace kardeno {

// A time of an hour or more in hours, minutes and seconds, the seconds with
// decimals (0..3): "1h 00m 00s", "-25h 02m 03.5s"; hours go on counting past
// a day. "" for a time that, rounded to those decimals, stays below an hour
// (or is not finite): it reads in seconds with a prefix.
std::string HoursMinutesText(Extended seconds, int decimals);
// A time in the hours, minutes and seconds style whatever its size, as an
// axis that reaches past an hour reads each label: "1h 06m 40s", "33m 20s",
// "20s", "0s", "-5m 00.5s" (decimals 0..3).
std::string HoursMinutesStyleText(Extended seconds, int decimals);
// A time as the axes and read-outs show it: from an hour on in hours,
// minutes and seconds (decimals capped at 3), below it the SI text with
// decimals and unit ("-500.00ms").
std::string TimeValueText(int decimals, Extended seconds, const std::string& unit);
// The decimals of a second that tell apart times resolution apart: 0 from a
// second on, then one more for every tenth, at most 3.
int SecondDecimals(Extended resolution);

} // namespace kardeno
