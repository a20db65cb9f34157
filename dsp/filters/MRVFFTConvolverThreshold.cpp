#include "MRVFFTConvolverThreshold.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// Nearest integer, halves away from zero, as a 64-bit integer of which the low
// 32 bits are kept. A value without a 64-bit representation (infinite, NaN or
// out of range) becomes the integer-indefinite value, whose low bits are 0.
template <typename T>
int32_t lowBitsOfRounded(T v)
{
    constexpr T kLimit = T(9.2233720368547758e18);
    int64_t rounded = std::numeric_limits<int64_t>::min();
    if (std::isfinite(v) && v > -kLimit && v < kLimit)
        rounded = static_cast<int64_t>(std::round(v));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(rounded)));
}
} // namespace

int32_t fftConvolverThresholdDouble(unsigned halfFrame, unsigned kernelLength)
{
    const double b = static_cast<double>(halfFrame);
    const double lnB = std::log(b);
    const double v = 2.0 * 8.0 * (1.0 - 2.0 * b) * lnB / (8.0 * lnB - static_cast<double>(kernelLength) * 0.6931471824645996);
    return lowBitsOfRounded(v);
}

int32_t fftConvolverThresholdFloat(unsigned halfFrame, unsigned kernelLength)
{
    const float b = static_cast<float>(halfFrame);
    const float lnB = std::log(b);
    const float v = 1.33f * 8.0f * (1.0f - 2.0f * b) * lnB / (8.0f * lnB - static_cast<float>(kernelLength) * 0.6931472f);
    return lowBitsOfRounded(v);
}
