/*
 * Forwards each call to one Accelerate routine, picked by the sample type, and keeps no state. The
 * vDSP wrappers take scalars by value and pass the parameter's address, because vDSP reads scalars
 * through pointers. The vForce wrappers from exp to cos overwrite their input, so a caller that
 * still needs it must copy it first.
 */
#pragma once
// Float and double overloads over the platform vector routines the building
// blocks call, so templates over the sample type read like the formulas.
// Unit strides throughout.

#include "Accelerate.h"

namespace mrv::dspops
{
// vForce reads its length through a pointer to int, so those wrappers need a named int; n must fit
// in one.
inline int count(unsigned n) { return static_cast<int>(n); }

// out[k] = start + k·step
inline void ramp(float start, float step, float* out, unsigned n) { vDSP_vramp(&start, &step, out, 1, n); }
// The end point is excluded: start 0, step 0.25 and n = 4 give 0, 0.25, 0.5, 0.75.
inline void ramp(double start, double step, double* out, unsigned n) { vDSP_vrampD(&start, &step, out, 1, n); }

// out = min(max(in, low), high)
inline void clip(const float* in, float low, float high, float* out, unsigned n) { vDSP_vclip(in, 1, &low, &high, out, 1, n); }
inline void clip(const double* in, double low, double high, double* out, unsigned n) { vDSP_vclipD(in, 1, &low, &high, out, 1, n); }

// out = in ≥ t ? in : t
inline void threshold(const float* in, float t, float* out, unsigned n) { vDSP_vthr(in, 1, &t, out, 1, n); }
inline void threshold(const double* in, double t, double* out, unsigned n) { vDSP_vthrD(in, 1, &t, out, 1, n); }

inline void absolute(const float* in, float* out, unsigned n) { vDSP_vabs(in, 1, out, 1, n); }
inline void absolute(const double* in, double* out, unsigned n) { vDSP_vabsD(in, 1, out, 1, n); }

// out = in·mul + add
inline void mulAdd(const float* in, float mul, float add, float* out, unsigned n) { vDSP_vsmsa(in, 1, &mul, &add, out, 1, n); }
inline void mulAdd(const double* in, double mul, double add, double* out, unsigned n) { vDSP_vsmsaD(in, 1, &mul, &add, out, 1, n); }

// out = a + s·(b − a)
inline void interpolate(const float* a, const float* b, float s, float* out, unsigned n) { vDSP_vintb(a, 1, b, 1, &s, out, 1, n); }
// One s serves the whole vector: a = 2, b = 6 and s = 0.25 give 3.
inline void interpolate(const double* a, const double* b, double s, double* out, unsigned n) { vDSP_vintbD(a, 1, b, 1, &s, out, 1, n); }

inline void exp(float* x, unsigned n) { const int c = count(n); vvexpf(x, x, &c); }
inline void exp(double* x, unsigned n) { const int c = count(n); vvexp(x, x, &c); }
// Zero gives minus infinity and a negative value NaN; threshold() beforehand keeps the input
// positive.
inline void log(float* x, unsigned n) { const int c = count(n); vvlogf(x, x, &c); }
inline void log(double* x, unsigned n) { const int c = count(n); vvlog(x, x, &c); }
inline void sqrt(float* x, unsigned n) { const int c = count(n); vvsqrtf(x, x, &c); }
inline void sqrt(double* x, unsigned n) { const int c = count(n); vvsqrt(x, x, &c); }
inline void sin(float* x, unsigned n) { const int c = count(n); vvsinf(x, x, &c); }
inline void cos(float* x, unsigned n) { const int c = count(n); vvcosf(x, x, &c); }
// Unlike sin and cos, this leaves x intact.
inline void sincos(float* sines, float* cosines, const float* x, unsigned n) { const int c = count(n); vvsincosf(sines, cosines, x, &c); }
} // namespace mrv::dspops
