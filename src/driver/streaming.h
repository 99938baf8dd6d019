// Slow-sampling (transient) streaming: the instrument samples continuously,
// the driver polls the newest sample again and again, stores each new one at
// the instrument's own sample index, calls back after stored samples and, at
// the end of the record or when bStopTransientRecord is set, reads the whole
// record back from the instrument memory, fires OnMeasurementReady and posts
// WM_TRANSIENTFINISHED (both parameters 0) to the owner window.
//
// The loop processes window messages at every pass; its caller keeps the
// polling timer stopped for the whole record. The connection's part (how a
// sample is polled, the start of continuous sampling, the callback divisor
// and the read-back) is a TTransientLink; RunTransientRecord holds what both
// connections share.
//
// The sample index a device reports is not trusted: one beyond the record
// (lRecordLength + lTransientExtra + 1) is taken as that bound, so the
// record ends and nothing is stored past it.
#pragma once

#include "platform/sysutils.h"

#include <cstdint>

namespace kardeno {

class TKX520;
class TParallelAccessPath;
class TUsbAccessPath;

struct TTransientPoll {
    int32_t Index = 0;
    uint16_t Sample[2] = {}; // channel 1, channel 2 (sample in the high byte)
};

class TTransientLink {
public:
    virtual ~TTransientLink() = default;
    // The connection's part of the start, after PrepareStreaming.
    virtual void Start() = 0;
    // Callbacks follow every this many stored samples.
    virtual int32_t CallbackDivisor(Extended samplesPerSecond) const = 0;
    // One poll of the measured channels (bit 0 channel 1, bit 1 channel 2),
    // repeated until its readings agree or the stop flag is set.
    virtual TTransientPoll Poll(uint8_t channels) = 0;
    // The end of the record: the record read back into the channel buffers;
    // the driver's bTransientReadBack set when the whole record came back
    // (the samples the polls skipped with it).
    virtual void ReadBack(uint8_t channels) = 0;
};

// Where the samples of a slow-sampling record fall on the host's clock: a
// line of places, moved only by what the polls prove. A sample first seen at
// a moment came at or before it, so a sighting before its place moves the
// line earlier; a poll that still finds the sample before it missing proves
// it comes later, so such a poll after its place moves the line later. Each
// move pivots the line at that sample and turns it by an eighth of the move
// per sample (the instrument's clock may run slower or faster than its
// nominal period), so that the places follow the instrument's own period:
// the wait for each sample ends shortly before it comes at any drift, and
// the line moves later only as far as a sample is proven missing, so a
// schedule that errs errs early (a few more polls) rather than late.
class TSampleSchedule {
public:
    explicit TSampleSchedule(Extended periodNs) : FPeriodNs(periodNs) {}
    // Sample index first seen at seenNs (host nanoseconds).
    void Seen(int32_t index, Extended seenNs);
    // Sample index still missing at ns.
    void Missing(int32_t index, Extended ns);
    // The moment sample index is expected; +infinity before any sighting.
    Extended Place(int32_t index) const;
    // The period per sample the line follows.
    Extended Period() const { return FPeriodNs + FDrift; }

private:
    // Moves the line to pass through ns at index, turning it by a share of
    // the move.
    void MoveTo(int32_t index, Extended ns);

    Extended FPeriodNs;
    bool FStarted = false;
    int32_t FIndex = 0;  // the sample the line passes through at
    Extended FAt = 0;    // that moment
    Extended FDrift = 0; // the line's period less the nominal one
};

// The shared set-up, loop and end, over link. Returns at once without an
// instrument.
void RunTransientRecord(TKX520& driver, TTransientLink& link);

// The two connections.
void RecordTransientParallel(TParallelAccessPath& path);
void RecordTransientUsb(TUsbAccessPath& path);

// The callback divisor of the parallel port: 1, and 2 to 5 above 20, 30, 40
// and 50 samples per second.
int32_t ParallelCallbackDivisor(Extended samplesPerSecond);

} // namespace kardeno
