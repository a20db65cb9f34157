// A chain designed ahead by the thread that built it (the processor at
// prepare, the DSP host's worker for "HQ Mode"): its first block designs no
// tone kernel its values do not call for, and its output is bit for bit that
// of a chain left to design everything in its first block, whatever differs
// from the values it was designed for and whether a reset came between. The
// reference is a chain that ignores designs ahead, as every chain did before.
// The realtime swap runs the worker (these tests also run under TSan).
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "MRVPublicDSP.h"
#include "Noise.h"
#include "ParameterIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace ParameterIndex;
using Settings = std::vector<std::pair<unsigned, float>>;

constexpr unsigned kBlock = 128;
constexpr double kRate = 96000;
constexpr unsigned kBlocks = 300; // 0.4 s: past every crossfade and ramp

// Both shelves, air, both cuts, half the curve linear phase (HQ).
const Settings kTone = {{bassGain, 4.5f},  {trebleGain, -3.0f},   {masterAir, 40.0f},   {lowCutOn, 1.0f},
                        {highCutOn, 1.0f}, {highCutSlope, 27.0f}, {linearPhase, 50.0f}, {masterGain, -2.0f}};

// Leaves every design to its first block.
class UndesignedChain : public MRV0417DSP
{
public:
    using MRV0417DSP::MRV0417DSP;
    void designAhead(const float*) override {}
};

std::shared_ptr<MRV0417DSP> makeChain(bool designs, bool hq)
{
    const auto config = mrvtest::hostConfig(kBlock, kRate);
    const unsigned option = hq ? 1u : 0u;
    if (designs)
        return std::make_shared<MRV0417DSP>(config, option);
    return std::make_shared<UndesignedChain>(config, option);
}

void applySettings(MRVAbstractDSP& chain, const Settings& settings)
{
    for (const auto& [index, value] : settings)
        chain.setParameter(index, value, false);
}

std::vector<float> slotValues(const MRVAbstractDSP& chain)
{
    std::vector<float> values;
    for (const MRVAbstractDSP::ParameterSlot& slot : chain.parameterSlots())
        values.push_back(slot.value);
    return values;
}

struct Render
{
    std::vector<float> left, right;
    double firstBlockWork = 0.0; // nominal cost of the design steps the first block took
};

// A chain as the host builds it (reset), designed ahead for kTone, then given
// kTone plus `then` before its first block.
Render renderChain(bool designs, bool hq, const Settings& then, bool resetBetween)
{
    const std::shared_ptr<MRV0417DSP> chain = makeChain(designs, hq);
    chain->reset();
    applySettings(*chain, kTone);
    chain->designAhead(slotValues(*chain).data());
    if (resetBetween)
        chain->reset();
    applySettings(*chain, then);

    const unsigned block = unsigned(chain->innerBlockSize());
    const std::vector<float> sourceL = mrvtest::noise<float>(block * kBlocks, 3);
    const std::vector<float> sourceR = mrvtest::noise<float>(block * kBlocks, 4);
    Render render;
    render.left.resize(sourceL.size());
    render.right.resize(sourceR.size());
    std::vector<float> workL(block), workR(block);
    for (unsigned b = 0; b < kBlocks; ++b)
    {
        std::copy_n(sourceL.begin() + b * block, block, workL.begin());
        std::copy_n(sourceR.begin() + b * block, block, workR.begin());
        float* inputs[] = {workL.data(), workR.data()};
        float* outputs[] = {render.left.data() + b * block, render.right.data() + b * block};
        chain->beginBlock();
        chain->process(inputs, outputs, nullptr, block, false);
        chain->postProcess(outputs, block);
        chain->endBlock();
        if (b == 0)
            render.firstBlockWork = chain->getWorkBudget().spent();
    }
    return render;
}

// Streams a fixed stereo signal through a host, one block at a time.
class Player
{
public:
    explicit Player(MRVPublicDSP& host) : mHost(host), mInL(kBlock), mInR(kBlock), mOutL(kBlock), mOutR(kBlock)
    {
        mSourceL = mrvtest::noise<float>(kBlock, 5);
        mSourceR = mrvtest::noise<float>(kBlock, 6);
    }

    void block()
    {
        std::copy(mSourceL.begin(), mSourceL.end(), mInL.begin());
        std::copy(mSourceR.begin(), mSourceR.end(), mInR.begin());
        MRVChannelBuffer<float> in(2), out(2);
        in.mChannels = {mInL.data(), mInR.data()};
        out.mChannels = {mOutL.data(), mOutR.data()};
        mHost.processBlock(in, out, kBlock);
        output.insert(output.end(), mOutL.begin(), mOutL.end());
        output.insert(output.end(), mOutR.begin(), mOutR.end());
    }

    // The design work of the active chain's block processed last.
    double lastBlockWork() const
    {
        return static_cast<const MRV0417DSP&>(*mHost.getActiveChain()).getWorkBudget().spent();
    }

    std::vector<float> output;

private:
    MRVPublicDSP& mHost;
    std::vector<float> mSourceL, mSourceR, mInL, mInR, mOutL, mOutR;
};

