// The processor with the product's DSP host: at default settings the output
// is the input delayed by the reported latency, in both "HQ Mode" states; a
// setting changes it; a swap of "HQ Mode" during playback reaches the host's
// latency report and the editor's set-up record.
#include "DelayChecks.h"
#include "KelAudioProcessor.h"
#include "MessageLoop.h"
#include "Noise.h"

#include "ParameterConversions.h"
#include "ParameterIndex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using namespace ParameterIndex;
constexpr double kRate = 48000;
constexpr int kBlock = 256;

juce::AudioBuffer<float> noise(int numSamples)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    mrvtest::Noise source(7);
    for (int ch = 0; ch < 2; ++ch)
        source.fill(buffer.getWritePointer(ch), size_t(numSamples));
    return buffer;
}

// Runs buffer through the processor in host blocks of blockSize.
void run(KelAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize = kBlock)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block(buffer.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock(block, midi);
    }
}

using mrvtest::deviationFromDelayedInput;
using mrvtest::peakPosition;

class ProcessorAudio : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            processor.mParameters[hqMode]->setValue(1.0f);
        processor.prepareToPlay(kRate, kBlock);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor;
};

TEST_P(ProcessorAudio, DefaultsDelayTheInputByTheReportedLatency)
{
    const int latency = processor.getLatencySamples();
    if (GetParam())
        EXPECT_GT(latency, 0);
    else
        EXPECT_EQ(latency, 0);

    // Host blocks shorter and longer than the prepared size.
    for (const int hostBlock : {kBlock, 100, 3 * kBlock + 5})
    {
        processor.reset();
        const auto input = noise(latency + 20 * kBlock);
        auto output = input;
        run(processor, output, hostBlock);
        EXPECT_LT(deviationFromDelayedInput(input, output, latency), 1e-6f) << "host block " << hostBlock;
    }
}

TEST_P(ProcessorAudio, ReportedLatencyIsTheImpulseDelay)
{
    processor.reset();
    juce::AudioBuffer<float> buffer(2, processor.getLatencySamples() + 8 * kBlock);
    buffer.clear();
    buffer.setSample(0, 0, 1.0f);
    buffer.setSample(1, 0, -0.5f);
    run(processor, buffer);
    EXPECT_EQ(peakPosition(buffer, 0), processor.getLatencySamples());
    EXPECT_EQ(peakPosition(buffer, 1), processor.getLatencySamples());
    EXPECT_NEAR(buffer.getSample(0, processor.getLatencySamples()), 1.0f, 1e-6f);
}

TEST_P(ProcessorAudio, BassGainChangesTheOutput)
{
    auto* gain = processor.mParameters[bassGain];
    gain->setValue(plainToNormalised(bassGain, 6.0f));
    processor.reset();
    const int latency = processor.getLatencySamples();
    const auto input = noise(latency + 40 * kBlock);
    auto output = input;
    run(processor, output);

    // Low frequencies gain energy: the output's energy beyond the latency exceeds the input's.
    double in = 0, out = 0;
    for (int i = latency + 10 * kBlock; i < output.getNumSamples(); ++i)
    {
        in += std::pow(double(input.getSample(0, i - latency)), 2);
        out += std::pow(double(output.getSample(0, i)), 2);
    }
    EXPECT_GT(deviationFromDelayedInput(input, output, latency), 0.01f);
    EXPECT_GT(out, in * 1.05);
}

TEST_P(ProcessorAudio, PublishesTheActiveChainsSetUpAndLinksTheParameters)
{
    const auto [record, fresh] = processor.mEditorParams.fetch();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hostBlockSize, kBlock);
    EXPECT_EQ(record->hostSampleRate, kRate);
    EXPECT_EQ(record->innerBlockSize, processor.getDspHost()->getActiveChain()->innerBlockSize());
    EXPECT_EQ(record->innerSampleRate, processor.getDspHost()->getActiveChain()->innerSampleRate());
    EXPECT_EQ(record->latencySamples, processor.getLatencySamples());
    EXPECT_EQ(record->meterMessaging.lock(), processor.getDspHost()->getActiveChain()->getMeterHub());
    EXPECT_NE(record->meterMessaging.lock(), nullptr);
    // The parameters' DSP-bound links reach the DSP host.
    for (auto* parameter : processor.mParameters)
        EXPECT_EQ(parameter->mDspHost.lock(), processor.getDspHost()->getLinkTarget().lock());
    EXPECT_NE(processor.mParameters[0]->mDspHost.lock(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(HQMode, ProcessorAudio, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "HQ" : "Standard"; });

TEST(ProcessorHQSwitch, DuringPlaybackReachesTheLatencyReportAndTheEditorRecord)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    ASSERT_EQ(processor.getLatencySamples(), 0);
    juce::AudioBuffer<float> silence(2, kBlock);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock(silence, midi);
    processor.mEditorParams.fetch();

    processor.mParameters[hqMode]->setValue(1.0f);
    // The swap waits for the fade to silence and for the worker's build; the
    // swap's latency report reaches the host through the message thread.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (processor.getLatencySamples() == 0 && std::chrono::steady_clock::now() < end)
    {
        processor.processBlock(silence, midi);
        mrvtest::dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int latency = processor.getLatencySamples();
    ASSERT_GT(latency, 0);
    const auto [record, fresh] = processor.mEditorParams.fetch();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(record->latencySamples, latency);

    // Once faded back in, the output is the input delayed by the new latency.
    auto fadeIn = noise(16 * kBlock);
    run(processor, fadeIn);
    const auto input = noise(latency + 20 * kBlock);
    auto output = input;
    run(processor, output);
    float worst = 0.0f;
    for (int i = latency; i < output.getNumSamples(); ++i)
        worst = std::max(worst, std::abs(output.getSample(0, i) - input.getSample(0, i - latency)));
    EXPECT_LT(worst, 1e-6f);
}
} // namespace
