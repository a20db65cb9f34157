#include "SplitFft.h"

#include "RealFft256.h"

#include <algorithm>
#include <type_traits>

namespace mrv::accelerate
{
namespace
{
// The partitioned convolvers' transform length, done in our own registers where that runs.
constexpr unsigned kOwnRealLog2n = 8;

constexpr RealFft256Isa kRealFft256Isas[] = {
    {"AVX2", MRVBackendKind::AVX2FMA, realFft256PrepareAvx2, realFft256ForwardAvx2, realFft256InverseAvx2},
    {"AVX512", MRVBackendKind::AVX512F, realFft256PrepareAvx512, realFft256ForwardAvx512, realFft256InverseAvx512},
};
} // namespace

std::span<const RealFft256Isa> realFft256Isas() { return kRealFft256Isas; }

const RealFft256Isa* realFft256Widest()
{
    const RealFft256Isa* widest = nullptr;
    for (const RealFft256Isa& isa : kRealFft256Isas)
        if (MRVInstructionSets::allows(isa.kind))
            widest = &isa;
    return widest;
}

void realFft256PrepareAll()
{
    for (const RealFft256Isa& isa : kRealFft256Isas)
        if (isa.kind <= MRVInstructionSets::processorKind())
            isa.prepare();
}

std::mutex& fftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// FFTW's planner is one per process, shared with the host and every other
// plug-in that links the same FFTW (this plug-in's other formats included,
// each with a lock of its own): FFTW's own planner lock, installed before
// our first plan, serialises all of their planning with ours.
void makeFftwPlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once(once, [] {
        fftw_make_planner_thread_safe();
        fftwf_make_planner_thread_safe();
    });
}

template <typename T>
std::unique_ptr<SplitFft<T>> SplitFft<T>::create(unsigned log2n)
{
    std::unique_ptr<SplitFft> fft(new SplitFft(log2n));
    if (!fft->makePlans())
        return nullptr;
    if (log2n >= kOwnRealLog2n)
        realFft256PrepareAll();
    return fft;
}

// FFTW_ESTIMATE plans quickly and deterministically and never touches the
// array while planning.
template <typename T>
bool SplitFft<T>::makePlans()
{
    using F = Fftw<T>;
    // Both arrays in one block, the second starting on a 64-byte boundary.
    const std::size_t spacing = ((std::size_t(2) << maxLog2n) + 2 + 15) / 16 * 16;
    workIn = F::allocate(2 * spacing);
    if (workIn == nullptr)
        return false;
    workOut = workIn + spacing;
    makeFftwPlannerThreadSafe();
    std::lock_guard lock(fftwPlannerMutex());
    plans.resize(maxLog2n + 1);
    for (unsigned l = 1; l <= maxLog2n; ++l)
    {
        const int n = 1 << l;
        Plans& p = plans[l];
        p.complex = F::complex(n, workIn, workOut, FFTW_ESTIMATE);
        p.realToComplex = F::realToComplex(n, workIn, workOut, FFTW_ESTIMATE);
        p.complexToReal = F::complexToReal(n, workIn, workOut, FFTW_ESTIMATE);
        if (!p.complex || !p.realToComplex || !p.complexToReal)
            return false;
    }
    return true;
}

template <typename T>
SplitFft<T>::~SplitFft()
{
    {
        std::lock_guard lock(fftwPlannerMutex());
        for (const Plans& p : plans)
            for (Plan plan : {p.complex, p.realToComplex, p.complexToReal})
                if (plan != nullptr)
                    Fftw<T>::destroy(plan);
    }
    if (workIn != nullptr)
        Fftw<T>::release(workIn);
}

// The inverse runs the forward plan with real and imaginary parts swapped on
// the way in and out: swap(F(swap(z))) is the unnormalised inverse of z.
template <typename T>
void SplitFft<T>::complex(const T* ri, const T* ii, vDSP_Stride is, T* ro, T* io, vDSP_Stride os, unsigned log2n,
                          bool forward)
{
    if (log2n == 0)
    {
        const T re = ri[0], im = ii[0];
        ro[0] = re;
        io[0] = im;
        return;
    }
    const vDSP_Length n = vDSP_Length(1) << log2n;
    const T* first = forward ? ri : ii;
    const T* second = forward ? ii : ri;
    for (vDSP_Length k = 0; k < n; ++k)
    {
        workIn[2 * k] = first[vDSP_Stride(k) * is];
        workIn[2 * k + 1] = second[vDSP_Stride(k) * is];
    }
    Fftw<T>::execute(plans[log2n].complex);
    T* outFirst = forward ? ro : io;
    T* outSecond = forward ? io : ro;
    for (vDSP_Length k = 0; k < n; ++k)
    {
        outFirst[vDSP_Stride(k) * os] = workOut[2 * k];
        outSecond[vDSP_Stride(k) * os] = workOut[2 * k + 1];
    }
}

