#pragma once
// The output meter's payload: the largest sample magnitude of each channel
// over all the audio since the item before, which is all a level meter draws
// (a magnitude of 1 or more, 0 dBFS, is a clip). The producer folds every
// block into a value of its own and offers that to the ring; while the ring
// is full it folds on and offers the larger value with a later block, so a
// reader that falls behind loses no peak, however short the blocks.
//
// Threads: built with its channel count off the audio thread; fold, copyFrom
// and clear allocate nothing and run on the audio thread; the reader reads a
// delivered item.

#include "MeterData.h"

#include <memory>

namespace SharedMeterTypes
{
class PeakLevels : public MeterData
{
public:
    // At least one channel.
    explicit PeakLevels(unsigned numChannels);
    PeakLevels(const PeakLevels& other);
    PeakLevels& operator=(const PeakLevels&) = delete;

    // Folds n samples of each channel in. A NaN sample makes its channel's
    // peak NaN until clear; channels past this value's count fold into its
    // last, so none is lost.
    void fold(const float* const* channels, unsigned numChannels, unsigned n);
    // Becomes other (channels adapted as in fold).
    void copyFrom(const PeakLevels& other);
    // No audio folded in.
    void clear();

    unsigned getNumChannels() const { return mNumChannels; }
    float getPeak(unsigned channel) const { return mPeaks[channel]; }
    // The largest peak of all channels; NaN when one is NaN.
    float largest() const;

    // Samples per channel folded in since the last clear.
    unsigned numSamples = 0;

private:
    void foldPeak(unsigned channel, float peak);

    unsigned mNumChannels;
    std::unique_ptr<float[]> mPeaks;
};
} // namespace SharedMeterTypes
