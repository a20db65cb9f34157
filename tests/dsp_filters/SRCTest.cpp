// The sample-rate converter: its errors, pass-through, the integer and
// rational paths measured with sines (pass-band flatness, stop-band
// attenuation) and the reported latency, in both precisions.

#include "MRVSRC.h"
#include "MRVZeroChannels.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Runs the complete converter in float and double: setup, then processSrc block by block, with the
// outputs checked against known signals. For the frequency tests convertSine streams a continuous
// tone, the start-up part is cut off, and fitTone measures what remains at the expected output
// frequency. An object accepts one successful setup and keeps history between blocks, so the tests
// create a new converter for each configuration or tone. The remaining tests cover block counts,
// state clearing, allocation and silence.
template <typename F>
std::string errorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return {};
}

// The amplitude alone would miss distortion or noise at other frequencies, which shows up in the
// residual.
struct Tone
{
    double amplitude; // of the fitted sinusoid
    double residual;  // rms of what the fit leaves
};

// Least-squares fit of a sin + b cos at frequency f (Hz) over y at rate sr.
Tone fitTone(const std::vector<double>& y, double f, double sr)
{
    // Sums for the 2 x 2 normal equations. The cross term sc is needed because the tone rarely
    // spans whole cycles: 6000 outputs of 100 Hz at 96000 are 6.25 cycles.
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double w = 2.0 * std::numbers::pi * f * double(i) / sr;
        const double s = std::sin(w), c = std::cos(w);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }
    // Cramer's rule. The determinant vanishes at 0 Hz and at sr / 2, where the sine column is
    // zero, so f must lie strictly between them.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double r = 0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double w = 2.0 * std::numbers::pi * f * double(i) / sr;
        const double e = y[i] - a * std::sin(w) - b * std::cos(w);
        r += e * e;
    }
    // Combining both coefficients removes the phase, so the converter's delay does not affect the
    // amplitude. y must not be empty, as its size is a divisor.
    return {std::hypot(a, b), std::sqrt(r / double(y.size()))};
}

double toDb(double v) { return 20.0 * std::log10(v); }

// Streams a sine of frequency f through the converter in blocks and returns
// the first numOutputs outputs of channel 0 (all channels carry the same tone).
template <typename T>
std::vector<double> convertSine(MRVSRC<T>& src, double f, double sourceRate, unsigned block, unsigned numOutputs,
                                unsigned channels = 1)
{
    MRVChannelBuffer<float> in(channels, block);
    // Sized by the converter's own capacity, which includes spare room beyond the nominal output
    // count.
    MRVChannelBuffer<float> out(channels, src.mDestCapacity);
    std::vector<double> result;
    // Runs on across blocks, so the sine has no phase jump at block edges.
    unsigned long long t = 0;
    // Counts outputs and not blocks, because a fractional converter may return nothing until its
    // history is filled.
    while (result.size() < numOutputs)
    {
        for (unsigned i = 0; i < block; ++i, ++t)
            for (unsigned c = 0; c < channels; ++c)
                in.getChannel(c)[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * double(t) / sourceRate));
        unsigned produced = 0;
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void.
        EXPECT_EQ(src.processSrc(in, block, out, &produced), 0);
        // Every channel gets the same input, so the outputs must match bit for bit; a difference
        // means state leaked between channels.
        for (unsigned c = 1; c < channels; ++c)
            for (unsigned i = 0; i < produced; ++i)
                EXPECT_EQ(out.getChannel(c)[i], out.getChannel(0)[i]);
        result.insert(result.end(), out.getChannel(0), out.getChannel(0) + produced);
    }
    // The last block can overshoot, so the result is trimmed to the exact count.
    result.resize(numOutputs);
    return result;
}

template <typename T>
struct SRCTest : testing::Test
{
    // Float taps and arithmetic bound the reachable stop band.
    static constexpr double kStopBandMargin = sizeof(T) == sizeof(float) ? 40.0 : 8.0;
};
using Precisions = testing::Types<float, double>;
// Each TYPED_TEST below runs once per precision. TypeParam sets the converter's arithmetic, while
// the audio buffers stay float.
TYPED_TEST_SUITE(SRCTest, Precisions);
} // namespace

