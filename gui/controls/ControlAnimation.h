#pragma once
// One animation record of a control's painter: a progress from 0 to 1 that
// the painter advances once per frame, with a smoothing coefficient for values
// that follow a target, jump and non-animated modes, repeats and a finished
// flag the control takes at its next refresh. The control starts a record on
// the message thread; the painter advances it on the render thread; every
// field either side reads while the other writes is atomic.

#include "KelSkiaComponent.h"

#include <KelSignals.h>

#include <atomic>
#include <cmath>

struct ControlAnimation : juce::KelSkiaComponent::PainterBase::Animation
{
    static constexpr float frameRate = 60.0f;
    static constexpr float endRatio = 0.006737947f; // e^-5: what is left of a smoothed distance after one time constant

    explicit ControlAnimation(float timeConstantMs = 100.0f) { setTimeConstant(timeConstantMs); }

    // Recomputes the per-frame step and the coefficient only when the time constant changes.
    void setTimeConstant(float ms)
    {
        if (ms == timeConstantMs && step.load() > 0.0f)
            return;
        timeConstantMs = ms;
        step = 1.0f / (frameRate * ms / 1000.0f);
        coefficient = std::pow(endRatio, step.load());
    }

    // Message thread: runs the record from its start (at once to its end in
    // jump mode or when it does not animate); an end asked for before is dropped.
    void start()
    {
        finishNow = false;
        progress = (jump.load() || !animated.load()) ? 1.0f : 0.0f;
        restart = true;
        active = true;
    }

    // Render thread: one frame.
    void advance()
    {
        if (!active.load())
            return;
        if (progress.load() < 1.0f)
            progress = finishNow.load() ? 1.0f : std::fmin(progress.load() + step.load(), 1.0f);
        if (progress.load() < 1.0f)
            return;
        if (count.load() >= repeatLimit.load() || finishNow.load())
        {
            active = restart.exchange(false);
            count = 0;
            finished = true;
            finishNow = false;
        }
        else
        {
            count += repeatIncrement.load();
            progress = 0.0f;
        }
    }

    bool isRunning() const { return active.load() && progress.load() < 1.0f; }

    std::atomic<bool> active{false};
    std::atomic<float> progress{1.0f};
    float timeConstantMs = 0.0f;
    std::atomic<float> step{0.0f};
    std::atomic<float> coefficient{0.0f};
    std::atomic<bool> jump{false};
    std::atomic<bool> animated{true};
    std::atomic<int> repeatLimit{0};
    std::atomic<int> repeatIncrement{1};
    std::atomic<int> count{0};
    std::atomic<bool> finishNow{false};
    std::atomic<bool> restart{false};
    std::atomic<bool> finished{false};
    // Emitted by the control's refresh (message thread) after the record finished.
    KelSignals::Signal<void()> finishedSignal;
};
