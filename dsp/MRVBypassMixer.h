#pragma once
// The dry/processed switch of one signal path. It keeps a copy of the dry
// input, delays it by the path's latency when there is one (so dry and
// processed signals line up), and hands out the processed signal, the dry
// signal or a 50 ms linear fade between them.

#include "MRVChannelBuffer.h"
#include "MRVCrossfaded.h"
#include "MRVDelay.h"

#include <memory>

class MRVBypassMixer
{
public:
    // A null sampleRate means 44100 Hz. The path starts processed.
    MRVBypassMixer(unsigned numChannels, unsigned blockSize, unsigned latency, const double* sampleRate);

    // true = processed, false = dry.
    void requestState(bool processed) { mSwitch.requestState(processed); }

    // Captures the dry input of the block and moves the switch on.
    void processInput(const MRVChannelBuffer<float>& input, unsigned numSamples);

    // Turns the processed output into what the switch asks for; latency is the
    // delay (at most the constructor's) at which the dry signal is read.
    void processOutput(MRVChannelBuffer<float>& output, unsigned numSamples, unsigned latency);

    // The next switch completes at once; the delay line is emptied.
    void reset();

    unsigned mNumChannels;
    unsigned mLatency;
    unsigned mBlockSize;
    MRVChannelBuffer<float> mDry;
    MRVCrossfaded<float, bool> mSwitch;
    std::unique_ptr<MRVDelay<float>> mDelay;
};
