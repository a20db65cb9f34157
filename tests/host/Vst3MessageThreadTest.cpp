// The VST3's message thread, which runs the plug-in's messages while the host
// offers no run loop, in a small host of our own without JUCE (every thread
// the test did not start is the plug-in's): an instance at rest lets its
// threads sleep, a thread told to stop while it waits stops at once, and the
// plug-in's messages arrive without an editor (on its thread), with one open
// (on the host's run loop, with the editor's timers) and after it closed (on
// its thread again, which sleeps again).
#include "BareXDisplay.h"
#include "PacedBlockThread.h"
#include "ThreadActivity.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// Wakeups a second of all the plug-in's threads together at rest. Far above
// what they take when they sleep (a few: the framework's timer thread, once
// an editor has made it, wakes ten times a second) and far below the
// framework's polling message thread (about 900).
constexpr uint64_t kRestingWakeups = 100;

// A home folder of the tests' own, so presets and settings a user has never reach them.
class TestHome : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv("HOME", MRV_TEST_HOME, 1); }
};
const auto* const home = ::testing::AddGlobalTestEnvironment(new TestHome);

vst3test::Module& module()
{
    static vst3test::Module loaded(MRV_VST3_BUNDLE);
    return loaded;
}

// How often the plug-in's threads (all but the test's and its audio thread)
// run in one second, and which ran.
struct Wakeups
{
    uint64_t total = 0;
    std::string byThread;
};

Wakeups wakeupsInOneSecond(int audioThread)
{
    const auto before = mrvtest::threadRuns();
    std::this_thread::sleep_for(1s);
    Wakeups wakeups;
    std::ostringstream byThread;
    for (const auto& [id, runs] :
         mrvtest::runsBetween(before, mrvtest::threadRuns(), {mrvtest::currentThreadId(), audioThread}))
    {
        wakeups.total += runs.switches;
        if (runs.switches > 0)
            byThread << " \"" << runs.name << "\" (" << id << ") " << runs.switches;
    }
    wakeups.byThread = byThread.str();
    return wakeups;
}

// Waits until the plug-in has asked for more than `count` latency restarts,
// running the host's run loop meanwhile or not.
bool restartsPass(vst3test::Instance& instance, int count, bool runLoop)
{
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (instance.latencyRestarts() <= count && std::chrono::steady_clock::now() < end)
    {
        if (runLoop)
            instance.runLoopFor(5ms);
        else
            std::this_thread::sleep_for(5ms);
    }
    return instance.latencyRestarts() > count;
}

// Whether one of the threads of `before` ends within five seconds.
bool aThreadEnds(const std::map<int, mrvtest::ThreadRuns>& before)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    for (;;)
    {
        const auto now = mrvtest::threadRuns();
        for (const auto& entry : before)
            if (now.count(entry.first) == 0)
                return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
}

class Vst3MessageThread : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(module().valid()) << "cannot load " << MRV_VST3_BUNDLE; }
};

TEST_F(Vst3MessageThread, AnInstanceAtRestLetsItsThreadsSleep)
{
    vst3test::Instance instance(module(), kRate, kBlock);
    ASSERT_TRUE(instance.valid());
    const mrvtest::PacedBlockThread audio(kRate, kBlock, [&] { instance.process(); });
    std::this_thread::sleep_for(300ms); // what a new instance does once
    const Wakeups wakeups = wakeupsInOneSecond(audio.threadId());
    EXPECT_LT(wakeups.total, kRestingWakeups) << "wakeups in one second:" << wakeups.byThread;
    EXPECT_GT(audio.blocks(), 100);
}

// A thread that waits for work and is not woken when told to stop holds up
// its stop, and with it the host's call that freed the instance, until its
// wait ends by itself (two seconds). The framework posts a message of its own
// just before the stop, which wakes such a thread in most cycles but not all
// (it then dispatches the message and waits again before the stop): several
// cycles. Made on one thread and freed on another, as hosts do.
// MRV_VST3_INSTANCE_CYCLES sets the count (a soak).
TEST_F(Vst3MessageThread, FreeingAnInstanceStopsItsWaitingThreadAtOnce)
{
    const char* asked = std::getenv("MRV_VST3_INSTANCE_CYCLES");
    const int cycles = asked != nullptr ? std::atoi(asked) : 10;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        std::unique_ptr<vst3test::Instance> instance;
        std::thread([&] { instance = std::make_unique<vst3test::Instance>(module(), kRate, kBlock); }).join();
        ASSERT_TRUE(instance->valid());
        std::this_thread::sleep_for(20ms); // its message thread now waits
        const auto start = std::chrono::steady_clock::now();
        instance.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, 1s) << "cycle " << cycle << ": freeing took "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
}

TEST_F(Vst3MessageThread, MessagesArriveWithoutAnEditorWithOneOpenAndAfterItClosed)
{
    BareXDisplay display;
    if (!display.available())
        GTEST_SKIP() << "no X display";
    vst3test::Instance instance(module(), kRate, kBlock);
    ASSERT_TRUE(instance.valid());
    const auto hq = instance.parameterId("HQ Mode");
    const mrvtest::PacedBlockThread audio(kRate, kBlock, [&] { instance.process(); });
    const auto host = std::this_thread::get_id();

    // The change reaches the processor through a block; the latency it brings
    // reaches the host through the plug-in's message thread.
    int restarts = instance.latencyRestarts();
    instance.setParameter(hq, 1.0);
    ASSERT_TRUE(restartsPass(instance, restarts, false)) << "no latency restart without an editor";
    EXPECT_NE(instance.lastRestartThread(), host);

    const unsigned long window = display.showWindow(0, 0, 800, 500, false);
    ASSERT_NE(window, 0u);
    // The framework's thread gives way to the host's run loop as the editor attaches.
    const auto threads = mrvtest::threadRuns();
    ASSERT_TRUE(instance.openEditor(window));
    EXPECT_TRUE(aThreadEnds(threads)) << "the plug-in's message thread went on with the editor open";
    // The editor's timers post to its message queue, which the run loop now serves.
    EXPECT_GT(instance.runLoopFor(500ms), 10) << "the editor's timers did not reach the host's run loop";
    restarts = instance.latencyRestarts();
    instance.setParameter(hq, 0.0);
    ASSERT_TRUE(restartsPass(instance, restarts, true)) << "no latency restart with the editor open";
    EXPECT_EQ(instance.lastRestartThread(), host);

    instance.closeEditor();
    display.destroyWindow(window);
    restarts = instance.latencyRestarts();
    instance.setParameter(hq, 1.0);
    ASSERT_TRUE(restartsPass(instance, restarts, false)) << "no latency restart after the editor closed";
    EXPECT_NE(instance.lastRestartThread(), host);
    const Wakeups wakeups = wakeupsInOneSecond(audio.threadId());
    EXPECT_LT(wakeups.total, kRestingWakeups) << "wakeups in one second after the editor closed:" << wakeups.byThread;
}
} // namespace
