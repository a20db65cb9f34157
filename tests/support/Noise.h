#pragma once
// Repeatable white noise for tests and benchmarks: the same seed gives the
// same samples on every machine and standard library (a 32-bit linear
// congruential generator, unlike std::uniform_real_distribution). Samples are
// uniform in [-0.5, 0.5) on a grid of 2^-24. Plain values, any thread.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mrvtest
{
class Noise
{
public:
    explicit Noise(uint32_t seed) : mState(seed) {}

    // The next sample; consecutive calls continue one sequence.
    template <class T = float>
    T next()
    {
        mState = mState * 1664525u + 1013904223u;
        return T(mState >> 8) / T(1 << 24) - T(0.5);
    }

    template <class T>
    void fill(T* samples, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            samples[i] = next<T>();
    }

private:
    uint32_t mState;
};

// length samples of the sequence that starts at seed.
template <class T = float>
std::vector<T> noise(size_t length, uint32_t seed)
{
    std::vector<T> samples(length);
    Noise(seed).fill(samples.data(), length);
    return samples;
}

// noise(length, seed) fading exponentially to e^-6 of its level at the end:
// a convolution kernel whose tail stays dense and far above any skip threshold.
inline std::vector<double> decayingNoise(size_t length, uint32_t seed)
{
    std::vector<double> samples = noise<double>(length, seed);
    for (size_t k = 0; k < length; ++k)
        samples[k] *= std::exp(-6.0 * double(k) / double(length));
    return samples;
}
} // namespace mrvtest
