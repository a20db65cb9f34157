#include "WriteTarget.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mrvfiles
{
namespace
{
// As many links as the system follows in one path.
constexpr int maxLinks = 40;

// The text of the link at path; false when it cannot be read.
bool readLink(const fs::path& path, std::string& text)
{
    for (size_t size = PATH_MAX;; size *= 2)
    {
        text.resize(size);
        const ssize_t length = ::readlink(path.c_str(), text.data(), size);
        if (length < 0)
            return false;
        if (size_t(length) < size)
        {
            text.resize(size_t(length));
            return true;
        }
    }
}
} // namespace

WriteTarget writeTargetOf(const fs::path& path)
{
    WriteTarget target;
    fs::path at = path;
    for (int links = 0;; ++links)
    {
        struct stat info{};
        // Missing: the end of a chain the write creates. Another fault (a
        // file where a folder belongs) is told by the folder's resolution
        // below, or by the write itself.
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        if (links == maxLinks)
        {
            target.failure = writeFailureOf(ELOOP, WriteSubject::link, path);
            return target;
        }
        std::string text;
        if (!readLink(at, text))
        {
            target.failure = writeFailureOf(errno, WriteSubject::link, at);
            return target;
        }
        const fs::path next(text);
        // Not normalised: ".." in a link is resolved by the system, from the
        // folder the link really lies in.
        at = next.is_absolute() ? next : at.parent_path() / next;
        target.linked = true;
    }
    if (!target.linked)
    {
        target.file = path;
        return target;
    }

    const fs::path folder = at.parent_path().empty() ? fs::path(".") : at.parent_path();
    char* const real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr)
    {
        target.failure = writeFailureOf(errno, WriteSubject::folder, folder);
        return target;
    }
    const fs::path resolved(real);
    std::free(real);
    struct stat info{};
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        target.failure = writeFailureOf(ENOTDIR, WriteSubject::folder, resolved);
        return target;
    }
    target.file = resolved / at.filename();
    return target;
}
} // namespace mrvfiles
