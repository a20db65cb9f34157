// The magnitude-curve FIR equaliser: identity paths, block-size independence,
// kernel crossfades, designs spread over blocks by a work budget and the curve
// resampling of setMagnitudeDbPoints.
#include "MRVFAMEQ.h"
#include "MRVWorkBudget.h"
#include "Noise.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 48000;
constexpr unsigned kMaxBlock = 512;
constexpr unsigned kFFT = 2048;

using EQ = MRVFAMEQ<double, double>;

std::unique_ptr<EQ> makeEQ(bool linearPhase, unsigned channels = 2)
{
    auto eq = std::make_unique<EQ>();
    eq->init(MRVAudioContext{kMaxBlock, kRate, nullptr, channels}, kFFT, linearPhase, 1.0);
    return eq;
}

// Runs one channel (duplicated into every channel of the buffer) through eq in
// the given block sizes, cycling; returns channel 0.
std::vector<double> run(EQ& eq, const std::vector<double>& x, const std::vector<unsigned>& sizes,
                        bool* anyTouched = nullptr)
{
    MRVChannelBuffer<double> block(2, kMaxBlock);
    std::vector<double> y(x.size());
    size_t s = 0;
    for (size_t k = 0; s < x.size(); ++k)
    {
        const unsigned n = unsigned(std::min<size_t>(sizes[k % sizes.size()], x.size() - s));
        for (unsigned c = 0; c < 2; ++c)
            std::copy_n(x.data() + s, n, block.getChannel(c));
        const bool touched = eq.processDouble(block, n);
        if (anyTouched)
            *anyTouched |= touched;
        std::copy_n(block.getChannel(0), n, y.data() + s);
        s += n;
    }
    return y;
}

// One equaliser given a work budget and one designing at once, fed the same
// blocks of 64 at 192 kHz (kernels of 8192 taps, whose design and load take
// many blocks' shares). Curves go to the budgeted one; the other gets the
// curves the test expects, in turn, each in the block in which the budgeted
// one starts a crossfade.
class SpreadAndAtOnce
{
public:
    static constexpr double kRate = 192000;
    static constexpr unsigned kBlock = 64;
    static constexpr unsigned kSize = 8192;

    explicit SpreadAndAtOnce(bool linearPhase)
    {
        for (EQ* eq : {&spread, &atOnce})
            eq->init(MRVAudioContext{kBlock, kRate, nullptr, 2}, kSize, linearPhase, 1.0);
        spread.setWorkBudget(&budget);
    }

    void expectFadeTo(const std::vector<double>& curve) { mExpected.push_back(&curve); }

    // One block through both; false when their outputs differ.
    bool block()
    {
        fill(mSpreadBuffer);
        fill(mAtOnceBuffer);
        budget.beginBlock(kBlock);
        const bool wasFading = spread.isCrossfading();
        spread.processDouble(mSpreadBuffer, kBlock);
        if (!wasFading && spread.isCrossfading())
        {
            if (crossfades == mExpected.size())
                return false;
            atOnce.setMagnitudeDb(mExpected[crossfades++]->data());
        }
        atOnce.processDouble(mAtOnceBuffer, kBlock);
        ++blocks;
        for (unsigned c = 0; c < 2; ++c)
            if (!std::equal(mSpreadBuffer.getChannel(c), mSpreadBuffer.getChannel(c) + kBlock,
                            mAtOnceBuffer.getChannel(c)))
                return false;
        return true;
    }

    EQ spread, atOnce;
    MRVWorkBudget budget{kRate, 0.15};
    unsigned blocks = 0;
    unsigned crossfades = 0;

private:
    void fill(MRVChannelBuffer<double>& buffer) const
    {
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < kBlock; ++i)
                buffer.getChannel(c)[i] = mInput[(i + 17 * blocks) % mInput.size()] * (c == 0 ? 1.0 : -0.5);
    }

    const std::vector<double> mInput = mrvtest::noise<double>(1000, 3);
    std::vector<const std::vector<double>*> mExpected;
    MRVChannelBuffer<double> mSpreadBuffer{2, kBlock}, mAtOnceBuffer{2, kBlock};
};

std::vector<double> tiltCurve(const EQ& eq, double dbPerOctave)
{
    std::vector<double> f(eq.getNumBins()), db(eq.getNumBins());
    eq.fillBinFrequencies(f.data());
    for (size_t k = 0; k < f.size(); ++k)
        db[k] = dbPerOctave * std::log2(std::max(f[k], 20.0) / 1000.0);
    return db;
}
} // namespace

