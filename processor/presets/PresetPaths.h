#pragma once
// Where the two preset files live. Paths come only from fixed folders and
// fixed relative names, never from preset content.

#include <juce_core/juce_core.h>

struct PresetPaths
{
    juce::File user;    // created by the store's editing operations
    juce::File factory; // shipped inside the plug-in bundle, read only

    // The user file under the user's music folder and the factory file under
    // the bundle that holds the running binary.
    static PresetPaths standard();
};

// The binary holding the running plug-in code: the LV2 or VST3 shared object,
// or the Standalone's executable.
juce::File codeBinaryFile();

// The bundle root of a plug-in binary: the nearest enclosing ".vst3" or ".lv2"
// folder within three levels, else the binary's own folder (the Standalone).
juce::File bundleRootOf(const juce::File& binary);
