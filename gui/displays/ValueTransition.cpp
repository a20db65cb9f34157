#include "ValueTransition.h"

#include <cmath>

ValueTransition::ValueTransition()
{
    residual = constExp(-5.0f);
    recompute();
}

void ValueTransition::recompute()
{
    // In double, so that a whole number of steps reaches 1 (six of 1/6 for 100 ms).
    step = float(1.0 / (double(frameRate.load()) * double(durationMs.load()) * 0.001));
    coefficient = std::pow(residual.load(), step.load());
}

void ValueTransition::setDurationMs(float milliseconds)
{
    if (milliseconds == durationMs.load())
        return;
    durationMs = milliseconds;
    recompute();
}

void ValueTransition::start()
{
    active = true;
    progress = (jumpRequested.load() || !animate.load()) ? 1.0f : 0.0f;
}

void ValueTransition::advance()
{
    if (!active.load())
        return;
    // Reaching 1 and ending are one frame apart: the frame after the last step
    // uses the exact targets before the run ends.
    if (progress.load() != 1.0f)
    {
        const float next = progress.load() + step.load();
        progress = (finishNow.load() || next >= 1.0f) ? 1.0f : next;
        return;
    }
    if (holdCounter.load() < holdFrames.load() && !finishNow.load())
    {
        holdCounter += holdStep.load();
        progress = 0.0f;
        return;
    }
    active = restartPending.exchange(false);
    holdCounter = 0;
    emitSettled = true;
    finishNow = false;
}
