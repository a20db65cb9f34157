/*
 * Turns the toggle into at most one setFavoritePreset call; otherwise done hears unchanged before
 * the function returns.
 */
#include "PresetDefaultRule.h"

#include <algorithm>

void applyDefaultRule(KelPresetController& store, const juce::String& uuid, bool makeDefault,
                      KelPresetController::ChangeDone done)
{
    const MRVChecked<unsigned> index = store.findPresetIndex(uuid);
    if (!index.valid || (!makeDefault && index.value != store.defaultIndex))
    {
        done(PresetFileChangeResult::unchanged);
        return;
    }
    if (makeDefault)
    {
        store.setFavoritePreset(index.value, std::move(done));
        return;
    }
    const auto& presets = store.presets;
    // Only the current default gets here. Kinds user, user, factory give position 2; without a
    // factory preset it is 0.
    const auto factory = std::find_if(presets.begin(), presets.end(),
                                      [](const PresetRecord& p) { return p.kind == kFactoryPresetKind; });
    store.setFavoritePreset(factory == presets.end() ? 0u : unsigned(factory - presets.begin()), std::move(done));
}
