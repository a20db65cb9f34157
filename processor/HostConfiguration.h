#pragma once
// The processor's description of the host's set-up for its DSP host.

#include "MRVAbstractDSP.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The code the DSP host knows a channel type by: the framework's types 1 .. 23
// keep their number, the first four ambisonic channels and the top side pair
// are renumbered, anything else is 0.
int channelTypeCode(juce::AudioChannelSet::ChannelType type);

// The set-up of a processor's main buses at a sample rate and block size.
// A missing bus counts as the disabled set.
MRVAbstractDSP::HostConfig makeHostConfig(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                                          double sampleRate, int maxBlockSize, int wrapperType);
