#pragma once
// Whole-file replacement: the new content goes into a temporary file beside
// the file (TemporaryFiles.h), which is then renamed over it, so a reader or
// a kill never finds half a file. The file keeps what its owner set: its
// permission bits and, where the process may set them, its owner and group.
// A file whose owner took away their own write permission is read-only to
// the product, also when it runs as root: it is left as it is and the
// replacement is refused with that reason.
//
// Threads: any but the audio thread (file I/O). The caller holds the file's
// lock (ExclusiveFileLock.h) and names its write target (WriteTarget.h), never
// a link.

#include "WriteFailure.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace mrvfiles
{
enum class WriteStep
{
    createTemporary, // in the file's folder
    writeContent,    // into the temporary file
    replaceFile,     // the rename over the file
};

// The tests' seam: the system error number a step fails with as if the
// system had returned it (0: the step runs). Root passes every permission
// check and no test fills a disk, so tests fail a step through this.
using WriteFaults = std::function<int(WriteStep)>;

struct ReplaceOptions
{
    mode_t newFileMode = 0644; // for a file made new, before the process's umask
    bool durable = false;      // the content reaches the disk before the rename
    WriteFaults faults;
};

// Nothing when file may be replaced (it is missing, or its owner may write
// it), else that it is read-only: for a writer that would otherwise change it
// in another way first (move a damaged file aside, say).
std::optional<WriteFailure> readOnlyRefusal(const std::filesystem::path& file);

// Replaces file with text; nothing when done, else why not. On a failure the
// file stays as it was and the temporary file is gone; after a success the
// temporary files killed writers left beside the file are removed.
std::optional<WriteFailure> replaceFile(const std::filesystem::path& file, const std::string& text,
                                        const ReplaceOptions& options = {});
} // namespace mrvfiles
