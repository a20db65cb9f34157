#pragma once
// The chain's tone equaliser for one setting at one rate: the bass and treble
// shelves, the air curve and the mix drawn onto the chain's bins and designed
// into the FIR kernels the chain plays (in HQ a minimum-phase and a
// linear-phase share of the curve), then the kernels' gain at any frequency.
// A shelf knee sharper than the bins resolve comes out rounded, as it sounds,
// where the shelf formula would draw it sharp.
//
// Threads: an instance belongs to one thread; magnitudeDb and magnitudesDb are
// const and may run on several threads once design has returned. Allocates at
// construction only.

#include "MRVArray.h"
#include "MRVCurveKernelDesign.h"

#include <cstdint>
#include <memory>

class ToneKernelResponse
{
public:
    // hq picks the "HQ Mode" variant's FFT size and its linear-phase share.
    // Throws std::bad_alloc.
    ToneKernelResponse(double sampleRate, bool hq);

    // Designs the kernels for the 24 plain values in parameter-index order.
    void design(const float* values);

    // 2 cos(2 pi f / rate) with f clamped to [0, rate / 2]: the per-frequency
    // constant magnitudesDb takes. Beyond half the rate the chain has nothing to show.
    double frequencyConstant(double frequency) const;
    // The designed kernels' gain in dB at count frequencies given by their
    // constants; state holds 2 count working values.
    void magnitudesDb(const double* constants, uint32_t count, double* state, float* outDb) const;
    float magnitudeDb(double frequency) const;

private:
    double sampleRate;
    unsigned fftSize;
    MRVCurveKernelDesign minimumPhase;
    std::unique_ptr<MRVCurveKernelDesign> linearPhase;
    MRVArray<double> binFrequencies, bass, treble, air, total, share;
    MRVArray<double> minimumKernel, linearKernel;
    bool minimumShaped = false, linearShaped = false;
};
