// Element-wise arithmetic, clipping, thresholds, tables and complex helpers
// through the platform's vector routines.

#include "Accelerate.h"
#include "MRVVectorAPI.h"

namespace
{
// The platform's split-complex records name arrays they only read through a
// const record, so the const-stripping here never leads to a write.
DSPSplitComplex split(const float* re, const float* im)
{
    // The record only borrows the two arrays: nothing is copied or owned, so both must outlive the
    // vector call that uses it.
    return {const_cast<float*>(re), const_cast<float*>(im)};
}
DSPDoubleSplitComplex split(const double* re, const double* im)
{
    return {const_cast<double*>(re), const_cast<double*>(im)};
}
} // namespace

// clang-format off
void vMRV_vAbs(const float* a, float* out, unsigned int n) { vDSP_vabs(a, 1, out, 1, n); }
void vMRV_vAbs(const double* a, double* out, unsigned int n) { vDSP_vabsD(a, 1, out, 1, n); }
void vMRV_vNeg(const float* a, float* out, unsigned int n) { vDSP_vneg(a, 1, out, 1, n); }
void vMRV_vNeg(const double* a, double* out, unsigned int n) { vDSP_vnegD(a, 1, out, 1, n); }
// The platform takes the divisor first.
void vMRV_vDiv(const float* a, const float* b, float* out, unsigned int n) { vDSP_vdiv(b, 1, a, 1, out, 1, n); }
// Same swapped order as the float overload: a = 6 and b = 3 give 6 / 3 = 2, where passing a first
// would give 0.5.
void vMRV_vDiv(const double* a, const double* b, double* out, unsigned int n) { vDSP_vdivD(b, 1, a, 1, out, 1, n); }
// The platform reads scalars through a pointer, so the address of the by-value parameter is
// passed; it stays valid until the call returns.
void vMRV_vsDiv(const float* a, float s, float* out, unsigned int n) { vDSP_vsdiv(a, 1, &s, out, 1, n); }
void vMRV_vsDiv(const double* a, double s, double* out, unsigned int n) { vDSP_vsdivD(a, 1, &s, out, 1, n); }
void vMRV_vMax(const float* a, const float* b, float* out, unsigned int n) { vDSP_vmax(a, 1, b, 1, out, 1, n); }
void vMRV_vMax(const double* a, const double* b, double* out, unsigned int n) { vDSP_vmaxD(a, 1, b, 1, out, 1, n); }
void vMRV_vMin(const float* a, const float* b, float* out, unsigned int n) { vDSP_vmin(a, 1, b, 1, out, 1, n); }
void vMRV_vMin(const double* a, const double* b, double* out, unsigned int n) { vDSP_vminD(a, 1, b, 1, out, 1, n); }
// Compares absolute values and writes the larger absolute value, so the sign is lost: -5 and 3
// give 5, not -5.
void vMRV_vMaxMag(const float* a, const float* b, float* out, unsigned int n) { vDSP_vmaxmg(a, 1, b, 1, out, 1, n); }
void vMRV_vMaxMag(const double* a, const double* b, double* out, unsigned int n) { vDSP_vmaxmgD(a, 1, b, 1, out, 1, n); }
// Takes the square root of a² + b² for each pair, so 3 and 4 give 5. It is the length of the
// vector (a, b), not the difference between a and b.
void vMRV_vDist(const float* a, const float* b, float* out, unsigned int n) { vDSP_vdist(a, 1, b, 1, out, 1, n); }
void vMRV_vDist(const double* a, const double* b, double* out, unsigned int n) { vDSP_vdistD(a, 1, b, 1, out, 1, n); }
void vMRV_vAdd(const int* a, const int* b, int* out, unsigned int n) { vDSP_vaddi(a, 1, b, 1, out, 1, n); }
// Strides count elements, not bytes, and n counts the sums made, not the length of the arrays.
// With strideA = 2 and n = 3 the call reads a[0], a[2] and a[4].
void vMRV_vAdd(const float* a, int strideA, const float* b, int strideB, float* out, int strideOut, unsigned int n)
{
    vDSP_vadd(a, strideA, b, strideB, out, strideOut, n);
}
void vMRV_vAdd(const double* a, int strideA, const double* b, int strideB, double* out, int strideOut, unsigned int n)
{
    vDSP_vaddD(a, strideA, b, strideB, out, strideOut, n);
}
// The sum is formed before the scaling, (a + b)·s: 1, 2 and s = 3 give 9.
void vMRV_vAddsMul(const float* a, const float* b, float s, float* out, unsigned int n) { vDSP_vasm(a, 1, b, 1, &s, out, 1, n); }
void vMRV_vAddsMul(const double* a, const double* b, double s, double* out, unsigned int n) { vDSP_vasmD(a, 1, b, 1, &s, out, 1, n); }
// Scales first and then offsets, a·s + t. vMRV_vOneMinus relies on this order.
void vMRV_vsMulsAdd(const float* a, float s, float t, float* out, unsigned int n) { vDSP_vsmsa(a, 1, &s, &t, out, 1, n); }
void vMRV_vsMulsAdd(const double* a, double s, double t, double* out, unsigned int n) { vDSP_vsmsaD(a, 1, &s, &t, out, 1, n); }
// With s = -1 and t = 1 the scale-and-offset call becomes 1 − a, so 0.25 gives 0.75.
void vMRV_vOneMinus(const float* a, float* out, unsigned int n) { vMRV_vsMulsAdd(a, -1.0f, 1.0f, out, n); }
void vMRV_vOneMinus(const double* a, double* out, unsigned int n) { vMRV_vsMulsAdd(a, -1.0, 1.0, out, n); }
// a·(1 − b) as −(a·b − a).
void vMRV_vMulOneMinus(const float* a, const float* b, float* out, unsigned int n)
{
    // The third input is subtracted from the product, so passing a again leaves a·b − a in out.
    // For a = 4 and b = 0.25 that is 1 − 4 = -3.
    vDSP_vmsb(a, 1, b, 1, a, 1, out, 1, n);
    // Flips the sign in place, turning -3 into the wanted 3. This step reads only out, so a and b
    // are no longer needed once the first call is done. Where b is 1 the difference is 0 and the
    // flip makes it -0, which still compares equal to 0.
    vDSP_vneg(out, 1, out, 1, n);
}
void vMRV_vMulOneMinus(const double* a, const double* b, double* out, unsigned int n)
{
    vDSP_vmsbD(a, 1, b, 1, a, 1, out, 1, n);
    vDSP_vnegD(out, 1, out, 1, n);
}
// The platform interpolates from its first vector toward its second.
void vMRV_vsCrossfade(const float* a, const float* b, float x, float* out, unsigned int n) { vDSP_vintb(b, 1, a, 1, &x, out, 1, n); }
// With b passed first the result is b + x·(a − b), so x = 1 gives a and x = 0 gives b. For a = 10,
// b = 20 and x = 0.25 that is 20 − 2.5 = 17.5.
void vMRV_vsCrossfade(const double* a, const double* b, double x, double* out, unsigned int n) { vDSP_vintbD(b, 1, a, 1, &x, out, 1, n); }
// Without explicit limits the range is -1 to 1; the work is done by the overload that takes low
// and high.
void vMRV_vClip(const float* a, float* out, unsigned int n) { vMRV_vClip(a, -1.0f, 1.0f, out, n); }
void vMRV_vClip(const double* a, double* out, unsigned int n) { vMRV_vClip(a, -1.0, 1.0, out, n); }
// Values below low become low and values above high become high, which needs low to be no greater
// than high.
void vMRV_vClip(const float* a, float low, float high, float* out, unsigned int n) { vDSP_vclip(a, 1, &low, &high, out, 1, n); }
void vMRV_vClip(const double* a, double low, double high, double* out, unsigned int n) { vDSP_vclipD(a, 1, &low, &high, out, 1, n); }
// Values at or above t pass unchanged in both modes; zeroFill only decides what replaces the
// smaller ones. With t = 0.5, an input of 0.2 becomes 0 when zeroFill is set and 0.5 when it is
// not.
void vMRV_vThreshold(const float* a, float t, float* out, unsigned int n, bool zeroFill)
{
    if (zeroFill)
        vDSP_vthres(a, 1, &t, out, 1, n);
    else
        vDSP_vthr(a, 1, &t, out, 1, n);
}
void vMRV_vThreshold(const double* a, double t, double* out, unsigned int n, bool zeroFill)
{
    if (zeroFill)
        vDSP_vthresD(a, 1, &t, out, 1, n);
    else
        vDSP_vthrD(a, 1, &t, out, 1, n);
}
// Raising everything below s up to s is the same as taking max(a, s), so this shares the platform
// routine of vMRV_vThreshold without zeroFill.
void vMRV_vsMax(const float* a, float s, float* out, unsigned int n) { vDSP_vthr(a, 1, &s, out, 1, n); }
void vMRV_vsMax(const double* a, double s, double* out, unsigned int n) { vDSP_vthrD(a, 1, &s, out, 1, n); }
// Only the sign of c depends on the input: at or above t the output is c, below it -c. With t =
// 0.5 and c = 1, 0.5 gives 1 and 0.2 gives -1.
void vMRV_vThreshSignedConst(const float* a, float t, float c, float* out, unsigned int n) { vDSP_vthrsc(a, 1, &t, &c, out, 1, n); }
void vMRV_vFrac(const float* a, float* out, unsigned int n) { vDSP_vfrac(a, 1, out, 1, n); }
void vMRV_vFrac(const double* a, double* out, unsigned int n) { vDSP_vfracD(a, 1, out, 1, n); }
// Runs the same routine as vMRV_vFrac, so outputs lie strictly between -1 and 1 and negative
// inputs stay at or below zero.
void vMRV_vClipWrapI(const float* a, float* out, unsigned int n) { vDSP_vfrac(a, 1, out, 1, n); }
void vMRV_vClipWrapI(const double* a, double* out, unsigned int n) { vDSP_vfracD(a, 1, out, 1, n); }
// The fraction of each index is dropped, not rounded: 2.9 reads table[2]. No table length is
// passed, so the caller must keep every index inside the table.
void vMRV_vIndex(const float* table, const float* index, float* out, unsigned int n) { vDSP_vindex(table, index, 1, out, 1, n); }
void vMRV_vIndex(const double* table, const double* index, double* out, unsigned int n) { vDSP_vindexD(table, index, 1, out, 1, n); }
// Works in place; the original order is lost.
void vMRV_vReverse(float* a, unsigned int n) { vDSP_vrvrs(a, 1, n); }
void vMRV_vReverse(double* a, unsigned int n) { vDSP_vrvrsD(a, 1, n); }
// Each output is the sum of a[i + p]·f[p] over the taps, which is a correlation when strideF is
// positive. For a true convolution, pass a pointer to the last tap and a negative strideF. With
// unit strides a must hold n + taps − 1 elements: 4 outputs with 3 taps read 6 inputs.
void vMRV_vConv(const float* a, int strideA, const float* f, int strideF, float* out, int strideOut, unsigned int n, unsigned int taps)
{
    vDSP_conv(a, strideA, f, strideF, out, strideOut, n, taps);
}
void vMRV_vConv(const double* a, int strideA, const double* f, int strideF, double* out, int strideOut, unsigned int n, unsigned int taps)
{
    vDSP_convD(a, strideA, f, strideF, out, strideOut, n, taps);
}

