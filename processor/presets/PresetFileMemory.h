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
//
// Threads: the store's (the message thread). The store owns one per file.

#include "PresetFileFormat.h"

#include <cstdint>
#include <ctime>
#include <sys/types.h>

class PresetFileMemory
{
public:
    // Reads the file as readPresetFile does and appends what it holds to
    // lists (indices continuing from what lists holds); returns the status of
    // this reading.
    PresetFileStatus read(const juce::File& file, int kind, BusChannels buses, PresetLists& lists, size_t maxBytes,
                          const PresetTextWriter& writeText);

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

    // Keeps the factory file's last whole reading instead of this one.
    bool keepsLastWholeReading(int kind) const { return kind == kFactoryPresetKind && mWhole; }

    bool mRemembered = false; // the fields below hold a reading
    bool mWhole = false;      // ... and that reading was whole
    bool mSettled = false;    // ... and mIdentity tells the file unchanged since
    Identity mIdentity;
    uint64_t mHash = 0;
    size_t mSize = 0;
    BusChannels mBuses;
    PresetFileStatus mStatus;
    PresetLists mLists; // indices from 0
};
