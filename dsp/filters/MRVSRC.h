#pragma once
// Multichannel sample-rate converter: pass-through at equal rates, integer
// up-sampling through a zero-stuffing FIR, integer down-sampling through a
// decimating FIR, and rational L/M conversion through a polyphase FIR. The
// anti-aliasing filter is a Kaiser-windowed sinc from one of nine quality
// presets, optionally minimum phase. T is the processing precision (float or
// double); input and output are float channel buffers in both.
//
// Set up once (allocates everything); processSrc allocates nothing.

#include "MRVArray.h"
#include "MRVChannelBuffer.h"
#include "MRVCircularBuffer.h"
#include "MRVFFTConvolver.h"
#include "MRVSRCDesign.h"

#include <cstdint>
#include <memory>

template <typename T>
class MRVSRC
{
public:
    // Exactly one of the two maximum lengths is given; the other follows from
    // the ratio. Returns 0 on success, 1 when both or neither are given (the
    // converter then stays not set up). Throws std::runtime_error
    // "MRVSRC: can't call setup twice", "MRVSRC: source Sr is out of bounds",
    // "MRVSRC: dest Sr is out of bounds"; std::bad_alloc.
    uint16_t setup(const unsigned* maxSourceLength, const unsigned* maxDestLength, unsigned numChannels,
                   unsigned quality, unsigned minimumPhase, double sourceRate, double destRate);

    // Converts sourceLength samples; writes the number produced through
    // produced. Throws std::runtime_error "MRVSRC: mSetupSuccess != true",
    // "MRVSRC: sourceLength is too big", "MRVSRC: Fractional conversion but not up/down.",
    // "MRVSRC: processSrc(), destLength too big",
    // "MRVSRC: processSrc(), mSourceCirc not enough free space". Returns 0.
    int processSrc(const MRVChannelBuffer<float>& source, unsigned sourceLength, MRVChannelBuffer<float>& dest,
                   unsigned* produced);

    // Empties the source history and primes it with zeros again (owner's reset).
    void clearState();

    // Integer up- and down-sampling skip filtering (and output zeros) once a run
    // of exact zeros covers the whole source history. Off unless enabled.
    void setSilenceDetection(bool enabled) { mSilenceDetection = enabled; }

    // Delay in destination-rate samples: 0 when not set up, in pass-through or minimum phase.
    double getLatency() const;

    bool mSetupSuccess = false;
    unsigned mNumChannels = 0;
    unsigned mMaxSourceLength = 0;
    unsigned mMaxDestLength = 0;
    unsigned mDestCapacity = 0;
    MRVSRCRatePlan mPlan;      // rates, mode, ratio, L, M, gcd
    MRVSRCFilterSpec mFilter;  // attenuation, cutoff, beta, taps
    unsigned mMinimumPhase = 0;
    MRVArray<T> mCoefficients; // designed taps, stored reversed
    unsigned mPerPhaseLength = 0;

private:
    void processFractional(unsigned* produced);
    void processIntegerUp(unsigned* produced);
    void processIntegerDown(unsigned sourceLength, unsigned* produced);
    void writeOutput(MRVChannelBuffer<float>& dest, unsigned count) const;
    void checkSilence(unsigned sourceLength);

    MRVChannelBuffer<T> mSourceBuffer;
    std::unique_ptr<MRVCircularBuffer<T>> mSourceCirc; // writes refused when full
    MRVChannelBuffer<T> mOutputBuffer;
    MRVArray<T> mPhaseCoefficients;
    uint64_t mConsumed = 0;
    uint64_t mProduced = 0;
    std::unique_ptr<MRVFFTConvolver<T>> mUpConvolver;
    MRVArray<T> mZeroStuffed;
    bool mSilenceDetection = false;
    bool mSilent = false;
    unsigned mSilentSamples = 0;
};

extern template class MRVSRC<float>;
extern template class MRVSRC<double>;
