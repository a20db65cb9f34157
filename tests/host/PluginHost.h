#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <ostream>

// The project's headless plug-in host: loads a built LV2 or VST3 through JUCE's
// plug-in hosting, the way a user's DAW would, and runs blocks through it.
namespace mrvhost
{
enum class Format
{
    lv2,
    vst3
};

const char* formatName(Format format);
inline void PrintTo(Format format, std::ostream* os)
{
    *os << formatName(format);
}

// Loads the plug-in from an LV2 bundle folder or a VST3 bundle and prepares it
// for stereo processing. Throws std::runtime_error with the host's message on failure.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin(Format format,
                                                      const juce::File& bundle,
                                                      double sampleRate,
                                                      int maximumBlockSize);

// The hosted parameter of our parameter index (0..23), found by its id, or
// nullptr when the host does not show it. Hosts add parameters of their own
// (a bypass, MIDI controllers), so positions say nothing: LV2 names ours by
// their port symbols, "p" + index, VST3 by the wrapper's hash of the decimal index.
juce::HostedAudioProcessorParameter* hostedParameter(juce::AudioPluginInstance& plugin, Format format, int index);

// The normalised value the hosted parameter of our parameter index takes for
// a plain value: a VST3 host holds the plug-in's own normalised value; JUCE's
// LV2 host maps the control port's range linearly.
float hostedValueFor(Format format, int index, float plain);

// Runs the host's message loop until nothing is waiting (the calling thread
// must be the message thread). Plug-ins tell the host of a new latency from
// their own message thread; the host takes it in on its message thread.
void dispatchPendingMessages();

// Runs silent blocks and the message loop until the reported latency
// satisfies `done` or `seconds` pass; returns the latency then.
int awaitLatency(juce::AudioPluginInstance& plugin, int blockSize, const std::function<bool(int)>& done,
                 double seconds = 10.0);

// Processes `buffer` in place in blocks of at most `blockSize` samples.
void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize);

// A stereo test signal: three sines (100 Hz, 1 kHz, 8 kHz), each at -12 dBFS
// peak, the right channel phase-shifted so the channels differ.
juce::AudioBuffer<float> makeTestSignal(double sampleRate, int numSamples);

struct Levels
{
    float peakDb;
    float rmsDb;
};
Levels channelLevels(const juce::AudioBuffer<float>& buffer, int channel);
} // namespace mrvhost
