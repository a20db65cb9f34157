#pragma once
// One writer at a time for a file that several processes, and several
// instances in one process, read, edit and write back whole (the user
// presets, the preferences): each read–edit–write holds this lock from the
// reading to the rename that replaces the file, so no writer acts on a file
// another writer is about to replace, and none drops another's change.
//
// The lock is an advisory flock on a hidden lock file beside the target
// (".Name.ext.lock"), never on the target itself: the rename gives the target
// a new inode, which a lock held on the old one would not cover. Writers name
// the file they replace (WriteTarget.h), not the link they came by, so two
// that reach one file by different paths share its lock. flock locks
// belong to an open file description, so two holders in one process exclude
// each other as two processes do, and the system drops the lock of a process
// that dies. Readers take no lock: the rename shows them an old or a new file,
// never half of one.
//
// Threads: any thread but the audio thread (taking the lock may wait). The
// holder owns the lock file's descriptor and closes it, releasing the lock,
// when it is destroyed.

#include "WriteFailure.h"

#include <chrono>
#include <filesystem>

namespace mrvfiles
{
class ExclusiveFileLock
{
public:
    // Takes the lock of target, trying for at most wait (zero: one try);
    // holds() tells whether it was taken. The lock file and its folder are
    // created when missing.
    ExclusiveFileLock(const std::filesystem::path& target, std::chrono::milliseconds wait);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    bool holds() const { return mDescriptor >= 0; }
    // The lock file could not be opened (its folder cannot be made, say): no
    // wait would have helped.
    bool failed() const { return mError != 0; }
    // Why, when it failed.
    WriteFailure failure() const;

    // The lock file of target.
    static std::filesystem::path lockFileFor(const std::filesystem::path& target);

private:
    std::filesystem::path mLockFile;
    int mDescriptor = -1;
    int mError = 0; // the system's error number when it failed
};
} // namespace mrvfiles
