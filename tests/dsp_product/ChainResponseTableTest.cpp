// Magnitude-response tables of the product chain against the closed-form
// curves: "Master Mix" across its whole range in both variants, and every
// processing mode with and without listen, where the impulse responses of the
// four channel paths separate into the processed response (shelves, air, cuts
// and master gain) and the dry path (the input, delayed by the latency, at
// unity gain or muted).
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "ToneReference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr unsigned kBlock = 512;
constexpr size_t kSettle = 24; // blocks of silence: past the first kernel crossfade (75 ms) and every 150 ms ramp

using mrvtest::hostConfig;

// Third-octave centres from 31.5 Hz up to 20 kHz.
std::vector<double> tableFrequencies(double rate)
{
    std::vector<double> f;
    for (int i = -15; i <= 13; ++i)
    {
        const double hz = 1000.0 * std::pow(2.0, i / 3.0);
        if (hz < 0.45 * rate)
            f.push_back(hz);
    }
    return f;
}

// Impulse responses from each input channel to each output channel: h[in][out].
using Responses = std::array<std::array<std::vector<double>, 2>, 2>;

Responses measure(MRV0417DSP& chain, size_t length)
{
    Responses h;
    for (unsigned input = 0; input < 2; ++input)
    {
        chain.reset();
        const size_t total = kSettle * kBlock + length;
        std::vector<float> in[2] = {std::vector<float>(total), std::vector<float>(total)};
        std::vector<float> out[2] = {std::vector<float>(total), std::vector<float>(total)};
        in[input][kSettle * kBlock] = 1.0f;
        for (size_t s = 0; s < total; s += kBlock)
        {
            const unsigned n = unsigned(std::min<size_t>(kBlock, total - s));
            float* i[] = {in[0].data() + s, in[1].data() + s};
            float* o[] = {out[0].data() + s, out[1].data() + s};
            chain.beginBlock();
            chain.process(i, o, nullptr, n, false);
            chain.endBlock();
        }
        for (unsigned output = 0; output < 2; ++output)
            h[input][output].assign(out[output].begin() + kSettle * kBlock, out[output].end());
    }
    return h;
}

std::vector<double> combine(const std::vector<double>& a, const std::vector<double>& b, double sign)
{
    std::vector<double> r(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        r[i] = a[i] + sign * b[i];
    return r;
}

double maxAbsDifferenceFromDelta(const std::vector<double>& h, size_t at, double gain)
{
    double worst = 0;
    for (size_t i = 0; i < h.size(); ++i)
        worst = std::max(worst, std::abs(h[i] - (i == at ? gain : 0.0)));
    return worst;
}

void expectTable(const std::vector<double>& h, double rate, const std::function<double(double)>& expectedDb,
                 const std::string& what)
{
    for (const double f : tableFrequencies(rate))
    {
        const double expected = expectedDb(f);
        if (expected < -60.0)
            continue; // deep in a cut: the window's floor, not the curve
        const double tolerance = f < 60.0 ? 0.4 : 0.2;
        EXPECT_NEAR(mrvtest::magnitudeDb(h, f, rate), expected, tolerance) << what << ", f = " << f;
    }
}
} // namespace

// "Master Mix" from -200 % to 200 %: the shelves scale in dB, the air amount with them.
class MixTable : public ::testing::TestWithParam<std::tuple<double, bool, float>>
{
};

