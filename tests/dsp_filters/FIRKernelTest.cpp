// Kernel record: unit impulse at construction and the tail-trimming rule.

#include "MRVDirectFIR.h"
#include "MRVFIRKernel.h"

#include <gtest/gtest.h>

TEST(FIRKernel, StartsAsUnitImpulseWithFullActiveLength)
{
    MRVFIRKernel k(8);
    EXPECT_EQ(k.mIsIdentity, 1u);
    EXPECT_EQ(k.mCoefficients[0], 1.0);
    for (unsigned i = 1; i < 8; ++i)
        EXPECT_EQ(k.mCoefficients[i], 0.0);
    EXPECT_EQ(k.mActiveLength, 8u);
    EXPECT_EQ(k.mTail, 0u);
    k.stamp();
    EXPECT_GT(k.mTimeStamp, 0.0);
}

TEST(FIRKernel, TrimmingRule)
{
    struct Case
    {
        bool trim;
        double threshold;
        std::vector<double> h;
        unsigned active;
    };
    const Case cases[] = {
        {false, 0.0, {1, 2, 3, 4}, 4},
        {true, 0.0, {1, 2, 3, 4}, 3},          // last coefficient non-zero: length - 1
        {true, 0.0, {1, 2, 3, 0, 0, 0}, 2},    // walks down to index 2
        {true, 0.0, {1, 2, 0, 0, 0, 0}, 1},    // never exceeds
        {true, 0.5, {1, 1, 1, 0.3, 0.3, 0.1}, 3}, // 0.1 + 0.3 + 0.3 first exceeds 0.5 at index 3
        {true, 0.0, {5}, 1},
    };
    for (const Case& c : cases)
    {
        MRVFIRKernel k(static_cast<unsigned>(c.h.size()));
        for (size_t i = 0; i < c.h.size(); ++i)
            k.mCoefficients[i] = c.h[i];
        k.mTrim = c.trim;
        k.mTrimThreshold = c.threshold;
        k.updateActiveLength();
        EXPECT_EQ(k.mActiveLength, c.active) << c.h.size() << " " << c.threshold;
        EXPECT_EQ(k.mTail, c.h.size() - c.active);
    }
}

TEST(FIRKernel, DirectFIRRecordSizes)
{
    MRVDirectFIR fir(2, 64, 256);
    EXPECT_EQ(fir.mKernel->mLength, 256u);
    EXPECT_EQ(fir.mKernel->mIsIdentity, 1u);
    EXPECT_EQ(fir.mHistory->getNumChannels(), 2u);
    EXPECT_EQ(fir.mHistory->getNumSamples(), 320u);
    EXPECT_EQ(fir.mScratch.size(), 320u);
    EXPECT_EQ(fir.mBlockSize, 64);
}
