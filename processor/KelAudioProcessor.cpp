#include "KelAudioProcessor.h"

KelAudioProcessor::KelAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

const juce::String KelAudioProcessor::getName() const
{
    return "Mrv Plinthwave 3";
}

void KelAudioProcessor::prepareToPlay(double, int) {}

void KelAudioProcessor::releaseResources() {}

bool KelAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono());
}

void KelAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Output channels without an input are silenced; the rest pass through in place.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear(ch, 0, buffer.getNumSamples());
}

void KelAudioProcessor::getStateInformation(juce::MemoryBlock&) {}

void KelAudioProcessor::setStateInformation(const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KelAudioProcessor();
}
