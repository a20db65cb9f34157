#pragma once
// What a benchmark needs to play audio into a real host process without a
// sound card: a JACK server with the dummy driver under a name of this run's
// own, a client playing a sine into the host's inputs, the Standalone's
// settings that send it to that server, and the child processes themselves
// (the server, the host under test, a helper tool), each with its own
// environment additions and its output in a log.
//
// Threads: build and destroy everything on the benchmark's thread; the sine
// runs on the JACK client's own thread. The benchmark owns each object; a
// Child owns its process and ends it when it goes.

#include <jack/jack.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mrvtest
{
// Whether a program of that name is on the PATH.
inline bool programExists(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A child process with its own environment additions and its output in a log.
class Child
{
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
          const std::filesystem::path& log)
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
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

// A JACK server with the dummy driver at 48 kHz and 256 frames, named
// <prefix>-<pid>, in this program's environment too, so the sine client and
// the programs started after it find it. A server name already set in the
// environment when the first server starts is the run's own prefix, so that
// runs sharing a machine can tell their servers apart.
class JackServer
{
public:
    JackServer(const std::filesystem::path& folder, const std::string& fallbackPrefix)
    {
        // The client library's complaints while the server starts are expected.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        // Read once: later servers of the program would otherwise append to the last one's name.
        static const std::string runPrefix = [] {
            const char* prefix = std::getenv("JACK_DEFAULT_SERVER");
            return std::string(prefix != nullptr ? prefix : "");
        }();
        const std::string name = (runPrefix.empty() ? fallbackPrefix : runPrefix) + "-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        mServer.emplace(std::vector<std::string>{"jackd", "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"},
                        std::vector<std::string>{}, folder / "jackd.log");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end && mServer->running())
        {
            jack_status_t status{};
            if (jack_client_t* probe = jack_client_open("mrv-probe", JackNoStartServer, &status))
            {
                jack_client_close(probe);
                mReady = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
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
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

// The Standalone's settings under home (StandaloneJackSettings.xml beside
// this header, which the display screenshot script gives it too), sending it
// to the JACK server's "system" ports at the server's rate and block size,
// input not muted. The program defines MRV_STANDALONE_JACK_SETTINGS as the
// file's path. False when they could not be written.
inline bool writeStandaloneSettings(const std::filesystem::path& home)
{
    std::error_code failed;
    std::filesystem::create_directories(home / ".config", failed);
    return std::filesystem::copy_file(MRV_STANDALONE_JACK_SETTINGS, home / ".config" / "Mrv Plinthwave 3.settings",
                                      std::filesystem::copy_options::overwrite_existing, failed);
}
} // namespace mrvtest
