/*
 * Computes the equaliser's response in dB, for a single frequency through SettingResponse and for
 * a fixed set of points through ResponseCurveModel. Both take the shelves, air and mix from a
 * ToneKernelResponse and add the two cuts, evaluated from their designed biquad sections on the
 * unit circle. ResponseCurveModel precomputes cosines, sines and tone constants per point and
 * keeps the last tone curve, so a moved cut does not redesign the kernels. Its sections,
 * sectionCount and lower-order arrays are working storage that each cut overwrites.
 */
#include "ResponseCurveModel.h"

#include "ParameterIndex.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace ResponseCurveFormulas
{
namespace
{
constexpr float shelfExponentDivisor = 8.65617f; // 12 / ln 4: every 6 dB doubles the amplitude
constexpr float shelfFloor = 1.584893e-5f;       // -96 dB

} // namespace

// Returns the gain as a boost whatever the sign of gainDb; shelvesDb takes the reciprocal for a
// cut, so +12 and -12 dB mirror each other. A gain of 12 dB gives a = 4, and at the shelf
// frequency lowShare is 0.707, so a bass shelf there reaches 1 + 3 · 0.707 = 3.12, about 9.9 dB.
float shelfGain(float f, float shelfFrequency, float gainDb, float slopePercent, bool treble)
{
    // The exponent runs from 1 at a slope of 0 to 8 at 100, so the transition steepens by
    // doubling.
    const float p = std::exp2(3.0f * slopePercent / 100.0f);
    const float a = std::exp(std::abs(gainDb) / shelfExponentDivisor);
    const float lowShare = 1.0f / std::sqrt(1.0f + std::pow(f / shelfFrequency, p));
    return std::max(1.0f + (a - 1.0f) * (treble ? 1.0f - lowShare : lowShare), shelfFloor);
}

} // namespace ResponseCurveFormulas

namespace
{
using namespace ResponseCurveFormulas;
namespace P = ParameterIndex;

constexpr float dbPerNaturalLog = 8.685889f; // 20 / ln 10

// Slope in dB/oct to an order from 1 to 8; anything else (NaN too) is clamped.
float cutOrder(float slope)
{
    const float order = slope / 6.0f;
    // NaN fails the comparison and so lands on order 1. A slope of 9 dB/oct gives order 1.5.
    return order >= 1.0f ? std::min(order, 8.0f) : 1.0f;
}

// The bass and treble shelves in dB, scaled by the mix, as the formulas give
// them: the thumbnail's range, not the curve, which is the chain's kernel.
float shelvesDb(const float* v, float f)
{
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
    // The linear shelf gains were multiplied, so their dB values add, and the mix scales that sum:
    // 12 dB at a mix of 50 becomes 6 dB.
    return std::log(gain) * dbPerNaturalLog * v[P::masterMix] / 100.0f;
}

// One section's complex response where z^-1 = c1 - j s1 and z^-2 = c2 - j s2.
std::complex<double> sectionResponse(const MRVBiquadSection<double>& q, double c1, double c2, double s1, double s2)
{
    // Real and imaginary parts are collected separately from the real coefficients. a0 is part of
    // the denominator, so the sections need not be normalised to a0 = 1.
    const std::complex<double> num(q.b0 + q.b1 * c1 + q.b2 * c2, -(q.b1 * s1 + q.b2 * s2));
    const std::complex<double> den(q.a0 + q.a1 * c1 + q.a2 * c2, -(q.a1 * s1 + q.a2 * s2));
    return num / den;
}

std::complex<double> cascadeResponse(const MRVBiquadSection<double>* sections, unsigned count, double w)
{
    // The trigonometric values depend only on the frequency, so they are computed once and shared
    // by all sections, whose responses multiply because they run in series.
    const double c1 = std::cos(w), c2 = std::cos(2.0 * w), s1 = std::sin(w), s2 = std::sin(2.0 * w);
    std::complex<double> h = 1.0;
    for (unsigned s = 0; s < count; ++s)
        h *= sectionResponse(sections[s], c1, c2, s1, s2);
    return h;
}

// The chain runs the two whole orders around a fractional one side by side and
// mixes their outputs, so their complex responses mix, not their magnitudes.
float singleCutMagnitude(unsigned type, float cutoff, float slope, float f, double rate)
{
    std::array<MRVBiquadSection<double>, ResponseCurveModel::maxSections> sections{};
    const double order = cutOrder(slope);
    const double w = 2.0 * std::numbers::pi * double(f) / rate;
    // Each call designs into the same sections array and returns its response by value, so the
    // lower order's result survives the design of the upper one.
    const auto at = [&](double wholeOrder) {
        const unsigned count = designBiquadCascade(sections.data(), type, false, rate, cutoff, 0.0, 0.0, wholeOrder);
        return cascadeResponse(sections.data(), count, w);
    };
    const double below = std::floor(order);
    const double fraction = order - below;
    const std::complex<double> lower = at(below);
    // A whole order needs no second design. Order 8 has a fraction of 0, so order 9, which would
    // need more than the four sections there is room for, is never requested.
    return float(std::abs(fraction > 0.0 ? lower + fraction * (at(below + 1.0) - lower) : lower));
}
} // namespace

