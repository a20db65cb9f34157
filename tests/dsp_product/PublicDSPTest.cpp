// The DSP host: identity at defaults, gains, bypass, chunking of long blocks,
// the "HQ Mode" swap during playback and before it, denormal mode, and
// real-time safety of plain blocks.
#include "MRV0417DSP.h"
#include "HostConfigs.h"
#include "MRVPublicDSP.h"
#include "Noise.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned kBlock = 256;
constexpr double kRate = 48000;

using mrvtest::hostConfig;
using mrvtest::noise;

// Streams a stereo signal through the host; before each block, perBlock(blockIndex) may set parameters.
struct Stream
{
    // The channel buffers point straight into these four vectors while run() works, so a callback
    // must not resize them. Outputs have the input's length and start at zero.
    std::vector<float> inL, inR, outL, outR;

    explicit Stream(size_t length) : inL(noise(length, 11)), inR(noise(length, 12)), outL(length), outR(length) {}

    template <class PerBlock>
    void run(MRVPublicDSP& host, unsigned block, PerBlock&& perBlock)
    {
        // The last block is cut to what is left: 5137 samples in blocks of 773 give six full
        // blocks and one of 499.
        MRVChannelBuffer<float> in(2), out(2);
        for (size_t s = 0, index = 0; s < inL.size(); s += block, ++index)
        {
            // Runs before the block is processed, so a parameter set at index b can first affect
            // sample b * block.
            perBlock(index);
            const unsigned n = unsigned(std::min<size_t>(block, inL.size() - s));
            in.mChannels = {inL.data() + s, inR.data() + s};
            out.mChannels = {outL.data() + s, outR.data() + s};
            host.processBlock(in, out, n);
        }
    }
    void run(MRVPublicDSP& host, unsigned block = kBlock)
    {
        run(host, block, [](size_t) {});
    }
};

// Polls the host's ready flag about once a millisecond and gives up without an error after 5000
// tries, so the caller's assertions have to catch a build that never finishes.
void waitForBuild(const MRVPublicDSP& host)
{
    for (int i = 0; i < 5000 && !host.mUpcomingReady.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Covers the half-open range [from, to), which must not be empty: the sum is divided by its
// length.
double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}
} // namespace

TEST(PublicDSP, DefaultsPassTheInputAndLongBlocksAreChunked)
{
    // The second size, 773, exceeds the 256 samples the host is configured for. The outputs are
    // compared exactly, so the default path may not even round a sample.
    for (const unsigned hostBlock : {kBlock, 3 * kBlock + 5})
    {
        MRVPublicDSP host(hostConfig(kBlock, kRate), false);
        host.reset();
        Stream stream(20 * kBlock + 17);
        stream.run(host, hostBlock);
        EXPECT_EQ(stream.outL, stream.inL) << hostBlock;
        EXPECT_EQ(stream.outR, stream.inR) << hostBlock;
        EXPECT_EQ(host.getReportedLatency(), 0u);
    }
}

TEST(PublicDSP, HQAtConstructionRunsTheHQChainAtOnce)
{
    MRVPublicDSP host(hostConfig(kBlock, kRate), true);
    EXPECT_TRUE(host.isHQActive());
    EXPECT_FALSE(host.isSwapPending());
    // A count of 1 shows that nothing else shares ownership of the chain, and that the accessor
    // itself adds no owner.
    EXPECT_EQ(host.getActiveChain().use_count(), 1);
    // The cast is unchecked: it relies on the host's default builder making MRV0417DSP chains.
    EXPECT_TRUE(static_cast<const MRV0417DSP&>(*host.getActiveChain()).isHQ());
    host.reset();
    const unsigned latency = host.getReportedLatency();
    EXPECT_EQ(latency, 2048u);
    Stream stream(latency + 10 * kBlock);
    stream.run(host);
    for (size_t i = latency; i < stream.inL.size(); i += 13)
        ASSERT_NEAR(stream.outL[i], stream.inL[i - latency], 1e-6) << i;
}

