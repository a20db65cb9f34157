// Reductions and searches. Sums of floats accumulate in double, so long blocks
// keep their precision.

#include "VectorDsp.h"

#include <cmath>
#include <limits>

namespace
{
// Reduces a strided array to a single value: an extreme, an extreme with its position, a sum, a
// mean or a root mean square. Three templates hold the loops, and the small lambdas passed to them
// decide what is compared or added. Each public function picks the element type, the lambdas and
// the starting value, which is also the result for an empty array. Nothing is shared between
// calls.
template <typename T, typename Value, typename Better>
void extreme(const T* a, vDSP_Stride ia, T* c, vDSP_Length n, T none, Value value, Better better)
{
    T best = none;
    for (vDSP_Length k = 0; k < n; ++k)
    {
        const T v = value(a[vDSP_Stride(k) * ia]);
        // A comparison with NaN is false, so NaN elements are passed over; if all are NaN, the
        // result is none.
        if (better(v, best))
            best = v;
    }
    *c = best;
}

// First occurrence in scan order wins: only a strictly better value moves the index.
template <typename T, typename Value, typename Better>
void extremeIndex(const T* a, vDSP_Stride ia, T* c, vDSP_Stride* index, vDSP_Length n, T none, Value value,
                  Better better)
{
    T best = none;
    // Stays 0 when no element beats none, as for an empty array.
    vDSP_Stride at = 0;
    for (vDSP_Length k = 0; k < n; ++k)
    {
        const T v = value(a[vDSP_Stride(k) * ia]);
        if (better(v, best))
        {
            best = v;
            // The position counts array elements, not steps: with ia = 2, a hit at k = 3 reports
            // 6.
            at = vDSP_Stride(k) * ia;
        }
    }
    *c = best;
    *index = at;
}

template <typename T, typename Term>
double sum(const T* a, vDSP_Stride ia, vDSP_Length n, Term term)
{
    // Elements widen to double before term sees them, so squaring a float such as 1e30 does not
    // overflow, and adding 1 to 16777216 is not lost as it would be in float.
    double s = 0;
    if (ia == 1)
        for (vDSP_Length k = 0; k < n; ++k)
            s += term(double(a[k]));
    else
        for (vDSP_Length k = 0; k < n; ++k)
            s += term(double(a[vDSP_Stride(k) * ia]));
    return s;
}

// Starting value for the signed searches: negated for maxima, as it is for minima, so any finite
// element replaces it.
template <typename T>
constexpr T inf = std::numeric_limits<T>::infinity();

constexpr auto greater = [](auto x, auto y) { return x > y; };
constexpr auto less = [](auto x, auto y) { return x < y; };
constexpr auto identity = [](auto x) { return x; };
constexpr auto magnitude = [](auto x) { return std::fabs(x); };
constexpr auto square = [](auto x) { return x * x; };
} // namespace

void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    extreme(A, IA, C, N, -inf<float>, identity, greater);
}
void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    extreme(A, IA, C, N, -inf<double>, identity, greater);
}
void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    extreme(A, IA, C, N, inf<float>, identity, less);
}
void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    extreme(A, IA, C, N, inf<double>, identity, less);
}

// Magnitudes are never negative, so 0 can serve as the start; an array of zeros still yields 0.
void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    extreme(A, IA, C, N, 0.0f, magnitude, greater);
}
void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    extreme(A, IA, C, N, 0.0, magnitude, greater);
}

// The test for N == 0 avoids 0 / 0, which would store NaN.
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = N == 0 ? 0.0f : float(sum(A, IA, N, identity) / double(N));
}
void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = N == 0 ? 0.0 : sum(A, IA, N, identity) / double(N);
}
// The root is taken in double and narrowed last: 3 and 4 give sqrt(25 / 2), about 3.54.
void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = N == 0 ? 0.0f : float(std::sqrt(sum(A, IA, N, square) / double(N)));
}
void vDSP_rmsqvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = N == 0 ? 0.0 : std::sqrt(sum(A, IA, N, square) / double(N));
}
// Needs no test for N == 0, since an empty sum is already 0.
void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N) { *C = float(sum(A, IA, N, identity)); }
void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N) { *C = sum(A, IA, N, identity); }

void vDSP_maxvi(const float* A, vDSP_Stride IA, float* C, vDSP_Stride* I, vDSP_Length N)
{
    extremeIndex(A, IA, C, I, N, -inf<float>, identity, greater);
}
void vDSP_maxviD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride* I, vDSP_Length N)
{
    extremeIndex(A, IA, C, I, N, -inf<double>, identity, greater);
}
// C receives the magnitude without its sign: for -5, 5 it is 5, with I = 0.
void vDSP_maxmgvi(const float* A, vDSP_Stride IA, float* C, vDSP_Stride* I, vDSP_Length N)
{
    extremeIndex(A, IA, C, I, N, 0.0f, magnitude, greater);
}
void vDSP_maxmgviD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride* I, vDSP_Length N)
{
    extremeIndex(A, IA, C, I, N, 0.0, magnitude, greater);
}
void vDSP_minvi(const float* A, vDSP_Stride IA, float* C, vDSP_Stride* I, vDSP_Length N)
{
    extremeIndex(A, IA, C, I, N, inf<float>, identity, less);
}
void vDSP_minviD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride* I, vDSP_Length N)
{
    extremeIndex(A, IA, C, I, N, inf<double>, identity, less);
}
