// Parameter changes during playback never click, and their ramps last as long
// as stated. Every continuous parameter (and every smoothed switch) is swept
// during a sine, through the product chain or through the DSP host.
//
// The click bound comes from fixed-setting reference runs and the ramp times:
// while a change is smoothed, the output is a blend of outputs at settings the
// sweep visits (or one of them times a moving gain), so one sample step is at
// most the largest step of those references plus the blend weight's (or the
// gain's) change per sample times the amplitudes it moves between. A cubic
// ease from rest moves at most 1.5 times its mean rate (the square roots of the
// equaliser's crossfade at most sqrt(3)); a retarget that keeps the running
// slope can add to that, so the bound allows 3 times the mean rate. Each case
// also shows that the bound would catch a click: switching between the same
// references abruptly, at the sweep's change points, breaks it clearly.
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "MRVPublicDSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000;
constexpr unsigned kBlock = 512;
constexpr size_t kPreroll = 24;      // blocks at the first value before anything moves
constexpr size_t kSweepBlocks = 72;  // blocks while the parameter moves
constexpr size_t kTail = 40;         // blocks after the last change
constexpr size_t kLength = (kPreroll + kSweepBlocks + kTail) * kBlock;
constexpr size_t kMeasureFrom = (kPreroll - 4) * kBlock; // past the sine's onset transient
constexpr double kEase = 3.0;        // peak rate of a smoothed change over its mean rate, with retargets
constexpr double kAmplitude = 0.25;

enum class Via { chain, chainHQ, host };

// How the output follows a change of the parameter.
enum class Ramp
{
    crossfade,   // between two outputs, full swing in ms
    linearGain,  // a gain smoother: one unit of linear gain in ms
    decibelGain  // a decibel smoother of the host: 12 dB in ms
};

struct SweepCase
{
    std::string name;
    unsigned index;
    float lo, hi;
    bool logScale;
    bool toggle;
    Via via;
    double sineHz;
    Ramp ramp;
    double ms;
    std::vector<std::pair<unsigned, float>> context; // fixed settings around the swept parameter
    // Settings the output may pass through besides the swept values (empty: none).
    std::vector<std::pair<unsigned, float>> alsoReached = {};
    std::vector<float> choices = {}; // the values of a choice parameter, in place of a range
    double settleMs = 0;            // the ramp time of a jump from the first to the last value, when not ms
};

std::ostream& operator<<(std::ostream& os, const SweepCase& c) { return os << c.name; }

using mrvtest::hostConfig;

// One stereo output per run: the chain (standard or HQ) or the whole host.
class Target
{
public:
    explicit Target(Via via)
    {
        if (via == Via::host)
        {
            mHost = std::make_unique<MRVPublicDSP>(hostConfig(kBlock, kRate), false);
            mHost->reset();
        }
        else
        {
            mChain = std::make_unique<MRV0417DSP>(hostConfig(kBlock, kRate), via == Via::chainHQ ? 1u : 0u);
            mChain->reset();
        }
    }

    void set(unsigned index, float value)
    {
        if (mHost)
            mHost->setParameter(index, value, false);
        else
            mChain->setParameter(index, value, false);
    }

    void process(const float* inL, const float* inR, float* outL, float* outR, unsigned n)
    {
        std::copy_n(inL, n, mScratchL.data());
        std::copy_n(inR, n, mScratchR.data());
        if (mHost)
        {
            MRVChannelBuffer<float> in(2), out(2);
            in.mChannels = {mScratchL.data(), mScratchR.data()};
            out.mChannels = {outL, outR};
            mHost->processBlock(in, out, n);
            return;
        }
        float* in[] = {mScratchL.data(), mScratchR.data()};
        float* out[] = {outL, outR};
        mChain->beginBlock();
        mChain->process(in, out, nullptr, n, false);
        mChain->endBlock();
    }

    unsigned latency() const
    {
        return mHost ? mHost->getReportedLatency() : unsigned(std::max(mChain->getLatencySamples(), 0));
    }

private:
    std::unique_ptr<MRV0417DSP> mChain;
    std::unique_ptr<MRVPublicDSP> mHost;
    std::vector<float> mScratchL = std::vector<float>(kBlock), mScratchR = std::vector<float>(kBlock);
};

struct Stereo
{
    std::vector<float> left, right;
};

Stereo sine(double hz)
{
    Stereo s{std::vector<float>(kLength), std::vector<float>(kLength)};
    const double w = 2.0 * std::numbers::pi * hz / kRate;
    for (size_t i = 0; i < kLength; ++i)
    {
        s.left[i] = float(kAmplitude * std::sin(w * double(i)));
        s.right[i] = float(0.8 * kAmplitude * std::sin(w * double(i) + 1.0));
    }
    return s;
}

