#pragma once
// The least processor the parameter manager and the preset store need: the 24
// product parameters from the table, the store's view of the processor
// (KelPresetHost), and gesture helpers that act like a control of the editor.

#include <KelAudioParameter.h>
#include <KelPresetHost.h>
#include <KelSignals.h>
#include <ParameterConversions.h>
#include <ParameterTable.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace managertest
{
class ManagerTestProcessor : public juce::AudioProcessor, public KelPresetHost, public KelSignals::Trackable
{
public:
    ManagerTestProcessor()
    {
        for (int i = 0; i < numParameters; ++i)
        {
            const ParameterSpec& spec = parameterSpec(i);
            auto parameter = std::make_unique<juce::KelAudioParameter>(
                juce::ParameterID(juce::String(i), spec.versionHint), spec.name, spec.defaultValue);
            parameters[size_t(i)] = parameter.get();
            addParameter(parameter.release());
        }
    }

    juce::KelAudioParameter& parameter(int index) { return *parameters.at(size_t(index)); }
    float plain(int index) const { return parameters.at(size_t(index))->mPlainValue.load(); }

    // A change from outside any gesture (host automation, a typed value).
    void setPlain(int index, float value)
    {
        juce::KelAudioParameter& p = parameter(index);
        p.setValue(convertToNormalised(index, value));
        p.sendValueChangedMessageToListeners(p.getValue());
    }

    // A control's drag: press, moves, release.
    void press(int index) { parameter(index).beginGesture(juce::KelAudioParameter::pointerGesture); }
    void release(int index) { parameter(index).endGesture(juce::KelAudioParameter::pointerGesture); }
    void drag(int index, float to)
    {
        press(index);
        setPlain(index, to);
        release(index);
    }

    // KelPresetHost
    std::optional<float> getParameterValue(int index) const override
    {
        return isParameterIndex(index) ? std::optional<float>(parameters[size_t(index)]->getValue()) : std::nullopt;
    }
    void setParameterValueNotifyingHost(int index, float normalised) override
    {
        if (!isParameterIndex(index))
            return;
        juce::KelAudioParameter& p = parameter(index);
        p.setValue(normalised);
        p.sendValueChangedMessageToListeners(p.getValue());
    }
    int getMainBusNumInputChannels() const override { return 2; }
    int getMainBusNumOutputChannels() const override { return 2; }
    juce::String getLastPresetRecorded() const override { return lastPresetRecorded; }
    std::array<bool, 24> getParameterLockStates() const override { return {}; }

    // What the plug-in state does with the store's currentPresetChanged.
    void recordLastPreset(const juce::String& id) { lastPresetRecorded = id; }
    juce::String lastPresetRecorded;

    const juce::String getName() const override { return "test"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    std::array<juce::KelAudioParameter*, numParameters> parameters{};
};
} // namespace managertest
