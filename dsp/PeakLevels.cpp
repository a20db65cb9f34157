/*
 * Reduces blocks of audio to one held magnitude per channel. Both fold() and copyFrom() go through
 * foldPeak(), which keeps the larger value, lets NaN stick and maps surplus channels to the last
 * one.
 */
#include "PeakLevels.h"

#include "Accelerate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SharedMeterTypes
{
PeakLevels::PeakLevels(unsigned numChannels)
    : mNumChannels(std::max(numChannels, 1u)), mPeaks(new float[mNumChannels]())
{
}

PeakLevels::PeakLevels(const PeakLevels& other) : PeakLevels(other.mNumChannels) { copyFrom(other); }

void PeakLevels::foldPeak(unsigned channel, float peak)
{
    float& kept = mPeaks[std::min(channel, mNumChannels - 1)];
    // Once kept is NaN, no number compares greater, so it stays until clear().
    if (std::isnan(peak) || peak > kept)
        kept = std::isnan(kept) ? kept : peak;
}

void PeakLevels::fold(const float* const* channels, unsigned numChannels, unsigned n)
{
    if (n == 0)
        return;
    for (unsigned c = 0; c < numChannels; ++c)
    {
        float peak = 0, sum = 0;
        vDSP_maxmgv(channels[c], 1, &peak, n);
        // The peak search passes over NaN; the sum does not (nor over +inf with -inf).
        vDSP_sve(channels[c], 1, &sum, n);
        foldPeak(c, std::isnan(sum) ? std::numeric_limits<float>::quiet_NaN() : peak);
    }
    numSamples += n;
}

void PeakLevels::copyFrom(const PeakLevels& other)
{
    clear();
    // Three peaks 0.2, 0.5, 0.9 copied into two channels become 0.2 and 0.9.
    for (unsigned c = 0; c < other.mNumChannels; ++c)
        foldPeak(c, other.mPeaks[c]);
    numSamples = other.numSamples;
}

void PeakLevels::clear()
{
    std::fill_n(mPeaks.get(), mNumChannels, 0.0f);
    numSamples = 0;
}

float PeakLevels::largest() const
{
    float peak = 0;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        // std::max would drop a NaN in its second argument, so it is returned here.
        if (std::isnan(mPeaks[c]))
            return mPeaks[c];
        peak = std::max(peak, mPeaks[c]);
    }
    return peak;
}
} // namespace SharedMeterTypes
