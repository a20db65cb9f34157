// What long use does to the real Standalone's memory: a person's random use
// of it over a large library of user presets while a sine plays through a
// dummy JACK server, for ten minutes. The preset browser opened and closed,
// scrolled with the wheel, stepped with the keys and clicked into; presets
// saved, renamed, updated and deleted through their dialogs, typed into and
// confirmed or cancelled; the banner's menus and a preset's menu opened and
// left; the language, the theme and the window size switched through the
// menus; the advanced pane, the preset steps, undo, redo and the compare
// buttons; pauses. Each action is drawn by a random generator seeded with
// MRV_RANDOM_USE_SEED (default 1) and sent through XTest as a person's
// keyboard and mouse. It waits for the frame that shows its result where the
// frame report tells one (StandaloneLibrarySession.h), else a bounded time,
// so an action that did nothing (a rename while a factory preset is current)
// is simply followed by the next.
//
// Each second a thread samples the Standalone's resident memory (/proc) and
// what glibc's allocator holds (HeapReporter.c, loaded into the Standalone).
// MRV_RANDOM_USE_LOG names a CSV file for the samples (seconds since the
// first complete frame; the resident memory and its anonymous, file and
// shared parts; the heap in use, free and mapped on its own, MB; the heap
// columns empty where no report came); each minute's malloc_info, arena by
// arena, goes beside it (<log>.arenas), and each action with the seconds it
// started at (<log>.actions). After the use the browser closes and the
// Standalone rests for 30 s (half the time of use when that is shorter).
// A full run: xvfb-run -s "-screen 0 1280x1024x24" mrv_random_use_bench
// --benchmark_filter=BM_RandomUse/20000/ (about eleven minutes).
//
// Counters (MB): the resident memory 0.5 s after the first complete frame;
// the user file's size; the floor of the resident memory (its least sample:
// a change of the library holds copies of the file for a second or two) in
// the minute before half time and in the last minute of use; the resident
// memory after the rest and at its peak; the heap in use after the rest; and
// the actions made. The standard error gets the actions and, per minute, the
// floor and the most of the resident memory and the floor of the heap in use.
//
// Argument: the user presets of the library (2,000, 20,000). The time of use
// is MRV_RANDOM_USE_SECONDS (default 600); MRV_LIBRARY_LARGEST and
// MRV_LIBRARY_STANDALONE as for PresetLibraryBench.cpp (a script that runs
// the Standalone under a profiler serves too). The smoke run uses 2,000
// presets for a few seconds. Under an X display of at least 1280 x 1024
// (xvfb-run); skips, with the reason, without a display, XTest or jackd.
#include "StandaloneLibrarySession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace presetlibrary;

double environmentNumber(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    const double value = text != nullptr ? std::atof(text) : 0;
    return value > 0 ? value : fallback;
}

// One second's sample of the Standalone's memory (MB; the heap's -1 without a
// report). Of the resident memory, anonymous (the allocator's arenas among
// it), file pages (libraries, fonts) and shared memory (JACK's segment).
struct MemorySample
{
    double seconds = 0, resident = 0, anonymous = 0, file = 0, shared = 0;
    double heapInUse = -1, heapFree = -1, heapMapped = -1;
};

// Samples a process's memory each second on a thread of its own, from the
// moment it is made until it goes; appends each sample to log when named.
class MemorySampler
{
public:
    MemorySampler(pid_t pid, fs::path heapReport, const std::string& log)
        : mPid(pid), mHeapReport(std::move(heapReport)), mStart(std::chrono::steady_clock::now())
    {
        if (!log.empty())
        {
            mLog.open(log, std::ios::trunc);
            mLog << "seconds,rss_MB,rss_anon_MB,rss_file_MB,rss_shmem_MB,heap_in_use_MB,heap_free_MB,heap_mmapped_MB\n";
        }
        mThread = std::thread([this] { run(); });
    }
    ~MemorySampler()
    {
        mStop = true;
        mThread.join();
    }
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;

