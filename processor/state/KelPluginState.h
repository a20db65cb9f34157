#pragma once
// The plug-in state record: the element "PluginState" that travels in the
// saved state (last preset, instantiation version, parameter locks, MIDI map,
// pane state), a signal emitted after a restore, and a cache of the parsed
// MIDI map.
//
// The element is used on the message thread (preset store, editor, MIDI
// learn) and by the host's state calls, which some hosts make on other
// threads. Every access below takes mMutex, and only for the access itself;
// signals are emitted outside it. The audio thread never touches the record.

#include "MidiMapping.h"
#include "StatePayloads.h"

#include <KelSignals.h>
#include <MRVChecked.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class KelPluginState : public KelSignals::Trackable
{
public:
    // "LastPresetRecorded" empty, "InstantiationVersion" the product version,
    // every parameter unlocked; the MIDI-map cache not valid.
    KelPluginState();
    virtual ~KelPluginState() = default;

    KelPluginState(const KelPluginState&) = delete;
    KelPluginState& operator=(const KelPluginState&) = delete;

    // Emitted on the restoring thread after restore replaced the element.
    KelSignals::Signal<void()> mStateChanged;

    void setLastPresetRecorded(const juce::String& identifier);
    juce::String getLastPresetRecorded() const;

    void setParameterLockStates(ParameterLocks locks);
    // All unlocked unless the attribute reads otherwise (see readParameterLockStates).
    ParameterLocks getParameterLockStates() const;

    // The map as saved (a copy); parsed once, then served from the cache.
    MidiMap getMidiMap();
    void setMidiMap(const MidiMap& map);

    // Other attributes (the editor's pane state), read and written as text.
    juce::String getAttribute(const juce::String& name) const;
    void setAttribute(const juce::String& name, const juce::String& value);

    // A deep copy of the element, for the saved block.
    juce::XmlElement copyState() const;

    // Replaces the element by a restored one, empties the cache, counts a
    // restore, then emits mStateChanged.
    void restore(std::unique_ptr<juce::XmlElement> state);
    // A host loaded a preset that names itself (an LV2 factory preset from the
    // host's own menu): it becomes the last preset recorded, counted as a
    // restore. Nothing else of the record changes.
    void restoreLastPresetRecorded(const juce::String& identifier);
    // Any thread: how many restores there were. An open editor compares it
    // at each tick and shows the restored preset.
    uint32_t restoreCount() const { return mRestores.load(); }

private:
    std::atomic<uint32_t> mRestores{0};
    mutable std::mutex mMutex;
    juce::XmlElement mState{"PluginState"};
    MRVChecked<MidiMap> mMidiMapCache;
};
