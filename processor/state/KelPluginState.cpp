/*
 * Keeps the state record as text attributes of one XML element, behind a mutex that getters and
 * setters take for themselves. Lock states and the MIDI map are converted to and from text on the
 * way, and a parsed map stays cached until setMidiMap or restore changes it. Restores are counted,
 * and a replacement of the whole element is also signalled.
 */
#include "KelPluginState.h"

#include <ProductConstants.h>

namespace
{
const juce::Identifier lastPresetRecorded{"LastPresetRecorded"};
const juce::Identifier instantiationVersion{"InstantiationVersion"};
const juce::Identifier parameterLockStates{"ParameterLockStates"};
const juce::Identifier midiMap{"MidiMap"};
} // namespace

KelPluginState::KelPluginState()
{
    mState.setAttribute(lastPresetRecorded, juce::String());
    mState.setAttribute(instantiationVersion, productVersion);
    setParameterLockStates(ParameterLocks{});
}

void KelPluginState::setLastPresetRecorded(const juce::String& identifier)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mState.setAttribute(lastPresetRecorded, identifier);
}

juce::String KelPluginState::getLastPresetRecorded() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mState.getStringAttribute(lastPresetRecorded);
}

void KelPluginState::setParameterLockStates(ParameterLocks locks)
{
    // Converted before the lock, so the mutex covers the attribute write alone.
    const auto text = writeParameterLockStates(locks);
    const std::lock_guard<std::mutex> lock(mMutex);
    mState.setAttribute(parameterLockStates, text);
}

ParameterLocks KelPluginState::getParameterLockStates() const
{
    return readParameterLockStates(getAttribute(parameterLockStates.toString()));
}

MidiMap KelPluginState::getMidiMap()
{
    // One lock spans parsing and caching; otherwise a restore in between could leave the old map
    // cached over the new element.
    const std::lock_guard<std::mutex> lock(mMutex);
    if (!mMidiMapCache.isValid())
        mMidiMapCache = readMidiMap(mState.getStringAttribute(midiMap));
    return mMidiMapCache.value;
}

void KelPluginState::setMidiMap(const MidiMap& map)
{
    const auto text = writeMidiMap(map);
    const std::lock_guard<std::mutex> lock(mMutex);
    mState.setAttribute(midiMap, text);
    mMidiMapCache = map;
}

juce::String KelPluginState::getAttribute(const juce::String& name) const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mState.getStringAttribute(name);
}

void KelPluginState::setAttribute(const juce::String& name, const juce::String& value)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mState.setAttribute(name, value);
}

juce::XmlElement KelPluginState::copyState() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mState;
}

void KelPluginState::restore(std::unique_ptr<juce::XmlElement> state)
{
    // A null state changes nothing: no count, no signal.
    if (state == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mMidiMapCache.reset();
        mState = *state;
    }
    // The count rises before listeners run. The lock is released by then, as a listener calling a
    // getter would otherwise lock the non-recursive mutex twice.
    mRestores.fetch_add(1);
    mStateChanged.emit();
}

void KelPluginState::restoreLastPresetRecorded(const juce::String& identifier)
{
    setLastPresetRecorded(identifier);
    mRestores.fetch_add(1);
}
