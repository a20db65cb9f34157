// Loads the built LV2 and VST3 through JUCE's hosting, as a DAW would, and
// checks what the host sees and hears.
#include "DelayChecks.h"
#include "PluginHost.h"
#include "HostTestEnvironment.h"
#include "PluginStateSearch.h"

#include "KelAudioParameter.h"
#include "ParameterConversions.h"
#include "ParameterTable.h"
#include "ProductConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
const auto* const environment = ::testing::AddGlobalTestEnvironment(new mrvhost::HostTestEnvironment(MRV_TEST_HOME));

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
    {
        EXPECT_EQ(description.version, juce::String(productVersion));
    }
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(plugin->acceptsMidi());
    plugin->releaseResources();
}

using mrvhost::hostedParameter;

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
constexpr const char* kFactoryFavourite = "6b0e7c1a-3f52-4d8e-9a47-2c5d81f0b934"; // "Flat"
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
    // An LV2 host reads the latency after a block and takes it on its message thread.
    mrvhost::dispatchPendingMessages();
    const int latency = plugin.getLatencySamples();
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
    auto* hqMode = hostedParameter(*plugin, GetParam(), 19);
    ASSERT_NE(hqMode, nullptr) << formatName(GetParam()) << " does not show \"HQ Mode\"";
    // JUCE's LV2 host re-creates the instance on a new set-up and restores it
    // from the plug-in's saved state, so this also checks that state.
    setAndDeliver(*plugin, *hqMode, 1.0f, kBlock);
    // The swap's latency reaches the host through the message threads.
    mrvhost::awaitLatency(*plugin, kBlock, [](int latency) { return latency > 0; });
    // Another set-up rebuilds the DSP with "HQ Mode" on.
    plugin->releaseResources();
    plugin->prepareToPlay(kRate, kBlock / 2);
    mrvhost::awaitLatency(*plugin, kBlock / 2, [](int latency) { return latency > 0; });
    EXPECT_GT(expectDelayedInput(*plugin, kBlock / 2), 0);
    plugin->releaseResources();
}

// The plug-in finds the factory presets inside its own bundle: its first
// selection records the factory favourite in the saved state.
TEST_P(PluginFormats, FindsTheFactoryPresetsInItsBundle)
{
    ASSERT_TRUE(bundleFor(GetParam()).getChildFile("Contents/Resources/KePresets.json").existsAsFile());
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    const auto root = mrvhost::findPluginStateRoot(state);
    ASSERT_NE(root, nullptr) << formatName(GetParam()) << " state holds no saved block of the plug-in";
    const auto* pluginState = root->getChildByName("PluginState");
    ASSERT_NE(pluginState, nullptr);
    EXPECT_EQ(pluginState->getStringAttribute("LastPresetRecorded"), kFactoryFavourite);
    EXPECT_EQ(pluginState->getStringAttribute("InstantiationVersion"), juce::String(productVersion));
    plugin->releaseResources();
}

// A parameter value survives the host's save and restore
// into a new instance.
TEST_P(PluginFormats, StateRestoresIntoANewInstance)
{
    auto first = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    auto* bass = hostedParameter(*first, GetParam(), 5);
    ASSERT_NE(bass, nullptr);
    const float gain = mrvhost::hostedValueFor(GetParam(), 5, 4.5f);
    setAndDeliver(*first, *bass, gain, kBlock);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    first->releaseResources();

    auto second = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    second->setStateInformation(state.getData(), int(state.getSize()));
    auto* restoredBass = hostedParameter(*second, GetParam(), 5);
    ASSERT_NE(restoredBass, nullptr);
    juce::AudioBuffer<float> silence(2, kBlock);
    silence.clear();
    mrvhost::processInBlocks(*second, silence, kBlock);
    EXPECT_NEAR(restoredBass->getValue(), gain, 1e-6f);
    second->releaseResources();
}

TEST_P(PluginFormats, BassGainChangesTheOutput)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), kRate, kBlock);
    auto* bass = hostedParameter(*plugin, GetParam(), 5);
    ASSERT_NE(bass, nullptr) << formatName(GetParam()) << " does not show \"Bass Gain\"";
    setAndDeliver(*plugin, *bass, mrvhost::hostedValueFor(GetParam(), 5, 6.0f), kBlock);

    const auto input = mrvhost::makeTestSignal(kRate, 9600);
    auto output = input;
    mrvhost::processInBlocks(*plugin, output, kBlock);
    EXPECT_EQ(plugin->getLatencySamples(), 0);
    EXPECT_GT(deviationFromDelayedInput(input, output, 0), 0.01f);
    EXPECT_GT(mrvhost::channelLevels(output, 0).rmsDb, mrvhost::channelLevels(input, 0).rmsDb + 0.5f);
    plugin->releaseResources();
}

