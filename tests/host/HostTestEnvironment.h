#pragma once
// The environment of every test that hosts the built plug-in: JUCE's message
// manager (this, the main thread, is the host's message thread) and a home
// folder of the tests' own, so plug-ins a user installed never stand in for
// the ones just built.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace mrvhost
{
class HostTestEnvironment : public ::testing::Environment
{
public:
    explicit HostTestEnvironment(const char* home) : home(home) {}

    void SetUp() override
    {
        ::setenv("HOME", home, 1);
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce.reset(); }

private:
    const char* home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace mrvhost
