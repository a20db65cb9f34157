/*
 * Builds one filter per channel and keeps their designs equal: channel 0 computes the coefficients
 * and the others receive copies, so the design is worked out once whatever the channel count.
 */
#include "MRVBiquadM.h"

#include <algorithm>

MRVBiquadM::MRVBiquadM(const MRVAudioContext& context) : MRVAudioBaseM(context)
{
    const MRVAudioContext own{context.blockSize, context.sampleRate, ownRegistry(), context.numChannels};
    mFilters.reserve(context.numChannels);
    for (unsigned c = 0; c < context.numChannels; ++c)
        mFilters.push_back(std::make_unique<MRVBiquad<double>>(own, kMaxSections, true));
}

void MRVBiquadM::design(unsigned type, double frequency, unsigned order)
{
    if (mFilters.empty())
        return;
    MRVBiquad<double>& first = *mFilters[0];
    first.design(type, frequency, 0.0, 0.7071067811865476, double(order));
    for (unsigned c = 1; c < mFilters.size(); ++c)
    {
        MRVBiquad<double>& other = *mFilters[c];
        // Coefficients and section count must travel together, and the flag marks the copy as new
        // for that channel's filter.
        std::copy_n(first.mPending.data(), first.mPending.size(), other.mPending.data());
        other.mNumSections = first.mNumSections;
        other.mCoefficientsChanged = true;
    }
}