TEST_P(MixTable, ResponseFollowsTheScaledCurve)
{
    const auto [rate, hq, linearShare] = GetParam();
    for (const double mix : {-200.0, -150.0, -100.0, -50.0, 0.0, 25.0, 50.0, 100.0, 150.0, 200.0})
    {
        const mrvtest::Tone tone{150, 5, 60, 4000, -3.5, 40, 45, mix};
        MRV0417DSP chain(hostConfig(kBlock, rate), hq ? 1 : 0);
        chain.reset();
        mrvtest::applyTone(chain, tone);
        chain.setParameter(ParameterIndex::linearPhase, linearShare, false);
        const Responses h = measure(chain, 4 * chain.getFFTSize());
        expectTable(h[0][0], rate, [&](double f) { return mrvtest::toneDb(tone, f); },
                    "mix " + std::to_string(mix));
        // Both channels alike, nothing across.
        EXPECT_EQ(h[1][1], h[0][0]);
        EXPECT_LT(maxAbsDifferenceFromDelta(h[0][1], 0, 0.0), 1e-7);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, MixTable,
                         ::testing::Values(std::make_tuple(44100.0, false, 0.0f), std::make_tuple(48000.0, false, 0.0f),
                                           std::make_tuple(96000.0, false, 0.0f), std::make_tuple(48000.0, true, 0.0f),
                                           std::make_tuple(48000.0, true, 50.0f),
                                           std::make_tuple(48000.0, true, 100.0f)));

// Every processing mode and listen setting. With P the processed response and D
// the dry path, the measured paths are: stereo LL = RR = P; left LL = P, RR = D;
// right LL = D, RR = P; mid LL = RR = (P + D) / 2, LR = RL = (P - D) / 2; side
// LL = RR = (D + P) / 2, LR = RL = (D - P) / 2; everything else 0.
class ModeTable : public ::testing::TestWithParam<std::tuple<int, bool, bool>>
{
};

TEST_P(ModeTable, ProcessedAndDryPathsSeparate)
{
    const auto [mode, listen, hq] = GetParam();
    constexpr double rate = 48000;
    constexpr float masterGainDb = -4.5f;
    const mrvtest::Tone tone{250, 6, 50, 3000, -6, 50, 40, 100};
    MRV0417DSP chain(hostConfig(kBlock, rate), hq ? 1 : 0);
    chain.reset();
    mrvtest::applyTone(chain, tone);
    chain.setParameter(ParameterIndex::linearPhase, 50, false);
    chain.setParameter(ParameterIndex::lowCutOn, 1, false);
    chain.setParameter(ParameterIndex::lowCutFreq, 40, false);
    chain.setParameter(ParameterIndex::lowCutSlope, 12, false);
    chain.setParameter(ParameterIndex::highCutOn, 1, false);
    chain.setParameter(ParameterIndex::highCutFreq, 14000, false);
    chain.setParameter(ParameterIndex::highCutSlope, 24, false);
    chain.setParameter(ParameterIndex::masterGain, masterGainDb, false);
    chain.setParameter(ParameterIndex::processingMode, float(mode), false);
    chain.setParameter(ParameterIndex::processingModeListen, listen ? 1.0f : 0.0f, false);
    const Responses h = measure(chain, 4 * chain.getFFTSize());

    const auto processedDb = [&](double f) {
        return mrvtest::toneDb(tone, f) + mrvtest::butterworthDb(true, 2, 40, f, rate)
               + mrvtest::butterworthDb(false, 4, 14000, f, rate) + masterGainDb;
    };
    const size_t latency = size_t(chain.getLatencySamples());
    const double dryGain = listen ? 0.0 : 1.0;
    const auto& LL = h[0][0];
    const auto& LR = h[0][1];
    const auto& RL = h[1][0];
    const auto& RR = h[1][1];

    struct Path
    {
        std::vector<double> response;
        bool processed; // else dry
        std::string name;
    };
    std::vector<Path> paths;
    std::vector<const std::vector<double>*> silent;
    switch (mode)
    {
    case 0: paths = {{LL, true, "L"}, {RR, true, "R"}}; silent = {&LR, &RL}; break;
    case 1: paths = {{LL, true, "L"}, {RR, false, "R"}}; silent = {&LR, &RL}; break;
    case 2: paths = {{LL, false, "L"}, {RR, true, "R"}}; silent = {&LR, &RL}; break;
    case 3:
        paths = {{combine(LL, LR, 1), true, "mid via L"},  {combine(LL, LR, -1), false, "side via L"},
                 {combine(RR, RL, 1), true, "mid via R"},  {combine(RR, RL, -1), false, "side via R"}};
        break;
    case 4:
        paths = {{combine(LL, LR, -1), true, "side via L"}, {combine(LL, LR, 1), false, "mid via L"},
                 {combine(RR, RL, -1), true, "side via R"}, {combine(RR, RL, 1), false, "mid via R"}};
        break;
    }
    for (const Path& p : paths)
    {
        if (p.processed)
            expectTable(p.response, rate, processedDb, p.name);
        else
            EXPECT_LT(maxAbsDifferenceFromDelta(p.response, latency, dryGain), 2e-6) << p.name;
    }
    for (const auto* s : silent)
        EXPECT_LT(maxAbsDifferenceFromDelta(*s, 0, 0.0), 1e-7);
}

std::string modeCaseName(const ::testing::TestParamInfo<std::tuple<int, bool, bool>>& info)
{
    static const char* const names[] = {"Stereo", "Left", "Right", "Mid", "Side"};
    const auto [mode, listen, hq] = info.param;
    return std::string(names[mode]) + (listen ? "Alone" : "") + (hq ? "HQ" : "");
}

INSTANTIATE_TEST_SUITE_P(ModesAndListen, ModeTable,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Bool(), ::testing::Bool()),
                         modeCaseName);
