// Offline renders through the built LV2 and VST3: when the host renders
// non-realtime, an "HQ Mode" change (or a swap the restored state started
// before the render) completes inside the block, without a fade, and the new
// latency is the host's before the next block. (The program's host
// environment is PluginFormatsTest.cpp's.)
#include "DelayChecks.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kHQMode = 19;

juce::File bundleFor(mrvhost::Format format)
{
    return juce::File(format == mrvhost::Format::lv2 ? MRV_LV2_BUNDLE : MRV_VST3_BUNDLE);
}

void playSilence(juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> silence(2, blocks * kBlock);
    silence.clear();
    mrvhost::processInBlocks(plugin, silence, kBlock);
}

// The latency the host holds now, without running another block. The LV2 host
// reads the plug-in's latency port after each block; a VST3 plug-in asks its
// host to restart with the new latency from the block, and the host takes
// that on its message thread, so for VST3 the message loop runs (and only it)
// until the figure differs from `before` or a few seconds pass.
int latencyAfterTheBlock(juce::AudioPluginInstance& plugin, mrvhost::Format format, int before)
{
    if (format == mrvhost::Format::lv2)
        return plugin.getLatencySamples();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (plugin.getLatencySamples() == before && std::chrono::steady_clock::now() < end)
    {
        mrvhost::dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return plugin.getLatencySamples();
}

// Largest difference of output[from..] from the input that entered at `from`
// or later, delayed by latency: what a chain that took over at `from` with
// empty history gives at default settings.
float deviationFromInputSince(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                              int from, int latency)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < output.getNumSamples(); ++i)
        {
            const float expected = i - latency >= from ? input.getSample(ch, i - latency) : 0.0f;
            worst = std::max(worst, std::abs(output.getSample(ch, i) - expected));
        }
    return worst;
}

class OfflineRender : public ::testing::TestWithParam<mrvhost::Format>
{
};

TEST_P(OfflineRender, AnHQModeChangeSwapsAndReportsTheNewLatencyInItsBlock)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    auto* hqMode = mrvhost::hostedParameter(*plugin, GetParam(), kHQMode);
    ASSERT_NE(hqMode, nullptr);
    playSilence(*plugin, 4); // the realtime engine ran before the render
    plugin->setNonRealtime(true);

    constexpr int switchBlock = 6;
    const auto input = mrvhost::makeTestSignal(kRate, int(kRate * 0.8));
    auto output = input;
    int latency = -1;
    juce::MidiBuffer midi;
    for (int start = 0, b = 0; start < output.getNumSamples(); start += kBlock, ++b)
    {
        if (b == switchBlock)
            hqMode->setValueNotifyingHost(1.0f); // delivered with the next block
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start,
                                       std::min(kBlock, output.getNumSamples() - start));
        plugin->processBlock(block, midi);
        if (b < switchBlock)
        {
            ASSERT_EQ(plugin->getLatencySamples(), 0);
        }
        if (b == switchBlock)
        {
            latency = latencyAfterTheBlock(*plugin, GetParam(), 0);
            ASSERT_GT(latency, 0) << "the HQ chain's latency did not come with the block that switched";
        }
    }

    // The standard chain up to the switch, the HQ chain from its block on: no fade out or in.
    const int from = switchBlock * kBlock;
    juce::AudioBuffer<float> before(output.getArrayOfWritePointers(), 2, 0, from);
    EXPECT_LT(mrvtest::deviationFromDelayedInput(input, before, 0), 1e-6f);
    EXPECT_LT(deviationFromInputSince(input, output, from, latency), 1e-5f);
    plugin->releaseResources();
}

// A DAW that exports right after loading a session restores the state with
// "HQ Mode" on while its realtime engine runs, then renders offline: the
// render is the HQ chain's output from its first sample, whether the swap had
// not begun, was fading out for a build, or was fading the new chain in.
TEST_P(OfflineRender, ARenderRightAfterRestoringHQModeIsTheHQOutputFromItsFirstSample)
{
    juce::MemoryBlock state;
    {
        auto source = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
        auto* hqMode = mrvhost::hostedParameter(*source, GetParam(), kHQMode);
        ASSERT_NE(hqMode, nullptr);
        hqMode->setValueNotifyingHost(1.0f);
        playSilence(*source, 2);
        source->getStateInformation(state);
        source->releaseResources();
    }

    struct Case
    {
        const char* name;
        int blocksBeforeWait; // realtime blocks after the restore
        int blocksAfterWait;  // more of them once the worker had time to build
    };
    for (const Case& c : {Case{"render at once", 0, 0}, Case{"fading out for the build", 1, 0},
                          Case{"fading the HQ chain in", 1, 11}})
    {
        SCOPED_TRACE(c.name);
        auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
        playSilence(*plugin, 4);
        plugin->setStateInformation(state.getData(), int(state.getSize()));
        playSilence(*plugin, c.blocksBeforeWait);
        if (c.blocksAfterWait > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            playSilence(*plugin, c.blocksAfterWait);
        }
        const int latencyBefore = plugin->getLatencySamples();

        plugin->setNonRealtime(true);
        const auto input = mrvhost::makeTestSignal(kRate, int(kRate * 0.8));
        auto output = input;
        juce::AudioBuffer<float> first(output.getArrayOfWritePointers(), 2, 0, kBlock);
        juce::MidiBuffer midi;
        plugin->processBlock(first, midi);
        const int latency = plugin->getLatencySamples() != latencyBefore
                                ? plugin->getLatencySamples()
                                : latencyAfterTheBlock(*plugin, GetParam(), latencyBefore);
        EXPECT_GT(latency, 0) << "no HQ latency after the render's first block";
        juce::AudioBuffer<float> rest(output.getArrayOfWritePointers(), 2, kBlock, output.getNumSamples() - kBlock);
        mrvhost::processInBlocks(*plugin, rest, kBlock);

        EXPECT_LT(mrvtest::deviationFromDelayedInput(input, output, latency), 1e-5f);
        plugin->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P(Built,
                         OfflineRender,
                         ::testing::Values(mrvhost::Format::lv2, mrvhost::Format::vst3),
                         [](const auto& info) { return std::string(mrvhost::formatName(info.param)); });
} // namespace
