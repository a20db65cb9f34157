/*
 * Turns the editor's value pairs into per-frame values and flags, once as they arrive and once
 * smoothed. update clears the flags, takes in new pairs through apply and restarts the transition,
 * and smooth then moves the smoothed copies towards targetValues while the transition is active.
 * Comparisons and smoothing work on normalised values; plain values are derived from them
 * afterwards.
 */
#include "ParameterMirror.h"

#include "ParameterConversions.h"
#include "MRVVectorAPI.h"

#include <cmath>

// The exponential cases move by equal ratios: index 2 runs from 10 to 20000 and gives about 447 at
// 0.5. Index 15 runs from about -96 at 0 to 12 at 1. An index without a case returns x unchanged.
float unsnappedNormalisedToPlain(int index, float x)
{
    switch (index)
    {
    case 2: return std::exp(7.6009026f * x + 2.3025851f);
    case 3:
    case 12: return 42.0f * x + 6.0f;
    case 4: return std::exp(4.6051702f * x + 2.9957323f);
    case 5:
    case 8: return 30.0f * x - 15.0f;
    case 6:
    case 9:
    case 18: return 100.0f * x;
    case 7: return std::exp(4.6051702f * x + 5.2983174f);
    case 11: return std::exp(7.783224f * x + 2.3025851f);
    case 13: return 200.0f * x - 100.0f;
    case 14: return 400.0f * x - 200.0f;
    case 15: return 8.685889f * std::log(3.9810717f * std::pow((x + 0.046039365f) * 0.955987f, 3.9810717f));
    case 16: return 4.0f * x;
    case 22:
    case 23: return 60.0f * x - 30.0f;
    default: return x;
    }
}

// The views are built once and hold pointers to array elements, so the arrays must be overwritten
// in place, as update and smooth do.
ParameterMirror::ParameterMirror()
{
    transition.setDurationMs(150.0f);
    transition.setDurationMs(100.0f);
    parameterViews.reserve(displayParameterCount);
    smoothedParameterViews.reserve(displayParameterCount);
    for (size_t i = 0; i < displayParameterCount; ++i)
    {
        parameterViews.push_back({&plainValues[i], &changed[i], &wentUp[i], &wentDown[i]});
        smoothedParameterViews.push_back(
            {&smoothedPlainValues[i], &smoothedChanged[i], &smoothedWentUp[i], &smoothedWentDown[i]});
    }
}

void ParameterMirror::apply(int index, float value)
{
    const size_t i = size_t(index);
    // The old target must be compared before it is overwritten. Flags accumulate because update
    // can apply twice in a frame: from 0.2, a pending 0.9 followed by the value 0.2 sets both up
    // and down and ends at 0.2.
    wentUp[i] = wentUp[i] || value > targetValues[i];
    wentDown[i] = wentDown[i] || value < targetValues[i];
    smoothedWentUp[i] = wentUp[i];
    smoothedWentDown[i] = wentDown[i];
    targetValues[i] = value;
    plainValues[i] = normalisedToPlain(index, value);
    changed[i] = true;
}

bool ParameterMirror::update(bool newValues, ParameterPairs& pairs)
{
    changed.fill(false);
    smoothedChanged.fill(false);
    wentUp.fill(false);
    smoothedWentUp.fill(false);
    wentDown.fill(false);
    smoothedWentDown.fill(false);

    // The first frame starts at the value halves with no smoothing run, whatever newValues says. A
    // pending half stays in its pair until a later call with newValues.
    if (firstUpdate)
    {
        for (int i = 0; i < displayParameterCount; ++i)
        {
            const float value = unpackValuePair(pairs[size_t(i)].load()).value;
            targetValues[size_t(i)] = smoothedValues[size_t(i)] = value;
            plainValues[size_t(i)] = smoothedPlainValues[size_t(i)] = normalisedToPlain(i, value);
            changed[size_t(i)] = smoothedChanged[size_t(i)] = true;
        }
        firstUpdate = false;
    }
    else if (newValues)
    {
        for (int i = 0; i < displayParameterCount; ++i)
        {
            uint64_t word = pairs[size_t(i)].load();
            const ValuePair pair = unpackValuePair(word);
            // Bitwise comparisons: a pair is consumed exactly as it was written.
            if (std::bit_cast<uint32_t>(pair.pending) != std::bit_cast<uint32_t>(pair.value))
            {
                // The pending value goes first so that the pair's value ends up as the target,
                // while a brief excursion still leaves its flags.
                if (pair.pending != targetValues[size_t(i)])
                    apply(i, pair.pending);
                // If the editor has written a newer pair since the load, the exchange fails and
                // that pair waits for a later update.
                pairs[size_t(i)].compare_exchange_strong(word, packValuePair({pair.value, pair.value}));
            }
            if (pair.value != targetValues[size_t(i)])
                apply(i, pair.value);
        }
        // The run restarts from the current smoothed values, so a change in mid-run causes no
        // jump.
        transition.active = true;
        transition.progress = 0.0f;
    }

    const bool settled = transition.emitSettled.exchange(false);
    if (transition.active.load())
        smooth();
    return settled;
}

void ParameterMirror::smooth()
{
    // Flagged before the values move, so the frame that lands on the target still counts as
    // changed.
    for (size_t i = 0; i < displayParameterCount; ++i)
        smoothedChanged[i] = smoothedChanged[i] || targetValues[i] != smoothedValues[i];
    if (transition.progress.load() != 1.0f)
    {
        const float c = transition.coefficient.load();
        vMRV_vsMulsMulAdd(targetValues.data(), 1.0f - c, smoothedValues.data(), c, smoothedValues.data(),
                          unsigned(displayParameterCount));
    }
    else
        smoothedValues = targetValues;
    // A value that has reached its target gets the same conversion as plainValues, so both copies
    // agree at rest.
    for (int i = 0; i < displayParameterCount; ++i)
        if (smoothedChanged[size_t(i)])
            smoothedPlainValues[size_t(i)] = smoothedValues[size_t(i)] == targetValues[size_t(i)]
                                                 ? normalisedToPlain(i, smoothedValues[size_t(i)])
                                                 : unsnappedNormalisedToPlain(i, smoothedValues[size_t(i)]);
}