MRVPublicDSP::ChainBuilder builder(bool designs)
{
    return [designs](const MRVAbstractDSP::HostConfig& config, unsigned option) -> std::shared_ptr<MRVAbstractDSP> {
        if (designs)
            return std::make_shared<MRV0417DSP>(config, option);
        return std::make_shared<UndesignedChain>(config, option);
    };
}

struct OfflineSwaps
{
    std::vector<float> output;
    std::vector<double> swapBlockWork; // the design work of each swapped-in chain's first block
};

// An offline render with "HQ Mode" switched on and off and tone automation
// around the switches, from a host designed ahead at "prepare".
OfflineSwaps renderOfflineSwaps(bool designs)
{
    MRVPublicDSP host(mrvtest::hostConfig(kBlock, kRate), false, builder(designs));
    host.reset();
    for (const auto& [index, value] : kTone)
        host.setParameter(index, value, false);
    host.designAhead(slotValues(*host.getActiveChain()));
    host.setNonRealtime(true);
    Player player(host);
    OfflineSwaps result;
    for (unsigned b = 0; b < 200; ++b)
    {
        // Offline, the swap happens as "HQ Mode" arrives.
        const bool hqBefore = host.isHQActive();
        if (b == 20 || b == 90)
            host.setParameter(hqMode, 1.0f, false);
        if (b == 60 || b == 150)
            host.setParameter(hqMode, 0.0f, false);
        if (b == 90)
            host.setParameter(bassGain, -6.0f, false); // in the block of the swap
        if (b == 100)
            host.setParameter(trebleFreq, 2500.0f, false);
        player.block();
        if (host.isHQActive() != hqBefore)
            result.swapBlockWork.push_back(player.lastBlockWork());
    }
    result.output = std::move(player.output);
    return result;
}
} // namespace

TEST(DesignAhead, TheFirstBlockDesignsOnlyWhatDiffersAndMatchesAChainDesignedThere)
{
    struct Case
    {
        const char* name;
        Settings then;
        bool resetBetween;
        bool toneDesignInFirstBlock;
    };
    const Case cases[] = {
        {"same values", {}, false, false},
        {"a reset between", {}, true, false},
        {"a cut differs", {{lowCutFreq, 120.0f}, {highCutSlope, 12.0f}}, false, false},
        {"a gain differs", {{masterGain, 3.0f}}, false, false},
        {"a shelf differs", {{bassGain, -6.0f}}, false, true},
        {"air differs after a reset", {{masterAir, 80.0f}}, true, true},
    };
    for (const bool hq : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (hq ? ", HQ" : ", standard"));
            const Render designed = renderChain(true, hq, c.then, c.resetBetween);
            const Render reference = renderChain(false, hq, c.then, c.resetBetween);
            EXPECT_GT(reference.firstBlockWork, 0.0);
            EXPECT_EQ(designed.firstBlockWork > 0.0, c.toneDesignInFirstBlock);
            EXPECT_TRUE(designed.left == reference.left && designed.right == reference.right);
        }
    }
}

TEST(DesignAhead, OfflineHQSwapsRenderBitIdenticalAndTheSwappedChainDesignsNothing)
{
    const OfflineSwaps designed = renderOfflineSwaps(true);
    const OfflineSwaps reference = renderOfflineSwaps(false);
    EXPECT_TRUE(designed.output == reference.output);
    ASSERT_EQ(designed.swapBlockWork.size(), 4u);
    ASSERT_EQ(reference.swapBlockWork.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GT(reference.swapBlockWork[i], 0.0);
        // The swap at block 90 brings a shelf value the build did not know.
        EXPECT_EQ(designed.swapBlockWork[i] > 0.0, i == 2);
    }
}

TEST(DesignAhead, ARealtimeSwapHandsTheWorkerTheValuesAndItsFirstBlockDesignsNothing)
{
    MRVPublicDSP host(mrvtest::hostConfig(kBlock, kRate), false);
    host.reset();
    for (const auto& [index, value] : kTone)
        host.setParameter(index, value, false);
    host.designAhead(slotValues(*host.getActiveChain()));
    Player player(host);
    for (unsigned b = 0; b < 8; ++b)
        player.block();
    EXPECT_EQ(player.lastBlockWork(), 0.0);

    // The pre-built HQ chain is not wanted; the next change builds on the worker.
    host.setParameter(hqMode, 0.0f, false);
    for (unsigned b = 0; b < 4000 && host.isSwapPending(); ++b)
    {
        player.block();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_FALSE(host.isSwapPending());
    for (const float hq : {1.0f, 0.0f})
    {
        SCOPED_TRACE(hq);
        host.setParameter(hqMode, hq, false);
        bool swapped = false;
        for (unsigned b = 0; b < 4000 && !swapped; ++b)
        {
            player.block();
            swapped = host.isHQActive() == (hq == 1.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(swapped);
        EXPECT_EQ(player.lastBlockWork(), 0.0);
        for (unsigned b = 0; b < 4000 && host.isSwapPending(); ++b)
        {
            player.block();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_FALSE(host.isSwapPending());
    }
}
