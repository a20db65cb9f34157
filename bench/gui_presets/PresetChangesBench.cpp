// What a user with a large preset library waits for when changing it in the
// real Standalone while it plays, each change made as a person makes it in
// the open preset browser: save ('n', a name typed, Return), rename ('e', a
// letter typed before the name, Return), update ('u', Return) and delete
// (Delete, Return), the last three on a user preset made current with the up
// key where none was. Each is measured from the Return that submits the
// dialog to the end of the frame that shows the browser again over the
// changed list: the store read the files since the press (reloads), no
// dialog shows, and the browser shows its latest list. A build whose frame
// report tells neither the reloads nor the dialog (an older one, run through
// MRV_LIBRARY_STANDALONE) ends at the first frame after the press that shows
// the browser up to date: the dialog hid it until then. Counters: the median
// and worst time, and gap_ms, the longest wait for a frame between the press
// and that frame in any run (a stalled message thread presents none).
//
// Then the memory of 50 such saves at 20,000 presets, each followed by
// closing the browser and opening it again (a reading of the files): the
// resident memory 0.5 s after the first complete frame, 1 s after the last
// save and at its peak (MB, from /proc), and the user file's size (MB).
//
// A JACK server with the dummy driver plays a sine into the Standalone
// throughout; each run skips, with the reason, without a display, XTest or
// jackd. The four changes of one library size share one Standalone, in that
// order, since a start-up each would cost the smoke run seconds. Runs per
// change and size: MRV_LIBRARY_RUNS (default 5); MRV_LIBRARY_LARGEST and
// MRV_LIBRARY_STANDALONE as for PresetLibraryBench.cpp.
#include "StandaloneLibrarySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace presetlibrary;

enum class Change
{
    save,
    rename,
    update,
    remove,
};

// A playing Standalone and what the changes made of its library so far.
struct ChangeSession : Session
{
    explicit ChangeSession(int presets) : count(presets), userPresets(presets) {}

    const int count;
    int userPresets; // user presets come first in the store's list
    int saved = 0;   // names given so far
    std::string failure;
};

// The session of the library size last asked for, kept for the next change.
std::unique_ptr<ChangeSession>& sessionSlot()
{
    static std::unique_ptr<ChangeSession> slot;
    return slot;
}

// A playing session for count presets, the one kept unless fresh; null (the
// benchmark skipped with the reason) when it could not start.
ChangeSession* playingSession(benchmark::State& state, int count, bool fresh)
{
    std::unique_ptr<ChangeSession>& slot = sessionSlot();
    if (fresh || slot == nullptr || slot->count != count || !slot->failure.empty() || !slot->app->running())
    {
        // One at a time: the JACK server's name is the program's.
        slot.reset();
        slot = std::make_unique<ChangeSession>(count);
        slot->failure = slot->tryStart(count, true);
    }
    if (!slot->failure.empty())
    {
        state.SkipWithError(slot->failure.c_str());
        return nullptr;
    }
    return slot.get();
}

// A dialog shows: the browser hides under it, which is all an older build tells.
bool dialogShows(const Frame& f) { return f.dialog == 1 || (f.dialog < 0 && f.browser == 0); }

// The browser shows the list of a reading made after before.
bool changeShown(const Frame& before, const Frame& f)
{
    return f.browser == 2 && (f.reloads < 0 || (f.reloads > before.reloads && f.dialog == 0));
}

bool openBrowser(ChangeSession& session)
{
    if (session.app->frames->last()->browser == 2)
        return true;
    const int64_t opening = session.desk.clickTaskButton(TaskButton::presets);
    if (!session.app->frames->waitFor(opening, [](const Frame& f) { return f.browser == 2; }))
        return false;
    session.desk.parkPointer();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return true;
}

bool closeBrowser(ChangeSession& session)
{
    const int64_t closing = session.desk.clickTaskButton(TaskButton::presets);
    const bool closed =
        session.app->frames->waitFor(closing, [](const Frame& f) { return f.browser == 0; }).has_value();
    session.desk.parkPointer();
    return closed;
}

// A user preset current: the one above the default (the first factory
// preset) when a factory preset is.
bool userPresetCurrent(ChangeSession& session)
{
    if (session.app->frames->last()->preset < session.userPresets)
        return true;
    if (session.userPresets == 0)
        return false;
    const int64_t sent = session.desk.pressKey(XK_Up);
    const int wanted = session.userPresets - 1;
    if (!session.app->frames->waitFor(sent, [&](const Frame& f) { return f.preset == wanted && f.browser == 2; }))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
}

