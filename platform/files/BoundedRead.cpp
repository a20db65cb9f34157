#include "BoundedRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mrvfiles
{
namespace
{
// Closes the descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

BoundedFile readFileUpTo(const std::filesystem::path& file, size_t maxBytes)
{
    BoundedFile result;
    Descriptor d;
    // Not blocking: a pipe at the path must not hang the caller.
    d.fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (d.fd < 0)
    {
        result.outcome = errno == ENOENT || errno == ENOTDIR ? BoundedFile::Outcome::missing
                                                              : BoundedFile::Outcome::failed;
        return result;
    }
    struct stat info{};
    if (::fstat(d.fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        result.outcome = BoundedFile::Outcome::failed;
        return result;
    }
    if (info.st_size < 0 || uint64_t(info.st_size) > maxBytes)
    {
        result.outcome = BoundedFile::Outcome::tooLarge;
        return result;
    }

    // Read the size the file had; a file that grew meanwhile shows as more
    // bytes after that, read into a small buffer and kept up to the limit.
    std::string bytes(size_t(info.st_size), '\0');
    size_t used = 0;
    char more[4096];
    for (;;)
    {
        const bool intoBytes = used < bytes.size();
        const ssize_t n = intoBytes ? ::read(d.fd, bytes.data() + used, bytes.size() - used)
                                    : ::read(d.fd, more, sizeof more);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            result.outcome = BoundedFile::Outcome::failed;
            return result;
        }
        if (n == 0)
            break;
        if (!intoBytes)
        {
            if (bytes.size() + size_t(n) > maxBytes)
            {
                result.outcome = BoundedFile::Outcome::tooLarge;
                return result;
            }
            bytes.append(more, size_t(n));
        }
        used += size_t(n);
    }
    bytes.resize(used); // a file that shrank meanwhile
    result.outcome = BoundedFile::Outcome::read;
    result.bytes = std::move(bytes);
    return result;
}

std::string sizeLimitText(size_t bytes)
{
    constexpr size_t kb = 1024, mb = 1024 * 1024;
    if (bytes >= mb && bytes % mb == 0)
        return std::to_string(bytes / mb) + " MB";
    if (bytes >= kb && bytes % kb == 0)
        return std::to_string(bytes / kb) + " KB";
    return std::to_string(bytes) + " bytes";
}
} // namespace mrvfiles
