#pragma once
// Whole files from outside the product (preferences, presets, translations)
// are read only up to a stated size: a file larger than its limit counts as
// unreadable and is never read into memory, so an outsized file neither
// delays the window nor exhausts memory. Only regular files are read; a
// folder, a pipe or a device counts as unreadable without blocking.
//
// Threads: any; no shared state.

#include <cstddef>
#include <filesystem>
#include <string>

namespace mrvfiles
{
struct BoundedFile
{
    enum class Outcome
    {
        read,     // bytes hold the whole file
        missing,  // no file at the path
        tooLarge, // larger than the limit; nothing read
        failed,   // not a regular file, or it could not be opened or read
    };

    Outcome outcome = Outcome::missing;
    std::string bytes;
};

// The file's content when it has at most maxBytes bytes.
BoundedFile readFileUpTo(const std::filesystem::path& file, size_t maxBytes);

// "1 MB", "64 MB", "512 KB": a limit as the reports state it (1 MB = 1,048,576 bytes).
std::string sizeLimitText(size_t bytes);
} // namespace mrvfiles
