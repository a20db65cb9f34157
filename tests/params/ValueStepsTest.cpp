/*
 * Checks how a parameter value moves by one step, up or down, in the fine, normal and coarse
 * classes. fineStepFrom yields the step size together with the new value, while nextValueUp and
 * nextValueDown yield the value and can wrap at the range ends. The tables concentrate on places
 * where the step size changes, on range ends and on values off the grid. Zero and NaN get checks
 * of their own, since an ordinary comparison does not tell enough about them.
 */
#include "ParameterIndex.h"
#include "ValueSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ParameterIndex;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr StepClass fine = StepClass::fine, normal = StepClass::normal, coarse = StepClass::coarse;
} // namespace

TEST(ValueSteps, FineStepFromEntersTheFinerDecade)
{
    // The ratio is the step size as a fraction: {1, 10} is 0.1, so one step down from 10 ends at
    // 9.9.
    struct Case { int index; bool up; float from; Ratio ratio; float to; };
    // On a boundary the direction decides the step size. Up from 1000 Hz the step is 10, giving
    // 1010; down from 1000 Hz it is 1, giving 999, because the values below belong to the finer
    // decade. At a range end the ratio is still reported although the value stays. The start 0.04
    // snaps to 0 first and so ends at 0.1, not 0.14.
    const Case cases[] = {
        {bassFreq, true, 980, {1, 1}, 981},       {bassFreq, true, 1000, {10, 1}, 1010},
        {bassFreq, false, 1000, {1, 1}, 999},     {trebleFreq, false, 10000, {10, 1}, 9990},
        {masterMix, false, 10, {1, 10}, 9.9f},    {masterMix, true, 9.9f, {1, 10}, 10},
        {masterMix, true, -10, {1, 10}, -9.9f},   {bassGain, true, 0, {1, 10}, 0.1f},
        // At the range ends the value stays there.
        {bassGain, true, 15, {1, 10}, 15},        {bassGain, false, -15, {1, 10}, -15},
        {highCutFreq, true, 24000, {100, 1}, 24000},
        // An off-grid start is snapped before it moves.
        {bassGain, true, 0.04f, {1, 10}, 0.1f},
    };
    for (const Case& c : cases)
    {
        const FineStep step = fineStepFrom(c.index, c.up, c.from);
        EXPECT_EQ(step.ratio, c.ratio) << c.index << (c.up ? " up from " : " down from ") << c.from;
        // EXPECT_FLOAT_EQ allows a few units in the last place, needed because values such as 9.9
        // have no exact float.
        EXPECT_FLOAT_EQ(step.value, c.to) << c.index << (c.up ? " up from " : " down from ") << c.from;
    }
}

TEST(ValueSteps, NextValueInEachClass)
{
    struct Case { int index; StepClass c; bool up; float from, to; };
    // Off the grid, a step goes to the next grid value in its direction and adds no full step: 0.2
    // dB up in the normal class gives 0.5, not 0.7, and 230 Hz in the coarse class goes to 250 or
    // 200. From 20 kHz the high cut's coarse step ends at its maximum of 24000.
    const Case cases[] = {
        // Frequencies: 1 Hz below 1 kHz, 10 Hz from 1 kHz, 100 Hz from 10 kHz.
        {bassFreq, normal, true, 980, 981},      {bassFreq, normal, true, 1000, 1010},
        {bassFreq, normal, false, 1000, 999},    {trebleFreq, normal, true, 10000, 10100},
        {trebleFreq, fine, false, 10000, 9990},
        // Coarse frequency steps follow the third-octave list.
        {bassFreq, coarse, true, 200, 250},      {bassFreq, coarse, true, 230, 250},
        {bassFreq, coarse, false, 230, 200},     {bassFreq, coarse, false, 200, 160},
        {bassFreq, coarse, true, 2000, 2000},    {bassFreq, coarse, false, 20, 20},
        {highCutFreq, coarse, true, 20000, 24000},
        // Master Mix: 0.5 % steps within -10..10 %.
        {masterMix, normal, false, 10, 9.5f},    {masterMix, normal, false, 20, 15},
        {masterMix, normal, true, 9.5f, 10},     {masterMix, normal, true, -10, -9.5f},
        {masterMix, fine, false, 10, 9.9f},
        // Gains from 0 dB: 0.1, 0.5 and 3 dB.
        {bassGain, fine, true, 0, 0.1f},         {bassGain, normal, true, 0, 0.5f},
        {bassGain, coarse, true, 0, 3},          {bassGain, coarse, false, 0, -3},
        {masterGain, coarse, true, 0, 3},
        // An off-grid value goes to the class grid in the direction asked.
        {bassGain, normal, true, 0.2f, 0.5f},    {bassGain, normal, false, 0.3f, 0},
        {bassSlope, coarse, true, 13, 20},       {linearPhase, coarse, true, 0, 25},
        // Choices: one value per step.
        {processingMode, normal, true, 2, 3},    {processingMode, coarse, false, 2, 1},
    };
    for (const Case& c : cases)
    {
        const float v = c.up ? nextValueUp(c.index, c.c, c.from, false) : nextValueDown(c.index, c.c, c.from, false);
        EXPECT_FLOAT_EQ(v, c.to) << c.index << " class " << int(c.c) << (c.up ? " up from " : " down from ") << c.from;
    }
}

