// Compiled without auto-vectorisation or contraction (see CMakeLists.txt): a
// true scalar loop, one complex value at a time.
#include "ScalarComplexLoops.h"

namespace mrvbench
{
// Accumulates a times b into z, so z must hold valid values on entry. With a = 1+2i and b = 3+4i,
// zr gains 3-8 = -5 and zi gains 4+6 = 10.
template <class T>
void scalarMulAdd(const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        zr[i] = zr[i] + (ar[i] * br[i] - ai[i] * bi[i]);
        zi[i] = zi[i] + (ar[i] * bi[i] + ai[i] * br[i]);
    }
}

// Both channels, a and b, are multiplied by the same c, accumulating into z1 and z2 respectively.
template <class T>
void scalarMulAdd2(const T* ar, const T* ai, const T* br, const T* bi, const T* cr, const T* ci, T* z1r, T* z1i,
                   T* z2r, T* z2i, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
    {
        z1r[i] = z1r[i] + (ar[i] * cr[i] - ai[i] * ci[i]);
        z1i[i] = z1i[i] + (ar[i] * ci[i] + ai[i] * cr[i]);
        z2r[i] = z2r[i] + (br[i] * cr[i] - bi[i] * ci[i]);
        z2i[i] = z2i[i] + (br[i] * ci[i] + bi[i] * cr[i]);
    }
}

// The template bodies are visible only here, so other sources link against these float and double
// instantiations; another element type needs its own line.
template void scalarMulAdd(const float*, const float*, const float*, const float*, float*, float*, unsigned);
template void scalarMulAdd(const double*, const double*, const double*, const double*, double*, double*, unsigned);
template void scalarMulAdd2(const float*, const float*, const float*, const float*, const float*, const float*,
                            float*, float*, float*, float*, unsigned);
template void scalarMulAdd2(const double*, const double*, const double*, const double*, const double*,
                            const double*, double*, double*, double*, double*, unsigned);
} // namespace mrvbench
