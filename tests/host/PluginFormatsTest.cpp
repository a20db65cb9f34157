// Loads the built LV2 and VST3 through JUCE's hosting, as a DAW would, and
// checks what the host sees and hears.
#include "DelayChecks.h"
#include "PluginHost.h"

#include "KelAudioParameter.h"
#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The hosted parameter of our index, or nullptr when the format cannot reach
// it: JUCE 7.0.5's LV2 wrapper gives parameters "5" and "15" (and so on) one
// ttl name, so a host setting one of them may set the other.
juce::AudioProcessorParameter* reachableParameter(juce::AudioPluginInstance& plugin, int index)
{
    const auto& parameters = plugin.getParameters();
    if (parameters.size() < 24 || parameters[index]->getName(1024) != juce::String(parameterSpec(index).name))
        return nullptr;
    return parameters[index];
}

// Sets a hosted parameter and runs silence so the plug-in has taken it.
void setAndDeliver(juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter, float normalised,
                   int blockSize)
{
    parameter.setValueNotifyingHost(normalised);
    juce::AudioBuffer<float> silence(2, 4 * blockSize);
    silence.clear();
    mrvhost::processInBlocks(plugin, silence, blockSize);
}

using mrvtest::deviationFromDelayedInput;
using mrvtest::peakPosition;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// The plug-in's latency report meets its impulse response's delay, and the
// output is the input delayed by it; returns the latency.
int expectDelayedInput(juce::AudioPluginInstance& plugin, int block)
{
    juce::AudioBuffer<float> impulse(2, int(kRate / 4));
    impulse.clear();
    impulse.setSample(0, 0, 1.0f);
    impulse.setSample(1, 0, 0.5f);
    mrvhost::processInBlocks(plugin, impulse, block);
    const int latency = plugin.getLatencySamples(); // an LV2 host reads it after a block
    EXPECT_EQ(peakPosition(impulse, 0), latency);
    EXPECT_EQ(peakPosition(impulse, 1), latency);

    plugin.reset();
    const auto input = mrvhost::makeTestSignal(kRate, latency + 4800);
    auto output = input;
    mrvhost::processInBlocks(plugin, output, block);
    EXPECT_LT(deviationFromDelayedInput(input, output, latency), 1e-6f);
    EXPECT_NEAR(mrvhost::channelLevels(output, 0).peakDb, mrvhost::channelLevels(input, 0).peakDb, 1e-4);
    return latency;
}

TEST_P(PluginFormats, DefaultsPassTheInputWithoutLatency)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    EXPECT_EQ(expectDelayedInput(*plugin, kBlock), 0);
    plugin->releaseResources();
}

TEST_P(PluginFormats, HQDefaultsDelayTheInputByTheReportedLatency)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    auto* hqMode = reachableParameter(*plugin, 19);
    if (hqMode == nullptr)
        GTEST_SKIP() << formatName(GetParam()) << " cannot reach \"HQ Mode\" (JUCE 7.0.5's LV2 parameter names)";
    setAndDeliver(*plugin, *hqMode, 1.0f, kBlock);
    // Another set-up rebuilds the DSP with "HQ Mode" on.
    plugin->releaseResources();
    plugin->prepareToPlay(kRate, kBlock / 2);
    EXPECT_GT(expectDelayedInput(*plugin, kBlock / 2), 0);
    plugin->releaseResources();
}

TEST_P(PluginFormats, BassGainChangesTheOutput)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    auto* bass = reachableParameter(*plugin, 5);
    if (bass == nullptr)
        GTEST_SKIP() << formatName(GetParam()) << " cannot reach \"Bass Gain\" (JUCE 7.0.5's LV2 parameter names)";
    setAndDeliver(*plugin, *bass, plainToNormalised(5, 6.0f), kBlock);

    const auto input = mrvhost::makeTestSignal(kRate, 9600);
    auto output = input;
    mrvhost::processInBlocks(*plugin, output, kBlock);
    EXPECT_EQ(plugin->getLatencySamples(), 0);
    EXPECT_GT(deviationFromDelayedInput(input, output, 0), 0.01f);
    EXPECT_GT(mrvhost::channelLevels(output, 0).rmsDb, mrvhost::channelLevels(input, 0).rmsDb + 0.5f);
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
