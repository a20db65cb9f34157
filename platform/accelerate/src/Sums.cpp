// Running and sliding-window sums.

#include "VectorDsp.h"

namespace
{
// Each A[k] is read before C[k] is written, so A may be C.
template <typename T>
void runningSum(const T* a, vDSP_Stride ia, const T* s, T* c, vDSP_Stride ic, vDSP_Length n)
{
    if (n == 0)
        return;
    const T scale = *s;
    T sum = 0;
    c[0] = sum;
    for (vDSP_Length k = 1; k < n; ++k)
    {
        sum += scale * a[vDSP_Stride(k) * ia];
        c[vDSP_Stride(k) * ic] = sum;
    }
}

// Every window summed afresh: no drift from adding and removing elements.
template <typename T>
void windowSum(const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n, vDSP_Length p)
{
    for (vDSP_Length k = 0; k < n; ++k)
    {
        T sum = 0;
        for (vDSP_Length j = 0; j < p; ++j)
            sum += a[vDSP_Stride(k + j) * ia];
        c[vDSP_Stride(k) * ic] = sum;
    }
}
} // namespace

void vDSP_vrsum(const float* A, vDSP_Stride IA, const float* S, float* C, vDSP_Stride IC, vDSP_Length N)
{
    runningSum(A, IA, S, C, IC, N);
}
void vDSP_vrsumD(const double* A, vDSP_Stride IA, const double* S, double* C, vDSP_Stride IC, vDSP_Length N)
{
    runningSum(A, IA, S, C, IC, N);
}
void vDSP_vswsum(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P)
{
    windowSum(A, IA, C, IC, N, P);
}
void vDSP_vswsumD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P)
{
    windowSum(A, IA, C, IC, N, P);
}