TEST_P(PluginFormats, ShowsTheTwentyFourParametersWithTheirNamesRangesAndTexts)
{
    auto plugin = mrvhost::loadPlugin(GetParam(), bundleFor(GetParam()), 48000.0, 512);
    // Hosts add parameters of their own (bypass, MIDI controllers); ours are found by id.
    for (int i = 0; i < 24; ++i)
    {
        const auto& spec = parameterSpec(i);
        auto* hosted = hostedParameter(*plugin, GetParam(), i);
        ASSERT_NE(hosted, nullptr) << "no parameter with the id of " << i;
        const juce::KelAudioParameter own(juce::ParameterID(juce::String(i), spec.versionHint), spec.name,
                                          spec.defaultValue);
        EXPECT_EQ(hosted->getName(1024), juce::String(spec.name));
        const float defaultValue = mrvhost::hostedValueFor(GetParam(), i, spec.defaultValue);
        EXPECT_NEAR(hosted->getDefaultValue(), defaultValue, 1e-6f) << spec.name;
        EXPECT_NEAR(hosted->getValue(), defaultValue, 1e-6f) << spec.name;
        // VST3 hosts show the plug-in's texts; LV2 hosts show the names of
        // the choices and switches and render numbers by the port's unit.
        if (GetParam() == mrvhost::Format::vst3 || spec.valueTexts.size() >= 2)
        {
            for (const float v : {0.0f, 0.5f, 1.0f})
                EXPECT_EQ(hosted->getText(v, 1024), own.getText(v, 1024)) << spec.name << " at " << v;
        }
    }
    plugin->releaseResources();
}

// A VST3 host shows each parameter's value text with its unit, the unit of
// the values in the parameter table: the gain stages in decibels too, as an
// LV2 host renders their ports.
TEST(PluginFormatsVst3, ValueTextsCarryTheUnitOfTheirValues)
{
    auto plugin = mrvhost::loadPlugin(mrvhost::Format::vst3, bundleFor(mrvhost::Format::vst3), kRate, kBlock);
    ASSERT_NE(plugin, nullptr);
    // The table's value kinds, each with the units its values show in.
    const std::map<int32_t, std::vector<std::string>> unitsOfKind{
        {1, {"%"}}, {4, {"dB"}}, {5, {"Hz", "kHz"}}, {11, {"dB/Oct"}}};
    for (int i = 0; i < 24; ++i)
    {
        const auto& spec = parameterSpec(i);
        auto* hosted = hostedParameter(*plugin, mrvhost::Format::vst3, i);
        ASSERT_NE(hosted, nullptr) << spec.name;
        for (const float normalised : {0.0f, 0.3f, 0.5f, 1.0f})
        {
            const std::string text = hosted->getText(normalised, 128).toStdString();
            const float plain = normalisedToPlain(i, normalised);
            const auto units = unitsOfKind.find(spec.valueKind);
            if (spec.valueTexts.size() >= 2)
            {
                EXPECT_EQ(text, spec.valueTexts[size_t(std::lround(plain - spec.minValue))]) << spec.name;
            }
            else if (text == "-Inf")
            {
                EXPECT_EQ(plain, spec.minValue) << spec.name << " shows -Inf at " << plain;
            }
            else
            {
                ASSERT_NE(units, unitsOfKind.end()) << spec.name << ": a number of no known unit";
                const std::string unit = text.substr(text.rfind(' ') + 1);
                EXPECT_NE(std::find(units->second.begin(), units->second.end(), unit), units->second.end())
                    << spec.name << " at " << plain << " shows \"" << text << "\"";
            }
        }
    }
    plugin->releaseResources();
}

// The same settings give the same output in both formats, bit for bit:
// host values in the port's units and in the normalised form reach the DSP
// alike. Offline, so "HQ Mode" switches at the same sample in both.
TEST(PluginFormatsCompared, LV2AndVST3RenderTheSameSamples)
{
    const std::vector<std::pair<int, float>> settings{{1, 1.0f},    {2, 80.0f},   {5, 6.0f},  {7, 8000.0f},
                                                      {8, -3.5f},   {14, 150.0f}, {16, 3.0f}, {18, 50.0f},
                                                      {19, 1.0f}, {15, -1.5f}};
    std::map<mrvhost::Format, juce::AudioBuffer<float>> outputs;
    for (const auto format : {mrvhost::Format::lv2, mrvhost::Format::vst3})
    {
        auto plugin = mrvhost::loadPlugin(format, bundleFor(format), kRate, kBlock);
        plugin->setNonRealtime(true);
        for (const auto& [index, plain] : settings)
        {
            auto* parameter = hostedParameter(*plugin, format, index);
            ASSERT_NE(parameter, nullptr);
            parameter->setValueNotifyingHost(mrvhost::hostedValueFor(format, index, plain));
        }
        auto output = mrvhost::makeTestSignal(kRate, 24000);
        mrvhost::processInBlocks(*plugin, output, kBlock);
        outputs[format] = output;
        plugin->releaseResources();
    }
    const auto& lv2 = outputs[mrvhost::Format::lv2];
    const auto& vst3 = outputs[mrvhost::Format::vst3];
    EXPECT_GT(deviationFromDelayedInput(mrvhost::makeTestSignal(kRate, 24000), vst3, 0), 0.01f);
    int differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < lv2.getNumSamples(); ++i)
            differing += lv2.getSample(ch, i) != vst3.getSample(ch, i);
    EXPECT_EQ(differing, 0) << "samples where the LV2 and the VST3 differ";
}

INSTANTIATE_TEST_SUITE_P(Built,
                         PluginFormats,
                         ::testing::Values(mrvhost::Format::lv2, mrvhost::Format::vst3),
                         [](const auto& info) { return std::string(mrvhost::formatName(info.param)); });
} // namespace
