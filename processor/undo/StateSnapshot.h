#pragma once
// One captured parameter state: the normalised values of the processor's
// parameters, and the preset selection with its modified flag. Undo steps hold
// two of them (before and after a change), the A/B compare slots one each.
//
// The processor is seen as a plain juce::AudioProcessor whose parameters, in
// getParameters() order, are the product's parameters by index. Nothing more
// is needed: each parameter's getValue() is its current plain value converted
// to normalised, and restoring goes through setValue and the framework's
// notification, which reaches the host and every processor listener.

#include <KelPresetController.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

struct StateSnapshot
{
    struct Item
    {
        int index = 0;
        float value = 0.0f; // normalised
    };

    juce::AudioProcessor* processor = nullptr; // not owned
    juce::Array<Item> items;                    // in capture order
    juce::String presetId;                      // empty for gesture snapshots
    bool modified = true;                       // the store's flag; true when no store is alive
    std::weak_ptr<KelPresetController> presetController;

    // Replaces items with every parameter's current value and records the
    // preset identifier and the store's modified flag.
    void capture(const juce::String& presetIdentifier);

    // Sets and announces every item's value, then restores the preset
    // selection (or, for gesture snapshots, only the modified flag) when the
    // store is still alive.
    void restore() const;

    // Sets the entry of index to value, appending it when missing.
    void setItem(int index, float value);
    const Item* findItem(int index) const;
};

// The store's modified flag, true when the store is gone.
bool presetModifiedFlag(const std::weak_ptr<KelPresetController>& store);

// The parameter at index of the processor; null when it has none there.
juce::AudioProcessorParameter* parameterAt(juce::AudioProcessor& processor, int index);

// Sets a parameter's normalised value and tells the host and the listeners the
// value it then holds.
void setParameterNotifying(juce::AudioProcessorParameter& parameter, float normalised);
