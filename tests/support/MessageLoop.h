#pragma once
// Running JUCE's message loop from a test's own thread, which must be the
// message thread (the one that made the ScopedJuceInitialiser_GUI): what the
// framework posts there (async updates, listener calls) runs inside these.

#include <chrono>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace mrvtest
{
// Runs every message already posted.
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

// Runs the message loop until done() holds, for at most limit (five seconds
// by default: the machine may be busy); returns whether it held.
template <class Done>
bool dispatchUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    // Each condition is asked once per turn and the first yes is the answer,
    // since what a test watches on screen may change again right after.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
} // namespace mrvtest