TEST(ValueSteps, RangeEndsWrapOnlyWhenAsked)
{
    struct Case { int index; bool up; float from; bool wrap; float to; };
    // With wrapping, a step beyond one end lands on the other: processingMode goes from 4 up to 0
    // and from 0 down to 4. A switch with two values therefore toggles in either direction.
    const Case cases[] = {
        {processingMode, true, 4, false, 4},  {processingMode, true, 4, true, 0},
        {processingMode, false, 0, false, 0}, {processingMode, false, 0, true, 4},
        {hqMode, true, 1, true, 0},           {hqMode, false, 0, true, 1},
        {masterOnOff, true, 1, false, 1},     {bassGain, true, 15, false, 15},
        {bassGain, false, -15, false, -15},   {lowCutFreq, true, 20000, false, 20000},
        // Wrap only acts at the ends.
        {processingMode, true, 3, true, 4},
    };
    for (const Case& c : cases)
    {
        const float v = c.up ? nextValueUp(c.index, StepClass::normal, c.from, c.wrap)
                             : nextValueDown(c.index, StepClass::normal, c.from, c.wrap);
        EXPECT_FLOAT_EQ(v, c.to) << c.index << (c.up ? " up from " : " down from ") << c.from << " wrap " << c.wrap;
    }
}

TEST(ValueSteps, NeverNegativeZeroAndNaNStays)
{
    // Stepping down onto zero from above and up onto zero from below.
    for (StepClass c : {fine, normal})
    {
        // signbit is needed because -0.0 == 0.0 is true, so a comparison of values would let a
        // negative zero through. Each start lies one step of its class away from zero: 0.1 or 0.5
        // here, and 1 for masterAir in the normal class.
        EXPECT_FALSE(std::signbit(nextValueDown(bassGain, c, c == fine ? 0.1f : 0.5f, false)));
        EXPECT_FALSE(std::signbit(nextValueUp(bassGain, c, c == fine ? -0.1f : -0.5f, false)));
        EXPECT_FALSE(std::signbit(nextValueDown(masterMix, c, c == fine ? 0.1f : 0.5f, false)));
        EXPECT_FALSE(std::signbit(nextValueUp(masterAir, c, c == fine ? -0.1f : -1.0f, false)));
    }
    EXPECT_FALSE(std::signbit(nextValueDown(bassGain, coarse, 3, false)));
    EXPECT_FALSE(std::signbit(fineStepFrom(bassGain, true, -0.1f).value));
    // NaN is unequal even to itself, so isnan has to do the check.
    EXPECT_TRUE(std::isnan(nextValueUp(bassGain, normal, notANumber, false)));
    EXPECT_TRUE(std::isnan(nextValueDown(bassGain, normal, notANumber, false)));
}
