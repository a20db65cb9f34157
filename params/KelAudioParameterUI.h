#pragma once
// What the editor asks of a parameter: has it changed since the last look.

namespace juce
{
class KelAudioParameterUI
{
public:
    virtual ~KelAudioParameterUI() = default;
    // False (outputs untouched) when nothing changed since the last call;
    // otherwise the current and the previous normalised values.
    virtual bool takeChangedValue(float& current, float& previous) = 0;
    virtual float getValue() const = 0;
};
} // namespace juce
