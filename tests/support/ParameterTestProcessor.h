#pragma once
// The least processor the host-facing parameters need: it creates the 24
// parameters from the table as the plug-in's processor does (default from the
// default preset where it holds one, limited to the range, else the table's),
// and records the gestures and value changes its listeners see.

#include "KelAudioParameter.h"
#include "ParameterTable.h"
#include "SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

class ParameterTestProcessor : public SilentProcessor
{
public:
    explicit ParameterTestProcessor(const std::map<int, float>& defaultPreset = {})
    {
        for (int i = 0; i < numParameters; ++i)
        {
            const ParameterSpec& spec = parameterTable[size_t(i)];
            const auto preset = defaultPreset.find(i);
            const float def = preset != defaultPreset.end() ? std::clamp(preset->second, spec.minValue, spec.maxValue)
                                                            : spec.defaultValue;
            auto parameter = std::make_unique<juce::KelAudioParameter>(
                juce::ParameterID(juce::String(i), spec.versionHint), spec.name, def);
            parameters[size_t(i)] = parameter.get();
            addParameter(parameter.release());
        }
    }

    juce::KelAudioParameter& parameter(int index) { return *parameters.at(size_t(index)); }
    // All of them in table order, as a processor hands them to its display.
    const std::array<juce::KelAudioParameter*, numParameters>& parameterList() const { return parameters; }

private:
    std::array<juce::KelAudioParameter*, numParameters> parameters{};
};

// Records what a host would be told about one parameter.
struct HostEvents : juce::AudioProcessorParameter::Listener
{
    explicit HostEvents(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostEvents() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float value) override { values.push_back(value); }
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    int begins = 0;
    int ends = 0;
};
