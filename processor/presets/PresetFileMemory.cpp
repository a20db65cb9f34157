#include "PresetFileMemory.h"

#include <functional>
#include <string_view>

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
} // namespace

PresetFileStatus PresetFileMemory::read(const juce::File& file, int kind, BusChannels buses, PresetLists& lists,
                                        size_t maxBytes, const PresetTextWriter& writeText)
{
    const PresetFileText text = loadPresetFileText(file, maxBytes);
    const bool gone = text.status.readable() && text.bytes.empty();
    if (!text.status.readable() || gone)
    {
        if (keepsLastWholeReading(kind))
        {
            append(mLists, lists);
            return text.status;
        }
        mRemembered = mWhole = false;
        mLists = {};
        return text.status;
    }

    const uint64_t hash = std::hash<std::string_view>{}(text.bytes);
    const bool same = mRemembered && hash == mHash && text.bytes.size() == mSize && buses.inputs == mBuses.inputs
                      && buses.outputs == mBuses.outputs;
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
    append(mLists, lists);
    return mStatus;
}
