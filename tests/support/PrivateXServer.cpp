/*
 * Starts Xvfb as a child process, reads the display number it chose from a pipe and puts that in
 * DISPLAY, so displays opened by default name afterwards reach this server. The destructor
 * terminates the child and waits for it.
 */
#include "PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

PrivateXServer::PrivateXServer(const char* screen)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        mFailure = "pipe failed";
        return;
    }
    const pid_t pid = fork();
    if (pid < 0)
    {
        mFailure = "fork failed";
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0)
    {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec failed; _exit ends the child without running the parent's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies gives end-of-file at once instead of a
    // ten-second wait.
    close(fds[1]);
    mPid = pid;
    // The server writes its display number and a newline once it accepts clients.
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    while (poll(&readable, 1, 10000) > 0)
    {
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
    {
        mFailure = "Xvfb (Debian package xvfb) did not start";
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

PrivateXServer::~PrivateXServer()
{
    if (mPid > 0)
    {
        kill(mPid, SIGTERM);
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
}