// Runs the case's input with the swept parameter at valueOfBlock(block) in every block.
template <class ValueOfBlock>
Stereo run(const SweepCase& c, const Stereo& in, ValueOfBlock&& valueOfBlock,
           const std::vector<std::pair<unsigned, float>>& extra = {})
{
    Target target(c.via);
    for (const auto& [index, value] : c.context)
        target.set(index, value);
    for (const auto& [index, value] : extra)
        target.set(index, value);
    Stereo out{std::vector<float>(kLength), std::vector<float>(kLength)};
    float last = std::nanf("");
    for (size_t b = 0; b * kBlock < kLength; ++b)
    {
        const float v = valueOfBlock(b);
        if (!(v == last))
            target.set(c.index, v);
        last = v;
        const size_t s = b * kBlock;
        target.process(in.left.data() + s, in.right.data() + s, out.left.data() + s, out.right.data() + s, kBlock);
    }
    return out;
}

double maxStep(const Stereo& y, size_t from = kMeasureFrom, size_t to = kLength)
{
    double step = 0;
    for (const auto* ch : {&y.left, &y.right})
        for (size_t i = from + 1; i < to; ++i)
            step = std::max(step, double(std::abs((*ch)[i] - (*ch)[i - 1])));
    return step;
}

double maxAbs(const Stereo& y)
{
    double peak = 0;
    for (const auto* ch : {&y.left, &y.right})
        for (size_t i = kMeasureFrom; i < kLength; ++i)
            peak = std::max(peak, double(std::abs((*ch)[i])));
    return peak;
}

std::vector<float> sweepValues(const SweepCase& c)
{
    if (!c.choices.empty())
        return c.choices;
    if (c.toggle)
        return {c.lo, c.hi};
    std::vector<float> v;
    constexpr int steps = 6;
    for (int i = 0; i <= steps; ++i)
    {
        const double t = double(i) / steps;
        v.push_back(float(c.logScale ? c.lo * std::pow(double(c.hi) / c.lo, t) : c.lo + (c.hi - c.lo) * t));
    }
    return v;
}

// Two movements: a triangle through the values, one step per block, and jumps
// between the ends every third block (shorter than every ramp, so changes
// arrive while earlier ones are still being smoothed).
size_t triangleIndex(size_t b, size_t count)
{
    if (b < kPreroll || b >= kPreroll + kSweepBlocks)
        return 0;
    const size_t period = 2 * (count - 1);
    const size_t p = (b - kPreroll + 1) % period;
    return p < count ? p : period - p;
}

size_t jumpIndex(size_t b, size_t count)
{
    if (b < kPreroll || b >= kPreroll + kSweepBlocks)
        return 0;
    return ((b - kPreroll) / 3) % 2 == 0 ? count - 1 : 0;
}

double linearGain(float db) { return std::pow(10.0, double(db) / 20.0); }

class ParameterSweep : public ::testing::TestWithParam<SweepCase>
{
};
} // namespace

