// Cost of the whole chain as the processor runs it (the DSP host with gains,
// bypass, converters and the product chain), standard and HQ, at the common
// rates and two block sizes: in ns per stereo frame and as a real-time factor
// (processing time over audio time; 1 means the whole budget), with static
// parameters and with a tone parameter changing every block (automation: a
// curve every block, so a kernel design whenever no crossfade runs and a
// crossfade nearly always).
//
// Apart from that, the time of every block of a stretch of audio, with a tone
// setting moving or not: the worst block against the block's duration.
// And the first blocks of a chain just built and designed ahead for its values.
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "MRVPublicDSP.h"
#include "Noise.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A host with a representative tone: both shelves, air, both cuts, half the
// curve linear phase (HQ).
class Rig
{
public:
    Rig(double rate, unsigned block, bool hq, bool warmUp = true)
        : mBlock(block), mHost(mrvtest::hostConfig(block, rate), hq)
    {
        mHost.reset();
        set(ParameterIndex::bassGain, 4.5f);
        set(ParameterIndex::trebleGain, -3.0f);
        set(ParameterIndex::masterAir, 40.0f);
        set(ParameterIndex::lowCutOn, 1.0f);
        set(ParameterIndex::highCutOn, 1.0f);
        set(ParameterIndex::highCutSlope, 27.0f);
        set(ParameterIndex::linearPhase, 50.0f);
        // As the processor does when it builds the host: the chain is designed
        // for the values its first block holds.
        std::vector<float> values;
        for (const MRVAbstractDSP::ParameterSlot& slot : mHost.getActiveChain()->parameterSlots())
            values.push_back(slot.value);
        mHost.designAhead(values);
        mrvtest::Noise source(1);
        for (auto* channel : {&mInL, &mInR})
        {
            channel->resize(block);
            source.fill(channel->data(), block);
        }
        mOutL.resize(block);
        mOutR.resize(block);
        // Past the first designs, crossfades and ramps.
        if (warmUp)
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

    const MRVPublicDSP& host() const { return mHost; }

private:
    unsigned mBlock;
    MRVPublicDSP mHost;
    std::vector<float> mInL, mInR, mOutL, mOutR;
};

const std::vector<int64_t> kRates = {44100, 48000, 96000, 192000};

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

// Runs one block's work, adds its time to the run's total and keeps it when
// it is the fastest seen for that block.
template <typename Work>
void timeBlock(double& fastest, double& total, Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fastest = std::min(fastest, seconds);
    total += seconds;
}

// Times of the blocks of one stretch of audio, each the fastest of several
// runs of the same stretch, so that what the scheduler and the other tenants
// of the machine take drops out and each block's own work remains. A tone
// setting moves every 10 ms ("Bass Gain" stepping through a range, or
// "Treble Freq" gliding), or nothing moves: the worst block must stay well
// inside its duration, since a host's deadline is the block, not the average.
enum class Moving
{
    nothing,
    bassGain,
    trebleFreq
};

constexpr double kStretchSeconds = 0.5;
constexpr double kMoveSeconds = 0.01;
constexpr int kRuns = 8;

void move(Rig& rig, Moving moving, unsigned step)
{
    const float phase = float(step % 24) / 24.0f; // a cycle of 240 ms
    const float triangle = phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase;
    if (moving == Moving::bassGain)
        rig.set(ParameterIndex::bassGain, 1.5f + 6.0f * triangle);
    else if (moving == Moving::trebleFreq)
        rig.set(ParameterIndex::trebleFreq, 3000.0f * std::exp2(2.0f * triangle));
}

void blockTimes(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const unsigned block = unsigned(state.range(1));
    const bool hq = state.range(2) != 0;
    const auto moving = Moving(state.range(3));
    const unsigned count = unsigned(std::ceil(kStretchSeconds * rate / block));
    const double moveSamples = kMoveSeconds * rate;
    std::vector<double> fastest(count, INFINITY);
    for (auto _ : state)
    {
        Rig rig(rate, block, hq);
        double total = 0.0;
        unsigned step = 0;
        for (unsigned j = 0; j < count; ++j)
        {
            timeBlock(fastest[j], total, [&] {
                // A move lands in the first block that starts at or after its time.
                if (moving != Moving::nothing && double(j) * block >= double(step) * moveSamples)
                    move(rig, moving, step++);
                rig.block();
            });
        }
        state.SetIterationTime(total);
    }
    const auto worst = std::max_element(fastest.begin(), fastest.end());
    std::vector<double> sorted = fastest;
    std::sort(sorted.begin(), sorted.end());
    const double duration = block / rate;
    state.counters["block_us"] = duration * 1e6;
    state.counters["median_us"] = sorted[count / 2] * 1e6;
    state.counters["worst_us"] = *worst * 1e6;
    state.counters["worst_over_block"] = *worst / duration;
    state.counters["worst_at_ms"] = double(worst - fastest.begin()) * duration * 1e3;
    static const char* const kMoving[] = {"nothing moves", "Bass Gain moves", "Treble Freq moves"};
    state.SetLabel(std::string(hq ? "HQ" : "standard") + ", " + kMoving[int(moving)] + ", fastest of " +
                   std::to_string(state.iterations()) + " runs per block");
}
// The counters of a fresh chain's first blocks (each the fastest of its
// runs): the first block's time under firstKey, and the worst block.
void reportFreshChainBlocks(benchmark::State& state, const std::vector<double>& fastest, double duration,
                            const char* firstKey)
{
    const auto worst = std::max_element(fastest.begin(), fastest.end());
    state.counters["block_us"] = duration * 1e6;
    state.counters[firstKey] = fastest[0] * 1e6;
    state.counters["worst_us"] = *worst * 1e6;
    state.counters["worst_over_block"] = *worst / duration;
    state.counters["worst_block"] = double(worst - fastest.begin());
}

// The first blocks of a chain just built (at load, or swapped in for "HQ
// Mode") and designed ahead by the thread that built it, which take every
// setting as changed: each block's time, the fastest of several fresh chains.
void firstBlocks(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const unsigned block = unsigned(state.range(1));
    const bool hq = state.range(2) != 0;
    constexpr unsigned kBlocks = 16;
    std::vector<double> fastest(kBlocks, INFINITY);
    for (auto _ : state)
    {
        Rig rig(rate, block, hq, false);
        double total = 0.0;
        for (unsigned j = 0; j < kBlocks; ++j)
        {
            timeBlock(fastest[j], total, [&] { rig.block(); });
        }
        state.SetIterationTime(total);
    }
    reportFreshChainBlocks(state, fastest, block / rate, "first_us");
    state.SetLabel(std::string(hq ? "HQ" : "standard") + ", first " + std::to_string(kBlocks) + " blocks, fastest of " +
                   std::to_string(state.iterations()) + " chains");
}
// The blocks of a realtime "HQ Mode" swap to a chain the worker built, from
// the block that swaps it in: each block's time counted from the swap, the
// fastest of several swaps.
void swapBlocks(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const unsigned block = unsigned(state.range(1));
    const bool hq = state.range(2) != 0; // the variant swapped in
    constexpr unsigned kBlocks = 16;
    constexpr unsigned kMaxWait = 100000; // blocks; bounds the waits for the worker
    std::vector<double> fastest(kBlocks, INFINITY);
    for (auto _ : state)
    {
        Rig rig(rate, block, !hq);
        // Drops the pre-built chain, so the swap waits for a build on the worker.
        rig.set(ParameterIndex::hqMode, hq ? 0.0f : 1.0f);
        for (unsigned i = 0; i < kMaxWait && rig.host().isSwapPending(); ++i)
            rig.block();
        rig.set(ParameterIndex::hqMode, hq ? 1.0f : 0.0f);
        double total = 0.0;
        unsigned j = 0;
        for (unsigned i = 0; i < kMaxWait && j < kBlocks; ++i)
        {
            double seconds = INFINITY;
            timeBlock(seconds, total, [&] { rig.block(); });
            if (rig.host().isHQActive() == hq) // the swap happens at a block's start
            {
                fastest[j] = std::min(fastest[j], seconds);
                ++j;
            }
        }
        state.SetIterationTime(total);
    }
    reportFreshChainBlocks(state, fastest, block / rate, "swap_us");
    state.SetLabel(std::string("to ") + (hq ? "HQ" : "standard") + ", " + std::to_string(kBlocks)
                   + " blocks from the swap, fastest of " + std::to_string(state.iterations()) + " swaps");
}
} // namespace

BENCHMARK(wholeChain)
    ->ArgNames({"rate", "block", "hq", "auto"})
    ->ArgsProduct({kRates, {64, 512}, {0, 1}, {0, 1}});

BENCHMARK(blockTimes)
    ->ArgNames({"rate", "block", "hq", "moving"})
    ->ArgsProduct({kRates, {64, 512}, {0, 1}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(kRuns);

BENCHMARK(firstBlocks)
    ->ArgNames({"rate", "block", "hq"})
    ->ArgsProduct({kRates, {64, 512}, {0, 1}})
    ->UseManualTime()
    ->Iterations(kRuns);
BENCHMARK(swapBlocks)
    ->ArgNames({"rate", "block", "hq"})
    ->ArgsProduct({kRates, {64, 512}, {0, 1}})
    ->UseManualTime()
    ->Iterations(kRuns);
