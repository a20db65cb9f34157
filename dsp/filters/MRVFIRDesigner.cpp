/*
 * Turns magnitudes into taps through a small state machine that works in mSpectrum and mSignal.
 * begin() arms it, and each step() runs one stage, which itself selects the next. Linear phase
 * goes from convert straight to transform; minimum phase goes through cepstrum, spectrum,
 * exponentiate and impulse. mNext is the bin cursor of the two stages that are split into runs,
 * and the caller's output is written only in the final stage.
 */
#include "MRVFIRDesigner.h"

#include "Accelerate.h"
#include "MRVNominalCost.h"
#include "MRVPowerOfTwo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDbToLn = 0.11512925464970228; // ln(10) / 20
// Bins per step of the elementwise stages.
constexpr unsigned kDesignRun = 1024;
} // namespace

// The floor of 2 keeps H at least 1, so convert() has a last bin to repeat. A request of 1000
// gives N = 1024 and H = 512; mSpectrum then holds H + 1 pairs, hence N + 2 doubles.
MRVFIRDesigner::MRVFIRDesigner(const double* sampleRate, unsigned requestedSize, bool linearPhase)
    : mLinearPhase(linearPhase ? 1u : 0u),
      mN(1u << log2Ceil(std::max(requestedSize, 2u))),
      mH(mN / 2),
      mLog2N(log2Ceil(mN)),
      mMagnitudes(mH, true),
      mSpectrum(mN + 2, true),
      mSignal(mN, true),
      mFFT(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, double>>(mN))
{
    if (sampleRate)
    {
        mSampleRate = *sampleRate;
        mBins = MRVArray<double>(mH, true);
    }
}

void MRVFIRDesigner::design(double* out, bool magnitudesInDb)
{
    begin(out, magnitudesInDb);
    while (isDesigning())
        step();
}

// Only the pointer is kept, so out must stay valid until isDesigning() turns false, and the
// magnitudes must not change until the convert steps are done. Calling this during a design
// abandons that design.
void MRVFIRDesigner::begin(double* out, bool magnitudesInDb)
{
    mOut = out;
    mInDb = magnitudesInDb;
    mStage = Stage::convert;
    mNext = 0;
}

// For H = 2048, convert ends its runs at 1024 and 2048, while exponentiate, with H + 1 bins, needs
// a third run for the last one.
unsigned MRVFIRDesigner::runEnd(unsigned count) const { return std::min(count, mNext + kDesignRun); }

double MRVFIRDesigner::nextStepCost() const
{
    using namespace MRVNominalCost;
    // The extra pass covers the scaling or folding after an inverse transform. N = 1024 costs 2560
    // + 1024 = 3584 ns.
    const double fft = realFFT(mN) + kPass * mN;
    switch (mStage)
    {
    case Stage::convert:
    {
        // exp for linear phase from dB, log for minimum phase from linear values.
        const bool transcendental = (mLinearPhase != 0) == mInDb;
        return (runEnd(mH) - mNext) * (transcendental ? kExp : kPass);
    }
    case Stage::transform:
    case Stage::cepstrum:
    case Stage::impulse:
        return fft;
    case Stage::spectrum:
        return realFFT(mN);
    case Stage::exponentiate:
        return (runEnd(mH + 1) - mNext) * kComplexExp;
    case Stage::idle:
        break;
    }
    return 0.0;
}

void MRVFIRDesigner::step()
{
    switch (mStage)
    {
    case Stage::convert: convert(); return;
    case Stage::transform: transform(); return;
    case Stage::cepstrum: cepstrum(); return;
    case Stage::spectrum:
        vDSP_fft_zropD_bins(mFFT->mSetup, mSignal.data(), reinterpret_cast<DSPDoubleComplex*>(mSpectrum.data()),
                            mLog2N);
        mStage = Stage::exponentiate;
        // convert() left the cursor at H; without the reset exponentiate() would handle the
        // Nyquist bin alone.
        mNext = 0;
        return;
    case Stage::exponentiate: exponentiate(); return;
    case Stage::impulse: impulse(); return;
    case Stage::idle: return;
    }
}

