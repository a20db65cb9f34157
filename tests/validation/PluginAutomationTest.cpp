// The host automates parameters while audio runs: seeded random automation
// on the audio thread, reads and writes from the message thread at the same
// time, "HQ Mode" switched during playback, and the host's bypass.
#include "DelayChecks.h"
#include "DspParameterInfo.h"
#include "ParameterIndex.h"
#include "ValidationHost.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
using mrvval::Format;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
using namespace ParameterIndex;

class PluginAutomation : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = mrvval::load(GetParam(), kRate, kBlock);
        ASSERT_NE(plugin, nullptr);
        for (int i = 0; i < numParameters; ++i)
        {
            parameters[i] = mrvhost::hostedParameter(*plugin, GetParam(), i);
            ASSERT_NE(parameters[i], nullptr) << "parameter " << i;
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::array<juce::HostedAudioProcessorParameter*, numParameters> parameters{};
};

TEST_P(PluginAutomation, RandomAutomationWhileAnotherThreadReadsAndWrites)
{
    std::atomic<bool> audioDone{false};
    std::string audioFailure;
    // The audio thread: each block, the host automates up to three random
    // parameters ("HQ Mode" is the message thread's), then processes.
    std::thread audio([&] {
        std::mt19937 random(1201);
        std::uniform_int_distribution<int> count(0, 3), index(0, numParameters - 1), sizes(1, kBlock);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (int round = 0; round < 24 && audioFailure.empty(); ++round)
        {
            auto signal = mrvhost::makeTestSignal(kRate, 8 * kBlock);
            mrvval::processInBlocks(*plugin, signal, [&] {
                for (int c = count(random); c > 0; --c)
                    if (const int i = index(random); i != hqMode)
                        parameters[size_t(i)]->setValue(value(random));
                return sizes(random);
            });
            if (auto clean = mrvval::isCleanOutput(signal); !clean)
                audioFailure = "round " + std::to_string(round) + ": " + clean.message();
        }
        audioDone = true;
    });

    // The message thread: reads every value and its text, writes some, and
    // switches "HQ Mode" now and then, while running the message loop.
    std::mt19937 random(77);
    std::uniform_int_distribution<int> index(0, numParameters - 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    int reads = 0;
    for (int turn = 0; !audioDone.load(); ++turn)
    {
        for (auto* parameter : parameters)
        {
            const float v = parameter->getValue();
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << parameter->getName(64) << " reads " << v;
            (void)parameter->getText(v, 64);
            ++reads;
        }
        if (const int i = index(random); i != hqMode)
            parameters[size_t(i)]->setValueNotifyingHost(value(random));
        if (turn % 40 == 0)
            parameters[hqMode]->setValueNotifyingHost(turn % 80 == 0 ? 1.0f : 0.0f);
        mrvval::dispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    audio.join();
    EXPECT_TRUE(audioFailure.empty()) << audioFailure;
    EXPECT_GT(reads, 0);
}

// An offline stretch in the middle of playback, as a DAW's export or freeze:
// offline, "HQ Mode" switches every few blocks and each switch is complete in
// its block; back in realtime the plug-in is bound by the real-time rules
// again (its blocks are checked in full), so a switch builds on the worker.
TEST_P(PluginAutomation, HQModeSwitchesInAnOfflineStretchAndRealtimeRulesHoldAfterIt)
{
    auto signal = mrvhost::makeTestSignal(kRate, 8 * kBlock);
    mrvval::processInBlocks(*plugin, signal, kBlock);

    plugin->setNonRealtime(true);
    for (int turn = 0; turn < 6; ++turn)
    {
        const bool hq = turn % 2 == 0;
        parameters[hqMode]->setValueNotifyingHost(hq ? 1.0f : 0.0f);
        signal = mrvhost::makeTestSignal(kRate, 4 * kBlock);
        mrvval::processInBlocks(*plugin, signal, kBlock);
        EXPECT_TRUE(mrvval::isCleanOutput(signal)) << "turn " << turn;
        if (GetParam() == Format::lv2) // the latency port, read after each block
        {
            EXPECT_EQ(plugin->getLatencySamples() > 0, hq) << "turn " << turn;
        }
    }

    plugin->setNonRealtime(false); // the last turn left "HQ Mode" off
    parameters[hqMode]->setValueNotifyingHost(1.0f);
    signal = mrvhost::makeTestSignal(kRate, 8 * kBlock);
    mrvval::processInBlocks(*plugin, signal, kBlock);
    EXPECT_TRUE(mrvval::isCleanOutput(signal));
    EXPECT_GT(mrvval::settleLatency(*plugin, kBlock, [](int latency) { return latency > 0; }), 0);
}

// The host's bypass, both ways hosts have: processBlockBypassed, and the
// format's bypass parameter where it shows one. Either way the plug-in passes
// the input (after its bypass crossfade), and the parameters keep their values.
TEST_P(PluginAutomation, HostBypassPassesTheInputAndBackAgain)
{
    parameters[bassGain]->setValue(1.0f); // the most boost
    auto* bypass = plugin->getBypassParameter();
    for (const bool byParameter : {false, true})
    {
        if (byParameter && bypass == nullptr)
            continue;
        // JUCE's LV2 host runs processBlockBypassed as a plain block unless
        // the host's bypass parameter (the plug-in's "enabled" port) is set
        // (LV2AudioPluginInstance::processBlockBypassed); VST3's sets it itself.
        if (!byParameter && GetParam() == Format::lv2)
            continue;
        SCOPED_TRACE(byParameter ? "bypass parameter" : "processBlockBypassed");
        if (byParameter)
            bypass->setValue(1.0f);
        auto fade = mrvhost::makeTestSignal(kRate, int(kRate / 5));
        mrvval::processInBlocks(*plugin, fade, kBlock, !byParameter);
        const auto input = mrvhost::makeTestSignal(kRate, 8 * kBlock);
        auto bypassed = input;
        mrvval::processInBlocks(*plugin, bypassed, kBlock, !byParameter);
        EXPECT_TRUE(mrvval::isCleanOutput(bypassed));
        EXPECT_LT(mrvtest::deviationFromDelayedInput(input, bypassed, plugin->getLatencySamples()), 1e-6f);
        EXPECT_EQ(parameters[masterOnOff]->getValue(), 1.0f);
        EXPECT_EQ(parameters[bassGain]->getValue(), 1.0f);

        // Bypass off again: the boost is back.
        if (byParameter)
            bypass->setValue(0.0f);
        fade = mrvhost::makeTestSignal(kRate, int(kRate / 5));
        mrvval::processInBlocks(*plugin, fade, kBlock);
        auto processed = input;
        mrvval::processInBlocks(*plugin, processed, kBlock);
        EXPECT_TRUE(mrvval::isCleanOutput(processed));
        EXPECT_GT(mrvhost::channelLevels(processed, 0).rmsDb, mrvhost::channelLevels(input, 0).rmsDb + 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Built, PluginAutomation, ::testing::Values(Format::lv2, Format::vst3),
                         mrvval::formatName);
} // namespace
