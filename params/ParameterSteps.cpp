/*
 * Works out how far a parameter moves in one fine, normal or coarse step and rounds values to that
 * grid. A normalised value becomes a plain value, is rounded by snapToStep with the ratio that
 * stepRatio picks for it, may then be pulled to a snap-list entry, and is converted back. Ratios
 * stay integers until the last division, so 31 steps of a tenth give the float nearest to 3.1.
 */
#include "ParameterSteps.h"

#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace
{
// Decade scaling never needs more than 10^7: every step ratio times that still
// fits a 32-bit numerator, and values that large lie far outside every range.
constexpr float maxDecades = 7.0f;

Ratio baseRatio(const DspParameterInfo& info, StepClass stepClass)
{
    switch (stepClass)
    {
    case StepClass::fine: return info.resolution;
    case StepClass::normal: return info.midStep;
    case StepClass::coarse: return info.coarseStep;
    }
    return info.resolution;
}

// Gives 1 below 1000 and ten times more for each further decade, which keeps three significant
// digits: 1234 gives 10, 12345 gives 100. Zero and negative values give 1.
int32_t decadeMultiplier(float x)
{
    const float decades = x > 0.0f ? std::clamp(std::floor(std::log10(x)) - 2.0f, 0.0f, maxDecades) : 0.0f;
    return int32_t(std::lround(std::pow(10.0f, decades)));
}

bool notBelowFine(Ratio candidate, Ratio fine) { return candidate.value() >= fine.value(); }

// Round half away from zero as the controls do: add 0.49999997 with the sign
// and truncate, in single precision (where 0.5 + 0.49999997 rounds up to 1).
// Only called for values inside a parameter's range.
int64_t roundAway(float x) { return int64_t(std::trunc(x + std::copysign(0.49999997f, x))); }
} // namespace

Ratio stepRatio(int index, StepClass stepClass, float x)
{
    const DspParameterInfo& info = dspParameterInfo(index);
    const bool decade = info.significantDigits, unscaledFine = info.fixedResolution;
    const bool finerBelowTen = info.extraDecimalBelowTen;
    const bool finerBelowOne = info.stepFlags[0] || info.stepFlags[1], powerOfTwo = info.stepFlags[2];
    const bool stepping = stepClass != StepClass::fine;
    Ratio r = baseRatio(info, stepClass);

    // The cases exclude each other and the first match wins, so a row with significantDigits set
    // never reaches the stepFlags tests.
    if (decade || unscaledFine)
    {
        bool scale = false;
        if (stepClass == StepClass::coarse)
        {
            // A coarse step larger than the value itself shrinks by ten instead of growing, unless
            // that would undercut the resolution.
            if (info.coarseStep.value() > std::fabs(x))
            {
                if (notBelowFine({r.numerator, r.denominator * 10}, info.resolution))
                    r.denominator *= 10;
            }
            else
            {
                scale = true;
            }
        }
        else
        {
            scale = stepClass == StepClass::normal || !unscaledFine;
        }
        if (scale)
            r.numerator *= decadeMultiplier(x);
        if (finerBelowTen && unscaledFine && std::fabs(x) < 10.0f)
            r.denominator *= 10;
    }
    else if (finerBelowTen)
    {
        if (std::fabs(x) < 10.0f)
            r.denominator *= 10;
    }
    else if (finerBelowOne)
    {
        if (stepping && std::fabs(x) < 1.0f && notBelowFine({r.numerator, r.denominator * 10}, info.resolution))
            r.denominator *= 10;
    }
    else if (powerOfTwo && stepping && r == Ratio{1, 1} && x > 0.0f)
    {
        // Nearest power of two: 5 gives a step of 4, 0.3 gives 1/4. The clamp keeps the shift
        // inside int32_t.
        const int k = int(std::clamp(std::round(std::log2(x)), -30.0f, 30.0f));
        r = k >= 0 ? Ratio{int32_t(1) << k, 1} : Ratio{1, int32_t(1) << -k};
    }
    return r;
}

float snapToStep(int index, StepClass stepClass, float x)
{
    const DspParameterInfo& info = dspParameterInfo(index);
    float lo = info.minValue, hi = info.maxValue;
    if (info.snapRangeDivisor > 0.0f)
    {
        // A divisor narrows the range but cannot widen it: -30..30 with divisor 2 becomes -15..15.
        // The table sets -1, which skips this.
        lo = std::max(info.minValue, info.minValue / info.snapRangeDivisor);
        hi = std::min(info.maxValue, info.maxValue / info.snapRangeDivisor);
    }
    const float top = std::max(lo, hi), bottom = std::min(lo, hi);
    // The range ends lie on every step grid, so values at or beyond them snap to them.
    if (std::isnan(x))
        return lo;
    // Infinities leave through these two tests, so roundAway casts only bounded values to an
    // integer.
    if (x >= top)
        return top;
    if (x <= bottom)
        return bottom;

    const Ratio r = stepRatio(index, stepClass, x);
    // Bass Freq at 1234 Hz has a normal step of 10: 123.4 rounds to 123 steps, which gives 1230.
    const int64_t steps = roundAway(x * float(r.denominator) / float(r.numerator));
    const float s = float(steps * r.numerator) / float(r.denominator);
    return std::clamp(s, bottom, top);
}

float quantiseNormalised(int index, StepClass stepClass, float normalised)
{
    float plain = snapToStep(index, stepClass, normalisedToPlain(index, normalised));
    const std::vector<float>& snapList = parameterSpec(index).snapList;
    if (stepClass == StepClass::coarse && !snapList.empty())
    {
        // The list must be ascending, and ties go to the lower entry. It sees the value already
        // rounded to its step: 1125 Hz becomes 1130 first and so lands on 1250, not 1000.
        const auto above = std::lower_bound(snapList.begin(), snapList.end(), plain);
        if (above == snapList.end())
            plain = snapList.back();
        else if (above == snapList.begin())
            plain = snapList.front();
        else
            plain = (plain - *std::prev(above) <= *above - plain) ? *std::prev(above) : *above;
    }
    // Negative zero compares equal to zero, so this assignment drops its sign.
    if (plain == 0.0f)
        plain = 0.0f;
    return convertToNormalised(index, plain);
}

float snapNormalisedValue(unsigned index, int granularity, float normalised)
{
    if (index >= unsigned(numParameters))
        throw std::out_of_range("array::at");
    const StepClass stepClass = granularity <= 0 ? StepClass::fine
                                                 : (granularity == 1 ? StepClass::normal : StepClass::coarse);
    return quantiseNormalised(int(index), stepClass, normalised);
}
