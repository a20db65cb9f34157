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

// Runs the message loop until done() holds, for at most five seconds (the
// machine may be busy); returns done().
template <class Done>
bool dispatchUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}
} // namespace mrvtest
