// The product chain: identity at default settings (null test against the input
// delayed by the reported latency), measured magnitude responses against the
// closed-form tone curves, processing modes, and real-time safety.
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "Noise.h"
#include "PeakLevels.h"
#include "SharedMeterTypes.h"
#include "RealtimeSanitizer.h"
#include "ToneReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Drives the chain block by block and compares what comes out with values computed separately:
// delayed input, closed-form curves, or a second chain. Audio tests construct a chain, call reset,
// set parameters, then repeat beginBlock, process and endBlock for each block. Stereo noise mostly
// goes through the shared run helper; tests that need a mono impulse, parameter moves or meter
// deliveries between blocks write the loop themselves. Meter tests subscribe first, open the hub,
// process audio, and read the captured variables after deliverPending has run the callbacks.
constexpr unsigned kBlock = 512;

using mrvtest::hostConfig;
using mrvtest::noise;

// Runs two channels through the chain in blocks of kBlock (the input buffers are processed in place).
void run(MRV0417DSP& chain, std::vector<float>& left, std::vector<float>& right)
{
    // The outputs have their own buffers and replace left and right at the very end, so a caller
    // that wants to compare against the input must copy it before the call. The length is taken
    // from left, so right must be at least as long.
    std::vector<float> outL(left.size()), outR(right.size());
    for (size_t s = 0; s < left.size(); s += kBlock)
    {
        // The last block may be short: 1436 samples run as 512, 512 and 412. The meter test relies
        // on this to recognise the last item.
        const unsigned n = unsigned(std::min<size_t>(kBlock, left.size() - s));
        float* in[] = {left.data() + s, right.data() + s};
        float* out[] = {outL.data() + s, outR.data() + s};
        chain.beginBlock();
        chain.process(in, out, nullptr, n, false);
        chain.endBlock();
    }
    left = outL;
    right = outR;
}

// Widens the float response to double for the shared helper. A pure delay in h changes phase and
// not magnitude, so callers need not remove the latency first.
double magnitudeDb(const std::vector<float>& h, double f, double rate)
{
    return mrvtest::magnitudeDb(std::vector<double>(h.begin(), h.end()), f, rate);
}

using mrvtest::Tone;
using mrvtest::toneDb;
} // namespace

