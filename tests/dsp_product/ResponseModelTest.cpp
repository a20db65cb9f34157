// The display's response model: against a double-precision evaluation of its
// formulas written here (shelves, the chain's air table with its soft limit on
// lifts, bilinear Butterworth cuts from their analog prototype's poles, complex
// mixes of fractional orders), against the chain's own equaliser kernel where
// that kernel rounds the shelf formula off, and against the magnitude response
// of the DSP host itself, measured as an impulse through MRVPublicDSP and a
// plain DFT: the curve the user sees is the sound they get.
#include "HostConfigs.h"
#include "MRV0417DSP.h"
#include "MRVAirTable.h"
#include "MRVFAMEQ.h"
#include "MRVPublicDSP.h"
#include "ParameterIndex.h"
#include "DspParameterInfo.h"
#include "RealtimeSanitizer.h"
#include "ResponseCurveModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace
{
namespace P = ParameterIndex;
using Values = std::array<float, 24>;

Values defaults()
{
    Values v{};
    for (int i = 0; i < 24; ++i)
        v[size_t(i)] = dspParameterTable[size_t(i)].defaultValue;
    return v;
}

// One named setting: changes applied over the defaults.
struct Setting
{
    std::string name;
    std::vector<std::pair<int, float>> changes;
    Values values() const
    {
        Values v = defaults();
        for (const auto& [index, value] : changes)
            v[size_t(index)] = value;
        return v;
    }
};

// --- the independent evaluation, in double precision -------------------------

double shelfDb(double f, double freq, double gain, double slope, bool treble)
{
    const double p = std::pow(2.0, 3.0 * slope / 100.0);
    const double a = std::exp(std::abs(gain) * std::log(4.0) / 12.0);
    const double low = 1.0 / std::sqrt(1.0 + std::pow(f / freq, p));
    const double lin = 1.0 + (a - 1.0) * (treble ? 1.0 - low : low);
    return (gain < 0 ? -20.0 : 20.0) * std::log10(lin);
}

double airDb(double f, double air, double mix)
{
    const double x = std::min(f / kMRVAirTableStepHz, double(kMRVAirTableSize - 1));
    const size_t i = std::min(size_t(x), size_t(kMRVAirTableSize - 2));
    const double t = kMRVAirTable[i] + (kMRVAirTable[i + 1] - kMRVAirTable[i]) * (x - double(i));
    const double k = -air / 100.0 * mix / 100.0;
    double v = t * k + (k > 0 ? 1.32 * k : 0.0);
    if (v > 9.0)
        v = 9.0 + 3.0 * (v - 9.0) / (v - 9.0 + 3.0);
    return v;
}

// A bilinear Butterworth of a whole order: the analog prototype's poles on the
// unit circle, evaluated at the prewarped frequency ratio r (s = j r, or 1 / s
// for a high-pass).
std::complex<double> butterworth(bool highPass, int order, double fc, double f, double rate)
{
    const double r = std::tan(std::numbers::pi * f / rate) / std::tan(std::numbers::pi * std::min(fc, 0.495 * rate) / rate);
    const std::complex<double> s(0.0, highPass ? -1.0 / r : r);
    std::complex<double> h = 1.0;
    for (int k = 0; k < order; ++k)
        h /= s - std::polar(1.0, std::numbers::pi * double(2 * k + order + 1) / double(2 * order));
    return h;
}

// A fractional order mixes the neighbouring whole orders' outputs.
double cut(bool highPass, double fc, double slope, double f, double rate)
{
    const double order = std::clamp(slope / 6.0, 1.0, 8.0);
    const double below = std::floor(order), d = order - below;
    const std::complex<double> first = butterworth(highPass, int(below), fc, f, rate);
    return std::abs(d > 0 ? (1 - d) * first + d * butterworth(highPass, int(below) + 1, fc, f, rate) : first);
}

// The shelves and air at one frequency, scaled by the mix.
double toneDb(const Values& v, double f)
{
    double shelves = 0;
    if (v[P::trebleOn] != 0)
        shelves += shelfDb(f, v[P::trebleFreq], v[P::trebleGain], v[P::trebleSlope], true);
    if (v[P::bassOn] != 0)
        shelves += shelfDb(f, v[P::bassFreq], v[P::bassGain], v[P::bassSlope], false);
    return shelves * v[P::masterMix] / 100.0 + airDb(f, v[P::masterAir], v[P::masterMix]);
}

// Both cuts at one frequency, designed at cutRate.
double cutsDb(const Values& v, double f, double cutRate)
{
    const double low = v[P::lowCutOn] != 0 ? cut(true, v[P::lowCutFreq], v[P::lowCutSlope], f, cutRate) : 1.0;
    const double high = v[P::highCutOn] != 0 ? cut(false, v[P::highCutFreq], v[P::highCutSlope], f, cutRate) : 1.0;
    return 20.0 * std::log10(low * high);
}

Values withoutCuts(Values v)
{
    v[P::lowCutOn] = v[P::highCutOn] = 0;
    return v;
}

// --- the measurement -----------------------------------------------------------

constexpr unsigned kBlock = 512;
constexpr size_t kSettleBlocks = 40; // past the kernel crossfade and every 150 ms ramp
constexpr size_t kLength = 1 << 15;

// Impulse responses from each input to each output of the DSP host: h[in][out].
using Responses = std::array<std::array<std::vector<double>, 2>, 2>;

Responses measure(const Values& v, double rate, bool hq)
{
    Responses h;
    for (unsigned input = 0; input < 2; ++input)
    {
        MRVPublicDSP host(mrvtest::hostConfig(kBlock, rate), hq);
        const size_t total = kSettleBlocks * kBlock + kLength;
        std::vector<float> in[2] = {std::vector<float>(total), std::vector<float>(total)};
        std::vector<float> out[2] = {std::vector<float>(total), std::vector<float>(total)};
        in[input][kSettleBlocks * kBlock] = 1.0f;
        MRVChannelBuffer<float> inBuffer(2), outBuffer(2);
        for (size_t s = 0; s < total; s += kBlock)
        {
            for (unsigned i = 0; i < 24; ++i)
                host.setParameter(i, v[i], false);
            const unsigned n = unsigned(std::min<size_t>(kBlock, total - s));
            inBuffer.mChannels = {in[0].data() + s, in[1].data() + s};
            outBuffer.mChannels = {out[0].data() + s, out[1].data() + s};
            host.processBlock(inBuffer, outBuffer, n);
        }
        for (unsigned output = 0; output < 2; ++output)
            h[input][output].assign(out[output].begin() + std::ptrdiff_t(kSettleBlocks * kBlock), out[output].end());
    }
    return h;
}

double measuredDb(const std::vector<double>& h, double f, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * f / rate;
    for (size_t k = 0; k < h.size(); ++k)
        sum += h[k] * std::polar(1.0, -w * double(k));
    return 20.0 * std::log10(std::abs(sum));
}

// The processed path of a mode: the channel (or mid/side sum) the equaliser works on.
std::vector<double> processedPath(const Responses& h, int mode)
{
    const auto sum = [](const std::vector<double>& a, const std::vector<double>& b, double sign) {
        std::vector<double> r(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            r[i] = a[i] + sign * b[i];
        return r;
    };
    switch (mode)
    {
    case 2: return h[1][1];                    // right
    case 3: return sum(h[0][0], h[0][1], 1.0);  // mid, seen from the left input
    case 4: return sum(h[0][0], h[0][1], -1.0); // side
    default: return h[0][0];                   // stereo, left
    }
}

// Third-octave centres from 20 Hz to 20 kHz.
std::vector<float> checkFrequencies()
{
    std::vector<float> f{20.0f};
    for (int i = -16; i <= 13; ++i)
        f.push_back(float(1000.0 * std::pow(2.0, i / 3.0)));
    f.push_back(20000.0f);
    return f;
}

constexpr float kFloorDb = -60.0f; // deeper in a cut the measurement sees the window, not the curve

// Settings whose shelf knees the chain's kernel resolves.
const std::vector<Setting>& resolvedSettings()
{
    static const std::vector<Setting> settings{
        {"defaults", {}},
        {"bass boost steep", {{P::bassGain, 15}, {P::bassSlope, 80}, {P::bassFreq, 250}}},
        {"bass cut gentle", {{P::bassGain, -9}, {P::bassSlope, 0}, {P::bassFreq, 400}}},
        {"treble boost", {{P::trebleGain, 12}, {P::trebleSlope, 70}, {P::trebleFreq, 3000}}},
        {"treble cut", {{P::trebleGain, -15}, {P::trebleSlope, 30}, {P::trebleFreq, 8000}}},
        {"both shelves off", {{P::bassGain, 10}, {P::trebleGain, -10}, {P::bassOn, 0}, {P::trebleOn, 0}}},
        {"low cut 12", {{P::lowCutOn, 1}, {P::lowCutFreq, 80}, {P::lowCutSlope, 12}}},
        {"low cut 48", {{P::lowCutOn, 1}, {P::lowCutFreq, 150}, {P::lowCutSlope, 48}}},
        {"low cut 6", {{P::lowCutOn, 1}, {P::lowCutFreq, 300}, {P::lowCutSlope, 6}}},
        {"high cut 24", {{P::highCutOn, 1}, {P::highCutFreq, 6000}, {P::highCutSlope, 24}}},
        {"high cut 36", {{P::highCutOn, 1}, {P::highCutFreq, 2500}, {P::highCutSlope, 36}}},
        {"band both cuts", {{P::lowCutOn, 1}, {P::lowCutFreq, 200}, {P::lowCutSlope, 18}, {P::highCutOn, 1},
                            {P::highCutFreq, 9000}, {P::highCutSlope, 30}}},
        {"air lift", {{P::masterAir, -40}}},
        {"air cut", {{P::masterAir, 40}}},
        {"mix -200", {{P::masterMix, -200}, {P::bassGain, 4}, {P::trebleGain, -3}, {P::masterAir, 10}}},
        {"mix -100", {{P::masterMix, -100}, {P::bassGain, 8}, {P::trebleGain, 6}, {P::masterAir, -20}}},
        {"mix 0", {{P::masterMix, 0}, {P::bassGain, 12}, {P::trebleGain, -12}, {P::masterAir, 80}}},
        {"mix 50", {{P::masterMix, 50}, {P::bassGain, -12}, {P::trebleGain, 9}, {P::masterAir, 30}}},
        {"mix 200", {{P::masterMix, 200}, {P::bassGain, 5}, {P::trebleGain, 4}, {P::masterAir, -15}}},
        {"everything", {{P::bassGain, 6}, {P::trebleGain, -4}, {P::masterAir, 25}, {P::lowCutOn, 1},
                        {P::lowCutFreq, 40}, {P::lowCutSlope, 24}, {P::highCutOn, 1}, {P::highCutFreq, 15000},
                        {P::highCutSlope, 12}}},
        {"low cut 27", {{P::lowCutOn, 1}, {P::lowCutFreq, 300}, {P::lowCutSlope, 27}}},
        {"high cut 9", {{P::highCutOn, 1}, {P::highCutFreq, 3000}, {P::highCutSlope, 9}}},
        {"high cut 45", {{P::highCutOn, 1}, {P::highCutFreq, 3000}, {P::highCutSlope, 45}}},
        {"air +100", {{P::masterAir, 100}}},
        {"air -100", {{P::masterAir, -100}}},
        {"air -60", {{P::masterAir, -60}}},
        {"mix -200 air 100", {{P::masterMix, -200}, {P::masterAir, 100}}},
        {"mix 200 air 100", {{P::masterMix, 200}, {P::masterAir, 100}}},
        {"linear phase 60", {{P::linearPhase, 60}, {P::bassGain, 9}, {P::trebleGain, -6}, {P::masterAir, 20}}},
    };
    return settings;
}

// Full-slope bass shelves below about 130 Hz: a knee sharper than the chain's
// FIR resolves (2048 taps at 48 kHz under a falling Kaiser half-window, beta
// 30), so the chain rounds it off, by up to 1.5 dB from the formula.
const std::vector<Setting>& steepLowShelves()
{
    static const std::vector<Setting> settings{
        {"bass 15 slope 100 at 120 Hz", {{P::bassGain, 15}, {P::bassSlope, 100}, {P::bassFreq, 120}}},
        {"bass 15 slope 100 at 60 Hz", {{P::bassGain, 15}, {P::bassSlope, 100}, {P::bassFreq, 60}}},
        {"bass -15 slope 100 at 30 Hz", {{P::bassGain, -15}, {P::bassSlope, 100}, {P::bassFreq, 30}}},
        {"bass 12 slope 90 at 80 Hz mix 150 air 30",
         {{P::bassGain, 12}, {P::bassSlope, 90}, {P::bassFreq, 80}, {P::masterMix, 150}, {P::masterAir, 30}}},
    };
    return settings;
}

std::vector<Setting> agreementSettings()
{
    std::vector<Setting> all = resolvedSettings();
    all.insert(all.end(), steepLowShelves().begin(), steepLowShelves().end());
    return all;
}

// The gain in dB at f of the chain's own equaliser kernels for the tone
// formulas of this file drawn onto their bins: one minimum-phase equaliser, or
// in HQ a minimum- and a linear-phase one sharing the curve by "Linear Phase".
class ChainKernel
{
public:
    ChainKernel(const Values& v, double rate) : rate(rate)
    {
        const bool hq = v[P::hqMode] == 1;
        const unsigned size = MRV0417DSP::fftSizeFor(rate, hq);
        std::vector<double> curve(size / 2);
        for (unsigned k = 0; k < size / 2; ++k)
            curve[k] = toneDb(v, double(k) * rate / double(size));
        const double share = hq ? v[P::linearPhase] / 100.0 : 0.0;
        for (const bool linear : {false, true})
        {
            if (linear && !hq)
                break;
            MRVFAMEQ<double, double> eq;
            eq.init(MRVAudioContext{kBlock, rate, nullptr, 1}, size, linear, 1.0);
            std::vector<double> part(curve);
            for (double& db : part)
                db *= linear ? share : 1.0 - share;
            eq.setMagnitudeDb(part.data());
            kernels.emplace_back(eq.getKernel(), eq.getKernel() + size);
        }
    }

    double db(double f) const
    {
        double sum = 0;
        for (const std::vector<double>& h : kernels)
            sum += measuredDb(h, f, rate);
        return sum;
    }

private:
    double rate;
    std::vector<std::vector<double>> kernels;
};

struct Variant
{
    double rate;
    int mode;
    bool hq;
};
} // namespace

// The model follows the formulas: the cuts to 0.01 dB (single against double
// precision), read as the curve with them less the curve without; the shelves
// and air to 0.1 dB, which is as near as the chain's kernel, which the curve
// draws, comes to the formulas where it resolves them. A host's query at a
// rate gives the display's curve at that rate; without a rate, 96 kHz's.
TEST(ResponseModel, CurveAndSingleFrequencyFollowTheFormulas)
{
    const std::vector<float> f = checkFrequencies();
    for (const float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        ResponseCurveModel model(f.data(), uint32_t(f.size()), rate);
        std::vector<float> curve(f.size()), tone(f.size()), scratch(f.size()), highCut(f.size());
        for (const Setting& s : resolvedSettings())
        {
            const Values v = s.values(), bare = withoutCuts(v);
            model.evaluate(v.data(), curve.data(), scratch.data(), highCut.data());
            model.evaluate(bare.data(), tone.data(), scratch.data(), highCut.data());
            const SettingResponse response(v.data(), rate);
            for (size_t i = 0; i < f.size(); ++i)
            {
                const double cuts = cutsDb(v, f[i], rate);
                if (toneDb(v, f[i]) + cuts < kFloorDb)
                    continue;
                EXPECT_NEAR(curve[i] - tone[i], cuts, 0.01) << s.name << " at " << f[i] << " Hz, " << rate << " Hz rate";
                EXPECT_NEAR(tone[i], toneDb(v, f[i]), 0.1) << s.name << " at " << f[i] << " Hz, " << rate << " Hz rate";
                EXPECT_NEAR(response.db(f[i]), curve[i], 1e-3) << s.name << " at " << f[i] << " Hz, " << rate << " Hz rate";
                if (rate == float(SettingResponse::defaultRate))
                {
                    EXPECT_EQ(filterMagnitudeDb(v.data(), f[i]), response.db(f[i])) << s.name << " at " << f[i] << " Hz";
                }
            }
        }
    }
}

// Where the chain's kernel rounds off a steep low shelf the formula departs
// from the sound, so the curve is held to the chain's own equaliser instead,
// fed the formula's curve on its bins: within 0.01 dB at every rate and in HQ
// with its linear-phase share. The formula itself misses by over 0.5 dB there.
TEST(ResponseModel, SteepLowShelfFollowsTheChainsKernel)
{
    const std::vector<float> f = checkFrequencies();
    for (const auto& [rate, hq] : {std::pair{44100.0, false}, std::pair{48000.0, false}, std::pair{96000.0, false},
                                   std::pair{48000.0, true}})
    {
        ResponseCurveModel model(f.data(), uint32_t(f.size()), float(rate));
        std::vector<float> curve(f.size()), scratch(f.size()), highCut(f.size());
        double widest = 0;
        for (const Setting& s : steepLowShelves())
        {
            Values v = s.values();
            v[P::hqMode] = hq ? 1.0f : 0.0f;
            v[P::linearPhase] = hq ? 40.0f : 0.0f;
            model.evaluate(v.data(), curve.data(), scratch.data(), highCut.data());
            const ChainKernel chain(v, rate);
            for (size_t i = 0; i < f.size(); ++i)
            {
                EXPECT_NEAR(curve[i], chain.db(f[i]), 0.01) << s.name << " at " << f[i] << " Hz, " << rate << " Hz rate";
                widest = std::max(widest, std::abs(curve[i] - toneDb(v, f[i])));
            }
        }
        EXPECT_GT(widest, 0.5) << rate;
    }
}

// The display evaluates the curve on its render thread each frame a value
// moves: a shelf dragged designs the kernels every time, in either variant,
// and nothing allocates.
TEST(ResponseModel, EvaluationAllocatesNothing)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    const std::vector<float> f = checkFrequencies();
    ResponseCurveModel model(f.data(), uint32_t(f.size()), 48000.0f);
    std::vector<float> curve(f.size()), scratch(f.size()), highCut(f.size());
    Values v = defaults();
    v[P::bassGain] = 12;
    v[P::linearPhase] = 30;
    v[P::lowCutOn] = v[P::highCutOn] = 1;
    v[P::lowCutSlope] = 27;
    mrvtest::RealtimeScope realtime;
    for (int i = 0; i < 6; ++i)
    {
        v[P::bassFreq] = 50.0f + 20.0f * float(i);
        v[P::hqMode] = float(i % 2);
        model.evaluate(v.data(), curve.data(), scratch.data(), highCut.data());
    }
}

