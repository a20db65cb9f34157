// The processor itself, without a format wrapper, with the host's threads
// meeting: blocks on an audio thread while the message thread writes and
// reads parameters, switches "HQ Mode", saves and restores the state and runs
// the message loop; and a host thread of its own saving, restoring and
// setting programs and parameters while the message thread does the work an
// open editor does. Built for the thread sanitizer too; in the plain build the
// audio thread runs under the real-time sanitizer.
#include "KelAudioProcessor.h"
#include "MessageLoop.h"
#include "ParameterIndex.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
using namespace ParameterIndex;

using mrvtest::dispatchPendingMessages;

bool isClean(const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample(ch, i);
            if (!std::isfinite(x) || std::fpclassify(x) == FP_SUBNORMAL)
                return false;
        }
    return true;
}

TEST(ProcessorThreads, AudioRunsWhileTheMessageThreadAutomatesSwitchesHQAndSavesState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(kRate, kBlock);
    processor.prepareToPlay(kRate, kBlock);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> clean{true};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        std::mt19937 random(5);
        std::uniform_int_distribution<int> sizes(1, kBlock);
        for (int b = 0; !stop.load(); ++b)
        {
            const int n = sizes(random);
            juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 2, 0, n);
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample(ch, i, 0.25f * std::sin(0.05f * float(b * kBlock + i) + float(ch)));
            {
                mrvtest::RealtimeScope realtime;
                if (b % 50 < 5)
                    processor.processBlockBypassed(block, midi);
                else
                    processor.processBlock(block, midi);
            }
            if (!isClean(block))
                clean = false;
            ++blocks;
        }
    });

    std::mt19937 random(9);
    std::uniform_int_distribution<int> index(0, numParameters - 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    bool hq = false;
    for (int turn = 0; std::chrono::steady_clock::now() < end; ++turn)
    {
        for (auto* parameter : processor.mParameters)
            (void)parameter->getText(parameter->getValue(), 32);
        if (const int i = index(random); i != hqMode)
            processor.mParameters[size_t(i)]->setValueNotifyingHost(value(random));
        if (turn % 25 == 0)
        {
            hq = !hq;
            processor.mParameters[hqMode]->setValueNotifyingHost(hq ? 1.0f : 0.0f);
        }
        if (turn % 10 == 0)
        {
            juce::MemoryBlock state;
            processor.getStateInformation(state);
            processor.setStateInformation(state.getData(), int(state.getSize()));
        }
        (void)processor.getLatencySamples();
        dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Settle on "HQ Mode" off: the host hears latency 0 again, and keeps
    // hearing it (a swap to HQ still on its way would report its latency
    // first and only then swap back).
    processor.mParameters[hqMode]->setValueNotifyingHost(0.0f);
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto zeroSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < settle)
    {
        dispatchPendingMessages();
        const auto now = std::chrono::steady_clock::now();
        if (processor.getLatencySamples() != 0)
            zeroSince = now;
        else if (now - zeroSince > std::chrono::milliseconds(500))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();
    dispatchPendingMessages();
    EXPECT_GT(blocks.load(), 100);
    EXPECT_TRUE(clean.load());
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

// What an open editor keeps of the processor on the message thread: its copy
// of the MIDI map, refreshed when the processor says the map changed.
struct MidiMapWatcher : KelSignals::Trackable
{
    explicit MidiMapWatcher(KelAudioProcessor& p) : processor(p)
    {
        processor.midiMapChanged().connect(&MidiMapWatcher::changed, this);
    }
    void changed() { map = processor.pluginState().getMidiMap(); }
    KelAudioProcessor& processor;
    MidiMap map;
};

// Hosts save, restore and set programs and parameters on threads of their
// own while the plug-in's message thread runs queued work and the editor's
// actions (MIDI map, presets, undo) and the audio thread plays, switches
// "HQ Mode" and learns from MIDI. Whatever the message thread keeps is
// touched there only.
TEST(ProcessorThreads, HostThreadSavesRestoresAndSetsWhileTheMessageThreadWorks)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor;
    processor.setRateAndBufferSizeDetails(kRate, kBlock);
    processor.prepareToPlay(kRate, kBlock);
    MidiMapWatcher watcher(processor);
    processor.setMidiMap({{{midiController, 20}, unsigned(bassGain)}});
    juce::MemoryBlock mapped;
    processor.getStateInformation(mapped);
    processor.setMidiMap({});
    juce::MemoryBlock unmapped;
    processor.getStateInformation(unmapped);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, hostTurns{0};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        for (int b = 0; !stop.load(); ++b)
        {
            buffer.clear();
            midi.clear();
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + b % 2, b % 128), 0);
            {
                mrvtest::RealtimeScope realtime;
                processor.processBlock(buffer, midi);
            }
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::thread host([&] {
        std::mt19937 random(3);
        std::uniform_int_distribution<int> index(0, numParameters - 1);
        for (int turn = 0; !stop.load(); ++turn)
        {
            juce::MemoryBlock state;
            processor.getStateInformation(state);
            const auto& restored = turn % 3 == 0 ? mapped : (turn % 3 == 1 ? unmapped : state);
            processor.setStateInformation(restored.getData(), int(restored.getSize()));
            processor.setCurrentProgram(0);
            (void)processor.getProgramName(processor.getCurrentProgram());
            auto* parameter = processor.mParameters[size_t(index(random))];
            parameter->setValueNotifyingHost(parameter->getValue() < 0.5f ? 0.75f : 0.25f);
            (void)parameter->getText(parameter->getValue(), 32);
            if (turn % 20 == 0)
                processor.mParameters[hqMode]->setValueNotifyingHost(turn % 40 == 0 ? 1.0f : 0.0f);
            ++hostTurns;
        }
    });

    const auto& store = *processor.presetController();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int turn = 0; std::chrono::steady_clock::now() < end || hostTurns.load() < 50 || blocks.load() < 50; ++turn)
    {
        processor.mMidiLearnTarget = turn % 2 == 0 ? int(trebleGain) : -1;
        processor.mMidiLearnArmed = turn % 2 == 0;
        processor.setMidiMap({{{midiController, 20 + turn % 3}, unsigned(bassGain)}});
        if (!store.presets.empty())
            processor.presetController()->loadPreset(unsigned(turn) % unsigned(store.presets.size()), true, true);
        if (turn % 3 == 0)
            processor.undoManager().undo();
        (void)watcher.map.size();
        mrvtest::dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    audio.join();
    host.join();
    mrvtest::dispatchPendingMessages();
    // What the message thread heard last is the map the plug-in holds.
    EXPECT_EQ(watcher.map, processor.getMidiMap());
}
} // namespace
