#pragma once
// The model of the equaliser's magnitude response that the product display
// draws and the processor's curve query answers from, made to follow what the
// chain does: the bass and treble shelves, "Master Air" and the
// mix as the gain of the FIR kernels the chain designs from them
// (ToneKernelResponse), and the low and high cuts as the chain's designed
// Butterworth sections, a fractional order mixing the two whole orders'
// complex responses as the chain mixes their outputs. The display evaluates it
// over the response thumbnail's points each frame a parameter moved, designing
// the kernels once per frame and only when a tone value moved; a host's
// response-curve query designs them once per setting (SettingResponse).
//
// Threads: a ResponseCurveModel belongs to the display (render thread); a
// SettingResponse answers on any thread once built; filterMagnitudeDb touches
// no shared state and runs on any thread. Values are the 24 plain parameter
// values in parameter-index order. A ResponseCurveModel allocates nothing
// after construction.

#include "MRVArray.h"
#include "MRVBiquadDesign.h"
#include "ParameterIndex.h"
#include "ToneKernelResponse.h"

#include <array>
#include <cstdint>

// The model for one setting at any frequency, for a host's curve query: the
// kernels and cuts of the given rate, the cuts in double precision like the
// curve's. The kernels are designed at construction, which allocates (throws
// std::bad_alloc); db allocates nothing.
class SettingResponse
{
public:
    // The rate of a query that knows none.
    static constexpr double defaultRate = 96000.0;

    SettingResponse(const float* values, double sampleRate);
    float db(float frequency) const;

private:
    std::array<float, 24> values;
    double sampleRate;
    ToneKernelResponse tone;
};

// SettingResponse(values, SettingResponse::defaultRate).db(frequency): one
// frequency designs the kernels anew, so a whole curve of one setting should
// keep a SettingResponse.
float filterMagnitudeDb(const float* values, float frequency);

class ResponseCurveModel
{
public:
    static constexpr unsigned maxSections = 4;
    // The tone values the kernels are designed from.
    static constexpr std::array<unsigned, 12> toneIndices{
        ParameterIndex::bassOn,     ParameterIndex::bassFreq,    ParameterIndex::bassGain,
        ParameterIndex::bassSlope,  ParameterIndex::trebleOn,    ParameterIndex::trebleFreq,
        ParameterIndex::trebleGain, ParameterIndex::trebleSlope, ParameterIndex::masterAir,
        ParameterIndex::masterMix,  ParameterIndex::linearPhase, ParameterIndex::hqMode};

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
    ToneKernelResponse standardTone, hqTone;
    MRVArray<double> toneConstants, toneState;
    MRVArray<float> toneDb;
    std::array<float, toneIndices.size()> designedFor{};
    bool toneDesigned = false;

    // Designs the kernels into toneDb unless the tone values are those of the last design.
    void updateTone(const float* values);
    // Designs a whole order and writes its complex response at each point into re, im.
    void wholeOrderResponse(unsigned type, float cutoff, unsigned order, double* re, double* im);
};

namespace ResponseCurveFormulas
{
// Shelf gain, linear: the treble T or bass B of the display, before any reciprocal.
float shelfGain(float frequency, float shelfFrequency, float gainDb, float slopePercent, bool treble);
} // namespace ResponseCurveFormulas
