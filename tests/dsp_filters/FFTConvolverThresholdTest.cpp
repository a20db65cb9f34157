// The direct/FFT switch point of the block convolver, reproduced exactly.

#include "MRVFFTConvolverThreshold.h"

#include <gtest/gtest.h>

namespace
{
// Frame half size for a convolver built for its kernel length: the smallest
// power of two not below the kernel length.
unsigned halfFrameFor(unsigned kernelLength)
{
    unsigned b = 1;
    while (b < kernelLength)
        b *= 2;
    return b;
}

struct Case
{
    unsigned kernelLength;
    int32_t doubleThreshold, floatThreshold;
};
} // namespace

TEST(FFTConvolverThreshold, ReproducesTheSwitchPoints)
{
    const Case cases[] = {{64, 762, 507},  {128, 397, 264},  {256, 341, 227},
                          {512, 335, 223}, {1024, 347, 231}, {2048, 368, 245}};
    for (const Case& c : cases)
    {
        const unsigned b = halfFrameFor(c.kernelLength);
        EXPECT_EQ(fftConvolverThresholdDouble(b, c.kernelLength), c.doubleThreshold) << c.kernelLength;
        EXPECT_EQ(fftConvolverThresholdFloat(b, c.kernelLength), c.floatThreshold) << c.kernelLength;
        EXPECT_TRUE(fftConvolverUsesDirect(c.doubleThreshold - 1, c.doubleThreshold));
        EXPECT_FALSE(fftConvolverUsesDirect(c.doubleThreshold, c.doubleThreshold));
    }
}

TEST(FFTConvolverThreshold, NegativeThresholdsAlwaysUseDirectForm)
{
    EXPECT_LT(fftConvolverThresholdDouble(16, 16), 0);
    EXPECT_LT(fftConvolverThresholdFloat(16, 16), 0);
    // K = 48 in a 128-point frame: the model's denominator nearly vanishes.
    const int32_t t = fftConvolverThresholdDouble(64, 48);
    EXPECT_LT(t, 0);
    for (unsigned n : {1u, 1000u, 1u << 20})
        EXPECT_TRUE(fftConvolverUsesDirect(n, t));
}
