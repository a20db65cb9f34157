#pragma once
// Temporary files of whole-file replacement: a writer puts the new content
// into a temporary file beside the target and renames it over the target, so
// a reader never sees half a file. A writer killed between the two steps
// leaves its temporary file behind; the next successful write of the same
// target removes every such file that no running writer can still be using.
//
// A temporary file is hidden and named for its target and for the process
// that writes it: "dir/.Name_temp<pid>-<16 hex digits>.ext" for "dir/Name.ext".
// Files named ".Name_temp<hex digits>.ext", without the process (the naming
// of earlier builds), count as stale once they are a minute old.
//
// Threads: any, but the writes of one process to one target must not overlap
// (the callers write on the message thread, or under a lock): every
// temporary file of this process counts as stale once its write has ended.

#include <filesystem>
#include <string>

namespace mrvfiles
{
// A new temporary file name for target, not yet used in its folder.
std::filesystem::path temporaryFileFor(const std::filesystem::path& target);

// Whether name (a file name without folder) is a temporary file of a file
// named targetName, written by a process that is no longer running or by this
// one, or of the earlier naming and older than a minute (modified at ageSeconds).
bool isStaleTemporaryName(const std::string& name, const std::string& targetName, double ageSeconds);

// Removes the stale temporary files of target from its folder; the number removed.
int removeStaleTemporaryFiles(const std::filesystem::path& target);
} // namespace mrvfiles
