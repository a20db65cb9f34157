/*
 * Handles a typed entry in two stages: a pattern chosen by the mode decides whether the text so
 * far may stand, and separate functions turn the finished text into a value. The patterns also
 * accept unfinished text such as "-", so the conversion tests the text again. typedNumberValue
 * tries a note name first, then a plain number, then a ratio, which the host tempo may turn into a
 * duration. Choice numbers take their own path through typedChoiceValue, which depends on the
 * caller's isAllowed test.
 */
#include "TypedEntry.h"

#include "ParameterSteps.h"
#include "ParameterTable.h"

#include <cmath>
#include <regex>
#include <string>

namespace
{
bool matchesWhole(const char* pattern, const juce::String& text)
{
    return std::regex_match(text.toStdString(), std::regex(pattern));
}

// The signed integer formed by the digits at the end of the text, with a "-"
// right before them making it negative; none when the text does not end in a digit.
std::optional<int> trailingOctave(const juce::String& text)
{
    int start = text.length();
    while (start > 0 && juce::CharacterFunctions::isDigit(text[start - 1]))
        --start;
    // More than four digits count as no octave, so the note then stays in octave 4.
    if (start == text.length() || text.length() - start > 4)
        return std::nullopt;
    int octave = text.substring(start).getIntValue();
    if (start > 0 && text[start - 1] == '-')
        octave = -octave;
    return octave;
}

bool containsDigit(const juce::String& text) { return text.containsAnyOf("0123456789"); }

// The leading decimal number of a text (0 when there is none).
double leadingNumber(const juce::String& text) { return text.trim().getDoubleValue(); }
} // namespace

bool typedTextFits(EntryMode mode, bool acceptsTempoSync, const juce::String& text)
{
    switch (mode)
    {
    case EntryMode::number:
        // The point and the slash share one place in the pattern, so "1/8T" fits but "1.5/4" does
        // not.
        return acceptsTempoSync ? matchesWhole(R"(^\-?\d*[\.\/]?\d*[KkTtDd]?$)", text)
                                : matchesWhole(R"(^\-?\d*\.?\d*[Kk]?$)", text);
    case EntryMode::numberOrNote:
        return matchesWhole(R"(^\-?\d*\.?\d*[Kk]?$|^[A-Ga-g][#b]?\-?\d*$)", text);
    case EntryMode::ratio:
        return matchesWhole(R"(^\d*\/?\d*$)", text);
    case EntryMode::none:
    case EntryMode::choice:
        return false;
    }
    return false;
}

std::optional<float> noteNameFrequency(const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Note numbers within octave 4, where C is 60 and A is 69.
    static constexpr int semitones[] = {69, 71, 60, 62, 64, 65, 67}; // A … G
    const juce::juce_wchar first = juce::CharacterFunctions::toLowerCase(text[0]);
    if (first < 'a' || first > 'g')
        return std::nullopt;
    int s = semitones[first - 'a'];
    if (text.lastIndexOfChar('#') == 1)
        ++s;
    // Only index 1 makes a "b" a flat: "b" alone stays note 71, while "bb" becomes 70.
    if (text.lastIndexOfChar('b') == 1)
        --s;
    if (containsDigit(text))
    {
        const std::optional<int> octave = trailingOctave(text);
        if (octave && *octave >= -1 && *octave <= 10)
        {
            // The table already stands in octave 4, hence the 48 taken off: "C-1" gives 60 - 48 -
            // 12 = 0 and "B10" gives 71 - 48 + 120 = 143. "B#10" would be 144 and is refused.
            s = s - 48 + 12 * *octave;
            if (s > 143 || s < 0)
                return std::nullopt;
        }
    }
    // The factor is the twelfth root of two, one semitone. "A3" is note 57, twelve below 69, and
    // gives 220.
    return float(440.0 * std::pow(1.0594630943592953, s - 69));
}

std::optional<float> typedNumberValue(const TypedValueContext& context, const juce::String& text)
{
    // Tested before the digit check, because a note such as "A" has no digit.
    if (text.isNotEmpty() && juce::String("ABCDEFGabcdefg").containsChar(text[0]))
        return noteNameFrequency(text);
    if (!containsDigit(text))
        return std::nullopt;

    const int slash = text.indexOfChar('/');
    if (slash < 0)
    {
        const int k = text.indexOfAnyOf("kK");
        return float(k >= 0 ? leadingNumber(text.substring(0, k)) * 1000.0 : leadingNumber(text));
    }

    juce::StringArray parts;
    parts.addTokens(text, "/", "\"");
    if (parts.size() != 2)
        return float(leadingNumber(text));
    const double ratio = leadingNumber(parts[0]) / leadingNumber(parts[1]);
    if (!context.acceptsTempoSync || !context.hostBpm || *context.hostBpm == 0.0)
        return float(ratio);

    const juce::String last = parts[1].getLastCharacters(1).toLowerCase();
    const double r = ratio * (last == "t" ? 2.0 / 3.0 : last == "d" ? 1.5 : 1.0);
    // 240 / bpm is a whole note in seconds, with a quarter note as the beat. At 120 bpm that is 2
    // s, so "1/4" lasts 0.5 s and "1/8T" about 0.167 s.
    const double seconds = r * 240.0 / *context.hostBpm;
    const int unitType = parameterSpec(context.parameterIndex).valueKind;
    if (unitType == 8)
        return float(seconds * 1000.0);
    if (unitType == 5)
        return seconds > 0.0 ? std::optional<float>(float(1.0 / seconds)) : std::nullopt;
    return float(seconds);
}

int choiceCount(int parameterIndex)
{
    const ParameterSpec& spec = parameterSpec(parameterIndex);
    const std::vector<bool>& excluded = spec.disallowedValues;
    int last = int(excluded.size()) - 1;
    bool anyExcluded = false;
    for (bool bit : excluded)
        anyExcluded = anyExcluded || bit;
    if (!anyExcluded)
        return int(spec.maxValue) + 1;
    // From the last bit downward, past the excluded values at the top.
    while (last > 0 && excluded[size_t(last)])
        --last;
    // Exclusions below the top still count: with bits 0, 1, 0, 1 the scan stops at index 2 and the
    // count is 3.
    return last + 1;
}

std::optional<float> typedChoiceValue(int parameterIndex, const juce::String& text,
                                      const std::function<bool(float)>& isAllowed)
{
    const ParameterSpec& spec = parameterSpec(parameterIndex);
    const int n = text.getIntValue();
    // "3" selects value 2; zero, a negative number or text without a number selects 0 before
    // snapping.
    const float v = snapToStep(parameterIndex, StepClass::fine, float(n - 1 > 0 ? n - 1 : 0));
    if (isAllowed(v))
        return v;
    std::optional<float> below, above;
    for (float c = v - 1.0f; c >= spec.minValue && !below; c -= 1.0f)
        if (isAllowed(c))
            below = c;
    for (float c = v + 1.0f; c <= spec.maxValue && !above; c += 1.0f)
        if (isAllowed(c))
            above = c;
    if (below && above)
        return (v - *below < *above - v) ? below : above;
    return below ? below : above;
}
