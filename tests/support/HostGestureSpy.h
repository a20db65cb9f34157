#pragma once
// Records what a host is told about one parameter, in order: gesture begins
// ("["), value notifications ("v") and gesture ends ("]"), so a test can see
// that a user action reached the host as exactly one gesture with its values
// inside. Listens from construction to destruction; message thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <string>
#include <vector>

class HostGestureSpy : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostGestureSpy(juce::AudioProcessorParameter& parameter) : mParameter(parameter)
    {
        mParameter.addListener(this);
    }
    ~HostGestureSpy() override { mParameter.removeListener(this); }

    HostGestureSpy(const HostGestureSpy&) = delete;
    HostGestureSpy& operator=(const HostGestureSpy&) = delete;

    // The events so far, for example "[vvv]" for one drag.
    const std::string& pattern() const { return mPattern; }
    const std::vector<float>& values() const { return mValues; }
    int begins() const { return count('['); }
    int ends() const { return count(']'); }

    // One gesture holding at least one value and nothing outside it.
    bool isOneGestureWithValues() const
    {
        return mPattern.size() >= 3 && mPattern.front() == '[' && mPattern.back() == ']'
               && mPattern.find_first_not_of('v', 1) == mPattern.size() - 1;
    }

    void clear()
    {
        mPattern.clear();
        mValues.clear();
    }

private:
    void parameterValueChanged(int, float value) override
    {
        mPattern += 'v';
        mValues.push_back(value);
    }
    void parameterGestureChanged(int, bool starting) override { mPattern += starting ? '[' : ']'; }

    int count(char c) const { return int(std::count(mPattern.begin(), mPattern.end(), c)); }

    juce::AudioProcessorParameter& mParameter;
    std::string mPattern;
    std::vector<float> mValues;
};
