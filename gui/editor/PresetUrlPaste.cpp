/*
 * Carries settings between the processor's parameters and the text form of a preset URL, in both
 * directions.
 */
#include "PresetUrlPaste.h"

#include <EditorProcessorAccess.h>

PlainParameterValues getPlainParameterValues(const EditorProcessorAccess& processor)
{
    // Starts at zero, so an index without a parameter object reads as 0.
    PlainParameterValues plain{};
    for (size_t index = 0; index < plain.size(); ++index)
        if (const auto* parameter = processor.parameters()[index])
            plain[index] = parameter->snappedPlain(parameter->mPlainValue.load());
    return plain;
}

juce::String getPresetUrl(const EditorProcessorAccess& processor)
{
    return buildPresetUrl(getPlainParameterValues(processor));
}

void applyPresetUrl(EditorProcessorAccess& processor, const juce::String& text)
{
    const NormalisedParameterValues values = readPresetUrl(text);
    const juce::String presetBefore =
        processor.presetController() != nullptr ? processor.presetController()->getLastPresetId() : juce::String();
    // The previous preset's identifier is read before this opens the step; the parameter changes
    // must all fall between beginChange and endChange to undo together.
    processor.parameterManager().beginChange(presetBefore);
    for (int index = 0; index < numParameters; ++index)
        processor.setParameterValueNotifyingHost(index, values[size_t(index)]);
    processor.parameterManager().endChange({});
}
