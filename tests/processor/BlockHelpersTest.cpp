/*
 * Checks three helpers that do not depend on each other: the code for a play head's frame rate,
 * the running mean of the CPU load, and the choice of a parameter's default in plain units.
 */
#include "CPUUsage.h"
#include "HostTransport.h"
#include "ParameterDefaults.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(FrameRateCode, TableOfRatesAndFlags)
{
    using FR = juce::AudioPlayHead::FrameRate;
    struct Case
    {
        int base;
        bool drop, pullDown;
        int code;
    };
    // Drop without pull-down makes no difference at 24, where both rows give 2. A base rate
    // without a code, such as 29 or 0, gives 0.
    const Case cases[] = {
        {24, false, true, 1},   {24, false, false, 2},  {24, true, false, 2},    {25, true, true, 3},
        {30, false, true, 4},   {30, true, true, 5},    {30, false, false, 6},   {30, true, false, 7},
        {48, false, true, 8},   {48, true, false, 9},   {50, true, true, 10},    {60, false, true, 11},
        {60, true, true, 12},   {60, false, false, 13}, {60, true, false, 14},   {100, true, true, 15},
        {120, false, true, 16}, {120, true, true, 17},  {120, false, false, 18}, {120, true, false, 19},
        {29, false, false, 0},  {0, false, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameRateCode(FR().withBaseRate(c.base).withDrop(c.drop).withPullDown(c.pullDown)), c.code)
            << c.base << (c.drop ? " drop" : "") << (c.pullDown ? " pull-down" : "");
}

TEST(CPUUsage, WelfordMeanRestartsAfterMinusOne)
{
    CPUUsage usage;
    usage.enabled = true;
    for (const double p : {10.0, 20.0, 30.0})
        usage.add(p);
    // The mean is 20 and the squared deviations are 100 + 0 + 100, so m2 is their sum, not yet
    // divided by the count.
    EXPECT_FLOAT_EQ(usage.load.load(), 20.0f);
    EXPECT_DOUBLE_EQ(usage.m2, 200.0);

    usage.load = -1.0f; // measuring switched off and on: the next block restarts
    usage.begin();
    EXPECT_EQ(usage.count, 0u);
    EXPECT_TRUE(usage.measuring);
    // The measured load depends on the machine, so only its sign is checked.
    usage.end(48000.0, 480);
    EXPECT_EQ(usage.count, 1u);
    EXPECT_FALSE(usage.measuring);
    EXPECT_GE(usage.load.load(), 0.0f);

    CPUUsage off;
    off.begin();
    EXPECT_FALSE(off.measuring);
}

// The range is -15 to 15, so 0.75 gives 0.75 * 30 - 15 = 7.5. Stored values outside 0 to 1 end at
// the nearer limit; NaN has no nearer limit and gets the table default, like a missing value.
TEST(ParameterDefaults, StoredValueConvertedAndClampedElseTableDefault)
{
    constexpr int bassGain = 5;
    const auto& spec = parameterSpec(bassGain);
    EXPECT_EQ(parameterDefaultPlain(bassGain, std::nullopt), spec.defaultValue);
    EXPECT_FLOAT_EQ(parameterDefaultPlain(bassGain, 1.0f), 15.0f);
    EXPECT_FLOAT_EQ(parameterDefaultPlain(bassGain, 0.75f), 7.5f);
    EXPECT_EQ(parameterDefaultPlain(bassGain, 1.5f), spec.maxValue);
    EXPECT_EQ(parameterDefaultPlain(bassGain, -0.5f), spec.minValue);
    EXPECT_EQ(parameterDefaultPlain(bassGain, std::numeric_limits<float>::quiet_NaN()), spec.defaultValue);
}
} // namespace
