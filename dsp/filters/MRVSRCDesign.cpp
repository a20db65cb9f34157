/*
 * Works out, from two sample rates and a quality number, everything a converter must know before
 * it runs: conversion mode and factors, filter specification, taps, buffer sizes and delay. The
 * rate plan has to exist first, because its mode, ratio, L and M steer the filter specification,
 * the sizing and the latency. The specification then yields a linear-phase prototype, which can be
 * passed on for a minimum-phase version of equal length. No state is kept between calls.
 */
#include "MRVSRCDesign.h"

#include "MRVFIRDesigner.h"
#include "Accelerate.h"
#include "MRVFFT.h"
#include "MRVPowerOfTwo.h"
#include "MRVKaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
double flooredRate(double rate, const char* message)
{
    if (!(rate >= 8000.0)) // NaN fails too
        throw std::runtime_error(message);
    // Whole hertz are needed because the gcd and the L/M factors are computed on integers; 44100.7
    // becomes 44100.
    return std::floor(rate);
}

// Euclid's algorithm: 44100 and 48000 leave the remainders 44100, 3900, 1200, 300 and 0, so the
// result is 300.
unsigned euclidGcd(uint64_t a, uint64_t b)
{
    while (b != 0)
    {
        const uint64_t r = a % b;
        a = b;
        b = r;
    }
    return static_cast<unsigned>(a);
}

unsigned ceilToUnsigned(double v) { return static_cast<unsigned>(std::ceil(v)); }

struct QualityPreset
{
    double attenuation, passEdge, stopEdge;
};

// Edges are fractions of the Nyquist frequency of the lower rate.
QualityPreset qualityPreset(unsigned quality, double lowerRate)
{
    // Here f is twice the edge in hertz, so f / lowerRate is already a fraction of Nyquist. For
    // 40000 the edge is about 0.886 at 44.1 kHz, while at 96 kHz the raw 0.407 is raised to 0.75.
    const auto clampedEdge = [&](double f) { return std::clamp(f / lowerRate * 0.9771, 0.75, 0.9); };
    switch (quality > 8 ? 2 : quality)
    {
    case 0: return {132, clampedEdge(40000), 1.02};
    case 1: return {120, clampedEdge(38000), 1.02};
    case 3: return {168, 0.93, 1.01};
    case 4: return {186, 0.93, 1.01};
    case 5: return {192, 0.93, 0.997};
    case 6: return {120, 0.9070294784580499, 1.09297052154195}; // 20 kHz at 44.1 kHz, mirrored stop edge
    case 7: return {100, 0.4985, 1.02};
    case 8: return {100, 10000 / (0.5 * lowerRate), 1.02};
    default: return {162, 0.93, 1.02};
    }
}
} // namespace

MRVSRCRatePlan planSampleRates(double sourceRate, double destRate)
{
    MRVSRCRatePlan plan;
    plan.sourceRate = flooredRate(sourceRate, "MRVSRC: source Sr is out of bounds");
    plan.destRate = flooredRate(destRate, "MRVSRC: dest Sr is out of bounds");

    const double r = plan.destRate / plan.sourceRate;
    if (r == 1.0)
        return plan;

    plan.mode = r > 1.0 ? MRVSRCRatePlan::kUp : MRVSRCRatePlan::kDown;
    // Kept above 1 in both directions, so later code must consult mode to know whether to multiply
    // or divide by it.
    plan.ratio = r > 1.0 ? r : 1.0 / r;
    plan.fractional = plan.ratio != std::trunc(plan.ratio);
    if (plan.fractional)
    {
        const auto source = static_cast<uint64_t>(plan.sourceRate);
        const auto dest = static_cast<uint64_t>(plan.destRate);
        plan.gcd = euclidGcd(source, dest);
        // 44100 to 48000 with gcd 300 gives L = 160 and M = 147, and a common rate of 7056000.
        plan.L = static_cast<unsigned>(std::round(plan.destRate / plan.gcd));
        plan.M = static_cast<unsigned>(std::round(plan.sourceRate / plan.gcd));
        plan.commonRate = static_cast<unsigned>(plan.sourceRate * plan.destRate / plan.gcd);
    }
    return plan;
}

MRVSRCFilterSpec srcFilterSpec(const MRVSRCRatePlan& plan, unsigned quality, bool minimumPhase)
{
    const QualityPreset preset = qualityPreset(quality, std::min(plan.sourceRate, plan.destRate));
    // The filter runs at the raised rate, so edges given against the lower rate's Nyquist shrink
    // by this factor: 160 for 44.1 to 48 kHz in either direction.
    const double g = plan.fractional ? static_cast<double>(std::max(plan.L, plan.M)) : plan.ratio;

    MRVSRCFilterSpec spec;
    spec.attenuation = preset.attenuation + (minimumPhase ? 12.0 : 0.0);
    spec.cutoff = (preset.passEdge + preset.stopEdge) * 0.5 / g;
    // Half the band width in Nyquist units, which equals the full width in cycles per sample.
    const double transition = preset.stopEdge / g - spec.cutoff; // cycles per sample at the filter's rate

    // Kaiser's length estimate (14.357... = 2.285 x 2 pi), raised to a multiple of 2h, plus one.
    const double h = plan.fractional ? static_cast<double>(plan.M) : std::trunc(plan.ratio);
    // Doubling the rate with preset 2 and linear phase gives a transition of 0.0225 and an
    // estimate of about 119.2, hence 120 * 4 + 1 = 481 taps. Half of length - 1 is then a multiple
    // of h, which makes the delay a whole number of output samples.
    const double estimate = (spec.attenuation - 7.95) / 14.357078426905355 / transition / (2.0 * h);
    spec.length = ceilToUnsigned(estimate) * static_cast<unsigned>(2.0 * h) + 1;
    spec.beta = 0.1102 * (spec.attenuation - 8.7);
    return spec;
}

