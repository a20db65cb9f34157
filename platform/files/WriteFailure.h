#pragma once
// Why a file the product writes (the user presets, a preference file) was not
// written, in the words the product tells the user: the cause ("no space left
// on the disk", "the file is read-only") and the path it concerns, which is
// the file, its folder, its lock file or the link that led to it. The
// product's refusals and the diagnostics report show both, in English as the
// rest of those texts.
//
// Threads: any; no shared state.

#include <filesystem>
#include <string>

namespace mrvfiles
{
struct WriteFailure
{
    std::string cause;
    std::filesystem::path path;

    bool operator==(const WriteFailure&) const = default;
};

// What a path that a system call failed on is to the write.
enum class WriteSubject
{
    file,     // the file written, or its temporary file beside it
    folder,   // the folder the file is written in
    lockFile, // the writers' lock file beside the file
    link,     // a symbolic link on the way to the file
};

// The cause of the system error number error, met on path.
WriteFailure writeFailureOf(int error, WriteSubject subject, const std::filesystem::path& path);

// A file whose owner took away their own write permission: the product
// leaves it as it is.
WriteFailure readOnlyFileFailure(const std::filesystem::path& file);

// "no space left on the disk: /home/u/Music/Mervane/MrvUserPresets.json"
std::string writeFailureText(const WriteFailure& failure);
} // namespace mrvfiles
