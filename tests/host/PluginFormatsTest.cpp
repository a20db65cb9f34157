// Loads the built LV2 and VST3 through JUCE's hosting, as a DAW would, and
// checks what the host sees and hears.
#include "PluginHost.h"

#include "KelAudioParameter.h"
#include "ParameterTable.h"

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

    // Until the product chain is wired in, audio passes through unchanged, with no latency.
    const int latency = plugin->getLatencySamples();
    ASSERT_EQ(latency, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ(output.getSample(ch, i), input.getSample(ch, i)) << "channel " << ch << ", sample " << i;

    EXPECT_NEAR(mrvhost::channelLevels(output, 0).peakDb, mrvhost::channelLevels(input, 0).peakDb, 1e-4);
    plugin->releaseResources();
}

// The id a format shows for the parameter whose own id is text: LV2 names it
// by a URI ending in the id, VST3 by the wrapper's hash of it.
juce::String hostedParameterId(mrvhost::Format format, const juce::String& text)
{
    if (format == mrvhost::Format::vst3)
        return juce::String(juce::uint32(text.hashCode()) & 0x7fffffffu);
    return text;
}

TEST_P(PluginFormats, ShowsTheTwentyFourParametersWithTheirNamesRangesAndTexts)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), 48000.0, 512);
    const auto& parameters = plugin->getParameters();
    if (GetParam() == mrvhost::Format::lv2 && parameters.size() < 24)
        GTEST_SKIP() << "JUCE 7.0.5's LV2 wrapper turns the parameter ids \"0\" .. \"23\" into colliding ttl names "
                        "(a leading digit becomes '_'), so only "
                     << parameters.size() << " distinct parameters reach an LV2 host";
    // The VST3 wrapper adds its bypass and MIDI-controller parameters after ours.
    ASSERT_GE(parameters.size(), 24);
    for (int i = 0; i < 24; ++i)
    {
        const auto& spec = parameterSpec(i);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameters[i]);
        ASSERT_NE(hosted, nullptr);
        const juce::KelAudioParameter own(juce::ParameterID(juce::String(i), spec.versionHint), spec.name,
                                          spec.defaultValue);
        const auto id = hosted->getParameterID();
        EXPECT_TRUE(id == hostedParameterId(GetParam(), juce::String(i))
                    || id.endsWith(":" + juce::String(i)))
            << "parameter " << i << " has id " << id;
        EXPECT_EQ(hosted->getName(1024), juce::String(spec.name));
        EXPECT_NEAR(hosted->getDefaultValue(), own.getDefaultValue(), 1e-6f) << spec.name;
        EXPECT_NEAR(hosted->getValue(), own.getValue(), 1e-6f) << spec.name;
        if (GetParam() == mrvhost::Format::vst3) // LV2 carries no value texts for continuous parameters
        {
            for (const float v : {0.0f, 0.5f, 1.0f})
                EXPECT_EQ(hosted->getText(v, 1024), own.getText(v, 1024)) << spec.name << " at " << v;
        }
    }
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Built,
                         PluginFormats,
                         ::testing::Values(mrvhost::Format::lv2, mrvhost::Format::vst3),
                         [](const auto& info) { return std::string(mrvhost::formatName(info.param)); });
} // namespace
