// vForce-like element functions over the standard math library. Each element
// is read before it is written, so outputs may alias inputs.

#include "Strided.h"
#include "VectorForce.h"

#include <cmath>

using namespace mrv::accelerate;

namespace
{
// The count comes through a pointer and is read again before each element, so it must not lie in
// the output. A zero or negative count writes nothing.
template <typename T, typename Op>
void apply(T* y, const T* x, const int* n, Op op)
{
    for (int k = 0; k < *n; ++k)
        y[k] = op(x[k]);
}

// The operation gets its arguments in the order the arrays are passed, x before y; the callers'
// lambdas decide what each one means.
template <typename T, typename Op>
void apply(T* z, const T* x, const T* y, const int* n, Op op)
{
    for (int k = 0; k < *n; ++k)
        z[k] = op(x[k], y[k]);
}

template <typename T>
void sineCosine(T* sines, T* cosines, const T* x, const int* n)
{
    for (int k = 0; k < *n; ++k)
    {
        // Both results come from this copy and are computed before either is stored. Writing the
        // sine first therefore cannot disturb the cosine when x is also the sines array.
        const T v = x[k];
        const T s = std::sin(v), c = std::cos(v);
        sines[k] = s;
        cosines[k] = c;
    }
}
} // namespace

// clang-format off
#define MRV_ELEMENT(name, T, expr) \
    void name(T* y, const T* x, const int* n) { apply(y, x, n, [](T a) { return expr; }); }
// clang-format on

MRV_ELEMENT(vvsinf, float, std::sin(a))
MRV_ELEMENT(vvsin, double, std::sin(a))
MRV_ELEMENT(vvcosf, float, std::cos(a))
MRV_ELEMENT(vvcos, double, std::cos(a))
MRV_ELEMENT(vvatanf, float, std::atan(a))
MRV_ELEMENT(vvatan, double, std::atan(a))
MRV_ELEMENT(vvexpf, float, std::exp(a))
MRV_ELEMENT(vvexp, double, std::exp(a))
MRV_ELEMENT(vvlogf, float, std::log(a))
MRV_ELEMENT(vvlog, double, std::log(a))
MRV_ELEMENT(vvsqrtf, float, std::sqrt(a))
MRV_ELEMENT(vvsqrt, double, std::sqrt(a))
MRV_ELEMENT(vvrsqrtf, float, 1.0f / std::sqrt(a))
MRV_ELEMENT(vvrsqrt, double, 1.0 / std::sqrt(a))
MRV_ELEMENT(vvfloorf, float, std::floor(a))
MRV_ELEMENT(vvfloor, double, std::floor(a))
MRV_ELEMENT(vvnintf, float, roundHalfEven(a))
MRV_ELEMENT(vvnint, double, roundHalfEven(a))

#undef MRV_ELEMENT

void vvsincosf(float* sines, float* cosines, const float* x, const int* n) { sineCosine(sines, cosines, x, n); }
void vvsincos(double* sines, double* cosines, const double* x, const int* n) { sineCosine(sines, cosines, x, n); }

// The ordinate comes first, as in std::atan2, and the signs of both arguments pick the quadrant: y
// = 1 and x = −1 give 3π/4, where the arctangent of the quotient alone would give −π/4.
void vvatan2f(float* z, const float* y, const float* x, const int* n)
{
    apply(z, y, x, n, [](float a, float b) { return std::atan2(a, b); });
}
void vvatan2(double* z, const double* y, const double* x, const int* n)
{
    apply(z, y, x, n, [](double a, double b) { return std::atan2(a, b); });
}
// The exponent array comes before the base array, the reverse of std::pow, so the lambda swaps
// them: exponent 3 with base 2 gives 8, not 9.
void vvpowf(float* z, const float* exponent, const float* base, const int* n)
{
    apply(z, exponent, base, n, [](float e, float b) { return std::pow(b, e); });
}
void vvpow(double* z, const double* exponent, const double* base, const int* n)
{
    // Special cases are those of std::pow: exponent 0 gives 1 for every base, and a negative
    // finite base with a finite fractional exponent gives NaN.
    apply(z, exponent, base, n, [](double e, double b) { return std::pow(b, e); });
}
// Only the sign bit of the second array counts, and the magnitude's own sign is discarded: −3 with
// 5 gives 3, and 3 with −0.0 gives −3.
void vvcopysignf(float* z, const float* magnitude, const float* sign, const int* n)
{
    apply(z, magnitude, sign, n, [](float m, float s) { return std::copysign(m, s); });
}
void vvcopysign(double* z, const double* magnitude, const double* sign, const int* n)
{
    apply(z, magnitude, sign, n, [](double m, double s) { return std::copysign(m, s); });
}
