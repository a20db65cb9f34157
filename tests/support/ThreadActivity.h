#pragma once
// How often the threads of this process have run: the sum of their context
// switches (voluntary and not) from /proc. A thread that sleeps on a
// condition variable is never switched in or out, so an unchanged count means
// it did not wake at all: how a test sees that a plug-in's render thread
// sleeps, or how often an idle plug-in's threads wake, without any help from
// the plug-in.
// Any thread.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace mrvtest
{
struct ThreadRuns
{
    std::string name; // at most 15 characters, as the kernel keeps it
    uint64_t switches = 0;
};

// Every thread of this process now, by thread id.
inline std::map<int, ThreadRuns> threadRuns()
{
    std::map<int, ThreadRuns> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        ThreadRuns runs;
        std::ifstream comm(task.path() / "comm");
        std::ifstream status(task.path() / "status");
        if (!std::getline(comm, runs.name) || !status)
            continue; // ended meanwhile
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                runs.switches += std::stoull(line.substr(line.find(':') + 1));
        threads[std::stoi(task.path().filename().string())] = runs;
    }
    return threads;
}

// Empty when no thread has that name.
inline std::optional<uint64_t> contextSwitchesOf(const std::string& threadName)
{
    std::optional<uint64_t> total;
    for (const auto& [id, runs] : threadRuns())
        if (runs.name == threadName)
            total = total.value_or(0) + runs.switches;
    return total;
}

// The calling thread's id, as threadRuns() keys it.
inline int currentThreadId() { return int(::syscall(SYS_gettid)); }

// The runs of every thread but `excluded` (the caller's own: a host's
// threads around a plug-in) between two snapshots, by thread id. A thread
// that started in between counts from its start; one that ended is missed.
inline std::map<int, ThreadRuns> runsBetween(const std::map<int, ThreadRuns>& before,
                                             const std::map<int, ThreadRuns>& after, const std::set<int>& excluded)
{
    std::map<int, ThreadRuns> runs;
    for (const auto& [id, now] : after)
    {
        if (excluded.count(id) != 0)
            continue;
        // A thread id used again by a new thread counts from that thread's start.
        const auto then = before.find(id);
        const bool same =
            then != before.end() && then->second.name == now.name && then->second.switches <= now.switches;
        runs[id] = {now.name, now.switches - (same ? then->second.switches : 0)};
    }
    return runs;
}

} // namespace mrvtest
