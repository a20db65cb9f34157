#pragma once
// Typed value entry on a focused control: which characters an entry accepts
// while it is typed, and what value a finished entry means (a number, a number
// with a "k" suffix, a note name, a ratio or a tempo-synced note value, or a
// 1-based choice number). Pure functions of the text and the parameter's
// constant tables; message thread in practice, but they hold no state.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// How a control takes typed values.
enum class EntryMode : int
{
    none = 0,
    number = 1,
    choice = 2,
    numberOrNote = 3,
    ratio = 4,
};

// Whether the whole text (the entry so far with the new character appended)
// fits what the mode lets a user type. Choice entries are not filtered here:
// they take single digits (see choiceCount).
bool typedTextFits(EntryMode mode, bool acceptsTempoSync, const juce::String& text);

// The host tempo a tempo-synced entry ("1/4", "1/8T") needs; none when unknown.
struct TypedValueContext
{
    int parameterIndex = 0;
    bool acceptsTempoSync = false;
    std::optional<double> hostBpm;
};

// The plain value a finished number, note or ratio entry stands for, before it
// is snapped to the parameter's step and range; none for a text that means no
// value (no digit, a note outside 0 … 143, a tempo-synced frequency of no
// duration).
std::optional<float> typedNumberValue(const TypedValueContext& context, const juce::String& text);

// The frequency of a note name ("A", "a#3", "Bb", "C-1"): A4 is 440 Hz; an
// octave outside -1 … 10 leaves the note in octave 4. None when the note
// number falls outside 0 … 143 or the text is not a note name.
std::optional<float> noteNameFrequency(const juce::String& text);

// The number of choices a choice entry picks from: one more than the highest
// value that is not excluded (the table maximum when nothing is excluded).
int choiceCount(int parameterIndex);

// The value a 1-based choice number selects: the typed choice when allowed,
// else the nearest allowed integer value within the range (the upper one on a
// tie); none when no value is allowed.
std::optional<float> typedChoiceValue(int parameterIndex, const juce::String& text,
                                      const std::function<bool(float)>& isAllowed);
