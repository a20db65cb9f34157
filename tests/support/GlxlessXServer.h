#pragma once
// A private X server without OpenGL: Xvfb started with its GLX extension
// switched off, on the first free display number, and $DISPLAY pointed at it
// for the life of the object (the old value comes back afterwards). A window
// opened there gets no OpenGL context, as on a remote or broken display.
// Create it before anything connects to the display (JUCE's initialiser, a
// BareXDisplay); one per test program. The server is stopped on destruction.
// Test thread only.

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class GlxlessXServer
{
public:
    GlxlessXServer()
    {
        if (const char* old = std::getenv("DISPLAY"))
            mOldDisplay = old;
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0)
        {
            // The server ends with this program, also when a test crashes, and
            // writes its display number to descriptor 3 once it takes connections.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(ready[1], 3);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-extension", "GLX", "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (mPid > 0)
            mDisplay = readDisplayNumber(ready[0]);
        ::close(ready[0]);
        if (mDisplay.empty())
            stop();
        else
            ::setenv("DISPLAY", mDisplay.c_str(), 1);
    }

    ~GlxlessXServer()
    {
        stop();
        if (mOldDisplay)
            ::setenv("DISPLAY", mOldDisplay->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

    GlxlessXServer(const GlxlessXServer&) = delete;
    GlxlessXServer& operator=(const GlxlessXServer&) = delete;

    // False when Xvfb could not be started (a test is then skipped).
    bool running() const { return !mDisplay.empty(); }
    // ":N"
    const std::string& display() const { return mDisplay; }

private:
    static std::string readDisplayNumber(int fd)
    {
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
        {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            char c = 0;
            if (::read(fd, &c, 1) != 1)
                break; // the server ended
            if (c == '\n')
                return number.empty() ? std::string() : ":" + number;
            number += c;
        }
        return {};
    }

    void stop()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGTERM);
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mPid = -1;
        mDisplay.clear();
    }

    pid_t mPid = -1;
    std::string mDisplay;
    std::optional<std::string> mOldDisplay;
};