void MRVFIRDesigner::convert()
{
    // Linear phase filters the linear magnitude; minimum phase works on its logarithm.
    const double* m = mMagnitudes.data();
    double* bins = mSpectrum.data();
    const unsigned end = runEnd(mH);
    for (unsigned k = mNext; k < end; ++k)
    {
        // A magnitude of 20 dB becomes 10 for linear phase and ln 10, about 2.303, for minimum
        // phase; a linear 10 gives the same two values.
        if (mLinearPhase)
            bins[2 * k] = mInDb ? std::exp(m[k] * kDbToLn) : m[k];
        else
            bins[2 * k] = mInDb ? m[k] * kDbToLn : std::log(m[k]);
        bins[2 * k + 1] = 0.0;
    }
    mNext = end;
    if (mNext < mH)
        return;
    // The Nyquist bin repeats the last supplied bin.
    bins[2 * mH] = bins[2 * mH - 2];
    bins[2 * mH + 1] = 0.0;
    mStage = mLinearPhase ? Stage::transform : Stage::cepstrum;
}

void MRVFIRDesigner::transform()
{
    // The zero-phase response, rotated so that its centre sits at index H.
    vDSP_fft_zropD_inverse_bins(mFFT->mSetup, reinterpret_cast<DSPDoubleComplex*>(mSpectrum.data()), mSignal.data(),
                                mLog2N);
    const double scale = 1.0 / mN;
    const double* s = mSignal.data();
    for (unsigned k = 0; k < mH; ++k)
    {
        // Swapping the halves moves time zero to the middle: for N = 8, s[0] lands in mOut[4] and
        // s[4] in mOut[0].
        mOut[k] = s[k + mH] * scale;
        mOut[k + mH] = s[k] * scale;
    }
    mStage = Stage::idle;
}

void MRVFIRDesigner::cepstrum()
{
    vDSP_fft_zropD_inverse_bins(mFFT->mSetup, reinterpret_cast<DSPDoubleComplex*>(mSpectrum.data()), mSignal.data(),
                                mLog2N);
    // Fold the real cepstrum onto its causal half.
    double* c = mSignal.data();
    const double scale = 1.0 / mN;
    // c[0] has no mirror image, so it is scaled but not doubled. Each c[k] from 1 to H - 1 is
    // doubled to make up for clearing its mirror c[N - k]; for N = 8, c[1] stands in for c[7] too.
    c[0] *= scale;
    for (unsigned k = 1; k < mH; ++k)
        c[k] = 2.0 * (c[k] * scale);
    std::fill(c + mH, c + mN, 0.0);
    mStage = Stage::spectrum;
}

void MRVFIRDesigner::exponentiate()
{
    // exp of the complex log spectrum, bins 0 … H.
    double* bins = mSpectrum.data();
    const unsigned end = runEnd(mH + 1);
    for (unsigned k = mNext; k < end; ++k)
    {
        // Both parts are read before either is overwritten, as exp(a + ib) = exp(a) (cos b + i sin
        // b) needs them twice.
        const double magnitude = std::exp(bins[2 * k]);
        const double phase = bins[2 * k + 1];
        bins[2 * k] = magnitude * std::cos(phase);
        bins[2 * k + 1] = magnitude * std::sin(phase);
    }
    mNext = end;
    // There are H + 1 bins here, so a cursor at H still leaves Nyquist to do. With H = 1024 the
    // first run stops exactly there and a second step finishes.
    if (mNext <= mH)
        return;
    // DC and Nyquist are real in a real signal's spectrum.
    bins[1] = 0.0;
    bins[2 * mH + 1] = 0.0;
    mStage = Stage::impulse;
}

void MRVFIRDesigner::impulse()
{
    // The minimum-phase response starts at index 0, so it needs no rotation and can be transformed
    // straight into the caller's buffer.
    vDSP_fft_zropD_inverse_bins(mFFT->mSetup, reinterpret_cast<DSPDoubleComplex*>(mSpectrum.data()), mOut, mLog2N);
    const double scale = 1.0 / mN;
    for (unsigned k = 0; k < mN; ++k)
        mOut[k] *= scale;
    mStage = Stage::idle;
}