TEST(ProductChain, FFTSizeAndLatencyFollowTheRate)
{
    // The 48000 and 48001 pairs pin the boundary: 48000 itself still belongs to the smaller size.
    // At the same rate the flag doubles the size, from 2048 to 4096 at 48000 and from 4096 to 8192
    // at 48001.
    EXPECT_EQ(MRV0417DSP::fftSizeFor(44100, false), 2048u);
    EXPECT_EQ(MRV0417DSP::fftSizeFor(48000, false), 2048u);
    EXPECT_EQ(MRV0417DSP::fftSizeFor(48000, true), 4096u);
    EXPECT_EQ(MRV0417DSP::fftSizeFor(48001, false), 4096u);
    EXPECT_EQ(MRV0417DSP::fftSizeFor(48001, true), 8192u);
    EXPECT_EQ(MRV0417DSP::fftSizeFor(192000, true), 16384u);
    EXPECT_EQ(MRV0417DSP::fftSizeFor(384000, false), 16384u);
    // The second constructor argument selects the mode: 0 adds no delay, while 1 delays by 4096
    // samples, about 42.7 ms at 96000.
    EXPECT_EQ(MRV0417DSP(hostConfig(kBlock, 96000), 0).getLatencySamples(), 0);
    EXPECT_EQ(MRV0417DSP(hostConfig(kBlock, 96000), 1).getLatencySamples(), 4096);
    // The results 0 and 1 must be exact, while the middle value 0.5 may differ by float rounding.
    EXPECT_EQ(MRV0417DSP::normalise(24, 5.0f), 0.0f);
    EXPECT_EQ(MRV0417DSP::normalise(17, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(MRV0417DSP::normalise(3, 27.0f), 0.5f);
}

// The tuple holds the sample rate and the HQ flag; four rates times two modes give eight cases.
class ProductChainNull : public ::testing::TestWithParam<std::tuple<double, bool>>
{
};

TEST_P(ProductChainNull, DefaultSettingsAreTheDelayedIdentity)
{
    const auto [rate, hq] = GetParam();
    MRV0417DSP chain(hostConfig(kBlock, rate), hq ? 1 : 0);
    chain.reset();
    const unsigned latency = unsigned(chain.getLatencySamples());
    // The extra 77 samples force a short last block. Without latency the 4173 samples make eight
    // full blocks and one of 77, so partial blocks must be passed on correctly too.
    const size_t length = latency + 8 * kBlock + 77;
    // Different seeds make the channels differ, so swapped or mixed channels would show up as an
    // error.
    std::vector<float> left = noise(length, 3), right = noise(length, 9);
    const std::vector<float> inL = left, inR = right;
    run(chain, left, right);

    double error = 0, energy = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // Before the latency has passed the output must be silent. Anything that leaks out early
        // counts towards the error but adds nothing to the reference energy.
        const float expectedL = i >= latency ? inL[i - latency] : 0.0f;
        const float expectedR = i >= latency ? inR[i - latency] : 0.0f;
        error += std::pow(double(left[i]) - expectedL, 2) + std::pow(double(right[i]) - expectedR, 2);
        energy += double(expectedL) * expectedL + double(expectedR) * expectedR;
    }
    // The limit of -120 dB is an error energy of 1e-12 of the signal's. The tiny offset keeps the
    // logarithm finite for a perfect match, which then reads as about -3000 dB.
    EXPECT_LT(10 * std::log10(error / energy + 1e-300), -120.0);
    if (!hq)
    {
        EXPECT_EQ(left, std::vector<float>(inL.begin(), inL.end())); // untouched, bit for bit
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ProductChainNull,
                         ::testing::Combine(::testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                                            ::testing::Bool()));

// The tuple holds the tone settings, the HQ flag and the "Linear Phase" value. That value must not
// affect the magnitude: the same tone is measured in HQ at 0 and at 50 against one curve.
class ProductChainResponse : public ::testing::TestWithParam<std::tuple<Tone, bool, float>>
{
};

TEST_P(ProductChainResponse, MagnitudeFollowsTheToneCurve)
{
    const auto [tone, hq, linearShare] = GetParam();
    constexpr double rate = 48000;
    // A one-channel configuration, matching the single pointers handed to process below.
    MRV0417DSP chain(hostConfig(kBlock, rate, 1), hq ? 1 : 0);
    chain.reset();
    mrvtest::applyTone(chain, tone);
    chain.setParameter(ParameterIndex::linearPhase, linearShare, false);
    // Silence first, past the equaliser's 75 ms kernel crossfade, then the impulse.
    const size_t settle = 16 * kBlock;
    // With an FFT size of 2048 this is 16 blocks, with 4096 it is 32, so the total is a whole
    // number of blocks and the loop can pass kBlock without checking for a remainder. The 8192
    // samples of silence before the impulse last about 171 ms, more than twice the crossfade.
    const size_t length = 4 * chain.getFFTSize();
    std::vector<float> h(settle + length, 0.0f);
    h[settle] = 1.0f;
    std::vector<float> out(h.size());
    for (size_t s = 0; s < h.size(); s += kBlock)
    {
        float* in[] = {h.data() + s};
        float* o[] = {out.data() + s};
        chain.beginBlock();
        chain.process(in, o, nullptr, kBlock, false);
        chain.endBlock();
    }
    // Drops the settling time so that the response starts at the impulse. The HQ latency stays in,
    // because only the magnitude is compared.
    out.erase(out.begin(), out.begin() + settle);
    for (const double f : {30.0, 100.0, 200.0, 500.0, 1000.0, 2500.0, 5000.0, 8000.0, 12000.0, 16000.0, 20000.0})
        EXPECT_NEAR(magnitudeDb(out, f, rate), toneDb(tone, f), 0.25) << "f = " << f;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ProductChainResponse,
    ::testing::Values(std::make_tuple(Tone{200, 6, 50}, false, 0.0f),
                      std::make_tuple(Tone{100, -9, 80, 4000, 4.5, 30}, false, 0.0f),
                      std::make_tuple(Tone{200, 0, 50, 5000, -6, 50}, false, 0.0f),
                      std::make_tuple(Tone{200, 0, 50, 5000, 0, 50, 100, 100}, false, 0.0f),
                      std::make_tuple(Tone{200, 0, 50, 5000, 0, 50, -100, 100}, false, 0.0f),
                      std::make_tuple(Tone{300, 8, 50, 3000, 8, 50, 50, -100}, false, 0.0f),
                      std::make_tuple(Tone{300, 5, 50, 3000, -5, 50, 0, 200}, false, 0.0f),
                      std::make_tuple(Tone{300, 8, 50, 3000, 8, 50, 60, 0}, false, 0.0f),
                      std::make_tuple(Tone{150, 6, 50, 6000, 6, 70, 40, 100}, true, 0.0f),
                      std::make_tuple(Tone{150, 6, 50, 6000, 6, 70, 40, 100}, true, 50.0f),
                      std::make_tuple(Tone{150, -6, 50, 6000, 6, 70, -40, 100}, true, 100.0f)));

TEST(ProductChain, ProcessingModesRouteChannels)
{
    // rightSilent is the expected result: in mode 1 the left channel is processed, and the right
    // one passes at unity gain unless listening mutes it.
    struct Case
    {
        float mode, listen;
        bool rightSilent;
    };
    for (const Case c : {Case{1, 1, true}, Case{1, 0, false}})
    {
        MRV0417DSP chain(hostConfig(kBlock, 48000), 1);
        chain.reset();
        chain.setParameter(ParameterIndex::processingMode, c.mode, false);
        chain.setParameter(ParameterIndex::processingModeListen, c.listen, false);
        // The gain tells the processed channel from the unprocessed one: -6 dB scales the left by
        // about 0.501, while the right must keep its level.
        chain.setParameter(ParameterIndex::masterGain, -6.0f, false);
        const unsigned latency = unsigned(chain.getLatencySamples());
        const size_t length = latency + 16 * kBlock;
        std::vector<float> left = noise(length, 5), right = noise(length, 7);
        const std::vector<float> inL = left, inR = right;
        run(chain, left, right);
        const float gain = std::pow(10.0f, -6.0f / 20.0f);
        // Starts one block after the latency. The stride of 97 shares no factor with the block
        // size, so the checks fall on varying positions within the blocks.
        for (size_t i = latency + kBlock; i < length; i += 97)
        {
            EXPECT_NEAR(left[i], gain * inL[i - latency], 2e-5) << i;
            EXPECT_NEAR(right[i], c.rightSilent ? 0.0f : inR[i - latency], 2e-5) << i;
        }
    }
}

// With the side signal muted, left and right both become the mid signal, half the sum of the
// inputs: 0.4 and 0.2 give 0.3 on both outputs.
TEST(ProductChain, MidModeMutesSideWhenListening)
{
    MRV0417DSP chain(hostConfig(kBlock, 48000), 0);
    chain.reset();
    chain.setParameter(ParameterIndex::processingMode, 3, false);
    chain.setParameter(ParameterIndex::processingModeListen, 1, false);
    const size_t length = 16 * kBlock;
    std::vector<float> left = noise(length, 5), right = noise(length, 7);
    const std::vector<float> inL = left, inR = right;
    run(chain, left, right);
    // Checking starts after 2048 samples, about 43 ms, which is sooner than the 150 ms listen
    // ramp. Settings made between reset and the first block must therefore apply without a full
    // ramp.
    for (size_t i = 4 * kBlock; i < length; i += 31)
    {
        const float mid = 0.5f * (inL[i] + inR[i]);
        EXPECT_NEAR(left[i], mid, 1e-5) << i;
        EXPECT_NEAR(right[i], mid, 1e-5) << i;
    }
}

TEST(ProductChain, BlocksAfterConstructionAllocateNothing)
{
    // Without the runtime an allocation would go unnoticed and the test would pass without proving
    // anything, so it is skipped instead.
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    for (const bool hq : {false, true})
    {
        MRV0417DSP chain(hostConfig(kBlock, 48000), hq ? 1 : 0);
        chain.reset();
        // A display listens, so the blocks publish into the meter rings, and
        // run into them full as well.
        MeterMessaging& hub = *chain.getMeterHub();
        // Subscribing, opening the hub and creating the buffers happen before the real-time scope
        // begins, so their allocations are not counted.
        hub.subscribe(5, 0, [](const MeterData&) {}, SharedMeterTypes::DataArray<double>(64));
        hub.subscribe(5, 2, [](const MeterData&) {}, SharedMeterTypes::DataPoint<bool>());
        hub.subscribe(3, 0, [](const MeterData&) {}, SharedMeterTypes::PeakLevels(2));
        hub.open();
        std::vector<float> left = noise(kBlock, 1), right = noise(kBlock, 2), outL(kBlock), outR(kBlock);
        float* in[] = {left.data(), right.data()};
        float* out[] = {outL.data(), outR.data()};
        // Lives to the end of the loop body, so the final reset is covered as well. Being declared
        // last, it is destroyed first, before the buffers and the chain release their memory.
        mrvtest::RealtimeScope realtime;
        // Nothing is delivered during the loop, so running for more blocks than the queue length
        // takes the publishing code through the full-ring path.
        for (int block = 0; block < int(MeterMessaging::queueLength) + 10; ++block)
        {
            // The settings change before every block, so the work that follows a parameter change
            // is also checked for allocations.
            chain.setParameter(ParameterIndex::trebleGain, float(block % 5), false);
            chain.setParameter(ParameterIndex::highCutOn, float(block % 2), false);
            chain.setParameter(ParameterIndex::lowCutSlope, 6.0f + float(block), false);
            chain.setParameter(ParameterIndex::processingMode, float(block % 5), false);
            chain.beginBlock();
            // Each block is one sample shorter than the one before, 512, 511, 510 and so on, so
            // varying lengths must not allocate either.
            chain.process(in, out, nullptr, kBlock - block, false);
            chain.endBlock();
        }
        chain.reset();
    }
}

// At 192 kHz in blocks of 64, with "Bass Gain" moving every 10 ms: the curves
// and kernels follow over several blocks, no block after the first spending
// more than a quarter of its duration by the nominal costs (all of one change
// in one block would take several times its duration) and none allocating;
// once the setting rests, the chain sounds as one set to the last value from
// the start.
TEST(ProductChain, ToneChangesSpreadOverBlocksAndCatchUp)
{
    constexpr double rate = 192000;
    constexpr unsigned block = 64;
    constexpr unsigned moveBlocks = 30; // 10 ms
    // 900 blocks with a move every 30 give 30 gain changes; the 1200 blocks after them leave 400
    // ms at rest.
    constexpr unsigned movingBlocks = unsigned(0.3 * rate / block);
    constexpr unsigned restingBlocks = unsigned(0.4 * rate / block);
    // In nanoseconds: 64 samples at 192 kHz last about 333 microseconds, so a block may spend
    // about 83.
    const double quarter = 0.25 * block / rate * 1e9;
    for (const bool hq : {false, true})
    {
        SCOPED_TRACE(hq ? "HQ" : "standard");
        MRV0417DSP moving(hostConfig(block, rate), hq ? 1 : 0), resting(hostConfig(block, rate), hq ? 1 : 0);
        float lastGain = 0.0f;
        // Must follow the same formula as the moves in the loop below. The last step is 29, and 29
        // % 13 is 3, so the final gain is 3.0; if the two formulas drifted apart, the chains would
        // never agree.
        for (unsigned step = 0; step * moveBlocks < movingBlocks; ++step)
            lastGain = 1.5f + 0.5f * float(step % 13);
        for (MRV0417DSP* chain : {&moving, &resting})
        {
            chain->reset();
            chain->setParameter(ParameterIndex::bassFreq, 250.0f, false);
            chain->setParameter(ParameterIndex::trebleGain, -3.0f, false);
            chain->setParameter(ParameterIndex::masterAir, 40.0f, false);
            chain->setParameter(ParameterIndex::linearPhase, 50.0f, false);
        }
        resting.setParameter(ParameterIndex::bassGain, lastGain, false);

        mrvtest::Noise source(5);
        std::vector<float> in[2] = {std::vector<float>(block), std::vector<float>(block)};
        std::vector<float> work[2] = {std::vector<float>(block), std::vector<float>(block)};
        std::vector<float> outMoving[2], outResting[2];
        for (auto* out : {outMoving, outResting})
            out[0] = out[1] = std::vector<float>(block);
        double worstDifference = 0.0, mostSpent = 0.0;
        unsigned mostSpentAt = 0, designingBlocks = 0;
        {
            // The scope closes before the expectations, because a failing one builds its message
            // on the heap.
            mrvtest::RealtimeScope realtime;
            for (unsigned b = 0; b < movingBlocks + restingBlocks; ++b)
            {
                if (b < movingBlocks && b % moveBlocks == 0)
                    moving.setParameter(ParameterIndex::bassGain, 1.5f + 0.5f * float(b / moveBlocks % 13), false);
                source.fill(in[0].data(), block);
                source.fill(in[1].data(), block);
                for (MRV0417DSP* chain : {&moving, &resting})
                {
                    std::vector<float>* out = chain == &moving ? outMoving : outResting;
                    // process takes non-const input pointers, so each chain gets its own copy and
                    // the second one still sees the same noise as the first.
                    std::copy(in[0].begin(), in[0].end(), work[0].begin());
                    std::copy(in[1].begin(), in[1].end(), work[1].begin());
                    float* i[] = {work[0].data(), work[1].data()};
                    float* o[] = {out[0].data(), out[1].data()};
                    chain->beginBlock();
                    chain->process(i, o, nullptr, block, false);
                    chain->endBlock();
                }
                // Counts blocks that end with design work still pending. A design finished within
                // the block that started it would not be counted.
                if (moving.getMinimumPhaseEQ().hasDesignWork())
                    ++designingBlocks;
                // (The first block designs everything at once.)
                if (b > 0 && moving.getWorkBudget().spent() > mostSpent)
                {
                    mostSpent = moving.getWorkBudget().spent();
                    mostSpentAt = b;
                }
                // Compares the last 300 blocks, 100 ms. They begin at block 1800, so the moving
                // chain has had 900 blocks, 300 ms, since the moves ended to finish its designs
                // and crossfades.
                if (b + 0.1 * rate / block >= movingBlocks + restingBlocks)
                    for (unsigned c = 0; c < 2; ++c)
                        for (unsigned k = 0; k < block; ++k)
                            worstDifference = std::max(worstDifference,
                                                       double(std::abs(outMoving[c][k] - outResting[c][k])));
            }
        }
        // More than 30 pending blocks for 30 changes means that the changes were, on average,
        // spread over more than one block.
        EXPECT_GT(designingBlocks, movingBlocks / moveBlocks) << "kernels designed in one block";
        EXPECT_LE(mostSpent, quarter) << "block " << mostSpentAt;
        EXPECT_LT(worstDifference, 1e-6);
    }
}

TEST(ProductChain, PublishesDisplayDataToSubscribedKeys)
{
    MRV0417DSP chain(hostConfig(kBlock, 48000), 1);
    chain.reset();
    MeterMessaging& hub = *chain.getMeterHub();
    bool hqFlag = false;
    unsigned minimumSize = 0, linearSize = 0, audioSamples = 0;
    double linearPeak = 0;
    // The cast is unchecked, so the type in the callback must match the prototype item passed as
    // the last argument for that key.
    hub.subscribe(5, 2, [&](const MeterData& d) { hqFlag = static_cast<const SharedMeterTypes::DataPoint<bool>&>(d).value; },
                  SharedMeterTypes::DataPoint<bool>());
    // The prototype also sets the size: it holds 64 points, and 64 is what must arrive, whatever
    // the kernel's own length.
    hub.subscribe(5, 0, [&](const MeterData& d) { minimumSize = static_cast<const SharedMeterTypes::DataArray<double>&>(d).size; },
                  SharedMeterTypes::DataArray<double>(64));
    hub.subscribe(5, 1, [&](const MeterData& d) {
        const auto& a = static_cast<const SharedMeterTypes::DataArray<double>&>(d);
        linearSize = a.size;
        linearPeak = a.data[32]; // the linear-phase kernel's peak sits at the centre
    }, SharedMeterTypes::DataArray<double>(64));
    hub.subscribe(3, 0, [&](const MeterData& d) {
        // Overwrites instead of adding, so after delivery it holds the count of the newest item.
        audioSamples = static_cast<const SharedMeterTypes::PeakLevels&>(d).numSamples;
    }, SharedMeterTypes::PeakLevels(2));
    hub.open();

    std::vector<float> left = noise(3 * kBlock - 100, 1), right = noise(3 * kBlock - 100, 2);
    run(chain, left, right);
    // The results are read after this call, which hands the queued items to the callbacks. Three
    // blocks were queued, and the last had 412 samples, so audioSamples must be kBlock - 100.
    hub.deliverPending();
    EXPECT_TRUE(hqFlag);
    EXPECT_EQ(minimumSize, 64u);
    EXPECT_EQ(linearSize, 64u);
    EXPECT_EQ(linearPeak, 1.0); // identity kernel at default settings
    EXPECT_EQ(audioSamples, kBlock - 100);
    EXPECT_FALSE(hub.hasOverflowed());

    // A full ring drops the item, raises the overflow flag, and processing goes on.
    for (unsigned i = 0; i < MeterMessaging::queueLength + 2; ++i)
        run(chain, left, right);
    // None of the runs above is followed by a delivery, and each adds three blocks, so the ring is
    // certain to fill.
    EXPECT_TRUE(hub.hasOverflowed());
}

// No output block is lost to the meter, however many come between two
// deliveries: at 32 samples and 192 kHz a frame brings a hundred, more than
// the ring holds; what does not fit is carried in a later item.
TEST(ProductChain, EveryOutputSampleReachesTheMeterThroughAFullRing)
{
    constexpr unsigned block = 32, blocks = 300, loudBlock = 7;
    MRV0417DSP chain(hostConfig(block, 192000), 0);
    chain.reset();
    MeterMessaging& hub = *chain.getMeterHub();
    unsigned long samples = 0;
    float peak = 0;
    hub.subscribe(3, 0, [&](const MeterData& d) {
        const auto& item = static_cast<const SharedMeterTypes::PeakLevels&>(d);
        // Counts are added up because one item can stand for several blocks once the ring has been
        // full.
        samples += item.numSamples;
        peak = std::max(peak, item.largest());
    }, SharedMeterTypes::PeakLevels(2));
    hub.open();

    std::vector<float> left = noise(block * (blocks + 1), 4), right = noise(block * (blocks + 1), 5);
    // Sample 229 of the left channel. It is negative so that the meter must report its magnitude,
    // 3.
    left[loudBlock * block + 5] = -3.0f; // the chain at its defaults passes it on
    std::vector<float> outL(block), outR(block);
    // Runs 301 blocks, one more than the constant, so that a block follows the first delivery and
    // can carry what did not fit.
    for (unsigned b = 0; b <= blocks; ++b)
    {
        if (b == blocks)
            hub.deliverPending(); // the ring's 45, then the rest folded into the next item
        float* in[] = {left.data() + b * block, right.data() + b * block};
        float* out[] = {outL.data(), outR.data()};
        chain.beginBlock();
        chain.process(in, out, nullptr, block, false);
        chain.endBlock();
    }
    hub.deliverPending();
    // 301 blocks of 32 make 9632 samples. The ring's 45 items account for 1440, and the item after
    // the delivery for the other 8192: 255 blocks that found no room plus its own.
    EXPECT_EQ(samples, (blocks + 1ul) * block);
    EXPECT_NEAR(peak, 3.0f, 1e-5f);
}

TEST(ProductChain, CutsMatchButterworthMagnitudes)
{
    // A frequency and slope of 0 stand for a cut that is off; they are never sent to the chain.
    struct Case
    {
        bool high, low;
        float highFreq, highSlope, lowFreq, lowSlope;
    };
    constexpr double rate = 48000;
    const auto butterworthDb = [](bool highPass, double order, double fc, double f) {
        return mrvtest::butterworthDb(highPass, order, fc, f, rate);
    };
    for (const Case c : {Case{true, false, 1000, 24, 0, 0}, Case{false, true, 0, 0, 200, 12},
                         Case{true, true, 8000, 48, 100, 36}})
    {
        MRV0417DSP chain(hostConfig(kBlock, rate, 1), 0);
        chain.reset();
        chain.setParameter(ParameterIndex::highCutOn, c.high ? 1.0f : 0.0f, false);
        chain.setParameter(ParameterIndex::lowCutOn, c.low ? 1.0f : 0.0f, false);
        if (c.high)
        {
            chain.setParameter(ParameterIndex::highCutFreq, c.highFreq, false);
            chain.setParameter(ParameterIndex::highCutSlope, c.highSlope, false);
        }
        if (c.low)
        {
            chain.setParameter(ParameterIndex::lowCutFreq, c.lowFreq, false);
            chain.setParameter(ParameterIndex::lowCutSlope, c.lowSlope, false);
        }
        std::vector<float> h(32 * kBlock, 0.0f), out(h.size());
        // The impulse is the very first sample, with no settling time before it, so the cuts must
        // be fully in effect from the start instead of fading in.
        h[0] = 1.0f;
        for (size_t s = 0; s < h.size(); s += kBlock)
        {
            float* in[] = {h.data() + s};
            float* o[] = {out.data() + s};
            chain.beginBlock();
            chain.process(in, o, nullptr, kBlock, false);
            chain.endBlock();
        }
        for (const double f : {50.0, 100.0, 200.0, 400.0, 1000.0, 2000.0, 4000.0, 8000.0, 12000.0})
        {
            // The cuts act one after the other, so their magnitudes multiply and their decibels
            // add. Each order contributes 6 dB per octave: a slope of 24 is order 4, and 48 is
            // order 8.
            double expected = 0;
            if (c.high)
                expected += butterworthDb(false, c.highSlope / 6.0, c.highFreq, f);
            if (c.low)
                expected += butterworthDb(true, c.lowSlope / 6.0, c.lowFreq, f);
            // Below -100 dB the response is too small for a meaningful comparison in decibels.
            if (expected < -100)
                continue;
            // The tolerance grows with the attenuation, since the same absolute error weighs more
            // in a quieter response: 0.023 dB at -3 dB, 0.1 dB at -80 dB.
            EXPECT_NEAR(magnitudeDb(out, f, rate), expected, 0.02 + 1e-3 * std::abs(expected)) << "f = " << f;
        }
    }
}
