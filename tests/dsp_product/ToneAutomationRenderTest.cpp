// One file with its tone settings automated, rendered through the DSP host
// twice in real time with every other core busy and twice offline: the same
// output, bit for bit, all four times. A tone change's curves and kernels
// spread over the following blocks by a fixed schedule of nominal costs,
// never by how fast the blocks run, so neither the machine's load nor the
// render mode can move them.
#include "HostConfigs.h"
#include "MRVPublicDSP.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace ParameterIndex;

struct RenderCase
{
    std::string name;
    double rate;
    unsigned block;
    bool hq;
};

std::ostream& operator<<(std::ostream& os, const RenderCase& c) { return os << c.name; }

constexpr double kSeconds = 0.5;

// The tone settings' automation: "Bass Gain" steps every 10 ms, "Treble
// Freq" every 15 ms, "Linear Phase" every 60 ms and "Master Mix" every 250 ms;
// or only their first values.
class Automation
{
public:
    Automation(double rate, bool moving) : mRate(rate), mMoving(moving) {}

    // Calls set(index, value) for every change due before sample end.
    template <class Set>
    void until(size_t end, Set&& set)
    {
        for (Lane& lane : mLanes)
            while ((lane.step == 0 || mMoving) && double(lane.step) * lane.every * mRate < double(end))
                set(lane.index, lane.value(lane.step++));
    }

private:
    struct Lane
    {
        unsigned index;
        double every;
        float (*value)(unsigned step);
        unsigned step = 0;
    };

    double mRate;
    bool mMoving;
    Lane mLanes[4] = {
        {bassGain, 0.010, [](unsigned k) { return 1.5f + 0.75f * float(k % 9); }},
        {trebleFreq, 0.015, [](unsigned k) { return 2000.0f * std::exp2(0.25f * float(k % 11)); }},
        {linearPhase, 0.060, [](unsigned k) { return 20.0f + 10.0f * float(k % 7); }},
        {masterMix, 0.250, [](unsigned k) { return 100.0f + 20.0f * float(k); }},
    };
};

// Interleaved stereo output of the case's file.
std::vector<float> render(const RenderCase& c, bool offline, bool moving = true)
{
    MRVPublicDSP host(mrvtest::hostConfig(c.block, c.rate), c.hq);
    host.setNonRealtime(offline);
    host.reset();
    for (const auto& [index, value] : {std::pair{bassFreq, 250.0f}, {trebleGain, -4.0f}, {masterAir, 40.0f},
                                       {lowCutOn, 1.0f}, {highCutOn, 1.0f}, {processingMode, 3.0f}})
        host.setParameter(index, value, false);

    const size_t length = size_t(kSeconds * c.rate);
    std::vector<float> in[2] = {mrvtest::noise(length, 21), mrvtest::noise(length, 22)};
    for (size_t i = 0; i < length; ++i)
        in[0][i] = 0.5f * in[0][i] + 0.25f * float(std::sin(2e-6 * double(i) * double(i)));
    std::vector<float> out[2] = {std::vector<float>(length), std::vector<float>(length)};
    MRVChannelBuffer<float> inView(2), outView(2);
    Automation automation(c.rate, moving);
    for (size_t s = 0; s < length; s += c.block)
    {
        automation.until(s + c.block, [&](unsigned index, float value) { host.setParameter(index, value, false); });
        const unsigned n = unsigned(std::min<size_t>(c.block, length - s));
        inView.mChannels = {in[0].data() + s, in[1].data() + s};
        outView.mChannels = {out[0].data() + s, out[1].data() + s};
        host.processBlock(inView, outView, n);
    }
    std::vector<float> interleaved(2 * length);
    for (size_t i = 0; i < length; ++i)
    {
        interleaved[2 * i] = out[0][i];
        interleaved[2 * i + 1] = out[1][i];
    }
    return interleaved;
}

// A real-time render on its own thread while other threads keep every core
// busy, walking through more memory than the caches hold.
std::vector<float> renderUnderLoad(const RenderCase& c)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    for (unsigned t = 0; t < threads; ++t)
        load.emplace_back([&stop, t] {
            std::vector<double> memory(1 << 19, double(t));
            for (size_t i = 0; !stop.load(std::memory_order_relaxed); i = (i + 4099) % memory.size())
                memory[i] = memory[i] * 1.0000001 + 1.0;
        });
    std::vector<float> output;
    std::thread audio([&] { output = render(c, false); });
    audio.join();
    stop = true;
    for (std::thread& thread : load)
        thread.join();
    return output;
}

class ToneAutomationRender : public ::testing::TestWithParam<RenderCase>
{
};
} // namespace

TEST_P(ToneAutomationRender, RealtimeUnderLoadAndOfflineAreBitIdentical)
{
    const RenderCase& c = GetParam();
    const std::vector<float> reference = render(c, true);
    ASSERT_NE(reference, render(c, true, false)) << "the automation must change the sound";
    const auto same = [&](const std::vector<float>& output) {
        return output.size() == reference.size()
               && std::memcmp(output.data(), reference.data(), reference.size() * sizeof(float)) == 0;
    };
    EXPECT_TRUE(same(render(c, true))) << "offline, again";
    EXPECT_TRUE(same(renderUnderLoad(c))) << "real time under load";
    EXPECT_TRUE(same(renderUnderLoad(c))) << "real time under load, again";
}

INSTANTIATE_TEST_SUITE_P(Cases, ToneAutomationRender,
                         ::testing::Values(RenderCase{"HQ_192k_b64", 192000, 64, true},
                                           RenderCase{"standard_192k_b64", 192000, 64, false},
                                           RenderCase{"HQ_96k_b512", 96000, 512, true},
                                           RenderCase{"standard_44k1_b128", 44100, 128, false}),
                         [](const ::testing::TestParamInfo<RenderCase>& info) { return info.param.name; });
