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
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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
using Clock = std::chrono::steady_clock;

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

bool programExists(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((fs::path(folder) / name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A child process with its own environment additions and its output in a log.
class Child
{
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
          const fs::path& log)
    {
        std::vector<std::string> environment(extraEnvironment);
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            bool replaced = false;
            for (const auto& extra : extraEnvironment)
                replaced = replaced || extra.compare(0, name.size() + 1, name + "=") == 0;
            if (!replaced)
                environment.push_back(text);
        }
        std::vector<char*> argv, envp;
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Asks the process to end, waits up to 5 s, then kills it: a JACK client
    // or server killed outright leaves the server's registry behind.
    ~Child()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end)
        {
            if (waitpid(mPid, nullptr, WNOHANG) == mPid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }

    pid_t pid() const { return mPid; }

    bool running() const { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }

private:
    pid_t mPid = -1;
};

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

// A JACK server with the dummy driver under this run's own name, in this
// program's environment too, so the sine client finds it.
class JackServer
{
public:
    explicit JackServer(const fs::path& folder)
    {
        // The client library's complaints while the server starts are expected.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        // A server name already set is the run's own prefix, so that runs
        // sharing a machine can tell their servers apart.
        const char* prefix = std::getenv("JACK_DEFAULT_SERVER");
        const std::string name = std::string(prefix != nullptr && *prefix != '\0' ? prefix : "mrv-cpu-bench") + "-"
                                 + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        mServer.emplace(std::vector<std::string>{"jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"},
                        std::vector<std::string>{}, folder / "jackd.log");
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end && mServer->running())
        {
            jack_status_t status{};
            if (jack_client_t* probe = jack_client_open("mrv-cpu-probe", JackNoStartServer, &status))
            {
                jack_client_close(probe);
                mReady = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    bool ready() const { return mReady; }

private:
    std::optional<Child> mServer;
    bool mReady = false;
};

// A 1 kHz sine on one port, its peak swinging between -6 and -26 dBFS twice
// a second, connected to every input given.
class SineClient
{
public:
    SineClient()
    {
        jack_status_t status{};
        mClient = jack_client_open("mrv-sine", JackNoStartServer, &status);
        if (mClient == nullptr)
            return;
        mPort = jack_port_register(mClient, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        mStep = 1000.0 / double(jack_get_sample_rate(mClient));
        mSwingStep = 2.0 / double(jack_get_sample_rate(mClient));
        jack_set_process_callback(mClient, &SineClient::process, this);
        if (mPort == nullptr || jack_activate(mClient) != 0)
        {
            jack_client_close(mClient);
            mClient = nullptr;
        }
    }

    ~SineClient()
    {
        if (mClient != nullptr)
            jack_client_close(mClient);
    }

    SineClient(const SineClient&) = delete;
    SineClient& operator=(const SineClient&) = delete;

    // Connects the sine to every port of the client whose name starts with
    // the prefix and contains the word; true when at least two were found
    // within 10 s.
    bool connectTo(const std::string& portPrefix, const std::string& word)
    {
        if (mClient == nullptr)
            return false;
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end)
        {
            std::vector<std::string> inputs;
            if (const char** ports = jack_get_ports(mClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
            {
                for (const char** port = ports; *port != nullptr; ++port)
                {
                    const std::string name(*port);
                    if (name.rfind(portPrefix, 0) == 0 && name.find(word) != std::string::npos)
                        inputs.push_back(name);
                }
                jack_free(ports);
            }
            if (inputs.size() >= 2)
            {
                for (const auto& input : inputs)
                    jack_connect(mClient, jack_port_name(mPort), input.c_str());
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto& sine = *static_cast<SineClient*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(sine.mPort, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const double swingDb = -16.0 + 10.0 * std::sin(2.0 * M_PI * sine.mSwing);
            out[i] = float(std::pow(10.0, swingDb / 20.0) * std::sin(2.0 * M_PI * sine.mPhase));
            sine.mPhase += sine.mStep;
            sine.mPhase -= std::floor(sine.mPhase);
            sine.mSwing += sine.mSwingStep;
            sine.mSwing -= std::floor(sine.mSwing);
        }
        return 0;
    }

    jack_client_t* mClient = nullptr;
    jack_port_t* mPort = nullptr;
    double mPhase = 0, mStep = 0, mSwing = 0, mSwingStep = 0;
};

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

// A scratch folder that goes with the run.
struct Scratch
{
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "mrv-cpu-XXXXXX").string();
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

void writeStandaloneSettings(const fs::path& home)
{
    fs::create_directories(home / ".config");
    std::ofstream settings(home / ".config" / "Mrv Plinthwave 3.settings");
    // JACK's "system" ports at the server's rate and block size, input not muted.
    settings << R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
)";
}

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

    Scratch scratch;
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
        jack.emplace(scratch.path);
        if (!jack->ready())
        {
            state.SkipWithError("no JACK server could start");
            return;
        }
    }
    if (host == Host::standalone && playing)
        writeStandaloneSettings(home);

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
    std::optional<Child> drag;
    if (activity == Activity::dragging)
    {
        drag.emplace(dragScript({editor->x + gainX, editor->y + gainY}, windowSeconds + 1.0),
                     std::vector<std::string>{}, scratch.path / "xdotool.log");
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
