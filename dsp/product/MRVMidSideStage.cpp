/*
 * Converts a stereo block in place to mid and side before the processing between its two calls,
 * and back to left and right after it. encode advances both smoothers and decode reuses the same
 * ramp, so encode comes first in each block. Each tests isActive for itself, so setOn belongs
 * between blocks, not between the two calls.
 */
#include "MRVMidSideStage.h"

#include "MRVBackend.h"

MRVMidSideStage::MRVMidSideStage(const MRVAudioContext& context)
    : mScratch(context.blockSize, true), mAmount(context), mSideGain(context), mWork(2, context.blockSize)
{
    mAmount.mRange = 1.0f;
    mAmount.mMaxStep = float(10.0 / context.sampleRate); // 100 ms
    mAmount.mJumpNext = true;
    mAmount.setNow(0.0f);
    mSideGain.mRange = 1.0f;
    mSideGain.mMaxStep = float(6.666666666666667 / context.sampleRate); // 150 ms
    mSideGain.mJumpNext = true;
    mSideGain.setTarget(0.5f, 0.25f);
}

void MRVMidSideStage::setOn(bool on)
{
    mOn = on;
    mAmount.setTarget(on ? 1.0f : 0.0f, 0.25f);
}

void MRVMidSideStage::encode(float* const* block, unsigned numChannels, unsigned n)
{
    // Advancing comes before the early return, so a switch fade also runs out during blocks that
    // are not stereo.
    mAmount.advance(n);
    mSideGain.advance(n);
    if (numChannels != 2 || !isActive())
        return;
    float* mid = mWork.getChannel(0);
    float* side = mWork.getChannel(1);
    vMRV_simd->vAdd(block[0], block[1], mid, n);
    vMRV_simd->vsMul(mid, 0.5f, mid, n);
    vMRV_simd->vSub(block[0], block[1], side, n);
    if (mSideGain.isRamping())
        vMRV_simd->vMul(mSideGain.mBuffer.data(), side, n);
    else if (mSideGain.mCurrent != 1.0f)
        vMRV_simd->vsMul(side, mSideGain.mCurrent, side, n);
    mAmount.crossfadeTwoStage(mScratch.data(), mid, block[0], block[0], n);
    mAmount.crossfadeTwoStage(mScratch.data(), side, block[1], block[1], n);
}

void MRVMidSideStage::decode(float* const* block, unsigned numChannels, unsigned n)
{
    if (numChannels != 2 || !isActive())
        return;
    // Both results need both inputs, so they are built in mWork before block is overwritten: mid
    // 0.75 and side 0.25 give 1.0 and 0.5.
    float* left = mWork.getChannel(0);
    float* right = mWork.getChannel(1);
    vMRV_simd->vAdd(block[0], block[1], left, n);
    vMRV_simd->vSub(block[0], block[1], right, n);
    mAmount.crossfadeTwoStage(mScratch.data(), left, block[0], block[0], n);
    mAmount.crossfadeTwoStage(mScratch.data(), right, block[1], block[1], n);
}