TYPED_TEST(SRCTest, SetupErrorsAndStatus)
{
    // Only one of the two length pointers may be set: the first is the source block length, the
    // second the destination length.
    const unsigned length = 512;
    MRVSRC<TypeParam> src;
    EXPECT_EQ(errorOf([&] { src.setup(&length, nullptr, 2, 0, 0, 7999.9, 48000); }), "MRVSRC: source Sr is out of bounds");
    EXPECT_EQ(errorOf([&] { src.setup(&length, nullptr, 2, 0, 0, 48000, NAN); }), "MRVSRC: dest Sr is out of bounds");
    EXPECT_FALSE(src.mSetupSuccess);

    // Both or neither length: status 1 and still not set up.
    EXPECT_EQ(src.setup(&length, &length, 2, 0, 0, 48000, 48000), 1);
    // The failing calls cover the pass-through, integer and fractional plans, as each could take
    // its own route through setup.
    EXPECT_EQ(src.setup(nullptr, nullptr, 2, 0, 0, 48000, 48000), 1);
    EXPECT_EQ(src.setup(&length, &length, 2, 0, 0, 48000, 96000), 1);
    EXPECT_EQ(src.setup(nullptr, nullptr, 2, 0, 0, 44100, 48000), 1);
    EXPECT_FALSE(src.mSetupSuccess);
    EXPECT_EQ(src.getLatency(), 0.0);

    MRVChannelBuffer<float> buffer(2, 1024);
    // An arbitrary marker value: the rejected calls must throw before they write the output count,
    // which the last check confirms.
    unsigned produced = 99;
    EXPECT_EQ(errorOf([&] { src.processSrc(buffer, 16, buffer, &produced); }), "MRVSRC: mSetupSuccess != true");

    // Earlier failures must leave the object reusable, so this first valid setup on the same
    // object succeeds.
    ASSERT_EQ(src.setup(&length, nullptr, 2, 0, 0, 48000, 48000), 0);
    EXPECT_EQ(errorOf([&] { src.setup(&length, nullptr, 2, 0, 0, 48000, 48000); }), "MRVSRC: can't call setup twice");
    // One sample above the 512 given to setup.
    EXPECT_EQ(errorOf([&] { src.processSrc(buffer, 513, buffer, &produced); }), "MRVSRC: sourceLength is too big");
    EXPECT_EQ(produced, 99u);
}

TYPED_TEST(SRCTest, EqualRatesPassThroughWithChannelAdaption)
{
    const unsigned length = 64;
    MRVSRC<TypeParam> src;
    ASSERT_EQ(src.setup(nullptr, &length, 2, 0, 0, 48000.7, 48000.2), 0); // both floor to 48000
    EXPECT_EQ(src.mPlan.mode, MRVSRCRatePlan::kPassThrough);
    EXPECT_EQ(src.getLatency(), 0.0);

    MRVChannelBuffer<float> mono(1, 64);
    // The half offset keeps every sample non-zero and exactly representable, so the copies can be
    // compared for equality.
    for (unsigned i = 0; i < 64; ++i)
        mono.getChannel(0)[i] = float(i) - 20.5f;
    MRVChannelBuffer<float> stereo(2, 64);
    unsigned produced = 0;
    // A shorter block than the maximum is allowed. The single input channel is copied to both
    // outputs.
    src.processSrc(mono, 40, stereo, &produced);
    EXPECT_EQ(produced, 40u);
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 40; ++i)
            EXPECT_EQ(stereo.getChannel(c)[i], mono.getChannel(0)[i]);

    // With more inputs than outputs, channels keep their index and the third one is dropped.
    MRVChannelBuffer<float> three(3, 64);
    zeroChannels(three, 64);
    three.getChannel(1)[0] = 7.0f;
    src.processSrc(three, 64, stereo, &produced);
    EXPECT_EQ(produced, 64u);
    EXPECT_EQ(stereo.getChannel(1)[0], 7.0f);

    src.processSrc(stereo, 64, stereo, &produced); // same buffer: nothing to copy
    EXPECT_EQ(stereo.getChannel(1)[0], 7.0f);
}

TYPED_TEST(SRCTest, RatesAndFactors)
{
    const unsigned length = 256;
    MRVSRC<TypeParam> cd, up, down;
    ASSERT_EQ(cd.setup(&length, nullptr, 1, 0, 0, 44100.7, 48000.2), 0);
    EXPECT_TRUE(cd.mPlan.fractional);
    EXPECT_EQ(cd.mPlan.L, 160u);
    EXPECT_EQ(cd.mPlan.M, 147u);
    // Half the filter length is a delay at the common rate, and dividing by M = 147 turns it into
    // output samples.
    EXPECT_DOUBLE_EQ(cd.getLatency(), (cd.mFilter.length - 1) / 2.0 / 147.0);

    ASSERT_EQ(up.setup(&length, nullptr, 1, 0, 0, 48000, 96000), 0);
    EXPECT_TRUE(up.mPlan.isIntegerUp());
    EXPECT_EQ(up.getLatency(), (up.mFilter.length - 1) / 2.0);

    ASSERT_EQ(down.setup(nullptr, &length, 1, 0, 0, 96000, 48000), 0);
    EXPECT_TRUE(down.mPlan.isIntegerDown());
    // Set up from the destination side: 256 outputs at 2:1 need 512 source samples.
    EXPECT_EQ(down.mMaxSourceLength, 512u);
    EXPECT_EQ(down.getLatency(), (down.mFilter.length - 1) / 2.0 / 2.0);

    MRVSRC<TypeParam> minimum;
    // The fifth argument selects minimum phase, which raises the preset from 132 to 144 dB and
    // reports no latency.
    ASSERT_EQ(minimum.setup(&length, nullptr, 1, 0, 1, 48000, 96000), 0);
    EXPECT_EQ(minimum.getLatency(), 0.0);
    EXPECT_EQ(minimum.mFilter.attenuation, 144.0);
}

