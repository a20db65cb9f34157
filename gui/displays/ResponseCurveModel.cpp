/*
 * Computes the equaliser's magnitude response in dB, either at one frequency through
 * filterMagnitudeDb or over a fixed set of points through ResponseCurveModel. Both add the shelves
 * and the air curve in dB, then the cuts as linear magnitudes turned into dB. They share the shelf
 * and air formulas but design the cuts separately: the single query at cutRate with local
 * sections, the model at its own rate with cosines and sines tabulated in the constructor. The
 * model's sections and ceilOrderCurve are working storage, overwritten by each cut.
 */
#include "ResponseCurveModel.h"

#include "ParameterIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ResponseCurveFormulas
{
const std::array<float, 64> airTable{
    -0.822113f, -1.24773f, -1.35209f, -1.37422f, -1.38594f, -1.40713f, -1.43996f, -1.47561f, -1.50563f, -1.53873f,
    -1.56276f,  -1.55919f, -1.52575f, -1.50068f, -1.49389f, -1.4951f,  -1.50359f, -1.53356f, -1.59215f, -1.65874f,
    -1.70185f,  -1.72194f, -1.74413f, -1.77089f, -1.78643f, -1.80202f, -1.84609f, -1.92759f, -2.02971f, -2.13779f,
    -2.25572f,  -2.38002f, -2.50993f, -2.6175f,  -2.72153f, -2.84635f, -3.00089f, -3.18151f, -3.39503f, -3.64844f,
    -3.93625f,  -4.24245f, -4.5614f,  -4.87807f, -5.21591f, -5.58023f, -5.98661f, -6.45479f, -6.98755f, -7.5837f,
    -8.2491f,   -8.98924f, -9.78308f, -10.6172f, -11.533f,  -12.6065f, -13.9049f, -15.464f,  -17.4526f, -20.2374f,
    -24.3952f,  -30.6241f, -38.8869f, -45.0f};

namespace
{
constexpr float shelfExponentDivisor = 8.65617f; // 12 / ln 4: every 6 dB doubles the amplitude
constexpr float shelfFloor = 1.584893e-5f;       // -96 dB

// Linear interpolation in the table with the index clamped to its ends.
float lookUpAir(float frequency)
{
    const float index = std::clamp(frequency * airTableIndexPerHz, 0.0f, float(airTable.size() - 1));
    // Stopping at the last but one entry keeps below + 1 inside the table; an index of 63 gives
    // below 62 and a fraction of 1, which is the last entry.
    const unsigned below = std::min(unsigned(index), unsigned(airTable.size() - 2));
    return airTable[below] + (airTable[below + 1] - airTable[below]) * (index - float(below));
}

// Magnitudes above 15 dB approach 18 dB.
float softLimit(float db)
{
    const float excess = std::abs(db) - 15.0f;
    if (!(excess > 0.0f))
        return db;
    // The curve meets the straight part at 15 dB with slope 1, so there is no kink. 18 dB has an
    // excess of 3 and becomes 16.5 dB.
    return std::copysign(15.0f + 3.0f * excess / (excess + 3.0f), db);
}
} // namespace

float shelfGain(float f, float shelfFrequency, float gainDb, float slopePercent, bool treble)
{
    const float p = std::exp2(3.0f * slopePercent / 100.0f);
    const float a = std::exp(std::abs(gainDb) / shelfExponentDivisor);
    const float lowShare = 1.0f / std::sqrt(1.0f + std::pow(f / shelfFrequency, p));
    return std::max(1.0f + (a - 1.0f) * (treble ? 1.0f - lowShare : lowShare), shelfFloor);
}

float airDb(float f, float airPercent, float mixPercent)
{
    // The table is negative, so the minus sign makes positive air a lift. At full air and mix the
    // last entry becomes +45 dB, which softLimit brings to about 17.7 dB.
    const float k = -(airPercent / 100.0f) * (mixPercent / 100.0f);
    float db = lookUpAir(f) * k;
    // Only negative air gets this offset: at -100 % air and full mix the first entry gives -0.82 +
    // 1.32, or about 0.5 dB.
    if (k > 0.0f)
        db += 1.32f * k;
    return softLimit(db);
}
} // namespace ResponseCurveFormulas

