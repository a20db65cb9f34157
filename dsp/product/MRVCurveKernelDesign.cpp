/*
 * Designs a windowed FIR kernel from a decibel curve, either at once through design or step by
 * step through begin and step. A flat curve ends in begin; otherwise the designer's steps fill
 * mDesigned and one last step windows it into the caller's kernel.
 */
#include "MRVCurveKernelDesign.h"

#include "Accelerate.h"
#include "MRVBackend.h"
#include "MRVKaiserWindow.h"
#include "MRVNominalCost.h"

#include <algorithm>

MRVCurveKernelDesign::MRVCurveKernelDesign(double sampleRate, unsigned fftSize, bool linearPhase, double windowScale)
    : mSampleRate(sampleRate),
      mFFTSize(fftSize),
      mLinearPhase(linearPhase),
      mWindow(fftSize, true),
      mDesigned(fftSize, true),
      mDesigner(&mSampleRate, fftSize, linearPhase)
{
    // Beta falls as the FFT grows: at a scale of 1, 4096 taps give 15 and 8192 give 7.5, halved
    // again for linear phase.
    const double beta = windowScale * 61440.0 / double(fftSize);
    if (linearPhase)
        kaiserWindow(mWindow.data(), fftSize, false, beta * 0.5);
    else
        kaiserWindow(mWindow.data(), fftSize, true, beta);
}

bool MRVCurveKernelDesign::design(const double* curveDb, double* kernel)
{
    begin(curveDb, kernel);
    while (isDesigning())
        step();
    return !mIdentity;
}

double MRVCurveKernelDesign::beginCost() const { return 2.0 * MRVNominalCost::kPass * mFFTSize; }

void MRVCurveKernelDesign::begin(const double* curveDb, double* kernel)
{
    const unsigned bins = mFFTSize / 2;
    double largest = 0.0;
    // The largest magnitude counts, so a cut keeps the curve from being flat just as a boost does.
    vDSP_maxmgvD(curveDb, 1, &largest, bins);
    mIdentity = largest < 1e-6;
    mDesigning = !mIdentity;
    mKernel = kernel;
    if (mIdentity)
    {
        std::fill_n(kernel, mFFTSize, 0.0);
        // The impulse sits at the centre tap for linear phase, which keeps the delay of a designed
        // kernel.
        kernel[mLinearPhase ? bins : 0] = 1.0;
        return;
    }
    const double low = -300.0, high = 300.0;
    // The limits keep infinite decibel values, such as those of a zero gain, finite for the
    // designer.
    vDSP_vclipD(curveDb, 1, &low, &high, mDesigner.getMagnitudes(), 1, bins);
    mDesigner.begin(mDesigned.data(), true);
}

double MRVCurveKernelDesign::nextStepCost() const
{
    // Once the designer is done, only the windowing pass over all taps is left.
    return mDesigner.isDesigning() ? mDesigner.nextStepCost() : MRVNominalCost::kPass * mFFTSize;
}

void MRVCurveKernelDesign::step()
{
    if (mDesigner.isDesigning())
    {
        mDesigner.step();
        return;
    }
    vMRV_simd->vMul(mDesigned.data(), mWindow.data(), mKernel, mFFTSize);
    mDesigning = false;
}