// Integer up-sampling turns every block into ratio x block outputs from the first block
// on. The reported latency is (N - 1) / 2; the zero-stuffed history of ceil(N / R)
// source samples puts the impulse-response peak R samples later.
TYPED_TEST(SRCTest, UpByTwoCountsAndLatency)
{
    const unsigned length = 100;
    MRVSRC<TypeParam> src;
    ASSERT_EQ(src.setup(&length, nullptr, 2, 0, 0, 48000, 96000), 0);
    MRVChannelBuffer<float> in(2, 100);
    MRVChannelBuffer<float> out(2, src.mDestCapacity);
    std::vector<double> response;
    for (unsigned block = 0; block < 10; ++block)
    {
        zeroChannels(in, 100);
        // A unit impulse in the first sample makes the collected outputs the filter's impulse
        // response.
        if (block == 0)
            in.getChannel(0)[0] = in.getChannel(1)[0] = 1.0f;
        unsigned produced = 0;
        src.processSrc(in, 100, out, &produced);
        ASSERT_EQ(produced, 200u);
        // Collects channel 1, so the second channel's path is measured too; channel 0 is read
        // after the clear.
        response.insert(response.end(), out.getChannel(1), out.getChannel(1) + produced);
    }
    const auto peak = std::max_element(response.begin(), response.end()) - response.begin();
    EXPECT_EQ(src.getLatency(), (src.mFilter.length - 1) / 2.0);
    // For N = 169 the latency is 84 and the peak falls at output 86.
    EXPECT_EQ(double(peak), src.getLatency() + 2.0);

    // Clearing the state restarts from silence.
    src.clearState();
    zeroChannels(in, 100);
    unsigned produced = 0;
    src.processSrc(in, 100, out, &produced);
    // The output count is unaffected by the clear: the first block afterwards is full length
    // again.
    EXPECT_EQ(produced, 200u);
    for (unsigned i = 0; i < produced; ++i)
        ASSERT_EQ(out.getChannel(0)[i], 0.0f);
}

TYPED_TEST(SRCTest, FractionalStartsSilentUntilTheFilterIsCovered)
{
    const unsigned length = 64;
    MRVSRC<TypeParam> src;
    ASSERT_EQ(src.setup(&length, nullptr, 1, 7, 0, 44100, 48000), 0);
    MRVChannelBuffer<float> in(1, 64);
    MRVChannelBuffer<float> out(1, src.mDestCapacity);
    zeroChannels(in, 64);
    unsigned total = 0, calls = 0, produced = 0;
    // The ring starts with N / L zeros: outputs begin once L x fill exceeds N.
    do
    {
        src.processSrc(in, 64, out, &produced);
        ++calls;
        // The call limit ends the loop if output never starts, and the check on total then fails.
        total += produced;
    } while (produced == 0 && calls < 1000);
    EXPECT_GT(total, 0u);
    // The initial zeros alone cannot start the output, since N / L is rounded down: for N = 41455
    // there are 259, and 160 x 259 = 41440.
    const unsigned fill = src.mPerPhaseLength + 64 * calls;
    EXPECT_GT(160.0 * fill, double(src.mFilter.length));
}

