// Every sample rate a host may choose, prepared with block sizes from 1 to
// 8192, fed blocks of fixed sizes, of sizes changing from call to call, and
// blocks longer than the prepared maximum (which the host contract rules out,
// but which must not crash or leak garbage).
#include "DelayChecks.h"
#include "ParameterIndex.h"
#include "ValidationHost.h"

#include <random>
#include <tuple>

namespace
{
using mrvval::Format;

using namespace ParameterIndex;
constexpr int kBlockSizes[] = {1, 2, 3, 16, 31, 64, 100, 441, 512, 1024, 4096, 8192};

class PluginSetupGrid : public ::testing::TestWithParam<std::tuple<Format, double>>
{
protected:
    Format format() const { return std::get<0>(GetParam()); }
    double rate() const { return std::get<1>(GetParam()); }
};

// A stretch of the test signal long enough for a few blocks of the size.
juce::AudioBuffer<float> signalFor(double rate, int blockSize)
{
    return mrvhost::makeTestSignal(rate, std::clamp(3 * blockSize, 512, 3 * 8192));
}

TEST_P(PluginSetupGrid, PassesTheInputForEveryBlockSizeUpToThePreparedMaximum)
{
    auto plugin = mrvval::load(format(), rate(), 8192);
    ASSERT_NE(plugin, nullptr);
    for (const int maximum : {1, 64, 441, 8192})
    {
        mrvval::prepare(*plugin, rate(), maximum);
        for (const int size : kBlockSizes)
        {
            if (size > maximum)
                break;
            const auto input = signalFor(rate(), size);
            auto output = input;
            mrvval::processInBlocks(*plugin, output, size);
            ASSERT_TRUE(mrvval::isCleanOutput(output)) << "prepared " << maximum << ", blocks of " << size;
            EXPECT_LT(mrvtest::deviationFromDelayedInput(input, output, plugin->getLatencySamples()), 1e-6f)
                << "prepared " << maximum << ", blocks of " << size;
        }
    }
}

TEST_P(PluginSetupGrid, BlockSizesChangingFromCallToCall)
{
    std::mt19937 random(2207);
    for (const int maximum : {7, 512, 8192})
    {
        auto plugin = mrvval::load(format(), rate(), maximum);
        ASSERT_NE(plugin, nullptr);
        std::uniform_int_distribution<int> within(0, maximum); // 0: hosts send empty blocks too
        const auto input = mrvhost::makeTestSignal(rate(), std::max(4096, 4 * maximum));
        auto output = input;
        mrvval::processInBlocks(*plugin, output, [&] { return within(random); });
        ASSERT_TRUE(mrvval::isCleanOutput(output)) << "prepared " << maximum;
        EXPECT_LT(mrvtest::deviationFromDelayedInput(input, output, plugin->getLatencySamples()), 1e-6f)
            << "prepared " << maximum;

        // Longer than prepared: safe and finite. Only through LV2: JUCE's VST3
        // wrapper copies the host's input into scratch channels sized at the
        // prepared maximum (ClientBufferMapperData::setUpInputChannels,
        // juce_VST3Common.h), so a longer block overruns its heap before the
        // plug-in is called. The processor's own handling of longer blocks is
        // tested without a wrapper (processor tests).
        if (format() == Format::vst3)
            continue;
        std::uniform_int_distribution<int> beyond(maximum + 1, 3 * maximum + 5);
        auto longer = mrvhost::makeTestSignal(rate(), 8 * maximum + 64);
        mrvval::processInBlocks(*plugin, longer, [&] { return beyond(random); });
        EXPECT_TRUE(mrvval::isCleanOutput(longer)) << "prepared " << maximum << ", longer blocks";
    }
}

// "HQ Mode" runs the equaliser at its own rate through converters: every host
// rate must reach a working HQ chain whose output keeps the signal's level.
TEST_P(PluginSetupGrid, HQModeWorksAtTheRate)
{
    constexpr int block = 512;
    auto plugin = mrvval::load(format(), rate(), block);
    ASSERT_NE(plugin, nullptr);
    auto* hq = mrvhost::hostedParameter(*plugin, format(), hqMode);
    ASSERT_NE(hq, nullptr);
    hq->setValue(1.0f);
    const int latency = mrvval::settleLatency(*plugin, block, [](int l) { return l > 0; });
    EXPECT_GT(latency, 0) << "no HQ chain at " << rate() << " Hz";

    const auto input = mrvhost::makeTestSignal(rate(), latency + int(rate() / 4));
    auto output = input;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sizes(1, block);
    mrvval::processInBlocks(*plugin, output, [&] { return sizes(random); });
    ASSERT_TRUE(mrvval::isCleanOutput(output));
    // Past the fade-in and the latency the level is the input's.
    const int from = latency + int(rate() / 10);
    juce::AudioBuffer<float> tail(output.getArrayOfWritePointers(), 2, from, output.getNumSamples() - from);
    const juce::AudioBuffer<float> source(const_cast<float* const*>(input.getArrayOfReadPointers()), 2, from,
                                          input.getNumSamples() - from);
    EXPECT_NEAR(mrvhost::channelLevels(tail, 0).rmsDb, mrvhost::channelLevels(source, 0).rmsDb, 0.1);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Format, double>>& info)
{
    return std::string(mrvhost::formatName(std::get<0>(info.param))) + "_"
           + std::to_string(int(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(Built, PluginSetupGrid,
                         ::testing::Combine(::testing::Values(Format::lv2, Format::vst3),
                                            ::testing::Values(22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0,
                                                              192000.0, 384000.0)),
                         caseName);
} // namespace
