#pragma once
// The steps by which controls and displays move a parameter: a fine, a normal
// and a coarse step class, each a ratio that may grow with the value (three
// significant digits for the frequencies) or shrink near zero.

#include "ParameterSpec.h"

enum class StepClass : unsigned
{
    fine = 0,
    normal = 1,
    coarse = 2,
};

// The step of a step class at plain value x, as numerator / denominator.
Ratio stepRatio(int index, StepClass stepClass, float plain);

// x rounded to the step of its class (halves away from zero) and clamped to the
// parameter's range; NaN gives the minimum.
float snapToStep(int index, StepClass stepClass, float plain);

// A normalised value moved to the nearest step of its class (for the coarse
// class of a parameter with a snap list, to the nearest list entry).
float quantiseNormalised(int index, StepClass stepClass, float normalised);

// quantiseNormalised for a granularity 0 (fine), 1 (normal) or 2 (coarse); an
// index outside 0..23 throws std::out_of_range "array::at".
float snapNormalisedValue(unsigned index, int granularity, float normalised);