    std::vector<MemorySample> samples() const
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mSamples;
    }

    double secondsSinceStart() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    }

private:
    void run()
    {
        for (auto next = mStart; !mStop; next += std::chrono::seconds(1))
        {
            MemorySample sample;
            sample.seconds = secondsSinceStart();
            readResident(sample);
            readHeap(sample);
            if (mLog.is_open())
            {
                mLog << sample.seconds;
                for (const double resident : {sample.resident, sample.anonymous, sample.file, sample.shared})
                    mLog << ',' << resident;
                for (const double heap : {sample.heapInUse, sample.heapFree, sample.heapMapped})
                    mLog << ',' << (heap >= 0 ? std::to_string(heap) : std::string());
                mLog << std::endl;
            }
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                mSamples.push_back(sample);
            }
            while (!mStop && std::chrono::steady_clock::now() < next + std::chrono::seconds(1))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void readResident(MemorySample& sample) const
    {
        const std::pair<const char*, double*> fields[] = {{"VmRSS:", &sample.resident},
                                                          {"RssAnon:", &sample.anonymous},
                                                          {"RssFile:", &sample.file},
                                                          {"RssShmem:", &sample.shared}};
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        for (std::string line; std::getline(status, line);)
            for (const auto& [name, value] : fields)
                if (line.rfind(name, 0) == 0)
                    *value = std::atof(line.c_str() + std::strlen(name)) / 1024.0;
    }

    // The last whole line of the heap report.
    void readHeap(MemorySample& sample) const
    {
        std::ifstream in(mHeapReport, std::ios::binary | std::ios::ate);
        const std::streamoff size = in.tellg();
        if (!in || size <= 0)
            return;
        in.seekg(std::max<std::streamoff>(0, size - 512));
        std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t end = tail.rfind('\n');
        const size_t start = end == std::string::npos ? end : tail.rfind('\n', end - 1);
        if (end == std::string::npos || start == std::string::npos)
            return;
        long long ns = 0;
        unsigned long long inUse = 0, free = 0, mapped = 0;
        if (std::sscanf(tail.c_str() + start + 1, "%lld in_use=%llu free=%llu mmapped=%llu", &ns, &inUse, &free,
                        &mapped)
            == 4)
        {
            sample.heapInUse = double(inUse) / 1048576.0;
            sample.heapFree = double(free) / 1048576.0;
            sample.heapMapped = double(mapped) / 1048576.0;
        }
    }

    const pid_t mPid;
    const fs::path mHeapReport;
    const std::chrono::steady_clock::time_point mStart;
    std::ofstream mLog; // the sampling thread's
    mutable std::mutex mMutex;
    std::vector<MemorySample> mSamples;
    std::atomic<bool> mStop{false};
    std::thread mThread; // last: stops before what it uses goes
};

// The actions a person takes, each with its weight in the draw.
enum class Action
{
    toggleBrowser,
    scrollList,
    stepKeys,
    clickRow,
    presetMenu,
    save,
    rename,
    update,
    remove,
    bannerMenu,
    language,
    theme,
    windowSize,
    advancedPane,
    toolbarButton,
    rest,
    count
};

constexpr std::array<const char*, size_t(Action::count)> actionNames{
    "browser", "scroll", "keys",     "click", "preset_menu", "save",     "rename",  "update",
    "delete",  "menu",   "language", "theme", "window_size", "advanced", "toolbar", "rest"};
constexpr std::array<int, size_t(Action::count)> actionWeights{8, 12, 10, 8, 3, 8, 5, 4, 4, 5, 6, 4, 3, 2, 5, 3};

// The preferences menu's entries in the order it shows them (by title).
constexpr int darkModeEntry = 3, windowSizeEntry = 10; // downs from none highlighted
constexpr int windowSizeSteps = 4;                     // 80 to 140 %: 200 % leaves a 1280-wide screen

// The preset browser's list in layout pixels, below its title bar.
constexpr float listLeft = 20, listRight = 470, listTop = 60, listBottom = 345;

