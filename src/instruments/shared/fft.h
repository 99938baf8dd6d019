// The spectrum engine: windowed FFT and whole-period DFT of channels and
// reference traces, running average and maximum hold, the linear and decibel
// views, logarithmic and octave frequency axes, harmonic distortion and
// harmonic isolation.
//
// Sources: 1 to 4 are the channels Ch1 to Ch4, 5 to 8 the references Ref1 to
// Ref4; a set of sources is an 8-bit mask with bit s - 1 for source s.
//
// The per-source arrays have kSpectrumEntries entries. Entry k is the bin of
// frequency k * fs / FFTLength; entries 0 to SpectrumBins are valid, and
// entry SpectrumBins repeats entry SpectrumBins - 1 so that readers may look
// one past the last bin. Entries above keep what a longer spectrum left.
//
// Scales: SpectrumValues and LinSpectrum give 65535 for a sine whose
// amplitude is full scale (32768 sample units); entry 0 holds the mean level
// on the same scale. LogSpectrum holds 65536 + 32768 * log10(v / 65536):
// 65536 is 0 dB of full scale, 1638.4 units per dB, never below the floor
// DecibelFloor().
//
// Everything runs on the GUI thread. The unit reads nothing of the windows,
// the driver or the launcher: what it needs of them the spectrum window puts
// into SpectrumInput before it calls in. The arrays exist between
// AllocateSpectrumBuffers and FreeSpectrumBuffers; the routines below expect
// them to exist.
#pragma once

#include "core/global.h"
#include "core/settings.h"
#include "instruments/shared/fftcore.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kardeno {

inline constexpr int32_t kSpectrumEntries = 131072;
inline constexpr int kSpectrumSources = 8;
inline constexpr int kMaxHarmonicRows = 100;
// The zero level of a sample; samples run from 0 to 65535.
inline constexpr int32_t kSampleZeroLevel = 32768;

// The arrays sit on zero pages: only the entries the spectra of the run have
// written so far are resident (a 1,000-sample record writes a few kB of each).
using TSpectrumDoubles = TZeroPageDoubles;
using TSpectrumInts = TZeroPageInts;
template <typename T> using TPerSource = TBoundedArray<T, 1, kSpectrumSources>;
template <typename T> using TPerChannel = TBoundedArray<T, 1, 4>;
using TSampleView = std::span<const uint16_t>;

// What the unit reads of other parts of the program, filled by the spectrum
// window (tests fill it themselves).
struct TSpectrumInput {
    // The live settings (window type, record, averaging read-out, axis types)
    // and the copy taken at the last measurement.
    TSettings* Setting = nullptr;
    const TSettings* LastMeasurementSettings = nullptr;
    // The window's mark that the record in the buffers is one it showed
    // (none or false: the live settings stand for it).
    const bool* RecordAvailable = nullptr;
    // The channels' sample buffers and the reference traces; an empty view
    // (a channel the instrument does not have) is not computed.
    TPerChannel<TSampleView> ChannelBuffer{};
    TPerChannel<TSampleView> ReferenceBuffer{};
    // The settings that belong to the references: the sample frequency,
    // record length and pre-trigger samples their records were taken with
    // (none: the record on show stands for them).
    const TSettings* ReferenceSettings = nullptr;
    // Largest and smallest sample of each channel's last record.
    TPerChannel<uint16_t> ChannelMaximum{};
    TPerChannel<uint16_t> ChannelMinimum{};
    int32_t lMaxRecordLength = 65520;
    int32_t ResolutionBits = 8;
    // Program option: the decibel floor follows ResolutionBits (else 160 bits).
    bool bRealisticLogRange = false;
    // Index 0 to 19 into AveragingNumbers, and the window's averaging button.
    int32_t SpectrumAveragingIndex = 1;
    bool bAveragingButtonDown = false;
};
extern TSpectrumInput SpectrumInput;

// ------------------------------------------------------------ unit state

