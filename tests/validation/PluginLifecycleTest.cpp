// Instances opened and closed one after another, side by side and from
// several threads at once, each one processing audio before it goes.
#include "DelayChecks.h"
#include "RealtimeSanitizer.h"
#include "ValidationHost.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using mrvval::Format;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

class PluginLifecycle : public ::testing::TestWithParam<Format>
{
};

// At the default settings the plug-in passes its input through untouched.
::testing::AssertionResult passesTheTestSignal(juce::AudioPluginInstance& plugin)
{
    const auto input = mrvhost::makeTestSignal(kRate, 4 * kBlock);
    auto output = input;
    mrvval::processInBlocks(plugin, output, kBlock);
    if (auto clean = mrvval::isCleanOutput(output); !clean)
        return clean;
    const float deviation = mrvtest::deviationFromDelayedInput(input, output, plugin.getLatencySamples());
    if (deviation > 1e-6f)
        return ::testing::AssertionFailure() << "output differs from the input by " << deviation;
    return ::testing::AssertionSuccess();
}

TEST_P(PluginLifecycle, OpensProcessesAndClosesInstancesOneAfterAnother)
{
    for (int i = 0; i < 10; ++i)
    {
        auto plugin = mrvval::load(GetParam(), kRate, kBlock);
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(passesTheTestSignal(*plugin)) << "instance " << i;
        plugin->releaseResources();
    }
}

TEST_P(PluginLifecycle, InstancesLiveSideBySideAndCloseInAnyOrder)
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int i = 0; i < 8; ++i)
    {
        plugins.push_back(mrvval::load(GetParam(), kRate, kBlock));
        ASSERT_NE(plugins.back(), nullptr);
    }
    for (auto& plugin : plugins)
        EXPECT_TRUE(passesTheTestSignal(*plugin));
    // Every other one first, then the rest from the back.
    for (size_t i = 0; i < plugins.size(); i += 2)
        plugins[i].reset();
    for (size_t i = plugins.size(); i-- > 0;)
        plugins[i].reset();
}

// JUCE creates a hosted instance on the host's message thread: a loader on
// another thread posts the creation there and waits for it. So this thread,
// the message thread, runs the message loop while the workers load, process
// and destroy their instances; scanning, preparing, processing and
// destruction run on the workers themselves.
//
// VST3 instances are created and destroyed one at a time: JUCE's VST3 wrapper
// takes the plug-in's own MessageManagerLock while it creates a component
// (createComponentInstance), and two creations at once, one on the host's
// message thread and one on a worker, livelock in MessageManager::Lock. Real
// hosts create plug-ins on their main thread. Processing stays concurrent.
TEST_P(PluginLifecycle, ThreadsLoadProcessAndDestroyInstancesConcurrently)
{
    std::mutex vst3LifecycleMutex;
    const auto serialised = [&] {
        return GetParam() == Format::vst3 ? std::unique_lock<std::mutex>(vst3LifecycleMutex)
                                          : std::unique_lock<std::mutex>();
    };
    constexpr int numThreads = 4, rounds = 3;
    std::atomic<int> finished{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    const auto fail = [&](std::string what) {
        const std::lock_guard<std::mutex> lock(failuresMutex);
        failures.push_back(std::move(what));
    };

    std::vector<std::thread> workers;
    for (int t = 0; t < numThreads; ++t)
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r)
            {
                try
                {
                    std::unique_ptr<juce::AudioPluginInstance> plugin;
                    {
                        const auto lock = serialised();
                        plugin = mrvval::open(GetParam(), kRate, kBlock);
                    }
                    if (auto ok = passesTheTestSignal(*plugin); !ok)
                        fail("thread " + std::to_string(t) + ": " + ok.message());
                    plugin->releaseResources();
                    const auto lock = serialised();
                    plugin.reset();
                }
                catch (const std::exception& e)
                {
                    fail("thread " + std::to_string(t) + ": " + e.what());
                }
            }
            ++finished;
        });

    // Until every worker is done: a worker creating a VST3 instance takes the
    // message thread's lock, which only this thread can grant.
    while (finished.load() < numThreads)
    {
        mrvval::dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& worker : workers)
        worker.join();
    mrvval::dispatchPendingMessages();
    for (const auto& failure : failures)
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Built, PluginLifecycle, ::testing::Values(Format::lv2, Format::vst3), mrvval::formatName);
} // namespace
