#pragma once
// Designs an N-tap FIR kernel from a magnitude response sampled on the first
// N/2 bins of an N-point FFT: either zero-phase, centred at N/2 (linear
// phase), or minimum phase by the folded real cepstrum.

#include "MRVArray.h"
#include "MRVFFT.h"

#include <memory>

class MRVFIRDesigner
{
public:
    // N is the smallest power of two not below requestedSize (at least 2).
    // sampleRate may be null. Throws std::bad_alloc.
    MRVFIRDesigner(const double* sampleRate, unsigned requestedSize, bool linearPhase);

    // The caller writes getNumMagnitudes() values here before every design
    // (the design overwrites them): dB, or linear values (above zero for minimum phase).
    double* getMagnitudes() { return mReal.data(); }
    unsigned getNumMagnitudes() const { return mH; }
    unsigned getSize() const { return mN; }
    bool isLinearPhase() const { return mLinearPhase != 0; }
    double getSampleRate() const { return mSampleRate; }

    // Writes N taps whose gain at bin k is the supplied magnitude k. Allocates nothing.
    void design(double* out, bool magnitudesInDb);

private:
    void designMinimumPhase(double* out);

    unsigned mLinearPhase;
    unsigned mN;
    unsigned mH;
    unsigned mLog2N;
    double mSampleRate = 0.0;
    MRVArray<double> mBins;          // only with a sample rate; informational
    MRVArray<double> mReal;          // magnitudes, then the real part of every transform
    MRVArray<double> mImag;
    MRVArray<double> mCepstrumReal;  // minimum phase only
    MRVArray<double> mCepstrumImag;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Complex, double>> mForward;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Complex, double>> mInverse;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Real, double>> mRealInverse;
};
