// The product display without a window: its elements and their set-up, the
// indicators and the thumbnail's curve and range from the smoothed values,
// and, with the DSP host's own meter hub and audio blocks, the output meter
// and the impulse view moving, the meter missing no block's peak however many
// come between two frames.
#include "HostConfigs.h"
#include "MRV0417KelSketch.h"
#include "MRVPublicDSP.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
namespace P = ParameterIndex;
using Values = std::array<float, 24>;

Values defaults()
{
    Values v{};
    for (int i = 0; i < 24; ++i)
        v[size_t(i)] = normalisedToPlain(i, plainToNormalised(i, parameterTable[size_t(i)].defaultValue));
    return v;
}

// A display whose mirror has taken the values, with one frame run.
struct Display
{
    explicit Display(const Values& values, MeterMessaging* hub = nullptr, DisplaySetup setup = {})
        : sketch(SketchConfig{722, 404, false}, setup, hub)
    {
        for (int i = 0; i < 24; ++i)
        {
            const float n = plainToNormalised(i, values[size_t(i)]);
            pairs[size_t(i)] = packValuePair({n, n});
        }
        sketch.advancedPaneOpen = true;
        sketch.updateParameterValues(true, pairs);
        sketch.renderFrame(false);
    }
    ParameterPairs pairs{};
    MRV0417KelSketch sketch;
};

