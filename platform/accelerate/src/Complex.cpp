// Split-complex arithmetic and the split ↔ interleaved conversions.

#include "VectorDsp.h"

#include <cmath>

namespace
{
// The squares are formed in T without scaling, so a result is finite only while x² + y² itself
// fits T. Parts 3 and 4 give sqrt(9 + 16) = 5.
template <typename T, typename Split>
void magnitude(const Split* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
{
    const T* re = a->realp;
    const T* im = a->imagp;
    for (vDSP_Length k = 0; k < n; ++k)
    {
        const T x = re[vDSP_Stride(k) * ia], y = im[vDSP_Stride(k) * ia];
        c[vDSP_Stride(k) * ic] = std::sqrt(x * x + y * y);
    }
}

// T cannot be deduced from the split or pair pointers, so the callers name it; Split and Pair
// follow from the arguments.
template <typename T, typename Split, typename Pair>
void interleave(const Split* z, vDSP_Stride iz, Pair* c, vDSP_Stride ic, vDSP_Length n)
{
    // Viewing the pairs as scalars makes ic count scalars: with ic = 2, pair k = 3 lands at out[6]
    // and out[7].
    T* out = reinterpret_cast<T*>(c);
    for (vDSP_Length k = 0; k < n; ++k)
    {
        out[vDSP_Stride(k) * ic] = z->realp[vDSP_Stride(k) * iz];
        out[vDSP_Stride(k) * ic + 1] = z->imagp[vDSP_Stride(k) * iz];
    }
}

template <typename T, typename Split, typename Pair>
void deinterleave(const Pair* c, vDSP_Stride ic, const Split* z, vDSP_Stride iz, vDSP_Length n)
{
    // The same scalar view, read this time: with ic = 2 and iz = 1, the input 1, 2, 3, 4 splits
    // into realp = 1, 3 and imagp = 2, 4.
    const T* in = reinterpret_cast<const T*>(c);
    for (vDSP_Length k = 0; k < n; ++k)
    {
        z->realp[vDSP_Stride(k) * iz] = in[vDSP_Stride(k) * ic];
        z->imagp[vDSP_Stride(k) * iz] = in[vDSP_Stride(k) * ic + 1];
    }
}
} // namespace

void vDSP_zvmul(const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* B, vDSP_Stride IB,
                const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate)
{
    // Conjugation is folded into the sign of A's imaginary part, so one loop serves both products.
    const float sign = Conjugate == -1 ? -1.0f : 1.0f;
    for (vDSP_Length k = 0; k < N; ++k)
    {
        const vDSP_Stride a = vDSP_Stride(k) * IA, b = vDSP_Stride(k) * IB, c = vDSP_Stride(k) * IC;
        // All four parts are loaded before either store. C may therefore share arrays with A or B
        // at the same stride, since the imaginary result still needs the old real parts.
        const float ar = A->realp[a], ai = sign * A->imagp[a];
        const float br = B->realp[b], bi = B->imagp[b];
        // For A = 1 + 2i and B = 3 + 4i this gives −5 + 10i; with Conjugate = −1, ai is −2 and the
        // result is 11 − 2i.
        C->realp[c] = ar * br - ai * bi;
        C->imagp[c] = ar * bi + ai * br;
    }
}

void vDSP_zvabs(const DSPSplitComplex* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    magnitude<float>(A, IA, C, IC, N);
}
void vDSP_zvabsD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    magnitude<double>(A, IA, C, IC, N);
}
void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC, vDSP_Length N)
{
    interleave<float>(Z, IZ, C, IC, N);
}
void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C, vDSP_Stride IC,
                vDSP_Length N)
{
    interleave<double>(Z, IZ, C, IC, N);
}
void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N)
{
    deinterleave<float>(C, IC, Z, IZ, N);
}
void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z, vDSP_Stride IZ,
                vDSP_Length N)
{
    deinterleave<double>(C, IC, Z, IZ, N);
}
