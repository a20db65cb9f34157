// What a user with a large preset library waits for in the real Standalone:
// from the moment an input is sent (XTest, as a person's keyboard and mouse)
// to the end of the frame that shows its result, as the editor's frame report
// tells it (MRV_FRAME_REPORT, gui/editor/FrameReport.h). Start-up from the
// launch to the first complete frame; opening the preset browser with its
// toolbar button until it shows the list of the store's latest reading; a
// step with the toolbar's Next and Prev Preset buttons (the browser closed)
// and with the arrow keys in the open browser, until the frame shows the new
// preset current. The step from the default (the first factory preset) back
// opens the user section, and each further one goes deeper into it.
//
// Argument: user presets, all in one section as the product's writer adds
// them, every third with a note (3, 2,000, 20,000). Besides the time, each
// run reports the Standalone's resident memory (MB, from /proc) when the
// first complete frame is up and at the end of the run, and the user file's
// size (MB).
//
// Under an X display (xvfb-run): each run skips, with the reason, without a
// display or the XTest extension. The Standalone gets a home, preferences
// and the installed content of its own, and no audio device. Runs per size:
// MRV_LIBRARY_RUNS (default 5 steps or openings, 3 start-ups); libraries
// larger than MRV_LIBRARY_LARGEST presets (default all) are skipped.
// MRV_LIBRARY_STANDALONE runs another build's Standalone the same way.
#include "StandaloneLibrarySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using namespace presetlibrary;

void BM_StartUp(benchmark::State& state)
{
    double resident = 0, file = 0;
    for (auto _ : state)
    {
        Session session;
        if (!session.start(state, int(state.range(0))))
            return;
        state.SetIterationTime(double(session.firstComplete->ns - session.app->launchedNs) / 1e9);
        // What the window holds once it is up, after the first complete frame's own work.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        resident = session.app->residentMegabytes();
        file = session.app->fileMegabytes;
    }
    state.counters["rss_MB"] = resident;
    state.counters["file_MB"] = file;
}

void BM_OpenBrowser(benchmark::State& state)
{
    Session session;
    if (!session.start(state, int(state.range(0))))
        return;
    double worst = 0;
    for (auto _ : state)
    {
        const int64_t sent = session.desk.clickTaskButton(TaskButton::presets);
        const auto shown = session.app->frames->waitFor(sent, [](const Frame& f) { return f.browser == 2; });
        if (!shown)
        {
            state.SkipWithError("the browser never showed");
            return;
        }
        state.SetIterationTime(double(shown->ns - sent) / 1e9);
        worst = std::max(worst, milliseconds(shown->ns - sent));
        const int64_t closing = session.desk.clickTaskButton(TaskButton::presets);
        if (!session.app->frames->waitFor(closing, [](const Frame& f) { return f.browser == 0; }))
        {
            state.SkipWithError("the browser never closed");
            return;
        }
        session.desk.parkPointer();
    }
    state.counters["worst_ms"] = worst;
    state.counters["rss_MB"] = session.app->residentMegabytes();
}

// Steps with a toolbar button (range 1: 1 next, -1 previous), the browser closed.
void BM_StepButtons(benchmark::State& state)
{
    Session session;
    if (!session.start(state, int(state.range(0))))
        return;
    const KeTaskButtonId button = state.range(1) > 0 ? TaskButton::nextPreset : TaskButton::previousPreset;
    double worst = 0;
    for (auto _ : state)
    {
        const int before = session.app->frames->last()->preset;
        const int64_t sent = session.desk.clickTaskButton(button);
        const auto shown = session.app->frames->waitFor(sent, [&](const Frame& f) { return f.preset != before; });
        if (!shown)
        {
            state.SkipWithError("the step never showed");
            return;
        }
        state.SetIterationTime(double(shown->ns - sent) / 1e9);
        worst = std::max(worst, milliseconds(shown->ns - sent));
        // The button's own animation ends before the next click.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    state.counters["worst_ms"] = worst;
    state.counters["rss_MB"] = session.app->residentMegabytes();
}

// Steps with the up and down keys in turn in the open browser, from the
// default to the row above it and back, so that a small library never runs
// out of rows to step to.
void BM_StepBrowserKeys(benchmark::State& state)
{
    Session session;
    if (!session.start(state, int(state.range(0))))
        return;
    const int64_t opening = session.desk.clickTaskButton(TaskButton::presets);
    if (!session.app->frames->waitFor(opening, [](const Frame& f) { return f.browser == 2; }))
    {
        state.SkipWithError("the browser never showed");
        return;
    }
    session.desk.parkPointer();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    double worst = 0;
    bool up = true;
    for (auto _ : state)
    {
        const int before = session.app->frames->last()->preset;
        const int64_t sent = session.desk.pressKey(up ? XK_Up : XK_Down);
        up = !up;
        const auto shown =
            session.app->frames->waitFor(sent, [&](const Frame& f) { return f.preset != before && f.browser == 2; });
        if (!shown)
        {
            state.SkipWithError("the step never showed");
            return;
        }
        state.SetIterationTime(double(shown->ns - sent) / 1e9);
        worst = std::max(worst, milliseconds(shown->ns - sent));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    state.counters["worst_ms"] = worst;
    state.counters["rss_MB"] = session.app->residentMegabytes();
}

const int startUps = runsFromEnvironment(3), interactions = runsFromEnvironment(5);

BENCHMARK(BM_StartUp)
    ->Arg(3)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(startUps)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBrowser)
    ->Arg(3)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(interactions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepButtons)
    ->Args({3, 1})
    ->Args({3, -1})
    ->Args({2000, 1})
    ->Args({2000, -1})
    ->Args({20000, 1})
    ->Args({20000, -1})
    ->UseManualTime()
    ->Iterations(interactions)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepBrowserKeys)
    ->Arg(3)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(interactions)
    ->Unit(benchmark::kMillisecond);
} // namespace