bool openDialog(ChangeSession& session, KeySym key)
{
    const int64_t sent = session.desk.pressKey(key);
    if (!session.app->frames->waitFor(sent, dialogShows))
        return false;
    // The dialog's first field takes the keys once it is up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
}

struct Submitted
{
    int64_t ns = 0;    // from the press to the frame that shows the change
    int64_t gapNs = 0; // the longest wait for a frame in that time
};

// Returns the dialog's change and waits for the frame that shows it.
std::optional<Submitted> submit(ChangeSession& session)
{
    FrameLog& frames = *session.app->frames;
    const Frame before = *frames.last();
    const int64_t sent = session.desk.pressKey(XK_Return);
    const auto shown = frames.waitFor(sent, [&](const Frame& f) { return changeShown(before, f); });
    if (!shown)
        return std::nullopt;
    return Submitted{shown->ns - sent, frames.longestGap(sent, shown->ns)};
}

// The change made through its dialog in the open browser; empty with the reason it could not be.
std::optional<Submitted> makeChange(ChangeSession& session, Change change, std::string& failure)
{
    if (!openBrowser(session))
    {
        failure = "the browser never showed";
        return std::nullopt;
    }
    if (change != Change::save && !userPresetCurrent(session))
    {
        failure = "no user preset could be made current";
        return std::nullopt;
    }
    const KeySym key = change == Change::save     ? XK_n
                       : change == Change::rename ? XK_e
                       : change == Change::update ? XK_u
                                                  : XK_Delete;
    if (!openDialog(session, key))
    {
        failure = "the dialog never showed";
        return std::nullopt;
    }
    if (change == Change::save || change == Change::rename)
    {
        session.desk.type(change == Change::save ? "saved " + std::to_string(++session.saved) : "r");
        // The field shows what was typed before the Return.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::optional<Submitted> submitted = submit(session);
    if (!submitted)
    {
        failure = "the change never showed";
        return std::nullopt;
    }
    session.userPresets += change == Change::save ? 1 : change == Change::remove ? -1 : 0;
    // The dialog's fade ends before the next change.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return submitted;
}

void BM_Change(benchmark::State& state, Change change)
{
    ChangeSession* session = playingSession(state, int(state.range(0)), false);
    if (session == nullptr)
        return;
    std::vector<double> times;
    double gap = 0;
    for (auto _ : state)
    {
        std::string failure;
        const std::optional<Submitted> made = makeChange(*session, change, failure);
        if (!made)
        {
            state.SkipWithError(failure.c_str());
            session->failure = failure; // the next change starts afresh
            return;
        }
        state.SetIterationTime(double(made->ns) / 1e9);
        times.push_back(milliseconds(made->ns));
        gap = std::max(gap, milliseconds(made->gapNs));
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["gap_ms"] = gap;
    state.counters["rss_MB"] = session->app->residentMegabytes();
}

// 50 saves, each with the browser closed and opened again after it.
void BM_MemoryAfterSaves(benchmark::State& state)
{
    ChangeSession* session = playingSession(state, int(state.range(0)), true);
    if (session == nullptr)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double first = session->app->residentMegabytes();
    for (auto _ : state)
        for (int i = 0; i < 50; ++i)
        {
            std::string failure;
            if (!makeChange(*session, Change::save, failure) || !closeBrowser(*session))
            {
                state.SkipWithError(failure.empty() ? "the browser never closed" : failure.c_str());
                return;
            }
        }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.counters["rss_first_MB"] = first;
    state.counters["rss_after_MB"] = session->app->residentMegabytes();
    state.counters["rss_peak_MB"] = session->app->residentMegabytes("VmHWM:");
    state.counters["file_MB"] = session->app->fileMegabytes;
    sessionSlot().reset();
}

// Grouped by size, so that the four changes of a size share their session.
[[maybe_unused]] const bool registered = [] {
    const std::pair<const char*, Change> changes[] = {{"BM_SavePreset", Change::save},
                                                      {"BM_RenamePreset", Change::rename},
                                                      {"BM_UpdatePreset", Change::update},
                                                      {"BM_DeletePreset", Change::remove}};
    for (const int count : {3, 2000, 20000})
        for (const auto& [name, change] : changes)
            benchmark::RegisterBenchmark(name, BM_Change, change)
                ->Arg(count)
                ->UseManualTime()
                ->Iterations(runsFromEnvironment(5))
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MemoryAfterSaves", BM_MemoryAfterSaves)
        ->Arg(20000)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    return true;
}();
} // namespace