// A fractional slope mixes the neighbouring whole orders' complex responses,
// as the chain mixes their outputs: near the cutoff the two orders' phases
// part, so the mix dips well below the mean of their magnitudes. The shelf
// peak is what sets the thumbnail's range; the switches' smoothed values fade a cut.
TEST(ResponseModel, OrderMixPeakAndSwitchFade)
{
    const std::vector<float> f = checkFrequencies();
    ResponseCurveModel model(f.data(), uint32_t(f.size()), 48000.0f);
    std::vector<float> mix(f.size()), four(f.size()), five(f.size());
    model.cutMagnitude(1, 500.0f, 4.5f, mix.data());
    model.cutMagnitude(1, 500.0f, 4.0f, four.data());
    model.cutMagnitude(1, 500.0f, 5.0f, five.data());
    double widest = 0;
    for (size_t i = 0; i < f.size(); ++i)
    {
        EXPECT_NEAR(mix[i], cut(true, 500, 27, f[i], 48000), 1e-5) << f[i];
        widest = std::max(widest, 20 * std::log10(0.5 * (four[i] + five[i]) / mix[i]));
    }
    EXPECT_GT(widest, 1.0);

    std::vector<float> curve(f.size()), scratch(f.size()), highCut(f.size());
    Values v = defaults();
    v[P::bassGain] = 15;
    v[P::masterAir] = -100; // air does not count towards the peak
    EXPECT_NEAR(model.evaluate(v.data(), curve.data(), scratch.data(), highCut.data()), shelfDb(f[0], 200, 15, 50, false),
                0.01);

    Values half = defaults();
    half[P::highCutOn] = 0.5f;
    half[P::highCutFreq] = 1000;
    model.evaluate(half.data(), curve.data(), scratch.data(), highCut.data());
    const double full = std::abs(butterworth(false, 4, 1000, 16000, 48000));
    const size_t at16k = size_t(std::find(f.begin(), f.end(), float(1000.0 * std::pow(2.0, 4.0))) - f.begin());
    ASSERT_LT(at16k, f.size());
    EXPECT_NEAR(curve[at16k], 20 * std::log10(0.5 * full + 0.5), 0.01);
}

