#include "AsyncFunction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace
{
using Clock = std::chrono::steady_clock;

class AsyncFunctionTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    // Runs the message loop for the given time.
    static void runMessages(std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end)
            if (!juce::dispatchNextMessageOnSystemQueue(true))
                juce::Thread::sleep(1);
    }
};

TEST_F(AsyncFunctionTest, RunsOnceAfterItsDelayAndAgainWhenRestarted)
{
    int calls = 0;
    Clock::time_point calledAt;
    KelHelpers::AsyncFunction function([&] {
        ++calls;
        calledAt = Clock::now();
    });
    EXPECT_FALSE(function.isTimerRunning());

    const auto started = Clock::now();
    function.startTimer(100);
    runMessages(std::chrono::milliseconds(60));
    EXPECT_EQ(calls, 0);
    runMessages(std::chrono::milliseconds(400));
    EXPECT_EQ(calls, 1);
    EXPECT_GE(calledAt - started, std::chrono::milliseconds(90));
    EXPECT_FALSE(function.isTimerRunning());

    function.startTimer(20);
    runMessages(std::chrono::milliseconds(300));
    EXPECT_EQ(calls, 2);
}

TEST_F(AsyncFunctionTest, DestroyedWhilePendingNeverRuns)
{
    int calls = 0;
    auto function = std::make_unique<KelHelpers::AsyncFunction>([&] { ++calls; });
    function->startTimer(20);
    function.reset();
    runMessages(std::chrono::milliseconds(200));
    EXPECT_EQ(calls, 0);
}

TEST_F(AsyncFunctionTest, EmptyOrThrowingFunctionsStopTheTimerAndStayInside)
{
    KelHelpers::AsyncFunction empty{std::function<void()>()};
    empty.startTimer(10);
    int throws = 0;
    KelHelpers::AsyncFunction throwing([&] {
        ++throws;
        throw std::runtime_error("inside a timer callback");
    });
    throwing.startTimer(10);
    runMessages(std::chrono::milliseconds(200));
    EXPECT_FALSE(empty.isTimerRunning());
    EXPECT_FALSE(throwing.isTimerRunning());
    EXPECT_EQ(throws, 1);
}
} // namespace
