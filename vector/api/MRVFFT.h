#pragma once

// Power-of-two FFTs on the platform's radix-2 transforms, with the scaling fixed
// per transform kind. For N = mN, H = N/2 and X[k] = Σ x[n]·e^(−2πikn/N):
// - complex data: N real parts and N imaginary parts, bin k at index k;
// - packed half spectrum of a real signal: H real and H imaginary parts with
//   re[0] = X[0] (DC), im[0] = X[N/2] (Nyquist) and re[k] + i·im[k] = X[k] for
//   1 <= k < H; the upper bins are the conjugates.
//
// Scaling (S = the unnormalised inverse sum):
//   class      execute   executeRaw  executeTrue   getScale(Standard / other)
//   Fwd_RtoC   X         X           X/N           1 / (1/N)
//   Fwd_CtoC   X         X           X/N           1 / (1/N)
//   Inv_CtoC   S/N       S           S             1/N / 1
//   Inv_CtoR   S/N       S           S             1/N / 1
// so execute pairs with execute and executeTrue with executeTrue for an
// identity round trip, and a raw round trip gives N times the input.
//
// Plans allocate everything when built; executing allocates nothing. A plan is
// used by one thread at a time.

#include <memory>
#include <type_traits>

#include "../MRVArray.h"
#include "../cpu/MRVExport.h"
#include "Fourier.h"

namespace vMRV_FFT
{
enum DataType : int
{
    Real = 0,    // real signal: plans of Fwd_RtoC and Inv_CtoR
    Complex = 1  // complex signal: plans of Fwd_CtoC and Inv_CtoC
};

// Any value other than Standard counts as TrueScale.
enum Scaling : int
{
    TrueScale = 0,
    Standard = 1
};

template <class T>
class MRV_EXPORT FFTDataBase
{
public:
    virtual ~FFTDataBase();
};

// The platform's split-complex record and set-up handle for each precision.
template <class T>
using PlatformSplit = std::conditional_t<std::is_same_v<T, float>, DSPSplitComplex, DSPDoubleSplitComplex>;
template <class T>
using PlatformSetup = std::conditional_t<std::is_same_v<T, float>, FFTSetup, FFTSetupD>;

// One transform length with its platform set-up and work buffers. The fields
// are public: spectral code runs platform transforms on them directly.
template <DataType D, class T>
class MRV_EXPORT FFTData : public FFTDataBase<T>
{
public:
    // Throws std::runtime_error "vMRV_FFT: FFT length is not a power of two",
    // before allocating anything, and std::bad_alloc when an allocation fails.
    explicit FFTData(unsigned int n);
    ~FFTData() override;

    FFTData(FFTData const&) = delete;
    FFTData& operator=(FFTData const&) = delete;

    // Creates the radix-2 set-up for log2n; only for a plan without one.
    void init(unsigned int log2n);

    unsigned int mLog2N = 0;
    unsigned int mN = 0;
    PlatformSplit<T> mSplit{};  // (N rounded down to even) + 2 elements per part
    PlatformSplit<T> mTemp{};   // 4 × min(N, 16384) elements per part
    PlatformSetup<T> mSetup{};
    MRVArray<T> mSamples;       // Real plans: N zeroed samples staged by the caller

private:
    void release();
};

template <class T>
class MRV_EXPORT Fwd_RtoC
{
public:
    explicit Fwd_RtoC(unsigned int n);
    ~Fwd_RtoC();
    Fwd_RtoC(Fwd_RtoC const&) = delete;
    Fwd_RtoC& operator=(Fwd_RtoC const&) = delete;
    void execute(T const* in, T* outReal, T* outImag);
    void executeRaw(T const* in, T* outReal, T* outImag);
    void executeTrue(T const* in, T* outReal, T* outImag);
    // Leaves the spectrum in the plan's mSplit, in the platform's packed form (twice X).
    void execute(T const* in);
    T getScale(Scaling s) const;

    std::unique_ptr<FFTData<Real, T>> mData;
};

template <class T>
class MRV_EXPORT Fwd_CtoC
{
public:
    explicit Fwd_CtoC(unsigned int n);
    ~Fwd_CtoC();
    Fwd_CtoC(Fwd_CtoC const&) = delete;
    Fwd_CtoC& operator=(Fwd_CtoC const&) = delete;
    void execute(T const* inReal, T const* inImag, T* outReal, T* outImag);
    void executeRaw(T const* inReal, T const* inImag, T* outReal, T* outImag);
    void executeTrue(T const* inReal, T const* inImag, T* outReal, T* outImag);
    T getScale(Scaling s) const;

    std::unique_ptr<FFTData<Complex, T>> mData;
};

template <class T>
class MRV_EXPORT Inv_CtoC
{
public:
    explicit Inv_CtoC(unsigned int n);
    ~Inv_CtoC();
    Inv_CtoC(Inv_CtoC const&) = delete;
    Inv_CtoC& operator=(Inv_CtoC const&) = delete;
    void execute(T const* inReal, T const* inImag, T* outReal, T* outImag);
    void executeRaw(T const* inReal, T const* inImag, T* outReal, T* outImag);
    void executeTrue(T const* inReal, T const* inImag, T* outReal, T* outImag);
    T getScale(Scaling s) const;

    std::unique_ptr<FFTData<Complex, T>> mData;
};

template <class T>
class MRV_EXPORT Inv_CtoR
{
public:
    explicit Inv_CtoR(unsigned int n);
    ~Inv_CtoR();
    Inv_CtoR(Inv_CtoR const&) = delete;
    Inv_CtoR& operator=(Inv_CtoR const&) = delete;
    void execute(T const* inReal, T const* inImag, T* out);
    void executeRaw(T const* inReal, T const* inImag, T* out);
    void executeTrue(T const* inReal, T const* inImag, T* out);
    // Has no meaning and does nothing; kept for the exported interface.
    void execute(T const* in, T* out);
    T getScale(Scaling s) const;

    std::unique_ptr<FFTData<Real, T>> mData;
};

// Fwd_RtoC::execute on a caller's plan.
MRV_EXPORT void Fwd_RtoC_execute(FFTData<Real, float>* plan, float const* in, float* outReal, float* outImag);
MRV_EXPORT void Fwd_RtoC_execute(FFTData<Real, double>* plan, double const* in, double* outReal, double* outImag);
// Inv_CtoR::executeRaw on a caller's plan: the unnormalised inverse.
MRV_EXPORT void Inv_CtoR_execute(FFTData<Real, float>* plan, float const* inReal, float const* inImag, float* out);
MRV_EXPORT void Inv_CtoR_execute(FFTData<Real, double>* plan, double const* inReal, double const* inImag, double* out);

extern template class FFTDataBase<float>;
extern template class FFTDataBase<double>;
extern template class FFTData<Real, float>;
extern template class FFTData<Real, double>;
extern template class FFTData<Complex, float>;
extern template class FFTData<Complex, double>;
extern template class Fwd_RtoC<float>;
extern template class Fwd_RtoC<double>;
extern template class Fwd_CtoC<float>;
extern template class Fwd_CtoC<double>;
extern template class Inv_CtoC<float>;
extern template class Inv_CtoC<double>;
extern template class Inv_CtoR<float>;
extern template class Inv_CtoR<double>;
} // namespace vMRV_FFT
