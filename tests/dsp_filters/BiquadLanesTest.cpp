// The four-lane biquad cascade against the active back-end's own cascade, on
// every back-end this processor runs: samples and delays bit for bit, for
// lanes of equal and of different section counts and for blocks that end in a
// partial group of samples; delays of a lane's inactive sections untouched.
#include "BackendFixtures.h"
#include "MRVBiquadCascade.h"
#include "MRVBiquadLanes.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
using BiquadLanes = mrvtest::OnEveryBackend;

constexpr double kUntouched = 7.0;

// Five coefficients per section (b0, b1, b2, a1, a2), stable and distinct per lane and section.
std::vector<double> sections(unsigned count, uint32_t seed)
{
    mrvtest::Noise noise(seed);
    std::vector<double> c;
    for (unsigned s = 0; s < count; ++s)
    {
        const double r = 0.55 + 0.8 * noise.next<double>() * 0.5, angle = 1.0 + noise.next<double>();
        c.insert(c.end(), {0.3 + noise.next<double>(), noise.next<double>(), 0.2 + noise.next<double>(),
                           -2.0 * r * std::cos(angle), r * r});
    }
    return c;
}
} // namespace

TEST_P(BiquadLanes, MatchTheBackendCascadeBitForBit)
{
    EXPECT_EQ(MRVBiquadLanes::backendFuses(), GetParam().fused);

    const std::array<unsigned, 4> counts[] = {{4, 4, 4, 4}, {1, 2, 1, 2}, {4, 3, 4, 3}, {2, 1, 3, 4}, {1, 1, 1, 1}};
    for (const auto& count : counts)
        for (unsigned n : {0u, 1u, 3u, 4u, 5u, 61u, 512u})
        {
            SCOPED_TRACE(testing::Message() << "sections " << count[0] << count[1] << count[2] << count[3]
                                            << ", n " << n);
            std::vector<vMRV_biquad::Vectorized<double>> reference;
            reference.reserve(4);
            std::array<vMRV_biquad::Biquad<double>, 4> lanesState{
                vMRV_biquad::Biquad<double>(4), vMRV_biquad::Biquad<double>(4), vMRV_biquad::Biquad<double>(4),
                vMRV_biquad::Biquad<double>(4)};
            std::array<std::vector<double>, 4> expected, actual;
            MRVBiquadLane lanes[4];
            for (unsigned l = 0; l < 4; ++l)
            {
                std::vector<double> c = sections(count[l], 10 + l);
                reference.emplace_back(4);
                reference[l].setCoefficients(count[l], c.data());
                lanesState[l].setCoefficients(count[l], c.data());
                // Both start from the same non-zero state, as after earlier blocks.
                const std::vector<double> start = mrvtest::noise<double>(8, 20 + l);
                for (unsigned d = 0; d < 8; ++d)
                    reference[l].mDelays[d] = lanesState[l].mDelays[d] = d < 2 * count[l] ? start[d] : kUntouched;
                expected[l] = actual[l] = mrvtest::noise<double>(n, 30 + l / 2); // lanes pair up on one channel
                reference[l].process(expected[l].data(), n);
                lanes[l] = {actual[l].data(), lanesState[l].mCoefficients.data(), lanesState[l].mDelays.data(),
                            count[l]};
            }
            MRVBiquadLanes::process(lanes, n, MRVBiquadLanes::backendFuses());
            for (unsigned l = 0; l < 4; ++l)
            {
                EXPECT_EQ(std::memcmp(expected[l].data(), actual[l].data(), n * sizeof(double)), 0) << "lane " << l;
                EXPECT_EQ(std::memcmp(reference[l].mDelays.data(), lanesState[l].mDelays.data(), 8 * sizeof(double)), 0)
                    << "lane " << l;
            }
        }
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(BiquadLanes);
