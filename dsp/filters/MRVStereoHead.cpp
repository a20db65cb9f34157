#include "MRVStereoHead.h"

#include "MRVInstructionSets.h"

#include <algorithm>
#include <cstring>

namespace
{
// Kernel vectors reach up to 16 taps before the first and 23 past the last.
constexpr unsigned kLead = 16;

// Windows start at padded taps 0 … windowCountFor(length) − 1.
unsigned windowCountFor(unsigned length) { return (length + 2 * kLead + 7) / 8 * 8; }
} // namespace

MRVStereoHead::MRVStereoHead(unsigned maxLength)
    : mMaxLength(maxLength), mKernel(maxLength, true), mWindows(8 * windowCountFor(maxLength), true)
{
}

void MRVStereoHead::prepare(const double* h, unsigned length)
{
    std::copy_n(h, length, mKernel.data());
    mLength = length;
    // Window u holds padded[u … u + 7], padded[v] = h[v − kLead] inside the kernel, else 0.
    double* windows = mWindows.data();
    for (unsigned u = 0; u < windowCountFor(length); ++u)
        for (unsigned e = 0; e < 8; ++e)
        {
            const int tap = int(u + e) - int(kLead);
            windows[8 * u + e] = tap >= 0 && tap < int(length) ? h[tap] : 0.0;
        }
}

unsigned MRVStereoHead::process(const double* a0, const double* a1, const double* h, unsigned length, double* c0,
                                double* c1, unsigned n, unsigned from, unsigned to)
{
    if (length == 0 || length % 8 != 0 || length > mMaxLength)
        return 0;
    // Compared as bytes: this runs every call, and memcmp is the vector compare.
    if (length != mLength || std::memcmp(h, mKernel.data(), length * sizeof(double)) != 0)
        prepare(h, length);
    using MRVInstructionSets::allows;
    const auto loop = allows(MRVBackendKind::AVX512F) ? mrvStereoHeadAvx512
                      : allows(MRVBackendKind::AVXFMA) ? mrvStereoHeadFma
                      : allows(MRVBackendKind::AVX)    ? mrvStereoHeadAvx
                                                       : mrvStereoHeadSse2;
    const unsigned block = loop == mrvStereoHeadSse2 ? 8 : 16;
    const unsigned count = n / block * block;
    if (count > 0)
        loop(a0, a1, mWindows.data(), length, c0, c1, count, from, to);
    return count;
}
