#pragma once
// The product display's own model of the equaliser's magnitude response: the
// bass and treble shelves, the "Master Air" curve from a coarse 64-point
// table with a soft limit at 15 dB, and the low and high cuts as analytic
// Butterworth magnitudes blended across fractional orders. The display
// evaluates it over the response thumbnail's points each frame a parameter
// moved; filterMagnitudeDb evaluates it at one frequency for a host's
// response-curve query.
//
// Threads: a ResponseCurveModel belongs to the display (render thread);
// filterMagnitudeDb touches no shared state and runs on any thread. Values
// are the 24 plain parameter values in parameter-index order.

#include "MRVArray.h"
#include "MRVBiquadDesign.h"

#include <array>
#include <cstdint>

// The model's response at one frequency in dB; the cuts are designed for a
// fixed 96 kHz rate, in double precision like the curve's. Allocates nothing.
float filterMagnitudeDb(const float* values, float frequency);

class ResponseCurveModel
{
public:
    static constexpr unsigned maxSections = 4;

    // Tables for the given frequencies (clamped to at least 0.1 Hz) at a rate.
    // Throws std::bad_alloc.
    ResponseCurveModel(const float* frequencies, uint32_t pointCount, float sampleRate);

    // The curve in dB into curveDb; scratch and highCut are pointCount working
    // values each. Returns the largest shelf magnitude in dB (before air and
    // cuts), which sets the thumbnail's range.
    float evaluate(const float* values, float* curveDb, float* scratch, float* highCut);

    // The magnitude of a Butterworth cut (type 1 high-pass, 0 low-pass) of a
    // possibly fractional order at each point, into out.
    void cutMagnitude(unsigned type, float cutoff, float order, float* out);

    uint32_t pointCount;
    float sampleRate;
    MRVArray<float> frequencies, ceilOrderCurve;
    // Double: a cut far below the rate cancels to a few parts in a million near DC.
    MRVArray<double> cosW, cos2W, sinW, sin2W;
    uint32_t sectionCount = 0;
    std::array<MRVBiquadSection<double>, maxSections> sections;

private:
    void wholeOrderMagnitude(unsigned type, float cutoff, unsigned order, float* out);
};

namespace ResponseCurveFormulas
{
// Shelf gain, linear: the treble T or bass B of the display, before any reciprocal.
float shelfGain(float frequency, float shelfFrequency, float gainDb, float slopePercent, bool treble);
// Air in dB at one frequency for an air amount and a mix, with the 15 dB soft limit.
float airDb(float frequency, float airPercent, float mixPercent);
// The 64-point air table, dB per unit of air amount at i × 22050 / 64 Hz.
extern const std::array<float, 64> airTable;
constexpr float airTableIndexPerHz = 0.0029024943f; // 64 / 22050
} // namespace ResponseCurveFormulas