extern int32_t FFTLength;    // points of the FFT, a power of two 16..131072; 512 at start
extern int32_t SpectrumBins; // bins in use: FFTLength / 2, or half the DFT length; 256
extern TSpectrumDoubles SpectrumWorkRe, SpectrumWorkIm;
extern TPerSource<TSpectrumDoubles> SpectrumValues;  // after averaging and maximum hold
extern TPerSource<TSpectrumDoubles> AverageSpectrum; // running average, 1.0 = full scale
extern TPerSource<TSpectrumInts> LinSpectrum;        // SpectrumValues rounded
// The decibel views: each is worked out from SpectrumValues when it is
// first read after ComputeSpectra gave its source a new spectrum, with the
// bins and floor of that moment, so that spectra nobody looks at in decibels
// cost no logarithms. Reading (and writing) goes through operator[] as for
// the other per-source arrays.
class TLogSpectra {
public:
    // The view of source s, worked out first when it waits for that.
    TSpectrumInts& operator[](int s);
    // The view of source s as it stands, for obtaining and releasing it.
    TSpectrumInts& Storage(int s) { return FViews[s]; }
    // The view of source s follows SpectrumValues[s] of now, the bins and
    // floor of now, when next read.
    void Renew(int s);

private:
    struct TPending {
        bool Waiting = false;
        int32_t Count = 0;
        int32_t Floor = 0;
    };
    TPerSource<TSpectrumInts> FViews;
    TPerSource<TPending> FPending{};
};
extern TLogSpectra LogSpectrum;                // the decibel view
extern TPerSource<TSpectrumInts> AxisSpectrum; // log axis, bands or isolated harmonics
extern TSpectrumDoubles WindowCoefficients;
// True: the next spectrum replaces SpectrumValues; false: maximum hold.
extern bool bOverwriteSpectrum;
// Spectra taken into AverageSpectrum since the averaging last restarted.
extern int32_t AveragingCount;
// Set by the DFT progress form's Abort button.
extern bool bDFTAbort;
// The key of WindowCoefficients: length (-1: none yet), type and correction.
extern int32_t WindowCacheLength;
extern TWindowType WindowCacheType;
extern bool bWindowCacheCorrected;
extern int32_t ThirdOctaveBandCount; // 31

// Harmonic results per channel 1 to 4. THDValue is 50 where no distortion
// could be computed; THDValid tells that case from a real 50.
extern TPerChannel<double> THDValue;
extern TPerChannel<bool> THDValid;
extern TPerChannel<TBoundedArray<double, 1, kMaxHarmonicRows>> HarmonicTable;
extern TPerChannel<double> FundamentalFrequency;
// The exclusive upper bound of the table rows to list: the harmonics below
// half the sample frequency (whose five bins lie inside the spectrum), at
// most as many as asked for; 2 (the fundamental alone) until the harmonics
// are placed.
extern TPerChannel<int32_t> HarmonicCount;
// Whether row k of HarmonicTable was measured apart from its neighbours:
// false for rows whose five bins overlap the neighbours' (too few lines for
// the fundamental's frequency) or run past the last bin, for the harmonics
// when they stand less than 9 bins apart (the spacing search could take a
// neighbour for the ninth), and for every row when the fundamental itself
// cannot be told from the DC level or its second harmonic. The table shows
// such rows as not computable.
extern TPerChannel<TBoundedArray<bool, 1, kMaxHarmonicRows>> HarmonicSeparable;
// Why the last distortion of a channel could not be computed (None when it
// was): a silent spectrum; no fundamental above the DC level; a fundamental so high that its
// second harmonic lies past the spectrum; too few lines to tell the
// fundamental from the DC level or the harmonics from each other; no
// harmonic level at all.
enum class TThdFailure : uint8_t {
    None,
    NoSignal,      // every line at 0: nothing measured
    NoFundamental, // no line above the DC level's
    FundamentalTooHigh,
    TooFewLines,
    NoHarmonics
};
extern TPerChannel<TThdFailure> THDFailure;

// Called by ComputeDFT with the bin count reached (see there); set by the DFT
// command around its work.
extern std::function<void(int32_t k)> DFTProgressHook;

// ------------------------------------------------------------ pipeline

// Obtains all arrays (about 31 MiB, and 10 MiB of chirp-z work arrays, as
// address space: memory follows as the spectra and the DFT write them), all
// zero, and sets the live settings' window type to wtRectangle through its
// setter. Called once by the spectrum window's creation.
void AllocateSpectrumBuffers();
void FreeSpectrumBuffers();

// The settings of the record the spectra are computed from: the copy of the
// last measurement while the acquisition holds, or while the window shows a
// record until the next one comes (a time base chosen meanwhile is the next
// record's), else the live ones.
const TSettings& SpectrumRecordSettings();

