/*
 * Checks the path that switches between a processed signal and its unprocessed input without
 * clicks or time shifts. A request is recorded by the switch, starts a fade on the next advance,
 * and takes effect as the current state when the fade ends. The mixer stores the input through
 * processInput and blends it in processOutput, delaying it by the processing latency so that both
 * signals line up. The first switch after construction or reset jumps instead of fading, so many
 * tests run one step or block before their first request.
 */
#include "MRVBypassMixer.h"
#include "MRVCrossfaded.h"
#include "MRVDelay.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr unsigned blockSize = 512;

// A deterministic test signal: sample k of channel c.
float signal(unsigned c, long k) { return k < 0 ? 0.0f : std::sin(0.01f * float(k) + float(c)) + 0.001f * float(c); }

void fillSignal(MRVChannelBuffer<float>& buffer, long start, unsigned n, long delay = 0)
{
    // delay shifts the signal later, and positions before 0 give silence, so this also models the
    // output of an empty delay line. The index is widened to long so that those positions come out
    // negative.
    for (unsigned c = 0; c < buffer.getNumChannels(); ++c)
        for (unsigned i = 0; i < n; ++i)
            buffer.getChannel(c)[i] = signal(c, start + long(i) - delay);
}

// Starts the pending fade of a switch, returns its length in samples (0 for
// a fade that completes at once) and runs it to its end.
unsigned fadeSamples(MRVCrossfaded<float, bool>& s)
{
    // One step is needed for the recorded request to start, and the ramp length is read before the
    // fade can end. The loop bound keeps a fade that fails to end from hanging the test.
    s.advance(1);
    const unsigned length = s.mFade.isRamping() ? s.mFade.mRampLength : 0;
    for (int i = 0; i < 1000000 && s.isSwitching(); ++i)
        s.advance(64);
    return length;
}
} // namespace

TEST(Crossfaded, FadeLengthFollowsTheTime)
{
    struct Case
    {
        float ms;
        double sampleRate;
        unsigned samples;
    };
    // The length is ms * rate / 1000: 50 ms at 44100 Hz give 2205 samples.
    for (const Case c : {Case{50, 44100, 2205}, Case{50, 48000, 2400}, Case{100, 48000, 4800}, Case{0, 48000, 0}})
    {
        MRVCrossfaded<float, bool> s(64, 0, c.sampleRate);
        s.setTime(c.ms);
        s.advance(1); // the first target after construction jumps; move past it
        s.requestState(true);
        EXPECT_EQ(fadeSamples(s), c.samples) << c.ms << " ms at " << c.sampleRate;
        EXPECT_TRUE(s.getCurrentState());
        EXPECT_EQ(s.mFade.mOutput, 0.0f) << "the position returns to 0 when a fade ends";
    }
}

TEST(Crossfaded, RequestDuringAFadeStartsAfterIt)
{
    // At 1000 Hz a sample lasts one millisecond, so sample counts and times read the same.
    MRVCrossfaded<float, bool> s(64, 0, 1000.0);
    s.setTime(100); // 100 samples
    s.reset(false);
    s.advance(1);
    s.requestState(true);
    s.advance(10);
    ASSERT_TRUE(s.isSwitching());
    s.requestState(false); // back, while the first fade runs
    EXPECT_TRUE(s.mChanged);
    // Up to 200 samples, enough for the 90 left of the first fade. Stopping as soon as the switch
    // is idle leaves the recorded request waiting.
    for (int i = 0; i < 20 && s.isSwitching(); ++i)
        s.advance(10);
    EXPECT_TRUE(s.getCurrentState()) << "the running fade finished first";
    EXPECT_FALSE(s.isSwitching());
    // The waiting request starts on an advance after the first fade has ended, so there is a
    // moment of rest between the two.
    s.advance(10);
    EXPECT_TRUE(s.isSwitching()) << "then the recorded request starts";
    for (int i = 0; i < 20 && s.isSwitching(); ++i)
        s.advance(10);
    EXPECT_FALSE(s.getCurrentState());
}

