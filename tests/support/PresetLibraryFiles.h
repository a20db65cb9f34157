#pragma once
// A user presets file as a large library holds it: count presets in sections
// of perSection, written by the product's own writer (every third with a
// note, every value stored), for the preset benchmarks and tests.

#include <PresetFileFormat.h>

#include <string>

inline std::string userPresetLibrary(int count, int perSection)
{
    nlohmann::json root;
    nlohmann::json& sections = root["PW3X"]["sections"] = nlohmann::json::array();
    PresetValues values{};
    for (int i = 0; i < count; ++i)
    {
        if (i % perSection == 0)
            sections.push_back({{"section", i == 0 ? "User" : "User " + std::to_string(i / perSection + 1)},
                                {"presets", nlohmann::json::array()}});
        nlohmann::json& presets = sections.back()["presets"];
        for (int p = 0; p < kPresetParameterCount; ++p)
            values[size_t(p)] = float((i + p) % 7);
        presets.push_back(makePresetObject("Preset " + juce::String(i + 1), i % 3 == 0 ? "A warm bass, gentle air" : "",
                                           "https://mervane.example/plinth-wv/3.15.0?bg=" + juce::String(i % 12),
                                           createPresetIdentifier(), values));
    }
    return serialisePresetRoot(root);
}