TEST_P(ParameterSweep, NoStepBeyondTheRampAndTheRampTimeHolds)
{
    const SweepCase& c = GetParam();
    const Stereo in = sine(c.sineHz);
    const std::vector<float> values = sweepValues(c);

    std::vector<Stereo> refs;
    double refStep = 0, refPeak = 0, unityPeak = 0;
    for (const float v : values)
    {
        refs.push_back(run(c, in, [&](size_t) { return v; }));
        refStep = std::max(refStep, maxStep(refs.back()));
        refPeak = std::max(refPeak, maxAbs(refs.back()));
        if (c.ramp == Ramp::linearGain)
            unityPeak = std::max(unityPeak, maxAbs(refs.back()) / linearGain(v));
    }
    if (!c.alsoReached.empty())
    {
        const Stereo reached = run(c, in, [&](size_t) { return values[values.size() / 2]; }, c.alsoReached);
        refStep = std::max(refStep, maxStep(reached));
        refPeak = std::max(refPeak, maxAbs(reached));
    }

    // The ramp's contribution to one sample step.
    const double meanRate = 1000.0 / c.ms / kRate; // weight (or gain unit, or 12 dB) per sample
    double rampStep = 0;
    switch (c.ramp)
    {
    case Ramp::crossfade: rampStep = kEase * meanRate * 2.0 * refPeak; break;
    case Ramp::linearGain: rampStep = kEase * meanRate * unityPeak; break;
    case Ramp::decibelGain: rampStep = kEase * 12.0 * meanRate * std::log(10.0) / 20.0 * refPeak; break;
    }
    const double bound = 1.02 * refStep + rampStep + 1e-6;

    for (const auto index : {triangleIndex, jumpIndex})
    {
        const Stereo swept = run(c, in, [&](size_t b) { return values[index(b, values.size())]; });
        EXPECT_LE(maxStep(swept), bound) << (index == triangleIndex ? "triangle" : "jumps")
                                         << ", reference step " << refStep << ", ramp " << rampStep;

        // The same changes without smoothing would be caught.
        Stereo hard{std::vector<float>(kLength), std::vector<float>(kLength)};
        for (size_t i = 0; i < kLength; ++i)
        {
            const Stereo& r = refs[index(i / kBlock, values.size())];
            hard.left[i] = r.left[i];
            hard.right[i] = r.right[i];
        }
        // (Not where the bound also covers settings outside the sweep: their
        // level hides the sweep's own jumps.)
        if (c.alsoReached.empty())
        {
            EXPECT_GT(maxStep(hard), 1.5 * bound) << "the case cannot tell a click from a ramp";
        }
    }

    // Ramp time: one jump from the lowest to the highest value; the output
    // settles on the high reference within 1 % of the distance between the ends.
    const size_t jumpBlock = kPreroll;
    const Stereo jumped = run(c, in, [&](size_t b) { return b < jumpBlock ? values.front() : values.back(); });
    const Stereo& low = refs.front();
    const Stereo& high = refs.back();
    double distance = 0;
    for (size_t i = kMeasureFrom; i < kLength; ++i)
        distance = std::max({distance, double(std::abs(high.left[i] - low.left[i])),
                             double(std::abs(high.right[i] - low.right[i]))});
    ASSERT_GT(distance, 0.05 * refPeak) << "the ends must sound different";
    size_t lastOff = jumpBlock * kBlock;
    for (size_t i = jumpBlock * kBlock; i < kLength; ++i)
        if (std::abs(jumped.left[i] - high.left[i]) > 0.01 * distance
            || std::abs(jumped.right[i] - high.right[i]) > 0.01 * distance)
            lastOff = i;
    ASSERT_LT(lastOff + kBlock, kLength) << "never settled";

    double expectedMs = c.settleMs > 0 ? c.settleMs : c.ms;
    if (c.ramp == Ramp::linearGain)
        expectedMs = c.ms * std::max(0.25, std::abs(linearGain(values.back()) - linearGain(values.front())));
    if (c.ramp == Ramp::decibelGain)
        expectedMs = c.ms * std::max(0.25, double(values.back() - values.front()) / 12.0);
    Target probe(c.via);
    const double latencyMs = 1000.0 * probe.latency() / kRate;
    const double settledMs = 1000.0 * double(lastOff - jumpBlock * kBlock) / kRate;
    EXPECT_GE(settledMs, 0.75 * expectedMs + latencyMs);
    EXPECT_LE(settledMs, expectedMs + latencyMs + 1000.0 * 2 * kBlock / kRate);
}

