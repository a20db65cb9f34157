#pragma once
// The "busy" setting the plug-in benchmarks and the emulated-processor renders
// share: every section on, steep cuts, shelves and air boosting or cutting,
// linear phase, trims, and the chain working in mid/side ("Mid Only"). Plain
// values by parameter index; "HQ Mode" is left to the caller.

#include "ParameterIndex.h"

#include <utility>
#include <vector>

namespace mrvtest
{
inline const std::vector<std::pair<int, float>>& busySetting()
{
    using namespace ParameterIndex;
    static const std::vector<std::pair<int, float>> setting{
        {lowCutOn, 1.0f},   {lowCutFreq, 60.0f},     {lowCutSlope, 48.0f},
        {highCutOn, 1.0f},  {highCutFreq, 14000.0f}, {highCutSlope, 48.0f},
        {bassOn, 1.0f},     {bassFreq, 180.0f},      {bassGain, 4.5f},     {bassSlope, 70.0f},
        {trebleOn, 1.0f},   {trebleFreq, 6000.0f},   {trebleGain, -3.0f},  {trebleSlope, 30.0f},
        {masterAir, 40.0f}, {masterMix, 90.0f},      {masterGain, -1.5f},
        {processingMode, 3.0f}, // "Mid Only"
        {linearPhase, 50.0f},
        {preprocessInputGain, 1.5f}, {postprocessOutputGain, -1.5f},
    };
    return setting;
}
} // namespace mrvtest
