#pragma once
// A change of the user presets file as one of its several writers makes it
// (other windows, other processes): the whole read, change and rename run
// under the file's lock (ExclusiveFileLock.h), on the file as it is then. A
// linked file is changed where the link leads, under that file's lock
// (WriteTarget.h), and the link stays. A change of a file the store read last
// reads nothing but the bytes to compare them; a file another writer changed
// since is read afresh first. What was
// written is handed to the file's memory, so the store's reload after the
// change parses nothing.
//
// Threads: any but the audio thread (it waits for the lock and does file
// I/O); the store runs it on its change thread, or on the message thread
// when its caller waits for the result. Everything it uses is its own copy
// but the shared memory.

#include "PresetFileChange.h"
#include "PresetFileMemory.h"

#include <WriteFailure.h>

#include <chrono>
#include <memory>
#include <optional>

struct UserPresetFileAccess
{
    juce::File file;
    std::shared_ptr<PresetFileMemory> memory;
    BusChannels buses;
    size_t maxBytes = kMaxPresetFileBytes;
    mrvfiles::WriteFaults writeFaults; // the tests' seam (ReplaceFile.h)
    // How long a change waits for another writer; then it is refused (busy).
    std::chrono::milliseconds lockWait{3000};
};

struct UserPresetFileChange
{
    PresetFileChangeResult result = PresetFileChangeResult::unchanged;
    // unreadable and notWritten: why, with the path it concerns.
    std::optional<mrvfiles::WriteFailure> failure;
};

// Makes change in the file. basis is the reading the caller's list came from
// (for the name rule of save); null knows every preset.
UserPresetFileChange changeUserPresetFile(const UserPresetFileAccess& access, const PresetFileChange& change,
                                          const std::shared_ptr<const PresetFileReading>& basis);
