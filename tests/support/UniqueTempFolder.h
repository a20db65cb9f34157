#pragma once
// A temporary folder no other process can be handed: CTest runs the tests of
// one program as parallel processes, and a "first free name" chosen by two of
// them at once would make each delete the other's files.

#include <cstdlib>
#include <filesystem>
#include <string>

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
} // namespace mrvtest