TEST(FAMEQ, FlatCurvesAreIdentities)
{
    const std::vector<double> x = mrvtest::noise<double>(6000, 4);
    // Minimum phase: bit-exact and reported untouched.
    auto minimum = makeEQ(false);
    minimum->setMagnitudeDb(nullptr);
    bool touched = false;
    EXPECT_EQ(run(*minimum, x, {512, 100}, &touched), x);
    EXPECT_FALSE(touched);
    // Linear phase: the input delayed by fftSize / 2, reported touched.
    auto linear = makeEQ(true);
    touched = false;
    const std::vector<double> y = run(*linear, x, {512, 100}, &touched);
    EXPECT_TRUE(touched);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], i >= kFFT / 2 ? x[i - kFFT / 2] : 0.0, 1e-12) << i;
}

TEST(FAMEQ, OutputDoesNotDependOnTheBlockSizes)
{
    for (const bool linearPhase : {false, true})
    {
        const std::vector<double> x = mrvtest::noise<double>(9000, 7);
        std::vector<std::vector<double>> outputs;
        for (const std::vector<unsigned>& sizes :
             {std::vector<unsigned>{512}, {1, 64, 128, 200, 512}, {127, 3, 300}})
        {
            auto eq = makeEQ(linearPhase);
            eq->setMagnitudeDb(tiltCurve(*eq, 2.0).data());
            outputs.push_back(run(*eq, x, sizes));
        }
        for (size_t k = 1; k < outputs.size(); ++k)
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(outputs[k][i], outputs[0][i], 1e-12) << "phase " << linearPhase << " sample " << i;
    }
}

TEST(FAMEQ, CurveChangesCrossfadeOverTheSetTime)
{
    // Gain 0 dB → +6 dB everywhere (a flat gain is easy to follow through the fade).
    auto eq = makeEQ(false);
    std::vector<double> six(eq->getNumBins(), 6.0);
    const std::vector<double> x(20000, 0.25);
    MRVChannelBuffer<double> block(2, kMaxBlock);
    std::vector<double> y;
    for (size_t s = 0; s < x.size(); s += kMaxBlock)
    {
        if (s == 2048)
            eq->setMagnitudeDb(six.data());
        std::fill_n(block.getChannel(0), kMaxBlock, 0.25);
        std::fill_n(block.getChannel(1), kMaxBlock, 0.25);
        eq->processDouble(block, kMaxBlock);
        y.insert(y.end(), block.getChannel(0), block.getChannel(0) + kMaxBlock);
        if (s == 2048)
        {
            EXPECT_TRUE(eq->isCrossfading());
        }
    }
    const double target = 0.25 * std::pow(10.0, 6.0 / 20.0);
    EXPECT_NEAR(y[2000], 0.25, 1e-9);
    EXPECT_GT(y[2048 + 1800], 0.26); // half way through the 75 ms (3600 samples)
    EXPECT_LT(y[2048 + 1800], target - 0.01);
    EXPECT_NEAR(y[2048 + 3600 + 2048], target, 2e-3);
    EXPECT_FALSE(eq->isCrossfading());

    // With no crossfade time the switch completes within one block.
    eq->setCrossfadeTime(0.0);
    eq->setMagnitudeDb(nullptr);
    eq->processDouble(block, kMaxBlock);
    EXPECT_FALSE(eq->isCrossfading());
}

TEST(FAMEQ, CurvesArrivingDuringACrossfadeWaitAndOnlyTheLastIsDesigned)
{
    auto eq = makeEQ(false);
    MRVChannelBuffer<double> block(2, kMaxBlock);
    eq->processDouble(block, kMaxBlock); // first block: identity, no fade
    const std::vector<double> a = tiltCurve(*eq, 1.0), b = tiltCurve(*eq, -2.0), c = tiltCurve(*eq, 3.0);
    eq->setMagnitudeDb(a.data());
    std::vector<double> designedA(eq->getKernel(), eq->getKernel() + kFFT);
    eq->processDouble(block, kMaxBlock);
    ASSERT_TRUE(eq->isCrossfading());
    eq->setMagnitudeDb(b.data());
    eq->setMagnitudeDb(c.data());
    EXPECT_EQ(std::vector<double>(eq->getKernel(), eq->getKernel() + kFFT), designedA); // nothing designed yet
    while (eq->isCrossfading())
        eq->processDouble(block, kMaxBlock);
    eq->processDouble(block, kMaxBlock);
    auto reference = makeEQ(false);
    reference->setMagnitudeDb(c.data());
    EXPECT_EQ(std::vector<double>(eq->getKernel(), eq->getKernel() + kFFT),
              std::vector<double>(reference->getKernel(), reference->getKernel() + kFFT));
}

