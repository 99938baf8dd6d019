// The spectrum analyzer's own transforms, free of settings and windows.
//
// Both work on split arrays: the real parts in one array of doubles, the
// imaginary parts in another.
//
//   - BitReverseArrays + TransformBitReversed: the complex FFT of a power of
//     two n (1 to 2^20 points), in place. The first reorders both arrays into
//     bit-reversed order, the second takes that order and leaves the
//     transform in natural order:
//         X[k] = sum over j of x[j] * exp(+2 pi i j k / n)     (no scaling)
//     Called with the arrays swapped (im, re) the same pair computes the
//     transform with the negative exponent. The kernel is a radix-4
//     decimation in time with a final radix-2 stage when log2 n is odd; its
//     twiddle factors come from long double sines and cosines, tabulated once
//     per stage size. On processors with AVX2 and FMA a vectorised kernel is
//     chosen at start; elsewhere a portable one runs. Both agree with a
//     direct transform to double rounding.
//   - TransformRealPairs: the same transform of 2n real values x (n a power
//     of two, 1 to 2^19) at the cost of one of n points: given as the pairs
//     re[m] = x[2m], im[m] = x[2m + 1], it leaves X[k] for k < n in re[k],
//     im[k] (the Nyquist bin X[n] is dropped). The n-point transform of the
//     pairs is split into the even and odd halves' transforms and joined
//     with the factors exp(+2 pi i k / 2n) of the final radix-2 stage; it
//     agrees with the complex transform of x to double rounding, and real
//     values whose transform is exactly zero give exact zeros.
//   - TChirpZ: the discrete Fourier transform of a real sequence of any
//     length L (2 to 131,072) by Bluestein's method on top of the FFT, giving
//     the magnitudes |X[k]| of all L bins. The chirp exp(-i pi n^2 / L) takes
//     its angle from n^2 mod 2L in 64-bit integers, so that it stays exact at
//     large n. Its work arrays are obtained once by Reserve.
//
// Nothing here allocates on the transform's path except the one-time
// twiddle and reordering tables of a size first seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace kardeno {

// Allocator for arrays the vectorised kernels stream through: 64-byte
// aligned, so that no vector load splits a cache line.
template <typename T> struct TAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t Alignment{64};
    TAlignedAllocator() = default;
    template <typename U> TAlignedAllocator(const TAlignedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Alignment)); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, Alignment); }
    template <typename U> bool operator==(const TAlignedAllocator<U>&) const noexcept {
        return true;
    }
};

using TAlignedDoubles = std::vector<double, TAlignedAllocator<double>>;

// Allocator for the large work and result arrays: whole pages straight from
// the system, which arrive zero-filled and become resident only where they
// are written. Elements made without a value are left as they are (zero on
// fresh pages), so `TZeroPageDoubles v(n)` costs address space, not memory,
// until the transforms fill the part a record needs. Page-aligned, so the
// vectorised kernels' alignment holds too.
void* AllocateZeroPages(std::size_t bytes);
void ReleaseZeroPages(void* p, std::size_t bytes) noexcept;

template <typename T> struct TZeroPageAllocator {
    using value_type = T;
    TZeroPageAllocator() = default;
    template <typename U> TZeroPageAllocator(const TZeroPageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateZeroPages(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { ReleaseZeroPages(p, n * sizeof(T)); }
    // Default-initialisation: no store into the fresh pages.
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const TZeroPageAllocator<U>&) const noexcept {
        return true;
    }
};

using TZeroPageDoubles = std::vector<double, TZeroPageAllocator<double>>;
using TZeroPageInts = std::vector<int32_t, TZeroPageAllocator<int32_t>>;

// v becomes n zeros on fresh pages; its former pages go back to the system.
template <typename T> void ObtainZeroed(std::vector<T, TZeroPageAllocator<T>>& v, std::size_t n) {
    std::vector<T, TZeroPageAllocator<T>>(n).swap(v);
}
// v becomes empty and gives its pages back.
template <typename T> void ReleaseZeroed(std::vector<T, TZeroPageAllocator<T>>& v) {
    std::vector<T, TZeroPageAllocator<T>>().swap(v);
}

// The largest power-of-two transform the tables are laid out for.
inline constexpr int kFFTMaxLog2 = 20;

// Reorders re[0..n-1] and im[0..n-1] into bit-reversed order. n must be a
// power of two from 1 to 2^kFFTMaxLog2; other values change nothing.
void BitReverseArrays(double* re, double* im, int32_t n);

// The transform described above, bit-reversed order in, natural order out.
// Same limits on n as BitReverseArrays.
void TransformBitReversed(double* re, double* im, int32_t n);
// The transform of 2n real values in pairs, in place (see the top).
void TransformRealPairs(double* re, double* im, int32_t n);

// The kernel in use; tests run both where the processor allows it.
enum class TFFTKernel { Portable, AVX2 };
TFFTKernel ActiveFFTKernel();
// Chooses the kernel; AVX2 only where the processor has AVX2 and FMA.
// Returns whether the choice took effect.
bool SelectFFTKernel(TFFTKernel kernel);

// Bluestein's DFT of real sequences. Not copyable: it owns large arrays.
class TChirpZ {
public:
    static constexpr int32_t kMaxLength = 131072;

    TChirpZ() = default;
    TChirpZ(const TChirpZ&) = delete;
    TChirpZ& operator=(const TChirpZ&) = delete;

    // Obtains the work arrays for lengths up to maxLength (at most
    // kMaxLength): about 80 bytes per point of the padded length, of which
    // only what the lengths run so far have written is resident.
    void Reserve(int32_t maxLength);
    // Releases them; Run then does nothing until the next Reserve.
    void Release();
    int32_t ReservedLength() const { return FMaxLength; }

    // The five stages of one transform, for progress reports.
    enum TStage { stChirpProduct = 1, stForwardFFT, stSpectralProduct, stInverseFFT, stMagnitudes };
    static constexpr int kStageCount = 5;

    // Transforms x[0..L-1] (2 <= L <= ReservedLength()). After each stage
    // calls afterStage(stage) when given; a false answer stops the transform.
    // Returns true when all stages ran: Magnitudes()[k] then holds |X[k]|,
    // k = 0 to L - 1, with X[k] = sum over j of x[j] exp(-2 pi i j k / L).
    // Returns false, with Magnitudes() undefined, when stopped or when L is
    // out of range.
    bool Run(const double* x, int32_t L, const std::function<bool(TStage)>& afterStage = {});
    const double* Magnitudes() const { return FWorkRe.data(); }

private:
    void PrepareLength(int32_t L);

    int32_t FMaxLength = 0;
    int32_t FLength = 0;                   // the length the chirp and filter belong to
    int32_t FPadded = 0;                   // their FFT length M
    TZeroPageDoubles FChirpRe, FChirpIm;   // exp(-i pi n^2 / L), n < L
    TZeroPageDoubles FFilterRe, FFilterIm; // transform of the conjugate chirp, / M
    TZeroPageDoubles FWorkRe, FWorkIm;
};

} // namespace kardeno