SettingResponse::SettingResponse(const float* v, double rate)
    : sampleRate(rate), tone(rate, v[P::hqMode] == 1.0f)
{
    // The values are copied because db reads the cut settings later, when the caller's array may
    // be gone or changed.
    std::copy_n(v, values.size(), values.begin());
    tone.design(v);
}

float SettingResponse::db(float f) const
{
    const float* v = values.data();
    float db = tone.magnitudeDb(f);
    // A cut counts as fully on here for any nonzero switch value; ResponseCurveModel::evaluate
    // blends by the value instead.
    const bool lowCut = v[P::lowCutOn] != 0.0f, highCut = v[P::highCutOn] != 0.0f;
    if (lowCut || highCut)
    {
        const float low = lowCut ? singleCutMagnitude(1, v[P::lowCutFreq], v[P::lowCutSlope], f, sampleRate) : 1.0f;
        const float high = highCut ? singleCutMagnitude(0, v[P::highCutFreq], v[P::highCutSlope], f, sampleRate) : 1.0f;
        db += 20.0f * std::log10(low * high);
    }
    return db;
}

float filterMagnitudeDb(const float* v, float f)
{
    return SettingResponse(v, SettingResponse::defaultRate).db(f);
}

ResponseCurveModel::ResponseCurveModel(const float* points, uint32_t count, float rate)
    : pointCount(count),
      sampleRate(rate),
      frequencies(count, true),
      cosW(count, true),
      cos2W(count, true),
      sinW(count, true),
      sin2W(count, true),
      lowerRe(count, true),
      lowerIm(count, true),
      standardTone(rate, false),
      hqTone(rate, true),
      toneConstants(count, true),
      toneState(2 * count, true),
      toneDb(count, true)
{
    sections.fill(MRVBiquadSection<double>::identity());
    for (uint32_t i = 0; i < count; ++i)
    {
        // The table entries use the clamped frequency, so a point given as 0 is evaluated at 0.1
        // Hz throughout.
        frequencies[i] = std::max(points[i], 0.1f);
        const double w = 2.0 * std::numbers::pi * frequencies[i] / sampleRate;
        cosW[i] = std::cos(w);
        sinW[i] = std::sin(w);
        cos2W[i] = std::cos(2.0 * w);
        sin2W[i] = std::sin(2.0 * w);
        // The constant depends only on frequency and rate, which both tone objects share, so the
        // same table serves hqTone too.
        toneConstants[i] = standardTone.frequencyConstant(frequencies[i]);
    }
}

void ResponseCurveModel::updateTone(const float* v)
{
    // toneDesigned starts false, which forces the first design even if the values equal the zeros
    // designedFor starts with.
    bool same = toneDesigned;
    for (unsigned i = 0; i < toneIndices.size(); ++i)
        same = same && designedFor[i] == v[toneIndices[i]];
    if (same)
        return;
    // hqMode is one of the compared values, so changing the mode recomputes toneDb from the other
    // object.
    ToneKernelResponse& tone = v[P::hqMode] == 1.0f ? hqTone : standardTone;
    tone.design(v);
    tone.magnitudesDb(toneConstants.data(), pointCount, toneState.data(), toneDb.data());
    for (unsigned i = 0; i < toneIndices.size(); ++i)
        designedFor[i] = v[toneIndices[i]];
    toneDesigned = true;
}

