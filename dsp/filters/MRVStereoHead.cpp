#include "MRVStereoHead.h"

#include "MRVInstructionSets.h"

#include <algorithm>
#include <cstring>

namespace
{
// Kernel vectors reach up to 16 taps before the first and 23 past the last.
constexpr unsigned kLead = 16;

unsigned copyLengthFor(unsigned length) { return (length + 2 * kLead + 7) / 8 * 8; }
} // namespace

MRVStereoHead::MRVStereoHead(unsigned maxLength)
    : mMaxLength(maxLength), mKernel(maxLength, true), mCopies(8 * copyLengthFor(maxLength), true)
{
}

bool MRVStereoHead::isAvailable() { return MRVInstructionSets::allows(MRVBackendKind::AVX512F); }

void MRVStereoHead::prepare(const double* h, unsigned length)
{
    std::copy_n(h, length, mKernel.data());
    mLength = length;
    mCopyLength = copyLengthFor(length);
    for (unsigned k = 0; k < 8; ++k)
    {
        // Copy k holds padded[k + i], padded[u] = h[u − kLead] inside the kernel, else 0.
        double* copy = mCopies.data() + k * mCopyLength;
        for (unsigned i = 0; i < mCopyLength; ++i)
        {
            const int tap = int(i + k) - int(kLead);
            copy[i] = tap >= 0 && tap < int(length) ? h[tap] : 0.0;
        }
    }
}

unsigned MRVStereoHead::process(const double* a0, const double* a1, const double* h, unsigned length, double* c0,
                                double* c1, unsigned n)
{
    if (length == 0 || length % 8 != 0 || length > mMaxLength || !isAvailable())
        return 0;
    // Compared as bytes: this runs every call, and memcmp is the vector compare.
    if (length != mLength || std::memcmp(h, mKernel.data(), length * sizeof(double)) != 0)
        prepare(h, length);
    const unsigned count = n / 16 * 16;
    if (count > 0)
        mrvStereoHeadAvx512(a0, a1, mCopies.data(), mCopyLength, length, c0, c1, count);
    return count;
}
