// Copies, moves, type conversions, clears and integer fills.

#include <cstring>

#include "Accelerate.h"
#include "MRVVectorAPI.h"

namespace
{
// For arrays that do not overlap. The test for 0 matters because memcpy requires valid pointers
// even for zero bytes, so an empty call may pass null.
template <class T>
void copyBytes(const T* src, T* dst, unsigned int n)
{
    if (n != 0)
        std::memcpy(dst, src, std::size_t(n) * sizeof(T));
}

// memmove allows overlap, so data can be shifted within one array.
template <class T>
void moveBytes(const T* src, T* dst, unsigned int n)
{
    if (n != 0)
        std::memmove(dst, src, std::size_t(n) * sizeof(T));
}

// All-zero bytes represent 0 for the integer types and +0.0 for IEEE floating point, so one memset
// serves them all.
template <class T>
void clearBytes(T* a, unsigned int n)
{
    if (n != 0)
        std::memset(a, 0, std::size_t(n) * sizeof(T));
}

template <class T>
void fillLoop(T* a, T value, unsigned int n)
{
    for (unsigned int i = 0; i < n; ++i)
        a[i] = value;
}

// Used below for short to float or double, where each 16-bit value is represented exactly.
template <class From, class To>
void convertLoop(const From* src, To* dst, unsigned int n)
{
    for (unsigned int i = 0; i < n; ++i)
        dst[i] = static_cast<To>(src[i]);
}
} // namespace

// clang-format off
void vMRV_vCopy(const float* src, float* dst, unsigned int n) { copyBytes(src, dst, n); }
void vMRV_vCopy(const double* src, double* dst, unsigned int n) { copyBytes(src, dst, n); }
void vMRV_vCopy(const int* src, int* dst, unsigned int n) { copyBytes(src, dst, n); }
void vMRV_vCopy(const unsigned int* src, unsigned int* dst, unsigned int n) { copyBytes(src, dst, n); }
void vMRV_vCopy(const unsigned long* src, unsigned long* dst, unsigned int n) { copyBytes(src, dst, n); }
void vMRV_vCopy(const short* src, short* dst, unsigned int n) { copyBytes(src, dst, n); }
void vMRV_vCopy(const char* src, char* dst, unsigned int n) { copyBytes(src, dst, n); }
void vMRV_vCopy(const bool* src, bool* dst, unsigned int n) { copyBytes(src, dst, n); }

void vMRV_vMove(const float* src, float* dst, unsigned int n) { moveBytes(src, dst, n); }
void vMRV_vMove(const double* src, double* dst, unsigned int n) { moveBytes(src, dst, n); }

// Strides count elements, and n is the number of elements copied: srcStride 2, dstStride 1 and n =
// 3 copy src[0], src[2] and src[4] to dst[0..2]. The values are cast to int for the BLAS call, so
// they must not exceed its range.
void vMRV_vCopy(const float* src, unsigned int srcStride, float* dst, unsigned int dstStride, unsigned int n)
{
    cblas_scopy(static_cast<int>(n), src, static_cast<int>(srcStride), dst, static_cast<int>(dstStride));
}
void vMRV_vCopy(const double* src, unsigned int srcStride, double* dst, unsigned int dstStride, unsigned int n)
{
    cblas_dcopy(static_cast<int>(n), src, static_cast<int>(srcStride), dst, static_cast<int>(dstStride));
}

// A float has 24 significant bits, so integers beyond ±16777216 may be rounded; the double
// overloads are exact.
void vMRV_vCopy(const int* src, float* dst, unsigned int n) { vDSP_vflt32(src, 1, dst, 1, n); }
void vMRV_vCopy(const int* src, double* dst, unsigned int n) { vDSP_vflt32D(src, 1, dst, 1, n); }
void vMRV_vCopy(const int* src, int srcStride, float* dst, int dstStride, unsigned int n) { vDSP_vflt32(src, srcStride, dst, dstStride, n); }
void vMRV_vCopy(const int* src, int srcStride, double* dst, int dstStride, unsigned int n) { vDSP_vflt32D(src, srcStride, dst, dstStride, n); }
void vMRV_vCopy(const short* src, float* dst, unsigned int n) { convertLoop(src, dst, n); }
void vMRV_vCopy(const short* src, double* dst, unsigned int n) { convertLoop(src, dst, n); }

