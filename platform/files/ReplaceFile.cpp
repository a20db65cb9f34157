#include "ReplaceFile.h"

#include "TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mrvfiles
{
namespace
{
int injected(const ReplaceOptions& options, WriteStep step) { return options.faults ? options.faults(step) : 0; }

bool writeAll(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno != EINTR)
            return false;
        written += n > 0 ? size_t(n) : 0;
    }
    return true;
}

// What a failed step tells: a fault of the folder (permission, a missing or
// misplaced folder) names the folder, any other the file.
WriteFailure failureAt(int error, const fs::path& file)
{
    const bool ofFolder = error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return ofFolder ? writeFailureOf(error, WriteSubject::folder, folder)
                    : writeFailureOf(error, WriteSubject::file, file);
}

// The owner, group and permission bits of old, as far as the process may
// give them: only root gives a file away; another user may still give the
// group, one they are in.
void keepModeOf(const struct stat& old, int fd)
{
    struct stat made{};
    const bool sameOwner = ::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    if (!sameOwner && ::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
    {
        // Neither: the file becomes the writer's, with the old permission bits.
    }
    // After the owner: a change of owner clears the set-id bits.
    ::fchmod(fd, old.st_mode & 07777);
}

// By the mode bits, so that root, whom no permission stops, leaves it too.
bool isReadOnly(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }
} // namespace

std::optional<WriteFailure> readOnlyRefusal(const fs::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) == 0 && isReadOnly(info))
        return readOnlyFileFailure(file);
    return std::nullopt;
}

std::optional<WriteFailure> replaceFile(const fs::path& file, const std::string& text, const ReplaceOptions& options)
{
    struct stat old{};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failureAt(errno, file);
    if (exists && isReadOnly(old))
        return readOnlyFileFailure(file);

    const fs::path temporary = temporaryFileFor(file);
    int error = injected(options, WriteStep::createTemporary);
    const int fd = error != 0 ? -1
                              : ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                       exists ? mode_t(0600) : options.newFileMode);
    if (fd < 0)
        return failureAt(error != 0 ? error : errno, file);

    if (exists)
        keepModeOf(old, fd);
    error = injected(options, WriteStep::writeContent);
    if (error == 0 && (!writeAll(fd, text) || (options.durable && ::fsync(fd) != 0)))
        error = errno;
    // A file system that writes back late (NFS) tells a full disk here.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = injected(options, WriteStep::replaceFile);
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        ::unlink(temporary.c_str());
        return failureAt(error, file);
    }
    removeStaleTemporaryFiles(file);
    return std::nullopt;
}
} // namespace mrvfiles
