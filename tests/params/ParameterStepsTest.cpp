/*
 * Checks how large one step is for a parameter and how values are drawn to those steps. stepRatio
 * picks the step from the row, the step class and the current value; snapToStep rounds a plain
 * value to it; quantiseNormalised does the same for a 0..1 position. Coarse frequencies are the
 * exception in quantiseNormalised, which draws them to the row's snap list.
 */
#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ParameterSteps, RatiosPerClass)
{
    struct Case { int index; StepClass stepClass; float plain; Ratio ratio; };
    // A ratio is numerator over denominator, so {1, 2} is a step of 0.5. The finer Master Mix
    // range excludes its ends: at -10 the normal step is already 5. Frequency steps grow with the
    // digit count: 1 at 500, 10 at 1500, 100 at 15000. Zero and NaN give 1, and 3e38 stops at
    // 10000000.
    const Case cases[] = {
        {5, StepClass::fine, 2, {1, 10}},      {5, StepClass::normal, 2, {1, 2}},     {5, StepClass::coarse, 2, {3, 1}},
        {3, StepClass::fine, 24, {1, 10}},     {3, StepClass::normal, 24, {1, 1}},    {3, StepClass::coarse, 24, {6, 1}},
        {6, StepClass::coarse, 40, {10, 1}},   {18, StepClass::coarse, 40, {25, 1}},  {15, StepClass::coarse, -50, {3, 1}},
        // Master Mix: ten times finer within -10..10.
        {14, StepClass::fine, 5, {1, 10}},     {14, StepClass::normal, 5, {5, 10}},   {14, StepClass::coarse, -5, {10, 10}},
        {14, StepClass::normal, 50, {5, 1}},   {14, StepClass::normal, -10, {5, 1}},
        // Frequencies: three significant digits, also for the coarse class above its own ratio.
        {2, StepClass::fine, 500, {1, 1}},     {2, StepClass::normal, 1500, {10, 1}}, {2, StepClass::fine, 15000, {100, 1}},
        {11, StepClass::coarse, 15000, {100, 1}}, {4, StepClass::coarse, 20, {1, 1}}, {2, StepClass::fine, 0, {1, 1}},
        {2, StepClass::fine, std::numeric_limits<float>::quiet_NaN(), {1, 1}},  {2, StepClass::fine, 3e38f, {10000000, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepRatio(c.index, c.stepClass, c.plain), c.ratio) << c.index << " " << int(c.stepClass) << " " << c.plain;
}

TEST(ParameterSteps, SnapToStep)
{
    struct Case { int index; StepClass stepClass; float in, out; };
    // The value is divided by the step, rounded with ties away from zero, and multiplied back:
    // with a step of 3, -1.4 gives 0 but -1.5 gives -3. Row 14 changes step with the value, so 7.3
    // goes to 7.5 and 13 to 15. Results stay in range: 20 becomes 12 on row 15.
    const Case cases[] = {
        {5, StepClass::normal, 2.3f, 2.5f},  {5, StepClass::coarse, 2.3f, 3.0f},  {5, StepClass::coarse, -1.4f, 0.0f},
        {5, StepClass::coarse, -1.5f, -3.0f}, {14, StepClass::normal, 7.3f, 7.5f}, {14, StepClass::normal, 13.0f, 15.0f},
        {2, StepClass::normal, 1234.0f, 1230.0f}, {11, StepClass::coarse, 23960.0f, 24000.0f}, {15, StepClass::coarse, 20.0f, 12.0f},
        {15, StepClass::fine, std::numeric_limits<float>::quiet_NaN(), -96.0f},
        {15, StepClass::fine, std::numeric_limits<float>::infinity(), 12.0f},
        {15, StepClass::fine, -std::numeric_limits<float>::infinity(), -96.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(snapToStep(c.index, c.stepClass, c.in), c.out) << c.index << " " << c.in;
}

TEST(ParameterSteps, QuantiseNormalised)
{
    // Goes from plain to normalised, quantises, and comes back through the snapping conversion,
    // which removes float noise and makes exact comparison possible.
    const auto plainOf = [](int index, StepClass c, float plain) {
        return normalisedToPlain(index, quantiseNormalised(index, c, convertToNormalised(index, plain)));
    };
    // Distance is measured in Hz: 450 is 50 away from both 400 and 500. On the logarithmic
    // position scale it would lie nearer to 500.
    EXPECT_EQ(plainOf(2, StepClass::coarse, 450), 400.0f); // tie: the lower snap value
    EXPECT_EQ(plainOf(2, StepClass::coarse, 460), 500.0f);
    EXPECT_EQ(plainOf(2, StepClass::coarse, 12), 10.0f);
    EXPECT_EQ(plainOf(11, StepClass::coarse, 23000), 24000.0f);
    EXPECT_EQ(plainOf(2, StepClass::normal, 450), 450.0f);
    EXPECT_EQ(plainOf(5, StepClass::normal, 2.3f), 2.5f);
    EXPECT_FLOAT_EQ(quantiseNormalised(0, StepClass::coarse, 0.7f), 1.0f);
    EXPECT_FALSE(std::signbit(quantiseNormalised(20, StepClass::fine, -0.0f)));
    // Position 0.52 on a range of -15..15 is 0.6; the coarse step of 3 rounds that to 0, which is
    // position 0.5.
    EXPECT_FLOAT_EQ(quantiseNormalised(5, StepClass::coarse, 0.52f), 0.5f);

    EXPECT_FLOAT_EQ(snapNormalisedValue(5, 2, 0.52f), 0.5f);
    // Here the step class is a plain integer. Class 0 works in tenths: 0.5234 is about 0.702,
    // which becomes 0.7, while class 2 above matches the coarse result.
    EXPECT_FLOAT_EQ(snapNormalisedValue(5, 0, 0.5234f), convertToNormalised(5, 0.7f));
    // The message is checked as well as the type, so the exception is caught by hand; FAIL is
    // reached only when the call returns.
    try
    {
        snapNormalisedValue(24, 0, 0.5f);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "array::at");
    }
}
