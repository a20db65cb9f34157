// Reductions, index searches and the element-loop queries.

#include <cmath>

#include "Accelerate.h"
#include "MRVVectorAPI.h"

namespace
{
// The platform search reports the first extreme in scan order. A backward scan
// from the last element finds the last occurrence; its (negative) offset counts
// back from n − 1.
template <class T, class Search>
void searchIndex(Search search, const T* a, T* extreme, int* index, vMRV_Index_Location where, unsigned int n)
{
    // Starts at 0 so that the index is defined even if a search over no elements leaves the offset
    // untouched.
    vDSP_Stride offset = 0;
    // For n == 0 the unsigned n − 1 would wrap round to a huge value, so the backward branch must
    // not be reached.
    if (where == vMRV_Index_First || n == 0) // an empty array has no last element to start from
    {
        // With stride 1 the offset already is the index from the front.
        search(a, 1, extreme, &offset, n);
        *index = static_cast<int>(offset);
        return;
    }
    // For {1, 7, 3, 7, 2} the scan starts at element 4 and meets the last 7 at offset -1, so the
    // index is 4 − 1 = 3; the forward scan would report 1. The addition is done in the signed
    // stride type because the offset is zero or negative here.
    search(a + (n - 1), -1, extreme, &offset, n);
    *index = static_cast<int>(static_cast<vDSP_Stride>(n - 1) + offset);
}

// Stops at the first element that is not zero. Both +0 and -0 count as zero, a NaN does not, and
// an empty array gives true.
template <class T>
bool isZero(const T* a, unsigned int n)
{
    for (unsigned int i = 0; i < n; ++i)
        if (!(a[i] == T(0)))
            return false;
    return true;
}

// Exact comparison without tolerance. A NaN equals nothing, so an array holding one is not even
// equal to itself, while +0 and -0 match. Two empty arrays are equal.
template <class T>
bool equals(const T* a, const T* b, unsigned int n)
{
    for (unsigned int i = 0; i < n; ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

// Needs a build that honours NaN: under finite-math options the compiler may assume isnan is false
// and remove the test. An empty array gives false.
template <class T>
bool containsNaN(const T* a, unsigned int n)
{
    for (unsigned int i = 0; i < n; ++i)
        if (std::isnan(a[i]))
            return true;
    return false;
}
} // namespace

void vMRV_max(const float* a, float* result, unsigned int n) { vDSP_maxv(a, 1, result, n); }
void vMRV_max(const double* a, double* result, unsigned int n) { vDSP_maxvD(a, 1, result, n); }
void vMRV_min(const float* a, float* result, unsigned int n) { vDSP_minv(a, 1, result, n); }
void vMRV_min(const double* a, double* result, unsigned int n) { vDSP_minvD(a, 1, result, n); }
// Compares and returns absolute values, so {-5, 3} gives 5.
void vMRV_maxMag(const float* a, float* result, unsigned int n) { vDSP_maxmgv(a, 1, result, n); }
void vMRV_maxMag(const double* a, double* result, unsigned int n) { vDSP_maxmgvD(a, 1, result, n); }
void vMRV_mean(const float* a, float* result, unsigned int n) { vDSP_meanv(a, 1, result, n); }
void vMRV_mean(const double* a, double* result, unsigned int n) { vDSP_meanvD(a, 1, result, n); }
// Square root of the mean of the squares: {3, 4} gives the root of 12.5, about 3.54.
void vMRV_rms(const float* a, float* result, unsigned int n) { vDSP_rmsqv(a, 1, result, n); }
void vMRV_rms(const double* a, double* result, unsigned int n) { vDSP_rmsqvD(a, 1, result, n); }
void vMRV_sum(const float* a, float* result, unsigned int n) { vDSP_sve(a, 1, result, n); }
void vMRV_sum(const double* a, double* result, unsigned int n) { vDSP_sveD(a, 1, result, n); }

// Writes both the value and its index. The platform search is passed in as a function, so the
// float and double overloads share the index arithmetic of searchIndex.
void vMRV_maxIndex(const float* a, float* max, int* index, vMRV_Index_Location where, unsigned int n)
{
    searchIndex(vDSP_maxvi, a, max, index, where, n);
}
void vMRV_maxIndex(const double* a, double* max, int* index, vMRV_Index_Location where, unsigned int n)
{
    searchIndex(vDSP_maxviD, a, max, index, where, n);
}
// The value written to max is the magnitude, not the element: {-5, 3} gives 5 with index 0. Read
// a[index] to get the sign back.
void vMRV_maxMagIndex(const float* a, float* max, int* index, vMRV_Index_Location where, unsigned int n)
{
    searchIndex(vDSP_maxmgvi, a, max, index, where, n);
}
void vMRV_maxMagIndex(const double* a, double* max, int* index, vMRV_Index_Location where, unsigned int n)
{
    searchIndex(vDSP_maxmgviD, a, max, index, where, n);
}
// There is no choice of location here: ties go to the first occurrence, so {2, 1, 1} gives index
// 1.
void vMRV_minIndex(const float* a, float* min, int* index, unsigned int n)
{
    searchIndex(vDSP_minvi, a, min, index, vMRV_Index_First, n);
}
void vMRV_minIndex(const double* a, double* min, int* index, unsigned int n)
{
    searchIndex(vDSP_minviD, a, min, index, vMRV_Index_First, n);
}

bool vMRV_isZero(const float* a, unsigned int n) { return isZero(a, n); }
bool vMRV_isZero(const double* a, unsigned int n) { return isZero(a, n); }
bool vMRV_equals(const float* a, const float* b, unsigned int n) { return equals(a, b, n); }
bool vMRV_equals(const double* a, const double* b, unsigned int n) { return equals(a, b, n); }
bool vMRV_containsNaN(const float* a, unsigned int n) { return containsNaN(a, n); }
bool vMRV_containsNaN(const double* a, unsigned int n) { return containsNaN(a, n); }
