/*
 * Looks up the recorded identifier first, so loading runs only when the store holds it.
 */
#include "PresetReset.h"

#include <KelPresetController.h>

void resetToLastPreset(KelPresetController& presets)
{
    const juce::String identifier = presets.getLastPresetId();
    if (!presets.findPresetIndex(identifier).isValid())
        return;
    presets.loadPresetById(identifier.toStdString());
}