// Sine frequencies sit where the parameter is clearly audible; the context
// makes the swept parameter matter (a shelf with gain, a cut switched on).
INSTANTIATE_TEST_SUITE_P(
    Parameters, ParameterSweep,
    ::testing::Values(
        SweepCase{"LowCutFreq", ParameterIndex::lowCutFreq, 10, 20000, true, false, Via::chain, 300, Ramp::crossfade, 150,
                  {{ParameterIndex::lowCutOn, 1}}},
        SweepCase{"LowCutSlope", ParameterIndex::lowCutSlope, 6, 48, false, false, Via::chain, 150, Ramp::crossfade, 150,
                  {{ParameterIndex::lowCutOn, 1}, {ParameterIndex::lowCutFreq, 200}}},
        SweepCase{"LowCutOnOff", ParameterIndex::lowCutOn, 0, 1, false, true, Via::chain, 300, Ramp::crossfade, 150,
                  {{ParameterIndex::lowCutFreq, 1000}}},
        SweepCase{"BassFreq", ParameterIndex::bassFreq, 20, 2000, true, false, Via::chain, 150, Ramp::crossfade, 75,
                  {{ParameterIndex::bassGain, 12}}},
        SweepCase{"BassGain", ParameterIndex::bassGain, -15, 15, false, false, Via::chain, 100, Ramp::crossfade, 75, {}},
        SweepCase{"BassSlope", ParameterIndex::bassSlope, 0, 100, false, false, Via::chain, 300, Ramp::crossfade, 75,
                  {{ParameterIndex::bassGain, 12}}},
        SweepCase{"BassOnOff", ParameterIndex::bassOn, 0, 1, false, true, Via::chain, 100, Ramp::crossfade, 75,
                  {{ParameterIndex::bassGain, 12}}},
        SweepCase{"TrebleFreq", ParameterIndex::trebleFreq, 200, 20000, true, false, Via::chain, 1000, Ramp::crossfade, 75,
                  {{ParameterIndex::trebleGain, 12}}},
        SweepCase{"TrebleGain", ParameterIndex::trebleGain, -15, 15, false, false, Via::chain, 1000, Ramp::crossfade, 75,
                  {{ParameterIndex::trebleFreq, 500}}},
        SweepCase{"TrebleSlope", ParameterIndex::trebleSlope, 0, 100, false, false, Via::chain, 500, Ramp::crossfade, 75,
                  {{ParameterIndex::trebleFreq, 1000}, {ParameterIndex::trebleGain, 12}}},
        SweepCase{"TrebleOnOff", ParameterIndex::trebleOn, 0, 1, false, true, Via::chain, 1000, Ramp::crossfade, 75,
                  {{ParameterIndex::trebleFreq, 500}, {ParameterIndex::trebleGain, 12}}},
        SweepCase{"HighCutFreq", ParameterIndex::highCutFreq, 10, 24000, true, false, Via::chain, 1000, Ramp::crossfade,
                  150, {{ParameterIndex::highCutOn, 1}}},
        SweepCase{"HighCutSlope", ParameterIndex::highCutSlope, 6, 48, false, false, Via::chain, 1500, Ramp::crossfade,
                  150, {{ParameterIndex::highCutOn, 1}, {ParameterIndex::highCutFreq, 1000}}},
        SweepCase{"HighCutOnOff", ParameterIndex::highCutOn, 0, 1, false, true, Via::chain, 1000, Ramp::crossfade, 150,
                  {{ParameterIndex::highCutFreq, 300}}},
        SweepCase{"MasterAir", ParameterIndex::masterAir, -100, 100, false, false, Via::chain, 100, Ramp::crossfade, 75,
                  {{ParameterIndex::masterMix, 200}}},
        SweepCase{"MasterMix", ParameterIndex::masterMix, -200, 200, false, false, Via::chain, 100, Ramp::crossfade, 75,
                  {{ParameterIndex::bassGain, 12}, {ParameterIndex::trebleGain, 6}, {ParameterIndex::masterAir, 50}}},
        // Processing modes: the channel switches (50 ms) and the mid/side
        // matrix's two-stage fade (each half of its 100 ms) move together, at
        // most a full swing per 25 ms; the matrix takes 100 ms in all.
        SweepCase{"ProcessingMode", ParameterIndex::processingMode, 0, 4, false, false, Via::chain, 300, Ramp::crossfade,
                  25, {{ParameterIndex::bassGain, 12}}, {}, {0, 1, 2, 3, 4}, 100},
        // Listen mutes the unprocessed channel through its 150 ms gain.
        SweepCase{"ListenInMidMode", ParameterIndex::processingModeListen, 0, 1, false, true, Via::chain, 300,
                  Ramp::crossfade, 150, {{ParameterIndex::processingMode, 3}, {ParameterIndex::bassGain, 12}}},
        SweepCase{"ListenInLeftMode", ParameterIndex::processingModeListen, 0, 1, false, true, Via::chain, 300,
                  Ramp::crossfade, 150, {{ParameterIndex::processingMode, 1}, {ParameterIndex::bassGain, 12}}},
        SweepCase{"MasterGain", ParameterIndex::masterGain, -96, 12, false, false, Via::chain, 100, Ramp::linearGain, 150,
                  {}},
        SweepCase{"HQBassGain", ParameterIndex::bassGain, -15, 15, false, false, Via::chainHQ, 100, Ramp::crossfade, 75,
                  {{ParameterIndex::linearPhase, 50}}},
        // The two equalisers crossfade independently, and the linear-phase one
        // ends its crossfade half an FFT later, so while "Linear Phase" moves
        // they can hold shares of different settings: up to the whole curve
        // twice over in dB, as "Master Mix" 200 gives it.
        SweepCase{"HQLinearPhase", ParameterIndex::linearPhase, 0, 100, false, false, Via::chainHQ, 300, Ramp::crossfade,
                  75, {{ParameterIndex::bassGain, 12}, {ParameterIndex::bassFreq, 300}}, {{ParameterIndex::masterMix, 200}}},
        SweepCase{"HostMasterMix", ParameterIndex::masterMix, -200, 200, false, false, Via::host, 100, Ramp::crossfade, 75,
                  {{ParameterIndex::bassGain, 12}}},
        SweepCase{"HostMasterGain", ParameterIndex::masterGain, -96, 12, false, false, Via::host, 100, Ramp::linearGain,
                  150, {}},
        SweepCase{"HostInputGain", ParameterIndex::preprocessInputGain, -30, 30, false, false, Via::host, 100, Ramp::decibelGain, 50,
                  {}},
        SweepCase{"HostOutputGain", ParameterIndex::postprocessOutputGain, -30, 30, false, false, Via::host, 100, Ramp::decibelGain,
                  50, {}},
        SweepCase{"HostMasterOnOff", ParameterIndex::masterOnOff, 0, 1, false, true, Via::host, 100, Ramp::crossfade, 50,
                  {{ParameterIndex::bassGain, 12}}}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });
