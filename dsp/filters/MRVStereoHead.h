#pragma once
// The direct convolution of two channels with one kernel, for the direct
// convolver's hot loop: each input sample is broadcast against kernel
// vectors, read from eight shifted copies of the kernel so every load is
// aligned (loads that straddle cache lines, one per tap and vector in the
// tap-by-tap scheme, bound that scheme at half the multiply-add rate), and
// both channels share each kernel load. AVX-512F only (where the
// instruction-set ceiling allows it, asked per call); sums in another order
// than vDSP_convD, so results differ in the last bits. Audio thread once
// prepared; allocates nothing after construction; owns its copies.

#include "MRVArray.h"

class MRVStereoHead
{
public:
    // For kernels of up to maxLength taps.
    explicit MRVStereoHead(unsigned maxLength);

    // Whether it runs now.
    static bool isAvailable();

    // c_ch[k] = Σ over p < length of a_ch[k + p]·h[length − 1 − p] for k < the
    // returned count, the largest multiple of 16 up to n (0 for a length that
    // is not a multiple of 8 or above maxLength, or without AVX-512F); the
    // caller computes the rest. a_ch holds count + length − 1 values.
    // Re-copies the kernel when it differs from the last one seen.
    unsigned process(const double* a0, const double* a1, const double* h, unsigned length, double* c0, double* c1,
                     unsigned n);

private:
    void prepare(const double* h, unsigned length);

    unsigned mMaxLength;
    unsigned mCopyLength = 0;
    unsigned mLength = 0;
    MRVArray<double> mKernel; // the taps the copies were made from
    MRVArray<double> mCopies; // copy k: the zero-padded kernel from its element k
};

// The AVX-512F loop (its own instruction set): outputs [0, n) in blocks of
// 16, n a multiple of 16, length a multiple of 8; copies of copyLength values each.
void mrvStereoHeadAvx512(const double* a0, const double* a1, const double* copies, unsigned copyLength,
                         unsigned length, double* c0, double* c1, unsigned n);
