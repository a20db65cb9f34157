#pragma once
// The least processor the parameter manager and the preset store need: the 24
// product parameters from the table, the store's view of the processor
// (KelPresetHost), and gesture helpers that act like a control of the editor.

#include <KelAudioParameter.h>
#include <KelPresetHost.h>
#include <KelSignals.h>
#include <ParameterConversions.h>
#include <ParameterTable.h>
#include <ParameterTestProcessor.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace managertest
{
class ManagerTestProcessor : public ParameterTestProcessor, public KelPresetHost, public KelSignals::Trackable
{
public:
    float plain(int index) { return parameter(index).mPlainValue.load(); }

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
        return isParameterIndex(index) ? std::optional<float>(getParameters()[index]->getValue()) : std::nullopt;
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
};
} // namespace managertest
