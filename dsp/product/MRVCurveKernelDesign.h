#pragma once
// Turns a magnitude curve in decibels per FFT bin into the equaliser's
// windowed FIR kernel: minimum phase under a falling Kaiser half-window, or
// linear phase (centred at fftSize / 2) under a full Kaiser window whose beta
// is half as large. The equaliser designs with it on the audio thread; the
// display's response model designs the same kernels off it to draw what the
// chain plays.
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

    unsigned getFFTSize() const { return mFFTSize; }
    bool isLinearPhase() const { return mLinearPhase; }

private:
    double mSampleRate;
    unsigned mFFTSize;
    bool mLinearPhase;
    MRVArray<double> mWindow;
    MRVArray<double> mDesigned;
    MRVFIRDesigner mDesigner;
};
