#pragma once
// Independent references for the layer's tests: a naive DFT in long double
// and seeded test signals.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace mrvtest
{
using Spectrum = std::vector<std::complex<long double>>;

// X[k] = Σ x[n]·e^(sign·2πikn/N), sign −1 forward, +1 inverse; no scaling.
template <typename T>
Spectrum naiveDft(const std::vector<T>& re, const std::vector<T>& im, int sign)
{
    const std::size_t n = re.size();
    // Twiddles indexed by k·m modulo N keep every angle exact.
    Spectrum twiddle(n);
    for (std::size_t j = 0; j < n; ++j)
        twiddle[j] = std::polar(1.0L, sign * 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(j) /
                                          static_cast<long double>(n));
    Spectrum out(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        std::complex<long double> sum = 0;
        for (std::size_t m = 0; m < n; ++m)
            sum += std::complex<long double>(re[m], im[m]) * twiddle[(k * m) % n];
        out[k] = sum;
    }
    return out;
}

template <typename T>
std::vector<T> randomSignal(std::size_t n, unsigned seed, T low = T(-1), T high = T(1))
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(low, high);
    std::vector<T> v(n);
    for (T& x : v)
        x = T(dist(rng));
    return v;
}

// Largest |got − want| relative to the largest |want|.
inline long double relativeError(const Spectrum& got, const Spectrum& want)
{
    long double error = 0, scale = 0;
    for (std::size_t k = 0; k < want.size(); ++k)
    {
        error = std::max(error, std::abs(got[k] - want[k]));
        scale = std::max(scale, std::abs(want[k]));
    }
    return scale == 0 ? error : error / scale;
}
} // namespace mrvtest
