// Transcendental and rounding functions through the platform's element
// functions, which take the output first and the count by address.

#include "Accelerate.h"
#include "MRVVectorAPI.h"

namespace
{
// The platform's count is a signed int, so n must not exceed 2147483647; a larger value would not
// fit.
int count(unsigned int n) { return static_cast<int>(n); }
} // namespace

// clang-format off
#define MRV_UNARY(api, f32, f64)                                                              \
    void api(const float* a, float* out, unsigned int n) { const int c = count(n); f32(out, a, &c); } \
    void api(const double* a, double* out, unsigned int n) { const int c = count(n); f64(out, a, &c); }

// Each use defines a float and a double overload, with the float routine named first. The
// expansion is two complete function definitions, so no semicolon follows. The count is copied to
// a local because the routine needs its address.
MRV_UNARY(vMRV_vSin, vvsinf, vvsin)
MRV_UNARY(vMRV_vCos, vvcosf, vvcos)
MRV_UNARY(vMRV_vAtan, vvatanf, vvatan)
MRV_UNARY(vMRV_vExp, vvexpf, vvexp)
MRV_UNARY(vMRV_vLog, vvlogf, vvlog)
MRV_UNARY(vMRV_vSqrt, vvsqrtf, vvsqrt)
MRV_UNARY(vMRV_vInvSqrt, vvrsqrtf, vvrsqrt)
MRV_UNARY(vMRV_vFloor, vvfloorf, vvfloor)
MRV_UNARY(vMRV_vRound, vvnintf, vvnint)
#undef MRV_UNARY

void vMRV_vSinCos(const float* a, float* sinOut, float* cosOut, unsigned int n) { const int c = count(n); vvsincosf(sinOut, cosOut, a, &c); }
// One call fills both arrays; the sine output comes before the cosine.
void vMRV_vSinCos(const double* a, double* sinOut, double* cosOut, unsigned int n) { const int c = count(n); vvsincos(sinOut, cosOut, a, &c); }
void vMRV_vAtan2(const float* a, const float* b, float* out, unsigned int n) { const int c = count(n); vvatan2f(out, a, b, &c); }
// a is the numerator (y) and b the denominator (x), so a = 1 and b = 0 give π/2. The signs of both
// select the quadrant.
void vMRV_vAtan2(const double* a, const double* b, double* out, unsigned int n) { const int c = count(n); vvatan2(out, a, b, &c); }
// The platform takes the exponent before the base.
void vMRV_vPow(const float* a, const float* b, float* out, unsigned int n) { const int c = count(n); vvpowf(out, b, a, &c); }
// Computes a to the power b: a = 2 and b = 3 give 8, where unswapped arguments would give 9.
void vMRV_vPow(const double* a, const double* b, double* out, unsigned int n) { const int c = count(n); vvpow(out, b, a, &c); }
void vMRV_vCopySign(const float* a, const float* b, float* out, unsigned int n) { const int c = count(n); vvcopysignf(out, a, b, &c); }
void vMRV_vCopySign(const double* a, const double* b, double* out, unsigned int n) { const int c = count(n); vvcopysign(out, a, b, &c); }
// clang-format on
