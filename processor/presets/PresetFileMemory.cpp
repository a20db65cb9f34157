#include "PresetFileMemory.h"

#include <functional>
#include <string_view>
#include <sys/stat.h>

namespace
{
void append(const PresetLists& from, PresetLists& to)
{
    const int sectionBase = int(to.sections.size()), presetBase = int(to.presets.size());
    to.sections.reserve(to.sections.size() + from.sections.size());
    for (PresetSection section : from.sections)
    {
        section.firstPreset += presetBase;
        section.endPreset += presetBase;
        to.sections.push_back(section);
    }
    to.presets.reserve(to.presets.size() + from.presets.size());
    for (const PresetRecord& preset : from.presets)
    {
        to.presets.push_back(preset);
        to.presets.back().sectionIndex += sectionBase;
    }
    to.favourites.insert(to.favourites.end(), from.favourites.begin(), from.favourites.end());
}

// The real time now, as file change times are kept.
timespec now()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
} // namespace

bool PresetFileMemory::Identity::operator==(const Identity& other) const
{
    return device == other.device && inode == other.inode && size == other.size && sameTime(modified, other.modified)
           && sameTime(changed, other.changed);
}

bool PresetFileMemory::identify(const juce::File& file, Identity& identity)
{
    struct stat info
    {
    };
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    identity = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    return true;
}

PresetFileStatus PresetFileMemory::read(const juce::File& file, int kind, BusChannels buses, PresetLists& lists,
                                        size_t maxBytes, const PresetTextWriter& writeText)
{
    const bool sameBuses = buses.inputs == mBuses.inputs && buses.outputs == mBuses.outputs;
    Identity identity;
    const bool identified = identify(file, identity);
    if (mRemembered && mSettled && sameBuses && identified && identity == mIdentity)
    {
        append(mLists, lists);
        return mStatus;
    }
    // Taken before the file is read: a change made while it is read gives it
    // a later status than the one remembered.
    const timespec readingStarts = now();

    const PresetFileText text = loadPresetFileText(file, maxBytes);
    const bool gone = text.status.readable() && text.bytes.empty();
    if (!text.status.readable() || gone)
    {
        if (keepsLastWholeReading(kind))
        {
            append(mLists, lists);
            return text.status;
        }
        mRemembered = mWhole = mSettled = false;
        mLists = {};
        return text.status;
    }

    const uint64_t hash = std::hash<std::string_view>{}(text.bytes);
    const bool same = mRemembered && hash == mHash && text.bytes.size() == mSize && sameBuses;
    if (!same)
    {
        PresetLists fresh;
        const PresetFileStatus status = readPresetFileText(file, text.bytes, kind, buses, fresh, maxBytes, writeText);
        if (!status.readable() && keepsLastWholeReading(kind))
        {
            append(mLists, lists);
            return status;
        }
        mRemembered = true;
        mWhole = status.readable();
        mHash = hash;
        mSize = text.bytes.size();
        mBuses = buses;
        mStatus = status;
        mLists = std::move(fresh);
    }
    // Changed over a second before this reading began: a later change shows
    // in the change time however coarse the file system's clock is.
    mIdentity = identity;
    mSettled = identified && identity.changed.tv_sec + 1 < readingStarts.tv_sec;
    append(mLists, lists);
    return mStatus;
}