// The FFT length for the record on show (SpectrumRecordSettings): the
// post-trigger part d (at least 16)
// rounded down to a power of two; d = lMaxRecordLength rounds to the nearest
// one (65520 -> 65536) and 32760..65534 give 32768. At most 131072. Only
// returns: callers store it in FFTLength and half of it in SpectrumBins.
int32_t GetFFTLength();
// The same for the record of the given settings.
int32_t FFTLengthOf(const TSettings& record);

// The lines of a spectrum taken with line spacing ownWidth (Hz; entries 0 to
// ownBins - 1) put on lines of spacing width: out[0] the DC level, out[k]
// (k = 1 to bins - 1) the largest of the own lines whose frequency rounds to
// line k, else the own line nearest to k's frequency; 0 above the own
// spectrum's last line. Both widths above 0; out may not be own.
void SpectrumOnLines(const double* own, int32_t ownBins, double ownWidth, double* out, int32_t bins,
                     double width);

// Computes and post-processes the spectra of the sources in mask.
void ComputeSpectra(uint8_t mask);

// One source's windowed FFT with running average (weight n >= 1) and maximum
// hold, from samples[start] on. Samples past the end of the view read as the
// zero level.
void ComputeChannelSpectrum(TSampleView samples, int32_t n, int32_t start, double* accumulator,
                            double* output);

// The in-place transform of SpectrumWorkRe / SpectrumWorkIm for N points.
void BitReversePermute(int32_t N);
void ComputeFFT(int32_t N);

// LinSpectrum / LogSpectrum entries 0 to SpectrumBins from SpectrumValues.
// A value outside the 32-bit range (NaN included) leaves its entry as it was.
void SpectrumToLinValues(const double* values, int32_t* lin);
void SpectrumToLogValues(const double* values, int32_t* log);
// round(v) half to even, for v inside the 32-bit range (the views' rule).
int32_t RoundSpectrumValue(double v);
// The decibel floor F for the present resolution option.
int32_t DecibelFloor();
// 20 log10(x) shifted by the LogSpectrum scale value a, in dB.
double AmplitudeToDecibel(double a, double x);

// ------------------------------------------------------------ windows

struct TWorkArea {
    double* Re;
    double* Im; // carried along, never changed
};

// Multiplies Re[0..N-1] by the window of the given type, amplitude-corrected
// (times N / coefficient sum) when correct is set. Coefficients are cached
// per (N, type, correct). wtRectangle, types above wtCosineTaper and N outside
// 2..kSpectrumEntries change nothing, cache included.
void MakeWindowFunction(int32_t N, TWindowType type, TWorkArea work, bool correct);

// ------------------------------------------------------------ frequency axes

void SpectrumToLogFrequencyAxis(int s);
void SpectrumToOctaveBands(int s, double firstCentre);
void SpectrumToThirdOctaveBands(int s, double firstCentre);
double OctaveBandFrequency(uint32_t j);
double ThirdOctaveBandFrequency(uint32_t j);

// ------------------------------------------------------------ harmonics

// Distortion of channel c (1 to 4) over up to `harmonics` harmonics, per the
// settings' THDPresentation: the root of the harmonics' summed squares over
// the fundamental. Also stored in THDValue[c] with THDValid[c] and
// THDFailure[c]. Row 1 of HarmonicTable is the largest bin from bin 2 up
// (above the DC level), row k the largest of the five bins around harmonic
// k's place, found by the spacing of a high harmonic; levels are RMS in the
// channel's units. Only rows in HarmonicSeparable count.
double ComputeTHD(int c, int32_t harmonics);
// Replaces AxisSpectrum[s] by the fundamental and its harmonics alone.
void IsolateHarmonics(int s, int32_t harmonics);

// ------------------------------------------------------------ whole periods

// The whole-period range [left, right) of channel c's record: from just after
// the first mid-level crossing to just after the last crossing in the same
// direction; left = right when there is none.
void FindWholePeriods(int c, int32_t& left, int32_t& right);

// The DFT of samples[start .. end - 1] into output[0 .. L - 1] (L = end -
// start, at most kSpectrumEntries), windowed and scaled like the FFT's
// spectra, with the maximum-hold rule. Reports progress through
// DFTProgressHook and stops when bDFTAbort is set after a report, leaving
// output untouched. Returns bDFTAbort. L < 2 returns at once.
bool ComputeDFT(TSampleView samples, int32_t start, int32_t end, double* output);

} // namespace kardeno