// The pairs (re[k], im[k]) = (x[2k], x[2k+1]) interleave back into the real
// signal; FFTW's bins 0 … H come out doubled and packed, Nyquist in im[0].
template <typename T>
void SplitFft<T>::realForward(const T* ri, const T* ii, vDSP_Stride is, T* ro, T* io, vDSP_Stride os, unsigned log2n)
{
    const vDSP_Length h = vDSP_Length(1) << (log2n - 1);
    for (vDSP_Length k = 0; k < h; ++k)
    {
        workIn[2 * k] = ri[vDSP_Stride(k) * is];
        workIn[2 * k + 1] = ii[vDSP_Stride(k) * is];
    }
    Fftw<T>::execute(plans[log2n].realToComplex);
    ro[0] = T(2) * workOut[0];
    io[0] = T(2) * workOut[2 * h];
    for (vDSP_Length k = 1; k < h; ++k)
    {
        ro[vDSP_Stride(k) * os] = T(2) * workOut[2 * k];
        io[vDSP_Stride(k) * os] = T(2) * workOut[2 * k + 1];
    }
}

// The packed spectrum unpacks into bins 0 … H (DC and Nyquist real); FFTW's
// unnormalised complex-to-real sum over the Hermitian extension gives the
// signal, read out in even/odd pairs.
template <typename T>
void SplitFft<T>::realInverse(const T* ri, const T* ii, vDSP_Stride is, T* ro, T* io, vDSP_Stride os, unsigned log2n)
{
    const vDSP_Length h = vDSP_Length(1) << (log2n - 1);
    workIn[0] = ri[0];
    workIn[1] = T(0);
    workIn[2 * h] = ii[0];
    workIn[2 * h + 1] = T(0);
    for (vDSP_Length k = 1; k < h; ++k)
    {
        workIn[2 * k] = ri[vDSP_Stride(k) * is];
        workIn[2 * k + 1] = ii[vDSP_Stride(k) * is];
    }
    Fftw<T>::execute(plans[log2n].complexToReal);
    for (vDSP_Length k = 0; k < h; ++k)
    {
        ro[vDSP_Stride(k) * os] = workOut[2 * k];
        io[vDSP_Stride(k) * os] = workOut[2 * k + 1];
    }
}

// The forward's factor 2 joins the caller's scale: for a power-of-two scale
// both products are exact, so the values are realForward's times scale.
template <typename T>
void SplitFft<T>::realForwardSignal(const T* x, T* ro, T* io, unsigned log2n, T scale)
{
    const vDSP_Length n = vDSP_Length(1) << log2n, h = n / 2;
    // The caller's arrays never overlap the work arrays, which lets the
    // passes run as vector loops.
    T* __restrict in = workIn;
    const T* __restrict out = workOut;
    for (vDSP_Length k = 0; k < n; ++k)
        in[k] = x[k];
    Fftw<T>::execute(plans[log2n].realToComplex);
    const T factor = T(2) * scale;
    const T nyquist = factor * out[2 * h];
    T* __restrict re = ro;
    T* __restrict im = io;
    for (vDSP_Length k = 0; k < h; ++k)
    {
        re[k] = factor * out[2 * k];
        im[k] = factor * out[2 * k + 1];
    }
    im[0] = nyquist;
}

template <typename T>
void SplitFft<T>::realInverseSignal(const T* ri, const T* ii, T* x, unsigned log2n, T scale)
{
    const vDSP_Length n = vDSP_Length(1) << log2n, h = n / 2;
    T* __restrict in = workIn;
    const T* __restrict out = workOut;
    const T* __restrict re = ri;
    const T* __restrict im = ii;
    for (vDSP_Length k = 0; k < h; ++k)
    {
        in[2 * k] = re[k];
        in[2 * k + 1] = im[k];
    }
    in[1] = T(0);
    in[2 * h] = im[0];
    in[2 * h + 1] = T(0);
    Fftw<T>::execute(plans[log2n].complexToReal);
    T* __restrict signal = x;
    for (vDSP_Length k = 0; k < n; ++k)
        signal[k] = scale * out[k];
}

template <typename T>
bool SplitFft<T>::fitsPlans(const T* in, const T* out) const
{
    using F = Fftw<T>;
    return F::alignmentOf(in) == F::alignmentOf(workIn) && F::alignmentOf(out) == F::alignmentOf(workOut);
}

template <typename T>
void SplitFft<T>::realForwardBins(const T* x, T* bins, unsigned log2n)
{
    if constexpr (std::is_same_v<T, double>)
        if (log2n == kOwnRealLog2n)
            if (const RealFft256Isa* own = realFft256Widest())
                return own->forward(x, bins);
    const Plans& p = plans[log2n];
    if (fitsPlans(x, bins))
    {
        Fftw<T>::realToComplex(p.realToComplex, x, bins);
        return;
    }
    const vDSP_Length n = vDSP_Length(1) << log2n;
    std::copy_n(x, n, workIn);
    Fftw<T>::execute(p.realToComplex);
    std::copy_n(workOut, n + 2, bins);
}

template <typename T>
void SplitFft<T>::realInverseBins(T* bins, T* x, unsigned log2n)
{
    if constexpr (std::is_same_v<T, double>)
        if (log2n == kOwnRealLog2n)
            if (const RealFft256Isa* own = realFft256Widest())
                return own->inverse(bins, x);
    const Plans& p = plans[log2n];
    if (fitsPlans(bins, x))
    {
        Fftw<T>::complexToReal(p.complexToReal, bins, x);
        return;
    }
    const vDSP_Length n = vDSP_Length(1) << log2n;
    std::copy_n(bins, n + 2, workIn);
    Fftw<T>::execute(p.complexToReal);
    std::copy_n(workOut, n, x);
}

template class SplitFft<float>;
template class SplitFft<double>;
} // namespace mrv::accelerate
