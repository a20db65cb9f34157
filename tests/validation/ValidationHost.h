#pragma once
// What the validation suite's tests share: the built bundles, a headless host
// set-up, host blocks run under the real-time sanitizer, and the checks every
// block of host output must pass.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace mrvval
{
using mrvhost::Format;

juce::File bundleFor(Format format);

// Loaded and prepared for stereo; throws std::runtime_error on a load error.
std::unique_ptr<juce::AudioPluginInstance> open(Format format, double sampleRate, int maximumBlockSize);
// The same, failing the calling test (and returning nullptr) on a load error.
std::unique_ptr<juce::AudioPluginInstance> load(Format format, double sampleRate, int maximumBlockSize);

// A new set-up for an instance the host already has: release, new details, prepare.
void prepare(juce::AudioPluginInstance& plugin, double sampleRate, int maximumBlockSize);

// One host block. The call into the plug-in runs inside the real-time
// sanitizer's scope: allocation, locks and blocking system calls abort the run,
// except the format wrapper's callback lock (HostedBlockScope.h). Not while
// the host renders non-realtime (plugin.isNonRealtime()), where none of that
// is forbidden.
// bypassed: the host's own bypass (processBlockBypassed).
void processBlock(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                  bool bypassed = false);

// Processes `buffer` in place in consecutive blocks whose sizes come from
// nextSize (called once per block, the result cut to what is left).
void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                     const std::function<int()>& nextSize, bool bypassed = false);
void processInBlocks(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blockSize,
                     bool bypassed = false);

// Every sample finite and either zero or normal (no subnormal leaks out).
::testing::AssertionResult isCleanOutput(const juce::AudioBuffer<float>& buffer);

// Largest magnitude over all channels.
float peak(const juce::AudioBuffer<float>& buffer);

// Runs the host's message loop (this thread is the message thread) until
// nothing is waiting; returns at once when nothing is.
void dispatchPendingMessages();

// Runs silent blocks and the message loop until the reported latency
// satisfies `done` or `seconds` pass; returns the latency then.
int settleLatency(juce::AudioPluginInstance& plugin, int blockSize, const std::function<bool(int)>& done,
                  double seconds = 10.0);

std::string formatName(const ::testing::TestParamInfo<Format>& info);
} // namespace mrvval
