/*
 * Finds a built plug-in through JUCE's format classes, creates it in stereo and feeds it audio
 * block by block. loadPlugin returns an instance that is already prepared; from there
 * processInBlocks moves the audio, dispatchPendingMessages moves the messages, and awaitLatency
 * alternates the two until a latency condition holds. The signal and level helpers need no
 * plug-in.
 */
#include "PluginHost.h"

#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages); // JUCE's Linux message loop
}

namespace mrvhost
{
namespace
{
std::unique_ptr<juce::AudioPluginFormat> makeFormat(Format format)
{
    if (format == Format::lv2)
        return std::make_unique<juce::LV2PluginFormat>();
    return std::make_unique<juce::VST3PluginFormat>();
}

// An LV2 plug-in is named by its URI once the folder holding its bundle is
// loaded; a VST3 by its bundle path. The LV2 format has loaded its default
// folders (~/.lv2 among them) as it was made: a bundle there is not loaded
// again, since lilv warns "Reloading plugin" for each bundle loaded twice.
juce::String identifierFor(juce::AudioPluginFormat& format, Format kind, const juce::File& bundle)
{
    if (kind == Format::vst3)
        return bundle.getFullPathName();

    // The check is not recursive: only a bundle lying directly in a default folder counts as
    // loaded already.
    if (!format.getDefaultLocationsToSearch().isFileInPath(bundle, false))
        format.searchPathsForPlugins(juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false, false);
    return MRV_LV2_URI;
}
} // namespace

const char* formatName(Format format)
{
    return format == Format::lv2 ? "LV2" : "VST3";
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(Format kind,
                                                      const juce::File& bundle,
                                                      double sampleRate,
                                                      int maximumBlockSize)
{
    auto format = makeFormat(kind);
    // Must come before the type search, because for LV2 this call may also load the bundle that
    // the URI names.
    const auto id = identifierFor(*format, kind, bundle);

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile(types, id);
    if (types.isEmpty())
        throw std::runtime_error(std::string(formatName(kind)) + ": no plug-in in " + id.toStdString());

    juce::String error;
    auto instance = format->createInstanceFromDescription(*types[0], sampleRate, maximumBlockSize, error);
    if (instance == nullptr)
        throw std::runtime_error(std::string(formatName(kind)) + ": " + error.toStdString());

    // The layout is edited as a copy, so buses beyond the main pair keep their channel sets.
    // Layout, rate and block size are settled before prepareToPlay, which sets up processing for
    // them.
    auto layout = instance->getBusesLayout();
    layout.getMainInputChannelSet() = juce::AudioChannelSet::stereo();
    layout.getMainOutputChannelSet() = juce::AudioChannelSet::stereo();
    instance->setBusesLayout(layout);
    instance->setRateAndBufferSizeDetails(sampleRate, maximumBlockSize);
    instance->prepareToPlay(sampleRate, maximumBlockSize);
    return instance;
}

juce::HostedAudioProcessorParameter* hostedParameter(juce::AudioPluginInstance& plugin, Format format, int index)
{
    const juce::String text(index);
    // Index 5 becomes the text "5", whose hash is its character code 53, so VST3 expects "53" and
    // LV2 "p5". The mask keeps the hash within 31 bits.
    const auto expected = format == Format::vst3 ? juce::String(juce::uint32(text.hashCode()) & 0x7fffffffu)
                                                 : "p" + text; // the LV2 port symbols start with a letter
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
        {
            const auto id = hosted->getParameterID();
            // The colon makes the whole last part of the id match; without it, "53" would also
            // accept an id that merely ends in those digits.
            if (id == expected || id.endsWith(":" + expected))
                return hosted;
        }
    return nullptr;
}

float hostedValueFor(Format format, int index, float plain)
{
    if (format == Format::vst3)
        return plainToNormalised(index, plain);
    const auto& spec = parameterSpec(index);
    // In a range of -10 to 10, a plain 5 gives 15 / 20 = 0.75. The range must not be empty, since
    // its width is the divisor.
    return (plain - spec.minValue) / (spec.maxValue - spec.minValue);
}

void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

int awaitLatency(juce::AudioPluginInstance& plugin, int blockSize, const std::function<bool(int)>& done,
                 double seconds)
{
    juce::AudioBuffer<float> silence(2, blockSize);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // At least one block first: an LV2 host's figure is only as new as the
    // last block it ran, and a new set-up has run none.
    do
    {
        // Processing is in place, so the last pass left the plug-in's output here; it must not
        // become the next input.
        silence.clear();
        processInBlocks(plugin, silence, blockSize);
        dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!done(plugin.getLatencySamples()) && std::chrono::steady_clock::now() < end);
    // Also reached when the time runs out, so a caller that needs the condition has to check the
    // figure.
    return plugin.getLatencySamples();
}

void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 9600 samples in blocks of 256 make 37 full blocks and one
        // of 128. blockSize must be positive, or the loop never advances.
        const int n = std::min(blockSize, buffer.getNumSamples() - start);
        // Refers to the caller's samples without copying them, which is how the output lands in
        // the buffer.
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        midi.clear();
        plugin.processBlock(block, midi);
    }
}

juce::AudioBuffer<float> makeTestSignal(double sampleRate, int numSamples)
{
    constexpr double frequencies[] = { 100.0, 1000.0, 8000.0 };
    const float amplitude = juce::Decibels::decibelsToGain(-12.0f);
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            double v = 0.0;
            for (double f : frequencies)
                v += std::sin(2.0 * juce::MathConstants<double>::pi * f * i / sampleRate + ch * 0.5);
            // Dividing by three keeps the sum of the sines within the -12 dB gain, about 0.251;
            // each sine alone peaks at about 0.084.
            buffer.setSample(ch, i, amplitude * float(v) / 3.0f);
        }
    return buffer;
}

Levels channelLevels(const juce::AudioBuffer<float>& buffer, int channel)
{
    const int n = buffer.getNumSamples();
    // Silence reads as -200 dB instead of minus infinity, so levels can still be subtracted and
    // compared.
    return { juce::Decibels::gainToDecibels(buffer.getMagnitude(channel, 0, n), -200.0f),
             juce::Decibels::gainToDecibels(buffer.getRMSLevel(channel, 0, n), -200.0f) };
}
} // namespace mrvhost
