// Per-block cost of the DSP building blocks at a 512-sample block.
#include "MRVBypassMixer.h"
#include "MRVCircularBuffer.h"
#include "MRVEasingFloat.h"
#include "MeterMessaging.h"
#include "SharedMeterTypes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times one call, or one matching pair of calls, per iteration, with objects and buffers built
// beforehand. Gains and switches carry state that would settle during a run, so the ramping and
// switching rows set an extreme step or time to stay in transition, while the held row shows the
// settled cost. Results go through DoNotOptimize, since nothing else reads them.
constexpr unsigned blockSize = 512;
constexpr double sampleRate = 48000.0;

MRVAudioContext context() { return {blockSize, sampleRate, nullptr, 2}; }

void easingWhileRamping(benchmark::State& state)
{
    MRVEasingFloat<float> gain(context());
    gain.addTransform(0);
    gain.mMaxStep = 1e-7f; // a ramp that never ends during the run
    gain.setTarget(-60.0f, 0.25f);
    for (auto _ : state)
    {
        gain.advance(blockSize);
        benchmark::DoNotOptimize(gain.mOutput);
    }
}
BENCHMARK(easingWhileRamping);

void easingHeld(benchmark::State& state)
{
    MRVEasingFloat<float> gain(context());
    // No target is set afterwards, so advance has no ramp to follow; compare with
    // easingWhileRamping.
    gain.setNow(0.5f);
    for (auto _ : state)
    {
        gain.advance(blockSize);
        benchmark::DoNotOptimize(gain.mOutput);
    }
}
BENCHMARK(easingHeld);

void crossfadeEqualPowerWhileRamping(benchmark::State& state)
{
    MRVEasingFloat<float> fade(context());
    fade.mMaxStep = 1e-7f;
    fade.setTarget(1.0f, 0.25f);
    // One advance puts the fade under way. The loop itself calls none, so the fade is not moved on
    // between iterations.
    fade.advance(blockSize);
    std::vector<float> a(blockSize, 1.0f), b(blockSize, 0.5f), out(blockSize), scratch(blockSize);
    for (auto _ : state)
    {
        fade.crossfadeEqualPower(scratch.data(), a.data(), b.data(), out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(crossfadeEqualPowerWhileRamping);

void bypassMixerSwitching(benchmark::State& state)
{
    // The mixer receives the address of sampleRate, which is valid for its whole life because the
    // constant has static storage. The benchmark's argument goes in here and again to
    // processOutput with the same value.
    MRVBypassMixer mixer(2, blockSize, unsigned(state.range(0)), &sampleRate);
    mixer.mSwitch.setTime(1e6f); // keeps fading for the whole run
    MRVChannelBuffer<float> in(2, blockSize), out(2, blockSize);
    mixer.processInput(in, blockSize);
    // Requested after the long time is set, so that the change of state starts with that time.
    mixer.requestState(false);
    for (auto _ : state)
    {
        mixer.processInput(in, blockSize);
        mixer.processOutput(out, blockSize, unsigned(state.range(0)));
        benchmark::DoNotOptimize(out.getChannel(0));
    }
}
BENCHMARK(bypassMixerSwitching)->Arg(0)->Arg(2048);

void circularBufferSlidingWrite(benchmark::State& state)
{
    // 2048 + 512 = 2560 samples per channel, room for five blocks.
    MRVCircularBuffer<float> ring(2, 2048 + blockSize, true);
    MRVChannelBuffer<float> in(2, blockSize);
    for (auto _ : state)
    {
        ring.write(in.getChannels(), 0, blockSize);
        benchmark::DoNotOptimize(ring.mWritePosition);
    }
}
BENCHMARK(circularBufferSlidingWrite);

void meterPublishAndDeliver(benchmark::State& state)
{
    MeterMessaging hub(6);
    SharedMeterTypes::DataArray<double> taps(64);
    taps.size = 64;
    // The empty callback keeps a receiver's own work out of the figure.
    hub.subscribe(5, 0, [](const MeterData&) {}, taps);
    hub.open();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(hub.publish(5, 0, taps));
        // Delivering after each publish keeps messages from piling up over the run.
        hub.deliverPending();
    }
}
BENCHMARK(meterPublishAndDeliver);
} // namespace