// A curve given to the budgeted equaliser starts its crossfade several blocks
// later; given to the other in that block, it sounds the same from then on,
// bit for bit: the same kernel, in a slot as fresh. A curve arriving while the
// first is designed waits for it and for its crossfade, as one arriving during
// a crossfade does. A reset completes a design at once.
TEST(FAMEQ, ASpreadDesignIsTheAtOnceDesignSomeBlocksLater)
{
    for (const bool linearPhase : {false, true})
    {
        SCOPED_TRACE(linearPhase ? "linear phase" : "minimum phase");
        SpreadAndAtOnce eqs(linearPhase);
        const std::vector<double> first = tiltCurve(eqs.spread, 1.5), second = tiltCurve(eqs.spread, -2.0);
        ASSERT_TRUE(eqs.block());
        eqs.spread.setMagnitudeDb(first.data());
        eqs.expectFadeTo(first);
        ASSERT_TRUE(eqs.block());
        EXPECT_FALSE(eqs.spread.isCrossfading()) << "designed in one block";
        eqs.spread.setMagnitudeDb(second.data());
        eqs.expectFadeTo(second);
        unsigned firstFade = 0;
        while (eqs.crossfades < 2 && eqs.blocks < 2000)
        {
            ASSERT_TRUE(eqs.block()) << "block " << eqs.blocks;
            if (eqs.crossfades == 1 && firstFade == 0)
                firstFade = eqs.blocks;
        }
        ASSERT_EQ(eqs.crossfades, 2u);
        EXPECT_GT(firstFade, 4u);
        EXPECT_LT(firstFade, 60u);
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(eqs.block()) << "block " << eqs.blocks;
        EXPECT_EQ(std::vector<double>(eqs.spread.getKernel(), eqs.spread.getKernel() + SpreadAndAtOnce::kSize),
                  std::vector<double>(eqs.atOnce.getKernel(), eqs.atOnce.getKernel() + SpreadAndAtOnce::kSize));

        // Mid-design: a reset designs, loads and switches at once.
        eqs.spread.setMagnitudeDb(first.data());
        ASSERT_TRUE(eqs.block());
        ASSERT_TRUE(eqs.spread.hasDesignWork());
        eqs.spread.reset();
        EXPECT_FALSE(eqs.spread.hasDesignWork());
        EXPECT_FALSE(eqs.spread.isCrossfading());
        eqs.atOnce.setMagnitudeDb(first.data());
        eqs.atOnce.reset();
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(eqs.block()) << "after the reset, block " << eqs.blocks;
    }
}

TEST(FAMEQ, PointCurvesInterpolateInLogFrequency)
{
    // A single-channel equaliser with fftSize 512: 256 bins, the last at Nyquist.
    EQ eq;
    eq.init(MRVAudioContext{kMaxBlock, kRate, nullptr, 1}, 512, true, 1.0);
    std::vector<double> f{100.0, 1000.0, 90000.0}, db{-6.0, 6.0, 0.0};
    eq.setMagnitudeDbPoints(f.data(), db.data(), 3);
    EXPECT_EQ(f[2], kRate / 2); // clipped in place
    // Compare against a design from the bin values computed here.
    std::vector<double> bins(256);
    for (unsigned i = 0; i < 256; ++i)
    {
        const double fi = std::max(1.0, i / 255.0 * kRate / 2);
        if (fi <= 100)
            bins[i] = -6;
        else if (fi <= 1000)
            bins[i] = -6 + 12 * std::log(fi / 100) / std::log(10.0);
        else
            bins[i] = 6 - 6 * std::log(fi / 1000) / std::log(kRate / 2 / 1000);
    }
    EQ reference;
    reference.init(MRVAudioContext{kMaxBlock, kRate, nullptr, 1}, 512, true, 1.0);
    reference.setMagnitudeDb(bins.data());
    for (unsigned k = 0; k < 512; ++k)
        ASSERT_NEAR(eq.getKernel()[k], reference.getKernel()[k], 1e-12) << k;
}

TEST(FAMEQ, ProcessingAndDesignAllocateNothing)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    auto eq = makeEQ(true);
    MRVChannelBuffer<double> block(2, kMaxBlock);
    const std::vector<double> tilt = tiltCurve(*eq, 1.5);
    mrvtest::RealtimeScope realtime;
    for (int i = 0; i < 20; ++i)
    {
        if (i % 6 == 1)
            eq->setMagnitudeDb(tilt.data());
        if (i % 6 == 4)
            eq->setMagnitudeDb(nullptr);
        eq->processDouble(block, kMaxBlock - unsigned(i));
    }
    eq->reset();
}
