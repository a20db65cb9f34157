#pragma once
// The record every DSP building block is built from: the largest block it
// processes, its sample rate, the registry it joins (may be null) and its
// channel count.

#include "MRVResetter.h"

#include <memory>

struct MRVAudioContext
{
    unsigned blockSize = 0;
    double sampleRate = 0.0;
    std::shared_ptr<MRVResetter> resetter;
    unsigned numChannels = 0;
};

using AudioContext = MRVAudioContext;
