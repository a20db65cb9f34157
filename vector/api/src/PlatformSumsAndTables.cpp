// Running and sliding sums, ramps, windows, interpolation and table look-up.

#include <cmath>
#include <stdexcept>

#include "Accelerate.h"
#include "MRVVectorAPI.h"

namespace
{
// scale maps the value range from onto the table-position range to; the offset
// is one fused multiply-add so that from.start lands exactly on to.start.
template <class T>
struct TableMapping
{
    T scale;
    T offset;
};
template <class T>
TableMapping<T> mapping(MRVRange<T> from, MRVRange<T> to)
{
    const T scale = (to.end - to.start) / (from.end - from.start);
    return {scale, std::fma(-from.start, scale, to.start)};
}
} // namespace

// clang-format off
void vMRV_vRunningSum(const float* a, float s, float* out, unsigned int n) { vDSP_vrsum(a, 1, &s, out, 1, n); }
void vMRV_vRunningSum(const double* a, double s, double* out, unsigned int n) { vDSP_vrsumD(a, 1, &s, out, 1, n); }

// The platform's running sum leaves out its first element and writes 0 there:
// fold a[0] into a[1] first, then put a[0] back.
void vMRV_vrsumMod(float* a, unsigned int n)
{
    if (n < 2) // one element is its own running sum; a[1] does not exist
        return;
    const float first = a[0], one = 1.0f;
    a[1] = a[1] + a[0];
    vDSP_vrsum(a, 1, &one, a, 1, n);
    a[0] = first;
}
void vMRV_vrsumMod(double* a, unsigned int n)
{
    if (n < 2)
        return;
    const double first = a[0], one = 1.0;
    a[1] = a[1] + a[0];
    vDSP_vrsumD(a, 1, &one, a, 1, n);
    a[0] = first;
}
void vMRV_vSlideWinSum(const float* a, float* out, unsigned int n, unsigned int window) { vDSP_vswsum(a, 1, out, 1, n, window); }
void vMRV_vSlideWinSum(const double* a, double* out, unsigned int n, unsigned int window) { vDSP_vswsumD(a, 1, out, 1, n, window); }

void vMRV_vRamp(float start, float step, float* out, unsigned int n) { vDSP_vramp(&start, &step, out, 1, n); }
void vMRV_vRamp(double start, double step, double* out, unsigned int n) { vDSP_vrampD(&start, &step, out, 1, n); }
// A single point is the range start (the step would divide by zero).
void vMRV_vLinSpace(float* out, MRVRange<float> range, unsigned int n)
{
    vMRV_vRamp(range.start, n > 1 ? (range.end - range.start) / static_cast<float>(n - 1) : 0.0f, out, n);
}
void vMRV_vLinSpace(double* out, MRVRange<double> range, unsigned int n)
{
    vMRV_vRamp(range.start, n > 1 ? (range.end - range.start) / static_cast<double>(n - 1) : 0.0, out, n);
}
void vMRV_vScale(const float* a, MRVRange<float> from, float* out, MRVRange<float> to, unsigned int n)
{
    const float slope = (to.end - to.start) / (from.end - from.start);
    vMRV_vsAdd(a, -from.start, out, n);
    vDSP_vsmsa(out, 1, &slope, &to.start, out, 1, n);
}
void vMRV_vScale(const double* a, MRVRange<double> from, double* out, MRVRange<double> to, unsigned int n)
{
    const double slope = (to.end - to.start) / (from.end - from.start);
    vMRV_vsAdd(a, -from.start, out, n);
    vDSP_vsmsaD(out, 1, &slope, &to.start, out, 1, n);
}
void vMRV_vHann(float* w, unsigned int n, vMRV_vHann_Type type)
{
    vDSP_hann_window(w, n, vDSP_HANN_DENORM);
    if (type == vMRV_vHann_UnityGain)
        vMRV_vsMul(w, 2.0f, w, n);
}
void vMRV_vHann(double* w, unsigned int n, vMRV_vHann_Type type)
{
    vDSP_hann_windowD(w, n, vDSP_HANN_DENORM);
    if (type == vMRV_vHann_UnityGain)
        vMRV_vsMul(w, 2.0, w, n);
}

namespace
{
// No table length is applied: the caller keeps every position inside the table.
constexpr vDSP_Length unlimitedTable = 2147483647;
[[noreturn]] void unsupportedInterpolation() { throw std::runtime_error("vMRV_vInterp: Unsupported Type"); }
} // namespace

void vMRV_vInterp(const float* table, const float* position, float* out, unsigned int n, int type)
{
    if (type == 0)
        vDSP_vlint(table, position, 1, out, 1, n, unlimitedTable);
    else if (type == 1)
        vDSP_vqint(table, position, 1, out, 1, n, unlimitedTable);
    else
        unsupportedInterpolation();
}
void vMRV_vInterp(const double* table, const double* position, double* out, unsigned int n, int type)
{
    if (type == 0)
        vDSP_vlintD(table, position, 1, out, 1, n, unlimitedTable);
    else if (type == 1)
        vDSP_vqintD(table, position, 1, out, 1, n, unlimitedTable);
    else
        unsupportedInterpolation();
}

void vMRV_vTabi(const float* x, float scale, float offset, const float* table, unsigned int tableSize, float* out, unsigned int n)
{
    vDSP_vtabi(x, 1, &scale, &offset, table, tableSize, out, 1, n);
}
void vMRV_vTabi(const float* x, MRVRange<float> from, MRVRange<float> to, const float* table, unsigned int tableSize, float* out, unsigned int n)
{
    const auto m = mapping(from, to);
    vMRV_vTabi(x, m.scale, m.offset, table, tableSize, out, n);
}
void vMRV_vTabi(const double* x, MRVRange<double> from, MRVRange<double> to, const double* table, unsigned int tableSize, double* out, unsigned int n)
{
    const auto m = mapping(from, to);
    vMRV_vTabi(x, m.scale, m.offset, table, tableSize, out, n);
}
void vMRV_vTabiExtrp(const float* x, MRVRange<float> from, MRVRange<float> to, const float* table, unsigned int tableSize, float* out, unsigned int n)
{
    const auto m = mapping(from, to);
    vMRV_simd->vTabiExtrp(x, m.scale, m.offset, table, tableSize, out, n);
}
void vMRV_vTabiExtrp(const double* x, MRVRange<double> from, MRVRange<double> to, const double* table, unsigned int tableSize, double* out, unsigned int n)
{
    const auto m = mapping(from, to);
    vMRV_simd->vTabiExtrp(x, m.scale, m.offset, table, tableSize, out, n);
}
// clang-format on