TEST(PublicDSP, GainsAndProcessingModeRouting)
{
    MRVPublicDSP host(hostConfig(kBlock, kRate), false);
    host.reset();
    host.setParameter(ParameterIndex::preprocessInputGain, -6.0f, false);
    host.setParameter(ParameterIndex::postprocessOutputGain, 12.0f, false);
    Stream stream(40 * kBlock);
    stream.run(host);
    // The two gains add up in decibels: -6 + 12 = 6 dB, a factor of about 1.995.
    const float gain = std::pow(10.0f, 6.0f / 20.0f);
    // The first block after reset takes the targets at once.
    for (size_t i = 0; i < stream.inL.size(); i += 7)
        ASSERT_NEAR(stream.outL[i], gain * stream.inL[i], 1e-5) << i;

    // A 1-in/2-out host never passes a processing mode other than stereo.
    auto monoIn = hostConfig(kBlock, kRate);
    monoIn.numInputChannels = 1;
    MRVPublicDSP mono(monoIn, false);
    mono.setParameter(ParameterIndex::processingMode, 3.0f, false);
    EXPECT_EQ(mono.getActiveChain()->parameterSlots()[ParameterIndex::processingMode].value, 0.0f);
}

TEST(PublicDSP, MasterOffCrossfadesToTheDrySignal)
{
    MRVPublicDSP host(hostConfig(kBlock, kRate), false);
    host.reset();
    // At defaults the processed signal equals the dry one, and the crossfade could not be told
    // from doing nothing.
    host.setParameter(ParameterIndex::trebleGain, 12.0f, false); // processed differs from dry
    Stream stream(60 * kBlock);
    stream.run(host, kBlock, [&](size_t block) {
        if (block == 20)
            host.setParameter(ParameterIndex::masterOnOff, 0.0f, false);
    });
    // 50 ms = 2400 samples after the switch (plus a block) the output is dry.
    for (size_t i = 20 * kBlock + 2400 + kBlock; i < stream.inL.size(); i += 5)
        ASSERT_FLOAT_EQ(stream.outL[i], stream.inL[i]) << i;
    EXPECT_GT(std::abs(stream.outL[10 * kBlock] - stream.inL[10 * kBlock]) + rms(stream.outL, 0, 20 * kBlock), 0.0);
}

TEST(PublicDSP, HQSwapDuringPlaybackFadesSwapsOnceAndFreesTheOldChain)
{
    MRVPublicDSP host(hostConfig(kBlock, kRate), false);
    host.reset();
    host.setParameter(ParameterIndex::hqMode, 0.0f, false); // discards the pre-built HQ chain
    host.reset();                                         // waits for the worker
    // A weak pointer watches the chain without keeping it alive; a shared one would itself prevent
    // the release that is checked at the end.
    std::weak_ptr<MRVAbstractDSP> oldChain = host.getActiveChain();

    struct Receiver : KelSignals::Trackable
    {
        int count = 0;
        bool denormalsFlushed = false;
        void onLatency()
        {
            ++count;
            // 0x8000 is flush-to-zero and 0x0040 denormals-are-zero; both must be set. The
            // register belongs to the thread, so this reads the mode of whichever thread emits the
            // signal.
            denormalsFlushed = (_mm_getcsr() & 0x8040) == 0x8040;
        }
    } receiver;
    // Connected only after the resets above, so the count covers just the swap under test.
    host.latencyChanged.connect(&Receiver::onLatency, &receiver);

    const unsigned csrBefore = _mm_getcsr();
    constexpr size_t switchBlock = 20;
    Stream stream(200 * kBlock);
    // Zero stands for "not seen yet", which is unambiguous because the request comes only at block
    // 20.
    size_t swapBlock = 0;
    stream.run(host, kBlock, [&](size_t block) {
        if (block == switchBlock)
            host.setParameter(ParameterIndex::hqMode, 1.0f, false);
        if (swapBlock == 0 && host.isHQActive())
            swapBlock = block;
        // A worker faster than the 50 ms fade: the build is ready before the fade ends.
        if (block == switchBlock + 1)
            waitForBuild(host);
    });
    // Waits for the worker, so the old chain's release is finished before expired() is asked.
    host.reset();
    EXPECT_EQ(_mm_getcsr(), csrBefore);

    EXPECT_EQ(receiver.count, 1);
    EXPECT_TRUE(receiver.denormalsFlushed);
    EXPECT_TRUE(host.isHQActive());
    EXPECT_TRUE(oldChain.expired());
    EXPECT_EQ(host.getReportedLatency(), 2048u);
    // Also protects the subtraction below: with swapBlock still 0, swapBlock - 1 would wrap around
    // to a huge unsigned value.
    ASSERT_GT(swapBlock, switchBlock);

    // Silence within 50 ms (2400 samples) of the request, lasting until the swap block.
    const size_t silentFrom = switchBlock * kBlock + 2400 + kBlock;
    const size_t swapStart = (swapBlock - 1) * kBlock; // the swap happens inside the block processed before the flag is seen
    // silentFrom is 5120 + 2400 + 256 = 7776. If the flag is first seen at block 35, swapStart is
    // 34 * 256 = 8704 and 928 samples must be zero.
    for (size_t i = silentFrom; i < swapStart; ++i)
        ASSERT_EQ(stream.outL[i], 0.0f) << i;
    // The new chain fades back in: later the output is the input delayed by the HQ latency.
    for (size_t i = swapStart + 2048 + 2400 + kBlock; i < stream.inL.size(); i += 11)
        ASSERT_NEAR(stream.outL[i], stream.inL[i - 2048], 1e-6) << i;
}

