// Filling, reversing, ramps and the Hann window.

#include "VectorDsp.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

namespace
{
// Writes generated or rearranged values straight into the caller's array, in float and double
// forms, plus an int fill. The public functions at the end only choose a type and pass on to the
// templates above them, which keep no state. Strided loops turn the counter into the stride's type
// before multiplying, so a negative stride walks backwards from the given pointer.
template <typename T>
void reverse(T* c, vDSP_Stride ic, vDSP_Length n)
{
    // Here j is one past the upper element still to swap. For n = 5 the pairs are (0, 4) and (1,
    // 3), and the middle stays put. Testing i + 1 < j rather than i < j - 1 keeps the unsigned
    // arithmetic from wrapping when n is 0.
    for (vDSP_Length i = 0, j = n; i + 1 < j; ++i)
    {
        --j;
        std::swap(c[vDSP_Stride(i) * ic], c[vDSP_Stride(j) * ic]);
    }
}

template <typename T>
void fill(T value, T* c, vDSP_Stride ic, vDSP_Length n)
{
    if (ic == 1)
        for (vDSP_Length k = 0; k < n; ++k)
            c[k] = value;
    else
        for (vDSP_Length k = 0; k < n; ++k)
            c[vDSP_Stride(k) * ic] = value;
}

// start + k·step for every k, so the last value carries one rounding only.
// A 32-bit index converts to T in vector registers.
template <typename T>
void ramp(const T* a, const T* b, T* c, vDSP_Stride ic, vDSP_Length n)
{
    // Both are read before the first write, so a or b may point into c.
    const T start = *a, step = *b;
    if (ic == 1 && n <= vDSP_Length(std::numeric_limits<std::int32_t>::max()))
        for (std::int32_t k = 0, count = std::int32_t(n); k < count; ++k)
            c[k] = start + T(k) * step;
    else
        for (vDSP_Length k = 0; k < n; ++k)
            c[vDSP_Stride(k) * ic] = start + T(k) * step;
}

// Periodic window, computed in long double and rounded once to T.
template <typename T>
void hann(T* c, vDSP_Length n)
{
    // Dividing by n, not n - 1, leaves out the closing zero: n = 4 gives 0, 0.5, 1, 0.5.
    const long double w = 2.0L * std::numbers::pi_v<long double> / static_cast<long double>(n);
    for (vDSP_Length k = 0; k < n; ++k)
        c[k] = T(0.5L * (1.0L - std::cos(w * static_cast<long double>(k))));
}
} // namespace

void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N) { reverse(C, IC, N); }
void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N) { reverse(C, IC, N); }
void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N) { fill(0.0f, C, IC, N); }
void vDSP_vclrD(double* C, vDSP_Stride IC, vDSP_Length N) { fill(0.0, C, IC, N); }
void vDSP_vfilli(const int* A, int* C, vDSP_Stride IC, vDSP_Length N) { fill(*A, C, IC, N); }
void vDSP_vramp(const float* A, const float* B, float* C, vDSP_Stride IC, vDSP_Length N) { ramp(A, B, C, IC, N); }
void vDSP_vrampD(const double* A, const double* B, double* C, vDSP_Stride IC, vDSP_Length N)
{
    ramp(A, B, C, IC, N);
}
void vDSP_hann_window(float* C, vDSP_Length N, int) { hann(C, N); }
void vDSP_hann_windowD(double* C, vDSP_Length N, int) { hann(C, N); }
