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

bool sameBuses(BusChannels a, BusChannels b) { return a.inputs == b.inputs && a.outputs == b.outputs; }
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

uint64_t PresetFileMemory::hashOf(const std::string& text) { return std::hash<std::string_view>{}(text); }

std::shared_ptr<const PresetFileReading> PresetFileMemory::recall(const std::string& text, BusChannels buses) const
{
    const uint64_t hash = hashOf(text);
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mReading == nullptr || mReading->hash != hash || mReading->size != text.size()
        || !sameBuses(mReading->buses, buses))
        return nullptr;
    return mReading;
}

std::shared_ptr<const PresetFileReading> PresetFileMemory::latest() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mReading;
}

void PresetFileMemory::remember(std::shared_ptr<const PresetFileReading> reading, const juce::File& file)
{
    Identity identity;
    // Taken right after the change renamed its file into place, under the
    // writers' lock: the file is the one written, not read back. Another
    // writer renames a new file in (a new inode); only a writer in place of
    // the same size within the same tick of the file system's clock would go
    // unseen, and then only until the next change, which reads the file whole.
    const bool identified = identify(file, identity);
    const std::lock_guard<std::mutex> lock(mMutex);
    mWhole = reading->status.readable();
    mReading = std::move(reading);
    mIdentity = identity;
    mSettled = identified;
}

PresetFileStatus PresetFileMemory::read(const juce::File& file, int kind, BusChannels buses, PresetLists& lists,
                                        size_t maxBytes, const mrvfiles::WriteFaults& faults)
{
    return readInto(file, kind, buses, &lists, maxBytes, faults);
}

PresetFileStatus PresetFileMemory::status(const juce::File& file, int kind, BusChannels buses, size_t maxBytes,
                                          const mrvfiles::WriteFaults& faults)
{
    return readInto(file, kind, buses, nullptr, maxBytes, faults);
}

PresetFileStatus PresetFileMemory::readInto(const juce::File& file, int kind, BusChannels buses, PresetLists* lists,
                                            size_t maxBytes, const mrvfiles::WriteFaults& faults)
{
    const auto handOver = [lists](const PresetLists& from) {
        if (lists != nullptr)
            append(from, *lists);
    };
    Identity identity;
    const bool identified = identify(file, identity);
    std::shared_ptr<const PresetFileReading> kept;
    bool keepsWhole = false;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        kept = mReading;
        keepsWhole = kind == kFactoryPresetKind && mWhole;
        if (kept != nullptr && mSettled && sameBuses(kept->buses, buses) && identified && identity == mIdentity)
        {
            handOver(kept->lists);
            return kept->status;
        }
    }
    // Taken before the file is read: a change made while it is read gives it
    // a later status than the one remembered.
    const timespec readingStarts = now();

    const PresetFileText text = loadPresetFileText(file, maxBytes);
    const bool gone = text.status.readable() && text.bytes.empty();
    if (!text.status.readable() || gone)
    {
        if (keepsWhole)
        {
            handOver(kept->lists);
            return text.status;
        }
        const std::lock_guard<std::mutex> lock(mMutex);
        mReading = nullptr;
        mWhole = mSettled = false;
        return text.status;
    }

    std::shared_ptr<const PresetFileReading> reading = recall(text.bytes, buses);
    if (reading == nullptr)
    {
        auto fresh = std::make_shared<PresetFileReading>();
        fresh->hash = hashOf(text.bytes);
        fresh->size = text.bytes.size();
        fresh->buses = buses;
        fresh->status = readPresetFileText(file, text.bytes, kind, buses, fresh->lists, maxBytes, faults);
        if (!fresh->status.readable() && keepsWhole)
        {
            handOver(kept->lists);
            return fresh->status;
        }
        reading = std::move(fresh);
    }

    const std::lock_guard<std::mutex> lock(mMutex);
    mReading = reading;
    mWhole = reading->status.readable();
    mIdentity = identity;
    // Changed over a second before this reading began: a later change shows
    // in the change time however coarse the file system's clock is.
    mSettled = identified && identity.changed.tv_sec + 1 < readingStarts.tv_sec;
    handOver(reading->lists);
    return reading->status;
}
