#pragma once
// What the preset store needs from the plug-in processor: its parameters, its
// main bus channel counts and two entries of its plug-in state.

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

class KelPresetHost
{
public:
    virtual ~KelPresetHost() = default;

    // The normalised value of the processor's parameter at index; nothing when
    // the processor has no such parameter (yet).
    virtual std::optional<float> getParameterValue(int index) const = 0;

    // Sets the parameter's normalised value and tells the host and the
    // listeners (the parameter manager among them); ignored for a missing parameter.
    virtual void setParameterValueNotifyingHost(int index, float normalised) = 0;

    // Channels of the main input and output bus; 0 for a bus that does not exist.
    virtual int getMainBusNumInputChannels() const = 0;
    virtual int getMainBusNumOutputChannels() const = 0;

    // The plug-in state's "LastPresetRecorded"; empty when missing.
    virtual juce::String getLastPresetRecorded() const = 0;

    // The 24 parameter locks from the plug-in state's "ParameterLockStates".
    virtual std::array<bool, 24> getParameterLockStates() const = 0;
};
