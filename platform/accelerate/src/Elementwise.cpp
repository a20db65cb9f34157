// Element-wise arithmetic, clipping and thresholds.

#include "Strided.h"
#include "VectorDsp.h"

#include <algorithm>
#include <cmath>

using namespace mrv::accelerate;

// clang-format off
#define MRV_UNARY(name, T, expr) \
    void name(const T* A, vDSP_Stride IA, T* C, vDSP_Stride IC, vDSP_Length N) \
    { map1(A, IA, C, IC, N, [](T a) { return expr; }); }
// expr sees one element of A as a and one of B as b. A comma inside std::max(a, b) does not split
// the macro argument, since parentheses protect it. When either value is NaN the comparison in
// std::max or std::min is false and a is returned, so max(1, NaN) is 1 but max(NaN, 1) is NaN:
// operand order matters.
#define MRV_BINARY(name, T, expr) \
    void name(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N) \
    { map2(A, IA, B, IB, C, IC, N, [](T a, T b) { return expr; }); }
// clang-format on

MRV_UNARY(vDSP_vabs, float, std::fabs(a))
MRV_UNARY(vDSP_vabsD, double, std::fabs(a))
MRV_UNARY(vDSP_vneg, float, -a)
MRV_UNARY(vDSP_vnegD, double, -a)
MRV_UNARY(vDSP_vfrac, float, a - std::trunc(a))
MRV_UNARY(vDSP_vfracD, double, a - std::trunc(a))

MRV_BINARY(vDSP_vadd, float, a + b)
MRV_BINARY(vDSP_vaddD, double, a + b)
MRV_BINARY(vDSP_vaddi, int, a + b)
MRV_BINARY(vDSP_vmax, float, std::max(a, b))
MRV_BINARY(vDSP_vmaxD, double, std::max(a, b))
MRV_BINARY(vDSP_vmin, float, std::min(a, b))
MRV_BINARY(vDSP_vminD, double, std::min(a, b))
MRV_BINARY(vDSP_vmaxmg, float, std::max(std::fabs(a), std::fabs(b)))
MRV_BINARY(vDSP_vmaxmgD, double, std::max(std::fabs(a), std::fabs(b)))
MRV_BINARY(vDSP_vdist, float, std::sqrt(a * a + b * b))
MRV_BINARY(vDSP_vdistD, double, std::sqrt(a * a + b * b))

#undef MRV_UNARY
#undef MRV_BINARY

