#include "MRVFIRDesigner.h"

#include "Accelerate.h"
#include "MRVPowerOfTwo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDbToLn = 0.11512925464970228; // ln(10) / 20
}

MRVFIRDesigner::MRVFIRDesigner(const double* sampleRate, unsigned requestedSize, bool linearPhase)
    : mLinearPhase(linearPhase ? 1u : 0u),
      mN(1u << log2Ceil(std::max(requestedSize, 2u))),
      mH(mN / 2),
      mLog2N(log2Ceil(mN)),
      mReal(mN, true),
      mImag(mN, true),
      mForward(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Complex, double>>(mN)),
      mInverse(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Complex, double>>(mN)),
      mRealInverse(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, double>>(mN))
{
    if (sampleRate)
    {
        mSampleRate = *sampleRate;
        mBins = MRVArray<double>(mH, true);
    }
    if (!linearPhase)
    {
        mCepstrumReal = MRVArray<double>(mN, true);
        mCepstrumImag = MRVArray<double>(mN, true);
    }
}

void MRVFIRDesigner::design(double* out, bool magnitudesInDb)
{
    double* m = mReal.data();
    double* im = mImag.data();

    // Linear phase filters the linear magnitude; minimum phase works on its logarithm.
    for (unsigned k = 0; k < mH; ++k)
    {
        if (mLinearPhase)
            m[k] = magnitudesInDb ? std::exp(m[k] * kDbToLn) : m[k];
        else
            m[k] = magnitudesInDb ? m[k] * kDbToLn : std::log(m[k]);
    }

    // Even extension; the Nyquist bin repeats the last supplied bin.
    m[mH] = m[mH - 1];
    for (unsigned k = 1; k < mH; ++k)
        m[mN - k] = m[k];
    std::fill(im, im + mN, 0.0);

    const DSPDoubleSplitComplex spectrum{m, im};
    vDSP_fft_zipD(mInverse->mSetup, &spectrum, 1, mLog2N, kFFTDirection_Inverse);
    const double scale = 1.0 / mN;
    for (unsigned k = 0; k < mN; ++k)
        m[k] *= scale;

    if (!mLinearPhase)
    {
        designMinimumPhase(out);
        return;
    }

    // Zero-phase response rotated so that its centre sits at index H.
    for (unsigned k = 0; k < mH; ++k)
    {
        out[k] = m[k + mH];
        out[k + mH] = m[k];
    }
}

void MRVFIRDesigner::designMinimumPhase(double* out)
{
    const double* cepstrum = mReal.data();
    double* cr = mCepstrumReal.data();
    double* ci = mCepstrumImag.data();

    // Fold the real cepstrum onto its causal half.
    cr[0] = cepstrum[0];
    for (unsigned k = 1; k < mH; ++k)
        cr[k] = 2.0 * cepstrum[k];
    std::fill(cr + mH, cr + mN, 0.0);
    std::fill(ci, ci + mN, 0.0);
    const DSPDoubleSplitComplex folded{cr, ci};
    vDSP_fft_zipD(mForward->mSetup, &folded, 1, mLog2N, kFFTDirection_Forward);

    // exp of the complex log spectrum, bins 0 .. H, packed for the real inverse:
    // DC real part in re[0], Nyquist real part in im[0].
    double* re = mReal.data();
    double* im = mImag.data();
    for (unsigned k = 0; k < mH; ++k)
    {
        const double magnitude = std::exp(cr[k]);
        re[k] = magnitude * std::cos(ci[k]);
        im[k] = magnitude * std::sin(ci[k]);
    }
    im[0] = std::exp(cr[mH]) * std::cos(ci[mH]);

    const DSPDoubleSplitComplex packed{re, im};
    vDSP_fft_zripD(mRealInverse->mSetup, &packed, 1, mLog2N, kFFTDirection_Inverse);
    vDSP_ztocD(&packed, 1, reinterpret_cast<DSPDoubleComplex*>(out), 2, mH);
    const double scale = 1.0 / mN;
    for (unsigned k = 0; k < mN; ++k)
        out[k] *= scale;
}
