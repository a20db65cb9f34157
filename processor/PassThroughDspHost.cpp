#include "PassThroughDspHost.h"

void PassThroughDspHost::processBlock(MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output,
                                      unsigned numSamples, bool)
{
    if (input.getNumChannels() == 0)
        output.clear(numSamples);
    else
        output.copyFrom(input, numSamples);
}
