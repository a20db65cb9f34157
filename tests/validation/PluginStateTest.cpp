// The host's project save: the state the plug-in writes follows its settings,
// restores to the same bytes, and a fresh instance restored from it sounds
// the same.
#include "DspParameterInfo.h"
#include "ParameterIndex.h"
#include "ValidationHost.h"

#include <random>

namespace
{
using mrvval::Format;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
using namespace ParameterIndex;

class PluginState : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load() { return mrvval::load(GetParam(), kRate, kBlock); }

    // Seeded settings away from the defaults ("HQ Mode" stays off), taken by a block.
    void setRandomSettings(juce::AudioPluginInstance& plugin, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(0.1f, 0.9f);
        for (int i = 0; i < numParameters; ++i)
            if (i != hqMode)
                mrvhost::hostedParameter(plugin, GetParam(), i)->setValueNotifyingHost(value(random));
        juce::AudioBuffer<float> silence(2, kBlock);
        silence.clear();
        mrvval::processInBlocks(plugin, silence, kBlock);
        mrvval::dispatchPendingMessages();
    }

    static juce::MemoryBlock stateOf(juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation(state);
        return state;
    }
};

// The format's state holds more than the plug-in's own (a VST3 host wraps it
// in its own document), so the settings show as the state changing with
// them; and restoring one state over other settings brings back its bytes,
// those of the defaults included.
TEST_P(PluginState, SavedStateCarriesTheSettings)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    const auto defaults = stateOf(*plugin);
    ASSERT_GT(defaults.getSize(), 0u);
    setRandomSettings(*plugin, 1);
    const auto first = stateOf(*plugin);
    EXPECT_NE(first, defaults) << "the saved state did not change with the settings";
    setRandomSettings(*plugin, 2);
    const auto second = stateOf(*plugin);
    EXPECT_NE(second, first) << "two different settings saved the same state";

    plugin->setStateInformation(defaults.getData(), int(defaults.getSize()));
    EXPECT_EQ(stateOf(*plugin), defaults) << "restoring the defaults' state kept other settings";
    plugin->setStateInformation(first.getData(), int(first.getSize()));
    EXPECT_EQ(stateOf(*plugin), first);
}

TEST_P(PluginState, RestoringTheStateGivesIdenticalBytes)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    setRandomSettings(*plugin, 2);
    const auto saved = stateOf(*plugin);
    plugin->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_EQ(stateOf(*plugin), saved);

    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    fresh->setStateInformation(saved.getData(), int(saved.getSize()));
    EXPECT_EQ(stateOf(*fresh), saved);
}

TEST_P(PluginState, FreshInstanceRestoredFromTheStateSoundsTheSame)
{
    auto original = load();
    setRandomSettings(*original, 3);
    const auto saved = stateOf(*original);
    auto restored = load();
    ASSERT_TRUE(original != nullptr && restored != nullptr);
    restored->setStateInformation(saved.getData(), int(saved.getSize()));
    // The plug-in holds what was saved. (The host's own copies of the values
    // are not compared: a host keeps what it last sent, e.g. 0.54 for a
    // switch, where the plug-in holds the snapped value.)
    EXPECT_EQ(stateOf(*restored), saved);

    // Both settle on the settings, then hear the same signal: a null test.
    for (auto* plugin : {original.get(), restored.get()})
    {
        auto settle = mrvhost::makeTestSignal(kRate, int(kRate / 2));
        mrvval::processInBlocks(*plugin, settle, kBlock);
        plugin->reset();
    }
    ASSERT_EQ(restored->getLatencySamples(), original->getLatencySamples());
    const auto input = mrvhost::makeTestSignal(kRate, int(kRate / 4));
    auto a = input, b = input;
    mrvval::processInBlocks(*original, a, kBlock);
    mrvval::processInBlocks(*restored, b, kBlock);
    ASSERT_TRUE(mrvval::isCleanOutput(b));
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(worst, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
    EXPECT_LT(worst, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Built, PluginState, ::testing::Values(Format::lv2, Format::vst3), mrvval::formatName);
} // namespace