// Truncation drops the fraction: 2.7 gives 2 and −2.7 gives −2. Any other mode rounds to the
// nearest integer, giving 3 and −3. Values should fit an int.
void vMRV_vCopy(const float* src, int* dst, unsigned int n, vMRV_RoundingMode mode)
{
    if (mode == vMRV_RoundingMode_Truncate)
        vDSP_vfix32(src, 1, dst, 1, n);
    else
        vDSP_vfixr32(src, 1, dst, 1, n);
}
void vMRV_vCopy(const double* src, int* dst, unsigned int n, vMRV_RoundingMode mode)
{
    if (mode == vMRV_RoundingMode_Truncate)
        vDSP_vfix32D(src, 1, dst, 1, n);
    else
        vDSP_vfixr32D(src, 1, dst, 1, n);
}
// Same choice of rounding as for int, but the target has 16 bits, so input should lie within
// −32768 to 32767.
void vMRV_vCopy(const float* src, short* dst, unsigned int n, vMRV_RoundingMode mode)
{
    if (mode == vMRV_RoundingMode_Truncate)
        vDSP_vfix16(src, 1, dst, 1, n);
    else
        vDSP_vfixr16(src, 1, dst, 1, n);
}
void vMRV_vCopy(const double* src, short* dst, unsigned int n, vMRV_RoundingMode mode)
{
    if (mode == vMRV_RoundingMode_Truncate)
        vDSP_vfix16D(src, 1, dst, 1, n);
    else
        vDSP_vfixr16D(src, 1, dst, 1, n);
}
// The strided conversions take no rounding mode and truncate.
void vMRV_vCopy(const float* src, int srcStride, int* dst, int dstStride, unsigned int n) { vDSP_vfix32(src, srcStride, dst, dstStride, n); }
void vMRV_vCopy(const double* src, int srcStride, int* dst, int dstStride, unsigned int n) { vDSP_vfix32D(src, srcStride, dst, dstStride, n); }
// Narrowing rounds to float precision; the opposite direction in the next overload is exact.
void vMRV_vCopy(const double* src, float* dst, unsigned int n) { vDSP_vdpsp(src, 1, dst, 1, n); }
void vMRV_vCopy(const float* src, double* dst, unsigned int n) { vDSP_vspdp(src, 1, dst, 1, n); }

void vMRV_vClr(float* a, unsigned int n) { clearBytes(a, n); }
void vMRV_vClr(double* a, unsigned int n) { clearBytes(a, n); }
void vMRV_vClr(int* a, unsigned int n) { clearBytes(a, n); }
void vMRV_vClr(unsigned int* a, unsigned int n) { clearBytes(a, n); }
void vMRV_vClr(short* a, unsigned int n) { clearBytes(a, n); }
void vMRV_vClr(char* a, unsigned int n) { clearBytes(a, n); }
// Clears n elements that lie stride apart; those between keep their values.
void vMRV_vClr(float* a, int stride, unsigned int n) { vDSP_vclr(a, stride, n); }
void vMRV_vClr(double* a, int stride, unsigned int n) { vDSP_vclrD(a, stride, n); }

// vDSP reads the fill value through a pointer, hence the address of the parameter.
void vMRV_vFill(int* a, int value, unsigned int n) { vDSP_vfilli(&value, a, 1, n); }
void vMRV_vFill(char* a, char value, unsigned int n)
{
    // memset works here because a char is one byte; the wider types need a fill by element.
    if (n != 0)
        std::memset(a, value, n);
}
// Filled by a plain loop, which does nothing for n = 0 and so needs no separate test.
void vMRV_vFill(unsigned int* a, unsigned int value, unsigned int n) { fillLoop(a, value, n); }
void vMRV_vFill(short* a, short value, unsigned int n) { fillLoop(a, value, n); }
// clang-format on
