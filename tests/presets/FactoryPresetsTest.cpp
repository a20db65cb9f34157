// The factory presets that ship with the plug-in.

#include "PresetTestSupport.h"

#include <ParameterTable.h>
#include <PresetFileFormat.h>
#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <set>

using namespace presettest;

namespace
{
// Compares two views of one preset file: its raw JSON, where numbers appear exactly as written,
// and the records that readPresetFile and KelPresetController make of it. The raw view supplies
// the expected count and the values for range and precision checks, the records supply identifiers
// and validity. The last test goes further and loads each preset through a controller, whose init
// must run before its lists are used.
const juce::File factoryFile{MRV_FACTORY_PRESETS};

TEST(FactoryPresets, EveryPresetLoadsWithAllValuesInRangeAtDisplayPrecision)
{
    const auto root = nlohmann::json::parse(readFile(factoryFile));
    size_t inFile = 0;
    for (const auto& section : root.at("PW3X").at("sections"))
        inFile += section.at("presets").size();

    PresetLists lists;
    readPresetFile(factoryFile, kFactoryPresetKind, {2, 2}, lists);
    ASSERT_GE(inFile, 10u);
    // The count comes from the JSON itself, so a preset the reader skips shows as a difference.
    ASSERT_EQ(lists.presets.size(), inFile) << "every preset is read";
    ASSERT_GE(lists.sections.size(), 4u);

    for (const auto& preset : root["PW3X"]["sections"].front()["presets"])
        ASSERT_TRUE(preset.contains("url"));

    for (const auto& section : root["PW3X"]["sections"])
    {
        for (const auto& preset : section["presets"])
        {
            const std::string name = preset["name"];
            const auto& values = preset.at("values");
            // With exactly 24 entries and at() throwing for an absent key, the loop below proves
            // the keys are "0" to "23" and nothing else.
            ASSERT_EQ(values.size(), 24u) << name;
            for (int i = 0; i < 24; ++i)
            {
                const ParameterSpec& spec = parameterSpec(i);
                const float plain = values.at(std::to_string(i)).get<float>();
                EXPECT_GE(plain, spec.minValue) << name << " " << spec.name;
                EXPECT_LE(plain, spec.maxValue) << name << " " << spec.name;
                // Exact equality is intended: a value that snapping would move, however slightly,
                // is stored too finely.
                EXPECT_EQ(snapParameterValue(i, plain), plain) << name << " " << spec.name;
            }
        }
    }
    for (const PresetRecord& preset : lists.presets)
        for (const auto& value : preset.values)
            EXPECT_TRUE(value.valid) << preset.name;
}

TEST(FactoryPresets, IdentifiersAreUniqueVersion4AndTheFavouriteIsTheProductDefault)
{
    PresetLists lists;
    readPresetFile(factoryFile, kFactoryPresetKind, {2, 2}, lists);
    ASSERT_EQ(lists.favourites.size(), 1u);
    EXPECT_EQ(lists.favourites[0], juce::String(defaultPresetId));

    std::set<juce::String> seen;
    for (const PresetRecord& preset : lists.presets)
    {
        // insert reports false in second when the identifier is already in the set, so a duplicate
        // fails here.
        EXPECT_TRUE(seen.insert(preset.uuid).second) << preset.name;
        EXPECT_EQ(preset.uuid.length(), 36) << preset.name;
        EXPECT_TRUE(preset.uuid.containsOnly("0123456789abcdef-")) << preset.name;
        // In the 8-4-4-4-12 text form the third group starts at 8 + 1 + 4 + 1 = 14, and its first
        // digit is the version.
        EXPECT_EQ(preset.uuid[14], '4') << preset.name;
        EXPECT_TRUE(preset.name.isNotEmpty());
        EXPECT_TRUE(preset.note.isNotEmpty()) << preset.name;
    }
}

// The default preset sets every parameter to its table default, so a new
// instance starts exactly where the parameter table says.
TEST(FactoryPresets, TheDefaultPresetIsFlat)
{
    FakeHost host;
    TempFolder folder;
    KelPresetController store(&host, {folder.root.getChildFile("user.json"), factoryFile});
    store.init();
    const PresetRecord& preset = store.presets.at(store.defaultIndex);
    EXPECT_EQ(preset.uuid, juce::String(defaultPresetId));
    EXPECT_EQ(store.currentIndex, store.defaultIndex);
    for (int i = 0; i < 24; ++i)
        EXPECT_FLOAT_EQ(normalisedToPlain(i, preset.values[size_t(i)].get()), parameterSpec(i).defaultValue)
            << parameterSpec(i).name;

    // One store loads them all in turn, so each preset must also replace what the one before it
    // set.
    for (unsigned index = 0; index < store.presets.size(); ++index)
    {
        EXPECT_TRUE(store.loadPreset(index, true, true)) << store.presets[index].name;
        store.updateModified({}, {});
        EXPECT_FALSE(store.modified) << store.presets[index].name << " applies as stored";
    }
}
} // namespace
