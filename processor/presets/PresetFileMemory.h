#pragma once
// What the preset store last read from one of its two preset files. Reading
// the file again costs a bounded read and a hash of its bytes while they stay
// the same: the lists are then the ones remembered, so reopening the preset
// browser over a large library parses nothing. A file whose status (device,
// inode, size, modification and change times) is the one it had at a reading
// made over a second after its last change is not even read again: any later
// change of the file, or its replacement, gives it a later change time, which
// no program can set back. And a factory file, once read
// whole, keeps the presets read from it while a later reading fails (damaged,
// gone or grown past the limit under a running product), so that no reload
// loses them or changes the current preset; the status still tells the fault.
// The store's own changes of the user file hand over what they wrote
// (remember), with the identity of the file they renamed into place, so the
// reloads after a change in a large library read nothing at all.
//
// Threads: the store's (the message thread) reads; the store's change thread
// recalls and remembers. A mutex guards the remembered reading, never a
// reading or writing of the file. The store and its pending changes share it.

#include "PresetFileFormat.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/types.h>

// One reading of a preset file's text.
struct PresetFileReading
{
    uint64_t hash = 0; // of the text (PresetFileMemory::hashOf)
    size_t size = 0;
    BusChannels buses;
    PresetFileStatus status;
    PresetLists lists; // indices from 0
};

class PresetFileMemory
{
public:
    // Reads the file as readPresetFile does and appends what it holds to
    // lists (indices continuing from what lists holds); returns the status of
    // this reading.
    PresetFileStatus read(const juce::File& file, int kind, BusChannels buses, PresetLists& lists, size_t maxBytes,
                          const mrvfiles::WriteFaults& faults);

    // The same without handing lists over: the status of the file as it is
    // now (what it lists waits here for the next read).
    PresetFileStatus status(const juce::File& file, int kind, BusChannels buses, size_t maxBytes,
                            const mrvfiles::WriteFaults& faults);

    // The remembered reading when it was of text for these buses, else null.
    std::shared_ptr<const PresetFileReading> recall(const std::string& text, BusChannels buses) const;

    // The remembered reading; null before the first or after a failed one.
    std::shared_ptr<const PresetFileReading> latest() const;

    // Remembers reading as what the file holds now, just written by the caller.
    void remember(std::shared_ptr<const PresetFileReading> reading, const juce::File& file);

    static uint64_t hashOf(const std::string& text);

private:
    // What stat tells of the file, for telling it unchanged without reading it.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{}, changed{};
        bool operator==(const Identity& other) const;
    };
    static bool identify(const juce::File& file, Identity& identity);

    // read and status: lists, when given, get what the file lists.
    PresetFileStatus readInto(const juce::File& file, int kind, BusChannels buses, PresetLists* lists, size_t maxBytes,
                              const mrvfiles::WriteFaults& faults);

    mutable std::mutex mMutex;
    std::shared_ptr<const PresetFileReading> mReading;
    bool mWhole = false;   // mReading read whole
    bool mSettled = false; // mIdentity tells the file unchanged since mReading
    Identity mIdentity;
};
