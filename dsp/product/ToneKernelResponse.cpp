/*
 * Turns one set of parameter values into FIR kernels and measures their gain at given frequencies.
 * design draws the shelf, air and total curves over the FFT bins and has them made into one
 * kernel, or into two that split the curve when the linear-phase designer exists. It also records
 * which kernels are shaped, and magnitudesDb sums the dB of just those, so before the first design
 * the result is 0 dB everywhere.
 */
#include "ToneKernelResponse.h"

#include "Accelerate.h"
#include "MRV0417Curves.h"
#include "MRV0417DSP.h"
#include "MRVBackend.h"
#include "ParameterIndex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
namespace P = ParameterIndex;

// Goertzel's recurrence over the taps for every frequency at once, adding each
// frequency's power gain in dB to out. Double precision keeps the recurrence's
// growth near 0 Hz and half the rate far below the 0.01 dB the curve needs.
void addKernelDb(const double* taps, unsigned n, const double* c, uint32_t count, double* last, double* previous,
                 float* outDb)
{
    std::fill_n(last, count, 0.0);
    std::fill_n(previous, count, 0.0);
    for (unsigned k = 0; k < n; ++k)
    {
        const double x = taps[k];
        for (uint32_t i = 0; i < count; ++i)
        {
            // The old last value must move to previous before it is replaced, since the next tap
            // needs both.
            const double next = x + c[i] * last[i] - previous[i];
            previous[i] = last[i];
            last[i] = next;
        }
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Gives the squared magnitude without complex arithmetic. Two taps of 1 at 0 Hz, where c =
        // 2, end with last = 3 and previous = 1: 9 + 1 - 6 = 4, or 6.02 dB, as expected for a sum
        // of 2.
        const double power = last[i] * last[i] + previous[i] * previous[i] - c[i] * last[i] * previous[i];
        outDb[i] += float(10.0 * std::log10(power));
    }
}
} // namespace

ToneKernelResponse::ToneKernelResponse(double rate, bool highQuality)
    : sampleRate(rate),
      fftSize(MRV0417DSP::fftSizeFor(rate, highQuality)),
      minimumPhase(rate, fftSize, false, 1.0),
      linearPhase(highQuality ? std::make_unique<MRVCurveKernelDesign>(rate, fftSize, true, 1.0) : nullptr),
      binFrequencies(fftSize / 2, true),
      bass(fftSize / 2, true),
      treble(fftSize / 2, true),
      air(fftSize / 2, true),
      total(fftSize / 2, true),
      share(fftSize / 2, true),
      minimumKernel(fftSize, true),
      linearKernel(highQuality ? fftSize : 1u, true)
{
    // The bins run from 0 Hz in steps of rate / fftSize and stop one step short of half the rate.
    const double start = 0.0, step = sampleRate / double(fftSize);
    vDSP_vrampD(&start, &step, binFrequencies.data(), 1, fftSize / 2);
}

void ToneKernelResponse::design(const float* v)
{
    // The same curves and split as the chain's, so the kernels are the chain's bit for bit.
    const unsigned bins = fftSize / 2;
    const double* f = binFrequencies.data();
    makeShelfCurve(f, treble.data(), bins, true, v[P::trebleOn] != 0.0f, v[P::trebleFreq], v[P::trebleGain],
                   v[P::trebleSlope]);
    makeShelfCurve(f, bass.data(), bins, false, v[P::bassOn] != 0.0f, v[P::bassFreq], v[P::bassGain],
                   v[P::bassSlope]);
    makeAirCurve(f, air.data(), bins, v[P::masterAir], v[P::masterMix]);
    makeTotalCurve(bass.data(), treble.data(), air.data(), total.data(), bins, v[P::masterMix]);
    // Without a linear-phase designer the whole curve goes to the minimum-phase kernel, and
    // linearShaped keeps its initial false.
    if (!linearPhase)
    {
        minimumShaped = minimumPhase.design(total.data(), minimumKernel.data());
        return;
    }
    // A linearPhase value of 25 gives the linear kernel 0.25 of the curve and the minimum-phase
    // one 0.75. Both scaled curves use the share buffer, so the first kernel is designed before
    // the second scaling overwrites it.
    const double linearShare = double(v[P::linearPhase]) * 0.01;
    vMRV_simd->vsMul(total.data(), 1.0 - linearShare, share.data(), bins);
    minimumShaped = minimumPhase.design(share.data(), minimumKernel.data());
    vMRV_simd->vsMul(total.data(), linearShare, share.data(), bins);
    linearShaped = linearPhase->design(share.data(), linearKernel.data());
}

double ToneKernelResponse::frequencyConstant(double frequency) const
{
    // Frequencies above half the rate take the value at half the rate, -2; 0 Hz gives 2.
    const double f = std::clamp(frequency, 0.0, 0.5 * sampleRate);
    return 2.0 * std::cos(2.0 * std::numbers::pi * f / sampleRate);
}

void ToneKernelResponse::magnitudesDb(const double* constants, uint32_t count, double* state, float* outDb) const
{
    // A unit impulse is 0 dB everywhere: a flat share costs nothing.
    std::fill_n(outDb, count, 0.0f);
    if (minimumShaped)
        addKernelDb(minimumKernel.data(), fftSize, constants, count, state, state + count, outDb);
    // The same state serves both kernels because addKernelDb clears it first, and their dB values
    // add up in outDb.
    if (linearShaped)
        addKernelDb(linearKernel.data(), fftSize, constants, count, state, state + count, outDb);
}

float ToneKernelResponse::magnitudeDb(double frequency) const
{
    const double constant = frequencyConstant(frequency);
    double state[2];
    float db = 0.0f;
    magnitudesDb(&constant, 1, state, &db);
    return db;
}
