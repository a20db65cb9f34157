/*
 * Reads parameter values into index and value pairs, then plays them back through the notifying
 * setter, with the preset state handled last. The preset store is reached by locking a weak
 * pointer, so both directions still work once it is gone. The processor pointer is dereferenced
 * unchecked and must be set before a capture or the restore of any item.
 */
#include "StateSnapshot.h"

#include <DspParameterInfo.h>

bool presetModifiedFlag(const std::weak_ptr<KelPresetController>& store)
{
    const auto locked = store.lock();
    return locked ? locked->modified : true;
}

juce::AudioProcessorParameter* parameterAt(juce::AudioProcessor& processor, int index)
{
    const auto& parameters = processor.getParameters();
    return index >= 0 && index < parameters.size() ? parameters[index] : nullptr;
}

void setParameterNotifying(juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.setValue(normalised);
    // The parameter may refuse or snap the value: announce what it holds.
    parameter.sendValueChangedMessageToListeners(parameter.getValue());
}

void StateSnapshot::capture(const juce::String& presetIdentifier)
{
    items.clearQuick();
    for (int i = 0; i < numParameters; ++i)
        if (const auto* parameter = parameterAt(*processor, i))
            items.add({i, parameter->getValue()});
    presetId = presetIdentifier;
    modified = presetModifiedFlag(presetController);
}

void StateSnapshot::restore() const
{
    for (const Item& item : items)
        if (auto* parameter = parameterAt(*processor, item.index))
            setParameterNotifying(*parameter, item.value);

    // Runs after the parameter loop, so if a listener changes the modified flag during playback,
    // the recorded flag still wins.
    const auto store = presetController.lock();
    if (!store)
        return;
    if (presetId.isNotEmpty())
    {
        store->setCurrentPresetState(presetId, modified);
    }
    else if (store->modified != modified)
    {
        // Stored before the signal, so a listener that reads the store sees the new flag.
        store->modified = modified;
        store->modifiedChanged.emit(modified);
    }
}

void StateSnapshot::setItem(int index, float value)
{
    for (Item& item : items)
    {
        if (item.index == index)
        {
            item.value = value;
            return;
        }
    }
    // Reached only when the search found no entry, which keeps setItem() from adding a second one
    // for an index.
    items.add({index, value});
}

const StateSnapshot::Item* StateSnapshot::findItem(int index) const
{
    for (const Item& item : items)
        if (item.index == index)
            return &item;
    return nullptr;
}
