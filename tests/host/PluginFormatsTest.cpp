// Loads the built LV2 and VST3 through JUCE's hosting, as a DAW would, and
// checks what the host sees and hears.
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Our own home, so plug-ins a user installed never stand in for the built ones.
        ::setenv("HOME", MRV_TEST_HOME, 1);
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

juce::File bundleFor(mrvhost::Format format)
{
    return juce::File(format == mrvhost::Format::lv2 ? MRV_LV2_BUNDLE : MRV_VST3_BUNDLE);
}

class PluginFormats : public ::testing::TestWithParam<mrvhost::Format>
{
};

TEST_P(PluginFormats, LoadsWithItsIdentityAndBuses)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), 48000.0, 512);
    ASSERT_NE(plugin, nullptr);

    EXPECT_EQ(plugin->getName(), "Mrv Plinthwave 3");
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ(description.manufacturerName, "Mervane");
    if (GetParam() == mrvhost::Format::vst3) // an LV2 description carries no version
        EXPECT_EQ(description.version, "3.15.0");
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(plugin->acceptsMidi());
    plugin->releaseResources();
}

TEST_P(PluginFormats, ProcessesAKnownSignal)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), sampleRate, blockSize);

    const auto input = mrvhost::makeTestSignal(sampleRate, 4800);
    auto output = input;
    mrvhost::processInBlocks(*plugin, output, blockSize);

    // The frame passes audio through unchanged after its reported latency.
    const int latency = plugin->getLatencySamples();
    ASSERT_EQ(latency, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i)) << "channel " << ch << ", sample " << i;

    EXPECT_NEAR(mrvhost::channelLevels(output, 0).peakDb, mrvhost::channelLevels(input, 0).peakDb, 1e-4);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Built,
                         PluginFormats,
                         ::testing::Values(mrvhost::Format::lv2, mrvhost::Format::vst3),
                         [](const auto& info) { return std::string(mrvhost::formatName(info.param)); });
} // namespace
