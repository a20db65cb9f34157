#pragma once
// The real Standalone over a library of user presets, driven as a person
// drives it, for the preset library benchmarks: the Standalone with a home,
// preferences and the installed content of its own (MRV_LIBRARY_STANDALONE
// names another build's), its frame report (MRV_FRAME_REPORT,
// gui/editor/FrameReport.h) read as it grows, and XTest input to its window.
// A playing session also starts a JACK server with the dummy driver, points
// the Standalone at it and plays a sine into it (DummyJackSession.h).
//
// Threads: the benchmark's thread only. A session owns its processes (ended
// when it goes), its scratch folder and its display connection.

#include "DummyJackSession.h"
#include "PresetLibraryFiles.h"
#include "UniqueTempFolder.h"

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
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace presetlibrary
{
namespace fs = std::filesystem;

constexpr int editorHeight = 404;

inline int64_t nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline double milliseconds(int64_t ns) { return double(ns) / 1e6; }

inline int runsFromEnvironment(int fallback)
{
    const char* text = std::getenv("MRV_LIBRARY_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 0;
    return runs > 0 ? runs : fallback;
}

// One line of the frame report. A build older than the reload count and the
// dialog flag reports neither (-1).
struct Frame
{
    int64_t ns = 0;
    int preset = -1;  // the current preset's index, -1 for none
    int browser = -1; // 0 hidden, 1 shown over an older list, 2 shown and current; -1 before a stamp
    int reloads = -1; // the store's readings of the files so far
    int dialog = -1;  // 1 while a modal dialog shows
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
            char stamp[96] = {};
            if (std::sscanf(line.c_str(), "%lld %lld %95[^\n]", &ns, &number, stamp) != 3)
                continue;
            frame.ns = ns;
            std::sscanf(stamp, "preset=%d browser=%d reloads=%d dialog=%d", &frame.preset, &frame.browser,
                        &frame.reloads, &frame.dialog);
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
            for (auto frame = firstFrom(from); frame != mFrames.end(); ++frame)
                if (wanted(*frame))
                    return *frame;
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

    // The longest wait for a frame from the moment from to the frame ended at
    // to: from from to the first frame, or between two frames presented.
    int64_t longestGap(int64_t from, int64_t to)
    {
        poll();
        int64_t longest = 0, previous = from;
        for (auto frame = firstFrom(from); frame != mFrames.end() && frame->ns <= to; ++frame)
        {
            longest = std::max(longest, frame->ns - previous);
            previous = frame->ns;
        }
        return longest;
    }

private:
    std::vector<Frame>::iterator firstFrom(int64_t from)
    {
        return std::lower_bound(mFrames.begin(), mFrames.end(), from,
                                [](const Frame& frame, int64_t ns) { return frame.ns < ns; });
    }

    fs::path mFile;
    size_t mRead = 0;
    std::vector<Frame> mFrames;
};

// The Standalone over a library of count user presets, with a home of its
// own; with audio, on the JACK server this program started.
class Standalone
{
public:
    // environment: more variables for the Standalone's process.
    Standalone(int count, bool audio, const std::vector<std::string>& environment = {})
    {
        const fs::path home = mScratch.path / "home";
        fs::create_directories(home / "Music" / "Mervane");
        fs::create_directories(mScratch.path / "config");
        const std::string library = userPresetLibrary(count, count);
        std::ofstream(home / "Music" / "Mervane" / "MrvUserPresets.json", std::ios::binary) << library;
        fileMegabytes = double(library.size()) / 1048576.0;
        if (audio && !mrvtest::writeStandaloneSettings(home))
            return; // not launched
        mReport = mScratch.path / "frames.log";
        std::ofstream(mReport).flush();

        const char* program = std::getenv("MRV_LIBRARY_STANDALONE");
        program = program != nullptr && *program != '\0' ? program : MRV_STANDALONE;
        launchedNs = nowNs();
        std::vector<std::string> variables{"HOME=" + home.string(),
                                           "XDG_CONFIG_HOME=" + (mScratch.path / "config").string(),
                                           "XDG_DATA_HOME=" MRV_CONTENT_HOME, "MRV_FRAME_REPORT=" + mReport.string()};
        variables.insert(variables.end(), environment.begin(), environment.end());
        mProcess.emplace(std::vector<std::string>{program}, variables, mScratch.path / "standalone.log");
        frames.emplace(mReport);
    }

    // A Standalone run by a wrapper is asked to end first, so none outlives the wrapper.
    ~Standalone()
    {
        if (launched() && mStandalonePid > 0 && mStandalonePid != mProcess->pid())
            kill(mStandalonePid, SIGTERM);
    }
    Standalone(const Standalone&) = delete;
    Standalone& operator=(const Standalone&) = delete;

    bool launched() const { return mProcess.has_value(); }
    bool running() const { return launched() && mProcess->running(); }

    // Resident memory in MB, now or (VmHWM) at its peak so far.
    double residentMegabytes(const char* field = "VmRSS:") const
    {
        std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
        return 0;
    }

    // The Standalone's process: the one started or, when that is a wrapper
    // (MRV_LIBRARY_STANDALONE naming a script that runs it under a profiler),
    // the first process below it that runs the Standalone's program.
    pid_t pid() const
    {
        if (mStandalonePid <= 0)
            mStandalonePid = standaloneBelow(mProcess->pid());
        return mStandalonePid > 0 ? mStandalonePid : mProcess->pid();
    }

    std::optional<FrameLog> frames;
    int64_t launchedNs = 0;
    double fileMegabytes = 0;

private:
    static pid_t standaloneBelow(pid_t pid)
    {
        std::string name;
        std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
        if (name.rfind("Mrv Plinthwave", 0) == 0)
            return pid;
        const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
        std::ifstream children(task);
        for (pid_t child = 0; children >> child;)
            if (const pid_t found = standaloneBelow(child); found > 0)
                return found;
        return 0;
    }

    const mrvtest::ScratchFolder mScratch{"mrv-library"};
    mutable pid_t mStandalonePid = 0;
    fs::path mReport;
    std::optional<mrvtest::Child> mProcess; // last: ends before its folder goes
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
                    // The editor fills the window below the Standalone's own bars,
                    // whose height the first window, at 100 %, tells.
                    if (mBarsHeight < 0)
                        mBarsHeight = attributes.height - editorHeight;
                    scale = double(attributes.height - mBarsHeight) / editorHeight;
                    mEditorX = x;
                    mEditorY = y + mBarsHeight;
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
        return click(r.getCentreX(), r.getCentreY());
    }

    // A click of a pointer button (1 left, 3 right) at a point of the editor's
    // layout at 100 %; returns when it was sent.
    int64_t click(float x, float y, unsigned button = 1)
    {
        moveTo(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestFakeButtonEvent(mDisplay, button, True, 0);
        XTestFakeButtonEvent(mDisplay, button, False, 0);
        const int64_t sent = nowNs();
        XFlush(mDisplay);
        return sent;
    }

    // Turns the wheel at a point of the layout by steps (negative: up).
    int64_t scroll(float x, float y, int steps)
    {
        moveTo(x, y);
        const unsigned button = steps < 0 ? 4 : 5;
        for (int i = 0; i < std::abs(steps); ++i)
        {
            XTestFakeButtonEvent(mDisplay, button, True, 0);
            XTestFakeButtonEvent(mDisplay, button, False, 0);
        }
        const int64_t sent = nowNs();
        XFlush(mDisplay);
        return sent;
    }

    void moveTo(float x, float y)
    {
        XTestFakeMotionEvent(mDisplay, -1, mEditorX + int(x * scale), mEditorY + int(y * scale), 0);
        XSync(mDisplay, False);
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

    // Types text of lower-case letters, digits and spaces, whose keys every
    // keyboard map has, a key at a time as a person does.
    void type(const std::string& text)
    {
        for (const char c : text)
        {
            pressKey(c == ' ' ? XK_space : KeySym(c));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The pointer out of the way, so no hover changes what the frames show.
    void parkPointer()
    {
        XTestFakeMotionEvent(mDisplay, -1, 1270, 1010, 0);
        XSync(mDisplay, False);
    }

    // The window's scale as findEditor last saw it (the window size's percentage / 100).
    double scale = 1;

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
    int mEditorX = 0, mEditorY = 0, mBarsHeight = -1;
};

// The Standalone started and its first complete frame up: a frame over a
// published layer tree that needed no other. A playing session has its JACK
// server first and the sine playing into the Standalone once it is up.
struct Session
{
    const mrvtest::ScratchFolder scratch{"mrv-library-jack"}; // the JACK server's log
    std::optional<mrvtest::JackServer> jack;
    Desk desk;
    std::optional<Standalone> app;
    std::optional<mrvtest::SineClient> sine;
    std::optional<Frame> firstComplete;

    // Empty when the Standalone is up (and playing, with audio); else why not.
    // environment: more variables for the Standalone's process.
    std::string tryStart(int count, bool audio, const std::vector<std::string>& environment = {})
    {
        if (const char* largest = std::getenv("MRV_LIBRARY_LARGEST"); largest != nullptr && count > std::atoi(largest))
            return "larger than MRV_LIBRARY_LARGEST";
        if (!desk.failure().empty())
            return desk.failure();
        if (audio)
        {
            if (!mrvtest::programExists("jackd"))
                return "no jackd";
            jack.emplace(scratch.path, "mrv-library-bench");
            if (!jack->ready())
                return "no JACK server could start";
        }
        desk.parkPointer();
        app.emplace(count, audio, environment);
        if (!app->launched())
            return "the Standalone's JACK settings could not be written";
        firstComplete = app->frames->waitFor(0, [](const Frame& f) { return f.browser >= 0 && f.settled; });
        if (!firstComplete || !desk.findEditor(app->pid()))
            return "the Standalone showed no complete frame";
        if (audio && !sine.emplace().connectTo("Mrv Plinthwave 3:", "in"))
            return "the Standalone took no JACK input";
        return {};
    }

    // start, or the benchmark skipped with the reason.
    bool start(benchmark::State& state, int count, bool audio = false, const std::vector<std::string>& environment = {})
    {
        const std::string failure = tryStart(count, audio, environment);
        if (!failure.empty())
            state.SkipWithError(failure.c_str());
        return failure.empty();
    }
};
} // namespace presetlibrary
