#pragma once
// The chain's switchable mid/side matrix for two channels: encodes L/R into
// mid = (L + R) / 2 and side = (L − R) / 2 and decodes back with mid ± side.
// Switching on or off crossfades over 100 ms (the old signal fades out over
// the first half, the new one in over the second).

#include "MRVArray.h"
#include "MRVChannelBuffer.h"
#include "MRVEasingFloat.h"

class MRVMidSideStage
{
public:
    // context: the chain's (its registry resets both smoothers).
    MRVMidSideStage(const MRVAudioContext& context);

    void setOn(bool on);
    // Advances the smoothers; with a two-channel block, encodes while on or ramping.
    void encode(float* const* block, unsigned numChannels, unsigned numSamples);
    // Decodes while on or ramping (the smoothers were advanced by encode).
    void decode(float* const* block, unsigned numChannels, unsigned numSamples);

    bool isActive() const { return mOn || mAmount.isRamping(); }

    bool mOn = false;
    MRVArray<float> mScratch;
    MRVEasingFloat<float> mAmount;   // 0 = left/right, 1 = mid/side
    MRVEasingFloat<float> mSideGain; // 0.5
    MRVChannelBuffer<float> mWork;
};
