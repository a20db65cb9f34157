// mrv-lv2-turtle: writes the Turtle files of the LV2 bundle at build time.
//
//   mrv-lv2-turtle <bundle folder> <binary file name> <factory presets file>
//
// The factory presets become LV2 presets under their own names; presets the
// stereo plug-in would not list are left out, as its own browser leaves them.
#include "Lv2Turtle.h"
#include "ParameterConversions.h"
#include "PresetFileFormat.h"
#include "ProductConstants.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
std::vector<Lv2FactoryPreset> factoryPresets(const juce::File& file)
{
    PresetLists lists;
    readPresetFile(file, kFactoryPresetKind, BusChannels{2, 2}, lists);
    std::vector<Lv2FactoryPreset> presets;
    for (const PresetRecord& record : lists.presets)
    {
        Lv2FactoryPreset preset;
        preset.name = record.name.toStdString();
        preset.uuid = record.uuid.toStdString();
        for (int i = 0; i < numParameters && size_t(i) < record.values.size(); ++i)
            if (record.values[size_t(i)].isValid())
                preset.values[size_t(i)] = normalisedToPlain(i, record.values[size_t(i)].get());
        presets.push_back(std::move(preset));
    }
    return presets;
}

bool write(const juce::File& file, const std::string& text)
{
    if (file.replaceWithData(text.data(), text.size()))
        return true;
    std::cerr << "mrv-lv2-turtle: cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: mrv-lv2-turtle <bundle folder> <binary file name> <factory presets file>\n";
        return 2;
    }
    const juce::File bundle(juce::String::fromUTF8(argv[1]));
    const std::string binary = argv[2];
    const juce::File presetsFile(juce::String::fromUTF8(argv[3]));
    if (!presetsFile.existsAsFile())
    {
        std::cerr << "mrv-lv2-turtle: no factory presets at " << argv[3] << "\n";
        return 1;
    }
    const Lv2Uris uris{productPageUrl};
    const auto presets = factoryPresets(presetsFile);
    if (presets.empty())
    {
        std::cerr << "mrv-lv2-turtle: " << argv[3] << " holds no presets\n";
        return 1;
    }
    bundle.createDirectory();
    const bool ok = write(bundle.getChildFile("manifest.ttl"), lv2ManifestTurtle(uris, binary, presets))
                    && write(bundle.getChildFile("dsp.ttl"), lv2PluginTurtle(uris))
                    && write(bundle.getChildFile("ui.ttl"), lv2EditorTurtle(uris))
                    && write(bundle.getChildFile("presets.ttl"), lv2PresetsTurtle(uris, presets));
    return ok ? 0 : 1;
}
