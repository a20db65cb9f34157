#include "WebAddressOpener.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
constexpr auto reapPoll = std::chrono::milliseconds(50);

void printLine(const char* message)
{
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool isWebAddress(const std::string& address)
{
    for (const char* scheme : {"https://", "http://"})
        if (address.compare(0, std::char_traits<char>::length(scheme), scheme) == 0)
            return address.size() > std::char_traits<char>::length(scheme);
    return false;
}
} // namespace

// The default report is a lambda, not the function itself: a function pointer
// in a std::function exports its type information from the plug-in.
WebAddressOpener::WebAddressOpener(std::string program, Report report)
    : mProgram(std::move(program)),
      mReport(report ? std::move(report) : Report([](const char* message) { printLine(message); }))
{
}

WebAddressOpener::~WebAddressOpener()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    if (mReaper.joinable())
        mReaper.join();
}

WebAddressOpener& WebAddressOpener::shared()
{
    static WebAddressOpener opener;
    return opener;
}

void WebAddressOpener::fail(const char* message) const { mReport(message); }

bool WebAddressOpener::open(const std::string& address, Unopened unopened)
{
    const auto failed = [&] {
        fail("no browser");
        if (unopened)
            unopened();
        return false;
    };
    if (!isWebAddress(address))
        return failed();

    // The child reads nothing and writes its output nowhere; its errors still
    // reach standard error. Descriptors the host opened stay with the host.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_init(&attributes);
    // Its own session, so the browser it starts outlives a host that closes.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::string program = mProgram, argument = address;
    char* const argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return failed();

    std::thread finished;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mChildren.push_back({child, std::move(unopened)});
        if (!mReaping)
        {
            // The last reaper ended when its children had; a new one takes over.
            finished = std::move(mReaper);
            mReaping = true;
            mReaper = std::thread([this] { reapLoop(); });
        }
    }
    mChanged.notify_all();
    if (finished.joinable())
        finished.join();
    return true;
}

void WebAddressOpener::reapLoop()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStopping && !mChildren.empty())
    {
        std::vector<Unopened> unopened;
        for (auto it = mChildren.begin(); it != mChildren.end();)
        {
            int status = 0;
            const pid_t done = waitpid(it->id, &status, WNOHANG);
            if (done == 0 || (done < 0 && errno == EINTR))
            {
                ++it;
                continue;
            }
            // Reaped here, or by a host that reaps every child (ECHILD): gone either way.
            if (done == it->id && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            {
                fail("no browser");
                if (it->unopened)
                    unopened.push_back(std::move(it->unopened));
            }
            it = mChildren.erase(it);
        }
        mChanged.notify_all();
        // Outside the lock: a caller's function may ask the opener again.
        if (!unopened.empty())
        {
            ++mTelling;
            lock.unlock();
            for (const Unopened& tell : unopened)
                tell();
            lock.lock();
            --mTelling;
            mChanged.notify_all();
        }
        mChanged.wait_for(lock, reapPoll, [this] { return mStopping; });
    }
    mReaping = false;
    mChanged.notify_all();
}

size_t WebAddressOpener::runningChildren() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mChildren.size();
}

bool WebAddressOpener::waitUntilAllReaped(std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, limit, [this] { return mChildren.empty() && mTelling == 0; });
}
