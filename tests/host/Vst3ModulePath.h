#pragma once
// Where a VST3 bundle keeps its module on this system: the shared library in
// Contents/x86_64-linux. Empty when there is none. Any thread.

#include <filesystem>
#include <string>

inline std::string vst3ModuleOf(const std::filesystem::path& bundle)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bundle / "Contents" / "x86_64-linux", error))
        if (entry.path().extension() == ".so")
            return entry.path().string();
    return {};
}
