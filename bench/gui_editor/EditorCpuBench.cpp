// What an open editor costs the machine: the CPU time of every thread of the
// process that shows it (from /proc, user and system), as a share of one
// core, over a window of seconds. Two hosts: the Standalone, and the LV2 in
// jalv.gtk3 (suil embeds our editor in its GTK window). Four states each:
// at rest; playing a 1 kHz sine whose level swings twice a second through a
// JACK server with the dummy driver, so the output meter keeps moving;
// playing so with the host's window unmapped, as a host hides an editor it
// does not close or a window manager minimises a window; and a control
// dragged up and down without a pause. The Standalone
// at rest and dragged has no audio device; jalv always runs on JACK, so at
// rest it hears silence.
//
// The window lasts MRV_CPU_SECONDS seconds (default 20) after the window had
// MRV_CPU_SETTLE_SECONDS (default 3) to open and settle. Each state skips,
// with the reason, when its display, program or JACK server is not there.
// The programs get a home and preferences of their own; the sine comes from
// this program's own JACK client.
#include "DummyJackSession.h"
#include "UniqueTempFolder.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using mrvtest::Child;
using mrvtest::JackServer;
using mrvtest::programExists;
using mrvtest::SineClient;
using mrvtest::writeStandaloneSettings;

// The editor's default window is its basic pane at 100 %; Bass Gain's value
// area has its centre here in editor units (params/ParameterTable.cpp).
constexpr int editorWidth = 552, editorHeight = 404;
constexpr int gainX = 210, gainY = 98;

double secondsFromEnvironment(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr)
        return fallback;
    const double value = std::atof(text);
    return value > 0 ? value : fallback;
}

bool displayReachable()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

// The standard output of a command made of numbers and fixed words only.
std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), int(buffer.size()), pipe) != nullptr)
            text += buffer.data();
        pclose(pipe);
    }
    return text;
}

