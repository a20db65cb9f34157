#include "ValueTransition.h"

#include <cmath>

ValueTransition::ValueTransition()
{
    residual = constExp(-5.0f);
    recompute();
}

void ValueTransition::recompute()
{
    const float milliseconds = durationMs.load();
    step = 1.0f / (frameRate.load() * milliseconds * 0.001f);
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
    if (progress.load() != 1.0f)
    {
        const float next = progress.load() + step.load();
        progress = (finishNow.load() || next >= 1.0f) ? 1.0f : next;
    }
    if (progress.load() != 1.0f)
        return;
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
