#pragma once
// One name per parameter index, in the order of the parameter table
// (ParameterTable.h), for every place that reads or sets a parameter by
// index: the DSP, the processor, the benchmarks and the editor. Constants
// only; any thread.

namespace ParameterIndex
{
enum Index : unsigned
{
    masterOnOff = 0,
    lowCutOn = 1,
    lowCutFreq = 2,
    lowCutSlope = 3,
    bassFreq = 4,
    bassGain = 5,
    bassSlope = 6,
    trebleFreq = 7,
    trebleGain = 8,
    trebleSlope = 9,
    highCutOn = 10,
    highCutFreq = 11,
    highCutSlope = 12,
    masterAir = 13,
    masterMix = 14,
    masterGain = 15,
    processingMode = 16,
    processingModeListen = 17,
    linearPhase = 18,
    hqMode = 19,
    bassOn = 20,
    trebleOn = 21,
    preprocessInputGain = 22,
    postprocessOutputGain = 23,
};
} // namespace ParameterIndex
