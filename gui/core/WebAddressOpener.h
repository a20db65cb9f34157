#pragma once
// Opens web addresses in the desktop's browser. On Linux that is xdg-open,
// the desktop's own choice of browser, started as a child process without a
// shell: the address is one argument and never read as a command, and only
// http and https addresses are opened. A child that cannot be started, or
// that ends in failure, is reported as the system reports its other failures:
// a short line on standard output ("no browser"), and to the caller of that
// open, so the user can be told. Every child is reaped: a reaper thread waits
// for the children still running, each by its own id, never for another
// child of the host.
//
// Threads: open from any thread; the reaper thread runs while children run
// and is joined by the next open or the destructor. A child still running
// when its opener is destroyed (the plug-in unloaded) is left to the system,
// and its caller is not told. Ownership: the opener owns its reaper thread
// and the callers' failure functions until it calls them; shared() lives for
// the process.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class WebAddressOpener
{
public:
    using Report = std::function<void(const char* message)>;
    // Told once that an address could not be opened: on the thread that asked
    // when nothing could be started, else on the reaper thread.
    using Unopened = std::function<void()>;

    // program: what is started with the address (looked up on PATH);
    // report: where failures go (standard output by default).
    explicit WebAddressOpener(std::string program = "xdg-open", Report report = {});
    ~WebAddressOpener();
    WebAddressOpener(const WebAddressOpener&) = delete;
    WebAddressOpener& operator=(const WebAddressOpener&) = delete;

    // The process-wide opener the window's links and commands use.
    static WebAddressOpener& shared();

    // Starts the program with the address; false (and reported, unopened
    // called) when the address is not http or https or the program could not
    // be started. The program's own failure is reported, and unopened called,
    // once it has ended.
    bool open(const std::string& address, Unopened unopened = {});

    // Children started and not yet reaped.
    size_t runningChildren() const;
    // Waits until every child was reaped and its caller told; false when
    // time ran out.
    bool waitUntilAllReaped(std::chrono::milliseconds limit) const;

private:
    struct Child
    {
        pid_t id;
        Unopened unopened;
    };

    void reapLoop();
    void fail(const char* message) const;

    const std::string mProgram;
    const Report mReport;
    mutable std::mutex mMutex;
    mutable std::condition_variable mChanged;
    std::vector<Child> mChildren;
    bool mStopping = false;
    bool mReaping = false;
    int mTelling = 0; // reaper passes telling callers, outside the lock
    std::thread mReaper;
};
