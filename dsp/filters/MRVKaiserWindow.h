#pragma once
// Kaiser window with its own modified Bessel function of the first kind, order 0.

// I0(x) by its power series, all 33 terms, in extended precision.
long double besselI0(double x);

// Writes count (at least 2) window values with m = count - 1.
// Full form: symmetric, out[i] = I0(beta sqrt(1 - (2i/m - 1)^2)) / I0(beta).
// Half form: centre to edge, out[j] = I0(beta sqrt(1 - (j/m)^2)) / I0(beta), 1 at index 0.
void kaiserWindow(double* out, unsigned count, bool half, double beta);
