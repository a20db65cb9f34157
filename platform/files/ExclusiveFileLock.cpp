#include "ExclusiveFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace mrvfiles
{
std::filesystem::path ExclusiveFileLock::lockFileFor(const std::filesystem::path& target)
{
    return target.parent_path() / ("." + target.filename().string() + ".lock");
}

ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& target, std::chrono::milliseconds wait)
    : mLockFile(lockFileFor(target))
{
    std::error_code ignored;
    std::filesystem::create_directories(target.parent_path(), ignored);
    const int descriptor = ::open(mLockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        mError = errno;
        return;
    }

    // Polled rather than blocking, so the wait has its bound; a holder keeps
    // the lock for one write, some tens of milliseconds in a large library.
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;)
    {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            mDescriptor = descriptor;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            mError = errno;
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(descriptor);
}

WriteFailure ExclusiveFileLock::failure() const
{
    // No permission to make the lock file is one of its folder; to open one
    // that is there, one of the lock file.
    std::error_code error;
    const bool there = std::filesystem::exists(std::filesystem::symlink_status(mLockFile, error));
    if ((mError == EACCES || mError == EPERM || mError == ENOENT || mError == ENOTDIR) && !there)
        return writeFailureOf(mError, WriteSubject::folder, mLockFile.parent_path());
    return writeFailureOf(mError, WriteSubject::lockFile, mLockFile);
}

ExclusiveFileLock::~ExclusiveFileLock()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor); // closing the description releases its lock
}
} // namespace mrvfiles
