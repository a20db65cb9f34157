// What comes out: silence for silence at the default settings, clean output
// (no NaN, no infinity, no subnormal) at random settings and in the decay
// after a loud burst, and a latency report that is the delay an impulse
// really takes, with "HQ Mode" off and on.
#include "DelayChecks.h"
#include "DspParameterInfo.h"
#include "ParameterIndex.h"
#include "ValidationHost.h"

#include <random>

namespace
{
using mrvval::Format;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
using namespace ParameterIndex;

class PluginOutput : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = mrvval::load(GetParam(), kRate, kBlock);
        ASSERT_NE(plugin, nullptr);
    }
    juce::HostedAudioProcessorParameter& parameter(int index)
    {
        auto* p = mrvhost::hostedParameter(*plugin, GetParam(), index);
        EXPECT_NE(p, nullptr) << "parameter " << index;
        return *p;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P(PluginOutput, SilenceGivesSilenceAtTheDefaults)
{
    for (const int size : {1, 64, 333, kBlock})
    {
        juce::AudioBuffer<float> silence(2, int(kRate / 4));
        silence.clear();
        mrvval::processInBlocks(*plugin, silence, size);
        EXPECT_EQ(mrvval::peak(silence), 0.0f) << "blocks of " << size;
    }
}

// Random settings, a loud burst, then long silence: the filters' decay must
// flush to zero rather than leak subnormals, and nothing may blow up.
TEST_P(PluginOutput, DecayAfterABurstStaysCleanAtRandomSettings)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (int trial = 0; trial < 6; ++trial)
    {
        for (int i = 0; i < numParameters; ++i)
            if (i != hqMode)
                parameter(i).setValue(value(random));
        auto burst = mrvhost::makeTestSignal(kRate, kBlock * 16);
        burst.applyGain(3.0f); // beyond full scale
        mrvval::processInBlocks(*plugin, burst, kBlock);
        EXPECT_TRUE(mrvval::isCleanOutput(burst)) << "trial " << trial;
        juce::AudioBuffer<float> decay(2, int(kRate));
        decay.clear();
        mrvval::processInBlocks(*plugin, decay, kBlock);
        EXPECT_TRUE(mrvval::isCleanOutput(decay)) << "trial " << trial;
    }
}

// The impulse's peak lies where the reported latency says, on both channels,
// and past the latency the output is the input again.
void expectLatencyIsTheImpulseDelay(juce::AudioPluginInstance& plugin, bool exactPassThrough)
{
    const int latency = plugin.getLatencySamples();
    // The swap fades the new chain in; let it finish.
    juce::AudioBuffer<float> fade(2, int(kRate / 5));
    fade.clear();
    mrvval::processInBlocks(plugin, fade, kBlock);

    juce::AudioBuffer<float> impulse(2, latency + int(kRate / 10));
    impulse.clear();
    impulse.setSample(0, 0, 1.0f);
    impulse.setSample(1, 0, -0.5f);
    mrvval::processInBlocks(plugin, impulse, kBlock);
    EXPECT_TRUE(mrvval::isCleanOutput(impulse));
    EXPECT_EQ(mrvtest::peakPosition(impulse, 0), latency);
    EXPECT_EQ(mrvtest::peakPosition(impulse, 1), latency);
    if (exactPassThrough)
    {
        EXPECT_FLOAT_EQ(impulse.getSample(0, latency), 1.0f);
        EXPECT_FLOAT_EQ(impulse.getSample(1, latency), -0.5f);
    }
}

TEST_P(PluginOutput, ReportedLatencyIsTheImpulseDelayWithHQModeOffAndOn)
{
    {
        SCOPED_TRACE("HQ off");
        EXPECT_EQ(plugin->getLatencySamples(), 0);
        expectLatencyIsTheImpulseDelay(*plugin, true);
    }
    parameter(hqMode).setValueNotifyingHost(1.0f); // switched during playback
    const int hqLatency = mrvval::settleLatency(*plugin, kBlock, [](int l) { return l > 0; });
    ASSERT_GT(hqLatency, 0) << "the host never heard of the HQ chain's latency";
    {
        SCOPED_TRACE("HQ on");
        expectLatencyIsTheImpulseDelay(*plugin, false);
    }
    parameter(hqMode).setValueNotifyingHost(0.0f);
    EXPECT_EQ(mrvval::settleLatency(*plugin, kBlock, [](int l) { return l == 0; }), 0);
    {
        SCOPED_TRACE("HQ off again");
        expectLatencyIsTheImpulseDelay(*plugin, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Built, PluginOutput, ::testing::Values(Format::lv2, Format::vst3), mrvval::formatName);
} // namespace
