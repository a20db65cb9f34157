#pragma once
// Nominal costs, in nanoseconds, of the steps that turn a tone change into
// kernels: measured on one machine (AMD EPYC, AVX-512, FFTW's estimated plans)
// with a margin, and fixed, so that how those steps spread over audio blocks
// (MRVWorkBudget) depends only on the sizes involved, never on a clock.

#include <bit>

namespace MRVNominalCost
{
// One pass of a copy, scale, clip, multiply or add over one double.
constexpr double kPass = 1.0;
// Clearing one double (a memset).
constexpr double kClear = 0.4;
// exp of one value.
constexpr double kExp = 8.0;
// exp of a real part times the cosine and sine of an imaginary part.
constexpr double kComplexExp = 20.0;
// A shelf curve's pow, square root and share at one bin.
constexpr double kShelf = 26.0;
// The air table read, scaled and soft-limited at one bin.
constexpr double kAir = 4.0;
// The total curve's product, logarithm, scale and sum at one bin.
constexpr double kTotal = 10.0;
// A 128-tap kernel partition: its absolute sum, 256-point transform and scale.
constexpr double kPartition = 600.0;

// A real FFT of n points (a power of two), either way.
constexpr double realFFT(unsigned n) { return 0.25 * double(n) * double(std::bit_width(n) - 1); }
} // namespace MRVNominalCost
