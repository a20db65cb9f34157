#pragma once
// A smoothing schedule counted in frames: a progress from 0 to 1 in steps of
// one frame's share of the duration, a per-frame smoothing coefficient whose
// residual after the whole duration is exp(-5), optional repeats (holds) and
// the flags with which its user starts, finishes and restarts it. The display
// scene smooths its mirrored parameter values with one; elements animate with
// their own.
//
// Threads: every member is atomic so a reader on another thread sees whole
// values, but the render thread alone advances it.

#include <atomic>
#include <cstdint>

struct ValueTransition
{
    ValueTransition();

    // Sets the duration; step and coefficient follow only when it changes.
    void setDurationMs(float milliseconds);
    // One frame of the schedule (run after the frame composited).
    void advance();
    // Starts a run at progress 0, or at 1 when a jump is requested or animation is off.
    void start();

    std::atomic<bool> active{false};
    std::atomic<float> progress{1.0f};
    std::atomic<float> durationMs{150.0f};
    std::atomic<float> step{0};
    std::atomic<float> residual{0};
    std::atomic<bool> jumpRequested{true};
    std::atomic<bool> animate{true};
    std::atomic<float> frameRate{60.0f};
    std::atomic<float> coefficient{0};
    std::atomic<int32_t> holdFrames{0};
    std::atomic<int32_t> holdStep{1};
    std::atomic<int32_t> holdCounter{0};
    std::atomic<bool> finishNow{false};
    std::atomic<bool> restartPending{false};
    std::atomic<bool> emitSettled{false};

private:
    void recompute();
};

// exp(x) by its power series, evaluated at compile time where it can be.
constexpr float constExp(float x)
{
    double sum = 1.0, term = 1.0;
    for (int n = 1; n < 40; ++n)
    {
        term *= double(x) / n;
        sum += term;
    }
    return float(sum);
}
