#pragma once
// The compact per-parameter table the DSP side and the value conversions read.
// Constant-initialised, so it is usable from any thread and any static
// initialiser.

#include "ParameterSpec.h"

#include <array>
#include <cstdint>

inline constexpr int numParameters = 24;

struct DspParameterInfo
{
    int32_t index = 0;
    float minValue = 0;
    float maxValue = 1;
    float defaultValue = 0;
    Ratio resolution;
    Ratio coarseStep;
    Ratio midStep;
    bool significantDigits = false;     // the step keeps three significant digits (frequencies)
    bool fixedResolution = false;       // snapping ignores significantDigits
    bool extraDecimalBelowTen = false;  // |value| < 10 snaps ten times finer
    float snapRangeDivisor = -1.0f;     // > 0 narrows the clamp range of snapping
    const char* shortId = nullptr;
    std::array<bool, 3> stepFlags{};
};

extern const std::array<DspParameterInfo, numParameters> dspParameterTable;
