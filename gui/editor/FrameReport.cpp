/*
 * Appends one text line per finished frame to a file opened at construction; without a path, or
 * when the open fails, mFile stays negative and frames go uncounted.
 */
#include "FrameReport.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

FrameReport::FrameReport()
{
    // O_APPEND keeps windows that share the file from overwriting each other's lines.
    if (const char* path = std::getenv("MRV_FRAME_REPORT"); path != nullptr && *path != '\0')
        mFile = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

FrameReport::~FrameReport()
{
    if (mFile >= 0)
        ::close(mFile);
}

void FrameReport::frameEnded(const std::string& stamp, bool settled)
{
    if (mFile < 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, so 5 s and 20 ns give 5000000020 even with a 32-bit time_t.
    const std::string line = std::to_string(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) + " "
                             + std::to_string(++mFrames) + " " + (stamp.empty() ? "-" : stamp)
                             + (settled ? " settled=1\n" : " settled=0\n");
    // One write per line, so a reader never sees half of one.
    [[maybe_unused]] const ssize_t written = ::write(mFile, line.data(), line.size());
}
