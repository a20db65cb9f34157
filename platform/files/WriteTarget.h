#pragma once
// The file that a write of a path replaces. Users keep a presets or
// preference file as a symbolic link into a synced or versioned folder; a new
// file renamed over the link would turn the link into a plain file and the
// folder it points into would never see this or any later change. So a
// writer replaces the file at the end of the link's chain, with its temporary
// file and its lock file beside that file, and the link stays: two writers
// that reach one file by different paths share one lock.
//
// Each link of a chain is read from the folder it lies in when it is
// relative. The end of the chain may not exist yet (a dangling link): the
// write creates it there, but only in a folder that exists, since a link into
// a missing folder (a disk not mounted, say) is not followed into a folder the
// write would make. A loop of links, or a chain of more than 40, is refused.
//
// Threads: any; no shared state.

#include "WriteFailure.h"

#include <filesystem>
#include <optional>

namespace mrvfiles
{
struct WriteTarget
{
    // path itself when it is no link, else the end of its chain, in a folder
    // with the links and dots of its path resolved.
    std::filesystem::path file;
    std::optional<WriteFailure> failure; // why nothing may be written; file is then empty
    bool linked = false;                 // path is a symbolic link
};

WriteTarget writeTargetOf(const std::filesystem::path& path);
} // namespace mrvfiles
