#include "MRVSortIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// NaNs go last in either direction, which keeps the comparison a strict weak
// order for any input (a plain < on NaN is not one, and std::sort may then run
// outside the range). Without NaNs the order equals that of the plain comparison.
template <class T>
void sortIndex(const T* a, int* index, unsigned int n, bool ascending)
{
    std::iota(index, index + n, 0);
    if (ascending)
        std::sort(index, index + n, [a](int i, int j) {
            return a[i] < a[j] || (!std::isnan(a[i]) && std::isnan(a[j]));
        });
    else
        std::sort(index, index + n, [a](int i, int j) {
            return a[i] > a[j] || (!std::isnan(a[i]) && std::isnan(a[j]));
        });
}
} // namespace

void mrvSortIndex(const float* a, int* index, unsigned int n, bool ascending) { sortIndex(a, index, n, ascending); }
void mrvSortIndex(const double* a, int* index, unsigned int n, bool ascending) { sortIndex(a, index, n, ascending); }
