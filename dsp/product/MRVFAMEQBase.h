#pragma once
// The interface of a magnitude-curve FIR equaliser: a curve in decibels per
// FFT bin in, filtered blocks out.

#include "MRVAudioContext.h"
#include "MRVChannelBuffer.h"

template <class T>
class MRVFAMEQBase
{
public:
    virtual void init(const MRVAudioContext& context, unsigned fftSize, bool linearPhase, double windowScale) = 0;
    virtual ~MRVFAMEQBase() = default;
    virtual void reset() = 0;
    virtual void setCrossfadeTime(double milliseconds) = 0;
    virtual unsigned getNumBins() const = 0;
    virtual void fillBinFrequencies(T* out) const = 0;
    virtual void setMagnitudeDb(const T* db) = 0;
    virtual void setMagnitudeDbPoints(T* frequencies, const T* db, unsigned count) = 0;
    virtual bool processFloat(MRVChannelBuffer<float>& block, unsigned numSamples) = 0;
    virtual bool processDouble(MRVChannelBuffer<double>& block, unsigned numSamples) = 0;
};
