// Strided copies with the BLAS increment rule.

#include "BlasCopy.h"

#include <cstddef>

namespace
{
template <typename T>
void copy(int n, const T* x, int incX, T* y, int incY)
{
    if (n <= 0)
        return;
    // A negative increment starts at the far end of its vector.
    const std::ptrdiff_t x0 = incX < 0 ? std::ptrdiff_t(n - 1) * -incX : 0;
    const std::ptrdiff_t y0 = incY < 0 ? std::ptrdiff_t(n - 1) * -incY : 0;
    for (int k = 0; k < n; ++k)
        y[y0 + std::ptrdiff_t(k) * incY] = x[x0 + std::ptrdiff_t(k) * incX];
}
} // namespace

void cblas_scopy(int n, const float* x, int incX, float* y, int incY) { copy(n, x, incX, y, incY); }
void cblas_dcopy(int n, const double* x, int incX, double* y, int incY) { copy(n, x, incX, y, incY); }