namespace
{
using namespace ResponseCurveFormulas;
namespace P = ParameterIndex;

constexpr float dbPerNaturalLog = 8.685889f; // 20 / ln 10
constexpr double cutRate = 96000.0;

// Slope in dB/oct to an order from 1 to 8; anything else (NaN too) is clamped.
float cutOrder(float slope)
{
    const float order = slope / 6.0f;
    return order >= 1.0f ? std::min(order, 8.0f) : 1.0f;
}

// The bass and treble shelves in dB, scaled by the mix.
float shelvesDb(const float* v, float f)
{
    // The shelves multiply as linear gains, and the mix then scales their sum in dB, so a mix of
    // 50 halves it. Any nonzero switch counts as fully on.
    float gain = 1.0f;
    if (v[P::trebleOn] != 0.0f)
    {
        const float t = shelfGain(f, v[P::trebleFreq], v[P::trebleGain], v[P::trebleSlope], true);
        gain = v[P::trebleGain] < 0.0f ? 1.0f / t : t;
    }
    if (v[P::bassOn] != 0.0f)
    {
        const float b = shelfGain(f, v[P::bassFreq], v[P::bassGain], v[P::bassSlope], false);
        gain *= v[P::bassGain] < 0.0f ? 1.0f / b : b;
    }
    return std::log(gain) * dbPerNaturalLog * v[P::masterMix] / 100.0f;
}

// |H| of a cascade at one angle.
double cascadeMagnitude(const MRVBiquadSection<double>* sections, unsigned count, double w)
{
    const double c1 = std::cos(w), c2 = std::cos(2.0 * w), s1 = std::sin(w), s2 = std::sin(2.0 * w);
    double magnitude = 1.0;
    for (unsigned s = 0; s < count; ++s)
    {
        const auto& q = sections[s];
        const double num = std::hypot(q.b0 + q.b1 * c1 + q.b2 * c2, q.b1 * s1 + q.b2 * s2);
        const double den = std::hypot(q.a0 + q.a1 * c1 + q.a2 * c2, q.a1 * s1 + q.a2 * s2);
        magnitude *= num / den;
    }
    return magnitude;
}

float singleCutMagnitude(unsigned type, float cutoff, float slope, float f)
{
    std::array<MRVBiquadSection<double>, ResponseCurveModel::maxSections> sections{};
    const double order = cutOrder(slope);
    const double w = 2.0 * std::numbers::pi * double(f) / cutRate;
    const auto at = [&](double wholeOrder) {
        const unsigned count = designBiquadCascade(sections.data(), type, false, cutRate, cutoff, 0.0, 0.0, wholeOrder);
        return cascadeMagnitude(sections.data(), count, w);
    };
    const double below = std::floor(order);
    const double fraction = order - below;
    const double first = at(below);
    // A fractional order blends the magnitudes of its two neighbours: 15 dB/oct is order 2.5, half
    // of order 2 and half of order 3. Order 8 has no fraction, so order 9 is never designed and
    // maxSections suffices.
    return float(fraction > 0.0 ? (1.0 - fraction) * first + fraction * at(below + 1.0) : first);
}
} // namespace

float filterMagnitudeDb(const float* v, float f)
{
    float db = shelvesDb(v, f) + airDb(f, v[P::masterAir], v[P::masterMix]);
    // Unlike evaluate, which crossfades, any nonzero switch applies the whole cut here.
    const bool lowCut = v[P::lowCutOn] != 0.0f, highCut = v[P::highCutOn] != 0.0f;
    if (lowCut || highCut)
    {
        const float low = lowCut ? singleCutMagnitude(1, v[P::lowCutFreq], v[P::lowCutSlope], f) : 1.0f;
        const float high = highCut ? singleCutMagnitude(0, v[P::highCutFreq], v[P::highCutSlope], f) : 1.0f;
        db += 20.0f * std::log10(low * high);
    }
    return db;
}

ResponseCurveModel::ResponseCurveModel(const float* points, uint32_t count, float rate)
    : pointCount(count),
      sampleRate(rate),
      frequencies(count, true),
      ceilOrderCurve(count, true),
      cosW(count, true),
      cos2W(count, true),
      sinW(count, true),
      sin2W(count, true)
{
    sections.fill(MRVBiquadSection<double>::identity());
    for (uint32_t i = 0; i < count; ++i)
    {
        // The tables hold for this sample rate and these points only; changing either member later
        // would leave them out of step.
        frequencies[i] = std::max(points[i], 0.1f);
        const double w = 2.0 * std::numbers::pi * frequencies[i] / sampleRate;
        cosW[i] = std::cos(w);
        sinW[i] = std::sin(w);
        cos2W[i] = std::cos(2.0 * w);
        sin2W[i] = std::sin(2.0 * w);
    }
}