TEST(Crossfaded, RequestsThatReturnToTheStateReachedStartNoFade)
{
    // Off → on fades; during it, off and then on again are requested. The fade
    // ends on "on", which is also the last request: nothing is left to do. A
    // fade from "on" to "on" would move towards "off" and jump back at its end.
    MRVCrossfaded<float, bool> s(64, 0, 1000.0);
    s.setTime(100);
    s.reset(false);
    s.advance(1);
    s.requestState(true);
    s.advance(10);
    s.requestState(false);
    s.requestState(true);
    for (int i = 0; i < 20 && s.isSwitching(); ++i)
        s.advance(10);
    ASSERT_TRUE(s.getCurrentState());
    // A leftover request would start a fade on one of these advances and move the position away
    // from 0.
    for (int i = 0; i < 5; ++i)
    {
        s.advance(10);
        EXPECT_FALSE(s.isSwitching());
        EXPECT_EQ(s.mFade.mOutput, 0.0f);
    }
    EXPECT_FALSE(s.mChanged);
}

TEST(Delay, ReadsTheBlockWrittenLatencySamplesEarlier)
{
    const unsigned latency = 700, n = 256;
    MRVDelay<float> delay(2, n, latency);
    // The line has to hold the newest block plus everything the latency reaches back over: 700 +
    // 256 = 956.
    EXPECT_EQ(delay.getCapacity(), latency + n);
    MRVChannelBuffer<float> in(2, n), out(2, n);
    // 4096 samples pass through a line of 956, so reads and writes cross its end several times.
    // Each block is written before it is read, and the first 700 outputs are silence.
    for (long start = 0; start < 4000; start += n)
    {
        fillSignal(in, start, n);
        delay.write(in, n);
        delay.read(latency, out, n);
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < n; ++i)
                ASSERT_EQ(out.getChannel(c)[i], signal(c, start + long(i) - latency)) << start << " " << i;
    }

    delay.clear();
    fillSignal(in, 0, n);
    delay.write(in, n);
    delay.read(latency, out, n);
    for (unsigned i = 0; i < n; ++i)
        ASSERT_EQ(out.getChannel(0)[i], 0.0f) << "silence for the first latency samples after clear";

    delay.fill(0.5f);
    delay.read(latency, out, n);
    EXPECT_EQ(out.getChannel(1)[7], 0.5f);
}

TEST(Delay, OneChannelReadsAndModulatedRead)
{
    MRVDelay<float> delay(1, 8, 4);
    const std::vector<float> block{1, 2, 3, 4, 5, 6, 7, 8};
    delay.writeChannel(block.data(), 8);
    std::vector<float> out(8);
    // The delay counts back from the start of the last written block: a delay of 2 gives two zeros
    // from before it, then 1 and 2. A delay of 0 gives 1 to 4.
    delay.readChannelTo(2, out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{0, 0, 1, 2, 0, 0, 0, 0}) ) << "4 samples ending 2 before the newest";
    MRVArray<float> array(4, true);
    delay.readChannel(0, array, 4);
    EXPECT_EQ(array[0], 1.0f);
    EXPECT_EQ(array[3], 4.0f);

    const std::vector<float> source{10, 11, 12, 13, 14, 15, 16, 17};
    const std::vector<float> delays{0, 1, 1.5f, 0};
    // Reads from source, not from the delay line: output i takes the element at i - delay + 2 with
    // the fraction dropped, not interpolated.
    delay.readModulated(source.data(), delays.data(), out.data(), 4, 2.0f);
    EXPECT_EQ(out[0], 12.0f); // 0 − 0 + 2
    EXPECT_EQ(out[1], 12.0f); // 1 − 1 + 2
    EXPECT_EQ(out[2], 12.0f); // trunc(2 − 1.5 + 2)
    EXPECT_EQ(out[3], 15.0f); // 3 − 0 + 2
}

TEST(BypassMixer, ConstructionShapesTheDelayAndTheFade)
{
    const double sampleRate = 48000;
    // Without latency there is nothing to line up, so no delay line is created.
    MRVBypassMixer plain(2, blockSize, 0, &sampleRate);
    EXPECT_EQ(plain.mDelay, nullptr);
    MRVBypassMixer delayed(1, blockSize, 2048, &sampleRate);
    ASSERT_NE(delayed.mDelay, nullptr);
    EXPECT_EQ(delayed.mDelay->getCapacity(), 2560u);

    // A null rate pointer falls back to 44100 Hz. The step of 20 / 44100 is one over 2205, the
    // number of samples in 50 ms.
    MRVBypassMixer defaultRate(1, blockSize, 0, nullptr);
    EXPECT_EQ(defaultRate.mSwitch.mFadeTime, 50.0f);
    EXPECT_FLOAT_EQ(defaultRate.mSwitch.mFade.mMaxStep, 20.0f / 44100.0f);
    defaultRate.mSwitch.advance(1);
    defaultRate.requestState(false);
    EXPECT_EQ(fadeSamples(defaultRate.mSwitch), 2205u) << "50 ms at 44100 Hz";

    EXPECT_TRUE(plain.mSwitch.getCurrentState()) << "a new mixer passes the processed signal";
    // Asking for the state already reached is not recorded as a change.
    plain.requestState(true);
    EXPECT_FALSE(plain.mSwitch.mChanged);
}

