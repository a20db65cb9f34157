// Cost of the whole chain as the processor runs it (the DSP host with gains,
// bypass, converters and the product chain), standard and HQ, at the common
// rates and two block sizes: in ns per stereo frame and as a real-time factor
// (processing time over audio time; 1 means the whole budget), with static
// parameters and with a tone parameter changing every block (automation: a
// curve every block, so a kernel design whenever no crossfade runs and a
// crossfade nearly always).
//
// Apart from that, the time of a block in which the FIR curve changes while no
// crossfade runs: the kernels are designed and loaded on the audio thread in
// that block. Its worst CPU time is compared with the block's duration.
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "MRVPublicDSP.h"
#include "Noise.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// A host with a representative tone: both shelves, air, both cuts, half the
// curve linear phase (HQ).
class Rig
{
public:
    Rig(double rate, unsigned block, bool hq) : mBlock(block), mHost(mrvtest::hostConfig(block, rate), hq)
    {
        mHost.reset();
        set(ParameterIndex::bassGain, 4.5f);
        set(ParameterIndex::trebleGain, -3.0f);
        set(ParameterIndex::masterAir, 40.0f);
        set(ParameterIndex::lowCutOn, 1.0f);
        set(ParameterIndex::highCutOn, 1.0f);
        set(ParameterIndex::highCutSlope, 27.0f);
        set(ParameterIndex::linearPhase, 50.0f);
        mrvtest::Noise source(1);
        for (auto* channel : {&mInL, &mInR})
        {
            channel->resize(block);
            source.fill(channel->data(), block);
        }
        mOutL.resize(block);
        mOutR.resize(block);
        // Past the first designs, crossfades and ramps.
        blocks(unsigned(std::ceil(0.3 * rate / block)));
    }

    void set(unsigned index, float value) { mHost.setParameter(index, value, false); }

    void block()
    {
        MRVChannelBuffer<float> in(2), out(2);
        in.mChannels = {mInL.data(), mInR.data()};
        out.mChannels = {mOutL.data(), mOutR.data()};
        mHost.processBlock(in, out, mBlock);
        benchmark::DoNotOptimize(mOutL.data());
    }

    void blocks(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            block();
    }

private:
    unsigned mBlock;
    MRVPublicDSP mHost;
    std::vector<float> mInL, mInR, mOutL, mOutR;
};

const std::vector<int64_t> kRates = {44100, 48000, 96000, 192000};

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void wholeChain(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const unsigned block = unsigned(state.range(1));
    const bool hq = state.range(2) != 0;
    const bool automated = state.range(3) != 0;
    Rig rig(rate, block, hq);
    unsigned i = 0;
    for (auto _ : state)
    {
        if (automated)
            rig.set(ParameterIndex::bassGain, 4.5f + 0.05f * float(i++ % 64));
        rig.block();
    }
    const double frames = double(state.iterations()) * block;
    // Rates divide by the measured CPU time; inverted, they give time per
    // stereo frame (shown with an SI prefix, "n" for ns) and processing time
    // per second of audio.
    state.counters["frame_time"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rt_factor"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::string(hq ? "HQ" : "standard") + (automated ? ", change every block" : ", static"));
}

void curveChangeBlock(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const unsigned block = unsigned(state.range(1));
    const bool hq = state.range(2) != 0;
    Rig rig(rate, block, hq);
    // Longer than a crossfade, including the linear-phase tail, so every
    // change designs at once in its own block.
    const unsigned waitBlocks = unsigned(std::ceil(0.16 * rate / block)) + 1;
    std::vector<double> cpu, wall;
    bool up = false;
    for (auto _ : state)
    {
        rig.blocks(waitBlocks);
        rig.set(ParameterIndex::bassGain, (up = !up) ? 6.0f : 3.0f);
        const double cpuStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        rig.block();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu.push_back(threadSeconds() - cpuStart);
        wall.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    // The thread's CPU time is the block's work; the wall time adds whatever
    // the scheduler took from it on a busy machine.
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    const double duration = block / rate;
    state.counters["cpu_median_us"] = cpu[cpu.size() / 2] * 1e6;
    state.counters["cpu_worst_us"] = cpu.back() * 1e6;
    state.counters["wall_median_us"] = wall[wall.size() / 2] * 1e6;
    state.counters["wall_worst_us"] = wall.back() * 1e6;
    state.counters["block_us"] = duration * 1e6;
    state.counters["cpu_worst_over_block"] = cpu.back() / duration;
    state.SetLabel(std::string(hq ? "HQ" : "standard") + ", FFT " + std::to_string(MRV0417DSP::fftSizeFor(rate, hq)));
}
} // namespace

BENCHMARK(wholeChain)
    ->ArgNames({"rate", "block", "hq", "auto"})
    ->ArgsProduct({kRates, {64, 512}, {0, 1}, {0, 1}});

BENCHMARK(curveChangeBlock)
    ->ArgNames({"rate", "block", "hq"})
    ->ArgsProduct({kRates, {64, 512}, {0, 1}})
    ->UseManualTime()
    ->Iterations(24);
