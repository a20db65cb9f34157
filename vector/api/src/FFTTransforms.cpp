// The four transform kinds and their scaling steps (on the vector back-end).

#include "FFTPlatform.h"
#include "MRVFFT.h"
#include "MRVVectorAPI.h"

namespace vMRV_FFT
{
namespace
{
// The split struct holds non-const pointers, so const is cast away to pass an input; use it for
// input arguments only.
template <class T>
PlatformSplit<T> split(T const* re, T const* im)
{
    return {const_cast<T*>(re), const_cast<T*>(im)};
}

template <class T>
T reciprocal(unsigned int n)
{
    return T(1) / static_cast<T>(n);
}

template <class T>
void scale(T* re, T* im, unsigned int n, T factor)
{
    vMRV_vsMul(re, factor, re, n);
    vMRV_vsMul(im, factor, im, n);
}

// Packs the input into mSplit and transforms it there: twice X, packed. The
// input is consumed before anything is written, so outputs may lie within it.
template <class T>
void forwardRealInPlace(FFTData<Real, T>& plan, T const* in)
{
    platform::ctoz(in, plan.mSplit, plan.mN / 2);
    // The plan's mSplit and mTemp are overwritten by each real transform, so one plan must not run
    // in two threads at once.
    platform::realForward(plan.mSetup, plan.mSplit, plan.mTemp, plan.mLog2N);
}

// Halving removes the factor 2 of the platform's real transform. Each output gets N/2 values: bin
// 0 holds the DC term in outReal[0] and the Nyquist term, also real, in outImag[0]. Example: [1,
// 2, 3, 4] gives outReal = [10, −2] and outImag = [−2, 2].
template <class T>
void forwardReal(FFTData<Real, T>& plan, T const* in, T* outReal, T* outImag)
{
    forwardRealInPlace(plan, in);
    const unsigned int h = plan.mN / 2;
    vMRV_vsMul(plan.mSplit.realp, T(0.5), outReal, h);
    vMRV_vsMul(plan.mSplit.imagp, T(0.5), outImag, h);
}

// The unnormalised inverse over all N bins: N times the signal for a packed X.
template <class T>
void inverseReal(FFTData<Real, T>& plan, T const* inReal, T const* inImag, T* out)
{
    // The result goes to mSplit first and reaches out only after the inputs have been used, so out
    // may overlap them. The spectrum of [1, 2, 3, 4] comes back as [4, 8, 12, 16].
    platform::realInverse(plan.mSetup, split(inReal, inImag), plan.mSplit, plan.mTemp, plan.mLog2N);
    platform::ztoc(plan.mSplit, out, plan.mN / 2);
}

// Shared by both directions and unscaled in each. Unlike the real transforms it leaves mSplit
// alone and writes N values straight to each output array.
template <class T>
void transformComplex(FFTData<Complex, T>& plan, T const* inReal, T const* inImag, T* outReal, T* outImag,
                      FFTDirection direction)
{
    const PlatformSplit<T> out{outReal, outImag};
    platform::complex(plan.mSetup, split(inReal, inImag), out, plan.mTemp, plan.mLog2N, direction);
}

// Forward and inverse factors multiply to 1/N for either setting. With N = 8, Standard gives 1 and
// 0.125, and any other value gives 0.125 and 1.
template <class T>
T forwardScale(Scaling s, unsigned int n)
{
    return s == Standard ? T(1) : reciprocal<T>(n);
}

template <class T>
T inverseScale(Scaling s, unsigned int n)
{
    return s == Standard ? reciprocal<T>(n) : T(1);
}
} // namespace

// Real forward.
template <class T>
Fwd_RtoC<T>::Fwd_RtoC(unsigned int n) : mData(new FFTData<Real, T>(n))
{
}
template <class T>
Fwd_RtoC<T>::~Fwd_RtoC() = default;
template <class T>
void Fwd_RtoC<T>::execute(T const* in, T* outReal, T* outImag)
{
    forwardReal(*mData, in, outReal, outImag);
}
// Same result as execute: the halving is part of forwardReal, so even the raw form yields X and
// not 2X.
template <class T>
void Fwd_RtoC<T>::executeRaw(T const* in, T* outReal, T* outImag)
{
    forwardReal(*mData, in, outReal, outImag);
}
template <class T>
void Fwd_RtoC<T>::executeTrue(T const* in, T* outReal, T* outImag)
{
    forwardReal(*mData, in, outReal, outImag);
    // A packed spectrum has N/2 values per part, so only that many are scaled, though the factor
    // is 1/N.
    scale(outReal, outImag, mData->mN / 2, reciprocal<T>(mData->mN));
}
// Leaves the spectrum in the plan's mSplit and returns nothing. The halving step is not run, so
// the values there are 2X.
template <class T>
void Fwd_RtoC<T>::execute(T const* in)
{
    forwardRealInPlace(*mData, in);
}
// Reports the factor for the chosen convention without applying it; the execute methods do not
// consult it.
template <class T>
T Fwd_RtoC<T>::getScale(Scaling s) const
{
    return forwardScale<T>(s, mData->mN);
}

// Complex forward.
template <class T>
Fwd_CtoC<T>::Fwd_CtoC(unsigned int n) : mData(new FFTData<Complex, T>(n))
{
}
template <class T>
Fwd_CtoC<T>::~Fwd_CtoC() = default;
template <class T>
void Fwd_CtoC<T>::execute(T const* inReal, T const* inImag, T* outReal, T* outImag)
{
    transformComplex(*mData, inReal, inImag, outReal, outImag, kFFTDirection_Forward);
}
template <class T>
void Fwd_CtoC<T>::executeRaw(T const* inReal, T const* inImag, T* outReal, T* outImag)
{
    transformComplex(*mData, inReal, inImag, outReal, outImag, kFFTDirection_Forward);
}
template <class T>
void Fwd_CtoC<T>::executeTrue(T const* inReal, T const* inImag, T* outReal, T* outImag)
{
    transformComplex(*mData, inReal, inImag, outReal, outImag, kFFTDirection_Forward);
    // Complex spectra are not packed, so all N values of each part are scaled.
    scale(outReal, outImag, mData->mN, reciprocal<T>(mData->mN));
}
template <class T>
T Fwd_CtoC<T>::getScale(Scaling s) const
{
    return forwardScale<T>(s, mData->mN);
}

// Complex inverse.
template <class T>
Inv_CtoC<T>::Inv_CtoC(unsigned int n) : mData(new FFTData<Complex, T>(n))
{
}
template <class T>
Inv_CtoC<T>::~Inv_CtoC() = default;
// Divides by N, so it undoes Fwd_CtoC::execute, which does not scale.
template <class T>
void Inv_CtoC<T>::execute(T const* inReal, T const* inImag, T* outReal, T* outImag)
{
    transformComplex(*mData, inReal, inImag, outReal, outImag, kFFTDirection_Inverse);
    scale(outReal, outImag, mData->mN, reciprocal<T>(mData->mN));
}
// Leaves out the 1/N: after an unscaled forward transform the result is N times the signal.
template <class T>
void Inv_CtoC<T>::executeRaw(T const* inReal, T const* inImag, T* outReal, T* outImag)
{
    transformComplex(*mData, inReal, inImag, outReal, outImag, kFFTDirection_Inverse);
}
template <class T>
void Inv_CtoC<T>::executeTrue(T const* inReal, T const* inImag, T* outReal, T* outImag)
{
    transformComplex(*mData, inReal, inImag, outReal, outImag, kFFTDirection_Inverse);
    // The forward executeTrue has already divided by N, so the factor here is 1 and the pair
    // restores the signal.
    scale(outReal, outImag, mData->mN, T(1));
}
template <class T>
T Inv_CtoC<T>::getScale(Scaling s) const
{
    return inverseScale<T>(s, mData->mN);
}

// Real inverse.
template <class T>
Inv_CtoR<T>::Inv_CtoR(unsigned int n) : mData(new FFTData<Real, T>(n))
{
}
template <class T>
Inv_CtoR<T>::~Inv_CtoR() = default;
template <class T>
void Inv_CtoR<T>::execute(T const* inReal, T const* inImag, T* out)
{
    inverseReal(*mData, inReal, inImag, out);
    // out holds N real samples, unlike the N/2 values in each input part, so the whole length is
    // scaled.
    vMRV_vsMul(out, reciprocal<T>(mData->mN), out, mData->mN);
}
template <class T>
void Inv_CtoR<T>::executeRaw(T const* inReal, T const* inImag, T* out)
{
    inverseReal(*mData, inReal, inImag, out);
}
// Expects a spectrum already divided by N, as Fwd_RtoC::executeTrue produces.
template <class T>
void Inv_CtoR<T>::executeTrue(T const* inReal, T const* inImag, T* out)
{
    inverseReal(*mData, inReal, inImag, out);
    vMRV_vsMul(out, T(1), out, mData->mN);
}
template <class T>
void Inv_CtoR<T>::execute(T const*, T*)
{
}
template <class T>
T Inv_CtoR<T>::getScale(Scaling s) const
{
    return inverseScale<T>(s, mData->mN);
}

// Runs on a bare plan without the wrapper class; the result equals that of Fwd_RtoC::execute.
void Fwd_RtoC_execute(FFTData<Real, float>* plan, float const* in, float* outReal, float* outImag)
{
    forwardReal(*plan, in, outReal, outImag);
}
void Fwd_RtoC_execute(FFTData<Real, double>* plan, double const* in, double* outReal, double* outImag)
{
    forwardReal(*plan, in, outReal, outImag);
}
// Unnormalised like Inv_CtoR::executeRaw: the caller has to apply the 1/N.
void Inv_CtoR_execute(FFTData<Real, float>* plan, float const* inReal, float const* inImag, float* out)
{
    inverseReal(*plan, inReal, inImag, out);
}
void Inv_CtoR_execute(FFTData<Real, double>* plan, double const* inReal, double const* inImag, double* out)
{
    inverseReal(*plan, inReal, inImag, out);
}

template class Fwd_RtoC<float>;
template class Fwd_RtoC<double>;
template class Fwd_CtoC<float>;
template class Fwd_CtoC<double>;
template class Inv_CtoC<float>;
template class Inv_CtoC<double>;
template class Inv_CtoR<float>;
template class Inv_CtoR<double>;
} // namespace vMRV_FFT
