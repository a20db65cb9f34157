// Table reads: indexing, linear and quadratic interpolation, clamped lookup.

#include "VectorDsp.h"

#include <cmath>

namespace
{
// The cast drops the fraction, so a position of 2.9 reads entry 2, not 3. Positions are not
// clamped: each one must truncate to an entry the table has.
template <typename T>
void index(const T* table, const T* b, vDSP_Stride ib, T* c, vDSP_Stride ic, vDSP_Length n)
{
    for (vDSP_Length k = 0; k < n; ++k)
        c[vDSP_Stride(k) * ic] = table[vDSP_Stride(b[vDSP_Stride(k) * ib])];
}

// Blends the two entries around each position. Entry i + 1 is read even when the fraction is zero,
// so the table must reach one entry past the whole part of the largest position.
template <typename T>
void linear(const T* table, const T* b, vDSP_Stride ib, T* c, vDSP_Stride ic, vDSP_Length n)
{
    for (vDSP_Length k = 0; k < n; ++k)
    {
        const T p = b[vDSP_Stride(k) * ib];
        const vDSP_Stride i = vDSP_Stride(p);
        const T f = p - T(i);
        // With p = 2.25, i is 2 and f is 0.25: entries 10 and 20 at 2 and 3 give 10 + 0.25 · 10 =
        // 12.5.
        c[vDSP_Stride(k) * ic] = table[i] + f * (table[i + 1] - table[i]);
    }
}

// The parabola through entries i − 1, i and i + 1, evaluated at p.
template <typename T>
void quadratic(const T* table, const T* b, vDSP_Stride ib, T* c, vDSP_Stride ic, vDSP_Length n)
{
    for (vDSP_Length k = 0; k < n; ++k)
    {
        const T p = b[vDSP_Stride(k) * ib];
        vDSP_Stride i = vDSP_Stride(p);
        // There is no entry before the first, so positions below 1 use the parabola through
        // entries 0, 1 and 2, with f negative: p = 0.25 gives i = 1 and f = −0.75. The upper end
        // has no such shift, so entry i + 1 must exist.
        if (i < 1)
            i = 1;
        const T f = p - T(i);
        const T f2 = f * f;
        // The three weights add up to 1, and f = 0 returns entry i itself. For f = 0.5 they are
        // −0.125, 0.75 and 0.375 for entries i − 1, i and i + 1.
        c[vDSP_Stride(k) * ic] =
            T(0.5) * ((f2 - f) * table[i - 1] + (f + f2) * table[i + 1]) + (T(1) - f2) * table[i];
    }
}
} // namespace

void vDSP_vindex(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N)
{
    index(A, B, IB, C, IC, N);
}
void vDSP_vindexD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N)
{
    index(A, B, IB, C, IC, N);
}
// The unnamed last length takes no part in the result; the caller keeps the positions within the
// table.
void vDSP_vlint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length)
{
    linear(A, B, IB, C, IC, N);
}
void vDSP_vlintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N,
                 vDSP_Length)
{
    linear(A, B, IB, C, IC, N);
}
void vDSP_vqint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length)
{
    quadratic(A, B, IB, C, IC, N);
}
void vDSP_vqintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N,
                 vDSP_Length)
{
    quadratic(A, B, IB, C, IC, N);
}

// Maps each input to the table position A · S1 + S2 and interpolates there, holding the end
// entries outside the table. With S1 = 2 and S2 = 1, an input of 0.75 lands at 2.5, halfway
// between entries 2 and 3.
void vDSP_vtabi(const float* A, vDSP_Stride IA, const float* S1, const float* S2, const float* C, vDSP_Length M,
                float* D, vDSP_Stride ID, vDSP_Length N)
{
    // M is unsigned, so M − 1 would wrap for an empty table; D is left as it was.
    if (M == 0)
        return;
    const float scale = *S1, offset = *S2;
    const float last = float(M - 1);
    for (vDSP_Length k = 0; k < N; ++k)
    {
        float p = A[vDSP_Stride(k) * IA] * scale + offset;
        if (!(p > 0.0f)) // NaN reads the first entry too
            p = 0.0f;
        float value;
        // Tested before the cast, so a huge or infinite position is never converted to an integer
        // and C[i + 1] stays inside the table. With M = 1, last is 0 and every element takes this
        // branch.
        if (p >= last)
            value = C[M - 1];
        else
        {
            const vDSP_Length i = vDSP_Length(p);
            value = C[i] + (p - float(i)) * (C[i + 1] - C[i]);
        }
        D[vDSP_Stride(k) * ID] = value;
    }
}