TEST(ProductDisplay, ElementsInOrderWithTheirSetUp)
{
    Display d(defaults());
    std::vector<int> ids;
    for (const auto& e : d.sketch.elements)
        ids.push_back(e->id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(d.sketch.curvePoints, 109u);
    EXPECT_TRUE(d.sketch.responseThumbnail->showGridLines);
    for (const auto& indicator : {d.sketch.bassIndicator, d.sketch.trebleIndicator, d.sketch.airIndicator})
    {
        EXPECT_FALSE(indicator->clampLevel || indicator->smoothing);
        EXPECT_TRUE(indicator->targetIsNormalised);
        EXPECT_FLOAT_EQ(indicator->lightLow.alpha, 0.5f);
        EXPECT_FLOAT_EQ(indicator->offsetY,
                        parameterTable[size_t(indicator->spec->overlayParameter)].innerBounds.height / 2);
    }
}

// Defaults: flat at 0 dB within ±7.5 dB. A +15 dB bass shelf lifts the low end
// by 15.05 dB and widens the range to the peak plus 1.5 dB; the curve is the model's.
TEST(ProductDisplay, CurveAndRangeFollowTheModel)
{
    Display flat(defaults());
    EXPECT_FLOAT_EQ(flat.sketch.responseThumbnail->dbRange.start, -7.5f);
    EXPECT_FLOAT_EQ(flat.sketch.responseThumbnail->dbRange.end, 7.5f);
    for (uint32_t i = 0; i < flat.sketch.curvePoints; ++i)
        EXPECT_NEAR(flat.sketch.curveDb[i], 0.0f, 1e-5f) << i;

    Values v = defaults();
    v[P::bassGain] = 15;
    v[P::lowCutOn] = 1;
    v[P::masterAir] = 30;
    Display lifted(v);
    const auto& s = lifted.sketch;
    for (uint32_t i = 0; i < s.curvePoints; ++i)
    {
        const float f = s.responseThumbnail->frequencies()[i];
        EXPECT_NEAR(s.curveDb[i], filterMagnitudeDb(v.data(), f), 0.05f) << f;
    }
    const float peak = 15.0f / 8.65617f * 8.685889f;
    EXPECT_NEAR(s.responseThumbnail->dbRange.end, peak + 1.5f, 0.02f);
}

// bass = mix × (normalised gain − 0.5), clamped to ±0.5; likewise treble and air.
TEST(ProductDisplay, IndicatorsShowTheMixedGains)
{
    struct Case
    {
        float bassGain, trebleGain, air, mix, bass, treble, airBar;
    };
    for (const Case& c : {Case{-15, 15, 0, 200, -0.5f, 0.5f, 0}, Case{7.5f, -7.5f, 50, 100, 0.25f, -0.25f, 0.25f},
                          Case{15, 0, -100, -100, -0.5f, 0, 0.5f}, Case{6, 3, 20, 0, 0, 0, 0}})
    {
        Values v = defaults();
        v[P::bassGain] = c.bassGain;
        v[P::trebleGain] = c.trebleGain;
        v[P::masterAir] = c.air;
        v[P::masterMix] = c.mix;
        Display d(v);
        EXPECT_NEAR(d.sketch.bassIndicator->level, c.bass, 1e-4f) << c.bassGain << " " << c.mix;
        EXPECT_NEAR(d.sketch.trebleIndicator->level, c.treble, 1e-4f) << c.trebleGain << " " << c.mix;
        EXPECT_NEAR(d.sketch.airIndicator->level, c.airBar, 1e-4f) << c.air << " " << c.mix;
    }
}

// --- with the DSP host's meter hub ------------------------------------------------

constexpr unsigned kBlock = 256;
constexpr double kRate = 48000;

struct LiveChain
{
    explicit LiveChain(unsigned blockSize = kBlock, double sampleRate = kRate)
        : block(blockSize), rate(sampleRate), host(mrvtest::hostConfig(blockSize, sampleRate), false)
    {
    }

    MeterMessaging& hub() { return *host.getActiveChain()->getMeterHub(); }

    // Blocks of a 1 kHz sine at a peak level in dBFS.
    void play(float peakDb, unsigned blocks)
    {
        const float amplitude = std::pow(10.0f, peakDb / 20.0f);
        playBlocks(blocks, [&](unsigned, uint64_t n) {
            return amplitude * std::sin(2 * std::numbers::pi_v<float> * 1000.0f * float(n) / float(rate));
        });
    }

    // Blocks whose samples are all at one level each: levels[b] for block b.
    void playLevels(const std::vector<float>& levels)
    {
        playBlocks(unsigned(levels.size()), [&](unsigned b, uint64_t) { return levels[b]; });
    }

    // The blocks that carry a block's samples through the chain's latency.
    unsigned latencyBlocks() const { return (unsigned(host.getReportedLatency()) + block - 1) / block; }

    template <class Sample>
    void playBlocks(unsigned blocks, Sample sample)
    {
        std::vector<float> inL(block), inR(block), outL(block), outR(block);
        MRVChannelBuffer<float> in(2), out(2);
        for (unsigned b = 0; b < blocks; ++b)
        {
            for (unsigned i = 0; i < block; ++i)
                inL[i] = inR[i] = sample(b, phase++);
            in.mChannels = {inL.data(), inR.data()};
            out.mChannels = {outL.data(), outR.data()};
            for (unsigned p = 0; p < 24; ++p)
                host.setParameter(p, values[p], false);
            host.processBlock(in, out, block);
        }
    }

    unsigned block;
    double rate;
    Values values = defaults();
    MRVPublicDSP host;
    uint64_t phase = 0;
};

// One editor frame: the hub's delivery, then the display's frame.
void frame(MRV0417KelSketch& sketch, MeterMessaging& hub)
{
    hub.deliverPending();
    ParameterPairs unused{};
    sketch.updateParameterValues(false, unused);
    sketch.renderFrame(false);
}

TEST(ProductDisplayLive, OutputMeterFollowsTheLevelOfTheAudio)
{
    LiveChain chain;
    Display d(chain.values, &chain.hub(), {kRate, 2});
    chain.hub().open();
    const float rest = d.sketch.outputMeter->current;

    chain.play(-6.0f, 12);
    for (int i = 0; i < 30; ++i)
        frame(d.sketch, chain.hub());
    EXPECT_NEAR(d.sketch.outputMeter->target, -6.0f, 0.3f);
    EXPECT_GT(d.sketch.outputMeter->current, rest);
    const float loud = d.sketch.outputMeter->level;

    for (int i = 0; i < 60; ++i)
    {
        chain.play(-30.0f, 3);
        frame(d.sketch, chain.hub());
    }
    EXPECT_NEAR(d.sketch.outputMeter->target, -30.0f, 0.3f);
    EXPECT_LT(d.sketch.outputMeter->level, loud) << "the bar falls with the level";
}

// Each editor frame takes every block played since the one before, however
// many: the meter's step shows the loudest, and a single clipped block lights
// the clip light; at 32 samples and 192 kHz a frame spans a hundred blocks,
// more than the ring holds. The next frame's quieter blocks are shown again.
TEST(ProductDisplayLive, TheMeterShowsTheLoudestOfAllBlocksSinceItsLastStep)
{
    const auto levels = [](unsigned count, float rest, unsigned at, float loud) {
        std::vector<float> l(count, rest);
        l[at] = loud;
        return l;
    };
    struct Case
    {
        const char* name;
        double rate;
        unsigned block;
        float rest;
        std::vector<float> blocks;
        float loud;
        bool clips;
    };
    const Case cases[] = {
        {"the peak in the first of six blocks", 48000, 128, 0.1f, levels(6, 0.1f, 0, 0.5f), 0.5f, false},
        {"one clipped block among ten", 48000, 128, 0.1f, levels(10, 0.1f, 4, 1.25f), 1.25f, true},
        {"a clipped block among a hundred of 32 at 192 kHz", 192000, 32, 0.1f, levels(100, 0.1f, 3, 1.25f), 1.25f,
         true},
        {"the peak early in a late frame's two hundred of 32 at 192 kHz", 192000, 32, 0.05f,
         levels(200, 0.05f, 10, 0.5f), 0.5f, false},
    };
    const auto dB = [](float level) { return 20 * std::log10(level); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LiveChain chain(c.block, c.rate);
        DisplaySetup setup;
        setup.sampleRate = c.rate;
        Display d(chain.values, &chain.hub(), setup);
        chain.hub().open();
        const std::vector<float> rest(chain.latencyBlocks() + 1, c.rest);
        for (int i = 0; i < 3; ++i)
        {
            chain.playLevels(rest);
            frame(d.sketch, chain.hub());
        }
        ASSERT_NEAR(d.sketch.outputMeter->target, dB(c.rest), 0.05f);

        // The case's blocks, then the rest level until they are all through the latency.
        chain.playLevels(c.blocks);
        chain.playLevels(std::vector<float>(chain.latencyBlocks(), c.rest));
        frame(d.sketch, chain.hub());
        EXPECT_NEAR(d.sketch.outputMeter->target, dB(c.loud), 0.05f);
        if (c.clips)
            EXPECT_GT(d.sketch.outputMeter->clipLight, 0.5f) << "the clip light rises within a frame";
        else
            EXPECT_EQ(d.sketch.outputMeter->clipLight, 0.0f);

        chain.playLevels(rest);
        frame(d.sketch, chain.hub());
        EXPECT_NEAR(d.sketch.outputMeter->target, dB(c.rest), 0.05f) << "the next step starts afresh";
    }
}

TEST(ProductDisplayLive, ImpulseViewTakesTheNewKernel)
{
    LiveChain chain;
    Display d(chain.values, &chain.hub(), {kRate, 2});
    chain.hub().open();
    chain.play(-12.0f, 4);
    for (int i = 0; i < 30; ++i)
        frame(d.sketch, chain.hub());
    const std::vector<float> flat(d.sketch.impulseView->targetY.begin(), d.sketch.impulseView->targetY.end());

    chain.values[P::trebleGain] = 12;
    chain.values[P::bassGain] = -9;
    for (int i = 0; i < 40; ++i)
    {
        chain.play(-12.0f, 2);
        frame(d.sketch, chain.hub());
    }
    const std::vector<float> shaped(d.sketch.impulseView->targetY.begin(), d.sketch.impulseView->targetY.end());
    float moved = 0;
    for (size_t i = 0; i < flat.size(); ++i)
        moved = std::max(moved, std::abs(shaped[i] - flat[i]));
    EXPECT_GT(moved, 1.0f) << "the stems move when the equaliser's kernel changes";
}
} // namespace