void ResponseCurveModel::wholeOrderResponse(unsigned type, float cutoff, unsigned order, double* re, double* im)
{
    // Replaces sections and sectionCount, so the response of an earlier design has to be read out
    // before this call.
    sectionCount = designBiquadCascade(sections.data(), type, false, double(sampleRate), double(cutoff), 0.0, 0.0,
                                       double(order));
    for (uint32_t i = 0; i < pointCount; ++i)
    {
        std::complex<double> h = 1.0;
        for (uint32_t s = 0; s < sectionCount; ++s)
            h *= sectionResponse(sections[s], cosW[i], cos2W[i], sinW[i], sin2W[i]);
        re[i] = h.real();
        im[i] = h.imag();
    }
}

void ResponseCurveModel::cutMagnitude(unsigned type, float cutoff, float slopeOrder, float* out)
{
    const float order = slopeOrder >= 1.0f ? std::min(slopeOrder, 8.0f) : 1.0f;
    const float below = std::floor(order);
    const double fraction = double(order - below);
    double* re = lowerRe.data();
    double* im = lowerIm.data();
    // The lower response must be stored before the upper design below reuses sections. For order
    // 2.5 this is order 2, mixed half and half with order 3.
    wholeOrderResponse(type, cutoff, unsigned(below), re, im);
    if (fraction == 0.0)
    {
        for (uint32_t i = 0; i < pointCount; ++i)
            out[i] = float(std::hypot(re[i], im[i]));
        return;
    }
    // The upper order's response goes through the cos/sin tables point by point
    // into a mix with the lower one, so no second pair of arrays is needed.
    sectionCount = designBiquadCascade(sections.data(), type, false, double(sampleRate), double(cutoff), 0.0, 0.0,
                                       double(below) + 1.0);
    for (uint32_t i = 0; i < pointCount; ++i)
    {
        std::complex<double> upper = 1.0;
        for (uint32_t s = 0; s < sectionCount; ++s)
            upper *= sectionResponse(sections[s], cosW[i], cos2W[i], sinW[i], sin2W[i]);
        const std::complex<double> lower(re[i], im[i]);
        out[i] = float(std::abs(lower + fraction * (upper - lower)));
    }
}

float ResponseCurveModel::evaluate(const float* v, float* curveDb, float* scratch, float* highCut)
{
    const uint32_t n = pointCount;
    const float* f = frequencies.data();
    float peak = 0.0f;
    // The peak is taken from the shelf formulas at the model's own points, independently of the
    // switches and values of the cuts.
    for (uint32_t i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(shelvesDb(v, f[i])));
    updateTone(v);
    std::copy_n(toneDb.data(), n, curveDb);

    const float lowOn = v[P::lowCutOn], highOn = v[P::highCutOn];
    // With both cuts off, scratch and highCut are left untouched, so the caller cannot count on
    // their contents.
    if (lowOn == 0.0f && highOn == 0.0f)
        return peak;
    // Ones stand for a cut that is off: it contributes a factor of 1, or 0 dB, to the product
    // below.
    std::fill_n(scratch, n, 1.0f);
    std::fill_n(highCut, n, 1.0f);
    // The smoothed switch crossfades each cut in and out.
    if (lowOn != 0.0f)
    {
        cutMagnitude(1, v[P::lowCutFreq], v[P::lowCutSlope] / 6.0f, scratch);
        // Blends the magnitude with unity: a magnitude of 0.2 at a switch value of 0.25 gives 0.05
        // + 0.75 = 0.8.
        for (uint32_t i = 0; i < n; ++i)
            scratch[i] = scratch[i] * lowOn + (1.0f - lowOn);
    }
    if (highOn != 0.0f)
    {
        cutMagnitude(0, v[P::highCutFreq], v[P::highCutSlope] / 6.0f, highCut);
        for (uint32_t i = 0; i < n; ++i)
            highCut[i] = highCut[i] * highOn + (1.0f - highOn);
    }
    // The floor of 1e-6 limits the cuts' share to -120 dB and keeps the logarithm finite where the
    // product reaches zero.
    for (uint32_t i = 0; i < n; ++i)
        curveDb[i] += std::log(std::max(scratch[i] * highCut[i], 1e-6f)) * dbPerNaturalLog;
    return peak;
}