TEST(PublicDSP, HQChangesWhileASwapIsPendingAreNotLost)
{
    // The requests are 1, 0, then this value: 0 repeats the previous request, 1 reverses it once
    // more. The last one must win in both cases.
    for (const float last : {0.0f, 1.0f})
    {
        MRVPublicDSP host(hostConfig(kBlock, kRate), false);
        host.reset();
        Stream stream(120 * kBlock);
        stream.run(host, kBlock, [&](size_t block) {
            if (block == 5)
                host.setParameter(ParameterIndex::hqMode, 1.0f, false);
            if (block == 6)
                host.setParameter(ParameterIndex::hqMode, 0.0f, false);
            if (block == 7)
                host.setParameter(ParameterIndex::hqMode, last, false);
            // Blocks run here much faster than real time; the pauses give the worker time to build
            // while the stream is still playing.
            if (block > 5 && block < 60 && host.isSwapPending())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        host.reset();
        EXPECT_EQ(host.isHQActive(), last == 1.0f);
        EXPECT_EQ(host.getReportedLatency(), last == 1.0f ? 2048u : 0u);
    }
}

TEST(PublicDSP, HQBeforeTheFirstBlockSwapsWithoutFade)
{
    MRVPublicDSP host(hostConfig(kBlock, kRate), false);
    host.reset();
    host.setParameter(ParameterIndex::hqMode, 1.0f, false);
    // No block has been processed yet, so the swap must have completed inside setParameter.
    EXPECT_TRUE(host.isHQActive());
    host.reset();
    Stream stream(12 * kBlock);
    stream.run(host);
    // The stream has 3072 samples, so index 3000 exists and lies past the latency; it must match
    // input sample 952.
    EXPECT_NEAR(stream.outL[3000], stream.inL[3000 - 2048], 1e-6);
    // Back to standard: the chain is built again, at once.
    host.reset();
    host.setParameter(ParameterIndex::hqMode, 0.0f, false);
    EXPECT_FALSE(host.isHQActive());
}

TEST(PublicDSP, PlainBlocksAllocateNothing)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    MRVPublicDSP host(hostConfig(kBlock, kRate), false);
    host.reset();
    Stream stream(kBlock);
    MRVChannelBuffer<float> in(2), out(2);
    in.mChannels = {stream.inL.data(), stream.inR.data()};
    out.mChannels = {stream.outL.data(), stream.outR.data()};
    // Declared last on purpose: the setup above may allocate, and at the end of the test this
    // scope closes before the buffers, stream and host are destroyed.
    mrvtest::RealtimeScope realtime;
    for (int block = 0; block < 30; ++block)
    {
        host.setParameter(ParameterIndex::preprocessInputGain, float(block % 7), false);
        // On for blocks 0 to 9, off for 10 to 19, on again for 20 to 29, so switching in both
        // directions falls inside the checked scope.
        host.setParameter(ParameterIndex::masterOnOff, float((block / 10) % 2 == 0), false);
        host.setParameter(ParameterIndex::bassGain, float(block % 4), false);
        // Lengths shrink from 256 to 227, so the block size changes each time but never exceeds
        // the configured maximum.
        host.processBlock(in, out, kBlock - unsigned(block));
    }
}
