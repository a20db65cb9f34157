#pragma once
// A temporary folder no other process can be handed: CTest runs the tests of
// one program as parallel processes, and a "first free name" chosen by two of
// them at once would make each delete the other's files. ScratchFolder also
// removes it, with all it holds, when it goes.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace mrvtest
{
// Creates <tmp>/<prefix>-XXXXXX atomically; an empty path if that fails.
inline std::filesystem::path makeUniqueTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& prefix) : path(makeUniqueTempFolder(prefix)) {}
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path path; // empty when it could not be made
};
} // namespace mrvtest