std::vector<double> srcPrototypeFilter(const MRVSRCFilterSpec& spec)
{
    const unsigned n = spec.length;
    std::vector<double> h(n);
    // The length is odd, so this is the exact middle tap; there x is 0 and the sinc takes its
    // limit of 1 instead of 0 / 0.
    const double centre = static_cast<double>(n / 2);
    for (unsigned i = 0; i < n; ++i)
    {
        const double x = (static_cast<double>(i) - centre) * spec.cutoff * 3.141592653589793;
        h[i] = (x == 0.0 ? 1.0 : std::sin(x) / x) * spec.cutoff;
    }
    std::vector<double> window(n);
    kaiserWindow(window.data(), n, false, spec.beta);
    for (unsigned i = 0; i < n; ++i)
        h[i] *= window[i];
    return h;
}

std::vector<double> srcMinimumPhase(const std::vector<double>& h)
{
    const auto n = static_cast<unsigned>(h.size());
    const unsigned log2F = log2Ceil(n) + 3;
    const unsigned f = 1u << log2F;

    MRVArray<double> re(f, true);
    MRVArray<double> im(f, true);
    std::copy(h.begin(), h.end(), re.data());
    {
        vMRV_FFT::FFTData<vMRV_FFT::Complex, double> forward(f);
        const DSPDoubleSplitComplex data{re.data(), im.data()};
        vDSP_fft_zipD(forward.mSetup, &data, 1, log2F, kFFTDirection_Forward);
    }

    MRVFIRDesigner designer(nullptr, f, false);
    double* magnitudes = designer.getMagnitudes();
    // Only the magnitude is kept and the phase dropped. Half the bins suffice because the spectrum
    // of real taps is mirrored. This must finish before design() reuses im for its output.
    for (unsigned k = 0; k < f / 2; ++k)
        magnitudes[k] = std::clamp(std::hypot(re[k], im[k]), 1e-15, 1e15);
    designer.design(im.data(), false);
    return std::vector<double>(im.data(), im.data() + n);
}

uint16_t planSrcSizes(const MRVSRCRatePlan& plan, unsigned filterLength, const unsigned* maxSourceLength,
                      const unsigned* maxDestLength, MRVSRCSizes& sizes)
{
    if ((maxSourceLength != nullptr) == (maxDestLength != nullptr))
        return 1;

    MRVSRCSizes s;
    if (plan.mode == MRVSRCRatePlan::kPassThrough)
    {
        s.maxSourceLength = s.maxDestLength = maxSourceLength ? *maxSourceLength : *maxDestLength;
        s.destCapacity = s.maxDestLength + 1;
        sizes = s;
        return 0;
    }

    const double ratio = plan.ratio;
    // Fractional conversions get headroom because the count per block varies. For 44.1 to 48 kHz,
    // 512 source samples give 557 + 2 = 559 at most, and a capacity of 561.
    const double c = plan.fractional ? std::ceil(ratio) : 0.0;
    const bool up = plan.mode == MRVSRCRatePlan::kUp;
    if (maxDestLength)
    {
        const double q = *maxDestLength;
        s.maxDestLength = *maxDestLength;
        s.maxSourceLength = up ? ceilToUnsigned((q + c) / ratio) : static_cast<unsigned>(std::trunc(q * ratio) + c);
    }
    else
    {
        const double p = *maxSourceLength;
        s.maxSourceLength = *maxSourceLength;
        s.maxDestLength = up ? static_cast<unsigned>(std::trunc(p * ratio) + c) : ceilToUnsigned((p + c) / ratio);
    }
    s.destCapacity = s.maxDestLength + ceilToUnsigned(ratio);
    // Source samples spanned by the filter: taps divided by the up factor, or all of them when
    // down-sampling. 481 taps at ratio 2 need 241 going up and 481 going down.
    if (plan.fractional)
        s.perPhaseLength = filterLength / plan.L;
    else if (up)
        s.perPhaseLength = ceilToUnsigned(filterLength / ratio);
    else
        s.perPhaseLength = filterLength;
    sizes = s;
    return 0;
}

double srcLatency(const MRVSRCRatePlan& plan, unsigned filterLength, bool minimumPhase)
{
    if (plan.mode == MRVSRCRatePlan::kPassThrough || minimumPhase)
        return 0.0;
    // A symmetric filter delays by half its length at its own rate, which is M times the
    // destination rate for fractional conversion, equal to it for integer up and ratio times it
    // for integer down.
    const double halfLength = (static_cast<double>(filterLength) - 1.0) / 2.0;
    if (plan.fractional)
        return halfLength / plan.M;
    if (plan.mode == MRVSRCRatePlan::kUp)
        return halfLength;
    return halfLength / plan.ratio;
}