namespace
{
// Runs blocks through a mixer whose processed path is the input delayed by
// `latency` and scaled by `gain`, collecting the output of channel 0.
struct MixerRun
{
    unsigned latency;
    float gain;
    MRVBypassMixer mixer;
    MRVChannelBuffer<float> in{2, blockSize}, out{2, blockSize};
    long position = 0;
    std::vector<float> output, expectedDry, expectedProcessed;

    // rate is a static member, so the address passed here stays valid for as long as the mixer may
    // read it.
    MixerRun(unsigned latencyToUse, float gainToUse)
        : latency(latencyToUse), gain(gainToUse), mixer(2, blockSize, latencyToUse, &rate)
    {
    }
    static inline const double rate = 48000.0;

    void block(unsigned n)
    {
        // processInput comes first, as the mixer has to have the dry input before processOutput
        // blends it in. n must not exceed blockSize, the length of both buffers.
        fillSignal(in, position, n);
        mixer.processInput(in, n);
        fillSignal(out, position, n, latency);
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < n; ++i)
                out.getChannel(c)[i] *= gain;
        mixer.processOutput(out, n, latency);
        for (unsigned i = 0; i < n; ++i)
        {
            output.push_back(out.getChannel(0)[i]);
            // The expected values carry the same latency as the processed signal and stay index
            // for index with output, so a test can compare them by position.
            expectedDry.push_back(signal(0, position + long(i) - latency));
            expectedProcessed.push_back(gain * signal(0, position + long(i) - latency));
        }
        position += n;
    }
};
} // namespace

// With a processed path equal to the delayed dry signal, switching must not
// change a single sample: the dry path is delayed by exactly the latency.
TEST(BypassMixer, NullTestAcrossSwitchesWithLatency)
{
    // Covers no delay line, the shortest one, one shorter than a block and one of four blocks.
    for (const unsigned latency : {0u, 1u, 300u, 2048u})
    {
        MixerRun run(latency, 1.0f);
        run.block(blockSize); // past the jump window of a new switch
        for (int cycle = 0; cycle < 2; ++cycle)
        {
            run.mixer.requestState(false);
            // The block length varies from 327 to 512, so fades end at odd places within a block.
            // The 12 blocks add up to 5102 samples, more than the 2400 of a fade.
            for (int b = 0; b < 12; ++b)
                run.block(blockSize - 37 * b % 200);
            EXPECT_FALSE(run.mixer.mSwitch.getCurrentState());
            run.mixer.requestState(true);
            for (int b = 0; b < 12; ++b)
                run.block(blockSize - 53 * b % 300);
            EXPECT_TRUE(run.mixer.mSwitch.getCurrentState());
        }
        for (size_t k = 0; k < run.output.size(); ++k)
            ASSERT_NEAR(run.output[k], run.expectedDry[k], 2e-6f) << "latency " << latency << " sample " << k;
    }
}

