#include "PresetPaths.h"

#include <ProductConstants.h>

#include <dlfcn.h>

juce::File bundleRootOf(const juce::File& binary)
{
    // X.lv2/X.so, X.vst3/Contents/x86_64-linux/X.so
    juce::File folder = binary.getParentDirectory();
    for (int level = 0; level < 3 && !folder.isRoot(); ++level, folder = folder.getParentDirectory())
        if (folder.hasFileExtension(".vst3;.lv2"))
            return folder;
    return binary.getParentDirectory();
}

juce::File codeBinaryFile()
{
    // The shared object (or executable) this function was linked into: the
    // plug-in's own binary, never the host's.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&codeBinaryFile), &info) != 0 && info.dli_fname != nullptr
        && juce::File::isAbsolutePath(info.dli_fname))
    {
        const juce::File binary(juce::CharPointer_UTF8(info.dli_fname));
        return binary.isSymbolicLink() ? binary.getLinkedTarget() : binary;
    }
    // The main program, whose name the loader may give relative to the start folder.
    return juce::File("/proc/self/exe").getLinkedTarget();
}

PresetPaths PresetPaths::standard()
{
    return {juce::File::getSpecialLocation(juce::File::userMusicDirectory).getChildFile(userPresetsRelativePath),
            bundleRootOf(codeBinaryFile()).getChildFile(factoryPresetsRelativePath)};
}
