// The window's costs: the time from construction to its first composited
// frame, one 16 ms timer tick, and the render thread's time per frame (from
// the window's own render load meter) when nothing changed, when one control
// moves each frame and when every layer repaints, at 100 % and 200 % (with
// the CPU time per frame of every thread but the message thread's: the render
// thread and the software rasteriser's workers), and
// the memory after many windows opened and closed. Its own
// main, so the framework's runtime lives exactly as long as the run.
#include "BareXDisplay.h"
#include "KelAudioProcessorEditor.h"
#include "MessageLoop.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "PassThroughDspHost.h"
#include "TemporaryPreferenceFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
struct Runtime
{
    BareXDisplay display;
    TemporaryPreferenceFolder preferences;
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor{PassThroughDspHost::make};
};

// Made and destroyed by main, so the framework shuts down before the
// program's static objects go.
Runtime* theRuntime = nullptr;

Runtime& runtime() { return *theRuntime; }

std::unique_ptr<KelAudioProcessorEditor> openWindow(int scalePercent)
{
    {
        KelUserPrefs prefs;
        prefs.uiScale.set(scalePercent);
        prefs.alwaysOpenAdvPane.set(KelUserPrefs::AlwaysOpenAdvPane::openInNewInstances);
    }
    auto editor = std::make_unique<KelAudioProcessorEditor>(runtime().processor);
    editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible(true);
    return editor;
}

// Runs the message loop until the render thread has started one more frame
// after the call, and then one more, so the frame asked for has finished.
bool nextFrame(KelAudioProcessorEditor& editor)
{
    for (int i = 0; i < 2; ++i)
    {
        auto started = std::make_shared<std::atomic<bool>>(false);
        if (!runtime().processor.mRenderRing.push([started](EditorRingReceiver*) { *started = true; }))
            return false;
        if (!mrvtest::dispatchUntil([&] {
                editor.glContext().triggerRepaint();
                return started->load();
            }))
            return false;
    }
    return true;
}

void markEveryLayerDirty(juce::Component& component)
{
    if (auto* skia = dynamic_cast<KelSkiaComponent*>(&component))
        skia->scaffold->markDirty();
    for (auto* child : component.getChildren())
        markEveryLayerDirty(*child);
}

// User plus system seconds of every thread of this process but the calling
// one, from /proc.
double otherThreadsCpuSeconds()
{
    const std::string self = std::to_string(syscall(SYS_gettid));
    double ticks = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        if (task.path().filename() == self)
            continue;
        std::ifstream file(task.path() / "stat");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        // After the name: utime is field 14 and stime field 15.
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14)
                ticks += std::stod(field);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

enum class Change
{
    nothing,
    oneControl,
    everyLayer,
};

void renderFrames(benchmark::State& state, Change change)
{
    if (!runtime().display.available())
    {
        state.SkipWithError("no X display");
        return;
    }
    auto editor = openWindow(int(state.range(0)));
    // The render ring takes work once the render thread has drained it.
    mrvtest::dispatchUntil([&] {
        editor->glContext().triggerRepaint();
        return editor->renderState() != KelAudioProcessorEditor::renderNotTested;
    });
    if (!nextFrame(*editor) || editor->renderState() != KelAudioProcessorEditor::rendering)
    {
        state.SkipWithError("no OpenGL 3.2 frame");
        return;
    }
    CPUUsage& load = *runtime().processor.renderLoadMeter();
    load.load = -1.0f;
    load.enabled = true;
    juce::KelAudioParameter& gain = *runtime().processor.mParameters[ParameterIndex::bassGain];
    int step = 0;
    const double cpuBefore = otherThreadsCpuSeconds();
    const uint64_t framesBefore = editor->presentedFrames();
    for (auto _ : state)
    {
        if (change == Change::oneControl)
            gain.setValueNotifyingHost(plainToNormalised(ParameterIndex::bassGain, float(step++ % 20) - 10.0f));
        else if (change == Change::everyLayer)
            markEveryLayerDirty(*editor);
        editor->timerCallback();
        if (!nextFrame(*editor))
        {
            state.SkipWithError("the render thread stopped");
            break;
        }
    }
    load.enabled = false;
    // The meter's mean is the frame time in percent of a 60 Hz frame.
    state.counters["render_ms"] = double(load.load.load()) / 6.0;
    if (const uint64_t frames = editor->presentedFrames() - framesBefore; frames > 0)
        state.counters["gl_cpu_ms"] = 1000.0 * (otherThreadsCpuSeconds() - cpuBefore) / double(frames);
}

void BM_RenderStillFrame(benchmark::State& state) { renderFrames(state, Change::nothing); }
void BM_RenderOneControlMoving(benchmark::State& state) { renderFrames(state, Change::oneControl); }
void BM_RenderEveryLayer(benchmark::State& state) { renderFrames(state, Change::everyLayer); }
BENCHMARK(BM_RenderStillFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderOneControlMoving)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderEveryLayer)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_TimerTick(benchmark::State& state)
{
    if (!runtime().display.available())
    {
        state.SkipWithError("no X display");
        return;
    }
    auto editor = openWindow(100);
    juce::KelAudioParameter& gain = *runtime().processor.mParameters[ParameterIndex::bassGain];
    int step = 0;
    for (auto _ : state)
    {
        // One host change per tick, as under automation.
        gain.setValueNotifyingHost(plainToNormalised(ParameterIndex::bassGain, float(step++ % 20) - 10.0f));
        editor->timerCallback();
    }
}
BENCHMARK(BM_TimerTick)->Unit(benchmark::kMicrosecond);

void BM_TimeToFirstFrame(benchmark::State& state)
{
    if (!runtime().display.available())
    {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto editor = openWindow(100);
        const bool drawn =
            mrvtest::dispatchUntil([&] { return editor->renderState() == KelAudioProcessorEditor::rendering; });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!drawn)
        {
            state.SkipWithError("no frame");
            break;
        }
    }
}
BENCHMARK(BM_TimeToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Resident memory in kB, from /proc.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Windows opened, drawn and closed over and over: the resident memory after
// the later half of the cycles against the earlier half shows any growth.
void BM_OpenDrawClose(benchmark::State& state)
{
    if (!runtime().display.available())
    {
        state.SkipWithError("no X display");
        return;
    }
    const auto cycle = [] {
        auto editor = openWindow(100);
        return mrvtest::dispatchUntil([&] { return editor->renderState() == KelAudioProcessorEditor::rendering; });
    };
    long halfway = 0;
    int64_t cycles = 0;
    for (auto _ : state)
    {
        if (!cycle())
        {
            state.SkipWithError("no frame");
            break;
        }
        if (++cycles == state.max_iterations / 2)
            halfway = residentKilobytes();
    }
    state.counters["rss_growth_kb"] = double(residentKilobytes() - halfway);
}
BENCHMARK(BM_OpenDrawClose)->Iterations(100)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Runtime runtimeForThisRun;
    theRuntime = &runtimeForThisRun;
    benchmark::RunSpecifiedBenchmarks();
    theRuntime = nullptr;
    benchmark::Shutdown();
    return 0;
}