// Complex.
void vMRV_zvMul(const MRVSplitComplex<float>* a, const MRVSplitComplex<float>* b, const MRVSplitComplex<float>* out, unsigned int n)
{
    // out is a const record, but only its pointers are const; the arrays they name are written.
    vMRV_zvMul(a->realp, a->imagp, b->realp, b->imagp, out->realp, out->imagp, n);
}
void vMRV_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, unsigned int n)
{
    const DSPSplitComplex a = split(aRe, aIm), b = split(bRe, bIm), out{outRe, outIm};
    vDSP_zvmul(&a, 1, &b, 1, &out, 1, n, 0);
}
void vMRV_zvAbs(const float* re, const float* im, float* out, unsigned int n)
{
    // The magnitude is the square root of re² + im², so re = 3 and im = 4 give 5.
    const DSPSplitComplex z = split(re, im);
    vDSP_zvabs(&z, 1, out, 1, n);
}
void vMRV_zvAbs(const double* re, const double* im, double* out, unsigned int n)
{
    const DSPDoubleSplitComplex z = split(re, im);
    vDSP_zvabsD(&z, 1, out, 1, n);
}
void vMRV_vRealToComplex(const float* re, const float* im, MRVComplex<float>* out, unsigned int n)
{
    const DSPSplitComplex z = split(re, im);
    // The cast needs MRVComplex to store the real part and then the imaginary part, as DSPComplex
    // does. The interleaved stride counts single floats, so 2 means adjacent pairs: re = {1, 2}
    // and im = {3, 4} are written as 1, 3, 2, 4.
    vDSP_ztoc(&z, 1, reinterpret_cast<DSPComplex*>(out), 2, n);
}
void vMRV_vRealToComplex(const double* re, const double* im, MRVComplex<double>* out, unsigned int n)
{
    const DSPDoubleSplitComplex z = split(re, im);
    vDSP_ztocD(&z, 1, reinterpret_cast<DSPDoubleComplex*>(out), 2, n);
}
// clang-format on
