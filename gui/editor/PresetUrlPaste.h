#pragma once
// The preset URL against the processor: the URL of the current setting
// ("Copy as URL to Clipboard", the settings task buttons, the diagnostics) and
// the paste of a URL as one undo step ("Paste From Clipboard").
//
// Threads: message thread only (the paste changes parameters and the undo
// history; reading the values uses the parameters' atomics).

#include "PresetUrl.h"

class EditorProcessorAccess;

// The 24 current plain values, snapped as the parameter model holds them.
PlainParameterValues getPlainParameterValues(const EditorProcessorAccess& processor);

// buildPresetUrl of the current plain values.
juce::String getPresetUrl(const EditorProcessorAccess& processor);

// Sets all 24 parameters from the URL in text (readPresetUrl), telling the
// host of each, as one undo step that starts from the current preset and
// ends with none current. Text that is no URL returns every parameter to its
// table default, still as one step.
void applyPresetUrl(EditorProcessorAccess& processor, const juce::String& text);
