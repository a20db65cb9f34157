#pragma once
// Set-up maths of the sample-rate converter: the rate plan (mode, ratio, L/M
// factors), the anti-aliasing filter requirements of the nine quality
// presets, the Kaiser-windowed sinc, the buffer sizing and the latency.

#include <cstddef>
#include <cstdint>
#include <vector>

struct MRVSRCRatePlan
{
    enum Mode : unsigned
    {
        kPassThrough = 0,
        kUp = 1,
        kDown = 2,
    };

    double sourceRate = 0; // floored
    double destRate = 0;   // floored
    unsigned mode = kPassThrough;
    double ratio = 1;        // destination/source when up-sampling, source/destination when down-sampling
    bool fractional = false; // the ratio is not a whole number
    unsigned L = 0, M = 0;   // up and down factors of a fractional conversion
    unsigned gcd = 0;
    unsigned commonRate = 0; // informational

    bool isIntegerUp() const { return mode == kUp && !fractional; }
    bool isIntegerDown() const { return mode == kDown && !fractional; }
};

// Floors both rates and derives the conversion. Throws std::runtime_error
// "MRVSRC: source Sr is out of bounds" / "MRVSRC: dest Sr is out of bounds"
// for a rate below 8000 or not a number.
MRVSRCRatePlan planSampleRates(double sourceRate, double destRate);

struct MRVSRCFilterSpec
{
    double attenuation = 0; // stop-band attenuation in dB
    double cutoff = 0;      // normalised to the Nyquist frequency of the filter's own rate
    double beta = 0;        // Kaiser beta
    unsigned length = 0;    // taps, odd
};

// Quality presets 0 .. 8; any other value behaves as 2. Minimum phase asks for 12 dB more.
MRVSRCFilterSpec srcFilterSpec(const MRVSRCRatePlan& plan, unsigned quality, bool minimumPhase);

// The linear-phase prototype: Kaiser-windowed ideal low-pass of spec.length taps.
std::vector<double> srcPrototypeFilter(const MRVSRCFilterSpec& spec);

// The minimum-phase filter with the magnitude response of h (same length):
// designed from h's spectrum on an 8x oversampled grid, magnitudes limited to +-300 dB.
std::vector<double> srcMinimumPhase(const std::vector<double>& h);

// The gain the stored taps are normalised with: unity DC gain of the prototype,
// times the zero-stuffing loss (L, or the ratio for integer up-sampling).
// The float converter passes the multiplier through single precision.
template <typename T>
double srcFilterGainMultiplier(const MRVSRCRatePlan& plan)
{
    double multiplier = 1.0;
    if (plan.fractional)
        multiplier = static_cast<double>(static_cast<T>(plan.L));
    else if (plan.mode == MRVSRCRatePlan::kUp)
        multiplier = static_cast<double>(static_cast<T>(plan.ratio));
    return multiplier;
}

// Reverses h (the converter stores taps reversed) and scales it by
// multiplier / sum(h), converting to the processing type.
template <typename T>
std::vector<T> srcStoredTaps(const std::vector<double>& h, double multiplier)
{
    std::vector<double> reversed(h.rbegin(), h.rend());
    double sum = 0;
    for (double v : reversed)
        sum += v;
    const double gain = 1.0 / sum * multiplier;
    std::vector<T> taps(reversed.size());
    for (std::size_t i = 0; i < reversed.size(); ++i)
        taps[i] = static_cast<T>(gain != 1.0 ? reversed[i] * gain : reversed[i]);
    return taps;
}

struct MRVSRCSizes
{
    unsigned maxSourceLength = 0;
    unsigned maxDestLength = 0;
    unsigned destCapacity = 0;    // maxDestLength + ceil(ratio)
    unsigned perPhaseLength = 0;  // zeros that pre-fill the source history
};

// Sizes the buffers from exactly one given maximum length; returns 1 (and
// leaves sizes untouched) when both or neither are given, else 0.
uint16_t planSrcSizes(const MRVSRCRatePlan& plan, unsigned filterLength, const unsigned* maxSourceLength,
                      const unsigned* maxDestLength, MRVSRCSizes& sizes);

// Latency in destination-rate samples of a set-up converter.
double srcLatency(const MRVSRCRatePlan& plan, unsigned filterLength, bool minimumPhase);
