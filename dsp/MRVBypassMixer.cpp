/*
 * Works in two steps around the processing of a block: processInput stores the dry signal and
 * advances the switch, then processOutput reads the switch and rewrites the output in place. They
 * must run in that order with the same block length, since the second relies on what the first
 * stored. With a delay line, mDry is only scratch space; without one, it holds the block's dry
 * signal.
 */
#include "MRVBypassMixer.h"

#include "MRVBackend.h"
#include "MRVPlatformOps.h"

#include <algorithm>

MRVBypassMixer::MRVBypassMixer(unsigned numChannels, unsigned blockSize, unsigned latency, const double* sampleRate)
    : mNumChannels(numChannels),
      mLatency(latency),
      mBlockSize(blockSize),
      mDry(numChannels, blockSize),
      mSwitch(blockSize, 0, sampleRate != nullptr ? *sampleRate : 44100.0)
{
    mSwitch.setTime(50.0f);
    mSwitch.mFade.setNow(0.0f);
    mSwitch.mCurrent = mSwitch.mRequested = mSwitch.mPendingState = true;
    if (latency != 0)
        mDelay = std::make_unique<MRVDelay<float>>(numChannels, blockSize, latency);
}

void MRVBypassMixer::processInput(const MRVChannelBuffer<float>& input, unsigned numSamples)
{
    const unsigned n = std::min(numSamples, mBlockSize);
    if (mDelay)
    {
        if (input.getNumChannels() == mNumChannels)
        {
            mDelay->write(input, n);
        }
        else
        {
            // The delay line was built for mNumChannels channels, so the input is adapted to that
            // count first; a mono input lands on each of them.
            mDry.copyFrom(input, n);
            mDelay->write(mDry, n);
        }
    }
    else
    {
        mDry.copyFrom(input, n);
    }
    mSwitch.advance(n);
}

void MRVBypassMixer::processOutput(MRVChannelBuffer<float>& output, unsigned numSamples, unsigned latency)
{
    const unsigned n = std::min(numSamples, mBlockSize);
    if (!mSwitch.isSwitching())
    {
        if (mSwitch.mCurrent)
            return;
        if (mDelay)
            mDelay->read(latency, output, n);
        else
            output.copyFrom(mDry, n);
        return;
    }

    if (mDelay)
        mDelay->read(latency, mDry, n);

    const MRVEasingFloat<float>& fade = mSwitch.mFade;
    const float* t = fade.mBuffer.data();
    const bool towardsDry = mSwitch.mCurrent; // fading from processed to dry
    const unsigned channels = std::min(mDry.getNumChannels(), output.getNumChannels());
    for (unsigned c = 0; c < channels; ++c)
    {
        float* out = output.getChannel(c);
        const float* dry = mDry.getChannel(c);
        // The fade value is the progress towards the target in both directions: at 0.25 on the way
        // to dry, the output becomes a quarter dry and three quarters processed.
        if (fade.isRamping())
        {
            // vCrossfade(a, b, x): a·x + b·(1 − x)
            if (towardsDry)
                vMRV_simd->vCrossfade(dry, out, t, out, n);
            else
                vMRV_simd->vCrossfade(out, dry, t, out, n);
            continue;
        }
        const float held = t[0];
        // A held 0 on the way to dry, or 1 on the way back, leaves the output as it is; the
        // opposite value calls for a plain copy of dry.
        const float keepsOutput = towardsDry ? 0.0f : 1.0f;
        if (held == keepsOutput)
            continue;
        if (held == 1.0f - keepsOutput)
            std::copy_n(dry, n, out);
        else if (towardsDry)
            mrv::dspops::interpolate(out, dry, held, out, n);
        else
            mrv::dspops::interpolate(dry, out, held, out, n);
    }
}

void MRVBypassMixer::reset()
{
    mSwitch.mFade.mJumpNext = true;
    if (mDelay)
        mDelay->clear();
}