void ResponseCurveModel::wholeOrderMagnitude(unsigned type, float cutoff, unsigned order, float* out)
{
    // Replaces sections and sectionCount, so after a fractional cut they describe the upper order.
    sectionCount = designBiquadCascade(sections.data(), type, false, double(sampleRate), double(cutoff), 0.0, 0.0,
                                       double(order));
    std::fill_n(out, pointCount, 1.0f);
    for (uint32_t s = 0; s < sectionCount; ++s)
    {
        // Sections form the outer loop, each multiplying its share into out, which therefore has
        // to start at 1.
        const auto& q = sections[s];
        for (uint32_t i = 0; i < pointCount; ++i)
        {
            const double num = std::hypot(q.b0 + q.b1 * cosW[i] + q.b2 * cos2W[i], q.b1 * sinW[i] + q.b2 * sin2W[i]);
            const double den = std::hypot(q.a0 + q.a1 * cosW[i] + q.a2 * cos2W[i], q.a1 * sinW[i] + q.a2 * sin2W[i]);
            out[i] = float(out[i] * (num / den));
        }
    }
}

// slopeOrder is already an order, since evaluate divides the slope by 6. out must not be
// ceilOrderCurve, which receives the upper order's magnitudes while out still holds the lower
// ones.
void ResponseCurveModel::cutMagnitude(unsigned type, float cutoff, float slopeOrder, float* out)
{
    const float order = slopeOrder >= 1.0f ? std::min(slopeOrder, 8.0f) : 1.0f;
    const float below = std::floor(order);
    const float fraction = order - below;
    wholeOrderMagnitude(type, cutoff, unsigned(below), out);
    if (fraction > 0.0f)
    {
        wholeOrderMagnitude(type, cutoff, unsigned(below) + 1, ceilOrderCurve.data());
        for (uint32_t i = 0; i < pointCount; ++i)
            out[i] += fraction * (ceilOrderCurve[i] - out[i]);
    }
}

float ResponseCurveModel::evaluate(const float* v, float* curveDb, float* scratch, float* highCut)
{
    const uint32_t n = pointCount;
    const float* f = frequencies.data();
    float peak = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        curveDb[i] = shelvesDb(v, f[i]);
        // The peak is taken before air and cuts are added, so it follows the shelves alone, with
        // lifts and cuts counted alike.
        peak = std::max(peak, std::abs(curveDb[i]));
    }
    for (uint32_t i = 0; i < n; ++i)
        curveDb[i] += airDb(f[i], v[P::masterAir], v[P::masterMix]);

    const float lowOn = v[P::lowCutOn], highOn = v[P::highCutOn];
    // With both switches at zero, scratch and highCut are left untouched.
    if (lowOn == 0.0f && highOn == 0.0f)
        return peak;
    // Ones are neutral in the final product, so a cut that is off needs no separate path.
    std::fill_n(scratch, n, 1.0f);
    std::fill_n(highCut, n, 1.0f);
    // The smoothed switch crossfades each cut in and out.
    if (lowOn != 0.0f)
    {
        cutMagnitude(1, v[P::lowCutFreq], v[P::lowCutSlope] / 6.0f, scratch);
        // A switch at 0.25 turns a magnitude of 0.2 into 0.05 + 0.75 = 0.8, and at 1 the cut
        // applies in full.
        for (uint32_t i = 0; i < n; ++i)
            scratch[i] = scratch[i] * lowOn + (1.0f - lowOn);
    }
    if (highOn != 0.0f)
    {
        cutMagnitude(0, v[P::highCutFreq], v[P::highCutSlope] / 6.0f, highCut);
        for (uint32_t i = 0; i < n; ++i)
            highCut[i] = highCut[i] * highOn + (1.0f - highOn);
    }
    // The floor of 1e-6 limits the cuts' joint contribution to -120 dB and keeps the logarithm
    // finite when the product reaches zero.
    for (uint32_t i = 0; i < n; ++i)
        curveDb[i] += std::log(std::max(scratch[i] * highCut[i], 1e-6f)) * dbPerNaturalLog;
    return peak;
}
