/*
 * Copies the input through, or writes silence when there is none.
 */
#include "PassThroughDspHost.h"

#include <algorithm>

void PassThroughDspHost::processBlock(MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output,
                                      unsigned numSamples, bool)
{
    // With no input channels, the output would otherwise keep its old contents.
    if (input.getNumChannels() != 0)
    {
        output.copyFrom(input, numSamples);
        return;
    }
    for (unsigned ch = 0; ch < output.getNumChannels(); ++ch)
        std::fill_n(output.getChannel(ch), numSamples, 0.0f);
}