class RandomUse
{
public:
    // log, when named, gets a line per action: the seconds since start and its name.
    RandomUse(Session& session, uint32_t seed, const std::string& log) : mSession(session), mRandom(seed)
    {
        if (!log.empty())
            mLog.open(log, std::ios::trunc);
    }

    // One action drawn; false when the Standalone is gone.
    bool act(double seconds)
    {
        std::discrete_distribution<int> draw(actionWeights.begin(), actionWeights.end());
        const auto action = Action(draw(mRandom));
        ++counts[size_t(action)];
        if (mLog.is_open())
            mLog << seconds << ' ' << actionNames[size_t(action)] << std::endl;
        switch (action)
        {
        case Action::toggleBrowser:
            if (mSession.app->frames->last()->browser == 0)
                openBrowser();
            else
                closeBrowser();
            break;
        case Action::scrollList:
            if (openBrowser())
                settle(desk().scroll(between(listLeft, listRight), between(listTop, listBottom),
                                     number(1, 40) * (number(0, 1) == 0 ? -1 : 1)));
            break;
        case Action::stepKeys:
            if (openBrowser())
                for (int i = number(1, 8); i > 0; --i)
                {
                    constexpr std::array<KeySym, 6> keys{XK_Up, XK_Down, XK_Up, XK_Down, XK_Page_Up, XK_Page_Down};
                    settle(desk().pressKey(keys[size_t(number(0, int(keys.size()) - 1))]), 80);
                }
            break;
        case Action::clickRow:
            if (openBrowser())
                settle(desk().click(between(listLeft, listRight), between(listTop, listBottom)), 300);
            break;
        case Action::presetMenu:
            if (openBrowser())
            {
                desk().click(between(listLeft, listRight), between(listTop, listBottom), 3);
                leaveMenu(number(0, 4), false);
            }
            break;
        case Action::save: changeThroughDialog(XK_n, true); break;
        case Action::rename: changeThroughDialog(XK_e, true); break;
        case Action::update: changeThroughDialog(XK_u, false); break;
        case Action::remove: changeThroughDialog(XK_Delete, false); break;
        case Action::bannerMenu:
        {
            constexpr std::array<KeTaskButtonId, 4> menus{TaskButton::preferences, TaskButton::diagnostics,
                                                          TaskButton::language, TaskButton::midiLearn};
            desk().clickTaskButton(menus[size_t(number(0, int(menus.size()) - 1))]);
            leaveMenu(number(0, 6), number(0, 2) == 0);
            break;
        }
        case Action::language:
            desk().clickTaskButton(TaskButton::language);
            chooseFromMenu(number(1, int(availableLanguages.size())), -1);
            break;
        case Action::theme:
            desk().clickTaskButton(TaskButton::preferences);
            chooseFromMenu(darkModeEntry, number(0, 1)); // Off or On
            break;
        case Action::windowSize:
            desk().clickTaskButton(TaskButton::preferences);
            chooseFromMenu(windowSizeEntry, number(0, windowSizeSteps - 1));
            followWindow();
            break;
        case Action::advancedPane:
            settle(desk().clickTaskButton(TaskButton::advancedControls), 400);
            followWindow();
            break;
        case Action::toolbarButton:
        {
            constexpr std::array<KeTaskButtonId, 7> buttons{
                TaskButton::previousPreset, TaskButton::nextPreset, TaskButton::undo,       TaskButton::redo,
                TaskButton::compareA,       TaskButton::compareB,   TaskButton::compareCopy};
            settle(desk().clickTaskButton(buttons[size_t(number(0, int(buttons.size()) - 1))]), 300);
            break;
        }
        case Action::rest: std::this_thread::sleep_for(std::chrono::milliseconds(number(500, 4000))); break;
        case Action::count: break;
        }
        return mSession.app->running();
    }

