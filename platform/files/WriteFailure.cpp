/*
 * Turns a system error number into a cause for the user and pairs it with the path it concerns.
 * Common numbers have fixed words, some of which also depend on what the path is to the write; the
 * rest take the system's message, adapted to follow other text.
 */
#include "WriteFailure.h"

#include <cerrno>
#include <cstring>

namespace mrvfiles
{
namespace
{
std::string permissionCause(WriteSubject subject)
{
    switch (subject)
    {
    case WriteSubject::file: return "no permission to write the file";
    case WriteSubject::folder: return "no permission to write in the folder";
    case WriteSubject::lockFile: return "no permission to open the lock file";
    case WriteSubject::link: return "no permission to read the link";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return {};
}

// The system's own words for the rest, in the form of a cause.
std::string systemCause(int error)
{
    char buffer[256] = {};
    // The result may point into buffer or to the library's own text, so it is copied into a string
    // before buffer goes away.
    const char* text = ::strerror_r(error, buffer, sizeof buffer); // the GNU form
    std::string cause = text != nullptr ? text : "error " + std::to_string(error);
    // A capital is lowered unless another follows it: "Broken pipe" becomes "broken pipe", while a
    // leading abbreviation keeps its capitals.
    if (!cause.empty() && cause[0] >= 'A' && cause[0] <= 'Z' && (cause.size() < 2 || cause[1] < 'A' || cause[1] > 'Z'))
        cause[0] = char(cause[0] - 'A' + 'a');
    return cause;
}

std::string causeOf(int error, WriteSubject subject)
{
    switch (error)
    {
    case ENOSPC: return "no space left on the disk";
    case EDQUOT: return "the disk quota is used up";
    case EROFS: return "the disk is mounted read-only";
    case EACCES:
    case EPERM: return permissionCause(subject);
    case EISDIR: return subject == WriteSubject::lockFile ? "the lock file is a folder" : "the file is a folder";
    case ELOOP: return "the links lead round in a loop";
    case ENOENT: return "the folder does not exist";
    case ENOTDIR: return "a file stands where a folder belongs";
    case EIO: return "the disk reported an input/output error";
    case ENAMETOOLONG: return "the path is too long";
    default: return systemCause(error);
    }
}
} // namespace

WriteFailure writeFailureOf(int error, WriteSubject subject, const std::filesystem::path& path)
{
    return {causeOf(error, subject), path};
}

WriteFailure readOnlyFileFailure(const std::filesystem::path& file) { return {"the file is read-only", file}; }

std::string writeFailureText(const WriteFailure& failure)
{
    // Without a path the colon is left out too.
    return failure.path.empty() ? failure.cause : failure.cause + ": " + failure.path.string();
}
} // namespace mrvfiles
