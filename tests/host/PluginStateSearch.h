#pragma once
// Finds the plug-in's own saved block inside what a host stores: the block
// itself, or the block carried as JUCE base64 text (a VST3 component state, an
// LV2 state string, the Standalone's settings file), nested a few levels deep.

#include <juce_core/juce_core.h>

#include <memory>

namespace mrvhost
{
// The "MYPLUGINSETTINGS" root of the first saved block found; nullptr when none.
std::unique_ptr<juce::XmlElement> findPluginStateRoot(const juce::MemoryBlock& data, int depth = 3);
}
