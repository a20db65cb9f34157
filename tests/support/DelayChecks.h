#pragma once
// Checks of processed audio against its input: how far the output is from the
// input delayed by a latency, and where an impulse's peak lies.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace mrvtest
{
// The largest difference between output and input delayed by latency samples.
inline float deviationFromDelayedInput(const juce::AudioBuffer<float>& input,
                                       const juce::AudioBuffer<float>& output,
                                       int latency)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float expected = i >= latency ? input.getSample(ch, i - latency) : 0.0f;
            worst = std::max(worst, std::abs(output.getSample(ch, i) - expected));
        }
    return worst;
}

inline int peakPosition(const juce::AudioBuffer<float>& buffer, int channel)
{
    int best = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs(buffer.getSample(channel, i)) > std::abs(buffer.getSample(channel, best)))
            best = i;
    return best;
}
} // namespace mrvtest
