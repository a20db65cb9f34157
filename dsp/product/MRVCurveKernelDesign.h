#pragma once
// Turns a magnitude curve in decibels per FFT bin into the equaliser's
// windowed FIR kernel: minimum phase under a falling Kaiser half-window, or
// linear phase (centred at fftSize / 2) under a full Kaiser window whose beta
// is half as large. The equaliser designs with it on the audio thread, in
// steps it spreads over blocks; the display's response model designs the
// same kernels at once, off it, to draw what the chain plays.
//
// Threads: one instance belongs to one thread at a time. It owns its window
// and designer; nothing allocates after construction.

#include "MRVArray.h"
#include "MRVFIRDesigner.h"

class MRVCurveKernelDesign
{
public:
    // fftSize is a power of two; windowScale scales the Kaiser window's beta.
    // Throws std::bad_alloc.
    MRVCurveKernelDesign(double sampleRate, unsigned fftSize, bool linearPhase, double windowScale);

    // curveDb holds fftSize / 2 values (read only); kernel receives fftSize taps.
    // Returns false when the curve is flat (no bin beyond 1e-6 dB) and the
    // kernel is the unit impulse.
    bool design(const double* curveDb, double* kernel);

    // The same in steps. begin reads the curve at once (a flat one writes the
    // unit impulse at once and leaves no step); the last step writes kernel,
    // which must stay in place until then.
    void begin(const double* curveDb, double* kernel);
    bool isDesigning() const { return mDesigning; }
    // Nominal costs in ns (MRVNominalCost): of begin, and of the next step.
    double beginCost() const;
    double nextStepCost() const;
    void step();
    // Whether the design begun last gave the unit impulse.
    bool isIdentity() const { return mIdentity; }

    unsigned getFFTSize() const { return mFFTSize; }
    bool isLinearPhase() const { return mLinearPhase; }

private:
    double mSampleRate;
    unsigned mFFTSize;
    bool mLinearPhase;
    MRVArray<double> mWindow;
    MRVArray<double> mDesigned;
    MRVFIRDesigner mDesigner;
    double* mKernel = nullptr;
    bool mDesigning = false;
    bool mIdentity = true;
};