// User plus system time of all the process's threads, in seconds.
std::optional<double> cpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::stringstream fields(text.substr(close + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    // After the name: state is field 3, utime field 14 and stime field 15.
    if (values.size() < 13)
        return std::nullopt;
    const double ticks = std::stod(values[11]) + std::stod(values[12]);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct ScreenPoint
{
    int x = 0, y = 0;
};

// The top-level window of a process whose name starts with the product's.
std::optional<unsigned long> windowOf(pid_t pid)
{
    const std::string found = output("timeout 60 xdotool search --sync --all --onlyvisible --pid " + std::to_string(pid)
                                     + " --name '^Mrv Plinthwave 3'");
    if (found.empty())
        return std::nullopt;
    return std::stoul(found);
}

// The absolute upper-left corner of a window.
std::optional<ScreenPoint> cornerOf(unsigned long window)
{
    std::stringstream lines(output("xwininfo -id " + std::to_string(window)));
    ScreenPoint corner;
    int found = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (const auto at = line.find("Absolute upper-left X:"); at != std::string::npos)
            corner.x = std::atoi(line.c_str() + at + 22), ++found;
        if (const auto at = line.find("Absolute upper-left Y:"); at != std::string::npos)
            corner.y = std::atoi(line.c_str() + at + 22), ++found;
    }
    return found == 2 ? std::optional(corner) : std::nullopt;
}

// The editor's corner inside a host window: the child of the editor's size.
std::optional<ScreenPoint> editorCornerIn(unsigned long host)
{
    const std::string size = " " + std::to_string(editorWidth) + "x" + std::to_string(editorHeight) + "+";
    std::stringstream lines(output("xwininfo -tree -id " + std::to_string(host)));
    for (std::string line; std::getline(lines, line);)
    {
        const auto id = line.find("0x");
        if (id == std::string::npos || line.find(size) == std::string::npos)
            continue;
        if (const auto corner = cornerOf(std::stoul(line.substr(id), nullptr, 16)))
            return corner;
    }
    return std::nullopt;
}

// A press on a screen point, then the pointer up and down 30 px about it,
// one step every 16 ms, for the given time, then the release.
std::vector<std::string> dragScript(ScreenPoint at, double seconds)
{
    std::vector<std::string> script{"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y),
                                    "sleep",   "0.2",       "mousedown",          "1"};
    const int steps = int(seconds / 0.016) + 30;
    for (int i = 0; i < steps; ++i)
    {
        const int offset = int(std::lround(30.0 * std::sin(double(i) * 0.1)));
        for (const std::string& word : {std::string("mousemove"), std::to_string(at.x), std::to_string(at.y + offset),
                                        std::string("sleep"), std::string("0.016")})
            script.push_back(word);
    }
    script.push_back("mouseup");
    script.push_back("1");
    return script;
}

// The drag script running, and the button let go once it is ended: ended in
// the middle of the drag, it left the display's button held, and the first
// click of the next program on the display went unseen.
class Drag
{
public:
    Drag(ScreenPoint at, double seconds, const fs::path& log)
    {
        mScript.emplace(dragScript(at, seconds), std::vector<std::string>{}, log);
    }
    ~Drag()
    {
        mScript.reset();
        output("xdotool mouseup 1");
    }
    Drag(const Drag&) = delete;
    Drag& operator=(const Drag&) = delete;

private:
    std::optional<Child> mScript;
};

enum class Activity
{
    atRest,
    playing,
    playingHidden,
    dragging,
};

enum class Host
{
    standalone,
    jalvGtk,
};

void measure(benchmark::State& state, Host host, Activity activity)
{
    const double windowSeconds = secondsFromEnvironment("MRV_CPU_SECONDS", 20.0);
    const double settleSeconds = secondsFromEnvironment("MRV_CPU_SETTLE_SECONDS", 3.0);
    if (!displayReachable())
    {
        state.SkipWithError("no X display");
        return;
    }
    const bool playing = activity == Activity::playing || activity == Activity::playingHidden;
    const bool needsJack = host == Host::jalvGtk || playing;
    if (needsJack && !programExists("jackd"))
    {
        state.SkipWithError("no jackd");
        return;
    }
    if (host == Host::jalvGtk && !programExists("jalv.gtk3"))
    {
        state.SkipWithError("no jalv.gtk3");
        return;
    }
    if ((activity == Activity::dragging || activity == Activity::playingHidden) && !programExists("xdotool"))
    {
        state.SkipWithError("no xdotool");
        return;
    }

    const mrvtest::ScratchFolder scratch("mrv-cpu");
    const fs::path home = scratch.path / "home";
    fs::create_directories(home);
    const std::vector<std::string> environment{
        "HOME=" + home.string(),           "XDG_CONFIG_HOME=" + (scratch.path / "config").string(),
        "XDG_DATA_HOME=" MRV_CONTENT_HOME, "LV2_PATH=" MRV_LV2_FOLDER,
        "GSETTINGS_BACKEND=memory",        "NO_AT_BRIDGE=1",
    };

    std::optional<JackServer> jack;
    if (needsJack)
    {
        jack.emplace(scratch.path, "mrv-cpu-bench");
        if (!jack->ready())
        {
            state.SkipWithError("no JACK server could start");
            return;
        }
    }
    if (host == Host::standalone && playing && !writeStandaloneSettings(home))
    {
        state.SkipWithError("the Standalone's JACK settings could not be written");
        return;
    }

    const std::vector<std::string> command =
        host == Host::standalone ? std::vector<std::string>{MRV_STANDALONE}
                                 : std::vector<std::string>{"jalv.gtk3", "--jack-name", "mrv-cpu-bench", MRV_LV2_URI};
    Child program(command, environment, scratch.path / "program.log");
    const auto window = windowOf(program.pid());
    if (!window)
    {
        state.SkipWithError("the program showed no window");
        return;
    }
    std::optional<ScreenPoint> editor;
    for (int i = 0; i < 100 && !editor; ++i)
    {
        editor = host == Host::standalone ? cornerOf(*window) : editorCornerIn(*window);
        if (!editor)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!editor)
    {
        state.SkipWithError("no editor window found");
        return;
    }
    if (host == Host::standalone)
    {
        // The editor fills the bottom of the Standalone's window, under its title bar.
        std::stringstream lines(output("xwininfo -id " + std::to_string(*window)));
        for (std::string line; std::getline(lines, line);)
            if (const auto at = line.find("Height:"); at != std::string::npos)
                editor->y += std::atoi(line.c_str() + at + 7) - editorHeight;
    }

    std::optional<SineClient> sine;
    if (playing)
    {
        sine.emplace();
        const bool connected = host == Host::standalone ? sine->connectTo("Mrv Plinthwave 3:", "in")
                                                        : sine->connectTo("mrv-cpu-bench:", "in");
        if (!connected)
        {
            state.SkipWithError("the program took no JACK input");
            return;
        }
    }

    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    if (activity == Activity::playingHidden)
    {
        output("xdotool windowunmap --sync " + std::to_string(*window));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::optional<Drag> drag;
    if (activity == Activity::dragging)
    {
        drag.emplace(ScreenPoint{editor->x + gainX, editor->y + gainY}, windowSeconds + 1.0,
                     scratch.path / "xdotool.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    for (auto _ : state)
    {
        const auto before = cpuSeconds(program.pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(windowSeconds));
        const auto after = cpuSeconds(program.pid());
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        if (!before || !after || !program.running())
        {
            state.SkipWithError("the program ended during the measurement");
            return;
        }
        state.counters["cpu_percent"] = 100.0 * (*after - *before) / wall;
    }
}

void BM_StandaloneAtRest(benchmark::State& state) { measure(state, Host::standalone, Activity::atRest); }
void BM_StandalonePlayingSine(benchmark::State& state) { measure(state, Host::standalone, Activity::playing); }
void BM_StandalonePlayingHidden(benchmark::State& state) { measure(state, Host::standalone, Activity::playingHidden); }
void BM_StandaloneDragging(benchmark::State& state) { measure(state, Host::standalone, Activity::dragging); }
void BM_JalvGtkAtRest(benchmark::State& state) { measure(state, Host::jalvGtk, Activity::atRest); }
void BM_JalvGtkPlayingSine(benchmark::State& state) { measure(state, Host::jalvGtk, Activity::playing); }
void BM_JalvGtkPlayingHidden(benchmark::State& state) { measure(state, Host::jalvGtk, Activity::playingHidden); }
void BM_JalvGtkDragging(benchmark::State& state) { measure(state, Host::jalvGtk, Activity::dragging); }

BENCHMARK(BM_StandaloneAtRest)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StandalonePlayingSine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StandalonePlayingHidden)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_StandaloneDragging)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JalvGtkAtRest)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JalvGtkPlayingSine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JalvGtkPlayingHidden)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_JalvGtkDragging)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace
