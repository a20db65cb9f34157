#pragma once
// Where a control moves a parameter by one step: the next fine step from a
// value (which may enter a finer decade) and the next value up or down in a
// step class, with wrap-around at the range ends and third-octave lists for the
// coarse class. Pure functions over the constant tables: any thread, no
// allocation.

#include "ParameterSteps.h"

struct FineStep
{
    Ratio ratio;  // the fine step that was taken
    float value;  // the new plain value, snapped and inside the range
};

// One fine step up or down from plain x (snapped first). The step is the finer
// one of the two ends of the move, so 1000 Hz down gives 999 Hz, not 990 Hz.
// At a range end the value stays at that end.
FineStep fineStepFrom(int index, bool up, float plain);

// The next value above plain x in a step class: the next snap-list entry for
// the coarse class of a parameter that has one, otherwise the next multiple of
// the class step that fine steps reach. With wrap, the maximum goes to the
// minimum. NaN stays NaN.
float nextValueUp(int index, StepClass stepClass, float plain, bool wrap);

// The mirror image of nextValueUp.
float nextValueDown(int index, StepClass stepClass, float plain, bool wrap);
