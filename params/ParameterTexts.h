#pragma once
// Parameter values as text for the host, the controls and the editor, and the
// host's typed text back into values. For GUI and host requests, not for the
// audio thread.

#include <juce_core/juce_core.h>

struct ParameterValueText
{
    juce::String text;
    bool isSpecialText = false; // the text is a special-value text such as "-Inf"
};

// The text of a plain value (without unit). Throws std::out_of_range
// "array::at" for an index outside 0..23, and std::out_of_range for a value
// whose value-text index lies outside its list.
ParameterValueText parameterValueText(int index, bool forControl, int language, bool keepFormatAtZero, float plain);

// The unit that goes with parameterValueText ("Hz", "kHz", "dB", ...), or the
// empty text. Throws std::out_of_range "array::at" for an index outside 0..23.
juce::String parameterUnitText(int index, bool fullText, float plain);

// The unit of the host's texts: parameterUnitText's full text, and for the
// gain stages, whose rows name no unit (their small fields leave it out),
// the decibels their numbers are in, as other formats' hosts show them.
// Throws as parameterUnitText does.
juce::String parameterHostUnitText(int index, float plain);

// The plain value a text names, as the host texts write it: a number in the
// parameter's units ("kHz" multiplies by 1000), a special-value text or a value
// text; anything else gives the minimum. Not clamped to the range.
float parameterPlainValueForText(int index, const juce::String& text);
