#pragma once
// Designs an N-tap FIR kernel from a magnitude response sampled on the first
// N/2 bins of an N-point FFT: either zero-phase, centred at N/2 (linear
// phase), or minimum phase by the folded real cepstrum.
//
// The response is real and even and the cepstrum real, so every transform is
// a real one of N points. A design runs at once (design) or in steps (begin,
// then step while isDesigning), each step a transform or a run of bins, so an
// owner on the audio thread can spread it over blocks; the taps are the same
// either way. One thread at a time; allocates nothing after construction.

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
    // (read by the design's first steps): dB, or linear values (above zero for
    // minimum phase).
    double* getMagnitudes() { return mMagnitudes.data(); }
    unsigned getNumMagnitudes() const { return mH; }
    unsigned getSize() const { return mN; }
    bool isLinearPhase() const { return mLinearPhase != 0; }
    double getSampleRate() const { return mSampleRate; }

    // Writes N taps to out whose gain at bin k is the supplied magnitude k.
    void design(double* out, bool magnitudesInDb);

    // The same in steps: out receives the taps in the last step.
    void begin(double* out, bool magnitudesInDb);
    bool isDesigning() const { return mStage != Stage::idle; }
    // The nominal cost of the next step, in ns (MRVNominalCost).
    double nextStepCost() const;
    void step();

private:
    enum class Stage
    {
        idle,
        convert,      // magnitudes to the spectrum's real parts, a run of bins a step
        transform,    // linear phase: the impulse, centred
        cepstrum,     // minimum phase: the real cepstrum, folded onto its causal half
        spectrum,     // its spectrum
        exponentiate, // exp of it, a run of bins a step
        impulse       // the minimum-phase impulse
    };

    // The bins [mNext, end of run) of a step over count bins.
    unsigned runEnd(unsigned count) const;
    void convert();
    void transform();
    void cepstrum();
    void exponentiate();
    void impulse();

    unsigned mLinearPhase;
    unsigned mN;
    unsigned mH;
    unsigned mLog2N;
    double mSampleRate = 0.0;
    MRVArray<double> mBins;       // only with a sample rate; informational
    MRVArray<double> mMagnitudes; // H values from the caller
    MRVArray<double> mSpectrum;   // bins 0 … H as (re, im) pairs
    MRVArray<double> mSignal;     // N values: transform output, cepstrum
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Real, double>> mFFT;
    Stage mStage = Stage::idle;
    unsigned mNext = 0;
    bool mInDb = true;
    double* mOut = nullptr;
};