TYPED_TEST(SRCTest, PassBandIsFlatAndStopBandAttenuated)
{
    struct Case
    {
        double source, dest;
        unsigned quality, block;
        std::vector<double> passTones;
        double stopTone;   // in the source signal
        double stopAlias;  // where what is left of it lands in the output
    };
    // The leftover frequency is the lower rate minus the tone when down-sampling, 44100 - 23000 =
    // 21100, and the source rate minus the tone when up-sampling, 48000 - 10000 = 38000. A stop
    // tone of 0 skips that check.
    const Case cases[] = {
        {48000, 96000, 0, 256, {100, 1000, 10000, 19000}, 10000, 38000},   // image of 10 kHz at 38 kHz
        {96000, 48000, 0, 256, {100, 1000, 10000, 19000}, 30000, 18000},   // 30 kHz aliases to 18 kHz
        {44100, 48000, 0, 512, {100, 1000, 10000, 18000}, 0, 0},
        {48000, 44100, 7, 512, {100, 1000, 5000, 10000}, 23000, 21100},    // 23 kHz aliases to 21.1 kHz
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.dest << " quality " << c.quality);
        const unsigned numOutputs = 6000;
        for (double f : c.passTones)
        {
            MRVSRC<TypeParam> src;
            ASSERT_EQ(src.setup(&c.block, nullptr, 2, c.quality, 0, c.source, c.dest), 0);
            // Twice the latency spans the whole filter, so the start-up transient is gone before
            // measuring; 8 more samples give some slack.
            const unsigned skip = static_cast<unsigned>(std::ceil(2.0 * src.getLatency())) + 8;
            std::vector<double> y = convertSine(src, f, c.source, c.block, skip + numOutputs, 2);
            y.erase(y.begin(), y.begin() + skip);
            const Tone tone = fitTone(y, f, c.dest);
            // A deviation of 0.01 dB is about 0.12 % in amplitude.
            EXPECT_NEAR(toDb(tone.amplitude), 0.0, 0.01) << f;
            EXPECT_LT(tone.residual, 1e-4) << f;
        }
        if (c.stopTone > 0)
        {
            MRVSRC<TypeParam> src;
            ASSERT_EQ(src.setup(&c.block, nullptr, 1, c.quality, 0, c.source, c.dest), 0);
            const unsigned skip = static_cast<unsigned>(std::ceil(2.0 * src.getLatency())) + 8;
            std::vector<double> y = convertSine(src, c.stopTone, c.source, c.block, skip + numOutputs);
            y.erase(y.begin(), y.begin() + skip);
            // At 132 dB the limit is -92 dB in float and -124 dB in double. The margin is named
            // through TestFixture because unqualified lookup does not search a dependent base
            // class.
            EXPECT_LT(toDb(fitTone(y, c.stopAlias, c.dest).amplitude), -src.mFilter.attenuation + TestFixture::kStopBandMargin);
        }
    }
}

TYPED_TEST(SRCTest, ProcessingDoesNotAllocate)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    const unsigned block = 128;
    // The four pairs take the pass-through, up, down and fractional paths in turn.
    for (const auto& [source, dest] : {std::pair{48000.0, 48000.0}, std::pair{48000.0, 96000.0},
                                       std::pair{96000.0, 48000.0}, std::pair{44100.0, 48000.0}})
    {
        MRVSRC<TypeParam> src;
        ASSERT_EQ(src.setup(&block, nullptr, 3, 7, 0, source, dest), 0);
        // Buffers and setup allocate, so they must stay outside the scopes below.
        MRVChannelBuffer<float> in(3, block), out(3, src.mDestCapacity);
        zeroChannels(in, block);
        unsigned produced = 0;
        for (int i = 0; i < 20; ++i)
        {
            mrvtest::RealtimeScope scope;
            src.processSrc(in, block, out, &produced);
        }
        // clearState gets a scope of its own, so it too is held to the no-allocation rule.
        mrvtest::RealtimeScope scope;
        src.clearState();
    }
}

TYPED_TEST(SRCTest, SilenceDetectionOutputsZerosOnceHistoryIsSilent)
{
    const unsigned block = 64;
    for (const auto& [source, dest] : {std::pair{48000.0, 96000.0}, std::pair{96000.0, 48000.0}})
    {
        MRVSRC<TypeParam> src;
        ASSERT_EQ(src.setup(&block, nullptr, 1, 7, 0, source, dest), 0);
        src.setSilenceDetection(true);
        MRVChannelBuffer<float> in(1, block), out(1, src.mDestCapacity);
        unsigned produced = 0;
        zeroChannels(in, block);
        // The impulse is the last sample of its block, so nearly all of its response must come out
        // during the silent blocks that follow.
        in.getChannel(0)[block - 1] = 1.0f;
        src.processSrc(in, block, out, &produced);

        // Zeros follow; once they cover the history the output is exactly zero.
        zeroChannels(in, block);
        bool sawNonZero = false;
        for (unsigned b = 0; b < 60; ++b)
        {
            // A stale value planted in the buffer: a call that reports output without writing the
            // zeros would leave 5 behind and fail the check.
            out.getChannel(0)[0] = 5.0f;
            src.processSrc(in, block, out, &produced);
            const bool zero = std::all_of(out.getChannel(0), out.getChannel(0) + produced, [](float v) { return v == 0.0f; });
            sawNonZero = sawNonZero || !zero;
            // By then 41 blocks x 64 = 2624 silent samples have gone in, which must exceed the
            // filter history; a longer filter would need a later block.
            if (b >= 40)
            {
                EXPECT_TRUE(zero) << b;
            }
        }
        // Guards against a detector that mutes as soon as the input is silent and so cuts off the
        // filter's tail.
        EXPECT_TRUE(sawNonZero) << "the impulse response must get through first";
    }
}