    // The browser closed and nothing left open over the window.
    void endUse()
    {
        desk().pressKey(XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (mSession.app->frames->last()->dialog == 1)
            desk().pressKey(XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (mSession.app->frames->last()->browser != 0)
            closeBrowser();
        desk().parkPointer();
    }

    std::array<int, size_t(Action::count)> counts{};

private:
    Desk& desk() { return mSession.desk; }
    FrameLog& frames() { return *mSession.app->frames; }

    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }
    float between(float low, float high) { return std::uniform_real_distribution<float>(low, high)(mRandom); }

    // Waits for the first frame after sent, or up to a moment; then a little more.
    void settle(int64_t sent, int ms = 150)
    {
        frames().waitFor(
            sent, [](const Frame&) { return true; }, std::chrono::seconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    bool openBrowser()
    {
        const std::optional<Frame> last = frames().last();
        if (last && last->browser == 2 && last->dialog != 1)
            return true;
        if (last && last->dialog == 1)
        {
            desk().pressKey(XK_Escape);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const int64_t opening = desk().clickTaskButton(TaskButton::presets);
        const bool shown = frames()
                               .waitFor(
                                   opening, [](const Frame& f) { return f.browser == 2; }, std::chrono::seconds(30))
                               .has_value();
        desk().parkPointer();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return shown;
    }

    void closeBrowser()
    {
        const int64_t closing = desk().clickTaskButton(TaskButton::presets);
        frames().waitFor(
            closing, [](const Frame& f) { return f.browser == 0; }, std::chrono::seconds(10));
        desk().parkPointer();
    }

    // An open menu: some steps down, into a submenu or not, then left with Escape.
    void leaveMenu(int downs, bool submenu)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (int i = 0; i < downs; ++i)
        {
            desk().pressKey(XK_Down);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        if (submenu)
        {
            desk().pressKey(XK_Right);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            desk().pressKey(XK_Escape);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        desk().pressKey(XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // An open menu: entry (downs from none highlighted) chosen; with a
    // submenu (its item >= 0), that item of the submenu.
    void chooseFromMenu(int entry, int item)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (int i = 0; i < entry; ++i)
        {
            desk().pressKey(XK_Down);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
        if (item >= 0)
        {
            desk().pressKey(XK_Right);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            for (int i = 0; i < item; ++i)
            {
                desk().pressKey(XK_Down);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        }
        settle(desk().pressKey(XK_Return), 500);
    }

    // The window's new place and scale once it has taken its new size.
    void followWindow()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        desk().findEditor(mSession.app->pid());
    }

    // A dialog opened with key in the open browser (rename, update and delete
    // on a user preset), typed into when typing, then confirmed, waiting for
    // the frame that shows the change, or cancelled.
    void changeThroughDialog(KeySym key, bool typing)
    {
        if (!openBrowser())
            return;
        const int64_t sent = desk().pressKey(key);
        if (!frames().waitFor(
                sent, [](const Frame& f) { return f.dialog == 1; }, std::chrono::seconds(3)))
            return; // a factory preset current: the key did nothing
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (typing)
        {
            std::string text = key == XK_n ? "used " + std::to_string(++mSaved) + " " : "";
            for (int i = number(1, 12); i > 0; --i)
                text += char('a' + number(0, 25));
            desk().type(text);
            for (int i = number(0, 3); i > 0; --i)
                desk().pressKey(XK_BackSpace);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (number(0, 3) == 0)
        {
            const int64_t cancelled = desk().pressKey(XK_Escape);
            frames().waitFor(
                cancelled, [](const Frame& f) { return f.dialog == 0; }, std::chrono::seconds(5));
        }
        else
        {
            const Frame before = *frames().last();
            const int64_t confirmed = desk().pressKey(XK_Return);
            const bool shown =
                frames()
                    .waitFor(
                        confirmed,
                        [&](const Frame& f) { return f.dialog == 0 && f.browser == 2 && f.reloads > before.reloads; },
                        std::chrono::seconds(60))
                    .has_value();
            if (!shown && frames().last()->dialog == 1)
                desk().pressKey(XK_Escape); // refused: the dialog says why
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

    Session& mSession;
    std::ofstream mLog;
    std::mt19937 mRandom;
    int mSaved = 0;
};

void BM_RandomUse(benchmark::State& state)
{
    const int count = int(state.range(0));
    const double useSeconds = environmentNumber("MRV_RANDOM_USE_SECONDS", 600);
    const auto seed = uint32_t(environmentNumber("MRV_RANDOM_USE_SEED", 1));
    const char* logName = std::getenv("MRV_RANDOM_USE_LOG");
    const std::string log = logName != nullptr ? logName : "";
    const mrvtest::ScratchFolder scratch{"mrv-random-use"};
    const fs::path heapReport = log.empty() ? scratch.path / "heap" : fs::path(log + ".heap");
    std::error_code ignored;
    fs::remove(heapReport, ignored);
    fs::remove(heapReport.string() + ".arenas", ignored);
    if (!log.empty())
        fs::remove(log + ".arenas", ignored);

    Session session;
    if (!session.start(state, count, true, {"LD_PRELOAD=" MRV_HEAP_REPORTER, "MRV_HEAP_REPORT=" + heapReport.string()}))
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double first = session.app->residentMegabytes();

    std::optional<MemorySampler> sampler;
    RandomUse use(session, seed, log.empty() ? std::string() : log + ".actions");
    for (auto _ : state)
    {
        sampler.emplace(session.app->pid(), heapReport, log);
        while (sampler->secondsSinceStart() < useSeconds)
            if (!use.act(sampler->secondsSinceStart()))
            {
                state.SkipWithError("the Standalone ended");
                return;
            }
        use.endUse();
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(30.0, useSeconds / 2)));
    }
    const std::vector<MemorySample> samples = sampler->samples();
    sampler.reset();
    if (!log.empty())
        fs::rename(heapReport.string() + ".arenas", log + ".arenas", ignored);

    // A change of the library holds copies of the file for a second or two;
    // the floor of a stretch of use, its least sample, is what stays.
    const auto floorOf = [&](double from, double to) {
        double least = -1;
        for (const MemorySample& sample : samples)
            if (sample.seconds >= from && sample.seconds < to && (least < 0 || sample.resident < least))
                least = sample.resident;
        return least;
    };
    const double minute = std::min(60.0, useSeconds / 2);
    state.counters["rss_first_MB"] = first;
    state.counters["file_MB"] = session.app->fileMegabytes;
    state.counters["rss_floor_half_MB"] = floorOf(useSeconds / 2 - minute, useSeconds / 2);
    state.counters["rss_floor_end_MB"] = floorOf(useSeconds - minute, useSeconds);
    state.counters["rss_rest_MB"] = samples.back().resident;
    state.counters["rss_peak_MB"] = session.app->residentMegabytes("VmHWM:");
    state.counters["heap_in_use_MB"] = samples.back().heapInUse;
    int actions = 0;
    for (const int n : use.counts)
        actions += n;
    state.counters["actions"] = actions;

    // For a person: the actions made, and a line per minute of use.
    std::fprintf(stderr, "actions:");
    for (size_t i = 0; i < use.counts.size(); ++i)
        std::fprintf(stderr, " %s=%d", actionNames[i], use.counts[i]);
    std::fprintf(stderr, "\nminute  rss_floor_MB  rss_max_MB  heap_in_use_floor_MB\n");
    for (double from = 0; from < samples.back().seconds; from += minute)
    {
        double most = 0, heapFloor = -1;
        for (const MemorySample& sample : samples)
            if (sample.seconds >= from && sample.seconds < from + minute)
            {
                most = std::max(most, sample.resident);
                if (sample.heapInUse >= 0 && (heapFloor < 0 || sample.heapInUse < heapFloor))
                    heapFloor = sample.heapInUse;
            }
        std::fprintf(stderr, "%6.1f  %12.1f  %10.1f  %20.1f\n", (from + minute) / 60, floorOf(from, from + minute),
                     most, heapFloor);
    }
}

BENCHMARK(BM_RandomUse)->Arg(2000)->Arg(20000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
} // namespace
