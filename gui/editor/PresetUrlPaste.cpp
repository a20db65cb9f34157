#include "PresetUrlPaste.h"

#include <KelAudioProcessor.h>

PlainParameterValues getPlainParameterValues(const KelAudioProcessor& processor)
{
    PlainParameterValues plain{};
    for (size_t index = 0; index < plain.size(); ++index)
        if (const auto* parameter = processor.mParameters[index])
            plain[index] = parameter->snappedPlain(parameter->mPlainValue.load());
    return plain;
}

juce::String getPresetUrl(const KelAudioProcessor& processor)
{
    return buildPresetUrl(getPlainParameterValues(processor));
}

void applyPresetUrl(KelAudioProcessor& processor, const juce::String& text)
{
    const NormalisedParameterValues values = readPresetUrl(text);
    const juce::String presetBefore =
        processor.mPresetController != nullptr ? processor.mPresetController->getLastPresetId() : juce::String();
    processor.mParameterManager.beginChange(presetBefore);
    for (int index = 0; index < numParameters; ++index)
        processor.setParameterValueNotifyingHost(index, values[size_t(index)]);
    processor.mParameterManager.endChange({});
}
