#pragma once
// vForce-like element functions: (output first, inputs, pointer to the count).
// Float names end in "f"; the double forms drop it. Every routine works in
// place (the output may be any of its inputs). Results are those of the C++
// standard math functions named beside each group; a count ≤ 0 does nothing.

void vvsinf(float* y, const float* x, const int* n);
void vvsin(double* y, const double* x, const int* n);
void vvcosf(float* y, const float* x, const int* n);
void vvcos(double* y, const double* x, const int* n);
// Sines first, cosines second.
void vvsincosf(float* sines, float* cosines, const float* x, const int* n);
void vvsincos(double* sines, double* cosines, const double* x, const int* n);
void vvatanf(float* y, const float* x, const int* n);
void vvatan(double* y, const double* x, const int* n);
// z = atan2(y, x): the numerator y comes first.
void vvatan2f(float* z, const float* y, const float* x, const int* n);
void vvatan2(double* z, const double* y, const double* x, const int* n);
void vvexpf(float* y, const float* x, const int* n);
void vvexp(double* y, const double* x, const int* n);
// Natural logarithm.
void vvlogf(float* y, const float* x, const int* n);
void vvlog(double* y, const double* x, const int* n);
// z = pow(base, exponent): the EXPONENT comes first.
void vvpowf(float* z, const float* exponent, const float* base, const int* n);
void vvpow(double* z, const double* exponent, const double* base, const int* n);
void vvsqrtf(float* y, const float* x, const int* n);
void vvsqrt(double* y, const double* x, const int* n);
// y = 1 / sqrt(x), computed exactly as written (not an estimate).
void vvrsqrtf(float* y, const float* x, const int* n);
void vvrsqrt(double* y, const double* x, const int* n);
void vvfloorf(float* y, const float* x, const int* n);
void vvfloor(double* y, const double* x, const int* n);
// Nearest integer value, exact halves to even (0.5 → 0, 1.5 → 2, −2.5 → −2),
// independent of the floating-point environment.
void vvnintf(float* y, const float* x, const int* n);
void vvnint(double* y, const double* x, const int* n);
// z = |magnitude| with the sign of sign.
void vvcopysignf(float* z, const float* magnitude, const float* sign, const int* n);
void vvcopysign(double* z, const double* magnitude, const double* sign, const int* n);
