// The recorder's view rules while a record grows: how many samples the
// visible window spans, where the view stands for the newest sample in scan
// and roll mode, and the horizontal scale a record starts with; and the time
// between the samples of an opened record.
//
// Every value here may come from a settings file opened during a record, so
// none is trusted: the span is at least 1 and held in 32 bits, offsets never
// go below 0, and a graph too narrow to hold a column starts at gain 1.
#pragma once

#include "core/global.h"

#include <cstdint>

namespace kardeno {

// Nearest integer of x, an exact half going to the even neighbour; 0 for a
// value that is not finite, limited to the 32-bit range.
int32_t TransRound(Extended x);

// The number of samples the visible window spans: recordLength / horGain
// rounded (halves to even), at least 1. A gain that is not finite or not
// positive counts as 1.
int32_t TransViewSpan(int32_t recordLength, Extended horGain);

// The view offset for the newest stored sample newest (the driver's sample
// index) when the record's first drawn sample sits at buffer index
// indexOffset and the window spans n samples:
//   scan: whole windows, ((newest - indexOffset) div n) * n, at most
//         recordLength - n, at least 0;
//   roll: newest - indexOffset - n + 3, at least 0;
//   any other mode: 0.
int32_t TransViewOffset(TTransMode mode, int32_t newest, int32_t indexOffset, int32_t n,
                        int32_t recordLength);

// The horizontal scale at the start of a record on a graph graphWidth pixels
// wide: with W = graphWidth - 2 and L = recordLength, samples per pixel 1.0
// and gain 1 when the record fits (W >= L - 1), else both (L - 1) / W. A
// graph without room for a column (W <= 0) starts at gain 1.
struct TTransStartScale {
    Extended SamplesPerPixel = 1;
    Extended HorGain = 1;
};
TTransStartScale TransStartScale(int32_t graphWidth, int32_t recordLength);

// The time between the samples of a measurement opened in the recorder,
// from what its settings file holds: the recorder's own sampling time for
// a record of the recorder (or of no named instrument), one over the sample
// frequency for an oscilloscope's or spectrum analyzer's record, whose
// recorder setting belongs to the next recorder record. 0 when the value
// that counts is not a finite positive time.
Extended OpenedRecordSampleTime(TDeviceType device, Extended transSampleTime,
                                Extended sampleFrequency);

} // namespace kardeno
