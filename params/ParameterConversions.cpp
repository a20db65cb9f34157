/*
 * Maps parameter values between the normalised scale and plain units, and rounds plain values to
 * the steps and range in dspParameterTable. convertToPlain and convertToNormalised are switches
 * over the same index groups, each case undoing its counterpart, so the two must be edited
 * together. Both carry their ranges as literals while snapParameterValue reads the table, so a
 * changed range has to be made in both places. normalisedToPlain chains the raw map into the
 * snapping, which does the clamping.
 */
#include "ParameterConversions.h"

#include "DspParameterInfo.h"

#include <cmath>
#include <cstdint>

namespace
{
// ln 10, ln 20, ln 200, ln 2000, ln 100, ln 2400 and their reciprocals, as single-precision constants.
constexpr float ln10 = 2.3025851f, ln20 = 2.9957323f, ln200 = 5.2983174f;
constexpr float ln2000 = 7.6009026f, ln100 = 4.6051702f, ln2400 = 7.783224f;
constexpr float invLn2000 = 0.13156332f, invLn100 = 0.21714725f, invLn2400 = 0.12848146f;

// Master Gain: 20 log10 of g = 10^0.6 * ((n + 0.046039365) * 0.955987)^(10^0.6).
constexpr float gainExponent = 3.9810717f, invGainExponent = 0.25118864f;
// The offset keeps the logarithm finite at n = 0: the scaled base is 0.044 there, about -96 dB,
// and 1 at n = 1, +12 dB. gainScaledOffset is gainOffset * gainScale, so they change together.
constexpr float gainOffset = 0.046039365f, gainScale = 0.955987f, gainScaledOffset = 0.044013035f;
constexpr float dbPerNeper = 8.685889f, nepersPerDb = 0.115129255f;

// Round half away from zero to an integer, defined for every float: the
// caller has already removed NaN and values far outside any range.
int64_t roundHalfAway(float x) { return std::llround(x); }
} // namespace

float convertToPlain(int index, float n)
{
    switch (index)
    {
    case 0: case 1: case 10: case 17: case 19: case 20: case 21: return n;
    // Equal steps of n multiply the result by equal factors: 0 gives 10, 0.5 about 447, 1 gives
    // 20000.
    case 2: return std::exp(ln2000 * n + ln10);
    case 3: case 12: return 42.0f * n + 6.0f;
    case 4: return std::exp(ln100 * n + ln20);
    case 5: case 8: return 30.0f * n - 15.0f;
    case 6: case 9: case 18: return 100.0f * n;
    case 7: return std::exp(ln100 * n + ln200);
    case 11: return std::exp(ln2400 * n + ln10);
    case 13: return 200.0f * n - 100.0f;
    case 14: return 400.0f * n - 200.0f;
    case 15: return dbPerNeper * std::log(gainExponent * std::pow((n + gainOffset) * gainScale, gainExponent));
    case 16: return 4.0f * n;
    case 22: case 23: return 60.0f * n - 30.0f;
    default: return 0.0f;
    }
}

float convertToNormalised(int index, float x)
{
    switch (index)
    {
    case 0: case 1: case 10: case 17: case 19: case 20: case 21: return x;
    // The logarithmic cases need a positive x: 0 gives minus infinity, a negative value NaN.
    case 2: return (std::log(x) - ln10) * invLn2000;
    case 3: case 12: return (x - 6.0f) / 42.0f;
    case 4: return (std::log(x) - ln20) * invLn100;
    case 5: case 8: return (x + 15.0f) / 30.0f;
    case 6: case 9: case 18: return x / 100.0f;
    case 7: return (std::log(x) - ln200) * invLn100;
    case 11: return (std::log(x) - ln10) * invLn2400;
    case 13: return (x + 100.0f) / 200.0f;
    case 14: return (x + 200.0f) / 400.0f;
    case 15: return (std::pow(std::exp(nepersPerDb * x) / gainExponent, invGainExponent) - gainScaledOffset) / gainScale;
    case 16: return x * 0.25f;
    case 22: case 23: return (x + 30.0f) / 60.0f;
    default: return 0.0f;
    }
}

float snapParameterValue(int index, float x)
{
    if (index < 0 || index >= numParameters)
        return 0.0f;
    const DspParameterInfo& info = dspParameterTable[size_t(index)];

    float lo = info.minValue, hi = info.maxValue;
    if (info.snapRangeDivisor > 0.0f)
    {
        // A divisor of 2 turns -30..30 into -15..15; fmax and fmin let it narrow such a range but
        // never widen it.
        lo = std::fmax(info.minValue, info.minValue / info.snapRangeDivisor);
        hi = std::fmin(info.maxValue, info.maxValue / info.snapRangeDivisor);
    }
    // lo may lie above hi, so the ends are ordered by size here.
    const float top = std::fmax(lo, hi), bottom = std::fmin(lo, hi);

    // Values at or beyond the ends snap to the ends (they lie on the step grid),
    // so only values inside the range are ever rounded through an integer.
    if (std::isnan(x))
        return lo;
    if (x >= top)
        return lo <= hi ? hi : lo;
    if (x <= bottom)
        return lo <= hi ? lo : hi;

    int64_t num = info.resolution.numerator, den = info.resolution.denominator;
    if (info.significantDigits && !info.fixedResolution)
    {
        // Keeps three digits when the resolution is 1: 12345 gives 2 decades, a step of 100 and
        // 12300. For x <= 0 fmax turns the NaN or minus infinity into 0.
        const float decades = std::fmax(std::floor(std::log10(x)) - 2.0f, 0.0f);
        num *= roundHalfAway(std::pow(10.0f, decades));
    }
    else if (info.extraDecimalBelowTen && std::fabs(x) < 10.0f)
    {
        den *= 10;
    }

    // Counts whole steps, then divides once: 3.14159 with num 1 and den 10 becomes 31, then 3.1.
    const float s = float(num * roundHalfAway(x * float(den) / float(num))) / float(den);
    if (lo <= hi)
        return s >= hi ? hi : (s <= lo ? lo : s);
    return s >= lo ? lo : (s <= hi ? hi : s);
}

float normalisedToPlain(int index, float normalised)
{
    if (index < 0 || index >= numParameters)
        return 0.0f;
    // A normalised value outside 0..1 needs no check, since snapping clamps the result and turns
    // NaN into lo.
    return snapParameterValue(index, convertToPlain(index, normalised));
}
