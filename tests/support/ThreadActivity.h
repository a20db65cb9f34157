#pragma once
// How often the threads of this process with a given name have run: the sum
// of their context switches (voluntary and not) from /proc. A thread that
// sleeps on a condition variable is never switched in or out, so an unchanged
// count means it did not wake at all: how a test sees that a plug-in's render
// thread sleeps, without any help from the plug-in.
// Any thread.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace mrvtest
{
// Empty when no thread has that name (at most 15 characters, as the kernel
// keeps it).
inline std::optional<uint64_t> contextSwitchesOf(const std::string& threadName)
{
    std::optional<uint64_t> total;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != threadName)
            continue;
        std::ifstream status(task.path() / "status");
        uint64_t switches = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                switches += std::stoull(line.substr(line.find(':') + 1));
        total = total.value_or(0) + switches;
    }
    return total;
}
} // namespace mrvtest
