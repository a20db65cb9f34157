/*
 * Builds the hidden names that writers give their temporary files, and finds and deletes the ones
 * left behind. Naming and recognition split the target's name with the same helper and build the
 * same prefix, so a change to the pattern has to be made in both. A leftover is judged by the
 * process number in its name, or by its age when the name carries none. Removal walks the target's
 * folder without throwing and passes over entries it cannot examine.
 */
#include "TemporaryFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <signal.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mrvfiles
{
namespace
{
constexpr double legacyStaleSeconds = 60.0;

// "Name" and ".ext" of "Name.ext"; a name without a dot has no extension.
std::pair<std::string, std::string> stemAndExtension(const std::string& targetName)
{
    const auto dot = targetName.rfind('.');
    // A leading dot belongs to the name: ".profile" gives {".profile", ""}, while "a.b.json" gives
    // {"a.b", ".json"}.
    if (dot == std::string::npos || dot == 0)
        return {targetName, std::string()};
    return {targetName.substr(0, dot), targetName.substr(dot)};
}

bool allOf(const std::string& text, bool (*accept)(char))
{
    // An empty text fails, so a name with nothing before or after its dash is not taken for a
    // temporary file.
    if (text.empty())
        return false;
    for (const char c : text)
        if (!accept(c))
            return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A process that still runs (also one of another user, which the system will not signal).
bool isRunning(long pid)
{
    // kill reads zero and negative numbers as process groups, and a larger number does not fit
    // pid_t.
    if (pid <= 0 || pid > 0x7fffffffL)
        return false;
    // Signal 0 delivers nothing and only tests whether the process exists.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

std::string randomHex()
{
    static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                  uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
    static const char digits[] = "0123456789abcdef";
    uint64_t bits = generator();
    std::string text(16, '0');
    // Each character takes the lowest four bits, so the 64 bits fill the 16 characters exactly.
    for (char& c : text)
    {
        c = digits[bits & 15];
        bits >>= 4;
    }
    return text;
}
} // namespace

fs::path temporaryFileFor(const fs::path& target)
{
    const auto [stem, extension] = stemAndExtension(target.filename().string());
    const std::string prefix = "." + stem + "_temp" + std::to_string(long(::getpid())) + "-";
    for (;;)
    {
        fs::path candidate = target.parent_path() / (prefix + randomHex() + extension);
        // symlink_status does not follow links, so a dangling link of this name also counts as
        // taken.
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
}

bool isStaleTemporaryName(const std::string& name, const std::string& targetName, double ageSeconds)
{
    const auto [stem, extension] = stemAndExtension(targetName);
    const std::string prefix = "." + stem + "_temp";
    // The length test comes first: it leaves at least one character for the middle and keeps the
    // subtraction in the last comparison from wrapping. For "Name.ext", ".Name_temp412-00ff.ext"
    // leaves the middle "412-00ff".
    if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0
        || name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());

    const auto dash = middle.find('-');
    if (dash == std::string::npos)
        return allOf(middle, isHexDigit) && ageSeconds >= legacyStaleSeconds;

    const std::string process = middle.substr(0, dash), random = middle.substr(dash + 1);
    // The limit of ten digits keeps stol from throwing where long has 64 bits.
    if (!allOf(process, isDigit) || !allOf(random, isHexDigit) || process.size() > 10)
        return false;
    const long pid = std::stol(process);
    // If the system has given the number to a new process, the file stays until that one ends too.
    return pid == long(::getpid()) || !isRunning(pid);
}

int removeStaleTemporaryFiles(const fs::path& target)
{
    const std::string targetName = target.filename().string();
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error))
    {
        std::error_code statError;
        // is_regular_file follows links, so the second test is what spares a link to a regular
        // file.
        if (!it->is_regular_file(statError) || it->is_symlink(statError))
            continue;
        const auto modified = it->last_write_time(statError);
        // An unreadable time counts as age 0, which keeps a file whose name carries no process
        // number.
        const double age = statError ? 0.0 : std::chrono::duration<double>(now - modified).count();
        if (!isStaleTemporaryName(it->path().filename().string(), targetName, age))
            continue;
        std::error_code removeError;
        // remove returns false when another process deleted the file first, so the count holds
        // only deletions made here.
        if (fs::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
}
} // namespace mrvfiles
