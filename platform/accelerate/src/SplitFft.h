#pragma once
// Radix-2 transforms of every length 2^1 … 2^log2n on split-complex arrays,
// the engine behind the FFT set-ups of Fourier.h (which states layouts and
// scaling).
//
// FFTW runs from the set-up's own interleaved input work array to its output
// work array, for which every plan was made: its new-array execution cannot take the callers'
// split arrays, because a split plan only fits arrays whose real and
// imaginary parts lie as far apart as when it was planned. Reading the
// caller's input into the work array and writing the result back are the
// packing passes the layouts need anyway (interleaving, the packed DC and
// Nyquist slots, the factor 2). The bins forms are the exception: they take
// FFTW's own interleaved layout, and arrays aligned as the planned ones are
// transformed in their place. One set-up therefore runs one transform at a
// time; distinct set-ups run in parallel.

#include "AccelerateTypes.h"
#include "Fftw.h"

#include <memory>
#include <vector>

namespace mrv::accelerate
{
template <typename T>
class SplitFft
{
public:
    // Null when FFTW cannot plan or the work array cannot be allocated.
    static std::unique_ptr<SplitFft> create(unsigned log2n);
    ~SplitFft();
    SplitFft(const SplitFft&) = delete;
    SplitFft& operator=(const SplitFft&) = delete;

    unsigned log2n() const { return maxLog2n; }

    // Element k of a split argument is (re[k·stride], im[k·stride]). The
    // output may be the input; the input is read completely before the
    // output is written.
    void complex(const T* ri, const T* ii, vDSP_Stride is, T* ro, T* io, vDSP_Stride os, unsigned log2n,
                 bool forward);
    void realForward(const T* ri, const T* ii, vDSP_Stride is, T* ro, T* io, vDSP_Stride os, unsigned log2n);
    void realInverse(const T* ri, const T* ii, vDSP_Stride is, T* ro, T* io, vDSP_Stride os, unsigned log2n);
    // The real transforms between N plain values (not their packed pairs) and
    // the packed spectrum, each result multiplied by scale: the input goes to
    // the work array and the result leaves it in one pass each.
    void realForwardSignal(const T* x, T* ro, T* io, unsigned log2n, T scale);
    void realInverseSignal(const T* ri, const T* ii, T* x, unsigned log2n, T scale);
    // FFTW's interleaved bins 0 … N/2, unscaled (see vDSP_fft_zropD_bins):
    // straight on the caller's arrays when they are aligned as the planned
    // ones, else through the work arrays. The inverse may overwrite its input.
    // 256 doubles run in AVX-512 registers where the processor has them
    // (RealFft256.h), without FFTW.
    void realForwardBins(const T* x, T* bins, unsigned log2n);
    void realInverseBins(T* bins, T* x, unsigned log2n);

private:
    explicit SplitFft(unsigned log2n) : maxLog2n(log2n) {}
    bool makePlans();
    // Whether caller arrays can stand in for the work arrays of a plan.
    bool fitsPlans(const T* in, const T* out) const;

    using Plan = typename Fftw<T>::Plan;
    struct Plans
    {
        Plan complex = nullptr;
        Plan realToComplex = nullptr;
        Plan complexToReal = nullptr;
    };

    unsigned maxLog2n;
    // FFTW-aligned work arrays of 2·2^maxLog2n + 2 values each. Out-of-place
    // plans, because FFTW's in-place ones allocate buffers while they run.
    T* workIn = nullptr;
    T* workOut = nullptr;
    std::vector<Plans> plans; // by log2 length; entry 0 unused (one point is a copy)
};
} // namespace mrv::accelerate
