/*
 * Computes the two shelves and the air curve independently and then, from those three finished
 * arrays, their decibel sum; no state is kept between calls, so the caller sets the order.
 */
#include "MRV0417Curves.h"

#include "Accelerate.h"
#include "MRVAirTable.h"
#include "MRVBackend.h"

#include <cmath>

void makeShelfCurve(const double* f, double* out, unsigned n, bool treble, bool on, double freq, double gainDb,
                    double slopePercent)
{
    if (!on)
    {
        vMRV_simd->vFill(out, 1.0, n);
        return;
    }
    // Slope 0 gives p = 1 and slope 100 gives p = 8, a much steeper transition.
    const double p = std::exp2(3.0 * slopePercent / 100.0);
    const double a = std::exp(std::abs(gainDb) / 8.656170245333781) - 1.0;
    for (unsigned k = 0; k < n; ++k)
    {
        // At f = freq this is 0.707 whatever p is, and at 0 Hz it is 1.
        const double lowShare = 1.0 / std::sqrt(1.0 + std::pow(f[k] / freq, p));
        out[k] = 1.0 + a * (treble ? 1.0 - lowShare : lowShare);
    }
    if (gainDb < 0.0)
        vMRV_simd->vRec(out, out, n);
}

void makeAirCurve(const double* f, double* out, unsigned n, double airPercent, double mixPercent)
{
    vMRV_simd->vTabi(f, 1.0 / kMRVAirTableStepHz, 0.0, kMRVAirTable, kMRVAirTableSize, out, n);
    const double k = (-airPercent / 100.0) * (mixPercent / 100.0);
    vMRV_simd->vsMul(out, k, out, n);
    if (k > 0.0)
        vMRV_simd->vsAdd(out, 1.32 * k, out, n);
    for (unsigned i = 0; i < n; ++i)
    {
        // Joins the straight part with equal slope and approaches 12 dB without reaching it: 12 dB
        // in gives 9 + 9/6 = 10.5.
        const double over = out[i] - 9.0;
        if (over > 0.0)
            out[i] = 9.0 + 3.0 * over / (over + 3.0);
    }
}

void makeTotalCurve(const double* bass, const double* treble, const double* air, double* total, unsigned n,
                    double mixPercent)
{
    vMRV_simd->vMul(bass, treble, total, n);
    const int count = int(n);
    vvlog(total, total, &count);
    // The factor is 20/ln 10, since vvlog is a natural logarithm; air already carries its mix.
    vMRV_simd->vsMul(total, 8.685889638065037 * (mixPercent * 0.01), total, n);
    vMRV_simd->vAdd(air, total, n);
}