namespace
{
// The divisor array comes first in the parameter list, and the map2 call swaps the pair so that
// the lambda receives the dividend first. With b = 2 and a = 6 the result is 3. Zero divisors are
// not tested; they follow floating-point division, giving an infinity or NaN.
template <typename T>
void divide(const T* b, vDSP_Stride ib, const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
{
    map2(a, ia, b, ib, c, ic, n, [](T x, T divisor) { return x / divisor; });
}

// Same reversed order as divide: b is taken away from a, so b = 2 and a = 5 give 3. Swapping the
// arguments here would flip the sign of every result.
template <typename T>
void subtract(const T* b, vDSP_Stride ib, const T* a, vDSP_Stride ia, T* c, vDSP_Stride ic, vDSP_Length n)
{
    map2(a, ia, b, ib, c, ic, n, [](T x, T subtrahend) { return x - subtrahend; });
}

template <typename T>
void scalarAdd(const T* a, vDSP_Stride ia, const T* s, T* c, vDSP_Stride ic, vDSP_Length n)
{
    // The scalar is copied before the loop, so writing c over the place s points to cannot change
    // the addend midway. It is also read when n is 0, so s must be valid even then. The other
    // scalar helpers below follow the same pattern.
    const T addend = *s;
    map1(a, ia, c, ic, n, [addend](T x) { return x + addend; });
}

template <typename T>
void scalarDivide(const T* a, vDSP_Stride ia, const T* s, T* c, vDSP_Stride ic, vDSP_Length n)
{
    const T divisor = *s;
    // Divides each element instead of multiplying by a reciprocal, which would round twice and
    // could change the last bit.
    map1(a, ia, c, ic, n, [divisor](T x) { return x / divisor; });
}

template <typename T>
void addMultiply(const T* a, vDSP_Stride ia, const T* b, vDSP_Stride ib, const T* s, T* d, vDSP_Stride id,
                 vDSP_Length n)
{
    const T scale = *s;
    // The sum is rounded before scaling: x = 1, y = 2, scale = 4 gives 12. Distributing the scale
    // over both terms could round differently.
    map2(a, ia, b, ib, d, id, n, [scale](T x, T y) { return (x + y) * scale; });
}

// Both b and c are single values here, not arrays, hence no strides for them. With scale 2 and
// offset 1, an element of 3 becomes 7.
template <typename T>
void multiplyAdd(const T* a, vDSP_Stride ia, const T* b, const T* c, T* d, vDSP_Stride id, vDSP_Length n)
{
    const T scale = *b, offset = *c;
    map1(a, ia, d, id, n, [scale, offset](T x) { return x * scale + offset; });
}

template <typename T>
void multiplySubtract(const T* a, vDSP_Stride ia, const T* b, vDSP_Stride ib, const T* c, vDSP_Stride ic, T* d,
                      vDSP_Stride id, vDSP_Length n)
{
    // Here all three inputs are arrays with their own strides; x = 3, y = 4, z = 5 gives 7.
    map3(a, ia, b, ib, c, ic, d, id, n, [](T x, T y, T z) { return x * y - z; });
}

template <typename T>
void interpolate(const T* a, vDSP_Stride ia, const T* b, vDSP_Stride ib, const T* s, T* d, vDSP_Stride id,
                 vDSP_Length n)
{
    const T weight = *s;
    // Weight 0 gives x for finite inputs, and weight 1 gives y up to rounding, as y - x is rounded
    // first. For x = 2, y = 10 and weight 0.25 the result is 2 + 0.25 * 8 = 4. The weight is not
    // limited to 0..1, so values outside it extrapolate.
    map2(a, ia, b, ib, d, id, n, [weight](T x, T y) { return x + weight * (y - x); });
}

template <typename T>
void clip(const T* a, vDSP_Stride ia, const T* lo, const T* hi, T* d, vDSP_Stride id, vDSP_Length n)
{
    const T low = *lo, high = *hi;
    // The lower bound is applied first, so if low exceeds high the result is high. With bounds -1
    // and 1, an element of 3 becomes 1. A NaN element passes through, because both comparisons are
    // false and x is the first argument each time.
    map1(a, ia, d, id, n, [low, high](T x) { return std::min(std::max(x, low), high); });
}

template <typename T>
void thresholdOrZero(const T* a, vDSP_Stride ia, const T* t, T* c, vDSP_Stride ic, vDSP_Length n)
{
    const T threshold = *t;
    // An element equal to the threshold is kept: with threshold 2, 2 stays 2 and 1.9 becomes 0.
    // NaN fails the comparison and becomes 0.
    map1(a, ia, c, ic, n, [threshold](T x) { return x >= threshold ? x : T(0); });
}

template <typename T>
void thresholdOrLimit(const T* a, vDSP_Stride ia, const T* t, T* c, vDSP_Stride ic, vDSP_Length n)
{
    const T threshold = *t;
    // Differs from thresholdOrZero only in the fallback: with threshold 2, an element of 1 becomes
    // 2, not 0. NaN also becomes the threshold.
    map1(a, ia, c, ic, n, [threshold](T x) { return x >= threshold ? x : threshold; });
}
} // namespace

// B precedes A in the public signature too, and C receives A - B. The element type of the pointers
// selects the template instance, so the D variant needs no separate logic.
void vDSP_vsub(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
               vDSP_Length N)
{
    subtract(B, IB, A, IA, C, IC, N);
}
void vDSP_vsubD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC,
                vDSP_Length N)
{
    subtract(B, IB, A, IA, C, IC, N);
}
void vDSP_vsadd(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
    scalarAdd(A, IA, B, C, IC, N);
}
void vDSP_vsaddD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N)
{
    scalarAdd(A, IA, B, C, IC, N);
}
// C receives A / B, although B is the first argument.
void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
               vDSP_Length N)
{
    divide(B, IB, A, IA, C, IC, N);
}
void vDSP_vdivD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC,
                vDSP_Length N)
{
    divide(B, IB, A, IA, C, IC, N);
}
void vDSP_vsdiv(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
    scalarDivide(A, IA, B, C, IC, N);
}
void vDSP_vsdivD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N)
{
    scalarDivide(A, IA, B, C, IC, N);
}
void vDSP_vasm(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* S, float* D,
               vDSP_Stride ID, vDSP_Length N)
{
    addMultiply(A, IA, B, IB, S, D, ID, N);
}
void vDSP_vasmD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* S, double* D,
                vDSP_Stride ID, vDSP_Length N)
{
    addMultiply(A, IA, B, IB, S, D, ID, N);
}
// B and C point to one scalar each, the factor and the offset; D is the output.
void vDSP_vsmsa(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N)
{
    multiplyAdd(A, IA, B, C, D, ID, N);
}
void vDSP_vsmsaD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID,
                 vDSP_Length N)
{
    multiplyAdd(A, IA, B, C, D, ID, N);
}
// Unlike in vDSP_vsmsa, B and C are strided arrays here.
void vDSP_vmsb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC,
               float* D, vDSP_Stride ID, vDSP_Length N)
{
    multiplySubtract(A, IA, B, IB, C, IC, D, ID, N);
}
void vDSP_vmsbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C,
                vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N)
{
    multiplySubtract(A, IA, B, IB, C, IC, D, ID, N);
}
void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* S, float* D,
                vDSP_Stride ID, vDSP_Length N)
{
    interpolate(A, IA, B, IB, S, D, ID, N);
}
void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* S, double* D,
                 vDSP_Stride ID, vDSP_Length N)
{
    interpolate(A, IA, B, IB, S, D, ID, N);
}
void vDSP_vclip(const float* A, vDSP_Stride IA, const float* LO, const float* HI, float* D, vDSP_Stride ID,
                vDSP_Length N)
{
    clip(A, IA, LO, HI, D, ID, N);
}
void vDSP_vclipD(const double* A, vDSP_Stride IA, const double* LO, const double* HI, double* D, vDSP_Stride ID,
                 vDSP_Length N)
{
    clip(A, IA, LO, HI, D, ID, N);
}
// T is a pointer to the threshold, not a template type; elements below it become zero.
void vDSP_vthres(const float* A, vDSP_Stride IA, const float* T, float* C, vDSP_Stride IC, vDSP_Length N)
{
    thresholdOrZero(A, IA, T, C, IC, N);
}
void vDSP_vthresD(const double* A, vDSP_Stride IA, const double* T, double* C, vDSP_Stride IC, vDSP_Length N)
{
    thresholdOrZero(A, IA, T, C, IC, N);
}
// Elements below the threshold are raised to it, where vDSP_vthres clears them.
void vDSP_vthr(const float* A, vDSP_Stride IA, const float* T, float* C, vDSP_Stride IC, vDSP_Length N)
{
    thresholdOrLimit(A, IA, T, C, IC, N);
}
void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* T, double* C, vDSP_Stride IC, vDSP_Length N)
{
    thresholdOrLimit(A, IA, T, C, IC, N);
}
void vDSP_vthrsc(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                 vDSP_Length N)
{
    const float threshold = *B, above = *C, below = -*C;
    // The output carries only the sign of the comparison, not the input's size: with B = 0.5 and C
    // = 3, 0.5 gives 3 and 0.4 gives -3. Equality counts as above, and NaN gives -C. A negative C
    // swaps the two signs.
    map1(A, IA, D, ID, N, [=](float x) { return x >= threshold ? above : below; });
}
