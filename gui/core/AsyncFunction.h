#pragma once
// A one-shot deferred call: runs its function once on the message thread, the
// given number of milliseconds after the owner starts the inherited timer
// (startTimer). Message thread only, as JUCE's timers require. Destroying it
// while pending cancels the call. Owns a copy of the function.

#include <juce_events/juce_events.h>

#include <functional>

namespace KelHelpers
{
class AsyncFunction : public juce::Timer
{
public:
    explicit AsyncFunction(std::function<void()> function);
    ~AsyncFunction() override;

    void timerCallback() override;

private:
    std::function<void()> mFunction;
};
} // namespace KelHelpers
