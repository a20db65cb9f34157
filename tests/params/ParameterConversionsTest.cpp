/*
 * Checks the maps between normalised 0..1 positions and plain parameter values, and the snapping
 * of plain values to each parameter's grid. convertToPlain and convertToNormalised are the bare
 * curves, while normalisedToPlain also snaps, so exact comparisons are used mainly for snapped
 * results and tolerances for the curves. An independent double-precision formula covers the whole
 * range, and listed cases cover rounding, clamping and odd input. The plain integers are row
 * indices of the parameter tables.
 */
#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Closed forms in double precision, an independent reference for the float maps.
double referencePlain(int index, double n)
{
    // The frequency rows follow min * (max / min)^n, so equal travel gives equal ratios: row 2
    // spans 10 to 20000, and halfway is 10 * sqrt(2000), about 447.21.
    switch (index)
    {
    case 2: return 10.0 * std::pow(2000.0, n);
    case 4: return 20.0 * std::pow(100.0, n);
    case 7: return 200.0 * std::pow(100.0, n);
    case 11: return 10.0 * std::pow(2400.0, n);
    case 15:
    {
        // k is about 3.981. At n = 1 the inner product is about 1, leaving 20 * log10(k) = 12; at
        // n = 0 it is about 0.044, which gives about -96.
        const double k = std::pow(10.0, 0.6);
        return 20.0 * std::log10(k * std::pow((n + 0.046039365) * 0.955987, k));
    }
    default:
    {
        // Other rows are linear between their table limits: row 16 spans 0..4, so 0.75 gives 3.
        const ParameterSpec& p = parameterTable[size_t(index)];
        return p.minValue + n * (double(p.maxValue) - p.minValue);
    }
    }
}
} // namespace

TEST(ParameterConversions, MatchClosedFormsAcrossTheRange)
{
    for (int i = 0; i < numParameters; ++i)
    {
        for (int k = 0; k <= 100; ++k)
        {
            const double n = k / 100.0;
            const double ref = referencePlain(i, n);
            // The tolerance is relative above 1 and absolute below, so 20000 may be off by 0.4.
            // Row 15 gets extra room at its lower end, where the logarithm is steep: moving n by
            // 1e-6 there shifts the result by about 0.00075.
            const double tolerance = 2e-5 * std::max(1.0, std::fabs(ref)) + (i == 15 && k == 0 ? 1e-3 : 0.0);
            EXPECT_NEAR(convertToPlain(i, float(n)), ref, tolerance) << i << " at " << n;
        }
    }
}

