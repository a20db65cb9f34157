/*
 * Computes where a control lands when it moves one step, using a grid whose spacing can change
 * with the value. fineStepFrom makes the smallest move, and nextValueUp and nextValueDown use a
 * snap list for the coarse class where there is one, otherwise rounding to the class step. If
 * rounding has not already moved the value the right way, walkFineSteps goes on in fine steps
 * until the rounded value changes.
 */
#include "ValueSteps.h"

#include "DspParameterInfo.h"
#include "ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The walks below reach a range end within a few thousand fine steps for every
// parameter; the cap only guards against a table that never gets there.
constexpr int maxWalk = 1 << 20;

float roundToRatio(float x, Ratio r)
{
    // Rounds to the nearest step, halves away from zero: with step 1, 2.5 gives 3 and -2.5 gives
    // -3. The constant is the float just below 0.5; adding 0.5 itself would lift a value just
    // under one half to 1.
    const float steps = std::trunc(x * float(r.denominator) / float(r.numerator) + std::copysign(0.49999997f, x));
    const float v = steps * float(r.numerator) / float(r.denominator);
    return v == 0.0f ? 0.0f : v; // never -0
}

float roundToClass(int index, StepClass c, float x) { return roundToRatio(x, stepRatio(index, c, x)); }

// x0 moved by `steps` fine steps of ratio r, clamped to the range and snapped.
float movedBy(int index, bool up, float x0, Ratio r, int steps)
{
    const DspParameterInfo& info = dspParameterInfo(index);
    // Multiplying from x0 avoids the rounding error that repeated additions would gather.
    const float delta = float(steps) * r.value();
    return snapToStep(index, StepClass::fine, std::clamp(up ? x0 + delta : x0 - delta, info.minValue, info.maxValue));
}

float minimumOf(int index) { return dspParameterInfo(index).minValue; }
float maximumOf(int index) { return dspParameterInfo(index).maxValue; }

// Walks fine steps from g until the class-rounded value passes g or reaches the
// class-rounded range end.
float walkFineSteps(int index, StepClass c, float g, bool up)
{
    // The end is rounded too, because it is compared with class-rounded values and may itself lie
    // between two class steps.
    const float end = roundToClass(index, c, up ? maximumOf(index) : minimumOf(index));
    // NaN must leave here, as no comparison in the loop would stop it before the cap.
    if (std::isnan(g) || g == end)
        return g;
    float l = g, m = g;
    for (int i = 0; i < maxWalk; ++i)
    {
        // The ratio is read anew on each turn, since the fine step can change along the way.
        const Ratio r = fineStepFrom(index, up, l).ratio;
        l = snapToStep(index, StepClass::fine, up ? l + r.value() : l - r.value());
        m = roundToClass(index, c, l);
        // With a class step of 10 and a fine step of 1, going up from 50 passes 51 to 54, which
        // still round to 50, and stops at 55, which gives 60.
        if ((up ? m > g : m < g) || m == end)
            break;
    }
    return m;
}
} // namespace

FineStep fineStepFrom(int index, bool up, float x)
{
    const float x0 = snapToStep(index, StepClass::fine, x);
    Ratio r = stepRatio(index, StepClass::fine, x0);
    float candidate = movedBy(index, up, x0, r, 1);
    const Ratio there = stepRatio(index, StepClass::fine, candidate);
    // From 1000 down, a step of 10 reaches 990, where the step is 1, so the move is redone from
    // 1000 with 1.
    if (there.value() < r.value())
    {
        r = there;
        candidate = movedBy(index, up, x0, r, 1);
    }
    const float end = up ? maximumOf(index) : minimumOf(index);
    // Snapping can pull the result back onto x0; longer moves are then tried so that the control
    // does not stick. At the range end no move is possible.
    for (int steps = 2; candidate == x0 && x0 != end && steps < maxWalk; ++steps)
        candidate = movedBy(index, up, x0, r, steps);
    return {r, candidate};
}

float nextValueUp(int index, StepClass c, float x, bool wrap)
{
    // Wraps on the exact maximum, before the class is looked at, so it also holds for snap lists.
    if (wrap && x == maximumOf(index))
        return minimumOf(index);
    const std::vector<float>& snapList = parameterSpec(index).snapList;
    if (c == StepClass::coarse && !snapList.empty())
    {
        // Strictly above x, so a value on an entry moves to the next one. The list must be
        // ascending.
        const auto above = std::upper_bound(snapList.begin(), snapList.end(), x);
        return above == snapList.end() ? snapList.back() : *above;
    }
    const float g = roundToClass(index, c, x);
    // With a step of 10, 47 rounds to 50 and is done; 43 rounds to 40 and has to walk on to 50.
    if (x < g)
        return g;
    return walkFineSteps(index, c, g, true);
}

float nextValueDown(int index, StepClass c, float x, bool wrap)
{
    if (wrap && x == minimumOf(index))
        return maximumOf(index);
    const std::vector<float>& snapList = parameterSpec(index).snapList;
    if (c == StepClass::coarse && !snapList.empty())
    {
        // Finds the first entry not below x, so the one before it is strictly smaller.
        const auto below = std::lower_bound(snapList.begin(), snapList.end(), x);
        return below == snapList.begin() ? snapList.front() : *std::prev(below);
    }
    const float g = roundToClass(index, c, x);
    if (x > g)
        return g;
    return walkFineSteps(index, c, g, false);
}
