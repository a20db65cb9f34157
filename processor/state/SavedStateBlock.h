#pragma once
// The block the host stores for an instance: the framework's binary XML
// wrapper around "MYPLUGINSETTINGS", which holds one attribute "_" + parameter
// ID per parameter (its normalised value) and a copy of the "PluginState"
// element. Free functions, so they can be checked (and fuzzed) without a
// processor.
//
// Entry points:
//   writeSavedStateBlock            builds the block from values and the plug-in state
//   readSavedStateRoot              unwraps a block: the root element, or nothing
//   restoredPluginState             the "PluginState" child, ready to replace the live one
//   restoredParameterValue          one parameter's normalised value from the root

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

inline constexpr const char* kSavedStateTag = "MYPLUGINSETTINGS";
inline constexpr const char* kPluginStateTag = "PluginState";
// Given to a restored "PluginState" that does not say which build made it.
inline constexpr const char* kLegacyInstantiationVersion = "3.6.4";

struct SavedParameter
{
    juce::String id;   // the parameter ID the host knows
    float normalised;  // 0..1
};

// Writes the wrapper around a root holding a deep copy of pluginState and the
// attributes "_" + id, in the order given.
void writeSavedStateBlock(juce::MemoryBlock& destination, const juce::XmlElement& pluginState,
                          const std::vector<SavedParameter>& parameters);

// The root element of a saved block; nothing when the block is shorter than
// the header, lacks the magic number, declares no text, holds text that is not
// XML, or has another root. Never reads past size bytes.
std::unique_ptr<juce::XmlElement> readSavedStateRoot(const void* data, int size);

// A copy of the root's first "PluginState" child, with "InstantiationVersion"
// set to the legacy version when missing or empty; nothing without a child.
std::unique_ptr<juce::XmlElement> restoredPluginState(const juce::XmlElement& root);

// The normalised value for a parameter: current when the root has no
// attribute "_" + id; fallback (the parameter's default) when the attribute's
// text does not begin with a number or reads as one that is not finite (NaN,
// an infinity); otherwise the number, limited to 0..1.
float restoredParameterValue(const juce::XmlElement& root, const juce::String& id, float current, float fallback);
