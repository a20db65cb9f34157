#pragma once
// The product display's model of the equaliser's magnitude response, made to
// follow what the chain does: the bass and treble shelves, the "Master Air"
// curve read from the chain's own air table with the chain's soft limit on
// lifts above 9 dB, and the low and high cuts as the chain's designed
// Butterworth sections, a fractional order mixing the two whole orders'
// complex responses as the chain mixes their outputs. The display evaluates it
// over the response thumbnail's points each frame a parameter moved;
// filterMagnitudeDb evaluates it at one frequency for a host's response-curve
// query.
//
// Threads: a ResponseCurveModel belongs to the display (render thread);
// filterMagnitudeDb touches no shared state and runs on any thread. Values
// are the 24 plain parameter values in parameter-index order. Nothing
// allocates after construction.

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
    MRVArray<float> frequencies;
    // Double: a cut far below the rate cancels to a few parts in a million near DC.
    MRVArray<double> cosW, cos2W, sinW, sin2W;
    // The lower whole order's complex response while the upper one is evaluated.
    MRVArray<double> lowerRe, lowerIm;
    uint32_t sectionCount = 0;
    std::array<MRVBiquadSection<double>, maxSections> sections;

private:
    // Designs a whole order and writes its complex response at each point into re, im.
    void wholeOrderResponse(unsigned type, float cutoff, unsigned order, double* re, double* im);
};

namespace ResponseCurveFormulas
{
// Shelf gain, linear: the treble T or bass B of the display, before any reciprocal.
float shelfGain(float frequency, float shelfFrequency, float gainDb, float slopePercent, bool treble);
// Air in dB at one frequency for an air amount and a mix, with the 9 dB soft limit on lifts.
float airDb(float frequency, float airPercent, float mixPercent);
} // namespace ResponseCurveFormulas
