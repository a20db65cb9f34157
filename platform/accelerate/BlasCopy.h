#pragma once
// BLAS-style strided copies: y[k·incY] = x[k·incX] for k < n. As in BLAS, a
// negative increment walks its vector from the far end, so element k sits at
// (n − 1 − k)·|inc|. n ≤ 0 copies nothing.

void cblas_scopy(int n, const float* x, int incX, float* y, int incY);
void cblas_dcopy(int n, const double* x, int incX, double* y, int incY);