// Against a scalar model: out = processed + t·(dry − processed) towards dry,
// and dry + t·(processed − dry) back, t the fade's per-sample position.
TEST(BypassMixer, FadesLinearlyBetweenProcessedAndDry)
{
    MixerRun run(128, 0.25f);
    run.block(blockSize);
    EXPECT_EQ(run.output.back(), run.expectedProcessed.back());

    run.mixer.requestState(false);
    std::vector<float> positions;
    const size_t start = run.output.size();
    for (int b = 0; b < 8; ++b)
    {
        run.block(blockSize);
        const auto& fade = run.mixer.mSwitch.mFade;
        // While the fade ramps, the buffer holds one position per sample; for a constant block its
        // first element stands for all of them. Once the switch has ended, the position counts as
        // 0.
        for (unsigned i = 0; i < blockSize; ++i)
            positions.push_back(run.mixer.mSwitch.isSwitching() ? fade.mBuffer[fade.isRamping() ? i : 0] : 0.0f);
    }
    unsigned ramping = 0;
    for (size_t k = 0; k < positions.size(); ++k)
    {
        const size_t at = start + k;
        const float t = positions[k];
        const float expected = run.expectedProcessed[at] + t * (run.expectedDry[at] - run.expectedProcessed[at]);
        if (t > 0.0f && t < 1.0f)
            ++ramping;
        // The fade ends inside the fifth block, at 2400 = 4 * 512 + 352. Samples after that are
        // compared with the dry signal further down.
        if (k < 2400)
        {
            ASSERT_NEAR(run.output[at], expected, 2e-6f) << k;
        }
    }
    // The last of the 2400 steps reaches exactly 1, which leaves 2399 strictly between 0 and 1.
    EXPECT_EQ(ramping, 2399u) << "a 50 ms fade at 48 kHz";
    for (size_t k = start + 2400; k < run.output.size(); ++k)
        ASSERT_NEAR(run.output[k], run.expectedDry[k], 2e-6f) << "dry after the fade";
    ASSERT_FALSE(run.mixer.mSwitch.isSwitching());
    // Compared without tolerance: after the switch the dry samples must come through unweighted.
    EXPECT_EQ(run.output.back(), run.expectedDry.back()) << "exactly dry once the switch has ended";

    run.mixer.requestState(true);
    for (int b = 0; b < 6; ++b)
        run.block(blockSize);
    EXPECT_EQ(run.output.back(), run.expectedProcessed.back()) << "processed again after the fade back";
}

TEST(BypassMixer, ZeroFadeTimeSwitchesWithinTheBlock)
{
    MixerRun run(0, 0.5f);
    // The first block uses up the jump of a new mixer, so the switch in the second block tests the
    // zero fade time itself.
    run.mixer.mSwitch.setTime(0);
    run.block(blockSize);
    run.mixer.requestState(false);
    run.block(blockSize);
    for (unsigned i = 0; i < blockSize; ++i)
        ASSERT_EQ(run.output[blockSize + i], run.expectedDry[blockSize + i]);
    run.block(blockSize);
    EXPECT_FALSE(run.mixer.mSwitch.getCurrentState());
}

TEST(BypassMixer, FirstSwitchAfterResetIsImmediate)
{
    MixerRun run(64, 0.5f);
    for (int b = 0; b < 3; ++b)
        run.block(blockSize);
    // Resetting makes the next switch jump again and empties the delay line, while the run's
    // signal position goes on.
    run.mixer.reset();
    run.mixer.requestState(false);
    run.block(blockSize);
    for (unsigned i = 0; i < blockSize; ++i)
    {
        const size_t at = 3 * blockSize + i;
        // After reset the delay line is empty: the delayed dry signal starts
        // with silence for the first latency samples.
        ASSERT_EQ(run.output[at], i < 64 ? 0.0f : run.expectedDry[at]) << i;
    }
}

TEST(BypassMixer, MonoInputFeedsEveryChannelOfTheDryPath)
{
    const double rate = 48000;
    MRVBypassMixer mixer(2, 64, 0, &rate);
    MRVChannelBuffer<float> mono(1, 64), out(2, 64);
    std::fill_n(mono.getChannel(0), 64, 0.75f);
    // Requested before any block, so this switch is the immediate one. out is never refilled and
    // starts silent, so 0.75 in both channels can only have come from the mono input.
    mixer.requestState(false);
    for (int b = 0; b < 80; ++b)
    {
        mixer.processInput(mono, 64);
        mixer.processOutput(out, 64, 0);
    }
    EXPECT_EQ(out.getChannel(0)[10], 0.75f);
    EXPECT_EQ(out.getChannel(1)[10], 0.75f);
}

TEST(BypassMixerRealtime, BlockStagesNeitherAllocateNorLock)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    // One mixer with a delay line and one without, both built before the scope opens because
    // construction allocates.
    MixerRun withDelay(300, 0.5f);
    MixerRun withoutDelay(0, 0.5f);
    MRVChannelBuffer<float> mono(1, blockSize);
    {
        mrvtest::RealtimeScope realtime;
        for (int b = 0; b < 30; ++b)
        {
            for (MixerRun* run : {&withDelay, &withoutDelay})
            {
                // Requests fall on blocks 3, 10, 17 and 24 and alternate between dry and
                // processed. The 7 blocks between them hold 3584 samples, so each fade can finish
                // before the next begins.
                if (b % 7 == 3)
                    run->mixer.requestState(b % 2 == 0);
                run->mixer.processInput(run->in, blockSize);
                run->mixer.processOutput(run->out, blockSize, run->latency);
                run->mixer.processInput(mono, blockSize); // channel adaption path
            }
        }
    }
    SUCCEED();
}
