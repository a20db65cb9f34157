#include "PresetDefaultRule.h"

#include <algorithm>

bool applyDefaultRule(KelPresetController& store, const juce::String& uuid, bool makeDefault)
{
    const MRVChecked<unsigned> index = store.findPresetIndex(uuid);
    if (!index.valid)
        return true;
    if (makeDefault)
        return store.setFavoritePreset(index.value);
    if (index.value != store.defaultIndex)
        return true;

    const auto& presets = store.presets;
    const auto factory = std::find_if(presets.begin(), presets.end(),
                                      [](const PresetRecord& p) { return p.kind == kFactoryPresetKind; });
    return store.setFavoritePreset(factory == presets.end() ? 0u : unsigned(factory - presets.begin()));
}
