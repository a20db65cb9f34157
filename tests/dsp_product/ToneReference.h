#pragma once
// Closed-form references for the product chain's magnitude response, written
// from the formulas and independent of the chain's code: the bass and treble
// shelves, the air curve read from the air table, the bilinear Butterworth
// cuts, and a plain DFT of a measured impulse response.
#include "MRV0417DSP.h"
#include "MRVAirTable.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace mrvtest
{
// The tone settings {bf, bg, bs, tf, tg, ts, air, mix}.
struct Tone
{
    double bf = 200, bg = 0, bs = 50, tf = 5000, tg = 0, ts = 50, air = 0, mix = 100;
};

inline double shelfDb(double f, double freq, double gain, double slope, bool treble)
{
    const double p = std::pow(2.0, 3.0 * slope / 100.0);
    const double a = std::pow(10.0, std::abs(gain) / 20.0);
    const double low = 1.0 / std::sqrt(1.0 + std::pow(f / freq, p));
    const double lin = 1.0 + (a - 1.0) * (treble ? 1.0 - low : low);
    return (gain < 0 ? -20.0 : 20.0) * std::log10(lin);
}

inline double airDb(double f, double airPercent, double mix)
{
    const double x = f / kMRVAirTableStepHz;
    const unsigned i = unsigned(x);
    const double t = kMRVAirTable[i] + (kMRVAirTable[i + 1] - kMRVAirTable[i]) * (x - i);
    const double k = -airPercent / 100.0 * mix / 100.0;
    double v = t * k + (k > 0 ? 1.32 * k : 0.0);
    if (v > 9.0)
        v = 9.0 + 3.0 * (v - 9.0) / (v - 9.0 + 3.0);
    return v;
}

inline double toneDb(const Tone& t, double f)
{
    return (shelfDb(f, t.bf, t.bg, t.bs, false) + shelfDb(f, t.tf, t.tg, t.ts, true)) * t.mix / 100.0
           + airDb(f, t.air, t.mix);
}

// A bilinear Butterworth low-pass (or high-pass) of a whole order, in dB.
inline double butterworthDb(bool highPass, double order, double fc, double f, double rate)
{
    const double r = std::tan(std::numbers::pi * f / rate) / std::tan(std::numbers::pi * std::min(fc, 0.495 * rate) / rate);
    return -10.0 * std::log10(1.0 + std::pow(highPass ? 1.0 / r : r, 2.0 * order));
}

inline std::complex<double> dft(const std::vector<double>& h, double f, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * std::numbers::pi * f / rate;
    for (size_t k = 0; k < h.size(); ++k)
        sum += h[k] * std::polar(1.0, -w * double(k));
    return sum;
}

inline double magnitudeDb(const std::vector<double>& h, double f, double rate)
{
    return 20.0 * std::log10(std::abs(dft(h, f, rate)));
}

inline void applyTone(MRVAbstractDSP& chain, const Tone& t)
{
    chain.setParameter(ParameterIndex::bassFreq, float(t.bf), false);
    chain.setParameter(ParameterIndex::bassGain, float(t.bg), false);
    chain.setParameter(ParameterIndex::bassSlope, float(t.bs), false);
    chain.setParameter(ParameterIndex::trebleFreq, float(t.tf), false);
    chain.setParameter(ParameterIndex::trebleGain, float(t.tg), false);
    chain.setParameter(ParameterIndex::trebleSlope, float(t.ts), false);
    chain.setParameter(ParameterIndex::masterAir, float(t.air), false);
    chain.setParameter(ParameterIndex::masterMix, float(t.mix), false);
}
} // namespace mrvtest