// Bad values never crash (nor reach an undefined float-to-integer conversion,
// which the sanitizer builds catch); a NaN input may give a NaN, which the
// processor's curve maps to its floor before the host sees it.
TEST(ResponseModel, NonFiniteValuesDoNotCrash)
{
    for (const float bad : {std::nanf(""), INFINITY, -INFINITY, 0.0f, -1.0f})
    {
        Values v = defaults();
        v[P::lowCutOn] = 1;
        v[P::highCutOn] = 1;
        for (const int i : {P::lowCutFreq, P::lowCutSlope, P::highCutSlope, P::bassFreq, P::masterAir})
        {
            Values w = v;
            w[size_t(i)] = bad;
            (void)filterMagnitudeDb(w.data(), 1000.0f);
        }
        (void)filterMagnitudeDb(v.data(), bad);
    }
}

// The model against the DSP host's measured response from 20 Hz to 20 kHz, at
// the display's rate, steep low shelves too; processing modes and HQ take the
// same curve. The display needs 0.5 dB; since the model designs the chain's own
// kernels the two agree to a few thousandths of a decibel, so 0.05 dB is held.
class ResponseAgreesWithChain : public ::testing::TestWithParam<Variant>
{
};

TEST_P(ResponseAgreesWithChain, WithinHalfADecibel)
{
    const Variant variant = GetParam();
    const std::vector<float> f = checkFrequencies();
    ResponseCurveModel model(f.data(), uint32_t(f.size()), float(variant.rate));
    std::vector<float> curve(f.size()), scratch(f.size()), highCut(f.size());
    for (const Setting& s : agreementSettings())
    {
        Values v = s.values();
        v[P::processingMode] = float(variant.mode);
        v[P::hqMode] = variant.hq ? 1.0f : 0.0f;
        model.evaluate(v.data(), curve.data(), scratch.data(), highCut.data());
        const std::vector<double> h = processedPath(measure(v, variant.rate, variant.hq), variant.mode);
        for (size_t i = 0; i < f.size(); ++i)
        {
            if (curve[i] < kFloorDb || f[i] > 0.45 * variant.rate)
                continue;
            EXPECT_NEAR(measuredDb(h, f[i], variant.rate), curve[i], 0.05) << s.name << " at " << f[i] << " Hz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ResponseAgreesWithChain,
                         ::testing::Values(Variant{48000, 0, false}, Variant{44100, 0, false},
                                           Variant{96000, 0, false}, Variant{48000, 0, true},
                                           Variant{48000, 1, false}, Variant{48000, 2, false},
                                           Variant{48000, 3, false}, Variant{48000, 4, true}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.rate)) + "Hz_mode" + std::to_string(info.param.mode)
                                    + (info.param.hq ? "_hq" : "");
                         });
