#include "PresetPaths.h"

#include <ProductConstants.h>

juce::File bundleRootOf(const juce::File& binary)
{
    // X.lv2/X.so, X.vst3/Contents/x86_64-linux/X.so
    juce::File folder = binary.getParentDirectory();
    for (int level = 0; level < 3 && !folder.isRoot(); ++level, folder = folder.getParentDirectory())
        if (folder.hasFileExtension(".vst3;.lv2"))
            return folder;
    return binary.getParentDirectory();
}

PresetPaths PresetPaths::standard()
{
    const juce::File binary = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    return {juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile(userPresetsRelativePath),
            bundleRootOf(binary).getChildFile(factoryPresetsRelativePath)};
}
