// How often an idle instance's threads wake: the built VST3 and LV2, each
// in a small host of our own without JUCE (tests/host's VST3 host over the
// module's factory, tests/lv2's lilv host), so that every thread the
// benchmark did not start is the plug-in's. An audio thread runs blocks of
// silence at real time; the benchmark's own thread is the host's UI thread:
// it sleeps with no editor open, and with one open it runs the VST3's run
// loop (the plug-in's descriptors) or makes the LV2 editor's idle calls at
// 30 a second, as a GTK host does. Each iteration watches the plug-in's
// threads for half a second through their context switches
// (ThreadActivity.h); --benchmark_min_time=5 watches ten of them.
//
// Counters: wakeups/s, all the plug-in's threads together; host_calls/s,
// the run loop's handler calls or the idle calls made on the host's thread.
// The label names the threads that woke, with their wakeups a second.
// Editor rows need an X display (xvfb-run) and are skipped without one.
#include "BareXDisplay.h"
#include "Lv2TestEditor.h"
#include "Lv2TestHost.h"
#include "PacedBlockThread.h"
#include "ThreadActivity.h"
#include "Vst3TestHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <stdlib.h>

namespace
{
using namespace std::chrono_literals;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// What a new instance does once (presets, the first blocks) is not rest.
constexpr auto kSettle = 500ms;
constexpr auto kWindow = 500ms;

enum class Format
{
    vst3,
    lv2
};

// Our own home, set before anything loads, so plug-ins and presets a user
// installed never stand in for the built ones.
[[maybe_unused]] const bool ownHome = ::setenv("HOME", MRV_BENCH_HOME, 1) == 0;

BareXDisplay& display()
{
    static BareXDisplay bare;
    return bare;
}

// Loaded once: a host keeps a module loaded while it has instances.
vst3test::Module& vst3Module()
{
    static vst3test::Module loaded(MRV_VST3_BUNDLE);
    return loaded;
}

struct Lv2Host
{
    lv2test::World world{MRV_LV2_BUNDLE};
    lv2test::UridMap urids;
};
Lv2Host& lv2Host()
{
    static Lv2Host host;
    return host;
}

// One instance at rest in its host, with the editor open or not; host()
// spends a window on the host's UI thread and says how many calls it made.
class RestingInstance
{
public:
    virtual ~RestingInstance() = default;
    virtual int host(std::chrono::milliseconds window) = 0;
    virtual int audioThread() const = 0;
};

class RestingVst3 final : public RestingInstance
{
public:
    explicit RestingVst3(bool editor) : mInstance(vst3Module(), kRate, kBlock)
    {
        if (!mInstance.valid())
            throw std::runtime_error("the VST3 made no instance");
        mAudio = std::make_unique<mrvtest::PacedBlockThread>(kRate, kBlock, [this] { mInstance.process(); });
        if (!editor)
            return;
        mWindow = display().showWindow(0, 0, 800, 500, false);
        mEditor = mWindow != 0 && mInstance.openEditor(mWindow);
        if (!mEditor)
            throw std::runtime_error("the VST3 editor did not open");
    }
    ~RestingVst3() override
    {
        mInstance.closeEditor();
        if (mWindow != 0)
            display().destroyWindow(mWindow);
        mAudio.reset();
    }

    int host(std::chrono::milliseconds window) override
    {
        if (mEditor)
            return mInstance.runLoopFor(window);
        std::this_thread::sleep_for(window);
        return 0;
    }
    int audioThread() const override { return mAudio->threadId(); }

private:
    vst3test::Instance mInstance;
    std::unique_ptr<mrvtest::PacedBlockThread> mAudio;
    unsigned long mWindow = 0;
    bool mEditor = false;
};

class RestingLv2 final : public RestingInstance
{
public:
    explicit RestingLv2(bool editor) : mInstance(lv2Host().world, lv2Host().urids, MRV_LV2_URI, kRate, kBlock)
    {
        if (!mInstance.valid())
            throw std::runtime_error("lilv made no LV2 instance");
        mAudio = std::make_unique<mrvtest::PacedBlockThread>(kRate, kBlock, [this] { mInstance.runSilence(kBlock); });
        if (!editor)
            return;
        mWindow = display().showWindow(0, 0, 800, 500, false);
        if (mWindow != 0)
            mEditor = std::make_unique<lv2test::Editor>(lv2Host().world, lv2Host().urids, mInstance, mWindow);
        if (mEditor == nullptr || !mEditor->valid())
            throw std::runtime_error("the LV2 editor did not open");
    }
    ~RestingLv2() override
    {
        mEditor.reset();
        if (mWindow != 0)
            display().destroyWindow(mWindow);
        mAudio.reset();
    }

    int host(std::chrono::milliseconds window) override
    {
        if (mEditor == nullptr)
        {
            std::this_thread::sleep_for(window);
            return 0;
        }
        int calls = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto next = start; next < start + window; next += 33ms, ++calls)
        {
            mEditor->idle();
            std::this_thread::sleep_until(next + 33ms);
        }
        return calls;
    }
    int audioThread() const override { return mAudio->threadId(); }

private:
    lv2test::Instance mInstance;
    std::unique_ptr<mrvtest::PacedBlockThread> mAudio;
    unsigned long mWindow = 0;
    std::unique_ptr<lv2test::Editor> mEditor;
};

void BM_IdleWakeups(benchmark::State& state)
{
    const auto format = Format(state.range(0));
    const bool editor = state.range(1) != 0;
    if (editor && !display().available())
    {
        state.SkipWithError("no X display");
        return;
    }
    std::unique_ptr<RestingInstance> instance;
    try
    {
        if (format == Format::vst3)
            instance = std::make_unique<RestingVst3>(editor);
        else
            instance = std::make_unique<RestingLv2>(editor);
    }
    catch (const std::exception& error)
    {
        state.SkipWithError(error.what());
        return;
    }
    instance->host(std::chrono::duration_cast<std::chrono::milliseconds>(kSettle));

    std::map<std::string, uint64_t> byThread;
    uint64_t wakeups = 0;
    int64_t hostCalls = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto before = mrvtest::threadRuns();
        const auto start = std::chrono::steady_clock::now();
        hostCalls += instance->host(kWindow);
        const auto after = mrvtest::threadRuns();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& [id, runs] :
             mrvtest::runsBetween(before, after, {mrvtest::currentThreadId(), instance->audioThread()}))
        {
            byThread[runs.name + " (" + std::to_string(id) + ")"] += runs.switches;
            wakeups += runs.switches;
        }
        seconds += took;
        state.SetIterationTime(took);
    }
    state.counters["wakeups/s"] = double(wakeups) / seconds;
    state.counters["host_calls/s"] = double(hostCalls) / seconds;
    // The threads that woke, with their wakeups a second, and how many did not.
    std::ostringstream label;
    label << std::fixed << std::setprecision(1);
    int asleep = 0;
    for (const auto& [thread, runs] : byThread)
        if (runs == 0)
            ++asleep;
        else
            label << thread << " " << double(runs) / seconds << ", ";
    label << asleep << " asleep";
    state.SetLabel(label.str());
}
BENCHMARK(BM_IdleWakeups)
    ->ArgNames({"format", "editor"})
    ->Args({int(Format::vst3), 0})
    ->Args({int(Format::vst3), 1})
    ->Args({int(Format::lv2), 0})
    ->Args({int(Format::lv2), 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
