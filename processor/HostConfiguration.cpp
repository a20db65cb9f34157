/*
 * Translates JUCE's channel sets and types into the numbers of the DSP host's set-up record, which
 * prepareToPlay() also compares to see whether anything changed.
 */
#include "HostConfiguration.h"

#include "ChannelLayouts.h"

int channelTypeCode(juce::AudioChannelSet::ChannelType type)
{
    const int number = int(type);
    if (number >= 1 && number <= 23)
        return number;
    // The framework's 24 to 29 are a permutation of the same numbers here, so passing one through
    // unchanged would name another channel.
    switch (number)
    {
    case 24: return 26; // ambisonic ACN 0
    case 25: return 28; // ambisonic ACN 1
    case 26: return 29; // ambisonic ACN 2
    case 27: return 27; // ambisonic ACN 3
    case 28: return 24; // top side left
    case 29: return 25; // top side right
    default: return 0;
    }
}

MRVAbstractDSP::HostConfig makeHostConfig(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                                          double sampleRate, int maxBlockSize, int wrapperType)
{
    MRVAbstractDSP::HostConfig config;
    config.maxBlockSize = maxBlockSize;
    config.sampleRate = sampleRate;
    config.numInputChannels = input.size();
    config.numOutputChannels = output.size();
    config.numAuxInputChannels = 0;
    config.inputLayout = layoutIndexForChannelSet(input);
    config.outputLayout = layoutIndexForChannelSet(output);
    config.auxLayout = -1;
    // Only the input's channel types are listed, one code per channel in the set's own order.
    for (const auto type : input.getChannelTypes())
        config.channelTypes.push_back(channelTypeCode(type));
    config.pluginFormat = wrapperType >= 1 && wrapperType <= 8 ? wrapperType : 0;
    return config;
}
