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
#include "PresetLibraryFiles.h"

#include <GuiStaticTables.h>
#include <TaskButtonIds.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

constexpr int editorHeight = 404;

int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int runsFromEnvironment(int fallback)
{
    const char* text = std::getenv("MRV_LIBRARY_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 0;
    return runs > 0 ? runs : fallback;
}

// A scratch folder that goes with the run.
struct Scratch
{
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "mrv-library-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

// One line of the frame report.
struct Frame
{
    int64_t ns = 0;
    int preset = -1;  // the current preset's index, -1 for none
    int browser = -1; // 0 hidden, 1 shown over an older list, 2 shown and current; -1 before a stamp
    bool settled = false;
};

// The frame report as the Standalone appends it.
class FrameLog
{
public:
    explicit FrameLog(fs::path file) : mFile(std::move(file)) {}

    // Reads what was appended since the last call.
    void poll()
    {
        std::ifstream in(mFile, std::ios::binary);
        in.seekg(std::streamoff(mRead));
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t end = chunk.rfind('\n');
        if (end == std::string::npos)
            return;
        mRead += end + 1;
        std::stringstream lines(chunk.substr(0, end + 1));
        for (std::string line; std::getline(lines, line);)
        {
            Frame frame;
            long long ns = 0, number = 0;
            char stamp[64] = {};
            if (std::sscanf(line.c_str(), "%lld %lld %63[^\n]", &ns, &number, stamp) != 3)
                continue;
            frame.ns = ns;
            std::sscanf(stamp, "preset=%d browser=%d", &frame.preset, &frame.browser);
            frame.settled = line.find("settled=1") != std::string::npos;
            mFrames.push_back(frame);
        }
    }

    // The first frame ended at or after from that satisfies wanted, waiting up to timeout.
    std::optional<Frame> waitFor(int64_t from, const std::function<bool(const Frame&)>& wanted,
                                 std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            poll();
            for (const Frame& frame : mFrames)
                if (frame.ns >= from && wanted(frame))
                    return frame;
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The newest frame with a stamp.
    std::optional<Frame> last()
    {
        poll();
        for (auto it = mFrames.rbegin(); it != mFrames.rend(); ++it)
            if (it->browser >= 0)
                return *it;
        return std::nullopt;
    }

private:
    fs::path mFile;
    size_t mRead = 0;
    std::vector<Frame> mFrames;
};

// The Standalone over a library of count user presets, with a home of its own.
class Standalone
{
public:
    explicit Standalone(int count)
    {
        const fs::path home = mScratch.path / "home";
        fs::create_directories(home / "Music" / "Mervane");
        fs::create_directories(mScratch.path / "config");
        const std::string library = userPresetLibrary(count, count);
        std::ofstream(home / "Music" / "Mervane" / "MrvUserPresets.json", std::ios::binary) << library;
        fileMegabytes = double(library.size()) / 1048576.0;
        mReport = mScratch.path / "frames.log";
        std::ofstream(mReport).flush();

        std::vector<std::string> environment{"HOME=" + home.string(),
                                             "XDG_CONFIG_HOME=" + (mScratch.path / "config").string(),
                                             "XDG_DATA_HOME=" MRV_CONTENT_HOME, "MRV_FRAME_REPORT=" + mReport.string()};
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('=') + 1);
            if (name != "HOME=" && name != "XDG_CONFIG_HOME=" && name != "XDG_DATA_HOME="
                && name != "MRV_FRAME_REPORT=")
                environment.push_back(text);
        }
        const char* program = std::getenv("MRV_LIBRARY_STANDALONE");
        program = program != nullptr && *program != '\0' ? program : MRV_STANDALONE;
        std::vector<char*> argv{const_cast<char*>(program), nullptr}, envp;
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (mScratch.path / "standalone.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        launchedNs = nowNs();
        if (posix_spawn(&mPid, program, &actions, nullptr, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        frames.emplace(mReport);
    }

    ~Standalone()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }

    Standalone(const Standalone&) = delete;
    Standalone& operator=(const Standalone&) = delete;

    bool running() const { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }

    // Resident memory in MB.
    double residentMegabytes() const
    {
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atof(line.c_str() + 6) / 1024.0;
        return 0;
    }

    pid_t pid() const { return mPid; }

    std::optional<FrameLog> frames;
    int64_t launchedNs = 0;
    double fileMegabytes = 0;

private:
    Scratch mScratch;
    fs::path mReport;
    pid_t mPid = -1;
};

// The X side: the Standalone's window and XTest input to it.
class Desk
{
public:
    Desk()
    {
        // A display busy with another client's start can refuse a connection for a moment.
        for (int attempt = 0; attempt < 50 && mDisplay == nullptr; ++attempt)
            if ((mDisplay = XOpenDisplay(nullptr)) == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int event = 0, error = 0, major = 0, minor = 0;
        mXTest = mDisplay != nullptr && XTestQueryExtension(mDisplay, &event, &error, &major, &minor);
    }
    ~Desk()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    std::string failure() const
    {
        return mDisplay == nullptr ? "no X display" : !mXTest ? "no XTest extension" : std::string();
    }

    // The editor's top-left corner on the screen, once the process shows its window.
    bool findEditor(pid_t pid)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            if (const Window window = windowOf(DefaultRootWindow(mDisplay), pid); window != 0)
            {
                XWindowAttributes attributes{};
                Window child = 0;
                int x = 0, y = 0;
                if (XGetWindowAttributes(mDisplay, window, &attributes) != 0 && attributes.map_state == IsViewable
                    && XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child))
                {
                    // The editor fills the window below the Standalone's own bars.
                    mEditorX = x;
                    mEditorY = y + attributes.height - editorHeight;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A click on a task button; returns when it was sent.
    int64_t clickTaskButton(KeTaskButtonId id)
    {
        const juce::Rectangle<float> r = taskButtonBounds(taskButtonSpec(id));
        XTestFakeMotionEvent(mDisplay, -1, mEditorX + int(r.getCentreX()), mEditorY + int(r.getCentreY()), 0);
        XSync(mDisplay, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestFakeButtonEvent(mDisplay, 1, True, 0);
        XTestFakeButtonEvent(mDisplay, 1, False, 0);
        const int64_t sent = nowNs();
        XFlush(mDisplay);
        return sent;
    }

    int64_t pressKey(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(mDisplay, key);
        XTestFakeKeyEvent(mDisplay, code, True, 0);
        XTestFakeKeyEvent(mDisplay, code, False, 0);
        const int64_t sent = nowNs();
        XFlush(mDisplay);
        return sent;
    }

    // The pointer out of the way, so no hover changes what the frames show.
    void parkPointer()
    {
        XTestFakeMotionEvent(mDisplay, -1, 1270, 1010, 0);
        XSync(mDisplay, False);
    }

private:
    // The first viewable window below root whose _NET_WM_PID is pid.
    Window windowOf(Window root, pid_t pid)
    {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(mDisplay, root, &rootReturn, &parent, &children, &count) == 0)
            return 0;
        Window found = 0;
        const Atom pidAtom = XInternAtom(mDisplay, "_NET_WM_PID", True);
        for (unsigned i = 0; i < count && found == 0; ++i)
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (pidAtom != None
                && XGetWindowProperty(mDisplay, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                      &after, &data)
                       == Success
                && data != nullptr)
            {
                if (items == 1 && format == 32 && pid_t(*reinterpret_cast<unsigned long*>(data)) == pid)
                    found = children[i];
                XFree(data);
            }
            if (found == 0)
                found = windowOf(children[i], pid);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    Display* mDisplay = nullptr;
    bool mXTest = false;
    int mEditorX = 0, mEditorY = 0;
};

double milliseconds(int64_t ns) { return double(ns) / 1e6; }

// The Standalone started and its first complete frame up: a frame over a
// published layer tree that needed no other.
struct Session
{
    Desk desk;
    std::optional<Standalone> app;
    std::optional<Frame> firstComplete;

    bool start(benchmark::State& state, int count)
    {
        if (const char* largest = std::getenv("MRV_LIBRARY_LARGEST"); largest != nullptr && count > std::atoi(largest))
        {
            state.SkipWithError("larger than MRV_LIBRARY_LARGEST");
            return false;
        }
        if (!desk.failure().empty())
        {
            state.SkipWithError(desk.failure().c_str());
            return false;
        }
        desk.parkPointer();
        app.emplace(count);
        firstComplete = app->frames->waitFor(0, [](const Frame& f) { return f.browser >= 0 && f.settled; });
        if (!firstComplete || !desk.findEditor(app->pid()))
        {
            state.SkipWithError("the Standalone showed no complete frame");
            return false;
        }
        return true;
    }
};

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