TEST(ParameterConversions, PublishedValues)
{
    EXPECT_NEAR(convertToPlain(2, 0.5f), 447.21f, 0.01f);
    // The same position as above, but snapped to three significant digits: 447.21 becomes 447.
    EXPECT_EQ(normalisedToPlain(2, 0.5f), 447.0f);
    EXPECT_NEAR(convertToNormalised(15, 0.0f), 0.69328f, 1e-5f);
    EXPECT_NEAR(convertToNormalised(15, 12.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(convertToPlain(15, 0.0f), -95.99999f, 1e-4f);
    EXPECT_EQ(normalisedToPlain(15, 0.0f), -96.0f);
    EXPECT_EQ(normalisedToPlain(15, 1.0f), 12.0f);
    EXPECT_EQ(convertToPlain(16, 0.75f), 3.0f);
    EXPECT_EQ(convertToNormalised(16, 3.0f), 0.75f);
    EXPECT_EQ(convertToNormalised(6, 50.0f), 0.5f);
}

TEST(ParameterConversions, SwitchesPassValuesThrough)
{
    for (int i : {0, 1, 10, 17, 19, 20, 21})
        for (float v : {0.0f, 0.25f, 1.0f, -3.0f})
        {
            // These rows span 0..1, so both maps are the identity. The -3 shows that the bare
            // conversions do not clamp.
            EXPECT_EQ(convertToPlain(i, v), v);
            EXPECT_EQ(convertToNormalised(i, v), v);
        }
}

TEST(ParameterConversions, SnappingCases)
{
    struct Case { int index; float in, out; };
    // Ties round away from zero (0.05 to 0.1, -0.05 to -0.1) and results are held to the range
    // (-100 to -96). Row 14 uses tenths below ten and whole numbers above, so 5.25 gives 5.3 but
    // 12.5 gives 13. Frequencies keep three significant digits: 1235 gives 1240.
    const Case cases[] = {
        {15, -100.0f, -96.0f}, {15, 0.05f, 0.1f},   {15, -0.05f, -0.1f},  {15, 0.04f, 0.0f},
        {14, 5.25f, 5.3f},     {14, 12.5f, 13.0f},  {14, -5.25f, -5.3f},  {14, 9.96f, 10.0f},
        {11, 23999.0f, 24000.0f}, {11, 30000.0f, 24000.0f}, {2, 999.4f, 999.0f}, {2, 1234.5f, 1230.0f},
        {2, 12345.0f, 12300.0f}, {2, 1235.0f, 1240.0f}, {2, 5.0f, 10.0f},   {4, 19.6f, 20.0f},
        {3, 24.04f, 24.0f},    {3, 24.05f, 24.1f},  {16, 2.5f, 3.0f},      {16, 2.49f, 2.0f},
        {0, 0.5f, 1.0f},       {0, 0.49f, 0.0f},    {22, -30.05f, -30.0f}, {13, -0.5f, -1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(snapParameterValue(c.index, c.in), c.out) << c.index << " " << c.in;
}

TEST(ParameterConversions, SnappingNeverGivesNegativeZero)
{
    // Checked by sign bit because -0.0 == 0.0 is true. Rounding -0.01 to a grid of tenths yields a
    // zero that could keep the minus sign and print as "-0.0".
    EXPECT_FALSE(std::signbit(snapParameterValue(5, -0.0f)));
    EXPECT_FALSE(std::signbit(snapParameterValue(5, -0.01f)));
    EXPECT_FALSE(std::signbit(snapParameterValue(14, -0.04f)));
}

TEST(ParameterConversions, NonFiniteValuesSnapToTheRangeEnds)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const DspParameterInfo& d : dspParameterTable)
    {
        // NaN fails every ordered comparison, so a clamp needs a defined outcome for it: the
        // minimum.
        EXPECT_EQ(snapParameterValue(d.index, nan), d.minValue);
        EXPECT_EQ(snapParameterValue(d.index, inf), d.maxValue);
        EXPECT_EQ(snapParameterValue(d.index, -inf), d.minValue);
        // Finite, but multiplying it by ten, as rounding to tenths may do, overflows a float to
        // infinity; the range end must still come out.
        EXPECT_EQ(snapParameterValue(d.index, 3e38f), d.maxValue);
        EXPECT_EQ(snapParameterValue(d.index, -3e38f), d.minValue);
        EXPECT_EQ(normalisedToPlain(d.index, nan), d.minValue);
    }
}

TEST(ParameterConversions, RangeEndsAndGridRoundTrip)
{
    for (const DspParameterInfo& d : dspParameterTable)
    {
        SCOPED_TRACE(d.index);
        EXPECT_EQ(normalisedToPlain(d.index, 0.0f), d.minValue);
        EXPECT_EQ(normalisedToPlain(d.index, 1.0f), d.maxValue);
        EXPECT_NEAR(convertToNormalised(d.index, d.minValue), 0.0f, 1e-6f);
        EXPECT_NEAR(convertToNormalised(d.index, d.maxValue), 1.0f, 1e-6f);
        // Every snapped value survives plain -> normalised -> plain.
        for (int k = 0; k <= 1000; ++k)
        {
            const float v = normalisedToPlain(d.index, k / 1000.0f);
            // Exact equality is required: a value that moved by even one grid step per round trip
            // would drift each time it was stored and read back.
            EXPECT_EQ(normalisedToPlain(d.index, convertToNormalised(d.index, v)), v) << v;
            EXPECT_EQ(snapParameterValue(d.index, v), v);
        }
    }
}

TEST(ParameterConversions, OutsideIndicesGiveZero)
{
    // Valid rows are 0 to 23, so -1 and 24 are the nearest misses. These functions answer 0 for
    // them, whereas parameterSpec and snapNormalisedValue throw.
    for (int bad : {-1, 24, 99})
    {
        EXPECT_EQ(convertToPlain(bad, 0.5f), 0.0f);
        EXPECT_EQ(convertToNormalised(bad, 0.5f), 0.0f);
        EXPECT_EQ(normalisedToPlain(bad, 0.5f), 0.0f);
        EXPECT_EQ(snapParameterValue(bad, 0.5f), 0.0f);
    }
}
